// The NC alarm a pass has raised: its code (a row of the table in nc/nc_alarms.h) and the values its
// text names. Written by the interpreter's driver thread (as the rest of nc/interpreter_state.h),
// cleared by ResetInterpreterState, read by the drivers and the shell once the pass has stopped.
#pragma once

extern int g_NcAlarmCode;        // NcAlarmCode, 0 none; drivers stop reading when it is set
extern char g_NcAlarmChar;       // character of alarm 4
extern int g_NcAlarmColumn;      // 1-based column of alarm 4, 5 or 10
extern char g_InchInputWord[8];  // the word alarm 13 names: "G20", SIEMENS "G70" or "G700", HEIDENHAIN "INCH"
