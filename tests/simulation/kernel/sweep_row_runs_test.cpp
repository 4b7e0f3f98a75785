// The rows across the axis of a ball or flat tool, and the Z-rows under a ball along +Z, cut at runs of
// positions together: the rays, their attributes and line tags, the display marks, every position's
// removed volume to the bit and its cut flag are those of cutting the positions one by one, on one
// thread or eight, four rays at a time or one, where the shank's chord joins the ball's, the ends rise
// above the cutting length, the axis lies along X, rays hold several intervals or more ends than their
// slots, the Z-rays keep their compact form, and tilted positions break the runs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "simulation/kernel/summary_bit_tests.h"
#include "tests/simulation/cut_test_support.h"

namespace {

const double kPi = 3.14159265358979323846;

struct RunCase {
    const char* name;
    int type;
    double diameter, cornerRadius, cuttingLength;
    double shankDiameter;  // 0: none
    double axis[3];
    int tiltEvery;  // every this many positions the axis tilts 20 degrees about Y (0: never)
    bool combed;    // rays with several intervals, some with more ends than their slots
    bool compactZ;  // the Z-rays in their compact form (two ends, only the top in the ray's slot)
};

const RunCase kCases[] = {
    {"BallWithWiderShank", TOOL_BALL, 6, 3, 2.0, 10, {0, 0, 1}, 0, false, false},
    {"FlatShortCuttingLength", TOOL_FLAT, 8, 0, 1.5, 0, {0, 0, 1}, 0, false, false},
    {"BallAlongX", TOOL_BALL, 6, 3, 20, 0, {1, 0, 0}, 0, false, false},
    {"BallOverCombedRays", TOOL_BALL, 6, 3, 20, 0, {0, 0, 1}, 0, true, false},
    {"FlatOverCombedRays", TOOL_FLAT, 6, 0, 20, 0, {0, 0, 1}, 0, true, false},
    {"BallTiltedNowAndThen", TOOL_BALL, 6, 3, 20, 0, {0, 0, 1}, 9, false, false},
    {"BallOverCompactZRays", TOOL_BALL, 6, 3, 20, 0, {0, 0, 1}, 0, false, true},
    {"BallWithShankOverCombedCompactZRays", TOOL_BALL, 6, 3, 2.0, 10, {0, 0, 1}, 0, true, true},
};

// Slots across the X- and Y-rays of the upper half of the box (X-rays: 1 mm gaps every 4 mm; Y-rays:
// 60 teeth of 0.25 mm, more ends than a ray's slots hold), and Z-rays of a band of the box with a
// pocket in them (every other one with ten teeth above it).
bool CombRays(WorkModel* work)
{
    std::vector<double> slotted, teeth;
    for (double x = 0.0; x < 30.0; x += 4.0) slotted.insert(slotted.end(), {x, std::min(x + 3.0, 30.0)});
    for (int k = 0; k < 60; k++) teeth.insert(teeth.end(), {0.5 * k, 0.5 * k + 0.25});
    const std::vector<uint8_t> attributes(teeth.size(), 0);
    const std::vector<int32_t> values(teeth.size(), 0);
    for (int k = work->nodeCountZ / 2; k < work->nodeCountZ; k++) {
        for (int j = 0; j < work->nodeCountY; j += 2)
            if (StoreDexelOfFamily(work, 0, j, k, slotted.data(), attributes.data(), values.data(),
                                   int(slotted.size())) != 1)
                return false;
        for (int i = 0; i < work->nodeCountX; i += 3)
            if (StoreDexelOfFamily(work, 1, k, i, teeth.data(), attributes.data(), values.data(), int(teeth.size())) !=
                1)
                return false;
    }
    std::vector<double> pocketed = {0.0, 6.0, 8.0, 15.0}, toothed = {0.0, 6.0};
    for (int k = 0; k < 10; k++) toothed.insert(toothed.end(), {8.0 + 0.6 * k, 8.3 + 0.6 * k});
    for (int j = 0; j < work->nodeCountY / 2; j++)
        for (int i = 0; i < work->nodeCountX; i++) {
            const std::vector<double>& ends = (i + j) % 2 ? toothed : pocketed;
            if (StoreDexelOfFamily(work, 2, i, j, ends.data(), attributes.data(), values.data(), int(ends.size())) != 1)
                return false;
        }
    return true;
}

struct Outcome {
    uint64_t hash = 0;
    std::vector<uint8_t> marks;
    std::vector<double> volumes;
    std::vector<int> cuts;
    int unstored = 0;
};

}  // namespace

TEST(RowsCutAtRuns, GiveTheResultsOfCuttingThePositionsOneByOne)
{
    // Rows along X 1.5 apart, each one NC line, then a pass back along Y across them; each position
    // its own line tag every fifth position (the positions of several blocks in one pass).
    std::vector<std::array<double, 3>> tips;
    std::vector<int32_t> tags;
    std::vector<int> passStarts;
    double direction = 1.0;
    for (double y = 6.0; y <= 18.0; y += 1.5) {
        passStarts.push_back(int(tips.size()));
        for (int k = 0; k <= 90; k++) tips.push_back({direction > 0 ? 6.0 + 0.2 * k : 24.0 - 0.2 * k, y, 12.0});
        direction = -direction;
    }
    passStarts.push_back(int(tips.size()));
    for (int k = 0; k <= 80; k++) tips.push_back({15.3, 4.0 + 0.25 * k, 11.0});
    passStarts.push_back(int(tips.size()));
    for (size_t j = 0; j < tips.size(); j++) tags.push_back(int32_t(10 + j / 5));

    for (const RunCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<double, 3>> axes(tips.size(), {c.axis[0], c.axis[1], c.axis[2]});
        if (c.tiltEvery > 0)
            for (size_t j = 0; j < axes.size(); j += size_t(c.tiltEvery))
                axes[j] = {std::sin(20.0 * kPi / 180.0), 0.0, std::cos(20.0 * kPi / 180.0)};
        // Cuts every pass in runs of runLength positions (0: one by one).
        auto cutAll = [&](int threads, int runLength, Outcome* out) {
            WorkModel work{};
            const double lo[3] = {0, 0, 0}, hi[3] = {30, 30, 15};
            ASSERT_EQ(BuildBoxWork(&work, lo, hi, 0.2, c.compactZ), 1);
            if (c.combed) {
                ASSERT_TRUE(CombRays(&work));
            }
            PrepareWorkForCutting(&work);
            ResetCutSettings();
            ClearCutRunValues();
            SetCuttingThreadCount(threads);
            ToolRecord tool = MakeToolRecord(c.type, c.diameter, c.cornerRadius, c.cuttingLength);
            ToolLengthRecord length = MakeLengthRecord(LENGTH_ONE, {30, 0, 0, 0, 0, c.shankDiameter});
            if (c.shankDiameter > 0) length.semicolonValue = float(c.shankDiameter);
            ASSERT_EQ(MakeCuttingToolCurrent(1, &tool, &length, nullptr, 3), 1);
            ASSERT_EQ(g_ToolCut.hasShank, c.shankDiameter > 0 ? 1 : 0);
            ASSERT_EQ(CanCutPositionsTogether(CurrentCutContext()), 1);
            std::fill(work.changedBlocks, work.changedBlocks + work.blockCount, uint8_t(0));
            for (size_t pass = 0; pass + 1 < passStarts.size(); pass++) {
                for (int first = passStarts[pass]; first < passStarts[pass + 1];) {
                    const int count = runLength == 0 ? 1 : std::min(runLength, passStarts[pass + 1] - first);
                    if (runLength == 0) {
                        SetCutColourAndTag(tags[size_t(first)]);
                        g_MoveRemovedVolume = 0.0;
                        g_CutInMove = 0;
                        CutWorkAlongMove(&work, tips[size_t(first)].data(), axes[size_t(first)].data());
                        out->volumes.push_back(g_MoveRemovedVolume);
                        out->cuts.push_back(g_CutInMove);
                    } else {
                        SetCutColourAndTag(tags[size_t(first)]);
                        std::vector<std::array<unsigned char, 2>> colours(size_t(count),
                                                                          {g_CutColour[0], g_CutColour[1]});
                        std::vector<std::array<int32_t, 2>> lineTags;
                        for (int j = first; j < first + count; j++)
                            lineTags.push_back({tags[size_t(j)], tags[size_t(j)]});
                        std::vector<CutPositionResult> results(static_cast<size_t>(count));
                        CutWorkAtPositions(&work, CurrentCutContext(), count,
                                           reinterpret_cast<const double(*)[3]>(&tips[size_t(first)]),
                                           reinterpret_cast<const double(*)[3]>(&axes[size_t(first)]), results.data(),
                                           reinterpret_cast<const unsigned char(*)[2]>(colours.data()),
                                           reinterpret_cast<const int32_t(*)[2]>(lineTags.data()));
                        for (const CutPositionResult& r : results) {
                            out->volumes.push_back(r.swept ? r.removedVolume : 0.0);
                            out->cuts.push_back(r.cut);
                        }
                    }
                    first += count;
                }
            }
            out->hash = HashWorkRays(work);
            out->marks.assign(work.changedBlocks, work.changedBlocks + work.blockCount);
            out->unstored = g_UnstoredRayCount;
            DestroyWorkModel(&work);
        };
        Outcome alone;
        cutAll(1, 0, &alone);
        ASSERT_EQ(alone.volumes.size(), tips.size());
        struct Way {
            int threads, runLength;
            bool pairsOnly;  // the rays one at a time (as a processor without four lanes cuts them)
        };
        for (const Way way : {Way{1, 128, false}, Way{1, 9, false}, Way{8, 128, false}, Way{1, 128, true}}) {
            SCOPED_TRACE(::testing::Message() << way.threads << " threads, runs of " << way.runLength
                                              << (way.pairsOnly ? ", one ray at a time" : ""));
            SetCutSummaryPairsOnlyForTest(way.pairsOnly);
            Outcome together;
            cutAll(way.threads, way.runLength, &together);
            SetCutSummaryPairsOnlyForTest(false);
            EXPECT_EQ(together.hash, alone.hash);
            EXPECT_TRUE(together.marks == alone.marks);
            EXPECT_TRUE(together.cuts == alone.cuts);
            EXPECT_EQ(together.unstored, alone.unstored);
            ASSERT_EQ(together.volumes.size(), alone.volumes.size());
            for (size_t k = 0; k < alone.volumes.size(); k++) ASSERT_EQ(together.volumes[k], alone.volumes[k]) << k;
        }
    }
    SetCuttingThreadCount(0);
}
