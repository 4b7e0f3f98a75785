// The plug-in loader with small libraries the tests build, copied into a folder under the names the
// program looks for. Readers fill the read slots in name order with their suffix lists (cut at the
// field's end) and path colours (at most ten), the NC tool library its entry points; registration
// names the libraries, puts the simulation items into the run menu and the modifiers' into the work
// menu and adds item 32931; free and unload forget everything. The tracing libraries append each call
// (and their loading and unloading) to a trace file, so the order of the calls is seen as a library
// meets it. A library in the current folder is never loaded; neither through the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/gdi_resources.h"
#include "app/plugins.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "machine_setup/settings/settings_file.h"
#include "platform/os/files.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_constants.h"
#include "resources/menu_resources.h"
#include "tests/app/app_test_support.h"
#include "view/status_panel.h"

namespace {

void CopyFile(const std::string& from, const std::string& to, bool executable = false)
{
    {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
    }
    if (executable) std::system(("chmod +x '" + to + "'").c_str());
}

// A tracing library of the tests' build ("read", "sim", "sync_put", ...).
std::string TracePlugin(const std::string& kind)
{
    return std::string(QUMBRA_TRACE_PLUGIN_DIR) + "/qbtrace_" + kind + ".so";
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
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

std::string Caption(MenuHandle popup, int position)
{
    char caption[128] = {};
    GetUiMenuItemCaption(popup, position, MF_BYPOSITION, caption, sizeof caption);
    return caption;
}

int ItemCounts(MenuHandle bar)
{
    int total = 0;
    for (int k = 0; k < CountUiMenuItems(bar); ++k) total += CountUiMenuItems(GetUiSubMenu(bar, k));
    return total;
}

class PluginLoader : public ::testing::Test {
protected:
    TempFolder folder;   // the plug-in folder (the program's own, as far as the loader knows)
    TempFolder scratch;  // the trace file and other files of a case
    std::string trace;
    void SetUp() override
    {
        trace = scratch.File("trace.txt");
        setenv("QB_TRACE", trace.c_str(), 1);
        unsetenv("QB_REJECT");
        unsetenv("QB_LONG");
    }
    void TearDown() override
    {
        UnloadPlugins();
        unsetenv("QB_TRACE");
        unsetenv("QB_REJECT");
        unsetenv("QB_LONG");
    }
    // Puts the tracing library of kind into the plug-in folder as name.so.
    void Put(const std::string& kind, const std::string& name)
    {
        CopyFile(TracePlugin(kind), folder.File((name + ".so").c_str()));
    }
    void Load() { LoadPluginsFrom((folder.path + "/").c_str()); }
    std::vector<std::string> Trace() { return ReadLines(trace); }
    void ClearTrace() { std::remove(trace.c_str()); }
};

TEST_F(PluginLoader, LoadsRegistersAndUnloadsReadersAndTheNcToolLibrary)
{
    // "qbread" is missing: "qbread1" takes slot 0; "qbread3" is not a reader and is passed over.
    CopyFile(QUMBRA_TEST_READER, folder.File("qbread1.so"));
    CopyFile(QUMBRA_TEST_READER_VECTOR_ONLY, folder.File("qbread2.so"));
    CopyFile(QUMBRA_TEST_NC_TOOL, folder.File("qbread3.so"));
    CopyFile(QUMBRA_TEST_NC_TOOL, folder.File("qbnccom.so"));
    Load();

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
    EXPECT_EQ("Disable qbnccom.dll(&N)", Caption(settings, 0));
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
    Load();
    ASSERT_EQ(2, g_ReadPlugins.count);
    RegisterPluginsAndMenus(nullptr, nullptr, 0);
    EXPECT_EQ(2, g_ReadPlugins.count);
    EXPECT_EQ(nullptr, g_ReadPlugins.module[0]);
    EXPECT_EQ(nullptr, g_ReaderPluginEntries[0].open);
    EXPECT_STREQ(".sqp", g_ReadPlugins.suffix[0]);
    EXPECT_NE(nullptr, g_ReadPlugins.module[1]);
    EXPECT_STREQ("Square path (ja)", g_ReadPlugins.name[1]);
}

// One library of every kind: the suffix lists and path colours are asked for at load, before any INIT;
// registration goes family by family (INIT, then the name), then the NC tool and sync libraries; FREE
// runs once for each, however often the frame ends; the editor library gets neither INIT nor FREE.
TEST_F(PluginLoader, EveryFamilyIsCalledInItsOrderAndFreedOnce)
{
    for (const char* kind : {"read", "sim", "load", "mod", "save", "nccom", "editor"})
        Put(kind, std::string("qb") + kind);
    Put("sync_put", "qbsync");
    Load();
    const std::vector<std::string> atLoad = {"qbread LOAD",   "qbsim LOAD",       "qbload LOAD",   "qbmod LOAD",
                                             "qbsave LOAD",   "qbnccom LOAD",     "qbeditor LOAD", "qbsync LOAD",
                                             "qbread SUFFIX", "qbread PATHCOLOR", "qbload SUFFIX", "qbsave SUFFIX"};
    EXPECT_EQ(Joined(atLoad), Joined(Trace()));
    for (const PluginFamilyTable* table :
         {&g_ReadPlugins, &g_SimPlugins, &g_LoadPlugins, &g_ModPlugins, &g_SavePlugins}) {
        EXPECT_EQ(1, table->count);
        EXPECT_NE(nullptr, table->module[0]);
    }
    EXPECT_STREQ(".trc", g_ReadPlugins.suffix[0]);
    EXPECT_STREQ(".tld;.tl2", g_LoadPlugins.suffix[0]);
    EXPECT_STREQ(".tsv", g_SavePlugins.suffix[0]);
    EXPECT_EQ(1, g_ReadPluginPathColourCount[0]);
    EXPECT_NE(nullptr, g_ReaderPluginEntries[0].pathIjk);
    EXPECT_EQ(1, IsSimPluginLoaded(0));
    EXPECT_EQ(0, IsSimPluginLoaded(1));
    EXPECT_NE(nullptr, g_EditorPlugin.module);
    EXPECT_NE(nullptr, g_EditorPlugin.findWindow);
    EXPECT_NE(nullptr, g_EditorPlugin.execOption);
    EXPECT_EQ(nullptr, g_EditorPlugin.execProgram);

    // The sync library exports only "_QBSYNCPUT" of its two transfers: its "_" names are used.
    EXPECT_NE(nullptr, g_SyncPlugin.module);
    EXPECT_NE(nullptr, g_SyncPlugin.put);
    EXPECT_EQ(nullptr, g_SyncPlugin.get);
    EXPECT_NE(nullptr, g_SyncPlugin.init);
    EXPECT_NE(nullptr, g_SyncPlugin.getName);
    EXPECT_EQ(1, g_SyncPutEntryPresent);
    EXPECT_EQ(0, g_SyncGetEntryPresent);

    ClearTrace();
    MenuHandle bar = MakeMenuBar();
    RegisterPluginsAndMenus(nullptr, bar, 1);
    const std::vector<std::string> atRegistration = {"qbread INIT", "qbread KIND", "qbsim INIT",   "qbsim MENUITEM",
                                                     "qbload INIT", "qbload KIND", "qbmod INIT",   "qbmod MENUITEM",
                                                     "qbsave INIT", "qbsave KIND", "qbnccom INIT", "qbsync INIT"};
    EXPECT_EQ(Joined(atRegistration), Joined(Trace()));
    EXPECT_STREQ("Trace qbread", g_ReadPlugins.name[0]);
    EXPECT_STREQ("Trace qbload", g_LoadPlugins.name[0]);
    EXPECT_STREQ("Trace qbsave", g_SavePlugins.name[0]);
    EXPECT_STREQ("Trace qbmod", g_ModPlugins.name[0]);
    DestroyUiMenu(bar);

    ClearTrace();
    CallPluginFreeFunctions();
    CallPluginFreeFunctions();
    const std::vector<std::string> atFree = {"qbread FREE", "qbsim FREE",   "qbload FREE", "qbmod FREE",
                                             "qbsave FREE", "qbnccom FREE", "qbsync FREE"};
    EXPECT_EQ(Joined(atFree), Joined(Trace()));

    ClearTrace();
    UnloadPlugins();
    const std::vector<std::string> atUnload = {"qbread UNLOAD", "qbsim UNLOAD",   "qbload UNLOAD",   "qbmod UNLOAD",
                                               "qbsave UNLOAD", "qbnccom UNLOAD", "qbeditor UNLOAD", "qbsync UNLOAD"};
    EXPECT_EQ(Joined(atUnload), Joined(Trace()));
    EXPECT_EQ(0, g_SimPlugins.count);
    EXPECT_EQ(nullptr, g_SyncPlugin.module);
    EXPECT_EQ(nullptr, g_EditorPlugin.module);
    EXPECT_EQ(0, g_SyncPutEntryPresent);
}

// Three acceptable readers fill the family: the fourth name is never loaded. A library that decides its
// name form with "_QBREADSUFFIX" but exports its KIND plain is refused (and unloaded at once); one with
// every name in the "_" form is used.
TEST_F(PluginLoader, ReadSlotsFillInNameOrderWithOneNameFormPerLibrary)
{
    for (const char* name : {"qbread", "qbread1", "qbread2", "qbread3"}) Put("read", name);
    Load();
    EXPECT_EQ(3, g_ReadPlugins.count);
    for (const std::string& line : Trace()) EXPECT_EQ(std::string::npos, line.find("qbread3")) << line;
    UnloadPlugins();

    ClearTrace();
    Put("read_mixed", "qbread");
    Put("read_underscore", "qbread1");
    Load();
    ASSERT_EQ(3, g_ReadPlugins.count);
    const std::vector<std::string> lines = Trace();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("qbread LOAD", lines[0]);
    EXPECT_EQ("qbread UNLOAD", lines[1]);
    RegisterPluginsAndMenus(nullptr, nullptr, 1);
    EXPECT_STREQ("Trace qbread1", g_ReadPlugins.name[0]);  // the "_" library, through _QBREADKIND
    EXPECT_STREQ("Trace qbread2", g_ReadPlugins.name[1]);
    EXPECT_STREQ("Trace qbread3", g_ReadPlugins.name[2]);
    EXPECT_NE(nullptr, g_ReaderPluginEntries[0].pathIjk);
}

// The simulation items go greyed into the run menu at positions 6 and 7 with ids 32901 and 32902 and
// the key hint in the language the library left; the third has no key. The modifier items go greyed
// into the work menu at 12 + slot with 32951 + slot.
TEST_F(PluginLoader, SimulationAndModifierItemsTakeTheirMenuPositions)
{
    for (const char* name : {"qbsim", "qbsim1", "qbsim2"}) Put("sim", name);
    for (const char* name : {"qbmod", "qbmod1"}) Put("mod", name);
    const struct {
        int english;
        const char* hint0;
        const char* hint1;
        const char* ja;
    } cases[] = {{0, " or F8キー", " or F9キー", " (ja)"}, {1, " or F8", " or F9", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        Load();
        MenuHandle bar = LoadMenuResource(MENU_MAIN);
        MenuHandle work = GetUiSubMenu(bar, 1);
        MenuHandle run = GetUiSubMenu(bar, 2);
        const int workItems = CountUiMenuItems(work), runItems = CountUiMenuItems(run);
        RegisterPluginsAndMenus(nullptr, bar, c.english);
        ASSERT_EQ(runItems + 3, CountUiMenuItems(run));
        ASSERT_EQ(workItems + 2, CountUiMenuItems(work));
        const std::string hints[3] = {c.hint0, c.hint1, ""};
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(32901 + slot, GetUiMenuItemId(run, 6 + slot));
            EXPECT_EQ(std::string("Trace qbsim") + (slot ? std::to_string(slot) : "") + c.ja + hints[slot],
                      Caption(run, 6 + slot));
            EXPECT_TRUE(GetUiMenuItemState(run, 6 + slot, MF_BYPOSITION) & MF_GRAYED);
        }
        EXPECT_EQ(32777, GetUiMenuItemId(run, 9));  // the path display follows them
        for (int slot = 0; slot < 2; ++slot) {
            EXPECT_EQ(32951 + slot, GetUiMenuItemId(work, 12 + slot));
            EXPECT_EQ(std::string("Trace qbmod") + (slot ? "1" : "") + c.ja, Caption(work, 12 + slot));
            EXPECT_TRUE(GetUiMenuItemState(work, 12 + slot, MF_BYPOSITION) & MF_GRAYED);
        }
        DestroyUiMenu(bar);
        UnloadPlugins();
    }
}

// INIT writing 0 unloads the library: its slot keeps its place with a null module (the count stays, the
// next slot keeps its number and menu position) and it gets no FREE. A rejected NC tool library gets no
// menu item, and the sync library is initialised all the same.
TEST_F(PluginLoader, LibrariesRejectedByTheirInitKeepTheirSlotsEmpty)
{
    Put("read", "qbread");
    Put("sim", "qbsim");
    Put("sim", "qbsim1");
    Put("nccom", "qbnccom");
    Put("sync_put", "qbsync");
    setenv("QB_REJECT", "qbread qbsim qbnccom", 1);
    Load();
    MenuHandle bar = LoadMenuResource(MENU_MAIN);
    MenuHandle run = GetUiSubMenu(bar, 2);
    MenuHandle settings = GetUiSubMenu(bar, 3);
    const int runItems = CountUiMenuItems(run), settingsItems = CountUiMenuItems(settings);
    RegisterPluginsAndMenus(nullptr, bar, 1);

    EXPECT_EQ(1, g_ReadPlugins.count);
    EXPECT_EQ(nullptr, g_ReadPlugins.module[0]);
    EXPECT_STREQ(".trc", g_ReadPlugins.suffix[0]);  // asked for before INIT
    EXPECT_EQ(nullptr, g_ReaderPluginEntries[0].pathIjk);
    EXPECT_EQ(2, g_SimPlugins.count);
    EXPECT_EQ(nullptr, g_SimPlugins.module[0]);
    EXPECT_EQ(0, IsSimPluginLoaded(0));
    EXPECT_EQ(1, IsSimPluginLoaded(1));
    ASSERT_EQ(runItems + 1, CountUiMenuItems(run));
    EXPECT_EQ(32902, GetUiMenuItemId(run, 7));
    EXPECT_EQ("Trace qbsim1 or F9", Caption(run, 7));
    EXPECT_NE(32901, GetUiMenuItemId(run, 6));

    EXPECT_EQ(nullptr, g_NcComPlugin);
    EXPECT_EQ(settingsItems, CountUiMenuItems(settings));
    EXPECT_EQ(-1, GetUiMenuItemState(bar, 32931, MF_BYCOMMAND));
    EXPECT_NE(nullptr, g_SyncPlugin.module);
    DestroyUiMenu(bar);

    const std::string trace = Joined(Trace());
    EXPECT_NE(std::string::npos, trace.find("qbread UNLOAD\n"));
    EXPECT_NE(std::string::npos, trace.find("qbnccom INIT\nqbnccom UNLOAD\nqbsync INIT\n"));
    ClearTrace();
    CallPluginFreeFunctions();
    EXPECT_EQ("qbsim1 FREE\nqbsync FREE\n", Joined(Trace()));
}

// Texts a library writes past its field are ended inside the field; a simulation name that fills its
// field gives way to the whole key hint.
TEST_F(PluginLoader, NamesAndSuffixesEndInsideTheirFields)
{
    Put("read", "qbread");
    Put("sim", "qbsim");
    Put("load", "qbload");
    setenv("QB_LONG", "qbread qbsim qbload", 1);
    Load();
    RegisterPluginsAndMenus(nullptr, nullptr, 0);
    EXPECT_EQ(std::string(PLUGIN_SUFFIX_SIZE - 1, '.'), g_ReadPlugins.suffix[0]);
    EXPECT_EQ(std::string(PLUGIN_SUFFIX_SIZE - 1, '.'), g_LoadPlugins.suffix[0]);
    EXPECT_EQ(std::string(PLUGIN_NAME_SIZE - 1, 'T'), g_ReadPlugins.name[0]);
    EXPECT_EQ(std::string(PLUGIN_NAME_SIZE - 1, 'T'), g_LoadPlugins.name[0]);
    const std::string hint = " or F8キー";
    const std::string sim = g_SimPlugins.name[0];
    EXPECT_EQ(std::string(PLUGIN_NAME_SIZE - 1 - hint.size(), 'T') + hint, sim);
}

// The machine definition's NAME goes to the sync library, which decides whether the GET and PUT cells
// are shown: the panel's flag is the machine reader's value itself.
TEST_F(PluginLoader, TheSyncLibraryHearsTheMachineName)
{
    Put("sync_put", "qbsync");
    Load();
    EXPECT_EQ(&g_SyncCellsEnabled, &g_SyncMachineAccepted);
    const std::string machine = scratch.File("sync.mtl");
    for (const char* name : {"NOSYNC", "VMC-3"}) {
        std::ofstream(machine) << "NAME " << name << "\n";
        std::snprintf(g_MachineFilePath, sizeof g_MachineFilePath, "%s", machine.c_str());
        ReadMachineFile(1);
        EXPECT_EQ(std::string("qbsync GETNAME ") + name, Trace().back());
        EXPECT_EQ(std::strcmp(name, "NOSYNC") != 0, g_SyncMachineAccepted);
    }
    g_MachineFilePath[0] = '\0';
    g_SyncCellsEnabled = 1;
}

// Disabling the editor library unloads it and reads the parameter template from the settings file again,
// replacing the one the library rewrote.
TEST_F(PluginLoader, DisablingTheEditorLibraryRestoresTheConfiguredTemplate)
{
    Put("editor", "qbeditor");
    Load();
    ASSERT_NE(nullptr, g_EditorPlugin.module);
    char savedIni[sizeof g_IniFilePath];
    std::memcpy(savedIni, g_IniFilePath, sizeof savedIni);
    std::snprintf(g_IniFilePath, sizeof g_IniFilePath, "%s",
                  scratch.Write("qumbra.ini", "[ExecEditor]\nEXEC_OPTION=+%2 %1\n").c_str());
    g_EditorPlugin.execOption(g_EditorOption);
    EXPECT_STREQ("--from-plugin %1", g_EditorOption);
    DisableEditorPluginAndReadExecOption();
    EXPECT_EQ(nullptr, g_EditorPlugin.module);
    EXPECT_EQ(nullptr, g_EditorPlugin.findWindow);
    EXPECT_EQ(nullptr, g_EditorPlugin.execOption);
    EXPECT_STREQ("+%2 %1", g_EditorOption);
    EXPECT_EQ("qbeditor UNLOAD", Trace().back());
    std::remove(g_IniFilePath);
    DisableEditorPluginAndReadExecOption();  // nothing loaded, no settings file: the default
    EXPECT_STREQ("%1", g_EditorOption);
    std::memcpy(g_IniFilePath, savedIni, sizeof savedIni);
}

// Nothing in the plug-in folder, or libraries only in the current folder: nothing is loaded (no library
// even ran its loading code), every handle is null and the menus stay as they are.
TEST_F(PluginLoader, ALibraryInTheCurrentFolderIsNotLoaded)
{
    CopyFile(QUMBRA_TEST_READER, folder.File("qbread.so"));
    CopyFile(QUMBRA_TEST_NC_TOOL, folder.File("qbnccom.so"));
    for (const char* kind : {"sim", "load", "mod", "save", "editor"}) Put(kind, std::string("qb") + kind);
    Put("sync_put", "qbsync");
    InFolder inside(folder.path);
    LoadPlugins();  // from the test program's own folder, which holds none
    for (const PluginFamilyTable* table :
         {&g_ReadPlugins, &g_SimPlugins, &g_LoadPlugins, &g_ModPlugins, &g_SavePlugins}) {
        EXPECT_EQ(0, table->count);
        for (void* module : table->module) EXPECT_EQ(nullptr, module);
    }
    EXPECT_EQ(nullptr, g_NcComPlugin);
    EXPECT_EQ(nullptr, g_EditorPlugin.module);
    EXPECT_EQ(nullptr, g_SyncPlugin.module);
    MenuHandle bar = LoadMenuResource(MENU_MAIN);
    const int items = ItemCounts(bar);
    RegisterPluginsAndMenus(nullptr, bar, 0);
    EXPECT_EQ(items, ItemCounts(bar));
    DestroyUiMenu(bar);
    EXPECT_TRUE(Trace().empty());
    LoadPluginsFrom("");
    EXPECT_EQ(0, g_ReadPlugins.count);
}

// The real program in a batch run, with a library of every family beside a copy of it: the trace shows
// the suffix lists and colours asked for at load, INIT and the names at registration, the machine name
// handed to the sync library, and every FREE once at the end, in that order. The same libraries in the
// folder the program is started in are not loaded.
class PluginBatchRun : public ::testing::Test {
protected:
    TempFolder program;
    TempFolder data;
    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}) {
            CopyFile(demo + name, data.File(name));
        }
        data.Write("prog.nc", "%\nO1\nG90 G54 G00 X0 Y0 Z50\nG01 Z-1 F500\nX30\nG00 Z50\nM30\n%\n");
    }
    void PutAll(const TempFolder& into)
    {
        for (const char* kind : {"read", "sim", "load", "mod", "save", "nccom"}) {
            CopyFile(TracePlugin(kind), into.File((std::string("qb") + kind + ".so").c_str()));
        }
        CopyFile(TracePlugin("sync_put"), into.File("qbsync.so"));
    }
    int Run(const std::string& binary)
    {
        const std::string command = "cd '" + data.path + "' && env -u DISPLAY QB_TRACE='" + data.File("trace.txt") +
                                    "' '" + binary +
                                    "' -Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" prog.nc > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
};

TEST_F(PluginBatchRun, TheTraceShowsLoadRegistrationAndFreeInOrder)
{
    const std::string binary = program.File("qumbra");
    CopyFile(QUMBRA_BINARY, binary, true);
    PutAll(program);
    ASSERT_EQ(0, Run(binary)) << ReadLines(data.File("run.txt")).size();
    // The library calls of the program's life (the NC tool library's per-line questions left out).
    std::vector<std::string> calls;
    for (const std::string& line : ReadLines(data.File("trace.txt"))) {
        if (line.find(" TOOL") == std::string::npos) calls.push_back(line);
    }
    std::ifstream machineFile(data.File("vmc3.mtl"));
    std::string machineName;
    for (std::string line; std::getline(machineFile, line);) {
        if (line.compare(0, 5, "NAME ") == 0) machineName = line.substr(5, line.find_last_not_of("\r") - 4);
    }
    std::vector<std::string> expected = {"qbread LOAD",      "qbsim LOAD",    "qbload LOAD",  "qbmod LOAD",
                                         "qbsave LOAD",      "qbnccom LOAD",  "qbsync LOAD",  "qbread SUFFIX",
                                         "qbread PATHCOLOR", "qbload SUFFIX", "qbsave SUFFIX"};
    if (!machineName.empty()) expected.push_back("qbsync GETNAME " + machineName);
    for (const char* line :
         {"qbread INIT", "qbread KIND", "qbsim INIT", "qbsim MENUITEM", "qbload INIT", "qbload KIND", "qbmod INIT",
          "qbmod MENUITEM", "qbsave INIT", "qbsave KIND", "qbnccom INIT", "qbsync INIT", "qbread FREE", "qbsim FREE",
          "qbload FREE", "qbmod FREE", "qbsave FREE", "qbnccom FREE", "qbsync FREE"}) {
        expected.push_back(line);
    }
    // The libraries are unloaded at the end; the order of the unloading code is the loader's business.
    while (!calls.empty() && calls.back().find(" UNLOAD") != std::string::npos) calls.pop_back();
    EXPECT_EQ(Joined(expected), Joined(calls));
}

TEST_F(PluginBatchRun, LibrariesInTheStartFolderAreNotLoaded)
{
    PutAll(data);
    EXPECT_EQ(0, Run(QUMBRA_BINARY));
    EXPECT_FALSE(DoesFileExist(data.File("trace.txt").c_str()));
}

}  // namespace
