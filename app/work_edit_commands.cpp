// The work edit commands and their dialogs.
#include "app/work_edit_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/gdi_resources.h"
#include "app/number_fields.h"
#include "app/pitch_dialogs.h"
#include "app/request_outcome.h"
#include "app/work_steps.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/part_transforms.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/tool_table.h"
#include "platform/os/angles.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/dialog_templates.h"
#include "simulation/kernel/cutting.h"
#include "simulation/kernel/mesh_tool_cut.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "view/work_display.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/dexel/undo_levels.h"
#include "work_model/edits/work_offset.h"
#include "work_model/edits/xyz_cut.h"
#include "work_model/files/work_files.h"
#include "work_model/geometry.h"
#include "work_model/matrix.h"
#include "work_model/pens_paint.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"

double g_WorkExtentMin[3] = {0.0, 0.0, 0.0};
double g_WorkExtentMax[3] = {0.0, 0.0, 0.0};

namespace {

void SetCheck(WindowHandle dialog, int id, int on) { CheckDialogButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

WorkModel* CurrentWork() { return &g_WorkModels[g_CurrentWorkIndex]; }

// The edits touch only a work that holds its arrays, whatever the menu says.
int HasWorkArrays(const WorkModel* work)
{
    return work->nodeCountX > 0 && work->familyZ.counts && work->familyX.counts && work->familyY.counts &&
           work->coordinatesX && work->coordinatesY && work->coordinatesZ && work->minCorner && work->maxCorner;
}

int RunEditDialog(WindowHandle frame, int id, WindowProc proc)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(id);
    if (dialogTemplate == nullptr) return 0;
    return RunModalDialog(dialogTemplate, frame, proc, 0) == 1;
}

// A message about an edit that was not carried out; in unattended runs a record of the macro log.
void ReportEditRefused(WindowHandle frame, const char* english, const char* japanese)
{
    ReportFailedRequest(frame, g_ProgramCaption, english, japanese);
}

// The inverse rotation, the negated translation and the flag that says a placement is in force.
void UpdatePlacementBookkeeping(WorkModel* work)
{
    UpdateWorkHasPlacement(work);
    InvertMatrix3(work->rotation, work->inverseRotation);
    for (int a = 0; a < 3; ++a) work->inverseTranslation[a] = -work->translation[a];
}

void WriteWorkPlacement(const WorkModel* work)
{
    double placement[12];
    std::memcpy(placement, work->rotation, sizeof work->rotation);
    std::memcpy(placement + 9, work->translation, sizeof work->translation);
    WritePlacementMatrix(placement);
}

void DropBasicModelOfEdit(WindowHandle frame)
{
    if (g_BasicModel.nodeCountX > 0) DropBasicModel(frame, 1);
}

void EndEdit(WindowHandle frame)
{
    g_ViewChanged = 1;
    if (frame != nullptr) {
        InvalidateUiWindow(frame, 1);
        UpdateUiWindow(frame);
    }
    RestoreInteractionCursor();
}

// Turns a row vector about axis by the angle of cosine c and sine s (right-handed).
void TurnRow(const double v[3], int axis, double c, double s, double out[3])
{
    const int p = (axis + 1) % 3;
    const int q = (axis + 2) % 3;
    out[axis] = v[axis];
    out[p] = v[p] * c - v[q] * s;
    out[q] = v[q] * c + v[p] * s;
}

// The display lists of a work whose levels were these are deleted (with the view's context made
// current when there is one) and its list-name table freed.
void FreeListsOfLevels(int highestLevel, int currentLevel)
{
    WorkModel levels{};
    levels.highestLevel = highestLevel;
    levels.currentLevel = currentLevel;
    const int current = g_ViewGlContext && g_ViewWindow != nullptr && MakeUiGlCurrent(g_ViewWindow);
    FreeWorkDisplayLists(g_CurrentWorkIndex, &levels);
    if (current) MakeUiGlCurrent(nullptr);
}

// --- Dialog copies -------------------------------------------------------------------------------

struct EditCopy {
    int direction;
    int rotateInWork;
    int rotateAxis;
    int inWorkCoordinates;
    int removeInside;
};
EditCopy s_Copy;

int IsWorkFrameInUse()
{
    return g_ActiveWorkOffset.axis[0] != 0.0 || g_ActiveWorkOffset.axis[1] != 0.0 ||
           g_ActiveWorkOffset.axis[2] != 0.0 || g_WorkCoordRotated != 0;
}

void CheckCoordinateButtons(WindowHandle dialog)
{
    SetCheck(dialog, IDC_MACHINE_COORDINATES, s_Copy.inWorkCoordinates == 0);
    SetCheck(dialog, IDC_WORK_COORDINATES, s_Copy.inWorkCoordinates == 1);
}

void SetCoordinateTextsInEnglish(WindowHandle dialog, int machineId, int workId)
{
    if (!g_EnglishUi) return;
    SetDialogItemText(dialog, machineId, "Machine Coordinate");
    SetDialogItemText(dialog, workId, "Workpiece Coordinate");
}

// --- XYZ cut dialog ------------------------------------------------------------------------------

const int kXyzMinIds[3] = {IDC_XYZ_MIN_X, IDC_XYZ_MIN_Y, IDC_XYZ_MIN_Z};
const int kXyzMaxIds[3] = {IDC_XYZ_MAX_X, IDC_XYZ_MAX_Y, IDC_XYZ_MAX_Z};

void TakeWorkExtent(int inWorkCoordinates)
{
    const WorkModel* work = CurrentWork();
    if (inWorkCoordinates == 1) {
        GetWorkExtentsInWorkCoords(work, ToWorkCoordinates, g_WorkExtentMin, g_WorkExtentMax);
    } else {
        GetWorkExtents(work, g_WorkExtentMin, g_WorkExtentMax);
    }
}

// The number a field shows as this dialog wrote it ("%8.3f": always read whole).
double ShownNumber(WindowHandle dialog, int id)
{
    double value = 0.0;
    PeekNumberField(dialog, id, &value);
    return value;
}

// Shows the extent; widened, each shown limit is moved out by 0.001 where the shown text lies inside
// the material, so that the box shown contains the whole work.
void ShowWorkExtent(WindowHandle dialog, int widen)
{
    for (int a = 0; a < 3; ++a) {
        ShowDialogNumber(dialog, kXyzMaxIds[a], "%8.3f", g_WorkExtentMax[a]);
        ShowDialogNumber(dialog, kXyzMinIds[a], "%8.3f", g_WorkExtentMin[a]);
        if (!widen) continue;
        double shown = ShownNumber(dialog, kXyzMaxIds[a]);
        if (shown < g_WorkExtentMax[a]) {
            ShowDialogNumber(dialog, kXyzMaxIds[a], "%8.3f", shown + 0.001);
            shown = ShownNumber(dialog, kXyzMaxIds[a]);
        }
        g_XyzCutMaxCorner[a] = shown;
        shown = ShownNumber(dialog, kXyzMinIds[a]);
        if (shown > g_WorkExtentMin[a]) {
            ShowDialogNumber(dialog, kXyzMinIds[a], "%8.3f", shown - 0.001);
            shown = ShownNumber(dialog, kXyzMinIds[a]);
        }
        g_XyzCutMinCorner[a] = shown;
    }
}

void InitXyzCutDialog(WindowHandle dialog)
{
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "XYZ cut");
        SetDialogItemText(dialog, IDC_XYZ_CUT_NOTE, "*Following value is Max and Min value before processing.");
        SetDialogItemText(dialog, IDC_XYZ_REMOVE_INSIDE, "Remove specified range");
    }
    SetCoordinateTextsInEnglish(dialog, IDC_MACHINE_COORDINATES, IDC_WORK_COORDINATES);
    for (int& face : g_XyzCutSideFlags) face = 0;
    s_Copy.inWorkCoordinates = g_InputInWorkCoordinates == 1;
    s_Copy.removeInside = g_XyzCutRemoveInside == 1;
    CheckCoordinateButtons(dialog);
    const int enable = IsWorkFrameInUse();
    EnableDialogItem(dialog, IDC_MACHINE_COORDINATES, enable);
    EnableDialogItem(dialog, IDC_WORK_COORDINATES, enable);
    TakeWorkExtent(s_Copy.inWorkCoordinates);
    ShowWorkExtent(dialog, 1);
    SetCheck(dialog, IDC_XYZ_REMOVE_INSIDE, s_Copy.removeInside);
}

void StoreXyzCutDialog(WindowHandle dialog)
{
    // The six limits are read whole first: a refused one keeps the dialog open and stores nothing.
    const int ids[6] = {kXyzMaxIds[0], kXyzMaxIds[1], kXyzMaxIds[2], kXyzMinIds[0], kXyzMinIds[1], kXyzMinIds[2]};
    double limits[6];
    if (!ReadNumberFields(dialog, ids, 6, limits)) return;
    for (int a = 0; a < 3; ++a) {
        g_XyzCutMaxCorner[a] = limits[a];
        g_XyzCutMinCorner[a] = limits[3 + a];
        // A face cuts only where its limit lies inside the material's extent.
        g_XyzCutSideFlags[2 * a] = g_XyzCutMinCorner[a] > g_WorkExtentMin[a] ? 1 : 0;
        g_XyzCutSideFlags[2 * a + 1] = g_WorkExtentMax[a] > g_XyzCutMaxCorner[a] ? 1 : 0;
    }
    g_XyzCutRemoveInside = s_Copy.removeInside;
    g_InputInWorkCoordinates = s_Copy.inWorkCoordinates;
    EndUiDialog(dialog, 1);
}

}  // namespace

void RotatePlacement(const double placement[12], int axis, double angle, int inWorkCoordinates, double result[12])
{
    // By the factor, not DegreesToRadians: the placement a turned work is saved and cut with was made
    // with it, to its last bit.
    const double theta = angle * kRadiansPerDegree;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const int a = axis >= 0 && axis <= 2 ? axis : 0;
    double rows[12];
    std::memcpy(rows, placement, sizeof rows);
    double centre[3] = {0.0, 0.0, 0.0};
    const int turnedFrame = inWorkCoordinates == 1 && g_WorkCoordRotated;
    if (inWorkCoordinates == 1) {
        for (int k = 0; k < 3; ++k) centre[k] = turnedFrame ? g_ActiveWorkOrigin[k] : g_ActiveWorkOffset.axis[k];
    }
    for (int k = 0; k < 3; ++k) rows[9 + k] -= centre[k];
    double turned[12];
    for (int r = 0; r < 4; ++r) {
        double v[3] = {rows[3 * r], rows[3 * r + 1], rows[3 * r + 2]};
        double w[3];
        if (turnedFrame) {
            RotateVector(g_ActiveWorkInverseRotation, v, w);
            std::memcpy(v, w, sizeof v);
        }
        TurnRow(v, a, c, s, w);
        if (turnedFrame) {
            RotateVector(g_ActiveWorkRotation, w, v);
            std::memcpy(w, v, sizeof w);
        }
        std::memcpy(turned + 3 * r, w, sizeof w);
    }
    for (int k = 0; k < 3; ++k) turned[9 + k] += centre[k];
    SnapRotationMatrix(turned, result);
}

int OffsetWorkCommand(WindowHandle frame, intptr_t parameter)
{
    if (parameter <= 0 && !RunEditDialog(frame, DIALOG_OFFSET_WORK, OffsetWorkDialogProc)) return 0;
    if (g_OffsetValue == 0.0) return 0;
    WorkModel* work = CurrentWork();
    if (!HasWorkArrays(work)) return 0;
    SetCursorTo(g_WaitCursor);
    const int highestLevel = work->highestLevel;
    const int currentLevel = work->currentLevel;
    // The offset builds its result beside the work and replaces it only when it stands; otherwise it
    // has told the user why and the work is as it was.
    if (ApplyWorkOffset(frame, work, g_OffsetValue, g_OffsetDirection) != 1) {
        NoteRequestOutcome(OUTCOME_FAILED);
        RestoreInteractionCursor();
        return 0;
    }
    FreeListsOfLevels(highestLevel, currentLevel);
    DropBasicModelOfEdit(frame);
    InitWorkListIdTable(work, &g_WorkListIdTables[g_CurrentWorkIndex]);
    if (g_ToolBodyFacetCount > 0) AllocateMeshCutLists(work);
    PrepareWorkForCutting(work);
    FinishNewWork();
    EndEdit(frame);
    return 1;
}

int RotateWorkCommand(WindowHandle frame)
{
    WorkModel* work = CurrentWork();
    if (!HasWorkArrays(work)) return 0;
    if (!g_SilentMode && !RunEditDialog(frame, DIALOG_ROTATE_WORK, RotateWorkDialogProc)) return 0;
    SetCursorTo(g_WaitCursor);
    double placement[12];
    std::memcpy(placement, work->rotation, sizeof work->rotation);
    std::memcpy(placement + 9, work->translation, sizeof work->translation);
    double turned[12];
    RotatePlacement(placement, g_RotateAxis, g_RotateAngle, g_RotationInWorkCoordinates, turned);
    std::memcpy(work->rotation, turned, sizeof work->rotation);
    std::memcpy(work->translation, turned + 9, sizeof work->translation);
    UpdatePlacementBookkeeping(work);
    DropBasicModelOfEdit(frame);
    // The corners of every level become the bounding box of the whole grid under the new placement.
    double low[3] = {work->originX, work->originY, work->originZ};
    double high[3] = {work->originX + work->cellCountX * work->pitch, work->originY + work->cellCountY * work->pitch,
                      work->originZ + work->cellCountZ * work->pitch};
    BoundTransformedGrid(work, low, high);
    for (int level = 0; level < work->undoLevels && work->levelMinCorners; ++level) {
        std::memcpy(work->levelMinCorners[level], low, sizeof low);
        std::memcpy(work->levelMaxCorners[level], high, sizeof high);
    }
    FitViewToWork();
    for (int a = 0; a < 3; ++a) {
        g_InitialSizeMinCorner[a] = work->minCorner[a];
        g_InitialSizeMaxCorner[a] = work->maxCorner[a];
    }
    SetViewCentreFromTarget();
    WriteWorkPlacement(work);
    g_ViewZoom = g_ViewFitZoom;
    PublishDexelDirectionBlocks(work);
    FinishNewWork();
    EndEdit(frame);
    return 1;
}

int MoveWorkCommand(WindowHandle frame)
{
    WorkModel* work = CurrentWork();
    if (!HasWorkArrays(work)) return 0;
    if (!g_SilentMode && !RunEditDialog(frame, DIALOG_MOVE_WORK, MoveWorkDialogProc)) return 0;
    if (g_MoveWorkVector[0] == 0.0 && g_MoveWorkVector[1] == 0.0 && g_MoveWorkVector[2] == 0.0) return 0;
    SetCursorTo(g_WaitCursor);
    double v[3] = {g_MoveWorkVector[0], g_MoveWorkVector[1], g_MoveWorkVector[2]};
    if (g_InputInWorkCoordinates && g_WorkCoordRotated) {
        double turned[3];
        RotateVector(g_ActiveWorkRotation, v, turned);
        std::memcpy(v, turned, sizeof v);
    }
    MoveWork(work, v);
    for (int a = 0; a < 3; ++a) {
        g_InitialSizeMinCorner[a] = work->minCorner[a];
        g_InitialSizeMaxCorner[a] = work->maxCorner[a];
    }
    SetViewCentreFromTarget();
    DropBasicModelOfEdit(frame);
    UpdatePlacementBookkeeping(work);
    WriteWorkPlacement(work);
    PublishDexelDirectionBlocks(work);
    MarkWorkBlocksForRebuild();
    EndEdit(frame);
    return 1;
}

int XyzCutCommand(WindowHandle frame, intptr_t parameter)
{
    if (parameter > 0) return 0;
    WorkModel* work = CurrentWork();
    if (!HasWorkArrays(work)) return 0;
    GetWorkTransformFlags(work);
    GetRotaryStateFlags();
    GetWorkExtents(work, g_WorkExtentMin, g_WorkExtentMax);
    if (!RunEditDialog(frame, DIALOG_XYZ_CUT, XyzCutDialogProc)) return 0;
    SetCursorTo(g_WaitCursor);
    // The state before the cut stays on the previous undo level. A level that cannot be had, or a cut
    // that cannot store every ray, goes back to that level: the work is as it was.
    const int highestLevel = work->highestLevel;
    int done = PushUndoLevel(work);
    if (done) {
        if (g_WorkListIdTables[g_CurrentWorkIndex] != nullptr) {
            CopyPreviousStepListIds(work, g_WorkListIdTables[g_CurrentWorkIndex]);
        }
        const ImportFrame importFrame = GetActiveImportFrame(g_InputInWorkCoordinates);
        done = CutWorkByXyzValues(work, g_XyzCutMinCorner, g_XyzCutMaxCorner, &importFrame, g_CutRotaryActive);
    }
    if (!done) {
        // With a single undo level there is no earlier level to go back to: the rays that could be
        // cut are.
        const int restored = work->undoLevels > 1;
        if (restored) {
            work->highestLevel = highestLevel;
            StepUndoLevelBack(work);
        }
        SelectPointModeListId(work);
        MarkWorkBlocksForRebuild();
        RestoreInteractionCursor();
        if (restored) {
            ReportEditRefused(frame, "There is not enough memory for the XYZ cut. The work is unchanged.",
                              "XYZ値カットに必要なメモリが足りません。ワークは変更されません。");
        } else {
            ReportEditRefused(frame, "There is not enough memory for the XYZ cut. Some rays are not cut.",
                              "XYZ値カットに必要なメモリが足りません。カットされていないレイがあります。");
        }
        return 0;
    }
    SelectPointModeListId(work);
    DropBasicModelOfEdit(frame);
    MarkWorkBlocksForRebuild();
    EndEdit(frame);
    return 1;
}

intptr_t OffsetWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    const int radios[3] = {IDC_OFFSET_NORMAL, IDC_OFFSET_Z, IDC_OFFSET_HORIZON};
    if (message == WM_INITDIALOG) {
        if (g_EnglishUi) {
            SetUiWindowText(dialog, "Offset");
            SetDialogItemText(dialog, IDC_OFFSET_DIRECTION_GROUP, "Offset Direction");
            SetDialogItemText(dialog, IDC_OFFSET_NORMAL, "Normal(&N)");
            SetDialogItemText(dialog, IDC_OFFSET_Z, "Z(&Z)");
            SetDialogItemText(dialog, IDC_OFFSET_HORIZON, "Horizon(&H)");
            SetDialogItemText(dialog, IDC_OFFSET_VALUE_LABEL, "Offset Value:");
            SetDialogItemText(dialog, IDC_OFFSET_NOTE, "(*temporary logic)");
            SetDialogItemText(dialog, IDOK, "GO(&G)");
        }
        s_Copy.direction = g_OffsetDirection >= 1 && g_OffsetDirection <= 3 ? g_OffsetDirection : OFFSET_NORMAL;
        for (int k = 0; k < 3; ++k) SetCheck(dialog, radios[k], s_Copy.direction == k + 1);
        ShowDialogNumber(dialog, IDC_OFFSET_VALUE, "%8.3f", g_OffsetValue);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    for (int k = 0; k < 3; ++k) {
        if (id == radios[k]) s_Copy.direction = k + 1;
    }
    if (id == IDOK) {
        double value = 0.0;
        if (!ReadNumberField(dialog, IDC_OFFSET_VALUE, &value)) return 1;
        g_OffsetDirection = s_Copy.direction;
        g_OffsetValue = value;
        EndUiDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
        return 1;
    }
    return 0;
}

intptr_t RotateWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    auto checkMarks = [dialog]() {
        SetCheck(dialog, IDC_ROTATE_MACHINE, s_Copy.rotateInWork == 0);
        SetCheck(dialog, IDC_ROTATE_WORK, s_Copy.rotateInWork == 1);
        for (int a = 0; a < 3; ++a) SetCheck(dialog, IDC_ROTATE_AXIS_X + a, s_Copy.rotateAxis == a);
    };
    if (message == WM_INITDIALOG) {
        if (g_EnglishUi) {
            SetUiWindowText(dialog, "Rotary Method");
            SetDialogItemText(dialog, IDC_ROTATE_AXIS_GROUP, "Axis(&A)");
            const char* axes[3] = {"X", "Y", "Z"};
            for (int a = 0; a < 3; ++a) SetDialogItemText(dialog, IDC_ROTATE_AXIS_X + a, axes[a]);
            SetDialogItemText(dialog, IDC_ROTATE_ANGLE_LABEL, "Angle(&D)");
            SetDialogItemText(dialog, IDC_ROTATE_UNIT, "Deg)");
            SetDialogItemText(dialog, IDOK, "GO(&O)");
        }
        SetCoordinateTextsInEnglish(dialog, IDC_ROTATE_MACHINE, IDC_ROTATE_WORK);
        s_Copy.rotateInWork = g_RotationInWorkCoordinates == 1;
        s_Copy.rotateAxis = g_RotateAxis >= 0 && g_RotateAxis <= 2 ? g_RotateAxis : 0;
        checkMarks();
        ShowDialogNumber(dialog, IDC_ROTATE_ANGLE, "%8.3f", g_RotateAngle);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    intptr_t handled = 0;
    if (id == IDC_ROTATE_MACHINE || id == IDC_ROTATE_WORK) {
        s_Copy.rotateInWork = id == IDC_ROTATE_WORK;
    } else if (id >= IDC_ROTATE_AXIS_X && id <= IDC_ROTATE_AXIS_X + 2) {
        s_Copy.rotateAxis = id - IDC_ROTATE_AXIS_X;
    } else if (id == IDOK) {
        double angle = 0.0;
        if (ReadNumberField(dialog, IDC_ROTATE_ANGLE, &angle)) {
            g_RotationInWorkCoordinates = s_Copy.rotateInWork;
            g_RotateAxis = s_Copy.rotateAxis;
            g_RotateAngle = angle;
            EndUiDialog(dialog, 1);
        }
        handled = 1;
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
        handled = 1;
    }
    checkMarks();
    return handled;
}

intptr_t MoveWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        if (g_EnglishUi) {
            SetUiWindowText(dialog, "Move");
            const char* labels[3] = {"X-Move", "Y-Move", "Z-Move"};
            for (int a = 0; a < 3; ++a) SetDialogItemText(dialog, IDC_MOVE_LABEL_X + a, labels[a]);
        }
        SetCoordinateTextsInEnglish(dialog, IDC_MACHINE_COORDINATES, IDC_WORK_COORDINATES);
        s_Copy.inWorkCoordinates = g_InputInWorkCoordinates == 1;
        CheckCoordinateButtons(dialog);
        EnableDialogItem(dialog, IDC_MACHINE_COORDINATES, g_WorkCoordRotated != 0);
        EnableDialogItem(dialog, IDC_WORK_COORDINATES, g_WorkCoordRotated != 0);
        for (int a = 0; a < 3; ++a) ShowDialogNumber(dialog, IDC_MOVE_X + a, "%8.3f", g_MoveWorkVector[a]);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDC_MACHINE_COORDINATES || id == IDC_WORK_COORDINATES) {
        s_Copy.inWorkCoordinates = id == IDC_WORK_COORDINATES;
        return 0;
    }
    if (id == IDOK) {
        const int ids[3] = {IDC_MOVE_X, IDC_MOVE_X + 1, IDC_MOVE_X + 2};
        double move[3];
        if (!ReadNumberFields(dialog, ids, 3, move)) return 1;
        for (int a = 0; a < 3; ++a) g_MoveWorkVector[a] = move[a];
        g_InputInWorkCoordinates = s_Copy.inWorkCoordinates;
        EndUiDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
        return 1;
    }
    return 0;
}

intptr_t XyzCutDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        InitXyzCutDialog(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    switch (id) {
    case IDC_MACHINE_COORDINATES:
    case IDC_WORK_COORDINATES:
        s_Copy.inWorkCoordinates = id == IDC_WORK_COORDINATES;
        TakeWorkExtent(s_Copy.inWorkCoordinates);
        ShowWorkExtent(dialog, 0);
        return 0;
    case IDC_XYZ_REMOVE_INSIDE:
        s_Copy.removeInside = !s_Copy.removeInside;
        SetCheck(dialog, IDC_XYZ_REMOVE_INSIDE, s_Copy.removeInside);
        return 0;
    case IDOK: StoreXyzCutDialog(dialog); return 1;
    case IDCANCEL: EndUiDialog(dialog, 0); return 1;
    default: return 0;
    }
}
