// The work edit commands 32788 (offset, dialog 201), 32826 (rotation, 280), 32827 (shift, 224) and
// 32906 (XYZ cut, 216) on the headless frame: what each dialog stores, what each edit makes of the
// work, the undo levels they leave, the basic model they drop, and edits refused without changing the
// work.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/work_edit_commands.h"
#include "machine_setup/settings/work_settings.h"
#include "resources/dialog_ids_work_edits.h"
#include "simulation/kernel/cutting.h"
#include "tests/app/work_commands_test_support.h"
#include "view/view_camera.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/edits/work_offset.h"
#include "work_model/edits/xyz_cut.h"
#include "work_model/geometry.h"
#include "work_model/pens_paint.h"
#include "work_model/dexel/undo_levels.h"
#include "work_model/work_creation.h"
#include "work_model/work_values.h"

namespace {

class WorkEdits : public WorkCommandsFixture {
protected:
    void SetUp() override
    {
        WorkCommandsFixture::SetUp();
        ASSERT_EQ(ReadUndoValue("2"), 1);  // three undo levels
        g_InputInWorkCoordinates = g_RotationInWorkCoordinates = 0;
        g_OffsetDirection = OFFSET_NORMAL;
        g_XyzCutRemoveInside = 0;
        MakeBox(0, 0, -10, 20, 16, 0, 0.5);
    }
    void TearDown() override
    {
        DestroyWorkModel(&g_BasicModel);
        g_BasicModel = WorkModel{};
        WorkCommandsFixture::TearDown();
        ReadUndoValue("0");
    }
    void MakeBox(double x0, double y0, double z0, double x1, double y1, double z1, double pitch)
    {
        DiscardCurrentWork(frame);
        Current() = WorkModel{};
        Current().undoLevels = g_UndoRingSize;
        const double box[6] = {x0, y0, z0, x1, y1, z1};
        ASSERT_EQ(CreateBoxWorkIdentity(&Current(), box, pitch), 1);
        PrepareWorkForCutting(&Current());
    }
    // The Z-ray at node (i, j) as its ends.
    std::vector<double> ZRay(int i, int j)
    {
        const WorkModel& w = Current();
        const int d = i + j * w.nodeCountX;
        double endPair1[2];
        const double* ends = GetDexelEndsForReading(d, w.familyZ.capacity, w.familyZ.counts, w.familyZ.ends, endPair1);
        return std::vector<double>(ends, ends + w.familyZ.counts[d]);
    }
    void MakeBasicModel()
    {
        g_BasicModel.undoLevels = 1;
        const double box[6] = {0, 0, -10, 20, 16, 0};
        ASSERT_EQ(CreateBoxWorkIdentity(&g_BasicModel, box, 1.0), 1);
        std::strcpy(g_BasicModelPath, "basic.stl");
    }
};

// Dialog 201 stores the direction and the distance on OK only. The offset of -0.3 at pitch 0.5 keeps the
// grid and shrinks the material; 0.3 adds a cell on every side; either leaves one undo level. A
// positive parameter offsets by the stored values without the dialog.
TEST_F(WorkEdits, OffsetDialogAndTheGridItLeaves)
{
    g_OffsetValue = 5.0;
    Open(DIALOG_OFFSET_WORK, OffsetWorkDialogProc);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_OFFSET_NORMAL), BST_CHECKED);
    EXPECT_EQ(Text(IDC_OFFSET_VALUE), "   5.000");
    ClickDialogItem(dialog, IDC_OFFSET_HORIZON);
    TypeDialogItemText(dialog, IDC_OFFSET_VALUE, "-0.3");
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_OffsetDirection, OFFSET_NORMAL);
    EXPECT_EQ(g_OffsetValue, 5.0);
    Open(DIALOG_OFFSET_WORK, OffsetWorkDialogProc);
    ClickDialogItem(dialog, IDC_OFFSET_Z);
    TypeDialogItemText(dialog, IDC_OFFSET_VALUE, "-0.3");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_OffsetDirection, OFFSET_Z);
    EXPECT_EQ(g_OffsetValue, -0.3);
    Close();

    // A cut level first, so that the offset has undo levels to drop.
    ASSERT_EQ(PushUndoLevel(&Current()), 1);
    const int nodes[3] = {Current().nodeCountX, Current().nodeCountY, Current().nodeCountZ};
    const double originX = Current().originX;
    g_OffsetDirection = OFFSET_NORMAL;
    ASSERT_EQ(CommandWithOk(32788, DIALOG_OFFSET_WORK), 1);
    EXPECT_EQ(Current().nodeCountX, nodes[0]);
    EXPECT_EQ(Current().nodeCountZ, nodes[2]);
    EXPECT_EQ(Current().originX, originX);
    EXPECT_NEAR(ZRay(20, 16)[1], -0.3, 1e-9);  // the top came down by the distance
    EXPECT_EQ(Current().undoLevels, 1);
    EXPECT_EQ(Current().highestLevel, 0);

    MakeBox(0, 0, -10, 20, 16, 0, 0.5);
    g_OffsetValue = 0.3;
    ASSERT_EQ(Command(32788, 1), 1);  // no dialog
    EXPECT_EQ(Current().nodeCountX, nodes[0] + 2);
    EXPECT_EQ(Current().nodeCountY, nodes[1] + 2);
    EXPECT_EQ(Current().nodeCountZ, nodes[2] + 2);
    EXPECT_EQ(Current().originX, originX - 0.5);
    EXPECT_NEAR(ZRay(21, 17)[1], 0.3, 1e-9);
    EXPECT_EQ(Current().highestLevel, 0);
}

// Offsets that cannot be carried out leave the work as it was: a distance of 0, a grid beyond the work
// model's limits (with a message), a work without arrays.
TEST_F(WorkEdits, OffsetThatCannotBeDoneLeavesTheWork)
{
    const int nodes = Current().nodeCountX;
    g_OffsetValue = 0.0;
    EXPECT_EQ(Command(32788, 1), 0);
    g_OffsetValue = 1e12;
    EXPECT_EQ(Command(32788, 1), 0);
    EXPECT_NE(LastBoxText().find("ワークは変更されません"), std::string::npos);
    EXPECT_EQ(Current().nodeCountX, nodes);
    EXPECT_NEAR(ZRay(2, 2)[1], 0.0, 1e-12);

    RemoveWork();
    g_OffsetValue = 1.0;
    const int boxes = CountShownMessageBoxes();
    for (int id : {32788, 32826, 32827, 32906}) {
        g_SilentMode = 1;  // rotation and shift without their dialogs
        g_MoveWorkVector[0] = 1.0;
        EXPECT_EQ(Command(id, id == 32788 ? 1 : 0), 0) << id;
    }
    EXPECT_EQ(CountShownMessageBoxes(), boxes);
    EXPECT_EQ(Current().nodeCountX, 0);
}

// Dialog 280 stores coordinates, axis and angle on OK; 90 degrees about Z in machine coordinates takes
// the work point at X 1, Y 0 to X 0, Y 1; the full turn leaves no placement. The basic model goes with a
// notice.
TEST_F(WorkEdits, RotationTurnsThePlacementAndAFullTurnLeavesNone)
{
    g_RotateAxis = 0;
    g_RotateAngle = 90.0;
    Open(DIALOG_ROTATE_WORK, RotateWorkDialogProc);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_ROTATE_MACHINE), BST_CHECKED);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_ROTATE_AXIS_X), BST_CHECKED);
    EXPECT_EQ(Text(IDC_ROTATE_ANGLE), "  90.000");
    ClickDialogItem(dialog, IDC_ROTATE_AXIS_X + 2);
    ClickDialogItem(dialog, IDC_ROTATE_WORK);
    ClickDialogItem(dialog, IDC_ROTATE_MACHINE);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_ROTATE_AXIS_X + 2), BST_CHECKED);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_RotateAxis, 2);
    EXPECT_EQ(g_RotationInWorkCoordinates, 0);
    Close();

    MakeBasicModel();
    ASSERT_EQ(CommandWithOk(32826, DIALOG_ROTATE_WORK), 1);
    const double point[3] = {1, 0, 0};
    double turned[3];
    RotateVector(Current().rotation, point, turned);
    for (int a = 0; a < 3; ++a) turned[a] += Current().translation[a];
    EXPECT_EQ(turned[0], 0.0);
    EXPECT_EQ(turned[1], 1.0);
    EXPECT_EQ(turned[2], 0.0);
    EXPECT_EQ(Current().hasPlacement, 1);
    EXPECT_EQ(Current().inverseRotation[1], -1.0);
    // The corners bound the turned grid: X from -16 to 0, Y from 0 to 20.
    EXPECT_NEAR(Current().minCorner[0], -16.0, 1e-9);
    EXPECT_NEAR(Current().maxCorner[1], 20.0, 1e-9);
    EXPECT_EQ(g_BasicModel.nodeCountX, 0);
    EXPECT_EQ(LastBoxText(), "差分塗り機能使用時は、基準形状を再指定して下さい。");
    EXPECT_EQ(g_ViewZoom, g_ViewFitZoom);

    MakeBox(0, 0, -10, 20, 16, 0, 0.5);
    g_RotateAngle = 360.0;
    g_SilentMode = 1;  // no dialog
    ASSERT_EQ(Command(32826), 1);
    EXPECT_EQ(Current().hasPlacement, 0);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(Current().rotation[k], identity[k]);
}

// Dialog 224 shows the last shift and stores the typed one; the shift moves placement and corners once
// per OK; a shift by nothing leaves the view untouched.
TEST_F(WorkEdits, ShiftMovesThePlacementOncePerOk)
{
    g_MoveWorkVector[0] = g_MoveWorkVector[1] = g_MoveWorkVector[2] = 0.0;
    Open(DIALOG_MOVE_WORK, MoveWorkDialogProc);
    EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_WORK_COORDINATES));  // the work frame is not turned
    TypeDialogItemText(dialog, IDC_MOVE_X, "10");
    TypeDialogItemText(dialog, IDC_MOVE_X + 2, "-2.5");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_MoveWorkVector[0], 10.0);
    EXPECT_EQ(g_MoveWorkVector[2], -2.5);
    Close();

    for (int k = 1; k <= 2; ++k) {
        ASSERT_EQ(CommandWithOk(32827, DIALOG_MOVE_WORK), 1);
        EXPECT_EQ(Current().translation[0], 10.0 * k);
        EXPECT_EQ(Current().translation[2], -2.5 * k);
        EXPECT_EQ(Current().minCorner[0], 10.0 * k);
        EXPECT_EQ(Current().inverseTranslation[0], -10.0 * k);
        EXPECT_EQ(Current().hasPlacement, 1);
        EXPECT_EQ(g_InitialSizeMinCorner[0], 10.0 * k);
    }
    Open(DIALOG_MOVE_WORK, MoveWorkDialogProc);
    EXPECT_EQ(Text(IDC_MOVE_X), "  10.000");
    Close();

    g_MoveWorkVector[0] = g_MoveWorkVector[1] = g_MoveWorkVector[2] = 0.0;
    g_ViewChanged = 0;
    EXPECT_EQ(CommandWithOk(32827, DIALOG_MOVE_WORK), 0);
    EXPECT_EQ(g_ViewChanged, 0);
    EXPECT_EQ(Current().translation[0], 20.0);
}

// Dialog 216 shows a box that holds the whole work (10.0004 shows as 10.001) and flags the faces that
// lie inside the material; the cut pushes an undo level that stepping back undoes.
TEST_F(WorkEdits, XyzCutDialogAndTheUndoLevelOfTheCut)
{
    MakeBox(0, 0, -10, 10.0004, 16, 0, 0.5);
    ASSERT_EQ(Command(32906, 1), 0);  // a positive parameter does nothing
    GetWorkExtents(&Current(), g_WorkExtentMin, g_WorkExtentMax);
    Open(DIALOG_XYZ_CUT, XyzCutDialogProc);
    EXPECT_EQ(Text(IDC_XYZ_MAX_X), "  10.001");
    EXPECT_EQ(Text(IDC_XYZ_MIN_X), "   0.000");
    EXPECT_EQ(Text(IDC_XYZ_MIN_Z), " -10.000");
    EXPECT_EQ(g_XyzCutMaxCorner[0], 10.001);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_XYZ_REMOVE_INSIDE), BST_UNCHECKED);
    TypeDialogItemText(dialog, IDC_XYZ_MAX_X, "6");
    TypeDialogItemText(dialog, IDC_XYZ_MIN_Z, "-4");
    ClickDialogItem(dialog, IDOK);
    const int faces[6] = {0, 1, 0, 0, 1, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(g_XyzCutSideFlags[k], faces[k]) << k;
    EXPECT_EQ(g_XyzCutRemoveInside, 0);
    Close();

    // The check box toggles its copy, which OK stores.
    Open(DIALOG_XYZ_CUT, XyzCutDialogProc);
    ClickDialogItem(dialog, IDC_XYZ_REMOVE_INSIDE);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_XYZ_REMOVE_INSIDE), BST_CHECKED);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_XyzCutRemoveInside, 1);
    Close();

    // The command: the dialog opens on the whole work, and removing its inside empties every ray on a
    // new undo level; stepping back brings the work back.
    PresetDialogCommand(DIALOG_XYZ_CUT, IDOK);
    ASSERT_EQ(Current().currentLevel, 0);
    const std::vector<double> before = ZRay(4, 4);
    ASSERT_EQ(before, std::vector<double>({-10.0, 0.0}));
    ASSERT_EQ(Command(32906), 1);
    EXPECT_EQ(Current().currentLevel, 1);
    EXPECT_TRUE(ZRay(4, 4).empty());
    StepUndoLevelBack(&Current());
    EXPECT_EQ(ZRay(4, 4), before);
}

}  // namespace
