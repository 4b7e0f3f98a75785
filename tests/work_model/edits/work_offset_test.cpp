// The work offset: the shapes' rays, the Minkowski volume of a grown box and its way back, the gathered
// passes against a store per chord, and the failures that leave the work as it was.
#include "work_model/edits/work_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ui/message_box.h"
#include "tests/work_model/edits/edit_test_support.h"
#include "tests/work_model/work_surface_test_support.h"
#include "work_model/edits/model_copy.h"
#include "work_model/files/work_files.h"

namespace {

const double kOrigin[3] = {0, 0, 0};

TEST(ApplyWorkOffset, BallAroundOneZRayReachesItsNeighboursAndTheCrossingRays)
{
    // Pitch 1, distance 1: only the Z-ray (1, 1) holds material, [0, 10].
    ScopedWork w;
    const int nodes[3] = {3, 3, 11};
    ASSERT_TRUE(MakeEmptyWork(&w.work, nodes, 1.0, kOrigin));
    SetRay(&w.work, 2, 1, 1, {0, 10}, 0x35, 12);
    ASSERT_EQ(ApplyWorkOffset(nullptr, &w.work, 1.0, OFFSET_NORMAL), 1);
    WorkModel& r = w.work;
    ASSERT_EQ(r.nodeCountX, 5);
    ASSERT_EQ(r.nodeCountZ, 13);
    EXPECT_EQ(r.originX, -1.0);
    EXPECT_EQ(g_OffsetResultModel.nodeCountX, 0);
    EXPECT_EQ(RayEnds(&r, 2, 2, 2), (std::vector<double>{-1, 11}));
    EXPECT_EQ(RayAttributes(&r, 2, 2, 2), (std::vector<uint8_t>{0, 0}));
    const int beside[4][2] = {{1, 2}, {3, 2}, {2, 1}, {2, 3}};
    for (const auto& n : beside)
        EXPECT_EQ(RayEnds(&r, 2, n[0], n[1]), (std::vector<double>{0, 10})) << n[0] << ", " << n[1];
    EXPECT_TRUE(RayEnds(&r, 2, 1, 1).empty());
    EXPECT_TRUE(RayEnds(&r, 2, 3, 3).empty());
    // X-rays (Y index 2) and Y-rays (X index 2) at Z nodes 0 to 10: [x - 1, x + 1] around the ray.
    for (int k = 0; k < 13; k++) {
        const std::vector<double> expected = k >= 1 && k <= 11 ? std::vector<double>{0, 2} : std::vector<double>{};
        EXPECT_EQ(RayEnds(&r, 0, 2, k), expected) << k;
        EXPECT_EQ(RayEnds(&r, 1, k, 2), expected) << k;
        EXPECT_TRUE(RayEnds(&r, 0, 1, k).empty()) << k;  // h = 0 one cell beside: nothing
    }
    // The corners are the whole grid box.
    EXPECT_EQ(r.minCorner[2], -1.0);
    EXPECT_EQ(r.maxCorner[2], 11.0);
}

TEST(ApplyWorkOffset, VerticalSegmentStretchesZCopiesLayersAndFillsTheRest)
{
    // A box whose top (4.6) lies between nodes: its X- and Y-rays sit at Z 0 to 4.
    struct Case {
        double distance;
        int e;
        double zRay[2];
        double lowestLayer, highestLayer;  // Z of the X- and Y-rays that hold material afterwards
    };
    const Case cases[] = {
        // e = 3: two layers copied each way (-2 to 6); the fill adds Z 7, which the Z-rays reach.
        {2.5, 3, {-2.5, 7.1}, -2.0, 7.0},
        // Below the pitch: no layer is copied; the fill alone gives Z 5 its rays.
        {0.5, 1, {-0.5, 5.1}, 0.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        ScopedWork w;
        const double box[6] = {0, 0, 0, 4, 4, 4.6};
        ASSERT_TRUE(MakeBoxWork(&w.work, box, 1.0));
        ASSERT_EQ(ApplyWorkOffset(nullptr, &w.work, c.distance, OFFSET_Z), 1);
        WorkModel& r = w.work;
        ASSERT_EQ(r.nodeCountX, 5 + 2 * c.e);
        EXPECT_EQ(RayEnds(&r, 2, c.e + 2, c.e + 2), (std::vector<double>{c.zRay[0], c.zRay[1]}));
        EXPECT_TRUE(RayEnds(&r, 2, c.e - 1, c.e + 2).empty());  // no growth sideways
        for (int k = 0; k < r.nodeCountZ; k++) {
            const double z = r.coordinatesZ[k];
            const std::vector<double> layer =
                z >= c.lowestLayer && z <= c.highestLayer ? std::vector<double>{0, 4} : std::vector<double>{};
            EXPECT_EQ(RayEnds(&r, 0, c.e + 2, k), layer) << z;
            EXPECT_EQ(RayEnds(&r, 1, k, c.e + 2), layer) << z;
        }
    }
}

TEST(ApplyWorkOffset, HorizontalDiscAddsNothingAboveOrBelowTheMaterial)
{
    ScopedWork w;
    const double box[6] = {0, 0, 0, 10, 10, 10};
    ASSERT_TRUE(MakeBoxWork(&w.work, box, 1.0));
    ASSERT_EQ(ApplyWorkOffset(nullptr, &w.work, 1.5, OFFSET_HORIZON), 1);
    WorkModel& r = w.work;
    double low[3], high[3];
    MaterialExtents(&r, low, high);
    EXPECT_EQ(low[2], 0.0);
    EXPECT_EQ(high[2], 10.0);
    // One cell beside the face the disc's chord is sqrt(1.5^2 - 1) on each side; the diagonal Z-ray
    // (q = 0.25) holds the material's height unchanged.
    const double h = std::sqrt(2.25 - 1.0);
    EXPECT_EQ(RayEnds(&r, 0, 1, 7), (std::vector<double>{-h, 10 + h}));  // y = -1, z = 5
    EXPECT_EQ(RayEnds(&r, 2, 1, 1), (std::vector<double>{0, 10}));       // x = y = -1
    EXPECT_TRUE(RayEnds(&r, 2, 0, 2).empty());                           // x = -2, y = 0: beyond the disc
}

TEST(ApplyWorkOffset, ShrinkingPeelsABallFromEverySurface)
{
    ScopedWork w, wall;
    const double box[6] = {0, 0, 0, 10, 10, 10};
    ASSERT_TRUE(MakeBoxWork(&w.work, box, 1.0));
    ASSERT_EQ(ApplyWorkOffset(nullptr, &w.work, -1.0, OFFSET_NORMAL), 1);
    EXPECT_EQ(w.work.nodeCountX, 11);  // the same grid
    EXPECT_EQ(RayEnds(&w.work, 2, 5, 5), (std::vector<double>{1, 9}));
    EXPECT_EQ(RayEnds(&w.work, 2, 1, 5), (std::vector<double>{1, 9}));  // one cell beside the face: q = 0
    EXPECT_TRUE(RayEnds(&w.work, 2, 0, 5).empty());                     // on the face

    // More than half a wall's thickness removes the wall.
    const double thin[6] = {0, 0, 0, 1, 4, 4};
    ASSERT_TRUE(MakeBoxWork(&wall.work, thin, 0.5));
    ASSERT_EQ(ApplyWorkOffset(nullptr, &wall.work, -0.6, OFFSET_NORMAL), 1);
    for (int axis = 0; axis < 3; axis++) {
        const DexelFamily* f = GetFamilyAlongAxis(&wall.work, axis);
        for (int d = 0; d < f->rayCount; d++) ASSERT_EQ(f->counts[d], 0) << axis << " " << d;
    }
}

TEST(ApplyWorkOffset, DistanceZeroLeavesTheWork)
{
    ScopedWork w;
    const double box[6] = {0, 0, 0, 2, 2, 2};
    ASSERT_TRUE(MakeBoxWork(&w.work, box, 0.5));
    const int32_t* counts = w.work.familyZ.counts;
    EXPECT_EQ(ApplyWorkOffset(nullptr, &w.work, 0.0, OFFSET_NORMAL), 1);
    EXPECT_EQ(w.work.familyZ.counts, counts);
    EXPECT_EQ(w.work.nodeCountX, 5);
}

// The 10 mm cube grown by a ball of 2 at pitch 0.2 holds the Minkowski volume
// 1000 + 6 * 100 * 2 + 12 * 10 * pi * 4 / 4 + 4 / 3 * pi * 8 = 2610.5; shrunk by 2 it is the cube again.
TEST(ApplyWorkOffset, GrownCubeHoldsTheMinkowskiVolumeAndShrinksBack)
{
    ScopedWork w;
    const double box[6] = {0, 0, 0, 10, 10, 10};
    ASSERT_TRUE(MakeBoxWork(&w.work, box, 0.2));
    ASSERT_EQ(ApplyWorkOffset(nullptr, &w.work, 2.0, OFFSET_NORMAL), 1);
    const double pi = 3.14159265358979323846;
    const double minkowski = 1000 + 1200 + 120 * pi + 4.0 / 3.0 * pi * 8;
    EXPECT_NEAR(MeasureRayVolume(&w.work), minkowski, minkowski * 0.01);
    double low[3], high[3];
    MaterialExtents(&w.work, low, high);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(low[k], -2.0, 1e-9);
        EXPECT_NEAR(high[k], 12.0, 1e-9);
    }
    ASSERT_EQ(ApplyWorkOffset(nullptr, &w.work, -2.0, OFFSET_NORMAL), 1);
    MaterialExtents(&w.work, low, high);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(low[k], 0.0, 0.2) << k;
        EXPECT_NEAR(high[k], 10.0, 0.2) << k;
    }
}

// --- The gathered passes against a read, union (or subtraction) and store per chord ---------------------

struct ReferenceFamily {
    int nodes[3];  // along a, b, w
    std::vector<std::vector<double>> rays;
};

const int kAxes[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}};  // family along axis: a, b, w

void ReadReference(const WorkModel* work, int axis, ReferenceFamily* family)
{
    for (int k = 0; k < 3; k++) family->nodes[k] = GetNodeCountAlongAxis(work, kAxes[axis][k]);
    family->rays.assign(size_t(family->nodes[0]) * size_t(family->nodes[1]), {});
    for (int b = 0; b < family->nodes[1]; b++)
        for (int a = 0; a < family->nodes[0]; a++)
            family->rays[size_t(a + b * family->nodes[0])] = RayEnds(work, axis, a, b);
}

void UniteOne(std::vector<double>* ray, double a, double b)
{
    int n = int(ray->size());
    ray->resize(ray->size() + 2);
    UniteDexelInterval(ray->data(), &n, a, b);
    ray->resize(size_t(n));
}

void SubtractOne(std::vector<double>* ray, double a, double b)
{
    int n = int(ray->size());
    ray->resize(ray->size() + 2);
    SubtractPlainInterval(ray->data(), &n, a, b);
    ray->resize(size_t(n));
}

// The ball offset as written: per source ray, per interval (or end), per result ray reached, one union
// (or subtraction) into that ray. source and result families are given per axis.
void ReferenceBallOffset(const WorkModel* source, const WorkModel* resultGrid, double distance, int e,
                         ReferenceFamily result[3])
{
    const double p = source->pitch, r = std::fabs(distance);
    const int shift = distance > 0 ? e : 0;
    for (int axis : {2, 1, 0}) {
        const int sa = kAxes[axis][0], sb = kAxes[axis][1], sw = kAxes[axis][2];
        const int nA = GetNodeCountAlongAxis(source, sa), nB = GetNodeCountAlongAxis(source, sb);
        const double* resultA = GetNodeCoordinatesAlongAxis(resultGrid, sa);
        const double* resultB = GetNodeCoordinatesAlongAxis(resultGrid, sb);
        const double* resultW = GetNodeCoordinatesAlongAxis(resultGrid, sw);
        const int lastW = GetNodeCountAlongAxis(resultGrid, sw) - 1;
        ReferenceFamily& same = result[axis];
        ReferenceFamily& alongA = result[sa];  // B: rays along the source's first cross axis
        ReferenceFamily& alongB = result[sb];  // C: along its second
        for (int pass = 0; pass < 3; pass++) {
            for (int b = 0; b < nB; b++) {
                for (int a = 0; a < nA; a++) {
                    const DexelFamily* f = GetFamilyAlongAxis(source, axis);
                    const int d = RayIndex(source, axis, a, b);
                    double endPair1[2];
                    const double* ends = GetDexelEndsForReading(d, f->capacity, f->counts, f->ends, endPair1);
                    const int step = distance > 0 ? 2 : 1;
                    for (int i = 0; i < f->counts[d]; i += step) {
                        const double s = ends[i], t = ends[i + step - 1];
                        if (pass == 0) {
                            for (int db = -e; db <= e; db++) {
                                for (int da = -e; da <= e; da++) {
                                    const int ra = a + shift + da, rb = b + shift + db;
                                    if (ra < 0 || rb < 0 || ra >= same.nodes[0] || rb >= same.nodes[1]) continue;
                                    const double x = da * p, y = db * p;
                                    const double q = r * r - x * x - y * y;
                                    std::vector<double>& ray = same.rays[size_t(ra + rb * same.nodes[0])];
                                    if (distance > 0 && q >= 0) UniteOne(&ray, s - std::sqrt(q), t + std::sqrt(q));
                                    if (distance <= 0 && q > 0 && !ray.empty())
                                        SubtractOne(&ray, s - std::sqrt(q), s + std::sqrt(q));
                                }
                            }
                            continue;
                        }
                        const double kLow = std::max(0.0, std::trunc((s - r - resultW[0]) / p));
                        const double kHigh = std::min(double(lastW), std::ceil((t + r - resultW[0]) / p));
                        for (int k = int(kLow); k <= int(kHigh); k++) {
                            const double wk = resultW[k];
                            const double dw = distance > 0 ? (wk >= s && wk <= t ? 0.0
                                                              : wk > t           ? wk - t
                                                                                 : s - wk)
                                                           : wk - s;
                            for (int dd = -e; dd <= e; dd++) {
                                const double off = dd * p;
                                const double q =
                                    distance > 0 ? r * r - off * off - dw * dw : r * r - dw * dw - off * off;
                                if (distance > 0 ? !(q >= 0) : !(q > 0)) continue;
                                const double h = std::sqrt(q);
                                std::vector<double>* ray;
                                double centre;
                                if (pass == 1) {  // result (b', k) along S's first cross axis
                                    const int u = b + shift + dd;
                                    if (u < 0 || u >= alongA.nodes[0]) continue;
                                    ray = &alongA.rays[size_t(u + k * alongA.nodes[0])];
                                    centre = resultA[a + shift];
                                } else {  // result (k, a') along its second
                                    const int u = a + shift + dd;
                                    if (u < 0 || u >= alongB.nodes[1]) continue;
                                    ray = &alongB.rays[size_t(k + u * alongB.nodes[0])];
                                    centre = resultB[b + shift];
                                }
                                if (distance > 0)
                                    UniteOne(ray, centre - h, centre + h);
                                else if (!ray->empty())
                                    SubtractOne(ray, centre - h, centre + h);
                            }
                        }
                    }
                }
            }
        }
    }
    for (int axis = 0; axis < 3; axis++) {
        const double origin = GetNodeCoordinatesAlongAxis(resultGrid, axis)[0];
        for (std::vector<double>& ray : result[axis].rays) {
            std::vector<double> merged(ray.size());
            int n = 0;
            MergeIntervalsInSameCell(ray.data(), int(ray.size()), p, origin, merged.data(), &n);
            merged.resize(size_t(n));
            ray = merged;
        }
    }
}

TEST(OffsetWorkModel, GatheredPassesGiveTheRaysOfAStorePerChord)
{
    // A cut work with pockets, dimples and rays of several intervals.
    ScopedWork w;
    const double box[6] = {0, 0, 0, 6, 5, 4};
    ASSERT_TRUE(MakeBoxWork(&w.work, box, 0.5));
    const double pocketLo[3] = {1.2, 1.1, 1.3}, pocketHi[3] = {4.7, 3.9, 9};
    CutBox(&w.work, pocketLo, pocketHi);
    const double slotLo[3] = {-1, 2.2, 0.6}, slotHi[3] = {9, 2.9, 2.2};
    CutBox(&w.work, slotLo, slotHi);
    const double centre[3] = {5.1, 0.7, 4.2};
    CutBall(&w.work, centre, 1.4);
    for (double distance : {1.3, 0.5, -0.7, -0.4}) {
        SCOPED_TRACE(distance);
        const int e = int(std::ceil(std::fabs(distance) / 0.5));
        const int margin = distance > 0 ? e : 0;
        ScopedWork result;
        const int nodes[3] = {w.work.nodeCountX + 2 * margin, w.work.nodeCountY + 2 * margin,
                              w.work.nodeCountZ + 2 * margin};
        const double origin[3] = {-margin * 0.5, -margin * 0.5, -margin * 0.5};
        ASSERT_TRUE(MakeEmptyWork(&result.work, nodes, 0.5, origin));
        ASSERT_EQ(CopyModelWithMargin(&w.work, margin, &result.work), 1);
        ReferenceFamily expected[3];
        for (int axis = 0; axis < 3; axis++) ReadReference(&result.work, axis, &expected[axis]);
        ReferenceBallOffset(&w.work, &result.work, distance, e, expected);
        uint64_t chords = 0;
        ASSERT_EQ(OffsetWorkModel(&w.work, e, OFFSET_NORMAL, distance, &result.work, &chords), 1);
        EXPECT_GT(chords, 0u);
        int different = 0;
        for (int axis = 0; axis < 3; axis++) {
            const ReferenceFamily& f = expected[axis];
            for (int b = 0; b < f.nodes[1]; b++)
                for (int a = 0; a < f.nodes[0]; a++)
                    if (RayEnds(&result.work, axis, a, b) != f.rays[size_t(a + b * f.nodes[0])] && different++ < 3)
                        ADD_FAILURE() << "axis " << axis << " ray " << a << ", " << b;
        }
        EXPECT_EQ(different, 0);
    }
}

// --- The work stays as it was when the offset cannot be made -------------------------------------------

TEST(ApplyWorkOffset, FailuresLeaveTheWorkWithAMessage)
{
    struct Case {
        const char* what;
        int expected;
    };
    const Case cases[] = {{"memory limit", WORK_OFFSET_TOO_LARGE},
                          {"allocation", WORK_OFFSET_NO_MEMORY},
                          {"huge distance", WORK_OFFSET_TOO_LARGE},
                          {"ray too long", WORK_OFFSET_RAY_TOO_LONG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedWork w;
        const std::string what = c.what;
        double distance = 1.0;
        int direction = OFFSET_NORMAL;
        if (what == "ray too long") {
            // A Z-ray of 5000 intervals beside one whose interval lies in one of its gaps: the disc
            // gives the second ray all 5000 intervals and its own.
            const int nodes[3] = {3, 3, 10001};
            ASSERT_TRUE(MakeEmptyWork(&w.work, nodes, 1.0, kOrigin));
            std::vector<double> many;
            for (int i = 0; i < 5000; i++) {
                many.push_back(2.0 * i);
                many.push_back(2.0 * i + 1);
            }
            SetRay(&w.work, 2, 1, 1, many);
            SetRay(&w.work, 2, 2, 1, {1.2, 1.8});
            direction = OFFSET_HORIZON;
        } else {
            const double box[6] = {0, 0, 0, 4, 4, 4};
            ASSERT_TRUE(MakeBoxWork(&w.work, box, 0.5));
        }
        if (what == "memory limit") SetWorkFileMemoryLimitForTest(GetWorkMemorySize(&w.work) + 1000);
        if (what == "allocation") SetWorkAllocationFailureForTest(-6, 0);
        if (what == "huge distance") distance = 1e300;
        const int32_t* counts = w.work.familyZ.counts;
        const int nodesX = w.work.nodeCountX;
        const std::vector<double> before = RayEnds(&w.work, 2, 2, 1);
        ClearShownMessageBoxes();
        EXPECT_EQ(ApplyWorkOffset(nullptr, &w.work, distance, direction), c.expected);
        SetWorkFileMemoryLimitForTest(0);
        SetWorkAllocationFailureForTest(0, 0);
        EXPECT_EQ(w.work.familyZ.counts, counts);
        EXPECT_EQ(w.work.nodeCountX, nodesX);
        EXPECT_EQ(RayEnds(&w.work, 2, 2, 1), before);
        EXPECT_EQ(g_OffsetResultModel.nodeCountX, 0);
        EXPECT_EQ(g_OffsetResultModel.familyZ.counts, nullptr);
        EXPECT_EQ(CountShownMessageBoxes(), 1);
    }
}

}  // namespace
