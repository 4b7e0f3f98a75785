// The plug-in loader: the reader libraries "qbread" to "qbread3" and the NC tool library "qbnccom",
// loaded from the program's own folder at start, accepted by their exports, registered with the frame
// (INIT, KIND, menu item 32931), released (FREE) and unloaded at the end. The working entry points
// go to the tables of nc/reader_plugin.h, whose calls the interpreter makes.
#include "app/plugins.h"

#include <cstdio>
#include <string>

#include "app/gdi_resources.h"
#include "platform/os/dynamic_library.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_constants.h"

PluginFamilyTable g_ReadPlugins = {};
void* g_NcComPlugin = nullptr;

namespace {

typedef void (*SuffixEntry)(char* list);
typedef void (*PathColourEntry)(int* count, unsigned* colours);

PluginInitEntry s_NcComInit = nullptr;
PluginPlainEntry s_NcComFree = nullptr;

const int NC_COM_MENU_ID = 32931;

// Looks up the exports of one library under one name form: prefix + entry ("QBREAD" + "KIND").
struct ExportLookup {
    LibraryHandle library;
    std::string prefix;  // "QBREAD" or "_QBREAD"
    void* Find(const char* entry) const { return FindLibraryEntry(library, (prefix + entry).c_str()); }
};

// Both name forms tried on the deciding export: the prefix of the form that has it, or "" when none.
std::string DecideNameForm(LibraryHandle library, const char* family, const char* entry1, const char* entry2)
{
    for (const std::string& prefix : {std::string(family), "_" + std::string(family)}) {
        const ExportLookup look = {library, prefix};
        if (look.Find(entry1) != nullptr || (entry2 != nullptr && look.Find(entry2) != nullptr)) return prefix;
    }
    return "";
}

template <typename Entry>
Entry As(void* address)
{
    return reinterpret_cast<Entry>(address);
}

void ClearReadSlot(int slot)
{
    g_ReadPlugins.module[slot] = nullptr;
    g_ReadPlugins.init[slot] = nullptr;
    g_ReadPlugins.kind[slot] = nullptr;
    g_ReadPlugins.release[slot] = nullptr;
    g_ReaderPluginEntries[slot] = ReaderPluginEntries{};
}

// Takes the library into the next read slot when it has the reader's exports; 1 when accepted.
int AcceptReader(LibraryHandle library, SuffixEntry* suffix, PathColourEntry* colours)
{
    const std::string prefix = DecideNameForm(library, "QBREAD", "SUFFIX", nullptr);
    if (prefix.empty()) return 0;
    const ExportLookup look = {library, prefix};
    const int slot = g_ReadPlugins.count;
    ReaderPluginEntries& e = g_ReaderPluginEntries[slot];
    g_ReadPlugins.module[slot] = library;
    *suffix = As<SuffixEntry>(look.Find("SUFFIX"));
    g_ReadPlugins.init[slot] = As<PluginInitEntry>(look.Find("INIT"));
    g_ReadPlugins.kind[slot] = As<PluginNameEntry>(look.Find("KIND"));
    *colours = As<PathColourEntry>(look.Find("PATHCOLOR"));
    e.totalBlock = As<ReaderTotalBlockEntry>(look.Find("TOTALBLOCK"));
    e.open = As<PluginPathEntry>(look.Find("OPEN"));
    e.tool = As<ReaderToolEntry>(look.Find("TOOL"));
    e.toolLength = As<ReaderToolLengthEntry>(look.Find("TOOLLEN"));
    e.arbor = As<ReaderArborEntry>(look.Find("ARBOR"));
    e.startPoint = As<ReaderStartPointEntry>(look.Find("STARTPOINT"));
    e.path = As<ReaderPathWithPlaneEntry>(look.Find("PATH"));
    e.pathIjk = As<ReaderPathIjkEntry>(look.Find("PATHIJK"));
    e.close = As<PluginPlainEntry>(look.Find("CLOSE"));
    g_ReadPlugins.release[slot] = As<PluginPlainEntry>(look.Find("FREE"));
    if (g_ReadPlugins.kind[slot] != nullptr && (e.path != nullptr || e.pathIjk != nullptr)) return 1;
    ClearReadSlot(slot);
    return 0;
}

// The reader family: the first three acceptable of "qbread", "qbread1", "qbread2", "qbread3", each
// asked for its suffix list and path colours.
void LoadReaders(const std::string& folder)
{
    static const char* const names[4] = {"qbread", "qbread1", "qbread2", "qbread3"};
    SuffixEntry suffixes[PLUGIN_SLOT_COUNT] = {};
    PathColourEntry colours[PLUGIN_SLOT_COUNT] = {};
    for (const char* name : names) {
        if (g_ReadPlugins.count >= PLUGIN_SLOT_COUNT) break;
        LibraryHandle library = LoadDynamicLibrary((folder + name + ".so").c_str());
        if (library == nullptr) continue;
        const int slot = g_ReadPlugins.count;
        if (AcceptReader(library, &suffixes[slot], &colours[slot])) {
            ++g_ReadPlugins.count;
        } else {
            FreeDynamicLibrary(library);
        }
    }
    for (int slot = 0; slot < g_ReadPlugins.count; ++slot) {
        char* list = g_ReadPlugins.suffix[slot];
        list[0] = '\0';
        if (suffixes[slot] != nullptr) suffixes[slot](list);
        list[PLUGIN_SUFFIX_SIZE - 1] = '\0';
        if (colours[slot] == nullptr || slot >= READ_PLUGIN_SLOTS) continue;
        int count = 0;
        unsigned written[READ_PLUGIN_PATH_COLOURS] = {};
        colours[slot](&count, written);
        if (count < 0) count = 0;
        if (count > READ_PLUGIN_PATH_COLOURS) count = READ_PLUGIN_PATH_COLOURS;
        g_ReadPluginPathColourCount[slot] = count;
        for (int k = 0; k < READ_PLUGIN_PATH_COLOURS; ++k) g_ReadPluginPathColours[slot][k] = written[k];
    }
}

void LoadNcToolLibrary(const std::string& folder)
{
    LibraryHandle library = LoadDynamicLibrary((folder + "qbnccom.so").c_str());
    if (library == nullptr) return;
    const std::string prefix = DecideNameForm(library, "QBNCCOM", "TOOL", "TOOLF");
    if (prefix.empty()) {
        FreeDynamicLibrary(library);
        return;
    }
    const ExportLookup look = {library, prefix};
    NcToolPluginEntries& e = g_NcToolPluginEntries;
    g_NcComPlugin = library;
    e.tool = As<NcToolEntry>(look.Find("TOOL"));
    e.toolForFile = As<NcToolEntry>(look.Find("TOOLF"));
    s_NcComInit = As<PluginInitEntry>(look.Find("INIT"));
    e.toolLength = As<NcToolLengthEntry>(look.Find("TOOLLEN"));
    e.toolLengthForFile = As<NcToolLengthEntry>(look.Find("TOOLLENF"));
    e.arbor = As<NcToolArborEntry>(look.Find("ARBOR"));
    e.arborForFile = As<NcToolArborEntry>(look.Find("ARBORF"));
    s_NcComFree = As<PluginPlainEntry>(look.Find("FREE"));
}

void ForgetNcToolLibrary()
{
    g_NcComPlugin = nullptr;
    g_NcToolPluginEntries = NcToolPluginEntries{};
    s_NcComInit = nullptr;
    s_NcComFree = nullptr;
}

// INIT of a library: 1 when it keeps the library (also without INIT), 0 when it rejects it.
int InitialiseLibrary(PluginInitEntry init)
{
    if (init == nullptr) return 1;
    int ok = 1;
    init(&ok);
    return ok != 0;
}

}  // namespace

void LoadPlugins() { LoadPluginsFrom(GetProgramFolder()); }

void LoadPluginsFrom(const char* folder)
{
    UnloadPlugins();
    g_ReadPlugins = PluginFamilyTable{};
    // Only a library beside the program is code of the installation: no folder, no libraries.
    if (folder == nullptr || folder[0] == '\0') return;
    std::string base = folder;
    if (base.back() != '/') base += '/';
    LoadReaders(base);
    LoadNcToolLibrary(base);
}

void RegisterPluginsAndMenus(WindowHandle frame, MenuHandle menu, int english)
{
    if (frame != nullptr) SetUiFocus(frame);
    for (int slot = 0; slot < g_ReadPlugins.count && slot < PLUGIN_SLOT_COUNT; ++slot) {
        if (g_ReadPlugins.module[slot] == nullptr) continue;
        if (!InitialiseLibrary(g_ReadPlugins.init[slot])) {
            // The slot keeps its place (later slots keep their numbers); its suffix list stays.
            FreeDynamicLibrary(g_ReadPlugins.module[slot]);
            ClearReadSlot(slot);
            continue;
        }
        int language = english;
        char* name = g_ReadPlugins.name[slot];
        name[0] = '\0';
        if (g_ReadPlugins.kind[slot] != nullptr) g_ReadPlugins.kind[slot](&language, name);
        name[PLUGIN_NAME_SIZE - 1] = '\0';
    }
    if (g_NcComPlugin == nullptr) return;
    if (!InitialiseLibrary(s_NcComInit)) {
        FreeDynamicLibrary(g_NcComPlugin);
        ForgetNcToolLibrary();
        return;
    }
    MenuHandle settingsMenu = menu != nullptr ? GetUiSubMenu(menu, 3) : nullptr;
    if (settingsMenu != nullptr) {
        InsertUiMenuItem(settingsMenu, 0, MF_BYPOSITION | MF_STRING | MF_ENABLED, NC_COM_MENU_ID,
                         english ? "Disable qbnccom.dll(&N)" : "qbnccom.dllの無効化(&N)");
    }
}

void CallPluginFreeFunctions()
{
    for (int slot = 0; slot < g_ReadPlugins.count && slot < PLUGIN_SLOT_COUNT; ++slot) {
        if (g_ReadPlugins.module[slot] != nullptr && g_ReadPlugins.release[slot] != nullptr) g_ReadPlugins.release[slot]();
    }
    if (g_NcComPlugin != nullptr && s_NcComFree != nullptr) s_NcComFree();
}

void UnloadPlugins()
{
    for (int slot = 0; slot < g_ReadPlugins.count && slot < PLUGIN_SLOT_COUNT; ++slot) {
        if (g_ReadPlugins.module[slot] != nullptr) FreeDynamicLibrary(g_ReadPlugins.module[slot]);
        ClearReadSlot(slot);
    }
    if (g_NcComPlugin != nullptr) FreeDynamicLibrary(g_NcComPlugin);
    ForgetNcToolLibrary();
}
