// The macro log of batch runs.
#include "app/macro_log.h"

#include <errno.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "machine_setup/settings/settings_file.h"
#include "platform/os/files.h"
#include "platform/ui/shell_services.h"
#include "platform/os/paths.h"

char g_MacroLogPath[300] = "";

namespace {

// 1 while a record has been started and not yet ended. The UI thread and the automation thread write
// the log in turn (the automation writes only while the frame serves none of its commands).
std::atomic<int> s_RecordOpen{0};
// 1 once the user was told that the log is lost.
std::atomic<int> s_LossTold{0};
// How often the log could not be opened or written: a record during which it grew did not reach it.
std::atomic<int> s_Losses{0};

// A log that cannot be opened or written (a read-only or full folder, the file-size limit, a lock
// another program keeps) would lose the records without a word: one line on standard error says so,
// and why when the system said it, once per program run. The run goes on.
void TellLogLost(int error)
{
    ++s_Losses;
    if (s_LossTold.exchange(1)) return;
    const char* english = error == ENOSPC                                       ? " (the disk is full)"
                          : error == EFBIG                                      ? " (the file-size limit, ulimit -f)"
                          : error == EWOULDBLOCK                                ? " (another program keeps it locked)"
                          : error == EACCES || error == EROFS || error == EPERM ? " (no permission)"
                                                                                : "";
    const char* japanese = error == ENOSPC        ? " (ディスクがいっぱいです)"
                           : error == EFBIG       ? " (ファイルサイズの制限, ulimit -f)"
                           : error == EWOULDBLOCK ? " (ほかのプログラムがロックしています)"
                           : error == EACCES || error == EROFS || error == EPERM ? " (権限がありません)"
                                                                                 : "";
    const char* format = g_EnglishUi ? "qumbra: the macro log %s cannot be written%s.\n"
                                     : "qumbra: マクロログ %s に書き込めません%s。\n";
    // A standard error nobody reads any more is no reason to stop.
    std::fprintf(stderr, format, g_MacroLogPath, g_EnglishUi ? english : japanese);
}

// Flushes what was written; a write that failed is told.
void FlushLog()
{
    errno = 0;
    if (std::fflush(g_MacroLog) != 0 || std::ferror(g_MacroLog)) TellLogLost(errno);
}

// text as one record's part: a line end or another control character in a name (a file named with a
// line feed) would split the record or hide its text, so each is written as "?".
std::string OneLine(const char* text)
{
    std::string line = text != nullptr ? text : "";
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return line;
}

}  // namespace

void OpenMacroLog()
{
    if (g_MacroLog != nullptr) return;
    s_RecordOpen = 0;
    const size_t n = std::strlen(g_LogFolder);
    std::snprintf(g_MacroLogPath, sizeof g_MacroLogPath, "%s", JoinPath(g_LogFolder, "qumbra.log").c_str());
    g_MacroLog = OpenLineAppendFile(g_MacroLogPath);
    if (g_MacroLog == nullptr && n > 0 && !DoesFolderExist(g_LogFolder) && CreateFolder(g_LogFolder)) {
        g_MacroLog = OpenLineAppendFile(g_MacroLogPath);
    }
    if (g_MacroLog == nullptr) TellLogLost(errno);
}

void WriteMacroLogLine(const char* text)
{
    if (g_MacroLog == nullptr) return;
    EndMacroLogRecord();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::fprintf(g_MacroLog, "%04d/%02d/%02d %02d:%02d:%02d\xEF\xBC\x9A%s", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, OneLine(text).c_str());
    FlushLog();
    s_RecordOpen = 1;
}

void EndMacroLogRecord()
{
    if (g_MacroLog == nullptr || !s_RecordOpen.exchange(0)) return;
    std::fputs("\n", g_MacroLog);
    FlushLog();
}

int WriteMacroLogRecord(const char* text, const char* message)
{
    const int losses = s_Losses;
    const int wasOpen = g_MacroLog != nullptr;
    OpenMacroLog();
    if (g_MacroLog != nullptr) {
        WriteMacroLogLine(text);
        std::fprintf(g_MacroLog, " - %s", OneLine(message).c_str());
        EndMacroLogRecord();
        if (!wasOpen) CloseMacroLog();
    }
    if (s_Losses == losses) return 1;
    // A log that could not take the record: what failed is said where the user looks, on standard
    // error, after the line that says the log is lost.
    std::fprintf(stderr, "qumbra: %s - %s\n", OneLine(text).c_str(), OneLine(message).c_str());
    return 0;
}

int WriteMacroLogMessage(const char* text, const char* english, const char* japanese)
{
    return WriteMacroLogRecord(text, g_EnglishUi ? english : japanese);
}

void CloseMacroLog()
{
    if (g_MacroLog == nullptr) return;
    EndMacroLogRecord();
    if (std::ferror(g_MacroLog)) TellLogLost(0);
    errno = 0;
    if (std::fclose(g_MacroLog) != 0) TellLogLost(errno);
    g_MacroLog = nullptr;
}
