// The tool placement, the NC row and the status bar as a user meets them in the window on a real X
// display. PlacementAndRowsUnderXvfb starts this program again under xvfb-run with
// QUMBRA_PLACEMENT_ROWS_UNDER_XVFB=1; there the program runs on a copy of the demo (undo levels off, as
// the demo's settings have them) and a watcher does what a user does, typing with xdotool:
// - the tool is trapped in a work loaded around it (sent down beside another work through the control
//   point dialog): Z 100 typed into the dialog takes it out at once, with one alarm for the way, and the
//   next OK there says nothing;
// - a cut-and-show-result run (F5) ends with the program's end (its M30) in the NC row, as a real run does;
// - the verification report with no program to show it says where it was written, and the NC row
//   stays as it was;
// - B and C in the view say in the status bar that undo is off;
// - the window made wider during a long block of a run: the NC row takes the new width at once.
// With QUMBRA_ROW_PICTURES set to a folder, pictures of the frame are saved there on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/run_control.h"
#include "app/startup.h"
#include "machine_setup/machine/machine_position.h"
#include "platform/os/files.h"
#include "platform/ui/message_box.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/status_bar.h"
#include "resources/dialog_ids_tables.h"
#include "resources/menu_command_ids.h"
#include "simulation/reports/verification_report.h"
#include "simulation/run_state.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/xvfb_rerun.h"
#include "view/status_panel.h"
#include "view/view_window.h"
#include "tests/test_waits.h"
#include "work_model/work_state.h"

namespace {

const char kInnerVariable[] = "QUMBRA_PLACEMENT_ROWS_UNDER_XVFB";

TEST(PlacementAndRowsUnderXvfb, TrappedToolRowsAndStatusBar)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "PlacementAndRowsOnDisplay.*", 1);
}

// --- The inner run -----------------------------------------------------------------------------------

template <typename F>
auto OnUi(F f) -> decltype(f())
{
    decltype(f()) result{};
    OnUiThread([&] { result = f(); });
    return result;
}

// Waits (polling what the program reports) until ask holds on the UI thread; 0 when it did not come
// before the hang guard ran out.
template <typename F>
int WaitFor(F ask)
{
    return test_waits::WaitUntil([&] { return OnUi(ask) != 0; }, 20) ? 1 : 0;
}

std::string PanelText(int cell)
{
    return OnUi([cell] {
        PanelCell c{};
        return GetPanelCell(g_MainWindow, cell, &c) ? std::string(c.text) : std::string();
    });
}

std::string NcRow() { return PanelText(CELL_NC_LABEL) + "|" + PanelText(CELL_NC_TEXT); }

void Picture(const char* name)
{
    const char* folder = std::getenv("QUMBRA_ROW_PICTURES");
    if (folder == nullptr) return;
    ScreenRect frame;
    OnUi([&] {
        SyncFltkDisplay();
        UiRect r{};
        GetUiClientRect(g_MainWindow, &r);
        frame.w = r.right - r.left;
        frame.h = r.bottom - r.top;
        return GetFltkClientOrigin(g_MainWindow, &frame.x, &frame.y);
    });
    SaveScreenPart(frame, std::string(folder) + "/" + name + ".png");
}

// The view takes the keyboard (the X server's and the program's focus), so that xdotool's keys reach it.
void FocusView()
{
    OnUi([] {
        SetUiFocus(g_ViewWindow);
        return GiveFltkKeyboardFocus(g_MainWindow);
    });
}

// Types text into field id of the shown dialog (a click into it, its text selected, the keys) and
// presses Enter, which is OK.
void TypeIntoDialog(WindowHandle dialog, int id, const std::string& text)
{
    const ScreenRect where = LocateDialog(dialog);
    int x = 0, y = 0;
    OnUiThread([&] {
        const DialogTemplate* t = GetUiDialogTemplate(dialog);
        for (int i = 0; t != nullptr && i < t->itemCount; ++i) {
            if (t->items[i].id != id) continue;
            x = where.x + (t->items[i].rect.left + t->items[i].rect.right) / 2;
            y = where.y + (t->items[i].rect.top + t->items[i].rect.bottom) / 2;
        }
    });
    Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 key ctrl+a");
    Xdotool("type --delay 5 -- '" + text + "'");
    WaitFor([&] {
        char typed[64] = "";
        GetDialogItemText(dialog, id, typed, sizeof typed);
        return text == typed;
    });
    Xdotool("key Return");
}

int DialogGone(int id)
{
    return OnUi([id] { return FindDialogOnUi(const_cast<int*>(&id)) == 0; });
}

// Places the tool at Z z (work coordinates) through the control point dialog; returns the message boxes
// the placement showed (each answered OK at once).
int PlaceAtZ(const std::string& z, std::vector<std::string>* faults)
{
    const int before = CountShownMessageBoxes();
    for (int i = 0; i < 4; ++i) PresetMessageBoxAnswer(IDOK);
    PostCommand(IDM_CONTROL_POINT);
    WindowHandle dialog = WaitForDialog(DIALOG_CONTROL_POINT);
    if (dialog == nullptr) {
        faults->push_back("the control point dialog did not open");
        return -1;
    }
    OnUiThread([&] { ClickDialogItem(dialog, IDC_CONTROL_POINT_WORK); });
    TypeIntoDialog(dialog, IDC_CONTROL_POINT_X + 2, z);
    if (!WaitFor([] { return DialogGone(DIALOG_CONTROL_POINT); })) faults->push_back("the dialog stayed at Z " + z);
    ClearMessageBoxPresets();
    return CountShownMessageBoxes() - before;
}

// A closed cube of 10 mm with its lowest corner at x, y, 0, as an STL file.
void WriteCubeStlAt(const std::string& path, double x, double y)
{
    static const int kFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                      {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    static const double kCorners[8][3] = {{0, 0, -10}, {10, 0, -10}, {10, 10, -10}, {0, 10, -10},
                                          {0, 0, 0},   {10, 0, 0},   {10, 10, 0},   {0, 10, 0}};
    std::string text = "solid cube\n";
    char line[128];
    for (const auto& face : kFaces) {
        text += " facet normal 0 0 0\n  outer loop\n";
        for (int k : face) {
            std::snprintf(line, sizeof line, "   vertex %g %g %g\n", kCorners[k][0] + x, kCorners[k][1] + y,
                          kCorners[k][2]);
            text += line;
        }
        text += "  endloop\n endfacet\n";
    }
    text += "endsolid cube\n";
    WriteFileThroughTemporary(path.c_str(), text.data(), text.size());
}

// A work loaded around the tool, as a user meets it: the box saved, a small cube beside the tool made
// the work, the tool sent down to Z -10 (through no material), the box loaded again around it.
void CheckTrappedTool(const std::string& folder, std::vector<std::string>* faults)
{
    PresetFileDialogAnswer(1, (folder + "/uncut.DME").c_str(), 1, 0);
    PostCommand(IDM_SAVE_WORK);
    if (!WaitFor([&] { return DoesFileExist((folder + "/uncut.DME").c_str()); })) {
        faults->push_back("the work was not saved");
        return;
    }
    WriteCubeStlAt(folder + "/cube.stl", 60.0, 50.0);  // far from the tool at work X 0, Y 0
    PresetFileDialogAnswer(1, (folder + "/cube.stl").c_str(), 3, 0);
    PresetDialogCommand(282, IDOK);  // the STL read settings as they are
    PostCommand(IDM_LOAD_WORK);
    WaitFor([] { return std::string(g_WorkFilePath).find("cube.stl") != std::string::npos && g_WorkDefined; });
    if (PlaceAtZ("-10", faults) != 0) faults->push_back("the way down beside the cube was reported");
    PresetFileDialogAnswer(1, (folder + "/uncut.DME").c_str(), 1, 0);
    PostCommand(IDM_LOAD_WORK);
    WaitFor([] { return std::string(g_WorkFilePath).find("uncut.DME") != std::string::npos && g_WorkDefined; });
    Picture("trapped_before");
    const int alarms = PlaceAtZ("100", faults);
    const double z = OnUi([] { return g_ControlPoint.axis[2]; });
    Picture("trapped_after");
    if (alarms != 1) faults->push_back("the way out showed " + std::to_string(alarms) + " alarms, not one");
    if (std::fabs(z - 100.0) > 1e-9) faults->push_back("the tool stopped at Z " + std::to_string(z));
    if (PlaceAtZ("100", faults) != 0) faults->push_back("the free tool placed again showed an alarm");
}

// F5 in the view, then a real run from the menu: both end on the program's end, its M30.
void CheckRowsAfterRuns(int lines, const std::string& last, std::vector<std::string>* faults)
{
    const std::string expected = "\t\t" + std::to_string(lines) + ":|" + last;
    FocusView();
    // A run may begin and end between two looks: it is known by the moves it left once the frame has
    // wound it down (the looks run on the UI thread, after the frame joined the run's thread).
    const auto ranToItsEnd = [] { return !IsRunInProgress() && g_RunMoveCount > 0; };
    OnUi([] { return g_RunMoveCount = 0; });
    Xdotool("key F5");
    if (!WaitFor(ranToItsEnd)) {
        faults->push_back("F5 ran no cut");
        return;
    }
    Picture("row_after_result_run");
    if (NcRow() != expected)
        faults->push_back("after F5 the NC row shows \"" + NcRow() + "\", not \"" + expected + "\"");
    OnUi([] { return g_RunMoveCount = 0; });
    PostCommand(IDM_REAL_CUTTING);
    if (!WaitFor(ranToItsEnd)) faults->push_back("the real run from the menu cut nothing");
    if (NcRow() != expected) faults->push_back("after a real run the NC row shows \"" + NcRow() + "\"");
}

// The report with no desktop opener on the path: the box names the file, and the row keeps its block.
void CheckReportWithoutViewer(const std::string& folder, std::vector<std::string>* faults)
{
    const std::string row = NcRow();
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (folder + "/no programs here").c_str(), 1);
    PresetMessageBoxAnswer(IDOK);
    const int before = CountShownMessageBoxes();
    PostCommand(IDM_VERIFICATION_REPORT);
    const int said = WaitFor([&] { return CountShownMessageBoxes() > before; });
    setenv("PATH", path.c_str(), 1);
    ClearMessageBoxPresets();
    const std::string report = OnUi([] { return MakeVerificationReportPath(); });
    // The box names the report with its folder (the current one for the demo's bare name).
    const std::string named = report[0] == '/' ? report : folder + "/" + report;
    ShownMessageBox box;
    if (!said || GetShownMessageBox(CountShownMessageBoxes() - 1, &box) != 1 || named != box.text)
        faults->push_back("the report nobody could show was not said to be at " + named);
    if (!DoesFileExist(report.c_str())) faults->push_back("the report was not written");
    WaitFor([] { return !IsRunInProgress(); });
    Picture("row_after_report");
    if (NcRow() != row) faults->push_back("the report changed the NC row from \"" + row + "\" to \"" + NcRow() + "\"");
}

void CheckUndoOff(std::vector<std::string>* faults)
{
    for (const char* key : {"b", "c"}) {
        OnUi([] { return SetStatusBarText(0, ""), 1; });
        FocusView();
        Xdotool(std::string("key ") + key);
        const int said = WaitFor([] {
            char text[128] = "";
            int style = 0;
            GetStatusBarPartText(g_StatusBarWindow, 0, text, sizeof text, &style);
            return std::string(text) == "アンドゥ無効(UNDO=0)";
        });
        if (!said) faults->push_back(std::string("key ") + key + " did not say that undo is off");
    }
    Picture("undo_off");
}

// A run of long blocks: while one is cut the window is made wider; the row takes the new width at once.
void CheckRowFollowsResize(const std::string& folder, std::vector<std::string>* faults)
{
    PresetFileDialogAnswer(1, (folder + "/long blocks.nc").c_str(), 1, 0);
    PostCommand(IDM_SELECT_NC_DATA);
    WaitFor([] { return std::string(g_NcFilePath).find("long blocks.nc") != std::string::npos; });
    PostCommand(IDM_REAL_CUTTING);
    int followed = 0;
    for (int attempt = 0; attempt < 4 && !followed; ++attempt) {
        // In a long block: the row shows it.
        if (!WaitFor([] {
                PanelCell c{};
                return IsRunInProgress() && GetPanelCell(g_MainWindow, CELL_NC_TEXT, &c) &&
                       std::string(c.text).rfind("G01 X", 0) == 0;
            }))
            break;
        const std::string row = NcRow();
        const int before = OnUi([] { return g_FrameClientRect.right; });
        const int width = before + 40 + 40 * attempt;
        Xdotool("search --name 'Three-axis' windowsize %1 " + std::to_string(width) + " 700");
        if (!WaitFor([&] { return g_FrameClientRect.right != before; })) continue;
        // The window's width and the row's, read together.
        int right = 0, cellRight = 0;
        OnUiThread([&] {
            PanelCell c{};
            GetPanelCell(g_MainWindow, CELL_NC_TEXT, &c);
            right = g_FrameClientRect.right;
            cellRight = c.rect.right;
        });
        if (NcRow() != row || !OnUi([] { return IsRunInProgress(); })) continue;  // the block ended meanwhile
        Picture("row_after_resize");
        followed = 1;
        if (cellRight != right)
            faults->push_back("the NC row ends at " + std::to_string(cellRight) + ", the window at " +
                              std::to_string(right));
    }
    if (!followed) faults->push_back("no long block was seen to resize in");
    FocusView();
    Xdotool("key Escape");
    WaitFor([] { return !IsRunInProgress(); });
}

TEST(PlacementAndRowsOnDisplay, TrappedToolRowsAndStatusBar)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PlacementAndRowsUnderXvfb starts it)";
    DemoFolder demo(0);
    const std::string source = std::string(QUMBRA_SOURCE_DIR) + "/examples/pocket.nc";
    ASSERT_EQ(std::system(("cp '" + source + "' '" + demo.folder.path + "/'").c_str()), 0);
    std::string program;
    ASSERT_EQ(ReadWholeFile(source.c_str(), &program), 1);
    // The line of the M30 that ends the program (the tape mark behind it is not run).
    const size_t end = program.find("\nM30\n");
    ASSERT_NE(end, std::string::npos);
    int lines = 1;
    for (size_t k = 0; k <= end; ++k) lines += program[k] == '\n';
    const std::string last = "M30";
    // Long blocks across the work and back, a millimetre a sub-step.
    std::string blocks = "%\nG90 G54 G17\nT1 M6\nS8000 M3\nG00 X0. Y0. Z10.\nG43 H1 Z5.\nG01 Z-1. F300.\n";
    for (int k = 0; k < 12; ++k) blocks += k % 2 == 0 ? "G01 X460.\n" : "G01 X0.\n";
    demo.folder.Write("long blocks.nc", blocks + "G00 Z10.\nM30\n%\n");
    InFolder inside(demo.folder.path);
    std::vector<std::string> faults;
    std::thread watcher([&] {
        const int up = WaitFor([] { return IsProgramFrameUp() && g_WorkDefined && !IsRunInProgress(); });
        if (up) {
            CheckTrappedTool(demo.folder.path, &faults);
            CheckRowsAfterRuns(lines, last, &faults);
            CheckReportWithoutViewer(demo.folder.path, &faults);
            CheckUndoOff(&faults);
            CheckRowFollowsResize(demo.folder.path, &faults);
        } else {
            faults.push_back("the program did not come up");
        }
        CloseProgramFrame();
    });
    const int exitCode = RunProgram("-Iqumbra.ini -D(100,80,0,0,0,-25) pocket.nc", SW_SHOWNORMAL, OpenDialogDisplay);
    watcher.join();
    CloseFltkDisplay();
    EXPECT_EQ(exitCode, 0);
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
