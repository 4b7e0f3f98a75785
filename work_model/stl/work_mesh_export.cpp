// The work mesh export: node states from the Z-rays, one crossing per grid edge whose nodes differ,
// each cell's crossings joined into loops face by face and written as triangles; the faces of the
// grid box as the loops of the cells just outside it, with the squares wholly in material merged
// into rectangles. A face's segments depend only on that face, and the cell on its other side sees
// the face from outside, so it takes every segment backwards: the loops of all cells together close
// up, and each edge of the mesh is used once in each direction. Also the chaining of the cell
// kernel's segments for the view.
#include "work_model/stl/work_mesh_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "platform/os/thread.h"
#include "platform/os/thread_pool.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/files/work_file_io.h"
#include "work_model/matrix.h"
#include "work_model/stl/stl_writer.h"

namespace {

// --- Cell tables -------------------------------------------------------------------------------

// Corners of each edge, and of each face of a cell: face 2a + s lies on the lower (s 0) or upper
// (s 1) node plane along axis a; its corners run counter-clockwise about its outward normal and its
// edge i joins corner i to corner i + 1.
struct CellTables {
    int edgeLower[CELL_LOOP_EDGES];
    int edgeUpper[CELL_LOOP_EDGES];
    int faceCorners[CELL_FACE_COUNT][4];
    int faceEdges[CELL_FACE_COUNT][4];
    uint8_t edgeFaces[CELL_LOOP_EDGES];  // bit f set for the two faces the edge bounds
};

int FindEdgeBetween(int c1, int c2)
{
    const int d = c1 ^ c2;
    const int axis = d == 1 ? 0 : d == 2 ? 1 : 2;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    return 4 * axis + ((c1 >> u) & 1) + 2 * ((c1 >> v) & 1);
}

CellTables BuildCellTables()
{
    CellTables t;
    for (int e = 0; e < CELL_LOOP_EDGES; e++) {
        const int a = e / 4, r = e % 4, u = (a + 1) % 3, v = (a + 2) % 3;
        t.edgeLower[e] = ((r & 1) << u) | ((r >> 1) << v);
        t.edgeUpper[e] = t.edgeLower[e] | (1 << a);
    }
    // Counter-clockwise about +a in the plane of axes a + 1, a + 2; the lower face runs backwards.
    const int square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int f = 0; f < CELL_FACE_COUNT; f++) {
        const int a = f / 2, s = f % 2, u = (a + 1) % 3, v = (a + 2) % 3;
        for (int i = 0; i < 4; i++) {
            const int* q = square[s ? i : (4 - i) % 4];
            t.faceCorners[f][i] = (s << a) | (q[0] << u) | (q[1] << v);
        }
        for (int i = 0; i < 4; i++)
            t.faceEdges[f][i] = FindEdgeBetween(t.faceCorners[f][i], t.faceCorners[f][(i + 1) % 4]);
    }
    for (int e = 0; e < CELL_LOOP_EDGES; e++) t.edgeFaces[e] = 0;
    for (int f = 0; f < CELL_FACE_COUNT; f++)
        for (int i = 0; i < 4; i++) t.edgeFaces[t.faceEdges[f][i]] |= uint8_t(1 << f);
    return t;
}

const CellTables kCell = BuildCellTables();

const DexelFamily* GetFamily(const WorkModel* work, int axis)
{
    return axis == 0 ? &work->familyX : axis == 1 ? &work->familyY : &work->familyZ;
}

const double* GetCoordinates(const WorkModel* work, int axis)
{
    return axis == 0 ? work->coordinatesX : axis == 1 ? work->coordinatesY : work->coordinatesZ;
}

// The ray along axis through node (indexes along X, Y, Z).
int GetRayIndex(const WorkModel* work, int axis, const int node[3])
{
    const int nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    return node[u] + node[v] * nodes[u];
}

bool HoldsAtZ(const WorkModel* work, int column, double z)
{
    const DexelFamily* f = &work->familyZ;
    const int count = f->counts[column];
    if (count <= 0) return false;
    double endPair[2];
    return DoesRayHold(GetDexelEndsForReading(column, f->capacity, f->counts, f->ends, endPair), count, z);
}

// --- Writing ------------------------------------------------------------------------------------

struct MeshWriter {
    StlFacetBuffer* out;    // where the facets go
    int rotate, translate;  // the output transform of the work's placement
    bool reverse;           // the placement mirrors: loops are written backwards
};

void PlaceVertex(const MeshWriter* w, const double p[3], float out[3])
{
    double q[3] = {p[0], p[1], p[2]};
    if (w->rotate || w->translate) ApplyOutputTransform(w->rotate, w->translate, q);
    PlaceStlVertex(q, out);
}

inline bool AreEqualFloats(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void WriteFacet(MeshWriter* w, const float* a, const float* b, const float* c)
{
    if (w->reverse)
        AppendStlPlacedFacet(w->out, a, c, b);
    else
        AppendStlPlacedFacet(w->out, a, b, c);
}

// Writes one closed loop of placed points (at most CELL_LOOP_EDGES) as triangles; faces[p] (null:
// none) has a bit for each cell face that point p lies on. Points equal to the one before are
// dropped first, so that a loop through a node several crossings share gives no facet without area.
// Then ears are cut one by one, each time the one that faces most along the loop's own normal,
// which triangulates a plane convex loop without a sliver. An ear is not cut where its new edge
// would join two points of one cell face: the cell across that face may have the same two points
// and so the same edge, which would then bound four facets. What cannot be cut so is fanned about
// its centre.
void WritePlacedLoop(MeshWriter* w, float (*points)[3], const uint8_t* faces, int count)
{
    uint8_t onFaces[CELL_LOOP_EDGES];
    int m = 0;
    for (int i = 0; i < count; i++) {
        const uint8_t f = faces ? faces[i] : 0;
        if (m > 0 && AreEqualFloats(points[i], points[m - 1])) {
            onFaces[m - 1] |= f;
            continue;
        }
        if (m != i) std::memcpy(points[m], points[i], sizeof points[0]);
        onFaces[m++] = f;
    }
    while (m > 1 && AreEqualFloats(points[m - 1], points[0])) onFaces[0] |= onFaces[--m];
    if (m < 3) return;
    int order[CELL_LOOP_EDGES];
    for (int i = 0; i < m; i++) order[i] = i;
    double normal[3] = {0, 0, 0};
    for (int i = 0; i < m; i++) {
        const float* p = points[i];
        const float* q = points[(i + 1) % m];
        normal[0] += (double(p[1]) - double(q[1])) * (double(p[2]) + double(q[2]));
        normal[1] += (double(p[2]) - double(q[2])) * (double(p[0]) + double(q[0]));
        normal[2] += (double(p[0]) - double(q[0])) * (double(p[1]) + double(q[1]));
    }
    while (m > 3) {
        int best = -1;
        double bestScore = 0;
        for (int i = 0; i < m; i++) {
            const int a = order[(i + m - 1) % m], c = order[(i + 1) % m];
            if (onFaces[a] & onFaces[c]) continue;
            const float* pa = points[a];
            const float* pb = points[order[i]];
            const float* pc = points[c];
            double ab[3], ac[3];
            for (int k = 0; k < 3; k++) {
                ab[k] = double(pb[k]) - double(pa[k]);
                ac[k] = double(pc[k]) - double(pa[k]);
            }
            const double score = (ab[1] * ac[2] - ab[2] * ac[1]) * normal[0] +
                                 (ab[2] * ac[0] - ab[0] * ac[2]) * normal[1] +
                                 (ab[0] * ac[1] - ab[1] * ac[0]) * normal[2];
            if (best < 0 || score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        if (best < 0) break;
        WriteFacet(w, points[order[(best + m - 1) % m]], points[order[best]], points[order[(best + 1) % m]]);
        for (int i = best; i + 1 < m; i++) order[i] = order[i + 1];
        m--;
    }
    if (m == 3) {
        WriteFacet(w, points[order[0]], points[order[1]], points[order[2]]);
        return;
    }
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < m; i++)
        for (int k = 0; k < 3; k++) sum[k] += double(points[order[i]][k]);
    float centre[3];
    for (int k = 0; k < 3; k++) centre[k] = float(sum[k] / m);
    for (int i = 0; i < m; i++) WriteFacet(w, centre, points[order[i]], points[order[(i + 1) % m]]);
}

// Writes the loops of one cell whose crossed edges hold points (and their material shares). With
// innerFaces set, a new edge may not join two points of one face of the cell.
void WriteCellLoops(MeshWriter* w, unsigned inside, const double (*points)[3], const double fraction[CELL_LOOP_EDGES],
                    bool innerFaces)
{
    int edges[CELL_LOOP_EDGES], lengths[CELL_LOOP_EDGES];
    const int loops = TraceCellLoops(inside, fraction, edges, lengths);
    int at = 0;
    for (int l = 0; l < loops; l++) {
        float placed[CELL_LOOP_EDGES][3];
        uint8_t faces[CELL_LOOP_EDGES];
        for (int p = 0; p < lengths[l]; p++) {
            PlaceVertex(w, points[edges[at + p]], placed[p]);
            faces[p] = kCell.edgeFaces[edges[at + p]];
        }
        WritePlacedLoop(w, placed, innerFaces ? faces : nullptr, lengths[l]);
        at += lengths[l];
    }
}

void GetNodePoint(const WorkModel* work, const int node[3], double point[3])
{
    point[0] = work->coordinatesX[node[0]];
    point[1] = work->coordinatesY[node[1]];
    point[2] = work->coordinatesZ[node[2]];
}

// Writes the loops of a cell whose corner c lies at node nodes[c], in material when bit c of inside
// is set. A corner whose bit in onGrid is clear lies outside the grid (empty): an edge from it into
// the grid is crossed at its node in the grid. innerFaces: as for WriteCellLoops.
void WriteCell(const WorkModel* work, MeshWriter* w, unsigned inside, const int (*nodes)[3], unsigned onGrid,
               bool innerFaces)
{
    double points[CELL_LOOP_EDGES][3];
    double fraction[CELL_LOOP_EDGES];
    for (int e = 0; e < CELL_LOOP_EDGES; e++) {
        const int lo = kCell.edgeLower[e], hi = kCell.edgeUpper[e];
        const bool lowerInside = ((inside >> lo) & 1) != 0;
        fraction[e] = 0;
        if (lowerInside == (((inside >> hi) & 1) != 0)) continue;
        if (((onGrid >> lo) & (onGrid >> hi) & 1) == 0) {
            GetNodePoint(work, nodes[((onGrid >> lo) & 1) ? lo : hi], points[e]);
            continue;
        }
        // The crossing of the ray along the edge, and the share of the edge in material.
        const int axis = e / 4;
        const double* c = GetCoordinates(work, axis);
        const double L = c[nodes[lo][axis]], U = c[nodes[lo][axis] + 1];
        const double t = FindEdgeCrossing(work, axis, nodes[lo], lowerInside);
        GetNodePoint(work, nodes[lo], points[e]);
        points[e][axis] = t;
        fraction[e] = (lowerInside ? t - L : U - t) / (U - L);
    }
    WriteCellLoops(w, inside, points, fraction, innerFaces);
}

// Writes the surface in grid cell (i, j, k) of the given corner states.
void WriteGridCell(const WorkModel* work, MeshWriter* w, int i, int j, int k, unsigned inside)
{
    int nodes[CELL_CORNER_COUNT][3];
    for (int c = 0; c < CELL_CORNER_COUNT; c++) {
        nodes[c][0] = i + (c & 1);
        nodes[c][1] = j + ((c >> 1) & 1);
        nodes[c][2] = k + ((c >> 2) & 1);
    }
    WriteCell(work, w, inside, nodes, 0xFF, true);
}

// The facets of the mesh go to the file through a sink that writes large blocks on a thread of
// its own; each buffer of facets is passed on whole, in the order of the mesh.
struct MeshOutput {
    WorkFileSink sink;
    uint32_t facets = 0;
};

void PassOnFacets(MeshOutput* output, StlFacetBuffer* buffer)
{
    WriteSinkBytes(&output->sink, buffer->bytes.data(), buffer->used);
    output->facets += buffer->facets;
    buffer->used = 0;
    buffer->facets = 0;
}

// The faces of the grid box pass their facets on once this many bytes wait, so that a face of
// many squares keeps no more in memory.
constexpr size_t kFaceFacetBytes = size_t(1) << 22;

void PassOnFacetsOfFace(MeshOutput* output, StlFacetBuffer* buffer)
{
    if (buffer->used >= kFaceFacetBytes) PassOnFacets(output, buffer);
}

// --- The faces of the grid box ------------------------------------------------------------------

// One face of the grid box: face 2n + side, in-face axes u = n + 1 and v = n + 2; node (a, b) is
// entry a + b * uCount.
struct BoxFace {
    int n, side, u, v;
    int uCount, vCount;
    std::vector<uint8_t> inside;  // per node: 1 in material
    std::vector<uint8_t> used;    // per node: 1 when a polygon of the face has a vertex there
    std::vector<int> rectangles;  // a, b, e, t per rectangle: nodes a..e along u, b..t along v
};

void GetFaceNode(const WorkModel* work, const BoxFace& face, int a, int b, int node[3])
{
    const int nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    node[face.n] = face.side ? nodes[face.n] - 1 : 0;
    node[face.u] = a;
    node[face.v] = b;
}

void FillFaceStates(const WorkModel* work, BoxFace* face)
{
    for (int b = 0; b < face->vCount; b++) {
        for (int a = 0; a < face->uCount; a++) {
            int node[3];
            GetFaceNode(work, *face, a, b, node);
            face->inside[size_t(a) + size_t(b) * size_t(face->uCount)] =
                HoldsAtZ(work, node[0] + node[1] * work->nodeCountX, work->coordinatesZ[node[2]]);
        }
    }
}

// Writes the loops of the cell just outside the face over square (a, b): its corners on the face
// are the square's nodes, its outer corners are empty, and an edge from the face outwards is crossed
// at its node on the face.
void WriteOuterCell(const WorkModel* work, MeshWriter* w, const BoxFace& face, int a, int b)
{
    unsigned inside = 0, onFace = 0;
    int nodes[CELL_CORNER_COUNT][3];
    for (int c = 0; c < CELL_CORNER_COUNT; c++) {
        const int na = a + ((c >> face.u) & 1), nb = b + ((c >> face.v) & 1);
        GetFaceNode(work, face, na, nb, nodes[c]);
        if (((c >> face.n) & 1) == (face.side ? 1 : 0)) continue;
        onFace |= 1u << c;
        if (face.inside[size_t(na) + size_t(nb) * size_t(face.uCount)]) inside |= 1u << c;
    }
    // Its points lie on the face or on sides that only other such cells share, where each pair of
    // points is joined by a segment already: any edge may be added.
    WriteCell(work, w, inside, nodes, onFace, false);
}

// Merges the face's squares wholly in material into rectangles (grown along u over unmerged
// squares, then upwards by whole node rows), writes the loops of the squares partly in material,
// and marks the nodes where those polygons have vertices.
void CoverFace(const WorkModel* work, MeshWriter* w, BoxFace* face, MeshOutput* output)
{
    const int uc = face->uCount, vc = face->vCount;
    auto in = [&](int a, int b) { return face->inside[size_t(a) + size_t(b) * size_t(uc)] != 0; };
    auto use = [&](int a, int b) { face->used[size_t(a) + size_t(b) * size_t(uc)] = 1; };
    std::vector<uint8_t> merged(size_t(uc - 1) * size_t(vc - 1), 0);
    auto square = [&](int a, int b) -> uint8_t& { return merged[size_t(a) + size_t(b) * size_t(uc - 1)]; };
    for (int b = 0; b + 1 < vc; b++) {
        for (int a = 0; a + 1 < uc; a++) {
            if (square(a, b)) continue;
            const int corners = in(a, b) + in(a + 1, b) + in(a, b + 1) + in(a + 1, b + 1);
            if (corners < 4) {
                square(a, b) = 2;
                if (corners == 0) continue;
                WriteOuterCell(work, w, *face, a, b);
                if (in(a, b)) use(a, b);
                if (in(a + 1, b)) use(a + 1, b);
                if (in(a, b + 1)) use(a, b + 1);
                if (in(a + 1, b + 1)) use(a + 1, b + 1);
                continue;
            }
            int e = a + 1;
            while (e < uc - 1 && square(e, b) == 0 && in(e + 1, b) && in(e + 1, b + 1)) e++;
            int t = b + 1;
            for (;;) {
                if (t >= vc - 1) break;
                bool whole = true;
                for (int s = a; s <= e && whole; s++) whole = in(s, t + 1);
                if (!whole) break;
                t++;
            }
            for (int r = b; r < t; r++) std::memset(&square(a, r), 1, size_t(e - a));
            face->rectangles.insert(face->rectangles.end(), {a, b, e, t});
            use(a, b);
            use(e, b);
            use(e, t);
            use(a, t);
        }
        PassOnFacetsOfFace(output, w->out);
    }
}

// Along each edge of the grid box, both faces that meet there take the vertices of either.
void ShareEdgeVertices(const WorkModel* work, BoxFace faces[CELL_FACE_COUNT])
{
    const int nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    for (int n = 0; n < 3; n++) {
        for (int m = n + 1; m < 3; m++) {
            const int along = 3 - n - m;
            for (int s = 0; s < 2; s++) {
                for (int t = 0; t < 2; t++) {
                    BoxFace& f = faces[2 * n + s];
                    BoxFace& g = faces[2 * m + t];
                    for (int p = 0; p < nodes[along]; p++) {
                        // The node in each face's (u, v): the line lies at g's plane in f and f's in g.
                        const int fm = t ? nodes[m] - 1 : 0, gn = s ? nodes[n] - 1 : 0;
                        const size_t fi = f.u == along ? size_t(p) + size_t(fm) * size_t(f.uCount)
                                                       : size_t(fm) + size_t(p) * size_t(f.uCount);
                        const size_t gi = g.u == along ? size_t(p) + size_t(gn) * size_t(g.uCount)
                                                       : size_t(gn) + size_t(p) * size_t(g.uCount);
                        const uint8_t either = f.used[fi] | g.used[gi];
                        f.used[fi] = either;
                        g.used[gi] = either;
                    }
                }
            }
        }
    }
}

// Writes the face's rectangles, each with every used node along its sides: two facets when it has
// only its corners, else a fan about its centre.
void WriteFaceRectangles(const WorkModel* work, MeshWriter* w, const BoxFace& face, MeshOutput* output)
{
    const int uc = face.uCount;
    std::vector<int> ring;
    for (size_t r = 0; r < face.rectangles.size(); r += 4) {
        const int a = face.rectangles[r], b = face.rectangles[r + 1];
        const int e = face.rectangles[r + 2], t = face.rectangles[r + 3];
        auto used = [&](int x, int y) { return face.used[size_t(x) + size_t(y) * size_t(uc)] != 0; };
        // Counter-clockwise about +n: along v = b, then u = e, v = t and u = a backwards.
        ring.clear();
        for (int x = a; x < e; x++)
            if (x == a || used(x, b)) ring.insert(ring.end(), {x, b});
        for (int y = b; y < t; y++)
            if (y == b || used(e, y)) ring.insert(ring.end(), {e, y});
        for (int x = e; x > a; x--)
            if (x == e || used(x, t)) ring.insert(ring.end(), {x, t});
        for (int y = t; y > b; y--)
            if (y == t || used(a, y)) ring.insert(ring.end(), {a, y});
        const int count = int(ring.size() / 2);
        std::vector<std::array<float, 3>> placed(static_cast<size_t>(count));
        for (int p = 0; p < count; p++) {
            const int q = face.side ? p : (count - p) % count;  // a lower face faces -n: backwards
            int node[3];
            double point[3];
            GetFaceNode(work, face, ring[size_t(2 * q)], ring[size_t(2 * q + 1)], node);
            GetNodePoint(work, node, point);
            PlaceVertex(w, point, placed[size_t(p)].data());
        }
        if (count == 4) {
            WriteFacet(w, placed[0].data(), placed[1].data(), placed[2].data());
            WriteFacet(w, placed[0].data(), placed[2].data(), placed[3].data());
            PassOnFacetsOfFace(output, w->out);
            continue;
        }
        int corner[3];
        GetFaceNode(work, face, a, b, corner);
        double centre[3];
        GetNodePoint(work, corner, centre);
        const double* cu = GetCoordinates(work, face.u);
        const double* cv = GetCoordinates(work, face.v);
        centre[face.u] = 0.5 * (cu[a] + cu[e]);
        centre[face.v] = 0.5 * (cv[b] + cv[t]);
        float middle[3];
        PlaceVertex(w, centre, middle);
        for (int p = 0; p < count; p++)
            WriteFacet(w, middle, placed[size_t(p)].data(), placed[size_t((p + 1) % count)].data());
        PassOnFacetsOfFace(output, w->out);
    }
}

// --- The cells of the grid ----------------------------------------------------------------------

// The walk over the cells whose corners differ, slab by slab along Z: the node states of the slab's
// lower and upper node planes, and the pairs of neighbouring columns whose states differ on the
// upper plane (kept as a set as the columns change from plane to plane).
struct CellSweep {
    int nx, ny;
    std::vector<uint8_t> lower, upper;  // per column: the state on the slab's two planes
    std::vector<int32_t> pairAt;        // per pair: its place in pairs, -1 when the two agree
    std::vector<int32_t> pairs;         // pair c: columns c and c + 1; ny * nx + c: c and c + nx
    std::vector<uint8_t> marked;        // per cell of the slab: listed
    std::vector<int32_t> cells;         // the slab's cells to visit (i + j * (nx - 1))
};

void SetPairState(CellSweep* s, int pair, bool differ)
{
    int32_t& at = s->pairAt[size_t(pair)];
    if (differ == (at >= 0)) return;
    if (differ) {
        at = int32_t(s->pairs.size());
        s->pairs.push_back(pair);
        return;
    }
    const int32_t last = s->pairs.back();
    s->pairs[size_t(at)] = last;
    s->pairAt[size_t(last)] = at;
    s->pairs.pop_back();
    at = -1;
}

void UpdateColumnPairs(CellSweep* s, int column)
{
    const int i = column % s->nx, j = column / s->nx;
    const size_t columns = size_t(s->nx) * size_t(s->ny);
    const uint8_t* st = s->upper.data();
    if (i > 0) SetPairState(s, column - 1, st[column - 1] != st[column]);
    if (i + 1 < s->nx) SetPairState(s, column, st[column] != st[column + 1]);
    if (j > 0) SetPairState(s, int(columns) + column - s->nx, st[column - s->nx] != st[column]);
    if (j + 1 < s->ny) SetPairState(s, int(columns) + column, st[column] != st[column + s->nx]);
}

void MarkCell(CellSweep* s, int i, int j)
{
    if (i < 0 || j < 0 || i >= s->nx - 1 || j >= s->ny - 1) return;
    const int32_t cell = i + j * (s->nx - 1);
    if (s->marked[size_t(cell)]) return;
    s->marked[size_t(cell)] = 1;
    s->cells.push_back(cell);
}

void MarkDifferingPairs(CellSweep* s)
{
    const int columns = s->nx * s->ny;
    for (const int32_t pair : s->pairs) {
        const int c = pair < columns ? pair : pair - columns;
        const int i = c % s->nx, j = c / s->nx;
        if (pair < columns) {
            MarkCell(s, i, j - 1);
            MarkCell(s, i, j);
        } else {
            MarkCell(s, i - 1, j);
            MarkCell(s, i, j);
        }
    }
}

// The Z-ray ends bucketed by the slab (or the two slabs, on an inner node) whose closed range holds
// them: only a column listed in a slab can change its state across that slab.
void BucketColumnsBySlab(const WorkModel* work, std::vector<int64_t>* start, std::vector<int32_t>* columns)
{
    const int nz = work->nodeCountZ, slabs = nz - 1;
    const double* cz = work->coordinatesZ;
    const DexelFamily* f = &work->familyZ;
    start->assign(size_t(slabs) + 1, 0);
    for (int pass = 0; pass < 2; pass++) {
        std::vector<int64_t> fill;
        if (pass == 1) {
            for (int k = 0; k < slabs; k++) (*start)[size_t(k) + 1] += (*start)[size_t(k)];
            columns->resize(size_t((*start)[size_t(slabs)]));
            fill.assign(start->begin(), start->end() - 1);
        }
        for (int c = 0; c < f->rayCount; c++) {
            const int count = f->counts[c];
            if (count <= 0) continue;
            double endPair[2];
            const double* e = GetDexelEndsForReading(c, f->capacity, f->counts, f->ends, endPair);
            int last = -1;
            for (int m = 0; m < count; m++) {
                if (!(e[m] >= cz[0] && e[m] <= cz[nz - 1])) continue;
                double guess = std::floor((e[m] - work->originZ) / work->pitch);
                int k = guess < 0 ? 0 : guess > slabs - 1 ? slabs - 1 : int(guess);
                while (k > 0 && cz[k] > e[m]) k--;
                while (k < slabs - 1 && cz[k + 1] < e[m]) k++;
                for (int s = std::max(k - 1, last + 1); s <= std::min(k + 1, slabs - 1); s++) {
                    if (!(cz[s] <= e[m] && e[m] <= cz[s + 1])) continue;
                    if (pass == 0)
                        (*start)[size_t(s) + 1]++;
                    else
                        (*columns)[size_t(fill[size_t(s)]++)] = c;
                    last = s;
                }
            }
        }
    }
}

// A cell of the grid whose corners differ: slab k, cell i + j * (nx - 1) of the slab, its corners.
struct GridCellEntry {
    int32_t k;
    int32_t cell;
    uint32_t inside;
};

// The cells the walk over the slabs found, in its order, written in pieces on the pool: each piece
// into a buffer of its own, the buffers then passed on in order, so that the file is the same for
// any number of workers. A batch holds kBatchCells cells (the last fewer), so that its facets wait in
// memory a few megabytes at a time.
constexpr size_t kBatchCells = size_t(1) << 14;
constexpr size_t kPieceCells = 512;
struct CellBatch {
    const WorkModel* work;
    const MeshWriter* writer;  // the placement and order of the facets (its buffer unused)
    std::vector<GridCellEntry> cells;
    std::vector<StlFacetBuffer> pieces;
    int threads;
};

void WriteCellPiece(int taskIndex, int /*worker*/, void* context)
{
    CellBatch* batch = static_cast<CellBatch*>(context);
    MeshWriter w = *batch->writer;
    w.out = &batch->pieces[size_t(taskIndex)];
    const int nx = batch->work->nodeCountX;
    const size_t first = size_t(taskIndex) * kPieceCells;
    const size_t last = std::min(batch->cells.size(), first + kPieceCells);
    for (size_t e = first; e < last; e++) {
        const GridCellEntry& entry = batch->cells[e];
        WriteGridCell(batch->work, &w, entry.cell % (nx - 1), entry.cell / (nx - 1), entry.k, entry.inside);
    }
}

// Writes the batch's cells; false when a piece's facets could not be kept (its task ended on a failed
// allocation, which the pool reports) or the sink failed (a write failed, or the program was asked to
// end): the rest of the mesh is not made then.
bool WriteCellBatch(CellBatch* batch, MeshOutput* output)
{
    if (batch->cells.empty()) return true;
    const int pieces = int((batch->cells.size() + kPieceCells - 1) / kPieceCells);
    if (int(batch->pieces.size()) < pieces) batch->pieces.resize(size_t(pieces));
    if (!RunPoolTasks(pieces, pieces, batch->threads, WriteCellPiece, batch)) return false;
    for (int p = 0; p < pieces; p++) PassOnFacets(output, &batch->pieces[size_t(p)]);
    return !output->sink.failed;
}

// The walk over the slabs, on a thread of its own: it hands its batches of cells to the thread that
// writes them (at most kWaitingBatches wait), so that the walk of the next batch overlaps the writing
// of the one before. The queues and flags are under the lock; the batch being filled is the walk's,
// a batch taken from the queue the writer's. Without that thread the walk writes each batch itself.
constexpr size_t kWaitingBatches = 2;
struct CellWalk {
    const WorkModel* work;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<GridCellEntry>> ready;   // batches in the walk's order
    std::vector<std::vector<GridCellEntry>> spare;  // written batches, for the walk to fill again
    bool done = false;                              // the walk has handed over its last batch
    bool failed = false;                            // a batch could not be kept: the mesh is incomplete
    bool stop = false;                              // the writer gave up: the walk ends at its next batch
    CellBatch* writeHere = nullptr;                 // no thread: the walk writes its batches with this
    MeshOutput* output = nullptr;
};

// Hands a full batch over (waiting while kWaitingBatches wait) and takes an empty one back, or
// writes it where the walk has no thread of its own; false when the writing gave up.
bool HandOverCells(CellWalk* walk, std::vector<GridCellEntry>* cells)
{
    if (walk->writeHere) {
        std::swap(walk->writeHere->cells, *cells);
        const bool written = WriteCellBatch(walk->writeHere, walk->output);
        std::swap(walk->writeHere->cells, *cells);
        cells->clear();
        if (!written) walk->failed = true;
        return written;
    }
    std::unique_lock<std::mutex> hold(walk->lock);
    walk->changed.wait(hold, [walk] { return walk->ready.size() < kWaitingBatches || walk->stop; });
    if (walk->stop) return false;
    walk->ready.push_back(std::move(*cells));
    cells->clear();
    if (!walk->spare.empty()) {
        *cells = std::move(walk->spare.back());
        walk->spare.pop_back();
    }
    walk->changed.notify_all();
    return true;
}

// The cells of the grid whose corners differ, slab by slab, handed over in batches of kBatchCells.
void WalkGridCells(CellWalk* walk)
{
    const WorkModel* work = walk->work;
    std::vector<GridCellEntry> cells;
    cells.reserve(kBatchCells);
    CellSweep s;
    s.nx = work->nodeCountX;
    s.ny = work->nodeCountY;
    const int nz = work->nodeCountZ;
    const size_t columns = size_t(s.nx) * size_t(s.ny);
    const double* cz = work->coordinatesZ;
    std::vector<int64_t> slabStart;
    std::vector<int32_t> slabColumns;
    BucketColumnsBySlab(work, &slabStart, &slabColumns);
    s.lower.resize(columns);
    for (size_t c = 0; c < columns; c++) s.lower[c] = HoldsAtZ(work, int(c), cz[0]);
    s.upper = s.lower;
    s.pairAt.assign(2 * columns, -1);
    s.marked.assign(size_t(s.nx - 1) * size_t(s.ny - 1), 0);
    for (size_t c = 0; c < columns; c++) UpdateColumnPairs(&s, int(c));
    std::vector<int32_t> changed;
    for (int k = 0; k + 1 < nz; k++) {
        s.cells.clear();
        MarkDifferingPairs(&s);
        changed.clear();
        for (int64_t r = slabStart[size_t(k)]; r < slabStart[size_t(k) + 1]; r++) {
            const int c = slabColumns[size_t(r)];
            const uint8_t state = HoldsAtZ(work, c, cz[k + 1]);
            if (state == s.upper[size_t(c)]) continue;
            s.upper[size_t(c)] = state;
            UpdateColumnPairs(&s, c);
            changed.push_back(c);
            MarkCell(&s, c % s.nx - 1, c / s.nx - 1);
            MarkCell(&s, c % s.nx, c / s.nx - 1);
            MarkCell(&s, c % s.nx - 1, c / s.nx);
            MarkCell(&s, c % s.nx, c / s.nx);
        }
        MarkDifferingPairs(&s);
        std::sort(s.cells.begin(), s.cells.end());
        for (const int32_t cell : s.cells) {
            s.marked[size_t(cell)] = 0;
            const int i = cell % (s.nx - 1), j = cell / (s.nx - 1);
            unsigned inside = 0;
            for (int c = 0; c < CELL_CORNER_COUNT; c++) {
                const size_t column = size_t(i + (c & 1)) + size_t(j + ((c >> 1) & 1)) * size_t(s.nx);
                if ((c & 4) ? s.upper[column] : s.lower[column]) inside |= 1u << c;
            }
            if (inside == 0 || inside == 0xFF) continue;
            cells.push_back(GridCellEntry{k, cell, inside});
            // A slab may hold far more cells than a batch (a level surface lies in one).
            if (cells.size() >= kBatchCells && !HandOverCells(walk, &cells)) return;
        }
        for (const int32_t c : changed) s.lower[size_t(c)] = s.upper[size_t(c)];
    }
    if (!cells.empty()) HandOverCells(walk, &cells);
}

int RunCellWalk(void* argument)
{
    CellWalk* walk = static_cast<CellWalk*>(argument);
    bool failed = false;
    try {
        WalkGridCells(walk);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    {
        std::lock_guard<std::mutex> hold(walk->lock);
        walk->done = true;
        walk->failed = walk->failed || failed;
    }
    walk->changed.notify_all();
    return 0;
}

// The cells of the grid whose corners differ, found by the walk and written batch by batch in its
// order; false when the walk or a batch could not keep its arrays.
bool WriteGridCells(const WorkModel* work, const MeshWriter* w, MeshOutput* output)
{
    CellWalk walk;
    walk.work = work;
    CellBatch batch;
    batch.work = work;
    batch.writer = w;
    batch.threads = ResolvePoolThreadCount(GetPoolThreadSetting());
    const ThreadHandle thread = batch.threads > 1 ? StartThread(RunCellWalk, &walk, 0) : nullptr;
    if (!thread) {
        walk.writeHere = &batch;
        walk.output = output;
        RunCellWalk(&walk);
        return !walk.failed;
    }
    bool written = true;
    try {
        for (;;) {
            {
                std::unique_lock<std::mutex> hold(walk.lock);
                walk.changed.wait(hold, [&walk] { return !walk.ready.empty() || walk.done; });
                if (walk.ready.empty()) break;
                batch.cells = std::move(walk.ready.front());
                walk.ready.pop_front();
            }
            walk.changed.notify_all();
            written = WriteCellBatch(&batch, output);
            if (!written) break;
            batch.cells.clear();
            std::lock_guard<std::mutex> hold(walk.lock);
            walk.spare.push_back(std::move(batch.cells));
        }
    } catch (const std::bad_alloc&) {
        written = false;
    }
    if (!written) {
        // The walk ends at its next batch.
        std::lock_guard<std::mutex> hold(walk.lock);
        walk.stop = true;
    }
    walk.changed.notify_all();
    JoinThread(thread, nullptr);
    return written && !walk.failed;
}

// 1 when every ray of the family holds exactly one interval from its first to its last node.
bool IsFamilyUncut(const DexelFamily* family, double first, double last)
{
    for (int d = 0; d < family->rayCount; d++) {
        if (family->counts[d] != 2) return false;
        double endPair[2];
        const double* e = GetDexelEndsForReading(d, family->capacity, family->counts, family->ends, endPair);
        if (e[0] != first || e[1] != last) return false;
    }
    return true;
}

bool IsUncutBox(const WorkModel* work)
{
    return IsFamilyUncut(&work->familyX, work->coordinatesX[0], work->coordinatesX[work->nodeCountX - 1]) &&
           IsFamilyUncut(&work->familyY, work->coordinatesY[0], work->coordinatesY[work->nodeCountY - 1]) &&
           IsFamilyUncut(&work->familyZ, work->coordinatesZ[0], work->coordinatesZ[work->nodeCountZ - 1]);
}

double GetDeterminant3(const double* m)
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

void SetOutputTransform(const WorkModel* work)
{
    if (ClassifyAxisPermutation(work->rotation) == 1) {
        g_MeshOutput.outputRotate = 0;
    } else {
        g_MeshOutput.outputRotate = 1;
        InvertMatrix3(work->rotation, g_MeshOutput.outputRotation);
    }
    const double* t = work->translation;
    g_MeshOutput.outputTranslate = (t[0] != 0.0 || t[1] != 0.0 || t[2] != 0.0) ? 1 : 0;
    std::memcpy(g_MeshOutput.outputTranslation, t, 3 * sizeof(double));
}

int WriteWorkMesh(const WorkModel* work, uint32_t* facetCount)
{
    MeshOutput output;
    InitStreamSink(&output.sink, g_MeshOutput.stream);
    StlFacetBuffer faceFacets;
    MeshWriter w;
    w.out = &faceFacets;
    w.rotate = g_MeshOutput.outputRotate;
    w.translate = g_MeshOutput.outputTranslate;
    const bool mirrored = w.rotate && GetDeterminant3(g_MeshOutput.outputRotation) < 0.0;
    w.reverse = mirrored != (DoesStlPlacementMirror() != 0);
    const int nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    BoxFace faces[CELL_FACE_COUNT];
    for (int f = 0; f < CELL_FACE_COUNT; f++) {
        BoxFace& face = faces[f];
        face.n = f / 2;
        face.side = f % 2;
        face.u = (face.n + 1) % 3;
        face.v = (face.n + 2) % 3;
        face.uCount = nodes[face.u];
        face.vCount = nodes[face.v];
        const size_t count = size_t(face.uCount) * size_t(face.vCount);
        face.inside.resize(count);
        face.used.assign(count, 0);
        FillFaceStates(work, &face);
        CoverFace(work, &w, &face, &output);
        face.inside = std::vector<uint8_t>();
        PassOnFacets(&output, &faceFacets);
    }
    ShareEdgeVertices(work, faces);
    for (const BoxFace& face : faces) {
        WriteFaceRectangles(work, &w, face, &output);
        PassOnFacets(&output, &faceFacets);
    }
    const bool complete = IsUncutBox(work) || WriteGridCells(work, &w, &output);
    *facetCount = output.facets;
    return FinishSink(&output.sink) && complete ? 1 : 0;
}

}  // namespace

bool DoesRayHold(const double* ends, int count, double coordinate)
{
    const int below = int(std::upper_bound(ends, ends + count, coordinate) - ends);
    return (below & 1) != 0 || (below > 0 && ends[below - 1] == coordinate);
}

double FindEdgeCrossing(const WorkModel* work, int axis, const int node[3], bool lowerInside)
{
    const DexelFamily* f = GetFamily(work, axis);
    const double* c = GetCoordinates(work, axis);
    const double L = c[node[axis]], U = c[node[axis] + 1];
    const int ray = GetRayIndex(work, axis, node);
    const int count = f->counts[ray];
    if (count <= 0) return lowerInside ? L : U;
    double endPair[2];
    const double* e = GetDexelEndsForReading(ray, f->capacity, f->counts, f->ends, endPair);
    if (lowerInside) {
        // The last exit on the edge.
        for (int m = int(std::upper_bound(e, e + count, U) - e) - 1; m >= 0 && e[m] >= L; m--)
            if (m & 1) return e[m];
        return DoesRayHold(e, count, U) ? U : L;
    }
    // The first entry on the edge.
    for (int m = int(std::lower_bound(e, e + count, L) - e); m < count && e[m] <= U; m++)
        if ((m & 1) == 0) return e[m];
    return DoesRayHold(e, count, L) ? L : U;
}

int TraceCellLoops(unsigned inside, const double fraction[CELL_LOOP_EDGES], int edges[CELL_LOOP_EDGES],
                   int lengths[CELL_LOOP_EDGES])
{
    // next[e]: the crossed edge that follows e in its loop. On each face a segment runs from the
    // crossing where the walk about the face enters material to the one where it leaves it; the
    // crossing is an exit on one of the two faces of its edge and an entry on the other.
    int next[CELL_LOOP_EDGES];
    for (int e = 0; e < CELL_LOOP_EDGES; e++) next[e] = -1;
    for (int f = 0; f < CELL_FACE_COUNT; f++) {
        const int* corner = kCell.faceCorners[f];
        const int* edge = kCell.faceEdges[f];
        int s[4];
        for (int i = 0; i < 4; i++) s[i] = (inside >> corner[i]) & 1;
        const int crossings = (s[0] != s[1]) + (s[1] != s[2]) + (s[2] != s[3]) + (s[3] != s[0]);
        if (crossings == 2) {
            int entry = -1, exit = -1;
            for (int i = 0; i < 4; i++) {
                if (s[i] == s[(i + 1) % 4]) continue;
                if (s[i])
                    exit = edge[i];
                else
                    entry = edge[i];
            }
            next[entry] = exit;
        } else if (crossings == 4) {
            // Corners i0 and i0 + 2 in material: they join across the face when the material
            // covers more than half of its four edges. The shares are added in ascending order, so
            // that the cell on the other side of the face decides alike.
            const int i0 = s[0] ? 0 : 1;
            double shares[4];
            for (int i = 0; i < 4; i++) shares[i] = fraction[edge[i]];
            std::sort(shares, shares + 4);
            const bool joined = ((shares[0] + shares[1]) + shares[2]) + shares[3] > 2.0;
            if (joined) {
                next[edge[(i0 + 1) % 4]] = edge[i0];
                next[edge[(i0 + 3) % 4]] = edge[(i0 + 2) % 4];
            } else {
                next[edge[(i0 + 3) % 4]] = edge[i0];
                next[edge[(i0 + 1) % 4]] = edge[(i0 + 2) % 4];
            }
        }
    }
    bool taken[CELL_LOOP_EDGES] = {};
    int loops = 0, at = 0;
    for (int start = 0; start < CELL_LOOP_EDGES; start++) {
        if (next[start] < 0 || taken[start]) continue;
        lengths[loops] = 0;
        int e = start;
        do {
            taken[e] = true;
            edges[at++] = e;
            lengths[loops]++;
            e = next[e];
        } while (e >= 0 && !taken[e]);
        loops++;
    }
    return loops;
}

void ApplyOutputTransform(int rotate, int translate, double point[3])
{
    if (rotate) {
        const double* m = g_MeshOutput.outputRotation;
        const double x = point[0], y = point[1], z = point[2];
        point[0] = m[0] * x + m[1] * y + m[2] * z;
        point[1] = m[3] * x + m[4] * y + m[5] * z;
        point[2] = m[6] * x + m[7] * y + m[8] * z;
    }
    if (translate) {
        for (int k = 0; k < 3; k++) point[k] += g_MeshOutput.outputTranslation[k];
    }
}

int ExportWorkMesh(const WorkModel* work, uint32_t* facetCount)
{
    *facetCount = 0;
    SetOutputTransform(work);
    if (work->nodeCountX < 2 || !work->familyX.counts || !work->familyY.counts || !work->familyZ.counts) return 1;
    try {
        return WriteWorkMesh(work, facetCount);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// --- Chaining the cell kernel's segments (the view) ----------------------------------------------

namespace {

// A segment as the chaining sees it: its two points (possibly taken reversed) and its label.
struct ChainSegment {
    const double* p0;
    const double* p1;
    uint8_t a0, a1;  // attribute bytes at p0 and p1
    int label;
};

inline bool ArePointsEqual(const double* a, const double* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Follows the chain that starts with segment `start` (already taken out): each step takes the first
// later live segment (of label face or face + 10 when face >= 0) that begins at the chain's last
// point and does not run back to its last-but-one point. Returns 1 with the loop in points / *count
// when it closes; 0 when it stays open, with its segments live again.
int FollowChain(const ChainSegment* list, int n, bool* live, int start, int face, double (*points)[3],
                uint8_t* attributes, int* count)
{
    int members[CELL_MAX_SEGMENTS];
    int memberCount = 0;
    members[memberCount++] = start;
    live[start] = false;
    int m = 0;
    attributes[m] = list[start].a0;
    std::memcpy(points[m++], list[start].p0, 3 * sizeof(double));
    attributes[m] = list[start].a1;
    std::memcpy(points[m++], list[start].p1, 3 * sizeof(double));
    for (;;) {
        int found = -1;
        for (int t = start + 1; t < n; t++) {
            if (!live[t]) continue;
            if (face >= 0 && list[t].label != face && list[t].label != face + SEGMENT_CROSSES_FACE) continue;
            if (ArePointsEqual(list[t].p0, list[t].p1)) continue;
            if (!ArePointsEqual(list[t].p0, points[m - 1])) continue;
            if (ArePointsEqual(list[t].p1, points[m - 2])) continue;
            found = t;
            break;
        }
        if (found < 0) {
            for (int i = 0; i < memberCount; i++) live[members[i]] = true;
            return 0;
        }
        live[found] = false;
        members[memberCount++] = found;
        if (ArePointsEqual(list[found].p1, points[0])) {
            *count = m;
            return 1;
        }
        attributes[m] = list[found].a1;
        std::memcpy(points[m++], list[found].p1, 3 * sizeof(double));
    }
}

}  // namespace

int ChainCellSegments(const int faceFlags[CELL_FACE_COUNT], const FaceSegment* segments, int segmentCount,
                      SurfaceLoopSink sink, void* context)
{
    const int n = std::min(segmentCount, int(CELL_MAX_SEGMENTS));
    ChainSegment list[CELL_MAX_SEGMENTS];
    bool live[CELL_MAX_SEGMENTS];
    bool screened[CELL_MAX_SEGMENTS];
    int faceCounts[CELL_FACE_COUNT] = {0, 0, 0, 0, 0, 0};
    double points[CELL_MAX_SEGMENTS + 1][3];
    uint8_t attributes[CELL_MAX_SEGMENTS + 1];
    int pointCount = 0;
    int givenUp = 0;
    // Screening: degenerate segments and flat pieces on a face the boundary pass wrote.
    for (int s = 0; s < n; s++) {
        const FaceSegment& seg = segments[s];
        list[s].p0 = seg.points[0];
        list[s].p1 = seg.points[1];
        list[s].a0 = seg.attributes[0];
        list[s].a1 = seg.attributes[1];
        list[s].label = seg.label;
        const int face = seg.label >= SEGMENT_CROSSES_FACE ? seg.label - SEGMENT_CROSSES_FACE : seg.label;
        screened[s] = ArePointsEqual(seg.points[0], seg.points[1]) ||
                      (seg.label < SEGMENT_CROSSES_FACE && faceFlags[seg.label]) || face < 0 || face >= CELL_FACE_COUNT;
        live[s] = !screened[s];
        if (live[s]) faceCounts[face]++;
    }
    // Flat patches lying in one face of the cell.
    for (int face = 0; face < CELL_FACE_COUNT; face++) {
        if (faceCounts[face] <= 2) continue;
        for (int s = 0; s < n; s++) {
            if (!live[s] || (list[s].label != face && list[s].label != face + SEGMENT_CROSSES_FACE)) continue;
            if (!FollowChain(list, n, live, s, face, points, attributes, &pointCount)) {
                givenUp++;
                break;
            }
            sink(context, points, attributes, pointCount);
        }
    }
    // The crossing segments bound the curved surface too.
    for (int s = 0; s < n; s++)
        if (list[s].label >= SEGMENT_CROSSES_FACE && !screened[s]) live[s] = true;
    // Surface loops: crossing segments first, then flat edges, all reversed.
    ChainSegment loops[CELL_MAX_SEGMENTS];
    int m = 0;
    for (int pass = 0; pass < 2; pass++) {
        for (int s = 0; s < n; s++) {
            if (!live[s] || (list[s].label >= SEGMENT_CROSSES_FACE) != (pass == 0)) continue;
            loops[m].p0 = list[s].p1;
            loops[m].p1 = list[s].p0;
            loops[m].a0 = list[s].a1;
            loops[m].a1 = list[s].a0;
            loops[m].label = list[s].label;
            m++;
        }
    }
    if (m <= 2) return givenUp;
    bool loopLive[CELL_MAX_SEGMENTS];
    for (int s = 0; s < m; s++) loopLive[s] = true;
    for (int s = 0; s < m; s++) {
        if (loops[s].label < SEGMENT_CROSSES_FACE) continue;
        for (int t = s + 1; t < m; t++) {
            if (loops[t].label < SEGMENT_CROSSES_FACE) continue;
            if (ArePointsEqual(loops[s].p0, loops[t].p1) && ArePointsEqual(loops[s].p1, loops[t].p0)) {
                loopLive[s] = false;
                loopLive[t] = false;
            }
        }
    }
    for (int s = 0; s < m; s++) {
        if (!loopLive[s]) continue;
        if (!FollowChain(loops, m, loopLive, s, -1, points, attributes, &pointCount)) return givenUp + 1;
        sink(context, points, attributes, pointCount);
    }
    return givenUp;
}
