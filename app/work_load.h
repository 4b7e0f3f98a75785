// The work load command (32784): a work file from the open dialog, a drop, the command line or a
// macro, or the box or cylinder the command line defines, becomes the current work. The file's kind
// comes from its name; compressed files are unpacked in memory; the read-settings dialogs 282 (STL)
// and 288 (".DMF", ".DME") may ask how to read it. The new work is read beside the current one, which
// it replaces only once it stands: a load that fails keeps the work and its name. UI thread.
#pragma once
#include <cstdint>
#include "platform/os/paths.h"
#include "platform/ui/ui_types.h"

// Kinds of a work file by its name.
enum WorkLoadKind {
    WORK_LOAD_DMF = 1,     // ".DMF", ".DMFZ"
    WORK_LOAD_STL = 2,     // any name not recognised as another kind
    WORK_LOAD_PLUGIN = 6,  // 6, 7, 8: the suffix of load plug-in slot 0, 1, 2
    WORK_LOAD_DME = 101,   // ".DME", ".DMEZ"
};

extern int g_WorkFileFound;       // after 32784: 1 when the named work file was found and read
extern int g_WorkFileCompressed;  // 1 when the last work file read was compressed
// The file name part of the work file without folder and extension, set after each load; the
// image-save request puts its file name here (UI thread, and the automation before it sends 32889).
extern char g_WorkBaseName[kPathSize];
// The name of the work that is current (a file, or empty for a defined work), which the title shows;
// a load that fails puts it back into g_WorkFilePath, where the sender had put the name it asked for.
extern char g_CurrentWorkName[kPathSize];

// The kind of a work file name (WorkLoadKind), compared without regard to case.
int ClassifyWorkFileName(const char* path);
// Command 32784. The name comes from g_WorkFilePath when a sender preset it (g_FileNamePreset, a drop)
// or the command line or a macro gave it (g_CmdWorkGiven; an empty name makes the box or cylinder of
// g_CmdWorkKind), else from the open dialog. Returns 1 when the new work stands (a load plug-in's
// name: the work is refreshed), 0 when nothing changed: cancelled, or not found or not read
// (reported: a message box, or a record of the macro log in unattended runs).
int LoadWorkCommand(WindowHandle frame);

// Dialog 282 (lParam unused) and dialog 288 (lParam 1 for a ".DME", 0 for a ".DMF"): OK stores the
// dialog's copies into the import settings and ends with 1, Cancel ends with 0.
intptr_t StlReadSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t DmfReadSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
