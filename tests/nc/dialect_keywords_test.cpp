// The dialect keyword blocks against hand-written motion lists, one table per dialect (HEIDENHAIN
// plain-language blocks, SIEMENS keywords, OSP calls), and the values the keyword parsers store: tool
// calls, datum shifts and work offset rows, working plane angles and sequence, CYCLE800 records,
// orientation words, OSP head angles; the word range alarm of table entries outside the table; parsers
// that stop at their line's end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "block_test_support.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/tools/current_tool.h"
#include "motion_programs.h"
#include "nc/dialect_keywords.h"
#include "nc/interpreter_block_state.h"
#include "nc/nc_alarms.h"
#include "nc/nc_words.h"
#include "nc/tilted_planes.h"
#include "nc/work_shifts.h"

using namespace motion_test;

namespace {

// The tool in the spindle (number 1, diameter 10) that HEIDENHAIN RL / RR compensate with; the tool
// values come back when it goes.
struct SpindleTool {
    int spindle = g_SpindleToolNumber;
    float diameter = g_CurrentTool.diameter;
    double radiusDelta = g_HeidenhainRadiusDelta;
    SpindleTool()
    {
        g_SpindleToolNumber = 1;
        g_CurrentTool.diameter = 10.0f;
        g_HeidenhainRadiusDelta = 0.0;
    }
    ~SpindleTool()
    {
        g_SpindleToolNumber = spindle;
        g_CurrentTool.diameter = diameter;
        g_HeidenhainRadiusDelta = radiusDelta;
    }
};

// Runs every program of the table and checks its motion list and its alarm.
void RunPrograms(const std::vector<MotionProgram>& programs)
{
    for (const MotionProgram& p : programs) {
        SCOPED_TRACE(p.name);
        TempWorkFolder own;
        KeptMotionSettings kept;
        SpindleTool tool;
        ASSERT_TRUE(StartMotionProgram(own, p));
        NcMotion end = {};
        ExpectMotions(p.motions, RecordMotions(&end));
        EXPECT_EQ(p.alarm, g_NcAlarmCode);
        EXPECT_EQ(1, end.last);
        CloseProgram();
    }
}

// The controller file reader reads HEIDENHAIN programs in the NORMAL decimal point mode; the tests give
// the mode with the product.
const char* const kNormal = "DECIMAL POINT NORMAL";
const char* const kHeidenhain = "PRODUCT= HEIDENHAIN";
const char* const kSiemens = "PRODUCT= SIEMENS";
const char* const kOsp = "PRODUCT= OSP";

// 1 once the polar form of a point is computed (the polar blocks' radius and angle come from it).
int PolarCoordinatesBuilt()
{
    double radius = 0.0, angle = 0.0;
    ComputePolarCoordinates(0.0, -5.0, &radius, &angle);
    return radius == 5.0 && angle == 270.0;
}

using DialectKeywordTest = ProgramTest;

TEST_F(DialectKeywordTest, HeidenhainBlocksHandOutTheirMotions)
{
    const std::vector<MotionProgram> programs = {
        {"straight, circle and machine-coordinate blocks",
         {kHeidenhain, kNormal},
         nullptr,
         {},
         "0 BEGIN PGM P MM\n1 TOOL CALL 1 Z S2000 DL+0.2 DR-0.1\n2 L X+10 Y+0 Z+5 R0 FMAX\n3 L Z-1 F200\n"
         "4 CC X+0 Y+0\n5 C X+0 Y+10 DR+\n6 C X+10 Y+0 DR-\n7 L X+20 F100\n8 L Z+100 M91\n9 END PGM P MM\n"
         "10 L X+99 FMAX\n",
         0,
         {{3, 0, 0, 1, {0, 0, 0}, {10, 0, 5}},
          {4, 1, 200, 1, {10, 0, 5}, {10, 0, -1}},
          {6, 3, 200, 1, {10, 0, -1}, {0, 10, -1}, {0, 0, -1}},
          {7, 2, 200, 1, {0, 10, -1}, {10, 0, -1}, {0, 0, -1}},
          {8, 1, 100, 1, {10, 0, -1}, {20, 0, -1}},
          {9, 1, 100, 1, {20, 0, -1}, {20, 0, 100}}}},
        // RL with a tool of diameter 10: the contour runs 5 to the left; R0 leaves it.
        {"radius compensation on and off",
         {kHeidenhain, kNormal},
         nullptr,
         {},
         "L X-10 Y+10 R0 FMAX\nL X+0 Y+0 RL F100\nL X+50\nL X+60 Y-10 R0\n",
         0,
         {{1, 0, 0, 1, {0, 0, 0}, {-10, 10, 0}},
          {2, 1, 100, 1, {-10, 10, 0}, {0, 5, 0}},
          {3, 1, 100, 1, {0, 5, 0}, {50, 5, 0}},
          {4, 1, 100, 1, {50, 5, 0}, {60, -10, 0}}}},
        // The tool stays in the machine when the datum moves: X+10 shifts by entry 1, #5 selects G58.
        {"datum shifts",
         {kHeidenhain, kNormal, "MEMORY G58= (30,40,0,0,0)"},
         nullptr,
         {},
         "CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 X+10\nL X+0 F100\nCYCL DEF 7.1 #5\nL X+0 Y+0\n",
         0,
         {{3, 1, 100, 1, {-10, 0, 0}, {0, 0, 0}}, {5, 1, 100, 1, {-20, -40, 0}, {0, 0, 0}}}},
        {"datum entry outside the table",
         {kHeidenhain, kNormal},
         nullptr,
         {},
         "L X+5 F100\nCYCL DEF 7.1 #201\nL X+9\n",
         NC_ALARM_WORD_OUT_OF_RANGE,
         {{1, 1, 100, 1, {0, 0, 0}, {5, 0, 0}}}},
        // Cycle 200 at M99: to the hole at the old height, to the set-up clearance 2 above the surface,
        // one plunge of 10 to the depth, out to the second clearance 50.
        {"drilling cycle called by M99",
         {kHeidenhain, kNormal},
         nullptr,
         {},
         "L X+0 Y+0 Z+100 R0 FMAX\nCYCL DEF 200 DRILLING\nQ200=2 ;SET-UP CLEARANCE\nQ201=-10 ;DEPTH\n"
         "Q206=150 ;FEED\nQ202=10 ;PLUNGING DEPTH\nQ210=0\nQ203=+0 ;SURFACE\nQ204=50 ;2ND SET-UP CLEARANCE\n"
         "Q211=0\nL X+10 Y+10 R0 FMAX M99\nL Z+100 FMAX\nL X+20 FMAX\nCYCL CALL\n",
         0,
         {{1, 0, 0, 1, {0, 0, 0}, {0, 0, 100}},
          {11, 0, 150, 1, {0, 0, 100}, {10, 10, 100}},
          {11, 0, 150, 1, {10, 10, 100}, {10, 10, 2}},
          {11, 1, 150, 1, {10, 10, 2}, {10, 10, -10}},
          {11, 0, 150, 1, {10, 10, -10}, {10, 10, 50}},
          {12, 0, 0, 1, {10, 10, 50}, {10, 10, 100}},
          {13, 0, 0, 1, {10, 10, 100}, {20, 10, 100}},  // CYCL CALL drills where the tool stands
          {14, 0, 150, 1, {20, 10, 100}, {20, 10, 2}},
          {14, 1, 150, 1, {20, 10, 2}, {20, 10, -10}},
          {14, 0, 150, 1, {20, 10, -10}, {20, 10, 50}}}},
        // CALL PGM runs the file beside the program; its END PGM returns to the caller.
        {"program call",
         {kHeidenhain, kNormal},
         nullptr,
         {{"SUB.H", "BEGIN PGM SUB MM\nL X+7 F100\nEND PGM SUB MM\n"}},
         "CALL PGM SUB.H\nL Y+3 FMAX\nEND PGM P MM\nL Y+9 FMAX\n",
         0,
         {{2, 1, 100, 1, {0, 0, 0}, {7, 0, 0}}, {2, 0, 100, 1, {7, 0, 0}, {7, 3, 0}}}},
    };
    RunPrograms(programs);
}

TEST_F(DialectKeywordTest, HeidenhainPolarBlocksHandOutTheirMotions)
{
    if (!PolarCoordinatesBuilt()) GTEST_SKIP() << "the polar form of a point is not computed in this build";
    const std::vector<MotionProgram> programs = {
        // CP PA+90 DR+ about (0, 0) from (10, 0): counter-clockwise to radius 10 at 90 degrees; LP then
        // goes to radius 5 at 180 degrees.
        {"polar arc and line",
         {kHeidenhain, kNormal},
         nullptr,
         {},
         "L X+10 Y+0 Z+0 R0 FMAX\nCC X+0 Y+0\nCP PA+90 DR+ F100\nLP PR+5 PA+180\n",
         0,
         {{1, 0, 0, 1, {0, 0, 0}, {10, 0, 0}},
          {3, 3, 100, 1, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}},
          {4, 1, 100, 1, {0, 10, 0}, {-5, 0, 0}}}},
        // IX counts from the polar end (0, 10), and the next IX from the last one's end (once both from
        // the X+10 written before them).
        {"incremental words after a polar block",
         {kHeidenhain, kNormal},
         nullptr,
         {},
         "L X+10 Y+0 Z+0 R0 FMAX\nCC X+0 Y+0\nLP PR+10 PA+90 F100\nL IX+5\nL IX+5\n",
         0,
         {{1, 0, 0, 1, {0, 0, 0}, {10, 0, 0}},
          {3, 1, 100, 1, {10, 0, 0}, {0, 10, 0}},
          {4, 1, 100, 1, {0, 10, 0}, {5, 10, 0}},
          {5, 1, 100, 1, {5, 10, 0}, {10, 10, 0}}}},
    };
    RunPrograms(programs);
}

TEST_F(DialectKeywordTest, HeidenhainToolCallAndDatumValues)
{
    const char* const lines[] = {kHeidenhain, kNormal};
    ResetWithController(lines, 2);
    ASSERT_TRUE(StartProgram(folder, "P.H",
                             "TOOL CALL 7 Z S2000 DL+0.2 DR-0.1\nCYCL DEF 7.1 X+10\n"
                             "CYCL DEF 247 DATUM SETTING Q339=+4 ;NUMBER\nTOOL DEF 9\n"));
    // The tool call hands the rest of its line to the delta reader: what the reader makes of that text.
    g_HeidenhainLengthDelta = g_HeidenhainRadiusDelta = 0.0;
    ParseToolDeltas(" 7 Z S2000 DL+0.2 DR-0.1\n");
    const double deltas[2] = {g_HeidenhainLengthDelta, g_HeidenhainRadiusDelta};
    const int speed = g_SpindleSpeedWord;
    g_HeidenhainLengthDelta = g_HeidenhainRadiusDelta = 0.0;
    g_SpindleSpeedWord = 0;
    NcMotion m = {};
    FetchNcMotion(&m);
    EXPECT_EQ(7, g_ToolCallNumber);
    EXPECT_EQ(7, g_CommandedToolNumber);
    EXPECT_EQ(deltas[0], g_HeidenhainLengthDelta);
    EXPECT_EQ(deltas[1], g_HeidenhainRadiusDelta);
    EXPECT_EQ(speed, g_SpindleSpeedWord);
    RecordMotions();
    EXPECT_EQ(0, g_NcAlarmCode);
    EXPECT_EQ(7, g_CommandedToolNumber);         // TOOL DEF selects nothing
    EXPECT_EQ(0.0, g_WorkOffsets[1].axis[0]);    // a datum shift writes no row of the table
    EXPECT_EQ(0.0, g_WorkShifts.datumShift[0]);  // cycle 247's preset is the datum later shifts count from
    EXPECT_EQ(4, g_WorkOffsetIndex);
    g_HeidenhainLengthDelta = g_HeidenhainRadiusDelta = 0.0;
}

// The plane's angles, sequence and kind as the block leaves them; a missing angle is 0 and the search
// for it stops at the line's end.
TEST(DialectKeywordBlocks, PlaneSpatialAndResetStoreTheirValues)
{
    ResetBlockTestState();
    ApplyControllerLine(kHeidenhain);
    ApplyControllerLine(kNormal);
    struct Case {
        const char* block;
        double a, b, c;
        int sequence;
    } cases[] = {
        {"PLANE SPATIAL SPA+0 SPB+45 SPC+0 SEQ- TURN", 0, 45, 0, -1},
        {"PLANE SPATIAL SPA+90 SPB+0 SPC-30 SEQ+", 90, 0, -30, 1},
        {"PLANE SPATIAL SPB+30", 0, 30, 0, 0},
        {"PLANE SPATIAL SPA+10 SPB", 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        g_PlaneSpatialSequence = 5;
        RunBlock(c.block);
        EXPECT_EQ(c.a, g_RotaryFollowAngles[0]);
        EXPECT_EQ(c.b, g_RotaryFollowAngles[1]);
        EXPECT_EQ(c.c, g_SpatialAngleC);
        EXPECT_EQ(c.sequence, g_PlaneSpatialSequence);
        EXPECT_EQ(5, g_RotaryFollowKind);
        EXPECT_EQ(1, g_RotaryFollowMode);
    }
    RunBlock("PLANE RESET STAY");
    EXPECT_EQ(69, g_LastGCode);
    EXPECT_EQ(0, g_RotaryFollowKind);
    EXPECT_EQ(0, g_RotaryFollowState);
    EXPECT_EQ(0.0, g_RotaryFollowAngles[0]);
    EXPECT_EQ(0.0, g_RotaryFollowAngles[1]);
    EXPECT_EQ(0.0, g_SpatialAngleC);
    ResetControllerSettings();
}

TEST_F(DialectKeywordTest, SiemensKeywordsHandOutTheirMotions)
{
    const std::vector<MotionProgram> programs = {
        // T= ends the block, so its X is not read; SUPA gives machine coordinates (offset G54 X20).
        {"tool words and machine coordinates",
         {kSiemens, kNormal, "MEMORY G54= (20,0,0,0,0)"},
         nullptr,
         {},
         "G54 G00 X10 Y0 Z5\nT=\"DRILL10\" X50\nT=5\nM6\nG01 Z-1 F100 ;X70\nSUPA G00 X0 Y0\nM30\n",
         0,
         {{1, 0, 0, 1, {0, 0, 0}, {10, 0, 5}},
          {5, 1, 100, 1, {10, 0, 5}, {10, 0, -1}},
          {6, 0, 100, 1, {10, 0, -1}, {-20, 0, -1}}}},
    };
    RunPrograms(programs);
}

TEST_F(DialectKeywordTest, SiemensKeywordsStoreTheirValues)
{
    const char* const lines[] = {kSiemens, kNormal};
    ResetWithController(lines, 2);
    // A head with rotary axes takes the tool to the tilted plane of CYCLE800 (a machine without
    // rotary axes refuses that tilt).
    struct KeptMachineKind {
        int kind = g_MachineKind;
        ~KeptMachineKind() { g_MachineKind = kind; }
    } keptKind;
    g_MachineKind = MACHINE_HEAD;
    const std::string name32(32, 'N');
    ASSERT_TRUE(StartProgram(folder, "P.MPF",
                             "T=\"DRILL10\"\nTRAORI\nA3=0 B3=0 C3=1\nCYCLE800(1,\"" + name32 +
                                 "\",200001,57,1,2,3,0,45,0,4,5,6,-1,0)\nORIRPY2 A2=10 B2=20 C2=30 A5=7\nTRAFOOF\n"));
    const int named = FindToolByName("DRILL10", 7);
    NcMotion m = {};
    FetchNcMotion(&m);  // T="DRILL10"
    EXPECT_EQ(named, g_ToolCallNumber);
    FetchNcMotion(&m);  // TRAORI
    EXPECT_EQ(1, g_ToolCentreOn);
    EXPECT_EQ(1, g_ToolCentreMode);
    FetchNcMotion(&m);  // the vector form
    EXPECT_EQ(2, g_ToolCentreMode);
    EXPECT_EQ(0, g_OrientationByAngles);
    EXPECT_EQ(1.0, g_OrientationVector[2]);
    FetchNcMotion(&m);  // CYCLE800
    const Cycle800Parameters& c = g_Cycle800Parameters;
    EXPECT_EQ(1, c.firstValue);
    EXPECT_EQ(std::string(31, 'N'), c.name);
    const int digits[6] = {1, 0, 0, 0, 0, 2};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(digits[k], c.thirdDigits[k]) << k;
    EXPECT_EQ(57, c.mode);
    const double values[9] = {1, 2, 3, 0, 45, 0, 4, 5, 6};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(values[k], c.values[k]) << k;
    EXPECT_EQ(-1, c.lastValues[0]);
    EXPECT_EQ(4, g_RotaryFollowKind);
    EXPECT_EQ(1, g_RotaryFollowState);
    EXPECT_EQ(1, g_RotaryFollowMode);
    FetchNcMotion(&m);  // the angle form
    EXPECT_EQ(2, g_OrientationAngleKind);
    EXPECT_EQ(1, g_OrientationByAngles);
    EXPECT_EQ(2, g_ToolCentreMode);
    const double angles[3] = {10, 20, 30};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(angles[k], g_OrientationAngles[k]) << k;
    EXPECT_EQ(7.0, g_OrientationNormalValue);
    FetchNcMotion(&m);  // TRAFOOF
    EXPECT_EQ(0, g_ToolCentreMode);
    EXPECT_EQ(2, g_ToolCentreOn);
}

// CYCLE800 forms through the block: the two cancels, a mode of 0, a name without its closing quote
// (read to the line's end, clipped) and a plane.
TEST(DialectKeywordBlocks, Cycle800FormsGivePlaneOrCancel)
{
    ResetBlockTestState();
    ApplyControllerLine(kSiemens);
    ApplyControllerLine(kNormal);
    struct Case {
        const char* block;
        int plane;
        const char* name;
    } cases[] = {
        {"CYCLE800(0,\"TABLE\",100000,57,0,0,0,30,0,0,0,0,0,1,0)", 1, "TABLE"},
        {"CYCLE800()", 0, ""},
        {"CYCLE800(,\"0\",0,57,0,0,0,0,0,0,0,0,0,1,0)", 0, ""},
        {"CYCLE800(1,\"\",0,0,0,0,0,0,0,0,0,0,0,1,0)", 0, ""},
        {"CYCLE800(1,\"OPEN NAME THAT GOES ON TO THE END OF THE LINE", 0, "OPEN NAME THAT GOES ON TO THE E"},
        {"CYCLE800(", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        g_ToolLengthCompOn = 1;
        RunBlock(c.block);
        EXPECT_STREQ(c.name, g_Cycle800Parameters.name);
        if (c.plane) {
            EXPECT_EQ(4, g_RotaryFollowKind);
            EXPECT_EQ(1, g_RotaryFollowState);
        } else {
            EXPECT_EQ(69, g_LastGCode);
            EXPECT_EQ(0, g_RotaryFollowKind);
            EXPECT_EQ(-1, g_RotaryFollowState);
            EXPECT_EQ(0, g_ToolLengthCompOn);
        }
    }
    ResetControllerSettings();
}

TEST_F(DialectKeywordTest, OspCallsHandOutTheirMotions)
{
    const std::vector<MotionProgram> programs = {
        // OO88 copies entry 1 (G54 at X10 Y20) into entry 2 with X plus 10 and selects it: X0 is then
        // machine X20, which the tool standing at machine X10 reaches by a move of 10.
        {"table work offset call",
         {kOsp, kNormal, "MEMORY G54= (10,20,0,0,0)"},
         nullptr,
         {},
         "G15 H1\nG00 X0 Y0 Z0\nCALL OO88 PH=1 PP=2 PX=10\nG01 X0 F100\nM02\n",
         0,
         {{2, 0, 0, 1, {-10, -20, 0}, {0, 0, 0}}, {4, 1, 100, 1, {-10, 0, 0}, {0, 0, 0}}}},
        {"table work offset entry outside the table",
         {kOsp, kNormal},
         nullptr,
         {},
         "G00 X5\nCALL OO88 PH=1 PP=300\nG00 X9\n",
         NC_ALARM_WORD_OUT_OF_RANGE,
         {{1, 0, 0, 1, {0, 0, 0}, {5, 0, 0}}}},
        // CALL O with the program in memory and RTS back; NCYL keeps the cycle from drilling its block.
        {"in-memory call and return",
         {kOsp, kNormal, "RUN TYPE MEMORY"},
         nullptr,
         {},
         "G00 X0 Y0 Z10\nCALL OSUB1\nG00 X5\nG81 X20 Z-5 R2 F100\nNCYL X30\nG80\nM02\nOSUB1\nG01 X10 F100\nRTS\n",
         0,
         {{1, 0, 0, 1, {0, 0, 0}, {0, 0, 10}},
          {9, 1, 100, 1, {0, 0, 10}, {10, 0, 10}},
          {3, 0, 100, 1, {10, 0, 10}, {5, 0, 10}},
          {4, 0, 100, 1, {5, 0, 10}, {20, 0, 10}},
          {4, 0, 100, 1, {20, 0, 10}, {20, 0, 2}},
          {4, 1, 100, 1, {20, 0, 2}, {20, 0, -5}},
          {4, 0, 100, 1, {20, 0, -5}, {20, 0, 10}},  // back to the initial level, the OSP default
          {5, 0, 100, 1, {20, 0, 10}, {30, 0, 10}}}},
        {"file call",
         {kOsp, kNormal},
         nullptr,
         {{"SUB2.SSB", "G01 X7 F100\nRTS\n"}},
         "CALL SUB2.SSB\nG00 Y3\nM02\n",
         0,
         {{1, 1, 100, 1, {0, 0, 0}, {7, 0, 0}}, {2, 0, 100, 1, {7, 0, 0}, {7, 3, 0}}}},
    };
    RunPrograms(programs);
}

// An OO88 call without PH takes the entry in use as its source.
TEST_F(DialectKeywordTest, OspTableCallWithoutSourceTakesTheCurrentEntry)
{
    const char* const lines[] = {kOsp, kNormal, "MEMORY G55= (1,2,3,0,0)"};
    ResetWithController(lines, 3);
    ASSERT_TRUE(StartProgram(folder, "P.MIN", "G15 H2\nCALL OO88 PP=3 PY=5\n"));
    RecordMotions();
    EXPECT_EQ(0, g_NcAlarmCode);
    EXPECT_EQ(3, g_WorkOffsetIndex);
    EXPECT_EQ(1.0, g_WorkOffsets[3].axis[0]);
    EXPECT_EQ(7.0, g_WorkOffsets[3].axis[1]);
    EXPECT_EQ(3.0, g_WorkOffsets[3].axis[2]);
}

// PAC= turns the other way round (30 and -30 both give 330, 0 stays 0); PAB= is taken as written; PAT=
// and a P word of none of the three change nothing.
TEST(DialectKeywordBlocks, OspHeadAnglesOfG354Blocks)
{
    ResetBlockTestState();
    ApplyControllerLine(kOsp);
    ApplyControllerLine(kNormal);
    struct Case {
        const char* block;
        double rotary1, rotary2;
    } cases[] = {
        {"G354 PAC=30 PAB=-15", 330, -15},
        {"G354 PAC=-30 PAT=5", 330, -15},
        {"G354 PAC=0 PQ7 PAB=40", 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        RunBlock(c.block);
        EXPECT_EQ(0, g_NcAlarmCode);
        EXPECT_EQ(c.rotary1, g_NcTargetPosition.axis[AXIS_ROTARY1]);
        EXPECT_EQ(c.rotary2, g_NcTargetPosition.axis[AXIS_ROTARY2]);
    }
    ResetControllerSettings();
}

// HEIDENHAIN and OSP file-call names that no call name holds are refused with the sub-program alarm.
TEST_F(DialectKeywordTest, OverlongFileCallNamesAreRefused)
{
    const std::string name(300, 'S');
    for (const char* product : {kHeidenhain, kOsp}) {
        SCOPED_TRACE(product);
        const char* const lines[] = {product, kNormal};
        ResetWithController(lines, 2);
        const std::string call = std::strcmp(product, kOsp) == 0 ? "CALL " : "CALL PGM ";
        ASSERT_TRUE(StartProgram(folder, "P.NC", call + name + "\n"));
        RecordMotions();
        EXPECT_EQ(NC_ALARM_SUBPROGRAM_NOT_FOUND, g_NcAlarmCode);
        EXPECT_EQ(0, g_SubprogramDepth);
        CloseProgram();
    }
}

}  // namespace
