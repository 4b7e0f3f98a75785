// The NC tool plug-in "qbnccom": tool data taken from the comments of an NC program or from the NC
// file's name, made tool 0 of the tool table and the current tool; the tool answer block shared with
// the reader plug-in. Loading the library is the application's.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/plugin_tool_answer.h"
#include "work_model/work_values.h"

NcToolPluginEntries g_NcToolPluginEntries = {};
int g_UseNcComPlugin = 1;
int g_NcComToolState = 0;
int g_NcComToolLenState = 0;
int g_NcComArborState = 0;

namespace {

// The positioning length the library gave last, before the TOOL BASE POINT correction: the
// correction is made from it each time, so it never adds up over the lines of a program.
float s_PluginPositioningLength = TOOL_PLUGIN_LENGTH_MARKER;

// The calls of one kind of question (per NC line or for the NC file) and the states they answer into.
struct NcToolCalls {
    NcToolEntry tool;
    NcToolLengthEntry length;
    NcToolArborEntry arbor;
    int* toolState;
    int* lengthState;
    int* arborState;
    int forFile;  // the file's questions: asked every time, state 2 means nothing
};

int MayCall(int forFile, const int* state) { return forFile || *state != 2; }

// The tool question: an answer with a state above 0 becomes tool 0 and the current tool.
void AskForTool(const char* text, const NcToolCalls& calls)
{
    ToolRecord scratch = g_ToolTable[0];
    PluginToolAnswer answer;
    FillToolAnswer(scratch, g_ToolLengths[0], g_ToolPenTable[0], &answer);
    calls.tool(text, &answer.type, &answer.diameter, answer.radius, &answer.e, &answer.f, &answer.bottomAngle,
               answer.angle, answer.extra, &answer.cuttingLength, answer.name, &answer.positioningLength, &answer.pen,
               calls.toolState);
    answer.name[PLUGIN_TOOL_NAME_SIZE - 1] = '\0';
    if (*calls.toolState <= 0 || PluginToolType(answer.type) < 0) return;
    ApplyToolAnswer(answer, &scratch);  // frees tool 0's old name, which the current tool may share
    DeriveToolDimensions(&scratch, PLUGIN_RADIANS_PER_DEGREE);
    scratch.defined = 1;
    g_ToolTable[0] = scratch;
    g_CurrentTool = scratch;
    s_PluginPositioningLength = answer.positioningLength;
    g_ToolLengths[0] = answer.positioningLength;
    g_CurrentToolLength = answer.positioningLength;
    g_ToolPenTable[0] = answer.pen;
    if (answer.pen >= 0 && answer.pen <= 15) g_CurrentToolPenIndex = answer.pen;
    g_PluginToolActive = 1;
    g_SelectedToolNumber = 0;
    g_SpindleToolNumber = 0;
    g_CurrentToolLengthRecord = g_ToolLengthTable[0];
    g_CurrentArbor = g_ArborTable[0];
    if (calls.forFile) {
        g_FileToolsFromPlugin = 1;
        g_KeepPluginTool = 1;
    }
}

void AskForLength(const char* text, const NcToolCalls& calls)
{
    ToolLengthRecord copy = g_ToolLengthTable[0];
    float block[3] = {copy.lengths[5], copy.lengths[3], copy.lengths[4]};
    calls.length(text, &copy.kind, &copy.lengths[0], &copy.lengths[1], &copy.lengths[2], block, calls.lengthState);
    if (*calls.lengthState <= 0) return;
    copy.lengths[5] = block[0];
    if (copy.kind == LENGTH_THREE) {
        copy.lengths[3] = block[1];
        copy.lengths[4] = block[2];
    }
    g_ToolLengthTable[0] = copy;
    g_CurrentToolLengthRecord = copy;
}

void AskForHolder(const char* text, const NcToolCalls& calls)
{
    ArborRecord copy = g_ArborTable[0];
    calls.arbor(text, &copy.used, &copy.kind, &copy.stepCount, copy.diameters, copy.lengths, copy.sectionCodes,
                calls.arborState);
    if (*calls.arborState <= 0) return;
    if (copy.stepCount < 0) copy.stepCount = 0;
    if (copy.stepCount > ARBOR_MAX_STEPS) copy.stepCount = ARBOR_MAX_STEPS;
    g_ArborTable[0] = copy;
    g_CurrentArbor = copy;
}

// Tool 0's positioning length with the TOOL BASE POINT correction of the tool table. It repeats the
// table reader's correction (ApplyToolBasePoint, machine_setup/tools/tool_table.cpp) on purpose rather
// than calling it: the reader corrects the table's length shifts once per read, while this corrects
// the length the library gave last, each time it answers, and adds R-HEIGHT only for a corner radius
// above 0. The spindle tool's H reference is a third use of the base point
// (machine_setup/tools/tool_length_reference.cpp).
float CorrectedPositioningLength()
{
    const ToolRecord& t = g_ToolTable[0];
    const float base = s_PluginPositioningLength;
    double add = 0.0;
    switch (g_ToolBasePoint) {
    case TOOL_BASE_BALL_CENTER:
        if (GetToolTypeTraits(t.type).ballCentre) add = t.cornerRadius;
        break;
    case TOOL_BASE_F_CENTER: add = t.cornerCentreHeight; break;
    case TOOL_BASE_R_HEIGHT:
        if (t.cornerRadius > 0.0f && t.bottomAngle == 0.0f) add = t.cornerRadius;
        break;
    case TOOL_BASE_LENGTH_TOP: add = g_ToolLengthTable[0].lengths[0]; break;
    case TOOL_BASE_ARBOR_TOP:
        SelectCurrentTool(0, 0);
        add = g_ToolLength;
        break;
    default: break;
    }
    if (add == 0.0) return base;
    return (float)((base == TOOL_PLUGIN_LENGTH_MARKER ? 0.0 : (double)base) + add);
}

// Whether a plug-in with this tool entry is asked at all: it is loaded, not switched off, and tool 0
// (where its answers go) is in the table.
bool PluginMayAnswer(NcToolEntry toolEntry)
{
    return toolEntry != nullptr && g_UseNcComPlugin && IsToolNumberInTable(0);
}

void AskNcToolPlugin(const char* text, const NcToolCalls& calls)
{
    if (!PluginMayAnswer(calls.tool) || text == nullptr) return;
    if (MayCall(calls.forFile, calls.toolState)) AskForTool(text, calls);
    if (calls.length != nullptr && MayCall(calls.forFile, calls.lengthState)) AskForLength(text, calls);
    if (calls.arbor != nullptr && MayCall(calls.forFile, calls.arborState)) AskForHolder(text, calls);
    const int answered = *calls.toolState > 0 || *calls.lengthState > 0 || *calls.arborState > 0;
    if (!g_PluginToolActive || (!calls.forFile && !answered)) return;
    g_ToolLengths[0] = CorrectedPositioningLength();
    g_CurrentToolLength = g_ToolLengths[0];
    SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);
}

}  // namespace

void FillToolAnswer(const ToolRecord& tool, float positioningLength, int pen, PluginToolAnswer* answer)
{
    std::memset(answer, 0, sizeof *answer);
    answer->type = tool.type;
    answer->diameter = tool.diameter;
    answer->radius[0] = tool.cornerRadius;
    answer->radius[1] = tool.secondRadius;
    answer->radius[2] = tool.bottomAngle;
    answer->radius[3] = tool.tipFlatDiameter;
    answer->e = tool.cornerCentreRadius;
    answer->f = tool.cornerCentreHeight;
    answer->bottomAngle = tool.bottomAngle;
    answer->angle[0] = tool.sideAngle;
    answer->angle[1] = tool.topDiameter;
    answer->extra[0] = tool.type == TOOL_T_SLOT ? tool.headLength : tool.verticalInset;
    answer->extra[1] = tool.neckDiameter;
    answer->cuttingLength = tool.cuttingLength;
    answer->positioningLength = positioningLength;
    answer->pen = pen;
}

int PluginToolType(int code)
{
    int type = code;
    if (code == 1000 || code == 1100)
        type = TOOL_GENERAL;
    else if (code >= 100)
        type = code - 100;
    return GetToolTypeTraits(type).fromLibrary ? type : -1;
}

int ApplyToolAnswer(const PluginToolAnswer& answer, ToolRecord* tool)
{
    const int type = PluginToolType(answer.type);
    if (type < 0) return 0;
    const int code = answer.type;
    const int coded = code >= 100;
    const int flatTip = code == 1000 || code == 1100;
    tool->type = type;
    tool->diameter = answer.diameter;
    tool->cornerCentreRadius = answer.e;
    tool->cornerCentreHeight = answer.f;
    tool->cuttingLength = answer.cuttingLength;
    tool->cornerRadius = answer.radius[0];
    tool->bottomAngle = answer.radius[2];
    tool->tipFlatDiameter = flatTip ? answer.radius[3] : 0.0f;
    tool->sideAngle = answer.angle[0];
    tool->topDiameter = coded && code != 1000 ? answer.angle[1] : 0.0f;
    tool->verticalInset = answer.extra[0];
    const int slot = type == TOOL_T_SLOT;
    tool->secondRadius = slot ? answer.radius[1] : 0.0f;
    tool->headLength = slot ? answer.extra[0] : 0.0f;
    tool->neckDiameter = slot ? answer.extra[1] : 0.0f;
    std::free(tool->name);
    tool->name = nullptr;
    const size_t length = strnlen(answer.name, PLUGIN_TOOL_NAME_SIZE - 1);
    if (length > 0) {
        tool->name = static_cast<char*>(std::malloc(length + 1));
        if (tool->name != nullptr) {
            std::memcpy(tool->name, answer.name, length);
            tool->name[length] = '\0';
        }
    }
    return 1;
}

void CallNcToolPlugin(const char* line)
{
    const NcToolPluginEntries& e = g_NcToolPluginEntries;
    const NcToolCalls calls = {
        e.tool, e.toolLength, e.arbor, &g_NcComToolState, &g_NcComToolLenState, &g_NcComArborState, 0};
    AskNcToolPlugin(line, calls);
}

int NcToolPluginAnswersLines() { return g_ActiveReaderPlugin < 0 && PluginMayAnswer(g_NcToolPluginEntries.tool); }

void CallNcToolPluginForFile()
{
    const NcToolPluginEntries& e = g_NcToolPluginEntries;
    int states[3] = {0, 0, 0};
    const NcToolCalls calls = {
        e.toolForFile, e.toolLengthForFile, e.arborForFile, &states[0], &states[1], &states[2], 1};
    AskNcToolPlugin(g_NcFilePath, calls);
}

void ClearNcToolPluginCallMemory()
{
    g_NcComToolState = 0;
    g_NcComToolLenState = 0;
    g_NcComArborState = 0;
}
