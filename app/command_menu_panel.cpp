// The command menu panel and the work origin note.
#include "app/command_menu_panel.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/message_file.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/settings_file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_templates.h"
#include "view/view_keys.h"

int g_CommandMenuPanelSize[2] = {0, 0};

const CommandMenuButton kCommandMenuButtons[COMMAND_MENU_BUTTON_COUNT] = {
    {165, 'R'}, {184, 'F'}, {223, 'Z'}, {218, 'W'}, {222, 'S'}, {175, '1'}, {176, '2'},
    {177, '3'}, {178, '4'}, {217, '5'}, {214, '6'}, {215, '7'}, {216, '8'}, {219, '9'},
    {224, '0'}, {182, 'U'}, {183, 'D'}, {185, 'P'}, {186, '@'}, {221, 'C'}, {220, 'B'},
};

namespace {

const int kSaveUndoButton = 220;
const int kBackToUndoButton = 221;

void InitCommandMenuPanel(WindowHandle dialog)
{
    SetUiWindowText(dialog, g_CommandPanelTexts[0]);
    for (int i = 0; i < COMMAND_MENU_BUTTON_COUNT; ++i) {
        SetDialogItemText(dialog, kCommandMenuButtons[i].id, g_CommandPanelTexts[i + 1]);
    }
}

// A button: its key to the view. The flag tells the view the key comes from the panel (no re-centring
// at the cursor); the undo keys are sent without it.
void PressViewKey(int id)
{
    for (const CommandMenuButton& button : kCommandMenuButtons) {
        if (button.id != id) continue;
        if (g_ViewWindow == nullptr) return;
        const int flag = id != kSaveUndoButton && id != kBackToUndoButton;
        if (flag) g_PanelKeySource = 1;
        SendUiMessage(g_ViewWindow, WM_KEYDOWN, static_cast<uintptr_t>(button.key), 0);
        if (flag) g_PanelKeySource = 0;
        return;
    }
}

int PanelSwitchedOff() { return g_ShowCommandMenuPanel == 0 || g_CmdNoMenu; }

void MovePanel(WindowHandle frame)
{
    UiRect frameRect = {0, 0, 0, 0};
    GetUiWindowRect(frame, &frameRect);
    UiRect panel = {0, 0, 0, 0};
    GetUiWindowRect(g_CommandMenuPanel, &panel);
    const int width = panel.right - panel.left, height = panel.bottom - panel.top;
    const int x = frameRect.right + g_PanelInset - g_CommandMenuPanelSize[0] - g_FrameBorderWidth;
    const int y = frameRect.bottom + g_PanelInset - g_CommandMenuPanelSize[1] - g_FrameBorderWidth - g_StatusBarHeight;
    MoveUiWindow(g_CommandMenuPanel, x, y, width, height);
}

}  // namespace

WindowHandle CreateCommandMenuPanel(WindowHandle frame)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_COMMAND_MENU_PANEL);
    if (dialogTemplate == nullptr) return nullptr;
    g_CommandMenuPanel = CreateModelessDialog(dialogTemplate, frame, CommandMenuPanelProc, 0);
    if (g_CommandMenuPanel == nullptr) return nullptr;
    // The frame keeps the keyboard (the abort key) whenever the panel is shown again.
    SetUiWindowExStyle(g_CommandMenuPanel, WS_EX_NOACTIVATE);
    if (PanelSwitchedOff()) ShowUiWindow(g_CommandMenuPanel, SW_HIDE);
    UiRect rect = {0, 0, 0, 0};
    GetUiWindowRect(g_CommandMenuPanel, &rect);
    g_CommandMenuPanelSize[0] = rect.right - rect.left;
    g_CommandMenuPanelSize[1] = rect.bottom - rect.top;
    return g_CommandMenuPanel;
}

void PlaceCommandMenuPanel(WindowHandle frame, int showAndPaint)
{
    if (g_CommandMenuPanel == nullptr || PanelSwitchedOff()) return;
    if (showAndPaint) ShowUiWindow(g_CommandMenuPanel, SW_HIDE);
    MovePanel(frame);
    ShowUiWindow(g_CommandMenuPanel, SW_SHOW);
    if (showAndPaint) SendUiMessage(g_CommandMenuPanel, WM_PAINT, 0, 0);
}

void SwitchCommandMenuPanel(WindowHandle frame, int show)
{
    g_ShowCommandMenuPanel = show ? 1 : 0;
    if (g_CommandMenuPanel == nullptr) return;
    MovePanel(frame);
    ShowUiWindow(g_CommandMenuPanel, show && !g_CmdNoMenu ? SW_SHOW : SW_HIDE);
}

intptr_t CommandMenuPanelProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    switch (message) {
    case WM_INITDIALOG: InitCommandMenuPanel(dialog); return 1;
    case WM_ACTIVATE:
        // Coming back to the program through the panel runs the definition watch as the frame does.
        if (LowWord(wParam) != WA_INACTIVE && g_MainWindow != nullptr) TestDefinitionFilesOnActivation(g_MainWindow);
        return 0;
    case WM_COMMAND: {
        const int id = static_cast<int>(LowWord(wParam));
        if (id == IDOK) {
            // Enter in the panel: the keys typed next go to the view.
            if (g_ViewWindow != nullptr) SetUiFocus(g_ViewWindow);
        } else if (id != IDCANCEL) {
            PressViewKey(id);
        }
        return 1;
    }
    default: return 0;
    }
}

WindowHandle CreateOriginNote(WindowHandle view)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_ORIGIN_NOTE);
    if (dialogTemplate == nullptr) return nullptr;
    return CreateModelessDialog(dialogTemplate, view, ControlBasisPointDialogProc, 0);
}

intptr_t ControlBasisPointDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    switch (message) {
    case WM_INITDIALOG: {
        if (g_EnglishUi) {
            SetUiWindowText(dialog, "Control Basis Point");
            SetDialogItemText(dialog, IDC_NOTE_HEAD, "Control Basis Point is");
            SetDialogItemText(dialog, IDC_NOTE_WORDING, "same as Machine Basis Point.");
            SetDialogItemText(dialog, 1189, "X :");
            SetDialogItemText(dialog, 1190, "Y :");
            SetDialogItemText(dialog, 1191, "Z :");
            SetDialogItemText(dialog, IDC_NOTE_TAIL, "in Machine Coordinate.");
        }
        int moved = 0;
        for (int a = 0; a < 3; ++a) {
            char text[40];
            std::snprintf(text, sizeof text, "%9.3f", g_ActiveWorkOffset.axis[a]);
            SetDialogItemText(dialog, IDC_NOTE_X + a, text);
            moved |= g_ActiveWorkOffset.axis[a] != 0.0;
        }
        if (moved) {
            SetDialogItemText(dialog, IDC_NOTE_WORDING,
                              g_EnglishUi ? "different from Machine One." : "下記のようにズレがあります");
        }
        return 1;
    }
    case WM_COMMAND: EndUiDialog(dialog, LowWord(wParam) == IDOK ? 1 : 0); return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: EndUiDialog(dialog, 0); return 1;
    default: return 0;
    }
}
