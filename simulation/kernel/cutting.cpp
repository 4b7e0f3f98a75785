// The kernel's entry points: one position or a run of positions of the current tool cut from the
// work (the body swept through the three ray families, then the neck sections and holder steps),
// the kernel's run values, and the set-up helpers for callers outside a run.
#include "simulation/kernel/cutting.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_arrays.h"
#include "machine_setup/tools/tool_profile.h"
#include "nc/interpreter_state.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/contact_depth.h"
#include "simulation/kernel/cut_checks.h"
#include "simulation/kernel/cut_context.h"
#include "simulation/kernel/cut_position.h"
#include "simulation/kernel/cut_sections.h"
#include "simulation/kernel/cut_sweeps.h"
#include "simulation/kernel/cut_thread_pool.h"
#include "simulation/kernel/mesh_tool_cut.h"
#include "simulation/kernel/open_rays.h"
#include "simulation/kernel/ray_summaries.h"
#include "simulation/kernel/tool_shape.h"
#include "simulation/run_state.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

int32_t g_CutLineTag[2] = {0, 0};
double g_MoveRemovedVolume = 0.0;
int g_CutInMove = 0;
int g_UnstoredRayCount = 0;
int32_t g_FirstUnstoredRayLine = 0;
double g_CutBoundRadius = 0.0;
double g_CutBoundRadiusSquared = 0.0;
uint8_t g_SectionPaintColour[2] = {0, 0};
DexelSweepState g_SweepStateX, g_SweepStateY, g_SweepStateZ;
int g_CutThreadCount = 0;
int g_CutRaysPerThread = CUT_RAYS_PER_THREAD;
int64_t g_CutRaysForThreads = CUT_RAYS_FOR_THREADS;
int64_t g_CutRoundRays = CUT_ROUND_RAYS;

namespace {

// The position being cut, in the work frame.
CutFrame s_Frame;

// The work whose cuts the cutting threads serve: they end when it is destroyed.
const WorkModel* s_ThreadsWork = nullptr;

// 1 once a cut of the run could not get memory (NoteCutOutOfMemory).
std::atomic<int> s_CutOutOfMemory{0};

void StopThreadsWithWork(const WorkModel* work)
{
    if (work != s_ThreadsWork) return;
    StopCutThreads();
    ReleaseCutScratches();
    s_ThreadsWork = nullptr;
}

// Whether a position of the current move spares what it only touches (contact_depth.h): a rapid, or a
// move the rapid check judges, whose cut is an interference. A radius mill measuring its centre
// height searches while it cuts and is cut as it is.
bool SparesContact(const CutContext& c)
{
    if (c.motionKind != MOTION_RAPID && !c.rapidCheckActive) return false;
    return !(g_CurrentTool.type == TOOL_RADIUS && c.chipWidthCheck == 1);
}

// Sweeps the body at the position prepared for the sweeps without cutting: CONTACT_NONE when no
// candidate meets material, CONTACT_TOUCHES when all the material met lies within kContactDepth of
// the body's surface, else CONTACT_ENTERS.
int ProbeBodyContact(int threads, double lowest, double reach)
{
    BodyContactProbe& probe = g_BodyContactProbe;
    probe.lowest = lowest;
    probe.reach = reach;
    probe.cutDepth = CutRidgeDepth(g_CutBoundRadius, g_MovePitch);
    // A flat bottom cuts a plane: no ridges under it.
    const int flatBottom = g_ToolCut.bottomEdgeRadius > 0.0 && g_ToolCut.bottomConeTangent == 0.0;
    probe.floorDepth = flatBottom ? kContactDepth : probe.cutDepth;
    probe.met.store(0);
    probe.enters.store(0);
    for (DexelDirectionBlock* block : kCutBlocks) block->sweep->contactProbe = 1;
    SweepToolThroughDexelGrid(kCutBlocks, threads);
    for (DexelDirectionBlock* block : kCutBlocks) block->sweep->contactProbe = 0;
    if (probe.enters.load()) return CONTACT_ENTERS;
    return probe.met.load() ? CONTACT_TOUCHES : CONTACT_NONE;
}

// The mesh-tool cut and its cut-flag rules.
void CutWithMeshTool()
{
    CutWorkWithMeshTool();
    // Its cuts do not keep the sweeps' summary of the Z-rays' tops: the next sweep builds it anew.
    MarkDexelStorageChanged();
    const double vx = g_SweepStateX.removedVolume, vy = g_SweepStateY.removedVolume, vz = g_SweepStateZ.removedVolume;
    if (vx > 0.0 || vy > 0.0 || vz > 0.0) {
        g_CutInMove = 1;
        SetStepMark();
    } else if (g_CutInMove == 1) {
        SetStepMark();
    }
    if (g_HeldCutContext.motionKind == MOTION_RAPID && vx < 0.001 && vy < 0.001 && vz < 0.001 &&
        (vx == 0.0 || vy == 0.0 || vz == 0.0))
        g_CutInMove = 0;
}

// Asks for the cache lines of [data, data + size) for writing by the calling thread, all at once:
// the caller writes its next positions there after the cutting threads have read them, and a write
// miss for each line in turn would cost it far more.
void TakeLinesForWriting(const void* data, size_t size)
{
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
    // From the line that holds the first byte to the one that holds the last.
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    for (uintptr_t line = start & ~uintptr_t(63); line < start + size; line += 64)
        asm volatile("prefetchw %0" : : "m"(*reinterpret_cast<const char*>(line)));
#else
    (void)data;
    (void)size;
#endif
}

// The positions of a run cut together, prepared on the cutting threads: what every position needs
// (read only while they are prepared) and where each one's values and result go.
struct PreparedRun {
    const WorkModel* work;
    const double (*tips)[3];
    const double (*axes)[3];
    const unsigned char (*colours)[2];
    const int32_t (*lineTags)[2];
    SweepPosition* positions;
    uint8_t* swept;    // per position: the body reaches the grid
    int32_t* rows[3];  // per family, per position: its rows and rays (SweepPositionTable)
    int32_t* widths[3];
    int64_t* rays;             // per position: the rays it reaches in the three families
    int32_t* fullRanges;       // per position: each family's ranges before they were narrowed to its open rays
    const OpenRayTests* open;  // the narrowing to the rays a position may change (null: none)
    DexelSweepState start[3];  // the blocks' states before the run: what preparing leaves alone
    double L1, reach;
    bool fromTip;  // the column ranges around the tip (a hollow corner), else the corner centre
};

// Positions a cutting thread prepares in one go (a fraction of a microsecond each).
const int64_t kPreparedPerTask = 16;

// Prepares positions begin .. end - 1 of the run on pool worker `worker`: their states, working values
// and whether the body reaches the grid, each as CutWorkAlongMove would find them.
void PrepareRunOfPositions(int64_t begin, int64_t end, int worker, void* context)
{
    const PreparedRun& run = *static_cast<const PreparedRun*>(context);
    CutFrame frame;
    // The cutting threads read the positions of the last round: the lines of each position are
    // asked for one position ahead, so that taking them back overlaps the preparing of the one before.
    TakeLinesForWriting(&run.positions[begin], sizeof(SweepPosition));
    for (int64_t j = begin; j < end; j++) {
        if (j + 1 < end) TakeLinesForWriting(&run.positions[j + 1], sizeof(SweepPosition));
        SweepPosition& position = run.positions[j];
        DexelSweepState* const states[3] = {&position.states[0], &position.states[1], &position.states[2]};
        for (int f = 0; f < 3; f++) position.states[f] = run.start[f];
        PreparePosition(run.work, run.tips[j], run.axes[j], &frame, states);
        const double* q = run.fromTip ? frame.tip : frame.cutPoints[0];
        const bool swept = ComputeColumnRanges(run.work, frame, q, run.reach, run.L1, states) != 0;
        if (swept) NarrowRangesToGrid(run.work, frame, run.reach, LowestBodyHeight(frame), states);
        int32_t* full = run.fullRanges + 12 * j;
        for (int f = 0; f < 3; f++) {
            full[4 * f] = states[f]->rangeLow1;
            full[4 * f + 1] = states[f]->rangeHigh1;
            full[4 * f + 2] = states[f]->rangeLow2;
            full[4 * f + 3] = states[f]->rangeHigh2;
        }
        // Rays the body cannot change are not visited: nothing is cut from them at this position.
        if (swept && run.open) NarrowRangesToOpenRays(*run.open, worker, states);
        int64_t rays = 0;
        for (int f = 0; f < 3; f++) {
            DexelSweepState* st = states[f];
            st->removedVolume = 0.0;
            st->removedEndCount = 0;
            if (!swept) {
                // Not swept: no ray of this position is visited.
                st->rangeLow1 = st->rangeLow2 = 1;
                st->rangeHigh1 = st->rangeHigh2 = 0;
            }
            rays += DescribeSweepStateRows(st, &run.rows[f][2 * j], &run.widths[f][j]);
        }
        run.rays[j] = rays;
        run.swept[j] = swept ? 1 : 0;
        std::memcpy(position.toolAxisPlane, frame.toolAxisPlane, sizeof position.toolAxisPlane);
        std::memcpy(position.cutPoints, frame.cutPoints, sizeof position.cutPoints);
        std::memcpy(position.colour, run.colours ? run.colours[j] : g_HeldCutContext.colour, sizeof position.colour);
        std::memcpy(position.lineTag, run.lineTags ? run.lineTags[j] : g_HeldCutContext.lineTag,
                    sizeof position.lineTag);
    }
}

}  // namespace

void ReleaseCuttingDataOfWork(const WorkModel* work)
{
    StopThreadsWithWork(work);
    ReleaseMeshCutListsOfWork(work);
}

void ReleaseCutWorkingLists()
{
    ReleaseCutScratches();
    ReleaseOpenRayWindows();
}

void BlendThreeValues(double volumeX, int endsX, double volumeY, int endsY, double volumeZ, int endsZ, double* out)
{
    const double volumes[3] = {volumeX, volumeY, volumeZ};
    int winner = 2;
    int most = endsZ;
    if (endsX > most) {
        winner = 0;
        most = endsX;
    }
    if (endsY > most) winner = 1;
    double sum = volumes[winner];
    int count = 1;
    for (int k = 0; k < 3; k++) {
        if (k != winner && volumes[k] < volumes[winner]) {
            sum += volumes[k];
            count++;
        }
    }
    *out = sum / count;
}

namespace {

// The cut is on: cutting switched on, a work defined and not being made, a tool defined.
bool MayCut(const CutContext& c)
{
    return c.cutCodeState && c.workDefined && c.workState <= 0 && g_CurrentTool.defined;
}

// The work has rays to cut.
bool HasRays(const WorkModel* work) { return work && work->nodeCountX >= 2 && work->familyZ.counts; }

// The tool's neck is checked along each move: its overhang searched or its sections cut.
bool ChecksNeck(const CutContext& c)
{
    const int kind = g_CurrentToolLengthRecord.kind;
    return (c.arborCheck > 0 && kind > 1) || kind > 10;
}

// The tool's holder is checked along each move: its length searched or its steps cut.
bool ChecksHolder(const CutContext& c) { return c.arborCheck > 0 && g_CurrentArbor.used; }

// Prepares the sweeps of the body at one position (the frame, the bound radius v, the rays' column
// ranges); false when the body reaches no ray of the work. *reach: how far from the axis it reaches.
bool PrepareBodySweeps(WorkModel* work, const double tip[3], const double axis[3], double* v, double* reach)
{
    AttachSweepStates(work);
    PreparePosition(work, tip, axis, &s_Frame);
    *v = ComputeBoundRadius();
    g_CutBoundRadius = *v;
    const double L1 = g_CurrentToolLengthRecord.lengths[0];
    const double* q = g_CurrentTool.cornerRadius < 0.0 ? s_Frame.tip : s_Frame.cutPoints[0];
    // A shank wider than the cutting part reaches rays beyond v.
    *reach = g_ToolCut.hasShank && g_CurrentTool.type != TOOL_STL ? std::max(*v, g_ToolCut.shankRadius) : *v;
    if (!ComputeColumnRanges(work, s_Frame, q, *reach, L1)) return false;
    if (g_CurrentTool.type != TOOL_STL) NarrowRangesToGrid(work, s_Frame, *reach, LowestBodyHeight(s_Frame));
    return true;
}

void CutWorkAlongMoveUnguarded(WorkModel* work, const double tip[3], const double axis[3])
{
    if (!MayCut(g_HeldCutContext) || !HasRays(work)) return;
    double v = 0.0, reach = 0.0;
    if (PrepareBodySweeps(work, tip, axis, &v, &reach)) {
        ClearBlockResults();
        g_CutBoundRadiusSquared = v * v;
        if (g_CurrentTool.type == TOOL_STL) {
            CutWithMeshTool();
        } else {
            if (s_ThreadsWork != work) {
                StopThreadsWithWork(s_ThreadsWork);
                s_ThreadsWork = work;
            }
            SetCutPositionValues(s_Frame.toolAxisPlane, s_Frame.cutPoints);
            const int threads = ResolveCutThreadCount(g_CutThreadCount);
            // A position that only touches the material removes nothing: it is swept first without
            // cutting, and cut only when it enters the material.
            if (!SparesContact(g_HeldCutContext) ||
                ProbeBodyContact(threads, LowestBodyHeight(s_Frame), reach) == CONTACT_ENTERS)
                SweepToolThroughDexelGrid(kCutBlocks, threads);
            g_MoveRemovedVolume = BlendBlocks();
            if (AnyBlockVolume()) g_CutInMove = 1;
        }
    }
    if (ChecksNeck(g_HeldCutContext)) {
        if (g_HeldCutContext.arborCheck == 1 && g_CurrentToolLengthRecord.kind < 10)
            SearchNeckOverhang(work, &s_Frame);
        else
            CutNeckSections(work, &s_Frame);
    }
    if (ChecksHolder(g_HeldCutContext)) {
        if (g_HeldCutContext.arborCheck == 1)
            SearchHolderLength(work, &s_Frame);
        else
            CutHolderSteps(work, &s_Frame);
    }
}

}  // namespace

void CutWorkAlongMove(WorkModel* work, const double tip[3], const double axis[3])
{
    CutWorkAlongMove(work, CurrentCutContext(), tip, axis);
}

void CutWorkAlongMove(WorkModel* work, const CutContext& context, const double tip[3], const double axis[3])
{
    assert(MayWriteWorks());
    g_HeldCutContext = context;
    // An allocation that fails on this thread (the kernel's working arrays, the summaries, a mesh
    // tool's lists) ends the cut there; the rays stay whole (the cutting threads' own failures come
    // back from their rounds).
    try {
        CutWorkAlongMoveUnguarded(work, tip, axis);
    } catch (const std::exception&) {
        NoteCutOutOfMemory();
    }
}

int DoesToolBodyEnterWork(WorkModel* work, const double tip[3], const double axis[3])
{
    g_HeldCutContext = CurrentCutContext();
    if (!MayCut(g_HeldCutContext) || !HasRays(work) || g_CurrentTool.type == TOOL_STL) return 0;
    try {
        double v = 0.0, reach = 0.0;
        if (!PrepareBodySweeps(work, tip, axis, &v, &reach)) return 0;
        ClearBlockResults();
        g_CutBoundRadiusSquared = v * v;
        if (s_ThreadsWork != work) {
            StopThreadsWithWork(s_ThreadsWork);
            s_ThreadsWork = work;
        }
        SetCutPositionValues(s_Frame.toolAxisPlane, s_Frame.cutPoints);
        const int threads = ResolveCutThreadCount(g_CutThreadCount);
        return ProbeBodyContact(threads, LowestBodyHeight(s_Frame), reach) == CONTACT_ENTERS ? 1 : 0;
    } catch (const std::exception&) {
        NoteCutOutOfMemory();
        return 0;
    }
}

int CanCutPositionsTogether(const CutContext& context)
{
    if (!MayCut(context)) return 0;
    const int type = g_CurrentTool.type;
    if (type == TOOL_STL || (type == TOOL_RADIUS && context.chipWidthCheck == 1)) return 0;
    // The LENGTH measure needs every removed end; the stopping LENGTH check is left out only where
    // it cannot be raised (CutWorkAtPositions).
    if (context.heightCheck == 1 || context.chipWidthCheck != 0) return 0;
    // The neck and the holder are checked move by move.
    if (ChecksNeck(context) || ChecksHolder(context)) return 0;
    // Its positions are each swept for their contact before they are cut.
    if (SparesContact(context)) return 0;
    return 1;
}

int ChooseCutPassLength(const WorkModel* work, int most)
{
    const int least = std::min(most, kCutPassLeast);
    if (!work || !(work->pitch > 0.0)) return least;
    const double across = 2.0 * ComputeBoundRadius() / work->pitch;
    if (!(across > kCutPassFullWidth)) return most;  // narrow (or no radius yet): the full pass
    const double share = (kCutPassFullWidth / across) * (kCutPassFullWidth / across);
    return std::max(least, int(double(most) * share));
}

namespace {

// The working lists of a pass of positions, kept from pass to pass.
struct PositionLists {
    std::vector<SweepPosition> positions;
    std::vector<uint8_t> swept;
    std::vector<int32_t> rows[3], widths[3], endCounts[3];
    std::vector<double> volumes[3];
    std::vector<int64_t> rays;
    std::vector<int32_t> fullRanges;  // 12 per position: low1, high1, low2, high2 of each family
};
PositionLists s_PositionLists;

// Room in the lists for count positions.
void HoldPositions(PositionLists* lists, int count)
{
    if (int(lists->positions.size()) >= count) return;
    lists->positions.resize(size_t(count));
    lists->swept.resize(size_t(count));
    for (int f = 0; f < 3; f++) {
        lists->rows[f].resize(2 * size_t(count));
        lists->widths[f].resize(size_t(count));
        lists->volumes[f].resize(size_t(count));
        lists->endCounts[f].resize(size_t(count));
    }
    lists->rays.resize(size_t(count));
    lists->fullRanges.resize(12 * size_t(count));
}

// Whether no position can raise the LENGTH check (always, when it is off).
bool PositionsClearCuttingLength(WorkModel* work, int count, const double (*tips)[3], const double (*axes)[3])
{
    if (g_HeldCutContext.heightCheck == 0) return true;
    for (int j = 0; j < count; j++)
        if (!CutClearsCuttingLength(work, tips[j], axes[j])) return false;
    return true;
}

// The positions cut one by one by CutWorkAlongMove's own cut, each with its colour and tag; the
// move's values are left as they were.
void CutPositionsOneByOne(WorkModel* work, int count, const double (*tips)[3], const double (*axes)[3],
                          CutPositionResult* results, const unsigned char (*colours)[2], const int32_t (*lineTags)[2])
{
    const double keptVolume = g_MoveRemovedVolume;
    const int keptCut = g_CutInMove;
    unsigned char keptColour[2] = {g_HeldCutContext.colour[0], g_HeldCutContext.colour[1]};
    const int32_t keptTag[2] = {g_HeldCutContext.lineTag[0], g_HeldCutContext.lineTag[1]};
    for (int j = 0; j < count; j++) {
        g_MoveRemovedVolume = 0.0;
        g_CutInMove = 0;
        if (colours) std::memcpy(g_HeldCutContext.colour, colours[j], sizeof g_HeldCutContext.colour);
        if (lineTags) std::memcpy(g_HeldCutContext.lineTag, lineTags[j], sizeof g_HeldCutContext.lineTag);
        CutWorkAlongMoveUnguarded(work, tips[j], axes[j]);
        results[j].swept = 1;
        results[j].cut = g_CutInMove;
        results[j].removedVolume = g_MoveRemovedVolume;
    }
    g_MoveRemovedVolume = keptVolume;
    g_CutInMove = keptCut;
    std::memcpy(g_HeldCutContext.colour, keptColour, sizeof g_HeldCutContext.colour);
    std::memcpy(g_HeldCutContext.lineTag, keptTag, sizeof g_HeldCutContext.lineTag);
}

// The blocks' states end as after preparing the positions one by one: the points of the last
// position, the ranges of the last one that reached the grid (lastSwept, -1 none; as found before
// they were narrowed to its open rays) and its cleared results.
void KeepLastPositionStates(const PositionLists& lists, int count, int lastSwept)
{
    for (int f = 0; f < 3; f++) {
        DexelSweepState* st = kCutBlocks[f]->sweep;
        const DexelSweepState& last = lists.positions[size_t(count - 1)].states[f];
        std::memcpy(st->basePoint, last.basePoint, sizeof st->basePoint);
        std::memcpy(st->cornerCentrePoint, last.cornerCentrePoint, sizeof st->cornerCentrePoint);
        std::memcpy(st->cornerBasePoint, last.cornerBasePoint, sizeof st->cornerBasePoint);
        std::memcpy(st->sideStartPoint, last.sideStartPoint, sizeof st->sideStartPoint);
        std::memcpy(st->sideEndPoint, last.sideEndPoint, sizeof st->sideEndPoint);
        std::memcpy(st->shankBasePoint, last.shankBasePoint, sizeof st->shankBasePoint);
        std::memcpy(st->axisVector, last.axisVector, sizeof st->axisVector);
        if (lastSwept < 0) continue;
        const int32_t* full = lists.fullRanges.data() + 12 * size_t(lastSwept) + 4 * size_t(f);
        st->rangeLow1 = full[0];
        st->rangeHigh1 = full[1];
        st->rangeLow2 = full[2];
        st->rangeHigh2 = full[3];
        st->removedVolume = 0.0;
        st->removedEndCount = 0;
    }
}

// The prepared positions swept through the grid. A round's volume terms wait in memory for their
// sums, one for each ray a position cuts: a pass whose positions reach more than g_CutRoundRays rays
// is swept in rounds of consecutive positions (the results are those of one round). A round ends only
// before a position that reaches rays, so the last one has rays and leaves the last position's values
// installed.
void SweepPositionsInRounds(PositionLists* lists, int count, int threads)
{
    for (int first = 0; first < count;) {
        int64_t rays = 0;
        int end = first;
        for (; end < count; end++) {
            const int64_t n = lists->rays[size_t(end)];
            if (end > first && n > 0 && rays + n > g_CutRoundRays) break;
            rays += n;
        }
        SweepPositionTable table;
        for (int f = 0; f < 3; f++) {
            table.rows[f] = lists->rows[f].data() + 2 * size_t(first);
            table.widths[f] = lists->widths[f].data() + size_t(first);
            table.volumes[f] = lists->volumes[f].data() + size_t(first);
            table.endCounts[f] = lists->endCounts[f].data() + size_t(first);
        }
        SweepToolThroughDexelGridAtPositions(kCutBlocks, lists->positions.data() + first, end - first, threads, &table);
        first = end;
    }
}

// The positions' results from the table, and the sweep states' results those of the last position
// swept, as after cutting the positions one by one (their ranges and points are the last position's
// already).
void TakePositionResults(const PositionLists& lists, int count, CutPositionResult* results)
{
    const double* volumes[3] = {lists.volumes[0].data(), lists.volumes[1].data(), lists.volumes[2].data()};
    const int32_t* endCounts[3] = {lists.endCounts[0].data(), lists.endCounts[1].data(), lists.endCounts[2].data()};
    for (int j = 0; j < count; j++) {
        if (!results[j].swept) continue;
        BlendThreeValues(volumes[0][j], endCounts[0][j], volumes[1][j], endCounts[1][j], volumes[2][j], endCounts[2][j],
                         &results[j].removedVolume);
        results[j].cut = volumes[0][j] > 0.0 || volumes[1][j] > 0.0 || volumes[2][j] > 0.0;
    }
    for (int j = count - 1; j >= 0; j--) {
        if (!results[j].swept) continue;
        for (int f = 0; f < 3; f++) {
            kCutBlocks[f]->sweep->removedVolume = volumes[f][j];
            kCutBlocks[f]->sweep->removedEndCount = endCounts[f][j];
        }
        break;
    }
}

void CutWorkAtPositionsUnguarded(WorkModel* work, int count, const double (*tips)[3], const double (*axes)[3],
                                 CutPositionResult* results, const unsigned char (*colours)[2],
                                 const int32_t (*lineTags)[2])
{
    if (count <= 0) return;
    for (int j = 0; j < count; j++) results[j] = CutPositionResult{0, 0, 0.0};
    if (!HasRays(work)) return;
    if (!CanCutPositionsTogether(g_HeldCutContext) || !PositionsClearCuttingLength(work, count, tips, axes)) {
        CutPositionsOneByOne(work, count, tips, axes, results, colours, lineTags);
        return;
    }
    // With the LENGTH check on, no position removes an end it could be raised by.
    struct ClearedLengthCheck {
        explicit ClearedLengthCheck(int on) { g_CutLengthCheckCleared = on; }
        ~ClearedLengthCheck() { g_CutLengthCheckCleared = 0; }
    } cleared(g_HeldCutContext.heightCheck != 0);
    // The threads, scratches and summaries serve this work from here on (those of another are let go
    // before the summaries below are made).
    if (s_ThreadsWork != work) {
        StopThreadsWithWork(s_ThreadsWork);
        s_ThreadsWork = work;
    }
    // The workers wake while the positions are prepared.
    WakeCutThreads();
    AttachSweepStates(work);
    PositionLists& lists = s_PositionLists;
    HoldPositions(&lists, count);
    // The ranges and points of every position, as CutWorkAlongMove finds them, on the cutting
    // threads: each position is prepared apart from the others.
    const double v = ComputeBoundRadius();
    PreparedRun run;
    run.work = work;
    run.tips = tips;
    run.axes = axes;
    run.colours = colours;
    run.lineTags = lineTags;
    run.positions = lists.positions.data();
    run.swept = lists.swept.data();
    for (int f = 0; f < 3; f++) {
        run.rows[f] = lists.rows[f].data();
        run.widths[f] = lists.widths[f].data();
    }
    run.rays = lists.rays.data();
    run.fullRanges = lists.fullRanges.data();
    for (int f = 0; f < 3; f++) run.start[f] = *kCutBlocks[f]->sweep;
    run.L1 = g_CurrentToolLengthRecord.lengths[0];
    run.reach = g_ToolCut.hasShank ? std::max(v, g_ToolCut.shankRadius) : v;
    run.fromTip = g_CurrentTool.cornerRadius < 0.0;
    // The narrowing reads the summaries the sweeps will read, made to describe the rays now.
    for (DexelDirectionBlock* block : kCutBlocks) {
        if (block->rayAxis == 2)
            AttachTopSummary(block);
        else
            AttachGapSummary(block);
    }
    const double keptBoundRadius = g_CutBoundRadius;
    g_CutBoundRadius = v;
    const OpenRayTests open = FindOpenRayTests(ReadToolShape(), v);
    run.open = &open;
    const int threads = ResolveCutThreadCount(g_CutThreadCount);
    // The stretches kept for neighbouring positions serve passes over cut material alone.
    if (open.active && open.keep) HoldOpenRayWindows(threads);
    // Ranges of consecutive positions, a run of them per worker (as RunPoolRanges deals them), so that
    // a worker prepares neighbouring positions one after the other.
    struct Ranges {
        int64_t count, ranges;
        PreparedRun* run;
    } ranges{count, std::max<int64_t>(1, std::min<int64_t>(count / kPreparedPerTask, int64_t(threads) * 16)), &run};
    const auto prepare = [](int task, int worker, void* context) {
        const Ranges& r = *static_cast<const Ranges*>(context);
        PrepareRunOfPositions(r.count * task / r.ranges, r.count * (task + 1) / r.ranges, worker, r.run);
    };
    if (!RunPoolTasks(int(ranges.ranges), int(ranges.ranges), threads, prepare, &ranges)) {
        // Positions left unprepared have no ranges to cut: nothing is cut.
        g_CutBoundRadius = keptBoundRadius;
        NoteCutOutOfMemory();
        return;
    }
    int lastSwept = -1, swept = 0, narrowedToNothing = 0;
    for (int j = 0; j < count; j++) {
        results[j].swept = lists.swept[size_t(j)];
        if (results[j].swept) {
            lastSwept = j;
            swept++;
            narrowedToNothing += lists.rays[size_t(j)] == 0;
        }
    }
    NoteNarrowedPositions(swept, narrowedToNothing);
    KeepLastPositionStates(lists, count, lastSwept);
    if (lastSwept >= 0) {
        g_CutBoundRadiusSquared = v * v;
        SweepPositionsInRounds(&lists, count, threads);
    }
    TakePositionResults(lists, count, results);
    if (threads > 1) {
        TakeLinesForWriting(tips, sizeof tips[0] * size_t(count));
        TakeLinesForWriting(axes, sizeof axes[0] * size_t(count));
        if (colours) TakeLinesForWriting(colours, sizeof colours[0] * size_t(count));
        if (lineTags) TakeLinesForWriting(lineTags, sizeof lineTags[0] * size_t(count));
    }
}

}  // namespace

void CutWorkAtPositions(WorkModel* work, const CutContext& context, int count, const double (*tips)[3],
                        const double (*axes)[3], CutPositionResult* results, const unsigned char (*colours)[2],
                        const int32_t (*lineTags)[2])
{
    assert(MayWriteWorks());
    g_HeldCutContext = context;
    try {
        CutWorkAtPositionsUnguarded(work, count, tips, axes, results, colours, lineTags);
    } catch (const std::exception&) {
        NoteCutOutOfMemory();
    }
}

void PrepareWorkForCutting(WorkModel* work)
{
    PublishDexelDirectionBlocks(work);
    AttachSweepStates(work);
    g_WorkDefined = 1;
    g_WorkState = 0;
    g_CutCodeState = 1;
}

int MakeCuttingToolCurrent(int number, const ToolRecord* tool, const ToolLengthRecord* length, const ArborRecord* arbor,
                           int pen)
{
    if (number < 0 || !tool) return -1;
    if (!g_ToolTable || number >= g_ToolArrayCapacity) {
        g_MaxMagazine = std::max(std::max(g_MaxMagazine, number), 200);
        AllocateToolArrays();
        if (!g_ToolTable || number >= g_ToolArrayCapacity) return -1;
    }
    g_ToolTable[number] = *tool;
    if (length) {
        g_ToolLengthTable[number] = *length;
    } else {
        g_ToolLengthTable[number] = ToolLengthRecord{};
        g_ToolLengthTable[number].semicolonValue = -1.0f;
    }
    if (arbor)
        g_ArborTable[number] = *arbor;
    else
        ClearArborRecord(&g_ArborTable[number]);
    g_ToolLengths[number] = 0.0f;
    g_ToolPenTable[number] = std::min(std::max(pen, 0), 15);
    return SelectCurrentTool(number, 0.0);
}

void SetCutColourAndTag(int32_t lineTag)
{
    uint8_t colour = g_ToolPenAttribute;
    if (g_MotionKind == MOTION_RAPID && !g_CycleRapidInHole) colour = uint8_t(colour | 1);
    g_CutColour[0] = g_CutColour[1] = colour;
    g_CutLineTag[0] = g_CutLineTag[1] = lineTag;
}

void ClearCutRunValues()
{
    g_UnstoredRayCount = 0;
    g_FirstUnstoredRayLine = 0;
    s_CutOutOfMemory.store(0);
}

void NoteCutOutOfMemory() { s_CutOutOfMemory.store(1, std::memory_order_relaxed); }

int CutRanOutOfMemory() { return s_CutOutOfMemory.load(std::memory_order_relaxed); }

void SetCuttingThreadCount(int count)
{
    g_CutThreadCount = count > 0 ? count : 0;
    // The work creation fills its rays on as many threads.
    SetPoolThreadSetting(g_CutThreadCount);
}
