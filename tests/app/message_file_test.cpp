// The message file and the menu state: the shipped English texts reach every menu item in menu order,
// the file is found in the current folder before the program folder, short and odd files, the check
// marks, and the menus greyed and enabled around a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app_test_support.h"
#include "app/message_file.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"
#include "platform/ui/menu.h"
#include "resources/menu_resources.h"
#include "work_model/work_state.h"

namespace {

// Runs inside folder as the current folder, restoring the previous one.
std::string Caption(MenuHandle menu, int id, unsigned by = MF_BYCOMMAND)
{
    char text[256];
    return GetUiMenuItemCaption(menu, id, by, text, sizeof text) >= 0 ? text : "<none>";
}

class MessageFile : public ::testing::Test {
protected:
    // Clears the shared globals before each test so no earlier test leaves English mode, a program
    // folder or loaded texts behind for OpenMessageFile to find.
    void SetUp() override
    {
        g_EnglishUi = 0;
        g_ProgramFolder[0] = '\0';
        ResetMessageFileTexts();
        menu = LoadMenuResource(MENU_MAIN);
    }
    void TearDown() override
    {
        // Destroys the menu and clears the same globals again, because later tests read them
        // directly.
        DestroyUiMenu(menu);
        ResetMessageFileTexts();
        g_EnglishUi = 0;
        g_ProgramFolder[0] = '\0';
    }
    MenuHandle menu = nullptr;
    // Each test gets its own empty folder, so a message file exists only where the test writes
    // one.
    TempFolder folder;
};

TEST_F(MessageFile, WithoutTheFileEverythingStaysJapanese)
{
    InFolder in(folder.path);
    // With no file in the current folder and an empty program folder, OpenMessageFile returns null
    // and English mode stays off.
    EXPECT_EQ(OpenMessageFile(), nullptr);
    EXPECT_EQ(g_EnglishUi, 0);
    ApplyMessageFileTexts(menu);
    EXPECT_EQ(Caption(menu, 32771), "選択（&S）");
    EXPECT_EQ(Caption(menu, 0, MF_BYPOSITION), "NCデータ(&N)");
    EXPECT_STREQ(g_CommandPanelTexts[1], "初期(&R)");
    EXPECT_STREQ(g_ToolDimensionLabels[0], "直径");
}

TEST_F(MessageFile, ShippedFileGivesEveryItemItsEnglishCaption)
{
    std::string text;
    // Reads the shipped file line by line; a line longer than the buffer arrives in several reads
    // but still ends up whole in text.
    FILE* shipped = std::fopen(QUMBRA_SOURCE_DIR "/resources/qumbra5000.mes", "r");
    ASSERT_NE(shipped, nullptr);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, shipped) != nullptr) text += buffer;
    std::fclose(shipped);
    folder.Write("qumbra5000.mes", text);
    InFolder in(folder.path);
    ASSERT_NE(OpenMessageFile(), nullptr);
    EXPECT_EQ(g_EnglishUi, 1);
    ApplyMessageFileTexts(menu);
    // ApplyMessageFileTexts reads the whole file itself and leaves g_MessageFile null once done.
    EXPECT_EQ(g_MessageFile, nullptr);  // read and closed
    int count = 0;
    const MenuResourceItem* items = GetMenuResourceItems(MENU_MAIN, &count);
    int barPosition = 0;
    // Walks the resource items in menu order: depth-0 items are menu bar entries counted by
    // position, and items with a positive id are matched by command; any other item is not
    // checked.
    for (int i = 0; i < count; ++i) {
        const MenuResourceItem& item = items[i];
        if (item.depth == 0) {
            EXPECT_EQ(Caption(menu, barPosition++, MF_BYPOSITION), item.english);
        } else if (item.id > 0) {
            EXPECT_EQ(Caption(menu, item.id), item.english) << item.id;
            const int state = GetUiMenuItemState(menu, item.id, MF_BYCOMMAND);
            // Replacing a caption must keep the grey state the resource gave the item.
            EXPECT_EQ((state & MF_GRAYED) != 0, (item.flags & MF_GRAYED) != 0) << item.id;
        }
    }
    EXPECT_EQ(Caption(GetUiSubMenu(menu, 2), 4, MF_BYPOSITION), "Stop Position(&N)");
    EXPECT_STREQ(g_CommandPanelTexts[0], "Menu");
    EXPECT_STREQ(g_CommandPanelTexts[1], "Home(&R)");
    EXPECT_STREQ(g_CommandPanelTexts[13], " XZ (&8)");
    EXPECT_STREQ(g_CommandPanelTexts[21], "Save(&B)");
    EXPECT_STREQ(g_ToolDimensionLabels[0], "Dia ");
    EXPECT_STREQ(g_ToolDimensionLabels[8], "TopR");
    EXPECT_STREQ(g_ToolDimensionLabels[23], " Ra ");
}

TEST_F(MessageFile, CurrentFolderBeforeProgramFolder)
{
    TempFolder programFolder;
    // The program folder path is given with a trailing slash, so the file name is appended to it
    // directly.
    programFolder.Write("qumbra5000.mes", "[Program]\n");
    snprintf(g_ProgramFolder, sizeof g_ProgramFolder, "%s/", programFolder.path.c_str());
    {
        InFolder in(folder.path);
        ASSERT_NE(OpenMessageFile(), nullptr);
        char entry[MESSAGE_ENTRY_SIZE] = "";
        // A bracketed line returns 1 with the brackets removed.
        EXPECT_EQ(ReadMessageFileEntry(entry), 1);
        EXPECT_STREQ(entry, "Program");
    }
    // The CRLF ending is also stripped from the entry.
    folder.Write("qumbra5000.mes", "[Current]\r\n");
    InFolder in(folder.path);
    ASSERT_NE(OpenMessageFile(), nullptr);
    char entry[MESSAGE_ENTRY_SIZE] = "";
    EXPECT_EQ(ReadMessageFileEntry(entry), 1);
    EXPECT_STREQ(entry, "Current");
}

TEST_F(MessageFile, EntryFormsCommentsAndShortFiles)
{
    const std::string longLine(200, 'x');
    // Comment and blank lines are ignored, and so are lines starting with a letter; "  first" (two
    // leading spaces) returns 3 and " one" (one space) returns 2.
    folder.Write("qumbra5000.mes", "# comment\n\n  first\nletters are passed over\n one\n[" + longLine + "]\n");
    InFolder in(folder.path);
    ASSERT_NE(OpenMessageFile(), nullptr);
    char entry[MESSAGE_ENTRY_SIZE] = "";
    EXPECT_EQ(ReadMessageFileEntry(entry), 3);
    EXPECT_STREQ(entry, "first");
    EXPECT_EQ(ReadMessageFileEntry(entry), 2);
    EXPECT_STREQ(entry, "one");
    EXPECT_EQ(ReadMessageFileEntry(entry), 1);  // the long line comes in pieces of 79 characters
    // The first piece of the long line is '[' plus 78 x's, so the entry holds 78 characters.
    EXPECT_EQ(std::strlen(entry), 78u);
    // Drains the remaining pieces; once the end is reached, further reads keep returning 0.
    while (ReadMessageFileEntry(entry) != 0) {}
    EXPECT_EQ(ReadMessageFileEntry(entry), 0);
    ResetMessageFileTexts();

    // Fewer entries than items: the last one is repeated, also for the panel lines.
    folder.Write("qumbra5000.mes", "[Only]\n Item\n");
    // English mode is cleared so that opening the second file turns it on again.
    g_EnglishUi = 0;
    ASSERT_NE(OpenMessageFile(), nullptr);
    ApplyMessageFileTexts(menu);
    EXPECT_EQ(Caption(menu, 0, MF_BYPOSITION), "Only");
    EXPECT_EQ(Caption(menu, 104), "Item");
    EXPECT_STREQ(g_CommandPanelTexts[0], "Item");
    // The last entry fills every remaining item, and the panel line also gets the "(&B)" suffix.
    EXPECT_STREQ(g_CommandPanelTexts[21], "Item(&B)");
}

TEST_F(MessageFile, LetterLinesAreSkippedAsEntriesButTakenAsPanelLines)
{
    // Builds a one-popup menu with a greyed item and a checked item to watch their states through
    // the replacement.
    MenuHandle small = CreateUiMenu();
    MenuHandle popup = CreateUiPopupMenu();
    AppendUiMenuItem(popup, MF_STRING | MF_GRAYED, 1, "a");
    AppendUiMenuItem(popup, MF_STRING | MF_CHECKED, 2, "b");
    AppendUiSubMenu(small, popup, "p");
    folder.Write("qumbra5000.mes", "[X]\nletter line\n Y\n#c\n Z\nTitleLongerThanEight\nAbcdefg\n");
    InFolder in(folder.path);
    ASSERT_NE(OpenMessageFile(), nullptr);
    ApplyMessageFileTexts(small);
    EXPECT_EQ(Caption(small, 1), "Y");
    // A greyed item comes out both greyed and disabled.
    EXPECT_EQ(GetUiMenuItemState(small, 1, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(Caption(small, 2), "Z");
    // The check mark is dropped when the caption is replaced; UpdateMenuChecks sets checks
    // separately.
    EXPECT_EQ(GetUiMenuItemState(small, 2, MF_BYCOMMAND) & MF_CHECKED, 0);
    EXPECT_STREQ(g_CommandPanelTexts[0], "TitleLon");  // bounded to the title's 8 bytes
    // "Abcdefg" is cut to four bytes, "Abcd", and the accelerator "(&R)" is appended, keeping the
    // text to eight bytes.
    EXPECT_STREQ(g_CommandPanelTexts[1], "Abcd(&R)");
    EXPECT_STREQ(g_CommandPanelTexts[21], "Abcd(&B)");  // the last line read stands for the rest
    DestroyUiMenu(small);
}

TEST_F(MessageFile, MenuChecksMirrorTheSettings)
{
    StoreRunFlag(g_StopMode, 4);
    g_ToolCentreMode = 1;
    g_ShowAxisTriad = 1;
    g_RealRapid = 0;
    // Stop mode 4 and tool-centre mode 1 select one radio item each, and the axis triad and
    // real-rapid flags decide two single checks.
    UpdateMenuChecks(menu);
    // Stop mode 4 checks only 32857, which is 32853 + 4.
    for (int id = 32853; id <= 32857; ++id) {
        EXPECT_EQ((GetUiMenuItemState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0, id == 32857) << id;
    }
    // Tool-centre mode 1 checks only 32898, which is 32897 + 1.
    for (int id = 32897; id <= 32899; ++id) {
        EXPECT_EQ((GetUiMenuItemState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0, id == 32898) << id;
    }
    EXPECT_TRUE(GetUiMenuItemState(menu, 32828, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetUiMenuItemState(menu, 32908, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(GetUiMenuItemState(menu, 32931, MF_BYCOMMAND), -1);  // no NC tool-data library: no item
    // These settings are globals shared by later tests, so they are put back.
    StoreRunFlag(g_StopMode, 0);
    g_ToolCentreMode = 0;
}

TEST_F(MessageFile, RunGreysMenusAndItsEndEnablesWorkItemsOnlyWithAWork)
{
    auto greyed = [this](int id) { return (GetUiMenuItemState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    for (int id : {32771, 32772, 32774, 32777, 32781, 32782, 32779, 32907, 32784}) {
        // Before any run, only 32774 and 32777 may already be greyed in the resource.
        EXPECT_FALSE(greyed(id) && id != 32774 && id != 32777) << id;
    }
    // No window is given; only the menu handle is used here.
    DisableMenusForRun(nullptr, menu);
    for (int id : {32771, 32772, 32773, 32774, 32775, 32776, 32777, 32778, 32781, 32782, 32783, 32779, 32907, 32784,
                   32787, 138}) {
        EXPECT_TRUE(greyed(id)) << id;
    }
    EXPECT_FALSE(greyed(105));    // exit stays
    // Exit and construction points stay usable during a run.
    EXPECT_FALSE(greyed(32800));  // construction points stay

    g_WorkDefined = 0;
    g_BasicModelPath[0] = '\0';
    // With no work defined, ending the run re-enables the general items but leaves the work items
    // greyed.
    EnableMenusAfterRun(nullptr, menu);
    for (int id : {32771, 32774, 32777, 32781, 32779, 32907, 32852, 32784, 32787, 138}) EXPECT_FALSE(greyed(id)) << id;
    for (int id : {32905, 32786, 32826, 32788, 32789, 32851, 32893}) EXPECT_TRUE(greyed(id)) << id;

    g_WorkDefined = 1;
    // With a work defined, a second run cycle enables the work items, except 32893, which also
    // needs a basic model path.
    DisableMenusForRun(nullptr, menu);
    EnableMenusAfterRun(nullptr, menu);
    for (int id : {32905, 32786, 32826, 32788, 32789, 32851}) EXPECT_FALSE(greyed(id)) << id;
    EXPECT_TRUE(greyed(32893));  // no basic model
    std::snprintf(g_BasicModelPath, sizeof g_BasicModelPath, "base.stl");
    // Once a basic model path is set, enabling the work edit menu also enables 32893.
    EnableWorkEditMenu(menu, MF_ENABLED);
    EXPECT_FALSE(greyed(32893));
    // Clears the work and model path so later tests start without them.
    g_WorkDefined = 0;
    g_BasicModelPath[0] = '\0';
}

}  // namespace
