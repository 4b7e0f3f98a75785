// Cutter radius compensation geometry: ComputeRadiusCompensation, the element intersections, the
// outer-corner envelope points and the gouge list "alarm.txt".
#include "nc/radius_compensation.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "machine_setup/controller/controller_definition.h"
#include "nc/block_state.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarm_record.h"
#include "nc/nc_alarms.h"
#include "nc/nc_line_reader.h"
#include "nc/stop_blocks.h"
#include "nc/compensation_state.h"

// The element radius compensation produces, read by the calls below: previous and target are the
// offset start and end, kind and centre come from the block, and values holds the start direction
// [0..2], the end direction [3..5], the start and end radii [6] and [7], the sweep [8], the length
// [9] and the feed [10].
NcBlockSnapshot g_CompensationRecord = {};
// The first REVERSED_ARC_RECORDS reversed arcs of the run. g_ReversedArcCount keeps counting past
// that, so it gives the total while the array keeps only the earliest ones.
ReversedArc g_ReversedArcs[REVERSED_ARC_RECORDS];
int g_ReversedArcCount = 0;

namespace {

// Declared ahead because CompensateArc calls it and it is defined further down, next to ListGouge.
void NoteReversedArc(double offset, double radius);

const double kTwoPi = 2.0 * M_PI;

// Only the two rotary axes are copied; the plane and normal axes are set by the caller.
void CopyRotary(AxisPosition* to, const AxisPosition& from)
{
    to->axis[AXIS_ROTARY1] = from.axis[AXIS_ROTARY1];
    to->axis[AXIS_ROTARY2] = from.axis[AXIS_ROTARY2];
}

// A line element: offset by the left normal of length V (single precision steps as the controller).
void CompensateLine(int mode, double v)
{
    const int a1 = g_PlaneAxis1, a2 = g_PlaneAxis2, n = g_PlaneNormalAxis;
    NcBlockSnapshot& r = g_CompensationRecord;
    const AxisPosition& p = g_NcPreviousPosition;
    const AxisPosition& t = g_NcTargetPosition;
    // Mode 2 (cancel) does not offset. The line runs from where the last compensated element ended
    // in the plane back to the programmed target, taking the normal axis from the target and the
    // rotary axes from that element.
    if (mode == 2) {
        r.previous.axis[a1] = g_CompensationSnapshot.target.axis[a1];
        r.previous.axis[a2] = g_CompensationSnapshot.target.axis[a2];
        r.previous.axis[n] = t.axis[n];
        CopyRotary(&r.previous, g_CompensationSnapshot.target);
        r.target = t;
        return;
    }
    // The left normal scaled to V is (-k*d2, k*d1) with k = V / length. Example: a line along +X
    // of length 10 with V = 5 gives k = 0.5 and an offset of (0, 5). A negative V puts the offset
    // on the right.
    const float d1 = (float)(t.axis[a1] - p.axis[a1]);
    const float d2 = (float)(t.axis[a2] - p.axis[a2]);
    const float sum = d1 * d1 + d2 * d2;
    const double length = std::sqrt((double)sum);
    double o1 = 0.0, o2 = 0.0;  // a line without length in the plane has no offset direction
    if (length > 0.0) {
        const float k = (float)(v / length);
        o1 = (double)(float)(-k * d2);
        o2 = (double)(float)(k * d1);
    }
    r.previous = p;
    r.target = t;
    // Only the start mode (1) also shifts the start. In mode 0 the start stays the programmed
    // point and only the end is shifted.
    if (mode == 1) {
        r.previous.axis[a1] += o1;
        r.previous.axis[a2] += o2;
    }
    r.target.axis[a1] += o1;
    r.target.axis[a2] += o2;
}

// An arc element: the radius grows by V for a clockwise arc with the tool on the left. The record holds
// the whole arc the tool centre runs: its directions, radii, sweep and length.
void CompensateArc(int mode, double v)
{
    const int a1 = g_PlaneAxis1, a2 = g_PlaneAxis2;
    NcBlockSnapshot& r = g_CompensationRecord;
    // V is rounded to single precision. The sign is flipped for a counter-clockwise arc, so adding
    // the offset to a radius grows a clockwise arc and shrinks a counter-clockwise one.
    double offset = (double)(float)v;
    if (g_MotionKind == MOTION_ARC_CCW) offset = -offset;
    const double* u = g_ArcStartDirection;
    const double* e = g_ArcEndDirection;
    const double rs = g_ArcStartRadius, re = g_ArcEndRadius;
    r.previous = g_NcPreviousPosition;
    r.target = g_NcTargetPosition;
    double startRadius = rs;
    // The start is offset except in mode 0 and the end except in mode 2. So mode 1 offsets both
    // ends, mode 0 only the end and mode 2 only the start.
    if (mode != 0) {
        startRadius = offset + rs;
        r.previous.axis[a1] += offset * u[a1];
        r.previous.axis[a2] += offset * u[a2];
        // The feed is scaled only when the radius shrinks (offset below 0) to more than one input
        // unit and g_ConcaveArcFeedAdjust is 1. It uses the feed that ComputeRadiusCompensation
        // stored in values[10]. Example: rs = 10, offset -2, feed 1000 gives a start radius of 8
        // and a feed of 800.
        const double unit = g_InputIncrement > 0 ? 1.0 / g_InputIncrement : 0.0;
        if (std::fabs(startRadius) > unit && g_ConcaveArcFeedAdjust == 1 && offset < 0.0 && rs != 0.0) {
            const double feed = std::fabs(startRadius) * r.values[10] / rs;
            r.values[10] = feed < 0.0 ? 0.0 : feed;
        }
    }
    double endRadius = re;
    if (mode != 2) {
        endRadius = offset + re;
        r.target.axis[a1] += offset * e[a1];
        r.target.axis[a2] += offset * e[a2];
    }
    // The directions are stored unscaled; TurnToPoint and PlaceCompensatedArcEnd read them from
    // here.
    for (int k = 0; k < 3; ++k) {
        r.values[k] = u[k];
        r.values[3 + k] = e[k];
    }
    r.values[6] = startRadius;
    r.values[7] = endRadius;
    // This value is taken as the sweep: PlaceCompensatedArcEnd replaces it and scales the length
    // by it, and the cancel step below subtracts a turn from it.
    r.values[8] = g_FeedValues[1];
    // The programmed length (the mean radius times the sweep, or the wire's) in proportion to the radii.
    r.values[9] = rs + re != 0.0 ? g_ArcLength * (std::fabs(endRadius + startRadius) / (rs + re)) : 0.0;
    // A negative compensated radius means the offset turned the arc inside out. Example: a
    // counter-clockwise arc of radius 3 with V = 5 gives offset -5 and a start radius of -2. With
    // g_CheckReverseArc 1 this raises the alarm; otherwise it is recorded, except during the data
    // check.
    if (ToIntegerUnits(startRadius) < 0 || ToIntegerUnits(endRadius) < 0) {
        if (g_CheckReverseArc == 1) {
            REPLACE_NC_ALARM(NC_ALARM_RADIUS_OFFSET, 0);
        } else if (!g_DataCheckRunning) {
            NoteReversedArc(std::fabs(offset), std::fmin(std::fabs(rs), std::fabs(re)));
        }
    }
    // A cancel arc starts where the tool stands: at the end of the last compensated element, as a
    // cancel line does. Where that element meets it tangentially the two points agree up to rounding.
    const double* from = g_CompensationSnapshot.target.axis;
    // The start is moved only for a cancel arc of positive length that does not already start at
    // that point. Its sweep loses the turn from the old start to the tool's position, so a
    // positive turn shortens the arc.
    if (mode == 2 && r.values[9] > 0.0 && (from[a1] != r.previous.axis[a1] || from[a2] != r.previous.axis[a2])) {
        PlaceCompensatedArcEnd(&r, 0, from, r.values[8] - TurnToPoint(r, 0, from));
    }
}

// The z component of the plane cross product; it is positive when b lies counter-clockwise of a.
double Cross(double a1, double a2, double b1, double b2) { return a1 * b2 - a2 * b1; }

// Angle from s to x about the arc's turning sense; 2 pi when x points along s.
double TurnAngle(int kind, double s1, double s2, double x1, double x2, double radius)
{
    // Both vectors are taken to have length radius, so this is the cosine of the angle between
    // them, clamped against rounding. acos gives 0 to pi, and a point lying against the arc's
    // sense is moved to 2 pi minus that. Example: counter-clockwise, s = (1, 0), x = (0, -1),
    // radius 1 gives c = 0, cross -1 and an angle of 3 pi / 2.
    double c = (s1 * x1 + s2 * x2) / (radius * radius);
    c = c > 1.0 ? 1.0 : c < -1.0 ? -1.0 : c;
    if (c == 1.0) return kTwoPi;
    double angle = std::acos(c);
    const double cross = Cross(s1, s2, x1, x2);
    if ((kind == MOTION_ARC_CW && cross > 0.0) || (kind == MOTION_ARC_CCW && cross < 0.0)) angle = kTwoPi - angle;
    return angle;
}

int InUnitRange(double t) { return t >= 0.0 && t <= 1.0; }

// Keeps the candidates whose parameters on both elements lie in [0, 1]: a first one outside gives way
// to the second; none left gives code -1.
void KeepCandidatesInRange(PathIntersection* out)
{
    if (out->count <= 0) return;
    // The code is set to -1 only when nothing in range is left; the points of a rejected candidate
    // are overwritten by the second one's.
    if (!InUnitRange(out->onA[0]) || !InUnitRange(out->onB[0])) {
        if (out->count == 1) {
            out->code = -1;
            out->count = 0;
            return;
        }
        out->onA[0] = out->onA[1];
        out->onB[0] = out->onB[1];
        for (int k = 0; k < 3; ++k) {
            out->pointA[0][k] = out->pointA[1][k];
            out->pointB[0][k] = out->pointB[1][k];
        }
        out->count = 1;
        if (!InUnitRange(out->onA[0]) || !InUnitRange(out->onB[0])) {
            out->code = -1;
            out->count = 0;
        }
        return;
    }
    // A second candidate out of range is dropped and the first is kept as it is.
    if (out->count == 2 && (!InUnitRange(out->onA[1]) || !InUnitRange(out->onB[1]))) out->count = 1;
}

// The normal axis height at parameter c, interpolated from start to end, which follows a helix.
double ArcNormalAt(const PathElement* arc, double c, int n) { return (1.0 - c) * arc->start[n] + c * arc->end[n]; }

// Swaps the A and B sides of a result.
void SwapSides(PathIntersection* out)
{
    // IntersectLineArc computes with the line as A. This puts the sides back when the arc was the
    // caller's first element.
    for (int i = 0; i < 2; ++i) {
        const double t = out->onA[i];
        out->onA[i] = out->onB[i];
        out->onB[i] = t;
        for (int k = 0; k < 3; ++k) {
            const double p = out->pointA[i][k];
            out->pointA[i][k] = out->pointB[i][k];
            out->pointB[i][k] = p;
        }
    }
}

}  // namespace

void ComputeRadiusCompensation(int mode)
{
    // The feed is stored before CompensateArc, which may scale it, and the centre is copied for
    // lines too.
    NcBlockSnapshot& r = g_CompensationRecord;
    r.values[10] = g_FeedValues[0];
    r.kind = g_MotionKind;
    for (int k = 0; k < 3; ++k) r.centre[k] = g_ArcCentre[k];
    if (g_MotionKind == MOTION_ARC_CW || g_MotionKind == MOTION_ARC_CCW) {
        CompensateArc(mode, g_Compensation.value);
    } else {
        CompensateLine(mode, g_Compensation.value);
    }
    r.cutState = g_CutCodeState;
}

double TurnToPoint(const NcBlockSnapshot& element, int atEnd, const double* point)
{
    const int a1 = g_PlaneAxis1, a2 = g_PlaneAxis2;
    // Compares the point with the stored start or end direction. When that end's radius is
    // negative (reversed), PlaceCompensatedArcEnd stored the direction flipped, so the point's
    // vector is flipped too.
    const double* from = element.values + (atEnd ? 3 : 0);
    const double sign = element.values[atEnd ? 7 : 6] < 0.0 ? -1.0 : 1.0;
    const double x = sign * (point[a1] - element.centre[a1]), y = sign * (point[a2] - element.centre[a2]);
    // A signed angle in (-pi, pi], negated for a clockwise arc, so it is positive in the arc's
    // running sense. Example: counter-clockwise, direction (1, 0), point at centre + (0, 1) gives
    // pi / 2.
    const double turn = std::atan2(Cross(from[a1], from[a2], x, y), from[a1] * x + from[a2] * y);
    return element.kind == MOTION_ARC_CW ? -turn : turn;
}

void PlaceCompensatedArcEnd(NcBlockSnapshot* element, int atEnd, const double* point, double sweep)
{
    const int a1 = g_PlaneAxis1, a2 = g_PlaneAxis2;
    double* values = element->values;
    // Taken before the radius changes, so the length is scaled by the ratio of radius sum times
    // sweep. Example: radii 5 and 5, sweep 1, length 10; a new start at radius 5 with sweep 0.5
    // gives a length of 5.
    const double before = std::fabs(values[6] + values[7]) * values[8];
    double* direction = values + (atEnd ? 3 : 0);
    double& radius = values[atEnd ? 7 : 6];
    AxisPosition& end = atEnd ? element->target : element->previous;
    end.axis[a1] = point[a1];
    end.axis[a2] = point[a2];
    const double d1 = point[a1] - element->centre[a1], d2 = point[a2] - element->centre[a2];
    const double size = std::sqrt(d1 * d1 + d2 * d2);
    const double sign = radius < 0.0 ? -1.0 : 1.0;
    // A point on the centre keeps the old direction and gives a radius of 0.
    if (size > 0.0) {
        direction[a1] = sign * d1 / size;
        direction[a2] = sign * d2 / size;
    }
    // The radius keeps its sign, so a reversed arc stays reversed.
    radius = sign * size;
    values[8] = sweep;
    const double after = std::fabs(values[6] + values[7]) * sweep;
    values[9] = before > 0.0 ? values[9] * (after / before) : 0.0;  // an arc of no length stays without one
}

// The fraction of the sweep from the start to point. A zero radius gives -1, which lies outside
// [0, 1]. A point at the start gives 2 pi / sweep (4 for a quarter circle), so it is in range only
// on a full circle.
double ArcParameter(const PathElement* arc, const double* point, const int* axes)
{
    const int a1 = axes[0], a2 = axes[1];
    const double* c = arc->centre;
    const double radius = std::fabs(arc->radius);
    if (radius == 0.0) return -1.0;
    const double s1 = arc->start[a1] - c[a1], s2 = arc->start[a2] - c[a2];
    // Without a stored sweep, the arc's own sweep is the turn from its start to its end.
    const double sweep = arc->sweep > 0.0
                             ? arc->sweep
                             : TurnAngle(arc->kind, s1, s2, arc->end[a1] - c[a1], arc->end[a2] - c[a2], radius);
    return TurnAngle(arc->kind, s1, s2, point[a1] - c[a1], point[a2] - c[a2], radius) / sweep;
}

// Solves both lines in the plane with Cramer's rule. Example: A from (0, 0) to (2, 0) and B from
// (1, -1) to (1, 1) give h = 4, t = 0.5, the point (1, 0) and u = 0.5.
void IntersectLineLine(const PathElement* a, const PathElement* b, const int* axes, PathIntersection* out)
{
    const int a1 = axes[0], a2 = axes[1], n = axes[2];
    *out = PathIntersection{};
    const double da1 = a->end[a1] - a->start[a1], da2 = a->end[a2] - a->start[a2];
    const double db1 = b->end[a1] - b->start[a1], db2 = b->end[a2] - b->start[a2];
    const double h = db2 * da1 - db1 * da2;
    // Parallel or zero-length lines give code -2 and no candidate.
    if (h == 0.0) {
        out->code = -2;
        return;
    }
    const double t = ((b->start[a1] - a->start[a1]) * db2 - (b->start[a2] - a->start[a2]) * db1) / h;
    const double p1 = a->start[a1] + t * da1, p2 = a->start[a2] + t * da2;
    // u is taken from the larger component of B's direction, so a near-vertical or near-horizontal
    // B avoids dividing by a tiny step.
    const double u = std::fabs(db1) > std::fabs(db2) ? (p1 - b->start[a1]) / db1 : (p2 - b->start[a2]) / db2;
    out->count = 1;
    // The crossing of the extended lines is always filled; the code only tells whether it lies on
    // both segments.
    out->code = InUnitRange(t) && InUnitRange(u) ? 0 : -1;
    out->onA[0] = t;
    out->onB[0] = u;
    out->pointA[0][a1] = p1;
    out->pointA[0][a2] = p2;
    out->pointA[0][n] = a->start[n] + t * (a->end[n] - a->start[n]);
    for (int k = 0; k < 3; ++k) out->pointB[0][k] = b->start[k] + u * (b->end[k] - b->start[k]);
}

void IntersectLineArc(const PathElement* line, const PathElement* arc, const int* axes, int lineFirst,
                      PathIntersection* out)
{
    const int a1 = axes[0], a2 = axes[1], n = axes[2];
    *out = PathIntersection{};
    const double radius = std::fabs(arc->radius);
    const double d1 = line->end[a1] - line->start[a1], d2 = line->end[a2] - line->start[a2];
    const double dd = d1 * d1 + d2 * d2;
    // An arc of zero radius returns with no candidate and the code as cleared.
    if (radius == 0.0) return;
    if (dd == 0.0) {
        out->code = -2;
        return;
    }
    const double* c = arc->centre;
    // m projects the centre onto the line; foot is the squared distance from the centre to that
    // foot point. A line farther away than the radius has no candidate.
    const double m = ((c[a1] - line->start[a1]) * d1 + (c[a2] - line->start[a2]) * d2) / dd;
    const double f1 = line->start[a1] + m * d1, f2 = line->start[a2] + m * d2;
    const double foot = (c[a1] - f1) * (c[a1] - f1) + (c[a2] - f2) * (c[a2] - f2);
    if (radius * radius < foot) return;
    const double w = std::sqrt(radius * radius - foot);
    const double length = std::sqrt(dd);
    // The two crossings lie half a chord (w) before and after the foot point, the earlier one
    // along the line first. Example: a line from (0, 0) to (10, 0) and centre (5, 3), radius 5
    // give foot 9, w = 4 and t = 0.1 and 0.9.
    for (int side = -1; side <= 1; side += 2) {
        const double x1 = f1 + side * w * d1 / length, x2 = f2 + side * w * d2 / length;
        const double t = std::fabs(d1) > std::fabs(d2) ? (x1 - line->start[a1]) / d1 : (x2 - line->start[a2]) / d2;
        // Crossings off the line segment are dropped here, before their arc parameters are
        // computed.
        if (!InUnitRange(t)) continue;
        if (out->count == 1 && t == out->onA[0]) continue;  // a tangent: one point
        const int i = out->count++;
        out->onA[i] = t;
        out->pointA[i][a1] = out->pointB[i][a1] = x1;
        out->pointA[i][a2] = out->pointB[i][a2] = x2;
        out->pointA[i][n] = line->start[n] + t * (line->end[n] - line->start[n]);
    }
    if (out->count == 0) {
        out->code = -1;
        return;
    }
    // The arc side's parameter and height are filled only for points that survived the line check.
    for (int i = 0; i < out->count; ++i) {
        out->onB[i] = ArcParameter(arc, out->pointB[i], axes);
        out->pointB[i][n] = ArcNormalAt(arc, out->onB[i], n);
    }
    KeepCandidatesInRange(out);
    if (!lineFirst) SwapSides(out);
}

void IntersectArcArc(const PathElement* a, const PathElement* b, const int* axes, PathIntersection* out)
{
    const int a1 = axes[0], a2 = axes[1], n = axes[2];
    *out = PathIntersection{};
    const double ra = std::fabs(a->radius), rb = std::fabs(b->radius);
    if (ra == 0.0 || rb == 0.0) return;
    const double* ca = a->centre;
    const double* cb = b->centre;
    // Concentric circles give code -2.
    if (ca[a1] == cb[a1] && ca[a2] == cb[a2]) {
        out->code = -2;
        return;
    }
    const double dx = cb[a1] - ca[a1], dy = cb[a2] - ca[a2];
    const double d = std::sqrt(dx * dx + dy * dy);
    // Circles too far apart (d > ra + rb), or nested (ra squared < l squared), return with no
    // candidate.
    if (d > ra + rb) return;
    // l is the distance from A's centre to the chord's midpoint m along the centre line. p is the
    // unit normal of that line, and w is half the chord. Example: ca (0, 0), cb (8, 0), both radii
    // 5 give l = 4, w = 3 and the points (4, -3) and (4, 3).
    const double l = (ra * ra - rb * rb + d * d) / (2.0 * d);
    if (ra * ra < l * l) return;
    const double m1 = ca[a1] + dx * l / d, m2 = ca[a2] + dy * l / d;
    const double w = std::sqrt(ra * ra - l * l);
    const double p1 = (ca[a2] - cb[a2]) / d, p2 = (cb[a1] - ca[a1]) / d;
    out->count = w == 0.0 ? 1 : 2;
    for (int i = 0; i < out->count; ++i) {
        const double side = i == 0 ? -1.0 : 1.0;
        out->pointA[i][a1] = out->pointB[i][a1] = m1 + side * w * p1;
        out->pointA[i][a2] = out->pointB[i][a2] = m2 + side * w * p2;
        out->onA[i] = ArcParameter(a, out->pointA[i], axes);
        out->onB[i] = ArcParameter(b, out->pointB[i], axes);
        out->pointA[i][n] = ArcNormalAt(a, out->onA[i], n);
        out->pointB[i][n] = ArcNormalAt(b, out->onB[i], n);
    }
    KeepCandidatesInRange(out);
}

namespace {

// The length of an element in the plane: a line's, or an arc's radius times its sweep (its own where
// it holds one).
double PlaneLength(const PathElement* e, const int* axes)
{
    const int a1 = axes[0], a2 = axes[1];
    if (e->kind == MOTION_ARC_CW || e->kind == MOTION_ARC_CCW) {
        const double radius = std::fabs(e->radius);
        if (radius == 0.0) return 0.0;
        if (e->sweep > 0.0) return radius * e->sweep;
        const double* c = e->centre;
        return radius * TurnAngle(e->kind, e->start[a1] - c[a1], e->start[a2] - c[a2], e->end[a1] - c[a1],
                                  e->end[a2] - c[a2], radius);
    }
    return std::sqrt((e->end[a1] - e->start[a1]) * (e->end[a1] - e->start[a1]) +
                     (e->end[a2] - e->start[a2]) * (e->end[a2] - e->start[a2]));
}

}  // namespace

void ChooseCornerIntersection(const PathElement* a, const PathElement* b, const int* axes, PathIntersection* x)
{
    // With two candidates, the first is made the one leaving the least path: what is left of A
    // after the point plus what B runs before it. On a tie the order stays. Example: la = lb = 10,
    // (0.2, 0.8) gives 16 and (0.9, 0.1) gives 2, so they swap.
    if (x->count < 2) return;
    const double la = PlaneLength(a, axes), lb = PlaneLength(b, axes);
    const double first = (1.0 - x->onA[0]) * la + x->onB[0] * lb;
    const double second = (1.0 - x->onA[1]) * la + x->onB[1] * lb;
    if (!(second < first)) return;
    std::swap(x->onA[0], x->onA[1]);
    std::swap(x->onB[0], x->onB[1]);
    for (int k = 0; k < 3; ++k) {
        std::swap(x->pointA[0][k], x->pointA[1][k]);
        std::swap(x->pointB[0][k], x->pointB[1][k]);
    }
}

void IntersectPathElements(const PathElement* a, const PathElement* b, const int* axes, PathIntersection* out)
{
    const int arcA = a->kind == MOTION_ARC_CW || a->kind == MOTION_ARC_CCW;
    const int arcB = b->kind == MOTION_ARC_CW || b->kind == MOTION_ARC_CCW;
    // IntersectLineArc always takes the line first; its flag tells it whether to swap the sides
    // back.
    if (!arcA && !arcB)
        IntersectLineLine(a, b, axes, out);
    else if (!arcA)
        IntersectLineArc(a, b, axes, 1, out);
    else if (!arcB)
        IntersectLineArc(b, a, axes, 0, out);
    else
        IntersectArcArc(a, b, axes, out);
    // An arc of more than one turn (a helix) passes over each point of its circle once a turn; at the
    // corner its end meets the next element, so a point on it lies in its last turn. The parameters
    // measured from the start lie in its first.
    if (arcA && a->sweep > kTwoPi) {
        // Moves each A parameter into the arc's last turn. Example: sweep 5 pi, onA 0.1 gives an
        // angle of pi / 2, floor(4.5 pi / 2 pi) = 2, a new angle of 4.5 pi and onA 0.9.
        for (int i = 0; i < out->count; ++i) {
            const double angle = out->onA[i] * a->sweep;
            out->onA[i] = (angle + kTwoPi * std::floor((a->sweep - angle) / kTwoPi)) / a->sweep;
            out->pointA[i][axes[2]] = ArcNormalAt(a, out->onA[i], axes[2]);
        }
    }
}

// Points that outline the tool's path around corner from start to end at distance radius, with end
// last; returns 1 to 3. Ends closer than 0.001 (summed over both plane axes), a zero radius or a
// zero turn give end alone.
int ComputeArcEnvelopePoints(int kind, const double* start, const double* end, const double* corner, double radius,
                             const int* axes, double points[3][3])
{
    const int a1 = axes[0], a2 = axes[1], n = axes[2];
    int count = 0;
    const double s1 = start[a1] - corner[a1], s2 = start[a2] - corner[a2];
    const double e1 = end[a1] - corner[a1], e2 = end[a2] - corner[a2];
    const int close = std::fabs(start[a1] - end[a1]) + std::fabs(start[a2] - end[a2]) < 0.001;
    double c = radius != 0.0 ? (s1 * e1 + s2 * e2) / (radius * radius) : 1.0;
    if (c > 1.0) c = 1.0;
    if (!close && c != 1.0) {
        double m = std::acos(c < -1.0 ? -1.0 : c);
        const double cross = Cross(s1, s2, e1, e2);
        if ((kind == MOTION_ARC_CCW && cross < 0.0) || (kind == MOTION_ARC_CW && cross > 0.0)) m = kTwoPi - m;
        // ts and te are the radial vectors turned a quarter turn in the arc's sense: the tangents
        // at start and end, of length radius.
        const double ts1 = kind == MOTION_ARC_CW ? s2 : -s2, ts2 = kind == MOTION_ARC_CW ? -s1 : s1;
        const double te1 = kind == MOTION_ARC_CW ? e2 : -e2, te2 = kind == MOTION_ARC_CW ? -e1 : e1;
        // Up to a quarter turn, one point where the two tangents meet, tan(m/2) radii along ts; a
        // quarter turn gives start + ts, the square's corner. A wider turn gives two points, one
        // radius out along each tangent; the second is dropped when it equals the first.
        if (m <= M_PI / 2.0) {
            const double q = std::tan(m / 2.0);
            points[count][a1] = start[a1] + q * ts1;
            points[count][a2] = start[a2] + q * ts2;
            points[count++][n] = start[n];
        } else {
            points[count][a1] = start[a1] + ts1;
            points[count][a2] = start[a2] + ts2;
            points[count++][n] = start[n];
            const double x1 = end[a1] - te1, x2 = end[a2] - te2;
            if (x1 != points[0][a1] || x2 != points[0][a2]) {
                points[count][a1] = x1;
                points[count][a2] = x2;
                points[count++][n] = end[n];
            }
        }
    }
    for (int k = 0; k < 3; ++k) points[count][k] = end[k];
    return count + 1;
}

namespace {

// Creates "alarm.txt" with its header when it is not open yet.
void OpenAlarmList()
{
    // The header is written only when the file is created. A failed open leaves the handle null,
    // so a later call tries again.
    if (g_AlarmListFile != nullptr) return;
    g_AlarmListFile = std::fopen(kAlarmListFileName, "w");
    if (g_AlarmListFile != nullptr) std::fputs("<<< ALARM INFORMATION >>>\n--------------", g_AlarmListFile);
}

}  // namespace

namespace {

// A gouge of the check under title ("INTERFERENCE", "REVERSE ARC") at the NC line just read.
void ListGouge(const char* title, const char* line)
{
    // The file is used only when g_RadiusCheckList is above 0. The gouge count and the run flag
    // are raised in every case.
    if (g_RadiusCheckList > 0) OpenAlarmList();
    if (g_RadiusCheckList > 0 && g_AlarmListFile != nullptr) {
        std::fprintf(g_AlarmListFile, "\n%s IN RADIUS(%.3f) OFFSET\n", title, g_Compensation.value);
        std::fprintf(g_AlarmListFile, "%d:%s", g_NcLineNumber, line != nullptr ? line : "");
        // Counted as listed only once it is in the file (a full disk takes nothing): the run's record
        // then says that the list cannot be written.
        if (std::fflush(g_AlarmListFile) == 0 && !std::ferror(g_AlarmListFile)) ++g_AlarmListGouges;
    }
    ++g_RadiusOffsetGouges;
    StoreRunFlag(g_RadiusOffsetAlarm, 1);
}

// An arc the tool runs inside out: kept for the run's end (once per line), and a gouge of the check.
void NoteReversedArc(double offset, double radius)
{
    // n is the number of records stored. A second reversed arc on the line of the last stored
    // record is ignored completely: not counted, stored or listed.
    const int n = g_ReversedArcCount < REVERSED_ARC_RECORDS ? g_ReversedArcCount : REVERSED_ARC_RECORDS;
    if (n > 0 && g_ReversedArcs[n - 1].line == g_NcLineNumber) return;
    if (g_ReversedArcCount < REVERSED_ARC_RECORDS)
        g_ReversedArcs[g_ReversedArcCount] = {g_NcLineNumber, offset, radius};
    ++g_ReversedArcCount;
    // Listed as a gouge only while the radius check is enabled; the record above is kept either
    // way.
    if (g_RadiusCheckEnabled) ListGouge("REVERSE ARC", g_NcLineBuffer);
}

}  // namespace

void ListRadiusOffsetGouge(const char* line) { ListGouge("INTERFERENCE", line); }

const char* FormatReversedArc(const ReversedArc& record, int english, char* out, int size)
{
    // snprintf cuts the text to fit size bytes; english selects the English text over the Japanese
    // one. Returns out, so the call can be used inline.
    std::snprintf(out, (size_t)size,
                  english ? "Reversed arc: the radius offset %.3f is larger than the arc's radius %.3f, the "
                            "cutter gouges the contour (CHECK REVERSE ARC= YES stops the run here)"
                          : "円弧が反転: 工具径補正量%.3fが円弧の半径%.3fより大きく、輪郭に食い込みます"
                            "(CHECK REVERSE ARC= YESでここで停止します)",
                  record.offset, record.radius);
    return out;
}

void ListLookaheadEnd(const char* line)
{
    // Opens the list whatever g_RadiusCheckList is, unlike ListGouge, and does not count toward
    // g_AlarmListGouges or the gouge count.
    OpenAlarmList();
    if (g_AlarmListFile == nullptr) return;
    std::fprintf(g_AlarmListFile,
                 "\nRADIUS OFFSET CANNOT LOOK PAST THIS LINE (MORE THAN %d BLOCKS WITHOUT A MOVE IN THE PLANE)\n",
                 NORMAL_AXIS_QUEUE_SIZE);
    std::fprintf(g_AlarmListFile, "%d:%s", g_NcLineNumber, line != nullptr ? line : "");
    std::fflush(g_AlarmListFile);
}
