// The tool path on a real X display. ToolPathUnderXvfb starts this program again under xvfb-run with
// QUMBRA_PATH_VIEW_UNDER_XVFB=1; ToolPathOnDisplay runs the program itself there:
// - on the demo with a program of a long rapid and a feed move of a pen-3 tool, presses F6 through the
//   event core, saves the view and reads it back: the rapid is drawn in runs of four pixels with four of
//   background between them, the feed as an unbroken line, both in pen 3's colour;
// - on a five-axis head, a program of moves of both rotary axes under tool centre point control: its
//   path shown with F6 and the program then cut with F5, the path drawn into the list runs through
//   every position the run cut.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/run_control.h"
#include "app/startup.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "platform/os/clock.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/repaint_requests.h"
#include "tests/app/app_test_support.h"
#include "tests/e2e/program_watch.h"
#include "tests/png_picture.h"
#include "tests/view/drawn_path.h"
#include "tests/xvfb_rerun.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/interpreter_state.h"
#include "simulation/run_state.h"
#include "view/display_lists.h"
#include "view/image_capture.h"
#include "view/scene_materials.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "tests/test_waits.h"

namespace {

const char kInnerVariable[] = "QUMBRA_PATH_VIEW_UNDER_XVFB";

TEST(ToolPathUnderXvfb, F6DrawsThePathInPenColours)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable);
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "ToolPathOnDisplay.RapidIsDashedAndFeedSolidInThePenColour", 1);
}

TEST(ToolPathUnderXvfb, FiveAxisPathRunsThroughWhatTheRunCut)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable);
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "ToolPathOnDisplay.FiveAxisPathIsWhereTheRunCut", 1);
}

// --- The inner run ---------------------------------------------------------------------------------

const UiBackend* OpenDisplay(int silent)
{
    if (silent || !OpenFltkDisplay()) return nullptr;
    return GetFltkBackend();
}

struct PathFacts {
    int pressed = 0;
    int saved = 0;
    unsigned char pen[3] = {0, 0, 0};
};
PathFacts g_Facts;
std::string g_Image;

// The view from above, orthographic, on the middle of the path; only the paths are shown. Then F6 as
// the frame receives it.
intptr_t PressF6(void*)
{
    if (!IsProgramFrameUp() || g_NcSelected == 0) return 0;
    g_WorkDisplayMode = g_ToolDisplayMode = g_MachineDisplayMode = 0;
    g_ShowToolPath = g_ShowLinearToolPath = 0;
    g_TopPathColourSpecified = 0;  // "TOP-PATH COLOR MODE" the pen colours
    g_ViewAngleA = g_ViewAngleB = 0.0;
    UpdateViewRotationCosSin();
    g_Perspective = 0;
    g_ViewZoom = 2.0;
    for (int k = 0; k < 3; ++k) {
        const double middle[3] = {50.0, 45.0, 50.0};
        g_ViewCentre[k] = (g_WorkOffsets[0].axis[k] + g_WorkOffsets[1].axis[k] + middle[k]) / g_SceneScale;
    }
    g_RebuildViewIndicator = 1;
    ResetViewViewport();
    const int pen = 3;
    for (int k = 0; k < 3; ++k) g_Facts.pen[k] = static_cast<unsigned char>((g_PenColours[pen] >> (8 * k)) & 0xFF);
    SendUiMessage(g_MainWindow, WM_KEYDOWN, VK_F6, 0);
    g_Facts.pressed = 1;
    return 1;
}

intptr_t SavePath(void*)
{
    if (!g_ShowToolPath || g_RebuildToolPathList) return 0;
    InvalidateUiWindow(g_ViewWindow, 0);
    UpdateUiWindow(g_ViewWindow);
    g_Facts.saved = SaveViewImage(g_Image.c_str());
    return g_Facts.saved == 1;
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

int Same(const unsigned char* p, const unsigned char* q)
{
    return std::abs(p[0] - q[0]) <= 2 && std::abs(p[1] - q[1]) <= 2 && std::abs(p[2] - q[2]) <= 2;
}

TEST(ToolPathOnDisplay, RapidIsDashedAndFeedSolidInThePenColour)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (ToolPathUnderXvfb starts it)";
    TempFolder folder;
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : {"qumbra.ini", "fanuc_demo.ctl", "vmc3.mtl"}) {
        ASSERT_EQ(std::system(("cp '" + demo + name + "' '" + folder.path + "/'").c_str()), 0);
    }
    // The demo's tools, tool 3 drawing with pen 3.
    std::string tools = ReadTextFile(demo + "demo.ttl");
    const size_t third = tools.find("LENGTH 70");
    ASSERT_NE(third, std::string::npos);
    tools.insert(tools.find('\n', third) + 1, "PEN 3\n");
    WriteTextFile(folder.File("demo.ttl"), tools);
    WriteTextFile(
        folder.File("path.nc"),
        "%\nO2000\nG90 G54 G17\nT3 M6\nG00 X0. Y10. Z50.\nG00 X100. Y10. Z50.\nG01 X100. Y80. F500.\nM30\n%\n");
    InFolder inside(folder.path);
    g_Image = folder.File("path");
    g_Facts = PathFacts{};
    std::atomic<int> done{0};
    std::thread watcher([&] {
        test_waits::WaitUntil([] { return RunOnUiThread(PressF6, nullptr) != 0; }, 10);
        done = test_waits::WaitUntil([] { return RunOnUiThread(SavePath, nullptr) != 0; }, 10);
        CloseProgramFrame();
    });
    const int exitCode = RunProgram("-Iqumbra.ini path.nc", SW_SHOWNORMAL, OpenDisplay);
    watcher.join();
    CloseFltkDisplay();
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(g_Facts.saved, 1);
    Picture picture;
    ASSERT_EQ(ReadPng(g_Image + ".PNG", &picture), 1);

    // The rapid: the row with the most pen pixels spread over its width; the feed: the column with
    // the most pen pixels.
    int bestRow = -1, bestRowCount = 0, bestColumn = -1, bestColumnCount = 0;
    for (int y = 0; y < picture.height; ++y) {
        int count = 0;
        for (int x = 0; x < picture.width; ++x) count += Same(picture.At(x, y), g_Facts.pen);
        if (count > bestRowCount) bestRowCount = count, bestRow = y;
    }
    for (int x = 0; x < picture.width; ++x) {
        int count = 0;
        for (int y = 0; y < picture.height; ++y) count += Same(picture.At(x, y), g_Facts.pen);
        if (count > bestColumnCount) bestColumnCount = count, bestColumn = x;
    }
    // The background: the colour most pixels have.
    std::map<int, int> colours;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.At(x, y);
            ++colours[p[0] * 65536 + p[1] * 256 + p[2]];
        }
    }
    int common = 0, commonCount = 0;
    for (const auto& c : colours) {
        if (c.second > commonCount) common = c.first, commonCount = c.second;
    }
    const unsigned char background[3] = {static_cast<unsigned char>(common >> 16),
                                         static_cast<unsigned char>((common >> 8) & 255),
                                         static_cast<unsigned char>(common & 255)};
    ASSERT_GE(bestRow, 0);
    ASSERT_GE(bestColumn, 0);
    // The feed is one unbroken run of pen pixels.
    int first = -1, last = -1;
    for (int y = 0; y < picture.height; ++y) {
        if (!Same(picture.At(bestColumn, y), g_Facts.pen)) continue;
        if (first < 0) first = y;
        last = y;
    }
    EXPECT_GT(last - first, 60);
    EXPECT_EQ(bestColumnCount, last - first + 1);
    // The rapid, away from its ends and from the feed's column: runs of four pen pixels and four of
    // background.
    int x0 = -1, x1 = -1;
    for (int x = 0; x < picture.width; ++x) {
        if (!Same(picture.At(x, bestRow), g_Facts.pen)) continue;
        if (x0 < 0) x0 = x;
        x1 = x;
    }
    ASSERT_GT(x1 - x0, 80);
    std::vector<int> drawnRuns, gapRuns;
    int run = 0, drawn = 1;
    for (int x = x0 + 8; x < x1 - 8; ++x) {
        if (std::abs(x - bestColumn) < 3) break;
        const unsigned char* p = picture.At(x, bestRow);
        const int isPen = Same(p, g_Facts.pen);
        if (!isPen) {
            EXPECT_TRUE(Same(p, background)) << x;
        }
        if (isPen == drawn) {
            ++run;
            continue;
        }
        if (run > 0) (drawn ? drawnRuns : gapRuns).push_back(run);
        drawn = isPen;
        run = 1;
    }
    // The first run may be cut by where the count began.
    ASSERT_GT(drawnRuns.size(), 5u);
    ASSERT_GT(gapRuns.size(), 5u);
    for (size_t k = 1; k < drawnRuns.size(); ++k) EXPECT_EQ(drawnRuns[k], 4) << k;
    for (size_t k = 1; k < gapRuns.size(); ++k) EXPECT_EQ(gapRuns[k], 4) << k;
}

// --- A five-axis program cut, then its path shown ------------------------------------------------------

// The GL calls of list 31 as it is compiled, recorded on their way to the display's table (UI thread),
// and the positions the run cut (simulation thread; read after the program has ended).
const UiGlCalls* s_DisplayGl = nullptr;
UiGlCalls s_WatchingGl;
int s_InPathList = 0;
std::vector<GlCall> s_PathCalls;
std::vector<RunCutStep> s_CutSteps;
double s_PathScale = 0.0;

void WatchPathCall(const char* name, std::vector<double> values = {})
{
    if (s_InPathList) s_PathCalls.push_back(GlCall{name, std::move(values)});
}

UiGlCalls MakeWatchingGl(const UiGlCalls& display)
{
    UiGlCalls t = display;
    t.newList = [](unsigned list, unsigned mode) {
        s_InPathList = list == LIST_TOOL_PATH;
        if (s_DisplayGl->newList) s_DisplayGl->newList(list, mode);
    };
    t.endList = [] {
        s_InPathList = 0;
        if (s_DisplayGl->endList) s_DisplayGl->endList();
    };
    t.begin = [](unsigned mode) {
        WatchPathCall("begin", {double(mode)});
        if (s_DisplayGl->begin) s_DisplayGl->begin(mode);
    };
    t.end = [] {
        WatchPathCall("end");
        if (s_DisplayGl->end) s_DisplayGl->end();
    };
    t.vertex3d = [](double x, double y, double z) {
        WatchPathCall("vertex", {x, y, z});
        if (s_DisplayGl->vertex3d) s_DisplayGl->vertex3d(x, y, z);
    };
    return t;
}

void RecordCutStep(const RunCutStep* step) { s_CutSteps.push_back(*step); }

struct FiveAxisFacts {
    int pressed = 0;
    int drawn = 0;
    int sawRun = 0;
    int ended = 0;
};

// As a user meets it: the path shown with F6 (its list compiled through the watching table), then the
// program run with F5 (cut and show result). 1 once the run has ended.
intptr_t ShowPathThenRun(void* context)
{
    FiveAxisFacts* facts = static_cast<FiveAxisFacts*>(context);
    if (!IsProgramFrameUp() || g_NcSelected == 0) return 0;
    if (!facts->pressed) {
        s_DisplayGl = GetUiGlCalls();
        if (s_DisplayGl == nullptr) return 0;
        s_WatchingGl = MakeWatchingGl(*s_DisplayGl);
        SetUiGlCalls(&s_WatchingGl);
        SendUiMessage(g_MainWindow, WM_KEYDOWN, VK_F6, 0);
        facts->pressed = 1;
        return 0;
    }
    if (!facts->drawn) {
        if (!g_ShowToolPath || g_RebuildToolPathList) {
            InvalidateUiWindow(g_ViewWindow, 0);
            UpdateUiWindow(g_ViewWindow);
            if (!g_ShowToolPath || g_RebuildToolPathList) return 0;
        }
        SetUiGlCalls(s_DisplayGl);
        s_PathScale = g_SceneScale;
        facts->drawn = 1;
        SendUiMessage(g_MainWindow, WM_KEYDOWN, VK_F5, 0);
        return 0;
    }
    if (LoadRunFlag(g_RunMode) != 0 || IsRunInProgress()) {
        facts->sawRun = 1;
        return 0;
    }
    // A run that began and ended between two looks has left its moves behind (read once it was wound
    // down: the frame joined its thread).
    facts->ended = facts->sawRun || g_RunMoveCount > 0;
    return facts->ended;
}

TEST(ToolPathOnDisplay, FiveAxisPathIsWhereTheRunCut)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (ToolPathUnderXvfb starts it)";
    TempFolder folder;
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : {"qumbra.ini", "demo.ttl"}) {
        ASSERT_EQ(std::system(("cp '" + demo + name + "' '" + folder.path + "/'").c_str()), 0);
    }
    // A head turning about Y (B) and Z (C) 150 above the tool's control point; the program keeps the tool
    // tip where it says while both axes turn (tool centre point control).
    WriteTextFile(folder.File("fanuc_demo.ctl"),
                  "NAME(MAX20)= ROTARY DEMO\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nINITIAL PLANE= XY\n"
                  "R-TOLERANCE= 0.01\nCHECK F0= YES\nMEMORY G54= (50,40,0,0,0)\n");
    WriteTextFile(folder.File("vmc3.mtl"),
                  "NAME Five-axis head\nRAPID(X) 24000\nRAPID(Y) 24000\nRAPID(Z) 15000\nROTARY TYPE HEAD\n"
                  "ROTARY AXIS1 B\nROTARY AXIS2 C\nHEAD POSITION 0, 0, 150\n"
                  "STROKE RANGE(X) -50, 500\nSTROKE RANGE(Y) -50, 400\nSTROKE RANGE(Z) -300, 600\n");
    // Above the work all the way: the run cuts nothing and no check stops it.
    WriteTextFile(folder.File("five.nc"),
                  "%\nO2002\nG90 G54 G17\nT1 M6\nG00 X0. Y0. Z100. B0. C0.\nG43.4 H1\n"
                  "G01 X10. Y0. Z40. B30. C0. F2000.\nX20. Y10. B15. C90.\nG02 X30. Y20. R10. C120.\n"
                  "G49\nG00 Z100. B0. C0.\nM30\n%\n");
    InFolder inside(folder.path);
    s_PathCalls.clear();
    s_CutSteps.clear();
    g_RunMoveCount = 0;  // no run so far
    g_RunCutStepHook = RecordCutStep;
    FiveAxisFacts facts;
    std::atomic<int> done{0};
    std::thread watcher([&] {
        done = test_waits::WaitUntil([&] { return RunOnUiThread(ShowPathThenRun, &facts) != 0; }, 10);
        CloseProgramFrame();
    });
    const int exitCode = RunProgram("-Iqumbra.ini -D(100,80,0,0,0,-25) five.nc", SW_SHOWNORMAL, OpenDisplay);
    watcher.join();
    CloseFltkDisplay();
    g_RunCutStepHook = nullptr;
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(facts.drawn, 1);
    ASSERT_EQ(facts.ended, 1);
    const std::vector<Strip> strips = StripsOfCalls(s_PathCalls);
    EXPECT_EQ(strips.size(), 4u);  // every move of the program
    ExpectDrawnPathIsCutPath(strips, s_CutSteps, s_PathScale);
}

}  // namespace
