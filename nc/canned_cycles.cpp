// ExpandCannedCycle: the points of one drilling cycle block (the levels, the stroke of each cycle code,
// the return and the repetitions) and the growth of the look-ahead arrays that hold them.
#include "nc/canned_cycles.h"

#include <cmath>
#include <cstdlib>

#include "nc/cycle_state.h"
#include "nc/interpreter_block_state.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/block_state.h"
#include "nc/heidenhain_cycle.h"
#include "nc/interpreter_state.h"
#include "nc/nc_words.h"

namespace {

// Entries kept free behind the points of an expansion: the arrays hold at most
// LOOKAHEAD_MAX_CAPACITY less this many points.
constexpr int CYCLE_POINT_MARGIN = 10;
// A peck loop ends before its next point would lie beyond the most points the arrays hold less five
// (room for the return): the pecks stop there and the last feed goes to the bottom. The bound is the
// same in both passes, so that they give the same points.
constexpr int PECK_POINT_BOUND = LOOKAHEAD_MAX_CAPACITY - CYCLE_POINT_MARGIN - 5;

// The levels of a cycle along the plane normal and the expansion's output state.
struct CycleExpansion {
    int fill;          // 1: store the points
    int limit;         // entries the points may fill
    int full;          // 1 once a point did not fit
    double g;          // R level
    double f;          // bottom
    double m;          // return level
    double peck;       // Q
    int lastFeed;      // index of the last feed point, -1 none
    double lastValue;  // normal value of the last point appended
    int refused;       // 1: the cycle's values give no cut the control would make (the block is refused)
};

int IsSkipRun()
{
    return LoadRunFlag(g_RunMode) == RUN_SKIP_CUTTING || LoadRunFlag(g_RunMode) == RUN_CUT_AND_SHOW_RESULT;
}

// Appends a point at (p1, p2) in the plane and value along its normal.
void AppendAt(CycleExpansion* e, int kind, double p1, double p2, double value)
{
    const int n = g_LookaheadCount;
    if (n >= e->limit) {
        e->full = 1;
        return;
    }
    if (e->fill) {
        g_LookaheadKinds[n] = kind;
        g_LookaheadValues[n] = value;
        g_LookaheadPlaneValues[2 * n] = p1;
        g_LookaheadPlaneValues[2 * n + 1] = p2;
        if (n < LOOKAHEAD_POINT_COUNT) {
            g_LookaheadPoints[n][g_PlaneAxis1] = p1;
            g_LookaheadPoints[n][g_PlaneAxis2] = p2;
            g_LookaheadPoints[n][g_PlaneNormalAxis] = value;
        }
    }
    if (kind == MOTION_LINEAR) e->lastFeed = n;
    e->lastValue = value;
    g_LookaheadCount = n + 1;
}

// Appends a point above or below the hole (g_NcTargetPosition in the plane).
void Append(CycleExpansion* e, int kind, double value)
{
    AppendAt(e, kind, g_NcTargetPosition.axis[g_PlaneAxis1], g_NcTargetPosition.axis[g_PlaneAxis2], value);
}

// The last feed point of a peck stroke goes exactly to the bottom.
void SetLastFeedToBottom(CycleExpansion* e)
{
    const int n = e->lastFeed;
    if (n < 0 || !e->fill) return;
    g_LookaheadValues[n] = e->f;
    if (n < LOOKAHEAD_POINT_COUNT) g_LookaheadPoints[n][g_PlaneNormalAxis] = e->f;
}

// 1 when a peck loop must end before its next point: bottom reached, a skip run, or the pecks reached
// the most the arrays hold (the last feed then goes to the bottom as well).
int PeckEnds(CycleExpansion* e, double depth)
{
    return IsSkipRun() || e->f >= depth || e->full || g_LookaheadCount + 1 > PECK_POINT_BOUND;
}

// Retract distance of a peck in the HEIDENHAIN dialect.
double HeidenhainPeckReturn(double q)
{
    const double a = std::fabs(q);
    return a <= 30.0 ? 0.6 : std::fmin(7.0, a / 50.0);
}

// G73 (high-speed peck), G83 (deep-hole peck) and HEIDENHAIN 200 / 203. A peck depth of 0 or less
// gives one feed to the bottom.
void AppendPeckStroke(CycleExpansion* e, int code)
{
    if (e->peck <= 0.0) {
        Append(e, MOTION_LINEAR, e->f);
        return;
    }
    const int heidenhain = g_DialectHeidenhain;
    const double top = code >= HEIDENHAIN_CYCLE_FIRST ? g_HeidenhainCycleParameters.surface : e->g;
    double d = code == GCODE_HIGH_SPEED_PECK ? g_CannedCycle.peckReturnG73 : g_CannedCycle.peckReturnG83;
    if (heidenhain && code < HEIDENHAIN_CYCLE_FIRST) d = HeidenhainPeckReturn(e->peck);
    for (int w = 1;; ++w) {
        const double depth = top - w * e->peck;
        Append(e, MOTION_LINEAR, depth);
        if (PeckEnds(e, depth)) break;
        if (code == GCODE_HIGH_SPEED_PECK) {
            Append(e, MOTION_RAPID, depth + d);
        } else {
            Append(e, MOTION_RAPID, e->g);
            Append(e, MOTION_RAPID, depth + d);
        }
    }
    SetLastFeedToBottom(e);
}

// G83 in the OSP form: I per cut, a full retract after every J of depth.
void AppendOspPeckStroke(CycleExpansion* e)
{
    const double i = g_CannedCycle.osp.values[0];
    const double j = g_CannedCycle.osp.values[1];
    if (i <= 0.0) return;
    double top = e->g;
    for (;;) {
        int retract = 0;
        for (int c = 1;; ++c) {
            const double depth = top - c * i;
            Append(e, MOTION_LINEAR, depth);
            if (PeckEnds(e, depth)) {
                SetLastFeedToBottom(e);
                return;
            }
            if (j > 0.0 && depth <= top - j) {
                top = depth;
                retract = 1;
                break;
            }
            Append(e, MOTION_RAPID, depth + g_CannedCycle.peckReturnG73);
        }
        if (!retract) return;
        Append(e, MOTION_RAPID, e->g);
        Append(e, MOTION_RAPID, top + g_CannedCycle.peckReturnG83);
    }
}

// The depth HEIDENHAIN 205 reaches with its peck j (from 1) that starts at depth `from`: Q202 less
// Q212 for each peck before it, never less than Q205; a peck that would so shrink to nothing (Q205 0)
// goes to the bottom, as does one of Q202 0 or less.
double UniversalPeckEnd(const CycleExpansion* e, int j, double from)
{
    const HeidenhainCycleParameters& h = g_HeidenhainCycleParameters;
    double step = h.peckDepth - (j - 1) * h.peckDecrement;
    if (step < h.leastPeckDepth) step = h.leastPeckDepth;
    if (h.peckDepth <= 0.0 || step <= 0.0) return e->f;
    const double end = from - step;
    return end < e->f ? e->f : end;
}

// HEIDENHAIN 205 (universal pecking) from the set-up clearance. With a deepened starting point (Q379
// below the surface) the tool feeds to the set-up clearance above it first and the pecks count from
// there. Each peck feeds to its depth (UniversalPeckEnd), breaking the chip every Q257 on the way by
// drawing back Q256 (no breaks with Q257 0); after a peck short of the bottom the tool rapids out to the
// set-up clearance and back to the advanced stop distance above the depth reached: Q258 before the
// second peck, going over evenly to Q259 before the last.
void AppendUniversalPeckStroke(CycleExpansion* e)
{
    const HeidenhainCycleParameters& h = g_HeidenhainCycleParameters;
    double top = h.surface;
    if (h.deepenedStart > 0.0) {
        top = h.surface - h.deepenedStart;
        Append(e, MOTION_LINEAR, top + h.setUpClearance);
    }
    int pecks = 1;
    for (double depth = UniversalPeckEnd(e, 1, top); depth > e->f && pecks < PECK_POINT_BOUND; ++pecks)
        depth = UniversalPeckEnd(e, pecks + 1, depth);
    double from = top;
    for (int j = 1;; ++j) {
        double depth = UniversalPeckEnd(e, j, from);
        if (j > 1) {
            const double upper = h.upperStopDistance;
            const double stop = pecks > 2 ? upper + (h.lowerStopDistance - upper) * (j - 2) / (pecks - 2) : upper;
            Append(e, MOTION_RAPID, e->g);
            Append(e, MOTION_RAPID, from + stop);
        }
        if (h.chipBreakDepth > 0.0) {
            for (double chip = from - h.chipBreakDepth; chip > depth; chip -= h.chipBreakDepth) {
                if (e->full || g_LookaheadCount + 2 > PECK_POINT_BOUND) {
                    depth = e->f;  // the arrays' bound: on to the bottom
                    break;
                }
                Append(e, MOTION_LINEAR, chip);
                Append(e, MOTION_RAPID, chip + h.chipBreakRetract);
            }
        }
        Append(e, MOTION_LINEAR, depth);
        if (PeckEnds(e, depth)) break;
        from = depth;
    }
    SetLastFeedToBottom(e);
}

// HEIDENHAIN 208 (bore milling) about the hole from the set-up clearance: out to the circle the tool
// centre runs for the diameter Q335 (less the tool's radius with the tool call's DR), down it in a
// helix of Q334 per turn to the bottom, one full turn there, and back to the hole's centre. Q351 -1 (up-cut
// with M3) turns clockwise, otherwise counter-clockwise (climb). The turns go in quarters at most.
// A tool as wide as the bore goes straight down. As the control does, the cycle is refused for a tool
// wider than the bore, for a helix without pitch, and, without a roughing diameter (Q342, the hole
// drilled before), for a bore more than twice the tool's diameter (its core would stand).
void AppendBoreMillingStroke(CycleExpansion* e)
{
    const HeidenhainCycleParameters& h = g_HeidenhainCycleParameters;
    const int a1 = g_PlaneAxis1, a2 = g_PlaneAxis2;
    const double c1 = g_NcTargetPosition.axis[a1], c2 = g_NcTargetPosition.axis[a2];
    const double toolRadius = g_CurrentTool.diameter * 0.5 + g_HeidenhainRadiusDelta;
    const double radius = h.boreDiameter * 0.5 - toolRadius;
    if (radius < 0.0 || (radius > 0.0 && !(h.helixPitch > 0.0)) ||
        (!(h.roughingDiameter > 0.0) && h.boreDiameter > 4.0 * toolRadius)) {
        e->refused = 1;
        return;
    }
    if (radius == 0.0) {
        Append(e, MOTION_LINEAR, e->f);
        return;
    }
    const int kind = h.millingDirection < 0.0 ? MOTION_ARC_CW : MOTION_ARC_CCW;
    const double sense = kind == MOTION_ARC_CW ? -1.0 : 1.0;
    if (e->fill) {
        g_LookaheadArcCentre[a1] = c1;
        g_LookaheadArcCentre[a2] = c2;
        g_LookaheadArcCentre[g_PlaneNormalAxis] = e->f;
    }
    AppendAt(e, MOTION_LINEAR, c1 + radius, c2, e->g);
    const double drop = e->g - e->f;
    const double turns = drop > 0.0 ? drop / h.helixPitch : 0.0;
    const double bound = (double)(PECK_POINT_BOUND - g_LookaheadCount - 8) / 4.0;  // the arrays' bound
    if (turns > bound) {
        e->full = 1;
        return;
    }
    // A helix of next to no turn goes straight down (an arc of no sweep would be taken for a full turn).
    const int quarters = turns * 4.0 > 1e-6 ? (int)std::ceil(turns * 4.0 - 1e-9) : 0;
    if (quarters == 0) AppendAt(e, MOTION_LINEAR, c1 + radius, c2, e->f);
    for (int k = 1; k <= quarters; ++k) {
        const double angle = sense * 2.0 * M_PI * turns * k / quarters;
        const double depth = k == quarters ? e->f : e->g - drop * k / quarters;
        AppendAt(e, kind, c1 + radius * std::cos(angle), c2 + radius * std::sin(angle), depth);
    }
    const double end = sense * 2.0 * M_PI * turns;
    for (int k = 1; k <= 4; ++k) {
        const double angle = end + sense * M_PI * 0.5 * k;
        AppendAt(e, kind, c1 + radius * std::cos(angle), c2 + radius * std::sin(angle), e->f);
    }
    AppendAt(e, MOTION_LINEAR, c1, c2, e->f);
}

void AppendStroke(CycleExpansion* e, int code)
{
    if (code == HEIDENHAIN_CYCLE_UNIVERSAL_PECKING && g_DialectHeidenhain) {
        AppendUniversalPeckStroke(e);
        return;
    }
    if (code == HEIDENHAIN_CYCLE_BORE_MILLING && g_DialectHeidenhain) {
        AppendBoreMillingStroke(e);
        return;
    }
    if (code == GCODE_HIGH_SPEED_PECK || code == GCODE_DEEP_HOLE_PECK || code == HEIDENHAIN_CYCLE_DRILLING ||
        code == HEIDENHAIN_CYCLE_UNIVERSAL_DRILLING) {
        if (code == GCODE_DEEP_HOLE_PECK && g_DialectOsp && g_CannedCycle.osp.iGiven && !g_CannedCycle.osp.peck) {
            AppendOspPeckStroke(e);
        } else if (code < HEIDENHAIN_CYCLE_FIRST || g_DialectHeidenhain) {
            AppendPeckStroke(e, code);
        }
        return;
    }
    const int feedsToBottom =
        code == GCODE_LEFT_TAPPING || code == GCODE_FINE_BORING || code == GCODE_DRILLING ||
        code == GCODE_DRILLING_DWELL || (code >= GCODE_TAPPING && code < HEIDENHAIN_CYCLE_FIRST) ||  // G84 to G199
        code == HEIDENHAIN_CYCLE_REAMING || code == HEIDENHAIN_CYCLE_BORING || code == HEIDENHAIN_CYCLE_TAPPING ||
        code == HEIDENHAIN_CYCLE_RIGID_TAPPING || code == HEIDENHAIN_CYCLE_CHIP_BREAKING_TAPPING;
    if (feedsToBottom) Append(e, MOTION_LINEAR, e->f);
}

void AppendReturn(CycleExpansion* e, int code)
{
    const int rapidOut = code == GCODE_HIGH_SPEED_PECK || code == GCODE_FINE_BORING || code == GCODE_DRILLING ||
                         code == GCODE_DRILLING_DWELL || code == GCODE_DEEP_HOLE_PECK ||
                         code == GCODE_BORING_SPINDLE_STOP ||
                         (code >= HEIDENHAIN_CYCLE_DRILLING && code <= HEIDENHAIN_CYCLE_UNIVERSAL_DRILLING) ||
                         code == HEIDENHAIN_CYCLE_UNIVERSAL_PECKING || code == HEIDENHAIN_CYCLE_BORE_MILLING;
    if (rapidOut) {
        Append(e, MOTION_RAPID, e->m);
        return;
    }
    Append(e, MOTION_LINEAR, e->g);
    if (g_CycleReturnToInitial > 0) Append(e, MOTION_RAPID, e->m);
}

// The R level, bottom, return level and peck depth of the active cycle.
void ComputeCycleLevels(CycleExpansion* e, int code)
{
    const double initial = g_CannedCycle.initialLevel;
    const int heidenhain = g_DialectHeidenhain;
    const HeidenhainCycleParameters& h = g_HeidenhainCycleParameters;
    e->peck = heidenhain ? h.peckDepth : g_CannedCycle.peck;
    if (heidenhain && code >= HEIDENHAIN_CYCLE_FIRST) {
        e->g = h.setUpClearance + h.surface;
        e->f = h.depth + h.surface;
        e->m = h.secondSetUpClearance + h.surface;
        g_CannedCycle.peckReturnG83 = h.setUpClearance;
        g_CannedCycle.peckReturnG73 = h.setUpClearance;
    } else {
        if (heidenhain) {
            e->g = initial;
            e->f = e->g - h.clearance + h.holeBottom;
        } else if (g_CannedCycle.incrementalMode) {
            e->g = initial + g_CannedCycle.rPoint;
            e->f = e->g + g_CannedCycle.bottom;
        } else {
            e->g = g_CannedCycle.rPoint;
            e->f = g_CannedCycle.bottom;
        }
        const int r = g_CycleReturnToInitial;
        e->m = r == 1 ? initial : r == 2 ? g_CannedCycle.returnLevel : e->g;
    }
    if (g_CannedCycle.repeatCount >= 2) e->m = initial;
}

// The points of one hole at g_NcTargetPosition, coming from g_NcPreviousPosition.
void AppendHole(CycleExpansion* e, int code)
{
    const int a1 = g_PlaneAxis1, a2 = g_PlaneAxis2, n = g_PlaneNormalAxis;
    const double previousNormal = g_NcPreviousPosition.axis[n];
    if (g_NcPreviousPosition.axis[a1] != g_NcTargetPosition.axis[a1] ||
        g_NcPreviousPosition.axis[a2] != g_NcTargetPosition.axis[a2]) {
        Append(e, MOTION_RAPID, previousNormal);
    }
    if (g_CannedCycle.repeatCount == 0) return;
    if (previousNormal != e->g) Append(e, MOTION_RAPID, e->g);
    if (!g_DialectHeidenhain && code >= GCODE_CYCLE_FIRST && code <= GCODE_CYCLE_LAST &&
        g_CycleClearance[code - GCODE_CYCLE_FIRST] > 0.0) {
        Append(e, MOTION_RAPID, e->g - g_CycleClearance[code - GCODE_CYCLE_FIRST]);
    }
    AppendStroke(e, code);
    AppendReturn(e, code);
}

// Replaces the look-ahead arrays by empty ones of capacity entries; 0 (arrays kept) without memory.
int ReallocateLookaheadArrays(int capacity)
{
    int* kinds = (int*)std::calloc((size_t)capacity, sizeof(int));
    double* values = (double*)std::calloc((size_t)capacity, sizeof(double));
    double* plane = (double*)std::calloc(2 * (size_t)capacity, sizeof(double));
    if (kinds == nullptr || values == nullptr || plane == nullptr) {
        std::free(kinds);
        std::free(values);
        std::free(plane);
        return 0;
    }
    std::free(g_LookaheadKinds);
    std::free(g_LookaheadValues);
    std::free(g_LookaheadPlaneValues);
    g_LookaheadKinds = kinds;
    g_LookaheadValues = values;
    g_LookaheadPlaneValues = plane;
    g_LookaheadCapacity = capacity;
    return 1;
}

}  // namespace

int ExpandCannedCycle(int fill)
{
    const int code = g_CannedCycleCode;
    CycleExpansion e = {};
    e.fill = fill;
    e.limit = fill ? g_LookaheadCapacity : LOOKAHEAD_MAX_CAPACITY - CYCLE_POINT_MARGIN;
    e.lastFeed = -1;
    g_LookaheadCount = 0;
    if (fill && (g_LookaheadKinds == nullptr || g_LookaheadValues == nullptr || g_LookaheadPlaneValues == nullptr)) {
        return 0;
    }
    ComputeCycleLevels(&e, code);
    const int a1 = g_PlaneAxis1, a2 = g_PlaneAxis2;
    const int holes = g_CannedCycle.repeatCount > 1 ? g_CannedCycle.repeatCount : 1;
    for (int hole = 1;; ++hole) {
        e.lastFeed = -1;
        AppendHole(&e, code);
        if (hole >= holes || e.full || e.refused) break;
        for (int a : {a1, a2}) {
            const double step = g_NcTargetPosition.axis[a] - g_NcPreviousPosition.axis[a];
            g_NcPreviousPosition.axis[a] = g_NcTargetPosition.axis[a];
            g_NcTargetPosition.axis[a] += step;
            // Incremental words of later blocks add to the commanded position: it moves on with the
            // holes, so that they count from the last hole.
            g_NcCommandedPosition.axis[a] += step;
        }
        // The next hole starts where this one's return left the tool, not at the height before it.
        if (g_LookaheadCount > 0) g_NcPreviousPosition.axis[g_PlaneNormalAxis] = e.lastValue;
    }
    return !e.full && !e.refused;
}

int QueueCannedCyclePoints()
{
    const AxisPosition previous = g_NcPreviousPosition;
    const AxisPosition target = g_NcTargetPosition;
    const AxisPosition commanded = g_NcCommandedPosition;
    const double peckReturns[2] = {g_CannedCycle.peckReturnG73, g_CannedCycle.peckReturnG83};
    if (!ExpandCannedCycle(0)) {
        // More points than the arrays can hold (a cycle of many holes): the block is refused whole
        // rather than cut short.
        g_NcPreviousPosition = previous;
        g_NcTargetPosition = target;
        g_NcCommandedPosition = commanded;
        g_CannedCycle.peckReturnG73 = peckReturns[0];
        g_CannedCycle.peckReturnG83 = peckReturns[1];
        g_LookaheadCount = 0;
        RaiseWordRangeAlarm(0);
        return 0;
    }
    const int count = g_LookaheadCount;
    // Room for the points and the margin the peck loops keep, so that both passes end alike.
    if (count + CYCLE_POINT_MARGIN > g_LookaheadCapacity || g_LookaheadKinds == nullptr) {
        int capacity = count + CYCLE_POINT_MARGIN;
        if (capacity < LOOKAHEAD_INITIAL_CAPACITY) capacity = LOOKAHEAD_INITIAL_CAPACITY;
        if (capacity != g_LookaheadCapacity && !ReallocateLookaheadArrays(capacity)) {
            g_LookaheadCount = 0;
            return 0;
        }
    }
    // The second pass starts from the same inputs as the first.
    g_NcPreviousPosition = previous;
    g_NcTargetPosition = target;
    g_NcCommandedPosition = commanded;
    g_CannedCycle.peckReturnG73 = peckReturns[0];
    g_CannedCycle.peckReturnG83 = peckReturns[1];
    ExpandCannedCycle(1);
    return g_LookaheadCount;
}
