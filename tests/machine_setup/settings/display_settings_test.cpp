// Tests of the check, display and view settings: the word and number rules of each key, the defaults,
// the display modes that depend on the transparencies and the stop flag of the checks.
#include "machine_setup/settings/display_settings.h"

#include "machine_setup/settings/colour_settings.h"
#include "tests/machine_setup/settings/settings_test_support.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"

#include <gtest/gtest.h>

#include <cstring>

using settings_test::SettingsTest;

namespace {

// One row of a word-rule table: the key and value text passed to ReadDisplaySettingsKey, the int
// it should set, and the value expected afterwards.
struct IntCase {
    const char* key;
    const char* value;
    // Points at a global, so rows share state and run in table order. A row that leaves its
    // variable unchanged expects whatever the row before it left, as "BRIGHT" expects the 0 that
    // "OFF" set.
    int* target;
    int expected;
};

// Passes every key of the five key tables, in this order, with a null value.
// DefaultsOfEveryDisplayKey shows that a null value makes the reader apply the key's own default.
void ApplyAllDefaults()
{
    // Pairs each key table with its count so the five tables can be walked by one loop.
    const struct {
        const DisplaySettingsKey* keys;
        int count;
    } groups[] = {{g_DisplayKeysFirst, g_DisplayKeysFirstCount},
                  {g_CheckKeys, g_CheckKeysCount},
                  {g_DisplayKeysBeforeUndo, g_DisplayKeysBeforeUndoCount},
                  {g_DisplayKeysAfterUndo, g_DisplayKeysAfterUndoCount},
                  {g_ViewKeys, g_ViewKeysCount}};
    for (const auto& group : groups) {
        for (int i = 0; i < group.count; ++i) {
            // The return value is not needed here, since every key taken from the tables is a
            // known one.
            ReadDisplaySettingsKey(group.keys[i].key, nullptr);
        }
    }
}

}  // namespace

TEST_F(SettingsTest, DefaultsOfEveryDisplayKey)
{
    // Start from values that no default gives, so each default shows.
    g_InterferenceCheck = g_ArborCheck = g_HeightCheck = g_ChipWidthCheck = 9;
    // The run flags are written and read through StoreRunFlag and LoadRunFlag rather than plain
    // assignment; 9 differs from the default of 5.
    StoreRunFlag(g_SkipBlock, 9);
    StoreRunFlag(g_SkipView, 9);
    // The SOUND default "OFF" must bring this from 1 to 0.
    g_SoundOn = 1;
    g_PauseKey = g_AbortKey = 0;
    g_OpenGlBufferMode = g_PumpOption = 9;
    ApplyAllDefaults();
    // g_StopOnCheck is derived from the check settings, so it is recomputed after the defaults.
    // The interference default of 1 is below its stop value of 2, so the flag comes out 0.
    UpdateCheckStopFlag();
    EXPECT_EQ(5, LoadRunFlag(g_SkipBlock));
    EXPECT_EQ(5, LoadRunFlag(g_SkipView));
    EXPECT_EQ(1, g_TopPathColourSpecified);
    EXPECT_EQ(1, g_ToolTopColourSpecified);
    EXPECT_EQ(1, g_InterferenceCheck);
    EXPECT_EQ(0, g_ArborCheck);
    EXPECT_EQ(0, g_OutputLengthCheckAll);
    EXPECT_EQ(0, g_HeightCheckType);
    EXPECT_EQ(0, g_HeightCheck);
    EXPECT_EQ(0, g_ChipWidthCheck);
    EXPECT_EQ(0, g_SpindleCheck);
    EXPECT_EQ(0, g_SpindleCheckLimitsGiven);
    EXPECT_EQ(0, g_CheckToolVice);
    EXPECT_EQ(0, g_CheckHeadBasic);
    EXPECT_EQ(0, g_StopOnCheck);
    // The same value the word "NO" gives for RAPID FEEDRATE in NumbersClearancesAndViewCentre.
    EXPECT_EQ(999999999.0, g_RapidFeedrate);
    EXPECT_EQ(0, g_ToolClearanceMode);
    EXPECT_EQ(0, g_ArborClearanceMode);
    EXPECT_EQ(PART_DISPLAY_ON, g_ToolDisplayMode);
    EXPECT_EQ(PART_DISPLAY_ON, g_MachineDisplayMode);
    EXPECT_EQ(PART_DISPLAY_ON, g_WorkDisplayMode);
    // Unlike the tool, machine and work modes, the basic model starts hidden.
    EXPECT_EQ(PART_DISPLAY_OFF, g_BasicModelDisplayMode);
    EXPECT_EQ(1, g_ShowAxisTriad);
    EXPECT_STREQ("", g_ProgressName);
    EXPECT_EQ(0, g_SoundOn);  // the default text is "OFF"
    EXPECT_EQ(5.0, g_OffsetValue);
    EXPECT_EQ(VK_CODE_CONTROL, g_PauseKey);
    EXPECT_EQ(VK_CODE_ESCAPE, g_AbortKey);
    EXPECT_EQ(1, g_Perspective);
    EXPECT_EQ(1, g_DifferenceArea);
    EXPECT_EQ(0.1, g_DifferenceMargin);
    EXPECT_EQ(0, g_DifferenceUsesPen);
    EXPECT_EQ(1, g_DifferenceKeepSameColour);
    EXPECT_EQ(0, g_ViewCentreFromIni);
    EXPECT_EQ(0, g_FullViewWork);
    // The default equals what the word "SINGLE" gives in WordRulesOfTheDisplayKeys.
    EXPECT_EQ(2, g_OpenGlBufferMode);
    EXPECT_EQ(1, g_PumpOption);
    EXPECT_EQ(0, g_DifferenceTargetGiven);
    EXPECT_EQ(2.0, g_ToolDialogZoomRate);
    EXPECT_EQ(315.0, g_ViewAngleA);
    EXPECT_EQ(45.0, g_ViewAngleB);
    // The home angles receive the same defaults as ANGLE A and B.
    EXPECT_EQ(315.0, g_ViewAngleHome[0]);
    EXPECT_EQ(45.0, g_ViewAngleHome[1]);
    EXPECT_EQ(5.0, g_ZoomKeyFactor);
}

TEST_F(SettingsTest, WordRulesOfTheDisplayKeys)
{
    // Word matching ignores case ("on", "stop", "pen15"). Unknown words either fall to a fixed
    // value (INTERFERENCE "ARBOR" gives 0, HEAD1-TABLE1 "anything" gives 1, ESCAPE KEY "F1" gives
    // 27) or leave the variable unchanged (TOOL DISPLAY "BRIGHT", DIFFERENCE COLOR "PENKI"). Pen
    // numbers outside the range give 1, as PEN16 and PEN0 do, while PEN12 and pen15 are kept.
    const IntCase cases[] = {
        {"INTERFERENCE", "ARBOR", &g_InterferenceCheck, 0},
        {"INTERFERENCE", "YES", &g_InterferenceCheck, 1},
        {"INTERFERENCE", "on", &g_InterferenceCheck, 1},
        {"INTERFERENCE", "stop", &g_InterferenceCheck, 2},
        {"INTERFERENCE", "NO", &g_InterferenceCheck, 0},
        {"ARBOR CHECK", "YES", &g_ArborCheck, 3},
        {"ARBOR CHECK", "OUTPUT", &g_ArborCheck, 1},
        {"ARBOR CHECK", "CUT", &g_ArborCheck, 2},
        {"ARBOR CHECK", "STOP", &g_ArborCheck, 4},
        {"ARBOR CHECK", "MAYBE", &g_ArborCheck, 0},
        {"HEIGHT CHECK", "OUTPUT", &g_HeightCheck, 1},
        {"HEIGHT CHECK", "STOP", &g_HeightCheck, 3},
        {"HEIGHT CHECK", "YES", &g_HeightCheck, 2},
        {"CHIP-W CHECK", "stop", &g_ChipWidthCheck, 3},
        {"HEAD1-TABLE1 CHECK", "STOP", &g_CheckHead1Table1, 2},
        {"HEAD1-TABLE1 CHECK", "anything", &g_CheckHead1Table1, 1},
        {"HEAD1-TABLE1 CHECK", "no", &g_CheckHead1Table1, 0},
        {"TOOL DISPLAY", "PERS", &g_ToolDisplayMode, 2},
        {"TOOL DISPLAY", "OFF", &g_ToolDisplayMode, 0},
        {"TOOL DISPLAY", "BRIGHT", &g_ToolDisplayMode, 0},  // unknown word: unchanged
        {"BASIC AXIS", "OFF", &g_ShowAxisTriad, 0},
        {"BASIC AXIS", "ON", &g_ShowAxisTriad, 1},
        {"SOUND", "ON", &g_SoundOn, 1},  // start value kept
        {"SOUND", "off", &g_SoundOn, 0},
        {"STOP KEY", "PAUSE", &g_PauseKey, 19},
        {"STOP KEY", "SPACE", &g_PauseKey, 32},
        {"STOP KEY", "SHIFT", &g_PauseKey, 17},
        {"ESCAPE KEY", "BREAK", &g_AbortKey, 3},
        {"ESCAPE KEY", "F1", &g_AbortKey, 27},
        {"DIFFERENCE COLOR", "PEN16", &g_DifferencePen, 1},
        {"DIFFERENCE COLOR", "PEN12", &g_DifferencePen, 12},
        {"DIFFERENCE COLOR", "PENKI", &g_DifferencePen, 12},  // paint colour: unchanged
        {"DIFFERENCE TARGET", "PEN0", &g_DifferenceTargetPen, 1},
        {"DIFFERENCE TARGET", "pen15", &g_DifferenceTargetPen, 15},
        {"DIFFERENCE KEEP SAME COLOR", "YES", &g_DifferenceKeepSameColour, 0},
        {"OPENGL BUFFER", "not specified", &g_OpenGlBufferMode, 1},
        {"OPENGL BUFFER", "SINGLE", &g_OpenGlBufferMode, 2},
        {"IME VERSION", "OLD", &g_PumpOption, 0},
        {"IME VERSION", "X", &g_PumpOption, 1},
        {"TOP-PATH COLOR MODE", "PEN COLOR", &g_TopPathColourSpecified, 0},
        {"TOP-PATH COLOR MODE", "SPECIFIED", &g_TopPathColourSpecified, 0},  // only PEN is a word
        {"MESH MODE", "YES", &g_WorkDisplayStyle, 1},
        {"FULL VIEW", "WORK", &g_FullViewWork, 1},
        {"PERSPECTIVE", "OFF", &g_Perspective, 0},
        {"DIFFERENCE AREA", "MINUS", &g_DifferenceArea, -1},
    };
    for (const IntCase& c : cases) {
        // -1 is the result for an unknown key (see the last line of this test). ASSERT ends the
        // test at the first key the reader does not know, instead of checking an untouched
        // variable.
        ASSERT_NE(-1, ReadDisplaySettingsKey(c.key, c.value)) << c.key;
        EXPECT_EQ(c.expected, *c.target) << c.key << " = " << c.value;
    }
    // Side flags set by earlier rows: a DIFFERENCE COLOR pen sets g_DifferenceUsesPen, and
    // DIFFERENCE TARGET sets g_DifferenceTargetGiven.
    EXPECT_EQ(1, g_DifferenceUsesPen);
    EXPECT_EQ(1, g_DifferenceTargetGiven);
    EXPECT_EQ(-1, ReadDisplaySettingsKey("NO SUCH KEY", "1"));
}

TEST_F(SettingsTest, HeightCheckTypeAndSpindleLimits)
{
    // The value is a type letter with an optional number, and a space may separate them ("b 1.5").
    // B alone gives type 1 with the number -0.1. B with a zero number gives type 0. C gives type 2
    // and A gives type 0.
    const struct {
        const char* value;
        int type;
        double number;
    } heights[] = {{"B", 1, -0.1}, {"B0", 0, 0.0}, {"B2.5", 1, 2.5}, {"b 1.5", 1, 1.5}, {"C", 2, 0.0}, {"A", 0, 0.0}};
    for (const auto& c : heights) {
        // Cleared before each row, so an expected 0.0 holds whether the key stores zero or leaves
        // the number alone.
        g_HeightCheckValue = 0.0;
        ReadDisplaySettingsKey("HEIGHT CHECK TYPE", c.value);
        EXPECT_EQ(c.type, g_HeightCheckType) << c.value;
        EXPECT_EQ(c.number, g_HeightCheckValue) << c.value;
    }
    // The value is an action word (STOP 2, YES or Y 1, NO 0) with an optional "limit1,limit2". The
    // limits count as given only when both numbers follow a word other than NO. Otherwise they are
    // reset to 0, as "STOP 1000" shows right after "STOP 1000,8000" had set them.
    const struct {
        const char* value;
        int action;
        int given;
        double limit1;
        double limit2;
    } spindles[] = {
        {"STOP 1000,8000", 2, 1, 1000, 8000}, {"STOP 1000", 2, 0, 0, 0}, {"YES 500,6000.5", 1, 1, 500, 6000.5},
        {"NO 100,200", 0, 0, 0, 0},           {"YES 100,", 1, 0, 0, 0},  {"Y", 1, 0, 0, 0}};
    for (const auto& c : spindles) {
        ReadDisplaySettingsKey("SPINDLE CHECK", c.value);
        EXPECT_EQ(c.action, g_SpindleCheck) << c.value;
        EXPECT_EQ(c.given, g_SpindleCheckLimitsGiven) << c.value;
        EXPECT_EQ(c.limit1, g_SpindleCheckLimit1) << c.value;
        EXPECT_EQ(c.limit2, g_SpindleCheckLimit2) << c.value;
    }
}

TEST_F(SettingsTest, NumbersClearancesAndViewCentre)
{
    // "NO" stands for no limit and stores 999999999.
    ReadDisplaySettingsKey("RAPID FEEDRATE", "NO");
    EXPECT_EQ(999999999.0, g_RapidFeedrate);
    ReadDisplaySettingsKey("RAPID FEEDRATE", "15000");
    EXPECT_EQ(15000.0, g_RapidFeedrate);
    // A number sets clearance mode 2 and stores the clearance. "YES" then sets mode 1 and keeps
    // the 0.75 stored before.
    ReadDisplaySettingsKey("TOOL CLEARANCE", "0.75");
    EXPECT_EQ(2, g_ToolClearanceMode);
    EXPECT_EQ(0.75, g_ToolClearance);
    ReadDisplaySettingsKey("TOOL CLEARANCE", "YES");
    EXPECT_EQ(1, g_ToolClearanceMode);
    EXPECT_EQ(0.75, g_ToolClearance);
    ReadDisplaySettingsKey("ARBOR CLEARANCE", "NO");
    EXPECT_EQ(0, g_ArborClearanceMode);
    // The margin is stored in two variables, and both take the new value.
    ReadDisplaySettingsKey("DIFFERENCE MARGIN", "0.3");
    EXPECT_EQ(0.3, g_DifferenceMargin);
    EXPECT_EQ(0.3, g_DifferenceMarginBuilt);
    // "max" gives 9999 as the zoom rate.
    ReadDisplaySettingsKey("TOOL DIALOG ZOOM RATE", "max");
    EXPECT_EQ(9999.0, g_ToolDialogZoomRate);
    // "(x,y,z)" sets the three coordinates and marks the centre as taken from the settings; "AUTO"
    // clears that mark.
    ReadDisplaySettingsKey("VIEW CENTER", "(1.5,-2,300)");
    EXPECT_EQ(1, g_ViewCentreFromIni);
    EXPECT_EQ(1.5, g_IniViewCentre[0]);
    EXPECT_EQ(-2.0, g_IniViewCentre[1]);
    EXPECT_EQ(300.0, g_IniViewCentre[2]);
    ReadDisplaySettingsKey("VIEW CENTER", "AUTO");
    EXPECT_EQ(0, g_ViewCentreFromIni);
    // The caption is kept to at most 23 bytes.
    ReadDisplaySettingsKey("PROGRESS NAME", "A caption much longer than twenty-three characters");
    EXPECT_EQ(23u, std::strlen(g_ProgressName));
    // 22 ASCII bytes and a three-byte character: the character does not fit and is left out whole.
    ReadDisplaySettingsKey("PROGRESS NAME", "0123456789012345678901\xE5\x88\x87");
    EXPECT_STREQ("0123456789012345678901", g_ProgressName);
    // ANGLE-A and ANGLE-B land in the home angles.
    ReadDisplaySettingsKey("ANGLE-A", "90");
    ReadDisplaySettingsKey("ANGLE-B", "180");
    EXPECT_EQ(90.0, g_ViewAngleHome[0]);
    EXPECT_EQ(180.0, g_ViewAngleHome[1]);
}

TEST_F(SettingsTest, PersDisplayModesFollowTheTransparencies)
{
    // PERS takes its mode from the transparency at read time: alpha 1 shows the part, 0 hides it,
    // and anything between makes it semitransparent. Work reads g_WorkAlpha and base reads
    // g_BaseAlpha, so both are set before the keys are read.
    const struct {
        float alpha;
        int mode;
    } cases[] = {{1.0f, PART_DISPLAY_ON}, {0.0f, PART_DISPLAY_OFF}, {0.5f, PART_DISPLAY_SEMITRANSPARENT}};
    for (const auto& c : cases) {
        g_WorkAlpha = c.alpha;
        g_BaseAlpha = c.alpha;
        ReadDisplaySettingsKey("WORK DISPLAY", "PERS");
        ReadDisplaySettingsKey("BASE DISPLAY", "PERS");
        EXPECT_EQ(c.mode, g_WorkDisplayMode) << c.alpha;
        EXPECT_EQ(c.mode, g_BasicModelDisplayMode) << c.alpha;
    }
    // ON and OFF ignore the transparency; the last alpha set was 0.5.
    ReadDisplaySettingsKey("BASE DISPLAY", "ON");
    EXPECT_EQ(PART_DISPLAY_ON, g_BasicModelDisplayMode);
    ReadDisplaySettingsKey("WORK DISPLAY", "OFF");
    EXPECT_EQ(PART_DISPLAY_OFF, g_WorkDisplayMode);
}

TEST_F(SettingsTest, AnyCheckInItsStopSettingSetsTheStopFlag)
{
    // After the fixture's reset, no check is at its stop value.
    UpdateCheckStopFlag();
    EXPECT_EQ(0, g_StopOnCheck);
    // Nine check variables with the value of each that means stop. Arbor's 4 and the 3 of height
    // and chip width match the STOP words in WordRulesOfTheDisplayKeys.
    int* const stopVariables[] = {&g_InterferenceCheck, &g_ArborCheck,     &g_HeightCheck,
                                  &g_ChipWidthCheck,    &g_SpindleCheck,   &g_CheckToolVice,
                                  &g_CheckHeadBasic,    &g_CheckHead2Work, &g_DialogPairChecks[21]};
    const int stopValues[] = {2, 4, 3, 3, 2, 2, 2, 2, 2};
    for (int i = 0; i < 9; ++i) {
        ResetDisplaySettings();
        // Cleared so that only variable i can raise the flag.
        g_InterferenceCheck = 0;
        *stopVariables[i] = stopValues[i];
        UpdateCheckStopFlag();
        EXPECT_EQ(1, g_StopOnCheck) << i;
        *stopVariables[i] = stopValues[i] - 1;  // one below the stop setting
        // The update also lowers the flag, not only raises it.
        UpdateCheckStopFlag();
        EXPECT_EQ(0, g_StopOnCheck) << i;
    }
    // Every part-pair key reaches its own variable: STOP on all of them, one at a time.
    for (int i = 0; i < g_CheckKeysCount; ++i) {
        // Keys without a hyphen are skipped, and so are the first seven entries, which come before
        // the part-pair keys (see the count below) whatever their spelling.
        if (std::strstr(g_CheckKeys[i].key, "-") == nullptr || i < 7) {
            continue;
        }
        ResetDisplaySettings();
        ReadDisplaySettingsKey(g_CheckKeys[i].key, "STOP");
        UpdateCheckStopFlag();
        EXPECT_EQ(1, g_StopOnCheck) << g_CheckKeys[i].key;
    }
    EXPECT_EQ(7 + PART_PAIR_CHECK_COUNT, g_CheckKeysCount);
}

TEST_F(SettingsTest, EachPartPairKeyFollowsTheChecksOwnKeysAndSetsItsOwnSettingOnly)
{
    // Part-pair key i sits at check-key index 7+i with the default "NO". STOP sets only its own
    // setting to CHECK_PAUSE, and every other pair setting stays CHECK_IGNORE after the reset.
    // "yes" then gives CHECK_ALARM.
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        const PartPairCheck& pair = kPartPairChecks[i];
        EXPECT_STREQ(g_CheckKeys[7 + i].key, pair.key);
        EXPECT_STREQ(g_CheckKeys[7 + i].defaultValue, "NO");
        ResetDisplaySettings();
        // 1 is the result for a known key.
        ASSERT_EQ(1, ReadDisplaySettingsKey(pair.key, "STOP")) << pair.key;
        for (int k = 0; k < PART_PAIR_CHECK_COUNT; ++k) {
            EXPECT_EQ(*kPartPairChecks[k].setting, k == i ? CHECK_PAUSE : CHECK_IGNORE) << pair.key;
        }
        ReadDisplaySettingsKey(pair.key, "yes");
        EXPECT_EQ(*pair.setting, CHECK_ALARM) << pair.key;
    }
    // The pair keys run from TOOL-VICE CHECK to HEAD-BASIC CHECK, the last check key.
    EXPECT_STREQ(g_CheckKeys[7].key, "TOOL-VICE CHECK");
    EXPECT_STREQ(g_CheckKeys[g_CheckKeysCount - 1].key, "HEAD-BASIC CHECK");
}
