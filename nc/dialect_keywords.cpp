// Dialect keyword blocks: HEIDENHAIN plain-language blocks (TOOL CALL, L, LP, C, CC, CP, DR, RL / RR /
// R0, FMAX, CALL PGM, CYCL DEF, CYCL CALL, PLANE, BLK, BEGIN PGM, END PGM, STOP), SIEMENS keywords (TRAORI,
// TRAFOOF, T= by name or number, the orientation words, CYCLE800, ORIEULER, ORIRPY, SUPA) and OSP
// calls (CALL with OO88, in-memory and file calls) and the head angle words of G353 / G354. Keywords
// are compared without regard to case over their own length. No keyword is read beyond its line: every
// search stops at the line feed or the NUL.
#include "nc/dialect_keywords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/mcode_names.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/token_readers.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_length_reference.h"
#include "nc/cycle_state.h"
#include "nc/block_interpreter.h"
#include "nc/block_state.h"
#include "nc/gm_codes.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarms.h"
#include "nc/nc_line_reader.h"
#include "nc/nc_words.h"
#include "nc/pass_memories.h"
#include "nc/subprogram_calls.h"
#include "nc/subprograms.h"
#include "nc/tilted_planes.h"
#include "nc/tool_change_route.h"
#include "nc/unread_text.h"
#include "nc/word_grammar.h"
#include "nc/work_shifts.h"
#include "nc/compensation_state.h"
#include "platform/os/text.h"
#include "platform/ui/repaint_requests.h"

double g_OrientationAngles[3] = {};
double g_OrientationVector[3] = {};
double g_OrientationNormalValue = 0.0;

namespace {

int IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Index of the line feed (or the NUL) that ends the line.
int LineEnd(const char* line)
{
    int k = 0;
    while (!IsLineEnd(line[k])) ++k;
    return k;
}

// The keyword the readers take as unknown (tests of the reading), null for none.
const char* s_UnknownKeyword = nullptr;

// 1 when the keyword stands at position (case ignored, within the line).
int KeywordAt(const char* line, int position, const char* keyword)
{
    const size_t length = std::strlen(keyword);
    return strncasecmp(line + position, keyword, length) == 0 && IsKeywordKnown(keyword);
}

// The first of two spellings of a keyword at position (the blank form and the joined form); its length,
// 0 none.
int EitherKeywordAt(const char* line, int position, const char* spaced, const char* joined)
{
    if (KeywordAt(line, position, spaced)) return (int)std::strlen(spaced);
    if (KeywordAt(line, position, joined)) return (int)std::strlen(joined);
    return 0;
}

// Steps over at most count characters, never over the line end.
void StepOverWithinLine(int* position, const char* line, int count)
{
    for (int k = 0; k < count && !IsLineEnd(line[*position]); ++k) ++*position;
}

// Index of the next occurrence of text at or after position on the line, -1 none.
int FindOnLine(const char* line, int position, const char* text)
{
    const int length = (int)std::strlen(text);
    for (int k = position; !IsLineEnd(line[k]); ++k) {
        if (line[k] == text[0] && std::strncmp(line + k, text, (size_t)length) == 0) return k;
    }
    return -1;
}

// The tool of a tool call (number or name): the called and commanded tool, and the route to the tool
// change position when the machine has one.
void CallTool(int tool)
{
    g_ToolCallNumber = tool;
    if (tool >= 0) g_CommandedToolNumber = tool;
    g_UnknownToolName[0] = '\0';
    if (g_ToolChangePositionGiven) {
        PrepareToolChangeRoute();
        if (g_ToolChangeRouteSteps > 0) NextToolChangeRouteStep();
    }
}

// A file call with the text [start, end) of the line as its name (blanks before the line end left
// out). A name longer than a call name holds cannot be any file: the call is refused.
void CallFileNamed(const char* line, int start, int end)
{
    if (end > start && line[end - 1] == '\r') --end;
    end = SkipBlanksBackward(end, line);
    const int length = end - start;
    if (length <= 0) return;
    char name[sizeof g_SubprogramCallNames[0]];
    if (length >= (int)sizeof name) {
        RefuseSubprogramCall(SUBPROGRAM_SEARCH_NAME_TOO_LONG, "");
        return;
    }
    std::memcpy(name, line + start, (size_t)length);
    name[length] = '\0';
    CallSubprogramFile(name, -1);
}

// --- HEIDENHAIN -------------------------------------------------------------------------------------

// A polar move or an arc about the pole takes place in the plane of the pole's two axes (CC Y+30 Z+0:
// the plane YZ) when that is not the working plane: for this block only (the next one returns to it).
void UsePolePlane()
{
    static const int planes[8] = {0, 0, 0, PLANE_XY, 0, PLANE_ZX, PLANE_YZ, 0};  // by the axes X 1, Y 2, Z 4
    const int plane = planes[g_PoleAxes & 7];
    if (plane == 0 || plane == std::abs(g_PlaneCode)) return;
    if (g_PlaneBeforePole == 0) g_PlaneBeforePole = g_PlaneCode;
    g_PlaneCode = plane;
    SelectPlane();
}

// The start of a polar block (LP, CP): the start point's polar form about the circle centre.
void BeginPolarBlock()
{
    UsePolePlane();
    const int a1 = g_PlaneAxis1, a2 = g_PlaneAxis2;
    g_PolarBlock = 1;
    g_NcPreviousPosition.axis[a1] = g_NcTargetPosition.axis[a1];
    g_NcPreviousPosition.axis[a2] = g_NcTargetPosition.axis[a2];
    g_ArcStartDirection[a1] = g_NcPreviousPosition.axis[a1] - g_ArcCentre[a1];
    g_ArcStartDirection[a2] = g_NcPreviousPosition.axis[a2] - g_ArcCentre[a2];
    double length = 0.0;
    ComputePolarCoordinates(g_ArcStartDirection[a1], g_ArcStartDirection[a2], &length, &g_PolarAngle);
    g_ArcStartRadius = length;
    g_ArcEndRadius = length;
    g_PolarRadius = length;
    g_PolarEndAngle = g_PolarAngle;  // without PA the end lies at the start's angle
}

void EndCannedCycle()
{
    g_CannedCycleCode = GCODE_CYCLE_CANCEL;
    g_CannedCycle.rPoint = 0.0;
}

// L: a straight block; LP a polar one; M91 / M92 on the line give machine coordinates.
int ReadStraightBlock(int* position, const char* line)
{
    ++*position;
    g_LastGCode = GCODE_LINEAR;
    g_MotionKind = MOTION_LINEAR;
    g_BlockMotionKind = MOTION_LINEAR;
    g_ToolLengthCompOn = 1;
    if (line[*position] == 'P' || line[*position] == 'p') {
        ++*position;
        static const CodeGrammar* const polar = FindKeywordGrammarOf(GRAMMAR_HEIDENHAIN, "LP");
        NoteBlockCode(polar);  // its PA and PR
        BeginPolarBlock();
        *position = SkipBlanks(line, *position);
    } else {
        for (int k = FindOnLine(line, *position, "M9"); k >= 0; k = FindOnLine(line, k + 2, "M9")) {
            const char which = line[k + 2];
            if (which != '1' && which != '2') continue;
            g_LastGCode = GCODE_MACHINE_COORDINATES;
            g_MachineCoordinateBlock = 1;
            g_HeidenhainMachineM = which == '1' ? MCODE_HEIDENHAIN_MACHINE_DATUM : MCODE_HEIDENHAIN_MACHINE_REFERENCE;
            break;
        }
    }
    EndCannedCycle();
    return DIALECT_WORD_READ;
}

void BeginArcBlock()
{
    UsePolePlane();
    g_MotionKind = MOTION_ARC_CW;
    g_BlockMotionKind = MOTION_ARC_CW;
    g_ToolLengthCompOn = 1;
    g_CannedCycleCode = GCODE_CYCLE_CANCEL;
    g_ArcDefinitionKind = 1;
}

// CC, CP, C: circle centre, polar arc, arc. NONE when the C begins none of them (a rotary C word).
int ReadCircleBlock(int* position, const char* line)
{
    const char next = line[*position + 1];
    if (next == 'C' || next == 'c') {
        for (int a = 0; a < 3; ++a) g_ArcCentre[a] = g_NcTargetPosition.axis[a];
        g_CircleCentreBlock = 1;
        g_PoleAxes = 0;  // the block's axis words give them
        g_PolarAngle = 0.0;
        *position += 2;
        return DIALECT_WORD_READ;
    }
    if (next == 'P' || next == 'p') {
        *position += 2;
        static const CodeGrammar* const polar = FindKeywordGrammarOf(GRAMMAR_HEIDENHAIN, "CP");
        NoteBlockCode(polar);  // its PA and PR
        BeginPolarBlock();
        BeginArcBlock();
        *position = SkipBlanks(line, *position);
        return DIALECT_WORD_READ;
    }
    if (IsBlank(next)) {
        *position += 2;
        BeginArcBlock();
        return DIALECT_WORD_READ;
    }
    if (next == 'X' || next == 'Y' || next == 'Z') {
        ++*position;
        BeginArcBlock();
        return DIALECT_WORD_READ;
    }
    return DIALECT_WORD_NONE;
}

// "END PGM": the return from a sub-program, or the end of the input in the main program.
void EndProgramBlock()
{
    if (g_SubprogramDepth > 0) {
        ReturnFromSubprogram();
        return;
    }
    EndNcInput();
}

// The datum table's row n (entry 0 plus row n) made the active work offset, the machine staying
// where it is: 1, or 0 and the word range alarm for a row outside the table.
int ApplyDatumRow(int n, int column)
{
    if (n < 0 || n >= WORK_OFFSET_COUNT) {
        RaiseWordRangeAlarm(column + 1);
        return 0;
    }
    g_WorkOffsetIndex = n;
    ChangeActiveWorkOffset(ComposeWorkOffset(n));
    g_RebuildAxisTriad = 1;
    UpdateActiveWorkCoordinate();
    return 1;
}

}  // namespace

void SelectDatumEntry(int n, int column)
{
    if (!ApplyDatumRow(n, column)) return;
    for (int a = 0; a < 3; ++a)
        g_WorkShifts.datumShift[a] = g_ActiveWorkOffset.axis[a] - g_WorkShifts.datumBase.axis[a];
}

void SelectDatumPreset(int n, int column)
{
    if (!ApplyDatumRow(n, column)) return;
    g_WorkShifts.datumBase = g_ActiveWorkOffset;
    for (double& shift : g_WorkShifts.datumShift) shift = 0.0;
}

namespace {

// CYCL DEF 7.1 / 7.2 / 7.3 with an axis value: the datum shifted by value from the base datum (the
// datum the run started with, or the preset of cycle 247) on that axis. The work offset table is left
// as it is.
void SetDatumShift(int axis, double value)
{
    g_WorkShifts.datumShift[axis] = value;
    AxisPosition next = g_ActiveWorkOffset;
    next.axis[axis] = g_WorkShifts.datumBase.axis[axis] + value;
    ChangeActiveWorkOffset(next);
    g_RebuildAxisTriad = 1;
}

// The HEIDENHAIN cycle 200 to 209 that a CYCL DEF names at position (-1 for none, and for 204): the
// cycle of the following M99 or CYCL CALL. 204 (back boring) cuts from below with a bar whose edge
// stands off its axis, in through a smaller hole: no tool turning about its axis cuts that.
int ReadDefinedCycleNumber(const char* line, int position)
{
    if (line[position] != '2' || line[position + 1] != '0') return -1;
    const char units = line[position + 2];
    if (units < '0' || units > '9' || units == '4') return -1;
    const char after = line[position + 3];
    if (after >= '0' && after <= '9') return -1;
    return HEIDENHAIN_CYCLE_FIRST + (units - '0');
}

// A keyword block the dialect does not read (keyword: its key, as "CYCL DEF 251"): recorded with the
// text from position to the end of the scan.
void NoteUnreadKeywordBlock(const char* keyword, const char* line, int position)
{
    position = SkipBlanks(line, position);
    int end = position;
    while (!IsLineEnd(line[end]) && line[end] != ';' && line[end] != '~') ++end;
    char text[UNREAD_TEXT_SIZE];
    std::snprintf(text, sizeof text, end > position ? "%s %.*s" : "%s", keyword, end - position, line + position);
    char key[UNREAD_TEXT_KEY_SIZE];
    std::snprintf(key, sizeof key, "%s", keyword);
    NoteUnreadText(UNREAD_KEYWORD, key, text, (int)std::strlen(text));
}

// The axis (0 to 2) of the letter X, Y or Z in either case; -1 for another character.
int DatumShiftAxis(char letter)
{
    const char upper = letter & ~0x20;
    return upper == 'X' ? 0 : upper == 'Y' ? 1 : upper == 'Z' ? 2 : -1;
}

// The words of a datum shift line (CYCL DEF 7.1, 7.2 or 7.3, code "7.1" ...) from position: "#n" selects
// the datum table's entry n; otherwise each word shifts the axis its letter names (the line number only
// counts the lines of the definition), several axes in one line, IX, IY and IZ counting from the last
// shift. A word that is no axis and what follows it are recorded as unread, and a line that shifts
// nothing is recorded whole.
void ReadDatumShiftWords(const char* code, int* position, const char* line)
{
    char keyword[16];
    std::snprintf(keyword, sizeof keyword, "CYCL DEF %s", code);
    *position = SkipBlanks(line, *position);
    if (line[*position] == '#') {
        ++*position;
        const int column = *position;
        SelectDatumEntry(ReadIntegerNumber(position, line), column);
        return;
    }
    int shifted = 0;
    for (;;) {
        *position = SkipBlanks(line, *position);
        const char c = line[*position];
        if (IsLineEnd(c) || c == ';' || c == '~') break;
        const int incremental = (c & ~0x20) == 'I';
        const int axis = DatumShiftAxis(line[*position + incremental]);
        const char sign = line[*position + incremental + 1];
        if (axis < 0 || !(sign == '+' || sign == '-' || sign == '.' || (sign >= '0' && sign <= '9'))) {
            NoteUnreadKeywordBlock(keyword, line, *position);
            return;
        }
        *position += incremental + 1;
        const double value = ReadWordNumber(position, line);
        SetDatumShift(axis, incremental ? g_WorkShifts.datumShift[axis] + value : value);
        shifted = 1;
    }
    if (!shifted) NoteUnreadKeywordBlock(keyword, line, *position);
}

// 1 when the BEGIN PGM line at position gives the unit INCH (a word of its own after the name).
int FindInchUnit(const char* line, int position)
{
    for (int k = FindOnLine(line, position, "INCH"); k >= 0; k = FindOnLine(line, k + 4, "INCH")) {
        const char after = line[k + 4];
        if (IsBlank(line[k - 1]) && (IsLineEnd(after) || IsBlank(after) || after == ';')) return 1;
    }
    return 0;
}

// 1 for the number of a cycle that a cycle call runs, and that so takes the place of the cycle defined
// before it: the machining cycles (1 to 5, 17, 18, the contour cycles 21 to 25, 27 to 29 and 39, and
// 200 and up but for the patterns 220 and 221, which call the cycle defined before them) and 12, a
// program as a cycle.
int ReplacesCalledCycle(int number)
{
    if (number >= HEIDENHAIN_CYCLE_FIRST) return number != 220 && number != 221;
    return (number >= 1 && number <= 5) || number == 12 || number == 17 || number == 18 ||
           (number >= 21 && number <= 25) || (number >= 27 && number <= 29) || number == 39;
}

// CYCL DEF of a cycle the dialect does not run: recorded, unless the cycle moves nothing (9 dwell,
// 32 tolerance). A cycle that takes the place of the one defined before it (ReplacesCalledCycle) leaves
// no cycle to call: its parameter lines are read as its own, and its calls position without cutting,
// never with the earlier cycle.
void NoteUndefinedCycle(const char* line, int position)
{
    int k = position;
    while (line[k] >= '0' && line[k] <= '9' && k - position < 6) ++k;
    if (k == position) {
        NoteUnreadKeywordBlock("CYCL DEF", line, position);
        return;
    }
    const int number = std::atoi(line + position);
    if (number == 9 || number == 32) return;
    if (ReplacesCalledCycle(number)) {
        g_DefinedCycleCode = HEIDENHAIN_CYCLE_NOT_READ;
        EndCannedCycle();
    }
    char keyword[24];
    std::snprintf(keyword, sizeof keyword, "CYCL DEF %d", number);
    NoteUnreadKeywordBlock(keyword, line, k);
}

}  // namespace

void SetKeywordUnknownForTest(const char* keyword) { s_UnknownKeyword = keyword; }

int IsKeywordKnown(const char* keyword)
{
    return s_UnknownKeyword == nullptr || std::strcmp(keyword, s_UnknownKeyword) != 0;
}

void ParseCyclDef(int* position, const char* line)
{
    *position = SkipBlanks(line, *position);
    if (KeywordAt(line, *position, "7.0")) {
        *position += 3;
        return;
    }
    for (int k = 1; k <= 3; ++k) {
        const char code[4] = {'7', '.', (char)('0' + k), '\0'};
        if (!KeywordAt(line, *position, code)) continue;
        *position += 3;
        ReadDatumShiftWords(code, position, line);
        return;
    }
    if (KeywordAt(line, *position, "247")) {
        *position += 3;
        *position = SkipBlanks(line, *position);
        StepOverWithinLine(position, line, 5);
        *position = SkipBlanks(line, *position);
        StepOverWithinLine(position, line, 7);
        *position = SkipBlanks(line, *position);
        if (!KeywordAt(line, *position, "Q339")) {
            g_DatumCycleLines = 2;  // its Q339 stands in the next line
            return;
        }
        *position += 4;
        *position = SkipBlanks(line, *position);
        StepOverWithinLine(position, line, 1);  // the "="
        const int column = *position;
        SelectDatumPreset(ReadIntegerNumber(position, line), column);
        return;
    }
    const int cycle = ReadDefinedCycleNumber(line, *position);
    if (cycle >= 0) {
        // A new cycle: the Q parameter lines that follow are its parameters, not words of a cycle
        // still active from the last call.
        g_DefinedCycleCode = cycle;
        EndCannedCycle();
        *position += 3;
        return;
    }
    NoteUndefinedCycle(line, *position);
}

void ParsePlaneFunction(int* position, const char* line)
{
    if (KeywordAt(line, *position, "SPATIAL")) {
        *position += 7;
        const char* const names[3] = {"SPA", "SPB", "SPC"};
        double angles[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < 3; ++k) {
            const int at = FindOnLine(line, *position, names[k]);
            if (at < 0) continue;  // a missing angle is 0
            *position = at + 3;
            angles[k] = std::strtod(line + *position, nullptr);
        }
        g_RotaryFollowAngles[0] = angles[0];
        g_RotaryFollowAngles[1] = angles[1];
        g_SpatialAngleC = angles[2];
        const int seq = FindOnLine(line, *position, "SEQ");
        g_PlaneSpatialSequence = 0;
        if (seq >= 0) {
            const char sign = line[seq + 3];
            g_PlaneSpatialSequence = sign == '+' ? 1 : sign == '-' ? -1 : 0;
            *position = seq + 3;
        }
        g_LastGCode = GCODE_TILTED_PLANE;
        g_RotaryFollowKind = 5;
        return;
    }
    if (KeywordAt(line, *position, "RESET")) {
        *position += 5;
        g_LastGCode = GCODE_ROTATION_CANCEL;
        g_RotaryFollowAngles[0] = 0.0;
        g_RotaryFollowAngles[1] = 0.0;
        g_SpatialAngleC = 0.0;
        // Only the tilted plane ends: a datum shift (CYCL DEF 7) or preset stays in force.
        g_RotaryFollowState = 0;
        g_RotaryFollowKind = 0;
        for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) {
            g_NcCommandedPosition.axis[a] = 0.0;
            g_NcTargetPosition.axis[a] = 0.0;
        }
        // TURN: the block turns the rotary axes back to 0 (at rapid with FMAX or no feed, else at the
        // block's feed); STAY (or neither word) leaves them, and the next positioning turns them.
        if (FindOnLine(line, *position, "TURN") >= 0) {
            g_PlaneResetTurn = 1;
            const int feed = FindOnLine(line, *position, "F");
            if (feed >= 0 && line[feed + 1] >= '0' && line[feed + 1] <= '9') {
                g_MotionKind = g_BlockMotionKind = MOTION_LINEAR;
                g_FeedValues[0] = g_ModalFeed = std::strtod(line + feed + 1, nullptr);
            } else {
                g_MotionKind = g_BlockMotionKind = MOTION_RAPID;
            }
        }
        return;
    }
    NoteUnreadKeywordBlock("PLANE", line, *position);  // PROJECTED, EULER, VECTOR ...: no plane is set
}

int ReadHeidenhainKeyword(int* position, const char* line)
{
    const int p = *position;
    const char upper = line[p] & ~0x20;  // the keywords begin with B, C, E, L or S (blanks and digits come here most)
    const char second = line[p + 1] & ~0x20;
    // L, LP, or L written at once before its first axis word ("LX+10"); "LBL" is no straight block.
    if (upper == 'L' && (!IsLetter(line[p + 1]) || second == 'P' || second == 'X' || second == 'Y' || second == 'Z')) {
        return ReadStraightBlock(position, line);
    }
    if (upper == 'C' && second != 'A' && second != 'Y') return ReadCircleBlock(position, line);
    if (upper == 'C') {
        int length = EitherKeywordAt(line, p, "CALL PGM", "CALLPGM");
        if (length > 0) {
            int start = p + length;
            start = SkipBlanks(line, start);
            CallFileNamed(line, start, LineEnd(line));
            *position = LineEnd(line);
            return DIALECT_WORD_ENDS_SCAN;
        }
        length = EitherKeywordAt(line, p, "CYCL DEF", "CYCLDEF");
        if (length > 0) {
            *position = p + length;
            ParseCyclDef(position, line);
            *position = LineEnd(line);
            return DIALECT_WORD_ENDS_SCAN;
        }
        length = EitherKeywordAt(line, p, "CYCL CALL", "CYCLCALL");
        if (length > 0) {
            *position = p + length;
            StepOverWithinLine(position, line, 1);
            CallDefinedCycle();
            return DIALECT_WORD_READ;
        }
        if (IsLetter(line[p + 2])) return DIALECT_WORD_NONE;  // "CYCLE DEF": no "CY" arc word
        return ReadCircleBlock(position, line);
    }
    if (upper == 'B') {
        if (KeywordAt(line, p, "BLK")) {
            *position = LineEnd(line);
            return DIALECT_WORD_ENDS_SCAN;
        }
        if (EitherKeywordAt(line, p, "BEGIN PGM", "BEGINPGM") > 0) {
            g_ProgramStarted = 1;
            if (FindInchUnit(line, p)) RaiseInchInputAlarm();  // BEGIN PGM name INCH
            *position = LineEnd(line);
            return DIALECT_WORD_ENDS_SCAN;
        }
    }
    if (upper == 'E' && EitherKeywordAt(line, p, "END PGM", "ENDPGM") > 0) {
        EndProgramBlock();
        *position = LineEnd(line);
        return DIALECT_WORD_ENDS_SCAN;
    }
    if (upper == 'S' && KeywordAt(line, p, "STOP")) {
        // A programmed stop: nothing of it moves the tool, and the rest of its block is not read.
        *position = LineEnd(line);
        return DIALECT_WORD_ENDS_SCAN;
    }
    return DIALECT_WORD_NONE;
}

namespace {

// RL, RR: radius compensation on with the spindle tool's radius and the tool call's DR.
void StartHeidenhainCompensation(int side)
{
    if (g_PlaneCode < 0) side = -side;
    g_Compensation.side = side;
    const int t = g_SpindleToolNumber;
    double radius = g_CurrentTool.diameter * 0.5 + g_HeidenhainRadiusDelta;
    if (t >= 0 && t < TOOL_OFFSET_COUNT) {
        NoteToolOffsetWrite();
        g_ToolOffsetD2[t] = (float)g_HeidenhainRadiusDelta;
        SetRadiusOffsetFromDiameter(t, g_CurrentTool.diameter);
        radius = (double)g_ToolOffsetD[t] + (double)g_ToolOffsetD2[t];
    }
    g_Compensation.value = side * radius;
    if (g_Compensation.state == 0) g_Compensation.state = 1;
}

int IsDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

int ReadHeidenhainLetterWord(int* position, const char* line)
{
    const int p = *position;
    const char c = line[p];
    const char next = line[p + 1];
    if (c == 'R') {
        if (next == 'L' || next == 'R') {
            StartHeidenhainCompensation(next == 'L' ? 1 : -1);
            *position = p + 2;
            return DIALECT_WORD_READ;
        }
        if (next == '0' && !IsDigitOrPoint(line[p + 2])) {
            g_Compensation.side = 0;
            if (g_Compensation.state == 1) g_Compensation.state = 2;
            *position = p + 2;
            return DIALECT_WORD_READ;
        }
        return DIALECT_WORD_NONE;
    }
    if (c == 'D') {
        if (next != 'R' || g_MotionKind != MOTION_ARC_CW) return DIALECT_WORD_NONE;
        const char sign = line[p + 2];
        int kind = sign == '+' ? MOTION_ARC_CCW : MOTION_ARC_CW;
        if (g_PlaneCode < 0) kind = kind == MOTION_ARC_CW ? MOTION_ARC_CCW : MOTION_ARC_CW;
        g_MotionKind = kind;
        g_BlockMotionKind = kind;
        g_DirectionGiven = 1;
        *position = p + 2;
        StepOverWithinLine(position, line, 1);
        return DIALECT_WORD_READ;
    }
    if (c == 'F') {
        int k = p + 1;
        while (IsBlank(line[k])) ++k;  // F MAX with any blanks between
        if (!KeywordAt(line, k, "MAX")) return DIALECT_WORD_NONE;
        g_MotionKind = MOTION_RAPID;
        g_BlockMotionKind = MOTION_RAPID;
        *position = k + 3;
        return DIALECT_WORD_READ;
    }
    if (c == 'P' && KeywordAt(line, p, "PLANE ")) {
        *position = p + 6;
        ParsePlaneFunction(position, line);
        *position = LineEnd(line);
        return DIALECT_WORD_ENDS_SCAN;
    }
    return DIALECT_WORD_NONE;
}

// --- SIEMENS and the HEIDENHAIN tool call ------------------------------------------------------------

namespace {

// "TRAORI": tool centre point on.
void SwitchToolCentreOn()
{
    g_ToolLengthCompOn = 1;
    g_ToolCentreOn = 1;
    if (g_ToolCentreModeAtStart == 0) g_ToolCentreMode = 1;
    ComputeToolLengthReference();
    UpdateStatusWhileRunning();
}

// "TRAFOOF": tool centre point off.
void SwitchToolCentreOff()
{
    if (g_ToolCentreMode != 0) {
        g_LastGCode = GCODE_LENGTH_OFFSET_CANCEL;
        if (g_ToolLengthCompOn && g_G49Mode == 1) g_CoordinateShiftState = 1;
        g_ToolCentreOn = 2;
        SetAllPositionsFromStartPoint();
        if (g_ToolCentreModeAtStart == 0) g_ToolCentreMode = 0;
    }
    UpdateStatusWhileRunning();
    UpdateMenuChecks();
}

// The name of a T= call that no tool has, cut at a character's start when it does not fit.
void KeepUnknownToolName(const char* name, int length)
{
    if (length >= UNKNOWN_TOOL_NAME_SIZE) {
        length = UNKNOWN_TOOL_NAME_SIZE - 1;
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0u) == 0x80u) --length;
    }
    std::memcpy(g_UnknownToolName, name, (size_t)length);
    g_UnknownToolName[length] = '\0';
}

// T=: the tool by quoted name or by number; NONE when the T is a plain T word.
int ReadToolAssignment(int* position, const char* line)
{
    int k = *position + 1;
    k = SkipBlanks(line, k);
    if (line[k] != '=') return DIALECT_WORD_NONE;
    ++k;
    k = SkipBlanks(line, k);
    if (line[k] == '"') {
        const int start = k + 1;
        const int close = FindOnLine(line, start, "\"");
        if (close < 0) return DIALECT_WORD_NONE;
        const int length = close - start;
        const int tool = FindToolByName(line + start, length);
        CallTool(tool);
        if (tool == 0) KeepUnknownToolName(line + start, length);
        *position = LineEnd(line);
        return DIALECT_WORD_ENDS_SCAN;
    }
    if (!((line[k] >= '0' && line[k] <= '9') || line[k] == '+' || line[k] == '-')) return DIALECT_WORD_NONE;
    CallTool(ReadIntegerNumber(&k, line));
    *position = LineEnd(line);
    return DIALECT_WORD_ENDS_SCAN;
}

}  // namespace

int ReadDialectToolWord(int* position, const char* line)
{
    const int p = *position;
    if (g_DialectHeidenhain) {
        const int length = EitherKeywordAt(line, p, "TOOL CALL", "TOOLCALL");
        if (length > 0) {
            int k = p + length;
            k = SkipBlanks(line, k);
            const int close = line[k] == '"' ? FindOnLine(line, k + 1, "\"") : -1;
            ParseToolDeltas(close >= 0 ? line + close + 1 : line + p + length);  // not the name's letters
            if (close >= 0) {
                // TOOL CALL "name": the tool of that name, as a SIEMENS T= names it.
                const int tool = FindToolByName(line + k + 1, close - k - 1);
                CallTool(tool);
                if (tool == 0) KeepUnknownToolName(line + k + 1, close - k - 1);
            } else {
                CallTool(ReadIntegerNumber(&k, line));
            }
            *position = LineEnd(line);
            return DIALECT_WORD_ENDS_SCAN;
        }
        if (EitherKeywordAt(line, p, "TOOL DEF", "TOOLDEF") > 0) {
            // TOOL DEF selects nothing; its words are not a T word.
            *position = LineEnd(line);
            return DIALECT_WORD_ENDS_SCAN;
        }
        return DIALECT_WORD_NONE;
    }
    if (!g_DialectSiemens) return DIALECT_WORD_NONE;
    if (KeywordAt(line, p, "TRAORI")) {
        *position = p + 6;
        SwitchToolCentreOn();
        return DIALECT_WORD_READ;
    }
    if (KeywordAt(line, p, "TRAFOOF")) {
        *position = p + 7;
        SwitchToolCentreOff();
        return DIALECT_WORD_READ;
    }
    return ReadToolAssignment(position, line);
}

int ParseCycle800(int* position, const char* line)
{
    Cycle800Parameters& c = g_Cycle800Parameters;
    c.name[0] = '\0';
    const int end = LineEnd(line);
    int p = *position;
    if (std::strncmp(line + p, ",\"0\"", 4) == 0) {
        *position = p + 4;
        return 0;
    }
    if (p >= end) return 0;
    if (line[p] == ')') {
        *position = p + 1;
        return 0;
    }
    if (line[p] == ',') {
        c.firstValue = 0;
        ++p;
    } else {
        ReadNextInteger(&p, line, &c.firstValue);
    }
    // The name: the text between the next pair of quotes, at most 31 characters kept.
    while (p < end && line[p] != '"') ++p;
    if (p < end) {
        ++p;
        if (line[p] == '"') {
            ++p;
            if (line[p] == '"' && line[p + 1] == '"') p += 2;
        } else {
            int close = p;
            while (close < end && line[close] != '"') ++close;
            int length = close - p;
            if (length > (int)sizeof c.name - 1) length = (int)sizeof c.name - 1;
            std::memcpy(c.name, line + p, (size_t)length);
            c.name[length] = '\0';
            p = close < end ? close + 1 : end;
        }
    }
    int third = 0;
    ReadNextInteger(&p, line, &third);
    long digits = third < 0 ? -(long)third : third;
    for (int k = 0; k < 6; ++k, digits /= 10) c.thirdDigits[k] = (int)(digits % 10);
    ReadIntegerAfterComma(&p, line, &c.mode);
    if (c.mode == 0) {
        *position = p;
        return 0;
    }
    for (double& value : c.values) ReadNumberAfterComma(&p, line, &value);
    for (int& value : c.lastValues) ReadIntegerAfterComma(&p, line, &value);
    *position = p;
    return 1;
}

namespace {

// A2= to C2=, A3= to C3=, A4= to C5= and the other digits (read and dropped).
int ReadOrientationWord(int* position, const char* line)
{
    const int p = *position;
    const char letter = line[p];
    const char digit = line[p + 1];
    if ((letter != 'A' && letter != 'B' && letter != 'C') || digit < '0' || digit > '9' || line[p + 2] != '=') {
        return DIALECT_WORD_NONE;
    }
    const int k = letter - 'A';
    *position = p + 3;
    if (digit == '2') {
        g_OrientationAngles[k] = ReadWordNumber(position, line);
        g_OrientationAnglesGiven = 1;
        if (!(g_OrientationByAngles && g_ToolCentreMode == 2)) {
            g_OrientationByAngles = 1;
            g_ToolCentreMode = 2;
            UpdateStatusWhileRunning();
        }
    } else if (digit == '3') {
        const double value = ReadWordNumber(position, line);
        g_OrientationVector[k] = g_AxisCodeReversed[k] ? -value : value;
        if (!(!g_OrientationByAngles && g_ToolCentreMode == 2)) {
            g_OrientationByAngles = 0;
            g_ToolCentreMode = 2;
            UpdateStatusWhileRunning();
        }
    } else if (digit == '4' || digit == '5') {
        g_OrientationNormalValue = ReadWordNumber(position, line);
    }
    return DIALECT_WORD_READ;
}

}  // namespace

int ReadSiemensKeyword(int* position, const char* line)
{
    const int p = *position;
    const char upper = line[p] & ~0x20;  // the keywords begin with A, B, C, O or S
    if (upper != 'A' && upper != 'B' && upper != 'C' && upper != 'O' && upper != 'S') return DIALECT_WORD_NONE;
    if (KeywordAt(line, p, "CYCLE800")) {
        *position = p + 8;
        if (line[*position] == '(') ++*position;
        const int plane = ParseCycle800(position, line);
        const int close = FindOnLine(line, *position, ")");
        if (close >= 0) *position = close + 1;  // the last value and the call's closing bracket
        if (plane) {
            g_RotaryFollowKind = 4;
            g_LastGCode = GCODE_TILTED_PLANE;
            g_RotaryFollowState = 1;
            g_RotaryFollowMode = 1;
            g_RebuildAxisTriad = 1;
            RedrawAxisLabels();
        } else {
            g_LastGCode = GCODE_ROTATION_CANCEL;
            g_ToolLengthCompOn = 0;
            g_RotaryFollowState = -1;
            g_RotaryFollowKind = 0;
        }
        return DIALECT_WORD_READ;
    }
    if (KeywordAt(line, p, "CYCLE832")) {
        // The smoothing and tolerance of the path (its values in brackets): nothing cut changes.
        const int close = FindOnLine(line, p + 8, ")");
        *position = close >= 0 ? close + 1 : p + 8;
        return DIALECT_WORD_READ;
    }
    if (KeywordAt(line, p, "ORIEULER")) {
        g_OrientationAngleKind = 0;
        *position = p + 8;
        return DIALECT_WORD_READ;
    }
    if (KeywordAt(line, p, "ORIRPY")) {
        *position = p + 6;
        g_OrientationAngleKind = 1;
        if (line[*position] == '2') {
            g_OrientationAngleKind = 2;
            ++*position;
        }
        return DIALECT_WORD_READ;
    }
    if (KeywordAt(line, p, "SUPA")) {
        *position = p + 4;
        g_MachineCoordinateBlock = 1;
        g_LastGCode = GCODE_MACHINE_COORDINATES;
        return DIALECT_WORD_READ;
    }
    return ReadOrientationWord(position, line);
}

// --- OSP ----------------------------------------------------------------------------------------------

int ReadOspHeadAngleWord(int* position, const char* line)
{
    const int p = *position;  // on the character after the P
    const char which = line[p + 1];
    int k = p;
    if ((line[p] == 'A' || line[p] == 'a') && (which == 'B' || which == 'C' || which == 'T') && line[p + 2] == '=') {
        k = p + 3;
        double value = 0.0;
        ReadValueWithDivisor(&k, line, &value, 1);
        if (which == 'B') {
            g_NcTargetPosition.axis[AXIS_ROTARY2] = value;
            g_AxisWordGiven[AXIS_ROTARY2] = 1;
            g_MoveChanged = 1;
        } else if (which == 'C') {
            if (value > 0.0)
                value = 360.0 - value;
            else if (value < 0.0)
                value = 360.0 + value;
            g_NcTargetPosition.axis[AXIS_ROTARY1] = value;
            g_AxisWordGiven[AXIS_ROTARY1] = 1;
            g_MoveChanged = 1;
        }
    } else if (!IsLineEnd(line[k])) {
        ++k;  // a P word of none of the three
    }
    // On to the next letter; without one the scan ends.
    while (!IsLineEnd(line[k]) && !IsLetter(line[k])) ++k;
    *position = k;
    return IsLineEnd(line[k]) ? DIALECT_WORD_ENDS_SCAN : DIALECT_WORD_READ;
}

void ApplyOspTableWorkOffsetCall(int* position, const char* line)
{
    const int end = LineEnd(line);
    int source = g_WorkOffsetIndex;
    int target = g_WorkOffsetIndex;
    int sourceColumn = *position, targetColumn = *position;
    double angles[3] = {0.0, 0.0, 0.0};
    double secondAngles[3] = {0.0, 0.0, 0.0};
    double shift[3] = {0.0, 0.0, 0.0};
    int p = *position;
    for (;;) {
        while (p < end && line[p] != 'P') ++p;
        if (p >= end) break;
        const char name = line[p + 1];
        const char after = p + 2 < end ? line[p + 2] : '\0';
        p = p + 2 < end ? p + 2 : end;
        int start = p;
        while (start < end && std::strchr("1234567890-.", line[start]) == nullptr) ++start;
        const char* number = line + start;  // the line feed (or the NUL) when none: 0
        if (name == 'H') {
            source = std::atoi(number);
            sourceColumn = start;
        } else if (name == 'P') {
            target = std::atoi(number);
            targetColumn = start;
        } else if (name == 'A' || name == 'B') {
            angles[name - 'A'] = std::atof(number);
        } else if (name == 'C') {
            if (after == 'A' || after == 'B' || after == 'C')
                secondAngles[after - 'A'] = std::atof(number);
            else
                angles[2] = std::atof(number);
        } else if (name == 'X' || name == 'Y' || name == 'Z') {
            shift[name - 'X'] = std::atof(number);
        }
    }
    *position = p;
    if (source < 0 || source >= WORK_OFFSET_COUNT) {
        RaiseWordRangeAlarm(sourceColumn + 1);
        return;
    }
    if (target < 0 || target >= WORK_OFFSET_COUNT) {
        RaiseWordRangeAlarm(targetColumn + 1);
        return;
    }
    double point[3];
    for (int a = 0; a < 3; ++a) point[a] = g_WorkOffsets[source].axis[a] + shift[a];
    auto angleOf = [&](char letter) {
        const int k = letter - 'A';
        return k >= 0 && k < 3 ? angles[k] + secondAngles[k] : 0.0;
    };
    double s1 = 0.0, c1 = 1.0, s2 = 0.0, c2 = 1.0;
    ComputeAxisAngleSinCos(angleOf(g_Rotary1Letter), g_Rotary1Direction, &s1, &c1);
    ComputeAxisAngleSinCos(angleOf(g_Rotary2Letter), g_Rotary2Direction, &s2, &c2);
    const int r1a = g_Rotary1CrossAxes[0], r1b = g_Rotary1CrossAxes[1];
    const int r2a = g_Rotary2CrossAxes[0], r2b = g_Rotary2CrossAxes[1];
    const double* t = g_TablePosition;
    const double* f = g_TableOffset;
    auto turn = [&](int first, int second, double c, double s) {
        const double u = point[first], v = point[second];
        point[first] = c * u + s * v;
        point[second] = c * v - s * u;
    };
    point[r1a] -= t[r1a];
    point[r1b] -= t[r1b];
    point[r2a] -= f[r2a];
    point[r2b] -= f[r2b];
    turn(r2a, r2b, c2, s2);
    point[r2a] += f[r2a];
    point[r2b] += f[r2b];
    turn(r1a, r1b, c1, s1);
    point[r1a] += t[r1a];
    point[r1b] += t[r1b];
    NoteWorkOffsetWrite();
    AxisPosition& row = g_WorkOffsets[target];
    const AxisPosition from = g_WorkOffsets[source];
    for (int a = 0; a < 3; ++a) row.axis[a] = point[a];
    row.axis[AXIS_ROTARY1] = from.axis[AXIS_ROTARY1];
    row.axis[AXIS_ROTARY2] = from.axis[AXIS_ROTARY2];
    g_WorkOffsetIndex = target;
    RedrawCoordinatePanels();
    ChangeActiveWorkOffset(g_WorkOffsets[target]);
    g_ControlPoint = g_NcTargetPosition;
    UpdateActiveWorkCoordinate();
}

namespace {

// The Q word after an OSP call's name (from position): how many times the sub-program runs, 1 when
// none is given.
int ReadCallRepeatCount(const char* line, int position)
{
    for (int k = position; !IsLineEnd(line[k]) && line[k] != '('; ++k) {
        if (line[k] != 'Q' || !(IsBlank(line[k - 1]))) continue;
        int at = k + 1;
        return ReadIntegerNumber(&at, line);
    }
    return 1;
}

}  // namespace

int ReadOspCallWord(int* position, const char* line)
{
    const int p = *position;
    if ((line[p] & ~0x20) != 'C') return DIALECT_WORD_NONE;
    if (!KeywordAt(line, p, "CALL")) return DIALECT_WORD_NONE;
    int k = p + 4;
    while (!IsLineEnd(line[k]) && line[k] != '(' && !IsLetter(line[k])) ++k;
    const int end = LineEnd(line);
    *position = end;
    if (KeywordAt(line, k, "OO88")) {
        int at = k + 4;
        ApplyOspTableWorkOffsetCall(&at, line);
        return DIALECT_WORD_ENDS_SCAN;
    }
    if (g_SubprogramDepth >= MAX_CALL_LEVELS) {
        RefuseNestedCall();
        return DIALECT_WORD_ENDS_SCAN;
    }
    // The sub-program's name is the call's first word; its words follow it: Q the repeat count, any
    // other (the sub-program's arguments) named.
    int nameEnd = k;
    while (nameEnd < end && line[nameEnd] != ' ' && line[nameEnd] != '\t' && line[nameEnd] != '(') ++nameEnd;
    const int repeat = ReadCallRepeatCount(line, nameEnd);
    static const CodeGrammar* const call = FindKeywordGrammarOf(GRAMMAR_OSP, "CALL");
    JudgeRestOfBlock(call, nameEnd, line);
    if (repeat <= 0) return DIALECT_WORD_ENDS_SCAN;  // Q0: the sub-program runs no time
    const int depth = g_SubprogramDepth;
    const int inProgram = (line[k] == 'O' || line[k] == 'o') && g_RunFromMemory;
    if (inProgram && FindSubprogramByName(line + k + 1) >= 0) {
        CallMemorySubprogram(0, line + k + 1);
        if (g_SubprogramDepth > depth) SetLevelRepeats(depth, repeat);
        return DIALECT_WORD_ENDS_SCAN;
    }
    // Not in the program's own text: the sub-program files.
    if (k < end) CallFileNamed(line, k, nameEnd);
    if (g_SubprogramDepth > depth) SetLevelRepeats(depth, repeat);
    if (g_NcAlarmCode == NC_ALARM_SUBPROGRAM_NOT_FOUND) {
        if (inProgram)
            std::snprintf(g_SubprogramSearch.program, sizeof g_SubprogramSearch.program, "%s", g_NcFilePath);
        else
            g_SubprogramSearch.programNotIndexed = !g_RunFromMemory;
    }
    return DIALECT_WORD_ENDS_SCAN;
}
