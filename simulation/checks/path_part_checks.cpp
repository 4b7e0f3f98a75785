// The holder and head checks at points of a sub-step's path: how many points its travel and turn
// need, and the checks at a given position at each of them.
#include "simulation/checks/path_part_checks.h"

#include <algorithm>
#include <cmath>

#include "machine_setup/machine/machine_models.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/tool_lengths.h"
#include "machine_setup/tools/tool_profile.h"
#include "platform/os/angles.h"
#include "simulation/checks/check_flags.h"
#include "simulation/checks/head_interference.h"
#include "simulation/checks/holder_interference.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"

namespace {

// Points of the path of a sub-step at which the parts are checked, the sub-step's end among them: none
// of the moving parts' points moves farther than kPathCheckSpacingPerPitch work pitches from one to the
// next (a turn counts by the farthest point of the machine's parts from the axes' origin).
int CountPathCheckPositions(const double fromTip[3], const AxisPosition& delta)
{
    const WorkModel& work = g_WorkModels[g_CurrentWorkIndex];
    const double pitch = work.nodeCountX > 0 && work.pitch > 0.0 ? work.pitch : g_MovePitch;
    const double spacing = kPathCheckSpacingPerPitch * pitch;
    if (!(spacing > 0.0)) return 1;
    double travel = 0.0;
    for (int a = 0; a < 3; ++a) travel += (g_ToolTipPoint[a] - fromTip[a]) * (g_ToolTipPoint[a] - fromTip[a]);
    travel = std::sqrt(travel);
    const double turn = std::fabs(delta.axis[AXIS_ROTARY1]) + std::fabs(delta.axis[AXIS_ROTARY2]);
    if (turn > 0.0) {
        double reach = double(g_ToolLength);
        auto reachOf = [&reach](const MachinePartMesh& mesh) {
            if (mesh.count <= 0) return;
            double corner = 0.0;
            for (int a = 0; a < 3; ++a) {
                const double far = std::max(std::fabs(mesh.boxMin[a]), std::fabs(mesh.boxMax[a]));
                corner += far * far;
            }
            reach = std::max(reach, std::sqrt(corner) + double(g_ToolLength));
        };
        for (const MachinePartMesh* mesh : {&g_HeadMesh, &g_Head1Mesh, &g_Head2Mesh, &g_TableMesh, &g_Table2Mesh})
            reachOf(*mesh);
        for (const MachinePartMesh& mesh : g_ViceMeshes) reachOf(mesh);
        travel += DegreesToRadians(turn) * reach;
    }
    const double count = std::ceil(travel / spacing);
    if (!(count > 1.0)) return 1;
    return count < kMaxPathCheckPositions ? int(count) : kMaxPathCheckPositions;
}

}  // namespace

void CheckPartsAlongPath(const AxisPosition& fromMachine, const double fromTip[3], int groups)
{
    if (groups == 0) return;
    AxisPosition delta;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) delta.axis[a] = g_MachinePosition.axis[a] - fromMachine.axis[a];
    // A turn through a whole number of turns (the angles kept in the axis range) is the shorter one.
    for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) delta.axis[a] -= 360.0 * std::round(delta.axis[a] / 360.0);
    const int m = CountPathCheckPositions(fromTip, delta);
    for (int j = 1; j < m && !AnyCheckFlagRaised(); ++j) {
        const double t = double(j) / m;
        AxisPosition p;
        double tip[3];
        for (int a = 0; a < AXIS_POSITION_COUNT; ++a) p.axis[a] = fromMachine.axis[a] + t * delta.axis[a];
        for (int a = 0; a < 3; ++a) tip[a] = fromTip[a] + t * (g_ToolTipPoint[a] - fromTip[a]);
        if (groups & PATH_CHECK_TOOL) {
            CheckHolderInterferenceAt(0, g_ToolProfileShankEnd, g_ToolBox.minimum, g_ToolBox.maximum, g_ToolBox.corners,
                                      &p, tip);
        }
        if (groups & PATH_CHECK_ARBOR) {
            CheckHolderInterferenceAt(g_ToolProfileShankEnd - 1, g_ToolProfilePointCount, g_ToolHolderBox.minimum,
                                      g_ToolHolderBox.maximum, g_ToolHolderBox.corners, &p, tip);
        }
        if (groups & PATH_CHECK_HEAD2) CheckHead2InterferenceAt(&p);
        if (groups & PATH_CHECK_HEAD1) CheckHead1InterferenceAt(&p);
        if (groups & PATH_CHECK_HEAD) CheckHeadInterferenceAt(&p);
    }
}
