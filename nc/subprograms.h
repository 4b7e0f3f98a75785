// The program index of an NC file run from memory and the sub-program call stack (push on a call,
// pop on a return). The line reader reads from the level on top (nc/interpreter_state.h holds the
// per-level values); this header holds the index and call operations.
#pragma once

#include <cstdio>
#include <string>

#include "machine_setup/machine/modal_values.h"  // MAX_SUBPROGRAM_DEPTH
#include "platform/os/paths.h"                   // kPathSize

// Texts of NC_ALARM_SUBPROGRAM_NOT_FOUND (shown as alarm 111).
extern const char* const kSubprogramNotFoundText[2];  // [0] Japanese, [1] English

extern int g_MainProgramBytes;  // bytes of the lines before the first sub-program (progress)
// What the interpreter keeps of a call level (depth - 1) besides the program index's values
// (machine_setup/machine/modal_values.h). Set by the call, read while the level runs and at its end;
// CloseSubprogramFiles (nc/subprogram_calls.h) empties every level.
struct CallLevel {
    FILE* file;      // open sub-program file, or none (a level run from memory)
    int runsLeft;    // how many more times the level runs after this run
    int startLabel;  // for a local sub-program (M97) the block N it begins at (-1 none)
};
extern CallLevel g_CallLevels[MAX_CALL_LEVELS];
extern char g_SubprogramPath[kPathSize];  // path of the sub-program file being opened

// What a refused sub-program call looked for, as the alarm names it.
enum SubprogramSearchKind {
    SUBPROGRAM_SEARCH_NONE,           // no call was refused
    SUBPROGRAM_SEARCH_PLACES,         // OSP: every place searched (the program's text, the files)
    SUBPROGRAM_SEARCH_AFTER_END,      // the O number after the end of the program run from memory
    SUBPROGRAM_SEARCH_NEEDS_MEMORY,   // M98 P of a sub-program in the program not run from memory
    SUBPROGRAM_SEARCH_FILE,           // the file of the name (and the four-digit name tried after it)
    SUBPROGRAM_SEARCH_NAME_TOO_LONG,  // a file of a name no file can have
    SUBPROGRAM_SEARCH_LABEL,          // M97: block N of the program's own file
};

// What the last sub-program call that found nothing looked for, for the alarm that names it: the
// sub-program as the call named it, the program file whose text after the main program was searched
// ("" when none was) and the files tried, joined by ", ". Emptied at every call; written with the
// alarm by the interpreter's thread and read with it once the pass has ended.
struct SubprogramSearch {
    int kind;  // SubprogramSearchKind: which of the fields below the alarm names
    char name[256];
    char fallbackName[32];   // the four-digit name tried after name ("" when none was)
    char folder[kPathSize];  // the folder the files were looked for in, as the program gives it
    char program[kPathSize];
    char files[600];
    int programNotIndexed;  // 1: an OSP call without "RUN TYPE" MEMORY, whose program text is not searched
};
extern SubprogramSearch g_SubprogramSearch;

// What the refused call of g_SubprogramSearch looked for and where, the text that follows the
// alarm's own ("the file /jobs/O1101", "OSUB1 (looked for after the main program in /jobs/MAIN.MIN,
// and as the files /jobs/OSUB1, /jobs/OSUB1.SSB)"): both empty when no call was refused.
void DescribeSubprogramSearch(std::string* english, std::string* japanese);

// Loads and indexes the NC file g_NcFilePath when "RUN TYPE" is MEMORY and the file changed since the
// last index: the whole text in g_ProgramText (line ends become NULs) and one entry per sub-program
// that stands after the main program (an O line up to its M99, or "RTS" for OSP). At most
// MEMORY_SUBPROGRAM_SLOTS entries are indexed.
void IndexNcFile();
// Index of the first indexed sub-program with O number n, -1 none.
int FindSubprogramByNumber(int number);
// Index of the first indexed OSP name that text begins with (case-insensitive), -1 none.
int FindSubprogramByName(const char* text);
// Sets g_SubprogramFolder to the folder part of path (up to and including its last "/" or "\").
void SetSubprogramFolder(const char* path);
