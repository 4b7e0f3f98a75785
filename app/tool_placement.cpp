// Placing the tool at the control point outside a run: the jog of the status panel and the control point
// dialog move the control point and then call PlaceToolAtControlPoint, which treats the move from the
// last machine position as a rapid move: stroke check at its end, then cut and checks at every move-pitch
// sub-step up to the end, so that no long step passes through a wall unseen. The tool always arrives:
// what it cut or hit on the way is reported once, at the end, and a tool left inside the work can be
// moved out of it by typing where it is to go.
#include "app/tool_placement.h"

#include <algorithm>
#include <cmath>

#include "app/panel_clicks.h"
#include "app/sound_effects.h"
#include "machine_setup/machine/forward_kinematics.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/stroke_limits.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/rotary_route.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "platform/os/sound.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/alarms.h"
#include "simulation/checks/check_flags.h"
#include "simulation/block_step.h"
#include "simulation/kernel/cutting.h"
#include "simulation/move_stepping.h"
#include "simulation/run_state.h"
#include "view/view_window.h"
#include "view/work_display.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

// The alarm sounds: the system's error sound, then the in-memory "pokin".
void PlayAlarmSounds()
{
    if (!g_SoundOn) return;
    PlaySystemSound("SystemHand");
    if (g_SoundOn) PlaySoundEffect(SOUND_POKIN, 0);
}

// A work whose rays exist: only then is there anything to cut or to hit with the holder.
int CurrentWorkHasArrays()
{
    const WorkModel& w = g_WorkModels[g_CurrentWorkIndex];
    return g_WorkDefined && w.nodeCountX > 0 && w.familyZ.counts != nullptr && w.familyX.counts != nullptr &&
           w.familyY.counts != nullptr;
}

// Cut and checks with the tool at g_ToolTipPoint / g_ToolAxisVector; the check flags and the removed
// volume add up over the sub-steps of one placement (the caller clears them first). Returns 1 when this
// sub-step removed material.
int CutAndCheckHere()
{
    g_CutInMove = 0;
    CutAndCheckSubStep(CurrentCutContext(), CurrentWorkHasArrays() ? &g_WorkModels[g_CurrentWorkIndex] : nullptr, 0, 0);
    return g_CutInMove >= 1;
}

// Sub-steps of the move from one machine position to the other at the move pitch: the tool tip's travel
// with the rotary turns weighted as a rapid move weighs them.
int CountPlacementSubSteps(const AxisPosition& from, const AxisPosition& to, const double* fromTip, const double* toTip)
{
    double tip = 0.0;
    for (int a = 0; a < 3; ++a) tip += (toTip[a] - fromTip[a]) * (toTip[a] - fromTip[a]);
    AxisPosition delta;
    for (int a = 0; a < 5; ++a) delta.axis[a] = to.axis[a] - from.axis[a];
    const double radii[2] = {0.0, 0.0};
    const double length = std::max(std::sqrt(tip), MeasureStraightMoveLength(&delta, radii, radii));
    return CountMoveSubSteps(length, g_MovePitch);
}

}  // namespace

ToolPlacementResult PlaceToolAtControlPoint(WindowHandle frame)
{
    const AxisPosition from = g_MachinePosition;
    double fromTip[3];
    for (int a = 0; a < 3; ++a) fromTip[a] = g_ToolTipPoint[a];
    UpdateCurrentMachinePosition();

    if (g_StrokeLimitSetCount > 0) {
        g_OvertravelAxis = FindNearestAxisOvertravel(g_MachinePosition.axis);
        if (g_OvertravelAxis >= 0) {
            g_AlarmPositionSaved = 1;
            SaveCurrentPositions();
            InvalidateUiWindow(frame, 1);
            UpdateUiWindow(frame);
            PlayAlarmSounds();
            ShowAlarm(frame, 0, g_NcFilePath, ALARM_OVER_STROKE);
            return TOOL_PLACEMENT_OVERSTROKE;
        }
    }

    // Sub-steps no longer than the move pitch up to the end, every one cut and checked: what the tool
    // removes or hits on the way is gathered and reported once the tool stands at the end.
    const AxisPosition to = g_MachinePosition;
    double toTip[3], toAxis[3];
    for (int a = 0; a < 3; ++a) {
        toTip[a] = g_ToolTipPoint[a];
        toAxis[a] = g_ToolAxisVector[a];
    }
    const int n = CountPlacementSubSteps(from, to, fromTip, toTip);
    g_MoveRemovedVolume = 0.0;
    ClearCheckFlags();
    int cut = 0;
    for (int k = 1; k <= n; ++k) {
        if (k < n) {
            const double f = double(k) / n;
            for (int a = 0; a < 5; ++a) g_MachinePosition.axis[a] = from.axis[a] + (to.axis[a] - from.axis[a]) * f;
            ApplyForwardKinematics(&g_MachinePosition, g_ToolTipPoint, g_ToolAxisVector);
        } else {
            g_MachinePosition = to;
            for (int a = 0; a < 3; ++a) {
                g_ToolTipPoint[a] = toTip[a];
                g_ToolAxisVector[a] = toAxis[a];
            }
        }
        cut |= CutAndCheckHere();
    }
    g_CutInMove = cut;
    if (!cut && !AnyCheckFlagRaised()) return TOOL_PLACED;

    // A held jog must not tick on behind the alarm box (its modal loop runs timers).
    KillUiTimer(frame, TIMER_JOG_REPEAT);
    g_JogTimer = 0;
    SaveCurrentPositions();
    if (g_WorkDefined) {
        SelectPointModeListId(&g_WorkModels[g_CurrentWorkIndex]);
        MarkWorkStepForRebuild();
    }
    InvalidateUiWindow(g_ViewWindow, 0);
    UpdateUiWindow(g_ViewWindow);
    PlayAlarmSounds();
    ShowAlarmForRaisedFlag(frame);
    return TOOL_PLACEMENT_HIT;
}
