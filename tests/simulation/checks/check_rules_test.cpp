// The stop rules after a sub-step: which raised checks pause the run (reasons recorded, the run goes
// on to the next block) and which stop it; the alarm of the first raised part pair.
#include <gtest/gtest.h>

#include <cstring>

#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/display_settings.h"
#include "nc/interpreter_state.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/cutting.h"
#include "tests/simulation/checks/pair_flags.h"
#include "work_model/work_state.h"

namespace {

// Fixture state: a defined work, linear motion at feed 500 under a rapid feed of 10000, spindle on
// at 3000. No cutting condition holds until a test changes one of these.
class CheckRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDisplaySettings();
        // Clears every raised check, so each scenario starts with no flag up.
        g_CheckFlags = CheckFlags{};
        std::memset(g_StopReasonFlags, 0, sizeof g_StopReasonFlags);
        StoreRunFlag(g_PauseReasonCount, 0);
        g_WorkDefined = 1;
        g_WorkState = 0;
        g_CutInMove = 0;
        g_MotionKind = MOTION_LINEAR;
        g_FeedValues[0] = 500.0;
        g_RapidFeedrate = 10000.0;
        g_SpindleState = 1;
        g_SpindleSpeed = 3000.0;
    }
    void TearDown() override
    {
        ResetDisplaySettings();
        g_CheckFlags = CheckFlags{};
        StoreRunFlag(g_PauseReasonCount, 0);
        g_WorkDefined = 0;
        g_CutInMove = 0;
    }
    // Sums the reason bytes. The tests expect each recorded reason to add exactly 1.
    static int RecordedReasons()
    {
        int count = 0;
        for (unsigned char b : g_StopReasonFlags) count += b;
        return count;
    }
};

TEST_F(CheckRules, PauseSettingsRecordReasonsAndStopSettingsStop)
{
    // TOOL-VICE STOP touched: reason 18, the run goes on.
    g_CheckToolVice = 2;
    // Recomputes g_StopOnCheck from the check settings. It must follow each settings change and
    // come before the flags are raised and recorded.
    UpdateCheckStopFlag();
    PairFlag(PAIR_PART_TOOL, TARGET_VICE) = 1;
    EXPECT_EQ(AnyCheckFlagRaised(), 1);
    // A result of 0 means the run goes on after recording; 1 means it stops.
    EXPECT_EQ(RecordStopReasons(CurrentCutContext()), 0);
    EXPECT_EQ(g_StopReasonFlags[18], 1);
    EXPECT_EQ(LoadRunFlag(g_PauseReasonCount), 1);
    EXPECT_EQ(RecordedReasons(), 1);

    // The same with TOOL-BASIC YES raised too: the run stops.
    g_CheckToolBasic = 1;
    PairFlag(PAIR_PART_TOOL, TARGET_BASIC) = 1;
    // With a pausing flag and a stopping flag both up, the stop wins.
    EXPECT_EQ(IsStopRequiredByChecks(CurrentCutContext()), 1);
    EXPECT_EQ(RecordStopReasons(CurrentCutContext()), 1);

    // Only TOOL-BASIC YES, nothing in pause setting: stop at once, nothing recorded.
    SetUp();
    g_CheckToolBasic = 1;
    UpdateCheckStopFlag();
    // A setting of 1 alone leaves g_StopOnCheck at 0, so a raised flag stops without recording a
    // reason.
    EXPECT_EQ(g_StopOnCheck, 0);
    PairFlag(PAIR_PART_TOOL, TARGET_BASIC) = 1;
    EXPECT_EQ(RecordStopReasons(CurrentCutContext()), 1);
    EXPECT_EQ(RecordedReasons(), 0);

    // A raised check in neither setting stops the run when another check is in pause setting.
    SetUp();
    g_CheckHeadVice = 2;
    UpdateCheckStopFlag();
    // TOOL-TABLE has no setting here; the HEAD-VICE pause setting does not make it pause.
    PairFlag(PAIR_PART_TOOL, TARGET_TABLE) = 1;
    EXPECT_EQ(RecordStopReasons(CurrentCutContext()), 1);
}

TEST_F(CheckRules, CuttingConditionsRecordTheirReasons)
{
    // One cutting condition per row. reason is the g_StopReasonFlags index expected; -1 expects
    // nothing recorded and a result of 1.
    struct Case {
        const char* what;
        int interference, spindleCheck, limitsGiven, spindleState, motionKind;
        double feed, speed;
        int reason;  // -1: nothing recorded
    } cases[] = {
        {"rapid that cuts", 2, 0, 0, 1, MOTION_RAPID, 500.0, 3000.0, 0},
        {"feed equal to the rapid feed", 2, 0, 0, 1, MOTION_LINEAR, 10000.0, 3000.0, 5},
        {"feed below the rapid feed", 2, 0, 0, 1, MOTION_LINEAR, 9999.0, 3000.0, -1},
        {"spindle stopped", 0, 2, 0, 0, MOTION_LINEAR, 500.0, 3000.0, 7},
        {"M3 below the range", 0, 2, 1, 1, MOTION_LINEAR, 500.0, 200.0, 8},
        {"M3 above the range", 0, 2, 1, 1, MOTION_LINEAR, 500.0, 6000.0, 9},
        {"M4 below the range", 0, 2, 1, -1, MOTION_LINEAR, 500.0, 200.0, -1},
    };
    // Worked rows: a feed of 10000 equals the rapid 10000 and records reason 5, while 9999 records
    // nothing. With limits 1000..5000, M3 at 200 gives reason 8 and at 6000 gives reason 9. The
    // same 200 with state -1 records nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        g_InterferenceCheck = c.interference;
        g_SpindleCheck = c.spindleCheck;
        g_SpindleCheckLimitsGiven = c.limitsGiven;
        g_SpindleCheckLimit1 = 1000.0;
        g_SpindleCheckLimit2 = 5000.0;
        UpdateCheckStopFlag();
        g_SpindleState = c.spindleState;
        g_SpindleSpeed = c.speed;
        g_MotionKind = c.motionKind;
        g_FeedValues[0] = c.feed;
        // The conditions count only while the move cuts.
        g_CutInMove = 1;
        const int result = RecordStopReasons(CurrentCutContext());
        if (c.reason < 0) {
            EXPECT_EQ(RecordedReasons(), 0);
            EXPECT_EQ(result, 1);
        } else {
            EXPECT_EQ(g_StopReasonFlags[c.reason], 1);
            EXPECT_EQ(RecordedReasons(), 1);
            EXPECT_EQ(result, 0);
        }
        // Without a cut none of these conditions counts.
        SetUp();
        g_InterferenceCheck = c.interference;
        g_SpindleCheck = c.spindleCheck;
        UpdateCheckStopFlag();
        g_SpindleState = c.spindleState;
        g_MotionKind = c.motionKind;
        RecordStopReasons(CurrentCutContext());
        EXPECT_EQ(RecordedReasons(), 0);
    }
}

TEST_F(CheckRules, HolderChecksInStopSettingStopTheRun)
{
    // Arbor setting 3 with the taper flag raised requires a stop without any recording.
    g_ArborCheck = 3;
    g_CutInMove = 1;
    g_CheckFlags.taper = 1;
    EXPECT_EQ(IsStopRequiredByChecks(CurrentCutContext()), 1);
    // After setting 4 and UpdateCheckStopFlag, the same taper flag is recorded and the run goes
    // on.
    g_ArborCheck = 4;
    UpdateCheckStopFlag();
    EXPECT_EQ(RecordStopReasons(CurrentCutContext()), 0);
    EXPECT_EQ(g_StopReasonFlags[4], 1);  // TAPER comes before ARBOR
    g_CheckFlags.arbor = 1;
    // SetUp is not re-run here, so the reasons are cleared by hand before the second recording.
    std::memset(g_StopReasonFlags, 0, sizeof g_StopReasonFlags);
    RecordStopReasons(CurrentCutContext());
    // Raising the arbor flag too still leaves index 1 at 0; only index 4 is set.
    EXPECT_EQ(g_StopReasonFlags[1], 0);
    EXPECT_EQ(g_StopReasonFlags[4], 1);
}

TEST_F(CheckRules, TheAlarmOfTheFirstRaisedPairIsShown)
{
    g_EnglishUi = 1;
    // Clearing first makes indices 0 and 1 the boxes of the two calls below.
    ClearShownMessageBoxes();
    PairFlag(PAIR_PART_HEAD1, TARGET_TABLE) = 1;
    // HEAD1-TABLE is raised first in the code, yet the TOOL-BASIC alarm is the one shown.
    PairFlag(PAIR_PART_TOOL, TARGET_BASIC) = 1;
    ShowAlarmForRaisedFlag(nullptr);
    g_CheckFlags = CheckFlags{};
    StoreRunFlag(g_RunMode, 0);
    // With no pair flag left and run mode 0, the shown text is the plain tool-damage caption.
    ShowAlarmForRaisedFlag(nullptr);
    ASSERT_EQ(CountShownMessageBoxes(), 2);
    ShownMessageBox box;
    ASSERT_EQ(GetShownMessageBox(0, &box), 1);
    EXPECT_STREQ(box.caption, "TOOLvsBASIC interfered.");
    ASSERT_EQ(GetShownMessageBox(1, &box), 1);
    EXPECT_STREQ(box.caption, "The tool was dameged.");
    // TearDown resets neither the boxes nor g_EnglishUi, so the test restores them itself.
    ClearShownMessageBoxes();
    g_EnglishUi = 0;
}

}  // namespace
