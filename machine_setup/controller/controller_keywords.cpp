// The keyword lines of the controller definition: the fixed test order of the keywords and the
// reading of each value into its setting. Values that would not fit their field or table are refused
// (the setting keeps its value); the tables of offsets and rules are read in offset_memories.cpp.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/controller_line.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/settings/refused_values.h"
#include "machine_setup/settings/token_readers.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/stroke_limits.h"
#include "platform/os/text.h"

namespace {

typedef int (*KeywordHandler)(const char* line, int cursor);

// ---------------------------------------------------------------------------------------------------
// Value forms

// A line whose value no setting takes: named as the lines that are no setting are (the setting keeps
// the value it had).
void PassOverValue(const char* line) { NoteUnreadDefinitionLine(g_ControllerFilePath, g_ControllerLineNumber, line); }

// 1 when the text [start, end) of the line is word, compared whole and without regard to case.
int IsWholeWord(const char* line, int start, int end, const char* word)
{
    return (int)std::strlen(word) == end - start && strncasecmp(line + start, word, (size_t)(end - start)) == 0;
}

// Blanks and "=" skipped, the value is the text up to the next blank, tab or the line end: the index of
// the one of words (count of them) it is, compared whole and without regard to case. -1 when it is
// none of them, or other text follows it on the line: the line is then named.
int MatchValueWord(const char* line, int cursor, const char* const* words, int count)
{
    SkipBlanksAndEquals(&cursor, line);
    int end = cursor;
    while (!IsLineEnd(line[end]) && line[end] != ' ' && line[end] != '\t') ++end;
    int rest = end;
    while (line[rest] == ' ' || line[rest] == '\t') ++rest;
    if (IsLineEnd(line[rest])) {
        for (int k = 0; k < count; ++k) {
            if (IsWholeWord(line, cursor, end, words[k])) return k;
        }
    }
    PassOverValue(line);
    return -1;
}

// The value of a switch: its word on (1), or "NO", the setting as it is without the line (0); -1 when
// it is neither (the line is named).
int ReadSwitchWord(const char* line, int cursor, const char* on)
{
    const char* const words[2] = {on, "NO"};
    const int k = MatchValueWord(line, cursor, words, 2);
    return k < 0 ? -1 : k == 0 ? 1 : 0;
}

// Blanks and "=" skipped, the letter that stands alone on the rest of the line, in upper case; 0 when
// the value is none (the line is then named).
char ReadLetterValue(const char* line, int cursor)
{
    SkipBlanksAndEquals(&cursor, line);
    const unsigned char c = (unsigned char)line[cursor];
    int rest = cursor + 1;
    while (line[rest] == ' ' || line[rest] == '\t') ++rest;
    if (!std::isalpha(c) || c > 127 || !IsLineEnd(line[rest])) {
        PassOverValue(line);
        return 0;
    }
    return (char)std::toupper(c);
}

// A value of the line that cannot be used: the setting keeps the value it had, and the value is named
// by the controller file, its line and its key (the text before the value, cursor).
void RefuseValue(const char* line, int cursor)
{
    RefuseKeyValue(g_ControllerFilePath, g_ControllerLineNumber, line, cursor);
}

// The numbers of the value at cursor, read whole (ReadKeyNumbers): the count written; -1, with out
// unchanged and the value named, when they cannot be read.
int ReadNumbers(const char* line, int cursor, double* out, int count)
{
    return ReadKeyNumbers(g_ControllerFilePath, g_ControllerLineNumber, line, cursor, out, count);
}

// One number of the value at cursor, read whole: 1 when it could be read (a value not written reads
// as 0); 0, with *out unchanged and the value named, when it is no number.
int ReadNumberValue(const char* line, int cursor, double* out) { return ReadNumbers(line, cursor, out, 1) >= 0; }

// ReadNumberValue into a single-precision setting.
void ReadFloatSetting(const char* line, int cursor, float* out)
{
    double value = 0.0;
    if (ReadNumberValue(line, cursor, &value)) *out = ClampToFloat(value);
}

// ReadNumberValue into a setting of double precision.
void ReadDoubleSetting(const char* line, int cursor, double* out)
{
    double value = 0.0;
    if (ReadNumberValue(line, cursor, &value)) *out = value;
}

// Truncation of a double to an int, held within the int range.
int TruncateToInt(double value)
{
    if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return (int)value;
}

// A code word: blanks, tabs and "=" skipped, the text up to the next blank or tab or the line end.
// Stored without a terminating zero with its length; a word longer than size is refused and an empty
// word stores nothing. 1 when stored.
int ReadCodeWord(const char* line, int cursor, char* out, int size, int* length)
{
    while (line[cursor] == ' ' || line[cursor] == '\t' || line[cursor] == '=') ++cursor;
    int end = cursor;
    while (!IsLineEnd(line[end]) && line[end] != ' ' && line[end] != '\t') ++end;
    int n = end - cursor;
    if (n == 0 || n > size) return 0;
    std::memcpy(out, line + cursor, (size_t)n);
    if (n < size) out[n] = '\0';
    *length = n;
    return 1;
}

// The text of a UNIT line from its first number character to the next blank or the line end, read
// whole: the divisor of the group that holds it; -1 when none does (the line is then named).
int MatchUnitText(const char* line, int cursor, const char* const groups[][3], const int* values, int groupCount)
{
    const int start = FindNumberStart(line, cursor);
    int end = start;
    while (end >= 0 && !IsLineEnd(line[end]) && line[end] != ' ' && line[end] != '\t') ++end;
    int rest = end;
    while (rest >= 0 && (line[rest] == ' ' || line[rest] == '\t')) ++rest;
    for (int g = 0; start >= 0 && IsLineEnd(line[rest]) && g < groupCount; ++g) {
        for (int k = 0; k < 3; ++k) {
            if (IsWholeWord(line, start, end, groups[g][k])) return values[g];
        }
    }
    PassOverValue(line);
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// Name, display and units

int ReadNameLine(const char* line, int cursor)
{
    cursor = AdvanceCursor(line, cursor, 1);
    SkipBlanksAndEquals(&cursor, line);
    int end = cursor;
    while (!IsLineEnd(line[end])) ++end;
    int n = end - cursor;
    if (n > CONTROLLER_NAME_MAX) n = CONTROLLER_NAME_MAX;  // the name holds 20 characters
    std::memcpy(g_ControllerName, line + cursor, (size_t)n);
    g_ControllerName[n] = '\0';
    g_ControllerNameLength = n;
    return 1;
}

int ReadNameColourLine(const char* line, int cursor)
{
    double values[6];
    if (ReadNumbers(line, cursor, values, 6) < 0) return 1;
    for (int k = 0; k < 3; ++k) {
        g_ControllerNameTextColour[k] = TruncateToInt(values[k]);
        g_ControllerNameBackColour[k] = TruncateToInt(values[3 + k]);
    }
    return 1;
}

int ReadViewCentreLine(const char* line, int cursor)
{
    if (ReadNumbers(line, cursor, g_CtlViewCentre, 3) < 0) return 1;
    g_ViewCentreFromCtl = 1;
    return 1;
}

int ReadUnitLine(const char* line, int cursor)
{
    if (line[4] != '\0' && line[5] == '(') return 0;
    static const char* const groups[3][3] = {
        {"1/10000", "0.0001", ".0001"}, {"1/1000", "0.001", ".001"}, {"1/100", "0.01", ".01"}};
    static const int values[3] = {10000, 1000, 100};
    int unit = MatchUnitText(line, AdvanceCursor(line, cursor, 1), groups, values, 3);
    if (unit < 0) return 1;
    g_InputIncrement = unit;
    g_LengthInputTolerance = unit == 10000 ? 0.00005 : 0.0005;
    return 1;
}

int ReadScaleUnit(const char* line, int cursor, int* out)
{
    static const char* const groups[2][3] = {{"1/100000", "0.00001", ".00001"}, {"1/1000", "0.001", ".001"}};
    static const int values[2] = {100000, 1000};
    int unit = MatchUnitText(line, AdvanceCursor(line, cursor, 1), groups, values, 2);
    if (unit > 0) *out = unit;
    return 1;
}

int ReadUnitScaleLine(const char* line, int cursor) { return ReadScaleUnit(line, cursor, &g_ScaleInputUnit); }
int ReadUnitDegLine(const char* line, int cursor) { return ReadScaleUnit(line, cursor, &g_AngleInputUnit); }

// The last DECIMAL POINT line of the file that asked for another mode than NORMAL (number 0: none), for
// the dialects that read NORMAL whatever the file says.
int s_DecimalPointLineNumber = 0;
std::string s_DecimalPointLine;

int ReadDecimalPointLine(const char* line, int cursor)
{
    static const char* const words[] = {"NORMAL", "NO", "YES"};
    static const int values[] = {DECIMAL_POINT_NORMAL, DECIMAL_POINT_NO, DECIMAL_POINT_YES};
    const int k = MatchValueWord(line, AdvanceCursor(line, cursor, 1), words, 3);
    if (k < 0) return 1;
    g_DecimalPointSetting = values[k];
    s_DecimalPointLineNumber = values[k] == DECIMAL_POINT_NORMAL ? 0 : g_ControllerLineNumber;
    s_DecimalPointLine = line;
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Dialect and machine type

int ReadProductLine(const char* line, int cursor)
{
    // FANUC names the default dialect, which the other words leave.
    static const char* const words[] = {"OSP", "MAZAK", "SIEMENS", "HEIDENHAIN", "FANUC"};
    switch (MatchValueWord(line, cursor, words, 5)) {
    case 0:
        g_DialectOsp = 1;
        g_DialectCode = DIALECT_OSP;
        g_TclTableCoordinate = 1;
        g_StartWorkOffset = 0;
        g_WorkOffsetIndex = 0;
        break;
    case 1: g_DialectMazak = 1; break;
    case 2:
        g_DialectSiemens = 1;
        g_TclTableCoordinate = 1;
        break;
    case 3:
        g_DialectHeidenhain = 1;
        g_DialectCode = DIALECT_HEIDENHAIN;
        g_TclTableCoordinate = 1;
        break;
    default: break;
    }
    return 1;
}

int ReadTypeLine(const char* line, int cursor)
{
    static const char* const words[] = {"WIRE", "LATHE"};
    int k = MatchValueWord(line, cursor, words, 2);
    if (k == 0) {
        g_MachineWire = 1;
        g_TclVectorInterpolation = 1;
    } else if (k == 1) {
        g_MachineLathe = 1;
        g_LatheModeOn = 1;
        g_InitialPlane = 18;
        g_PlaneCode = PLANE_ZX;
    }
    return 1;
}

int ReadTclCoordinateLine(const char* line, int cursor)
{
    const int table = ReadSwitchWord(line, cursor, "TABLE");
    if (table >= 0) g_TclTableCoordinate = !table;
    return 1;
}

int ReadTclVectorLine(const char* line, int cursor)
{
    const int vector = ReadSwitchWord(line, cursor, "VECTOR");
    if (vector >= 0) g_TclVectorInterpolation = vector;
    return 1;
}

int ReadToolCentreLine(const char* line, int cursor)
{
    static const char* const words[] = {"NO", "TYPE1", "TYPE2"};
    int k = MatchValueWord(line, cursor, words, 3);
    if (k >= 0) {
        g_ToolCentreMode = k;
        g_ToolCentreModeAtStart = k;
    }
    return 1;
}

int ReadZCeLine(const char* line, int cursor)
{
    const int zc = ReadSwitchWord(line, cursor, "Z-C");
    if (zc >= 0) g_ZCeCoordinate = zc;
    return 1;
}

int ReadAngleDecisionLine(const char* line, int cursor)
{
    const int fanuc2 = ReadSwitchWord(line, cursor, "FANUC-2");
    if (fanuc2 >= 0) g_AngleDecisionFanuc2 = fanuc2;
    return 1;
}

int ReadNo60Bit2Line(const char* line, int cursor)
{
    double value = 0.0;
    if (ReadNumberValue(line, cursor, &value) && value == 1.0) g_No60Bit2 = 1;
    return 1;
}

// "EOR": the first "=" after the keyword, blanks, then the character.
int ReadEorLine(const char* line, int cursor)
{
    int equals = FindCharFrom(line, cursor, "=");
    if (equals < 0) return 1;
    int k = equals + 1;
    while (line[k] == ' ') ++k;
    if (IsLineEnd(line[k])) return 1;
    g_EndOfRecordChar = line[k];
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Reading NC lines

int ReadRunTypeLine(const char* line, int cursor)
{
    const int memory = ReadSwitchWord(line, cursor, "MEMORY");
    if (memory < 0) return 1;
    g_RunFromMemory = memory;
    if (!memory) return 1;
    int32_t** arrays[4] = {&g_MemorySubprogramNumbers, &g_MemorySubprogramOffsets, &g_MemorySubprogramLines,
                           &g_MemorySubprogramLengths};
    for (int32_t** array : arrays) {
        if (*array == nullptr) *array = (int32_t*)std::calloc(MEMORY_SUBPROGRAM_SLOTS, sizeof(int32_t));
    }
    return 1;
}

int ReadReplaceTypeLine(const char* line, int cursor)
{
    double type = 0.0;
    if (ReadNumberValue(line, cursor, &type) && type == 2.0) g_ReplaceType2 = 1;
    return 1;
}

int ReadReplaceLine(const char* line, int)
{
    if (g_ReplaceRules.count >= REPLACE_RULE_MAX) return 0;  // a full table: the line matches nothing
    ReadReplaceRuleLine(line);
    return 1;
}

int ReadCheckCharLine(const char* line, int cursor)
{
    int open = FindCharFrom(line, cursor, "\"");
    if (open < 0) return 1;
    int close = FindCharFrom(line, open + 1, "\"");
    if (close < 0) return 1;
    int n = close - open - 1;
    char* copy = (char*)std::malloc((size_t)n + 1);
    if (copy == nullptr) return 1;
    std::memcpy(copy, line + open + 1, (size_t)n);
    copy[n] = '\0';
    std::free(g_CheckChars);
    g_CheckChars = copy;
    g_CheckCharsLength = n;
    return 1;
}

int ReadCodeCheckLine(const char* line, int cursor)
{
    const int check = ReadSwitchWord(line, cursor, "YES");
    if (check >= 0) g_CodeCheck = check;
    return 1;
}

// Switch n on; values below 1 count as 1, switches above 9 do not exist.
void SetBlockSkipSwitch(double value)
{
    int n = TruncateToInt(value);
    if (n < 1) n = 1;
    if (n < OPTIONAL_BLOCK_SKIP_COUNT) g_OptionalBlockSkip[n] = 1;
}

int ReadOptionalBlockSkipLine(const char* line, int cursor)
{
    double switches[OPTIONAL_BLOCK_SKIP_COUNT];
    const int written = ReadNumbers(line, cursor, switches, OPTIONAL_BLOCK_SKIP_COUNT);
    if (written < 0) return 1;
    if (written == 0) SetBlockSkipSwitch(0.0);  // the key alone switches 1 on
    for (int k = 0; k < written; ++k) SetBlockSkipSwitch(switches[k]);
    g_OptionalBlockSkipAny = 0;
    for (int n = 1; n < OPTIONAL_BLOCK_SKIP_COUNT; ++n) {
        if (g_OptionalBlockSkip[n]) g_OptionalBlockSkipAny = 1;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Checks

int ReadCheckF0Line(const char* line, int cursor)
{
    const int check = ReadSwitchWord(line, cursor, "YES");
    if (check >= 0) g_CheckF0 = check;
    return 1;
}

int ReadRToleranceLine(const char* line, int cursor)
{
    ReadFloatSetting(line, cursor, &g_ArcRadiusTolerance);
    return 1;
}

int ReadCheckRadiusOffsetLine(const char* line, int cursor)
{
    // Words joined by "+" ("STOP+OPEN"), each read whole; a line with another word sets none of them.
    static const char* const words[] = {"STOP", "LIST", "OPEN", "PENKI"};
    SkipBlanksAndEquals(&cursor, line);
    int end = cursor;
    while (!IsLineEnd(line[end])) ++end;
    while (end > cursor && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    int given[4] = {0, 0, 0, 0};
    for (int k = cursor; k < end;) {
        int stop = k;
        while (stop < end && line[stop] != '+') ++stop;
        int w = 0;
        while (w < 4 && !IsWholeWord(line, k, stop, words[w])) ++w;
        if (w == 4) {
            PassOverValue(line);
            return 1;
        }
        given[w] = 1;
        k = stop + 1;
    }
    if (given[0]) g_RadiusCheckStop = 1;
    if (given[1]) g_RadiusCheckList = 1;
    if (given[2]) g_RadiusCheckList = 2;
    if (given[3]) g_RadiusCheckPaint = 1;
    if (g_RadiusCheckStop || g_RadiusCheckList || g_RadiusCheckPaint) g_RadiusCheckEnabled = 1;
    return 1;
}

int ReadCheckReverseArcLine(const char* line, int cursor)
{
    const int check = ReadSwitchWord(line, cursor, "YES");
    if (check >= 0) g_CheckReverseArc = check;
    return 1;
}

int ReadWarningLevelLine(const char* line, int cursor)
{
    double level = 0.0;
    if (ReadNumberValue(line, cursor, &level)) g_WarningLevel = TruncateToInt(level);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Plane, feed and motion

int ReadInitialPlaneLine(const char* line, int cursor)
{
    static const char* const words[] = {"XY", "G17", "ZX", "G18", "YZ", "G19"};
    int k = MatchValueWord(line, cursor, words, 6);
    if (k >= 0) {
        g_InitialPlane = 17 + k / 2;
        g_PlaneCode = g_InitialPlane;
    }
    return 1;
}

int ReadFeedrateLine(const char* line, int cursor)
{
    static const char* const words[] = {"DIRECT", "INDIRECT", "AUTO1", "AUTO2"};
    int k = MatchValueWord(line, cursor, words, 4);
    if (k >= 0) g_FeedrateMode = k;
    return 1;
}

// The words are recognised, but every one of them leaves the rapid-move mode at 0.
int ReadG00ModeLine(const char* line, int cursor)
{
    static const char* const words[] = {"LINE", "ASYNC1", "ASYNC2", "ASYNC", "UNKNOWN"};
    MatchValueWord(line, cursor, words, 5);
    return 1;
}

int ReadG00PathLine(const char* line, int cursor)
{
    const int lineMode = ReadSwitchWord(line, cursor, "LINE");
    if (lineMode >= 0) g_G00PathLine = lineMode;
    return 1;
}

int ReadSmoothAngleLine(const char* line, int cursor)
{
    ReadFloatSetting(line, cursor, &g_SmoothAngle);
    return 1;
}

int ReadConcaveArcFeedLine(const char* line, int cursor)
{
    const int keep = ReadSwitchWord(line, cursor, "KEEP");
    if (keep >= 0) g_ConcaveArcFeedAdjust = !keep;
    return 1;
}

int ReadG92ModeLine(const char* line, int cursor)
{
    static const char* const words[] = {"NORMAL", "MOVE"};
    int k = MatchValueWord(line, cursor, words, 2);
    if (k >= 0) g_G92Mode = k;
    return 1;
}

int ReadRotationAngleLine(const char* line, int cursor)
{
    ReadDoubleSetting(line, cursor, &g_RotationAngleSetting);
    return 1;
}

int ReadScaleXLine(const char* line, int cursor)
{
    ReadDoubleSetting(line, cursor, &g_ScaleFactor[0]);
    return 1;
}
int ReadScaleYLine(const char* line, int cursor)
{
    ReadDoubleSetting(line, cursor, &g_ScaleFactor[1]);
    return 1;
}
int ReadScaleZLine(const char* line, int cursor)
{
    ReadDoubleSetting(line, cursor, &g_ScaleFactor[2]);
    return 1;
}

int ReadScaleEffectLine(const char* line, int cursor)
{
    int axis = std::toupper((unsigned char)line[cursor]) - 'X';
    if (axis < 0 || axis > 2) return 1;
    static const char* const words[] = {"OFF", "ON"};
    const int k = MatchValueWord(line, AdvanceCursor(line, cursor, 2), words, 2);
    if (k >= 0) g_ScaleEffect[axis] = k;
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Cycles

int ReadReturnLevelLine(const char* line, int cursor)
{
    static const char* const words[] = {"R", "G99", "INITIAL", "G98"};
    int k = MatchValueWord(line, cursor, words, 4);
    if (k >= 0) g_CycleReturnInitial = k / 2;
    return 1;
}

int ReadCycleDLine(const char* line, int cursor)
{
    double value = 0.0;
    if (!ReadNumberValue(line, cursor, &value)) return 1;
    g_PeckReturnG83 = value;
    g_PeckReturnG73 = value;
    return 1;
}

int ReadG73DLine(const char* line, int cursor)
{
    ReadDoubleSetting(line, cursor, &g_PeckReturnG73);
    return 1;
}
int ReadG83DLine(const char* line, int cursor)
{
    ReadDoubleSetting(line, cursor, &g_PeckReturnG83);
    return 1;
}

// "G7" or "G8": a clearance line when " CLEARANCE" stands at column 3; any other such line is ignored.
int ReadClearanceLine(const char* line, int)
{
    if (!MatchesWordAt(line, 3, " CLEARANCE")) return 1;
    int cursor = 1;
    int code = 0;
    ReadNextInteger(&cursor, line, &code);
    int entry = code - 70;
    if (entry < 0 || entry >= CYCLE_CLEARANCE_COUNT) return 1;
    ReadDoubleSetting(line, AdvanceCursor(line, 0, 13), &g_CycleClearance[entry]);
    return 1;
}

int ReadCycleL0Line(const char* line, int cursor)
{
    const int ignore = ReadSwitchWord(line, cursor, "IGNORE");
    if (ignore >= 0) g_CycleL0Ignore = ignore;
    return 1;
}

int ReadCycleK0Line(const char* line, int cursor)
{
    const int ignore = ReadSwitchWord(line, cursor, "IGNORE");
    if (ignore >= 0) g_CycleK0Ignore = ignore;
    return 1;
}

int ReadSpindleControlLine(const char* line, int cursor)
{
    char letter = ReadLetterValue(line, cursor);
    if (letter != 0) {
        g_SpindleControl = 1;
        g_SpindleControlCode = letter;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Tool offsets and tool length

int ReadToolOffsetMemoryLine(const char* line, int cursor)
{
    // The letter A, B or C, in upper case alone.
    SkipBlanksAndEquals(&cursor, line);
    const char c = line[cursor];
    int rest = cursor + 1;
    while (line[rest] == ' ' || line[rest] == '\t') ++rest;
    if (c >= 'A' && c <= 'C' && IsLineEnd(line[rest])) {
        g_ToolOffsetMemoryType = c - 'A' + 1;
    } else {
        PassOverValue(line);
    }
    return 1;
}

int ReadG10ModeLine(const char* line, int cursor)
{
    static const char* const words[] = {"FANUC-A", "FANUC-B", "FANUC-C"};
    int k = MatchValueWord(line, cursor, words, 3);
    if (k >= 0) g_ToolOffsetMemoryType = k + 1;
    return 1;
}

int ReadLengthOffsetTypeLine(const char* line, int cursor)
{
    static const char* const words[] = {"FANUC-A", "FANUC-B", "FANUC-C"};
    int k = MatchValueWord(line, cursor, words, 3);
    if (k >= 0) g_LengthOffsetType = k;
    return 1;
}

int ReadOnlyG40Line(const char* line, int cursor)
{
    static const char* const words[] = {"OFFSET", "RESET"};
    int k = MatchValueWord(line, cursor, words, 2);
    if (k >= 0) g_CompensationCancelMode = k + 1;
    return 1;
}

int ReadG49ModeLine(const char* line, int cursor)
{
    static const char* const words[] = {"NORMAL", "KEEP"};
    int k = MatchValueWord(line, cursor, words, 2);
    if (k >= 0) g_G49Mode = k;
    return 1;
}

int ReadDCodeValueLine(const char* line, int cursor)
{
    const int automatic = ReadSwitchWord(line, cursor, "AUTO");
    if (automatic >= 0) g_DCodeValueAuto = automatic;
    return 1;
}

int ReadHCodeValueLine(const char* line, int cursor)
{
    const int automatic = ReadSwitchWord(line, cursor, "AUTO");
    if (automatic >= 0) g_HCodeValueAuto = automatic;
    return 1;
}

int ReadAutomaticToolOffsetLine(const char* line, int cursor)
{
    const int on = ReadSwitchWord(line, cursor, "YES");
    if (on >= 0) g_AutomaticToolOffset = on;
    return 1;
}

int ReadAutoLengthOffsetLine(const char* line, int cursor)
{
    const int on = ReadSwitchWord(line, cursor, "YES");
    if (on >= 0) g_AutoLengthOffset = on;
    return 1;
}

int ReadAutoLengthPositionLine(const char* line, int cursor)
{
    static const char* const words[] = {"BOTTOM", "BALL-CENTER", "F-CENTER", "R-HEIGHT"};
    int k = MatchValueWord(line, cursor, words, 4);
    if (k >= 0) g_AutoLengthPosition = k;
    return 1;
}

int ReadMemoryKeywordLine(const char* line, int)
{
    ReadMemoryLine(line);
    return 1;
}

// "D01= 5.0", "H01= 90", "F1= 1500": the letter counts as a keyword only with its number after it, so
// that a line of text starting with D, H or F is no setting.
int ReadBareOffsetKeywordLine(const char* line, int) { return ReadBareOffsetLine(line); }

// ---------------------------------------------------------------------------------------------------
// Axis letters

int ReadAxisCharLine(const char* line, int cursor, int axis)
{
    char letter = ReadLetterValue(line, cursor);
    if (letter != 0) {
        g_AxisChars[axis] = letter;
        g_MachineAxisLetters[axis] = letter;
    }
    return 1;
}

int ReadCharXLine(const char* line, int cursor) { return ReadAxisCharLine(line, cursor, 0); }
int ReadCharYLine(const char* line, int cursor) { return ReadAxisCharLine(line, cursor, 1); }
int ReadCharZLine(const char* line, int cursor) { return ReadAxisCharLine(line, cursor, 2); }

// "X-CODE", "Y-CODE", "Z-CODE": routes program axis letter programAxis to a machine axis.
int ReadAxisCodeLine(const char* line, int cursor, int programAxis)
{
    static const char* const words[] = {"X", "Y", "Z", "-X", "-Y", "-Z"};
    int k = MatchValueWord(line, cursor, words, 6);
    if (k < 0) return 1;
    int machineAxis = k % 3;
    g_MachineAxisLetters[machineAxis] = "XYZ"[programAxis];
    g_ArcCentreLetters[machineAxis] = "IJK"[programAxis];
    g_AxisCodeReversed[programAxis] = k >= 3 ? 1 : 0;
    return 1;
}

int ReadXCodeLine(const char* line, int cursor) { return ReadAxisCodeLine(line, cursor, 0); }
int ReadYCodeLine(const char* line, int cursor) { return ReadAxisCodeLine(line, cursor, 1); }
int ReadZCodeLine(const char* line, int cursor) { return ReadAxisCodeLine(line, cursor, 2); }

int ReadRotaryCodeLine(const char* line, int cursor, int rotary)
{
    static const char* const words[3][2] = {{"-A", "A"}, {"-B", "B"}, {"-C", "C"}};
    if (MatchValueWord(line, cursor, words[rotary], 2) == 0) g_RotaryCodeReversed[rotary] = 1;
    return 1;
}

int ReadACodeLine(const char* line, int cursor) { return ReadRotaryCodeLine(line, cursor, 0); }
int ReadBCodeLine(const char* line, int cursor) { return ReadRotaryCodeLine(line, cursor, 1); }
int ReadCCodeLine(const char* line, int cursor) { return ReadRotaryCodeLine(line, cursor, 2); }

int ReadRotary1CharLine(const char* line, int cursor)
{
    char letter = ReadLetterValue(line, cursor);
    if (letter != 0) g_Rotary1Letter = letter;
    return 1;
}

int ReadRotary2CharLine(const char* line, int cursor)
{
    char letter = ReadLetterValue(line, cursor);
    if (letter != 0) g_Rotary2Letter = letter;
    return 1;
}

int ReadIncrementalCharLine(const char* line, int cursor, char* slot)
{
    char letter = ReadLetterValue(line, cursor);
    if (letter != 0) *slot = letter;
    return 1;
}

int ReadIncXLine(const char* l, int c) { return ReadIncrementalCharLine(l, c, &g_IncrementalAxisChars[0]); }
int ReadIncYLine(const char* l, int c) { return ReadIncrementalCharLine(l, c, &g_IncrementalAxisChars[1]); }
int ReadIncZLine(const char* l, int c) { return ReadIncrementalCharLine(l, c, &g_IncrementalAxisChars[2]); }
int ReadIncR1Line(const char* l, int c) { return ReadIncrementalCharLine(l, c, &g_IncrementalAxisChars[3]); }
int ReadIncR2Line(const char* l, int c) { return ReadIncrementalCharLine(l, c, &g_IncrementalOtherChars[0]); }
int ReadIncILine(const char* l, int c) { return ReadIncrementalCharLine(l, c, &g_IncrementalOtherChars[1]); }
int ReadIncJLine(const char* l, int c) { return ReadIncrementalCharLine(l, c, &g_IncrementalOtherChars[2]); }
int ReadIncKLine(const char* l, int c) { return ReadIncrementalCharLine(l, c, &g_IncrementalOtherChars[3]); }

// ---------------------------------------------------------------------------------------------------
// Rotary axes

int ReadR1LockLine(const char* l, int c)
{
    ReadCodeWord(l, c, g_Rotary1LockCode, LOCK_CODE_SIZE, &g_Rotary1LockCodeLength);
    return 1;
}
int ReadR1UnlockLine(const char* l, int c)
{
    ReadCodeWord(l, c, g_Rotary1UnlockCode, LOCK_CODE_SIZE, &g_Rotary1UnlockCodeLength);
    return 1;
}
int ReadR2LockLine(const char* l, int c)
{
    ReadCodeWord(l, c, g_Rotary2LockCode, LOCK_CODE_SIZE, &g_Rotary2LockCodeLength);
    return 1;
}
int ReadR2UnlockLine(const char* l, int c)
{
    ReadCodeWord(l, c, g_Rotary2UnlockCode, LOCK_CODE_SIZE, &g_Rotary2UnlockCodeLength);
    return 1;
}

int ReadR1RouteLine(const char* line, int cursor)
{
    const int shortest = ReadSwitchWord(line, cursor, "SHORTEST");
    if (shortest >= 0) g_Rotary1ShortestSetting = g_Rotary1Shortest = shortest;
    return 1;
}

int ReadR2RouteLine(const char* line, int cursor)
{
    const int shortest = ReadSwitchWord(line, cursor, "SHORTEST");
    if (shortest >= 0) g_Rotary2ShortestSetting = g_Rotary2Shortest = shortest;
    return 1;
}

int ReadR1DirectionLine(const char* line, int cursor)
{
    static const char* const words[] = {"REVERSE", "NORMAL"};
    const int k = MatchValueWord(line, cursor, words, 2);
    if (k >= 0) g_Rotary1Direction = k == 0 ? -1 : 1;
    return 1;
}

int ReadR2DirectionLine(const char* line, int cursor)
{
    static const char* const words[] = {"REVERSE", "NORMAL"};
    const int k = MatchValueWord(line, cursor, words, 2);
    if (k >= 0) g_Rotary2Direction = k == 0 ? -1 : 1;
    return 1;
}

int ReadRangeLine(const char* line, int cursor, double range[2], int* given)
{
    double read[2] = {range[0], range[1]};
    if (ReadNumbers(line, cursor, read, 2) < 0) return 1;
    if (!IsSaneAxisValue(read[0]) || !IsSaneAxisValue(read[1])) {  // an absurd range is refused
        RefuseValue(line, cursor);
        return 1;
    }
    range[0] = read[0];
    range[1] = read[1];
    *given = 1;
    return 1;
}

int ReadR1RangeLine(const char* l, int c) { return ReadRangeLine(l, c, g_Rotary1Range, &g_Rotary1RangeGiven); }
int ReadR2RangeLine(const char* l, int c) { return ReadRangeLine(l, c, g_Rotary2Range, &g_Rotary2RangeGiven); }

// ---------------------------------------------------------------------------------------------------
// Run control

int ReadStopOptionLine(const char* line, int cursor)
{
    static const char* const words[] = {"NONE", "NORMAL", "M01", "SINGLE", "DEFINE"};
    int k = MatchValueWord(line, cursor, words, 5);
    if (k >= 0) StoreRunFlag(g_StopMode, k);
    return 1;
}

// Words after the first "=", separated by blanks, tabs and commas; each fills the next slot.
int ReadStopCharacterLine(const char* line, int cursor)
{
    int k = FindCharFrom(line, cursor, "=");
    if (k < 0) return 1;
    ++k;
    while (!IsLineEnd(line[k])) {
        if (line[k] == ' ' || line[k] == '\t' || line[k] == ',') {
            ++k;
            continue;
        }
        int end = k;
        while (!IsLineEnd(line[end]) && line[end] != ' ' && line[end] != '\t' && line[end] != ',') ++end;
        int n = end - k;
        if (n < STOP_PATTERN_SIZE && g_StopPatternCount < STOP_PATTERN_SLOTS) {
            char* slot = g_StopPatterns[g_StopPatternCount++];
            std::memset(slot, 0, STOP_PATTERN_SIZE);
            std::memcpy(slot, line + k, (size_t)n);
        }
        k = end;
    }
    return 1;
}

// The wait-file name of the last entry: the text from start up to end with trailing blanks removed.
void SetWaitFileName(const char* line, int start, int end)
{
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t' || IsLineEnd(line[end - 1]))) --end;
    int n = end - start;
    if (g_WaitMCodeCount == 0 || n >= WAIT_FILE_NAME_SIZE) return;  // no entry yet, or too long
    char* name = g_WaitFileNames[g_WaitMCodeCount - 1];
    std::memset(name, 0, WAIT_FILE_NAME_SIZE);
    std::memcpy(name, line + start, (size_t)n);
}

int ReadWaitMCodeLine(const char* line, int cursor)
{
    static const char* const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz(\n";
    int length = (int)std::strlen(line);
    while (cursor < length) {
        int number = FindNumberStart(line, cursor);
        int letter = FindCharFrom(line, cursor, letters);
        if (number < 0 && letter < 0) break;
        if (number == letter) break;  // only the line end remains
        int comma;
        if (letter < 0 || (number >= 0 && number < letter)) {
            int at = number;
            int code = 0;
            ReadNextInteger(&at, line, &code);
            if (g_WaitMCodeCount < WAIT_MCODE_MAX) {
                g_WaitMCodes[g_WaitMCodeCount] = code;
                std::memset(g_WaitFileNames[g_WaitMCodeCount], 0, WAIT_FILE_NAME_SIZE);
                std::strcpy(g_WaitFileNames[g_WaitMCodeCount], "waitfile");
                ++g_WaitMCodeCount;
            }
            comma = FindCharFrom(line, number, ",");
        } else {
            comma = FindCharFrom(line, letter, ",");
            SetWaitFileName(line, letter, comma < 0 ? length : comma);
        }
        if (comma < 0) break;
        cursor = comma + 1;
    }
    return 1;
}

// "LATHE", "LATHE1", "LATHE2" with "ON CODE" or "OFF CODE".
int ReadLatheLine(const char* line, int)
{
    int unit;
    int subKey;
    if (line[5] == ' ' || line[5] == '1') {
        unit = 0;
    } else if (line[5] == '2') {
        unit = 1;
    } else {
        return 1;
    }
    subKey = line[5] == ' ' ? 6 : 7;
    if (line[5] != ' ' && line[6] == '\0') return 1;
    if (MatchesWordAt(line, subKey, "ON CODE")) {
        ReadCodeWord(line, subKey + 7, g_LatheOnCodes[unit], LATHE_CODE_SIZE, &g_LatheOnCodeLengths[unit]);
    } else if (MatchesWordAt(line, subKey, "OFF CODE")) {
        ReadCodeWord(line, subKey + 8, g_LatheOffCodes[unit], LATHE_CODE_SIZE, &g_LatheOffCodeLengths[unit]);
    }
    return 1;
}

int ReadCutLine(const char* line, int)
{
    if (MatchesWordAt(line, 4, "ON CODE")) {
        int stored = ReadCodeWord(line, 11, g_CutOnCode, CUT_CODE_SIZE, &g_CutOnCodeLength);
        if (stored && g_CutOffCodeLength == 0) {
            g_CutCodeState = 0;
            g_CuttingOnAtStart = 0;
        }
    } else if (MatchesWordAt(line, 4, "OFF CODE")) {
        ReadCodeWord(line, 12, g_CutOffCode, CUT_CODE_SIZE, &g_CutOffCodeLength);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// The keyword table, in test order. Where one keyword begins another the longer one comes first.

struct KeywordEntry {
    const char* keyword;
    KeywordHandler handler;
};

const KeywordEntry kKeywords[] = {
    {"NAME(MAX20)", ReadNameLine},
    {"REPLACE TYPE", ReadReplaceTypeLine},
    {"REPLACE", ReadReplaceLine},
    {"NAME COLOR", ReadNameColourLine},
    {"UNIT(SCALE)", ReadUnitScaleLine},
    {"UNIT(DEG)", ReadUnitDegLine},
    {"UNIT", ReadUnitLine},
    {"DECIMAL POINT", ReadDecimalPointLine},
    {"PRODUCT", ReadProductLine},
    {"ONLY G40", ReadOnlyG40Line},
    {"INITIAL PLANE", ReadInitialPlaneLine},
    {"RETURN LEVEL", ReadReturnLevelLine},
    {"CHECK F0", ReadCheckF0Line},
    {"R-TOLERANCE", ReadRToleranceLine},
    {"CODE CHECK", ReadCodeCheckLine},
    {"CHECK CHAR", ReadCheckCharLine},
    {"CHECK RADIUS OFFSET", ReadCheckRadiusOffsetLine},
    {"CHECK REVERSE ARC", ReadCheckReverseArcLine},
    {"SMOOTH ANGLE", ReadSmoothAngleLine},
    {"WARNING LEVEL", ReadWarningLevelLine},
    {"FEEDRATE", ReadFeedrateLine},
    {"TOOL OFFSET MEMORY", ReadToolOffsetMemoryLine},
    {"G10MODE", ReadG10ModeLine},
    {"G92MODE", ReadG92ModeLine},
    {"G49MODE", ReadG49ModeLine},
    {"G00MODE", ReadG00ModeLine},
    {"G00PATH", ReadG00PathLine},
    {"OPTIONAL BLOCK SKIP", ReadOptionalBlockSkipLine},
    {"STOP CHARACTER", ReadStopCharacterLine},
    {"LATHE", ReadLatheLine},
    {"CUT ", ReadCutLine},
    {"CONCAVE-ARC FEED", ReadConcaveArcFeedLine},
    {"STOP OPTION", ReadStopOptionLine},
    {"WAIT M-CODE", ReadWaitMCodeLine},
    {"CYCLE(D)", ReadCycleDLine},
    {"G73_D", ReadG73DLine},
    {"G83_D", ReadG83DLine},
    {"G83_OSP_D1", ReadG83DLine},
    {"G83_OSP_D2", ReadG73DLine},
    {"G7", ReadClearanceLine},
    {"G8", ReadClearanceLine},
    {"CYCLE(L0)", ReadCycleL0Line},
    {"SPINDLE CONTROL", ReadSpindleControlLine},
    {"CYCLE(K0)", ReadCycleK0Line},
    {"SCALE EFFECT(", ReadScaleEffectLine},
    {"SCALE(X)", ReadScaleXLine},
    {"SCALE(Y)", ReadScaleYLine},
    {"SCALE(Z)", ReadScaleZLine},
    {"ROTATION ANGLE", ReadRotationAngleLine},
    {"LENGTH OFFSET TYPE", ReadLengthOffsetTypeLine},
    {"CHAR(X)", ReadCharXLine},
    {"CHAR(Y)", ReadCharYLine},
    {"CHAR(Z)", ReadCharZLine},
    {"X-CODE", ReadXCodeLine},
    {"Y-CODE", ReadYCodeLine},
    {"Z-CODE", ReadZCodeLine},
    {"A-CODE", ReadACodeLine},
    {"B-CODE", ReadBCodeLine},
    {"C-CODE", ReadCCodeLine},
    {"MEMORY", ReadMemoryKeywordLine},
    {"EOR", ReadEorLine},
    {"TYPE", ReadTypeLine},
    {"Z-CE COORDINATE", ReadZCeLine},
    {"AUTO LENGTH OFFSET", ReadAutoLengthOffsetLine},
    {"AUTO LENGTH POSITION", ReadAutoLengthPositionLine},
    {"D-CODE VALUE", ReadDCodeValueLine},
    {"H-CODE VALUE", ReadHCodeValueLine},
    {"AUTOMATIC TOOL OFFSET", ReadAutomaticToolOffsetLine},
    {"TCL VECTOR INTERPOLATION", ReadTclVectorLine},
    {"TCL COORDINATE", ReadTclCoordinateLine},
    {"TOOL CENTER CONTROL", ReadToolCentreLine},
    {"ROTARY1 CHAR", ReadRotary1CharLine},
    {"ROTARY2 CHAR", ReadRotary2CharLine},
    {"ROTARY1 LOCK", ReadR1LockLine},
    {"ROTARY1 UNLOCK", ReadR1UnlockLine},
    {"ROTARY2 LOCK", ReadR2LockLine},
    {"ROTARY2 UNLOCK", ReadR2UnlockLine},
    {"INC-X CHAR", ReadIncXLine},
    {"INC-Y CHAR", ReadIncYLine},
    {"INC-Z CHAR", ReadIncZLine},
    {"INC-ROTARY1 CHAR", ReadIncR1Line},
    {"INC-ROTARY2 CHAR", ReadIncR2Line},
    {"INC-I CHAR", ReadIncILine},
    {"INC-J CHAR", ReadIncJLine},
    {"INC-K CHAR", ReadIncKLine},
    {"ROTARY1 ROUTE", ReadR1RouteLine},
    {"ROTARY2 ROUTE", ReadR2RouteLine},
    {"ROTARY1 DIRECTION", ReadR1DirectionLine},
    {"ROTARY2 DIRECTION", ReadR2DirectionLine},
    {"ROTARY1 RANGE", ReadR1RangeLine},
    {"ROTARY2 RANGE", ReadR2RangeLine},
    {"ANGLE DECISION", ReadAngleDecisionLine},
    {"RUN TYPE", ReadRunTypeLine},
    {"VIEW CENTER", ReadViewCentreLine},
    {"NO60_BIT2", ReadNo60Bit2Line},
    {"D", ReadBareOffsetKeywordLine},
    {"H", ReadBareOffsetKeywordLine},
    {"F", ReadBareOffsetKeywordLine},
};

}  // namespace

void NameDecimalPointTheDialectOverrides()
{
    if (s_DecimalPointLineNumber > 0 && (g_DialectHeidenhain || g_DialectSiemens)) {
        NoteUnreadDefinitionLine(g_ControllerFilePath, s_DecimalPointLineNumber, s_DecimalPointLine.c_str());
    }
    s_DecimalPointLineNumber = 0;
    s_DecimalPointLine.clear();
}

int ApplyControllerLine(const char* line)
{
    for (const KeywordEntry& entry : kKeywords) {
        if (!MatchesWordAt(line, 0, entry.keyword)) continue;
        int cursor = (int)std::strlen(entry.keyword);
        if (entry.handler(line, cursor)) return 1;
    }
    return 0;
}
