// The external editor: opening the current NC program in it at the line in question, letting it follow
// a run's lines and the view's picks, closing it at exit, and opening the setting and definition files
// in the editors the settings name for them.
// The editor is any program whose parameters "EXEC_OPTION" describes ("%1" the file, "%2" the line). A
// few editors are recognised by the end of their program name and get their own kind and default
// parameters; their windows belong to other programs that this system cannot address, so only an
// editor plug-in (g_EditorPlugin) reports an open editor and follows runs and picks. UI thread, except
// the run-time follow and jump calls, which come from the simulation thread through the interpreter's
// hooks and only call the plug-in.
#pragma once
#include <string>

#include "platform/ui/ui_types.h"

// Editor kinds (g_EditorKind).
enum EditorKind {
    EDITOR_PLAIN = 0,
    EDITOR_MARUO = 1,
    EDITOR_TERAPAD = 2,
    EDITOR_K2EDITOR = 3,
    EDITOR_PLUGIN = 99,
};

// What the end of an editor program's name tells.
struct EditorRecognition {
    int known;                    // 1 for the four editors with a kind of their own and for notepad
    int kind;                     // their kind; -1 leaves g_EditorKind as it is
    const char* defaultTemplate;  // replaces a two-character template ("%1"); null keeps it
    int quoteAtEnd;               // 1: the closing quote of a quoted file goes at the very end (MIW)
};
EditorRecognition RecogniseEditorProgram(const char* program);

// The editor's parameters from template: "%1" the NC path (in double quotes when it holds a blank;
// with quoteAtEnd the closing quote ends the whole text), "%2" the line; "%" before any other character
// stays as it is.
std::string BuildEditorParameters(const char* parameterTemplate, const char* ncPath, int line, int quoteAtEnd);

// State of the bridge (UI thread).
extern std::string g_EditorParameters;  // the parameters of the last launch
extern int g_MaruoJumpCommand;          // the jump macro's command in the Maruo family of editors
extern int g_TeraPadCloseCommand;       // TeraPad's close command (31 from its 2023 versions, else 42)
extern int g_EditorQuoteAtEnd;          // set for MIW

// Opens g_NcFilePath in the configured editor at the picked or current line; an editor plug-in then
// reports whether its editor shows it (g_EditorOpen).
void OpenNcFileInEditor();
// The calls of a run and of the view's picks: show line (companion: the line's character offset, for
// the plug-in's JUMP2), and follow a run to line 1 or one line down.
void JumpEditorToLine(int editorKind, int line, int companion);
void FollowRunLineInEditor(int editorKind, int line);
// Closes the external editor at exit: the plug-in's EXIT, when it has one.
void CloseEditor(int editorKind);
// Sets g_MaruoJumpCommand from "EXEC_MACRO_NO": -1 gives 283, below 16 145 + n, below 31 189 + n,
// below 81 203 + n; a larger number leaves it as it is.
void SelectMaruoJumpCommand();
// Writes the jump macro file for line (kind EDITOR_MARUO only): "moveto 0,<line - 1>;". The file is
// "EXEC_MACRO_NAME" when that holds a folder, else that name in the editor program's folder. Returns 1
// when written, 0 when skipped or not writable.
int WriteMaruoJumpMacro(int editorKind, int line);
// The macro file's path for the editor program and the configured macro name.
std::string MaruoJumpMacroPath(const char* program, const char* macroName);

// Opens file with the editor program (window: the owner of the report). A file path holding a blank
// is passed in double quotes, so that it reaches the editor as one name. A program that is not set or
// cannot be started is reported (ReportEditorNotStarted); an empty file name does nothing. Returns 1
// when the program was started, 0 otherwise.
int LaunchEditorQuoted(WindowHandle window, const char* program, const char* file);
// Says that the editor program (null or empty: none is set) could not be started: a box naming it, or
// in an unattended run a record of the macro log; the request counts as not done.
void ReportEditorNotStarted(WindowHandle window, const char* program);

// 1 when the editor plug-in jumps to a character position (its second jump entry), 0 when it jumps
// by line (the view's question, g_ViewShellHooks.editorJumpsByCharacter).
int EditorJumpsByCharacter();
