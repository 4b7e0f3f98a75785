// Machine definition file: a file with every keyword reads to the documented values, kept values
// survive a later file, a missing file leaves the definition and reports -1, and the companions of the
// reader (tool-change route, angle-head direction and angles, box corners).
#include "machine_setup/machine/machine_definition.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/ui/message_box.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/command_line_values.h"
#include "tests/scoped_temp_folder.h"

namespace {

// Path of the machine fixtures, built from the compile-time fixture root. ReadFixture changes into
// this folder, so file names and the model names inside the fixtures resolve relative to it.
const std::string kFixtures = std::string(QUMBRA_FIXTURE_DIR) + "/machine";

// Reads a fixture with a controller that names no rotary letters; model names resolve in the fixture folder.
void ReadFixture(const char* name, int resetUserVice = 1)
{
    // In a void helper a failed ASSERT only returns from ReadFixture, so the calling test keeps
    // running, but the failure is still recorded.
    ASSERT_EQ(chdir(kFixtures.c_str()), 0);
    // The name is copied with truncation to the buffer size. Paths from a scratch folder pass
    // through here too.
    std::snprintf(g_MachineFilePath, sizeof g_MachineFilePath, "%s", name);
    g_Rotary1Letter = ' ';
    g_Rotary2Letter = ' ';
    // The linear letters are set before every read, so each read starts from the same letters
    // whatever an earlier test left.
    g_MachineAxisLetters[0] = 'X';
    g_MachineAxisLetters[1] = 'Y';
    g_MachineAxisLetters[2] = 'Z';
    // resetUserVice is passed straight through. UserViceSurvivesControllerRead shows that 0 keeps
    // a user vice and appends the file's vices, while 1 replaces them.
    ReadMachineFile(resetUserVice);
}

// Compares the first three elements with EXPECT_DOUBLE_EQ, which allows a few units in the last
// place rather than exact equality.
void ExpectVector3(const double* v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v[0], x);
    EXPECT_DOUBLE_EQ(v[1], y);
    EXPECT_DOUBLE_EQ(v[2], z);
}

class MachineDefinitionTest : public ::testing::Test {
protected:
    // Clears the switches that change how the reader behaves (Heidenhain dialect, tool base point
    // from the settings file, user vices). It also empties the recorded message boxes, so
    // CountShownMessageBoxes counts only the boxes of the current test.
    void SetUp() override
    {
        g_DialectHeidenhain = 0;
        g_ToolBasePointFromIni = 0;
        g_ViceModelsFromUser = 0;
        ClearShownMessageBoxes();
    }
};

TEST_F(MachineDefinitionTest, EveryKeywordReadsToItsValue)
{
    // Both values are preset to something the file must overwrite, so the TOOL_BASE_BOTTOM and -1
    // checks further down prove the reader wrote them.
    g_ToolBasePoint = TOOL_BASE_ARBOR_TOP;
    g_OvertravelAxis = 2;
    ReadFixture("full.mtl");
    EXPECT_EQ(g_MachineFileStatus, 1);
    EXPECT_STREQ(g_MachineName, "Five-axis test machine");
    EXPECT_EQ(g_AtcType, ATC_WAIT2);
    EXPECT_EQ(g_ToolWordSplit, 0);
    EXPECT_EQ(g_ToolChangePositionGiven, 1);
    const double position[5] = {100.5, -200.0, 300.0, 0.0, 90.0};
    // Exact comparison works here because every expected value is exactly representable as a
    // double.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(g_ToolChangePosition.axis[k], position[k]);
    EXPECT_EQ(g_ToolChangeTime, 4.5f);
    EXPECT_EQ(g_RapidFeedRates[0], 20000.0f);
    EXPECT_EQ(g_RapidFeedRates[2], 22000.0f);
    EXPECT_EQ(g_RapidAccelerations[1], 0.25f);
    EXPECT_EQ(g_MaximumFeedRates[0], 5000.0f);
    EXPECT_EQ(g_MaximumFeedRates[1], 5000.0f);
    EXPECT_EQ(g_MaximumFeedRates[2], 4000.0f);
    EXPECT_EQ(g_AxisAccelerations[0], 0.4f);
    EXPECT_EQ(g_AxisAccelerations[1], 0.45f);
    EXPECT_EQ(g_AxisAccelerations[2], 0.5f);
    EXPECT_EQ(g_AxisDirection, AXIS_DIRECTION_RIGHT_PZ_BACK_MY);

    EXPECT_EQ(g_MachineKind, MACHINE_MIX);
    EXPECT_EQ(g_ToolBasePoint, TOOL_BASE_BOTTOM);
    EXPECT_EQ(g_Rotary1Axis, 1);
    // The cross axes follow the other two axes in cyclic order. For rotary 1 about Y (1) they are
    // (1+1)%3 = 2 and (1+2)%3 = 0.
    EXPECT_EQ(g_Rotary1CrossAxes[0], 2);
    EXPECT_EQ(g_Rotary1CrossAxes[1], 0);
    EXPECT_EQ(g_Rotary2Axis, 2);
    EXPECT_EQ(g_Rotary1Letter, 'B');
    EXPECT_EQ(g_Rotary2Letter, 'C');
    // Rows 3 and 4 of the label table carry the rotary letters in column 1.
    EXPECT_EQ(g_AxisLabelCells[3][1], 'B');
    EXPECT_EQ(g_AxisLabelCells[4][1], 'C');
    // Both AXIS1 and AXIS2 ANGLE given: only rotary 1 is inclined.
    EXPECT_EQ(g_Rotary1Tilted, 1);
    EXPECT_EQ(g_Rotary2Tilted, 0);
    // A 45 degree incline stores its cosine and sine. The unit vector of B then leans from Y
    // towards its first cross axis Z, giving (0, cos 45, sin 45).
    EXPECT_DOUBLE_EQ(g_Rotary1TiltCosSin[0], std::cos(3.141592653589793 / 4.0));
    EXPECT_DOUBLE_EQ(g_Rotary1TiltCosSin[1], std::sin(3.141592653589793 / 4.0));
    ExpectVector3(g_Rotary1UnitVector, 0.0, std::cos(3.141592653589793 / 4.0), std::sin(3.141592653589793 / 4.0));
    // Rotary 2 is not inclined, so its unit vector stays on its own axis, Z for C.
    ExpectVector3(g_Rotary2UnitVector, 0.0, 0.0, 1.0);

    EXPECT_EQ(g_TableType, TABLE_TYPE_CIRCLE);
    EXPECT_EQ(g_Table2Type, TABLE_TYPE_NO);
    EXPECT_EQ(g_HeadType, HEAD_TYPE_NO);
    EXPECT_EQ(g_Head1Type, HEAD_TYPE_NO);
    EXPECT_EQ(g_Head2Type, HEAD_TYPE_PRESENT);
    ExpectVector3(g_AngleHeadAngles, 0.0, 0.0, 15.0);  // C alone tilts nothing
    // C alone leaves the spindle on +Z, so the direction is not flagged as tilted.
    ExpectVector3(g_ToolDirection, 0.0, 0.0, 1.0);
    EXPECT_EQ(g_ToolDirectionTilted, 0);
    ExpectVector3(g_TablePosition, 1.0, 2.0, 3.0);
    ExpectVector3(g_TableOffset, 4.0, 5.0, 6.0);
    ExpectVector3(g_HeadPosition, 0.0, 0.0, 150.0);
    ExpectVector3(g_HeadOffset, 0.0, 10.0, 20.0);
    ExpectVector3(g_HeadPivot, 0.0, 0.0, 0.0);  // not a HEAD machine
    EXPECT_EQ(g_ToolHolderOffset, 65.5);

    EXPECT_EQ(g_BasicModelCount, 1);  // the missing file is not counted
    EXPECT_STREQ(g_BasicModelFiles[0], "part.stl");
    // Three vice models but only one vice offset line: the loop below shows the single offset is
    // applied to all three vices.
    EXPECT_EQ(g_ViceModelCount, 3);
    EXPECT_EQ(g_ViceOffsetCount, 1);
    for (int k = 0; k < 3; ++k) ExpectVector3(g_PartModelOffsets.vice[k], 10.0, 20.0, 30.0);
    ExpectVector3(g_PartModelOffsets.basic, 1.0, 1.0, 1.0);
    ExpectVector3(g_PartModelOffsets.part[PART_MODEL_TABLE], 7.0, 8.0, 9.0);
    ExpectVector3(g_PartModelOffsets.part[PART_MODEL_TABLE1], 11.0, 12.0, 13.0);
    ExpectVector3(g_PartModelOffsets.part[PART_MODEL_HEAD], 14.0, 15.0, 16.0);
    ExpectVector3(g_PartModelOffsets.part[PART_MODEL_HEAD_YZ], 17.0, 18.0, 19.0);
    ExpectVector3(g_PartModelOffsets.part[PART_MODEL_HEAD2], 20.0, 21.0, 22.0);
    EXPECT_STREQ(g_PartModelFiles[PART_MODEL_TABLE], "part.stl");
    EXPECT_STREQ(g_PartModelFiles[PART_MODEL_TABLE1], "part.stl");
    EXPECT_STREQ(g_PartModelFiles[PART_MODEL_HEAD], "");
    EXPECT_STREQ(g_PartModelFiles[PART_MODEL_HEAD_XY], "part.stl");
    EXPECT_STREQ(g_PartModelFiles[PART_MODEL_HEAD2], "part.stl");
    // GetShownMessageBox returns 1 when a box with that index exists. Box 0 is the first one shown
    // and names the first missing file.
    EXPECT_EQ(CountShownMessageBoxes(), 2);  // the two missing model files
    ShownMessageBox box;
    ASSERT_EQ(GetShownMessageBox(0, &box), 1);
    EXPECT_STREQ(box.text, "missing.stl");

    // The file marks X and Z as moved by the table, giving a count of 2.
    EXPECT_EQ(g_TableMovesAxis[0], 1);
    EXPECT_EQ(g_TableMovesAxis[1], 0);
    EXPECT_EQ(g_TableMovesAxis[2], 1);
    EXPECT_EQ(g_TableMovedAxisCount, 2);

    // A set-2 line before set 0, a set-3 line for a rotary letter, set 6 and set 12 ignored.
    EXPECT_EQ(g_StrokeLimitSetCount, 4);
    const StrokeLimitSet& set0 = g_StrokeLimits[0];
    EXPECT_EQ(set0.enabled[AXIS_X], 1);
    // range holds the minimum at 2*axis and the maximum at 2*axis+1. Index 3 is therefore the Y
    // maximum, and 6 and 7 are the rotary 1 limits.
    EXPECT_EQ(set0.range[0], -100.0);
    EXPECT_EQ(set0.range[1], 100.0);
    EXPECT_EQ(set0.range[3], 200.5);
    EXPECT_EQ(set0.enabled[AXIS_Z], 0);
    EXPECT_EQ(set0.enabled[AXIS_ROTARY1], 1);
    EXPECT_EQ(set0.range[6], -120.0);
    EXPECT_EQ(set0.range[7], 30.0);
    EXPECT_EQ(set0.enabled[AXIS_ROTARY2], 1);
    EXPECT_EQ(set0.range[9], 99999.0);
    EXPECT_EQ(g_StrokeLimits[2].enabled[AXIS_X], 1);
    EXPECT_EQ(g_StrokeLimits[2].range[0], -50.0);
    // Set 3 exists, since the count is 4, but the line that names a rotary letter enables no axis
    // in it.
    EXPECT_EQ(g_StrokeLimits[3].enabled[AXIS_ROTARY1], 0);
    EXPECT_EQ(g_StrokeLimits[3].enabled[AXIS_X], 0);

    EXPECT_EQ(g_ViewCentreFromMtl, 1);
    ExpectVector3(g_ViewCentreFromMtlPoint, 10.0, 20.0, 30.0);
    // The preset 2 is overwritten with -1 by the read.
    EXPECT_EQ(g_OvertravelAxis, -1);

    // Route "Z-XY-B-C": Z; X and Y; rotary 1; rotary 2.
    ASSERT_EQ(g_ToolChangeRouteStepCount, 4);
    EXPECT_EQ(g_ToolChangeRoute[0].moves[AXIS_Z], 1);
    // A sum of 2 means step 1 moves both X and Y, however the flags are stored.
    EXPECT_EQ(g_ToolChangeRoute[1].moves[AXIS_X] + g_ToolChangeRoute[1].moves[AXIS_Y], 2);
    EXPECT_EQ(g_ToolChangeRoute[2].moves[AXIS_ROTARY1], 1);
    EXPECT_EQ(g_ToolChangeRoute[3].moves[AXIS_ROTARY2], 1);
}

TEST_F(MachineDefinitionTest, LaterFileKeepsAndResetsAsDocumented)
{
    ReadFixture("full.mtl");
    ReadFixture("second.mtl");
    EXPECT_EQ(g_MachineFileStatus, 1);
    EXPECT_STREQ(g_MachineName, "Five-axis test machine");  // kept
    EXPECT_EQ(g_RapidFeedRates[0], 20000.0f);               // kept
    // second.mtl gives only some keywords. Values it omits are either kept, as the name and rapid
    // rates above show, or reset, as the table type and model counts below show.
    EXPECT_EQ(g_MachineKind, MACHINE_TABLE);
    EXPECT_EQ(g_AtcType, ATC_DIRECT);
    EXPECT_EQ(g_ToolWordSplit, 4);
    EXPECT_EQ(g_ToolWordSplitDigits, 2);
    // second.mtl gives no tool-change position, so the flag from full.mtl is cleared.
    EXPECT_EQ(g_ToolChangePositionGiven, 0);
    EXPECT_EQ(g_TableType, TABLE_TYPE_PLANE);  // reset
    EXPECT_EQ(g_HeadType, HEAD_TYPE_PRESENT);
    EXPECT_EQ(g_BasicModelCount, 0);
    EXPECT_EQ(g_ViceModelCount, 0);
    EXPECT_EQ(g_ViewCentreFromMtl, 0);
    EXPECT_EQ(g_TableMovedAxisCount, 0);
    // Only the rotary-1 stroke line: one set with the rotary-1 range.
    EXPECT_EQ(g_StrokeLimitSetCount, 1);
    EXPECT_EQ(g_StrokeLimits[0].enabled[AXIS_ROTARY1], 1);
    EXPECT_EQ(g_StrokeLimits[0].enabled[AXIS_X], 0);
    // Index 7 is the maximum of rotary 1 (2*3+1).
    EXPECT_EQ(g_StrokeLimits[0].range[7], 120.0);
    // Angle head A 30, then B 45: A is dropped and the spindle leans about Y.
    ExpectVector3(g_AngleHeadAngles, 0.0, 45.0, 0.0);
    EXPECT_EQ(g_ToolDirectionTilted, 1);
    // A 45 degree lean about Y carries +Z into +X: (sin 45, 0, cos 45), with both components equal
    // to sqrt(0.5).
    EXPECT_NEAR(g_ToolDirection[0], std::sqrt(0.5), 1e-15);
    EXPECT_EQ(g_ToolDirection[1], 0.0);
    EXPECT_NEAR(g_ToolDirection[2], std::sqrt(0.5), 1e-15);
    // Rotary 1 A given by the vector (0, 1, 1): elevation 45 degrees, azimuth 90 degrees.
    EXPECT_EQ(g_Rotary1ByVector, 1);
    // A rotary given by a vector is not flagged as inclined. Its elevation still lands in the tilt
    // cosine and sine.
    EXPECT_EQ(g_Rotary1Tilted, 0);
    EXPECT_NEAR(g_Rotary1TiltCosSin[1], std::sqrt(0.5), 1e-15);
    // The frame stores cos and sin of the azimuth for rotary 1 at indices 0 and 1: for 90 degrees,
    // 0 and 1.
    EXPECT_NEAR(g_RotaryAxisFrame[0], 0.0, 1e-15);
    EXPECT_NEAR(g_RotaryAxisFrame[1], 1.0, 1e-15);
    EXPECT_NEAR(g_Rotary1UnitVector[0], 0.0, 1e-15);
    EXPECT_NEAR(g_Rotary1UnitVector[1], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(g_Rotary1UnitVector[2], std::sqrt(0.5), 1e-15);
    // TABLE: the view pivot is the table position plus the offset across rotary 2 (C: X and Y).
    ExpectVector3(g_TableViewPivot, 10.0, 20.0, 50.0);
}

TEST_F(MachineDefinitionTest, ToolDirectionAndHeadPivot)
{
    ReadFixture("direction.mtl");
    EXPECT_EQ(g_MachineKind, MACHINE_HEAD);
    EXPECT_EQ(g_ToolBasePoint, TOOL_BASE_ARBOR_TOP);
    EXPECT_EQ(g_ToolDirectionTilted, 1);            // (0, 0, 2) is not exactly +Z
    ExpectVector3(g_ToolDirection, 0.0, 0.0, 1.0);  // used as a unit direction
    EXPECT_EQ(g_ToolChangePositionGiven, 0);
    // HEAD machine, so unlike full.mtl the head pivot is filled in from the file.
    ExpectVector3(g_HeadPivot, 0.0, 5.0, 150.0);
    // With the settings-file flag set, the reader must not replace the tool base point that was
    // set beforehand.
    g_ToolBasePointFromIni = 1;
    g_ToolBasePoint = TOOL_BASE_LENGTH_TOP;
    ReadFixture("direction.mtl");
    EXPECT_EQ(g_ToolBasePoint, TOOL_BASE_LENGTH_TOP);  // the settings file's value stays
}

TEST_F(MachineDefinitionTest, HeidenhainForcesDirectToolChange)
{
    // full.mtl names ATC_WAIT2 (see the first test). The Heidenhain dialect overrides it with
    // ATC_DIRECT.
    g_DialectHeidenhain = 1;
    ReadFixture("full.mtl");
    EXPECT_EQ(g_AtcType, ATC_DIRECT);
    // Restored here as well as in SetUp, because the flag is a global shared with tests outside
    // this fixture.
    g_DialectHeidenhain = 0;
}

TEST_F(MachineDefinitionTest, UserViceSurvivesControllerRead)
{
    ReadFixture("full.mtl");
    // Stands in for a vice chosen by the user: one file in slot 0, the user flag set and no
    // offsets.
    g_ViceModelCount = 1;
    std::strcpy(g_ViceModelFiles[0], "user.stl");
    g_ViceModelsFromUser = 1;
    g_ViceOffsetCount = 0;
    ReadFixture("full.mtl", 0);
    // With resetUserVice 0, the user vice stays in slot 0 and the three vices of full.mtl follow
    // it: 1 + 3 = 4.
    EXPECT_EQ(g_ViceModelCount, 4);
    EXPECT_STREQ(g_ViceModelFiles[0], "user.stl");
    ReadFixture("full.mtl", 1);
    // With resetUserVice 1, the user vice is dropped and only the file's three remain, and the
    // user flag is cleared.
    EXPECT_EQ(g_ViceModelCount, 3);
    EXPECT_EQ(g_ViceModelsFromUser, 0);
}

TEST_F(MachineDefinitionTest, MissingFileKeepsDefinition)
{
    ReadFixture("full.mtl");
    ReadFixture("no-such-machine.mtl");
    // A file that cannot be opened reports -1, while the kind and stroke limits read from full.mtl
    // stay in place.
    EXPECT_EQ(g_MachineFileStatus, -1);
    EXPECT_EQ(g_MachineKind, MACHINE_MIX);  // the earlier definition stays
    EXPECT_EQ(g_StrokeLimitSetCount, 4);
    EXPECT_EQ(g_AtcType, ATC_DIRECT);  // reset before the open
    EXPECT_EQ(g_ToolChangePositionGiven, 0);
    EXPECT_EQ(g_ViewCentreFromMtl, 0);
    // Both halves of the file time are zeroed when the file is missing.
    EXPECT_EQ(g_MachineFileTime.lowDateTime, 0u);
    EXPECT_EQ(g_MachineFileTime.highDateTime, 0u);
}

TEST_F(MachineDefinitionTest, LinesWithoutValuesAreHarmless)
{
    // Starts from the reset definition, so the vector and direction checks after the loop compare
    // against defaults.
    ResetMachineDefinition();
    // Each entry is a keyword with no value, a partial value or a zero vector. Every one must
    // still read with status 1. The zero vectors for AXIS1 VECTOR and TOOL DIRECTION must leave
    // rotary 1 not given by vector and the tool on +Z.
    const char* lines[] = {
        "NAME",           "ATC TYPE",     "ATC TYPE DIRECT T", "ANGLE HEAD(",          "STROKE RANGE(",
        "STROKE RANGE1(", "ROTARY AXIS1", "TABLE MODEL",       "AXIS1 VECTOR 0, 0, 0", "TOOL DIRECTION 0,0,0",
        "STROKE RANGE5"};
    const ScopedTempFolder scratch;
    const std::string path = scratch.File("scratch.mtl");
    for (const char* line : lines) {
        // "wb" truncates the file, so each read sees only that one line, written without a
        // trailing newline.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(line, file);
        std::fclose(file);
        ReadFixture(path.c_str());
        // The streamed line names the entry that failed.
        EXPECT_EQ(g_MachineFileStatus, 1) << line;
    }
    EXPECT_EQ(g_Rotary1ByVector, 0);
    ExpectVector3(g_ToolDirection, 0.0, 0.0, 1.0);
    EXPECT_EQ(g_ToolDirectionTilted, 0);
}

TEST(MachineModels, ToolChangeRoute)
{
    // Rotary 1 is B and rotary 2 has a blank letter, which the route parser treats as naming no
    // axis.
    g_Rotary1Letter = 'B';
    g_Rotary2Letter = ' ';
    // An empty route still succeeds and gives the default of two steps: Z first, then X and Y
    // together.
    EXPECT_EQ(ParseToolChangeRoute(""), 1);
    ASSERT_EQ(g_ToolChangeRouteStepCount, 2);
    EXPECT_EQ(g_ToolChangeRoute[0].moves[AXIS_Z], 1);
    EXPECT_EQ(g_ToolChangeRoute[0].moves[AXIS_X], 0);
    EXPECT_EQ(g_ToolChangeRoute[1].moves[AXIS_X] + g_ToolChangeRoute[1].moves[AXIS_Y], 2);
    EXPECT_EQ(ParseToolChangeRoute("Z-XY-B"), 1);
    EXPECT_EQ(g_ToolChangeRouteStepCount, 3);
    EXPECT_EQ(g_ToolChangeRoute[2].moves[AXIS_ROTARY1], 1);
    // A blank rotary letter names no axis: the blank ends the route.
    EXPECT_EQ(ParseToolChangeRoute("Z X"), 1);
    EXPECT_EQ(g_ToolChangeRouteStepCount, 1);
    EXPECT_EQ(g_ToolChangeRoute[0].moves[AXIS_X], 0);
    EXPECT_EQ(ParseToolChangeRoute("Z-X-Y-Z-X-Y"), 0);  // more steps than the route holds
    // On overflow the parser reports 0, and the count stops at the route's capacity instead of
    // growing past it.
    EXPECT_EQ(g_ToolChangeRouteStepCount, MAX_TOOL_CHANGE_ROUTE_STEPS);
}

TEST(MachineModels, AngleHeadDirection)
{
    double d[3];
    // A = 90 tips the spindle from +Z exactly onto -Y.
    ComputeToolDirectionFromAngles(90.0, 0.0, 0.0, d);
    ExpectVector3(d, 0.0, -1.0, 0.0);
    // A = 30 gives (0, -sin 30, cos 30).
    ComputeToolDirectionFromAngles(30.0, 0.0, 0.0, d);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_NEAR(d[1], -0.5, 1e-15);
    EXPECT_NEAR(d[2], std::cos(3.141592653589793 / 6.0), 1e-15);
    ComputeToolDirectionFromAngles(0.0, 0.0, 45.0, d);
    ExpectVector3(d, 0.0, 0.0, 1.0);
    // B = -90 with C = 90 also lands exactly on -Y, which is compared without tolerance.
    ComputeToolDirectionFromAngles(0.0, -90.0, 90.0, d);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], -1.0);
    EXPECT_EQ(d[2], 0.0);

    // The angles of a direction turn back into that direction: the two rules are each other's inverse.
    const double r = 1.0 / std::sqrt(3.0), s = std::sqrt(0.5);
    struct Case {
        double x, y, z, a, c;
    };
    // Every case fits the rule direction = (sin A sin C, -sin A cos C, cos A), with A = acos(z) in
    // [0, 180]. For example, (r, r, r) gives A = acos(1/sqrt 3), about 54.7, and C = 135. Along
    // the Z axis, C is 0.
    const Case cases[] = {{0.0, 0.0, 1.0, 0.0, 0.0},
                          {0.0, -1.0, 0.0, 90.0, 0.0},
                          {0.0, 1.0, 0.0, 90.0, 180.0},
                          {1.0, 0.0, 0.0, 90.0, 90.0},
                          {-1.0, 0.0, 0.0, 90.0, -90.0},
                          {0.0, 0.0, -1.0, 180.0, 0.0},
                          {r, r, r, std::acos(r) * 180.0 / 3.141592653589793, 135.0},
                          {-s, 0.0, s, 45.0, -90.0},
                          {0.0, 0.6, -0.8, 180.0 - std::acos(0.8) * 180.0 / 3.141592653589793, 180.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        const double v[3] = {c.x, c.y, c.z};
        // Starting both outputs at -1 makes the check fail if ComputeDirectionAngles leaves an
        // output unwritten.
        double a = -1.0, angleC = -1.0;
        ComputeDirectionAngles(v, &a, &angleC);
        EXPECT_NEAR(a, c.a, 1e-12);
        EXPECT_NEAR(angleC, c.c, 1e-12);
        double back[3];
        ComputeToolDirectionFromAngles(a, 0.0, angleC, back);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], v[k], 1e-12) << k;
    }
}

TEST(MachineModels, BoxCornersAndReset)
{
    const double minimum[3] = {1.0, 2.0, 3.0}, maximum[3] = {4.0, 5.0, 6.0};
    double corners[8][3];
    // Corner index bits choose the maximum: bit 0 for X, bit 1 for Y and bit 2 for Z. Corner 1 is
    // (4, 2, 3), corner 4 is (1, 2, 6) and corner 7 is all maxima.
    MakeBoxCorners(minimum, maximum, corners);
    ExpectVector3(corners[0], 1.0, 2.0, 3.0);
    ExpectVector3(corners[1], 4.0, 2.0, 3.0);
    ExpectVector3(corners[2], 1.0, 5.0, 3.0);
    ExpectVector3(corners[3], 4.0, 5.0, 3.0);
    ExpectVector3(corners[4], 1.0, 2.0, 6.0);
    ExpectVector3(corners[7], 4.0, 5.0, 6.0);

    g_BasicModelCount = 2;
    std::strcpy(g_PartModelFiles[PART_MODEL_HEAD], "head.stl");
    g_PartModelOffsets.part[PART_MODEL_HEAD][0] = 5.0;
    g_ViceModelCount = 1;
    g_ViceModelsFromUser = 1;
    // Argument 0 clears the basic models and the part model files and offsets, but leaves the
    // vices and the user flag alone.
    ResetMachineModels(0);
    EXPECT_EQ(g_BasicModelCount, 0);
    EXPECT_STREQ(g_PartModelFiles[PART_MODEL_HEAD], "");
    EXPECT_EQ(g_PartModelOffsets.part[PART_MODEL_HEAD][0], 0.0);
    EXPECT_EQ(g_ViceModelCount, 1);
    // Argument 1 also clears the vices and the user-vice flag.
    ResetMachineModels(1);
    EXPECT_EQ(g_ViceModelCount, 0);
    EXPECT_EQ(g_ViceModelsFromUser, 0);
}

}  // namespace
