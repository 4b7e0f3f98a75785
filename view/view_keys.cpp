// The keys of the 3D view: every WM_KEYDOWN that reaches the view window, typed while it has the
// focus, forwarded by the frame or sent by automation. UI thread. During a run the keys do not repaint
// the view themselves: the simulation thread hands its next step over and the run poll draws it.
#include "view/view_window.h"

#include "machine_setup/settings/display_settings.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"

int (*g_ViewRunKeyHook)(int key, int character) = nullptr;

void HandleViewKeyDown(WindowHandle view, int key)
{
    if (g_ZoomWindowArmed) return;
    if (key == VK_CONTROL) {
        g_ViewCtrlKeyDown = 1;
        if (g_ViewDragging && g_ViewMouseMode == VIEW_MOUSE_ROTATE) {
            g_ViewMouseMode = VIEW_MOUSE_ZOOM;
            SetUiCursor(243);
        }
        if (LoadRunFlag(g_RunMode) == 0) return;
    }
    if (g_ViewDragging) return;
    SetUiFocus(view);
    const int character = MapVirtualKeyToChar(key);
    if (g_ViewRunKeyHook != nullptr && g_ViewRunKeyHook(key, character)) return;
}
