// Removal of a cut interval from one ray: the reach of 1e-9, splitting, the short-cut (sliver)
// rule, colours and tags of new ends, the removed volume and the reported pieces.
#include "simulation/kernel/cut_interval_subtraction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixed storage for up to 16 ends. Attributes and tags run parallel to the ends, and count says
// how many ends are in use. Ends pair up as start and end of each interval.
struct Ray {
    double ends[16];
    uint8_t attributes[16];
    int32_t tags[16];
    int count;
};

// End k gets attribute 0x10+k and tag 100+k, so a test can see which original end survived and
// where it moved. For example, end 9 keeps 0x15 and 105 after it drops from index 5 to index 3.
Ray MakeRay(std::vector<double> ends)
{
    Ray ray{};
    ray.count = int(ends.size());
    for (int k = 0; k < ray.count; k++) {
        ray.ends[k] = ends[k];
        ray.attributes[k] = uint8_t(0x10 + k);
        ray.tags[k] = 100 + k;
    }
    return ray;
}

// Twelve nodes at unit spacing, passed with spacing 1.0 and count 12. The short-cut tests put a
// cut and an interval end inside the same cell, between nodes 4 and 5.
const double kNodes[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The first entry marks the end a cut's start creates, the second the end at the cut's end. The
// same split applies to kTag: -12 then 12.
const uint8_t kColour[2] = {0x31, 0x40};
const int32_t kTag[2] = {-12, 12};

struct Result {
    double volume;
    double pieces[16];
    int pieceEnds;
};

// Volume is the removed length times area. A cut from 4 to 6 with area 0.25 gives 0.5. The ends of
// every removed piece go to pieces, and pieceEnds holds how many there are.
Result Cut(Ray* ray, double c, double e, double area = 1.0)
{
    Result r{};
    SubtractCutIntervalFromDexel(ray->ends, ray->attributes, ray->tags, &ray->count, 1.0, 12, kNodes, area, &r.volume,
                                 r.pieces, &r.pieceEnds, c, e, kColour, kTag);
    return r;
}

std::vector<double> Ends(const Ray& ray) { return std::vector<double>(ray.ends, ray.ends + ray.count); }

TEST(SubtractCutIntervalFromDexel, CutReachingAnEndWithinTheToleranceTakesTheWholeInterval)
{
    Ray ray = MakeRay({0, 10});
    // 10-5e-10 lies within 1e-9 of the end at 10, so the whole interval goes. The volume is 10,
    // not 10-5e-10.
    Result r = Cut(&ray, -1, 10 - 5e-10);
    EXPECT_EQ(ray.count, 0);
    ASSERT_EQ(r.pieceEnds, 2);
    EXPECT_EQ(r.pieces[0], 0);
    EXPECT_EQ(r.pieces[1], 10);
    EXPECT_DOUBLE_EQ(r.volume, 10);
}

TEST(SubtractCutIntervalFromDexel, CutAcrossNodesSplitsWithColoursAndTags)
{
    Ray ray = MakeRay({0, 10});
    Result r = Cut(&ray, 4, 6, 0.25);
    EXPECT_EQ(Ends(ray), (std::vector<double>{0, 4, 6, 10}));
    EXPECT_EQ(ray.attributes[0], 0x10);
    EXPECT_EQ(ray.attributes[1], 0x31);
    EXPECT_EQ(ray.attributes[2], 0x40);
    EXPECT_EQ(ray.attributes[3], 0x11);
    EXPECT_EQ(ray.tags[1], -12);
    EXPECT_EQ(ray.tags[2], 12);
    EXPECT_EQ(ray.tags[3], 101);
    EXPECT_DOUBLE_EQ(r.volume, 2 * 0.25);
    EXPECT_EQ(r.pieceEnds, 2);
}

TEST(SubtractCutIntervalFromDexel, ShortCutInTheCellOfAnEndTrimsInsteadOfSplitting)
{
    Ray ray = MakeRay({0, 4.7});
    // The cut (4.2 to 4.4) and the end at 4.7 share the cell from 4 to 5. The interval is trimmed
    // to 4.2, and the reported piece runs to 4.7.
    Result r = Cut(&ray, 4.2, 4.4);
    EXPECT_EQ(Ends(ray), (std::vector<double>{0, 4.2}));
    EXPECT_EQ(ray.attributes[1], 0x31);
    EXPECT_EQ(ray.tags[1], -12);
    ASSERT_EQ(r.pieceEnds, 2);
    EXPECT_EQ(r.pieces[0], 4.2);
    EXPECT_EQ(r.pieces[1], 4.7);
    EXPECT_NEAR(r.volume, 0.2, 1e-12);  // the cut's length, not the trimmed one

    // The start in the cut's cell: the interval starts at the cut's end instead.
    Ray upper = MakeRay({4.1, 9});
    Result u = Cut(&upper, 4.3, 4.6);
    EXPECT_EQ(Ends(upper), (std::vector<double>{4.6, 9}));
    EXPECT_EQ(upper.attributes[0], 0x40);
    EXPECT_EQ(u.pieces[0], 4.1);
    EXPECT_EQ(u.pieces[1], 4.6);
    EXPECT_NEAR(u.volume, 0.3, 1e-12);

    // Neither end in the cell: a real split.
    Ray middle = MakeRay({0, 9});
    Cut(&middle, 4.3, 4.6);
    EXPECT_EQ(Ends(middle), (std::vector<double>{0, 4.3, 4.6, 9}));
}

TEST(SubtractCutIntervalFromDexel, MissingCutChangesNothing)
{
    Ray ray = MakeRay({0, 2, 5, 7});
    // This copy holds ends, attributes and tags for the comparison below.
    const Ray before = ray;
    Result r = Cut(&ray, 2.5, 4.5);
    EXPECT_EQ(Ends(ray), Ends(before));
    EXPECT_EQ(r.pieceEnds, 0);
    EXPECT_EQ(r.volume, 0);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(ray.attributes[k], before.attributes[k]);
        EXPECT_EQ(ray.tags[k], before.tags[k]);
    }
}

TEST(SubtractCutIntervalFromDexel, CutAcrossThreeIntervalsRemovesTheMiddleAndTrimsTheOthers)
{
    Ray ray = MakeRay({0, 2, 3, 5, 6, 9});
    // The cut removes the interval from 3 to 5 whole. It trims the interval from 0 to 2 down to
    // 0..1 and the one from 6 to 9 down to 7..9, so the removed lengths add up to 1+2+1.
    Result r = Cut(&ray, 1, 7);
    EXPECT_EQ(Ends(ray), (std::vector<double>{0, 1, 7, 9}));
    EXPECT_EQ(ray.attributes[0], 0x10);
    EXPECT_EQ(ray.attributes[1], 0x31);
    EXPECT_EQ(ray.attributes[2], 0x40);
    EXPECT_EQ(ray.attributes[3], 0x15);
    EXPECT_EQ(ray.tags[3], 105);
    ASSERT_EQ(r.pieceEnds, 6);
    EXPECT_EQ((std::vector<double>(r.pieces, r.pieces + 6)), (std::vector<double>{1, 2, 3, 5, 6, 7}));
    EXPECT_DOUBLE_EQ(r.volume, 1 + 2 + 1);
}

TEST(SubtractCutIntervalFromDexel, CutInsideALaterIntervalKeepsTheEarlierOnesAndEndsTheWalk)
{
    Ray ray = MakeRay({0, 1, 2, 3, 4, 10, 11, 12});
    // The cut falls inside the interval from 4 to 10, so the three intervals before it keep their
    // places. Everything after the split moves up by two ends.
    Result r = Cut(&ray, 5, 8);
    EXPECT_EQ(Ends(ray), (std::vector<double>{0, 1, 2, 3, 4, 5, 8, 10, 11, 12}));
    EXPECT_EQ(ray.tags[9], 107);
    EXPECT_EQ(r.pieceEnds, 2);
    // A removed interval before the split moves the rest down.
    Ray ray2 = MakeRay({0, 1, 2, 3, 4, 10});
    // The cut covers only the interval from 2 to 3, which is removed. End 4 moves from index 4 to
    // index 2 and keeps its attribute 0x14.
    Cut(&ray2, 1.5, 3.5);
    EXPECT_EQ(Ends(ray2), (std::vector<double>{0, 1, 4, 10}));
    EXPECT_EQ(ray2.attributes[2], 0x14);
}

TEST(SubtractCutIntervalFromDexel, PartialCoverAtEitherSide)
{
    Ray lower = MakeRay({2, 8});
    Result r = Cut(&lower, 1, 5);
    EXPECT_EQ(Ends(lower), (std::vector<double>{5, 8}));
    EXPECT_EQ(lower.attributes[0], 0x40);
    EXPECT_DOUBLE_EQ(r.volume, 3);
    Ray upper = MakeRay({2, 8});
    r = Cut(&upper, 5, 9);
    EXPECT_EQ(Ends(upper), (std::vector<double>{2, 5}));
    EXPECT_EQ(upper.attributes[1], 0x31);
    EXPECT_DOUBLE_EQ(r.volume, 3);
    // A start within 1e-9 above the cut's end counts as reached (it takes the cut's end and colour);
    // one 2e-9 above it is left alone.
    Ray near = MakeRay({5 + 5e-10, 8});
    Cut(&near, 1, 5);
    EXPECT_EQ(near.ends[0], 5);
    EXPECT_EQ(near.attributes[0], 0x40);
    Ray apart = MakeRay({5 + 2e-9, 8});
    // 5+2e-9 lies more than 1e-9 above the cut's end, so nothing is reported.
    r = Cut(&apart, 1, 5);
    EXPECT_EQ(apart.ends[0], 5 + 2e-9);
    EXPECT_EQ(apart.attributes[0], 0x10);
    EXPECT_EQ(r.pieceEnds, 0);
}

}  // namespace
