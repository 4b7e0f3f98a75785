// The floating panels, the definition watch and the dialogs of the program's window on a real X
// display, with and without a window manager. PanelsUnderXvfb starts this program again under
// xvfb-run with QUMBRA_PANELS_UNDER_XVFB=1, once per case, the window-manager cases with openbox
// running on that display; the PanelsOnDisplay tests run the program there:
// - under a window manager the tool panel and the command menu name the frame as the window they are
//   transient for, stay above it when the view or the title bar is clicked, go with the frame when it
//   is minimised and come back with it, and the Display menu's checks follow them; Alt+? and Alt+/
//   typed while the view has the keyboard open the Version dialog, and a modal dialog takes back the
//   keyboard that a click on the frame's title bar gave the frame (Escape, Enter and Tab reach it);
// - without a window manager coming back to the program through the tool panel runs the definition
//   watch, and a menu open while the frame moves holds the watch until it closes;
//   an alarm box writes the alarm's text above the path, and it and a settings dialog take Escape
//   without a click; the two panels stand side by side however they are switched; Ctrl+P typed while
//   a run cuts writes tmp.png.
// QUMBRA_PANEL_PICTURES names a folder where the cases leave screenshots to look at.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../app/app_test_support.h"
#include "app/frame_window.h"
#include "app/run_control.h"
#include "app/startup.h"
#include "machine_setup/tools/definition_reload.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/tool_table.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/progress.h"
#include "platform/ui/run_flags.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/ui_backend.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/menu_command_ids.h"
#include "tests/e2e/program_watch.h"
#include "tests/e2e/zigzag_program.h"
#include "tests/e2e/window_watch.h"
#include "tests/png_picture.h"
#include "tests/xvfb_rerun.h"
#include "view/tool_panel.h"
#include "view/view_window.h"

namespace {

const char kInnerVariable[] = "QUMBRA_PANELS_UNDER_XVFB";
const char kReloadMessage[] = "工具設定ファイルが更新されているので読み込みます。";
const int kMenuBarHeight = 26;  // the frame's menu bar, above its client area
const char kPanelsShown[] = "\n[Save]\nX=30\nY=20\nWIDE=900\nHEIGHT=660\nSHOW=1\nVIEW_T=1\nVIEW_P=1\n";

void CheckOnDisplay(const char* filter)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool", "xprop"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, filter, 1);
}

void CheckWithWindowManager(const char* filter)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool", "xprop", "xwininfo", "xev", "openbox"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder logs;
    std::string output;
    const int status =
        RunSelfUnderXvfbWithWindowManager(kInnerVariable, filter, logs.path, logs.File("inner.log"), &output);
    std::printf("%s\n", output.c_str());
    ExpectInnerRunPassed(status, output, 1);
}

TEST(PanelsUnderXvfb, PanelsStayAboveTheFrameUnderAWindowManager)
{
    CheckWithWindowManager("PanelsOnDisplay.AboveTheFrameThroughClicksMinimiseAndRestore");
}
TEST(PanelsUnderXvfb, ComingBackThroughTheToolPanelRunsTheWatch)
{
    CheckOnDisplay("PanelsOnDisplay.ToolPanelActivationRunsTheWatch");
}
TEST(PanelsUnderXvfb, AMenuHoldsTheWatchBack) { CheckOnDisplay("PanelsOnDisplay.MenuHoldsTheWatchUntilItCloses"); }
TEST(PanelsUnderXvfb, DialogsWithoutAWindowManager)
{
    CheckOnDisplay("PanelsOnDisplay.AlarmTextAndEscapeWithoutAWindowManager");
}
TEST(PanelsUnderXvfb, PanelsStandApart) { CheckOnDisplay("PanelsOnDisplay.PanelsStandSideBySide"); }
TEST(PanelsUnderXvfb, ScreenshotKeyDuringARun) { CheckOnDisplay("PanelsOnDisplay.CtrlPDuringARunWritesTmpPng"); }
TEST(PanelsUnderXvfb, GreyedMenuItemOnReturn) { CheckOnDisplay("PanelsOnDisplay.AGreyedItemDoesNothingOnReturn"); }
TEST(PanelsUnderXvfb, TheFrameKeepsTheKeyboardWhenThePanelsComeBack)
{
    CheckWithWindowManager("PanelsOnDisplay.TheAbortKeyReachesTheRunWhateverShowedThePanelsAgain");
}
TEST(PanelsUnderXvfb, AcceleratorsFromTheViewAndAModalDialogsKeys)
{
    CheckWithWindowManager("PanelsOnDisplay.AcceleratorsFromTheViewAndKeysOfAModalDialogAfterAClickOnTheFrame");
}

// --- The inner runs ----------------------------------------------------------------------------------

// Waits until ask() on the watcher's thread returns nonzero (for what other programs say), with the hang
// guard as its only limit.
template <typename Ask>
int WaitOutside(Ask ask, unsigned limitMs = test_waits::kHangGuardMs)
{
    const uint64_t start = GetTickCountMs();
    for (;;) {
        if (ask()) return 1;
        if (GetTickCountMs() - start > limitMs) return 0;
        SleepMs(50);
    }
}

int IsReady()
{
    int x = 0, y = 0;
    return IsProgramFrameUp() && !IsRunInProgress() && g_FileWatchState == 1 &&
           GetFltkClientOrigin(g_ViewWindow, &x, &y);
}

int ArePanelsShown()
{
    return g_ToolPanelWindow != nullptr && IsUiWindowVisible(g_ToolPanelWindow) && g_CommandMenuPanel != nullptr &&
           IsUiWindowVisible(g_CommandMenuPanel) && GetFltkWindowId(g_ToolPanelWindow) != 0 &&
           GetFltkWindowId(g_CommandMenuPanel) != 0;
}

void Xdotool(const std::string& arguments) { std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str()); }

// What a command prints.
std::string ReadCommand(const std::string& command)
{
    std::string text;
    FILE* pipe = popen((command + " 2> /dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
    return text;
}

// The window ids xprop prints after "#" in a property's line.
std::vector<unsigned long> ReadWindowIds(const std::string& command)
{
    std::vector<unsigned long> ids;
    const std::string text = ReadCommand(command);
    const size_t hash = text.find('#');
    if (hash == std::string::npos) return ids;
    const char* p = text.c_str() + hash + 1;
    for (;;) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(p, &end, 16);
        if (end == p) break;
        ids.push_back(id);
        p = end;
        while (*p == ',' || *p == ' ') ++p;
    }
    return ids;
}

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

unsigned long ActiveWindow()
{
    const std::vector<unsigned long> ids = ReadWindowIds("xprop -root _NET_ACTIVE_WINDOW");
    return ids.empty() ? 0 : ids[0];
}

unsigned long TransientFor(unsigned long id)
{
    const std::vector<unsigned long> ids = ReadWindowIds("xprop -id " + Hex(id) + " WM_TRANSIENT_FOR");
    return ids.empty() ? 0 : ids[0];
}

// The height of the title bar the window manager draws above a window (the top of its frame).
int TitleBarHeight(unsigned long id)
{
    const std::string text = ReadCommand("xprop -id " + Hex(id) + " _NET_FRAME_EXTENTS");
    int left = 0, right = 0, top = 0;
    const size_t equals = text.find('=');
    if (equals == std::string::npos || std::sscanf(text.c_str() + equals + 1, "%d, %d, %d", &left, &right, &top) != 3)
        return 0;
    return top;
}

// The place of a client window in the window manager's stacking order, bottom first; -1 when absent.
int StackPlace(unsigned long id)
{
    const std::vector<unsigned long> order = ReadWindowIds("xprop -root _NET_CLIENT_LIST_STACKING");
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == id) return static_cast<int>(i);
    }
    return -1;
}

int IsIconic(unsigned long id)
{
    return ReadCommand("xprop -id " + Hex(id) + " WM_STATE").find("Iconic") != std::string::npos;
}

int IsViewable(unsigned long id)
{
    return ReadCommand("xwininfo -id " + Hex(id)).find("IsViewable") != std::string::npos;
}

unsigned long WindowId(WindowHandle* window)
{
    unsigned long id = 0;
    OnUi([&] {
        id = GetFltkWindowId(*window);
        return 1;
    });
    return id;
}

// The screen point of client point x, y of window.
void ToScreen(WindowHandle* window, int* x, int* y)
{
    int ox = 0, oy = 0;
    OnUi([&] { return GetFltkClientOrigin(*window, &ox, &oy); });
    *x += ox;
    *y += oy;
}

void ClickAt(int x, int y) { Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); }

// The checks of the Display menu's items: command menu (1), tool panel (2).
int MenuChecks()
{
    return OnUi([] {
        unsigned menu = 0, tool = 0;
        DescribeFltkMenuItem(g_MainWindow, 213, nullptr, 0, &menu);
        DescribeFltkMenuItem(g_MainWindow, IDM_TOOL_PANEL, nullptr, 0, &tool);
        return ((menu & MF_CHECKED) != 0 ? 1 : 0) | ((tool & MF_CHECKED) != 0 ? 2 : 0);
    });
}

// The mean grey level (0 .. 1) of a window's client area on the screen, as a user sees it there.
double ScreenGreyOf(WindowHandle* window, const std::string& shot)
{
    int x = 0, y = 0, w = 0, h = 0;
    OnUi([&] {
        UiRect client{};
        GetUiClientRect(*window, &client);
        w = client.right - client.left;
        h = client.bottom - client.top;
        return GetFltkClientOrigin(*window, &x, &y);
    });
    char command[512];
    std::snprintf(command, sizeof command,
                  "convert '%s' -crop %dx%d+%d+%d -colorspace Gray -format '%%[fx:mean]' info:", shot.c_str(), w, h, x,
                  y);
    const std::string text = ReadCommand(command);
    return text.empty() ? -1.0 : std::atof(text.c_str());
}

// The whole screen as a PNG file; also into the pictures folder under name when one is named.
std::string TakeScreen(const std::string& folder, const char* name)
{
    OnUi([] {
        SyncFltkDisplay();
        return 1;
    });
    const std::string shot = folder + "/" + name;
    std::system(("import -window root '" + shot + "' 2> /dev/null").c_str());
    const char* pictures = std::getenv("QUMBRA_PANEL_PICTURES");
    if (pictures != nullptr) std::system(("cp '" + shot + "' '" + pictures + "/" + name + "'").c_str());
    return shot;
}

// A window of another program (xev), out of the frame's way; ended by its destructor.
struct OtherProgram {
    int pid = 0;
    unsigned long id = 0;
    OtherProgram()
    {
        pid =
            std::atoi(ReadCommand("xev -name other_program -geometry 80x80+940+20 > /dev/null 2>&1 & echo $!").c_str());
        WaitOutside([&] {
            const std::string found = ReadCommand("xdotool search --onlyvisible --name other_program");
            id = std::strtoul(found.c_str(), nullptr, 10);
            return id != 0 && IsViewable(id);
        });
    }
    ~OtherProgram()
    {
        if (pid > 0) std::system(("kill " + std::to_string(pid) + " 2> /dev/null").c_str());
    }
    // It takes the keyboard, as when the user goes to it; returns 1 once the window manager says so.
    int Activate()
    {
        Xdotool("windowactivate " + std::to_string(id));
        return WaitOutside([&] { return ActiveWindow() == id; });
    }
};

int IsToolKnown(int n) { return IsToolNumberInTable(n) && g_ToolTable[n].defined == 1; }

int CountReloadBoxes()
{
    int count = 0;
    for (int i = 0; i < CountShownMessageBoxes(); ++i) {
        ShownMessageBox box{};
        if (GetShownMessageBox(i, &box) && std::strcmp(box.text, kReloadMessage) == 0) ++count;
    }
    return count;
}

// --- Under a window manager: stacking, minimise and restore ---------------------------------------------

struct StackFacts {
    int ready = 0;
    unsigned long frame = 0, tool = 0, menu = 0;
    unsigned long toolOwner = 0, menuOwner = 0;
    int aboveAfterView = 0, aboveAfterTitle = 0, aboveAfterRestore = 0;
    double menuGreyAfterView = -1, toolGreyAfterView = -1, menuGreyAfterRestore = -1;
    int checksBefore = 0, checksMinimised = 0, checksRestored = 0;
    int minimisedTogether = 0, panelsKeptState = 0, restoredTogether = 0;
    int menuHidden = 0, checksHidden = -1, menuBack = 0, checksBack = 0, aboveWhenBack = 0;
};

// 1 once the window manager has raised the frame over the other program after a click, and the
// program has the frame active.
int FrameCameUp(const StackFacts& facts, const OtherProgram& other)
{
    return WaitOutside([&] {
        return ActiveWindow() == facts.frame && StackPlace(facts.frame) > StackPlace(other.id) &&
               OnUi([] { return GetUiForegroundWindow() == g_MainWindow; });
    });
}

int PanelsAbove(unsigned long frame, unsigned long tool, unsigned long menu)
{
    const int f = StackPlace(frame);
    return f >= 0 && StackPlace(tool) > f && StackPlace(menu) > f;
}

TEST(PanelsOnDisplay, AboveTheFrameThroughClicksMinimiseAndRestore)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PanelsUnderXvfb starts it)";
    DemoFolder demo(kPanelsShown);
    StackFacts facts;
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25)", [&] {
        facts.ready = WaitForProgramReady([] { return IsReady() && ArePanelsShown() && IsFltkWindowManagerRunning(); },
                                          "frame and panels shown");
        if (!facts.ready) return;
        facts.frame = WindowId(&g_MainWindow);
        facts.tool = WindowId(&g_ToolPanelWindow);
        facts.menu = WindowId(&g_CommandMenuPanel);
        WaitOutside([&] { return IsViewable(facts.frame) && IsViewable(facts.tool) && IsViewable(facts.menu); });
        facts.toolOwner = TransientFor(facts.tool);
        facts.menuOwner = TransientFor(facts.menu);
        facts.checksBefore = MenuChecks();
        OtherProgram other;

        // A click in the view after another program had the keyboard.
        other.Activate();
        int x = 300, y = 200;
        ToScreen(&g_ViewWindow, &x, &y);
        ClickAt(x, y);
        if (FrameCameUp(facts, other)) {
            facts.aboveAfterView = PanelsAbove(facts.frame, facts.tool, facts.menu);
            const std::string shot = TakeScreen(demo.folder.path, "after_view_click.png");
            facts.menuGreyAfterView = ScreenGreyOf(&g_CommandMenuPanel, shot);
            facts.toolGreyAfterView = ScreenGreyOf(&g_ToolPanelWindow, shot);
        }
        // A click on the frame's title bar, drawn by the window manager above the menu bar.
        other.Activate();
        x = 300;
        y = 0;
        ToScreen(&g_MainWindow, &x, &y);
        ClickAt(x, y - kMenuBarHeight - TitleBarHeight(facts.frame) / 2);
        if (FrameCameUp(facts, other)) facts.aboveAfterTitle = PanelsAbove(facts.frame, facts.tool, facts.menu);

        // Minimised, the panels go with the frame and keep their state; restored, they come back above it.
        Xdotool("windowminimize " + std::to_string(facts.frame));
        facts.minimisedTogether = WaitOutside([&] {
            return OnUi([] { return IsUiWindowMinimised(g_MainWindow); }) && IsIconic(facts.tool) &&
                   IsIconic(facts.menu);
        });
        facts.checksMinimised = MenuChecks();
        facts.panelsKeptState = OnUi([] {
            return IsUiWindowVisible(g_ToolPanelWindow) && !IsUiWindowMinimised(g_ToolPanelWindow) &&
                   IsUiWindowVisible(g_CommandMenuPanel) && !IsUiWindowMinimised(g_CommandMenuPanel);
        });
        Xdotool("windowactivate " + std::to_string(facts.frame));
        facts.restoredTogether =
            WaitFor([] { return !IsUiWindowMinimised(g_MainWindow) && ArePanelsShown(); }) && WaitOutside([&] {
                // The frame shows the command menu anew after a restore: its window is new.
                facts.tool = WindowId(&g_ToolPanelWindow);
                facts.menu = WindowId(&g_CommandMenuPanel);
                return IsViewable(facts.frame) && IsViewable(facts.tool) && IsViewable(facts.menu) &&
                       PanelsAbove(facts.frame, facts.tool, facts.menu);
            });
        facts.aboveAfterRestore = PanelsAbove(facts.frame, facts.tool, facts.menu);
        facts.checksRestored = MenuChecks();
        facts.menuGreyAfterRestore = ScreenGreyOf(&g_CommandMenuPanel, TakeScreen(demo.folder.path, "restored.png"));

        // The Display menu's item hides the command menu and shows it again, and its check follows.
        OnUi([] { return ChooseFltkMenuItem(g_MainWindow, 213); });
        facts.menuHidden = WaitFor([] { return !IsUiWindowVisible(g_CommandMenuPanel); });
        facts.checksHidden = MenuChecks();
        OnUi([] { return ChooseFltkMenuItem(g_MainWindow, 213); });
        facts.menuBack = WaitFor([] { return ArePanelsShown(); });
        facts.menu = WindowId(&g_CommandMenuPanel);
        WaitOutside([&] { return IsViewable(facts.menu); });
        facts.checksBack = MenuChecks();
        facts.aboveWhenBack = WaitOutside([&] { return PanelsAbove(facts.frame, facts.tool, facts.menu); });
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(facts.ready, 1);
    EXPECT_EQ(facts.toolOwner, facts.frame);
    EXPECT_EQ(facts.menuOwner, facts.frame);
    EXPECT_EQ(facts.checksBefore, 3);
    EXPECT_EQ(facts.aboveAfterView, 1) << "a click in the view put the frame over the panels";
    // The panels' buttons and drawings, not the view's black background, are on the screen there.
    EXPECT_GT(facts.menuGreyAfterView, 0.4);
    EXPECT_GT(facts.toolGreyAfterView, 0.2);
    EXPECT_EQ(facts.aboveAfterTitle, 1) << "a click on the title bar put the frame over the panels";
    EXPECT_EQ(facts.minimisedTogether, 1);
    EXPECT_EQ(facts.panelsKeptState, 1);
    EXPECT_EQ(facts.checksMinimised, 3);
    EXPECT_EQ(facts.restoredTogether, 1);
    EXPECT_EQ(facts.aboveAfterRestore, 1);
    EXPECT_EQ(facts.checksRestored, 3);
    EXPECT_GT(facts.menuGreyAfterRestore, 0.4);
    EXPECT_EQ(facts.menuHidden, 1);
    EXPECT_EQ(facts.checksHidden, 2);
    EXPECT_EQ(facts.menuBack, 1);
    EXPECT_EQ(facts.checksBack, 3);
    EXPECT_EQ(facts.aboveWhenBack, 1);
}

// --- The definition watch ---------------------------------------------------------------------------------

TEST(PanelsOnDisplay, ToolPanelActivationRunsTheWatch)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PanelsUnderXvfb starts it)";
    DemoFolder demo(kPanelsShown);
    const std::string table = demo.folder.File("demo.ttl");
    int ready = 0, away = 0, knownEarly = -1, known = 0, panelActive = 0, boxes = 0;
    const int exitCode = RunWatched("-Iqumbra.ini", [&] {
        // Without a window manager nothing restacks or moves the frame when the panel is clicked: the
        // panel's activation alone can run the watch.
        ready = WaitForProgramReady(
            [] { return IsReady() && ArePanelsShown() && !IsFltkWindowManagerRunning() && IsProgramQuiet(); },
            "frame and panels shown, painted");
        if (!ready) return;
        // The user goes to an editor and appends a tool there.
        OnUi([] { return GiveFltkKeyboardFocus(nullptr); });
        away = WaitFor([] { return GetUiForegroundWindow() == nullptr; });
        OnUi([] {
            PresetMessageBoxAnswer(IDOK);
            return 1;
        });
        AppendToolAsAnEditor(table, 7);
        knownEarly = OnUi([] { return IsToolKnown(7); });
        // Back by a click on the tool panel's description column, where a click does nothing else.
        int x = 0, y = 0;
        OnUi([&] {
            x = (g_ToolPanelBigRect.right + g_ToolPanelRects[4].left - g_ToolColumnWidth) / 2;
            y = (g_ToolPanelBigRect.top + g_ToolPanelBigRect.bottom) / 2;
            return 1;
        });
        ToScreen(&g_ToolPanelWindow, &x, &y);
        ClickAt(x, y);
        known = WaitFor([] { return IsToolKnown(7); });
        panelActive = OnUi([] { return GetUiForegroundWindow() == g_ToolPanelWindow; });
        boxes = OnUi([] { return CountReloadBoxes(); });
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(ready, 1);
    EXPECT_EQ(away, 1);
    EXPECT_EQ(knownEarly, 0) << "the table was read before the user came back";
    EXPECT_EQ(known, 1) << "coming back through the tool panel did not read the table again";
    EXPECT_EQ(panelActive, 1);
    EXPECT_EQ(boxes, 1);
}

TEST(PanelsOnDisplay, MenuHoldsTheWatchUntilItCloses)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PanelsUnderXvfb starts it)";
    DemoFolder demo(kPanelsShown);
    const std::string table = demo.folder.File("demo.ttl");
    int ready = 0, menuOpen = 0, movedWhileOpen = 0, stillOpen = 0, knownWhileOpen = -1, boxesWhileOpen = -1,
        closed = 0, known = 0, boxes = 0;
    const int exitCode = RunWatched("-Iqumbra.ini", [&] {
        ready = WaitForProgramReady(
            [] { return IsReady() && ArePanelsShown() && !IsFltkWindowManagerRunning() && IsProgramQuiet(); },
            "frame and panels shown, painted");
        if (!ready) return;
        OnUi([] {
            PresetMessageBoxAnswer(IDOK);
            return 1;
        });
        // The user opens the NC data menu; meanwhile a tool is appended outside and the frame moves
        // (a move runs the watch).
        int x = 20, y = -kMenuBarHeight / 2;
        ToScreen(&g_MainWindow, &x, &y);
        ClickAt(x, y);
        menuOpen = WaitFor([] { return IsUiMenuOrDialogOpen(); });
        AppendToolAsAnEditor(table, 7);
        UiRect before{};
        OnUi([&] { return GetUiWindowRect(g_MainWindow, &before); });
        Xdotool("windowmove " + std::to_string(WindowId(&g_MainWindow)) + " " + std::to_string(before.left + 30) + " " +
                std::to_string(before.top + 20));
        movedWhileOpen = WaitFor([&] {
            UiRect now{};
            return GetUiWindowRect(g_MainWindow, &now) && now.left != before.left;
        });
        stillOpen = OnUi([] { return IsUiMenuOrDialogOpen(); });
        knownWhileOpen = OnUi([] { return IsToolKnown(7); });
        boxesWhileOpen = OnUi([] { return CountReloadBoxes(); });
        TakeScreen(demo.folder.path, "menu_open.png");
        // The menu closes (Escape): the watch runs then.
        Xdotool("key Escape");
        closed = WaitFor([] { return !IsUiMenuOrDialogOpen(); });
        known = WaitFor([] { return IsToolKnown(7); });
        boxes = OnUi([] { return CountReloadBoxes(); });
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(ready, 1);
    ASSERT_EQ(menuOpen, 1);
    EXPECT_EQ(movedWhileOpen, 1);
    EXPECT_EQ(stillOpen, 1) << "the menu closed when the frame moved";
    EXPECT_EQ(knownWhileOpen, 0) << "the table was read while the menu was open";
    EXPECT_EQ(boxesWhileOpen, 0) << "the reload box came while the menu was open";
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(known, 1);
    EXPECT_EQ(boxes, 1);
}

// --- Without a window manager ------------------------------------------------------------------------------

// The visible modal box or dialog of the program, or null.
WindowHandle FindModalWindow()
{
    WindowHandle windows[128];
    const int count = ListUiWindows(windows, 128);
    for (int i = 0; i < count && i < 128; ++i) {
        if (IsUiModalDialog(windows[i]) && IsUiWindowVisible(windows[i])) return windows[i];
    }
    return nullptr;
}

// The pointer out of every window of the program: keys go where the program puts the keyboard.
void ParkPointer() { Xdotool("mousemove 1015 760"); }

TEST(PanelsOnDisplay, AlarmTextAndEscapeWithoutAWindowManager)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PanelsUnderXvfb starts it)";
    DemoFolder demo(kPanelsShown);
    // A rapid move past the X stroke: the run ends with the over-stroke alarm.
    demo.folder.Write("stroke.nc", "%\nO1003\nG90 G54 G21\nT1 M6\nG00 X30. Y20.\nG43 H1 Z50.\nX600.\nM30\n%\n");
    int ready = 0, alarmShown = 0, alarmClosed = 0, dialogShown = 0, dialogClosed = 0;
    std::string caption, body;
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25) -X4 stroke.nc", [&] {
        ready = WaitForProgramReady([] { return IsProgramFrameUp() && !IsFltkWindowManagerRunning(); }, "frame up");
        if (!ready) return;
        ParkPointer();
        alarmShown = WaitFor([] { return FindModalWindow() != nullptr; });
        OnUi([&] {
            WindowHandle box = FindModalWindow();
            char text[1024] = "";
            GetUiWindowText(box, text, sizeof text);
            caption = text;
            GetDialogItemText(box, -1, text, sizeof text);
            body = text;
            return 1;
        });
        TakeScreen(demo.folder.path, "alarm_box.png");
        Xdotool("key Escape");
        alarmClosed = WaitFor([] { return FindModalWindow() == nullptr && !IsRunInProgress(); });
        // A settings dialog opened from the menu takes Escape as well.
        OnUi([] { return PostUiMessage(g_MainWindow, WM_COMMAND, 138, 0); });
        dialogShown = WaitFor([] { return FindModalWindow() != nullptr; });
        OnUi([] {
            SyncFltkDisplay();
            return 1;
        });
        Xdotool("key Escape");
        dialogClosed = WaitFor([] { return FindModalWindow() == nullptr; });
    });
    EXPECT_EQ(exitCode, 1);  // done with alarms
    ASSERT_EQ(ready, 1);
    ASSERT_EQ(alarmShown, 1);
    EXPECT_NE(caption.find("X"), std::string::npos) << caption;
    // The alarm's text (the box's caption, which no title bar shows here) above the program's path.
    EXPECT_EQ(body.compare(0, caption.size(), caption), 0) << body;
    EXPECT_NE(body.find(demo.folder.File("stroke.nc")), std::string::npos) << body;
    EXPECT_EQ(alarmClosed, 1) << "Escape did not close the fresh alarm box";
    EXPECT_EQ(dialogShown, 1);
    EXPECT_EQ(dialogClosed, 1) << "Escape did not close the fresh dialog";
}

// The screen rectangles of the two panels (as X places them) do not meet, and both are shown.
int PanelsApart()
{
    int rects[2][4] = {};
    WindowHandle panels[2] = {g_ToolPanelWindow, g_CommandMenuPanel};
    for (int i = 0; i < 2; ++i) {
        UiRect client{};
        if (!GetUiClientRect(panels[i], &client) || !GetFltkClientOrigin(panels[i], &rects[i][0], &rects[i][1]))
            return 0;
        rects[i][2] = rects[i][0] + client.right - client.left;
        rects[i][3] = rects[i][1] + client.bottom - client.top;
    }
    const int overlapX = rects[0][0] < rects[1][2] && rects[1][0] < rects[0][2];
    const int overlapY = rects[0][1] < rects[1][3] && rects[1][1] < rects[0][3];
    return !(overlapX && overlapY);
}

TEST(PanelsOnDisplay, PanelsStandSideBySide)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PanelsUnderXvfb starts it)";
    // The tool panel at start, the command menu not: the tool panel stands in the frame's corner.
    DemoFolder demo("\n[Save]\nX=30\nY=20\nWIDE=900\nHEIGHT=660\nSHOW=1\nVIEW_T=1\nVIEW_P=0\n");
    int ready = 0, apartMenuOn = -1, apartToolBack = -1, apartMenuBack = -1;
    // Chooses a Display menu item, then answers whether both panels are shown and stand apart once the
    // command has been carried out.
    auto chooseThenApart = [](int item) {
        OnUi([item] { return ChooseFltkMenuItem(g_MainWindow, item); });
        WaitFor([] { return IsProgramQuiet(); });
        return OnUi([] { return ArePanelsShown() && PanelsApart(); });
    };
    const int exitCode = RunWatched("-Iqumbra.ini", [&] {
        ready = WaitForProgramReady(
            [] {
                return IsReady() && g_ToolPanelWindow != nullptr && IsUiWindowVisible(g_ToolPanelWindow) &&
                       IsProgramQuiet();
            },
            "frame and tool panel shown, painted");
        if (!ready) return;
        apartMenuOn = chooseThenApart(213);  // the command menu switched on
        TakeScreen(demo.folder.path, "command_menu_switched_on.png");
        chooseThenApart(IDM_TOOL_PANEL);  // the tool panel off and on
        apartToolBack = chooseThenApart(IDM_TOOL_PANEL);
        TakeScreen(demo.folder.path, "tool_panel_switched.png");
        chooseThenApart(213);  // the command menu off and on
        apartMenuBack = chooseThenApart(213);
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(ready, 1);
    EXPECT_EQ(apartMenuOn, 1) << "the command menu switched on lies under the tool panel";
    EXPECT_EQ(apartToolBack, 1) << "the tool panel switched on covers the command menu";
    EXPECT_EQ(apartMenuBack, 1) << "the command menu switched on again lies under the tool panel";
}

TEST(PanelsOnDisplay, CtrlPDuringARunWritesTmpPng)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PanelsUnderXvfb starts it)";
    DemoFolder demo(kPanelsShown);
    demo.folder.Write("long.nc", MakeZigzagProgram(1002));
    // The desktop's opener: a stand-in that notes what it was asked to open.
    const std::string opener =
        demo.folder.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + demo.folder.File("opened.txt") + "'\n");
    chmod(opener.c_str(), 0755);
    const std::string path = demo.folder.File("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    const std::string picture = demo.folder.File("tmp.png");
    int ready = 0, cutting = 0, written = 0, runningWhenWritten = 0, ended = 0;
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25) -X2 long.nc", [&] {
        ready = WaitForProgramReady([] { return IsProgramFrameUp() && !IsFltkWindowManagerRunning(); }, "frame up");
        if (!ready) return;
        // The pointer rests in the view; the user types without clicking anywhere.
        int x = 300, y = 200;
        ToScreen(&g_ViewWindow, &x, &y);
        Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        cutting = WaitFor([] {
            ProgressBarState progress{};
            return LoadRunFlag(g_RunMode) == RUN_REAL_CUTTING && GetProgressBarState(g_ProgressBar, &progress) &&
                   progress.position > 0;
        });
        Xdotool("keydown ctrl key p keyup ctrl");
        written = WaitOutside([&] { return DoesFileExist(picture.c_str()); });
        runningWhenWritten = OnUi([] { return LoadRunFlag(g_RunMode) != RUN_IDLE; });
        Xdotool("key Escape");
        ended = WaitFor([] { return !IsRunInProgress(); });
        TakeScreen(demo.folder.path, "after_ctrl_p.png");
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(ready, 1);
    ASSERT_EQ(cutting, 1);
    ASSERT_EQ(written, 1) << "Ctrl+P during the run wrote no tmp.png";
    EXPECT_EQ(runningWhenWritten, 1);
    EXPECT_EQ(ended, 1);
    Picture shot;
    EXPECT_EQ(ReadPng(picture, &shot), 1);
    EXPECT_GT(shot.width, 100);
    EXPECT_EQ(ReadTextFile(demo.folder.File("opened.txt")), "tmp.png\n");
}

// The screen rectangle (x, y, width, height) of the open menu's list: the tallest window without a
// name that xwininfo lists on the root (the menu bar's titles and the program's own windows are lower or
// named). All zero when there is none.
struct ScreenBox {
    int x = 0, y = 0, w = 0, h = 0;
};
ScreenBox OpenMenuList()
{
    ScreenBox best;
    const std::string tree = ReadCommand("xwininfo -root -children");
    size_t start = 0;
    while (start < tree.size()) {
        size_t end = tree.find('\n', start);
        if (end == std::string::npos) end = tree.size();
        const std::string line = tree.substr(start, end - start);
        start = end + 1;
        if (line.find("(has no name)") == std::string::npos) continue;
        const size_t geometry = line.find("  ", line.find("):"));
        ScreenBox box;
        if (geometry == std::string::npos ||
            std::sscanf(line.c_str() + geometry, " %dx%d+%d+%d", &box.w, &box.h, &box.x, &box.y) != 4)
            continue;
        if (box.h > best.h) best = box;
    }
    return best;
}

// The Work menu's item of command id as the list shows it: its row and the rows (separators draw no
// row of their own).
void WorkMenuRow(int id, int* row, int* rows)
{
    *row = -1;
    *rows = 0;
    OnUi([&] {
        MenuHandle work = GetUiSubMenu(GetUiWindowMenu(g_MainWindow), 1);
        for (int position = 0; position < CountUiMenuItems(work); ++position) {
            const int state = GetUiMenuItemState(work, position, MF_BYPOSITION);
            if (state < 0 || (unsigned(state) & MF_SEPARATOR) != 0) continue;
            if (GetUiMenuItemId(work, position) == id) *row = *rows;
            ++*rows;
        }
        return 1;
    });
}

// The shown dialog of the box definition by two points, or null (UI thread).
WindowHandle TwoPointsDialog()
{
    WindowHandle windows[128];
    const int count = ListUiWindows(windows, 128);
    for (int i = 0; i < count && i < 128; ++i) {
        if (GetUiDialogTemplate(windows[i]) != nullptr && GetDialogTemplateId(windows[i]) == 148 &&
            IsUiWindowVisible(windows[i]))
            return windows[i];
    }
    return nullptr;
}

// A greyed menu item does nothing on Return, as on a click. While a run cuts, Alt+W opens the Work menu,
// the pointer goes to "Define by Two Points" (greyed) and clicks it: the menu stays open; Return closes
// it, and neither the command's dialog nor the box refusing it comes, and the run goes on. Once no run
// goes on, the same steps on the item, active again, open its dialog: the pointer was on that item.
TEST(PanelsOnDisplay, AGreyedItemDoesNothingOnReturn)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PanelsUnderXvfb starts it)";
    DemoFolder demo;
    demo.folder.Write("long.nc", MakeZigzagProgram(1004));
    struct Case {
        int duringRun;
        int opened = 0, openAfterClick = 0, closed = 0, boxes = -1, dialog = -1, running = -1;
    } cases[] = {{1}, {0}};
    int ready = 0, row = -1, rows = 0;
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25) -X2 long.nc", [&] {
        ready = WaitForProgramReady(
            [] {
                ProgressBarState progress{};
                return IsProgramFrameUp() && LoadRunFlag(g_RunMode) == RUN_REAL_CUTTING &&
                       GetProgressBarState(g_ProgressBar, &progress) && progress.position > 0;
            },
            "frame up, cutting");
        if (!ready) return;
        WorkMenuRow(IDM_DEFINE_WORK_BY_TWO_POINTS, &row, &rows);
        if (row < 0) return;
        int x = 300, y = 200;
        ToScreen(&g_ViewWindow, &x, &y);
        for (Case& c : cases) {
            if (!c.duringRun) {
                // Escape ends the run; the item is active again once the run is wound down.
                Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " key Escape");
                if (!WaitFor([] { return !IsRunInProgress(); })) return;
            }
            OnUi([] {
                PresetMessageBoxAnswer(IDOK);
                ClearShownMessageBoxes();
                return 1;
            });
            // The pointer rests in the view, and the keyboard opens the menu.
            Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " key alt+w");
            c.opened = WaitFor([] { return IsUiMenuOrDialogOpen(); });
            ScreenBox list;
            WaitOutside([&] { return (list = OpenMenuList()).h > 100; });
            const int itemX = list.x + list.w / 2, itemY = list.y + list.h * (2 * row + 1) / (2 * rows);
            if (c.duringRun) {
                ClickAt(itemX, itemY);
                c.openAfterClick = OnUi([] { return IsUiMenuOrDialogOpen(); });
            } else {
                Xdotool("mousemove " + std::to_string(itemX) + " " + std::to_string(itemY));
            }
            Xdotool("key Return");
            c.closed = WaitFor([] { return !IsUiMenuOrDialogOpen() || TwoPointsDialog() != nullptr; });
            WaitForPostedMessages();
            c.boxes = OnUi([] { return CountShownMessageBoxes(); });
            c.dialog = OnUi([] { return TwoPointsDialog() != nullptr; });
            c.running = OnUi([] { return LoadRunFlag(g_RunMode) == RUN_REAL_CUTTING ? 1 : 0; });
            OnUi([] {
                if (WindowHandle dialog = TwoPointsDialog()) ClickDialogItem(dialog, IDCANCEL);
                return 1;
            });
            WaitFor([] { return !IsUiMenuOrDialogOpen(); });
        }
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(ready, 1);
    ASSERT_GE(row, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duringRun ? "greyed during a run" : "active after the run");
        EXPECT_EQ(c.opened, 1);
        EXPECT_EQ(c.closed, 1);
        EXPECT_EQ(c.boxes, 0) << "a box answered the item";
        EXPECT_EQ(c.dialog, c.duringRun ? 0 : 1);
        EXPECT_EQ(c.running, c.duringRun ? 1 : 0);
        if (c.duringRun) {
            EXPECT_EQ(c.openAfterClick, 1) << "a click on the greyed item closed the menu";
        }
    }
}

// --- Under a window manager: the keyboard stays with the frame ------------------------------------------

// A pocket pass that stops (M00) twice.
const char kTwoStopsProgram[] =
    "%\nO1003\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X5. Y5.\nG43 H1 Z50.\nZ2.\n"
    "G01 Z-1. F150.\nX20. F2000.\nM00\nX40.\nM00\nX60.\nG00 Z50.\nM5\nM30\n%\n";

int IsStoppedAtM00() { return IsProgramFrameUp() && IsRunStoppedAtBlock(); }

// The frame has the keyboard, as the window manager says and the program knows, once the window manager
// has framed every shown panel window (their new X windows too).
int KeyboardStaysWithTheFrame(unsigned long frame)
{
    const unsigned long tool = WindowId(&g_ToolPanelWindow), menu = WindowId(&g_CommandMenuPanel);
    WaitOutside([&] { return TitleBarHeight(tool) > 0 && TitleBarHeight(menu) > 0; });
    return ActiveWindow() == frame && OnUi([] { return GetUiForegroundWindow() == g_MainWindow; });
}

struct KeyboardFacts {
    int ready = 0;
    int stopped[4] = {0, 0, 0, 0};
    int frameActive[3] = {0, 0, 0};
    int ended[4] = {0, 0, 0, 0};
    int panelsKept[4] = {0, 0, 0, 0};
    int toolPanelHadKeyboard = 0;
};

TEST(PanelsOnDisplay, TheAbortKeyReachesTheRunWhateverShowedThePanelsAgain)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PanelsUnderXvfb starts it)";
    DemoFolder demo(kPanelsShown);
    demo.folder.Write("stops.nc", kTwoStopsProgram);
    const std::string opener = demo.folder.Write("bin/xdg-open", "#!/bin/sh\nexit 0\n");
    chmod(opener.c_str(), 0755);
    const std::string path = demo.folder.File("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    KeyboardFacts facts;
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25) stops.nc", [&] {
        facts.ready = WaitForProgramReady([] { return IsReady() && ArePanelsShown() && IsFltkWindowManagerRunning(); },
                                          "frame and panels shown");
        if (!facts.ready) return;
        const unsigned long frame = WindowId(&g_MainWindow);
        Xdotool("windowactivate --sync " + std::to_string(frame));
        WaitOutside([&] { return ActiveWindow() == frame; });
        auto startRun = [] {
            OnUi([] {
                SendUiMessage(g_MainWindow, WM_COMMAND, IDM_STOP_AT_M00, 0);
                PostUiMessage(g_MainWindow, WM_COMMAND, IDM_REAL_CUTTING, 0);
                return 1;
            });
            return WaitFor(IsStoppedAtM00);
        };
        auto panelsKept = [] { return OnUi([] { return g_ShowToolPanel && ArePanelsShown(); }) && MenuChecks() == 3; };

        // Ctrl+P at a stop hides the panels around its screen read and shows them again.
        facts.stopped[0] = startRun();
        Xdotool("key ctrl+p");
        WaitOutside([&] { return DoesFileExist(demo.folder.File("tmp.png").c_str()); });
        WaitFor([] { return ArePanelsShown(); });
        facts.frameActive[0] = KeyboardStaysWithTheFrame(frame);
        TakeScreen(demo.folder.path, "keyboard_after_ctrl_p.png");
        Xdotool("key Escape");
        facts.ended[0] = WaitFor([] { return !IsRunInProgress(); });
        facts.panelsKept[0] = panelsKept();

        // Minimised and restored: F5 starts a run at once and the abort key ends it.
        Xdotool("windowminimize " + std::to_string(frame));
        WaitFor([] { return IsUiWindowMinimised(g_MainWindow); });
        Xdotool("windowactivate " + std::to_string(frame));
        WaitFor([] { return !IsUiWindowMinimised(g_MainWindow) && ArePanelsShown(); });
        facts.frameActive[1] = KeyboardStaysWithTheFrame(frame);
        OnUi([] {
            SendUiMessage(g_MainWindow, WM_COMMAND, IDM_STOP_AT_M00, 0);
            return 1;
        });
        Xdotool("key F5");
        facts.stopped[1] = WaitFor(IsStoppedAtM00);
        Xdotool("key Escape");
        facts.ended[1] = WaitFor([] { return !IsRunInProgress(); });
        facts.panelsKept[1] = panelsKept();

        // A resize of the frame shows the panels at its new corner.
        facts.stopped[2] = startRun();
        UiRect before{};
        OnUi([&] { return GetUiWindowRect(g_MainWindow, &before); });
        Xdotool("windowsize " + std::to_string(frame) + " " + std::to_string(before.right - before.left - 60) + " " +
                std::to_string(before.bottom - before.top - 40));
        WaitFor([&] {
            UiRect now{};
            return GetUiWindowRect(g_MainWindow, &now) && now.right - now.left != before.right - before.left &&
                   ArePanelsShown() && IsProgramQuiet();
        });
        facts.frameActive[2] = KeyboardStaysWithTheFrame(frame);
        Xdotool("key Escape");
        facts.ended[2] = WaitFor([] { return !IsRunInProgress(); });
        facts.panelsKept[2] = panelsKept();

        // Escape typed into the tool panel, which a click gave the keyboard: the run ends, the panel stays.
        facts.stopped[3] = startRun();
        int x = 0, y = 0;
        OnUi([&] {
            x = (g_ToolPanelBigRect.right + g_ToolPanelRects[4].left - g_ToolColumnWidth) / 2;
            y = (g_ToolPanelBigRect.top + g_ToolPanelBigRect.bottom) / 2;
            return 1;
        });
        ToScreen(&g_ToolPanelWindow, &x, &y);
        ClickAt(x, y);
        const unsigned long tool = WindowId(&g_ToolPanelWindow);
        facts.toolPanelHadKeyboard = WaitOutside([&] { return ActiveWindow() == tool; });
        Xdotool("key Escape");
        facts.ended[3] = WaitFor([] { return !IsRunInProgress(); });
        facts.panelsKept[3] = panelsKept();
        TakeScreen(demo.folder.path, "keyboard_escape_in_tool_panel.png");
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(facts.ready, 1);
    const char* const cases[4] = {"Ctrl+P", "minimise and restore", "resize", "Escape in the tool panel"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(cases[k]);
        EXPECT_EQ(facts.stopped[k], 1) << "the run never stopped at its M00";
        if (k < 3) {
            EXPECT_EQ(facts.frameActive[k], 1) << "a panel shown again took the keyboard from the frame";
        }
        EXPECT_EQ(facts.ended[k], 1) << "the abort key did not end the run";
        EXPECT_EQ(facts.panelsKept[k], 1) << "the panels (or the Display menu's checks) did not stay";
    }
    EXPECT_EQ(facts.toolPanelHadKeyboard, 1);
}

// --- Under a window manager: accelerators typed in the view, keys of a modal dialog ----------------------

// The shown modal dialog made from template id, or null.
WindowHandle FindModalDialog(int id)
{
    WindowHandle dialog = FindModalWindow();
    return dialog != nullptr && GetDialogTemplateId(dialog) == id ? dialog : nullptr;
}

// Returns once the window manager has handled what came before the call (a click): it is asked for
// another number of desktops, which it does in its turn.
void WaitForTheWindowManager()
{
    static int desktops = 4;
    desktops = desktops == 4 ? 5 : 4;
    Xdotool("set_num_desktops " + std::to_string(desktops));
    const std::string said = "= " + std::to_string(desktops);
    WaitOutside([&] { return ReadCommand("xprop -root _NET_NUMBER_OF_DESKTOPS").find(said) != std::string::npos; });
}

// A click in the view at its client point x, y; returns 1 once the view has the keyboard.
int ClickTheView(int x, int y)
{
    ToScreen(&g_ViewWindow, &x, &y);
    ClickAt(x, y);
    return WaitFor([] { return GetFltkFocusWindow() == g_ViewWindow; });
}

// A click on the frame behind the modal dialog, then the key: typed once the window manager has
// handled the click and the X server gives the dialog the keyboard again. 1 when it did.
int KeyAfterAClickOnTheFrame(WindowHandle dialog, const char* key)
{
    const unsigned long id = WindowId(&dialog);
    const unsigned long frame = WindowId(&g_MainWindow);
    // The frame's title bar, left of the dialog in the frame's middle: the window manager gives the
    // frame the keyboard there.
    int x = 100, y = 0;
    ToScreen(&g_MainWindow, &x, &y);
    y -= kMenuBarHeight + TitleBarHeight(frame) / 2;
    ClickAt(x, y);
    WaitForTheWindowManager();
    const int back =
        WaitOutside([&] { return std::strtoul(ReadCommand("xdotool getwindowfocus").c_str(), nullptr, 10) == id; });
    Xdotool(std::string("key ") + key);
    return back;
}

TEST(PanelsOnDisplay, AcceleratorsFromTheViewAndKeysOfAModalDialogAfterAClickOnTheFrame)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (PanelsUnderXvfb starts it)";
    DemoFolder demo;
    int ready = 0, viewHadKeyboard[2] = {0, 0}, versionShown[2] = {0, 0}, dialogHadKeyboard[3] = {0, 0, 0};
    int closedByEscape = 0, closedByEnter = 0, pitchShown = 0, tabMoved = 0, pitchClosed = 0;
    const int exitCode = RunWatched("-Iqumbra.ini -D(100,80,0,0,0,-25)", [&] {
        ready = WaitForProgramReady([] { return IsReady() && IsFltkWindowManagerRunning() && IsProgramQuiet(); },
                                    "frame shown and painted");
        if (!ready) return;
        const unsigned long frame = WindowId(&g_MainWindow);
        Xdotool("windowactivate --sync " + std::to_string(frame));
        WaitOutside([&] { return ActiveWindow() == frame; });

        // Alt+? typed while the view has the keyboard opens the Version dialog; Escape typed after a
        // click on the frame behind it closes it.
        viewHadKeyboard[0] = ClickTheView(40, 40);
        Xdotool("key alt+question");
        versionShown[0] = WaitFor([] { return FindModalDialog(DIALOG_VERSION_INFO) != nullptr; });
        WindowHandle version = nullptr;
        OnUi([&] { return (version = FindModalDialog(DIALOG_VERSION_INFO)) != nullptr; });
        dialogHadKeyboard[0] = KeyAfterAClickOnTheFrame(version, "Escape");
        closedByEscape = WaitFor([] { return FindModalWindow() == nullptr; });

        // Alt+/ likewise; Enter after a click on the frame.
        viewHadKeyboard[1] = ClickTheView(40, 40);
        Xdotool("key alt+slash");
        versionShown[1] = WaitFor([] { return FindModalDialog(DIALOG_VERSION_INFO) != nullptr; });
        OnUi([&] { return (version = FindModalDialog(DIALOG_VERSION_INFO)) != nullptr; });
        dialogHadKeyboard[1] = KeyAfterAClickOnTheFrame(version, "Return");
        closedByEnter = WaitFor([] { return FindModalWindow() == nullptr; });

        // Tab typed twice after a click on the frame takes the focus from the pitch dialog's first field,
        // over a check box, to the next field it takes.
        OnUi([] { return PostUiMessage(g_MainWindow, WM_COMMAND, IDM_WORK_PITCH, 0); });
        WindowHandle pitch = nullptr;
        pitchShown = WaitFor([&] { return (pitch = FindModalWindow()) != nullptr; }) &&
                     WaitFor([&] { return GetDialogItemFocus(pitch) == IDC_WORK_PITCH; });
        dialogHadKeyboard[2] = KeyAfterAClickOnTheFrame(pitch, "Tab Tab");
        tabMoved = WaitFor([&] {
            const int focused = GetDialogItemFocus(pitch);
            return focused != 0 && focused != IDC_WORK_PITCH;
        });
        Xdotool("key Escape");
        pitchClosed = WaitFor([] { return FindModalWindow() == nullptr; });
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(ready, 1);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "Alt+?" : "Alt+/");
        EXPECT_EQ(viewHadKeyboard[k], 1) << "the click in the view did not give it the keyboard";
        EXPECT_EQ(versionShown[k], 1) << "the accelerator typed in the view opened nothing";
    }
    EXPECT_EQ(dialogHadKeyboard[0], 1) << "a click on the frame kept the keyboard from the Version dialog";
    EXPECT_EQ(closedByEscape, 1);
    EXPECT_EQ(dialogHadKeyboard[1], 1) << "a click on the frame kept the keyboard from the Version dialog";
    EXPECT_EQ(closedByEnter, 1);
    ASSERT_EQ(pitchShown, 1);
    EXPECT_EQ(dialogHadKeyboard[2], 1) << "a click on the frame kept the keyboard from the pitch dialog";
    EXPECT_EQ(tabMoved, 1) << "Tab did not move the focus to the pitch dialog's next field";
    EXPECT_EQ(pitchClosed, 1);
}

}  // namespace
