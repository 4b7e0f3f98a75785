// The simulation thread: one cutting run of the NC program against the current work, block by block
// through the interpreter, with stops, tool changes, per-step snapshots and the move stepping. It
// meets the frame (UI thread) only through the run flags of platform/ui/run_flags.h, whose comment
// holds the run's states and the thread rule: the frame sets g_RunMode and starts the thread; the
// thread raises g_StepDisplayWait after a step to be shown and g_RunWaitingForGo at a stop, wakes the
// frame and sleeps until the frame clears them; g_PauseRequest forces a stop at the next block and
// g_AbortRequest ends the run at the next poll.
#pragma once
#include "platform/os/thread.h"
#include "platform/ui/run_flags.h"

// The thread's body: runs the program in g_NcFilePath (or through the reader plug-in) and returns 0
// when the run ended (end of the input, an NC alarm, an over-stroke, a stopping check, an abort).
// The frame reads what it left (run_state.h, check_flags.h) to choose the alarm.
int RunSimulationThread(void* unused);

// Starts RunSimulationThread on a thread of its own at below-normal priority; null when none could be
// made. The caller set g_RunMode (1 real cutting, 2 skip cutting, 3 cut and show result) and the
// current work, and joins the handle after the run. notice (when not null) is called on the thread
// whenever it has raised a signal for the frame (a step to show, a stop) and as its last step, after
// g_SimulationThreadEnded was raised (g_RunHandOverNotice): the frame's poll is woken by it rather
// than finding them at its next tick.
ThreadHandle StartSimulationThread(void (*notice)() = nullptr);
// The per-step snapshots of the last run that could not be saved (the frame reads it once the thread
// is joined; the run's record or end message names the first).
int GetUnsavedSnapshotCount();
// 1 once the thread StartSimulationThread started has done all its work (0 from the start): a join
// then waits for nothing but the thread's exit.
extern RunFlag g_SimulationThreadEnded;

// One position the cutting kernel cut, for callers that watch a run (the batch demo, benchmarks,
// tests): the tool tip and axis, the cut's colour and tag, the spindle tool, the sub-step within its
// move and the kernel's results. Called on the simulation thread right after CutWorkAlongMove; null
// (the default) watches nothing.
struct RunCutStep {
    double tip[3];
    double axis[3];
    unsigned char colour;
    int tag;
    int tool;
    int motionKind;  // MotionKind of the move
    int subStep;     // 1..subStepCount
    int subStepCount;
    int cut;               // g_CutInMove: 1 when material was removed
    double removedVolume;  // g_MoveRemovedVolume (mm^3)
    int kernelCheck;       // 1 when the kernel raised ARBOR, TAPER, LENGTH or CHIP
};
extern void (*g_RunCutStepHook)(const RunCutStep* step);

// The run's own work at a block's tool change, which the block step (simulation/block_step.h) does for
// the run alone: the tool panel repainted (frame not minimised, panel shown), the spindle tool as the
// tool of the current machining step, the per-step snapshot of the step that ends (also once at the end
// of the run: numbered from 1 with its tool, saved only when the step removed material), and the first
// tool of the run that the tool table could not make current (its end message).
void RepaintToolPanel();
void SetStepTool();
void SavePerStepSnapshot();
void NoteRefusedTool(int tool);
