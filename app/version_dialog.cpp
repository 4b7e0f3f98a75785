// The version and environment dialog.
#include "app/version_dialog.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

#include "app/settings_dialogs.h"
#include "app/system_info.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_templates.h"
#include "work_model/work_model.h"

namespace {

// The timer's id: WM_TIMER carries it in wParam, and the procedure refreshes only for a matching
// id.
const uintptr_t kRefreshTimer = 1;
const unsigned kRefreshMs = 1000;

// A count of KB (or of windows) with its separators; figures are 64-bit.
void ShowFigure(WindowHandle dialog, int id, long long value, int separators)
{
    // Room for the largest 64-bit figure with its separators: 19 digits, 6 commas and the
    // terminator, 26 chars in all.
    char text[40];
    // A negative figure is shown as 0.
    std::snprintf(text, sizeof text, "%lld", value < 0 ? 0LL : value);
    if (separators) InsertThousandsSeparators(text, sizeof text);
    SetDialogItemText(dialog, id, text);
}

// totals is 1 only at the first showing, so the once-a-second refresh rewrites just the free
// figures and the window count.
void ShowMemory(WindowHandle dialog, int totals)
{
    double totalPhysical = 0, freePhysical = 0, totalPage = 0, freePage = 0, totalVirtual = 0, freeVirtual = 0;
    // The figures come back in KB as doubles, and the casts below drop any fraction.
    GetMemoryStatusKb(&totalPhysical, &freePhysical, &totalPage, &freePage, &totalVirtual, &freeVirtual);
    if (totals) {
        ShowFigure(dialog, IDC_VERSION_PHYSICAL_TOTAL, static_cast<long long>(totalPhysical), 1);
        ShowFigure(dialog, IDC_VERSION_PAGE_TOTAL, static_cast<long long>(totalPage), 1);
    }
    ShowFigure(dialog, IDC_VERSION_PHYSICAL_FREE, static_cast<long long>(freePhysical), 1);
    ShowFigure(dialog, IDC_VERSION_PAGE_FREE, static_cast<long long>(freePage), 1);
    // The window count is shown bare, with no separators.
    ShowFigure(dialog, IDC_VERSION_WINDOWS, CountOtherWindows(dialog), 0);
}

void InitVersionDialog(WindowHandle dialog)
{
    if (g_EnglishUi) SetUiWindowText(dialog, "Version/Environment");
    char os[160];
    FormatOsText(os, sizeof os);
    SetDialogItemText(dialog, IDC_VERSION_OS, os);
    char size[40];
    // The current work's size is shown once, when the dialog opens, and is never refreshed.
    FormatWorkSize(GetWorkMemorySize(&g_WorkModels[g_CurrentWorkIndex]), size, sizeof size);
    SetDialogItemText(dialog, IDC_VERSION_WORK_SIZE, size);
    ShowMemory(dialog, 1);
    SetUiTimer(dialog, kRefreshTimer, kRefreshMs);
}

}  // namespace

void InsertThousandsSeparators(char* text, int size)
{
    const int length = static_cast<int>(std::strlen(text));
    // One comma for each full group of three digits left of the first: 7 digits give (7-1)/3 = 2
    // commas, and 3 digits give 0, so the text stays as it is.
    const int commas = length > 0 ? (length - 1) / 3 : 0;
    // The +1 is the terminator. A result that would overflow text leaves it untouched instead of
    // cutting it short.
    if (commas == 0 || length + commas + 1 > size) return;
    char buffer[64];
    if (length + commas + 1 > static_cast<int>(sizeof buffer)) return;
    int out = 0;
    // Copies the digits from the right end into buffer, putting a comma after every third one
    // except the last. "1234567" becomes "765,432,1" here, and the loop below reverses it.
    for (int j = 1; j <= length; ++j) {
        buffer[out++] = text[length - j];
        if (j % 3 == 0 && j < length) buffer[out++] = ',';
    }
    for (int i = 0; i < out; ++i) text[i] = buffer[out - 1 - i];
    text[out] = '\0';
}

void FormatWorkSize(uint64_t bytes, char* text, int size)
{
    if (bytes == 0) {
        std::snprintf(text, size, "undefined ");
        return;
    }
    // Whole KB, dropping the remainder: 1536 bytes show "1", and any size under 1024 bytes shows
    // "0".
    std::snprintf(text, size, "%llu", static_cast<unsigned long long>(bytes >> 10));
    InsertThousandsSeparators(text, size);
}

void FormatOsText(char* text, int size)
{
    struct utsname name;
    // When uname fails, only the "OS: " prefix is shown.
    if (uname(&name) == 0)
        std::snprintf(text, size, "OS: %s %s", name.sysname, name.release);
    else
        std::snprintf(text, size, "OS: ");
}

intptr_t VersionInfoDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    switch (message) {
    case WM_INITDIALOG: InitVersionDialog(dialog); return 1;
    case WM_TIMER:
        if (wParam == kRefreshTimer) ShowMemory(dialog, 0);
        return 1;
    case WM_COMMAND: {
        const int id = static_cast<int>(LowWord(wParam));
        // The timer is stopped before the dialog ends, so no refresh reaches a closing dialog.
        if (id == IDOK || id == IDCANCEL) {
            KillUiTimer(dialog, kRefreshTimer);
            EndUiDialog(dialog, id);
        }
        return 1;
    }
    default: return 0;
    }
}

int RunVersionInfoDialog(WindowHandle owner)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_VERSION_INFO);
    // With no template, no dialog opens and the result is 0.
    if (dialogTemplate == nullptr) return 0;
    return RunModalDialog(dialogTemplate, owner, VersionInfoDialogProc, 0);
}
