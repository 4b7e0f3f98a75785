// Allocations that fail while the work is cut: this program replaces the allocation functions so that,
// once armed, the n-th allocation from then on and every one after it fail (on any thread), as when
// memory runs out. Whichever allocation fails, on the cutting threads or the thread that calls the
// kernel, nothing is thrown past the kernel, the kernel says it ran out of memory, and every ray of the
// work is still a whole list; a run that meets it ends on its own with the run's out-of-memory mark.
// Without the sanitizers malloc fails as well (the rays' own storage); with them only operator new,
// which their runtimes leave to this program.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/simulation/cut_test_support.h"
#include "nc/nc_line_reader.h"
#include "simulation/kernel/cutting.h"
#include "simulation/run_state.h"
#include "tests/simulation/run_test_support.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUMBRA_TEST_MALLOC_FAILS 0
#else
#define QUMBRA_TEST_MALLOC_FAILS 1
#endif

namespace {

// -1: nothing fails; n >= 0: n more allocations succeed, then every one fails.
std::atomic<long> s_AllocationsLeft{-1};
std::atomic<long> s_Allocations{0};  // allocations counted while s_Counting
std::atomic<bool> s_Counting{false};
std::atomic<bool> s_Failed{false};  // an armed allocation failed
std::atomic<bool> s_MallocMayFail{false};

bool FailThisAllocation()
{
    if (s_Counting.load(std::memory_order_relaxed)) s_Allocations.fetch_add(1, std::memory_order_relaxed);
    long left = s_AllocationsLeft.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0) {
            s_Failed.store(true, std::memory_order_relaxed);
            return true;
        }
        if (s_AllocationsLeft.compare_exchange_weak(left, left - 1)) return false;
    }
    return false;
}

void Arm(long n, bool mallocToo)
{
    s_Failed = false;
    s_MallocMayFail = mallocToo && QUMBRA_TEST_MALLOC_FAILS;
    s_AllocationsLeft = n;
}

void Disarm() { s_AllocationsLeft = -1; }

}  // namespace

#if QUMBRA_TEST_MALLOC_FAILS
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size)
{
    if (s_MallocMayFail.load(std::memory_order_relaxed) && FailThisAllocation()) return nullptr;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    if (s_MallocMayFail.load(std::memory_order_relaxed) && FailThisAllocation()) return nullptr;
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size)
{
    if (size > 0 && s_MallocMayFail.load(std::memory_order_relaxed) && FailThisAllocation()) return nullptr;
    return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}
#endif

// Every form of operator new and delete, so that what one allocates the other frees (the sanitizers'
// runtimes bring forms of their own).
namespace {

void* AllocateBlock(size_t size, size_t alignment)
{
    // Counted once: through malloc when that may fail too (an aligned block is counted here).
    if ((alignment > 0 || !s_MallocMayFail.load(std::memory_order_relaxed)) && FailThisAllocation()) return nullptr;
    if (size == 0) size = 1;
    if (alignment == 0) return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(size_t size, size_t alignment)
{
    void* block = AllocateBlock(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(size_t size, std::align_val_t a) { return AllocateOrThrow(size, size_t(a)); }
void* operator new[](size_t size, std::align_val_t a) { return AllocateOrThrow(size, size_t(a)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateBlock(size, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateBlock(size, 0); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return AllocateBlock(size, size_t(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return AllocateBlock(size, size_t(a));
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

// Every ray of the work a whole list: an even count within the most a ray holds, its ends ascending
// within the box along the ray.
void ExpectWholeRays(const WorkModel& work, const double box[6])
{
    const DexelFamily* families[3] = {&work.familyX, &work.familyY, &work.familyZ};
    for (int axis = 0; axis < 3; axis++) {
        const DexelFamily& f = *families[axis];
        for (int d = 0; d < f.rayCount; d++) {
            const int n = f.counts[d];
            ASSERT_TRUE(n >= 0 && n % 2 == 0 && n <= DEXEL_MAX_ENDS) << "family " << axis << " ray " << d << ": " << n;
            const std::vector<double> ends = RayEnds(f, d);
            for (int k = 0; k < n; k++) {
                ASSERT_TRUE(ends[size_t(k)] >= box[axis] - 1e-9 && ends[size_t(k)] <= box[axis + 3] + 1e-9)
                    << "family " << axis << " ray " << d;
                if (k > 0) {
                    ASSERT_LE(ends[size_t(k - 1)], ends[size_t(k)]) << "family " << axis << " ray " << d;
                }
            }
        }
    }
}

class CutMemory : public ::testing::Test {
protected:
    const double box[6] = {0, 0, 0, 30, 30, 12};
    WorkModel work{};
    std::vector<std::array<double, 3>> tips;
    // Made before a cut, which allocates nothing else of the test's while the failures are armed.
    std::vector<std::array<double, 3>> axes = std::vector<std::array<double, 3>>(40, {0.0, 0.0, 1.0});
    std::vector<CutPositionResult> results = std::vector<CutPositionResult>(40);

    void SetUp() override
    {
        // A ball groove in rows below the top (the Y-rays split, the X-rays trimmed, the Z-rays' tops
        // moved) and plunges through the work (the Z-rays' bottoms).
        for (double y = 4.0; y <= 26.0; y += 4.5)
            for (int k = 0; k <= 60; k++) tips.push_back({3.0 + 0.4 * k, y, 9.0});
        for (double x = 6.0; x <= 24.0; x += 9.0)
            for (double z = 12.0; z >= -2.0; z -= 1.0) tips.push_back({x, 15.0, z});
        ShareSmallCuts(16);
        g_CutTermChunkShift = 4;
        SetCuttingThreadCount(4);
    }
    void TearDown() override
    {
        Disarm();
        ReleaseCuttingDataOfWork(&work);
        DestroyWorkModel(&work);
        ShareCutsAsTheProgramDoes();
        g_CutTermChunkShift = CUT_TERM_CHUNK_SHIFT;
        SetCuttingThreadCount(0);
    }

    // A fresh box, the kernel's working data released (so that the cut makes it again), a ball of 6.
    void StartCut()
    {
        ReleaseCuttingDataOfWork(&work);
        DestroyWorkModel(&work);
        ASSERT_EQ(CreateBoxWorkIdentity(&work, box, 0.25), 1);
        PrepareWorkForCutting(&work);
        ResetCutSettings();
        ClearCutRunValues();
        ToolRecord tool = MakeToolRecord(TOOL_BALL, 6, 3, 20);
        ASSERT_EQ(MakeCuttingToolCurrent(1, &tool, nullptr, nullptr, 3), 1);
    }

    // The positions in runs of 40 cut together, then the last ones one by one.
    void CutAll()
    {
        const double axis[3] = {0, 0, 1};
        SetCutColourAndTag(5);
        const int together = int(tips.size()) - 8;
        for (int first = 0; first < together; first += 40) {
            const int count = std::min(40, together - first);
            CutWorkAtPositions(&work, CurrentCutContext(), count,
                               reinterpret_cast<const double(*)[3]>(&tips[size_t(first)]),
                               reinterpret_cast<const double(*)[3]>(axes.data()), results.data());
        }
        for (size_t j = size_t(together); j < tips.size(); j++) CutOnce(&work, tips[j].data(), axis, 6);
    }
};

// Every allocation of the cut failing in turn (on one thread and on four): the kernel returns, says it
// ran out of memory, and leaves whole rays; afterwards the same cut gives the same work as before.
TEST_F(CutMemory, AnAllocationThatFailsLeavesWholeRaysAndIsReported)
{
    StartCut();
    CutAll();
    ASSERT_EQ(CutRanOutOfMemory(), 0);
    const uint64_t reference = HashWorkRays(work);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetCuttingThreadCount(threads);
        StartCut();
        s_Allocations = 0;
        s_MallocMayFail = QUMBRA_TEST_MALLOC_FAILS;
        s_Counting = true;
        CutAll();
        s_Counting = false;
        s_MallocMayFail = false;
        const long total = s_Allocations.load();
        ASSERT_GT(total, 10);
        // Each of the first 40 allocations, then about 40 more spread over the rest.
        int tried = 0, failed = 0;
        for (long n = 0; n < total; n = n < 40 ? n + 1 : n + std::max(1L, total / 40)) {
            SCOPED_TRACE(n);
            tried++;
            StartCut();
            Arm(n, true);
            CutAll();
            Disarm();
            if (s_Failed) {
                EXPECT_EQ(CutRanOutOfMemory(), 1);
                failed++;
            }
            ExpectWholeRays(work, box);
            if (HasFatalFailure()) return;
        }
        EXPECT_GE(failed, tried * 3 / 4);
    }
    StartCut();
    CutAll();
    EXPECT_EQ(CutRanOutOfMemory(), 0);
    EXPECT_EQ(HashWorkRays(work), reference);
}

// A run whose allocations fail from some point on (the kernel's, the interpreter's, the stepping's):
// the simulation thread ends by itself, with the run's out-of-memory mark and the work whole.
class RunMemory : public RunFixture {
protected:
    // At the run's first cut step: the allocation to fail from there on (s_ArmAt >= 0, counted as
    // Arm counts), and whether the allocations from there on are counted (s_Allocations).
    static inline std::atomic<long> s_ArmAt{-1};
    static inline std::atomic<bool> s_CountFromFirstStep{false};
    static inline std::atomic<bool> s_FirstStepSeen{false};

    static void AtCutStep(const RunCutStep*)
    {
        if (s_FirstStepSeen.exchange(true)) return;
        if (s_ArmAt >= 0) Arm(s_ArmAt, false);
        if (s_CountFromFirstStep) s_Counting = true;
    }

    // Runs the program with the allocations from the n-th on failing (n < 0: none), counted from the
    // run's first cut step, which the run thread reaches on its own whatever the test thread does
    // meanwhile (the display waits are released as the frame would; nothing of the test allocates).
    void RunFailing(long n, bool counting = false)
    {
        s_ArmAt = n;
        s_CountFromFirstStep = counting;
        s_FirstStepSeen = false;
        g_RunCutStepHook = AtCutStep;
        Run();
        g_RunCutStepHook = nullptr;
        s_Counting = false;
        Disarm();
    }
};

TEST_F(RunMemory, ARunThatRunsOutOfMemoryEndsOnItsOwn)
{
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", folder.File("pocket.nc").c_str());
    // The allocations of a run after the first, with the kernel's lasting working data made anew as
    // every run below makes it.
    RunFailing(-1);
    ReleaseCuttingDataOfWork(&g_WorkModels[0]);
    BuildWork();
    s_Allocations = 0;
    RunFailing(-1, true);
    ASSERT_EQ(g_RunOutOfMemory, 0);
    const long total = s_Allocations.load();
    ASSERT_GT(total, 20);
    const double box[6] = {g_InitialSizeMinCorner[0], g_InitialSizeMinCorner[1], g_InitialSizeMinCorner[2],
                           g_InitialSizeMaxCorner[0], g_InitialSizeMaxCorner[1], g_InitialSizeMaxCorner[2]};
    int tried = 0, failed = 0;
    for (long n = 0; n < total; n = n < 10 ? n + 1 : n + std::max(1L, total / 16)) {
        SCOPED_TRACE(n);
        tried++;
        ReleaseCuttingDataOfWork(&g_WorkModels[0]);
        BuildWork();
        RunFailing(n);
        if (s_Failed) {
            EXPECT_EQ(g_RunOutOfMemory, 1);
            failed++;
        }
        EXPECT_EQ(g_NcFile, nullptr);
        ExpectWholeRays(g_WorkModels[0], box);
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(failed, tried * 3 / 4);
}

}  // namespace
