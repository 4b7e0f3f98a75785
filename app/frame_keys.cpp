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

// The keys of the frame's table; returns 1 when the key was one of them.
int HandleTableKey(WindowHandle frame, int key)
{
    const int nc = g_NcSelected > 0;
    switch (key) {
    case VK_F5:
        if (nc) PostCommand(frame, IDM_CUT_AND_SHOW_RESULT);
        return 1;
    case VK_F6:
        if (nc) PostCommand(frame, IDM_TOOL_PATH);
        return 1;
    case VK_F7:
        if (nc) PostCommand(frame, IDM_TOOL_PATH_LINEAR);
        return 1;
    case VK_F8:
        if (!IsSimPluginLoaded(0)) return 0;
        if (nc) PostCommand(frame, IDM_PERSPECTIVE);
        return 1;
    case VK_F9:
        if (!IsSimPluginLoaded(1)) return 0;
        if (nc) PostCommand(frame, IDM_REAL_ROTARY_MOTION);
        return 1;
    case VK_RIGHT: ChangeSkip(frame, 1); return 1;
    case VK_LEFT: ChangeSkip(frame, -1); return 1;
    case VK_TAB:
        if (nc) ChangeRunMode(frame);
        return 1;
    default: return 0;
    }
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
    if (HandleTableKey(frame, key)) return;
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
    const int nc = g_NcSelected > 0;
    switch (key) {
    case VK_F5:
    case VK_F6:
    case VK_F7:
        if (!nc) return 0;
        PostCommand(frame, key == VK_F5   ? IDM_CUT_AND_SHOW_RESULT
                           : key == VK_F6 ? IDM_TOOL_PATH
                                          : IDM_TOOL_PATH_LINEAR);
        return 1;
    case VK_RIGHT: ChangeSkip(frame, 1); return 1;
    case VK_LEFT: ChangeSkip(frame, -1); return 1;
    case VK_TAB:
        if (!nc) return 0;
        ChangeRunMode(frame);
        return 1;
    default: break;
    }
    if (character == 'G' || character == 'g') {
        ResumeOnGo();
        return 1;
    }
    if (key == g_AbortKey && LoadRunFlag(g_RunMode) > RUN_IDLE && !g_MainWindowIconic) {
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
