// G and M codes from NC text: the code recorded for decimal and OSP forms, the meanings dialects give
// one number, motion kinds and the reversed plane, compensation side and value, length offsets by
// "LENGTH OFFSET TYPE", work offset selection, G92 and G52 shifts, rotation setting and stacking, canned
// cycle start and end, dwell and the program end in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "block_test_support.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/coordinate_transforms.h"
#include "nc/cycle_state.h"
#include "nc/block_state.h"
#include "nc/gm_codes.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarms.h"
#include "nc/unread_text.h"
#include "nc/work_shifts.h"
#include "nc/compensation_state.h"
#include "nc/reference_return.h"

namespace {

class GmCodesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBlockTestState(); }
    void TearDown() override { ResetBlockTestState(); }
};

enum TestDialect { PLAIN, MAZAK, SIEMENS, OSP, HEIDENHAIN };

// A fresh interpreter with the dialect of "PRODUCT".
void ResetWithDialect(TestDialect dialect)
{
    ResetBlockTestState();
    if (dialect == MAZAK) g_DialectMazak = 1;
    if (dialect == SIEMENS) g_DialectSiemens = 1;
    if (dialect == OSP) {
        g_DialectOsp = 1;
        g_DialectCode = DIALECT_OSP;
    }
    if (dialect == HEIDENHAIN) {
        g_DialectHeidenhain = 1;
        g_DialectCode = DIALECT_HEIDENHAIN;
    }
}

TEST_F(GmCodesTest, DecimalAndOspFormsAreRecordedAsOneCode)
{
    const struct {
        TestDialect dialect;
        const char* block;
        int recorded;
    } cases[] = {
        {PLAIN, "G7.1", 107},    {PLAIN, "G107", 107},      {PLAIN, "G53.1", 531}, {PLAIN, "G53.6 X0", 536},
        {PLAIN, "G68.2", 682},   {PLAIN, "G50.1", 501},     {PLAIN, "G51.1", 511}, {PLAIN, "G43.4", 43},
        {PLAIN, "G54.1 P2", 54}, {PLAIN, "G274", 274},      {OSP, "G274", 74},     {OSP, "G283", 83},
        {OSP, "G284", 84},       {OSP, "G68", 69},          {OSP, "G69", 68},      {OSP, "G68.2", 682},
        {OSP, "G50.1", 50},      {HEIDENHAIN, "G51.1", 51}, {OSP, "G468", 69},
    };
    for (const auto& c : cases) {
        ResetWithDialect(c.dialect);
        RunBlock(c.block);
        EXPECT_EQ(g_LastGCode, c.recorded) << c.block << " in dialect " << c.dialect;
    }
}

TEST_F(GmCodesTest, EachDialectKeepsItsOwnMeaningOfANumber)
{
    const struct {
        TestDialect dialect;
        const char* before;
        const char* block;
        const int* value;
        int expected;
    } cases[] = {
        {PLAIN, "", "G132 X1. Y1. R1.", &g_MotionKind, MOTION_NURBS_SPAN},
        {OSP, "", "G132 X1. Y1. R1.", &g_MotionKind, MOTION_ARC_CW},
        {OSP, "", "G101 X1.", &g_MotionKind, MOTION_LINEAR},
        {PLAIN, "", "G53 X1.", &g_MachineCoordinateBlock, 1},
        {OSP, "", "G53 X1.", &g_MachineCoordinateBlock, 0},
        {OSP, "G56 H1", "G53", &g_ToolLengthCompOn, 0},
        {OSP, "", "G56 H1", &g_ToolLengthCompOn, 1},
        {HEIDENHAIN, "", "G56 H1", &g_ToolLengthCompOn, 1},
        {PLAIN, "", "G56", &g_WorkOffsetIndex, 3},
        {PLAIN, "", "G20", &g_NcAlarmCode, NC_ALARM_INCH_INPUT},
        {SIEMENS, "", "G20", &g_NcAlarmCode, NC_ALARM_NONE},
        {MAZAK, "", "G123.1", &g_LatheModeOn, 1},
        {PLAIN, "", "G123.1", &g_LatheModeOn, 0},
        {PLAIN, "", "G12.1", &g_PolarInterpolationOn, 1},
        {OSP, "", "G12.1", &g_PolarInterpolationOn, 0},
        {OSP, "", "G137", &g_PolarInterpolationOn, 1},
        {PLAIN, "G12.1", "G13.1", &g_PolarInterpolationOn, 0},
        {PLAIN, "", "G49", &g_ToolLengthCompOn, 0},
        {PLAIN, "G43 H1", "G49", &g_ToolLengthCompOn, 0},
        {OSP, "G56 H1", "G49", &g_ToolLengthCompOn, 1},
        {OSP, "G56 H1", "G170", &g_ToolLengthCompOn, 0},
        {PLAIN, "", "G15 H3", &g_WorkOffsetIndex, 1},
        {OSP, "", "G15 H3", &g_WorkOffsetIndex, 3},
        {PLAIN, "G68 X0 Y0 R30.", "G69", &g_CoordinateRotationState, 0},
        {OSP, "G69 R30.", "G126", &g_CoordinateRotationState, 0},
        {HEIDENHAIN, "", "G81 Z-5. R2.", &g_DefinedCycleCode, 81},
        {HEIDENHAIN, "", "G81 Z-5. R2.", &g_CannedCycleCode, 80},
    };
    for (const auto& c : cases) {
        ResetWithDialect(c.dialect);
        if (*c.before != '\0') RunBlock(c.before);
        RunBlock(c.block);
        EXPECT_EQ(*c.value, c.expected) << c.before << " / " << c.block << " in dialect " << c.dialect;
    }
}

TEST_F(GmCodesTest, ArcCodesSwapInAReversedPlane)
{
    RunBlock("G02 X10. R5.");
    EXPECT_EQ(g_MotionKind, MOTION_ARC_CW);
    EXPECT_EQ(g_ArcMirrorPending, 1);
    g_PlaneCode = -17;
    RunBlock("G02 X20. R5.");
    EXPECT_EQ(g_MotionKind, MOTION_ARC_CCW);
    RunBlock("G03 X30. R5.");
    EXPECT_EQ(g_MotionKind, MOTION_ARC_CW);
}

TEST_F(GmCodesTest, CompensationValueFromTheDMemory)
{
    g_ToolOffsetD[5] = 3.0f;
    g_ToolOffsetD2[5] = 0.1f;
    RunBlock("G41 D05");
    EXPECT_NEAR(g_Compensation.value, 3.1, 1e-6);
    EXPECT_EQ(g_Compensation.state, 1);
    RunBlock("G42");
    EXPECT_NEAR(g_Compensation.value, -3.1, 1e-6);
    g_PlaneCode = -17;
    RunBlock("G41");
    EXPECT_NEAR(g_Compensation.value, -3.1, 1e-6);
    RunBlock("G40");
    EXPECT_EQ(g_Compensation.side, 0);
    EXPECT_EQ(g_Compensation.state, 2);
}

TEST_F(GmCodesTest, WorkOffsetChangeMovesTheTargetNotTheMachine)
{
    g_WorkOffsets[1].axis[AXIS_X] = 100.0;
    g_WorkOffsets[2].axis[AXIS_X] = 200.0;
    RunBlock("G54 G00 X10. Y5.");
    const double machineX = MachineAxis(AXIS_X);
    EXPECT_DOUBLE_EQ(machineX, 110.0);
    RunBlock("G55");
    EXPECT_EQ(g_WorkOffsetIndex, 2);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], -90.0);
    EXPECT_DOUBLE_EQ(MachineAxis(AXIS_X), machineX);
    RunBlock("X10.");
    EXPECT_DOUBLE_EQ(MachineAxis(AXIS_X), 210.0);
}

TEST_F(GmCodesTest, ExtendedWorkOffsets)
{
    g_WorkOffsets[9].axis[AXIS_Y] = 9.0;
    g_WorkOffsets[7].axis[AXIS_Y] = 7.0;
    RunBlock("G54 P3");
    EXPECT_EQ(g_WorkOffsetIndex, 9);
    EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_Y], 9.0);
    RunBlock("G54.1");
    EXPECT_EQ(g_WorkOffsetIndex, 7);
    RunBlock("G54.1 P3");
    EXPECT_EQ(g_WorkOffsetIndex, 9);
    EXPECT_EQ(g_NcAlarmCode, 0);
}

TEST_F(GmCodesTest, LengthOffsetAxisByOffsetType)
{
    g_ToolOffsetH[1] = 50.0f;
    // FANUC-C: the last axis word after G43 decides; G43 alone takes Z.
    g_LengthOffsetType = 2;
    RunBlock("G43 Z5. X10. H1");
    EXPECT_EQ(g_ToolAxisIndex, AXIS_X);
    EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_X], 60.0);
    RunBlock("G43 H1");
    EXPECT_EQ(g_ToolAxisIndex, AXIS_Z);
    // FANUC-B: the normal of the plane.
    g_LengthOffsetType = 1;
    RunBlock("G18 G43 H1");
    EXPECT_EQ(g_ToolAxisIndex, AXIS_Y);
    EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_Y], 50.0);
    // FANUC-A: the controller's tool axis.
    g_LengthOffsetType = 0;
    g_AxisOrderNormal = 0;
    RunBlock("G17 G43 H1");
    EXPECT_EQ(g_ToolAxisIndex, 0);
    g_AxisOrderNormal = 2;
    RunBlock("G17 G43 H1");
    EXPECT_EQ(g_ToolAxisIndex, AXIS_Z);
    EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_Z], 55.0);
}

TEST_F(GmCodesTest, G49KeepSetsTheShiftState)
{
    g_ToolOffsetH[2] = 10.0f;
    g_G49Mode = 1;
    RunBlock("G43 H2");
    RunBlock("G49");
    EXPECT_EQ(g_CoordinateShiftState, 1);
    EXPECT_EQ(g_ToolLengthCompOn, 0);
    EXPECT_DOUBLE_EQ(g_ToolLengthOffset, 0.0);
}

TEST_F(GmCodesTest, G92ShiftsTheActiveOffset)
{
    RunBlock("G00 X100. Y50.");
    g_ControlPoint = AxisPosition{};  // the shift comes from the move end, not from a driver's bookkeeping
    RunBlock("G92 X0 Y0");
    EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_X], 100.0);
    EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_Y], 50.0);
    EXPECT_DOUBLE_EQ(g_WorkShifts.coordinateSetShift.axis[AXIS_X], 100.0);
    for (const AxisPosition* p : {&g_NcCommandedPosition, &g_ControlPoint, &g_NcMoveEnd, &g_NcPreviousPosition}) {
        EXPECT_DOUBLE_EQ(p->axis[AXIS_X], 0.0);
        EXPECT_DOUBLE_EQ(p->axis[AXIS_Y], 0.0);
    }
    // A later G54 selection keeps the G92 shift.
    RunBlock("G54");
    EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_X], 100.0);
}

TEST_F(GmCodesTest, G92MoveModeTakesTheStartPointFirst)
{
    g_G92Mode = 1;
    RunBlock("G00 X30.");
    RunBlock("G92 X10.");
    EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_X], 0.0);
    EXPECT_DOUBLE_EQ(g_NcStartPoint.axis[AXIS_X], 10.0);
    EXPECT_EQ(g_WorkShifts.g92StartTaken, 1);
    RunBlock("G92 X0");
    EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_X], 10.0);
}

TEST_F(GmCodesTest, G52SetsTheLocalShiftOfTheSelectedEntry)
{
    g_WorkOffsets[1].axis[AXIS_X] = 100.0;
    RunBlock("G54");
    const double targetX = g_NcTargetPosition.axis[AXIS_X];
    RunBlock("G52 X10.");
    EXPECT_DOUBLE_EQ(g_LocalCoordinateShifts[1].axis[AXIS_X], 10.0);
    EXPECT_DOUBLE_EQ(g_WorkShifts.savedActiveWorkOffset.axis[AXIS_X], 100.0);
    EXPECT_DOUBLE_EQ(g_ActiveWorkOffset.axis[AXIS_X], 110.0);
    EXPECT_DOUBLE_EQ(g_WorkShifts.localActiveWorkOffset.axis[AXIS_X], 110.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], targetX - 10.0);  // the tool stays in the machine
    RunBlock("G91 G52 X5.");
    EXPECT_DOUBLE_EQ(g_LocalCoordinateShifts[1].axis[AXIS_X], 15.0);
}

TEST_F(GmCodesTest, RotationSettingAndStacking)
{
    RunBlock("G68 R0");  // no angle, "ROTATION ANGLE" 0: no rotation
    EXPECT_EQ(g_Transforms.rotationCount, 0);
    EXPECT_EQ(g_CoordinateRotationState, 0);

    RunBlock("G68 X0 Y0 R90.");
    EXPECT_EQ(g_Transforms.rotationCount, 1);
    EXPECT_EQ(g_Transforms.rotationCos[0], 0.0);
    EXPECT_EQ(g_Transforms.rotationSin[0], 1.0);
    RunBlock("G68 X1. Y1. R30.");  // a plane rotation replaces the plane rotation
    EXPECT_EQ(g_Transforms.rotationCount, 1);
    EXPECT_DOUBLE_EQ(g_Transforms.rotationAngles[0], 30.0);
    RunBlock("G69");
    RunBlock("G00");  // the cancel block
    EXPECT_EQ(g_CoordinateRotationState, 0);

    RunBlock("G68 I1. R90.");  // about X
    RunBlock("G68 J1. R45.");  // about Y: stacks
    EXPECT_EQ(g_Transforms.rotationCount, 2);
    EXPECT_EQ(g_Transforms.rotationAxisCodes[0], 1);
    EXPECT_EQ(g_Transforms.rotationAxisCodes[1], 2);
    RunBlock("G68 R10.");  // a third one is not taken
    EXPECT_EQ(g_Transforms.rotationCount, 2);
    EXPECT_EQ(g_CoordinateRotationState, 2);
}

TEST_F(GmCodesTest, PlaneRotationTakesThePlaceOfAnAxisRotation)
{
    RunBlock("G68 I1. R90.");
    RunBlock("G68 R30.");
    EXPECT_EQ(g_Transforms.rotationCount, 1);
    EXPECT_EQ(g_Transforms.rotationAxisCodes[0], 0);
    EXPECT_DOUBLE_EQ(g_Transforms.rotationAngles[0], 30.0);
    EXPECT_EQ(g_Transforms.rotationPlaneAxes[0][0], g_PlaneAxis1);
}

TEST_F(GmCodesTest, CannedCyclesStartAndEnd)
{
    struct Case {
        const char* second;
        int cycle;
    } cases[] = {{"G01", 80}, {"G76", 76}, {"G80", 80}, {"G72", 81}};  // G72 is no code of the FANUC family
    for (const Case& c : cases) {
        ResetBlockTestState();
        RunBlock("G00 Z10.");
        RunBlock("G81 Z-5. R2.");
        EXPECT_EQ(g_CannedCycleCode, 81);
        EXPECT_DOUBLE_EQ(g_CannedCycle.initialLevel, 10.0);
        RunBlock(c.second);
        EXPECT_EQ(g_CannedCycleCode, c.cycle) << c.second;
    }
}

TEST_F(GmCodesTest, DwellAndReferenceReturn)
{
    RunBlock("G04 P500");
    EXPECT_EQ(g_DwellBlock, 1);
    EXPECT_DOUBLE_EQ(g_CannedCycle.dwell, 0.5);
    RunBlock("G04 X1.5");
    EXPECT_DOUBLE_EQ(g_CannedCycle.dwell, 1.5);
    RunBlock("G30 P3 Z0.");
    EXPECT_EQ(g_ReferenceReturnKind, 1);
    EXPECT_EQ(g_ReferenceReturn.pointIndex, 2);
    EXPECT_EQ(g_ReferenceReturn.intermediateGiven[AXIS_Z], 1);
}

// The feed modes: G95 takes F per revolution (times the spindle speed), G93 as the inverse of the
// block's time (times the block's path length), G94 per minute; each stays until another.
TEST_F(GmCodesTest, FeedModesGiveTheFeedPerMinute)
{
    struct Case {
        const char* block;
        double feed;  // mm/min
    };
    const Case cases[] = {
        {"S1000 M3", 0.0},
        {"G95 G01 Z-2. F0.05", 50.0},
        {"X10.", 50.0},
        {"S2000 X20.", 100.0},
        {"G93 X30. F60.", 600.0},                     // 10 mm in 1/60 of a minute
        {"G02 X40. Y0 R5. F10.", 10.0 * 5.0 * M_PI},  // the half circle's length
        {"G01 A90. F2.", 180.0},                      // the rotary axis alone: its angle
        {"G94 G01 X50. F300.", 300.0},
    };
    g_MachineKind = 1;  // a rotary axis A
    g_Rotary1Letter = 'A';
    for (const Case& c : cases) {
        RunBlock(c.block);
        EXPECT_NEAR(g_FeedValues[0], c.feed, 1e-9) << c.block;
    }
    g_MachineKind = 0;
}

// M02 and M30 end the program whether it is read from its file or runs from memory.
TEST_F(GmCodesTest, ProgramEndInEveryRunType)
{
    for (int memory = 0; memory <= 1; ++memory) {
        for (const char* end : {"M30", "M02"}) {
            SCOPED_TRACE(std::string(end) + (memory ? " from memory" : " from the file"));
            g_NcRunState = NC_RUN_READING;
            g_RunFromMemory = memory;
            RunBlock("X5.");
            RunBlock((std::string(end) + " X9.").c_str());
            EXPECT_EQ(g_NcRunState, NC_RUN_FINISHED);
            EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 5.0);
        }
    }
}

TEST_F(GmCodesTest, GotoStartsTheSequenceSearch)
{
    g_RunFromMemory = 1;
    RunBlock("GOTO 120");
    EXPECT_EQ(g_SequenceSearchNumber, 120);
    g_SequenceSearchNumber = -1;
    RunBlock("IF [#1 GT 0] GOTO 5");
    EXPECT_EQ(g_SequenceSearchNumber, -1);
}

TEST_F(GmCodesTest, SpindleAndScaling)
{
    RunBlock("M03 S1200");
    EXPECT_EQ(g_SpindleState, 1);
    EXPECT_DOUBLE_EQ(g_SpindleSpeed, 1200.0);
    RunBlock("G51 X0 Y0 P2.");
    EXPECT_EQ(g_Transforms.scalingOn, 1);
    EXPECT_EQ(g_Transforms.scalingUniform, 1);
    RunBlock("G01 X10. F100.");
    EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_X], 20.0);
    RunBlock("G50");
    EXPECT_EQ(g_Transforms.scalingOn, 0);
}

TEST_F(GmCodesTest, InchInputStopsTheBlockWithAlarm13)
{
    RunBlock("G21 G01 X10. F100.");  // metric input: what the simulation assumes
    EXPECT_EQ(g_NcAlarmCode, 0);
    EXPECT_DOUBLE_EQ(g_NcMoveEnd.axis[AXIS_X], 10.0);
    RunBlock("G90 G20 X1.");  // an inch program would come out 25.4 times too small: no word is read on
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_INCH_INPUT);
    EXPECT_EQ(g_NcAlarmCode, 13);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 10.0);
    g_NcAlarmCode = NC_ALARM_WORD_OUT_OF_RANGE;  // an alarm already raised stays
    RunBlock("G20");
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_WORD_OUT_OF_RANGE);
}

TEST_F(GmCodesTest, CoordinateWordContextsFromNcText)
{
    RunBlock("G00 X1. Y2. Z30.");
    RunBlock("G28 G91 Z0.");  // the intermediate Z is the current move end Z
    EXPECT_EQ(g_ReferenceReturnKind, 1);
    EXPECT_DOUBLE_EQ(g_ReferenceReturn.intermediatePoint[AXIS_Z], 30.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Z], 30.0);

    RunBlock("G90 G53 X-50.");  // machine coordinates less the active offset
    EXPECT_EQ(g_MachineCoordinateBlock, 1);
    EXPECT_DOUBLE_EQ(g_MachineAxisWords.axis[AXIS_X], -50.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], -50.0 - g_ActiveWorkOffset.axis[AXIS_X]);

    g_IncrementalAxisChars[0] = 'U';
    RunBlock("G90 X10. U0");  // U0 is no axis word
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 10.0);
    RunBlock("U2.5");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 12.5);

    g_MachineKind = 1;
    g_Rotary1Letter = 'A';
    RunBlock("A30.");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_ROTARY1], 30.0);
    g_MachineKind = 0;  // without rotary axes the letter is stepped over
    RunBlock("A45.");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_ROTARY1], 30.0);
}

// The G codes each dialect reads, as codes and ranges of codes ("0-5") and decimal forms ("6.2"), and
// those of them that ask for inches. The recorded numbers of the decimal forms (501 for G50.1 and the
// like) are read as those forms are.
struct DialectTable {
    TestDialect dialect;
    const char* codes;
    const char* inch;
};
const DialectTable kDialectTables[] = {
    {PLAIN,
     "0-5 8-11 15 17-23 25-30 39-44 49-71 73 74 76 80-99 107 132 254 255 501 511 531 536 682 700 "
     "5.1 6.2 7.1 12.1 13.1 43.4 43.5 50.1 51.1 53.1 53.6 54.1 61.1 68.2 91.1",
     "20 70 700"},
    {MAZAK,
     "0-5 8-11 15 17-23 25-30 39-44 49-71 73 74 76 80-99 107 132 254 255 501 511 531 536 682 700 "
     "5.1 6.2 7.1 10.9 12.1 13.1 43.4 43.5 50.1 51.1 53.1 53.6 54.1 61.1 68.2 91.1 122.1 123.1",
     "20 70 700"},
    {SIEMENS,
     "0-4 9 10 17-19 25-30 39-44 49-57 60 64-71 73 74 76 80-99 107 110-112 132 153 254 255 500 501 "
     "601-603 641-645 682 700 710 6.2 7.1 12.1 13.1 43.4 43.5 50.1 51.1 53.1 53.6 54.1 68.2",
     "70 700"},
    {OSP,
     "0-4 9-11 15-21 27-30 39-42 50 51 53 56 61 64-92 94-103 107 119 126 127 132 133 136-138 169 170 254 255 274 "
     "283 284 "
     "353 354 468 469 6.2 7.1",
     "20"},
    {HEIDENHAIN, "0-4 17-19 27-30 39-42 50 51 56 65-92 98 99 107 132 254 255 6.2 7.1", "70"},
};

// The forms of a table ("G5", "G6.2").
std::set<std::string> FormsOf(const char* codes)
{
    std::set<std::string> forms;
    std::istringstream words(codes);
    std::string word;
    while (words >> word) {
        const size_t dash = word.find('-');
        if (dash == std::string::npos) {
            forms.insert("G" + word);
            continue;
        }
        for (int code = std::stoi(word.substr(0, dash)); code <= std::stoi(word.substr(dash + 1)); ++code) {
            forms.insert("G" + std::to_string(code));
        }
    }
    return forms;
}

// 1 when the run named the G code form as not read.
int IsNamedGCode(const std::string& form)
{
    for (int k = 0; k < g_UnreadTextCount; ++k) {
        if (g_UnreadTexts[k].kind == UNREAD_G_CODE && form == g_UnreadTexts[k].key) return 1;
    }
    return 0;
}

// Every G code from G0 to G999, and each with a digit after the point from G0.1 to G199.9, is in the
// dialect's table or named as not read; an inch code of the table stops with the inch alarm.
TEST_F(GmCodesTest, EveryGCodeIsReadOrNamed)
{
    for (const DialectTable& table : kDialectTables) {
        const std::set<std::string> read = FormsOf(table.codes);
        const std::set<std::string> inch = FormsOf(table.inch);
        std::vector<std::string> forms;
        for (int code = 0; code <= 999; ++code) forms.push_back("G" + std::to_string(code));
        for (int code = 0; code <= 199; ++code) {
            for (int digit = 1; digit <= 9; ++digit)
                forms.push_back("G" + std::to_string(code) + "." + std::to_string(digit));
        }
        for (const std::string& form : forms) {
            ResetWithDialect(table.dialect);
            RunBlock(form);
            const int expectRead = read.count(form) == 1;
            ASSERT_EQ(IsNamedGCode(form), !expectRead) << form << " in dialect " << table.dialect;
            const int inchAlarm = g_NcAlarmCode == NC_ALARM_INCH_INPUT;
            EXPECT_EQ(inchAlarm, inch.count(form) == 1) << form << " in dialect " << table.dialect;
        }
    }
}

// A code no dialect reads is named with its arguments, none of which is read; the words before it are.
TEST_F(GmCodesTest, UnreadCodeTakesItsArgumentsAlong)
{
    RunBlock("G01 X5. F100.");
    RunBlock("G01 Y7. G12 I10. D1 F200. X50.");
    ASSERT_EQ(g_UnreadTextCount, 1);
    EXPECT_EQ(g_UnreadTexts[0].kind, UNREAD_G_CODE);
    EXPECT_STREQ(g_UnreadTexts[0].key, "G12");
    EXPECT_STREQ(g_UnreadTexts[0].text, "G12 I10. D1 F200. X50.");
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], 5.0);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_Y], 7.0);
    EXPECT_DOUBLE_EQ(g_FeedValues[0], 100.0);
    char message[128];
    EXPECT_STREQ(FormatUnreadText(g_UnreadTexts[0], 1, message, sizeof message),
                 "Not read (G code G12): G12 I10. D1 F200. X50.");
}

}  // namespace
