// The texts of the NC data alarms by code, taken from the one table of nc/nc_alarms.h, and the alarm
// record of the pass.
#include "nc/nc_alarms.h"

#include "nc/nc_alarm_record.h"

int g_NcAlarmCode;
char g_NcAlarmChar;
int g_NcAlarmColumn;
char g_InchInputWord[8] = "G20";

#define NC_ALARM_TEXT_ROW(name, english, japanese) {english, japanese},
const NcAlarmTexts kNcAlarmTexts[NC_ALARM_COUNT] = {{nullptr, nullptr}, NC_ALARM_TABLE(NC_ALARM_TEXT_ROW)};
#undef NC_ALARM_TEXT_ROW
