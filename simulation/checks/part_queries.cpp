// Part model and check-setting questions shared by the head and holder checks.
#include "simulation/checks/part_queries.h"

#include <algorithm>
#include <cmath>

#include "machine_setup/settings/display_settings.h"
#include "simulation/kernel/contact_depth.h"
#include "work_model/hit_tests.h"

namespace {

int FindAnyFacet(const FacetBoxEntry*, void*) { return 1; }

// Signed distance of p from a unit plane.
double DistanceFromPlane(const double plane[4], const double p[3])
{
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

}  // namespace

int IsStrictlyInsideFreeBox(const double boxMin[3], const double boxMax[3], const ModelFreeBox& free)
{
    for (int k = 0; k < 3; ++k) {
        if (!(boxMax[k] < free.high[k] && boxMin[k] > free.low[k])) return 0;
    }
    return 1;
}

int HasFacetMeetingBox(const MachinePartMesh* mesh, const double low[3], const double high[3])
{
    if (mesh->tree.nodeCount > 0) return VisitFacetsMeetingBox(&mesh->tree, nullptr, low, high, FindAnyFacet, nullptr);
    if (mesh->planes == nullptr) return mesh->count > 0;  // no boxes to ask: the facets are tested
    for (int f = 0; f < mesh->count; ++f) {
        if (DoBoxesMeet(mesh->planes[f].boxMin, mesh->planes[f].boxMax, low, high)) return 1;
    }
    return 0;
}

int LiesNearTriangleEdge(const double triangle[9], const double p[3])
{
    for (int edge = 0; edge < 3; edge++) {
        const double* a = triangle + 3 * edge;
        const double* b = triangle + 3 * ((edge + 1) % 3);
        double ab[3], ap[3];
        double length2 = 0.0, along = 0.0;
        for (int k = 0; k < 3; k++) {
            ab[k] = b[k] - a[k];
            ap[k] = p[k] - a[k];
            length2 += ab[k] * ab[k];
            along += ab[k] * ap[k];
        }
        const double t = length2 > 0.0 ? std::min(std::max(along / length2, 0.0), 1.0) : 0.0;
        double distance2 = 0.0;
        for (int k = 0; k < 3; k++) {
            const double d = ap[k] - t * ab[k];
            distance2 += d * d;
        }
        if (distance2 <= kContactDepth * kContactDepth) return 1;
    }
    return 0;
}

int SegmentPiercesFacet(const FacetVertices* facet, const FacetPlane* facetPlane, const double start[3],
                        const double end[3], const double* next, bool axisTest)
{
    // In-plane coordinates of a facet perpendicular to X, Y, Z (as IntersectSegmentTriangle takes them).
    static const int firstAxes[3] = {1, 2, 0};
    static const int secondAxes[3] = {2, 0, 1};
    const double* plane = facetPlane->plane;
    const int code = facetPlane->axisCode;
    const bool onAxis = axisTest && code >= 0 && code <= 2;
    const double fromStart = DistanceFromPlane(plane, start);
    if (!(std::fabs(fromStart) > kContactDepth)) return 0;
    const double fromEnd = DistanceFromPlane(plane, end);
    if (!(std::fabs(fromEnd) > kContactDepth)) {
        if (next == nullptr) return 0;
        const double fromNext = DistanceFromPlane(plane, next);
        if (!(std::fabs(fromNext) > kContactDepth) || (fromNext > 0.0) == (fromStart > 0.0)) return 0;
        const int inside = onAxis ? TestPointInTriangle2D(facet->vertices, end, firstAxes[code], secondAxes[code])
                                  : TestPointInTriangle3D(facet->vertices, end);
        return inside > 0 && !LiesNearTriangleEdge(facet->vertices, end);
    }
    if ((fromEnd > 0.0) == (fromStart > 0.0)) return 0;
    double hit[3];
    const int inside =
        onAxis ? IntersectSegmentAxisPlane(plane, facet, code, firstAxes[code], secondAxes[code], start, end, hit)
               : IntersectSegmentPlane(plane, facet, start, end, hit);
    return inside > 0 && !LiesNearTriangleEdge(facet->vertices, hit);
}

int IsToolGroupOn() { return IsPairPartOn(PAIR_PART_TOOL); }
int IsArborGroupOn() { return IsPairPartOn(PAIR_PART_ARBOR); }
int IsHeadGroupOn() { return IsPairPartOn(PAIR_PART_HEAD); }
int IsHead1GroupOn() { return IsPairPartOn(PAIR_PART_HEAD1); }
int IsHead2GroupOn() { return IsPairPartOn(PAIR_PART_HEAD2); }
