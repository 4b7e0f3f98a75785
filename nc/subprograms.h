// The program index of an NC file run from memory and the sub-program call stack (push on a call,
// pop on a return). The line reader reads from the level on top (nc/interpreter_state.h holds the
// per-level values); this header holds the index and call operations.
#pragma once

#include "nc/interpreter_state.h"  // NC_ALARM_SUBPROGRAM_NOT_FOUND

// Texts of NC_ALARM_SUBPROGRAM_NOT_FOUND (shown as alarm 111).
extern const char* const kSubprogramNotFoundText[2];  // [0] Japanese, [1] English
// What the call that raised the last NC_ALARM_SUBPROGRAM_NOT_FOUND looked for and where ("the file
// /jobs/O1101", "O1101 after the end (M30 or M02) of job.nc"): [0] Japanese, [1] English. Written
// with the alarm by the interpreter's thread and read with it once the pass has ended.
constexpr int SUBPROGRAM_SEARCH_TEXT_SIZE = 400;
extern char g_SubprogramSearchText[2][SUBPROGRAM_SEARCH_TEXT_SIZE];

constexpr int MAX_CALL_LEVELS = 4;  // sub-program calls nest at most this deep

extern int g_MainProgramBytes;            // bytes of the lines before the first sub-program (progress)
extern char g_SubprogramPath[kPathSize];  // path of the sub-program file being opened

// What the last sub-program call that found nothing looked for, for the alarm that names it: the
// sub-program as the call named it, the program file whose text after the main program was searched
// ("" when none was) and the files tried, joined by ", ". Emptied at every call.
struct SubprogramSearch {
    char name[32];
    char program[kPathSize];
    char files[600];
    int programNotIndexed;  // 1: an OSP call without "RUN TYPE" MEMORY, whose program text is not searched
};
extern SubprogramSearch g_SubprogramSearch;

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
