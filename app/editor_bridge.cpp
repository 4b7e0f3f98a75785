// The external editor bridge: recognising the configured editor, building its parameters, launching
// it, the editor plug-in's follow and jump calls, the jump macro file of the Maruo family, and the
// editors of the setting and definition files.
#include "app/editor_bridge.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame_window.h"
#include "app/plugins.h"
#include "app/request_outcome.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/interpreter_state.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/ui/progress.h"
#include "view/view_shell_hooks.h"

std::string g_EditorParameters;
int g_MaruoJumpCommand = 283;
int g_TeraPadCloseCommand = 42;
int g_EditorQuoteAtEnd = 0;

namespace {

int EndsWithNoCase(const std::string& text, const char* end)
{
    const size_t n = std::strlen(end);
    if (text.size() < n) return 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = static_cast<unsigned char>(text[text.size() - n + i]);
        const unsigned char b = static_cast<unsigned char>(end[i]);
        if (std::tolower(a) != std::tolower(b)) return 0;
    }
    return 1;
}

// The program path without a trailing ".exe" (any case), so that names compare with or without it.
std::string WithoutExe(const char* program)
{
    std::string name = program != nullptr ? program : "";
    if (EndsWithNoCase(name, ".exe")) name.resize(name.size() - 4);
    return name;
}

int IsEditorPluginLoaded() { return g_EditorPlugin.findWindow != nullptr; }

// The line the editor opens at: the picked block's line, else the current line, at least 1.
int LineToShow()
{
    long line = g_PickedBlockNumber != 0 ? std::labs(static_cast<long>(g_PickedBlockNumber)) : g_NcLineNumber;
    if (line < 1) line = 1;
    if (line > 0x7fffffffL) line = 0x7fffffffL;
    return static_cast<int>(line);
}

// The year of the program file's last change (0 when unknown).
int ProgramFileYear(const char* program)
{
    std::string path;
    if (!FindProgramOnPath(program, &path)) return 0;
    FileTime time;
    if (!GetFileLastWriteTime(path.c_str(), &time)) return 0;
    return GetFileTimeLocalYear(&time);
}

}  // namespace

int EditorJumpsByCharacter() { return g_EditorPlugin.jump2 != nullptr ? 1 : 0; }

EditorRecognition RecogniseEditorProgram(const char* program)
{
    const std::string name = WithoutExe(program);
    if (EndsWithNoCase(name, "hidemaru") || EndsWithNoCase(name, "maruo")) return {1, EDITOR_MARUO, "/j%2 %1", 0};
    if (EndsWithNoCase(name, "terapad")) return {1, EDITOR_TERAPAD, "/j=%2 %1", 0};
    if (EndsWithNoCase(name, "k2editor")) return {1, EDITOR_K2EDITOR, "/j%2 %1", 0};
    if (EndsWithNoCase(name, "miw")) return {0, -1, nullptr, 1};
    if (EndsWithNoCase(name, "notepad")) return {1, EDITOR_PLAIN, nullptr, 0};
    return {0, -1, nullptr, 0};
}

std::string BuildEditorParameters(const char* parameterTemplate, const char* ncPath, int line, int quoteAtEnd)
{
    std::string out;
    const char* path = ncPath != nullptr ? ncPath : "";
    const int quoted = std::strchr(path, ' ') != nullptr;
    int closeAtEnd = 0;
    for (const char* p = parameterTemplate != nullptr ? parameterTemplate : ""; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == '1') {
            if (quoted) out += '"';
            out += path;
            if (quoted && quoteAtEnd) {
                closeAtEnd = 1;
            } else if (quoted) {
                out += '"';
            }
            ++p;
        } else if (p[0] == '%' && p[1] == '2') {
            out += std::to_string(line);
            ++p;
        } else {
            out += *p;
        }
    }
    if (closeAtEnd) out += '"';
    return out;
}

void SelectMaruoJumpCommand()
{
    const int n = g_ExecMacroNumber;
    if (n == -1) {
        g_MaruoJumpCommand = 283;
    } else if (n < 16) {
        g_MaruoJumpCommand = 145 + n;
    } else if (n < 31) {
        g_MaruoJumpCommand = 189 + n;
    } else if (n < 81) {
        g_MaruoJumpCommand = 203 + n;
    }
}

std::string MaruoJumpMacroPath(const char* program, const char* macroName)
{
    std::string name = macroName != nullptr ? macroName : "";
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    // A name with a folder is the file itself.
    if (name.find('/') != std::string::npos) return name;
    // Otherwise it lies beside the editor program: the program's folder, or the folder where the PATH
    // finds a program given by name alone (the current folder when it is not found).
    std::string programPath = program != nullptr ? program : "";
    for (char& c : programPath) {
        if (c == '\\') c = '/';
    }
    if (programPath.find('/') == std::string::npos) {
        std::string found;
        if (!programPath.empty() && FindProgramOnPath(programPath.c_str(), &found)) programPath = found;
    }
    const size_t slash = programPath.rfind('/');
    if (slash == std::string::npos) return name;
    return programPath.substr(0, slash + 1) + name;
}

int WriteMaruoJumpMacro(int editorKind, int line)
{
    if (editorKind != EDITOR_MARUO) return 0;
    const std::string path = MaruoJumpMacroPath(g_EditorProgram, g_ExecMacroName);
    if (path.empty()) return 0;
    char text[40];
    const int n = std::snprintf(text, sizeof text, "moveto 0,%d;\n", line > 0 ? line - 1 : 0);
    return WriteFileThroughTemporary(path.c_str(), text, static_cast<size_t>(n)) == 1 ? 1 : 0;
}

void OpenNcFileInEditor()
{
    const EditorRecognition editor = RecogniseEditorProgram(g_EditorProgram);
    if (editor.kind >= 0) g_EditorKind = editor.kind;
    g_EditorQuoteAtEnd = editor.quoteAtEnd;
    if (editor.kind == EDITOR_MARUO) {
        SelectMaruoJumpCommand();
        WriteMaruoJumpMacro(EDITOR_MARUO, 1);
    }
    if (editor.kind == EDITOR_TERAPAD) g_TeraPadCloseCommand = ProgramFileYear(g_EditorProgram) >= 2023 ? 31 : 42;
    if (editor.known) {
        // An editor the bridge knows itself needs no plug-in.
        if (IsEditorPluginLoaded()) DisableEditorPluginAndReadExecOption();
        if (editor.defaultTemplate != nullptr && std::strlen(g_EditorOption) == 2) {
            std::snprintf(g_EditorOption, sizeof g_EditorOption, "%s", editor.defaultTemplate);
        }
    }
    g_EditorParameters = BuildEditorParameters(g_EditorOption, g_NcFilePath, LineToShow(), g_EditorQuoteAtEnd);
    // A launch that fails is reported; the editor then does not count as open.
    if (StartProgram(g_EditorProgram, g_EditorParameters.c_str()) != 1)
        ReportEditorNotStarted(g_MainWindow, g_EditorProgram);
    g_EditorOpen = 0;
    g_EditorFollowsRun =
        g_EditorPlugin.jump != nullptr || (g_EditorKind >= EDITOR_MARUO && g_EditorKind <= EDITOR_K2EDITOR) ? 1 : 0;
    if (IsEditorPluginLoaded()) {
        // The plug-in finds its editor's window and reports it open itself.
        g_EditorPlugin.findWindow(g_NcFilePath, &g_EditorOpen);
    }
    // The windows of the recognised editors belong to other programs that cannot be found or sent
    // messages here: without a plug-in no editor counts as open, and a repeated command launches again.
}

void JumpEditorToLine(int, int line, int companion)
{
    if (g_EditorPlugin.jump2 != nullptr) {
        g_EditorPlugin.jump2(&companion);
    } else if (g_EditorPlugin.jump != nullptr) {
        g_EditorPlugin.jump(&line);
    }
}

void FollowRunLineInEditor(int editorKind, int line)
{
    if (!IsEditorPluginLoaded()) return;
    if (line == 1 && g_EditorPlugin.top != nullptr) {
        g_EditorPlugin.top(editorKind, line);
    } else if (g_EditorPlugin.down2 != nullptr) {
        int progress = GetProgress();
        g_EditorPlugin.down2(&progress);
    } else if (g_EditorPlugin.down != nullptr) {
        g_EditorPlugin.down(&line);
    }
}

void CloseEditor(int editorKind)
{
    if (IsEditorPluginLoaded() && g_EditorPlugin.exit != nullptr) g_EditorPlugin.exit(editorKind);
}

int LaunchEditorQuoted(WindowHandle window, const char* program, const char* file)
{
    if (file == nullptr || file[0] == '\0') return 0;
    // The parameters are split into words at blanks: a path with a blank goes in quotes, for every
    // editor, so that the editor gets it as one name.
    std::string parameter = file;
    if (std::strchr(file, ' ') != nullptr || std::strchr(file, '\t') != nullptr) parameter = "\"" + parameter + "\"";
    if (program != nullptr && program[0] != '\0' && StartProgram(program, parameter.c_str()) == 1) return 1;
    ReportEditorNotStarted(window, program);
    return 0;
}

void ReportEditorNotStarted(WindowHandle window, const char* program)
{
    const std::string name = program != nullptr && program[0] != '\0' ? program : "-";
    ReportFailedRequest(window, name.c_str(), "The editor cannot be started (set its program in the settings).",
                        "エディタを起動できません(設定ファイルでプログラムを指定してください)");
}
