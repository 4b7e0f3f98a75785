// Macro arguments read whole, and the macro lines refused for them.
#include "app/macro_arguments.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "app/macro_language.h"
#include "app/macro_state.h"
#include "app/request_outcome.h"
#include "machine_setup/settings/token_readers.h"
#include "platform/ui/shell_services.h"
#include "platform/os/text.h"
#include "platform/os/paths.h"

namespace {

// 1 after a line was refused, until the macro thread took it.
std::atomic<int> s_LineRefused{0};

}  // namespace

int ReadMacroFileArgument(const char* line, size_t column, char* out, int size, const char** after)
{
    const char* text = std::strlen(line) >= column ? line + column : "";
    if (text[0] != '\0' && !IsBlank(text[0])) return MACRO_ARGUMENT_NO_BLANK;
    const char* start = text + std::strspn(text, " \t");
    if (start[0] == '\0' || (start[0] == '"' && start[1] == '"')) return MACRO_ARGUMENT_MISSING;
    if (start[0] == '"' && std::strchr(start + 1, '"') == nullptr) return MACRO_ARGUMENT_UNCLOSED;
    char name[kPathSize];
    int tooLong = 0;
    const char* rest = ParseMacroFileArgument(text, name, size < kPathSize ? size : kPathSize, &tooLong);
    if (rest == nullptr) return tooLong ? MACRO_ARGUMENT_TOO_LONG : MACRO_ARGUMENT_MISSING;
    // A path macro that stands for nothing (an unknown one, a folder not set) must not leave a name
    // without its file: "$(nosuch)" would save a hidden ".DME", "$(ncdir)" the folder's own name.
    const size_t length = std::strlen(name);
    if (length == 0 || EndsWithPathSeparator(name)) return MACRO_ARGUMENT_NO_NAME;
    std::memcpy(out, name, length + 1);
    if (after != nullptr) *after = rest;
    return MACRO_ARGUMENT_TAKEN;
}

void RefuseMacroLine(const char* line, const char* english, const char* japanese)
{
    char position[MACRO_POSITION_SIZE];
    std::string name = FormatMacroPosition(position, sizeof position) ? std::string(position) + " " : std::string();
    name += line;
    s_LineRefused = 1;
    ReportFailedRequest(g_MainWindow, name.c_str(), english, japanese);
}

void RefuseMacroArgument(const char* line, int fault)
{
    switch (fault) {
    case MACRO_ARGUMENT_NO_BLANK:
        RefuseMacroLine(line, "A blank or tab must stand between the command and its file.",
                        "命令とファイル名の間には空白かタブが必要です");
        return;
    case MACRO_ARGUMENT_UNCLOSED:
        RefuseMacroLine(line, "The closing double quote of the file name is missing.",
                        "ファイル名を閉じる二重引用符がありません");
        return;
    case MACRO_ARGUMENT_NO_NAME:
        RefuseMacroLine(line, "The argument leaves no file name (a folder, or a path macro that stands for nothing).",
                        "ファイル名がありません(フォルダ、または何も表さないパスマクロ)");
        return;
    default: RefuseMacroLine(line, "No file is named.", "ファイルが指定されていません"); return;
    }
}

int TakeMacroLineRefusal() { return s_LineRefused.exchange(0); }

int ReadSleepMilliseconds(const char* line, size_t column, unsigned* ms)
{
    int position = static_cast<int>(std::strlen(line) >= column ? column : std::strlen(line));
    double value = 0.0;
    if (ReadWholeValue(&position, line, &value) != WHOLE_VALUE_READ) return 0;
    position += static_cast<int>(std::strspn(line + position, " \t"));
    if (line[position] != '\0' || !(value >= 0.0) || value > 2147483647.0) return 0;
    *ms = static_cast<unsigned>(std::llround(value));
    return 1;
}
