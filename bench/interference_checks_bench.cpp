// The interference checks on the finishing benchmark's program (finishing_run.h, pitch 0.2): a machine
// with a HEAD of 20,000 triangles, a TABLE of about 10,000 and a VICE of about 5,000, the head, tool
// and holder checks against them all on, against the same run beside it with the checks off, each
// cutting its sub-steps one by one (g_CutStepsAhead 1, as the checks make the thread do). The runs
// alternate (the machine may be shared) and the best of each counts:
//   BM_ChecksWithPartsClear: the vice jaws stand beside the work, the table under it; the heads stay
//     clear of every part's box.
//   BM_ChecksWithHeadInViceBox: the vice is a high frame round the work; the head's box lies in the
//     frame's box at every sub-step without touching it.
// Counters: sub-steps per second of both runs and their ratio (checks / plain), by the wall clock and by
// the processor time the process used (steadier while other work loads the machine).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "bench/finishing_run.h"
#include "platform/os/files.h"
#include "simulation/kernel/cutting.h"
#include "simulation/move_stepping.h"
#include "tests/work_model/stl/stl_test_support.h"

namespace {

const double kPi = 3.14159265358979323846;
const char* const kDefinitionFiles[] = {"qumbra.ini", "finish.ttl", "finish.ctl", "finish.mtl", "pocket.nc"};

std::string FinishingFolder() { return std::string(QUMBRA_FINISHING_DIR) + "/finishing_0.2"; }

// Writes through a temporary name.
bool WriteWhole(const std::string& path, const void* data, size_t size)
{
    const std::string temporary = path + ".tmp";
    return WriteTestFile(temporary, data, size) && RenameFileAtPath(temporary.c_str(), path.c_str());
}

bool WriteStl(const std::string& path, const std::vector<TestFacet>& facets)
{
    const std::vector<uint8_t> bytes = MakeTestStlBinary(facets, false);
    return WriteWhole(path, bytes.data(), bytes.size());
}

// One face of a box as an nu x nv grid of quads: corner o, edges u and v.
void AddGridFace(std::vector<TestFacet>* facets, const double o[3], const double u[3], const double v[3], int nu,
                 int nv)
{
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            double p[4][3];
            const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
            for (int c = 0; c < 4; ++c) {
                for (int k = 0; k < 3; ++k)
                    p[c][k] = o[k] + u[k] * double(i + di[c]) / nu + v[k] * double(j + dj[c]) / nv;
            }
            AddTestTriangle(facets, p[0], p[1], p[2]);
            AddTestTriangle(facets, p[0], p[2], p[3]);
        }
    }
}

// A box whose faces are nu x nv grids: 12 nu nv triangles.
void AddGridBox(std::vector<TestFacet>* facets, const double lo[3], const double hi[3], int nu, int nv)
{
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            double o[3], u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) o[k] = lo[k];
            o[axis] = side ? hi[axis] : lo[axis];
            u[a] = hi[a] - lo[a];
            v[b] = hi[b] - lo[b];
            AddGridFace(facets, o, u, v, nu, nv);
        }
    }
}

// The head: an upright cylinder on the spindle nose, segments x rings quads on its side and a fan on
// each end: 2 segments (rings + 1) triangles.
std::vector<TestFacet> MakeHead(double radius, double height, int segments, int rings)
{
    std::vector<TestFacet> facets;
    auto point = [&](int s, double z, double* out) {
        const double angle = 2.0 * kPi * s / segments;
        out[0] = radius * std::cos(angle);
        out[1] = radius * std::sin(angle);
        out[2] = z;
    };
    for (int s = 0; s < segments; ++s) {
        for (int r = 0; r < rings; ++r) {
            double a[3], b[3], c[3], d[3];
            point(s, height * r / rings, a);
            point(s + 1, height * r / rings, b);
            point(s + 1, height * (r + 1) / rings, c);
            point(s, height * (r + 1) / rings, d);
            AddTestTriangle(&facets, a, b, c);
            AddTestTriangle(&facets, a, c, d);
        }
        double a[3], b[3];
        const double bottom[3] = {0, 0, 0}, top[3] = {0, 0, height};
        point(s, 0, a);
        point(s + 1, 0, b);
        AddTestTriangle(&facets, bottom, b, a);
        point(s, height, a);
        point(s + 1, height, b);
        AddTestTriangle(&facets, top, a, b);
    }
    return facets;
}

const char kChecksOn[] =
    "HEAD-WORK CHECK=YES\nHEAD-VICE CHECK=YES\nHEAD-TABLE CHECK=YES\nTOOL-VICE CHECK=YES\nTOOL-TABLE CHECK=YES\n"
    "ARBOR-VICE CHECK=YES\nARBOR-TABLE CHECK=YES\n";

// A data folder beside the finishing one: its definitions with the part models named in the machine
// file and, with checks, the checks on in the settings. Returns "" on failure.
std::string PrepareFolder(const char* name, int frameVice, int checks)
{
    const std::string folder = std::string(QUMBRA_FINISHING_DIR) + "/" + name;
    if (!DoesFolderExist(folder.c_str()) && !CreateFolder(folder.c_str())) return "";
    for (const char* file : kDefinitionFiles) {
        std::string text;
        if (!ReadWholeFile((FinishingFolder() + "/" + file).c_str(), &text)) return "";
        // Model files are opened as named: full paths.
        if (std::string(file) == "finish.mtl") {
            for (const char* part : {"HEAD", "TABLE", "VICE"}) {
                std::string name = part;
                for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
                text += std::string(part) + " MODEL " + folder + "/" + name + ".stl\n";
            }
        }
        if (std::string(file) == "qumbra.ini" && checks) text += kChecksOn;  // the file ends in [Define]
        if (!WriteWhole(folder + "/" + file, text.data(), text.size())) return "";
    }
    // The stock is machine X 0 .. 167, Y 0 .. 208, Z -7 .. 0; the program's G54 moves it by (20, 15), so
    // the tool stands within X 19 .. 188, Y 15 .. 223, the spindle nose 33.5 or more above Z 0.
    std::vector<TestFacet> table, vice;
    const double tableLo[3] = {-200, -200, -57}, tableHi[3] = {400, 450, -7};
    AddGridBox(&table, tableLo, tableHi, 29, 29);
    if (frameVice) {
        // Four walls 200 high round an opening of X -70 .. 270, Y -70 .. 320.
        const double walls[4][2][3] = {{{-110, -110, -7}, {-70, 360, 200}},
                                       {{270, -110, -7}, {310, 360, 200}},
                                       {{-70, -110, -7}, {270, -70, 200}},
                                       {{-70, 320, -7}, {270, 360, 200}}};
        for (const auto& wall : walls) AddGridBox(&vice, wall[0], wall[1], 13, 8);
    } else {
        const double jaws[2][2][3] = {{{-100, 0, -7}, {-40, 230, 20}}, {{250, 0, -7}, {310, 230, 20}}};
        for (const auto& jaw : jaws) AddGridBox(&vice, jaw[0], jaw[1], 15, 14);
    }
    if (!WriteStl(folder + "/head.stl", MakeHead(40.0, 300.0, 100, 99)) || !WriteStl(folder + "/table.stl", table) ||
        !WriteStl(folder + "/vice.stl", vice))
        return "";
    return folder;
}

// Runs the plain and the checked folder by turns, once each per iteration.
void CompareRuns(benchmark::State& state, int frameVice)
{
    const std::string plain = PrepareFolder("interference_plain", frameVice, 0);
    const std::string checked = PrepareFolder(frameVice ? "interference_frame" : "interference_clear", frameVice, 1);
    if (plain.empty() || checked.empty()) {
        state.SkipWithError("data folders not written (is the finishing program there?)");
        return;
    }
    SetCuttingThreadCount(int(state.range(0)));
    const int cutStepsAhead = g_CutStepsAhead;
    g_CutStepsAhead = 1;
    double best[2] = {0.0, 0.0}, bestCpu[2] = {0.0, 0.0};
    int steps[2] = {0, 0};
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            FinishingRunReport report{};
            const std::string& folder = turn == 0 ? plain : checked;
            if (RunFinishingFolder(folder.c_str(), (folder + "/out").c_str(), &report) != 1) {
                state.SkipWithError(report.message);
                break;
            }
            const double cpu = report.cpuSeconds;
            if (report.runSeconds > 0) best[turn] = std::max(best[turn], report.steps / report.runSeconds);
            if (cpu > 0) bestCpu[turn] = std::max(bestCpu[turn], report.steps / cpu);
            steps[turn] = report.steps;
        }
    }
    g_CutStepsAhead = cutStepsAhead;
    SetCuttingThreadCount(0);
    // A check that fired would have stopped the checked run early.
    if (steps[1] != steps[0]) state.SkipWithError("a check fired: the parts are not clear of the head");
    state.counters["plain sub-steps/s"] = best[0];
    state.counters["checked sub-steps/s"] = best[1];
    state.counters["checked/plain"] = best[0] > 0 ? best[1] / best[0] : 0.0;
    state.counters["checked/plain (cpu)"] = bestCpu[0] > 0 ? bestCpu[1] / bestCpu[0] : 0.0;
    state.counters["sub-steps"] = steps[0];
}

void BM_ChecksWithPartsClear(benchmark::State& state) { CompareRuns(state, 0); }
void BM_ChecksWithHeadInViceBox(benchmark::State& state) { CompareRuns(state, 1); }

BENCHMARK(BM_ChecksWithPartsClear)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(5)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_ChecksWithHeadInViceBox)
    ->ArgName("threads")
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
