// Run control on the UI thread: the run commands start the simulation thread, TIMER_RUN_POLL shows the
// steps it hands over and finds its end, TIMER_STOP_BLINK blinks the "G or ESC" prompt at a stop. The
// thread and the frame meet only through the run flags and the hand-overs of platform/ui/run_flags.h;
// g_RunHold records which of them the UI thread is in.
#include "app/run_control.h"

#include <cassert>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/macro_log.h"
#include "app/macro_language.h"
#include "app/macro_state.h"
#include "app/message_file.h"
#include "app/request_outcome.h"
#include "app/shell_commands.h"
#include "app/sound_effects.h"
#include "app/startup.h"
#include "app/work_save_commands.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarm_record.h"
#include "nc/nc_alarms.h"
#include "nc/nc_line_reader.h"
#include "nc/pass_memories.h"
#include "nc/stop_blocks.h"
#include "nc/subprogram_calls.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/termination.h"
#include "platform/os/thread.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui_constants.h"
#include "resources/menu_command_ids.h"
#include "simulation/checks/alarms.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/cutting.h"
#include "simulation/reports/interference_reports.h"
#include "simulation/reports/limit_log.h"
#include "simulation/reports/output_files.h"
#include "simulation/reports/tool_length_results.h"
#include "simulation/reports/warning_file.h"
#include "simulation/run_state.h"
#include "simulation/simulation_thread.h"
#include "view/movie_recording.h"
#include "view/progress_display.h"
#include "view/status_panel.h"
#include "view/view_camera.h"
#include "view/view_keys.h"
#include "view/work_display.h"
#include "work_model/work_model.h"
#include "platform/os/paths.h"
#include "work_model/work_state.h"

unsigned g_RunPollInterval = 5;
int g_RunPollTimerOn = 0;
int g_BlinkTimerOn = 0;
int g_RunAlarmBeforeFirstMove = 0;

namespace {

// Moves the hold to `to` from `from`, where the run-flag table says the hand-over finds it (checked in
// debug builds).
void MoveRunHold(int from, int to)
{
    assert(g_RunHold == from);
    (void)from;
    g_RunHold = to;
}

unsigned WantedPollInterval()
{
    return LoadRunFlag(g_RunMode) == RUN_CUT_AND_SHOW_RESULT && !LoadRunFlag(g_RealCutDisplayMove) ? 100u : 5u;
}

void StartPollTimer(WindowHandle frame)
{
    g_RunPollInterval = LoadRunFlag(g_RunMode) == RUN_CUT_AND_SHOW_RESULT ? 100u : 5u;
    SetUiTimer(frame, TIMER_RUN_POLL, g_RunPollInterval);
    g_RunPollTimerOn = 1;
}

// The run's end as the requests wait for it: 0 from the start of a run until the frame has wound it
// down whole (its files closed, its record written, g_RunMode 0). Written by the UI thread under the
// mutex, waited for by the automation and macro threads (WaitUntilRunWoundDown): the mutex hands them
// everything the frame did for the run.
std::mutex s_RunEndMutex;
std::condition_variable s_RunEndChanged;
int s_RunWoundDown = 1;

void SetRunWoundDown(int woundDown)
{
    {
        std::lock_guard<std::mutex> lock(s_RunEndMutex);
        s_RunWoundDown = woundDown;
    }
    if (woundDown) s_RunEndChanged.notify_all();
}

// Called on the simulation thread when it has raised a step to show or a stop, and as its last step:
// the poll runs at once instead of at its next tick. The poll's timer is made due rather than a message
// posted: the user's input waiting meanwhile is still read before it, however fast the steps follow.
void WakeRunPoll() { TriggerUiTimer(g_MainWindow, TIMER_RUN_POLL); }

void StopPollTimer(WindowHandle frame)
{
    KillUiTimer(frame, TIMER_RUN_POLL);
    g_RunPollTimerOn = 0;
}

void StopBlinkTimer(WindowHandle frame)
{
    KillUiTimer(frame, TIMER_STOP_BLINK);
    g_BlinkTimerOn = 0;
}

constexpr unsigned kCellText = 0x000000, kCellFace = 0xF0F0F0;

int Minimised(WindowHandle frame) { return frame == nullptr || IsUiWindowMinimised(frame); }

// The panel cells that show where the run stands, inside the panel bracket.
void DrawRunCells(WindowHandle frame, int ncRow, int values, int stopRow)
{
    if (Minimised(frame) || g_SilentMode) return;
    BeginPanelDraw(frame);
    if (ncRow) DrawNcBlockRow();
    if (values) {
        DrawAxisLabelColumnCells();
        DrawAxisValuesPanel(1);
    }
    if (stopRow) DrawStopModeRow();
    EndPanelDraw(frame);
}

// The work's extents as the run left it (the thread has ended: the work is the UI thread's again).
void DrawWorkExtentsAfterRun(WindowHandle frame)
{
    if (Minimised(frame) || g_SilentMode) return;
    BeginPanelDraw(frame);
    DrawWorkExtentsCells();
    EndPanelDraw(frame);
}

void DrawCell(WindowHandle frame, int cell, const char* text, int style)
{
    if (Minimised(frame) || g_SilentMode) return;
    DrawPanelStatusText(frame, cell, &g_StatusPanelCells[cell], text, style, kCellText, kCellFace);
}

// The current line without its line end, for the NC row.
void TakeCurrentBlockText()
{
    g_LevelLineNumber = g_LevelLineNumber > 0 ? g_LevelLineNumber : g_NcLineNumber;
    g_CurrentBlockLine = g_LevelLineNumber;
    size_t n = strnlen(g_NcLineBuffer, sizeof g_CurrentBlockText - 1);
    std::memcpy(g_CurrentBlockText, g_NcLineBuffer, n);
    g_CurrentBlockText[n] = '\0';
    while (n > 0 && (g_CurrentBlockText[n - 1] == '\n' || g_CurrentBlockText[n - 1] == '\r'))
        g_CurrentBlockText[--n] = '\0';
}

void RepaintView()
{
    if (g_ViewWindow != nullptr) InvalidateUiWindow(g_ViewWindow, 0);
}

// The view drawn now, while the thread is held (its lists rebuilt from the rays as they are).
void RepaintViewNow()
{
    if (g_ViewWindow == nullptr) return;
    InvalidateUiWindow(g_ViewWindow, 0);
    UpdateUiWindow(g_ViewWindow);
}

// Sub-program levels left open by an ended run: their files are closed too.
void CloseSubprogramLevels() { CloseSubprogramFiles(); }

// 1 when the lists a run wrote are opened for the user at its end: never in unattended or quiet runs.
int OpensListsAtRunEnd() { return !g_SilentMode && !g_AlarmsToMacroLog && !g_CmdQuietResults; }

// The run's output lists: the limit log, the warning file, the alarm list and the interference list;
// each is closed only when it was opened, and shown to the user when it holds something.
void CloseRunLists()
{
    if (g_LimitLogFile != nullptr) {
        std::fclose(g_LimitLogFile);
        g_LimitLogFile = nullptr;
        if (g_LimitLogLines > 0 && OpensListsAtRunEnd()) {
            OpenWithDefaultApplication(g_LimitLogKind == 1 ? kLimitLogAreaFileName : kLimitLogRateFileName);
        }
    }
    if (g_WarningFile != nullptr) {
        // A write that failed (a full disk) leaves a list without what the run meant for it.
        const int clean = std::ferror(g_WarningFile) == 0;
        if (std::fclose(g_WarningFile) != 0 || !clean) g_WarningFileLost = 1;
        g_WarningFile = nullptr;
        if (g_WarningCount > 0 && !g_WarningFileLost && OpensListsAtRunEnd()) {
            OpenWithDefaultApplication(g_WarningFilePath);
            SleepMs(100);
        }
    }
    // Named in the run's record (a window: a box), unless the run was aborted: the abort's record tells it.
    const int aborted = LoadRunFlag(g_AbortRequest) || GetTerminationSignal() != 0;
    if (g_WarningFileLost && !aborted) ReportUnwrittenRunList(g_MainWindow, g_WarningFilePath);
    g_WarningFileLost = 0;
    CloseAlarmFile();
    CloseInterferenceFile();
}

// The tool-length result file of the run being started (ARBOR, HEIGHT or CHIP-W CHECK in their
// OUTPUT setting, run modes 1 to 3); written anew through a temporary name unless appended to.
FileRewrite s_LengthRewrite;
int s_LengthRewriting = 0;

int IsToolLengthOutputOn()
{
    return (g_ArborCheck == 1 || g_HeightCheck == 1 || g_ChipWidthCheck == 1) &&
           LoadRunFlag(g_RunMode) <= RUN_CUT_AND_SHOW_RESULT;
}

// 1 when the run asked for a tool-length list that could not be opened; reported at the run's end.
int s_LengthListLost = 0;

void OpenToolLengthFile()
{
    s_LengthListLost = 0;
    if (!IsToolLengthOutputOn()) return;
    char path[kPathSize + 16];
    MakeToolLengthFilePath(path, sizeof path);
    const int append = g_LengthCreateAppend == 1;
    g_LengthOutputFile = OpenOutputFileCreatingFolder(append, path, g_LengthFolder, 0, &s_LengthRewrite);
    s_LengthListLost = g_LengthOutputFile == nullptr;
    s_LengthRewriting = g_LengthOutputFile != nullptr && !append;
    if (g_LengthOutputFile != nullptr) std::fprintf(g_LengthOutputFile, "%s\n", g_NcFilePath);
    ToolMeasureResult& m = g_ToolMeasure;
    m.length = m.height = m.tipW = m.centerH = m.lu = m.lt = m.holderSearchLength = 0.0;
    g_MeasureToolPending = 0;
}

// The file is closed (a new one takes the place of the old only now) and shown unless the run was
// unattended or quiet; a list that could not be opened or written is reported (frame: the run's end).
void CloseToolLengthFile(WindowHandle frame)
{
    char shown[kPathSize + 16];
    MakeToolLengthFilePath(shown, sizeof shown);
    // An aborted run keeps no list (its rewrite is not committed): the abort's record tells it.
    const int aborted = LoadRunFlag(g_AbortRequest) || GetTerminationSignal() != 0;
    if (g_LengthOutputFile == nullptr) {
        if (s_LengthListLost && !aborted) ReportUnwrittenRunList(frame, shown);
        s_LengthListLost = 0;
        return;
    }
    int written;
    if (s_LengthRewriting) {
        written = CommitFileRewrite(&s_LengthRewrite);
    } else {
        const int clean = std::ferror(g_LengthOutputFile) == 0;
        written = std::fclose(g_LengthOutputFile) == 0 && clean;
    }
    g_LengthOutputFile = nullptr;
    s_LengthRewriting = 0;
    s_LengthListLost = 0;
    if (!written) {
        if (!aborted) ReportUnwrittenRunList(frame, shown);
    } else if (!g_AlarmsToMacroLog && !g_CmdQuietResults && !g_SilentMode) {
        OpenWithDefaultApplication(shown);
    }
}

// The run modes the interpreter keeps only while a run lasts.
void ResetRunTimeModes()
{
    g_ToolCentreMode = g_ToolCentreModeAtStart;
    g_LastGCode = 0;
    g_MachineCoordinateBlock = 0;
    g_RotaryFollowMode = 0;
    g_RotaryFollowKind = 0;
    g_RotaryFollowState = 0;
    g_ReferenceReturnPhase = 0;
    g_CylindricalInterpolationState = 0;
    g_PolarInterpolationState = 0;
    g_CylindricalInterpolationOn = 0;
    g_PolarInterpolationOn = 0;
    g_CoordinateRotationState = 0;
}

// Back to the run's start so that the program can be run again.
void RestoreStartState()
{
    RestorePassMemories();
    g_ControlPoint = g_NcStartPoint;
    std::memcpy(g_WorkOffsets, g_RunStartWorkOffsets, sizeof g_RunStartWorkOffsets);
    g_ActiveWorkOffset = g_RunStartActiveWorkOffset;
    g_WorkOffsetIndex = g_StartWorkOffset;
    UpdateCurrentMachinePosition();
    for (int a = 0; a < 5; ++a) g_RunStartAxes[a] = g_MachinePosition.axis[a];
}

// After a clean run the tool stays where it stands; what the program changed of the work offsets goes
// back to the run's start: the table, the selection and the active offset (the control point counted
// in it again, so that the machine does not move), and the memories the program wrote.
void RestoreOffsetsKeepingPosition()
{
    const AxisPosition atEnd = g_ActiveWorkOffset;
    RestorePassMemories();
    std::memcpy(g_WorkOffsets, g_RunStartWorkOffsets, sizeof g_RunStartWorkOffsets);
    g_ActiveWorkOffset = g_RunStartActiveWorkOffset;
    g_WorkOffsetIndex = g_StartWorkOffset;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        g_ControlPoint.axis[a] += atEnd.axis[a] - g_ActiveWorkOffset.axis[a];
    }
    UpdateActiveWorkCoordinate();
}

// A movie frame of the view as it is now drawn, when the run records one (the view is repainted first).
void WriteMovieFrameOfView(WindowHandle frame)
{
    if (!IsMovieRecording() || Minimised(frame)) return;
    RepaintViewNow();
    WriteMovieFrameIfChanged();
}

// The hand-over signals and requests of a run lowered (UI thread, while no simulation thread runs):
// once a run's thread is joined and again before the next one starts, so that nothing one run raised
// (a stop it waited at, a step it asked to show, a pause, a block to stop at) is taken by the next.
void ClearRunSignals()
{
    for (RunFlag* flag :
         {&g_StepDisplayWait, &g_RunWaitingForGo, &g_GoPromptBlink, &g_StopBlockPending, &g_StopAtNextBlock,
          &g_PauseRequest, &g_StepDisplayRequest, &g_NcRowRequest, &g_RunInSubprogram}) {
        StoreRunFlag(*flag, 0);
    }
}

void EndRunCommon(WindowHandle frame)
{
    CloseRunLists();
    EndNcProgress();
    // The run that opened a movie closes it, whatever the movie settings say now.
    CloseMovieRecording();
    EnableMenusAfterRun(frame, g_MainMenu);
    UpdateStatusBar();
}

}  // namespace

void MakeToolLengthFilePath(char* out, int size)
{
    const size_t n = static_cast<size_t>(size);
    if (g_LengthNamingMode == 2) {
        // Beside the NC file, named after it.
        std::string path = g_NcFilePath;
        const size_t slash = path.find_last_of("/\\");
        const size_t dot = path.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
        std::snprintf(out, n, "%s_length.txt", path.c_str());
        return;
    }
    const char* name;
    if (g_LengthNamingMode == 1)
        name = "length.txt";
    else if (g_ArborCheck == 1)
        name = g_EnglishUi ? "length.txt" : "突出し長.txt";
    else if (g_HeightCheck == 1)
        name = g_EnglishUi ? "height.txt" : "有効刃長.txt";
    else
        name = g_EnglishUi ? "chip-w.txt" : "チップ幅.txt";
    JoinPath(g_LengthFolder, name, out, size);
}

int CheckNcFileExists(WindowHandle frame)
{
    if (g_NcFile != nullptr) return 1;
    FILE* f = g_NcFilePath[0] != '\0' ? std::fopen(g_NcFilePath, "rb") : nullptr;
    if (f != nullptr) {
        std::fclose(f);
        return 1;
    }
    const char* caption = g_EnglishUi ? "Selected NC data does not exist." : "選択中のNCデータが存在しません";
    NoteRequestOutcome(OUTCOME_FAILED);  // a cut a macro asked for was not done
    if (g_AlarmsToMacroLog || g_CmdBatchRun || g_SilentMode) {
        // Nobody is there to close a message box: the message goes to the macro log.
        if (g_NcFilePath[0] == '\0') {
            WriteMacroLogMessage("", "No NC data is selected.", "NCデータが選択されていません");
        } else {
            if (DoesFileExist(g_NcFilePath)) {
                WriteMacroLogMessage(g_NcFilePath, "The NC data cannot be opened.", "NCデータを開けません");
            } else {
                WriteMacroLogMessage(g_NcFilePath, "The NC data does not exist.", "NCデータが存在しません");
            }
        }
    } else {
        ShowUiMessageBox(frame, g_NcFilePath, caption, MB_TOPMOST);
    }
    return 0;
}

int RunCuttingCommand(WindowHandle frame, int command)
{
    if (command < RUN_COMMAND_REAL || command > RUN_COMMAND_RESULT) return 0;
    const int wasRunning = LoadRunFlag(g_RunMode) != RUN_IDLE;
    if (!wasRunning && !CheckNcFileExists(frame)) return 0;
    StoreRunFlag(g_RunMode, command - RUN_COMMAND_REAL + 1);
    UpdateMainTitle(frame);
    if (wasRunning) return 0;

    if (g_CmdRunMode > 4) {
        OpenMacroLog();
        WriteMacroLogLine(g_NcFilePath);
        g_AlarmsToMacroLog = 1;
    } else {
        g_AlarmsToMacroLog = 0;
    }
    g_CmdRunMode = 0;
    g_RunAlarmBeforeFirstMove = 0;
    ClearRunSignals();
    StoreRunFlag(g_AbortRequest, 0);
    // What the last run found stays for the frame until now; the first poll of this run reads them.
    StoreRunFlag(g_PauseReasonCount, 0);
    StoreRunFlag(g_RadiusOffsetAlarm, 0);
    StoreRunFlag(g_RealCutDisplayMove, 0);
    g_InterferenceEntries = 0;
    g_InterferenceReportLost = 0;
    // The work as it was before the run is kept as an undo level: C in the view steps back over the run.
    if (g_WorkDefined > 0 && g_WorkState == 0 && g_UndoRingSize > 1) {
        SetStatusBarText(0, g_EnglishUi ? "Backup(C-Key=UNDO)" : "バックアップ中(C-Key=UNDO)");
        PushCurrentWorkUndoLevel();
        g_PickMarkState = 0;
        RepaintViewNow();
    }
    DrawCell(frame, CELL_STOP_GO, "\tSTOP", SBT_POPOUT);
    DrawCell(frame, CELL_ESC, "\tESC", SBT_POPOUT);
    DisableMenusForRun(frame, g_MainMenu);
    BeginNcProgress(frame, g_NcFilePath, "切削", "Cut");
    OpenToolLengthFile();

    if (g_SimulationThread != nullptr) {
        JoinThread(g_SimulationThread, nullptr);
        g_SimulationThread = nullptr;
    }
    MoveRunHold(RUN_HOLD_NONE, RUN_HOLD_CUTTING);  // from here on the thread owns the work, positions and modes
    SetRunWoundDown(0);
    g_SimulationThread = StartSimulationThread(WakeRunPoll);
    if (g_SimulationThread == nullptr) {
        MoveRunHold(RUN_HOLD_CUTTING, RUN_HOLD_NONE);
        StoreRunFlag(g_RunMode, RUN_IDLE);
        EndNcProgress();
        EnableMenusAfterRun(frame, g_MainMenu);
        SetRunWoundDown(1);
        return 0;
    }
    StartPollTimer(frame);
    return 1;
}

void OnRunPollTimer(WindowHandle frame)
{
    if (!g_RunPollTimerOn) return;
    const unsigned wanted = WantedPollInterval();
    if (wanted != g_RunPollInterval) {
        KillUiTimer(frame, TIMER_RUN_POLL);
        g_RunPollInterval = wanted;
        SetUiTimer(frame, TIMER_RUN_POLL, wanted);
    }
    if (!LoadRunFlag(g_RunInSubprogram))
        UpdateNcProgress(0);
    else
        UpdateSubProgress(0);
    // Cut and show result: the thread does not show every block; it shows the next one it fetches in
    // the NC row (it owns the line and the interpreter's state), once per tick.
    if (LoadRunFlag(g_RunMode) == RUN_CUT_AND_SHOW_RESULT && !LoadRunFlag(g_RealCutDisplayMove) && !Minimised(frame)) {
        StoreRunFlag(g_NcRowRequest, 1);
    }

    int exitCode = 0;
    const int running = g_SimulationThread != nullptr && !LoadRunFlag(g_SimulationThreadEnded) &&
                        GetThreadExitCode(g_SimulationThread, &exitCode) && exitCode == kThreadStillActive;
    if (running) {
        // SIGTERM or SIGINT ends the run as the abort key does.
        if (GetTerminationSignal() != 0 && !LoadRunFlag(g_AbortRequest)) AbortRun(frame);
        // Aborting: the thread leaves its waits by itself (lowering its own signals) and ends, so no
        // step or stop it raised is answered; nothing of the run is read until the join.
        if (LoadRunFlag(g_AbortRequest)) return;
        if (!g_AlarmsToMacroLog &&
            ((LoadRunFlag(g_RadiusOffsetAlarm) && g_RadiusCheckStop) || LoadRunFlag(g_PauseReasonCount))) {
            StoreRunFlag(g_PauseRequest, 1);
        }
        if (LoadRunFlag(g_StepDisplayWait)) {
            // The thread waits until the flag is cleared: the step is drawn first (the view repainted,
            // the blocks its cuts changed compiled from the rays), then the thread is released.
            MoveRunHold(RUN_HOLD_CUTTING, RUN_HOLD_STEP);
            if (!Minimised(frame) && !g_AlarmsToMacroLog) {
                DrawRunCells(frame, 0, 1, 0);
                MarkWorkStepForRebuild();  // the cuts since the last step are shown
                RepaintViewNow();
                WriteMovieFrameIfChanged();
            }
            MoveRunHold(RUN_HOLD_STEP, RUN_HOLD_CUTTING);
            StoreRunFlag(g_StepDisplayWait, 0);
            return;
        }
        if (LoadRunFlag(g_RunWaitingForGo)) {
            if (g_AlarmsToMacroLog || g_SilentMode) {
                // An unattended run never waits at a stop: the stop block is logged and the run goes on.
                if (g_MacroLog != nullptr) {
                    char place[300];
                    FormatRunPlace(place, sizeof place);
                    std::fprintf(g_MacroLog, "(%s) - STOP", place);
                    std::fflush(g_MacroLog);
                }
                StoreRunFlag(g_GoPromptBlink, 0);
                StoreRunFlag(g_RunWaitingForGo, 0);
                return;
            }
            MoveRunHold(RUN_HOLD_CUTTING, RUN_HOLD_STOP);  // the thread waits until GO or an abort releases it
            StopPollTimer(frame);
            if (!g_BlinkTimerOn) ShowRunStopped(frame);
            return;
        }
        if (!Minimised(frame) && g_PauseKey != 0 && IsUiKeyDown(g_PauseKey)) StoreRunFlag(g_PauseRequest, 1);
        return;
    }

    StopPollTimer(frame);
    if (g_SimulationThread != nullptr) {
        JoinThread(g_SimulationThread, nullptr);
        g_SimulationThread = nullptr;
    }
    MoveRunHold(RUN_HOLD_CUTTING, RUN_HOLD_NONE);  // the thread has returned (it was cutting, or aborting)
    ResetRunTimeModes();
    if (LoadRunFlag(g_AbortRequest)) {
        FinishCuttingRun(frame);
        RepaintView();
    } else {
        FinishEndedRun(frame);
    }
}

int ChooseRunAlarm()
{
    if (!g_ProgramStarted) RAISE_NC_ALARM(NC_ALARM_NO_START_CODE, 0);
    const CheckFlags& f = g_CheckFlags;
    if (!(g_ToolContactState == CONTACT_CHECK_FIRED || g_NcAlarmCode > 0 || g_OvertravelAxis >= 0 || f.limit)) return 0;
    if (f.taper && g_ArborCheck == 3) return 5;
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        if (f.pairs[i] && *kPartPairChecks[i].setting == CHECK_ALARM) return kPartPairChecks[i].alarm;
    }
    if (f.attachment && g_ArborCheck == 3) return 8;
    if (f.arbor && g_ArborCheck == 3) return 2;
    if (f.length && g_HeightCheck == 2) return 3;
    if (g_SpindleCheck >= CHECK_ALARM && g_CutInMove) {
        if (g_SpindleState == 0) return 9;
        if (g_SpindleState == 1 && g_SpindleCheckLimitsGiven &&
            (g_SpindleSpeed < g_SpindleCheckLimit1 || g_SpindleSpeed > g_SpindleCheckLimit2)) {
            return 10;
        }
    }
    if (f.chip && g_ChipWidthCheck == 2) return 4;
    if (g_OvertravelAxis >= 0) return 91;
    if (g_NcAlarmCode > 0) return 100 + g_NcAlarmCode;
    if (g_MotionKind == MOTION_RAPID && g_InterferenceCheck == 1) return 1;
    return g_AlarmPositionSaved ? 7 : 6;
}

namespace {

// A run that ran out of memory ends as an alarm does ("Memory over!", the same text in both languages,
// in a box or as the run's alarm in the macro log; a macro stops), and the request counts as not done.
// The work keeps what was cut.
void ReportRunOutOfMemory(WindowHandle frame)
{
    if (LoadRunFlag(g_MacroRunning)) StoreRunFlag(g_MacroBreakState, 2);
    NoteRequestOutcome(OUTCOME_FAILED);
    g_CheckFlags.limit = 0;
    g_ToolContactState = 0;
    OutputAlarmText(frame, g_AlarmsToMacroLog, g_NcFilePath, "Memory over!", "Memory over!");
    RestoreStartState();
    if (frame != nullptr) InvalidateUiWindow(frame, 1);
}

}  // namespace

void WaitUntilRunWoundDown()
{
    std::unique_lock<std::mutex> lock(s_RunEndMutex);
    s_RunEndChanged.wait(lock, [] { return s_RunWoundDown != 0; });
}

void FinishEndedRun(WindowHandle frame)
{
    // The run's thread has returned and been joined.
    assert(g_RunHold == RUN_HOLD_NONE && g_SimulationThread == nullptr);
    ClearRunSignals();
    DrawRunCells(frame, 1, 1, 1);
    DrawWorkExtentsAfterRun(frame);
    MarkWorkStepForRebuild();
    RepaintView();
    WriteMovieFrameOfView(frame);
    const int alarm = g_RunOutOfMemory ? 0 : ChooseRunAlarm();
    if (g_RunOutOfMemory) {
        CloseSubprogramLevels();
        ReportRunOutOfMemory(frame);
    } else if (alarm != 0) {
        if (LoadRunFlag(g_MacroRunning)) StoreRunFlag(g_MacroBreakState, 2);  // the macro stops here
        g_RunAlarmBeforeFirstMove = g_RunMoveCount == 0;
        g_CheckFlags.limit = 0;
        g_ToolContactState = 0;
        if (g_SoundOn && alarm >= 6 && alarm <= 7) PlaySoundEffect(SOUND_POKIN, 0);
        // Told while the sub-program levels stand: an alarm in one names its place there.
        ShowAlarm(frame, g_AlarmsToMacroLog, g_NcFilePath, alarm);
        CloseSubprogramLevels();
        RestoreStartState();
        if (frame != nullptr) InvalidateUiWindow(frame, 1);
    } else {
        RestoreOffsetsKeepingPosition();
    }
    CloseSubprogramLevels();
    ReportRunEnd(frame, alarm);
    WriteToolLengthResult();
    CloseToolLengthFile(frame);
    StoreRunFlag(g_RunMode, RUN_IDLE);
    EndRunCommon(frame);
    SetRunWoundDown(1);
}

void FinishCuttingRun(WindowHandle frame)
{
    // The run's thread has returned and been joined.
    assert(g_RunHold == RUN_HOLD_NONE && g_SimulationThread == nullptr);
    if (LoadRunFlag(g_MacroRunning)) StoreRunFlag(g_MacroBreakState, 1);  // an abort stops the macro
    CloseSubprogramLevels();
    StoreRunFlag(g_RunFinishing, 1);
    if (g_CmdBatchRun) g_ExitCodeOverride = -1;
    if (g_AlarmsToMacroLog) LogTerminationRequest(1);  // SIGTERM or SIGINT: said in the run's record
    CloseRunLists();
    StopBlinkTimer(frame);
    StopPollTimer(frame);
    // Key I exchanges the start positions with those the run was aborted at.
    CaptureCurrentPositions(&g_LastRunState);
    RestoreStartState();
    ResetInterpreterState();
    UpdateCurrentMachinePosition();
    MarkWorkStepForRebuild();  // the cuts since the last step shown
    RepaintView();
    WriteMovieFrameOfView(frame);
    DrawCell(frame, CELL_ESC, "\tESC", 0);
    if (g_NcFile != nullptr) {
        std::fclose(g_NcFile);
        g_NcFile = nullptr;
    }
    if (g_EditorOpen) EditorFollowRunLine(g_EditorKind, 1);  // the editor back at the program's start
    ClearRunSignals();
    if (!Minimised(frame)) {
        g_NcRowState = 1;
        DrawRunCells(frame, 1, 1, 1);
        DrawWorkExtentsAfterRun(frame);
    }
    WriteToolLengthResult();
    CloseToolLengthFile(frame);
    StoreRunFlag(g_RunMode, RUN_IDLE);
    g_RunEnded = 0;
    EndRunCommon(frame);
    g_SubprogramDepth = 0;
    StoreRunFlag(g_AbortRequest, 0);
    StoreRunFlag(g_RunFinishing, 0);
    SetRunWoundDown(1);
}

void ShowRunStopped(WindowHandle frame)
{
    StoreRunFlag(g_StopAtNextBlock, 1);
    g_NcRowState = 2;
    TakeCurrentBlockText();
    // The work and the axis values as the stop finds them (the steps since the last one shown too).
    DrawRunCells(frame, 1, 1, 0);
    DrawCell(frame, CELL_STOP_GO, "\tSTOP", 0);
    MarkWorkStepForRebuild();
    if (frame != nullptr) InvalidateUiWindow(frame, 1);
    RepaintView();
    WriteMovieFrameOfView(frame);
    StoreRunFlag(g_GoPromptBlink, 0);
    SetUiTimer(frame, TIMER_STOP_BLINK, 500);
    g_BlinkTimerOn = 1;
    UpdateStatusBar();
}

void OnStopBlinkTimer(WindowHandle frame)
{
    if (!g_BlinkTimerOn) return;
    // The save dialog keeps the focus while it is open.
    if (!Minimised(frame) && !g_SaveDialogOpen) SetUiFocus(frame);
    StoreRunFlag(g_GoPromptBlink, 1 - LoadRunFlag(g_GoPromptBlink));
    DrawRunCells(frame, 0, 0, 1);
    UpdateStatusBar();
}

void StartRunPolling()
{
    // GO releases a run held at its stop block, and nothing else.
    assert(g_RunHold == RUN_HOLD_STOP);
    WindowHandle frame = g_MainWindow;
    // The stop's reasons belong to the thread, which is held at the stop until it is released below.
    if (g_RunHold != RUN_HOLD_CUTTING) std::memset(g_StopReasonFlags, 0, sizeof g_StopReasonFlags);
    StoreRunFlag(g_PauseReasonCount, 0);
    StoreRunFlag(g_RadiusOffsetAlarm, 0);
    StopBlinkTimer(frame);
    DrawCell(frame, CELL_STOP_GO, "\tSTOP", SBT_POPOUT);
    DrawCell(frame, CELL_ESC, "\tESC", SBT_POPOUT);
    // The pause is withdrawn before the thread goes on, or its next stop test would stop it again.
    StoreRunFlag(g_PauseRequest, 0);
    StoreRunFlag(g_GoPromptBlink, 0);
    if (g_RunHold == RUN_HOLD_STOP) g_RunHold = RUN_HOLD_CUTTING;
    StoreRunFlag(g_RunWaitingForGo, 0);
    SetStatusBarText(3, "");
    SetStatusBarText(4, "");
    StartPollTimer(frame);
}

int IsRunStoppedAtBlock() { return g_RunHold == RUN_HOLD_STOP && LoadRunFlag(g_StopBlockPending); }

void AbortRun(WindowHandle frame)
{
    // An abort ends a run in any state but idle.
    assert(LoadRunFlag(g_RunMode) > RUN_IDLE);
    if (g_RunHold == RUN_HOLD_STOP) g_RunHold = RUN_HOLD_CUTTING;  // the thread goes on to its end
    StoreRunFlag(g_AbortRequest, 1);
    StoreRunFlag(g_RunWaitingForGo, 0);
    StoreRunFlag(g_GoPromptBlink, 0);
    // At a stop the poll is off: it is started again so that the end of the thread is seen.
    if (!g_RunPollTimerOn) StartPollTimer(frame);
}

void UpdateRunStatusBar()
{
    // The stop's reasons are the thread's: the UI thread reads them only while the thread is held (the
    // simulation thread, which also rewrites the status bar, reads its own).
    const int readable = !IsUiThread() || IsRunDataReadable();
    if (LoadRunFlag(g_StopBlockPending) && readable) {
        const char* stop = LoadRunFlag(g_RadiusOffsetAlarm)  ? "OFFSET ALARM"
                           : LoadRunFlag(g_PauseReasonCount) ? g_InterferenceKindsText
                           : g_EnglishUi                     ? "STOP"
                                                             : "停止";
        SetStatusBarText(3, stop);
        SetStatusBarText(4, LoadRunFlag(g_GoPromptBlink) ? "G or ESC" : "");
    } else {
        for (int part : {2, 3, 4}) SetStatusBarText(part, "");
    }
    char text[64];
    // The work offset index is the thread's while it cuts; it rewrites the bar itself when it changes.
    if (readable) {
        FormatWorkOffsetStatus(g_WorkOffsetIndex, g_DialectCode, text, sizeof text);
        SetStatusBarText(5, text);
        // The modes are the thread's too: it rewrites the bar when one changes.
        FormatMachiningModeStatus(text, sizeof text);
        SetStatusBarText(6, text);
    }
    FormatDisplayStatus(text, sizeof text);
    SetStatusBarText(8, text);
    char basic[96];
    FormatBasicModelStatus(basic, sizeof basic);
    SetStatusBarText(7, basic);
    char macro[MACRO_STATUS_SIZE];
    FormatMacroStatus(g_MainWindow == nullptr || IsUiWindowMinimised(g_MainWindow), macro, sizeof macro);
    SetStatusBarText(9, macro);
}

void FormatMacroStatus(int minimised, char* out, int size)
{
    const size_t n = static_cast<size_t>(size);
    out[0] = '\0';
    char line[MACRO_LINE_SIZE];
    if (LoadRunFlag(g_MacroRunning)) {
        CopyMacroLine(line, sizeof line);
        std::snprintf(out, n, "%s%s", g_EnglishUi ? "Runnning MAC:" : "マクロ実行中:", line);
    } else if (!minimised && LoadRunFlag(g_MacroBreakState) > 0) {
        CopyMacroLine(line, sizeof line);
        std::snprintf(out, n, "%s%s", g_EnglishUi ? "Break Macro:" : "マクロ中断:", line);
        StoreRunFlag(g_MacroBreakState, 0);
    } else if (!minimised && LoadRunFlag(g_MacroCompleted)) {
        std::snprintf(out, n, "%s", g_EnglishUi ? "Complete Macro" : "マクロ正常終了");
        StoreRunFlag(g_MacroCompleted, 0);
    }
}

void FormatWorkOffsetStatus(int index, int dialect, char* out, int size)
{
    const size_t n = static_cast<size_t>(size);
    if (index == 0)
        std::snprintf(out, n, "%s", g_EnglishUi ? "No Workpiece" : "座標系なし");
    else if (dialect != 0)
        std::snprintf(out, n, g_EnglishUi ? "Workpiece%d" : "座標系%d", index);
    else if (index < 7)
        std::snprintf(out, n, g_EnglishUi ? "Workpiece(G5%d)" : "座標系(G5%d)", index + 3);
    else
        std::snprintf(out, n, g_EnglishUi ? "Workpiece(P%d)" : "座標系(P%d)", index - 6);
}

void FormatMachiningModeStatus(char* out, int size)
{
    const size_t n = static_cast<size_t>(size);
    const char* english = "Normal";
    const char* japanese = "通常加工モード";
    if (g_ToolCentreMode == 1) {
        english = g_DialectSiemens ? "TCL(AXIS-ROT)" : "TCL TYPE1";
        japanese = g_DialectSiemens ? "先端点制御(AXIS-ROT)" : "先端点制御タイプ1";
    } else if (g_ToolCentreMode == 2 && g_DialectSiemens && !g_OrientationByAngles) {
        english = "TCL(VECTOR)";
        japanese = "先端点制御(VECTOR)";
    } else if (g_ToolCentreMode == 2 && g_DialectSiemens && g_OrientationAngleKind >= 0 &&
               g_OrientationAngleKind <= 2) {
        static const char* const kEnglish[3] = {"TCL(EULER)", "TCL(RPY)", "TCL(RPY2)"};
        static const char* const kJapanese[3] = {"先端点制御(EULER)", "先端点制御(RPY)", "先端点制御(RPY2)"};
        english = kEnglish[g_OrientationAngleKind];
        japanese = kJapanese[g_OrientationAngleKind];
    } else if (g_ToolCentreMode == 2) {
        english = "TCL TYPE2";
        japanese = "先端点制御タイプ2";
    } else if (g_RotaryFollowMode) {
        english = "Work Plane";
        japanese = "傾斜面加工";
    } else if (g_OffsetApplyMode > 0 && g_DialectOsp) {
        const int rotated = g_CoordinateRotationState != 0;
        english = rotated ? "Angle Hosei(Rot)" : "Angle Hosei";
        japanese = rotated ? "旋回補正(回転)" : "旋回補正";
    } else if (g_CoordinateRotationState) {
        english = "Coordinate Rotation";
        japanese = g_DialectOsp ? "傾斜加工" : "3次元座標変換";
    } else if (g_PolarInterpolationOn) {
        english = "Polar Coordinate";
        japanese = g_DialectOsp ? "座標変換(G137)" : "極座標補間";
    } else if (g_CylindricalInterpolationOn && g_CylindricalAxisPlane == 0) {
        english = "Cylindrical(Z-C)";
        japanese = g_DialectOsp ? "側面創成加工(内面選択)" : "円筒補間(ZC)";
    } else if (g_CylindricalInterpolationOn) {
        english = "Cylindrical(C-Z)";
        japanese = g_DialectOsp ? "側面創成加工(外面選択)" : "円筒補間(CZ)";
    }
    std::snprintf(out, n, "%s", g_EnglishUi ? english : japanese);
}

void FormatDisplayStatus(char* out, int size)
{
    const char* move = g_TableMovedAxisCount == 0 ? "|" : g_ViewFollowsTableMove ? "[" : " ";
    const char* rotation = g_MachineKind == MACHINE_HEAD ? "|" : g_ViewFollowsTableRotation ? "]" : " ";
    std::snprintf(out, static_cast<size_t>(size), "%s%s%s%s", g_EnglishUi ? "Disp" : "描画", move,
                  g_Perspective ? "◎" : "○", rotation);
}

int IsRunInProgress()
{
    return LoadRunFlag(g_RunMode) != RUN_IDLE || g_SimulationThread != nullptr || LoadRunFlag(g_RunFinishing);
}

int IsCommandRefusedDuringRun(int id)
{
    if (!IsRunInProgress()) return 0;
    // The commands of the menus a run greys: NC data, work, setting files, colours, movie settings.
    static const int kNeverDuringRun[] = {IDM_SELECT_NC_DATA,
                                          IDM_SELECT_NC_DATA_AND_DEFINE_STOCK,
                                          IDM_VERIFICATION_REPORT,
                                          IDM_LOAD_WORK,
                                          IDM_SAVE_WORK,
                                          IDM_DEFINE_WORK_BY_TWO_POINTS,
                                          IDM_DEFINE_WORK_FROM_ORIGIN,
                                          IDM_DEFINE_CYLINDER_WORK,
                                          138,
                                          IDM_DELETE_DISABLE_ENABLE_WORK,
                                          IDM_OFFSET_WORK,
                                          IDM_ROTATE_WORK,
                                          IDM_MOVE_WORK,
                                          IDM_XYZ_VALUE_CUT,
                                          IDM_PAINT_ALL,
                                          IDM_STRIP_PAINT,
                                          IDM_STRIP_PEN_COLOUR,
                                          IDM_BASIC_MODEL,
                                          IDM_DIFFERENCE_PAINTING,
                                          IDM_LOAD_VICE_MODEL,
                                          IDM_TOOL_TABLE_FILE,
                                          IDM_CONTROLLER_FILE,
                                          IDM_MACHINE_FILE,
                                          IDM_MACHINE_CHECK_SETTINGS,
                                          208,
                                          IDM_COLOURS,
                                          IDM_MOVIE_SETTINGS};
    // The control point and the work coordinates are the run's until it ends (its end puts them back),
    // and the work coordinate table's OK resets the interpreter.
    static const int kNotBeforeTheEnd[] = {154, IDM_WORK_COORDINATE_SYSTEMS};
    // Values the thread reads as it cuts: changed only while it is held at a stop.
    static const int kAtStopOnly[] = {IDM_RADIUS_OFFSETS,         IDM_LENGTH_OFFSETS,     IDM_OPTIONAL_BLOCK_SKIP,
                                      IDM_CUTTING_CHECK_SETTINGS, IDM_TOOL_CENTRE_NORMAL, IDM_TOOL_CENTRE_FORCED_1,
                                      IDM_TOOL_CENTRE_FORCED_2,   IDM_REAL_ROTARY_MOTION, IDM_REAL_RAPID_MOTION};
    for (int never : kNeverDuringRun) {
        if (id == never) return 1;
    }
    for (int notBeforeTheEnd : kNotBeforeTheEnd) {
        if (id == notBeforeTheEnd) return 1;
    }
    for (int atStop : kAtStopOnly) {
        if (id == atStop) return g_RunHold != RUN_HOLD_STOP;
    }
    return 0;
}

void ShowRefusedDuringRun()
{
    // Status bar part 0 lies under the run's progress bar: the refusal is a box of its own.
    ShowUiMessageBox(g_MainWindow, g_EnglishUi ? "Not available while cutting" : "切削中は実行できません", "QUMBRA5000",
                     MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

namespace {

int IsSimulationThreadDone(void*)
{
    int code = 0;
    return !GetThreadExitCode(g_SimulationThread, &code) || code != kThreadStillActive;
}

}  // namespace

void EndRunForClose(WindowHandle frame)
{
    if (g_SimulationThread == nullptr) return;
    AbortRun(frame);
    // The thread sees the abort at its next sub-step, block or wait; a send it is making to the frame
    // (a panel or tool-panel repaint) is served meanwhile.
    WaitServingSends(IsSimulationThreadDone, nullptr, 0xFFFFFFFFu);
    OnRunPollTimer(frame);  // joins the thread and winds the aborted run down
}
