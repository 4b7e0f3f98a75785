// The offset table, the work coordinate table and the control point dialog, driven through the event
// core as a user's clicks and typing arrive; and the reading of a number field.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/number_fields.h"
#include "app/offset_tables.h"
#include "app/settings_dialogs.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "platform/os/files.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_templates.h"
#include "tests/scoped_temp_folder.h"
#include "view/status_panel.h"
#include "work_model/work_model.h"
#include "../simulation/cut_test_support.h"
#include "work_model/work_state.h"

namespace {

// A dialog's number field is read whole: a number, or two numbers with one operation between them;
// anything else is named, never read in part or taken as 0.
TEST(ReadFieldExpression, ANumberOrOneOperationReadWhole)
{
    // Each case gives the field text, the reading code expected, and the value expected only when
    // the code is FIELD_READ; the value column of every other case is ignored by the loop below.
    const struct {
        const char* text;
        int reading;
        double value;
    } cases[] = {
        {"7", FIELD_READ, 7.0},
        {" 12.5 ", FIELD_READ, 12.5},
        {"+5", FIELD_READ, 5.0},
        {".5", FIELD_READ, 0.5},
        {"5.", FIELD_READ, 5.0},
        {"1e-3", FIELD_READ, 0.001},
        {"12.5+3", FIELD_READ, 15.5},
        {"100+2.5", FIELD_READ, 102.5},
        {"10*2", FIELD_READ, 20.0},
        {"0.5*2", FIELD_READ, 1.0},
        {"-4*2", FIELD_READ, -8.0},
        {" 5 - 3", FIELD_READ, 2.0},
        {"5--3", FIELD_READ, 8.0},
        {"2e1*2", FIELD_READ, 40.0},
        {"6/-2", FIELD_READ, -3.0},
        {"", FIELD_EMPTY, 0.0},
        {"   ", FIELD_EMPTY, 0.0},
        {"10*", FIELD_NOT_A_NUMBER, 0.0},
        {"*2", FIELD_NOT_A_NUMBER, 0.0},
        {"1+2+3", FIELD_NOT_A_NUMBER, 0.0},
        {"5 5", FIELD_NOT_A_NUMBER, 0.0},
        {"1.2.3", FIELD_NOT_A_NUMBER, 0.0},
        {"12,5", FIELD_NOT_A_NUMBER, 0.0},
        {"12.5mm", FIELD_NOT_A_NUMBER, 0.0},
        {"no number", FIELD_NOT_A_NUMBER, 0.0},
        {".", FIELD_NOT_A_NUMBER, 0.0},
        {"--3", FIELD_NOT_A_NUMBER, 0.0},
        {"1e", FIELD_NOT_A_NUMBER, 0.0},
        {"1e+", FIELD_NOT_A_NUMBER, 0.0},
        {"e5", FIELD_NOT_A_NUMBER, 0.0},
        {"nan", FIELD_NOT_A_NUMBER, 0.0},
        {"inf", FIELD_NOT_A_NUMBER, 0.0},
        {"0x10", FIELD_NOT_A_NUMBER, 0.0},
        {"10/0", FIELD_DIVIDES_BY_ZERO, 0.0},
        {"1/-0", FIELD_DIVIDES_BY_ZERO, 0.0},
        {"1e400", FIELD_OUT_OF_RANGE, 0.0},
        {"1e300*1e300", FIELD_OUT_OF_RANGE, 0.0},
    };
    // Every case starts from the same sentinel, so the test also proves that a failed reading
    // leaves the output alone: for "10*" the call must return FIELD_NOT_A_NUMBER and value must
    // still be -99.0, not 10 or 0.
    for (const auto& c : cases) {
        // The text is quoted in the trace so that the blank and padded cases ("", "   ", " 12.5 ")
        // can be told apart in a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        double value = -99.0;
        EXPECT_EQ(ReadFieldExpression(c.text, &value), c.reading);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, which "1e-3" read as 0.001 and
        // "0.5*2" read as 1.0 need.
        EXPECT_DOUBLE_EQ(value, c.reading == FIELD_READ ? c.value : -99.0);
    }
}

// Each test gets an event core, empty offset memories, and a controller path inside its own
// temporary folder. The globals the three dialogs read are reset both before and after the test,
// so no test depends on the order tests run in.
class TableDialogs : public ::testing::Test {
protected:
    // Holds machine.ctl and the machine.ctl.bak and machine.ctl.new files that a rewrite of it may
    // create.
    ScopedTempFolder folder;
    std::string ctl;
    // The dialog a test has open. TearDown destroys it unless it is nullptr, so a test that sets
    // it to nullptr keeps its handle out of that call.
    WindowHandle dialog = nullptr;

    void SetUp() override
    {
        // ASSERT here stops SetUp, and gtest then skips the test body, so no dialog is driven
        // without an event core.
        ASSERT_EQ(StartEventCore(nullptr), 1);
        ClearOffsetMemories();
        ctl = folder.File("machine.ctl");
        // g_ControllerFilePath is a fixed array; snprintf truncates a long temporary path instead
        // of writing past the array.
        std::snprintf(g_ControllerFilePath, sizeof g_ControllerFilePath, "%s", ctl.c_str());
        // Memory type C, the default dialect and rewrite-enabled are the defaults that tests
        // change one at a time. Work offset index 0 means no numbered entry is selected.
        g_ToolOffsetMemoryType = TOOL_OFFSET_MEMORY_C;
        g_DialectCode = DIALECT_DEFAULT;
        g_ModifyCtlFile = 1;
        g_WorkOffsetIndex = 0;
        g_ActiveWorkOffset = AxisPosition{};
        g_ControlPoint = AxisPosition{};
        g_MeasurePointCount = 0;
        // With the run flag set the table dialogs refuse to open (TablesDoNotOpenWhileARunGoes),
        // so every test starts from a stopped run.
        StoreRunFlag(g_RunMode, 0);
    }
    void TearDown() override
    {
        // The dialog is destroyed before StopEventCore so that its window still has an event core
        // while it goes away.
        if (dialog != nullptr) DestroyUiWindow(dialog);
        StopEventCore();
        ClearOffsetMemories();
        g_ControllerFilePath[0] = '\0';
        g_OffsetTableKind = 0;
        g_WorkOffsetIndex = 0;
        g_ActiveWorkOffset = AxisPosition{};
        g_ControlPoint = AxisPosition{};
        g_MeasurePointCount = 0;
        g_ModifyCtlFile = 1;
        // SetTakesTheLastMeasuredPointOrTheHeldAxis holds the Y key; releasing X, Y and Z here
        // keeps a failed test from leaving a key held for the next one.
        for (int key : {'X', 'Y', 'Z'}) SetUiKeyState(key, 0);
    }

    // Creates the dialog modelessly from its template, so that a test can send it one click or
    // keystroke at a time and inspect it in between, instead of blocking in a modal run.
    void Open(int templateId, WindowProc proc)
    {
        dialog = CreateModelessDialog(GetDialogTemplate(templateId), nullptr, proc, 0);
        // Inside this void helper an ASSERT failure returns from Open only. The calling test then
        // continues with dialog == nullptr, and the failure is still recorded.
        ASSERT_NE(dialog, nullptr);
        ShowUiWindow(dialog, SW_SHOW);  // as a modal run shows it: EndUiDialog hides it again
    }
    // Returns a control's current text, read into a 128-byte buffer. Tests compare it with the
    // padded form the dialog writes, such as "    4.000".
    std::string Text(int id)
    {
        char text[128];
        GetDialogItemText(dialog, id, text, sizeof text);
        return text;
    }
    void WriteCtl(const std::string& text)
    {
        // The file is written through a temporary, the same way the dialogs rewrite it, so a test
        // starts from a complete controller file.
        ASSERT_EQ(WriteFileThroughTemporary(ctl.c_str(), text.data(), text.size()), 1);
    }
    std::string ReadFile(const std::string& file)
    {
        std::string text;
        ReadWholeFile(file.c_str(), &text);
        return text;
    }
    int BackupExists() { return DoesPathExist((ctl + ".bak").c_str()); }
};

TEST_F(TableDialogs, LastLengthPageShowsH981ToH999AndAnEmptyDisabledRow)
{
    // Table kind 1 is the H (length) table, and rewriting is off so that only the memories change.
    // Row r of page p shows memory 20·p + r. Page 49 therefore holds H981 to H999 in rows 1 to 19,
    // and its row 20 would be H1000.
    g_OffsetTableKind = 1;
    g_ModifyCtlFile = 0;
    g_ToolOffsetH[998] = 4.0f;
    Open(DIALOG_OFFSET_TABLE, OffsetTableDialogProc);
    // 50 pages of 20 rows give 1000 slots, one more than the 999 memories.
    EXPECT_EQ(CountDialogListItems(dialog, IDC_TABLE_TABS), 50);
    char title[16];
    GetDialogListItemText(dialog, IDC_TABLE_TABS, 4, title, sizeof title);
    // Page 4 begins at memory 4·20 + 1 = 81.
    EXPECT_STREQ(title, "81");
    GetDialogListItemText(dialog, IDC_TABLE_TABS, 49, title, sizeof title);
    EXPECT_STREQ(title, "981");
    EXPECT_EQ(Text(IDC_OFFSET_LABEL_0 + 5), "H05");

    ASSERT_EQ(SelectDialogListItem(dialog, IDC_TABLE_TABS, 49), 1);
    EXPECT_EQ(Text(IDC_OFFSET_LABEL_0 + 1), "H981");
    EXPECT_EQ(Text(IDC_OFFSET_LABEL_0 + 19), "H999");
    // H998 is row 18 of page 49 (981 + 17). Values are shown right-aligned in nine characters with
    // three decimals.
    EXPECT_EQ(Text(IDC_OFFSET_VALUE_0 + 18), "    4.000");
    EXPECT_EQ(Text(IDC_OFFSET_LABEL_0 + 20), "");
    EXPECT_EQ(Text(IDC_OFFSET_VALUE_0 + 20), "");
    // The one slot past H999 is blanked and both of its columns are disabled.
    EXPECT_EQ(IsDialogItemEnabled(dialog, IDC_OFFSET_VALUE_0 + 20), 0);
    EXPECT_EQ(IsDialogItemEnabled(dialog, IDC_OFFSET_WEAR_0 + 20), 0);

    TypeDialogItemText(dialog, IDC_OFFSET_VALUE_0 + 19, "2.5");
    // Row 20 maps to no memory, so OK must drop this text, not store 77 anywhere.
    TypeDialogItemText(dialog, IDC_OFFSET_VALUE_0 + 20, "77");  // nobody reads it
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_ToolOffsetH[999], 2.5f);
    EXPECT_EQ(g_ToolOffsetH[998], 4.0f);
    // With g_ModifyCtlFile at 0, changing H999 writes no controller file and leaves no backup.
    EXPECT_EQ(BackupExists(), 0);

    // Back on the first page after another page: the rows are enabled again.
    SelectDialogListItem(dialog, IDC_TABLE_TABS, 0);
    // A page change must re-enable and relabel the row that page 49 disabled. Otherwise row 20 of
    // every page would stay dead after the last page had been shown.
    EXPECT_EQ(IsDialogItemEnabled(dialog, IDC_OFFSET_VALUE_0 + 20), 1);
    EXPECT_EQ(Text(IDC_OFFSET_LABEL_0 + 20), "H20");
}

TEST_F(TableDialogs, MemoryTypeAHasNoWearColumnAndNeverWritesWear)
{
    // Type A keeps one value per D memory, and the table writes it to g_ToolOffsetD. The preset D2
    // value then shows whether OK writes the wear array anyway.
    g_ToolOffsetMemoryType = TOOL_OFFSET_MEMORY_A;
    g_ModifyCtlFile = 0;
    g_ToolOffsetD2[3] = 7.0f;
    Open(DIALOG_OFFSET_TABLE, OffsetTableDialogProc);
    // Pages 0, 5 and 49 sample the first, a middle and the last page. Rows 1 to 20 cover every row
    // of each.
    for (int page : {0, 5, 49}) {
        SelectDialogListItem(dialog, IDC_TABLE_TABS, page);
        for (int r = 1; r <= 20; ++r)
            EXPECT_EQ(IsDialogItemEnabled(dialog, IDC_OFFSET_WEAR_0 + r), 0) << page << " " << r;
    }
    SelectDialogListItem(dialog, IDC_TABLE_TABS, 0);
    TypeDialogItemText(dialog, IDC_OFFSET_VALUE_0 + 3, "1.25");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_ToolOffsetD[3], 1.25f);
    // The wear memory of D3 keeps its preset 7.0 even though its row was saved with a new value.
    EXPECT_EQ(g_ToolOffsetD2[3], 7.0f);
}

TEST_F(TableDialogs, OffsetTableRewritesTheControllerOnlyWhenAskedAndChanged)
{
    // The file holds one line that is not an offset and one line each for D01 and H01. Its values
    // match the memories set below, so opening and closing the dialog changes nothing.
    const std::string original = "REPLACE \"G28\" \"G30\"\nMEMORY D01= 1.000000\nMEMORY H01= 3.000000\n";
    WriteCtl(original);
    g_ToolOffsetMemoryType = TOOL_OFFSET_MEMORY_A;
    g_ToolOffsetD[1] = 1.0f;
    g_ToolOffsetH[1] = 3.0f;

    // Checked, nothing changed: no rewrite.
    Open(DIALOG_OFFSET_TABLE, OffsetTableDialogProc);
    // The box starts from g_ModifyCtlFile, which SetUp left at 1.
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_MODIFY_CTL_FILE), BST_CHECKED);
    ClickDialogItem(dialog, IDOK);
    // OK with no value changed must not rewrite the file, even though rewriting is enabled.
    EXPECT_EQ(BackupExists(), 0);
    // Destroyed before the next Open assigns the member, so each stage works with a fresh dialog.
    DestroyUiWindow(dialog);

    // Unchecked (the box flips the setting at once), changed: the memory only.
    Open(DIALOG_OFFSET_TABLE, OffsetTableDialogProc);
    ClickDialogItem(dialog, IDC_MODIFY_CTL_FILE);
    EXPECT_EQ(g_ModifyCtlFile, 0);
    TypeDialogItemText(dialog, IDC_OFFSET_VALUE_0 + 1, "2");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_ToolOffsetD[1], 2.0f);
    EXPECT_EQ(BackupExists(), 0);
    // The memory took the 2, but the file is still byte for byte the original.
    EXPECT_EQ(ReadFile(ctl), original);
    DestroyUiWindow(dialog);

    // Checked and changed on another page (read back at the page change): the D line is rewritten.
    g_ModifyCtlFile = 1;
    Open(DIALOG_OFFSET_TABLE, OffsetTableDialogProc);
    TypeDialogItemText(dialog, IDC_OFFSET_VALUE_0 + 1, "5");
    // The typed 5 is in page 0's row 1, which page 1 no longer shows when OK is clicked. The D01
    // change can therefore reach the memory only through the page change.
    SelectDialogListItem(dialog, IDC_TABLE_TABS, 1);
    ClickDialogItem(dialog, IDOK);
    // Cleared so that TearDown does not call DestroyUiWindow on this handle. The next Open assigns
    // a new one.
    dialog = nullptr;
    EXPECT_EQ(g_ToolOffsetD[1], 5.0f);
    // Only the D01 line gets the new value, written with six decimals. The REPLACE line and the
    // H01 line come through unchanged.
    EXPECT_EQ(ReadFile(ctl), "REPLACE \"G28\" \"G30\"\nMEMORY D01= 5.000000\nMEMORY H01= 3.000000\n");
    // The backup holds the text as it was before this rewrite, not a copy of the new text.
    EXPECT_EQ(ReadFile(ctl + ".bak"), original);

    // A rewrite that cannot be written (its new file's name taken by a folder, as a full disk would
    // refuse it) leaves the file as it was and says that the offsets were not saved in it.
    const std::string rewritten = ReadFile(ctl);
    // A folder named machine.ctl.new makes the rewrite's new file impossible to create.
    ASSERT_EQ(mkdir((ctl + ".new").c_str(), 0700), 0);
    ClearShownMessageBoxes();
    Open(DIALOG_OFFSET_TABLE, OffsetTableDialogProc);
    TypeDialogItemText(dialog, IDC_OFFSET_VALUE_0 + 1, "6");
    ClickDialogItem(dialog, IDOK);
    dialog = nullptr;
    // The memory is still updated when saving to the file fails. Only the file keeps its old text.
    EXPECT_EQ(g_ToolOffsetD[1], 6.0f);
    EXPECT_EQ(ReadFile(ctl), rewritten);
    ASSERT_EQ(CountShownMessageBoxes(), 1);
    ShownMessageBox box{};
    GetShownMessageBox(0, &box);
    // The message box names the controller file that could not be rewritten. The caption says what
    // was not saved.
    EXPECT_EQ(std::string(box.text), ctl);
    EXPECT_STREQ(box.caption, "オフセットをコントローラー定義ファイルに保存できませんでした");
    // The folder is removed so that the temporary folder holds only files again.
    ASSERT_EQ(rmdir((ctl + ".new").c_str()), 0);
}

TEST_F(TableDialogs, OffsetTableCancelLeavesTheMemories)
{
    g_ToolOffsetD[2] = 1.5f;
    // The preset makes the modal run end with Cancel at once, without a click. The run then
    // returns 0, and the D2 memory must keep its 1.5.
    PresetDialogCommand(DIALOG_OFFSET_TABLE, IDCANCEL);
    EXPECT_EQ(RunOffsetTableDialog(nullptr), 0);
    EXPECT_EQ(g_ToolOffsetD[2], 1.5f);
}

TEST_F(TableDialogs, TablesDoNotOpenWhileARunGoes)
{
    // While the run flag is set, all three Run functions return 0 without opening a dialog. The
    // IDOK presets are therefore never used.
    StoreRunFlag(g_RunMode, 1);
    PresetDialogCommand(DIALOG_OFFSET_TABLE, IDOK);
    PresetDialogCommand(DIALOG_WORK_COORDINATES, IDOK);
    // Had the work coordinate dialog opened and taken its preset OK, the selected entry 1 with X =
    // 5 would have become the active offset. An X of 0 shows that it did not open.
    g_WorkOffsets[1].axis[0] = 5.0;
    g_WorkOffsetIndex = 1;
    EXPECT_EQ(RunOffsetTableDialog(nullptr), 0);
    EXPECT_EQ(RunWorkCoordinateDialog(nullptr), 0);
    EXPECT_EQ(RunControlPointDialog(nullptr), 0);
    EXPECT_EQ(g_ActiveWorkOffset.axis[0], 0.0);  // the OK never came
    StoreRunFlag(g_RunMode, 0);
    // Clears the two presets that no dialog consumed.
    ClearDialogPresets();
}

TEST_F(TableDialogs, WorkTableLabelsByDialect)
{
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    // 20 pages of 10 entries give 200 entries. Entry k of page p is 10·p + k.
    EXPECT_EQ(CountDialogListItems(dialog, IDC_TABLE_TABS), 20);
    // In the default dialect, entries 1 to 6 are G54 to G59 and entries 7 onward are P1, P2 and so
    // on.
    const char* const firstPage[10] = {"G54", "G55", "G56", "G57", "G58", "G59", "P1", "P2", "P3", "P4"};
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(Text(IDC_WORK_SELECT_0 + k), firstPage[k - 1]);
    SelectDialogListItem(dialog, IDC_TABLE_TABS, 1);
    // Page 1 holds entries 11 to 20: entry 11 is P5 (11 − 6) and entry 20 is P14.
    EXPECT_EQ(Text(IDC_WORK_SELECT_0 + 1), "P5");
    EXPECT_EQ(Text(IDC_WORK_SELECT_0 + 10), "P14");
    DestroyUiWindow(dialog);

    g_DialectCode = DIALECT_HEIDENHAIN;
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    // The Heidenhain dialect labels entries by their plain numbers. Entry 200 is row 10 of page
    // 19.
    EXPECT_EQ(Text(IDC_WORK_SELECT_0 + 1), "1");
    SelectDialogListItem(dialog, IDC_TABLE_TABS, 19);
    EXPECT_EQ(Text(IDC_WORK_SELECT_0 + 10), "200");
}

TEST_F(TableDialogs, WorkFieldEvaluatesItsArithmeticWhenLeft)
{
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    // Each row has five axis fields, starting with entry 1's X at IDC_WORK_FIELD_1. Row index 1 is
    // entry 2 (G55), and axis 2 is Z. Entry 2 is written to g_WorkOffsets[2].
    const int field = IDC_WORK_FIELD_1 + 5 * 1 + 2;  // G55 Z
    FocusDialogItem(dialog, field);
    TypeDialogItemText(dialog, field, "100+2.5");
    FocusDialogItem(dialog, IDC_EXTERNAL_X);
    // Leaving the field evaluates 100+2.5 and rewrites it as 102.5, right-aligned in ten
    // characters with three decimals.
    EXPECT_EQ(Text(field), "   102.500");
    // A field that holds no number keeps what was typed; OK refuses it, names it and stores nothing.
    FocusDialogItem(dialog, IDC_EXTERNAL_X);
    TypeDialogItemText(dialog, IDC_EXTERNAL_X, "12*");
    // Focus goes to no control, which leaves the external X field. Its "12*" cannot be read, so
    // the text stays as typed.
    FocusDialogItem(dialog, 0);
    EXPECT_EQ(Text(IDC_EXTERNAL_X), "12*");
    ClearShownMessageBoxes();
    const double before = g_WorkOffsets[2].axis[2];
    // Return acts as OK and reads every field. The unreadable external X stops it: one box quotes
    // the text, G55 Z keeps its old value, and focus goes back to the field at fault.
    PressDialogKey(dialog, VK_RETURN);
    ASSERT_EQ(CountShownMessageBoxes(), 1);
    ShownMessageBox box{};
    GetShownMessageBox(0, &box);
    EXPECT_STREQ(
        box.text,
        "「12*」は数値ではありません。数値、または + - * / のいずれかを間に置いた二つの数値を入力してください。");
    EXPECT_EQ(g_WorkOffsets[2].axis[2], before);
    EXPECT_EQ(GetDialogItemFocus(dialog), IDC_EXTERNAL_X);
    // Return in a field not yet left: OK takes its operation as leaving the field would.
    TypeDialogItemText(dialog, IDC_EXTERNAL_X, "12*2");
    // field − 1 is G55 Y. Its "7*2" is typed without leaving the field, so only OK can evaluate
    // it.
    FocusDialogItem(dialog, field - 1);
    TypeDialogItemText(dialog, field - 1, "7*2");
    PressDialogKey(dialog, VK_RETURN);
    EXPECT_EQ(g_WorkOffsets[2].axis[2], 102.5);
    EXPECT_EQ(g_WorkOffsets[2].axis[1], 14.0);
    // The external field is entry 0, so 12*2 is stored to g_WorkOffsets[0] as 24. G55 Y gets 7·2 =
    // 14, and G55 Z keeps the 102.5 evaluated when it was left.
    EXPECT_EQ(g_WorkOffsets[0].axis[0], 24.0);
}

TEST_F(TableDialogs, ChangedRotaryOfTheSelectedEntryKeepsTheMachinePosition)
{
    // Entry 1 is selected and active with rotary (axis 3) offset 10. With the control point at 5,
    // the sum of the two is 15.
    g_WorkOffsets[1].axis[3] = 10.0;
    g_WorkOffsetIndex = 1;
    g_ActiveWorkOffset = g_WorkOffsets[1];
    g_ControlPoint.axis[3] = 5.0;
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_WORK_SELECT_0 + 1), BST_CHECKED);
    TypeDialogItemText(dialog, IDC_WORK_FIELD_1 + 3, "4");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_WorkOffsets[1].axis[3], 4.0);
    EXPECT_EQ(g_ActiveWorkOffset.axis[3], 4.0);
    // The offset goes from 10 to 4, so the control point moves from 5 by 10 − 4 = 6 to 11. The sum
    // stays 15, as the next line checks.
    EXPECT_EQ(g_ControlPoint.axis[3], 11.0);
    EXPECT_EQ(g_ControlPoint.axis[3] + g_ActiveWorkOffset.axis[3], 15.0);
}

TEST_F(TableDialogs, ExternalOffsetAloneAndUnchangedLeavesTheControlPoint)
{
    // The external offset (entry 0) is the only one set, and the active offset equals it. OK with
    // nothing typed must leave the control point and the active offset as they were, and must
    // write no controller file.
    g_WorkOffsets[0].axis[0] = 10.0;
    g_ActiveWorkOffset = g_WorkOffsets[0];
    g_ControlPoint.axis[0] = 3.0;
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_ControlPoint.axis[0], 3.0);
    EXPECT_EQ(g_ActiveWorkOffset.axis[0], 10.0);
    EXPECT_EQ(BackupExists(), 0);
}

TEST_F(TableDialogs, SelectionBoxesFollowTheSelectedEntry)
{
    // Entry 10 is the last box of page 0, so only that box starts checked.
    g_WorkOffsetIndex = 10;
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_WORK_SELECT_0 + k), k == 10 ? BST_CHECKED : BST_UNCHECKED);
    }
    SelectDialogListItem(dialog, IDC_TABLE_TABS, 1);
    // No entry of page 1 is selected, so all of its boxes start unchecked.
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_WORK_SELECT_0 + k), BST_UNCHECKED);
    // Box 3 of page 1 is entry 10 + 3 = 13.
    ClickDialogItem(dialog, IDC_WORK_SELECT_0 + 3);  // entry 13
    // Dialect 0 keeps a selected box checked when it is clicked again.
    ClickDialogItem(dialog, IDC_WORK_SELECT_0 + 3);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_WORK_SELECT_0 + 3), BST_CHECKED);
    SelectDialogListItem(dialog, IDC_TABLE_TABS, 0);
    // Selecting entry 13 moved the one selection off entry 10, so box 10 of page 0 is now
    // unchecked.
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_WORK_SELECT_0 + 10), BST_UNCHECKED);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_WorkOffsetIndex, 13);
    DestroyUiWindow(dialog);

    // Other dialects clear the selection with a second click.
    g_DialectCode = DIALECT_OSP;
    // In this dialect a second click clears the selection. OK then stores index 0, not entry 2.
    g_WorkOffsetIndex = 2;
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    ClickDialogItem(dialog, IDC_WORK_SELECT_0 + 2);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_WORK_SELECT_0 + 2), BST_UNCHECKED);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_WorkOffsetIndex, 0);
}

TEST_F(TableDialogs, SetTakesTheLastMeasuredPointOrTheHeldAxis)
{
    // Two points of three coordinates each. The last measured point is the second one, (1, 2, 3),
    // and the 9s of the first point must not appear.
    double points[6] = {9.0, 9.0, 9.0, 1.0, 2.0, 3.0};
    // The buffer pointer is restored at the end, so code after this test sees its own buffer
    // again.
    double* const saved = g_PathPointBuffer;
    g_PathPointBuffer = points;
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    // SET buttons are numbered by entry. SET_0 + 2 fills row 1 (G55), whose X field is
    // IDC_WORK_FIELD_1 + 5. With a point count of 0 the click changes nothing.
    ClickDialogItem(dialog, IDC_WORK_SET_0 + 2);  // no measured point: nothing
    EXPECT_EQ(Text(IDC_WORK_FIELD_1 + 5), "     0.000");
    g_MeasurePointCount = 2;
    SetUiKeyState('Y', 1);
    // With Y held, the click sets only G55 Y, to the point's 2. X and Z keep their 0.
    ClickDialogItem(dialog, IDC_WORK_SET_0 + 2);
    SetUiKeyState('Y', 0);
    EXPECT_EQ(Text(IDC_WORK_FIELD_1 + 5), "     0.000");
    EXPECT_EQ(Text(IDC_WORK_FIELD_1 + 6), "     2.000");
    EXPECT_EQ(Text(IDC_WORK_FIELD_1 + 7), "     0.000");
    // With no key held, SET fills X, Y and Z of G56 (fields 10 to 12) from the point. The rotary
    // field 13 stays 0.
    ClickDialogItem(dialog, IDC_WORK_SET_0 + 3);
    EXPECT_EQ(Text(IDC_WORK_FIELD_1 + 10), "     1.000");
    EXPECT_EQ(Text(IDC_WORK_FIELD_1 + 12), "     3.000");
    EXPECT_EQ(Text(IDC_WORK_FIELD_1 + 13), "     0.000");
    g_PathPointBuffer = saved;
}

TEST_F(TableDialogs, WorkTableCancelChangesNothing)
{
    g_WorkOffsets[1].axis[0] = 1.0;
    g_WorkOffsetIndex = 1;
    g_ActiveWorkOffset = g_WorkOffsets[1];
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    // Both the typed 50 for G54 X and the selection of entry 4 must be dropped by Cancel.
    TypeDialogItemText(dialog, IDC_WORK_FIELD_1, "50");
    ClickDialogItem(dialog, IDC_WORK_SELECT_0 + 4);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_WorkOffsets[1].axis[0], 1.0);
    EXPECT_EQ(g_WorkOffsetIndex, 1);
    // The control point stays 0: Cancel makes no compensating move either.
    EXPECT_EQ(g_ControlPoint.axis[0], 0.0);
    EXPECT_EQ(BackupExists(), 0);
}

TEST_F(TableDialogs, ChangedG54RewritesOnlyItsLine)
{
    // The G54 line matches entry 1 and the G55 line matches entry 2, so only G54 differs after the
    // edit.
    const std::string original = "MEMORY G54= (1,2,3,0,0)\nMEMORY G55= (4,5,6,0,0)\nMEMORY D01= 1.0\n";
    WriteCtl(original);
    g_WorkOffsets[1] = AxisPosition{{1, 2, 3, 0, 0}};
    g_WorkOffsets[2] = AxisPosition{{4, 5, 6, 0, 0}};
    Open(DIALOG_WORK_COORDINATES, WorkCoordinateDialogProc);
    // Field 1 of row 0 is G54 Y.
    TypeDialogItemText(dialog, IDC_WORK_FIELD_1 + 1, "7.5");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(ReadFile(ctl + ".bak"), original);
    const std::string now = ReadFile(ctl);
    EXPECT_NE(now.find("G55= (4,5,6,0,0)\n"), std::string::npos) << now;
    EXPECT_NE(now.find("MEMORY D01= 1.0\n"), std::string::npos) << now;
    EXPECT_EQ(now.find("(1,2,3,0,0)"), std::string::npos) << now;
    // The new G54 line carries Y = 7.5 in the same bracketed list. The test checks the numbers,
    // not the exact spacing of the line.
    EXPECT_NE(now.find("(1,7.5,3,0,0)"), std::string::npos) << now;
}

TEST_F(TableDialogs, ControlPointModesConvertThroughTheActiveOffset)
{
    g_ActiveWorkOffset = AxisPosition{{100, 200, 300, 0, 0}};
    g_ControlPoint = AxisPosition{{1, 2, 3, 0, 0}};
    // Display kind 0 opens the dialog in work mode, where the fields show the control point
    // itself.
    g_PositionDisplayKind = 0;
    Open(DIALOG_CONTROL_POINT, ControlPointDialogProc);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_CONTROL_POINT_WORK), BST_CHECKED);
    EXPECT_EQ(Text(IDC_CONTROL_POINT_X), "    1.000");
    ClickDialogItem(dialog, IDC_CONTROL_POINT_MACHINE);
    // Machine mode shows the control point plus the active offset: Y is 2 + 200 = 202.
    EXPECT_EQ(Text(IDC_CONTROL_POINT_X + 1), "  202.000");
    TypeDialogItemText(dialog, IDC_CONTROL_POINT_X + 2, "250");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(IsUiWindowVisible(dialog), 0);  // closed
    EXPECT_EQ(g_ControlPoint.axis[0], 1.0);
    // The Z typed in machine mode is converted back: 250 − 300 = −50. X, left untouched, stays at
    // 1.
    EXPECT_EQ(g_ControlPoint.axis[2], -50.0);
    DestroyUiWindow(dialog);

    // Cancel changes nothing.
    Open(DIALOG_CONTROL_POINT, ControlPointDialogProc);
    TypeDialogItemText(dialog, IDC_CONTROL_POINT_X, "77");
    ClickDialogItem(dialog, IDCANCEL);
    // The 77 typed before Cancel never reaches the control point.
    EXPECT_EQ(g_ControlPoint.axis[0], 1.0);
}

// The control point dialog places the tool for real: the stroke check, then the cut and checks.
class ControlPointPlacement : public TableDialogs {
protected:
    void SetUp() override
    {
        TableDialogs::SetUp();
        // With the English UI the stroke alarm's caption contains "Over Stroke". A move pitch of 0
        // and no stroke sets or overtravel axis give each test a plain start, and the machine
        // position is recomputed from those values.
        g_EnglishUi = 1;
        g_MovePitch = 0.0;
        g_StrokeLimitSetCount = 0;
        g_OvertravelAxis = -1;
        UpdateCurrentMachinePosition();
        ClearShownMessageBoxes();
    }
    void TearDown() override
    {
        // The stroke sets, the overtravel axis and the display kind are reset, and any preset left
        // unused is cleared, before the base class stops the event core.
        g_StrokeLimitSetCount = 0;
        g_OvertravelAxis = -1;
        g_PositionDisplayKind = 0;
        ClearDialogPresets();
        TableDialogs::TearDown();
    }
    // Only X has a stroke: up to xMax (machine).
    static void LimitX(double xMax)
    {
        // Uses one stroke set. range holds a low and high pair per axis at 2a and 2a + 1. Only X
        // is enabled. The other axes get ±1e6 but stay disabled.
        g_StrokeLimitSetCount = 1;
        for (int a = 0; a < MACHINE_AXIS_COUNT; ++a) {
            g_StrokeLimits[0].enabled[a] = a == AXIS_X;
            g_StrokeLimits[0].range[2 * a] = -1e6;
            g_StrokeLimits[0].range[2 * a + 1] = a == AXIS_X ? xMax : 1e6;
        }
    }
    // Returns the caption of the most recent message box. Callers use it only after a box has been
    // shown.
    static std::string LastCaption()
    {
        ShownMessageBox box{};
        GetShownMessageBox(CountShownMessageBoxes() - 1, &box);
        return box.caption;
    }
};

TEST_F(ControlPointPlacement, MachineModeBeyondAStrokeAlarmsAndCancelRestoresTheOpenPosition)
{
    // With offset (10, 20, 30) and control point (1, 2, 3), the machine position is computed from
    // both. The X limit is set 50 beyond it.
    g_ActiveWorkOffset = AxisPosition{{10, 20, 30, 0, 0}};
    g_ControlPoint = AxisPosition{{1, 2, 3, 0, 0}};
    UpdateCurrentMachinePosition();
    const AxisPosition openControlPoint = g_ControlPoint;
    const AxisPosition openMachine = g_MachinePosition;
    LimitX(openMachine.axis[AXIS_X] + 50.0);
    g_PositionDisplayKind = 1;
    Open(DIALOG_CONTROL_POINT, ControlPointDialogProc);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_CONTROL_POINT_MACHINE), BST_CHECKED);

    char beyond[32];
    // 80 beyond the open machine X is 30 past the limit.
    std::snprintf(beyond, sizeof beyond, "%.3f", openMachine.axis[AXIS_X] + 80.0);
    TypeDialogItemText(dialog, IDC_CONTROL_POINT_X, beyond);
    TypeDialogItemText(dialog, IDC_CONTROL_POINT_X + 2, "-40");
    ClickDialogItem(dialog, IDOK);
    ASSERT_EQ(CountShownMessageBoxes(), 1);
    EXPECT_NE(LastCaption().find("Over Stroke"), std::string::npos) << LastCaption();
    EXPECT_EQ(g_OvertravelAxis, AXIS_X);
    EXPECT_EQ(IsUiWindowVisible(dialog), 1);  // stays open for another value
    // The dialog applied the move before the alarm: the control point X has already left its open
    // value while the dialog stays open.
    EXPECT_NE(g_ControlPoint.axis[AXIS_X], openControlPoint.axis[AXIS_X]);

    // A second value still beyond, then Cancel: everything as at open.
    TypeDialogItemText(dialog, IDC_CONTROL_POINT_X + 1, "500");
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(CountShownMessageBoxes(), 2);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(IsUiWindowVisible(dialog), 0);
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        EXPECT_EQ(g_ControlPoint.axis[a], openControlPoint.axis[a]) << a;
        // Cancel undoes both alarmed attempts: every axis of the control point and of the machine
        // position is back to its value at open.
        EXPECT_EQ(g_MachinePosition.axis[a], openMachine.axis[a]) << a;
    }
    EXPECT_EQ(CountShownMessageBoxes(), 2);

    // Within the stroke OK closes.
    DestroyUiWindow(dialog);
    Open(DIALOG_CONTROL_POINT, ControlPointDialogProc);
    std::snprintf(beyond, sizeof beyond, "%.3f", openMachine.axis[AXIS_X] + 20.0);
    TypeDialogItemText(dialog, IDC_CONTROL_POINT_X, beyond);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(IsUiWindowVisible(dialog), 0);
    EXPECT_EQ(CountShownMessageBoxes(), 2);
    // 20 beyond the open machine X is inside the 50 limit. The active offset did not change, so
    // the control point X also moves by exactly 20.
    EXPECT_NEAR(g_ControlPoint.axis[AXIS_X], openControlPoint.axis[AXIS_X] + 20.0, 1e-9);
}

TEST_F(ControlPointPlacement, CancelWithoutAnOverStrokeLeavesThePosition)
{
    // The limit lies 1 beyond the current X. A Cancel without any OK must still raise no alarm and
    // move nothing.
    LimitX(g_MachinePosition.axis[AXIS_X] + 1.0);
    const AxisPosition openMachine = g_MachinePosition;
    PresetDialogCommand(DIALOG_CONTROL_POINT, IDCANCEL);
    EXPECT_EQ(RunControlPointDialog(nullptr), 0);
    EXPECT_EQ(CountShownMessageBoxes(), 0);
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) EXPECT_EQ(g_MachinePosition.axis[a], openMachine.axis[a]) << a;
}

// A box work whose top lies half a millimetre under the flat tool's tip.
class ControlPointIntoWork : public ControlPointPlacement {
protected:
    void SetUp() override
    {
        ControlPointPlacement::SetUp();
        // The tool profile buffers are allocated and tool 1 is made current in the spindle, so the
        // machine position update below sets g_ToolTipPoint from that tool.
        ASSERT_EQ(AllocToolProfileBuffers(), 1);
        ResetCutSettings();
        const ToolRecord tool = MakeToolRecord(TOOL_FLAT, 10.0, 0.0, 20.0);
        ASSERT_EQ(1, MakeCuttingToolCurrent(1, &tool, nullptr, nullptr, 2));
        g_SpindleToolNumber = 1;
        UpdateCurrentMachinePosition();
        // The work's top lies 0.5 under the tool tip. The box reaches 20 each way in X and Y
        // around the tip and 10 down from the top.
        top_ = g_ToolTipPoint[2] - 0.5;
        const double lo[3] = {g_ToolTipPoint[0] - 20.0, g_ToolTipPoint[1] - 20.0, top_ - 10.0};
        const double hi[3] = {g_ToolTipPoint[0] + 20.0, g_ToolTipPoint[1] + 20.0, top_};
        ASSERT_EQ(BuildBoxWork(&g_WorkModels[0], lo, hi, 0.5), 1);
        PrepareWorkForCutting(&g_WorkModels[0]);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: work, spindle and cut state, then the tool arrays, and only
        // then the placement fixture.
        DestroyWorkModel(&g_WorkModels[0]);
        g_WorkModels[0].nodeCountX = 0;
        g_WorkDefined = 0;
        g_SpindleToolNumber = 0;
        g_CutCodeState = 0;
        FreeToolArrays();
        ControlPointPlacement::TearDown();
    }
    double top_ = 0.0;
};

TEST_F(ControlPointIntoWork, PlacementIntoTheWorkAlarmsAndClosesWithOne)
{
    // Above the work: placed, no alarm, closed with 1.
    g_ControlPoint.axis[AXIS_Z] += 5.0;
    // The control point was raised by 5, so the tip stands 5.5 above the top. The preset OK places
    // the tool there, and the run returns 1 without a box.
    PresetDialogCommand(DIALOG_CONTROL_POINT, IDOK);
    EXPECT_EQ(RunControlPointDialog(nullptr), 1);
    EXPECT_EQ(CountShownMessageBoxes(), 0);

    // Typed 1.5 mm into the work: the cut's alarm, the dialog closes, the tool stands at the new position.
    Open(DIALOG_CONTROL_POINT, ControlPointDialogProc);
    char z[32];
    // 7 down from 5.5 above the top puts the tip 1.5 inside the work.
    std::snprintf(z, sizeof z, "%.3f", g_ControlPoint.axis[AXIS_Z] - 7.0);
    TypeDialogItemText(dialog, IDC_CONTROL_POINT_X + 2, z);
    const double typedZ = std::atof(z);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(CountShownMessageBoxes(), 1);
    EXPECT_EQ(IsUiWindowVisible(dialog), 0);
    // The dialog closes even though the cut alarmed, and the control point keeps the typed Z.
    EXPECT_NEAR(g_ControlPoint.axis[AXIS_Z], typedZ, 1e-9);
    EXPECT_NEAR(g_ToolTipPoint[2], top_ - 1.5, 1e-6);
    EXPECT_GT(g_MoveRemovedVolume, 0.0);
    DestroyUiWindow(dialog);

    // The modal run with the control point already moved deeper: alarm, result 1.
    g_ControlPoint.axis[AXIS_Z] -= 1.0;
    PresetDialogCommand(DIALOG_CONTROL_POINT, IDOK);
    EXPECT_EQ(RunControlPointDialog(nullptr), 1);
    EXPECT_EQ(CountShownMessageBoxes(), 2);
    EXPECT_NEAR(g_ToolTipPoint[2], top_ - 2.5, 1e-6);
}

// The dialog's own rule: the tool goes where it was sent, cutting and checking all the way, one alarm.
TEST_F(ControlPointIntoWork, MachineModeStepArrivesWithOneAlarm)
{
    // With a pitch of 0.1, the 8 mm move is taken in small steps, yet only one alarm box may
    // result.
    g_MovePitch = 0.1;
    g_PositionDisplayKind = 1;
    // The tip starts 0.5 above the top, so the 8 mm move ends 7.5 into the 10 mm deep work.
    const double startTip = g_ToolTipPoint[2];
    Open(DIALOG_CONTROL_POINT, ControlPointDialogProc);
    char z[32];
    // Machine mode converts through the work offset alone (none here): 8 mm down in one step.
    std::snprintf(z, sizeof z, "%.3f", g_ControlPoint.axis[AXIS_Z] + g_ActiveWorkOffset.axis[AXIS_Z] - 8.0);
    TypeDialogItemText(dialog, IDC_CONTROL_POINT_X + 2, z);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(CountShownMessageBoxes(), 1);
    EXPECT_EQ(IsUiWindowVisible(dialog), 0);
    EXPECT_NEAR(g_ToolTipPoint[2], startTip - 8.0, 1e-6);
}

}  // namespace
