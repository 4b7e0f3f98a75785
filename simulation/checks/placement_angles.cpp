// Putting a position's rotary angles in place for the part transforms, and restoring the current ones.
#include "simulation/checks/placement_angles.h"

#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/machine/machine_definition.h"

void PutRotaryAnglesInPlace(const AxisPosition* position, double saved[4])
{
    double cosSin[4];
    ComputeAxisAngleSinCos(position->axis[AXIS_ROTARY1], g_Rotary1Direction, &cosSin[1], &cosSin[0]);
    ComputeAxisAngleSinCos(position->axis[AXIS_ROTARY2], g_Rotary2Direction, &cosSin[3], &cosSin[2]);
    for (int i = 0; i < 4; ++i) {
        saved[i] = g_RotaryCosSin[i];
        // Unchanged values are not written again: the current position is the usual case.
        if (g_RotaryCosSin[i] != cosSin[i]) g_RotaryCosSin[i] = cosSin[i];
    }
}

void RestoreRotaryAngles(const double saved[4])
{
    for (int i = 0; i < 4; ++i) {
        if (g_RotaryCosSin[i] != saved[i]) g_RotaryCosSin[i] = saved[i];
    }
}
