// The cutting checks and machine structure checks dialogs, driven through the event core.
#include <gtest/gtest.h>

#include <string>

#include "app/check_settings_dialogs.h"
#include "app/frame_window.h"
#include "app/settings_dialogs.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/display_settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_templates.h"

namespace {

class CheckDialogs : public ::testing::Test {
protected:
    WindowHandle dialog = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(StartEventCore(nullptr), 1);
        ResetDisplaySettings();
        g_MachineKind = 0;
    }
    void TearDown() override
    {
        if (dialog != nullptr) DestroyUiWindow(dialog);
        StopEventCore();
        ResetDisplaySettings();
        g_MachineKind = 0;
    }
    void Open(int templateId, WindowProc proc)
    {
        if (dialog != nullptr) DestroyUiWindow(dialog);
        dialog = CreateModelessDialog(GetDialogTemplate(templateId), nullptr, proc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    int Checked(int id) { return IsDialogButtonChecked(dialog, id) == BST_CHECKED; }
    std::string TitleChecks()
    {
        char title[FRAME_TITLE_SIZE];
        ComposeMainTitle(title, sizeof title);
        const std::string text = title;
        return text.substr(text.rfind('-') + 1);
    }
};

TEST_F(CheckDialogs, SettingsFileWordsOpenTheirButtons)
{
    ReadDisplaySettingsKey("ARBOR CHECK", "CUT");
    ReadDisplaySettingsKey("INTERFERENCE", "ARBOR");
    Open(DIALOG_CUT_CHECK_SETTINGS, CutCheckSettingsDialogProc);
    EXPECT_TRUE(Checked(1342));
    EXPECT_FALSE(Checked(1341));
    EXPECT_TRUE(Checked(1338));
    EXPECT_FALSE(Checked(1339));
    EXPECT_TRUE(Checked(1347));  // height "NO"
    EXPECT_TRUE(Checked(1351));  // chip "NO"
}

TEST_F(CheckDialogs, StopAnywhereSetsTheStopFlagAndTheTitleLetters)
{
    ReadDisplaySettingsKey("INTERFERENCE", "NO");
    UpdateCheckStopFlag();
    EXPECT_EQ(TitleChecks(), "NNNN");
    Open(DIALOG_CUT_CHECK_SETTINGS, CutCheckSettingsDialogProc);
    ClickDialogItem(dialog, 1355);  // height: Yes/Stop
    EXPECT_TRUE(Checked(1355));
    ClickDialogItem(dialog, 1339);  // rapid: Yes/Break
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_HeightCheck, 3);
    EXPECT_EQ(g_InterferenceCheck, 1);
    EXPECT_EQ(g_StopOnCheck, 1);
    EXPECT_EQ(TitleChecks(), "YNSN");  // S: the height check stops

    // Yes/Break everywhere: no stop.
    Open(DIALOG_CUT_CHECK_SETTINGS, CutCheckSettingsDialogProc);
    for (int id : {1339, 1344, 1349, 1353}) ClickDialogItem(dialog, id);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_ArborCheck, 3);
    EXPECT_EQ(g_ChipWidthCheck, 2);
    EXPECT_EQ(g_StopOnCheck, 0);
}

TEST_F(CheckDialogs, CancelLeavesEverySetting)
{
    const int interference = g_InterferenceCheck, arbor = g_ArborCheck, stop = g_StopOnCheck;
    Open(DIALOG_CUT_CHECK_SETTINGS, CutCheckSettingsDialogProc);
    ClickDialogItem(dialog, 1346);
    ClickDialogItem(dialog, 1354);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_InterferenceCheck, interference);
    EXPECT_EQ(g_ArborCheck, arbor);
    EXPECT_EQ(g_StopOnCheck, stop);

    Open(DIALOG_MACHINE_CHECK_SETTINGS, MachineCheckSettingsDialogProc);
    ClickDialogItem(dialog, 1469);  // TOOL-VICE pause
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_CheckToolVice, 0);
    EXPECT_EQ(g_StopOnCheck, stop);
}

TEST_F(CheckDialogs, MachineRowsFollowTheMachineKind)
{
    // Table machine: both head groups go, the TABLE1 and TABLE2 rows stay.
    g_MachineKind = 2;
    Open(DIALOG_MACHINE_CHECK_SETTINGS, MachineCheckSettingsDialogProc);
    for (int id : {1524, 1525, 1504, 1534, 1508, 1546, 1561}) EXPECT_EQ(IsDialogItemEnabled(dialog, id), 0) << id;
    for (int id : {1477, 1470, 1478, 1473, 1482, 1492, 1515, 1570, 1516, 1579, 1513})
        EXPECT_EQ(IsDialogItemEnabled(dialog, id), 1) << id;

    // Head machine: both head groups stay, every TABLE1 and TABLE2 row goes.
    g_MachineKind = 1;
    Open(DIALOG_MACHINE_CHECK_SETTINGS, MachineCheckSettingsDialogProc);
    for (int id : {1524, 1525, 1504, 1534, 1508, 1546}) EXPECT_EQ(IsDialogItemEnabled(dialog, id), 1) << id;
    for (int id : {1477, 1470, 1478, 1473, 1482, 1519, 1495, 1510, 1552, 1515, 1516, 1579})
        EXPECT_EQ(IsDialogItemEnabled(dialog, id), 0) << id;

    // Without rotary axes the HEAD1 and TABLE1 rows stay, HEAD2 and TABLE2 go.
    g_MachineKind = 0;
    Open(DIALOG_MACHINE_CHECK_SETTINGS, MachineCheckSettingsDialogProc);
    EXPECT_EQ(IsDialogItemEnabled(dialog, 1510), 1);
    EXPECT_EQ(IsDialogItemEnabled(dialog, 1473), 1);
    EXPECT_EQ(IsDialogItemEnabled(dialog, 1524), 0);
    EXPECT_EQ(IsDialogItemEnabled(dialog, 1470), 0);
}

// The template's rows are those of the pair table: each pair's label names its target inside its part's
// box, with its three buttons after it, and the template has no button the table does not name.
TEST_F(CheckDialogs, MachineTemplateHasARowForEachPartPair)
{
    const DialogTemplate* t = GetDialogTemplate(DIALOG_MACHINE_CHECK_SETTINGS);
    ASSERT_NE(t, nullptr);
    auto find = [t](int id) -> const DialogItemTemplate* {
        for (int i = 0; i < t->itemCount; ++i) {
            if (t->items[i].id == id) return &t->items[i];
        }
        return nullptr;
    };
    int radios = 0;
    for (int i = 0; i < t->itemCount; ++i) radios += t->items[i].kind == DIALOG_ITEM_RADIO;
    EXPECT_EQ(radios, 3 * PART_PAIR_CHECK_COUNT);
    for (const PartPairCheck& pair : kPartPairChecks) {
        const DialogItemTemplate* box = find(kPairParts[pair.part].dialogBox);
        const DialogItemTemplate* label = find(pair.dialogLabel);
        ASSERT_NE(box, nullptr) << pair.key;
        ASSERT_NE(label, nullptr) << pair.key;
        EXPECT_EQ(box->kind, DIALOG_ITEM_GROUP_BOX);
        EXPECT_EQ(std::string(box->caption), std::string(kPairParts[pair.part].name) + " vs");
        EXPECT_STREQ(label->caption, FindPairTarget(pair.target).name) << pair.key;
        EXPECT_TRUE(label->rect.left > box->rect.left && label->rect.top > box->rect.top &&
                    label->rect.right < box->rect.right && label->rect.bottom < box->rect.bottom)
            << pair.key;
        for (int k = 0; k < 3; ++k) {
            const DialogItemTemplate* button = find(pair.dialogIgnore + k);
            ASSERT_NE(button, nullptr) << pair.key;
            EXPECT_EQ(button->kind, DIALOG_ITEM_RADIO) << pair.key;
            EXPECT_EQ(button->rect.top, label->rect.top) << pair.key;
        }
    }
}

TEST_F(CheckDialogs, MachinePairsStoreTheirRowOnOk)
{
    g_CheckHeadBasic = 1;
    Open(DIALOG_MACHINE_CHECK_SETTINGS, MachineCheckSettingsDialogProc);
    EXPECT_TRUE(Checked(1586));
    ClickDialogItem(dialog, 1491);  // ARBOR-VICE pause
    EXPECT_TRUE(Checked(1491));
    EXPECT_FALSE(Checked(1489));
    ClickDialogItem(dialog, 1585);  // HEAD-BASIC ignore
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_CheckArborVice, 2);
    EXPECT_EQ(g_CheckHeadBasic, 0);
    EXPECT_EQ(g_StopOnCheck, 1);
}

}  // namespace
