// The tool offset table (D and H codes), the work coordinate table and the control point dialog:
// modal dialogs of the frame that edit, between runs, the controller's memories and the position the
// tool stands at. The two tables can write their memories back into the controller definition file.
// UI thread. The Run*Dialog entries are declared in app/settings_dialogs.h.
#pragma once
#include <cstdint>

#include "platform/ui/ui_types.h"

// The "Modify CTL-File" box of both tables: 1 (the start value) writes changed memories back into the
// controller definition file on OK. Not kept in the settings file.
extern int g_ModifyCtlFile;

// The result of a rewrite of the controller file's MEMORY lines (memory_rewrite.h): one that failed (0)
// left the file as it was, so the user is told that the changed offsets were not saved in it (a
// message owned by owner, a record of the macro log in unattended runs; a request not done). Returns
// written.
int ReportOffsetRewrite(WindowHandle owner, int written);

intptr_t OffsetTableDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t WorkCoordinateDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t ControlPointDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
