// An editor library for the tests: every call is written as one line into its log, which QBTESTEDITORLOG
// hands out ("FINDWINDOW <path>", "TOP <kind> <line>", "DOWN <line>", "DOWN2 <progress>", "JUMP <line>",
// "JUMP2 <offset>", "EXIT <kind>"). Its editor shows every file except those whose path holds
// "NOWINDOW". Built twice: with DOWN and JUMP, and with DOWN2 and JUMP2 (QB_TEST_EDITOR_2).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#define QB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string s_Log;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    char line[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    s_Log += line;
    s_Log += '\n';
}

}  // namespace

QB_EXPORT void QBEDITORFINDWINDOW(const char* path, int* open)
{
    Log("FINDWINDOW %s", path);
    *open = std::strstr(path, "NOWINDOW") == nullptr ? 1 : 0;
}
QB_EXPORT void QBEDITORTOP(int kind, int line) { Log("TOP %d %d", kind, line); }
QB_EXPORT void QBEDITOREXIT(int kind) { Log("EXIT %d", kind); }
#ifdef QB_TEST_EDITOR_2
QB_EXPORT void QBEDITORDOWN2(int* progress) { Log("DOWN2 %d", *progress); }
QB_EXPORT void QBEDITORJUMP2(int* offset) { Log("JUMP2 %d", *offset); }
#else
QB_EXPORT void QBEDITORDOWN(int* line) { Log("DOWN %d", *line); }
QB_EXPORT void QBEDITORJUMP(int* line) { Log("JUMP %d", *line); }
#endif

// Copies the log (and empties it); returns its length.
QB_EXPORT int QBTESTEDITORLOG(char* out, int size)
{
    const int n = static_cast<int>(s_Log.size());
    std::snprintf(out, static_cast<size_t>(size), "%s", s_Log.c_str());
    s_Log.clear();
    return n;
}
