// The shell's side of the view's keys, on the headless event core with the program's frame: F1 to F4,
// with and without Ctrl, open their files with the programs the settings name for them (recording
// scripts stand in for the editors and the desktop opener); the status-bar texts of the work
// coordinate system and of the view's display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_test_support.h"
#include "app/command_line.h"
#include "app/editor_bridge.h"
#include "app/frame_window.h"
#include "app/run_control.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/arbor_file.h"
#include "platform/os/clock.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "nc/interpreter_state.h"
#include "platform/ui/shell_services.h"
#include "resources/menu_resources.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "tests/test_waits.h"

namespace {

// The whole file is read in binary; a file that cannot be opened yields the same empty string as
// an empty file.
std::string ReadTextFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "";
    std::string text;
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

// A script that records its name and its arguments ("name|count|first") into a file named after the
// last component of its first argument, in log, written whole.
std::string WriteRecorder(const TempFolder& folder, const std::string& name, const std::string& log)
{
    const std::string path = folder.File(name.c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return path;
    // Each record is written to "<name>.part" and then moved into place, so a reader never sees
    // half a line; %% gives a literal % to the script's own printf, and log and name are pasted
    // inside single quotes.
    std::fprintf(f,
                 "#!/bin/sh\nout='%s'/\"$(basename \"$1\")\"\n"
                 "printf '%%s|%%s|%%s\\n' '%s' \"$#\" \"$1\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n",
                 log.c_str(), name.c_str());
    std::fclose(f);
    // The mode bits let the settings and PATH lookups run the script directly through its #! line.
    chmod(path.c_str(), 0755);
    return path;
}

// What the recorder left for a file of that name (the detached script renames it into place whole),
// removed after reading; empty when nothing came.
std::string TakeRecord(const std::string& log, const std::string& fileName)
{
    const std::string path = log + "/" + fileName;
    // Polls until the recorder's file exists; the removal below lets the same file name be awaited
    // again, as vmc.mtl and verify_form.def are.
    test_waits::WaitUntil([&] { return access(path.c_str(), F_OK) == 0; });
    const std::string text = ReadTextFile(path);
    std::remove(path.c_str());
    return text;
}

class ViewShellServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global ini path is kept for TearDown and pointed into the temporary folder, so
        // Ctrl+F1 opens a file the test owns.
        std::snprintf(keptIni, sizeof keptIni, "%s", g_IniFilePath);
        std::snprintf(g_IniFilePath, sizeof g_IniFilePath, "%s", folder.File("qumbra.ini").c_str());
        ASSERT_EQ(StartEventCore(nullptr), 1);
        ResetFrameState();
        g_SilentMode = 0;
        const UiRect rect = {0, 0, 800, 600};
        g_MainWindow = CreateUiWindow("QUMBRA5000", "", MainWindowProc, nullptr, 0, &rect,
                                      reinterpret_cast<intptr_t>(LoadMenuResource(MENU_MAIN)));
        // The check expects that creating the main frame has also set g_ViewWindow.
        ASSERT_NE(g_ViewWindow, nullptr);
    }
    void TearDown() override
    {
        // Releases Ctrl so a test that fails part way does not leave it down for the next one.
        SetUiKeyState(VK_CONTROL, 0);
        DestroyUiWindow(g_MainWindow);
        StopEventCore();
        ResetFrameState();
        g_ViewWindow = nullptr;
        g_MainWindow = nullptr;
        std::snprintf(g_IniFilePath, sizeof g_IniFilePath, "%s", keptIni);
    }
    TempFolder folder;
    char keptIni[kPathSize];
    // Keys go straight to the view window as WM_KEYDOWN with no key data.
    void Key(int vk) { SendUiMessage(g_ViewWindow, WM_KEYDOWN, static_cast<uintptr_t>(vk), 0); }
};

TEST_F(ViewShellServices, FunctionKeysOpenTheirFilesWithTheirPrograms)
{
    const std::string log = folder.path + "/log";
    ASSERT_EQ(mkdir(log.c_str(), 0755), 0);
    std::string keptEditors[6];
    // Entries pair by index with names below; each global buffer is overwritten with kPathSize as
    // its bound and restored at the end.
    char* editors[6] = {g_IniEditor, g_TtlEditor, g_CtlEditor, g_MtlEditor, g_DefEditor, g_EditorProgram};
    const char* names[6] = {"ini-editor", "ttl-editor", "ctl-editor", "mtl-editor", "def-editor", "editor"};
    for (int k = 0; k < 6; ++k) {
        keptEditors[k] = editors[k];
        std::snprintf(editors[k], kPathSize, "%s", WriteRecorder(folder, names[k], log).c_str());
    }
    // The desktop opener for the help page.
    const std::string bin = folder.path + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    // The opener's recorder goes into a folder put first in PATH, so a PATH lookup of xdg-open
    // finds it before any system one.
    std::rename(WriteRecorder(folder, "xdg-open", log).c_str(), (bin + "/xdg-open").c_str());
    const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);

    std::string kept[6];
    char* files[6] = {g_ToolTableFilePath, g_ArborFilePath, g_ControllerFilePath,
                      g_MachineFilePath,   g_MacroFilePath, g_HelpIndexPath};
    const char* fileNames[6] = {"tools.ttl", "holders.atl", "my controller.ctl", "vmc.mtl", "run.mac", "index.htm"};
    for (int k = 0; k < 6; ++k) {
        kept[k] = files[k];
        std::snprintf(files[k], kPathSize, "%s", folder.File(fileNames[k]).c_str());
    }
    const int keptArbor = g_ArborFileStatus;
    // With this status set, F2 is expected to open both the holder file and the tool table.
    g_ArborFileStatus = 1;
    folder.Write("verify_form.def", "template\n");
    folder.Write("index.htm", "<html></html>\n");
    // Makes the temporary folder current, where Ctrl+F2 looks first for verify_form.def.
    InFolder inside(folder.path);
    g_EnglishUi = 1;
    ClearShownMessageBoxes();

    Key(VK_F1);
    // "|1|" means the opener got exactly one argument, the help index path.
    EXPECT_EQ(TakeRecord(log, "index.htm"), "xdg-open|1|" + folder.File("index.htm") + "\n");
    Key(VK_F2);
    // Records are keyed by file name, so the two F2 launches are checked in any order of arrival.
    EXPECT_EQ(TakeRecord(log, "holders.atl"), "ttl-editor|1|" + folder.File("holders.atl") + "\n");
    EXPECT_EQ(TakeRecord(log, "tools.ttl"), "ttl-editor|1|" + folder.File("tools.ttl") + "\n");
    Key(VK_F3);  // a path with a blank reaches the editor as one name
    // The count 1 shows the blank did not split the path into two arguments.
    EXPECT_EQ(TakeRecord(log, "my controller.ctl"), "ctl-editor|1|" + folder.File("my controller.ctl") + "\n");
    Key(VK_F4);
    EXPECT_EQ(TakeRecord(log, "vmc.mtl"), "mtl-editor|1|" + folder.File("vmc.mtl") + "\n");

    SetUiKeyState(VK_CONTROL, 1);
    Key(VK_F1);
    EXPECT_EQ(TakeRecord(log, "qumbra.ini"), "ini-editor|1|" + folder.File("qumbra.ini") + "\n");
    ShownMessageBox box;
    // Box 0 exists because the list was cleared before the keys were pressed; Ctrl+F1 is the first
    // key to show one.
    ASSERT_EQ(GetShownMessageBox(0, &box), 1);
    EXPECT_STREQ(box.caption, "Editing INI-FILE");
    EXPECT_STREQ(box.text, "Please reboot QUMBRA for reflection of setting after edit");
    Key(VK_F2);  // the report template of the current folder
    EXPECT_EQ(TakeRecord(log, "verify_form.def"), "def-editor|1|" + folder.File("verify_form.def") + "\n");
    Key(VK_F3);
    EXPECT_EQ(TakeRecord(log, "run.mac"), "editor|1|" + folder.File("run.mac") + "\n");
    Key(VK_F4);
    EXPECT_EQ(TakeRecord(log, "vmc.mtl"), "mtl-editor|1|" + folder.File("vmc.mtl") + "\n");
    // Without the report template in the current folder the program folder's is opened.
    std::remove(folder.File("verify_form.def").c_str());
    char keptProgramFolder[kPathSize];
    std::snprintf(keptProgramFolder, sizeof keptProgramFolder, "%s", g_ProgramFolder);
    // The program folder ends in a slash and points at the log directory, so the fallback template
    // path is the same path the recorder writes its record to.
    std::snprintf(g_ProgramFolder, sizeof g_ProgramFolder, "%s/log/", folder.path.c_str());
    Key(VK_F2);
    EXPECT_EQ(TakeRecord(log, "verify_form.def"), "def-editor|1|" + log + "/verify_form.def\n");
    std::snprintf(g_ProgramFolder, sizeof g_ProgramFolder, "%s", keptProgramFolder);
    SetUiKeyState(VK_CONTROL, 0);

    // An editor that is not set or cannot be started is said, in a box naming it.
    ClearShownMessageBoxes();
    // Both calls return 0 and each adds one box, which makes the count 2.
    EXPECT_EQ(LaunchEditorQuoted(g_MainWindow, "", "a.txt"), 0);
    EXPECT_EQ(LaunchEditorQuoted(g_MainWindow, folder.File("missing-editor").c_str(), "a.txt"), 0);
    ASSERT_EQ(CountShownMessageBoxes(), 2);
    ShownMessageBox editorBox{};
    ASSERT_EQ(GetShownMessageBox(1, &editorBox), 1);
    // The box puts the editor path in its text and the advice in its caption.
    EXPECT_EQ(std::string(editorBox.text), folder.File("missing-editor"));
    EXPECT_EQ(std::string(editorBox.caption), "The editor cannot be started (set its program in the settings).");
    setenv("PATH", savedPath.c_str(), 1);
    g_EnglishUi = 0;
    g_ArborFileStatus = keptArbor;
    for (int k = 0; k < 6; ++k) std::snprintf(files[k], kPathSize, "%s", kept[k].c_str());
    for (int k = 0; k < 6; ++k) std::snprintf(editors[k], kPathSize, "%s", keptEditors[k].c_str());
}

TEST_F(ViewShellServices, PathAndRunKeysPostToTheFrameOnlyWithAProgram)
{
    // Drains the queue first so the counts below see only messages posted by these keys.
    while (RunUiLoopOnce(0, 0, nullptr) > 0) {}
    const int keptSelected = g_NcSelected;
    g_NcSelected = 0;
    for (int key : {VK_F5, VK_F6, VK_F7}) Key(key);
    // With no program selected, F5 to F7 post nothing.
    EXPECT_EQ(CountQueuedUiMessages(), 0);
    g_NcSelected = 1;
    for (int key : {VK_F5, VK_F6, VK_F7, int('E'), int('H')}) Key(key);
    // With a program, each of the five keys posts exactly one message.
    EXPECT_EQ(CountQueuedUiMessages(), 5);
    g_NcSelected = keptSelected;
}

TEST(ViewStatusTexts, WorkCoordinateSystemAndDisplayParts)
{
    struct Case {
        int index, dialect, english;
        const char* want;
    };
    const Case cases[] = {
        {0, 0, 1, "No Workpiece"}, {1, 0, 1, "Workpiece(G54)"}, {6, 0, 1, "Workpiece(G59)"}, {7, 0, 1, "Workpiece(P1)"},
        {3, 2, 1, "Workpiece3"},   {0, 0, 0, "座標系なし"},     {2, 0, 0, "座標系(G55)"},
    };
    char text[64];
    for (const Case& c : cases) {
        g_EnglishUi = c.english;
        FormatWorkOffsetStatus(c.index, c.dialect, text, sizeof text);
        EXPECT_STREQ(text, c.want) << c.index;
    }
    // The display globals are kept here and restored at the end, so later tests see them as they
    // were.
    const unsigned char keptMoved = g_TableMovedAxisCount;
    const int keptKind = g_MachineKind, keptPerspective = g_Perspective;
    g_EnglishUi = 1;
    g_TableMovedAxisCount = 0;
    g_MachineKind = MACHINE_HEAD;
    g_Perspective = 1;
    FormatDisplayStatus(text, sizeof text);
    // A head machine in perspective gives the frame "|◎|" with nothing moved.
    EXPECT_STREQ(text, "Disp|◎|");
    g_TableMovedAxisCount = 2;
    g_MachineKind = MACHINE_TABLE;
    g_Perspective = 0;
    g_ViewFollowsTableMove = 1;
    FormatDisplayStatus(text, sizeof text);
    // On a table machine with moved axes, following the table's move opens with "[" and a blank.
    EXPECT_STREQ(text, "Disp[○ ");
    g_ViewFollowsTableMove = 0;
    g_ViewFollowsTableRotation = 1;
    g_EnglishUi = 0;
    FormatDisplayStatus(text, sizeof text);
    // Following the rotation instead closes with "]", and the Japanese label replaces "Disp".
    EXPECT_STREQ(text, "描画 ○]");
    g_ViewFollowsTableRotation = 0;
    g_TableMovedAxisCount = keptMoved;
    g_MachineKind = keptKind;
    g_Perspective = keptPerspective;
}

// Status part 6: the first mode that holds, in the words of the interface and of the dialect.
TEST(ViewStatusTexts, MachiningModePart)
{
    struct Modes {
        // Each field is copied into the global of the same meaning in the loop below.
        int toolCentre, siemens, osp, byAngles, angleKind, follow, offsetApply, rotation, polar, cylinder, plane;
    };
    struct Case {
        Modes m;
        const char* english;
        const char* japanese;
    };
    // Rows show the order of checks: tool-centre mode wins over the follow and rotation values,
    // offset apply with rotation 2 beats polar, polar beats cylinder, and the OSP dialect or the
    // axis plane picks the cylindrical wording.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Normal", "通常加工モード"},
        {{1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0}, "TCL TYPE1", "先端点制御タイプ1"},
        {{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "TCL(AXIS-ROT)", "先端点制御(AXIS-ROT)"},
        {{2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "TCL(VECTOR)", "先端点制御(VECTOR)"},
        {{2, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}, "TCL(RPY)", "先端点制御(RPY)"},
        {{2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}, "TCL TYPE2", "先端点制御タイプ2"},
        {{0, 0, 0, 0, 0, 1, 1, 2, 1, 0, 0}, "Work Plane", "傾斜面加工"},
        {{0, 0, 1, 0, 0, 0, 1, 2, 0, 0, 0}, "Angle Hosei(Rot)", "旋回補正(回転)"},
        {{0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0}, "Coordinate Rotation", "3次元座標変換"},
        {{0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0}, "Coordinate Rotation", "傾斜加工"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, "Polar Coordinate", "極座標補間"},
        {{0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}, "Cylindrical(Z-C)", "側面創成加工(内面選択)"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, "Cylindrical(C-Z)", "円筒補間(CZ)"},
    };
    const int keptEnglish = g_EnglishUi, keptSiemens = g_DialectSiemens, keptOsp = g_DialectOsp;
    char text[64];
    for (const Case& c : cases) {
        g_ToolCentreMode = c.m.toolCentre;
        g_DialectSiemens = c.m.siemens;
        g_DialectOsp = c.m.osp;
        g_OrientationByAngles = c.m.byAngles;
        g_OrientationAngleKind = c.m.angleKind;
        g_RotaryFollowMode = c.m.follow;
        g_OffsetApplyMode = c.m.offsetApply;
        g_CoordinateRotationState = c.m.rotation;
        g_PolarInterpolationOn = c.m.polar;
        g_CylindricalInterpolationOn = c.m.cylinder;
        g_CylindricalAxisPlane = c.m.plane;
        g_EnglishUi = 1;
        FormatMachiningModeStatus(text, sizeof text);
        EXPECT_STREQ(text, c.english);
        g_EnglishUi = 0;
        FormatMachiningModeStatus(text, sizeof text);
        EXPECT_STREQ(text, c.japanese);
    }
    // The mode globals are zeroed rather than restored; only the language and dialect flags had
    // been kept.
    g_ToolCentreMode = g_OrientationByAngles = g_OrientationAngleKind = g_RotaryFollowMode = g_OffsetApplyMode = 0;
    g_CoordinateRotationState = g_PolarInterpolationOn = g_CylindricalInterpolationOn = g_CylindricalAxisPlane = 0;
    g_EnglishUi = keptEnglish;
    g_DialectSiemens = keptSiemens;
    g_DialectOsp = keptOsp;
}

}  // namespace
