// The holder check: the rings of the revolved tool surface placed for each target (an origin and a
// turn by the machine kind and the rotary angles), the placed rings' box against the target's, and
// every generator segment against the target's facets whose box meets the segment's (through the
// mesh's box tree). The placed points live in the call's own storage. Then the holder-length search
// of the output-length mode built on the check at a given position and the head checks' twins.
#include "simulation/checks/holder_interference.h"

#include <algorithm>

#include "machine_setup/machine/forward_kinematics.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/part_transforms.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/checks/head_interference.h"
#include "simulation/checks/part_queries.h"
#include "simulation/checks/placement_angles.h"
#include "work_model/geometry.h"
#include "work_model/hit_tests.h"

namespace {

const double kSearchStep = 0.1;  // mm per step of the holder-length search
const double kSearchLimit = 499.0;

// How surface points are turned before the origin is added.
enum HolderTurn { TURN_NONE, TURN_HOLDER, TURN_INCLINED };

struct HolderPlacement {
    int turn;
    double origin[3];
};

// One check: the rings, where the tool stands, and the placement in use: its box (the eight corners
// placed) and, once a target needs them, the placed points and their bounds.
struct HolderCall {
    int first, end;
    const double (*corners)[3];
    const AxisPosition* position;
    const double* tip;
    const double* surface;  // ring j, step k at (j * 36 + k) * 3
    int zero1, zero2;
    int chosen;  // a placement is in use
    int placed;  // its points are placed
    HolderPlacement placement;
    double skipMin[3], skipMax[3];
    double pointsMin[3], pointsMax[3];
    double points[TOOL_PROFILE_MAX_POINTS][TOOL_SURFACE_STEPS][3];
};

void TurnPoint(int turn, const double p[3], double out[3])
{
    if (turn == TURN_HOLDER) {
        TransformHolderModelPoint(p, out);
    } else if (turn == TURN_INCLINED) {
        RotateByInclinedAxis(p, out);
    } else {
        for (int k = 0; k < 3; ++k) out[k] = p[k];
    }
}

// The tip of the machine position with its rotary angles replaced (and, for BASIC, the linear axes
// that move the table at 0).
void PlaceOriginByKinematics(const AxisPosition* position, double a1, double a2, int zeroTableAxes, double origin[3])
{
    AxisPosition p = *position;
    p.axis[AXIS_ROTARY1] = a1;
    p.axis[AXIS_ROTARY2] = a2;
    if (zeroTableAxes) {
        for (int k = 0; k < 3; ++k) {
            if (g_TableMovesAxis[k]) p.axis[k] = 0.0;
        }
    }
    double axis[3];
    ApplyForwardKinematics(&p, origin, axis);
}

// Origin and turn of the holder for a target.
HolderPlacement ChooseHolderPlacement(const HolderCall& call, int target)
{
    HolderPlacement h;
    const double a1 = call.position->axis[AXIS_ROTARY1], a2 = call.position->axis[AXIS_ROTARY2];
    const int anyTurn = !(call.zero1 && call.zero2);
    const int kind = g_MachineKind;
    for (int k = 0; k < 3; ++k) h.origin[k] = call.tip[k];
    h.turn = anyTurn ? TURN_HOLDER : TURN_NONE;
    if (target == TARGET_TABLE1 && kind == MACHINE_TABLE) {
        PlaceOriginByKinematics(call.position, a1, 0.0, 0, h.origin);
        h.turn = call.zero1 ? TURN_NONE : TURN_INCLINED;
    } else if (target == TARGET_TABLE || target == TARGET_BASIC) {
        const int basic = target == TARGET_BASIC;
        if (kind == MACHINE_HEAD) {
            if (basic) PlaceOriginByKinematics(call.position, a1, a2, 1, h.origin);
        } else if (kind == MACHINE_TABLE) {
            PlaceOriginByKinematics(call.position, 0.0, 0.0, basic, h.origin);
            h.turn = TURN_NONE;
        } else if (kind == MACHINE_MIX) {
            PlaceOriginByKinematics(call.position, a1, 0.0, basic, h.origin);
            h.turn = call.zero1 ? TURN_NONE : TURN_INCLINED;
        } else {
            PlaceOriginByKinematics(call.position, a1, a2, basic, h.origin);
            h.turn = anyTurn ? TURN_INCLINED : TURN_NONE;
        }
    }
    return h;
}

// Puts placement in use (unless it is already) with the box of the eight corners placed the same way:
// the box that lets a target be passed over.
void UsePlacement(HolderCall* call, const HolderPlacement& h)
{
    const HolderPlacement& p = call->placement;
    if (call->chosen && p.turn == h.turn && p.origin[0] == h.origin[0] && p.origin[1] == h.origin[1] &&
        p.origin[2] == h.origin[2])
        return;
    call->placement = h;
    call->chosen = 1;
    call->placed = 0;
    for (int k = 0; k < 3; ++k) {
        call->skipMin[k] = 1e12;
        call->skipMax[k] = -1e12;
    }
    for (int c = 0; c < 8; ++c) {
        double turned[3], p3[3];
        TurnPoint(h.turn, call->corners[c], turned);
        AddVectors(turned, h.origin, p3);
        for (int k = 0; k < 3; ++k) {
            call->skipMin[k] = std::min(call->skipMin[k], p3[k]);
            call->skipMax[k] = std::max(call->skipMax[k], p3[k]);
        }
    }
}

// Places the rings for the placement in use, once.
void PlaceRings(HolderCall* call)
{
    if (call->placed) return;
    call->placed = 1;
    const HolderPlacement& h = call->placement;
    for (int k = 0; k < 3; ++k) {
        call->pointsMin[k] = 1e12;
        call->pointsMax[k] = -1e12;
    }
    for (int j = call->first; j < call->end; ++j) {
        for (int k = 0; k < TOOL_SURFACE_STEPS; ++k) {
            double turned[3];
            double* p = call->points[j][k];
            TurnPoint(h.turn, call->surface + (j * TOOL_SURFACE_STEPS + k) * 3, turned);
            AddVectors(turned, h.origin, p);
            for (int a = 0; a < 3; ++a) {
                call->pointsMin[a] = std::min(call->pointsMin[a], p[a]);
                call->pointsMax[a] = std::max(call->pointsMax[a], p[a]);
            }
        }
    }
}

struct SegmentTest {
    const MachinePartMesh* mesh;
    const double* start;
    const double* end;
    const double* next;  // the generator's point after end (null: it ends there)
};

int TestSegmentAgainstFacet(const SegmentTest& t, int facet)
{
    return SegmentPiercesFacet(&t.mesh->facets[facet], &t.mesh->planes[facet], t.start, t.end, t.next, false);
}

int VisitFacetOfSegment(const FacetBoxEntry* entry, void* context)
{
    return TestSegmentAgainstFacet(*static_cast<const SegmentTest*>(context), entry->facet);
}

// 1 when the segment start-end (next: the generator's point after it, or null) pierces a facet of
// mesh whose box meets the segment's box.
int SegmentTouchesMesh(const double start[3], const double end[3], const double* next, const MachinePartMesh* mesh)
{
    double low[3], high[3];
    for (int k = 0; k < 3; ++k) {
        low[k] = std::min(start[k], end[k]);
        high[k] = std::max(start[k], end[k]);
    }
    if (!DoBoxesMeet(low, high, mesh->boxMin, mesh->boxMax)) return 0;
    SegmentTest t = {mesh, start, end, next};
    if (mesh->tree.nodeCount > 0)
        return VisitFacetsMeetingBox(&mesh->tree, nullptr, low, high, VisitFacetOfSegment, &t);
    for (int f = 0; f < mesh->count; ++f) {
        const FacetPlane& plane = mesh->planes[f];
        if (DoBoxesMeet(low, high, plane.boxMin, plane.boxMax) && TestSegmentAgainstFacet(t, f)) return 1;
    }
    return 0;
}

// 1 when a generator segment of the placed rings touches mesh. freeBox (several BASIC models): a
// segment strictly inside it is passed over.
int HolderTouchesMesh(HolderCall* holder, const MachinePartMesh* mesh, const ModelFreeBox* freeBox)
{
    if (mesh->count <= 0 || mesh->planes == nullptr) return 0;
    if (!DoBoxesMeet(holder->skipMin, holder->skipMax, mesh->boxMin, mesh->boxMax)) return 0;
    // Every segment lies in the placed box, and in the placed points' bounds: where no facet's box
    // meets them there is no segment to test (a tool inside a vice's box, clear of its jaws).
    if (!HasFacetMeetingBox(mesh, holder->skipMin, holder->skipMax)) return 0;
    PlaceRings(holder);
    const HolderCall& call = *holder;
    if (!HasFacetMeetingBox(mesh, call.pointsMin, call.pointsMax)) return 0;
    for (int j = call.first; j + 1 < call.end; ++j) {
        for (int k = 0; k < TOOL_SURFACE_STEPS; ++k) {
            const double* start = call.points[j][k];
            const double* end = call.points[j + 1][k];
            if (freeBox != nullptr) {
                double low[3], high[3];
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(start[a], end[a]);
                    high[a] = std::max(start[a], end[a]);
                }
                if (IsStrictlyInsideFreeBox(low, high, *freeBox)) continue;
            }
            const double* next = j + 2 < call.end ? call.points[j + 2][k] : nullptr;
            if (SegmentTouchesMesh(start, end, next, mesh)) return 1;
        }
    }
    return 0;
}

int HasTriangles(int target)
{
    switch (static_cast<PairTarget>(target)) {
    case TARGET_WORK: return 0;  // the holder against the work is the cut's ARBOR and TAPER
    case TARGET_VICE:
        for (int k = 0; k < std::min(g_ViceModelCount, VICE_MESH_COUNT); ++k) {
            if (g_ViceMeshes[k].count > 0) return 1;
        }
        return 0;
    case TARGET_TABLE2: return g_Table2Mesh.count > 0;
    case TARGET_TABLE1:
        for (int k = 0; k < std::min(g_Table1PieceCount, TABLE1_PIECE_COUNT); ++k) {
            if (g_Table1Pieces[k].count > 0) return 1;
        }
        return 0;
    case TARGET_TABLE: return g_TableMesh.count > 0;
    case TARGET_BASIC:
        if (g_BasicModelCount <= 0) return 0;
        for (int k = 0; k < BASIC_REGION_COUNT; ++k) {
            if (g_BasicMeshes[k].count > 0) return 1;
        }
        return 0;
    }
    return 0;
}

// BASIC: 0, or 8 (one model) or 9 (several) when the placed holder touches it.
int HolderTouchesBasic(HolderCall* call)
{
    if (g_BasicModelCount == 1) {
        // Inside the free box there is no triangle of the model.
        if (IsStrictlyInsideFreeBox(call->skipMin, call->skipMax, g_BasicFreeBoxes[0])) return 0;
        for (int k = 0; k < BASIC_REGION_COUNT; ++k) {
            if (HolderTouchesMesh(call, &g_BasicMeshes[k], nullptr)) return 8;
        }
        return 0;
    }
    // Several models: a holder, or a segment of it, strictly inside a model's free box cannot touch
    // that model; the other models are still tested.
    const int count = std::min(std::min(g_BasicModelCount, MAX_BASIC_MODEL_FILES), BASIC_REGION_COUNT);
    for (int k = 0; k < count; ++k) {
        if (IsStrictlyInsideFreeBox(call->skipMin, call->skipMax, g_BasicFreeBoxes[k])) continue;
        if (HolderTouchesMesh(call, &g_BasicMeshes[k], &g_BasicFreeBoxes[k])) return 9;
    }
    return 0;
}

// The target's code when the placed holder touches it, else 0.
int TestHolderTarget(HolderCall* call, int target)
{
    UsePlacement(call, ChooseHolderPlacement(*call, target));
    switch (static_cast<PairTarget>(target)) {
    case TARGET_WORK: return 0;
    case TARGET_VICE:
        for (int k = 0; k < std::min(g_ViceModelCount, VICE_MESH_COUNT); ++k) {
            if (HolderTouchesMesh(call, &g_ViceMeshes[k], nullptr)) return target;
        }
        return 0;
    case TARGET_TABLE2: return HolderTouchesMesh(call, &g_Table2Mesh, nullptr) ? target : 0;
    case TARGET_TABLE1:
        for (int k = 0; k < std::min(g_Table1PieceCount, TABLE1_PIECE_COUNT); ++k) {
            if (HolderTouchesMesh(call, &g_Table1Pieces[k], nullptr)) return target;
        }
        return 0;
    case TARGET_TABLE: return HolderTouchesMesh(call, &g_TableMesh, nullptr) ? target : 0;
    case TARGET_BASIC: return HolderTouchesBasic(call);
    }
    return 0;
}

// The check of rings first .. end - 1 at position and tip; search: report an ARBOR hit in
// g_LastHolderTarget and stop.
void RunHolderCheck(int first, int end, const double (*corners)[3], const AxisPosition* position, const double* tip,
                    int search)
{
    first = std::max(first, 0);
    end = std::min(end, g_ToolProfilePointCount);
    if (end - first < 2 || corners == nullptr) return;
    const double* surface = g_ToolDirectionTilted ? g_ToolSolidBuffers[1] : g_ToolSolidBuffers[0];
    if (surface == nullptr) return;
    const int arbor = first > 0;
    HolderCall storage;
    HolderCall* call = &storage;
    call->first = first;
    call->end = end;
    call->corners = corners;
    call->position = position;
    call->tip = tip;
    call->surface = surface;
    call->zero1 = position->axis[AXIS_ROTARY1] == 0.0;
    call->zero2 = position->axis[AXIS_ROTARY2] == 0.0;
    call->chosen = 0;
    call->placed = 0;
    const int part = arbor ? PAIR_PART_ARBOR : PAIR_PART_TOOL;
    for (int k = 0; k < kPairPartRows.counts[part]; ++k) {
        const int i = kPairPartRows.rows[part][k];
        const PartPairCheck& check = kPartPairChecks[i];
        if (*check.setting <= 0 || !HasTriangles(check.target)) continue;
        const int code = TestHolderTarget(call, check.target);
        if (code == 0) continue;
        if (search && arbor) {
            g_LastHolderTarget = code;
            break;
        }
        g_CheckFlags.pairs[i] = 1;
    }
}

// The search places the tool tip s up the tool axis from where it stands and the machine there with
// the current rotary angles.
struct SearchBase {
    AxisPosition machine;
    double tip[3];
    double axis[3];
};

void PlaceAlongAxis(const SearchBase& base, double s, AxisPosition* position, double point[3])
{
    for (int k = 0; k < 3; ++k) point[k] = base.tip[k] + base.axis[k] * s;
    *position = base.machine;
    double linear[3];
    ApplyForwardKinematicsForAngles(point, &base.machine.axis[AXIS_ROTARY1], linear);
    for (int k = 0; k < 3; ++k) position->axis[k] = linear[k];
}

// The head checks' twins at the position, each head only when one of its settings is on; the code of
// the first that reports one (cleared again), else 0.
int CheckHeadsAt(const AxisPosition* position)
{
    struct HeadTwin {
        int on;
        int (*check)(const AxisPosition*);
    };
    const HeadTwin heads[3] = {{IsHead2GroupOn(), CheckHead2InterferenceAt},
                               {IsHead1GroupOn(), CheckHead1InterferenceAt},
                               {IsHeadGroupOn(), CheckHeadInterferenceAt}};
    for (const HeadTwin& head : heads) {
        if (!head.on) continue;
        head.check(position);
        const int code = g_LastInterferenceCode;
        if (code > 0) {
            g_LastInterferenceCode = 0;
            return code;
        }
    }
    return 0;
}

}  // namespace

void CheckHolderInterference(int firstRing, int endRing, const double*, const double*, const double (*boxCorners)[3],
                             const double* tip)
{
    RunHolderCheck(firstRing, endRing, boxCorners, &g_MachinePosition, tip, 0);
}

void CheckHolderInterferenceAt(int firstRing, int endRing, const double*, const double*, const double (*boxCorners)[3],
                               const AxisPosition* position, const double* tip)
{
    g_LastHolderTarget = 0;
    const int search = LoadRunFlag(g_RunMode) >= RUN_REAL_CUTTING && g_OutputLengthCheckAll && g_ArborCheck == 1;
    double saved[4];
    PutRotaryAnglesInPlace(position, saved);
    RunHolderCheck(firstRing, endRing, boxCorners, position, tip, search);
    RestoreRotaryAngles(saved);
}

void RunHolderLengthSearch()
{
    ToolMeasureResult& m = g_ToolMeasure;
    const int kind = g_CurrentToolLengthRecord.kind;
    const int sections = kind == LENGTH_TWO || kind == LENGTH_THREE;
    const double L1 = g_CurrentToolLengthRecord.lengths[0];
    const double L2 = g_CurrentToolLengthRecord.lengths[1];
    SearchBase base;
    base.machine = g_MachinePosition;
    for (int k = 0; k < 3; ++k) {
        base.tip[k] = g_ToolTipPoint[k];
        base.axis[k] = g_ToolAxisVector[k];
    }
    if (IsToolGroupOn()) {
        const int bodyEnd = sections ? g_ToolProfileLength2Index + 1 : g_ToolProfileShankEnd;
        CheckHolderInterference(0, bodyEnd, g_ToolBox.minimum, g_ToolBox.maximum, g_ToolBox.corners, g_ToolTipPoint);
    }
    AxisPosition position;
    double point[3];
    const int arborOn = IsArborGroupOn();
    // The taper section: how long the part below it must be (Lu).
    if (sections && g_ToolTaperLength + m.lu < kSearchLimit) {
        while (arborOn) {
            PlaceAlongAxis(base, m.lu - L2, &position, point);
            CheckHolderInterferenceAt(g_ToolProfileLength2Index, g_ToolProfileShankEnd, g_ToolShankBox.minimum,
                                      g_ToolShankBox.maximum, g_ToolShankBox.corners, &position, point);
            if (g_LastHolderTarget == 0) break;
            g_TaperInterferenceCode = g_LastHolderTarget;
            m.lu += kSearchStep;
            if (g_ToolTaperLength + m.lu >= kSearchLimit) break;
        }
        m.length = std::max(m.length, g_ToolTaperLength + m.lu);
    }
    if (!(m.length < kSearchLimit)) return;
    // The holder: how far the tool must stand out of it (Length).
    while (arborOn) {
        PlaceAlongAxis(base, m.length - L1, &position, point);
        CheckHolderInterferenceAt(g_ToolProfileShankEnd - 1, g_ToolProfilePointCount, g_ToolHolderBox.minimum,
                                  g_ToolHolderBox.maximum, g_ToolHolderBox.corners, &position, point);
        if (g_LastHolderTarget == 0) break;
        g_ReportedInterferenceCode = g_LastHolderTarget;
        m.length += kSearchStep;
        m.holderSearchLength = m.length + g_HolderHeightAboveTool;
        if (m.length >= kSearchLimit) break;
    }
    // The heads, moved up with the holder; run once even when the holder search reached the limit.
    m.holderSearchLength = g_HolderHeightAboveTool + m.length;
    for (;;) {
        PlaceAlongAxis(base, m.holderSearchLength - g_ToolLength, &position, point);
        const int code = CheckHeadsAt(&position);
        if (code == 0) break;
        g_ReportedInterferenceCode = code;
        m.holderSearchLength += kSearchStep;
        m.length = m.holderSearchLength - g_HolderHeightAboveTool;
        if (!(m.length < kSearchLimit)) break;
    }
}
