// The plug-in loader. Libraries are looked for by fixed names in the program's own folder only (a batch
// run started in a folder of untrusted files must not load code from it) and accepted by their exports:
// each family has one export that decides the name form (plain "QBREADSUFFIX" or "_QBREADSUFFIX"; every
// other export of that library is looked up in the same form) and the exports it cannot work without.
// At start the suffix lists and path colours are asked for; at the frame's creation the libraries
// initialise (INIT may reject one: its slot stays, empty), name themselves and get their menu items; at
// the frame's end their FREE entries run once, and at the program's end they are unloaded.
#include "app/plugins.h"

#include <cstring>
#include <string>

#include "app/gdi_resources.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/settings_sections.h"
#include "platform/os/dynamic_library.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_constants.h"
#include "view/status_panel.h"

PluginFamilyTable g_ReadPlugins = {};
PluginFamilyTable g_SimPlugins = {};
PluginFamilyTable g_LoadPlugins = {};
PluginFamilyTable g_ModPlugins = {};
PluginFamilyTable g_SavePlugins = {};
void* g_NcComPlugin = nullptr;

namespace {

typedef void (*SuffixEntry)(char* list);
typedef void (*PathColourEntry)(int* count, unsigned* colours);

// A library's texts are written into a scratch buffer well beyond the field's size, then taken ended
// inside the field: a library that writes to the field's last byte or past it spoils nothing.
const int SCRATCH_TEXT_SIZE = 256;

// One family: its table, the library names in the order tried, the export prefix, the exports in lookup
// order (the first decides the name form) and the acceptance rule (every group needs one of its names).
struct FamilySpec {
    PluginFamilyTable* table;
    const char* libraries[4];
    const char* prefix;
    const char* exports[PLUGIN_EXPORT_COUNT + 1];  // null-terminated
    const char* required[3][2];                    // up to three groups of one or two alternatives
    const char* nameEntry;                         // KIND or MENUITEM
};

const FamilySpec kFamilies[] = {
    {&g_ReadPlugins,
     {"qbread", "qbread1", "qbread2", "qbread3"},
     "QBREAD",
     {"SUFFIX", "INIT", "KIND", "PATHCOLOR", "TOTALBLOCK", "OPEN", "TOOL", "TOOLLEN", "ARBOR", "STARTPOINT", "PATH",
      "PATHIJK", "CLOSE", "FREE", nullptr},
     {{"KIND", nullptr}, {"PATH", "PATHIJK"}, {nullptr, nullptr}},
     "KIND"},
    {&g_SimPlugins,
     {"qbsim", "qbsim1", "qbsim2", "qbsim3"},
     "QBSIM",
     {"MENUITEM", "INIT", "PARAMETER", "PATHTYPE", "GETWORK", "START", "GETTOOL", "GETTOOLLEN", "GETARBOR", "CUTWORK",
      "END", "FREE", nullptr},
     {{"GETWORK", nullptr}, {"CUTWORK", nullptr}, {nullptr, nullptr}},
     "MENUITEM"},
    {&g_LoadPlugins,
     {"qbload", "qbload1", "qbload2", "qbload3"},
     "QBLOAD",
     {"SUFFIX", "INIT", "KIND", "PARAMETER", "STARTPOINT", "GETWORKSIZE", "LOADWORK", "FREE", nullptr},
     {{"KIND", nullptr}, {"GETWORKSIZE", nullptr}, {"LOADWORK", nullptr}},
     "KIND"},
    {&g_ModPlugins,
     {"qbmod", "qbmod1", "qbmod2", "qbmod3"},
     "QBMOD",
     {"MENUITEM", "INIT", "PARAMETER", "GETBASICMODEL", "MODWORK", "FREE", nullptr},
     {{"MODWORK", nullptr}, {nullptr, nullptr}, {nullptr, nullptr}},
     "MENUITEM"},
    {&g_SavePlugins,
     {"qbsave", "qbsave1", "qbsave2", "qbsave3"},
     "QBSAVE",
     {"SUFFIX", "INIT", "KIND", "PARAMETER", "GETBASICMODEL", "GETSAVELEVEL", "SAVEWORK", "FREE", nullptr},
     {{"KIND", nullptr}, {"SAVEWORK", nullptr}, {nullptr, nullptr}},
     "KIND"},
};
enum { FAMILY_READ, FAMILY_SIM, FAMILY_LOAD, FAMILY_MOD, FAMILY_SAVE, FAMILY_COUNT };

PluginInitEntry s_NcComInit = nullptr;
PluginPlainEntry s_NcComFree = nullptr;

// Looks up the exports of one library under one name form: prefix + entry ("QBREAD" + "KIND").
struct ExportLookup {
    LibraryHandle library;
    std::string prefix;  // "QBREAD" or "_QBREAD"
    void* Find(const char* entry) const { return FindLibraryEntry(library, (prefix + entry).c_str()); }
};

template <typename Entry>
Entry As(void* address)
{
    return reinterpret_cast<Entry>(address);
}

// The position of entry in the family's export list, or -1.
int ExportIndex(const FamilySpec& family, const char* entry)
{
    for (int k = 0; k < PLUGIN_EXPORT_COUNT && family.exports[k] != nullptr; ++k) {
        if (std::strcmp(family.exports[k], entry) == 0) return k;
    }
    return -1;
}

void* SlotEntry(const FamilySpec& family, int slot, const char* entry)
{
    const int k = ExportIndex(family, entry);
    return k < 0 ? nullptr : family.table->entries[slot][k];
}

int MeetsAcceptance(const FamilySpec& family, int slot)
{
    for (const auto& group : family.required) {
        if (group[0] == nullptr) continue;
        const bool found = SlotEntry(family, slot, group[0]) != nullptr ||
                           (group[1] != nullptr && SlotEntry(family, slot, group[1]) != nullptr);
        if (!found) return 0;
    }
    return 1;
}

void ClearSlot(int familyIndex, int slot)
{
    PluginFamilyTable& table = *kFamilies[familyIndex].table;
    table.module[slot] = nullptr;
    table.init[slot] = nullptr;
    table.kind[slot] = nullptr;
    table.release[slot] = nullptr;
    for (void*& entry : table.entries[slot]) entry = nullptr;
    if (familyIndex == FAMILY_READ && slot < READER_PLUGIN_SLOTS) g_ReaderPluginEntries[slot] = ReaderPluginEntries{};
}

// The reader's working entry points go to the interpreter's table.
void PublishReaderEntries(int slot)
{
    if (slot >= READER_PLUGIN_SLOTS) return;
    const FamilySpec& family = kFamilies[FAMILY_READ];
    ReaderPluginEntries& e = g_ReaderPluginEntries[slot];
    e.totalBlock = As<ReaderTotalBlockEntry>(SlotEntry(family, slot, "TOTALBLOCK"));
    e.open = As<PluginPathEntry>(SlotEntry(family, slot, "OPEN"));
    e.tool = As<ReaderToolEntry>(SlotEntry(family, slot, "TOOL"));
    e.toolLength = As<ReaderToolLengthEntry>(SlotEntry(family, slot, "TOOLLEN"));
    e.arbor = As<ReaderArborEntry>(SlotEntry(family, slot, "ARBOR"));
    e.startPoint = As<ReaderStartPointEntry>(SlotEntry(family, slot, "STARTPOINT"));
    e.path = As<ReaderPathWithPlaneEntry>(SlotEntry(family, slot, "PATH"));
    e.pathIjk = As<ReaderPathIjkEntry>(SlotEntry(family, slot, "PATHIJK"));
    e.close = As<PluginPlainEntry>(SlotEntry(family, slot, "CLOSE"));
}

// Takes the library into the family's next slot when it has the family's exports; 1 when accepted.
int AcceptIntoFamily(int familyIndex, LibraryHandle library)
{
    const FamilySpec& family = kFamilies[familyIndex];
    PluginFamilyTable& table = *family.table;
    std::string prefix = family.prefix;
    if (FindLibraryEntry(library, (prefix + family.exports[0]).c_str()) == nullptr) {
        prefix = "_" + prefix;
        if (FindLibraryEntry(library, (prefix + family.exports[0]).c_str()) == nullptr) return 0;
    }
    const ExportLookup look = {library, prefix};
    const int slot = table.count;
    table.module[slot] = library;
    for (int k = 0; k < PLUGIN_EXPORT_COUNT && family.exports[k] != nullptr; ++k) {
        table.entries[slot][k] = look.Find(family.exports[k]);
    }
    if (!MeetsAcceptance(family, slot)) {
        ClearSlot(familyIndex, slot);
        return 0;
    }
    table.init[slot] = As<PluginInitEntry>(SlotEntry(family, slot, "INIT"));
    table.kind[slot] = As<PluginNameEntry>(SlotEntry(family, slot, family.nameEntry));
    table.release[slot] = As<PluginPlainEntry>(SlotEntry(family, slot, "FREE"));
    if (familyIndex == FAMILY_READ) PublishReaderEntries(slot);
    return 1;
}

// The first three acceptable libraries of the family's four names, in name order; once three are
// accepted the rest is not even loaded.
void LoadFamily(int familyIndex, const std::string& folder)
{
    const FamilySpec& family = kFamilies[familyIndex];
    for (const char* name : family.libraries) {
        if (family.table->count >= PLUGIN_SLOT_COUNT) break;
        LibraryHandle library = LoadDynamicLibrary((folder + name + ".so").c_str());
        if (library == nullptr) continue;
        if (AcceptIntoFamily(familyIndex, library)) {
            ++family.table->count;
        } else {
            FreeDynamicLibrary(library);
        }
    }
}

// The prefix of the first form under which one of the names is exported ("" when none is): the names
// are tried plain, then with "_".
std::string FindNameForm(LibraryHandle library, const char* family, const char* entry1, const char* entry2)
{
    for (const std::string& prefix : {std::string(family), "_" + std::string(family)}) {
        const ExportLookup look = {library, prefix};
        if (look.Find(entry1) != nullptr || (entry2 != nullptr && look.Find(entry2) != nullptr)) return prefix;
    }
    return "";
}

void LoadNcToolLibrary(const std::string& folder)
{
    LibraryHandle library = LoadDynamicLibrary((folder + "qbnccom.so").c_str());
    if (library == nullptr) return;
    const std::string prefix = FindNameForm(library, "QBNCCOM", "TOOL", "TOOLF");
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

void LoadEditorLibrary(const std::string& folder)
{
    LibraryHandle library = LoadDynamicLibrary((folder + "qbeditor.so").c_str());
    if (library == nullptr) return;
    const std::string prefix = FindNameForm(library, "QBEDITOR", "FINDWINDOW", nullptr);
    if (prefix.empty()) {
        FreeDynamicLibrary(library);
        return;
    }
    const ExportLookup look = {library, prefix};
    EditorPluginEntries& e = g_EditorPlugin;
    e = EditorPluginEntries{};
    e.module = library;
    e.findWindow = As<decltype(e.findWindow)>(look.Find("FINDWINDOW"));
    e.execProgram = As<decltype(e.execProgram)>(look.Find("EXECPROGRAM"));
    e.execOption = As<decltype(e.execOption)>(look.Find("EXECOPTION"));
    e.top = As<decltype(e.top)>(look.Find("TOP"));
    e.down = As<decltype(e.down)>(look.Find("DOWN"));
    e.down2 = As<decltype(e.down2)>(look.Find("DOWN2"));
    e.jump = As<decltype(e.jump)>(look.Find("JUMP"));
    e.jump2 = As<decltype(e.jump2)>(look.Find("JUMP2"));
    e.exit = As<decltype(e.exit)>(look.Find("EXIT"));
}

void ForgetSyncLibrary()
{
    g_SyncPlugin = SyncPluginEntries{};
    g_SyncGetEntryPresent = 0;
    g_SyncPutEntryPresent = 0;
}

// The sync library: its form is the first of plain GET, plain PUT, "_" GET, "_" PUT that it exports.
void LoadSyncLibrary(const std::string& folder)
{
    LibraryHandle library = LoadDynamicLibrary((folder + "qbsync.so").c_str());
    if (library == nullptr) return;
    const std::string prefix = FindNameForm(library, "QBSYNC", "GET", "PUT");
    if (prefix.empty()) {
        FreeDynamicLibrary(library);
        return;
    }
    const ExportLookup look = {library, prefix};
    SyncPluginEntries& e = g_SyncPlugin;
    e.module = library;
    e.init = As<decltype(e.init)>(look.Find("INIT"));
    e.getName = As<decltype(e.getName)>(look.Find("GETNAME"));
    e.get = As<decltype(e.get)>(look.Find("GET"));
    e.put = As<decltype(e.put)>(look.Find("PUT"));
    e.release = As<decltype(e.release)>(look.Find("FREE"));
    g_SyncGetEntryPresent = e.get != nullptr;
    g_SyncPutEntryPresent = e.put != nullptr;
}

// Copies a text a library wrote into its scratch buffer into field, ended inside the field.
void TakeText(char* field, int size, const char* scratch)
{
    const size_t length = strnlen(scratch, static_cast<size_t>(size - 1));
    std::memcpy(field, scratch, length);
    field[length] = '\0';
}

void AskSuffixList(int familyIndex, int slot)
{
    PluginFamilyTable& table = *kFamilies[familyIndex].table;
    char scratch[SCRATCH_TEXT_SIZE] = {};
    SuffixEntry suffix = As<SuffixEntry>(table.entries[slot][0]);
    if (suffix != nullptr) suffix(scratch);
    TakeText(table.suffix[slot], PLUGIN_SUFFIX_SIZE, scratch);
}

void AskPathColours(int slot)
{
    PathColourEntry colours = As<PathColourEntry>(SlotEntry(kFamilies[FAMILY_READ], slot, "PATHCOLOR"));
    if (colours == nullptr || slot >= READER_PLUGIN_SLOTS) return;
    int count = 0;
    unsigned written[READ_PLUGIN_PATH_COLOURS] = {};
    colours(&count, written);
    if (count < 0) count = 0;
    if (count > READ_PLUGIN_PATH_COLOURS) count = READ_PLUGIN_PATH_COLOURS;
    g_ReadPluginPathColourCount[slot] = count;
    for (int k = 0; k < READ_PLUGIN_PATH_COLOURS; ++k) g_ReadPluginPathColours[slot][k] = written[k];
}

// The suffix lists (and the readers' path colours) are asked for before any library's INIT.
void AskSuffixesAndColours()
{
    PluginFamilyTable& read = g_ReadPlugins;
    for (int slot = 0; slot < read.count && slot < PLUGIN_SLOT_COUNT; ++slot) {
        if (read.module[slot] == nullptr) continue;
        AskSuffixList(FAMILY_READ, slot);
        AskPathColours(slot);
    }
    for (int familyIndex : {FAMILY_LOAD, FAMILY_SAVE}) {
        const PluginFamilyTable& table = *kFamilies[familyIndex].table;
        for (int slot = 0; slot < table.count && slot < PLUGIN_SLOT_COUNT; ++slot) {
            if (table.module[slot] != nullptr) AskSuffixList(familyIndex, slot);
        }
    }
}

// INIT of a library: 1 when it keeps the library (also without INIT), 0 when it rejects it.
int InitialiseLibrary(PluginInitEntry init)
{
    if (init == nullptr) return 1;
    int ok = 1;
    init(&ok);
    return ok != 0;
}

// The key hint of the simulation item of slot: F8 and F9 start the first two.
const char* SimKeyText(int slot, int language)
{
    if (slot == 0) return language != 0 ? " or F8" : " or F8キー";
    if (slot == 1) return language != 0 ? " or F9" : " or F9キー";
    return "";
}

// Appends text to the name inside its field; a name too long for both is shortened, at the start of a
// UTF-8 character, so that the whole key hint stays readable.
void AppendInsideName(char* name, const char* text)
{
    const size_t room = PLUGIN_NAME_SIZE - 1;
    const size_t textLength = std::strlen(text);
    size_t length = std::strlen(name);
    if (length + textLength > room) {
        length = room - textLength;
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(name + length, text, textLength + 1);
}

// Initialises and names the slots of one family; the simulation and modifier families also get their
// menu items. A rejected slot keeps its place with a null module.
void RegisterFamily(int familyIndex, MenuHandle menu, int english)
{
    const FamilySpec& family = kFamilies[familyIndex];
    PluginFamilyTable& table = *family.table;
    for (int slot = 0; slot < table.count && slot < PLUGIN_SLOT_COUNT; ++slot) {
        if (table.module[slot] == nullptr) continue;
        if (!InitialiseLibrary(table.init[slot])) {
            // The slot keeps its place (later slots keep their numbers and menu positions); a reader's
            // suffix list stays.
            FreeDynamicLibrary(table.module[slot]);
            ClearSlot(familyIndex, slot);
            continue;
        }
        int language = english;
        char scratch[SCRATCH_TEXT_SIZE] = {};
        if (table.kind[slot] != nullptr) table.kind[slot](&language, scratch);
        char* name = table.name[slot];
        TakeText(name, PLUGIN_NAME_SIZE, scratch);
        if (familyIndex != FAMILY_SIM && familyIndex != FAMILY_MOD) continue;
        MenuHandle popup = nullptr;
        int position = 0, id = 0;
        if (familyIndex == FAMILY_SIM) {
            AppendInsideName(name, SimKeyText(slot, language));
            popup = menu != nullptr ? GetUiSubMenu(menu, 2) : nullptr;  // the run menu
            position = 6 + slot;
            id = SIM_PLUGIN_MENU_ID + slot;
        } else {
            popup = menu != nullptr ? GetUiSubMenu(menu, 1) : nullptr;  // the work menu
            position = 12 + slot;
            id = MOD_PLUGIN_MENU_ID + slot;
        }
        if (popup != nullptr) InsertUiMenuItem(popup, position, MF_BYPOSITION | MF_STRING | MF_GRAYED, id, name);
    }
}

void RegisterNcToolLibrary(MenuHandle menu, int english)
{
    if (g_NcComPlugin == nullptr) return;
    if (!InitialiseLibrary(s_NcComInit)) {
        FreeDynamicLibrary(g_NcComPlugin);
        ForgetNcToolLibrary();
        return;
    }
    MenuHandle settingsMenu = menu != nullptr ? GetUiSubMenu(menu, 3) : nullptr;
    if (settingsMenu != nullptr) {
        InsertUiMenuItem(settingsMenu, 0, MF_BYPOSITION | MF_STRING | MF_ENABLED, NC_COM_PLUGIN_MENU_ID,
                         english ? "Disable qbnccom.dll(&N)" : "qbnccom.dllの無効化(&N)");
    }
}

void RegisterSyncLibrary()
{
    if (g_SyncPlugin.module == nullptr || g_SyncPlugin.init == nullptr) return;
    if (!InitialiseLibrary(g_SyncPlugin.init)) {
        FreeDynamicLibrary(g_SyncPlugin.module);
        ForgetSyncLibrary();
    }
}

}  // namespace

int IsSimPluginLoaded(int slot)
{
    if (slot < 0 || slot >= PLUGIN_SLOT_COUNT || slot >= g_SimPlugins.count) return 0;
    return g_SimPlugins.module[slot] != nullptr;
}

void LoadPlugins() { LoadPluginsFrom(GetProgramFolder()); }

void LoadPluginsFrom(const char* folder)
{
    UnloadPlugins();
    // Only a library beside the program is code of the installation: no folder, no libraries.
    if (folder == nullptr || folder[0] == '\0') return;
    std::string base = folder;
    if (base.back() != '/') base += '/';
    for (int familyIndex = 0; familyIndex < FAMILY_COUNT; ++familyIndex) LoadFamily(familyIndex, base);
    LoadNcToolLibrary(base);
    LoadEditorLibrary(base);
    LoadSyncLibrary(base);
    AskSuffixesAndColours();
}

void RegisterPluginsAndMenus(WindowHandle frame, MenuHandle menu, int english)
{
    if (frame != nullptr) SetUiFocus(frame);
    for (int familyIndex = 0; familyIndex < FAMILY_COUNT; ++familyIndex) RegisterFamily(familyIndex, menu, english);
    RegisterNcToolLibrary(menu, english);
    RegisterSyncLibrary();
}

void CallPluginFreeFunctions()
{
    // Each FREE runs once: a second call (a second frame's end) finds it forgotten.
    for (const FamilySpec& family : kFamilies) {
        PluginFamilyTable& table = *family.table;
        for (int slot = 0; slot < table.count && slot < PLUGIN_SLOT_COUNT; ++slot) {
            PluginPlainEntry release = table.release[slot];
            table.release[slot] = nullptr;
            if (table.module[slot] != nullptr && release != nullptr) release();
        }
    }
    PluginPlainEntry release = s_NcComFree;
    s_NcComFree = nullptr;
    if (g_NcComPlugin != nullptr && release != nullptr) release();
    release = g_SyncPlugin.release;
    g_SyncPlugin.release = nullptr;
    if (g_SyncPlugin.module != nullptr && release != nullptr) release();
}

void UnloadPlugins()
{
    for (int familyIndex = 0; familyIndex < FAMILY_COUNT; ++familyIndex) {
        PluginFamilyTable& table = *kFamilies[familyIndex].table;
        for (int slot = 0; slot < PLUGIN_SLOT_COUNT; ++slot) {
            if (slot < table.count && table.module[slot] != nullptr) FreeDynamicLibrary(table.module[slot]);
            ClearSlot(familyIndex, slot);
        }
        table = PluginFamilyTable{};
    }
    if (g_NcComPlugin != nullptr) FreeDynamicLibrary(g_NcComPlugin);
    ForgetNcToolLibrary();
    FreeDynamicLibrary(g_EditorPlugin.module);
    g_EditorPlugin = EditorPluginEntries{};
    FreeDynamicLibrary(g_SyncPlugin.module);
    ForgetSyncLibrary();
}

void DisableEditorPluginAndReadExecOption()
{
    FreeDynamicLibrary(g_EditorPlugin.module);
    g_EditorPlugin = EditorPluginEntries{};
    ReadIniValue("ExecEditor", "EXEC_OPTION", "%1", g_EditorOption, sizeof g_EditorOption);
}
