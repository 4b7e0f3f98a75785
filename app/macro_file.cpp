// The macro thread: a macro file read whole, refused whole when a line cannot be carried out, then
// carried out line by line (macro_keywords.h). A run a macro started that ends on an alarm or an abort
// ends the macro at its next line unless that line is CONTINUE; the lines a stop leaves undone are
// named in the macro log.
#include "app/macro_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/first_named.h"
#include "app/macro_arguments.h"
#include "app/macro_chain.h"
#include "app/macro_keywords.h"
#include "app/macro_language.h"
#include "app/macro_log.h"
#include "app/macro_state.h"
#include "app/request_outcome.h"
#include "platform/os/termination.h"
#include "platform/os/text.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/shell_services.h"
#include "resources/menu_command_ids.h"

namespace {

// A macro file as lines of UTF-8 text.
struct MacroText {
    std::vector<std::string> lines;  // as carried out: without their line ends, blanks and tabs around them
    int notText;                     // 1: a NUL byte (UTF-16 without its byte-order mark, binary data)
};

// Reads the macro file whole: UTF-8 (a byte-order mark passed over) or, after its byte-order mark,
// UTF-16 of either byte order. Lines end at a line feed, at carriage returns before one, or at a
// carriage return alone. 0 when the file cannot be read.
int ReadMacroText(const char* path, MacroText* text)
{
    std::string utf8;
    if (!ReadWholeTextFile(path, &utf8)) return 0;
    text->notText = utf8.find('\0') != std::string::npos;
    text->lines.clear();
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = utf8.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            text->lines.push_back(TrimText(utf8.substr(start)));
            break;
        }
        text->lines.push_back(TrimText(utf8.substr(start, end - start)));
        const size_t returns = utf8.find_first_not_of('\r', end);
        start = returns != std::string::npos && utf8[returns] == '\n' ? returns + 1 : end + 1;
    }
    return 1;
}

// The start of a line for a message: at most 60 characters, a character that is no printable UTF-8
// shown as "?".
std::string ShownLineText(const std::string& line)
{
    std::string shown;
    int characters = 0;
    for (size_t k = 0; k < line.size() && characters < 60; ++characters) {
        const unsigned char c = static_cast<unsigned char>(line[k]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        int valid = length > 0 && k + length <= line.size() && (length > 1 || c >= 0x20) && c != 0x7F;
        for (size_t m = 1; valid && m < length; ++m) valid = (static_cast<unsigned char>(line[k + m]) >> 6) == 2;
        shown += valid ? line.substr(k, length) : "?";
        k += valid ? length : 1;
    }
    if (characters == 60) shown += "...";
    return shown;
}

// 1 when a macro line can be carried out: empty, a comment (of any length), CONTINUE or a line that
// begins with a keyword and fits a macro line. Otherwise the message says why.
int CheckMacroLine(const std::string& line, int number, std::string* english, std::string* japanese)
{
    if (line.empty() || line[0] == '#') return 1;
    char text[160];
    if (line.size() >= static_cast<size_t>(MACRO_LINE_SIZE)) {
        std::snprintf(text, sizeof text, "Line %d is longer than %d characters.", number, MACRO_LINE_SIZE - 1);
        *english = text;
        std::snprintf(text, sizeof text, "%d行目が%d文字を超えています", number, MACRO_LINE_SIZE - 1);
        *japanese = text;
        return 0;
    }
    if (IsMacroCommandLine(line.c_str())) return 1;
    std::snprintf(text, sizeof text, "Line %d is no macro command: ", number);
    *english = text + ShownLineText(line);
    std::snprintf(text, sizeof text, "%d行目はマクロ命令ではありません: ", number);
    *japanese = text + ShownLineText(line);
    // A line that begins with a keyword's letters says what the keyword takes after it.
    std::string needsEnglish, needsJapanese;
    if (ExplainNoMacroCommand(line.c_str(), &needsEnglish, &needsJapanese)) {
        *english += " (" + needsEnglish + ")";
        *japanese += " (" + needsJapanese + ")";
    }
    return 0;
}

// 1 when a macro file that cannot be carried out whole was refused (reported): nothing of it runs.
int RefuseMacroText(const MacroText& text)
{
    if (IsMacroRunningItself()) {
        ReportFailedRequest(g_MainWindow, g_MacroFilePath,
                            "The macro runs itself through EXEC (or nests too deep): it is not run again.",
                            "マクロがEXECで自身を実行しています(または入れ子が深すぎます): 再度は実行しません");
        return 1;
    }
    if (text.notText) {
        ReportFailedRequest(g_MainWindow, g_MacroFilePath,
                            "The macro file is no text (UTF-16 without its byte-order mark, or binary data).",
                            "マクロファイルがテキストではありません(BOMのないUTF-16またはバイナリ)");
        return 1;
    }
    // A macro of no command (an empty file, comments only) would end as a clean run that did nothing.
    int commands = 0;
    for (const std::string& line : text.lines) commands += !line.empty() && line[0] != '#';
    if (commands == 0) {
        ReportFailedRequest(g_MainWindow, g_MacroFilePath, "The macro holds no command.",
                            "マクロにコマンドがありません");
        return 1;
    }
    FirstNamedRestCounted refused;
    for (size_t k = 0; k < text.lines.size(); ++k) {
        std::string english, japanese;
        if (CheckMacroLine(text.lines[k], static_cast<int>(k) + 1, &english, &japanese)) continue;
        // The first few lines are named; every line counts.
        if (refused.Take()) ReportFailedRequest(g_MainWindow, g_MacroFilePath, english.c_str(), japanese.c_str());
    }
    if (refused.Rest() > 0) {
        char english[96], japanese[96];
        std::snprintf(english, sizeof english, "%d more lines cannot be carried out.", refused.Rest());
        std::snprintf(japanese, sizeof japanese, "ほかに%d行が実行できません", refused.Rest());
        ReportFailedRequest(g_MainWindow, g_MacroFilePath, english, japanese);
    }
    return refused.Count() > 0;
}

// Lines of a macro that a stop left undone, as the record names them: "(line) text", the blank and
// comment lines left out; "" when none is left.
class UndoneLines {
public:
    void Add(int number, const char* line)
    {
        if (line[0] == '\0' || line[0] == '#') return;
        // A macro of many lines is named by its first undone lines and how many follow them.
        if (text_.size() > kShownCharacters) {
            ++rest_;
            return;
        }
        if (!text_.empty()) text_ += ", ";
        text_ += "(" + std::to_string(number) + ") " + line;
    }
    std::string Text() const
    {
        if (rest_ == 0) return text_;
        const std::string more = std::to_string(rest_);
        return text_ + (g_EnglishUi ? ", ... (" + more + " more)" : ", ... (他" + more + "行)");
    }

private:
    static constexpr size_t kShownCharacters = 800;
    std::string text_;
    int rest_ = 0;  // the lines only counted once the text is long
};

// A run that ended on an alarm (or was aborted) stopped the macro at line (number, counted from 1),
// which is no CONTINUE, or a line refused (refused: its number) stopped it after that line: one record
// names that line and every further one of the file, none of which is carried out. Written where the
// stopped run wrote its alarm (the macro log of a batch or minimised cut, or of any unattended run); a
// window shows the stop in its status bar.
void ReportLinesNotCarriedOut(const MacroText& macro, int number, int refused = 0)
{
    if (!DidMacroCutWriteToLog() && !IsRunUnattended()) return;
    UndoneLines undone;
    for (size_t k = static_cast<size_t>(number) - 1; k < macro.lines.size(); ++k) {
        undone.Add(static_cast<int>(k) + 1, macro.lines[k].c_str());
    }
    const std::string text = undone.Text();
    if (text.empty()) return;
    const int aborted = LoadRunFlag(g_MacroBreakState) == 1;
    std::string english = aborted ? "The macro stopped after the aborted run; not carried out: "
                                  : "The macro stopped after the run's alarm; not carried out: ";
    std::string japanese = aborted ? "切削の中止によりマクロを中断しました。実行しなかった行: "
                                   : "切削のアラームによりマクロを中断しました。実行しなかった行: ";
    if (refused > 0) {
        english = "The macro stopped at its refused line " + std::to_string(refused) + "; not carried out: ";
        japanese = std::to_string(refused) + "行目が実行できないためマクロを中断しました。実行しなかった行: ";
    }
    WriteMacroLogMessage(g_MacroFilePath, (english + text).c_str(), (japanese + text).c_str());
}

// The macro's lines; 0 when the macro could not be read. A macro is read whole before its first line
// is carried out, and one that cannot be carried out whole is refused: none of its lines runs.
int RunMacroLines()
{
    if (g_CmdWorkGiven) {
        const intptr_t loaded = SendMacroCommand(IDM_LOAD_WORK);
        g_CmdWorkGiven = 0;
        if (!loaded) {
            PostUiMessage(g_MainWindow, WM_AUTOMATION_FINISHED, 0, 0);
            return 1;
        }
    }
    // A folder holds no lines: it is no macro file.
    MacroText text;
    if (!ReadMacroText(g_MacroFilePath, &text)) return 0;
    StoreRunFlag(g_MacroRunning, 1);
    StoreRunFlag(g_MacroBreakState, 0);
    BeginMacroSteps();
    SetMacroLineNumber(0);
    int number = 0;
    if (RefuseMacroText(text)) {
        StoreRunFlag(g_MacroBreakState, 2);  // the status bar tells a break, not a complete macro
        return 1;
    }
    for (const std::string& line : text.lines) {
        if (GetTerminationSignal() != 0) break;  // asked to end (SIGTERM, ...): no further line
        SetMacroLineNumber(++number);
        // A run that ended on an alarm or was aborted ends the macro unless CONTINUE follows it.
        if (LoadRunFlag(g_MacroBreakState) > 0) {
            if (!IsContinueLine(line.c_str())) {
                ReportLinesNotCarriedOut(text, number);
                break;
            }
            StoreRunFlag(g_MacroBreakState, 0);
            continue;
        }
        SetMacroLine(line.c_str());
        RefreshMacroStatusBar();
        TakeMacroLineRefusal();
        const int goOn = CarryOutMacroLine(line.c_str());
        // A refused line (an argument or value that cannot be used) stops the macro: nothing after it
        // runs on what the line did not set.
        if (TakeMacroLineRefusal()) {
            StoreRunFlag(g_MacroBreakState, 2);  // the status bar tells a break
            ReportLinesNotCarriedOut(text, number + 1, number);
            break;
        }
        if (!goOn) break;
    }
    return 1;
}

// The macro's end: a clean end or a break, shown in the status bar unless minimised.
void EndMacro()
{
    if (LoadRunFlag(g_MacroBreakState) == 0) StoreRunFlag(g_MacroCompleted, 1);
    StoreRunFlag(g_MacroRunning, 0);
    RefreshMacroStatusBar();
}

}  // namespace

int RunMacroFile(void*)
{
    BeginRequests();
    if (!RunMacroLines()) {
        ReportFailedRequest(g_MainWindow, g_MacroFilePath, "The macro file cannot be read.",
                            "マクロファイルが読めません");
    }
    EndMacro();
    EndRequests();
    return 0;
}
