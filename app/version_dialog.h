// The version and environment dialog: version text, operating system, memory, the count of top-level
// windows and the memory of the current work, the changing figures refreshed once a second. UI thread.
// RunVersionInfoDialog is declared in app/settings_dialogs.h.
#pragma once
#include <cstdint>

#include "platform/ui/ui_types.h"

// Rewrites a text of decimal digits in place with a "," before every group of three digits counted
// from the right (1234567 becomes 1,234,567; 999 stays). size is the room of text; a text whose
// separated form would not fit stays as it is.
void InsertThousandsSeparators(char* text, int size);
// The work size of the dialog: "undefined " for 0 bytes, else the whole KB with separators.
void FormatWorkSize(uint64_t bytes, char* text, int size);
// "OS: " and the system's name and release (for example "OS: Linux 6.1.0").
void FormatOsText(char* text, int size);

intptr_t VersionInfoDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
