// The copies of the controller's memories a pass writes, and their restoration (see the header).
#include "nc/pass_memories.h"

#include <cstring>

#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/work_offsets.h"
#include "nc/interpreter_state.h"

namespace {

// The tool offset memories as they were before the pass's first write to one of them.
struct ToolOffsetCopy {
    float d[TOOL_OFFSET_COUNT];
    float dWear[TOOL_OFFSET_COUNT];
    float h[TOOL_OFFSET_COUNT];
    float hWear[TOOL_OFFSET_COUNT];
};
ToolOffsetCopy s_ToolOffsets;
int s_ToolOffsetsWritten = 0;  // s_ToolOffsets holds the memories the pass changed
int s_WorkOffsetsWritten = 0;  // g_RunStartWorkOffsets holds the table the pass changed

}  // namespace

void NoteToolOffsetWrite()
{
    if (s_ToolOffsetsWritten) return;
    std::memcpy(s_ToolOffsets.d, g_ToolOffsetD, sizeof s_ToolOffsets.d);
    std::memcpy(s_ToolOffsets.dWear, g_ToolOffsetD2, sizeof s_ToolOffsets.dWear);
    std::memcpy(s_ToolOffsets.h, g_ToolOffsetH, sizeof s_ToolOffsets.h);
    std::memcpy(s_ToolOffsets.hWear, g_ToolOffsetH2, sizeof s_ToolOffsets.hWear);
    s_ToolOffsetsWritten = 1;
}

void NoteWorkOffsetWrite() { s_WorkOffsetsWritten = 1; }

void RestorePassMemories()
{
    if (s_ToolOffsetsWritten) {
        std::memcpy(g_ToolOffsetD, s_ToolOffsets.d, sizeof s_ToolOffsets.d);
        std::memcpy(g_ToolOffsetD2, s_ToolOffsets.dWear, sizeof s_ToolOffsets.dWear);
        std::memcpy(g_ToolOffsetH, s_ToolOffsets.h, sizeof s_ToolOffsets.h);
        std::memcpy(g_ToolOffsetH2, s_ToolOffsets.hWear, sizeof s_ToolOffsets.hWear);
        s_ToolOffsetsWritten = 0;
    }
    if (s_WorkOffsetsWritten) {
        std::memcpy(g_WorkOffsets, g_RunStartWorkOffsets, sizeof g_RunStartWorkOffsets);
        s_WorkOffsetsWritten = 0;
    }
}
