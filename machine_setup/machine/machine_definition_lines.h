// One line of the machine definition file: the keyword table and the values each keyword fills.
// Used by ReadMachineFile only; the read state holds what is applied after the last line.
#pragma once

constexpr int MAX_PENDING_ROTARY_STROKES = 8;
constexpr int ROUTE_TEXT_SIZE = 11;  // the first ten characters of TOOL CHANGE ROUTE

// A "STROKE RANGE(" line whose letter is none of the machine X, Y, Z letters.
struct PendingStrokeLine {
    char letter;
    double minimum;
    double maximum;
    int lineNumber;  // of the line in the file, from 1
    char text[96];   // the line as written (cut short), to name it when no rotary axis takes it
};

// Values that exist only during one read.
struct MachineReadState {
    char routeText[ROUTE_TEXT_SIZE];  // TOOL CHANGE ROUTE text
    double axisAngle[2];              // AXIS1 ANGLE, AXIS2 ANGLE (degrees)
    PendingStrokeLine rotaryStrokes[MAX_PENDING_ROTARY_STROKES];
    int rotaryStrokeCount;
    int lineNumber;  // of the line being read, from 1 (the names of refused values)
};

// Handles one line (NUL-terminated, line end included or not) by the first keyword it starts with.
// Returns 1 when the line starts with a keyword, 0 when it holds none. Its numbers are read whole: a
// value that is no number leaves its setting as it was and is named by the file (g_MachineFilePath),
// state->lineNumber and its key (refused_values.h); a word or letter the keyword does not take sets
// nothing and the line is noted with the lines that match no keyword.
int ReadMachineLine(const char* line, MachineReadState* state);
