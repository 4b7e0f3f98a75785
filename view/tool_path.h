// The tool path of the NC program drawn into the open display list: the program run once more through
// the interpreter without cutting, every move a line strip of tool-tip points in scene units.
#pragma once
#include "platform/os/files.h"

// Written by the UI thread: the path commands and the list builders.
extern int g_PathShiftHeld;          // 1 when Shift was down as a path display was switched on
extern FileTime g_ToolPathFileTime;  // last-write time of the NC file the path lists were built from

// Emits the path into the list being compiled; interpolateRotary 1 interpolates rotary moves in
// sub-steps of the move pitch (list 31), 0 draws rapid and linear moves as single segments (list 32).
// The moves are those a run makes of the blocks, their vertices the tool tips a run cuts at (the tips
// between the ends of a straight move without a rotary turn lie on the segment drawn).
// Rapid moves are stippled 0xF0F0 (absent with g_PathShiftHeld or "IGNORE G00"); the moves of a pen
// without its path flag leave no vertices. The spindle and selected tools, the current tool, the work
// offset, the control point and the machine position are those of before when it returns. An NC file
// that cannot be opened gives an empty path. UI thread, with no run under way (CanCompileToolPath).
void DrawToolPath(int interpolateRotary);
// 1 when the path lists may be compiled: no simulation thread runs (the path drives the interpreter
// and the machine state the thread uses). A rebuild asked for during a run waits for its end.
int CanCompileToolPath();
