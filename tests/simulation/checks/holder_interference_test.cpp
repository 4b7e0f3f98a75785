// The holder check of the tool body and its holder against the machine parts, with tools read from a
// tool table and parts from STL boxes: the ring groups and their flags, generator segments that only
// reach a face (a touch, no hit) or go on through it, the basic models' free boxes, and the holder-length search of the output-length
// mode with its taper, holder and head passes and the 499 mm limit.
#include "simulation/checks/holder_interference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/shell_services.h"
#include "tests/machine_setup/tools/tool_test_support.h"
#include "tests/simulation/checks/check_test_support.h"
#include "tests/simulation/checks/pair_flags.h"

namespace {

class HolderInterference : public ::testing::Test {
protected:
    ScopedTempFolder folder;

    void SetUp() override
    {
        ResetAll();
        ResetToolSettings();
        // A D10 flat end mill standing out 30 from a D40 holder 50 long: the tool body rises to 30, the
        // holder from 30 to 80.
        ASSERT_EQ(ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nLENGTH 30\nARBOR 40, 50\n"
                                    "MAGAZINE 2 FLAT 10, 20\nLENGTH2 60, 25, 10, 14\nARBOR 40, 50\n"),
                  1);
        ASSERT_EQ(SelectCurrentTool(1, g_WorkPitch), 1);
        PutTipAt(10.0);
    }
    void TearDown() override
    {
        ResetAll();
        StoreRunFlag(g_RunMode, 0);
    }
    void ResetAll()
    {
        ResetPartsAndChecks();
        ClearToolMeasureResult();
        g_ReportedInterferenceCode = 0;
        g_TaperInterferenceCode = 0;
    }
    // The tool upright with its tip at (x, 0, z); the machine stands the tool length above.
    void PutTipAt(double z, double x = 0.0)
    {
        g_ToolTipPoint[0] = x;
        g_ToolTipPoint[1] = 0.0;
        g_ToolTipPoint[2] = z;
        g_ToolAxisVector[0] = g_ToolAxisVector[1] = 0.0;
        g_ToolAxisVector[2] = 1.0;
        g_MachinePosition = AxisPosition{};
        g_MachinePosition.axis[AXIS_X] = x;
        g_MachinePosition.axis[AXIS_Z] = z + g_ToolLength;
    }
    // A slab over X and Y -100 .. 100 between z0 and z1.
    std::string WriteSlab(const std::string& name, double z0, double z1, double x0 = -100, double x1 = 100)
    {
        const double lo[3] = {x0, -100, z0}, hi[3] = {x1, 100, z1};
        return WriteStlBox(folder, name, lo, hi);
    }
    void LoadVices(const std::vector<std::string>& paths)
    {
        for (size_t k = 0; k < paths.size(); ++k) NameModelFile(g_ViceModelFiles[k], paths[k]);
        g_ViceModelCount = int(paths.size());
        LoadAllMachineModels();
    }
    static void CheckToolBody()
    {
        CheckHolderInterference(0, g_ToolProfileShankEnd, g_ToolBox.minimum, g_ToolBox.maximum, g_ToolBox.corners,
                                g_ToolTipPoint);
    }
    static void CheckHolder()
    {
        CheckHolderInterference(g_ToolProfileShankEnd - 1, g_ToolProfilePointCount, g_ToolHolderBox.minimum,
                                g_ToolHolderBox.maximum, g_ToolHolderBox.corners, g_ToolTipPoint);
    }
};

// A part that only reaches a face touches it, which is no interference; one that goes 0.001 on
// through it hits it.
TEST_F(HolderInterference, GroupsRaiseTheirOwnFlagsAndSegmentEndsOnAFaceTouch)
{
    // A vice whose top is at Z 40 and a plate whose underside is at Z 200.
    LoadVices({WriteSlab("vice.stl", 0, 40), WriteSlab("plate.stl", 200, 210)});
    g_CheckToolVice = 1;
    g_CheckArborVice = 1;
    struct Case {
        double tip;
        int tool, arbor;
    } cases[] = {
        {40.0, 0, 0},       // the tool's side starts on the vice top (t = 0): it stands on it
        {39.999995, 0, 0},  // 5e-6 into it: still a touch
        {39.999, 1, 0},     // 0.001 into it; the holder is above
        {40.001, 0, 0},     // just above it
        {5.0, 0, 1},        // the tool body wholly inside the vice, the holder's side crossing its top
        {120.0, 0, 0},      // the holder's top ends on the plate's underside (t = 1)
        {120.001, 0, 1},    // 0.001 into it
        {119.999, 0, 0},    // just below it
        {170.0, 0, 1},      // the shank's top ring ends on the underside, the holder goes through the plate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        g_CheckFlags = CheckFlags{};
        PutTipAt(c.tip);
        CheckToolBody();
        CheckHolder();
        EXPECT_EQ(PairFlag(PAIR_PART_TOOL, TARGET_VICE), c.tool);
        EXPECT_EQ(PairFlag(PAIR_PART_ARBOR, TARGET_VICE), c.arbor);
    }
    // Tip at 30: the segments from ring 1 (Z 30) to ring 2 (Z 50) cross the vice top. Ring 1 alone has
    // no segment; a target whose setting is off is passed over.
    PutTipAt(30.0);
    g_CheckFlags = CheckFlags{};
    CheckHolderInterference(1, 2, g_ToolBox.minimum, g_ToolBox.maximum, g_ToolBox.corners, g_ToolTipPoint);
    EXPECT_EQ(PairFlag(PAIR_PART_ARBOR, TARGET_VICE), 0);
    CheckHolderInterference(1, 3, g_ToolBox.minimum, g_ToolBox.maximum, g_ToolBox.corners, g_ToolTipPoint);
    EXPECT_EQ(PairFlag(PAIR_PART_ARBOR, TARGET_VICE), 1);
    g_CheckFlags = CheckFlags{};
    g_CheckToolVice = 0;
    CheckToolBody();
    EXPECT_EQ(PairFlag(PAIR_PART_TOOL, TARGET_VICE), 0);
}

TEST_F(HolderInterference, EveryBasicModelIsTestedWhereverTheToolStandsInAnothersFreeBox)
{
    // Model 0, a slab far below, frees everything above Z -990; model 1 is a block the tool's side
    // pierces at X 100.
    NameModelFile(g_BasicModelFiles[0], WriteSlab("floor.stl", -1000, -990));
    NameModelFile(g_BasicModelFiles[1], WriteSlab("block.stl", -50, 10, 80, 120));
    g_BasicModelCount = 2;
    g_CheckToolBasic = 1;
    LoadAllMachineModels();
    PutTipAt(0.0, 100.0);
    CheckToolBody();
    EXPECT_EQ(PairFlag(PAIR_PART_TOOL, TARGET_BASIC), 1);
    g_CheckFlags = CheckFlags{};
    PutTipAt(0.0, 0.0);
    CheckToolBody();
    EXPECT_EQ(PairFlag(PAIR_PART_TOOL, TARGET_BASIC), 0);
}

class HolderLengthSearch : public HolderInterference {
protected:
    void SetUp() override
    {
        HolderInterference::SetUp();
        StoreRunFlag(g_RunMode, 1);
        g_OutputLengthCheckAll = 1;
        g_ArborCheck = 1;
    }
};

TEST_F(HolderLengthSearch, TheHolderRisesUntilItClearsTheVice)
{
    // The tip at Z 10, the vice top at 40.05 under the holder: the holder's foot must stand 30.1 out.
    LoadVices({WriteSlab("vice.stl", -100, 40.05)});
    g_CheckArborVice = 1;
    RunHolderLengthSearch();
    EXPECT_NEAR(g_ToolMeasure.length, 30.1, 1e-9);
    EXPECT_EQ(g_ReportedInterferenceCode, 4);
    EXPECT_DOUBLE_EQ(g_ToolMeasure.holderSearchLength, g_ToolMeasure.length + g_HolderHeightAboveTool);
    EXPECT_EQ(PairFlag(PAIR_PART_ARBOR, TARGET_VICE), 0);
    // A later sub-step starts from there.
    RunHolderLengthSearch();
    EXPECT_NEAR(g_ToolMeasure.length, 30.1, 1e-9);
}

TEST_F(HolderLengthSearch, ATaperOverTheTableRaisesTheLengthBelowIt)
{
    // Tool 2: cutting edge to 25, taper to 35, holder from 60. The table's top 5.05 above the tip.
    ASSERT_EQ(SelectCurrentTool(2, g_WorkPitch), 1);
    NameModelFile(g_PartModelFiles[PART_MODEL_TABLE], WriteSlab("table.stl", -100, 15.05));
    g_CheckArborTable = 1;
    LoadAllMachineModels();
    PutTipAt(10.0);
    RunHolderLengthSearch();
    EXPECT_EQ(g_TaperInterferenceCode, 5);
    EXPECT_NEAR(g_ToolMeasure.lu, 5.1, 1e-9);
    EXPECT_GE(g_ToolMeasure.length, g_ToolTaperLength + g_ToolMeasure.lu);
    EXPECT_EQ(g_ReportedInterferenceCode, 0);
}

TEST_F(HolderLengthSearch, AtTheLimitTheHeadPassStillRunsOnce)
{
    // A wall at X 10 .. 12 that the holder's foot crosses wherever it stands, and later a head box
    // that crosses it too.
    LoadVices({WriteSlab("wall.stl", -100, 1000, 10, 12)});
    g_CheckArborVice = 1;
    RunHolderLengthSearch();
    EXPECT_GE(g_ToolMeasure.length, 499.0);
    EXPECT_LT(g_ToolMeasure.length, 499.05);
    EXPECT_EQ(g_ReportedInterferenceCode, 4);

    ClearToolMeasureResult();
    const double lo[3] = {-30, -30, 0}, hi[3] = {30, 30, 100};
    NameModelFile(g_PartModelFiles[PART_MODEL_HEAD], WriteStlBox(folder, "head.stl", lo, hi));
    g_CheckHeadVice = 1;
    LoadAllMachineModels();
    RunHolderLengthSearch();
    EXPECT_EQ(g_ReportedInterferenceCode, 14);
    EXPECT_NEAR(g_ToolMeasure.length, 499.1, 0.05);
    EXPECT_DOUBLE_EQ(g_ToolMeasure.holderSearchLength, g_ToolMeasure.length + g_HolderHeightAboveTool);
}

}  // namespace
