// Stand-in of the plug-in families not built yet (simulation, work load, modification and save
// libraries, the editor and sync libraries): none of their libraries is ever loaded.
#include "app/plugins.h"

// The work-loader family: empty, so no work file is a plug-in's.
PluginFamilyTable g_LoadPlugins = {};

int IsSimPluginLoaded(int) { return 0; }
