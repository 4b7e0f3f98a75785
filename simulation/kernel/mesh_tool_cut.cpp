// The mesh-tool cut: the tool body's triangles crossed with the work's rays, the crossings read as
// stretches of the tool's solid and subtracted; and the crossing lists it fills.
#include "simulation/kernel/mesh_tool_cut.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/part_transforms.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_body.h"
#include "machine_setup/tools/tool_profile.h"
#include "platform/ui/shell_services.h"
#include "simulation/kernel/cutting.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/geometry.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

int32_t* g_MeshCutCounts[3] = {nullptr, nullptr, nullptr};
double* g_MeshCutSlots[3] = {nullptr, nullptr, nullptr};

namespace {

// Slots a list keeps for a family whose rays keep rayCapacity ends in theirs: at most four, as a ray
// crossing a closed body's facets meets two of them mostly and seldom more than four, so that the
// lists of the X- and Y-rays take half the memory their rays' slots take.
int MeshCutListCapacity(int rayCapacity)
{
    // A compact Z family's lists keep the two values of most lists in their slots all the same.
    return IsDexelCompactCapacity(rayCapacity) ? 2 : std::min(rayCapacity, 4);
}

// The grid the lists were made for: ray count and list capacity per family.
int32_t s_ListRayCount[3] = {0, 0, 0};
int32_t s_ListCapacity[3] = {0, 0, 0};
const WorkModel* s_ListWork = nullptr;

// A ray the cut leaves as it was although the tool passed: counted with the kernel's unstored rays,
// which the run reports once.
void CountUnstoredRay()
{
    if (g_UnstoredRayCount++ == 0) g_FirstUnstoredRayLine = g_HeldCutContext.lineTag[0];
}

const DexelFamily& FamilyOfAxis(const WorkModel* work, int axis)
{
    return axis == 0 ? work->familyX : axis == 1 ? work->familyY : work->familyZ;
}

bool ListsMatch(const WorkModel* work)
{
    for (int f = 0; f < 3; f++) {
        const DexelFamily& family = FamilyOfAxis(work, f);
        if (!g_MeshCutCounts[f] || s_ListRayCount[f] != family.rayCount ||
            s_ListCapacity[f] != MeshCutListCapacity(family.capacity))
            return false;
    }
    return true;
}

double* HeapValues(const double* slots)
{
    double* values;
    std::memcpy(&values, slots, sizeof values);
    return values;
}

void SetHeapValues(double* slots, double* values) { std::memcpy(slots, &values, sizeof values); }

// The values of a list of count values in its slots.
double* ListValues(int capacity, int count, double* slots) { return count > capacity ? HeapValues(slots) : slots; }

void EmptyList(int capacity, int32_t* count, double* slots)
{
    if (*count > capacity) std::free(HeapValues(slots));
    *count = 0;
}

// Sets a list that was cleaned in place to newCount values, moving a heap list that now fits back
// into its slots.
void ShrinkList(int capacity, int32_t* count, double* slots, int newCount)
{
    if (newCount < 2) {
        EmptyList(capacity, count, slots);
        return;
    }
    if (*count > capacity && newCount <= capacity) {
        double* heap = HeapValues(slots);
        std::memcpy(slots, heap, sizeof(double) * size_t(newCount));
        std::free(heap);
    }
    *count = newCount;
}

void PlaceVertex(const WorkModel* work, const double* source, double placed[3])
{
    double vertex[3] = {source[0], source[1], source[2]};
    if (g_ZTurnAngle != 0.0) RotateAboutZByAxisAngle(vertex, vertex);
    vertex[2] -= g_ToolLength;
    const double* position = g_MachinePosition.axis;
    if (g_MachineKind == MACHINE_HEAD)
        TransformHead2ModelPoint(position, vertex, placed);
    else if (g_MachineKind == MACHINE_TABLE)
        TransformHeadModelPointOnTable(position, vertex, placed);
    else
        TransformHead1ModelPoint(position, vertex, placed);
    ToWorkModelFrame(work, placed);
}

// The node index range of the triangle along one axis; false when it lies outside the grid there.
bool NodeRangeOfAxis(const double* coordinates, int lastNode, double pitch, double low, double high, int range[2])
{
    if (!(std::isfinite(low) && std::isfinite(high))) return false;
    const double first = coordinates[0];
    if (first > high || low > coordinates[lastNode]) return false;
    range[0] = int(std::max(0.0, std::ceil((low - first) / pitch)));
    range[1] = int(std::min(double(lastNode), std::trunc((high - first) / pitch)));
    return range[0] <= range[1];
}

}  // namespace

double RoughArcCosine(double c)
{
    // A polynomial in |c| times sqrt(1 - |c|), within 7e-5 of the arc cosine on [0, 1]; the arc
    // cosine of -x is pi less that of x. A NaN stays NaN.
    const double x = std::fabs(c);
    const double r = std::sqrt(1.0 - x) * (1.5707288 + x * (-0.2121144 + x * (0.0742610 - 0.0187293 * x)));
    return c < 0.0 ? M_PI - r : r;
}

int ClassifyPointAgainstTriangle(const double triangle[9], const double point[3], int rayAxis, int crossAxis1,
                                 int crossAxis2)
{
    (void)rayAxis;
    const double p1 = point[crossAxis1], p2 = point[crossAxis2];
    for (int k = 0; k < 3; k++)
        if (triangle[3 * k + crossAxis1] == p1 && triangle[3 * k + crossAxis2] == p2) return k + 1;
    {
        // A point strictly inside edge 0-1 where that edge runs along a cross axis: the two directions
        // to its ends are exact opposite unit vectors (the square root of a square is the value's
        // magnitude while it neither underflows nor overflows), so the angle sum below answers 4.
        const double a1 = triangle[crossAxis1] - p1, a2 = triangle[crossAxis2] - p2;
        const double b1 = triangle[3 + crossAxis1] - p1, b2 = triangle[3 + crossAxis2] - p2;
        const auto normal = [](double x) { return std::fabs(x) > 1e-140 && std::fabs(x) < 1e140; };
        if (a2 == 0.0 && b2 == 0.0 && normal(a1) && normal(b1) && (a1 > 0.0) != (b1 > 0.0)) return 4;
        if (a1 == 0.0 && b1 == 0.0 && normal(a2) && normal(b2) && (a2 > 0.0) != (b2 > 0.0)) return 4;
    }
    double d[3][2], squared[3];
    for (int k = 0; k < 3; k++) {
        d[k][0] = triangle[3 * k + crossAxis1] - p1;
        d[k][1] = triangle[3 * k + crossAxis2] - p2;
        squared[k] = d[k][0] * d[k][0] + d[k][1] * d[k][1];
    }
    // Where the point sees every edge under an angle whose sine is clearly away from zero, the angle
    // sum below is 2 pi exactly when the three turns go the same way and 0 otherwise: the signs of the
    // turns answer at once. Points on or near an edge's line take the angle sum.
    const double s01 = d[0][0] * d[1][1] - d[0][1] * d[1][0];
    const double s12 = d[1][0] * d[2][1] - d[1][1] * d[2][0];
    const double s20 = d[2][0] * d[0][1] - d[2][1] * d[0][0];
    const double e = 1e-12;  // the sine's square below which the angle sum decides
    if (s01 * s01 > e * squared[0] * squared[1] && s12 * s12 > e * squared[1] * squared[2] &&
        s20 * s20 > e * squared[2] * squared[0])
        return (s01 > 0.0) == (s12 > 0.0) && (s12 > 0.0) == (s20 > 0.0) ? 7 : 0;
    double w[3][2];
    const auto unit = [&w, &d, &squared](int k) {
        const double length = std::sqrt(squared[k]);
        w[k][0] = d[k][0] / length;
        w[k][1] = d[k][1] / length;
    };
    const auto dot = [&w](int a, int b) { return std::clamp(w[a][0] * w[b][0] + w[a][1] * w[b][1], -1.0, 1.0); };
    const auto cross = [&w](int a, int b) { return w[a][0] * w[b][1] - w[a][1] * w[b][0]; };
    unit(0);
    unit(1);
    const double c01 = dot(0, 1);
    if (c01 == -1.0) return 4;
    unit(2);
    const double c12 = dot(1, 2), c20 = dot(2, 0);
    if (c12 == -1.0) return 5;
    const double L = cross(0, 1);
    if (L == 0.0) return 0;
    const bool back12 = cross(1, 2) * L < 0.0, back20 = cross(2, 0) * L < 0.0;
    // The sum first from angles within 7e-5 of acos's: where it lies clearly away from 6, the sum of
    // the exact angles lies on the same side (their difference is at most 2.1e-4 and the rounding's).
    double rough = RoughArcCosine(c01);
    rough += back12 ? -RoughArcCosine(c12) : RoughArcCosine(c12);
    rough += back20 ? -RoughArcCosine(c20) : RoughArcCosine(c20);
    const double beyond = std::fabs(rough) - 6.0;
    if (beyond > 1e-3) return 7;
    if (beyond < -1e-3) return 0;
    double sum = std::acos(c01);
    sum += back12 ? -std::acos(c12) : std::acos(c12);
    sum += back20 ? -std::acos(c20) : std::acos(c20);
    return std::fabs(sum) > 6.0 ? 7 : 0;
}

void AppendCellCrossing(int capacity, int32_t* count, double* slots, double value)
{
    const int n = *count;
    if (n < capacity) {
        slots[n] = value;
        *count = n + 1;
        return;
    }
    if (n >= MESH_CUT_MAX_CROSSINGS) return;
    // Beyond the slots the list lives in a heap array of exactly its count.
    double* grown = static_cast<double*>(std::malloc(sizeof(double) * size_t(n + 1)));
    if (!grown) {
        // A crossing left out would pair the others wrongly: the run stops.
        NoteCutOutOfMemory();
        return;
    }
    const double* old = n == capacity ? slots : HeapValues(slots);
    std::memcpy(grown, old, sizeof(double) * size_t(n));
    grown[n] = value;
    if (n > capacity) std::free(HeapValues(slots));
    SetHeapValues(slots, grown);
    *count = n + 1;
}

namespace {

// The crossing of the ray at (columnValue, rowValue) with the triangle's plane.
inline double PlaneCrossing(const double plane[4], int r, int u, int v, double columnValue, double rowValue)
{
    return -(plane[u] * columnValue + plane[v] * rowValue + plane[3]) / plane[r];
}

// Classifies the ray of column i, row j against the triangle and adds its crossing where the ray meets
// it (a ray through a vertex takes the vertex's own coordinate).
inline void ClassifyAndAddCrossing(const double triangle[9], const double plane[4], int r, int u, int v,
                                   double columnValue, double rowValue, int capacity, int32_t* count, double* slots)
{
    double point[3];
    point[u] = columnValue;
    point[v] = rowValue;
    point[r] = PlaneCrossing(plane, r, u, v, columnValue, rowValue);
    const int where = ClassifyPointAgainstTriangle(triangle, point, r, u, v);
    if (where == 0) return;
    if (where <= 3) point[r] = triangle[3 * (where - 1) + r];
    if (*count < capacity)
        slots[(*count)++] = point[r];
    else
        AppendCellCrossing(capacity, count, slots, point[r]);
}

// Every ray of the rectangle classified on its own: for triangles whose projection is too thin for
// the rows' spans to be told apart from the classification's own rounding.
void ClassifyRaysOfRectangle(const double triangle[9], const double plane[4], int r, int u, int v, int firstColumn,
                             int lastColumn, int firstRow, int lastRow, int stride, const double* columnCoordinates,
                             const double* rowCoordinates, int capacity, const int32_t* workRayCounts,
                             int32_t* listCounts, double* listSlots)
{
    for (int j = firstRow; j <= lastRow; j++)
        for (int i = firstColumn; i <= lastColumn; i++) {
            const int g = i + j * stride;
            if (workRayCounts[g] < 2) continue;
            ClassifyAndAddCrossing(triangle, plane, r, u, v, columnCoordinates[i], rowCoordinates[j], capacity,
                                   listCounts + g, listSlots + size_t(g) * size_t(capacity));
        }
}

// The first column in [first, last] whose coordinate is at least value (last + 1 when none is), and
// the last one at most value (first - 1 when none is). The guess assumes even spacing; the walk
// makes the answer exact for any ascending coordinates.
int GuessColumn(const double* coordinates, int first, int last, double stepsPerUnit, double value)
{
    const double steps = (value - coordinates[first]) * stepsPerUnit;
    return steps >= 0.0 && steps <= double(last - first) ? first + int(steps) : first;
}

int FirstColumnAtLeast(const double* coordinates, int first, int last, double stepsPerUnit, double value)
{
    if (!(value > coordinates[first])) return first;
    if (value > coordinates[last]) return last + 1;
    int i = GuessColumn(coordinates, first, last, stepsPerUnit, value);
    while (i > first && coordinates[i - 1] >= value) i--;
    while (i <= last && coordinates[i] < value) i++;
    return i;
}

int LastColumnAtMost(const double* coordinates, int first, int last, double stepsPerUnit, double value)
{
    if (!(value < coordinates[last])) return last;
    if (value < coordinates[first]) return first - 1;
    int i = GuessColumn(coordinates, first, last, stepsPerUnit, value);
    while (i < last && coordinates[i + 1] <= value) i++;
    while (i >= first && coordinates[i] > value) i--;
    return i;
}

}  // namespace

namespace {

// RasteriseTriangleIntoDexels with the crossings of a plane parallel to the rows kept in the caller's
// columnCrossings (each thread that rasterises keeps its own).
int RasteriseTriangleWith(const double triangle[9], double plane[4], int r, int u, int v, int firstColumn,
                          int lastColumn, int firstRow, int lastRow, int stride, const double* columnCoordinates,
                          const double* rowCoordinates, int capacity, const int32_t* workRayCounts, int32_t* listCounts,
                          double* listSlots, std::vector<double>& columnCrossings)
{
    if (firstColumn > lastColumn || firstRow > lastRow) return 0;
    if (plane[0] == 0.0 && plane[1] == 0.0 && plane[2] == 0.0) ComputeTrianglePlane(triangle, plane);
    // A triangle parallel to the rays crosses none of them.
    if (plane[r] == 0.0) return 0;
    // A rectangle of one or two rays: each ray classified on its own answers as the rows' spans below
    // would (the spans only spare the classification of the rays they decide), at a fraction of the
    // cost of finding them; most facets of a finely meshed body reach so few.
    if (int64_t(lastColumn - firstColumn + 1) * int64_t(lastRow - firstRow + 1) <= 2) {
        ClassifyRaysOfRectangle(triangle, plane, r, u, v, firstColumn, lastColumn, firstRow, lastRow, stride,
                                columnCoordinates, rowCoordinates, capacity, workRayCounts, listCounts, listSlots);
        return 0;
    }

    // The triangle in the cross plane as three half-planes f_k(x, y) = nu x + nv y + c >= 0, each f_k the
    // distance from edge k's line, positive inside. A ray farther than margin_k inside every edge's
    // line lies where the classification answers from the turns' signs alone, and one farther than
    // margin_k outside some edge's line where it answers outside; only the rays between are
    // classified. Inside, the sine of the angle under which a point sees edge k is f_k |e_k| over the
    // product of its distances to the edge's ends, whose sum is at most the sum S_k of the two other
    // edges: a margin of 4e-6 (S_k / 2)^2 / |e_k| keeps that sine at least four times the threshold
    // the classification compares it with. The margin is doubled for the rounding of the spans below
    // and stays well above the rounding of the coordinates themselves.
    double pu[3], pv[3];
    for (int k = 0; k < 3; k++) {
        pu[k] = triangle[3 * k + u];
        pv[k] = triangle[3 * k + v];
    }
    const double area2 = (pu[1] - pu[0]) * (pv[2] - pv[0]) - (pv[1] - pv[0]) * (pu[2] - pu[0]);
    double length[3], longest = 0.0, magnitude = 1.0;
    for (int k = 0; k < 3; k++) {
        const int b = (k + 1) % 3;
        const double du = pu[b] - pu[k], dv = pv[b] - pv[k];
        length[k] = std::sqrt(du * du + dv * dv);
        longest = std::max(longest, length[k]);
        magnitude = std::max({magnitude, std::fabs(pu[k]), std::fabs(pv[k])});
    }
    double margin[3];
    for (int k = 0; k < 3; k++) {
        const double others = length[(k + 1) % 3] + length[(k + 2) % 3];
        margin[k] = 2.0 * (1e-6 * others * others / length[k] + 1e-10 * magnitude);
    }
    // A projection whose area is lost in the rounding of its edges' products has no sure side.
    if (!(std::fabs(area2) > 1e-9 * longest * longest) || !std::isfinite(area2) ||
        !std::isfinite(margin[0] + margin[1] + margin[2])) {
        ClassifyRaysOfRectangle(triangle, plane, r, u, v, firstColumn, lastColumn, firstRow, lastRow, stride,
                                columnCoordinates, rowCoordinates, capacity, workRayCounts, listCounts, listSlots);
        return 0;
    }
    // Each edge bounds a row's x from one side, or (along the rows) admits the whole row or none of
    // it: where nu != 0, f_k = +-margin_k at x = at + slope * y.
    struct RowBound {
        double candidateAt, sureAt, slope;
    } lower[3], upper[3];
    int lowerCount = 0, upperCount = 0;
    double alongRows[3], alongRowsC[3], alongMargin[3];  // f_k = nv y + c of the edges along the rows
    int alongCount = 0;
    const double sense = area2 > 0.0 ? 1.0 : -1.0;
    for (int k = 0; k < 3; k++) {
        const int b = (k + 1) % 3;
        const double nu = -sense * (pv[b] - pv[k]) / length[k];
        const double nv = sense * (pu[b] - pu[k]) / length[k];
        const double c = -(nu * pu[k] + nv * pv[k]);
        if (nu == 0.0) {
            alongRows[alongCount] = nv;
            alongRowsC[alongCount] = c;
            alongMargin[alongCount++] = margin[k];
            continue;
        }
        const RowBound bound{(-margin[k] - c) / nu, (margin[k] - c) / nu, -nv / nu};
        if (nu > 0.0)
            lower[lowerCount++] = bound;
        else
            upper[upperCount++] = bound;
    }

    const double firstCoordinate = columnCoordinates[firstColumn];
    const double stepsPerUnit =
        lastColumn > firstColumn ? double(lastColumn - firstColumn) / (columnCoordinates[lastColumn] - firstCoordinate)
                                 : 0.0;
    // The plane held in locals, which the stores into the lists below cannot alias; the crossings are
    // computed exactly as PlaneCrossing computes them.
    const double planeU = plane[u], planeV = plane[v], planeD = plane[3], planeR = plane[r];
    // A plane parallel to the columns (or rows) gives crossings that depend on the row (or column) alone:
    // a product with a zero plane term is a zero, and x + 0 is x for every x other than a zero, so
    // wherever the other terms' sum is not a zero the crossing is computed once for its row (or column),
    // with the very value the full expression gives. Zero sums keep the full expression (their sign).
    const bool byColumn = planeV == 0.0 && planeU != 0.0 && lastRow > firstRow;
    if (byColumn) {
        columnCrossings.resize(size_t(lastColumn - firstColumn + 1));
        for (int i = firstColumn; i <= lastColumn; i++) {
            const double columnTerm = planeU * columnCoordinates[i];
            columnCrossings[size_t(i - firstColumn)] =
                columnTerm != 0.0 ? -(columnTerm + planeD) / planeR : std::numeric_limits<double>::quiet_NaN();
        }
    }
    for (int j = firstRow; j <= lastRow; j++) {
        const double rowValue = rowCoordinates[j];
        const double rowTerm = planeV * rowValue;
        bool byRow = false;
        double rowCrossing = 0.0;
        if (planeU == 0.0) {
            if (rowTerm != 0.0) {
                rowCrossing = -(rowTerm + planeD) / planeR;
                byRow = true;
            } else if (planeD != 0.0) {
                rowCrossing = -(planeD) / planeR;
                byRow = true;
            }
        }
        // The row's span of candidates (f_k >= -margin_k for every k) and its sure part (f_k >= margin_k).
        double lowCandidate = -HUGE_VAL, highCandidate = HUGE_VAL, lowSure = -HUGE_VAL, highSure = HUGE_VAL;
        bool anyCandidate = true;
        for (int k = 0; k < lowerCount; k++) {
            const double shift = lower[k].slope * rowValue;
            lowCandidate = std::max(lowCandidate, lower[k].candidateAt + shift);
            lowSure = std::max(lowSure, lower[k].sureAt + shift);
        }
        for (int k = 0; k < upperCount; k++) {
            const double shift = upper[k].slope * rowValue;
            highCandidate = std::min(highCandidate, upper[k].candidateAt + shift);
            highSure = std::min(highSure, upper[k].sureAt + shift);
        }
        for (int k = 0; k < alongCount; k++) {
            const double f = alongRows[k] * rowValue + alongRowsC[k];
            if (f < -alongMargin[k]) anyCandidate = false;
            if (f < alongMargin[k]) lowSure = HUGE_VAL;
        }
        if (!anyCandidate || !(lowCandidate <= highCandidate)) continue;
        const int first = FirstColumnAtLeast(columnCoordinates, firstColumn, lastColumn, stepsPerUnit, lowCandidate);
        const int last = LastColumnAtMost(columnCoordinates, firstColumn, lastColumn, stepsPerUnit, highCandidate);
        for (int i = first; i <= last; i++) {
            const int g = i + j * stride;
            if (workRayCounts[g] < 2) continue;
            const double columnValue = columnCoordinates[i];
            int32_t* count = listCounts + g;
            double* slots = listSlots + size_t(g) * size_t(capacity);
            if (columnValue >= lowSure && columnValue <= highSure) {
                double crossing;
                if (byRow)
                    crossing = rowCrossing;
                else if (byColumn && !std::isnan(columnCrossings[size_t(i - firstColumn)]))
                    crossing = columnCrossings[size_t(i - firstColumn)];
                else
                    crossing = -(planeU * columnValue + rowTerm + planeD) / planeR;
                if (*count < capacity)
                    slots[(*count)++] = crossing;
                else
                    AppendCellCrossing(capacity, count, slots, crossing);
            } else {
                ClassifyAndAddCrossing(triangle, plane, r, u, v, columnValue, rowValue, capacity, count, slots);
            }
        }
    }
    return 0;
}

}  // namespace

int RasteriseTriangleIntoDexels(const double triangle[9], double plane[4], int r, int u, int v, int firstColumn,
                                int lastColumn, int firstRow, int lastRow, int stride, const double* columnCoordinates,
                                const double* rowCoordinates, int capacity, const int32_t* workRayCounts,
                                int32_t* listCounts, double* listSlots)
{
    std::vector<double> columnCrossings;
    return RasteriseTriangleWith(triangle, plane, r, u, v, firstColumn, lastColumn, firstRow, lastRow, stride,
                                 columnCoordinates, rowCoordinates, capacity, workRayCounts, listCounts, listSlots,
                                 columnCrossings);
}

void SortBoundaryValues(int count, double* values)
{
    for (int i = 0; i + 1 < count; i++) {
        int smallest = i;
        for (int k = i + 1; k < count; k++)
            if (values[k] < values[smallest]) smallest = k;
        std::swap(values[i], values[smallest]);
    }
}

void RemoveRepeatedCrossings(int32_t* count, double* values)
{
    if (*count == 0) return;
    int kept = 1;
    for (int k = 1; k < *count; k++)
        if (values[k] != values[kept - 1]) values[kept++] = values[k];
    *count = kept < 2 ? 0 : kept;
}

namespace {

// Sorts and cleans one list against its work ray's m ends (in the ray's slots `ends`).
inline void CleanList(int capacity, int rayCapacity, int m, const double* ends, int32_t* count, double* slots)
{
    if (*count <= 1) return;
    if (*count >= MESH_CUT_MAX_CROSSINGS) {
        // Crossings were dropped: the pairs cannot be told, so the ray is not cut.
        EmptyList(capacity, count, slots);
        CountUnstoredRay();
        return;
    }
    if (m < 2) {
        EmptyList(capacity, count, slots);
        return;
    }
    if (m > rayCapacity) ends = ReadDexelSlotsAddress<const double>(ends);
    const double first = ends[0], last = ends[m - 1];
    double* values = ListValues(capacity, *count, slots);
    if (*count == 2) {
        if (values[0] > values[1]) std::swap(values[0], values[1]);
        if (values[0] > last || first > values[1] || values[0] == values[1]) EmptyList(capacity, count, slots);
        return;
    }
    int n = *count;
    SortBoundaryValues(n, values);
    if (values[0] > last || first > values[n - 1]) {
        EmptyList(capacity, count, slots);
        return;
    }
    if (values[0] == values[1]) {
        std::memmove(values, values + 1, sizeof(double) * size_t(n - 1));
        n--;
    }
    if (n >= 2 && values[n - 1] == values[n - 2]) n--;
    if (n >= 2 && n % 2 == 1) {
        int32_t cleaned = n;
        RemoveRepeatedCrossings(&cleaned, values);
        n = cleaned;
    }
    ShrinkList(capacity, count, slots, n);
}

}  // namespace

void ClipBoundaryLists(int rayCount, int capacity, const int32_t* workRayCounts, const double* workRayEnds,
                       int32_t* listCounts, double* listSlots)
{
    for (int d = 0; d < rayCount; d++)
        CleanList(capacity, capacity, workRayCounts[d], workRayEnds + size_t(d) * size_t(capacity), listCounts + d,
                  listSlots + size_t(d) * size_t(capacity));
}

namespace {

// The working arrays of the apply loop, and the last block box it marked in one family's cut: marking
// the same box again changes nothing, so a ray whose removed pieces give the same blocks along the
// ray, in the same cross blocks, is not marked again.
struct ApplyScratch {
    std::vector<double> ends, pieces, rayPieces;
    std::vector<uint8_t> attributes;
    std::vector<int32_t> values;
    bool marked = false;
    int block1 = 0, blockEnd1 = 0, block2 = 0, blockEnd2 = 0, rayBlock = 0, rayBlockEnd = 0;
};

// The node of coordinate x along the ray axis, and the first and last display block along that axis
// the marking of a span from start to end sets (before they are kept inside the work's blocks).
int SpanNode(double x, double origin, double pitch, int nodeCount)
{
    const double index = std::trunc((x - origin) / pitch);
    if (!(index >= 0.0)) return 0;
    if (index > double(nodeCount - 1)) return nodeCount - 1;
    return int(index);
}

void SpanRayBlocks(const WorkModel* work, int rayAxis, double start, double end, int* first, int* last)
{
    const double origin = rayAxis == 0 ? work->originX : rayAxis == 1 ? work->originY : work->originZ;
    const int nodeCount = rayAxis == 0 ? work->nodeCountX : rayAxis == 1 ? work->nodeCountY : work->nodeCountZ;
    const double* coordinates = rayAxis == 0   ? work->coordinatesX
                                : rayAxis == 1 ? work->coordinatesY
                                               : work->coordinatesZ;
    const int32_t* lower = rayAxis == 0 ? work->lowerBlockX : rayAxis == 1 ? work->lowerBlockY : work->lowerBlockZ;
    const int32_t* upper = rayAxis == 0 ? work->upperBlockX : rayAxis == 1 ? work->upperBlockY : work->upperBlockZ;
    const int nodeFirst = SpanNode(start, origin, work->pitch, nodeCount);
    const int nodeLast = SpanNode(end, origin, work->pitch, nodeCount);
    // The span's start takes the block below only when it lies exactly on a boundary node.
    const bool onNode = coordinates ? start == coordinates[nodeFirst] : start == origin + nodeFirst * work->pitch;
    *first = onNode ? lower[nodeFirst] : upper[nodeFirst];
    *last = upper[nodeLast];
}

// Subtracts the list of ray e (column i1, row i2 of the block; listCount >= 2 values, listSlots the
// list's own slots) from the ray, which holds material.
void ApplyListToRay(DexelDirectionBlock* block, int e, int i1, int i2, int listCount, double* listSlots,
                    int listCapacity, ApplyScratch& scratch)
{
    DexelSweepState* state = block->sweep;
    const int capacity = block->capacity;
    std::vector<double>& ends = scratch.ends;
    std::vector<double>& pieces = scratch.pieces;
    std::vector<double>& rayPieces = scratch.rayPieces;
    std::vector<uint8_t>& attributes = scratch.attributes;
    std::vector<int32_t>& values = scratch.values;
    const double* list = ListValues(listCapacity, listCount, listSlots);
    // Three values after cleaning are one stretch from the first to the last; otherwise
    // the values pair up in order and an odd last one is left over.
    double pairs3[2] = {list[0], list[2]};
    const double* pairValues = listCount == 3 ? pairs3 : list;
    const int pairCount = listCount == 3 ? 1 : listCount / 2;
    // A ray with room for the two ends a cut may add is cut in its slots; otherwise in a copy.
    const int m0 = block->counts[e];
    bool inPlace = m0 < capacity;
    {
        // A first stretch that at most touches the material's ends removes nothing, and no later one
        // is tried then: tested on the ray's own ends before any copy is made.
        double compactEnds[2];
        const double* rayEndsNow = GetDexelEndsForReading(e, capacity, block->counts, block->ends, compactEnds);
        if (m0 == 0 || pairValues[0] >= rayEndsNow[m0 - 1] || rayEndsNow[0] >= pairValues[1]) return;
    }
    double area = block->pitch * block->pitch;
    if (i1 == 0 || i1 == block->crossCellCount1) area *= 0.5;
    if (i2 == 0 || i2 == block->crossCellCount2) area *= 0.5;
    int m = m0;
    double* rayEnds;
    uint8_t* rayAttributes;
    int32_t* rayValues;
    // A ray in separate arrays whose size class keeps room for the two ends one stretch may add is
    // cut in those arrays (a store of the same class would overwrite them in place).
    const bool inSeparate = !inPlace && pairCount == 1 && m0 > capacity &&
                            GetDexelSeparateCapacity(m0 + 2) == GetDexelSeparateCapacity(m0) &&
                            IsDexelRaySeparate(e, capacity, block->counts, block->ends);
    if (inPlace) {
        rayEnds = block->ends + size_t(e) * size_t(capacity);
        rayAttributes = block->attributes + size_t(e) * size_t(capacity);
        rayValues = block->values + size_t(e) * size_t(capacity);
    } else if (inSeparate) {
        rayEnds = GetDexelEndsPointer(e, capacity, block->counts, block->ends);
        rayAttributes = GetDexelAttributesPointer(e, capacity, block->counts, block->ends, block->attributes);
        rayValues = GetDexelValuesPointer(e, capacity, block->counts, block->ends, block->values);
    } else {
        // The working arrays only grow: a short ray after a long one leaves them as they are.
        const size_t room = size_t(m0) + 2 * size_t(pairCount) + 2;
        if (ends.size() < room) ends.resize(room);
        if (attributes.size() < room) attributes.resize(room);
        if (values.size() < room) values.resize(room);
        ReadDexel(e, capacity, block->counts, block->ends, block->attributes, block->values, &m, ends.data(),
                  attributes.data(), values.data());
        rayEnds = ends.data();
        rayAttributes = attributes.data();
        rayValues = values.data();
    }
    // One stretch leaves its removed pieces where the subtraction put them; more are gathered.
    rayPieces.clear();
    int pieceEnds = 0;
    for (int p = 0; p < pairCount; p++) {
        const double a = pairValues[2 * p], b = pairValues[2 * p + 1];
        // A stretch that at most touches the material's ends removes nothing.
        if (m == 0 || a >= rayEnds[m - 1]) break;
        if (rayEnds[0] >= b) return;
        if (pieces.size() < size_t(m) + 2) pieces.resize(size_t(m) + 2);
        pieceEnds = 0;
        SubtractDexelIntervalWithVolume(rayEnds, rayAttributes, rayValues, &m, block->pitch, block->rayCoordinates,
                                        area, &state->removedVolume, pieces.data(), &pieceEnds, a, b,
                                        g_HeldCutContext.colour, g_HeldCutContext.lineTag);
        if (inPlace) block->counts[e] = m;
        if (pairCount > 1) rayPieces.insert(rayPieces.end(), pieces.begin(), pieces.begin() + pieceEnds);
        // In place the ray must keep room for the next pair's two ends.
        if (inPlace && m + 2 > capacity && p + 1 < pairCount) {
            // Continue in a copy of what the slots now hold.
            const size_t room = size_t(m) + 2 * size_t(pairCount) + 2;
            ends.assign(rayEnds, rayEnds + m);
            attributes.assign(rayAttributes, rayAttributes + m);
            values.assign(rayValues, rayValues + m);
            ends.resize(room);
            attributes.resize(room);
            values.resize(room);
            rayEnds = ends.data();
            rayAttributes = attributes.data();
            rayValues = values.data();
            inPlace = false;
        }
    }
    const double* removed = pieces.data();
    if (pairCount > 1) {
        removed = rayPieces.data();
        pieceEnds = int(rayPieces.size());
    }
    if (pieceEnds == 0) return;
    if (inSeparate) {
        if (m > capacity && GetDexelSeparateCapacity(m) == GetDexelSeparateCapacity(m0)) {
            // What a store of the same class does: the arrays already hold the new list.
            MarkDexelStorageChanged();
            block->counts[e] = m;
        } else if (StoreDexel(e, capacity, block->counts, block->ends, block->attributes, block->values, rayEnds,
                              rayAttributes, rayValues, m) != 1) {
            // Moved to the slots or to a smaller class (the store copies from the old arrays before it
            // releases them); where the smaller arrays cannot be had, the larger ones keep the list.
            block->counts[e] = m;
        }
    } else if (!inPlace) {
        if (StoreDexel(e, capacity, block->counts, block->ends, block->attributes, block->values, rayEnds,
                       rayAttributes, rayValues, m) != 1) {
            // The ray keeps its old list: material stays where the tool passed, and the run is told
            // so (a list within the most ends a ray holds found no memory: the run stops).
            if (m <= DEXEL_MAX_ENDS)
                NoteCutOutOfMemory();
            else
                CountUnstoredRay();
            return;
        }
    }
    state->removedEndCount += pieceEnds;
    WorkModel* work = block->work;
    if (!work->changedBlocks) return;
    // The marking sets the box of these cross blocks and of the span's blocks along the ray.
    const int block1 = block->crossLowerBlock1[i1], blockEnd1 = block->crossUpperBlock1[i1];
    const int block2 = block->crossLowerBlock2[i2], blockEnd2 = block->crossUpperBlock2[i2];
    int rayBlock, rayBlockEnd;
    SpanRayBlocks(work, block->rayAxis, removed[0], removed[pieceEnds - 1], &rayBlock, &rayBlockEnd);
    if (scratch.marked && scratch.block1 == block1 && scratch.blockEnd1 == blockEnd1 && scratch.block2 == block2 &&
        scratch.blockEnd2 == blockEnd2 && scratch.rayBlock == rayBlock && scratch.rayBlockEnd == rayBlockEnd)
        return;
    scratch.marked = true;
    scratch.block1 = block1;
    scratch.blockEnd1 = blockEnd1;
    scratch.block2 = block2;
    scratch.blockEnd2 = blockEnd2;
    scratch.rayBlock = rayBlock;
    scratch.rayBlockEnd = rayBlockEnd;
    if (block->rayAxis == 0)
        MarkChangedBlocksX(work, block1, blockEnd1, block2, blockEnd2, removed, pieceEnds);
    else if (block->rayAxis == 1)
        MarkChangedBlocksY(work, block1, blockEnd1, block2, blockEnd2, removed, pieceEnds);
    else
        MarkChangedBlocksZ(work, block1, blockEnd1, block2, blockEnd2, removed, pieceEnds);
}

// ApplyMeshCutLists over the rays of the block's move ranges that also lie in columns low1 to high1
// and rows low2 to high2 (where the lists may hold values).
void ApplyMeshCutListsWithin(DexelDirectionBlock* block, const int32_t* listCounts, double* listSlots, int low1,
                             int high1, int low2, int high2, ApplyScratch& scratch)
{
    const DexelSweepState* state = block->sweep;
    const int first1 = std::max(low1, int(state->rangeLow1)), last1 = std::min(high1, int(state->rangeHigh1));
    const int first2 = std::max(low2, int(state->rangeLow2)), last2 = std::min(high2, int(state->rangeHigh2));
    const int listCapacity = MeshCutListCapacity(block->capacity);
    for (int i2 = first2; i2 <= last2; i2++) {
        for (int i1 = first1; i1 <= last1; i1++) {
            const int e = i1 + i2 * block->crossNodeCount1;
            const int listCount = listCounts[e];
            if (block->counts[e] == 0 || listCount < 2) continue;
            ApplyListToRay(block, e, i1, i2, listCount, listSlots + size_t(e) * size_t(listCapacity), listCapacity,
                           scratch);
        }
    }
}

// Whether the stretch [a, b] (a < b) overlaps the material of a ray of m > 0 ends: the first interval
// ending above a must begin below b (the subtraction's own search for where a cut starts).
inline bool StretchMeetsMaterial(int m, const double* rayEnds, double a, double b)
{
    int k = 0;
    while (k < m && rayEnds[k + 1] <= a) k += 2;
    return k < m && rayEnds[k] < b;
}

// Whether a cleaned list in its slots removes nothing from a ray of m > 0 ends held in the ray's slots
// (m at most the capacity), so that ApplyListToRay would return without a change: its first stretch
// at most touches the material's ends, or a list of one stretch (two or three values) is empty or
// reversed or lies in a gap of the ray.
inline bool ListRemovesNothing(int rayCapacity, int listCapacity, int m, const double* rayEnds, int listCount,
                               const double* list)
{
    if (m > rayCapacity || listCount > listCapacity) return false;
    const double a = list[0], b = list[listCount == 3 ? 2 : 1];
    if (a >= rayEnds[m - 1] || rayEnds[0] >= b) return true;
    if (listCount > 3) return false;
    if (!(a < b)) return true;
    return !StretchMeetsMaterial(m, rayEnds, a, b);
}

// CleanApplyAndEmptyRow's list e other than two values against a ray in its slots (inRange: the ray
// lies in the move ranges): cleaned, applied and emptied. Out of line, so that the row's loop over
// the common case carries none of it.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void CleanApplyAndEmptyList(DexelDirectionBlock* block, int e, int i1, int row, int32_t* count, double* slots,
                            int listCapacity, bool inRange, ApplyScratch& scratch)
{
    const int capacity = block->capacity;
    const int m = block->counts[e];
    const double* rayEnds = block->ends + size_t(e) * size_t(capacity);
    // A compact family's ray is read through its own getter (an inline one has no list in memory).
    double compactEnds[2];
    int rayCapacity = capacity;
    if (IsDexelCompactCapacity(capacity) && m > 0) {
        rayEnds = GetDexelEndsForReading(e, capacity, block->counts, block->ends, compactEnds);
        rayCapacity = DEXEL_MAX_ENDS;
    }
    CleanList(listCapacity, rayCapacity, m, rayEnds, count, slots);
    if (*count >= 2 && m != 0 && inRange && !ListRemovesNothing(rayCapacity, listCapacity, m, rayEnds, *count, slots))
        ApplyListToRay(block, e, i1, row, *count, slots, listCapacity, scratch);
    EmptyList(listCapacity, count, slots);
}

// Columns firstColumn to lastColumn of one row of the block's family, ray by ray: the list cleaned
// against the ray, applied where the ray lies in the move ranges, and emptied. A ray's cut changes only
// that ray, which no other list is cleaned against. Lists outside the move ranges are cleaned too, so
// that lists cut off by their length are counted there as well.
void CleanApplyAndEmptyRow(DexelDirectionBlock* block, int32_t* listCounts, double* listSlots, int firstColumn,
                           int lastColumn, int row, ApplyScratch& scratch)
{
    const DexelSweepState* state = block->sweep;
    const int capacity = block->capacity, listCapacity = MeshCutListCapacity(capacity);
    const bool rowInRange = row >= int(state->rangeLow2) && row <= int(state->rangeHigh2);
    const int low1 = state->rangeLow1, high1 = state->rangeHigh1;
    for (int i1 = firstColumn; i1 <= lastColumn; i1++) {
        const int e = i1 + row * block->crossNodeCount1;
        int32_t* count = listCounts + e;
        if (*count == 0) continue;
        double* slots = listSlots + size_t(e) * size_t(listCapacity);
        const int m = block->counts[e];
        const double* rayEnds = block->ends + size_t(e) * size_t(capacity);
        if (*count == 2 && m >= 2 && m <= capacity) {
            // The common case, two values against a ray in its slots: the cleaning's and
            // ListRemovesNothing's tests at once, and the list (in its slots) emptied.
            *count = 0;
            double a = slots[0], b = slots[1];
            if (a > b) std::swap(a, b);
            if (!(a < rayEnds[m - 1] && rayEnds[0] < b && a < b) || !rowInRange || i1 < low1 || i1 > high1) continue;
            if (!StretchMeetsMaterial(m, rayEnds, a, b)) continue;
            slots[0] = a;
            slots[1] = b;
            ApplyListToRay(block, e, i1, row, 2, slots, listCapacity, scratch);
            continue;
        }
        CleanApplyAndEmptyList(block, e, i1, row, count, slots, listCapacity, rowInRange && i1 >= low1 && i1 <= high1,
                               scratch);
    }
}

}  // namespace

void ApplyMeshCutLists(DexelDirectionBlock* block, const int32_t* listCounts, double* listSlots)
{
    const DexelSweepState* state = block->sweep;
    ApplyScratch scratch;
    ApplyMeshCutListsWithin(block, listCounts, listSlots, state->rangeLow1, state->rangeHigh1, state->rangeLow2,
                            state->rangeHigh2, scratch);
}

int AllocateMeshCutLists(const WorkModel* work)
{
    FreeMeshCutListArrays(work);
    if (!work || work->nodeCountX == 0) return 0;
    for (int f = 0; f < 3; f++) {
        const DexelFamily& family = FamilyOfAxis(work, f);
        g_MeshCutCounts[f] = static_cast<int32_t*>(std::calloc(size_t(family.rayCount), sizeof(int32_t)));
        g_MeshCutSlots[f] = static_cast<double*>(
            std::malloc(sizeof(double) * size_t(family.rayCount) * size_t(MeshCutListCapacity(family.capacity))));
        s_ListRayCount[f] = family.rayCount;
        s_ListCapacity[f] = MeshCutListCapacity(family.capacity);
        s_ListWork = work;
        if (!g_MeshCutCounts[f] || !g_MeshCutSlots[f]) {
            FreeMeshCutListArrays(work);
            return 0;
        }
    }
    g_MeshCutListsAllocated = 1;
    return 1;
}

namespace {

// Empties the lists of rays first to last of family f.
void EmptyListsOfRays(int f, int first, int last)
{
    if (!g_MeshCutCounts[f]) return;
    for (int d = first; d <= last; d++) {
        if (g_MeshCutCounts[f][d] > s_ListCapacity[f])
            std::free(HeapValues(g_MeshCutSlots[f] + size_t(d) * size_t(s_ListCapacity[f])));
        g_MeshCutCounts[f][d] = 0;
    }
}

// The columns and rows of one family whose lists a cut's facets reached.
struct RayRectangle {
    int firstColumn = INT32_MAX, lastColumn = -1, firstRow = INT32_MAX, lastRow = -1;
};

}  // namespace

void FreeMeshCutLists(const WorkModel*)
{
    for (int f = 0; f < 3; f++) EmptyListsOfRays(f, 0, s_ListRayCount[f] - 1);
}

void FreeMeshCutListArrays(const WorkModel* work)
{
    FreeMeshCutLists(work);
    for (int f = 0; f < 3; f++) {
        std::free(g_MeshCutCounts[f]);
        std::free(g_MeshCutSlots[f]);
        g_MeshCutCounts[f] = nullptr;
        g_MeshCutSlots[f] = nullptr;
        s_ListRayCount[f] = 0;
        s_ListCapacity[f] = 0;
    }
    s_ListWork = nullptr;
    g_MeshCutListsAllocated = 0;
}

void ReleaseMeshCutListsOfWork(const WorkModel* work)
{
    if (work == s_ListWork && g_MeshCutCounts[0]) FreeMeshCutListArrays(work);
}

int AllocateMeshCutListsForCurrentWork() { return AllocateMeshCutLists(&g_WorkModels[g_CurrentWorkIndex]); }

namespace {

// A tool facet placed at the current position, with its node ranges and (where a family crosses it)
// its plane.
struct PlacedFacet {
    double triangle[9];
    double plane[4];
    int range[3][2];
    bool inside[3];
};

// What one position's cut works with: the work's grid and the placed facets.
struct MeshCutRound {
    const WorkModel* work;
    const double* coordinates[3];
    int lastNode[3], nodeCount[3];
    PlacedFacet* facets;
    int facetCount;
};

// The body's distinct vertices, told apart by their bits once per body: per facet the index of each
// of its vertices among them, so that each is placed once per position (its placement is the one it
// would get alone). Made anew when the body's facets differ from those it was made for.
struct BodyVertexIndex {
    const double* facets = nullptr;
    int count = 0;
    std::vector<double> source;     // the facets' vertices it was made for, 9 per facet
    std::vector<int32_t> vertexOf;  // per facet, its three vertices' indices
    std::vector<double> distinct;   // 3 per distinct vertex
    std::vector<double> placed;     // the distinct vertices placed at the current position
};
BodyVertexIndex s_BodyVertices;

void IndexBodyVertices(BodyVertexIndex* index)
{
    const int count = g_ToolBodyFacetCount;
    bool same = index->facets == g_ToolBodyFacets && index->count == count;
    for (int f = 0; same && f < count; f++)
        same =
            std::memcmp(&index->source[9 * size_t(f)], g_ToolBodyFacets + 12 * size_t(f) + 3, 9 * sizeof(double)) == 0;
    if (same) return;
    index->facets = g_ToolBodyFacets;
    index->count = count;
    index->source.resize(9 * size_t(count));
    index->vertexOf.resize(3 * size_t(count));
    index->distinct.clear();
    struct Key {
        uint64_t bits[3];
        bool operator<(const Key& o) const { return std::memcmp(bits, o.bits, sizeof bits) < 0; }
    };
    std::map<Key, int32_t> seen;
    for (int f = 0; f < count; f++) {
        const double* vertices = g_ToolBodyFacets + 12 * size_t(f) + 3;
        std::memcpy(&index->source[9 * size_t(f)], vertices, 9 * sizeof(double));
        for (int k = 0; k < 3; k++) {
            Key key;
            std::memcpy(key.bits, vertices + 3 * k, sizeof key.bits);
            const auto found = seen.emplace(key, int32_t(index->distinct.size() / 3));
            if (found.second) index->distinct.insert(index->distinct.end(), vertices + 3 * k, vertices + 3 * k + 3);
            index->vertexOf[3 * size_t(f) + size_t(k)] = found.first->second;
        }
    }
    index->placed.resize(index->distinct.size());
}

// The facets placed, bounded and given their planes (where some family crosses them).
void PlaceFacets(const MeshCutRound& round)
{
    BodyVertexIndex& index = s_BodyVertices;
    IndexBodyVertices(&index);
    for (size_t k = 0; k < index.distinct.size(); k += 3) PlaceVertex(round.work, &index.distinct[k], &index.placed[k]);
    for (int f = 0; f < round.facetCount; f++) {
        PlacedFacet& facet = round.facets[f];
        for (int k = 0; k < 3; k++)
            std::memcpy(facet.triangle + 3 * k, &index.placed[3 * size_t(index.vertexOf[3 * size_t(f) + size_t(k)])],
                        3 * sizeof(double));
        // GetTriangleBounds' comparisons.
        double low[3] = {1e12, 1e12, 1e12}, high[3] = {-1e12, -1e12, -1e12};
        for (int k = 0; k < 3; k++)
            for (int a = 0; a < 3; a++) {
                const double value = facet.triangle[3 * k + a];
                if (value < low[a]) low[a] = value;
                if (value > high[a]) high[a] = value;
            }
        for (int a = 0; a < 3; a++)
            facet.inside[a] = NodeRangeOfAxis(round.coordinates[a], round.lastNode[a], round.work->pitch, low[a],
                                              high[a], facet.range[a]);
        for (double& p : facet.plane) p = 0.0;
    }
}

// Rasterises the facets into the lists of family r, facet after facet in their order; *t the rows and
// columns they reach.
void RasteriseFamily(const MeshCutRound& round, int r, RayRectangle* t, std::vector<double>& scratch)
{
    const int u = (r + 1) % 3, v = (r + 2) % 3;
    const DexelFamily& family = FamilyOfAxis(round.work, r);
    for (int f = 0; f < round.facetCount; f++) {
        PlacedFacet& facet = round.facets[f];
        if (!facet.inside[u] || !facet.inside[v]) continue;
        const int(&range)[3][2] = facet.range;
        RasteriseTriangleWith(facet.triangle, facet.plane, r, u, v, range[u][0], range[u][1], range[v][0], range[v][1],
                              round.nodeCount[u], round.coordinates[u], round.coordinates[v], s_ListCapacity[r],
                              family.counts, g_MeshCutCounts[r], g_MeshCutSlots[r], scratch);
        t->firstColumn = std::min(t->firstColumn, range[u][0]);
        t->lastColumn = std::max(t->lastColumn, range[u][1]);
        t->firstRow = std::min(t->firstRow, range[v][0]);
        t->lastRow = std::max(t->lastRow, range[v][1]);
    }
}

std::vector<PlacedFacet> s_PlacedFacets;

}  // namespace

int CutWorkWithMeshTool()
{
    if (g_ToolBodyFacetCount == 0 || !g_ToolBodyFacets || !g_HeldCutContext.workDefined ||
        g_HeldCutContext.workState != 0)
        return 0;
    WorkModel* work = g_DexelDirectionZ.work;
    if (!work || work->nodeCountX == 0 || !g_DexelDirectionZ.sweep) return 0;
    // Lists made for another grid (a work replaced while no mesh tool was current, or a tool
    // changed during the run) are made anew for this one.
    if (!ListsMatch(work) && AllocateMeshCutLists(work) != 1) {
        NoteCutOutOfMemory();
        return 0;
    }
    s_ListWork = work;
    MeshCutRound round;
    round.work = work;
    round.coordinates[0] = work->coordinatesX;
    round.coordinates[1] = work->coordinatesY;
    round.coordinates[2] = work->coordinatesZ;
    round.nodeCount[0] = work->nodeCountX;
    round.nodeCount[1] = work->nodeCountY;
    round.nodeCount[2] = work->nodeCountZ;
    for (int a = 0; a < 3; a++) round.lastNode[a] = round.nodeCount[a] - 1;
    // The facets placed once, with their node ranges and (computed by the first family that needs
    // it) their plane.
    s_PlacedFacets.resize(size_t(g_ToolBodyFacetCount));
    round.facets = s_PlacedFacets.data();
    round.facetCount = g_ToolBodyFacetCount;
    PlaceFacets(round);
    // Family by family: every facet's crossings added to its lists, then, while they are still at hand,
    // the lists cleaned against the rays, applied and emptied. A family's cut changes only its own rays,
    // which no other family's lists are added or cleaned against. Only the rays the family's facets
    // reached are visited (every other list is empty already), not the whole grid's or move range's.
    DexelDirectionBlock* blocks[3] = {&g_DexelDirectionX, &g_DexelDirectionY, &g_DexelDirectionZ};
    // The working arrays stay from one position to the next, grown to the longest ray.
    static ApplyScratch scratch;
    static std::vector<double> columnCrossings;
    for (int r = 0; r < 3; r++) {
        RayRectangle t;
        RasteriseFamily(round, r, &t, columnCrossings);
        scratch.marked = false;
        for (int row = t.firstRow; row <= t.lastRow; row++)
            CleanApplyAndEmptyRow(blocks[r], g_MeshCutCounts[r], g_MeshCutSlots[r], t.firstColumn, t.lastColumn, row,
                                  scratch);
    }
    return 0;
}
