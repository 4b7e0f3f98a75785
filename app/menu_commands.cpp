// The frame's menu commands: the dispatch of WM_COMMAND ids and the commands for NC data, the
// verification report, the definition files, the path and view display switches, the settings
// dialogs, the floating panels and the image of the view.
#include "app/menu_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/command_menu_panel.h"
#include "app/editor_bridge.h"
#include "app/file_dialogs.h"
#include "app/frame_window.h"
#include "app/gdi_resources.h"
#include "app/macro_log.h"
#include "app/message_file.h"
#include "app/painting_commands.h"
#include "app/plugins.h"
#include "app/request_outcome.h"
#include "app/run_control.h"
#include "app/settings_dialogs.h"
#include "app/shell_commands.h"
#include "app/sound_effects.h"
#include "app/work_definition_commands.h"
#include "app/work_edit_commands.h"
#include "app/work_save_commands.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/tools/definition_reload.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/nc_data_check.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/ui/event_core.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/menu_command_ids.h"
#include "simulation/checks/alarms.h"
#include "simulation/reports/verification_report.h"
#include "simulation/run_state.h"
#include "view/display_lists.h"
#include "view/image_capture.h"
#include "view/movie_settings.h"
#include "view/status_panel.h"
#include "view/tool_panel.h"
#include "view/tool_path.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "view/work_display.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

constexpr unsigned kCellText = 0x000000, kCellFace = 0xF0F0F0;

const char* Choose(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

void DrawCell(WindowHandle frame, int cell, const char* text, int style)
{
    if (g_SilentMode || IsUiWindowMinimised(frame)) return;
    DrawPanelStatusText(frame, cell, &g_StatusPanelCells[cell], text, style, kCellText, kCellFace);
}

void RepaintWindow(WindowHandle window)
{
    if (window == nullptr) return;
    InvalidateUiWindow(window, 1);
    UpdateUiWindow(window);
}

int IsMenuItemChecked(int id)
{
    const int state = g_MainMenu != nullptr ? GetUiMenuItemState(g_MainMenu, id, MF_BYCOMMAND) : -1;
    return state >= 0 && (static_cast<unsigned>(state) & MF_CHECKED) != 0;
}

// 32773: the NC data check, then the report unless the check raised an alarm.
void WriteReport(WindowHandle frame, intptr_t quiet)
{
    if (!CheckNcFileExists(frame)) return;
    SetCursorTo(g_WaitCursor);
    g_ReportCheckRunning = 1;
    RunNcDataCheck(frame);
    g_ReportCheckRunning = 0;
    if (g_NcAlarmCode > 0) {
        ShowDataCheckAlarm(frame, g_CmdRunMode >= 4 || (g_CmdRunMode == 0 && g_CmdReportMode >= 5));
        RestoreInteractionCursor();
        return;
    }
    // The check moved the control point and the work offsets: put them back as they were at reset.
    g_ControlPoint = g_NcStartPoint;
    UpdateCurrentMachinePosition();
    for (int a = 0; a < 5; ++a) g_RunStartAxes[a] = g_MachinePosition.axis[a];
    g_ActiveWorkOffset = g_RunStartActiveWorkOffset;
    std::memcpy(g_WorkOffsets, g_RunStartWorkOffsets, sizeof g_RunStartWorkOffsets);
    g_WorkOffsetIndex = g_StartWorkOffset;
    const int written = WriteVerificationReport(frame, static_cast<int>(quiet));
    if (!written) {
        // The box was shown in the window; an unattended run records why, as far as it can be told.
        const std::string path = MakeVerificationReportPath();
        if (IsRunUnattended()) {
            if (IsFileWriteProtected(path.c_str())) {
                ReportFailedRequest(frame, path.c_str(), "Write protect", "書き込み保護されています");
            } else if (DoesFolderExist(path.c_str())) {
                ReportFailedRequest(frame, path.c_str(),
                                    "A folder has the report's name: the report cannot be written.",
                                    "レポートと同じ名前のフォルダーがあるため書き込めません");
            } else {
                ReportFailedRequest(frame, path.c_str(), "The report cannot be written.", "レポートを書き込めません");
            }
        } else {
            NoteRequestOutcome(OUTCOME_FAILED);
        }
    } else if (written == VERIFY_REPORT_NOT_SHOWN) {
        // Written, but no program to show it (no desktop opener): the user is told where it is, its
        // folder too.
        const std::string path = MakePathFromCurrentFolder(MakeVerificationReportPath().c_str());
        const char* english = "The verification report was written here; no program was found to show it.";
        const char* japanese = "帳票をここに出力しました（表示するプログラムが見つかりません）";
        if (IsRunUnattended()) {
            WriteMacroLogMessage(path.c_str(), english, japanese);
        } else {
            ShowUiMessageBox(frame, path.c_str(), g_EnglishUi ? english : japanese, MB_TOPMOST | MB_ICONINFORMATION);
        }
    }
    RestoreInteractionCursor();
}

// 32781, 32782, 32783: the file from the sender or the open dialog; 1 when the reload is to run.
int TakeDefinitionFile(WindowHandle frame, int kind, char* folder, char* path)
{
    if (g_FileNamePreset) {
        SetUiForegroundWindow(frame);
        return g_FileNamePreset == 1;
    }
    return ShowOpenDataFileDialog(frame, kind, folder, path) == 1;
}

void StopViewSpin()
{
    if (g_AutoRotateTimer != 0 && g_ViewWindow != nullptr) KillUiTimer(g_ViewWindow, TIMER_AUTO_ROTATE);
    g_AutoRotateTimer = 0;
}

// A sender that reports a named file it could not read itself (a macro) owns that failure: the file
// counts as reported, so the change watch, which a repaint runs, does not announce it in its place, and
// the command's result is 1 (a file command stopped by a missing file).
void TakeOverMissingFile(int* status, intptr_t senderReports, intptr_t* result)
{
    if (!senderReports || *status != -1) return;
    *status = 0;
    *result = 1;
}

// 32781, 32782, 32783: senderReports (lParam) non-zero: see TakeOverMissingFile.
void ReloadToolTable(WindowHandle frame, intptr_t senderReports, intptr_t* result)
{
    if (!TakeDefinitionFile(frame, OPEN_TOOL_TABLE, g_TtlFolder, g_ToolTableFilePath)) {
        RepaintWindow(frame);
        return;
    }
    ReadToolTableFile();
    TakeOverMissingFile(&g_ToolTableStatus, senderReports, result);
    UpdateCurrentMachinePosition();
    g_RebuildHeadPartLists = g_RebuildHead1PartList = g_RebuildHead2PartList = 1;
    if (g_ToolDisplayMode > 0) g_RebuildToolList = 1;
    g_FileNamePreset = 0;
    UpdateMainTitle(frame);
    PlaySoundEffect(SOUND_TOOLCHG, 0);
    RepaintToolPanelWindow();
    RepaintWindow(frame);
}

void ReloadController(WindowHandle frame, intptr_t senderReports, intptr_t* result)
{
    if (!TakeDefinitionFile(frame, OPEN_CONTROLLER, g_CtlFolder, g_ControllerFilePath)) return;
    StopViewSpin();
    ReadControllerFile();
    TakeOverMissingFile(&g_ControllerFileStatus, senderReports, result);
    UpdateStatusBar();
    ReadMachineFile(0);
    ReadToolTableFile();
    g_FileNamePreset = 0;
    PlaySoundEffect(SOUND_WORKSET, 0);
    RepaintWindow(frame);
}

void ReloadMachine(WindowHandle frame, intptr_t senderReports, intptr_t* result)
{
    if (!TakeDefinitionFile(frame, OPEN_MACHINE, g_MtlFolder, g_MachineFilePath)) return;
    StopViewSpin();
    ReadControllerFile();
    ReadMachineFile(1);
    TakeOverMissingFile(&g_MachineFileStatus, senderReports, result);
    BuildToolProfile();
    ReadToolTableFile();
    if (g_ToolDisplayMode > 0) g_RebuildToolList = 1;
    g_FileNamePreset = 0;
    UpdateMainTitle(frame);
    RepaintWindow(frame);
    PlaySoundEffect(SOUND_WORKSET, 0);
    RepaintToolPanelWindow();
}

// 32777 (interpolateRotary 1, list 31) and 32778 (0, list 32).
// 1 when the view holds the path list (31 or 32) of the last build.
int IsToolPathListBuilt(int interpolateRotary)
{
    if (g_ViewWindow == nullptr || !g_ViewGlContext || !MakeUiGlCurrent(g_ViewWindow)) return 0;
    const int built = GlIsList(interpolateRotary ? LIST_TOOL_PATH : LIST_LINEAR_TOOL_PATH);
    MakeUiGlCurrent(nullptr);
    return built;
}

void SwitchPathDisplay(WindowHandle frame, int interpolateRotary)
{
    int* shown = interpolateRotary ? &g_ShowToolPath : &g_ShowLinearToolPath;
    if (LoadRunFlag(g_RunMode) == RUN_IDLE) {
        if (!CheckNcFileExists(frame)) return;
        *shown ^= 1;
        if (*shown) {
            if (interpolateRotary)
                g_RebuildToolPathList = 1;
            else
                g_RebuildLinearToolPathList = 1;
            g_PathShiftHeld = IsUiKeyDown(VK_SHIFT) ? 1 : 0;
        }
    } else {
        // During a run only a list built from the file as it is on disk may be shown or hidden.
        FileTime now = {0, 0};
        if (!GetFileLastWriteTime(g_NcFilePath, &now) || !AreFileTimesEqual(&now, &g_ToolPathFileTime)) return;
        if (!IsToolPathListBuilt(interpolateRotary)) return;
        *shown ^= 1;
    }
    SetCursorTo(g_WaitCursor);
    RepaintWindow(g_ViewWindow);
    RestoreInteractionCursor();
    UpdateMenuChecks(g_MainMenu);
}

void SetViewMouseMode(int mode, int cursorResource)
{
    g_ViewMouseMode = mode;
    SetCursorTo(GetModeCursor(cursorResource));
    g_ViewPopupMenuOpen = 0;
    if (mode == VIEW_MOUSE_ROTATE) return;
    BeginPanelDraw(g_MainWindow);
    DrawMeasurePointPanel();
    EndPanelDraw(g_MainWindow);
}

void ChangeWorkPitch(WindowHandle frame)
{
    if (RunPitchDialog(frame) == 1) {
        if (g_WorkDefined <= 0) {
            SetWorkPitch(g_WorkPitchSetting);
            SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);
        } else if (g_WorkPitchSetting != g_WorkPitch) {
            ShowUiMessageBox(
                frame,
                Choose("Work pitch is reflected, When redefining work.", "被切削材の精度は、再定義時に反映されます。"),
                "QUMBRA5000", MB_TOPMOST);
        }
    }
    char text[258];
    std::snprintf(text, sizeof text, Choose("\tPitch:%5.3f\t", "\t精度:%5.3f\t"), g_WorkPitch);
    DrawCell(frame, CELL_PITCH, text, SBT_POPOUT);
}

void SetControlPoint(WindowHandle frame)
{
    if (LoadRunFlag(g_RunMode) != RUN_IDLE) return;
    if (RunControlPointDialog(frame) == 1) {
        SetCursorTo(g_WaitCursor);
        RepaintWindow(frame);
    }
    BeginPanelDraw(frame);
    DrawControlPointKind();
    EndPanelDraw(frame);
}

void EditOffsetTable(WindowHandle frame, int kind)
{
    g_OffsetTableKind = kind;
    RunOffsetTableDialog(frame);
    if (kind == 0)
        DrawCell(frame, CELL_D_CODE, Choose("\tD-Code", "\t径補正値"), SBT_POPOUT);
    else
        DrawCell(frame, CELL_H_CODE, Choose("\tH-Code", "\t長補正値"), SBT_POPOUT);
}

// The command menu panel: the flag follows the menu item's check mark; the panel is placed at the
// frame's lower right corner above the status bar.
void ShowOrHideCommandMenuPanel(WindowHandle frame)
{
    SwitchCommandMenuPanel(frame, IsMenuItemChecked(213) ? 0 : 1);
    PlaceToolPanel(frame);  // beside the command menu panel when it shows, in the corner when not
    UpdateMenuChecks(g_MainMenu);
    SetUiFocus(frame);
}

// The tool panel: destroyed when its item is checked, else made and placed left of the command menu
// panel, bottom-aligned with it, at the frame's lower right corner (as the frame's resize places it).
void SwitchToolPanel(WindowHandle frame)
{
    if (IsMenuItemChecked(IDM_TOOL_PANEL)) {
        if (g_ToolPanelWindow != nullptr) DestroyUiWindow(g_ToolPanelWindow);
        g_ToolPanelWindow = nullptr;
        g_ShowToolPanel = 0;
        UpdateMenuChecks(g_MainMenu);
        return;
    }
    g_ToolPanelWindow = CreateToolPanel(frame);
    g_ShowToolPanel = 1;
    UpdateMenuChecks(g_MainMenu);
}

void NextWorkDisplayStyle()
{
    SetCursorTo(g_WaitCursor);
    g_WorkDisplayStyle = g_WorkDisplayStyle >= 5 || g_WorkDisplayStyle < 0 ? 0 : g_WorkDisplayStyle + 1;
    if (g_WorkDefined > 0) {
        MarkWorkBlocksForRebuild();
        RepaintWindow(g_ViewWindow);
    }
    UpdateMenuChecks(g_MainMenu);
    RestoreInteractionCursor();
}

void AfterSettingsDialog(WindowHandle frame, int ok, int waitCursor)
{
    if (ok != 1) return;
    if (waitCursor) SetCursorTo(g_WaitCursor);
    g_ViewChanged = 1;
    RepaintWindow(g_ViewWindow != nullptr ? g_ViewWindow : frame);
    RestoreInteractionCursor();
    PlaySoundEffect(SOUND_WORKSET, 0);
}

// 32889: the view as a PNG file named by the sender in g_WorkBaseName. A picture that could not be
// written (no view to read, as without a display, or a folder that does not take the file) is a step
// not done.
void SaveImageOfView(WindowHandle frame)
{
    if (g_FileNamePreset != 1) return;
    g_FileNamePreset = 0;
    // A silent run (-X6, or a run without a display) draws no view: there is no picture to take.
    if (g_SilentMode) {
        ReportFailedRequest(frame, g_WorkBaseName, "The image cannot be saved: a silent run has no view.",
                            "画像を保存できません: サイレント実行にはビューがありません");
        return;
    }
    SetCursorTo(g_WaitCursor);
    const int saved = SaveViewImage(g_WorkBaseName);
    RestoreInteractionCursor();
    if (!saved) ReportFailedRequest(frame, g_WorkBaseName, "The image cannot be saved.", "画像を保存できません");
}

void SetToolCentreMode(WindowHandle frame, int mode)
{
    g_ToolCentreMode = g_ToolCentreModeAtStart = mode;
    UpdateCurrentMachinePosition();
    UpdateStatusBar();
    UpdateMenuChecks(g_MainMenu);
    RepaintWindow(frame);
}

void SwitchNcComPlugin(WindowHandle frame)
{
    g_UseNcComPlugin ^= 1;
    UpdateMenuChecks(g_MainMenu);
    if (g_UseNcComPlugin) {
        CallNcToolPluginForFile();
    } else {
        ReadToolTableFile();
        g_FileNamePreset = 0;
        UpdateMainTitle(frame);
    }
    RepaintToolPanelWindow();
}

}  // namespace

int RunMenuCommand(WindowHandle frame, int id, intptr_t lParam, intptr_t* result)
{
    *result = 0;
    switch (id) {
    case IDM_VERSION_INFO: RunVersionInfoDialog(frame); return 1;
    case IDM_EXIT: DestroyUiWindow(frame); return 1;
    case IDM_WORK_PITCH: ChangeWorkPitch(frame); return 1;
    case IDM_CONTROL_POINT: SetControlPoint(frame); return 1;
    case IDM_STARTUP_STATE: RunStartupStateDialog(frame); return 1;
    case IDM_COMMAND_MENU: ShowOrHideCommandMenuPanel(frame); return 1;
    case IDM_VIEW_MEASURE: SetViewMouseMode(VIEW_MOUSE_MEASURE, 248); return 1;
    case IDM_VIEW_NC_JUMP: SetViewMouseMode(VIEW_MOUSE_NC_JUMP, 240); return 1;
    case IDM_VIEW_ROTATE: SetViewMouseMode(VIEW_MOUSE_ROTATE, 247); return 1;
    case IDM_HELP: OpenHelpPage(frame); return 1;
    case IDM_SELECT_NC_DATA: *result = SelectNcData(frame, 0); return 1;
    case IDM_SELECT_NC_DATA_AND_DEFINE_STOCK: *result = SelectNcData(frame, 1); return 1;
    case IDM_VERIFICATION_REPORT: WriteReport(frame, lParam); return 1;
    case IDM_TOOL_PATH: SwitchPathDisplay(frame, 1); return 1;
    case IDM_TOOL_PATH_LINEAR: SwitchPathDisplay(frame, 0); return 1;
    case IDM_COLOURS: AfterSettingsDialog(frame, RunColourSettingsDialog(frame), 0); return 1;
    case IDM_TOOL_TABLE_FILE: ReloadToolTable(frame, lParam, result); return 1;
    case IDM_CONTROLLER_FILE: ReloadController(frame, lParam, result); return 1;
    case IDM_MACHINE_FILE: ReloadMachine(frame, lParam, result); return 1;
    case IDM_SAVE_WORK:
    case IDM_BASIC_MODEL:
    case IDM_LOAD_VICE_MODEL:
    case IDM_DELETE_DISABLE_ENABLE_WORK: return RunWorkSaveCommand(frame, id, lParam, result);
    case IDM_PAINT_ALL:
    case IDM_STRIP_PAINT:
    case IDM_STRIP_PEN_COLOUR:
    case IDM_DIFFERENCE_PAINTING: return RunPaintingCommand(frame, id, lParam, result);
    case IDM_DEFINE_WORK_BY_TWO_POINTS: *result = DefineWorkByTwoPoints(frame); return 1;
    case IDM_OFFSET_WORK: *result = OffsetWorkCommand(frame, lParam); return 1;
    case IDM_PATH_CONSTRUCTION_POINTS:
        if (LoadRunFlag(g_RunMode) != RUN_IDLE) return 1;
        g_ShowConstructionPoints ^= 1;
        UpdateMenuChecks(g_MainMenu);
        if (g_ShowToolPath) g_RebuildToolPathList = 1;
        if (g_ShowLinearToolPath) g_RebuildLinearToolPathList = 1;
        RepaintWindow(g_ViewWindow);
        return 1;
    case IDM_EDIT_NC_IN_EDITOR:
        if (g_NcSelected > 0 && g_ActiveReaderPlugin < 0) OpenNcFileInEditor();
        return 1;
    case IDM_TOOL_PANEL: SwitchToolPanel(frame); return 1;
    case IDM_ROTATE_WORK: *result = RotateWorkCommand(frame); return 1;
    case IDM_MOVE_WORK: *result = MoveWorkCommand(frame); return 1;
    case IDM_AXIS_TRIAD:
        g_ShowAxisTriad = g_ShowAxisTriad == 1 ? 0 : 1;
        UpdateMenuChecks(g_MainMenu);
        RepaintWindow(g_ViewWindow);
        return 1;
    case IDM_RADIUS_OFFSETS: EditOffsetTable(frame, 0); return 1;
    case IDM_LENGTH_OFFSETS: EditOffsetTable(frame, 1); return 1;
    case IDM_OPTIONAL_BLOCK_SKIP: RunOptionalBlockSkipDialog(frame); return 1;
    case IDM_STOP_NON_STOP:
    case IDM_STOP_AT_M00:
    case IDM_STOP_AT_M00_M01:
    case IDM_STOP_SINGLE_BLOCK:
    case IDM_STOP_AT_DEFINED_POSITIONS:
        StoreRunFlag(g_StopMode, id - IDM_STOP_NON_STOP);
        if (!g_SilentMode && !IsUiWindowMinimised(frame)) {
            BeginPanelDraw(frame);
            DrawStopModeRow();
            EndPanelDraw(frame);
        }
        UpdateMenuChecks(g_MainMenu);
        return 1;
    case IDM_NEXT_WORK_DISPLAY_STYLE: NextWorkDisplayStyle(); return 1;
    case IDM_WORK_COORDINATE_SYSTEMS:
        if (RunWorkCoordinateDialog(frame) == 1) {
            UpdateCurrentMachinePosition();
            RepaintWindow(g_ViewWindow);
        }
        DrawCell(frame, CELL_WORK_COORDINATES, Choose("\tWorkpiece", "\tﾜｰｸ座標"), SBT_POPOUT);
        return 1;
    case IDM_SAVE_VIEW_IMAGE: SaveImageOfView(frame); return 1;
    case IDM_CUTTING_CHECK_SETTINGS:
        if (RunCutCheckSettingsDialog(frame) == 1) UpdateMainTitle(frame);
        return 1;
    case IDM_DEFINE_CYLINDER_WORK: *result = DefineCylinderWork(frame); return 1;
    case IDM_TOOL_CENTRE_NORMAL:
    case IDM_TOOL_CENTRE_FORCED_1:
    case IDM_TOOL_CENTRE_FORCED_2: SetToolCentreMode(frame, id - IDM_TOOL_CENTRE_NORMAL); return 1;
    case IDM_DISPLAY_VISIBILITY: AfterSettingsDialog(frame, RunDisplayVisibilityDialog(frame), 1); return 1;
    case IDM_PERSPECTIVE:
        g_Perspective ^= 1;
        UpdateMenuChecks(g_MainMenu);
        ResetViewViewport();
        RepaintWindow(g_ViewWindow);
        return 1;
    case IDM_REAL_ROTARY_MOTION:
        g_RealRotation ^= 1;
        UpdateMenuChecks(g_MainMenu);
        return 1;
    case IDM_XYZ_VALUE_CUT: *result = XyzCutCommand(frame, lParam); return 1;
    case IDM_MOVIE_SETTINGS: RunMovieSettingsDialog(frame); return 1;
    case IDM_REAL_RAPID_MOTION:
        g_RealRapid ^= 1;
        UpdateMenuChecks(g_MainMenu);
        return 1;
    case IDM_DEFINE_WORK_FROM_ORIGIN: *result = DefineWorkFromOrigin(frame); return 1;
    case IDM_MACHINE_CHECK_SETTINGS:
        if (RunMachineCheckSettingsDialog(frame) == 1) {
            SetCursorTo(g_WaitCursor);
            LoadCheckModelsIfNeeded();
            SetCursorTo(g_ArrowCursor);
        }
        return 1;
    case IDM_NC_COM_PLUGIN: SwitchNcComPlugin(frame); return 1;
    case 32951:
    case 32952:
    case 32953: return 1;
    default: return 0;
    }
}
