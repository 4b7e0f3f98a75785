// NURBS blocks run on the simulation thread: the cubic Bezier block is cut span by span in sub-steps of
// the move pitch (53 at pitch 1), each on the curve, the last exactly on its end, and the next move
// starts there; with move pitch 0 the span is one sub-step; cut ahead or one by one alike; the blocks
// after it go on from the curve's end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nc/nurbs.h"
#include "simulation/move_stepping.h"
#include "tests/simulation/run_test_support.h"

namespace {

struct NurbsStep {
    RunCutStep step;
    AxisPosition controlPoint;
};
std::vector<NurbsStep> s_Steps;
void RecordStep(const RunCutStep* step) { s_Steps.push_back({*step, g_ControlPoint}); }

class NurbsStepping : public RunFixture {
protected:
    void TearDown() override
    {
        g_CutStepsAhead = CUT_STEPS_AHEAD;
        FreeNurbsBuffers();
        RunFixture::TearDown();
    }
    // Runs the Bezier program at the move pitch; the steps of the NURBS block and of the move after it.
    void RunBezier(double pitch, std::vector<NurbsStep>* curve, std::vector<NurbsStep>* after)
    {
        UseProgram(
            "%\nG90 G54\nT1 M6\nS8000 M3\nG00 X0. Y0. Z5.\nG01 Z0. F500.\n"
            "G06.2 P4 K0. X0. Y0. Z0. R1. F1000.\nK0. X10. Y20.\nK0. X30. Y20.\nK0. X40. Y0.\n"
            "K1.\nK1.\nK1.\nK1.\nG01 X50. F500.\nM30\n%\n");
        BuildWork();
        g_MovePitch = pitch;
        s_Steps.clear();
        g_RunCutStepHook = RecordStep;
        Run();
        curve->clear();
        after->clear();
        for (const NurbsStep& s : s_Steps) {
            if (s.step.motionKind == MOTION_NURBS_SPAN)
                curve->push_back(s);
            else if (!curve->empty())
                after->push_back(s);
        }
    }
};

TEST_F(NurbsStepping, BezierBlockIsCutInSubStepsOfTheMovePitch)
{
    std::vector<NurbsStep> byOne;
    for (int ahead : {1, CUT_STEPS_AHEAD}) {
        SCOPED_TRACE(ahead);
        g_CutStepsAhead = ahead;
        std::vector<NurbsStep> curve, after;
        RunBezier(1.0, &curve, &after);
        EXPECT_EQ(0, g_NcAlarmCode);
        ASSERT_EQ(53u, curve.size());  // ceil(52.5774 / 1)
        for (size_t i = 0; i < curve.size(); ++i) {
            EXPECT_EQ(int(i) + 1, curve[i].step.subStep);
            EXPECT_EQ(53, curve[i].step.subStepCount);
            EXPECT_EQ(0, curve[i].step.colour & 1);  // never marked as a rapid
        }
        const AxisPosition& last = curve.back().controlPoint;
        EXPECT_EQ(40.0, last.axis[0]);
        EXPECT_EQ(0.0, last.axis[1]);
        EXPECT_EQ(0.0, last.axis[2]);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(MOTION_LINEAR, after.front().step.motionKind);
        EXPECT_EQ(10, after.front().step.subStepCount);  // from X40 to X50
        EXPECT_EQ(50.0, after.back().controlPoint.axis[0]);
        if (byOne.empty()) {
            byOne = curve;
        } else {
            for (size_t i = 0; i < curve.size(); ++i) {
                for (int a = 0; a < 3; ++a) EXPECT_EQ(byOne[i].step.tip[a], curve[i].step.tip[a]) << i;
                EXPECT_EQ(byOne[i].step.removedVolume, curve[i].step.removedVolume) << i;
            }
        }
    }
}

TEST_F(NurbsStepping, MovePitchZeroCutsASpanInOneSubStep)
{
    std::vector<NurbsStep> curve, after;
    RunBezier(0.0, &curve, &after);
    ASSERT_EQ(1u, curve.size());
    EXPECT_EQ(1, curve[0].step.subStepCount);
    EXPECT_EQ(40.0, curve[0].controlPoint.axis[0]);
    EXPECT_EQ(0.0, curve[0].controlPoint.axis[1]);
}

}  // namespace
