// The macro log "qumbra.log": an append-mode record of what batch runs did, one record per line. A
// record starts with the local time and a text (normally the NC or work file path); the alarms of a
// batch run append "(line) - text" to it and a line end closes it. Everything is written only when
// the log opened. A record waits in memory until its line end and then reaches the file with one
// append (OpenLineAppendFile), so that programs sharing a log never mix their records.
#pragma once

extern char g_MacroLogPath[300];  // g_LogFolder joined with "qumbra.log"

// Opens g_MacroLog for appending (creating a missing log folder, one level); none when it cannot be
// opened. An open log stays as it is.
void OpenMacroLog();
// Starts a record: "YYYY/MM/DD hh:mm:ss：text" without a line end. A record still open is ended first.
void WriteMacroLogLine(const char* text);
// Ends the record that is open with its line end; nothing when none is open (so no blank lines).
void EndMacroLogRecord();
// Opens the log, writes a whole record "time：text - message" with its line end (ending an open record
// first) and closes the log again unless it was open before. Returns 1; 0 when the log could not take
// the record, which is then written to standard error as "qumbra: text - message" (after the one line
// that says the log is lost), so that the step it tells of is not lost with it.
int WriteMacroLogRecord(const char* text, const char* message);
// The same with the message in the interface's language.
int WriteMacroLogMessage(const char* text, const char* english, const char* japanese);
// Ends an open record and closes the log (g_MacroLog none).
void CloseMacroLog();
