// Stand-in of the tool placement: places nothing and reports a clean placement.
#include "app/tool_placement.h"

ToolPlacementResult PlaceToolAtControlPoint(WindowHandle) { return TOOL_PLACED; }
