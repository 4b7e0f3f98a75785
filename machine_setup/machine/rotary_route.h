// The rotary route of a move: the turn of each rotary axis from its start angle to its end angle (the
// shortest way when the controller turns that axis so), an angle of such an axis brought into the
// machine's range of it, and the length of a straight move with its turns weighted by the tool point's
// travel per degree. The run, the tool path display and the NC data check measure and step their moves
// with these.
#pragma once
#include "machine_setup/machine/axis_position.h"

// 1 when rotary axis (AXIS_ROTARY1 or AXIS_ROTARY2) turns the shortest way (the controller's "ROTARY1
// ROUTE" or "ROTARY2 ROUTE" SHORTEST, or a program's turn-over switch on an axis with a full turn of
// range).
int TakesShortestWay(int axis);

// The signed turn of rotary axis from angle a to angle b (degrees): DiffRotaryAngle when the axis
// turns the shortest way, else b - a.
double RotaryDelta(int axis, double a, double b);

// The delta of a move from `from` to `to`: the linear axes' differences, and each rotary axis's turn
// along its route (RotaryDelta).
void ComputeRouteDelta(const AxisPosition* from, const AxisPosition* to, AxisPosition* delta);

// An angle (degrees, in/out) of a shortest-way axis brought into that axis's range of stroke set 0,
// when the machine gives one; any other angle is left as it is.
void WrapIntoAxisRange(int axis, double* angle);

// Length of a straight move for its step count: the linear deltas with the rotary deltas (degrees)
// weighted by the tool point's travel per degree, k = (previous radius + radius) x pi / 360.
double MeasureStraightMoveLength(const AxisPosition* delta, const double previousRadii[2], const double radii[2]);
