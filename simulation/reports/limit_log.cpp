// The cutting-condition limit log: opened for the first logging tool of a run, one line per sub-step
// that exceeds a logging limit.
#include "simulation/reports/limit_log.h"

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "platform/os/files.h"

// The open log, or null while no logging tool has opened one in this run; WriteLimitLogLine writes
// nothing while it is null, and the frame closes it.
FILE* g_LimitLogFile = nullptr;
int g_LimitLogKind = 0;
int g_LimitLogLines = 0;

// The tool's limit kind picks the file and the log kind together. The shared state changes only
// after the open succeeds, so a failed open keeps the previous file, kind and line count.
void OpenToolLimitLog(int tool)
{
    // Guards the index into g_ToolLimitTable; with no table, or a tool outside it, no log is
    // opened.
    if (g_ToolLimitTable == nullptr || tool < 0 || tool >= g_ToolArrayCapacity) return;
    const int kind = g_ToolLimitTable[tool].kind;
    const char* name = nullptr;
    int logKind = 0;
    if (kind == LIMIT_PLAIN_LOG) {
        name = kLimitLogAreaFileName;
        logKind = 1;
    } else if (kind == LIMIT_S_LOG) {
        name = kLimitLogRateFileName;
        logKind = 2;
    } else {
        return;
    }
    // Mode "w" empties a log that an earlier run left.
    FILE* file = OpenFile(name, "w");
    if (file == nullptr) return;
    g_LimitLogKind = logKind;
    g_LimitLogLines = 0;
    g_LimitLogFile = file;
}

void WriteLimitLogLine(double value)
{
    if (g_LimitLogFile == nullptr) return;
    const double* tip = g_ToolTipPoint;
    const double r1 = g_MachinePosition.axis[AXIS_ROTARY1], r2 = g_MachinePosition.axis[AXIS_ROTARY2];
    const int depth = g_SubprogramDepth;
    // Depth 1 to 4 takes the call name of that level (index depth - 1) and its line counter. Depth
    // 0, or any deeper level, takes the main program's g_NcLineNumber.
    if (depth > 0 && depth <= 4) {
        std::fprintf(g_LimitLogFile, "%s:%d:X%fY%fZ%f%c%f%c%f:%f", g_SubprogramCallNames[depth - 1], CurrentPlaceLine(),
                     tip[0], tip[1], tip[2], g_Rotary1Letter, r1, g_Rotary2Letter, r2, value);
    } else {
        std::fprintf(g_LimitLogFile, "%d:X%fY%fZ%f%c%f%c%f:%f", g_NcLineNumber, tip[0], tip[1], tip[2], g_Rotary1Letter,
                     r1, g_Rotary2Letter, r2, value);
    }
    // Both line forms end the same way, with "(A)" and a newline.
    std::fputs("(A)\n", g_LimitLogFile);
    // The frame reads this count after the run to decide whether to open the log.
    ++g_LimitLogLines;
}
