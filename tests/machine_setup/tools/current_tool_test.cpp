// The current tool: copies, length shift and pen, the derived cutting geometry of each shape, the
// length sections, holder steps and clearance, and the tool-length reference it triggers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "nc/interpreter_state.h"
#include "machine_setup/tools/tool_length_reference.h"
#include "tests/machine_setup/tools/tool_test_support.h"

namespace {

// The holder offset, automatic length offset and automatic tool offset are zeroed so that no
// test's lengths are shifted by a value an earlier test set.
class CurrentToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetToolSettings();
        g_ToolHolderOffset = 0;
        g_AutoLengthOffset = 0;
        g_AutomaticToolOffset = 0;
    }
    // Reads the table text and then makes tool n current. The gate is passed to SelectCurrentTool;
    // HolderClearanceNeedsTheGate shows that it must be above 0 for the holder clearance to apply.
    void Select(const char* table, int n, double gate = 0)
    {
        ASSERT_EQ(1, ReadToolTableText(table));
        ASSERT_EQ(1, SelectCurrentTool(n, gate));
    }
};

TEST_F(CurrentToolTest, BallAndBullGeometry)
{
    // BALL 10 has radius 5, so the corner centre sits on the axis (offset 0) at height 5, and the
    // corner radius squared is 25.
    Select("MAGAZINE 1 BALL 10, 30\nMAGAZINE 2 BULL 10, 2, 30\n", 1);
    EXPECT_DOUBLE_EQ(0, g_ToolCut.cornerCentreOffset);
    EXPECT_DOUBLE_EQ(5, g_ToolCut.cornerCentreHeight);
    EXPECT_DOUBLE_EQ(5, g_ToolCut.maxCuttingRadius);
    EXPECT_DOUBLE_EQ(0, g_ToolCut.sideCotangent);
    EXPECT_DOUBLE_EQ(0, g_ToolCut.bottomEdgeRadius);
    EXPECT_DOUBLE_EQ(25, g_ToolCut.cornerRadiusSquared);
    // BULL 10, 2 has a corner radius of 2, so its centre is 5 − 2 = 3 off the axis at height 2,
    // and the flat bottom reaches radius 3. Without a LENGTH section the tool has no shank.
    ASSERT_EQ(1, SelectCurrentTool(2, 0));
    EXPECT_DOUBLE_EQ(3, g_ToolCut.cornerCentreOffset);
    EXPECT_DOUBLE_EQ(3, g_ToolCut.bottomEdgeRadius);
    EXPECT_DOUBLE_EQ(2, g_ToolCut.cornerCentreHeight);
    EXPECT_DOUBLE_EQ(5, g_ToolCut.sideStartRadius);
    EXPECT_DOUBLE_EQ(2, g_ToolCut.sideLineOffset);
    EXPECT_EQ(0, g_ToolCut.hasShank);
}

TEST_F(CurrentToolTest, FortyFiveDegreeBottomUsesExactTangent)
{
    Select("MAGAZINE 1 CUTTER 10, 1, 0, 0, 45, 0, 30\n", 1);
    // A 45° bottom gives a tangent of exactly 1.0, which is why the check is exact and not within
    // a tolerance.
    EXPECT_EQ(1.0, g_ToolCut.bottomConeTangent);
    // offset = D - cos(45) R / tan(45 + 22.5) with R = 1.
    const double offset = 5 - std::cos(M_PI / 4) / std::tan(67.5 * M_PI / 180);
    EXPECT_NEAR(offset, g_ToolCut.cornerCentreOffset, 1e-12);
    EXPECT_NEAR(std::cos(M_PI / 4) + offset, g_ToolCut.cornerCentreHeight, 1e-12);
}

TEST_F(CurrentToolTest, SideTaperAndTipFlat)
{
    Select("MAGAZINE 1 CUTTER 10, 0, 5, 0, 20;2, 10, 30\n", 1);
    // The 2 after the semicolon gives a tip flat radius of 1.
    EXPECT_DOUBLE_EQ(1, g_ToolCut.tipFlatRadius);
    const double tanA = std::tan(20 * M_PI / 180), tanB = std::tan(10 * M_PI / 180);
    // The bottom angle is 20° and the side angle 10°. Since tan 20° ≈ 0.3640 and tan 10° ≈ 0.1763,
    // the side cotangent is ≈ 5.671 and the maximum cutting radius is 5 + 0.1763 × 28.18 ≈ 9.969.
    EXPECT_NEAR(-tanA, g_ToolCut.bottomLineOffset, 1e-12);
    EXPECT_NEAR(1 / tanB, g_ToolCut.sideCotangent, 1e-12);
    EXPECT_NEAR(5 + tanB * (30 - tanA * 5), g_ToolCut.maxCuttingRadius, 1e-9);
    EXPECT_NEAR(g_ToolCut.maxCuttingRadius * g_ToolCut.sideCotangent + g_ToolCut.sideLineOffset,
                g_ToolCut.sideEndHeight, 1e-12);
}

TEST_F(CurrentToolTest, NoLengthDefinitionGivesSixRadii)
{
    Select("MAGAZINE 1 FLAT 10, 20\n", 1);
    // Without a LENGTH line, the flute and the current length record are both 30, six times the
    // radius of 5.
    EXPECT_DOUBLE_EQ(30, g_ToolCut.fluteLength);
    EXPECT_FLOAT_EQ(30, g_CurrentToolLengthRecord.lengths[0]);
    EXPECT_FLOAT_EQ(0, g_ToolLengthTable[1].lengths[0]);  // the table keeps its record
}

TEST_F(CurrentToolTest, LengthSections)
{
    Select(
        "MAGAZINE 1 FLAT 10, 20\nLENGTH2 60, 25, 10, 8\n"
        "MAGAZINE 2 FLAT 10, 20\nLENGTH2 60, 25, 10, 16\n"
        "MAGAZINE 3 FLAT 10, 20\nLENGTH3 60, 25, 10, 5, 30, 16\n"
        "MAGAZINE 4 FLAT 10, 20\nLENGTH3A 60, 25, 10, 0, 30, 16\n",
        1);
    // Tool 1's neck of 8 is narrower than the tool's 10. It gives a neck radius of 4 and a
    // cotangent of 0, and its taper length is the 10 it was given.
    EXPECT_DOUBLE_EQ(4, g_ToolCut.neckRadius);
    EXPECT_DOUBLE_EQ(0, g_ToolCut.neckCotangent2);
    EXPECT_DOUBLE_EQ(25, g_ToolCut.fluteLength);
    EXPECT_DOUBLE_EQ(10, g_ToolTaperLength);
    ASSERT_EQ(1, SelectCurrentTool(2, 0));
    // Tool 2's neck of 16 has radius 8, which rises 3 above the tool radius over a length of 10,
    // so the cotangent is 10/3.
    EXPECT_DOUBLE_EQ(8, g_ToolCut.neckRadius);
    EXPECT_DOUBLE_EQ(10.0 / 3.0, g_ToolCut.neckCotangent2);
    ASSERT_EQ(1, SelectCurrentTool(3, 0));
    // Tool 3 widens at 5° over 10 to a radius of ≈ 5.875, then at 30° up to 8. That gives a taper
    // length of 2.125 / 0.5774 + 10 ≈ 13.68.
    const double t5 = std::tan(5 * M_PI / 180), t30 = std::tan(30 * M_PI / 180);
    EXPECT_NEAR(5 + 10 * t5, g_ToolCut.neckConeTopRadius, 1e-12);
    EXPECT_NEAR(1 / t5, g_ToolCut.neckCotangent1, 1e-9);
    EXPECT_NEAR(1 / t30, g_ToolCut.neckCotangent2, 1e-12);
    EXPECT_NEAR((8 - (5 + 10 * t5)) / t30 + 10, g_ToolTaperLength, 1e-9);
    ASSERT_EQ(1, SelectCurrentTool(4, 0));
    // Tool 4 has a first angle of 0, so its cotangent is DBL_MAX and the cone does not widen. The
    // taper is 3 / tan 30° + 10 ≈ 15.196, and the cutting length ≈ 40.196 also goes into the table
    // record.
    EXPECT_EQ(DBL_MAX, g_ToolCut.neckCotangent1);
    EXPECT_DOUBLE_EQ(5, g_ToolCut.neckConeTopRadius);
    const double taper = 3 / t30 + 10;
    EXPECT_NEAR(taper, g_ToolTaperLength, 1e-9);
    EXPECT_NEAR(25 + taper, g_CurrentTool.cuttingLength, 1e-5);  // kind 13 raises the cutting length
    EXPECT_NEAR(25 + taper, g_ToolTable[4].cuttingLength, 1e-5);
    EXPECT_DOUBLE_EQ(60, g_HolderStepHeights[0]);
}

TEST_F(CurrentToolTest, HolderStepsNeverShrink)
{
    Select("MAGAZINE 1 FLAT 10, 20\nLENGTH 50\nARBOR 30, 20, 20, 10\n", 1);
    // The steps stack up: the tool length of 50, then the arbor lengths of 20 and 10, give heights
    // of 70 and 80.
    EXPECT_DOUBLE_EQ(50, g_HolderStepHeights[0]);
    EXPECT_DOUBLE_EQ(70, g_HolderStepHeights[1]);
    EXPECT_DOUBLE_EQ(80, g_HolderStepHeights[2]);
    // The second arbor step has diameter 20 (radius 10) but is held at the first step's radius of
    // 15.
    EXPECT_DOUBLE_EQ(5, g_HolderStepRadii[0]);
    EXPECT_DOUBLE_EQ(15, g_HolderStepRadii[1]);
    EXPECT_DOUBLE_EQ(15, g_HolderStepRadii[2]);
    EXPECT_DOUBLE_EQ(225, g_HolderStepRadiiSquared[2]);
}

TEST_F(CurrentToolTest, HolderClearanceNeedsTheGate)
{
    g_ArborClearanceMode = 2;
    g_ArborClearance = 1.5;
    Select("MAGAZINE 1 FLAT 10, 20\nLENGTH2 50, 25, 10, 12\nARBOR 30, 20\n", 1, 0.5);
    // Mode 2 with a clearance of 1.5 and a gate of 0.5 widens the arbor of 30 to 33 and the neck
    // of 12 in lengths[5] to 15. Only the current copies change; the table keeps 30.
    EXPECT_FLOAT_EQ(33, g_CurrentArbor.diameters[0]);
    EXPECT_FLOAT_EQ(15, g_CurrentToolLengthRecord.lengths[5]);
    EXPECT_FLOAT_EQ(30, g_ArborTable[1].diameters[0]);
    // With a gate of 0 the clearance is not applied.
    ASSERT_EQ(1, SelectCurrentTool(1, 0));
    EXPECT_FLOAT_EQ(30, g_CurrentArbor.diameters[0]);
    // The pitch mode takes the pitch the tool is made current with, not whatever pitch stands elsewhere.
    g_ArborClearanceMode = 1;
    const double keptPitch = g_WorkPitch;
    g_WorkPitch = 0.25;
    // Worked number: 2 × √(0.25 + 256) ≈ 32.016.
    EXPECT_FLOAT_EQ((float)(2 * std::sqrt(0.25 + 16.0 * 16.0)), ComputeEffectiveDiameter(30, 1.0));
    ASSERT_EQ(1, SelectCurrentTool(1, 1.0));
    EXPECT_FLOAT_EQ((float)(2 * std::sqrt(0.25 + 16.0 * 16.0)), g_CurrentArbor.diameters[0]);
    g_WorkPitch = keptPitch;
    g_ArborClearanceMode = 0;
}

TEST_F(CurrentToolTest, LengthShiftPenAndUndefinedTools)
{
    Select("MAGAZINE 1 FLAT 10, 20\nSHIFT 3\nPEN 5\n", 1);
    // SHIFT 3 becomes the current length, and PEN 5 gives a pen attribute of 80, which also lands
    // in g_CutColour[1].
    EXPECT_FLOAT_EQ(3, g_CurrentToolLength);
    EXPECT_EQ(5, g_CurrentToolPenIndex);
    EXPECT_EQ(80, g_ToolPenAttribute);
    EXPECT_EQ(80, g_CutColour[1]);
    g_ToolHolderOffset = 100;
    // Tool 2 is undefined, so the call gives 0, the tool length is the holder offset of 100 alone,
    // and the profile top is 0.
    EXPECT_EQ(0, SelectCurrentTool(2, 0));
    EXPECT_DOUBLE_EQ(100, g_ToolLength);
    EXPECT_DOUBLE_EQ(0, g_ToolProfileTop);
    // Numbers outside the table give -1 and leave no defined current tool.
    EXPECT_EQ(-1, SelectCurrentTool(5000, 0));
    EXPECT_EQ(-1, SelectCurrentTool(-1, 0));
    EXPECT_EQ(0, g_CurrentTool.defined);
    // Tool 0 is a copy of tool 1 and can be selected. Its shift of -0.0123 ends as a current
    // length of 0.
    g_ToolTable[0] = g_ToolTable[1];
    g_ToolLengths[0] = -0.0123f;
    EXPECT_EQ(1, SelectCurrentTool(0, 0));
    EXPECT_FLOAT_EQ(0, g_CurrentToolLength);
    g_ToolTable[0].defined = 0;
}

TEST_F(CurrentToolTest, ShankByHeightCheckType)
{
    g_HeightCheckType = 1;
    g_HeightCheckValue = 0.5;
    Select(
        "MAGAZINE 1 FLAT 10, 20\nLENGTH2 50, 25, 10, 12\nMAGAZINE 2 FLAT 10, 20\nLENGTH 50;8\n"
        "MAGAZINE 3 FLAT 10, 20\nLENGTH2A 50, 25, 10, 12\n",
        1);
    // Type 1 with a value of 0.5 turns the LENGTH2 neck of 12 into a shank radius of 6 − 0.5 =
    // 5.5.
    EXPECT_DOUBLE_EQ(5.5, g_ToolCut.shankRadius);
    EXPECT_EQ(1, g_ToolCut.hasShank);
    ASSERT_EQ(1, SelectCurrentTool(2, 0));
    // "LENGTH 50;8" gives a shank radius of 4. LENGTH2A gives the tool radius of 5 and no shank.
    EXPECT_DOUBLE_EQ(4, g_ToolCut.shankRadius);
    ASSERT_EQ(1, SelectCurrentTool(3, 0));
    EXPECT_DOUBLE_EQ(5, g_ToolCut.shankRadius);
    EXPECT_EQ(0, g_ToolCut.hasShank);
    g_HeightCheckType = 2;
    ASSERT_EQ(1, SelectCurrentTool(1, 0));
    // Check type 2 leaves no shank at all.
    EXPECT_DOUBLE_EQ(0, g_ToolCut.shankRadius);
    EXPECT_EQ(0, g_ToolCut.hasShank);
    g_HeightCheckType = 0;
}

TEST_F(CurrentToolTest, OvalVerticalRadiusAndStlShapes)
{
    WriteToolTestBody();
    Select(
        "MAGAZINE 1 OVAL 20, 3, 10, 15\nMAGAZINE 2 VERTICAL 20, 4, 10\nMAGAZINE 3 RADIUS 20, 3, 3\n"
        "MAGAZINE 4 X IMPORT \"b.stl\", 0, 0, 0, 8\nMAGAZINE 5 OVALR 20, 4, 12, 2, 15\n",
        1);
    EXPECT_EQ(-1.0, g_ToolCut.bottomConeTangent);
    EXPECT_DOUBLE_EQ(0, g_ToolCut.cornerRadius);  // e equals d/2
    // OVAL 20, 3, 10, 15 puts the corner centre and the bottom edge 10 out at height 3. Its radial
    // semi-axis is 10, squared 100.
    EXPECT_DOUBLE_EQ(10, g_ToolCut.cornerCentreOffset);
    EXPECT_DOUBLE_EQ(10, g_ToolCut.bottomEdgeRadius);
    EXPECT_DOUBLE_EQ(3, g_ToolCut.cornerCentreHeight);
    EXPECT_DOUBLE_EQ(100, g_ToolCut.ovalRadialSemiAxisSquared);
    ASSERT_EQ(1, SelectCurrentTool(2, 0));
    // VERTICAL 20, 4 has an inner radius of 10 − 4 = 6, squared 36.
    EXPECT_DOUBLE_EQ(36, g_ToolCut.innerRadiusSquared);
    ASSERT_EQ(1, SelectCurrentTool(3, 0));
    // RADIUS 20, 3, 3 gives a corner centre radius of 4, the same as ComputeBullNoseOffset with
    // those values.
    EXPECT_DOUBLE_EQ(4, g_CurrentTool.cornerCentreRadius);
    EXPECT_DOUBLE_EQ(4, ComputeBullNoseOffset(20, 3, 3));
    ASSERT_EQ(1, SelectCurrentTool(4, 0));
    // The imported shape with 8 gives a maximum cutting radius and a shank radius of 4.
    EXPECT_DOUBLE_EQ(4, g_ToolCut.maxCuttingRadius);
    EXPECT_DOUBLE_EQ(4, g_ToolCut.shankRadius);
    ASSERT_EQ(1, SelectCurrentTool(5, 0));
    // e > d/2: the corner centre lies on the ellipse offset by r, strictly between d/2 - r and d/2.
    const double x = g_ToolCut.cornerCentreOffset;
    EXPECT_GT(x, 8.0);
    EXPECT_LT(x, 10.0);
    // The OVALR bottom edge radius is 10 − 2 = 8.
    EXPECT_DOUBLE_EQ(8, g_ToolCut.bottomEdgeRadius);
}

TEST_F(CurrentToolTest, ProfileIntersectionRoots)
{
    // e = f: a circle of radius e; the corner centre solves a quadratic.
    const double x = SolveProfileIntersection(12, 12, 2, 20);
    EXPECT_GT(x, 8.0);
    EXPECT_LT(x, 10.0);
    EXPECT_DOUBLE_EQ(0, SolveProfileIntersection(0, 3, 2, 20));
    // e != f: the contact point solves a quartic. Here the complex solver lists a complex pair whose
    // real part lies inside (c, D) before the real root; the result must be a real root.
    const auto Square = [](double v) { return v * v; };
    struct Case {
        double e, f, r, d;
    };
    const Case cases[] = {{15.41, 17.1, 13.89, 30}, {18.96, 24.57, 14.63, 30}, {16, 8, 2, 20}, {12, 30, 3, 20}};
    for (const Case& k : cases) {
        // D is the tool radius and c = D − r. In the first case D = 15, c = 1.11 and K = 237.47 −
        // 292.41 ≈ −54.94.
        const double D = k.d / 2.0, c = D - k.r, K = k.e * k.e - k.f * k.f;
        const double got = SolveProfileIntersection(k.e, k.f, k.r, k.d);
        // The ellipse point whose inner normal at distance r reaches the corner centre circle.
        const double residual = (got - c) * (got - c) * (Square(k.e * k.e) - K * got * got) - Square(got * k.r * k.f);
        EXPECT_GT(got, c) << k.e << " " << k.f;
        EXPECT_LT(got, D) << k.e << " " << k.f;
        // The tolerance scales with e⁴·D², so one bound fits the very different magnitudes of all
        // four cases.
        EXPECT_NEAR(residual, 0.0, 1e-8 * Square(k.e * k.e) * D * D) << k.e << " " << k.f;
    }
}

TEST_F(CurrentToolTest, TSlotGeometry)
{
    Select("MAGAZINE 1 T-THROW 30, 8, 1, 2, 12\nMAGAZINE 2 T-THROW 30;34, 8, 1, 1, 12\n", 1);
    // T-THROW 30, 8, 1, 2, 12 gives a bottom edge of 15 − 1 = 14. The side runs from height 1 to 6
    // (length 5), and the top corner sits at 6 with radius 13. The bottom sweep is a quarter turn
    // and the neck radius is 6.
    EXPECT_DOUBLE_EQ(14, g_ToolCut.bottomEdgeRadius);
    EXPECT_DOUBLE_EQ(1, g_ToolCut.cornerCentreHeight);
    EXPECT_DOUBLE_EQ(1, g_ToolCut.slotSideStartHeight);
    EXPECT_DOUBLE_EQ(6, g_ToolCut.slotSideEndHeight);
    EXPECT_DOUBLE_EQ(6, g_ToolCut.slotTopCornerHeight);
    EXPECT_DOUBLE_EQ(13, g_ToolCut.slotTopCornerRadius);
    EXPECT_DOUBLE_EQ(5, g_ToolCut.slotSideLength);
    EXPECT_DOUBLE_EQ(30, g_ToolCut.slotBoundingDiameter);
    EXPECT_NEAR(M_PI / 2, g_ToolCut.slotBottomCornerSweep, 1e-15);
    EXPECT_DOUBLE_EQ(6, g_ToolCut.neckRadius);
    ASSERT_EQ(1, SelectCurrentTool(2, 0));
    // θ = atan 4 ≈ 1.326 rad, so the bottom sweep works out to θ and the top sweep is π − θ ≈
    // 1.816.
    const double theta = std::atan(8.0 / 2.0);
    EXPECT_NEAR(M_PI - 2 * ((M_PI - theta) / 2), g_ToolCut.slotBottomCornerSweep, 1e-12);
    EXPECT_NEAR(M_PI - theta, g_ToolCut.slotTopCornerSweep, 1e-12);
    EXPECT_NEAR(2 * (g_ToolCut.slotTopCornerRadius + 1), g_ToolCut.slotBoundingDiameter, 1e-12);
}

TEST_F(CurrentToolTest, ToolLengthReferenceByBasePoint)
{
    g_AutoLengthOffset = 1;
    g_ToolBasePoint = TOOL_BASE_BALL_CENTER;
    Select("I 7\nMAGAZINE 7 BALL 10, 30\nLENGTH 60\n", 7);
    // The "I 7" line gives H word 7. With the ball-centre base point, H 7, the length offset and
    // the pending shift all get the ball radius of 5.
    EXPECT_EQ(7, g_HWordNumber);
    EXPECT_FLOAT_EQ(5, g_ToolOffsetH[7]);
    EXPECT_DOUBLE_EQ(5, g_ToolLengthOffset);
    EXPECT_DOUBLE_EQ(5, g_PendingToolLengthShift);
    g_ToolBasePoint = TOOL_BASE_ARBOR_TOP;
    g_AutoLengthPosition = 0;
    g_HeidenhainLengthDelta = 0.25;
    g_ToolHolderOffset = 100;
    ComputeToolLengthReference();
    // With ARBOR-TOP, H 7 holds the profile top, H2 holds the delta of 0.25, and the offset adds
    // the holder's 100 to their float sum.
    EXPECT_FLOAT_EQ((float)g_ToolProfileTop, g_ToolOffsetH[7]);
    EXPECT_FLOAT_EQ(0.25f, g_ToolOffsetH2[7]);
    EXPECT_DOUBLE_EQ((double)(float)(g_ToolProfileTop + 0.25f) + 100, g_ToolLengthOffset);
    g_ToolBasePoint = TOOL_BASE_LENGTH_TOP;
    g_AutoLengthPosition = 1;
    ComputeToolLengthReference();
    // LENGTH-TOP with the auto position gives 60 − 5 = 55.
    EXPECT_FLOAT_EQ(55, g_ToolOffsetH[7]);
    // The auto position holds under every base point: from the tip, the ball centre lies 5 above it;
    // and so does the tool call's DL, the second value.
    g_ToolBasePoint = TOOL_BASE_BOTTOM;
    ComputeToolLengthReference();
    EXPECT_DOUBLE_EQ(-5 + 0.25, g_ToolLengthOffset);
    EXPECT_FLOAT_EQ(0.25f, g_ToolOffsetH2[7]);
    g_ToolBasePoint = TOOL_BASE_BALL_CENTER;
    ComputeToolLengthReference();
    EXPECT_DOUBLE_EQ(0.25, g_ToolLengthOffset);
    g_AutoLengthPosition = 0;
    // Tool 5000 lies past the H memory, yet the H word number still becomes 5000.
    g_SpindleToolNumber = 5000;  // beyond the H memory: nothing stored there
    ComputeToolLengthReference();
    EXPECT_EQ(5000, g_HWordNumber);
    g_AutoLengthOffset = 0;
    g_HeidenhainLengthDelta = 0;
}

TEST_F(CurrentToolTest, HeadTipOffset)
{
    g_DialectOsp = 0;
    g_DialectMazak = 0;
    g_ToolLengthOffset = 10;
    ComputeHeadTipOffset(90);
    // With no dialect, 90° turns the length of 10 onto X. The tolerance is needed because the
    // cosine of 90° in floating point is not exactly 0.
    EXPECT_NEAR(10, g_HeadTipOffset[0], 1e-12);
    EXPECT_DOUBLE_EQ(0, g_HeadTipOffset[1]);
    EXPECT_NEAR(0, g_HeadTipOffset[2], 1e-12);
    g_DialectMazak = 1;
    g_MachineLathe = 0;
    g_MazakHeadOffsetMode = 0;
    ComputeHeadTipOffset(90);
    // With Mazak, no lathe and mode 0, the same 90° leaves the offset of 10 on Z.
    EXPECT_DOUBLE_EQ(0, g_HeadTipOffset[0]);
    EXPECT_DOUBLE_EQ(10, g_HeadTipOffset[2]);
    g_DialectMazak = 0;
}

}  // namespace
