// Placing the tool where the control point now stands, as a jog step and the control point dialog do:
// the machine position from the control point, the stroke check, the cut and the checks at that
// position, and the alarm of what was hit.
#pragma once
#include "platform/ui/ui_types.h"

enum ToolPlacementResult {
    TOOL_PLACED = 0,            // placed, nothing cut or raised
    TOOL_PLACEMENT_OVERSTROKE,  // an axis is beyond its stroke: alarm 91 shown, positions kept
    TOOL_PLACEMENT_HIT,         // material removed or a check flag raised: its alarm shown
};

// UI thread, while no run goes. Places the tool at g_ControlPoint and reports what happened; the alarm
// boxes are owned by frame. Cuts only when a work with arrays exists.
ToolPlacementResult PlaceToolAtControlPoint(WindowHandle frame);
