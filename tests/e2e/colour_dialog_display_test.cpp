// The colour dialog of the running program on a real X display: ColourDialogUnderXvfb starts this program
// again under xvfb-run; there the program shows the demo's work, the colour command opens the dialog, a
// red work colour is picked and OK pressed, and the next saved picture of the view shows the work red
// where it was the settings' blue-grey before.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/frame_window.h"
#include "app/startup.h"
#include "platform/os/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "tests/app/app_test_support.h"
#include "tests/e2e/program_watch.h"
#include "tests/png_picture.h"
#include "tests/xvfb_rerun.h"
#include "view/image_capture.h"
#include "view/view_window.h"
#include "work_model/work_values.h"
#include "tests/test_waits.h"
#include "work_model/work_state.h"

namespace {

const char kInnerVariable[] = "QUMBRA_COLOUR_DIALOG_UNDER_XVFB";

TEST(ColourDialogUnderXvfb, AChosenWorkColourShowsOnTheWork)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable);
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "ColourDialogOnDisplay.*", 1);
}

const UiBackend* OpenDisplay(int silent)
{
    if (silent || !OpenFltkDisplay()) return nullptr;
    return GetFltkBackend();
}

intptr_t IsWorkShown(void*) { return IsProgramFrameUp() && g_WorkDefined ? 1 : 0; }

// Paints the view now and saves it as path (".PNG" is added).
intptr_t SaveView(void* path)
{
    InvalidateUiWindow(g_ViewWindow, 0);
    UpdateUiWindow(g_ViewWindow);
    SyncFltkDisplay();
    return SaveViewImage(static_cast<const std::string*>(path)->c_str());
}

intptr_t OpenColourDialog(void*)
{
    PresetColourDialogAnswer(1, 0x000000FFu);  // red
    PresetDialogCommand(218, 1023);            // the work colour's button
    return PostUiMessage(g_MainWindow, WM_COMMAND, 32779, 0);
}

// The open colour dialog, null while there is none.
intptr_t FindColourDialog(void*)
{
    for (WindowHandle w : {GetUiForegroundWindow(), GetUiFocus()}) {
        if (w != nullptr && GetDialogTemplateId(w) == 218) return reinterpret_cast<intptr_t>(w);
    }
    return 0;
}

intptr_t PressOk(void* dialog) { return ClickDialogItem(static_cast<WindowHandle>(dialog), IDOK); }

// Pixels of the middle of the picture, where the fitted work lies, whose red or blue stands out.
void CountMiddle(const Picture& p, long* red, long* blue)
{
    *red = *blue = 0;
    for (int y = p.height * 2 / 5; y < p.height * 3 / 5; ++y) {
        for (int x = p.width * 2 / 5; x < p.width * 3 / 5; ++x) {
            const unsigned char* c = p.At(x, y);
            if (c[0] > c[2] + 40) ++*red;
            if (c[2] > c[0] + 40) ++*blue;
        }
    }
}

TEST(ColourDialogOnDisplay, PickedWorkColourIsDrawn)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (ColourDialogUnderXvfb starts it)";
    TempFolder folder;
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}) {
        std::system(("cp '" + demo + name + "' '" + folder.path + "/'").c_str());
    }
    InFolder inside(folder.path);
    const std::string before = folder.File("before"), after = folder.File("after");
    std::atomic<int> shown{0}, dialogFound{0};
    std::thread watcher([&] {
        shown = test_waits::WaitUntil([] { return RunOnUiThread(IsWorkShown, nullptr) != 0; }, 100);
        if (shown) {
            WaitForPostedMessages();  // the frame's first layout and paints
            RunOnUiThread(SaveView, const_cast<std::string*>(&before));
            RunOnUiThread(OpenColourDialog, nullptr);
            intptr_t dialog = 0;
            dialogFound =
                test_waits::WaitUntil([&] { return (dialog = RunOnUiThread(FindColourDialog, nullptr)) != 0; }, 50);
            if (dialogFound) RunOnUiThread(PressOk, reinterpret_cast<void*>(dialog));
            // Once the dialog is gone, the next call on the UI thread comes after its command applied the
            // colour.
            test_waits::WaitUntil([] { return RunOnUiThread(FindColourDialog, nullptr) == 0; }, 20);
            RunOnUiThread(SaveView, const_cast<std::string*>(&after));
        }
        CloseProgramFrame();
    });
    const int exitCode = RunProgram("-Iqumbra.ini -D(100,80,0,0,0,-25)", SW_SHOWNORMAL, OpenDisplay);
    watcher.join();
    CloseFltkDisplay();
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(shown.load(), 1);
    ASSERT_EQ(dialogFound.load(), 1);
    Picture first, second;
    ASSERT_EQ(ReadPng(before + ".PNG", &first), 1);
    ASSERT_EQ(ReadPng(after + ".PNG", &second), 1);
    long red = 0, blue = 0;
    CountMiddle(first, &red, &blue);
    const long pixels = static_cast<long>(first.width / 5) * (first.height / 5);
    // (The tool and the marks may stand over a few pixels of the work.)
    EXPECT_LT(red, pixels / 20);
    EXPECT_GT(blue, pixels / 2);
    CountMiddle(second, &red, &blue);
    EXPECT_GT(red, pixels / 2);
    EXPECT_LT(blue, pixels / 20);
}

}  // namespace
