// The work load command and its read-settings dialogs.
#include "app/work_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/file_dialogs.h"
#include "app/frame_window.h"
#include "app/gdi_resources.h"
#include "app/macro_log.h"
#include "app/message_file.h"
#include "app/number_fields.h"
#include "app/plugins.h"
#include "app/request_outcome.h"
#include "app/sound_effects.h"
#include "app/work_definition_commands.h"
#include "app/work_steps.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/part_transforms.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/settings_sections.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_body.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "platform/os/files.h"
#include "platform/os/lzms_buffer.h"
#include "platform/os/paths.h"
#include "platform/os/termination.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_templates.h"
#include "simulation/kernel/cutting.h"
#include "simulation/run_state.h"
#include "view/status_panel.h"
#include "view/view_camera.h"
#include "view/work_display.h"
#include "work_model/files/compressed_work_files.h"
#include "work_model/files/work_files.h"
#include "work_model/stl/stl_files.h"
#include "work_model/stl/stl_text_check.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

int g_WorkFileFound = 0;
int g_WorkFileCompressed = 0;
char g_WorkBaseName[kPathSize] = "";
char g_CurrentWorkName[kPathSize] = "";

namespace {

const double kIdentityPlacement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

void SetText(WindowHandle dialog, int id, const char* text) { SetDialogItemText(dialog, id, text); }

// The coordinate choice means something only while the work frame is shifted or turned.
int IsWorkFrameInUse()
{
    return g_ActiveWorkOffset.axis[0] != 0.0 || g_ActiveWorkOffset.axis[1] != 0.0 ||
           g_ActiveWorkOffset.axis[2] != 0.0 || g_WorkCoordRotated != 0;
}

void SetCoordinateRadios(WindowHandle dialog, int inWorkCoordinates)
{
    CheckDialogButton(dialog, IDC_READ_MACHINE_COORDINATES, inWorkCoordinates == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDialogButton(dialog, IDC_READ_WORK_COORDINATES, inWorkCoordinates == 1 ? BST_CHECKED : BST_UNCHECKED);
    const int enable = IsWorkFrameInUse();
    EnableDialogItem(dialog, IDC_READ_MACHINE_COORDINATES, enable);
    EnableDialogItem(dialog, IDC_READ_WORK_COORDINATES, enable);
}

void SetCoordinateTextsInEnglish(WindowHandle dialog)
{
    SetText(dialog, IDC_READ_COORDINATE_GROUP, "Select Coordinate");
    SetText(dialog, IDC_READ_MACHINE_COORDINATES, "Machine Coordinate");
    SetText(dialog, IDC_READ_WORK_COORDINATES, "Workpiece Coordinate");
}

// The working copies of dialog 282 (one dialog at a time, UI thread).
struct StlReadCopy {
    int inWorkCoordinates;
    int scale[3];
    double factor[3];
    double centre[3];
    int mirror[3];
    double plane[3];
    int axisCode;
};
StlReadCopy s_StlCopy;

// The grid-point calculation radios and their axis codes.
const struct {
    int id;
    int code;
} kLogicRadios[] = {{IDC_STL_LOGIC_STANDARD, 0}, {1399, 3}, {1400, -3}, {1401, 1}, {1402, -1}, {1403, 2}, {1404, -2}};

void EnableStlRow(WindowHandle dialog, int axis)
{
    EnableDialogItem(dialog, IDC_STL_SCALE_FACTOR_X + axis, s_StlCopy.scale[axis]);
    EnableDialogItem(dialog, IDC_STL_SCALE_CENTRE_X + axis, s_StlCopy.scale[axis]);
    EnableDialogItem(dialog, IDC_STL_MIRROR_PLANE_X + axis, s_StlCopy.mirror[axis]);
}

void InitStlReadDialog(WindowHandle dialog)
{
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Setting to read STL");
        SetCoordinateTextsInEnglish(dialog);
        SetText(dialog, IDC_STL_CHANGE_GROUP, "Change Coordinate");
        const char* scales[3] = {"X-Scale      ( Rate: ", "Y-Scale      ( Rate: ", "Z-Scale      ( Rate: "};
        const char* mirrors[3] = {"X-Mirror  ( Center: ", "Y-Mirror  ( Center: ", "Z-Mirror  ( Center: "};
        for (int axis = 0; axis < 3; ++axis) {
            SetText(dialog, IDC_STL_SCALE_X + axis, scales[axis]);
            SetText(dialog, IDC_STL_CENTRE_LABEL_X + axis, "Center:");
            SetText(dialog, IDC_STL_MIRROR_X + axis, mirrors[axis]);
        }
        SetText(dialog, IDC_STL_LOGIC_GROUP, "Calculation Logic");
        SetText(dialog, IDC_STL_LOGIC_STANDARD, "Standard");
        SetText(dialog, IDC_STL_LOGIC_NOTE,
                "Note : When STL isn't closed as solid, When there is a gap in STL, When STL can't normally be "
                "taken in. Please choose below. but the part which isn't seen from specified direction is buried.");
        const char* directions[6] = {"+Z Directtion", "-Z Directtion", "+X Directtion",
                                     "-X Directtion", "+Y Directtion", "-Y Directtion"};
        for (int k = 0; k < 6; ++k) SetText(dialog, kLogicRadios[k + 1].id, directions[k]);
    }
    s_StlCopy.inWorkCoordinates = g_ImportInWorkCoordinates;
    for (int axis = 0; axis < 3; ++axis) {
        s_StlCopy.scale[axis] = g_StlScaleEnabled[axis] != 0;
        s_StlCopy.factor[axis] = g_StlScaleFactors[axis];
        s_StlCopy.centre[axis] = g_StlScaleCentre[axis];
        s_StlCopy.mirror[axis] = g_StlMirrorEnabled[axis] != 0;
        s_StlCopy.plane[axis] = g_StlMirrorPlanes[axis];
        CheckDialogButton(dialog, IDC_STL_SCALE_X + axis, s_StlCopy.scale[axis] ? BST_CHECKED : BST_UNCHECKED);
        CheckDialogButton(dialog, IDC_STL_MIRROR_X + axis, s_StlCopy.mirror[axis] ? BST_CHECKED : BST_UNCHECKED);
        ShowDialogNumber(dialog, IDC_STL_SCALE_FACTOR_X + axis, "%8.5f", s_StlCopy.factor[axis]);
        ShowDialogNumber(dialog, IDC_STL_SCALE_CENTRE_X + axis, "%8.4f", s_StlCopy.centre[axis]);
        ShowDialogNumber(dialog, IDC_STL_MIRROR_PLANE_X + axis, "%8.4f", s_StlCopy.plane[axis]);
        EnableStlRow(dialog, axis);
    }
    SetCoordinateRadios(dialog, s_StlCopy.inWorkCoordinates);
    s_StlCopy.axisCode = g_StlWorkAxisCode;
    for (const auto& radio : kLogicRadios) {
        CheckDialogButton(dialog, radio.id, radio.code == s_StlCopy.axisCode ? BST_CHECKED : BST_UNCHECKED);
    }
}

// OK: the fields of the rows switched on are read whole first (a refused one keeps the dialog open
// and stores nothing), then everything is stored. Returns 1 when stored.
int StoreStlReadDialog(WindowHandle dialog)
{
    double factors[3], centres[3], planes[3];
    for (int axis = 0; axis < 3; ++axis) {
        if (s_StlCopy.scale[axis] && (!ReadNumberField(dialog, IDC_STL_SCALE_FACTOR_X + axis, &factors[axis]) ||
                                      !ReadNumberField(dialog, IDC_STL_SCALE_CENTRE_X + axis, &centres[axis]))) {
            return 0;
        }
        if (s_StlCopy.mirror[axis] && !ReadNumberField(dialog, IDC_STL_MIRROR_PLANE_X + axis, &planes[axis])) return 0;
    }
    g_ImportInWorkCoordinates = s_StlCopy.inWorkCoordinates;
    for (int axis = 0; axis < 3; ++axis) {
        g_StlScaleEnabled[axis] = s_StlCopy.scale[axis];
        g_StlMirrorEnabled[axis] = s_StlCopy.mirror[axis];
        if (s_StlCopy.scale[axis]) {
            g_StlScaleFactors[axis] = factors[axis];
            g_StlScaleCentre[axis] = centres[axis];
        }
        if (s_StlCopy.mirror[axis]) g_StlMirrorPlanes[axis] = planes[axis];
    }
    g_StlWorkAxisCode = s_StlCopy.axisCode;
    return 1;
}

int s_DmfCopy = 0;  // dialog 288's copy of the coordinate choice

// The read-settings dialog of template id; 1 on OK.
int RunReadSettingsDialog(WindowHandle frame, int id, WindowProc proc, intptr_t param)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(id);
    if (dialogTemplate == nullptr) return 0;
    return RunModalDialog(dialogTemplate, frame, proc, param) == 1;
}

// A file that could not be loaded is no longer the one named: the name goes back to the current
// work's, and the frame's title with it, before a box about the file comes up.
void ForgetFailedWorkName(WindowHandle frame)
{
    std::memcpy(g_WorkFilePath, g_CurrentWorkName, sizeof g_WorkFilePath);
    if (frame != nullptr && !IsRunUnattended()) UpdateMainTitle(frame);
}

// A message about the work file: a box with text and caption, or in an unattended run a record of the
// macro log "path - text". The request counts as not done.
void ReportLoadWarning(WindowHandle frame, const char* path, const char* text, const char* caption)
{
    NoteRequestOutcome(OUTCOME_FAILED);
    if (IsRunUnattended()) {
        WriteMacroLogRecord(path, text);
    } else {
        ForgetFailedWorkName(frame);
        ShowUiMessageBox(frame, text, caption, MB_TOPMOST);
    }
}

// A work that no memory or grid holds: "Memory over!" in the window, a record naming what in unattended
// runs.
void ReportSizeError(WindowHandle frame, const char* what)
{
    if (IsRunUnattended()) {
        ReportFailedRequest(frame, what, "Data size error", "データサイズエラー");
        return;
    }
    NoteRequestOutcome(OUTCOME_FAILED);
    ShowUiMessageBox(frame, "Memory over!", "Data size error", MB_TOPMOST);
}

int IsSizeError(int result)
{
    return (result <= WORK_GRID_BAD_NODE_COUNT && result >= WORK_GRID_OVER_MEMORY) || result <= -1000;
}

// What a reader's refusal tells the user.
void ReportReadFailure(WindowHandle frame, const char* failedPath, int result)
{
    // The path may be the name the title shows, which the reports put back.
    const std::string name = failedPath;
    const char* path = name.c_str();
    if (!IsRunUnattended()) ForgetFailedWorkName(frame);
    const std::string fault = GetStlFault(g_EnglishUi);
    if (result == STL_ABORTED) {
        // A request to end the program ended the read: the abort's record names the work.
        NoteRequestOutcome(OUTCOME_FAILED);
    } else if (!fault.empty()) {
        // An STL the reader refused (its line and why) or whose facets enclose no volume.
        ReportFailedRequest(frame, path, ("The STL cannot be used: " + GetStlFault(1) + ".").c_str(),
                            ("STLが使えません: " + GetStlFault(0)).c_str());
    } else if (result == WORK_FILE_NOT_COMPRESSED) {
        ReportLoadWarning(frame, path, "Broken Data?", "Warning");
    } else if (IsSizeError(result)) {
        ReportSizeError(frame, path);
    } else if (result == WORK_FILE_GRID_OUT_OF_RANGE) {
        ReportFailedRequest(
            frame, path,
            "The work's grid is outside what a work can hold (a pitch of at least 0.000001 mm, every "
            "node within 1000000 mm of the origin).",
            "被切削材のグリッドが扱える範囲外です(ピッチ0.000001mm以上、全節点が原点から1000000mm以内)");
    } else if (result == WORK_FILE_DATA_ERROR && !IsRunUnattended()) {
        // Data that cannot be the named kind (negative node counts, a file cut short, not an STL): the
        // box says so in the program's words (they have no Japanese twin), the file under them.
        NoteRequestOutcome(OUTCOME_FAILED);
        const std::string text = std::string("Data Destroyed!\n") + path;
        ShowUiMessageBox(frame, text.c_str(), "Data error", MB_TOPMOST);
    } else {
        ReportFailedRequest(frame, path, "The Work data cannot be read.", "被切削材データが読めません");
    }
}

void SetStatus(const char* english, const char* japanese) { SetStatusBarText(0, g_EnglishUi ? english : japanese); }

int CanOpen(const char* path)
{
    if (path[0] == '\0' || !DoesFileExist(path)) return 0;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return 0;
    std::fclose(f);
    return 1;
}

// The command-line or macro name resolved against the work folder, else (after a question) the copy in
// the program folder. 1 found (into g_WorkFilePath), 0 missing (reported), -1 the copy was refused.
int ResolveGivenWorkName(WindowHandle frame, const char* name)
{
    char path[sizeof g_WorkFilePath];
    if (!LocateDataFile(g_DmeFolder, name, path, sizeof path)) {
        ReportNameTooLong(frame, name);
        return 0;
    }
    // The lookup's last resort is the program folder: a copy found only there is taken after a question.
    char inWorkFolder[sizeof g_WorkFilePath];
    char inProgramFolder[sizeof g_WorkFilePath];
    JoinPath(g_DmeFolder, name, inWorkFolder, sizeof inWorkFolder);
    JoinPath(g_ProgramFolder, name, inProgramFolder, sizeof inProgramFolder);
    const int onlyInProgramFolder =
        g_ProgramFolder[0] != '\0' && std::strcmp(path, inProgramFolder) == 0 && std::strcmp(path, inWorkFolder) != 0;
    if (CanOpen(path) && !onlyInProgramFolder) return CopyPath(path, g_WorkFilePath, sizeof g_WorkFilePath);
    if (onlyInProgramFolder && CanOpen(inProgramFolder)) {
        const int answer = ShowUiMessageBox(frame, inProgramFolder,
                                            g_EnglishUi ? "Is the one of the program side folder acceptable?"
                                                        : "プログラム側ディレクトリのものでもよいですか？",
                                            MB_TOPMOST | MB_ICONQUESTION | MB_YESNO);
        if (answer == IDYES && CopyPath(inProgramFolder, g_WorkFilePath, sizeof g_WorkFilePath)) return 1;
        NoteRequestOutcome(OUTCOME_FAILED);
        return -1;
    }
    const char* shown = path[0] != '\0' ? path : name;
    if (g_CmdPaint || g_CmdStripPen) {
        NoteRequestOutcome(OUTCOME_FAILED);
        WriteMacroLogMessage(shown, "The Work data does not exist.", "被切削材データが存在しません");
    } else {
        ReportFailedRequest(frame, shown, "The Work data does not exist.", "被切削材データが存在しません");
    }
    return 0;
}

// The new work record replaces the current one: the old work is discarded, the new one published for
// cutting with its display and mesh-cut lists prepared.
void AdoptWork(WindowHandle frame, WorkModel* made)
{
    DiscardCurrentWork(frame);
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    *work = *made;
    *made = WorkModel{};
    InitWorkListIdTable(work, &g_WorkListIdTables[g_CurrentWorkIndex]);
    if (g_ToolBodyFacetCount > 0) AllocateMeshCutLists();
}

// Where the tool tip goes as the program's start: the tip point, machine position, start point and a
// run's start axes follow the control point.
void TakeControlPoint()
{
    if (g_ToolCentreMode > 0) {
        for (int a = 0; a < 3; ++a) g_ToolTipPoint[a] = g_ControlPoint.axis[a];
    }
    UpdateCurrentMachinePosition();
    g_NcStartPoint = g_ControlPoint;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) g_RunStartAxes[a] = g_MachinePosition.axis[a];
}

// Over the work's minimum corner, the tool's length above its top. A start point that was higher stays
// at its height: the first rapid move of a program would otherwise run along the top face (with no
// tool in the spindle the tip lies on it) and be taken for a collision.
void PlaceControlPointOnTop(const WorkModel* work)
{
    g_ControlPoint.axis[0] = work->minCorner[0];
    g_ControlPoint.axis[1] = work->minCorner[1];
    const double top = work->maxCorner[2] + static_cast<double>(g_CurrentToolLength);
    if (top > g_ControlPoint.axis[2]) g_ControlPoint.axis[2] = top;
}

// The end every path that leaves a work takes: positions and offsets settled, the view refitted.
void FinishLoad(WindowHandle frame)
{
    g_CmdStartPositionGiven = 0;
    g_PickLookupEnabled = 1;
    g_MeasurePointCount = 0;
    ApplyCurrentWorkOffset();
    g_StartWorkOffset = g_WorkOffsetIndex;
    if (g_SilentMode) return;
    SetViewCentreFromTarget();
    g_ViewZoom = g_ViewFitZoom;
    g_ViewChanged = 1;
    SetStatus("Generating Facets", "描画データ作成中");
    SetCursorTo(g_WaitCursor);
    InvalidateUiWindow(frame, 1);
    UpdateUiWindow(frame);
    PlaySoundEffect(SOUND_WORKSET, 0);
    UpdateMenuChecks(g_MainMenu);
    RestoreInteractionCursor();
    SetStatus("Ready", "Ready");
}

// The box or cylinder of the command line's definition as the new work; 1 when it stands.
int MakeDefinedWork(WindowHandle frame)
{
    if (g_CmdWorkKind != CMD_WORK_BOX && g_CmdWorkKind != CMD_WORK_BOX_FROM_ORIGIN &&
        g_CmdWorkKind != CMD_WORK_CYLINDER) {
        return 0;
    }
    ApplyCurrentWorkOffset();
    g_StartWorkOffset = g_WorkOffsetIndex;
    ComputeAxisAngleSinCos(g_ControlPoint.axis[3], g_Rotary1Direction, &g_RotaryCosSin[1], &g_RotaryCosSin[0]);
    ComputeAxisAngleSinCos(g_ControlPoint.axis[4], g_Rotary2Direction, &g_RotaryCosSin[3], &g_RotaryCosSin[2]);
    UpdateCurrentMachinePosition();
    CaptureCurrentPositions(&g_LastRunState);

    const SavedPitches saved = SavePitches();
    const double pitch = g_AutoWorkPitch == 1 ? ChooseAutoWorkPitch() : g_WorkPitch;
    const int cylinder = g_CmdWorkKind == CMD_WORK_CYLINDER;
    const int axis = g_CylinderAxis >= 0 && g_CylinderAxis <= 2 ? g_CylinderAxis : 2;
    double box[6];
    GetInitialSizeBox(box);
    char what[200];
    if (cylinder) {
        std::snprintf(what, sizeof what, "%c(%g,%g,%g,%g,%g,%g)", "XYZ"[axis], g_CylinderValues[0], g_CylinderValues[1],
                      g_CylinderValues[2], g_CylinderValues[3], g_CylinderValues[4], g_CylinderValues[5]);
    } else {
        std::snprintf(what, sizeof what, "(%g,%g,%g,%g,%g,%g)", box[3], box[4], box[5], box[0], box[1], box[2]);
    }
    // Values no work can be made of are refused as such; the work there was stays.
    WorkValueRefusal why;
    if (!CheckStockValues(cylinder, box, pitch, &why)) {
        RestorePitches(saved);
        ReportFailedRequest(frame, what, why.english, why.japanese);
        return 0;
    }
    WorkModel made{};
    made.undoLevels = g_UndoRingSize > 0 ? g_UndoRingSize : 1;
    int result;
    if (cylinder) {
        result = CreateSettingsCylinderWork(&made, pitch);
    } else {
        result = CreateBoxWorkIdentity(&made, box, pitch);
    }
    if (result < 0 || made.nodeCountX <= 0) {
        // The work there was stays, with the pitch it was made at.
        DestroyWorkModel(&made);
        RestorePitches(saved);
        ReportSizeError(frame, what);
        return 0;
    }
    AdoptWork(frame, &made);
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    PrepareWorkForCutting(work);
    SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);

    // The start point is the one the command line (-S) or the settings (CONTROL POINT) give: the stock
    // is no move, and a start over its corner (the box dialog's BOX-TOP) may lie where the machine
    // cannot go, which the first move would take for an over-stroke. A start point of the settings
    // below the stock's top plus the tool's length is raised to that height, so that the first move
    // does not start inside the stock.
    if (!g_CmdStartPositionGiven) {
        const double top = static_cast<double>(g_CurrentToolLength) + work->maxCorner[2];
        if (top > g_ControlPoint.axis[2]) g_ControlPoint.axis[2] = top;
    }
    TakeControlPoint();
    FitViewToWork();
    g_WorkDefined = 1;
    FinishNewWork();
    if (g_ToolDisplayMode > 0) g_RebuildToolList = 1;
    return 1;
}

// Reads the named file of kind into made; content holds an unpacked compressed file (else empty).
int ReadWorkFile(WindowHandle frame, WorkModel* made, const char* path, int kind, int headerKind,
                 const std::vector<uint8_t>& content)
{
    const ImportFrame importFrame = GetActiveImportFrame(g_ImportInWorkCoordinates);
    if (headerKind >= 1) {
        if (!content.empty()) return LoadWorkModelDmeFromBuffer(made, content.data(), content.size(), &importFrame);
        return LoadWorkModelDme(made, path, &importFrame);
    }
    if (!content.empty()) {
        return LoadWorkModelFromBuffer(frame, made, content.data(), content.size(),
                                       kind == WORK_LOAD_DMF ? WORK_CONTENT_DMF : WORK_CONTENT_DME, kIdentityPlacement,
                                       &importFrame);
    }
    double placement[12];
    std::memcpy(placement, kIdentityPlacement, sizeof placement);
    // A name of no other kind is read as STL, whatever its ending.
    if (kind == WORK_LOAD_STL) {
        return LoadStlWork(frame, made, path, placement, g_WorkPitchSetting, g_StlWorkAxisCode, &importFrame);
    }
    return LoadWorkModel(frame, made, path, placement, g_WorkPitchSetting, g_StlWorkAxisCode, &importFrame);
}

// The file work as the new work; 1 when it stands.
int MakeFileWork(WindowHandle frame, const char* path, int kind, int headerKind, const std::vector<uint8_t>& content)
{
    SetStatus("Reading WORK", "WORK読み込み中");
    WorkModel made{};
    made.undoLevels = g_UndoRingSize > 0 ? g_UndoRingSize : 1;
    ClearStlFault();
    const int result = ReadWorkFile(frame, &made, path, kind, headerKind, content);
    if (result != 1 || made.nodeCountX <= 0) {
        DestroyWorkModel(&made);
        SetStatus("Ready", "Ready");
        ReportReadFailure(frame, path, result);
        return 0;
    }
    g_WorkFileFound = 1;
    AdoptWork(frame, &made);
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    SetStatus("Reading WORK1", "WORK読み込み1");
    PrepareWorkForCutting(work);
    FitViewToWork();
    const double p = work->pitch;  // a work's pitch is above 0 and finite: the grid stands on it
    SetWorkPitch(p);
    if (g_AutoMovePitch) g_MovePitch = ChooseAutoMovePitch(p);
    SelectCurrentTool(g_SpindleToolNumber, p);
    for (int a = 0; a < 3; ++a) {
        g_InitialSizeMinCorner[a] = work->minCorner[a];
        g_InitialSizeMaxCorner[a] = work->maxCorner[a];
    }
    g_WorkDefined = 1;
    FinishNewWork();
    if (!g_SilentMode) {
        if (g_ShowToolPath) g_RebuildToolPathList = 1;
        if (g_ShowLinearToolPath) g_RebuildLinearToolPathList = 1;
    }
    SetStatus("Read End", "WORK読み込み完了");
    if (!g_CmdStartPositionGiven) {
        if (g_NewControlPointD == 0) {
            PlaceControlPointOnTop(work);
        } else if (g_NewControlPointD == 2) {
            for (int a = 0; a < 3; ++a) g_ControlPoint.axis[a] = g_SpecifiedPointD[a];
        }
        TakeControlPoint();
    }
    return 1;
}

// Unpacks a compressed work file into content. 1, or 0 when refused (reported).
int UnpackWorkFile(WindowHandle frame, const char* path, int kind, std::vector<uint8_t>* content)
{
    if (!CheckCompressionApi()) {
        ReportLoadWarning(frame, path, "Please run on Windows 8 or later.",
                          kind == WORK_LOAD_DMF ? "Compressed DMF?" : "Compressed DME?");
        return 0;
    }
    std::string packed;
    if (!ReadWholeFile(path, &packed) ||
        DecompressLzmsBuffer(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), content) != LZMS_OK ||
        content->empty()) {
        ReportReadFailure(frame, path, WORK_FILE_DATA_ERROR);
        return 0;
    }
    return 1;
}

// The steps of the command once the name stands; 1 when a new work stands.
int LoadNamedWork(WindowHandle frame, int preset, int given)
{
    const char* path = g_WorkFilePath;
    int kind = 0;
    int headerKind = 0;
    std::vector<uint8_t> content;
    g_WorkFileCompressed = 0;
    if (path[0] != '\0') {
        kind = ClassifyWorkFileName(path);
        g_WorkLoadKind = kind;
        if (kind == WORK_LOAD_DMF || kind == WORK_LOAD_DME) {
            if (IsCompressedFile(path)) {
                if (!UnpackWorkFile(frame, path, kind, &content)) return 0;
                g_WorkFileCompressed = 1;
            } else if (HasFileExtension(path, ".DMEZ") || HasFileExtension(path, ".DMFZ")) {
                ReportLoadWarning(frame, path, "Broken Data?", "Warning");
                return 0;
            }
        }
        // A ".DME" with a placement letter, read while the work frame is shifted or turned: its letter
        // proposes the coordinates (M machine, W and N work).
        if (kind == WORK_LOAD_DME && (g_WorkOriginShifted || g_WorkCoordRotated)) {
            headerKind =
                content.empty() ? GetWorkFileKind(path) : GetWorkFileKindOfBuffer(content.data(), content.size());
            if (headerKind == 1) g_ImportInWorkCoordinates = 0;
            if (headerKind == 2 || headerKind == 3) g_ImportInWorkCoordinates = 1;
        }
        if (given == 1 && preset != 1) {
            if (g_WorkPlacementOverride == 0 || g_WorkPlacementOverride == 1) {
                const int chosen = g_WorkPlacementOverride;
                g_WorkPlacementOverride = 2;
                g_ImportInWorkCoordinates = chosen;
            }
        } else {
            int accepted = 1;
            const int shifted = g_WorkOriginShifted || g_WorkCoordRotated;
            if (kind == WORK_LOAD_DMF && g_DmfSelect && shifted) {
                accepted = RunReadSettingsDialog(frame, DIALOG_DMF_READ_SETTINGS, DmfReadSettingsDialogProc, 0);
            } else if (kind == WORK_LOAD_DME && headerKind > 0 && g_DmeSelect) {
                accepted = RunReadSettingsDialog(frame, DIALOG_DMF_READ_SETTINGS, DmfReadSettingsDialogProc, 1);
            } else if (kind == WORK_LOAD_STL && g_StlSelect) {
                accepted = RunReadSettingsDialog(frame, DIALOG_STL_READ_SETTINGS, StlReadSettingsDialogProc, 0);
            }
            if (!accepted) return 0;
        }
    }
    g_FileNamePreset = 0;
    SetCursorTo(g_WaitCursor);
    int made;
    if (path[0] == '\0') {
        made = MakeDefinedWork(frame);
    } else if (kind >= WORK_LOAD_PLUGIN && kind < WORK_LOAD_PLUGIN + PLUGIN_SLOT_COUNT) {
        made = 1;  // the plug-in's own file: the current work stays and is shown afresh
    } else {
        made = MakeFileWork(frame, path, kind, headerKind, content);
    }
    if (made) {
        FinishLoad(frame);
        if (kind == WORK_LOAD_DME) {
            const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
            double placement[12];
            std::memcpy(placement, work->rotation, 9 * sizeof(double));
            std::memcpy(placement + 9, work->translation, 3 * sizeof(double));
            WritePlacementMatrix(placement);
        }
    }
    RestoreInteractionCursor();
    return made;
}

}  // namespace

int ClassifyWorkFileName(const char* path)
{
    if (HasFileExtension(path, ".DMF") || HasFileExtension(path, ".DMFZ")) return WORK_LOAD_DMF;
    for (int slot = 0; slot < PLUGIN_SLOT_COUNT && slot < g_LoadPlugins.count; ++slot) {
        if (MatchesExtensionList(g_LoadPlugins.module[slot], path, g_LoadPlugins.suffix[slot])) {
            return WORK_LOAD_PLUGIN + slot;
        }
    }
    if (HasFileExtension(path, ".DME") || HasFileExtension(path, ".DMEZ")) return WORK_LOAD_DME;
    return WORK_LOAD_STL;
}

int LoadWorkCommand(WindowHandle frame)
{
    g_WorkFileFound = 0;
    const int preset = g_FileNamePreset;
    const int given = g_CmdWorkGiven;
    const int savedImport = g_ImportInWorkCoordinates;
    int loaded = 0;
    if (preset || given) {
        int found = 1;
        if (g_WorkFilePath[0] != '\0') {
            if (preset == 1) {
                SetUiForegroundWindow(frame);
            } else {
                char name[sizeof g_WorkFilePath];
                std::memcpy(name, g_WorkFilePath, sizeof name);
                found = ResolveGivenWorkName(frame, name) > 0;
            }
        }
        if (found) loaded = LoadNamedWork(frame, preset, given);
    } else {
        char chosen[sizeof g_WorkFilePath];
        std::memcpy(chosen, g_WorkFilePath, sizeof chosen);
        const int ok = ShowOpenDataFileDialog(frame, OPEN_WORK, g_DmeFolder, chosen);
        SendUiMessage(frame, WM_PAINT, 0, 0);
        UpdateMenuChecks(g_MainMenu);
        if (ok == 1 && CopyPath(chosen, g_WorkFilePath, sizeof g_WorkFilePath)) {
            loaded = LoadNamedWork(frame, 0, 0);
        }
    }
    g_FileNamePreset = 0;
    if (g_WorkPlacementOverride == 2) {
        g_ImportInWorkCoordinates = savedImport;
        g_WorkPlacementOverride = -1;
    }
    if (loaded) {
        std::memcpy(g_CurrentWorkName, g_WorkFilePath, sizeof g_CurrentWorkName);
        if (g_WorkFilePath[0] != '\0') GetFileNamePart(g_WorkFilePath, 0, g_WorkBaseName, sizeof g_WorkBaseName);
        UpdateMainTitle(frame);
    } else {
        // Nothing changed: the name is the current work's again (unless a request to end the program
        // ended the load: the abort's record names the file it read).
        if (GetTerminationSignal() == 0) std::memcpy(g_WorkFilePath, g_CurrentWorkName, sizeof g_WorkFilePath);
        g_WorkFileFound = 0;
    }
    // The items that need a work follow whether one exists.
    EnableWorkEditMenu(g_MainMenu, g_WorkDefined > 0 ? MF_ENABLED : MF_GRAYED);
    return loaded;
}

intptr_t StlReadSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        InitStlReadDialog(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDC_READ_MACHINE_COORDINATES || id == IDC_READ_WORK_COORDINATES) {
        s_StlCopy.inWorkCoordinates = id == IDC_READ_WORK_COORDINATES;
    } else if (id >= IDC_STL_SCALE_X && id < IDC_STL_SCALE_X + 3) {
        const int axis = id - IDC_STL_SCALE_X;
        s_StlCopy.scale[axis] = IsDialogButtonChecked(dialog, id) == BST_CHECKED;
        EnableStlRow(dialog, axis);
    } else if (id >= IDC_STL_MIRROR_X && id < IDC_STL_MIRROR_X + 3) {
        const int axis = id - IDC_STL_MIRROR_X;
        s_StlCopy.mirror[axis] = IsDialogButtonChecked(dialog, id) == BST_CHECKED;
        EnableStlRow(dialog, axis);
    } else if (id == IDOK) {
        if (StoreStlReadDialog(dialog)) EndUiDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
    } else {
        for (const auto& radio : kLogicRadios) {
            if (radio.id == id) s_StlCopy.axisCode = radio.code;
        }
    }
    return 1;
}

intptr_t DmfReadSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_INITDIALOG) {
        // The template's caption names the ".DMF"; a ".DME" gets its own.
        if (g_EnglishUi) {
            SetUiWindowText(dialog, "Setting to read DMF");
            SetCoordinateTextsInEnglish(dialog);
        } else if (lParam == 1) {
            SetUiWindowText(dialog, "DME読み込み設定");
        }
        s_DmfCopy = g_ImportInWorkCoordinates;
        SetCoordinateRadios(dialog, s_DmfCopy);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDC_READ_MACHINE_COORDINATES || id == IDC_READ_WORK_COORDINATES) {
        s_DmfCopy = id == IDC_READ_WORK_COORDINATES;
    } else if (id == IDOK) {
        g_ImportInWorkCoordinates = s_DmfCopy;
        EndUiDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
    }
    return 1;
}
