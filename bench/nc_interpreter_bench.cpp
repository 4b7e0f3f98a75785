// Blocks per second through the block interpreter: a generated 100,000-line FANUC program of linear
// and circular moves, read by the line reader, interpreted and finished block by block.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "nc/block_end_position.h"
#include "nc/block_interpreter.h"
#include "nc/block_state.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/nc_line_reader.h"

namespace {

// Target length of the generated program: five set-up lines, then generated blocks until written
// reaches 99,998 (99,993 blocks), then the two closing lines, for 100,000 lines in all.
constexpr int PROGRAM_LINES = 100000;

// A FANUC program: set-up lines, then zig-zag G01 moves and G02 / G03 arcs by radius and by I, J.
const std::string& ProgramText()
{
    // Built on the first call and kept for the life of the process, so later runs reuse the same
    // text without rebuilding it.
    static std::string text;
    if (!text.empty()) return text;
    text = "%\nO1000\nG90 G54 G17 G00 X0. Y0. Z10.\nG43 H1 Z5. M03 S3000\nG01 Z-1. F500.\n";
    char line[128];
    int written = 5;
    // k indexes the generated blocks and written counts program lines; both advance once per
    // block.
    for (int k = 0; written < PROGRAM_LINES - 2; ++k, ++written) {
        // x steps 0.5 over 200 blocks and then wraps, while y rises 0.25 every 200 blocks; for
        // example k = 201 gives x = 0.5, y = 0.25.
        const double x = (k % 200) * 0.5;
        const double y = (k / 200) * 0.25;
        switch (k % 4) {
        case 0: std::snprintf(line, sizeof line, "N%d G01 X%.3f Y%.3f F800.\n", k, x, y); break;
        case 1: std::snprintf(line, sizeof line, "N%d G02 X%.3f Y%.3f R2.\n", k, x + 1.0, y); break;
        case 2: std::snprintf(line, sizeof line, "N%d G03 X%.3f Y%.3f I0.5 J0.\n", k, x + 2.0, y); break;
        default: std::snprintf(line, sizeof line, "N%d X%.3f Y%.3f Z-1.\n", k, x, y + 0.1); break;
        }
        text += line;
    }
    text += "G00 Z10.\nM30\n";
    return text;
}

void BM_InterpretFanucProgram(benchmark::State& state)
{
    const std::string& text = ProgramText();
    ResetControllerSettings();
    ComputePlaneCodesFromAxisChars();
    int64_t blocks = 0;
    for (auto _ : state) {
        // The temporary file and the interpreter reset are built with timing paused, so only
        // reading and interpreting are measured.
        state.PauseTiming();
        FILE* file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        g_NcFile = file;
        g_ControlPoint = AxisPosition{};
        ResetInterpreterState();
        ResetBlockState();
        state.ResumeTiming();
        // Runs until the run state reaches finished or an alarm is raised; a false read skips the
        // block without counting it and re-checks both conditions.
        while (g_NcRunState < NC_RUN_FINISHED && g_NcAlarmCode == 0) {
            if (!ReadNextNcLine()) continue;
            // These per-block fields are reset before each block is interpreted.
            g_LastGCode = 0;
            g_LastMCode = -1;
            g_MoveChanged = 0;
            InterpretNcBlock(g_NcLineBuffer);
            FinishBlockPosition();
            ++blocks;
        }
        state.PauseTiming();
        std::fclose(file);
        g_NcFile = nullptr;
        state.ResumeTiming();
    }
    state.counters["blocks_per_second"] = benchmark::Counter((double)blocks, benchmark::Counter::kIsRate);
    // A nonzero alarm means the run stopped early, so the block rate covers only part of the
    // program.
    state.counters["alarm"] = g_NcAlarmCode;
}
BENCHMARK(BM_InterpretFanucProgram)->Unit(benchmark::kMillisecond);

}  // namespace
