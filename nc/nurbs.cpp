// NURBS interpolation: reads a G06.2 / G132 block and its continuation lines into the one program-wide
// curve and evaluates and measures it span by span. The drivers decide how a span is stepped; the
// block end position of every point is theirs (FinishBlockPosition).
#include "nc/nurbs.h"
#include "nc/coordinate_transforms.h"
#include "nc/unread_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/block_end_position.h"
#include "nc/block_state.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/nc_line_reader.h"
#include "nc/nc_words.h"

char g_NurbsKnotLetter = 'K';
NurbsCurve g_NurbsCurve = {};
int g_NurbsPointCount = 0;
int g_NurbsOrder = 4;
int g_NurbsKnotCount = 0;
int g_NurbsAllocated = 0;

namespace {

constexpr int kFeedTextMax = 79;  // characters of the F text of a NURBS block at most

// What one line of the block gave.
struct NurbsLineWords {
    int given[3];  // X, Y, Z
    int weightGiven;
};

// Ends the block without a curve: the drivers then step no span.
void DropCurve()
{
    g_NurbsPointCount = 0;
    g_NurbsKnotCount = 0;
}

// A block outside what the curve can hold: NC alarm 110 at column and no curve.
void RefuseBlock(int column)
{
    RaiseWordRangeAlarm(column);
    DropCurve();
}

// The axis word of machine axis a (0 X, 1 Y, 2 Z) at position into the target and control point i.
void ReadAxisWord(int a, int i, int* position, const char* line)
{
    if (g_CoordinateShiftState == 1 && g_LastGCode != GCODE_LENGTH_OFFSET_CANCEL &&
        g_LastGCode != GCODE_OSP_HEAD_MODE_CANCEL) {
        g_CoordinateShiftState = 2;
    }
    ++*position;
    double v = 0.0;
    ReadWordValue(position, line, &v);
    if (g_AxisCodeReversed[a]) v = -v;
    if (g_IncrementalMode) v += g_NcCommandedPosition.axis[a];
    g_NcCommandedPosition.axis[a] = v;
    if (g_Transforms.scalingOn && g_LastGCode != GCODE_COORDINATE_SETTING) ScaleAxisValue(a, &v);
    g_NcTargetPosition.axis[a] = v;
    double* point[3] = {g_NurbsCurve.x, g_NurbsCurve.y, g_NurbsCurve.z};
    point[a][i] = v;
}

// The F text of the first line (position on the F): the feed, or a feed-table entry by the feedrate
// mode. 0 when the text is too long or names no table entry (the alarm is raised).
int ReadNurbsFeed(int* position, const char* line)
{
    const int column = *position;
    int end = *position + 1;
    while (line[end] != '\0' && !IsValueTextEnd(line[end])) ++end;
    const int length = end - (*position + 1);
    if (length > kFeedTextMax) {
        RefuseBlock(column);
        return 0;
    }
    char text[kFeedTextMax + 1];
    std::memcpy(text, line + *position + 1, (size_t)length);
    text[length] = '\0';
    *position = end;
    double feed = std::strtod(text, nullptr);
    const int mode = g_FeedrateMode;
    if (mode == FEEDRATE_INDIRECT || (mode == FEEDRATE_AUTO1 && length <= 1) ||
        (mode == FEEDRATE_AUTO2 && length <= 2)) {
        if (!(feed >= 0.0 && feed < (double)TOOL_OFFSET_COUNT)) {
            RefuseBlock(column);
            return 0;
        }
        g_FWordNumber = (int)feed;
        feed = g_FeedTable[g_FWordNumber];
    }
    g_FeedValues[0] = feed;
    g_ModalFeed = feed;
    return 1;
}

// The order P of the first line (position on the P); the position moves to the next letter or the
// line end. 0 when the order is outside 1 to 16 (the alarm is raised).
int ReadNurbsOrder(int* position, const char* line)
{
    const int column = *position;
    ++*position;
    g_NurbsOrder = std::atoi(line + *position);
    while (
        line[*position] != '\0' && line[*position] != '\n' &&
        !((line[*position] >= 'A' && line[*position] <= 'Z') || (line[*position] >= 'a' && line[*position] <= 'z'))) {
        ++*position;
    }
    if (g_NurbsOrder < 1 || g_NurbsOrder > NURBS_MAX_ORDER) {
        RefuseBlock(column);
        return 0;
    }
    return 1;
}

// A word of a NURBS line (its letter at column) that the block does not take: named as a word no code
// of its block takes, with its line.
void NameNurbsWord(int column, const char* line)
{
    int start = 0;
    while (line[start] == ' ' || line[start] == '\t') ++start;
    int end = start;
    while (line[end] != '\0' && line[end] != '\n' && line[end] != '\r') ++end;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    const char key[2] = {line[column], '\0'};
    NoteUnreadText(UNREAD_UNUSED_WORD, key, line + start, end - start);
}

// Scans line i of the block from position. 0 when the block is refused.
int ScanNurbsLine(int i, int position, const char* line, NurbsLineWords* words)
{
    *words = NurbsLineWords{};
    int p = position;
    while (line[p] != '\0' && line[p] != '\n') {
        const char c = line[p];
        if (c == g_NurbsKnotLetter) {
            if (i >= NURBS_MAX_KNOTS) {
                RefuseBlock(p);
                return 0;
            }
            ++p;
            ReadWordValue(&p, line, &g_NurbsCurve.knots[i]);
            continue;
        }
        int axis = -1;
        for (int a = 0; a < 3; ++a) {
            if (c == g_MachineAxisLetters[a]) axis = a;
        }
        if (axis >= 0 || c == 'R') {
            if (i >= NURBS_MAX_POINTS) {
                RefuseBlock(p);
                return 0;
            }
            if (axis >= 0) {
                ReadAxisWord(axis, i, &p, line);
                words->given[axis] = 1;
            } else {
                const int column = p;
                ++p;
                double w = 0.0;
                ReadWordValue(&p, line, &w);
                if (!(w > 0.0)) {
                    RefuseBlock(column);
                    return 0;
                }
                g_NurbsCurve.weights[i] = w;
                words->weightGiven = 1;
            }
            continue;
        }
        if (i == 0 && c == 'P') {
            if (!ReadNurbsOrder(&p, line)) return 0;
            continue;
        }
        if (i == 0 && c == 'F') {
            if (!ReadNurbsFeed(&p, line)) return 0;
            continue;
        }
        if (c >= 'A' && c <= 'Z') {
            // A word the NURBS block does not take: named with its line, its value not read.
            NameNurbsWord(p, line);
            ++p;
            while (!IsValueTextEnd(line[p])) ++p;
            continue;
        }
        ++p;
    }
    return 1;
}

// Control point i's axes that its line did not give: the target's on line 0, else the point before.
void CompletePoint(int i, const NurbsLineWords& words)
{
    double* point[3] = {g_NurbsCurve.x, g_NurbsCurve.y, g_NurbsCurve.z};
    for (int a = 0; a < 3; ++a) {
        if (words.given[a]) continue;
        point[a][i] = i == 0 ? g_NcTargetPosition.axis[a] : point[a][i - 1];
        g_NcTargetPosition.axis[a] = point[a][i];
    }
    if (!words.weightGiven) g_NurbsCurve.weights[i] = 1.0;
}

// The curve point at t on span in X, Y, Z order, with the given order, point count and knots over the
// curve's points and weights; 0 when there is none.
int EvaluateCurveWith(int k, int n, const double* knots, int span, double t, double* xyz)
{
    if (!g_NurbsAllocated || knots == nullptr || k < 1 || k > NURBS_MAX_ORDER || n > NURBS_MAX_POINTS || span < k - 1 ||
        span >= n) {
        return 0;
    }
    double basis[NURBS_MAX_ORDER];
    ComputeBSplineBasis(k, n, knots, span, t, basis);
    double sum = 0.0, x = 0.0, y = 0.0, z = 0.0;
    for (int j = 0; j < k; ++j) {
        const int p = span - k + 1 + j;
        const double wn = g_NurbsCurve.weights[p] * basis[j];
        sum += wn;
        x += wn * g_NurbsCurve.x[p];
        y += wn * g_NurbsCurve.y[p];
        z += wn * g_NurbsCurve.z[p];
    }
    if (sum == 0.0) return 0;
    xyz[0] = x / sum;
    xyz[1] = y / sum;
    xyz[2] = z / sum;
    return 1;
}

int EvaluateCurve(int span, double t, double* xyz)
{
    return EvaluateCurveWith(g_NurbsOrder, g_NurbsPointCount, g_NurbsCurve.knots, span, t, xyz);
}

}  // namespace

int AllocNurbsBuffers()
{
    if (g_NurbsAllocated) return 1;
    double* block = new (std::nothrow) double[4 * NURBS_MAX_POINTS + NURBS_MAX_KNOTS]();
    if (block == nullptr) return 0;
    g_NurbsCurve.x = block;
    g_NurbsCurve.y = block + NURBS_MAX_POINTS;
    g_NurbsCurve.z = block + 2 * NURBS_MAX_POINTS;
    g_NurbsCurve.weights = block + 3 * NURBS_MAX_POINTS;
    g_NurbsCurve.knots = block + 4 * NURBS_MAX_POINTS;
    g_NurbsAllocated = 1;
    return 1;
}

void FreeNurbsBuffers()
{
    delete[] g_NurbsCurve.x;
    g_NurbsCurve = NurbsCurve{};
    g_NurbsAllocated = 0;
    DropCurve();
}

void ReadNurbsBlock(int position)
{
    DropCurve();
    if (!AllocNurbsBuffers()) {
        RaiseWordRangeAlarm(position);
        return;
    }
    g_MoveChanged = 1;
    g_NurbsOrder = 4;
    int pointPhase = 1;
    int pointCount = 0, knotCount = 0;
    for (int i = 0;; ++i) {
        NurbsLineWords words;
        if (!ScanNurbsLine(i, i == 0 ? position : 0, g_NcLineBuffer, &words)) return;
        if (pointPhase) {
            if (words.given[0] || words.given[1] || words.given[2] || words.weightGiven) {
                CompletePoint(i, words);
            } else {
                pointCount = i;
                knotCount = pointCount + g_NurbsOrder;
                if (knotCount > NURBS_MAX_KNOTS) {
                    RefuseBlock(0);
                    return;
                }
                pointPhase = 0;
            }
        }
        if (!pointPhase && i + 1 >= knotCount) break;
        if (pointPhase) {
            for (int a = 0; a < 3; ++a) g_NcPreviousPosition.axis[a] = g_NcTargetPosition.axis[a];
        }
        // A block cut off by the end of the input leaves no curve: its line is part of the program
        // the run does not simulate, which the range alarm says (at the line the input ended on).
        if (!ReadNextNcLine()) {
            RefuseBlock(0);
            return;
        }
    }
    g_NurbsPointCount = pointCount;
    g_NurbsKnotCount = knotCount;
}

void ComputeBSplineBasis(int order, int pointCount, const double* knots, int span, double t, double* out)
{
    const int degree = order - 1;
    if (order < 1 || order > NURBS_MAX_ORDER || span < degree || span >= pointCount) {
        for (int j = 0; j < order && j < NURBS_MAX_ORDER; ++j) out[j] = 0.0;
        return;
    }
    double left[NURBS_MAX_ORDER], right[NURBS_MAX_ORDER];
    out[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double d = right[r + 1] + left[j - r];
            const double term = d == 0.0 ? 0.0 : out[r] / d;
            out[r] = saved + right[r + 1] * term;
            saved = left[j - r] * term;
        }
        out[j] = saved;
    }
}

void EvaluateNurbsPoint(int order, int pointCount, const double* knots, int span, double t, double* position)
{
    double xyz[3];
    if (!EvaluateCurveWith(order, pointCount, knots, span, t, xyz)) return;
    position[g_AxisOrderFirst] = xyz[0];
    position[g_AxisOrderSecond] = xyz[1];
    position[g_AxisOrderNormal] = xyz[2];
}

double MeasureNurbsSpan(int span)
{
    if (!g_NurbsAllocated || span < 0 || span >= g_NurbsPointCount) return 0.0;
    double previous[3];
    if (!EvaluateCurve(span, g_NurbsCurve.knots[span], previous)) return 0.0;
    const double a = g_NurbsCurve.knots[span], b = g_NurbsCurve.knots[span + 1];
    double length = 0.0;
    for (int m = 1; m <= 10; ++m) {
        const double t = m == 10 ? b : a + m * (b - a) / 10.0;
        double point[3];
        if (!EvaluateCurve(span, t, point)) return length;
        const double dx = point[0] - previous[0], dy = point[1] - previous[1], dz = point[2] - previous[2];
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
        for (int c = 0; c < 3; ++c) previous[c] = point[c];
    }
    return length;
}

double MeasureNurbsLength()
{
    double length = 0.0;
    for (int i = g_NurbsOrder - 1; i < g_NurbsPointCount; ++i) {
        if (g_NurbsCurve.knots[i + 1] > g_NurbsCurve.knots[i]) length += MeasureNurbsSpan(i);
    }
    return length;
}

int GetNurbsControlPoint(int index, double* point)
{
    if (!g_NurbsAllocated || index < 0 || index >= g_NurbsPointCount) return 0;
    point[0] = g_NurbsCurve.x[index];
    point[1] = g_NurbsCurve.y[index];
    point[2] = g_NurbsCurve.z[index];
    return 1;
}

void TransformNurbsControlPoints()
{
    if (!g_NurbsAllocated) return;
    for (int i = 0; i < g_NurbsPointCount; ++i) {
        double point[AXIS_POSITION_COUNT] = {g_NurbsCurve.x[i], g_NurbsCurve.y[i], g_NurbsCurve.z[i], 0.0, 0.0};
        if (g_CoordinateRotationState == 2) {
            for (int level = g_Transforms.rotationCount - 1; level >= 0; --level) {
                if (level >= 2) continue;
                double centre[3];
                GetScaledPlaneCoordinates(g_Transforms.rotationPlaneAxes[level], g_Transforms.rotationCentres[level],
                                          centre);
                RotatePointInPlane(point, g_Transforms.rotationPlaneAxes[level], g_Transforms.rotationCos[level],
                                   g_Transforms.rotationSin[level], centre);
            }
        }
        if (g_Transforms.mirrorOn) {
            for (int a = 0; a < 3; ++a) {
                if (g_Transforms.mirrorAxes[a]) point[a] = 2.0 * g_Transforms.mirrorCentre[a] - point[a];
            }
        }
        g_NurbsCurve.x[i] = point[0];
        g_NurbsCurve.y[i] = point[1];
        g_NurbsCurve.z[i] = point[2];
    }
}
