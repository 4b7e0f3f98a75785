// Stand-in of the plug-in families not built yet (simulation, work load, modification and save
// libraries, the editor and sync libraries): none of their libraries is ever loaded.
#include "app/plugins.h"

#include "machine_setup/machine_setup_state.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/settings_sections.h"

// The work-loader family: empty, so no work file is a plug-in's.
PluginFamilyTable g_LoadPlugins = {};

int IsSimPluginLoaded(int) { return 0; }

// No editor library is loaded here, so there is nothing to unload: its entries are forgotten (a test may
// have filled them) and the configured template is read again.
void DisableEditorPluginAndReadExecOption()
{
    g_EditorPlugin = EditorPluginEntries{};
    ReadIniValue("ExecEditor", "EXEC_OPTION", "%1", g_EditorOption, sizeof g_EditorOption);
}
