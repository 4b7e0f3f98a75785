// The macro keywords and their handlers: a trimmed macro line carried out as the menu command, key or
// window command a user would give (docs/reference.md lists the keywords). Macro thread; a handler that
// only sets values the frame owns runs on the UI thread while the macro thread waits for it.
#pragma once
#include <cstdint>

// The text of the index-th macro keyword, in the order they are tried ("#" first); null past the last.
const char* GetMacroKeyword(int index);
// Carries out one trimmed macro line as the macro thread does; 0 when the macro is to stop (EXIT). A
// line refused for its argument or value is a step not done (macro_arguments.h), after which the macro
// thread carries out no further line.
int CarryOutMacroLine(const char* line);
// 1 when a macro line can be carried out as written: it begins with a keyword or is CONTINUE.
int IsMacroCommandLine(const char* line);
// 1 when the line is CONTINUE (compared without regard to case): a macro goes on after a run that
// ended on an alarm or was aborted.
int IsContinueLine(const char* line);
// A macro starts afresh: what the steps of an earlier macro could not do, and where its last cut wrote,
// are forgotten.
void BeginMacroSteps();
// 1 when the last cut of the macro wrote its record and alarms to the macro log (a batch or minimised
// cut): the lines a stop after it leaves undone are told there too.
int DidMacroCutWriteToLog();
// Sends the frame a menu command as the macro line being carried out (a command the frame refuses while
// a run goes on refuses the line): the frame's answer, 0 when refused.
intptr_t SendMacroCommand(int command);
// The status bar redrawn on the UI thread (it reads the run's values), unless the frame is minimised.
void RefreshMacroStatusBar();
