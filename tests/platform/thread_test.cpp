// Threads: a suspended thread runs only after ResumeThread, exit codes read as still active while it
// runs, priority and processor can be set, and a closed handle lets a running thread finish alone.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <atomic>

#include "platform/os/clock.h"
#include "platform/os/thread.h"
#include "tests/platform/turn_length.h"
#include "tests/test_waits.h"

namespace {

struct Probe {
    std::atomic<int> ran{0};
    std::atomic<int> release{0};
    std::atomic<int> nice{-100};
    std::atomic<int> policy{-1};
    std::atomic<long long> turn{-1};
};

int RunProbe(void* raw)
{
    Probe* probe = static_cast<Probe*>(raw);
    probe->ran = 1;
    probe->nice = getpriority(PRIO_PROCESS, 0);  // the calling thread's nice value on Linux
    probe->policy = sched_getscheduler(0);
    probe->turn = test_scheduling::ReadCurrentTurnLength();
    while (!probe->release) SleepMs(1);
    return 42;
}

int ReturnSeven(void*) { return 7; }

}  // namespace

TEST(Thread, SuspendedThreadRunsAfterResumeAndReportsItsExitCode)
{
    Probe probe;
    ThreadHandle thread = StartThread(RunProbe, &probe, 1);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(SetThreadBelowNormalPriority(thread), 1);
    SleepMs(30);
    EXPECT_EQ(probe.ran.load(), 0);
    int code = 0;
    ASSERT_EQ(GetThreadExitCode(thread, &code), 1);
    EXPECT_EQ(code, kThreadStillActive);
    EXPECT_EQ(ResumeThread(thread), 1);
    EXPECT_EQ(ResumeThread(thread), 0);
    EXPECT_TRUE(test_waits::WaitUntil([&] { return probe.ran.load() == 1; }));
    // Below normal is the normal time sharing at the program's own nice value, in short turns.
    EXPECT_EQ(probe.policy.load(), SCHED_OTHER);
    EXPECT_EQ(probe.nice.load(), getpriority(PRIO_PROCESS, 0));
    EXPECT_TRUE(test_scheduling::RunsInShortTurns(probe.turn.load())) << probe.turn.load();
    probe.release = 1;
    test_waits::WaitUntil([&] { return GetThreadExitCode(thread, &code) && code != kThreadStillActive; });
    EXPECT_EQ(code, 42);
    ASSERT_EQ(JoinThread(thread, &code), 1);
    EXPECT_EQ(code, 42);
}

TEST(Thread, JoinResumesAndClosedHandlesCleanUp)
{
    int code = 0;
    ThreadHandle suspended = StartThread(ReturnSeven, nullptr, 1);
    ASSERT_EQ(JoinThread(suspended, &code), 1);
    EXPECT_EQ(code, 7);

    Probe probe;
    ThreadHandle running = StartThread(RunProbe, &probe, 0);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(SetThreadPreferredProcessor(running, 0), 1);
    EXPECT_EQ(SetThreadPreferredProcessor(running, GetProcessorCount()), 0);
    CloseThreadHandle(running);  // still running: it frees its own record when it ends
    probe.release = 1;
    ThreadHandle finished = StartThread(ReturnSeven, nullptr, 0);
    SleepMs(20);
    CloseThreadHandle(finished);  // already ended: freed here
    SleepMs(20);
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_EQ(StartThread(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(JoinThread(nullptr, &code), 0);
}
