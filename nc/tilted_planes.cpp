// Tilted working planes (HEIDENHAIN PLANE SPATIAL, SIEMENS CYCLE800 and its tool orientation), the
// work offsets that follow the rotary table, the reset of every position to the run start point and
// the small text and geometry routines of the dialect keywords. The keyword parsers fill the values
// these routines read; the block completion calls them.
#include "nc/tilted_planes.h"
#include "nc/interpreter_block_state.h"
#include "platform/os/angles.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/block_completion.h"
#include "nc/block_state.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/pass_memories.h"
#include "platform/ui/repaint_requests.h"
#include "work_model/matrix.h"

namespace {

// The two axes a turn about axis changes, in the order (b, c): (Y, Z) for X, (Z, X) for Y, (X, Y) for Z.
void TurnedAxes(int axis, int* b, int* c)
{
    *b = (axis + 1) % 3;
    *c = (axis + 2) % 3;
}

// v := v R(axis) with the given cosine and sine (row vector times the rotation).
void TurnVector(double* v, int axis, double c, double s)
{
    int b, d;
    TurnedAxes(axis, &b, &d);
    const double vb = v[b], vc = v[d];
    v[b] = c * vb - s * vc;
    v[d] = s * vb + c * vc;
}

// m := m R(axis): every row turned.
void TurnMatrix(double* m, int axis, double c, double s)
{
    for (int r = 0; r < 3; ++r) TurnVector(m + 3 * r, axis, c, s);
}

void SetIdentity(double* m)
{
    for (int k = 0; k < 9; ++k) m[k] = k % 4 == 0 ? 1.0 : 0.0;
}

void StorePlane(const double* m)
{
    for (int k = 0; k < 9; ++k) g_TiltedPlaneMatrix[k] = m[k];
    InvertMatrix3(g_TiltedPlaneMatrix, g_TiltedPlaneInverse);
}

// The axes (0 X, 1 Y, 2 Z) the CYCLE800 angles A, B, C turn about in a rotation order; 0 for an order
// the table does not know.
int Cycle800Axes(int mode, int* axes)
{
    static const int kTable[6][7] = {
        {27, 125, 155, 2, 1, 0, 0},  // A about Z, B about Y, C about X
        {39, 167, 0, 2, 0, 1, 0},    // Z, X, Y
        {57, 185, 0, 0, 1, 2, 0},    // X, Y, Z
        {45, 173, 0, 0, 2, 1, 0},    // X, Z, Y
        {30, 158, 0, 1, 2, 0, 0},    // Y, Z, X
        {54, 182, 0, 1, 0, 2, 0},    // Y, X, Z
    };
    if (mode <= 0) return 0;
    for (const auto& row : kTable) {
        if (row[0] == mode || row[1] == mode || row[2] == mode) {
            for (int k = 0; k < 3; ++k) axes[k] = row[3 + k];
            return 1;
        }
    }
    return 0;
}

// Cosine and sine of the angle-pair modes: exact for 90 and +-180 only; an angle computed through the
// trigonometric functions is kept in radians in the call's values.
void PairModeCosSin(double* angle, double* c, double* s)
{
    if (*angle == 90.0) {
        *c = 0.0, *s = 1.0;
    } else if (*angle == 180.0 || *angle == -180.0) {
        *c = -1.0, *s = 0.0;
    } else {
        // By the factor, not DegreesToRadians: the plane's matrix, which turns every move in the plane,
        // was made with it and the cut follows its last bit.
        *angle *= kRadiansPerDegree;
        *c = std::cos(*angle);
        *s = std::sin(*angle);
    }
}

// Work offset row of an M or Q number of a table-following block (number - 53); -1 outside the table.
int WorkOffsetRowOfNumber(int number)
{
    const int row = number - 53;
    return row >= 0 && row < WORK_OFFSET_COUNT ? row : -1;
}

// Reads the decimal number text after position p of text (sign, digits, point).
double ReadDecimalAfter(const char* text, int p) { return std::strtod(text + p, nullptr); }

// DL or DR at the "D" at index d; returns the index where the search goes on.
int ReadDeltaAt(const char* text, int d)
{
    const char kind = text[d + 1];
    if (kind == 'L' || kind == 'l') {
        g_HeidenhainLengthDelta = ReadDecimalAfter(text, d + 2);
    } else if (kind == 'R' || kind == 'r') {
        g_HeidenhainRadiusDelta = ReadDecimalAfter(text, d + 2);
    } else {
        return d + 1;
    }
    int p = d + 2;
    if (text[p] == '+' || text[p] == '-') ++p;
    while (std::isdigit((unsigned char)text[p]) || text[p] == '.') ++p;
    return p;
}

}  // namespace

void BuildSpatialPlane()
{
    double m[9];
    SetIdentity(m);
    const double angles[3] = {g_RotaryFollowAngles[0], g_RotaryFollowAngles[1], g_SpatialAngleC};
    for (int axis = 0; axis < 3; ++axis) {
        double c, s;
        ExactCosSin(angles[axis], &c, &s);
        TurnMatrix(m, axis, c, s);
    }
    StorePlane(m);
    for (int k = 0; k < 3; ++k) g_TiltedPlaneOrigin[k] = 0.0;
}

void BuildCycle800Plane()
{
    Cycle800Parameters& p = g_Cycle800Parameters;
    double m[9];
    if (p.thirdDigits[0] == 1) {
        for (int k = 0; k < 9; ++k) m[k] = g_TiltedPlaneMatrix[k];
    } else {
        SetIdentity(m);
    }
    int axes[3];
    double* angles = p.values + 3;
    if (Cycle800Axes(p.mode, axes)) {
        double c, s;
        if (p.mode < 155) {
            if (p.mode != 125) {
                ExactCosSin(angles[2], &c, &s);
                TurnMatrix(m, axes[2], c, s);
            }
            ExactCosSin(angles[1], &c, &s);
            TurnMatrix(m, axes[1], c, s);
            ExactCosSin(angles[0], &c, &s);
            TurnMatrix(m, axes[0], c, s);
        } else {
            PairModeCosSin(&angles[0], &c, &s);
            TurnMatrix(m, axes[0], c, s);
            PairModeCosSin(&angles[1], &c, &s);
            TurnMatrix(m, axes[1], c, -s);
        }
    }
    StorePlane(m);
    if (p.firstValue == 1) g_MoveChanged = 1;
    const double* first = p.values;
    const double* second = p.values + 6;
    for (int k = 0; k < 3; ++k) {
        g_TiltedPlaneOrigin[k] = second[0] * m[k] + second[1] * m[3 + k] + second[2] * m[6 + k] + first[k];
    }
}

void ComputeToolAxisVector(const double* angles, double* out)
{
    // Each step: the angle and the axis it turns about.
    int steps[3][2];
    int count = 0;
    switch (g_OrientationAngleKind) {
    case 0:  // ORIEULER: B2 about X, then A2 about Z
        steps[0][0] = 1, steps[0][1] = 0;
        steps[1][0] = 0, steps[1][1] = 2;
        count = 2;
        break;
    case 1:  // ORIRPY: C2 about X, B2 about Y, A2 about Z
        steps[0][0] = 2, steps[0][1] = 0;
        steps[1][0] = 1, steps[1][1] = 1;
        steps[2][0] = 0, steps[2][1] = 2;
        count = 3;
        break;
    case 2:  // ORIRPY2: B2 about Y, then A2 about X
        steps[0][0] = 1, steps[0][1] = 1;
        steps[1][0] = 0, steps[1][1] = 0;
        count = 2;
        break;
    default: return;
    }
    double v[3] = {0.0, 0.0, 1.0};
    for (int k = 0; k < count; ++k) {
        double s, c;
        ComputeAxisAngleSinCos(angles[steps[k][0]], 1, &s, &c);
        TurnVector(v, steps[k][1], c, s);
    }
    for (int k = 0; k < 3; ++k) out[k] = v[k];
}

void RotateWorkOffsetsWithTable(const double* target, int wNumber)
{
    int destination = -1;
    if (wNumber >= 1 && wNumber <= 48)
        destination = wNumber + 6;
    else if (wNumber >= 55 && wNumber <= 59)
        destination = wNumber - 53;
    const int source = g_WorkOffsetIndex;
    if (destination < 0 || destination >= WORK_OFFSET_COUNT || source < 0 || source >= WORK_OFFSET_COUNT) return;
    const AxisPosition s = g_WorkOffsets[source];
    const double* tp = g_TablePosition;
    const double* to = g_TableOffset;
    const double a0 = g_MachinePosition.axis[AXIS_ROTARY1];
    const double a1 = target[AXIS_ROTARY1], b = target[AXIS_ROTARY2];
    double cg, sg, ch, sh, ck, sk;
    ExactCosSin(-a0, &cg, &sg);
    ExactCosSin(-b, &ch, &sh);
    ExactCosSin(a0 + a1, &ck, &sk);
    const double y = s.axis[1] - tp[1] + target[1];
    const double z = s.axis[2] - tp[2] + target[2];
    const double y1 = cg * y + sg * z;
    const double z1 = cg * z - sg * y - to[2];
    const double x = s.axis[0] + target[0] - (tp[0] + to[0]);
    const double x2 = ch * x + sh * z1 + tp[0] + to[0];
    const double z2 = ch * z1 - sh * x + to[2];
    NoteWorkOffsetWrite();
    AxisPosition& d = g_WorkOffsets[destination];
    d.axis[0] = x2;
    d.axis[1] = ck * y1 + sk * z2 + tp[1];
    d.axis[2] = ck * z2 - sk * y1 + tp[2];
    d.axis[AXIS_ROTARY1] = s.axis[AXIS_ROTARY1];
    d.axis[AXIS_ROTARY2] = s.axis[AXIS_ROTARY2];
    g_RebuildAxisTriad = 1;
}

void RotateWorkOffsetByRotaryAngles(int sourceNumber, double shiftX, double shiftY, double shiftZ, double angle1,
                                    double angle2, int destinationNumber)
{
    const int source = WorkOffsetRowOfNumber(sourceNumber);
    const int destination = WorkOffsetRowOfNumber(destinationNumber);
    if (source < 0 || destination < 0) return;
    NoteWorkOffsetWrite();
    const AxisPosition s = g_WorkOffsets[source];
    AxisPosition& d = g_WorkOffsets[destination];
    d.axis[AXIS_ROTARY1] = s.axis[AXIS_ROTARY1];
    d.axis[AXIS_ROTARY2] = s.axis[AXIS_ROTARY2];
    const double* tp = g_TablePosition;
    const double* to = g_TableOffset;
    double cg, sg, ce, se, cd, sd;
    ExactCosSin(s.axis[AXIS_ROTARY1], &cg, &sg);
    ExactCosSin(angle2, &ce, &se);
    ExactCosSin(angle1, &cd, &sd);
    const double y = shiftY + s.axis[1] - tp[1];
    const double z = shiftZ + s.axis[2] - tp[2];
    const double x = shiftX + s.axis[0] - tp[0] - to[0];
    const double f = cg * y - sg * z - to[1];
    const double u = cg * z + sg * y;
    const double p = f * se + x * ce + to[0];
    const double r = f * ce - x * se + to[1];
    d.axis[0] = tp[0] + p;
    d.axis[1] = u * sd + r * cd + tp[1];
    d.axis[2] = u * cd - r * sd + tp[2];
    g_RebuildAxisTriad = 1;
}

void SetAllPositionsFromStartPoint()
{
    const int keywordDialect = g_DialectHeidenhain || g_DialectSiemens;
    AxisPosition start;
    if (keywordDialect) {
        const AxisPosition& machine = g_DataCheckRunning ? g_MachinePosition : g_RunStartMachinePosition;
        SubtractWorkOffset5(machine.axis, start.axis);
    } else {
        const double l = g_ToolLength - g_CurrentToolLength;
        if (g_ToolDirectionTilted) {
            for (int a = 0; a < 3; ++a) g_RunStartMachinePosition.axis[a] -= l * g_ToolDirection[a];
        } else {
            g_RunStartMachinePosition.axis[2] -= l;
        }
        SubtractWorkOffset5(g_RunStartMachinePosition.axis, start.axis);
        if (g_ToolDirectionTilted) {
            g_RunStartMachinePosition.axis[0] = g_MachinePosition.axis[0];
            g_RunStartMachinePosition.axis[1] = g_MachinePosition.axis[1];
        }
        g_RunStartMachinePosition.axis[2] = g_MachinePosition.axis[2];
    }
    g_NcMoveStart = start;
    g_NcPreviousPosition = g_NcTargetPosition = g_NcMoveEnd = g_NcCommandedPosition = g_ControlPoint = start;
    if (keywordDialect && g_ToolAxisIndex >= 0 && g_ToolAxisIndex < 3) {
        const int a = g_ToolAxisIndex;
        g_NcPreviousPosition.axis[a] -= g_ToolLengthOffset;
        g_NcTargetPosition.axis[a] -= g_ToolLengthOffset;
        g_NcCommandedPosition.axis[a] -= g_ToolLengthOffset;
        g_ControlPoint.axis[a] -= g_ToolLengthOffset;
    }
}

void ParseToolDeltas(const char* text)
{
    g_HeidenhainLengthDelta = 0.0;
    g_HeidenhainRadiusDelta = 0.0;
    const char* first = std::strchr(text, 'D');
    if (first != nullptr) {
        const int next = ReadDeltaAt(text, (int)(first - text));
        const char* second = std::strchr(text + next, 'D');
        if (second != nullptr) ReadDeltaAt(text, (int)(second - text));
    }
    const char* s = std::strchr(text, 'S');
    if (s != nullptr) {
        const long speed = std::strtol(s + 1, nullptr, 10);
        g_SpindleSpeedWord = speed > 0x7fffffffL ? 0x7fffffff : speed < -0x7fffffffL ? -0x7fffffff : (int)speed;
        g_SpindleSpeed = g_SpindleSpeedWord;
    }
}

int FindToolByName(const char* text, int length)
{
    if (g_ToolTable == nullptr || length < 0) return 0;
    const int last = g_MaxMagazine < g_ToolArrayCapacity - 1 ? g_MaxMagazine : g_ToolArrayCapacity - 1;
    for (int t = 1; t <= last; ++t) {
        const ToolRecord& tool = g_ToolTable[t];
        if (!tool.defined || tool.name == nullptr) continue;
        if ((int)std::strlen(tool.name) != length) continue;
        int same = 1;
        for (int k = 0; k < length && same; ++k) {
            same = std::tolower((unsigned char)tool.name[k]) == std::tolower((unsigned char)text[k]);
        }
        if (same) return t;
    }
    return 0;
}

void ComputePolarCoordinates(double a, double b, double* radiusOut, double* angleOut)
{
    const double r = std::sqrt(a * a + b * b);
    double angle = 0.0;
    if (r > 0.0) {
        double q = a / r;
        if (q > 1.0) q = 1.0;
        if (q < -1.0) q = -1.0;
        angle = RadiansToDegrees(std::acos(q));
        if (b < 0.0) angle = 360.0 - angle;
    }
    *radiusOut = r;
    *angleOut = angle;
}

int SkipBlanksBackward(int position, const char* text)
{
    int p = position;
    while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t')) --p;
    return p;
}
