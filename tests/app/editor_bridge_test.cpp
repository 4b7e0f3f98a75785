// The editor bridge: the recognised editors' kinds and templates, the parameters and their quoting, the
// jump commands and the jump macro file; a script as the editor, which receives the file and the line;
// and the test editor libraries, which report their window, follow a run's lines, take the view's
// jumps and close at shut-down.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/editor_bridge.h"
#include "app/frame_window.h"
#include "app/plugins.h"
#include "app/run_control.h"
#include "app/shell_commands.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/interpreter_state.h"
#include "platform/os/clock.h"
#include "platform/os/dynamic_library.h"
#include "platform/os/files.h"
#include "platform/ui/event_core.h"
#include "resources/menu_resources.h"
#include "tests/app/app_test_support.h"
#include "tests/simulation/run_test_support.h"
#include "view/picking.h"
#include "view/status_panel.h"
#include "view/view_camera.h"
#include "view/view_shell_hooks.h"
#include "view/view_window.h"
#include "work_model/dexel/dexel_intervals.h"
#include "tests/test_waits.h"
#include "work_model/work_state.h"

namespace {

// The bridge's settings and state as a fresh start leaves them.
void ResetEditorState()
{
    g_EditorPlugin = EditorPluginEntries{};
    g_EditorKind = EDITOR_PLAIN;
    g_EditorOpen = 0;
    g_EditorFollowsRun = 0;
    g_EditorQuoteAtEnd = 0;
    g_ExecMacroNumber = -1;
    g_MaruoJumpCommand = 283;
    std::snprintf(g_EditorProgram, sizeof g_EditorProgram, "notepad");
    std::snprintf(g_EditorOption, sizeof g_EditorOption, "%%1");
    std::snprintf(g_ExecMacroName, sizeof g_ExecMacroName, "QUMBRAJUMP.MAC");
    g_CloseEditorAtEnd = 0;
    g_PickedBlockNumber = 0;
    g_NcLineNumber = 0;
}

TEST(EditorBridge, RecognisedEditorsByTheEndOfTheirName)
{
    struct Case {
        const char* program;
        int known, kind;
        const char* defaultTemplate;
        int quoteAtEnd;
    } cases[] = {
        {"/opt/Maruo/Maruo.exe", 1, EDITOR_MARUO, "/j%2 %1", 0},
        {"C:\\Hidemaru\\HIDEMARU", 1, EDITOR_MARUO, "/j%2 %1", 0},
        {"/usr/local/bin/terapad", 1, EDITOR_TERAPAD, "/j=%2 %1", 0},
        {"TeraPad.EXE", 1, EDITOR_TERAPAD, "/j=%2 %1", 0},
        {"k2editor", 1, EDITOR_K2EDITOR, "/j%2 %1", 0},
        {"/bin/MIW", 0, -1, nullptr, 1},
        {"notepad", 1, EDITOR_PLAIN, nullptr, 0},
        {"/usr/bin/gedit", 0, -1, nullptr, 0},
        {"", 0, -1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const EditorRecognition r = RecogniseEditorProgram(c.program);
        EXPECT_EQ(r.known, c.known);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.defaultTemplate == nullptr, c.defaultTemplate == nullptr);
        if (r.defaultTemplate != nullptr && c.defaultTemplate != nullptr) {
            EXPECT_STREQ(r.defaultTemplate, c.defaultTemplate);
        }
        EXPECT_EQ(r.quoteAtEnd, c.quoteAtEnd);
    }
}

TEST(EditorBridge, ParametersFromTheTemplate)
{
    struct Case {
        const char* templateText;
        const char* path;
        int line;
        int quoteAtEnd;
        const char* expected;
    } cases[] = {
        {"/j=%2 %1", "/nc/part.nc", 12, 0, "/j=12 /nc/part.nc"},
        {"%1", "/nc/my part.nc", 1, 0, "\"/nc/my part.nc\""},
        {"%1 -n%2", "/nc/my part.nc", 3, 1, "\"/nc/my part.nc -n3\""},  // MIW: the closing quote last
        {"%1 -n%2", "/nc/part.nc", 3, 1, "/nc/part.nc -n3"},
        {"+%2 %1 %x 100%", "a.nc", 7, 0, "+7 a.nc %x 100%"},
        {"", "a.nc", 7, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateText);
        EXPECT_EQ(BuildEditorParameters(c.templateText, c.path, c.line, c.quoteAtEnd), c.expected);
    }
    // A long path and template go whole: no fixed buffer cuts them.
    const std::string longPath = "/nc/" + std::string(300, 'p') + ".nc";
    const std::string longTemplate = std::string(200, '-') + " %1";
    EXPECT_EQ(BuildEditorParameters(longTemplate.c_str(), longPath.c_str(), 1, 0),
              std::string(200, '-') + " " + longPath);
}

TEST(EditorBridge, MaruoJumpCommandsAndMacroFile)
{
    ResetEditorState();
    const struct {
        int number, command;
    } commands[] = {{0, 145}, {15, 160}, {20, 209}, {50, 253}, {80, 283}, {-1, 283}};
    for (const auto& c : commands) {
        g_ExecMacroNumber = c.number;
        SelectMaruoJumpCommand();
        EXPECT_EQ(g_MaruoJumpCommand, c.command) << c.number;
    }
    g_MaruoJumpCommand = 200;
    g_ExecMacroNumber = 81;  // beyond the table: unchanged
    SelectMaruoJumpCommand();
    EXPECT_EQ(g_MaruoJumpCommand, 200);

    TempFolder folder;
    // The macro lies beside the editor program unless its name holds a folder ("\" or "/").
    EXPECT_EQ(MaruoJumpMacroPath("/opt/ed/Hidemaru.exe", "J.MAC"), "/opt/ed/J.MAC");
    EXPECT_EQ(MaruoJumpMacroPath("C:\\ed\\maruo", "J.MAC"), "C:/ed/J.MAC");
    EXPECT_EQ(MaruoJumpMacroPath("/opt/ed/maruo", "D:\\macros\\J.MAC"), "D:/macros/J.MAC");
    std::snprintf(g_EditorProgram, sizeof g_EditorProgram, "%s", folder.File("maruo").c_str());
    const std::string macro = folder.File("QUMBRAJUMP.MAC");
    EXPECT_EQ(WriteMaruoJumpMacro(EDITOR_MARUO, 57), 1);
    std::string text;
    ASSERT_EQ(ReadWholeFile(macro.c_str(), &text), 1);
    EXPECT_EQ(text, "moveto 0,56;\n");
    EXPECT_EQ(WriteMaruoJumpMacro(EDITOR_MARUO, 0), 1);
    ASSERT_EQ(ReadWholeFile(macro.c_str(), &text), 1);
    EXPECT_EQ(text, "moveto 0,0;\n");
    // Other kinds write nothing; a folder that cannot be written to is skipped.
    EXPECT_EQ(WriteMaruoJumpMacro(EDITOR_TERAPAD, 9), 0);
    ASSERT_EQ(ReadWholeFile(macro.c_str(), &text), 1);
    EXPECT_EQ(text, "moveto 0,0;\n");
    std::snprintf(g_ExecMacroName, sizeof g_ExecMacroName, "%s", folder.File("none/J.MAC").c_str());
    EXPECT_EQ(WriteMaruoJumpMacro(EDITOR_MARUO, 9), 0);
    ResetEditorState();
}

// Waits until the script editor has written the arguments it got (one a line) and returns them.
std::string AwaitEditorArguments(const std::string& file)
{
    std::string text;
    test_waits::WaitUntil([&] { return DoesFileExist(file.c_str()) != 0; });
    ReadWholeFile(file.c_str(), &text);
    return text;
}

TEST(EditorBridge, AScriptEditorGetsTheFileAndTheLine)
{
    ResetEditorState();
    TempFolder folder;
    // The "editor" writes its arguments, one a line, and renames the list into place when complete.
    const std::string script =
        "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\" && "
        "mv \"$out.tmp\" \"$out\"\n";
    for (const char* name : {"terapad", "myeditor"}) {
        folder.Write(name, script);
        ASSERT_EQ(chmod(folder.File(name).c_str(), 0755), 0);
    }
    const std::string args = folder.File("args.txt");
    const std::string nc = folder.Write("my part.nc", "G0X0\n");

    // TeraPad with the default template: "/j=<line> <file>", the file whole although it has a blank;
    // the picked block's line wins over the current line.
    std::snprintf(g_EditorProgram, sizeof g_EditorProgram, "%s", folder.File("terapad").c_str());
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", nc.c_str());
    g_NcLineNumber = 4;
    g_PickedBlockNumber = -12;
    OpenNcFileInEditor();
    EXPECT_STREQ(g_EditorOption, "/j=%2 %1");
    EXPECT_EQ(g_EditorKind, EDITOR_TERAPAD);
    EXPECT_EQ(AwaitEditorArguments(args), "/j=12\n" + nc + "\n");
    // Its window cannot be found here: the editor does not count as open, and does not follow.
    EXPECT_EQ(g_EditorOpen, 0);

    // Any other editor with its line option; the current line, at least 1.
    std::remove(args.c_str());
    std::snprintf(g_EditorProgram, sizeof g_EditorProgram, "%s", folder.File("myeditor").c_str());
    std::snprintf(g_EditorOption, sizeof g_EditorOption, "+%%2 %%1");
    g_PickedBlockNumber = 0;
    g_NcLineNumber = 0;
    OpenNcFileInEditor();
    EXPECT_EQ(AwaitEditorArguments(args), "+1\n" + nc + "\n");
    EXPECT_EQ(g_EditorFollowsRun, 1);  // the kind stays TeraPad's, set before
    std::remove(args.c_str());

    // An editor that does not exist: nothing is reported and nothing counts as open.
    std::snprintf(g_EditorProgram, sizeof g_EditorProgram, "%s", folder.File("missing").c_str());
    OpenNcFileInEditor();
    EXPECT_EQ(g_EditorOpen, 0);

    // The definition files' editors: the path with a blank arrives as one argument.
    EXPECT_EQ(LaunchEditorQuoted(nullptr, folder.File("myeditor").c_str(), nc.c_str()), 1);
    EXPECT_EQ(AwaitEditorArguments(args), nc + "\n");
    std::remove(args.c_str());
    ResetEditorState();
}

// The test editor libraries: their entries filled as the plug-in loader fills them.
struct EditorLibrary {
    LibraryHandle library = nullptr;
    int (*log)(char*, int) = nullptr;

    explicit EditorLibrary(const char* path)
    {
        library = LoadDynamicLibrary(path);
        EXPECT_NE(library, nullptr) << path;
        if (library == nullptr) return;
        auto entry = [&](const char* name) { return FindLibraryEntry(library, name); };
        g_EditorPlugin.findWindow = reinterpret_cast<void (*)(const char*, int*)>(entry("QBEDITORFINDWINDOW"));
        g_EditorPlugin.top = reinterpret_cast<void (*)(int, int)>(entry("QBEDITORTOP"));
        g_EditorPlugin.down = reinterpret_cast<void (*)(int*)>(entry("QBEDITORDOWN"));
        g_EditorPlugin.down2 = reinterpret_cast<void (*)(int*)>(entry("QBEDITORDOWN2"));
        g_EditorPlugin.jump = reinterpret_cast<void (*)(int*)>(entry("QBEDITORJUMP"));
        g_EditorPlugin.jump2 = reinterpret_cast<void (*)(int*)>(entry("QBEDITORJUMP2"));
        g_EditorPlugin.exit = reinterpret_cast<void (*)(int)>(entry("QBEDITOREXIT"));
        log = reinterpret_cast<int (*)(char*, int)>(entry("QBTESTEDITORLOG"));
    }
    ~EditorLibrary()
    {
        g_EditorPlugin = EditorPluginEntries{};
        FreeDynamicLibrary(library);
    }
};

// The editor bridge's part of the program's start-up callbacks (app/startup.cpp): the interpreter's
// editor calls and the view's question whether the editor jumps by character.
void InstallEditorBridgeCallbacks()
{
    g_InterpreterUiHooks.editorFollowRunLine = FollowRunLineInEditor;
    g_InterpreterUiHooks.editorJumpToLine = JumpEditorToLine;
    g_ViewShellHooks.editorJumpsByCharacter = EditorJumpsByCharacter;
}

class EditorPluginTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ResetEditorState();
        InstallEditorBridgeCallbacks();
        g_EditorKind = EDITOR_PLUGIN;
        std::snprintf(g_EditorProgram, sizeof g_EditorProgram, "%s", "/bin/true");
        UseProgram("%\nO1\nG90G0X0Y0Z50\nG1Z40F500\nX10\nM30\n%\n");
    }
    void TearDown() override
    {
        ResetEditorState();
        g_InterpreterUiHooks.editorFollowRunLine = nullptr;
        g_InterpreterUiHooks.editorJumpToLine = nullptr;
        g_ViewShellHooks.editorJumpsByCharacter = nullptr;
        RunFixture::TearDown();
    }
    static std::string Log(int (*log)(char*, int))
    {
        char text[8192];
        log(text, sizeof text);
        return text;
    }
};

TEST_F(EditorPluginTest, LineEditorFollowsTheRunAndJumpsToLines)
{
    EditorLibrary library(QUMBRA_TEST_EDITOR);
    ASSERT_NE(library.log, nullptr);
    OpenNcFileInEditor();
    EXPECT_EQ(g_EditorOpen, 1);
    EXPECT_EQ(g_EditorFollowsRun, 1);
    EXPECT_EQ(g_EditorKind, EDITOR_PLUGIN);
    EXPECT_EQ(Log(library.log), "FINDWINDOW " + std::string(g_NcFilePath) + "\n");
    EXPECT_EQ(g_ViewShellHooks.editorJumpsByCharacter(), 0);

    Run();
    // The run's lines: the first brings the editor to the top, every further one a line down.
    EXPECT_EQ(Log(library.log).substr(0, 44), "TOP 99 1\nDOWN 2\nDOWN 3\nDOWN 4\nDOWN 5\nDOWN 6\n");
    // The end of the run brings the editor back to the top.
    StoreRunFlag(g_RunMode, 0);
    FinishCuttingRun(nullptr);
    EXPECT_EQ(Log(library.log), "TOP 99 1\n");
    // The view's jump (a pick's line and its character offset): the line.
    EditorJumpToLine(EDITOR_PLUGIN, 5, 31);
    EXPECT_EQ(Log(library.log), "JUMP 5\n");
    // An editor that does not show the file does not count as open.
    UseProgram("G0X0\n", "NOWINDOW.nc");
    OpenNcFileInEditor();
    EXPECT_EQ(g_EditorOpen, 0);
}

TEST_F(EditorPluginTest, ProgressEditorFollowsByProgressAndJumpsByCharacter)
{
    EditorLibrary library(QUMBRA_TEST_EDITOR2);
    ASSERT_NE(library.log, nullptr);
    OpenNcFileInEditor();
    EXPECT_EQ(g_EditorOpen, 1);
    EXPECT_EQ(g_EditorFollowsRun, 0);  // no JUMP: sub-program lines are not followed
    Log(library.log);
    EXPECT_EQ(g_ViewShellHooks.editorJumpsByCharacter(), 1);
    Run();
    const std::string log = Log(library.log);
    EXPECT_EQ(log.substr(0, 15), "TOP 99 1\nDOWN2 ");
    EXPECT_EQ(log.find("DOWN "), std::string::npos);
    EditorJumpToLine(EDITOR_PLUGIN, 5, 31);
    EXPECT_EQ(Log(library.log), "JUMP2 31\n");
}

TEST_F(EditorPluginTest, TheEditorCommandOpensAndShutDownClosesWithCloseEnd)
{
    EditorLibrary library(QUMBRA_TEST_EDITOR);
    ASSERT_NE(library.log, nullptr);
    ASSERT_EQ(StartEventCore(nullptr), 1);
    const UiRect rect = {0, 0, 800, 600};
    for (int closeEnd : {0, 1}) {
        WindowHandle frame = CreateUiWindow("QUMBRA5000", "", MainWindowProc, nullptr, 0, &rect,
                                            reinterpret_cast<intptr_t>(LoadMenuResource(MENU_MAIN)));
        ASSERT_NE(frame, nullptr);
        g_MainWindow = frame;
        g_NcSelected = 1;
        SendUiMessage(frame, WM_COMMAND, 32813, 0);
        EXPECT_EQ(g_EditorOpen, 1);
        EXPECT_EQ(Log(library.log), "FINDWINDOW " + std::string(g_NcFilePath) + "\n");
        g_CloseEditorAtEnd = closeEnd;
        DestroyUiWindow(frame);
        EXPECT_EQ(Log(library.log), closeEnd ? "EXIT 99\n" : "") << closeEnd;
        ResetFrameState();
    }
    g_NcSelected = 0;
    StopEventCore();
}

// The view's NC-jump click on a face the demo program cut: the editor gets the line that cut it, or with
// JUMP2 that line's character offset in the file.
TEST_F(EditorPluginTest, APickJumpsTheEditorToTheLineThatCutTheFace)
{
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", folder.File("pocket.nc").c_str());
    Run();
    StoreRunFlag(g_RunMode, 0);
    g_WorkDefined = 1;
    g_PickLookupEnabled = 1;
    g_SceneScale = 200.0;
    SetViewAreaSize(800, 600);
    g_ViewAngleA = g_ViewAngleB = 0.0;
    UpdateViewRotationCosSin();
    g_Perspective = 0;
    g_ViewZoom = 1.0;
    SetViewCentreFromTarget();
    // A Z ray inside the work whose top end the program cut.
    const WorkModel* w = &g_WorkModels[0];
    int cut = -1;
    for (int r = 0; r < w->familyZ.rayCount && cut < 0; ++r) {
        double ends[DEXEL_MAX_ENDS];
        int32_t values[DEXEL_MAX_ENDS];
        int count = 0;
        ReadDexelEndsValues(r, w->familyZ.capacity, w->familyZ.counts, w->familyZ.ends, w->familyZ.values, &count, ends,
                            values);
        const int i = r % w->nodeCountX, j = r / w->nodeCountX;
        if (count < 2 || i < 5 || j < 5 || i > w->nodeCountX - 6 || j > w->nodeCountY - 6) continue;
        if (values[count - 1] > 0) cut = r;
    }
    ASSERT_GE(cut, 0);
    const double top[3] = {w->coordinatesX[cut % w->nodeCountX], w->coordinatesY[cut / w->nodeCountX], w->maxCorner[2]};
    double shown[3], depth, sx, sy;
    TransformByMachineKinematics(top, shown);
    ProjectToScreen(shown, &depth, &sx, &sy);
    std::string program;
    ASSERT_EQ(ReadWholeFile(g_NcFilePath, &program), 1);
    g_ViewMouseMode = VIEW_MOUSE_NC_JUMP;
    // Only the bridge's answer to the view (a frame made by an earlier test filled the rest).
    g_ViewShellHooks = ViewShellHooks{};
    InstallEditorBridgeCallbacks();
    for (const char* path : {QUMBRA_TEST_EDITOR, QUMBRA_TEST_EDITOR2}) {
        SCOPED_TRACE(path);
        EditorLibrary library(path);
        ASSERT_NE(library.log, nullptr);
        g_EditorOpen = 1;
        g_LastCursorPoint[0] = static_cast<int>(std::lround(sx));
        g_LastCursorPoint[1] = static_cast<int>(std::lround(sy));
        g_PickedPoint[0] = -1e9;
        JumpToPickedBlock(nullptr, 0);
        const std::string log = Log(library.log);
        const int line = g_PickedBlockNumber;
        ASSERT_GT(line, 0);
        size_t offset = 0;
        for (int n = 1; n < line; ++n) offset = program.find('\n', offset) + 1;
        const std::string expected =
            g_EditorPlugin.jump2 != nullptr ? "JUMP2 " + std::to_string(offset) : "JUMP " + std::to_string(line);
        EXPECT_EQ(log, expected + "\n");
    }
    g_PickLookupEnabled = 0;
    g_ViewMouseMode = VIEW_MOUSE_ROTATE;
}

// A known editor lets go of the plug-in: the bridge drives it itself, with its own template.
TEST_F(EditorPluginTest, AKnownEditorDisablesThePlugin)
{
    EditorLibrary library(QUMBRA_TEST_EDITOR);
    std::snprintf(g_EditorProgram, sizeof g_EditorProgram, "%s", "/nonexistent/K2Editor.exe");
    OpenNcFileInEditor();
    EXPECT_EQ(g_EditorPlugin.findWindow, nullptr);
    EXPECT_EQ(g_EditorKind, EDITOR_K2EDITOR);
    EXPECT_EQ(g_EditorOpen, 0);
    EXPECT_STREQ(g_EditorOption, "/j%2 %1");
    EXPECT_EQ(Log(library.log), "");
}

}  // namespace
