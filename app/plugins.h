// The optional plug-in libraries: loading them at start from the program's own folder, their
// registration (initialisation, display names, menu items), their free entry points at shut-down and
// unloading them. Five families of up to three libraries each (readers of foreign NC data, simulation
// add-ons, work loaders, work modifiers, work savers) and three single libraries: the NC tool library
// "qbnccom", the editor driver "qbeditor" and the machine link "qbsync". The reader's and the NC tool
// library's working entry points go to nc/reader_plugin.h, the editor's and the sync library's to
// g_EditorPlugin and g_SyncPlugin (machine_setup/settings/editor_plugin_services.h).
#pragma once
#include "nc/reader_plugin.h"
#include "platform/ui/ui_types.h"

typedef void (*PluginInitEntry)(int* ok);
typedef void (*PluginNameEntry)(int* language, char* name);

// One family of plug-in libraries. Slots 0 to count - 1 are in use; a slot counts only while its module
// is not null (a library rejected by its INIT keeps its slot with a null module). Written by the UI
// thread at start-up and shut-down.
const int PLUGIN_SLOT_COUNT = 3;
const int PLUGIN_NAME_SIZE = 50;     // the display name the library writes
const int PLUGIN_SUFFIX_SIZE = 10;   // ";"-separated extensions, each with its dot (".nc1;.nc2")
const int PLUGIN_EXPORT_COUNT = 14;  // the most entry points of one family (the readers')
struct PluginFamilyTable {
    int count;
    void* module[PLUGIN_SLOT_COUNT];
    char name[PLUGIN_SLOT_COUNT][PLUGIN_NAME_SIZE];
    char suffix[PLUGIN_SLOT_COUNT][PLUGIN_SUFFIX_SIZE];  // read, load and save families
    PluginInitEntry init[PLUGIN_SLOT_COUNT];             // null where the library has none
    PluginNameEntry kind[PLUGIN_SLOT_COUNT];             // KIND, or MENUITEM of the simulation and modifier families
    PluginPlainEntry release[PLUGIN_SLOT_COUNT];         // FREE
    // Every entry point of the family, in the order of its export list (null where the library lacks one).
    void* entries[PLUGIN_SLOT_COUNT][PLUGIN_EXPORT_COUNT];
};
extern PluginFamilyTable g_ReadPlugins;  // readers of NC data: their groups in the NC open dialog
extern PluginFamilyTable g_SimPlugins;   // simulation add-ons: items 32901 + slot of the run menu
extern PluginFamilyTable g_LoadPlugins;  // work loaders: a work file with one of their suffixes is theirs
extern PluginFamilyTable g_ModPlugins;   // work modifiers: items 32951 + slot of the work menu
extern PluginFamilyTable g_SavePlugins;  // work savers

extern void* g_NcComPlugin;  // the NC tool-data library "qbnccom", null when not loaded

// Menu command ids of the plug-in items (the simulation items share theirs with view settings).
const int SIM_PLUGIN_MENU_ID = 32901;  // + slot
const int MOD_PLUGIN_MENU_ID = 32951;  // + slot
const int NC_COM_PLUGIN_MENU_ID = 32931;

// 1 when the simulation plug-in of slot 0 to 2 is loaded.
int IsSimPluginLoaded(int slot);
// Loads the plug-in libraries found beside the program, never from anywhere else.
void LoadPlugins();
// The same from folder (ending in "/" or not); "" loads nothing.
void LoadPluginsFrom(const char* folder);
// Lets the loaded libraries initialise and name themselves, and puts their items into the menu bar
// (the simulation items into the run menu, the modifiers' into the work menu, the NC tool library's into
// the settings-file menu). english: 1 English, 0 Japanese (handed to the libraries).
void RegisterPluginsAndMenus(WindowHandle frame, MenuHandle menu, int english);
// Calls the free entry points of the loaded plug-ins (each library's once).
void CallPluginFreeFunctions();
// Unloads the plug-in libraries and forgets their entry points.
void UnloadPlugins();
// Unloads the editor plug-in and reads the editor's parameter template from the settings file again, so
// that a template the library rewrote gives way to the configured one. Nothing loads the library again.
void DisableEditorPluginAndReadExecOption();
