// Keys and the mouse wheel as the frame receives them: the abort key during a run, the function keys
// that start runs and path displays, the arrows and Tab that change the run's speed and mode, GO at a
// stop, and the letter keys handed on to the view. The rows that steer a run are shared with the view's
// keys (the view calls them through g_ViewShellHooks.runKey, installed when the frame makes the view).
#include "app/frame_window.h"

#include "app/command_line.h"
#include "app/plugins.h"
#include "app/run_control.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/interpreter_state.h"
#include "platform/os/clock.h"
#include "platform/ui/event_core.h"
#include "resources/menu_command_ids.h"
#include "view/view_window.h"

namespace {

void PostCommand(WindowHandle frame, int command)
{
    PostUiMessage(frame, WM_COMMAND, static_cast<uintptr_t>(command), 0);
}

// Right (step 1) or Left (step -1): the redraw interval of the run, never below 1; other run modes
// change nothing.
void ChangeSkip(WindowHandle frame, int step)
{
    const int mode = LoadRunFlag(g_RunMode);
    RunFlag* skip = mode == 1 ? &g_SkipView : mode == 2 ? &g_SkipBlock : nullptr;
    if (skip == nullptr) return;
    const int value = LoadRunFlag(*skip);
    if (step > 0)
        StoreRunFlag(*skip, value + 1);
    else if (value > 1)
        StoreRunFlag(*skip, value - 1);
    UpdateMainTitle(frame);
}

// Tab: the next run mode (1 to 2 to 3), with Shift the previous one; an idle program stays idle.
void ChangeRunMode(WindowHandle frame)
{
    const int mode = LoadRunFlag(g_RunMode);
    if (IsUiKeyDown(VK_SHIFT)) {
        if (mode == 2 || mode == 3) StoreRunFlag(g_RunMode, mode - 1);
    } else if (mode == 1 || mode == 2) {
        StoreRunFlag(g_RunMode, mode + 1);
    }
    UpdateMainTitle(frame);
}

// G: resumes the run when it waits at a stop block; ignored otherwise.
void ResumeOnGo()
{
    if (IsRunStoppedAtBlock()) StartRunPolling();
}

// The abort key's condition: a run goes and the frame is not minimised.
int AbortKeyApplies(WindowHandle frame, int key)
{
    return key == g_AbortKey && LoadRunFlag(g_RunMode) > RUN_IDLE && !IsUiWindowMinimised(frame);
}

// What a key of the run table does.
enum class RunKeyAction { Post, Skip, Mode };

// The keys that start runs and path displays and steer a run, for the frame and the view alike.
struct RunKeyRow {
    int key;
    RunKeyAction action;
    int value;      // Post: the command; Skip: the step
    int needsNc;    // 1: does its work only while an NC program is selected
    int plugin;     // >= 0: a key only while this simulation plug-in is loaded
    int frameOnly;  // 1: the view hands it on rather than taking it
};

const RunKeyRow kRunKeys[] = {
    {VK_F5, RunKeyAction::Post, IDM_CUT_AND_SHOW_RESULT, 1, -1, 0},
    {VK_F6, RunKeyAction::Post, IDM_TOOL_PATH, 1, -1, 0},
    {VK_F7, RunKeyAction::Post, IDM_TOOL_PATH_LINEAR, 1, -1, 0},
    {VK_F8, RunKeyAction::Post, IDM_PERSPECTIVE, 1, 0, 1},
    {VK_F9, RunKeyAction::Post, IDM_REAL_ROTARY_MOTION, 1, 1, 1},
    {VK_RIGHT, RunKeyAction::Skip, 1, 0, -1, 0},
    {VK_LEFT, RunKeyAction::Skip, -1, 0, -1, 0},
    {VK_TAB, RunKeyAction::Mode, 0, 1, -1, 0},
};

// A key of the run table: 1 when it was taken, 0 when it is a row of the table that leaves it, -1 when
// it is none (a frame's own row is none for the view, a plug-in's row none while it is not loaded). The
// frame takes a row's key even while no NC program is selected (and does nothing); the view leaves it.
int HandleRunTableKey(WindowHandle frame, int key, int fromView)
{
    for (const RunKeyRow& row : kRunKeys) {
        if (row.key != key) continue;
        if ((row.frameOnly && fromView) || (row.plugin >= 0 && !IsSimPluginLoaded(row.plugin))) return -1;
        if (row.needsNc && g_NcSelected <= 0) return fromView ? 0 : 1;
        switch (row.action) {
        case RunKeyAction::Post: PostCommand(frame, row.value); break;
        case RunKeyAction::Skip: ChangeSkip(frame, row.value); break;
        case RunKeyAction::Mode: ChangeRunMode(frame); break;
        }
        return 1;
    }
    return -1;
}

}  // namespace

void HandleFrameKeyDown(WindowHandle frame, int key)
{
    if (g_ZoomWindowArmed) return;
    if (key == VK_CONTROL) {
        g_ViewCtrlKeyDown = 1;
        return;
    }
    if (AbortKeyApplies(frame, key)) {
        AbortRun(frame);
        return;
    }
    if (g_ViewDragging) return;
    SetUiFocus(frame);
    if (HandleRunTableKey(frame, key, 0) > 0) return;
    const int character = MapVirtualKeyToChar(key);
    if (character == 'G' || character == 'g') {
        ResumeOnGo();
    } else if (character >= '0') {
        PostUiMessage(g_ViewWindow, WM_KEYDOWN, static_cast<uintptr_t>(key), 0);
    }
}

int HandleViewRunKey(int key, int character)
{
    WindowHandle frame = g_MainWindow;
    const int taken = HandleRunTableKey(frame, key, 1);
    if (taken >= 0) return taken;
    if (character == 'G' || character == 'g') {
        ResumeOnGo();
        return 1;
    }
    if (AbortKeyApplies(frame, key)) {
        AbortRun(frame);
        return 1;
    }
    return 0;
}

void HandleFrameKeyUp(int key)
{
    if (key != VK_CONTROL) return;
    g_ViewCtrlKeyDown = 0;
    if (g_ViewDragging) {
        if (g_ViewMouseMode == 12) g_ViewMouseMode = 11;
    } else if (g_ViewMouseMode > 10) {
        g_ViewMouseMode = 11;
    }
}

void HandleFrameWheel(int delta) { HandleViewWheel(delta); }
