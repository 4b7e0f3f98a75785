// The event core's rules: synchronous sends across threads served by every wait of the UI thread,
// post order and the quit request, timers per (window, id) and never inside the pump, painting on
// the UI thread, window states, destruction, time-limited sends.
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/ui_backend.h"
#include "tests/platform/ui_test_support.h"
#include "tests/test_waits.h"

// The shell's pump calls the event core through this hook; the tests check that it is set and call
// it directly.
extern void (*g_PumpOneMessageHook)();
void PumpMessagesDuringWork();

namespace {

constexpr unsigned WM_TEST_SLOW = WM_USER + 1;    // handler sleeps, returns 42
constexpr unsigned WM_TEST_RECORD = WM_USER + 2;  // handler records wParam
constexpr unsigned WM_TEST_QUIT = WM_USER + 3;    // handler posts the quit request

// State shared by the handlers on the UI thread and by the test: the vectors are changed only
// under lock, the counters are atomic so other threads can read them, and the two thread ids are
// written by handlers without the lock.
struct Recorder {
    std::mutex lock;
    std::vector<unsigned> messages;  // every message number seen
    std::vector<uintptr_t> records;  // wParam of WM_TEST_RECORD
    std::vector<uintptr_t> timerIds;
    std::vector<uint64_t> timerTimes;
    std::vector<unsigned> sizeKinds;
    std::vector<std::pair<int, int>> sizes;
    std::thread::id paintThread;
    std::thread::id slowThread;
    std::atomic<int> paints{0};
    std::atomic<int> slowDone{0};
};
// Set by the fixture for the duration of each test, because a window procedure takes no context
// argument.
Recorder* g_Rec = nullptr;

// Logs every message number under the lock, then handles the test messages, timers, sizes and
// paints; anything else goes to default handling.
intptr_t RecordingProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    Recorder& r = *g_Rec;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.messages.push_back(message);
    }
    switch (message) {
    case WM_TEST_SLOW:
        r.slowThread = std::this_thread::get_id();
        // The 40 ms sleep opens a window in which a sender that returned early would still see
        // slowDone at 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        r.slowDone = 1;
        return 42;
    case WM_TEST_RECORD: {
        std::lock_guard<std::mutex> guard(r.lock);
        r.records.push_back(wParam);
        return 0;
    }
    case WM_TEST_QUIT: PostQuitUiMessage(static_cast<int>(wParam)); return 0;
    case WM_TIMER: {
        std::lock_guard<std::mutex> guard(r.lock);
        r.timerIds.push_back(wParam);
        r.timerTimes.push_back(TestNowMs());
        return 0;
    }
    case WM_SIZE: {
        std::lock_guard<std::mutex> guard(r.lock);
        r.sizeKinds.push_back(static_cast<unsigned>(wParam));
        // The low word of lParam is taken as the width and the high word as the height.
        r.sizes.emplace_back(static_cast<int>(LowWord(static_cast<uintptr_t>(lParam))),
                             static_cast<int>(HighWord(static_cast<uintptr_t>(lParam))));
        return 0;
    }
    case WM_PAINT:
        // Bracketed by begin and end paint; the tests expect the window to be no longer invalid
        // once this handler has run.
        BeginUiPaint(window);
        r.paintThread = std::this_thread::get_id();
        ++r.paints;
        EndUiPaint(window);
        return 0;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}

// Adds a visible top-level window at (10, 20) to (310, 220), so 300 by 200, to the common core
// setup; its messages go through RecordingProc.
class EventCoreTest : public UiCoreTest {
protected:
    Recorder recorder;
    WindowHandle window = nullptr;
    void SetUp() override
    {
        UiCoreTest::SetUp();
        g_Rec = &recorder;
        UiRect rect = {10, 20, 310, 220};
        window = CreateUiWindow("TestFrame", "frame", RecordingProc, nullptr, WS_VISIBLE, &rect, 0);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The base teardown runs first, so no handler is still using the recorder when the pointer
        // is cleared.
        UiCoreTest::TearDown();
        g_Rec = nullptr;
    }
    // Counts timer messages under the lock, because handlers append to the list.
    int CountTimerMessages()
    {
        std::lock_guard<std::mutex> guard(recorder.lock);
        return static_cast<int>(recorder.timerIds.size());
    }
};

TEST_F(EventCoreTest, SendFromAnotherThreadBlocksUntilTheUiThreadHandledIt)
{
    std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<int> sendOk{0}, doneWhenReturned{0};
    intptr_t result = 0;
    Watchdog watchdog(test_waits::kHangGuardMs);
    std::thread worker([&] {
        // Sent with a timeout from a worker, so RecordingProc must run on the UI thread, which is
        // inside RunMessageLoop below.
        sendOk = SendUiMessageTimeout(window, WM_TEST_SLOW, 0, 0, test_waits::kHangGuardMs, &result);
        // Read at once after the send returns: 1 proves the handler had finished its 40 ms sleep.
        doneWhenReturned = recorder.slowDone.load();
        PostUiMessage(window, WM_TEST_QUIT, 7, 0);
    });
    // The loop ends when WM_TEST_QUIT, posted after the send, makes the handler post quit code 7.
    int code = RunMessageLoop(nullptr);
    worker.join();
    EXPECT_EQ(code, 7);
    EXPECT_EQ(sendOk.load(), 1);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(doneWhenReturned.load(), 1) << "the send returned before the handler had finished";
    EXPECT_EQ(recorder.slowThread, uiThread);
}

TEST_F(EventCoreTest, SendOnTheUiThreadIsADirectCall)
{
    // On the UI thread no queue is involved: the procedure's 42 comes straight back, and a null
    // window gives 0.
    EXPECT_EQ(SendUiMessage(window, WM_TEST_SLOW, 0, 0), 42);
    EXPECT_EQ(SendUiMessage(nullptr, WM_TEST_SLOW, 0, 0), 0);
}

TEST_F(EventCoreTest, PumpServesSendsAndOnePostButNoTimerAndNoQuit)
{
    ASSERT_NE(g_PumpOneMessageHook, nullptr);
    // The timer has a 1 ms period and the 20 ms sleep makes it due long before the pumping, yet it
    // must not fire inside the pump.
    SetUiTimer(window, 9, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostUiMessage(window, WM_TEST_RECORD, 1, 0);
    PostUiMessage(window, WM_TEST_RECORD, 2, 0);
    std::atomic<int> sent{0};
    std::thread worker(
        [&] { sent = SendUiMessageTimeout(window, WM_TEST_SLOW, 0, 0, test_waits::kHangGuardMs, nullptr); });
    // Long work on the UI thread: it only pumps.
    uint64_t end = TestNowMs() + test_waits::kHangGuardMs;
    // Pumps until the worker's send has been served and both posts are gone; the hang guard bounds
    // the loop.
    while ((!sent || CountQueuedUiMessages() > 0) && TestNowMs() < end) {
        PumpOneUiMessage();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(sent.load(), 1);
    EXPECT_EQ(CountTimerMessages(), 0);
    {
        std::lock_guard<std::mutex> guard(recorder.lock);
        EXPECT_EQ(recorder.records, (std::vector<uintptr_t>{1, 2}));
    }
    // The quit request stays queued for the main loop.
    PostQuitUiMessage(3);
    // With only the quit request queued, pumping returns 0 and leaves it in the queue.
    EXPECT_EQ(PumpOneUiMessage(), 0);
    EXPECT_EQ(CountQueuedUiMessages(), 1);
    // The shell's pump goes through the hook (its first call pumps at once).
    PostUiMessage(window, WM_TEST_RECORD, 5, 0);
    EXPECT_EQ(CountQueuedUiMessages(), 2);
    // The loop returns the quit code 3 without serving timer 9, which has long been due.
    EXPECT_EQ(RunMessageLoop(nullptr), 3);
    EXPECT_EQ(CountTimerMessages(), 0) << "the main loop quit before any timer came due";
}

TEST_F(EventCoreTest, ShellPumpHookServesASendDuringLongWork)
{
    std::atomic<int> sent{0};
    std::thread worker(
        [&] { sent = SendUiMessageTimeout(window, WM_TEST_RECORD, 77, 0, test_waits::kHangGuardMs, nullptr); });
    uint64_t end = TestNowMs() + test_waits::kHangGuardMs;
    while (!sent && TestNowMs() < end) {
        // The hook is called directly, in the way the shell calls it, until it has served the
        // worker's send.
        g_PumpOneMessageHook();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(sent.load(), 1);
    EXPECT_EQ(GetUiCursor(), IDC_WAIT) << "the pump shows the wait cursor";
    PumpMessagesDuringWork();  // first call in this process: pumps through the hook without trouble
}

TEST_F(EventCoreTest, WaitsOnTheUiThreadServeSends)
{
    // The UI thread waits for a worker that itself sends to the UI thread: without serving, a deadlock.
    std::atomic<int> finished{0};
    std::thread worker([&] {
        SendUiMessageTimeout(window, WM_TEST_RECORD, 1, 0, test_waits::kHangGuardMs, nullptr);
        finished = 1;
    });
    // The predicate is polled with the context pointer until it reports true or the timeout
    // expires; meanwhile the worker's send is served, and the call returns 1.
    int done = WaitServingSends([](void* f) { return static_cast<std::atomic<int>*>(f)->load(); }, &finished,
                                test_waits::kHangGuardMs);
    worker.join();
    EXPECT_EQ(done, 1);

    std::atomic<int> second{0};
    std::thread worker2(
        [&] { second = SendUiMessageTimeout(window, WM_TEST_RECORD, 2, 0, test_waits::kHangGuardMs, nullptr); });
    uint64_t end = TestNowMs() + test_waits::kHangGuardMs;
    while (!second && TestNowMs() < end) SleepServingSends(5);
    worker2.join();
    EXPECT_EQ(second.load(), 1);
    std::lock_guard<std::mutex> guard(recorder.lock);
    // Both sends were served in order, one by each kind of wait.
    EXPECT_EQ(recorder.records, (std::vector<uintptr_t>{1, 2}));
}

TEST_F(EventCoreTest, WaitServingSendsTimesOut)
{
    uint64_t start = TestNowMs();
    // With a predicate that never holds, the wait returns 0 after the timeout; the check allows 25
    // of the 30 ms as slack for clock granularity.
    EXPECT_EQ(WaitServingSends([](void*) { return 0; }, nullptr, 30), 0);
    EXPECT_GE(TestNowMs() - start, 25u);
}

TEST_F(EventCoreTest, PostsArriveInOrderAndQuitComesAfterEarlierPosts)
{
    Watchdog watchdog(test_waits::kHangGuardMs);
    for (uintptr_t i = 0; i < 50; ++i) PostUiMessage(window, WM_TEST_RECORD, i, 0);
    // The worker is joined before the loop starts, so the queue is fixed: 0 to 99, the quit
    // request, then 1000.
    std::thread worker([&] {
        for (uintptr_t i = 50; i < 100; ++i) PostUiMessage(window, WM_TEST_RECORD, i, 0);
        PostQuitUiMessage(5);
        PostUiMessage(window, WM_TEST_RECORD, 1000, 0);  // after the quit: not dispatched by this loop
    });
    worker.join();
    EXPECT_EQ(RunMessageLoop(nullptr), 5);
    std::vector<uintptr_t> expected;
    for (uintptr_t i = 0; i < 100; ++i) expected.push_back(i);
    {
        std::lock_guard<std::mutex> guard(recorder.lock);
        EXPECT_EQ(recorder.records, expected);
    }
    // The post made after the quit request stays queued.
    EXPECT_EQ(CountQueuedUiMessages(), 1);
}

TEST_F(EventCoreTest, SettingATimerAgainReplacesIt)
{
    // The first timer would not fire before the hang guard ends the wait below.
    EXPECT_EQ(SetUiTimer(window, 1, 2 * test_waits::kHangGuardMs), 1u);
    // SetUiTimer returns the timer id; a zero id or a null window gives 0.
    EXPECT_EQ(SetUiTimer(window, 1, 10), 1u);  // same (window, id): replaced, not added
    unsigned interval = 0;
    ASSERT_EQ(IsUiTimerSet(window, 1, &interval), 1);
    EXPECT_EQ(interval, 10u);
    EXPECT_EQ(SetUiTimer(window, 0, 10), 0u);
    EXPECT_EQ(SetUiTimer(nullptr, 3, 10), 0u);
    // Three timer messages within the hang guard can only come from the 10 ms period, because the
    // first period is twice as long as the guard.
    EXPECT_TRUE(RunLoopUntil([&] { return CountTimerMessages() >= 3; }, test_waits::kHangGuardMs))
        << "the first timer was not replaced";
    std::lock_guard<std::mutex> guard(recorder.lock);
    for (uintptr_t id : recorder.timerIds) EXPECT_EQ(id, 1u);
}

// Another thread makes a set timer due at once (a waiting run wakes the frame's poll so): the timer
// fires at the loop's next round, as a due timer does (after the input that waits), however long its
// period; a timer that is not set is not made.
TEST_F(EventCoreTest, ATimerTriggeredFromAnotherThreadFiresAtOnce)
{
    // The period is twice the hang guard, so within the wait below only the trigger can make it
    // fire.
    EXPECT_EQ(SetUiTimer(window, 4, 2 * test_waits::kHangGuardMs), 4u);
    int triggered = -1, unset = -1;
    std::thread other([&] {
        // Returns 1 for a timer that is set; for id 5, which is not set, it returns 0 and creates
        // nothing.
        triggered = TriggerUiTimer(window, 4);
        unset = TriggerUiTimer(window, 5);
    });
    other.join();
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(unset, 0);
    EXPECT_EQ(IsUiTimerSet(window, 5, nullptr), 0);
    EXPECT_TRUE(RunLoopUntil([&] { return CountTimerMessages() >= 1; }, test_waits::kHangGuardMs))
        << "the triggered timer waited for its period";
    std::lock_guard<std::mutex> guard(recorder.lock);
    ASSERT_EQ(recorder.timerIds.size(), 1u);
    EXPECT_EQ(recorder.timerIds[0], 4u);
}

TEST_F(EventCoreTest, TimersBelongToWindowAndIdAndStopWhenKilled)
{
    UiRect rect = {0, 0, 50, 50};
    // The child uses id 1 too: timers are keyed by window and id, so killing the child's timer
    // leaves the frame's.
    WindowHandle other = CreateUiWindow("TestChild", "", RecordingProc, window, WS_CHILD | WS_VISIBLE, &rect, 0);
    SetUiTimer(window, 1, 5);
    SetUiTimer(window, 2, 5);
    SetUiTimer(other, 1, 5);
    EXPECT_EQ(KillUiTimer(other, 1), 1);
    // Killing again finds nothing and returns 0.
    EXPECT_EQ(KillUiTimer(other, 1), 0);
    EXPECT_TRUE(RunLoopUntil([&] { return CountTimerMessages() >= 6; }, test_waits::kHangGuardMs));
    EXPECT_EQ(IsUiTimerSet(window, 2, nullptr), 1);
    EXPECT_EQ(IsUiTimerSet(other, 1, nullptr), 0);
    {
        std::lock_guard<std::mutex> guard(recorder.lock);
        int ones = 0, twos = 0;
        // Only ids 1 and 2 can appear, because the child's timer 1 was killed before any loop ran;
        // so every id 1 here comes from the frame.
        for (uintptr_t id : recorder.timerIds) (id == 1 ? ones : twos)++;
        EXPECT_GE(ones, 2);
        EXPECT_GE(twos, 2);
    }
    DestroyUiWindow(window);  // kills its timers (and its child's)
    EXPECT_EQ(IsUiTimerSet(window, 1, nullptr), 0);
}

TEST_F(EventCoreTest, NoTimerFiresInsideThePumpOrTheServingWaits)
{
    SetUiTimer(window, 4, 1);
    uint64_t end = TestNowMs() + 60;
    while (TestNowMs() < end) PumpOneUiMessage();
    SleepServingSends(20);
    WaitServingSends([](void*) { return 0; }, nullptr, 20);
    EXPECT_EQ(CountTimerMessages(), 0);
    // Only the loop serves the due timer.
    EXPECT_TRUE(RunLoopUntil([&] { return CountTimerMessages() >= 1; }, test_waits::kHangGuardMs));
    // The condition already holds, so this call also reports true.
    EXPECT_EQ(RunLoopUntil([&] { return CountTimerMessages() >= 1; }, test_waits::kHangGuardMs, 0), true);
}

// A backend whose only input is a button release, which it hands over (as a post) the first time it is
// asked for input once the release happened; it counts how often the loop read input.
struct ReleaseInput {
    // The window that receives the button release.
    WindowHandle window = nullptr;
    int released = 0;  // the user let go of the button
    // Set once the release has been posted, so it is handed over only once.
    int delivered = 0;
    // Timer ticks served after the release was flagged; any such tick means a due timer went
    // before the waiting input.
    int ticksAfterRelease = 0;
    // Counts every read of input; no check here uses it.
    int reads = 0;
};
ReleaseInput* g_Release = nullptr;

// The backend's waitEvents: each call is counted, and the first call after the release posts
// WM_LBUTTONUP and returns at once; otherwise it sleeps for the timeout, but at most 5 ms, so a
// timeout of 1 sleeps 1 ms and one of 100 sleeps 5 ms.
void WaitForReleaseInput(unsigned timeoutMs)
{
    ++g_Release->reads;
    if (g_Release->released && !g_Release->delivered) {
        g_Release->delivered = 1;
        PostUiMessage(g_Release->window, WM_LBUTTONUP, 0, 0);
        return;
    }
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 5 ? timeoutMs : 5));
}

// A held button's repeat: every tick re-arms the timer at 1 ms and works longer than that; the release
// ends it.
intptr_t RepeatingProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // Static because the procedure has no context; the button press resets it.
    static int ticks = 0;
    switch (message) {
    case WM_LBUTTONDOWN:
        ticks = 0;
        // The first tick comes 500 ms after the press.
        SetUiTimer(window, 1, 500);
        return 0;
    case WM_TIMER:
        if (g_Release->released) ++g_Release->ticksAfterRelease;
        // Re-armed at 1 ms while the work takes 3 ms, so the timer is due again every time the
        // handler returns.
        SetUiTimer(window, 1, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        // The fifth tick flags the release; only the next read of input delivers it.
        if (++ticks == 5) g_Release->released = 1;
        return 0;
    case WM_LBUTTONUP:
        // The timer is killed before the quit, so no later tick is served.
        KillUiTimer(window, 1);
        PostQuitUiMessage(7);
        return 0;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}

TEST(EventCoreInput, InputIsReadBeforeAnyDueTimerOrPaint)
{
    // The only hook is waitEvents, so the input can come from WaitForReleaseInput alone.
    UiBackend backend = {};
    backend.name = "release input";
    backend.waitEvents = WaitForReleaseInput;
    ReleaseInput input;
    g_Release = &input;
    ASSERT_EQ(StartEventCore(&backend), 1);
    UiRect rect = {0, 0, 200, 100};
    input.window = CreateUiWindow("TestFrame", "frame", RepeatingProc, nullptr, WS_VISIBLE, &rect, 0);
    ASSERT_NE(input.window, nullptr);
    PostUiMessage(input.window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    int code = 0;
    {
        Watchdog watchdog(20000);  // without the input read first the repeat never ends
        code = RunMessageLoop(nullptr);
    }
    StopEventCore();
    g_Release = nullptr;
    EXPECT_EQ(code, 7) << "the release never came through the repeating timer";
    EXPECT_EQ(input.delivered, 1);
    // The round after the fifth tick must read input before it serves the timer that is due again.
    EXPECT_EQ(input.ticksAfterRelease, 0) << "a due timer was served before the input waiting for it";
}

TEST_F(EventCoreTest, PaintRequestsFromAnotherThreadArePaintedOnTheUiThread)
{
    std::thread::id uiThread = std::this_thread::get_id();
    // Waits for the first paint after creation, so the count below starts from a painted window.
    RunLoopUntil([&] { return !IsUiWindowInvalid(window); },
                 test_waits::kHangGuardMs);  // the first paint after creation
    recorder.paints = 0;
    std::atomic<int> sent{0};
    std::thread worker([&] {
        // A WM_PAINT sent from the worker is handled on the UI thread, as is the paint caused by
        // the invalidation that follows it.
        sent = SendUiMessageTimeout(window, WM_PAINT, 0, 0, test_waits::kHangGuardMs,
                                    nullptr);  // the simulation's repaint
        InvalidateUiWindow(window, 1);         // a later repaint
    });
    EXPECT_TRUE(RunLoopUntil([&] { return recorder.paints >= 2; }, test_waits::kHangGuardMs));
    worker.join();
    EXPECT_EQ(sent.load(), 1);
    EXPECT_EQ(recorder.paintThread, uiThread);
    // After both paints the window is valid again.
    EXPECT_EQ(IsUiWindowInvalid(window), 0);
}

TEST_F(EventCoreTest, UpdateWindowPaintsOnlyAnInvalidWindow)
{
    RunLoopUntil([&] { return !IsUiWindowInvalid(window); }, test_waits::kHangGuardMs);
    int before = recorder.paints;
    // The window is already valid, so nothing is painted.
    UpdateUiWindow(window);
    EXPECT_EQ(recorder.paints.load(), before);
    InvalidateUiWindow(window, 0);
    // Invalid now, so the update paints once, synchronously.
    UpdateUiWindow(window);
    EXPECT_EQ(recorder.paints.load(), before + 1);
    // A hidden window is not painted by the loop.
    ShowUiWindow(window, SW_HIDE);
    InvalidateUiWindow(window, 0);
    // A single round of the loop leaves the hidden, invalid window unpainted.
    RunUiLoopOnce(0, 0, nullptr);
    EXPECT_EQ(recorder.paints.load(), before + 1);
}

TEST_F(EventCoreTest, WindowStatesAreTrackedByTheLayer)
{
    {
        std::lock_guard<std::mutex> guard(recorder.lock);
        // Cleared so that only the sizes from the changes below are counted.
        recorder.sizeKinds.clear();
        recorder.sizes.clear();
    }
    EXPECT_EQ(ShowUiWindow(window, SW_MINIMIZE), 1);
    EXPECT_EQ(IsUiWindowMinimised(window), 1);
    UiRect client;
    GetUiClientRect(window, &client);
    // A minimised window has an empty client area.
    EXPECT_EQ(client.right, 0);
    // The automation thread maximises and restores by window commands.
    std::thread worker([&] {
        SendUiMessageTimeout(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0, test_waits::kHangGuardMs, nullptr);
        SendUiMessageTimeout(window, WM_SYSCOMMAND, SC_RESTORE, 0, test_waits::kHangGuardMs, nullptr);
    });
    EXPECT_TRUE(RunLoopUntil(
        [&] {
            std::lock_guard<std::mutex> guard(recorder.lock);
            return recorder.sizeKinds.size() >= 3;
        },
        test_waits::kHangGuardMs));
    worker.join();
    std::lock_guard<std::mutex> guard(recorder.lock);
    ASSERT_EQ(recorder.sizeKinds, (std::vector<unsigned>{SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED}));
    // One position change for each of the three state changes.
    EXPECT_EQ(std::count(recorder.messages.begin(), recorder.messages.end(), WM_WINDOWPOSCHANGED), 3);
    EXPECT_EQ(recorder.sizes[0], std::make_pair(0, 0));
    // Maximised fills the screen size in g_UiSettings, and restoring gives back 300 by 200, that
    // is 310 - 10 by 220 - 20.
    EXPECT_EQ(recorder.sizes[1], std::make_pair(g_UiSettings.screenWidth, g_UiSettings.screenHeight));
    EXPECT_EQ(recorder.sizes[2], std::make_pair(300, 200));
    EXPECT_EQ(IsUiWindowMinimised(window), 0);
    EXPECT_EQ(IsUiWindowMaximised(window), 0);
    UiRect rect;
    GetUiWindowRect(window, &rect);
    // Restoring also puts back the original window rectangle.
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.bottom, 220);
}

TEST_F(EventCoreTest, ShowingAgainInTheSameStateSendsNoSize)
{
    {
        std::lock_guard<std::mutex> guard(recorder.lock);
        recorder.sizeKinds.clear();
    }
    ShowUiWindow(window, SW_SHOW);
    ShowUiWindow(window, SW_RESTORE);
    std::lock_guard<std::mutex> guard(recorder.lock);
    // The window is already visible and not minimised, so neither call sends WM_SIZE.
    EXPECT_TRUE(recorder.sizeKinds.empty());
}

struct DestroyLog {
    // Class names in the order in which their windows got WM_DESTROY.
    std::vector<std::string> order;
};
DestroyLog* g_DestroyLog = nullptr;

intptr_t DestroyLoggingProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_DESTROY) g_DestroyLog->order.push_back(GetUiWindowClassName(window));
    // A creation parameter of -1 reaches WM_CREATE as lParam here, and returning -1 refuses the
    // window.
    if (message == WM_CREATE && lParam == -1) return -1;
    return DefaultWindowProc(window, message, wParam, lParam);
}

TEST_F(EventCoreTest, DestroyGoesToTheWindowThenItsChildrenAndDropsTheirPosts)
{
    DestroyLog log;
    g_DestroyLog = &log;
    WindowHandle frame = CreateUiWindow("Frame", "", DestroyLoggingProc, nullptr, 0, nullptr, 0);
    WindowHandle view = CreateUiWindow("View", "", DestroyLoggingProc, frame, WS_CHILD, nullptr, 0);
    PostUiMessage(view, WM_TEST_RECORD, 1, 0);
    SendUiMessage(frame, WM_CLOSE, 0, 0);  // default handling destroys
    // The parent gets WM_DESTROY before its child.
    EXPECT_EQ(log.order, (std::vector<std::string>{"Frame", "View"}));
    EXPECT_EQ(IsUiWindow(frame), 0);
    EXPECT_EQ(IsUiWindow(view), 0);
    // A dead window accepts no posts, and sends to it return 0.
    EXPECT_EQ(PostUiMessage(view, WM_TEST_RECORD, 2, 0), 0);
    EXPECT_EQ(SendUiMessage(view, WM_TEST_SLOW, 0, 0), 0);
    RunUiLoopOnce(0, 0, nullptr);  // the queued post is dropped without a call
    // The last argument is -1, so the procedure refuses WM_CREATE and creation gives nullptr.
    EXPECT_EQ(CreateUiWindow("Refused", "", DestroyLoggingProc, nullptr, 0, nullptr, -1), nullptr);
    g_DestroyLog = nullptr;
}

TEST_F(EventCoreTest, ATimedOutSendIsWithdrawnAndStoppingReleasesBlockedSenders)
{
    int ok = 1;
    // The UI thread does not serve during the 30 ms, so the send times out and returns 0.
    std::thread worker([&] { ok = SendUiMessageTimeout(window, WM_TEST_RECORD, 9, 0, 30, nullptr); });
    worker.join();  // the UI thread never served it
    EXPECT_EQ(ok, 0);
    // Serving now runs nothing: the timed-out send was withdrawn rather than left queued.
    ServePendingSends();
    {
        std::lock_guard<std::mutex> guard(recorder.lock);
        EXPECT_TRUE(recorder.records.empty());
    }
    std::atomic<int> returned{0};
    intptr_t result = -1;
    std::thread blocked([&] {
        // A send without a timeout, which stays blocked because nothing serves it.
        result = SendUiMessage(window, WM_TEST_SLOW, 0, 0);
        returned = 1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(returned.load(), 0);
    // Stopping the core releases the blocked sender with a result of 0; after that, sends return 0
    // even on the UI thread.
    StopEventCore();
    blocked.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(SendUiMessage(window, WM_TEST_SLOW, 0, 0), 0);
}

TEST_F(EventCoreTest, RunOnUiThreadRunsThereAndReturnsTheResult)
{
    std::thread::id uiThread = std::this_thread::get_id();
    // Static because the captureless lambda below, passed as a plain function, cannot capture it.
    static std::thread::id ranOn;
    intptr_t result = 0;
    int argument = 41;
    std::atomic<int> finished{0};
    std::thread worker([&] {
        // The callback runs on the UI thread while that thread serves sends, and its value, 41 +
        // 1, comes back to the worker.
        result = RunOnUiThread(
            [](void* c) -> intptr_t {
                ranOn = std::this_thread::get_id();
                return *static_cast<int*>(c) + 1;
            },
            &argument);
        finished = 1;
    });
    WaitServingSends([](void* f) { return static_cast<std::atomic<int>*>(f)->load(); }, &finished,
                     test_waits::kHangGuardMs);
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, uiThread);
}

TEST_F(EventCoreTest, RegisteredMessagesKeysAndText)
{
    unsigned a = RegisterUiMessage("K2EDITOR LINEJUMP");
    EXPECT_GE(a, WM_REGISTERED_FIRST);
    // The same name always gets the same number, another name gets a different one, and an empty
    // name gets 0.
    EXPECT_EQ(RegisterUiMessage("K2EDITOR LINEJUMP"), a);
    EXPECT_NE(RegisterUiMessage("OTHER"), a);
    EXPECT_EQ(RegisterUiMessage(""), 0u);

    struct KeyCase {
        int key;
        int character;
    } cases[] = {{'G', 'G'}, {'7', '7'},    {VK_NUMPAD0 + 3, '3'}, {VK_SPACE, ' '}, {VK_TAB, 9},
                 {VK_F5, 0}, {VK_SHIFT, 0}, {VK_OEM_2, '/'},       {VK_LEFT, 0}};
    for (const KeyCase& c : cases) EXPECT_EQ(MapVirtualKeyToChar(c.key), c.character) << c.key;
    SetUiKeyState(VK_CONTROL, 1);
    EXPECT_EQ(IsUiKeyDown(VK_CONTROL), 1);
    SetUiKeyState(VK_CONTROL, 0);
    EXPECT_EQ(IsUiKeyDown(VK_CONTROL), 0);
    // A key outside the table reads as up.
    EXPECT_EQ(IsUiKeyDown(999), 0);

    SetUiWindowText(window, "機械 - NCデータ未選択");
    char title[8];
    // The whole UTF-8 length comes back although only part fits: "機械 " takes 3 + 3 + 1 = 7 bytes,
    // and the terminator fills the 8-byte buffer.
    int length = GetUiWindowText(window, title, sizeof(title));
    EXPECT_EQ(length, static_cast<int>(std::strlen("機械 - NCデータ未選択")));
    EXPECT_STREQ(title, "機械 ");  // cut before a character that does not fit whole
}

TEST_F(EventCoreTest, MoveSendsMoveAndSizeAndPointsConvert)
{
    UiRect rect = {5, 6, 105, 56};
    WindowHandle child = CreateUiWindow("Child", "", RecordingProc, window, WS_CHILD, &rect, 0);
    {
        std::lock_guard<std::mutex> guard(recorder.lock);
        recorder.sizes.clear();
        recorder.messages.clear();
    }
    // Same place and a new size, 200 by 100: a WM_SIZE and no WM_MOVE.
    MoveUiWindow(child, 5, 6, 200, 100);
    // A new place and the same size: a WM_MOVE and no WM_SIZE.
    MoveUiWindow(child, 7, 8, 200, 100);
    // Reported as the user's move to (9, 8): the second WM_MOVE.
    ReportUiWindowGeometry(child, 9, 8, 200, 100);  // the user moved it
    std::lock_guard<std::mutex> guard(recorder.lock);
    EXPECT_EQ(recorder.sizes, (std::vector<std::pair<int, int>>{{200, 100}}));
    EXPECT_EQ(std::count(recorder.messages.begin(), recorder.messages.end(), WM_MOVE), 2);
    // Each change of place or size, made or reported, also says the position changed.
    EXPECT_EQ(std::count(recorder.messages.begin(), recorder.messages.end(), WM_WINDOWPOSCHANGED), 3);
    int x = 1, y = 2;
    ClientToScreenPoint(child, &x, &y);
    // The child's place (9, 8) within the frame at (10, 20) gives screen (20, 30) for client (1,
    // 2).
    EXPECT_EQ(x, 1 + 9 + 10);
    EXPECT_EQ(y, 2 + 8 + 20);
    ScreenToClientPoint(child, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

// Activation taken away by the window system and exposure reported by the backend reach the window
// procedure as WM_ACTIVATE WA_INACTIVE and a WM_PAINT of the loop; the next activation is sent again.
TEST_F(EventCoreTest, ActivationLostToAnotherProgramAndExposureReachTheWindow)
{
    std::vector<uintptr_t> activations;
    // Static so that the captureless procedure lambda can reach the vector.
    static std::vector<uintptr_t>* s_Activations = nullptr;
    s_Activations = &activations;
    UiRect rect = {0, 0, 100, 100};
    WindowHandle other = CreateUiWindow(
        "Other", "",
        [](WindowHandle w, unsigned m, uintptr_t wp, intptr_t lp) -> intptr_t {
            return DefaultWindowProc(w, m, wp, lp);
        },
        nullptr, WS_VISIBLE, &rect, 0);
    WindowHandle frame = CreateUiWindow(
        "Frame", "",
        [](WindowHandle w, unsigned m, uintptr_t wp, intptr_t lp) -> intptr_t {
            if (m == WM_ACTIVATE) s_Activations->push_back(wp);
            return RecordingProc(w, m, wp, lp);
        },
        nullptr, WS_VISIBLE, &rect, 0);
    RunLoopUntil([&] { return !IsUiWindowInvalid(frame) && !IsUiWindowInvalid(other); }, test_waits::kHangGuardMs);
    SetUiForegroundWindow(frame);
    ReportUiWindowDeactivated(other);  // not the foreground window: nothing
    EXPECT_EQ(GetUiForegroundWindow(), frame);
    ReportUiWindowDeactivated(frame);
    // Losing activation while in the foreground leaves no foreground window and sends WA_INACTIVE.
    EXPECT_EQ(GetUiForegroundWindow(), nullptr);
    SetUiForegroundWindow(frame);
    EXPECT_EQ(activations, (std::vector<uintptr_t>{WA_ACTIVE, WA_INACTIVE, WA_ACTIVE}));

    const int paints = recorder.paints;
    ReportUiWindowExposed(frame);
    // An exposure marks the window invalid; the loop then paints it exactly once.
    EXPECT_EQ(IsUiWindowInvalid(frame), 1);
    EXPECT_TRUE(RunLoopUntil([&] { return !IsUiWindowInvalid(frame); }, test_waits::kHangGuardMs));
    EXPECT_EQ(recorder.paints, paints + 1);
    DestroyUiWindow(frame);
    DestroyUiWindow(other);
    s_Activations = nullptr;
}

int g_BackendWindowCount = -1;
// Stands in as the backend's window count; -1 means the backend cannot count.
int CountBackendWindows(WindowHandle) { return g_BackendWindowCount; }

TEST_F(EventCoreTest, TopLevelWindowsAreCountedByTheBackendOrTheCore)
{
    WindowHandle frame = CreateUiWindow("Frame", "", RecordingProc, nullptr, WS_VISIBLE, nullptr, 0);
    CreateUiWindow("View", "", RecordingProc, frame, WS_CHILD | WS_VISIBLE, nullptr, 0);
    WindowHandle hidden = CreateUiWindow("Hidden", "", RecordingProc, nullptr, 0, nullptr, 0);
    // The fixture's window, the frame and the hidden window: children are not top-level.
    EXPECT_EQ(CountTopLevelWindows(nullptr), 3);
    // Passing the frame gives 2 instead of 3.
    EXPECT_EQ(CountTopLevelWindows(frame), 2);
    DestroyUiWindow(hidden);
    EXPECT_EQ(CountTopLevelWindows(nullptr), 2);

    // A backend that sees the whole display answers for it, unless it cannot.
    StopEventCore();
    static UiBackend backend = {};  // in use until the fixture stops the core
    backend.countTopLevelWindows = CountBackendWindows;
    ASSERT_EQ(StartEventCore(&backend), 1);
    // A hidden top-level window, which is counted when the core counts, as the hidden window above
    // was.
    CreateUiWindow("Frame", "", RecordingProc, nullptr, 0, nullptr, 0);
    g_BackendWindowCount = 7;
    EXPECT_EQ(CountTopLevelWindows(nullptr), 7);
    g_BackendWindowCount = -1;
    // With -1 the core counts again and finds only this frame: the windows made before the restart
    // are not counted.
    EXPECT_EQ(CountTopLevelWindows(nullptr), 1);
}

}  // namespace
