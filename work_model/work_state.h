// The state of the work as the program holds it: whether a work model exists and whether it takes
// part in the cutting. The shell writes both when it makes, loads, deletes or disables the work (UI
// thread); the cut's set-up outside a run (PrepareWorkForCutting) marks a work defined and taking
// part, and during a run the block loop puts back the values a waiting pass was cut with (simulation
// thread). The cut, the checks, the view and the tool table read them.
#pragma once

extern int g_WorkDefined;  // 1 while a work model exists
extern int g_WorkState;    // work: 0 takes part in the cutting, 1 disabled, 2 deleted
