// Services of the shell's editor bridge that the settings reader uses: the editor plug-in "qbeditor"
// (its EXECPROGRAM and EXECOPTION may rewrite the 256-byte buffer they are given; the others drive the
// editor for the bridge) and the editor kind. The shell's plug-in loader writes them (UI thread); they
// are declared here because the settings reader reads them. Every entry is null when the library is
// not loaded or lacks it.
#pragma once

struct EditorPluginEntries {
    void (*execProgram)(char* buffer);  // "EXEC_PROGRAM" value; null when the plug-in is not loaded
    void (*execOption)(char* buffer);   // "EXEC_OPTION" value; null when not exported
    void* module;                       // the library; null when not loaded
    void (*findWindow)(const char* ncPath, int* editorOpen);  // reports whether the editor shows the file
    void (*top)(int editorKind, int line);                    // the editor to line 1
    void (*down)(int* line);                                  // one line down, by line number
    void (*down2)(int* progress);                             // one line down, by the run's progress value
    void (*jump)(int* line);                                  // to a line
    void (*jump2)(int* companion);                            // to a line, by the companion value
    void (*exit)(int editorKind);                             // closes the editor
};
extern EditorPluginEntries g_EditorPlugin;  // UI thread (plug-in loading at start-up)
extern int g_EditorKind;                    // 99 = the editor plug-in; UI thread

// The sync plug-in "qbsync", the link to a real machine's offset memory. The machine-definition reader
// hands it the machine name (GETNAME, which may change g_SyncCellsEnabled); the status panel's GET and
// PUT cells exchange the tool offsets and work offsets with it. Written by the shell's plug-in loader on
// the UI thread; every entry is null when the library is not loaded or lacks it.
const int SYNC_WORK_OFFSET_ROWS = 200;  // work offsets 1 to 200, five floats a row (X, Y, Z used)
struct SyncPluginEntries {
    void* module;  // the library; null when not loaded
    void (*init)(int* ok);
    void (*getName)(const char* machineName, int* cellsEnabled);
    // GET and PUT: D values, second D values, H values, second H values (each from offset 1), the work
    // offset rows and a flag the library sets when GET changed anything.
    void (*get)(float* d, float* d2, float* h, float* h2, float* workOffsets, int* changed);
    void (*put)(float* d, float* d2, float* h, float* h2, float* workOffsets, int* changed);
    void (*release)();
};
extern SyncPluginEntries g_SyncPlugin;
