// The mounted-set check with tool sets read from LAYOUT1 lines: another tool of the set that cuts the
// work raises ATTACHMENT (not with ARBOR CHECK CUT), one that hits the vice raises TOOLvsVICE, a tool
// at the spindle tool's own position cuts as the spindle tool and is never named, and a result of an
// earlier sub-step is never read again.
#include "simulation/checks/mounted_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/forward_kinematics.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "nc/interpreter_state.h"
#include "platform/ui/shell_services.h"
#include "simulation/kernel/cutting.h"
#include "simulation/tool_switch_lock.h"
#include "tests/machine_setup/tools/tool_test_support.h"
#include "tests/simulation/checks/check_test_support.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "tests/simulation/checks/pair_flags.h"
#include "work_model/work_state.h"

namespace {

class MountedTools : public ::testing::Test {
protected:
    ScopedTempFolder folder;

    void SetUp() override
    {
        ResetPartsAndChecks();
        ResetToolSettings();
        ClearMountedToolResults();
        g_ActiveWorkOffset = AxisPosition{};
        g_CannedCycleCode = 80;
        g_CycleRapidInHole = 0;
        g_MachineStepCount = 0;
    }
    void TearDown() override
    {
        ResetPartsAndChecks();
        DestroyWorkModel(&g_WorkModels[0]);
        g_WorkModels[0].nodeCountX = 0;
        g_WorkDefined = 0;
        g_ControlPoint = AxisPosition{};
    }
    // D10 flat end mills 30 long (1 at the set's origin, 2 and 4 at X 50) and a D30 one at the origin (3).
    void ReadSet()
    {
        ASSERT_EQ(ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nLENGTH 30\nLAYOUT1 0, 0, 0\n"
                                    "MAGAZINE 2 FLAT 10, 20\nLENGTH 30\nLAYOUT1 50, 0, 0\n"
                                    "MAGAZINE 3 FLAT 30, 20\nLENGTH 30\nLAYOUT1 0, 0, 0\n"
                                    "MAGAZINE 4 FLAT 10, 20\nLENGTH 30\nLAYOUT1 50, 0, 0\n"),
                  1);
    }
    // A vice from lo to hi, checked against the tools.
    void LoadVice(const double lo[3], const double hi[3])
    {
        NameModelFile(g_ViceModelFiles[0], WriteStlBox(folder, "vice.stl", lo, hi));
        g_ViceModelCount = 1;
        g_CheckToolVice = 1;
        LoadAllMachineModels();
    }
    // The box work from lo to hi, taking part in the cut.
    void MakeWork(const double lo[3], const double hi[3])
    {
        const double box[6] = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
        ASSERT_EQ(CreateBoxWorkIdentity(&g_WorkModels[0], box, 0.5), 1);
        g_CurrentWorkIndex = 0;
        PrepareWorkForCutting(&g_WorkModels[0]);
    }
    // Spindle tool s with its tip at (x, 0, z): the control point, the machine and the tip agree.
    void PutSpindleToolAt(int s, double x, double z)
    {
        g_SpindleToolNumber = s;
        ASSERT_EQ(SelectCurrentTool(s, g_WorkPitch), 1);
        g_ControlPoint = AxisPosition{};
        g_ControlPoint.axis[AXIS_X] = x;
        g_ControlPoint.axis[AXIS_Z] = z;
        g_MachinePosition = g_ControlPoint;
        g_MachinePosition.axis[AXIS_Z] += g_ToolLength;
        ApplyForwardKinematics(&g_MachinePosition, g_ToolTipPoint, g_ToolAxisVector);
        ASSERT_DOUBLE_EQ(g_ToolTipPoint[2], z);
    }
    static void RunStep()
    {
        ClearCheckFlags();
        CutAndCheckMountedTools();
    }
};

TEST_F(MountedTools, AnotherToolThatCutsRaisesAttachmentUnlessTheHolderCheckOnlyCuts)
{
    ReadSet();
    const double lo[3] = {40, -10, -10}, hi[3] = {60, 10, 0};
    MakeWork(lo, hi);
    struct Case {
        int arborCheck, code, attachment;
    } cases[] = {{3, 5, 1}, {4, 5, 1}, {1, 5, 1}, {2, 0, 0}};
    double depth = -1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arborCheck);
        g_ArborCheck = c.arborCheck;
        depth -= 1.0;  // below what the last step cut
        PutSpindleToolAt(1, 0, depth);
        RunStep();
        EXPECT_EQ(g_MountedToolResults[2].code, c.code);
        EXPECT_EQ(g_CheckFlags.attachment, c.attachment);
        EXPECT_EQ(g_CutInMove, c.attachment);
        EXPECT_EQ(g_MountedToolSharesPosition, 1);  // tool 3
        // The spindle tool is current again, and the switch is free.
        EXPECT_EQ(g_SpindleToolNumber, 1);
        EXPECT_EQ(g_CurrentToolNumber, 1);
        EXPECT_EQ(g_OtherToolsCheckActive.load(), 0);
    }
    // With ARBOR CHECK off and no TOOL setting the other tools neither cut nor get results.
    g_ArborCheck = 0;
    PutSpindleToolAt(1, 0, depth - 1.0);
    RunStep();
    EXPECT_EQ(g_MountedToolResults[2].code, 0);
    EXPECT_EQ(g_CutInMove, 0);
}

TEST_F(MountedTools, AToolHittingTheViceWhileCuttingGetsTheViceCode)
{
    ReadSet();
    const double viceLo[3] = {45, -20, -30}, viceHi[3] = {55, 20, -1};
    LoadVice(viceLo, viceHi);
    const double lo[3] = {40, -10, -10}, hi[3] = {60, 10, 0};
    MakeWork(lo, hi);
    PutSpindleToolAt(1, 0, -2);
    RunStep();
    EXPECT_EQ(g_MountedToolResults[2].code, 6);
    EXPECT_EQ(PairFlag(PAIR_PART_TOOL, TARGET_VICE), 1);
    EXPECT_EQ(g_CheckFlags.attachment, 0);
}

TEST_F(MountedTools, AToolAtTheSpindleToolsPositionCutsAsTheSpindleToolAndIsNeverNamed)
{
    ReadSet();
    // Within the D30 tool's reach only.
    const double lo[3] = {10, -2, -10}, hi[3] = {14, 2, 0};
    MakeWork(lo, hi);
    g_ArborCheck = 3;
    PutSpindleToolAt(1, 0, -2);
    RunStep();
    EXPECT_EQ(g_CutInMove, 1);
    EXPECT_EQ(g_MountedToolSharesPosition, 1);
    EXPECT_EQ(g_MountedToolResults[3].code, 0);
    EXPECT_EQ(g_CheckFlags.attachment, 0);
}

TEST_F(MountedTools, AResultOfAnEarlierStepIsNotReadAgain)
{
    ReadSet();
    const double viceLo[3] = {45, -20, -30}, viceHi[3] = {55, 20, -1};
    LoadVice(viceLo, viceHi);
    const double lo[3] = {40, -10, -10}, hi[3] = {120, 10, 0};
    MakeWork(lo, hi);
    g_ArborCheck = 3;
    PutSpindleToolAt(1, 0, -2);
    RunStep();
    EXPECT_EQ(g_MountedToolResults[2].code, 6);
    // Tool 4 in the spindle beyond the work, tool 2 beside it; tools 1 and 3 cut at X 100, clear of the
    // vice. Tool 2's vice hit belongs to the earlier step.
    PutSpindleToolAt(4, 150, -2);
    RunStep();
    EXPECT_EQ(g_MountedToolResults[1].code, 5);
    EXPECT_EQ(g_MountedToolResults[2].code, 0);
    EXPECT_EQ(g_CheckFlags.attachment, 1);
    EXPECT_EQ(PairFlag(PAIR_PART_TOOL, TARGET_VICE), 0);
}

}  // namespace
