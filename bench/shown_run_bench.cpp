// A real cut shown as the window shows it, against the same program run in batch: the finishing
// program over a 20 x 20 mm stock (986 lines, 978 moves, pitch 0.2) and the first 400 lines of the
// 167 x 208 mm one, run by the driver of finishing_run.h in real cutting at SKIP VIEW 5 and 25. The
// driver answers every step the run hands over as the frame's run poll does, woken by the run's notice,
// and rebuilds the work's display lists of the blocks the step changed (the GL calls go to no table,
// so the figures are everything of a frame but GL). Reported: the shown run's time over the batch
// run's, the frames, the milliseconds a frame spent drawing outside GL, and the time the run's thread
// slept (neither cutting nor waiting for a processor) of its lifetime.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/finishing_run.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/view_settings_services.h"
#include "view/view_camera.h"
#include "view/work_display.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

namespace {

std::string Folder(const char* name) { return std::string(QUMBRA_FINISHING_DIR) + "/" + name; }

// The large stock's folder with its program cut after `lines` lines (a rapid up and the end added),
// written beside it once.
std::string HeadOfLargeProgram(int lines)
{
    const std::string from = Folder("finishing_0.2"), to = Folder("finishing_0.2_head");
    std::ifstream probe(to + "/pocket.nc");
    if (probe) return to;
    if (std::system(("mkdir -p '" + to + "' && cp '" + from + "'/*.ttl '" + from + "'/*.ctl '" + from + "'/*.mtl '" +
                     from + "'/qumbra.ini '" + to + "/'")
                        .c_str()) != 0)
        return std::string();
    std::ifstream in(from + "/pocket.nc");
    std::ofstream out(to + "/pocket.nc.part");
    std::string line;
    for (int n = 0; n < lines && std::getline(in, line); ++n) out << line << "\n";
    out << "G00 Z20.\nM30\n%\n";
    out.close();
    if (!out || std::rename((to + "/pocket.nc.part").c_str(), (to + "/pocket.nc").c_str()) != 0) return std::string();
    return to;
}

// The window's view of the work before the run: every block compiled.
void ShowWholeWork()
{
    g_WorkDefined = 1;
    g_WorkDisplayMode = PART_DISPLAY_ON;
    g_WorkDisplayStyle = 0;
    g_SceneScale = 250.0;
    MarkWorkBlocksForRebuild();
    DrawWorkModel(&g_WorkModels[g_CurrentWorkIndex]);
}

// A step handed over: the blocks its cuts changed are compiled again, as the frame's run poll has
// the view repainted.
long g_BlocksShown = 0;  // the blocks the steps' cuts changed, compiled again

void ShowStep()
{
    const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    for (int b = 0; b < work->blockCount; b++) g_BlocksShown += work->changedBlocks[b];
    MarkWorkStepForRebuild();
    DrawWorkModel(&g_WorkModels[g_CurrentWorkIndex]);
}

void RunShownAgainstBatch(benchmark::State& state, const std::string& folder)
{
    if (folder.empty()) {
        state.SkipWithError("the program's folder could not be written");
        return;
    }
    const std::string output = folder + "/out";
    FinishingRunReport batch{}, report{};
    FinishingShownRun shown{};
    shown.skipView = int(state.range(0));
    shown.beforeRun = ShowWholeWork;
    shown.showStep = ShowStep;
    double batchSeconds = 0.0, shownSeconds = 0.0, showSeconds = 0.0, asleep = 0.0, lifetime = 0.0;
    int frames = 0;
    g_BlocksShown = 0;
    for (auto _ : state) {
        if (RunFinishingFolder(folder.c_str(), output.c_str(), &batch) != 1) {
            state.SkipWithError(batch.message);
            return;
        }
        if (RunFinishingFolderShown(folder.c_str(), output.c_str(), &shown, &report) != 1) {
            state.SkipWithError(report.message);
            return;
        }
        batchSeconds += batch.runSeconds;
        shownSeconds += report.runSeconds;
        showSeconds += shown.showSeconds;
        frames += shown.frames;
        asleep += shown.threadAsleep;
        lifetime += shown.threadSeconds;
    }
    g_WorkDefined = 0;
    const double n = double(state.iterations());
    state.counters["shown/batch"] = batchSeconds > 0.0 ? shownSeconds / batchSeconds : 0.0;
    state.counters["batch s"] = batchSeconds / n;
    state.counters["shown s"] = shownSeconds / n;
    state.counters["frames"] = double(frames) / n;
    state.counters["blocks/frame"] = frames > 0 ? double(g_BlocksShown) / double(frames) : 0.0;
    state.counters["ms/frame outside GL"] = frames > 0 ? 1000.0 * showSeconds / double(frames) : 0.0;
    state.counters["thread asleep %"] = lifetime > 0.0 ? 100.0 * asleep / lifetime : 0.0;
}

void BM_ShownRunSmallStock(benchmark::State& state) { RunShownAgainstBatch(state, Folder("finishing_20mm")); }
BENCHMARK(BM_ShownRunSmallStock)->ArgName("skip_view")->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShownRunLargeStock(benchmark::State& state) { RunShownAgainstBatch(state, HeadOfLargeProgram(400)); }
BENCHMARK(BM_ShownRunLargeStock)->ArgName("skip_view")->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
