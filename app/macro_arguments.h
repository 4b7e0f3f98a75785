// The arguments of macro lines read whole, and the lines refused for them: a file argument that is
// missing or cannot be used, a number that is no number, check letters outside their table. A refused
// line is a step not done (its record names the macro's file and line and the line as written) and
// stops the macro: no line after it is carried out. Macro thread (and the UI thread for the handlers
// that run there, while the macro thread waits for them).
#pragma once
#include <cstddef>

// What stands at a file argument's column (ReadMacroFileArgument).
enum MacroArgumentFault {
    MACRO_ARGUMENT_TAKEN = 0,     // a name, copied out with its path macros expanded
    MACRO_ARGUMENT_MISSING = 1,   // nothing, blanks only, or an empty quoted name ("")
    MACRO_ARGUMENT_NO_BLANK = 2,  // text right after the keyword ("SELECT_NCDATAb.nc")
    MACRO_ARGUMENT_UNCLOSED = 3,  // a double quote without its closing one ("SAVE_WORK "out.dme")
    MACRO_ARGUMENT_NO_NAME = 4,   // nothing or a folder once its path macros are expanded ("$(nosuch)", "$(ncdir)")
    MACRO_ARGUMENT_TOO_LONG = 5   // longer than the argument or its target holds (never cut short)
};

// The file argument of line at column (the column after the keyword) into out (size bytes), as
// ParseMacroFileArgument reads it, and why there is none. *after (when not null) gets the position
// after the argument when one was taken. out is unchanged unless the result is MACRO_ARGUMENT_TAKEN.
int ReadMacroFileArgument(const char* line, size_t column, char* out, int size, const char** after = nullptr);

// Refuses line, the macro line being carried out: a record "file(line) text - message" (a message box
// in a window session) notes a step not done, and the macro stops after the line.
void RefuseMacroLine(const char* line, const char* english, const char* japanese);
// The same for a file argument's fault (MACRO_ARGUMENT_MISSING to MACRO_ARGUMENT_NO_NAME).
void RefuseMacroArgument(const char* line, int fault);
// 1 when the line carried out last was refused (and forgets it).
int TakeMacroLineRefusal();

// SLEEP: the milliseconds the line gives from column on: blanks skipped, one number read whole (no
// other text after it), 0 to 2147483647, rounded to whole milliseconds. 1 with *ms, else 0 (refused).
int ReadSleepMilliseconds(const char* line, size_t column, unsigned* ms);
