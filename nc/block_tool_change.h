// The tool change of a block, one rule for every driver of the interpreter: the tool-change route
// (nc/tool_change_route.cpp), the NC data check (nc/nc_data_check.cpp) and the block step of the run
// and the path display (simulation/block_step.cpp) all take it from here, so that the check and the
// run agree on the tool in the spindle after every block.
#pragma once

// What the block's tool does, by the machine's "ATC TYPE" (g_AtcType) and the block's M code.
enum BlockToolChange {
    TOOL_CHANGE_PRESELECT = 0,  // WAIT or WAIT2 without M6: the commanded tool only becomes the selected one
    TOOL_CHANGE_DIRECT = 1,     // DIRECT, WAIT at M6, WAIT2 at M6 without a tool call (g_ToolCallNumber
                                // below 0), and a reader plug-in's tool record (it carries no M code):
                                // the commanded tool goes into the spindle
    TOOL_CHANGE_SWAP = 2        // WAIT2 at M6 with a tool call: the selected tool goes into the spindle
                                // and the commanded one becomes the selected one
};

// The kind of the block's tool change; it applies when the block gives a tool
// (g_CommandedToolNumber 0 or more) and no tool-change route is under way.
int BlockToolChangeKind();

// The tool a change of that kind puts into the spindle; -1 for a pre-selection.
int BlockIncomingTool(int kind);

// Sets the tool numbers after a change of that kind: the commanded tool becomes the selected one; a
// swap or direct change first puts the incoming tool into the spindle and makes it current
// (SelectCurrentTool with the work pitch), and a direct change then ends the command
// (g_CommandedToolNumber -1) and, in the HEIDENHAIN dialect, renews the tool length reference; in the
// SIEMENS dialect a swap or direct change makes an edge of the new tool active (the block's D, else
// D1: ActivateToolEdge). Returns SelectCurrentTool's result (1: the tool table defines the tool), 0 for a
// pre-selection. The driver does what it adds to a change (times, reports, the view) around it.
int MountBlockTool(int kind);
