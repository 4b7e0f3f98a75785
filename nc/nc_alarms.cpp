// The texts of the NC data alarms by code, taken from the one table of nc/nc_alarms.h, and the alarm
// record of the pass with the one function that raises an alarm.
#include "nc/nc_alarms.h"

#include <cstdio>

#include "machine_setup/machine/modal_values.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_alarm_record.h"

int g_NcAlarmCode;
char g_NcAlarmChar;
int g_NcAlarmColumn;
char g_InchInputWord[8] = "G20";

#define NC_ALARM_TEXT_ROW(name, english, japanese) {english, japanese},
const NcAlarmTexts kNcAlarmTexts[NC_ALARM_COUNT] = {{nullptr, nullptr}, NC_ALARM_TABLE(NC_ALARM_TEXT_ROW)};
#undef NC_ALARM_TEXT_ROW

NcAlarmPlace g_NcAlarmPlace;

int RaiseNcAlarmAt(int code, int column, int precedence, const char* sourceFile, int sourceLine)
{
    if (precedence == NC_ALARM_FIRST_STAYS && g_NcAlarmCode != NC_ALARM_NONE) return 0;
    g_NcAlarmCode = code;
    g_NcAlarmColumn = column;
    NcAlarmPlace& p = g_NcAlarmPlace;
    const int levels = static_cast<int>(sizeof g_SubprogramCallNames / sizeof g_SubprogramCallNames[0]);
    p.level = g_SubprogramDepth;
    const char* file = p.level > 0 && p.level <= levels ? g_SubprogramCallNames[p.level - 1] : g_NcFilePath;
    std::snprintf(p.file, sizeof p.file, "%s", file);
    p.line = CurrentPlaceLine();
    p.column = column;
    p.sourceFile = sourceFile;
    p.sourceLine = sourceLine;
    return 1;
}
