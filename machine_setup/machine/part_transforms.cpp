// Part-model transforms: each moving part's model point carried through the linear axes and turned
// about the rotary axes around their pivots, in the frame where head and table meet; the placement
// of a work on a turned table and its file output; the display offsets of the table's linear axes.
#include "machine_setup/machine/part_transforms.h"

#include <cstdio>
#include <string>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/files.h"
#include "work_model/matrix.h"
#include "work_model/work_model.h"

// Every part transform subtracts a pivot, turns the offset with the current-angle pairs in
// g_RotaryCosSin, then adds the pivot and the machine position back, so those pairs must be set
// before any call. Entries 0 and 1 of g_RotaryCosSin belong to rotary axis 1, and entries 2 and 3
// to rotary axis 2. ComputeTablePlacementMatrix instead takes its angles from the active work
// offset and rewrites the work's rotation and translation in place. UpdateTableAxisOffsets refills
// g_TableAxisOffsets with the negated machine position of each linear axis the table carries, and
// 0 for the others.
double g_TableAxisOffsets[3] = {0.0, 0.0, 0.0};

namespace {

// Turn about rotary axis 1 at the current angle, in the form the machine gives it.
void TurnRotary1(const double* point, double* result)
{
    // RotatePointAboutRotaryAxes itself chooses the tilted, vector-given or plain form of rotary
    // axis 1, so this only supplies the current cosine and sine.
    RotatePointAboutRotaryAxes(point, g_RotaryCosSin[0], g_RotaryCosSin[1], result);
}

// Turn about rotary axis 2 at the current angle, plain, inclined or vector-given.
void TurnRotary2(const double* point, double* result)
{
    double c = g_RotaryCosSin[2], s = g_RotaryCosSin[3];
    int axis = g_Rotary2Axis;
    if (g_Rotary2Tilted) {
        // The tilt and frame arrays hold the cosine before the sine, while the callees take the
        // sine first, hence the swapped indices. The tilted form wins over the vector-given one,
        // and the vector form is used only for an axis along X or Y.
        RotateAboutTwoAxes(point, result, g_Rotary2TiltCosSin[1], g_Rotary2TiltCosSin[0], s, c, axis,
                           g_Rotary2CrossAxes);
    } else if (g_Rotary2ByVector && (axis == 0 || axis == 1)) {
        RotateInclinedPair(point, result, g_Rotary2TiltCosSin[1], g_Rotary2TiltCosSin[0], g_RotaryAxisFrame[3],
                           g_RotaryAxisFrame[2], s, c, axis, g_Rotary2CrossAxes);
    } else {
        RotatePointInAxisPlane(point, c, s, result);
    }
}

// Plain turn about rotary axis 2 (in place) around the pivot, in the two components across the axis.
void TurnRotary2AboutPivot(double* v, const double* pivot)
{
    // Only the two cross components are shifted, because the plain turn leaves the component along
    // the axis unchanged. With cross axes 0 and 1, pivot (10, 0, 5), v = (11, 0, 7) and a quarter
    // turn (c = 0, s = 1), v becomes (1, 0, 7), then (0, 1, 7), then (10, 1, 7).
    int i = g_Rotary2CrossAxes[0], j = g_Rotary2CrossAxes[1];
    v[i] -= pivot[i];
    v[j] -= pivot[j];
    double turned[3];
    RotatePointInAxisPlane(v, g_RotaryCosSin[2], g_RotaryCosSin[3], turned);
    v[0] = turned[0];
    v[1] = turned[1];
    v[2] = turned[2];
    v[i] += pivot[i];
    v[j] += pivot[j];
}

}  // namespace

// The point is turned about rotary axis 1 around g_HeadPosition and moved by the machine position.
// The whole result is then turned about rotary axis 2 around the table position.
void TransformHead1ModelPoint(const double machinePosition[3], const double point[3], double result[3])
{
    double a[3], turned[3];
    for (int k = 0; k < 3; ++k) a[k] = point[k] - g_HeadPosition[k];
    TurnRotary1(a, turned);
    for (int k = 0; k < 3; ++k) result[k] = turned[k] + g_HeadPosition[k] + machinePosition[k];
    TurnRotary2AboutPivot(result, g_TablePosition);
}

// Same carry as above, but about g_HeadPivot and with no rotary-2 turn afterwards.
void TransformHead1ModelPointOnHead(const double machinePosition[3], const double point[3], double result[3])
{
    double a[3], turned[3];
    for (int k = 0; k < 3; ++k) a[k] = point[k] - g_HeadPivot[k];
    if (g_Rotary1Tilted) {
        RotateAboutTwoAxes(a, turned, g_Rotary1TiltCosSin[1], g_Rotary1TiltCosSin[0], g_RotaryCosSin[1],
                           g_RotaryCosSin[0], g_Rotary1Axis, g_Rotary1CrossAxes);
    } else {
        TurnRotary1(a, turned);
    }
    for (int k = 0; k < 3; ++k) result[k] = turned[k] + g_HeadPivot[k] + machinePosition[k];
}

// The inner rotary-2 turn about g_HeadPosition comes first. The point is then shifted by
// -g_HeadOffset into rotary 1's frame and turned there, and g_HeadPivot and the machine position
// are added last.
void TransformHead2ModelPoint(const double machinePosition[3], const double point[3], double result[3])
{
    double a[3], turned[3];
    for (int k = 0; k < 3; ++k) a[k] = point[k] - g_HeadPosition[k];
    TurnRotary2(a, turned);
    for (int k = 0; k < 3; ++k) a[k] = turned[k] - g_HeadOffset[k];
    TurnRotary1(a, turned);
    for (int k = 0; k < 3; ++k) result[k] = turned[k] + g_HeadPivot[k] + machinePosition[k];
}

void TransformHeadModelPoint(const double machinePosition[3], const double point[3], double result[3])
{
    for (int k = 0; k < 3; ++k) result[k] = point[k] + machinePosition[k];
    TurnRotary2AboutPivot(result, g_TablePosition);
}

void TransformHeadModelPointOnTable(const double machinePosition[3], const double point[3], double result[3])
{
    double q[3], turned[3];
    // The point is taken relative to the table position, so the rotary-2 pivot g_TableOffset is
    // relative to that position as well.
    for (int k = 0; k < 3; ++k) q[k] = point[k] + machinePosition[k] - g_TablePosition[k];
    TurnRotary1(q, turned);
    TurnRotary2AboutPivot(turned, g_TableOffset);
    for (int k = 0; k < 3; ++k) result[k] = turned[k] + g_TablePosition[k];
}

// Turns a direction only, with no pivot or translation. Head machines apply rotary 2 before rotary
// 1; other kinds apply rotary 1 and then a plain rotary-2 turn.
void TransformHolderModelPoint(const double point[3], double result[3])
{
    double turned[3];
    if (g_MachineKind == MACHINE_HEAD) {
        TurnRotary2(point, turned);
        if (g_Rotary1Tilted) {
            RotateAboutTwoAxes(turned, result, g_Rotary1TiltCosSin[1], g_Rotary1TiltCosSin[0], g_RotaryCosSin[1],
                               g_RotaryCosSin[0], g_Rotary1Axis, g_Rotary1CrossAxes);
        } else {
            TurnRotary1(turned, result);
        }
        return;
    }
    TurnRotary1(point, turned);
    RotatePointInAxisPlane(turned, g_RotaryCosSin[2], g_RotaryCosSin[3], result);
}

void ComputeTablePlacementMatrix(WorkModel* work)
{
    double* rotation = work->rotation;
    double* translation = work->translation;
    double s1 = 0.0, c1 = 1.0, s2 = 0.0, c2 = 1.0;
    // Angles come from the active work offset and each axis's direction setting, not from
    // g_RotaryCosSin.
    ComputeAxisAngleSinCos(g_ActiveWorkOffset.axis[AXIS_ROTARY1], g_Rotary1Direction, &s1, &c1);
    ComputeAxisAngleSinCos(g_ActiveWorkOffset.axis[AXIS_ROTARY2], g_Rotary2Direction, &s2, &c2);
    double turned[3], twice[3];
    // Table machines turn each rotation row by rotary 1 then rotary 2, and carry the translation
    // the same way about the table position and g_TableOffset. Mix machines use rotary 2 only,
    // about the table position. Any other kind leaves both untouched, but the inverse below is
    // still refreshed.
    if (g_MachineKind == MACHINE_TABLE) {
        for (int row = 0; row < 3; ++row) {
            RotatePointAboutRotaryAxes(rotation + 3 * row, c1, s1, turned);
            RotatePointInAxisPlane(turned, c2, s2, rotation + 3 * row);
        }
        double t[3];
        for (int k = 0; k < 3; ++k) t[k] = translation[k] - g_TablePosition[k];
        RotatePointAboutRotaryAxes(t, c1, s1, turned);
        for (int k = 0; k < 3; ++k) turned[k] -= g_TableOffset[k];
        RotatePointInAxisPlane(turned, c2, s2, twice);
        for (int k = 0; k < 3; ++k) translation[k] = twice[k] + g_TableOffset[k] + g_TablePosition[k];
    } else if (g_MachineKind == MACHINE_MIX) {
        for (int row = 0; row < 3; ++row) {
            double source[3] = {rotation[3 * row], rotation[3 * row + 1], rotation[3 * row + 2]};
            RotatePointInAxisPlane(source, c2, s2, rotation + 3 * row);
        }
        double t[3];
        for (int k = 0; k < 3; ++k) t[k] = translation[k] - g_TablePosition[k];
        RotatePointInAxisPlane(t, c2, s2, turned);
        for (int k = 0; k < 3; ++k) translation[k] = turned[k] + g_TablePosition[k];
    }
    InvertMatrix3(rotation, work->inverseRotation);
    for (int k = 0; k < 3; ++k) work->inverseTranslation[k] = -translation[k];
    UpdateWorkHasPlacement(work);
}

int WritePlacementMatrix(const double placement[12])
{
    // Returns 0 without writing when matrix checking is off. Otherwise the twelve values are
    // written one per line with six decimals (1.5 becomes 1.500000), and the file writer's result
    // is returned.
    if (!g_CheckMatrix) return 0;
    std::string text;
    char number[400];
    for (int k = 0; k < 12; ++k) {
        std::snprintf(number, sizeof number, "%f\n", placement[k]);
        text += number;
    }
    return WriteFileThroughTemporary("matrix.txt", text.data(), text.size());
}

void UpdateTableAxisOffsets()
{
    for (int k = 0; k < 3; ++k) {
        // With the table carrying X at machine position 120, the X offset becomes -120.
        g_TableAxisOffsets[k] = g_TableMovesAxis[k] ? -g_MachinePosition.axis[k] : 0.0;
    }
}
