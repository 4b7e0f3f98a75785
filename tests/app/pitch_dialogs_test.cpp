// The pitch dialog (139) and the optional block skip dialog (236) driven through the headless event
// core as a user works them: what OK stores and refuses, what the check boxes switch at once, the
// automatic move pitch that follows the work pitch, and the skip levels the NC reader then obeys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/pitch_dialogs.h"
#include "app/settings_dialogs.h"
#include "machine_setup/controller/controller_definition.h"
#include "nc/nc_line_reader.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/dialog_templates.h"
#include "work_model/work_values.h"

namespace {

class PitchDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartEventCore(nullptr), 1);
        ClearShownMessageBoxes();
        ClearDialogPresets();
        g_EnglishUi = 0;
        g_WorkPitchSetting = g_WorkPitch = 1.0;
        g_AutoWorkPitch = g_AutoMovePitch = 0;
        g_AutoPitchCells = 20000;
        g_MinimumWorkPitch = 0.01;
        g_MovePitch = 1.0;
        g_AutoMovePitchFactor = 1.0;
    }
    void TearDown() override
    {
        if (dialog != nullptr) DestroyUiWindow(dialog);
        StopEventCore();
        g_EnglishUi = 0;
        g_AutoWorkPitch = g_AutoMovePitch = 0;
        for (int& on : g_OptionalBlockSkip) on = 0;
        g_OptionalBlockSkipAny = 0;
    }
    WindowHandle dialog = nullptr;

    WindowHandle Open(int id, WindowProc proc)
    {
        dialog = CreateModelessDialog(GetDialogTemplate(id), nullptr, proc, 0);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    std::string Text(int id)
    {
        char text[64];
        GetDialogItemText(dialog, id, text, sizeof text);
        return text;
    }
};

// OK stores the five values only when the work pitch is above 0, the move pitch 0 or at least 0.001 and
// the ratio above 0; otherwise the pitch dialog's warning, and nothing is stored.
TEST_F(PitchDialogs, OkStoresOnlyPitchesThatMakeSense)
{
    // With a ratio the move pitch follows the work pitch (its field is then computed, not typed).
    struct Case {
        const char* work;
        const char* move;
        const char* ratio;
        bool accepted;
        double storedMove;
    };
    const Case cases[] = {
        {"0.5", "0.25", nullptr, true, 0.25},   {"0.5", "0", nullptr, true, 0.0},   {"0", "1", nullptr, false, 0},
        {"-0.5", "1", nullptr, false, 0},       {"abc", "1", nullptr, false, 0},    {"0.5", "-0.1", nullptr, false, 0},
        {"0.5", nullptr, "2", true, 1.0},       {"0.5", nullptr, "0", false, 0},    {"0.5", nullptr, "-2", false, 0},
        {"0.5", "0.001", nullptr, true, 0.001}, {"0.5", "1e-6", nullptr, false, 0},  // 1e-6: a run of hours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.work) + " " + (c.move ? c.move : "-") + " " + (c.ratio ? c.ratio : "-"));
        g_WorkPitchSetting = 1.0;
        g_MovePitch = 1.0;
        g_AutoMovePitchFactor = 1.0;
        g_AutoMovePitch = c.ratio != nullptr;
        ClearShownMessageBoxes();
        Open(DIALOG_PITCH, PitchDialogProc);
        TypeDialogItemText(dialog, IDC_WORK_PITCH, c.work);
        if (c.move) {
            EXPECT_EQ(TypeDialogItemText(dialog, IDC_MOVE_PITCH, c.move), 1);
        }
        if (c.ratio) {
            EXPECT_EQ(TypeDialogItemText(dialog, IDC_MOVE_PITCH_RATIO, c.ratio), 1);
        }
        ClickDialogItem(dialog, IDOK);
        if (c.accepted) {
            EXPECT_EQ(CountShownMessageBoxes(), 0);
            EXPECT_DOUBLE_EQ(g_WorkPitchSetting, std::atof(c.work));
            EXPECT_DOUBLE_EQ(g_MovePitch, c.storedMove);
            EXPECT_DOUBLE_EQ(g_AutoMovePitchFactor, c.ratio ? std::atof(c.ratio) : 1.0);
        } else {
            ASSERT_EQ(CountShownMessageBoxes(), 1);
            ShownMessageBox box{};
            GetShownMessageBox(0, &box);
            const int tooFine = c.move != nullptr && std::atof(c.move) > 0.0 && std::atof(c.move) < 0.001;
            const std::string unread = "「" + std::string(c.work) +
                                       "」は数値ではありません。数値、または + - * / のいずれかを間に置いた二つの"
                                       "数値を入力してください。";
            EXPECT_STREQ(box.text, std::string(c.work) == "abc" ? unread.c_str()
                                   : tooFine ? "移動ピッチが0.001未満になっています。"
                                             : "ピッチが0.0以下になっています。");
            EXPECT_STREQ(box.caption, "警告");
            EXPECT_DOUBLE_EQ(g_WorkPitchSetting, 1.0);
            EXPECT_DOUBLE_EQ(g_MovePitch, 1.0);
            EXPECT_DOUBLE_EQ(g_AutoMovePitchFactor, 1.0);
        }
        DestroyUiWindow(dialog);
        dialog = nullptr;
    }
    // The grid point limit is taken while the work pitch is automatic.
    g_AutoMovePitch = 0;
    g_AutoWorkPitch = 1;
    Open(DIALOG_PITCH, PitchDialogProc);
    EXPECT_EQ(TypeDialogItemText(dialog, IDC_AUTO_PITCH_CELLS, "5000"), 1);
    ClickDialogItem(dialog, IDOK);
    EXPECT_EQ(g_AutoPitchCells, 5000);
    DestroyUiWindow(dialog);
    g_AutoWorkPitch = 0;
    g_EnglishUi = 1;
    Open(DIALOG_PITCH, PitchDialogProc);
    EXPECT_EQ(Text(IDC_WORK_PITCH_LABEL), "Work Pitch(&D) :");
    TypeDialogItemText(dialog, IDC_WORK_PITCH, "0.0");
    ClickDialogItem(dialog, IDOK);
    ShownMessageBox box{};
    GetShownMessageBox(CountShownMessageBoxes() - 1, &box);
    EXPECT_STREQ(box.text, "The pitch is 0.0 or less.");
    EXPECT_STREQ(box.caption, "Warning");
}

// The check boxes switch their settings at once (Cancel keeps them) and enable the fields they govern;
// the marks say the pitch is provisional in the Japanese interface.
TEST_F(PitchDialogs, CheckBoxesSwitchAtOnceAndCancelKeepsThem)
{
    Open(DIALOG_PITCH, PitchDialogProc);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_AUTO_WORK_PITCH), BST_UNCHECKED);
    EXPECT_TRUE(IsDialogItemEnabled(dialog, IDC_WORK_PITCH));
    EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_AUTO_PITCH_CELLS));
    EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_MINIMUM_PITCH));
    EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_MOVE_PITCH_RATIO));
    EXPECT_EQ(Text(IDC_WORK_PITCH), "1.000");
    EXPECT_EQ(Text(IDC_AUTO_PITCH_CELLS), "     20000");

    ClickDialogItem(dialog, IDC_AUTO_WORK_PITCH);
    EXPECT_EQ(g_AutoWorkPitch, 1);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_AUTO_WORK_PITCH), BST_CHECKED);
    EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_WORK_PITCH));
    EXPECT_TRUE(IsDialogItemEnabled(dialog, IDC_AUTO_PITCH_CELLS));
    EXPECT_TRUE(IsDialogItemEnabled(dialog, IDC_MINIMUM_PITCH));
    EXPECT_EQ(Text(IDC_WORK_PITCH_MARK), "(仮)");
    EXPECT_EQ(Text(IDC_MOVE_PITCH_MARK), "");

    ClickDialogItem(dialog, IDC_AUTO_MOVE_PITCH);
    EXPECT_EQ(g_AutoMovePitch, 1);
    EXPECT_FALSE(IsDialogItemEnabled(dialog, IDC_MOVE_PITCH));
    EXPECT_TRUE(IsDialogItemEnabled(dialog, IDC_MOVE_PITCH_RATIO));
    EXPECT_EQ(Text(IDC_MOVE_PITCH_MARK), "(仮)");

    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_AutoWorkPitch, 1);
    EXPECT_EQ(g_AutoMovePitch, 1);
    DestroyUiWindow(dialog);

    // Opened again both are ticked; switching the work pitch off empties both marks.
    Open(DIALOG_PITCH, PitchDialogProc);
    EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_AUTO_WORK_PITCH), BST_CHECKED);
    EXPECT_EQ(Text(IDC_MOVE_PITCH_MARK), "(仮)");
    ClickDialogItem(dialog, IDC_AUTO_WORK_PITCH);
    EXPECT_EQ(g_AutoWorkPitch, 0);
    EXPECT_EQ(Text(IDC_WORK_PITCH_MARK), "");
    EXPECT_EQ(Text(IDC_MOVE_PITCH_MARK), "");
    EXPECT_TRUE(IsDialogItemEnabled(dialog, IDC_WORK_PITCH));
}

// With the automatic move pitch the move pitch field follows work pitch x ratio as they are typed.
TEST_F(PitchDialogs, AutomaticMovePitchFollowsTheTypedWorkPitch)
{
    g_AutoMovePitch = 1;
    g_AutoMovePitchFactor = 2.0;
    g_MovePitch = 2.0;
    Open(DIALOG_PITCH, PitchDialogProc);
    EXPECT_EQ(Text(IDC_MOVE_PITCH), "2.000");
    TypeDialogItemText(dialog, IDC_WORK_PITCH, "0.5");
    EXPECT_EQ(Text(IDC_MOVE_PITCH), "1.000");
    TypeDialogItemText(dialog, IDC_MOVE_PITCH_RATIO, "3");
    EXPECT_EQ(Text(IDC_MOVE_PITCH), "1.500");
    ClickDialogItem(dialog, IDOK);
    EXPECT_DOUBLE_EQ(g_WorkPitchSetting, 0.5);
    EXPECT_DOUBLE_EQ(g_MovePitch, 1.5);
    EXPECT_DOUBLE_EQ(g_AutoMovePitchFactor, 3.0);
}

// Each check box switches its level in a copy that OK stores (with the "any" flag) and Cancel drops;
// the NC reader then skips "/5" blocks exactly when box 1173 was ticked.
TEST_F(PitchDialogs, BlockSkipLevelsFollowTheirCheckBoxes)
{
    g_OptionalBlockSkip[3] = 1;
    Open(DIALOG_OPTIONAL_BLOCK_SKIP, OptionalBlockSkipDialogProc);
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_BLOCK_SKIP_BASE + n), n == 3 ? BST_CHECKED : BST_UNCHECKED);
    }
    ClickDialogItem(dialog, IDC_BLOCK_SKIP_BASE + 3);
    ClickDialogItem(dialog, IDC_BLOCK_SKIP_BASE + 5);
    ClickDialogItem(dialog, IDCANCEL);
    EXPECT_EQ(g_OptionalBlockSkip[3], 1);
    EXPECT_EQ(g_OptionalBlockSkip[5], 0);
    DestroyUiWindow(dialog);

    struct Case {
        int tick;  // check box ticked before OK (0 none)
        int skipsSlash5;
        int any;
    };
    const Case cases[] = {{5, 1, 1}, {4, 0, 1}, {1, 0, 1}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        for (int& on : g_OptionalBlockSkip) on = 0;
        g_OptionalBlockSkip[3] = 1;
        Open(DIALOG_OPTIONAL_BLOCK_SKIP, OptionalBlockSkipDialogProc);
        if (c.tick == 3) {
            ClickDialogItem(dialog, IDC_BLOCK_SKIP_BASE + 3);  // off again
        } else {
            ClickDialogItem(dialog, IDC_BLOCK_SKIP_BASE + 3);
            ClickDialogItem(dialog, IDC_BLOCK_SKIP_BASE + c.tick);
        }
        EXPECT_EQ(IsDialogButtonChecked(dialog, IDC_BLOCK_SKIP_BASE + 3), BST_UNCHECKED);
        ClickDialogItem(dialog, IDOK);
        EXPECT_EQ(g_OptionalBlockSkipAny, c.any);
        std::strcpy(g_NcLineBuffer, "/5X1\n");
        EXPECT_EQ(IsBlockSkipped(), c.skipsSlash5);
        std::strcpy(g_NcLineBuffer, "/X1\n");
        EXPECT_EQ(IsBlockSkipped(), c.tick == 1 ? 1 : 0);
        DestroyUiWindow(dialog);
        dialog = nullptr;
    }
}

// Through the modal runner the menu's openers answer 1 on OK and something else on Cancel.
TEST_F(PitchDialogs, ModalRunnersAnswerOkAndCancel)
{
    PresetDialogCommand(DIALOG_PITCH, IDOK);
    EXPECT_EQ(RunPitchDialog(nullptr), 1);
    PresetDialogCommand(DIALOG_OPTIONAL_BLOCK_SKIP, IDCANCEL);
    EXPECT_NE(RunOptionalBlockSkipDialog(nullptr), 1);
}

}  // namespace
