// The command menu panel, a column of 21 buttons beside the view each of which presses one of the
// view's keys, and the work origin note that a right click on the projected work origin opens in the
// view. Both are modeless dialogs of the UI thread.
#pragma once
#include <cstdint>

#include "platform/ui/ui_types.h"

const int COMMAND_MENU_BUTTON_COUNT = 21;

// Width and height of the panel's window, measured when it is made (0 until then).
extern int g_CommandMenuPanelSize[2];

// The button ids of the panel in caption order, and the key each sends to the view.
struct CommandMenuButton {
    int id;
    int key;
};
extern const CommandMenuButton kCommandMenuButtons[COMMAND_MENU_BUTTON_COUNT];

// Makes the panel, owned by frame, into g_CommandMenuPanel; hidden while g_ShowCommandMenuPanel is 0
// or the command line asked for no menu. Measures g_CommandMenuPanelSize.
WindowHandle CreateCommandMenuPanel(WindowHandle frame);
// Puts the panel at the frame's lower right corner above the status bar. showAndPaint 1 (a resize):
// hidden, placed, shown and painted; 0 (a move): placed and shown. Nothing without a panel, while it
// is switched off or with the no-menu switch.
void PlaceCommandMenuPanel(WindowHandle frame, int showAndPaint);
// Command 213: the panel follows the menu item's check mark (checked: it goes), placed as above.
void SwitchCommandMenuPanel(WindowHandle frame, int show);

intptr_t CommandMenuPanelProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);

// The note of where the origin of the work coordinate system lies in machine coordinates, made hidden
// on view (the view places and shows it). Null when it cannot be made.
WindowHandle CreateOriginNote(WindowHandle view);
intptr_t ControlBasisPointDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
