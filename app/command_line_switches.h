// The command line's switches as one table: the parser takes the body of every switch letter from it,
// and the usage text that -h and --help print is written from the same rows, so that what the program
// reads and what it says it reads cannot differ.
#pragma once
#include <cstdio>

// One line of the usage text: a switch as it is written, and what it does in both languages. A text may
// hold "\n": the usage puts its next line under the first.
struct SwitchUsage {
    const char* form;
    const char* english;
    const char* japanese;
};

// The usage rows in the order they are printed (the switch letters in the order the parser knows them,
// then the information requests); null past the last.
const SwitchUsage* GetSwitchUsage(int index);

// What a command line asks for instead of a run: the usage (-h, -H, --help) or the version (--version),
// each a whole argument anywhere on the line; the first one written counts.
enum InformationRequest { INFORMATION_NONE = 0, INFORMATION_USAGE = 1, INFORMATION_VERSION = 2 };
int FindInformationRequest(const char* commandLine);

// Writes the usage text (english: 1 English, 0 Japanese) or the version line to out.
void PrintCommandLineUsage(std::FILE* out, int english);
void PrintProgramVersion(std::FILE* out);
