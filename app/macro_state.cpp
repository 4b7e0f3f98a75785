// The state of the macro that runs: its flags, its current line and the line's number.
#include "app/macro_state.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "app/command_line.h"
#include "app/macro_language.h"

RunFlag g_MacroRunning{0};
RunFlag g_MacroBreakState{0};
RunFlag g_MacroCompleted{0};
namespace {

// The current macro line.
char s_MacroLine[MACRO_LINE_SIZE] = "";

// The macro thread writes the line while the UI thread may be drawing the status bar.
std::mutex s_MacroLineLock;

// The line of the macro file being carried out (counted from 1), 0 before the first.
std::atomic<int> s_MacroLineNumber{0};

}  // namespace

void SetMacroLine(const char* line)
{
    std::lock_guard<std::mutex> guard(s_MacroLineLock);
    std::snprintf(s_MacroLine, sizeof s_MacroLine, "%s", line != nullptr ? line : "");
}

void CopyMacroLine(char* out, int size)
{
    if (size <= 0) return;
    std::lock_guard<std::mutex> guard(s_MacroLineLock);
    std::snprintf(out, static_cast<size_t>(size), "%s", s_MacroLine);
}

void SetMacroLineNumber(int number) { s_MacroLineNumber = number; }

int FormatMacroPosition(char* out, int size)
{
    const int number = s_MacroLineNumber;
    if (number <= 0 || g_MacroFilePath[0] == '\0' || size <= 0) return 0;
    std::snprintf(out, static_cast<size_t>(size), "%s(%d)", g_MacroFilePath, number);
    return 1;
}
