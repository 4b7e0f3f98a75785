// The work definition commands and their dialogs.
#include "app/work_definition_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/gdi_resources.h"
#include "app/message_file.h"
#include "app/number_fields.h"
#include "app/pitch_dialogs.h"
#include "app/settings_dialogs.h"
#include "app/sound_effects.h"
#include "app/work_load.h"
#include "app/work_steps.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/part_transforms.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/settings_sections.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "platform/os/profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/dialog_templates.h"
#include "simulation/kernel/cutting.h"
#include "simulation/kernel/mesh_tool_cut.h"
#include "simulation/run_state.h"
#include "view/status_panel.h"
#include "view/view_camera.h"
#include "view/work_display.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

// DefineWork branches on these kinds when it checks, builds and places a new work.
enum DefinitionKind { DEFINE_TWO_POINTS, DEFINE_FROM_ORIGIN, DEFINE_CYLINDER };

// Picks the text of the UI language that g_EnglishUi selects.
const char* Choose(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

void SetCheck(WindowHandle dialog, int id, int on) { CheckDialogButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The working copies of the open definition dialog (one at a time).
struct DefinitionCopy {
    // 1 when the coordinate fields show values relative to g_ActiveWorkOffset; any other value
    // means machine coordinates.
    int inWorkCoordinates;
    // 0 box top, 1 current position, 2 specified point: the radio button's offset from
    // IDC_NEW_POINT_BOX_TOP, and the case taken by PlaceControlPointOnNewWork.
    int newControlPoint;
    // 0, 1 or 2 for X, Y or Z.
    int cylinderAxis;
    // Per axis, -1, 0 or 1: the reference button of dialog 286 picked for that axis.
    int align[3];
};
// One copy is shared by the three dialogs. Each Init fills the parts its dialog uses, and only OK
// copies them into the globals.
DefinitionCopy s_Copy;

// The coordinate choice means something only while the work frame is shifted or turned.
int IsWorkFrameInUse()
{
    // Exact comparisons: any offset that is not exactly zero, or any turn, enables the choice.
    return g_ActiveWorkOffset.axis[0] != 0.0 || g_ActiveWorkOffset.axis[1] != 0.0 ||
           g_ActiveWorkOffset.axis[2] != 0.0 || g_WorkCoordRotated != 0;
}

// What the coordinate fields show of a machine value on axis a under the current choice.
double ShownCoordinate(double machine, int a)
{
    // With an active offset of X 100, a machine X of 150 shows as 50 in work coordinates.
    // StoredCoordinate below undoes this, turning 50 back into 150.
    return s_Copy.inWorkCoordinates == 1 ? machine - g_ActiveWorkOffset.axis[a] : machine;
}

double StoredCoordinate(double shown, int a)
{
    return s_Copy.inWorkCoordinates == 1 ? shown + g_ActiveWorkOffset.axis[a] : shown;
}

// The caller gives the format: the spaced form at opening, the compact one after the Control Point
// dialog.
void ShowSpecifiedPoint(WindowHandle dialog, const char* format)
{
    char text[128];
    std::snprintf(text, sizeof text, format, g_SpecifiedPoint[0], g_SpecifiedPoint[1], g_SpecifiedPoint[2]);
    SetDialogItemText(dialog, IDC_SPECIFIED_POINT_TEXT, text);
}

void CheckCoordinateButtons(WindowHandle dialog)
{
    SetCheck(dialog, IDC_MACHINE_COORDINATES, s_Copy.inWorkCoordinates == 0);
    SetCheck(dialog, IDC_WORK_COORDINATES, s_Copy.inWorkCoordinates == 1);
}

void CheckControlPointButtons(WindowHandle dialog, int choice)
{
    SetCheck(dialog, IDC_NEW_POINT_BOX_TOP, choice == 0);
    SetCheck(dialog, IDC_NEW_POINT_CURRENT, choice == 1);
    SetCheck(dialog, IDC_NEW_POINT_SPECIFY, choice == 2);
}

// The English captions of the pitch row and the control point group.
void SetTailTextsInEnglish(WindowHandle dialog, const char* pitchLabel, const char* boxTop)
{
    SetDialogItemText(dialog, IDC_WORK_PITCH_LABEL, pitchLabel);
    SetDialogItemText(dialog, IDC_PITCH_DETAIL, "Detail");
    SetDialogItemText(dialog, IDC_CONTROL_POINT_GROUP, "Initial Control Point(Saved)");
    SetDialogItemText(dialog, IDC_NEW_POINT_BOX_TOP, boxTop);
    SetDialogItemText(dialog, IDC_NEW_POINT_CURRENT, "Current Position");
    SetDialogItemText(dialog, IDC_NEW_POINT_SPECIFY, "Specify");
    SetDialogItemText(dialog, IDC_CONTROL_POINT_BUTTON, "Control Point");
}

// The pitch field and the control point group, common to the three dialogs.
void InitTail(WindowHandle dialog)
{
    ShowDialogNumber(dialog, IDC_WORK_PITCH, "%5.3f", g_WorkPitchSetting);
    EnableDialogItem(dialog, IDC_WORK_PITCH, g_AutoWorkPitch == 0);
    s_Copy.newControlPoint = g_NewControlPoint;
    CheckControlPointButtons(dialog, s_Copy.newControlPoint);
    ShowSpecifiedPoint(dialog, "( %.3f, %.3f, %.3f )");
}

void InitCoordinateChoice(WindowHandle dialog)
{
    // Any value other than 1 is taken as machine coordinates.
    s_Copy.inWorkCoordinates = g_InputInWorkCoordinates == 1;
    CheckCoordinateButtons(dialog);
    // The buttons are greyed when no work frame is shifted or turned, but the copied choice is
    // kept and stored on OK all the same.
    const int enable = IsWorkFrameInUse();
    EnableDialogItem(dialog, IDC_MACHINE_COORDINATES, enable);
    EnableDialogItem(dialog, IDC_WORK_COORDINATES, enable);
    if (g_EnglishUi) {
        SetDialogItemText(dialog, IDC_MACHINE_COORDINATES, "Machine Coordinate");
        SetDialogItemText(dialog, IDC_WORK_COORDINATES, "Workpiece Coordinate");
    }
}

// The Control Point button: the control point dialog edits an exchange copy of the specified point,
// which OK makes the specified point, shown and written to the settings file.
void RunControlPointButton(WindowHandle dialog)
{
    double exchange[3];
    std::memcpy(exchange, g_SpecifiedPoint, sizeof exchange);
    if (RunControlPointDialog(dialog) != 1) return;
    std::memcpy(g_SpecifiedPoint, exchange, sizeof exchange);
    ShowSpecifiedPoint(dialog, "(%.3f,%.3f,%.3f)");
    char text[128];
    std::snprintf(text, sizeof text, "(%.3f,%.3f,%.3f)", g_SpecifiedPoint[0], g_SpecifiedPoint[1], g_SpecifiedPoint[2]);
    // The point is written to the settings file only when a settings path is set, and in the same
    // compact form as the dialog shows.
    if (g_IniFilePath[0] != '\0') WriteProfileString("Define", "SPECIFIED POINT", text, g_IniFilePath);
}

// The fields of OK, read whole, then the pitch field: 1 when every field was read and the pitch is above
// 0 (the pitch then stored), else the refusal and 0, with nothing stored.
int ReadFieldsAndPitch(WindowHandle dialog, const int* ids, int count, double* values)
{
    double pitch = 0.0;
    // The pitch field is read only after every other field has been read. Nothing is stored on a
    // failure, and since EndUiDialog is not called, the dialog stays open.
    if (!ReadNumberFields(dialog, ids, count, values) || !ReadNumberField(dialog, IDC_WORK_PITCH, &pitch)) return 0;
    // When SetRequestedWorkPitch refuses the pitch, the refusal is shown and the corner or size
    // globals are left as they were.
    if (!SetRequestedWorkPitch(pitch)) {
        ShowPitchRefusal(dialog);
        return 0;
    }
    return 1;
}

// Command messages the three dialogs share; 1 when handled.
int HandleTailCommand(WindowHandle dialog, int id, int writesChoiceAtOnce)
{
    switch (id) {
    case IDC_MACHINE_COORDINATES:
    // The comparison yields 1 for the work coordinates button and 0 for the machine one.
    case IDC_WORK_COORDINATES: s_Copy.inWorkCoordinates = id == IDC_WORK_COORDINATES; return 1;
    case IDC_NEW_POINT_BOX_TOP:
    case IDC_NEW_POINT_CURRENT:
    case IDC_NEW_POINT_SPECIFY:
        // The three control point ids must be consecutive: BOX_TOP, CURRENT and SPECIFY give 0, 1
        // and 2.
        s_Copy.newControlPoint = id - IDC_NEW_POINT_BOX_TOP;
        // Dialog 286 passes 1, so its choice reaches g_NewControlPoint at once and is kept even
        // when the dialog is cancelled.
        if (writesChoiceAtOnce) g_NewControlPoint = s_Copy.newControlPoint;
        return 1;
    case IDC_CONTROL_POINT_BUTTON: RunControlPointButton(dialog); return 1;
    case IDC_PITCH_DETAIL: ApplyPitchSetting(dialog, RunPitchDialog(dialog)); return 1;
    // Ending with 0 makes RunDefinitionDialog report no definition.
    case IDCANCEL: EndUiDialog(dialog, 0); return 1;
    default: return 0;
    }
}

int RunDefinitionDialog(WindowHandle frame, int id, WindowProc proc)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(id);
    if (dialogTemplate == nullptr) return 0;
    // Only a dialog ended with 1, through OK, counts. A missing template gives 0.
    return RunModalDialog(dialogTemplate, frame, proc, 0) == 1;
}

// --- The definition ------------------------------------------------------------------------------

// Positions before a new work: the machine at the control point, the start offset the selected one,
// the position state saved; the work comes from no file.
void ResetPositionsForNewWork()
{
    // The machine is moved to the control point held before the new work.
    // PlaceControlPointOnNewWork may move that point later, and UpdateCurrentMachinePosition then
    // follows it.
    g_MachinePosition = g_ControlPoint;
    g_StartWorkOffset = g_WorkOffsetIndex;
    // The cosine and sine of both rotary axes (axes 3 and 4) are recomputed for the new position,
    // with each rotary's direction.
    ComputeAxisAngleSinCos(g_MachinePosition.axis[3], g_Rotary1Direction, &g_RotaryCosSin[1], &g_RotaryCosSin[0]);
    ComputeAxisAngleSinCos(g_MachinePosition.axis[4], g_Rotary2Direction, &g_RotaryCosSin[3], &g_RotaryCosSin[2]);
    UpdateCurrentMachinePosition();
    g_WorkFilePath[0] = '\0';
    g_CurrentWorkName[0] = '\0';
    // The position state is captured only after the machine position has been updated.
    CaptureCurrentPositions(&g_LastRunState);
}

// The control point after a definition, by g_NewControlPoint; the choice is written to the settings.
void PlaceControlPointOnNewWork(const WorkModel* work)
{
    // The top is the work's highest Z plus the current tool length: a max Z of 50 with a tool of
    // 100 gives 150.
    const double top = work->maxCorner[2] + static_cast<double>(g_CurrentToolLength);
    const char* word = nullptr;
    switch (g_NewControlPoint) {
    case 0:
        // Box top: X and Y from the work's minimum corner, and Z at the top.
        g_ControlPoint.axis[0] = work->minCorner[0];
        g_ControlPoint.axis[1] = work->minCorner[1];
        g_ControlPoint.axis[2] = top;
        word = "BOX-TOP";
        break;
    case 1:
        // Raised out of the work, never lowered.
        if (g_ControlPoint.axis[2] < top) g_ControlPoint.axis[2] = top;
        word = "CURRENT";
        break;
    case 2:
        // The specified point sets X, Y and Z as they stand, even inside the work.
        for (int a = 0; a < 3; ++a) g_ControlPoint.axis[a] = g_SpecifiedPoint[a];
        word = "SPECIFY";
        break;
    // Any other choice leaves the control point and the settings file untouched.
    default: return;
    }
    // The word is written under "NEW CONTROL POINT", with "BOX-TOP" passed as the default word.
    WriteIniValueWhenChanged("Define", "NEW CONTROL POINT", "BOX-TOP", word);
}

void ReportMemoryOver(WindowHandle frame) { ShowUiMessageBox(frame, "Memory over!", "Data size error", MB_TOPMOST); }

void SetRefusal(WorkValueRefusal* why, const char* english, const char* japanese)
{
    std::snprintf(why->english, sizeof why->english, "%s", english);
    std::snprintf(why->japanese, sizeof why->japanese, "%s", japanese);
}

// A pitch at which one of the extents gets fewer than two grid nodes is too coarse for the stock.
int CheckPitchFitsExtents(const double* extents, int count, double pitch, WorkValueRefusal* why)
{
    // A pitch of 0 passes without the node count check.
    if (pitch == 0.0) return 1;
    for (int k = 0; k < count; ++k) {
        int32_t nodes = 0;
        // Only WORK_GRID_BAD_NODE_COUNT refuses; any other result from the count moves on to the
        // next extent.
        if (CountWorkGridNodes(extents[k], pitch, &nodes) != WORK_GRID_BAD_NODE_COUNT) continue;
        std::snprintf(why->english, sizeof why->english, "The work pitch %.3f is too large for the work.", pitch);
        std::snprintf(why->japanese, sizeof why->japanese, "精度 %.3f が被切削材に対して大きすぎます", pitch);
        return 0;
    }
    return 1;
}

// The origin box's own sizes: each axis's width (height for Z) above 0, and with its high margin
// still above 0 (the low margin only moves the box).
int CheckOriginSizes(WorkValueRefusal* why)
{
    static const char* const kWidthEnglish[3] = {"The X width is 0 or less.", "The Y width is 0 or less.",
                                                 "The Z height is 0 or less."};
    static const char* const kWidthJapanese[3] = {"X幅が0以下です", "Y幅が0以下です", "Z高さが0以下です"};
    static const char* const kMarginEnglish[3] = {"The X width and its margin leave no work.",
                                                  "The Y width and its margin leave no work.",
                                                  "The Z height and its margin leave no work."};
    static const char* const kMarginJapanese[3] = {"X幅と余白の和が0以下です", "Y幅と余白の和が0以下です",
                                                   "Z高さと余白の和が0以下です"};
    for (int a = 0; a < 3; ++a) {
        // Each g_StockValues[a] holds the size, the low margin and the high margin of one axis.
        const double size = g_StockValues[a][0];
        // The negated comparison also refuses NaN, which fails every comparison.
        if (!(size > 0.0) || !std::isfinite(size)) {
            SetRefusal(why, kWidthEnglish[a], kWidthJapanese[a]);
            return 0;
        }
        // A width of 10 with a high margin of -12 gives -2 and is refused. The low margin does not
        // enter here.
        const double length = size + g_StockValues[a][2];
        if (!(length > 0.0) || !std::isfinite(length)) {
            SetRefusal(why, kMarginEnglish[a], kMarginJapanese[a]);
            return 0;
        }
    }
    return 1;
}

// The values of the definition of kind at the pitch it is to be built at; originBox is the origin
// box of 32911.
int CheckDefinitionValues(int kind, const double* originBox, double pitch, WorkValueRefusal* why)
{
    // The origin box's own sizes are checked first, so a bad width gets its own message rather
    // than an order or pitch refusal.
    if (kind == DEFINE_FROM_ORIGIN) return CheckOriginSizes(why) && CheckBoxWorkValues(originBox, pitch, why);
    double box[6];
    // For the cylinder the box is read but not used: CheckStockValues takes g_CylinderValues
    // instead.
    GetInitialSizeBox(box);
    return CheckStockValues(kind == DEFINE_CYLINDER, box, pitch, why);
}

void DrawWorkButtonRaised(WindowHandle frame)
{
    // Nothing is drawn in silent mode, without a frame, or while the frame is minimised.
    if (g_SilentMode || frame == nullptr || IsUiWindowMinimised(frame)) return;
    BeginPanelDraw(frame);
    DrawPanelStatusText(frame, CELL_WORK_LABEL, &g_StatusPanelCells[CELL_WORK_LABEL],
                        Choose("\tWork\t", "\t被切削材\t"), SBT_POPOUT, 0x000000, 0xF0F0F0);
    EndPanelDraw(frame);
}

// Builds the stock of kind and makes it the current work. 1 when it stands; 0 when its values were
// refused (the message says why; the current work, its name and the pitches stay); -1 when it could
// not be built ("Memory over!"): the current work is gone too, so that nothing shown or cut can be
// taken for the new one.
int DefineWork(WindowHandle frame, int kind)
{
    SetCursorTo(g_WaitCursor);
    ApplyCurrentWorkOffset();
    // The pitches are saved before ChooseAutoWorkPitch can change them, so that a refusal or a
    // failed build can put them back.
    const SavedPitches saved = SavePitches();
    // The automatic pitch measures the box held now: for the origin box that of the previous definition.
    const double pitch = ChooseAutoWorkPitch();

    double originBox[6];
    // originBox is filled only for the origin kind, and only that kind reads it.
    if (kind == DEFINE_FROM_ORIGIN) ComputeOriginBox(originBox);
    WorkValueRefusal why;
    if (!CheckDefinitionValues(kind, originBox, pitch, &why)) {
        RestorePitches(saved);
        // The cursor is restored before the message box, so the box is not shown under the wait
        // cursor.
        RestoreInteractionCursor();
        ShowUiMessageBox(frame, Choose(why.english, why.japanese), g_ProgramCaption, MB_TOPMOST);
        return 0;
    }
    WorkModel made{};
    // A work gets at least one undo level.
    made.undoLevels = g_UndoRingSize > 0 ? g_UndoRingSize : 1;
    int result;
    if (kind == DEFINE_CYLINDER) {
        result = CreateSettingsCylinderWork(&made, pitch);
    } else if (kind == DEFINE_FROM_ORIGIN) {
        result = CreateBoxWorkIdentity(&made, originBox, pitch);
    } else {
        double box[6];
        GetInitialSizeBox(box);
        result = CreateBoxWorkIdentity(&made, box, pitch);
    }
    // A negative result or a grid without X nodes counts as a failure. The half-built work is
    // released before anything else changes.
    if (result < 0 || made.nodeCountX <= 0) {
        DestroyWorkModel(&made);
        RestorePitches(saved);
        // The old work is discarded too, and the work edit menu greyed, so nothing of it remains
        // to be taken for the new one.
        DiscardCurrentWork(frame);
        g_WorkDefined = 0;
        g_WorkFilePath[0] = '\0';
        g_CurrentWorkName[0] = '\0';
        EnableWorkEditMenu(g_MainMenu, MF_GRAYED);
        RestoreInteractionCursor();
        ReportMemoryOver(frame);
        g_ViewChanged = 1;
        InvalidateUiWindow(frame, 1);
        UpdateUiWindow(frame);
        return -1;
    }
    // A turned work coordinate system turns the new work with it (the two-point box and the cylinder
    // only when their values are work coordinates).
    if (g_WorkCoordRotated && (kind == DEFINE_FROM_ORIGIN || g_InputInWorkCoordinates)) {
        ComputeTablePlacementMatrix(&made);
        made.hasPlacement = 1;
    }

    // The positions are reset before the old work is discarded and the new one put in its slot.
    ResetPositionsForNewWork();
    // The box zooms to the fit zoom of the previous work, set before FitViewToWork. The cylinder
    // takes the new fit zoom after it, at the later line.
    if (kind != DEFINE_CYLINDER) g_ViewZoom = g_ViewFitZoom;  // the previous work's fit zoom
    DiscardCurrentWork(frame);
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    *work = made;
    made = WorkModel{};
    InitWorkListIdTable(work, &g_WorkListIdTables[g_CurrentWorkIndex]);
    // Mesh cut lists are made only when the tool body has facets.
    if (g_ToolBodyFacetCount > 0) AllocateMeshCutLists(work);
    if (kind == DEFINE_FROM_ORIGIN) {
        for (int a = 0; a < 3; ++a) {
            // The origin box becomes the two-point corners, so dialog 148 next opens showing the
            // box just built.
            g_InitialSizeMinCorner[a] = originBox[a];
            g_InitialSizeMaxCorner[a] = originBox[a + 3];
        }
    }
    PrepareWorkForCutting(work);
    // The spindle tool is selected after the work is prepared, at g_WorkPitch as the build left
    // it.
    SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);

    // The control point is placed only now, because it reads the new work's corners and the
    // current tool length.
    PlaceControlPointOnNewWork(work);
    // With a tool centre mode set, the tool tip point follows the control point's X, Y and Z.
    if (g_ToolCentreMode > 0) {
        for (int a = 0; a < 3; ++a) g_ToolTipPoint[a] = g_ControlPoint.axis[a];
    }
    UpdateCurrentMachinePosition();
    // The NC start point and the run's start axes take the new position, so a run starts from it.
    g_NcStartPoint = g_ControlPoint;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) g_RunStartAxes[a] = g_MachinePosition.axis[a];

    FitViewToWork();
    if (kind == DEFINE_CYLINDER) g_ViewZoom = g_ViewFitZoom;
    g_WorkDefined = 1;
    FinishNewWork();
    // Each display list shown at the time is flagged for a rebuild against the new work.
    if (g_ToolDisplayMode > 0) g_RebuildToolList = 1;
    if (g_ShowToolPath) g_RebuildToolPathList = 1;
    if (g_ShowLinearToolPath) g_RebuildLinearToolPathList = 1;
    // The items that need a work come on once it exists.
    EnableWorkEditMenu(g_MainMenu, MF_ENABLED);
    InvalidateUiWindow(frame, 1);
    UpdateUiWindow(frame);
    PlaySoundEffect(SOUND_WORKSET, 0);
    UpdateMenuChecks(g_MainMenu);
    RestoreInteractionCursor();
    return 1;
}

// --- Dialog 148 ----------------------------------------------------------------------------------

void InitTwoPointDialog(WindowHandle dialog)
{
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Define Work by 2-Points");
        SetDialogItemText(dialog, IDC_TWO_POINT_GROUP, "MIN-MAX Point");
        const char* minLabels[3] = {"XMIN :", "YMIN :", "ZMIN :"};
        const char* maxLabels[3] = {"XMAX :", "YMAX :", "ZMAX :"};
        for (int a = 0; a < 3; ++a) {
            SetDialogItemText(dialog, IDC_MIN_LABEL_X + a, minLabels[a]);
            SetDialogItemText(dialog, IDC_MAX_LABEL_X + a, maxLabels[a]);
        }
        SetTailTextsInEnglish(dialog, "Work Pitch :", "XY-min,Z-max(legacy)");
    }
    InitCoordinateChoice(dialog);
    for (int a = 0; a < 3; ++a) {
        // The corners are shown under the copied coordinate choice, set by InitCoordinateChoice
        // just above.
        ShowDialogNumber(dialog, IDC_MIN_CORNER_X + a, "%8.3f", ShownCoordinate(g_InitialSizeMinCorner[a], a));
        ShowDialogNumber(dialog, IDC_MAX_CORNER_X + a, "%8.3f", ShownCoordinate(g_InitialSizeMaxCorner[a], a));
    }
    InitTail(dialog);
}

void StoreTwoPointDialog(WindowHandle dialog)
{
    const int ids[6] = {IDC_MIN_CORNER_X, IDC_MIN_CORNER_X + 1, IDC_MIN_CORNER_X + 2,
                        IDC_MAX_CORNER_X, IDC_MAX_CORNER_X + 1, IDC_MAX_CORNER_X + 2};
    double corners[6];
    // A refused field or pitch leaves the dialog open with the globals unchanged.
    if (!ReadFieldsAndPitch(dialog, ids, 6, corners)) return;
    for (int a = 0; a < 3; ++a) {
        g_InitialSizeMinCorner[a] = StoredCoordinate(corners[a], a);
        g_InitialSizeMaxCorner[a] = StoredCoordinate(corners[3 + a], a);
    }
    // The coordinate choice is stored along with the corners, so DefineWork's turn test sees the
    // frame the values were given in.
    g_InputInWorkCoordinates = s_Copy.inWorkCoordinates;
    g_NewControlPoint = s_Copy.newControlPoint;
    EndUiDialog(dialog, 1);
}

// --- Dialog 286 ----------------------------------------------------------------------------------

const int kOriginAxisIds[3] = {IDC_ORIGIN_AXIS_X, IDC_ORIGIN_AXIS_Y, IDC_ORIGIN_AXIS_Z};

void CheckReferenceButtons(WindowHandle dialog, int a)
{
    // r runs from -1 to 1, relying on the low, centre and high reference ids being consecutive
    // around the centre id.
    for (int r = -1; r <= 1; ++r)
        SetCheck(dialog, kOriginAxisIds[a] + ORIGIN_REFERENCE_CENTRE + r, s_Copy.align[a] == r);
}

void InitOriginDialog(WindowHandle dialog)
{
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Define Work by Origin Point");
        const char* texts[3][7] = {
            {"X Position and Width", "Left", "Center", "Right", "Width:", "Left Margin:", "Right Margin:"},
            {"Y Position and Width", "Front", "Center", "Back", "Width:", "Front Margin:", "Back Margin:"},
            {"Z Position and Height", "Bottom", "Center", "Top", "Height:", "Bottom Margin:", "Top Margin:"}};
        const int offsets[7] = {
            ORIGIN_GROUP,      ORIGIN_REFERENCE_LOW,    ORIGIN_REFERENCE_CENTRE, ORIGIN_REFERENCE_HIGH,
            ORIGIN_SIZE_LABEL, ORIGIN_LOW_MARGIN_LABEL, ORIGIN_HIGH_MARGIN_LABEL};
        for (int a = 0; a < 3; ++a) {
            for (int k = 0; k < 7; ++k) SetDialogItemText(dialog, kOriginAxisIds[a] + offsets[k], texts[a][k]);
        }
        SetTailTextsInEnglish(dialog, "Pitch :", "XY-min,Z-max");
    }
    for (int a = 0; a < 3; ++a) {
        // Only the sign of the stored alignment is kept: -5 becomes -1.
        s_Copy.align[a] = g_StockAlign[a] < 0 ? -1 : g_StockAlign[a] > 0 ? 1 : 0;
        CheckReferenceButtons(dialog, a);
        ShowDialogNumber(dialog, kOriginAxisIds[a] + ORIGIN_SIZE, "%8.3f", g_StockValues[a][0]);
        ShowDialogNumber(dialog, kOriginAxisIds[a] + ORIGIN_LOW_MARGIN, "%8.3f", g_StockValues[a][1]);
        ShowDialogNumber(dialog, kOriginAxisIds[a] + ORIGIN_HIGH_MARGIN, "%8.3f", g_StockValues[a][2]);
    }
    InitTail(dialog);
}

void StoreOriginDialog(WindowHandle dialog)
{
    // The ids are listed size, low margin, high margin per axis, so values[3*a+k] lands in
    // g_StockValues[a][k].
    int ids[9];
    for (int a = 0; a < 3; ++a) {
        ids[3 * a] = kOriginAxisIds[a] + ORIGIN_SIZE;
        ids[3 * a + 1] = kOriginAxisIds[a] + ORIGIN_LOW_MARGIN;
        ids[3 * a + 2] = kOriginAxisIds[a] + ORIGIN_HIGH_MARGIN;
    }
    double values[9];
    if (!ReadFieldsAndPitch(dialog, ids, 9, values)) return;
    for (int a = 0; a < 3; ++a) {
        g_StockAlign[a] = s_Copy.align[a];
        for (int k = 0; k < 3; ++k) g_StockValues[a][k] = values[3 * a + k];
    }
    // This dialog stores no coordinate choice. Its box is built from the work offsets, see
    // ComputeOriginBox.
    g_NewControlPoint = s_Copy.newControlPoint;
    EndUiDialog(dialog, 1);
}

// A reference button of dialog 286; 1 when id is one.
int TakeReferenceButton(int id)
{
    for (int a = 0; a < 3; ++a) {
        // An id within one of the centre id of an axis picks that axis's reference: centre-1 gives
        // -1, and centre+1 gives 1.
        const int r = id - (kOriginAxisIds[a] + ORIGIN_REFERENCE_CENTRE);
        if (r >= -1 && r <= 1) {
            s_Copy.align[a] = r;
            return 1;
        }
    }
    return 0;
}

// --- Dialog 278 ----------------------------------------------------------------------------------

const int kCylinderAxisIds[3] = {IDC_CYLINDER_AXIS_X, IDC_CYLINDER_AXIS_Y, IDC_CYLINDER_AXIS_Z};

void CheckCylinderAxisButtons(WindowHandle dialog)
{
    for (int a = 0; a < 3; ++a) SetCheck(dialog, kCylinderAxisIds[a], s_Copy.cylinderAxis == a);
}

void InitCylinderDialog(WindowHandle dialog)
{
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Define Cylinder Work");
        SetDialogItemText(dialog, IDC_CYLINDER_BASE_GROUP, "Base Point");
        SetDialogItemText(dialog, IDC_CYLINDER_DIRECTION_GROUP, "Direction");
        SetDialogItemText(dialog, IDC_CYLINDER_LENGTH_LABEL, "Length :");
        SetDialogItemText(dialog, IDC_CYLINDER_OUTER_LABEL, "Outer-R");
        SetDialogItemText(dialog, IDC_CYLINDER_INNER_LABEL, "Inner-R");
        SetTailTextsInEnglish(dialog, "Work Pitch :", "XY-min,Z-max(legacy)");
    }
    InitCoordinateChoice(dialog);
    for (int a = 0; a < 3; ++a) {
        ShowDialogNumber(dialog, IDC_CYLINDER_BASE_X + a, "%8.3f", ShownCoordinate(g_CylinderValues[a], a));
    }
    ShowDialogNumber(dialog, IDC_CYLINDER_LENGTH, "%8.3f", g_CylinderValues[3]);
    ShowDialogNumber(dialog, IDC_CYLINDER_OUTER, "%8.3f", g_CylinderValues[4]);
    ShowDialogNumber(dialog, IDC_CYLINDER_INNER, "%8.3f", g_CylinderValues[5]);
    // An axis outside 0 to 2 is shown as Z.
    s_Copy.cylinderAxis = g_CylinderAxis >= 0 && g_CylinderAxis <= 2 ? g_CylinderAxis : 2;
    CheckCylinderAxisButtons(dialog);
    InitTail(dialog);
}

void StoreCylinderDialog(WindowHandle dialog)
{
    const int ids[6] = {IDC_CYLINDER_BASE_X, IDC_CYLINDER_BASE_X + 1, IDC_CYLINDER_BASE_X + 2,
                        IDC_CYLINDER_LENGTH, IDC_CYLINDER_OUTER,      IDC_CYLINDER_INNER};
    double values[6];
    if (!ReadFieldsAndPitch(dialog, ids, 6, values)) return;
    // Only the base point is converted from shown to machine values. The length and the diameters
    // are stored as typed.
    for (int a = 0; a < 3; ++a) g_CylinderValues[a] = StoredCoordinate(values[a], a);
    for (int k = 3; k < 6; ++k) g_CylinderValues[k] = values[k];
    g_CylinderAxis = s_Copy.cylinderAxis;
    g_InputInWorkCoordinates = s_Copy.inWorkCoordinates;
    g_NewControlPoint = s_Copy.newControlPoint;
    EndUiDialog(dialog, 1);
}

}  // namespace

void ComputeOriginBox(double box[6])
{
    for (int a = 0; a < 3; ++a) {
        // The origin is offset 0 plus the selected offset, when its index lies from 1 up to
        // WORK_OFFSET_COUNT-1.
        double origin = g_WorkOffsets[0].axis[a];
        if (g_WorkOffsetIndex > 0 && g_WorkOffsetIndex < WORK_OFFSET_COUNT)
            origin += g_WorkOffsets[g_WorkOffsetIndex].axis[a];
        const double w = g_StockValues[a][0];
        // Alignment -1 starts the box at the origin, 0 centres it, and 1 ends it there. An origin
        // of 0, width 10, alignment 0, low margin 1 and high margin 2 give -6 to 6.
        const double shift = g_StockAlign[a] < 0 ? 0.0 : g_StockAlign[a] == 0 ? -w * 0.5 : -w;
        box[a] = origin + shift - g_StockValues[a][1];
        box[a + 3] = box[a] + w + g_StockValues[a][2];
    }
}

int CheckBoxWorkValues(const double box[6], double pitch, WorkValueRefusal* why)
{
    static const char* const kEnglish[3] = {"The maximum and the minimum of X value are reversed.",
                                            "The maximum and the minimum of Y value are reversed.",
                                            "The maximum and the minimum of Z value are reversed."};
    static const char* const kJapanese[3] = {"X値の最大最小が逆転しています", "Y値の最大最小が逆転しています",
                                             "Z値の最大最小が逆転しています"};
    static const char* const kEndlessEnglish[3] = {
        "An X value is not a finite number.", "A Y value is not a finite number.", "A Z value is not a finite number."};
    static const char* const kEndlessJapanese[3] = {"X値が有限の数ではありません", "Y値が有限の数ではありません",
                                                    "Z値が有限の数ではありません"};
    double extents[3];
    for (int a = 0; a < 3; ++a) {
        // Finiteness is tested before the order, so an infinite corner gets its own message.
        if (!std::isfinite(box[a]) || !std::isfinite(box[a + 3])) {
            SetRefusal(why, kEndlessEnglish[a], kEndlessJapanese[a]);
            return 0;
        }
        // Equal corners are refused as reversed, and the box must have some extent on every axis.
        if (!(box[a] < box[a + 3])) {
            SetRefusal(why, kEnglish[a], kJapanese[a]);
            return 0;
        }
        extents[a] = box[a + 3] - box[a];
    }
    return CheckPitchFitsExtents(extents, 3, pitch, why);
}

int CheckCylinderWorkValues(double length, double outerDiameter, double innerDiameter, double pitch,
                            WorkValueRefusal* why)
{
    // A negative length passes, since the cylinder then runs the other way (see
    // CreateSettingsCylinderWork), but zero does not.
    if (!(length != 0.0) || !std::isfinite(length)) {
        SetRefusal(why, "The cylinder has no length.", "円柱の長さが0です");
        return 0;
    }
    if (!(outerDiameter > 0.0) || !std::isfinite(outerDiameter)) {
        SetRefusal(why, "The outer diameter is 0 or less.", "外径が0以下です");
        return 0;
    }
    // The negated test refuses a NaN inner diameter. An infinite one fails the next test, because
    // it is not below the finite outer diameter.
    if (!(innerDiameter >= 0.0)) {
        SetRefusal(why, "The inner diameter is below 0.", "内径が0未満です");
        return 0;
    }
    if (!(innerDiameter < outerDiameter)) {
        SetRefusal(why, "The inner diameter is not smaller than the outer diameter.", "内径が外径以上です");
        return 0;
    }
    // The grid runs the length along the axis and the outer radius out from it.
    const double extents[2] = {std::fabs(length), outerDiameter * 0.5};
    return CheckPitchFitsExtents(extents, 2, pitch, why);
}

int CheckStockValues(int cylinder, const double box[6], double pitch, WorkValueRefusal* why)
{
    if (cylinder) {
        return CheckCylinderWorkValues(g_CylinderValues[3], g_CylinderValues[4], g_CylinderValues[5], pitch, why);
    }
    return CheckBoxWorkValues(box, pitch, why);
}

void GetInitialSizeBox(double box[6])
{
    for (int a = 0; a < 3; ++a) {
        box[a] = g_InitialSizeMinCorner[a];
        box[a + 3] = g_InitialSizeMaxCorner[a];
    }
}

int CreateSettingsCylinderWork(WorkModel* made, double pitch)
{
    double base[3] = {g_CylinderValues[0], g_CylinderValues[1], g_CylinderValues[2]};
    double length = g_CylinderValues[3];
    const int axis = g_CylinderAxis >= 0 && g_CylinderAxis <= 2 ? g_CylinderAxis : 2;
    // A negative length moves the base along the axis and is turned positive: base Z 0 with a
    // length of -30 becomes base -30 with a length of 30.
    if (length < 0.0) {
        base[axis] += length;
        length = -length;
    }
    // The diameters are halved into radii.
    return CreateCylinderWork(made, base, axis, length, g_CylinderValues[4] * 0.5, g_CylinderValues[5] * 0.5, pitch);
}

SavedPitches SavePitches() { return {g_WorkPitch, g_WorkPitchSetting, g_MovePitch}; }

void RestorePitches(const SavedPitches& saved)
{
    // RestoreWorkPitch gets the pitch and its setting together, and the move pitch is set
    // directly.
    RestoreWorkPitch(saved.pitch, saved.setting);
    g_MovePitch = saved.move;
}

int DefineWorkByTwoPoints(WindowHandle frame)
{
    int made = 0;
    if (RunDefinitionDialog(frame, DIALOG_TWO_POINT_WORK, TwoPointWorkDialogProc)) {
        made = DefineWork(frame, DEFINE_TWO_POINTS);
        // When the build fails, the frame has already been repainted, and the work button is not
        // drawn raised.
        if (made < 0) return 0;
    }
    // The button is drawn raised after a cancel, a refusal or a new work alike.
    DrawWorkButtonRaised(frame);
    return made == 1;
}

int DefineWorkFromOrigin(WindowHandle frame)
{
    int made = 0;
    if (RunDefinitionDialog(frame, DIALOG_ORIGIN_WORK, OriginWorkDialogProc)) {
        made = DefineWork(frame, DEFINE_FROM_ORIGIN);
        if (made < 0) return 0;
    }
    DrawWorkButtonRaised(frame);
    return made == 1;
}

int DefineCylinderWork(WindowHandle frame)
{
    // Unlike the other two commands, this one draws no raised work button.
    if (!RunDefinitionDialog(frame, DIALOG_CYLINDER_WORK, CylinderWorkDialogProc)) return 0;
    return DefineWork(frame, DEFINE_CYLINDER) == 1;
}

intptr_t TwoPointWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        InitTwoPointDialog(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    intptr_t handled = 0;
    if (id == IDOK) {
        StoreTwoPointDialog(dialog);
        handled = 1;
    } else {
        // Only Cancel reports as handled. The other shared commands still act, but return 0.
        handled = HandleTailCommand(dialog, id, 0) && (id == IDCANCEL);
    }
    // After every command the radio buttons are re-checked from the copies, so they always show
    // what OK would store.
    CheckCoordinateButtons(dialog);
    CheckControlPointButtons(dialog, s_Copy.newControlPoint);
    return handled;
}

intptr_t OriginWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        InitOriginDialog(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDOK) {
        StoreOriginDialog(dialog);
        return 1;
    }
    // A reference click only records the choice and reports 0. Unlike the other procedures,
    // nothing is re-checked here.
    if (TakeReferenceButton(id)) return 0;
    return HandleTailCommand(dialog, id, 1) && id == IDCANCEL;
}

intptr_t CylinderWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        InitCylinderDialog(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    intptr_t handled = 0;
    if (id == IDOK) {
        StoreCylinderDialog(dialog);
        handled = 1;
    } else if (id == IDC_CYLINDER_AXIS_X || id == IDC_CYLINDER_AXIS_Y || id == IDC_CYLINDER_AXIS_Z) {
        // Each axis button sets the copy to 0, 1 or 2 and reports 0.
        s_Copy.cylinderAxis = id == IDC_CYLINDER_AXIS_X ? 0 : id == IDC_CYLINDER_AXIS_Y ? 1 : 2;
    } else {
        handled = HandleTailCommand(dialog, id, 0) && id == IDCANCEL;
    }
    CheckCoordinateButtons(dialog);
    CheckControlPointButtons(dialog, s_Copy.newControlPoint);
    CheckCylinderAxisButtons(dialog);
    return handled;
}
