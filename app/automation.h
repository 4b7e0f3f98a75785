// The automation thread that carries out the command-line requests (a macro file named on the command
// line runs on it through RunMacroFile, macro_file.h), and the state of the macro that runs. What the
// requests came to is kept here and becomes the program's exit code.
#pragma once
#include "platform/ui/run_flags.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/ui_types.h"

// Posted to the frame when a command-line batch has finished (the frame then waits for the thread).
constexpr unsigned WM_AUTOMATION_FINISHED = WM_USER;

// The automation thread's procedure (argument unused; result 0).
int RunStartupAutomation(void* argument);

// The macro that runs, for the status bar's macro part and the run's end.
extern RunFlag g_MacroRunning;     // 1 from the opening of a macro file to its end (macro thread)
extern RunFlag g_MacroBreakState;  // a run the macro started ended on an alarm (2) or was aborted (1)
extern RunFlag g_MacroCompleted;   // 1 after a macro ended without a break, until the status bar showed it
extern char g_MacroLine[512];      // the current macro line (only through the two calls below)
// The macro thread sets the line it carries out; the status bar copies it (out: size bytes). Any thread.
void SetMacroLine(const char* line);
void CopyMacroLine(char* out, int size);

// What the steps the command line or a macro asked for came to. Batch users build on it: it is the
// program's exit code (an abort of a batch run with the abort key exits -1 instead).
enum RequestOutcome {
    OUTCOME_CLEAN = 0,   // every requested step was done and raised no alarm
    OUTCOME_ALARMS = 1,  // done, with alarms (they are in the macro log in batch runs)
    OUTCOME_FAILED = 2   // a requested step could not be done (input missing or unreadable, ...)
};
// Keeps the worse of the outcome so far and outcome. It counts only while requests are carried out
// (between BeginRequests and EndRequests): what a user does in the window later changes nothing.
// Any thread.
void NoteRequestOutcome(int outcome);
int GetRequestOutcome();
// The span in which requests are carried out: the start-up checks and the automation and macro
// threads. Spans may nest.
void BeginRequests();
void EndRequests();
// Back to no outcome and no span (tests).
void ResetRequestOutcome();

// 1 when nobody answers message boxes (a silent or batch run): messages go to the macro log.
int IsRunUnattended();
// Says in the macro log, once, that SIGTERM or SIGINT ended the requests ("Aborted by SIGTERM."): as
// the aborted run's entry "(NC line) - ..." while its record is open (toRunRecord), else as a record
// of its own naming the NC program. Nothing while no signal came.
void LogTerminationRequest(int toRunRecord);
// A request that could not be done: noted as OUTCOME_FAILED and, in an unattended run, a record of the
// macro log "path - message" in the interface's language, else a message box with the path as its text
// and the message as its caption.
void ReportFailedRequest(WindowHandle owner, const char* path, const char* english, const char* japanese);
// The same for a file name longer than the path it is meant for ("The file name is too long."): it is
// refused whole, since a shorter name would be another file.
void ReportNameTooLong(WindowHandle owner, const char* name);
