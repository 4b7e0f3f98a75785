// The swept tool against the work: the current tool's cutting part, neck sections and holder steps as
// convex solids of revolution (spheres and frustums, the rounded outlines inscribed), each swept from
// the sub-step's start to its end, and the rays of the work in the swept bodies' box tested for
// material inside them; then the rules that turn what was found into the cut flag and the TAPER and
// ARBOR flags of the sub-step.
#include "simulation/checks/swept_work_checks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_types.h"
#include "platform/os/angles.h"
#include "simulation/checks/check_flags.h"
#include "simulation/checks/swept_chords.h"
#include "simulation/kernel/contact_depth.h"
#include "simulation/kernel/cut_position.h"
#include "simulation/kernel/cutting.h"
#include "simulation/run_state.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/geometry.h"
#include "work_model/work_state.h"

namespace {

// A solid of one part of the tool, in the tool frame (heights above the tip). An open solid reaches up
// beyond the work (its h1 is set for each check). A cap that another solid of the part covers is no
// surface: material near it lies inside the part.
struct Piece {
    SweptSolid solid;
    int part;
    int open;
    int bottomSurface, topSurface;
};

constexpr int kMaxPieces = 240;
// Cones one rounded outline is taken as at most: a quarter circle of radius 30 mm keeps within
// kSweptOutlineTolerance, a larger one within a thirty-thousandth of its radius.
constexpr int kMaxArcSegments = 96;

struct PieceList {
    int count = 0;
    Piece pieces[kMaxPieces];
};

void AddFrustum(PieceList* list, int part, double h0, double h1, double r0, double r1, int open = 0)
{
    if (list->count >= kMaxPieces || !(h1 > h0 || open) || !(r0 >= 0.0) || !(r1 >= 0.0)) return;
    if (!(r0 > 0.0) && !(r1 > 0.0)) return;
    list->pieces[list->count++] = Piece{SweptSolid{0, h0, open ? h0 : h1, r0, r1}, part, open, 1, 1};
}

void AddSphere(PieceList* list, int part, double height, double radius)
{
    if (list->count >= kMaxPieces || !(radius > 0.0)) return;
    list->pieces[list->count++] = Piece{SweptSolid{1, height, height, radius, radius}, part, 0, 1, 1};
}

// Segments that keep the chords of an arc of radius r within kSweptOutlineTolerance of it.
int CountArcSegments(double sweep, double r)
{
    if (!(sweep > 0.0) || !(r > 0.0)) return 0;
    const double cosine = 1.0 - kSweptOutlineTolerance / r;
    const double step = cosine > -1.0 ? 2.0 * std::acos(cosine) : sweep;
    const int n = int(std::ceil(sweep / step));
    return std::max(1, std::min(n, kMaxArcSegments));
}

// Frustums inscribed in the outline radius(h) = Rc + r cos(a), height(a) = hc + r sin(a) for a from a0
// to a1 (a rounded corner: the outline is concave, so its chords lie inside the solid).
void AddCornerArc(PieceList* list, int part, double Rc, double hc, double r, double a0, double a1)
{
    const int n = CountArcSegments(a1 - a0, r);
    for (int i = 0; i < n; ++i) {
        const double p = a0 + (a1 - a0) * i / n, q = a0 + (a1 - a0) * (i + 1) / n;
        AddFrustum(list, part, hc + r * std::sin(p), hc + r * std::sin(q), Rc + r * std::cos(p), Rc + r * std::cos(q));
    }
}

// Frustums inscribed in the oval tip: radius a sin(p) at height b (1 - cos(p)), up to height cap.
void AddOvalTip(PieceList* list, int part, double a, double b, double cap)
{
    if (!(a > 0.0) || !(b > 0.0) || !(cap > 0.0)) return;
    const double end = std::acos(std::max(-1.0, 1.0 - std::min(cap, 2.0 * b) / b));
    // Its chords over equal steps of p lie within the tolerance of it as those of a circle of its largest
    // radius of curvature do (at least both semi-axes).
    const int n = CountArcSegments(end, std::max(a * a / b, b * b / a));
    for (int i = 0; i < n; ++i) {
        const double p = end * i / n, q = end * (i + 1) / n;
        AddFrustum(list, part, b * (1.0 - std::cos(p)), b * (1.0 - std::cos(q)), a * std::sin(p), a * std::sin(q));
    }
}

// The column above the tip shape from height H (capped at the neck or the top of the cutting part, or
// open up the shank), as the cut takes it.
void AddColumn(PieceList* list, int part, double H, double R)
{
    const ToolCutGeometry& g = g_ToolCut;
    const double edgeLength = g_CurrentToolLengthRecord.lengths[1];
    const double cuttingLength = g_CurrentTool.cuttingLength;
    if (g.cuttingTopRadius > g.neckRadius) {
        if (H < edgeLength) AddFrustum(list, part, H, edgeLength, R, R);
    } else if (g.cuttingTopRadius != g.shankRadius) {
        if (H < cuttingLength) AddFrustum(list, part, H, cuttingLength, R, R);
    } else {
        AddFrustum(list, part, H, H, R, R, 1);
    }
}

// The cutting part and shank of the current tool as the cut sweeps them; 0 for a body of another form.
int AddToolBody(PieceList* list, int part)
{
    const ToolCutGeometry& g = g_ToolCut;
    const int type = g_CurrentTool.type;
    const int rayCut = GetToolTypeTraits(type).rayCut;
    const double v = ComputeBoundRadius();
    if (rayCut == TOOL_CUT_BALL) {
        AddSphere(list, part, g.cornerCentreHeight, v);
        AddColumn(list, part, g.cornerCentreHeight, v);
    } else if (rayCut == TOOL_CUT_FLAT) {
        AddColumn(list, part, 0.0, g_CurrentTool.diameter / 2.0);
    } else if (rayCut == TOOL_CUT_PROFILE && g_CurrentTool.cornerRadius >= 0.0 && type != TOOL_STL) {
        // Bottom, corner, side and column, joined along each ray as the cut joins them.
        if (type == TOOL_OVAL)
            AddOvalTip(list, part, g.ovalRadialSemiAxis, g.ovalAxialSemiAxis, g.ovalCapHeight);
        else if (g.bottomConeHeight > 0.0 && g.bottomConeTangent > 0.0)
            AddFrustum(list, part, 0.0, g.bottomConeHeight, g.tipFlatRadius,
                       g.tipFlatRadius + g.bottomConeHeight / g.bottomConeTangent);
        else if (g.cornerCentreOffset > 0.0)
            AddFrustum(list, part, 0.0, g.cornerCentreHeight, g.bottomEdgeRadius, g.bottomEdgeRadius);
        else if (type == TOOL_TAPER_BALL)
            AddSphere(list, part, g.cornerCentreHeight, g.cornerRadius);
        const double r = g.cornerRadius;
        if (type != TOOL_TAPER_BALL && g.sideStartRadius > g.cornerCentreOffset && r > 0.0) {
            // The corner torus about the circle of radius bottomEdgeRadius one corner radius above the
            // corner base, from its lowest point up to where the side starts (or its widest circle).
            const double base = g.cornerCentreHeight - g.cornerRadius;
            const double centre = base + r;
            const double top = std::max(-1.0, std::min(0.0, (g.sideStartHeight - centre) / r));
            AddCornerArc(list, part, g.bottomEdgeRadius, centre, r, -0.5 * kPi, std::asin(top));
        }
        if (g.sideStartRadius < g.maxCuttingRadius && g.sideCotangent > 0.0) {
            const double length = g.sideEndHeight - g.sideStartHeight;
            AddFrustum(list, part, g.sideStartHeight, g.sideEndHeight, g.sideStartRadius,
                       g.sideStartRadius + length / g.sideCotangent);
        }
        AddColumn(list, part, g.sideEndHeight, v);
    } else {
        return 0;
    }
    if (g.hasShank) AddFrustum(list, part, g_CurrentTool.cuttingLength, 0.0, g.shankRadius, g.shankRadius, 1);
    return 1;
}

// The neck sections of a tool with a LENGTH2 or LENGTH3 definition, as the cut stamps them.
void AddNeckSections(PieceList* list, int part)
{
    const ToolCutGeometry& g = g_ToolCut;
    const int kind = g_CurrentToolLengthRecord.kind;
    const double L1 = g_CurrentToolLengthRecord.lengths[0];
    const double L2 = g_CurrentToolLengthRecord.lengths[1];
    const double L3 = g_CurrentToolLengthRecord.lengths[2];
    const bool two = kind == LENGTH_TWO || kind == LENGTH_TWO_A;
    const double top0 = two ? g.neckRadius : g.neckConeTopRadius;
    // Section 0 from the cutting part's top radius; of one radius, it is open upward.
    if (L3 > 0.0) {
        if (top0 == g.cuttingTopRadius)
            AddFrustum(list, part, L2, L2, top0, top0, 1);
        else
            AddFrustum(list, part, L2, L2 + L3, g.cuttingTopRadius, top0);
    }
    double end = L2 + std::max(L3, 0.0);
    if (!two) {
        const double length1 = (g.neckRadius - top0) * g.neckCotangent2;
        if (length1 > 0.0) AddFrustum(list, part, end, end + length1, top0, g.neckRadius);
        end += std::max(length1, 0.0);
    }
    if (L1 - end > 0.0) AddFrustum(list, part, end, L1, g.neckRadius, g.neckRadius);
}

// The steps of the current holder from L1 upward, as the cut stamps them.
void AddHolderSteps(PieceList* list, int part)
{
    const ArborRecord& a = g_CurrentArbor;
    double offset = g_CurrentToolLengthRecord.lengths[0];
    const int steps = std::min(std::max(a.stepCount, 0), ARBOR_MAX_STEPS);
    for (int i = 0; i < steps; ++i) {
        const double len = a.lengths[i];
        double R0, R1;
        GetHolderStepRadii(i, &R0, &R1);
        if (len > 0.0) AddFrustum(list, part, offset, offset + len, R0, R1);
        offset += len;
    }
}

// The radius of a solid at height h, or -1 where it has none.
double RadiusAt(const Piece& p, double h)
{
    const SweptSolid& s = p.solid;
    if (s.sphere) {
        const double q = s.r0 * s.r0 - (h - s.h0) * (h - s.h0);
        return q >= 0.0 ? std::sqrt(q) : -1.0;
    }
    if (h < s.h0 || (!p.open && h > s.h1)) return -1.0;
    if (p.open || !(s.h1 > s.h0)) return s.r0;
    return s.r0 + (s.r1 - s.r0) * (h - s.h0) / (s.h1 - s.h0);
}

// Which caps are surfaces: a cap beyond which another solid of the part goes on at least as wide is none.
void FindCapSurfaces(PieceList* list)
{
    for (int i = 0; i < list->count; ++i) {
        Piece& p = list->pieces[i];
        if (p.solid.sphere) continue;
        const double below = p.solid.h0 - 1e-9 * (1.0 + std::fabs(p.solid.h0));
        const double above = p.solid.h1 + 1e-9 * (1.0 + std::fabs(p.solid.h1));
        for (int j = 0; j < list->count; ++j) {
            const Piece& q = list->pieces[j];
            if (j == i || q.part != p.part) continue;
            if (RadiusAt(q, below) >= p.solid.r0 - 1e-9) p.bottomSurface = 0;
            if (!p.open && RadiusAt(q, above) >= p.solid.r1 - 1e-9) p.topSurface = 0;
        }
    }
}

// The solid of p shrunk by depth below every surface (its open top reaching up to top). 0 when nothing
// of it is left.
int ShrinkPiece(const Piece& p, double depth, double top, SweptSolid* out)
{
    const SweptSolid& s = p.solid;
    if (s.sphere) {
        *out = s;
        out->r0 = out->r1 = s.r0 - depth;
        return out->r0 > 0.0;
    }
    const double h1 = p.open ? std::max(top, s.h0) : s.h1;
    const double r1 = p.open ? s.r0 : s.r1;
    const double k = h1 > s.h0 ? (r1 - s.r0) / (h1 - s.h0) : 0.0;
    const double inward = depth * std::sqrt(1.0 + k * k);
    double low = s.h0 + (p.bottomSurface ? depth : 0.0);
    double high = h1 - (p.topSurface && !p.open ? depth : 0.0);
    double rLow = s.r0 + k * (low - s.h0) - inward, rHigh = s.r0 + k * (high - s.h0) - inward;
    if (!(rLow > 0.0) && !(rHigh > 0.0)) return 0;
    if (rLow < 0.0) {
        low += -rLow / k;
        rLow = 0.0;
    } else if (rHigh < 0.0) {
        high -= rHigh / k;
        rHigh = 0.0;
    }
    if (!(high >= low)) return 0;
    *out = SweptSolid{0, low, high, rLow, rHigh};
    return 1;
}

// A straight stretch of the path: the solids' base at tip moving by d, along axis (work frame).
struct Stretch {
    double tip[3], d[3], axis[3];
};

// Grows box by the solid at base.
void AddSolidToBox(const SweptSolid& s, const double base[3], const double axis[3], double box[2][3])
{
    const int discs = s.sphere ? 1 : 2;
    for (int i = 0; i < discs; ++i) {
        const double h = i == 0 ? s.h0 : s.h1, r = i == 0 ? s.r0 : s.r1;
        for (int k = 0; k < 3; ++k) {
            const double c = base[k] + axis[k] * h;
            const double extent = s.sphere ? r : r * std::sqrt(std::max(0.0, 1.0 - axis[k] * axis[k]));
            box[0][k] = std::min(box[0][k], c - extent);
            box[1][k] = std::max(box[1][k], c + extent);
        }
    }
}

// What the test of one stretch works with: the solids shrunk to their cores (by the touch depth) and to
// their deep cores (by the depth of the material a cut left).
struct StretchSolids {
    int count;
    int reach;  // nodes within which an opening a cut made counts
    int part[kMaxPieces];
    int hasCore[kMaxPieces], hasDeep[kMaxPieces];
    SweptSolid core[kMaxPieces], deep[kMaxPieces];
    double box[kMaxPieces][2][3];  // of each core along the stretch
};

// How a ray's material meets one solid of a part along a stretch: the chord of its core [low, high]
// (shrunk by the touch depth) and, where the material a cut left may lie in the part, of its deep core
// (shrunk by the depth of that material: `deep`, null when nothing of it is left).
struct CoreChord {
    const DexelDirectionBlock* block;
    int index;
    double point[3];
    double low, high;
    const SweptSolid* deep;
    int reach;  // nodes within which an opening a cut made counts
};

// Whether material the ray holds enters the part: through the core, and where the material a cut left
// counts as touched, through the deep core or, nearer the surface, by an interval whose ends inside the
// core no cut made and beside which no cut opened the work.
int MaterialEntersPart(const CoreChord& c, const double* material, int n, const Stretch& stretch)
{
    int k = 0;
    while (k + 1 < n && !(material[k + 1] > c.low)) k += 2;
    if (!(k + 1 < n && material[k] < c.high)) return 0;
    const DexelDirectionBlock* block = c.block;
    double deepLow = 0.0, deepHigh = 0.0;
    const int hasDeep = c.deep != nullptr &&
                        ChordOfSweptSolid(*c.deep, stretch.tip, stretch.axis, stretch.d, block->rayAxis, c.point,
                                          &deepLow, &deepHigh) &&
                        deepHigh > deepLow;
    int32_t pair[2];
    const int32_t* tags =
        GetDexelValuesForReading(c.index, block->capacity, block->counts, block->ends, block->values, pair);
    for (; k + 1 < n && material[k] < c.high; k += 2) {
        if (!(material[k + 1] > c.low)) continue;
        if (hasDeep && material[k] < deepHigh && material[k + 1] > deepLow) return 1;
        const int entryInside = material[k] > c.low, exitInside = material[k + 1] < c.high;
        const int cutEnds =
            (entryInside || exitInside) && !(entryInside && tags[k] == 0) && !(exitInside && tags[k + 1] == 0);
        if (!cutEnds && !IsNearCutOpening(block, c.index, c.low, c.high, c.reach)) return 1;
    }
    return 0;
}

// Whether solid p of the stretch enters material of one ray family: the rays within the solid's box.
int SolidEntersFamily(const DexelDirectionBlock* block, const StretchSolids& solids, int p, const Stretch& stretch)
{
    const WorkModel* work = block->work;
    const double origin[3] = {work->originX, work->originY, work->originZ};
    const double pitch = block->pitch;
    const int c1 = block->crossAxis1, c2 = block->crossAxis2, r = block->rayAxis;
    const int n1 = block->crossNodeCount1, n2 = block->crossNodeCount2;
    const double(*box)[3] = solids.box[p];
    // Material lies within the grid: a box beyond it along the rays meets none of them.
    if (box[0][r] > origin[r] + (block->rayNodeCount - 1) * pitch || box[1][r] < origin[r]) return 0;
    const double lo1 = std::ceil((box[0][c1] - origin[c1]) / pitch),
                 hi1 = std::floor((box[1][c1] - origin[c1]) / pitch);
    const double lo2 = std::ceil((box[0][c2] - origin[c2]) / pitch),
                 hi2 = std::floor((box[1][c2] - origin[c2]) / pitch);
    if (!(hi1 >= 0.0) || !(lo1 < n1) || !(hi2 >= 0.0) || !(lo2 < n2)) return 0;
    const int first1 = int(std::max(lo1, 0.0)), last1 = int(std::min(hi1, double(n1 - 1)));
    const int first2 = int(std::max(lo2, 0.0)), last2 = int(std::min(hi2, double(n2 - 1)));
    for (int i2 = first2; i2 <= last2; ++i2) {
        for (int i1 = first1; i1 <= last1; ++i1) {
            const int index = i1 + i2 * n1;
            const int n = block->counts[index];
            if (n < 2) continue;
            double pair[2];
            const double* material = GetDexelEndsForReading(index, block->capacity, block->counts, block->ends, pair);
            if (!(material[n - 1] > box[0][r]) || !(material[0] < box[1][r])) continue;
            double point[3] = {0.0, 0.0, 0.0};
            point[c1] = block->crossCoordinates1[i1];
            point[c2] = block->crossCoordinates2[i2];
            double low, high;
            if (!ChordOfSweptSolid(solids.core[p], stretch.tip, stretch.axis, stretch.d, r, point, &low, &high) ||
                !(high > low))
                continue;
            CoreChord c{block, index, {point[0], point[1], point[2]}, low, high, nullptr, solids.reach};
            if (solids.hasDeep[p]) c.deep = &solids.deep[p];
            if (MaterialEntersPart(c, material, n, stretch)) return 1;
        }
    }
    return 0;
}

// The parts of `wanted` whose solids enter material along one straight stretch, tested `slack` inside
// their outlines beyond the touch depth.
int TestStretch(WorkModel* work, const PieceList& list, const Stretch& stretch, double openTop, double slack,
                int wanted)
{
    StretchSolids solids;
    solids.count = list.count;
    // Material a cut of the program left lies this deep in the body at most: the steps and ridges
    // between the sub-steps of a move.
    const double ridgeDepth = CutRidgeDepth(ComputeBoundRadius(), g_MovePitch) + 0.5 * g_MovePitch;
    // The steps lie along a move's path, up to one sub-step wide.
    solids.reach = std::max(1, int(std::ceil((g_MovePitch + ridgeDepth) / work->pitch)));
    for (int p = 0; p < list.count; ++p) {
        const Piece& piece = list.pieces[p];
        solids.part[p] = piece.part;
        solids.hasCore[p] =
            (wanted & piece.part) && ShrinkPiece(piece, kContactDepth + slack, openTop, &solids.core[p]);
        solids.hasDeep[p] = solids.hasCore[p] && ShrinkPiece(piece, ridgeDepth + slack, openTop, &solids.deep[p]);
        if (!solids.hasCore[p]) continue;
        double end[3];
        for (int k = 0; k < 3; ++k) end[k] = stretch.tip[k] + stretch.d[k];
        double(*pieceBox)[3] = solids.box[p];
        for (int k = 0; k < 3; ++k) {
            pieceBox[0][k] = 1e300;
            pieceBox[1][k] = -1e300;
        }
        AddSolidToBox(solids.core[p], stretch.tip, stretch.axis, pieceBox);
        AddSolidToBox(solids.core[p], end, stretch.axis, pieceBox);
    }
    int found = 0;
    DexelDirectionBlock* const blocks[3] = {&g_DexelDirectionZ, &g_DexelDirectionX, &g_DexelDirectionY};
    for (int p = 0; p < solids.count; ++p) {
        if (!solids.hasCore[p] || (found & solids.part[p])) continue;
        for (const DexelDirectionBlock* block : blocks) {
            if (block->work != work || block->counts == nullptr) continue;
            if (SolidEntersFamily(block, solids, p, stretch)) {
                found |= solids.part[p];
                break;
            }
        }
    }
    return found;
}

// The tip and unit axis in the work frame, the axis as the cut takes it.
void ToWorkFrame(const WorkModel* work, const double tip[3], const double axis[3], double outTip[3], double outAxis[3])
{
    for (int k = 0; k < 3; ++k) {
        outTip[k] = tip[k];
        outAxis[k] = axis[k];
    }
    if (work->hasPlacement) {
        ToWorkModelFrame(work, outTip);
        RotateVector(work->inverseRotation, axis, outAxis);
    }
    NormaliseAxisVector(outAxis);
}

// How far above the tip along axis the work's grid reaches (its highest corner; below 0 where the whole
// grid lies below the tip).
double GridReachAbove(const WorkModel* work, const double tip[3], const double axis[3])
{
    const double origin[3] = {work->originX, work->originY, work->originZ};
    const double far[3] = {origin[0] + (work->nodeCountX - 1) * work->pitch,
                           origin[1] + (work->nodeCountY - 1) * work->pitch,
                           origin[2] + (work->nodeCountZ - 1) * work->pitch};
    // The highest corner takes, along each axis, the end of the grid that lies higher.
    double top = 0.0;
    for (int k = 0; k < 3; ++k) top += std::max((origin[k] - tip[k]) * axis[k], (far[k] - tip[k]) * axis[k]);
    return top;
}

// a turned towards b by the share t of the angle between them (unit vectors).
void TurnTowards(const double a[3], const double b[3], double angle, double t, double out[3])
{
    double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double size = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (!(size > 0.0) || !(angle > 0.0)) {
        for (int k = 0; k < 3; ++k) out[k] = a[k];
        return;
    }
    for (double& x : c) x /= size;
    // a is perpendicular to c: a cos + (c x a) sin.
    const double ca[3] = {c[1] * a[2] - c[2] * a[1], c[2] * a[0] - c[0] * a[2], c[0] * a[1] - c[1] * a[0]};
    const double cosine = std::cos(angle * t), sine = std::sin(angle * t);
    for (int k = 0; k < 3; ++k) out[k] = a[k] * cosine + ca[k] * sine;
}

double Distance(const double a[3], const double b[3])
{
    return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
}

// Whether the tool keeps its axis and moves along it.
bool IsAlongAxis(const double tip0[3], const double axis0[3], const double tip1[3], const double axis1[3])
{
    if (!(axis0[0] == axis1[0] && axis0[1] == axis1[1] && axis0[2] == axis1[2])) return false;
    const double d[3] = {tip1[0] - tip0[0], tip1[1] - tip0[1], tip1[2] - tip0[2]};
    const double cross[3] = {d[1] * axis0[2] - d[2] * axis0[1], d[2] * axis0[0] - d[0] * axis0[2],
                             d[0] * axis0[1] - d[1] * axis0[0]};
    return Distance(cross, std::array<double, 3>{0.0, 0.0, 0.0}.data()) <= 1e-12 * (1.0 + Distance(tip0, tip1));
}

// The largest radius of the parts of `mask` at height h (0 where none reaches).
double OutlineRadius(const PieceList& list, int mask, double h)
{
    double radius = 0.0;
    for (int p = 0; p < list.count; ++p) {
        if (list.pieces[p].part & mask) radius = std::max(radius, RadiusAt(list.pieces[p], h));
    }
    return radius;
}

// Whether the parts of `mask`, moved along their axis by t, sweep nothing that their two end positions do
// not hold: wherever their outline (the largest radius at each height) narrows upward, it keeps that
// radius over the stretch t below (a body moved along its axis sweeps at each height the widest of the
// heights it passes).
bool DoesAxialMoveStayInEnds(const PieceList& list, int mask, double t)
{
    double heights[2 * kMaxPieces + kMaxPieces];
    int count = 0;
    for (int p = 0; p < list.count; ++p) {
        const Piece& piece = list.pieces[p];
        if (!(piece.part & mask)) continue;
        heights[count++] = piece.solid.h0;
        if (piece.solid.sphere) {
            heights[count++] = piece.solid.h0 - piece.solid.r0;
            heights[count++] = piece.solid.h0 + piece.solid.r0;
        } else if (!piece.open) {
            heights[count++] = piece.solid.h1;
        }
    }
    for (int i = 0; i < count; ++i) {
        const double b = heights[i], step = 1e-9 * (1.0 + std::fabs(b));
        const double radius = OutlineRadius(list, mask, b);
        if (!(OutlineRadius(list, mask, b + step) < radius - 1e-12)) continue;
        // The outline narrows above b: it must hold its radius from b - t up to b (between the heights of
        // the list it is straight or convex, so its least lies at one of them).
        if (OutlineRadius(list, mask, b - t) < radius - 1e-12 || OutlineRadius(list, mask, b - step) < radius - 1e-12)
            return false;
        for (int j = 0; j < count; ++j) {
            if (heights[j] > b - t && heights[j] < b && OutlineRadius(list, mask, heights[j]) < radius - 1e-12)
                return false;
        }
    }
    return true;
}

bool MayCutWork(const WorkModel* work)
{
    return g_CutCodeState && g_WorkDefined && g_WorkState <= 0 && g_CurrentTool.defined && work != nullptr &&
           work->nodeCountX >= 2 && work->familyZ.counts != nullptr;
}

}  // namespace

int FindSweptPartsInWork(WorkModel* work, const double fromTip[3], const double fromAxis[3], const double toTip[3],
                         const double toAxis[3], int parts, int cut)
{
    if (!MayCutWork(work) || !(work->pitch > 0.0)) return 0;
    double tip0[3], axis0[3], tip1[3], axis1[3];
    ToWorkFrame(work, fromTip, fromAxis, tip0, axis0);
    ToWorkFrame(work, toTip, toAxis, tip1, axis1);
    // No part reaches below its base along the axis (the body the tip, the neck and the holder their
    // lengths): parts that stay above the grid at both ends, the axis kept, meet no ray.
    const double reach0 = GridReachAbove(work, tip0, axis0), reach1 = GridReachAbove(work, tip1, axis1);
    const double L1 = g_CurrentToolLengthRecord.lengths[0], L2 = g_CurrentToolLengthRecord.lengths[1];
    const double base = (parts & SWEPT_TOOL_BODY) ? 0.0 : (parts & SWEPT_TOOL_NECK) ? std::min(L1, L2) : L1;
    const bool sameAxis = axis0[0] == axis1[0] && axis0[1] == axis1[1] && axis0[2] == axis1[2];
    if (sameAxis && reach0 < base && reach1 < base) return 0;
    PieceList list;
    const int built = parts | cut;
    int formed = built;
    if ((built & SWEPT_TOOL_BODY) && !AddToolBody(&list, SWEPT_TOOL_BODY)) formed &= ~SWEPT_TOOL_BODY;
    if (built & SWEPT_TOOL_NECK) AddNeckSections(&list, SWEPT_TOOL_NECK);
    if (built & SWEPT_TOOL_HOLDER) AddHolderSteps(&list, SWEPT_TOOL_HOLDER);
    parts &= formed;
    if (list.count == 0 || parts == 0) return 0;
    FindCapSurfaces(&list);
    // A move along the axis that the parts the cut removes at both positions cover holds nothing between.
    if ((formed & cut) == cut && cut != 0 && IsAlongAxis(tip0, axis0, tip1, axis1) &&
        DoesAxialMoveStayInEnds(list, cut, Distance(tip0, tip1)))
        return 0;
    AttachSweepStates(work);
    const double openTop = std::max(0.0, std::max(reach0, reach1)) + 1.0;
    // The farthest any solid reaches from the tip: what a turn of the axis moves most.
    double reach = openTop;
    for (int p = 0; p < list.count; ++p) {
        const SweptSolid& s = list.pieces[p].solid;
        if (!list.pieces[p].open) reach = std::max(reach, std::max(std::fabs(s.h0), std::fabs(s.h1)) + s.r0 + s.r1);
    }
    const double dot = std::max(-1.0, std::min(1.0, axis0[0] * axis1[0] + axis0[1] * axis1[1] + axis0[2] * axis1[2]));
    const double angle = sameAxis ? 0.0 : std::acos(dot);
    const double allowed = kSweptTurnSlackPerPitch * work->pitch;
    int pieces = 1;
    if (angle > 0.0) pieces = int(std::min(double(kSweptTurnPieces), std::ceil(angle * reach / allowed)));
    pieces = std::max(pieces, 1);
    const double slack = angle > 0.0 ? angle * reach / pieces : 0.0;
    int found = 0;
    for (int i = 0; i < pieces && (found & parts) != parts; ++i) {
        Stretch stretch;
        double next[3];
        for (int k = 0; k < 3; ++k) {
            stretch.tip[k] = tip0[k] + (tip1[k] - tip0[k]) * i / pieces;
            next[k] = i + 1 == pieces ? tip1[k] : tip0[k] + (tip1[k] - tip0[k]) * (i + 1) / pieces;
            stretch.d[k] = next[k] - stretch.tip[k];
        }
        TurnTowards(axis0, axis1, angle, double(i) / pieces, stretch.axis);
        found |= TestStretch(work, list, stretch, openTop, slack, parts & ~found);
    }
    return found & parts;
}

void CheckSweptToolAgainstWork(WorkModel* work, const double fromTip[3], const double fromAxis[3])
{
    const int kind = g_CurrentToolLengthRecord.kind;
    const int used = g_CurrentArbor.used;
    // What the cut of a position stamps besides the body, and which stamps raise a flag.
    const int neckStamped = (g_ArborCheck > 0 && kind > 1 && !(g_ArborCheck == 1 && kind < 10)) || kind > 10;
    const int neckFlag = g_ArborCheck >= 3 && kind > 1 && kind < 10;
    const int holderStamped = g_ArborCheck >= 2 && used;
    const int holderFlag = g_ArborCheck >= 3 && used;
    const int rapid = g_RapidCheckActive && g_CutInMove == 0;
    int wanted = 0;
    if (rapid)
        wanted |= SWEPT_TOOL_BODY | (neckStamped ? SWEPT_TOOL_NECK : 0) | (holderStamped ? SWEPT_TOOL_HOLDER : 0);
    if (neckFlag && !g_CheckFlags.taper) wanted |= SWEPT_TOOL_NECK;
    if (holderFlag && !g_CheckFlags.arbor) wanted |= SWEPT_TOOL_HOLDER;
    if (wanted == 0) return;
    // The body is always cut at the positions; the neck and the holder where their stamps cut.
    const int cut = SWEPT_TOOL_BODY | (neckStamped ? SWEPT_TOOL_NECK : 0) | (holderStamped ? SWEPT_TOOL_HOLDER : 0);
    const int found = FindSweptPartsInWork(work, fromTip, fromAxis, g_ToolTipPoint, g_ToolAxisVector, wanted, cut);
    if (found == 0) return;
    const int taper = neckFlag && (found & SWEPT_TOOL_NECK);
    const int arbor = holderFlag && (found & SWEPT_TOOL_HOLDER);
    if (taper) g_CheckFlags.taper = 1;
    if (arbor) g_CheckFlags.arbor = 1;
    if (rapid || taper || arbor) g_CutInMove = 1;
}
