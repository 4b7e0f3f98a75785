// The tool holder (arbor) record and the arbor file: one holder of up to ten steps, read from the
// first "ARBOR3", "ARBOR2" or "ARBOR" line of the file an "ATL" line names. The tool table reader owns
// the holder records it fills; this file owns the holder line syntax shared with the tool table.
#pragma once
#include "platform/os/files.h"
#include "platform/os/paths.h"

constexpr int ARBOR_MAX_STEPS = 10;

enum ArborKind { ARBOR_KIND_STEPS = 0, ARBOR_KIND_TAPERS = 1, ARBOR_KIND_SECTIONS = 2 };  // ARBOR, 2, 3

struct ArborRecord {
    int used;                              // 1 after a holder line was read
    int kind;                              // ArborKind: 0 "ARBOR", 1 "ARBOR2", 2 "ARBOR3"
    int stepCount;                         // 0 to ARBOR_MAX_STEPS
    float diameters[ARBOR_MAX_STEPS + 1];  // step diameters (mm); "ARBOR3" uses stepCount + 1
    float lengths[ARBOR_MAX_STEPS];        // step lengths (mm)
    int sectionCodes[ARBOR_MAX_STEPS];     // "ARBOR3" only: 0 stepped transition, else a taper
};

extern FileTime g_ArborFileTime;  // last-write time of the default holder's file (UI thread)

// Clears used flag, kind, steps, diameters, lengths and section codes.
void ClearArborRecord(ArborRecord* record);

// Parses the values of a holder line of the given kind; valuesStart indexes the first character after
// the keyword (blanks and "=" are skipped). Fills steps, kind and used = 1. Shared by the arbor file and
// the tool table. The values are read whole: 0, with the record left as it was, when one is no number,
// one is missing before one that is written or a number follows one without its comma; 1 otherwise.
int ParseArborValues(const char* line, int valuesStart, int kind, ArborRecord* record);
// Names the values of the holder line (keyword of keywordLength at its start) of file at lineNumber as
// refused (refused_values.h).
void NoteRefusedArborLine(const char* file, int lineNumber, const char* line, int keywordLength);

// If line begins (case-insensitively) with "ARBOR3", "ARBOR2" or "ARBOR", returns the kind and sets
// *keywordLength; else -1.
int MatchArborKeyword(const char* line, int* keywordLength);

// Reads the holder file name (a kPathSize-byte buffer; a bare name is completed in place with the tool
// table's folder) into record. For g_DefaultArbor it records g_ArborFileTime and g_ArborFileStatus.
// Returns 1 when a holder line was read, 0 when the file has none, -1 when it cannot be opened or is no
// regular file (a device or folder), -2 when the completed name does not fit in kPathSize bytes (the name is
// left as it was), -3 when the values of its holder line cannot be read (named as refused values of
// the file, its line and keyword; the record stays cleared).
int ReadArborFile(char* name, ArborRecord* record);

// Written by the settings reader (the tool table's head "ATL" line) on the UI thread.
extern char g_ArborFilePath[kPathSize];  // holder file named by the tool table's head "ATL" line
extern int g_ArborFileStatus;            // 1 read, -1 missing, 0 none
