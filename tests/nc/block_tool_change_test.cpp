// The tool change rule every driver takes (the data check, the run's block step, the tool-change
// route): the kind by the machine's tool changer, the block's M code, its tool call and a reader
// plug-in's tool record, the incoming tool of each kind, and the tool numbers after the change.
#include <gtest/gtest.h>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/mcode_names.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/tools/tool_arrays.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/block_tool_change.h"
#include "nc/interpreter_state.h"

namespace {

struct KeptToolState {
    int atc = g_AtcType, mCode = g_LastMCode, call = g_ToolCallNumber, plugin = g_ActiveReaderPlugin;
    int commanded = g_CommandedToolNumber, selected = g_SelectedToolNumber, spindle = g_SpindleToolNumber;
    ~KeptToolState()
    {
        g_AtcType = atc;
        g_LastMCode = mCode;
        g_ToolCallNumber = call;
        g_ActiveReaderPlugin = plugin;
        g_CommandedToolNumber = commanded;
        g_SelectedToolNumber = selected;
        g_SpindleToolNumber = spindle;
    }
};

TEST(BlockToolChange, KindByChangerMCodeToolCallAndPlugIn)
{
    KeptToolState kept;
    struct Case {
        int atc, mCode, toolCall, plugin;
        int kind;
    } cases[] = {
        {ATC_DIRECT, -1, 3, -1, TOOL_CHANGE_DIRECT},
        {ATC_DIRECT, MCODE_TOOL_CHANGE, 3, -1, TOOL_CHANGE_DIRECT},
        {ATC_WAIT, -1, 3, -1, TOOL_CHANGE_PRESELECT},
        {ATC_WAIT, MCODE_TOOL_CHANGE, 3, -1, TOOL_CHANGE_DIRECT},
        {ATC_WAIT2, -1, 3, -1, TOOL_CHANGE_PRESELECT},
        {ATC_WAIT2, MCODE_TOOL_CHANGE, 3, -1, TOOL_CHANGE_SWAP},
        {ATC_WAIT2, MCODE_TOOL_CHANGE, 0, -1, TOOL_CHANGE_SWAP},  // a block without a T word leaves the call 0
        {ATC_WAIT2, MCODE_TOOL_CHANGE, -1, -1, TOOL_CHANGE_DIRECT},
        // A plug-in's tool record carries no M code: it changes the tool on every changer.
        {ATC_WAIT, -1, 3, 0, TOOL_CHANGE_DIRECT},
        {ATC_WAIT2, -1, 3, 1, TOOL_CHANGE_DIRECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ATC " + std::to_string(c.atc) + " M" + std::to_string(c.mCode) + " call " +
                     std::to_string(c.toolCall) + " plug-in " + std::to_string(c.plugin));
        g_AtcType = c.atc;
        g_LastMCode = c.mCode;
        g_ToolCallNumber = c.toolCall;
        g_ActiveReaderPlugin = c.plugin;
        EXPECT_EQ(BlockToolChangeKind(), c.kind);
    }
}

TEST(BlockToolChange, ToolNumbersAfterEachKind)
{
    KeptToolState kept;
    if (g_ToolUsedFlags == nullptr) AllocateToolArrays();
    struct Case {
        int kind;
        int incoming, spindle, selected, commanded;
    } cases[] = {
        {TOOL_CHANGE_PRESELECT, -1, 1, 3, 3},  // only the selection follows the command
        {TOOL_CHANGE_DIRECT, 3, 3, 3, -1},     // the commanded tool goes in; the command ends
        {TOOL_CHANGE_SWAP, 2, 2, 3, 3},        // the waiting tool goes in, the commanded one waits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        g_SpindleToolNumber = 1;
        g_SelectedToolNumber = 2;
        g_CommandedToolNumber = 3;
        EXPECT_EQ(BlockIncomingTool(c.kind), c.incoming);
        MountBlockTool(c.kind);
        EXPECT_EQ(g_SpindleToolNumber, c.spindle);
        EXPECT_EQ(g_SelectedToolNumber, c.selected);
        EXPECT_EQ(g_CommandedToolNumber, c.commanded);
    }
}

}  // namespace
