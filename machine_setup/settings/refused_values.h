// Values of the settings file and the controller definition that could not be used, each named by its
// file, line and key, and the lines of the controller and machine definitions that read as settings
// but match no keyword. The readers note what they refuse (the setting keeps the value it had, never a
// default or the next number in the value's place); the start-up checks and a macro's loads report the
// notes, and the requests that would build on such a value are not carried out. UI thread (every
// definition file is read there).
#pragma once
#include <string>
#include <vector>

struct RefusedValueNote {
    std::string file;  // the file as its reader opened it
    int line;          // counted from 1; 0 when the reader cannot tell
    std::string key;   // the key as the file writes it
    std::string text;  // the value as written
};

// Notes a value of file (at line, under key) that was refused.
void NoteRefusedValue(const char* file, int line, const char* key, const char* text);
// Notes the value of a keyword line of a definition file (file, at lineNumber) that starts at position:
// its key is the text before position without the blanks, tabs and "=" that end it; its text runs from
// position, blanks and "=" skipped, to the line end, without the blanks and tabs that end it.
void RefuseKeyValue(const char* file, int lineNumber, const char* line, int position);
// Forgets the notes of file: it is being read again.
void ForgetRefusedValues(const char* file);
// The notes of file in the order they were made (of every file when file is null).
std::vector<RefusedValueNote> GetRefusedValues(const char* file);

// A line of a definition file (at lineNumber) that no keyword took: noted when it reads as a setting,
// its first character after blanks a letter or a digit ("#", ";", "(" and other marks start comments,
// and blank lines are none). The text is kept without its line end. The machine reader also notes here
// the lines of a keyword whose word or letter it does not take: they change nothing. ForgetRefusedValues
// forgets these notes of the file too.
void NoteUnreadDefinitionLine(const char* file, int lineNumber, const char* line);
// The unread lines of file in the order of their line numbers.
std::vector<RefusedValueNote> GetUnreadDefinitionLines(const char* file);
