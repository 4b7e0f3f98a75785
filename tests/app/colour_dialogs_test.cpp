// The colour, display and start-up state dialogs on the headless event core: Cancel after a pick leaves
// every colour and list alone, the same colour rebuilds nothing, the rows of parts the machine lacks,
// the pen-colour modes; the display dialog's sliders and its 1.0 and 0 rule for the work; the start-up
// flags, with an unchecked colour group left as it was in the settings file at exit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/colour_dialogs.h"
#include "app/frame_window.h"
#include "app/settings_dialogs.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/settings_save.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/files.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_templates.h"
#include "tests/app/app_test_support.h"
#include "view/scene_materials.h"
#include "view/view_camera.h"

namespace {

// Every rebuild flag that ClearRebuildFlags zeroes and AnyRebuildFlag inspects. A flag left out of
// this array would escape both the per-test reset and the "rebuilds nothing" checks.
unsigned char* const kRebuildFlags[] = {
    &g_RebuildAxisTriad,      &g_RebuildToolList,       &g_RebuildHeadPartLists,
    &g_RebuildHead1PartList,  &g_RebuildHead2PartList,  &g_RebuildTablePartLists,
    &g_RebuildTable1PartList, &g_RebuildTable2PartList, &g_RebuildMachineBasicModelsList,
    &g_RebuildViceModelsList, &g_RebuildToolPathList,   &g_RebuildLinearToolPathList,
    &g_RebuildBasicModelList,
};

// Each test starts the event core and sets a head machine with work, tool and machine shown. It
// also clears colours, presets and rebuild flags. TearDown undoes the same globals, so one test's
// picks, machine kind or flags do not reach the next.
class ColourDialogs : public ::testing::Test {
protected:
    WindowHandle dialog = nullptr;

    void SetUp() override
    {
        // ASSERT inside SetUp ends the test at once if the core does not answer 1, so no dialog is
        // created without it.
        ASSERT_EQ(StartEventCore(nullptr), 1);
        ResetColourSettings();
        // Recomputes the materials after the colour reset, so the material snapshots taken in the
        // tests match the reset colours.
        UpdateSceneMaterials();
        // Installs ApplyChangedColours as the applied-colours hook; TearDown puts nullptr back.
        g_ColoursAppliedHook = ApplyChangedColours;
        ClearFileAndColourPresets();
        ClearDialogPresets();
        ClearRebuildFlags();
        g_MachineKind = MACHINE_HEAD;
        g_TableMovedAxisCount = 0;
        g_ShowToolPath = 1;
        g_WorkDisplayMode = g_ToolDisplayMode = g_MachineDisplayMode = PART_DISPLAY_ON;
        g_BasicModelDisplayMode = PART_DISPLAY_OFF;
        // Both colours start as specified, so the pen-colour test can see one switch to 0 while
        // the other stays 1.
        g_TopPathColourSpecified = g_ToolTopColourSpecified = 1;
        g_EnglishUi = 0;
    }
    void TearDown() override
    {
        // A test may end without opening a dialog, so the handle can still be null here.
        if (dialog != nullptr) DestroyUiWindow(dialog);
        g_ColoursAppliedHook = nullptr;
        ResetColourSettings();
        ClearRebuildFlags();
        g_ShowToolPath = 0;
        g_MachineKind = MACHINE_NONE;
        g_TableMovedAxisCount = 0;
        ClearFileAndColourPresets();
        ClearDialogPresets();
        StopEventCore();
    }
    static void ClearRebuildFlags()
    {
        for (unsigned char* flag : kRebuildFlags) *flag = 0;
        // The per-entry work list is an array of g_UndoRingSize bytes and may not exist; a null
        // pointer skips it.
        if (g_WorkListRebuild != nullptr) std::memset(g_WorkListRebuild, 0, size_t(g_UndoRingSize));
    }
    static int AnyRebuildFlag()
    {
        for (unsigned char* flag : kRebuildFlags) {
            if (*flag) return 1;
        }
        // The null test sits in the loop condition, so a missing array gives no iterations and
        // only the fixed flags count.
        for (int i = 0; g_WorkListRebuild != nullptr && i < g_UndoRingSize; ++i) {
            if (g_WorkListRebuild[i]) return 1;
        }
        return 0;
    }
    void Open(int templateId, WindowProc proc)
    {
        // Destroys any dialog already open, so reopening within a test leaves a single live
        // dialog, and TearDown destroys the last one.
        if (dialog != nullptr) DestroyUiWindow(dialog);
        // A modeless dialog lets the test drive it by clicks without entering a modal loop; ASSERT
        // stops the caller's test if creation fails.
        dialog = CreateModelessDialog(GetDialogTemplate(templateId), nullptr, proc, 0);
        ASSERT_NE(dialog, nullptr);
    }
};

TEST_F(ColourDialogs, CancelAfterPickingAndTheSameColourChangeNothing)
{
    // Snapshots taken before opening; after Cancel, the colour is compared by value and the
    // material byte for byte with memcmp.
    const ColourValue work = g_PenColours[0];
    const SceneMaterial material = g_PenMaterials[0];
    Open(218, ColourSettingsDialogProc);
    unsigned shown = 0;
    ASSERT_EQ(GetDialogItemColour(dialog, 1027, &shown), 1);
    EXPECT_EQ(shown, work);
    // A pick through the button and one through the swatch: the swatches show them at once.
    PresetColourDialogAnswer(1, 0x00123456u);
    ClickDialogItem(dialog, 1023);
    PresetColourDialogAnswer(1, 0x00654321u);
    ClickDialogItem(dialog, 1033);
    // Item 1027 shows the first pick, 0x00123456, not the second, 0x00654321, made through 1033.
    ASSERT_EQ(GetDialogItemColour(dialog, 1027, &shown), 1);
    EXPECT_EQ(shown, 0x00123456u);
    // The chooser's Cancel keeps the picked colour.
    PresetColourDialogAnswer(0, 0x00000000u);
    ClickDialogItem(dialog, 1023);
    // While the dialog is open, the cancelled chooser leaves g_ColourSettingsBackup holding the
    // earlier pick 0x00123456.
    EXPECT_EQ(g_ColourSettingsBackup.penColours[0], 0x00123456u);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_PenColours[0], work);
    EXPECT_EQ(std::memcmp(&g_PenMaterials[0], &material, sizeof material), 0);
    EXPECT_EQ(AnyRebuildFlag(), 0);

    // The colour it already has: OK rebuilds nothing.
    Open(218, ColourSettingsDialogProc);
    // Both picks return the values the globals already hold, so OK finds no difference and sets no
    // flag.
    PresetColourDialogAnswer(1, work);
    ClickDialogItem(dialog, 1023);
    PresetColourDialogAnswer(1, g_TopPathColour);
    ClickDialogItem(dialog, 1061);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(AnyRebuildFlag(), 0);

    // A new top path colour: its material and the path list.
    Open(218, ColourSettingsDialogProc);
    PresetColourDialogAnswer(1, 0x0000FF00u);
    ClickDialogItem(dialog, 1061);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_TopPathColour, 0x0000FF00u);
    // In 0x0000FF00 the middle byte is 0xFF, and the material's rgba[1] becomes 255/255 = 1.0.
    EXPECT_EQ(g_TopPathMaterial.rgba[1], 1.0f);
    EXPECT_EQ(g_RebuildToolPathList, 1);
}

TEST_F(ColourDialogs, RowsOfPartsTheMachineLacks)
{
    const int table1[2] = {1095, 1094}, table2[2] = {1097, 1096}, head[2] = {1104, 1105};
    const int headOne[2] = {1106, 1112}, headTwo[2] = {1109, 1108}, head1[2] = {1091, 1090};
    struct Case {
        int kind, movedAxes;
        std::vector<const int*> removed, kept;
    } cases[] = {
        {MACHINE_HEAD, 0, {table1, table2}, {head, head1}},
        {MACHINE_TABLE, 3, {head, headOne, headTwo, head1}, {table1}},
        {MACHINE_MIX, 1, {table2, headTwo}, {head, table1}},
    };
    // Kind and moved-axis count are set before Open, so each case's dialog is created under that
    // machine.
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the machine kind.
        SCOPED_TRACE(c.kind);
        g_MachineKind = c.kind;
        g_TableMovedAxisCount = static_cast<unsigned char>(c.movedAxes);
        Open(218, ColourSettingsDialogProc);
        for (const int* row : c.removed) {
            EXPECT_EQ(IsDialogItemShown(dialog, row[0]), 0) << row[0];
            EXPECT_EQ(IsDialogItemShown(dialog, row[1]), 0) << row[1];
        }
        for (const int* row : c.kept) EXPECT_EQ(IsDialogItemShown(dialog, row[0]), 1) << row[0];
    }
    // A machine without a vice or basic model file: their rows are there but disabled.
    g_ViceModelCount = 0;
    g_BasicModelCount = 0;
    Open(218, ColourSettingsDialogProc);
    EXPECT_EQ(IsDialogItemShown(dialog, 1098), 1);
    EXPECT_EQ(IsDialogItemEnabled(dialog, 1098), 0);
    EXPECT_EQ(IsDialogItemEnabled(dialog, 1099), 0);
}

TEST_F(ColourDialogs, PenColourModesAndEnglishTexts)
{
    g_EnglishUi = 1;
    Open(218, ColourSettingsDialogProc);
    char text[64];
    GetDialogItemText(dialog, 1063, text, sizeof text);
    EXPECT_STREQ(text, "<- Top Path2(&J)");
    EXPECT_EQ(IsDialogButtonChecked(dialog, 1413), BST_UNCHECKED);
    EXPECT_EQ(IsDialogItemEnabled(dialog, 1061), 1);
    // Checking 1413 disables 1061, the top-path colour button that was enabled before.
    ClickDialogItem(dialog, 1413);  // the path takes the pen colours
    EXPECT_EQ(IsDialogButtonChecked(dialog, 1413), BST_CHECKED);
    EXPECT_EQ(IsDialogItemEnabled(dialog, 1061), 0);
    // Two clicks on 1414 return it to its starting state, so only the 1413 change reaches OK:
    // top-path specified drops to 0, and only the tool path list is rebuilt.
    ClickDialogItem(dialog, 1414);
    ClickDialogItem(dialog, 1414);  // back: unchanged
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_TopPathColourSpecified, 0);
    EXPECT_EQ(g_ToolTopColourSpecified, 1);
    EXPECT_EQ(g_RebuildToolPathList, 1);
    EXPECT_EQ(g_RebuildToolList, 0);
    g_EnglishUi = 0;
}

// For the work part, a slider at 10 makes it fully shown and 0 turns it off, while 3 keeps it
// semi-transparent. The tool part stays semi-transparent at both ends. In every case the alpha
// becomes position / 10, e.g. 3 gives 0.3.
TEST_F(ColourDialogs, DisplayDialogSlidersAndModes)
{
    struct Case {
        const char* name;
        int part;      // 0 work, 2 tool
        int sliderTo;  // thumb position
        int expectedMode;
    } cases[] = {
        {"work opaque is on", 0, 10, PART_DISPLAY_ON},
        {"work transparent is off", 0, 0, PART_DISPLAY_OFF},
        {"work half stays", 0, 3, PART_DISPLAY_SEMITRANSPARENT},
        {"tool opaque stays", 2, 10, PART_DISPLAY_SEMITRANSPARENT},
        {"tool transparent stays", 2, 0, PART_DISPLAY_SEMITRANSPARENT},
    };
    // Ids by part index: 0 work and 2 tool, as the cases use. Index 1 (1406) and index 3 (1401)
    // are driven directly further down.
    const int semi[4] = {1394, 1405, 1398, 1400}, slider[4] = {1395, 1406, 1399, 1401};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on each pass, so every case starts shown with alpha 0.5 whatever the previous OK
        // stored.
        g_WorkDisplayMode = g_ToolDisplayMode = PART_DISPLAY_ON;
        g_WorkAlpha = g_ToolAlpha = 0.5f;
        Open(279, DisplayVisibilityDialogProc);
        ClickDialogItem(dialog, semi[c.part]);
        ScrollDialogSlider(dialog, slider[c.part], TB_THUMBPOSITION, c.sliderTo);
        ClickDialogItem(dialog, IDOK);
        const int mode = c.part == 0 ? g_WorkDisplayMode : g_ToolDisplayMode;
        const float alpha = c.part == 0 ? g_WorkAlpha : g_ToolAlpha;
        EXPECT_EQ(mode, c.expectedMode);
        // EXPECT_FLOAT_EQ absorbs the rounding of position / 10 in float.
        EXPECT_FLOAT_EQ(alpha, c.sliderTo / 10.0f);
    }

    // 0.55 from the settings file: the slider starts at 5, and OK stores 0.5 (5 is not 0.55 x 10 rounded).
    g_MachineAlpha = 0.55f;
    // Flags are cleared just before, so the two flags checked below come from this OK alone.
    ClearRebuildFlags();
    Open(279, DisplayVisibilityDialogProc);
    EXPECT_EQ(GetDialogSliderPosition(dialog, 1401), 5);
    ClickDialogItem(dialog, IDOK);
    EXPECT_FLOAT_EQ(g_MachineAlpha, 0.5f);
    EXPECT_EQ(g_RebuildViceModelsList, 1);
    EXPECT_EQ(g_RebuildAxisTriad, 1);

    // Lines and pages move by one and stop at the ends; Cancel keeps everything.
    g_BaseAlpha = 0.9f;
    g_BasicModelDisplayMode = PART_DISPLAY_OFF;
    Open(279, DisplayVisibilityDialogProc);
    // From 0.9 the slider starts at 9. Page down goes to 10 and line down stays there. Page up and
    // line up then go 10, 9, 8, one step each.
    ScrollDialogSlider(dialog, 1406, TB_PAGEDOWN, 0);
    EXPECT_EQ(GetDialogSliderPosition(dialog, 1406), 10);
    ScrollDialogSlider(dialog, 1406, TB_LINEDOWN, 0);
    EXPECT_EQ(GetDialogSliderPosition(dialog, 1406), 10);
    ScrollDialogSlider(dialog, 1406, TB_PAGEUP, 0);
    ScrollDialogSlider(dialog, 1406, TB_LINEUP, 0);
    EXPECT_EQ(GetDialogSliderPosition(dialog, 1406), 8);
    // Checking 1403 leaves 1404 unchecked; after Cancel, neither this choice nor the slider moves
    // reach the globals.
    ClickDialogItem(dialog, 1403);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 1403), BST_CHECKED);
    EXPECT_EQ(IsDialogButtonChecked(dialog, 1404), BST_UNCHECKED);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_FLOAT_EQ(g_BaseAlpha, 0.9f);
    EXPECT_EQ(g_BasicModelDisplayMode, PART_DISPLAY_OFF);
}

// Points the ini path at a temporary file holding both colour keys and saves the eight start-up
// globals. Both are restored at the end, because TearDown restores neither.
TEST_F(ColourDialogs, UncheckedColourGroupKeepsItsKeysAtExit)
{
    TempFolder folder;
    const std::string ini = folder.Write("qumbra.ini", "[Define]\nWORK COLOR=(1,2,3)\nTOOL-TOP COLOR=(4,5,6)\n");
    char savedIni[sizeof g_IniFilePath];
    std::memcpy(savedIni, g_IniFilePath, sizeof savedIni);
    std::snprintf(g_IniFilePath, sizeof g_IniFilePath, "%s", ini.c_str());
    int saved[8] = {g_SaveDisplay,    g_ShowCommandMenuPanel, g_ShowToolPanel,  g_SaveWorkColour,
                    g_SaveToolColour, g_SaveMachineColour,    g_SaveLineColour, g_SaveBackground};
    // Tool panel off at the start means the three clicks on 213 end on: off, on, off, on.
    g_SaveWorkColour = g_SaveToolColour = 1;
    g_ShowToolPanel = 0;

    Open(207, StartupStateDialogProc);
    // 211 opens checked because g_SaveWorkColour was set to 1 above.
    EXPECT_EQ(IsDialogButtonChecked(dialog, 211), BST_CHECKED);
    ClickDialogItem(dialog, 211);  // "Work Color" off
    ClickDialogItem(dialog, 213);  // the tool panel at start
    ClickDialogItem(dialog, 213);
    ClickDialogItem(dialog, 213);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_SaveWorkColour, 0);
    EXPECT_EQ(g_ShowToolPanel, 1);
    // Cancel stores none.
    Open(207, StartupStateDialogProc);
    // The click on 214 is thrown away by Cancel, so g_SaveToolColour keeps its 1.
    ClickDialogItem(dialog, 214);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_SaveToolColour, 1);

    // New values for both colours. The work group is unchecked, so its key keeps (1,2,3) and
    // ignores 0x00090807. The checked tool-top group writes 0x00030201 low byte first, as (1,2,3).
    g_PenColours[0] = 0x00090807u;
    g_ToolTopColour = 0x00030201u;
    SaveSettingsToIni(nullptr);
    std::string text;
    ASSERT_EQ(ReadWholeFile(ini.c_str(), &text), 1);
    EXPECT_NE(text.find("WORK COLOR=(1,2,3)"), std::string::npos) << text;
    EXPECT_NE(text.find("TOOL-TOP COLOR=(1,2,3)"), std::string::npos) << text;

    // Restores the real ini path and the eight flags in the order they were saved.
    std::memcpy(g_IniFilePath, savedIni, sizeof savedIni);
    int* flags[8] = {&g_SaveDisplay,    &g_ShowCommandMenuPanel, &g_ShowToolPanel,  &g_SaveWorkColour,
                     &g_SaveToolColour, &g_SaveMachineColour,    &g_SaveLineColour, &g_SaveBackground};
    for (int i = 0; i < 8; ++i) *flags[i] = saved[i];
}

TEST_F(ColourDialogs, FrameCommandsActOnlyOnOk)
{
    const UiRect rect = {0, 0, 800, 600};
    WindowHandle frame = CreateUiWindow("QUMBRA5000", "", MainWindowProc, nullptr, 0, &rect, 0);
    ASSERT_NE(frame, nullptr);
    g_MainWindow = frame;
    g_ViewChanged = 0;
    // Cancel is preset for all three templates, so none of the three commands may set
    // g_ViewChanged.
    for (int templateId : {218, 279, 207}) PresetDialogCommand(templateId, IDCANCEL);
    for (int command : {32779, 32900, 208}) SendUiMessage(frame, WM_COMMAND, static_cast<uintptr_t>(command), 0);
    EXPECT_EQ(g_ViewChanged, 0);
    // With OK preset for 218 only, command 32779 sets g_ViewChanged to 1.
    PresetDialogCommand(218, IDOK);
    SendUiMessage(frame, WM_COMMAND, 32779, 0);
    EXPECT_EQ(g_ViewChanged, 1);
    DestroyUiWindow(frame);
    ResetFrameState();
}

}  // namespace
