// Runs of the program in its window on a real X display. RunUnderXvfb starts this program again under
// xvfb-run with QUMBRA_RUN_UNDER_XVFB=1; the RunOnDisplay tests run only there:
// - real cutting of a long program of short moves with the view shown at every step: the saved work
//   equals a batch run's byte for byte, and the view after the run equals the view of the saved work
//   loaded afresh (the view never drew the rays while they were being cut);
// - the abort key typed with the view focused ends a command-line batch run with exit code -1;
// - at a stop the view's keys change the run's redraw intervals and mode, G resumes it and the abort
//   key ends it;
// - the abort key at a single-block stop leaves no run flag behind: the next run, in every stop mode,
//   stops where that mode stops (or runs through) and G resumes it;
// - the view's keys typed while the run cuts read nothing the cutting writes (under ThreadSanitizer no
//   report): the keys that re-centre on the point under the cursor keep the centre, F puts it on its
//   target once the run hands a step over;
// - closing the frame in the middle of a run ends the program within a second.
// QUMBRA_RUN_DISPLAY_ROWS sets the rows of 90 one-millimetre moves of the long program (6 when unset:
// about 560 lines; 66 gives about 6000).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../app/app_test_support.h"
#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/run_control.h"
#include "app/shell_commands.h"
#include "app/startup.h"
#include "nc/interpreter_state.h"
#include "simulation/run_state.h"
#include "simulation/simulation_thread.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/display_settings.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/shell_services.h"
#include "tests/e2e/program_watch.h"
#include "tests/png_picture.h"
#include "tests/xvfb_rerun.h"
#include "view/image_capture.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "work_model/work_model.h"
#include "tests/test_waits.h"

namespace {

const char kInnerVariable[] = "QUMBRA_RUN_UNDER_XVFB";

void CheckOnDisplay(const char* filter)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable);
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, filter, 1);
}

TEST(RunUnderXvfb, LongRealCutInTheWindow) { CheckOnDisplay("RunOnDisplay.LongRealCutMatchesBatchAndFreshView"); }
TEST(RunUnderXvfb, AbortKeyInTheView) { CheckOnDisplay("RunOnDisplay.AbortKeyInTheViewEndsABatchRun"); }
TEST(RunUnderXvfb, KeysAtAStop) { CheckOnDisplay("RunOnDisplay.ViewKeysSteerAStoppedRun"); }
TEST(RunUnderXvfb, CloseDuringARun) { CheckOnDisplay("RunOnDisplay.ClosingTheFrameEndsTheRunAtOnce"); }
TEST(RunUnderXvfb, EveryStopModeAfterAnAbortAtAStop)
{
    CheckOnDisplay("RunOnDisplay.EveryStopModeAfterAnAbortAtAStop");
}
TEST(RunUnderXvfb, ViewKeysDuringACut) { CheckOnDisplay("RunOnDisplay.ViewKeysDuringACutKeepTheCentre"); }

// --- The inner runs ----------------------------------------------------------------------------------

const UiBackend* OpenDisplay(int silent)
{
    if (silent || !OpenFltkDisplay()) return nullptr;
    return GetFltkBackend();
}

int RowsOfLongProgram()
{
    const char* value = std::getenv("QUMBRA_RUN_DISPLAY_ROWS");
    const int rows = value != nullptr ? std::atoi(value) : 0;
    return rows > 0 && rows <= 140 ? rows : 6;
}

// A pocket floor 1 mm deep cut in rows 0.5 mm apart, each row 90 moves of 1 mm (one sub-step each at
// the demo's move pitch); stops (M00) after the rows given.
std::string LongProgram(int rows, int stopRow = -1, int secondStopRow = -1)
{
    std::string program = "%\nO2001\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X5. Y5.\nG43 H1 Z50.\nZ2.\n";
    program += "G01 Z-1. F150.\n";
    char line[64];
    for (int row = 0; row < rows; ++row) {
        std::snprintf(line, sizeof line, "G01 Y%.1f F2000.\n", 5.0 + 0.5 * row);
        program += line;
        for (int step = 1; step <= 90; ++step) {
            std::snprintf(line, sizeof line, "X%d.\n", row % 2 == 0 ? 5 + step : 95 - step);
            program += line;
        }
        if (row == stopRow || row == secondStopRow) program += "M00\n";
    }
    return program + "G00 Z50.\nM5\nM30\n%\n";
}

// The demo's settings, tables and machine with the view shown at every step, and the program, in a
// folder that is current while the object lives.
struct RunFolder {
    TempFolder folder;
    char previous[4096] = "";
    explicit RunFolder(const std::string& program)
    {
        const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
        for (const char* name : {"demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"})
            std::system(("cp '" + demo + name + "' '" + folder.path + "/'").c_str());
        std::string ini;
        ReadWholeFile((demo + "qumbra.ini").c_str(), &ini);
        const size_t undo = ini.find("UNDO=0");
        if (undo != std::string::npos) ini.insert(undo, "SKIP VIEW=1\n");
        folder.Write("qumbra.ini", ini);
        folder.Write("long.nc", program);
        if (getcwd(previous, sizeof previous) == nullptr) previous[0] = '\0';
        EXPECT_EQ(chdir(folder.path.c_str()), 0);
    }
    ~RunFolder()
    {
        if (previous[0] != '\0' && chdir(previous) != 0) std::perror("chdir");
    }
};

// Runs the program with its watcher; watch(elapsed ms) runs every 20 ms until it returns 1, then the
// frame is closed. Returns the program's exit code.
template <typename Watch>
int RunWatched(const std::string& line, Watch watch, int timeLimitMs = 1800000)
{
    std::atomic<int> done{0};
    std::thread watcher([&] {
        const uint64_t start = GetTickCountMs();
        while (!done && GetTickCountMs() - start < static_cast<uint64_t>(timeLimitMs)) {
            SleepMs(20);
            if (watch(GetTickCountMs() - start)) break;
        }
        CloseProgramFrame();
    });
    const int exitCode = RunProgram(line.c_str(), SW_SHOWNORMAL, OpenDisplay);
    done = 1;
    watcher.join();
    CloseFltkDisplay();
    return exitCode;
}

// --- Real cutting with the view at every step ---------------------------------------------------------

struct ViewFacts {
    int sawRun = 0;
    int done = 0;
    std::string savedWork;
    std::string afterRun;
    std::string fresh;
    int freshLoaded = 0;
};

void PaintViewNow()
{
    InvalidateUiWindow(g_ViewWindow, 0);
    UpdateUiWindow(g_ViewWindow);
    SyncFltkDisplay();
}

// Once the run has ended and its work is saved: the view is read as the run left it, then with the
// saved work loaded afresh under the same camera (only the work is shown in both).
intptr_t CompareViews(void* context)
{
    ViewFacts* facts = static_cast<ViewFacts*>(context);
    if (!IsProgramFrameUp()) return 0;
    if (LoadRunFlag(g_RunMode) != 0) {
        facts->sawRun = 1;
        return 0;
    }
    if (!facts->sawRun || IsRunInProgress() || !DoesFileExist(facts->savedWork.c_str())) return 0;
    g_ToolDisplayMode = PART_DISPLAY_OFF;
    g_MachineDisplayMode = PART_DISPLAY_OFF;
    g_ShowAxisTriad = 0;
    // Looking down at the cut floor from the side, the box filling most of the view's width.
    g_Perspective = 0;
    g_ViewAngleA = -30.0;
    g_ViewAngleB = 55.0;
    UpdateViewRotationCosSin();
    const double s = g_SceneScale;
    g_ViewCentre[0] = 50.0 / s;
    g_ViewCentre[1] = 40.0 / s;
    g_ViewCentre[2] = -12.5 / s;
    g_ViewZoom = 0.6 * g_ViewportWidth * s / (100.0 * g_ViewPixelsPerUnit);
    ResetViewViewport();
    PaintViewNow();
    SaveViewImage(facts->afterRun.c_str());
    const double angles[2] = {g_ViewAngleA, g_ViewAngleB};
    const double zoom = g_ViewZoom, scale = g_SceneScale;
    const double centre[3] = {g_ViewCentre[0], g_ViewCentre[1], g_ViewCentre[2]};
    std::snprintf(g_WorkFilePath, sizeof g_WorkFilePath, "%s", facts->savedWork.c_str());
    g_CmdWorkGiven = 1;
    SendUiMessage(g_MainWindow, WM_COMMAND, 32784, 0);
    g_CmdWorkGiven = 0;
    facts->freshLoaded = g_WorkFileFound;
    g_ViewAngleA = angles[0];
    g_ViewAngleB = angles[1];
    UpdateViewRotationCosSin();
    g_ViewZoom = zoom;
    g_SceneScale = scale;
    for (int k = 0; k < 3; ++k) g_ViewCentre[k] = centre[k];
    ResetViewViewport();
    PaintViewNow();
    SaveViewImage(facts->fresh.c_str());
    facts->done = 1;
    return 1;
}

TEST(RunOnDisplay, LongRealCutMatchesBatchAndFreshView)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (RunUnderXvfb starts it)";
    RunFolder run(LongProgram(RowsOfLongProgram()));
    ViewFacts facts;
    facts.savedWork = run.folder.File("real.dme");
    facts.afterRun = run.folder.File("after");
    facts.fresh = run.folder.File("fresh");
    const int exitCode = RunWatched("-Iqumbra.ini -X20 -D(100,80,0,0,0,-25) -Oreal.dme long.nc",
                                    [&](uint64_t) { return RunOnUiThread(CompareViews, &facts) == 1; });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(facts.done, 1);
    EXPECT_EQ(facts.freshLoaded, 1);

    // A second run of the program in this process starts from the shell's first state.
    ResetFrameState();
    ResetCommandLineRequests();
    g_SilentMode = 0;
    const int batch =
        RunProgram("-Iqumbra.ini -X60 -D(100,80,0,0,0,-25) -Obatch.dme long.nc", SW_SHOWNORMAL, OpenDisplay);
    EXPECT_EQ(batch, 0);
    std::string real, batchWork;
    ASSERT_EQ(ReadWholeFile(facts.savedWork.c_str(), &real), 1);
    ASSERT_EQ(ReadWholeFile(run.folder.File("batch.dme").c_str(), &batchWork), 1);
    EXPECT_GT(real.size(), 1000u);
    EXPECT_TRUE(real == batchWork) << "the work cut in the window differs from the batch run's";

    Picture after, fresh;
    ASSERT_EQ(1, ReadPng(facts.afterRun + ".PNG", &after));
    ASSERT_EQ(1, ReadPng(facts.fresh + ".PNG", &fresh));
    ASSERT_EQ(after.width, fresh.width);
    ASSERT_EQ(after.height, fresh.height);
    int differing = 0, workPixels = 0;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            const unsigned char* a = after.At(x, y);
            const unsigned char* b = fresh.At(x, y);
            if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++differing;
            if (a[0] != after.At(0, 0)[0] || a[1] != after.At(0, 0)[1] || a[2] != after.At(0, 0)[2]) ++workPixels;
        }
    }
    EXPECT_GT(workPixels, after.width * after.height / 20);  // the work fills a good part of the view
    EXPECT_EQ(differing, 0) << "pixels that differ from the view of the saved work";
}

// --- The run's keys in the view ------------------------------------------------------------------------

// Types key into the view as a user would (the view has the keyboard focus).
struct TypedKey {
    int key;
    unsigned modifiers;
};

intptr_t TypeIntoView(void* context)
{
    const TypedKey* typed = static_cast<const TypedKey*>(context);
    SetUiFocus(g_ViewWindow);
    return SimulateFltkKey(g_MainWindow, typed->key, typed->modifiers);
}

void TypeKey(int key, unsigned modifiers = 0)
{
    TypedKey typed = {key, modifiers};
    RunOnUiThread(TypeIntoView, &typed);
    WaitForPostedMessages();  // the key is posted to the view and handled by the message loop
}

intptr_t IsRunning(void*) { return IsProgramFrameUp() && LoadRunFlag(g_RunMode) != 0 && !IsRunStoppedAtBlock(); }
intptr_t IsStopped(void*) { return IsProgramFrameUp() && IsRunStoppedAtBlock(); }
intptr_t IsIdle(void*) { return IsProgramFrameUp() && !IsRunInProgress(); }

TEST(RunOnDisplay, AbortKeyInTheViewEndsABatchRun)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (RunUnderXvfb starts it)";
    // Long enough that the run is still cutting when a loaded machine delivers the key: an abort ends it
    // within a row, so the length costs nothing when the key works.
    RunFolder run(LongProgram(400));
    std::atomic<int> typed{0};
    const int exitCode = RunWatched("-Iqumbra.ini -X5 -D(100,80,0,0,0,-25) long.nc", [&](uint64_t) {
        if (!typed && RunOnUiThread(IsRunning, nullptr)) {
            TypeKey(g_AbortKey);
            typed = 1;
        }
        return 0;  // the batch run ends the program by itself
    });
    EXPECT_EQ(typed.load(), 1);
    EXPECT_EQ(exitCode, -1);
}

struct RunSteering {
    int skipView[3] = {0, 0, 0};
    int skipBlock = 0;
    int modes[3] = {0, 0, 0};
    int resumed = 0;
    int stoppedAgain = 0;
    int ended = 0;
};

intptr_t StartRealCutting(void*)
{
    if (!IsProgramFrameUp() || g_NcSelected <= 0) return 0;
    SendUiMessage(g_MainWindow, WM_COMMAND, 32854, 0);  // stop at M00
    PostUiMessage(g_MainWindow, WM_COMMAND, 32774, 0);  // real cutting
    return 1;
}

TEST(RunOnDisplay, ViewKeysSteerAStoppedRun)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (RunUnderXvfb starts it)";
    RunFolder run(LongProgram(8, 1, 4));
    RunSteering steering;
    std::atomic<int> stage{0};
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25) long.nc", [&](uint64_t) {
        if (stage == 0) {
            if (RunOnUiThread(StartRealCutting, nullptr)) stage = 1;
            return 0;
        }
        if (stage == 1) {
            if (!RunOnUiThread(IsStopped, nullptr)) return 0;
            TypeKey(VK_RIGHT);
            steering.skipView[0] =
                static_cast<int>(RunOnUiThread([](void*) -> intptr_t { return LoadRunFlag(g_SkipView); }, nullptr));
            TypeKey(VK_LEFT);
            TypeKey(VK_LEFT);
            steering.skipView[1] =
                static_cast<int>(RunOnUiThread([](void*) -> intptr_t { return LoadRunFlag(g_SkipView); }, nullptr));
            TypeKey(VK_TAB);
            steering.modes[0] =
                static_cast<int>(RunOnUiThread([](void*) -> intptr_t { return LoadRunFlag(g_RunMode); }, nullptr));
            TypeKey(VK_RIGHT);
            steering.skipBlock =
                static_cast<int>(RunOnUiThread([](void*) -> intptr_t { return LoadRunFlag(g_SkipBlock); }, nullptr));
            TypeKey(VK_TAB);
            TypeKey(VK_TAB);
            steering.modes[1] =
                static_cast<int>(RunOnUiThread([](void*) -> intptr_t { return LoadRunFlag(g_RunMode); }, nullptr));
            TypeKey(VK_TAB, MK_SHIFT);
            TypeKey(VK_TAB, MK_SHIFT);
            steering.modes[2] =
                static_cast<int>(RunOnUiThread([](void*) -> intptr_t { return LoadRunFlag(g_RunMode); }, nullptr));
            TypeKey('G');
            steering.resumed = static_cast<int>(RunOnUiThread(IsRunning, nullptr));
            stage = 2;
            return 0;
        }
        if (stage == 2) {
            if (!RunOnUiThread(IsStopped, nullptr)) return 0;
            steering.stoppedAgain = 1;
            TypeKey(g_AbortKey);
            stage = 3;
            return 0;
        }
        steering.ended = static_cast<int>(RunOnUiThread(IsIdle, nullptr));
        return steering.ended;
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(steering.skipView[0], 2);  // SKIP VIEW=1, one more
    EXPECT_EQ(steering.skipView[1], 1);  // never below 1
    EXPECT_EQ(steering.modes[0], 2);     // Tab: real cutting to skip cutting
    EXPECT_EQ(steering.skipBlock, 6);    // the demo's SKIP BLOCK of 5, one more
    EXPECT_EQ(steering.modes[1], 3);     // cut and show result is the last
    EXPECT_EQ(steering.modes[2], 1);     // Shift+Tab back to real cutting
    EXPECT_EQ(steering.resumed, 1);
    EXPECT_EQ(steering.stoppedAgain, 1);
    EXPECT_EQ(steering.ended, 1);
}

// --- An abort at a stop, then every stop mode -------------------------------------------------------

// A short pocket pass with an optional stop, a stop and a block marked for the defined stops.
const char kStopsProgram[] =
    "%\nO2002\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X5. Y5.\nG43 H1 Z50.\nZ2.\n"
    "G01 Z-1. F150.\nX10. F2000.\nM01\nX15.\nM00\nX20. (QSTOP)\nX25.\nG00 Z50.\nM5\nM30\n%\n";

// The run flags, hold and timers an idle frame still has raised, named; empty when none is.
intptr_t NameLeftoverRunFlags(void* context)
{
    std::string& names = *static_cast<std::string*>(context);
    names.clear();
    const struct {
        const char* name;
        RunFlag* flag;
    } flags[] = {{"RunWaitingForGo", &g_RunWaitingForGo}, {"GoPromptBlink", &g_GoPromptBlink},
                 {"StepDisplayWait", &g_StepDisplayWait}, {"StopBlockPending", &g_StopBlockPending},
                 {"StopAtNextBlock", &g_StopAtNextBlock}, {"PauseRequest", &g_PauseRequest},
                 {"AbortRequest", &g_AbortRequest},       {"RunFinishing", &g_RunFinishing},
                 {"NcRowRequest", &g_NcRowRequest},       {"RunInSubprogram", &g_RunInSubprogram}};
    for (const auto& f : flags) {
        if (LoadRunFlag(*f.flag) != 0) names += std::string(f.name) + " ";
    }
    if (g_RunHold != RUN_HOLD_NONE) names += "RunHold ";
    if (g_RunPollTimerOn) names += "poll timer ";
    if (g_BlinkTimerOn) names += "blink timer ";
    return 0;
}

// Where a stopped run stands: its NC row and line.
struct StopPlace {
    std::string text;
    int line = 0;
};

intptr_t ReadStopPlace(void* context)
{
    StopPlace* place = static_cast<StopPlace*>(context);
    if (!IsRunStoppedAtBlock()) return 0;
    place->text = g_CurrentBlockText;
    place->line = g_NcLineNumber;
    return 1;
}

// Sends the stop-mode command and posts the run command, as the menus do.
void StartRunInMode(int stopCommand, int runCommand)
{
    static int commands[2];
    commands[0] = stopCommand;
    commands[1] = runCommand;
    RunOnUiThread(
        [](void*) -> intptr_t {
            SendUiMessage(g_MainWindow, WM_COMMAND, static_cast<uintptr_t>(commands[0]), 0);
            PostUiMessage(g_MainWindow, WM_COMMAND, static_cast<uintptr_t>(commands[1]), 0);
            return 1;
        },
        nullptr);
}

// Waits (at most limitMs) until condition holds on the UI thread; 1 when it did.
int WaitOnUiThread(intptr_t (*condition)(void*), uint64_t limitMs)
{
    const uint64_t start = GetTickCountMs();
    while (!RunOnUiThread(condition, nullptr)) {
        if (GetTickCountMs() - start > limitMs) return 0;
        SleepMs(20);
    }
    return 1;
}

// Runs until the end, typing G at every stop; the NC rows of the stops in order (a stop is known by its
// line, read while the run is held there). "frozen" ends the list
// when the run neither stopped nor ended within the limit (it is then aborted).
std::vector<std::string> RunTypingGoAtStops(uint64_t limitMs)
{
    std::vector<std::string> stops;
    int lastLine = -1;
    uint64_t since = GetTickCountMs();
    while (!RunOnUiThread(IsIdle, nullptr)) {
        StopPlace place;
        if (RunOnUiThread(ReadStopPlace, &place) && place.line != lastLine) {
            stops.push_back(place.text);
            lastLine = place.line;
            TypeKey('G');
            since = GetTickCountMs();
        } else if (GetTickCountMs() - since > limitMs) {
            stops.push_back("frozen");
            TypeKey(g_AbortKey);
            WaitOnUiThread(IsIdle, limitMs);
            break;
        }
        SleepMs(20);
    }
    return stops;
}

TEST(RunOnDisplay, EveryStopModeAfterAnAbortAtAStop)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (RunUnderXvfb starts it)";
    RunFolder run(kStopsProgram);
    std::string controller;
    ASSERT_EQ(ReadWholeFile("fanuc_demo.ctl", &controller), 1);
    run.folder.Write("fanuc_demo.ctl", controller + "STOP CHARACTER= QSTOP\n");
    const int kStopNone = 32853, kStopM00 = 32854, kStopM01 = 32855, kStopSingle = 32856, kStopDefined = 32857;
    const int kReal = 32774, kSkip = 32775, kResult = 32776;
    struct Case {
        const char* name;
        int stopCommand, runCommand;
        std::vector<std::string> stops;  // the NC rows it stops at
    };
    std::vector<std::string> everyLine;
    for (const char* line = kStopsProgram; *line != '\0'; line = std::strchr(line, '\n') + 1) {
        everyLine.emplace_back(line, std::strchr(line, '\n'));
    }
    everyLine.pop_back();  // M30 ends the program: the tape mark behind it is no block of the run
    const Case cases[] = {
        {"non-stop, real cutting", kStopNone, kReal, {}},
        {"non-stop, skip cutting", kStopNone, kSkip, {}},
        {"M00, real cutting", kStopM00, kReal, {"M00"}},
        {"M00 and M01, skip cutting", kStopM01, kSkip, {"M01", "M00"}},
        {"single block, cut and show result", kStopSingle, kResult, everyLine},
        {"defined positions, real cutting", kStopDefined, kReal, {"X20. (QSTOP)"}},
    };
    // A run that neither stops nor ends is taken as frozen only after the hang guard: a loaded machine
    // (or a sanitizer) may take any time for a step.
    const uint64_t limitMs = test_waits::kHangGuardMs;
    struct Outcome {
        int stoppedForAbort = 0;
        std::string leftAfterAbort = "not reached", leftAfterRun = "not reached";
        std::vector<std::string> stops;
    };
    std::vector<Outcome> outcomes(sizeof cases / sizeof cases[0]);
    const int exitCode = RunWatched(
        "-Iqumbra.ini -D(100,80,0,0,0,-25) long.nc",
        [&](uint64_t) {
            if (!RunOnUiThread([](void*) -> intptr_t { return IsProgramFrameUp() && g_NcSelected > 0; }, nullptr))
                return 0;
            for (size_t k = 0; k < outcomes.size(); ++k) {
                Outcome& o = outcomes[k];
                // Single block, real cutting, the abort key at the first stop.
                StartRunInMode(kStopSingle, kReal);
                o.stoppedForAbort = WaitOnUiThread(IsStopped, limitMs);
                TypeKey(g_AbortKey);
                if (!WaitOnUiThread(IsIdle, limitMs)) return 1;
                RunOnUiThread(NameLeftoverRunFlags, &o.leftAfterAbort);
                StartRunInMode(cases[k].stopCommand, cases[k].runCommand);
                if (!WaitOnUiThread([](void*) -> intptr_t { return IsProgramFrameUp() && IsRunInProgress(); }, limitMs))
                    return 1;
                o.stops = RunTypingGoAtStops(limitMs);
                RunOnUiThread(NameLeftoverRunFlags, &o.leftAfterRun);
            }
            return 1;
        },
        600000);
    EXPECT_EQ(exitCode, 0);
    for (size_t k = 0; k < outcomes.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const Outcome& o = outcomes[k];
        EXPECT_EQ(o.stoppedForAbort, 1);
        EXPECT_EQ(o.leftAfterAbort, "");
        EXPECT_EQ(o.leftAfterRun, "");
        EXPECT_EQ(o.stops, cases[k].stops);
    }
}

// --- View keys while the run cuts ----------------------------------------------------------------------

struct Centre {
    double at[3] = {0.0, 0.0, 0.0};
    bool operator==(const Centre& other) const
    {
        return at[0] == other.at[0] && at[1] == other.at[1] && at[2] == other.at[2];
    }
};

Centre s_FittedCentre;  // where F puts the centre (written by the watcher before the UI thread reads it)

intptr_t ReadViewCentre(void* context)
{
    Centre* centre = static_cast<Centre*>(context);
    for (int k = 0; k < 3; ++k) centre->at[k] = g_ViewCentre[k];
    return 1;
}

// The cursor over the view, a little right of and below its middle (over the work the demo shows).
intptr_t PutCursorOverTheWork(void*)
{
    int x = g_ViewportWidth / 2 + 20, y = g_ViewportHeight / 2 + 20;
    ClientToScreenPoint(g_ViewWindow, &x, &y);
    SetUiCursorPosition(x, y);
    return 1;
}

TEST(RunOnDisplay, ViewKeysDuringACutKeepTheCentre)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (RunUnderXvfb starts it)";
    RunFolder run(LongProgram(400));
    // W, S, M, D, U and the presets re-centre on the point under the cursor; F puts the centre on its
    // target.
    const int kRecentring[] = {'W', 'S', 'M', 'D', 'U', '1', '2', '3', '4', '5', '6', '7', '9', '0', '8'};
    Centre fitted, picked, duringCut, afterF;
    int cutting = 0, centreKept = 0, fittedDuringCut = 0, endedByAbort = 0;
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25) long.nc", [&](uint64_t) {
        if (!RunOnUiThread([](void*) -> intptr_t { return IsProgramFrameUp() && g_NcSelected > 0; }, nullptr)) return 0;
        RunOnUiThread(PutCursorOverTheWork, nullptr);
        TypeKey('F');
        RunOnUiThread(ReadViewCentre, &fitted);
        s_FittedCentre = fitted;
        TypeKey('W');  // idle: the centre moves to the work's surface under the cursor
        RunOnUiThread(ReadViewCentre, &picked);
        StartRunInMode(32853, 32774);  // non-stop, real cutting
        cutting = WaitOnUiThread(IsRunning, test_waits::kHangGuardMs);
        for (int key : kRecentring) TypeKey(key);
        RunOnUiThread(ReadViewCentre, &duringCut);
        centreKept = RunOnUiThread(IsRunning, nullptr) != 0;  // the keys all came while it cut
        TypeKey('F');
        fittedDuringCut = WaitOnUiThread(
                              [](void*) -> intptr_t {
                                  Centre now;
                                  ReadViewCentre(&now);
                                  return !IsRunInProgress() || now == s_FittedCentre;
                              },
                              test_waits::kHangGuardMs) &&
                          RunOnUiThread(IsRunning, nullptr);
        RunOnUiThread(ReadViewCentre, &afterF);
        TypeKey(g_AbortKey);
        endedByAbort = WaitOnUiThread(IsIdle, test_waits::kHangGuardMs);
        return 1;
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(cutting, 1);
    EXPECT_FALSE(picked == fitted) << "W over the work while idle re-centres on it";
    EXPECT_EQ(centreKept, 1) << "the run ended before the keys were all typed";
    EXPECT_TRUE(duringCut == picked) << "the keys typed during the cut moved the centre";
    EXPECT_EQ(fittedDuringCut, 1);
    EXPECT_TRUE(afterF == fitted);
    EXPECT_EQ(endedByAbort, 1);
}

// --- Closing the frame during a run -------------------------------------------------------------------

// The rows the run reached: the tool tip's Y at its first cut step and the largest Y since (in tenths
// of a millimetre; the simulation thread writes them, the test reads them after the program ended).
std::atomic<int> s_FirstTipY{INT_MIN};
std::atomic<int> s_LargestTipY{INT_MIN};

void NoteTipY(const RunCutStep* step)
{
    const int y = static_cast<int>(std::lround(step->tip[1] * 10.0));
    int none = INT_MIN;
    s_FirstTipY.compare_exchange_strong(none, y);
    int largest = s_LargestTipY.load();
    while (y > largest && !s_LargestTipY.compare_exchange_weak(largest, y)) {}
}

TEST(RunOnDisplay, ClosingTheFrameEndsTheRunAtOnce)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (RunUnderXvfb starts it)";
    // 60 rows 0.5 mm apart, with the view at every step: the run takes minutes. The frame is closed as
    // soon as the run cuts; the run then ends at its next step, long before its last row, however slow
    // the machine is (what the program did is counted, not how long it took).
    RunFolder run(LongProgram(60));
    s_FirstTipY = s_LargestTipY = INT_MIN;
    g_RunCutStepHook = NoteTipY;
    std::atomic<int> closed{0};
    const int exitCode = RunWatched("-Iqumbra.ini -X2 -D(100,80,0,0,0,-25) long.nc", [&](uint64_t) {
        if (!RunOnUiThread(IsRunning, nullptr) || s_FirstTipY.load() == INT_MIN) return 0;
        closed = 1;
        return 1;  // the watcher closes the frame
    });
    g_RunCutStepHook = nullptr;
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(closed.load(), 1);
    // The last row lies 29.5 mm beyond the first: the run ended before it came near it.
    EXPECT_LT(s_LargestTipY.load() - s_FirstTipY.load(), 100) << "the run went on after the close";
}

}  // namespace
