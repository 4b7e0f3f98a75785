// The shell's side of the 3D view's calls (view/view_shell_hooks.h): cursors, the editors of the
// setting files, the floating panels around a screen read, the shell opener and a second instance.
// InstallViewShellHooks fills the record when the frame makes the view. UI thread.
#include "app/frame_window.h"

#include "app/command_line.h"
#include "app/editor_bridge.h"
#include "app/gdi_resources.h"
#include "app/startup.h"
#include "machine_setup/settings/settings_file.h"
#include "platform/os/process.h"
#include "platform/os/thread.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "view/view_shell_hooks.h"
#include "view/view_window.h"

namespace {

void SetWaitCursorOfShell() { SetCursorTo(g_WaitCursor != 0 ? g_WaitCursor : IDC_WAIT); }

void LaunchEditorOfFrame(const char* program, const char* file) { LaunchEditorQuoted(g_MainWindow, program, file); }

int IsMacroThreadRunning()
{
    int code = 0;
    return g_MacroThread != nullptr && GetThreadExitCode(g_MacroThread, &code) && code == kThreadStillActive;
}

// Ctrl+F3: the macro file named for the next run, unless a macro runs (its file is open then).
void EditMacroFile()
{
    if (g_MacroFilePath[0] == '\0' || IsMacroThreadRunning()) return;
    LaunchEditorQuoted(g_MainWindow, g_EditorProgram, g_MacroFilePath);
}

// The tool panel is the floating panel this frame makes; it is hidden around a read of the view's
// pixels so that it does not appear in the picture, and repainted when shown again.
void ShowFloatingPanelsOfFrame(int show)
{
    if (!g_ShowToolPanel || g_ToolPanelWindow == nullptr) return;
    ShowUiWindow(g_ToolPanelWindow, show ? SW_SHOW : SW_HIDE);
    if (!show) {
        if (g_ViewWindow != nullptr) {
            InvalidateUiWindow(g_ViewWindow, 0);
            UpdateUiWindow(g_ViewWindow);
        }
        return;
    }
    g_RepaintState = 1;
    SendUiMessage(g_ToolPanelWindow, WM_PAINT, 0, 0);
}

void OpenWithShell(const char* path) { OpenWithDefaultApplication(path); }

void StartSecondInstance()
{
    if (g_ProgramFilePath[0] != '\0') StartProgram(g_ProgramFilePath, g_ExecSelfOption);
}

}  // namespace

void InstallViewShellHooks()
{
    g_ViewShellHooks.runKey = HandleViewRunKey;
    g_ViewShellHooks.setWaitCursor = SetWaitCursorOfShell;
    g_ViewShellHooks.restoreInteractionCursor = RestoreInteractionCursor;
    g_ViewShellHooks.launchEditor = LaunchEditorOfFrame;
    g_ViewShellHooks.editMacroFile = EditMacroFile;
    g_ViewShellHooks.showFloatingPanels = ShowFloatingPanelsOfFrame;
    g_ViewShellHooks.openWithShell = OpenWithShell;
    g_ViewShellHooks.isMacroRunning = IsMacroThreadRunning;
    g_ViewShellHooks.startSecondInstance = StartSecondInstance;
}
