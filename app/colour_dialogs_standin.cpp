// Stand-ins of the start-up state, colour and display visibility dialogs: each is answered with Cancel
// and changes nothing.
#include "app/settings_dialogs.h"

#include "platform/ui/ui_constants.h"

int RunStartupStateDialog(WindowHandle) { return IDCANCEL; }
int RunColourSettingsDialog(WindowHandle) { return IDCANCEL; }
int RunDisplayVisibilityDialog(WindowHandle) { return IDCANCEL; }
