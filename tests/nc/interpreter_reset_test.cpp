// The interpreter reset: start values from the controller settings and the control point, the
// program start by the end-of-record character, the length axis by "LENGTH OFFSET TYPE", the head tip
// offset of a lathe, the rotary shortest-route switch and the least-increment rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/compensation_state.h"
#include "nc/coordinate_transforms.h"
#include "nc/cycle_state.h"
#include "nc/heidenhain_cycle.h"
#include "nc/reference_return.h"
#include "nc/work_shifts.h"
#include "nc/interpreter_state.h"
#include "nc/reader_plugin.h"
#include "nc_test_support.h"

namespace {

// Each test starts from ResetNcTestState with the control point at X 10, Y 20, Z 30, which the
// reset turns into start positions. TearDown puts back the globals the tests change (tool lengths,
// lathe flag, rotary letter, base point, stroke limits) before resetting again, so no later test
// inherits them.
class InterpreterResetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetNcTestState();
        g_ControlPoint = AxisPosition{{10.0, 20.0, 30.0, 0.0, 0.0}};
    }
    void TearDown() override
    {
        g_ControlPoint = AxisPosition{};
        g_ToolLength = 0;
        g_CurrentToolLength = 0;
        g_MachineLathe = 0;
        g_Rotary1Letter = ' ';
        g_ToolBasePoint = 0;
        g_CurrentToolLengthRecord = ToolLengthRecord{};
        for (StrokeLimitSet& set : g_StrokeLimits) set = StrokeLimitSet{};
        ResetNcTestState();
    }
};

TEST_F(InterpreterResetTest, StartValuesComeFromTheControllerAndTheControlPoint)
{
    g_InitialPlane = 18;
    g_DecimalPointSetting = DECIMAL_POINT_YES;
    g_ToolCentreModeAtStart = 1;
    g_CuttingOnAtStart = 0;
    g_CycleReturnInitial = 0;
    g_WorkOffsetIndex = 2;
    // Entry 0 adds to the selected entry: the test expects an active X offset of 1 + 100 = 101.
    g_WorkOffsets[0].axis[AXIS_X] = 1.0;
    g_WorkOffsets[2].axis[AXIS_X] = 100.0;
    g_WorkOffsets[2].axis[AXIS_Z] = -50.0;
    // The 120 tool length against the current 100 gives the +20 on Z, so machine Z becomes 30 - 50
    // + 20 = 0.
    g_ToolLength = 120.0;
    g_CurrentToolLength = 100.0f;
    // Left over from an earlier pass.
    g_NcAlarmCode = 4;
    g_SequenceSearchNumber = 30;
    g_CannedCycleCode = 81;
    g_LookaheadCount = 3;
    g_Transforms.scalingOn = 1;
    g_Transforms.mirrorCentre[AXIS_X] = 7.0;
    g_LocalCoordinateShifts[2].axis[AXIS_X] = 5.0;
    g_CannedCycle.peck = 3.0;
    g_CannedCycle.peckReturnG83 = 9.0;
    g_HeidenhainCycleParameters.surface = 5.0;
    g_Compensation.side = 1;
    g_ReferenceReturn.intermediatePoint[AXIS_X] = 40.0;
    g_WorkShifts.g92StartTaken = 1;
    g_WorkShifts.datumShift[AXIS_X] = 2.0;

    // The values set above are settings, stale run state and positions; the checks below show
    // which ones the reset reads and which ones it clears.
    ResetInterpreterState();
    EXPECT_EQ(18, g_PlaneCode);
    // Plane 18 is ZX, so its normal is Y.
    EXPECT_EQ(AXIS_Y, g_PlaneNormalAxis);
    EXPECT_EQ(DECIMAL_POINT_YES, g_DecimalPointMode);
    EXPECT_EQ(1, g_ToolCentreMode);
    EXPECT_EQ(0, g_CutCodeState);
    EXPECT_EQ(0, g_CycleReturnToInitial);
    EXPECT_EQ(0, g_NcAlarmCode);
    // -1 marks both "no sequence search" and "no tool commanded".
    EXPECT_EQ(-1, g_SequenceSearchNumber);
    EXPECT_EQ(-1, g_CommandedToolNumber);
    EXPECT_EQ(80, g_CannedCycleCode);
    EXPECT_EQ(0, g_LookaheadCount);
    EXPECT_EQ(0, g_Transforms.scalingOn);
    // Every record of the run's state is put back by its reset.
    EXPECT_EQ(0.0, g_Transforms.mirrorCentre[AXIS_X]);
    EXPECT_EQ(0.0, g_CannedCycle.peck);
    // The G83 peck return goes back to the configured g_PeckReturnG83, not to zero.
    EXPECT_EQ(g_PeckReturnG83, g_CannedCycle.peckReturnG83);
    EXPECT_EQ(0.0, g_HeidenhainCycleParameters.surface);
    EXPECT_EQ(0, g_Compensation.side);
    EXPECT_EQ(0.0, g_ReferenceReturn.intermediatePoint[AXIS_X]);
    EXPECT_EQ(0, g_WorkShifts.g92StartTaken);
    EXPECT_EQ(0.0, g_WorkShifts.datumShift[AXIS_X]);
    // The datum base takes the active offset of 101, not entry 2 alone.
    EXPECT_DOUBLE_EQ(101.0, g_WorkShifts.datumBase.axis[AXIS_X]);  // the run's active work offset
    EXPECT_EQ(0.0, g_LocalCoordinateShifts[2].axis[AXIS_X]);
    EXPECT_EQ(NC_RUN_READING, g_NcRunState);
    EXPECT_EQ(2, g_StartWorkOffset);
    EXPECT_DOUBLE_EQ(101.0, g_ActiveWorkOffset.axis[AXIS_X]);
    EXPECT_DOUBLE_EQ(101.0, g_RunStartActiveWorkOffset.axis[AXIS_X]);
    EXPECT_DOUBLE_EQ(100.0, g_RunStartWorkOffsets[2].axis[AXIS_X]);
    // The NC positions are the control point itself, in work coordinates; the offset shows up only
    // in the machine positions below.
    for (const AxisPosition* p : {&g_NcTargetPosition, &g_NcCommandedPosition, &g_NcMoveEnd, &g_NcStartPoint}) {
        EXPECT_DOUBLE_EQ(10.0, p->axis[AXIS_X]);
        EXPECT_DOUBLE_EQ(30.0, p->axis[AXIS_Z]);
    }
    // Machine position: control point + active offset, plus the length difference on Z.
    for (const AxisPosition* p : {&g_MachinePosition, &g_RunStartMachinePosition, &g_MachineAxisWords}) {
        EXPECT_DOUBLE_EQ(111.0, p->axis[AXIS_X]);
        EXPECT_DOUBLE_EQ(20.0, p->axis[AXIS_Y]);
        EXPECT_DOUBLE_EQ(30.0 - 50.0 + 20.0, p->axis[AXIS_Z]);
    }
    // The fixture does not clear the work offsets, so this test clears them itself.
    for (AxisPosition& entry : g_WorkOffsets) entry = AxisPosition{};
}

TEST_F(InterpreterResetTest, ProgramStartDependsOnTheEndOfRecordCharacter)
{
    // With a blank end-of-record character the program counts as started at once; with '%' it
    // waits for that character.
    g_EndOfRecordChar = ' ';
    ResetInterpreterState();
    EXPECT_EQ(1, g_ProgramStarted);
    g_EndOfRecordChar = '%';
    ResetInterpreterState();
    EXPECT_EQ(0, g_ProgramStarted);
}

TEST_F(InterpreterResetTest, RepeatedResetsGiveOneStateAndKeepTheLookaheadArrays)
{
    ResetInterpreterState();
    // The lookahead arrays are allocated once and kept by later resets, so these pointers must
    // stay the same.
    int* kinds = g_LookaheadKinds;
    double* values = g_LookaheadValues;
    ASSERT_NE(nullptr, kinds);
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(LOOKAHEAD_INITIAL_CAPACITY, g_LookaheadCapacity);
    const AxisPosition target = g_NcTargetPosition;
    const int plane = g_PlaneCode;
    ResetInterpreterState();
    ResetInterpreterState();
    EXPECT_EQ(kinds, g_LookaheadKinds);
    EXPECT_EQ(values, g_LookaheadValues);
    // memcmp compares the bytes, so any difference in a coordinate, however small, fails the test.
    EXPECT_EQ(0, std::memcmp(&target, &g_NcTargetPosition, sizeof target));
    EXPECT_EQ(plane, g_PlaneCode);
}

TEST_F(InterpreterResetTest, LengthAxisFollowsTheLengthOffsetType)
{
    // Plane 19 is YZ, whose normal is X; type 1 takes that normal.
    g_InitialPlane = 19;
    g_LengthOffsetType = 1;  // FANUC-B: the normal of the start plane
    ResetInterpreterState();
    EXPECT_EQ(AXIS_X, g_ToolAxisIndex);
    g_LengthOffsetType = 2;  // FANUC-C: Z whatever the plane
    ResetInterpreterState();
    EXPECT_EQ(AXIS_Z, g_ToolAxisIndex);
    g_LengthOffsetType = 0;  // FANUC-A: the normal axis of the routed axis letters
    g_AxisOrderNormal = AXIS_Y;
    ResetInterpreterState();
    EXPECT_EQ(AXIS_Y, g_ToolAxisIndex);
}

TEST_F(InterpreterResetTest, LatheWithAutomaticToolOffsetStartsLessTheHeadTipOffset)
{
    g_MachineLathe = 1;
    g_AutomaticToolOffset = 1;
    g_Rotary1Letter = 'B';
    g_ToolBasePoint = TOOL_BASE_LENGTH_TOP;
    g_CurrentToolLengthRecord.lengths[0] = 50.0f;
    g_ControlPoint.axis[AXIS_ROTARY1] = 60.0;
    g_WorkOffsets[1].axis[AXIS_ROTARY1] = 30.0;  // the angle is control point + offset: 90 degrees
    ResetInterpreterState();
    EXPECT_EQ(1, g_LatheModeOn);
    EXPECT_DOUBLE_EQ(50.0, g_ToolLengthOffset);
    // At 90 degrees the whole 50 tool length lies along X and none along Z, so the X target is 10
    // - 50 = -40 and Z stays 30.
    EXPECT_NEAR(50.0, g_HeadTipOffset[0], 1e-9);
    EXPECT_NEAR(0.0, g_HeadTipOffset[2], 1e-9);
    EXPECT_NEAR(10.0 - 50.0, g_NcTargetPosition.axis[AXIS_X], 1e-9);
    EXPECT_NEAR(30.0, g_NcTargetPosition.axis[AXIS_Z], 1e-9);
    EXPECT_DOUBLE_EQ(g_NcTargetPosition.axis[AXIS_X], g_NcCommandedPosition.axis[AXIS_X]);
    EXPECT_DOUBLE_EQ(20.0, g_NcTargetPosition.axis[AXIS_Y]);
    g_WorkOffsets[1] = AxisPosition{};
    g_AutomaticToolOffset = 0;
}

TEST_F(InterpreterResetTest, ToolZeroBecomesUndefinedUnlessThePluginGaveTheTools)
{
    const int savedMax = g_MaxMagazine;
    // The tool arrays are allocated only if no earlier test allocated them; g_MaxMagazine is
    // restored at the end.
    if (g_ToolTable == nullptr) {
        g_MaxMagazine = 10;
        AllocateToolArrays();
    }
    ASSERT_NE(nullptr, g_ToolTable);
    g_ToolTable[0].type = TOOL_BALL;
    g_ToolLengths[0] = 5.0f;
    g_FileToolsFromPlugin = 1;
    // With plugin tools, tool 0 keeps its entries through the reset; without them, the reset
    // writes the undefined values checked below.
    ResetInterpreterState();
    EXPECT_EQ(TOOL_BALL, g_ToolTable[0].type);
    g_FileToolsFromPlugin = 0;
    ResetInterpreterState();
    EXPECT_EQ(-1, g_ToolTable[0].type);
    EXPECT_EQ(-1, g_ToolPenTable[0]);
    EXPECT_FLOAT_EQ(-0.0123f, g_ToolLengths[0]);
    EXPECT_EQ(0, g_ArborTable[0].used);
    EXPECT_EQ(0, g_ToolLengthTable[0].kind);
    g_MaxMagazine = savedMax;
}

TEST_F(InterpreterResetTest, ShortestRouteOfAFullTurnRotary)
{
    // Rotary 1 spans 0 to 360, a full turn, and rotary 2 spans -90 to 90, which is not one; so the
    // M126 call turns on the shortest route for rotary 1 only.
    g_StrokeLimits[0].range[2 * AXIS_ROTARY1] = 0.0;
    g_StrokeLimits[0].range[2 * AXIS_ROTARY1 + 1] = 360.0;
    g_StrokeLimits[0].range[2 * AXIS_ROTARY2] = -90.0;
    g_StrokeLimits[0].range[2 * AXIS_ROTARY2 + 1] = 90.0;
    g_Rotary1ShortestSetting = 0;
    CheckRotaryTurnOver360(1);  // M126
    EXPECT_EQ(1, g_Rotary1Shortest);
    EXPECT_EQ(0, g_Rotary2Shortest);
    g_DialectHeidenhain = 1;
    ResetInterpreterState();  // the reset ends it for HEIDENHAIN
    EXPECT_EQ(0, g_Rotary1Shortest);
    g_Rotary1ShortestSetting = 1;
    g_Rotary1Shortest = 1;
    // With the setting at 1 the shortest route is configured, and M127 leaves it on.
    CheckRotaryTurnOver360(0);  // M127 does not end a configured shortest route
    EXPECT_EQ(1, g_Rotary1Shortest);
    // These restore the shortest-route globals, since TearDown does not reset them.
    g_Rotary1ShortestSetting = 0;
    g_Rotary1Shortest = 0;
}

TEST_F(InterpreterResetTest, ToIntegerUnitsRoundsHalfAwayFromZero)
{
    // An increment of 1000 means units of 0.001: 0.0005 becomes 0.5, which rounds away from zero
    // to 1, and -0.0004 becomes -0.4, which rounds to 0.
    g_InputIncrement = 1000;
    EXPECT_EQ(1, ToIntegerUnits(0.0005));
    EXPECT_EQ(-1, ToIntegerUnits(-0.0005));
    EXPECT_EQ(0, ToIntegerUnits(-0.0004));
    EXPECT_EQ(0, ToIntegerUnits(0.0));
    // 12.3456 * 1000 = 12345.6, which rounds to 12346.
    EXPECT_EQ(12346, ToIntegerUnits(12.3456));
    // NaN gives 0, and a value past the int range is clamped to 2147483647.
    EXPECT_EQ(0, ToIntegerUnits(std::nan("")));
    EXPECT_EQ(2147483647, ToIntegerUnits(1e300));
}

}  // namespace
