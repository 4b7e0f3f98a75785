// The NC selection, command-line work load and save, and run commands of the frame.
#include "app/shell_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/file_dialogs.h"
#include "app/frame_window.h"
#include "app/gdi_resources.h"
#include "app/macro_log.h"
#include "app/macro_state.h"
#include "app/message_file.h"
#include "app/plugins.h"
#include "app/request_outcome.h"
#include "app/run_control.h"
#include "app/sound_effects.h"
#include "app/work_load.h"
#include "app/work_steps.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/forward_kinematics.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/settings_sections.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_body.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/nc_data_check.h"
#include "nc/radius_compensation.h"
#include "nc/subprograms.h"
#include "nc/unread_text.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/menu_command_ids.h"
#include "simulation/checks/alarms.h"
#include "simulation/kernel/cutting.h"
#include "simulation/kernel/mesh_tool_cut.h"
#include "simulation/reports/interference_reports.h"
#include "simulation/run_state.h"
#include "view/status_panel.h"
#include "view/tool_path.h"
#include "view/view_camera.h"
#include "view/work_display.h"
#include "work_model/files/work_files.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

// A message about a file that a requested step could not use: a message box, or in an unattended run
// a record of the macro log; the step counts as not done.
void ReportFileMessage(WindowHandle frame, const char* path, const char* english, const char* japanese)
{
    ReportFailedRequest(frame, path, english, japanese);
}

void RepaintFrame(WindowHandle frame)
{
    InvalidateUiWindow(frame, 1);
    UpdateUiWindow(frame);
}

int CanRead(const char* path)
{
    if (path[0] == '\0' || !DoesFileExist(path)) return 0;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return 0;
    std::fclose(f);
    return 1;
}

// The reader plug-in whose suffix list matches the NC file name: its slot, or -1.
void ChooseReaderPlugin()
{
    g_ActiveReaderPlugin = -1;
    for (int slot = 0; slot < PLUGIN_SLOT_COUNT && slot < g_ReadPlugins.count; ++slot) {
        if (MatchesExtensionList(g_ReadPlugins.module[slot], g_NcFilePath, g_ReadPlugins.suffix[slot])) {
            g_ActiveReaderPlugin = slot;
            return;
        }
    }
}

// Copies text into g_NcFilePath when it fits (a path is never cut); 1 when it did.
int TakeNcPath(const char* text)
{
    char path[sizeof g_NcFilePath];
    if (!CopyPath(text, path, sizeof path)) return 0;
    std::memcpy(g_NcFilePath, path, sizeof path);
    return 1;
}

// A command-line or macro NC name (name: sizeof g_NcFilePath bytes gets it as given): as given, with
// ".NC" appended, then in the program folder (after a question). Returns 1 when a file was found, 0
// when none was, -1 when the user declined the program folder's, -2 when its full path does not fit
// (g_NcFilePath is then "").
int ResolveCommandLineNcName(WindowHandle frame, char* name)
{
    CopyPath(g_NcFilePath, name, static_cast<int>(sizeof g_NcFilePath));
    if (g_NcFilePath[0] == '\0') return 0;  // the command line's name did not open
    if (!LocateDataFile(g_NcFolder, name, g_NcFilePath, sizeof g_NcFilePath)) return -2;
    // A reader plug-in reads its own files: the name stands as it is.
    if (CanRead(g_NcFilePath) || g_ActiveReaderPlugin >= 0) return 1;
    std::string tried = std::string(g_NcFilePath) + ".NC";
    if (CanRead(tried.c_str()) && TakeNcPath(tried.c_str())) return 1;
    const std::string inProgramFolder[2] = {std::string(g_ProgramFolder) + name,
                                            std::string(g_ProgramFolder) + name + ".NC"};
    for (const std::string& candidate : inProgramFolder) {
        if (g_ProgramFolder[0] == '\0' || !CanRead(candidate.c_str())) continue;
        const int answer = ShowUiMessageBox(frame, candidate.c_str(),
                                            g_EnglishUi ? "Is the one of the program side folder acceptable?"
                                                        : "プログラム側ディレクトリのものでもよいですか？",
                                            MB_TOPMOST | MB_ICONQUESTION | MB_YESNO);
        if (answer != IDYES || !TakeNcPath(candidate.c_str())) return -1;
        return 1;
    }
    return 0;
}

// The box of the current work made from the NC data check's extents (the optimal stock).
// More nodes along one axis than any work grid holds.
constexpr double kMaxNodeCount = 2147483647.0;

// The pitches and default box the optimal stock chooses before it knows whether it replaces the work;
// put back when the work stays, so that the pitch in effect remains the current work's.
struct StockChoice {
    double minCorner[3];
    double maxCorner[3];
    double pitch;
    double pitchSetting;
    double movePitch;
};

StockChoice SaveStockChoice()
{
    StockChoice saved;
    for (int a = 0; a < 3; ++a) {
        saved.minCorner[a] = g_InitialSizeMinCorner[a];
        saved.maxCorner[a] = g_InitialSizeMaxCorner[a];
    }
    saved.pitch = g_WorkPitch;
    saved.pitchSetting = g_WorkPitchSetting;
    saved.movePitch = g_MovePitch;
    return saved;
}

void RestoreStockChoice(const StockChoice& saved)
{
    for (int a = 0; a < 3; ++a) {
        g_InitialSizeMinCorner[a] = saved.minCorner[a];
        g_InitialSizeMaxCorner[a] = saved.maxCorner[a];
    }
    const int pitchChanged = g_WorkPitch != saved.pitch;
    RestoreWorkPitch(saved.pitch, saved.pitchSetting);
    g_MovePitch = saved.movePitch;
    if (pitchChanged) SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);
}

// Puts the tool above the new work: the rotary axes at 0 and, when the tip lies lower than the
// current tool length over the work's top, the tip lifted there. The control point is the one that
// gives the lifted machine position back through the active work offset and the tool length shift, and
// becomes the start point of the program.
void LiftToolOverWork(const WorkModel* work)
{
    g_MachinePosition.axis[AXIS_ROTARY1] = 0.0;
    g_MachinePosition.axis[AXIS_ROTARY2] = 0.0;
    const double top = static_cast<double>(g_CurrentToolLength) + work->maxCorner[2];
    if (!(top > g_ToolTipPoint[2])) return;
    g_ToolTipPoint[2] = top;
    ApplyForwardKinematicsForAngles(g_ToolTipPoint, &g_MachinePosition.axis[AXIS_ROTARY1], g_MachinePosition.axis);
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a)
        g_ControlPoint.axis[a] = g_MachinePosition.axis[a] - g_ActiveWorkOffset.axis[a];
    const double lengthShift = g_ToolLength - static_cast<double>(g_CurrentToolLength);
    if (g_ToolDirectionTilted) {
        for (int a = 0; a < 3; ++a) g_ControlPoint.axis[a] -= g_ToolDirection[a] * lengthShift;
    } else {
        g_ControlPoint.axis[AXIS_Z] -= lengthShift;
    }
    g_NcStartPoint = g_ControlPoint;
}

}  // namespace

void ShowDataCheckAlarm(WindowHandle frame, int toMacroLog)
{
    NoteRequestOutcome(OUTCOME_ALARMS);
    const int wasOpen = g_MacroLog != nullptr;
    if (toMacroLog) {
        OpenMacroLog();
        WriteMacroLogLine(g_NcFilePath);
    }
    ShowAlarm(frame, toMacroLog, g_NcFilePath, 100 + g_NcAlarmCode);
    if (toMacroLog) {
        EndMacroLogRecord();
        if (!wasOpen) CloseMacroLog();
    }
}

namespace {

// What a run listed in a file of its own rather than as alarms of the macro log: it counts as an alarm,
// and a batch run's record names the list.
void NoteListedAlarms(const char* english, const char* japanese)
{
    NoteRequestOutcome(OUTCOME_ALARMS);
    if (!g_AlarmsToMacroLog || g_MacroLog == nullptr) return;
    std::fprintf(g_MacroLog, " - %s", g_EnglishUi ? english : japanese);
    std::fflush(g_MacroLog);
}

}  // namespace

void ReportUnwrittenRunList(WindowHandle frame, const char* path)
{
    NoteRequestOutcome(OUTCOME_ALARMS);
    const char* english = "The list cannot be written.";
    const char* japanese = "一覧を書き込めません";
    if (!g_AlarmsToMacroLog) {
        ShowUiMessageBox(frame, path, g_EnglishUi ? english : japanese, MB_TOPMOST);
    } else if (g_MacroLog != nullptr) {
        std::fprintf(g_MacroLog, " - %s: %s", path, g_EnglishUi ? english : japanese);
        std::fflush(g_MacroLog);
    }
}

void ReportRunEnd(WindowHandle frame, int alarm)
{
    // A program the dialect did not read whole, cut with a radius offset the controller does not define,
    // or with an arc the offset turned inside out, was not verified as written: the run has alarms.
    if (alarm != 0 || g_UnreadTextCount > 0 || g_UndefinedRadiusOffsetCount > 0 || g_ReversedArcCount > 0) {
        NoteRequestOutcome(OUTCOME_ALARMS);
    }
    if (g_RadiusCheckList > 0 && g_AlarmListGouges < g_RadiusOffsetGouges) {
        // LIST asked for the gouges in alarm.txt, and the list did not take them all.
        NoteListedAlarms("Radius offset gouges were found; alarm.txt cannot be written.",
                         "工具径補正の食い込みがありました。alarm.txtに書き込めません");
    } else if (g_AlarmListFile != nullptr && g_AlarmListGouges > 0) {  // look-ahead notes alone are no alarm
        NoteListedAlarms("Radius offset gouges are listed in alarm.txt.",
                         "工具径補正の食い込みをalarm.txtに記録しました");
    } else if (g_RadiusOffsetGouges > 0) {
        // The check in its stop setting alone lists nothing, and a batch run does not stop for a person:
        // the gouges it found are still alarms of the run.
        NoteListedAlarms("Radius offset gouges were found (CHECK RADIUS OFFSET lists them with LIST or OPEN).",
                         "工具径補正の食い込みがありました(CHECK RADIUS OFFSETのLISTかOPENで記録します)");
    }
    // Checks in their pause setting let a batch run go on; what they found is in the interference report.
    // Its last entry is written now, so that the record says whether the report took every entry: the
    // interferences count as alarms of the run whether or not their list could be written.
    if (LoadRunFlag(g_PauseReasonCount) == 1) WriteInterferenceReport();
    if (g_InterferenceReportFile != nullptr && std::fflush(g_InterferenceReportFile) != 0) g_InterferenceReportLost = 1;
    if (g_InterferenceEntries > 0) {
        if (g_InterferenceReportLost && g_DetailedInterferenceReport) {
            NoteListedAlarms("Interferences were found; interference2.txt cannot be written.",
                             "干渉がありました。interference2.txtに書き込めません");
        } else if (g_InterferenceReportLost) {
            NoteListedAlarms("Interferences were found; interference.txt cannot be written.",
                             "干渉がありました。interference.txtに書き込めません");
        } else if (g_DetailedInterferenceReport) {
            NoteListedAlarms("Interferences are listed in interference2.txt.", "干渉をinterference2.txtに記録しました");
        } else {
            NoteListedAlarms("Interferences are listed in interference.txt.", "干渉をinterference.txtに記録しました");
        }
    }
    if (g_RunEndMessage[0] == '\0') return;
    NoteRequestOutcome(OUTCOME_ALARMS);
    if (g_RunRefusedTool >= 0 && IsToolEntryRefused(g_RunRefusedTool)) {
        // A tool whose entry the table refused did not cut: the run was not done as asked. A save that
        // waits for the run does not follow, and a macro ends here as after an alarm.
        NoteRequestOutcome(OUTCOME_FAILED);
        if (LoadRunFlag(g_MacroRunning)) StoreRunFlag(g_MacroBreakState, 2);
    }
    if (!g_AlarmsToMacroLog) {
        ShowUiMessageBox(frame, g_NcFilePath, g_RunEndMessage, MB_TOPMOST);
    } else if (g_MacroLog != nullptr) {
        std::fprintf(g_MacroLog, " - %s", g_RunEndMessage);
        std::fflush(g_MacroLog);
    }
}

namespace {

// A stock box no grid can hold: the box ("Memory over!") in the window, a record in unattended runs.
void ReportStockSizeError(WindowHandle frame)
{
    if (IsRunUnattended()) {
        ReportFailedRequest(frame, g_NcFilePath, "Data size error", "データサイズエラー");
        return;
    }
    NoteRequestOutcome(OUTCOME_FAILED);
    ShowUiMessageBox(frame, "Memory over!", "Data size error", MB_TOPMOST);
}

int MakeOptimalStock(WindowHandle frame)
{
    if (g_CmdRunMode == 1) g_CmdRunMode = 0;
    SetCursorTo(g_WaitCursor);
    EnableWorkEditMenu(g_MainMenu, MF_GRAYED);
    BeginPanelDraw(frame);
    g_ReportCheckRunning = 1;
    RunNcDataCheckForExtents(frame);
    g_ReportCheckRunning = 0;
    EndPanelDraw(frame);
    // The stock is placed where the tool tip cuts on the machine: the program's work coordinates are
    // shifted by its work offsets.
    CheckExtentBox box = g_CheckExtentsCutMachine;
    double minZ, maxZ;
    if (box.min[0] > box.max[0] || box.min[1] > box.max[1]) {
        box = g_CheckExtentsMachine;
        maxZ = box.min[2] - 5.0;
        minZ = maxZ - 10.0;
    } else {
        minZ = box.min[2];
        maxZ = box.max[2];
    }
    double minX = box.min[0] - g_WorkMargins[0], maxX = box.max[0] + g_WorkMargins[0];
    double minY = box.min[1] - g_WorkMargins[1], maxY = box.max[1] + g_WorkMargins[1];

    // The automatic pitch is chosen for this box; the tool's geometry follows the pitch.
    const StockChoice saved = SaveStockChoice();
    const double chosenBox[6] = {minX, minY, minZ, maxX, maxY, maxZ};
    for (int a = 0; a < 3; ++a) {
        g_InitialSizeMinCorner[a] = chosenBox[a];
        g_InitialSizeMaxCorner[a] = chosenBox[a + 3];
    }
    const double chosen = ChooseAutoWorkPitch();
    SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);

    const double p = chosen > 0.0 ? chosen : 1.0;
    minZ -= 10.0;
    // Node counts are taken in double first: extents far beyond any grid are refused below instead
    // of being cut down to an int.
    const double countX = std::floor((maxX - minX) / p + 1.5);
    const double countY = std::floor((maxY - minY) / p + 1.5);
    // The top is rounded down to the grid, never up: the stock reaches no higher than the highest feed
    // point (plus the Z margin), so a rapid that comes down to that point does not enter it. The
    // small allowance keeps a height that is a whole number of pitches from losing its top node.
    const double countZ = std::floor((g_WorkMargins[2] + maxZ - minZ) / p + 1.0 + 1e-9);
    const int gridFits =
        countX < kMaxNodeCount && countY < kMaxNodeCount && countZ < kMaxNodeCount && countZ > -kMaxNodeCount;
    const int nx = gridFits && countX > 2.0 ? static_cast<int>(countX) : 2;
    const int ny = gridFits && countY > 2.0 ? static_cast<int>(countY) : 2;
    maxX = (nx - 1) * p + minX;
    maxY = (ny - 1) * p + minY;
    maxZ = gridFits ? (static_cast<int>(countZ) - 1) * p + minZ : minZ;

    // The program starts from its start point; a run's start and the kept positions begin there.
    g_ControlPoint = g_NcStartPoint;
    UpdateCurrentMachinePosition();
    g_StartWorkOffset = g_WorkOffsetIndex;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) g_RunStartAxes[a] = g_MachinePosition.axis[a];
    CaptureCurrentPositions(&g_LastRunState);

    if (g_NcAlarmCode > 0) {
        RestoreStockChoice(saved);
        ShowDataCheckAlarm(frame, g_CmdRunMode != 0);
        RestoreInteractionCursor();
        return 0;
    }
    if (!gridFits) {
        // No grid can hold such a box: the current work stays as it is.
        RestoreStockChoice(saved);
        ReportStockSizeError(frame);
        RestoreInteractionCursor();
        return 0;
    }
    g_InitialSizeMinCorner[0] = minX;
    g_InitialSizeMinCorner[1] = minY;
    g_InitialSizeMinCorner[2] = minZ;
    g_InitialSizeMaxCorner[0] = maxX;
    g_InitialSizeMaxCorner[1] = maxY;
    g_InitialSizeMaxCorner[2] = maxZ;
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    DiscardCurrentWork(frame);
    g_WorkFilePath[0] = '\0';
    g_CurrentWorkName[0] = '\0';
    work->undoLevels = g_UndoRingSize;
    const double corners[6] = {minX, minY, minZ, maxX, maxY, maxZ};
    if (CreateBoxWorkIdentity(work, corners, p) != 1) {
        // The old work is gone already: nothing is defined any more.
        g_WorkDefined = 0;
        ReportStockSizeError(frame);
        RestoreInteractionCursor();
        return 0;
    }

    InitWorkListIdTable(work, &g_WorkListIdTables[g_CurrentWorkIndex]);
    if (g_ToolBodyFacetCount > 0) AllocateMeshCutLists();
    PrepareWorkForCutting(work);  // publishes the dexel direction blocks
    FitViewToWork();
    g_WorkDefined = 1;
    FinishNewWork();

    LiftToolOverWork(work);

    g_MeasurePointCount = 0;
    g_PickLookupEnabled = 1;
    SetViewCentreFromTarget();
    g_ViewZoom = g_ViewFitZoom;
    g_ViewChanged = 1;
    RepaintFrame(frame);
    PlaySoundEffect(SOUND_WORKSET, 0);
    UpdateMenuChecks(g_MainMenu);
    RestoreInteractionCursor();
    return 1;
}

}  // namespace

int SelectNcData(WindowHandle frame, int optimalStock)
{
    char pattern[NC_PATTERN_SIZE];
    ReadIniValue("NCdata", "Target_NCfile", "*.NC", pattern, sizeof pattern);
    int accepted = 0;
    if (g_CmdNcGiven || g_FileNamePreset) {
        ChooseReaderPlugin();
        if (g_FileNamePreset == 1) {
            SetUiForegroundWindow(frame);
        } else {
            char given[sizeof g_NcFilePath];
            const int found = ResolveCommandLineNcName(frame, given);
            if (found <= 0) {
                if (found == -2) {
                    g_NcAlarmCode = 101;
                    ReportNameTooLong(frame, given);
                } else if (found == 0) {
                    g_NcAlarmCode = 101;
                    // The command line drops a name that does not open: the message names it in the
                    // folder it was looked for in (the current one for a name without a folder).
                    char name[sizeof g_NcFilePath];
                    if (g_NcFilePath[0] != '\0') {
                        CopyPath(g_NcFilePath, name, sizeof name);
                    } else {
                        GetFullPathOfName(g_CmdNcName, name, sizeof name);
                        if (name[0] == '\0') CopyPath(g_CmdNcName, name, sizeof name);
                    }
                    if (DoesFileExist(name)) {
                        // It is there but did not open (no descriptor left, no permission).
                        ReportFileMessage(frame, name, "The NC data cannot be opened.", "NCデータを開けません");
                    } else {
                        ReportFileMessage(frame, name, "The NC data does not exist.", "NCデータが存在しません");
                    }
                    // Nothing is selected: a later cut says so rather than naming the missing file again.
                    g_NcFilePath[0] = '\0';
                } else {
                    NoteRequestOutcome(OUTCOME_FAILED);
                }
                g_CmdRunMode = 0;
                g_FileNamePreset = 0;
                return 1;
            }
        }
        accepted = g_CmdNcGiven == 1 || g_FileNamePreset == 1;
    } else if (ShowOpenNcFileDialog(frame, g_NcFolder, pattern) == 1 && TakeNcPath(pattern)) {
        ChooseReaderPlugin();
        accepted = 1;
    }

    // A new selection (or a cancelled dialog) starts the program's lines and tool path afresh.
    g_LevelLineNumber = 0;
    g_PickedBlockNumber = 0;
    g_NcLineNumber = 0;
    if (g_PluginToolActive) {
        g_PluginToolActive = 0;
        if (g_ArborTable != nullptr) std::memset(&g_ArborTable[0], 0, sizeof(int));
        if (g_ToolLengthTable != nullptr) std::memset(&g_ToolLengthTable[0], 0, sizeof(int));
        ReadToolTableFile();
        if (g_ShowToolPanel && g_ToolPanelWindow != nullptr) SendUiMessage(g_ToolPanelWindow, WM_PAINT, 0, 0);
    }
    // The tools the NC tool library gave for the previous file go; it is asked about the new one.
    g_FileToolsFromPlugin = 0;
    g_KeepPluginTool = 0;
    if (g_NcComPlugin != nullptr) CallNcToolPluginForFile();
    g_RebuildToolPathList = g_RebuildLinearToolPathList = 0;
    g_ShowToolPath = g_ShowLinearToolPath = 0;
    ClearFileTime(&g_ToolPathFileTime);
    if (!accepted) {
        g_FileNamePreset = 0;
        return 0;
    }

    const int ncItems[] = {IDM_VERIFICATION_REPORT, IDM_EDIT_NC_IN_EDITOR, IDM_REAL_CUTTING,    IDM_SKIP_CUTTING,
                           IDM_CUT_AND_SHOW_RESULT, IDM_TOOL_PATH,         IDM_TOOL_PATH_LINEAR};
    if (g_MainMenu != nullptr) {
        for (int id : ncItems) EnableUiMenuItem(g_MainMenu, id, MF_BYCOMMAND | MF_ENABLED);
        for (int slot = 0; slot < 2; ++slot) {
            if (IsSimPluginLoaded(slot))
                EnableUiMenuItem(g_MainMenu, IDM_PERSPECTIVE + slot, MF_BYCOMMAND | MF_ENABLED);
        }
    }
    g_FileNamePreset = 0;
    g_NcSelected = g_NcSelected == 0 ? 1 : 2;
    if (!g_SilentMode) {
        UpdateMainTitle(frame);
        g_NcRowState = 1;
        BeginPanelDraw(frame);
        DrawNcBlockRow();
        EndPanelDraw(frame);
    }
    if (g_RunFromMemory) {
        ClearFileTime(&g_NcExtentsFileTime);
        IndexNcFile();
    }
    if (optimalStock && g_CmdWorkGiven == 0 && g_DropLoadedWork == 0) {
        int update = 1;
        if (g_WorkDefined > 0) {
            update = ShowUiMessageBox(frame, g_NcFilePath,
                                      g_EnglishUi ? "Do you update the work?" : "被切削材を更新してよいですね？",
                                      MB_TOPMOST | MB_ICONQUESTION | MB_YESNO) == IDYES;
        }
        if (update) {
            const int made = MakeOptimalStock(frame);
            // The items that need a work follow whether one exists, also when the stock was refused.
            EnableWorkEditMenu(g_MainMenu, g_WorkDefined > 0 ? MF_ENABLED : MF_GRAYED);
            if (!made) return 0;
        }
    }
    if (!g_SilentMode && g_EditorSelectOpen) SendUiMessage(frame, WM_COMMAND, IDM_EDIT_NC_IN_EDITOR, 0);
    return 0;
}

int RunShellCommand(WindowHandle frame, int id, intptr_t, intptr_t* result)
{
    switch (id) {
    case RUN_COMMAND_REAL:
    case RUN_COMMAND_SKIP:
    case RUN_COMMAND_RESULT: *result = RunCuttingCommand(frame, id); return 1;
    case IDM_LOAD_WORK: *result = LoadWorkCommand(frame); return 1;
    default: return 0;
    }
}
