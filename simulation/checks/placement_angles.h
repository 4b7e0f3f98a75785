// The rotary angles the part transforms turn by: they read the cosines and sines of the current
// machine position (g_RotaryCosSin), so a check at a position given by its caller puts that
// position's in place for its own span and restores the current ones after it.
#pragma once
#include "machine_setup/machine/axis_position.h"

// Saves g_RotaryCosSin into saved and sets it for the rotary angles of position. Written on the thread
// that runs the check (the only one that places parts meanwhile).
void PutRotaryAnglesInPlace(const AxisPosition* position, double saved[4]);
void RestoreRotaryAngles(const double saved[4]);
