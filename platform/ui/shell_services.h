// Services of the application shell that the core subsystems use: the message pump during long
// work, the abort key, and the shell's program-wide flags. The shell owns these variables.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/ui/run_flags.h"
#include "platform/ui/ui_types.h"

extern int g_PumpMessagesInLoops;     // 1 when long loops may call PumpMessagesDuringWork (UI thread)
extern int g_EnglishUi;               // non-zero: English texts; 0: Japanese (set at start-up)
extern int g_SilentMode;              // 1 in batch runs without user interface
extern int g_SuppressResultListOpen;  // 1 while a command-line or macro run request asks that the run's
                                      // result lists are not opened with the shell
extern int g_FileNamePreset;          // 1 when the next command's file name is already set
extern int g_WindowsVersionCode;      // operating-system code (1 selects "RBUTTONDOWN" for MOVE SWITCH)
extern WindowHandle g_MainWindow;     // frame window; owner of progress and message boxes
extern WindowHandle g_StatusBarWindow;
extern char g_ProgramCaption[64];  // caption of the program's message boxes

extern int g_PumpDispatchAllowed;  // 1: the pump of long work paints and sizes windows; 0: it only serves
                                   // cross-thread calls (set by the shell at start-up, UI thread)

// The pump of long work (UI thread): at most once every 3000 ms it serves cross-thread calls, paints
// and sizes the windows and shows the wait cursor. Clicks, keys, commands, close and quit requests
// stay queued for the main loop, so a click cannot start a second load or exit in the middle of one.
// The run's flags, its states and the hand-overs between the two threads: platform/ui/run_flags.h.
extern int g_AlarmsToMacroLog;           // 1: the alarms of this run go to the macro log (batch request)
extern FILE* g_MacroLog;                 // the open macro log, none when no macro runs (shell)
extern WindowHandle g_ToolPanelWindow;   // the tool panel window (frame), none when not made
extern WindowHandle g_CommandMenuPanel;  // the command menu panel window (frame), none when not made

// At most once every 3000 ms handles one pending window message of the UI thread.
void PumpMessagesDuringWork();
// The same with the clock reading given (milliseconds); returns 1 when it pumped.
int PumpMessagesDuringWorkAt(uint64_t now);
// The pump, then the wait cursor again when more than 3000 ms have passed since its last refresh.
void PumpMessagesAndBusyCursor();
int PumpMessagesAndBusyCursorAt(uint64_t now);  // returns 1 when the cursor was refreshed
// 1 while the pump is handling messages (a paint then must not end the progress of the work).
int IsPumpingDuringWork();
// Brackets work during which the pump must not run (UI thread; they nest): the view's paint, whose
// list compilation calls the pump, and which a nested paint or a served cross-thread command (a run
// started, the work replaced) would break. Inside, the pump only refreshes the wait cursor.
void SuspendPumpDuringWork();
void ResumePumpDuringWork();
// Forgets the pump's time stamps (tests).
void ResetPumpTimes();
// 1 when the abort key (g_AbortKey) is held down while the frame is the foreground window.
int IsAbortKeyDown();
// Sets the text of a status-bar part (the loaders write part 0).
void SetStatusBarText(int part, const char* text);
// Rewrites the status bar parts (through g_UpdateStatusBarHook, which the frame installs).
void UpdateStatusBar();
// Hooks of the three calls above, installed by the event core and the frame; null: the call does
// nothing (g_PumpOneMessageHook, below, is the event core's).
extern int (*g_AbortKeyHook)();
extern void (*g_StatusBarTextHook)(int part, const char* text);
extern void (*g_UpdateStatusBarHook)();
// One message of the event core, served by PumpOneMessage; the event core installs it when it starts
// (UI thread) and removes it when it stops.
extern void (*g_PumpOneMessageHook)();
