// What the steps the command line or a macro asked for came to, and how a step that could not be done
// is reported: a record of the macro log in an unattended run, else a message box. The outcome becomes
// the program's exit code.
#pragma once
#include "platform/ui/ui_constants.h"
#include "platform/ui/ui_types.h"

// Posted to the frame when the requests of a batch have finished (the frame then waits for the
// automation thread and ends the program).
constexpr unsigned WM_AUTOMATION_FINISHED = WM_USER;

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
