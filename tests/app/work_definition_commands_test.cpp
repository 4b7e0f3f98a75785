// The work definition commands 32787 (two points, dialog 148), 32911 (origin box, dialog 286) and
// 32896 (cylinder, dialog 278) on the headless frame: the stock each builds, the corners and pitches
// the dialogs refuse, where the control point goes, what Cancel keeps, the automatic pitch, values no
// work can be made of refused with the work kept, and a definition that cannot be built leaving no
// work.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "app/work_definition_commands.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/interpreter_state.h"
#include "platform/os/profile.h"
#include "view/view_camera.h"
#include "resources/dialog_ids_work_edits.h"
#include "tests/app/work_commands_test_support.h"
#include "work_model/files/work_files.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

class WorkDefinitions : public WorkCommandsFixture {
protected:
    void SetUp() override
    {
        WorkCommandsFixture::SetUp();
        g_WorkPitchSetting = g_WorkPitch = 1.0;
        g_AutoWorkPitch = g_AutoMovePitch = 0;
        g_InputInWorkCoordinates = 0;
        g_NewControlPoint = 0;
        g_FullViewWork = 0;
    }
    void TearDown() override
    {
        g_AutoWorkPitch = 0;
        for (WorkOffsetEntry& entry : g_WorkOffsets) entry = WorkOffsetEntry{};
        g_WorkOffsetIndex = 0;
        ApplyCurrentWorkOffset();
        WorkCommandsFixture::TearDown();
    }
    void SetBox(double x0, double y0, double z0, double x1, double y1, double z1)
    {
        const double low[3] = {x0, y0, z0}, high[3] = {x1, y1, z1};
        std::memcpy(g_InitialSizeMinCorner, low, sizeof low);
        std::memcpy(g_InitialSizeMaxCorner, high, sizeof high);
    }
    void ExpectCorners(double x0, double y0, double z0, double x1, double y1, double z1)
    {
        const double low[3] = {x0, y0, z0}, high[3] = {x1, y1, z1};
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(Current().minCorner[a], low[a], 1e-9) << "axis " << a;
            EXPECT_NEAR(Current().maxCorner[a], high[a], 1e-9) << "axis " << a;
        }
    }
};

// Reversed or equal corners end 32787 with that axis's message; the work stays and the values entered
// stay in the settings.
TEST_F(WorkDefinitions, ReversedOrEqualCornersAreRefusedAxisByAxis)
{
    const int nodes = Current().nodeCountX;
    struct Case {
        double box[6];
        const char* message;
    };
    const Case cases[] = {
        {{10, 0, 0, 5, 10, 10}, "X値の最大最小が逆転しています"},
        {{0, 7, 0, 10, 7, 10}, "Y値の最大最小が逆転しています"},
        {{0, 0, 3, 10, 10, -3}, "Z値の最大最小が逆転しています"},
        {{9, 9, 9, 0, 0, 0}, "X値の最大最小が逆転しています"},  // the first axis that fails
    };
    for (const Case& c : cases) {
        SetBox(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
        EXPECT_EQ(CommandWithOk(32787, DIALOG_TWO_POINT_WORK), 0);
        EXPECT_EQ(LastBoxText(), c.message);
        EXPECT_EQ(LastBoxCaption(), "QUMBRA5000");
        EXPECT_EQ(Current().nodeCountX, nodes);
        EXPECT_EQ(g_InitialSizeMinCorner[0], c.box[0]);
    }
    g_EnglishUi = 1;
    SetBox(0, 7, 0, 10, 7, 10);
    CommandWithOk(32787, DIALOG_TWO_POINT_WORK);
    EXPECT_EQ(LastBoxText(), "The maximum and the minimum of Y value are reversed.");
}

// BOX-TOP puts the control point over the minimum corner at the top plus the tool length; CURRENT only
// raises it to that height; SPECIFY takes the specified point. The choice is written to the settings.
TEST_F(WorkDefinitions, ControlPointGoesWhereTheUserChose)
{
    SetBox(0, 0, -20, 50, 40, 0);
    const double top = 0.0 + g_CurrentToolLength;
    g_SpecifiedPoint[0] = 7;
    g_SpecifiedPoint[1] = 8;
    g_SpecifiedPoint[2] = 9;
    struct Case {
        int choice;
        double startZ;
        double x, y, z;
        const char* word;
    };
    const Case cases[] = {
        {0, 500, 0, 0, top, "BOX-TOP"},
        {1, -50, 33, 44, top, "CURRENT"},
        {1, 500, 33, 44, 500, "CURRENT"},
        {2, 500, 7, 8, 9, "SPECIFY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        g_NewControlPoint = c.choice;
        g_ControlPoint.axis[0] = 33;
        g_ControlPoint.axis[1] = 44;
        g_ControlPoint.axis[2] = c.startZ;
        ASSERT_EQ(CommandWithOk(32787, DIALOG_TWO_POINT_WORK), 1);
        EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], c.x);
        EXPECT_DOUBLE_EQ(g_ControlPoint.axis[1], c.y);
        EXPECT_DOUBLE_EQ(g_ControlPoint.axis[2], c.z);
        for (int a = 0; a < 5; ++a) EXPECT_EQ(g_NcStartPoint.axis[a], g_ControlPoint.axis[a]);
        // The choice is kept in the settings (the reader's default when it is BOX-TOP and no key was
        // there: a choice that stands as it was leaves the file as it is).
        char word[32] = "";
        ReadProfileString("Define", "NEW CONTROL POINT", "BOX-TOP", word, sizeof word, g_IniFilePath);
        EXPECT_STREQ(word, c.word);
    }
    ExpectCorners(0, 0, -20, 50, 40, 0);
    EXPECT_EQ(g_WorkDefined, 1);
    EXPECT_EQ(Current().undoLevels, g_UndoRingSize);
    EXPECT_EQ(Current().currentLevel, 0);
}

// Dialog 148 as a user works it: the work coordinates show the stored values less the work offset and
// OK adds it back; a pitch of 0 or less in field 140 is refused with the pitch dialog's message and the
// dialog stays open; Cancel stores nothing.
TEST_F(WorkDefinitions, TwoPointDialogFieldsCoordinatesAndPitch)
{
    g_WorkOffsets[1].axis[0] = 10;
    g_WorkOffsets[1].axis[1] = 20;
    g_WorkOffsetIndex = 1;
    ApplyCurrentWorkOffset();
    SetBox(0, 0, -25, 100, 80, 0);
    g_InputInWorkCoordinates = 1;
    Open(DIALOG_TWO_POINT_WORK, TwoPointWorkDialogProc);
    EXPECT_TRUE(IsDialogItemEnabled(dialog, IDC_WORK_COORDINATES));
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_WORK_COORDINATES), BST_CHECKED);
    EXPECT_EQ(Text(IDC_MIN_CORNER_X), " -10.000");
    EXPECT_EQ(Text(IDC_MAX_CORNER_X + 1), "  60.000");
    EXPECT_EQ(Text(IDC_WORK_PITCH), "1.000");
    TypeDialogItemText(dialog, IDC_MAX_CORNER_X, "50");
    TypeDialogItemText(dialog, IDC_WORK_PITCH, "0");
    ClickDialogItem(dialog, IDC_NEW_POINT_SPECIFY);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(LastBoxText(), "ピッチが0.0以下になっています。");
    EXPECT_EQ(g_InitialSizeMaxCorner[0], 100.0);  // nothing stored
    EXPECT_EQ(g_NewControlPoint, 0);
    TypeDialogItemText(dialog, IDC_WORK_PITCH, "0.25");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_InitialSizeMaxCorner[0], 60.0);
    EXPECT_EQ(g_InitialSizeMinCorner[1], 0.0);
    EXPECT_EQ(g_WorkPitchSetting, 0.25);
    EXPECT_EQ(g_NewControlPoint, 2);

    // Machine coordinates: shown and stored as they are; Cancel keeps the settings.
    Open(DIALOG_TWO_POINT_WORK, TwoPointWorkDialogProc);
    ClickDialogItem(dialog, IDC_MACHINE_COORDINATES);
    ClickDialogItem(dialog, IDC_NEW_POINT_CURRENT);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_InputInWorkCoordinates, 1);
    EXPECT_EQ(g_NewControlPoint, 2);
    g_InputInWorkCoordinates = 0;
    Open(DIALOG_TWO_POINT_WORK, TwoPointWorkDialogProc);
    EXPECT_EQ(Text(IDC_MAX_CORNER_X), "  60.000");
    Close();

    // Without an offset or a turned frame the choice is greyed.
    g_WorkOffsetIndex = 0;
    g_WorkOffsets[1] = WorkOffsetEntry{};
    ApplyCurrentWorkOffset();
    Open(DIALOG_TWO_POINT_WORK, TwoPointWorkDialogProc);
    EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_MACHINE_COORDINATES));
    EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_WORK_COORDINATES));
}

// The origin box: CENTER, size 100, margins 5 and 5 gives X -55 to 50 (the low margin moves the box, its
// length is size + high margin); the other references and the work offset place it likewise.
TEST_F(WorkDefinitions, OriginBoxFromReferenceSizeAndMargins)
{
    struct Case {
        int align;
        double w, m1, m2, origin;
        double low, high;
    };
    g_WorkOffsetIndex = 0;  // the external offset alone
    const Case cases[] = {
        {0, 100, 5, 5, 0, -55, 50},  {-1, 100, 5, 5, 0, -5, 100}, {1, 100, 5, 5, 0, -105, 0},
        {-1, 40, 0, 10, 30, 30, 80}, {0, 10, 0, 0, -4, -9, 1},
    };
    for (const Case& c : cases) {
        g_StockAlign[0] = c.align;
        g_StockValues[0][0] = c.w;
        g_StockValues[0][1] = c.m1;
        g_StockValues[0][2] = c.m2;
        g_WorkOffsets[0].axis[0] = c.origin;
        double box[6];
        ComputeOriginBox(box);
        EXPECT_DOUBLE_EQ(box[0], c.low);
        EXPECT_DOUBLE_EQ(box[3], c.high);
    }
    g_WorkOffsets[0].axis[0] = 0;
    g_StockAlign[0] = 0;
    g_StockValues[0][0] = 100;
    g_StockValues[0][1] = g_StockValues[0][2] = 5;
    g_StockAlign[1] = g_StockAlign[2] = -1;
    g_StockValues[1][0] = 40;
    g_StockValues[2][0] = 20;
    g_StockValues[1][1] = g_StockValues[1][2] = g_StockValues[2][1] = g_StockValues[2][2] = 0;
    ASSERT_EQ(CommandWithOk(32911, DIALOG_ORIGIN_WORK), 1);
    ExpectCorners(-55, 0, 0, 50, 40, 20);
    EXPECT_EQ(g_InitialSizeMinCorner[0], -55.0);  // the box is kept as the last definition's
    EXPECT_EQ(g_InitialSizeMaxCorner[0], 50.0);
}

// Dialog 286: reference buttons and fields are stored by OK; the control point buttons hold at once,
// also when the dialog is cancelled.
TEST_F(WorkDefinitions, OriginDialogStoresOnOkAndKeepsTheControlPointChoice)
{
    g_StockAlign[0] = -1;
    g_StockValues[0][0] = 100;
    Open(DIALOG_ORIGIN_WORK, OriginWorkDialogProc);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_ORIGIN_AXIS_X + ORIGIN_REFERENCE_LOW), BST_CHECKED);
    EXPECT_EQ(Text(IDC_ORIGIN_AXIS_X + ORIGIN_SIZE), " 100.000");
    ClickDialogItem(dialog, IDC_ORIGIN_AXIS_X + ORIGIN_REFERENCE_CENTRE);
    TypeDialogItemText(dialog, IDC_ORIGIN_AXIS_X + ORIGIN_SIZE, "80");
    for (int id : {IDC_NEW_POINT_CURRENT, IDC_NEW_POINT_SPECIFY, IDC_NEW_POINT_BOX_TOP, IDC_NEW_POINT_SPECIFY}) {
        ClickDialogItem(dialog, id);
        EXPECT_EQ(g_NewControlPoint, id - IDC_NEW_POINT_BOX_TOP);
    }
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_NewControlPoint, 2);
    EXPECT_EQ(g_StockAlign[0], -1);
    EXPECT_EQ(g_StockValues[0][0], 100.0);

    Open(DIALOG_ORIGIN_WORK, OriginWorkDialogProc);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_NEW_POINT_SPECIFY), BST_CHECKED);
    ClickDialogItem(dialog, IDC_ORIGIN_AXIS_Z + ORIGIN_REFERENCE_HIGH);
    TypeDialogItemText(dialog, IDC_ORIGIN_AXIS_Y + ORIGIN_HIGH_MARGIN, "2.5");
    TypeDialogItemText(dialog, IDC_WORK_PITCH, "-1");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(LastBoxText(), "ピッチが0.0以下になっています。");
    EXPECT_EQ(g_StockAlign[2], -1);
    TypeDialogItemText(dialog, IDC_WORK_PITCH, "2");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_StockAlign[2], 1);
    EXPECT_EQ(g_StockValues[1][2], 2.5);
    EXPECT_EQ(g_WorkPitchSetting, 2.0);
}

// A cylinder of length -50 from base point X 0 along X lies from X -50 to 0; the dialog shows -50 again.
TEST_F(WorkDefinitions, CylinderWithNegativeLengthLiesBehindItsBasePoint)
{
    const double values[6] = {0, 0, 0, -50, 40, 10};
    std::memcpy(g_CylinderValues, values, sizeof values);
    g_CylinderAxis = 0;
    ASSERT_EQ(CommandWithOk(32896, DIALOG_CYLINDER_WORK), 1);
    EXPECT_NEAR(Current().minCorner[0], -50.0, 1e-9);
    EXPECT_NEAR(Current().maxCorner[0], 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(g_ViewZoom, g_ViewFitZoom);

    Open(DIALOG_CYLINDER_WORK, CylinderWorkDialogProc);
    EXPECT_EQ(Text(IDC_CYLINDER_LENGTH), " -50.000");
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_CYLINDER_AXIS_X), BST_CHECKED);
    ClickDialogItem(dialog, IDC_CYLINDER_AXIS_Z);
    TypeDialogItemText(dialog, IDC_CYLINDER_OUTER, "30");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_CylinderAxis, 2);
    EXPECT_EQ(g_CylinderValues[4], 30.0);
    EXPECT_EQ(g_CylinderValues[3], -50.0);
}

// The automatic pitch: a box of 100 x 100 x 30 with limit 20000 gets 1.5; 32911 chooses from the box of
// the previous definition.
TEST_F(WorkDefinitions, AutomaticPitchFromTheBoxHeld)
{
    g_AutoWorkPitch = 1;
    g_AutoPitchCells = 20000;
    g_MinimumWorkPitch = 0;
    SetBox(0, 0, 0, 100, 100, 30);
    ASSERT_EQ(CommandWithOk(32787, DIALOG_TWO_POINT_WORK), 1);
    EXPECT_EQ(Current().pitch, 1.5);
    EXPECT_EQ(g_WorkPitch, 1.5);

    // The origin box is small, but the pitch comes from the 100 x 100 x 30 box held before it.
    for (int a = 0; a < 3; ++a) {
        g_StockAlign[a] = -1;
        g_StockValues[a][0] = 10;
        g_StockValues[a][1] = g_StockValues[a][2] = 0;
    }
    ASSERT_EQ(CommandWithOk(32911, DIALOG_ORIGIN_WORK), 1);
    EXPECT_EQ(Current().pitch, 1.5);
    ASSERT_EQ(CommandWithOk(32911, DIALOG_ORIGIN_WORK), 1);
    EXPECT_LT(Current().pitch, 1.5);  // now from the 10 x 10 x 10 box
}

// The work items come on only once a work exists. A definition that cannot be built says "Memory
// over!" and leaves no work: the one there was is gone with its name, the items are greyed and the
// pitch is the one before, so nothing shown or cut can be taken for the new work. Cancel changes
// nothing.
TEST_F(WorkDefinitions, EditItemsFollowTheWorkAndAFailedDefinitionLeavesNoWork)
{
    RemoveWork();
    EXPECT_FALSE(WorkItemsEnabled());
    SetBox(0, 0, 0, 1e9, 1e9, 1e9);
    EXPECT_EQ(CommandWithOk(32787, DIALOG_TWO_POINT_WORK), 0);
    EXPECT_EQ(LastBoxText(), "Memory over!");
    EXPECT_EQ(LastBoxCaption(), "Data size error");
    EXPECT_FALSE(WorkItemsEnabled());
    EXPECT_EQ(g_WorkDefined, 0);
    EXPECT_EQ(Current().nodeCountX, 0);

    SetBox(0, 0, 0, 20, 10, 5);
    ASSERT_EQ(CommandWithOk(32787, DIALOG_TWO_POINT_WORK), 1);
    EXPECT_TRUE(WorkItemsEnabled());
    EXPECT_EQ(g_WorkDefined, 1);
    std::snprintf(g_CurrentWorkName, sizeof g_CurrentWorkName, "%s", "kept.dme");

    const double values[6] = {0, 0, 0, 1e9, 1e9, 0};
    std::memcpy(g_CylinderValues, values, sizeof values);
    g_WorkPitchSetting = 0.5;
    EXPECT_EQ(CommandWithOk(32896, DIALOG_CYLINDER_WORK), 0);
    EXPECT_EQ(LastBoxText(), "Memory over!");
    EXPECT_EQ(g_WorkDefined, 0);
    EXPECT_EQ(Current().nodeCountX, 0);
    EXPECT_STREQ(g_CurrentWorkName, "");
    EXPECT_EQ(g_WorkPitch, 1.0);
    EXPECT_FALSE(WorkItemsEnabled());

    // Cancel changes nothing.
    g_WorkPitchSetting = 1.0;
    ASSERT_EQ(CommandWithOk(32787, DIALOG_TWO_POINT_WORK), 1);
    PresetDialogCommand(DIALOG_TWO_POINT_WORK, IDCANCEL);
    SetBox(0, 0, 0, 40, 40, 40);
    EXPECT_EQ(Command(32787), 0);
    ExpectCorners(0, 0, 0, 20, 10, 5);
}

// Values no work can be made of are refused before anything changes, with a message saying which, in
// either language: the work there was stays with its pitch.
TEST_F(WorkDefinitions, ValuesNoWorkCanBeMadeOfAreRefusedAndTheWorkStays)
{
    SetBox(0, 0, 0, 20, 10, 5);
    ASSERT_EQ(CommandWithOk(32787, DIALOG_TWO_POINT_WORK), 1);
    const int nodes = Current().nodeCountX;
    struct Case {
        int command, dialog;
        double originX[3], originZ[3];  // size and margins of X and Z for 32911
        double cylinder[3];             // length, outer and inner diameter for 32896
        double pitch;
        const char* japanese;
        const char* english;
    };
    const Case cases[] = {
        {32911, DIALOG_ORIGIN_WORK, {-10, 0, 0}, {10, 0, 0}, {}, 1, "X幅が0以下です", "The X width is 0 or less."},
        {32911,
         DIALOG_ORIGIN_WORK,
         {100, 5, 5},
         {10, 0, -10},
         {},
         1,
         "Z高さと余白の和が0以下です",
         "The Z height and its margin leave no work."},
        {32911,
         DIALOG_ORIGIN_WORK,
         {100, 5, 5},
         {10, 0, 0},
         {},
         99999999,
         "精度 99999999.000 が被切削材に対して大きすぎます",
         "The work pitch 99999999.000 is too large for the work."},
        {32896,
         DIALOG_CYLINDER_WORK,
         {},
         {},
         {50, 40, 50},
         1,
         "内径が外径以上です",
         "The inner diameter is not smaller than the outer diameter."},
        {32896, DIALOG_CYLINDER_WORK, {}, {}, {50, 40, -2}, 1, "内径が0未満です", "The inner diameter is below 0."},
        {32896, DIALOG_CYLINDER_WORK, {}, {}, {50, 0, 0}, 1, "外径が0以下です", "The outer diameter is 0 or less."},
        {32896, DIALOG_CYLINDER_WORK, {}, {}, {0, 40, 10}, 1, "円柱の長さが0です", "The cylinder has no length."},
        {32896,
         DIALOG_CYLINDER_WORK,
         {},
         {},
         {-50, 40, 10},
         99999999,
         "精度 99999999.000 が被切削材に対して大きすぎます",
         "The work pitch 99999999.000 is too large for the work."},
    };
    for (const Case& c : cases) {
        for (int english : {0, 1}) {
            SCOPED_TRACE(c.english);
            g_EnglishUi = english;
            for (int k = 0; k < 3; ++k) {
                g_StockValues[0][k] = c.originX[k];
                g_StockValues[1][k] = k == 0 ? 10 : 0;
                g_StockValues[2][k] = c.originZ[k];
                g_CylinderValues[3 + k] = c.cylinder[k];
            }
            g_WorkPitchSetting = c.pitch;
            EXPECT_EQ(CommandWithOk(c.command, c.dialog), 0);
            EXPECT_EQ(LastBoxText(), english ? c.english : c.japanese);
            EXPECT_EQ(g_WorkDefined, 1);
            EXPECT_EQ(Current().nodeCountX, nodes);
            ExpectCorners(0, 0, 0, 20, 10, 5);
            EXPECT_EQ(g_WorkPitch, 1.0);
            EXPECT_TRUE(WorkItemsEnabled());
        }
    }
    g_EnglishUi = 0;
    // The two-point box: a pitch too large for its 5 mm height.
    g_WorkPitchSetting = 99999999;
    SetBox(0, 0, 0, 100, 80, 5);
    EXPECT_EQ(CommandWithOk(32787, DIALOG_TWO_POINT_WORK), 0);
    EXPECT_EQ(LastBoxText(), "精度 99999999.000 が被切削材に対して大きすぎます");
    ExpectCorners(0, 0, 0, 20, 10, 5);
}

// The Detail button runs the pitch dialog; after OK the definition dialog shows the new setting, which
// takes effect at once only while no work exists (with a work the pitch in effect stays until the next
// definition), and the field follows the automatic choice.
TEST_F(WorkDefinitions, DetailButtonAppliesThePitchDialog)
{
    g_EnglishUi = 1;
    for (int workDefined : {1, 0}) {
        SCOPED_TRACE(workDefined);
        g_WorkDefined = workDefined;
        g_WorkPitch = g_WorkPitchSetting = 1.0;
        g_AutoWorkPitch = 0;
        Open(DIALOG_CYLINDER_WORK, CylinderWorkDialogProc);
        EXPECT_EQ(Text(IDC_PITCH_DETAIL), "Detail");
        // The pitch dialog stores the setting it shows; the automatic pitch greys the field afterwards.
        g_WorkPitchSetting = 0.25;
        g_AutoWorkPitch = 1;
        PresetDialogCommand(DIALOG_PITCH, IDOK);
        ClickDialogItem(dialog, IDC_PITCH_DETAIL);
        EXPECT_EQ(Text(IDC_WORK_PITCH), "0.250");
        EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_WORK_PITCH));
        EXPECT_EQ(g_WorkPitch, workDefined ? 1.0 : 0.25);
        Close();
    }
}

}  // namespace
