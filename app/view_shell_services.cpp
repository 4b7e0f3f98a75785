// The shell's side of the 3D view's calls (view/view_shell_hooks.h): cursors, the editors of the
// setting files, the floating panels around a screen read, the shell opener and a second instance.
// InstallViewShellHooks fills the record when the frame makes the view. UI thread.
#include "app/frame_window.h"
#include "app/macro_state.h"
#include "app/request_outcome.h"

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/command_menu_panel.h"
#include "app/editor_bridge.h"
#include "app/file_dialogs.h"
#include "app/gdi_resources.h"
#include "app/message_file.h"
#include "app/plugins.h"
#include "app/run_control.h"
#include "app/sound_effects.h"
#include "app/startup.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/tool_table.h"
#include "platform/os/process.h"
#include "platform/os/thread.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "view/tool_profile_drawing.h"
#include "view/view_shell_hooks.h"
#include "view/view_window.h"

namespace {

void SetWaitCursorOfShell() { SetCursorTo(g_WaitCursor != 0 ? g_WaitCursor : IDC_WAIT); }

void LaunchEditorOfFrame(const char* program, const char* file) { LaunchEditorQuoted(g_MainWindow, program, file); }

// A macro runs: a dropped one on its thread, or the command line's inside the automation thread.
int IsMacroThreadRunning()
{
    if (LoadRunFlag(g_MacroRunning)) return 1;
    int code = 0;
    return g_MacroThread != nullptr && GetThreadExitCode(g_MacroThread, &code) && code == kThreadStillActive;
}

// Ctrl+F3: the macro file named for the next run, unless a macro runs (its file is open then).
void EditMacroFile()
{
    if (g_MacroFilePath[0] == '\0' || IsMacroThreadRunning()) return;
    LaunchEditorQuoted(g_MainWindow, g_EditorProgram, g_MacroFilePath);
}

void OpenWithShell(const char* path) { OpenWithDefaultApplication(path); }

void OpenHelpOfFrame() { OpenHelpPage(g_MainWindow); }

// X: a second instance for the user. A silent or batch run has nobody to use it, and it would stay
// after the batch ended: it is a step not done.
void StartSecondInstance()
{
    if (IsRunUnattended()) {
        ReportFailedRequest(g_MainWindow, g_ProgramFilePath, "A silent or batch run starts no second program.",
                            "サイレント実行とバッチ実行では2つ目のプログラムを起動しません");
        return;
    }
    if (g_ProgramFilePath[0] != '\0') StartProgram(g_ProgramFilePath, g_ExecSelfOption);
}

// The tool panel's "Change": a tool table from the open dialog, read; the frame's title follows.
int ChooseToolTable(WindowHandle owner)
{
    char folder[kPathSize], path[kPathSize];
    std::snprintf(folder, sizeof folder, "%s", g_TtlFolder);
    std::snprintf(path, sizeof path, "%s", g_ToolTableFilePath);
    if (ShowOpenDataFileDialog(owner, OPEN_TOOL_TABLE, folder, path) != 1) return 0;
    std::snprintf(g_TtlFolder, sizeof g_TtlFolder, "%s", folder);
    std::snprintf(g_ToolTableFilePath, sizeof g_ToolTableFilePath, "%s", path);
    ReadToolTableFile();
    UpdateCurrentMachinePosition();
    if (g_MainWindow != nullptr) UpdateMainTitle(g_MainWindow);
    return 1;
}

}  // namespace

void InstallViewShellHooks()
{
    g_ViewShellHooks.runKey = HandleViewRunKey;
    g_ViewShellHooks.setWaitCursor = SetWaitCursorOfShell;
    g_ViewShellHooks.restoreInteractionCursor = RestoreInteractionCursor;
    g_ViewShellHooks.launchEditor = LaunchEditorOfFrame;
    g_ViewShellHooks.editMacroFile = EditMacroFile;
    g_ViewShellHooks.openWithShell = OpenWithShell;
    g_ViewShellHooks.openHelp = OpenHelpOfFrame;
    g_ViewShellHooks.isMacroRunning = IsMacroThreadRunning;
    g_ViewShellHooks.startSecondInstance = StartSecondInstance;
    g_ViewShellHooks.ncProgramSelected = [] { return g_NcSelected != 0 ? 1 : 0; };
    g_ViewShellHooks.checkNcFileExists = CheckNcFileExists;
    g_ViewShellHooks.playJumpSound = [] { PlaySoundEffect(SOUND_PI, 0); };
    g_ViewShellHooks.ncToolPluginLoaded = [] { return g_NcComPlugin != nullptr ? 1 : 0; };
    g_ViewShellHooks.chooseToolTable = ChooseToolTable;
    g_ViewShellHooks.playToolChangeSound = [](int wait) { PlaySoundEffect(SOUND_TOOLCHG, wait); };
    g_ViewShellHooks.updateMenuChecks = [] { UpdateMenuChecks(g_MainMenu); };
    g_ToolDimensionLabelTable = g_ToolDimensionLabels;
    g_ViewShellHooks.createOriginNote = CreateOriginNote;
    g_ViewShellHooks.toolPanelActivated = [] {
        if (g_MainWindow != nullptr) TestDefinitionFilesOnActivation(g_MainWindow);
    };
}

void OpenHelpPage(WindowHandle owner)
{
    const char* path = g_HelpIndexPath;
    const char* why = nullptr;
    std::FILE* page = path[0] != '\0' ? std::fopen(path, "rb") : nullptr;
    if (page != nullptr) std::fclose(page);
    if (page == nullptr) {
        why = g_EnglishUi ? "The help page does not exist or cannot be read:" : "ヘルプのページがないか、読めません:";
    } else if (OpenWithDefaultApplication(path) != 1) {
        why = g_EnglishUi ? "No program could be started to open the help page (xdg-open):"
                          : "ヘルプのページを開くプログラム(xdg-open)を起動できません:";
    }
    if (why == nullptr) return;
    const std::string text = std::string(why) + "\n" + (path[0] != '\0' ? path : "HELP/index.htm");
    ShowUiMessageBox(owner, text.c_str(), g_EnglishUi ? "Help" : "ヘルプ", MB_TOPMOST | MB_ICONWARNING);
}
