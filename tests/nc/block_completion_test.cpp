// Block completion: arc centre, sweep and length from a radius or I/J/K, the radius tolerance alarm,
// full circles, the zero-feed alarm, the G68.2 tilted plane and its work offset rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "block_test_support.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/forward_kinematics.h"
#include "nc/block_completion.h"
#include "nc/coordinate_transforms.h"
#include "nc/block_state.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarms.h"
#include "nc/reader_plugin.h"
#include "tests/machine_setup/machine/kinematics_test_support.h"

namespace {

// Interpreter, transform and alarm state are globals shared by every test, so each test starts
// from ResetBlockTestState and ends with it again.
class BlockCompletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetBlockTestState();
        g_DecimalPointMode = DECIMAL_POINT_NORMAL;  // words as written
    }
    void TearDown() override
    {
        // Some tests set a machine kind and A and C as rotary letters; clearing them here keeps
        // later tests from reading A and C words as rotary axes.
        g_MachineKind = 0;
        g_Rotary1Letter = g_Rotary2Letter = ' ';
        ResetBlockTestState();
    }
};

TEST_F(BlockCompletionTest, HalfCircleFromARadius)
{
    // Starting from the origin, the chord to (10, 0) is 10, exactly twice R, so the centre is the
    // chord midpoint (5, 0). The sweep is π and the length is R·π = 5π. The checked X components
    // of the start and end directions, -1 and +1, are the unit vectors from that centre to the
    // start and to the end.
    RunBlock("G02 X10 Y0 R5");
    EXPECT_DOUBLE_EQ(g_ArcCentre[0], 5.0);
    EXPECT_DOUBLE_EQ(g_ArcCentre[1], 0.0);
    // Here g_FeedValues[1] carries the arc's sweep angle in radians.
    EXPECT_DOUBLE_EQ(g_FeedValues[1], M_PI);
    EXPECT_DOUBLE_EQ(g_ArcLength, 5.0 * M_PI);
    EXPECT_DOUBLE_EQ(g_ArcStartDirection[0], -1.0);
    EXPECT_DOUBLE_EQ(g_ArcEndDirection[0], 1.0);
    EXPECT_DOUBLE_EQ(g_ArcNormal[2], 1.0);
    EXPECT_EQ(g_NcAlarmCode, 0);
}

TEST_F(BlockCompletionTest, NegativeRadiusGivesTheLongArc)
{
    // Chord 10 and |R| 7 put the centre sqrt(49 - 25) = sqrt(24) ≈ 4.90 off the chord midpoint.
    // The sign of R picks the long arc (sweep above π) or the short one, and G02 or G03 picks the
    // side. Together they give the four centre signs, while the start radius stays 7 in every
    // case.
    struct Case {
        const char* text;
        bool longArc;
        double centreY;
    } cases[] = {{"G02 X10 Y0 R-7", true, std::sqrt(24.0)},
                 {"G02 X10 Y0 R7", false, -std::sqrt(24.0)},
                 {"G03 X10 Y0 R-7", true, -std::sqrt(24.0)},
                 {"G03 X10 Y0 R7", false, std::sqrt(24.0)}};
    for (const Case& c : cases) {
        ResetBlockTestState();
        g_DecimalPointMode = DECIMAL_POINT_NORMAL;
        RunBlock(c.text);
        EXPECT_NEAR(g_ArcCentre[1], c.centreY, 1e-12) << c.text;
        EXPECT_EQ(g_FeedValues[1] > M_PI, c.longArc) << c.text;
        EXPECT_NEAR(g_ArcStartRadius, 7.0, 1e-12) << c.text;
    }
}

TEST_F(BlockCompletionTest, ScalingScalesTheRadiusWhenThePlaneFactorsAreEqual)
{
    RunBlock("G51 X0 Y0 P2");  // factor 2 (the decimal point mode NORMAL takes it as written)
    ASSERT_DOUBLE_EQ(g_Transforms.scaleFactorP, 2.0);
    // A radius of 5 from the origin to (5, 5) puts the unscaled centre at (5, 0). With both plane
    // factors 2, every point and the radius double, so the sweep stays a quarter circle.
    RunBlock("G02 X5 Y5 R5");  // the quarter circle about (5, 0), doubled: end (10, 10), centre (10, 0)
    EXPECT_EQ(g_NcAlarmCode, 0);
    EXPECT_NEAR(g_ArcCentre[0], 10.0, 1e-12);
    EXPECT_NEAR(g_ArcCentre[1], 0.0, 1e-12);
    EXPECT_NEAR(g_ArcStartRadius, 10.0, 1e-12);
    EXPECT_NEAR(g_FeedValues[1], M_PI / 2, 1e-12);
    // G50 cancels the scaling before the state is reset for the unequal-factor half.
    RunBlock("G50");

    // Factors of X 2 and Y 1: a circle would become an ellipse; the arc keeps the written radius
    // through the scaled end point (6, 0).
    ResetBlockTestState();
    g_DecimalPointMode = DECIMAL_POINT_NORMAL;
    // Trace: X3 times 2 gives the end (6, 0). The radius stays 5, so half the chord is 3 and the
    // centre lies sqrt(25 - 9) = 4 off it. G02 takes the short arc with its centre below, at (3,
    // -4), matching the R7 G02 case above.
    RunBlock("G51 X0 Y0 I2 J1");
    RunBlock("G02 X3 Y0 R5");
    EXPECT_NEAR(g_NcMoveEnd.axis[AXIS_X], 6.0, 1e-12);
    EXPECT_NEAR(g_ArcCentre[0], 3.0, 1e-12);
    EXPECT_NEAR(g_ArcCentre[1], -4.0, 1e-12);
    EXPECT_NEAR(g_ArcStartRadius, 5.0, 1e-12);
}

TEST_F(BlockCompletionTest, RadiusMismatchAlarmFollowsTheTolerance)
{
    // I10 puts the centre at (10, 0), so the start radius is 10 and the end (20.02, 0) is 10.02
    // away. A 0.02 difference exceeds a 0.01 tolerance and raises the radius alarm, but stays
    // within 0.05.
    g_ArcRadiusTolerance = 0.01f;
    RunBlock("G03 X20.02 Y0 I10 J0");
    EXPECT_DOUBLE_EQ(g_ArcStartRadius, 10.0);
    EXPECT_NEAR(g_ArcEndRadius, 10.02, 1e-12);
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_ARC_RADIUS);

    ResetBlockTestState();
    g_DecimalPointMode = DECIMAL_POINT_NORMAL;
    g_ArcRadiusTolerance = 0.05f;
    RunBlock("G03 X20.02 Y0 I10 J0");
    EXPECT_EQ(g_NcAlarmCode, 0);
}

TEST_F(BlockCompletionTest, FullCircleByCentreButNotByRadius)
{
    // With no end word the end equals the start. The centre form then sweeps a full 2π at radius
    // 10, giving 20π. An R alone cannot place a centre for a zero chord, so that block yields no
    // sweep and no length.
    RunBlock("G02 I10");
    EXPECT_DOUBLE_EQ(g_FeedValues[1], 2.0 * M_PI);
    EXPECT_DOUBLE_EQ(g_ArcLength, 20.0 * M_PI);
    RunBlock("G02 R10");
    EXPECT_DOUBLE_EQ(g_ArcLength, 0.0);
    EXPECT_DOUBLE_EQ(g_FeedValues[1], 0.0);
}

TEST_F(BlockCompletionTest, ArcsInTheZxPlane)
{
    // G18 makes Z the first plane axis and Y the normal. The chord along X from 0 to 10 with R5
    // puts the centre at X5, Z0, sweeping π.
    RunBlock("G18 G03 X10 Z0 R5");
    EXPECT_EQ(g_PlaneAxis1, AXIS_Z);
    EXPECT_DOUBLE_EQ(g_ArcCentre[AXIS_X], 5.0);
    EXPECT_NEAR(g_ArcCentre[AXIS_Z], 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(g_ArcNormal[AXIS_Y], 1.0);
    EXPECT_NEAR(g_FeedValues[1], M_PI, 1e-12);
}

TEST_F(BlockCompletionTest, ZeroFeedAlarm)
{
    // With the zero-feed check on, a G01 with no travel and a rapid are both exempt. The G01 X10
    // that follows has no F since the reset, so it raises the alarm.
    g_CheckF0 = 1;
    RunBlock("G01 X0 Y0");  // no travel
    EXPECT_EQ(g_NcAlarmCode, 0);
    RunBlock("G00 X5");  // rapid
    EXPECT_EQ(g_NcAlarmCode, 0);
    RunBlock("G01 X10");
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_ZERO_FEED);

    ResetBlockTestState();
    g_DecimalPointMode = DECIMAL_POINT_NORMAL;
    RunBlock("G01 X10");  // "CHECK F0" off
    EXPECT_EQ(g_NcAlarmCode, 0);
}

TEST_F(BlockCompletionTest, TiltedPlaneFromEulerAngles)
{
    // Exact comparisons hold because the 90-degree turn is built from exact 0 and ±1 values. The
    // loop then checks that g_TiltedPlaneMatrix times g_TiltedPlaneInverse gives the identity,
    // with both taken as row-major 3×3.
    RunBlock("G68.2 X0 Y0 Z0 I0 J90 K0");
    EXPECT_EQ(g_RotaryFollowState, 1);
    const double expected[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(g_TiltedPlaneMatrix[k], expected[k]) << k;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += g_TiltedPlaneMatrix[3 * r + k] * g_TiltedPlaneInverse[3 * k + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12);
        }
    }
    // The angles are stored in radians, so 30 degrees reads back as π/6.
    RunBlock("G68.2 I30 J0 K0");  // a non-special angle is kept in radians
    EXPECT_NEAR(g_TiltedPlaneAngles[0], M_PI / 6.0, 1e-15);
}

TEST_F(BlockCompletionTest, TiltedPlaneRowsOutsideTheTableAreRefused)
{
    // Machine kind 1 with A and C as rotary letters makes A10 C20 rotary words. The M and Q words
    // then name work offset rows: M54 with Q60 is accepted, while Q300 and M50 each raise the word
    // range alarm.
    g_MachineKind = 1;
    g_Rotary1Letter = 'A';
    g_Rotary2Letter = 'C';
    RunBlock("G68.2 A10 C20 M54 Q60");
    EXPECT_EQ(g_NcAlarmCode, 0);
    EXPECT_EQ(g_LastGCode, 65);
    RunBlock("G68.2 A10 C20 M54 Q300");
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_WORD_OUT_OF_RANGE);
    ResetBlockTestState();
    g_DecimalPointMode = DECIMAL_POINT_NORMAL;
    g_MachineKind = 1;
    g_Rotary1Letter = 'A';
    g_Rotary2Letter = 'C';
    RunBlock("G68.2 A10 C20 M50 Q60");  // source row -3
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_WORD_OUT_OF_RANGE);
}

TEST_F(BlockCompletionTest, ArcFromAGivenCentre)
{
    // This calls ComputeArcFromCentre directly, with start (10, 0), target (0, 10) and the centre
    // at the origin. CCW gives the quarter sweep π/2 and length 10·π/2 = 5π. CW goes the other way
    // round, giving 3π/2.
    g_NcPreviousPosition.axis[AXIS_X] = 10.0;
    g_NcTargetPosition.axis[AXIS_Y] = 10.0;
    g_ArcCentre[0] = g_ArcCentre[1] = 0.0;
    g_MotionKind = MOTION_ARC_CCW;
    ComputeArcFromCentre();
    EXPECT_DOUBLE_EQ(g_FeedValues[1], M_PI / 2.0);
    EXPECT_DOUBLE_EQ(g_ArcLength, 5.0 * M_PI);
    g_MotionKind = MOTION_ARC_CW;
    ComputeArcFromCentre();
    EXPECT_DOUBLE_EQ(g_FeedValues[1], 1.5 * M_PI);
}

TEST_F(BlockCompletionTest, ReaderPluginToolCall)
{
    // An active plugin record of kind 1007, with empty block text, is read as a call of tool 7.
    // The plugin index and record are reset afterwards because they are globals.
    g_ActiveReaderPlugin = 0;
    g_ReaderPath.kind = 1007;
    InterpretNcBlock("");
    EXPECT_EQ(g_ToolCallNumber, 7);
    EXPECT_EQ(g_CommandedToolNumber, 7);
    g_ActiveReaderPlugin = -1;
    g_ReaderPath = ReaderPathRecord{};
}

// Head C over A with A held to +-30 degrees: a tool axis tilted by A = 60 degrees is out of reach.
class ToolAxisReachTest : public BlockCompletionTest {
protected:
    // ComputeRotaryFrame turns the angle pairs (0, 20) and (0, 60) into tool-axis vectors. The
    // second rotary angle 20 lies inside the ±30 range set here, and 60 lies outside it.
    void SetUp() override
    {
        BlockCompletionTest::SetUp();
        SetUpMachineForTest(MACHINE_HEAD, 2, 0);
        g_Rotary2RangeGiven = 1;
        g_Rotary2Range[0] = -30.0;
        g_Rotary2Range[1] = 30.0;
        const double near[2] = {0.0, 20.0}, far[2] = {0.0, 60.0};
        ComputeRotaryFrame(near, reachable_);
        ComputeRotaryFrame(far, unreachable_);
    }
    // The range flag, plugin state and machine definition are globals, so they are restored before
    // the base TearDown resets the block state.
    void TearDown() override
    {
        g_Rotary2RangeGiven = 0;
        g_ActiveReaderPlugin = -1;
        g_ReaderPath = ReaderPathRecord{};
        ResetMachineDefinition();
        BlockCompletionTest::TearDown();
    }
    // Twelve decimals keep the vector precise enough that the rotary angle solved back from it
    // comes out within 1e-6 of 20.
    static std::string VectorBlock(const double* v)
    {
        char text[128];
        std::snprintf(text, sizeof text, "G01 X1. I%.12f J%.12f K%.12f", v[0], v[1], v[2]);
        return text;
    }
    double reachable_[3], unreachable_[3];
};

// G43.5 H1 puts the tool centre mode at 2, in which the I, J and K of a G01 are read as the tool
// axis.
TEST_F(ToolAxisReachTest, VectorModeBlockRaisesTheAlarmAndKeepsTheRotaryAxes)
{
    RunBlock("G43.5 H1");
    ASSERT_EQ(g_ToolCentreMode, 2);
    RunBlock(VectorBlock(reachable_));
    ASSERT_EQ(g_NcAlarmCode, 0);
    EXPECT_NEAR(g_NcTargetPosition.axis[AXIS_ROTARY2], 20.0, 1e-6);
    RunBlock(VectorBlock(unreachable_));
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_TOOL_AXIS_OUT_OF_REACH);
    // Pins the number of the reach alarm at 12.
    EXPECT_EQ(100 + g_NcAlarmCode, 112);
    // The refused block leaves the rotary target at the 20 degrees of the reachable block.
    EXPECT_NEAR(g_NcTargetPosition.axis[AXIS_ROTARY2], 20.0, 1e-6);  // not sent to 0
}

TEST_F(ToolAxisReachTest, VectorPathRecordRaisesTheAlarmAndKeepsTheRotaryAxes)
{
    // The same check through a plugin path record, whose point entries 3 to 5 carry the tool-axis
    // vector.
    g_ActiveReaderPlugin = 0;
    g_ReaderPath.kind = MOTION_LINEAR;
    for (int k = 0; k < 3; ++k) g_ReaderPath.point[3 + k] = reachable_[k];
    InterpretNcBlock("");
    ASSERT_EQ(g_NcAlarmCode, 0);
    EXPECT_NEAR(g_NcTargetPosition.axis[AXIS_ROTARY2], 20.0, 1e-6);
    for (int k = 0; k < 3; ++k) g_ReaderPath.point[3 + k] = unreachable_[k];
    InterpretNcBlock("");
    EXPECT_EQ(g_NcAlarmCode, NC_ALARM_TOOL_AXIS_OUT_OF_REACH);
    EXPECT_NEAR(g_NcTargetPosition.axis[AXIS_ROTARY2], 20.0, 1e-6);
}

// Multiples of 90 degrees, negative or beyond one turn, must give exact 0 and ±1 with no rounding
// residue. The sentinel 9 shows that both outputs are written.
TEST_F(BlockCompletionTest, ExactCosSinOfSpecialAngles)
{
    struct Case {
        double angle, c, s;
    } cases[] = {{0, 1, 0}, {90, 0, 1}, {-270, 0, 1}, {-90, 0, -1}, {270, 0, -1}, {180, -1, 0}, {-360, 1, 0}};
    for (const Case& c : cases) {
        double cosine = 9, sine = 9;
        ExactCosSin(c.angle, &cosine, &sine);
        EXPECT_EQ(cosine, c.c) << c.angle;
        EXPECT_EQ(sine, c.s) << c.angle;
    }
}

}  // namespace
