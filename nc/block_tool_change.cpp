// The tool change of a block by the machine's tool changer, shared by the route, the data check and
// the block step.
#include "nc/block_tool_change.h"

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/mcode_names.h"
#include "machine_setup/machine/modal_values.h"
#include "work_model/work_values.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_length_reference.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/block_state.h"
#include "nc/block_words.h"
#include "nc/interpreter_state.h"

int BlockToolChangeKind()
{
    // A plug-in's tool record is a tool change whatever the changer: it has no M code to wait for.
    if (g_ActiveReaderPlugin >= 0) return TOOL_CHANGE_DIRECT;
    const int m6 = g_LastMCode == MCODE_TOOL_CHANGE;
    if (g_AtcType == ATC_WAIT2 && m6 && g_ToolCallNumber >= 0) return TOOL_CHANGE_SWAP;
    if (g_AtcType == ATC_DIRECT || m6 || g_AtcType < ATC_WAIT) return TOOL_CHANGE_DIRECT;
    return TOOL_CHANGE_PRESELECT;
}

int BlockIncomingTool(int kind)
{
    if (kind == TOOL_CHANGE_SWAP) return g_SelectedToolNumber;
    return kind == TOOL_CHANGE_DIRECT ? g_CommandedToolNumber : -1;
}

int MountBlockTool(int kind)
{
    const int commanded = g_CommandedToolNumber;
    if (kind == TOOL_CHANGE_PRESELECT) {
        g_SelectedToolNumber = commanded;
        return 0;
    }
    g_SpindleToolNumber = BlockIncomingTool(kind);
    g_SelectedToolNumber = commanded;
    const int selected = SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);
    if (kind == TOOL_CHANGE_DIRECT) {
        g_CommandedToolNumber = -1;
        if (g_DialectHeidenhain) ComputeToolLengthReference();
    }
    // A SIEMENS tool comes into the spindle with an edge active: the block's D, else D1.
    if (g_DialectSiemens) ActivateToolEdge(g_EdgeWordBlock ? g_DWordNumber : 1);
    return selected;
}
