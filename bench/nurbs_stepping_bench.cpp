// NURBS blocks on the simulation thread against the same path as G01 segments: a program of cubic
// NURBS waves cut in layers into the demo's box work, and beside it the program of the G01 segments
// between the very points the NURBS sub-steps reach (one segment per sub-step, so both runs cut the
// same number of sub-steps at the same places). Both run through the finishing driver (settings,
// tool table, controller and machine of the demo set; the run on the simulation thread with every
// check and the cutting kernel). Reported: sub-steps per second of each run; the NURBS case also
// reports its sub-steps and those of the G01 case, which must be equal.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/finishing_run.h"
#include "simulation/kernel/cutting.h"

namespace {

constexpr double kMovePitch = 1.0;  // the demo settings' move pitch
constexpr int kLayers = 20;
constexpr double kLayerDepth = 0.25;

struct Wave {
    double p[4][2];
};

// The waves of one layer: rows across the work, each row a chain of Bezier waves 30 mm long.
std::vector<Wave> LayerWaves()
{
    std::vector<Wave> waves;
    for (int row = 0; row < 6; ++row) {
        const double y = 5.0 + 10.0 * row;
        for (int k = 0; k < 3; ++k) {
            const double x = -10.0 + 30.0 * k;
            // A low wave: its chords at equal parameter steps stay below the move pitch, so every G01
            // segment of the other program is one sub-step.
            waves.push_back({{{x, y}, {x + 10.0, y + 2.0}, {x + 20.0, y - 2.0}, {x + 30.0, y}}});
        }
    }
    return waves;
}

void BezierPoint(const Wave& w, double t, double* out)
{
    const double u = 1.0 - t;
    const double b[4] = {u * u * u, 3.0 * t * u * u, 3.0 * t * t * u, t * t * t};
    for (int a = 0; a < 2; ++a) out[a] = b[0] * w.p[0][a] + b[1] * w.p[1][a] + b[2] * w.p[2][a] + b[3] * w.p[3][a];
}

// Sub-steps of a wave as the move stepping counts them: its length from ten chords over the move pitch.
int WaveSubSteps(const Wave& w)
{
    double previous[2], length = 0.0;
    BezierPoint(w, 0.0, previous);
    for (int m = 1; m <= 10; ++m) {
        double q[2];
        BezierPoint(w, m == 10 ? 1.0 : m / 10.0, q);
        length += std::hypot(q[0] - previous[0], q[1] - previous[1]);
        previous[0] = q[0];
        previous[1] = q[1];
    }
    const int n = int(std::ceil(length / kMovePitch));
    return n < 1 ? 1 : n;
}

std::string ProgramText(int nurbs)
{
    std::ostringstream text;
    text.precision(10);
    text << "%\nG90 G54\nT1 M6\nS8000 M3\nG00 X-10. Y5. Z5.\n";
    for (int layer = 1; layer <= kLayers; ++layer) {
        const double z = -kLayerDepth * layer;
        for (const Wave& w : LayerWaves()) {
            text << "G00 Z5.\nX" << w.p[0][0] << " Y" << w.p[0][1] << "\nG01 Z" << z << " F500.\n";
            if (nurbs) {
                text << "G06.2 P4 K0. X" << w.p[0][0] << " Y" << w.p[0][1] << " R1. F1000.\n";
                for (int i = 1; i < 4; ++i) text << "K0. X" << w.p[i][0] << " Y" << w.p[i][1] << "\n";
                text << "K1.\nK1.\nK1.\nK1.\n";
            } else {
                const int m = WaveSubSteps(w);
                for (int i = 1; i <= m; ++i) {
                    double q[2];
                    BezierPoint(w, i == m ? 1.0 : double(i) / m, q);
                    text << "G01 X" << q[0] << " Y" << q[1] << " F1000.\n";
                }
            }
        }
    }
    text << "G00 Z50.\nM30\n%\n";
    return text.str();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A data folder with the demo set and the program; removed at the end.
struct DataFolder {
    std::string path;
    explicit DataFolder(int nurbs)
    {
        char pattern[] = "/tmp/qumbra_nurbs_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path = pattern;
        const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}) {
            WriteFile(path + "/" + name, ReadFile(demo + name));
        }
        WriteFile(path + "/" + kFinishingNcFileName, ProgramText(nurbs));
    }
    ~DataFolder()
    {
        if (path.empty()) return;
        const std::string remove = "rm -rf '" + path + "'";
        if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
    }
};

void RunProgram(benchmark::State& state, int nurbs)
{
    DataFolder data(nurbs);
    if (data.path.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    SetCuttingThreadCount(int(state.range(0)));
    FinishingRunReport report{};
    double seconds = 0.0;
    int64_t steps = 0;
    for (auto _ : state) {
        if (RunFinishingFolder(data.path.c_str(), data.path.c_str(), &report) != 1) {
            state.SkipWithError(report.message);
            break;
        }
        seconds += report.runSeconds;
        steps += report.steps;
    }
    SetCuttingThreadCount(0);
    state.counters["sub-steps/s"] = seconds > 0.0 ? double(steps) / seconds : 0.0;
    state.counters["sub-steps"] = report.steps;
    state.counters["cutting"] = report.cuttingSteps;
    state.counters["alarm"] = report.ncAlarm;
}

void BM_G01Segments(benchmark::State& state) { RunProgram(state, 0); }
void BM_NurbsBlocks(benchmark::State& state) { RunProgram(state, 1); }

BENCHMARK(BM_G01Segments)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_NurbsBlocks)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
