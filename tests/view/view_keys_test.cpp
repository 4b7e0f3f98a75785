// The view's keys on the headless event core: the keys are sent to the view window as WM_KEYDOWN,
// the shell's side is a recording hook record. Camera keys and the Ctrl latch, the display cycles,
// undo levels, the position exchanges, the follow flags and the zoom window that swallows every key;
// fragment removal at a given pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "simulation/run_state.h"
#include "tests/work_model/edits/edit_test_support.h"
#include "tests/work_model/work_surface_test_support.h"
#include "view/view_camera.h"
#include "view/view_keys.h"
#include "view/view_shell_hooks.h"
#include "view/view_window.h"
#include "work_model/edits/fragment_removal.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

namespace {

std::vector<unsigned> s_Commands;  // WM_COMMAND ids the frame received
std::vector<std::string> s_StatusTexts;

intptr_t RecordingFrameProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_COMMAND) s_Commands.push_back(static_cast<unsigned>(wParam));
    return DefaultWindowProc(window, message, wParam, lParam);
}

void RecordStatusText(int part, const char* text)
{
    if (part == 0) s_StatusTexts.push_back(text);
}

class ViewKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartEventCore(nullptr), 1);
        ResetViewWindowState();
        ResetViewCamera();
        g_ViewShellHooks = ViewShellHooks{};
        g_StatusBarTextHook = RecordStatusText;
        s_Commands.clear();
        s_StatusTexts.clear();
        const UiRect frameRect = {0, 0, 400, 300};
        g_MainWindow = CreateUiWindow("ViewKeysFrame", "", RecordingFrameProc, nullptr, 0, &frameRect, 0);
        RegisterViewClass();
        g_ViewWindow = CreateUiWindow(g_ViewClassName, "", ViewWindowProc, g_MainWindow, 0x40000000u, &frameRect, 0);
        g_PanelKeySource = 1;  // no re-centring at the cursor
        StoreRunFlag(g_RunMode, 0);
        g_ViewAngleA = 0.0;
        g_ViewAngleB = 0.0;
        g_ViewZoom = 1.0;
        g_ViewFitZoom = 1.0;
        g_ZoomKeyFactor = 2.0;
        g_ToolDisplayMode = g_MachineDisplayMode = g_WorkDisplayMode = PART_DISPLAY_ON;
        kept.perspective = g_Perspective;
        kept.toolAlpha = g_ToolAlpha;
        kept.undoRingSize = g_UndoRingSize;
        kept.listRebuild = g_WorkListRebuild;
    }
    void TearDown() override
    {
        SetUiKeyState(VK_CONTROL, 0);
        SetUiKeyState(VK_SHIFT, 0);
        DestroyUiWindow(g_ViewWindow);
        DestroyUiWindow(g_MainWindow);
        g_ViewWindow = g_MainWindow = nullptr;
        StopEventCore();
        g_StatusBarTextHook = nullptr;
        g_ViewShellHooks = ViewShellHooks{};
        g_PanelKeySource = 0;
        g_Perspective = kept.perspective;
        g_ToolAlpha = kept.toolAlpha;
        g_UndoRingSize = kept.undoRingSize;
        g_WorkListRebuild = kept.listRebuild;
        if (g_WorkDefined) DestroyWorkModel(&g_WorkModels[0]);
        g_WorkModels[0] = WorkModel{};
        g_WorkDefined = 0;
        ResetViewWindowState();
        ResetViewCamera();
    }
    void Key(int vk) { SendUiMessage(g_ViewWindow, WM_KEYDOWN, static_cast<uintptr_t>(vk), 0); }
    void Dispatch()
    {
        while (RunUiLoopOnce(0, 0, nullptr) > 0) {}
    }
    // Two blocks of a 10 x 6 x 6 box with three undo levels as the current work: X 0 to 4.5 and
    // X 5.5 to 10.
    void DefineSplitWork(bool split = true)
    {
        WorkModel* work = &g_WorkModels[0];
        *work = WorkModel{};
        work->undoLevels = 3;
        const double box[6] = {0, 0, 0, 10, 6, 6};
        ASSERT_EQ(CreateBoxWorkIdentity(work, box, 1.0), 1);
        const double low[3] = {4.5, -1, -1}, high[3] = {5.5, 7, 7};
        if (split) CutBox(work, low, high, true);
        g_WorkDefined = 1;
        g_UndoRingSize = 3;
        g_WorkListRebuild = rebuild;
    }
    struct {
        int perspective;
        float toolAlpha;
        int undoRingSize;
        unsigned char* listRebuild;
    } kept{};
    unsigned char rebuild[3] = {0, 0, 0};
};

TEST_F(ViewKeys, CameraKeysAndTheCtrlLatchOfThePresets)
{
    struct Case {
        const char* name;
        int key;
        double angleA, angleB, zoom;  // before
        double wantA, wantB, wantZoom;
    };
    const Case cases[] = {
        {"D turns B by 10 over 360", 'D', 0, 355, 1, 0, 5, 1},
        {"U turns B back below 0", 'U', 0, 5, 1, 0, 355, 1},
        {"W zooms in by the factor", 'W', 0, 0, 1.5, 0, 0, 3},
        {"S zooms out by the factor", 'S', 0, 0, 1.5, 0, 0, 0.75},
        {"M only re-centres", 'M', 10, 20, 1.5, 10, 20, 1.5},
        {"F fits the zoom", 'F', 10, 20, 4, 10, 20, 1},
        {"R goes home and fits", 'R', 10, 20, 4, 30, 60, 1},
        {"1 turns A to 225", '1', 0, 20, 4, 225, 20, 4},
        {"numpad 8 looks from above", VK_NUMPAD0 + 8, 10, 20, 4, 0, 90, 4},
        {"8 from above stays", '8', 0, 90, 4, 0, 90, 4},
    };
    g_ViewAngleHome[0] = 30.0;
    g_ViewAngleHome[1] = 60.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ViewAngleA = c.angleA;
        g_ViewAngleB = c.angleB;
        g_ViewZoom = c.zoom;
        Key(c.key);
        EXPECT_DOUBLE_EQ(g_ViewAngleA, c.wantA);
        EXPECT_DOUBLE_EQ(g_ViewAngleB, c.wantB);
        EXPECT_DOUBLE_EQ(g_ViewZoom, c.wantZoom);
        EXPECT_EQ(g_ViewChanged, 1);
    }
    // Ctrl pressed once while idle only latches; the next preset restores the fit zoom and clears the
    // latch, the one after keeps its zoom.
    g_ViewZoom = 4.0;
    Key(VK_CONTROL);
    EXPECT_EQ(g_ViewCtrlKeyDown, 1);
    EXPECT_DOUBLE_EQ(g_ViewZoom, 4.0);
    Key('2');
    EXPECT_DOUBLE_EQ(g_ViewAngleA, 135.0);
    EXPECT_DOUBLE_EQ(g_ViewZoom, 1.0);
    EXPECT_EQ(g_ViewCtrlKeyDown, 0);
    g_ViewZoom = 4.0;
    Key('3');
    EXPECT_DOUBLE_EQ(g_ViewZoom, 4.0);
    // A key of no row changes nothing and clears the change flag.
    Key('K');
    EXPECT_EQ(g_ViewChanged, 0);
}

TEST_F(ViewKeys, DisplayCyclesSkipSemiTransparentWithoutTransparency)
{
    struct Case {
        float alpha;
        std::vector<int> modes;  // after each press, from ON
    };
    const Case cases[] = {
        {1.0f, {PART_DISPLAY_OFF, PART_DISPLAY_ON, PART_DISPLAY_OFF, PART_DISPLAY_ON}},
        {0.0f, {PART_DISPLAY_OFF, PART_DISPLAY_ON}},
        {0.5f, {PART_DISPLAY_OFF, PART_DISPLAY_SEMITRANSPARENT, PART_DISPLAY_ON, PART_DISPLAY_OFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        g_ToolAlpha = c.alpha;
        g_ToolDisplayMode = PART_DISPLAY_ON;
        for (int want : c.modes) {
            Key('T');
            EXPECT_EQ(g_ToolDisplayMode, want);
        }
    }
    // Q cycles the machine parts; A the work only once a work exists.
    g_MachineDisplayMode = PART_DISPLAY_ON;
    Key('Q');
    EXPECT_EQ(g_MachineDisplayMode, PART_DISPLAY_OFF);
    Key('A');
    EXPECT_EQ(g_WorkDisplayMode, PART_DISPLAY_ON);
    DefineSplitWork();
    Key('A');
    EXPECT_EQ(g_WorkDisplayMode, PART_DISPLAY_OFF);
}

TEST_F(ViewKeys, PostsFollowAndPerspectiveKeys)
{
    Key('E');
    Key('H');
    Dispatch();
    EXPECT_EQ(s_Commands, (std::vector<unsigned>{32813, 32872}));

    // "[" needs a table-moved axis, "]" a machine that is not HEAD; "@" always toggles.
    const unsigned char keptMoved = g_TableMovedAxisCount;
    const int keptKind = g_MachineKind;
    g_ViewFollowsTableMove = g_ViewFollowsTableRotation = 0;
    g_TableMovedAxisCount = 0;
    g_MachineKind = MACHINE_HEAD;
    Key(VK_OEM_4);
    Key(VK_OEM_6);
    EXPECT_EQ(g_ViewFollowsTableMove, 0);
    EXPECT_EQ(g_ViewFollowsTableRotation, 0);
    g_TableMovedAxisCount = 1;
    g_MachineKind = MACHINE_TABLE;
    Key(VK_OEM_4);
    Key(VK_OEM_6);
    EXPECT_EQ(g_ViewFollowsTableMove, 1);
    EXPECT_EQ(g_ViewFollowsTableRotation, 1);
    Key(VK_OEM_4);
    EXPECT_EQ(g_ViewFollowsTableMove, 0);
    g_Perspective = 0;
    Key(VK_OEM_3);
    EXPECT_EQ(g_Perspective, 1);
    Key(64);
    EXPECT_EQ(g_Perspective, 0);
    g_TableMovedAxisCount = keptMoved;
    g_MachineKind = keptKind;
    g_ViewFollowsTableMove = g_ViewFollowsTableRotation = 0;
}

TEST_F(ViewKeys, ZoomWindowSwallowsEveryKeyEscapeToo)
{
    Key('Z');
    EXPECT_EQ(g_ZoomWindowArmed, 1);
    g_ViewZoom = 2.0;
    for (int key : {VK_ESCAPE, int('W'), int('E'), int('T'), VK_F5, VK_CONTROL, VK_DELETE, int('1')}) Key(key);
    Dispatch();
    EXPECT_EQ(g_ZoomWindowArmed, 1);
    EXPECT_DOUBLE_EQ(g_ViewZoom, 2.0);
    EXPECT_EQ(g_ToolDisplayMode, PART_DISPLAY_ON);
    EXPECT_EQ(g_ViewCtrlKeyDown, 0);
    EXPECT_TRUE(s_Commands.empty());
}

TEST_F(ViewKeys, BackupAndUndoLevelsOfTheWork)
{
    // Without a work neither key does anything.
    Key('B');
    Key('C');
    DefineSplitWork();
    WorkModel* work = &g_WorkModels[0];
    const std::vector<double> cut = RayEnds(work, 0, 3, 3);
    ASSERT_EQ(cut, (std::vector<double>{0, 4.5, 5.5, 10}));
    Key('C');  // no earlier level yet
    EXPECT_EQ(work->currentLevel, 0);
    Key('B');
    EXPECT_EQ(work->currentLevel, 1);
    EXPECT_NE(std::find(s_StatusTexts.begin(), s_StatusTexts.end(), "バックアップ中(C-Key=UNDO)"), s_StatusTexts.end());
    const double low[3] = {-1, -1, 3}, high[3] = {11, 7, 7};
    CutBox(work, low, high, true);  // an edit on the new level
    Key('C');
    EXPECT_EQ(work->currentLevel, 0);
    EXPECT_EQ(RayEnds(work, 0, 3, 3), cut);
    // During a run C does not step back, and B pushes no level while the thread cuts.
    Key('B');
    StoreRunFlag(g_RunMode, 1);
    Key('C');
    EXPECT_EQ(work->currentLevel, 1);
    g_RunHold = RUN_HOLD_CUTTING;
    Key('B');
    EXPECT_EQ(work->currentLevel, 1);
    g_RunHold = RUN_HOLD_NONE;
    StoreRunFlag(g_RunMode, 0);
    // Without undo slots B pushes nothing and C steps nowhere; the status bar says that undo is off.
    g_UndoRingSize = 1;
    for (int key : {int('B'), int('C')}) {
        s_StatusTexts.clear();
        Key(key);
        EXPECT_EQ(work->currentLevel, 1);
        ASSERT_FALSE(s_StatusTexts.empty());
        EXPECT_EQ(s_StatusTexts.back(), "アンドゥ無効(UNDO=0)");
    }
}

TEST_F(ViewKeys, PositionExchangesSwapAndSwapBack)
{
    SavedMachineState keptLast = g_LastRunState, keptSaved = g_SavedState;
    const AxisPosition keptControl = g_ControlPoint, keptMachine = g_MachinePosition;
    g_ControlPoint = AxisPosition{{1, 2, 3, 0, 0}};
    g_MachinePosition = AxisPosition{{1, 2, 3, 0, 0}};
    g_LastRunState = SavedMachineState{};
    g_LastRunState.controlPoint = AxisPosition{{7, 8, 9, 0, 0}};
    g_LastRunState.machinePosition = AxisPosition{{7, 8, 9, 90, 0}};
    g_LastRunState.toolAxis[0] = 1.0;
    Key('I');
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], 7.0);
    EXPECT_DOUBLE_EQ(g_MachinePosition.axis[AXIS_ROTARY1], 90.0);
    EXPECT_NEAR(g_RotaryCosSin[0], 0.0, 1e-12);  // the cosines follow the exchanged angle
    EXPECT_DOUBLE_EQ(g_ToolAxisVector[0], 1.0);
    EXPECT_DOUBLE_EQ(g_LastRunState.controlPoint.axis[0], 1.0);
    Key('I');
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], 1.0);
    EXPECT_DOUBLE_EQ(g_LastRunState.controlPoint.axis[0], 7.0);
    // J only with a valid interference stop record, and only while the tool is shown.
    g_SavedState = SavedMachineState{};
    g_SavedState.spindleToolNumber = -1;
    g_SavedState.controlPoint = AxisPosition{{5, 5, 5, 0, 0}};
    Key('J');
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], 1.0);
    g_SavedState.spindleToolNumber = 0;
    g_ToolDisplayMode = PART_DISPLAY_OFF;
    Key('J');
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], 1.0);
    g_ToolDisplayMode = PART_DISPLAY_ON;
    StoreRunFlag(g_RunMode, 1);  // a run owns the positions
    Key('J');
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], 1.0);
    StoreRunFlag(g_RunMode, 0);
    Key('J');
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], 5.0);
    Key('J');
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], 1.0);
    g_LastRunState = keptLast;
    g_SavedState = keptSaved;
    g_ControlPoint = keptControl;
    g_MachinePosition = keptMachine;
    UpdateCurrentMachinePosition();
}

// A pick on the left block's X-ray (Y 3, Z 3), at its first end.
PickHit LeftBlockHit(const WorkModel* work)
{
    PickHit hit{};
    hit.family = FRAGMENT_X_RAYS;
    hit.firstIndex = 3;
    hit.secondIndex = 3;
    hit.rayIndex = RayIndex(work, 0, 3, 3);
    hit.endIndex = 1;
    return hit;
}

TEST_F(ViewKeys, DeleteRemovesOrKeepsThePickedPieceAndCBringsItBack)
{
    DefineSplitWork();
    WorkModel* work = &g_WorkModels[0];
    const std::vector<double> whole = RayEnds(work, 0, 3, 3);
    const double point[3] = {0, 3, 3};
    const PickHit hit = LeftBlockHit(work);
    g_EnglishUi = 1;
    EXPECT_EQ(RemovePickedFragment(g_ViewWindow, 0, point, &hit), FRAGMENT_MORE_PIECES);
    EXPECT_EQ(RayEnds(work, 0, 3, 3), (std::vector<double>{5.5, 10}));
    EXPECT_EQ(s_StatusTexts.front(), "Searching Unused");
    Key('C');
    EXPECT_EQ(RayEnds(work, 0, 3, 3), whole);
    EXPECT_EQ(RemovePickedFragment(g_ViewWindow, 1, point, &hit), FRAGMENT_MORE_PIECES);
    EXPECT_EQ(RayEnds(work, 0, 3, 3), (std::vector<double>{0, 4.5}));
    Key('C');
    EXPECT_EQ(RayEnds(work, 0, 3, 3), whole);
    // Nothing under the cursor: the Delete key (the pick finds nothing) and a call without a hit change
    // nothing and push no level.
    const int level = work->currentLevel;
    Key(VK_DELETE);
    EXPECT_EQ(RemovePickedFragment(g_ViewWindow, 0, point, nullptr), 0);
    EXPECT_EQ(work->currentLevel, level);
    EXPECT_EQ(RayEnds(work, 0, 3, 3), whole);

    // One piece: the "Invalid" box, no change, no level.
    DestroyWorkModel(work);
    DefineSplitWork(false);
    const std::vector<double> one = RayEnds(work, 0, 3, 3);
    ClearShownMessageBoxes();
    EXPECT_EQ(RemovePickedFragment(g_ViewWindow, 0, point, &hit), FRAGMENT_ONE_PIECE);
    ShownMessageBox box;
    ASSERT_EQ(GetShownMessageBox(0, &box), 1);
    EXPECT_STREQ(box.text, "The Whole is selected for disused part.");
    EXPECT_STREQ(box.caption, "Invalid");
    EXPECT_EQ(work->currentLevel, 0);
    EXPECT_EQ(work->highestLevel, 0);
    EXPECT_EQ(RayEnds(work, 0, 3, 3), one);
    g_EnglishUi = 0;
}

}  // namespace
