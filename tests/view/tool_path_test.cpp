// The tool path lists drawn into a recording GL table from the demo's set-up: strips and vertices per
// move in both lists, rotary interpolation, a NURBS block in the run's sub-steps, the rapid's stipple and
// its absence, pens without a path, the state given back, and the mends (pitch 0, an unreadable file, no
// compile during a run). The drawn path is the cut one: the finishing program and five-axis programs
// drawn and then run on the simulation thread give the same positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/stroke_limits.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/nurbs.h"
#include "platform/ui/repaint_requests.h"
#include "nc/nc_line_reader.h"
#include "platform/ui/run_flags.h"
#include "simulation/run_state.h"
#include "simulation/simulation_thread.h"
#include "tests/machine_setup/machine/kinematics_test_support.h"
#include "tests/simulation/run_test_support.h"
#include "tests/view/drawn_path.h"
#include "tests/view/gl_recorder.h"
#include "view/display_lists.h"
#include "view/scene_materials.h"
#include "view/tool_path.h"
#include "view/view_camera.h"
#include "work_model/work_state.h"

namespace {

std::vector<Strip> RecordedStrips() { return StripsOfCalls(GetGlRecorder().calls); }

// The positions a run cut, in order (written on the simulation thread, read after it was joined).
std::vector<RunCutStep> g_CutSteps;

void RecordCutStep(const RunCutStep* step) { g_CutSteps.push_back(*step); }

class ToolPathTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        StoreRunFlag(g_RunMode, 0);
        g_ControlPoint = AxisPosition{};
        g_MovePitch = 1.0;
        g_PathShiftHeld = 0;
        g_IgnoreG00 = 0;
        g_TopPathColourSpecified = 0;
        for (int& flag : g_PenColourFlags2) flag = 1;
        UpdateCurrentMachinePosition();
        InstallGlRecorder();
    }
    void TearDown() override
    {
        SetUiGlCalls(nullptr);
        g_PathShiftHeld = 0;
        g_IgnoreG00 = 0;
        RunFixture::TearDown();
    }
    std::vector<Strip> Draw(int interpolateRotary)
    {
        InstallGlRecorder();
        DrawToolPath(interpolateRotary);
        return RecordedStrips();
    }
    // The program drawn into list 31, then run (cut and show the result) with every position it cut
    // recorded, and the two compared.
    void ExpectRunCutsTheDrawnPath(const std::string& program)
    {
        UseProgram(program);
        // No work: nothing is cut, so no check stops the run where the moves run through the stock.
        DestroyWorkModel(&g_WorkModels[0]);
        g_WorkDefined = 0;
        const std::vector<Strip> strips = Draw(1);
        g_CutSteps.clear();
        g_RunCutStepHook = RecordCutStep;
        StoreRunFlag(g_RunMode, 3);
        Run();
        StoreRunFlag(g_RunMode, 0);
        g_RunCutStepHook = nullptr;
        EXPECT_EQ(g_NcAlarmCode, 0);
        ExpectDrawnPathIsCutPath(strips, g_CutSteps, g_SceneScale);
    }
};

TEST_F(ToolPathTest, OneFeedMoveIsOneSegmentInBothLists)
{
    UseProgram("%\nG90G01X100.F500\n%\n");
    for (int list : {1, 0}) {
        const std::vector<Strip> strips = Draw(list);
        ASSERT_EQ(strips.size(), 1u) << list;
        ASSERT_EQ(strips[0].vertices.size(), 2u) << list;
        EXPECT_NEAR(strips[0].vertices[1][0] - strips[0].vertices[0][0], 100.0 / g_SceneScale, 1e-12);
        EXPECT_EQ(strips[0].stippled, 0);
    }
}

TEST_F(ToolPathTest, RotaryMoveIsInterpolatedOnlyInListThirtyOne)
{
    // Rotary axis 1 turns about X: a tip 50 from the axis travels 90 degrees x 50 x pi / 180 = 78.54.
    SetUpMachineForTest(MACHINE_TABLE, 0, 2);
    ResetInterpreterState();
    // The turning radius is measured at the machine position, as a run measures it.
    const double axisY = g_MachinePosition.axis[1], axisZ = g_MachinePosition.axis[2] - 50.0;
    SetVectorForTest(g_TablePosition, 0.0, axisY, axisZ);
    UpdateCurrentMachinePosition();
    UseProgram("%\nG90G01X10.F500\nA90.\n%\n");
    std::vector<Strip> strips = Draw(1);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_NEAR(g_StepLength * 79, 78.5398, 1e-3);
    ASSERT_EQ(strips[1].vertices.size(), 80u);  // the start and 79 sub-steps
    auto radius = [&](const std::vector<double>& v) {
        return std::hypot(v[1] * g_SceneScale - axisY, v[2] * g_SceneScale - axisZ);
    };
    for (const std::vector<double>& v : strips[1].vertices) EXPECT_NEAR(radius(v), radius(strips[1].vertices[0]), 1e-9);
    strips = Draw(0);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[1].vertices.size(), 2u);

    // A move pitch of 0 draws one sub-step per move, as a run steps it.
    g_MovePitch = 0.0;
    strips = Draw(1);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[1].vertices.size(), 2u);
}

TEST_F(ToolPathTest, NurbsBlockIsDrawnInTheRunsSubSteps)
{
    // A cubic Bezier curve from (0, 0) over (10, 20) and (30, 20) to (40, 0), 52.58 long: at move pitch 1
    // the run cuts it in 53 sub-steps at equal parameter steps, the last on its end. The feed to X40
    // before it gives the tip at the curve's end as a straight move reaches it.
    UseProgram(
        "%\nG90 G54\nT1 M6\nG00 X0. Y0. Z5.\nG01 Z0. F500.\nX40.\nX0.\n"
        "G06.2 P4 K0. X0. Y0. Z0. R1. F1000.\nK0. X10. Y20.\nK0. X30. Y20.\nK0. X40. Y0.\n"
        "K1.\nK1.\nK1.\nK1.\nM30\n%\n");
    const std::vector<Strip> strips = Draw(1);
    FreeNurbsBuffers();
    ASSERT_EQ(strips.size(), 5u);
    const Strip& curve = strips[4];
    ASSERT_EQ(curve.vertices.size(), 54u);  // the start and 53 sub-steps
    EXPECT_EQ(curve.stippled, 0);
    EXPECT_EQ(curve.vertices.back(), strips[2].vertices.back());
    EXPECT_EQ(curve.vertices.front(), strips[3].vertices.back());
    for (size_t k = 1; k < curve.vertices.size(); ++k) {
        const double t = double(k) / 53.0, u = 1.0 - t;
        const double x = 3 * u * u * t * 10.0 + 3 * u * t * t * 30.0 + t * t * t * 40.0;
        const double y = 3 * u * u * t * 20.0 + 3 * u * t * t * 20.0;
        const std::vector<double>& v = curve.vertices[k];
        EXPECT_NEAR((v[0] - curve.vertices[0][0]) * g_SceneScale, x, 1e-9) << k;
        EXPECT_NEAR((v[1] - curve.vertices[0][1]) * g_SceneScale, y, 1e-9) << k;
        EXPECT_NEAR((v[2] - curve.vertices[0][2]) * g_SceneScale, 0.0, 1e-9) << k;
    }
}

TEST_F(ToolPathTest, RapidsAreStippledOrLeftOut)
{
    UseProgram("%\nG90G00X50.\nG01X100.F500\n%\n");
    struct Case {
        const char* name;
        int shift, ignore;
        size_t strips;
    } cases[] = {{"stippled", 0, 0, 2}, {"shift at the command", 1, 0, 1}, {"IGNORE G00", 0, 1, 1}};
    for (const Case& c : cases) {
        g_PathShiftHeld = c.shift;
        g_IgnoreG00 = c.ignore;
        const std::vector<Strip> strips = Draw(1);
        ASSERT_EQ(strips.size(), c.strips) << c.name;
        if (c.strips == 2) {
            EXPECT_EQ(strips[0].stippled, 1);
            EXPECT_EQ(RecordedCalls("lineStipple").at(0).values, (std::vector<double>{1, 0xF0F0}));
        }
        EXPECT_EQ(strips.back().stippled, 0) << c.name;
        const Strip& feed = strips.back();
        EXPECT_NEAR(feed.vertices.back()[0] - feed.vertices.front()[0], 50.0 / g_SceneScale, 1e-12) << c.name;
    }
}

TEST_F(ToolPathTest, PenColoursAndPensWithoutPath)
{
    UseProgram("%\nG90G00X50.\nT3M6\nG01X100.F500\n%\n");
    std::vector<Strip> strips = Draw(1);
    ASSERT_EQ(strips.size(), 2u);
    const int pen = g_ToolPenTable[3];
    const float* rgba = g_PenMaterials[pen].rgba;
    EXPECT_EQ(strips[1].colour, (std::vector<double>{rgba[0], rgba[1], rgba[2]}));
    for (int& flag : g_PenColourFlags2) flag = 0;
    EXPECT_TRUE(Draw(1).empty());
    EXPECT_TRUE(RecordedCalls("vertex").empty());
    g_TopPathColourSpecified = 1;
    strips = Draw(1);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[1].colour,
              (std::vector<double>{g_TopPathMaterial.rgba[0], g_TopPathMaterial.rgba[1], g_TopPathMaterial.rgba[2]}));
}

TEST_F(ToolPathTest, StateIsGivenBack)
{
    g_SpindleToolNumber = 1;
    ASSERT_EQ(SelectCurrentTool(1, g_WorkPitch), 1);
    g_ControlPoint.axis[AXIS_X] = 7.0;
    g_ControlPoint.axis[AXIS_Z] = 30.0;
    UpdateCurrentMachinePosition();
    const AxisPosition control = g_ControlPoint, machine = g_MachinePosition, offset = g_ActiveWorkOffset;
    const int spindle = g_SpindleToolNumber, workOffset = g_WorkOffsetIndex, pen = g_CurrentToolPenIndex;
    UseProgram("%\nG90G55\nT2M6\nG00X50.Y20.\nG01Z-5.F100\nT3M6\nG01X80.\n%\n");
    ASSERT_FALSE(Draw(1).empty());
    EXPECT_EQ(g_SpindleToolNumber, spindle);
    EXPECT_EQ(g_CurrentToolPenIndex, pen);
    EXPECT_EQ(g_WorkOffsetIndex, workOffset);
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        EXPECT_EQ(g_ControlPoint.axis[a], control.axis[a]) << a;
        EXPECT_EQ(g_MachinePosition.axis[a], machine.axis[a]) << a;
        EXPECT_EQ(g_ActiveWorkOffset.axis[a], offset.axis[a]) << a;
    }
    EXPECT_EQ(g_NcFile, nullptr);
}

TEST_F(ToolPathTest, UnreadableFileGivesAnEmptyPath)
{
    UseProgram("%\nG90G01X100.F500\n%\n");
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", folder.File("missing.nc").c_str());
    EXPECT_TRUE(Draw(1).empty());
    EXPECT_TRUE(RecordedCalls("vertex").empty());
}

TEST_F(ToolPathTest, FinishingProgramIsDrawnWhereItIsCut)
{
    // The finishing benchmark's program on a small stock: raster rows along X over a relief, then
    // waterline contours.
    const std::string make = "python3 '" + std::string(QUMBRA_SOURCE_DIR) + "/bench/make_finishing_program.py' '" +
                             folder.File("finishing") + "' --size 20,16 --controller '" +
                             std::string(QUMBRA_SOURCE_DIR) + "/examples/fanuc_demo.ctl' >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "python3 is needed (scripts/setup.sh installs it)";
    const std::string program = ReadTextFile(folder.File("finishing/pocket.nc"));
    for (const char* name : {"qumbra.ini", "finish.ttl", "finish.ctl", "finish.mtl", "pocket.nc"}) {
        std::remove(folder.File(std::string("finishing/") + name).c_str());
    }
    ASSERT_EQ(rmdir(folder.File("finishing").c_str()), 0);
    ASSERT_GT(program.size(), 10000u);
    g_MovePitch = 0.5;
    ExpectRunCutsTheDrawnPath(program);
}

// A table machine, A about X and C about Z, C turning the short way within 0 to 360: moves of both
// axes with X, Y and Z, across C 0 and C 180, arcs with a rotary word, and a machine-coordinate move.
TEST_F(ToolPathTest, TableFiveAxisProgramIsDrawnWhereItIsCut)
{
    SetUpMachineForTest(MACHINE_TABLE, 0, 2);
    SetVectorForTest(g_TablePosition, 50.0, 40.0, -20.0);
    g_Rotary2Shortest = 1;
    LimitRotaryAxisForTest(AXIS_ROTARY2, 0.0, 360.0);
    ResetInterpreterState();
    UpdateCurrentMachinePosition();
    ExpectRunCutsTheDrawnPath(
        "%\nG90 G54 G17\nT1 M6\nG00 X30. Y0. Z60. A0. C350.\nG01 Z20. F500.\n"
        "X20. Y10. A20. C10.\nG02 X40. Y10. R10.\nG01 C190.\nC170.\nG03 X20. Y10. R10. A0.\n"
        "G01 X25. C355.\nG53 X10. Y20. Z150.\nG01 X30. Y10. Z50. A10.\nG00 Z60. C0.\n"
        "G68.2 X0 Y0 Z0 I0 J30 K0\nG53.1\nG01 X10. Y10. Z10.\nG69\nG00 Z60. A0. C0.\nM30\n%\n");
    g_Rotary2Shortest = 0;
    g_StrokeLimitSetCount = 0;
}

// A head machine, B about Y and C about Z, with tool centre point control: the tip follows the program
// while both axes turn.
TEST_F(ToolPathTest, HeadFiveAxisProgramWithToolCentreControlIsDrawnWhereItIsCut)
{
    SetUpMachineForTest(MACHINE_HEAD, 1, 2);
    SetVectorForTest(g_HeadPosition, 0.0, 0.0, 150.0);
    ResetInterpreterState();
    UpdateCurrentMachinePosition();
    ExpectRunCutsTheDrawnPath(
        "%\nG90 G54 G17\nT1 M6\nG00 X0. Y0. Z100. B0. C0.\nG43.4 H1\n"
        "G01 X10. Y0. Z20. B30. C0. F500.\nX20. Y10. B15. C90.\nG02 X30. Y20. R10. C120.\n"
        "G49\nG00 Z100. B0. C0.\nM30\n%\n");
}

TEST_F(ToolPathTest, ListsWaitForTheRunToEnd)
{
    UseProgram("%\nG90G01X100.F500\n%\n");
    g_RebuildToolPathList = g_RebuildLinearToolPathList = 1;
    StoreRunFlag(g_RunMode, 1);
    BuildToolPathList();
    BuildLinearToolPathList();
    EXPECT_TRUE(RecordedCalls("newList").empty());
    EXPECT_EQ(g_RebuildToolPathList, 1);
    EXPECT_EQ(g_RebuildLinearToolPathList, 1);
    StoreRunFlag(g_RunMode, 0);
    BuildToolPathList();
    EXPECT_EQ(g_RebuildToolPathList, 0);
    EXPECT_EQ(RecordedCalls("vertex").size(), 2u);
}

}  // namespace
