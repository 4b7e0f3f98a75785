// The view's part of the program's start-up callbacks (app/ui_callbacks.h, filled in app/startup.cpp),
// for tests and benchmarks that run the view without the shell: each installs the same functions into
// the same hooks as the program does.
#pragma once
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/view_settings_services.h"
#include "nc/interpreter_state.h"
#include "platform/ui/progress.h"
#include "simulation/run_display.h"
#include "view/movie_recording.h"
#include "view/progress_display.h"
#include "view/status_panel.h"

// The status panel: its start-up layout, the interpreter's drawing bracket and cells, the run's NC row
// and axis values.
inline void InstallStatusPanelCallbacks()
{
    g_LayOutStatusPanelCellsHook = LayOutStatusPanelCellsForMachine;
    g_InterpreterUiHooks.beginPanelDraw = BeginPanelDrawing;
    g_InterpreterUiHooks.endPanelDraw = EndPanelDrawing;
    g_InterpreterUiHooks.drawAxisLabelColumn = DrawAxisLabelColumnCells;
    g_InterpreterUiHooks.drawMeasurePointPanel = DrawMeasurePointCells;
    g_InterpreterUiHooks.drawWorkExtentsPanel = DrawWorkExtentsCells;
    g_RunDisplayHooks.drawNcBlockRow = DrawNcBlockRow;
    g_RunDisplayHooks.drawAxisValuesPanel = DrawAxisValuesPanel;
}

// The progress channels' totals, stop state and caption setting.
inline void InstallProgressDisplayCallbacks()
{
    g_ProgressHooks.kindTotal = NcProgressKindTotal;
    g_ProgressHooks.subprogramTotal = NcProgressSubprogramTotal;
    g_ProgressHooks.stopPending = IsNcStopPending;
    g_ProgressHooks.captionSetting = g_ProgressName;
}

// The run's movie opener.
inline void InstallMovieRecordingCallback() { g_OpenRunMovieHook = OpenMovieRecording; }
