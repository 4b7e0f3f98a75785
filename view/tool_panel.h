// The tool panel: a modeless dialog beside the view that shows the magazine as eleven pockets around
// the selected tool, the spindle tool drawn large with its dimensions, and that tool's description in
// its title. The user turns the magazine (arrow buttons, wheel, pocket clicks, "1-st"), mounts the
// selected tool, edits the tool files, chooses another tool table and enlarges the panel.
#pragma once
#include "platform/ui/ui_types.h"

const int TOOL_PANEL_TEMPLATE = 214;
const int TIMER_TOOL_PANEL = 5;
const int TOOL_PANEL_POCKETS = 11;
const int TOOL_PANEL_EDITOR_BUTTON = 1015;
const int TOOL_PANEL_FIRST_BUTTON = 1016;
const int TOOL_PANEL_CHANGE_BUTTON = 1017;
// Panel cells of the panel window: the two arrow buttons, then the description.
const int TOOL_PANEL_NEXT_CELL = 0;
const int TOOL_PANEL_PREV_CELL = 1;
const int TOOL_PANEL_FIRST_FIELD_CELL = 4;
// Layers of the panel window's drawing.
const int TOOL_PANEL_LAYER_OUTLINE = 0;
const int TOOL_PANEL_LAYER_POCKETS = 1;
const int TOOL_PANEL_LAYER_TRACK = 2;

// Layout (client pixels of the panel), written on the UI thread.
extern UiRect g_ToolPanelBigRect;
extern UiRect g_ToolPanelRects[TOOL_PANEL_POCKETS];
extern UiRect g_ToolNextButtonRect;
extern UiRect g_ToolPrevButtonRect;
extern int g_ToolColumnWidth;
extern int g_ToolRowGap;
extern int g_ToolScrollDirection;  // +1 while ">>" is held, -1 while "<<" is held
extern int g_ToolScrollTicks;
extern int g_MonitorWidthForPanel;  // width of the monitor the panel enlarges to (0: the display's screen)

// The frame's measures the panel is placed by (the frame fills them when it lays itself out).
struct ToolPanelFrameMetrics {
    int statusBarHeight;
    int frameBorderWidth;
    int panelInset;
    int toolPanelInset;
};
extern ToolPanelFrameMetrics g_ToolPanelFrameMetrics;

// Creates the tool panel (template 214) owned by owner; returns it, or null.
WindowHandle CreateToolPanel(WindowHandle owner);
// The panel's window procedure.
intptr_t ToolPanelDialogProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Draws the panel: mode 1 or 3 the outline and the pockets, 2 the pockets only.
void PaintToolPanel(int mode);
// Sends WM_PAINT to the tool panel when it is shown (UI thread).
void RepaintToolPanelWindow();
// Lays the panel out for the client rectangle (creation: also the row gap).
void LayOutToolPanel(int left, int top, int right, int bottom, int creation);
// The tool number pocket j shows (0 when there are no tools).
int GetPocketToolNumber(int pocket);
// The number n brought into 1..the highest tool number (0 when there are no tools).
int WrapToolNumber(int n);
// The panel's place at the frame's lower right (screen pixels of its window).
void PlaceToolPanel(WindowHandle frame);
