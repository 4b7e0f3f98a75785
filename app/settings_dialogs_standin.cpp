// Stand-ins of the control point, offset and work-coordinate tables, check settings and version
// dialogs: each is answered with Cancel and changes nothing.
#include "app/settings_dialogs.h"

#include "platform/ui/ui_constants.h"

int g_OffsetTableKind = 0;

int RunControlPointDialog(WindowHandle) { return IDCANCEL; }
int RunOffsetTableDialog(WindowHandle) { return IDCANCEL; }
int RunWorkCoordinateDialog(WindowHandle) { return IDCANCEL; }
int RunCutCheckSettingsDialog(WindowHandle) { return IDCANCEL; }
int RunMachineCheckSettingsDialog(WindowHandle) { return IDCANCEL; }
int RunVersionInfoDialog(WindowHandle) { return IDCANCEL; }
