// The NC line reader: hands the interpreter the next NC line of the main program, of the sub-program
// level being executed or of a reader plug-in, after the controller's text replacement rules, the
// character check, optional block skip and the sequence search; every text line ends in one line feed.
#pragma once
#include <cstdio>

constexpr int NC_LINE_BUFFER_SIZE = 1024;  // a text line holds at most 1023 characters
constexpr int NC_REPLACE_MATCH_MAX = 32;   // matches one line records in the default replacement mode

extern char g_NcLineBuffer[NC_LINE_BUFFER_SIZE];  // current line, NUL-terminated (driver thread)
extern int g_NcLineLength;                        // length as read (line feed included), after replacements
extern FILE* g_NcFile;                            // main program, opened "rb" by the driver

// 1 when a line (or a plug-in path record) is ready; 0 when there is none this time: the input ended,
// a sub-program file ended, the character check raised an alarm or the sequence search passed over the
// line (g_NcRunState and g_NcAlarmCode tell which). A line of a file ends at a line feed, a carriage
// return and line feed, or a carriage return alone. A file that cannot be read whole raises an NC alarm
// at the line where that shows: a line longer than NC_LINE_TEXT_MAX characters (refused whole: no part
// of it runs), a file in UTF-16 or holding a NUL byte, a main program with nothing in it, and a file that
// ends before the size it had when its first line was read (shortened while it ran). A UTF-8
// byte-order mark before the first line is passed over.
int ReadNextNcLine();

// The characters a line of a file may hold before its line end.
constexpr int NC_LINE_TEXT_MAX = NC_LINE_BUFFER_SIZE - 2;

// One file the reader takes lines from and what has been read of it.
struct NcFileLines {
    FILE* file;             // the file these counts are about (null: none yet)
    long long consumed;     // bytes read from it: text, line ends and a byte-order mark
    long long sizeAtStart;  // its size when its first line was read (-1 unknown)
    int lineBytes;          // bytes the last line took from the file
    int pendingEnds;        // carriage returns read ahead, each still the end of an empty line
    int started;            // 1 once its size was taken
    int leadLooked;         // 1 once the file's first bytes were looked at (byte-order mark)
    int textSeen;           // 1 once a line held anything but blanks
    int blockStart;         // the bytes read from the file and not yet taken: block[blockStart, blockEnd)
    int blockEnd;
    char block[8192];
};

// What ReadNcFileLine came to.
enum NcFileLineResult {
    NC_FILE_END = 0,             // no line left
    NC_FILE_LINE = 1,            // a line in the buffer, ending in one line feed
    NC_FILE_LINE_TOO_LONG = -1,  // a line longer than NC_LINE_TEXT_MAX: read to its end, not delivered
    NC_FILE_NOT_TEXT = -2,       // UTF-16 (its byte-order mark) or a NUL byte
    NC_FILE_SHORTENED = -3       // the file ended before its size at the start (a line it cut is dropped)
};
// Reads the next line of file into buffer (NC_LINE_BUFFER_SIZE bytes); source keeps the counts of the
// file and starts afresh when it is given another file.
int ReadNcFileLine(NcFileLines* source, FILE* file, char* buffer);

// Forgets what was read of the main program and of every sub-program file (a new pass begins).
void ResetNcFileLines();
// Forgets what was read of the sub-program file of level (its file is closed).
void ForgetSubprogramFileLines(int level);

// Rewrites line in place by g_ReplaceRules (one left-to-right scan; a character right after a match
// never starts another match) and adds the change of length to *length. A line is never lengthened
// beyond NC_LINE_BUFFER_SIZE - 1 characters: a replacement that would not fit is not made.
void ApplyReplaceRules(int* length, char* line);
// "REPLACE TYPE" 2: each rule in file order replaces its first occurrence; same contract.
void ApplyReplaceRulesType2(int* length, char* line);

// The controller's character check: 1 with g_NcAlarmCode 4 (bad character, g_NcAlarmChar) or 5 (second
// decimal point) and *column the 1-based column of the offending character; 0 when the line passes.
int CheckNcLineSyntax(const char* line, int* column);

// 1 when the line in g_NcLineBuffer is an optional-skip block ("/" or "/n") whose switch is on.
int IsBlockSkipped();

// 1 when the line in g_NcLineBuffer is passed over by the sequence search; 0 when it is the target
// (the search then ends: g_SequenceSearchNumber becomes -1).
int SequenceNumberSearch();

// Cuts name in place at its first character that is not an ASCII letter or digit, looking at most at
// limit bytes.
void CutAtNonAlphanumeric(char* name, int limit);

// Ends the input: clears G91 and sets g_NcRunState to 1, or to 2 when no look-ahead block is queued.
void EndNcInput();
