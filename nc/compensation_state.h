// The cutter radius compensation in force: the side and amount of G41 / G42 and the look-ahead's
// state, in one record with its reset at a run's start.
#pragma once

struct CutterCompensation {
    int side;      // +1 G41, -1 G42, 0 off (negated by a mirror that reverses arcs)
    double value;  // side x (D + D wear)
    int state;     // the look-ahead's state (0 off)
};
extern CutterCompensation g_Compensation;

// No compensation in force, as at a run's start.
void ResetCutterCompensation();
