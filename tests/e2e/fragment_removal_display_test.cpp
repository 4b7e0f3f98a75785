// Removing a loose piece of the work from the keyboard on a real X display. FragmentRemovalUnderXvfb
// starts this program again under xvfb-run with QUMBRA_FRAGMENT_VIEW_UNDER_XVFB=1;
// FragmentRemovalOnDisplay runs the program itself there: a box work is cut through by a full-depth
// slot into two blocks, the view from above is saved, the cursor is put over the left block and Delete
// is sent to the view through the event core: the saved view shows background where that block was
// and every other pixel as it was; C then gives back the first picture, pixel for pixel.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/run_control.h"
#include "app/startup.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/display_settings.h"
#include "platform/os/clock.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/run_flags.h"
#include "platform/ui/shell_services.h"
#include "simulation/run_state.h"
#include "tests/app/app_test_support.h"
#include "tests/e2e/program_watch.h"
#include "tests/png_picture.h"
#include "tests/xvfb_rerun.h"
#include "view/image_capture.h"
#include "view/status_panel.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

namespace {

const char kInnerVariable[] = "QUMBRA_FRAGMENT_VIEW_UNDER_XVFB";

TEST(FragmentRemovalUnderXvfb, DeleteRemovesThePickedBlockAndCBringsItBack)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable);
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "FragmentRemovalOnDisplay.*", 1);
}

// --- The inner run ---------------------------------------------------------------------------------

const UiBackend* OpenDisplay(int silent)
{
    if (silent || !OpenFltkDisplay()) return nullptr;
    return GetFltkBackend();
}

// What the watcher learns on the UI thread.
struct Facts {
    int sawRun = 0;
    int levels[3] = {-1, -1, -1};  // the work's level before Delete, after it, after C
    int viewSize[2] = {0, 0};
    int cursor[2] = {0, 0};  // view pixel of the cursor for Delete
    std::string image[3];    // before, after Delete, after C (without ".PNG")
    int saved[3] = {0, 0, 0};
    std::string extents[3];  // the work-extents cells as the panel shows them
    std::string fresh[3];    // the same cells drawn anew from the work
};
Facts g_Facts;

// The texts of the six work-extents cells of the frame's panel.
std::string ExtentsCellsText()
{
    std::string text;
    for (int a = 0; a < 3; ++a) {
        for (int cell : {CELL_MIN_VALUE + a, CELL_MAX_VALUE + a}) {
            PanelCell shown{};
            GetPanelCell(g_MainWindow, cell, &shown);
            text += std::string(shown.text) + "|";
        }
    }
    return text;
}

void PaintAndSave(int index)
{
    InvalidateUiWindow(g_ViewWindow, 0);
    UpdateUiWindow(g_ViewWindow);
    SyncFltkDisplay();
    g_Facts.saved[index] = SaveViewImage(g_Facts.image[index].c_str());
    g_Facts.levels[index] = g_WorkModels[g_CurrentWorkIndex].currentLevel;
    g_Facts.extents[index] = ExtentsCellsText();
    BeginPanelDraw(g_MainWindow);
    DrawWorkExtentsCells();
    EndPanelDraw(g_MainWindow);
    g_Facts.fresh[index] = ExtentsCellsText();
}

intptr_t StartCutting(void*)
{
    if (!IsProgramFrameUp() || g_NcSelected <= 0 || !g_WorkDefined) return 0;
    PostUiMessage(g_MainWindow, WM_COMMAND, 32774, 0);  // real cutting
    return 1;
}

// Once the run has ended: only the work, from above, orthographic, the box filling 60 % of the
// view's width; the first picture.
intptr_t SaveFirstPicture(void*)
{
    const WorkModel& work = g_WorkModels[g_CurrentWorkIndex];
    // A short run may end between two looks; the level it pushed at its start stays.
    if (IsRunInProgress() || work.currentLevel > 0) g_Facts.sawRun = 1;
    if (!g_Facts.sawRun || IsRunInProgress()) return 0;
    g_ToolDisplayMode = PART_DISPLAY_OFF;
    g_MachineDisplayMode = PART_DISPLAY_OFF;
    g_ShowToolPath = g_ShowLinearToolPath = 0;
    g_ShowAxisTriad = 0;
    g_Perspective = 0;
    g_ViewAngleA = g_ViewAngleB = 0.0;
    UpdateViewRotationCosSin();
    for (int k = 0; k < 3; ++k) g_ViewCentre[k] = (work.minCorner[k] + work.maxCorner[k]) / 2 / g_SceneScale;
    g_ViewZoom = 0.6 * g_ViewportWidth * g_SceneScale / ((work.maxCorner[0] - work.minCorner[0]) * g_ViewPixelsPerUnit);
    g_RebuildViewIndicator = 1;
    ResetViewViewport();
    g_Facts.viewSize[0] = g_ViewportWidth;
    g_Facts.viewSize[1] = g_ViewportHeight;
    PaintAndSave(0);
    return 1;
}

// The cursor over the chosen view pixel, as the last mouse move over the view leaves it, then the key
// as the view receives it while it has the focus (the frame passes on only keys with a character);
// the view is saved as the key left it.
intptr_t PressDelete(void*)
{
    int x = g_Facts.cursor[0], y = g_Facts.cursor[1];
    ClientToScreenPoint(g_ViewWindow, &x, &y);
    SetUiCursorPosition(x, y);
    SendUiMessage(g_ViewWindow, WM_KEYDOWN, VK_DELETE, 0);
    PaintAndSave(1);
    return 1;
}

intptr_t PressC(void*)
{
    SendUiMessage(g_ViewWindow, WM_KEYDOWN, 'C', 0);
    PaintAndSave(2);
    return 1;
}

int SamePixel(const unsigned char* p, const unsigned char* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; }

// The colour most pixels have.
std::vector<unsigned char> BackgroundOf(const Picture& picture)
{
    std::map<int, int> colours;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.At(x, y);
            ++colours[p[0] * 65536 + p[1] * 256 + p[2]];
        }
    }
    int common = 0, count = 0;
    for (const auto& c : colours) {
        if (c.second > count) common = c.first, count = c.second;
    }
    return {static_cast<unsigned char>(common >> 16), static_cast<unsigned char>((common >> 8) & 255),
            static_cast<unsigned char>(common & 255)};
}

// The runs [first, last] of pixels other than the background along row y (along column x when
// alongColumn).
std::vector<std::pair<int, int>> RunsOf(const Picture& picture, int line, int alongColumn,
                                        const unsigned char* background)
{
    std::vector<std::pair<int, int>> runs;
    const int length = alongColumn ? picture.height : picture.width;
    for (int i = 0; i < length; ++i) {
        if (SamePixel(alongColumn ? picture.At(line, i) : picture.At(i, line), background)) continue;
        if (!runs.empty() && runs.back().second == i - 1)
            runs.back().second = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}

TEST(FragmentRemovalOnDisplay, DeleteLeavesBackgroundAndCGivesTheFirstPictureBack)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (FragmentRemovalUnderXvfb starts it)";
    TempFolder folder;
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : {"demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}) {
        ASSERT_EQ(std::system(("cp '" + demo + name + "' '" + folder.path + "/'").c_str()), 0);
    }
    // Two undo levels: the run pushes one, Delete the next.
    std::string ini = ReadTextFile(demo + "qumbra.ini");
    const size_t undo = ini.find("UNDO=0");
    ASSERT_NE(undo, std::string::npos);
    ini.replace(undo, 6, "UNDO=2");
    folder.Write("qumbra.ini", ini);
    // A box 20 deep; the D10 flat end mill goes 2 below its bottom across the whole box at X 30 (G54).
    folder.Write("slot.nc",
                 "%\nO2100\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X30. Y-25.\n"
                 "G43 H1 Z50.\nZ2.\nG01 Z-22. F150.\nY75. F800.\nG00 Z50.\nM5\nM30\n%\n");
    InFolder inside(folder.path);
    g_Facts = Facts{};
    const char* names[3] = {"before", "deleted", "undone"};
    for (int i = 0; i < 3; ++i) g_Facts.image[i] = folder.File(names[i]);

    std::atomic<int> stage{0};
    std::thread watcher([&] {
        for (int i = 0; i < 6000 && stage < 4; ++i) {
            SleepMs(20);
            if (stage == 0 && RunOnUiThread(StartCutting, nullptr))
                stage = 1;
            else if (stage == 1 && RunOnUiThread(SaveFirstPicture, nullptr))
                stage = 2;
            else if (stage == 2) {
                // The middle of the left block along the middle row of the first picture.
                Picture before;
                if (ReadPng(g_Facts.image[0] + ".PNG", &before) != 1) break;
                const std::vector<unsigned char> background = BackgroundOf(before);
                const std::vector<std::pair<int, int>> runs = RunsOf(before, before.height / 2, 0, background.data());
                if (runs.size() != 2) break;
                g_Facts.cursor[0] = (runs[0].first + runs[0].second) / 2;
                g_Facts.cursor[1] = before.height / 2;
                RunOnUiThread(PressDelete, nullptr);
                stage = 3;
            } else if (stage == 3) {
                RunOnUiThread(PressC, nullptr);
                stage = 4;
            }
        }
        CloseProgramFrame();
    });
    const int exitCode = RunProgram("-Iqumbra.ini -D(100,80,0,0,0,-20) slot.nc", SW_SHOWNORMAL, OpenDisplay);
    watcher.join();
    CloseFltkDisplay();
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(g_Facts.saved[0], 1) << "stage " << stage << ", run seen " << g_Facts.sawRun;

    Picture before;
    ASSERT_EQ(ReadPng(g_Facts.image[0] + ".PNG", &before), 1);
    EXPECT_EQ(before.width, g_Facts.viewSize[0]);
    EXPECT_EQ(before.height, g_Facts.viewSize[1]);
    const std::vector<unsigned char> background = BackgroundOf(before);
    // The slot splits the work into two blocks along the middle row.
    const std::vector<std::pair<int, int>> runs = RunsOf(before, before.height / 2, 0, background.data());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_GT(runs[0].second - runs[0].first, 50);
    EXPECT_GT(runs[1].second - runs[1].first, 50);
    ASSERT_EQ(stage.load(), 4);
    ASSERT_EQ(g_Facts.saved[1], 1);
    ASSERT_EQ(g_Facts.saved[2], 1);
    EXPECT_EQ(g_Facts.levels[1], g_Facts.levels[0] + 1);  // Delete pushed a level
    EXPECT_EQ(g_Facts.levels[2], g_Facts.levels[0]);
    // The work-extents cells follow each edit: the minimum X moves past the slot with Delete and back
    // with C, as the cells drawn anew from the work say.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_Facts.extents[i], g_Facts.fresh[i]) << i;
    EXPECT_NE(g_Facts.extents[1], g_Facts.extents[0]);
    EXPECT_EQ(g_Facts.extents[2], g_Facts.extents[0]);

    Picture deleted, undone;
    ASSERT_EQ(ReadPng(g_Facts.image[1] + ".PNG", &deleted), 1);
    ASSERT_EQ(ReadPng(g_Facts.image[2] + ".PNG", &undone), 1);
    ASSERT_EQ(deleted.rgb.size(), before.rgb.size());
    ASSERT_EQ(undone.rgb.size(), before.rgb.size());
    // The left block's rectangle: its run along the middle row, and the run along its middle column.
    const int middleX = (runs[0].first + runs[0].second) / 2;
    const std::vector<std::pair<int, int>> column = RunsOf(before, middleX, 1, background.data());
    int top = -1, bottom = -1;
    for (const auto& run : column) {
        if (run.first <= before.height / 2 && before.height / 2 <= run.second) top = run.first, bottom = run.second;
    }
    ASSERT_GT(bottom - top, 50);
    // After Delete the rectangle is background and every other pixel is as it was; C gives the first
    // picture back.
    long leftWork = 0, leftLeft = 0, rightWork = 0, changedElsewhere = 0, undoneDiffering = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            if (!SamePixel(undone.At(x, y), before.At(x, y))) ++undoneDiffering;
            const int inLeft = runs[0].first <= x && x <= runs[0].second && top <= y && y <= bottom;
            if (inLeft) {
                leftWork += !SamePixel(before.At(x, y), background.data());
                leftLeft += !SamePixel(deleted.At(x, y), background.data());
                continue;
            }
            if (x >= runs[1].first && !SamePixel(before.At(x, y), background.data())) ++rightWork;
            if (!SamePixel(deleted.At(x, y), before.At(x, y))) ++changedElsewhere;
        }
    }
    EXPECT_GT(leftWork, 5000);
    EXPECT_GT(rightWork, 5000);
    EXPECT_EQ(leftLeft, 0) << "pixels of the left block still drawn after Delete";
    EXPECT_EQ(changedElsewhere, 0) << "pixels outside the left block changed by Delete";
    EXPECT_EQ(undoneDiffering, 0) << "pixels that differ from the first picture after C";
}

}  // namespace
