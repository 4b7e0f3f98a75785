// The HEIDENHAIN cycle record, the Q numbers of its fields and its reset.
#include "nc/heidenhain_cycle.h"

// Static storage: every field is zero before any reset, the same state ResetHeidenhainCycle gives.
HeidenhainCycleParameters g_HeidenhainCycleParameters;

namespace {

// The field each Q number of a cycle fills.
struct CycleQField {
    int q;
    // Pointer to a double member, so one loop can write any listed field of the global record.
    double HeidenhainCycleParameters::*field;
};

// Q numbers absent here, such as 300, set no field; no Q number fills clearance or holeBottom.
const CycleQField kCycleQFields[] = {
    {200, &HeidenhainCycleParameters::setUpClearance},
    {201, &HeidenhainCycleParameters::depth},
    {202, &HeidenhainCycleParameters::peckDepth},
    {203, &HeidenhainCycleParameters::surface},
    {204, &HeidenhainCycleParameters::secondSetUpClearance},
    {205, &HeidenhainCycleParameters::leastPeckDepth},
    {206, &HeidenhainCycleParameters::plungeFeed},
    {211, &HeidenhainCycleParameters::dwell},
    {212, &HeidenhainCycleParameters::peckDecrement},
    {256, &HeidenhainCycleParameters::chipBreakRetract},
    {257, &HeidenhainCycleParameters::chipBreakDepth},
    {258, &HeidenhainCycleParameters::upperStopDistance},
    {259, &HeidenhainCycleParameters::lowerStopDistance},
    {334, &HeidenhainCycleParameters::helixPitch},
    {335, &HeidenhainCycleParameters::boreDiameter},
    {342, &HeidenhainCycleParameters::roughingDiameter},
    {351, &HeidenhainCycleParameters::millingDirection},
    {379, &HeidenhainCycleParameters::deepenedStart},
};

}  // namespace

void ResetHeidenhainCycle() { g_HeidenhainCycleParameters = HeidenhainCycleParameters{}; }

void SetHeidenhainCycleQ(int n, double value)
{
    // Linear search of the 18 unique numbers, so the first match is the only one. For example,
    // Q202 with 5.0 sets peckDepth to 5.0 and returns.
    for (const CycleQField& entry : kCycleQFields) {
        if (entry.q == n) {
            g_HeidenhainCycleParameters.*entry.field = value;
            return;
        }
    }
}
