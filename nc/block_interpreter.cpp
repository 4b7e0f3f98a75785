// InterpretNcBlock: the start of a block, blocks from a reader plug-in, and the one left-to-right pass
// over a text block with its controller words and letter chain; the word handlers are in
// block_words.cpp, gm_codes.cpp and m_codes.cpp, the coordinate words in coordinate_words.cpp.
#include "nc/block_interpreter.h"

#include <cstring>
#include <strings.h>

#include "nc/coordinate_transforms.h"
#include "nc/interpreter_block_state.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "platform/ui/repaint_requests.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/machine/inverse_kinematics.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/block_completion.h"
#include "nc/interpreter_state.h"
#include "platform/ui/event_core.h"
#include "nc/block_state.h"
#include "nc/block_words.h"
#include "nc/claimed_words.h"
#include "nc/coordinate_words.h"
#include "nc/dialect_keywords.h"
#include "nc/gm_codes.h"
#include "nc/nc_alarms.h"
#include "nc/nc_line_reader.h"
#include "nc/reader_plugin.h"
#include "nc/stop_blocks.h"
#include "nc/unread_text.h"
#include "nc/word_grammar.h"
#include "nc/compensation_state.h"

void UpdateStatusWhileRunning()
{
    if (LoadRunFlag(g_RunMode) > RUN_IDLE) UpdateStatusBar();
}

void RedrawAxisLabels()
{
    if (LoadRunFlag(g_RunMode) <= RUN_IDLE) return;
    if (!IsUiWindowMinimised(g_MainWindow)) {
        BeginPanelDraw(g_MainWindow);
        DrawAxisLabelColumn();
        EndPanelDraw(g_MainWindow);
    }
    UpdateStatusBar();
}

void RedrawCoordinatePanels()
{
    g_RebuildAxisTriad = 1;
    UpdateStatusWhileRunning();
    BeginPanelDraw(g_MainWindow);
    if (g_ShowWorkCoordinates) DrawMeasurePointPanel();
    if (g_ShowExtentsInWorkCoordinates) DrawWorkExtentsPanel();
    EndPanelDraw(g_MainWindow);
}

namespace {

// A block from the reader plug-in: the path record of the block instead of the line.
void InterpretPluginBlock()
{
    const ReaderPathRecord& path = g_ReaderPath;
    if (path.kind >= 1000) {
        g_PluginToolActive = 0;
        g_ToolCallNumber = path.kind - 1000;
        if (g_ToolCallNumber >= 0) {
            g_CommandedToolNumber = g_ToolCallNumber;
            g_UnknownToolName[0] = '\0';
        }
        return;
    }
    for (int k = 0; k < 3; ++k) g_NcTargetPosition.axis[k] = path.point[k];
    g_MotionKind = path.kind;
    const double before[2] = {g_NcTargetPosition.axis[AXIS_ROTARY1], g_NcTargetPosition.axis[AXIS_ROTARY2]};
    double angles[2] = {before[0], before[1]};
    ChooseRotarySolution(&path.point[3], angles);
    g_NcTargetPosition.axis[AXIS_ROTARY1] = angles[0];
    g_NcTargetPosition.axis[AXIS_ROTARY2] = angles[1];
    for (int k = 0; k < 3; ++k) g_ArcCentre[k] = path.centre[k];
    if (path.plane != g_PlaneCode) {
        g_PlaneCode = path.plane;
        SelectPlane();  // the plane axes follow the record's plane
    }
    g_FeedValues[0] = path.feed;
    if (!ReaderPluginHasPathWithPlane()) {
        // Vector mode: the record's I, J, K is the tool axis.
        for (int k = 0; k < 3; ++k) g_ToolAxisVector[k] = path.point[3 + k];
        const double previous[2] = {g_NcTargetPosition.axis[AXIS_ROTARY1], g_NcTargetPosition.axis[AXIS_ROTARY2]};
        const int ranges[2] = {g_Rotary1RangeGiven, g_Rotary2RangeGiven};
        double solved[2] = {0.0, 0.0};
        // Out of reach of the rotary axes: they keep their angles and the record raises the tool-axis
        // alarm (a machine without rotary axes has no angles to keep).
        if (!SolveInverseKinematics(g_ToolAxisVector, previous, ranges, g_Rotary1Range, g_Rotary2Range, solved) &&
            g_MachineKind != MACHINE_NONE) {
            solved[0] = before[0];
            solved[1] = before[1];
            RaiseToolAxisReachAlarm();
        }
        g_NcTargetPosition.axis[AXIS_ROTARY1] = solved[0];
        g_NcTargetPosition.axis[AXIS_ROTARY2] = solved[1];
        g_ToolCentreMode = 2;
        UpdateStatusWhileRunning();
        g_RotarySolutionMemory = 0;
        g_ToolLengthCompOn = 1;
        g_PendingToolLengthShift = g_ToolLength;
        g_ToolLengthOffset = g_ToolLength;
        if ((double)g_CurrentToolLength != g_ToolLength) g_CurrentToolLength = (float)g_ToolLength;
        return;
    }
    if (g_MotionKind == MOTION_ARC_CW || g_MotionKind == MOTION_ARC_CCW) ComputeArcFromCentre();
}

// The start of a text block: the spindle axis and plane rotation of the block before are kept as the
// previous ones, and what holds for one block only is cleared: the direction, polar and circle-centre
// marks (HEIDENHAIN) or the arc centre words (the others), the marks of tool, length offset, reference
// return, dwell, cycle axis, machine M and machine or local coordinate words, the pause reasons and
// the G code; the feed starts from the modal feed.
void BeginTextBlock()
{
    g_SpindleAxisPrevious = g_SpindleAxisPosition;
    if (g_MotionKindAfterMachineBlock != MOTION_RAPID) {
        g_MotionKind = g_MotionKindAfterMachineBlock;  // a G53 block moved as a rapid
        g_MotionKindAfterMachineBlock = MOTION_RAPID;
    }
    g_SecondRotationAngle = g_PlaneRotationAngle;
    g_SecondRotationMode = g_PlaneRotationMode;
    if (g_DialectCode == DIALECT_HEIDENHAIN) {
        if (g_PlaneBeforePole != 0) {
            // The block before moved in the pole's plane: this one is in the working plane again.
            g_PlaneCode = g_PlaneBeforePole;
            g_PlaneBeforePole = 0;
            SelectPlane();
        }
        g_DirectionGiven = 0;
        g_PolarBlock = 0;
        g_PolarAngleIncremental = 0;
        g_CircleCentreBlock = 0;
        // Incremental words count from the position the block before reached, whatever gave it: a
        // polar or arc end, a cycle call, a tool change route, a datum shift. (A scaled target is no
        // commanded value: while scaling is on the commanded values go on by themselves.)
        if (!g_Transforms.scalingOn) g_NcCommandedPosition = g_NcTargetPosition;
    } else {
        for (int k = 0; k < 3; ++k) g_ArcCentreWords[k] = 0.0;
        g_IjkGiven = 0;
        g_ArcRadiusGiven = 0;
        g_OrientationAnglesGiven = 0;
    }
    if (g_Transforms.ospRotationState == 1) g_Transforms.ospRotationState = 2;
    g_FeedValues[0] = g_ModalFeed;
    g_ToolWordBlock = 0;
    g_LengthOffsetBlock = 0;
    g_EdgeWordBlock = 0;
    g_ReferenceReturnKind = 0;
    g_DwellBlock = 0;
    g_CycleAxisWordSeen = 0;
    g_HeidenhainMachineM = 0;
    g_MachineCoordinateBlock = 0;
    g_LocalCoordinateBlock = 0;
    StoreRunFlag(g_PauseReasonCount, 0);
    StoreRunFlag(g_RadiusOffsetAlarm, 0);
    g_BlockCall.kind = BLOCK_CALL_NONE;
    if (g_DatumCycleLines > 0) --g_DatumCycleLines;  // the line after CYCL DEF 247 may hold its Q339
    // The block's G code is its own: a block the compensation look-ahead reads in the same call as the
    // one before it does not take that block's code (a G50.1 before it would read its axis words as
    // mirror words).
    g_LastGCode = 0;
}

// Index where the scan of the line ends: before the line feed, or with SIEMENS and HEIDENHAIN at the
// first ";" (which also hands the line to the directive comment check).
int FindScanEnd(const char* line)
{
    int end = (int)std::strlen(line);
    if (end > 0 && line[end - 1] == '\n') --end;
    if (g_DialectSiemens || g_DialectHeidenhain) {
        const char* semicolon = (const char*)std::memchr(line, ';', (size_t)end);
        if (semicolon != nullptr) end = (int)(semicolon - line);
        if (line[0] != '\0') CheckNcDirectiveComment(line + 1);
        g_OrientationAnglesGiven = 0;
    }
    return end;
}

// 1 when the controller code (length > 0) stands at position, compared without regard to case.
int CodeAt(const char* line, int position, const char* code, int length)
{
    return length > 0 && strncasecmp(line + position, code, (size_t)length) == 0;
}

// The controller's special words; 1 when one matched (the position is behind it).
int ReadControllerWord(int* position, const char* line)
{
    const int p = *position;
    int* state = nullptr;
    int value = 0;
    int length = 0;
    int cut = 0;
    if (CodeAt(line, p, g_LatheOnCodes[0], g_LatheOnCodeLengths[0])) {
        state = &g_LatheCodeState[0], value = 1, length = g_LatheOnCodeLengths[0];
    } else if (CodeAt(line, p, g_LatheOnCodes[1], g_LatheOnCodeLengths[1])) {
        state = &g_LatheCodeState[1], value = 1, length = g_LatheOnCodeLengths[1];
    } else if (CodeAt(line, p, g_LatheOffCodes[0], g_LatheOffCodeLengths[0])) {
        state = &g_LatheCodeState[0], value = 0, length = g_LatheOffCodeLengths[0];
    } else if (CodeAt(line, p, g_LatheOffCodes[1], g_LatheOffCodeLengths[1])) {
        state = &g_LatheCodeState[1], value = 0, length = g_LatheOffCodeLengths[1];
    } else if (CodeAt(line, p, g_CutOnCode, g_CutOnCodeLength)) {
        state = &g_CutCodeState, value = 1, length = g_CutOnCodeLength, cut = 1;
    } else if (CodeAt(line, p, g_CutOffCode, g_CutOffCodeLength)) {
        state = &g_CutCodeState, value = 0, length = g_CutOffCodeLength, cut = 1;
    } else if (CodeAt(line, p, g_Rotary1LockCode, g_Rotary1LockCodeLength)) {
        state = &g_Rotary1Locked, value = 1, length = g_Rotary1LockCodeLength;
    } else if (CodeAt(line, p, g_Rotary1UnlockCode, g_Rotary1UnlockCodeLength)) {
        state = &g_Rotary1Locked, value = 0, length = g_Rotary1UnlockCodeLength;
    } else if (CodeAt(line, p, g_Rotary2LockCode, g_Rotary2LockCodeLength)) {
        state = &g_Rotary2Locked, value = 1, length = g_Rotary2LockCodeLength;
    } else if (CodeAt(line, p, g_Rotary2UnlockCode, g_Rotary2UnlockCodeLength)) {
        state = &g_Rotary2Locked, value = 0, length = g_Rotary2UnlockCodeLength;
    } else {
        return 0;
    }
    *state = value;
    *position = p + length;
    if (cut) {
        g_RebuildToolList = 1;
        if (g_MachineWire) g_WireTaperMode = 0;
    }
    return 1;
}

// Index 0..2 of the machine axis whose letter is c, -1 none.
int FindLetter(const char* letters, char c)
{
    for (int a = 0; a < 3; ++a) {
        if (letters[a] == c && c != '\0' && c != ' ') return a;
    }
    return -1;
}

// The reader of the configured incremental letter slot (0..3 axis slots X, Y, Z, rotary 1; 4..7 the
// other slots rotary 2, I, J, K) whose letter is c, -1 none.
int FindIncrementalSlot(char c)
{
    if (c == '\0' || c == ' ') return -1;
    for (int k = 0; k < 4; ++k) {
        if (g_IncrementalAxisChars[k] == c) return k;
        if (g_IncrementalOtherChars[k] == c) return 4 + k;
    }
    return -1;
}

// Chain entry 12: the configured incremental letters, in the order X, Y, Z, rotary 2, rotary 1, I, J,
// K; -1 when c is none of them, else a WordScanResult (the word was read, or named as not read).
int ReadIncrementalLetter(int* position, const char* line, char c)
{
    if (FindIncrementalSlot(c) < 0) return -1;
    const int unread = CheckWordValue(*position, position, line, "");
    if (unread != UNREAD_TEXT_NONE) return unread == UNREAD_TEXT_BLOCK ? WORD_SCAN_ENDS : WORD_SCAN_GOES_ON;
    const char* axisChars = g_IncrementalAxisChars;    // X, Y, Z, rotary 1
    const char* otherChars = g_IncrementalOtherChars;  // rotary 2, I, J, K
    NoteGeneralWord(*position, line[*position]);
    for (int a = 0; a < 3; ++a) {
        if (axisChars[a] == c) {
            ReadIncrementalAxisWord(position, line, a);
            return WORD_SCAN_GOES_ON;
        }
    }
    if (otherChars[0] == c) {
        ReadIncrementalRotaryWord(position, line, AXIS_ROTARY2);
        return WORD_SCAN_GOES_ON;
    }
    if (axisChars[3] == c) {
        ReadIncrementalRotaryWord(position, line, AXIS_ROTARY1);
        return WORD_SCAN_GOES_ON;
    }
    for (int a = 0; a < 3; ++a) {
        if (otherChars[1 + a] == c) {
            ReadIncrementalArcWord(position, line, a);
            return WORD_SCAN_GOES_ON;
        }
    }
    return WORD_SCAN_GOES_ON;
}

int FromDialect(int result) { return result == DIALECT_WORD_ENDS_SCAN ? WORD_SCAN_ENDS : WORD_SCAN_GOES_ON; }

// A dialect keyword reader at the position (a keyword and its own words: "TRAORI", "RL", "FMAX"):
// DIALECT_WORD_NONE when no keyword stands there, else a keyword of the block, read.
int ReadKeyword(int (*reader)(int*, const char*), int* position, const char* line)
{
    const int column = *position;
    const int r = reader(position, line);
    if (r != DIALECT_WORD_NONE) NoteBlockWord(column, line + column, 1, VERDICT_CODE, MEANS_NONE, nullptr);
    return r;
}

// The scan after text that was named unread: it goes on behind it, or the rest of the block is not read.
int AfterUnread(int step) { return step == UNREAD_TEXT_BLOCK ? WORD_SCAN_ENDS : WORD_SCAN_GOES_ON; }

// A word read by the general meaning of its letter (reader given the position on the letter): noted as
// the block's with that verdict.
int ReadGeneralWord(int (*reader)(int*, const char*), int* position, const char* line)
{
    const int column = *position;
    const int result = reader(position, line);
    NoteGeneralWord(column, line[column]);
    return result;
}

// A general letter (an axis, F) that a code of its block gives a meaning of its own (X of G04: the
// dwell): read with that meaning. -1 when no code of the block does.
int ReadLetterOfBlockCode(int* position, const char* line)
{
    if (!BlockCodesDeclare(line[*position])) return -1;
    const int column = *position;
    const CodeGrammar* by = nullptr;
    const CodeWord* claim = ClaimLetterInBlock(line[column], &by);
    if (claim == nullptr) return -1;
    ++*position;
    const int result = ReadClaimedWord(claim, by, line[column], position, line);
    NoteBlockWord(column, line + column, 1, VERDICT_CLAIMED, claim->meaning, by);
    return result;
}

// The value after the letter of a plain address word (one whose reader reads only a number): -1 when a
// number follows and the reader is to read it; otherwise what stands there was named and the scan's
// result.
int UnreadWordValue(int* position, const char* line)
{
    const int step = CheckWordValue(*position, position, line, "");
    return step == UNREAD_TEXT_NONE ? -1 : AfterUnread(step);
}

// The G word: a macro call (G65, G66) is named as not read with its arguments.
int ReadGWordOrMacroCall(int* position, const char* line)
{
    const int letter = *position;
    const int result = ReadGWord(position, line);
    if (result == WORD_SCAN_ENDS && (g_LastGCode == GCODE_MACRO_CALL || g_LastGCode == GCODE_MACRO_MODAL_CALL)) {
        NoteMacroCall(g_LastGCode, line, letter);
    }
    return result;
}

// Chain entries 1 to 12: G, T, M, axis letters, spindle letter, cycle K, arc-centre letters and the
// dialect keywords. Returns -1 when none applies, else a WordScanResult. A letter whose reader reads a
// number is read only when one follows it (the G, M and arc-centre readers have forms of their own and
// judge their value themselves).
int ReadLeadingWord(int* position, const char* line)
{
    const char c = line[*position];
    if (c == 'G') return ReadGWordOrMacroCall(position, line);
    if (c == 'T') {
        if (g_DialectSiemens || g_DialectHeidenhain) {
            const int r = ReadKeyword(ReadDialectToolWord, position, line);
            if (r != DIALECT_WORD_NONE) return FromDialect(r);
        }
        const int unread = UnreadWordValue(position, line);
        return unread >= 0 ? unread : ReadGeneralWord(ReadToolWord, position, line);
    }
    if (c == 'M') return ReadMWord(position, line);
    const int axis = FindLetter(g_MachineAxisLetters, c);
    if (axis >= 0) {
        const int unread = UnreadWordValue(position, line);
        if (unread >= 0) return unread;
        const int claimed = BlockCodesDeclare(c) ? ReadLetterOfBlockCode(position, line) : -1;
        if (claimed >= 0) return claimed;
        const int column = *position;
        ReadLinearAxisWord(position, line, axis);
        NoteGeneralWord(column, line[column]);
        return WORD_SCAN_GOES_ON;
    }
    if (g_SpindleControl && c == g_SpindleControlCode) {
        const int unread = UnreadWordValue(position, line);
        if (unread >= 0) return unread;
        const int column = *position;
        ReadSpindlePositionWord(position, line);
        NoteGeneralWord(column, line[column]);
        return WORD_SCAN_GOES_ON;
    }
    if (c == 'K' && g_CannedCycleCode != GCODE_CYCLE_CANCEL && g_ToolCentreMode == 0) {
        const int unread = UnreadWordValue(position, line);
        return unread >= 0 ? unread : ReadCycleRepeatWord(position, line);
    }
    const int centreAxis = FindLetter(g_ArcCentreLetters, c);
    if (centreAxis >= 0) {
        ReadArcCentreWord(position, line, centreAxis);
        return WORD_SCAN_GOES_ON;
    }
    int r = DIALECT_WORD_NONE;
    if (g_DialectHeidenhain) r = ReadKeyword(ReadHeidenhainKeyword, position, line);
    if (r == DIALECT_WORD_NONE && g_DialectSiemens) r = ReadKeyword(ReadSiemensKeyword, position, line);
    if (r == DIALECT_WORD_NONE && g_DialectOsp) r = ReadKeyword(ReadOspCallWord, position, line);
    if (r != DIALECT_WORD_NONE) return FromDialect(r);
    return ReadIncrementalLetter(position, line, c);
}

// Chain entries 13 to 31. A character no entry takes is judged (text no reader of the dialect takes is
// named); the P and Q readers have forms of their own and judge their value themselves.
int ReadTrailingWord(int* position, const char* line)
{
    const char c = line[*position];
    if (g_DialectHeidenhain && (c == 'R' || c == 'D' || c == 'F' || c == 'P' || c == 'Q')) {
        const int r = ReadKeyword(ReadHeidenhainLetterWord, position, line);
        if (r != DIALECT_WORD_NONE) return FromDialect(r);
    }
    if (g_DialectSiemens && (c == 'O' || c == 'S')) {
        const int r = ReadKeyword(ReadSiemensKeyword, position, line);
        if (r != DIALECT_WORD_NONE) return FromDialect(r);
    }
    int (*reader)(int*, const char*) = nullptr;   // a letter whose codes give it its meaning
    int (*general)(int*, const char*) = nullptr;  // a letter of its own meaning
    switch (c) {
    case 'P': return ReadPWord(position, line);
    case 'Q': return ReadQWord(position, line);
    case '(': return ReadCommentWord(position, line);
    case 'R': reader = ReadRWord; break;
    case 'L': reader = ReadLWord; break;
    case 'W': reader = ReadWWord; break;
    case 'D': general = ReadDWord; break;
    case 'H': general = ReadHWord; break;
    case 'F': general = ReadFWord; break;
    case 'O':
    case 'N': general = ReadNumberWord; break;
    case 'S': general = ReadSWord; break;
    default: break;
    }
    if (general == nullptr && c == 'A' && g_MachineWire) general = ReadWireTaperWord;
    if (reader != nullptr || general != nullptr) {
        const int unread = UnreadWordValue(position, line);
        if (unread >= 0) return unread;
        if (reader != nullptr) return reader(position, line);
        const int claimed = BlockCodesDeclare(c) ? ReadLetterOfBlockCode(position, line) : -1;  // OSP G04 F: the dwell
        return claimed >= 0 ? claimed : ReadGeneralWord(general, position, line);
    }
    if (c == 'B' && g_DialectOsp) {
        const int unread = UnreadWordValue(position, line);
        if (unread >= 0) return unread;
        const int r = ReadOspBWord(position, line);
        if (r >= 0) return r;
    }
    if (c == '*' && g_DialectHeidenhain) return WORD_SCAN_ENDS;
    if (g_MachineKind != 0 && ((c == g_Rotary1Letter && c != ' ') || (c == g_Rotary2Letter && c != ' '))) {
        const int unread = UnreadWordValue(position, line);
        if (unread >= 0) return unread;
        const int column = *position;
        ReadRotaryWord(position, line, c == g_Rotary1Letter ? AXIS_ROTARY1 : AXIS_ROTARY2);
        NoteGeneralWord(column, line[column]);
        return WORD_SCAN_GOES_ON;
    }
    // "/", blanks, digits and every character no reader takes.
    if (!IsSteppedOverCharacter(c)) {
        const int step = StepOverUnreadText(position, line);
        if (step != UNREAD_TEXT_NONE) return AfterUnread(step);
    }
    ++*position;
    return WORD_SCAN_GOES_ON;
}

}  // namespace

void InterpretNcBlock(const char* line)
{
    g_NcPreviousPosition = g_NcTargetPosition;
    if (g_ActiveReaderPlugin >= 0) {
        // A record the reader raised an alarm for is not carried out.
        if (g_NcAlarmCode == NC_ALARM_NONE) InterpretPluginBlock();
        return;
    }
    if (line == nullptr) return;
    BeginTextBlock();
    int end = FindScanEnd(line);
    if ((line[0] == '%' || line[0] == ';' || line[0] == ' ') && IsHeaderLine(line)) end = 0;  // no words
    BeginBlockGrammar(end);
    // The FANUC family's text after ";" is read when it is NC words; other such text is not read.
    char separated[NC_LINE_BUFFER_SIZE];
    if (end > 0 && std::memchr(line, ';', (size_t)end) != nullptr) {
        line = SeparateSemicolonText(line, separated, sizeof separated);
    }
    int position = 0;
    while (position < end) {
        const int before = position;
        if (ReadControllerWord(&position, line)) continue;
        int result = ReadLeadingWord(&position, line);
        if (result < 0) result = ReadTrailingWord(&position, line);
        if (result == WORD_SCAN_ENDS) break;
        if (position <= before) position = before + 1;  // every word handler moves on
    }
    // The words no code took where they stood go to the codes read after them, or are named; then the
    // block's sub-program call or return is made.
    if (g_BlockGrammar.pendingCount > 0) JudgeBlockWords(line, ReadDeferredWord);
    if (g_BlockCall.kind != BLOCK_CALL_NONE) MakeBlockCall(line, end);
    if (g_RadiusWordColumn >= 0) NoteCornerRounding(line);
    if (g_Compensation.side != 0 && !g_DialectHeidenhain && !g_CylindricalInterpolationOn) NoteUndefinedRadiusOffset();
    CompleteNcBlock();
}
