// The check flag of one part pair, named by its part and target, for the tests of the checks.
#pragma once
#include "simulation/checks/check_flags.h"

inline int& PairFlag(int part, int target) { return g_CheckFlags.pairs[FindPartPairCheck(part, target)]; }
