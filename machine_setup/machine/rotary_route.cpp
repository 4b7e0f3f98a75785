// The rotary route of a move: the turn of a rotary axis, its range and the length of a straight move.
#include "machine_setup/machine/rotary_route.h"
#include "platform/os/angles.h"

#include <cmath>

#include "machine_setup/machine/controller_values.h"
#include "machine_setup/machine/inverse_kinematics.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/stroke_limits.h"

// Works out the rotary part of a move. TakesShortestWay reads each axis's route flag, RotaryDelta
// and ComputeRouteDelta build the move's delta from that flag, and WrapIntoAxisRange uses the same
// flag to fit an angle into stroke set 0. MeasureStraightMoveLength then folds a finished delta
// into one length.
int TakesShortestWay(int axis) { return axis == AXIS_ROTARY1 ? g_Rotary1Shortest : g_Rotary2Shortest; }

double RotaryDelta(int axis, double a, double b) { return TakesShortestWay(axis) ? DiffRotaryAngle(a, b) : b - a; }

void ComputeRouteDelta(const AxisPosition* from, const AxisPosition* to, AxisPosition* delta)
{
    for (int a = 0; a < 3; ++a) delta->axis[a] = to->axis[a] - from->axis[a];
    for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) delta->axis[a] = RotaryDelta(a, from->axis[a], to->axis[a]);
}

void WrapIntoAxisRange(int axis, double* angle)
{
    // Nothing changes unless the axis turns the shortest way, a stroke set exists, and set 0
    // enables this axis. The range pair of that axis sits at 2*axis and 2*axis+1.
    if (!TakesShortestWay(axis) || g_StrokeLimitSetCount <= 0 || !g_StrokeLimits[0].enabled[axis]) return;
    WrapAngleIntoRange(angle, g_StrokeLimits[0].range[2 * axis], g_StrokeLimits[0].range[2 * axis + 1]);
}

double MeasureStraightMoveLength(const AxisPosition* delta, const double previousRadii[2], const double radii[2])
{
    // k is the mean of the two radii times 2pi/360, the travel per degree. With radii 50 and 50, k
    // is about 0.873, so a 90-degree turn counts as about 78.5.
    const double k1 = (previousRadii[0] + radii[0]) * kPi / 360.0;
    const double k2 = (previousRadii[1] + radii[1]) * kPi / 360.0;
    const double* d = delta->axis;
    const double r1 = d[AXIS_ROTARY1] * k1, r2 = d[AXIS_ROTARY2] * k2;
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + r1 * r1 + r2 * r2);
}
