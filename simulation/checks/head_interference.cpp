// The head checks: each head's triangles placed for the position by translation or by the head
// transform its target calls for, the head box against each target's box, the placed triangles
// against the work's rays or against the target's facets. The facet pairs whose boxes meet come from
// the box trees of the meshes; every test a pair gets is the one the triangle-by-triangle scan gives,
// so the flags and codes are those of that scan. No state survives a call but flags and the code.
#include "simulation/checks/head_interference.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/part_transforms.h"
#include "machine_setup/settings/display_settings.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/checks/part_queries.h"
#include "simulation/checks/placement_angles.h"
#include "simulation/kernel/contact_depth.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/geometry.h"
#include "work_model/hit_tests.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

namespace {

// How a head point is placed for a position P.
enum Placement {
    PLACE_SHIFT,          // P + p
    PLACE_HEAD,           // TransformHeadModelPoint
    PLACE_HEAD_ON_TABLE,  // TransformHeadModelPointOnTable
    PLACE_HEAD1,          // TransformHead1ModelPoint
    PLACE_HEAD1_ON_HEAD,  // TransformHead1ModelPointOnHead
    PLACE_HEAD2,          // TransformHead2ModelPoint
    PLACE_COUNT
};

// One head: its mesh, its part (PairPart: its pair checks in the order of kPartPairChecks, and the tens
// of its codes) and the rule that chooses the placement for a target from the rotary angles.
struct HeadPart {
    const MachinePartMesh* mesh;
    int part;
    int onlyFirstTable1Piece;
    int (*placementFor)(int target, int zero1, int zero2);
};

int PlaceHead(int target, int zero1, int zero2)
{
    const int kind = g_MachineKind;
    switch (static_cast<PairTarget>(target)) {
    case TARGET_TABLE2: return zero1 && zero2 ? PLACE_SHIFT : PLACE_HEAD_ON_TABLE;
    case TARGET_TABLE1:
        if (kind == MACHINE_TABLE) return zero1 ? PLACE_SHIFT : PLACE_HEAD;
        if (kind == MACHINE_MIX) return zero2 ? PLACE_SHIFT : PLACE_HEAD;
        return PLACE_HEAD;
    case TARGET_TABLE:
    case TARGET_BASIC: return PLACE_SHIFT;
    case TARGET_WORK:
    case TARGET_VICE:
        if (kind == MACHINE_HEAD || (zero1 && zero2) || (kind == MACHINE_MIX && zero2)) return PLACE_SHIFT;
        return kind == MACHINE_TABLE ? PLACE_HEAD_ON_TABLE : PLACE_HEAD;
    }
    return PLACE_SHIFT;
}

int PlaceHead1(int target, int zero1, int zero2)
{
    const int kind = g_MachineKind;
    switch (static_cast<PairTarget>(target)) {
    case TARGET_TABLE1: return zero1 && zero2 ? PLACE_SHIFT : PLACE_HEAD1;
    case TARGET_TABLE:
    case TARGET_BASIC: return zero1 ? PLACE_SHIFT : PLACE_HEAD1_ON_HEAD;
    case TARGET_TABLE2: break;  // HEAD1 has no TABLE2 check
    case TARGET_WORK:
    case TARGET_VICE:
        if ((zero1 && zero2) || (kind == MACHINE_HEAD && zero1)) return PLACE_SHIFT;
        return kind == MACHINE_HEAD ? PLACE_HEAD1_ON_HEAD : PLACE_HEAD1;
    }
    return PLACE_SHIFT;
}

int PlaceHead2(int, int zero1, int zero2) { return zero1 && zero2 ? PLACE_SHIFT : PLACE_HEAD2; }

const HeadPart kHead = {&g_HeadMesh, PAIR_PART_HEAD, 0, PlaceHead};
const HeadPart kHead1 = {&g_Head1Mesh, PAIR_PART_HEAD1, 1, PlaceHead1};
const HeadPart kHead2 = {&g_Head2Mesh, PAIR_PART_HEAD2, 0, PlaceHead2};

void PlacePoint(int placement, const double position[3], const double point[3], double out[3])
{
    switch (placement) {
    case PLACE_HEAD: TransformHeadModelPoint(position, point, out); break;
    case PLACE_HEAD_ON_TABLE: TransformHeadModelPointOnTable(position, point, out); break;
    case PLACE_HEAD1: TransformHead1ModelPoint(position, point, out); break;
    case PLACE_HEAD1_ON_HEAD: TransformHead1ModelPointOnHead(position, point, out); break;
    case PLACE_HEAD2: TransformHead2ModelPoint(position, point, out); break;
    default: AddVectors(position, point, out); break;
    }
}

void PlaceTriangle(int placement, const double position[3], const double model[9], double out[9])
{
    for (int v = 0; v < 3; ++v) PlacePoint(placement, position, model + 3 * v, out + 3 * v);
}

// The head box: the model box moved by the position, or its eight corners placed and bounded.
void MakeHeadBox(const MachinePartMesh* head, int placement, const double position[3], double boxMin[3],
                 double boxMax[3])
{
    if (placement == PLACE_SHIFT) {
        BoundTransformedBox(head->boxMin, head->boxMax, position, boxMin, boxMax);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        boxMin[k] = 1e12;
        boxMax[k] = -1e12;
    }
    for (int c = 0; c < 8; ++c) {
        double p[3];
        PlacePoint(placement, position, head->corners[c], p);
        for (int k = 0; k < 3; ++k) {
            boxMin[k] = std::min(boxMin[k], p[k]);
            boxMax[k] = std::max(boxMax[k], p[k]);
        }
    }
}

// One check: the head, where it stands, and its boxes per placement, built when first needed.
struct HeadCall {
    const HeadPart* head;
    double position[3];
    int zero1, zero2;
    int boxMade[PLACE_COUNT];
    double boxMin[PLACE_COUNT][3];
    double boxMax[PLACE_COUNT][3];
};

const double* HeadBoxMin(HeadCall* call, int placement)
{
    if (!call->boxMade[placement]) {
        MakeHeadBox(call->head->mesh, placement, call->position, call->boxMin[placement], call->boxMax[placement]);
        call->boxMade[placement] = 1;
    }
    return call->boxMin[placement];
}

// --- The head against one mesh of facets -------------------------------------------------------------

struct MeshTest {
    const MachinePartMesh* head;
    const MachinePartMesh* target;
    const double* position;
    const ModelFreeBox* freeBox;  // several BASIC models: a triangle strictly inside it is passed over
};

// An edge of the placed triangle pierces the facet. The edges run round the triangle, so the vertex
// after an edge's end is the third one (a triangle that only reaches the facet's plane at a vertex
// or an edge touches it).
int TestPlacedTriangle(const MeshTest& t, const double triangle[9], int facet)
{
    for (int edge = 0; edge < 3; edge++) {
        if (SegmentPiercesFacet(&t.target->facets[facet], &t.target->planes[facet], triangle + 3 * edge,
                                triangle + 3 * ((edge + 1) % 3), triangle + 3 * ((edge + 2) % 3), true))
            return 1;
    }
    return 0;
}

// A head triangle moved by the position against a target facet whose box meets its box.
int VisitShiftedPair(const FacetBoxEntry* a, const FacetBoxEntry* b, void* context)
{
    const MeshTest& t = *static_cast<const MeshTest*>(context);
    if (t.freeBox != nullptr) {
        double low[3], high[3];
        for (int k = 0; k < 3; ++k) {
            low[k] = a->boxMin[k] + t.position[k];
            high[k] = a->boxMax[k] + t.position[k];
        }
        if (IsStrictlyInsideFreeBox(low, high, *t.freeBox)) return 0;
    }
    double triangle[9];
    PlaceTriangle(PLACE_SHIFT, t.position, t.head->facets[a->facet].vertices, triangle);
    return TestPlacedTriangle(t, triangle, b->facet);
}

struct PlacedTriangleTest {
    const MeshTest* test;
    const double* triangle;
};

int VisitFacetOfPlacedTriangle(const FacetBoxEntry* entry, void* context)
{
    const PlacedTriangleTest& p = *static_cast<const PlacedTriangleTest*>(context);
    return TestPlacedTriangle(*p.test, p.triangle, entry->facet);
}

// The target's facets whose box meets the placed triangle's box: through its tree, or one by one
// when it has none.
int TestTriangleAgainstFacets(const MeshTest& test, const double triangle[9], const double low[3], const double high[3])
{
    const MachinePartMesh* target = test.target;
    PlacedTriangleTest p = {&test, triangle};
    if (target->tree.nodeCount > 0)
        return VisitFacetsMeetingBox(&target->tree, nullptr, low, high, VisitFacetOfPlacedTriangle, &p);
    for (int f = 0; f < target->count; ++f) {
        const FacetPlane& plane = target->planes[f];
        if (DoBoxesMeet(low, high, plane.boxMin, plane.boxMax) && TestPlacedTriangle(test, triangle, f)) return 1;
    }
    return 0;
}

// 1 when a head triangle placed for position touches a facet of target. The caller has tested the
// head box (headMin, headMax) against the target's box.
int HeadTouchesMesh(const MachinePartMesh* head, int placement, const double position[3], const double headMin[3],
                    const double headMax[3], const MachinePartMesh* target, const ModelFreeBox* freeBox)
{
    if (target->count <= 0 || target->planes == nullptr) return 0;
    // No facet's box meets the head box: nothing to test (a head within a vice frame's box).
    if (!HasFacetMeetingBox(target, headMin, headMax)) return 0;
    MeshTest test = {head, target, position, freeBox};
    if (placement == PLACE_SHIFT && head->tree.nodeCount > 0 && target->tree.nodeCount > 0)
        return VisitMeetingFacetPairs(&head->tree, position, &target->tree, VisitShiftedPair, &test);
    for (int f = 0; f < head->count; ++f) {
        double triangle[9], low[3], high[3];
        PlaceTriangle(placement, position, head->facets[f].vertices, triangle);
        GetTriangleBounds(triangle, low, high);
        if (!DoBoxesMeet(low, high, target->boxMin, target->boxMax)) continue;
        if (freeBox != nullptr && IsStrictlyInsideFreeBox(low, high, *freeBox)) continue;
        if (TestTriangleAgainstFacets(test, triangle, low, high)) return 1;
    }
    return 0;
}

// --- The head against the work ---------------------------------------------------------------------

// Node index range along one axis of the triangle's bounds t_min, t_max: low = max(0, ceil((t_min - c0)
// / pitch)), high = min(last, (t_max - c0) / pitch truncated toward zero). Values are held in range
// before they become integers; an empty range has low above high.
void NodeRange(double tMin, double tMax, double c0, double pitch, int last, int* low, int* high)
{
    double a = std::ceil((tMin - c0) / pitch);
    double b = std::trunc((tMax - c0) / pitch);
    if (!(a >= 0.0)) a = 0.0;  // NaN too
    if (a > double(last) + 1.0) a = double(last) + 1.0;
    if (!(b <= double(last))) b = double(last);
    if (b < -1.0) b = -1.0;
    *low = int(a);
    *high = int(b);
}

// The work test of one placed triangle (machine frame): 1, 2 or 3 when the Z-, X- or Y-rays find it.
int TestTriangleAgainstWork(const WorkModel* work, const double placed[9])
{
    double triangle[9];
    for (int i = 0; i < 9; ++i) triangle[i] = placed[i];
    for (int v = 0; v < 3; ++v) ToWorkModelFrame(work, triangle + 3 * v);
    double tMin[3], tMax[3];
    GetTriangleBounds(triangle, tMin, tMax);
    const double* coordinates[3] = {work->coordinatesX, work->coordinatesY, work->coordinatesZ};
    const int last[3] = {work->cellCountX, work->cellCountY, work->cellCountZ};
    int low[3], high[3];
    for (int k = 0; k < 3; ++k) NodeRange(tMin[k], tMax[k], coordinates[k][0], work->pitch, last[k], &low[k], &high[k]);
    double plane[4] = {0.0, 0.0, 0.0, 0.0};
    const DexelFamily& z = work->familyZ;
    if (IntersectTriangleWithDexelGrid(triangle, plane, 2, 0, 1, low[0], high[0], low[1], high[1], work->nodeCountX,
                                       coordinates[0], coordinates[1], z.capacity, z.counts, z.ends))
        return 1;
    const DexelFamily& x = work->familyX;
    if (IntersectTriangleWithDexelGrid(triangle, plane, 0, 1, 2, low[1], high[1], low[2], high[2], work->nodeCountY,
                                       coordinates[1], coordinates[2], x.capacity, x.counts, x.ends))
        return 2;
    const DexelFamily& y = work->familyY;
    if (IntersectTriangleWithDexelGrid(triangle, plane, 1, 2, 0, low[2], high[2], low[0], high[0], work->nodeCountZ,
                                       coordinates[2], coordinates[0], y.capacity, y.counts, y.ends))
        return 3;
    return 0;
}

int CollectHeadFacet(const FacetBoxEntry* entry, void* context)
{
    static_cast<std::vector<int>*>(context)->push_back(entry->facet);
    return 0;
}

// The head against the work: 0, or 1, 2, 3 by the ray family of the first head triangle (in the
// mesh's order) that meets material.
int HeadTouchesWork(HeadCall* call, int placement)
{
    if (!g_WorkDefined || g_WorkState != 0) return 0;
    const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    if (work->nodeCountX == 0 || work->minCorner == nullptr || work->maxCorner == nullptr) return 0;
    const double* materialMin = work->minCorner;
    const double* materialMax = work->maxCorner;
    HeadBoxMin(call, placement);
    if (!DoBoxesMeet(call->boxMin[placement], call->boxMax[placement], materialMin, materialMax)) return 0;
    const MachinePartMesh* head = call->head->mesh;
    if (placement == PLACE_SHIFT && head->tree.nodeCount > 0) {
        // The triangles whose moved box meets the material box, taken in the mesh's order.
        std::vector<int> facets;
        VisitFacetsMeetingBox(&head->tree, call->position, materialMin, materialMax, CollectHeadFacet, &facets);
        std::sort(facets.begin(), facets.end());
        for (int f : facets) {
            double triangle[9];
            PlaceTriangle(placement, call->position, head->facets[f].vertices, triangle);
            const int found = TestTriangleAgainstWork(work, triangle);
            if (found) return found;
        }
        return 0;
    }
    for (int f = 0; f < head->count; ++f) {
        double triangle[9], low[3], high[3];
        PlaceTriangle(placement, call->position, head->facets[f].vertices, triangle);
        GetTriangleBounds(triangle, low, high);
        // All three vertices beyond one face of the material box: passed over.
        if (!DoBoxesMeet(low, high, materialMin, materialMax)) continue;
        const int found = TestTriangleAgainstWork(work, triangle);
        if (found) return found;
    }
    return 0;
}

// --- Targets -------------------------------------------------------------------------------------------

int HeadTouchesSharedTarget(HeadCall* call, int placement, const MachinePartMesh* target)
{
    const double* boxMin = HeadBoxMin(call, placement);
    if (target->count <= 0 || !DoBoxesMeet(boxMin, call->boxMax[placement], target->boxMin, target->boxMax)) return 0;
    return HeadTouchesMesh(call->head->mesh, placement, call->position, boxMin, call->boxMax[placement], target,
                           nullptr);
}

int HeadTouchesVice(HeadCall* call, int placement)
{
    const int count = std::min(g_ViceModelCount, VICE_MESH_COUNT);
    for (int k = 0; k < count; ++k) {
        // The first vice touched ends the target.
        if (HeadTouchesSharedTarget(call, placement, &g_ViceMeshes[k])) return 1;
    }
    return 0;
}

int HeadTouchesTable1(HeadCall* call, int placement)
{
    const int count = call->head->onlyFirstTable1Piece ? std::min(g_Table1PieceCount, 1)
                                                       : std::min(g_Table1PieceCount, TABLE1_PIECE_COUNT);
    for (int k = 0; k < count; ++k) {
        if (HeadTouchesSharedTarget(call, placement, &g_Table1Pieces[k])) return 1;
    }
    return 0;
}

// BASIC: 0, or 8 (one model) or 9 (several) when touched. The head stands at the position with the
// linear axes that move the table at 0.
int HeadTouchesBasic(HeadCall* call, int placement)
{
    if (g_BasicModelCount <= 0) return 0;
    double position[3];
    for (int k = 0; k < 3; ++k) position[k] = g_TableMovesAxis[k] ? 0.0 : call->position[k];
    const MachinePartMesh* head = call->head->mesh;
    double boxMin[3], boxMax[3];
    MakeHeadBox(head, placement, position, boxMin, boxMax);
    if (g_BasicModelCount == 1) {
        if (IsStrictlyInsideFreeBox(boxMin, boxMax, g_BasicFreeBoxes[0])) return 0;
        for (int k = 0; k < BASIC_REGION_COUNT; ++k) {
            const MachinePartMesh* region = &g_BasicMeshes[k];
            if (region->count <= 0 || !DoBoxesMeet(boxMin, boxMax, region->boxMin, region->boxMax)) continue;
            if (HeadTouchesMesh(head, placement, position, boxMin, boxMax, region, nullptr)) return 8;
        }
        return 0;
    }
    const int count = std::min(std::min(g_BasicModelCount, MAX_BASIC_MODEL_FILES), BASIC_REGION_COUNT);
    for (int k = 0; k < count; ++k) {
        const MachinePartMesh* model = &g_BasicMeshes[k];
        if (model->count <= 0 || IsStrictlyInsideFreeBox(boxMin, boxMax, g_BasicFreeBoxes[k])) continue;
        // A head box apart from the model's box cannot touch its triangles.
        if (!DoBoxesMeet(boxMin, boxMax, model->boxMin, model->boxMax)) continue;
        if (HeadTouchesMesh(head, placement, position, boxMin, boxMax, model, &g_BasicFreeBoxes[k])) return 9;
    }
    return 0;
}

// The digit of the target's code when the head touches it, else 0.
int TestHeadTarget(HeadCall* call, int target)
{
    const int placement = call->head->placementFor(target, call->zero1, call->zero2);
    switch (static_cast<PairTarget>(target)) {
    case TARGET_WORK: return HeadTouchesWork(call, placement);
    case TARGET_VICE: return g_ViceModelCount > 0 && HeadTouchesVice(call, placement) ? TARGET_VICE : 0;
    case TARGET_TABLE2: return HeadTouchesSharedTarget(call, placement, &g_Table2Mesh) ? TARGET_TABLE2 : 0;
    case TARGET_TABLE1: return HeadTouchesTable1(call, placement) ? TARGET_TABLE1 : 0;
    case TARGET_TABLE: return HeadTouchesSharedTarget(call, placement, &g_TableMesh) ? TARGET_TABLE : 0;
    case TARGET_BASIC: return HeadTouchesBasic(call, placement);
    }
    return 0;
}

// The check of one head at position (X, Y, Z, rotary 1, rotary 2); at: the twin at a given position.
int RunHeadCheck(const HeadPart& head, const AxisPosition* position, int at)
{
    const int reportFirst = at && g_OutputLengthCheckAll && g_ArborCheck == 1;
    if (at) g_LastInterferenceCode = 0;
    if (head.mesh->count <= 0) return 0;
    HeadCall call = {};
    call.head = &head;
    for (int k = 0; k < 3; ++k) call.position[k] = position->axis[k];
    call.zero1 = position->axis[AXIS_ROTARY1] == 0.0;
    call.zero2 = position->axis[AXIS_ROTARY2] == 0.0;
    for (int k = 0; k < kPairPartRows.counts[head.part]; ++k) {
        const int i = kPairPartRows.rows[head.part][k];
        const PartPairCheck& check = kPartPairChecks[i];
        if (*check.setting <= 0) continue;
        const int found = TestHeadTarget(&call, check.target);
        if (found == 0) continue;
        if (reportFirst) {
            g_LastInterferenceCode = kPairParts[head.part].codeTens * 10 + found;
            return 0;
        }
        g_CheckFlags.pairs[i] = 1;
    }
    return 0;
}

int RunHeadCheckAt(const HeadPart& head, const AxisPosition* position)
{
    double saved[4];
    PutRotaryAnglesInPlace(position, saved);
    RunHeadCheck(head, position, 1);
    RestoreRotaryAngles(saved);
    return 0;
}

}  // namespace

int CheckHeadInterference() { return RunHeadCheck(kHead, &g_MachinePosition, 0); }
int CheckHead1Interference() { return RunHeadCheck(kHead1, &g_MachinePosition, 0); }
int CheckHead2Interference() { return RunHeadCheck(kHead2, &g_MachinePosition, 0); }

int CheckHeadInterferenceAt(const AxisPosition* position) { return RunHeadCheckAt(kHead, position); }
int CheckHead1InterferenceAt(const AxisPosition* position) { return RunHeadCheckAt(kHead1, position); }
int CheckHead2InterferenceAt(const AxisPosition* position) { return RunHeadCheckAt(kHead2, position); }

int IntersectTriangleWithDexelGrid(const double triangle[9], double plane[4], int rayAxis, int columnAxis, int rowAxis,
                                   int firstColumn, int lastColumn, int firstRow, int lastRow, int rowStride,
                                   const double* columnCoordinates, const double* rowCoordinates, int capacity,
                                   const int32_t* counts, const double* ends)
{
    if (lastRow < firstRow) return 0;
    const double tLow = std::min(std::min(triangle[rayAxis], triangle[3 + rayAxis]), triangle[6 + rayAxis]);
    const double tHigh = std::max(std::max(triangle[rayAxis], triangle[3 + rayAxis]), triangle[6 + rayAxis]);
    for (int j = firstRow; j <= lastRow; ++j) {
        const double v = rowCoordinates[j];
        for (int i = firstColumn; i <= lastColumn; ++i) {
            const double u = columnCoordinates[i];
            const int d = i + j * rowStride;
            const int n = counts[d];
            if (n < 2) continue;
            double endPair[2];
            const double* e = GetDexelEndsForReading(d, capacity, counts, ends, endPair);
            if (e[0] > tHigh || e[n - 1] < tLow) continue;
            for (int p = 0; p + 1 < n; p += 2) {
                const double entry = e[p], exit = e[p + 1];
                if (entry > tHigh || exit < tLow) continue;
                if (plane[0] == 0.0 && plane[1] == 0.0 && plane[2] == 0.0) ComputeTrianglePlane(triangle, plane);
                if (plane[rayAxis] == 0.0) continue;
                const double s = -(plane[columnAxis] * u + plane[rowAxis] * v + plane[3]) / plane[rayAxis];
                // A triangle that meets the material no deeper than kContactDepth inside an interval's
                // end only touches it.
                if (!(entry + kContactDepth < s && s < exit - kContactDepth)) continue;
                double point[3];
                point[columnAxis] = u;
                point[rowAxis] = v;
                point[rayAxis] = s;
                // A crossing on the triangle's edge: the head's edge lies on the material's surface.
                if (TestPointInTriangle3D(triangle, point) > 0 && !LiesNearTriangleEdge(triangle, point)) return 1;
            }
        }
    }
    return 0;
}
