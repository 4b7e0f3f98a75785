// Benchmarks of the cutting kernel: a D10 ball, a D12 R2 bull and a D10 flat cutting a 100 x 100 x 30
// box at pitch 0.1 along a zig-zag at move pitch 0.1, with the axis along Z and tilted 30 degrees.
// Reported: tool positions per second, removed pieces (ray updates) per second and the time per Z-ray of
// the tool's footprint, which compares tools of different sizes with the floor. Beside them the
// streaming floor: the least a cut can cost, a D10 ball stamped along the same zig-zag over plain
// single-interval Z-rays (chord, subtract, store), the same kernel cuts on 1 to 8 threads, the ball
// along X-rays that hold several hundred ends each (a relief's long rays at a fine pitch), and the same
// positions cut in passes of 512 on one thread (time per pass; the counters per position).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_body.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/settings/display_settings.h"
#include "nc/interpreter_state.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/cut_ray_intersections.h"
#include "simulation/kernel/cutting.h"
#include "simulation/kernel/mesh_tool_cut.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/work_model.h"
#include "tests/origin_box_work.h"

namespace {

const double kPitch = 0.1;
const double kSize[3] = {100, 100, 30};
// Every case cuts the same first positions of its zig-zag (about seven rows): the zig-zag comes back
// over rows already cut after about 18,000 positions, where positions cost less, so a case timed
// for a while would report a lower cost the faster it runs.
// A profile-guided build's training run cuts fewer (QUMBRA_BENCH_POSITIONS).
int PositionsToCut()
{
    const int all = 6000;
    const char* text = std::getenv("QUMBRA_BENCH_POSITIONS");
    const long n = text ? std::strtol(text, nullptr, 10) : 0;
    return n > 0 && n <= all ? int(n) : all;
}
const int kPositions = PositionsToCut();

// A box work on the grid with node 0 at the origin: one interval per ray.
bool BuildBox(WorkModel* work) { return BuildOriginBoxWork(work, kSize, kPitch); }

// The zig-zag of every case: rows along X at the move pitch 0.1, a step-over of 4
// between rows, 8 mm from the box sides.
struct ZigZag {
    double x = 8.0, y = 8.0, direction = 1.0;
    void Advance()
    {
        x += direction * kPitch;
        if (x > kSize[0] - 8.0 || x < 8.0) {
            direction = -direction;
            x += direction * kPitch;
            y += 4.0;
            if (y > kSize[1] - 8.0) y = 8.0;
        }
    }
};

// The Z-rays of a tool's footprint at a position: the grid nodes strictly within its radius of the
// tip, as the floor's loop visits them. Time per footprint ray compares a cut with the floor across
// tool sizes (the floor stamps a D10 ball; the bull is a D12).
int FootprintRays(double radius)
{
    const int n = int(std::ceil(radius / kPitch));
    int count = 0;
    for (int j = -n; j <= n; j++)
        for (int i = -n; i <= n; i++) {
            const double dx = i * kPitch, dy = j * kPitch;
            if (radius * radius - dx * dx - dy * dy > 0.0) count++;
        }
    return count;
}

// Seconds per footprint ray of every timed position (positionsPerIteration of them an iteration).
benchmark::Counter TimePerFootprintRay(const benchmark::State& state, double radius, int positionsPerIteration = 1)
{
    return benchmark::Counter(double(state.iterations()) * positionsPerIteration * FootprintRays(radius),
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The streaming floor: a D10 ball along Z over 1001 x 1001 Z-rays of one interval each. Per ray of
// the footprint: the chord of the sphere, the subtraction of the chord and everything above it
// from the interval, the store.
void BM_StreamingFloorBallD10Axial(benchmark::State& state)
{
    const int nodes = int(std::lround(kSize[0] / kPitch)) + 1;
    std::vector<double> ends(size_t(nodes) * nodes * 2);
    for (size_t d = 0; d < ends.size(); d += 2) {
        ends[d] = 0.0;
        ends[d + 1] = kSize[2];
    }
    const double radius = 5.0, depth = 3.0;
    ZigZag path;
    long updates = 0;
    for (auto _ : state) {
        const double centre[3] = {path.x, path.y, kSize[2] - depth + radius};
        const int i0 = std::max(0, int(std::ceil((centre[0] - radius) / kPitch)));
        const int i1 = std::min(nodes - 1, int(std::floor((centre[0] + radius) / kPitch)));
        const int j0 = std::max(0, int(std::ceil((centre[1] - radius) / kPitch)));
        const int j1 = std::min(nodes - 1, int(std::floor((centre[1] + radius) / kPitch)));
        for (int j = j0; j <= j1; j++) {
            const double dy = j * kPitch - centre[1];
            double* row = &ends[size_t(j) * nodes * 2];
            for (int i = i0; i <= i1; i++) {
                const double dx = i * kPitch - centre[0];
                const double q = radius * radius - dx * dx - dy * dy;
                if (!(q > 0.0)) continue;
                const double low = centre[2] - std::sqrt(q);
                double* ray = row + 2 * i;
                if (low < ray[1]) {
                    ray[1] = std::max(low, ray[0]);
                    updates++;
                }
            }
        }
        benchmark::DoNotOptimize(ends.data());
        path.Advance();
    }
    state.counters["positions/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ray updates/s"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate);
    state.counters["s/footprint ray"] = TimePerFootprintRay(state, radius);
}

// A closed cylinder of the diameter and length standing on its lower face at the origin, its side
// and faces made of triangles over the given number of segments (12 doubles a facet, normals zero).
std::vector<double> MakeCylinderBody(double diameter, double length, int segments)
{
    std::vector<double> facets;
    auto add = [&facets](const double* a, const double* b, const double* c) {
        facets.insert(facets.end(), {0.0, 0.0, 0.0});
        for (const double* v : {a, b, c}) facets.insert(facets.end(), v, v + 3);
    };
    const double r = 0.5 * diameter, centre[2][3] = {{0, 0, 0}, {0, 0, length}};
    for (int k = 0; k < segments; k++) {
        const double a0 = 2.0 * M_PI * k / segments, a1 = 2.0 * M_PI * (k + 1) / segments;
        const double p[4][3] = {{r * std::cos(a0), r * std::sin(a0), 0.0},
                                {r * std::cos(a1), r * std::sin(a1), 0.0},
                                {r * std::cos(a1), r * std::sin(a1), length},
                                {r * std::cos(a0), r * std::sin(a0), length}};
        add(p[0], p[1], p[2]);
        add(p[0], p[2], p[3]);
        add(centre[0], p[1], p[0]);
        add(centre[1], p[3], p[2]);
    }
    return facets;
}

// The X-rays of the box's top 4 mm in the band of Y the zig-zag's first rows pass (Y 0 to 45) made
// into combs of 200 teeth, 0.25 long every 0.5 along X: 400 ends a ray, kept in separate arrays.
// The other families keep their one interval (each family is cut on its own).
bool CombXRays(WorkModel* work)
{
    std::vector<double> ends;
    for (int k = 0; k < 200; k++) ends.insert(ends.end(), {0.5 * k, 0.5 * k + 0.25});
    const std::vector<uint8_t> attributes(ends.size(), 0);
    const std::vector<int32_t> values(ends.size(), 0);
    for (int iz = int(std::lround(26.0 / kPitch)); iz < work->nodeCountZ; iz++)
        for (int iy = 0; iy <= int(std::lround(45.0 / kPitch)); iy++)
            if (StoreDexelOfFamily(work, 0, iy, iz, ends.data(), attributes.data(), values.data(), int(ends.size())) !=
                1)
                return false;
    return true;
}

// Tool type, diameter, corner radius; the tilt in degrees about Y, or the unit axis where given; the
// cutting threads (0: one per processor); for an STL-body tool its facets; whether the X-rays are
// combed (CombXRays).
void CutZigZag(benchmark::State& state, int type, double diameter, double cornerRadius, double tiltDegrees,
               int threads = 1, const double* unitAxis = nullptr, std::vector<double>* body = nullptr,
               bool combedXRays = false, int runLength = 1)
{
    static WorkModel work;
    if (!BuildBox(&work) || (combedXRays && !CombXRays(&work))) {
        state.SkipWithError("no work");
        return;
    }
    PrepareWorkForCutting(&work);
    ToolRecord tool{};
    tool.defined = 1;
    tool.type = type;
    tool.diameter = float(diameter);
    tool.cornerRadius = float(cornerRadius);
    tool.cuttingLength = 30.0f;
    tool.readCuttingLength = 30.0f;
    if (MakeCuttingToolCurrent(1, &tool, nullptr, nullptr, 3) != 1) {
        state.SkipWithError("no tool");
        DestroyWorkModel(&work);
        return;
    }
    g_ArborCheck = 0;
    g_HeightCheck = 0;
    g_ChipWidthCheck = 0;
    g_MotionKind = 1;
    const double tilt = tiltDegrees * M_PI / 180.0;
    double axis[3] = {std::sin(tilt), 0.0, std::cos(tilt)};
    if (unitAxis)
        for (int k = 0; k < 3; k++) axis[k] = unitAxis[k];
    if (body) {
        g_ToolBodyFacets = body->data();
        g_ToolBodyFacetCount = int(body->size() / 12);
        g_ToolBodyBox[0][0] = g_ToolBodyBox[0][1] = -0.5 * diameter;
        g_ToolBodyBox[1][0] = g_ToolBodyBox[1][1] = 0.5 * diameter;
        g_ToolLength = 0.0;
        g_MachineKind = MACHINE_NONE;
        g_RotaryCosSin[0] = g_RotaryCosSin[2] = 1.0;
        g_RotaryCosSin[1] = g_RotaryCosSin[3] = 0.0;
    }
    const double depth = 3.0;
    ZigZag path;
    SetCuttingThreadCount(threads);
    long pieces = 0;
    std::vector<double> tips(3 * size_t(runLength)), axes(3 * size_t(runLength));
    std::vector<CutPositionResult> results(static_cast<size_t>(runLength));
    for (auto _ : state) {
        if (runLength > 1) {
            // A pass of the zig-zag's next positions, cut together as a run holds them.
            for (int j = 0; j < runLength; j++) {
                const double tip[3] = {path.x, path.y, kSize[2] - depth};
                std::copy(tip, tip + 3, &tips[3 * size_t(j)]);
                std::copy(axis, axis + 3, &axes[3 * size_t(j)]);
                path.Advance();
            }
            ClearCheckFlags();
            SetCutColourAndTag(10);
            CutWorkAtPositions(&work, CurrentCutContext(), runLength, reinterpret_cast<const double(*)[3]>(tips.data()),
                               reinterpret_cast<const double(*)[3]>(axes.data()), results.data());
            continue;
        }
        const double tip[3] = {path.x, path.y, kSize[2] - depth};
        for (int k = 0; k < 3; k++) g_MachinePosition.axis[k] = tip[k];
        g_MoveRemovedVolume = 0.0;
        ClearCheckFlags();
        SetCutColourAndTag(10);
        CutWorkAlongMove(&work, tip, axis);
        pieces += (g_SweepStateX.removedEndCount + g_SweepStateY.removedEndCount + g_SweepStateZ.removedEndCount) / 2;
        path.Advance();
    }
    SetCuttingThreadCount(0);
    if (body) {
        FreeMeshCutListArrays(&work);
        g_ToolBodyFacets = nullptr;
        g_ToolBodyFacetCount = 0;
    }
    // Per position, whether they were cut one by one or in passes (the ray updates one by one).
    state.counters["positions/s"] =
        benchmark::Counter(double(state.iterations()) * runLength, benchmark::Counter::kIsRate);
    if (runLength == 1)
        state.counters["ray updates/s"] = benchmark::Counter(double(pieces), benchmark::Counter::kIsRate);
    state.counters["s/footprint ray"] = TimePerFootprintRay(state, 0.5 * diameter, runLength);
    DestroyWorkModel(&work);
}

// The corner torus of the D12 R2 bull tilted 30 degrees alone: the hull of its crossings with the
// rays at pitch 0.1 of the two families the axis is not perpendicular to that cross its bounding
// cylinder, in the families' axis orders. Reported per ray.
void BM_TorusHullD12R2Tilted30(benchmark::State& state)
{
    const double Rc = 4.0, Rt = 2.0;
    const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
    const double axes[2][3] = {{0.0, c, s}, {s, 0.0, c}};
    const double base[3] = {0.03, 0.07, 0.0};
    struct Ray {
        int axis;
        double c1, c2;
    };
    std::vector<Ray> rays;
    for (int a = 0; a < 2; a++)
        for (int i = -90; i <= 90; i++)
            for (int j = -90; j <= 90; j++) {
                double t[2], h[2];
                if (IntersectLineWithToolCylinder(base, axes[a], Rc + Rt, 2.0 * Rt, 0.1 * i, 0.1 * j, t, h) == 2)
                    rays.push_back(Ray{a, 0.1 * i, 0.1 * j});
            }
    double sum = 0.0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            double t[2];
            if (IntersectLineWithTorusHullInBound(base, axes[r.axis], Rc, Rt, r.c1, r.c2, true, t) == 2)
                sum += t[1] - t[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rays/s"] =
        benchmark::Counter(double(state.iterations()) * double(rays.size()), benchmark::Counter::kIsRate);
}

// The same rays handed to the torus eight at a time.
void BM_TorusHullD12R2Tilted30Grouped(benchmark::State& state)
{
    const double Rc = 4.0, Rt = 2.0;
    const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
    const double axes[2][3] = {{0.0, c, s}, {s, 0.0, c}};
    const double base[3] = {0.03, 0.07, 0.0};
    std::vector<double> c1[2], c2[2];
    for (int a = 0; a < 2; a++)
        for (int i = -90; i <= 90; i++)
            for (int j = -90; j <= 90; j++) {
                double t[2], h[2];
                if (IntersectLineWithToolCylinder(base, axes[a], Rc + Rt, 2.0 * Rt, 0.1 * i, 0.1 * j, t, h) == 2) {
                    c1[a].push_back(0.1 * i);
                    c2[a].push_back(0.1 * j);
                }
            }
    double sum = 0.0;
    for (auto _ : state) {
        for (int a = 0; a < 2; a++)
            for (size_t r = 0; r < c1[a].size(); r += 8) {
                const int count = int(std::min<size_t>(8, c1[a].size() - r));
                double t[8][2];
                int found[8];
                IntersectLinesWithTorusHullInBound(base, axes[a], Rc, Rt, count, &c1[a][r], &c2[a][r], true, t, found);
                for (int i = 0; i < count; i++)
                    if (found[i] == 2) sum += t[i][1] - t[i][0];
            }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rays/s"] = benchmark::Counter(double(state.iterations()) * double(c1[0].size() + c1[1].size()),
                                                  benchmark::Counter::kIsRate);
}

void BM_CutBallD10Axial(benchmark::State& s) { CutZigZag(s, TOOL_BALL, 10, 5, 0); }
void BM_CutBallD10Tilted30(benchmark::State& s) { CutZigZag(s, TOOL_BALL, 10, 5, 30); }
void BM_CutBullD12R2Axial(benchmark::State& s) { CutZigZag(s, TOOL_BULL, 12, 2, 0); }
void BM_CutBullD12R2Tilted30(benchmark::State& s) { CutZigZag(s, TOOL_BULL, 12, 2, 30); }
void BM_CutFlatD10Axial(benchmark::State& s) { CutZigZag(s, TOOL_FLAT, 10, 0, 0); }
void BM_CutFlatD10Tilted30(benchmark::State& s) { CutZigZag(s, TOOL_FLAT, 10, 0, 30); }
// The flat D10's cylinder as an STL body of 64 segments (256 facets): the mesh-tool cut.
void BM_CutMeshCylinderD10Axial(benchmark::State& s)
{
    std::vector<double> body = MakeCylinderBody(10.0, 30.0, 64);
    CutZigZag(s, TOOL_STL, 10, 0, 0, 1, nullptr, &body);
}
// Tilted 30 degrees toward the diagonal of X and -Y: no family's rays lie in a plane of the axis.
const double kDiagonalTilt30[3] = {0.5 * std::sqrt(0.5), -0.5 * std::sqrt(0.5), 0.8660254037844386};
void BM_CutBullD12R2TiltedDiagonal30(benchmark::State& s) { CutZigZag(s, TOOL_BULL, 12, 2, 0, 1, kDiagonalTilt30); }

// The ball along X-rays of 400 ends (CombXRays): the search of a long ray, the moves and removals of
// its ends, the reads of its separate arrays.
void BM_CutBallD10AxialLongXRays(benchmark::State& s) { CutZigZag(s, TOOL_BALL, 10, 5, 0, 1, nullptr, nullptr, true); }

// The same positions in passes of 512 cut together on one thread (a finishing run's passes of a tool
// this wide in rays): the rows across the axis carry each ray's moved end from position to position.
const int kRunLength = 512;
void BM_CutBallD10AxialRuns(benchmark::State& s)
{
    CutZigZag(s, TOOL_BALL, 10, 5, 0, 1, nullptr, nullptr, false, kRunLength);
}
void BM_CutBallD10Tilted30Runs(benchmark::State& s)
{
    CutZigZag(s, TOOL_BALL, 10, 5, 30, 1, nullptr, nullptr, false, kRunLength);
}
void BM_CutFlatD10Tilted30Runs(benchmark::State& s)
{
    CutZigZag(s, TOOL_FLAT, 10, 0, 30, 1, nullptr, nullptr, false, kRunLength);
}

void BM_CutBallD10AxialThreads(benchmark::State& s) { CutZigZag(s, TOOL_BALL, 10, 5, 0, int(s.range(0))); }
void BM_CutBullD12R2Tilted30Threads(benchmark::State& s) { CutZigZag(s, TOOL_BULL, 12, 2, 30, int(s.range(0))); }

BENCHMARK(BM_StreamingFloorBallD10Axial)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_CutBallD10Axial)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_CutBallD10Tilted30)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_CutBullD12R2Axial)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_CutBullD12R2Tilted30)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_CutFlatD10Axial)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_CutFlatD10Tilted30)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_CutMeshCylinderD10Axial)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_TorusHullD12R2Tilted30)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_TorusHullD12R2Tilted30Grouped)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CutBullD12R2TiltedDiagonal30)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_CutBallD10AxialLongXRays)->Unit(benchmark::kMicrosecond)->Iterations(kPositions);
BENCHMARK(BM_CutBallD10AxialRuns)->Unit(benchmark::kMillisecond)->Iterations(std::max(1, kPositions / kRunLength));
BENCHMARK(BM_CutBallD10Tilted30Runs)->Unit(benchmark::kMillisecond)->Iterations(std::max(1, kPositions / kRunLength));
BENCHMARK(BM_CutFlatD10Tilted30Runs)->Unit(benchmark::kMillisecond)->Iterations(std::max(1, kPositions / kRunLength));

// A threaded case runs on 1, 2, 4 and 8 threads, its argument named "threads".
void OnThreadCounts(benchmark::internal::Benchmark* b) { b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8); }

BENCHMARK(BM_CutBallD10AxialThreads)
    ->Apply(OnThreadCounts)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kPositions)
    ->UseRealTime();
BENCHMARK(BM_CutBullD12R2Tilted30Threads)
    ->Apply(OnThreadCounts)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kPositions)
    ->UseRealTime();

}  // namespace
