// What the head and holder checks ask of a loaded part model and of the check settings: whether a box
// lies strictly inside a basic model's free box, whether any facet's box meets a box, whether a path of
// a moving part pierces a facet or only touches it, and whether any pair setting of a part group is on.
#pragma once
#include "machine_setup/machine/machine_models.h"

// Inside on every side, touching not allowed.
int IsStrictlyInsideFreeBox(const double boxMin[3], const double boxMax[3], const ModelFreeBox& free);
// 1 when the box of some facet of mesh meets the box low .. high (touching counts).
int HasFacetMeetingBox(const MachinePartMesh* mesh, const double low[3], const double high[3]);

// Whether point p lies within kContactDepth (simulation/kernel/contact_depth.h) of an edge of the
// triangle (three points).
int LiesNearTriangleEdge(const double triangle[9], const double p[3]);

// 1 when the segment start-end of a moving part's path (a generator of the tool's surface, an edge of
// a head triangle) pierces the facet: it crosses the facet's plane between points more than
// kContactDepth off it on either side, or it ends on the plane (within kContactDepth) where the
// path's next point `next` lies on the other side, at a point of the facet that does not lie within
// kContactDepth of the facet's edges. A segment that starts on the plane is left to the one that ends
// there (null next: the path ends); a path that only reaches the plane and turns back, ends on it or
// runs in it, or crosses the plane on the facet's edge, touches the part, which is no interference.
// Otherwise the test is IntersectSegmentTriangle's for the facet's axis code (axisTest), else
// IntersectSegmentPlane's.
int SegmentPiercesFacet(const FacetVertices* facet, const FacetPlane* facetPlane, const double start[3],
                        const double end[3], const double* next, bool axisTest);

// Whether one of the group's pair settings is above 0: the tool body (TOOL), the holder (ARBOR), and
// the heads HEAD, HEAD1, HEAD2.
int IsToolGroupOn();
int IsArborGroupOn();
int IsHeadGroupOn();
int IsHead1GroupOn();
int IsHead2GroupOn();
