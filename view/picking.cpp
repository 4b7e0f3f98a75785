// Picking and measuring: the work's ray ends (or the vice's vertices) projected to the screen, the
// frontmost near the cursor chosen, the picked point and its NC line, and the measure polyline.
#include "view/picking.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/view_settings_services.h"
#include "nc/interpreter_state.h"
#include "platform/ui/shell_services.h"
#include "view/status_panel.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/polygon_sink.h"
#include "work_model/stl/stl_drawing.h"
#include "work_model/stl/stl_files.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

// Set to 2 only by PickPathPointAtCursor, and only when the passing candidate differs from
// g_PickedPoint.
int g_PickMarkState = 0;
// Also serves as the lockPoint of the axis lock in PickPathPointAtCursor and as the point
// AddMeasurePoint appends.
double g_PickedPoint[3] = {0.0, 0.0, 0.0};

namespace {

// Start value of every greatest depth; it is handed back unchanged when no candidate is found.
const double kNoDepth = -99999999.0;
const int kTileRays = 16;  // rays per side of the grid tiles the search skips as a whole

// One ray family as the search walks it: the ray (i, j) lies at coordinate c1[i] on axis1 and c2[j]
// on axis2 and runs along rayAxis.
struct FamilyWalk {
    const DexelFamily* rays;
    int family;
    int n1, n2;
    const double* c1;
    const double* c2;
    int axis1, axis2, rayAxis;
};

// Z rays are indexed by X then Y, X rays by Y then Z, and Y rays by Z then X; any family other
// than 0 or 2 gives the Y rays.
FamilyWalk MakeWalk(const WorkModel* w, int family)
{
    switch (family) {
    case 2: return {&w->familyZ, 2, w->nodeCountX, w->nodeCountY, w->coordinatesX, w->coordinatesY, 0, 1, 2};
    case 0: return {&w->familyX, 0, w->nodeCountY, w->nodeCountZ, w->coordinatesY, w->coordinatesZ, 1, 2, 0};
    default: return {&w->familyY, 1, w->nodeCountZ, w->nodeCountX, w->coordinatesZ, w->coordinatesX, 2, 0, 1};
    }
}

// Work point p in the frame the view shows it (the placement applied when the work has one).
void PlaceWorkPoint(const WorkModel* w, const double* p, double* out)
{
    if (!w->hasPlacement) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        return;
    }
    // Row m of rotation is the image of axis m: out[k] is the sum over m of p[m] times r[3m + k],
    // with the translation added after.
    const double* r = w->rotation;
    for (int k = 0; k < 3; ++k) out[k] = p[0] * r[k] + p[1] * r[3 + k] + p[2] * r[6 + k] + w->translation[k];
}

// The pixel and depth of a model point as the scene shows it.
void ProjectModelPoint(const double* p, double* depth, double* sx, double* sy)
{
    double shown[3];
    // The machine kinematics are applied before projection, so a pick lands where the part is
    // drawn and not at its raw model position.
    TransformByMachineKinematics(p, shown);
    ProjectToScreen(shown, depth, sx, sy);
}

// The cursor pixel, the pick radius h, the hit buffer with the count filled so far, and the
// greatest depth among the kept hits.
struct Search {
    int x, y;
    double h;
    PickHit* hits;
    int count;
    double greatestDepth;
};

// The ends of ray (i, j) of a family tested against the cursor. Returns 0 once the hits are full.
int SearchRay(const WorkModel* w, const FamilyWalk& f, int i, int j, Search* s)
{
    // Kept across calls; each read refills them.
    static double ends[DEXEL_MAX_ENDS];
    static int32_t values[DEXEL_MAX_ENDS];
    // The first index runs fastest: i = 3, j = 2 with n1 = 10 gives ray 23.
    const int ray = i + j * f.n1;
    int count = 0;
    ReadDexelEndsValues(ray, f.rays->capacity, f.rays->counts, f.rays->ends, f.rays->values, &count, ends, values);
    for (int e = 0; e < count; ++e) {
        double p[3];
        p[f.axis1] = f.c1[i];
        p[f.axis2] = f.c2[j];
        p[f.rayAxis] = ends[e];
        double placed[3];
        PlaceWorkPoint(w, p, placed);
        double depth, sx, sy;
        ProjectModelPoint(placed, &depth, &sx, &sy);
        // The square test rejects cheaply before the square root; a NaN projection fails both
        // comparisons and is skipped.
        if (!(std::fabs(sx - s->x) < s->h && std::fabs(sy - s->y) < s->h)) continue;
        const double pixels = std::sqrt((sx - s->x) * (sx - s->x) + (sy - s->y) * (sy - s->y));
        // The square's corners are cut off: offsets of 3 and 4 pixels give 5, which is kept only
        // when h exceeds 5.
        if (!(pixels < s->h)) continue;
        if (depth > s->greatestDepth) s->greatestDepth = depth;
        PickHit& hit = s->hits[s->count++];
        for (int k = 0; k < 3; ++k) hit.point[k] = placed[k];
        hit.depth = depth;
        // Pixels become the unit that ChooseNearestHit combines with depth differences.
        hit.distance = pixels / g_SceneScale * g_ViewZoom;
        hit.family = f.family;
        hit.firstIndex = i;
        hit.secondIndex = j;
        hit.rayIndex = ray;
        hit.endIndex = e;
        hit.lineTag = values[e];
        // A full buffer stops the whole search, not just this ray.
        if (s->count >= PICK_HIT_LIMIT) return 0;
    }
    return 1;
}

// The span of the ends along a family's rays: the grid and the material, a pitch wider.
void RaySpan(const WorkModel* w, const FamilyWalk& f, double* low, double* high)
{
    // The grid coordinates along the ray's own axis.
    const double* c = f.rayAxis == 0 ? w->coordinatesX : f.rayAxis == 1 ? w->coordinatesY : w->coordinatesZ;
    const int n = f.rayAxis == 0 ? w->nodeCountX : f.rayAxis == 1 ? w->nodeCountY : w->nodeCountZ;
    *low = c[0];
    *high = c[n - 1];
    // The material's corners widen the span only for a work without a placement.
    if (w->minCorner != nullptr && w->maxCorner != nullptr && !w->hasPlacement) {
        *low = std::min(*low, w->minCorner[f.rayAxis]);
        *high = std::max(*high, w->maxCorner[f.rayAxis]);
    }
    *low -= w->pitch;
    *high += w->pitch;
}

// Whether the rays of tile (ti, tj) may come near the cursor: the screen box of the tile's eight
// corners (every point of the tile lies in their hull, the whole tile in front of the eye) against the
// cursor's square. A tile partly behind the eye is always searched.
int TileMayHit(const WorkModel* w, const FamilyWalk& f, int ti, int tj, double low, double high, const Search& s)
{
    // The last tile of a row is clipped to the grid: with n1 = 20, tile 1 covers rays 16 to 19.
    const int i0 = ti * kTileRays, i1 = std::min(f.n1 - 1, i0 + kTileRays - 1);
    const int j0 = tj * kTileRays, j1 = std::min(f.n2 - 1, j0 + kTileRays - 1);
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int corner = 0; corner < 8; ++corner) {
        double p[3];
        // Bit 0 picks the i end, bit 1 the j end and bit 2 the high or low end of the span.
        p[f.axis1] = f.c1[corner & 1 ? i1 : i0];
        p[f.axis2] = f.c2[corner & 2 ? j1 : j0];
        p[f.rayAxis] = corner & 4 ? high : low;
        double placed[3];
        PlaceWorkPoint(w, p, placed);
        double depth, sx, sy;
        ProjectModelPoint(placed, &depth, &sx, &sy);
        // In perspective, a corner that is not clearly in front of the eye has no reliable pixel,
        // so the tile is searched.
        if (g_Perspective && !(depth + g_ViewEyeZ < -1e-9)) return 1;
        if (!std::isfinite(sx) || !std::isfinite(sy)) return 1;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
    }
    const double margin = s.h + 1.0;  // rounding of the corners' projection
    // The screen box is tested for overlap with a square of half-side margin around the cursor.
    return maxX > s.x - margin && minX < s.x + margin && maxY > s.y - margin && minY < s.y + margin;
}

// With skipTiles 0 every tile stays marked, so every end is projected; this gives the reference
// result.
int SearchWork(int x, int y, PickHit* hits, double* greatestDepth, int skipTiles)
{
    *greatestDepth = kNoDepth;
    // The rays are read only while no run cuts them (as the view's lists are built): no candidate then.
    if (!IsRunDataReadable() || !g_WorkDefined) return 0;
    const WorkModel* w = &g_WorkModels[g_CurrentWorkIndex];
    if (w->nodeCountX <= 0 || w->coordinatesX == nullptr) return 0;
    // The radius is worked out once for all three families.
    Search s = {x, y, PickRadiusPixels(w), hits, 0, kNoDepth};
    std::vector<unsigned char> tiles;
    // The order Z, X, Y fixes the order of the candidates, and so which one wins a tie in
    // ChooseNearestHit.
    for (int family : {2, 0, 1}) {
        const FamilyWalk f = MakeWalk(w, family);
        // A family with no counts array is skipped.
        if (f.rays->counts == nullptr) continue;
        // Ceiling division: 33 rays give 3 tiles.
        const int t1 = (f.n1 + kTileRays - 1) / kTileRays, t2 = (f.n2 + kTileRays - 1) / kTileRays;
        tiles.assign(static_cast<size_t>(t1) * t2, 1);
        if (skipTiles) {
            double low, high;
            RaySpan(w, f, &low, &high);
            for (int tj = 0; tj < t2; ++tj) {
                for (int ti = 0; ti < t1; ++ti)
                    tiles[ti + static_cast<size_t>(tj) * t1] = TileMayHit(w, f, ti, tj, low, high, s);
            }
        }
        // Within row j the tiles ascend, so the rays searched come in plain i order, only with the
        // rejected tiles left out.
        for (int j = 0; j < f.n2; ++j) {
            const unsigned char* row = &tiles[static_cast<size_t>(j / kTileRays) * t1];
            for (int ti = 0; ti < t1; ++ti) {
                if (!row[ti]) continue;
                const int iEnd = std::min(f.n1, (ti + 1) * kTileRays);
                for (int i = ti * kTileRays; i < iEnd; ++i) {
                    if (!SearchRay(w, f, i, j, &s)) {
                        *greatestDepth = s.greatestDepth;
                        return s.count;
                    }
                }
            }
        }
    }
    *greatestDepth = s.greatestDepth;
    return s.count;
}

// Collects the vertices of the vice models' facets as they would be drawn (model millimetres).
struct ViceVertices {
    // Flat x, y, z triples, one per facet vertex; a vertex shared by facets appears once per
    // facet.
    std::vector<double> points;
};

// Called through g_PolygonSink for each facet; the second argument is ignored, and the nine
// coordinates are appended.
void CollectTriangle(void* context, const double*, const double vertices[9])
{
    std::vector<double>& points = static_cast<ViceVertices*>(context)->points;
    points.insert(points.end(), vertices, vertices + 9);
}

// The candidate buffer shared by PickNearestWorkPoint and PickPathPointAtCursor; it holds the last
// search.
PickHit s_Hits[PICK_HIT_LIMIT];

int PassesLocks(const PickHit& hit, const int* lock, const double* lockPoint)
{
    if (lock == nullptr) return 1;
    for (int k = 0; k < 3; ++k) {
        // Coordinates are compared exactly, so a locked axis admits only points with the very same
        // value.
        if (lock[k] && hit.point[k] != lockPoint[k]) return 0;
    }
    return 1;
}

}  // namespace

double PickRadiusPixels(const WorkModel* work)
{
    const int largest = std::max(work->nodeCountX, std::max(work->nodeCountY, work->nodeCountZ));
    double h = g_ViewportHeight;
    if (largest > 0) {
        // For example, a width of 800, zoom 1 and 100 nodes give 800 × 0.7 / 100 = 5.6 pixels; the
        // result is never below 1 and is replaced by the height when it is larger.
        const double g = std::max(1.0, g_ViewportWidth * g_ViewZoom * 0.7 / largest);
        if (!(g > h)) h = g;
    }
    return h;
}

int PickModelAlongRay(int x, int y, PickHit* hits, double* greatestDepth)
{
    return SearchWork(x, y, hits, greatestDepth, 1);
}

int PickModelAlongRayEveryEnd(int x, int y, PickHit* hits, double* greatestDepth)
{
    return SearchWork(x, y, hits, greatestDepth, 0);
}

int PickDisplayedPoints(int x, int y, PickHit* hits, double* greatestDepth)
{
    *greatestDepth = kNoDepth;
    int count = 0;
    // The sink is redirected for each vice file and restored at the end, so later drawing goes
    // where it went before.
    const PolygonSink saved = g_PolygonSink;
    for (int m = 0; m < g_ViceModelCount && m < MAX_VICE_MODEL_FILES && count < VICE_PICK_HIT_LIMIT; ++m) {
        const char* path = g_ViceModelFiles[m];
        if (path[0] == '\0') continue;
        ViceVertices vertices;
        g_PolygonSink = {CollectTriangle, &vertices};
        // Drawing the file feeds its facets to CollectTriangle through the sink.
        DrawStlFile(DetectStlKind(path), path, g_PartModelOffsets.vice[m], nullptr, 1.0);
        for (size_t v = 0; v + 2 < vertices.points.size() && count < VICE_PICK_HIT_LIMIT; v += 3) {
            const double* p = &vertices.points[v];
            double depth, sx, sy;
            ProjectModelPoint(p, &depth, &sx, &sy);
            const double pixels = std::sqrt((sx - x) * (sx - x) + (sy - y) * (sy - y));
            // A fixed 20-pixel radius, unlike the work's grid-based radius.
            if (!(pixels < 20.0)) continue;
            if (depth > *greatestDepth) *greatestDepth = depth;
            PickHit& hit = hits[count++];
            for (int k = 0; k < 3; ++k) hit.point[k] = p[k];
            hit.depth = depth;
            hit.distance = pixels / g_SceneScale * g_ViewZoom;
            hit.family = -1;
            hit.firstIndex = hit.secondIndex = hit.rayIndex = hit.endIndex = -1;
            hit.lineTag = 0;  // a vice point was cut by no line
        }
    }
    g_PolygonSink = saved;
    return count;
}

int ChooseNearestHit(const PickHit* hits, int count, double greatestDepth, const int* lock, const double* lockPoint)
{
    int best = -1;
    // A value at or above this is never chosen; the strict < keeps the earlier candidate on a tie.
    double bestValue = 99999999.0;
    for (int n = 0; n < count; ++n) {
        if (!PassesLocks(hits[n], lock, lockPoint)) continue;
        const double d = greatestDepth - hits[n].depth;
        // d is never negative for candidates of the same search; distance 3 and d 4 give 5.
        const double value = std::sqrt(hits[n].distance * hits[n].distance + d * d);
        if (value < bestValue) {
            bestValue = value;
            best = n;
        }
    }
    return best;
}

int PickNearestWorkPoint(int x, int y, double* point, PickHit* hit)
{
    double greatest;
    // The tile-skipping search; no axis lock applies here.
    const int count = PickModelAlongRay(x, y, s_Hits, &greatest);
    const int best = ChooseNearestHit(s_Hits, count, greatest, nullptr, nullptr);
    if (best < 0) return 0;
    for (int k = 0; k < 3; ++k) point[k] = s_Hits[best].point[k];
    if (hit != nullptr) *hit = s_Hits[best];
    return 1;
}

int PickPathPointAtCursor(int x, int y, int shiftHeld)
{
    double greatest;
    int count;
    // Vice vertices are used only in measure mode: when no work exists, or when Shift is held and
    // a vice exists.
    if (g_ViewMouseMode == VIEW_MOUSE_MEASURE && (!g_WorkDefined || (shiftHeld && g_ViceModelCount > 0))) {
        count = PickDisplayedPoints(x, y, s_Hits, &greatest);
    } else {
        count = PickModelAlongRay(x, y, s_Hits, &greatest);
    }
    const int best = ChooseNearestHit(s_Hits, count, greatest, g_MeasureAxisLock, g_PickedPoint);
    if (best < 0) return 0;
    const PickHit& hit = s_Hits[best];
    // Re-picking the same point leaves the block number and the mark state as they were.
    if (hit.point[0] != g_PickedPoint[0] || hit.point[1] != g_PickedPoint[1] || hit.point[2] != g_PickedPoint[2]) {
        for (int k = 0; k < 3; ++k) g_PickedPoint[k] = hit.point[k];
        g_PickedBlockNumber = hit.lineTag;
        g_PickMarkState = 2;
    }
    return 1;
}

void AddMeasurePoint(WindowHandle frame)
{
    if (!g_WorkDefined && g_ViceModelCount <= 0) return;
    // The results hold deltas in 0 to 2, the length in 3, the radii on the planes dropping X, Y
    // and Z in 4 to 6, and the spatial radius in 7.
    const int c = g_MeasurePointCount;
    const double* p = g_PickedPoint;
    const int measuring = g_ViewMouseMode == VIEW_MOUSE_MEASURE;
    double* buffer = g_PathPointBuffer;
    if (measuring) {
        // The radii use the last two stored points and the new one.
        if (c >= 2 && buffer != nullptr) {
            const double* a = &buffer[3 * (c - 2)];
            const double* b = &buffer[3 * (c - 1)];
            g_MeasureResults[7] = MeasureCircleRadius(-1, a, b, p);
            for (int k = 0; k < 3; ++k) g_MeasureResults[4 + k] = MeasureCircleRadius(k, a, b, p);
        } else {
            for (int k = 4; k < 8; ++k) g_MeasureResults[k] = 0.0;
        }
    }
    // When the polyline is full the point is not stored, though the radii above were still
    // updated.
    if (c < MEASURE_POINT_LIMIT && buffer != nullptr) {
        for (int k = 0; k < 3; ++k) buffer[3 * c + k] = p[k];
        if (measuring && c > 0) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) {
                g_MeasureResults[k] = p[k] - buffer[3 * (c - 1) + k];
                sum += g_MeasureResults[k] * g_MeasureResults[k];
            }
            g_MeasureResults[3] = std::sqrt(sum);
            g_MeasurePointCount = c + 1;
        } else {
            for (int k = 0; k < 4; ++k) g_MeasureResults[k] = 0.0;
            // Outside measure mode the point is written at index c but the count stays unchanged.
            if (measuring) g_MeasurePointCount = 1;
        }
    }
    BeginPanelDraw(frame);
    DrawMeasurePointPanel();
    if (measuring) DrawMeasureResultPanel();
    EndPanelDraw(frame);
}

double MeasureCircleRadius(int plane, const double* p1, const double* p2, const double* p3)
{
    double a1[3], a2[3], a3[3];
    for (int k = 0; k < 3; ++k) {
        a1[k] = p1[k];
        a2[k] = p2[k];
        a3[k] = p3[k];
    }
    // Projection onto a plane is done by zeroing the dropped coordinate of all three points.
    if (plane >= 0 && plane < 3) a1[plane] = a2[plane] = a3[plane] = 0.0;
    double a[3], b[3], m1[3], m2[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = a2[k] - a1[k];
        b[k] = a3[k] - a2[k];
        m1[k] = (a1[k] + a2[k]) / 2.0;
        m2[k] = (a2[k] + a3[k]) / 2.0;
    }
    auto cross = [](const double* u, const double* v, double* out) {
        out[0] = u[1] * v[2] - u[2] * v[1];
        out[1] = u[2] * v[0] - u[0] * v[2];
        out[2] = u[0] * v[1] - u[1] * v[0];
    };
    double n[3], d1[3], d2[3];
    // n is the normal of the points' plane, and d1 and d2 are the in-plane directions of the
    // perpendicular bisectors of a and b. For collinear points n is zero, so every determinant is
    // zero.
    cross(a, b, n);
    cross(a, n, d1);
    cross(b, n, d2);
    double m[3];
    for (int k = 0; k < 3; ++k) m[k] = m1[k] - m2[k];
    // m1 + s d1 = m2 + t d2, solved for t in the first coordinate pair that determines it.
    const int pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& pair : pairs) {
        const int u = pair[0], v = pair[1];
        // A determinant of 0.001 or less in magnitude, or NaN, moves on to the next pair.
        const double det = d2[u] * d1[v] - d2[v] * d1[u];
        if (!(std::fabs(det) > 0.001)) continue;
        // Cramer's rule on m = t·d2 − s·d1. For (1,0,0), (0,1,0), (−1,0,0): det = −8, t = −0.25,
        // the centre is the origin and the radius is 1.
        const double t = (m[u] * d1[v] - m[v] * d1[u]) / det;
        double r[3];
        // The radius is the distance from the centre m2 + t·d2 to the third point.
        for (int k = 0; k < 3; ++k) r[k] = a3[k] - (m2[k] + t * d2[k]);
        if (plane >= 0 && plane < 3) r[plane] = 0.0;
        return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    }
    return 100000.0;
}
