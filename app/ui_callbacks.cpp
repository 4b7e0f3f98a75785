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

// Each slot is copied into its hook by plain assignment, with no null check, so a null slot leaves
// that hook null and its call then does nothing.
void InstallUiCallbacks(const UiCallbacks& callbacks)
{
    // Only the unattended query of g_UiSettings is set here; its other members keep their values.
    g_UiSettings.isUnattendedHook = callbacks.isUnattended;
    g_AbortKeyHook = callbacks.abortKeyDown;
    g_StatusBarTextHook = callbacks.setStatusBarText;
    g_UpdateStatusBarHook = callbacks.updateStatusBar;
    g_ProgressHooks = callbacks.progress;

    g_WorkDestroyHook = callbacks.workDestroyed;

    g_LayOutStatusPanelCellsHook = callbacks.layOutStatusPanelCells;
    g_WarnLongRotaryMoveHook = callbacks.warnLongRotaryMove;
    g_AllocateMeshCutListsHook = callbacks.allocateMeshCutLists;
    g_DefinitionReloadHooks = callbacks.reload;

    g_InterpreterUiHooks = callbacks.interpreter;

    g_RunDisplayHooks = callbacks.runDisplay;
    g_OpenRunMovieHook = callbacks.openRunMovie;

    // Only this slot of g_ViewShellHooks is set here. InstallViewShellHooks, which the frame calls
    // when it makes the view, sets the other slots and not this one, so the two calls do not
    // overwrite each other in either order.
    g_ViewShellHooks.editorJumpsByCharacter = callbacks.editorJumpsByCharacter;
}
