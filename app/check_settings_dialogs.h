// The cutting checks dialog (rapid cut, holder and taper, available height, chip) and the machine
// structure checks dialog (tool, holder and heads against work, vice, tables and basic model): modal
// dialogs of the frame that edit working copies of the check settings and store them on OK, then set
// g_StopOnCheck again. UI thread. The Run*Dialog entries are declared in app/settings_dialogs.h.
#pragma once
#include <cstdint>

#include "platform/ui/ui_types.h"

intptr_t CutCheckSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t MachineCheckSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
