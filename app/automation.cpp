// The automation thread of the command line: it carries out the requests of the command line by
// sending the frame the same menu commands a user would choose, waits for the frame to wind a run down,
// and ends a batch by posting WM_AUTOMATION_FINISHED. Every step that fails stops the requests after
// it; the outcome of the steps is the program's exit code.
#include "app/automation.h"

#include "app/command_line.h"
#include "app/difference_paint_command.h"
#include "app/macro_file.h"
#include "app/macro_log.h"
#include "app/painting_commands.h"
#include "app/request_outcome.h"
#include "app/run_control.h"
#include "app/startup.h"
#include "app/work_save_commands.h"
#include "app/macro_state.h"
#include "platform/os/paths.h"
#include "platform/os/termination.h"
#include "platform/ui/event_core.h"
#include "resources/menu_command_ids.h"
#include "simulation/run_state.h"
#include "simulation/simulation_thread.h"

namespace {

intptr_t Send(int command, intptr_t argument = 0)
{
    return SendUiMessage(g_MainWindow, WM_COMMAND, static_cast<uintptr_t>(command), argument);
}

// Goes on the moment the frame has wound the run down (none started: at once).
void WaitForRun() { WaitUntilRunWoundDown(); }

int Failed() { return GetRequestOutcome() >= OUTCOME_FAILED; }

// The end of the requests: a batch or silent run ends the program, as does a request to end it
// (SIGTERM, SIGINT: its record closes the log); a window stays for the user, and a last send hands the
// frame what the requests wrote after their last command (the given files' flags cleared, the log
// closed) before a command the user chooses reads it.
void Finish(int endProgram)
{
    if (GetTerminationSignal() != 0) {
        if (IsRunUnattended()) LogTerminationRequest(0);
        endProgram = 1;
    }
    CloseMacroLog();
    if (endProgram)
        PostUiMessage(g_MainWindow, WM_AUTOMATION_FINISHED, 0, 0);
    else
        SendUiMessage(g_MainWindow, WM_NULL, 0, 0);
}

// A save the command line asked for; none once the program was asked to end.
void SendSaveRequest()
{
    if (g_CmdSaveWork <= 0 || GetTerminationSignal() != 0) return;
    const int kind = g_CmdSaveWork;
    g_CmdSaveWork = 0;
    Send(IDM_SAVE_WORK, kind);  // the save command reports and notes its own failure
}

// The save after a run: none when the run ended on an alarm before its first move, since its work is
// no cut result and must not replace the file the user has.
void SendSaveAfterRun()
{
    if (g_CmdSaveWork > 0 && g_RunAlarmBeforeFirstMove) {
        g_CmdSaveWork = 0;
        ReportFailedRequest(g_MainWindow, g_WorkSavePath,
                            "The cutting raised an alarm before its first move: the work is not saved.",
                            "最初の移動の前にアラームが出たため被切削材を保存しません");
        return;
    }
    SendSaveRequest();
}

// Step snapshots the run could not save (its record names them) are saves not done; the work itself
// was saved as asked before this is noted.
void NoteUnsavedSnapshots()
{
    if (GetUnsavedSnapshotCount() > 0) NoteRequestOutcome(OUTCOME_FAILED);
}

// Sends a run command; 0 when the run did not start (a missing NC program has been reported by the
// command, anything else is reported here; none starts once the program was asked to end).
int StartRun(int command)
{
    if (GetTerminationSignal() != 0) return 0;
    if (Send(command) != 0) return 1;
    if (DoesFileExist(g_NcFilePath)) {
        ReportFailedRequest(g_MainWindow, g_NcFilePath, "The cutting could not be started.",
                            "切削を開始できませんでした");
    } else {
        NoteRequestOutcome(OUTCOME_FAILED);
    }
    return 0;
}

// The verification report (32773) when the NC program raised no alarm; quiet: its quiet form.
void SendReport(int quiet)
{
    if (g_NcAlarmCode == 0) Send(IDM_VERIFICATION_REPORT, quiet);
}

// Work edits are asked for with a work, a save and no NC program. An edit that is not built yet
// leaves the work neither edited nor saved, and the request is reported as not done.
void RefuseWorkEdit()
{
    g_CmdMoveWork = g_CmdRotateWork = g_CmdPaint = g_CmdStripPen = g_CmdDifference = 0;
    g_CmdSaveWork = 0;
    ReportFailedRequest(g_MainWindow, g_WorkFilePath, "This work edit cannot be carried out yet.",
                        "この被切削材の編集はまだ実行できません");
}

// The first edit asked for, on the loaded work, then the save. The move and the rotation run without
// their dialogs (the command line made the run silent) on the stored vector, axis and angle; a shift
// by nothing saves the work as it is, an edit that could not be carried out saves nothing.
void CarryOutWorkEdit()
{
    int command = 0;
    if (g_CmdMoveWork) {
        command = IDM_MOVE_WORK;
    } else if (g_CmdRotateWork) {
        command = IDM_ROTATE_WORK;
    } else {
        RefuseWorkEdit();
        return;
    }
    g_CmdMoveWork = g_CmdRotateWork = 0;
    const int noMove = command == IDM_MOVE_WORK && g_MoveWorkVector[0] == 0.0 && g_MoveWorkVector[1] == 0.0 &&
                       g_MoveWorkVector[2] == 0.0;
    if (!noMove && Send(command, 1) != 1) {
        g_CmdSaveWork = 0;
        ReportFailedRequest(g_MainWindow, g_WorkFilePath, "The work could not be edited.",
                            "被切削材を編集できませんでした");
        return;
    }
    SendSaveRequest();
}

// An NC data alarm ends a batch run before the cut: a save it asked for is not done.
void RefuseSaveAfterAlarm()
{
    if (g_CmdSaveWork <= 0) return;
    g_CmdSaveWork = 0;
    ReportFailedRequest(g_MainWindow, g_WorkSavePath, "The work is not saved: the NC data raised an alarm.",
                        "NCデータのアラームのため被切削材を保存しません");
}

int CarryOutRequests()
{
    const int runMode = g_CmdRunMode;
    const int batch = runMode >= CMD_RUN_BATCH;
    const int anyEdit = g_CmdMoveWork || g_CmdRotateWork;
    if (Failed() || GetTerminationSignal() != 0) return 1;  // refused at start-up, or asked to end
    if (anyEdit) {
        Send(IDM_LOAD_WORK);
        g_CmdWorkGiven = 0;
        if (!Failed()) CarryOutWorkEdit();
        return 1;
    }
    // A command-line paint or strip: the work, the step, then the save (none when the step was not done).
    if (g_CmdPaint || g_CmdStripPen) {
        if (RunCommandLinePaint() == 1) {
            SendSaveRequest();
        } else {
            g_CmdSaveWork = 0;
            NoteRequestOutcome(OUTCOME_FAILED);
        }
        return 1;
    }
    // A command-line difference painting: the work, the painting, then the save (none when not painted).
    if (g_CmdDifference) {
        if (RunCommandLineDifference() == 1) {
            SendSaveRequest();
        } else {
            g_CmdSaveWork = 0;
            NoteRequestOutcome(OUTCOME_FAILED);
        }
        return 1;
    }
    if (g_CmdWorkGiven == 1) {
        Send(IDM_LOAD_WORK);
        if (Failed()) return batch || g_SilentMode;
    }
    if (GetTerminationSignal() != 0) return 1;  // asked to end: no further step
    if (g_CmdNcGiven) {
        const int stock = (!g_CmdWorkGiven && g_CmdSaveWork > 0 && runMode == 0) || (!g_CmdNoAutoStock && runMode > 0);
        Send(stock ? IDM_SELECT_NC_DATA_AND_DEFINE_STOCK : IDM_SELECT_NC_DATA);
        if (Failed()) return batch || g_SilentMode || g_CmdReportMode > 4;
        if ((runMode > 4 || g_CmdReportMode > 4) && g_NcAlarmCode > 0) {
            RefuseSaveAfterAlarm();
            return 1;
        }
    }
    g_CmdWorkGiven = 0;
    g_CmdNcGiven = 0;
    if (g_CmdReportMode > 0 && !g_CmdReportAfterCut) {
        SendReport(runMode >= 5 || g_CmdReportMode >= 5 || g_CmdQuietResults);
        if (runMode == CMD_RUN_NONE && g_CmdReportMode >= 5) return 1;
        if (runMode > 4 && g_NcAlarmCode > 0) {
            RefuseSaveAfterAlarm();
            return 1;
        }
        g_CmdReportMode = 0;
        if (Failed()) return batch || g_SilentMode;
    }
    if (runMode >= CMD_RUN_REAL && runMode <= CMD_RUN_RESULT) {
        if (!StartRun(RUN_COMMAND_REAL + runMode - CMD_RUN_REAL)) return g_SilentMode;
        WaitForRun();
        if (g_CmdReportMode > 0 && !g_RunOutOfMemory) SendReport(g_CmdQuietResults);
        g_CmdReportMode = g_CmdReportAfterCut = 0;
        // A run that ran out of memory leaves whole rays: the work as it stands is saved as asked.
        if (!Failed() || g_RunOutOfMemory) SendSaveAfterRun();
        NoteUnsavedSnapshots();
        g_CmdQuietResults = 0;
        return g_SilentMode;
    }
    if (batch) {
        if (!StartRun(RUN_COMMAND_RESULT)) return 1;
        WaitForRun();
        EndMacroLogRecord();  // the run's record ends before any record of the steps after it
        // A run that ran out of memory leaves whole rays: the work as it stands is saved as asked.
        if (g_ExitCodeOverride == -1 || (Failed() && !g_RunOutOfMemory)) return 1;
        if (g_CmdReportMode > 0 && !g_RunOutOfMemory) SendReport(1);
        g_CmdReportMode = g_CmdReportAfterCut = 0;
        if (!Failed() || g_RunOutOfMemory) SendSaveAfterRun();
        NoteUnsavedSnapshots();
        return 1;
    }
    if (g_CmdSaveWork > 0) {
        SendSaveRequest();
        return 1;
    }
    g_CmdQuietResults = 0;
    return g_SilentMode;
}

// The save of -O beside a macro, once the macro is done: the macro's own SAVE_WORK lines name their
// files, so the command line's file and kind were put aside before it ran. A macro that stopped early
// (an alarm, a refused line, an abort) or a step of it that failed leaves the work unsaved: the file the
// user has is not replaced by a work the macro did not finish, and the record says so.
void SaveAfterMacro(int kind, const char* path, int extensionAdded)
{
    if (GetTerminationSignal() != 0 || g_ExitCodeOverride == -1) return;  // the abort's record tells it
    if (LoadRunFlag(g_MacroBreakState) != 0 || Failed()) {
        ReportFailedRequest(g_MainWindow, path, "The work is not saved: the macro did not run to its end.",
                            "マクロが最後まで実行されなかったため被切削材を保存しません");
        return;
    }
    CopyPath(path, g_WorkSavePath, static_cast<int>(sizeof g_WorkSavePath));
    g_WorkSaveExtensionAdded = extensionAdded;
    g_CmdSaveWork = kind;
    SendSaveRequest();
}

}  // namespace

int RunStartupAutomation(void*)
{
    BeginRequests();
    if (g_CmdMacroGiven) {
        g_CmdMacroGiven = 0;
        const int saveKind = g_CmdSaveWork;
        char savePath[sizeof g_WorkSavePath];
        CopyPath(g_WorkSavePath, savePath, static_cast<int>(sizeof savePath));
        const int extensionAdded = g_WorkSaveExtensionAdded;
        g_CmdSaveWork = 0;
        RunMacroFile(nullptr);
        if (saveKind > 0) SaveAfterMacro(saveKind, savePath, extensionAdded);
        EndRequests();
        // A window stays open for the user unless the macro ended it; a silent or batch run (-X5, -X6
        // with the macro) has nobody to end it.
        if (g_SilentMode || g_CmdBatchRun || GetTerminationSignal() != 0) Finish(1);
        return 0;
    }
    const int endProgram = CarryOutRequests();
    // A save the line asked for that a step before it left undone (a report that could not be written,
    // a load or a run that failed) is named: no -O file may go missing without a word.
    if (g_CmdSaveWork > 0 && Failed() && GetTerminationSignal() == 0 && g_ExitCodeOverride != -1) {
        g_CmdSaveWork = 0;
        ReportFailedRequest(g_MainWindow, g_WorkSavePath, "The work is not saved: a step before the save was not done.",
                            "保存の前の手順が行えなかったため被切削材を保存しません");
    }
    EndRequests();
    Finish(endProgram);
    return 0;
}
