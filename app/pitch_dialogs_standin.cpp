// Stand-ins of the pitch and optional block skip dialogs: each is answered with Cancel and changes nothing.
#include "app/settings_dialogs.h"

#include "platform/ui/ui_constants.h"

int RunPitchDialog(WindowHandle) { return IDCANCEL; }
int RunOptionalBlockSkipDialog(WindowHandle) { return IDCANCEL; }
