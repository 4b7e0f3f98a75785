// The state of the macro that runs, for the status bar's macro part, the run's end and the records
// that name the macro's line. The macro thread writes it (RunMacroFile, macro_file.h); any thread reads
// it through the flags' accessors and the calls below.
#pragma once
#include "platform/ui/run_flags.h"

extern RunFlag g_MacroRunning;     // 1 from the opening of a macro file to its end (macro thread)
extern RunFlag g_MacroBreakState;  // a run the macro started ended on an alarm (2) or was aborted (1)
extern RunFlag g_MacroCompleted;   // 1 after a macro ended without a break, until the status bar showed it
// The macro thread sets the line it carries out (kept to MACRO_LINE_SIZE - 1 bytes, macro_language.h);
// the status bar copies it (out: size bytes). Any thread.
void SetMacroLine(const char* line);
void CopyMacroLine(char* out, int size);

// The line of the macro file being carried out (counted from 1), 0 before the first. The macro thread
// sets it; any thread reads it through FormatMacroPosition.
void SetMacroLineNumber(int number);
// "file(line)" of the macro line being carried out, or the last one when the macro ended (out: size
// bytes, cut to fit): 1, or 0 when no macro line was read. Any thread.
constexpr int MACRO_POSITION_SIZE = 300;
int FormatMacroPosition(char* out, int size);
