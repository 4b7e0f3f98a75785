// The cutter compensation record and its reset.
#include "nc/compensation_state.h"

CutterCompensation g_Compensation;

void ResetCutterCompensation() { g_Compensation = CutterCompensation{}; }
