// The work's state values: no work until one is made or loaded.
#include "work_model/work_state.h"

int g_WorkDefined = 0;
int g_WorkState = 0;
