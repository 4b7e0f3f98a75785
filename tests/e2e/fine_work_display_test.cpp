// A fine work's first display on a real X display under a window manager. FineWorkUnderXvfb starts this
// program again under xvfb-run with openbox and QUMBRA_FINE_WORK_UNDER_XVFB=1; the FineWorkOnDisplay
// test runs the program there with a 100 x 80 x 25 box at pitch 0.1, whose display is built in shares
// of the view's turns of the message loop. The test holds the build where it wants it (the program's
// allowance of blocks) and checks, while the build waits: the progress display shows it, a key typed on
// the keyboard turns the view, and the frame minimised and restored is painted again; then that the
// progress follows the blocks compiled, that the finished work is drawn with every block compiled and
// the progress display gone, that a work defined while another is still being built wins (its display
// built, the older one's gone, its memory given back), and that the program closes while a build waits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/progress.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/menu_command_ids.h"
#include "tests/e2e/program_watch.h"
#include "tests/e2e/window_watch.h"
#include "tests/xvfb_rerun.h"
#include "view/image_capture.h"
#include "view/view_window.h"
#include "view/work_display.h"
#include "work_model/work_model.h"

namespace {

const char kInnerVariable[] = "QUMBRA_FINE_WORK_UNDER_XVFB";

TEST(FineWorkUnderXvfb, TheWindowAnswersWhileAFineWorkIsBuilt)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool", "xprop", "openbox"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder logs;
    std::string output;
    const int status = RunSelfUnderXvfbWithWindowManager(kInnerVariable, "FineWorkOnDisplay.*", logs.path,
                                                         logs.File("inner.log"), &output);
    std::printf("%s\n", output.c_str());
    ExpectInnerRunPassed(status, output, 1);
}

// --- The inner run -----------------------------------------------------------------------------------

void Xdotool(const std::string& arguments) { std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str()); }

// The GL table of the display with glClear counting the view's paints.
UiGlCalls g_CountingCalls;
const UiGlCalls* g_DisplayCalls = nullptr;
std::atomic<int> g_Paints{0};

void CountingClear(unsigned mask)
{
    g_Paints++;
    g_DisplayCalls->clear(mask);
}

int InstallPaintCounting()
{
    if (g_DisplayCalls == nullptr) {
        g_DisplayCalls = GetUiGlCalls();
        if (g_DisplayCalls == nullptr || g_DisplayCalls->clear == nullptr) return 0;
        g_CountingCalls = *g_DisplayCalls;
        g_CountingCalls.clear = CountingClear;
    }
    SetUiGlCalls(&g_CountingCalls);
    return 1;
}

int IsReady()
{
    int x = 0, y = 0;
    return IsProgramFrameUp() && GetFltkClientOrigin(g_ViewWindow, &x, &y) && IsFltkWindowManagerRunning();
}

int IsBuildShown()
{
    const ProgressSnapshot progress = GetProgressSnapshot();
    return IsWorkListBuildPending() && progress.active && std::strcmp(g_ProgressTitleText, "表示データ作成中") == 0;
}

// What the display of the current work holds: its blocks still marked and its triangles.
struct WorkDisplayFacts {
    int nodesX = 0;
    int marked = -1;
    long triangles = 0;
};

WorkDisplayFacts ReadWorkDisplay()
{
    WorkDisplayFacts facts;
    OnUi([&] {
        const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
        facts.nodesX = work->nodeCountX;
        if (work->changedBlocks == nullptr || work->blockListIds == nullptr) return 1;
        facts.marked = 0;
        const size_t row = size_t(work->currentLevel) * BLOCK_LIST_IDS_PER_LEVEL;
        for (int b = 0; b < work->blockCount; b++) {
            facts.marked += work->changedBlocks[b] != 0;
            facts.triangles += std::max(0, work->blockListIds[row + size_t(b)]);
        }
        return 1;
    });
    return facts;
}

// The program's resident memory in MB.
double ResidentMb()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0.0;
}

// Work > Define by Two Points at pitch, its dialog answered with OK, as the user does after the Pitch
// dialog; returns once the definition is through (the new work's node count along X).
int DefineByTwoPoints(double pitch)
{
    const int expected = int(std::floor(100.0 / pitch + 1.5));
    OnUi([pitch] {
        g_WorkPitchSetting = pitch;
        PresetDialogCommand(DIALOG_TWO_POINT_WORK, IDOK);
        PostUiMessage(g_MainWindow, WM_COMMAND, IDM_DEFINE_WORK_BY_TWO_POINTS, 0);
        return 1;
    });
    WaitFor([&] { return g_WorkModels[g_CurrentWorkIndex].nodeCountX == expected && CountQueuedUiMessages() == 0; });
    return OnUi([] { return g_WorkModels[g_CurrentWorkIndex].nodeCountX; });
}

struct Facts {
    int ready = 0;
    int shownAtStart = 0;
    int keyTurnedTheView = 0;
    int minimised = 0;
    int repaintedAfterRestore = 0;
    int stillWaitingAfterRestore = 0;
    int progressFollowed = 0;
    int finished = 0;
    WorkDisplayFacts fine;
    int progressGone = 0;
    int workDrawn = 0;
    double fineMb = 0;
    int secondWaits = 0;
    int newerNodes = 0;
    int newerBuiltWhole = 0;
    WorkDisplayFacts newer;
    double newerMb = 0;
    int lastWaits = 0;
};

TEST(FineWorkOnDisplay, TheWindowAnswersWhileTheWorkIsBuiltAndTheNewerWorkWins)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (FineWorkUnderXvfb starts it)";
    DemoFolder demo;
    Facts f;
    SetWorkListBlockAllowance(0);  // the first build waits until the test lets it go on
    const int exitCode = RunWatched("-Iqumbra.ini -P(0.1,1) -D(100,80,0,0,0,-25)", [&] {
        f.ready = WaitForProgramReady([] { return IsReady() && IsWorkListBuildPending(); }, "fine work being built");
        if (!f.ready) return;
        OnUi([] { return InstallPaintCounting(); });
        // The progress display says what the program does.
        f.shownAtStart = WaitFor([] { return IsBuildShown(); });

        // A key typed on the keyboard reaches the frame and turns the view by a step (key 5).
        unsigned long frame = 0;
        double angleBefore = 0;
        OnUi([&] {
            frame = GetFltkWindowId(g_MainWindow);
            angleBefore = g_ViewAngleA;
            return 1;
        });
        Xdotool("windowactivate --sync " + std::to_string(frame));
        WaitFor([] { return GetUiForegroundWindow() == g_MainWindow; });
        Xdotool("key --window " + std::to_string(frame) + " 5");
        f.keyTurnedTheView =
            WaitFor([&] { return std::fabs(g_ViewAngleA - angleBefore) > 1e-6 && IsWorkListBuildPending(); });

        // Minimised and restored, the frame is painted again while the work is still being built.
        Xdotool("windowminimize " + std::to_string(frame));
        f.minimised = WaitFor([] { return IsUiWindowMinimised(g_MainWindow); });
        const int paints = g_Paints.load();
        Xdotool("windowactivate " + std::to_string(frame));
        f.repaintedAfterRestore = WaitFor([&] {
            return !IsUiWindowMinimised(g_MainWindow) && g_Paints.load() > paints && !IsUiWindowInvalid(g_MainWindow) &&
                   !IsUiWindowInvalid(g_ViewWindow);
        });
        f.stillWaitingAfterRestore = OnUi([] { return IsBuildShown(); });

        // Five blocks let go: the progress counts them and the build waits again.
        OnUi([] {
            SetWorkListBlockAllowance(5);
            return 1;
        });
        f.progressFollowed = WaitFor([] { return GetProgressSnapshot().counter == 5 && IsBuildShown(); });

        // Let go: the work is drawn whole, the progress display gone.
        OnUi([] {
            SetWorkListBlockAllowance(-1);
            return 1;
        });
        f.finished =
            WaitForProgramReady([] { return !IsWorkListBuildPending() && IsProgramQuiet(); }, "fine work built");
        f.fine = ReadWorkDisplay();
        f.progressGone = OnUi([] { return !GetProgressSnapshot().active && g_ProgressTitleText[0] == '\0'; });
        f.workDrawn = OnUi([] {
            std::vector<unsigned char> pixels(static_cast<size_t>(g_ViewImageBytes), 0);
            if (pixels.empty() || !ReadViewPixels(UI_GL_RGB, pixels.data())) return 0;
            const unsigned char* middle =
                &pixels[size_t(g_ViewHeight / 2) * g_ViewRowBytes + size_t(g_ViewWidth / 2) * 3];
            const unsigned char* corner = &pixels[size_t(2) * g_ViewRowBytes + 2 * 3];
            return int(std::memcmp(middle, corner, 3) != 0);
        });
        f.fineMb = ResidentMb();

        // A work defined while another is still being built: the newer one is shown, built whole at its
        // coarse pitch, and the memory of the fine works goes back to the system.
        OnUi([] {
            SetWorkListBlockAllowance(0);
            return 1;
        });
        DefineByTwoPoints(0.1);
        f.secondWaits = WaitFor([] { return IsBuildShown(); });
        f.newerNodes = DefineByTwoPoints(0.5);
        f.newerBuiltWhole = WaitFor([] { return !IsWorkListBuildPending() && IsProgramQuiet(); });
        f.newer = ReadWorkDisplay();
        f.newerMb = ResidentMb();
        std::printf("resident memory: %.0f MB with the fine work, %.0f MB with the coarse one\n", f.fineMb, f.newerMb);

        // The program is closed while a fine work is being built.
        DefineByTwoPoints(0.1);
        f.lastWaits = WaitFor([] { return IsBuildShown(); });
    });
    SetWorkListBlockAllowance(-1);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(f.ready, 1);
    EXPECT_EQ(f.shownAtStart, 1) << "the progress display does not show the build";
    EXPECT_EQ(f.keyTurnedTheView, 1) << "a key typed while the work is built did not turn the view";
    EXPECT_EQ(f.minimised, 1);
    EXPECT_EQ(f.repaintedAfterRestore, 1) << "the restored frame was not painted while the work is built";
    EXPECT_EQ(f.stillWaitingAfterRestore, 1);
    EXPECT_EQ(f.progressFollowed, 1) << "the progress did not count the blocks compiled";
    ASSERT_EQ(f.finished, 1);
    EXPECT_EQ(f.fine.nodesX, 1001);
    EXPECT_EQ(f.fine.marked, 0);
    EXPECT_GT(f.fine.triangles, 0);
    EXPECT_EQ(f.progressGone, 1);
    EXPECT_EQ(f.workDrawn, 1) << "the middle of the view does not show the work";
    EXPECT_EQ(f.secondWaits, 1);
    EXPECT_EQ(f.newerNodes, 201);
    EXPECT_EQ(f.newerBuiltWhole, 1);
    EXPECT_EQ(f.newer.nodesX, 201);
    EXPECT_EQ(f.newer.marked, 0);
    EXPECT_GT(f.newer.triangles, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The fine work's rays alone take some 40 MB. (The sanitizers' allocators hold freed memory back,
    // so the resident size tells nothing there.)
    EXPECT_LT(f.newerMb, f.fineMb - 20.0) << f.fineMb << " MB with the fine work, " << f.newerMb << " MB after";
#endif
    EXPECT_EQ(f.lastWaits, 1);
}

}  // namespace
