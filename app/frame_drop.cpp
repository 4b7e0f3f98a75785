// Files dropped on the frame or the view: shortcuts resolved, then one pass per kind in a fixed order
// (machine, controller, tool table, colours, work, NC program, macro), each acting on the first dropped
// name of its kind, so that a drop loads its files in the order the later ones depend on. A name with
// the suffix of a work-loader plug-in is a work, never an NC program.
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/file_dialogs.h"
#include "app/frame_services.h"
#include "app/frame_window.h"
#include "app/macro_chain.h"
#include "app/macro_file.h"
#include "app/plugins.h"
#include "app/request_outcome.h"
#include "app/run_control.h"
#include "app/startup.h"
#include "app/startup_checks.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/colour_file.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"
#include "platform/os/paths.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "resources/menu_command_ids.h"
#include "work_model/work_state.h"

namespace {

const int kMaxDroppedFiles = 64;  // names beyond are not looked at

struct DroppedFiles {
    char paths[kMaxDroppedFiles][kPathSize];
    int count;
};

const char* const kNotNcExtensions[] = {".TTL", ".CTL", ".MTL", ".CTC",  ".MAC",
                                        ".STL", ".DMF", ".DME", ".DMFZ", ".DMEZ"};

// 1 when a work-loader plug-in takes files of the name's extension.
int IsLoadPluginFile(const char* path)
{
    for (int slot = 0; slot < PLUGIN_SLOT_COUNT && slot < g_LoadPlugins.count; ++slot) {
        if (MatchesExtensionList(g_LoadPlugins.module[slot], path, g_LoadPlugins.suffix[slot])) return 1;
    }
    return 0;
}

int IsWorkFile(const char* path)
{
    return HasFileExtension(path, ".DME") || HasFileExtension(path, ".DMF") || HasFileExtension(path, ".DMEZ") ||
           HasFileExtension(path, ".DMFZ") || HasFileExtension(path, ".STL") || IsLoadPluginFile(path);
}

int IsNcFile(const char* path)
{
    for (const char* extension : kNotNcExtensions) {
        if (HasFileExtension(path, extension)) return 0;
    }
    return !IsLoadPluginFile(path);
}

// Reads the dropped names (each at most 255 characters; a longer one is left out with a message naming
// it, never cut to another file's name), shortcuts resolved.
void ReadDroppedFiles(WindowHandle frame, uintptr_t drop, DroppedFiles* files)
{
    files->count = 0;
    const int count = CountDroppedFiles(drop);
    for (int i = 0; i < count && files->count < kMaxDroppedFiles; ++i) {
        char* path = files->paths[files->count];
        const int length = GetDroppedFile(drop, i, path, kPathSize);
        if (length >= kPathSize) {
            std::string name(static_cast<size_t>(length) + 1, '\0');
            GetDroppedFile(drop, i, &name[0], length + 1);
            ReportNameTooLong(frame, name.c_str());
            continue;
        }
        if (HasFileExtension(path, ".lnk")) {
            const std::string target = ResolveShellLink(path);
            if (target.size() >= static_cast<size_t>(kPathSize)) {
                ReportNameTooLong(frame, target.c_str());
                continue;
            }
            if (!target.empty()) CopyPath(target.c_str(), path, kPathSize);
        }
        ++files->count;
    }
}

// The first dropped name with the extension, or null.
const char* FindFirst(const DroppedFiles* files, int (*matches)(const char*))
{
    for (int i = 0; i < files->count; ++i) {
        if (matches(files->paths[i])) return files->paths[i];
    }
    return nullptr;
}

int IsMachineFile(const char* path) { return HasFileExtension(path, ".MTL"); }
int IsControllerFile(const char* path) { return HasFileExtension(path, ".CTL"); }
int IsToolTableFile(const char* path) { return HasFileExtension(path, ".TTL"); }
int IsColourFile(const char* path) { return HasFileExtension(path, ".CTC"); }
int IsMacroFile(const char* path) { return HasFileExtension(path, ".MAC"); }

// A preset name into its path variable, then the command that takes it.
void SendFileCommand(WindowHandle frame, const char* path, char* target, int targetSize, int command)
{
    g_FileNamePreset = 1;
    CopyPath(path, target, targetSize);  // a dropped name fits every path variable
    SendUiMessage(frame, WM_COMMAND, static_cast<uintptr_t>(command), 0);
}

void DropWorkFile(WindowHandle frame, const char* path)
{
    const int ctrl = IsUiKeyDown(VK_CONTROL);
    if (!HasFileExtension(path, ".STL") || !ctrl) {
        SendFileCommand(frame, path, g_WorkFilePath, sizeof g_WorkFilePath, IDM_LOAD_WORK);
        g_DropLoadedWork = 1;
    } else if (g_WorkDefined) {
        SendFileCommand(frame, path, g_BasicModelPath, sizeof g_BasicModelPath, IDM_BASIC_MODEL);
    }
}

// Closes the handles of worker threads that have ended; 1 when one still runs.
int IsWorkerThreadRunning()
{
    ThreadHandle* handles[] = {&g_AutomationThread, &g_SimulationThread, &g_MacroThread};
    for (ThreadHandle* handle : handles) {
        if (*handle == nullptr) continue;
        int code = 0;
        if (GetThreadExitCode(*handle, &code) && code == kThreadStillActive) return 1;
        CloseThreadHandle(*handle);
        *handle = nullptr;
    }
    return 0;
}

void StartDroppedMacro(const char* path)
{
    if (IsWorkerThreadRunning()) return;
    CopyPath(path, g_MacroFilePath, sizeof g_MacroFilePath);
    EnterMacroChain(g_MacroFilePath);  // no worker thread runs now
    g_MacroThread = StartThread(RunMacroFile, nullptr, 1);
    ResumeThread(g_MacroThread);
}

}  // namespace

void HandleDroppedFiles(WindowHandle frame, uintptr_t drop)
{
    if (IsRunInProgress()) {
        // The tables, the work and the NC text are the running thread's: nothing dropped is loaded or
        // kept for later.
        ShowRefusedDuringRun();
        FinishDrop(drop);
        return;
    }
    static DroppedFiles files;  // UI thread only; too large for the stack of a nested send
    ReadDroppedFiles(frame, drop, &files);
    const char* path = FindFirst(&files, IsMachineFile);
    if (path != nullptr) SendFileCommand(frame, path, g_MachineFilePath, sizeof g_MachineFilePath, IDM_MACHINE_FILE);
    if ((path = FindFirst(&files, IsControllerFile)) != nullptr) {
        SendFileCommand(frame, path, g_ControllerFilePath, sizeof g_ControllerFilePath, IDM_CONTROLLER_FILE);
    }
    if ((path = FindFirst(&files, IsToolTableFile)) != nullptr) {
        SendFileCommand(frame, path, g_ToolTableFilePath, sizeof g_ToolTableFilePath, IDM_TOOL_TABLE_FILE);
    }
    if ((path = FindFirst(&files, IsColourFile)) != nullptr) {
        if (ReadColourFile(path)) {
            ApplyColourSettings();
            CheckRefusedValuesOf(path);  // the colours whose values are no numbers are named
        }
        InvalidateUiWindow(g_ViewWindow, 1);
        UpdateUiWindow(g_ViewWindow);
        RestoreInteractionCursor();
    }
    if ((path = FindFirst(&files, IsWorkFile)) != nullptr) DropWorkFile(frame, path);
    if ((path = FindFirst(&files, IsNcFile)) != nullptr) {
        SendFileCommand(frame, path, g_NcFilePath, sizeof g_NcFilePath, IDM_SELECT_NC_DATA);
    }
    if ((path = FindFirst(&files, IsMacroFile)) != nullptr) StartDroppedMacro(path);
    FinishDrop(drop);
    g_DropLoadedWork = 0;
}
