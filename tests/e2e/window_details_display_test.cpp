// Smaller things a user meets in the program's window on a real X display. WindowDetailsUnderXvfb
// starts this program again under xvfb-run with QUMBRA_WINDOW_DETAILS_UNDER_XVFB=1, once per case; the
// WindowDetailsOnDisplay tests run the program there:
// - key I at start-up exchanges the positions with the start positions (not machine zero); a zoom
//   window dragged with the mouse shows the tool panel and the command menu again; the frame's saved
//   placement comes back as it was saved;
// - after a run aborted at a stop, key I shows where it was aborted; after a run the NC row shows the
//   last block's text, and a click in the NC-jump mode shows the picked block's text;
// - a macro's difference painting shows in the view at once;
// - a work definition with a negative width, typed into its dialog, is refused with a message saying
//   so, and the work there was stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../app/app_test_support.h"
#include "app/run_control.h"
#include "app/startup.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/view_settings_services.h"
#include "nc/interpreter_state.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/message_box.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/dialog_templates.h"
#include "simulation/run_state.h"
#include "tests/e2e/program_watch.h"
#include "tests/e2e/window_watch.h"
#include "tests/png_picture.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "tests/xvfb_rerun.h"
#include "view/status_panel.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "view/picking.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

namespace {

const char kInnerVariable[] = "QUMBRA_WINDOW_DETAILS_UNDER_XVFB";

void CheckOnDisplay(const char* filter)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, filter, 1);
}

TEST(WindowDetailsUnderXvfb, KeyIZoomWindowAndPlacement)
{
    CheckOnDisplay("WindowDetailsOnDisplay.KeyIAtStartZoomWindowPanelsAndSavedPlacement");
}
TEST(WindowDetailsUnderXvfb, AbortKeyIAndNcRow) { CheckOnDisplay("WindowDetailsOnDisplay.AbortedRunKeyIAndTheNcRow"); }
TEST(WindowDetailsUnderXvfb, MacroDifference) { CheckOnDisplay("WindowDetailsOnDisplay.MacroDifferenceShowsAtOnce"); }
TEST(WindowDetailsUnderXvfb, RefusedDefinition) { CheckOnDisplay("WindowDetailsOnDisplay.NegativeWidthIsRefused"); }

// --- The inner runs ----------------------------------------------------------------------------------

int IsReady()
{
    int x = 0, y = 0;
    return IsProgramFrameUp() && !IsRunInProgress() && GetFltkClientOrigin(g_ViewWindow, &x, &y);
}

// A key typed into the view (it has the keyboard focus), through the toolkit's key handling.
void TypeKey(int key)
{
    OnUi([key] {
        SetUiFocus(g_ViewWindow);
        return SimulateFltkKey(g_MainWindow, key, 0);
    });
    WaitForPostedMessages();  // the key is posted to the view and handled by the message loop
}

// The screen point of client point x, y of window.
void ToScreen(WindowHandle* window, int* x, int* y)
{
    int ox = 0, oy = 0;
    OnUi([&] { return GetFltkClientOrigin(*window, &ox, &oy); });
    *x += ox;
    *y += oy;
}

void Xdotool(const std::string& arguments) { std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str()); }

std::string PanelText(int cell)
{
    std::string text;
    OnUi([&] {
        PanelCell c{};
        if (GetPanelCell(g_MainWindow, cell, &c)) text = c.text;
        return 1;
    });
    return text;
}

struct Positions {
    AxisPosition control, machine;
};

Positions TakePositions()
{
    Positions p{};
    OnUi([&] {
        p.control = g_ControlPoint;
        p.machine = g_MachinePosition;
        return 1;
    });
    return p;
}

void ExpectSamePositions(const Positions& a, const Positions& b, const char* what)
{
    for (int k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(a.control.axis[k], b.control.axis[k]) << what << ", control point axis " << k;
        EXPECT_DOUBLE_EQ(a.machine.axis[k], b.machine.axis[k]) << what << ", machine axis " << k;
    }
}

// --- Key I, the zoom window, the saved placement -------------------------------------------------------

TEST(WindowDetailsOnDisplay, KeyIAtStartZoomWindowPanelsAndSavedPlacement)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (WindowDetailsUnderXvfb starts it)";
    DemoFolder demo("\n[Save]\nX=30\nY=20\nWIDE=900\nHEIGHT=660\nSHOW=1\nVIEW_T=1\nVIEW_P=1\n");
    Positions start{}, afterI{}, afterII{};
    int ready = 0, armed = 0, hiddenWhileArmed = 0, shownAfter = 0, zoomed = 0;
    // No work on the command line: its definition would take the positions for key I itself.
    const int exitCode = RunWatched("-Iqumbra.ini", [&] {
        ready = WaitForProgramReady(
            [] {
                return IsReady() && g_ToolPanelWindow != nullptr && IsUiWindowVisible(g_ToolPanelWindow) &&
                       g_CommandMenuPanel != nullptr && IsUiWindowVisible(g_CommandMenuPanel);
            },
            "frame and panels shown");
        if (!ready) return;
        WaitFor([] { return IsProgramQuiet(); });  // the first paints and the held-back redraw are over
        OnUi([] {
            g_ToolDisplayMode = PART_DISPLAY_ON;
            return 1;
        });
        start = TakePositions();
        TypeKey('I');
        afterI = TakePositions();
        TypeKey('I');
        afterII = TakePositions();

        const double zoom = OnUi([] { return static_cast<int>(g_ViewZoom * 1000.0); }) / 1000.0;
        TypeKey('Z');
        armed = OnUi([] { return g_ZoomWindowArmed; });
        hiddenWhileArmed =
            OnUi([] { return !IsUiWindowVisible(g_ToolPanelWindow) && !IsUiWindowVisible(g_CommandMenuPanel); });
        // The rectangle dragged in the view with the mouse.
        int x0 = 150, y0 = 120, x1 = 330, y1 = 260;
        ToScreen(&g_ViewWindow, &x0, &y0);
        ToScreen(&g_ViewWindow, &x1, &y1);
        // The server hands the press, the moves and the release to the program in their order.
        Xdotool("mousemove " + std::to_string(x0) + " " + std::to_string(y0) + " mousedown 1");
        Xdotool("mousemove " + std::to_string((x0 + x1) / 2) + " " + std::to_string((y0 + y1) / 2));
        Xdotool("mousemove " + std::to_string(x1) + " " + std::to_string(y1));
        Xdotool("mouseup 1");
        WaitFor([] { return !g_ZoomWindowArmed; });
        shownAfter = OnUi([] { return IsUiWindowVisible(g_ToolPanelWindow) && IsUiWindowVisible(g_CommandMenuPanel); });
        zoomed = OnUi([zoom] { return !g_ZoomWindowArmed && std::fabs(g_ViewZoom - zoom) > 1e-3; });
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(ready, 1);
    // Nothing has run yet: I exchanges the positions with the very same ones.
    ExpectSamePositions(afterI, start, "after I");
    ExpectSamePositions(afterII, start, "after I again");
    EXPECT_DOUBLE_EQ(start.control.axis[2], 100.0) << "the settings' CONTROL POINT";
    EXPECT_EQ(armed, 1);
    EXPECT_EQ(hiddenWhileArmed, 1);
    EXPECT_EQ(zoomed, 1);
    EXPECT_EQ(shownAfter, 1) << "the tool panel and the command menu stay hidden after the zoom window";
    // The placement saved at the close is the one the frame opened with.
    EXPECT_EQ(ReadProfileInt("Save", "X", -1, demo.folder.File("qumbra.ini").c_str()), 30);
    EXPECT_EQ(ReadProfileInt("Save", "Y", -1, demo.folder.File("qumbra.ini").c_str()), 20);
    EXPECT_EQ(ReadProfileInt("Save", "WIDE", -1, demo.folder.File("qumbra.ini").c_str()), 900);
    EXPECT_EQ(ReadProfileInt("Save", "HEIGHT", -1, demo.folder.File("qumbra.ini").c_str()), 660);
}

// --- An aborted run, key I and the NC row ----------------------------------------------------------------

// A floor 1.2 mm deep (between two node layers of the 0.5 mm grid) in rows 0.5 mm apart along X from 5 to 95 (one block a millimetre), a stop (M00)
// after the second row.
std::string RowsProgram()
{
    std::string program = "%\nO2001\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X5. Y5.\nG43 H1 Z50.\nZ2.\n";
    program += "G01 Z-1.2 F150.\n";
    char line[64];
    for (int row = 0; row < 6; ++row) {
        std::snprintf(line, sizeof line, "G01 Y%.1f F2000.\n", 5.0 + 0.5 * row);
        program += line;
        for (int step = 1; step <= 90; ++step) {
            std::snprintf(line, sizeof line, "X%d.\n", row % 2 == 0 ? 5 + step : 95 - step);
            program += line;
        }
        if (row == 1) program += "M00\n";
    }
    return program + "G00 Z50.\nM5\nM30\n%\n";
}

struct RunRowFacts {
    Positions start{}, stopped{}, aborted{}, afterI{}, afterII{};
    int stoppedAtM00 = 0, endedAfterAbort = 0, ended = 0;
    std::string endLabel, endText, endBlock;
    int picked = 0, pickedState = 0;
    std::string pickedText;
};

TEST(WindowDetailsOnDisplay, AbortedRunKeyIAndTheNcRow)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (WindowDetailsUnderXvfb starts it)";
    DemoFolder demo;
    const std::string program = RowsProgram();
    demo.folder.Write("rows.nc", program);
    std::vector<std::string> lines;
    {
        std::ifstream in(demo.folder.File("rows.nc"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    RunRowFacts facts;
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25) rows.nc", [&] {
        if (!WaitForProgramReady([] { return IsReady() && g_NcSelected > 0; }, "program selected")) return;
        OnUi([] {
            g_ToolDisplayMode = PART_DISPLAY_ON;
            g_SoundOn = 0;
            return 1;
        });
        facts.start = TakePositions();
        // Real cutting that stops at M00, aborted there.
        OnUi([] {
            SendUiMessage(g_MainWindow, WM_COMMAND, 32854, 0);
            PostUiMessage(g_MainWindow, WM_COMMAND, 32774, 0);
            return 1;
        });
        facts.stoppedAtM00 = WaitFor([] { return IsRunStoppedAtBlock(); });
        if (!facts.stoppedAtM00) return;
        facts.stopped = TakePositions();
        TypeKey(g_AbortKey);
        facts.endedAfterAbort = WaitFor([] { return !IsRunInProgress(); });
        facts.aborted = TakePositions();
        TypeKey('I');
        facts.afterI = TakePositions();
        TypeKey('I');
        facts.afterII = TakePositions();

        // The whole program without a stop: the NC row keeps its last block.
        OnUi([] {
            g_RunMoveCount = 0;
            SendUiMessage(g_MainWindow, WM_COMMAND, 32853, 0);
            PostUiMessage(g_MainWindow, WM_COMMAND, 32774, 0);
            return 1;
        });
        // A run may begin and end between two looks: it is known by the moves it left once the frame
        // has wound it down.
        facts.ended = WaitFor([] { return !IsRunInProgress() && g_RunMoveCount > 0; });
        WaitForPostedMessages();  // the panel cells the run's end asked for are drawn
        facts.endLabel = PanelText(CELL_NC_LABEL);
        facts.endText = PanelText(CELL_NC_TEXT);
        OnUi([&] {
            facts.endBlock = g_CurrentBlockText;
            return 1;
        });

        // The NC-jump mode and a click on a point of the floor the rows cut (one the view shows; the
        // program's coordinates are shifted by the work offset).
        OnUi([] {
            SendUiMessage(g_MainWindow, WM_COMMAND, 254, 0);
            return 1;
        });
        int x = -1, y = -1;
        OnUi([&] {
            for (double fx = 20.0; fx <= 80.0 && x < 0; fx += 5.0) {
                for (double fy = 1.0; fy <= 60.0 && x < 0; fy += 1.0) {
                    const double floor[3] = {fx, fy, -1.2};
                    double shown[3], depth = 0.0, sx = 0.0, sy = 0.0, point[3];
                    TransformByMachineKinematics(floor, shown);
                    ProjectToScreen(shown, &depth, &sx, &sy);
                    PickHit hit{};
                    const int px = static_cast<int>(std::lround(sx)), py = static_cast<int>(std::lround(sy));
                    if (PickNearestWorkPoint(px, py, point, &hit) && hit.lineTag > 0) {
                        x = px;
                        y = py;
                    }
                }
            }
            return 1;
        });
        ASSERT_GE(x, 0) << "no point of the cut floor is to be seen";
        ToScreen(&g_ViewWindow, &x, &y);
        Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        WaitFor([] { return g_NcRowState == 6 && g_PickedBlockNumber != 0; });
        WaitForPostedMessages();  // the click's handling, with the row's blink, is over
        OnUi([&] {
            facts.picked = g_PickedBlockNumber < 0 ? -g_PickedBlockNumber : g_PickedBlockNumber;
            facts.pickedState = g_NcRowState;
            return 1;
        });
        facts.pickedText = PanelText(CELL_NC_TEXT);
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(facts.stoppedAtM00, 1);
    ASSERT_EQ(facts.endedAfterAbort, 1);
    // The stop lies after the second row, at X 5 Y 5.5 on the floor; the abort puts the tool back at
    // the start.
    EXPECT_NEAR(facts.stopped.control.axis[0], 5.0, 1e-6);
    EXPECT_NEAR(facts.stopped.control.axis[1], 5.5, 1e-6);
    EXPECT_NEAR(facts.stopped.control.axis[2], -1.2, 1e-6);
    ExpectSamePositions(facts.aborted, facts.start, "after the abort");
    // I shows where the run was aborted: on the floor at the start of the third row, or before it
    // (the block after the stop may have been carried out when the run ended), and I again the start.
    EXPECT_NEAR(facts.afterI.control.axis[0], 5.0, 1e-6);
    EXPECT_GE(facts.afterI.control.axis[1], 5.5 - 1e-6);
    EXPECT_LE(facts.afterI.control.axis[1], 6.0 + 1e-6);
    EXPECT_NEAR(facts.afterI.control.axis[2], -1.2, 1e-6);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(facts.afterI.machine.axis[k] - facts.afterI.control.axis[k],
                    facts.stopped.machine.axis[k] - facts.stopped.control.axis[k], 1e-6)
            << "the machine position of I is not the control point's, axis " << k;
    }
    ExpectSamePositions(facts.afterII, facts.start, "after I again");

    ASSERT_EQ(facts.ended, 1);
    EXPECT_FALSE(facts.endBlock.empty());
    EXPECT_EQ(facts.endText, facts.endBlock) << facts.endLabel;
    const int endLine = std::atoi(facts.endLabel.c_str() + 2);
    ASSERT_GT(endLine, 0) << facts.endLabel;
    ASSERT_LE(endLine, static_cast<int>(lines.size()));
    EXPECT_EQ(facts.endText, lines[endLine - 1]);

    EXPECT_EQ(facts.pickedState, 6);
    ASSERT_GT(facts.picked, 0);
    ASSERT_LE(facts.picked, static_cast<int>(lines.size()));
    EXPECT_EQ(facts.pickedText, lines[facts.picked - 1]) << "line " << facts.picked;
}

// --- A macro's difference painting ------------------------------------------------------------------------

TEST(WindowDetailsOnDisplay, MacroDifferenceShowsAtOnce)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (WindowDetailsUnderXvfb starts it)";
    DemoFolder demo;
    // The basic model: the work (X 0 to 100, Y 0 to 80, Z -25 to 0) less X 80 to 100, with 1.25 to
    // spare on every other side: the painting marks the work's last fifth along X.
    std::vector<TestFacet> facets;
    const double low[3] = {-1.25, -1.25, -26.25}, high[3] = {79.75, 81.25, 1.25};
    AddTestBox(&facets, low, high);
    ASSERT_TRUE(WriteTestFile(demo.folder.File("basic.stl"), MakeTestStlBinary(facets, false)));
    demo.folder.Write("diff.mac", "SAVE_IMAGE \"before.png\"\nDIFF +0.1N3\nSAVE_IMAGE \"after.png\"\n");
    const std::string after = demo.folder.File("after.png");
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25) -Kbasic.stl diff.mac", [&] {
        // The picture is renamed into place whole: once it is there, it can be read.
        test_waits::WaitUntil([&] { return DoesFileExist(after.c_str()) != 0; }, 100);
    });
    EXPECT_EQ(exitCode, 0);
    Picture before, painted;
    ASSERT_EQ(ReadPng(demo.folder.File("before.png"), &before), 1);
    ASSERT_EQ(ReadPng(after, &painted), 1);
    ASSERT_EQ(before.width, painted.width);
    ASSERT_EQ(before.height, painted.height);
    long changed = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            const unsigned char* a = before.At(x, y);
            const unsigned char* b = painted.At(x, y);
            changed += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
        }
    }
    EXPECT_GT(changed, 500) << "the painted faces do not show in the view after the macro's DIFF";
}

// --- A work definition refused ----------------------------------------------------------------------------

WindowHandle FindShownDialog()
{
    WindowHandle windows[64];
    const int count = ListUiWindows(windows, 64);
    for (int i = 0; i < count && i < 64; ++i) {
        if (GetDialogTemplateId(windows[i]) == DIALOG_ORIGIN_WORK && IsUiWindowVisible(windows[i])) return windows[i];
    }
    return nullptr;
}

// The centre of dialog item id of the origin dialog, on the screen.
void ItemCentre(WindowHandle* dialog, int id, int* x, int* y)
{
    const DialogTemplate* t = GetDialogTemplate(DIALOG_ORIGIN_WORK);
    for (int i = 0; t != nullptr && i < t->itemCount; ++i) {
        if (t->items[i].id != id) continue;
        *x = (t->items[i].rect.left + t->items[i].rect.right) / 2;
        *y = (t->items[i].rect.top + t->items[i].rect.bottom) / 2;
    }
    ToScreen(dialog, x, y);
}

TEST(WindowDetailsOnDisplay, NegativeWidthIsRefused)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (WindowDetailsUnderXvfb starts it)";
    DemoFolder demo;
    int opened = 0, closed = 0, defined = 0, nodes = 0, sameNodes = 0;
    double corners[6] = {0, 0, 0, 0, 0, 0};
    std::string message;
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25)", [&] {
        if (!WaitForProgramReady([] { return IsReady() && g_WorkDefined == 1; }, "work defined")) return;
        nodes = OnUi([] { return g_WorkModels[g_CurrentWorkIndex].nodeCountX; });
        OnUi([] {
            PostUiMessage(g_MainWindow, WM_COMMAND, 32911, 0);
            return 1;
        });
        static WindowHandle s_Dialog = nullptr;
        opened = WaitFor([] { return (s_Dialog = FindShownDialog()) != nullptr; });
        if (!opened) return;
        // The dialog takes the keyboard once its window is viewable; when the server has answered,
        // the focus is in place for the press and the keys below, which reach the dialog in order.
        WaitFor([] { return GiveFltkKeyboardFocus(s_Dialog); });
        OnUi([] {
            SyncFltkDisplay();
            return 1;
        });
        int x = 0, y = 0;
        ItemCentre(&s_Dialog, IDC_ORIGIN_AXIS_X + ORIGIN_SIZE, &x, &y);
        Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        Xdotool("key ctrl+a");
        Xdotool("type -- -10");
        OnUi([] {
            PresetMessageBoxAnswer(IDOK);
            return 1;
        });
        ItemCentre(&s_Dialog, IDOK, &x, &y);
        Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        closed = WaitFor([] { return FindShownDialog() == nullptr && !IsRunInProgress(); });
        WaitFor([] { return CountShownMessageBoxes() > 0; });
        OnUi([&] {
            ShownMessageBox box{};
            if (GetShownMessageBox(CountShownMessageBoxes() - 1, &box)) message = box.text;
            const WorkModel& work = g_WorkModels[g_CurrentWorkIndex];
            defined = g_WorkDefined;
            sameNodes = work.nodeCountX;
            for (int a = 0; a < 3; ++a) {
                corners[a] = work.minCorner[a];
                corners[a + 3] = work.maxCorner[a];
            }
            return 1;
        });
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(opened, 1);
    ASSERT_EQ(closed, 1);
    EXPECT_EQ(message, "X幅が0以下です");
    EXPECT_EQ(defined, 1);
    EXPECT_EQ(sameNodes, nodes);
    const double expected[6] = {0, 0, -25, 100, 80, 0};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(corners[k], expected[k], 1e-9) << "corner value " << k;
}

}  // namespace
