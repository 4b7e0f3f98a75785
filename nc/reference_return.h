// The words of the reference-point returns (G28 / G30 and G29), in one record with its reset at a
// run's start.
#pragma once

#include "machine_setup/machine/axis_position.h"

struct ReferenceReturnWords {
    double intermediatePoint[AXIS_POSITION_COUNT];  // G28 / G30 words (single precision)
    int intermediateGiven[AXIS_POSITION_COUNT];
    double fromReferencePoint[AXIS_POSITION_COUNT];  // G29 words
    int fromReferenceGiven[AXIS_POSITION_COUNT];
    int pointIndex;  // P of G30, minus 1
};
extern ReferenceReturnWords g_ReferenceReturn;

// No return words, the first reference point, as at a run's start.
void ResetReferenceReturn();
