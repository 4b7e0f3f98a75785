// Definition files edited in another program, read again by the program in its window on a real X
// display. DefinitionReloadUnderXvfb starts this program again under xvfb-run with
// QUMBRA_DEFINITION_RELOAD_UNDER_XVFB=1; the DefinitionReloadOnDisplay test runs the program there. A
// tool is appended to its tool table from outside three times, each time while nothing of the program
// looks at the table (no paint, no held-back redraw, no message waits): the program knows the new tool
// only after the user comes back as users do, by a press in the view after another program had the
// keyboard, by moving the frame, and by the frame showing again from under another program's window
// (xev, a client of its own).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "../app/app_test_support.h"
#include "app/startup.h"
#include "machine_setup/tools/definition_reload.h"
#include "machine_setup/tools/tool_table.h"
#include "platform/os/clock.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "tests/e2e/program_watch.h"
#include "tests/e2e/window_watch.h"
#include "tests/xvfb_rerun.h"
#include "view/view_window.h"

namespace {

const char kInnerVariable[] = "QUMBRA_DEFINITION_RELOAD_UNDER_XVFB";
const char kReloadMessage[] = "工具設定ファイルが更新されているので読み込みます。";

TEST(DefinitionReloadUnderXvfb, ToolsAppendedOutsideAreReadAgain)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool", "xev"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "DefinitionReloadOnDisplay.*", 1);
}

// Waits until ask(context) on the UI thread returns nonzero (the hang guard its only limit); returns that.
int WaitOnUiThread(intptr_t (*ask)(void*), void* context, unsigned limitMs = test_waits::kHangGuardMs)
{
    const uint64_t start = GetTickCountMs();
    for (;;) {
        if (RunOnUiThread(ask, context)) return 1;
        if (GetTickCountMs() - start > limitMs) return 0;
        SleepMs(50);
    }
}

intptr_t IsFrameReady(void*)
{
    int x = 0, y = 0;
    return IsProgramFrameUp() && g_FileWatchState == FILE_WATCH_IDLE && GetFltkClientOrigin(g_ViewWindow, &x, &y);
}

intptr_t IsQuiet(void*) { return IsProgramQuiet(); }

intptr_t GiveFrameTheKeyboard(void*)
{
    GiveFltkKeyboardFocus(g_MainWindow);
    return 1;
}

intptr_t IsFrameActive(void*) { return GetUiForegroundWindow() == g_MainWindow; }

intptr_t GiveAnotherProgramTheKeyboard(void*) { return GiveFltkKeyboardFocus(nullptr); }

intptr_t IsNoWindowActive(void*) { return GetUiForegroundWindow() == nullptr; }

intptr_t IsToolKnown(void* context)
{
    const int n = static_cast<int>(reinterpret_cast<intptr_t>(context));
    return IsToolNumberInTable(n) && g_ToolTable[n].defined == 1;
}

intptr_t AnswerNextBox(void*)
{
    PresetMessageBoxAnswer(IDOK);
    return 1;
}

intptr_t CountReloadMessages(void*)
{
    int count = 0;
    for (int i = 0; i < CountShownMessageBoxes(); ++i) {
        ShownMessageBox box{};
        if (GetShownMessageBox(i, &box) && std::strcmp(box.text, kReloadMessage) == 0) ++count;
    }
    return count;
}

// A client point of window, turned into its screen point on the UI thread.
struct ScreenPoint {
    WindowHandle* window;
    int x, y;
};
intptr_t ToScreen(void* context)
{
    ScreenPoint* point = static_cast<ScreenPoint*>(context);
    int x = 0, y = 0;
    if (!GetFltkClientOrigin(*point->window, &x, &y)) return 0;
    point->x += x;
    point->y += y;
    return 1;
}

struct ReloadFacts {
    int ready = 0;
    int knownEarly[3] = {-1, -1, -1};  // the tool known before the user came back
    int knownAfter[3] = {0, 0, 0};
    int messages = 0;
};

// Waits until the window system has told the program everything it had for it (the server has
// answered every request, so its events are with the program) and the program has handled it: what
// a move, a press or an uncovering brings is over before the next step.
void SettleDisplay()
{
    for (int round = 0; round < 2; ++round) {
        RunOnUiThread(
            [](void*) -> intptr_t {
                SyncFltkDisplay();
                return 1;
            },
            nullptr);
        WaitForPostedMessages();
    }
}

// Waits until what the display had for the program is handled and the program has nothing left to
// paint or lay out: the redraw the frame holds back until its size settles (its first showing is a
// size change too) runs the definition watch, however late a busy machine lets it come.
void SettleProgram()
{
    SettleDisplay();
    WaitOnUiThread(IsQuiet, nullptr);
}

// One tool appended while the program has nothing left to do; once what the append brought is over,
// nothing has read it yet; then the user's action, then the tool is known.
template <typename Action>
void AppendAndComeBack(const std::string& table, int n, int step, ReloadFacts* facts, Action action)
{
    RunOnUiThread(AnswerNextBox, nullptr);
    SettleProgram();
    AppendToolAsAnEditor(table, n);
    void* tool = reinterpret_cast<void*>(static_cast<intptr_t>(n));
    SettleProgram();
    facts->knownEarly[step] = static_cast<int>(RunOnUiThread(IsToolKnown, tool));
    action();
    facts->knownAfter[step] = WaitOnUiThread(IsToolKnown, tool);
    SettleProgram();  // the paints that follow the action and the reload are over
}

TEST(DefinitionReloadOnDisplay, ToolsAppendedOutsideAreKnownAfterAPressAMoveAndAnUncovering)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (DefinitionReloadUnderXvfb starts it)";
    TempFolder folder;
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}) {
        std::system(("cp '" + demo + name + "' '" + folder.path + "/'").c_str());
    }
    InFolder inside(folder.path);
    const std::string table = folder.File("demo.ttl");
    ReloadFacts facts;
    std::thread watcher([&] {
        facts.ready = WaitOnUiThread(IsFrameReady, nullptr);
        SettleProgram();  // the first paints are over
        if (facts.ready) {
            // The user works in the program, then goes to an editor: another program has the keyboard.
            RunOnUiThread(GiveFrameTheKeyboard, nullptr);
            WaitOnUiThread(IsFrameActive, nullptr);
            RunOnUiThread(GiveAnotherProgramTheKeyboard, nullptr);
            WaitOnUiThread(IsNoWindowActive, nullptr);
            // The paints the hand-over of the keyboard brings look at the table too: they are over
            // before the table changes (AppendAndComeBack waits for them).
            // Back by a press in the view.
            AppendAndComeBack(table, 7, 0, &facts, [] {
                ScreenPoint point = {&g_ViewWindow, 200, 150};
                if (!RunOnUiThread(ToScreen, &point)) return;
                std::system(
                    ("xdotool mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " click 1")
                        .c_str());
            });
            // The frame moved.
            AppendAndComeBack(table, 8, 1, &facts, [] {
                ScreenPoint point = {&g_MainWindow, 0, 0};
                if (!RunOnUiThread(ToScreen, &point)) return;
                char command[256];
                std::snprintf(
                    command, sizeof command,
                    "xdotool windowmove $(xdotool search --onlyvisible --pid %d --name machining | head -1) %d %d",
                    static_cast<int>(getpid()), point.x + 30, point.y + 20);
                std::system(command);
            });
            // Another program's window over the frame's panels, then gone.
            AppendAndComeBack(table, 9, 2, &facts, [] {
                ScreenPoint point = {&g_MainWindow, 0, 0};
                if (!RunOnUiThread(ToScreen, &point)) return;
                char command[256];
                std::snprintf(command, sizeof command,
                              "xev -geometry 120x240+%d+%d > /dev/null 2>&1 & x=$!;"
                              " xdotool search --sync --onlyvisible --name 'Event Tester' > /dev/null;"
                              " kill $x; wait $x",
                              point.x + 5, point.y + 60);
                std::system(command);
            });
            facts.messages = static_cast<int>(RunOnUiThread(CountReloadMessages, nullptr));
        }
        CloseProgramFrame();
    });
    const int exitCode = RunProgram("-Iqumbra.ini -D(100,80,0,0,0,-25)", SW_SHOWNORMAL, OpenProgramDisplay);
    watcher.join();
    CloseFltkDisplay();
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(facts.ready, 1);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step == 0 ? "press" : step == 1 ? "move" : "uncovering");
        EXPECT_EQ(facts.knownEarly[step], 0) << "the table was read before the user came back";
        EXPECT_EQ(facts.knownAfter[step], 1) << "the appended tool is not known";
    }
    EXPECT_EQ(facts.messages, 3);
}

}  // namespace
