// Tilted working planes: the PLANE SPATIAL matrix with exact entries, CYCLE800 planes by rotation
// order (new and additive, the order that leaves out C, the angle-pair orders, unknown orders), the
// origin, the angle the rotation order keeps; the SIEMENS tool orientation; the work offsets that
// follow the table; and the small routines of the keyword blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/block_state.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/tilted_planes.h"

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kAboutX90[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};  // rows of a quarter turn about X
const double kAboutZ90[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};

void ExpectMatrix(const double* expected, const double* m)
{
    for (int k = 0; k < 9; ++k) EXPECT_EQ(expected[k], m[k]) << "row " << k / 3 << " column " << k % 3;
}

class TiltedPlanes : public ::testing::Test {
protected:
    WorkOffsetEntry savedOffsets[WORK_OFFSET_COUNT];
    void SetUp() override
    {
        std::memcpy(savedOffsets, g_WorkOffsets, sizeof savedOffsets);
        Clear();
    }
    void TearDown() override
    {
        std::memcpy(g_WorkOffsets, savedOffsets, sizeof savedOffsets);
        Clear();
    }
    static void Clear()
    {
        std::memcpy(g_TiltedPlaneMatrix, kIdentity, sizeof g_TiltedPlaneMatrix);
        std::memcpy(g_TiltedPlaneInverse, kIdentity, sizeof g_TiltedPlaneInverse);
        for (double& v : g_TiltedPlaneOrigin) v = 0.0;
        g_Cycle800Parameters = Cycle800Parameters{};
        g_RotaryFollowAngles[0] = g_RotaryFollowAngles[1] = g_SpatialAngleC = 0.0;
        g_OrientationAngleKind = 0;
        g_MoveChanged = 0;
        for (double& v : g_TablePosition) v = 0.0;
        for (double& v : g_TableOffset) v = 0.0;
        g_MachinePosition = AxisPosition{};
    }
    // A CYCLE800 call: mode, angles A, B, C, additive or not.
    static void Cycle800(int mode, double a, double b, double c, int additive)
    {
        g_Cycle800Parameters.mode = mode;
        g_Cycle800Parameters.thirdDigits[0] = additive;
        g_Cycle800Parameters.values[3] = a;
        g_Cycle800Parameters.values[4] = b;
        g_Cycle800Parameters.values[5] = c;
        BuildCycle800Plane();
    }
};

TEST_F(TiltedPlanes, SpatialPlaneHasExactEntries)
{
    g_RotaryFollowAngles[0] = 90.0;
    g_TiltedPlaneOrigin[0] = 5.0;
    BuildSpatialPlane();
    ExpectMatrix(kAboutX90, g_TiltedPlaneMatrix);
    const double inverse[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    ExpectMatrix(inverse, g_TiltedPlaneInverse);
    EXPECT_EQ(0.0, g_TiltedPlaneOrigin[0]);
    // SPC is the third spatial angle.
    g_RotaryFollowAngles[0] = 0.0;
    g_SpatialAngleC = 90.0;
    BuildSpatialPlane();
    ExpectMatrix(kAboutZ90, g_TiltedPlaneMatrix);
}

TEST_F(TiltedPlanes, Cycle800PlanesByRotationOrder)
{
    Cycle800(57, 90.0, 0.0, 0.0, 0);  // A about X
    ExpectMatrix(kAboutX90, g_TiltedPlaneMatrix);
    Cycle800(57, 0.0, 0.0, 90.0, 1);  // additive: C about Z onto the plane in force
    const double both[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    ExpectMatrix(both, g_TiltedPlaneMatrix);
    Cycle800(57, 0.0, 0.0, 90.0, 0);  // a new plane starts from the identity
    ExpectMatrix(kAboutZ90, g_TiltedPlaneMatrix);
    Cycle800(27, 0.0, 0.0, 90.0, 0);  // C about X
    ExpectMatrix(kAboutX90, g_TiltedPlaneMatrix);
    Cycle800(125, 0.0, 0.0, 90.0, 0);  // the same axes without C
    ExpectMatrix(kIdentity, g_TiltedPlaneMatrix);
    Cycle800(125, 90.0, 0.0, 0.0, 0);  // A about Z
    ExpectMatrix(kAboutZ90, g_TiltedPlaneMatrix);
    for (int mode : {99, 1, -57}) {
        Cycle800(mode, 90.0, 45.0, 30.0, 0);
        ExpectMatrix(kIdentity, g_TiltedPlaneMatrix);
    }
    // Angle pairs: A, then B with its sine negated; a computed angle is kept in radians.
    Cycle800(185, 90.0, 180.0, 0.0, 0);
    const double pair[9] = {-1, 0, 0, 0, 0, -1, 0, -1, 0};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(pair[k], g_TiltedPlaneMatrix[k] + 0.0) << k;
    EXPECT_EQ(90.0, g_Cycle800Parameters.values[3]);
    Cycle800(185, 30.0, 90.0, 0.0, 0);
    EXPECT_NEAR(0.5235987755982988, g_Cycle800Parameters.values[3], 1e-15);
    EXPECT_EQ(90.0, g_Cycle800Parameters.values[4]);
}

TEST_F(TiltedPlanes, Cycle800OriginTurnsTheSecondShift)
{
    g_Cycle800Parameters.firstValue = 1;
    g_Cycle800Parameters.values[0] = 10.0;
    g_Cycle800Parameters.values[6] = 1.0;
    g_Cycle800Parameters.values[7] = 2.0;
    g_Cycle800Parameters.values[8] = 3.0;
    Cycle800(57, 90.0, 0.0, 0.0, 0);
    EXPECT_EQ(11.0, g_TiltedPlaneOrigin[0]);
    EXPECT_EQ(-3.0, g_TiltedPlaneOrigin[1]);
    EXPECT_EQ(2.0, g_TiltedPlaneOrigin[2]);
    EXPECT_EQ(1, g_MoveChanged);
}

TEST_F(TiltedPlanes, RotationOrderSelectsTheKeptAngle)
{
    g_Cycle800Parameters.values[3] = 1.0;
    g_Cycle800Parameters.values[4] = 2.0;
    g_Cycle800Parameters.values[5] = 3.0;
    const int modes[][2] = {{27, 1},  {125, 1}, {155, 1}, {39, 1}, {167, 1}, {57, 3}, {185, 3}, {45, 3},
                            {173, 3}, {30, 2},  {158, 2}, {54, 2}, {182, 2}, {0, 9},  {99, 9}};
    for (const auto& m : modes) {
        g_Cycle800Parameters.mode = m[0];
        EXPECT_EQ(double(m[1]), SelectRotationAngle(9.0)) << "mode " << m[0];
    }
}

TEST_F(TiltedPlanes, ToolOrientationFromAngles)
{
    const double angles[3] = {0.0, 90.0, 0.0};  // A2, B2, C2
    double v[3];
    g_OrientationAngleKind = 0;  // ORIEULER: B2 about X, then A2 about Z
    ComputeToolAxisVector(angles, v);
    EXPECT_EQ(0.0, v[0]);
    EXPECT_EQ(-1.0, v[1]);
    EXPECT_EQ(0.0, v[2]);
    g_OrientationAngleKind = 2;  // ORIRPY2: B2 about Y, then A2 about X
    ComputeToolAxisVector(angles, v);
    EXPECT_EQ(1.0, v[0]);
    EXPECT_EQ(0.0, v[1]);
    EXPECT_EQ(0.0, v[2]);
    const double rpy[3] = {0.0, 0.0, 90.0};
    g_OrientationAngleKind = 1;  // ORIRPY: C2 about X first
    ComputeToolAxisVector(rpy, v);
    EXPECT_EQ(0.0, v[0]);
    EXPECT_EQ(-1.0, v[1]);
    EXPECT_EQ(0.0, v[2]);
    g_OrientationAngleKind = 3;
    double kept[3] = {7, 8, 9};
    ComputeToolAxisVector(angles, kept);
    EXPECT_EQ(7.0, kept[0]);
    EXPECT_EQ(9.0, kept[2]);
}

TEST_F(TiltedPlanes, WorkOffsetsFollowTheTableOnlyIntoRowsOfTheTable)
{
    g_WorkOffsetIndex = 1;
    g_WorkOffsets[1] = AxisPosition{{10.0, 20.0, 30.0, 0.0, 6.0}};
    WorkOffsetEntry copy[WORK_OFFSET_COUNT];
    std::memcpy(copy, g_WorkOffsets, sizeof copy);
    const double target[5] = {1.0, 2.0, 3.0, 0.0, 0.0};
    for (int w : {0, 49, 54, 60, -1}) {
        RotateWorkOffsetsWithTable(target, w);
        EXPECT_EQ(0, std::memcmp(copy, g_WorkOffsets, sizeof copy)) << "W" << w;
    }
    // Without table offsets or turns the destination is the source moved by the target.
    RotateWorkOffsetsWithTable(target, 55);
    const double moved[5] = {11.0, 22.0, 33.0, 0.0, 6.0};
    for (int a = 0; a < 5; ++a) EXPECT_EQ(moved[a], g_WorkOffsets[2].axis[a]) << a;
    RotateWorkOffsetsWithTable(target, 48);
    for (int a = 0; a < 5; ++a) EXPECT_EQ(moved[a], g_WorkOffsets[54].axis[a]) << a;

    std::memcpy(copy, g_WorkOffsets, sizeof copy);
    for (const auto& rows : {std::make_pair(52, 55), std::make_pair(54, 53 + WORK_OFFSET_COUNT)}) {
        RotateWorkOffsetByRotaryAngles(rows.first, 1.0, 1.0, 1.0, 0.0, 0.0, rows.second);
        EXPECT_EQ(0, std::memcmp(copy, g_WorkOffsets, sizeof copy)) << rows.first << " " << rows.second;
    }
    // M54 (row 1) into Q56 (row 3), shifted, a quarter turn of angle 1 (about the table's X).
    RotateWorkOffsetByRotaryAngles(54, 1.0, 2.0, 3.0, 90.0, 0.0, 56);
    const double turned[5] = {11.0, 33.0, -22.0, 0.0, 6.0};
    for (int a = 0; a < 5; ++a) EXPECT_NEAR(turned[a], g_WorkOffsets[3].axis[a], 1e-12) << a;
}

TEST_F(TiltedPlanes, SmallRoutinesOfTheKeywordBlocks)
{
    double r = -1.0, angle = -1.0;
    ComputePolarCoordinates(0.0, -5.0, &r, &angle);
    EXPECT_EQ(5.0, r);
    EXPECT_EQ(270.0, angle);
    ComputePolarCoordinates(0.0, 0.0, &r, &angle);
    EXPECT_EQ(0.0, r);
    EXPECT_EQ(0.0, angle);
    ComputePolarCoordinates(-2.0, 0.0, &r, &angle);
    EXPECT_EQ(180.0, angle);

    g_SpindleSpeedWord = 0;
    ParseToolDeltas(" Z DL+0.2 DR-0.1 S2000\n");
    EXPECT_EQ(0.2, g_HeidenhainLengthDelta);
    EXPECT_EQ(-0.1, g_HeidenhainRadiusDelta);
    EXPECT_EQ(2000, g_SpindleSpeedWord);
    EXPECT_EQ(2000.0, g_SpindleSpeed);
    ParseToolDeltas(" Z DR+0.3\n");
    EXPECT_EQ(0.0, g_HeidenhainLengthDelta);
    EXPECT_EQ(0.3, g_HeidenhainRadiusDelta);
    EXPECT_EQ(2000, g_SpindleSpeedWord);  // no S: the speed stays

    EXPECT_EQ(4, SkipBlanksBackward(7, " \tAB \t "));
    EXPECT_EQ(0, SkipBlanksBackward(3, " \t "));
    EXPECT_EQ(2, SkipBlanksBackward(2, "AB  "));

    const int savedMax = g_MaxMagazine;
    g_MaxMagazine = 5;
    AllocateToolArrays();
    char drill[] = "Drill10";
    char mill[] = "DRILL100";
    g_ToolTable[2].defined = 1;
    g_ToolTable[2].name = mill;
    g_ToolTable[3].defined = 1;
    g_ToolTable[3].name = drill;
    EXPECT_EQ(3, FindToolByName("DRILL10\"", 7));
    EXPECT_EQ(2, FindToolByName("drill100", 8));
    EXPECT_EQ(0, FindToolByName("DRILL1", 6));
    g_ToolTable[3].defined = 0;
    EXPECT_EQ(0, FindToolByName("DRILL10", 7));
    g_ToolTable[2].name = g_ToolTable[3].name = nullptr;
    FreeToolArrays();
    g_MaxMagazine = savedMax;
}

}  // namespace
