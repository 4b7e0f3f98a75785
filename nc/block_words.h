// Handlers of the block interpreter's plain address words (T, D, H, F, O, N, S, the comment, the wire
// taper A) and of the letters the codes of the block give their meaning (K, R, P, Q, L, W, the OSP B).
// Each is called with the position on the letter and returns a WordScanResult (nc/gm_codes.h).
#pragma once

int ReadToolWord(int* position, const char* line);
int ReadCycleRepeatWord(int* position, const char* line);  // K while a canned cycle is active
int ReadRWord(int* position, const char* line);
int ReadPWord(int* position, const char* line);
int ReadQWord(int* position, const char* line);
int ReadLWord(int* position, const char* line);
int ReadDWord(int* position, const char* line);
int ReadHWord(int* position, const char* line);
int ReadFWord(int* position, const char* line);
int ReadNumberWord(int* position, const char* line);  // O, N
int ReadWWord(int* position, const char* line);
int ReadSWord(int* position, const char* line);
int ReadCommentWord(int* position, const char* line);
int ReadWireTaperWord(int* position, const char* line);
// OSP B: -1 when no code of the block takes it (a rotary B word, or named).
int ReadOspBWord(int* position, const char* line);

// Tool length offset value of H number n: H[n] + H wear[n] as a double, 0 for a number outside the
// memory.
double ToolLengthOffsetOf(int n);
// Adds g_ToolHolderOffset when the tool base point is ARBOR-TOP.
double WithHolderOffset(double offset);
// g_ToolAxisIndex by "LENGTH OFFSET TYPE": FANUC-A the length axis, FANUC-B the plane normal,
// FANUC-C keepOrZ (2 for G43, unchanged for a T word).
void SetToolAxisByLengthOffsetType(int fanucCAxis);
// SIEMENS: edge n (0 to 999) of the tool in the spindle becomes active (a D word, or D1 at a tool
// change whose block gives no D): its radius is D memory n (with its wear) for the radius
// compensation and its length H memory n (with its wear, plus the holder offset with ARBOR-TOP) along
// the tool axis, the length compensation on; D0 takes both away.
void ActivateToolEdge(int n);
