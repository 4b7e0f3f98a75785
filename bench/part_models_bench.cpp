// The machine part models on the paths the interference checks take: a triangle tested edge by edge
// against every facet of a part mesh, head model points carried through the machine position, and the
// split of a basic model into regions when a machine definition is read.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/part_transforms.h"
#include "work_model/stl/facet_tables.h"
#include "work_model/hit_tests.h"

namespace {

// A closed sphere of triangles (rings x segments quads) around centre.
std::vector<FacetVertices> MakeSphere(const double centre[3], double radius, int rings, int segments)
{
    const double pi = 3.14159265358979323846;
    // Maps a ring and segment index to a point: theta runs from 0 to pi over the rings and phi
    // from 0 to 2 pi over the segments, so segment index segments gives the same point as segment
    // 0 and closes each ring.
    auto point = [&](int ring, int segment, double* out) {
        double theta = pi * ring / rings, phi = 2 * pi * segment / segments;
        out[0] = centre[0] + radius * std::sin(theta) * std::cos(phi);
        out[1] = centre[1] + radius * std::sin(theta) * std::sin(phi);
        out[2] = centre[2] + radius * std::cos(theta);
    };
    std::vector<FacetVertices> facets;
    // Each grid quad is split into two triangles, a and b, giving 2 x rings x segments facets; for
    // example, 40 x 80 gives 6,400.
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            FacetVertices a = {}, b = {};
            point(r, s, a.vertices);
            point(r + 1, s, a.vertices + 3);
            point(r + 1, s + 1, a.vertices + 6);
            point(r, s, b.vertices);
            point(r + 1, s + 1, b.vertices + 3);
            point(r, s + 1, b.vertices + 6);
            facets.push_back(a);
            facets.push_back(b);
        }
    }
    return facets;
}

void BM_TriangleAgainstPartMesh(benchmark::State& state)
{
    const double centre[3] = {0, 0, 0};
    std::vector<FacetVertices> facets = MakeSphere(centre, 50.0, 40, 80);
    // One plane entry per facet, paired with its facet by index.
    std::vector<FacetPlane> planes(facets.size());
    BuildFacetPlaneTable(static_cast<int>(facets.size()), facets.data(), planes.data());
    // The sort reorders facets and planes together, which keeps facets[f] and planes[f] paired for
    // the loop below.
    SortFacetsByTopChunked(static_cast<int>(facets.size()), facets.data(), planes.data());
    // The triangle's corners lie at about 46.1, 56.1 and 51.5 from the centre, so the triangle
    // spans the radius-50 surface.
    const double probe[9] = {45, 1, 10, 55, 2, 11, 50, -3, 12};  // crosses the surface
    for (auto _ : state) {
        int hits = 0;
        // Every facet is tested on each iteration, with no early exit; summing the hits and
        // passing them to DoNotOptimize keeps the calls from being dropped.
        for (size_t f = 0; f < facets.size(); ++f) hits += IntersectSegmentTriangle(&facets[f], &planes[f], probe);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(facets.size()));
}
BENCHMARK(BM_TriangleAgainstPartMesh);

void BM_HeadModelPointsOnMixMachine(benchmark::State& state)
{
    // Machine state is set directly after a reset: a mix machine whose first rotary uses axis 1
    // with cross axes 2 and 0, plus head and table offsets.
    ResetMachineDefinition();
    g_MachineKind = MACHINE_MIX;
    g_Rotary1Axis = 1;
    g_Rotary1CrossAxes[0] = 2;
    g_Rotary1CrossAxes[1] = 0;
    g_HeadPosition[2] = 150.0;
    g_TablePosition[0] = 20.0;
    // Stored as cosine and sine pairs, for angles of 0.3 and 1.1 radians.
    g_RotaryCosSin[0] = std::cos(0.3);
    g_RotaryCosSin[1] = std::sin(0.3);
    g_RotaryCosSin[2] = std::cos(1.1);
    g_RotaryCosSin[3] = std::sin(1.1);
    const double centre[3] = {0, 0, 200};
    // A head of radius 80 centred at Z 200, with 20 x 40 quads, gives 1,600 facets, so each
    // iteration transforms 4,800 points.
    std::vector<FacetVertices> head = MakeSphere(centre, 80.0, 20, 40);
    const double position[3] = {10, 20, 30};
    for (auto _ : state) {
        double sum = 0.0;
        for (const FacetVertices& f : head) {
            for (int v = 0; v < 3; ++v) {
                double moved[3];
                TransformHead1ModelPoint(position, f.vertices + 3 * v, moved);
                // Summing the moved Z values keeps every transform's result in use.
                sum += moved[2];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(head.size()) * 3);
}
BENCHMARK(BM_HeadModelPointsOnMixMachine);

void BM_SplitBasicModelIntoRegions(benchmark::State& state)
{
    const double centre[3] = {0, 0, 0};
    // Radius 500 with 100 x 200 quads gives 40,000 facets.
    std::vector<FacetVertices> room = MakeSphere(centre, 500.0, 100, 200);
    const double point[3] = {0, 0, 0};
    double low[3], high[3];
    // The box around the origin is computed once, outside the timed loop, and each split then
    // reuses it.
    ComputeModelBoxAroundPoint(static_cast<int>(room.size()), room.data(), point, low, high);
    for (auto _ : state) {
        SplitBasicModelIntoRegions(static_cast<int>(room.size()), room.data(), low, high);
        benchmark::DoNotOptimize(g_BasicMeshes[0].count);
    }
    // Called once, after the last timed split.
    FreeBasicModels();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(room.size()));
}
BENCHMARK(BM_SplitBasicModelIntoRegions);

}  // namespace
