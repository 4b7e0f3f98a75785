// The NC alarm a pass has raised: its code (a row of the table in nc/nc_alarms.h), the values its
// text names, and where it was raised. Written by the interpreter's driver thread (as the rest of
// nc/interpreter_state.h), cleared by ResetInterpreterState, read by the drivers and the shell once the
// pass has stopped. Every alarm is raised through RaiseNcAlarmAt, by RAISE_NC_ALARM or REPLACE_NC_ALARM.
#pragma once

extern int g_NcAlarmCode;        // NcAlarmCode, 0 none; drivers stop reading when it is set
extern char g_NcAlarmChar;       // character of alarm 4
extern int g_NcAlarmColumn;      // 1-based column of alarm 4, 5 or 10
extern char g_InchInputWord[8];  // the word alarm 13 names: "G20", SIEMENS "G70" or "G700", HEIDENHAIN "INCH"

constexpr int NC_ALARM_FILE_SIZE = 260;  // a longer program path or call name is cut

// Where the alarm in g_NcAlarmCode was raised: the place in the NC program (the level being read, its
// line as the macro log counts it and the column) and the place in this program's code that raised
// it, so that a debugger or a test finds the check behind an alarm. No output shows it. Written with
// the code and kept by the reset (the data check reports its alarm after resetting the pass); what it
// holds while g_NcAlarmCode is 0 means nothing.
struct NcAlarmPlace {
    char file[NC_ALARM_FILE_SIZE];  // the main program's path, or the sub-program as its call named it
    int level;                      // 0 the main program, else the sub-program call depth
    int line;                       // the level's own line (the main program's, or the sub-program's)
    int column;                     // 1-based column in the line, 0 the line as a whole
    const char* sourceFile;         // the raising source file (__FILE__) and line
    int sourceLine;
};
extern NcAlarmPlace g_NcAlarmPlace;

// What a raise does when the pass has an alarm already.
enum NcAlarmPrecedence {
    NC_ALARM_FIRST_STAYS = 0,  // the earlier alarm stays (most checks: the first fault of a pass is named)
    NC_ALARM_REPLACES = 1      // the new alarm takes its place (the checks of a finished line or move)
};

// Raises NC alarm code at column (0 the line as a whole) of the line being read, unless precedence
// keeps an earlier one: sets g_NcAlarmCode, g_NcAlarmColumn and g_NcAlarmPlace with sourceFile and
// sourceLine as the raising place. 1 when the alarm was recorded, 0 when an earlier one stays.
int RaiseNcAlarmAt(int code, int column, int precedence, const char* sourceFile, int sourceLine);

// Raise an alarm naming the line of the code that raises it.
#define RAISE_NC_ALARM(code, column) RaiseNcAlarmAt((code), (column), NC_ALARM_FIRST_STAYS, __FILE__, __LINE__)
#define REPLACE_NC_ALARM(code, column) RaiseNcAlarmAt((code), (column), NC_ALARM_REPLACES, __FILE__, __LINE__)
