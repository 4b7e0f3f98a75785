// The work save, basic model, work state and painting commands on a frame of the headless event core
// with the demo's settings: dialogs 219, 271 and 281 as a user works them, the formats and places of
// the saves and how their failures are reported, the basic model's replacement and refusal, and the
// paint and strip steps on the box work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/file_dialogs.h"
#include "app/frame_window.h"
#include "app/macro_log.h"
#include "app/painting_commands.h"
#include "app/work_load.h"
#include "app/work_save_commands.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_ids_work_save_painting.h"
#include "resources/dialog_templates.h"
#include "resources/menu_command_ids.h"
#include "resources/menu_resources.h"
#include "simulation/run_state.h"
#include "tests/app/test_frame.h"
#include "tests/simulation/run_test_support.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "work_model/files/compressed_work_files.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/edits/difference_offset_model.h"
#include "work_model/stl/stl_files.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

class WorkSavePainting : public RunFixture {
protected:
    WindowHandle frame = nullptr;

    void SetUp() override
    {
        RunFixture::SetUp();
        ResetValues();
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
        DropDifferenceOffsetModel();
        DestroyWorkModel(&g_BasicModel);
        g_BasicModel.nodeCountX = 0;
        ResetValues();
        RunFixture::TearDown();
    }
    static void ResetValues()
    {
        ResetCommandLineRequests();
        ResetFileDialogMemory();
        ClearFileAndColourPresets();
        ClearMessageBoxPresets();
        ClearShownMessageBoxes();
        ClearDialogPresets();
        g_FileNamePreset = 0;
        StoreRunFlag(g_RunMode, 0);
        g_SilentMode = g_EnglishUi = 0;
        g_WorkState = 0;
        g_BasicModelPath[0] = g_BasicModelTitle[0] = '\0';
        g_DmeFolderAtStart[0] = '\0';
        g_WorkSavePath[0] = g_WorkFilePath[0] = g_CurrentWorkName[0] = '\0';
    }
    intptr_t Send(int id, intptr_t lParam = 0)
    {
        return SendUiMessage(frame, WM_COMMAND, static_cast<uintptr_t>(id), lParam);
    }
    // The box X 0 to 20, Y and Z 0 to 10 at pitch 1.
    void LoadBox()
    {
        g_WorkPitch = 1.0;
        g_CmdWorkKind = CMD_WORK_BOX;
        g_InitialSizeMinCorner[0] = g_InitialSizeMinCorner[1] = g_InitialSizeMinCorner[2] = 0.0;
        g_InitialSizeMaxCorner[0] = 20.0;
        g_InitialSizeMaxCorner[1] = g_InitialSizeMaxCorner[2] = 10.0;
        g_WorkFilePath[0] = '\0';
        g_CmdWorkGiven = 1;
        ASSERT_EQ(Send(IDM_LOAD_WORK), 1);
        g_CmdWorkGiven = 0;
    }
    // Every attribute byte of the current work's ends passed to check; the number of ends.
    template <class Check>
    static int ForEachEnd(Check check)
    {
        WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
        int ends = 0;
        for (DexelFamily* f : {&work->familyZ, &work->familyY, &work->familyX}) {
            for (int d = 0; d < f->rayCount; ++d) {
                if (f->counts[d] <= 0) continue;
                uint8_t pair[2];
                uint8_t* bytes = BeginDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, pair);
                for (int k = 0; k < f->counts[d]; ++k, ++ends) check(&bytes[k]);
                FinishDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, f->values, bytes, pair);
            }
        }
        return ends;
    }
    int MenuGreyed(int id) { return (GetUiMenuItemState(g_MainMenu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
    std::string LastBoxCaption()
    {
        ShownMessageBox box{};
        if (!GetShownMessageBox(CountShownMessageBoxes() - 1, &box)) return "";
        return box.caption;
    }
};

// Dialog 219: ticks, swatches and the "all" box, and the pens each choice strips.
TEST_F(WorkSavePainting, ClearPenDialogChoosesThePensToStrip)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_CLEAR_PEN_COLOURS);
    ASSERT_NE(dialogTemplate, nullptr);
    struct Case {
        const char* name;
        std::vector<int> clicks;  // controls clicked before OK
        int selection;            // g_ClearPenSelection after OK
        std::vector<int> pens;    // what the command strips (16: every pen at once)
    };
    std::vector<int> all15, first14;
    for (int i = 0; i < 15; ++i) all15.push_back(kClearPenCheckIds[i]);
    first14.assign(all15.begin(), all15.end() - 1);
    const Case cases[] = {
        {"15 ticks", all15, 16, {16}},
        {"14 ticks", first14, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"all", {IDC_CLEAR_PEN_ALL}, 16, {16}},
        {"all twice", {IDC_CLEAR_PEN_ALL, IDC_CLEAR_PEN_ALL}, 0, {}},
        {"swatches of pens 4 and 15", {1040, 1085}, 0, {4, 15}},
        {"a tick and its swatch", {1021, 1031}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowHandle dialog = CreateModelessDialog(dialogTemplate, frame, ClearPenColourDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        for (int id : c.clicks) ClickDialogItem(dialog, id);
        for (int i = 0; i < 15; ++i) {
            const bool ticked = std::find(c.pens.begin(), c.pens.end(), i + 1) != c.pens.end() ||
                                (c.pens.size() == 1 && c.pens[0] == 16);
            EXPECT_EQ(IsDialogButtonChecked(dialog, kClearPenCheckIds[i]) == BST_CHECKED, ticked) << "pen " << i + 1;
        }
        ClickDialogItem(dialog, IDOK);
        EXPECT_EQ(g_ClearPenSelection, c.selection);
        int pens[15];
        const int count = ListPensToStrip(g_ClearPenFlags, g_ClearPenSelection, pens);
        EXPECT_EQ(std::vector<int>(pens, pens + count), c.pens);
        DestroyUiWindow(dialog);
    }
    // Each swatch is filled with its pen's colour; the labels keep the default look.
    WindowHandle dialog = CreateModelessDialog(dialogTemplate, frame, ClearPenColourDialogProc, 0);
    for (int i = 0; i < 15; ++i) {
        unsigned colour = 0;
        ASSERT_EQ(GetDialogItemColour(dialog, kClearPenSwatchIds[i], &colour), 1);
        EXPECT_EQ(colour, g_PenColours[i + 1] & 0xFFFFFFu);
    }
    unsigned colour = 0;
    EXPECT_EQ(GetDialogItemColour(dialog, IDC_CLEAR_PEN_ALL, &colour), 0);
    DestroyUiWindow(dialog);
}

// Dialog 271: a pen outside 1 to 15 is refused with the warning while the pen is chosen (a pen field
// that holds no number with the refusal of number fields); with the paint colour any text passes and
// the pen stays; the pen field follows the choice.
TEST_F(WorkSavePainting, DifferenceDialogRefusesPensOutsideOneToFifteen)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_DIFFERENCE_PAINT);
    ASSERT_NE(dialogTemplate, nullptr);
    struct Case {
        int usePen;
        const char* pen;
        bool accepted;
        int penAfter;
    };
    const Case cases[] = {{1, "0", false, 3},  {1, "16", false, 3}, {1, "-2", false, 3}, {1, "abc", false, 3},
                          {1, "15", true, 15}, {1, "1", true, 1},   {0, "abc", true, 3}, {0, "99", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pen);
        g_DifferencePen = 3;
        g_DifferenceUsesPen = 1 - c.usePen;
        g_DifferenceArea = 1;
        g_DifferenceMargin = 0.1;
        g_DifferenceKeepSameColour = 1;
        ClearShownMessageBoxes();
        WindowHandle dialog = CreateModelessDialog(dialogTemplate, frame, DifferencePaintDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(IsDialogItemEnabled(dialog, IDC_DIFF_PEN_NUMBER) != 0, c.usePen == 0);
        ClickDialogItem(dialog, c.usePen ? IDC_DIFF_PEN : IDC_DIFF_PAINT_COLOUR);
        EXPECT_EQ(IsDialogItemEnabled(dialog, IDC_DIFF_PEN_NUMBER) != 0, c.usePen == 1);
        TypeDialogItemText(dialog, IDC_DIFF_PEN_NUMBER, c.pen);
        ClickDialogItem(dialog, IDC_DIFF_MINUS);
        TypeDialogItemText(dialog, IDC_DIFF_MARGIN, "0.25");
        ClickDialogItem(dialog, IDC_DIFF_KEEP);
        EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_DIFF_KEEP), BST_CHECKED);
        ClickDialogItem(dialog, IDOK);
        if (c.accepted) {
            EXPECT_EQ(CountShownMessageBoxes(), 0);
            EXPECT_EQ(g_DifferenceUsesPen, c.usePen);
            EXPECT_EQ(g_DifferenceArea, -1);
            EXPECT_EQ(g_DifferenceMargin, 0.25);
            EXPECT_EQ(g_DifferenceKeepSameColour, 0);
        } else {
            ASSERT_EQ(CountShownMessageBoxes(), 1);
            ShownMessageBox box{};
            GetShownMessageBox(0, &box);
            // A pen field that holds no number is named as such.
            const bool number = std::string(c.pen) != "abc";
            EXPECT_STREQ(box.text, number ? "Pen No = 1-15"
                                          : "「abc」は数値ではありません。数値、または + - * / のいずれかを間に置いた"
                                            "二つの数値を入力してください。");
            EXPECT_STREQ(box.caption, number ? "Warning" : "警告");
            EXPECT_EQ(g_DifferenceArea, 1);  // nothing stored
            EXPECT_EQ(g_DifferenceMargin, 0.1);
        }
        EXPECT_EQ(g_DifferencePen, c.penAfter);
        DestroyUiWindow(dialog);
    }
}

// Dialog 281: the radios follow the copy, OK stores it; delete frees the work and leaves the state at 0,
// disable keeps the work shown; Cancel changes nothing.
TEST_F(WorkSavePainting, WorkStateDialogDeletesOrDisablesTheWork)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_WORK_STATE);
    ASSERT_NE(dialogTemplate, nullptr);
    g_WorkState = 1;
    WindowHandle dialog = CreateModelessDialog(dialogTemplate, frame, WorkStateDialogProc, 0);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_WORK_STATE_DISABLE), BST_CHECKED);
    ClickDialogItem(dialog, IDC_WORK_STATE_ENABLE);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_WORK_STATE_DISABLE), BST_UNCHECKED);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_WorkState, 1);
    DestroyUiWindow(dialog);
    dialog = CreateModelessDialog(dialogTemplate, frame, WorkStateDialogProc, 0);
    ClickDialogItem(dialog, IDC_WORK_STATE_DELETE);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_WorkState, 2);
    DestroyUiWindow(dialog);

    LoadBox();
    g_WorkState = 1;
    PresetDialogCommand(DIALOG_WORK_STATE, IDOK);
    EXPECT_EQ(Send(IDM_DELETE_DISABLE_ENABLE_WORK), 1);
    EXPECT_EQ(g_WorkState, 1);  // disabled: the work stays
    EXPECT_GT(g_WorkDefined, 0);
    EXPECT_GT(g_WorkModels[g_CurrentWorkIndex].nodeCountX, 0);

    g_WorkState = 2;
    PresetDialogCommand(DIALOG_WORK_STATE, IDOK);
    EXPECT_EQ(Send(IDM_DELETE_DISABLE_ENABLE_WORK), 1);
    EXPECT_EQ(g_WorkState, 0);
    EXPECT_EQ(g_WorkDefined, 0);
    EXPECT_EQ(g_WorkModels[g_CurrentWorkIndex].nodeCountX, 0);
    EXPECT_TRUE(MenuGreyed(IDM_SAVE_WORK));
}

// Paint all and strip the paint change every end's paint mark, strip pen colours the pens asked for;
// without a work, or with a pen outside 1 to 16, nothing is done.
TEST_F(WorkSavePainting, PaintAndStripCommandsChangeTheAttributeBytes)
{
    EXPECT_EQ(Send(IDM_PAINT_ALL), 0);  // no work
    g_SilentMode = 1;
    EXPECT_EQ(Send(IDM_STRIP_PEN_COLOUR, 3), 0);
    LoadBox();
    ASSERT_EQ(Send(IDM_PAINT_ALL), 1);
    int unpainted = 0;
    const int ends = ForEachEnd([&](uint8_t* b) { unpainted += (*b & 1) == 0; });
    EXPECT_GT(ends, 0);
    EXPECT_EQ(unpainted, 0);
    ASSERT_EQ(Send(IDM_STRIP_PAINT), 1);
    int painted = 0;
    ForEachEnd([&](uint8_t* b) { painted += (*b & 1) != 0; });
    EXPECT_EQ(painted, 0);

    // Pens 1 to 15 in turn over the ends; strip pen 3, then every pen.
    int n = 0;
    ForEachEnd([&](uint8_t* b) { *b = static_cast<uint8_t>(((n++ % 15) + 1) << 4); });
    ASSERT_EQ(Send(IDM_STRIP_PEN_COLOUR, 3), 1);
    int pen3 = 0, pen4 = 0;
    ForEachEnd([&](uint8_t* b) { pen3 += (*b >> 4) == 3, pen4 += (*b >> 4) == 4; });
    EXPECT_EQ(pen3, 0);
    EXPECT_GT(pen4, 0);
    for (int refused : {0, 17, 19}) {
        EXPECT_EQ(Send(IDM_STRIP_PEN_COLOUR, refused), -1) << refused;
    }
    ForEachEnd([&](uint8_t* b) { pen4 -= (*b >> 4) == 4; });
    EXPECT_EQ(pen4, 0);  // the refused pens changed nothing
    EXPECT_NE(ReadTextFile("qumbra.log").find(" - ペン番号は1-15です (ペン17)"), std::string::npos);
    ASSERT_EQ(Send(IDM_STRIP_PEN_COLOUR, 16), 1);
    int coloured = 0;
    ForEachEnd([&](uint8_t* b) { coloured += (*b >> 4) != 0; });
    EXPECT_EQ(coloured, 0);
}

// A second basic model frees the first and its offset model; a refused one leaves no model, no name,
// "NONE" in the status bar and the difference painting greyed.
TEST_F(WorkSavePainting, BasicModelIsReplacedOrRefused)
{
    LoadBox();
    std::vector<TestFacet> facets;
    const double low[3] = {-0.5, -0.5, -0.5}, high[3] = {15.0, 10.5, 10.5};
    AddTestBox(&facets, low, high);
    ASSERT_TRUE(WriteTestFile(folder.File("basic.stl"), MakeTestStlBinary(facets, false)));
    ASSERT_TRUE(WriteTestFile(folder.File("basic2.stl"), MakeTestStlText(facets)));
    ASSERT_TRUE(WriteTestFile(folder.File("note.txt"), std::string("no model")));
    auto choose = [&](const char* name) {
        std::snprintf(g_BasicModelPath, sizeof g_BasicModelPath, "%s", folder.File(name).c_str());
        g_FileNamePreset = 1;
        return Send(IDM_BASIC_MODEL);
    };
    ASSERT_EQ(choose("basic.stl"), 1);
    EXPECT_STREQ(g_BasicModelTitle, "basic.stl");
    EXPECT_FALSE(MenuGreyed(IDM_DIFFERENCE_PAINTING));
    char status[96];
    FormatBasicModelStatus(status, sizeof status);
    EXPECT_STREQ(status, "基準:basic.stl");
    // The difference painting builds the offset model.
    g_CmdDifference = 1;
    g_SilentMode = 1;
    g_DifferenceUsesPen = 1;
    g_DifferencePen = 5;
    ASSERT_EQ(Send(IDM_DIFFERENCE_PAINTING), 1);
    g_CmdDifference = 0;
    g_SilentMode = 0;
    ASSERT_GT(g_DifferenceOffsetModel.nodeCountX, 0);

    ASSERT_EQ(choose("basic2.stl"), 1);
    EXPECT_EQ(g_DifferenceOffsetModel.nodeCountX, 0);
    EXPECT_EQ(g_DifferenceOffsetModel.familyZ.counts, nullptr);
    EXPECT_GT(g_BasicModel.nodeCountX, 0);
    EXPECT_STREQ(g_BasicModelTitle, "basic2.stl");

    EXPECT_EQ(choose("note.txt"), 0);
    EXPECT_EQ(g_BasicModel.nodeCountX, 0);
    EXPECT_STREQ(g_BasicModelPath, "");
    EXPECT_STREQ(g_BasicModelTitle, "");
    EXPECT_TRUE(MenuGreyed(IDM_DIFFERENCE_PAINTING));
    FormatBasicModelStatus(status, sizeof status);
    EXPECT_STREQ(status, "基準:NONE");
    EXPECT_EQ(LastBoxCaption(), "基準形状を読み込めません");
}

// The vice command replaces the machine's vices by the chosen file, which a controller reload keeps.
TEST_F(WorkSavePainting, ViceCommandReplacesTheVices)
{
    std::vector<TestFacet> facets;
    const double low[3] = {0, 0, -40}, high[3] = {30, 20, -30};
    AddTestBox(&facets, low, high);
    const std::string vice = folder.File("vice.stl");
    ASSERT_TRUE(WriteTestFile(vice, MakeTestStlBinary(facets, false)));
    PresetFileDialogAnswer(0, nullptr, 1, 0);
    EXPECT_EQ(Send(IDM_LOAD_VICE_MODEL), 0);  // cancelled
    PresetFileDialogAnswer(1, vice.c_str(), 1, 0);
    ASSERT_EQ(Send(IDM_LOAD_VICE_MODEL), 1);
    EXPECT_STREQ(g_ViceModelFiles[0], vice.c_str());
    EXPECT_EQ(g_ViceModelCount, 1);
    ReadMachineFile(0);
    EXPECT_STREQ(g_ViceModelFiles[0], vice.c_str());
    ReadMachineFile(1);
    EXPECT_STRNE(g_ViceModelFiles[0], vice.c_str());
    g_ViceModelsFromUser = 0;
}

// The named save: the ending chooses STL (in the kind's format) or ".DMEZ", any other name holds a DME;
// a name without a folder lands in the current folder (the work folder of the dialogs is not its place). The dialog's group gives the format
// whatever was typed. Failures are a box, or in a batch a record of the macro log.
TEST_F(WorkSavePainting, SavesWriteTheirFormatWhereAsked)
{
    LoadBox();
    const std::string start = folder.File("start");
    ASSERT_EQ(system(("mkdir '" + start + "'").c_str()), 0);
    std::snprintf(g_DmeFolderAtStart, sizeof g_DmeFolderAtStart, "%s/", start.c_str());
    struct Case {
        const char* name;
        int kind;
        const char* file;  // where it lands
        int stlKind;       // 0: a DME content
    };
    const Case cases[] = {{"a.stl", 2, "a.stl", STL_ASCII},     {"b.STL", 3, "b.STL", STL_BINARY_LE},
                          {"c.stl", 4, "c.stl", STL_BINARY_BE}, {"d.dme", 1, "d.dme", 0},
                          {"e.work", 1, "e.work", 0},           {"sub/f.dmez", 1, "sub/f.dmez", 0}};
    ASSERT_EQ(system(("mkdir '" + folder.File("sub") + "'").c_str()), 0);
    const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(g_WorkSavePath, sizeof g_WorkSavePath, "%s", c.name);
        ASSERT_EQ(Send(IDM_SAVE_WORK, c.kind), 1);
        const std::string path = folder.File(c.file);
        ASSERT_TRUE(DoesFileExist(path.c_str()));
        EXPECT_FALSE(DoesFileExist((start + "/" + c.name).c_str()));
        if (c.stlKind != 0) {
            EXPECT_EQ(DetectStlKind(path.c_str()), c.stlKind);
            continue;
        }
        WorkModel back{};
        if (HasFileExtension(c.name, ".DMEZ")) {
            EXPECT_EQ(IsCompressedFile(path.c_str()), 1);
            ASSERT_EQ(LoadWorkFileForCommand(nullptr, &back, path.c_str(), nullptr, nullptr), 1);
        } else {
            ASSERT_EQ(LoadWorkModelDme(&back, path.c_str(), nullptr), 1);
        }
        EXPECT_EQ(back.nodeCountX, work->nodeCountX);
        EXPECT_EQ(std::vector<int32_t>(back.familyZ.counts, back.familyZ.counts + back.familyZ.rayCount),
                  std::vector<int32_t>(work->familyZ.counts, work->familyZ.counts + work->familyZ.rayCount));
        DestroyWorkModel(&back);
    }
    EXPECT_FALSE(DoesFileExist("tmp.dme"));

    // The dialog: group 3 (binary STL) under a typed ".dme", group 1 under a typed ".stl".
    PresetFileDialogAnswer(1, folder.File("typed.dme").c_str(), 3, 0);
    ASSERT_EQ(Send(IDM_SAVE_WORK, 0), 1);
    EXPECT_EQ(DetectStlKind(folder.File("typed.dme").c_str()), STL_BINARY_LE);
    PresetFileDialogAnswer(1, folder.File("typed.stl").c_str(), 1, 0);
    ASSERT_EQ(Send(IDM_SAVE_WORK, 0), 1);
    WorkModel back{};
    EXPECT_EQ(LoadWorkModelDme(&back, folder.File("typed.stl").c_str(), nullptr), 1);
    DestroyWorkModel(&back);

    // Failures: a folder that does not exist.
    const std::string missing = folder.File("none/x.dme");
    std::snprintf(g_WorkSavePath, sizeof g_WorkSavePath, "%s", missing.c_str());
    EXPECT_EQ(Send(IDM_SAVE_WORK, 1), 0);
    EXPECT_EQ(LastBoxCaption(), "被切削材データを書き込めません");
    g_SilentMode = 1;
    EXPECT_EQ(Send(IDM_SAVE_WORK, 1), 0);
    EXPECT_NE(ReadTextFile("qumbra.log").find(missing + " - 被切削材データを書き込めません"), std::string::npos)
        << ReadTextFile("qumbra.log");
}

}  // namespace
