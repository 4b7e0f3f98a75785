// The editor and sync plug-in values the settings and machine-definition readers use: no plug-in loaded
// at start-up; the shell's plug-in loader fills them.
#include "machine_setup/settings/editor_plugin_services.h"

EditorPluginEntries g_EditorPlugin = {};
SyncPluginEntries g_SyncPlugin = {};
int g_EditorKind = 0;
