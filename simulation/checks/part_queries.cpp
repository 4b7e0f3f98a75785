// Part model and check-setting questions shared by the head and holder checks.
#include "simulation/checks/part_queries.h"

#include "machine_setup/settings/display_settings.h"

namespace {

int FindAnyFacet(const FacetBoxEntry*, void*) { return 1; }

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

int IsToolGroupOn() { return IsPairPartOn(PAIR_PART_TOOL); }
int IsArborGroupOn() { return IsPairPartOn(PAIR_PART_ARBOR); }
int IsHeadGroupOn() { return IsPairPartOn(PAIR_PART_HEAD); }
int IsHead1GroupOn() { return IsPairPartOn(PAIR_PART_HEAD1); }
int IsHead2GroupOn() { return IsPairPartOn(PAIR_PART_HEAD2); }
