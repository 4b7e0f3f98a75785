// The head checks against the work, the vices, the tables and the basic models, loaded from STL boxes
// as a machine definition loads them: each head-target pair raises its own flag and no other, the
// placement rule follows exact zero angles, the twin at a given position places with that position's
// angles and reports codes in the output-length mode, and the ray test counts the ends of the material.
#include "simulation/checks/head_interference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/shell_services.h"
#include "tests/simulation/checks/check_test_support.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "tests/simulation/checks/pair_flags.h"
#include "work_model/work_state.h"

namespace {

enum Head { HEAD, HEAD1, HEAD2 };
enum Target { WORK, VICE, TABLE, TABLE1, TABLE2, BASIC_ONE, BASIC_SEVERAL };

// Where each target stands along X (machine coordinates): a 40 x 40 x 50 box under Z 0 centred there.
double TargetCentre(int target)
{
    static const double centres[] = {700, 200, 300, 400, 500, 600, 600};
    return centres[target];
}

class HeadInterference : public ::testing::Test {
protected:
    ScopedTempFolder folder;

    void SetUp() override { ResetAll(); }
    void TearDown() override
    {
        ResetAll();
        DestroyWorkModel(&g_WorkModels[0]);
        g_WorkModels[0].nodeCountX = 0;
    }
    void ResetAll()
    {
        ResetPartsAndChecks();
        g_WorkDefined = 0;
        g_WorkState = 0;
        g_CurrentWorkIndex = 0;
    }
    // The target box centred at x.
    std::string WriteTargetBox(const std::string& name, double x)
    {
        const double lo[3] = {x - 20, -20, -50}, hi[3] = {x + 20, 20, 0};
        return WriteStlBox(folder, name, lo, hi);
    }

    // The head model: a 10 x 10 x 40 box standing on the model origin.
    void NameHead(int head)
    {
        const double lo[3] = {-5, -5, 0}, hi[3] = {5, 5, 40};
        static const int parts[] = {PART_MODEL_HEAD, PART_MODEL_HEAD1, PART_MODEL_HEAD2};
        NameModelFile(g_PartModelFiles[parts[head]], WriteStlBox(folder, "head.stl", lo, hi));
    }
    // Every target named at its place (two vices, the second at the vice's place; one basic model or
    // two, the first far off), every head pair setting on.
    void NameTargets(int basicModels)
    {
        NameModelFile(g_ViceModelFiles[0], WriteTargetBox("vice0.stl", -2000));
        NameModelFile(g_ViceModelFiles[1], WriteTargetBox("vice1.stl", TargetCentre(VICE)));
        g_ViceModelCount = 2;
        NameModelFile(g_PartModelFiles[PART_MODEL_TABLE], WriteTargetBox("table.stl", TargetCentre(TABLE)));
        NameModelFile(g_PartModelFiles[PART_MODEL_TABLE1], WriteTargetBox("table1.stl", TargetCentre(TABLE1)));
        NameModelFile(g_PartModelFiles[PART_MODEL_TABLE2], WriteTargetBox("table2.stl", TargetCentre(TABLE2)));
        if (basicModels == 1) {
            NameModelFile(g_BasicModelFiles[0], WriteTargetBox("basic.stl", TargetCentre(BASIC_ONE)));
        } else {
            NameModelFile(g_BasicModelFiles[0], WriteTargetBox("basic0.stl", -1000));
            NameModelFile(g_BasicModelFiles[1], WriteTargetBox("basic1.stl", TargetCentre(BASIC_SEVERAL)));
        }
        g_BasicModelCount = basicModels;
        for (int* s :
             {&g_CheckHeadWork, &g_CheckHeadVice, &g_CheckHeadTable2, &g_CheckHeadTable1, &g_CheckHeadTable,
              &g_CheckHeadBasic, &g_CheckHead1Work, &g_CheckHead1Vice, &g_CheckHead1Table1, &g_CheckHead1Table,
              &g_CheckHead1Basic, &g_CheckHead2Work, &g_CheckHead2Vice, &g_CheckHead2Table, &g_CheckHead2Basic})
            *s = 1;
    }
    // A machine of kind with one head and every target, loaded.
    void LoadMachine(int kind, int head, int basicModels)
    {
        g_MachineKind = kind;
        NameHead(head);
        NameTargets(basicModels);
        LoadAllMachineModels();
    }
    // A box work of 40 x 40 x 50 under Z 0 centred at x, taking part in the checks.
    void MakeWork(double x)
    {
        const double box[6] = {x - 20, -20, -50, x + 20, 20, 0};
        ASSERT_EQ(CreateBoxWorkIdentity(&g_WorkModels[0], box, 1.0), 1);
        g_WorkDefined = 1;
    }
    static void RunThreeChecks()
    {
        CheckHead2Interference();
        CheckHead1Interference();
        CheckHeadInterference();
    }
};

// The alarm numbers of the raised part-pair flags.
std::vector<int> RaisedPairAlarms()
{
    std::vector<int> alarms;
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        if (g_CheckFlags.pairs[i]) alarms.push_back(kPartPairChecks[i].alarm);
    }
    return alarms;
}

TEST_F(HeadInterference, EachHeadTargetPairRaisesItsOwnFlag)
{
    struct Case {
        int kind, head, target, alarm;
    } cases[] = {
        {MACHINE_HEAD, HEAD, WORK, 38},           {MACHINE_HEAD, HEAD, VICE, 39},
        {MACHINE_HEAD, HEAD, TABLE, 42},          {MACHINE_HEAD, HEAD, BASIC_ONE, 45},
        {MACHINE_HEAD, HEAD1, WORK, 31},          {MACHINE_HEAD, HEAD1, VICE, 32},
        {MACHINE_HEAD, HEAD1, TABLE, 34},         {MACHINE_HEAD, HEAD1, BASIC_SEVERAL, 37},
        {MACHINE_HEAD, HEAD2, WORK, 25},          {MACHINE_HEAD, HEAD2, VICE, 26},
        {MACHINE_HEAD, HEAD2, TABLE, 27},         {MACHINE_HEAD, HEAD2, BASIC_ONE, 30},
        {MACHINE_TABLE, HEAD, TABLE2, 40},        {MACHINE_TABLE, HEAD, TABLE1, 41},
        {MACHINE_TABLE, HEAD, BASIC_SEVERAL, 45}, {MACHINE_MIX, HEAD, TABLE1, 41},
        {MACHINE_MIX, HEAD1, TABLE1, 33},         {MACHINE_MIX, HEAD1, BASIC_ONE, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " head " << c.head << " target " << c.target);
        ResetAll();
        LoadMachine(c.kind, c.head, c.target == BASIC_SEVERAL ? 2 : 1);
        MakeWork(TargetCentre(WORK));
        // The head's foot 10 below the target's top, over its middle.
        g_MachinePosition.axis[AXIS_X] = TargetCentre(c.target);
        g_MachinePosition.axis[AXIS_Z] = -10;
        RunThreeChecks();
        EXPECT_EQ(RaisedPairAlarms(), std::vector<int>{c.alarm});
        // Raised above every target's top: clear of all.
        g_CheckFlags = CheckFlags{};
        g_MachinePosition.axis[AXIS_Z] = 0.5;
        RunThreeChecks();
        EXPECT_TRUE(RaisedPairAlarms().empty());
        DestroyWorkModel(&g_WorkModels[0]);
    }
}

TEST_F(HeadInterference, ATargetWithoutItsSettingIsNotTested)
{
    LoadMachine(MACHINE_HEAD, HEAD, 1);
    g_CheckHeadVice = 0;
    g_MachinePosition.axis[AXIS_X] = TargetCentre(VICE);
    g_MachinePosition.axis[AXIS_Z] = -10;
    CheckHeadInterference();
    EXPECT_TRUE(RaisedPairAlarms().empty());
}

// A head box that reaches the free box's face is tested: one that stands on the face only touches the
// model, one that goes 0.001 past it hits it.
TEST_F(HeadInterference, AHeadBoxReachingTheFreeBoxOfOneBasicModelIsTested)
{
    LoadMachine(MACHINE_HEAD, HEAD, 1);
    // The basic box's near face at X 580 bounds the free box around the table top's middle.
    ASSERT_EQ(g_BasicFreeBoxes[0].high[0], 580.0);
    g_MachinePosition.axis[AXIS_Z] = -10;
    g_MachinePosition.axis[AXIS_X] = 575.001;  // head box X 570.001 .. 580.001: past the face
    CheckHeadInterference();
    EXPECT_EQ(PairFlag(PAIR_PART_HEAD, TARGET_BASIC), 1);
    g_CheckFlags = CheckFlags{};
    g_MachinePosition.axis[AXIS_X] = 575;  // head box X 570 .. 580: on the face
    CheckHeadInterference();
    EXPECT_EQ(PairFlag(PAIR_PART_HEAD, TARGET_BASIC), 0);
    g_CheckFlags = CheckFlags{};
    g_MachinePosition.axis[AXIS_X] = 574.5;  // strictly inside the free box
    CheckHeadInterference();
    EXPECT_EQ(PairFlag(PAIR_PART_HEAD, TARGET_BASIC), 0);
}

TEST_F(HeadInterference, ExactZeroAnglesTranslateAndAnyOtherAngleTransforms)
{
    // A TABLE machine whose table axes turn the head half round about Z: only the transform sees it.
    LoadMachine(MACHINE_TABLE, HEAD, 1);
    g_RotaryCosSin[2] = -1.0;
    g_RotaryCosSin[3] = 0.0;
    g_MachinePosition.axis[AXIS_X] = TargetCentre(VICE);
    g_MachinePosition.axis[AXIS_Z] = -10;
    g_MachinePosition.axis[AXIS_ROTARY2] = 0.0;
    CheckHeadInterference();
    EXPECT_EQ(PairFlag(PAIR_PART_HEAD, TARGET_VICE), 1);
    g_CheckFlags = CheckFlags{};
    g_MachinePosition.axis[AXIS_ROTARY2] = 1e-12;
    CheckHeadInterference();
    EXPECT_EQ(PairFlag(PAIR_PART_HEAD, TARGET_VICE), 0);
}

TEST_F(HeadInterference, TheTwinPlacesWithItsPositionsAnglesAndLeavesTheCurrentOnes)
{
    LoadMachine(MACHINE_TABLE, HEAD, 1);
    // Turned half round about Z the head at X -200 stands over the vice at X 200.
    AxisPosition at{};
    at.axis[AXIS_X] = -TargetCentre(VICE);
    at.axis[AXIS_Z] = -10;
    at.axis[AXIS_ROTARY2] = 180.0;
    CheckHeadInterferenceAt(&at);
    EXPECT_EQ(PairFlag(PAIR_PART_HEAD, TARGET_VICE), 1);
    EXPECT_EQ(g_LastInterferenceCode, 0);
    EXPECT_EQ(g_RotaryCosSin[2], 1.0);
    EXPECT_EQ(g_RotaryCosSin[3], 0.0);
    g_CheckFlags = CheckFlags{};
    at.axis[AXIS_ROTARY2] = 0.0;
    CheckHeadInterferenceAt(&at);
    EXPECT_EQ(PairFlag(PAIR_PART_HEAD, TARGET_VICE), 0);
}

TEST_F(HeadInterference, InTheOutputLengthModeTheTwinReportsTheFirstHitsCode)
{
    // One upright triangle in the plane X = 702: parallel to the Z-rays, crossed by the X-rays.
    std::vector<TestFacet> facets;
    const double a[3] = {2, -5, 0}, b[3] = {2, 5, 0}, c[3] = {2, 0, 40};
    AddTestTriangle(&facets, a, b, c);
    NameModelFile(g_PartModelFiles[PART_MODEL_HEAD], WriteStlFacets(folder, "blade.stl", facets));
    g_MachineKind = MACHINE_HEAD;
    g_CheckHeadWork = 1;
    g_CheckHeadVice = 1;
    NameModelFile(g_ViceModelFiles[0], WriteTargetBox("vice.stl", TargetCentre(WORK)));
    g_ViceModelCount = 1;
    LoadAllMachineModels();
    MakeWork(TargetCentre(WORK));
    AxisPosition at{};
    at.axis[AXIS_X] = TargetCentre(WORK);
    at.axis[AXIS_Z] = -10;

    g_OutputLengthCheckAll = 1;
    g_ArborCheck = 1;
    CheckHeadInterferenceAt(&at);
    EXPECT_EQ(g_LastInterferenceCode, 12);
    EXPECT_TRUE(RaisedPairAlarms().empty());

    g_ArborCheck = 3;
    CheckHeadInterferenceAt(&at);
    EXPECT_EQ(g_LastInterferenceCode, 0);
    EXPECT_EQ(RaisedPairAlarms(), (std::vector<int>{38, 39}));

    // No head model: the code is cleared all the same.
    FreeMachineModels();
    g_ArborCheck = 1;
    g_LastInterferenceCode = 77;
    CheckHeadInterferenceAt(&at);
    EXPECT_EQ(g_LastInterferenceCode, 0);
}

// A triangle on the material's surface only touches it: it meets the material when it crosses a ray
// more than kContactDepth (1e-5) inside an interval.
TEST(TriangleAgainstDexelGrid, MaterialEndsTouchAndParallelTrianglesAreNotFound)
{
    // One Z-ray at (u, v) = (0, 0) with material from Z 0 to 10.
    const int32_t counts[1] = {2};
    double ends[8] = {0.0, 10.0};
    const double columns[1] = {0.0}, rows[1] = {0.0};
    struct Case {
        double triangle[9];
        int firstRow, lastRow;
        int found;
    } cases[] = {
        {{-1, -1, 10, 2, -1, 10, -1, 2, 10}, 0, 0, 0},                    // on the exit
        {{-1, -1, 0, 2, -1, 0, -1, 2, 0}, 0, 0, 0},                       // on the entry
        {{-1, -1, 9.999995, 2, -1, 9.999995, -1, 2, 9.999995}, 0, 0, 0},  // 5e-6 inside the exit
        {{-1, -1, 9.999, 2, -1, 9.999, -1, 2, 9.999}, 0, 0, 1},           // 0.001 inside the exit
        {{-1, -1, 0.001, 2, -1, 0.001, -1, 2, 0.001}, 0, 0, 1},           // 0.001 inside the entry
        {{-1, -1, 10.001, 2, -1, 10.001, -1, 2, 10.001}, 0, 0, 0},        // above the material
        {{-1, -1, 3, 2, -1, 7, -1, 2, 5}, 0, 0, 1},                       // slanted through it
        {{-1, 0, 2, 2, 0, 2, -1, 0, 8}, 0, 0, 0},                         // its plane holds the ray
        {{-1, -1, 5, 2, -1, 5, -1, 2, 5}, 0, -1, 0},                      // no row to visit
        {{1, 1, 5, 3, 1, 5, 1, 3, 5}, 0, 0, 0},                           // beside the ray
    };
    for (const Case& c : cases) {
        double plane[4] = {0, 0, 0, 0};
        EXPECT_EQ(IntersectTriangleWithDexelGrid(c.triangle, plane, 2, 0, 1, 0, 0, c.firstRow, c.lastRow, 1, columns,
                                                 rows, 8, counts, ends),
                  c.found)
            << c.triangle[2] << " " << c.triangle[5] << " " << c.triangle[8];
    }
}

}  // namespace
