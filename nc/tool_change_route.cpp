// Tool-change route steps: whether a tool change travels to the machine's tool change position, and
// the rapid moves of the route, one axis group a step. Motion delivery hands the steps out before
// anything else; the tool change itself is left to the driver.
#include "nc/tool_change_route.h"

#include "nc/block_tool_change.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"

void PrepareToolChangeRoute()
{
    // The tool the block changes to by the block's tool change (nc/block_tool_change.h), -1 when it
    // does not change at this word.
    const int tool = BlockIncomingTool(BlockToolChangeKind());
    if (tool < 0 || tool == g_SpindleToolNumber || !g_ToolChangePositionGiven) {
        g_ToolChangeRouteSteps = 0;
        g_ToolChangeRouteCurrentStep = 0;
        return;
    }
    g_ToolChangeRouteSteps = g_ToolChangeRouteStepCount;
    g_ToolChangeRouteCurrentStep = 0;
    // The move end carries the length offset: the route starts where the tool really is.
    g_ToolLengthCompOn = 0;
    g_NcTargetPosition.axis[AXIS_Z] = g_NcMoveEnd.axis[AXIS_Z];
    g_NcMoveStart.axis[AXIS_Z] = g_NcMoveEnd.axis[AXIS_Z];
    g_NcPreviousPosition.axis[AXIS_Z] = g_NcMoveEnd.axis[AXIS_Z];
}

const ToolChangeRouteStep* NextToolChangeRouteStep()
{
    g_MotionKind = MOTION_RAPID;
    g_MoveChanged = 0;
    g_NcPreviousPosition = g_NcTargetPosition;
    const int step = g_ToolChangeRouteCurrentStep;
    if (step >= g_ToolChangeRouteSteps || step < 0 || step >= MAX_TOOL_CHANGE_ROUTE_STEPS) {
        g_ToolChangeRouteSteps = 0;
        g_ToolChangeRouteCurrentStep = 0;
        return nullptr;
    }
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        if (!g_ToolChangeRoute[step].moves[a]) continue;
        const double target = g_ToolChangePosition.axis[a] - g_ActiveWorkOffset.axis[a];
        if (target != g_NcPreviousPosition.axis[a]) g_MoveChanged = 1;
        g_NcTargetPosition.axis[a] = target;
    }
    g_ToolChangeRouteCurrentStep = step + 1;
    return g_ToolChangeRoute;
}
