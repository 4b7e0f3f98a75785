// The XYZ-value cut: keep and remove together give the work back, faces on nodes, boxes spanning the
// grid, a turned work cut by a box in machine coordinates, and rays parallel to a face pair.
#include "work_model/edits/xyz_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/work_model/edits/edit_test_support.h"
#include "tests/work_model/work_surface_test_support.h"
#include "work_model/geometry.h"

namespace {

ImportFrame MachineFrame(double originX = 0, double originY = 0, double originZ = 0)
{
    ImportFrame frame{};
    for (int k : {0, 4, 8}) frame.rotation[k] = 1.0;
    frame.origin[0] = originX;
    frame.origin[1] = originY;
    frame.origin[2] = originZ;
    return frame;
}

// A 10 x 8 x 6 box at pitch 1 with a dimple and a slot: rays of one and of two intervals.
void MakeCutWork(WorkModel* work)
{
    const double box[6] = {0, 0, 0, 10, 8, 6};
    ASSERT_TRUE(MakeBoxWork(work, box, 1.0));
    const double centre[3] = {6.5, 3.5, 6.2};
    CutBall(work, centre, 2.6);
    const double slotLo[3] = {-1, 5.5, 2.2}, slotHi[3] = {11, 6.5, 3.6};
    CutBox(work, slotLo, slotHi);
}

int Cut(WorkModel* work, const double low[3], const double high[3], int remove, const ImportFrame& frame,
        int rotaryActive = 0)
{
    g_XyzCutRemoveInside = remove;
    for (int& flag : g_XyzCutSideFlags) flag = 1;
    GetWorkTransformFlags(work);
    return CutWorkByXyzValues(work, low, high, &frame, rotaryActive);
}

// Unites every ray of from into the same ray of into.
void UniteWorks(WorkModel* into, const WorkModel* from)
{
    for (int axis = 0; axis < 3; axis++) {
        const DexelFamily* f = GetFamilyAlongAxis(from, axis);
        DexelFamily* g = GetFamilyAlongAxis(into, axis);
        for (int d = 0; d < f->rayCount; d++) {
            double endPair2[2];
            const double* ends = GetDexelEndsForReading(d, f->capacity, f->counts, f->ends, endPair2);
            double endPair1[2];
            const double* own = GetDexelEndsForReading(d, g->capacity, g->counts, g->ends, endPair1);
            std::vector<double> ray(own, own + g->counts[d]);
            int n = g->counts[d];
            ray.resize(size_t(n + f->counts[d] + 2));
            for (int k = 0; k + 1 < f->counts[d]; k += 2) UniteDexelInterval(ray.data(), &n, ends[k], ends[k + 1]);
            const std::vector<uint8_t> zeros(size_t(n) + 1, 0);
            const std::vector<int32_t> values(size_t(n) + 1, 0);
            StoreDexel(d, g->capacity, g->counts, g->ends, g->attributes, g->values, ray.data(), zeros.data(),
                       values.data(), n);
        }
    }
}

TEST(CutWorkByXyzValues, KeepAndRemoveTogetherGiveTheWorkBack)
{
    struct Box {
        double low[3], high[3];
    };
    const Box boxes[] = {
        {{2.5, 1.2, -1.0}, {7.3, 5.6, 3.4}},  // reaches below the grid on Z
        {{-3.0, 0.4, 1.7}, {4.6, 9.5, 4.1}},  // beyond the grid on X (low) and Y (high)
        {{0.3, 0.3, 0.3}, {9.7, 7.7, 5.7}},   // within on every side
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.low[0]);
        ScopedWork original, kept, removed;
        MakeCutWork(&original.work);
        MakeCutWork(&kept.work);
        MakeCutWork(&removed.work);
        ASSERT_EQ(Cut(&kept.work, b.low, b.high, 0, MachineFrame()), 1);
        ASSERT_EQ(Cut(&removed.work, b.low, b.high, 1, MachineFrame()), 1);
        EXPECT_GT(CountDifferentRays(&kept.work, &original.work, 0), 0);
        EXPECT_GT(CountDifferentRays(&removed.work, &original.work, 0), 0);
        // Nothing kept lies outside the box, nothing removed lies strictly inside.
        double low[3], high[3];
        MaterialExtents(&kept.work, low, high);
        for (int k = 0; k < 3; k++) {
            EXPECT_GE(low[k], b.low[k]);
            EXPECT_LE(high[k], b.high[k]);
        }
        UniteWorks(&kept.work, &removed.work);
        EXPECT_EQ(CountDifferentRays(&kept.work, &original.work), 0);
    }
}

TEST(CutWorkByXyzValues, FacesOnNodesAndBoxesSpanningTheGrid)
{
    ScopedWork w;
    // Keep with min X on node 3: the Z- and Y-rays at X 3 stay and are trimmed along their own axes.
    MakeCutWork(&w.work);
    const double keepLow[3] = {3, 0.5, 0.5}, keepHigh[3] = {9.5, 7.5, 5.5};
    ASSERT_EQ(Cut(&w.work, keepLow, keepHigh, 0, MachineFrame()), 1);
    EXPECT_EQ(RayEnds(&w.work, 2, 3, 1), (std::vector<double>{0.5, 5.5}));
    EXPECT_EQ(RayEnds(&w.work, 1, 1, 3), (std::vector<double>{0.5, 7.5}));  // Y-ray (Z 1, X 3)
    EXPECT_TRUE(RayEnds(&w.work, 2, 2, 1).empty());
    DestroyWorkModel(&w.work);

    // Remove with min X on node 3: the rays at X 3 are not touched (strict test).
    MakeCutWork(&w.work);
    const double removeLow[3] = {3, 0.5, 0.5}, removeHigh[3] = {9.5, 7.5, 5.5};
    ASSERT_EQ(Cut(&w.work, removeLow, removeHigh, 1, MachineFrame()), 1);
    EXPECT_EQ(RayEnds(&w.work, 2, 3, 1), (std::vector<double>{0, 6}));
    EXPECT_EQ(RayEnds(&w.work, 2, 4, 1), (std::vector<double>{0, 0.5, 5.5, 6}));
    DestroyWorkModel(&w.work);

    // Remove with min X within 1e-7 of the first node: the rays at X 0 are cut as well.
    MakeCutWork(&w.work);
    const double edgeLow[3] = {5e-8, 0.5, 0.5}, edgeHigh[3] = {9.5, 7.5, 5.5};
    ASSERT_EQ(Cut(&w.work, edgeLow, edgeHigh, 1, MachineFrame()), 1);
    EXPECT_EQ(RayEnds(&w.work, 2, 0, 1), (std::vector<double>{0, 0.5, 5.5, 6}));
    EXPECT_EQ(RayEnds(&w.work, 0, 1, 1), (std::vector<double>{9.5, 10}));  // X-ray (Y 1, Z 1)
    DestroyWorkModel(&w.work);

    // Remove a box spanning the whole grid: everything goes.
    MakeCutWork(&w.work);
    const double allLow[3] = {0, 0, 0}, allHigh[3] = {10, 8, 6};
    ASSERT_EQ(Cut(&w.work, allLow, allHigh, 1, MachineFrame()), 1);
    for (int axis = 0; axis < 3; axis++) {
        const DexelFamily* f = GetFamilyAlongAxis(&w.work, axis);
        for (int d = 0; d < f->rayCount; d++) ASSERT_EQ(f->counts[d], 0) << axis << " " << d;
    }
    DestroyWorkModel(&w.work);

    // Remove a box spanning X and Y but not Z: the Z-rays lose [1.5, 4.5]; X- and Y-rays strictly
    // between are emptied, those outside stay.
    MakeCutWork(&w.work);
    const double layerLow[3] = {-1, -1, 1.5}, layerHigh[3] = {11, 9, 4.5};
    ASSERT_EQ(Cut(&w.work, layerLow, layerHigh, 1, MachineFrame()), 1);
    EXPECT_EQ(RayEnds(&w.work, 2, 1, 1), (std::vector<double>{0, 1.5, 4.5, 6}));
    EXPECT_TRUE(RayEnds(&w.work, 0, 1, 2).empty());
    EXPECT_TRUE(RayEnds(&w.work, 1, 4, 1).empty());
    EXPECT_EQ(RayEnds(&w.work, 0, 1, 1), (std::vector<double>{0, 10}));
    EXPECT_EQ(RayEnds(&w.work, 1, 5, 1), (std::vector<double>{0, 8}));
}

// A work turned 90 degrees about Z and placed at (20, 10, 0), cut by a box typed in machine
// coordinates while G54 is not zero, equals the unturned work cut by that box turned by hand: the
// work coordinate system plays no part in machine coordinates.
TEST(CutWorkByXyzValues, TurnedWorkCutInMachineCoordinatesEqualsTheBoxTurnedByHand)
{
    const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 20, 10, 0};
    const double inverse[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const double machineLow[3] = {13.3, 11.6, 1.2}, machineHigh[3] = {18.7, 16.1, 4.8};
    // The box by hand: each corner into the work's frame, then the smallest and largest values.
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (int corner = 0; corner < 8; corner++) {
        const double p[3] = {(corner & 1 ? machineHigh : machineLow)[0] - 20,
                             (corner & 2 ? machineHigh : machineLow)[1] - 10,
                             (corner & 4 ? machineHigh : machineLow)[2] - 0};
        double q[3];
        RotateVector(inverse, p, q);
        for (int k = 0; k < 3; k++) {
            low[k] = std::min(low[k], q[k]);
            high[k] = std::max(high[k], q[k]);
        }
    }
    const ImportFrame g54 = MachineFrame(5, 7, -3);
    for (int remove : {0, 1}) {
        SCOPED_TRACE(remove);
        ScopedWork turned, plain;
        const double box[6] = {0, 0, 0, 10, 8, 6};
        turned.work.undoLevels = 1;
        ASSERT_EQ(CreateBoxWork(&turned.work, box, placement, 1.0), 1);
        ASSERT_TRUE(MakeBoxWork(&plain.work, box, 1.0));
        const double centre[3] = {4.5, 3.5, 6.2};
        CutBall(&turned.work, centre, 2.6);
        CutBall(&plain.work, centre, 2.6);
        ASSERT_EQ(Cut(&turned.work, machineLow, machineHigh, remove, g54), 1);
        EXPECT_EQ(g_CutWorkRotated, 1);
        ASSERT_EQ(Cut(&plain.work, low, high, remove, MachineFrame()), 1);
        EXPECT_EQ(g_CutWorkRotated, 0);
        EXPECT_EQ(CountDifferentRays(&turned.work, &plain.work), 0);
    }
}

TEST(CutWorkByXyzValues, PlanePathRayParallelToAFacePair)
{
    // A box turned about X by 30 degrees in work coordinates on a table: the plane path. X-rays run
    // parallel to the X faces; one outside their slab is emptied by keep and left by remove.
    const double box[6] = {0, 0, 0, 10, 8, 6};
    ImportFrame frame = MachineFrame();
    frame.inWorkCoordinates = 1;
    const double c = std::cos(3.14159265358979323846 / 6), s = std::sin(3.14159265358979323846 / 6);
    const double rotation[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    std::copy(rotation, rotation + 9, frame.rotation);
    const double low[3] = {2.5, 1.5, 1.5}, high[3] = {7.5, 5.5, 3.5};
    for (int remove : {0, 1}) {
        ScopedWork w;
        ASSERT_TRUE(MakeBoxWork(&w.work, box, 1.0));
        ASSERT_EQ(Cut(&w.work, low, high, remove, frame, 1), 1);
        const std::vector<double> farRay = RayEnds(&w.work, 0, 1, 1);  // Y 1, Z 1: below the turned box
        const std::vector<double> whole = {0, 10}, none;
        EXPECT_EQ(farRay, remove ? whole : none);
        // An X-ray through the box's middle loses (keeps) [2.5, 7.5] exactly: its faces are normal to X.
        const std::vector<double> middle = RayEnds(&w.work, 0, 2, 3);  // Y 2, Z 3
        EXPECT_EQ(middle, remove ? (std::vector<double>{0, 2.5, 7.5, 10}) : (std::vector<double>{2.5, 7.5}));
    }
}

}  // namespace
