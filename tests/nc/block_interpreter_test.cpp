// The block pass: word order, the letter chain and where a scan ends, plain words (T, K, F, D, H, P,
// Q, L, R by context, comments), the dialect ";" rule, and the refusal of table indices outside
// their tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "block_test_support.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/coordinate_transforms.h"
#include "nc/cycle_state.h"
#include "nc/block_state.h"
#include "nc/heidenhain_cycle.h"
#include "nc/interpreter_block_state.h"
#include "nc/nc_words.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarms.h"
#include "nc/compensation_state.h"

namespace {

// The tool word split settings are cleared in TearDown because one test sets them and they are
// globals.
class BlockInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBlockTestState(); }
    void TearDown() override
    {
        g_ToolWordSplit = 0;
        g_ToolWordSplitDigits = 0;
        ResetBlockTestState();
    }
};

TEST_F(BlockInterpreterTest, LastMotionWordWinsAndBothAxisWordsMove)
{
    // The later G00 replaces the G01 as the block's motion, yet both axis words of the block still
    // move.
    RunBlock("G01 X10. G00 Y5.");
    EXPECT_EQ(g_MotionKind, MOTION_RAPID);
    EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_X], 10.0);
    EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_Y], 5.0);
    EXPECT_TRUE(g_AxisWordGiven[AXIS_X] && g_AxisWordGiven[AXIS_Y]);
}

TEST_F(BlockInterpreterTest, WordsTakeEffectInTheirOrder)
{
    // X10 is read while G90 is still in force. G91 then makes Y10 incremental from the previous 5,
    // giving 15.
    RunBlock("G90 Y5.");
    RunBlock("X10. G91 Y10.");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 10.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Y], 15.0);
}

TEST_F(BlockInterpreterTest, WordsWithoutBlanksReadAlike)
{
    // Row 1 holds X 30 while G54 selects row 1, and the move end still shows the written 1.5.
    g_WorkOffsets[1].axis[AXIS_X] = 30.0;
    RunBlock("G90G54G01X1.5Y-2.F100.");
    EXPECT_EQ(g_IncrementalMode, 0);
    EXPECT_EQ(g_WorkOffsetIndex, 1);
    EXPECT_EQ(g_MotionKind, MOTION_LINEAR);
    EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_X], 1.5);
    EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_Y], -2.0);
    EXPECT_DOUBLE_EQ(g_FeedValues[0], 100.0);
}

TEST_F(BlockInterpreterTest, LetterFollowedByLetterEndsTheScan)
{
    // A letter directly followed by another letter ends the scan, so neither block reads X and
    // nothing moves. With a blank, the M is read with no code (-1) and the X after it moves.
    RunBlock("MX10.");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 0.0);
    EXPECT_EQ(g_MoveChanged, 0);
    RunBlock("GX10.");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 0.0);
    RunBlock("M X10.");  // an M with no value reads no code (it is named as not read), then X moves
    EXPECT_EQ(g_LastMCode, -1);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 10.0);
}

TEST_F(BlockInterpreterTest, SemicolonEndsTheBlockOnlyInSiemensAndHeidenhain)
{
    // In the default dialect the ";" is stepped over and Y20 is read. Under Siemens it ends the
    // block, so Y stays 0.
    RunBlock("G01 X10. ;Y20.");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Y], 20.0);  // FANUC: stepped over

    ResetBlockTestState();
    g_DialectSiemens = 1;
    RunBlock("G01 X10. ;Y20.");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 10.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Y], 0.0);
    g_DialectSiemens = 0;
}

TEST_F(BlockInterpreterTest, SplitToolWordGivesToolAndLengthOffset)
{
    // Split 4 with 2 digits: T1203 gives tool 12 and H3. The length offset is H[3] 50 plus H2[3]
    // 0.5 = 50.5, which also becomes the pending shift. T1200 names H0, which turns length
    // compensation off while the tool stays 12.
    g_ToolWordSplit = 4;
    g_ToolWordSplitDigits = 2;
    g_ToolOffsetH[3] = 50.0f;
    g_ToolOffsetH2[3] = 0.5f;
    RunBlock("T1203");
    EXPECT_EQ(g_CommandedToolNumber, 12);
    EXPECT_EQ(g_ToolCallNumber, 12);
    EXPECT_EQ(g_HWordNumber, 3);
    EXPECT_EQ(g_ToolLengthCompOn, 1);
    EXPECT_DOUBLE_EQ(g_ToolLengthOffset, 50.5);
    EXPECT_DOUBLE_EQ(g_PendingToolLengthShift, 50.5);

    RunBlock("T1200");
    EXPECT_EQ(g_CommandedToolNumber, 12);
    EXPECT_EQ(g_ToolLengthCompOn, 0);
    EXPECT_DOUBLE_EQ(g_ToolLengthOffset, 0.0);
}

TEST_F(BlockInterpreterTest, MazakKeepsTheFirstToolOfABlock)
{
    // Under Mazak the first T of the block holds; otherwise the later T0 wins.
    g_DialectMazak = 1;
    RunBlock("T5 T0");
    EXPECT_EQ(g_CommandedToolNumber, 5);
    g_DialectMazak = 0;
    RunBlock("T5 T0");
    EXPECT_EQ(g_CommandedToolNumber, 0);
}

TEST_F(BlockInterpreterTest, FeedTableLookUpByNumberLength)
{
    // Under AUTO1, F3 at the end of the block or directly before X reads table entry 3 (1234). F3
    // followed by a blank, and F300. with its point, are taken as written. The modal feed follows
    // each case.
    g_FeedTable[3] = 1234.0f;
    g_FeedrateMode = FEEDRATE_AUTO1;
    struct Case {
        const char* text;
        double feed;
    } cases[] = {{"G01 F3", 1234.0}, {"G01 F3X1.", 1234.0}, {"G01 F3 X1.", 3.0}, {"G01 F300.", 300.0}};
    for (const Case& c : cases) {
        RunBlock(c.text);
        EXPECT_DOUBLE_EQ(g_FeedValues[0], c.feed) << c.text;
        EXPECT_DOUBLE_EQ(g_ModalFeed, c.feed) << c.text;
    }
}

TEST_F(BlockInterpreterTest, CycleRepeatZeroFollowsTheIgnoreSetting)
{
    // G81 with K0 stores the cycle's bottom and R point and a repeat count of 0, and leaves the Z
    // target at 0. Once g_CycleK0Ignore is set, K0 counts as one repeat.
    RunBlock("G81 X10. Z-5. R1. K0");
    EXPECT_EQ(g_CannedCycleCode, 81);
    EXPECT_EQ(g_CannedCycle.repeatCount, 0);
    EXPECT_DOUBLE_EQ(g_CannedCycle.bottom, -5.0);
    EXPECT_DOUBLE_EQ(g_CannedCycle.rPoint, 1.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Z], 0.0);
    g_CycleK0Ignore = 1;
    RunBlock("X20. K0");
    EXPECT_EQ(g_CannedCycle.repeatCount, 1);
}

TEST_F(BlockInterpreterTest, CommentSelectsNothing)
{
    // The parenthesised T5 D10 selects neither a tool (it stays -1) nor a D entry, while the X1.
    // after the comment is read.
    g_ToolOffsetD[10] = 4.0f;
    RunBlock("(T5 D10) X1.");
    EXPECT_EQ(g_CommandedToolNumber, -1);
    EXPECT_EQ(g_DWordNumber, 0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 1.0);
    RunBlock("X2. (open comment Y5.");  // an unclosed comment runs to the line end
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 2.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Y], 0.0);
}

TEST_F(BlockInterpreterTest, DAndHWordsReadTheOffsetMemories)
{
    // D5 reads D[5] + D2[5] = 3.25 as the compensation value, and D1500, beyond the memory,
    // becomes 0. G44 negates H[7] to -100, and H0 ends length compensation.
    g_ToolOffsetD[5] = 3.0f;
    g_ToolOffsetD2[5] = 0.25f;
    RunBlock("G41 D5");
    EXPECT_DOUBLE_EQ(g_Compensation.value, 3.25);
    RunBlock("D1500");  // beyond the memory: becomes 0
    EXPECT_EQ(g_DWordNumber, 0);
    g_ToolOffsetH[7] = 100.0f;
    RunBlock("G44 H7");
    EXPECT_DOUBLE_EQ(g_ToolLengthOffset, -100.0);
    RunBlock("H0");
    EXPECT_EQ(g_ToolLengthCompOn, 0);
    EXPECT_DOUBLE_EQ(g_ToolLengthOffset, 0.0);
}

TEST_F(BlockInterpreterTest, G10SetsToolAndWorkOffsets)
{
    // L10 writes H and L12 writes D. Under G91 the R value is added, so 4 + 1 = 5. L2 P1 writes
    // row 1, and because row 1 is active the active offset follows. L20 P2 writes row 2 + 6 = 8.
    RunBlock("G10 L10 P5 R12.5");  // memory type C: L10 is H
    EXPECT_FLOAT_EQ(g_ToolOffsetH[5], 12.5f);
    RunBlock("G10 L12 P5 R4.");
    EXPECT_FLOAT_EQ(g_ToolOffsetD[5], 4.0f);
    RunBlock("G91 G10 L12 P5 R1.");
    EXPECT_FLOAT_EQ(g_ToolOffsetD[5], 5.0f);
    RunBlock("G90 G10 L2 P1 X-100.");
    EXPECT_DOUBLE_EQ(g_WorkOffsets[1].axis[AXIS_X], -100.0);
    EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_X], -100.0);
    RunBlock("G10 L20 P2 Y7.");  // extended offsets: entry P + 6
    EXPECT_DOUBLE_EQ(g_WorkOffsets[8].axis[AXIS_Y], 7.0);
    EXPECT_EQ(g_OffsetSettingBlock, 0);
    EXPECT_EQ(g_NcAlarmCode, 0);
}

TEST_F(BlockInterpreterTest, TableIndicesOutsideTheirTablesAreRefusedWithAnAlarm)
{
    // The column is the 1-based position of the refused word's letter in the block text; in "G30
    // P5" the P is the fifth character.
    struct Case {
        const char* text;
        int column;
    } cases[] = {
        {"G10 L2 P201 X5.", 8},     // work offset row (column of the P)
        {"G10 L20 P195 X5.", 9},    // extended row 201
        {"G10 L10 P1000 R5.", 15},  // tool offset entry: the R word is refused
        {"G54.1 P195", 7},          // G54.1 P row 201
        {"G30 P5", 5},              // reference point 5 of 4
    };
    for (const Case& c : cases) {
        ResetBlockTestState();
        // The last row is kept to check that a refused index did not write past the table's end.
        const AxisPosition offsetsBefore = g_WorkOffsets[WORK_OFFSET_COUNT - 1];
        RunBlock(c.text);
        EXPECT_EQ(g_NcAlarmCode, NC_ALARM_WORD_OUT_OF_RANGE) << c.text;
        EXPECT_EQ(g_NcAlarmColumn, c.column) << c.text;
        EXPECT_EQ(g_WorkOffsetIndex, 1) << c.text;
        EXPECT_DOUBLE_EQ(g_WorkOffsets[WORK_OFFSET_COUNT - 1].axis[0], offsetsBefore.axis[0]) << c.text;
    }
}

// Every P of G54.1 from one below the table to one beyond it: P0 to P194 select rows 6 to 200 and
// the active offset is the external row plus that row; any other P is refused with the word range
// alarm at the P, the selection and the active offset as they were.
TEST_F(BlockInterpreterTest, EveryG541PSelectsItsRowOrIsRefused)
{
    // Row 0 holds 0.5 and row r holds r, so each accepted P gives its own sum; for example P0
    // selects row 6 and gives 0.5 + 6 = 6.5. Refused P values must leave the selection at row 1
    // and the active offset unchanged.
    for (int p = -1; p <= WORK_OFFSET_COUNT - 5; ++p) {
        ResetBlockTestState();
        for (int r = 0; r < WORK_OFFSET_COUNT; ++r) g_WorkOffsets[r].axis[AXIS_X] = r == 0 ? 0.5 : double(r);
        ApplyCurrentWorkOffset();
        const double before = g_ActiveWorkOffset.axis[AXIS_X];
        const std::string text = "G54.1 P" + std::to_string(p);
        RunBlock(text);
        SCOPED_TRACE(text);
        if (p >= 0 && p < WORK_OFFSET_COUNT - 6) {
            EXPECT_EQ(g_NcAlarmCode, 0);
            EXPECT_EQ(g_WorkOffsetIndex, p + 6);
            EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_X], 0.5 + double(p + 6));
        } else {
            EXPECT_EQ(g_NcAlarmCode, NC_ALARM_WORD_OUT_OF_RANGE);
            EXPECT_EQ(g_NcAlarmColumn, 7);
            EXPECT_EQ(g_WorkOffsetIndex, 1);
            EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_X], before);
        }
    }
    // Leaves every row zeroed for the tests that follow.
    for (int r = 0; r < WORK_OFFSET_COUNT; ++r) g_WorkOffsets[r] = AxisPosition{};
}

TEST_F(BlockInterpreterTest, FeedNumberOutsideTheTableIsRefused)
{
    // In indirect mode F12 reads table entry 12 (500). F1000 is outside the table, so it is
    // refused and the modal feed stays 500.
    g_FeedrateMode = FEEDRATE_INDIRECT;
    g_FeedTable[12] = 500.0f;
    RunBlock("G01 F12");
    EXPECT_DOUBLE_EQ(g_FeedValues[0], 500.0);
    RunBlock("G01 F1000");
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_WORD_OUT_OF_RANGE);
    EXPECT_DOUBLE_EQ(g_ModalFeed, 500.0);
}

TEST_F(BlockInterpreterTest, OspWorkOffsetHWordIsRangeChecked)
{
    // In the OSP dialect G15 H3 selects row 3. Because the machine position stays, the program X
    // becomes -40. H201 is refused and row 3 stays selected.
    g_DialectOsp = 1;
    g_DialectCode = DIALECT_OSP;
    g_WorkOffsets[3].axis[AXIS_X] = 40.0;
    RunBlock("G15 H3");
    EXPECT_EQ(g_WorkOffsetIndex, 3);
    EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_X], 40.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], -40.0);  // the machine position stays
    RunBlock("G15 H201");
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_WORD_OUT_OF_RANGE);
    EXPECT_EQ(g_WorkOffsetIndex, 3);
    g_DialectOsp = 0;
}

TEST_F(BlockInterpreterTest, HeidenhainQParameterNumbersAreRangeChecked)
{
    // A Q line writes both the parameter table and the field of the defined cycle; the text after
    // ";" is not read as a word. Q1000 is beyond the table.
    g_DialectHeidenhain = 1;
    g_DialectCode = DIALECT_HEIDENHAIN;
    g_DefinedCycleCode = 200;
    RunBlock("Q202=-2.5 ;peck");
    EXPECT_DOUBLE_EQ(g_QParameters[202], -2.5);
    EXPECT_DOUBLE_EQ(g_HeidenhainCycleParameters.peckDepth, -2.5);
    RunBlock("Q1000=5");
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_WORD_OUT_OF_RANGE);
    g_DialectHeidenhain = 0;
}

// The Q lines after a CYCL DEF fill the cycle's parameters by name (and the parameter table); a Q
// number no cycle reads fills the table alone, and the record's reset clears every parameter.
TEST_F(BlockInterpreterTest, HeidenhainCycleQLinesFillTheCycleByName)
{
    using H = HeidenhainCycleParameters;
    // Each Q line writes q - 190 (Q200=+10 up to Q379=+189), so every field gets its own value.
    // Q210 is read by no field and lands only in the table, and the clearance and holeBottom
    // fields are not touched by any Q line here.
    static const struct {
        int q;
        double H::*field;
    } fields[] = {{200, &H::setUpClearance},
                  {201, &H::depth},
                  {202, &H::peckDepth},
                  {203, &H::surface},
                  {204, &H::secondSetUpClearance},
                  {205, &H::leastPeckDepth},
                  {206, &H::plungeFeed},
                  {211, &H::dwell},
                  {212, &H::peckDecrement},
                  {256, &H::chipBreakRetract},
                  {257, &H::chipBreakDepth},
                  {258, &H::upperStopDistance},
                  {259, &H::lowerStopDistance},
                  {334, &H::helixPitch},
                  {335, &H::boreDiameter},
                  {342, &H::roughingDiameter},
                  {351, &H::millingDirection},
                  {379, &H::deepenedStart}};
    g_DialectHeidenhain = 1;
    g_DialectCode = DIALECT_HEIDENHAIN;
    RunBlock("CYCL DEF 205 UNIVERSAL PECKING");
    for (const auto& f : fields) RunBlock(("Q" + std::to_string(f.q) + "=+" + std::to_string(f.q - 190)).c_str());
    RunBlock("Q210=+7");
    EXPECT_EQ(g_NcAlarmCode, 0);
    for (const auto& f : fields) {
        SCOPED_TRACE(f.q);
        EXPECT_EQ(g_HeidenhainCycleParameters.*f.field, f.q - 190.0);
        EXPECT_EQ(g_QParameters[f.q], f.q - 190.0);
    }
    EXPECT_EQ(g_QParameters[210], 7.0);
    EXPECT_EQ(g_HeidenhainCycleParameters.clearance, 0.0);
    EXPECT_EQ(g_HeidenhainCycleParameters.holeBottom, 0.0);
    ResetHeidenhainCycle();
    for (const auto& f : fields) EXPECT_EQ(g_HeidenhainCycleParameters.*f.field, 0.0);
    g_DialectHeidenhain = 0;
}

TEST_F(BlockInterpreterTest, RotaryAnglesOfAbsurdMagnitudeAreRefused)
{
    // Machine kind 1 with A and C as rotary letters makes A and C rotary words, and these are
    // reset before each case.
    auto reset = [] {
        ResetBlockTestState();
        g_DecimalPointMode = DECIMAL_POINT_NORMAL;
        g_MachineKind = 1;
        g_Rotary1Letter = 'A';
        g_Rotary2Letter = 'C';
    };
    struct Case {
        const char* text;
        int column;
    } cases[] = {{"G01 A100000000.", 5}, {"G01 X1. C-99999999.", 9}, {"G91 G01 A20000000.", 9}};
    // Each refusal reports the column of the rotary letter, absolute or under G91, and leaves both
    // rotary targets at 0. The accepted block below shows that 9000000 is still taken.
    for (const Case& c : cases) {
        reset();
        RunBlock(c.text);
        EXPECT_EQ(g_NcAlarmCode, NC_ALARM_WORD_OUT_OF_RANGE) << c.text;
        EXPECT_EQ(g_NcAlarmColumn, c.column) << c.text;
        EXPECT_EQ(g_NcTargetPosition.axis[AXIS_ROTARY1], 0.0) << c.text;
        EXPECT_EQ(g_NcTargetPosition.axis[AXIS_ROTARY2], 0.0) << c.text;
    }
    reset();
    RunBlock("G01 A9000000. C-720.");  // large but sane angles still move
    EXPECT_EQ(g_NcAlarmCode, 0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_ROTARY1], 9000000.0);
    g_MachineKind = 0;
    g_Rotary1Letter = g_Rotary2Letter = ' ';
}

TEST_F(BlockInterpreterTest, ControllerCutCodesSwitchCutting)
{
    // The cut-on code is stored in lower case and still matches "M56", so the comparison ignores
    // case.
    std::strcpy(g_CutOffCode, "M55");
    g_CutOffCodeLength = 3;
    std::strcpy(g_CutOnCode, "m56");
    g_CutOnCodeLength = 3;
    RunBlock("M55 X1.");
    EXPECT_EQ(g_CutCodeState, 0);
    EXPECT_EQ(g_LastMCode, -1);  // the code is stepped over, not read as an M word
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 1.0);
    RunBlock("M56");
    EXPECT_EQ(g_CutCodeState, 1);
}

TEST_F(BlockInterpreterTest, ArbitraryBytesNeverRunPastTheLine)
{
    // Unclosed comments, letters with no value and control or high bytes must each return within
    // the line; reaching the end is the whole check.
    const char* lines[] = {"(", "G",      "GOTO",   "M98<",  "M98<abc", "P",    "Q=", "T",
                           "F", "G54.1P", "G10L2P", "X--..", "G04",     "((((", "N",  "\x01\x7f\xff"};
    for (const char* text : lines) RunBlock(text);
    SUCCEED();
}

TEST_F(BlockInterpreterTest, RandomBlocksInEveryDialectStayInsideTheirTables)
{
    // A fixed-seed linear congruential generator makes each failing block repeat on every run. The
    // sizeof - 1 leaves the terminating null out of the drawn characters.
    const char alphabet[] = "GMTXYZABCIJKRPQLDHFOSNW0123456789.-+ ;()/<>=*#\t";
    unsigned seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int dialect = 0; dialect < 5; ++dialect) {
        ResetBlockTestState();
        g_DialectOsp = dialect == 1;
        g_DialectMazak = dialect == 2;
        g_DialectSiemens = dialect == 3;
        g_DialectHeidenhain = dialect == 4;
        g_DialectCode = dialect == 1 ? DIALECT_OSP : dialect == 4 ? DIALECT_HEIDENHAIN : DIALECT_DEFAULT;
        // Memory running, machine kind 3, A and C as rotary letters and U as an incremental axis
        // letter put rotary and incremental-axis words in play for the random text.
        g_RunFromMemory = 1;
        g_MachineKind = 3;
        g_Rotary1Letter = 'A';
        g_Rotary2Letter = 'C';
        g_IncrementalAxisChars[0] = 'U';
        for (int block = 0; block < 3000; ++block) {
            std::string text;
            const int length = (int)(next() % 40);
            for (int k = 0; k < length; ++k) text += alphabet[next() % (sizeof alphabet - 1)];
            // The alarm and run state are cleared before each block so that one block's alarm does
            // not keep the next block from being read.
            g_NcAlarmCode = 0;
            g_NcRunState = NC_RUN_READING;
            RunBlock(text);
            ASSERT_GE(g_WorkOffsetIndex, 0) << text;
            ASSERT_LT(g_WorkOffsetIndex, WORK_OFFSET_COUNT) << text;
            ASSERT_LE(g_Transforms.rotationCount, 2) << text;
        }
    }
    g_DialectOsp = g_DialectMazak = g_DialectSiemens = g_DialectHeidenhain = 0;
    g_MachineKind = 0;
}

TEST_F(BlockInterpreterTest, ProgramThroughTheLineReader)
{
    // CRLF endings, a "/" block with skip switch 1 on, and M30 to finish. The third block
    // interpreted is the G02, because the skipped line never reaches the interpreter: from X10 to
    // X20 with R5 it is a half circle sweeping π, with the feed of 100 still modal.
    const std::string text = "G90 G54\r\nG01 X10. F100.\r\n/X99.\r\nG02 X20. Y0 R5.\r\nM30";
    FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    g_NcFile = file;
    g_OptionalBlockSkip[1] = 1;
    g_OptionalBlockSkipAny = 1;
    int blocks = 0;
    // Reading stops once M30 brings the run state to finished; the block cap of 10 bounds the loop
    // otherwise.
    while (g_NcRunState < NC_RUN_FINISHED && blocks < 10) {
        if (!ReadNextNcLine()) continue;
        ClearPerCallFields();
        InterpretNcBlock(g_NcLineBuffer);
        FinishBlockPosition();
        ++blocks;
        if (blocks == 3) {
            EXPECT_EQ(g_MotionKind, MOTION_ARC_CW);
            EXPECT_DOUBLE_EQ(g_NcMoveStart.axis[AXIS_X], 10.0);
            EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_X], 20.0);
            EXPECT_DOUBLE_EQ(g_FeedValues[1], M_PI);
            EXPECT_DOUBLE_EQ(g_FeedValues[0], 100.0);
        }
    }
    EXPECT_EQ(blocks, 4);  // the skipped block never reaches the interpreter
    EXPECT_EQ(g_NcAlarmCode, 0);
    g_OptionalBlockSkip[1] = 0;
    g_OptionalBlockSkipAny = 0;
}

}  // namespace
