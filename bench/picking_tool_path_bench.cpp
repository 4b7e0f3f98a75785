// Picks and the tool path list.
// - A pick on a 100 x 100 x 30 box at pitch 0.1 (1.6 million rays) cut by a D10 ball, at a table of
//   cursor positions in two views, against projecting every ray end (the reference search) beside it;
//   the set-up checks that both give the same candidates.
// - List 31 of the finishing program (about 35,000 lines, bench/make_finishing_program.py) against the
//   NC data check of the same program beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/nc_data_check.h"
#include "platform/os/paths.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/cutting.h"
#include "tests/origin_box_work.h"
#include "view/picking.h"
#include "view/tool_path.h"
#include "view/view_camera.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

namespace {

// --- Picks ------------------------------------------------------------------------------------------

const double kPitch = 0.1;
// With the 0.1 pitch above, this box holds the 1.6 million rays the picks search.
const double kSize[3] = {100, 100, 30};
// Separate buffers let SameHits compare the two searches' results side by side.
PickHit g_Hits[PICK_HIT_LIMIT];
PickHit g_ReferenceHits[PICK_HIT_LIMIT];

// The box in work slot 0 cut along a zig-zag of 2000 positions.
WorkModel* BuildCutWork()
{
    WorkModel* work = &g_WorkModels[0];
    // Slot 0 is built on the first call only; a nonzero node count means later calls return the
    // work already cut.
    if (work->nodeCountX > 0) return work;
    if (!BuildOriginBoxWork(work, kSize, kPitch)) return nullptr;
    PrepareWorkForCutting(work);
    // A ball tool of diameter 10 and corner radius 5, made current as tool 1; if that step fails,
    // no work is returned.
    ToolRecord tool{};
    tool.defined = 1;
    tool.type = TOOL_BALL;
    tool.diameter = 10.0f;
    tool.cornerRadius = 5.0f;
    tool.cuttingLength = 30.0f;
    tool.readCuttingLength = 30.0f;
    if (MakeCuttingToolCurrent(1, &tool, nullptr, nullptr, 3) != 1) return nullptr;
    g_ArborCheck = g_HeightCheck = g_ChipWidthCheck = 0;
    g_MotionKind = 1;
    // Zig-zag at Z 27 (3 below the top) with the tool axis along +Z: x steps 0.5 between 8 and 92,
    // and at each end the direction flips, x steps back inside and y rises 4; for example, x =
    // 92.5 becomes 92.0 with y = 12.
    double x = 8.0, y = 8.0, direction = 1.0;
    for (int p = 0; p < 2000; p++) {
        const double tip[3] = {x, y, kSize[2] - 3.0}, axis[3] = {0, 0, 1};
        // The removed volume and check flags are reset before each cut, and each position gets its
        // own tag, 10 + p.
        g_MoveRemovedVolume = 0.0;
        ClearCheckFlags();
        SetCutColourAndTag(10 + p);
        CutWorkAlongMove(work, tip, axis);
        x += direction * 0.5;
        if (x > kSize[0] - 8.0 || x < 8.0) {
            direction = -direction;
            x += direction * 0.5;
            y += 4.0;
        }
    }
    g_WorkDefined = 1;
    g_SceneScale = 250.0;
    g_MachinePosition = AxisPosition{};
    return work;
}

// View v (0 from above, 1 turned and tilted in perspective) of 1000 x 800 pixels on the work.
void AimView(int v)
{
    // The angles, perspective and zoom must be set before the rotation cosines and sines and the
    // view centre are recomputed from them.
    SetViewAreaSize(1000, 800);
    g_ViewAngleA = v == 0 ? 0.0 : 35.0;
    g_ViewAngleB = v == 0 ? 0.0 : 55.0;
    g_Perspective = v;
    g_ViewZoom = v == 0 ? 1.0 : 1.8;
    UpdateViewRotationCosSin();
    SetViewCentreFromTarget();
}

// Seven cursor positions inside the 1000 x 800 view area.
const int kCursors[][2] = {{500, 400}, {300, 250}, {700, 550}, {420, 610}, {620, 180}, {150, 400}, {880, 720}};

// Both searches over the table in both views give the same candidates.
bool SameHits()
{
    for (int v = 0; v < 2; ++v) {
        AimView(v);
        for (const auto& c : kCursors) {
            double d1, d2;
            // Counts and depths must match exactly, and each candidate must match in order by ray
            // index, family and end index.
            const int n1 = PickModelAlongRay(c[0], c[1], g_Hits, &d1);
            const int n2 = PickModelAlongRayEveryEnd(c[0], c[1], g_ReferenceHits, &d2);
            if (n1 != n2 || d1 != d2) return false;
            for (int n = 0; n < n1; ++n) {
                if (g_Hits[n].rayIndex != g_ReferenceHits[n].rayIndex ||
                    g_Hits[n].family != g_ReferenceHits[n].family ||
                    g_Hits[n].endIndex != g_ReferenceHits[n].endIndex) {
                    return false;
                }
            }
        }
    }
    return true;
}

void RunPicks(benchmark::State& state, int everyEnd)
{
    if (BuildCutWork() == nullptr) {
        state.SkipWithError("work not built");
        return;
    }
    // A function-local static, so the comparison runs once per process, on the first call; the
    // other pick benchmark reuses its result.
    static const bool same = SameHits();
    if (!same) {
        state.SkipWithError("the searches found different candidates");
        return;
    }
    long candidates = 0;
    for (auto _ : state) {
        for (int v = 0; v < 2; ++v) {
            AimView(v);
            for (const auto& c : kCursors) {
                double depth;
                // everyEnd chooses the reference search that projects every ray end; both searches
                // fill the same hit buffer.
                candidates += everyEnd ? PickModelAlongRayEveryEnd(c[0], c[1], g_Hits, &depth)
                                       : PickModelAlongRay(c[0], c[1], g_Hits, &depth);
            }
        }
    }
    const WorkModel* work = &g_WorkModels[0];
    state.counters["rays"] = double(work->rayCountX) + work->rayCountY + work->rayCountZ;
    // Each iteration makes 2 views x 7 cursors = 14 picks.
    state.counters["picks"] =
        benchmark::Counter(double(state.iterations()) * 2 * std::size(kCursors), benchmark::Counter::kIsRate);
    // The average number of candidates found per iteration.
    state.counters["candidates"] = double(candidates) / double(state.iterations());
}

void BM_PickOnCutWork(benchmark::State& state) { RunPicks(state, 0); }
void BM_PickProjectingEveryEnd(benchmark::State& state) { RunPicks(state, 1); }
BENCHMARK(BM_PickOnCutWork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickProjectingEveryEnd)->Unit(benchmark::kMillisecond);

// --- Tool path ---------------------------------------------------------------------------------------

long g_Vertices = 0;

const UiGlCalls* CountingGl()
{
    // Only vertex3d is set, and it just counts calls; every other entry stays zero from
    // value-initialisation.
    static UiGlCalls table{};
    table.vertex3d = [](double, double, double) { ++g_Vertices; };
    return &table;
}

// The finishing program's folder read as the program reads its settings and definitions; 1 on success.
int ReadFinishingDefinitions()
{
    // Cached status: 0 means not yet tried, -1 failed, 1 succeeded; it is set to -1 before any
    // step, so an early return records the failure and the read is not attempted again.
    static int status = 0;
    if (status != 0) return status;
    const std::string folder = std::string(QUMBRA_FINISHING_DIR) + "/finishing_0.2";
    const std::string ini = folder + "/qumbra.ini";
    status = -1;
    // chdir changes the process's working directory, and it stays changed after this call.
    if (access(ini.c_str(), R_OK) != 0 || chdir(folder.c_str()) != 0) return status;
    // The command-line ini path is overwritten only for the LocateIniFile call and then restored.
    char saved[sizeof g_CmdIniFile];
    std::memcpy(saved, g_CmdIniFile, sizeof saved);
    std::snprintf(g_CmdIniFile, sizeof g_CmdIniFile, "%s", ini.c_str());
    LocateIniFile(folder.c_str(), "");
    std::memcpy(g_CmdIniFile, saved, sizeof saved);
    // Settings, tool table, controller and machine are read in this order; a failed tool table,
    // controller or machine stops the read with -1.
    ReadIniSettingsFile();
    if (ReadToolTableFile() != 1) return status;
    ReadControllerFile();
    if (g_ControllerFileStatus != 1) return status;
    ReadMachineFile(1);
    if (g_MachineFileStatus != 1) return status;
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s/pocket.nc", folder.c_str());
    g_ShowToolPath = 1;
    status = 1;
    return status;
}

void BM_ToolPathListOfFinishing(benchmark::State& state)
{
    if (ReadFinishingDefinitions() != 1) {
        state.SkipWithError("finishing program data missing (bench/make_finishing_program.py)");
        return;
    }
    // The counting table is installed only for the timed loop and removed afterwards.
    SetUiGlCalls(CountingGl());
    for (auto _ : state) {
        // Reset on each iteration, so the reported count comes from one full draw.
        g_Vertices = 0;
        DrawToolPath(1);
    }
    SetUiGlCalls(nullptr);
    state.counters["vertices"] = double(g_Vertices);
}

void BM_NcDataCheckOfFinishing(benchmark::State& state)
{
    if (ReadFinishingDefinitions() != 1) {
        state.SkipWithError("finishing program data missing (bench/make_finishing_program.py)");
        return;
    }
    for (auto _ : state) RunNcDataCheck(nullptr);
    // Taken from the checker's state after the last iteration.
    state.counters["lines"] = double(g_CheckLineCount);
}
BENCHMARK(BM_ToolPathListOfFinishing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NcDataCheckOfFinishing)->Unit(benchmark::kMillisecond);

}  // namespace
