// What a user meets at a stop and after a run on a real X display. StopStatusUnderXvfb starts this
// program again under xvfb-run with QUMBRA_STOP_STATUS_UNDER_XVFB=1; there, with xdotool's clicks and
// keys:
// - the status bar's machining mode reads the normal mode, then the coordinate rotation a program's
//   G68 set at its stop, and the normal mode again once the run was aborted;
// - at the stop the D-Code cell opens the radius offset table; the work coordinate cell says that it is
//   not available while cutting, in a box of its own, as it does while the run cuts (the run goes on
//   meanwhile), and the control point and work coordinate menu items are greyed until the run ends;
// - after a run that faced the work, the work extents cells show the cut top at once; the
//   verification report, with no program to show it, is named with its folder; the control point
//   dialog puts the tool where the run cut the top away, and C (the run undone) says that the tool
//   now stands inside the material.
// With QUMBRA_WINDOW_PICTURES set to a folder, screenshots are kept there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app/run_control.h"
#include "machine_setup/settings/view_settings_services.h"
#include "nc/interpreter_state.h"
#include "app/frame_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/progress.h"
#include "platform/ui/status_bar.h"
#include "resources/dialog_ids_tables.h"
#include "resources/menu_command_ids.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/e2e/zigzag_program.h"
#include "tests/xvfb_rerun.h"
#include "view/status_panel.h"

namespace {

const char kInnerVariable[] = "QUMBRA_STOP_STATUS_UNDER_XVFB";

TEST(StopStatusUnderXvfb, StopsRefusalsModesAndTheEndOfARun)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    // One program run per process, as the program runs.
    for (const char* inner : {"StopStatusOnDisplay.AtAStop", "StopStatusOnDisplay.RefusedWhileCutting",
                              "StopStatusOnDisplay.AfterACleanRun"}) {
        SCOPED_TRACE(inner);
        CheckTestsUnderXvfb(kInnerVariable, inner, 1);
    }
}

// --- The inner runs ----------------------------------------------------------------------------------

// A rotation (G68), a move and a stop.
const char kRotationProgram[] =
    "%\nO3001\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X5. Y5.\nG43 H1 Z50.\nG68 X0 Y0 R30.\n"
    "G01 X20. F2000.\nM00\nX30.\nG69\nG00 Z50.\nM5\nM30\n%\n";

// The D10 end mill faces the whole top of the 100 x 80 box 1 mm deep, in rows 8 mm apart (G54 puts the
// program origin at machine X 20, Y 15: the box is X -20 to 80, Y -15 to 65 in the program).
std::string FacingProgram()
{
    std::string text = "%\nO3002\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X-35. Y-23.\nG43 H1 Z50.\nZ2.\n";
    text += "G01 Z-1. F500.\n";
    char line[64];
    for (int row = 0; row <= 12; ++row) {
        std::snprintf(line, sizeof line, "G01 Y%d. F3000.\nX%d.\n", -23 + 8 * row, row % 2 == 0 ? 95 : -35);
        text += line;
    }
    return text + "G00 Z50.\nM5\nM30\n%\n";
}

std::string StatusPart(int part)
{
    std::string text;
    OnUiThread([&] {
        char buffer[256] = "";
        int style = 0;
        if (g_StatusBarWindow != nullptr) GetStatusBarPartText(g_StatusBarWindow, part, buffer, sizeof buffer, &style);
        text = buffer;
    });
    return text;
}

std::string CellText(int cell)
{
    std::string text;
    OnUiThread([&] {
        PanelCell c{};
        if (GetPanelCell(g_MainWindow, cell, &c)) text = c.text;
    });
    return text;
}

void ClickCell(int cell)
{
    int x = 0, y = 0;
    OnUiThread([&] {
        const UiRect& c = g_StatusPanelCells[cell];
        GetFltkClientOrigin(g_MainWindow, &x, &y);
        x += (c.left + c.right) / 2;
        y += (c.top + c.bottom) / 2;
    });
    Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

void Screenshot(const std::string& name)
{
    const char* pictures = std::getenv("QUMBRA_WINDOW_PICTURES");
    if (pictures == nullptr) return;
    OnUiThread([] { SyncFltkDisplay(); });
    std::system(("import -window root '" + std::string(pictures) + "/" + name + ".png' 2> /dev/null").c_str());
}

int CountBoxes()
{
    return OnUiInt([] { return CountShownMessageBoxes(); });
}

std::string LastBox(std::string* caption = nullptr)
{
    std::string text;
    OnUiThread([&] {
        ShownMessageBox box{};
        if (CountShownMessageBoxes() > 0 && GetShownMessageBox(CountShownMessageBoxes() - 1, &box) == 1) {
            text = box.text;
            if (caption != nullptr) *caption = box.caption;
        }
    });
    return text;
}

// A box the program shows on the screen (no preset answer): 1 once it is up; it is pictured and
// answered with Enter, as a user reads and closes it.
int ReadAndCloseBox(const std::string& picture)
{
    const int boxes = CountBoxes();
    if (!WaitUntil([] { return OnUiInt([] { return IsUiMenuOrDialogOpen(); }); })) return 0;
    OnUiThread([] { SyncFltkDisplay(); });
    Screenshot(picture);
    Xdotool("key Return");
    return WaitUntil([&] { return CountBoxes() > boxes && !OnUiInt([] { return IsUiMenuOrDialogOpen(); }); });
}

int IsStopped()
{
    return OnUiInt([] { return IsRunStoppedAtBlock(); });
}
int IsIdle()
{
    return OnUiInt([] { return !IsRunInProgress(); });
}

void StartRealCutting()
{
    OnUiThread([] {
        SendUiMessage(g_MainWindow, WM_COMMAND, IDM_STOP_AT_M00, 0);
        PostUiMessage(g_MainWindow, WM_COMMAND, IDM_REAL_CUTTING, 0);
    });
}

std::string DemoIni(int undoLevels)
{
    std::string ini;
    ReadWholeFile((std::string(QUMBRA_SOURCE_DIR) + "/examples/qumbra.ini").c_str(), &ini);
    const size_t undo = ini.find("UNDO=0");
    if (undo != std::string::npos) ini.replace(undo, 6, "UNDO=" + std::to_string(undoLevels));
    return ini;
}

// How many of the control point and work coordinate menu items are greyed.
int GreyedItems()
{
    return OnUiInt([] {
        int greyed = 0;
        for (int id : {IDM_CONTROL_POINT, IDM_WORK_COORDINATE_SYSTEMS}) {
            const int state = GetUiMenuItemState(g_MainMenu, id, MF_BYCOMMAND);
            if (state >= 0 && (unsigned(state) & MF_GRAYED) != 0) ++greyed;
        }
        return greyed;
    });
}

const char kNotAvailable[] = "切削中は実行できません";

TEST(StopStatusOnDisplay, AtAStop)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (StopStatusUnderXvfb starts it)";
    DemoFolder demo(0);
    demo.folder.Write("rotation.nc", kRotationProgram);
    InFolder inside(demo.folder.path);
    std::string idleMode, stopMode, afterMode, boxAtStop;
    int stopped = 0, tableOpened = 0, tableClosed = 0, refusedAtStop = 0, greyedAtStop = -1, greyedAfter = -1,
        stillStopped = 0, ended = 0;
    const int exitCode = RunProgramWatching(
        [&] {
            WaitUntil([] { return !StatusPart(6).empty(); });  // the frame's first paint writes the bar
            idleMode = StatusPart(6);
            StartRealCutting();
            stopped = WaitUntil(IsStopped);
            stopMode = StatusPart(6);
            Screenshot("stop_status_bar");
            // The D-Code cell at the stop opens the radius offset table; Escape closes it.
            ClickCell(CELL_D_CODE);
            const WindowHandle table = WaitForDialog(DIALOG_OFFSET_TABLE);
            tableOpened = table != nullptr;
            if (table != nullptr) {
                Screenshot("stop_d_code_table");
                Xdotool("key Escape");
                tableClosed = WaitUntil([] {
                    int id = DIALOG_OFFSET_TABLE;
                    return RunOnUiThread(FindDialogOnUi, &id) == 0;
                });
            }
            // The work coordinate cell and the control point item: refused, in a box that can be read.
            ClickCell(CELL_WORK_COORDINATES);
            refusedAtStop = ReadAndCloseBox("stop_refused_work_coordinates");
            boxAtStop = LastBox();
            // Their menu items are greyed at the stop, as the other items a run refuses are.
            greyedAtStop = GreyedItems();
            stillStopped = IsStopped();
            Xdotool("key Escape");
            ended = WaitUntil(IsIdle);
            afterMode = StatusPart(6);
            greyedAfter = GreyedItems();
        },
        "-Iqumbra.ini -D(100,80,0,0,0,-25) rotation.nc");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(idleMode, "通常加工モード");
    ASSERT_EQ(stopped, 1);
    EXPECT_EQ(stopMode, "3次元座標変換") << "the machining mode at the G68 stop";
    EXPECT_EQ(tableOpened, 1) << "the D-Code cell opened nothing at the stop";
    EXPECT_EQ(tableClosed, 1);
    EXPECT_EQ(refusedAtStop, 1) << "the work coordinate cell said nothing at the stop";
    EXPECT_EQ(boxAtStop, kNotAvailable);
    EXPECT_EQ(greyedAtStop, 2) << "the control point and work coordinate items were not greyed at the stop";
    EXPECT_EQ(greyedAfter, 0) << "the control point and work coordinate items stayed greyed after the run";
    EXPECT_EQ(stillStopped, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(afterMode, "通常加工モード");
}

TEST(StopStatusOnDisplay, RefusedWhileCutting)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (StopStatusUnderXvfb starts it)";
    DemoFolder demo(0);
    demo.folder.Write("long.nc", MakeZigzagProgram(3003));
    InFolder inside(demo.folder.path);
    int cutting = 0, refused = 0, cutOn = 0, ended = 0;
    std::string box;
    const int exitCode = RunProgramWatching(
        [&] {
            OnUiThread([] {
                SendUiMessage(g_MainWindow, WM_COMMAND, IDM_STOP_NON_STOP, 0);
                PostUiMessage(g_MainWindow, WM_COMMAND, IDM_REAL_CUTTING, 0);
            });
            cutting = WaitUntil([] {
                return OnUiInt([] {
                    ProgressBarState progress{};
                    return LoadRunFlag(g_RunMode) == RUN_REAL_CUTTING &&
                           GetProgressBarState(g_ProgressBar, &progress) && progress.position > 0;
                });
            });
            ClickCell(CELL_WORK_COORDINATES);
            refused = ReadAndCloseBox("cutting_refused_work_coordinates");
            box = LastBox();
            cutOn = OnUiInt([] { return LoadRunFlag(g_RunMode) == RUN_REAL_CUTTING; });
            Xdotool("key Escape");
            ended = WaitUntil(IsIdle);
        },
        "-Iqumbra.ini -D(100,80,0,0,0,-25) long.nc");
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(cutting, 1);
    EXPECT_EQ(refused, 1) << "the refusal while cutting was not shown where it can be read";
    EXPECT_EQ(box, kNotAvailable);
    EXPECT_EQ(cutOn, 1) << "the refusal stopped the run";
    EXPECT_EQ(ended, 1);
}

TEST(StopStatusOnDisplay, AfterACleanRun)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (StopStatusUnderXvfb starts it)";
    TempFolder folder;
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : {"demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"})
        ASSERT_EQ(std::system(("cp '" + demo + name + "' '" + folder.path + "/'").c_str()), 0);
    folder.Write("qumbra.ini", DemoIni(3));
    folder.Write("face.nc", FacingProgram());
    InFolder inside(folder.path);
    std::string maxZBefore, maxZAfter, reportBox, undoBox;
    int ended = 0, alarms = -1, reported = 0, placed = 0, told = 0;
    const int exitCode = RunProgramWatching(
        [&] {
            OnUiThread([] { ClearShownMessageBoxes(); });
            maxZBefore = CellText(CELL_MAX_VALUE + 2);
            OnUiThread([] {
                SendUiMessage(g_MainWindow, WM_COMMAND, IDM_STOP_NON_STOP, 0);
                PostUiMessage(g_MainWindow, WM_COMMAND, IDM_REAL_CUTTING, 0);
            });
            WaitUntil([] { return !IsIdle(); });
            ended = WaitUntil(IsIdle);
            alarms = CountBoxes();
            maxZAfter = CellText(CELL_MAX_VALUE + 2);
            Screenshot("after_run_work_extents");

            // The report, with no program on the PATH to show it: the box names where it was written.
            const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
            setenv("PATH", "/nonexistent", 1);
            OnUiThread([] { PresetMessageBoxAnswer(IDOK); });
            const int boxes = CountBoxes();
            PostCommand(IDM_VERIFICATION_REPORT);
            reported = WaitUntil([&] { return CountBoxes() > boxes; });
            setenv("PATH", path.c_str(), 1);
            reportBox = LastBox();

            // The control point dialog puts the tool 0.5 mm below the old top, where the run cut it away.
            PostCommand(IDM_CONTROL_POINT);
            const WindowHandle dialog = WaitForDialog(DIALOG_CONTROL_POINT);
            if (dialog != nullptr) {
                const ScreenRect where = LocateDialog(dialog);
                // The fields X, Y, Z (template rectangles 80..220 wide, rows at 40, 66, 92).
                const int values[3] = {30, 25, 0};
                for (int a = 0; a < 3; ++a) {
                    const int x = where.x + 150, y = where.y + 50 + 26 * a;
                    Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 key ctrl+a");
                    Xdotool("type -- " + std::string(a == 2 ? "-0.5" : std::to_string(values[a])));
                }
                Screenshot("control_point_typed");
                Xdotool("key Return");
                placed = WaitUntil([] {
                    int id = DIALOG_CONTROL_POINT;
                    return RunOnUiThread(FindDialogOnUi, &id) == 0;
                });
            }
            // C undoes the run: the top comes back around the tool, and the program says so.
            OnUiThread([] { PresetMessageBoxAnswer(IDOK); });
            const int before = CountBoxes();
            Xdotool("key c");
            told = WaitUntil([&] { return CountBoxes() > before; });
            undoBox = LastBox();
        },
        "-Iqumbra.ini -D(100,80,0,0,0,-25) face.nc");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(alarms, 0) << LastBox();
    EXPECT_NE(maxZBefore.find("0.000"), std::string::npos) << maxZBefore;
    EXPECT_NE(maxZAfter.find("-1.000"), std::string::npos) << "the Z maximum after the run reads " << maxZAfter;
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(reportBox, folder.path + "/verify.txt");
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(told, 1) << "C brought the material back around the tool without a word";
    EXPECT_NE(undoBox.find("戻した材料の中に工具があります"), std::string::npos) << undoBox;
}

}  // namespace
