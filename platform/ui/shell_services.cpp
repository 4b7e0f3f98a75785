// Default shell services, valid with no display: the pump and the abort key do nothing until the
// event core and the frame install their hooks.
#include "platform/ui/shell_services.h"
#include "platform/os/clock.h"
#include "platform/ui/cursor_clipboard.h"

// Holds the shell's program-wide flags and the run flags, all starting idle, and the default
// services: the pump, throttled to one message per 3000 ms and guarded against re-entry and
// suspension; the wait cursor on its own 3000 ms interval; and abort-key and status-bar calls
// forwarded to hooks that stay null until installed.
int g_PumpMessagesInLoops = 0;
int g_EnglishUi = 0;
int g_SilentMode = 0;
int g_SuppressResultListOpen = 0;
RunFlag g_RunMode{0};
int g_FileNamePreset = 0;
int g_WindowsVersionCode = 0;
WindowHandle g_MainWindow = nullptr;
WindowHandle g_StatusBarWindow = nullptr;
char g_ProgramCaption[64] = "QUMBRA5000";
RunFlag g_StopAtNextBlock{0};
RunFlag g_PauseRequest{0};
RunFlag g_AbortRequest{0};
RunFlag g_RunWaitingForGo{0};
RunFlag g_GoPromptBlink{0};
RunFlag g_StepDisplayWait{0};
RunFlag g_StepDisplayRequest{0};
RunFlag g_RunFinishing{0};
RunFlag g_NcRowRequest{0};
RunFlag g_RunInSubprogram{0};
int g_RunHold = RUN_HOLD_NONE;
int g_AlarmsToMacroLog = 0;
FILE* g_MacroLog = nullptr;
WindowHandle g_ToolPanelWindow = nullptr;
WindowHandle g_CommandMenuPanel = nullptr;
RunFlag g_RepaintState{0};
RunFlag g_ToolDialogRefresh{0};

int g_PumpDispatchAllowed = 1;

namespace {
const uint64_t kPumpIntervalMs = 3000;
uint64_t s_LastPumpTime = 0;
uint64_t s_LastBusyCursorTime = 0;
int s_Pumping = 0;
int s_PumpSuspended = 0;
}  // namespace

int (*g_AbortKeyHook)() = nullptr;  // installed by the frame
void (*g_StatusBarTextHook)(int, const char*) = nullptr;
void (*g_UpdateStatusBarHook)() = nullptr;

void PumpMessagesDuringWork() { PumpMessagesDuringWorkAt(GetTickCountMs()); }

int PumpMessagesDuringWorkAt(uint64_t now)
{
    // Unsigned subtraction: with the stamp at 0 after ResetPumpTimes, a call at now 3001 pumps and
    // one at 3000 does not; a clock reading below the stamp wraps to a huge difference and pumps.
    if (now - s_LastPumpTime <= kPumpIntervalMs) return 0;
    s_LastPumpTime = now;  // before dispatching: a paint that pumps again returns at once
    // Returns 1 even when nothing was dispatched: the interval is spent, so a nested or suspended
    // call does not retry until 3000 ms later.
    if (s_Pumping || s_PumpSuspended > 0 || g_PumpOneMessageHook == nullptr) return 1;
    s_Pumping = 1;
    g_PumpOneMessageHook();
    s_Pumping = 0;
    return 1;
}

void PumpMessagesAndBusyCursor() { PumpMessagesAndBusyCursorAt(GetTickCountMs()); }

int PumpMessagesAndBusyCursorAt(uint64_t now)
{
    PumpMessagesDuringWorkAt(now);
    // The cursor keeps its own stamp, so it is refreshed even while the pump is suspended or
    // re-entered.
    if (now - s_LastBusyCursorTime <= kPumpIntervalMs) return 0;
    SetUiCursor(IDC_WAIT);
    s_LastBusyCursorTime = now;
    return 1;
}

int IsPumpingDuringWork() { return s_Pumping; }

void SuspendPumpDuringWork() { ++s_PumpSuspended; }

void ResumePumpDuringWork()
{
    // An unmatched resume leaves the count at 0 rather than letting it go negative.
    if (s_PumpSuspended > 0) --s_PumpSuspended;
}

void ResetPumpTimes()
{
    s_LastPumpTime = 0;
    s_LastBusyCursorTime = 0;
}

int IsAbortKeyDown() { return g_AbortKeyHook != nullptr ? g_AbortKeyHook() : 0; }

void SetStatusBarText(int part, const char* text)
{
    if (g_StatusBarTextHook != nullptr) g_StatusBarTextHook(part, text);
}

void UpdateStatusBar()
{
    if (g_UpdateStatusBarHook != nullptr) g_UpdateStatusBarHook();
}
