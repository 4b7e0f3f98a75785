// The painting commands on a real X display. PaintingUnderXvfb starts this program again under xvfb-run
// with QUMBRA_PAINTING_UNDER_XVFB=1; the PaintingOnDisplay tests run only there: dialog 219 shows each
// pen's swatch in the pen's colour and a click on a swatch (real X input from xdotool) ticks its pen;
// the program shows the box work, the paint-all command is chosen, and the view saved afterwards shows
// the paint colour on the work where it showed the work colour before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/command_line.h"
#include "app/painting_commands.h"
#include "app/startup.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_ids_work_save_painting.h"
#include "resources/dialog_templates.h"
#include "resources/menu_command_ids.h"
#include "tests/e2e/program_watch.h"
#include "tests/png_picture.h"
#include "tests/scoped_temp_folder.h"
#include "tests/xvfb_rerun.h"
#include "view/image_capture.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

const char kInnerVariable[] = "QUMBRA_PAINTING_UNDER_XVFB";

TEST(PaintingUnderXvfb, ShowsSwatchesAndThePaint)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable);
    if (!skip.empty()) GTEST_SKIP() << skip;
    // One display per run: the program's start makes its cursors on a display of its own.
    CheckTestsUnderXvfb(kInnerVariable, "PaintingOnDisplay.SwatchesShowThePenColoursAndTickTheirPen", 1);
    CheckTestsUnderXvfb(kInnerVariable, "PaintingOnDisplay.PaintAllShowsThePaintColourInTheSavedView", 1);
}

// --- The inner runs ----------------------------------------------------------------------------------

int Near(const unsigned char* p, unsigned colour)
{
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return std::abs(p[0] - r) < 30 && std::abs(p[1] - g) < 30 && std::abs(p[2] - b) < 30;
}

void RunLoopFor(unsigned ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) RunUiLoopOnce(20, 1, nullptr);
}

TEST(PaintingOnDisplay, SwatchesShowThePenColoursAndTickTheirPen)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PaintingUnderXvfb starts it)";
    ASSERT_EQ(OpenFltkDisplay(), 1);
    ASSERT_EQ(StartEventCore(GetFltkBackend()), 1);
    // Fifteen colours far apart: pen n gets red 16 n, green 255 - 16 n, blue 8 n.
    for (int pen = 1; pen <= 15; ++pen)
        g_PenColours[pen] = static_cast<unsigned>(16 * pen) | static_cast<unsigned>(255 - 16 * pen) << 8 |
                            static_cast<unsigned>(8 * pen) << 16;
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_CLEAR_PEN_COLOURS);
    ASSERT_NE(dialogTemplate, nullptr);
    WindowHandle dialog = CreateModelessDialog(dialogTemplate, nullptr, ClearPenColourDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    MoveUiWindow(dialog, 100, 100, dialogTemplate->width, dialogTemplate->height);
    ShowUiWindow(dialog, SW_SHOW);
    RunLoopFor(300);
    SyncFltkDisplay();
    int originX = 0, originY = 0;
    ASSERT_EQ(GetFltkClientOrigin(dialog, &originX, &originY), 1);

    ScopedTempFolder folder{"qumbra_swatches_"};
    const std::string shotPath = folder.File("dialog.png");
    ASSERT_EQ(std::system(("import -window root '" + shotPath + "' 2> /dev/null").c_str()), 0);
    Picture shot;
    ASSERT_EQ(ReadPng(shotPath, &shot), 1);
    for (int pen = 1; pen <= 15; ++pen) {
        const int id = kClearPenSwatchIds[pen - 1];
        const DialogItemTemplate* item = nullptr;
        for (int i = 0; i < dialogTemplate->itemCount; ++i) {
            if (dialogTemplate->items[i].id == id) item = &dialogTemplate->items[i];
        }
        ASSERT_NE(item, nullptr);
        const int x = originX + (item->rect.left + item->rect.right) / 2;
        const int y = originY + (item->rect.top + item->rect.bottom) / 2;
        const unsigned char* p = shot.At(x, y);
        EXPECT_TRUE(Near(p, g_PenColours[pen]))
            << "pen " << pen << " shows " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }

    // A click on pen 9's swatch ticks pen 9.
    const DialogItemTemplate* swatch9 = nullptr;
    for (int i = 0; i < dialogTemplate->itemCount; ++i) {
        if (dialogTemplate->items[i].id == kClearPenSwatchIds[8]) swatch9 = &dialogTemplate->items[i];
    }
    const int x = originX + (swatch9->rect.left + swatch9->rect.right) / 2;
    const int y = originY + (swatch9->rect.top + swatch9->rect.bottom) / 2;
    std::atomic<int> clicked{0};
    std::thread tool([&] {
        std::system(
            ("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 > /dev/null 2>&1").c_str());
        clicked = 1;
    });
    for (int i = 0; i < 500 && (!clicked || IsDialogButtonChecked(dialog, kClearPenCheckIds[8]) != BST_CHECKED); ++i)
        RunUiLoopOnce(20, 1, nullptr);
    tool.join();
    EXPECT_EQ(IsDialogButtonChecked(dialog, kClearPenCheckIds[8]), BST_CHECKED);
    EXPECT_EQ(g_ClearPenFlags[8], 1);
    DestroyUiWindow(dialog);
    StopEventCore();
    CloseFltkDisplay();
}

const UiBackend* OpenDisplay(int silent)
{
    if (silent || !OpenFltkDisplay()) return nullptr;
    return GetFltkBackend();
}

// Pixels of the paint colour (orange (255, 127, 0) by default, lit) and of the work colour (bluish) in
// the 60 x 60 middle of a picture.
struct Middle {
    int paint = 0, work = 0;
};

Middle CountMiddle(const Picture& picture)
{
    Middle m;
    for (int y = picture.height / 2 - 30; y < picture.height / 2 + 30; ++y) {
        for (int x = picture.width / 2 - 30; x < picture.width / 2 + 30; ++x) {
            const unsigned char* p = picture.At(x, y);
            m.paint += p[0] >= 120 && p[0] > p[2] + 60;
            m.work += p[2] >= 120 && p[2] > p[0] + 40;
        }
    }
    return m;
}

struct PaintFacts {
    int stage = 0;  // 0 waiting for the work, 1 painted, 2 seen
    int defined = 0, sampled = 0, loadSent = 0;
    Middle before, after;
    std::string image;
};
PaintFacts g_Facts;

int WorkDrawn()
{
    const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    return g_WorkDefined == 1 && work->nodeCountX > 1 && g_WorkListRebuild != nullptr &&
           g_WorkListRebuild[work->currentLevel] == 0;
}

intptr_t WatchPainting(void*)
{
    if (!IsProgramFrameUp()) return 0;
    g_Facts.defined = g_WorkDefined;
    if (g_WorkDefined <= 0 && !g_Facts.loadSent) {
        // A 100 x 80 x 25 box, loaded as the start-up automation loads a -D box. The program starts
        // without -D, so no automation thread reads these command-line values meanwhile.
        g_Facts.loadSent = 1;
        const double maxCorner[3] = {100, 80, 0}, minCorner[3] = {0, 0, -25};
        for (int i = 0; i < 3; ++i) {
            g_InitialSizeMaxCorner[i] = maxCorner[i];
            g_InitialSizeMinCorner[i] = minCorner[i];
        }
        g_CmdWorkKind = CMD_WORK_BOX;
        g_CmdWorkGiven = 1;
        g_WorkFilePath[0] = '\0';
        SendUiMessage(g_MainWindow, WM_COMMAND, IDM_LOAD_WORK, 0);
        g_CmdWorkGiven = 0;
        return 0;
    }
    if (!WorkDrawn()) return 0;
    ++g_Facts.sampled;
    const std::string name = g_Facts.image + std::to_string(g_Facts.stage);
    if (SaveViewImage(name.c_str()) != 1) return 0;
    Picture picture;
    if (ReadPng(name + ".PNG", &picture) != 1) return 0;
    const Middle middle = CountMiddle(picture);
    if (g_Facts.stage == 0) {
        g_Facts.before = middle;
        if (middle.work < 100) return 0;  // the view is not centred on the work yet
        g_Facts.before = middle;
        g_SoundOn = 0;
        SendUiMessage(g_MainWindow, WM_COMMAND, IDM_PAINT_ALL, 0);
        g_Facts.stage = 1;
        return 0;
    }
    g_Facts.after = middle;
    if (middle.paint < 100) return 0;
    g_Facts.stage = 2;
    return 1;
}

TEST(PaintingOnDisplay, PaintAllShowsThePaintColourInTheSavedView)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PaintingUnderXvfb starts it)";
    ScopedTempFolder folder{"qumbra_paint_view_"};
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"})
        ASSERT_EQ(std::system(("cp '" + demo + name + "' '" + folder.path + "/'").c_str()), 0);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    g_Facts = PaintFacts{};
    g_Facts.image = folder.File("view");
    std::atomic<int> done{0};
    std::thread watcher([&] {
        for (int i = 0; i < 3000 && !done; ++i) {
            SleepMs(10);
            if (RunOnUiThread(WatchPainting, nullptr)) done = 1;
        }
        CloseProgramFrame();
    });
    const int exitCode = RunProgram("-Iqumbra.ini", SW_SHOWNORMAL, OpenDisplay);
    watcher.join();
    CloseFltkDisplay();
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(g_Facts.stage, 2) << "stage " << g_Facts.stage << ", defined " << g_Facts.defined << ", samples "
                                << g_Facts.sampled << ", before: paint " << g_Facts.before.paint << ", work "
                                << g_Facts.before.work << "; after: paint " << g_Facts.after.paint << ", work "
                                << g_Facts.after.work;
    EXPECT_EQ(g_Facts.before.paint, 0);
    EXPECT_GT(g_Facts.before.work, 100);
    EXPECT_LT(g_Facts.after.work, 10) << "the painted work no longer shows the work colour";
}

}  // namespace
