// The join of a column's and a shank's chords into a ray's candidates: touching intervals become
// one, a gap wider than the join's tolerance is kept, an interval inside the other leaves it, and a
// candidate already held is joined with the column by hull.
#include "simulation/kernel/interval_lists.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateIntervalOverlap, JoinsTouchingIntervalsAndKeepsGaps)
{
    double list[6];
    int count = 0;
    const double column[2] = {0, 5};
    const double touching[2] = {5 + 0.5e-9, 9};
    UpdateIntervalOverlap(list, &count, 2, column, 2, touching);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[1], 9);
    count = 0;
    const double gap[2] = {5 + 2e-9, 9};
    UpdateIntervalOverlap(list, &count, 2, column, 2, gap);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[1], 5);
    EXPECT_EQ(list[2], 5 + 2e-9);
    // A shank inside the column leaves it; one containing it replaces it.
    count = 0;
    const double inner[2] = {1, 2};
    UpdateIntervalOverlap(list, &count, 2, column, 2, inner);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 5);
    count = 0;
    const double outer[2] = {-1, 7};
    UpdateIntervalOverlap(list, &count, 2, column, 2, outer);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], -1);
    EXPECT_EQ(list[1], 7);
    // A candidate already held is joined with the column by hull.
    list[0] = -3;
    list[1] = -2;
    count = 2;
    UpdateIntervalOverlap(list, &count, 2, column, 0, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], -3);
    EXPECT_EQ(list[1], 5);
}

}  // namespace
