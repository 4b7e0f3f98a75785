// The tool, neck and holder swept between two positions against a box work (X 0 to 100, Y 0 to 80,
// Z -50 to 0, pitch 0.5): a flat end's corner through the stock's edge, straight and while the tool
// turns, a holder's corner, each against the same move clear of the edge; and the steps the cut of a
// ramp leaves between its sub-steps, which a tool sweeping back along them only touches, against the
// same sweep a millimetre deeper.
#include "simulation/checks/swept_work_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/simulation/cut_test_support.h"
#include "work_model/work_values.h"

namespace {

class SweptWorkChecks : public ::testing::Test {
protected:
    WorkModel work{};

    void SetUp() override
    {
        ResetCutSettings();
        const double lo[3] = {0, 0, -50}, hi[3] = {100, 80, 0};
        ASSERT_EQ(BuildBoxWork(&work, lo, hi, 0.5), 1);
        PrepareWorkForCutting(&work);
        g_MovePitch = 1.0;
    }
    void TearDown() override
    {
        ResetCutSettings();
        DestroyWorkModel(&work);
    }
    // A D10 flat end, cutting length 20, 30 out; with a holder, a D40 one 50 long.
    void UseFlatEnd(bool holder)
    {
        const ToolRecord tool = MakeToolRecord(TOOL_FLAT, 10.0, 0.0, 20.0);
        const ToolLengthRecord length = MakeLengthRecord(LENGTH_ONE, {30.0, 20.0});
        ArborRecord arbor{};
        arbor.used = 1;
        arbor.kind = ARBOR_KIND_STEPS;
        arbor.stepCount = 1;
        arbor.diameters[0] = 40.0f;
        arbor.lengths[0] = 50.0f;
        ASSERT_GE(MakeCuttingToolCurrent(1, &tool, &length, holder ? &arbor : nullptr, 1), 0);
    }
};

struct SweepCase {
    const char* name;
    double from[3], fromAxis[3], to[3], toAxis[3];
    int parts;
    int found;
};

// The axis turned by `degrees` about X from +Z.
void TurnedAxis(double degrees, double axis[3])
{
    const double a = degrees * 3.14159265358979323846 / 180.0;
    axis[0] = 0.0;
    axis[1] = -std::sin(a);
    axis[2] = std::cos(a);
}

TEST_F(SweptWorkChecks, ACornerThroughTheEdgeIsFoundAndOneClearOfItIsNot)
{
    UseFlatEnd(true);
    double tilted[3];
    TurnedAxis(2.0, tilted);
    // The flat end's corner on +X runs along (x + 5 - s, 10 - s): through the edge at (0, 0) for x above
    // 5, as deep as (x - 5) / 2. The holder's corner 30 above the tip on +X runs along (x + 20 - s, ...).
    const std::vector<SweepCase> cases = {
        {"corner 0.15 into the edge", {5.3, 40, 10}, {0, 0, 1}, {-14.7, 40, -10}, {0, 0, 1}, SWEPT_TOOL_BODY, 1},
        {"corner 0.01 into the edge", {5.02, 40, 10}, {0, 0, 1}, {-14.98, 40, -10}, {0, 0, 1}, SWEPT_TOOL_BODY, 1},
        {"corner 0.014 clear", {4.98, 40, 10}, {0, 0, 1}, {-15.02, 40, -10}, {0, 0, 1}, SWEPT_TOOL_BODY, 0},
        {"corner 0.14 clear", {4.8, 40, 10}, {0, 0, 1}, {-15.2, 40, -10}, {0, 0, 1}, SWEPT_TOOL_BODY, 0},
        {"corner 0.15 into the edge while the tool turns 2 degrees",
         {5.3, 40, 10},
         {0, 0, 1},
         {-14.7, 40, -10},
         {tilted[0], tilted[1], tilted[2]},
         SWEPT_TOOL_BODY,
         1},
        {"corner 0.14 clear while the tool turns 2 degrees",
         {4.8, 40, 10},
         {0, 0, 1},
         {-15.2, 40, -10},
         {tilted[0], tilted[1], tilted[2]},
         SWEPT_TOOL_BODY,
         0},
        {"holder corner 0.1 into the edge",
         {-9.8, 40, -20},
         {0, 0, 1},
         {-29.8, 40, -40},
         {0, 0, 1},
         SWEPT_TOOL_HOLDER,
         SWEPT_TOOL_HOLDER},
        {"holder corner 0.14 clear", {-10.2, 40, -20}, {0, 0, 1}, {-30.2, 40, -40}, {0, 0, 1}, SWEPT_TOOL_HOLDER, 0},
        {"the tool below the holder is clear",
         {-9.8, 40, -20},
         {0, 0, 1},
         {-29.8, 40, -40},
         {0, 0, 1},
         SWEPT_TOOL_BODY,
         0},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindSweptPartsInWork(&work, c.from, c.fromAxis, c.to, c.toAxis, c.parts, c.parts), c.found);
    }
}

TEST_F(SweptWorkChecks, TheStepsACutLeavesAlongARampOnlyTouchTheToolComingBack)
{
    UseFlatEnd(false);
    // A 45 degree ramp from the tip at (20, 40, 0) to (40, 40, -20), cut at 29 sub-steps as a move is.
    const double up[3] = {0, 0, 1};
    const int n = 29;
    std::vector<std::vector<double>> tips;
    for (int k = 0; k <= n; ++k) tips.push_back({20.0 + 20.0 * k / n, 40.0, -20.0 * k / n});
    for (const auto& tip : tips) CutOnce(&work, tip.data(), up);
    // Back up along it, sub-step by sub-step: the steps lie in the swept bodies and only touch them.
    for (int k = n; k > 0; --k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(FindSweptPartsInWork(&work, tips[size_t(k)].data(), up, tips[size_t(k - 1)].data(), up,
                                       SWEPT_TOOL_BODY, SWEPT_TOOL_BODY),
                  0);
    }
    // A millimetre below the ramp the sweep enters what the ramp left.
    std::vector<double> low0 = tips[10], low1 = tips[11];
    low0[2] -= 1.0;
    low1[2] -= 1.0;
    EXPECT_EQ(FindSweptPartsInWork(&work, low1.data(), up, low0.data(), up, SWEPT_TOOL_BODY, SWEPT_TOOL_BODY),
              SWEPT_TOOL_BODY);
}

// A move along the tool's axis: the flat end's column, open upward, sweeps nothing that its two end
// positions do not hold, so where the cut removes the body at both ends the sweep is passed over; where
// nothing is cut (a body the cut does not stamp) the sweep is tested and finds the stock.
TEST_F(SweptWorkChecks, AMoveAlongTheAxisIsCoveredByTheBodiesTheCutRemoves)
{
    UseFlatEnd(true);
    const double up[3] = {0, 0, 1};
    const double above[3] = {50, 40, -1}, below[3] = {50, 40, -2};
    EXPECT_EQ(FindSweptPartsInWork(&work, above, up, below, up, SWEPT_TOOL_BODY, SWEPT_TOOL_BODY), 0);
    EXPECT_EQ(FindSweptPartsInWork(&work, above, up, below, up, SWEPT_TOOL_BODY, 0), SWEPT_TOOL_BODY);
    // The holder (50 long) moved 60 along its axis leaves a stretch no end position holds.
    const double high[3] = {50, 40, -20}, low[3] = {50, 40, -80};
    EXPECT_EQ(FindSweptPartsInWork(&work, high, up, low, up, SWEPT_TOOL_HOLDER, SWEPT_TOOL_HOLDER), SWEPT_TOOL_HOLDER);
}

}  // namespace
