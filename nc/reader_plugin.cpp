// The reader plug-in's calls: opening an NC file of its own format, its tool and start point, one path
// record per block, the block total and the close. The active library is the slot in
// g_ActiveReaderPlugin; its entry points come from the application's plug-in loader.
#include <cstring>

#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/block_state.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/plugin_tool_answer.h"
#include "work_model/work_values.h"

ReaderPathRecord g_ReaderPath = {};
int g_FileToolsFromPlugin = 0;
ReaderPluginEntries g_ReaderPluginEntries[READER_PLUGIN_SLOTS] = {};

namespace {

const ReaderPluginEntries* ActiveReader()
{
    const int slot = g_ActiveReaderPlugin;
    if (slot < 0 || slot >= READER_PLUGIN_SLOTS) return nullptr;
    return &g_ReaderPluginEntries[slot];
}

// The library's tool becomes tool 0 and the current tool; an answer whose type the system cannot
// build leaves tool 0 as it was.
void TakeReaderTool(const ReaderPluginEntries& e)
{
    ToolRecord scratch = g_ToolTable[0];
    scratch.type = TOOL_GENERAL;
    PluginToolAnswer answer;
    FillToolAnswer(scratch, g_ToolLengths[0], g_ToolPenTable[0], &answer);
    e.tool(&answer.type, &answer.diameter, answer.radius, &answer.e, &answer.f, &answer.bottomAngle, answer.angle,
           answer.extra, &answer.cuttingLength, answer.name, &answer.positioningLength, &answer.pen);
    answer.name[PLUGIN_TOOL_NAME_SIZE - 1] = '\0';
    if (!ApplyToolAnswer(answer, &scratch)) return;
    DeriveToolDimensions(&scratch, PLUGIN_RADIANS_PER_DEGREE);
    scratch.defined = 1;
    g_ToolTable[0] = scratch;
    g_ToolLengths[0] = answer.positioningLength;
    g_ToolPenTable[0] = answer.pen;
    g_CurrentTool = scratch;
    g_CurrentArbor.used = 0;
    g_CurrentToolLengthRecord.kind = LENGTH_NONE;
    if (answer.positioningLength != TOOL_PLUGIN_LENGTH_MARKER) g_CurrentToolLength = answer.positioningLength;
    if (answer.pen >= 0 && answer.pen <= 15) g_CurrentToolPenIndex = answer.pen;
    g_PluginToolActive = 1;
    g_SelectedToolNumber = 0;
    g_SpindleToolNumber = 0;
    g_ArborTable[0].used = 0;
    g_ToolLengthTable[0].kind = LENGTH_NONE;
    if (e.toolLength != nullptr) {
        ToolLengthRecord& l = g_ToolLengthTable[0];
        float block[3] = {l.lengths[5], l.lengths[3], l.lengths[4]};
        e.toolLength(&l.kind, &l.lengths[0], &l.lengths[1], &l.lengths[2], block);
        l.lengths[5] = block[0];
        if (l.kind == LENGTH_THREE) {
            l.lengths[3] = block[1];
            l.lengths[4] = block[2];
        }
        g_CurrentToolLengthRecord = l;
    }
    if (e.arbor != nullptr) {
        ArborRecord& a = g_ArborTable[0];
        e.arbor(&a.used, &a.kind, &a.stepCount, a.diameters, a.lengths, a.sectionCodes);
        if (a.stepCount < 0) a.stepCount = 0;
        if (a.stepCount > ARBOR_MAX_STEPS) a.stepCount = ARBOR_MAX_STEPS;
        g_CurrentArbor = a;
    }
}

// A record the interpreter can take: a motion kind 0 to 3 or a call of a tool of the table, in one
// of the three planes of either sign.
int IsPathRecordUsable(const ReaderPathRecord& r)
{
    const int kindOk =
        (r.kind >= MOTION_RAPID && r.kind <= MOTION_ARC_CCW) || (r.kind >= 1000 && IsToolNumberInTable(r.kind - 1000));
    const int plane = r.plane < 0 ? -r.plane : r.plane;
    return kindOk && (plane == PLANE_XY || plane == PLANE_ZX || plane == PLANE_YZ);
}

// The path call of the library into r; returns its status (0 when it has no path entry).
int FetchPathRecord(const ReaderPluginEntries& e, ReaderPathRecord* r)
{
    int status = 0;
    if (e.path != nullptr) {
        e.path(&r->blockNumber, &r->kind, r->firstBlock, r->point, r->centre, &r->plane, &r->feed, r->text, &r->extra,
               &status);
    } else if (e.pathIjk != nullptr) {
        e.pathIjk(&r->blockNumber, &r->kind, r->point, &r->point[3], &r->feed, r->text, &r->extra, &status);
        r->plane = PLANE_XY;
    }
    r->text[sizeof r->text - 1] = '\0';
    return status;
}

}  // namespace

int StartNcReadPlugin()
{
    const ReaderPluginEntries* e = ActiveReader();
    if (e == nullptr || e->open == nullptr) return 0;
    e->open(g_NcFilePath);
    if (e->tool != nullptr && IsToolNumberInTable(0)) TakeReaderTool(*e);
    if (g_PluginToolActive) {
        SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);
    }
    if (e->startPoint != nullptr) {
        double point[AXIS_POSITION_COUNT];
        for (int a = 0; a < AXIS_POSITION_COUNT; ++a) point[a] = g_NcStartPoint.axis[a];
        e->startPoint(point);
        for (int a = 0; a < AXIS_POSITION_COUNT; ++a) g_NcStartPoint.axis[a] = point[a];
        g_ControlPoint = g_NcMoveEnd = g_NcTargetPosition = g_NcStartPoint;
        g_NcCommandedPosition = g_NcMoveStart = g_NcPreviousPosition = g_NcStartPoint;
    }
    return 1;
}

void CloseNcReadPlugin()
{
    const ReaderPluginEntries* e = ActiveReader();
    if (e != nullptr && e->close != nullptr) e->close();
}

int CallReaderPluginPathNext()
{
    const ReaderPluginEntries* e = ActiveReader();
    if (e == nullptr) return 0;
    const int status = FetchPathRecord(*e, &g_ReaderPath);
    if (e->path == nullptr) {
        for (int k = 0; k < 3; ++k) g_ArcCentreWords[k] = g_ReaderPath.point[3 + k];
    }
    if (status != 0 && !IsPathRecordUsable(g_ReaderPath)) RaiseWordRangeAlarm(0);
    return status;
}

int CallReaderPluginPath(int* blockNumber, int* kind, double point[3])
{
    const ReaderPluginEntries* e = ActiveReader();
    if (e == nullptr) return 0;
    ReaderPathRecord r = {};
    const int status = FetchPathRecord(*e, &r);
    *blockNumber = r.blockNumber;
    *kind = r.kind;
    for (int k = 0; k < 3; ++k) point[k] = r.point[k];
    return status;
}

int ReaderPluginHasTotalBlock()
{
    const ReaderPluginEntries* e = ActiveReader();
    return e != nullptr && e->totalBlock != nullptr;
}

int64_t ReaderPluginTotalBlocks(const char* file)
{
    const ReaderPluginEntries* e = ActiveReader();
    if (e == nullptr || e->totalBlock == nullptr || file == nullptr) return 0;
    int total = 0;
    e->totalBlock(file, &total);
    return total > 0 ? total : 0;
}

int ReaderPluginHasPathWithPlane()
{
    const ReaderPluginEntries* e = ActiveReader();
    return e != nullptr && e->path != nullptr;
}
