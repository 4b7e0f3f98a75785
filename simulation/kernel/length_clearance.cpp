// Whether a position's cut can raise the LENGTH check: the part of the tool's body at and above its
// cutting length against the highest material of the work, which the kernel keeps from cut to cut
// (its cuts only remove material, so the height stays a bound until the rays are changed otherwise).
#include <algorithm>
#include <cmath>

#include "machine_setup/tools/current_tool.h"
#include "simulation/kernel/cut_checks.h"
#include "simulation/kernel/cut_position.h"
#include "simulation/kernel/tool_shape.h"
#include "work_model/dexel/dexel_intervals.h"

int g_CutLengthCheckCleared = 0;

namespace {

// The highest material of a work in its frame (-inf: none), with what it was found for: it holds
// while those are the work's arrays and nothing outside the kernel changed ray storage since.
struct MaterialCeiling {
    const WorkModel* work = nullptr;
    const int32_t* counts[3] = {nullptr, nullptr, nullptr};
    const double* ends[3] = {nullptr, nullptr, nullptr};
    uint64_t generation = 0;
    double height = -HUGE_VAL;
};
MaterialCeiling s_Ceiling;

bool CeilingHolds(const MaterialCeiling& c, const WorkModel* work)
{
    return c.work == work && c.counts[0] == work->familyX.counts && c.counts[1] == work->familyY.counts &&
           c.counts[2] == work->familyZ.counts && c.ends[0] == work->familyX.ends && c.ends[1] == work->familyY.ends &&
           c.ends[2] == work->familyZ.ends && c.generation == GetDexelStorageGeneration();
}

// The highest material end of the Z-rays, the highest row of X-rays holding material (its rays lie
// at that height) and the highest Y-ray holding material.
double FindMaterialCeiling(const WorkModel* work)
{
    double height = -HUGE_VAL;
    const DexelFamily& z = work->familyZ;
    for (int d = 0; d < z.rayCount; d++) {
        const int n = z.counts[d];
        if (n <= 0) continue;
        double pair[2];
        height = std::max(height, GetDexelEndsForReading(d, z.capacity, z.counts, z.ends, pair)[n - 1]);
    }
    // X-ray j + k * nodeCountY lies at height coordinatesZ[k]; Y-ray k + i * nodeCountZ at coordinatesZ[k].
    const DexelFamily& x = work->familyX;
    for (int k = work->nodeCountZ - 1; k >= 0; k--) {
        if (work->coordinatesZ[k] <= height) break;
        const int32_t* row = x.counts + size_t(k) * size_t(work->nodeCountY);
        if (std::any_of(row, row + work->nodeCountY, [](int32_t n) { return n > 0; })) {
            height = work->coordinatesZ[k];
            break;
        }
    }
    const DexelFamily& y = work->familyY;
    for (int k = work->nodeCountZ - 1; k >= 0; k--) {
        if (work->coordinatesZ[k] <= height) break;
        bool any = false;
        for (int i = 0; i < work->nodeCountX && !any; i++) any = y.counts[k + size_t(i) * size_t(work->nodeCountZ)] > 0;
        if (any) {
            height = work->coordinatesZ[k];
            break;
        }
    }
    return height;
}

double MaterialCeilingOf(const WorkModel* work)
{
    if (!CeilingHolds(s_Ceiling, work)) {
        s_Ceiling = MaterialCeiling{};
        s_Ceiling.height = FindMaterialCeiling(work);
        s_Ceiling.work = work;
        s_Ceiling.counts[0] = work->familyX.counts;
        s_Ceiling.counts[1] = work->familyY.counts;
        s_Ceiling.counts[2] = work->familyZ.counts;
        s_Ceiling.ends[0] = work->familyX.ends;
        s_Ceiling.ends[1] = work->familyY.ends;
        s_Ceiling.ends[2] = work->familyZ.ends;
        s_Ceiling.generation = GetDexelStorageGeneration();
    }
    return s_Ceiling.height;
}

}  // namespace

int CutClearsCuttingLength(WorkModel* work, const double tip[3], const double axis[3])
{
    if (!work || work->nodeCountX < 2 || !work->familyZ.counts || !g_CurrentTool.defined) return 0;
    const ToolShape tool = ReadToolShape();
    // Only a body the sweeps bound lies above its tip plane and within its reach of the axis.
    if (tool.type == TOOL_STL || tool.rayCut == TOOL_CUT_T_SLOT || tool.rayCut == TOOL_CUT_RADIUS ||
        !(tool.cornerRadius >= 0.0))
        return 0;
    CutFrame frame;
    DexelSweepState states[3];
    DexelSweepState* const stateOf[3] = {&states[0], &states[1], &states[2]};
    PreparePosition(work, tip, axis, &frame, stateOf);
    // The check compares an end's height above the tip with the cutting length (both times |n|).
    const double length = frame.toolAxisPlane[4] > 0.0 ? frame.toolAxisPlane[5] / frame.toolAxisPlane[4] : 0.0;
    const double nz = frame.axis[2];
    if (!(length > 1e-3) || !(nz > 0.0)) return 0;
    // The lowest point of the body at or above that height: on the reach cylinder's rim there.
    const double reach = std::max(ComputeBoundRadius(), tool.bodyReach) + 1e-4;
    const double lowest = frame.tip[2] + length * nz - reach * std::sqrt(std::max(0.0, 1.0 - nz * nz));
    const double margin = 1e-6 * (1.0 + std::fabs(frame.tip[2]) + length + reach);
    return lowest - margin > MaterialCeilingOf(work) ? 1 : 0;
}
