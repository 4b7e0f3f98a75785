// Threads on pthreads. Each thread has a record shared by the thread and its handle: a start gate for
// threads made suspended, the kernel thread id (for priority and processor), and the exit code. The
// record is freed by whichever of the two lets go last.
#include "platform/os/thread.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

struct ThreadState {
    std::mutex lock;
    std::condition_variable changed;
    ThreadProcedure procedure = nullptr;  // set by StartThread
    void* argument = nullptr;             // set by StartThread
    pthread_t thread{};                   // set by StartThread
    pid_t kernelId = 0;                   // set by the thread before it waits at the gate
    int suspended = 0;                    // 1 until ResumeThread; written under lock by the handle's owner
    int finished = 0;                     // 1 once the procedure returned; written under lock by the thread
    int exitCode = kThreadStillActive;    // the procedure's result; written by the thread
    int handleClosed = 0;                 // 1 after CloseThreadHandle; the thread then frees the record
};

namespace {

void* RunThread(void* raw)
{
    ThreadState* state = static_cast<ThreadState*>(raw);
    {
        std::unique_lock<std::mutex> guard(state->lock);
        state->kernelId = static_cast<pid_t>(syscall(SYS_gettid));
        state->changed.notify_all();
        state->changed.wait(guard, [state] { return state->suspended == 0; });
    }
    int code = state->procedure(state->argument);
    int freeHere = 0;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->exitCode = code;
        state->finished = 1;
        freeHere = state->handleClosed;
        state->changed.notify_all();
    }
    if (freeHere) delete state;
    return nullptr;
}

int PinThread(pid_t kernelId, int processor)
{
    if (processor < 0 || processor >= CPU_SETSIZE) return 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return sched_setaffinity(kernelId, sizeof set, &set) == 0 ? 1 : 0;
}

// The attributes sched_setattr and sched_getattr take (their first version, which every kernel
// since 3.14 reads); glibc declares neither.
struct SchedulingAttributes {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;  // for the time-sharing policies: the turn length asked for (0: the system's)
    uint64_t deadline;
    uint64_t period;
};
const uint64_t kResetOnFork = 1;  // SCHED_FLAG_RESET_ON_FORK

// Gives thread kernelId (0: the calling thread) the normal time sharing at its nice value in short
// turns. A kernel that does not know turn lengths for time sharing ignores the runtime (before
// 6.12) or, where it refuses it, the thread gets the normal policy alone. 0 for a thread of another
// policy than the two time-sharing ones.
int SetShortTurns(pid_t kernelId)
{
    SchedulingAttributes attributes{};
    if (syscall(SYS_sched_getattr, kernelId, &attributes, sizeof attributes, 0) != 0) {
        // No sched_getattr: the policy alone, as sched_setscheduler sets it.
        const int policy = sched_getscheduler(kernelId);
        if (policy == SCHED_OTHER) return 1;
        if (policy != SCHED_BATCH) return 0;
        sched_param parameters{};
        return sched_setscheduler(kernelId, SCHED_OTHER, &parameters) == 0 ? 1 : 0;
    }
    if (attributes.policy != SCHED_OTHER && attributes.policy != SCHED_BATCH) return 0;
    if (attributes.policy == SCHED_OTHER && attributes.runtime == uint64_t(kShortTurnNanoseconds)) return 1;
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.flags &= kResetOnFork;  // only a privileged thread may clear it
    attributes.priority = 0;
    attributes.runtime = uint64_t(kShortTurnNanoseconds);
    attributes.deadline = 0;
    attributes.period = 0;
    if (syscall(SYS_sched_setattr, kernelId, &attributes, 0) == 0) return 1;
    attributes.runtime = 0;
    return syscall(SYS_sched_setattr, kernelId, &attributes, 0) == 0 ? 1 : 0;
}

}  // namespace

ThreadHandle StartThread(ThreadProcedure procedure, void* argument, int suspended)
{
    if (procedure == nullptr) return nullptr;
    ThreadState* state = new (std::nothrow) ThreadState;
    if (state == nullptr) return nullptr;
    state->procedure = procedure;
    state->argument = argument;
    state->suspended = suspended ? 1 : 0;
    if (pthread_create(&state->thread, nullptr, RunThread, state) != 0) {
        delete state;
        return nullptr;
    }
    // Wait until the thread has told its kernel id, so priority and processor can be set at once.
    std::unique_lock<std::mutex> guard(state->lock);
    state->changed.wait(guard, [state] { return state->kernelId != 0; });
    return state;
}

int ResumeThread(ThreadHandle thread)
{
    if (thread == nullptr) return 0;
    std::lock_guard<std::mutex> guard(thread->lock);
    if (!thread->suspended) return 0;
    thread->suspended = 0;
    thread->changed.notify_all();
    return 1;
}

int SetThreadBelowNormalPriority(ThreadHandle thread)
{
    if (thread == nullptr) return 0;
    return SetShortTurns(thread->kernelId);
}

int SetCurrentThreadNormalPriority() { return SetShortTurns(0); }

int SetThreadPreferredProcessor(ThreadHandle thread, int processor)
{
    if (thread == nullptr || processor >= GetProcessorCount()) return 0;
    return PinThread(thread->kernelId, processor);
}

int SetCurrentThreadPreferredProcessor(int processor)
{
    if (processor >= GetProcessorCount()) return 0;
    return PinThread(static_cast<pid_t>(syscall(SYS_gettid)), processor);
}

int GetThreadExitCode(ThreadHandle thread, int* exitCode)
{
    if (thread == nullptr) return 0;
    std::lock_guard<std::mutex> guard(thread->lock);
    if (exitCode != nullptr) *exitCode = thread->finished ? thread->exitCode : kThreadStillActive;
    return 1;
}

int JoinThread(ThreadHandle thread, int* exitCode)
{
    if (thread == nullptr) return 0;
    ResumeThread(thread);
    pthread_join(thread->thread, nullptr);
    if (exitCode != nullptr) *exitCode = thread->exitCode;
    delete thread;
    return 1;
}

void CloseThreadHandle(ThreadHandle thread)
{
    if (thread == nullptr) return;
    int freeHere = 0;
    {
        std::lock_guard<std::mutex> guard(thread->lock);
        thread->handleClosed = 1;
        freeHere = thread->finished;
        pthread_detach(thread->thread);
    }
    if (freeHere) delete thread;
}

int GetProcessorCount()
{
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int GetUsableProcessorCount()
{
    // A machine with more processors than cpu_set_t holds needs a larger set: grow it until the
    // call takes it (EINVAL means too small).
    for (int size = CPU_SETSIZE; size <= (1 << 16); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) break;
        const size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const int result = sched_getaffinity(0, bytes, set);
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        const int error = errno;
        CPU_FREE(set);
        if (result == 0) return count > 0 ? count : GetProcessorCount();
        if (error != EINVAL) break;
    }
    return GetProcessorCount();
}
