// Threads of the program: started running or suspended (then resumed), below-normal priority, a
// preferred processor, exit codes and joins. On pthreads; the thread record is private to thread.cpp.
#pragma once

// A thread's procedure: gets the argument given to StartThread, returns the thread's exit code.
typedef int (*ThreadProcedure)(void* argument);

struct ThreadState;                 // private to thread.cpp
typedef ThreadState* ThreadHandle;  // null means none

// The exit code GetThreadExitCode reports for a thread that still runs.
constexpr int kThreadStillActive = 259;

// Starts procedure(argument) on a new thread; with suspended = 1 it waits until ResumeThread. Returns the
// handle, or null when no thread could be made. Close every handle with CloseThreadHandle or JoinThread.
ThreadHandle StartThread(ThreadProcedure procedure, void* argument, int suspended);

// Lets a suspended thread run. Returns 1, or 0 when it was not suspended (or the handle is null).
int ResumeThread(ThreadHandle thread);

// Gives the thread the scheduling of a thread that computes without pause beside the window's: the
// normal time sharing at the program's nice value, in short turns (kShortTurnNanoseconds, where the
// system lets a thread ask for its turn length). A thread that wakes to answer the user (the window's)
// takes a processor the thread shares within one short turn; against other programs' threads the
// thread keeps an equal share of the processors, and when it wakes from a wait (for the cutting
// threads) it takes its processor at once, also where other programs compute without pause. (Batch
// scheduling, which never lets a waking thread in before the running one's time slice ends, left
// every such wake-up waiting for a whole slice of another program.) Returns 1 or 0.
int SetThreadBelowNormalPriority(ThreadHandle thread);

// The calling thread's scheduling as SetThreadBelowNormalPriority gives it: the normal time sharing
// (also when it was started by a thread of batch scheduling and inherited that) in short turns, so
// that a thread that waits for the others' work and wakes again does not wait for a whole time
// slice of another program first. Nothing for a thread that has it already. Returns 1, or 0 when
// the thread keeps another scheduling (real-time or idle).
int SetCurrentThreadNormalPriority();

// The turn length asked for: about a third of the system's own slice on an eight-processor machine.
constexpr long long kShortTurnNanoseconds = 1000000;

// Keeps the thread on the processor numbered processor (0-based). Returns 1, or 0 when the number is out
// of range or the system refuses.
int SetThreadPreferredProcessor(ThreadHandle thread, int processor);
int SetCurrentThreadPreferredProcessor(int processor);

// 1 with *exitCode = the procedure's result when the thread has ended; 1 with *exitCode =
// kThreadStillActive while it runs; 0 for a null handle.
int GetThreadExitCode(ThreadHandle thread, int* exitCode);

// Waits for the thread to end, stores its exit code (when exitCode is not null) and closes the handle.
// A suspended thread is resumed first. Returns 1, or 0 for a null handle.
int JoinThread(ThreadHandle thread, int* exitCode);

// Releases the handle without waiting; a running thread runs on and cleans up after itself.
void CloseThreadHandle(ThreadHandle thread);

// The number of processors online (at least 1); processors are numbered from 0.
int GetProcessorCount();
// The number of processors the process may run on (its CPU affinity: a container, `taskset`, a
// job slot may allow fewer than are online); the online count when the system does not tell.
int GetUsableProcessorCount();
