// The macro keywords and their handlers: a trimmed macro line carried out as the menu command, key or
// window command a user would give (docs/reference.md lists the keywords). Macro thread; a handler that
// only sets values the frame owns runs on the UI thread while the macro thread waits for it.
#pragma once
#include <cstdint>
#include <string>

// The text of the index-th macro keyword, in the order they are tried ("#" first); null past the last.
const char* GetMacroKeyword(int index);
// Carries out one trimmed macro line as the macro thread does; 0 when the macro is to stop (EXIT). A
// line refused for its argument or value is a step not done (macro_arguments.h), after which the macro
// thread carries out no further line.
int CarryOutMacroLine(const char* line);
// 1 when a macro line can be carried out as written: it is CONTINUE, or it begins with a keyword as a
// whole word followed by what the keyword takes (the line's end, a blank or tab before its argument, "("
// before a pitch list, SILENT after CUT(RESULT)). A line that only begins with a keyword's letters
// ("EXITING", "UNDOALL", "CUT(RESULT)x") or holds text after a keyword that takes none ("UNDO 3") is no
// command.
int IsMacroCommandLine(const char* line);
// For a line that begins with a keyword's letters but is no command: 1, and what the keyword needs
// after it, in English and Japanese ("UNDO takes nothing after it"); 0 for any other line.
int ExplainNoMacroCommand(const char* line, std::string* english, std::string* japanese);
// 1 when the line is CONTINUE, the word alone (compared without regard to case): a macro goes on after
// a run that ended on an alarm or was aborted.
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
