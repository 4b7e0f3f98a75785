// Helpers of the end-to-end tests that run the whole program on the test's thread while a watcher
// thread looks at it: everything the watcher learns of the program (its frame, its run, its work) it
// learns on the UI thread, through RunOnUiThread, which orders it after what the UI thread wrote.
#pragma once
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/test_waits.h"

#include "app/frame_window.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "view/view_window.h"
#include "view/work_display.h"

// 1 once the frame and its view exist (UI thread).
inline int IsProgramFrameUp() { return g_MainWindow != nullptr && g_ViewCreated; }

// 1 when nothing waits to be painted or laid out (UI thread): no posted message, no invalid frame or
// view, no redraw of the frame held back until its size settles, and no share of the work's display
// still to come. Each of the frame's paints runs the definition watch, so a step that needs the
// program to leave its files alone starts from here.
inline int IsProgramQuiet()
{
    return !g_ResizePending && !IsUiWindowInvalid(g_MainWindow) && !IsUiWindowInvalid(g_ViewWindow) &&
           CountQueuedUiMessages() == 0 && !IsWorkListBuildPending();
}

// Posts a close request to the frame from the watcher (nothing when the program has no frame).
inline void CloseProgramFrame(int times = 1)
{
    RunOnUiThread(
        [](void* context) -> intptr_t {
            const int count = *static_cast<int*>(context);
            for (int i = 0; i < count; ++i) {
                if (g_MainWindow != nullptr) PostUiMessage(g_MainWindow, WM_CLOSE, 0, 0);
            }
            return 0;
        },
        &times);
}

// Waits until the UI thread has handled every message posted before the call (a key the frame handed on
// to the view, a command a click posted): once the posted queue was seen empty, the UI thread has taken
// each of them (the queue is first in, first out). A wait for what the program did, never a sleep.
// A message that ended the program (an abort key in a batch run) ends the wait too: once the message
// loop has stopped, nothing is left to handle the queue.
inline void WaitForPostedMessages()
{
    test_waits::WaitUntil(
        [] {
            // 2: the queue is empty; 1: messages wait; 0: the loop no longer runs.
            return RunOnUiThread([](void*) -> intptr_t { return CountQueuedUiMessages() == 0 ? 2 : 1; }, nullptr) != 1;
        },
        5);
}

// Writes into the test's output every thread's stack (gdb attached to this process, which runs the
// program) and the display's window manager and window tree: what a reader needs when the program
// never became ready. Asks nothing of the UI thread.
inline void ReportStacksAndWindows()
{
    // Where a ptrace scope is kept, a child may read its parent's stacks only when the parent lets it.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string commands =
        "echo '--- every thread of the program (gdb) ---';"
        " if command -v gdb > /dev/null 2>&1; then timeout 120 gdb -batch -nx -p " +
        std::to_string(getpid()) +
        " -ex 'thread apply all bt' 2>&1 | grep -v '^\\[New LWP'; else echo 'gdb is not installed'; fi;"
        " echo '--- the window manager (root window) ---';"
        " xprop -root _NET_SUPPORTING_WM_CHECK _NET_ACTIVE_WINDOW 2>&1;"
        " echo '--- the window tree ---'; xwininfo -root -tree 2>&1;"
        " echo '=== end of the report ==='";
    std::fflush(stdout);
    std::system(commands.c_str());
}

// Writes into the test's output what a reader needs when the program never became ready within the
// hang guard: what the program knows of its frame and the message boxes it showed, then the stacks
// and windows (ReportStacksAndWindows). Called from the watcher thread while the UI thread answers.
inline void ReportProgramNeverReady(const char* waitedFor)
{
    struct Facts {
        int frameUp = 0, queued = 0, boxes = 0;
        std::string boxTexts;
    } facts;
    RunOnUiThread(
        [](void* context) -> intptr_t {
            Facts* f = static_cast<Facts*>(context);
            f->frameUp = IsProgramFrameUp();
            f->queued = CountQueuedUiMessages();
            f->boxes = CountShownMessageBoxes();
            for (int i = 0; i < f->boxes; ++i) {
                ShownMessageBox box{};
                if (GetShownMessageBox(i, &box))
                    f->boxTexts += std::string("  [") + box.caption + "] " + box.text + "\n";
            }
            return 0;
        },
        &facts);
    std::printf("=== The program never became ready (%s) within %u ms ===\n", waitedFor, test_waits::kHangGuardMs);
    std::printf("frame and view up: %d, posted messages waiting: %d, message boxes shown: %d\n%s", facts.frameUp,
                facts.queued, facts.boxes, facts.boxTexts.c_str());
    ReportStacksAndWindows();
}

// Watches a wait for the program's readiness from a thread of its own: a UI thread that no longer
// answers would hold the wait (each of its questions goes through the UI thread) past its hang guard
// for good. When the wait has not come back a minute after the hang guard, the stacks and windows are
// written and this process ends with status 3, so that whoever runs it sees the report instead of a
// run that never ends. Finish(ready) ends the watch and reports a wait that ran out.
class ReadinessWatch {
public:
    explicit ReadinessWatch(const char* waitedFor) : waitedFor_(waitedFor), thread_([this] { Watch(); }) {}
    ~ReadinessWatch() { Stop(); }
    ReadinessWatch(const ReadinessWatch&) = delete;
    ReadinessWatch& operator=(const ReadinessWatch&) = delete;

    void Finish(int ready)
    {
        Stop();
        if (!ready) ReportProgramNeverReady(waitedFor_);
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto limit = std::chrono::milliseconds(test_waits::kHangGuardMs + 60000u);
        if (changed_.wait_for(lock, limit, [this] { return finished_; })) return;
        lock.unlock();
        std::printf("=== The UI thread stopped answering while the test waited for the program (%s) ===\n", waitedFor_);
        ReportStacksAndWindows();
        std::fflush(stdout);
        std::_Exit(3);
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    const char* waitedFor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = false;
    std::thread thread_;
};
