// The plug-in loader with small libraries the tests build, copied into a folder under the names the
// program looks for: readers fill the read slots in name order with their suffix lists (cut at the
// field's end) and path colours (at most ten), the NC tool library its entry points; registration
// names the readers and adds item 32931; free and unload forget everything. A library in the current
// folder is never loaded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/gdi_resources.h"
#include "app/plugins.h"
#include "platform/ui/menu.h"
#include "tests/app/app_test_support.h"

namespace {

void CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// A menu bar with four popups, the fourth (the settings-file menu) holding one item.
MenuHandle MakeMenuBar()
{
    MenuHandle bar = CreateUiMenu();
    for (int k = 0; k < 4; ++k) {
        MenuHandle popup = CreateUiPopupMenu();
        if (k == 3) AppendUiMenuItem(popup, 0, 40001, "Open");
        AppendUiSubMenu(bar, popup, "popup");
    }
    return bar;
}

class PluginLoader : public ::testing::Test {
protected:
    TempFolder folder;
    void TearDown() override
    {
        UnloadPlugins();
        g_ReadPlugins = PluginFamilyTable{};
    }
};

TEST_F(PluginLoader, LoadsRegistersAndUnloadsReadersAndTheNcToolLibrary)
{
    // "qbread" is missing: "qbread1" takes slot 0; "qbread3" is not a reader and is passed over.
    CopyFile(QUMBRA_TEST_READER, folder.File("qbread1.so"));
    CopyFile(QUMBRA_TEST_READER_VECTOR_ONLY, folder.File("qbread2.so"));
    CopyFile(QUMBRA_TEST_NC_TOOL, folder.File("qbread3.so"));
    CopyFile(QUMBRA_TEST_NC_TOOL, folder.File("qbnccom.so"));
    LoadPluginsFrom((folder.path + "/").c_str());

    ASSERT_EQ(2, g_ReadPlugins.count);
    EXPECT_NE(nullptr, g_ReadPlugins.module[0]);
    EXPECT_NE(nullptr, g_ReadPlugins.module[1]);
    EXPECT_STREQ(".sqp", g_ReadPlugins.suffix[0]);
    EXPECT_EQ(std::string(PLUGIN_SUFFIX_SIZE - 1, '.'), g_ReadPlugins.suffix[1]);
    EXPECT_EQ(2, g_ReadPluginPathColourCount[0]);
    EXPECT_EQ(READ_PLUGIN_PATH_COLOURS, g_ReadPluginPathColourCount[1]);
    EXPECT_NE(nullptr, g_ReaderPluginEntries[0].path);
    EXPECT_EQ(nullptr, g_ReaderPluginEntries[1].path);
    EXPECT_NE(nullptr, g_ReaderPluginEntries[1].pathIjk);
    EXPECT_NE(nullptr, g_ReaderPluginEntries[1].open);
    ASSERT_NE(nullptr, g_NcComPlugin);
    EXPECT_NE(nullptr, g_NcToolPluginEntries.tool);
    EXPECT_NE(nullptr, g_NcToolPluginEntries.toolForFile);
    EXPECT_EQ(nullptr, g_NcToolPluginEntries.toolLengthForFile);

    MenuHandle bar = MakeMenuBar();
    RegisterPluginsAndMenus(nullptr, bar, 1);
    EXPECT_STREQ("Square path", g_ReadPlugins.name[0]);
    EXPECT_EQ(std::string(PLUGIN_NAME_SIZE - 1, 'S'), g_ReadPlugins.name[1]);
    MenuHandle settings = GetUiSubMenu(bar, 3);
    ASSERT_EQ(2, CountUiMenuItems(settings));
    EXPECT_EQ(32931, GetUiMenuItemId(settings, 0));
    char caption[64] = {};
    GetUiMenuItemCaption(settings, 0, MF_BYPOSITION, caption, sizeof caption);
    EXPECT_STREQ("Disable qbnccom.dll(&N)", caption);
    DestroyUiMenu(bar);

    CallPluginFreeFunctions();
    UnloadPlugins();
    EXPECT_EQ(nullptr, g_ReadPlugins.module[0]);
    EXPECT_EQ(nullptr, g_ReaderPluginEntries[0].open);
    EXPECT_EQ(nullptr, g_NcComPlugin);
    EXPECT_EQ(nullptr, g_NcToolPluginEntries.tool);
}

// A reader whose INIT rejects it is unloaded at registration; its slot keeps its place and its suffix
// list, and the reader after it keeps slot 1.
TEST_F(PluginLoader, AReaderRejectedByItsInitKeepsItsSlotEmpty)
{
    CopyFile(QUMBRA_TEST_READER_REJECTED, folder.File("qbread.so"));
    CopyFile(QUMBRA_TEST_READER, folder.File("qbread1.so"));
    LoadPluginsFrom((folder.path + "/").c_str());
    ASSERT_EQ(2, g_ReadPlugins.count);
    RegisterPluginsAndMenus(nullptr, nullptr, 0);
    EXPECT_EQ(2, g_ReadPlugins.count);
    EXPECT_EQ(nullptr, g_ReadPlugins.module[0]);
    EXPECT_EQ(nullptr, g_ReaderPluginEntries[0].open);
    EXPECT_STREQ(".sqp", g_ReadPlugins.suffix[0]);
    EXPECT_NE(nullptr, g_ReadPlugins.module[1]);
    EXPECT_STREQ("Square path (ja)", g_ReadPlugins.name[1]);
}

TEST_F(PluginLoader, ALibraryInTheCurrentFolderIsNotLoaded)
{
    CopyFile(QUMBRA_TEST_READER, folder.File("qbread.so"));
    CopyFile(QUMBRA_TEST_NC_TOOL, folder.File("qbnccom.so"));
    InFolder inside(folder.path);
    LoadPlugins();  // from the test program's own folder, which holds none
    EXPECT_EQ(0, g_ReadPlugins.count);
    EXPECT_EQ(nullptr, g_NcComPlugin);
    LoadPluginsFrom("");
    EXPECT_EQ(0, g_ReadPlugins.count);
}

}  // namespace
