// The simulation thread: run set-up, the block loop with its stop test, block display, tool changes
// and per-step snapshots, the blocks settled before the move, the move and the end of the run.
#include "simulation/simulation_thread.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_line_reader.h"
#include "nc/radius_compensation.h"
#include "nc/reader_plugin.h"
#include "nc/stop_blocks.h"
#include "nc/subprograms.h"
#include "nc/tool_change_route.h"
#include "nc/unread_text.h"
#include "platform/os/paths.h"
#include "platform/ui/event_core.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "simulation/block_step.h"
#include "simulation/checks/check_flags.h"
#include "simulation/checks/mounted_tools.h"
#include "simulation/kernel/cutting.h"
#include "simulation/reports/limit_log.h"
#include "simulation/move_stepping.h"
#include "simulation/run_display.h"
#include "simulation/run_state.h"
#include "simulation/reports/tool_length_results.h"
#include "simulation/tool_switch_lock.h"
#include "simulation/reports/warning_file.h"
#include "work_model/dexel/dexel_intervals.h"
#include "platform/os/files.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"

double g_RunStartAxes[5] = {};
SavedMachineState g_LastRunState = {-1, {{0.0}}, {{0.0}}, {{0.0}}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}};
int g_RunEnded = 0;
int g_AlarmPositionSaved = 0;
int g_PreviousTool = 0;
char g_CurrentBlockText[256] = "";
int g_CurrentBlockLine = 0;
char g_WorkSavePath[kPathSize] = "";
RunFlag g_RealCutDisplayMove{0};
int g_RapidCheckActive = 0;
double g_RotaryRadii[2] = {1.0, 1.0};
double g_PrevRotaryRadii[2] = {1.0, 1.0};
double g_StepLength = 0.0;

int g_LastMoveStepCount = 0;
int g_StepsSinceShown = 0;
int g_ShowEveryMoveEnd = 0;
char g_RunEndMessage[256] = "";
int g_RunRefusedTool = -1;
int g_RunOutOfMemory = 0;
int g_RunMoveCount = 0;
void (*g_RunCutStepHook)(const RunCutStep* step) = nullptr;

namespace {

// What a pass of the block loop leads to.
enum PassOutcome {
    PASS_NEXT = 0,    // the next block
    PASS_END_RUN = 1  // the run ends
};

// Per-step snapshots of this run that could not be saved: their count, the first one's name and NC line.
int s_UnsavedSnapshotCount = 0;
char s_FirstUnsavedSnapshot[kPathSize] = "";
int s_FirstUnsavedSnapshotLine = 0;

// The name of the refused tool when the program called it by a name no tool has (empty otherwise).
char s_RefusedToolName[UNKNOWN_TOOL_NAME_SIZE] = "";

void NoteUnsavedSnapshot(const char* name)
{
    if (s_UnsavedSnapshotCount++ > 0) return;
    std::snprintf(s_FirstUnsavedSnapshot, sizeof s_FirstUnsavedSnapshot, "%s", name);
    s_FirstUnsavedSnapshotLine = g_NcLineNumber;
}

int IsBetweenBlocks()
{
    return g_StepQueueCount == 0 && g_NormalAxisQueueCount == 0 && g_WireTaperQueueCount == 0 &&
           g_LookaheadCount == 0 && g_ReferenceReturnPhase != 1;
}

// The block just fetched becomes the NC row's block. The row is drawn at once, but in cut-and-show-result
// mode only when the run poll asked for it (once per poll tick); the block is taken in every mode, so
// that the row drawn at the run's end shows the last line read, as after a real run. A fetch that read
// no line of the NC file (its end, or a sub-program file's) leaves the row on the block taken last;
// every line read ends with its line feed. A reader plug-in's records are shown without the line buffer.
void ShowCurrentBlock()
{
    if (g_ActiveReaderPlugin < 0 && g_NcLineBuffer[0] == '\0') return;
    g_NcRowState = 2;
    g_LevelLineNumber = CurrentLineCounter();
    g_CurrentBlockLine = g_LevelLineNumber;
    size_t length = std::strlen(g_NcLineBuffer);
    while (length > 0 && (g_NcLineBuffer[length - 1] == '\n' || g_NcLineBuffer[length - 1] == '\r')) --length;
    if (length > sizeof g_CurrentBlockText - 1) length = sizeof g_CurrentBlockText - 1;
    std::memcpy(g_CurrentBlockText, g_NcLineBuffer, length);
    g_CurrentBlockText[length] = '\0';
    if (LoadRunFlag(g_RunMode) >= RUN_CUT_AND_SHOW_RESULT && !LoadRunFlag(g_RealCutDisplayMove)) {
        if (!LoadRunFlag(g_NcRowRequest)) return;
        StoreRunFlag(g_NcRowRequest, 0);
    }
    if (IsFrameMinimised()) return;
    BeginPanelDraw(g_MainWindow);
    DrawRunNcBlockRow();
    EndPanelDraw(g_MainWindow);
}

// GO given (g_RunWaitingForGo lowered by the frame) or an abort asked for.
int IsGoGiven() { return !LoadRunFlag(g_RunWaitingForGo) || LoadRunFlag(g_AbortRequest); }

// Waits at a stop block until GO; 0 when an abort ended the wait (or came before it). The UI thread may
// read the run's data while the thread waits here (it sees g_RunWaitingForGo and holds on until it
// clears it). An abort clears g_RunWaitingForGo too, after raising g_AbortRequest: the request is
// read after the wait, so an abort is never taken for GO. The thread lowers its own signals when an
// abort ends the wait, so none of them outlasts the run.
int WaitForGo()
{
    if (LoadRunFlag(g_AbortRequest)) return 0;
    // The last stop's signal was lowered (by GO, an abort or this thread) before the run went on.
    assert(!LoadRunFlag(g_RunWaitingForGo));
    EndRunToolUse();
    StoreRunFlag(g_GoPromptBlink, 1);
    StoreRunFlag(g_RunWaitingForGo, 1);
    g_StepsSinceShown = 0;  // the frame shows the work as the stop finds it
    if (g_RunHandOverNotice != nullptr) g_RunHandOverNotice();
    WaitForRunFlags(IsGoGiven);
    const int resumed = !LoadRunFlag(g_AbortRequest);
    if (!resumed) {
        StoreRunFlag(g_RunWaitingForGo, 0);
        StoreRunFlag(g_GoPromptBlink, 0);
    }
    BeginRunToolUse();
    return resumed;
}

// Whether the block row is drawn for the block just fetched.
int ShowsCurrentBlock()
{
    return !(LoadRunFlag(g_RunMode) >= RUN_CUT_AND_SHOW_RESULT && !LoadRunFlag(g_RealCutDisplayMove)) &&
           !IsFrameMinimised();
}

// One pass of the block loop. Sub-steps of earlier moves may wait for their cut (RunMoveInPass):
// the block is read and interpreted ahead of them, and they are cut and checked before anything
// else of the block could change what is cut, show something or read their results.
int RunBlockPass(NcMotion* motion)
{
    int fetched = 0;
    const int stopTestDue = LoadRunFlag(g_PauseRequest) || (LoadRunFlag(g_StopMode) != 0 && IsBetweenBlocks());
    if (!(LoadRunFlag(g_StopBlockPending) || !stopTestDue)) CutWaitingSubSteps();
    if (LoadRunFlag(g_StopBlockPending) || !stopTestDue) {
        FetchNextMotion(motion);
        fetched = 1;
    } else if (g_ToolChangeRouteSteps >= 1) {
        FetchNextMotion(motion);  // the next step of the route
    } else if (ReadNextNcLine()) {
        StoreRunFlag(g_StopBlockPending, 1);
        if (IsProgramStopBlock(g_NcLineBuffer)) {
            ShowCurrentBlock();
            if (!WaitForGo()) return PASS_END_RUN;
            StoreRunFlag(g_StopAtNextBlock, 0);
            return PASS_NEXT;
        }
        FetchNextMotion(motion);
        fetched = 1;
    } else if (g_NcRunState < NC_RUN_FINISHED && g_NcAlarmCode == 0) {
        // No line is left: the fetch ends the input (and hands out what the look-ahead still holds).
        FetchNextMotion(motion);
        fetched = 1;
    }
    if (SubStepsWaitForCut() &&
        (g_NcAlarmCode > 0 || (fetched && ShowsCurrentBlock()) || SubStepsWaitWithOtherKernelValues() ||
         (!IsFrameMinimised() && g_ShowToolPanel && LoadRunFlag(g_RepaintState) == 2) ||
         (motion->programStarted && !motion->eorBlock && (BlockChangesTool(*motion) || !IsPlainMoveBlock(*motion))))) {
        CutWaitingSubSteps();
    }
    if (fetched) {
        StoreRunFlag(g_RunInSubprogram, g_SubprogramDepth > 0 ? 1 : 0);
        ShowCurrentBlock();
    }
    if (g_NcAlarmCode > 0) {
        g_RunEnded = 1;
        return PASS_END_RUN;
    }
    if (!IsFrameMinimised() && g_ShowToolPanel && LoadRunFlag(g_RepaintState) == 2) RepaintToolPanel();
    if (!motion->programStarted || motion->eorBlock) return PASS_NEXT;
    MovePlan plan;
    const int step = TakeBlockStep(BLOCK_DRIVER_RUN, motion, &plan);
    if (step == BLOCK_STEP_SETTLED) return PASS_NEXT;
    if (step == BLOCK_STEP_MOVE || step == BLOCK_STEP_NURBS) ++g_RunMoveCount;
    return RunMoveInPass(plan, step) == MOVE_END_RUN ? PASS_END_RUN : PASS_NEXT;
}

void BeginRun()
{
    g_RotaryRadii[0] = g_RotaryRadii[1] = 1.0;
    g_PrevRotaryRadii[0] = g_PrevRotaryRadii[1] = 1.0;
    ClearToolMeasureResult();
    StoreRunFlag(g_RealCutDisplayMove, 0);
    g_ToolContactState = CONTACT_CUTTING;
    g_ReportedInterferenceCode = 0;
    g_TaperInterferenceCode = 0;
    g_RunEnded = 0;
    g_AlarmPositionSaved = 0;
    g_OvertravelAxis = -1;
    g_LastRedrawLine = 0;
    g_LastMoveStepCount = 0;
    g_StepsSinceShown = 0;
    g_ShowEveryMoveEnd = g_MovieOptions > 0 && (g_MovieFrameEachBlock || g_MovieFrameOnAxisChange);
    g_RunEndMessage[0] = '\0';
    g_RunRefusedTool = -1;
    g_RunOutOfMemory = 0;
    g_RunMoveCount = 0;
    s_UnsavedSnapshotCount = 0;
    ClearCutRunValues();
    ClearMountedToolResults();
    g_MachineStepCount = 0;
    std::memset(g_StepCutMarks, 0, sizeof g_StepCutMarks);
    std::memset(g_StepToolNumbers, 0, sizeof g_StepToolNumbers);

    if (g_RunFromMemory) IndexNcFile();
    ResetInterpreterState();
    UpdateCurrentMachinePosition();
    PlanFromMachinePosition();
    NoteRunStartPosition();
    for (int a = 0; a < 5; ++a) g_RunStartAxes[a] = g_MachinePosition.axis[a];
    g_StepToolNumbers[0] = g_SpindleToolNumber;

    g_LimitLogFile = nullptr;
    OpenToolLimitLog(g_SpindleToolNumber);

    if (!OpenNcInput()) g_NcRunState = NC_RUN_FINISHED;  // ends as at the end of the input
}

// The warning file for what a run could not do, opened whatever the warning level (the result is
// incomplete); null when it cannot be created. Its count starts as when the warning writer opens it.
FILE* OpenRunWarningFile()
{
    if (g_WarningFile == nullptr) OpenWarningFile();
    if (g_WarningFile == nullptr) {
        char path[WARNING_FILE_PATH_SIZE];
        MakeWarningFilePath(g_NcFilePath, path);
        g_WarningFile = OpenFile(path, "w");
        std::memcpy(g_WarningFilePath, path, sizeof path);
        g_WarningFileLost = g_WarningFile == nullptr;  // the frame names the list at the run's end
        if (g_WarningFile == nullptr) return nullptr;
        g_WarningCount = 0;
        std::fputs("<<< WARNING INFORMATION >>>\n-----------\n", g_WarningFile);
    }
    return g_WarningFile;
}

// Rays the kernel could not update: one warning-file line for the run and the count in the end message.
void ReportUnstoredRays()
{
    if (g_UnstoredRayCount <= 0) return;
    const int line = g_FirstUnstoredRayLine < 0 ? -g_FirstUnstoredRayLine : g_FirstUnstoredRayLine;
    std::snprintf(g_RunEndMessage, sizeof g_RunEndMessage,
                  g_EnglishUi ? "%d rays could not take the cut (more than %d ends) and keep material; first at line %d"
                              : "%d本の線で切削できませんでした(端点%d個超過、材料が残ります)。最初は%d行目",
                  g_UnstoredRayCount, static_cast<int>(DEXEL_MAX_ENDS), line);
    FILE* file = OpenRunWarningFile();
    if (file == nullptr) return;
    std::fprintf(file, "%d:* %d rays could not take the cut (more than %d ends) *\n\n", line, g_UnstoredRayCount,
                 static_cast<int>(DEXEL_MAX_ENDS));
    std::fflush(file);
    ++g_WarningCount;
}

// Per-step snapshots that could not be saved, once for the run: a warning-file line, the end message
// (unless another one is there) and, when the run's alarms go to the macro log, an entry in the run's
// record there.
void ReportUnsavedSnapshots()
{
    if (s_UnsavedSnapshotCount <= 0) return;
    char text[sizeof g_RunEndMessage];
    std::snprintf(text, sizeof text,
                  g_EnglishUi ? "%d work snapshot(s) could not be saved; the first: %.180s"
                              : "工程ごとのワークを%d件保存できませんでした。最初: %.180s",
                  s_UnsavedSnapshotCount, s_FirstUnsavedSnapshot);
    // Said once: in the run's record of the macro log, or else as the run's end message.
    if (!g_AlarmsToMacroLog && g_RunEndMessage[0] == '\0') {
        std::snprintf(g_RunEndMessage, sizeof g_RunEndMessage, "%s", text);
    }
    if (g_AlarmsToMacroLog && g_MacroLog != nullptr) {
        std::fprintf(g_MacroLog, "(%d) - %s", s_FirstUnsavedSnapshotLine, text);
        std::fflush(g_MacroLog);
    }
    FILE* file = OpenRunWarningFile();
    if (file == nullptr) return;
    std::fprintf(file, "%d:* %d work snapshot(s) could not be saved; the first: %s *\n\n", s_FirstUnsavedSnapshotLine,
                 s_UnsavedSnapshotCount, s_FirstUnsavedSnapshot);
    std::fflush(file);
    ++g_WarningCount;
}

// Text of the program the dialect stepped over unread, each kind once: a warning-file entry, and an
// entry in the run's record of the macro log when the run's alarms go there; in a window the end
// message names the first (unless another one is there). The frame counts the run as one with alarms.
void ReportUnreadTexts()
{
    if (g_UnreadTextCount <= 0) return;
    FILE* file = OpenRunWarningFile();
    char english[UNREAD_TEXT_SIZE + 64], shown[UNREAD_TEXT_SIZE + 96];
    for (int k = 0; k < g_UnreadTextCount; ++k) {
        const UnreadTextRecord& record = g_UnreadTexts[k];
        FormatUnreadText(record, 1, english, sizeof english);
        if (file != nullptr) {
            std::fprintf(file, "%d:* %s *\n\n", record.line, english);
            ++g_WarningCount;
        }
        if (g_AlarmsToMacroLog && g_MacroLog != nullptr) {
            std::fprintf(g_MacroLog, "(%d) - %s", record.line,
                         FormatUnreadText(record, g_EnglishUi, shown, sizeof shown));
        }
    }
    if (g_UnreadTextDropped > 0) {
        if (file != nullptr) std::fprintf(file, "* %d more kinds of text were not read *\n\n", g_UnreadTextDropped);
        if (g_AlarmsToMacroLog && g_MacroLog != nullptr) {
            std::fprintf(
                g_MacroLog,
                g_EnglishUi ? " - %d more kinds of text were not read" : " - 読めない記述がほかに%d種類あります",
                g_UnreadTextDropped);
        }
    }
    if (file != nullptr) std::fflush(file);
    if (g_AlarmsToMacroLog && g_MacroLog != nullptr) std::fflush(g_MacroLog);
    if (!g_AlarmsToMacroLog && g_RunEndMessage[0] == '\0') {
        const UnreadTextRecord& first = g_UnreadTexts[0];
        FormatUnreadText(first, g_EnglishUi, shown, sizeof shown);
        std::snprintf(g_RunEndMessage, sizeof g_RunEndMessage,
                      g_EnglishUi
                          ? "The program was not read whole; line %d: %s (the warning file lists every kind)"
                          : "プログラムを全部は読めませんでした。%d行目: %s（種類ごとに警告ファイルに記録しました）",
                      first.line, shown);
    }
}

// D memories the radius compensation took as 0 because the controller does not define them, each
// once: a warning-file entry, an entry in the run's record of the macro log when the run's alarms go
// there, and in a window the end message (unless another one is there). The frame counts the run as
// one with alarms: the program was not cut with the offsets it names.
void ReportUndefinedRadiusOffsets()
{
    if (g_UndefinedRadiusOffsetCount <= 0) return;
    FILE* file = OpenRunWarningFile();
    char english[96], shown[128];
    for (int k = 0; k < g_UndefinedRadiusOffsetCount; ++k) {
        const UndefinedRadiusOffset& record = g_UndefinedRadiusOffsets[k];
        FormatUndefinedRadiusOffset(record, 1, english, sizeof english);
        if (file != nullptr) {
            std::fprintf(file, "%d:* %s *\n\n", record.line, english);
            ++g_WarningCount;
        }
        if (g_AlarmsToMacroLog && g_MacroLog != nullptr) {
            std::fprintf(g_MacroLog, "(%d) - %s", record.line,
                         FormatUndefinedRadiusOffset(record, g_EnglishUi, shown, sizeof shown));
        }
    }
    if (file != nullptr) std::fflush(file);
    if (g_AlarmsToMacroLog && g_MacroLog != nullptr) std::fflush(g_MacroLog);
    if (!g_AlarmsToMacroLog && g_RunEndMessage[0] == '\0') {
        const UndefinedRadiusOffset& first = g_UndefinedRadiusOffsets[0];
        std::snprintf(g_RunEndMessage, sizeof g_RunEndMessage, g_EnglishUi ? "Line %d: %s" : "%d行目: %s", first.line,
                      FormatUndefinedRadiusOffset(first, g_EnglishUi, shown, sizeof shown));
    }
}

// Arcs the tool ran inside out while the controller's reverse-arc alarm is off: a warning-file entry
// and an entry in the run's record of the macro log for each (the first ones, and how many more), and
// in a window the end message (unless another one is there). The frame counts the run as one with
// alarms: the cutter gouged the contour the program describes.
void ReportReversedArcs()
{
    if (g_ReversedArcCount <= 0) return;
    FILE* file = OpenRunWarningFile();
    char english[256], shown[256];
    const int kept = g_ReversedArcCount < REVERSED_ARC_RECORDS ? g_ReversedArcCount : REVERSED_ARC_RECORDS;
    for (int k = 0; k < kept; ++k) {
        const ReversedArc& record = g_ReversedArcs[k];
        FormatReversedArc(record, 1, english, sizeof english);
        if (file != nullptr) {
            std::fprintf(file, "%d:* %s *\n\n", record.line, english);
            ++g_WarningCount;
        }
        if (g_AlarmsToMacroLog && g_MacroLog != nullptr) {
            std::fprintf(g_MacroLog, "(%d) - %s", record.line,
                         FormatReversedArc(record, g_EnglishUi, shown, sizeof shown));
        }
    }
    if (g_ReversedArcCount > kept && g_AlarmsToMacroLog && g_MacroLog != nullptr) {
        std::fprintf(g_MacroLog, g_EnglishUi ? " - %d more reversed arcs" : " - 反転した円弧がほかに%d個あります",
                     g_ReversedArcCount - kept);
    }
    if (file != nullptr) std::fflush(file);
    if (g_AlarmsToMacroLog && g_MacroLog != nullptr) std::fflush(g_MacroLog);
    if (!g_AlarmsToMacroLog && g_RunEndMessage[0] == '\0') {
        const ReversedArc& first = g_ReversedArcs[0];
        std::snprintf(g_RunEndMessage, sizeof g_RunEndMessage, g_EnglishUi ? "Line %d: %s" : "%d行目: %s", first.line,
                      FormatReversedArc(first, g_EnglishUi, shown, sizeof shown));
    }
}

void EndRun()
{
    CutWaitingSubSteps();
    CloseNcInput(1);
    if (CutRanOutOfMemory()) {
        // The work keeps what was cut; the kernel's working lists go, so that a save has the memory.
        g_RunOutOfMemory = 1;
        ReleaseCuttingDataOfWork(&g_WorkModels[g_CurrentWorkIndex]);
        return;
    }
    SavePerStepSnapshot();
    ReportUnstoredRays();
    ReportUnsavedSnapshots();
    ReportUnreadTexts();
    ReportUndefinedRadiusOffsets();
    ReportReversedArcs();
    if (g_RunRefusedTool >= 0 && IsToolEntryRefused(g_RunRefusedTool)) {
        // The run could not do what it was asked: this message goes before any other.
        std::snprintf(g_RunEndMessage, sizeof g_RunEndMessage,
                      g_EnglishUi ? "Tool %d cannot cut: the tool table refused its entry"
                                  : "工具%dは工具テーブルの定義が使えないため切削できません",
                      g_RunRefusedTool);
    } else if (g_RunRefusedTool >= 0 && g_RunEndMessage[0] == '\0') {
        if (s_RefusedToolName[0] != '\0') {
            std::snprintf(g_RunEndMessage, sizeof g_RunEndMessage,
                          g_EnglishUi ? "Tool \"%s\" is not defined in the tool table"
                                      : "工具\"%s\"は工具テーブルに定義されていません",
                          s_RefusedToolName);
        } else {
            std::snprintf(
                g_RunEndMessage, sizeof g_RunEndMessage,
                g_EnglishUi ? "Tool %d is not defined in the tool table" : "工具%dは工具テーブルに定義されていません",
                g_RunRefusedTool);
        }
    }
}

// The run's thread holds the works from its start until it returns (the UI thread joins it after).
struct WorksHeldByRun {
    WorksHeldByRun() { TakeWorksForThisThread(); }
    ~WorksHeldByRun() { LetWorksGo(); }
    WorksHeldByRun(const WorksHeldByRun&) = delete;
    WorksHeldByRun& operator=(const WorksHeldByRun&) = delete;
};

// An allocation that fails on the thread outside the kernel (the interpreter's or the stepping's
// working lists) ends the run as the kernel's failures do; the work stays whole.
int RunThreadProcedure(void* argument)
{
    const WorksHeldByRun held;
    try {
        return RunSimulationThread(argument);
    } catch (const std::exception&) {}
    NoteCutOutOfMemory();
    try {
        EndRun();
    } catch (const std::exception&) {
        CloseNcInput(1);
        g_RunOutOfMemory = 1;
    }
    EndOtherToolsCheck();
    EndRunToolUse();
    return 0;
}

}  // namespace

void RepaintToolPanel()
{
    if (IsFrameMinimised() || !g_ShowToolPanel || g_ToolPanelWindow == nullptr) return;
    StoreRunFlag(g_RepaintState, 1);
    SendUiMessage(g_ToolPanelWindow, WM_PAINT, 0, 0);
}

void SetStepTool()
{
    if (g_MachineStepCount >= 0 && g_MachineStepCount < MACHINING_STEP_SLOTS) {
        g_StepToolNumbers[g_MachineStepCount] = g_SpindleToolNumber;
    }
}

// The snapshot of the step that ends: numbered from 1 with its tool, only when it removed material.
void SavePerStepSnapshot()
{
    if (!g_SnapshotPerStep) return;
    const int k = g_MachineStepCount;
    if (k < 0 || k >= MACHINING_STEP_SLOTS) return;
    if (k == 0 && !g_StepCutMarks[0]) return;
    if (k + 1 >= MACHINING_STEP_SLOTS) return;  // every step slot is used: later steps share the last
    g_MachineStepCount = k + 1;
    if (!g_StepCutMarks[k]) return;
    // The step's own name: the save target of the command line or a macro (g_WorkSavePath, which the UI
    // thread owns) is never changed by a run.
    char name[kPathSize];
    const int written =
        std::snprintf(name, sizeof name, "%s_%03d_T%03d.DME", g_SnapshotBaseName, k + 1, g_StepToolNumbers[k]);
    if (written < 0 || written >= static_cast<int>(sizeof name)) {
        NoteUnsavedSnapshot(g_SnapshotBaseName);  // a name that does not fit is not cut short into another's
        return;
    }
    if (SaveWorkModel(&g_WorkModels[g_CurrentWorkIndex], name, 0, g_ExportInWorkCoordinates, g_WorkCoordRotated,
                      g_ActiveWorkInverseRotation, g_ActiveWorkOrigin) != 1) {
        NoteUnsavedSnapshot(name);
    }
}

void NoteRefusedTool(int tool)
{
    if (g_RunRefusedTool >= 0) return;
    g_RunRefusedTool = tool;
    // A tool called by a name no tool has is named as the program wrote it.
    std::snprintf(s_RefusedToolName, sizeof s_RefusedToolName, "%s", tool == 0 ? g_UnknownToolName : "");
}

int RunSimulationThread(void*)
{
    BeginRunToolUse();
    BeginRun();
    OpenRunMovie();
    // The run's block: what the interpreter handed out last, as the block step and the cut read it.
    NcMotion motion = {};
    while (g_NcRunState < NC_RUN_FINISHED) {
        // A cut that ran out of memory ends the run after its block.
        if (RunBlockPass(&motion) == PASS_END_RUN || CutRanOutOfMemory()) break;
    }
    EndRun();
    EndRunToolUse();
    // The cut's working lists are let go before the thread hands the work back (the run's end is
    // joined before a save or the next run starts).
    ReleaseCutWorkingLists();
    return 0;
}

int GetUnsavedSnapshotCount() { return s_UnsavedSnapshotCount; }

RunFlag g_SimulationThreadEnded{0};

namespace {

int RunThreadToItsEnd(void* argument)
{
    const int result = RunThreadProcedure(argument);
    StoreRunFlag(g_SimulationThreadEnded, 1);
    if (g_RunHandOverNotice != nullptr) g_RunHandOverNotice();
    return result;
}

}  // namespace

ThreadHandle StartSimulationThread(void (*notice)())
{
    StoreRunFlag(g_SimulationThreadEnded, 0);
    // Set before the thread starts (its start hands it over), read on the thread.
    g_RunHandOverNotice = notice;
    ThreadHandle thread = StartThread(RunThreadToItsEnd, nullptr, 1);
    if (thread == nullptr) return nullptr;
    SetThreadBelowNormalPriority(thread);
    ResumeThread(thread);
    return thread;
}
