// Box and cylinder works and the automatic work pitch: the grid is laid over the stock, every ray
// is filled with its intervals (directly in its inline slots where they fit), and the placement is set. Also moving a
// work in the machine frame. The rays are filled on the thread pool, rows of rays split between the
// workers: each ray is written by one worker only, and its content depends on its nodes alone, so the
// work is the same for any thread count. The fill is mostly the first touch of the fresh arrays'
// pages, which the workers share out too.
#include "work_model/work_creation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/os/thread_pool.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/work_values.h"
#include "work_model/matrix.h"
#include "work_model/dexel/ray_axes.h"

const double g_AutoPitchTable[AUTO_PITCH_TABLE_SIZE] = {
    0.001, 0.002, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9, 10};

namespace {

const double kIdentityPlacement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// An extent within this fraction of the pitch of a whole number of pitches is that whole number: the
// quotient of two typed decimals (0.3 / 0.1 = 2.9999999999999996) and the node coordinates
// (3 x 0.1 = 0.30000000000000004) carry rounding the user never meant.
const double kWholePitchTolerance = 1e-6;

// Cells of the grid over extent: the whole number of pitches when extent is one (within the
// tolerance), else one more than the whole cells (a partial last cell).
double CountGridCells(double extent, double pitch)
{
    const double q = extent / pitch;
    const double whole = std::nearbyint(q);
    return std::fabs(q - whole) <= kWholePitchTolerance ? whole : std::ceil(q);
}

// 1 when the node coordinate lies beyond the face (by more than the tolerance).
bool IsBeyondFace(double node, double face, double pitch) { return node > face + kWholePitchTolerance * pitch; }

// A worker fills at least this many rays at a time (whole rows of rays).
const int64_t kFillRaysPerRange = 4096;

// The rows of rays a worker fills at least at a time, for rows of rowLength rays.
int64_t GetFillRowGrain(int rowLength) { return std::max<int64_t>(1, kFillRaysPerRange / std::max(rowLength, 1)); }

// Whether an interval of a compact family stays in the ray's slot: it starts at the family's shared
// bottom, and its top does not look like a block's address.
bool FitsCompactSlot(const DexelFamily* family, const double interval[2])
{
    return IsDexelCompactCapacity(family->capacity) &&
           ReadDexelSlotBits(&interval[0]) == ReadDexelSlotBits(family->ends - 1) && CanDexelTopStayInline(interval[1]);
}

// Writes up to four ends (attribute 0, value 0) into ray d of a fresh family: into its slots, or
// into separate arrays when the family keeps fewer inline. A fresh family's attributes and values
// are already 0 (AllocateWorkModelArrays), so only the ends and the count are written: the fill
// touches no page of the attributes and values. Returns 1, or 0 when those arrays cannot be
// obtained. The caller marks the ray storage changed once for the whole fill.
int SetFreshRay(DexelFamily* family, int d, const double* ends, int count)
{
    if (count == 2 && FitsCompactSlot(family, ends)) {
        // From the compact family's shared bottom: the top alone in the slots.
        family->ends[d] = ends[1];
        family->counts[d] = 2;
        return 1;
    }
    if (count > family->capacity)
        return StoreDexelKeepingGeneration(d, family->capacity, family->counts, family->ends, family->attributes,
                                           family->values, ends, nullptr, nullptr, count);
    const size_t base = size_t(d) * size_t(family->capacity);
    for (int e = 0; e < count; e++) family->ends[base + e] = ends[e];
    family->counts[d] = count;
    return 1;
}

// Fills rays first .. first + full - 1 of a fresh family with the interval (attribute 0, value 0), as
// SetFreshRay fills each, in one pass over the row's slots; the rays after them stay empty (their
// counts are already 0). Returns 1, or 0 when a ray's separate arrays cannot be obtained.
int FillFreshRow(DexelFamily* family, int first, int full, const double interval[2])
{
    const int capacity = family->capacity;
    int32_t* const counts = family->counts + first;
    if (FitsCompactSlot(family, interval)) {
        double* const tops = family->ends + first;
        for (int k = 0; k < full; k++) tops[k] = interval[1];
        for (int k = 0; k < full; k++) counts[k] = 2;
        return 1;
    }
    if (!IsDexelCompactCapacity(capacity) && capacity >= 2) {
        double* const ends = family->ends + size_t(first) * size_t(capacity);
        for (int k = 0; k < full; k++) {
            ends[size_t(k) * size_t(capacity)] = interval[0];
            ends[size_t(k) * size_t(capacity) + 1] = interval[1];
        }
        for (int k = 0; k < full; k++) counts[k] = 2;
        return 1;
    }
    int ok = 1;
    for (int k = 0; k < full; k++) ok &= SetFreshRay(family, first + k, interval, 2);
    return ok;
}

int FailCreation(WorkModel* work, int code)
{
    DestroyWorkModel(work);
    work->nodeCountX = 0;
    return code;
}

void SetPlacement(WorkModel* work, const double placement[12])
{
    std::memcpy(work->rotation, placement, sizeof work->rotation);
    std::memcpy(work->translation, placement + 9, sizeof work->translation);
}

void FinishPlacement(WorkModel* work)
{
    InvertMatrix3(work->rotation, work->inverseRotation);
    for (int k = 0; k < 3; k++) work->inverseTranslation[k] = -work->translation[k];
    UpdateWorkHasPlacement(work);
}

// Sets node counts, pitch, grid, origin and arrays (a compact Z family from compactBottom where one
// is given). Returns 1 or the negative code (record emptied).
int BuildGrid(WorkModel* work, const int32_t nodes[3], const double origin[3], double pitch,
              const double* compactBottom = nullptr)
{
    for (int axis = 0; axis < 3; axis++)
        if (!std::isfinite(origin[axis])) return FailCreation(work, WORK_GRID_BAD_NODE_COUNT);
    work->nodeCountX = nodes[0];
    work->nodeCountY = nodes[1];
    work->nodeCountZ = nodes[2];
    work->pitch = pitch;
    int result = SetUpWorkGrid(work);
    if (result != 1) return FailCreation(work, result);
    work->originX = origin[0];
    work->originY = origin[1];
    work->originZ = origin[2];
    if (compactBottom) ChooseCompactZForm(work, *compactBottom);
    result = AllocateWorkModelArrays(work);
    if (result != 1) return FailCreation(work, result);
    return 1;
}

}  // namespace

int CountWorkGridNodes(double extent, double pitch, int32_t* nodes)
{
    if (!std::isfinite(pitch) || pitch <= 0.0) return WORK_GRID_BAD_PITCH;
    const double count = CountGridCells(extent, pitch) + 1.0;
    if (!std::isfinite(extent) || count < 2.0) return WORK_GRID_BAD_NODE_COUNT;
    if (count > 2147483647.0) return WORK_GRID_TOO_LARGE;
    *nodes = int32_t(count);
    return 1;
}

int IsWorkPitchAcceptable(double pitch) { return pitch > 0.0 && std::isfinite(pitch); }

int SetWorkPitch(double pitch)
{
    if (!SetRequestedWorkPitch(pitch)) return 0;
    g_WorkPitch = pitch;
    return 1;
}

int SetRequestedWorkPitch(double pitch)
{
    if (!IsWorkPitchAcceptable(pitch)) return 0;
    g_WorkPitchSetting = pitch;
    return 1;
}

void RestoreWorkPitch(double pitch, double setting)
{
    g_WorkPitch = pitch;
    g_WorkPitchSetting = setting;
}

double ChooseAutoWorkPitch()
{
    double p = g_WorkPitchSetting;
    if (g_AutoWorkPitch == 1) {
        double extents[3];
        for (int axis = 0; axis < 3; axis++)
            extents[axis] = g_InitialSizeMaxCorner[axis] - g_InitialSizeMinCorner[axis];
        for (double candidate : g_AutoPitchTable) {
            double n[3];
            for (int axis = 0; axis < 3; axis++) n[axis] = std::max(2.0, std::trunc(extents[axis] / candidate + 1.5));
            if (2.0 * (n[0] * n[1] + (n[0] + n[1]) * n[2]) <= double(g_AutoPitchCells)) {
                p = candidate;
                break;
            }
        }
        if (g_MinimumWorkPitch > 0.0 && p <= g_MinimumWorkPitch) p = g_MinimumWorkPitch;
    }
    if (SetWorkPitch(p) && g_AutoMovePitch == 1) g_MovePitch = ChooseAutoMovePitch(p);
    return p;
}

int IsMovePitchAcceptable(double pitch) { return pitch == 0.0 || (pitch >= MIN_MOVE_PITCH && std::isfinite(pitch)); }

double ChooseAutoMovePitch(double workPitch)
{
    const double pitch = g_AutoMovePitchFactor * workPitch;
    return pitch >= MIN_MOVE_PITCH ? pitch : MIN_MOVE_PITCH;
}

int CreateBoxWork(WorkModel* work, const double box[6], const double placement[12], double pitch)
{
    DestroyWorkModel(work);
    int32_t nodes[3];
    for (int axis = 0; axis < 3; axis++) {
        const int result = CountWorkGridNodes(box[axis + 3] - box[axis], pitch, &nodes[axis]);
        if (result != 1) return FailCreation(work, result);
    }
    // Every Z-ray of a box starts at its bottom: the compact form.
    const int result = BuildGrid(work, nodes, box, pitch, &box[2]);
    if (result != 1) return result;
    SetPlacement(work, placement);
    for (int axis = 0; axis < 3; axis++) {
        work->minCorner[axis] = box[axis];
        work->maxCorner[axis] = box[axis + 3];
    }
    // A ray is empty when one of its cross nodes is the last node of its axis and lies beyond the box.
    bool beyond[3];
    for (int axis = 0; axis < 3; axis++) {
        const int last = GetNodeCountAlongAxis(work, axis) - 1;
        beyond[axis] = IsBeyondFace(GetNodeCoordinatesAlongAxis(work, axis)[last], box[axis + 3], pitch);
    }
    MarkDexelStorageChanged();
    const int threads = ResolvePoolThreadCount(GetPoolThreadSetting());
    std::atomic<int> failed{0};
    for (int axis = 0; axis < 3; axis++) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const int lastU = GetNodeCountAlongAxis(work, u) - 1, lastV = GetNodeCountAlongAxis(work, v) - 1;
        const double interval[2] = {box[axis], box[axis + 3]};
        DexelFamily* family = GetFamilyAlongAxis(work, axis);
        // The rays of row nodes[v] lie one after the other from index 0 of the row (nodes[u] = 0).
        auto fillRows = [&](int64_t firstRow, int64_t endRow) {
            int nodes[3] = {0, 0, 0};
            for (nodes[v] = int(firstRow); nodes[v] < int(endRow); nodes[v]++) {
                nodes[u] = 0;
                const int full = nodes[v] == lastV && beyond[v] ? 0 : beyond[u] ? lastU : lastU + 1;
                if (!FillFreshRow(family, GetRayIndexAlongAxis(work, axis, nodes), full, interval)) failed.store(1);
            }
        };
        if (!RunPoolRangesWith(int64_t(lastV) + 1, GetFillRowGrain(lastU + 1), threads, fillRows)) failed.store(1);
    }
    MarkDexelStorageChanged();
    if (failed.load()) return FailCreation(work, WORK_GRID_NO_MEMORY);
    FinishPlacement(work);
    return 1;
}

int CreateBoxWorkIdentity(WorkModel* work, const double box[6], double pitch)
{
    return CreateBoxWork(work, box, kIdentityPlacement, pitch);
}

namespace {

// Fills the rays along the cylinder axis w: material over [S_w, S_w + L] where r <= d <= R. Returns
// 1, or 0 when a range of rows failed (no memory).
int FillAxialRays(WorkModel* work, int w, const double start[3], double length, double outer, double inner,
                  int centreNode, int threads)
{
    const int u = (w + 1) % 3, v = (w + 2) % 3;
    const double interval[2] = {start[w], start[w] + length};
    DexelFamily* family = GetFamilyAlongAxis(work, w);
    auto fillRows = [&](int64_t firstRow, int64_t endRow) {
        int nodes[3] = {0, 0, 0};
        for (nodes[v] = int(firstRow); nodes[v] < int(endRow); nodes[v]++) {
            for (nodes[u] = 0; nodes[u] < GetNodeCountAlongAxis(work, u); nodes[u]++) {
                const double du = (nodes[u] - centreNode) * work->pitch;
                const double dv = (nodes[v] - centreNode) * work->pitch;
                const double d2 = du * du + dv * dv;
                const bool full = inner * inner <= d2 && d2 <= outer * outer;
                SetFreshRay(family, GetRayIndexAlongAxis(work, w, nodes), interval, full ? 2 : 0);
            }
        }
    };
    return RunPoolRangesWith(GetNodeCountAlongAxis(work, v), GetFillRowGrain(GetNodeCountAlongAxis(work, u)), threads,
                             fillRows);
}

// Fills the rays along cross axis a (the other cross axis b) of a cylinder along w. Returns 1, or
// 0 when the separate arrays of a ray crossing the bore cannot be obtained.
int FillCrossRays(WorkModel* work, int w, int a, int b, const double start[3], double length, double outer,
                  double inner, int centreNode, int threads)
{
    DexelFamily* family = GetFamilyAlongAxis(work, a);
    const double* axial = GetNodeCoordinatesAlongAxis(work, w);
    const double c = start[a];
    std::atomic<int> failed{0};
    auto fillRows = [&](int64_t firstRow, int64_t endRow) {
        int nodes[3] = {0, 0, 0};
        for (nodes[w] = int(firstRow); nodes[w] < int(endRow); nodes[w]++) {
            for (nodes[b] = 0; nodes[b] < GetNodeCountAlongAxis(work, b); nodes[b]++) {
                const double delta = (nodes[b] - centreNode) * work->pitch;
                const int d = GetRayIndexAlongAxis(work, a, nodes);
                if (IsBeyondFace(axial[nodes[w]], start[w] + length, work->pitch) || std::fabs(delta) > outer) {
                    SetFreshRay(family, d, nullptr, 0);
                    continue;
                }
                const double hOuter = std::sqrt(outer * outer - delta * delta);
                if (std::fabs(delta) < inner) {
                    const double hInner = std::sqrt(inner * inner - delta * delta);
                    const double ends[4] = {c - hOuter, c - hInner, c + hInner, c + hOuter};
                    if (!SetFreshRay(family, d, ends, 4)) failed.store(1);
                } else {
                    const double ends[2] = {c - hOuter, c + hOuter};
                    SetFreshRay(family, d, ends, 2);
                }
            }
        }
    };
    if (!RunPoolRangesWith(GetNodeCountAlongAxis(work, w), GetFillRowGrain(GetNodeCountAlongAxis(work, b)), threads,
                           fillRows))
        failed.store(1);
    return failed.load() ? 0 : 1;
}

}  // namespace

int CreateCylinderWork(WorkModel* work, const double start[3], int axis, double length, double outerRadius,
                       double innerRadius, double pitch)
{
    if (!std::isfinite(outerRadius) || !std::isfinite(innerRadius) || innerRadius < 0.0 || innerRadius > outerRadius) {
        return FailCreation(work, WORK_CREATE_BAD_RADIUS);
    }
    const int w = axis == 0 || axis == 1 ? axis : 2;
    const int u = (w + 1) % 3, v = (w + 2) % 3;
    DestroyWorkModel(work);
    int32_t nodes[3];
    int result = CountWorkGridNodes(length, pitch, &nodes[w]);
    if (result != 1) return FailCreation(work, result);
    const double t = CountGridCells(outerRadius, pitch);
    if (t < 1.0) return FailCreation(work, WORK_GRID_BAD_NODE_COUNT);
    if (2.0 * t + 1.0 > 2147483647.0) return FailCreation(work, WORK_GRID_TOO_LARGE);
    nodes[u] = nodes[v] = 2 * int32_t(t) + 1;
    double origin[3];
    origin[w] = start[w];
    origin[u] = start[u] - t * pitch;  // the axis passes through node t of both cross axes
    origin[v] = start[v] - t * pitch;
    result = BuildGrid(work, nodes, origin, pitch);
    if (result != 1) return result;
    SetPlacement(work, kIdentityPlacement);
    for (int k = 0; k < 3; k++) {
        work->minCorner[k] = k == w ? start[w] : start[k] - outerRadius;
        work->maxCorner[k] = k == w ? start[w] + length : start[k] + outerRadius;
    }
    const int centreNode = int(t);
    const int threads = ResolvePoolThreadCount(GetPoolThreadSetting());
    MarkDexelStorageChanged();
    const bool filled = FillAxialRays(work, w, start, length, outerRadius, innerRadius, centreNode, threads) &&
                        FillCrossRays(work, w, u, v, start, length, outerRadius, innerRadius, centreNode, threads) &&
                        FillCrossRays(work, w, v, u, start, length, outerRadius, innerRadius, centreNode, threads);
    MarkDexelStorageChanged();
    if (!filled) return FailCreation(work, WORK_GRID_NO_MEMORY);
    FinishPlacement(work);
    return 0;
}

void MoveWork(WorkModel* work, const double offset[3])
{
    for (int k = 0; k < 3; k++) {
        work->translation[k] += offset[k];
        work->inverseTranslation[k] -= offset[k];
    }
    // The placement is shared by every undo level, so every level's corners move with it.
    if (!work->levelMaxCorners || !work->levelMinCorners) return;
    for (int level = 0; level < work->undoLevels; level++) {
        double* corners[2] = {work->levelMaxCorners[level], work->levelMinCorners[level]};
        for (double* corner : corners)
            if (corner)
                for (int k = 0; k < 3; k++) corner[k] += offset[k];
    }
}
