// The preparation of a general tool's rays (ray by ray, or the queued rays together), the decision
// whether the corner torus is to be solved, and the flush of a row's queue.
#include "simulation/kernel/general_cuts.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the corner torus, whose crossings lie within its bounding chord (t[0], t[1]), can change
// what the ray loses beside the hull [low, high] of the other solids (empty when low > high). Its
// hull join only widens that hull toward the bounding chord: from the chord's start (less a margin
// for the rounding of the torus roots) up to low and from high up to the chord's end. When the
// ray has no material there, a cut widened into it removes the same pieces and makes the same ends.
// Nor can it where the torus (B, n, Rc, Rt) provably stays off the ray from the chord's start up to
// the margin past the last material before low (and from the margin before the first material after
// high up to the chord's end): its crossings then leave that material out of the widening as well.
// Not so when the widening could lift a hull shorter than kMinChord over that length or join the
// shank's interval to it: with a shank interval, or a hull that short, the torus is always solved.
// Returns 1 where the torus may change the cut, 0 where it cannot, and -1 where that depends on
// the stretches in *stretches being shown clear of the torus (TorusClearOfRayStretch), which the
// caller does for several rays at once. For an axis whose clearance is never shown the material
// alone decides, but for an axis across the ray: the ray's torus hull then costs less than the
// search for material, and solved where it could not change the cut it changes nothing.
int TorusMayMeetMaterial(const RayContext& ray, const double t[2], double low, double high, int shankCount,
                         const double n[3], double Rc, double Rt, TorusStretches* stretches)
{
    const double kMargin = 1e-5;
    if (shankCount != 0 || (low <= high && !(high - low >= kMinChord))) return 1;
    if (n[2] == 0.0 && Rt > 0.0) return 1;
    const DexelDirectionBlock* b = ray.block;
    const int count = b->counts[ray.index];
    if (count == 0) return 0;
    // Whether a stretch can be shown clear of the torus for this axis, asked only where it matters.
    const auto provable = [n, Rc, Rt] {
        return std::fabs(n[2]) >= 0.1 && !(n[0] == 0.0 && n[1] == 0.0) && Rt > 0.0 && Rc > 0.0;
    };
    const double* material = GetRayEndsForCut(ray.block, b->capacity, ray.index, count, ray.scratch);
    // Each search below gives both whether material lies in a stretch (as MaterialBetween) and the
    // index the stretch's end is then found from, so no interval is searched for twice.
    const double lowest = material[0], highest = material[count - 1];
    if (low > high) {
        // No other solid: the torus's hull is all the ray loses. It removes nothing where the torus
        // stays off the ray from the margin before the first material in the chord up to the
        // chord's end (its last crossing then lies before all of it). Its staying off the ray from
        // the chord's start up to the margin past the last material would show that as well, but a
        // torus meets the one stretch and not the other on few rays: testing both costs more than
        // the solves it spares.
        const double from = t[0] - kMargin, to = t[1] + kMargin;
        if (!(from < to) || !(to > lowest) || !(from < highest)) return 0;
        const int i = FindFirstMaterialExitAbove(material, count, from);
        if (!(i < count && material[i] < to)) return 0;
        if (!provable()) return 1;
        const double first = std::max(material[i], from);
        stretches->count = 1;
        stretches->from[0] = first - kMargin, stretches->to[0] = to;
        return -1;
    }
    int k = 0;
    int known = -1;  // FindFirstMaterialExitAbove(material, count, at) where searched
    double at = 0.0;
    const double start = t[0] - kMargin;
    if (start < low && low > lowest && start < highest) {
        const int i = FindFirstMaterialExitAbove(material, count, start);
        known = i, at = start;
        if (i < count && material[i] < low) {
            if (!provable()) return 1;
            // The last material before low: the interval across low, or else the last one ending below it.
            const int j = FindFirstMaterialExitAboveFrom(material, count, low, start, i);
            const double last = j < count && material[j] < low ? low : material[j - 1];
            stretches->from[k] = start, stretches->to[k++] = last + kMargin;
            known = j, at = low;
        }
    }
    const double end = t[1] + kMargin;
    if (high < end && end > lowest && high < highest) {
        const int j = known >= 0 ? FindFirstMaterialExitAboveFrom(material, count, high, at, known)
                                 : FindFirstMaterialExitAbove(material, count, high);
        if (j < count && material[j] < end) {
            if (!provable()) return 1;
            const double first = std::max(material[j], high);
            stretches->from[k] = first - kMargin, stretches->to[k++] = end;
        }
    }
    if (k == 0) return 0;
    stretches->count = k;
    return -1;
}

// Whether the corner torus is still to be solved for a ray whose chord through the torus's bounding
// cylinder is t, beside the hull [low, high] of the other solids (where hull) and the column's chord
// (where haveColumn): only where that chord reaches beyond them and the torus may change the cut
// (TorusMayMeetMaterial, which fills *stretches where that depends on their clearance).
inline bool TorusToBeSolved(const ToolShape& tool, const RayContext& ray, const double t[2], bool hull, double low,
                            double high, bool haveColumn, const double column[2], bool haveShank,
                            TorusStretches* stretches)
{
    double least = HUGE_VAL, most = -HUGE_VAL;
    if (hull) least = low, most = high;
    if (haveColumn) least = std::min(least, column[0]), most = std::max(most, column[1]);
    stretches->count = 0;
    return (t[0] < least || t[1] > most) &&
           TorusMayMeetMaterial(ray, t, least, most, haveShank ? 2 : 0, ray.state->axisVector, tool.g->bottomEdgeRadius,
                                tool.g->cornerRadius, stretches) != 0;
}

// The hull [*low, *high] (none yet where !*hull) widened by the chord [a, b].
inline void WidenHull(bool* hull, double* low, double* high, double a, double b)
{
    if (*hull) {
        *low = *low < a ? *low : a;
        *high = *high > b ? *high : b;
    } else {
        *low = a, *high = b;
    }
    *hull = true;
}

void SetUpGeneralCutTerms(const ToolShape& tool, const RayContext& ray, GeneralCutTerms* terms)
{
    terms->axis = nullptr;
    if (!ray.frameAxis || !ray.frameAxis->usable) return;
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    const double* T = st->basePoint;
    const double A = ray.frameAxis->A;
    terms->bottom = GetAxisCylinderTerms(A, T, st->basePoint, n, g.bottomEdgeRadius);
    terms->column = GetAxisCylinderTerms(A, T, st->sideEndPoint, n, g_CutBoundRadius);
    terms->shank = GetAxisCylinderTerms(A, T, st->shankBasePoint, n, g.shankRadius);
    terms->bound = GetAxisCylinderTerms(A, T, st->cornerBasePoint, n, g.bottomEdgeRadius + g.cornerRadius);
    terms->axis = ray.frameAxis;
}

// General, bull, taper ball, oval, sphere, scribing and outline tools with r >= 0. Bottom, corner,
// side and column are joined by hull, so the corner torus is solved only when the ray's stretch
// through its bounding cylinder reaches beyond the hull of the others. The hull is kept as two
// values (the candidates are one interval until the shank is joined). Finds the candidates up to
// the torus; FinishGeneralCut joins the torus's hull and cuts.
// How a ray of a general tool finds its cylinders' chords: from the quadratic of its row's axis
// values, whose cylinder terms the row holds (the quadratic then stays a value of the call, kept in
// registers); by the plain routines, the row's axis not serving the quadratic; or as the ray finds.
enum GeneralCutFrame { kRowFrame, kNoFrame, kRayFrame };

template <GeneralCutFrame frameKind>
void PrepareGeneralCutWith(const ToolShape& tool, const RayContext& ray, RowFlags* flags, GeneralCut* cut,
                           const GeneralCutTerms* rowTerms)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    cut->torus = false;
    double t[2], s[2];
    bool hull = false;  // the hull [low, high] holds a chord
    double low = 0.0, high = 0.0;
    // The ray's quadratic about the tip serves the cylinders along the axis.
    ToolFrameRay frameValues;
    const ToolFrameRay* frame;
    const GeneralCutTerms* terms;
    if (frameKind == kRowFrame) {
        SetUpToolFrameRayOnAxis(*ray.frameAxis, st->basePoint, n, ray.c1, ray.c2, &frameValues);
        frame = &frameValues;
        terms = rowTerms;
    } else if (frameKind == kNoFrame) {
        frame = nullptr;
        terms = nullptr;
    } else {
        frame = SetUpRayFrame(ray, st->basePoint, n, &frameValues);
        terms = nullptr;
    }
    int count = 0;
    if (tool.type == TOOL_OVAL)
        count = IntersectLineWithToolTip(st->basePoint, n, g.ovalRadialSemiAxis, g.ovalAxialSemiAxis, g.ovalCapHeight,
                                         ray.c1, ray.c2, t, s);
    else if (g.bottomConeHeight > 0.0)
        count = IntersectLineWithToolCone(st->basePoint, n, g.tipFlatRadius, 1.0 / g.bottomConeTangent,
                                          g.bottomConeHeight, ray.c1, ray.c2, t, s);
    else if (g.cornerCentreOffset > 0.0)
        hull = AxisCylinderChord(frame, st->basePoint, n, g.bottomEdgeRadius, g.cornerCentreHeight, true, ray, &low,
                                 &high, terms ? &terms->bottom : nullptr);
    else if (tool.type == TOOL_TAPER_BALL)
        count = IntersectSphere(st->cornerCentrePoint, g.cornerRadius, ray, t);
    if (count == 2) {
        low = t[0], high = t[1];
        hull = true;
    }
    if (g.sideStartRadius < g.maxCuttingRadius &&
        IntersectLineWithToolCone(st->sideStartPoint, n, g.sideStartRadius, 1.0 / g.sideCotangent,
                                  g.sideEndHeight - g.sideStartHeight, ray.c1, ray.c2, t, s) == 2)
        WidenHull(&hull, &low, &high, t[0], t[1]);
    // The column and the shank under the row flags.
    bool haveColumn = false, haveShank = false;
    double* column = cut->column;
    double* shank = cut->shank;
    column[0] = column[1] = shank[0] = shank[1] = 0.0;
    if (flags->column != 1) {
        haveColumn = ColumnChord(tool, ray, frame, st->sideEndPoint, g_CutBoundRadius, g.sideEndHeight, &column[0],
                                 &column[1], terms ? &terms->column : nullptr);
        UpdateRowFlag(&flags->column, haveColumn);
    }
    if (g.hasShank && flags->shank != 1) {
        haveShank = AxisCylinderChord(frame, st->shankBasePoint, n, g.shankRadius, 0.0, false, ray, &shank[0],
                                      &shank[1], terms ? &terms->shank : nullptr);
        UpdateRowFlag(&flags->shank, haveShank);
    }
    if (tool.type != TOOL_TAPER_BALL && g.sideStartRadius > g.cornerCentreOffset &&
        AxisCylinderChord(frame, st->cornerBasePoint, n, g.bottomEdgeRadius + g.cornerRadius,
                          haveColumn ? tool.cornerBoundHeight : 2.0 * g.cornerRadius, true, ray, &t[0], &t[1],
                          terms ? &terms->bound : nullptr)) {
        cut->torus =
            TorusToBeSolved(tool, ray, t, hull, low, high, haveColumn, column, haveShank, &cut->torusStretches);
    }
    cut->hull = hull;
    cut->low = low;
    cut->high = high;
    cut->haveColumn = haveColumn;
    cut->haveShank = haveShank;
}

void PrepareGeneralCut(const ToolShape& tool, const RayContext& ray, RowFlags* flags, GeneralCut* cut,
                       const GeneralCutTerms* rowTerms = nullptr)
{
    // The cylinders' terms of the row where the ray's quadratic comes from the row's axis values.
    if (rowTerms && rowTerms->axis && rowTerms->axis == ray.frameAxis)
        PrepareGeneralCutWith<kRowFrame>(tool, ray, flags, cut, rowTerms);
    else if (ray.frameAxis && !ray.frameAxis->usable)
        PrepareGeneralCutWith<kNoFrame>(tool, ray, flags, cut, nullptr);
    else
        PrepareGeneralCutWith<kRayFrame>(tool, ray, flags, cut, nullptr);
}

// The cut of a prepared ray, with the torus hull's count and ends where it was solved.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
FinishGeneralCut(GeneralCut* cut, int torusCount, const double torus[2], const BodyCutConstants& c)
{
    bool hull = cut->hull;
    double low = cut->low, high = cut->high;
    if (cut->torus && torusCount == 2) WidenHull(&hull, &low, &high, torus[0], torus[1]);
    // The hull widened by the column, joined with the shank by the join rule (JoinUpperParts).
    IntervalList list;
    if (hull) {
        if (cut->haveColumn) {
            if (cut->column[0] < low) low = cut->column[0];
            if (cut->column[1] > high) high = cut->column[1];
        }
    } else if (cut->haveColumn) {
        low = cut->column[0], high = cut->column[1];
        hull = true;
    }
    // Without the shank the candidate is the one interval [low, high].
    if (hull && !cut->haveShank && CutOneIntervalInPlace(cut->ray, low, high, BodyCutOptions{false, true}, &c) >= 0)
        return;
    if (hull) {
        if (cut->haveShank) {
            const double P[2] = {low, high};
            MergeIntervalPair(P, cut->shank, &list);
        } else {
            AddInterval(&list, low, high);
        }
    } else if (cut->haveShank) {
        AddInterval(&list, cut->shank[0], cut->shank[1]);
    }
    SubtractBodyIntervals(cut->ray, list, BodyCutOptions{false, true});
}

// Whether a tool's body allows its rays' chords to be found together: the bottom is the cylinder
// under the corner, there is no side cone, and the corner bound is solved.
bool HasBottomCylinderAndCornerBound(const ToolShape& tool)
{
    const ToolCutGeometry& g = *tool.g;
    return tool.type != TOOL_OVAL && !(g.bottomConeHeight > 0.0) && g.cornerCentreOffset > 0.0 &&
           !(g.sideStartRadius < g.maxCuttingRadius) && tool.type != TOOL_TAPER_BALL &&
           g.sideStartRadius > g.cornerCentreOffset;
}

// Whether the rays of such a tool whose row frame serves them may be prepared together.
bool PreparesTogether(const ToolShape& tool, const GeneralCutTerms& terms)
{
    return terms.axis && HasBottomCylinderAndCornerBound(tool);
}

// Whether the rays across the axis n (n[2] = 0) of such a tool may be prepared together.
bool PreparesAcrossAxis(const ToolShape& tool, const double n[3])
{
    return n[2] == 0.0 && !(n[0] == 0.0 && n[1] == 0.0) && HasBottomCylinderAndCornerBound(tool);
}

// The chords of the cylinders on the axis for the rays of a queue prepared together, found for all
// of them at once (bit i of a ChordBits for the queue's ray i).
struct QueuedChords {
    int count;  // the rays prepared together: the queue's first
    // The chords read the lanes in fours: the lanes past count up to the next four (a ray on the
    // axis's cross coordinate, or the first ray's) are found but never read, those beyond are not
    // even found.
    int lanes;
    bool across;  // rays across the axis (n[2] = 0): the chords of CylinderChordAcrossAxis
    FrameLanes f;
    double c1[kQueuedRays];
    ColumnExtent columnExtent;
    ChordBits bottom, column, shank, bound;
    double bottomLow[kQueuedRays], bottomHigh[kQueuedRays], columnLow[kQueuedRays], columnHigh[kQueuedRays];
    double shankLow[kQueuedRays], shankHigh[kQueuedRays], boundLow[kQueuedRays], boundHigh[kQueuedRays];
    double boundLen[kQueuedRays];
};

// The chords of the bottom cylinder, the column and the shank for the queue's first rays.
__attribute__((always_inline)) inline void FindQueuedChords(const ToolShape& tool, const GeneralCutQueue* queue,
                                                            QueuedChords* q)
{
    const int count = queue->queued;
    const GeneralCutTerms& terms = queue->terms;
    const RayContext& first = queue->cuts[0].ray;
    const DexelSweepState* st = first.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    const double* T = st->basePoint;
    q->count = count;
    q->across = queue->across;
    q->lanes = std::min(kQueuedRays, (count + 3) & ~3);
    double* c1 = q->c1;
    if (q->across) {
        for (int i = 0; i < q->lanes; i++) c1[i] = queue->cuts[i < count ? i : 0].ray.c1;
    } else {
        for (int i = 0; i < q->lanes; i++) c1[i] = i < count ? queue->cuts[i].ray.c1 : T[0];
        SetUpFrameLanes(*terms.axis, T, n, c1, first.c2, q->lanes, &q->f);
    }
    q->columnExtent = GetColumnExtent(tool, g.sideEndHeight);
    const bool columnMet = q->columnExtent.present, columnCapped = q->columnExtent.capped;
    const double columnLen = q->columnExtent.len;
    q->bottom = q->column = q->shank = ChordBits{0, 0};
    if (q->across) {
        q->bottom.met = CylinderChordsAcrossAxis(c1, first.c2, count, st->basePoint, n, g.bottomEdgeRadius, nullptr,
                                                 g.cornerCentreHeight, true, q->bottomLow, q->bottomHigh);
        if (columnMet)
            q->column.met = CylinderChordsAcrossAxis(c1, first.c2, count, st->sideEndPoint, n, g_CutBoundRadius,
                                                     nullptr, columnLen, columnCapped, q->columnLow, q->columnHigh);
        if (g.hasShank)
            q->shank.met = CylinderChordsAcrossAxis(c1, first.c2, count, st->shankBasePoint, n, g.shankRadius, nullptr,
                                                    0.0, false, q->shankLow, q->shankHigh);
    } else {
        q->bottom = AxisCylinderChords(q->f, count, terms.bottom, nullptr, g.cornerCentreHeight, true, q->bottomLow,
                                       q->bottomHigh);
        if (columnMet)
            q->column = AxisCylinderChords(q->f, count, terms.column, nullptr, columnLen, columnCapped, q->columnLow,
                                           q->columnHigh);
        if (g.hasShank)
            q->shank = AxisCylinderChords(q->f, count, terms.shank, nullptr, 0.0, false, q->shankLow, q->shankHigh);
    }
}

// The chords of each ray in ray order, the row flags deciding which chords count as they would have
// ray by ray (a ray whose quadratic does not decide a chord takes the plain routine), into the cuts;
// with the height of each ray's corner bound.
__attribute__((always_inline)) inline void TakeQueuedChords(const ToolShape& tool, GeneralCutQueue* queue,
                                                            QueuedChords* q)
{
    const DexelSweepState* st = queue->cuts[0].ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    const bool columnMet = q->columnExtent.present, columnCapped = q->columnExtent.capped;
    const double columnLen = q->columnExtent.len;
    RowFlags* flags = queue->flags;
    for (int i = 0; i < q->count; i++) {
        GeneralCut* cut = &queue->cuts[i];
        const RayContext& ray = cut->ray;
        cut->torus = false;
        const unsigned bit = 1u << i;
        bool hull = (q->bottom.met & bit) != 0;
        double low = hull ? q->bottomLow[i] : 0.0, high = hull ? q->bottomHigh[i] : 0.0;
        if (q->bottom.open & bit)
            hull = AxisCylinderChord(nullptr, st->basePoint, n, g.bottomEdgeRadius, g.cornerCentreHeight, true, ray,
                                     &low, &high);
        cut->hull = hull;
        cut->low = low;
        cut->high = high;
        bool haveColumn = false, haveShank = false;
        cut->column[0] = cut->column[1] = cut->shank[0] = cut->shank[1] = 0.0;
        if (flags->column != 1) {
            if (columnMet) {
                haveColumn = (q->column.met & bit) != 0;
                if (haveColumn) cut->column[0] = q->columnLow[i], cut->column[1] = q->columnHigh[i];
                if (q->column.open & bit)
                    haveColumn = AxisCylinderChord(nullptr, st->sideEndPoint, n, g_CutBoundRadius, columnLen,
                                                   columnCapped, ray, &cut->column[0], &cut->column[1]);
            }
            UpdateRowFlag(&flags->column, haveColumn);
        }
        if (g.hasShank && flags->shank != 1) {
            haveShank = (q->shank.met & bit) != 0;
            if (haveShank) cut->shank[0] = q->shankLow[i], cut->shank[1] = q->shankHigh[i];
            if (q->shank.open & bit)
                haveShank = AxisCylinderChord(nullptr, st->shankBasePoint, n, g.shankRadius, 0.0, false, ray,
                                              &cut->shank[0], &cut->shank[1]);
            UpdateRowFlag(&flags->shank, haveShank);
        }
        cut->haveColumn = haveColumn;
        cut->haveShank = haveShank;
        q->boundLen[i] = haveColumn ? tool.cornerBoundHeight : 2.0 * g.cornerRadius;
    }
    for (int i = q->count; i < q->lanes; i++) q->boundLen[i] = 0.0;
}

// The chords of the corner's bounding cylinder for every ray at once, and where a ray meets it,
// whether its torus is to be solved. Returns the rays whose torus is.
__attribute__((always_inline)) inline int DecideQueuedTorusSolves(const ToolShape& tool, GeneralCutQueue* queue,
                                                                  QueuedChords* q)
{
    const RayContext& first = queue->cuts[0].ray;
    const DexelSweepState* st = first.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    const int count = q->count;
    q->bound = ChordBits{0, 0};
    if (q->across)
        q->bound.met = CylinderChordsAcrossAxis(q->c1, first.c2, count, st->cornerBasePoint, n,
                                                g.bottomEdgeRadius + g.cornerRadius, q->boundLen, 0.0, true,
                                                q->boundLow, q->boundHigh);
    else
        q->bound =
            AxisCylinderChords(q->f, count, queue->terms.bound, q->boundLen, 0.0, true, q->boundLow, q->boundHigh);
    int torusCount = 0;
    for (int i = 0; i < count; i++) {
        GeneralCut* cut = &queue->cuts[i];
        double t[2] = {q->boundLow[i], q->boundHigh[i]};
        const unsigned bit = 1u << i;
        bool met = (q->bound.met & bit) != 0;
        if (q->bound.open & bit)
            met = AxisCylinderChord(nullptr, st->cornerBasePoint, n, g.bottomEdgeRadius + g.cornerRadius,
                                    q->boundLen[i], true, cut->ray, &t[0], &t[1]);
        if (!met) continue;
        cut->torus = TorusToBeSolved(tool, cut->ray, t, cut->hull, cut->low, cut->high, cut->haveColumn, cut->column,
                                     cut->haveShank, &cut->torusStretches);
        torusCount += cut->torus;
    }
    return torusCount;
}

// PrepareGeneralCutWith<kRowFrame> for the queue's first rays (queue->queued), each cylinder's
// chords found for all of them at once; the row flags then decide in ray order which chords count,
// as they would have ray by ray. A ray whose quadratic does not decide a chord takes the plain
// routine, as it would alone. For rays across the axis (queue->across) the same with the chords of
// PrepareGeneralCutWith<kNoFrame>, which CylinderChordAcrossAxis always decides.
void PrepareQueuedCuts(const ToolShape& tool, GeneralCutQueue* queue)
{
    QueuedChords chords;
    FindQueuedChords(tool, queue, &chords);
    TakeQueuedChords(tool, queue, &chords);
    queue->torusCount += DecideQueuedTorusSolves(tool, queue, &chords);
    queue->queued = 0;
}

}  // namespace

void FlushGeneralCuts(const ToolShape& tool, GeneralCutQueue* queue)
{
    const int kRays = kQueuedRays;
    double c1[2 * kRays], c2[2 * kRays], from[2 * kRays], to[2 * kRays];
    bool clear[2 * kRays];
    double hull[kRays][2];
    int found[kRays];
    if (queue->queued > 0) PrepareQueuedCuts(tool, queue);
    const DexelSweepState* st = queue->cuts[0].ray.state;
    const double Rc = tool.g->bottomEdgeRadius, Rt = tool.g->cornerRadius;
    int m = 0;
    for (int i = 0; i < queue->count; i++) {
        const GeneralCut& cut = queue->cuts[i];
        if (!cut.torus) continue;
        // At most two stretches a ray, written one by one: a loop over them is made into calls
        // that copy one or two values.
        const TorusStretches& s = cut.torusStretches;
        if (s.count > 0) {
            c1[m] = cut.ray.c1;
            c2[m] = cut.ray.c2;
            from[m] = s.from[0];
            to[m++] = s.to[0];
        }
        if (s.count > 1) {
            c1[m] = cut.ray.c1;
            c2[m] = cut.ray.c2;
            from[m] = s.from[1];
            to[m++] = s.to[1];
        }
    }
    if (m > 0) TorusClearOfRayStretches(st->cornerBasePoint, st->axisVector, Rc, Rt, m, c1, c2, from, to, clear);
    int p = 0;
    m = 0;
    for (int i = 0; i < queue->count; i++) {
        GeneralCut* cut = &queue->cuts[i];
        if (!cut->torus) continue;
        const TorusStretches& s = cut->torusStretches;
        if (s.count > 0) {
            bool all = true;
            for (int k = 0; k < s.count; k++) all = all && clear[p + k];
            p += s.count;
            if (all) {
                cut->torus = false;
                continue;
            }
        }
        c1[m] = cut->ray.c1;
        c2[m++] = cut->ray.c2;
    }
    if (m > 0)
        IntersectLinesWithTorusHullInBound(st->cornerBasePoint, st->axisVector, Rc, Rt, m, c1, c2, true, hull, found);
    // The queued rays are of one row.
    BodyCutConstants constants;
    ReadBodyCutConstants(queue->cuts[0].ray.block->rayAxis, &constants);
    m = 0;
    for (int i = 0; i < queue->count; i++) {
        GeneralCut* cut = &queue->cuts[i];
        if (cut->torus) {
            FinishGeneralCut(cut, found[m], hull[m], constants);
            m++;
        } else {
            FinishGeneralCut(cut, 0, nullptr, constants);
        }
    }
    queue->count = 0;
    queue->torusCount = 0;
}

#if defined(__GNUC__)
__attribute__((noinline))
#endif
void QueueGeneralCutChecked(const ToolShape& tool, const RayContext& ray, RowFlags* flags, GeneralCutQueue* queue)
{
    if (!queue->haveTerms) {
        SetUpGeneralCutTerms(tool, ray, &queue->terms);
        const bool rowFrame = PreparesTogether(tool, queue->terms);
        queue->across = !rowFrame && PreparesAcrossAxis(tool, ray.state->axisVector);
        queue->together = rowFrame || queue->across;
        queue->togetherAxis = queue->across ? ray.frameAxis : queue->terms.axis;
        queue->haveTerms = true;
    }
    // Rays prepared together wait in the queue; a ray prepared alone follows them only once they
    // are cut, and the other way round, so the row flags see the rays in order.
    const bool together = queue->together && ray.frameAxis == queue->togetherAxis;
    if (queue->count > 0 && together != (queue->queued > 0)) FlushGeneralCuts(tool, queue);
    GeneralCut* cut = TakeGeneralCutSlot(ray, queue);
    if (together) {
        queue->queued = queue->count;
        queue->flags = flags;
    } else {
        // Prepared from the caller's record, which no store into the slot can change.
        PrepareGeneralCut(tool, ray, flags, cut, &queue->terms);
        queue->torusCount += cut->torus;
    }
    if (queue->count == kQueuedRays || queue->torusCount == GeneralCutQueue::kTorusRays) FlushGeneralCuts(tool, queue);
}
