// The copy of a work into a wider grid and the merge of gaps that lie within one cell.
#include "work_model/edits/model_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/work_model/edits/edit_test_support.h"

namespace {

TEST(MergeIntervalsInSameCell, GapsWithoutANodeCloseAndGapsWithOneStay)
{
    struct Case {
        std::vector<double> ends, merged;
    };
    const Case cases[] = {
        {{0, 2.3, 2.6, 5}, {0, 5}},            // the gap lies in cell 2
        {{0, 2.3, 3.2, 5}, {0, 2.3, 3.2, 5}},  // node 3 lies in the gap
        {{0, 2.3, 3, 5}, {0, 5}},              // the entry is node 3, the first node above the exit
        {{0, 2, 3, 5}, {0, 5}},                // exit on node 2, entry on node 3: no node strictly between
        {{0, 2, 2, 5}, {0, 2, 2, 5}},          // touching at node 2
        {{0, 2.5, 2.5, 5}, {0, 5}},            // touching inside cell 2
        {{0.5, 7.5}, {0.5, 7.5}},              // one interval
        // Each gap is decided by its own two ends, also after a merge.
        {{0, 1.2, 1.5, 3.5, 3.7, 4.1, 6, 7}, {0, 4.1, 6, 7}},
    };
    for (const Case& c : cases) {
        std::vector<double> out(c.ends.size());
        int n = -1;
        MergeIntervalsInSameCell(c.ends.data(), int(c.ends.size()), 1.0, 0.0, out.data(), &n);
        out.resize(size_t(n));
        EXPECT_EQ(out, c.merged) << c.ends[1] << " " << c.ends[2];
    }
    // The node positions follow the ray's first node coordinate and the pitch.
    const double ends[4] = {10.0, 10.9, 11.1, 12.0};
    double out[4];
    int n = 0;
    MergeIntervalsInSameCell(ends, 4, 0.5, 0.25, out, &n);  // nodes 10.75, 11.25: none in (10.9, 11.1)
    EXPECT_EQ(n, 2);
    MergeIntervalsInSameCell(ends, 4, 0.5, 0.0, out, &n);  // node 11.0 lies in the gap
    EXPECT_EQ(n, 4);
}

TEST(MergeModelIntervals, RewritesOnlyRaysThatLostAGap)
{
    ScopedWork w;
    const int nodes[3] = {3, 3, 8};
    const double origin[3] = {0, 0, 0};
    ASSERT_TRUE(MakeEmptyWork(&w.work, nodes, 1.0, origin));
    SetRay(&w.work, 2, 1, 1, {0, 2.3, 2.6, 5}, 0x31, 77);  // merged
    SetRay(&w.work, 2, 2, 1, {0, 2.3, 3.2, 5}, 0x31, 77);  // kept as it is
    const uint8_t zeroAttributes[DEXEL_MAX_ENDS] = {};
    const int32_t zeroValues[DEXEL_MAX_ENDS] = {};
    ASSERT_EQ(MergeModelIntervals(&w.work, zeroAttributes, zeroValues), 1);
    EXPECT_EQ(RayEnds(&w.work, 2, 1, 1), (std::vector<double>{0, 5}));
    EXPECT_EQ(RayAttributes(&w.work, 2, 1, 1), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(RayEnds(&w.work, 2, 2, 1), (std::vector<double>{0, 2.3, 3.2, 5}));
    EXPECT_EQ(RayAttributes(&w.work, 2, 2, 1), (std::vector<uint8_t>(4, 0x31)));
}

TEST(CopyModelWithMargin, PutsEveryRayMarginCellsInAndRefusesASmallerGrid)
{
    ScopedWork source, destination, small;
    const int nodes[3] = {4, 5, 6};
    const double origin[3] = {1, 2, 3};
    ASSERT_TRUE(MakeEmptyWork(&source.work, nodes, 0.5, origin));
    // A long ray (separate arrays) and short ones, with their attributes and values.
    std::vector<double> many;
    for (int k = 0; k < 12; k++) many.push_back(3.0 + 0.2 * k);
    SetRay(&source.work, 2, 0, 0, many, 0x25, -4);
    SetRay(&source.work, 0, 4, 5, {1.0, 2.5}, 0x10, 9);
    SetRay(&source.work, 1, 5, 3, {2.0, 3.5}, 0x01, 3);
    const int wide[3] = {10, 11, 12};
    const double wideOrigin[3] = {1 - 1.5, 2 - 1.5, 3 - 1.5};
    ASSERT_TRUE(MakeEmptyWork(&destination.work, wide, 0.5, wideOrigin));
    ASSERT_EQ(CopyModelWithMargin(&source.work, 3, &destination.work), 1);
    EXPECT_EQ(RayEnds(&destination.work, 2, 3, 3), many);
    EXPECT_EQ(RayAttributes(&destination.work, 2, 3, 3), std::vector<uint8_t>(12, 0x25));
    EXPECT_EQ(GetDexelValuesPointer(RayIndex(&destination.work, 2, 3, 3), destination.work.familyZ.capacity,
                                    destination.work.familyZ.counts, destination.work.familyZ.ends,
                                    destination.work.familyZ.values)[11],
              -4);
    EXPECT_EQ(RayEnds(&destination.work, 0, 7, 8), (std::vector<double>{1.0, 2.5}));
    EXPECT_EQ(RayEnds(&destination.work, 1, 8, 6), (std::vector<double>{2.0, 3.5}));
    EXPECT_TRUE(RayEnds(&destination.work, 2, 0, 0).empty());

    // One node short on Z, another pitch, or a negative margin: nothing is copied.
    const int narrow[3] = {10, 11, 11};
    ASSERT_TRUE(MakeEmptyWork(&small.work, narrow, 0.5, wideOrigin));
    EXPECT_EQ(CopyModelWithMargin(&source.work, 3, &small.work), 0);
    EXPECT_TRUE(RayEnds(&small.work, 2, 3, 3).empty());
    destination.work.pitch = 0.25;
    EXPECT_EQ(CopyModelWithMargin(&source.work, 0, &destination.work), 0);
    destination.work.pitch = 0.5;
    EXPECT_EQ(CopyModelWithMargin(&source.work, -1, &destination.work), 0);
}

}  // namespace
