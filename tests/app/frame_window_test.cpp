// The frame on the headless event core: its children and status-bar parts, the title, drops reaching
// the commands they name in their fixed order, the wait for the automation thread, shut-down once, and
// whole runs of the program without a display (they end by themselves with their exit code).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/macro_state.h"
#include "app/message_file.h"
#include "app/plugins.h"
#include "app/request_outcome.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/profile.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/progress.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/status_bar.h"
#include "resources/bitmap_resources.h"
#include "resources/menu_resources.h"
#include "tests/app/test_frame.h"
#include "tests/test_waits.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

// Puts back the globals the frame code reads and writes (frame state, command-line requests,
// message texts, the silent and English flags, run mode, the preset flag and the automation
// thread), so each test starts from the same shell whatever the last one left.
void ResetShell()
{
    ResetFrameState();
    ResetCommandLineRequests();
    ResetMessageFileTexts();
    g_SilentMode = 0;
    g_EnglishUi = 0;
    StoreRunFlag(g_RunMode, 0);
    g_FileNamePreset = 0;
    g_AutomationThread = nullptr;
}

// Fixture for the tests that need the event core: each test gets a started core and its own
// temporary folder, and the frame's settings file is pointed into that folder so a save lands
// there.
class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShell();
        // Set before any frame is made, since closing a frame writes its settings to
        // g_IniFilePath; the shut-down and placement tests then look for this file.
        std::snprintf(g_IniFilePath, sizeof g_IniFilePath, "%s", folder.File("qumbra.ini").c_str());
        // If the core fails to start the test stops here, so no window is created without a core.
        ASSERT_EQ(StartEventCore(nullptr), 1);
    }
    void TearDown() override
    {
        // The core is stopped first and the globals are reset after, so no window of this test
        // reaches the next one.
        StopEventCore();
        ResetShell();
    }
    WindowHandle CreateFrame(int width = 1000, int height = 700) { return CreateTestFrame(width, height); }
    TempFolder folder;
};

TEST_F(Frame, CreationMakesMenuStatusBarAndViewChild)
{
    WindowHandle frame = CreateFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(g_FrameCreated, 1);
    EXPECT_EQ(g_ViewCreated, 1);
    char caption[128];
    // Position 0 is the first top-level entry, and its caption is Japanese because g_EnglishUi is
    // 0 after the reset.
    GetUiMenuItemCaption(g_MainMenu, 0, MF_BYPOSITION, caption, sizeof caption);
    EXPECT_STREQ(caption, "NCデータ(&N)");
    ASSERT_NE(g_StatusBarWindow, nullptr);
    int parts[16];
    // GetStatusBarParts returns how many parts the bar has, reading at most the 16 the array
    // holds.
    EXPECT_EQ(GetStatusBarParts(g_StatusBarWindow, parts, 16), STATUS_BAR_PART_COUNT);
    ASSERT_NE(g_ViewWindow, nullptr);
    EXPECT_EQ(GetUiWindowParent(g_ViewWindow), frame);
    EXPECT_NE(g_ProgressBar, nullptr);
    EXPECT_NE(g_ProgressBar2, nullptr);
    EXPECT_EQ(IsUiWindowVisible(g_ViewWindow), 1);
    UiRect view;
    GetUiWindowRect(g_ViewWindow, &view);
    // The view's width must equal g_ViewportWidth, so the viewport size follows the child as it
    // was laid out.
    EXPECT_EQ(view.right - view.left, g_ViewportWidth);
    EXPECT_GT(g_ViewportHeight, 0);
    // The view's popup menu: rotate, measure and NC jump, each a picture the resources hold, with
    // dark pixels on a clear ground and the words of both languages.
    ASSERT_NE(g_ViewPopupMenu, nullptr);
    // Pairs of command id and bitmap id for the three picture items, in menu order.
    const int expected[][2] = {{257, 228}, {250, 154}, {254, 149}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The items sit at positions 0, 2 and 4, so only every other position is read.
        EXPECT_EQ(GetUiMenuItemId(g_ViewPopupMenu, 2 * k), expected[k][0]);
        ASSERT_EQ(GetUiMenuItemBitmap(g_ViewPopupMenu, 2 * k), expected[k][1]);
        const UiBitmapResource* picture = FindBitmapResource(expected[k][1]);
        ASSERT_NE(picture, nullptr);
        int dark = 0, clear = 0;
        for (int i = 0; i < picture->width * picture->height; ++i) {
            // A pixel counts as dark when it is fully opaque and its first channel is below 0x80,
            // and as clear when its alpha is 0; a half-transparent pixel counts as neither.
            dark += picture->rgba[4 * i + 3] == 255 && picture->rgba[4 * i] < 0x80;
            clear += picture->rgba[4 * i + 3] == 0;
        }
        EXPECT_GT(dark, 10);
        // Requiring more than ten dark pixels and more clear than dark ones rules out both a blank
        // picture and a filled one.
        EXPECT_GT(clear, dark);
        EXPECT_GT(std::strlen(picture->english), 0u);
        EXPECT_GT(std::strlen(picture->japanese), 0u);
    }
    EXPECT_EQ(FindBitmapResource(1), nullptr);
}

TEST_F(Frame, PaintDuringLongWorkKeepsItsProgressAndAClickWaits)
{
    WindowHandle frame = CreateFrame();
    ASSERT_NE(frame, nullptr);
    ShowUiWindow(frame, SW_SHOW);
    BeginProgress(frame, 1, 100, nullptr, 1, "WORK読み込み中", "Reading WORK");
    ProgressBarState bar = {};
    GetProgressBarState(g_ProgressBar, &bar);
    EXPECT_EQ(bar.shown, 1);
    // The long work pumps: the frame is painted, the click stays queued, the progress goes on.
    PostUiMessage(frame, WM_COMMAND, 105, 0);
    InvalidateUiWindow(frame, 1);
    ResetPumpTimes();
    // During the work the pump paints (the frame is no longer invalid) but leaves the posted
    // command alone: exactly one message stays queued, the progress stays active and the cursor is
    // the wait cursor.
    PumpMessagesDuringWorkAt(100000);
    EXPECT_EQ(IsUiWindowInvalid(frame), 0);
    EXPECT_EQ(IsUiWindow(frame), 1) << "the exit command waits for the work to end";
    EXPECT_EQ(CountQueuedUiMessages(), 1);
    EXPECT_EQ(GetProgressSnapshot().active, 1);
    GetProgressBarState(g_ProgressBar, &bar);
    EXPECT_EQ(bar.shown, 1);
    EXPECT_EQ(GetUiCursor(), IDC_WAIT);
    // After the work, an ordinary paint ends the progress of an idle frame.
    SendUiMessage(frame, WM_PAINT, 0, 0);
    EXPECT_EQ(GetProgressSnapshot().active, 0);
    ResetPumpTimes();
}

TEST_F(Frame, StatusBarPartsFollowTheClientWidth)
{
    int parts[STATUS_BAR_PART_COUNT];
    ComputeStatusBarParts(990, parts);
    // At width 990 the first two edges are 140 and 190, and each later edge lies 100 past the one
    // before it, up to 890.
    const int wide[] = {140, 190, 290, 390, 490, 590, 690, 790, 890, -1};
    for (int i = 0; i < STATUS_BAR_PART_COUNT; ++i) EXPECT_EQ(parts[i], wide[i]) << i;
    ComputeStatusBarParts(100, parts);
    // At width 100 the first two edges are still 140 and 190, while the later ones fall from 179
    // to 112 in steps of about 11.
    const int narrow[] = {140, 190, 179, 168, 157, 145, 134, 123, 112, -1};
    for (int i = 0; i < STATUS_BAR_PART_COUNT; ++i) EXPECT_EQ(parts[i], narrow[i]) << i;
    WindowHandle frame = CreateFrame();
    MoveUiWindow(frame, 0, 0, 990, 600);
    int shown[16];
    ASSERT_EQ(GetStatusBarParts(g_StatusBarWindow, shown, 16), STATUS_BAR_PART_COUNT);
    UiRect client;
    GetUiClientRect(frame, &client);
    // The bar must hold the edges computed from the frame's client width, not from the 990 outer
    // width.
    ComputeStatusBarParts(client.right, parts);
    for (int i = 0; i < STATUS_BAR_PART_COUNT; ++i) EXPECT_EQ(shown[i], parts[i]) << i;
}

TEST_F(Frame, TitleNamesMachineFilesRunAndChecks)
{
    std::snprintf(g_MachineName, sizeof g_MachineName, "VMC3");
    std::snprintf(g_ToolTableFilePath, sizeof g_ToolTableFilePath, "/d/demo.ttl");
    std::snprintf(g_ControllerFilePath, sizeof g_ControllerFilePath, "/d/fanuc.ctl");
    std::snprintf(g_MachineFilePath, sizeof g_MachineFilePath, "/d/vmc3.mtl");
    g_InterferenceCheck = 2;
    g_ArborCheck = 2;
    g_HeightCheck = 1;
    g_ChipWidthCheck = 0;
    char title[FRAME_TITLE_SIZE];
    // With no NC program selected, the title names the machine, then the three setup files without
    // folder or suffix, then the checks that are on.
    ComposeMainTitle(title, sizeof title);
    EXPECT_STREQ(title, "VMC3 - NCデータ未選択(demo,fanuc,vmc3) 干渉チェック-SCON");
    g_EnglishUi = 1;
    g_NcSelected = 1;
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "/n/pocket.nc");
    std::snprintf(g_WorkFilePath, sizeof g_WorkFilePath, "/w/block.dme");
    StoreRunFlag(g_RunMode, 1);
    // Run mode 1 with a skip count of 7 shows as "Cutting : Real:7" in the English title.
    StoreRunFlag(g_SkipView, 7);
    ComposeMainTitle(title, sizeof title);
    EXPECT_STREQ(title, "VMC3 - pocket.nc/block.dme(demo,fanuc,vmc3) - Cutting : Real:7 Check-SCON");
    char small[12];
    // Twelve bytes hold eleven characters and the terminator, so the title is cut to "VMC3 -
    // pock".
    ComposeMainTitle(small, sizeof small);  // bounded
    EXPECT_STREQ(small, "VMC3 - pock");
    StoreRunFlag(g_RunMode, 0);
    g_NcSelected = 0;
    g_NcFilePath[0] = g_WorkFilePath[0] = '\0';
    g_InterferenceCheck = g_ArborCheck = g_HeightCheck = 0;
}

// A frame stand-in that records the commands a drop sends and the preset names at that moment.
struct SentCommand {
    int id;
    int preset;
    std::string path;
};
// Filled by RecordingFrameProc and cleared before each drop, so its size is the number of commands
// that drop sent.
std::vector<SentCommand> g_Sent;

// Any message other than WM_COMMAND goes to the default procedure; a command is recorded with the
// path global its id selects, and an id not listed falls back to the NC path.
intptr_t RecordingFrameProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message != WM_COMMAND) return DefaultWindowProc(window, message, wParam, lParam);
    const int id = static_cast<int>(LowWord(wParam));
    const char* path = id == 32783   ? g_MachineFilePath
                       : id == 32782 ? g_ControllerFilePath
                       : id == 32781 ? g_ToolTableFilePath
                       : id == 32784 ? g_WorkFilePath
                       : id == 32851 ? g_BasicModelPath
                                     : g_NcFilePath;
    // The preset flag is recorded as it stands when the command arrives and is then cleared, so
    // each recorded 1 must have been set again by the drop code for that command.
    g_Sent.push_back({id, g_FileNamePreset, path});
    g_FileNamePreset = 0;
    return 0;
}

TEST_F(Frame, DroppedFilesReachTheirCommandsInFixedOrder)
{
    // A bare window with the recording procedure takes the drop's commands in place of a real
    // frame.
    WindowHandle frame = CreateUiWindow("drop", "", RecordingFrameProc, nullptr, 0, nullptr, 0);
    const char* names[] = {"/x/prog.nc",    "/x/work.DMEZ", "/x/tools.TTL", "/x/first.mtl",
                           "/x/second.mtl", "/x/fanuc.ctl", "/x/other.nc"};
    g_Sent.clear();
    // Seven names of five kinds: only the first of each kind is sent (first.mtl before second.mtl,
    // prog.nc before other.nc), in the order machine, controller, tool table, work, NC, whatever
    // the drop order; .DMEZ and .TTL show the suffixes match without regard to case.
    HandleDroppedFiles(frame, DropUiFiles(frame, names, 7));
    ASSERT_EQ(g_Sent.size(), 5u);
    const int ids[] = {32783, 32782, 32781, 32784, 32771};
    const char* paths[] = {"/x/first.mtl", "/x/fanuc.ctl", "/x/tools.TTL", "/x/work.DMEZ", "/x/prog.nc"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g_Sent[i].id, ids[i]);
        EXPECT_EQ(g_Sent[i].preset, 1);
        EXPECT_EQ(g_Sent[i].path, paths[i]);
    }
    EXPECT_EQ(g_DropLoadedWork, 0);

    // An STL with Ctrl held is the basic model, only while a work exists.
    const char* stl[] = {"/x/base.stl"};
    // Ctrl is held for both STL drops; with no work defined, the first drop sends nothing.
    SetUiKeyState(VK_CONTROL, 1);
    g_Sent.clear();
    g_WorkDefined = 0;
    HandleDroppedFiles(frame, DropUiFiles(frame, stl, 1));
    EXPECT_TRUE(g_Sent.empty());
    g_WorkDefined = 1;
    HandleDroppedFiles(frame, DropUiFiles(frame, stl, 1));
    ASSERT_EQ(g_Sent.size(), 1u);
    EXPECT_EQ(g_Sent[0].id, 32851);
    EXPECT_EQ(g_Sent[0].path, "/x/base.stl");
    SetUiKeyState(VK_CONTROL, 0);
    g_WorkDefined = 0;
    // Cleared because the 32851 command read this path, and later tests would see it.
    g_BasicModelPath[0] = '\0';

    // An overlong name is left out rather than cut.
    const std::string longName = "/x/" + std::string(300, 'n') + ".nc";
    const char* longNames[] = {longName.c_str()};
    g_Sent.clear();
    HandleDroppedFiles(frame, DropUiFiles(frame, longNames, 1));
    EXPECT_TRUE(g_Sent.empty());

    // A shortcut is followed to its target; one whose target is too long for a path is left out too.
    TempFolder folder;
    const std::string nearLink = folder.File("near.lnk"), farLink = folder.File("far.lnk");
    // The links are relative, so near.lnk resolves to prog.nc inside the temporary folder.
    ASSERT_EQ(symlink("prog.nc", nearLink.c_str()), 0);
    ASSERT_EQ(symlink((std::string(300, 'f') + ".nc").c_str(), farLink.c_str()), 0);
    // The over-long link comes first, so the single record also shows that leaving it out does not
    // stop the drop from handling the next name.
    const char* links[] = {farLink.c_str(), nearLink.c_str()};
    g_Sent.clear();
    HandleDroppedFiles(frame, DropUiFiles(frame, links, 2));
    ASSERT_EQ(g_Sent.size(), 1u);
    EXPECT_EQ(g_Sent[0].id, 32771);
    EXPECT_EQ(g_Sent[0].path, folder.File("prog.nc"));
    DestroyUiWindow(frame);
}

// A name with a work-loader plug-in's suffix is a work, never an NC program.
TEST_F(Frame, DroppedFilesWithALoadPluginSuffixAreWorks)
{
    WindowHandle frame = CreateUiWindow("drop", "", RecordingFrameProc, nullptr, 0, nullptr, 0);
    int module = 0;
    // Two slots are counted but only slot 1 has a module; slot 0's suffixes must not be used.
    g_LoadPlugins.count = 2;
    g_LoadPlugins.module[1] = &module;  // slot 0 was rejected by its INIT
    // Suffixes are separated by semicolons and matched without regard to case, so prog.TL2 counts
    // as a work by .tl2.
    std::snprintf(g_LoadPlugins.suffix[1], PLUGIN_SUFFIX_SIZE, ".tld;.tl2");
    const char* names[] = {"/x/prog.TL2", "/x/prog.nc", "/x/work.tld"};
    g_Sent.clear();
    HandleDroppedFiles(frame, DropUiFiles(frame, names, 3));
    // prog.TL2 and work.tld are both works and only the first is sent, so work.tld makes no
    // command here; prog.nc still goes as the NC program.
    ASSERT_EQ(g_Sent.size(), 2u);
    EXPECT_EQ(g_Sent[0].id, 32784);
    EXPECT_EQ(g_Sent[0].path, "/x/prog.TL2");
    EXPECT_EQ(g_Sent[1].id, 32771);
    EXPECT_EQ(g_Sent[1].path, "/x/prog.nc");
    const char* onlyWork[] = {"/x/work.tld"};
    g_Sent.clear();
    HandleDroppedFiles(frame, DropUiFiles(frame, onlyWork, 1));
    ASSERT_EQ(g_Sent.size(), 1u);
    EXPECT_EQ(g_Sent[0].id, 32784);
    // An empty table, so no later test sees the slot whose module points at a local of this test.
    g_LoadPlugins = PluginFamilyTable{};
    g_WorkFilePath[0] = g_NcFilePath[0] = '\0';
    DestroyUiWindow(frame);
}

TEST_F(Frame, AutomationFinishedWaitsForTheThreadWhileServingItsSends)
{
    WindowHandle frame = CreateFrame();
    // Set by the thread only after its SendUiMessage has returned, which needs the UI thread to
    // serve the send while it waits for the thread.
    std::atomic<int> sendReturned{0};
    struct Context {
        WindowHandle frame;
        std::atomic<int>* sendReturned;
    } context = {frame, &sendReturned};
    auto procedure = [](void* argument) -> int {
        Context* c = static_cast<Context*>(argument);
        PostUiMessage(c->frame, WM_AUTOMATION_FINISHED, 0, 0);
        // The pause lets the frame take the posted finish message and start waiting before the
        // send comes; a wait that did not serve sends would never see the thread end.
        SleepMs(100);  // the frame is already waiting for this thread now
        SendUiMessage(c->frame, WM_COMMAND, 32853, 0);
        *c->sendReturned = 1;
        return 0;
    };
    // Stored in the global the frame waits on when the finish message arrives.
    g_AutomationThread = StartThread(procedure, &context, 0);
    ASSERT_NE(g_AutomationThread, nullptr);
    int exitCode = 99;
    // Up to 2000 rounds of 5 milliseconds; exitCode keeps 99 unless the loop reports an exit, and
    // 0 is expected from the frame's own quit.
    for (int i = 0; i < 2000 && RunUiLoopOnce(5, 1, &exitCode) >= 0; ++i) {}
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(sendReturned.load(), 1);
    EXPECT_EQ(IsUiWindow(frame), 0);
    EXPECT_EQ(g_FrameDestroyed, 1);
    // A late end-of-automation or destroy does nothing once the frame is gone.
    EXPECT_EQ(MainWindowProc(frame, WM_AUTOMATION_FINISHED, 0, 0), 0);
    // The settings file is removed first so a second save would show: if the late WM_DESTROY saved
    // again, the file would be back.
    std::remove(g_IniFilePath);
    EXPECT_EQ(MainWindowProc(frame, WM_DESTROY, 0, 0), 0);
    EXPECT_EQ(DoesFileExist(g_IniFilePath), 0);  // the settings were saved once, not again
    JoinThread(g_AutomationThread, nullptr);
    g_AutomationThread = nullptr;
}

// A dropped macro runs on the macro thread: its lines reach the frame (the pitch is set on the UI
// thread), and its EXIT closes the frame only after the thread has ended.
TEST_F(Frame, DroppedMacroRunsOnItsThreadAndItsExitWaitsForIt)
{
    WindowHandle frame = CreateFrame();
    g_WorkPitch = 1.0;
    // EXIT comes before the second SET_WORK_PITCH, so the pitch must end at 0.25 from the first
    // line, never at 2.
    const std::string macro = folder.Write("job.MAC", "SET_WORK_PITCH 0.25\nKEY 1\nUNDO\nEXIT\nSET_WORK_PITCH 2\n");
    const char* names[] = {macro.c_str()};
    HandleDroppedFiles(frame, DropUiFiles(frame, names, 1));
    ASSERT_NE(g_MacroThread, nullptr);
    int exitCode = 99;
    // The loop stops once the frame is gone, or after 4000 rounds of 5 milliseconds.
    for (int i = 0; i < 4000 && IsUiWindow(frame) && RunUiLoopOnce(5, 1, &exitCode) >= 0; ++i) {}
    EXPECT_EQ(IsUiWindow(frame), 0);
    int code = 0;
    // Either the exit code cannot be read or it is no longer the still-active code; in both cases
    // the thread had ended by the time the frame closed.
    EXPECT_TRUE(!GetThreadExitCode(g_MacroThread, &code) || code != kThreadStillActive);
    JoinThread(g_MacroThread, nullptr);
    g_MacroThread = nullptr;
    EXPECT_EQ(g_WorkPitch, 0.25);
    EXPECT_EQ(LoadRunFlag(g_MacroRunning), 0);
    StoreRunFlag(g_MacroCompleted, 0);
    g_MacroFilePath[0] = '\0';
}

TEST_F(Frame, ShutDownSavesSettingsUnlessSilent)
{
    WindowHandle frame = CreateFrame();
    // A plain close saves the settings into the temporary folder.
    SendUiMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(IsUiWindow(frame), 0);
    EXPECT_EQ(DoesFileExist(g_IniFilePath), 1);
    std::remove(g_IniFilePath);
    ResetFrameState();
    g_SilentMode = 1;
    frame = CreateFrame();
    // In silent mode the same closing command leaves no settings file.
    SendUiMessage(frame, WM_COMMAND, 105, 0);
    EXPECT_EQ(IsUiWindow(frame), 0);
    EXPECT_EQ(DoesFileExist(g_IniFilePath), 0);
}

// The saved placement is the frame's rectangle at the next start, and closing saves it unchanged, start
// after start.
TEST_F(Frame, SavedPlacementComesBackAsItWasSaved)
{
    // Kept and put back at the end, so later tests see the values from before.
    const int saveDisplay = g_SaveDisplay, showCommand = g_SaveShowCmd;
    g_SaveDisplay = 1;
    g_SaveShowCmd = SW_SHOWNORMAL;
    g_WindowX = 60;
    g_WindowY = 50;
    g_WindowWidth = 900;
    g_WindowHeight = 640;
    // Two rounds: each must open at 60, 50 with a size of 900 by 640 and write those same values
    // when it closes, so the round trip does not drift.
    for (int start = 0; start < 2; ++start) {
        RegisterMainWindowClass();
        ASSERT_EQ(CreateMainWindow(SW_SHOWNORMAL), 1);
        UiRect rect = {0, 0, 0, 0};
        ASSERT_EQ(GetUiWindowRect(g_MainWindow, &rect), 1);
        EXPECT_EQ(rect.left, 60);
        EXPECT_EQ(rect.top, 50);
        EXPECT_EQ(rect.right - rect.left, 900);
        EXPECT_EQ(rect.bottom - rect.top, 640);
        SendUiMessage(g_MainWindow, WM_CLOSE, 0, 0);
        EXPECT_EQ(ReadProfileInt("Save", "WIDE", 0, g_IniFilePath), 900);
        EXPECT_EQ(ReadProfileInt("Save", "HEIGHT", 0, g_IniFilePath), 640);
        EXPECT_EQ(ReadProfileInt("Save", "X", 0, g_IniFilePath), 60);
        EXPECT_EQ(ReadProfileInt("Save", "Y", 0, g_IniFilePath), 50);
        ResetFrameState();
    }
    g_SaveDisplay = saveDisplay;
    g_SaveShowCmd = showCommand;
}

// --- Whole runs without a display -----------------------------------------------------------------

const UiBackend* NoDisplay(int) { return nullptr; }

// Runs the program on its own thread (it owns the event core there) and waits for its end (a program
// that does not end within the hang guard is ended and fails).
int RunWholeProgram(const std::string& line)
{
    // Atomic because the program thread sets it while this thread polls it.
    std::atomic<int> done{0};
    int exitCode = -99;
    std::thread run([&] {
        // NoDisplay gives RunProgram no backend, so it has to run without windows.
        exitCode = RunProgram(line.c_str(), SW_SHOWNORMAL, NoDisplay);
        done = 1;
    });
    test_waits::WaitUntil([&] { return done.load() != 0; });
    // On a hang a quit with -98 is posted so the program's loop ends and the join can return.
    if (!done) PostQuitUiMessage(-98);
    run.join();
    return exitCode;
}

TEST(WholeRun, EndsByItselfWithoutADisplay)
{
    ResetShell();
    TempFolder folder;
    InFolder in(folder.path);
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    // -I names the settings file; the other names are the demo tool table, controller and machine
    // files.
    const std::string files =
        "-I" + folder.File("qumbra.ini") + " " + demo + "demo.ttl " + demo + "fanuc_demo.ctl " + demo + "vmc3.mtl";
    const std::string settings = "[Define]\nPITCH(WORK)=1.0\n";
    folder.Write("qumbra.ini", settings);
    EXPECT_EQ(RunWholeProgram(files), 0);  // no display: runs without windows
    EXPECT_EQ(g_SilentMode, 1);
    std::string written;
    ReadWholeFile(folder.File("qumbra.ini").c_str(), &written);
    // Compared byte for byte with what was written, so any save would show.
    EXPECT_EQ(written, settings);  // a silent run saves no settings
    ResetShell();
    // Adding the demo NC program and -X6 makes a batch run, which must also end by itself with its
    // frame destroyed.
    EXPECT_EQ(RunWholeProgram(files + " " + demo + "pocket.nc -X6"), 0);  // a silent batch run
    EXPECT_EQ(g_FrameDestroyed, 1);
    ResetShell();
}

}  // namespace

namespace {

TEST(FrameKeys, WheelStepsFollowTheDelta)
{
    // 240 gives 2 and 121 gives 1, so steps are whole multiples of 120 rounded toward zero; 60
    // still gives 1, so a small delta moves one step.
    EXPECT_EQ(ComputeWheelZoomSteps(240, 0), 2);
    EXPECT_EQ(ComputeWheelZoomSteps(121, 0), 1);
    EXPECT_EQ(ComputeWheelZoomSteps(60, 0), 1);
    EXPECT_EQ(ComputeWheelZoomSteps(-60, 0), -1);
    // A zero delta gives -1, the same as a negative one.
    EXPECT_EQ(ComputeWheelZoomSteps(0, 0), -1);
    EXPECT_EQ(ComputeWheelZoomSteps(-360, 0), -3);
    // A nonzero second argument reverses the direction: 240 gives -2.
    EXPECT_EQ(ComputeWheelZoomSteps(240, 1), -2);
}

TEST_F(Frame, KeysChangeRunModeSkipsAndReachTheView)
{
    WindowHandle frame = CreateFrame();
    auto key = [frame](int vk) { SendUiMessage(frame, WM_KEYDOWN, static_cast<uintptr_t>(vk), 0); };
    g_NcSelected = 1;
    StoreRunFlag(g_RunMode, 0);
    key(VK_TAB);
    // Tab switches only a running mode: 0 stays 0 and 3 stays 3, 1 with Shift held stays 1, and 1
    // without Shift becomes 2.
    EXPECT_EQ(LoadRunFlag(g_RunMode), 0);  // an idle program is never switched
    StoreRunFlag(g_RunMode, 3);
    key(VK_TAB);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 3);
    StoreRunFlag(g_RunMode, 1);
    SetUiKeyState(VK_SHIFT, 1);
    key(VK_TAB);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 1);
    SetUiKeyState(VK_SHIFT, 0);
    key(VK_TAB);
    EXPECT_EQ(LoadRunFlag(g_RunMode), 2);
    StoreRunFlag(g_RunMode, 1);
    StoreRunFlag(g_SkipView, 1);
    // Left at a skip of 1 leaves it at 1; Right raises it to 2, and the title then shows it.
    key(VK_LEFT);
    EXPECT_EQ(LoadRunFlag(g_SkipView), 1);
    key(VK_RIGHT);
    EXPECT_EQ(LoadRunFlag(g_SkipView), 2);
    char title[FRAME_TITLE_SIZE];
    GetUiWindowText(frame, title, sizeof title);
    EXPECT_NE(std::string(title).find("実切削:2"), std::string::npos) << title;
    StoreRunFlag(g_RunMode, 0);
    StoreRunFlag(g_SkipView, 1);
    // F5 posts the run command; a letter goes on to the view; F8 without its plug-in is ignored.
    while (RunUiLoopOnce(0, 0, nullptr) > 0) {}
    key(VK_F5);
    key('H');
    key(VK_F8);
    // F5 and 'H' leave one message each; F8 without its plug-in leaves none.
    EXPECT_EQ(CountQueuedUiMessages(), 2);
    g_NcSelected = 0;
    key(VK_F5);
    // With no NC program selected, F5 posts nothing.
    EXPECT_EQ(CountQueuedUiMessages(), 2);
}

}  // namespace

namespace {

TEST(FrameStartUp, SavedRectangleIsCheckedOnOneMonitorOnly)
{
    const int saveDisplay = g_SaveDisplay;
    g_SaveDisplay = 1;
    struct RectCase {
        int x, y, width, height;
        int oneMonitor;
    };
    // For one 1024 by 768 monitor only the first rectangle is accepted; a zero width, a left edge
    // at -900, a top edge at -700, a left edge at 1100 and a width of 2000 are all refused.
    const RectCase cases[] = {
        {10, 10, 800, 600, 1},   {10, 10, 0, 600, 0},     {-900, 10, 800, 600, 0},
        {10, -700, 800, 600, 0}, {1100, 10, 100, 100, 0}, {10, 10, 2000, 600, 0},
    };
    for (const RectCase& c : cases) {
        g_WindowX = c.x;
        g_WindowY = c.y;
        g_WindowWidth = c.width;
        g_WindowHeight = c.height;
        EXPECT_EQ(AcceptSavedFrameRectangle(1, 1024, 768), c.oneMonitor) << c.x << "," << c.width;
        // With two monitors every rectangle here is accepted as it stands.
        EXPECT_EQ(AcceptSavedFrameRectangle(2, 1024, 768), 1);
    }
    g_SaveDisplay = 0;
    g_CmdWindowRectGiven = 0;
    // With no saved display and no rectangle given on the command line, nothing is accepted.
    EXPECT_EQ(AcceptSavedFrameRectangle(1, 1024, 768), 0);  // neither saved nor given
    g_SaveDisplay = saveDisplay;
}

TEST_F(Frame, NoMenuSwitchAndSilentStart)
{
    g_CmdNoMenu = 1;
    RegisterMainWindowClass();
    ASSERT_EQ(CreateMainWindow(SW_SHOWNORMAL), 1);
    // The no-menu switch removes the menu, but the frame still opens normal, not minimised.
    EXPECT_EQ(GetUiWindowMenu(g_MainWindow), nullptr);
    EXPECT_EQ(IsUiWindowMinimised(g_MainWindow), 0);
    DestroyUiWindow(g_MainWindow);
    ResetShell();
    g_SilentMode = 1;
    RegisterMainWindowClass();
    ASSERT_EQ(CreateMainWindow(SW_SHOWNORMAL), 1);
    EXPECT_NE(GetUiWindowMenu(g_MainWindow), nullptr);
    // A silent start keeps the menu but opens the frame minimised and without a status bar.
    EXPECT_EQ(IsUiWindowMinimised(g_MainWindow), 1);
    EXPECT_EQ(g_StatusBarWindow, nullptr);  // silent: no panels, no status bar
    DestroyUiWindow(g_MainWindow);
}

}  // namespace
