// The status panel's cells as buttons: the frame's left clicks on them (menu commands, display toggles,
// run control, the sync plug-in) and the jog of one axis by its "+" and "-" buttons, repeated with a
// growing step while held (TIMER_JOG_REPEAT), each step cut and checked as a rapid move.
#pragma once
#include <cstdint>
#include "platform/ui/ui_types.h"

const int TIMER_JOG_REPEAT = 1;

extern int g_JogPressedCell;                  // jog button held: 2k + 1 "-" / 2k + 2 "+" of axis k; -1 left; 0 none yet
extern double g_JogStep;                      // repeat step in least input increments
extern int g_JogTimer;                        // TIMER_JOG_REPEAT while it runs, else 0
extern float g_SyncWorkOffsetBuffer[200][5];  // work offsets 1 to 200 handed to the sync plug-in

// The frame's WM_LBUTTONDOWN (x, y: client pixels of the cursor), WM_LBUTTONUP and TIMER_JOG_REPEAT.
void HandlePanelButtonDown(WindowHandle frame, int x, int y);
void HandlePanelButtonUp(WindowHandle frame);
void HandleJogRepeatTimer(WindowHandle frame);

// A value brought to the least input increment grid (halves away from zero).
double RoundToIncrementGrid(double value);
// The jog button under the cursor (2k + 1 / 2k + 2), 0 for none.
int FindJogButton(int x, int y);
