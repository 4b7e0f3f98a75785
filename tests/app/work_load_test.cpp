// The work load command (32784) on a frame of the headless event core with the demo's settings: every
// kind of work file from every sender gives the work the libraries read from it; the defined box and
// cylinder; the control point and view fit of a new work; the read-settings dialogs and what Cancel
// keeps; refused and missing files keep the work, its name and the menu state.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/file_dialogs.h"
#include "app/frame_window.h"
#include "app/work_load.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_table.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_templates.h"
#include "resources/menu_resources.h"
#include "tests/app/test_frame.h"
#include "tests/simulation/run_test_support.h"
#include "tests/view/gl_recorder.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "tests/work_model/files/work_file_test_support.h"
#include "view/display_lists.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "view/work_display.h"
#include "work_model/files/compressed_work_files.h"
#include "work_model/stl/stl_import_options.h"
#include "work_model/work_creation.h"
#include "work_model/files/work_files.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

enum Sender { COMMAND_LINE, DROP, MENU };

class WorkLoad : public RunFixture {
protected:
    WindowHandle frame = nullptr;

    void SetUp() override
    {
        RunFixture::SetUp();
        ResetCommandLineRequests();
        ResetFileDialogMemory();
        ClearFileAndColourPresets();
        ClearMessageBoxPresets();
        ClearDialogPresets();
        g_FileNamePreset = 0;
        StoreRunFlag(g_RunMode, 0);
        g_SilentMode = g_EnglishUi = 0;
        g_StlSelect = g_DmfSelect = g_DmeSelect = 0;
        g_CurrentWorkName[0] = g_WorkFilePath[0] = '\0';
        // No work until a test loads one.
        DestroyWorkModel(&g_WorkModels[g_CurrentWorkIndex]);
        g_WorkModels[g_CurrentWorkIndex].nodeCountX = 0;
        g_WorkDefined = 0;
        ASSERT_EQ(StartEventCore(nullptr), 1);
        frame = CreateTestFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        StopEventCore();
        ResetFrameState();
        ResetCommandLineRequests();
        ClearDialogPresets();
        ClearMessageBoxPresets();
        g_FileNamePreset = 0;
        g_EnglishUi = 0;
        g_CurrentWorkName[0] = g_WorkFilePath[0] = '\0';
        RunFixture::TearDown();
    }
    intptr_t Load(Sender sender, const std::string& path)
    {
        if (sender == MENU) {
            PresetFileDialogAnswer(1, path.c_str(), 1, 0);
            return SendUiMessage(frame, WM_COMMAND, 32784, 0);
        }
        std::snprintf(g_WorkFilePath, sizeof g_WorkFilePath, "%s", path.c_str());
        if (sender == DROP)
            g_FileNamePreset = 1;
        else
            g_CmdWorkGiven = 1;
        const intptr_t result = SendUiMessage(frame, WM_COMMAND, 32784, 0);
        g_CmdWorkGiven = 0;
        return result;
    }
    intptr_t Define(int kind)
    {
        g_WorkFilePath[0] = '\0';
        g_CmdWorkKind = kind;
        g_CmdWorkGiven = 1;
        const intptr_t result = SendUiMessage(frame, WM_COMMAND, 32784, 0);
        g_CmdWorkGiven = 0;
        return result;
    }
    const WorkModel& Current() { return g_WorkModels[g_CurrentWorkIndex]; }
    bool WorkItemsEnabled() { return (GetUiMenuItemState(g_MainMenu, 32786, MF_BYCOMMAND) & MF_GRAYED) == 0; }
    std::string LastCaption()
    {
        ShownMessageBox box{};
        if (!GetShownMessageBox(CountShownMessageBoxes() - 1, &box)) return "";
        return box.caption;
    }
    std::vector<std::string> FolderFiles()
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.path.c_str())) {
            while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
            closedir(dir);
        }
        return names;
    }
    // A box work made and saved through the libraries; with a pocket so that a wrong read shows.
    std::string SaveBox(const char* name, const double box[6], int inWorkCoordinates = 0)
    {
        WorkHolder made;
        EXPECT_EQ(CreateBoxWorkIdentity(&made.work, box, 1.0), 1);
        const std::string path = folder.File(name);
        EXPECT_EQ(SaveWorkModel(&made.work, path.c_str(), 0, inWorkCoordinates, g_WorkCoordRotated,
                                g_ActiveWorkInverseRotation, g_ActiveWorkOrigin),
                  1);
        return path;
    }
};

// Every kind from every sender: the work equals what the libraries read from the same file, the name
// and title follow, the work items are enabled, and a compressed file is unpacked without a file.
TEST_F(WorkLoad, EveryKindFromEverySenderIsTheWorkTheLibrariesRead)
{
    const double box[6] = {0, 0, -12, 30, 20, 0};
    SaveBox("part.dme", box);
    WorkHolder dme;
    ASSERT_EQ(LoadWorkModelDme(&dme.work, folder.File("part.dme").c_str(), nullptr), 1);
    ASSERT_EQ(SaveWorkModel(&dme.work, folder.File("part.dmez").c_str(), 0, 0, 0, g_ActiveWorkInverseRotation,
                            g_ActiveWorkOrigin),
              1);
    WriteBytes(folder.File("field.dmf"), ReadBytes(FixturePath("colour2.dmf")));
    ASSERT_EQ(CompressFile(folder.File("field.dmf").c_str(), folder.File("field.dmfz").c_str()), 1);
    std::vector<TestFacet> facets;
    const double low[3] = {2, 3, -9}, high[3] = {27, 18, -1};
    AddTestBox(&facets, low, high);
    ASSERT_TRUE(WriteTestFile(folder.File("part.stl"), MakeTestStlBinary(facets, false)));
    ASSERT_TRUE(WriteTestFile(folder.File("solid.xyz"), MakeTestStlText(facets)));
    const std::vector<std::string> before = FolderFiles();

    const struct {
        const char* name;
        int compressed;
    } files[] = {{"part.dme", 0},   {"part.dmez", 1}, {"field.dmf", 0},
                 {"field.dmfz", 1}, {"part.stl", 0},  {"solid.xyz", 0}};
    for (Sender sender : {COMMAND_LINE, DROP, MENU}) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(file.name) + " sender " + std::to_string(sender));
            const std::string path = folder.File(file.name);
            ASSERT_EQ(Load(sender, path), 1);
            WorkHolder expected;
            const ImportFrame importFrame = GetActiveImportFrame(g_ImportInWorkCoordinates);
            // Any other ending is read as STL: the reference is the same solid under ".stl".
            const std::string reference = file.name == std::string("solid.xyz") ? folder.File("part.stl") : path;
            ASSERT_EQ(LoadWorkFileForCommand(nullptr, &expected.work, reference.c_str(), nullptr, &importFrame), 1);
            ExpectSameWork(Current(), expected.work);
            EXPECT_EQ(g_WorkDefined, 1);
            EXPECT_EQ(g_WorkFileCompressed, file.compressed);
            EXPECT_EQ(std::string(g_WorkFilePath), path);
            EXPECT_EQ(std::string(g_WorkBaseName), std::string(file.name).substr(0, std::string(file.name).find('.')));
            EXPECT_EQ(g_WorkPitch, Current().pitch);
            EXPECT_TRUE(WorkItemsEnabled());
            EXPECT_EQ(g_FileNamePreset, 0);
        }
    }
    EXPECT_EQ(FolderFiles().size(), before.size());  // no "tmp.dme" or "tmp.dmf", nothing deleted
}

// A cylinder of length -80 from X 0 is the one of length 80 from X -80; the box is the settings' box
// and keeps the start point; a box too large for any grid keeps the work there was.
TEST_F(WorkLoad, DefinedBoxAndCylinder)
{
    g_WorkPitch = 2.0;
    const double values[2][6] = {{0, 0, 0, -80, 60, 20}, {-80, 0, 0, 80, 60, 20}};
    WorkHolder first;
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 6; ++i) g_CylinderValues[i] = values[k][i];
        g_CylinderAxis = 0;
        ASSERT_EQ(Define(CMD_WORK_CYLINDER), 1);
        EXPECT_NEAR(Current().minCorner[0], -80.0, 1e-9);
        if (k == 0) {
            ASSERT_EQ(CreateCylinderWork(&first.work, values[1], 0, 80, 30, 10, 2.0), 0);
        }
        ExpectSameWork(Current(), first.work);
    }
    g_InitialSizeMinCorner[0] = g_InitialSizeMinCorner[1] = g_InitialSizeMinCorner[2] = 0.0;
    g_InitialSizeMaxCorner[0] = 100.0;
    g_InitialSizeMaxCorner[1] = 50.0;
    g_InitialSizeMaxCorner[2] = 20.0;
    g_FullViewWork = 1;
    g_ControlPoint = AxisPosition{{7, -8, 0, 0, 0}};
    ASSERT_EQ(Define(CMD_WORK_BOX), 1);
    EXPECT_EQ(Current().nodeCountX, 51);
    EXPECT_EQ(g_WorkFilePath[0], '\0');
    // "FULL VIEW" = WORK: the scale is the largest extent, the zoom fits the smallest one.
    EXPECT_DOUBLE_EQ(g_SceneScale, 100.0);
    EXPECT_DOUBLE_EQ(g_ViewFitZoom, 2.5);
    EXPECT_DOUBLE_EQ(g_ViewZoom, 2.5);
    // The start point stays where the settings put it, whatever "NEW CONTROL POINT" (the box dialog's
    // choice) says; it is raised to the tool's length above the box's top, or stays higher.
    EXPECT_EQ(g_NewControlPoint, 0);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], 7.0);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[1], -8.0);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[2], 20.0 + g_CurrentToolLength);
    g_ControlPoint.axis[2] = 500.0;
    ASSERT_EQ(Define(CMD_WORK_BOX), 1);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[2], 500.0);
    for (int a = 0; a < 5; ++a) EXPECT_EQ(g_NcStartPoint.axis[a], g_ControlPoint.axis[a]);
    // A start point of the command line stands as given, also below the box's top.
    g_ControlPoint = AxisPosition{{7, -8, 5, 0, 0}};
    g_CmdStartPositionGiven = 1;
    ASSERT_EQ(Define(CMD_WORK_BOX), 1);
    EXPECT_EQ(g_CmdStartPositionGiven, 0);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[2], 5.0);

    g_InitialSizeMaxCorner[0] = g_InitialSizeMaxCorner[1] = g_InitialSizeMaxCorner[2] = 1e9;
    PresetMessageBoxAnswer(IDOK);
    EXPECT_EQ(Define(CMD_WORK_BOX), 0);
    EXPECT_EQ(LastCaption(), "Data size error");
    EXPECT_EQ(Current().nodeCountX, 51);
    EXPECT_EQ(g_WorkPitch, 2.0);
    // Values no work can be made of: the box names them and says what is wrong; the work stays.
    const double bore[6] = {0, 0, -25, 25, 40, 50};
    std::memcpy(g_CylinderValues, bore, sizeof bore);
    PresetMessageBoxAnswer(IDOK);
    EXPECT_EQ(Define(CMD_WORK_CYLINDER), 0);
    EXPECT_EQ(LastCaption(), "内径が外径以上です");
    EXPECT_EQ(Current().nodeCountX, 51);
}

// A new work frees every list of the old one and makes its list names afresh; the basic model, made
// for the old work's grid, goes with it.
TEST_F(WorkLoad, ANewWorkDiscardsTheOldListsAndTheBasicModel)
{
    InstallGlRecorder();
    const unsigned savedBase = g_ListIdBase;
    g_ListIdBase = 1;
    g_InitialSizeMinCorner[0] = g_InitialSizeMinCorner[1] = g_InitialSizeMinCorner[2] = 0.0;
    g_InitialSizeMaxCorner[0] = g_InitialSizeMaxCorner[1] = g_InitialSizeMaxCorner[2] = 10.0;
    ASSERT_EQ(Define(CMD_WORK_BOX), 1);
    ASSERT_NE(g_WorkListIdTables[g_CurrentWorkIndex], nullptr);
    const double box[6] = {-5, -5, -5, 15, 15, 15};
    ASSERT_EQ(CreateBoxWorkIdentity(&g_BasicModel, box, 1.0), 1);
    std::snprintf(g_BasicModelPath, sizeof g_BasicModelPath, "%s", "basic.stl");
    EnableUiMenuItem(g_MainMenu, 32893, MF_BYCOMMAND | MF_ENABLED);
    GetGlRecorder().calls.clear();
    ASSERT_EQ(Define(CMD_WORK_BOX), 1);
    int deleted = 0;
    for (const GlCall& call : GetGlRecorder().calls) {
        if (call.name == "deleteLists" && call.values[0] == WorkBlockListName(1, g_CurrentWorkIndex, 0, 0) &&
            call.values[1] >= WORK_LIST_ROW_SIZE) {
            ++deleted;
        }
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_NE(g_WorkListIdTables[g_CurrentWorkIndex], nullptr);
    EXPECT_EQ(g_BasicModel.nodeCountX, 0);
    EXPECT_EQ(g_BasicModelPath[0], '\0');
    EXPECT_TRUE(GetUiMenuItemState(g_MainMenu, 32893, MF_BYCOMMAND) & MF_GRAYED);
    g_ListIdBase = savedBase;
    SetUiGlCalls(nullptr);
}

// "NEW CONTROL POINTD" for a file: BOX-TOP, CURRENT, SPECIFY; a start position from the command line
// stands for the first work only.
TEST_F(WorkLoad, ControlPointAfterAFileLoad)
{
    ASSERT_NE(g_ToolLengths, nullptr);
    g_ToolLengths[g_SpindleToolNumber] = 100.0f;
    const double box[6] = {0, 0, -30, 40, 20, 0};
    const std::string path = SaveBox("low.dme", box);
    g_ControlPoint = AxisPosition{{7, 8, 9, 0, 0}};
    g_CmdStartPositionGiven = 1;
    g_NewControlPointD = 0;
    ASSERT_EQ(Load(DROP, path), 1);
    EXPECT_EQ(g_ControlPoint.axis[2], 9.0);
    EXPECT_EQ(g_CmdStartPositionGiven, 0);
    ASSERT_EQ(Load(DROP, path), 1);
    EXPECT_EQ(g_CurrentToolLength, 100.0f);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[0], 0.0);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[1], 0.0);
    EXPECT_DOUBLE_EQ(g_ControlPoint.axis[2], 100.0);
    EXPECT_EQ(g_NcStartPoint.axis[2], 100.0);
    g_NewControlPointD = 1;
    g_ControlPoint = AxisPosition{{1, 2, 3, 0, 0}};
    ASSERT_EQ(Load(DROP, path), 1);
    EXPECT_EQ(g_ControlPoint.axis[2], 3.0);
    g_NewControlPointD = 2;
    g_SpecifiedPointD[0] = 5;
    g_SpecifiedPointD[1] = 6;
    g_SpecifiedPointD[2] = 70;
    ASSERT_EQ(Load(DROP, path), 1);
    EXPECT_EQ(g_ControlPoint.axis[1], 6.0);
    EXPECT_EQ(g_ControlPoint.axis[2], 70.0);
}

// Refused and missing files change nothing: with no work before, none is defined, nothing is drawn and
// the work items stay greyed; with a work, it stays with its name and the items stay enabled.
TEST_F(WorkLoad, RefusedFilesKeepWhatWasThere)
{
    const double box[6] = {0, 0, -10, 20, 10, 0};
    const std::string good = SaveBox("good.dme", box);
    std::string text;
    ASSERT_EQ(ReadWholeFile(good.c_str(), &text), 1);
    WriteTextFile(folder.File("plain.dmez"), text);
    WriteTextFile(folder.File("truncated.dme"), text.substr(0, 200));
    WriteTextFile(folder.File("garbage.stl"), "not a solid");
    const struct {
        const char* name;
        const char* caption;
    } refusals[] = {{"plain.dmez", "Warning"},
                    {"truncated.dme", "Data error"},
                    {"garbage.stl", "Data error"},
                    {"missing.dme", "被切削材データが存在しません"}};
    for (int withWork = 0; withWork < 2; ++withWork) {
        if (withWork) {
            ASSERT_EQ(Load(COMMAND_LINE, good), 1);
        }
        for (const auto& refusal : refusals) {
            SCOPED_TRACE(std::string(refusal.name) + (withWork ? " with a work" : ""));
            PresetMessageBoxAnswer(IDOK);
            EXPECT_EQ(Load(COMMAND_LINE, folder.File(refusal.name)), 0);
            EXPECT_EQ(LastCaption(), refusal.caption);
            EXPECT_EQ(g_WorkDefined, withWork);
            EXPECT_EQ(Current().nodeCountX, withWork ? 21 : 0);
            EXPECT_EQ(std::string(g_WorkFilePath), withWork ? good : "");
            EXPECT_EQ(WorkItemsEnabled(), withWork == 1);
        }
    }
    ShownMessageBox box0{};
    for (int i = 0; i < CountShownMessageBoxes(); ++i) {
        ASSERT_EQ(GetShownMessageBox(i, &box0), 1);
        if (std::string(box0.caption) == "Warning") {
            EXPECT_STREQ(box0.text, "Broken Data?");
        }
    }
}

// A name found only in the program folder is taken after Yes; No changes nothing.
TEST_F(WorkLoad, TheProgramFolderCopyNeedsAYes)
{
    const double box[6] = {0, 0, -10, 20, 10, 0};
    const std::string made = SaveBox("made.dme", box);
    std::string text;
    ASSERT_EQ(ReadWholeFile(made.c_str(), &text), 1);
    std::system(("mkdir -p '" + folder.File("program") + "'").c_str());
    WriteTextFile(folder.File("program/only.dme"), text);
    std::snprintf(g_ProgramFolder, sizeof g_ProgramFolder, "%s/", folder.File("program").c_str());
    std::snprintf(g_DmeFolder, sizeof g_DmeFolder, "%s", folder.path.c_str());
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        PresetMessageBoxAnswer(answer);
        EXPECT_EQ(Load(COMMAND_LINE, "only.dme"), answer == IDYES ? 1 : 0);
        EXPECT_EQ(LastCaption(), "プログラム側ディレクトリのものでもよいですか？");
        EXPECT_EQ(g_WorkDefined, answer == IDYES ? 1 : 0);
        EXPECT_EQ(std::string(g_WorkFilePath), answer == IDYES ? folder.File("program/only.dme") : "");
    }
    g_ProgramFolder[0] = '\0';
}

// The header letter of a ".DME" chooses the coordinates under a shifted work frame (W: work, M:
// machine) when the command line names it; a drop asks with dialog 288 when "DME SELECT" is on, and the
// other read-settings dialogs appear by their settings. Cancel keeps the work; OK reads the file.
TEST_F(WorkLoad, HeaderLettersAndReadSettingsDialogs)
{
    g_WorkOffsetIndex = 1;  // G54 of the demo: X 20, Y 15
    ApplyCurrentWorkOffset();
    ASSERT_EQ(g_WorkOriginShifted, 1);
    const double box[6] = {0, 0, -10, 20, 10, 0};
    const std::string inWork = SaveBox("w.dme", box, 1);
    const std::string inMachine = SaveBox("m.dme", box, 0);
    for (const auto& file : {std::make_pair(inWork, 1), std::make_pair(inMachine, 0)}) {
        g_ImportInWorkCoordinates = 1 - file.second;
        ASSERT_EQ(Load(COMMAND_LINE, file.first), 1);
        EXPECT_EQ(g_ImportInWorkCoordinates, file.second);
        WorkHolder expected;
        const ImportFrame importFrame = GetActiveImportFrame(file.second);
        ASSERT_EQ(LoadWorkModelDme(&expected.work, file.first.c_str(), &importFrame), 1);
        ExpectSameWork(Current(), expected.work);
    }
    EXPECT_DOUBLE_EQ(Current().minCorner[0], 0.0);  // the machine copy stays where it was saved
    std::vector<TestFacet> facets;
    const double low[3] = {2, 3, -9}, high[3] = {17, 8, -1};
    AddTestBox(&facets, low, high);
    ASSERT_TRUE(WriteTestFile(folder.File("part.stl"), MakeTestStlBinary(facets, false)));
    WriteBytes(folder.File("field.dmf"), ReadBytes(FixturePath("colour2.dmf")));
    g_StlSelect = g_DmfSelect = g_DmeSelect = 1;
    const struct {
        std::string path;
        int dialog;
    } asks[] = {{inWork, DIALOG_DMF_READ_SETTINGS},
                {folder.File("field.dmf"), DIALOG_DMF_READ_SETTINGS},
                {folder.File("part.stl"), DIALOG_STL_READ_SETTINGS}};
    std::string current = inMachine;
    for (const auto& ask : asks) {
        SCOPED_TRACE(ask.path);
        const int nodes = Current().nodeCountX;
        PresetDialogCommand(ask.dialog, IDCANCEL);
        EXPECT_EQ(Load(DROP, ask.path), 0);
        EXPECT_EQ(std::string(g_WorkFilePath), current);
        EXPECT_EQ(Current().nodeCountX, nodes);
        PresetDialogCommand(ask.dialog, IDOK);
        EXPECT_EQ(Load(DROP, ask.path), 1);
        EXPECT_EQ(std::string(g_WorkFilePath), ask.path);
        current = ask.path;
    }
    // The command line asks nothing.
    EXPECT_EQ(Load(COMMAND_LINE, folder.File("part.stl")), 1);
}

// Dialog 282 as a user works it: a scale row's fields follow its check box, OK stores factor, centre,
// plane and the direction, Cancel stores nothing; English captions come from the code. Dialog 288 shows
// its radios only under a shifted or turned work frame and names the ".DME" it reads.
TEST_F(WorkLoad, ReadSettingsDialogsAsTheUserWorksThem)
{
    ResetStlImportOptions();
    g_StlWorkAxisCode = 0;
    g_EnglishUi = 1;
    const DialogTemplate* stl = GetDialogTemplate(DIALOG_STL_READ_SETTINGS);
    ASSERT_NE(stl, nullptr);
    WindowHandle dialog = CreateModelessDialog(stl, frame, StlReadSettingsDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    char text[128];
    GetUiWindowText(dialog, text, sizeof text);
    EXPECT_STREQ(text, "Setting to read STL");
    GetDialogItemText(dialog, 1401, text, sizeof text);
    EXPECT_STREQ(text, "+X Directtion");
    EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_STL_SCALE_FACTOR_X + 1));
    ClickDialogItem(dialog, IDC_STL_SCALE_X + 1);
    EXPECT_TRUE(IsDialogItemEnabled(dialog, IDC_STL_SCALE_FACTOR_X + 1));
    TypeDialogItemText(dialog, IDC_STL_SCALE_FACTOR_X + 1, "2.5");
    TypeDialogItemText(dialog, IDC_STL_SCALE_CENTRE_X + 1, "-4");
    ClickDialogItem(dialog, IDC_STL_MIRROR_X + 2);
    TypeDialogItemText(dialog, IDC_STL_MIRROR_PLANE_X + 2, "7.5 mm");
    ClickDialogItem(dialog, 1400);       // -Z
    EXPECT_EQ(g_StlScaleEnabled[1], 0);  // nothing is stored before OK
    // A field read in part is refused, named, and nothing is stored; the field gets the keyboard.
    ClearShownMessageBoxes();
    ClickDialogItem(dialog, IDOK);
    ASSERT_EQ(CountShownMessageBoxes(), 1);
    ShownMessageBox box{};
    GetShownMessageBox(0, &box);
    EXPECT_STREQ(box.text,
                 "\"7.5 mm\" is not a number. Enter a number, or two numbers with one of + - * / between them.");
    EXPECT_EQ(g_StlScaleEnabled[1], 0);
    EXPECT_EQ(GetDialogItemFocus(dialog), IDC_STL_MIRROR_PLANE_X + 2);
    TypeDialogItemText(dialog, IDC_STL_MIRROR_PLANE_X + 2, "15/2");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_StlScaleEnabled[1], 1);
    EXPECT_EQ(g_StlScaleFactors[1], 2.5);
    EXPECT_EQ(g_StlScaleCentre[1], -4.0);
    EXPECT_EQ(g_StlMirrorEnabled[2], 1);
    EXPECT_EQ(g_StlMirrorPlanes[2], 7.5);
    EXPECT_EQ(g_StlScaleEnabled[0], 0);
    EXPECT_EQ(g_StlWorkAxisCode, -3);
    DestroyUiWindow(dialog);

    dialog = CreateModelessDialog(stl, frame, StlReadSettingsDialogProc, 0);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 1400), BST_CHECKED);
    GetDialogItemText(dialog, IDC_STL_SCALE_FACTOR_X + 1, text, sizeof text);
    EXPECT_STREQ(text, " 2.50000");
    ClickDialogItem(dialog, IDC_STL_LOGIC_STANDARD);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_StlWorkAxisCode, -3);
    DestroyUiWindow(dialog);
    ResetStlImportOptions();
    g_StlWorkAxisCode = 0;

    const DialogTemplate* dmf = GetDialogTemplate(DIALOG_DMF_READ_SETTINGS);
    ASSERT_NE(dmf, nullptr);
    g_ImportInWorkCoordinates = 0;
    g_ActiveWorkOffset = AxisPosition{};
    g_WorkCoordRotated = 0;
    for (int english : {1, 0}) {
        g_EnglishUi = english;
        dialog = CreateModelessDialog(dmf, frame, DmfReadSettingsDialogProc, 1);
        GetUiWindowText(dialog, text, sizeof text);
        EXPECT_STREQ(text, english ? "Setting to read DMF" : "DME読み込み設定");
        EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_READ_WORK_COORDINATES));  // no shift, no turn
        DestroyUiWindow(dialog);
    }
    g_WorkOffsetIndex = 1;
    ApplyCurrentWorkOffset();
    dialog = CreateModelessDialog(dmf, frame, DmfReadSettingsDialogProc, 0);
    GetUiWindowText(dialog, text, sizeof text);
    EXPECT_STREQ(text, "DMF読み込み設定");
    EXPECT_TRUE(IsDialogItemEnabled(dialog, IDC_READ_WORK_COORDINATES));
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_READ_MACHINE_COORDINATES), BST_CHECKED);
    ClickDialogItem(dialog, IDC_READ_WORK_COORDINATES);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_ImportInWorkCoordinates, 1);
    DestroyUiWindow(dialog);
}

}  // namespace
