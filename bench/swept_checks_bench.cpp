// The checks between two sub-steps (the tool, neck and holder swept against the work, the parts along
// the path) on two programs run by the finishing benchmark's driver (finishing_run.h), each three ways
// by turns in every iteration: with the checks off, with the checks at the sub-step positions only
// (g_PathChecksOn 0), and with the checks along the path (the program's own way):
//   BM_SweptChecksFinishing: the finishing program (pitch 0.2 or 0.1) with the rapid check and the
//     holder check on (its D2 ball 40 out of a D20 holder that never reaches the relief), so that every
//     sub-step sweeps the holder and every rapid the tool;
//   BM_SweptChecksRapids: a rapid-heavy program on the same stock and tool: 1600 holes in a grid, each
//     reached by rapids 1 mm above the top and a rapid down to it, and rapids at 45 degrees between the
//     rows down to 0.5 mm above the top, with the rapid check on.
// Counters: sub-steps per second of each way (the best iteration, the machine may be shared) and the
// ratios path / positions (what judging the path costs) and path / off, by the wall clock and by the
// processor time the process used.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/finishing_run.h"
#include "platform/os/files.h"
#include "simulation/kernel/cutting.h"
#include "simulation/move_stepping.h"
#include "work_model/work_values.h"

namespace {

const char* const kDefinitionFiles[] = {"qumbra.ini", "finish.ttl", "finish.ctl", "finish.mtl", "pocket.nc"};

std::string FinishingFolder(const char* pitch) { return std::string(QUMBRA_FINISHING_DIR) + "/finishing_" + pitch; }

bool WriteWhole(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) return false;
    return RenameFileAtPath(temporary.c_str(), path.c_str());
}

// The rapid-heavy program: holes on a grid of 40 x 40 over the stock, each reached by a rapid 1 mm above
// the top and a rapid down to 0.2 above it, drilled 1 deep and left by a rapid up; between the rows a
// rapid at 45 degrees down to 0.5 mm above the top and back up.
std::string RapidProgram()
{
    std::string text =
        "%\nO2002 (RAPIDS OVER A GRID OF HOLES)\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS12000 M3\n"
        "G00 X5. Y5.\nG43 H1 Z10.\n";
    char line[128];
    for (int row = 0; row < 40; ++row) {
        const double y = 5.0 + row * 4.6;
        for (int column = 0; column < 40; ++column) {
            const double x = 5.0 + (row % 2 ? 39 - column : column) * 3.5;
            std::snprintf(line, sizeof line, "G00 X%.3f Y%.3f Z1.\nZ0.2\nG01 Z-1. F800.\nG00 Z1.\n", x, y);
            text += line;
        }
        std::snprintf(line, sizeof line, "G00 Y%.3f Z2.8\nG00 Y%.3f Z0.5\nG00 Z1.\n", y + 2.3, y + 4.6);
        text += line;
    }
    return text + "G00 Z20.\nM30\n%\n";
}

// A data folder beside the finishing one (its definitions), the checks on or off in the settings, the
// holder in the tool table, and the program given (empty: the finishing program). Returns "" on failure.
std::string PrepareFolder(const char* pitch, const char* name, int checks, const std::string& program)
{
    const std::string folder = std::string(QUMBRA_FINISHING_DIR) + "/" + name;
    if (!DoesFolderExist(folder.c_str()) && !CreateFolder(folder.c_str())) return "";
    for (const char* file : kDefinitionFiles) {
        std::string text;
        if (!ReadWholeFile((FinishingFolder(pitch) + "/" + file).c_str(), &text)) return "";
        const std::string base = file;
        if (base == "qumbra.ini") text += checks ? "INTERFERENCE=YES\nARBOR CHECK=YES\n" : "INTERFERENCE=NO\n";
        if (base == "finish.ttl") text += "ARBOR 20, 40\n";  // the ball's holder, 40 above the tip
        if (base == "pocket.nc" && !program.empty()) text = program;
        if (!WriteWhole(folder + "/" + file, text)) return "";
    }
    return folder;
}

// Runs the program off, at the positions and along the path by turns, once each per iteration.
void CompareWays(benchmark::State& state, const char* pitch, const std::string& program, const char* name)
{
    const std::string off = PrepareFolder(pitch, (std::string(name) + "_off").c_str(), 0, program);
    const std::string on = PrepareFolder(pitch, (std::string(name) + "_on").c_str(), 1, program);
    if (off.empty() || on.empty()) {
        state.SkipWithError("data folders not written (is the finishing program there?)");
        return;
    }
    const int keep = g_PathChecksOn;
    double best[3] = {0.0, 0.0, 0.0}, bestCpu[3] = {0.0, 0.0, 0.0};
    int steps[3] = {0, 0, 0};
    for (auto _ : state) {
        for (int way = 0; way < 3; ++way) {
            const std::string& folder = way == 0 ? off : on;
            g_PathChecksOn = way == 2;
            FinishingRunReport report{};
            if (RunFinishingFolder(folder.c_str(), (folder + "/out").c_str(), &report) != 1) {
                state.SkipWithError(report.message);
                break;
            }
            const double cpu = report.cpuSeconds;
            if (report.runSeconds > 0) best[way] = std::max(best[way], report.steps / report.runSeconds);
            if (cpu > 0) bestCpu[way] = std::max(bestCpu[way], report.steps / cpu);
            steps[way] = report.steps;
        }
    }
    g_PathChecksOn = keep;
    // A check that fired would have stopped a run early.
    if (steps[1] != steps[0] || steps[2] != steps[0]) state.SkipWithError("a check fired: the runs differ");
    state.counters["off sub-steps/s"] = best[0];
    state.counters["positions sub-steps/s"] = best[1];
    state.counters["path sub-steps/s"] = best[2];
    state.counters["path/positions"] = best[1] > 0 ? best[2] / best[1] : 0.0;
    state.counters["path/off"] = best[0] > 0 ? best[2] / best[0] : 0.0;
    state.counters["path/positions (cpu)"] = bestCpu[1] > 0 ? bestCpu[2] / bestCpu[1] : 0.0;
    state.counters["sub-steps"] = steps[0];
}

void BM_SweptChecksFinishing(benchmark::State& state)
{
    CompareWays(state, state.range(0) == 1 ? "0.1" : "0.2", "",
                state.range(0) == 1 ? "swept_finish_01" : "swept_finish_02");
}
void BM_SweptChecksRapids(benchmark::State& state) { CompareWays(state, "0.2", RapidProgram(), "swept_rapids"); }

BENCHMARK(BM_SweptChecksFinishing)
    ->ArgName("pitch01")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_SweptChecksRapids)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
