// Private to the command-line parser (command_line.cpp, command_line_arguments.cpp): the switch bodies
// and the small readers they share. Each switch body takes the position after its letter and returns
// the position to go on from, or -1 when the switch is refused (a missing ")" or missing numbers).
#pragma once

// What the switches of one parse set beside their requests, so that a dropped request also drops the
// minimised and silent state it asked for (a silent program with nothing to do would never end).
struct ParseState {
    int silentFromRun;   // -X6
    int silentFromEdit;  // -XM, -XR, -XP, -XD
};

// The body of a switch: takes the position after its letter (on the letter for "("), returns the
// position to go on from or -1 when the switch is refused.
using SwitchBody = int (*)(const char* line, int position, ParseState* state);
// The body of the switch letter (either case) from the switch table (command_line_switches.cpp); null
// for a letter that is no switch.
SwitchBody FindSwitchBody(int letter);

int SkipToBlank(const char* line, int position);
// 1 when the first length characters of text end with suffix, letter case ignored.
int EndsWithTextNoCase(const char* text, int length, const char* suffix);
// ".STL" followed by exactly extra characters at the end of the first length characters of token.
int EndsWithStlPlus(const char* token, int length, int extra);
// A file name that does not fit the path it is meant for: kept as the line's refusal (the first refusal
// stands), so that the line's requests are dropped and start-up reports the name whole.
void RefuseTooLongName(const char* name);
// A second -O switch (argument: as written): kept as the line's refusal (the first refusal stands).
void RefuseSecondSaveFile(const char* argument);
// 1 when a -XR switch ended at its axis, without an angle (the line is refused once read whole).
extern int g_RotateAngleMissing;
// The whole number (digits only, at most 9) that starts at position and runs to the argument's end (the
// next blank): *value gets it and the result is that end; -1 when the text is no such number.
int ReadWholeCount(const char* line, int position, int* value);
// A switch the program does not know, as written from its "-" (or "/") to the next blank: kept as the
// line's refusal (the first refusal stands). Returns the position of that blank.
int RefuseUnknownSwitch(const char* line, int start);
// Copies name into target (targetSize bytes) when it fits, every "\" read as the separator "/": 1; else
// target is kept, the name refused (RefuseTooLongName) and 0.
int TakeCommandLinePath(const char* name, char* target, int targetSize);
// Resolves a ".lnk" argument in name (size bytes) and classifies the target; -1 when it cannot be
// resolved, is a link again or does not fit name (refused, RefuseTooLongName naming it whole).
int ResolveLinkKind(char* name, int size);
// "+X" .. "-Z" (any case; letters other than X and Y mean Z) into g_StlWorkAxisCode.
void SetStlAxisFromSuffix(const char* suffix);

int ParseIniSwitch(const char* line, int position);
int ParseToolTableSwitch(const char* line, int position);
int ParseFileSwitch(const char* line, int position, const char* extension, char* path, int pathSize, int* given);
int ParseSaveSwitch(const char* line, int position);
int ParseBasicModelSwitch(const char* line, int position);
int ParseWorkSwitch(const char* line, int position);
int ParseStartPositionSwitch(const char* line, int position);
int ParsePitchSwitch(const char* line, int position);
int ParseWindowRectSwitch(const char* line, int position);
int ParseMoveEdit(const char* line, int position);
int ParseRotateEdit(const char* line, int position);
int ParsePaintEdit(const char* line, int position);
int ParseDifferenceEdit(const char* line, int position);
int ParseXSwitch(const char* line, int position, ParseState* state);  // a run mode or a work edit
int ParseReportSwitch(const char* line, int position);
