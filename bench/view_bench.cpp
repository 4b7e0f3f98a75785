// The view's per-frame work: projecting model points (picking projects every candidate point), one
// frame of the renderer replaying its lists, and compiling a revolved tool into its list. The GL
// calls go to a table that only counts them, so the figures are the view's own cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/repaint_requests.h"
#include "view/display_lists.h"
#include "view/scene_materials.h"
#include "view/scene_rendering.h"
#include "view/view_camera.h"
#include "work_model/work_model.h"

namespace {

// Every entry of the counting table adds to this one total, and it is never reset, so each
// benchmark that reads it must take the calls of every frame or build it ran into account.
long g_GlCallCount = 0;

// The entries are given by position, so their order and signatures must match the fields of
// UiGlCalls one for one. The two entries with a result return 1, so callers that ask for a value
// get a nonzero one.
const UiGlCalls* CountingGl()
{
    // Being static, the table is built on the first call and outlives it, so the pointer handed to
    // SetUiGlCalls stays valid for the whole run.
    static const UiGlCalls table = {
        [](int) -> unsigned {
            ++g_GlCallCount;
            return 1u;
        },
        [](unsigned, int) { ++g_GlCallCount; },
        [](unsigned) -> int {
            ++g_GlCallCount;
            return 1;
        },
        [](unsigned, unsigned) { ++g_GlCallCount; },
        []() { ++g_GlCallCount; },
        [](unsigned) { ++g_GlCallCount; },
        [](unsigned) { ++g_GlCallCount; },
        []() { ++g_GlCallCount; },
        [](double, double, double) { ++g_GlCallCount; },
        [](double, double, double) { ++g_GlCallCount; },
        [](const float*) { ++g_GlCallCount; },
        [](unsigned, unsigned, const float*) { ++g_GlCallCount; },
        [](unsigned, unsigned, const float*) { ++g_GlCallCount; },
        [](float) { ++g_GlCallCount; },
        [](float) { ++g_GlCallCount; },
        [](unsigned) { ++g_GlCallCount; },
        [](unsigned) { ++g_GlCallCount; },
        [](unsigned, unsigned) { ++g_GlCallCount; },
        [](unsigned) { ++g_GlCallCount; },
        [](float, float, float, float) { ++g_GlCallCount; },
        [](unsigned) { ++g_GlCallCount; },
        [](int, int, int, int) { ++g_GlCallCount; },
        [](unsigned) { ++g_GlCallCount; },
        []() { ++g_GlCallCount; },
        []() { ++g_GlCallCount; },
        []() { ++g_GlCallCount; },
        [](double, double, double) { ++g_GlCallCount; },
        [](double, double, double, double) { ++g_GlCallCount; },
        [](double, double, double) { ++g_GlCallCount; },
        [](double, double, double, double, double, double) { ++g_GlCallCount; },
        [](double, double, double, double) { ++g_GlCallCount; },
        [](unsigned) { ++g_GlCallCount; },
        [](int, int, int, int, unsigned, unsigned, void*) { ++g_GlCallCount; },
        []() { ++g_GlCallCount; },
        [](int, unsigned short) { ++g_GlCallCount; },
    };
    return &table;
}

void BM_ProjectToScreen(benchmark::State& state)
{
    SetViewAreaSize(800, 600);
    // The argument, 0 or 1, gives the two registered cases: without and with perspective.
    g_Perspective = static_cast<int>(state.range(0));
    g_AxisDirection = 11;
    g_ViewAngleA = 315.0;
    g_ViewAngleB = 45.0;
    // Called after the angles are set, so the rotation it updates uses 315 and 45 degrees.
    UpdateViewRotationCosSin();
    std::vector<double> points(3 * 1024);
    // The values sin(i) x 200 lie within plus or minus 200 and are the same on every run, so the
    // two cases project identical points.
    for (size_t i = 0; i < points.size(); ++i) points[i] = std::sin(static_cast<double>(i)) * 200.0;
    double sum = 0.0;
    for (auto _ : state) {
        // The step of 3 takes one x, y, z triple at a time, so each iteration projects 1024
        // points, the count given to SetItemsProcessed.
        for (size_t i = 0; i < points.size(); i += 3) {
            double depth = 0, x = 0, y = 0;
            ProjectToScreen(&points[i], &depth, &x, &y);
            sum += x + y + depth;
        }
    }
    // Summing the outputs and passing the sum here keeps the optimiser from dropping projections
    // whose results are never used.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_ProjectToScreen)->Arg(0)->Arg(1);

// One frame of a TABLE machine whose lists are all built: replay and transforms only.
void BM_RenderSceneReplay(benchmark::State& state)
{
    SetUiGlCalls(CountingGl());
    g_MachineKind = MACHINE_TABLE;
    g_TableType = TABLE_TYPE_PLANE;
    g_Table2Type = TABLE_TYPE_CIRCLE;
    SetViewAreaSize(800, 600);
    UpdateSceneMaterials();
    // This untimed frame's calls still go into g_GlCallCount, hence the divisor of iterations + 1:
    // with 9 timed frames and 1000 calls in all, the counter shows 1000 / 10 = 100.
    RenderScene(&g_WorkModels[g_CurrentWorkIndex]);  // builds the lists once
    for (auto _ : state) RenderScene(&g_WorkModels[g_CurrentWorkIndex]);
    state.counters["gl_calls_per_frame"] =
        static_cast<double>(g_GlCallCount) / static_cast<double>(state.iterations() + 1);
    // Removing the table after the benchmark keeps later code from counting into it.
    SetUiGlCalls(nullptr);
}
BENCHMARK(BM_RenderSceneReplay);

// Compiling the revolved surface of a tool of 40 profile points into list 4.
void BM_BuildCurrentToolList(benchmark::State& state)
{
    SetUiGlCalls(CountingGl());
    const int points = 40;
    std::vector<double> rings(static_cast<size_t>(points) * 36 * 3);
    for (int k = 0; k < points; ++k) {
        for (int j = 0; j < 36; ++j) {
            double* p = &rings[(static_cast<size_t>(k) * 36 + j) * 3];
            // The 36 angles step by pi / 18, ten degrees, closing a full turn; the radius grows
            // from 5 at k = 0 to 12.8 at k = 39, and z from 0 to 78.
            p[0] = (5.0 + k * 0.2) * std::cos(j * 0.17453292519943295);
            p[1] = (5.0 + k * 0.2) * std::sin(j * 0.17453292519943295);
            p[2] = k * 2.0;
        }
    }
    // The buffer and count are saved here and put back after the loop, so the tool state outlives
    // the benchmark unchanged.
    double* saved = g_ToolSolidBuffers[0];
    const int savedCount = g_ToolProfilePointCount;
    g_ToolSolidBuffers[0] = rings.data();
    g_ToolProfilePointCount = points;
    // Both ends fall inside the 40 profile points.
    g_ToolProfileCutterEnd = 10;
    g_ToolProfileShankEnd = 30;
    g_CurrentTool.defined = 1;
    for (auto _ : state) BuildCurrentToolList();
    g_CurrentTool.defined = 0;
    g_ToolSolidBuffers[0] = saved;
    g_ToolProfilePointCount = savedCount;
    SetUiGlCalls(nullptr);
}
BENCHMARK(BM_BuildCurrentToolList);

}  // namespace
