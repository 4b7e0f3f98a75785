// What the window says, on a real X display. WindowTextsUnderXvfb starts this program again under
// xvfb-run with QUMBRA_WINDOW_TEXTS_UNDER_XVFB=1; there the program runs in English and:
// - the frame's title, as X has it, keeps its parts apart: ") Check-";
// - the tool panel's title follows the move pitch the Pitch dialog sets;
// - while the box of an unreadable work file is up, the frame's title does not name that file;
// - a save into a "folder" that is a file says the system's reason;
// - F4 with an editor program that does not exist says so, naming the program.
// The boxes are shown on the screen and answered with Enter, as a user reads and closes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/command_line.h"
#include "app/frame_window.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/menu_command_ids.h"
#include "simulation/run_state.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/xvfb_rerun.h"

namespace {

const char kInnerVariable[] = "QUMBRA_WINDOW_TEXTS_UNDER_XVFB";

TEST(WindowTextsUnderXvfb, TitlesAndTheReasonsOfRefusals)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "WindowTextsOnDisplay.*", 1);
}

// --- The inner run -----------------------------------------------------------------------------------

// The names X gives this process's shown windows, one a line.
std::string XWindowNames()
{
    const std::string command = "for w in $(xdotool search --onlyvisible --pid " + std::to_string(getpid()) +
                                " 2> /dev/null); do xdotool getwindowname $w; done";
    std::string names;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) names += line;
    pclose(pipe);
    return names;
}

std::string WindowText(WindowHandle* window)
{
    std::string text;
    OnUiThread([&] {
        char buffer[1024] = "";
        if (*window != nullptr) GetUiWindowText(*window, buffer, sizeof buffer);
        text = buffer;
    });
    return text;
}

int IsBoxOrDialogUp()
{
    return OnUiInt([] { return IsUiMenuOrDialogOpen(); });
}

// Waits for the box a request brings up; during() runs while it is up; Enter closes it. The box's text
// and caption, or empty when none came.
std::string ReadAndCloseBox(const std::function<void()>& during = [] {})
{
    const int before = OnUiInt([] { return CountShownMessageBoxes(); });
    if (!WaitUntil(IsBoxOrDialogUp)) return "";
    OnUiThread([] { SyncFltkDisplay(); });
    during();
    Xdotool("key Return");
    if (!WaitUntil([&] { return OnUiInt([] { return CountShownMessageBoxes(); }) > before && !IsBoxOrDialogUp(); }))
        return "";
    std::string text;
    OnUiThread([&] {
        ShownMessageBox box{};
        if (GetShownMessageBox(CountShownMessageBoxes() - 1, &box) == 1)
            text = std::string(box.caption) + "|" + box.text;
    });
    return text;
}

TEST(WindowTextsOnDisplay, TitlesAndTheReasonsOfRefusals)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (WindowTextsUnderXvfb starts it)";
    DemoFolder demo(1);
    InFolder inside(demo.folder.path);
    demo.folder.Write("bad.stl", "this is no model\n");
    demo.folder.Write("plain.txt", "a file, not a folder\n");
    std::string frameTitle, panelBefore, panelAfter, titleDuringBox, badBox, saveBox, editorBox;
    const int exitCode = RunProgramWatching([&] {
        WaitUntil([] { return XWindowNames().find("Check-") != std::string::npos; });
        frameTitle = XWindowNames();

        // The tool panel, then the Pitch dialog with a move pitch of 0.5.
        OnUiThread([] {
            if (!g_ShowToolPanel) PostUiMessage(g_MainWindow, WM_COMMAND, IDM_TOOL_PANEL, 0);
        });
        WaitUntil([&] { return WindowText(&g_ToolPanelWindow).find("Move Pitch") != std::string::npos; });
        panelBefore = WindowText(&g_ToolPanelWindow);
        PostCommand(IDM_WORK_PITCH);
        WindowHandle dialog = WaitForDialog(DIALOG_PITCH);
        if (dialog != nullptr) {
            OnUiThread([&] { SetDialogItemText(dialog, IDC_MOVE_PITCH, "0.500"); });
            Xdotool("key Return");
            WaitUntil([] {
                int id = DIALOG_PITCH;
                return RunOnUiThread(FindDialogOnUi, &id) == 0;
            });
        }
        WaitForPostedMessages();
        panelAfter = WindowText(&g_ToolPanelWindow);

        // A work file that is no model: its box, and the frame's title while it is up.
        const std::string bad = demo.folder.File("bad.stl");
        OnUiThread([&] {
            g_StlSelect = 0;
            std::snprintf(g_WorkFilePath, sizeof g_WorkFilePath, "%s", bad.c_str());
            g_FileNamePreset = 1;
            PostUiMessage(g_MainWindow, WM_COMMAND, IDM_LOAD_WORK, 0);
        });
        // The frame is painted again under the box, as when a window manager exposes it.
        badBox = ReadAndCloseBox([&] {
            OnUiThread([] {
                InvalidateUiWindow(g_MainWindow, 1);
                UpdateUiWindow(g_MainWindow);
                SyncFltkDisplay();
            });
            titleDuringBox = XWindowNames();
        });

        // A save under a file taken for a folder.
        const std::string target = demo.folder.File("plain.txt") + "/x.dme";
        OnUiThread([&] {
            std::snprintf(g_WorkSavePath, sizeof g_WorkSavePath, "%s", target.c_str());
            PostUiMessage(g_MainWindow, WM_COMMAND, IDM_SAVE_WORK, 1);
        });
        saveBox = ReadAndCloseBox();

        // F4 with a machine definition editor that does not exist.
        OnUiThread([] { std::snprintf(g_MtlEditor, sizeof g_MtlEditor, "%s", "/nonexistent/mtl-editor"); });
        Xdotool("search --onlyvisible --pid " + std::to_string(getpid()) +
                " --name Check- windowfocus --sync mousemove --window %1 300 300 key F4");
        editorBox = ReadAndCloseBox();
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(frameTitle.find(") Check-"), std::string::npos) << frameTitle;
    EXPECT_EQ(frameTitle.find(")Check-"), std::string::npos) << frameTitle;
    EXPECT_NE(panelBefore.find("Move Pitch=1.00"), std::string::npos) << panelBefore;
    EXPECT_NE(panelAfter.find("Move Pitch=0.50"), std::string::npos) << panelAfter;
    EXPECT_NE(badBox.find("Data Destroyed!"), std::string::npos) << badBox;
    EXPECT_NE(titleDuringBox.find("Check-"), std::string::npos) << titleDuringBox;
    EXPECT_EQ(titleDuringBox.find("bad.stl"), std::string::npos) << titleDuringBox;
    EXPECT_NE(saveBox.find("The Work data cannot be written."), std::string::npos) << saveBox;
    EXPECT_NE(saveBox.find("Not a directory"), std::string::npos) << saveBox;
    EXPECT_NE(editorBox.find("The editor cannot be started"), std::string::npos) << editorBox;
    EXPECT_NE(editorBox.find("/nonexistent/mtl-editor"), std::string::npos) << editorBox;
}

}  // namespace
