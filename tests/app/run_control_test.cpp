// The run control driven without a display: the run command starts the thread, the poll ticks show
// its steps and find its end; the alarm is chosen from the raised flags and shown or logged; a stop
// waits for GO; an abort winds the run down. With the frame and view on the headless event core: the
// view is painted only inside the hand-overs, drops and commands are refused while the run goes, a
// close aborts the run first, and the view's keys steer the run.
#include "app/run_control.h"

#include <dirent.h>

#include "app/command_line.h"
#include "app/macro_log.h"
#include "app/macro_state.h"
#include "app/startup.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/interpreter_state.h"
#include "simulation/checks/check_flags.h"
#include "simulation/move_stepping.h"
#include "simulation/run_display.h"
#include "simulation/run_state.h"
#include "tests/app/test_frame.h"
#include "tests/simulation/run_test_support.h"

#include <atomic>
#include <vector>

#include "app/frame_window.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/nc_alarms.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "resources/menu_resources.h"
#include "tests/test_waits.h"
#include "view/movie_recording.h"
#include "view/view_window.h"
#include "work_model/files/work_files.h"
#include "work_model/work_state.h"
#include "tests/view/view_callbacks.h"

namespace {

class RunControlTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        StoreRunFlag(g_RunMode, 0);  // idle: the run commands start the runs
    }
    void TearDown() override
    {
        CloseMacroLog();
        g_CmdRunMode = 0;
        g_CmdBatchRun = 0;
        g_ExitCodeOverride = 0;
        g_AlarmsToMacroLog = 0;
        RunFixture::TearDown();
    }

    // Ticks the run poll every millisecond until the run is over (or the hang guard ran out); tick(n)
    // runs before the n-th tick. Returns the ticks taken.
    int Poll(const std::function<void(int)>& tick = nullptr, WindowHandle frame = nullptr)
    {
        int ticks = 0;
        test_waits::WaitUntil(
            [&] {
                if (LoadRunFlag(g_RunMode) == 0) return true;
                if (tick) tick(ticks);
                OnRunPollTimer(frame);
                ++ticks;
                return false;
            },
            1);
        EXPECT_EQ(LoadRunFlag(g_RunMode), 0);
        EXPECT_EQ(g_SimulationThread, nullptr);
        return ticks;
    }
};

void ClearAlarmState()
{
    ClearCheckFlags();
    g_ToolContactState = 0;
    g_NcAlarmCode = 0;
    g_OvertravelAxis = -1;
    g_ProgramStarted = 1;
    g_MotionKind = 1;
    g_AlarmPositionSaved = 0;
    g_CutInMove = 0;
}

TEST(RunAlarm, ChosenFromTheRaisedFlagsInTheirFixedOrder)
{
    const int arbor = g_ArborCheck, interference = g_InterferenceCheck, height = g_HeightCheck;
    struct Case {
        const char* name;
        std::function<void()> set;
        int alarm;
    };
    const Case cases[] = {
        {"no alarm state", [] {}, 0},
        {"contact after a rapid, interference on",
         [] {
             g_ToolContactState = 4;
             g_MotionKind = 0;
             g_InterferenceCheck = 1;
         },
         1},
        {"contact after a rapid, interference off",
         [] {
             g_ToolContactState = 4;
             g_MotionKind = 0;
             g_InterferenceCheck = 0;
         },
         6},
        {"alarm position saved",
         [] {
             g_ToolContactState = 4;
             g_InterferenceCheck = 0;
             g_AlarmPositionSaved = 1;
         },
         7},
        {"NC alarm", [] { g_NcAlarmCode = 13; }, 113},
        {"start code never found", [] { g_ProgramStarted = 0; }, 103},
        {"over-stroke before the NC alarm",
         [] {
             g_OvertravelAxis = 2;
             g_NcAlarmCode = 13;
         },
         91},
        {"taper before over-stroke",
         [] {
             g_OvertravelAxis = 0;
             g_CheckFlags.taper = 1;
             g_ArborCheck = 3;
         },
         5},
        {"arbor only with ARBOR CHECK YES",
         [] {
             g_ToolContactState = 4;
             g_CheckFlags.arbor = 1;
             g_ArborCheck = 1;
             g_InterferenceCheck = 0;
         },
         6},
        {"arbor",
         [] {
             g_ToolContactState = 4;
             g_CheckFlags.arbor = 1;
             g_ArborCheck = 3;
         },
         2},
        {"length before chip",
         [] {
             g_CheckFlags.limit = 1;
             g_CheckFlags.length = 1;
             g_HeightCheck = 2;
             g_CheckFlags.chip = 1;
         },
         3},
    };
    for (const Case& c : cases) {
        ClearAlarmState();
        c.set();
        EXPECT_EQ(ChooseRunAlarm(), c.alarm) << c.name;
    }
    ClearAlarmState();
    g_ArborCheck = arbor;
    g_InterferenceCheck = interference;
    g_HeightCheck = height;
}

TEST_F(RunControlTest, BatchRunLogsItsAlarmAndRestoresTheStart)
{
    UseProgram("%\nO0001\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nG00 X5000. Y10.\nM30\n%\n");
    g_CmdRunMode = CMD_RUN_SILENT_BATCH;
    g_CmdBatchRun = 1;
    ASSERT_EQ(RunCuttingCommand(nullptr, RUN_COMMAND_RESULT), 1);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 3);
    EXPECT_EQ(g_CmdRunMode, 0);
    // A second run command only changes the mode of the running run.
    EXPECT_EQ(RunCuttingCommand(nullptr, RUN_COMMAND_REAL), 0);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 1);
    Poll();
    CloseMacroLog();
    const std::string log = ReadTextFile(folder.File("qumbra.log"));
    EXPECT_NE(log.find(g_NcFilePath), std::string::npos) << log;
    EXPECT_NE(log.find("(5) - "), std::string::npos) << log;
    EXPECT_EQ(log[4], '/');
    EXPECT_EQ(g_ExitCodeOverride, 0);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(g_ControlPoint.axis[a], g_NcStartPoint.axis[a]);
}

TEST_F(RunControlTest, StopAtM00WaitsForGoUnlessTheRunIsUnattended)
{
    const std::string program = "%\nO0002\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nM00\nG00 X20.\nM30\n%\n";
    for (int unattended : {0, 1}) {
        SCOPED_TRACE(unattended);
        BuildWork();
        UseProgram(program);
        g_SilentMode = unattended;
        StoreRunFlag(g_StopMode, STOP_NORMAL);
        ASSERT_EQ(RunCuttingCommand(nullptr, RUN_COMMAND_REAL), 1);
        int stops = 0;
        Poll([&](int) {
            if (!g_RunPollTimerOn) {  // the poll stopped at the stop and the prompt blinks
                ++stops;
                EXPECT_TRUE(g_BlinkTimerOn);
                EXPECT_EQ(LoadRunFlag(g_StopAtNextBlock), 1);
                OnStopBlinkTimer(nullptr);
                EXPECT_EQ(LoadRunFlag(g_GoPromptBlink), 1);
                StartRunPolling();  // G
                EXPECT_FALSE(g_BlinkTimerOn);
                EXPECT_EQ(LoadRunFlag(g_RunWaitingForGo), 0);
            }
        });
        EXPECT_EQ(stops, unattended ? 0 : 1);
        EXPECT_EQ(g_NcAlarmCode, 0);
        StoreRunFlag(g_StopAtNextBlock, 0);
    }
}

// The run that opened a movie closes it at its end, also when the frame moments were switched off
// meanwhile: the movie lies whole in the movie folder (without a view that has pixels it holds no frame).
TEST_F(RunControlTest, RunClosesTheMovieItOpenedWhateverTheSettingsSayAtItsEnd)
{
    BuildWork();
    UseProgram("%\nO0003\nG90 G54 G00 X10. Y10. Z50.\nG01 X20. F500.\nM30\n%\n");
    g_SilentMode = 0;  // a silent run records no movie
    InstallMovieRecordingCallback();
    PublishViewSizeForMovies(30, 20);
    std::snprintf(g_VideoFolder, sizeof g_VideoFolder, "%s/", folder.path.c_str());
    g_VideoNameAuto = 0;
    g_MovieFrameOnToolChange = 1;
    g_MovieOptions = 1;
    ASSERT_EQ(RunCuttingCommand(nullptr, RUN_COMMAND_REAL), 1);
    int seen = 0;
    // The thread opens the movie before its first step and then waits for the poll to show it.
    Poll([&](int) {
        if (!seen && IsMovieRecording()) {
            seen = 1;
            g_MovieFrameOnToolChange = 0;
            g_MovieOptions = 0;
        }
    });
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(IsMovieRecording(), 0);
    const std::string movie = ReadTextFile(folder.File("QUMBRA.AVI"));
    EXPECT_EQ(movie.substr(0, 4), "RIFF");
    EXPECT_NE(movie.find("idx1"), std::string::npos);
    g_OpenRunMovieHook = nullptr;
    PublishViewSizeForMovies(0, 0);
    g_VideoFolder[0] = '\0';
}

TEST_F(RunControlTest, AbortedBatchRunEndsWithExitCodeMinusOne)
{
    std::string program = "%\nO0003\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nG01 Z-1. F500\n";
    for (int i = 0; i < 200; ++i) program += (i % 2 ? "X80.\n" : "X10.\n");
    program += "M30\n%\n";
    UseProgram(program);
    g_CmdRunMode = CMD_RUN_BATCH;
    g_CmdBatchRun = 1;
    // The abort comes while the run cuts (a poll tick could come after a short run's end).
    g_RunCutStepHook = [](const RunCutStep*) { StoreRunFlag(g_AbortRequest, 1); };
    ASSERT_EQ(RunCuttingCommand(nullptr, RUN_COMMAND_RESULT), 1);
    Poll();
    g_RunCutStepHook = nullptr;
    EXPECT_EQ(g_ExitCodeOverride, -1);
    EXPECT_EQ(LoadRunFlag(g_AbortRequest), 0);
    EXPECT_EQ(LoadRunFlag(g_RunFinishing), 0);
}

// A run a macro started tells the macro how it ended: 2 after an alarm, 1 after an abort, nothing when
// no macro runs.
TEST_F(RunControlTest, MacroBreakStateAfterAnAlarmAndAnAbort)
{
    const std::string alarm = "%\nO0001\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nG00 X5000. Y10.\nM30\n%\n";
    for (int macro : {1, 0}) {
        SCOPED_TRACE(macro);
        StoreRunFlag(g_MacroRunning, macro);
        StoreRunFlag(g_MacroBreakState, 0);
        UseProgram(alarm);
        g_CmdRunMode = CMD_RUN_SILENT_BATCH;
        ASSERT_EQ(RunCuttingCommand(nullptr, RUN_COMMAND_RESULT), 1);
        Poll();
        CloseMacroLog();
        EXPECT_EQ(LoadRunFlag(g_MacroBreakState), macro ? 2 : 0);
    }
    StoreRunFlag(g_MacroRunning, 1);
    StoreRunFlag(g_MacroBreakState, 0);
    UseProgram("%\nO0003\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nG01 Z-1. F500\nX80.\nX10.\nM30\n%\n");
    g_RunCutStepHook = [](const RunCutStep*) { StoreRunFlag(g_AbortRequest, 1); };
    ASSERT_EQ(RunCuttingCommand(nullptr, RUN_COMMAND_REAL), 1);
    Poll();
    g_RunCutStepHook = nullptr;
    EXPECT_EQ(LoadRunFlag(g_MacroBreakState), 1);
    StoreRunFlag(g_MacroRunning, 0);
    StoreRunFlag(g_MacroBreakState, 0);
}

// The tool-length result file by the naming mode and the check in its OUTPUT setting.
TEST(ToolLengthFile, NamedByTheSettings)
{
    const int english = g_EnglishUi, arbor = g_ArborCheck, height = g_HeightCheck, mode = g_LengthNamingMode;
    g_EnglishUi = 1;
    std::snprintf(g_LengthFolder, sizeof g_LengthFolder, "out");
    struct Case {
        int mode, arbor, height;
        const char* nc;
        const char* path;
    } cases[] = {
        {0, 1, 0, "a.nc", "out/length.txt"},           {0, 0, 1, "a.nc", "out/height.txt"},
        {0, 0, 0, "a.nc", "out/chip-w.txt"},           {1, 0, 1, "a.nc", "out/length.txt"},
        {2, 1, 0, "/d/PART.NC", "/d/PART_length.txt"}, {2, 1, 0, "/d.x/PART", "/d.x/PART_length.txt"},
    };
    for (const Case& c : cases) {
        g_LengthNamingMode = c.mode;
        g_ArborCheck = c.arbor;
        g_HeightCheck = c.height;
        std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", c.nc);
        char path[300];
        MakeToolLengthFilePath(path, sizeof path);
        EXPECT_STREQ(path, c.path) << c.mode << " " << c.nc;
    }
    g_LengthFolder[0] = '\0';
    g_EnglishUi = english;
    g_ArborCheck = arbor;
    g_HeightCheck = height;
    g_LengthNamingMode = mode;
}

int CountOpenFiles()
{
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    while (readdir(folder) != nullptr) ++count;
    closedir(folder);
    return count;
}

// Runs that end inside a sub-program file, aborted or on an NC alarm, leave no file open behind them.
TEST_F(RunControlTest, RunsEndedInsideASubprogramLeaveNoFileOpen)
{
    std::string cuts = "G01 Z-1. F500\n";
    for (int i = 0; i < 40; ++i) cuts += i % 2 ? "X10.\n" : "X40.\n";
    WriteTextFile(folder.File("O0100"), cuts + "M99\n");
    WriteTextFile(folder.File("O0200"), "G01 Z-1. F500\nG20\nX40.\nM99\n");
    const std::string aborted = "%\nO0005\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nM198 P100\nM30\n%\n";
    const std::string alarmed = "%\nO0006\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nM198 P200\nM30\n%\n";
    // The abort comes while the sub-program cuts (counted, to know each run ended inside it): its cuts
    // outlast a pass of 512 sub-steps, which is cut and checked before it returns.
    g_CutStepsAhead = 512;
    static int abortsInside;
    abortsInside = 0;
    g_RunCutStepHook = [](const RunCutStep*) {
        if (g_SubprogramDepth > 0 && !LoadRunFlag(g_AbortRequest)) {
            StoreRunFlag(g_AbortRequest, 1);
            ++abortsInside;
        }
    };
    auto runToTheEnd = [this] {
        ASSERT_EQ(RunCuttingCommand(nullptr, RUN_COMMAND_RESULT), 1);
        Poll();
    };
    const int before = CountOpenFiles();
    ASSERT_GT(before, 0);
    UseProgram(aborted);
    for (int run = 0; run < 2000; ++run) {
        runToTheEnd();
        ASSERT_EQ(abortsInside, run + 1);
    }
    EXPECT_EQ(CountOpenFiles(), before);
    g_RunCutStepHook = nullptr;
    g_CutStepsAhead = CUT_STEPS_AHEAD;
    UseProgram(alarmed);
    for (int run = 0; run < 20; ++run) {
        runToTheEnd();
        ASSERT_EQ(g_NcAlarmCode, NC_ALARM_INCH_INPUT);
    }
    EXPECT_EQ(CountOpenFiles(), before);
    EXPECT_EQ(g_SubprogramDepth, 0);
}

TEST_F(RunControlTest, MissingProgramIsLoggedInBatchAndStartsNoRun)
{
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", folder.File("none.nc").c_str());
    g_CmdBatchRun = 1;
    EXPECT_EQ(RunCuttingCommand(nullptr, RUN_COMMAND_RESULT), 0);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 0);
    const std::string log = ReadTextFile(folder.File("qumbra.log"));
    EXPECT_NE(log.find("none.nc - "), std::string::npos) << log;
}

// --- With the frame and the view on the headless event core ------------------------------------------

// A program of rapid moves and cuts across the box, long enough that a run is still cutting when the
// test acts; stops are the M00 lines given.
std::string CuttingProgram(int passes, int stopAfterPass = -1, int secondStopAfterPass = -1)
{
    std::string program = "%\nO0010\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nS8000 M3\nG01 Z-1. F500\n";
    for (int i = 0; i < passes; ++i) {
        program += i % 2 ? "X10. Y" : "X90. Y";
        program += std::to_string(10 + i % 60) + ".\n";
        if (i == stopAfterPass || i == secondStopAfterPass) program += "M00\n";
    }
    return program + "G00 Z50.\nM30\n%\n";
}

// The thread held inside its first cut (the hook of the cut steps) until the test lets it go, or
// until an abort is asked for.
std::atomic<int> g_CutEntered{0};
std::atomic<int> g_CutReleased{0};

void HoldFirstCut(const RunCutStep*)
{
    if (g_CutEntered.exchange(1) != 0) return;
    while (!g_CutReleased.load() && !LoadRunFlag(g_AbortRequest)) SleepMs(1);
}

// What the view saw at each paint: whether the thread waited in a hand-over, and whether the UI thread
// counted the run's data readable.
struct ViewPaint {
    int stepWaiting;
    int readable;
};
std::vector<ViewPaint> g_ViewPaints;

intptr_t RecordingViewProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_PAINT) {
        g_ViewPaints.push_back({LoadRunFlag(g_StepDisplayWait), IsRunDataReadable()});
        return ViewWindowProc(window, message, wParam, lParam);
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

intptr_t PlainFrameProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return DefaultWindowProc(window, message, wParam, lParam);
}

class RunWindowsTest : public RunControlTest {
protected:
    void SetUp() override
    {
        RunControlTest::SetUp();
        ASSERT_EQ(StartEventCore(nullptr), 1);
        g_CutEntered = 0;
        g_CutReleased = 0;
        g_ViewPaints.clear();
    }
    void TearDown() override
    {
        g_RunCutStepHook = nullptr;
        StopEventCore();
        ResetFrameState();
        g_ViewWindow = nullptr;
        g_MainWindowIconic = 0;
        RunControlTest::TearDown();
    }
    // The program's frame (its view created with it).
    WindowHandle CreateFrame() { return CreateTestFrame(); }
    // The work's content as its file would hold it.
    static std::vector<uint8_t> WorkBytes()
    {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
        std::vector<uint8_t> bytes;
        EXPECT_EQ(SerializeWorkModelDme(&g_WorkModels[0], 0, 0, identity, origin, &bytes), 1);
        return bytes;
    }
};

TEST_F(RunWindowsTest, TheViewIsPaintedOnlyWhileTheThreadIsHeld)
{
    WindowHandle frame = CreateUiWindow("frame", "", PlainFrameProc, nullptr, 0, nullptr, 0);
    g_MainWindow = frame;
    g_ViewWindow = CreateUiWindow("view", "", RecordingViewProc, frame, 0x40000000u, nullptr, 0);
    UseProgram(CuttingProgram(6));

    // Cut and show result shows no step by itself: a paint asked for while the thread cuts draws
    // nothing and asks the thread to hand its next step over, which the poll then paints.
    g_RunCutStepHook = HoldFirstCut;
    ASSERT_EQ(RunCuttingCommand(frame, RUN_COMMAND_RESULT), 1);
    while (!g_CutEntered.load()) SleepMs(1);
    StoreRunFlag(g_StepDisplayRequest, 0);
    InvalidateUiWindow(g_ViewWindow, 0);
    UpdateUiWindow(g_ViewWindow);
    ASSERT_EQ(g_ViewPaints.size(), 1u);
    EXPECT_EQ(g_ViewPaints[0].readable, 0);
    EXPECT_EQ(LoadRunFlag(g_StepDisplayRequest), 1);
    g_CutReleased = 1;
    Poll(nullptr, frame);
    ASSERT_GE(g_ViewPaints.size(), 2u);
    for (size_t i = 1; i < g_ViewPaints.size(); ++i) {
        EXPECT_EQ(g_ViewPaints[i].stepWaiting, 1) << i;
        EXPECT_EQ(g_ViewPaints[i].readable, 1) << i;
    }

    // Real cutting hands every step over: each is painted before the thread goes on.
    BuildWork();
    g_RunCutStepHook = nullptr;
    g_ViewPaints.clear();
    StoreRunFlag(g_SkipView, 1);
    ASSERT_EQ(RunCuttingCommand(frame, RUN_COMMAND_REAL), 1);
    Poll(nullptr, frame);
    EXPECT_GT(g_ViewPaints.size(), 6u);
    for (const ViewPaint& paint : g_ViewPaints) {
        EXPECT_EQ(paint.stepWaiting, 1);
        EXPECT_EQ(paint.readable, 1);
    }
    EXPECT_EQ(g_RunHold, RUN_HOLD_NONE);
    StoreRunFlag(g_SkipView, 5);
}

TEST_F(RunWindowsTest, DropsAndCommandsDuringARunAreRefusedAndTheRunCutsAsWithoutThem)
{
    WindowHandle frame = CreateFrame();
    ASSERT_NE(frame, nullptr);
    UseProgram(CuttingProgram(20));
    ASSERT_EQ(RunCuttingCommand(frame, RUN_COMMAND_RESULT), 1);
    Poll(nullptr, frame);
    const std::vector<uint8_t> reference = WorkBytes();

    // Files of every kind, each different from what the run uses.
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    WriteTextFile(folder.File("other.ttl"), ReadTextFile(demo + "demo.ttl"));
    WriteTextFile(folder.File("other.ctl"), ReadTextFile(demo + "fanuc_demo.ctl"));
    WriteTextFile(folder.File("other.mtl"), ReadTextFile(demo + "vmc3.mtl"));
    WriteTextFile(folder.File("other.nc"), CuttingProgram(2));
    WriteTextFile(folder.File("other.dme"), std::string(reference.begin(), reference.end()));
    WriteTextFile(folder.File("colours.ctc"), "BACKGROUND COLOR 1,2,3\n");
    WriteTextFile(folder.File("other.mac"), "EXIT\n");
    const std::string files[] = {folder.File("other.ttl"), folder.File("other.ctl"), folder.File("other.mtl"),
                                 folder.File("other.nc"),  folder.File("other.dme"), folder.File("colours.ctc"),
                                 folder.File("other.mac")};
    const char* names[7];
    for (int i = 0; i < 7; ++i) names[i] = files[i].c_str();
    const std::string tools = g_ToolTableFilePath, controller = g_ControllerFilePath, machine = g_MachineFilePath;
    const std::string nc = g_NcFilePath, work = g_WorkFilePath;
    const unsigned background = g_BackgroundColourSetting;

    BuildWork();
    g_RunCutStepHook = HoldFirstCut;
    ASSERT_EQ(RunCuttingCommand(frame, RUN_COMMAND_RESULT), 1);
    while (!g_CutEntered.load()) SleepMs(1);
    // All at once, then one by one: nothing dropped is loaded or kept for later.
    HandleDroppedFiles(frame, DropUiFiles(frame, names, 7));
    for (const char* name : names) HandleDroppedFiles(frame, DropUiFiles(frame, &name, 1));
    // The commands the drops (and automation) send, with their names preset.
    for (int id : {32783, 32782, 32781, 32784, 32771, 32772, 32786}) {
        g_FileNamePreset = 1;
        SendUiMessage(frame, WM_COMMAND, static_cast<uintptr_t>(id), 0);
        EXPECT_EQ(g_FileNamePreset, 0) << id;
    }
    EXPECT_EQ(g_ToolTableFilePath, tools);
    EXPECT_EQ(g_ControllerFilePath, controller);
    EXPECT_EQ(g_MachineFilePath, machine);
    EXPECT_EQ(g_NcFilePath, nc);
    EXPECT_EQ(g_WorkFilePath, work);
    EXPECT_EQ(g_BackgroundColourSetting, background);
    EXPECT_EQ(g_MacroThread, nullptr);
    g_CutReleased = 1;
    Poll(nullptr, frame);
    EXPECT_TRUE(WorkBytes() == reference);
    EXPECT_EQ(g_DropLoadedWork, 0);
    DestroyUiWindow(frame);
}

TEST_F(RunWindowsTest, ClosingTheFrameAbortsTheRunAndWaitsForItsThread)
{
    WindowHandle frame = CreateFrame();
    ASSERT_NE(frame, nullptr);
    UseProgram(CuttingProgram(200));
    g_CmdBatchRun = 1;
    g_RunCutStepHook = HoldFirstCut;
    ASSERT_EQ(RunCuttingCommand(frame, RUN_COMMAND_RESULT), 1);
    while (!g_CutEntered.load()) SleepMs(1);
    // The thread stays in its cut until it is asked to abort: the close returns only when it asked.
    SendUiMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(IsUiWindow(frame), 0);
    EXPECT_EQ(g_SimulationThread, nullptr);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 0);
    EXPECT_EQ(LoadRunFlag(g_AbortRequest), 0);
    EXPECT_EQ(g_RunHold, RUN_HOLD_NONE);
    EXPECT_EQ(g_ExitCodeOverride, -1);  // an aborted command-line batch run
}

TEST_F(RunWindowsTest, ARunStartsOnANewUndoLevelThatTheCKeyStepsBackTo)
{
    g_SilentMode = 0;
    g_UiSettings.unattended = 1;
    WindowHandle frame = CreateFrame();
    ASSERT_NE(g_ViewWindow, nullptr);
    unsigned char rebuild[3] = {0, 0, 0};
    unsigned char* keptRebuild = g_WorkListRebuild;
    const int keptRing = g_UndoRingSize;
    g_WorkListRebuild = rebuild;
    g_UndoRingSize = 3;
    // The level count sizes the work's tables when they are made and when they are freed: the work is
    // freed before it changes, and made anew with three levels.
    DestroyWorkModel(&g_WorkModels[0]);
    g_WorkModels[0].undoLevels = 3;
    BuildWork();
    g_WorkDefined = 1;
    g_WorkState = 0;
    const std::vector<uint8_t> before = WorkBytes();
    UseProgram(CuttingProgram(4));
    ASSERT_EQ(RunCuttingCommand(frame, RUN_COMMAND_RESULT), 1);
    EXPECT_EQ(g_WorkModels[0].currentLevel, 1);
    Poll(nullptr, frame);
    EXPECT_NE(WorkBytes(), before);  // the run cut the new level
    SendUiMessage(g_ViewWindow, WM_KEYDOWN, 'C', 0);
    EXPECT_EQ(g_WorkModels[0].currentLevel, 0);
    EXPECT_EQ(WorkBytes(), before);
    g_WorkListRebuild = keptRebuild;
    g_UndoRingSize = keptRing;
    DestroyWorkModel(&g_WorkModels[0]);
    g_WorkModels[0].undoLevels = 1;
    g_UiSettings.unattended = 0;
    DestroyUiWindow(frame);
}

TEST_F(RunWindowsTest, TheViewsKeysSteerTheRun)
{
    g_SilentMode = 0;
    g_UiSettings.unattended = 1;
    WindowHandle frame = CreateFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(g_ViewWindow, nullptr);
    g_MainWindowIconic = 0;
    g_NcSelected = 1;
    StoreRunFlag(g_StopMode, STOP_NORMAL);
    StoreRunFlag(g_SkipView, 5);
    StoreRunFlag(g_SkipBlock, 5);
    UseProgram(CuttingProgram(20, 3, 12));
    auto key = [&](int virtualKey) { SendUiMessage(g_ViewWindow, WM_KEYDOWN, static_cast<uintptr_t>(virtualKey), 0); };
    auto pollUntilStopped = [&] {
        test_waits::WaitUntil(
            [&] {
                if (IsRunStoppedAtBlock() || LoadRunFlag(g_RunMode) == 0) return true;
                OnRunPollTimer(frame);
                return false;
            },
            1);
        return IsRunStoppedAtBlock();
    };
    ASSERT_EQ(RunCuttingCommand(frame, RUN_COMMAND_REAL), 1);
    ASSERT_TRUE(pollUntilStopped());
    SetUiFocus(frame);
    key(VK_RIGHT);
    EXPECT_EQ(GetUiFocus(), g_ViewWindow);
    EXPECT_EQ(LoadRunFlag(g_SkipView), 6);
    key(VK_LEFT);
    key(VK_LEFT);
    EXPECT_EQ(LoadRunFlag(g_SkipView), 4);
    key(VK_TAB);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 2);
    key(VK_RIGHT);
    EXPECT_EQ(LoadRunFlag(g_SkipBlock), 6);
    EXPECT_EQ(LoadRunFlag(g_SkipView), 4);
    key(VK_TAB);
    key(VK_TAB);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 3);  // mode 3 is the last
    key(VK_RIGHT);
    EXPECT_EQ(LoadRunFlag(g_SkipBlock), 6);
    SetUiKeyState(VK_SHIFT, 1);
    key(VK_TAB);
    key(VK_TAB);
    key(VK_TAB);
    SetUiKeyState(VK_SHIFT, 0);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 1);  // and 1 the first
    char title[FRAME_TITLE_SIZE];
    GetUiWindowText(frame, title, sizeof title);
    EXPECT_NE(std::string(title).find(":4"), std::string::npos) << title;
    // G goes on from the first stop; the abort key ends the run at the second.
    key('G');
    EXPECT_EQ(g_RunHold, RUN_HOLD_CUTTING);
    EXPECT_EQ(g_RunPollTimerOn, 1);
    ASSERT_TRUE(pollUntilStopped());
    key(g_AbortKey);
    EXPECT_EQ(LoadRunFlag(g_AbortRequest), 1);
    Poll(nullptr, frame);
    EXPECT_EQ(LoadRunFlag(g_AbortRequest), 0);
    EXPECT_EQ(g_RunHold, RUN_HOLD_NONE);
    // With no run the keys change nothing.
    key(VK_RIGHT);
    key(VK_TAB);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 0);
    EXPECT_EQ(LoadRunFlag(g_SkipView), 4);
    g_UiSettings.unattended = 0;
    g_NcSelected = 0;
    StoreRunFlag(g_StopMode, STOP_NONE);
    StoreRunFlag(g_SkipView, 5);
    StoreRunFlag(g_SkipBlock, 5);
    DestroyUiWindow(frame);
}

}  // namespace
