// Dialogs on a real X display. FltkDialogsUnderXvfb starts this program again under xvfb-run with
// QUMBRA_FLTK_DIALOGS_UNDER_XVFB=1; the FltkBackend tests run only there: colour swatches, panel cells
// and a recorded drawing read back from a screenshot; the user's mouse and keys (real X input from
// xdotool) on the dialog's surface, a slider, edits and a held key; and the display's window count
// when another X client opens a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/window_drawing.h"
#include "tests/png_picture.h"
#include "tests/scoped_temp_folder.h"
#include "tests/xvfb_rerun.h"
#include "tests/test_waits.h"

namespace {

const char kInnerVariable[] = "QUMBRA_FLTK_DIALOGS_UNDER_XVFB";

TEST(FltkDialogsUnderXvfb, ShowColoursCellsAndDrawing)
{
    if (IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "this is the run under Xvfb";
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    CheckTestsUnderXvfb(kInnerVariable, "FltkBackend.ShowsColoursCellsAndDrawing", 1);
}

TEST(FltkDialogsUnderXvfb, TakeTheUsersInput)
{
    if (IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "this is the run under Xvfb";
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    CheckTestsUnderXvfb(kInnerVariable, "FltkBackend.TakesTheUsersInput", 1);
}

TEST(FltkDialogsUnderXvfb, CountOtherClientsWindows)
{
    if (IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "this is the run under Xvfb";
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    CheckTestsUnderXvfb(kInnerVariable, "FltkBackend.CountsOtherClientsWindows", 1);
}

// --- The inner run -----------------------------------------------------------------------------------

enum {
    kNotifySwatch = 1030,  // red, reports clicks
    kPlainSwatch = 1031,   // the colour in g_Dialog.plainColour
    kLabel = 1032,
    kFieldX = 1290,
    kFieldY = 1291,
    kSlider = 1449,
    kEditorButton = 1015,
};

const DialogItemTemplate kItems[] = {
    {kNotifySwatch, DIALOG_ITEM_STATIC, {10, 10, 40, 30}, "", DIALOG_ITEM_NOTIFY},
    {kPlainSwatch, DIALOG_ITEM_STATIC, {50, 10, 80, 30}, "", 0},
    {kLabel, DIALOG_ITEM_STATIC, {90, 10, 200, 30}, "Pen", 0},
    {kFieldX, DIALOG_ITEM_EDIT, {10, 40, 100, 62}, "", 0},
    {kFieldY, DIALOG_ITEM_EDIT, {110, 40, 200, 62}, "", 0},
    {kSlider, DIALOG_ITEM_SLIDER, {10, 70, 210, 95}, nullptr, 0},
    {kEditorButton, DIALOG_ITEM_BUTTON, {260, 8, 350, 34}, "Editor", 0},
};
// No default button: Return sends IDOK. The surface below the slider is free for the mouse (left) and
// the drawing (right).
const DialogTemplate kTemplate = {
    214, "工具表示 / tools", 360, 300, kItems, static_cast<int>(sizeof(kItems) / sizeof(kItems[0])), WS_VISIBLE};

const UiRect kBigRect = {220, 110, 350, 290};

struct DialogRecord {
    unsigned plainColour = 0x00FF00;
    std::vector<UiMessage> messages;  // mouse, command and slider messages, UI thread
};
DialogRecord g_Dialog;

intptr_t DialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_INITDIALOG: SetDialogSliderRange(dialog, kSlider, 0, 10); return 1;
    case WM_CTLCOLORSTATIC:
        if (lParam == kNotifySwatch) return MakeSolidBrushAnswer(0x0000FF);
        if (lParam == kPlainSwatch) return MakeSolidBrushAnswer(g_Dialog.plainColour);
        return 0;
    case WM_COMMAND:
        if (LowWord(wParam) == kFieldX && HighWord(wParam) == EN_KILLFOCUS)
            SetDialogItemText(dialog, kFieldX, "102.500");
        g_Dialog.messages.push_back(UiMessage{dialog, message, wParam, lParam});
        return 1;
    case WM_HSCROLL:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL: g_Dialog.messages.push_back(UiMessage{dialog, message, wParam, lParam}); return 1;
    default: return 0;
    }
}

// A limit no display that works comes near, even on a loaded machine.
const unsigned kNeverMs = 120000;

int RunLoopUntil(const std::function<int()>& done, unsigned limitMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < end) RunUiLoopOnce(20, 1, nullptr);
    return done();
}

// Runs xdotool with args while the UI thread goes on taking its events. Returns its exit status.
int RunXdotool(const std::string& args)
{
    std::atomic<int> done{0};
    int status = -1;
    std::thread tool([&] {
        status = std::system(("xdotool " + args + " > /dev/null 2>&1").c_str());
        done = 1;
    });
    RunLoopUntil([&] { return done.load(); }, test_waits::kHangGuardMs);
    tool.join();
    return status;
}

class FltkBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb through FltkDialogsUnderXvfb";
        ASSERT_EQ(OpenFltkDisplay(), 1);
        ASSERT_EQ(StartEventCore(GetFltkBackend()), 1);
        g_Dialog = DialogRecord();
        dialog_ = CreateModelessDialog(&kTemplate, nullptr, DialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        MoveUiWindow(dialog_, 100, 100, kTemplate.width, kTemplate.height);
        RunLoopUntil([] { return 0; }, 300);
        SyncFltkDisplay();
        ASSERT_EQ(GetFltkClientOrigin(dialog_, &originX_, &originY_), 1);
    }
    void TearDown() override
    {
        if (!IsUnderXvfb(kInnerVariable)) return;
        StopEventCore();
        CloseFltkDisplay();
    }

    // The messages of one kind the procedure got, in order.
    std::vector<UiMessage> Messages(unsigned message) const
    {
        std::vector<UiMessage> found;
        for (const UiMessage& m : g_Dialog.messages) {
            if (m.message == message) found.push_back(m);
        }
        return found;
    }
    int SawCommand(int id, unsigned code) const
    {
        for (const UiMessage& m : Messages(WM_COMMAND)) {
            if (static_cast<int>(LowWord(m.wParam)) == id && HighWord(m.wParam) == code) return 1;
        }
        return 0;
    }
    // A left click (or more) at the dialog's client point, by xdotool.
    void Click(int x, int y, int repeat = 1)
    {
        ASSERT_EQ(RunXdotool("mousemove " + std::to_string(originX_ + x) + " " + std::to_string(originY_ + y) +
                             " click --repeat " + std::to_string(repeat) + " --delay 60 1"),
                  0);
    }
    int Screenshot(const std::string& path, Picture* picture)
    {
        for (int k = 0; k < 20; ++k) RunUiLoopOnce(10, 1, nullptr);
        SyncFltkDisplay();
        if (std::system(("import -window root '" + path + "' 2> /dev/null").c_str()) != 0) return 0;
        int read = ReadPng(path, picture);
        std::remove(path.c_str());
        return read;
    }

    WindowHandle dialog_ = nullptr;
    int originX_ = 0;
    int originY_ = 0;
};

int Near(const unsigned char* p, int r, int g, int b)
{
    return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
}

// 1 when a pixel of the colour lies within radius of the point.
int FindColourNear(const Picture& shot, int x, int y, int radius, int r, int g, int b)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (Near(shot.At(x + dx, y + dy), r, g, b)) return 1;
        }
    }
    return 0;
}

TEST_F(FltkBackend, ShowsColoursCellsAndDrawing)
{
    UiRect cell = {10, 110, 100, 134};
    DrawPanelStatusText(dialog_, 0, &cell, "\t1-st", SBT_POPOUT, 0x000000, 0xFFFFFF);
    DrawingHandle d = BeginUiDrawing(dialog_, 0);
    FillUiRect(d, &kBigRect, 0x000000);
    SelectUiPen(d, PS_SOLID, 0xFFFFFF);
    DrawUiLine(d, 230, 120, 340, 120);
    SetUiClipRect(d, &kBigRect);
    DrawUiLine(d, 150, 135, 340, 135);  // only its part inside the big rectangle shows
    SetUiClipRect(d, nullptr);
    DrawUiArc(d, 300, 240, 30, 90.0, 90.0);  // from the top point to the left point
    SelectUiPen(d, PS_DOT, 0xC0C0C0);
    DrawUiLine(d, 235, 140, 235, 280);
    const UiPoint triangle[3] = {{250, 200}, {300, 200}, {275, 150}};
    SelectUiPen(d, PS_NULL, 0);
    FillUiPolygon(d, triangle, 3, 0x808080);
    SetUiTextColour(d, 0x0000FF);
    SetUiFontHeight(d, 20);
    const UiRect pocket = {220, 255, 350, 289};
    DrawUiText(d, &pocket, "Used 使用中", DT_CENTER | DT_VCENTER);
    ASSERT_EQ(EndUiDrawing(d), 1);

    ScopedTempFolder folder;
    Picture shot;
    ASSERT_EQ(Screenshot(folder.File("dialog.png"), &shot), 1);
    auto at = [&](int x, int y) { return shot.At(originX_ + x, originY_ + y); };
    EXPECT_TRUE(Near(at(25, 20), 255, 0, 0)) << "the swatch shows the procedure's red";
    EXPECT_TRUE(Near(at(65, 20), 0, 255, 0));
    const unsigned char* background = at(150, 200);
    EXPECT_FALSE(Near(background, 0, 0, 0));
    EXPECT_TRUE(Near(at(225, 180), 0, 0, 0)) << "the big rectangle is black";
    EXPECT_TRUE(Near(at(300, 120), 255, 255, 255)) << "a white line";
    EXPECT_TRUE(Near(at(300, 135), 255, 255, 255));
    EXPECT_FALSE(Near(at(180, 135), 255, 255, 255)) << "the clip cuts the line outside the rectangle";
    EXPECT_TRUE(FindColourNear(shot, originX_ + 300 - 21, originY_ + 240 - 21, 2, 255, 255, 255)) << "the arc";
    EXPECT_FALSE(FindColourNear(shot, originX_ + 300 + 21, originY_ + 240 + 21, 3, 255, 255, 255)) << "only a quarter";
    EXPECT_TRUE(Near(at(275, 190), 128, 128, 128)) << "the grey triangle";
    int dotted = 0, dark = 0;
    for (int y = 140; y < 180; ++y) {
        if (Near(at(235, y), 192, 192, 192))
            ++dotted;
        else if (Near(at(235, y), 0, 0, 0))
            ++dark;
    }
    EXPECT_GT(dotted, 5);
    EXPECT_GT(dark, 5) << "the dotted line has gaps";
    int red = 0;
    for (int y = pocket.top; y < pocket.bottom; ++y) {
        for (int x = pocket.left; x < pocket.right; ++x) red += Near(at(x, y), 255, 0, 0);
    }
    EXPECT_GT(red, 20) << "the red text";
    int cellText = 0;
    for (int y = cell.top + 2; y < cell.bottom - 2; ++y) {
        for (int x = cell.left + 2; x < cell.right - 2; ++x) cellText += Near(at(x, y), 0, 0, 0);
    }
    EXPECT_GT(cellText, 5) << "the panel cell's text";

    // The procedure's colour is asked again when the dialog is drawn again.
    g_Dialog.plainColour = 0xFF0000;
    InvalidateUiWindow(dialog_, 1);
    ASSERT_EQ(Screenshot(folder.File("again.png"), &shot), 1);
    EXPECT_TRUE(Near(at(65, 20), 0, 0, 255));
}

TEST_F(FltkBackend, TakesTheUsersInput)
{
    // The surface: press, release, move, double click and wheel, in client coordinates.
    Click(100, 200);
    ASSERT_TRUE(RunLoopUntil([&] { return Messages(WM_LBUTTONUP).size() == 1; }, test_waits::kHangGuardMs));
    std::vector<UiMessage> downs = Messages(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(LowWord(static_cast<uintptr_t>(downs[0].lParam)), 100u);
    EXPECT_EQ(HighWord(static_cast<uintptr_t>(downs[0].lParam)), 200u);
    ASSERT_EQ(RunXdotool("mousemove " + std::to_string(originX_ + 120) + " " + std::to_string(originY_ + 210)), 0);
    EXPECT_TRUE(RunLoopUntil(
        [&] {
            for (const UiMessage& m : Messages(WM_MOUSEMOVE)) {
                if (m.lParam == MakeLParam(120, 210)) return 1;
            }
            return 0;
        },
        test_waits::kHangGuardMs));
    Click(100, 200, 2);
    ASSERT_TRUE(RunLoopUntil([&] { return Messages(WM_LBUTTONUP).size() == 3; }, test_waits::kHangGuardMs));
    EXPECT_EQ(Messages(WM_LBUTTONDOWN).size(), 2u);
    EXPECT_EQ(Messages(WM_LBUTTONDBLCLK).size(), 1u) << "the second press of a double click";
    ASSERT_EQ(RunXdotool("click 4"), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return Messages(WM_MOUSEWHEEL).size() == 1; }, test_waits::kHangGuardMs));
    EXPECT_EQ(SignedHighWord(Messages(WM_MOUSEWHEEL)[0].wParam), 120);

    // Controls take their own clicks; a plain static lets the click through to the surface.
    g_Dialog.messages.clear();
    Click(300, 20);
    Click(25, 20);
    Click(65, 20);
    EXPECT_TRUE(RunLoopUntil([&] { return Messages(WM_LBUTTONUP).size() == 1; }, test_waits::kHangGuardMs));
    EXPECT_TRUE(SawCommand(kEditorButton, BN_CLICKED));
    EXPECT_TRUE(SawCommand(kNotifySwatch, STN_CLICKED));
    ASSERT_EQ(Messages(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Messages(WM_LBUTTONDOWN)[0].lParam, MakeLParam(65, 20));

    // The slider: a press beside the thumb pages, the arrow keys move a line, the thumb drags.
    g_Dialog.messages.clear();
    Click(150, 82);
    ASSERT_TRUE(RunLoopUntil([&] { return Messages(WM_HSCROLL).size() == 2; }, test_waits::kHangGuardMs));
    EXPECT_EQ(LowWord(Messages(WM_HSCROLL)[0].wParam), TB_PAGEDOWN);
    EXPECT_EQ(LowWord(Messages(WM_HSCROLL)[1].wParam), TB_ENDTRACK);
    EXPECT_EQ(GetDialogSliderPosition(dialog_, kSlider), 2);
    ASSERT_EQ(RunXdotool("key Left"), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return Messages(WM_HSCROLL).size() == 4; }, test_waits::kHangGuardMs));
    EXPECT_EQ(LowWord(Messages(WM_HSCROLL)[2].wParam), TB_LINEUP);
    EXPECT_EQ(GetDialogSliderPosition(dialog_, kSlider), 1);
    g_Dialog.messages.clear();
    const std::string thumbY = " " + std::to_string(originY_ + 82);
    const int thumbX = originX_ + 10 + (200 - 11) / 10 + 5;  // the thumb's middle at position 1
    ASSERT_EQ(RunXdotool("mousemove " + std::to_string(thumbX) + thumbY + " mousedown 1"), 0);
    ASSERT_EQ(RunXdotool("mousemove " + std::to_string(thumbX + 60) + thumbY), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return !Messages(WM_HSCROLL).empty(); }, test_waits::kHangGuardMs));
    EXPECT_EQ(LowWord(Messages(WM_HSCROLL)[0].wParam), TB_THUMBTRACK);
    EXPECT_EQ(GetDialogSliderPosition(dialog_, kSlider), 4);
    ASSERT_EQ(RunXdotool("mousemove " + std::to_string(thumbX + 95) + thumbY + " mouseup 1"), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return LowWord(Messages(WM_HSCROLL).back().wParam) == TB_ENDTRACK; },
                             test_waits::kHangGuardMs));
    std::vector<UiMessage> drag = Messages(WM_HSCROLL);
    ASSERT_GE(drag.size(), 3u);
    EXPECT_EQ(LowWord(drag[drag.size() - 2].wParam), TB_THUMBPOSITION);
    EXPECT_EQ(SignedHighWord(drag[drag.size() - 2].wParam), 6) << "where the thumb was let go";
    EXPECT_EQ(GetDialogSliderPosition(dialog_, kSlider), 6);

    // An edit that loses the focus says so; Return without a default button is IDOK.
    g_Dialog.messages.clear();
    SetDialogItemText(dialog_, kFieldX, "100+2.5");
    Click(55, 51);
    Click(155, 51);
    ASSERT_TRUE(RunLoopUntil([&] { return SawCommand(kFieldX, EN_KILLFOCUS); }, test_waits::kHangGuardMs));
    char text[32];
    GetDialogItemText(dialog_, kFieldX, text, sizeof(text));
    EXPECT_STREQ(text, "102.500");
    EXPECT_EQ(GetDialogItemFocus(dialog_), kFieldY);
    ASSERT_EQ(RunXdotool("key Return"), 0);
    EXPECT_TRUE(RunLoopUntil([&] { return SawCommand(IDOK, BN_CLICKED); }, test_waits::kHangGuardMs));

    // A key held while the dialog has the focus.
    ASSERT_EQ(RunXdotool("keydown y"), 0);
    EXPECT_TRUE(RunLoopUntil([] { return IsUiKeyDown('Y'); }, test_waits::kHangGuardMs));
    ASSERT_EQ(RunXdotool("keyup y"), 0);
    EXPECT_TRUE(RunLoopUntil([] { return !IsUiKeyDown('Y'); }, test_waits::kHangGuardMs));
}

// Another client's window counts while it is there and no longer once it has gone. The other client
// lives until the test ends it: the counts wait for the windows the display reports, never for an
// amount of time (the limits only keep a display that never reports from hanging the test).
TEST_F(FltkBackend, CountsOtherClientsWindows)
{
    const int before = CountTopLevelWindows(nullptr);
    EXPECT_GE(before, 1);
    EXPECT_EQ(CountTopLevelWindows(dialog_), before - 1);
    const pid_t other = fork();
    if (other == 0) {
        execlp("xmessage", "xmessage", "another client", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(other, 0);
    const int appeared = RunLoopUntil([&] { return CountTopLevelWindows(nullptr) > before; }, kNeverMs);
    kill(other, SIGTERM);
    waitpid(other, nullptr, 0);
    ASSERT_TRUE(appeared);
    EXPECT_TRUE(RunLoopUntil([&] { return CountTopLevelWindows(nullptr) == before; }, kNeverMs)) << "it went again";
}

}  // namespace
