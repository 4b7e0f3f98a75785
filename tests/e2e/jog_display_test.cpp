// The jog buttons of the status panel held with the real mouse on an X display. JogUnderXvfb starts
// this program again under xvfb-run with QUMBRA_JOG_UNDER_XVFB=1; there xdotool presses the Z "+"
// button and holds it until the repeat has begun and the panel on the screen has shown the axis move,
// then lets go: the jog ends at the release (no over-stroke, the axis stands still from then on). A
// plain click on Z "-" moves one increment. With QUMBRA_WINDOW_PICTURES set to a folder, pictures of
// the axis cell taken while the button is held are kept there.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/panel_clicks.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/machine/simulation_services.h"
#include "platform/ui/message_box.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/xvfb_rerun.h"
#include "view/status_panel.h"

namespace {

const char kInnerVariable[] = "QUMBRA_JOG_UNDER_XVFB";

TEST(JogUnderXvfb, AHeldJogEndsAtTheRelease)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "JogOnDisplay.*", 1);
}

// --- The inner run -----------------------------------------------------------------------------------

double ControlPointZ()
{
    double z = 0.0;
    OnUiThread([&] { z = g_ControlPoint.axis[2]; });
    return z;
}

int JogTimerRuns()
{
    int runs = 0;
    OnUiThread([&] { runs = g_JogTimer != 0; });
    return runs;
}

// A panel cell's rectangle on the screen.
ScreenRect CellOnScreen(int cell)
{
    ScreenRect r;
    OnUiThread([&] {
        const UiRect& c = g_StatusPanelCells[cell];
        int x = 0, y = 0;
        GetFltkClientOrigin(g_MainWindow, &x, &y);
        r = ScreenRect{x + c.left, y + c.top, c.right - c.left, c.bottom - c.top};
    });
    return r;
}

// What the screen shows in r, read at once through a connection of the watcher's own (quick enough
// to look twice while the held button moves the axis).
struct ScreenReader {
    Display* display = XOpenDisplay(nullptr);
    ~ScreenReader()
    {
        if (display != nullptr) XCloseDisplay(display);
    }
    std::string Read(const ScreenRect& r) const
    {
        if (display == nullptr || r.w <= 0 || r.h <= 0) return "";
        XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, static_cast<unsigned>(r.w),
                                  static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
        if (image == nullptr) return "";
        std::string pixels;
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) pixels += std::to_string(XGetPixel(image, x, y)) + ",";
        }
        XDestroyImage(image);
        return pixels;
    }
};

TEST(JogOnDisplay, HeldZPlusEndsAtTheReleaseAndShowsTheAxisMoving)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (JogUnderXvfb starts it)";
    DemoFolder demo(0);
    InFolder inside(demo.folder.path);
    const char* pictures = std::getenv("QUMBRA_WINDOW_PICTURES");
    const std::string shots = pictures != nullptr ? pictures : "";
    double start = 0.0, repeated = 0.0, atRelease = 0.0, later = 0.0, clicked = 0.0, beforeClick = 0.0;
    int shownMoving = 0, stopped = 0, boxes = -1, overtravel = 0;
    const int exitCode = RunProgramWatching([&] {
        OnUiThread([] {
            ClearShownMessageBoxes();
            for (int i = 0; i < 8; ++i) PresetMessageBoxAnswer(IDOK);  // an alarm must not hold the test
        });
        const ScreenRect plus = CellOnScreen(CELL_AXIS_PLUS + 2);
        const ScreenRect value = CellOnScreen(CELL_AXIS_VALUE + 2);
        start = ControlPointZ();
        Xdotool("mousemove " + std::to_string(plus.x + plus.w / 2) + " " + std::to_string(plus.y + plus.h / 2));
        Xdotool("mousedown 1");
        // The repeat begins after half a second; from then on the axis moves tick by tick, and the cell
        // on the screen must show it while the button is still held.
        for (int i = 0; i < 24000 && ControlPointZ() < start + 0.004; ++i) SleepMs(5);
        repeated = ControlPointZ();
        {
            const ScreenReader screen;
            std::string previous = screen.Read(value);
            for (int k = 0; k < 200 && !shownMoving; ++k) {
                const std::string now = screen.Read(value);
                shownMoving = !now.empty() && !previous.empty() && now != previous;
                previous = now;
            }
        }
        if (pictures != nullptr) SaveScreenPart(value, shots + "/jog_held.png");
        Xdotool("mouseup 1");
        for (int i = 0; i < 24000 && JogTimerRuns(); ++i) SleepMs(5);
        stopped = !JogTimerRuns();
        atRelease = ControlPointZ();
        // Some rounds of the loop later the axis still stands where the release left it.
        for (int i = 0; i < 20; ++i) later = ControlPointZ();
        OnUiThread([&] {
            boxes = CountShownMessageBoxes();
            overtravel = g_OvertravelAxis >= 0;
        });
        // A plain click on Z "-": one least increment.
        const ScreenRect minus = CellOnScreen(CELL_AXIS_MINUS + 2);
        beforeClick = ControlPointZ();
        Xdotool("mousemove " + std::to_string(minus.x + minus.w / 2) + " " + std::to_string(minus.y + minus.h / 2) +
                " click 1");
        for (int i = 0; i < 24000 && std::fabs(ControlPointZ() - beforeClick) < 0.0005; ++i) SleepMs(5);
        for (int i = 0; i < 24000 && JogTimerRuns(); ++i) SleepMs(5);
        clicked = ControlPointZ();
        OnUiThread([] { ClearMessageBoxPresets(); });
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(repeated, start + 0.004) << "the held button never repeated";
    EXPECT_EQ(shownMoving, 1) << "the axis cell on the screen did not change while the button was held";
    EXPECT_EQ(stopped, 1) << "the jog's timer still ran after the release";
    EXPECT_EQ(later, atRelease) << "the axis moved on after the release";
    EXPECT_EQ(boxes, 0) << "an alarm came (the jog ran on to an over-stroke?)";
    EXPECT_EQ(overtravel, 0);
    EXPECT_NEAR(clicked, beforeClick - 0.001, 1e-9) << "a click did not move one increment";
}

}  // namespace
