// The optional plug-in libraries: loading them at start from the program's own folder, their
// registration (initialisation, display names, menu items), their free entry points at shut-down and
// unloading them. Built: the reader family ("qbread" to "qbread3") and the NC tool library
// "qbnccom", whose working entry points go to nc/reader_plugin.h. The other families stay in
// plugins_standin.cpp: none of their libraries is loaded.
#pragma once
#include "nc/reader_plugin.h"
#include "platform/ui/ui_types.h"

typedef void (*PluginInitEntry)(int* ok);
typedef void (*PluginNameEntry)(int* language, char* name);

// One family of plug-in libraries (readers of foreign NC data, work loaders, ...). Slots 0 to count - 1
// are in use; a slot counts only while its module is not null. Written by the UI thread at start-up.
const int PLUGIN_SLOT_COUNT = 3;
const int PLUGIN_NAME_SIZE = 50;     // the display name the library writes
const int PLUGIN_SUFFIX_SIZE = 10;   // ";"-separated extensions, each with its dot (".nc1;.nc2")
struct PluginFamilyTable {
    int count;
    void* module[PLUGIN_SLOT_COUNT];
    char name[PLUGIN_SLOT_COUNT][PLUGIN_NAME_SIZE];
    char suffix[PLUGIN_SLOT_COUNT][PLUGIN_SUFFIX_SIZE];
    PluginInitEntry init[PLUGIN_SLOT_COUNT];     // null where the library has none
    PluginNameEntry kind[PLUGIN_SLOT_COUNT];     // KIND (the display name)
    PluginPlainEntry release[PLUGIN_SLOT_COUNT];  // FREE
};
extern PluginFamilyTable g_ReadPlugins;   // readers of NC data: their groups in the NC open dialog
extern PluginFamilyTable g_LoadPlugins;   // work loaders: a work file with one of their suffixes is theirs

extern void* g_NcComPlugin;        // the NC tool-data library "qbnccom", null when not loaded

// 1 when the simulation plug-in of slot 0 or 1 is loaded (stand-in: 0).
int IsSimPluginLoaded(int slot);
// Loads the plug-in libraries found beside the program, never from anywhere else.
void LoadPlugins();
// The same from folder (ending in "/"); "" loads nothing.
void LoadPluginsFrom(const char* folder);
// Lets the loaded libraries initialise and name themselves, and puts the NC tool library's item into
// the menu bar. english: 1 English, 0 Japanese (handed to the libraries).
void RegisterPluginsAndMenus(WindowHandle frame, MenuHandle menu, int english);
// Calls the free entry points of the loaded plug-ins.
void CallPluginFreeFunctions();
// Unloads the plug-in libraries and forgets their entry points.
void UnloadPlugins();
// Lets go of the editor plug-in (the editor bridge drives an editor it knows itself) and reads the
// settings' "EXEC_OPTION" into g_EditorOption again, in place of a template the plug-in rewrote.
void DisableEditorPluginAndReadExecOption();
