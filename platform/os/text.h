// Text as the program reads it: the blanks (or other characters) around it trimmed off, and the bytes
// of a text file, UTF-8 or UTF-16, turned into the UTF-8 the program holds all its text in; the separator
// between a keyword and its value, and one number formatted into a fixed buffer.
#pragma once
#include <cstddef>
#include <string>

// Blanks and tabs: what a trim takes off unless it is told otherwise.
constexpr const char* kBlanksAndTabs = " \t";
// What a user types can carry these around it too.
constexpr const char* kBlanksAndLineEnds = " \t\r\n";

// A blank or a tab: what separates the words of a line.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The end of a line held in memory: its NUL, a line feed or a carriage return.
inline bool IsLineEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }
// The position of the first character at or after position in text that is no blank or tab.
inline int SkipBlanks(const char* text, int position)
{
    while (IsBlank(text[position])) ++position;
    return position;
}

// Advances *position past every " " and "=" at that position of line: the separator between a keyword
// and its value in a definition line (a tab is not skipped).
void SkipBlanksAndEquals(int* position, const char* line);

// text without the characters of around (blanks and tabs unless told) at its start and at its end.
std::string TrimText(const std::string& text, const char* around = kBlanksAndTabs);
// Cuts the characters of around off the end of text, in place: a line read with its line end ("\r\n").
void TrimTextEnd(char* text, const char* around);

// The bytes of a text file as UTF-8: UTF-8 with its byte-order mark passed over, or, after its
// byte-order mark, UTF-16 of either byte order. Text without a mark is taken as UTF-8.
std::string DecodeTextBytes(const std::string& bytes);
