// Reading a 250,000-facet binary STL, and reading a 200,000-facet sphere as a work at pitch 0.2
// (all three families cast and cleaned), beside the same read with twice the facets and with twice
// the rays: the time must grow with rays plus facets, not with their product. Reading copies of one
// box on top of each other as a work: the time must grow with the copies, not with their square.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/work_model/stl/stl_test_support.h"
#include "work_model/stl/stl_files.h"
#include "work_model/files/work_files.h"

namespace {

// A binary sphere of radius 40 with segments x (2 rings - 2) facets, written once per run.
const std::string& GetSpherePath(int segments, int rings)
{
    static std::map<std::pair<int, int>, std::string> paths;
    std::string& path = paths[{segments, rings}];
    if (path.empty()) {
        std::vector<TestFacet> facets;
        const double centre[3] = {0.3, -0.7, 0.1};
        AddTestSphere(&facets, centre, 40.0, rings, segments);
        path = "/tmp/qumbra_bench_sphere_" + std::to_string(getpid()) + "_" + std::to_string(facets.size()) + ".stl";
        if (!WriteTestFile(path, MakeTestStlBinary(facets, false))) std::abort();
    }
    return path;
}

void BM_ReadBinaryStl250k(benchmark::State& state)
{
    const std::string& path = GetSpherePath(500, 251);
    std::vector<FacetVertices> facets;
    for (auto _ : state) {
        const int kind = DetectStlKind(path.c_str());
        const int count = CountStlFacets(kind, path.c_str());
        facets.resize(size_t(count));
        const double offset[3] = {0, 0, 0};
        double lo[3], hi[3];
        if (count != 250000 || ReadStlFacets(kind, count, path.c_str(), offset, lo, hi, facets.data()) != 1)
            state.SkipWithError("read");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 250000);
}

// Arguments: segments (500: 200,000 facets; 1000: 400,000) and the pitch step (0: 0.2; 1: 0.2 / sqrt 2,
// twice the rays).
void BM_ReadStlWork(benchmark::State& state)
{
    const int segments = int(state.range(0));
    const double pitch = state.range(1) == 0 ? 0.2 : 0.2 / std::sqrt(2.0);
    const std::string& path = GetSpherePath(segments, 201);
    WorkModel work{};
    int64_t rays = 0;
    // One untimed load first, so that every case starts with the file cached and the heap warm.
    work.undoLevels = 1;
    if (LoadWorkModelIdentity(nullptr, &work, path.c_str(), pitch, 0) != 1) state.SkipWithError("load");
    DestroyWorkModel(&work);
    work.nodeCountX = 0;
    for (auto _ : state) {
        work.undoLevels = 1;
        if (LoadWorkModelIdentity(nullptr, &work, path.c_str(), pitch, 0) != 1) state.SkipWithError("load");
        rays = int64_t(work.rayCountX) + work.rayCountY + work.rayCountZ;
        state.PauseTiming();
        DestroyWorkModel(&work);
        work.nodeCountX = 0;
        state.ResumeTiming();
    }
    state.counters["facets"] = double(segments) * 400;
    state.counters["rays"] = double(rays);
}

// A binary STL of copies of one 50 x 50 x 20 box on top of each other, written once per run.
const std::string& GetCopiesPath(int copies)
{
    static std::map<int, std::string> paths;
    std::string& path = paths[copies];
    if (path.empty()) {
        std::vector<TestFacet> box, facets;
        const double lo[3] = {0, 0, -20}, hi[3] = {50, 50, 0};
        AddTestBox(&box, lo, hi);
        for (int k = 0; k < copies; k++) facets.insert(facets.end(), box.begin(), box.end());
        path = "/tmp/qumbra_bench_copies_" + std::to_string(getpid()) + "_" + std::to_string(copies) + ".stl";
        if (!WriteTestFile(path, MakeTestStlBinary(facets, false))) std::abort();
    }
    return path;
}

// The box's copies read as a work at pitch 0.5 (argument: the copies). Every ray meets each face as
// often as there are copies: the time must grow with the copies (the facets to cast), not with their
// square (the crossings a ray keeps).
void BM_ReadCoincidentCopiesWork(benchmark::State& state)
{
    const std::string& path = GetCopiesPath(int(state.range(0)));
    WorkModel work{};
    for (auto _ : state) {
        work.undoLevels = 1;
        if (LoadWorkModelIdentity(nullptr, &work, path.c_str(), 0.5, 0) != 1) state.SkipWithError("load");
        state.PauseTiming();
        DestroyWorkModel(&work);
        work.nodeCountX = 0;
        state.ResumeTiming();
    }
    state.counters["copies"] = double(state.range(0));
}

// Removes the generated files at exit.
struct BenchFiles {
    ~BenchFiles()
    {
        const std::string prefix = "/tmp/qumbra_bench_sphere_" + std::to_string(getpid()) + "_";
        for (const char* n : {"250000", "200000", "400000"}) std::remove((prefix + n + ".stl").c_str());
        const std::string copies = "/tmp/qumbra_bench_copies_" + std::to_string(getpid()) + "_";
        for (const char* n : {"80", "320", "1280"}) std::remove((copies + n + ".stl").c_str());
    }
} g_benchFiles;

}  // namespace

BENCHMARK(BM_ReadBinaryStl250k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStlWork)
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ReadCoincidentCopiesWork)->Arg(80)->Arg(320)->Arg(1280)->Unit(benchmark::kMillisecond)->Iterations(2);
