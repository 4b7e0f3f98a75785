// The state of the macro that runs: its flags, its current line and the line's number.
#include "app/macro_state.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "app/command_line.h"

RunFlag g_MacroRunning{0};
RunFlag g_MacroBreakState{0};
RunFlag g_MacroCompleted{0};
char g_MacroLine[512] = "";

namespace {

// The macro thread writes the line while the UI thread may be drawing the status bar.
std::mutex s_MacroLineLock;

// The line of the macro file being carried out (counted from 1), 0 before the first.
std::atomic<int> s_MacroLineNumber{0};

}  // namespace

void SetMacroLine(const char* line)
{
    std::lock_guard<std::mutex> guard(s_MacroLineLock);
    std::snprintf(g_MacroLine, sizeof g_MacroLine, "%s", line != nullptr ? line : "");
}

void CopyMacroLine(char* out, int size)
{
    if (size <= 0) return;
    std::lock_guard<std::mutex> guard(s_MacroLineLock);
    std::snprintf(out, static_cast<size_t>(size), "%s", g_MacroLine);
}

void SetMacroLineNumber(int number) { s_MacroLineNumber = number; }

int GetMacroLineNumber() { return s_MacroLineNumber; }

int FormatMacroPosition(char* out, int size)
{
    const int number = s_MacroLineNumber;
    if (number <= 0 || g_MacroFilePath[0] == '\0' || size <= 0) return 0;
    std::snprintf(out, static_cast<size_t>(size), "%s(%d)", g_MacroFilePath, number);
    return 1;
}
