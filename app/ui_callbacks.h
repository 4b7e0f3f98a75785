// The calls the layers below make up into the shell and the view, in one record. Each slot fills one
// hook that a lower layer declares beside its caller and calls when it needs the shell or the view; a
// hook left null makes its call do nothing, which is what batch runs without a frame and the tests
// want. The program fills the record once at start-up (app/startup.cpp, when the event core has
// started) and InstallUiCallbacks writes every slot (a single call or a layer's record of calls) into its hook, on the UI thread, before any other
// thread exists.
//
// The view's calls into the shell (g_ViewShellHooks, app/view_shell_services.cpp) are installed when
// the frame makes the view, and the view window installs its colour hook when it is made: those
// calls exist only with a view, so only it installs them.
#pragma once
#include <cstdint>

#include "machine_setup/tools/definition_reload.h"
#include "nc/interpreter_state.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui_types.h"
#include "simulation/run_display.h"

struct WorkModel;

struct UiCallbacks {
    // --- platform/ui ---------------------------------------------------------------------------------
    // Whether message boxes answer themselves: 1 while the run is silent or unattended
    // (g_UiSettings.isUnattendedHook, platform/ui/event_core.h).
    int (*isUnattended)();
    // 1 while the abort key is held with the frame in front (g_AbortKeyHook, shell_services.h).
    int (*abortKeyDown)();
    // Writes a part of the frame's status bar (g_StatusBarTextHook, shell_services.h).
    void (*setStatusBarText)(int part, const char* text);
    // Rewrites every part of the status bar from the run's state (g_UpdateStatusBarHook).
    void (*updateStatusBar)();
    // The progress channels (g_ProgressHooks, platform/ui/progress.h): the total of the reader
    // plug-in's blocks (kind 2) or of the program held in memory (kind 1000), 0 when unknown; the
    // length of a sub-program held in memory, 0 to take the file's size; 1 while a run waits at a stop
    // block; the rewrite of the frame title; the "PROGRESS NAME" setting (a text, not a call).
    ProgressHooks progress;

    // --- work_model ----------------------------------------------------------------------------------
    // Ends the cutting threads' lists of a work before DestroyWorkModel releases it
    // (g_WorkDestroyHook, work_model/work_model.h).
    void (*workDestroyed)(const WorkModel* work);

    // --- machine_setup -------------------------------------------------------------------------------
    // Lays the status panel's cells out for the machine's axis count when the settings are read
    // (g_LayOutStatusPanelCellsHook, settings/view_settings_services.h).
    void (*layOutStatusPanelCells)();
    // Writes the long rotary move warning into the warning file (g_WarnLongRotaryMoveHook,
    // machine/simulation_services.h).
    void (*warnLongRotaryMove)(double previous1, double previous2, double new1, double new2);
    // Allocates the mesh tool's cut lists for the current work; returns 1 when done
    // (g_AllocateMeshCutListsHook, tools/tool_body.h).
    int (*allocateMeshCutLists)();
    // What a reload of a changed definition file asks (g_DefinitionReloadHooks,
    // tools/definition_reload.h): stop the cut animation, rewrite the frame title, play a sound
    // (DefinitionReloadSound), repaint the tool panel and the status panel's sync cells; and whether a
    // run or the NC data check uses the definitions (1: the reload waits).
    DefinitionReloadHooks reload;

    // --- nc ------------------------------------------------------------------------------------------
    // The interpreter's calls (g_InterpreterUiHooks, nc/interpreter_state.h): the external editor
    // follows the executed line, or jumps to a line; the status panel's drawing bracket and its axis
    // label column, measure point and work extents cells; the menu's check marks.
    InterpreterUiHooks interpreter;

    // --- simulation ----------------------------------------------------------------------------------
    // What a run shows while it goes on (g_RunDisplayHooks, simulation/run_display.h): the NC row and
    // the axis values of the status panel.
    RunDisplayHooks runDisplay;
    // Opens the run's movie at its start, on the simulation thread (g_OpenRunMovieHook).
    void (*openRunMovie)();

    // --- view ----------------------------------------------------------------------------------------
    // 1 when the external editor jumps by character (g_ViewShellHooks.editorJumpsByCharacter,
    // view/view_shell_hooks.h).
    int (*editorJumpsByCharacter)();
};

// Writes every slot of callbacks into its hook (UI thread, at start-up).
void InstallUiCallbacks(const UiCallbacks& callbacks);
