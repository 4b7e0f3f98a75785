// Part model and check-setting questions shared by the head and holder checks.
#include "simulation/checks/part_queries.h"

#include <initializer_list>

#include "machine_setup/settings/display_settings.h"

namespace {

int FindAnyFacet(const FacetBoxEntry*, void*)
{
    return 1;
}

int AnyAbove0(std::initializer_list<int> settings)
{
    for (int s : settings) {
        if (s > 0) return 1;
    }
    return 0;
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

int IsToolGroupOn()
{
    return AnyAbove0({g_CheckToolVice, g_CheckToolTable2, g_CheckToolTable1, g_CheckToolTable, g_CheckToolBasic});
}

int IsArborGroupOn()
{
    return AnyAbove0({g_CheckArborVice, g_CheckArborTable2, g_CheckArborTable1, g_CheckArborTable, g_CheckArborBasic});
}

int IsHeadGroupOn()
{
    return AnyAbove0({g_CheckHeadWork, g_CheckHeadVice, g_CheckHeadTable2, g_CheckHeadTable1, g_CheckHeadTable,
                      g_CheckHeadBasic});
}

int IsHead1GroupOn()
{
    return AnyAbove0({g_CheckHead1Work, g_CheckHead1Vice, g_CheckHead1Table1, g_CheckHead1Table, g_CheckHead1Basic});
}

int IsHead2GroupOn()
{
    return AnyAbove0({g_CheckHead2Work, g_CheckHead2Vice, g_CheckHead2Table, g_CheckHead2Basic});
}
