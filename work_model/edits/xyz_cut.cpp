// The XYZ-value cut: the box in the work's frame, then every ray cut by comparisons (box path) or by
// clipping against the face planes (plane path).
#include "work_model/edits/xyz_cut.h"

#include <cstring>
#include <vector>

#include "work_model/dexel/dexel_intervals.h"
#include "work_model/geometry.h"
#include "work_model/matrix.h"
#include "work_model/dexel/ray_axes.h"

double g_XyzCutMinCorner[3] = {0.0, 0.0, 0.0};
double g_XyzCutMaxCorner[3] = {0.0, 0.0, 0.0};
int g_XyzCutRemoveInside = 0;
int g_XyzCutSideFlags[6] = {1, 1, 1, 1, 1, 1};
int g_CutWorkRotated = 0;

namespace {

const double kFarBelow = -99999999.0;
const double kFarAbove = 99999999.0;

// One family as the cut sees it: its rays (a + b * nodesA) and axes.
struct CutFamily {
    DexelFamily* f;
    int rayAxis, axisA, axisB;
    int nodesA, nodesB;
    const double* coordinatesA;
    const double* coordinatesB;
};

// The families in the cut's order: Z-, X-, Y-rays.
void DescribeCutFamilies(WorkModel* work, CutFamily families[3])
{
    static const int kAxes[3][3] = {{2, 0, 1}, {0, 1, 2}, {1, 2, 0}};
    for (int i = 0; i < 3; i++) {
        CutFamily& c = families[i];
        c.rayAxis = kAxes[i][0];
        c.axisA = kAxes[i][1];
        c.axisB = kAxes[i][2];
        c.f = GetFamilyAlongAxis(work, c.rayAxis);
        c.nodesA = GetNodeCountAlongAxis(work, c.axisA);
        c.nodesB = GetNodeCountAlongAxis(work, c.axisB);
        c.coordinatesA = GetNodeCoordinatesAlongAxis(work, c.axisA);
        c.coordinatesB = GetNodeCoordinatesAlongAxis(work, c.axisB);
    }
}

// A ray's working copy: room for two more ends than a ray may hold, as a subtraction may split.
struct RayBuffer {
    std::vector<double> ends;
    std::vector<uint8_t> attributes;
    std::vector<int32_t> values;
    int count;
};

void MakeRayBuffer(RayBuffer* ray)
{
    ray->ends.assign(DEXEL_MAX_ENDS + 4, 0.0);
    ray->attributes.assign(DEXEL_MAX_ENDS + 4, 0);
    ray->values.assign(DEXEL_MAX_ENDS + 4, 0);
    ray->count = 0;
}

void ReadRay(RayBuffer* ray, const DexelFamily* f, int d)
{
    ReadDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, &ray->count, ray->ends.data(),
              ray->attributes.data(), ray->values.data());
}

// Removes [a, b]; the new ends at a and b get attribute 0 and value 0.
void SubtractFromRay(RayBuffer* ray, double a, double b)
{
    SubtractDexelIntervalClearMarks(ray->ends.data(), ray->attributes.data(), ray->values.data(), &ray->count, a, b);
}

struct CutState {
    int result;  // 0 once a ray could not be stored
    RayBuffer ray;
    RayBuffer setAside;
};

void StoreRay(CutState* state, DexelFamily* f, int d, const RayBuffer& ray)
{
    if (StoreDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, ray.ends.data(), ray.attributes.data(),
                   ray.values.data(), ray.count) != 1)
        state->result = 0;
}

void EmptyRay(DexelFamily* f, int d)
{
    if (f->counts[d] > 0)
        StoreDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, nullptr, nullptr, nullptr, 0);
}

// --- Box path -----------------------------------------------------------------------------------------

// Keep: whole rows, then single rays, whose cross coordinates lie outside the box are emptied. A ray
// exactly on a face stays.
void ClearDexelsOutsideRect(const CutFamily& c, double low1, double high1, double low2, double high2)
{
    for (int b = 0; b < c.nodesB; b++) {
        const double y = c.coordinatesB[b];
        const bool rowOut = y < low2 || y > high2;
        for (int a = 0; a < c.nodesA; a++) {
            const double x = c.coordinatesA[a];
            if (rowOut || x < low1 || x > high1) EmptyRay(c.f, a + b * c.nodesA);
        }
    }
}

// Keep: every ray loses what lies below low and above high along its own axis.
void TrimIntervalsToRange(CutState* state, const CutFamily& c, double low, double high)
{
    RayBuffer& ray = state->ray;
    for (int d = 0; d < c.f->rayCount; d++) {
        if (c.f->counts[d] <= 0) continue;
        ReadRay(&ray, c.f, d);
        if (low > ray.ends[0]) SubtractFromRay(&ray, kFarBelow, low);
        if (ray.count > 0 && high < ray.ends[size_t(ray.count) - 1]) SubtractFromRay(&ray, high, kFarAbove);
        StoreRay(state, c.f, d, ray);
    }
}

// Remove: a ray whose cross coordinates lie strictly inside the box on every partial cross axis loses
// [low, high] of its own axis when that axis is partial, else everything.
void CutDirectionOutsideBox(CutState* state, const CutFamily& c, const int partial[3], const double low[3],
                            const double high[3])
{
    RayBuffer& ray = state->ray;
    for (int b = 0; b < c.nodesB; b++) {
        const double y = c.coordinatesB[b];
        if (partial[c.axisB] && !(low[c.axisB] < y && y < high[c.axisB])) continue;
        for (int a = 0; a < c.nodesA; a++) {
            const double x = c.coordinatesA[a];
            if (partial[c.axisA] && !(low[c.axisA] < x && x < high[c.axisA])) continue;
            const int d = a + b * c.nodesA;
            if (c.f->counts[d] <= 0) continue;
            if (!partial[c.rayAxis]) {
                EmptyRay(c.f, d);
                continue;
            }
            ReadRay(&ray, c.f, d);
            SubtractFromRay(&ray, low[c.rayAxis], high[c.rayAxis]);
            StoreRay(state, c.f, d, ray);
        }
    }
}

void CutByBox(CutState* state, WorkModel* work, const double boxLow[3], const double boxHigh[3])
{
    CutFamily families[3];
    DescribeCutFamilies(work, families);
    double low[3], high[3];
    std::memcpy(low, boxLow, sizeof low);
    std::memcpy(high, boxHigh, sizeof high);
    if (!g_XyzCutRemoveInside) {
        for (const CutFamily& c : families)
            ClearDexelsOutsideRect(c, low[c.axisA], high[c.axisA], low[c.axisB], high[c.axisB]);
        for (const CutFamily& c : families) TrimIntervalsToRange(state, c, low[c.rayAxis], high[c.rayAxis]);
        return;
    }
    // A face at or beyond the grid's first or last node (within 1e-7) is moved a whole unit outside it,
    // so that the rays on the grid's own faces are cut too.
    int partial[3];
    for (int axis = 0; axis < 3; axis++) {
        const double* coordinates = GetNodeCoordinatesAlongAxis(work, axis);
        const double first = coordinates[0], last = coordinates[GetNodeCountAlongAxis(work, axis) - 1];
        if (low[axis] - first < 1e-7) low[axis] = first - 1.0;
        if (last - high[axis] < 1e-7) high[axis] = last + 1.0;
        partial[axis] = low[axis] > first || high[axis] < last;
    }
    for (const CutFamily& c : families) CutDirectionOutsideBox(state, c, partial, low, high);
}

// --- Plane path ---------------------------------------------------------------------------------------

// Clips the ray in state->ray to the box (the part in the box; count 0 when there is none).
void ClipRayToPlanes(CutState* state, const CutFamily& c, double crossA, double crossB, const XyzCutPlane planes[6])
{
    RayBuffer& ray = state->ray;
    for (int pair = 0; pair < 3 && ray.count > 0; pair++) {
        if (!g_XyzCutSideFlags[2 * pair] && !g_XyzCutSideFlags[2 * pair + 1]) continue;
        const XyzCutPlane& first = planes[2 * pair];
        const double normal[3] = {first.a, first.b, first.c};
        const double d1 = first.d, d2 = planes[2 * pair + 1].d;
        const double u = normal[c.rayAxis];
        const double w = normal[c.axisA] * crossA + normal[c.axisB] * crossB;
        if (u != 0.0) {
            double enter = -(w + d1) / u, leave = -(w + d2) / u;
            if (enter > leave) {
                const double t = enter;
                enter = leave;
                leave = t;
            }
            if (leave <= ray.ends[0] || enter >= ray.ends[size_t(ray.count) - 1]) {
                ray.count = 0;
                break;
            }
            if (enter > ray.ends[0]) SubtractFromRay(&ray, kFarBelow, enter);
            if (ray.count > 0 && leave < ray.ends[size_t(ray.count) - 1]) SubtractFromRay(&ray, leave, kFarAbove);
        } else if (!(w + d1 >= 0.0 && w + d2 <= 0.0)) {  // parallel to the faces, outside their slab
            ray.count = 0;
        }
    }
}

void CutDirectionByTransform(CutState* state, const CutFamily& c, const XyzCutPlane planes[6])
{
    RayBuffer& ray = state->ray;
    RayBuffer& kept = state->setAside;
    for (int b = 0; b < c.nodesB; b++) {
        for (int a = 0; a < c.nodesA; a++) {
            const int d = a + b * c.nodesA;
            if (c.f->counts[d] <= 0) continue;
            ReadRay(&ray, c.f, d);
            if (g_XyzCutRemoveInside) ReadRay(&kept, c.f, d);
            ClipRayToPlanes(state, c, c.coordinatesA[a], c.coordinatesB[b], planes);
            if (!g_XyzCutRemoveInside) {
                StoreRay(state, c.f, d, ray);
                continue;
            }
            if (ray.count <= 0) continue;  // nothing of the ray lies in the box
            for (int k = 0; k + 1 < ray.count && kept.count > 0; k += 2)
                SubtractFromRay(&kept, ray.ends[size_t(k)], ray.ends[size_t(k) + 1]);
            StoreRay(state, c.f, d, kept);
        }
    }
}

// The box of the planes when every face's normal is exactly its axis (so the box is axis-aligned in
// the work's frame); 0 otherwise.
int GetBoxFromPlanes(const XyzCutPlane planes[6], double low[3], double high[3])
{
    for (int axis = 0; axis < 3; axis++) {
        for (int side = 0; side < 2; side++) {
            const XyzCutPlane& p = planes[2 * axis + side];
            const double n[3] = {p.a, p.b, p.c};
            for (int k = 0; k < 3; k++)
                if (n[k] != (k == axis ? 1.0 : 0.0)) return 0;
        }
        low[axis] = -planes[2 * axis].d;
        high[axis] = -planes[2 * axis + 1].d;
    }
    return 1;
}

}  // namespace

void GetWorkTransformFlags(const WorkModel* work) { g_CutWorkRotated = ClassifyAxisPermutation(work->rotation) != 1; }

void BuildWorkTransform(const WorkModel* work, const double minCorner[3], const double maxCorner[3],
                        const ImportFrame* frame, XyzCutPlane planes[6])
{
    for (int face = 0; face < 6; face++) {
        const int axis = face / 2;
        double point[3] = {minCorner[0], minCorner[1], minCorner[2]};
        if (face % 2 == 1) point[axis] = maxCorner[axis];
        double direction[3] = {0.0, 0.0, 0.0};
        direction[axis] = 1.0;
        if (frame && frame->inWorkCoordinates) {  // work coordinates into the machine frame
            double moved[3];
            RotateVector(frame->rotation, point, moved);
            for (int k = 0; k < 3; k++) point[k] = moved[k] + frame->origin[k];
            RotateVector(frame->rotation, direction, direction);
        }
        double shifted[3];
        for (int k = 0; k < 3; k++) shifted[k] = point[k] - work->translation[k];
        RotateVector(work->inverseRotation, shifted, point);
        RotateVector(work->inverseRotation, direction, direction);
        planes[face] = XyzCutPlane{direction[0], direction[1], direction[2],
                                   -(direction[0] * point[0] + direction[1] * point[1] + direction[2] * point[2])};
    }
}

int CutWorkByXyzValues(WorkModel* work, const double minCorner[3], const double maxCorner[3], const ImportFrame* frame,
                       int rotaryActive)
{
    if (work->nodeCountX <= 0 || !work->familyZ.counts || !work->familyX.counts || !work->familyY.counts) return 1;
    XyzCutPlane planes[6];
    BuildWorkTransform(work, minCorner, maxCorner, frame, planes);
    const int inWork = frame && frame->inWorkCoordinates;
    double low[3], high[3];
    int box = 0;
    if (!g_CutWorkRotated && !(inWork && rotaryActive)) {
        for (int k = 0; k < 3; k++) {
            const double origin = inWork ? frame->origin[k] : 0.0;
            low[k] = minCorner[k] + origin - work->translation[k];
            high[k] = maxCorner[k] + origin - work->translation[k];
        }
        box = 1;
    } else if (g_CutWorkRotated && inWork && rotaryActive) {
        box = GetBoxFromPlanes(planes, low, high);
    }
    CutState state;
    state.result = 1;
    MakeRayBuffer(&state.ray);
    MakeRayBuffer(&state.setAside);
    if (box) {
        CutByBox(&state, work, low, high);
    } else {
        CutFamily families[3];
        DescribeCutFamilies(work, families);
        for (const CutFamily& c : families) CutDirectionByTransform(&state, c, planes);
    }
    return state.result;
}
