// Text no reader of the dialect takes: what each dialect names, that none of it is read, that a reader
// which stops taking a keyword or a letter makes its text named, the FANUC-family text after ";", and
// the D memories a compensation takes as 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "block_test_support.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/cycle_state.h"
#include "nc/block_state.h"
#include "nc/dialect_keywords.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarms.h"
#include "nc/unread_text.h"
#include "nc/compensation_state.h"

namespace {

enum Dialect { FANUC, SIEMENS, HEIDENHAIN };

void SelectDialect(int dialect)
{
    g_DialectSiemens = dialect == SIEMENS;
    g_DialectHeidenhain = dialect == HEIDENHAIN;
    g_DialectCode = dialect == HEIDENHAIN ? DIALECT_HEIDENHAIN : DIALECT_DEFAULT;
}

class UnreadTextTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBlockTestState(); }
    void TearDown() override
    {
        SetKeywordUnknownForTest(nullptr);
        SelectDialect(FANUC);
        g_RunFromMemory = 0;
        ResetBlockTestState();
    }
};

// What each dialect names: the words and keywords it reads, the comments it drops and the text after a
// FANUC ";" that is NC words give no record; each other kind gives one, keyed by its keyword, letter or
// code, with the text that was not read.
TEST_F(UnreadTextTest, TextNoReaderTakesIsNamedByKind)
{
    struct Case {
        int dialect;
        const char* line;
        int kind;  // -1: no record
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {FANUC, "N10 G90 G54 G01 X10. Y-2.5 F100. (A comment, lower case)", -1, "", ""},
        {FANUC, "G01 X10. ;Y20.", -1, "", ""},      // NC words after ";" are read
        {FANUC, "G90 G54 G00 X0 Y0;", -1, "", ""},  // ";" as the end of block
        {FANUC, "G00 X10. A0", -1, "", ""},         // A0 on a machine without A moves nothing
        {FANUC, "G02 X10. Y0 R5.", -1, "", ""},
        {FANUC, "G61.1 G01 X5.", -1, "", ""},
        {FANUC, "G01.1 X5.", UNREAD_G_CODE, "G1.1", "G01.1 X5."},  // a decimal form no dialect reads
        {FANUC, "M98<SUB1>", -1, "", ""},
        {FANUC, "N10 /M01", -1, "", ""},
        {FANUC, "/M01", -1, "", ""},
        {FANUC, "%", -1, "", ""},
        {FANUC, "%;", -1, "", ""},
        {FANUC, "g01 x10.", UNREAD_LOWER_CASE, "", "g01"},
        {FANUC, "#1 = 10.", UNREAD_VARIABLE, "", "#1"},
        {FANUC, "#<_depth> = 2", UNREAD_VARIABLE, "", "#<_depth>"},
        {FANUC, "G01 X[#1/2.]", UNREAD_VALUE, "", "X[#1/2.]"},
        {FANUC, "G01 X10,5", UNREAD_VALUE, "", "X10,5"},
        {FANUC, "G01 X10 20", UNREAD_VALUE, "", "X10 20"},
        {FANUC, "G01 X10. E5.", UNREAD_ADDRESS, "E", "E5."},
        {FANUC, "G01 X10. A90.", UNREAD_ADDRESS, "A", "A90."},
        {FANUC, "X Y5.", UNREAD_NO_VALUE, "X", "X"},
        {FANUC, "M X10.", UNREAD_NO_VALUE, "M", "M"},
        {FANUC, "G01 X10. F", UNREAD_NO_VALUE, "F", "F"},
        {FANUC, "G01 X10. R2.", UNREAD_CORNER, "", "R2."},
        {FANUC, "G1 X60 Y50 R 5", UNREAD_CORNER, "", "R 5"},
        {FANUC, "G01 X10. ,C1.", UNREAD_CORNER, "", ",C1."},
        {FANUC, "G01 X60 Y55, R 3", UNREAD_CORNER, "", ", R 3"},
        {FANUC, "G01 X10. , C 8", UNREAD_CORNER, "", ", C 8"},
        {FANUC, "POPEN", UNREAD_KEYWORD, "POPEN", "POPEN"},
        {FANUC, "MX10.", UNREAD_KEYWORD, "MX", "MX10."},
        {FANUC, "N10 #100=60", UNREAD_SEQUENCE_TEXT, "", "N10 #100=60"},
        {FANUC, "N20 @100 K1350", UNREAD_SEQUENCE_TEXT, "", "N20 @100 K1350"},
        {FANUC, "N10 [1]", UNREAD_SEQUENCE_TEXT, "", "N10 [1]"},
        {FANUC, "G65 P9010 X60. Y55. Z-2.", UNREAD_MACRO_CALL, "G65", "G65 P9010 X60. Y55. Z-2."},
        {FANUC, "G66 P9011 Z-5.", UNREAD_MACRO_CALL, "G66", "G66 P9011 Z-5."},
        {FANUC, "G0 Z4.0 ; Z now safe", UNREAD_SEMICOLON_TEXT, "", "; Z now safe"},
        {FANUC, "N20; IESI Project: Drilling, R2 kept", UNREAD_SEMICOLON_TEXT, "", "; IESI Project: Drilling, R2 kept"},
        {FANUC, "%O1000 PART", UNREAD_HEADER, "", "%O1000 PART"},
        {FANUC, ") G01 X10.", UNREAD_OTHER, "", ")"},
        {SIEMENS, "N10 T=\"DRILL\" M6 ; comment", -1, "", ""},
        {SIEMENS, "A3=0 B3=0 C3=1", -1, "", ""},
        {SIEMENS, "CYCLE800(1,\"TC1\",0,57,0,0,0,45,0,0,0,0,0,-1)", -1, "", ""},
        {SIEMENS, "%_N_PART_MPF", -1, "", ""},
        {SIEMENS, ";$PATH=/_N_MPF_DIR", -1, "", ""},
        {SIEMENS, "SUPA G0 Z0 D0", -1, "", ""},
        {SIEMENS, "MCALL", UNREAD_KEYWORD, "MCALL", "MCALL"},
        {SIEMENS, "G2 X10 Y0 CR=5", UNREAD_KEYWORD, "CR", "CR=5"},
        {SIEMENS, "X=R20 Y10", UNREAD_VALUE, "", "X=R20"},
        {SIEMENS, "AA: G0 X10", UNREAD_LABEL, "", "AA:"},
        {SIEMENS, "R101=10 R102=2", UNREAD_R_PARAMETER, "", "R101=10"},
        {SIEMENS, "R11=384.553", UNREAD_R_PARAMETER, "", "R11=384.553"},
        {SIEMENS, "G1 X10 R5", UNREAD_R_PARAMETER, "", "R5"},
        {SIEMENS, "L100 P2", UNREAD_SUBPROGRAM_CALL, "", "L100 P2"},
        {SIEMENS, "@100 K1350", UNREAD_AT_CODE, "", "@100 K1350"},
        {SIEMENS, "%MPF  90", UNREAD_HEADER, "", "%MPF  90"},
        {HEIDENHAIN, "12 L X+10 Y-5 R0 FMAX M3", -1, "", ""},
        {HEIDENHAIN, "CC X+0 Y+0", -1, "", ""},
        {HEIDENHAIN, "LP PR+30 PA+90 RL F200", -1, "", ""},
        {HEIDENHAIN, "L IX+10 IY-5 F200", -1, "", ""},
        {HEIDENHAIN, "C X+10 Y+0 DR+", -1, "", ""},
        {HEIDENHAIN, "TOOL CALL 1 Z S5000 DL+0.1", -1, "", ""},
        {HEIDENHAIN, "TOOL DEF 1 L+0 R+5", -1, "", ""},
        {HEIDENHAIN, "CYCL DEF 9.0 DWELL", -1, "", ""},
        {HEIDENHAIN, "Q206 = 300 ;FEED RATE", -1, "", ""},
        {HEIDENHAIN, "Q200=+2 ;SET-UP CLEARANCE ~", -1, "", ""},
        {HEIDENHAIN, "* - ROUGHING", -1, "", ""},
        {HEIDENHAIN, "5 STOP", -1, "", ""},
        {HEIDENHAIN, "7 CT X+20 Y+2", UNREAD_KEYWORD, "CT", "CT X+20 Y+2"},
        {HEIDENHAIN, "7 LBL 1", UNREAD_KEYWORD, "LBL", "LBL 1"},
        {HEIDENHAIN, "CALL LBL 1 REP 2", UNREAD_KEYWORD, "CALL", "CALL LBL 1 REP 2"},
        {HEIDENHAIN, "FN 0: Q2 = 105 ; FEED", UNREAD_KEYWORD, "FN", "FN 0: Q2 = 105"},
        {HEIDENHAIN, "CYCL DEF 251 RECTANGULAR POCKET", UNREAD_KEYWORD, "CYCL DEF 251",
         "CYCL DEF 251 RECTANGULAR POCKET"},
        {HEIDENHAIN, "PLANE PROJECTED PROPR+0 PROMIN+30 ROT+0 TURN", UNREAD_KEYWORD, "PLANE",
         "PLANE PROJECTED PROPR+0 PROMIN+30 ROT+0 TURN"},
        {HEIDENHAIN, "L X+Q41 F200", UNREAD_VALUE, "", "X+Q41"},
        {HEIDENHAIN, "L X+10 FQ11", UNREAD_VALUE, "", "FQ11"},
        {HEIDENHAIN, "Q206=Q2", UNREAD_VALUE, "", "Q206=Q2"},
        {HEIDENHAIN, "L X+10 IU5", UNREAD_KEYWORD, "IU", "IU5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetBlockTestState();
        SelectDialect(c.dialect);
        if (c.dialect == HEIDENHAIN) g_DefinedCycleCode = HEIDENHAIN_CYCLE_FIRST;  // its Q lines follow
        RunBlock(c.line);
        if (c.kind < 0) {
            EXPECT_EQ(g_UnreadTextCount, 0) << g_UnreadTexts[0].kind << " " << g_UnreadTexts[0].text;
            continue;
        }
        ASSERT_EQ(g_UnreadTextCount, 1);
        EXPECT_EQ(g_UnreadTexts[0].kind, c.kind);
        EXPECT_STREQ(g_UnreadTexts[0].key, c.key);
        EXPECT_STREQ(g_UnreadTexts[0].text, c.text);
    }
    // Once per kind: the second corner rounding of a run is not recorded again.
    ResetBlockTestState();
    SelectDialect(FANUC);
    RunBlock("G01 X10. R2.");
    RunBlock("G01 Y10. R3.");
    EXPECT_EQ(g_UnreadTextCount, 1);
    EXPECT_STREQ(g_UnreadTexts[0].text, "R2.");
}

// None of the text that is named is read: no letter becomes a number it was not given, a comment
// after ";" moves nothing, and a block the dialect cannot take does not move the tool.
TEST_F(UnreadTextTest, NothingOfTheNamedTextIsRead)
{
    RunBlock("G01 X7. Y3. F100.");
    RunBlock("X Y5.");  // X has no value: it stays at 7
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 7.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Y], 5.0);
    RunBlock("G00 Z4.0 ; Z now safe");  // once Z0
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Z], 4.0);
    RunBlock("G01 Y55. F100.");
    RunBlock("X60. ; Y stays at 55");  // once Y0
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Y], 55.0);
    RunBlock("F50.; Used to be F0");  // once the zero feed alarm
    EXPECT_DOUBLE_EQ(g_ModalFeed, 50.0);
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_NONE);
    RunBlock("G01 X20. ; Get it much slower");  // once a G00 on a feed move
    EXPECT_EQ(g_MotionKind, MOTION_LINEAR);
    RunBlock("G01 X10. ;Y20.");  // NC words: read
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Y], 20.0);
    RunBlock("X10,5");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 10.0);
    RunBlock("G65 P9010 X60. Y55. Z-2.");  // the macro call's arguments are no move
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 10.0);
    RunBlock("G02 X30. Y20. R10. ,R3.");  // the corner word does not replace the arc's radius
    EXPECT_DOUBLE_EQ(g_ArcStartRadius, 10.0);

    ResetBlockTestState();
    SelectDialect(SIEMENS);
    g_CannedCycle.repeatCount = 1;
    RunBlock("L100 P3");  // a sub-program call: no repeat count
    EXPECT_EQ(g_CannedCycle.repeatCount, 1);
    RunBlock("SUPA G00 X0 Y0");
    EXPECT_EQ(g_LastGCode, GCODE_RAPID);
    EXPECT_EQ(g_MachineCoordinateBlock, 1);

    ResetBlockTestState();
    SelectDialect(HEIDENHAIN);
    RunBlock("CT X+20 Y+2");  // once C, T0 and X 20
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 0.0);
    EXPECT_EQ(g_ToolWordBlock, 0);
    RunBlock("7 LBL 1");  // once an L block and a B word
    EXPECT_EQ(g_MotionKind, MOTION_RAPID);
}

// A reader that stops taking one of its keywords makes the text of that keyword named as not read; it
// is never read as something else in silence (SUPA once moved to program X0 instead of machine X).
TEST_F(UnreadTextTest, ReaderThatStopsTakingAKeywordNamesItsText)
{
    struct Case {
        int dialect;
        const char* keyword;  // as the reader writes it
        const char* line;
    };
    const Case cases[] = {
        {FANUC, "GOTO", "GOTO 10"},
        {SIEMENS, "SUPA", "SUPA G00 X0 Y0"},
        {SIEMENS, "TRAORI", "TRAORI"},
        {SIEMENS, "TRAFOOF", "TRAFOOF"},
        {SIEMENS, "CYCLE800", "CYCLE800(1,\"TC1\",0,57,0,0,0,45,0,0,0,0,0,-1)"},
        {SIEMENS, "ORIEULER", "ORIEULER"},
        {SIEMENS, "ORIRPY", "ORIRPY"},
        {HEIDENHAIN, "BLK", "1 BLK FORM 0.1 Z X-50 Y-40 Z-25"},
        {HEIDENHAIN, "BEGIN PGM", "0 BEGIN PGM PART MM"},
        {HEIDENHAIN, "END PGM", "9 END PGM PART MM"},
        {HEIDENHAIN, "TOOL CALL", "TOOL CALL 1 Z S5000"},
        {HEIDENHAIN, "TOOL DEF", "TOOL DEF 1 L+0 R+5"},
        {HEIDENHAIN, "CALL PGM", "CALL PGM SUB1"},
        {HEIDENHAIN, "CYCL DEF", "CYCL DEF 200 DRILLING"},
        {HEIDENHAIN, "CYCL CALL", "CYCL CALL M3"},
        {HEIDENHAIN, "7.0", "CYCL DEF 7.0 DATUM SHIFT"},
        {HEIDENHAIN, "PLANE ", "PLANE RESET STAY"},
        {HEIDENHAIN, "RESET", "PLANE RESET STAY"},
        {HEIDENHAIN, "MAX", "L X+10 FMAX"},
        {HEIDENHAIN, "STOP", "5 STOP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (int unknown = 0; unknown < 2; ++unknown) {
            ResetBlockTestState();
            SelectDialect(c.dialect);
            g_RunFromMemory = c.dialect == FANUC;
            SetKeywordUnknownForTest(unknown ? c.keyword : nullptr);
            RunBlock(c.line);
            SetKeywordUnknownForTest(nullptr);
            if (!unknown) {
                EXPECT_EQ(g_UnreadTextCount, 0) << g_UnreadTexts[0].text;
                continue;
            }
            ASSERT_GE(g_UnreadTextCount, 1);
            EXPECT_EQ(g_UnreadTexts[0].kind, UNREAD_KEYWORD) << g_UnreadTexts[0].text;
        }
    }
    // What the reader then does not take is not read either: SUPA without its reader is no machine block.
    ResetBlockTestState();
    SelectDialect(SIEMENS);
    SetKeywordUnknownForTest("SUPA");
    RunBlock("SUPA G00 X0 Y0");
    EXPECT_EQ(g_MachineCoordinateBlock, 0);
    EXPECT_STREQ(g_UnreadTexts[0].text, "SUPA");
}

// A letter that no reader takes is named: a machine whose Y axis is lettered V reads V words, and a Y
// word is an address it does not have.
TEST_F(UnreadTextTest, LetterNoReaderTakesIsNamed)
{
    g_MachineAxisLetters[1] = 'V';
    RunBlock("G01 V10. Y5. F100.");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Y], 10.0);
    ASSERT_EQ(g_UnreadTextCount, 1);
    EXPECT_EQ(g_UnreadTexts[0].kind, UNREAD_ADDRESS);
    EXPECT_STREQ(g_UnreadTexts[0].key, "Y");
    EXPECT_STREQ(g_UnreadTexts[0].text, "Y5.");
}

// The messages name each kind.
TEST_F(UnreadTextTest, MessagesNameTheKind)
{
    UnreadTextRecord record{};
    record.kind = UNREAD_MACRO_CALL;
    std::strcpy(record.key, "G65");
    std::strcpy(record.text, "G65 P9010 X60.");
    char out[160];
    EXPECT_STREQ(FormatUnreadText(record, 1, out, sizeof out), "Not read (macro call G65): G65 P9010 X60.");
    record = UnreadTextRecord{};
    record.kind = UNREAD_SEMICOLON_TEXT;
    std::strcpy(record.text, "; Z now safe");
    EXPECT_STREQ(FormatUnreadText(record, 1, out, sizeof out), "Not read (text after a semicolon): ; Z now safe");
    for (int kind = 0; kind < UNREAD_KIND_COUNT; ++kind) {
        record.kind = kind;
        FormatUnreadText(record, 0, out, sizeof out);
        EXPECT_EQ(std::strncmp(out, "読めない記述 (", std::strlen("読めない記述 (")), 0) << kind;
        EXPECT_EQ(std::strstr(out, "()"), nullptr) << kind;
    }
}

// G41 and G42 with a D memory the controller does not define take 0, as the controller does, and the
// D number is named once per run; a listed D memory, or one given a value, is defined.
TEST_F(UnreadTextTest, UndefinedRadiusOffsetIsNamedOnce)
{
    g_NcLineNumber = 4;
    RunBlock("G41 D21 X10. Y10. F100.");
    EXPECT_DOUBLE_EQ(g_Compensation.value, 0.0);
    ASSERT_EQ(g_UndefinedRadiusOffsetCount, 1);
    EXPECT_EQ(g_UndefinedRadiusOffsets[0].number, 21);
    EXPECT_EQ(g_UndefinedRadiusOffsets[0].line, 4);
    RunBlock("X20.");
    RunBlock("G40 X0 Y0");
    RunBlock("G42 D21 X10.");
    EXPECT_EQ(g_UndefinedRadiusOffsetCount, 1);
    char out[96];
    EXPECT_STREQ(FormatUndefinedRadiusOffset(g_UndefinedRadiusOffsets[0], 1, out, sizeof out),
                 "D21 is not defined: radius offset 0");

    ResetBlockTestState();
    g_ToolOffsetDListed[1] = 1;  // "MEMORY D1= 0"
    g_ToolOffsetD[2] = 4.0f;     // given by the offset dialog
    RunBlock("G41 D1 X10.");
    RunBlock("G41 D2 X20.");
    RunBlock("G40 D0 X0");
    EXPECT_EQ(g_UndefinedRadiusOffsetCount, 0);
    g_ToolOffsetDListed[1] = 0;
    g_ToolOffsetD[2] = 0.0f;
}

// The inch alarm names the word of the dialect that asked for inches.
TEST_F(UnreadTextTest, InchAlarmNamesTheDialectsWord)
{
    const struct {
        int dialect;
        const char* line;
        const char* word;
    } cases[] = {{FANUC, "G20", "G20"},
                 {SIEMENS, "G70 G90", "G70"},
                 {SIEMENS, "G700", "G700"},
                 {HEIDENHAIN, "0 BEGIN PGM PART INCH", "INCH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ResetBlockTestState();
        SelectDialect(c.dialect);
        RunBlock(c.line);
        EXPECT_EQ(g_NcAlarmCode, NC_ALARM_INCH_INPUT);
        EXPECT_STREQ(g_InchInputWord, c.word);
    }
}

}  // namespace
