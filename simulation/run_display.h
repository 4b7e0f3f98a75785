// What a run shows while it goes on: the NC row and the axis values of the status panel, drawn by the
// view through the hooks it installs; the display wait of a step; the frame's minimised state.
// Without hooks the NC row is written into the frame's panel cell (the event core's panel model) and
// the axis values are left alone.
#pragma once

struct RunDisplayHooks {
    void (*drawNcBlockRow)();  // the NC row from g_NcRowState, g_LevelLineNumber, g_CurrentBlockText
    void (*drawAxisValuesPanel)(int force);
};
extern RunDisplayHooks g_RunDisplayHooks;  // the view's, installed at start-up (app/ui_callbacks.h)

// The movie of a run: opened on the simulation thread at the run's start by the view's opener (it
// publishes the recording to the UI thread, which adds the frames and closes it at the run's end).
extern void (*g_OpenRunMovieHook)();  // the view's, installed at start-up; null: no movies

// Panel cell of the frame that shows the NC row when no view draws it.
constexpr int RUN_NC_ROW_CELL = 1;

void DrawRunNcBlockRow();
// At a run's start (simulation thread): opens the run's movie when a frame moment is chosen
// (g_MovieOptions above 0) and the program shows a window (not silent).
void OpenRunMovie();
void DrawRunAxisValues(int force);
// 1 while the frame window exists and is minimised: no panel drawing and no display waits then.
int IsFrameMinimised();
// The thread's side of the display handshake: raises g_StepDisplayWait, wakes the frame's run poll
// (g_RunHandOverNotice) and sleeps until the poll has drawn the step and cleared the flag; an abort
// clears it and ends the wait. clearStepRequest clears g_StepDisplayRequest right after the wait is
// raised.
void WaitForStepDisplay(int clearStepRequest);
// Called on the simulation thread right after it raised a signal the frame answers (g_StepDisplayWait,
// g_RunWaitingForGo) and as its last step: the frame's run poll runs at once instead of at its next
// tick. Set by StartSimulationThread before the thread starts (null: the poll finds them by itself).
extern void (*g_RunHandOverNotice)();
