// The mesh-tool cut: a ball-shaped STL tool body (a UV sphere of 576 facets, D10) stepped along a
// row of a box work at pitch 0.1, half its diameter deep. Per position: every facet placed and
// rasterised into the three families, the lists cleaned and subtracted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine_setup_state.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_body.h"
#include "machine_setup/tools/tool_profile.h"
#include "nc/interpreter_state.h"
#include "platform/ui/shell_services.h"
#include "simulation/check_flags.h"
#include "simulation/kernel/cutting.h"
#include "simulation/kernel/mesh_tool_cut.h"
#include "tests/origin_box_work.h"
#include "work_model/direction_blocks.h"

namespace {

// A UV sphere of radius r whose lowest point is the origin: 24 sectors, 12 stacks.
std::vector<double> MakeSphereBody(double r)
{
    // Each facet is 12 doubles, a zero normal then three corners, so 24 sectors x 12 stacks x 2
    // triangles gives 576 facets and the count below is size / 12.
    const int sectors = 24, stacks = 12;
    const double pi = 3.14159265358979323846;
    auto point = [&](int stack, int sector, double out[3]) {
        // phi runs from 0 at the bottom pole to pi at the top; z = r - r cos(phi) puts stack 0 at
        // z 0 and stack 12 at z 2r, e.g. r 5 at stack 6 (phi pi/2) gives z 5 and radius 5.
        const double phi = pi * stack / stacks, theta = 2 * pi * sector / sectors;
        out[0] = r * std::sin(phi) * std::cos(theta);
        out[1] = r * std::sin(phi) * std::sin(theta);
        out[2] = r - r * std::cos(phi);
    };
    std::vector<double> facets;
    auto add = [&](const double* a, const double* b, const double* c) {
        facets.insert(facets.end(), {0, 0, 0});
        for (const double* v : {a, b, c}) facets.insert(facets.end(), v, v + 3);
    };
    for (int i = 0; i < stacks; i++)
        for (int j = 0; j < sectors; j++) {
            double p00[3], p01[3], p10[3], p11[3];
            point(i, j, p00);
            point(i, j + 1, p01);
            point(i + 1, j, p10);
            point(i + 1, j + 1, p11);
            add(p00, p10, p11);
            add(p00, p11, p01);
        }
    return facets;
}

void BM_MeshToolBallD10Row(benchmark::State& state)
{
    WorkModel work{};
    const double size[3] = {100, 40, 30};
    if (!BuildOriginBoxWork(&work, size, 0.1)) {
        state.SkipWithError("no work");
        return;
    }
    PrepareWorkForCutting(&work);
    ToolRecord tool{};
    tool.defined = 1;
    tool.type = TOOL_STL;
    tool.diameter = 10;
    tool.cuttingLength = 30;
    tool.readCuttingLength = 30;
    MakeCuttingToolCurrent(1, &tool, nullptr, nullptr, 3);
    std::vector<double> facets = MakeSphereBody(5.0);
    // The globals point into `facets`, so the vector has to live until they are cleared after the
    // loop.
    g_ToolBodyFacets = facets.data();
    g_ToolBodyFacetCount = int(facets.size() / 12);
    // The body's XY box is the sphere's radius 5 on each side of the axis.
    g_ToolBodyBox[0][0] = g_ToolBodyBox[0][1] = -5.0;
    g_ToolBodyBox[1][0] = g_ToolBodyBox[1][1] = 5.0;
    g_ToolLength = 0.0;
    g_MachineKind = MACHINE_NONE;
    g_RotaryCosSin[0] = g_RotaryCosSin[2] = 1.0;
    g_RotaryCosSin[1] = g_RotaryCosSin[3] = 0.0;
    g_WorkDefined = 1;
    g_WorkState = 0;
    g_CutCodeState = 1;
    g_MotionKind = 1;
    const double up[3] = {0, 0, 1};
    // The tip walks X 8 .. 92 in steps of 0.1 and then starts again, so the ball's side reaches X
    // 3 .. 97 at most; passes after the first go over the row already cut.
    double x = 8.0;
    for (auto _ : state) {
        // Z 25 on the 30-high box puts the ball 5 deep, half its diameter.
        const double tip[3] = {x, 20.03, 25.0};
        for (int k = 0; k < 3; k++) g_MachinePosition.axis[k] = tip[k];
        // The removed volume and the check flags are reset for each position so they do not add up
        // over the iterations.
        g_MoveRemovedVolume = 0.0;
        ClearCheckFlags();
        SetCutColourAndTag(7);
        CutWorkAlongMove(&work, tip, up);
        x += 0.1;
        if (x > 92.0) x = 8.0;
    }
    state.counters["positions/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The mesh cut lists are freed before the work model itself is destroyed.
    FreeMeshCutListArrays(&work);
    g_ToolBodyFacets = nullptr;
    g_ToolBodyFacetCount = 0;
    DestroyWorkModel(&work);
}
BENCHMARK(BM_MeshToolBallD10Row)->Unit(benchmark::kMicrosecond);

}  // namespace
