// The program's frame window for the shell tests that drive it through the event core.
#pragma once
#include <cstdint>

#include "app/frame_window.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"
#include "resources/menu_resources.h"

// The frame window of the program (its procedure and menu bar), made g_MainWindow; null on failure.
inline WindowHandle CreateTestFrame(int width = 1000, int height = 700)
{
    const UiRect rect = {0, 0, width, height};
    g_MainWindow = CreateUiWindow("QUMBRA5000", "", MainWindowProc, nullptr, 0, &rect,
                                  reinterpret_cast<intptr_t>(LoadMenuResource(MENU_MAIN)));
    return g_MainWindow;
}
