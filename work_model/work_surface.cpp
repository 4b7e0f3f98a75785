// The cell kernel of the work surface: classification of a cell's edges against the rays, their
// reconciliation at the nodes, the segments of each face and the walk over a box of cells. The
// kernel only reads the work and keeps nothing between calls.
#include "work_model/work_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "work_model/dexel/dexel_intervals.h"

namespace {

// Crossing values per code.
const int kValueCount[12] = {0, 0, 1, 1, 2, 1, 2, 1, 2, 2, 1, 1};

// Tests bit `code` of the mask `set`, so every code tested here must be below 32.
inline bool InSet(int code, unsigned set) { return ((set >> code) & 1u) != 0; }

// Builds a code mask from one to six code numbers at compile time; arguments left at -1 add
// nothing. For example, Bits(2, 4, 8) is 4 | 16 | 256 = 276.
constexpr unsigned Bits(int a, int b = -1, int c = -1, int d = -1, int e = -1, int f = -1)
{
    return (1u << a) | (b >= 0 ? 1u << b : 0) | (c >= 0 ? 1u << c : 0) | (d >= 0 ? 1u << d : 0) |
           (e >= 0 ? 1u << e : 0) | (f >= 0 ? 1u << f : 0);
}

// Node states of a code at the edge's lower node L and upper node U.
const unsigned kInnerAtLower = Bits(2, 4, 8);
const unsigned kInnerAtUpper = Bits(3, 4, 6);
// Codes whose material already covers the lower node but hold no entry value there.
// CombineCellCases gives such an edge an entry at L when that node is a surface node.
const unsigned kMaterialAtLower = Bits(1, 3, 7);

// Writes both value slots whatever the code, so a one-value code gets 0 in its second slot. The
// count comes from kValueCount, and readers such as AttributeAt go by the count rather than the
// code.
void SetEdge(CellEdge* edge, int code, double v0, uint8_t a0, double v1 = 0.0, uint8_t a1 = 0)
{
    edge->code = code;
    edge->count = kValueCount[code];
    edge->values[0] = v0;
    edge->attributes[0] = a0;
    edge->values[1] = v1;
    edge->attributes[1] = a1;
}

// Leaves the stored values as they were; with a count of 0 nothing reads them.
void SetFull(CellEdge* edge)
{
    edge->code = EDGE_FULL;
    edge->count = 0;
}

// Changes the code and count but keeps the stored values. A caller that raises the count to 2 must
// write values[1] and attributes[1] itself, as CombineCellCases and ClipDexelToCell do.
void SetCode(CellEdge* edge, int code)
{
    edge->code = code;
    edge->count = kValueCount[code];
}

// --- Node reconciliation -------------------------------------------------------------------

bool IsInnerBoundaryAt(const CellEdge* e, bool atUpper)
{
    // A crossing stored by the edge itself at that node, where material on the edge begins or ends
    // exactly on the node.
    return InSet(e->code, atUpper ? kInnerAtUpper : kInnerAtLower);
}

// The edge's material only touches this node from outside the edge, and the node's coordinate is
// stored as the single value.
bool IsOuterTouchAt(const CellEdge* e, bool atUpper)
{
    return e->code == (atUpper ? EDGE_TOUCH_UPPER : EDGE_TOUCH_LOWER);
}

// Void as seen from the node: empty, or the outer touch of the other node.
bool IsVoidFrom(const CellEdge* e, bool atUpper)
{
    // Empty, or touched only at the far node, so nothing of this edge reaches the node.
    return e->code == EDGE_EMPTY || e->code == (atUpper ? EDGE_TOUCH_LOWER : EDGE_TOUCH_UPPER);
}

// The node carries a stored crossing value of this edge, either as an inner boundary or as an
// outer touch.
bool HasValueAt(const CellEdge* e, bool atUpper) { return IsInnerBoundaryAt(e, atUpper) || IsOuterTouchAt(e, atUpper); }

// The value at the upper node is the last one stored and the value at the lower node is the first.
// A count of at least 1 is needed, which holds wherever HasValueAt has been checked first.
uint8_t AttributeAt(const CellEdge* e, bool atUpper)
{
    return atUpper ? e->attributes[e->count - 1] : e->attributes[0];
}

// Whether node P (where n1 and n2 end, at their upper end when the flag says so) is a surface
// node; *attribute gets the attribute of the crossing value there.
bool IsSurfaceNode(const CellEdge* n1, bool n1Upper, const CellEdge* n2, bool n2Upper, uint8_t* attribute)
{
    // A node is a surface node when either neighbour only touches it from outside, or when one
    // neighbour has a boundary there while the other brings no material to it.
    const bool surface = IsOuterTouchAt(n1, n1Upper) || IsOuterTouchAt(n2, n2Upper) ||
                         (IsInnerBoundaryAt(n1, n1Upper) && IsVoidFrom(n2, n2Upper)) ||
                         (IsInnerBoundaryAt(n2, n2Upper) && IsVoidFrom(n1, n1Upper));
    if (!surface) return false;
    // The attribute comes from the first neighbour that stores a value at the node, and falls back
    // to 0 when neither does.
    if (HasValueAt(n1, n1Upper))
        *attribute = AttributeAt(n1, n1Upper);
    else if (HasValueAt(n2, n2Upper))
        *attribute = AttributeAt(n2, n2Upper);
    else
        *attribute = 0;
    return true;
}

// --- Face segments ---------------------------------------------------------------------------

// Walking terms of a face edge; index 0 for e1 and e2 (walked lower to upper), 1 for e3 and e4.
const unsigned kLeavesInside[2] = {Bits(7, 8, 9), Bits(5, 6, 9)};
const unsigned kLeavesAtStart[2] = {Bits(10), Bits(11)};
// Masks are indexed by Walk(w): e1 and e2 run lower to upper, e3 and e4 upper to lower, so the
// codes for "start" and "end" swap between the two entries.
const unsigned kLeavesAtEnd[2] = {Bits(3, 4, 6), Bits(2, 4, 8)};
const unsigned kEntersAtStartOrInside[2] = {Bits(2, 4, 5, 6, 8, 9), Bits(3, 4, 6, 7, 8, 9)};
const unsigned kEntersAtEnd[2] = {Bits(11), Bits(10)};
const unsigned kEntersInsideAfterEmptyStart[2] = {Bits(5, 6, 9), Bits(7, 8, 9)};
const unsigned kMaterialOrInnerAtEnd[2] = {Bits(1, 2, 3, 4, 5, 6), Bits(1, 2, 3, 4, 7, 8)};
const unsigned kEmptyAtStart[2] = {Bits(0, 5, 6, 9, 11), Bits(0, 7, 8, 9, 10)};

// The neighbour of face edge w at its lower and upper node, and whether that neighbour touches the
// node with its upper end.
const int kLowerNeighbour[4] = {3, 0, 3, 0};
// Following PointOnEdge, the walk goes e1 (fLo..fHi at gLo), e2 (gLo..gHi at fHi), e3 back at gHi
// and e4 down at fLo. For example, e2's lower node (fHi, gLo) is e1's upper end, so entry 1 is {0,
// true}.
const bool kLowerNeighbourAtUpper[4] = {false, true, true, false};
const int kUpperNeighbour[4] = {1, 2, 1, 2};
const bool kUpperNeighbourAtUpper[4] = {false, true, true, false};

// One face of the cell in its own plane: normalAxis is fixed at `plane`, f and g are the two
// in-plane axes with their cell bounds, and edges holds e1..e4 in walk order.
struct FaceFrame {
    int normalAxis, f, g;
    double plane, fLo, fHi, gLo, gHi;
    const CellEdge* edges[4];
};

// Selects entry 0 of the two-entry masks for e1 and e2, which are walked towards higher
// coordinates, and entry 1 for e3 and e4.
inline int Walk(int w) { return w < 2 ? 0 : 1; }

// The point at coordinate t along face edge w.
void PointOnEdge(const FaceFrame* frame, int w, double t, double out[3])
{
    // The point is fixed on the face plane, then placed on the edge: t runs along f for e1 and e3
    // and along g for e2 and e4.
    out[frame->normalAxis] = frame->plane;
    switch (w) {
    case 0:
        out[frame->f] = t;
        out[frame->g] = frame->gLo;
        break;
    case 1:
        out[frame->f] = frame->fHi;
        out[frame->g] = t;
        break;
    case 2:
        out[frame->f] = t;
        out[frame->g] = frame->gHi;
        break;
    default:
        out[frame->f] = frame->fLo;
        out[frame->g] = t;
        break;
    }
}

// e1 and e3 run along f, while e2 and e4 run along g.
double EdgeLowerCoordinate(const FaceFrame* frame, int w) { return (w == 0 || w == 2) ? frame->fLo : frame->gLo; }

double EdgeUpperCoordinate(const FaceFrame* frame, int w) { return (w == 0 || w == 2) ? frame->fHi : frame->gHi; }

// The attribute of the corner at edge w's lower or upper node: from the face edge through it that
// holds a value there.
uint8_t CornerAttribute(const FaceFrame* frame, int w, bool atUpper)
{
    // The edge's own value at the corner wins. Otherwise the value comes from the other face edge
    // meeting there, and 0 is used when neither stores one.
    const CellEdge* e = frame->edges[w];
    if (HasValueAt(e, atUpper)) return AttributeAt(e, atUpper);
    const int n = atUpper ? kUpperNeighbour[w] : kLowerNeighbour[w];
    const bool nUpper = atUpper ? kUpperNeighbourAtUpper[w] : kLowerNeighbourAtUpper[w];
    if (HasValueAt(frame->edges[n], nUpper)) return AttributeAt(frame->edges[n], nUpper);
    return 0;
}

// The walk-first (first = true) or walk-last value index of edge w.
int WalkValueIndex(const CellEdge* e, int w, bool first)
{
    // e3 and e4 are walked downward, so their walk-first value is the last one stored. For
    // example, an INSIDE e3 with count 2 gives first = 1 and last = 0.
    const bool lowerFirst = w < 2;
    return (first == lowerFirst) ? 0 : e->count - 1;
}

void AppendSegment(int face, const double p0[3], uint8_t a0, const double p1[3], uint8_t a1, int label,
                   FaceSegment* segments, int* segmentCount)
{
    // Takes the next free slot of the caller's array, which is sized CELL_MAX_SEGMENTS.
    FaceSegment* s = &segments[(*segmentCount)++];
    // Odd faces lie at hi (see ExtractCellSegments). Their segments are stored end to start, with
    // the attributes swapped to match, so that they run the other way from those of the even face
    // of the same axis.
    const bool reversed = (face & 1) != 0;
    std::memcpy(s->points[reversed ? 1 : 0], p0, 3 * sizeof(double));
    std::memcpy(s->points[reversed ? 0 : 1], p1, 3 * sizeof(double));
    s->attributes[reversed ? 1 : 0] = a0;
    s->attributes[reversed ? 0 : 1] = a1;
    s->label = label;
}

// Appends a segment along edge w between coordinates t0 < t1 in the walking direction.
void AppendWalkingSegment(const FaceFrame* frame, int face, int w, double t0, uint8_t a0, double t1, uint8_t a1,
                          int label, FaceSegment* segments, int* segmentCount)
{
    double p0[3], p1[3];
    PointOnEdge(frame, w, t0, p0);
    PointOnEdge(frame, w, t1, p1);
    // For e3 and e4 the walk goes from t1 down to t0, so the ends are swapped to keep the segment
    // in walk order.
    if (w < 2)
        AppendSegment(face, p0, a0, p1, a1, label, segments, segmentCount);
    else
        AppendSegment(face, p1, a1, p0, a0, label, segments, segmentCount);
}

// The edge segment of face edge w, if any.
void AppendEdgeSegment(const FaceFrame* frame, int face, int w, int ownFlag, int adjacentFace, int adjacentFlag,
                       FaceSegment* segments, int* segmentCount)
{
    const CellEdge* e = frame->edges[w];
    // Checks whether any other face edge holds a non-empty code.
    bool othersEmpty = true;
    for (int o = 0; o < 4; o++)
        if (o != w && frame->edges[o]->code > 0) othersEmpty = false;
    // When this face is not flagged, an edge whose material lies wholly inside it gives a segment
    // against the walk, labelled with this face. This only happens when the face has material
    // elsewhere.
    if (!ownFlag && e->code == EDGE_INSIDE && !othersEmpty) {
        // Against the walking direction: from the walk-last to the walk-first value.
        const int last = WalkValueIndex(e, w, false), first = WalkValueIndex(e, w, true);
        double p0[3], p1[3];
        PointOnEdge(frame, w, e->values[last], p0);
        PointOnEdge(frame, w, e->values[first], p1);
        AppendSegment(face, p0, e->attributes[last], p1, e->attributes[first], face, segments, segmentCount);
        return;
    }
    // When the adjacent face is flagged, it gets no segment along this edge.
    if (adjacentFlag) return;
    // In each case below, the segment covers the material part of the edge, running from the entry
    // value (or the lower corner) to the exit value (or the upper corner). It is labelled with the
    // face across the edge.
    const double lo = EdgeLowerCoordinate(frame, w), hi = EdgeUpperCoordinate(frame, w);
    const CellEdge* nLower = frame->edges[kLowerNeighbour[w]];
    const CellEdge* nUpper = frame->edges[kUpperNeighbour[w]];
    const bool innerLower = IsInnerBoundaryAt(nLower, kLowerNeighbourAtUpper[w]);
    const bool innerUpper = IsInnerBoundaryAt(nUpper, kUpperNeighbourAtUpper[w]);
    switch (e->code) {
    case EDGE_FULL:
        // A full edge yields a segment only when the neighbours at both corners have a boundary
        // there; its corner attributes come from CornerAttribute.
        if (innerLower && innerUpper)
            AppendWalkingSegment(frame, face, w, lo, CornerAttribute(frame, w, false), hi,
                                 CornerAttribute(frame, w, true), adjacentFace, segments, segmentCount);
        break;
    case EDGE_ENTER_AT_LOWER:
    case EDGE_ENTER_INSIDE:
        // For an entry with no exit on the edge, the segment runs on to the upper corner, but only
        // when the neighbour there has a boundary at it.
        if (innerUpper)
            AppendWalkingSegment(frame, face, w, e->values[0], e->attributes[0], hi, CornerAttribute(frame, w, true),
                                 adjacentFace, segments, segmentCount);
        break;
    case EDGE_EXIT_AT_UPPER:
    case EDGE_EXIT_INSIDE:
        // For an exit with no entry on the edge, the segment starts at the lower corner, but only
        // when the neighbour there has a boundary at it.
        if (innerLower)
            AppendWalkingSegment(frame, face, w, lo, CornerAttribute(frame, w, false), e->values[0], e->attributes[0],
                                 adjacentFace, segments, segmentCount);
        break;
    case EDGE_SPAN_EXACT:
    case EDGE_ENTER_INSIDE_EXIT_AT_UPPER:
    case EDGE_ENTER_AT_LOWER_EXIT_INSIDE:
        AppendWalkingSegment(frame, face, w, e->values[0], e->attributes[0], e->values[1], e->attributes[1],
                             adjacentFace, segments, segmentCount);
        break;
    case EDGE_INSIDE:
        // Material inside this edge only, with the rest of the face empty, becomes a segment along
        // the walk. The ownFlag case at the top handles it against the walk.
        if (othersEmpty)
            AppendWalkingSegment(frame, face, w, e->values[0], e->attributes[0], e->values[1], e->attributes[1],
                                 adjacentFace, segments, segmentCount);
        break;
    default: break;
    }
}

// Whether edge x can end an interior segment. That is the case when material enters on it at its
// walk start or inside it, or when it enters at its walk end and the next edge in the walk does
// not show empty at its own start.
bool Opens(const FaceFrame* frame, int x)
{
    const int code = frame->edges[x]->code;
    if (InSet(code, kEntersAtStartOrInside[Walk(x)])) return true;
    const int next = (x + 1) & 3;
    // The edge after x in the walk order wraps from e4 back to e1.
    return InSet(code, kEntersAtEnd[Walk(x)]) && !InSet(frame->edges[next]->code, kEmptyAtStart[Walk(next)]);
}

// The interior segment that starts at face edge a, if any.
void AppendInteriorSegment(const FaceFrame* frame, int face, int a, FaceSegment* segments, int* segmentCount)
{
    // b, c and d are the edges that follow a in the walk, in order and wrapping around.
    const int b = (a + 1) & 3, c = (a + 2) & 3, d = (a + 3) & 3;
    const int codeA = frame->edges[a]->code;
    int target = -1;
    // Material leaves through edge a, either inside it or at its start while edge d ends in
    // material or at a boundary. The segment then goes to the first of b, c and d that opens.
    if (InSet(codeA, kLeavesInside[Walk(a)]) ||
        (InSet(codeA, kLeavesAtStart[Walk(a)]) && InSet(frame->edges[d]->code, kMaterialOrInnerAtEnd[Walk(d)]))) {
        if (Opens(frame, b))
            target = b;
        else if (Opens(frame, c))
            target = c;
        else if (Opens(frame, d))
            target = d;
    } else if (InSet(codeA, kLeavesAtEnd[Walk(a)]) && InSet(frame->edges[b]->code, kEmptyAtStart[Walk(b)])) {
        const int codeC = frame->edges[c]->code, codeD = frame->edges[d]->code;
        if (frame->edges[b]->code != EDGE_EMPTY)
            target = b;
        else if (InSet(codeC, kEntersAtStartOrInside[Walk(c)]) ||
                 (InSet(codeC, kEntersAtEnd[Walk(c)]) && !InSet(codeD, kEntersInsideAfterEmptyStart[Walk(d)])))
            target = c;
        else if (InSet(codeD, kEntersAtStartOrInside[Walk(d)]))
            target = d;
    }
    // If no edge qualifies, no interior segment is added.
    if (target < 0) return;
    const CellEdge* t = frame->edges[target];
    const CellEdge* s = frame->edges[a];
    // The segment joins the target's walk-first value to the source's walk-last value. Its label
    // is SEGMENT_CROSSES_FACE + face, which sets it apart from the edge segments.
    const int ti = WalkValueIndex(t, target, true), si = WalkValueIndex(s, a, false);
    double p0[3], p1[3];
    PointOnEdge(frame, target, t->values[ti], p0);
    PointOnEdge(frame, a, s->values[si], p1);
    // Interior segments go from the target point to the source point, in the opposite order to the
    // walk.
    AppendSegment(face, p0, t->attributes[ti], p1, s->attributes[si], SEGMENT_CROSSES_FACE + face, segments,
                  segmentCount);
}

// Edges e1..e4 of each face, with the adjacent face of each.
const int kFaceEdges[6][4] = {{EDGE_Y00, EDGE_Z01, EDGE_Y01, EDGE_Z00}, {EDGE_Y10, EDGE_Z11, EDGE_Y11, EDGE_Z10},
                              {EDGE_Z00, EDGE_X01, EDGE_Z10, EDGE_X00}, {EDGE_Z01, EDGE_X11, EDGE_Z11, EDGE_X10},
                              {EDGE_X00, EDGE_Y10, EDGE_X10, EDGE_Y00}, {EDGE_X01, EDGE_Y11, EDGE_X11, EDGE_Y01}};

// e1 lies at g = gLo, so its adjacent face is 2g. e2 lies at f = fHi, giving 2f + 1; e3 at gHi
// gives 2g + 1, and e4 at fLo gives 2f. For example, with normalAxis 2, f is 0 and g is 1, so e1
// borders face 2.
int AdjacentFace(int normalAxis, int w)
{
    // Faces are numbered 2 * axis at lo and 2 * axis + 1 at hi, matching kFaceEdges and the plane
    // choice in ExtractCellSegments.
    const int f = (normalAxis + 1) % 3, g = (normalAxis + 2) % 3;
    switch (w) {
    case 0: return 2 * g;
    case 1: return 2 * f + 1;
    case 2: return 2 * g + 1;
    default: return 2 * f;
    }
}

// The reconciliation order: edge, type, neighbours at its lower node, at its upper node.
struct CombineStep {
    // type says which end of each neighbour meets the node: n1 meets it at its upper end for types
    // 0 and 1, and n2 does for types 1 and 3. The same ends apply at both nodes of the edge.
    int edge, type, lower1, lower2, upper1, upper2;
};
// Twelve steps, one per edge. The steps work in place, so later edges read neighbours that earlier
// steps have already reconciled.
const CombineStep kCombineSteps[12] = {
    {EDGE_X01, 0, EDGE_Z00, EDGE_Y01, EDGE_Z10, EDGE_Y11}, {EDGE_X11, 1, EDGE_Z01, EDGE_Y01, EDGE_Z11, EDGE_Y11},
    {EDGE_Y01, 0, EDGE_Z00, EDGE_X01, EDGE_Z01, EDGE_X11}, {EDGE_Y11, 1, EDGE_Z10, EDGE_X01, EDGE_Z11, EDGE_X11},
    {EDGE_X00, 2, EDGE_Z00, EDGE_Y00, EDGE_Z10, EDGE_Y10}, {EDGE_X10, 3, EDGE_Z01, EDGE_Y00, EDGE_Z11, EDGE_Y10},
    {EDGE_Y00, 2, EDGE_Z00, EDGE_X00, EDGE_Z01, EDGE_X10}, {EDGE_Y10, 3, EDGE_Z10, EDGE_X00, EDGE_Z11, EDGE_X10},
    {EDGE_Z00, 2, EDGE_X00, EDGE_Y00, EDGE_X01, EDGE_Y01}, {EDGE_Z10, 0, EDGE_X00, EDGE_Y10, EDGE_X01, EDGE_Y11},
    {EDGE_Z01, 3, EDGE_X10, EDGE_Y00, EDGE_X11, EDGE_Y01}, {EDGE_Z11, 1, EDGE_X10, EDGE_Y10, EDGE_X11, EDGE_Y11}};

// What a ray shows on the edge [L, U] without classifying it: QUICK_EDGE_MATERIAL when material
// covers part of the edge or all of it, QUICK_EDGE_CROSSED when an end lies on the edge (the
// classification may then give any code); 0 when the edge is empty. Without the crossed bit the
// code is EDGE_FULL with the material bit and EDGE_EMPTY without.
enum { QUICK_EDGE_MATERIAL = 1, QUICK_EDGE_CROSSED = 2 };

// Answers cheaply from the ends alone. WalkWorkCells uses it to skip cells before the full
// classification.
inline int GetQuickEdgeState(const DexelFamily* family, int ray, double L, double U)
{
    const int count = family->counts[ray];
    if (count <= 0) return 0;
    double endPair[2];
    const double* e = family->ends + size_t(ray) * size_t(family->capacity);
    // A two-end ray is read in place unless its family is compact; in that case the helper
    // supplies the pair.
    if (count == 2 && IsDexelCompactCapacity(family->capacity))
        e = GetDexelEndsForReading(ray, family->capacity, family->counts, family->ends, endPair);
    if (count == 2) {
        // Disjoint from [L, U] gives 0. Strictly covering it gives material only. Anything else,
        // including an end exactly on L or U, gives both bits.
        if (e[1] < L || e[0] > U) return 0;
        if (e[0] < L && e[1] > U) return QUICK_EDGE_MATERIAL;
        return QUICK_EDGE_MATERIAL | QUICK_EDGE_CROSSED;
    }
    // The general case. If the first end lies above U or the last below L, the ray misses the
    // edge.
    e = GetDexelEndsForReading(ray, family->capacity, family->counts, family->ends, endPair);
    if (e[0] > U || e[count - 1] < L) return 0;
    int below = 0;
    for (int m = 0; m < count; m++) {
        // The first end at or above L decides. If it lies within U, an end is on the edge.
        // Otherwise the number of ends below L gives the answer: an odd count means L lies inside
        // material. For example, ends {1, 3, 5, 9} with L = 6 and U = 8 give 3 ends below, so
        // material.
        if (e[m] >= L) return e[m] <= U ? QUICK_EDGE_MATERIAL | QUICK_EDGE_CROSSED : (below & 1);
        below++;
    }
    return 0;
}

// Edges are numbered four per axis, as in classified[4 * axis] and EDGE_X00 + e.
inline int EdgeAxis(int edge) { return edge / 4; }

}  // namespace

void GetDexelFirstLastEnds(const WorkModel* work, int family, double* first, uint8_t* firstAttributes, double* last,
                           uint8_t* lastAttributes)
{
    // Family 0 is X and 1 is Y; any other value selects Z.
    const DexelFamily* f = family == 0 ? &work->familyX : family == 1 ? &work->familyY : &work->familyZ;
    const double* coordinates = family == 0   ? work->coordinatesX
                                : family == 1 ? work->coordinatesY
                                              : work->coordinatesZ;
    const int nodes = family == 0 ? work->nodeCountX : family == 1 ? work->nodeCountY : work->nodeCountZ;
    for (int d = 0; d < f->rayCount; d++) {
        const int count = f->counts[d];
        // An empty ray gets first at the top node coordinate and last at the bottom one, an
        // inverted pair.
        if (count <= 0) {
            first[d] = coordinates[nodes - 1];
            last[d] = coordinates[0];
            continue;
        }
        double endPair[2];
        uint8_t attributePair[2];
        const double* ends = GetDexelEndsForReading(d, f->capacity, f->counts, f->ends, endPair);
        first[d] = ends[0];
        last[d] = ends[count - 1];
        // Either attribute array may be null, and then it is not written.
        if (firstAttributes || lastAttributes) {
            const uint8_t* a =
                GetDexelAttributesForReading(d, f->capacity, f->counts, f->ends, f->attributes, attributePair);
            if (firstAttributes) firstAttributes[d] = a[0];
            if (lastAttributes) lastAttributes[d] = a[count - 1];
        }
    }
}

// The caller passes only an interval that overlaps [L, U] without strictly covering it. A strict
// cover becomes EDGE_FULL in ClassifyCellEdge. The final else therefore holds only c == U.
void ClassifyIntervalInCell(const double ends[2], const uint8_t attributes[2], double L, double U, CellEdge* edge)
{
    const double c = ends[0], d = ends[1];
    const uint8_t ac = attributes[0], ad = attributes[1];
    if (c < L) {
        // An interval from below that ends on L is stored as a touch at L with the exit's
        // attribute.
        if (d == U)
            SetEdge(edge, EDGE_EXIT_AT_UPPER, U, ad);
        else if (d == L)
            SetEdge(edge, EDGE_TOUCH_LOWER, L, ad);
        else
            SetEdge(edge, EDGE_EXIT_INSIDE, d, ad);
    } else if (c == L) {
        // For example, c = L with d inside (L, U) yields ENTER_AT_LOWER_EXIT_INSIDE, storing L
        // with c's attribute and d with d's attribute.
        if (d > U)
            SetEdge(edge, EDGE_ENTER_AT_LOWER, L, ac);
        else if (d == U)
            SetEdge(edge, EDGE_SPAN_EXACT, L, ac, U, ad);
        else if (d == L)
            SetEdge(edge, EDGE_TOUCH_LOWER, L, ad);
        else
            SetEdge(edge, EDGE_ENTER_AT_LOWER_EXIT_INSIDE, L, ac, d, ad);
    } else if (c < U) {
        if (d > U)
            SetEdge(edge, EDGE_ENTER_INSIDE, c, ac);
        else if (d == U)
            SetEdge(edge, EDGE_ENTER_INSIDE_EXIT_AT_UPPER, c, ac, U, ad);
        else
            SetEdge(edge, EDGE_INSIDE, c, ac, d, ad);
    } else {
        SetEdge(edge, EDGE_TOUCH_UPPER, U, ac);
    }
}

void ClipDexelToCell(int capacity, int count, const double* ends, const uint8_t* attributes, double L, double U,
                     CellEdge* edge)
{
    // A one-element count array lets the slot helpers read this ray as ray 0 of its capacity
    // layout.
    const int32_t counts[1] = {count};
    const double* e = GetDexelEndsPointer(0, capacity, counts, const_cast<double*>(ends));
    const uint8_t* a = GetDexelAttributesPointer(0, capacity, counts, ends, const_cast<uint8_t*>(attributes));
    // A ray with fewer than two ends, or one that misses the edge, leaves the edge as the caller
    // set it.
    if (count < 2 || e[0] > U || e[count - 1] < L) return;
    // Walks the (entry, exit) pairs in order, merging each pair into the code built so far. For
    // example, ends {2, 3, 7, 9} on [1, 5] give INSIDE with values 2 and 3 from the first pair,
    // and the loop stops at entry 7 > U.
    for (int n = 0; n + 1 < count; n += 2) {
        const double en = e[n], x = e[n + 1];
        const uint8_t ae = a[n], ax = a[n + 1];
        // The code built so far from earlier pairs, which the branches below merge with.
        const int running = edge->code;
        if (en == L) {
            if (x == U) {
                SetEdge(edge, EDGE_SPAN_EXACT, en, ae, x, ax);
                return;
            }
            if (x > U) {
                SetEdge(edge, EDGE_ENTER_AT_LOWER, en, ae);
                return;
            }
            SetEdge(edge, EDGE_ENTER_AT_LOWER_EXIT_INSIDE, en, ae, x, ax);
        } else if (en == U) {
            // An interval starting exactly at U touches the upper node. After an earlier touch at
            // L, the edge becomes FULL.
            if (running == EDGE_EMPTY)
                SetEdge(edge, EDGE_TOUCH_UPPER, en, ae);
            else if (running == EDGE_TOUCH_LOWER)
                SetFull(edge);
            return;
        } else if (en > U) {
            return;
        } else if (en < L) {
            // Intervals that end below L are skipped. One that ends on L or inside the edge sets
            // the running code, and the walk goes on to the next pair.
            if (x < L) continue;
            if (x == L) {
                SetEdge(edge, EDGE_TOUCH_LOWER, x, ax);
            } else if (x < U) {
                SetEdge(edge, EDGE_EXIT_INSIDE, x, ax);
            } else if (x == U) {
                SetEdge(edge, EDGE_EXIT_AT_UPPER, x, ax);
                return;
            } else {
                SetFull(edge);
                return;
            }
        } else if (x > U) {  // entry inside the edge, exit beyond it
            // An entry inside the edge whose interval continues past U. The running code is
            // extended: an earlier exit becomes FULL, and an earlier bounded interval keeps its
            // first entry and loses its exit.
            if (running == EDGE_EMPTY || running == EDGE_TOUCH_LOWER)
                SetEdge(edge, EDGE_ENTER_INSIDE, en, ae);
            else if (running == EDGE_EXIT_INSIDE)
                SetFull(edge);
            else if (running == EDGE_ENTER_AT_LOWER_EXIT_INSIDE)
                SetCode(edge, EDGE_ENTER_AT_LOWER);
            else if (running == EDGE_INSIDE)
                SetCode(edge, EDGE_ENTER_INSIDE);
            return;
        } else if (x == U) {
            // An exit exactly at U. The first entry is kept where one was stored, and the second
            // value becomes U.
            if (running == EDGE_EMPTY || running == EDGE_TOUCH_LOWER) {
                SetEdge(edge, EDGE_ENTER_INSIDE_EXIT_AT_UPPER, en, ae, x, ax);
            } else if (running == EDGE_EXIT_INSIDE) {
                SetEdge(edge, EDGE_EXIT_AT_UPPER, x, ax);
            } else if (running == EDGE_ENTER_AT_LOWER_EXIT_INSIDE) {
                SetCode(edge, EDGE_SPAN_EXACT);
                edge->values[1] = x;
                edge->attributes[1] = ax;
            } else if (running == EDGE_INSIDE) {
                SetCode(edge, EDGE_ENTER_INSIDE_EXIT_AT_UPPER);
                edge->values[1] = x;
                edge->attributes[1] = ax;
            }
            return;
        } else {  // entry and exit inside the edge
            if (running == EDGE_EMPTY || running == EDGE_TOUCH_LOWER) {
                SetEdge(edge, EDGE_INSIDE, en, ae, x, ax);
            } else if (running == EDGE_EXIT_INSIDE) {
                // The running exit is replaced by this pair's later exit.
                edge->values[0] = x;
                edge->attributes[0] = ax;
            } else {  // 8 and 9 keep their code with the new exit
                edge->values[1] = x;
                edge->attributes[1] = ax;
            }
        }
    }
}

void ClassifyCellEdge(const DexelFamily* family, int ray, double L, double U, CellEdge* edge)
{
    const int count = family->counts[ray];
    // The edge starts empty. ClipDexelToCell merges from this code, and a ray that misses the edge
    // leaves it empty.
    edge->code = EDGE_EMPTY;
    edge->count = 0;
    const size_t slot = size_t(ray) * size_t(family->capacity);
    // Rays with exactly two ends take this shorter path.
    if (count == 2) {
        // The two-slot forms keep two ends in their slots; a compact family's are read.
        double endPair[2];
        uint8_t attributePair[2];
        const double* e = family->ends + slot;
        const uint8_t* a = family->attributes + slot;
        if (IsDexelCompactCapacity(family->capacity)) {
            e = GetDexelEndsForReading(ray, family->capacity, family->counts, family->ends, endPair);
            a = GetDexelAttributesForReading(ray, family->capacity, family->counts, family->ends, family->attributes,
                                             attributePair);
        }
        const double c = e[0], d = e[1];
        // Material strictly past both nodes covers the whole edge.
        if (L > c && U < d) {
            SetFull(edge);
        } else if (!(U < c || L > d)) {
            ClassifyIntervalInCell(e, a, L, U, edge);
        }
        return;
    }
    // A ray with no ends leaves the edge empty; rays with more than two go through the pair walk.
    if (count < 1) return;
    ClipDexelToCell(family->capacity, count, family->ends + slot, family->attributes + slot, L, U, edge);
}

void CombineCellCases(int type, CellEdge* edge, double L, double U, const CellEdge* n1Lower, const CellEdge* n2Lower,
                      const CellEdge* n1Upper, const CellEdge* n2Upper)
{
    // Empty edges need no reconciliation.
    if (edge->code == EDGE_EMPTY) return;
    const bool n1AtUpper = type == 0 || type == 1;
    const bool n2AtUpper = type == 1 || type == 3;
    uint8_t attribute = 0;
    // Material reaching the lower node with no stored entry gets an entry at L when the node is a
    // surface node. FULL then becomes ENTER_AT_LOWER, and an exit-only code gains L as its first
    // value.
    if (InSet(edge->code, kMaterialAtLower) && IsSurfaceNode(n1Lower, n1AtUpper, n2Lower, n2AtUpper, &attribute)) {
        if (edge->code == EDGE_FULL) {
            SetEdge(edge, EDGE_ENTER_AT_LOWER, L, attribute);
        } else {
            const int code = edge->code == EDGE_EXIT_AT_UPPER ? EDGE_SPAN_EXACT : EDGE_ENTER_AT_LOWER_EXIT_INSIDE;
            SetEdge(edge, code, L, attribute, edge->values[0], edge->attributes[0]);
        }
    }
    // The code is read again because the step above may have turned FULL into ENTER_AT_LOWER.
    const int code = edge->code;
    // The upper node only matters for codes whose material runs past U with no exit stored.
    if (code != EDGE_FULL && code != EDGE_ENTER_AT_LOWER && code != EDGE_ENTER_INSIDE) return;
    // For example, a FULL edge with surface nodes at both ends ends up as SPAN_EXACT (L, U): the
    // first step makes it ENTER_AT_LOWER and this step adds U.
    if (IsSurfaceNode(n1Upper, n1AtUpper, n2Upper, n2AtUpper, &attribute)) {
        if (code == EDGE_FULL) {
            SetEdge(edge, EDGE_EXIT_AT_UPPER, U, attribute);
        } else {
            SetCode(edge, code == EDGE_ENTER_AT_LOWER ? EDGE_SPAN_EXACT : EDGE_ENTER_INSIDE_EXIT_AT_UPPER);
            edge->values[1] = U;
            edge->attributes[1] = attribute;
        }
    } else if (code == EDGE_ENTER_AT_LOWER && (n1Upper->code == EDGE_EMPTY || n2Upper->code == EDGE_EMPTY)) {
        SetCode(edge, EDGE_ENTER_AT_LOWER_EXIT_INSIDE);
        edge->values[1] = edge->values[0];
        edge->attributes[1] = edge->attributes[0];
    }
}

void ReconcileCellEdges(CellEdge edges[CELL_EDGE_COUNT], const double lo[3], const double hi[3])
{
    for (const CombineStep& s : kCombineSteps) {
        // Each edge uses the cell bounds along its own axis as L and U.
        const int axis = EdgeAxis(s.edge);
        CombineCellCases(s.type, &edges[s.edge], lo[axis], hi[axis], &edges[s.lower1], &edges[s.lower2],
                         &edges[s.upper1], &edges[s.upper2]);
    }
}

void GetCellBoundaryFlags(const WorkModel* work, int i, int j, int k, int xRay, int yRay, int zRay,
                          const uint8_t* const marks[CELL_FACE_COUNT], int flags[CELL_FACE_COUNT])
{
    // All flags are cleared first; with no marks, every flag stays 0.
    for (int f = 0; f < CELL_FACE_COUNT; f++) flags[f] = 0;
    if (marks == nullptr) return;
    const int cell[3] = {i, j, k};
    const int last[3] = {work->cellCountX - 1, work->cellCountY - 1, work->cellCountZ - 1};
    // For each axis, marks are read at the index of the cell's lower-corner ray along that axis,
    // the same index used for that family's edge X00, Y00 or Z00.
    const int ray[3] = {xRay, yRay, zRay};
    for (int axis = 0; axis < 3; axis++) {
        // In a grid one cell thick both faces of the box bound that cell; each is tested against
        // its own marks, so that neither face is written twice.
        if (cell[axis] == 0 && marks[2 * axis] && marks[2 * axis][ray[axis]] == 1) flags[2 * axis] = 1;
        if (cell[axis] == last[axis] && marks[2 * axis + 1] && marks[2 * axis + 1][ray[axis]] == 1)
            flags[2 * axis + 1] = 1;
    }
}

void BuildCellPolygons(int normalAxis, int f, int g, int face, double plane, double fLo, double fHi, double gLo,
                       double gHi, int ownFlag, const int adjacentFlags[4], const CellEdge* e1, const CellEdge* e2,
                       const CellEdge* e3, const CellEdge* e4, FaceSegment* segments, int* segmentCount)
{
    FaceFrame frame;
    frame.normalAxis = normalAxis;
    frame.f = f;
    frame.g = g;
    frame.plane = plane;
    frame.fLo = fLo;
    frame.fHi = fHi;
    frame.gLo = gLo;
    frame.gHi = gHi;
    frame.edges[0] = e1;
    frame.edges[1] = e2;
    frame.edges[2] = e3;
    frame.edges[3] = e4;
    // Edge segments for all four face edges are written first, then the interior segments.
    for (int w = 0; w < 4; w++)
        AppendEdgeSegment(&frame, face, w, ownFlag, AdjacentFace(normalAxis, w), adjacentFlags[w], segments,
                          segmentCount);
    for (int w = 0; w < 4; w++) AppendInteriorSegment(&frame, face, w, segments, segmentCount);
}

int ExtractCellSegments(const WorkModel* work, int i, int j, int k, const CellEdge classified[CELL_EDGE_COUNT],
                        const uint8_t* const marks[CELL_FACE_COUNT], int faceFlags[CELL_FACE_COUNT],
                        FaceSegment segments[CELL_MAX_SEGMENTS])
{
    // Edges that are all empty or full have no crossing, and reconciliation changes an edge only
    // next to a crossing: nothing in the cell.
    int highest = 0;
    // Codes above EDGE_FULL are the ones with a crossing value.
    for (int e = 0; e < CELL_EDGE_COUNT; e++) highest = std::max(highest, classified[e].code);
    if (highest <= EDGE_FULL) return 0;
    // All four edges of one family touching the cell from outside: nothing in the cell.
    for (int axis = 0; axis < 3; axis++) {
        const int c = classified[4 * axis].code;
        if ((c == EDGE_TOUCH_LOWER || c == EDGE_TOUCH_UPPER) && classified[4 * axis + 1].code == c &&
            classified[4 * axis + 2].code == c && classified[4 * axis + 3].code == c)
            return 0;
    }
    CellEdge edges[CELL_EDGE_COUNT];
    // Reconciliation writes to a copy, which keeps the caller's classified edges as they were.
    std::memcpy(edges, classified, sizeof edges);
    const double lo[3] = {work->coordinatesX[i], work->coordinatesY[j], work->coordinatesZ[k]};
    const double hi[3] = {work->coordinatesX[i + 1], work->coordinatesY[j + 1], work->coordinatesZ[k + 1]};
    ReconcileCellEdges(edges, lo, hi);
    bool crossing = false;
    int values = 0;
    for (const CellEdge& e : edges) {
        if (e.code > EDGE_FULL) crossing = true;
        values += e.count;
    }
    // At least one crossing code and more than two stored values in total are needed for any
    // segment.
    if (!crossing || values <= 2) return 0;
    // The ray indices are those of the cell's lower corner in each family, as in ClassifyCell.
    const int xRay = j + k * work->nodeCountY;
    const int yRay = k + i * work->nodeCountZ;
    const int zRay = i + j * work->nodeCountX;
    GetCellBoundaryFlags(work, i, j, k, xRay, yRay, zRay, marks, faceFlags);
    int count = 0;
    for (int face = 0; face < CELL_FACE_COUNT; face++) {
        const int* e = kFaceEdges[face];
        // A face whose four edges are all empty gets no segments.
        if (edges[e[0]].code == 0 && edges[e[1]].code == 0 && edges[e[2]].code == 0 && edges[e[3]].code == 0) continue;
        const int n = face / 2, f = (n + 1) % 3, g = (n + 2) % 3;
        int adjacent[4];
        // Each face edge is paired with the flag of the face across it.
        for (int w = 0; w < 4; w++) adjacent[w] = faceFlags[AdjacentFace(n, w)];
        const double plane = (face & 1) ? hi[n] : lo[n];
        BuildCellPolygons(n, f, g, face, plane, lo[f], hi[f], lo[g], hi[g], faceFlags[face], adjacent, &edges[e[0]],
                          &edges[e[1]], &edges[e[2]], &edges[e[3]], segments, &count);
    }
    // The count covers all faces of the cell together.
    return count;
}

void WalkWorkCells(const WorkModel* work, const int cellLo[3], const int cellHi[3],
                   const uint8_t* const marks[CELL_FACE_COUNT], CellSegmentsSink sink, void* context)
{
    // Nothing is walked when there are fewer than two X nodes or no X counts.
    if (work->nodeCountX < 2 || !work->familyX.counts) return;
    const int cells[3] = {work->cellCountX, work->cellCountY, work->cellCountZ};
    int lo[3], hi[3];
    for (int a = 0; a < 3; a++) {
        // The requested box is clipped to the grid; an empty result walks nothing.
        lo[a] = std::max(cellLo[a], 0);
        hi[a] = std::min(cellHi[a], cells[a]);
        if (lo[a] >= hi[a]) return;
    }
    const int nx = work->nodeCountX, ny = work->nodeCountY, nz = work->nodeCountZ;
    const DexelFamily* fx = &work->familyX;
    const DexelFamily* fy = &work->familyY;
    const DexelFamily* fz = &work->familyZ;
    const double* cx = work->coordinatesX;
    const double* cy = work->coordinatesY;
    const double* cz = work->coordinatesZ;
    CellEdge edges[CELL_EDGE_COUNT];
    int faceFlags[CELL_FACE_COUNT];
    FaceSegment segments[CELL_MAX_SEGMENTS];
    for (int k = lo[2]; k < hi[2]; k++) {
        for (int j = lo[1]; j < hi[1]; j++) {
            // X rays are indexed j + k * ny, so the four X edges of the cell are the rays at (j,
            // k), (j + 1, k), (j, k + 1) and (j + 1, k + 1).
            const int x0 = j + k * ny;
            const int xRays[4] = {x0, x0 + 1, x0 + ny, x0 + ny + 1};
            // Quick states of the Y- and Z-edges at node x_i (from the previous cell) and x_i+1.
            int lowerState = -1;
            for (int i = lo[0]; i < hi[0]; i++) {
                int xState = 0;
                // The four X edges are checked first; if none shows material, the cell is skipped.
                for (int e = 0; e < 4; e++) xState |= GetQuickEdgeState(fx, xRays[e], cx[i], cx[i + 1]);
                const int y0 = k + i * nz, z0 = i + j * nx;
                if (xState == 0) {
                    // The cached state is dropped on a skip, because the next cell's lower Y and Z
                    // edges were not computed.
                    lowerState = -1;
                    continue;
                }
                // The Y and Z edges at node x_i are computed only when the previous cell did not
                // leave them in lowerState.
                if (lowerState < 0)
                    lowerState =
                        GetQuickEdgeState(fy, y0, cy[j], cy[j + 1]) | GetQuickEdgeState(fy, y0 + 1, cy[j], cy[j + 1]) |
                        GetQuickEdgeState(fz, z0, cz[k], cz[k + 1]) | GetQuickEdgeState(fz, z0 + nx, cz[k], cz[k + 1]);
                const int upperState = GetQuickEdgeState(fy, y0 + nz, cy[j], cy[j + 1]) |
                                       GetQuickEdgeState(fy, y0 + nz + 1, cy[j], cy[j + 1]) |
                                       GetQuickEdgeState(fz, z0 + 1, cz[k], cz[k + 1]) |
                                       GetQuickEdgeState(fz, z0 + nx + 1, cz[k], cz[k + 1]);
                const int state = xState | lowerState | upperState;
                // The upper-node edges of this cell are the lower-node edges of cell i + 1, so
                // they are carried over even when the check below skips this cell.
                lowerState = upperState;
                // Without an end on any edge every code is empty or full: nothing in the cell.
                if ((state & QUICK_EDGE_CROSSED) == 0) continue;
                for (int e = 0; e < 4; e++) ClassifyCellEdge(fx, xRays[e], cx[i], cx[i + 1], &edges[EDGE_X00 + e]);
                ClassifyCellEdge(fy, y0, cy[j], cy[j + 1], &edges[EDGE_Y00]);
                ClassifyCellEdge(fy, y0 + 1, cy[j], cy[j + 1], &edges[EDGE_Y01]);
                ClassifyCellEdge(fy, y0 + nz, cy[j], cy[j + 1], &edges[EDGE_Y10]);
                ClassifyCellEdge(fy, y0 + nz + 1, cy[j], cy[j + 1], &edges[EDGE_Y11]);
                ClassifyCellEdge(fz, z0, cz[k], cz[k + 1], &edges[EDGE_Z00]);
                ClassifyCellEdge(fz, z0 + 1, cz[k], cz[k + 1], &edges[EDGE_Z10]);
                ClassifyCellEdge(fz, z0 + nx, cz[k], cz[k + 1], &edges[EDGE_Z01]);
                ClassifyCellEdge(fz, z0 + nx + 1, cz[k], cz[k + 1], &edges[EDGE_Z11]);
                // Cells with all four X edges empty are skipped.
                if (edges[EDGE_X00].code == EDGE_EMPTY && edges[EDGE_X10].code == EDGE_EMPTY &&
                    edges[EDGE_X01].code == EDGE_EMPTY && edges[EDGE_X11].code == EDGE_EMPTY)
                    continue;
                const int count = ExtractCellSegments(work, i, j, k, edges, marks, faceFlags, segments);
                // A sink call happens only when the cell yields more than two segments.
                if (count > 2) sink(context, faceFlags, segments, count);
            }
        }
    }
}

namespace {

// Cells k (along an axis of nodes coordinates[0..nodes-1]) whose range [c_k, c_k+1] holds e: none,
// one, or two when e lies on an inner node. Returns how many were written to cells.
int FindCellsHolding(double e, const double* coordinates, int nodes, double origin, double pitch, int cells[2])
{
    // An end outside the node range lies in no cell.
    if (!(e >= coordinates[0] && e <= coordinates[nodes - 1])) return 0;
    // The guess assumes uniform pitch from the origin. The two loops below correct it so that
    // coordinates[k] <= e < coordinates[k + 1], or k is the last node.
    double guess = std::floor((e - origin) / pitch);
    int k = guess < 0 ? 0 : guess > nodes - 1 ? nodes - 1 : int(guess);
    while (k > 0 && coordinates[k] > e) k--;
    while (k < nodes - 1 && coordinates[k + 1] <= e) k++;
    int n = 0;
    // For example, with coordinates {0, 1, 2, 3}, e = 2 gives cells 2 and 1, while e = 3 gives
    // only cell 2.
    if (k < nodes - 1) cells[n++] = k;
    if (coordinates[k] == e && k > 0) cells[n++] = k - 1;
    return n;
}

// The cells of one z slab that an end touches, marked once each and listed.
struct SlabMarks {
    // A byte per box cell guards against listing a cell twice.
    uint8_t* marked;  // cellsX * cellsY bytes
    int32_t* active;  // listed cells (i + j * cellsX)
    int count;
    int cellsX, cellsY;
};

inline void MarkCell(SlabMarks* slab, int i, int j)
{
    // Cells outside the box, such as the neighbour at -1 of an edge ray, are dropped.
    if (i < 0 || j < 0 || i >= slab->cellsX || j >= slab->cellsY) return;
    const int32_t cell = i + j * slab->cellsX;
    // Each cell is listed at most once per slab; the walk clears `marked` as it consumes the list.
    if (slab->marked[cell]) return;
    slab->marked[cell] = 1;
    slab->active[slab->count++] = cell;
}

// Marks the cells of slab k (box cells lo..hi - 1 in x and y) whose edges lie on the rays of the
// node plane z_kk (kk = k or k + 1). The slab's cell (i, j) is kept box-relative.
void MarkPlaneRays(const WorkModel* work, int kk, const int lo[3], const int hi[3], SlabMarks* slab)
{
    const int nx = work->nodeCountX, ny = work->nodeCountY, nz = work->nodeCountZ;
    int cells[2];
    const DexelFamily* fx = &work->familyX;
    const double xLo = work->coordinatesX[lo[0]], xHi = work->coordinatesX[hi[0]];
    // The node rows lo[1]..hi[1] are inclusive, because the rays on both bounding node rows are
    // edges of box cells.
    for (int j = lo[1]; j <= hi[1]; j++) {
        const int ray = j + kk * ny;
        const int count = fx->counts[ray];
        if (count <= 0) continue;
        double endPair[2];
        const double* e = GetDexelEndsForReading(ray, fx->capacity, fx->counts, fx->ends, endPair);
        for (int m = 0; m < count; m++) {
            if (!(e[m] >= xLo && e[m] <= xHi)) continue;
            const int n = FindCellsHolding(e[m], work->coordinatesX, nx, work->originX, work->pitch, cells);
            for (int c = 0; c < n; c++) {
                // The X ray at node row j is an edge of the cells on both sides of it in y, j - 1
                // and j.
                MarkCell(slab, cells[c] - lo[0], j - 1 - lo[1]);
                MarkCell(slab, cells[c] - lo[0], j - lo[1]);
            }
        }
    }
    const DexelFamily* fy = &work->familyY;
    const double yLo = work->coordinatesY[lo[1]], yHi = work->coordinatesY[hi[1]];
    for (int i = lo[0]; i <= hi[0]; i++) {
        const int ray = kk + i * nz;
        const int count = fy->counts[ray];
        if (count <= 0) continue;
        double endPair[2];
        const double* e = GetDexelEndsForReading(ray, fy->capacity, fy->counts, fy->ends, endPair);
        for (int m = 0; m < count; m++) {
            if (!(e[m] >= yLo && e[m] <= yHi)) continue;
            const int n = FindCellsHolding(e[m], work->coordinatesY, ny, work->originY, work->pitch, cells);
            for (int c = 0; c < n; c++) {
                // The Y ray at node column i is an edge of the cells on both sides of it in x, i -
                // 1 and i.
                MarkCell(slab, i - 1 - lo[0], cells[c] - lo[1]);
                MarkCell(slab, i - lo[0], cells[c] - lo[1]);
            }
        }
    }
}

// The twelve edges of cell (i, j, k) classified.
void ClassifyCell(const WorkModel* work, int i, int j, int k, CellEdge edges[CELL_EDGE_COUNT])
{
    const int nx = work->nodeCountX, ny = work->nodeCountY, nz = work->nodeCountZ;
    const double* cx = work->coordinatesX;
    const double* cy = work->coordinatesY;
    const double* cz = work->coordinatesZ;
    // The ray indices and edge order are the same as in the dense walk of WalkWorkCells.
    const int x0 = j + k * ny, y0 = k + i * nz, z0 = i + j * nx;
    ClassifyCellEdge(&work->familyX, x0, cx[i], cx[i + 1], &edges[EDGE_X00]);
    ClassifyCellEdge(&work->familyX, x0 + 1, cx[i], cx[i + 1], &edges[EDGE_X10]);
    ClassifyCellEdge(&work->familyX, x0 + ny, cx[i], cx[i + 1], &edges[EDGE_X01]);
    ClassifyCellEdge(&work->familyX, x0 + ny + 1, cx[i], cx[i + 1], &edges[EDGE_X11]);
    ClassifyCellEdge(&work->familyY, y0, cy[j], cy[j + 1], &edges[EDGE_Y00]);
    ClassifyCellEdge(&work->familyY, y0 + 1, cy[j], cy[j + 1], &edges[EDGE_Y01]);
    ClassifyCellEdge(&work->familyY, y0 + nz, cy[j], cy[j + 1], &edges[EDGE_Y10]);
    ClassifyCellEdge(&work->familyY, y0 + nz + 1, cy[j], cy[j + 1], &edges[EDGE_Y11]);
    ClassifyCellEdge(&work->familyZ, z0, cz[k], cz[k + 1], &edges[EDGE_Z00]);
    ClassifyCellEdge(&work->familyZ, z0 + 1, cz[k], cz[k + 1], &edges[EDGE_Z10]);
    ClassifyCellEdge(&work->familyZ, z0 + nx, cz[k], cz[k + 1], &edges[EDGE_Z01]);
    ClassifyCellEdge(&work->familyZ, z0 + nx + 1, cz[k], cz[k + 1], &edges[EDGE_Z11]);
}

}  // namespace

// Returns 1 when the walk completes or there is nothing to walk, and 0 when an allocation fails.
// In that case nothing further is walked and the buffers are freed.
int WalkWorkCellsSparse(const WorkModel* work, const int cellLo[3], const int cellHi[3],
                        const uint8_t* const marks[CELL_FACE_COUNT], CellSegmentsSink sink, void* context)
{
    if (work->nodeCountX < 2 || !work->familyX.counts) return 1;
    const int gridCells[3] = {work->cellCountX, work->cellCountY, work->cellCountZ};
    int lo[3], hi[3];
    for (int a = 0; a < 3; a++) {
        lo[a] = std::max(cellLo[a], 0);
        hi[a] = std::min(cellHi[a], gridCells[a]);
        if (lo[a] >= hi[a]) return 1;
    }
    const int nx = work->nodeCountX, nz = work->nodeCountZ;
    const int cellsX = hi[0] - lo[0], cellsY = hi[1] - lo[1], cellsZ = hi[2] - lo[2];
    const DexelFamily* fz = &work->familyZ;
    const double zLo = work->coordinatesZ[lo[2]], zHi = work->coordinatesZ[hi[2]];
    // The Z-ray ends over the box bucketed by the slab (or two slabs) that holds them.
    int64_t* slabStart = static_cast<int64_t*>(std::calloc(size_t(cellsZ) + 1, sizeof(int64_t)));
    if (!slabStart) return 0;
    int cells[2];
    for (int pass = 0; pass < 2; pass++) {
        int32_t* slabRays = nullptr;
        int64_t* fill = nullptr;
        if (pass == 1) {
            for (int k = 0; k < cellsZ; k++) slabStart[k + 1] += slabStart[k];
            // The extra byte keeps the request non-zero when no end falls in the box.
            slabRays = static_cast<int32_t*>(std::malloc(size_t(slabStart[cellsZ]) * sizeof(int32_t) + 1));
            fill = static_cast<int64_t*>(std::malloc(size_t(cellsZ) * sizeof(int64_t)));
            if (!slabRays || !fill) {
                std::free(slabRays);
                std::free(fill);
                std::free(slabStart);
                return 0;
            }
            // fill starts as a copy of the offsets and moves forward as pass 1 places each ray.
            std::memcpy(fill, slabStart, size_t(cellsZ) * sizeof(int64_t));
        }
        for (int b = lo[1]; b <= hi[1]; b++) {
            for (int a = lo[0]; a <= hi[0]; a++) {
                const int ray = a + b * nx;
                const int count = fz->counts[ray];
                if (count <= 0) continue;
                double endPair[2];
                const double* e = GetDexelEndsForReading(ray, fz->capacity, fz->counts, fz->ends, endPair);
                for (int m = 0; m < count; m++) {
                    if (!(e[m] >= zLo && e[m] <= zHi)) continue;
                    const int n = FindCellsHolding(e[m], work->coordinatesZ, nz, work->originZ, work->pitch, cells);
                    for (int c = 0; c < n; c++) {
                        const int k = cells[c] - lo[2];
                        // Cells outside the box in z are not counted.
                        if (k < 0 || k >= cellsZ) continue;
                        if (pass == 0)
                            slabStart[k + 1]++;
                        else
                            slabRays[fill[k]++] = ray;
                    }
                }
            }
        }
        // Pass 0 only counts; the walk itself runs after the fill in pass 1.
        if (pass == 0) continue;
        std::free(fill);
        SlabMarks slab;
        slab.cellsX = cellsX;
        slab.cellsY = cellsY;
        const size_t slabCells = size_t(cellsX) * size_t(cellsY);
        slab.marked = static_cast<uint8_t*>(std::calloc(slabCells, 1));
        slab.active = static_cast<int32_t*>(std::malloc(slabCells * sizeof(int32_t)));
        if (!slab.marked || !slab.active) {
            std::free(slab.marked);
            std::free(slab.active);
            std::free(slabRays);
            std::free(slabStart);
            return 0;
        }
        CellEdge edges[CELL_EDGE_COUNT];
        int faceFlags[CELL_FACE_COUNT];
        FaceSegment segments[CELL_MAX_SEGMENTS];
        for (int kb = 0; kb < cellsZ; kb++) {
            const int k = lo[2] + kb;
            slab.count = 0;
            for (int64_t r = slabStart[kb]; r < slabStart[kb + 1]; r++) {
                // The ray index a + b * nx is split back into box-relative node coordinates. That
                // ray is an edge of the four cells around node (a, b).
                const int a = slabRays[r] % nx - lo[0], b = slabRays[r] / nx - lo[1];
                MarkCell(&slab, a - 1, b - 1);
                MarkCell(&slab, a, b - 1);
                MarkCell(&slab, a - 1, b);
                MarkCell(&slab, a, b);
            }
            // Ends of X and Y rays lying in the slab's bottom and top node planes mark their cells
            // as well.
            MarkPlaneRays(work, k, lo, hi, &slab);
            MarkPlaneRays(work, k + 1, lo, hi, &slab);
            // In the order of the dense walk: j, then i.
            std::sort(slab.active, slab.active + slab.count);
            for (int c = 0; c < slab.count; c++) {
                const int cell = slab.active[c];
                // The mark is cleared before any skip, so `marked` is all zero again for the next
                // slab.
                slab.marked[cell] = 0;
                const int i = lo[0] + cell % cellsX, j = lo[1] + cell / cellsX;
                ClassifyCell(work, i, j, k, edges);
                if (edges[EDGE_X00].code == EDGE_EMPTY && edges[EDGE_X10].code == EDGE_EMPTY &&
                    edges[EDGE_X01].code == EDGE_EMPTY && edges[EDGE_X11].code == EDGE_EMPTY)
                    continue;
                const int segmentCount = ExtractCellSegments(work, i, j, k, edges, marks, faceFlags, segments);
                if (segmentCount > 2) sink(context, faceFlags, segments, segmentCount);
            }
        }
        std::free(slab.marked);
        std::free(slab.active);
        std::free(slabRays);
    }
    std::free(slabStart);
    return 1;
}

int WalkAllWorkCells(const WorkModel* work, const uint8_t* const marks[CELL_FACE_COUNT], CellSegmentsSink sink,
                     void* context)
{
    const int lo[3] = {0, 0, 0};
    const int hi[3] = {work->cellCountX, work->cellCountY, work->cellCountZ};
    // The whole grid is walked sparsely, and the result of WalkWorkCellsSparse is returned
    // unchanged.
    return WalkWorkCellsSparse(work, lo, hi, marks, sink, context);
}
