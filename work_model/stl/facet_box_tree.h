// A bounding-box tree over the facets of an in-memory triangle mesh (machine parts, heads): the
// facets' boxes grouped into nested boxes, so that the collision checks visit only the facets whose
// box meets a given box, or the pairs of two meshes whose boxes meet. Building and the visits only;
// what a visited facet is tested for is the caller's.
#pragma once
#include <cstdint>

#include "work_model/stl/facet_types.h"

// One facet in the tree: its box (smallest and largest vertex coordinate per axis) and its index in
// the mesh's facet array.
struct FacetBoxEntry {
    double boxMin[3];
    double boxMax[3];
    int32_t facet;
};

// A node: the box of its entries; a leaf holds entries first .. first + count - 1, an inner node
// (count 0) has its two children at nodes first and first + 1.
struct FacetBoxNode {
    double boxMin[3];
    double boxMax[3];
    int32_t first;
    int32_t count;
};

// nodeCount 0: no tree (an empty mesh, or the memory was not there); the arrays are then null.
struct FacetBoxTree {
    int32_t nodeCount;
    FacetBoxNode* nodes;     // nodes[0] is the root (heap)
    FacetBoxEntry* entries;  // leaf by leaf (heap)
};

// Builds the tree of count facets (any earlier tree must have been freed). Returns 1, or 0 with an
// empty tree when count is below 1 or the memory is not there.
int BuildFacetBoxTree(int count, const FacetVertices* facets, FacetBoxTree* tree);
// Frees the arrays and empties the tree.
void FreeFacetBoxTree(FacetBoxTree* tree);

// Whether two boxes meet; touching counts as meeting (the boxes are clear of each other only when one
// lies strictly beyond a face of the other).
inline int DoBoxesMeet(const double aMin[3], const double aMax[3], const double bMin[3], const double bMax[3])
{
    return !(aMin[2] > bMax[2] || bMin[0] > aMax[0] || bMin[1] > aMax[1] || aMin[0] > bMax[0] || aMin[1] > bMax[1] ||
             bMin[2] > aMax[2]);
}

// Calls visit(entry, context) for every entry whose box, moved by offset (null: not moved), meets the
// box low .. high, leaf by leaf; the first non-zero result of visit ends the walk and is returned,
// else 0. A moved box is each bound plus the offset, so it is exactly the box of the moved vertices.
int VisitFacetsMeetingBox(const FacetBoxTree* tree, const double offset[3], const double low[3], const double high[3],
                          int (*visit)(const FacetBoxEntry* entry, void* context), void* context);
// Calls visit(a, b, context) for every pair of an entry a of treeA, its box moved by offsetA, and an
// entry b of treeB whose boxes meet; the first non-zero result ends the walk and is returned, else 0.
int VisitMeetingFacetPairs(const FacetBoxTree* treeA, const double offsetA[3], const FacetBoxTree* treeB,
                           int (*visit)(const FacetBoxEntry* a, const FacetBoxEntry* b, void* context), void* context);
