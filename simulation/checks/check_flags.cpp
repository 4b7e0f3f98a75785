// The check flags and measured lengths of a cutting run and their clearing.
#include "simulation/checks/check_flags.h"

#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/display_settings.h"
#include "nc/interpreter_state.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/alarms.h"
#include "simulation/kernel/cutting.h"
#include "work_model/work_state.h"

CheckFlags g_CheckFlags;
ToolMeasureResult g_ToolMeasure;
int g_TaperInterferenceCode = 0;
int g_ReportedInterferenceCode = 0;
int g_LastInterferenceCode = 0;
int g_LastHolderTarget = 0;

void ClearCheckFlags()
{
    // Value-initialising a fresh CheckFlags zeroes every flag and every pairs entry. Clearing
    // g_CutInMove with them makes HoldsCutCondition read false until a later sub-step cuts again.
    g_CheckFlags = CheckFlags{};
    g_CutInMove = 0;
    g_LastInterferenceCode = 0;
    g_LastHolderTarget = 0;
}

void ClearToolMeasureResult() { g_ToolMeasure = ToolMeasureResult{}; }

int g_ToolContactState = CONTACT_CUTTING;
// Zero at start; RecordReason sets single bytes to 1, and nothing in this file clears them.
unsigned char g_StopReasonFlags[STOP_REASON_COUNT] = {};

namespace {

// Every part pair's pause reason lies past the ten reasons of the other checks and within the flags.
constexpr bool PairReasonsFit()
{
    // Worked number: a check with alarm 11 pauses with reason 18, which fits; an alarm of 47 would
    // give 54, and the static_assert below would stop the build.
    for (const PartPairCheck& c : kPartPairChecks) {
        if (PairStopReason(c) < 10 || PairStopReason(c) >= STOP_REASON_COUNT) return false;
    }
    return true;
}
static_assert(PairReasonsFit(), "a part pair's pause reason falls outside g_StopReasonFlags");

// The sub-step cut the work that takes part in the run.
int HoldsCutCondition(const CutContext& c) { return c.workDefined && c.workState == 0 && g_CutInMove >= 1; }

// The move is a rapid, or its feed reaches the rapid feed rate.
int IsRapidOrTooFast(const CutContext& c) { return c.motionKind == MOTION_RAPID || c.feed >= g_RapidFeedrate; }

void RecordReason(int index)
{
    // An index outside the flags is dropped without marking anything.
    if (index < 0 || index >= STOP_REASON_COUNT) return;
    g_StopReasonFlags[index] = 1;
    // Only a zero count is raised to 1; a count that is already non-zero is left as it is.
    if (LoadRunFlag(g_PauseReasonCount) == 0) StoreRunFlag(g_PauseReasonCount, 1);
}

}  // namespace

int IsSpindleOutOfRange(const CutContext& c)
{
    // A stopped spindle fails whatever the limits are. The limits only apply while turning
    // forward, and both bounds are inclusive: with limits 500 and 3000, speed 500 passes and 4000
    // fails.
    if (c.spindleState == 0) return 1;
    if (c.spindleState != 1 || !g_SpindleCheckLimitsGiven) return 0;
    return c.spindleSpeed < g_SpindleCheckLimit1 || c.spindleSpeed > g_SpindleCheckLimit2;
}

int AnyCheckFlagRaised()
{
    // Only the pair flags are read; the tool flags never make this true.
    for (int raised : g_CheckFlags.pairs) {
        if (raised) return 1;
    }
    return 0;
}

int IsStopRequiredByChecks(const CutContext& c)
{
    const CheckFlags& f = g_CheckFlags;
    // When the sub-step cut the work, only the tool switches decide and the pair flags are
    // ignored; otherwise only the pair flags decide.
    if (HoldsCutCondition(c)) {
        // Setting 1 stops here, while setting 2 of the same switch only pauses in
        // RecordStopReasons; the other switches stop at 3 (2 for height and chip) and pause at 4
        // (3).
        if (g_InterferenceCheck == 1 && IsRapidOrTooFast(c)) return 1;
        if (c.arborCheck == 3 && (f.taper || f.attachment || f.arbor)) return 1;
        if (c.heightCheck == 2 && f.length) return 1;
        if (c.chipWidthCheck == 2 && f.chip) return 1;
        if (c.spindleCheck == CHECK_ALARM && IsSpindleOutOfRange(c)) return 1;
        return 0;
    }
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        if (f.pairs[i] && *kPartPairChecks[i].setting == CHECK_ALARM) return 1;
    }
    return 0;
}

int RecordStopReasons(const CutContext& c)
{
    // With pausing on checks off, nothing is recorded and every sub-step answers stop.
    if (!g_StopOnCheck) return 1;
    const CheckFlags& f = g_CheckFlags;
    int recorded = 0;
    auto record = [&recorded](int index) {
        RecordReason(index);
        recorded = 1;
    };
    if (HoldsCutCondition(c)) {
        // Only one of these three is recorded, with taper taking precedence over attachment and
        // attachment over arbor.
        if (c.arborCheck == 4) {
            if (f.taper) {
                record(4);
            } else if (f.attachment) {
                record(6);
            } else if (f.arbor) {
                record(1);
            }
        }
        if (c.heightCheck == 3 && f.length) record(2);
        if (c.chipWidthCheck == 3 && f.chip) record(3);
        if (c.spindleCheck == CHECK_PAUSE) {
            if (c.spindleState == 0) {
                record(7);
            } else if (c.spindleState == 1 && g_SpindleCheckLimitsGiven) {
                if (c.spindleSpeed < g_SpindleCheckLimit1) {
                    record(8);
                } else if (c.spindleSpeed > g_SpindleCheckLimit2) {
                    record(9);
                }
            }
        }
        if (g_InterferenceCheck == 2) {
            if (c.motionKind == MOTION_RAPID) {
                record(0);
            } else if (c.feed >= g_RapidFeedrate) {
                record(5);
            }
        }
    }
    // Unlike IsStopRequiredByChecks, pair reasons are recorded even when the sub-step cut the
    // work.
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        if (*kPartPairChecks[i].setting == CHECK_PAUSE && f.pairs[i]) record(PairStopReason(kPartPairChecks[i]));
    }
    // Parsed as (recorded && !stop) ? 0 : 1. With a reason recorded and no stop setting fired, the
    // run pauses and continues (0); with nothing recorded, or with a stop setting also fired, it
    // stops (1).
    return recorded && !IsStopRequiredByChecks(c) ? 0 : 1;
}

void ShowAlarmForRaisedFlag(WindowHandle window)
{
    // With no pair flag raised, alarm 1 is shown even when only a tool flag fired.
    int code = ALARM_TOOL_DAMAGED;
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        if (g_CheckFlags.pairs[i]) {
            code = kPartPairChecks[i].alarm;
            break;
        }
    }
    // Always a message box, never the macro log, with the NC file path as its body.
    ShowAlarm(window, 0, g_NcFilePath, code);
}
