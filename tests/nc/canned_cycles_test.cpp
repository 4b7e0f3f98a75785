// Canned cycle expansion: the points of drilling, peck and tapping cycles with G98 / G99 and repeats,
// the single feed of a peck cycle without peck depth, the in-plane values of every point, and the
// growth and bound of the look-ahead arrays.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/shell_services.h"
#include "block_test_support.h"
#include "nc/cycle_state.h"
#include "nc/block_state.h"
#include "nc/canned_cycles.h"
#include "nc/heidenhain_cycle.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarms.h"
#include "nc/nc_words.h"

namespace {

struct Point {
    int kind;
    double normal;
};

class CannedCyclesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetBlockTestState();
        StoreRunFlag(g_RunMode, 0);
    }
    void TearDown() override { StoreRunFlag(g_RunMode, 0); }

    // A cycle with the hole at (x, y), coming from (px, py, pz).
    void SetCycle(int code, int returnToInitial, double r, double bottom, double q, double x, double y, double px,
                  double py, double pz)
    {
        g_CannedCycleCode = code;
        g_CycleReturnToInitial = returnToInitial;
        g_CannedCycle.rPoint = r;
        g_CannedCycle.bottom = bottom;
        g_CannedCycle.peck = q;
        g_CannedCycle.repeatCount = 1;
        g_CannedCycle.initialLevel = pz;
        g_NcPreviousPosition = AxisPosition{{px, py, pz, 0, 0}};
        g_NcTargetPosition = AxisPosition{{x, y, pz, 0, 0}};
    }
};

std::vector<Point> QueuedPoints()
{
    std::vector<Point> points;
    for (int k = 0; k < g_LookaheadCount; ++k) points.push_back({g_LookaheadKinds[k], g_LookaheadValues[k]});
    return points;
}

void ExpectPoints(const std::vector<Point>& expected)
{
    const std::vector<Point> points = QueuedPoints();
    ASSERT_EQ(expected.size(), points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(expected[k].kind, points[k].kind) << "point " << k;
        EXPECT_EQ(expected[k].normal, points[k].normal) << "point " << k;
    }
}

TEST_F(CannedCyclesTest, DrillingCycleWithRLevelReturn)
{
    SetCycle(81, 0, 2.0, -10.0, 0.0, 10.0, 0.0, 0.0, 0.0, 50.0);
    ASSERT_EQ(4, QueueCannedCyclePoints());
    ExpectPoints({{0, 50.0}, {0, 2.0}, {1, -10.0}, {0, 2.0}});
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(10.0, g_LookaheadPoints[k][AXIS_X]);
        EXPECT_EQ(0.0, g_LookaheadPoints[k][AXIS_Y]);
        EXPECT_EQ(g_LookaheadValues[k], g_LookaheadPoints[k][AXIS_Z]);
    }
}

TEST_F(CannedCyclesTest, PeckCyclesRetractAndEndExactlyAtTheBottom)
{
    g_CannedCycle.peckReturnG73 = 0.1;
    SetCycle(73, 0, 2.0, -10.0, 3.0, 10.0, 0.0, 10.0, 0.0, 50.0);
    QueueCannedCyclePoints();
    ExpectPoints({{0, 2.0},
                  {1, -1.0},
                  {0, -1.0 + 0.1},
                  {1, -4.0},
                  {0, -4.0 + 0.1},
                  {1, -7.0},
                  {0, -7.0 + 0.1},
                  {1, -10.0},
                  {0, 2.0}});
    g_CannedCycle.peckReturnG83 = 0.5;
    SetCycle(83, 1, 2.0, -5.0, 4.0, 10.0, 0.0, 10.0, 0.0, 50.0);  // G98: back to the initial level
    QueueCannedCyclePoints();
    ExpectPoints({{0, 2.0}, {1, -2.0}, {0, 2.0}, {0, -2.0 + 0.5}, {1, -5.0}, {0, 50.0}});
}

TEST_F(CannedCyclesTest, PeckCycleWithoutPeckDepthFeedsToTheBottomOnce)
{
    for (int code : {73, 83}) {
        for (double q : {0.0, -3.0}) {
            SetCycle(code, 0, 2.0, -10.0, q, 10.0, 0.0, 10.0, 0.0, 2.0);
            ASSERT_EQ(2, QueueCannedCyclePoints()) << code << " " << q;
            ExpectPoints({{1, -10.0}, {0, 2.0}});
        }
    }
    StoreRunFlag(g_RunMode, 2);  // skip-cutting runs drill every peck cycle in one feed
    SetCycle(83, 0, 2.0, -10.0, 3.0, 10.0, 0.0, 10.0, 0.0, 2.0);
    QueueCannedCyclePoints();
    ExpectPoints({{1, -10.0}, {0, 2.0}});
}

TEST_F(CannedCyclesTest, RepeatsAndTapping)
{
    SetCycle(81, 0, 2.0, -10.0, 0.0, 10.0, 0.0, 0.0, 0.0, 50.0);
    g_CannedCycle.repeatCount = 0;  // K0: positioning only
    QueueCannedCyclePoints();
    ExpectPoints({{0, 50.0}});

    // K3 in incremental mode: three holes 10 apart, each returning to the initial level.
    SetCycle(81, 0, -48.0, -12.0, 0.0, 10.0, 0.0, 0.0, 0.0, 50.0);
    g_CannedCycle.incrementalMode = 1;
    g_CannedCycle.repeatCount = 3;
    QueueCannedCyclePoints();
    ExpectPoints({{0, 50.0},
                  {0, 2.0},
                  {1, -10.0},
                  {0, 50.0},
                  {0, 50.0},
                  {0, 2.0},
                  {1, -10.0},
                  {0, 50.0},
                  {0, 50.0},
                  {0, 2.0},
                  {1, -10.0},
                  {0, 50.0}});
    EXPECT_EQ(20.0, g_LookaheadPoints[4][AXIS_X]);
    EXPECT_EQ(30.0, g_LookaheadPoints[8][AXIS_X]);
    EXPECT_EQ(30.0, g_NcTargetPosition.axis[AXIS_X]);
    EXPECT_EQ(20.0, g_NcPreviousPosition.axis[AXIS_X]);

    g_CannedCycle.incrementalMode = 0;
    SetCycle(84, 1, 2.0, -10.0, 0.0, 10.0, 0.0, 10.0, 0.0, 50.0);  // G84 G98
    QueueCannedCyclePoints();
    ExpectPoints({{0, 2.0}, {1, -10.0}, {1, 2.0}, {0, 50.0}});
}

TEST_F(CannedCyclesTest, EveryPointKeepsItsOwnHolePosition)
{
    SetCycle(81, 0, 2.0, -10.0, 0.0, 10.0, 5.0, 0.0, 5.0, 50.0);
    g_CannedCycle.repeatCount = 5;
    ASSERT_EQ(20, QueueCannedCyclePoints());
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(10.0 * (k / 4 + 1), g_LookaheadPlaneValues[2 * k]) << k;
        EXPECT_EQ(5.0, g_LookaheadPlaneValues[2 * k + 1]) << k;
    }
}

TEST_F(CannedCyclesTest, LargeExpansionsGrowAndStayBoundedAndDeepPecksStopAtTheBound)
{
    SetCycle(83, 0, 0.0, -400.0, 1.0, 10.0, 0.0, 10.0, 0.0, 50.0);
    ASSERT_EQ(1200, QueueCannedCyclePoints());
    EXPECT_EQ(1210, g_LookaheadCapacity);
    EXPECT_EQ(-400.0, g_LookaheadValues[1198]);

    // Four points a hole: 12497 holes fit the arrays with their margin, 12498 do not, and such a block is
    // refused whole with the word-range alarm, its positions as they were.
    SetCycle(81, 0, 2.0, -10.0, 0.0, 10.0, 0.0, 0.0, 0.0, 50.0);
    g_CannedCycle.repeatCount = 12497;
    ASSERT_EQ(4 * 12497, QueueCannedCyclePoints());
    EXPECT_EQ(LOOKAHEAD_MAX_CAPACITY - 2, g_LookaheadCapacity);
    EXPECT_EQ(10.0 * 12497, g_LookaheadPlaneValues[2 * (4 * 12497 - 1)]);
    EXPECT_EQ(0, g_NcAlarmCode);
    for (int holes : {12498, 100000}) {
        SetCycle(81, 0, 2.0, -10.0, 0.0, 10.0, 0.0, 0.0, 0.0, 50.0);
        g_NcCommandedPosition = g_NcTargetPosition;
        g_CannedCycle.repeatCount = holes;
        g_NcAlarmCode = 0;
        EXPECT_EQ(0, QueueCannedCyclePoints()) << holes;
        EXPECT_EQ(0, g_LookaheadCount);
        EXPECT_EQ(NC_ALARM_WORD_OUT_OF_RANGE, g_NcAlarmCode);
        EXPECT_EQ(10.0, g_NcTargetPosition.axis[AXIS_X]);
        EXPECT_EQ(0.0, g_NcPreviousPosition.axis[AXIS_X]);
        EXPECT_EQ(10.0, g_NcCommandedPosition.axis[AXIS_X]);
    }
    // A peck cycle deeper than the arrays hold pecks until their points reach the most the arrays hold
    // less five, feeds to the bottom with its last feed and returns: no alarm. Three points a peck after
    // the rapid to R: the pecks 0.001 apart, the last feed at -100, the rapid back to R.
    SetCycle(83, 0, 0.0, -100.0, 0.001, 10.0, 0.0, 10.0, 0.0, 50.0);
    g_NcAlarmCode = 0;
    const int count = QueueCannedCyclePoints();
    EXPECT_EQ(0, g_NcAlarmCode);
    EXPECT_EQ(count, g_LookaheadCount);
    ASSERT_GT(count, LOOKAHEAD_MAX_CAPACITY - 20);
    ASSERT_LE(count, LOOKAHEAD_MAX_CAPACITY - 10);
    EXPECT_EQ(0, count % 3);
    EXPECT_EQ(MOTION_LINEAR, g_LookaheadKinds[count - 5]);
    EXPECT_NEAR(-0.001 * (count / 3 - 1), g_LookaheadValues[count - 5], 1e-9);
    EXPECT_EQ(MOTION_LINEAR, g_LookaheadKinds[count - 2]);
    EXPECT_EQ(-100.0, g_LookaheadValues[count - 2]);
    EXPECT_EQ(MOTION_RAPID, g_LookaheadKinds[count - 1]);
    EXPECT_EQ(0.0, g_LookaheadValues[count - 1]);
}

TEST_F(CannedCyclesTest, HeidenhainCycle200SetsThePeckReturns)
{
    g_DialectHeidenhain = 1;
    HeidenhainCycleParameters& h = g_HeidenhainCycleParameters;
    h.setUpClearance = 2.0;
    h.depth = -9.0;
    h.surface = 0.0;
    h.secondSetUpClearance = 20.0;
    h.peckDepth = 5.0;
    SetCycle(200, 0, 0.0, 0.0, 0.0, 10.0, 0.0, 10.0, 0.0, 50.0);
    QueueCannedCyclePoints();
    ExpectPoints({{0, 2.0}, {1, -5.0}, {0, 2.0}, {0, -5.0 + 2.0}, {1, -9.0}, {0, 20.0}});
    EXPECT_EQ(2.0, g_CannedCycle.peckReturnG73);
    EXPECT_EQ(2.0, g_CannedCycle.peckReturnG83);
    g_DialectHeidenhain = 0;
    ResetHeidenhainCycle();
}

// Cycle 205 from Z+50 above the hole, the surface at Z0, set-up clearance 2, the second one 50: the
// pecks shrink by Q212 down to Q205, the tool rapids out to the set-up clearance after each and back to
// the advanced stop distance (Q258 going over to Q259) above the depth reached; Q257 breaks the chip by
// drawing back Q256; a deepened start (Q379) is fed to first and the pecks count from it.
TEST_F(CannedCyclesTest, HeidenhainCycle205PecksAsItsParametersSay)
{
    struct Case {
        const char* name;
        double depth, plunge, decrement, least, upper, lower, chip, back, deepened;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"decrement and least peck",
         -12,
         4,
         1,
         2,
         1,
         0.25,
         0,
         0,
         0,
         {{0, 2},
          {1, -4},
          {0, 2},
          {0, -3},
          {1, -7},
          {0, 2},
          {0, -6.25},
          {1, -9},
          {0, 2},
          {0, -8.5},
          {1, -11},
          {0, 2},
          {0, -10.75},
          {1, -12},
          {0, 50}}},
        {"chip breaking",
         -6,
         4,
         0,
         0,
         0.5,
         0.5,
         1.5,
         0.25,
         0,
         {{0, 2},
          {1, -1.5},
          {0, -1.25},
          {1, -3},
          {0, -2.75},
          {1, -4},
          {0, 2},
          {0, -3.5},
          {1, -5.5},
          {0, -5.25},
          {1, -6},
          {0, 50}}},
        {"deepened start",
         -8,
         4,
         0,
         0,
         0.5,
         0.5,
         0,
         0,
         3,
         {{0, 2}, {1, -1}, {1, -7}, {0, 2}, {0, -6.5}, {1, -8}, {0, 50}}},
        {"plunging depth beyond the bottom", -3, 5, 0, 0, 0.5, 0.5, 0, 0, 0, {{0, 2}, {1, -3}, {0, 50}}},
        {"no plunging depth", -3, 0, 0, 0, 0.5, 0.5, 0, 0, 0, {{0, 2}, {1, -3}, {0, 50}}},
        // Q205 0 under a decrement: the peck that would shrink to nothing goes to the bottom.
        {"decrement without a least peck",
         -20,
         3,
         1.5,
         0,
         0,
         0,
         0,
         0,
         0,
         {{0, 2}, {1, -3}, {0, 2}, {0, -3}, {1, -4.5}, {0, 2}, {0, -4.5}, {1, -20}, {0, 50}}},
    };
    g_DialectHeidenhain = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeidenhainCycleParameters& h = g_HeidenhainCycleParameters;
        h.setUpClearance = 2, h.depth = c.depth, h.peckDepth = c.plunge, h.surface = 0;
        h.secondSetUpClearance = 50, h.leastPeckDepth = c.least, h.peckDecrement = c.decrement;
        h.chipBreakRetract = c.back, h.chipBreakDepth = c.chip, h.upperStopDistance = c.upper;
        h.lowerStopDistance = c.lower, h.deepenedStart = c.deepened;
        SetCycle(205, 0, 0.0, 0.0, 0.0, 10.0, 0.0, 10.0, 0.0, 50.0);
        QueueCannedCyclePoints();
        ExpectPoints(c.points);
    }
    g_DialectHeidenhain = 0;
    ResetHeidenhainCycle();
}

}  // namespace
