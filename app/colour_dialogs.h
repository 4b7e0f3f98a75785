// The dialogs of the view's appearance: the colour dialog (template 218), the display dialog (on, off or
// semitransparent with a transparency for the work, the basic model, the tool and the machine; template
// 279) and the start-up state dialog (what the next start restores and which colour groups are written
// at exit; template 207). Their Run functions are declared in app/settings_dialogs.h. UI thread.
#pragma once
#include <cstdint>

#include "platform/ui/ui_types.h"

// The dialog procedures (the Run functions run them modally; tests may run them modeless).
intptr_t ColourSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t DisplayVisibilityDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t StartupStateDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);

// The colour dialog's rows: button and swatch ids of each colour entry, in the order of the colour table
// (work, pens 1 to 15, paint, base, the three path colours, the three tool colours, the five head
// colours, the four table colours, vice, basic, background).
const int COLOUR_DIALOG_ROW_COUNT = 36;
struct ColourDialogRow {
    int button;
    int swatch;
    const char* englishCaption;
};
extern const ColourDialogRow g_ColourDialogRows[COLOUR_DIALOG_ROW_COUNT];
