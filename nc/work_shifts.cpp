// The work shifts record and its reset.
#include "nc/work_shifts.h"

#include "machine_setup/machine/modal_values.h"

WorkShifts g_WorkShifts;

void ResetWorkShifts()
{
    g_WorkShifts = WorkShifts{};
    g_WorkShifts.datumBase = g_ActiveWorkOffset;
}
