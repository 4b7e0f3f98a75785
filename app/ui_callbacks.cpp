// Each slot of the record into the hook its caller declares.
#include "app/ui_callbacks.h"

#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/tools/definition_reload.h"
#include "machine_setup/tools/tool_body.h"
#include "nc/interpreter_state.h"
#include "platform/ui/event_core.h"
#include "platform/ui/progress.h"
#include "platform/ui/shell_services.h"
#include "simulation/run_display.h"
#include "view/view_shell_hooks.h"
#include "work_model/work_model.h"

void InstallUiCallbacks(const UiCallbacks& callbacks)
{
    g_UiSettings.isUnattendedHook = callbacks.isUnattended;
    g_AbortKeyHook = callbacks.abortKeyDown;
    g_StatusBarTextHook = callbacks.setStatusBarText;
    g_UpdateStatusBarHook = callbacks.updateStatusBar;
    g_ProgressHooks.kindTotal = callbacks.progressKindTotal;
    g_ProgressHooks.subprogramTotal = callbacks.progressSubprogramTotal;
    g_ProgressHooks.stopPending = callbacks.progressStopPending;
    g_ProgressHooks.updateMainTitle = callbacks.progressUpdateMainTitle;
    g_ProgressHooks.captionSetting = callbacks.progressCaptionSetting;

    g_WorkDestroyHook = callbacks.workDestroyed;

    g_LayOutStatusPanelCellsHook = callbacks.layOutStatusPanelCells;
    g_WarnLongRotaryMoveHook = callbacks.warnLongRotaryMove;
    g_AllocateMeshCutListsHook = callbacks.allocateMeshCutLists;
    g_DefinitionReloadHooks.stopCutAnimation = callbacks.reloadStopCutAnimation;
    g_DefinitionReloadHooks.updateMainTitle = callbacks.reloadUpdateMainTitle;
    g_DefinitionReloadHooks.playSound = callbacks.reloadPlaySound;
    g_DefinitionReloadHooks.repaintToolPanel = callbacks.reloadRepaintToolPanel;
    g_DefinitionReloadHooks.repaintStatusPanel = callbacks.reloadRepaintStatusPanel;
    g_DefinitionReloadHooks.tablesInUse = callbacks.reloadTablesInUse;

    g_InterpreterUiHooks.editorFollowRunLine = callbacks.editorFollowRunLine;
    g_InterpreterUiHooks.editorJumpToLine = callbacks.editorJumpToLine;
    g_InterpreterUiHooks.beginPanelDraw = callbacks.beginPanelDraw;
    g_InterpreterUiHooks.endPanelDraw = callbacks.endPanelDraw;
    g_InterpreterUiHooks.drawAxisLabelColumn = callbacks.drawAxisLabelColumn;
    g_InterpreterUiHooks.drawMeasurePointPanel = callbacks.drawMeasurePointPanel;
    g_InterpreterUiHooks.drawWorkExtentsPanel = callbacks.drawWorkExtentsPanel;
    g_InterpreterUiHooks.updateMenuChecks = callbacks.updateMenuChecks;

    g_RunDisplayHooks.drawNcBlockRow = callbacks.drawNcBlockRow;
    g_RunDisplayHooks.drawAxisValuesPanel = callbacks.drawAxisValuesPanel;
    g_OpenRunMovieHook = callbacks.openRunMovie;

    g_ViewShellHooks.editorJumpsByCharacter = callbacks.editorJumpsByCharacter;
}
