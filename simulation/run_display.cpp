// The run's display: panel drawing through the view's hooks (or the frame's panel cell), and the
// display handshake with the frame's run poll.
#include "simulation/run_display.h"

#include <cassert>

#include "machine_setup/settings/settings_file.h"
#include "platform/ui/event_core.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/shell_services.h"
#include "simulation/run_state.h"
#include "simulation/tool_switch_lock.h"

RunDisplayHooks g_RunDisplayHooks = {nullptr, nullptr};
void (*g_OpenRunMovieHook)() = nullptr;
void (*g_RunHandOverNotice)() = nullptr;

namespace {

int IsStepDisplayAnswered() { return !LoadRunFlag(g_StepDisplayWait) || LoadRunFlag(g_AbortRequest); }

}  // namespace

void OpenRunMovie()
{
    if (g_MovieOptions > 0 && !g_SilentMode && g_OpenRunMovieHook != nullptr) g_OpenRunMovieHook();
}

void DrawRunNcBlockRow()
{
    if (g_RunDisplayHooks.drawNcBlockRow != nullptr) {
        g_RunDisplayHooks.drawNcBlockRow();
        return;
    }
    if (g_MainWindow == nullptr || !IsUiWindow(g_MainWindow)) return;
    PanelCell cell;
    if (!GetPanelCell(g_MainWindow, RUN_NC_ROW_CELL, &cell)) return;
    DrawPanelStatusText(g_MainWindow, RUN_NC_ROW_CELL, &cell.rect, g_CurrentBlockText, cell.style, cell.textColour,
                        cell.fillColour);
}

void DrawRunAxisValues(int force)
{
    if (g_RunDisplayHooks.drawAxisValuesPanel != nullptr) g_RunDisplayHooks.drawAxisValuesPanel(force);
}

int IsFrameMinimised() { return g_MainWindow != nullptr && IsUiWindowMinimised(g_MainWindow); }

void WaitForStepDisplay(int clearStepRequest)
{
    // The view (UI thread) switches the current tool while it builds the list of the mounted tools:
    // the run lets go of the tools for as long as it waits.
    EndRunToolUse();
    if (clearStepRequest) StoreRunFlag(g_StepDisplayRequest, 0);
    // The last step's signal was lowered (by the run poll or by this thread at an abort).
    assert(!LoadRunFlag(g_StepDisplayWait));
    StoreRunFlag(g_StepDisplayWait, 1);
    g_StepsSinceShown = 0;
    if (g_RunHandOverNotice != nullptr) g_RunHandOverNotice();
    WaitForRunFlags(IsStepDisplayAnswered);
    // An abort ends the wait: the thread lowers its own signal, which nobody answers now.
    if (LoadRunFlag(g_StepDisplayWait)) StoreRunFlag(g_StepDisplayWait, 0);
    BeginRunToolUse();
}
