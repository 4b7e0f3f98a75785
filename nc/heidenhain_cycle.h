// The HEIDENHAIN cycle the program defined: its parameters by name, as the P words of an ISO cycle
// block or the Q lines of a CYCL DEF give them, read by the cycle's execution; and their reset.
#pragma once

// The parameters of the cycle in definition. Three mean the same in both forms and share a field; the
// others belong to one form. A Q line sets the parameter table (nc/block_state.h) and, for a number
// below, the field named here: the cycle's execution reads the fields.
struct HeidenhainCycleParameters {
    // Both forms
    double dwell;       // P03 (P04 of a peck cycle), Q211: dwell at the bottom (seconds)
    double peckDepth;   // P03 of a peck cycle, Q202: depth of each peck
    double plungeFeed;  // P04 (P05 of a peck cycle), Q206
    // ISO cycle blocks (P words)
    double clearance;   // P01: R-level clearance
    double holeBottom;  // P02
    // CYCL DEF 200 to 209 (Q lines); levels count from the surface
    double setUpClearance;        // Q200 (also the peck return of the cycle)
    double depth;                 // Q201: the bottom
    double surface;               // Q203: the work's surface
    double secondSetUpClearance;  // Q204: the level the tool leaves the hole to
    double leastPeckDepth;        // Q205: 205's pecks shrink to no less
    double peckDecrement;         // Q212: 205's pecks shrink by this after each
    double chipBreakRetract;      // Q256: drawn back at each chip break
    double chipBreakDepth;        // Q257: depth between chip breaks (0 none)
    double upperStopDistance;     // Q258: above the depth reached, before the second peck
    double lowerStopDistance;     // Q259: above the depth reached, before the last peck
    double helixPitch;            // Q334: 208's depth per turn
    double boreDiameter;          // Q335
    double roughingDiameter;      // Q342: the hole drilled before (0 none)
    double millingDirection;      // Q351: -1 up-cut, otherwise climb
    double deepenedStart;         // Q379: starting point below the surface
};
extern HeidenhainCycleParameters g_HeidenhainCycleParameters;

// Every parameter 0, as at a run's start.
void ResetHeidenhainCycle();
// A Q line "Qn=value": the field of the cycle's parameter Qn (if it is one) takes the value.
void SetHeidenhainCycleQ(int n, double value);
