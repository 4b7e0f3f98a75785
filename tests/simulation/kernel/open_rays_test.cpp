// Passes over material already cut: the positions of a pass are narrowed to the rows their body may
// change before they are cut, and whatever is left out must be what cutting would not have changed. A
// path cut again exactly, a hair beside itself and a little deeper gives every position the volume and
// cut flag of cutting the positions one by one (which narrows nothing) and leaves the same rays and
// display marks, on one thread or eight.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/simulation/cut_test_support.h"

namespace {

struct RecutCase {
    const char* name;
    int type;
    double diameter, cornerRadius, cuttingLength;
    double shankDiameter;  // 0: none
    double axis[3];
};

const RecutCase kCases[] = {
    {"BallAlongZ", TOOL_BALL, 6, 3, 20, 0, {0, 0, 1}}, {"BallWithWiderShank", TOOL_BALL, 6, 3, 2.0, 10, {0, 0, 1}},
    {"FlatAlongZ", TOOL_FLAT, 6, 0, 20, 0, {0, 0, 1}}, {"BullAlongZ", TOOL_BULL, 8, 2, 20, 0, {0, 0, 1}},
    {"BallAlongX", TOOL_BALL, 6, 3, 20, 0, {1, 0, 0}},
};

struct Outcome {
    uint64_t hash = 0;
    std::vector<uint8_t> marks;
    std::vector<double> volumes;
    std::vector<int> cuts;
};

}  // namespace

TEST(OpenRays, PassesOverCutMaterialGiveTheResultsOfCuttingThePositionsOneByOne)
{
    // Rows along X 1.5 apart over a relief of the tool's depth, cut once, then again: exactly, moved by
    // a hair (less than the sweeps' padding), and moved a little and deeper.
    std::vector<std::array<double, 3>> path;
    double direction = 1.0;
    for (double y = 6.0; y <= 18.0; y += 1.5) {
        for (int k = 0; k <= 90; k++) {
            const double x = direction > 0 ? 6.0 + 0.2 * k : 24.0 - 0.2 * k;
            path.push_back({x, y, 12.0 - 0.8 * std::sin(0.3 * x) * std::cos(0.2 * y)});
        }
        direction = -direction;
    }
    const double offsets[][3] = {{0, 0, 0}, {0, 0, 0}, {3e-9, -2e-9, -4e-9}, {0.07, 0.05, -0.03}};
    for (const RecutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The work cut along the path once per offset, in runs of runLength positions (0: one by one).
        auto cutAll = [&](int threads, int runLength, Outcome* out) {
            WorkModel work{};
            const double lo[3] = {0, 0, 0}, hi[3] = {30, 30, 15};
            ASSERT_EQ(BuildBoxWork(&work, lo, hi, 0.2), 1);
            PrepareWorkForCutting(&work);
            ResetCutSettings();
            ClearCutRunValues();
            SetCuttingThreadCount(threads);
            ToolRecord tool = MakeToolRecord(c.type, c.diameter, c.cornerRadius, c.cuttingLength);
            ToolLengthRecord length = MakeLengthRecord(LENGTH_ONE, {30, 0, 0, 0, 0, c.shankDiameter});
            if (c.shankDiameter > 0) length.semicolonValue = float(c.shankDiameter);
            ASSERT_EQ(MakeCuttingToolCurrent(1, &tool, &length, nullptr, 3), 1);
            ASSERT_EQ(CanCutPositionsTogether(CurrentCutContext()), 1);
            std::fill(work.changedBlocks, work.changedBlocks + work.blockCount, uint8_t(0));
            const std::vector<std::array<double, 3>> axes(path.size(), {c.axis[0], c.axis[1], c.axis[2]});
            int32_t tag = 10;
            for (const double* offset : offsets) {
                std::vector<std::array<double, 3>> tips = path;
                for (std::array<double, 3>& tip : tips)
                    for (int a = 0; a < 3; a++) tip[a] += offset[a];
                SetCutColourAndTag(tag++);
                for (size_t first = 0; first < tips.size();) {
                    const size_t count = runLength == 0 ? 1 : std::min(size_t(runLength), tips.size() - first);
                    if (runLength == 0) {
                        g_MoveRemovedVolume = 0.0;
                        g_CutInMove = 0;
                        CutWorkAlongMove(&work, tips[first].data(), axes[first].data());
                        out->volumes.push_back(g_MoveRemovedVolume);
                        out->cuts.push_back(g_CutInMove);
                    } else {
                        std::vector<CutPositionResult> results(count);
                        CutWorkAtPositions(&work, CurrentCutContext(), int(count),
                                           reinterpret_cast<const double(*)[3]>(&tips[first]),
                                           reinterpret_cast<const double(*)[3]>(&axes[first]), results.data());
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
            EXPECT_EQ(g_UnstoredRayCount, 0);
            DestroyWorkModel(&work);
        };
        ShareSmallCuts(16);
        Outcome alone;
        cutAll(1, 0, &alone);
        // The exact recut removes nothing; the pass moved a little removes something.
        const size_t n = path.size();
        ASSERT_EQ(alone.volumes.size(), 4 * n);
        int cutFirst = 0, cutAgain = 0, cutDeeper = 0;
        for (size_t k = 0; k < n; k++) {
            cutFirst += alone.cuts[k];
            cutAgain += alone.cuts[n + k];
            cutDeeper += alone.cuts[3 * n + k];
        }
        EXPECT_GT(cutFirst, int(n) / 2);
        EXPECT_EQ(cutAgain, 0);
        EXPECT_GT(cutDeeper, 0);
        for (int threads : {1, 8}) {
            for (int runLength : {11, 128}) {
                SCOPED_TRACE(::testing::Message() << threads << " threads, runs of " << runLength);
                Outcome together;
                cutAll(threads, runLength, &together);
                EXPECT_EQ(together.hash, alone.hash);
                EXPECT_TRUE(together.marks == alone.marks);
                EXPECT_TRUE(together.cuts == alone.cuts);
                ASSERT_EQ(together.volumes.size(), alone.volumes.size());
                for (size_t k = 0; k < alone.volumes.size(); k++) ASSERT_EQ(together.volumes[k], alone.volumes[k]) << k;
            }
        }
    }
    SetCuttingThreadCount(0);
    ShareCutsAsTheProgramDoes();
}
