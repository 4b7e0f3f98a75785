// The canned cycle in force (G73 to G89, OSP G71 return level, a HEIDENHAIN cycle's call): the levels
// and words its blocks gave, the peck returns of this run, and their one reset at a run's start.
#pragma once

struct OspCycleParameters {
    double values[3];  // I, J and the peck value of an OSP cycle
    int iGiven;        // the I word was given
    int peck;          // OSP peck flag (Q in cycle 83)
};

struct CannedCycleState {
    double bottom;           // hole bottom (normal-axis word in a cycle)
    double rPoint;           // R level
    double peck;             // Q
    double dwell;            // P (seconds)
    int repeatCount;         // K / L
    double initialLevel;     // previous position along the plane normal at the cycle code
    int incrementalMode;     // g_IncrementalMode when the cycle code was given
    double returnLevel;      // OSP return level (Z after G71)
    int ospReturnLevelNext;  // OSP: the next Z word is the return level
    // The retract between the pecks of G73 and of G83 in this run: the controller's "G73_D" and
    // "CYCLE(D)" / "G83_D" at the reset; an OSP K word and a HEIDENHAIN cycle's Q200 change them for
    // the rest of the run, never the controller's settings.
    double peckReturnG73;
    double peckReturnG83;
    OspCycleParameters osp;
};
extern CannedCycleState g_CannedCycle;

// Every value as at a run's start: levels and words 0, the peck returns the controller's.
void ResetCannedCycle();
