// The state of a cutting run, shared by the user-interface thread and the simulation thread. The two
// threads meet only through the flags below (each a RunFlag, touched only by LoadRunFlag and
// StoreRunFlag) and through the hand-overs they carry. Neither side polls a hand-over: the simulation
// thread sleeps in WaitForRunFlags until a store of a flag ends its wait (every StoreRunFlag wakes it),
// and it wakes the frame's run poll as soon as it has raised a signal (StartSimulationThread's notice).
//
//              RunCuttingCommand (UI)               WaitForStepDisplay (thread)
//   +------+ ------------------------> +---------+ ----------------------------> +---------------------+
//   | IDLE |                           | RUNNING |                               | WAITING FOR DISPLAY |
//   +------+                           +---------+ <---------------------------- +---------------------+
//      ^                                |   ^   |    OnRunPollTimer (UI: the view repainted, then
//      |              PauseRequest 1 (UI)|   |   |    StepDisplayWait 0)
//      |                                v   |   | WaitForGo (thread, at a stop block)
//      |                          +--------+ |   v
//      |                          | PAUSED |-|->+--------------------+
//      |                          +--------+ |  | STOPPED AT A BLOCK |
//      |                        WaitForGo    |  +--------------------+
//      |                      (next block)   +--------- |  StartRunPolling (UI: G key, GO button)
//      |                                                |
//      |    AbortRun (UI: abort key, ESC button, frame closed) from any state above but IDLE
//      |                                                v
//      |   FinishCuttingRun (UI, aborted)   +-------+  +----------+
//      +------------------------------------| ENDED |<-| ABORTING |  the thread ends at its next sub-step,
//          FinishEndedRun (UI, otherwise)   +-------+  +----------+  block or wait
//                                               ^
//                                               +-- RUNNING: the program's end, an NC alarm, an over-stroke
//                                                   or a stopping check (the thread returns; the poll joins it)
//
// State             flags that carry it (thread that writes them)              who may read the run's data
// IDLE              RunMode 0 (UI); no simulation thread                        the UI thread
// RUNNING           RunMode 1, 2 or 3 (UI: run commands, Tab, F5)               the simulation thread only
// WAITING FOR       StepDisplayWait 1 (thread); the run poll repaints the view  the UI thread, from the poll
//   DISPLAY           and then clears it (UI); an abort lets the thread clear    seeing the flag until it
//                     it itself                                                  clears it (RUN_HOLD_STEP)
// PAUSED            PauseRequest 1 (UI: pause key, GO/STOP button, the poll on  the simulation thread only
//                     a pause reason); the thread's stop test stops at the
//                     next block, StartRunPolling clears it (UI)
// STOPPED AT        StopBlockPending 1 and RunWaitingForGo 1 (thread),          the UI thread, from the poll
//   A BLOCK           GoPromptBlink (thread 1, UI toggles), StopAtNextBlock     seeing RunWaitingForGo until
//                     (UI 1 at the stop, thread 0 after it)                      GO or an abort releases it
//                                                                                (RUN_HOLD_STOP)
// ABORTING          AbortRequest 1, RunWaitingForGo 0, GoPromptBlink 0 (UI);   the simulation thread only
//                     the thread leaves any wait at once, lowering the signal
//                     it raised there, and the poll answers no step or stop
// ENDED             the thread has returned; RunFinishing 1 (UI) while an       the UI thread (after the join)
//                     aborted run is wound down; AbortRequest 0, RunMode 0 and
//                     every hand-over flag above lowered (UI), so that the next
//                     run starts from none
//
// StepDisplayRequest (UI: view keys and view paints 1; thread 0 when it hands a step over) asks the
// thread to show its next step whatever the run mode; NcRowRequest (UI 1, thread 0) asks it to show the
// next block in the NC row. SkipView, SkipBlock (arrow keys, UI), StopMode (stop-mode commands, UI),
// RealCutDisplayMove, PauseReasonCount, RadiusOffsetAlarm and RunInSubprogram (thread) are values of
// the run that the other thread reads while it goes, and RepaintState and ToolDialogRefresh steer the
// tool panel's repaint from both threads, so they are RunFlags too.
//
// The thread rule, written here once (the interpreter's state, the simulation thread and the view point
// here): between the hand-overs the UI thread reads none of what the thread cuts and computes (the
// work's rays, the machine position, the interpreter's modes, line numbers and alarm, the current
// tool); while the thread may be cutting, the panel cells that show them stay as the thread drew them.
// g_RunHold tells UI-thread code where the simulation thread is held (IsRunDataReadable).
// Debug builds (and the sanitized builds of scripts/test.sh) assert the hand-overs as this table gives
// them: AbortRun finds a run that is not idle, StartRunPolling a run held at its stop block, each move
// of g_RunHold the hold it leaves, the end of a run a joined thread, and each wait of the thread its
// signal lowered; while the thread runs, it holds the works (MayWriteWorks in work_model.h).
#pragma once

// A run-state value shared by the two threads. Only LoadRunFlag and StoreRunFlag reach its value, so
// a plain read or write of a flag does not compile.
class RunFlag {
public:
    constexpr explicit RunFlag(int value) : m_value(value) {}
    RunFlag(const RunFlag&) = delete;
    RunFlag& operator=(const RunFlag&) = delete;

private:
    int m_value;
    friend int LoadRunFlag(const RunFlag& flag);
    friend void StoreRunFlag(RunFlag& flag, int value);
};

// Threads asleep in WaitForRunFlags (changed only there, under its lock); a store that finds one wakes
// it. The store and this count are read and written in one order by both sides (sequentially
// consistent), so a waiter either sees the new value before it sleeps or is woken by the store.
extern int g_RunFlagWaiters;
// Wakes the threads asleep in WaitForRunFlags, which test their condition again.
void WakeRunFlagWaiters();

inline int LoadRunFlag(const RunFlag& flag) { return __atomic_load_n(&flag.m_value, __ATOMIC_SEQ_CST); }
inline void StoreRunFlag(RunFlag& flag, int value)
{
    __atomic_store_n(&flag.m_value, value, __ATOMIC_SEQ_CST);
    if (__atomic_load_n(&g_RunFlagWaiters, __ATOMIC_SEQ_CST) != 0) WakeRunFlagWaiters();
}

// Sleeps until done() returns 1, testing it at once and again after every store of a run flag (the
// simulation thread's hand-over waits: until the frame lowered a signal or asked for an abort).
void WaitForRunFlags(int (*done)());

// What a run does; held in g_RunMode.
enum RunMode { RUN_IDLE = 0, RUN_REAL_CUTTING = 1, RUN_SKIP_CUTTING = 2, RUN_CUT_AND_SHOW_RESULT = 3 };

// Run steering (the UI thread writes, the simulation thread reads).
extern RunFlag g_RunMode;             // RunMode: 0 idle, 1 real cutting, 2 skip cutting, 3 cut and show
extern RunFlag g_AbortRequest;        // 1: the run ends at the thread's next poll
extern RunFlag g_PauseRequest;        // 1: the run stops at the next block (the thread's stop test clears it)
extern RunFlag g_StopAtNextBlock;     // 1 after a stop was shown: the stop test stops once more, then 0
extern RunFlag g_StepDisplayRequest;  // 1: show the next sub-step (view keys, view paints); thread 0
extern RunFlag g_RunFinishing;        // 1 while FinishCuttingRun winds an aborted run down
extern RunFlag g_NcRowRequest;        // 1: the thread shows the next block it fetches in the NC row (the run
                                      // poll asks for it in cut-and-show-result mode, where the thread does
                                      // not show every block); the thread clears it

// Thread signals (the simulation thread raises them; the UI thread reads and clears them).
extern RunFlag g_StepDisplayWait;  // 1 after a step to be shown; the run poll clears it after drawing
extern RunFlag g_RunWaitingForGo;  // 1 while the thread waits at a stop; GO or abort clear it
extern RunFlag g_GoPromptBlink;    // the blinking "G or ESC" prompt (thread 1 at a stop; UI toggles)
extern RunFlag g_RunInSubprogram;  // 1 while the thread reads a sub-program (the poll shows its progress)

// The tool panel's repaint during a run (both threads write them).
extern RunFlag g_RepaintState;       // 2: the panel's paint during a run asks for a repaint (UI); the thread
                                     // makes it 1 and sends the paint, which draws and makes it 0 (UI); 1
                                     // also when the UI shows the panels again
extern RunFlag g_ToolDialogRefresh;  // what that repaint draws: 2 after a tool pre-selection, 1 after an
                                     // interference report (thread); 0 once drawn (UI)

// Where the UI thread knows the simulation thread to be (UI thread only).
enum RunHold {
    RUN_HOLD_NONE = 0,     // no simulation thread runs: everything may be read
    RUN_HOLD_CUTTING = 1,  // the thread may be cutting: the UI reads only the run flags
    RUN_HOLD_STEP = 2,     // the thread waits in a display hand-shake the run poll has not answered
    RUN_HOLD_STOP = 3      // the thread waits at a stop block until GO or an abort
};
extern int g_RunHold;

// 1 when the UI thread may read what the simulation thread writes (the work's rays, positions, modes,
// the current tool): no thread runs, or it is held in a hand-shake or at a stop. UI thread.
inline int IsRunDataReadable() { return g_RunHold != RUN_HOLD_CUTTING; }
