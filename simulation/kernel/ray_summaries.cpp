// The top summary of the Z-rays and the gap summary of the X- and Y-rays: made, stamped with the
// family arrays and storage generation they describe, hung on the blocks before a sweep, released.
#include "simulation/kernel/ray_summaries.h"

#include <memory>
#include <vector>

#include "platform/os/thread_pool.h"
#include "simulation/kernel/cutting.h"

float RayTopBoundBeyondSlots(const DexelDirectionBlock* b, int d)
{
    double pair[2];
    return TopBound(GetDexelEndsForReading(d, b->capacity, b->counts, b->ends, pair)[b->counts[d] - 1]);
}

RaySummaryView g_RaySummaries;

namespace {

// The family arrays and storage generation a summary of rays was made for: it holds while they are
// the block's and nothing outside the kernel changed ray storage since.
struct SummaryStamp {
    const int32_t* counts = nullptr;
    const double* ends = nullptr;
    int64_t rayCount = 0;
    int capacity = 0;
    uint64_t generation = 0;  // GetDexelStorageGeneration() when made
};

inline bool StampHolds(const SummaryStamp& stamp, const DexelDirectionBlock* block, int64_t rays, uint64_t generation)
{
    return stamp.counts == block->counts && stamp.ends == block->ends && stamp.rayCount == rays &&
           stamp.capacity == block->capacity && stamp.generation == generation;
}

inline SummaryStamp StampOf(const DexelDirectionBlock* block, int64_t rays, uint64_t generation)
{
    return SummaryStamp{block->counts, block->ends, rays, block->capacity, generation};
}

// The summary of the Z-rays' material tops: per ray a float at or above its highest end (rounded
// toward +inf; -inf for an empty ray), four bytes beside each ray's count where its ends take a
// cache line of their own. A tool along +Z leaves every ray whose summary its tip or its sphere's
// lower crossing already clears without loading the ray. The kernel's cuts, which never raise a
// top, set the entry of every ray they store.
struct TopSummary {
    std::unique_ptr<float[]> tops;  // one entry per ray of the stamp
    int64_t size = 0;               // entries allocated
    SummaryStamp stamp;
};
TopSummary s_ZTopSummary;
// Rays per range of the top summary's fill on the pool: enough to pay for handing out a range.
constexpr int64_t kTopSummaryRaysPerRange = 32768;

// The summary of the X- and Y-rays' material gaps: per ray two floats bounding one stretch that
// holds no material (rounded inward; +inf, -inf where none is known), set where a sweep across a
// tool's axis loaded the ray and left it. The kernel's cuts only remove material, so a stretch
// once empty stays empty; the summary starts anew (knowing nothing) when the storage changed. A
// ray whose known empty stretch holds the tool's chords is left without loading its ends.
struct GapSummary {
    std::vector<float> gaps;  // per ray: low, high
    SummaryStamp stamp;
};
GapSummary s_GapSummaries[2];

}  // namespace

void AttachTopSummary(const DexelDirectionBlock* block)
{
    g_RaySummaries.topCounts = nullptr;
    g_RaySummaries.tops = nullptr;
    if (!block || block->rayAxis != 2 || !block->counts || !block->ends) return;
    const int64_t rays = int64_t(block->crossNodeCount1) * block->crossNodeCount2;
    TopSummary& summary = s_ZTopSummary;
    const uint64_t generation = GetDexelStorageGeneration();
    if (!StampHolds(summary.stamp, block, rays, generation)) {
        summary.stamp = SummaryStamp{};
        if (summary.size != rays) {
            // Left unset here: the workers below write (and so first touch) every entry.
            summary.tops.reset();
            summary.tops.reset(new float[size_t(rays)]);
            summary.size = rays;
        }
        // Each ray's entry depends on that ray alone: ranges of rays are filled on the pool, the
        // same entries whatever the thread count.
        float* tops = summary.tops.get();
        auto fill = [block, tops](int64_t begin, int64_t end) {
            for (int64_t d = begin; d < end; d++) tops[d] = RayTopBound(block, int(d));
        };
        if (!RunPoolRangesWith(rays, kTopSummaryRaysPerRange, ResolvePoolThreadCount(GetPoolThreadSetting()), fill)) {
            // Ranges left unfilled: no summary (every ray is visited), and the cut stops.
            NoteCutOutOfMemory();
            return;
        }
        summary.stamp = StampOf(block, rays, generation);
    }
    g_RaySummaries.topCounts = block->counts;
    g_RaySummaries.tops = summary.tops.get();
}

void AttachGapSummary(const DexelDirectionBlock* block)
{
    if (!block || (block->rayAxis != 0 && block->rayAxis != 1)) return;
    const int f = block->rayAxis;
    g_RaySummaries.gapCounts[f] = nullptr;
    g_RaySummaries.gapEntries[f] = nullptr;
    if (!block->counts || !block->ends) return;
    const int64_t rays = int64_t(block->crossNodeCount1) * block->crossNodeCount2;
    GapSummary& summary = s_GapSummaries[f];
    const uint64_t generation = GetDexelStorageGeneration();
    if (!StampHolds(summary.stamp, block, rays, generation)) {
        summary.stamp = SummaryStamp{};
        summary.gaps.resize(size_t(2 * rays));
        for (int64_t d = 0; d < rays; d++) {
            summary.gaps[size_t(2 * d)] = HUGE_VALF;
            summary.gaps[size_t(2 * d + 1)] = -HUGE_VALF;
        }
        summary.stamp = StampOf(block, rays, generation);
    }
    g_RaySummaries.gapCounts[f] = block->counts;
    g_RaySummaries.gapEntries[f] = summary.gaps.data();
}

void ReleaseRaySummaries()
{
    s_ZTopSummary = TopSummary{};
    for (int f = 0; f < 2; f++) s_GapSummaries[f] = GapSummary{};
    g_RaySummaries = RaySummaryView{};
}

const float* GetZTopSummaryForTest(const WorkModel* work)
{
    const SummaryStamp& stamp = s_ZTopSummary.stamp;
    if (!work || !stamp.counts || stamp.counts != work->familyZ.counts || stamp.ends != work->familyZ.ends ||
        stamp.rayCount != work->familyZ.rayCount || stamp.capacity != work->familyZ.capacity ||
        stamp.generation != GetDexelStorageGeneration())
        return nullptr;
    return s_ZTopSummary.tops.get();
}

const float* GetGapSummaryForTest(const WorkModel* work, int family)
{
    if (!work || (family != 0 && family != 1)) return nullptr;
    const SummaryStamp& stamp = s_GapSummaries[family].stamp;
    const DexelFamily& f = family == 0 ? work->familyX : work->familyY;
    if (!stamp.counts || stamp.counts != f.counts || stamp.ends != f.ends || stamp.rayCount != f.rayCount ||
        stamp.capacity != f.capacity || stamp.generation != GetDexelStorageGeneration())
        return nullptr;
    return s_GapSummaries[family].gaps.data();
}
