// The command menu panel beside the view and the work origin note, on the frame of the headless
// event core.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "app/command_line.h"
#include "app/command_menu_panel.h"
#include "app/frame_window.h"
#include "app/message_file.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/settings_file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_templates.h"
#include "resources/menu_resources.h"
#include "view/view_camera.h"
#include "view/view_keys.h"
#include "view/view_window.h"
#include "tests/app/test_frame.h"

namespace {

struct SeenKey {
    int key;
    int fromPanel;
};
std::vector<SeenKey> s_Keys;

intptr_t RecordingViewProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_KEYDOWN) {
        s_Keys.push_back({static_cast<int>(wParam), g_PanelKeySource});
        return 0;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

class CommandPanel : public ::testing::Test {
protected:
    TempFolder folder;

    void SetUp() override
    {
        Reset();
        std::snprintf(g_IniFilePath, sizeof g_IniFilePath, "%s", folder.File("qumbra.ini").c_str());
        ASSERT_EQ(StartEventCore(nullptr), 1);
        s_Keys.clear();
    }
    void TearDown() override
    {
        StopEventCore();
        Reset();
    }
    static void Reset()
    {
        ResetFrameState();
        ResetCommandLineRequests();
        ResetMessageFileTexts();
        g_SilentMode = 0;
        g_EnglishUi = 0;
        g_ShowCommandMenuPanel = 1;
        g_ActiveWorkOffset = AxisPosition{};
        StoreRunFlag(g_RunMode, 0);
    }
    WindowHandle CreateFrame() { return CreateTestFrame(); }
    static std::string Text(WindowHandle dialog, int id)
    {
        char text[128];
        GetDialogItemText(dialog, id, text, sizeof text);
        return text;
    }
};

TEST_F(CommandPanel, FrameMakesThePanelAtItsLowerRightCorner)
{
    WindowHandle frame = CreateFrame();
    ASSERT_NE(g_CommandMenuPanel, nullptr);
    EXPECT_GT(g_CommandMenuPanelSize[0], 0);
    char title[64];
    GetUiWindowText(g_CommandMenuPanel, title, sizeof title);
    EXPECT_STREQ(title, "メニュー");
    EXPECT_EQ(Text(g_CommandMenuPanel, 165), "初期(&R)");
    EXPECT_EQ(Text(g_CommandMenuPanel, 220), "保存(&B)");

    MoveUiWindow(frame, 10, 20, 900, 600);
    UiRect frameRect, panel;
    GetUiWindowRect(frame, &frameRect);
    GetUiWindowRect(g_CommandMenuPanel, &panel);
    EXPECT_EQ(IsUiWindowVisible(g_CommandMenuPanel), 1);
    EXPECT_EQ(panel.right, frameRect.right + g_PanelInset - g_FrameBorderWidth);
    EXPECT_EQ(panel.bottom, frameRect.bottom + g_PanelInset - g_FrameBorderWidth - g_StatusBarHeight);

    // Command 213 with its check mark hides it; a resize leaves it hidden.
    CheckUiMenuItem(g_MainMenu, 213, MF_CHECKED);
    SendUiMessage(frame, WM_COMMAND, 213, 0);
    EXPECT_EQ(g_ShowCommandMenuPanel, 0);
    EXPECT_EQ(IsUiWindowVisible(g_CommandMenuPanel), 0);
    MoveUiWindow(frame, 10, 20, 800, 600);
    EXPECT_EQ(IsUiWindowVisible(g_CommandMenuPanel), 0);
}

TEST_F(CommandPanel, SwitchedOffOrWithoutMenuThePanelStaysHidden)
{
    g_ShowCommandMenuPanel = 0;
    CreateFrame();
    ASSERT_NE(g_CommandMenuPanel, nullptr);
    EXPECT_EQ(IsUiWindowVisible(g_CommandMenuPanel), 0);
    StopEventCore();
    Reset();
    ASSERT_EQ(StartEventCore(nullptr), 1);
    g_CmdNoMenu = 1;
    WindowHandle frame = CreateFrame();
    MoveUiWindow(frame, 0, 0, 800, 500);
    EXPECT_EQ(IsUiWindowVisible(g_CommandMenuPanel), 0);
    // Silent runs make no panel.
    StopEventCore();
    Reset();
    ASSERT_EQ(StartEventCore(nullptr), 1);
    g_SilentMode = 1;
    CreateFrame();
    EXPECT_EQ(g_CommandMenuPanel, nullptr);
}

TEST_F(CommandPanel, ButtonsPressTheViewKeysAndEnterGivesTheViewTheFocus)
{
    WindowHandle view = CreateUiWindow("Recorder", "", RecordingViewProc, nullptr, 0, nullptr, 0);
    g_ViewWindow = view;
    WindowHandle panel =
        CreateModelessDialog(GetDialogTemplate(DIALOG_COMMAND_MENU_PANEL), nullptr, CommandMenuPanelProc, 0);
    ASSERT_NE(panel, nullptr);
    for (int id : {165, 186, 220, 221, 224}) ClickDialogItem(panel, id);
    ASSERT_EQ(s_Keys.size(), 5u);
    EXPECT_EQ(s_Keys[0].key, 'R');
    EXPECT_EQ(s_Keys[0].fromPanel, 1);
    EXPECT_EQ(s_Keys[1].key, '@');
    EXPECT_EQ(s_Keys[1].fromPanel, 1);
    EXPECT_EQ(s_Keys[2].key, 'B');
    EXPECT_EQ(s_Keys[2].fromPanel, 0);
    EXPECT_EQ(s_Keys[3].key, 'C');
    EXPECT_EQ(s_Keys[3].fromPanel, 0);
    EXPECT_EQ(s_Keys[4].key, '0');
    EXPECT_EQ(g_PanelKeySource, 0);

    SetUiFocus(panel);
    EXPECT_EQ(PressDialogKey(panel, VK_RETURN), 1);
    EXPECT_EQ(GetUiFocus(), view);
    EXPECT_EQ(s_Keys.size(), 5u);
    g_ViewWindow = nullptr;
}

TEST_F(CommandPanel, NoteSaysWhereTheWorkOriginLies)
{
    g_EnglishUi = 1;
    const struct {
        AxisPosition offset;
        const char* wording;
        const char* z;
    } cases[] = {
        {{{0, 0, 0, 0, 0}}, "same as Machine Basis Point.", "    0.000"},
        {{{0, 0, -100, 0, 0}}, "different from Machine One.", " -100.000"},
        {{{0, 0, 0, 90, 0}}, "same as Machine Basis Point.", "    0.000"},
    };
    for (const auto& c : cases) {
        g_ActiveWorkOffset = c.offset;
        WindowHandle note = CreateOriginNote(nullptr);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(Text(note, IDC_NOTE_WORDING), c.wording);
        EXPECT_EQ(Text(note, IDC_NOTE_X + 2), c.z);
        EXPECT_EQ(Text(note, IDC_NOTE_HEAD), "Control Basis Point is");
        DestroyUiWindow(note);
    }
    g_EnglishUi = 0;
    g_ActiveWorkOffset.axis[0] = 1.0;
    WindowHandle note = CreateOriginNote(nullptr);
    EXPECT_EQ(Text(note, IDC_NOTE_WORDING), "下記のようにズレがあります");
    // A press inside the note ends it.
    ShowUiWindow(note, SW_SHOW);
    SendUiMessage(note, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(IsUiWindowVisible(note), 0);
    DestroyUiWindow(note);
}

TEST_F(CommandPanel, RightPressOnTheWorkOriginOpensTheNoteUntilRelease)
{
    CreateFrame();
    MoveUiWindow(g_MainWindow, 0, 0, 1000, 700);
    g_ActiveWorkOffset = AxisPosition{{10, 20, -30, 0, 0}};
    const double origin[3] = {10, 20, -30};
    double depth = 0, x = 0, y = 0;
    ProjectToScreen(origin, &depth, &x, &y);
    const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));

    SendUiMessage(g_ViewWindow, WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(px + 5, py - 5));
    ASSERT_NE(g_OriginDialog, nullptr);
    EXPECT_EQ(g_OriginDialogOpen, 1);
    EXPECT_EQ(IsUiWindowVisible(g_OriginDialog), 1);
    EXPECT_EQ(Text(g_OriginDialog, IDC_NOTE_X + 2), "  -30.000");
    EXPECT_EQ(g_ViewPopupMenuOpen, 0);
    SendUiMessage(g_ViewWindow, WM_RBUTTONUP, 0, MakeLParam(px + 5, py - 5));
    EXPECT_EQ(g_OriginDialog, nullptr);
    EXPECT_EQ(g_OriginDialogOpen, 0);

    // Away from the origin: the popup menu.
    SendUiMessage(g_ViewWindow, WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(px + 15, py + 15));
    EXPECT_EQ(g_OriginDialog, nullptr);
    SendUiMessage(g_ViewWindow, WM_RBUTTONUP, 0, MakeLParam(px + 15, py + 15));
}

}  // namespace
