// The work model display: per display block and undo level one list of the block's surface, rebuilt
// only for the blocks a cut or edit marked changed. The outer faces of the grid box are merged into
// rectangles; inside the cells the surface comes from the work's cell kernel (work_surface.h), chained
// into closed polygons (work_mesh_export.h) on the gathering threads and drawn as fans coloured by the
// pens of the ray ends; the cells' flat squares of one plane and colour are merged into rectangles
// first, so a fine work whose faces cross the cells is not drawn two triangles a cell.
#include "view/work_display.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/clock.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/progress.h"
#include "platform/ui/run_flags.h"
#include "platform/ui/shell_services.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/matrix.h"
#include "work_model/stl/work_mesh_export.h"
#include "view/display_lists.h"
#include "view/scene_materials.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "work_model/work_state.h"

unsigned g_PointModeListId = 0;
int32_t* g_WorkListIdTables[WORK_MODEL_SLOTS] = {};
int g_FaceRotate = 0;
int g_FaceShift = 0;
double g_FaceMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
double g_FaceShiftVector[3] = {0, 0, 0};
unsigned g_OpenPrimitive = 0;
int g_CurrentFaceMaterial = -2;
int g_BatchStartCount = 0;
int g_WorkListShareMs = 0;

namespace {

const int kPointModeColumn = 999;      // no display block has this column
const int kTrianglesPerBatch = 10000;  // a primitive of one colour is restarted after this many
// The cells a rebuild must span to be done in shares (DrawWorkModel): a 100 x 80 x 25 box has that
// many at a pitch of about 0.2.
const int64_t kShareCells = int64_t(32) << 20;

// The face buffers of a rebuild: per face of the grid box (0 x-min .. 5 z-max) the marks of the
// squares whose lower corner is a ray of the family perpendicular to it (0 not visited, 1 covered
// by a rectangle, 2 no face there), with their sizes. A rebuild of changed blocks keeps them for the
// next one of a work of the same rays (each block clears its own squares before it covers them), so
// that a shown step costs what its blocks cost, not a pass over every ray of the work.
struct FaceBuffers {
    uint8_t* marks[CELL_FACE_COUNT];
    size_t sizes[CELL_FACE_COUNT];
};
FaceBuffers s_Faces = {};

// The block being emitted: its list (0: the caller's open list), whether it was opened, the mode.
struct BlockEmission {
    unsigned listName;
    int listOpened;
    int wire;
};
BlockEmission s_Block = {0, 0, 0};

const double kFaceNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

int WorkSlot(const WorkModel* work)
{
    const std::ptrdiff_t slot = work - g_WorkModels;
    return slot >= 0 && slot < WORK_MODEL_SLOTS ? int(slot) : 0;
}

void OpenBlockList()
{
    if (s_Block.listOpened) return;
    s_Block.listOpened = 1;
    if (s_Block.listName == 0) return;
    if (GlIsList(s_Block.listName)) GlDeleteLists(s_Block.listName, 1);
    GlNewList(s_Block.listName, UI_GL_COMPILE);
}

void BeginPrimitive(unsigned mode)
{
    GlBegin(mode);
    g_OpenPrimitive = mode + 1;
}

void EndPrimitive()
{
    if (g_OpenPrimitive == 0) return;
    GlEnd();
    g_OpenPrimitive = 0;
}

const SceneMaterial* MaterialOf(int material) { return material < 0 ? &g_PaintMaterial : &g_PenMaterials[material]; }

// Vertex of the work frame in scene units.
void PlaceVertex(double p[3])
{
    if (g_FaceRotate || g_FaceShift) TransformVertex(g_FaceRotate, g_FaceShift, p);
    for (int k = 0; k < 3; k++) p[k] /= g_SceneScale;
}

// Point (a along P, b along K) of face `face` at the face coordinate d.
void FacePoint(int face, double a, double b, double d, double out[3])
{
    const int n = face / 2;
    out[n] = d;
    out[(n + 1) % 3] = a;
    out[(n + 2) % 3] = b;
}

struct CellContext {
    int wire;
    int* count;
};

void EmitLoop(void* context, const double (*points)[3], const uint8_t* attributes, int pointCount)
{
    CellContext* cell = static_cast<CellContext*>(context);
    double w[CELL_MAX_SEGMENTS + 1][3];
    for (int p = 0; p < pointCount; p++) {
        std::memcpy(w[p], points[p], sizeof w[p]);
        PlaceVertex(w[p]);
    }
    for (int k = 1; k + 1 < pointCount; k++) {
        const uint8_t a = attributes[0], b = attributes[k], c = attributes[k + 1];
        const int pen = GetTrianglePen(a, b, c);
        if (!g_PenColourFlags[pen]) continue;
        const bool painted = (a & 1) && (b & 1) && (c & 1);
        const int material = painted ? -1 : pen;
        bool change;
        if (painted) {
            change = g_CurrentFaceMaterial != -1;
        } else {
            change = pen != g_CurrentFaceMaterial || *cell->count - g_BatchStartCount > kTrianglesPerBatch;
            if (change) g_BatchStartCount = *cell->count;
        }
        OpenBlockList();
        if (cell->wire) {
            BeginPrimitive(UI_GL_LINE_LOOP);
            GlColor3fv(MaterialOf(material)->rgba);
        } else if (change || g_OpenPrimitive == 0) {
            EndPrimitive();
            SetSceneMaterial(MaterialOf(material));
            g_CurrentFaceMaterial = material;
            BeginPrimitive(UI_GL_TRIANGLES);
        }
        const double u[3] = {w[k][0] - w[0][0], w[k][1] - w[0][1], w[k][2] - w[0][2]};
        const double v[3] = {w[k + 1][0] - w[0][0], w[k + 1][1] - w[0][1], w[k + 1][2] - w[0][2]};
        GlNormal3d(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
        GlVertex3dv(w[0]);
        GlVertex3dv(w[k]);
        GlVertex3dv(w[k + 1]);
        if (cell->wire) EndPrimitive();
        (*cell->count)++;
    }
}

void EmitCell(void* context, const int faceFlags[CELL_FACE_COUNT], const FaceSegment* segments, int segmentCount)
{
    CellContext* cell = static_cast<CellContext*>(context);
    EmitColouredTriangles(cell->wire, faceFlags, segments, segmentCount, cell->count);
}

// The ray's ends; pair receives the list of an inline compact ray.
const double* RayEnds(const DexelFamily* family, int ray, double pair[2])
{
    return GetDexelEndsForReading(ray, family->capacity, family->counts, family->ends, pair);
}

// 1 when some X ray along the block's cells holds material on [x_x0, x_x1].
bool HasXMaterial(const WorkModel* work, int x0, int x1, int y0, int y1, int z0, int z1)
{
    const DexelFamily* fx = &work->familyX;
    const double lo = work->coordinatesX[x0], hi = work->coordinatesX[x1];
    for (int k = z0; k <= z1; k++) {
        for (int j = y0; j <= y1; j++) {
            const int ray = j + k * work->nodeCountY;
            const int n = fx->counts[ray];
            if (n <= 0) continue;
            double endPair[2];
            const double* e = RayEnds(fx, ray, endPair);
            for (int m = 0; m + 1 < n; m += 2)
                if (e[m + 1] >= lo && e[m] <= hi) return true;
        }
    }
    return false;
}

// A row of cells (j, k) with no material on its four X rays gives nothing.
bool IsRowEmpty(const WorkModel* work, int j, int k)
{
    const int ny = work->nodeCountY;
    const int32_t* counts = work->familyX.counts;
    const int r = j + k * ny;
    return counts[r] == 0 && counts[r + 1] == 0 && counts[r + ny] == 0 && counts[r + ny + 1] == 0;
}

void EmitRayPoints(const WorkModel* work, int family)
{
    const DexelFamily* f = family == 0 ? &work->familyX : family == 1 ? &work->familyY : &work->familyZ;
    const int nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    const double* coordinates[3] = {work->coordinatesX, work->coordinatesY, work->coordinatesZ};
    const int u = (family + 1) % 3, v = (family + 2) % 3;
    const int rotate = work->hasPlacement ? 1 : 0;
    double inverse[9];
    InvertMatrix3(work->rotation, inverse);
    GlBegin(UI_GL_POINTS);
    for (int d = 0; d < f->rayCount; d++) {
        const int n = f->counts[d];
        if (n <= 0) continue;
        double endPair[2];
        const double* e = RayEnds(f, d, endPair);
        double p[3];
        p[u] = coordinates[u][d % nodes[u]];
        p[v] = coordinates[v][d / nodes[u]];
        for (int m = 0; m < n; m++) {
            p[family] = e[m];
            double q[3] = {p[0], p[1], p[2]};
            if (rotate) {
                q[0] = inverse[0] * p[0] + inverse[1] * p[1] + inverse[2] * p[2];
                q[1] = inverse[3] * p[0] + inverse[4] * p[1] + inverse[5] * p[2];
                q[2] = inverse[6] * p[0] + inverse[7] * p[1] + inverse[8] * p[2];
                for (int k = 0; k < 3; k++) q[k] += work->translation[k];
            }
            for (int k = 0; k < 3; k++) q[k] /= g_SceneScale;
            GlColor3fv(g_AxisColours[2 * family + (m & 1)]);
            GlVertex3dv(q);
        }
    }
    GlEnd();
}

}  // namespace

int GetTrianglePen(uint8_t a, uint8_t b, uint8_t c)
{
    const int pa = a >> 4, pb = b >> 4, pc = c >> 4;
    if (pa == 0 || pb == 0 || pc == 0) return 0;
    if (pa == pb || pa == pc) return pa;
    if (pb == pc) return pb;
    return 0;
}

void TransformVertex(int rotate, int shift, double point[3])
{
    if (rotate) {
        const double* m = g_FaceMatrix;
        const double x = point[0], y = point[1], z = point[2];
        point[0] = m[0] * x + m[1] * y + m[2] * z;
        point[1] = m[3] * x + m[4] * y + m[5] * z;
        point[2] = m[6] * x + m[7] * y + m[8] * z;
    }
    if (shift) {
        for (int k = 0; k < 3; k++) point[k] += g_FaceShiftVector[k];
    }
}

namespace {

void SetFaceTransform(const WorkModel* work)
{
    const double* r = work->rotation;
    g_FaceRotate = (r[0] == 1.0 && r[4] == 1.0 && r[8] == 1.0) ? 0 : 1;
    if (g_FaceRotate) InvertMatrix3(r, g_FaceMatrix);
    const double* t = work->translation;
    g_FaceShift = (t[0] != 0.0 || t[1] != 0.0 || t[2] != 0.0) ? 1 : 0;
    std::memcpy(g_FaceShiftVector, t, sizeof g_FaceShiftVector);
}

int HasFaceRays(const WorkModel* work)
{
    return work->nodeCountX >= 2 && work->familyX.counts && work->familyY.counts && work->familyZ.counts;
}

// The face marks of the work zeroed anew. Returns 1, or 0 without memory (none kept).
int AllocateFaceMarks(const WorkModel* work)
{
    FreeWorkFaceBuffers();
    const int rays[3] = {work->rayCountX, work->rayCountY, work->rayCountZ};
    for (int face = 0; face < CELL_FACE_COUNT; face++) {
        s_Faces.sizes[face] = size_t(rays[face / 2]);
        s_Faces.marks[face] = static_cast<uint8_t*>(std::calloc(s_Faces.sizes[face], 1));
        if (s_Faces.marks[face] == nullptr) {
            FreeWorkFaceBuffers();
            return 0;
        }
    }
    return 1;
}

// PrepareWorkFaceBuffers for a rebuild whose blocks clear their own squares: the marks of the last
// rebuild are kept when they have the work's sizes. Returns 1, or 0 without memory.
int ReuseWorkFaceBuffers(const WorkModel* work)
{
    SetFaceTransform(work);
    if (!HasFaceRays(work)) return 1;
    const int rays[3] = {work->rayCountX, work->rayCountY, work->rayCountZ};
    bool same = true;
    for (int face = 0; face < CELL_FACE_COUNT && same; face++)
        same = s_Faces.marks[face] != nullptr && s_Faces.sizes[face] == size_t(rays[face / 2]);
    return same ? 1 : AllocateFaceMarks(work);
}

}  // namespace

int PrepareWorkFaceBuffers(const WorkModel* work)
{
    FreeWorkFaceBuffers();
    SetFaceTransform(work);
    if (!HasFaceRays(work)) return 1;
    return AllocateFaceMarks(work);
}

void FreeWorkFaceBuffers()
{
    for (uint8_t* m : s_Faces.marks) std::free(m);
    s_Faces = FaceBuffers{};
}

namespace {

// The rectangles of one outer face over the block's cells, marking the face squares they cover; with
// emit 0 only the marks are made (the same marks, no GL call).
void CoverWorkModelFace(const WorkModel* work, int wire, int face, const int cellLo[3], const int cellHi[3], int* count,
                        bool emit)
{
    const int family = face / 2;
    const int P = (family + 1) % 3, K = (family + 2) % 3;
    const int nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    const double* coordinates[3] = {work->coordinatesX, work->coordinatesY, work->coordinatesZ};
    const int nP = nodes[P];
    const bool high = (face & 1) != 0;
    const DexelFamily* f = family == 0 ? &work->familyX : family == 1 ? &work->familyY : &work->familyZ;
    uint8_t* marks = s_Faces.marks[face];
    if (!marks) return;
    const double d = coordinates[family][high ? nodes[family] - 1 : 0];
    const double* a = coordinates[P];
    const double* b = coordinates[K];
    const int p0 = cellLo[P], p1 = cellHi[P], k0 = cellLo[K], k1 = cellHi[K];
    if (p0 < 0 || k0 < 0 || p1 >= nodes[P] || k1 >= nodes[K] || p0 >= p1 || k0 >= k1) return;
    double normal[3] = {kFaceNormals[face][0], kFaceNormals[face][1], kFaceNormals[face][2]};
    if (g_FaceRotate) TransformVertex(1, 0, normal);
    auto ray = [nP](int i, int r) { return size_t(i) + size_t(r) * size_t(nP); };
    // The attribute byte of the ray's first (low face) or last (high face) end; 0 for an empty ray.
    auto attributeAt = [&](size_t q) -> uint8_t {
        const int n = f->counts[q];
        uint8_t attributePair[2];
        return n > 0 ? GetDexelAttributesForReading(int(q), f->capacity, f->counts, f->ends, f->attributes,
                                                    attributePair)[high ? n - 1 : 0]
                     : 0;
    };
    // The ray's first (last) end lies on the face with that attribute byte.
    auto onFace = [&](int i, int r, uint8_t attribute) {
        const size_t q = ray(i, r);
        const int n = f->counts[q];
        if (n <= 0) return false;
        const int m = high ? n - 1 : 0;
        double endPair[2];
        uint8_t attributePair[2];
        return GetDexelEndsForReading(int(q), f->capacity, f->counts, f->ends, endPair)[m] == d &&
               GetDexelAttributesForReading(int(q), f->capacity, f->counts, f->ends, f->attributes, attributePair)[m] ==
                   attribute;
    };
    for (int r = k0; r < k1; r++) {
        for (int i = p0; i < p1; i++) {
            uint8_t* mark = &marks[ray(i, r)];
            if (*mark != 0) continue;
            const uint8_t attribute = attributeAt(ray(i, r));
            if (!(onFace(i, r, attribute) && onFace(i + 1, r, attribute) && onFace(i, r + 1, attribute) &&
                  onFace(i + 1, r + 1, attribute))) {
                *mark = 2;
                continue;
            }
            int j = i + 1;
            while (j < p1 && marks[ray(j, r)] == 0 && onFace(j + 1, r, attribute) && onFace(j + 1, r + 1, attribute))
                j++;
            const int pen = attribute >> 4;
            if (!g_PenColourFlags[pen]) continue;
            int J = r + 1;
            for (;;) {
                if (J >= k1) break;
                bool whole = true;
                for (int s = i; s <= j && whole; s++) whole = onFace(s, J + 1, attribute);
                if (!whole) break;
                J++;
            }
            for (int q = r; q < J; q++) std::memset(&marks[ray(i, q)], 1, size_t(j - i));
            double V[4][3];
            if (high) {
                FacePoint(face, a[i], b[r], d, V[0]);
                FacePoint(face, a[j], b[r], d, V[1]);
                FacePoint(face, a[j], b[J], d, V[2]);
                FacePoint(face, a[i], b[J], d, V[3]);
            } else {
                FacePoint(face, a[j], b[J], d, V[0]);
                FacePoint(face, a[j], b[r], d, V[1]);
                FacePoint(face, a[i], b[r], d, V[2]);
                FacePoint(face, a[i], b[J], d, V[3]);
            }
            if (!emit) continue;
            for (double* v : V) PlaceVertex(v);
            const bool painted = (attribute & 1) != 0;
            OpenBlockList();
            if (wire) {
                BeginPrimitive(UI_GL_LINE_LOOP);
                GlColor3fv(MaterialOf(painted ? -1 : pen)->rgba);
            } else {
                const int material = painted ? -1 : pen;
                if (material != g_CurrentFaceMaterial) {
                    SetSceneMaterial(MaterialOf(material));
                    g_CurrentFaceMaterial = material;
                }
                if (g_OpenPrimitive == 0) BeginPrimitive(UI_GL_TRIANGLES);
            }
            GlNormal3dv(normal);
            GlVertex3dv(V[0]);
            GlVertex3dv(V[1]);
            GlVertex3dv(V[3]);
            GlVertex3dv(V[2]);
            GlVertex3dv(V[3]);
            GlVertex3dv(V[1]);
            if (wire) EndPrimitive();
            (*count)++;
        }
    }
}

// The squares of the outer faces a block covers, cleared (0 not visited).
void ClearBlockFaceMarks(const WorkModel* work, const int lo[3], const int hi[3])
{
    const int nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    const int cells[3] = {work->cellCountX, work->cellCountY, work->cellCountZ};
    for (int face = 0; face < CELL_FACE_COUNT; face++) {
        const int family = face / 2;
        const bool onFace = (face & 1) ? hi[family] == cells[family] : lo[family] == 0;
        uint8_t* marks = s_Faces.marks[face];
        if (!onFace || !marks) continue;
        const int P = (family + 1) % 3, K = (family + 2) % 3;
        for (int r = lo[K]; r < hi[K]; r++)
            std::memset(&marks[size_t(lo[P]) + size_t(r) * size_t(nodes[P])], 0, size_t(hi[P] - lo[P]));
    }
}

// The outer faces of a block in their drawing order: z-min, z-max, y-min, y-max, x-min, x-max.
void CoverBlockFaces(const WorkModel* work, int wire, const int lo[3], const int hi[3], int* count, bool emit)
{
    if (lo[2] == 0) CoverWorkModelFace(work, wire, 4, lo, hi, count, emit);
    if (hi[2] == work->cellCountZ) CoverWorkModelFace(work, wire, 5, lo, hi, count, emit);
    if (lo[1] == 0) CoverWorkModelFace(work, wire, 2, lo, hi, count, emit);
    if (hi[1] == work->cellCountY) CoverWorkModelFace(work, wire, 3, lo, hi, count, emit);
    if (lo[0] == 0) CoverWorkModelFace(work, wire, 0, lo, hi, count, emit);
    if (hi[0] == work->cellCountX) CoverWorkModelFace(work, wire, 1, lo, hi, count, emit);
}

// A flat rectangle of the surface across the cells, perpendicular to one axis: a cell's loop of four
// corners, or neighbouring such loops of one plane, facing and colour merged into one.
struct FlatRect {
    int axis;             // the axis it is perpendicular to
    int facing;           // 1: its corners run counter-clockwise seen from the axis's positive side, else 0
    int colour;           // the attribute byte its triangles are coloured by (pen and painted bit)
    double plane;         // its coordinate on that axis
    double lo[2], hi[2];  // its extent along the axes (axis + 1) % 3 and (axis + 2) % 3
};

// The surface of one block as its cells give it, gathered (on any thread) for emission on the UI
// thread: the closed loops of the cells, with the flat rectangles among them merged (solid display).
struct GatheredLoop {
    int first;
    int count;
};
struct BlockCells {
    int lo[3], hi[3];
    int wire;       // the display mode the loops are gathered for (wire: no merging)
    bool material;  // some X ray of the block holds material
    bool walked;    // the loops are gathered (false: no memory for the walk)
    bool full;      // a loop could not be kept for want of memory
    std::vector<GatheredLoop> loops;
    std::vector<std::array<double, 3>> points;
    std::vector<uint8_t> attributes;
    std::vector<FlatRect> rects;
};

// The loop as a flat rectangle when it is one whose two triangles have one colour: four corners in one
// plane perpendicular to an axis, each step along one of the other two axes.
bool LoopAsFlatRect(const double (*points)[3], const uint8_t* attributes, int count, FlatRect* rect)
{
    if (count != 4) return false;
    const uint8_t a = attributes[0], b = attributes[1], c = attributes[2], d = attributes[3];
    const int pen = GetTrianglePen(a, b, c);
    if (pen != GetTrianglePen(a, c, d)) return false;
    const int painted = (a & 1) && (b & 1) && (c & 1);
    if (painted != ((a & 1) && (c & 1) && (d & 1))) return false;
    int axis = -1;
    for (int n = 0; n < 3 && axis < 0; n++) {
        if (points[0][n] == points[1][n] && points[0][n] == points[2][n] && points[0][n] == points[3][n]) axis = n;
    }
    if (axis < 0) return false;
    const int P = (axis + 1) % 3, K = (axis + 2) % 3;
    for (int k = 0; k < 4; k++) {
        const double* p = points[k];
        const double* q = points[(k + 1) % 4];
        const bool alongP = p[P] != q[P] && p[K] == q[K];
        const bool alongK = p[P] == q[P] && p[K] != q[K];
        if (alongP == alongK) return false;
    }
    rect->axis = axis;
    rect->plane = points[0][axis];
    rect->lo[0] = std::min(points[0][P], points[2][P]);
    rect->hi[0] = std::max(points[0][P], points[2][P]);
    rect->lo[1] = std::min(points[0][K], points[2][K]);
    rect->hi[1] = std::max(points[0][K], points[2][K]);
    if (rect->lo[0] == rect->hi[0] || rect->lo[1] == rect->hi[1]) return false;
    const double u[2] = {points[1][P] - points[0][P], points[1][K] - points[0][K]};
    const double v[2] = {points[2][P] - points[0][P], points[2][K] - points[0][K]};
    rect->facing = u[0] * v[1] - u[1] * v[0] > 0.0 ? 1 : 0;
    rect->colour = (pen << 4) | painted;
    return true;
}

void GatherLoop(void* context, const double (*points)[3], const uint8_t* attributes, int count)
{
    BlockCells* block = static_cast<BlockCells*>(context);
    if (block->full) return;
    try {
        FlatRect rect;
        if (!block->wire && LoopAsFlatRect(points, attributes, count, &rect)) {
            block->rects.push_back(rect);
            return;
        }
        block->loops.push_back(GatheredLoop{int(block->points.size()), count});
        for (int k = 0; k < count; k++) block->points.push_back({points[k][0], points[k][1], points[k][2]});
        block->attributes.insert(block->attributes.end(), attributes, attributes + count);
    } catch (const std::bad_alloc&) {
        block->full = true;
    }
}

void GatherCell(void* context, const int faceFlags[CELL_FACE_COUNT], const FaceSegment* segments, int segmentCount)
{
    ChainCellSegments(faceFlags, segments, segmentCount, GatherLoop, context);
}

// Merges the rectangles that continue each other: first into runs along the first axis of their
// plane, then the runs of equal extent into rectangles along the second.
void MergeFlatRects(std::vector<FlatRect>* rects)
{
    for (int along = 0; along < 2; along++) {
        const int other = 1 - along;
        auto key = [other](const FlatRect& r) {
            return std::make_tuple(r.axis, r.facing, r.colour, r.plane, r.lo[other], r.hi[other]);
        };
        std::sort(rects->begin(), rects->end(), [&](const FlatRect& x, const FlatRect& y) {
            const auto kx = key(x), ky = key(y);
            return kx != ky ? kx < ky : x.lo[along] < y.lo[along];
        });
        size_t kept = 0;
        for (size_t r = 0; r < rects->size(); r++) {
            const FlatRect& next = (*rects)[r];
            if (kept > 0) {
                FlatRect& last = (*rects)[kept - 1];
                if (key(last) == key(next) && last.hi[along] == next.lo[along]) {
                    last.hi[along] = next.hi[along];
                    continue;
                }
            }
            (*rects)[kept++] = next;
        }
        rects->resize(kept);
    }
}

// Reads one block: marks its outer faces (as drawing them will) and gathers its surface loops. Only
// reads the work and writes the block's own face squares, so blocks may be gathered side by side.
void GatherBlockCells(const WorkModel* work, BlockCells* block)
{
    int unused = 0;
    block->loops.clear();
    block->points.clear();
    block->attributes.clear();
    block->rects.clear();
    ClearBlockFaceMarks(work, block->lo, block->hi);
    CoverBlockFaces(work, 0, block->lo, block->hi, &unused, false);
    block->material =
        HasXMaterial(work, block->lo[0], block->hi[0], block->lo[1], block->hi[1], block->lo[2], block->hi[2]);
    block->walked = false;
    block->full = false;
    if (!block->material) return;
    const uint8_t* const* marks = s_Faces.marks[0] ? s_Faces.marks : nullptr;
    block->walked = WalkWorkCellsSparse(work, block->lo, block->hi, marks, GatherCell, block) == 1 && !block->full;
    if (block->walked) MergeFlatRects(&block->rects);
    if (!block->walked) {
        block->loops.clear();
        block->points.clear();
        block->attributes.clear();
        block->rects.clear();
    }
}

// Draws a flat rectangle as the loop of its four corners, in the turn of the loops it came from.
void EmitFlatRect(const FlatRect& rect, CellContext* context)
{
    const int P = (rect.axis + 1) % 3, K = (rect.axis + 2) % 3;
    const double corners[4][2] = {
        {rect.lo[0], rect.lo[1]}, {rect.hi[0], rect.lo[1]}, {rect.hi[0], rect.hi[1]}, {rect.lo[0], rect.hi[1]}};
    double points[4][3];
    for (int k = 0; k < 4; k++) {
        const double* c = corners[rect.facing ? k : 3 - k];
        points[k][rect.axis] = rect.plane;
        points[k][P] = c[0];
        points[k][K] = c[1];
    }
    const uint8_t colour = uint8_t(rect.colour);
    const uint8_t attributes[4] = {colour, colour, colour, colour};
    EmitLoop(context, points, attributes, 4);
}

// Compiles a gathered block into list `listName` (0: the caller's list): its faces drawn again over
// cleared marks, then its cells; without gathered cells the block's rows are walked here.
int EmitGatheredBlock(const WorkModel* work, int wire, const BlockCells& block, unsigned listName)
{
    int count = 0;
    g_CurrentFaceMaterial = -2;
    g_BatchStartCount = 0;
    g_OpenPrimitive = 0;
    s_Block = BlockEmission{listName, 0, wire};
    ClearBlockFaceMarks(work, block.lo, block.hi);
    CoverBlockFaces(work, wire, block.lo, block.hi, &count, true);
    if (g_PumpMessagesInLoops) PumpMessagesAndBusyCursor();
    if (block.material) {
        if (block.walked) {
            CellContext context = {wire, &count};
            for (const GatheredLoop& loop : block.loops) {
                EmitLoop(&context, reinterpret_cast<const double(*)[3]>(block.points[size_t(loop.first)].data()),
                         &block.attributes[size_t(loop.first)], loop.count);
            }
            for (const FlatRect& rect : block.rects) EmitFlatRect(rect, &context);
        } else {
            const uint8_t* const* marks = s_Faces.marks[0] ? s_Faces.marks : nullptr;
            CellContext context = {wire, &count};
            for (int k = block.lo[2]; k < block.hi[2]; k++) {
                for (int j = block.lo[1]; j < block.hi[1]; j++) {
                    if (g_PumpMessagesInLoops) PumpMessagesDuringWork();
                    if (IsRowEmpty(work, j, k)) continue;
                    const int cellLo[3] = {block.lo[0], j, k}, cellHi[3] = {block.hi[0], j + 1, k + 1};
                    WalkWorkCells(work, cellLo, cellHi, marks, EmitCell, &context);
                }
            }
        }
    }
    EndPrimitive();
    if (s_Block.listOpened && listName != 0) GlEndList();
    s_Block = BlockEmission{0, 0, 0};
    return block.material ? count : -1;
}

}  // namespace

void DrawWorkModelFace(const WorkModel* work, int wire, int face, const int cellLo[3], const int cellHi[3], int* count)
{
    CoverWorkModelFace(work, wire, face, cellLo, cellHi, count, true);
}

void EmitColouredTriangles(int wire, const int faceFlags[CELL_FACE_COUNT], const FaceSegment* segments,
                           int segmentCount, int* count)
{
    CellContext context = {wire, count};
    ChainCellSegments(faceFlags, segments, segmentCount, EmitLoop, &context);
}

int TessellateWorkBlock(const WorkModel* work, int wire, int x0, int x1, int y0, int y1, int z0, int z1,
                        unsigned listName)
{
    g_CurrentFaceMaterial = -2;
    g_BatchStartCount = 0;
    g_OpenPrimitive = 0;
    if (work->nodeCountX < 2 || !work->familyX.counts) return -1;
    BlockCells block;
    const int lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    std::memcpy(block.lo, lo, sizeof block.lo);
    std::memcpy(block.hi, hi, sizeof block.hi);
    block.wire = wire;
    GatherBlockCells(work, &block);
    return EmitGatheredBlock(work, wire, block, listName);
}

namespace {

// The blocks the shares may still compile (test hook; -1: no limit).
int s_ShareBlockAllowance = -1;
// 1 while changed blocks of the current work wait for a later share of its rebuild.
int s_BuildPending = 0;

// The progress display of a rebuild spread over shares: shown while blocks wait, in blocks compiled of
// the blocks the rebuild began with. The channel is taken as this rebuild's only while it holds the
// total and count this rebuild gave it; a run or a long edit that began its own progress meanwhile
// keeps it, and the rebuild shows its progress again after that has ended.
struct BuildProgress {
    int shown;              // 1 while the channel shows this rebuild
    uint64_t total;         // the blocks of the rebuild
    uint64_t count;         // those compiled
    const uint8_t* blocks;  // the changed bytes of the work it counts (another work starts afresh)
};
BuildProgress s_BuildProgress = {0, 0, 0, nullptr};

bool OwnsProgress()
{
    if (!s_BuildProgress.shown) return false;
    const ProgressSnapshot now = GetProgressSnapshot();
    return now.active && now.total == s_BuildProgress.total && now.counter == s_BuildProgress.count;
}

void EndBuildProgress()
{
    if (OwnsProgress()) EndProgress();
    s_BuildProgress = BuildProgress{0, 0, 0, nullptr};
}

// Shows that `done` more blocks were compiled and `left` still wait.
void ShowBuildProgress(const WorkModel* work, int done, int left)
{
    const bool owned = OwnsProgress();
    const uint64_t count = s_BuildProgress.count + uint64_t(done);
    // Another work, or its blocks marked again (a new display style), is counted afresh.
    const bool sameBuild =
        s_BuildProgress.blocks == work->changedBlocks && count + uint64_t(left) == s_BuildProgress.total;
    if (owned && sameBuild) {
        AddProgress(done);
        s_BuildProgress.count = count;
        UpdateProgress(0);
        return;
    }
    if (owned) EndProgress();
    s_BuildProgress = sameBuild
                          ? BuildProgress{0, s_BuildProgress.total, count, work->changedBlocks}
                          : BuildProgress{0, uint64_t(done) + uint64_t(left), uint64_t(done), work->changedBlocks};
    if (GetProgressSnapshot().active) return;  // another long job shows its progress
    BeginProgress(g_MainWindow, 1, s_BuildProgress.total, nullptr, 1, "表示データ作成中", "Building display");
    AddProgress(int(s_BuildProgress.count));
    s_BuildProgress.total = GetProgressSnapshot().total;
    s_BuildProgress.shown = 1;
    UpdateProgress(1);
}

// Tessellates the work's changed blocks as RebuildWorkBlockLists does. With shareMs above 0 and a
// rebuild over a fine work's cells, it hands out no more blocks once that time has passed, compiles
// those under way and leaves the others marked: *left tells how many. Returns the blocks tessellated.
int RebuildChangedBlocks(WorkModel* work, int32_t* idTable, int wire, int shareMs, int* left)
{
    *left = 0;
    if (!work->changedBlocks || !work->blockListIds || !idTable) return 0;
    // The rays are read (here and on the gathering threads) only while no run cuts them: the blocks stay
    // marked until the run hands a step over.
    if (!IsRunDataReadable()) return 0;
    if (!ReuseWorkFaceBuffers(work)) return 0;  // no memory: the blocks stay marked for the next frame
    const uint64_t start = GetTickCountMs();
    const int slot = WorkSlot(work);
    const int level = work->currentLevel;
    const int highest = std::max(work->highestLevel, level);
    int32_t* row = idTable + size_t(level) * BLOCK_LIST_IDS_PER_LEVEL;
    int32_t* counts = work->blockListIds + size_t(level) * BLOCK_LIST_IDS_PER_LEVEL;
    // The blocks to tessellate, in block order, with their cell ranges.
    struct Pending {
        int block;
        int lo[3], hi[3];
    };
    std::vector<Pending> pending;
    int b = 0;
    int z = 0;
    for (int bz = 0; bz < work->blocksZ; bz++) {
        const int zCells = bz == work->lastBlockZ ? work->lastBlockCellsZ : work->blockCellsZ;
        int y = 0;
        for (int by = 0; by < work->blocksY; by++) {
            const int yCells = by == work->lastBlockY ? work->lastBlockCellsY : work->blockCellsY;
            int x = 0;
            for (int bx = 0; bx < work->blocksX; bx++, b++) {
                const int xCells = bx == work->lastBlockX ? work->lastBlockCellsX : work->blockCellsX;
                // A changed block's byte is cleared once its list is compiled.
                if (work->changedBlocks[b] && counts[b] >= 0)
                    pending.push_back(Pending{b, {x, y, z}, {x + xCells, y + yCells, z + zCells}});
                else
                    work->changedBlocks[b] = 0;
                x += xCells;
            }
            y += yCells;
        }
        z += zCells;
    }
    // A rebuild over fewer cells than a fine work's is done whole: it takes no longer than a share.
    if (shareMs > 0) {
        int64_t cellsPending = 0;
        for (const Pending& p : pending)
            cellsPending += int64_t(p.hi[0] - p.lo[0]) * (p.hi[1] - p.lo[1]) * (p.hi[2] - p.lo[2]);
        if (cellsPending < kShareCells) shareMs = 0;
    }
    // Blocks are read side by side (each writes only its own face squares), a round of them at a time,
    // and compiled in block order on this thread, so the lists are what one block after the other
    // gives. The threads take the round's blocks in order; in a share this thread stops handing them out
    // once the share's time has passed, so the blocks gathered are always the round's first ones.
    const unsigned processors = std::thread::hardware_concurrency();
    const int threads = int(std::max(1u, std::min(processors, 8u)));
    const int round = threads * 4;
    size_t limit = pending.size();
    if (shareMs > 0 && s_ShareBlockAllowance >= 0) limit = std::min(limit, size_t(s_ShareBlockAllowance));
    std::vector<BlockCells> cells(size_t(std::min(int(limit), round)));
    size_t done = 0;
    bool timeUp = false;
    while (done < limit && !timeUp) {
        const size_t from = done;
        const size_t end = std::min(limit, from + size_t(round));
        for (size_t p = from; p < end; p++) {
            BlockCells& block = cells[p - from];
            std::memcpy(block.lo, pending[p].lo, sizeof block.lo);
            std::memcpy(block.hi, pending[p].hi, sizeof block.hi);
            block.wire = wire;
        }
        // The gathered cells pass to this thread at the join: the helpers write only the records and
        // face squares of the blocks they took, and this thread reads them only after every helper has
        // ended.
        const int taskCount = int(end - from);
        const int workers = std::min(threads, taskCount);
        std::atomic<int> next{0};
        std::atomic<bool> stop{false};
        auto gather = [&]() {
            while (!stop.load(std::memory_order_relaxed)) {
                const int t = next++;
                if (t >= taskCount) break;
                GatherBlockCells(work, &cells[size_t(t)]);
            }
        };
        // In a share the helpers gather and this thread keeps the time: when it has passed, no block is
        // handed out any more, and the join waits only for the blocks under way.
        std::mutex helpersLock;
        std::condition_variable helpersDone;
        int helpersRunning = 0;
        auto helper = [&]() {
            gather();
            std::lock_guard<std::mutex> guard(helpersLock);
            --helpersRunning;
            helpersDone.notify_all();
        };
        std::vector<std::thread> helpers;
        const int helperCount = shareMs > 0 ? workers : workers - 1;
        for (int w = 0; w < helperCount; w++) {
            try {
                {
                    std::lock_guard<std::mutex> guard(helpersLock);
                    ++helpersRunning;
                }
                helpers.emplace_back(helper);
            } catch (const std::system_error&) {
                std::lock_guard<std::mutex> guard(helpersLock);
                --helpersRunning;
                break;  // no more threads: this thread gathers the rest
            }
        }
        if (shareMs > 0 && !helpers.empty()) {
            const auto deadline =
                std::chrono::steady_clock::now() +
                std::chrono::milliseconds(std::max<int64_t>(0, shareMs - int64_t(GetTickCountMs() - start)));
            std::unique_lock<std::mutex> guard(helpersLock);
            if (!helpersDone.wait_until(guard, deadline, [&] { return helpersRunning == 0; })) stop = true;
        } else {
            gather();
            if (shareMs > 0 && GetTickCountMs() - start >= uint64_t(shareMs)) stop = true;
        }
        for (std::thread& h : helpers) h.join();
        timeUp = stop.load();
        const size_t gathered = from + size_t(std::min(next.load(), taskCount));
        for (size_t p = from; p < gathered; p++) {
            const int block = pending[p].block;
            // A name no other level of this block holds, so that older levels keep their lists.
            int32_t candidate = int32_t(WorkBlockListName(g_ListIdBase, slot, 0, block));
            for (int attempt = 0; attempt <= highest; attempt++) {
                bool used = false;
                for (int w = 0; w <= highest && !used; w++)
                    used = w != level && idTable[size_t(w) * BLOCK_LIST_IDS_PER_LEVEL + size_t(block)] == candidate;
                if (!used) break;
                candidate += WORK_LIST_ROW_SIZE;
            }
            row[block] = candidate;
            if (counts[block] > 0 && GlIsList(unsigned(candidate))) GlDeleteLists(unsigned(candidate), 1);
            BlockCells& gatheredBlock = cells[p - from];
            counts[block] = EmitGatheredBlock(work, wire, gatheredBlock, unsigned(candidate));
            gatheredBlock = BlockCells{};  // its surface is compiled: its memory goes
            work->changedBlocks[block] = 0;
        }
        done = gathered;
        if (shareMs > 0 && GetTickCountMs() - start >= uint64_t(shareMs)) timeUp = true;
    }
    if (shareMs > 0 && s_ShareBlockAllowance >= 0) s_ShareBlockAllowance -= int(done);
    *left = int(pending.size() - done);
    return int(done);
}

}  // namespace

int RebuildWorkBlockLists(WorkModel* work, int32_t* idTable, int wire)
{
    int left = 0;
    return RebuildChangedBlocks(work, idTable, wire, 0, &left);
}

int IsWorkListBuildPending() { return s_BuildPending; }

void ContinueWorkListBuild()
{
    if (!s_BuildPending) return;
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    const int level = work->currentLevel;
    if (!g_WorkDefined || !g_WorkListRebuild || level < 0 || level >= g_UndoRingSize || !g_WorkListRebuild[level]) {
        s_BuildPending = 0;
        EndBuildProgress();
        return;
    }
    DrawWorkModel(work);
}

void SetWorkListBlockAllowance(int blocks) { s_ShareBlockAllowance = blocks; }

int InitWorkListIdTable(const WorkModel* work, int32_t** table)
{
    std::free(*table);
    const int levels = std::max(1, int(work->undoLevels));
    *table = static_cast<int32_t*>(std::calloc(size_t(levels) * BLOCK_LIST_IDS_PER_LEVEL, sizeof(int32_t)));
    if (!*table) return 0;
    const int slot = WorkSlot(work);
    for (int b = 0; b < work->blockCount && b < BLOCK_LIST_IDS_PER_LEVEL; b++)
        (*table)[b] = int32_t(WorkBlockListName(g_ListIdBase, slot, 0, b));
    return 1;
}

void CopyPreviousStepListIds(const WorkModel* work, int32_t* table)
{
    if (!table) return;
    const int level = work->currentLevel;
    const int previous = level > 0 ? level - 1 : work->highestLevel;
    if (previous == level) return;
    std::memcpy(table + size_t(level) * BLOCK_LIST_IDS_PER_LEVEL, table + size_t(previous) * BLOCK_LIST_IDS_PER_LEVEL,
                size_t(std::min(int(work->blockCount), int(BLOCK_LIST_IDS_PER_LEVEL))) * sizeof(int32_t));
}

void FreeWorkDisplayLists(int slot, const WorkModel* work)
{
    if (slot < 0 || slot >= WORK_MODEL_SLOTS) return;
    if (slot == g_CurrentWorkIndex) {
        // The blocks that waited belong to the work discarded: a later work is built afresh, with
        // face marks of its own.
        s_BuildPending = 0;
        EndBuildProgress();
        FreeWorkFaceBuffers();
    }
    if (g_ListIdBase != 0) {
        const int rows = std::max(work->highestLevel, work->currentLevel) + 1;
        GlDeleteLists(WorkBlockListName(g_ListIdBase, slot, 0, 0), rows * WORK_LIST_ROW_SIZE);
    }
    std::free(g_WorkListIdTables[slot]);
    g_WorkListIdTables[slot] = nullptr;
}

void DrawWorkRayPointsX(const WorkModel* work) { EmitRayPoints(work, 0); }
void DrawWorkRayPointsY(const WorkModel* work) { EmitRayPoints(work, 1); }
void DrawWorkRayPointsZ(const WorkModel* work) { EmitRayPoints(work, 2); }

void DrawWorkModel(WorkModel* work)
{
    if (g_WorkDisplayMode == PART_DISPLAY_OFF) {
        // The rebuild byte stays set; a rebuild under way waits until the work is shown again.
        s_BuildPending = 0;
        EndBuildProgress();
        return;
    }
    const int level = work->currentLevel;
    const int levelValid = g_WorkListRebuild && level >= 0 && level < g_UndoRingSize;
    if (levelValid) g_WorkListRebuild[level] = 0;
    s_BuildPending = 0;
    if (work->nodeCountX < 2 || !work->familyX.counts) {
        EndBuildProgress();
        return;
    }
    const int slot = WorkSlot(work);
    if (g_WorkDisplayStyle <= 1) {
        if (!g_WorkListIdTables[slot] && !InitWorkListIdTable(work, &g_WorkListIdTables[slot])) {
            EndBuildProgress();
            return;
        }
        // While no run goes on, the frame's view builds in shares of its paints (a run's steps are
        // shown whole).
        const int shareMs = LoadRunFlag(g_RunMode) == RUN_IDLE ? g_WorkListShareMs : 0;
        int left = 0;
        const int done = RebuildChangedBlocks(work, g_WorkListIdTables[slot], g_WorkDisplayStyle, shareMs, &left);
        if (left > 0) {
            s_BuildPending = 1;
            if (levelValid) g_WorkListRebuild[level] = 1;
            ShowBuildProgress(work, done, left);
        } else {
            EndBuildProgress();
        }
        return;
    }
    EndBuildProgress();
    g_PointModeListId = WorkBlockListName(g_ListIdBase, slot, level, kPointModeColumn);
    if (GlIsList(g_PointModeListId)) GlDeleteLists(g_PointModeListId, 1);
    GlNewList(g_PointModeListId, UI_GL_COMPILE);
    GlPointSize(float(std::max(2.0, g_ViewZoom * 0.5)));
    if (g_WorkDisplayStyle == 2 || g_WorkDisplayStyle == 5) DrawWorkRayPointsX(work);
    if (g_WorkDisplayStyle == 3 || g_WorkDisplayStyle == 5) DrawWorkRayPointsY(work);
    if (g_WorkDisplayStyle == 4 || g_WorkDisplayStyle == 5) DrawWorkRayPointsZ(work);
    GlEndList();
}

void CallWorkBlockLists(const WorkModel* work)
{
    const int slot = WorkSlot(work);
    const int32_t* table = g_WorkListIdTables[slot];
    if (!table || !work->blockListIds) return;
    const size_t row = size_t(work->currentLevel) * BLOCK_LIST_IDS_PER_LEVEL;
    for (int b = 0; b < work->blockCount; b++)
        if (work->blockListIds[row + size_t(b)] > 0) GlCallList(unsigned(table[row + size_t(b)]));
}

void SelectPointModeListId(const WorkModel* work)
{
    g_PointModeListId = WorkBlockListName(g_ListIdBase, WorkSlot(work), work->currentLevel, kPointModeColumn);
}

void MarkWorkStepForRebuild()
{
    if (!g_WorkDefined) return;
    const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    const int level = work->currentLevel;
    if (g_WorkListRebuild && level >= 0 && level < g_UndoRingSize) g_WorkListRebuild[level] = 1;
}

void MarkWorkBlocksForRebuild()
{
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    if (work->changedBlocks) std::memset(work->changedBlocks, 1, size_t(work->blockCount));
    const int level = work->currentLevel;
    if (g_WorkListRebuild && level >= 0 && level < g_UndoRingSize) g_WorkListRebuild[level] = 1;
}
