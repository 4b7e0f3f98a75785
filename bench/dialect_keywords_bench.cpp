// Blocks per second through motion delivery for 1,000,000-line HEIDENHAIN plain-language and SIEMENS
// programs, and beside them the baseline: a FANUC program of the same moves and the same number of
// lines (rapids, feed moves, a counter-clockwise half circle and a block that moves nothing per
// group). The "motions" counter shows the three hand out the same moves.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "nc/interpreter_state.h"
#include "nc/nc_line_reader.h"
#include "nc/nc_motion.h"

namespace {

constexpr int PROGRAM_LINES = 1000000;
constexpr int GROUP_LINES = 7;

enum Dialect { FANUC = 0, HEIDENHAIN = 1, SIEMENS = 2 };

// Groups of seven lines: to the start above the work, down, along X, (the arc centre, or a plane code
// that moves nothing), a half circle up Y, back along X, up.
const std::string& ProgramText(int dialect)
{
    static std::string texts[3];
    std::string& text = texts[dialect];
    if (!text.empty()) return text;
    char line[400];
    for (int k = 0, written = 0; written + GROUP_LINES <= PROGRAM_LINES; ++k, written += GROUP_LINES) {
        const double x = (k % 50) * 30.0, y = (k / 50 % 50) * 30.0;
        int n = 0;
        if (dialect == HEIDENHAIN) {
            n = std::snprintf(line, sizeof line,
                              "L X%+.3f Y%+.3f R0 FMAX\nL Z-1 F500\nL X%+.3f\nCC X%+.3f Y%+.3f\n"
                              "C X%+.3f Y%+.3f DR+\nL X%+.3f\nL Z+10 FMAX\n",
                              x, y, x + 10.0, x + 10.0, y + 5.0, x + 10.0, y + 10.0, x);
        } else if (dialect == SIEMENS) {
            n = std::snprintf(line, sizeof line,
                              "G00 X%.3f Y%.3f ;TO THE START\nG01 Z-1 F500\nX%.3f\nG17\nG03 X%.3f Y%.3f I0 J5\n"
                              "X%.3f\nSUPA G00 Z10 ;UP\n",
                              x, y, x + 10.0, x + 10.0, y + 10.0, x);
        } else {
            n = std::snprintf(line, sizeof line,
                              "G00 X%.3f Y%.3f\nG01 Z-1. F500.\nX%.3f\nG17\nG03 X%.3f Y%.3f I0 J5.\nX%.3f\nG00 Z10.\n",
                              x, y, x + 10.0, x + 10.0, y + 10.0, x);
        }
        text.append(line, (size_t)n);
    }
    return text;
}

void SetUpController(int dialect)
{
    ResetControllerSettings();
    if (dialect == HEIDENHAIN) ApplyControllerLine("PRODUCT= HEIDENHAIN");
    if (dialect == SIEMENS) ApplyControllerLine("PRODUCT= SIEMENS");
    ApplyControllerLine("DECIMAL POINT NORMAL");
    ComputePlaneCodesFromAxisChars();
}

void BM_DeliverDialectProgram(benchmark::State& state)
{
    const int dialect = (int)state.range(0);
    const std::string& text = ProgramText(dialect);
    SetUpController(dialect);
    int64_t blocks = 0;
    int64_t motions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FILE* file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        g_NcFile = file;
        g_ControlPoint = AxisPosition{};
        g_ControlPoint.axis[2] = 10.0;
        ResetInterpreterState();
        motions = 0;
        state.ResumeTiming();
        NcMotion motion = {};
        while (!motion.last) motions += FetchNcMotion(&motion);
        state.PauseTiming();
        blocks += g_NcLineNumber;
        std::fclose(file);
        g_NcFile = nullptr;
        state.ResumeTiming();
    }
    state.counters["blocks_per_second"] = benchmark::Counter((double)blocks, benchmark::Counter::kIsRate);
    state.counters["motions"] = (double)motions;
    state.counters["alarm"] = g_NcAlarmCode;
    ResetControllerSettings();
}
// 0 the FANUC baseline, 1 HEIDENHAIN, 2 SIEMENS.
BENCHMARK(BM_DeliverDialectProgram)
    ->Arg(FANUC)
    ->Arg(HEIDENHAIN)
    ->Arg(SIEMENS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
