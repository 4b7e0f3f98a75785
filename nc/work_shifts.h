// The shifts a program lays over the work offsets: the G92 common shift, the active offset around a
// G52 block and the HEIDENHAIN datum shift, in one record with its reset at a run's start.
#pragma once

#include "machine_setup/machine/axis_position.h"

struct WorkShifts {
    AxisPosition coordinateSetShift;     // common shift set by G92
    AxisPosition savedActiveWorkOffset;  // active offset before a G52 block
    AxisPosition localActiveWorkOffset;  // active offset after a G52 block
    // HEIDENHAIN datum shift (CYCL DEF 7): the datum its values count from (the run's start datum, or
    // the preset cycle 247 made active) and the shift from it in X, Y, Z; X+0 Y+0 Z+0 brings the base
    // back.
    AxisPosition datumBase;
    double datumShift[3];
    int g92StartTaken;  // G92 mode 1: the first G92 block took the start point (later ones shift)
};
extern WorkShifts g_WorkShifts;

// No shift in force; the datum base the active work offset (so called once the run's offset is applied).
void ResetWorkShifts();
