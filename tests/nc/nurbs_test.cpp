// NURBS blocks read from NC text: the cubic Bezier block with its counts, points, weights, knots, its
// exact middle point and ten-chord span length, the motion it hands out and where the next move
// starts; points that repeat the axes a line leaves out, incremental points; zero-length spans; the
// blocks refused with NC alarm 110 and a block cut off by the end of the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motion_test_support.h"
#include "nc/nc_alarms.h"
#include "nc/nc_motion.h"
#include "nc/nurbs.h"

using namespace motion_test;

namespace {

class NurbsTest : public ProgramTest {
protected:
    void TearDown() override
    {
        ProgramTest::TearDown();
        FreeNurbsBuffers();
    }
    // Runs text under "DECIMAL POINT NORMAL" and returns every move it hands out.
    // The program under "DECIMAL POINT NORMAL" and the further controller line, when one is given.
    std::vector<NcMotion> Run(const std::string& text, const char* controllerLine = nullptr)
    {
        const char* const lines[] = {"DECIMAL POINT NORMAL", controllerLine};
        ResetWithController(lines, controllerLine != nullptr ? 2 : 1);
        std::vector<NcMotion> moves;
        if (!StartProgram(folder, "nurbs.nc", text)) return moves;
        NcMotion m = {};
        while (!m.last) {
            if (FetchNcMotion(&m)) moves.push_back(m);
        }
        return moves;
    }
};

const char* const kBezierBlock =
    "G06.2 P4 K0. X0. Y0. Z0. R1. F1000.\nK0. X10. Y20.\nK0. X30. Y20.\nK0. X40. Y0.\nK1.\nK1.\nK1.\nK1.\n";

TEST_F(NurbsTest, CubicBezierBlockIsReadEvaluatedAndMeasured)
{
    const std::vector<NcMotion> moves = Run(std::string("G00 X0. Y0. Z0.\n") + kBezierBlock + "G01 X50.\nM30\n");
    EXPECT_EQ(0, g_NcAlarmCode);
    ASSERT_EQ(2u, moves.size());  // the rapid to the start stays where it is
    EXPECT_EQ(MOTION_NURBS_SPAN, moves[0].kind);
    EXPECT_EQ(1000.0, moves[0].feed);
    const double end[3] = {40.0, 0.0, 0.0};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(end[a], moves[0].end[a]);
        EXPECT_EQ(end[a], moves[1].start[a]);  // the next move starts at the curve's end
    }
    EXPECT_EQ(50.0, moves[1].end[0]);

    ASSERT_EQ(4, g_NurbsPointCount);
    EXPECT_EQ(4, g_NurbsOrder);
    EXPECT_EQ(8, g_NurbsKnotCount);
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const double points[4][3] = {{0, 0, 0}, {10, 20, 0}, {30, 20, 0}, {40, 0, 0}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(knots[i], g_NurbsCurve.knots[i]) << i;
    for (int i = 0; i < 4; ++i) {
        double p[3];
        ASSERT_EQ(1, GetNurbsControlPoint(i, p));
        for (int a = 0; a < 3; ++a) EXPECT_EQ(points[i][a], p[a]) << i << " " << a;
        EXPECT_EQ(1.0, g_NurbsCurve.weights[i]);  // R1 on the first line, none given after
    }
    double p[3] = {0, 0, 0};
    EXPECT_EQ(0, GetNurbsControlPoint(4, p));

    double middle[5] = {-1, -1, -1, 7, 7};
    EvaluateNurbsPoint(4, 4, g_NurbsCurve.knots, 3, 0.5, middle);
    EXPECT_EQ(20.0, middle[0]);
    EXPECT_EQ(15.0, middle[1]);
    EXPECT_EQ(0.0, middle[2]);
    EXPECT_EQ(7.0, middle[3]);  // only X, Y, Z are written
    double last[3];
    EvaluateNurbsPoint(4, 4, g_NurbsCurve.knots, 3, 1.0, last);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(end[a], last[a]);

    // Ten chords fall short of the true length 52.6837.
    EXPECT_NEAR(52.5774, MeasureNurbsSpan(3), 5e-5);
    EXPECT_EQ(MeasureNurbsSpan(3), MeasureNurbsLength());
    EXPECT_EQ(0.0, MeasureNurbsSpan(2));  // before the first span of a cubic
    EXPECT_EQ(0.0, MeasureNurbsSpan(4));
}

TEST_F(NurbsTest, PointsRepeatMissingAxesAndAddUpInIncrementalMode)
{
    Run("G00 X5. Y6. Z7.\nG06.2 K0. X0. R2.\nK0. Y20. R0.5\nK0. X30. Z-3.\nK0. X40. Y0.\nK1.\nK1.\nK1.\nK1.\nM30\n");
    ASSERT_EQ(4, g_NurbsPointCount);
    const double absolute[4][3] = {{0, 6, 7}, {0, 20, 7}, {30, 20, -3}, {40, 0, -3}};
    const double weights[4] = {2.0, 0.5, 1.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        double p[3];
        ASSERT_EQ(1, GetNurbsControlPoint(i, p));
        for (int a = 0; a < 3; ++a) EXPECT_EQ(absolute[i][a], p[a]) << i << " " << a;
        EXPECT_EQ(weights[i], g_NurbsCurve.weights[i]) << i;
    }
    Run("G00 X5. Y6. Z0.\nG91 G06.2 K0. X1. Y1.\nK0. X10.\nK0. X10. Y-2.\nK0. Z-1.\nK1.\nK1.\nK1.\nK1.\nM30\n");
    ASSERT_EQ(4, g_NurbsPointCount);
    const double incremental[4][3] = {{6, 7, 0}, {16, 7, 0}, {26, 5, 0}, {26, 5, -1}};
    for (int i = 0; i < 4; ++i) {
        double p[3];
        ASSERT_EQ(1, GetNurbsControlPoint(i, p));
        for (int a = 0; a < 3; ++a) EXPECT_EQ(incremental[i][a], p[a]) << i << " " << a;
    }
}

TEST_F(NurbsTest, ZeroLengthSpansAreNotMeasured)
{
    // Five points, knots 0,0,0,0,1,1,1,1,1: span 3 is the curve, span 4 has no length.
    Run("G06.2 K0. X0. Y0.\nK0. X10. Y20.\nK0. X30. Y20.\nK0. X40. Y0.\nK1. X50.\nK1.\nK1.\nK1.\nK1.\nM30\n");
    EXPECT_EQ(0, g_NcAlarmCode);
    ASSERT_EQ(5, g_NurbsPointCount);
    EXPECT_EQ(9, g_NurbsKnotCount);
    EXPECT_GT(MeasureNurbsSpan(3), 0.0);
    EXPECT_EQ(MeasureNurbsSpan(3), MeasureNurbsLength());
}

std::string ManyPointsBlock(int points, int order)
{
    std::string text = "G06.2 P" + std::to_string(order) + " K0. X0. Y0.\n";
    for (int i = 1; i < points; ++i) text += "K0. X" + std::to_string(i) + ". Y1.\n";
    for (int i = 0; i < order; ++i) text += "K1.\n";
    return text + "M30\n";
}

TEST_F(NurbsTest, BlocksBeyondWhatTheCurveHoldsRaiseAlarm110)
{
    const std::string longFeed(80, '1');
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"order 0", "G06.2 P0 K0. X0.\nK0. X10.\nK1.\nM30\n"},
        {"order 17", "G06.2 P17 K0. X0.\nK0. X10.\nK1.\nM30\n"},
        {"weight 0", "G06.2 K0. X0. R0\nK0. X10.\nK0. X20.\nK0. X30.\nK1.\nK1.\nK1.\nK1.\nM30\n"},
        {"negative weight", "G06.2 K0. X0.\nK0. X10. R-1.\nK0. X20.\nK0. X30.\nK1.\nK1.\nK1.\nK1.\nM30\n"},
        {"feed text of 80 characters", "G06.2 K0. X0. F" + longFeed + "\nK0. X10.\nK1.\nM30\n"},
        {"1001 points", ManyPointsBlock(1001, 4)},
        {"1000 points of order 16 need 1016 knots", ManyPointsBlock(1000, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Run(c.second);
        EXPECT_EQ(NC_ALARM_WORD_OUT_OF_RANGE, g_NcAlarmCode);
        EXPECT_EQ(0, g_NurbsPointCount);
        CloseProgram();
    }
    // The feed a refused F text leaves at 0 is not taken for the zero-feed alarm.
    Run("G06.2 K0. X5. F" + longFeed + "\nK0. X10.\nK1.\nM30\n", "CHECK F0= YES");
    EXPECT_EQ(NC_ALARM_WORD_OUT_OF_RANGE, g_NcAlarmCode);
    CloseProgram();
    // The largest block the curve holds, and a feed text of 79 characters, are read.
    Run(ManyPointsBlock(1000, 10));
    EXPECT_EQ(0, g_NcAlarmCode);
    EXPECT_EQ(1000, g_NurbsPointCount);
    EXPECT_EQ(1010, g_NurbsKnotCount);
    CloseProgram();
    Run("G06.2 K0. X0. F" + std::string(79, '1') + "\nK0. X10.\nK0. X20.\nK0. X30.\nK1.\nK1.\nK1.\nK1.\nM30\n");
    EXPECT_EQ(0, g_NcAlarmCode);
    EXPECT_EQ(4, g_NurbsPointCount);
}

// A block cut off by the end of the input (in its points, in its knots) leaves no curve and raises the
// range alarm at the last line: the run does not end as if the whole program was simulated.
TEST_F(NurbsTest, BlockCutOffByTheInputEndRaisesAlarm110)
{
    Run(std::string(kBezierBlock) + "G06.2 K0. X0. Y0.\nK0. X10. Y20.\nK0. X30.");
    EXPECT_EQ(NC_ALARM_WORD_OUT_OF_RANGE, g_NcAlarmCode);
    EXPECT_EQ(11, g_NcLineNumber);
    EXPECT_EQ(0, g_NurbsPointCount);  // not the complete curve before it
    EXPECT_EQ(0.0, MeasureNurbsLength());
    CloseProgram();
    Run(std::string(kBezierBlock) + "G06.2 K0. X0. Y0.\nK0. X10. Y20.\nK0. X30.\nK0. X40. Y0.\nK1.\nK1.\n");
    EXPECT_EQ(NC_ALARM_WORD_OUT_OF_RANGE, g_NcAlarmCode);
    EXPECT_EQ(14, g_NcLineNumber);
    EXPECT_EQ(0, g_NurbsPointCount);  // in the knots
}

}  // namespace
