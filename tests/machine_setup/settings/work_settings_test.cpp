// Tests of the work, pitch and tool settings: defaults of every key, the box, origin-based box and
// cylinder parsers, the word, pitch, undo and magazine readers, and refused values.
#include "machine_setup/settings/work_settings.h"

#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/settings_file.h"
#include "work_model/work_creation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Puts every key back to the value it has when the settings file is missing.
void ApplyAllDefaults()
{
    // Both pitches and the basic model fields are zeroed before the key loop so that it sets them
    // afresh. PITCH(WORK) is tied to KEY_WHILE_WORK_PITCH_ZERO, and DefaultsOfEveryKey expects
    // both pitches at 1.0 afterwards.
    g_WorkPitch = 0.0;
    g_MovePitch = 0.0;
    g_BasicModelPath[0] = '\0';
    // The basic model fields are cleared here because ReadBasicModelValues keeps a path that is
    // already set (see BasicModel), so a path left by an earlier test would survive.
    g_BasicModelGiven = 0;
    // A null value is how every key in g_WorkSettingsKeys gets its missing-file value. The third
    // argument is the folder default, which DefaultsOfEveryKey finds in both g_DmeFolder and
    // g_DmeFolderAtStart.
    for (int i = 0; i < g_WorkSettingsKeyCount; ++i) {
        ReadWorkSettingsKey(g_WorkSettingsKeys[i].key, nullptr, "/home/user/");
    }
}

// Every test below starts from the defaults, and TearDown frees the buffers the readers allocate,
// so no test sees another test's values.
class WorkSettings : public ::testing::Test {
protected:
    void SetUp() override { ApplyAllDefaults(); }
    void TearDown() override { FreeWorkSettingsBuffers(); }
};

}  // namespace

TEST_F(WorkSettings, DefaultsOfEveryKey)
{
    EXPECT_STREQ("/home/user/", g_DmeFolder);
    EXPECT_STREQ("/home/user/", g_DmeFolderAtStart);
    EXPECT_EQ(0, g_DmeSelect);
    EXPECT_EQ(1, g_DmfSelect);
    EXPECT_EQ(1, g_StlSelect);
    EXPECT_EQ(0, g_StlWorkAxisCode);
    EXPECT_EQ(0, g_StlFilter);
    EXPECT_EQ(0, g_ImportInWorkCoordinates);
    EXPECT_EQ(0, g_ExportInWorkCoordinates);
    EXPECT_EQ(0, g_InputInWorkCoordinates);
    EXPECT_EQ(0, g_RotationInWorkCoordinates);
    // The default box runs from 0 to 100 on X and Y and from 0 to 30 on Z. Every stock alignment
    // is -1 and every margin is 0.
    const double minCorner[3] = {0, 0, 0};
    const double maxCorner[3] = {100, 100, 30};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(minCorner[axis], g_InitialSizeMinCorner[axis]);
        EXPECT_EQ(maxCorner[axis], g_InitialSizeMaxCorner[axis]);
        EXPECT_EQ(-1, g_StockAlign[axis]);
        EXPECT_EQ(0.0f, g_WorkMargins[axis]);
    }
    // Only the first stock value of each axis is checked here: 100, 200 and 50.
    EXPECT_EQ(100.0, g_StockValues[0][0]);
    EXPECT_EQ(200.0, g_StockValues[1][0]);
    EXPECT_EQ(50.0, g_StockValues[2][0]);
    EXPECT_EQ(0, g_CylinderAxis);
    // The six cylinder values go with axis code 0. Cylinder shows that Y reads as 1 and Z as 2.
    const double cylinder[6] = {-80, 0, 0, 80, 100, 40};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cylinder[i], g_CylinderValues[i]);
    }
    const double controlPoint[5] = {0, 0, 200, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(controlPoint[i], g_ControlPoint.axis[i]);
    }
    EXPECT_EQ(1, g_NewControlPointD);
    EXPECT_EQ(0, g_NewControlPoint);
    EXPECT_EQ(100.0, g_SpecifiedPoint[2]);
    EXPECT_EQ(100.0, g_SpecifiedPointD[2]);
    EXPECT_EQ(0, g_ToolBasePointFromIni);
    // The minimum work pitch of 0.01 lies below the default pitch of 1.0. NumbersAndFloats lowers
    // it to 0.005.
    EXPECT_EQ(0.01, g_MinimumWorkPitch);
    EXPECT_EQ(1.0, g_WorkPitch);
    EXPECT_EQ(1.0, g_WorkPitchSetting);
    EXPECT_EQ(0, g_AutoWorkPitch);
    EXPECT_EQ(1.0, g_MovePitch);
    EXPECT_EQ(0, g_AutoMovePitch);
    EXPECT_EQ(0.5f, g_WeldingHeight);
    EXPECT_EQ(5.0f, g_WeldingWidth);
    EXPECT_EQ(1.0f, g_GrinderDepth);
    EXPECT_EQ(3.0f, g_GrinderWidth);
    EXPECT_EQ(0.1f, g_PaperDepth);
    EXPECT_EQ(1.0f, g_PaperWidth);
    EXPECT_EQ(1.0f, g_BrushWidth);
    EXPECT_EQ(1.0f, g_HeraWidth);
    // The default is two undo slots, the same count UndoSlots gets from a value of 1, since a
    // value n gives n + 1 slots.
    EXPECT_EQ(2, g_UndoRingSize);
    EXPECT_EQ(200, g_MaxMagazine);
    EXPECT_EQ(0, g_CheckMatrix);
    EXPECT_STREQ("", g_StlMatrixText);
}

TEST_F(WorkSettings, KeyTableLookUp)
{
    // Lookup is exact and case-sensitive: the lower-case spelling of PITCH(WORK) is not found, and
    // reading an unknown key gives -1.
    EXPECT_EQ(nullptr, FindWorkSettingsKey("NO SUCH KEY"));
    EXPECT_EQ(nullptr, FindWorkSettingsKey("pitch(work)"));
    EXPECT_EQ(-1, ReadWorkSettingsKey("NO SUCH KEY", "1", ""));
    // A key record names its settings section and the condition under which its value is applied.
    const WorkSettingsKey* key = FindWorkSettingsKey("PITCH(WORK)");
    ASSERT_NE(nullptr, key);
    EXPECT_STREQ("Define", key->section);
    EXPECT_EQ(KEY_WHILE_WORK_PITCH_ZERO, key->condition);
    // "INITIAL SIZE" and "INITIAL SIZE2" are distinct keys; each names its own reader.
    ASSERT_NE(nullptr, FindWorkSettingsKey("INITIAL SIZE"));
    EXPECT_EQ(KEY_UNLESS_CMD_BOX, FindWorkSettingsKey("INITIAL SIZE")->condition);
    EXPECT_EQ(KEY_UNLESS_CMD_BOX_FROM_ORIGIN, FindWorkSettingsKey("INITIAL SIZE2")->condition);
}

// Each case first puts a distinct start value (3 to 10) in its target, so the check after the read
// shows whether the reader wrote anything. A result of 1 comes with the expected value, and a
// result of 0 with the start value kept.
TEST_F(WorkSettings, WordValues)
{
    struct Case {
        int (*reader)(const char*);
        const char* value;
        int* target;
        int expected;
        int result;
        int start;  // the target's value before the read (kept when result is 0)
    };
    // STL AXIS takes a sign and a letter in either case: "-Y" gives -2 and "+z" gives 3, while a
    // bare "Z" is refused. "YESSIR" is taken as 1, but "NO" is refused and 3 is kept. "WOR" for
    // ROTATION COORDINATE is taken but gives 0.
    const Case cases[] = {
        {ReadDmeSelectValue, "on", &g_DmeSelect, 1, 1, 8},
        {ReadDmfSelectValue, "Off", &g_DmfSelect, 0, 1, 7},
        {ReadStlSelectValue, "maybe", &g_StlSelect, 4, 0, 4},
        {ReadStlAxisValue, "-Y", &g_StlWorkAxisCode, -2, 1, 5},
        {ReadStlAxisValue, "+z", &g_StlWorkAxisCode, 3, 1, 10},
        {ReadStlAxisValue, "Z", &g_StlWorkAxisCode, 6, 0, 6},
        {ReadStlFilterValue, "ONCE", &g_StlFilter, 1, 1, 8},
        {ReadImportCoordinateValue, "work", &g_ImportInWorkCoordinates, 1, 1, 8},
        {ReadExportCoordinateValue, "WORKPIECE", &g_ExportInWorkCoordinates, 1, 1, 8},
        {ReadInputCoordinateValue, "WORK", &g_InputInWorkCoordinates, 1, 1, 8},
        {ReadRotationCoordinateValue, "WOR", &g_RotationInWorkCoordinates, 0, 1, 7},
        {ReadNewControlPointValue, "specify", &g_NewControlPoint, 2, 1, 9},
        {ReadNewControlPointDValue, "BOX-TOP", &g_NewControlPointD, 0, 1, 7},
        {ReadNewControlPointDValue, "BOX", &g_NewControlPointD, 9, 0, 9},
        {ReadCheckMatrixValue, "YESSIR", &g_CheckMatrix, 1, 1, 8},
        {ReadCheckMatrixValue, "NO", &g_CheckMatrix, 3, 0, 3},
    };
    for (const Case& c : cases) {
        *c.target = c.start;
        // The value is streamed into each failure message to name the failing case, since one loop
        // runs all of them.
        EXPECT_EQ(c.result, c.reader(c.value)) << c.value;
        EXPECT_EQ(c.expected, *c.target) << c.value;
    }
    // "EXPORT COORDINATE" goes back to 0 for any other word.
    ReadExportCoordinateValue("WORK");
    // "WORK" first sets the flag to 1, so the 0 after "MACHINE" shows that the reader writes 0
    // rather than leaving the flag as it was.
    ReadExportCoordinateValue("MACHINE");
    EXPECT_EQ(0, g_ExportInWorkCoordinates);
}

TEST_F(WorkSettings, ToolBasePoint)
{
    const char* words[] = {"BOTTOM", "BALL-CENTER", "F-CENTER", "R-HEIGHT", "LENGTH-TOP", "ARBOR-TOP"};
    for (int i = 0; i < 6; ++i) {
        // Defaults are applied for each word so every read starts from the same state. The index i
        // is the expected code, BOTTOM 0 up to ARBOR-TOP 5, so the word list must keep this order.
        ApplyAllDefaults();
        g_ToolBasePointFromIni = 0;
        EXPECT_EQ(1, ReadToolBasePointValue(words[i]));
        EXPECT_EQ(i, g_ToolBasePoint);
        EXPECT_EQ(1, g_ToolBasePointFromIni);
    }
    g_ToolBasePoint = TOOL_BASE_F_CENTER;
    g_ToolBasePointFromIni = 0;
    // An empty value gives 0 and touches neither the point nor g_ToolBasePointFromIni, unlike the
    // refusals below, which give -1.
    EXPECT_EQ(0, ReadToolBasePointValue(""));
    EXPECT_EQ(TOOL_BASE_F_CENTER, g_ToolBasePoint);
    EXPECT_EQ(0, g_ToolBasePointFromIni);
    // A word read whole: a misspelling or more text is refused (the file reader names it), the point
    // stays (once ARBORTOP was taken in silence and nothing was cut).
    for (const char* value : {"ARBORTOP", "ARBOR-TOPS", "BOTTOM LINE", "bottomx"}) {
        EXPECT_EQ(-1, ReadToolBasePointValue(value)) << value;
        EXPECT_EQ(TOOL_BASE_F_CENTER, g_ToolBasePoint) << value;
    }
    // Surrounding spaces are trimmed and case is ignored, so " arbor-top " is taken.
    EXPECT_EQ(1, ReadToolBasePointValue(" arbor-top "));
    EXPECT_EQ(TOOL_BASE_ARBOR_TOP, g_ToolBasePoint);
}

TEST_F(WorkSettings, InitialSizeBox)
{
    // Spaces around the numbers are allowed. The first three values fill the minimum corner and
    // the last three fill the maximum corner.
    EXPECT_EQ(1, ParseInitialSizeValue("( -10, 2.5,-3 ,110,120,40)"));
    const double minCorner[3] = {-10, 2.5, -3};
    const double maxCorner[3] = {110, 120, 40};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(minCorner[axis], g_InitialSizeMinCorner[axis]);
        EXPECT_EQ(maxCorner[axis], g_InitialSizeMaxCorner[axis]);
    }
    // Refused: no "(", too few commas. The corners stay.
    EXPECT_EQ(0, ParseInitialSizeValue("0,0,0,1,1,1"));
    EXPECT_EQ(0, ParseInitialSizeValue("(0,0,0,1,1)"));
    EXPECT_EQ(0, ParseInitialSizeValue(""));
    // The -10 and 40 from the accepted box show that the three refusals wrote nothing.
    EXPECT_EQ(-10.0, g_InitialSizeMinCorner[0]);
    EXPECT_EQ(40.0, g_InitialSizeMaxCorner[2]);
    // Refused too: text that is no number, a value missing, a seventh value (a decimal comma). The
    // key's reader refuses them for the settings reader to name.
    for (const char* bad : {"(a,0,0,b,100,30)", "(0,0,nan,100,100,30)", "(0,,0,100,100,30)", "(0,0,0,100,100,30,5)"}) {
        EXPECT_EQ(0, ParseInitialSizeValue(bad)) << bad;
        // The same text gives 0 from the parser and -1 from the key reader.
        EXPECT_EQ(-1, ReadInitialSizeValue(bad)) << bad;
    }
    EXPECT_EQ(-10.0, g_InitialSizeMinCorner[0]);
    EXPECT_EQ(110.0, g_InitialSizeMaxCorner[0]);
}

TEST_F(WorkSettings, InitialSize2OriginBox)
{
    // Each axis, in X, Y, Z order, takes one alignment word and three numbers. CENTER gives 0,
    // BACK and TOP give 1, and the numbers fill g_StockValues[axis][0..2].
    EXPECT_EQ(1, ParseInitialSize2Value("(CENTER,80,5,5,BACK,60,0,0,TOP,40,0,2)"));
    EXPECT_EQ(0, g_StockAlign[0]);
    EXPECT_EQ(1, g_StockAlign[1]);
    EXPECT_EQ(1, g_StockAlign[2]);
    const double values[3][3] = {{80, 5, 5}, {60, 0, 0}, {40, 0, 2}};
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(values[axis][i], g_StockValues[axis][i]) << axis << " " << i;
        }
    }
    // RIGHT gives 1, while FRONT and BOTTOM give -1.
    EXPECT_EQ(1, ParseInitialSize2Value("(RIGHT,1,2,3,FRONT,4,5,6,BOTTOM,7,8,9)"));
    EXPECT_EQ(1, g_StockAlign[0]);
    EXPECT_EQ(-1, g_StockAlign[1]);
    EXPECT_EQ(-1, g_StockAlign[2]);
    EXPECT_EQ(9.0, g_StockValues[2][2]);
    // Refused: lower-case letters are not searched, and a missing comma.
    EXPECT_EQ(0, ParseInitialSize2Value("(left,1,2,3,front,4,5,6,bottom,7,8,9)"));
    EXPECT_EQ(0, ParseInitialSize2Value("(LEFT,1,2,3,FRONT,4,5,6,BOTTOM,7,8)"));
    EXPECT_EQ(0, ParseInitialSize2Value("(LEFT,1,2,3)"));
    // Every number is read whole: once 1O read as 1, "abc" as 0 and "5,5" as the next value.
    EXPECT_EQ(0, ParseInitialSize2Value("(LEFT,1O,2,3,FRONT,4,5,6,BOTTOM,7,8,9)"));
    EXPECT_EQ(0, ParseInitialSize2Value("(LEFT,1,2,3,FRONT,abc,5,6,BOTTOM,7,8,9)"));
    EXPECT_EQ(0, ParseInitialSize2Value("(LEFT,1,2,3,FRONT,4,5,6,BOTTOM,7,8,nan)"));
    // A trailing "9 0" separated by a space is refused by the key reader with -1.
    EXPECT_EQ(-1, ReadInitialSize2Value("(LEFT,1,2,3,FRONT,4,5,6,BOTTOM,7,8,9 0)"));
    // The RIGHT line's alignment and its last value still stand after all five refusals.
    EXPECT_EQ(1, g_StockAlign[0]);
    EXPECT_EQ(9.0, g_StockValues[2][2]);
}

TEST_F(WorkSettings, Cylinder)
{
    // The capital letter before "(" picks the axis, Z giving 2, and the six numbers fill
    // g_CylinderValues in order.
    EXPECT_EQ(1, ParseCylinderValue("Z(0,0,0,50,100,0)"));
    EXPECT_EQ(2, g_CylinderAxis);
    const double values[6] = {0, 0, 0, 50, 100, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(values[i], g_CylinderValues[i]);
    }
    EXPECT_EQ(1, ParseCylinderValue("Y(1,2,3,4,5,6)"));
    EXPECT_EQ(1, g_CylinderAxis);
    EXPECT_EQ(6.0, g_CylinderValues[5]);
    // Refused: lower-case axis, no "(" after the letter, too few commas.
    EXPECT_EQ(0, ParseCylinderValue("x(1,2,3,4,5,6)"));
    EXPECT_EQ(0, ParseCylinderValue("(1,2,3,4,5,6)X"));
    EXPECT_EQ(0, ParseCylinderValue("X(1,2,3,4,5)"));
    // The axis and values from the Y line survive all three refusals.
    EXPECT_EQ(1, g_CylinderAxis);
    EXPECT_EQ(6.0, g_CylinderValues[5]);
}

TEST_F(WorkSettings, ControlAndSpecifiedPoints)
{
    // The flag is cleared before each read, so these checks show only that a trailing M sets
    // g_CmdStartPositionMachine.
    g_CmdStartPositionMachine = 0;
    EXPECT_EQ(1, ReadControlPointValue("(0,0,250,0,0)M"));
    EXPECT_EQ(1, g_CmdStartPositionMachine);
    EXPECT_EQ(250.0, g_ControlPoint.axis[2]);
    g_CmdStartPositionMachine = 0;
    // Five values, negatives and fractions included, fill g_ControlPoint.axis in order.
    EXPECT_EQ(1, ReadControlPointValue("(1.5,-2,3,90,-45)"));
    EXPECT_EQ(0, g_CmdStartPositionMachine);
    const double expected[5] = {1.5, -2, 3, 90, -45};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i], g_ControlPoint.axis[i]);
    }
    // Missing list elements read as 0.
    EXPECT_EQ(1, ReadControlPointValue("(7,8)"));
    EXPECT_EQ(7.0, g_ControlPoint.axis[0]);
    EXPECT_EQ(8.0, g_ControlPoint.axis[1]);
    EXPECT_EQ(0.0, g_ControlPoint.axis[2]);
    EXPECT_EQ(0.0, g_ControlPoint.axis[4]);

    // Each specified point takes a list of three values.
    EXPECT_EQ(1, ReadSpecifiedPointValue("(1,2,3)"));
    EXPECT_EQ(1, ReadSpecifiedPointDValue("(-4,-5,-6)"));
    EXPECT_EQ(3.0, g_SpecifiedPoint[2]);
    EXPECT_EQ(-4.0, g_SpecifiedPointD[0]);
}

TEST_F(WorkSettings, WorkPitch)
{
    g_WorkPitch = 0.0;
    // AUTO sets both the pitch and the setting to 1.0, raises the auto flag and takes 20000 cells
    // when no count follows.
    EXPECT_EQ(1, ReadWorkPitchValue("AUTO"));
    EXPECT_EQ(1.0, g_WorkPitch);
    EXPECT_EQ(1.0, g_WorkPitchSetting);
    EXPECT_EQ(1, g_AutoWorkPitch);
    EXPECT_EQ(20000, g_AutoPitchCells);
    EXPECT_EQ(1, ReadWorkPitchValue("AUTO50000"));
    EXPECT_EQ(50000, g_AutoPitchCells);
    // Case is ignored, and a count of 0 falls back to 20000 cells.
    EXPECT_EQ(1, ReadWorkPitchValue("auto0"));
    EXPECT_EQ(20000, g_AutoPitchCells);
    // A plain number clears the auto flag and sets both the pitch and the setting.
    EXPECT_EQ(1, ReadWorkPitchValue("0.25"));
    EXPECT_EQ(0, g_AutoWorkPitch);
    EXPECT_EQ(0.25, g_WorkPitch);
    EXPECT_EQ(0.25, g_WorkPitchSetting);
    // A pitch that is no number or not above 0 is refused: the default 1.0 is taken.
    for (const char* bad : {"0", "-0.5", "abc", "", "0,5", "nan", "inf", "1O", "1e999"}) {
        EXPECT_EQ(-1, ReadWorkPitchValue(bad)) << bad;
        EXPECT_EQ(1.0, g_WorkPitch) << bad;
        EXPECT_EQ(1.0, g_WorkPitchSetting) << bad;
        EXPECT_EQ(0, g_AutoWorkPitch);
    }
}

TEST_F(WorkSettings, MovePitch)
{
    // The work pitch is set to 0.5 first because an AUTO move pitch is the factor times the work
    // pitch: AUTO2 gives 1.0 and AUTO gives 0.5.
    ReadWorkPitchValue("0.5");
    EXPECT_EQ(1, ReadMovePitchValue("AUTO2"));
    EXPECT_EQ(1, g_AutoMovePitch);
    EXPECT_EQ(2.0, g_AutoMovePitchFactor);
    EXPECT_EQ(1.0, g_MovePitch);
    EXPECT_EQ(1, ReadMovePitchValue("AUTO"));
    EXPECT_EQ(1.0, g_AutoMovePitchFactor);
    EXPECT_EQ(0.5, g_MovePitch);
    EXPECT_EQ(1, ReadMovePitchValue("0.3"));
    EXPECT_EQ(0, g_AutoMovePitch);
    EXPECT_EQ(0.3, g_MovePitch);
    // Refused: a factor or pitch that is no number or not above 0.
    for (const char* bad : {"AUTO-2", "AUTOnan", "AUTO2x"}) {
        EXPECT_EQ(-1, ReadMovePitchValue(bad)) << bad;
        EXPECT_EQ(1.0, g_AutoMovePitchFactor) << bad;
        EXPECT_EQ(0.5, g_MovePitch) << bad;
    }
    // A refused plain pitch gives the default of 1.0.
    for (const char* bad : {"0", "-1", "nan", "abc", "0,3"}) {
        EXPECT_EQ(-1, ReadMovePitchValue(bad)) << bad;
        EXPECT_EQ(1.0, g_MovePitch) << bad;
    }
    // Below the smallest move pitch (a run of hours): refused, and so is a factor that gives one at
    // the work pitch, never raised to the smallest pitch in silence.
    EXPECT_EQ(-1, ReadMovePitchValue("1e-6"));
    EXPECT_EQ(1.0, g_MovePitch);
    EXPECT_EQ(1, ReadMovePitchValue("0.001"));
    EXPECT_EQ(0.001, g_MovePitch);
    // Factors of 0.00001 and 1e-300 times the work pitch of 0.5 give 5e-6 and 5e-301. Both are
    // refused, and the factor and pitch fall back to 1.0 and 0.5.
    for (const char* bad : {"AUTO0.00001", "AUTO1e-300"}) {
        EXPECT_EQ(-1, ReadMovePitchValue(bad)) << bad;
        EXPECT_EQ(1.0, g_AutoMovePitchFactor) << bad;
        EXPECT_EQ(0.5, g_MovePitch) << bad;
    }
}

TEST_F(WorkSettings, NumbersAndFloats)
{
    EXPECT_EQ(1, ReadWorkMarginYValue("2.5"));
    EXPECT_EQ(2.5f, g_WorkMargins[1]);
    // 1e300 does not fit a float and is taken as FLT_MAX rather than refused.
    EXPECT_EQ(1, ReadWeldingWidthValue("1e300"));
    EXPECT_EQ(FLT_MAX, g_WeldingWidth);
    EXPECT_EQ(1, ReadHeraWidthValue(""));  // a key written without its value: 0
    EXPECT_EQ(0.0f, g_HeraWidth);
    EXPECT_EQ(-1, ReadHeraWidthValue("x"));  // no number: refused, the width stays
    EXPECT_EQ(0.0f, g_HeraWidth);
    // Text after the number refuses the whole value. The bare 0.005 is taken even though it is
    // below the default minimum of 0.01.
    EXPECT_EQ(-1, ReadMinimumPitchValue("0.005 mm"));
    EXPECT_EQ(1, ReadMinimumPitchValue("0.005"));
    EXPECT_EQ(0.005, g_MinimumWorkPitch);
}

TEST_F(WorkSettings, UndoSlots)
{
    struct Case {
        const char* value;
        int slots;
    };
    // A value n gives n + 1 slots. A value of 0, a negative value and text all give one slot,
    // INT_MAX is capped at MAX_UNDO_COUNT + 1, and every read returns 1.
    const Case cases[] = {{"0", 1}, {"5", 6}, {"-3", 1}, {"abc", 1}, {"2147483647", MAX_UNDO_COUNT + 1}, {"1", 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(1, ReadUndoValue(c.value)) << c.value;
        EXPECT_EQ(c.slots, g_UndoRingSize) << c.value;
        // Each read leaves a buffer of g_UndoRingSize entries, all 0.
        ASSERT_NE(nullptr, g_WorkListRebuild);
        for (int i = 0; i < g_UndoRingSize; ++i) {
            EXPECT_EQ(0, g_WorkListRebuild[i]);
        }
        g_WorkListRebuild[g_UndoRingSize - 1] = 1;  // the next read gives a fresh zeroed buffer
    }
}

TEST_F(WorkSettings, MaxMagazine)
{
    // 0 and negative values are refused with 0, and the earlier 50 is kept. A value beyond int
    // range is taken and capped at MAX_MAGAZINE_LIMIT.
    EXPECT_EQ(1, ReadMaxMagazineValue("50"));
    EXPECT_EQ(50, g_MaxMagazine);
    EXPECT_EQ(0, ReadMaxMagazineValue("0"));
    EXPECT_EQ(50, g_MaxMagazine);
    EXPECT_EQ(0, ReadMaxMagazineValue("-7"));
    EXPECT_EQ(50, g_MaxMagazine);
    EXPECT_EQ(1, ReadMaxMagazineValue("99999999999"));
    EXPECT_EQ(MAX_MAGAZINE_LIMIT, g_MaxMagazine);
}

// A path that does not fit is never cut to another one: it is not taken, and the first key is noted for
// the start-up checks.
TEST_F(WorkSettings, PathValuesThatDoNotFitAreRefused)
{
    // The note is cleared so the test sees only the keys it reads itself.
    g_SettingsPathTooLong[0] = '\0';
    EXPECT_EQ(1, ReadDmeFolderValue("/works"));
    // 63 characters fit. 64 are refused and leave the STL matrix text empty rather than keeping
    // the earlier 63.
    EXPECT_EQ(1, ReadStlMatrixValue(std::string(63, 'm').c_str()));
    EXPECT_EQ(63u, std::strlen(g_StlMatrixText));
    EXPECT_STREQ(g_SettingsPathTooLong, "");
    EXPECT_EQ(0, ReadStlMatrixValue(std::string(64, 'm').c_str()));
    EXPECT_STREQ(g_StlMatrixText, "");
    // The 256-character folder is refused, and both folder values keep "/works".
    EXPECT_EQ(0, ReadDmeFolderValue(std::string(256, 'a').c_str()));
    EXPECT_STREQ(g_DmeFolder, "/works");
    EXPECT_STREQ(g_DmeFolderAtStart, "/works");
    // Only the first refused key is noted: STL MATRIX was refused before DME FOLDER, so it stays.
    EXPECT_STREQ(g_SettingsPathTooLong, "STL MATRIX");
    // The note is cleared again so that later tests start without it.
    g_SettingsPathTooLong[0] = '\0';
}

TEST_F(WorkSettings, BasicModel)
{
    // With both values empty nothing is taken and the given flag stays 0. The second value is used
    // when the first is empty, and the first wins when both are set.
    EXPECT_EQ(0, ReadBasicModelValues("", ""));
    EXPECT_EQ(0, g_BasicModelGiven);
    EXPECT_EQ(1, ReadBasicModelValues("", "part.dme"));
    EXPECT_STREQ("part.dme", g_BasicModelPath);
    EXPECT_EQ(1, g_BasicModelGiven);
    g_BasicModelPath[0] = '\0';
    EXPECT_EQ(1, ReadBasicModelValues("model.stl", "part.dme"));
    EXPECT_STREQ("model.stl", g_BasicModelPath);
    // A path the command line set wins.
    std::strcpy(g_BasicModelPath, "cmd.stl");
    g_BasicModelGiven = 0;
    EXPECT_EQ(1, ReadBasicModelValues("model.stl", nullptr));
    EXPECT_STREQ("cmd.stl", g_BasicModelPath);
    EXPECT_EQ(1, g_BasicModelGiven);
}
