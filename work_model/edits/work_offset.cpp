// The work offset's passes and the offset command's work-model part.
//
// Each result ray a pass writes is read once, receives its chords in the source order (second cross
// index, then first, then its intervals or ends) in one working copy, and is stored once. Most passes
// are written from the result ray's side: every source ray whose shape can reach it is visited in that
// order. The shrinking passes into a crossing family, whose chords are few, collect them from the
// source's side in that order and apply them ray by ray. Since a pass reads only the source and each
// result ray only receives its own chords, in the order the source rays come, this gives exactly the
// rays a read, union (or subtraction) and store per chord would.
#include "work_model/edits/work_offset.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ui/message_box.h"
#include "platform/ui/progress.h"
#include "platform/ui/shell_services.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/edits/model_copy.h"
#include "work_model/dexel/ray_axes.h"

int g_OffsetDirection = OFFSET_NORMAL;
WorkModel g_OffsetResultModel;

namespace {

// The attributes and values every ray a pass writes is stored with.
const uint8_t kZeroAttributes[DEXEL_MAX_ENDS + 4] = {};
const int32_t kZeroValues[DEXEL_MAX_ENDS + 4] = {};

// Cross axes of the family along each axis: {first, second}.
const int kCrossAxes[3][2] = {{1, 2}, {2, 0}, {0, 1}};

bool HasArrays(const WorkModel* model)
{
    return model->nodeCountX > 0 && model->familyZ.counts && model->familyX.counts && model->familyY.counts &&
           model->coordinatesX && model->coordinatesY && model->coordinatesZ;
}

// Ray d's ends; pair receives the list of an inline compact ray.
inline const double* SourceEnds(const OffsetRays* rays, int d, double pair[2])
{
    const DexelFamily* f = rays->family;
    return GetDexelEndsForReading(d, f->capacity, f->counts, f->ends, pair);
}

// --- Progress --------------------------------------------------------------------------------------

void StartPassProgress(OffsetPasses* passes, int sourceRays)
{
    passes->progressTotal = sourceRays;
    passes->progressDone = 0;
}

// After result row `row` of `rows`: the source rays counted so far, the display, the message pump.
void AdvancePassProgress(OffsetPasses* passes, int row, int rows)
{
    const int64_t target = passes->progressTotal * (int64_t(row) + 1) / std::max(rows, 1);
    if (target > passes->progressDone) {
        AddProgress(int(target - passes->progressDone));
        passes->progressDone = target;
    }
    UpdateProgress(0);
    if (g_PumpMessagesInLoops) PumpMessagesDuringWork();
}

// --- The result ray being gathered --------------------------------------------------------------------

inline void BeginResultRay(OffsetPasses* passes, int d)
{
    passes->rayIndex = d;
    passes->rayLoaded = 0;
    passes->rayTouched = 0;
}

inline void LoadResultRay(OffsetPasses* passes, const DexelFamily* f)
{
    if (passes->rayLoaded) return;
    ReadDexelEnds(passes->rayIndex, f->capacity, f->counts, f->ends, &passes->rayCount, passes->ray.data());
    passes->rayLoaded = 1;
}

inline void CheckRayLength(OffsetPasses* passes)
{
    if (passes->rayCount > DEXEL_MAX_ENDS) passes->result = WORK_OFFSET_RAY_TOO_LONG;
}

// Unites [low, high] into the ray (an empty chord changes nothing, but the ray is still written).
inline void UniteChord(OffsetPasses* passes, const DexelFamily* f, double low, double high)
{
    if (passes->result != 1) return;
    LoadResultRay(passes, f);
    passes->rayTouched = 1;
    passes->chords++;
    double* ends = passes->ray.data();
    const int n = passes->rayCount;
    if (low < high) {
        // A chord that starts within the last interval (and above the exit before it) only moves
        // that interval's exit: the union's own result, without its search from the first interval.
        if (n >= 2 && low >= ends[n - 2] && low <= ends[n - 1] && (n == 2 || ends[n - 3] < low)) {
            if (high > ends[n - 1]) ends[n - 1] = high;
        } else {
            UniteDexelInterval(ends, &passes->rayCount, low, high);
            CheckRayLength(passes);
        }
    }
    if (passes->clampEnds && passes->rayCount > 0) {
        if (ends[0] < passes->clampLow) ends[0] = passes->clampLow;
        if (ends[passes->rayCount - 1] > passes->clampHigh) ends[passes->rayCount - 1] = passes->clampHigh;
    }
}

// Subtracts [low, high] from the ray when it holds material.
inline void SubtractChord(OffsetPasses* passes, const DexelFamily* f, double low, double high)
{
    if (passes->result != 1) return;
    LoadResultRay(passes, f);
    if (passes->rayCount <= 0) return;
    passes->rayTouched = 1;
    passes->chords++;
    SubtractPlainInterval(passes->ray.data(), &passes->rayCount, low, high);
    CheckRayLength(passes);
}

inline int ResultRayEmpty(OffsetPasses* passes, const DexelFamily* f)
{
    LoadResultRay(passes, f);
    return passes->rayCount <= 0;
}

// Stores a ray that received a chord, with attribute 0 and value 0 on all its ends.
inline void EndResultRay(OffsetPasses* passes, const DexelFamily* f)
{
    if (!passes->rayTouched || passes->result != 1) return;
    if (StoreDexel(passes->rayIndex, f->capacity, f->counts, f->ends, f->attributes, f->values, passes->ray.data(),
                   kZeroAttributes, kZeroValues, passes->rayCount) != 1)
        passes->result = WORK_OFFSET_NO_MEMORY;
}

// The ends of the difference offset model's rays stay within their axis's nodes -/+ 0.1.
void PrepareResultFamily(OffsetPasses* passes, const OffsetRays* result)
{
    passes->clampLow = result->coordinatesW[0] - 0.1;
    passes->clampHigh = result->coordinatesW[result->nodesW - 1] + 0.1;
}

// --- Passes into the source's own family ---------------------------------------------------------------

// Result ray (a', b') receives from the source rays (a, b) with a' - a - shift within spanA and
// b' - b - shift within spanB, through apply(source ray, half chord). halfChord(da, db) gives the
// half chord for the cell offsets da = a' - a - shift, db = b' - b - shift, or -1 for none.
template <class HalfChord, class Apply>
void PullFromNeighbours(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes, int spanA, int spanB,
                        HalfChord halfChord, Apply apply)
{
    // The half chords of every cell offset, worked out once (a reach wider than the table is worked
    // out where it is met: the ranges are clamped to the grid, so such a reach is seldom used whole).
    const int64_t widthA = 2 * int64_t(spanA) + 1, widthB = 2 * int64_t(spanB) + 1;
    const bool tabled = widthA * widthB <= (int64_t(1) << 16);
    std::vector<double> halves(tabled ? size_t(widthA * widthB) : 0);
    for (int db = -spanB; tabled && db <= spanB; db++)
        for (int da = -spanA; da <= spanA; da++)
            halves[size_t((da + spanA) + (db + spanB) * widthA)] = halfChord(da, db);
    PrepareResultFamily(passes, result);
    StartPassProgress(passes, source->family->rayCount);
    const int32_t* counts = source->family->counts;
    const int shift = passes->shift;
    for (int rb = 0; rb < result->nodesB && passes->result == 1; rb++) {
        const int bLow = std::max(0, rb - shift - spanB), bHigh = std::min(source->nodesB - 1, rb - shift + spanB);
        for (int ra = 0; ra < result->nodesA && bLow <= bHigh; ra++) {
            const int aLow = std::max(0, ra - shift - spanA);
            const int aHigh = std::min(source->nodesA - 1, ra - shift + spanA);
            if (aLow > aHigh) continue;
            BeginResultRay(passes, ra + rb * result->nodesA);
            for (int b = bLow; b <= bHigh; b++) {
                for (int a = aLow; a <= aHigh; a++) {
                    const int d = a + b * source->nodesA;
                    if (counts[d] <= 0) continue;
                    const int da = ra - a - shift, db = rb - b - shift;
                    const double h = tabled ? halves[size_t((da + spanA) + (db + spanB) * widthA)] : halfChord(da, db);
                    if (h >= 0.0) apply(d, h);
                }
            }
            EndResultRay(passes, result->family);
        }
        AdvancePassProgress(passes, rb, result->nodesB);
    }
}

// The ball's half chord at cell offsets (da, db): q = r^2 - da^2 - db^2 (in length), none when q < 0
// (or q <= 0 when strict, as the shrinking passes test).
double BallHalfChord(const OffsetPasses* passes, int da, int db, bool strict)
{
    const double x = da * passes->pitch, y = db * passes->pitch;
    const double q = passes->r * passes->r - x * x - y * y;
    if (strict ? !(q > 0.0) : !(q >= 0.0)) return -1.0;
    return std::sqrt(q);
}

// Unites [s - h, t + h] for every interval [s, t] of source ray d.
void UniteWidenedIntervals(OffsetPasses* passes, const OffsetRays* source, const OffsetRays* result, int d, double h)
{
    double endPair[2];
    const double* ends = SourceEnds(source, d, endPair);
    const int n = source->family->counts[d];
    for (int k = 0; k + 1 < n; k += 2) UniteChord(passes, result->family, ends[k] - h, ends[k + 1] + h);
}

// --- Passes into a crossing family --------------------------------------------------------------------

// Builds (or keeps) the reach of every source interval along the source rays' axis, in result nodes:
// from trunc((s - r - w0) / p) to ceil((t + r - w0) / p), clamped to the result's nodes.
const OffsetSourceReach& GetSourceReach(OffsetPasses* passes, const OffsetRays* source, const double* nodeCoordinates,
                                        int nodeCount)
{
    OffsetSourceReach& reach = passes->reach;
    if (reach.family == source->family && reach.nodeCoordinates == nodeCoordinates) return reach;
    const DexelFamily* f = source->family;
    reach.family = f;
    reach.nodeCoordinates = nodeCoordinates;
    reach.first.assign(size_t(f->rayCount) + 1, 0);
    reach.rays.assign(size_t(f->rayCount) * 2, 0);
    int64_t items = 0;
    for (int d = 0; d < f->rayCount; d++) {
        reach.first[size_t(d)] = items;
        items += std::max(f->counts[d], 0) / 2;
    }
    reach.first[size_t(f->rayCount)] = items;
    reach.items.assign(size_t(items) * 2, 0);
    const double w0 = nodeCoordinates[0], p = passes->pitch, r = passes->r;
    const double last = nodeCount - 1;
    for (int d = 0; d < f->rayCount; d++) {
        double endPair[2];
        const double* ends = SourceEnds(source, d, endPair);
        const int n = f->counts[d];
        // From the array's start: a ray without intervals may stand at its end (an empty array of a
        // model without any has no element to take the address of).
        int32_t* item = reach.items.data() + size_t(reach.first[size_t(d)]) * 2;
        int32_t lowest = INT32_MAX, highest = -1;
        for (int k = 0; k + 1 < n; k += 2, item += 2) {
            const double low = std::max(0.0, std::trunc((ends[k] - r - w0) / p));
            const double high = std::min(last, std::ceil((ends[k + 1] + r - w0) / p));
            if (!(low <= high)) {  // reaches no node of the result
                item[0] = 1;
                item[1] = 0;
                continue;
            }
            item[0] = int32_t(low);
            item[1] = int32_t(high);
            lowest = std::min(lowest, item[0]);
            highest = std::max(highest, item[1]);
        }
        reach.rays[size_t(d) * 2] = lowest;
        reach.rays[size_t(d) * 2 + 1] = highest;
    }
    return reach;
}

// Pairing B (crossingC 0): result ray (u, k), u on the source's second cross axis, k on its own axis;
// sources in the rows b with u - b - shift within span, every a. Pairing C (crossingC 1): result ray
// (k, u), u on the source's first cross axis; sources in every row b, a with u - a - shift within span.
// apply(source ray, first item, k, w_k, cell offset, chord centre) is called for every source ray
// whose items reach node k, in the source order.
template <class Apply>
void PullAcross(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes, int crossingC, int span,
                Apply apply)
{
    const double* wCoordinates = crossingC ? result->coordinatesA : result->coordinatesB;
    const int wNodes = crossingC ? result->nodesA : result->nodesB;
    const int uNodes = crossingC ? result->nodesB : result->nodesA;
    const OffsetSourceReach& reach = GetSourceReach(passes, source, wCoordinates, wNodes);
    PrepareResultFamily(passes, result);
    StartPassProgress(passes, source->family->rayCount);
    const int shift = passes->shift;
    const int32_t* rays = reach.rays.data();
    for (int u = 0; u < uNodes && passes->result == 1; u++) {
        int aLow = 0, aHigh = source->nodesA - 1, bLow = 0, bHigh = source->nodesB - 1;
        if (crossingC) {
            aLow = std::max(0, u - shift - span);
            aHigh = std::min(source->nodesA - 1, u - shift + span);
        } else {
            bLow = std::max(0, u - shift - span);
            bHigh = std::min(source->nodesB - 1, u - shift + span);
        }
        for (int k = 0; k < wNodes && aLow <= aHigh && bLow <= bHigh; k++) {
            BeginResultRay(passes, crossingC ? k + u * result->nodesA : u + k * result->nodesA);
            const double wk = wCoordinates[k];
            for (int b = bLow; b <= bHigh; b++) {
                for (int a = aLow; a <= aHigh; a++) {
                    const int d = a + b * source->nodesA;
                    if (k < rays[2 * d] || k > rays[2 * d + 1]) continue;
                    const int cells = crossingC ? u - a - shift : u - b - shift;
                    const double centre = result->coordinatesW[crossingC ? b + shift : a + shift];
                    apply(d, reach.first[size_t(d)], k, wk, cells * passes->pitch, centre);
                }
            }
            EndResultRay(passes, result->family);
        }
        AdvancePassProgress(passes, u, uNodes);
    }
}

// Whether item `item` of the reach covers node k.
inline bool ItemReaches(const OffsetSourceReach& reach, int64_t item, int k)
{
    return k >= reach.items[size_t(item) * 2] && k <= reach.items[size_t(item) * 2 + 1];
}

// Distance along the ray axis from w to the interval [s, t] (0 inside).
inline double DistanceToInterval(double w, double s, double t)
{
    if (s <= w && w <= t) return 0.0;
    return w > t ? w - t : s - w;
}

// Every interval of the source rays whose reach covers node k gives the result ray the chord of half
// length halfChord(s, t, w_k, cell offset) around the source's node (none when it is below 0).
template <class HalfChord>
void PullIntervalsAcross(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes, int crossingC,
                         int span, HalfChord halfChord)
{
    const OffsetSourceReach& reach = passes->reach;
    PullAcross(source, result, passes, crossingC, span,
               [&](int d, int64_t firstItem, int k, double wk, double offset, double centre) {
                   double endPair[2];
                   const double* ends = SourceEnds(source, d, endPair);
                   const int n = source->family->counts[d];
                   for (int i = 0; 2 * i + 1 < n; i++) {
                       if (!ItemReaches(reach, firstItem + i, k)) continue;
                       const double h = halfChord(ends[2 * i], ends[2 * i + 1], wk, offset);
                       if (h >= 0.0) UniteChord(passes, result->family, centre - h, centre + h);
                   }
               });
}

// The ball swept along each interval, seen by a crossing family: the chord of the capsule.
void PullBallAcross(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes, int crossingC)
{
    const double rr = passes->r * passes->r;
    PullIntervalsAcross(source, result, passes, crossingC, passes->e,
                        [&](double s, double t, double wk, double offset) {
                            const double dw = DistanceToInterval(wk, s, t);
                            const double q = rr - offset * offset - dw * dw;
                            return q >= 0.0 ? std::sqrt(q) : -1.0;
                        });
}

// --- Fill passes ------------------------------------------------------------------------------------

// The result nodes of coordinates within [low, high] (closed): first to last, or first > last.
void NodesWithin(const double* coordinates, int count, double low, double high, int* first, int* last)
{
    *first = int(std::lower_bound(coordinates, coordinates + count, low) - coordinates);
    *last = int(std::upper_bound(coordinates, coordinates + count, high) - coordinates) - 1;
}

// The intersection of two rays' intervals (closed) as target node ranges, appended to ranges.
void AppendCommonNodes(const DexelFamily* f, int d1, int d2, const double* coordinates, int count,
                       std::vector<int>* ranges)
{
    const int n1 = f->counts[d1], n2 = f->counts[d2];
    if (n1 <= 0 || n2 <= 0) return;
    double endPair1[2], endPair2[2];
    const double* e1 = GetDexelEndsForReading(d1, f->capacity, f->counts, f->ends, endPair1);
    const double* e2 = GetDexelEndsForReading(d2, f->capacity, f->counts, f->ends, endPair2);
    int i = 0, j = 0;
    while (i + 1 < n1 && j + 1 < n2) {
        const double low = std::max(e1[i], e2[j]), high = std::min(e1[i + 1], e2[j + 1]);
        if (low <= high) {
            int first, last;
            NodesWithin(coordinates, count, low, high, &first, &last);
            if (first <= last) {
                ranges->push_back(first);
                ranges->push_back(last);
            }
        }
        if (e1[i + 1] < e2[j + 1])
            i += 2;
        else
            j += 2;
    }
}

// One line of a fill pass: the source rays sourceRay(0 .. pairNodes - 1) lie side by side; for each
// neighbouring pair (j, j + 1) the target ray targetRay(t) receives [c_j, c_j+1] (pairCoordinates)
// when both source rays contain the coordinate of node t along their axis (targetCoordinates). Each
// target ray is read and, when the unions changed it, stored once, with the attributes and values
// it had, in order (0 for the entries past its old count).
template <class SourceRay, class TargetRay>
void FillLine(OffsetPasses* passes, const DexelFamily* source, SourceRay sourceRay, int pairNodes,
              const double* pairCoordinates, const DexelFamily* target, TargetRay targetRay, int targetNodes,
              const double* targetCoordinates, std::vector<int>* ranges, std::vector<int>* rangeFirst,
              std::vector<uint8_t>* attributes, std::vector<int32_t>* values, std::vector<double>* before)
{
    ranges->clear();
    rangeFirst->assign(size_t(pairNodes), 0);
    for (int j = 0; j + 1 < pairNodes; j++) {
        (*rangeFirst)[size_t(j)] = int(ranges->size());
        AppendCommonNodes(source, sourceRay(j), sourceRay(j + 1), targetCoordinates, targetNodes, ranges);
    }
    (*rangeFirst)[size_t(pairNodes - 1)] = int(ranges->size());
    if (ranges->empty()) return;
    std::vector<int> cursor(*rangeFirst);
    for (int t = 0; t < targetNodes && passes->result == 1; t++) {
        const int d = targetRay(t);
        int loaded = 0, count = 0;
        for (int j = 0; j + 1 < pairNodes; j++) {
            int& c = cursor[size_t(j)];
            const int end = (*rangeFirst)[size_t(j) + 1];
            while (c < end && (*ranges)[size_t(c) + 1] < t) c += 2;
            if (c >= end || (*ranges)[size_t(c)] > t) continue;
            if (!loaded) {
                ReadDexel(d, target->capacity, target->counts, target->ends, target->attributes, target->values, &count,
                          passes->ray.data(), attributes->data(), values->data());
                before->assign(passes->ray.begin(), passes->ray.begin() + count);
                loaded = 1;
            }
            UniteDexelInterval(passes->ray.data(), &count, pairCoordinates[j], pairCoordinates[j + 1]);
            if (count > DEXEL_MAX_ENDS) {
                passes->result = WORK_OFFSET_RAY_TOO_LONG;
                return;
            }
        }
        if (!loaded) continue;
        if (size_t(count) == before->size() && std::equal(before->begin(), before->end(), passes->ray.begin()))
            continue;
        // The attributes are those the ray had, in order; the entries past its old count are 0.
        for (size_t k = before->size(); k < size_t(count); k++) {
            (*attributes)[k] = 0;
            (*values)[k] = 0;
        }
        if (StoreDexel(d, target->capacity, target->counts, target->ends, target->attributes, target->values,
                       passes->ray.data(), attributes->data(), values->data(), count) != 1)
            passes->result = WORK_OFFSET_NO_MEMORY;
    }
}

struct FillBuffers {
    std::vector<int> ranges, rangeFirst;
    std::vector<uint8_t> attributes;
    std::vector<int32_t> values;
    std::vector<double> before;
};

void MakeFillBuffers(FillBuffers* buffers)
{
    buffers->attributes.assign(DEXEL_MAX_ENDS + 4, 0);
    buffers->values.assign(DEXEL_MAX_ENDS + 4, 0);
}

void PumpBetweenLines()
{
    if (g_PumpMessagesInLoops) PumpMessagesDuringWork();
}

// After the disc: Z-rays between two X-ray layers (then two Y-ray layers) that both hold the ray's
// position receive the material between the layers.
void FillZRaysFromLayers(WorkModel* model, OffsetPasses* passes)
{
    FillBuffers buffers;
    MakeFillBuffers(&buffers);
    const int nx = model->nodeCountX, ny = model->nodeCountY, nz = model->nodeCountZ;
    for (int j = 0; j < ny && passes->result == 1; j++) {  // X-rays (j, k) and (j, k + 1)
        FillLine(
            passes, &model->familyX, [&](int k) { return j + k * ny; }, nz, model->coordinatesZ, &model->familyZ,
            [&](int m) { return m + j * nx; }, nx, model->coordinatesX, &buffers.ranges, &buffers.rangeFirst,
            &buffers.attributes, &buffers.values, &buffers.before);
        PumpBetweenLines();
    }
    for (int i = 0; i < nx && passes->result == 1; i++) {  // Y-rays (k, i) and (k + 1, i)
        FillLine(
            passes, &model->familyY, [&](int k) { return k + i * nz; }, nz, model->coordinatesZ, &model->familyZ,
            [&](int m) { return i + m * nx; }, ny, model->coordinatesY, &buffers.ranges, &buffers.rangeFirst,
            &buffers.attributes, &buffers.values, &buffers.before);
        PumpBetweenLines();
    }
}

// After the segment: X-rays (then Y-rays) between two neighbouring Z-rays that both hold the ray's
// height receive the material between the Z-rays.
void FillCrossRaysFromZRays(WorkModel* model, OffsetPasses* passes)
{
    FillBuffers buffers;
    MakeFillBuffers(&buffers);
    const int nx = model->nodeCountX, ny = model->nodeCountY, nz = model->nodeCountZ;
    for (int i = 0; i < ny && passes->result == 1; i++) {  // Z-rays (j, i) and (j + 1, i) into X-rays (i, k)
        FillLine(
            passes, &model->familyZ, [&](int j) { return j + i * nx; }, nx, model->coordinatesX, &model->familyX,
            [&](int k) { return i + k * ny; }, nz, model->coordinatesZ, &buffers.ranges, &buffers.rangeFirst,
            &buffers.attributes, &buffers.values, &buffers.before);
        PumpBetweenLines();
    }
    for (int i = 0; i < nx && passes->result == 1; i++) {  // Z-rays (i, j) and (i, j + 1) into Y-rays (k, i)
        FillLine(
            passes, &model->familyZ, [&](int j) { return i + j * nx; }, ny, model->coordinatesY, &model->familyY,
            [&](int k) { return k + i * nz; }, nz, model->coordinatesZ, &buffers.ranges, &buffers.rangeFirst,
            &buffers.attributes, &buffers.values, &buffers.before);
        PumpBetweenLines();
    }
}

// --- The offset command's messages ------------------------------------------------------------------

void ShowOffsetMessage(WindowHandle owner, int code)
{
    const char* english = "There is not enough memory for the offset. The work is unchanged.";
    const char* japanese = "オフセットに必要なメモリが足りません。ワークは変更されません。";
    if (code == WORK_OFFSET_TOO_LARGE) {
        english = "The offset would make the work's grid too large. The work is unchanged.";
        japanese = "オフセット後のワークのグリッドが大きすぎます。ワークは変更されません。";
    } else if (code == WORK_OFFSET_RAY_TOO_LONG) {
        english = "The offset would give one ray more than 10000 ends. The work is unchanged.";
        japanese = "オフセットで1本のレイの端点が10000を超えます。ワークは変更されません。";
    }
    ShowUiMessageBox(owner, g_EnglishUi ? english : japanese, g_ProgramCaption, MB_OK | MB_ICONERROR);
}

// Prepares g_OffsetResultModel on work's grid, wider by e nodes per side when growing, and copies the
// work into it. Returns 1 or a WORK_OFFSET_* code (the record is then empty).
int PrepareOffsetResult(const WorkModel* work, int e, int grow, WorkModel* result)
{
    const int margin = grow ? e : 0;
    int64_t nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    for (int64_t& n : nodes) {
        n += 2 * int64_t(margin);
        if (n > INT32_MAX) return WORK_OFFSET_TOO_LARGE;
    }
    const int32_t counts[3] = {int32_t(nodes[0]), int32_t(nodes[1]), int32_t(nodes[2])};
    // The old work stays until the result is complete: both must fit.
    const uint64_t limit = GetWorkMemoryLimit();
    const uint64_t needed = EstimateWorkMemoryBytes(counts, 1);
    if (limit != 0 && (needed > limit || GetWorkMemorySize(work) > limit - needed)) return WORK_OFFSET_TOO_LARGE;
    *result = WorkModel{};
    result->undoLevels = 1;
    result->nodeCountX = counts[0];
    result->nodeCountY = counts[1];
    result->nodeCountZ = counts[2];
    result->pitch = work->pitch;
    int code = SetUpWorkGrid(result);
    if (code == 1) {
        std::memcpy(result->rotation, work->rotation, sizeof work->rotation);
        std::memcpy(result->translation, work->translation, sizeof work->translation);
        result->originX = work->originX - margin * work->pitch;
        result->originY = work->originY - margin * work->pitch;
        result->originZ = work->originZ - margin * work->pitch;
        code = AllocateWorkModelArrays(result);
    }
    if (code == 1 && CopyModelWithMargin(work, margin, result) != 1) code = WORK_OFFSET_NO_MEMORY;
    if (code == 1) return 1;
    DestroyWorkModel(result);
    *result = WorkModel{};
    if (code == WORK_GRID_TOO_LARGE || code == WORK_GRID_OVER_MEMORY || code == WORK_GRID_BAD_NODE_COUNT)
        return WORK_OFFSET_TOO_LARGE;
    return WORK_OFFSET_NO_MEMORY;
}

}  // namespace

void DescribeOffsetRays(const WorkModel* model, int rayAxis, OffsetRays* rays)
{
    const int axisA = kCrossAxes[rayAxis][0], axisB = kCrossAxes[rayAxis][1];
    rays->family = GetFamilyAlongAxis(model, rayAxis);
    rays->nodesA = GetNodeCountAlongAxis(model, axisA);
    rays->nodesB = GetNodeCountAlongAxis(model, axisB);
    rays->nodesW = GetNodeCountAlongAxis(model, rayAxis);
    rays->coordinatesA = GetNodeCoordinatesAlongAxis(model, axisA);
    rays->coordinatesB = GetNodeCoordinatesAlongAxis(model, axisB);
    rays->coordinatesW = GetNodeCoordinatesAlongAxis(model, rayAxis);
}

void BeginOffsetPasses(OffsetPasses* passes, double pitch, int e, double distance, int shift)
{
    passes->pitch = pitch;
    passes->distance = distance;
    passes->r = std::fabs(distance);
    passes->e = e;
    const double layers = std::trunc(passes->r / pitch);
    passes->f = layers < double(e) ? int(layers) : e;
    passes->shift = shift;
    passes->clampEnds = 0;
    passes->result = 1;
    passes->chords = 0;
    passes->rayIndex = passes->rayLoaded = passes->rayTouched = passes->rayCount = 0;
    passes->clampLow = passes->clampHigh = 0.0;
    passes->ray.assign(DEXEL_MAX_ENDS + 4, 0.0);
    passes->progressTotal = passes->progressDone = 0;
    passes->reach.family = nullptr;
    passes->reach.nodeCoordinates = nullptr;
    passes->pendingChords.clear();
}

// --- Ball ----------------------------------------------------------------------------------------------

// The source rays within spanA and spanB cells give their intervals widened by the ball's half chord
// at their offset: the ball into the same family (both spans e), or the disc within a layer of X-rays
// (spanA e, along Y) or of Y-rays (spanB e, along X).
void WidenFromNeighbours(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes, int spanA, int spanB)
{
    PullFromNeighbours(
        source, result, passes, spanA, spanB, [&](int da, int db) { return BallHalfChord(passes, da, db, false); },
        [&](int d, double h) { UniteWidenedIntervals(passes, source, result, d, h); });
}

void OffsetGrowNormalKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    WidenFromNeighbours(source, result, passes, passes->e, passes->e);
}

void OffsetGrowNormalKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PullBallAcross(source, result, passes, 0);
}

void OffsetGrowNormalKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PullBallAcross(source, result, passes, 1);
}

// --- Vertical segment --------------------------------------------------------------------------------

void OffsetGrowZKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PullFromNeighbours(
        source, result, passes, 0, 0, [&](int, int) { return passes->r; },
        [&](int d, double h) { UniteWidenedIntervals(passes, source, result, d, h); });
}

// The layers f cells above and below along the first (spanA) or second (spanB) cross axis receive the
// source ray's intervals as they are; its own layer does not.
void CopyLayers(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes, int spanA, int spanB)
{
    PullFromNeighbours(
        source, result, passes, spanA, spanB, [&](int da, int db) { return da == 0 && db == 0 ? -1.0 : 0.0; },
        [&](int d, double) { UniteWidenedIntervals(passes, source, result, d, 0.0); });
}

void OffsetGrowZKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    CopyLayers(source, result, passes, passes->f, 0);  // Y-rays: the first cross axis is Z
}

void OffsetGrowZKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    CopyLayers(source, result, passes, 0, passes->f);  // X-rays: the second cross axis is Z
}

// --- Horizontal disc ---------------------------------------------------------------------------------

void OffsetGrowHorizontalKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PullFromNeighbours(
        source, result, passes, passes->e, passes->e,
        [&](int da, int db) { return BallHalfChord(passes, da, db, false); },
        [&](int d, double) { UniteWidenedIntervals(passes, source, result, d, 0.0); });
}

// Z-rays seen by a crossing family: at the nodes within each interval, the disc's chord.
void PullDiscAcross(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes, int crossingC)
{
    const double rr = passes->r * passes->r;
    PullIntervalsAcross(source, result, passes, crossingC, passes->e,
                        [&](double s, double t, double wk, double offset) {
                            if (!(s <= wk && wk <= t)) return -1.0;
                            const double q = rr - offset * offset;
                            return q >= 0.0 ? std::sqrt(q) : -1.0;
                        });
}

void OffsetGrowHorizontalKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PullDiscAcross(source, result, passes, 0);
}

void OffsetGrowHorizontalKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PullDiscAcross(source, result, passes, 1);
}

void OffsetGrowHorizontalKernelD(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    WidenFromNeighbours(source, result, passes, passes->e, 0);  // X-rays of a layer, along Y
}

void OffsetGrowHorizontalKernelF(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    WidenFromNeighbours(source, result, passes, 0, passes->e);  // Y-rays of a layer, along X
}

// An X-ray seen by the Y-rays of its layer (or a Y-ray by the X-rays): the disc swept along each
// interval, in the layer.
void PullDiscInLayer(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes, int crossingC)
{
    const double r = passes->r;
    PullIntervalsAcross(source, result, passes, crossingC, 0, [&](double s, double t, double wk, double) {
        const double dw = DistanceToInterval(wk, s, t);
        if (dw == 0.0) return r;
        return dw < r ? std::sqrt(r * r - dw * dw) : -1.0;
    });
}

void OffsetGrowHorizontalKernelE(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PullDiscInLayer(source, result, passes, 0);
}

void OffsetGrowHorizontalKernelG(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PullDiscInLayer(source, result, passes, 1);
}

// --- Shrinking ---------------------------------------------------------------------------------------

void OffsetShrinkKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PullFromNeighbours(
        source, result, passes, passes->e, passes->e,
        [&](int da, int db) { return BallHalfChord(passes, da, db, true); },
        [&](int d, double h) {
            double endPair[2];
            const double* ends = SourceEnds(source, d, endPair);
            const int n = source->family->counts[d];
            for (int k = 0; k < n && !ResultRayEmpty(passes, result->family); k++)
                SubtractChord(passes, result->family, ends[k] - h, ends[k] + h);
        });
}

// Applies the chords kept by a shrinking crossing pass: sorted by result ray (the order among the
// chords of one ray kept), each ray read once, its chords subtracted in turn while it holds material,
// and stored once.
void ApplyPendingChords(OffsetPasses* passes, const DexelFamily* f)
{
    std::vector<OffsetChord>& pending = passes->pendingChords;
    if (pending.empty()) return;
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (const OffsetChord& c : pending) {
        lowest = std::min(lowest, c.ray);
        highest = std::max(highest, c.ray);
    }
    std::vector<int32_t>& first = passes->chordRays;
    first.assign(size_t(int64_t(highest) - lowest) + 2, 0);
    for (const OffsetChord& c : pending) first[size_t(c.ray - lowest) + 1]++;
    for (size_t i = 1; i < first.size(); i++) first[i] += first[i - 1];
    passes->sortedChords.resize(pending.size());
    for (const OffsetChord& c : pending) passes->sortedChords[size_t(first[size_t(c.ray - lowest)]++)] = c;
    pending.clear();
    const std::vector<OffsetChord>& sorted = passes->sortedChords;
    for (size_t i = 0; i < sorted.size() && passes->result == 1;) {
        BeginResultRay(passes, sorted[i].ray);
        for (; i < sorted.size() && sorted[i].ray == passes->rayIndex; i++)
            SubtractChord(passes, f, sorted[i].low, sorted[i].high);
        EndResultRay(passes, f);
    }
}

// Around every end of the source rays, the ball seen by a crossing family: pairing B (crossingC 0)
// writes result ray (b', k), pairing C result ray (k, a'), k the node along the source rays' axis and
// b' - b (a' - a) within e. Only a few chords reach each result ray, so they are collected from the
// source's side, in its order, and applied ray by ray.
void PushShrinkAcross(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes, int crossingC)
{
    const size_t kChordsPerApply = size_t(1) << 21;
    const double* wCoordinates = crossingC ? result->coordinatesA : result->coordinatesB;
    const int wNodes = crossingC ? result->nodesA : result->nodesB;
    const int uNodes = crossingC ? result->nodesB : result->nodesA;
    const double w0 = wCoordinates[0], p = passes->pitch, r = passes->r, rr = r * r;
    const int e = passes->e;
    passes->pendingChords.reserve(kChordsPerApply + 4096);
    StartPassProgress(passes, source->family->rayCount);
    for (int b = 0; b < source->nodesB && passes->result == 1; b++) {
        for (int a = 0; a < source->nodesA; a++) {
            const int d = a + b * source->nodesA;
            const int n = source->family->counts[d];
            if (n <= 0) continue;
            double endPair[2];
            const double* ends = SourceEnds(source, d, endPair);
            const int own = crossingC ? a : b;
            const double centre = result->coordinatesW[crossingC ? b : a];
            for (int i = 0; i < n; i++) {
                const double c = ends[i];
                const double low = std::max(0.0, std::trunc((c - r - w0) / p));
                const double high = std::min(double(wNodes - 1), std::ceil((c + r - w0) / p));
                if (!(low <= high)) continue;
                for (int k = int(low); k <= int(high); k++) {
                    const double dw = wCoordinates[k] - c;
                    for (int dd = std::max(-e, -own); dd <= e && own + dd < uNodes; dd++) {
                        const double offset = dd * p;
                        const double q = rr - dw * dw - offset * offset;
                        if (!(q > 0.0)) continue;
                        const double h = std::sqrt(q);
                        const int u = own + dd;
                        const int ray = crossingC ? k + u * result->nodesA : u + k * result->nodesA;
                        passes->pendingChords.push_back(OffsetChord{ray, centre - h, centre + h});
                    }
                }
            }
            if (passes->pendingChords.size() >= kChordsPerApply) ApplyPendingChords(passes, result->family);
        }
        AdvancePassProgress(passes, b, source->nodesB);
    }
    ApplyPendingChords(passes, result->family);
}

void OffsetShrinkKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PushShrinkAcross(source, result, passes, 0);
}

void OffsetShrinkKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    PushShrinkAcross(source, result, passes, 1);
}

// --- The offset ----------------------------------------------------------------------------------------

void RunBallPasses(const WorkModel* source, WorkModel* result, OffsetPasses* passes, const OffsetKernel grow[3])
{
    static const OffsetKernel kShrink[3] = {OffsetShrinkKernelA, OffsetShrinkKernelB, OffsetShrinkKernelC};
    const OffsetKernel* kernels = passes->distance > 0.0 ? grow : kShrink;
    const int sourceAxes[3] = {2, 1, 0};  // Z-, Y-, X-rays
    for (int axis : sourceAxes) {
        // Into the source's own family, the family along its first cross axis, then its second.
        const int targets[3] = {axis, kCrossAxes[axis][0], kCrossAxes[axis][1]};
        OffsetRays from;
        DescribeOffsetRays(source, axis, &from);
        for (int pass = 0; pass < 3 && passes->result == 1; pass++) {
            OffsetRays to;
            DescribeOffsetRays(result, targets[pass], &to);
            kernels[pass](&from, &to, passes);
        }
    }
}

namespace {

// Runs kernel from source's family along fromAxis into result's family along toAxis.
void RunPass(OffsetKernel kernel, const WorkModel* source, int fromAxis, WorkModel* result, int toAxis,
             OffsetPasses* passes)
{
    if (passes->result != 1) return;
    OffsetRays from, to;
    DescribeOffsetRays(source, fromAxis, &from);
    DescribeOffsetRays(result, toAxis, &to);
    kernel(&from, &to, passes);
}

}  // namespace

int OffsetWorkModel(const WorkModel* source, int e, int direction, double distance, WorkModel* result,
                    uint64_t* chordsOut)
{
    OffsetPasses passes;
    BeginOffsetPasses(&passes, source->pitch, e, distance, distance > 0.0 ? e : 0);
    if (distance > 0.0 && direction == OFFSET_NORMAL) {
        static const OffsetKernel kBall[3] = {OffsetGrowNormalKernelA, OffsetGrowNormalKernelB,
                                              OffsetGrowNormalKernelC};
        RunBallPasses(source, result, &passes, kBall);
    } else if (distance > 0.0 && direction == OFFSET_Z) {
        RunPass(OffsetGrowZKernelA, source, 2, result, 2, &passes);
        RunPass(OffsetGrowZKernelB, source, 1, result, 1, &passes);
        RunPass(OffsetGrowZKernelC, source, 0, result, 0, &passes);
        if (passes.result == 1) FillCrossRaysFromZRays(result, &passes);
    } else if (distance > 0.0) {
        RunPass(OffsetGrowHorizontalKernelA, source, 2, result, 2, &passes);
        RunPass(OffsetGrowHorizontalKernelB, source, 2, result, 0, &passes);
        RunPass(OffsetGrowHorizontalKernelC, source, 2, result, 1, &passes);
        RunPass(OffsetGrowHorizontalKernelF, source, 1, result, 1, &passes);
        RunPass(OffsetGrowHorizontalKernelG, source, 1, result, 0, &passes);
        RunPass(OffsetGrowHorizontalKernelD, source, 0, result, 0, &passes);
        RunPass(OffsetGrowHorizontalKernelE, source, 0, result, 1, &passes);
        if (passes.result == 1) FillZRaysFromLayers(result, &passes);
    } else {
        RunBallPasses(source, result, &passes, nullptr);
    }
    if (passes.result == 1 && MergeModelIntervals(result, kZeroAttributes, kZeroValues) != 1)
        passes.result = WORK_OFFSET_NO_MEMORY;
    if (chordsOut) *chordsOut = passes.chords;
    return passes.result;
}

int ApplyWorkOffset(WindowHandle owner, WorkModel* work, double distance, int direction)
{
    if (!HasArrays(work)) return WORK_OFFSET_NO_WORK;
    if (distance == 0.0) return 1;
    const double cells = std::ceil(std::fabs(distance) / work->pitch);
    int code = WORK_OFFSET_TOO_LARGE;
    WorkModel* result = &g_OffsetResultModel;
    if (cells >= 1.0 && cells <= double(INT32_MAX / 4)) {
        const int e = int(cells);
        code = PrepareOffsetResult(work, e, distance > 0.0, result);
        if (code == 1) {
            const uint64_t total = 3 * (uint64_t(work->rayCountZ) + work->rayCountX + work->rayCountY);
            BeginProgress(owner, 1, total, nullptr, 1, "オフセット中", "Offset");
            code = OffsetWorkModel(work, e, direction, distance, result);
            EndProgress();
            if (code != 1) {
                DestroyWorkModel(result);
                *result = WorkModel{};
            }
        }
    }
    if (code != 1) {
        ShowOffsetMessage(owner, code);
        return code;
    }
    // The corners become the whole grid box; the placement's inverse comes from the work.
    result->minCorner[0] = result->originX;
    result->minCorner[1] = result->originY;
    result->minCorner[2] = result->originZ;
    result->maxCorner[0] = result->originX + result->cellCountX * result->pitch;
    result->maxCorner[1] = result->originY + result->cellCountY * result->pitch;
    result->maxCorner[2] = result->originZ + result->cellCountZ * result->pitch;
    std::memcpy(result->inverseRotation, work->inverseRotation, sizeof work->inverseRotation);
    std::memcpy(result->inverseTranslation, work->inverseTranslation, sizeof work->inverseTranslation);
    result->hasPlacement = work->hasPlacement;
    DestroyWorkModel(work);
    *work = *result;
    *result = WorkModel{};
    MarkDexelStorageChanged();
    PublishDexelDirectionBlocks(work);
    if (work->changedBlocks) std::memset(work->changedBlocks, 1, size_t(work->blockCount));
    return 1;
}
