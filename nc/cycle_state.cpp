// The canned cycle record and its reset.
#include "nc/cycle_state.h"

#include "machine_setup/controller/controller_definition.h"

CannedCycleState g_CannedCycle;

void ResetCannedCycle()
{
    g_CannedCycle = CannedCycleState{};
    g_CannedCycle.peckReturnG73 = g_PeckReturnG73;
    g_CannedCycle.peckReturnG83 = g_PeckReturnG83;
}
