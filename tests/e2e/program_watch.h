// Helpers of the end-to-end tests that run the whole program on the test's thread while a watcher
// thread looks at it: everything the watcher learns of the program (its frame, its run, its work) it
// learns on the UI thread, through RunOnUiThread, which orders it after what the UI thread wrote.
#pragma once
#include <cstdint>

#include "tests/test_waits.h"

#include "app/frame_window.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"

// 1 once the frame and its view exist (UI thread).
inline int IsProgramFrameUp() { return g_MainWindow != nullptr && g_ViewCreated; }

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
inline void WaitForPostedMessages()
{
    test_waits::WaitUntil(
        [] { return RunOnUiThread([](void*) -> intptr_t { return CountQueuedUiMessages() == 0; }, nullptr) != 0; }, 5);
}
