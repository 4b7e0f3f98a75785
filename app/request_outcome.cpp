// What the requests came to (the worst outcome of the steps carried out while requests run) and the
// reports of steps that could not be done.
#include "app/request_outcome.h"

#include <atomic>
#include <cstdio>

#include "app/command_line.h"
#include "app/macro_log.h"
#include "app/macro_state.h"
#include "platform/os/termination.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/alarms.h"
#include "simulation/run_state.h"

namespace {

std::atomic<int> s_Outcome{OUTCOME_CLEAN};
std::atomic<int> s_RequestDepth{0};
std::atomic<int> s_TerminationLogged{0};

}  // namespace

void NoteRequestOutcome(int outcome)
{
    if (s_RequestDepth <= 0) return;
    int seen = s_Outcome;
    while (outcome > seen && !s_Outcome.compare_exchange_weak(seen, outcome)) {}
}

int GetRequestOutcome() { return s_Outcome; }

void BeginRequests() { ++s_RequestDepth; }

void EndRequests() { --s_RequestDepth; }

void ResetRequestOutcome()
{
    s_Outcome = OUTCOME_CLEAN;
    s_RequestDepth = 0;
    s_TerminationLogged = 0;
}

int IsRunUnattended() { return g_SilentMode || g_CmdBatchRun || g_CmdRunMode >= 5 || g_CmdReportMode >= 5; }

void LogTerminationRequest(int toRunRecord)
{
    if (GetTerminationSignal() == 0 || (toRunRecord && g_MacroLog == nullptr)) return;
    if (s_TerminationLogged.exchange(1)) return;
    char text[96];
    std::snprintf(text, sizeof text, g_EnglishUi ? "Aborted by %s." : "%sにより中止しました",
                  GetTerminationSignalName());
    if (toRunRecord) {
        char place[300];
        FormatRunPlace(place, sizeof place);
        std::fprintf(g_MacroLog, "(%s) - %s", place, text);
        std::fflush(g_MacroLog);
        return;
    }
    // The record names what the request ended: the macro line being carried out, else the NC program,
    // the work or the file to save.
    char macro[MACRO_POSITION_SIZE];
    const char* name = FormatMacroPosition(macro, sizeof macro) ? macro
                       : g_NcFilePath[0] != '\0'                ? g_NcFilePath
                       : g_WorkFilePath[0] != '\0'              ? g_WorkFilePath
                                                                : g_WorkSavePath;
    WriteMacroLogRecord(name, text);
}

void ReportFailedRequest(WindowHandle owner, const char* path, const char* english, const char* japanese)
{
    NoteRequestOutcome(OUTCOME_FAILED);
    if (IsRunUnattended()) {
        WriteMacroLogMessage(path, english, japanese);
    } else {
        ShowUiMessageBox(owner, path, g_EnglishUi ? english : japanese, MB_TOPMOST);
    }
}

void ReportNameTooLong(WindowHandle owner, const char* name)
{
    ReportFailedRequest(owner, name, "The file name is too long.", "ファイル名が長すぎます");
}
