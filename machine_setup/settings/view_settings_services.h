// Services of the view that the settings reader uses: the camera angles and their cosines, the view's
// start-up options, the status panel's start-up layout and what the colour dialog does with changed
// colours. They are declared here, below the view, because the settings reader reads and saves them;
// the view changes and reads the same values (the status panel's cells themselves are the view's).
// The layout hook is installed at start-up (app/ui_callbacks.h), the colour hook by the view window.
#pragma once
#include "platform/ui/ui_types.h"

struct ColourSettings;

// Camera (UI thread).
extern double g_ViewAngleA;          // rotation about the model's Z axis, degrees ("ANGLE-A")
extern double g_ViewAngleB;          // tilt about the screen's X axis, degrees ("ANGLE-B")
extern double g_ViewAngleHome[2];    // A and B as read from the settings ("R" key)
extern double g_ViewAngleCosSin[4];  // cos A, sin A, cos B, sin B
extern double g_ZoomKeyFactor;       // zoom step of the zoom keys ("EXPAND RATE")
extern int g_Perspective;            // 1 perspective, 0 orthographic ("PERSPECTIVE")

// Display switches of the tool paths (UI thread).
extern int g_ShowToolPath;
extern int g_ShowLinearToolPath;

// Status panel (the cells themselves are the view's: view/status_panel.h).
extern int g_NcRowState;     // what the NC row shows (0 the two captions)
extern int g_ToolPanelPage;  // page the tool panel shows

// Recomputes g_ViewAngleCosSin from g_ViewAngleA and g_ViewAngleB.
void UpdateViewRotationCosSin();
// Sets the start-up rectangles of the status panel cells for the machine's axis rows (g_AxisCount).
void LayOutStatusPanelCells();
// Takes the colours of g_ColourSettingsBackup into use; the view's hook then remakes the materials of
// the entries that changed and marks what they colour for rebuilding. No repaint.
void ApplyColourSettings();
// Hooks of the view: the panel layout, and what it rebuilds after the colours changed (its
// materials; previous is the set in use before). Null: LayOutStatusPanelCells does nothing,
// ApplyColourSettings only takes the colours.
extern void (*g_LayOutStatusPanelCellsHook)();
extern void (*g_ColoursAppliedHook)(const ColourSettings* previous);
