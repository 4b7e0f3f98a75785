// The values one cutting run keeps on the simulation thread and leaves for the frame's end-of-run work
// (alarm choice, file closing): the start position, the end and alarm-position marks, the rotary radii
// of the move stepping and the run's end message. Written by the simulation thread; the UI thread reads
// them while the thread waits in a display handshake or after it ended.
#pragma once
#include "machine_setup/machine/machine_position.h"
#include "platform/os/paths.h"
#include "platform/ui/run_flags.h"

extern double g_RunStartAxes[5];  // X, Y, Z, rotary 1, rotary 2 of the machine at the run start
// The positions kept at the end of the last run (control point, machine position, active work offset,
// tip and axis; the view swaps the current ones with them). The work commands overwrite it with the
// current positions. UI thread.
extern SavedMachineState g_LastRunState;
extern int g_RunEnded;            // 1 when the run ended early on an NC alarm; 0 after each sub-step
extern int g_AlarmPositionSaved;  // 1 when this sub-step saved the alarm position
// g_LastRedrawLine (nc/interpreter_state.h): NC line at which the skip-cutting display last waited.
extern int g_PreviousTool;            // spindle tool before the last change of a mounted set
extern char g_CurrentBlockText[256];  // the block shown in the NC row (without its line end)
// Its line number (of the main program, or of its sub-program level), kept with the text: a reset of the
// interpreter (the data check of the verification report) leaves the row as it was.
extern int g_CurrentBlockLine;
// A work file name: where the command line's -O request or a macro's SAVE_WORK saves the work (written
// by the command line and the automation and macro threads before they send the save, read by the UI
// thread; a run never writes it: its per-step snapshots have names of their own).
extern char g_WorkSavePath[kPathSize];
extern RunFlag g_RealCutDisplayMove;  // 1 when the move is shown step by step whatever the run mode
extern int g_RapidCheckActive;        // 1 when the rapid check applies to the move
extern double g_RotaryRadii[2];       // distance of the tool point from rotary axis 1 and 2
extern double g_PrevRotaryRadii[2];   // the same before the move
extern double g_StepLength;           // length of one sub-step of the move (mm)
extern int g_LastMoveStepCount;       // sub-steps the last move was planned in (0 when not simulated)
// The sub-steps to be shown (real cutting, a move shown step by step, a step the view asked for) since
// the last display wait: SKIP VIEW counts them across moves, so that a program of short moves is not
// shown at the view's frame rate. 0 at the run's start and after each display wait of a sub-step.
extern int g_StepsSinceShown;
// 1 for a run whose movie takes a frame per block or per change of the tool axis (moments that fall at
// the end of a move): then the last sub-step of every move is shown too. Set at the run's start.
extern int g_ShowEveryMoveEnd;
// Said when the run ended (empty when there is nothing to say): the rays the cutting kernel could not
// update over the run, with their count and the NC line of the first.
extern char g_RunEndMessage[256];
// The first tool of the run that the tool table does not define (SelectCurrentTool refused it), -1 none.
extern int g_RunRefusedTool;
// 1 when the run stopped because memory ran out (in a cut, or in the thread's own working lists): the
// work keeps what was cut before, every ray a whole list.
extern int g_RunOutOfMemory;
// The moves the run has begun to carry out (a block whose motion was planned in sub-steps): 0 for a run
// that ended before its first move, whose work is as it was before the run.
extern int g_RunMoveCount;
