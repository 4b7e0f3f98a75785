// The facet box tree: its walks visit exactly the facets, and the pairs of facets, whose boxes meet
// (touching included), as a test of every facet would, with and without a moved tree.
#include "work_model/stl/facet_box_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// count small triangles scattered over a 100 mm cube, on a 0.5 mm grid so that boxes often touch.
std::vector<FacetVertices> ScatterTriangles(int count, unsigned seed)
{
    // A fixed seed gives the same triangles on every run. Corners lie from 0 to 100 in 0.5 steps,
    // and each vertex is offset by up to 6.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> corner(0, 200), size(0, 12);
    std::vector<FacetVertices> facets(static_cast<size_t>(count));
    for (FacetVertices& f : facets) {
        double base[3];
        for (double& b : base) b = corner(random) * 0.5;
        for (int v = 0; v < 3; ++v) {
            for (int k = 0; k < 3; ++k) f.vertices[3 * v + k] = base[k] + size(random) * 0.5;
        }
    }
    return facets;
}

// Brute-force reference box of one facet, shifted by the same offset the tree walk receives.
void BoundFacet(const FacetVertices& f, const double offset[3], double low[3], double high[3])
{
    for (int k = 0; k < 3; ++k) {
        low[k] = std::min(std::min(f.vertices[k], f.vertices[3 + k]), f.vertices[6 + k]) + offset[k];
        high[k] = std::max(std::max(f.vertices[k], f.vertices[3 + k]), f.vertices[6 + k]) + offset[k];
    }
}

// Returning 0 keeps the walk going. Collecting into a set means a facet visited twice counts once.
int CollectFacet(const FacetBoxEntry* entry, void* context)
{
    static_cast<std::set<int>*>(context)->insert(entry->facet);
    return 0;
}

// Pairs are stored as (facet in treeA, facet in treeB), matching the order of the expected pairs.
int CollectPair(const FacetBoxEntry* a, const FacetBoxEntry* b, void* context)
{
    static_cast<std::set<std::pair<int, int>>*>(context)->insert({a->facet, b->facet});
    return 0;
}

// A non-zero return stops the walk, and the walk passes that value back.
int StopAtSeven(const FacetBoxEntry* entry, void*) { return entry->facet == 7 ? 42 : 0; }

TEST(FacetBoxTree, WalksVisitExactlyTheMeetingBoxes)
{
    const std::vector<FacetVertices> a = ScatterTriangles(700, 1), b = ScatterTriangles(500, 2);
    FacetBoxTree treeA, treeB;
    ASSERT_EQ(BuildFacetBoxTree(int(a.size()), a.data(), &treeA), 1);
    ASSERT_EQ(BuildFacetBoxTree(int(b.size()), b.data(), &treeB), 1);
    // Only treeA is moved; treeB is always compared unshifted.
    const double none[3] = {0, 0, 0}, moved[3] = {3.5, -2.0, 0.5};

    const double low[3] = {20, 30, 10}, high[3] = {45, 50, 60};
    for (const double* offset : {none, moved}) {
        std::set<int> visited, expected;
        VisitFacetsMeetingBox(&treeA, offset, low, high, CollectFacet, &visited);
        for (size_t f = 0; f < a.size(); ++f) {
            double fl[3], fh[3];
            BoundFacet(a[f], offset, fl, fh);
            if (DoBoxesMeet(fl, fh, low, high)) expected.insert(int(f));
        }
        // Guards against a query box that meets nothing, which would make the comparison empty.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(visited, expected);

        std::set<std::pair<int, int>> pairs, expectedPairs;
        VisitMeetingFacetPairs(&treeA, offset, &treeB, CollectPair, &pairs);
        for (size_t i = 0; i < a.size(); ++i) {
            double al[3], ah[3];
            BoundFacet(a[i], offset, al, ah);
            for (size_t j = 0; j < b.size(); ++j) {
                double bl[3], bh[3];
                BoundFacet(b[j], none, bl, bh);
                if (DoBoxesMeet(al, ah, bl, bh)) expectedPairs.insert({int(i), int(j)});
            }
        }
        EXPECT_EQ(pairs, expectedPairs);
    }
    // The first non-zero visit ends the walk with its result.
    const double all[2][3] = {{-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}};
    // A null offset with a box covering everything still reaches facet 7, and the walk returns 42.
    EXPECT_EQ(VisitFacetsMeetingBox(&treeA, nullptr, all[0], all[1], StopAtSeven, nullptr), 42);

    FreeFacetBoxTree(&treeA);
    FreeFacetBoxTree(&treeB);
    // After FreeFacetBoxTree the node count is 0 and a walk visits nothing. Building from zero
    // facets returns 0.
    EXPECT_EQ(treeA.nodeCount, 0);
    EXPECT_EQ(VisitFacetsMeetingBox(&treeA, nullptr, all[0], all[1], StopAtSeven, nullptr), 0);
    EXPECT_EQ(BuildFacetBoxTree(0, a.data(), &treeA), 0);
}

}  // namespace
