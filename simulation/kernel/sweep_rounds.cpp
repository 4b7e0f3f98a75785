// The rounds of a sweep: the rows of the three families that the positions reach, dealt out in runs
// of rows (tasks) to the cutting threads, each thread cutting its rows at every position in turn;
// then the volumes summed in ray order and the threads' marks and checks merged, so that every
// result is the same for any number of threads.
#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#include <emmintrin.h>
#define QUMBRA_STREAM_TERMS 1
#endif

#include "simulation/kernel/cut_sweeps.h"
#include "simulation/kernel/cut_thread_pool.h"
#include "simulation/kernel/ray_summaries.h"
#include "simulation/kernel/row_sweeps.h"
#include "simulation/kernel/sweep_row_runs.h"
#include "simulation/kernel/sweep_scratch.h"
#include "simulation/kernel/tool_shape.h"

// Read by every cutting thread at every row and raised by the caller at every sweep: on a cache line
// of its own, so that where the program's other data happen to lie does not slow the rows (beside
// other objects, single positions cut on 8 threads took up to 1.2 times as long).
alignas(64) uint64_t g_SweepSerial = 0;
int g_CutTermChunkShift = CUT_TERM_CHUNK_SHIFT;
int g_CutRunValuesGrain = CUT_RUN_VALUES_GRAIN;

namespace {

// The removed volumes of a round wait for their sums in chunks (4096 terms, 32 KB, by default),
// which the tasks take from the round's store as their lists grow. A round needs all its terms at
// once, and chunks handed out afresh every round keep the memory near the most one round has held;
// lists of their own, kept by the tasks from round to round, would each keep the most its slot ever
// held. The store holds every chunk made so far, of 2^shift terms each; the first `handedOut` are in
// use in the current round. The tasks take them while they cut, on any worker: under the mutex.
struct TermChunkStore {
    std::mutex mutex;
    std::vector<std::unique_ptr<double[]>> chunks;
    size_t handedOut = 0;
    int shift = CUT_TERM_CHUNK_SHIFT;

    // At the start of a round (no task holds a chunk): every chunk free, of the size set now.
    void StartRound()
    {
        handedOut = 0;
        const int wanted = std::min(std::max(g_CutTermChunkShift, 0), 20);
        if (wanted != shift) {
            chunks.clear();
            shift = wanted;
        }
    }

    double* Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (handedOut == chunks.size()) chunks.emplace_back(new double[size_t(1) << shift]);
        return chunks[handedOut++].get();
    }
};

// A list of removed volumes in chunks of the round's store, which the thread filling it writes past
// its caches where the processor allows (another thread reads them once, after the task that
// filled them is done; kept in the caches they would push out the rays the thread cuts next).
struct TermList {
    std::vector<double*> chunks;
    size_t size = 0;
    int shift = CUT_TERM_CHUNK_SHIFT;

    void Clear(int chunkShift)
    {
        chunks.clear();
        size = 0;
        shift = chunkShift;
    }

    void Append(const double* terms, size_t n, TermChunkStore* store)
    {
        const size_t chunkSize = size_t(1) << shift;
        while (n > 0) {
            const size_t offset = size & (chunkSize - 1);
            if (offset == 0 && (size >> shift) == chunks.size()) chunks.push_back(store->Take());
            double* out = chunks[size >> shift] + offset;
            const size_t k = std::min(n, chunkSize - offset);
#ifdef QUMBRA_STREAM_TERMS
            for (size_t t = 0; t < k; t++) {
                long long bits;
                std::memcpy(&bits, terms + t, sizeof bits);
                _mm_stream_si64(reinterpret_cast<long long*>(out + t), bits);
            }
#else
            std::memcpy(out, terms, k * sizeof(double));
#endif
            size += k;
            terms += k;
            n -= k;
        }
    }

    // Term i and the terms after it in the same chunk (at most `most`): *run of them.
    const double* RunFrom(size_t i, size_t most, size_t* run) const
    {
        const size_t chunkSize = size_t(1) << shift;
        const size_t offset = i & (chunkSize - 1);
        *run = std::min(most, chunkSize - offset);
        return chunks[i >> shift] + offset;
    }
};

// Adds terms begin .. end - 1 of a list to v in their order.
inline double AddTermRange(const TermList& list, size_t begin, size_t end, double v)
{
    while (begin < end) {
        size_t run;
        const double* t = list.RunFrom(begin, end - begin, &run);
        for (size_t k = 0; k < run; k++) v += t[k];
        begin += run;
    }
    return v;
}

// Makes the terms a thread wrote past its caches visible to the thread it next hands over to.
inline void FinishStreamedTerms()
{
#ifdef QUMBRA_STREAM_TERMS
    _mm_sfence();
#endif
}

// A run of rows of one family, the unit of work handed to a thread, with its results for every
// position of the round (a thread cuts its rows at the positions one after the other, so every ray
// sees the positions in their order). Each on its own cache lines: the workers grow their tasks'
// lists side by side.
struct alignas(64) SweepTask {
    int family;
    int firstRow, lastRow;
    // Its removed volumes, in position order, then ray order, in chunks of the round's store: only
    // the thread cutting the task grows the list, and it is read once the task is done, so the sums
    // of a family can start while its later tasks are still cut.
    TermList terms;
    // The positions that reach its rows, in their order: each with the end of its terms and its
    // removed ends (the others add nothing). A task whose rows were cut at a run of positions
    // together (ranged) lists its terms row by row: each position's terms are the runs
    // ranges[reaches[e - 1].termEnd .. reaches[e].termEnd - 1] of the list, in the order of its rows.
    struct Reach {
        int position;
        int endCount;
        size_t termEnd;
    };
    std::vector<Reach> reaches;
    struct TermRange {
        uint32_t begin, end;  // a task lists fewer terms than 2^32
    };
    std::vector<TermRange> ranges;
    bool ranged;
    std::atomic<int> done{0};  // set once the task has cut its rows at every position
};

// The sweep of one or more positions: its tasks in family and row order (slots kept from sweep to
// sweep).
struct SweepRound {
    DexelDirectionBlock* blocks[3];
    ToolShape tool;
    SweepPosition* positions;
    int positionCount;
    std::deque<SweepTask> tasks;  // a deque: its tasks never move
    int taskCount;
    int familyTasks[4];  // the tasks of family f: familyTasks[f] .. familyTasks[f + 1] - 1
    // The sweep tasks in the order the pool deals them (pool task -> task): the pool hands each
    // worker one run of them, and each run holds its worker's share of every family in turn, so
    // that the first families are done (and summed) while the last one is still being cut.
    std::vector<int> dealt;
    // The tasks past taskCount sum the volumes of one family each at one run of positions, once the
    // family's sweep tasks are done: sumTasks[f] .. sumTasks[f + 1] - 1 (counted from taskCount)
    // those of family f, each a run of about the same number of positions. The last family is cut
    // last, and the round waits for its sums alone: it is summed in more runs than the others.
    int sumTasks[4];
    // One thread cuts every task in order: each position's sums grow as its rows are cut (the same
    // terms in the same order), and no task sums them afterwards.
    bool sumAsCut;
    // Per family: its rows are cut at the task's positions together (sweep_row_runs.h), every
    // position's rows lying across the tool's axis (or, of the Z-rays, under a ball along +Z), with the
    // values each position gives them.
    enum RowsAtRuns { kNotAtRuns, kAcrossAtRuns, kUnderBallAtRuns };
    RowsAtRuns rowsAtRuns[3];
    std::vector<AcrossPosition> acrossValues[3];
    std::vector<UnderBallPosition> underBallValues;
    // Per family, per position: the first and last row it reaches (first > last: no ray), side by
    // side, so that a task finds the positions that reach its rows without reading their states:
    // the caller's (SweepPositionTable) or those found here from the states.
    const int32_t* rowRanges[3];
    std::vector<int32_t> rowRangeStore[3];
    // Per row of one family: the change in the rays its positions reach from the row before.
    std::vector<int64_t> rowRays;
    // Per family, per position: the removed volume and ends, summed during the round apart from the
    // positions' states (which the workers read meanwhile): in the caller's arrays, or here and
    // stored in the states once the family is summed.
    double* volumes[3];
    int32_t* endCounts[3];
    bool resultsToStates;
    std::vector<double> volumeStore[3];
    std::vector<int32_t> endCountStore[3];
    // The chunks the tasks' volume terms are kept in.
    TermChunkStore termChunks;
    // The workers asleep waiting for a task to be done (SumFamilyResults).
    std::atomic<int> doneSleepers{0};
};

SweepRound s_Round;

// Per worker: the three blocks with block->sweep on the state of the position being cut.
// Each worker's on its own cache lines.
struct alignas(64) WorkerBlocks {
    std::array<DexelDirectionBlock, 3> blocks;
};
std::vector<WorkerBlocks> s_WorkerBlocks;

// Per worker: the terms of the row it cuts, and what it keeps to cut a task's rows at its positions
// together. Each worker's on its own cache lines.
struct alignas(64) WorkerTerms {
    std::vector<double> rowTerms;
    AcrossRun run;
};
std::vector<WorkerTerms> s_WorkerTerms;

// Lists the next position that reaches the task's rows, with the end of its terms: the positions
// ascend and each one's terms follow the last one's, the order SumFamilyResults takes them in.
void AddReach(SweepTask& task, const SweepTask::Reach& reach)
{
    assert(task.reaches.empty() ||
           (task.reaches.back().position < reach.position && task.reaches.back().termEnd <= reach.termEnd));
    task.reaches.push_back(reach);
}

void AddSweepTask(SweepRound* round, int family, int firstRow, int lastRow)
{
    if (int(round->tasks.size()) <= round->taskCount) round->tasks.emplace_back();
    SweepTask& task = round->tasks[size_t(round->taskCount++)];
    task.family = family;
    task.firstRow = firstRow;
    task.lastRow = lastRow;
    task.reaches.clear();
    task.ranges.clear();
    task.ranged = false;
    task.done.store(0, std::memory_order_relaxed);
}

// The working values of position `index` of a sweep into the calling thread's copies.
void InstallPositionValues(const SweepPosition& position, int index)
{
    SetCutPositionValues(position.toolAxisPlane, position.cutPoints);
    t_CutColour = position.colour;
    t_CutLineTag = position.lineTag;
    t_PositionIndex = index;
}

// The volumes and end counts of family f at every position summed in the order of the rays (the
// family's tasks in row order, each task's terms in ray order): the sums of a sweep on one thread,
// whichever thread cut a row. One worker reads each task's lists from start to end.
// Positions first .. last - 1 only; each position's sum takes its terms in the same order whatever
// the runs of positions, so the runs can be summed on several workers.
void SumFamilyResults(SweepRound& round, int f, int first, int last)
{
    double* volumes = round.volumes[f];
    int32_t* endCountSums = round.endCounts[f];
    // Task by task (their lists read from start to end), every position's sum growing in turn. The
    // sums of four positions grow side by side over the terms they all have: each is its own chain of
    // additions taking its terms in order, and the processor overlaps the chains.
    for (int k = round.familyTasks[f]; k < round.familyTasks[f + 1]; k++) {
        const SweepTask& task = round.tasks[size_t(k)];
        // The family's tasks in row order: their terms are the rays' in order.
        assert(k == round.familyTasks[f] || round.tasks[size_t(k - 1)].lastRow < task.firstRow);
        // Every sweep task is drawn already (the pool deals these tasks out last); each is summed
        // once done, while the later ones may still be cut. A short wait spins; a longer one (the
        // task's worker taken off its processor, or a large task) sleeps until the task's worker
        // wakes it, leaving the processor to the workers still cutting.
        WaitCutValueAtLeast(&task.done, 1, &round.doneSleepers);
        const TermList& terms = task.terms;
        const SweepTask::Reach* reaches = task.reaches.data();
        const size_t n = task.reaches.size();
        if (task.ranged) {
            // Each position's runs of terms in the order of its rows.
            size_t e = size_t(std::lower_bound(reaches, reaches + n, first,
                                               [](const SweepTask::Reach& r, int j) { return r.position < j; }) -
                              reaches);
            size_t range = e == 0 ? 0 : reaches[e - 1].termEnd;
            for (; e < n && reaches[e].position < last; e++) {
                const int j = reaches[e].position;
                double v = volumes[j];
                for (; range < reaches[e].termEnd; range++)
                    v = AddTermRange(terms, task.ranges[range].begin, task.ranges[range].end, v);
                volumes[j] = v;
                endCountSums[j] += reaches[e].endCount;
            }
            continue;
        }
        // The first reach of the run: the reaches ascend by position.
        size_t e = size_t(std::lower_bound(reaches, reaches + n, first,
                                           [](const SweepTask::Reach& r, int j) { return r.position < j; }) -
                          reaches);
        size_t begin = e == 0 ? 0 : reaches[e - 1].termEnd;
        for (; e + 4 <= n && reaches[e + 3].position < last; e += 4) {
            const int j0 = reaches[e].position, j1 = reaches[e + 1].position;
            const int j2 = reaches[e + 2].position, j3 = reaches[e + 3].position;
            const size_t e0 = reaches[e].termEnd, e1 = reaches[e + 1].termEnd;
            const size_t e2 = reaches[e + 2].termEnd, e3 = reaches[e + 3].termEnd;
            // Each position's next term and its end; the four chains grow over runs that lie within
            // one chunk of every list, then each takes the rest of its terms alone.
            size_t at0 = begin, at1 = e0, at2 = e1, at3 = e2;
            double v0 = volumes[j0], v1 = volumes[j1], v2 = volumes[j2], v3 = volumes[j3];
            for (;;) {
                const size_t most = std::min(std::min(e0 - at0, e1 - at1), std::min(e2 - at2, e3 - at3));
                if (most == 0) break;
                size_t r0, r1, r2, r3;
                const double* t0 = terms.RunFrom(at0, most, &r0);
                const double* t1 = terms.RunFrom(at1, most, &r1);
                const double* t2 = terms.RunFrom(at2, most, &r2);
                const double* t3 = terms.RunFrom(at3, most, &r3);
                const size_t common = std::min(std::min(r0, r1), std::min(r2, r3));
                for (size_t t = 0; t < common; t++) {
                    v0 += t0[t];
                    v1 += t1[t];
                    v2 += t2[t];
                    v3 += t3[t];
                }
                at0 += common;
                at1 += common;
                at2 += common;
                at3 += common;
            }
            volumes[j0] = AddTermRange(terms, at0, e0, v0);
            volumes[j1] = AddTermRange(terms, at1, e1, v1);
            volumes[j2] = AddTermRange(terms, at2, e2, v2);
            volumes[j3] = AddTermRange(terms, at3, e3, v3);
            for (int q = 0; q < 4; q++)
                endCountSums[reaches[e + size_t(q)].position] += reaches[e + size_t(q)].endCount;
            begin = e3;
        }
        for (; e < n && reaches[e].position < last; e++) {
            const int j = reaches[e].position;
            volumes[j] = AddTermRange(terms, begin, reaches[e].termEnd, volumes[j]);
            begin = reaches[e].termEnd;
            endCountSums[j] += reaches[e].endCount;
        }
    }
}

// The summed volumes and end counts of family f at positions first .. last - 1 into their states.
void StoreFamilyResults(SweepRound& round, int f, int first, int last)
{
    for (int j = first; j < last; j++) {
        round.positions[j].states[f].removedVolume = round.volumes[f][j];
        round.positions[j].states[f].removedEndCount = round.endCounts[f][j];
    }
}

// Whether position j reaches rows of the task (rows: the positions' row ranges of its family).
inline bool ReachesTaskRows(const SweepTask& task, const int32_t* rows, int j)
{
    return std::max(task.firstRow, rows[2 * j]) <= std::min(task.lastRow, rows[2 * j + 1]);
}

// The first position from j on that reaches rows of the task (the round's count when none). Its
// values and its state of the family are asked for now: another thread prepared them, and the
// calling thread installs them only after it has cut the rows of the position before, so that
// their transfer overlaps that work instead of stalling the install (most positions of a round
// reach few of its tasks).
inline int FindNextReachingPosition(const SweepRound* round, const SweepTask& task, const int32_t* rows, int j)
{
    const int count = round->positionCount;
    while (j < count && !ReachesTaskRows(task, rows, j)) j++;
    if (j < count) {
        const SweepPosition& position = round->positions[j];
        const char* values = reinterpret_cast<const char*>(position.toolAxisPlane);
        const char* valuesEnd = reinterpret_cast<const char*>(&position.lineTag[2]);
        for (const char* p = values; p < valuesEnd; p += 64) __builtin_prefetch(p);
        __builtin_prefetch(valuesEnd - 1);
        const char* state = reinterpret_cast<const char*>(&position.states[task.family]);
        for (size_t k = 0; k < sizeof(DexelSweepState); k += 64) __builtin_prefetch(state + k);
        __builtin_prefetch(state + sizeof(DexelSweepState) - 1);
    }
    return j;
}

// The rows first..last of the task that position j reaches (it reaches some: see
// FindNextReachingPosition); the position's values and its state of the family installed for the
// calling thread and its block.
inline void EnterPositionRows(SweepRound* round, const SweepTask& task, const int32_t* rows, int j,
                              DexelDirectionBlock* block, int* first, int* last)
{
    *first = std::max(task.firstRow, rows[2 * j]);
    *last = std::min(task.lastRow, rows[2 * j + 1]);
    SweepPosition& position = round->positions[j];
    InstallPositionValues(position, j);
    block->sweep = &position.states[task.family];
}

// Cuts the rows of the task at the positions that reach them together (sweep_row_runs.h), row after
// row, each position's terms of a row added to its sum or listed as the row is done.
void CutTaskRowsAtRun(SweepRound* round, SweepTask& task, int worker, DexelDirectionBlock* block, CutScratch* scratch)
{
    const int f = task.family, count = round->positionCount;
    const int32_t* rows = round->rowRanges[f];
    AcrossRun& run = s_WorkerTerms[size_t(worker)].run;
    run.indices.clear();
    run.positions.clear();
    for (int j = 0; j < count; j++) {
        if (!ReachesTaskRows(task, rows, j)) continue;
        run.indices.push_back(j);
        run.positions.push_back(&round->positions[j]);
    }
    const bool underBall = round->rowsAtRuns[f] == SweepRound::kUnderBallAtRuns;
    if (underBall)
        BeginUnderBallRun(round->underBallValues.data(), f, &run);
    else
        BeginAcrossRun(round->acrossValues[f].data(), f, &run);
    TermList* terms = &task.terms;
    if (!round->sumAsCut) terms->Clear(round->termChunks.shift);
    run.pieces.clear();
    // The positions that reach each row of the task, in their order: counted per row, laid out row
    // by row and dealt out position by position.
    const int runCount = int(run.indices.size()), taskRows = task.lastRow - task.firstRow + 1;
    std::vector<int32_t>& starts = run.rowStarts;
    starts.assign(size_t(taskRows) + 1, 0);
    for (int r = 0; r < runCount; r++) {
        const int j = run.indices[size_t(r)];
        starts[size_t(std::max(rows[2 * j], task.firstRow) - task.firstRow)]++;
        starts[size_t(std::min(rows[2 * j + 1], task.lastRow) - task.firstRow) + 1]--;
    }
    int32_t reaching = 0, at = 0;
    for (int i = 0; i < taskRows; i++) {
        reaching += starts[size_t(i)];
        starts[size_t(i)] = at;
        at += reaching;
    }
    starts[size_t(taskRows)] = at;
    run.rowMembers.resize(size_t(at));
    run.members.assign(starts.begin(), starts.end() - 1);  // each row's next free entry
    for (int r = 0; r < runCount; r++) {
        const int j = run.indices[size_t(r)];
        for (int i2 = std::max(rows[2 * j], task.firstRow); i2 <= std::min(rows[2 * j + 1], task.lastRow); i2++)
            run.rowMembers[size_t(run.members[size_t(i2 - task.firstRow)]++)] = r;
    }
    // Each member's terms of a row as soon as its rays are cut: one thread adds them to the position's
    // sum; the tasks of several list them, with the run of the list they take.
    struct RowSink {
        SweepRound* round;
        SweepTask* task;
        AcrossRun* run;
        int family;
    } rowSink{round, &task, &run, f};
    const AcrossRunSink sink{
        [](void* context, int position, const double* rowTerms, size_t n, int endCount) {
            RowSink* r = static_cast<RowSink*>(context);
            SweepRound* round = r->round;
            if (round->sumAsCut) {
                // In their order, four at a time.
                const int j = r->run->indices[size_t(position)];
                double volume = round->volumes[r->family][j];
                size_t t = 0;
                for (; t + 4 <= n; t += 4)
                    volume = (((volume + rowTerms[t]) + rowTerms[t + 1]) + rowTerms[t + 2]) + rowTerms[t + 3];
                for (; t < n; t++) volume += rowTerms[t];
                round->volumes[r->family][j] = volume;
                round->endCounts[r->family][j] += endCount;
            } else if (n > 0 || endCount != 0) {
                TermList* terms = &r->task->terms;
                const uint32_t begin = uint32_t(terms->size);
                terms->Append(rowTerms, n, &round->termChunks);
                r->run->pieces.push_back(AcrossRun::Piece{position, endCount, begin, uint32_t(terms->size)});
            }
        },
        &rowSink};
    for (int i2 = task.firstRow; i2 <= task.lastRow; i2++) {
        const int32_t* first = run.rowMembers.data() + starts[size_t(i2 - task.firstRow)];
        const int32_t* last = run.rowMembers.data() + starts[size_t(i2 - task.firstRow) + 1];
        if (first == last) continue;
        run.members.assign(first, last);
        if (underBall)
            SweepZRowAtRun(round->tool, block, i2, scratch, &run, sink);
        else
            SweepRowAtRun(round->tool, block, i2, scratch, &run, sink);
    }
    if (round->sumAsCut) return;
    // The runs of terms position by position (each position's rows in their order): the pieces dealt
    // out by position.
    std::vector<int32_t>& firstPiece = run.rowStarts;
    firstPiece.assign(size_t(runCount) + 1, 0);
    for (const AcrossRun::Piece& piece : run.pieces) firstPiece[size_t(piece.position) + 1]++;
    for (int r = 0; r < runCount; r++) firstPiece[size_t(r) + 1] += firstPiece[size_t(r)];
    run.sortedPieces.resize(run.pieces.size());
    run.members.assign(firstPiece.begin(), firstPiece.end() - 1);  // each position's next free entry
    for (const AcrossRun::Piece& piece : run.pieces)
        run.sortedPieces[size_t(run.members[size_t(piece.position)]++)] = piece;
    task.ranged = true;
    for (int r = 0; r < runCount; r++) {
        if (firstPiece[size_t(r)] == firstPiece[size_t(r) + 1]) continue;
        int endCount = 0;
        for (int32_t e = firstPiece[size_t(r)]; e < firstPiece[size_t(r) + 1]; e++) {
            const AcrossRun::Piece& piece = run.sortedPieces[size_t(e)];
            task.ranges.push_back(SweepTask::TermRange{piece.begin, piece.end});
            endCount += piece.endCount;
        }
        AddReach(task, SweepTask::Reach{run.indices[size_t(r)], endCount, task.ranges.size()});
    }
}

// Cuts the rows of the task at every position that reaches them, keeping their volume terms.
void CutTaskRows(SweepRound* round, SweepTask& task, int worker)
{
    const int f = task.family, count = round->positionCount;
    DexelDirectionBlock* block = &s_WorkerBlocks[size_t(worker)].blocks[size_t(f)];
    *block = *round->blocks[f];
    CutScratch* scratch = GetCutScratch(worker);
    if (round->rowsAtRuns[f] != SweepRound::kNotAtRuns) {
        CutTaskRowsAtRun(round, task, worker, block, scratch);
        return;
    }
    const int32_t* rows = round->rowRanges[f];
    TermList* terms = &task.terms;
    std::vector<double>* rowTerms = &s_WorkerTerms[size_t(worker)].rowTerms;
    if (round->sumAsCut) {
        double* volumes = round->volumes[f];
        int32_t* endCounts = round->endCounts[f];
        for (int j = FindNextReachingPosition(round, task, rows, 0); j < count;) {
            const int next = FindNextReachingPosition(round, task, rows, j + 1);
            int first, last;
            EnterPositionRows(round, task, rows, j, block, &first, &last);
            // Each row's terms added (and let go) while the next row is cut.
            double volume = volumes[j];
            int endCount = 0;
            for (int i2 = first; i2 <= last; i2++) {
                rowTerms->clear();
                SweepRow(round->tool, block, i2, scratch, rowTerms, &endCount);
                const double* terms = rowTerms->data();
                for (size_t t = 0, end = rowTerms->size(); t < end; t++) volume += terms[t];
            }
            rowTerms->clear();
            volumes[j] = volume;
            endCounts[j] += endCount;
            j = next;
        }
    } else {
        terms->Clear(round->termChunks.shift);
        for (int j = FindNextReachingPosition(round, task, rows, 0); j < count;) {
            const int next = FindNextReachingPosition(round, task, rows, j + 1);
            int first, last;
            EnterPositionRows(round, task, rows, j, block, &first, &last);
            int endCount = 0;
            for (int i2 = first; i2 <= last; i2++) {
                rowTerms->clear();
                SweepRow(round->tool, block, i2, scratch, rowTerms, &endCount);
                terms->Append(rowTerms->data(), rowTerms->size(), &round->termChunks);
            }
            AddReach(task, SweepTask::Reach{j, endCount, terms->size});
            j = next;
        }
    }
}

void RunSweepTask(int taskIndex, int worker, void* context)
{
    SweepRound* round = static_cast<SweepRound*>(context);
    if (taskIndex >= round->taskCount) {
        const int sum = taskIndex - round->taskCount, n = round->positionCount;
        int f = 0;
        while (sum >= round->sumTasks[f + 1]) f++;
        const int chunk = sum - round->sumTasks[f], chunks = round->sumTasks[f + 1] - round->sumTasks[f];
        const int first = int(int64_t(n) * chunk / chunks), last = int(int64_t(n) * (chunk + 1) / chunks);
        SumFamilyResults(*round, f, first, last);
        // Every task of the family is done: no worker reads these states any more.
        if (round->resultsToStates) StoreFamilyResults(*round, f, first, last);
        return;
    }
    SweepTask& task = round->tasks[size_t(round->dealt[size_t(taskIndex)])];
    // An allocation that fails (a chunk of terms, a reach) ends the task's cut there: the rays it cut
    // are whole, and the tasks summing its family still find it done, with the terms it kept.
    try {
        CutTaskRows(round, task, worker);
    } catch (const std::exception&) {
        NoteCutOutOfMemory();
    }
    FinishStreamedTerms();
    task.done.store(1, std::memory_order_release);
    WakeCutValueWaiters(&task.done, &round->doneSleepers);
}

// Finds the values of family f's rows cut at runs at positions first .. last - 1 the way `kind`
// cuts them: false where one of them cannot be cut so. A position that reaches no row of the family
// is never cut there: its values are not found (most positions of a pass over cut material reach none).
bool FindRunValues(SweepRound& round, int f, SweepRound::RowsAtRuns kind, int first, int last)
{
    const int32_t* rows = round.rowRanges[f];
    for (int j = first; j < last;) {
        if (rows[2 * j] > rows[2 * j + 1]) {
            j++;
            continue;
        }
        int end = j + 1;
        while (end < last && rows[2 * end] <= rows[2 * end + 1]) end++;
        const bool found = kind == SweepRound::kAcrossAtRuns
                               ? FindAcrossRunValues(round.tool, *round.blocks[f], round.positions, j, end, f,
                                                     round.acrossValues[f].data())
                               : FindUnderBallRunValues(round.tool, *round.blocks[f], round.positions, j, end, f,
                                                        round.underBallValues.data());
        if (!found) return false;
        j = end;
    }
    return true;
}

// Per family, whether its rows are cut at runs of the round's positions (across the tool's axis, or
// under a ball along +Z) with the values each position gives them, found before the tasks start (the
// workers only read them). The first position chooses the way to try; the other positions' values,
// each a position's own, are found on the workers when there are many. Where one of them cannot be
// cut across the axis, the rows under the ball are tried over every position on this thread, as
// when the positions are taken in order.
void ChooseRowsAtRuns(SweepRound& round, int workers)
{
    const int count = round.positionCount;
    bool any = false;
    for (int f = 0; f < 3; f++) {
        SweepRound::RowsAtRuns& kind = round.rowsAtRuns[f];
        kind = SweepRound::kNotAtRuns;
        if (count < 2 || !CutsRowsAtRuns(round.tool, round.positions[0].states[f])) continue;
        // The first position that reaches a row of the family tells the way (none: the family is not
        // cut): the values of every position are made room for only in the way taken.
        const int32_t* rows = round.rowRanges[f];
        int first = 0;
        while (first < count && rows[2 * first] > rows[2 * first + 1]) first++;
        if (first == count) continue;
        if (round.acrossValues[f].size() <= size_t(first)) round.acrossValues[f].resize(size_t(first) + 1);
        if (FindRunValues(round, f, SweepRound::kAcrossAtRuns, first, first + 1)) {
            kind = SweepRound::kAcrossAtRuns;
            if (round.acrossValues[f].size() < size_t(count)) round.acrossValues[f].resize(size_t(count));
        } else if (round.blocks[f]->rayAxis == 2) {
            if (round.underBallValues.size() <= size_t(first)) round.underBallValues.resize(size_t(first) + 1);
            if (FindRunValues(round, f, SweepRound::kUnderBallAtRuns, first, first + 1)) {
                kind = SweepRound::kUnderBallAtRuns;
                if (round.underBallValues.size() < size_t(count)) round.underBallValues.resize(size_t(count));
            }
        }
        any = any || kind != SweepRound::kNotAtRuns;
    }
    if (!any) return;
    // The rest of the positions: a family none of whose values fails keeps its way.
    std::atomic<bool> failed[3] = {{false}, {false}, {false}};
    auto findRange = [&](int64_t begin, int64_t end) {
        for (int f = 0; f < 3; f++)
            if (round.rowsAtRuns[f] != SweepRound::kNotAtRuns && !failed[f].load(std::memory_order_relaxed) &&
                !FindRunValues(round, f, round.rowsAtRuns[f], int(begin) + 1, int(end) + 1))
                failed[f].store(true, std::memory_order_relaxed);
    };
    // A position's values take a few tens of nanoseconds: the parts are long.
    const int64_t grain = std::max(1, g_CutRunValuesGrain);
    if (workers < 2 || count - 1 < 2 * grain || !RunPoolRangesWith(count - 1, grain, workers, findRange))
        findRange(0, count - 1);
    for (int f = 0; f < 3; f++) {
        if (!failed[f].load(std::memory_order_relaxed)) continue;
        const bool across = round.rowsAtRuns[f] == SweepRound::kAcrossAtRuns;
        round.rowsAtRuns[f] = SweepRound::kNotAtRuns;
        if (!across || round.blocks[f]->rayAxis != 2) continue;
        if (round.underBallValues.size() < size_t(count)) round.underBallValues.resize(size_t(count));
        if (FindRunValues(round, f, SweepRound::kUnderBallAtRuns, 0, count))
            round.rowsAtRuns[f] = SweepRound::kUnderBallAtRuns;
    }
}

}  // namespace

int64_t CountSweepStateRays(const DexelSweepState* st)
{
    if (!st || st->rangeLow1 > st->rangeHigh1 || st->rangeLow2 > st->rangeHigh2) return 0;
    return int64_t(st->rangeHigh1 - st->rangeLow1 + 1) * int64_t(st->rangeHigh2 - st->rangeLow2 + 1);
}

int64_t DescribeSweepStateRows(const DexelSweepState* st, int32_t rows[2], int32_t* width)
{
    const int64_t rays = CountSweepStateRays(st);
    rows[0] = rays == 0 ? INT32_MAX : st->rangeLow2;
    rows[1] = rays == 0 ? INT32_MIN : st->rangeHigh2;
    *width = rays == 0 ? 0 : st->rangeHigh1 - st->rangeLow1 + 1;
    return rays;
}

void SweepToolThroughDexelGridAtPositions(DexelDirectionBlock* const blocks[3], SweepPosition* positions, int count,
                                          int threads, const SweepPositionTable* table)
{
    SweepRound& round = s_Round;
    g_SweepSerial++;
    round.tool = ReadToolShape();
    round.taskCount = 0;
    round.positions = positions;
    round.positionCount = count;
    // Per family the positions' rows and rays (the caller's, or found here from their states), the
    // rows that some position reaches and the results the sums start from.
    const int32_t* widths[3];
    int64_t rays = 0;
    int rowLow[3], rowHigh[3];
    for (int f = 0; f < 3; f++) {
        round.blocks[f] = blocks[f];
        if (table) {
            round.rowRanges[f] = table->rows[f];
            widths[f] = table->widths[f];
            round.volumes[f] = table->volumes[f];
            round.endCounts[f] = table->endCounts[f];
            std::fill(round.volumes[f], round.volumes[f] + count, 0.0);
            std::fill(round.endCounts[f], round.endCounts[f] + count, 0);
        } else {
            round.volumeStore[f].resize(size_t(count));
            round.endCountStore[f].resize(size_t(count));
            round.volumes[f] = round.volumeStore[f].data();
            round.endCounts[f] = round.endCountStore[f].data();
            // The widths follow the rows in the same store.
            std::vector<int32_t>& store = round.rowRangeStore[f];
            store.resize(3 * size_t(count));
            int32_t* width = store.data() + 2 * size_t(count);
            for (int j = 0; j < count; j++) {
                const DexelSweepState* st = &positions[j].states[f];
                DescribeSweepStateRows(st, &store[2 * size_t(j)], &width[j]);
                round.volumes[f][j] = st->removedVolume;
                round.endCounts[f][j] = st->removedEndCount;
            }
            round.rowRanges[f] = store.data();
            widths[f] = width;
        }
        const int32_t* rowRanges = round.rowRanges[f];
        int low = INT32_MAX, high = INT32_MIN;
        int64_t familyRays = 0;
        for (int j = 0; j < count; j++) {
            low = std::min(low, rowRanges[2 * j]);
            high = std::max(high, rowRanges[2 * j + 1]);
            familyRays += int64_t(widths[f][j]) * (int64_t(rowRanges[2 * j + 1]) - rowRanges[2 * j] + 1);
        }
        rowLow[f] = low;
        rowHigh[f] = high;
        rays += familyRays;
    }
    if (rays == 0) {
        // Nothing to cut (the positions may have been narrowed to the rays they change): the caller's
        // thread keeps the working values of the last position all the same.
        InstallPositionValues(positions[count - 1], count - 1);
        t_CutColour = g_HeldCutContext.colour;
        t_CutLineTag = g_HeldCutContext.lineTag;
        t_PositionIndex = 0;
        return;
    }
    round.resultsToStates = !table;
    // The search of a radius mill's centre height carries values from ray to ray, and a small cut is
    // quicker alone (CUT_RAYS_FOR_THREADS): one thread.
    int workers = (round.tool.type == TOOL_RADIUS && g_HeldCutContext.chipWidthCheck == 1) || rays < g_CutRaysForThreads
                      ? 1
                      : threads;
    workers = int(std::max<int64_t>(1, std::min<int64_t>(workers, rays / std::max(1, g_CutRaysPerThread))));
    // Tasks of about the same number of rays each (rows far from the path are reached by few
    // positions, rows under it by many): per family the rays its positions reach in each row.
    const int64_t raysPerTask = std::max<int64_t>(1, rays / (16 * int64_t(workers)));
    std::vector<int64_t>& rowRays = round.rowRays;
    for (int f = 0; f < 3; f++) {
        round.familyTasks[f] = round.taskCount;
        if (rowLow[f] > rowHigh[f]) continue;
        if (workers == 1) {
            // One thread cuts the rows in order anyway: one task per family.
            AddSweepTask(&round, f, rowLow[f], rowHigh[f]);
            continue;
        }
        rowRays.assign(size_t(rowHigh[f] - rowLow[f]) + 2, 0);
        const int32_t* rowRanges = round.rowRanges[f];
        for (int j = 0; j < count; j++) {
            if (rowRanges[2 * j] > rowRanges[2 * j + 1]) continue;
            const int64_t width = widths[f][j];
            rowRays[size_t(rowRanges[2 * j] - rowLow[f])] += width;
            rowRays[size_t(rowRanges[2 * j + 1] - rowLow[f]) + 1] -= width;
        }
        int64_t reached = 0, inTask = 0;
        int first = rowLow[f];
        for (int i2 = rowLow[f]; i2 <= rowHigh[f]; i2++) {
            reached += rowRays[size_t(i2 - rowLow[f])];
            inTask += reached;
            if (inTask >= raysPerTask || i2 == rowHigh[f]) {
                AddSweepTask(&round, f, first, i2);
                first = i2 + 1;
                inTask = 0;
            }
        }
    }
    round.familyTasks[3] = round.taskCount;
    round.dealt.clear();
    for (int w = 0; w < workers; w++)
        for (int f = 0; f < 3; f++) {
            const int64_t first = round.familyTasks[f], n = round.familyTasks[f + 1] - first;
            for (int64_t k = first + n * w / workers; k < first + n * (w + 1) / workers; k++)
                round.dealt.push_back(int(k));
        }
    WorkModel* work = blocks[0]->work;
    ProvideScratches(workers, work);
    for (int f = 0; f < 3; f++)
        if (blocks[f]->rayAxis == 2)
            AttachTopSummary(blocks[f]);
        else
            AttachGapSummary(blocks[f]);
    if (int(s_WorkerBlocks.size()) < workers) s_WorkerBlocks.resize(size_t(workers));
    if (int(s_WorkerTerms.size()) < workers) s_WorkerTerms.resize(size_t(workers));
    // The sweep tasks, then per family the tasks summing its results (a long run of positions in
    // a few parts; the last family's in as many as there are workers, at least 32 positions each).
    round.sumAsCut = workers == 1;
    ChooseRowsAtRuns(round, workers);
    round.sumTasks[0] = 0;
    for (int f = 0; f < 3; f++) {
        const int parts = f == 2 ? workers : (workers + 2) / 3;
        const int chunks = round.sumAsCut ? 0 : std::max(1, std::min(count / 32, parts));
        round.sumTasks[f + 1] = round.sumTasks[f] + chunks;
    }
    round.termChunks.StartRound();  // the last round's terms are summed
    if (!RunCutTasks(round.taskCount + round.sumTasks[3], round.taskCount, workers, RunSweepTask, &round))
        NoteCutOutOfMemory();
    // The results are in the caller's table, or the tasks that summed the families stored them in the
    // states; one thread summed as it cut.
    if (round.sumAsCut && round.resultsToStates)
        for (int f = 0; f < 3; f++) StoreFamilyResults(round, f, 0, count);
    // The caller's thread keeps the working values of the last position, as after cutting it alone.
    InstallPositionValues(positions[count - 1], count - 1);
    MergeScratches(workers, work);
    // Cuts on this thread outside a sweep (sections, holder steps) take the run's colour and tag.
    t_CutColour = g_HeldCutContext.colour;
    t_CutLineTag = g_HeldCutContext.lineTag;
    t_PositionIndex = 0;
}

void SweepToolThroughDexelGrid(DexelDirectionBlock* const blocks[3], int threads)
{
    SweepPosition position;
    for (int f = 0; f < 3; f++) position.states[f] = *blocks[f]->sweep;
    std::memcpy(position.toolAxisPlane, t_ToolAxisPlane, sizeof position.toolAxisPlane);
    std::memcpy(position.cutPoints, t_CutPoints, sizeof position.cutPoints);
    std::memcpy(position.colour, g_HeldCutContext.colour, sizeof position.colour);
    std::memcpy(position.lineTag, g_HeldCutContext.lineTag, sizeof position.lineTag);
    SweepToolThroughDexelGridAtPositions(blocks, &position, 1, threads);
    // The states with their results (and whatever the sweep moved, as the radius mill's search does).
    for (int f = 0; f < 3; f++) *blocks[f]->sweep = position.states[f];
}

void SetCutPositionValues(const double toolAxisPlane[11], const double cutPoints[5][3])
{
    std::memcpy(t_ToolAxisPlane, toolAxisPlane, sizeof t_ToolAxisPlane);
    std::memcpy(t_CutPoints, cutPoints, sizeof t_CutPoints);
}

void ReleaseCutScratches()
{
    for (SweepTask& task : s_Round.tasks) {
        task.terms.Clear(s_Round.termChunks.shift);
        std::vector<SweepTask::TermRange>().swap(task.ranges);
    }
    s_Round.termChunks.chunks.clear();
    s_Round.termChunks.handedOut = 0;
    // The rows cut at runs: the positions' values and each worker's working lists.
    for (int f = 0; f < 3; f++) std::vector<AcrossPosition>().swap(s_Round.acrossValues[f]);
    std::vector<UnderBallPosition>().swap(s_Round.underBallValues);
    std::vector<WorkerTerms>().swap(s_WorkerTerms);
    ReleaseScratches();
    ReleaseRaySummaries();
}
