// The facet box tree: built top-down by splitting the entries at the median of their box centres
// along the widest axis of those centres, so the depth stays near log2 of the count and the
// recursive walks stay shallow.
#include "work_model/stl/facet_box_tree.h"

#include <algorithm>
#include <new>

namespace {

const int kLeafSize = 4;

double Centre(const FacetBoxEntry& e, int axis) { return e.boxMin[axis] + e.boxMax[axis]; }

void BoundEntries(const FacetBoxEntry* entries, int count, FacetBoxNode* node)
{
    for (int k = 0; k < 3; ++k) {
        node->boxMin[k] = entries[0].boxMin[k];
        node->boxMax[k] = entries[0].boxMax[k];
    }
    for (int i = 1; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            node->boxMin[k] = std::min(node->boxMin[k], entries[i].boxMin[k]);
            node->boxMax[k] = std::max(node->boxMax[k], entries[i].boxMax[k]);
        }
    }
}

// Fills node n with entries first .. first + count - 1, splitting it while it holds more than a leaf;
// nextNode is the first free node.
void BuildNode(FacetBoxTree* tree, int n, int first, int count, int* nextNode)
{
    FacetBoxNode* node = &tree->nodes[n];
    FacetBoxEntry* entries = tree->entries + first;
    BoundEntries(entries, count, node);
    if (count <= kLeafSize) {
        node->first = first;
        node->count = count;
        return;
    }
    double low[3], high[3];
    for (int k = 0; k < 3; ++k) low[k] = high[k] = Centre(entries[0], k);
    for (int i = 1; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], Centre(entries[i], k));
            high[k] = std::max(high[k], Centre(entries[i], k));
        }
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (high[k] - low[k] > high[axis] - low[axis]) axis = k;
    }
    const int half = count / 2;
    std::nth_element(entries, entries + half, entries + count, [axis](const FacetBoxEntry& a, const FacetBoxEntry& b) {
        return Centre(a, axis) < Centre(b, axis);
    });
    const int children = *nextNode;
    *nextNode += 2;
    node->first = children;
    node->count = 0;
    BuildNode(tree, children, first, half, nextNode);
    BuildNode(tree, children + 1, first + half, count - half, nextNode);
}

}  // namespace

int BuildFacetBoxTree(int count, const FacetVertices* facets, FacetBoxTree* tree)
{
    tree->nodeCount = 0;
    tree->nodes = nullptr;
    tree->entries = nullptr;
    if (count < 1 || facets == nullptr) return 0;
    // A binary tree whose leaves hold at least one entry has fewer than 2 x count nodes.
    tree->entries = new (std::nothrow) FacetBoxEntry[size_t(count)];
    tree->nodes = new (std::nothrow) FacetBoxNode[2 * size_t(count)];
    if (tree->entries == nullptr || tree->nodes == nullptr) {
        FreeFacetBoxTree(tree);
        return 0;
    }
    for (int f = 0; f < count; ++f) {
        FacetBoxEntry& e = tree->entries[f];
        const double* v = facets[f].vertices;
        for (int k = 0; k < 3; ++k) {
            e.boxMin[k] = std::min(std::min(v[k], v[3 + k]), v[6 + k]);
            e.boxMax[k] = std::max(std::max(v[k], v[3 + k]), v[6 + k]);
        }
        e.facet = f;
    }
    int nextNode = 1;
    BuildNode(tree, 0, 0, count, &nextNode);
    tree->nodeCount = nextNode;
    return 1;
}

void FreeFacetBoxTree(FacetBoxTree* tree)
{
    delete[] tree->nodes;
    delete[] tree->entries;
    tree->nodes = nullptr;
    tree->entries = nullptr;
    tree->nodeCount = 0;
}

namespace {

const double kNoOffset[3] = {0.0, 0.0, 0.0};

void MoveBox(const double boxMin[3], const double boxMax[3], const double offset[3], double movedMin[3],
             double movedMax[3])
{
    for (int k = 0; k < 3; ++k) {
        movedMin[k] = boxMin[k] + offset[k];
        movedMax[k] = boxMax[k] + offset[k];
    }
}

struct BoxWalk {
    const FacetBoxTree* tree;
    const double* offset;
    const double* low;
    const double* high;
    int (*visit)(const FacetBoxEntry* entry, void* context);
    void* context;
};

int VisitNodeMeetingBox(const BoxWalk& w, int n)
{
    const FacetBoxNode& node = w.tree->nodes[n];
    double low[3], high[3];
    MoveBox(node.boxMin, node.boxMax, w.offset, low, high);
    if (!DoBoxesMeet(low, high, w.low, w.high)) return 0;
    if (node.count == 0) {
        const int result = VisitNodeMeetingBox(w, node.first);
        return result != 0 ? result : VisitNodeMeetingBox(w, node.first + 1);
    }
    for (int i = node.first; i < node.first + node.count; ++i) {
        const FacetBoxEntry* e = &w.tree->entries[i];
        MoveBox(e->boxMin, e->boxMax, w.offset, low, high);
        if (!DoBoxesMeet(low, high, w.low, w.high)) continue;
        const int result = w.visit(e, w.context);
        if (result != 0) return result;
    }
    return 0;
}

struct PairWalk {
    const FacetBoxTree* treeA;
    const double* offsetA;
    const FacetBoxTree* treeB;
    int (*visit)(const FacetBoxEntry* a, const FacetBoxEntry* b, void* context);
    void* context;
};

// The entries of two leaves against each other.
int VisitLeafPairs(const PairWalk& w, const FacetBoxNode& a, const FacetBoxNode& b)
{
    for (int i = a.first; i < a.first + a.count; ++i) {
        const FacetBoxEntry* ea = &w.treeA->entries[i];
        double low[3], high[3];
        MoveBox(ea->boxMin, ea->boxMax, w.offsetA, low, high);
        if (!DoBoxesMeet(low, high, b.boxMin, b.boxMax)) continue;
        for (int j = b.first; j < b.first + b.count; ++j) {
            const FacetBoxEntry* eb = &w.treeB->entries[j];
            if (!DoBoxesMeet(low, high, eb->boxMin, eb->boxMax)) continue;
            const int result = w.visit(ea, eb, w.context);
            if (result != 0) return result;
        }
    }
    return 0;
}

// Node na of tree A against node nb of tree B; the recursion goes as deep as both trees together.
int VisitNodePairs(const PairWalk& w, int na, int nb)
{
    const FacetBoxNode& a = w.treeA->nodes[na];
    const FacetBoxNode& b = w.treeB->nodes[nb];
    double low[3], high[3];
    MoveBox(a.boxMin, a.boxMax, w.offsetA, low, high);
    if (!DoBoxesMeet(low, high, b.boxMin, b.boxMax)) return 0;
    if (a.count > 0 && b.count > 0) return VisitLeafPairs(w, a, b);
    // Split the inner node of the pair, the larger one (by the sum of its extents) when both are inner:
    // a tall, narrow node is not split before a wide one around it.
    int splitA = b.count > 0;
    if (a.count == 0 && b.count == 0) {
        double sizeA = 0.0, sizeB = 0.0;
        for (int k = 0; k < 3; ++k) {
            sizeA += a.boxMax[k] - a.boxMin[k];
            sizeB += b.boxMax[k] - b.boxMin[k];
        }
        splitA = sizeA >= sizeB;
    }
    if (splitA) {
        const int result = VisitNodePairs(w, a.first, nb);
        return result != 0 ? result : VisitNodePairs(w, a.first + 1, nb);
    }
    const int result = VisitNodePairs(w, na, b.first);
    return result != 0 ? result : VisitNodePairs(w, na, b.first + 1);
}

}  // namespace

int VisitFacetsMeetingBox(const FacetBoxTree* tree, const double offset[3], const double low[3], const double high[3],
                          int (*visit)(const FacetBoxEntry* entry, void* context), void* context)
{
    if (tree->nodeCount <= 0) return 0;
    const BoxWalk walk = {tree, offset != nullptr ? offset : kNoOffset, low, high, visit, context};
    return VisitNodeMeetingBox(walk, 0);
}

int VisitMeetingFacetPairs(const FacetBoxTree* treeA, const double offsetA[3], const FacetBoxTree* treeB,
                           int (*visit)(const FacetBoxEntry* a, const FacetBoxEntry* b, void* context), void* context)
{
    if (treeA->nodeCount <= 0 || treeB->nodeCount <= 0) return 0;
    const PairWalk walk = {treeA, offsetA, treeB, visit, context};
    return VisitNodePairs(walk, 0, 0);
}
