// The status panel's buttons and the jog through the frame's messages and its repeat timer on the
// headless event core: increments, the growing held step, sliding off the button, the stop-mode
// buttons' commands, GO and ESC only in a run, the sync plug-in's GET, over-stroke and the first step
// into the work, and the tool placement's move-pitch sub-steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app_test_support.h"
#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/message_file.h"
#include "app/panel_clicks.h"
#include "app/run_control.h"
#include "app/tool_placement.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/tool_profile.h"
#include "nc/interpreter_state.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/menu_resources.h"
#include "simulation/kernel/cutting.h"
#include "view/status_panel.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "../simulation/cut_test_support.h"
#include "tests/work_top.h"
#include "work_model/work_state.h"
#include "tests/view/view_callbacks.h"

namespace {

std::vector<int> s_Commands;

// The frame's procedure, with the commands it is sent or posted kept aside (not carried out).
intptr_t RecordingFrameProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_COMMAND) {
        s_Commands.push_back(static_cast<int>(LowWord(wParam)));
        return 0;
    }
    return MainWindowProc(window, message, wParam, lParam);
}

// Dispatches the posted messages (no timers, no paints).
void Pump()
{
    for (int i = 0; i < 1000 && PumpOneUiMessage(); ++i) {}
}

std::string ReadAll(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "";
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

intptr_t Point(int x, int y) { return static_cast<intptr_t>((static_cast<unsigned>(y) << 16) | (x & 0xFFFF)); }

int s_SyncCalls = 0;
void TestSyncGet(float* d, float*, float*, float*, float* work, int* changed)
{
    ++s_SyncCalls;
    d[0] = 4.5f;
    work[0] = 11.0f;      // work offset 1, X
    work[5 + 2] = 22.0f;  // work offset 2, Z
    *changed = 0;
}
void TestSyncGetChanged(float* d, float* d2, float* h, float* h2, float* work, int* changed)
{
    TestSyncGet(d, d2, h, h2, work, changed);
    *changed = 1;
}

class PanelClicks : public ::testing::Test {
protected:
    WindowHandle frame = nullptr;
    TempFolder folder;

    void SetUp() override
    {
        ResetFrameState();
        g_SilentMode = 0;
        g_EnglishUi = 1;
        StoreRunFlag(g_RunMode, 0);
        std::snprintf(g_IniFilePath, sizeof g_IniFilePath, "%s", folder.File("qumbra.ini").c_str());
        ASSERT_EQ(StartEventCore(nullptr), 1);
        InstallStatusPanelCallbacks();
        g_AxisCount = 5;
        LayOutStatusPanelCellsForAxes(5);
        const UiRect rect = {0, 0, 1000, 700};
        g_MainWindow = frame = CreateUiWindow("QUMBRA5000", "", RecordingFrameProc, nullptr, 0, &rect,
                                              reinterpret_cast<intptr_t>(LoadMenuResource(MENU_MAIN)));
        ASSERT_NE(frame, nullptr);
        g_InputIncrement = 1000;
        g_StrokeLimitSetCount = 0;
        g_OvertravelAxis = -1;
        g_JogPressedCell = 0;
        g_MovePitch = 0.0;
        for (double& v : g_ControlPoint.axis) v = 0.0;
        UpdateCurrentMachinePosition();
        ClearShownMessageBoxes();
        s_Commands.clear();
    }
    void TearDown() override
    {
        KillUiTimer(frame, TIMER_JOG_REPEAT);
        g_SyncPlugin.get = g_SyncPlugin.put = nullptr;
        g_SyncMachineAccepted = 0;
        g_StrokeLimitSetCount = 0;
        g_OvertravelAxis = -1;
        StoreRunFlag(g_RunMode, 0);
        DestroyUiWindow(frame);
        StopEventCore();
        ResetFrameState();
    }

    static int MidX(int cell) { return (g_StatusPanelCells[cell].left + g_StatusPanelCells[cell].right) / 2; }
    static int MidY(int cell) { return (g_StatusPanelCells[cell].top + g_StatusPanelCells[cell].bottom) / 2; }
    void Press(int cell)
    {
        PointCursorAt(cell);
        SendUiMessage(frame, WM_LBUTTONDOWN, MK_LBUTTON, Point(MidX(cell), MidY(cell)));
    }
    void PointCursorAt(int cell)
    {
        int x = MidX(cell), y = MidY(cell);
        ClientToScreenPoint(frame, &x, &y);
        SetUiCursorPosition(x, y);
    }
    void Tick() { SendUiMessage(frame, WM_TIMER, TIMER_JOG_REPEAT, 0); }
    void Release() { SendUiMessage(frame, WM_LBUTTONUP, 0, 0); }
    // Increments the control point moved by.
    static long Increments(double before, double after) { return std::lround((after - before) * 1000.0); }
};

TEST_F(PanelClicks, OneClickMovesOneIncrementOrOneDegree)
{
    Press(CELL_AXIS_PLUS + 0);
    Release();
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[AXIS_X], 0.001);
    Press(CELL_AXIS_MINUS + 1);
    Release();
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[AXIS_Y], -0.001);
    Press(CELL_AXIS_PLUS + 3);
    Release();
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[AXIS_ROTARY1], 1.0);
    // Refused during a run.
    StoreRunFlag(g_RunMode, 1);
    Press(CELL_AXIS_PLUS + 0);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[AXIS_X], 0.001);
}

TEST_F(PanelClicks, HeldButtonGrowsTheStepAndSlidingOffSuspends)
{
    Press(CELL_AXIS_PLUS + 0);
    EXPECT_EQ(g_JogPressedCell, 2);
    EXPECT_EQ(g_JogTimer, TIMER_JOG_REPEAT);
    const long expected[] = {1, 2, 3, 5, 7, 11, 17, 25, 38, 57, 86, 129, 194, 291, 437, 656, 985, 1477, 1477, 1477};
    for (long step : expected) {
        const double before = g_ControlPoint.axis[AXIS_X];
        Tick();
        EXPECT_EQ(Increments(before, g_ControlPoint.axis[AXIS_X]), step);
    }
    // The cursor slides to "-": the jog stops until the button is released and pressed again.
    PointCursorAt(CELL_AXIS_MINUS + 0);
    const double held = g_ControlPoint.axis[AXIS_X];
    Tick();
    Tick();
    EXPECT_EQ(g_JogPressedCell, -1);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[AXIS_X], held);
    Release();
    Press(CELL_AXIS_MINUS + 0);
    EXPECT_EQ(g_JogPressedCell, 1);
    EXPECT_EQ(Increments(held, g_ControlPoint.axis[AXIS_X]), -1);
    Release();
}

TEST_F(PanelClicks, OverStrokeAlarmsWithNinetyOneAndKeepsTheStep)
{
    const double x0 = g_MachinePosition.axis[AXIS_X];
    g_StrokeLimitSetCount = 1;
    for (int a = 0; a < MACHINE_AXIS_COUNT; ++a) {
        g_StrokeLimits[0].enabled[a] = a == AXIS_X;
        g_StrokeLimits[0].range[2 * a] = -1e6;
        g_StrokeLimits[0].range[2 * a + 1] = 1e6;
    }
    g_StrokeLimits[0].range[2 * AXIS_X + 1] = x0 + 0.0025;
    Press(CELL_AXIS_PLUS + 0);  // 0.001
    Tick();                     // 0.002
    EXPECT_EQ(CountShownMessageBoxes(), 0);
    Tick();  // 0.004: beyond
    EXPECT_EQ(g_OvertravelAxis, AXIS_X);
    EXPECT_NEAR(g_ControlPoint.axis[AXIS_X], 0.004, 1e-12);
    ASSERT_EQ(CountShownMessageBoxes(), 1);
    ShownMessageBox box;
    GetShownMessageBox(0, &box);
    EXPECT_NE(std::string(box.caption).find("Over Stroke"), std::string::npos) << box.caption;
    // The next tick sees the pending over-stroke and releases the buttons without moving.
    Tick();
    EXPECT_EQ(g_JogPressedCell, -1);
    EXPECT_NEAR(g_ControlPoint.axis[AXIS_X], 0.004, 1e-12);
    Release();
}

TEST_F(PanelClicks, StopCellsPostTheirModeAndGoEscActOnlyInARun)
{
    StoreRunFlag(g_StopMode, 3);
    Press(CELL_STOP_SINGLE);
    EXPECT_EQ(LoadRunFlag(g_StopMode), 1);
    Press(CELL_STOP_SINGLE);
    EXPECT_EQ(LoadRunFlag(g_StopMode), 3);
    Press(CELL_STOP_NONE);
    EXPECT_EQ(LoadRunFlag(g_StopMode), 0);
    Press(CELL_STOP_DEFINE);
    EXPECT_EQ(LoadRunFlag(g_StopMode), 4);
    Pump();
    EXPECT_EQ(s_Commands, (std::vector<int>{32854, 32856, 32853, 32857}));
    s_Commands.clear();
    // The D, H and work-coordinate cells open their tables; the position kind its dialog (154).
    Press(CELL_D_CODE);
    Press(CELL_H_CODE);
    Press(CELL_WORK_COORDINATES);
    Press(CELL_POSITION_KIND);
    Pump();
    EXPECT_EQ(s_Commands, (std::vector<int>{32841, 32842, 32884, 154}));

    StoreRunFlag(g_PauseRequest, 0);
    StoreRunFlag(g_AbortRequest, 0);
    Press(CELL_STOP_GO);
    Press(CELL_ESC);
    EXPECT_EQ(LoadRunFlag(g_PauseRequest), 0);
    EXPECT_EQ(LoadRunFlag(g_AbortRequest), 0);
    StoreRunFlag(g_RunMode, 1);
    StoreRunFlag(g_StopBlockPending, 0);
    g_RunPollTimerOn = 1;  // the poll runs: ESC starts no second one
    Press(CELL_STOP_GO);
    EXPECT_EQ(LoadRunFlag(g_PauseRequest), 1);
    StoreRunFlag(g_GoPromptBlink, 1);
    Press(CELL_ESC);
    EXPECT_EQ(LoadRunFlag(g_AbortRequest), 1);
    EXPECT_EQ(LoadRunFlag(g_GoPromptBlink), 0);
    // GO resumes only a run held at a stop (a block read ahead for the stop test is none); ESC at a
    // stop releases the hold as the abort key does.
    StoreRunFlag(g_PauseRequest, 0);
    StoreRunFlag(g_StopBlockPending, 1);
    Press(CELL_STOP_GO);
    EXPECT_EQ(LoadRunFlag(g_PauseRequest), 1);
    g_RunHold = RUN_HOLD_STOP;
    StoreRunFlag(g_RunWaitingForGo, 1);
    Press(CELL_ESC);
    EXPECT_EQ(g_RunHold, RUN_HOLD_CUTTING);
    EXPECT_EQ(LoadRunFlag(g_RunWaitingForGo), 0);
    g_RunHold = RUN_HOLD_NONE;
    StoreRunFlag(g_StopBlockPending, 0);
    g_RunPollTimerOn = 0;
    StoreRunFlag(g_PauseRequest, 0);
    StoreRunFlag(g_AbortRequest, 0);
    // No position-kind dialog during a run.
    s_Commands.clear();
    Press(CELL_POSITION_KIND);
    Pump();
    EXPECT_TRUE(s_Commands.empty());
}

TEST_F(PanelClicks, SyncGetCopiesOffsetsWithoutRewriteWhenNothingChanged)
{
    Press(CELL_SYNC_GET);  // no plug-in: nothing
    EXPECT_EQ(s_SyncCalls, 0);
    g_SyncPlugin.get = TestSyncGet;
    g_SyncMachineAccepted = 1;
    // A controller file that must stay as it is.
    const std::string ctl = folder.Write("m.ctl", "D1=1.0\n");
    std::snprintf(g_ControllerFilePath, sizeof g_ControllerFilePath, "%s", ctl.c_str());
    g_WorkOffsets[2].axis[AXIS_ROTARY1] = 7.0;
    Press(CELL_SYNC_GET);
    EXPECT_EQ(s_SyncCalls, 1);
    EXPECT_FLOAT_EQ(g_ToolOffsetD[1], 4.5f);
    EXPECT_DOUBLE_EQ(g_WorkOffsets[1].axis[AXIS_X], 11.0);
    EXPECT_DOUBLE_EQ(g_WorkOffsets[2].axis[AXIS_Z], 22.0);
    EXPECT_DOUBLE_EQ(g_WorkOffsets[2].axis[AXIS_ROTARY1], 7.0);  // rotary values untouched
    FILE* f = std::fopen(ctl.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char text[64] = "";
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(text, n), "D1=1.0\n");
    // A change reported by the plug-in rewrites the controller file's D, H and work offset lines.
    g_SyncPlugin.get = TestSyncGetChanged;
    Press(CELL_SYNC_GET);
    EXPECT_EQ(s_SyncCalls, 2);
    const std::string rewritten = ReadAll(ctl);
    EXPECT_NE(rewritten, "D1=1.0\n");
    EXPECT_NE(rewritten.find("4.5"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("22"), std::string::npos) << rewritten;
    for (int i = 1; i <= 2; ++i) g_WorkOffsets[i] = AxisPosition{};
    g_ToolOffsetD[1] = 0.0f;
    g_ControllerFilePath[0] = '\0';
}

// A box work under a flat tool whose tip stands half an increment above its top.
class JogIntoWork : public PanelClicks {
protected:
    void SetUp() override
    {
        PanelClicks::SetUp();
        ASSERT_EQ(AllocToolProfileBuffers(), 1);
        ResetCutSettings();
        const ToolRecord tool = MakeToolRecord(TOOL_FLAT, 10.0, 0.0, 20.0);
        ASSERT_EQ(1, MakeCuttingToolCurrent(1, &tool, nullptr, nullptr, 2));
        g_SpindleToolNumber = 1;
        UpdateCurrentMachinePosition();
        const double top = g_ToolTipPoint[2] - 0.0005;
        const double lo[3] = {g_ToolTipPoint[0] - 20.0, g_ToolTipPoint[1] - 20.0, top - 10.0};
        const double hi[3] = {g_ToolTipPoint[0] + 20.0, g_ToolTipPoint[1] + 20.0, top};
        ASSERT_EQ(BuildBoxWork(&g_WorkModels[0], lo, hi, 0.5), 1);
        PrepareWorkForCutting(&g_WorkModels[0]);
        top_ = top;
    }
    void TearDown() override
    {
        DestroyWorkModel(&g_WorkModels[0]);
        g_WorkModels[0].nodeCountX = 0;
        g_WorkDefined = 0;
        g_SpindleToolNumber = 0;
        g_CutCodeState = 0;
        FreeToolArrays();
        PanelClicks::TearDown();
    }
    double top_ = 0.0;
};

TEST_F(JogIntoWork, FirstStepIntoTheWorkAlarmsOnceAndDoesNotRepeat)
{
    Press(CELL_AXIS_MINUS + 2);
    EXPECT_EQ(g_JogTimer, 0);
    EXPECT_EQ(CountShownMessageBoxes(), 1);
    Pump();  // the posted release
    Tick();
    EXPECT_EQ(CountShownMessageBoxes(), 1);
}

// A placement goes to the entered position, cutting and checking every sub-step on the way, and reports
// what it met there once: a tool left inside a work (one loaded around it) is moved out by one placement.
TEST_F(JogIntoWork, PlacementArrivesAndReportsItsWayOnce)
{
    g_MovePitch = 0.1;
    const double startZ = g_ControlPoint.axis[AXIS_Z];
    const double startTip = g_ToolTipPoint[2];
    const int boxes = CountShownMessageBoxes();
    g_ControlPoint.axis[AXIS_Z] = startZ - 8.0;  // 8 mm deep into the work, in 80 sub-steps
    EXPECT_EQ(PlaceToolAtControlPoint(frame), TOOL_PLACEMENT_HIT);
    EXPECT_EQ(CountShownMessageBoxes(), boxes + 1);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[AXIS_Z], startZ - 8.0);
    EXPECT_NEAR(g_ToolTipPoint[2], startTip - 8.0, 1e-9);
    EXPECT_NEAR(TopAt(g_WorkModels[0], g_ToolTipPoint[0], g_ToolTipPoint[1]), startTip - 8.0, 1e-9);
    // A new work around the tool: the way out is cut and reported once, and the tool stands 100 mm up.
    const double tip[3] = {g_ToolTipPoint[0], g_ToolTipPoint[1], g_ToolTipPoint[2]};
    DestroyWorkModel(&g_WorkModels[0]);
    const double lo[3] = {tip[0] - 20.0, tip[1] - 20.0, tip[2] - 5.0};
    const double hi[3] = {tip[0] + 20.0, tip[1] + 20.0, tip[2] + 30.0};
    ASSERT_EQ(BuildBoxWork(&g_WorkModels[0], lo, hi, 0.5), 1);
    PrepareWorkForCutting(&g_WorkModels[0]);
    g_ControlPoint.axis[AXIS_Z] += 100.0;
    EXPECT_EQ(PlaceToolAtControlPoint(frame), TOOL_PLACEMENT_HIT);
    EXPECT_EQ(CountShownMessageBoxes(), boxes + 2);
    EXPECT_NEAR(g_ToolTipPoint[2], tip[2] + 100.0, 1e-9);
    // The column above the tip is gone from the first sub-step on (where the tool stood it cut nothing).
    EXPECT_LE(TopAt(g_WorkModels[0], tip[0], tip[1]), tip[2] + 0.1 + 1e-9);
    // The tool is free: the same position again cuts and reports nothing.
    EXPECT_EQ(PlaceToolAtControlPoint(frame), TOOL_PLACED);
    EXPECT_EQ(CountShownMessageBoxes(), boxes + 2);
    // Without a work with arrays nothing is cut.
    DestroyWorkModel(&g_WorkModels[0]);
    g_WorkModels[0].nodeCountX = 0;
    g_ControlPoint.axis[AXIS_Z] -= 150.0;
    EXPECT_EQ(PlaceToolAtControlPoint(frame), TOOL_PLACED);
}

}  // namespace
