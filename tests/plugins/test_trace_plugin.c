/* A plug-in library for the loader's tests, built once per family (QB_FAMILY_READ, ..._SIM, ..._LOAD,
 * ..._MOD, ..._SAVE, ..._NCCOM, ..._SYNC, ..._EDITOR) with its export prefix in QB_PREFIX ("QBREAD",
 * "_QBREAD", ...): asm labels give the exports exactly those names. QB_DECIDING_PREFIX, when given, names
 * the export that decides the name form apart from the others (a library mixing both forms).
 *
 * Every call, and the library's loading and unloading, appends "<name> <ENTRY>" to the file named by the
 * environment variable QB_TRACE, <name> being the file name the library was loaded under without ".so"
 * ("qbread1"). QB_REJECT lists (blank-separated) the names whose INIT rejects the library; QB_LONG
 * the names whose texts fill more than their fields, without an end. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef QB_PREFIX
#error "QB_PREFIX names the export prefix"
#endif
#ifndef QB_DECIDING_PREFIX
#define QB_DECIDING_PREFIX QB_PREFIX
#endif

#define QB_EXPORT __attribute__((visibility("default")))
#define QB_ENTRY(entry) __asm__(QB_PREFIX #entry)
#define QB_DECIDING(entry) __asm__(QB_DECIDING_PREFIX #entry)

static char s_Name[64];

static const char* LibraryName(void)
{
    if (s_Name[0] != '\0') return s_Name;
    Dl_info info;
    const char* path = "?";
    if (dladdr((void*)LibraryName, &info) != 0 && info.dli_fname != NULL) path = info.dli_fname;
    const char* base = strrchr(path, '/');
    base = base != NULL ? base + 1 : path;
    snprintf(s_Name, sizeof s_Name, "%s", base);
    char* dot = strstr(s_Name, ".so");
    if (dot != NULL) *dot = '\0';
    return s_Name;
}

static void Trace(const char* entry, const char* detail)
{
    const char* path = getenv("QB_TRACE");
    if (path == NULL || path[0] == '\0') return;
    FILE* f = fopen(path, "a");
    if (f == NULL) return;
    if (detail != NULL) {
        fprintf(f, "%s %s %s\n", LibraryName(), entry, detail);
    } else {
        fprintf(f, "%s %s\n", LibraryName(), entry);
    }
    fclose(f);
}

/* 1 when this library's name is one of the blank-separated words of the environment variable. */
static int Listed(const char* variable)
{
    const char* list = getenv(variable);
    if (list == NULL) return 0;
    const char* name = LibraryName();
    const size_t length = strlen(name);
    for (const char* p = list; (p = strstr(p, name)) != NULL; p += length) {
        if ((p == list || p[-1] == ' ') && (p[length] == '\0' || p[length] == ' ')) return 1;
    }
    return 0;
}

/* Writes text into a field of size bytes, or, for a library listed in QB_LONG, ten bytes more than the
 * field holds and no end. */
static void WriteText(char* field, int size, const char* text)
{
    if (Listed("QB_LONG")) {
        memset(field, text[0], (size_t)size + 10);
    } else {
        size_t length = strlen(text);
        if (length > (size_t)size - 1) length = (size_t)size - 1;
        memcpy(field, text, length);
        field[length] = '\0';
    }
}

__attribute__((constructor)) static void Loaded(void) { Trace("LOAD", NULL); }
__attribute__((destructor)) static void Unloaded(void) { Trace("UNLOAD", NULL); }

QB_EXPORT void Init(int* ok) QB_ENTRY(INIT);
void Init(int* ok)
{
    Trace("INIT", NULL);
    *ok = Listed("QB_REJECT") ? 0 : 1;
}

QB_EXPORT void Release(void) QB_ENTRY(FREE);
void Release(void) { Trace("FREE", NULL); }

/* The display name: "Trace <name>", with " (ja)" for a Japanese interface. */
__attribute__((unused)) static void WriteName(int* language, char* name)
{
    char text[128];
    snprintf(text, sizeof text, "Trace %s%s", LibraryName(), *language ? "" : " (ja)");
    WriteText(name, 50, text);
}

__attribute__((unused)) static void Working(const char* entry) { Trace(entry, NULL); }

#if defined(QB_FAMILY_READ) || defined(QB_FAMILY_LOAD) || defined(QB_FAMILY_SAVE)
QB_EXPORT void Suffix(char* list) QB_DECIDING(SUFFIX);
void Suffix(char* list)
{
    Trace("SUFFIX", NULL);
#if defined(QB_FAMILY_READ)
    WriteText(list, 10, ".trc");
#elif defined(QB_FAMILY_LOAD)
    WriteText(list, 10, ".tld;.tl2");
#else
    WriteText(list, 10, ".tsv");
#endif
}
QB_EXPORT void Kind(int* language, char* name) QB_ENTRY(KIND);
void Kind(int* language, char* name)
{
    Trace("KIND", NULL);
    WriteName(language, name);
}
#endif

#if defined(QB_FAMILY_SIM) || defined(QB_FAMILY_MOD)
QB_EXPORT void MenuItem(int* language, char* name) QB_DECIDING(MENUITEM);
void MenuItem(int* language, char* name)
{
    Trace("MENUITEM", NULL);
    WriteName(language, name);
}
#endif

#if defined(QB_FAMILY_READ)
QB_EXPORT void PathColor(int* count, unsigned* colours) QB_ENTRY(PATHCOLOR);
void PathColor(int* count, unsigned* colours)
{
    Trace("PATHCOLOR", NULL);
    *count = 1;
    colours[0] = 0x0000ffu;
}
QB_EXPORT void PathIjk(int* blockNumber, int* kind, double* point, double* ijk, double* feed, char* text, int* extra,
                       int* status) QB_ENTRY(PATHIJK);
void PathIjk(int* blockNumber, int* kind, double* point, double* ijk, double* feed, char* text, int* extra, int* status)
{
    (void)blockNumber, (void)kind, (void)point, (void)ijk, (void)feed, (void)extra;
    Working("PATHIJK");
    text[0] = '\0';
    *status = 0;
}
#endif

#if defined(QB_FAMILY_SIM)
QB_EXPORT void GetWork(void) QB_ENTRY(GETWORK);
void GetWork(void) { Working("GETWORK"); }
QB_EXPORT void CutWork(void) QB_ENTRY(CUTWORK);
void CutWork(void) { Working("CUTWORK"); }
#endif

#if defined(QB_FAMILY_LOAD)
QB_EXPORT void GetWorkSize(void) QB_ENTRY(GETWORKSIZE);
void GetWorkSize(void) { Working("GETWORKSIZE"); }
QB_EXPORT void LoadWork(void) QB_ENTRY(LOADWORK);
void LoadWork(void) { Working("LOADWORK"); }
#endif

#if defined(QB_FAMILY_MOD)
QB_EXPORT void ModWork(void) QB_ENTRY(MODWORK);
void ModWork(void) { Working("MODWORK"); }
#endif

#if defined(QB_FAMILY_SAVE)
QB_EXPORT void SaveWork(void) QB_ENTRY(SAVEWORK);
void SaveWork(void) { Working("SAVEWORK"); }
#endif

#if defined(QB_FAMILY_NCCOM)
/* Gives no tool: the run goes on with the tool table's. */
QB_EXPORT void Tool(const char* text, int* type, float* diameter, float* radius4, float* e, float* f, float* bottomAngle,
                    float* angle2, float* extra2, float* cuttingLength, char* name, float* positioningLength, int* pen,
                    int* state) QB_DECIDING(TOOL);
void Tool(const char* text, int* type, float* diameter, float* radius4, float* e, float* f, float* bottomAngle,
          float* angle2, float* extra2, float* cuttingLength, char* name, float* positioningLength, int* pen, int* state)
{
    (void)text, (void)type, (void)diameter, (void)radius4, (void)e, (void)f, (void)bottomAngle, (void)angle2;
    (void)extra2, (void)cuttingLength, (void)name, (void)positioningLength, (void)pen;
    Working("TOOL");
    *state = 2;   /* not asked again in this run */
}
#endif

#if defined(QB_FAMILY_SYNC)
/* Only PUT of the two transfers. GETNAME hides the GET and PUT cells for a machine named "NOSYNC". */
QB_EXPORT void Put(float* d, float* d2, float* h, float* h2, float* workOffsets, int* changed) QB_DECIDING(PUT);
void Put(float* d, float* d2, float* h, float* h2, float* workOffsets, int* changed)
{
    (void)d, (void)d2, (void)h, (void)h2, (void)workOffsets, (void)changed;
    Working("PUT");
}
QB_EXPORT void GetName(const char* machineName, int* cellsEnabled) QB_ENTRY(GETNAME);
void GetName(const char* machineName, int* cellsEnabled)
{
    Trace("GETNAME", machineName);
    *cellsEnabled = strcmp(machineName, "NOSYNC") != 0;
}
#endif

#if defined(QB_FAMILY_EDITOR)
/* Reports the editor open, and rewrites the parameter template. */
QB_EXPORT void FindWindow(const char* path, int* open) QB_DECIDING(FINDWINDOW);
void FindWindow(const char* path, int* open)
{
    Trace("FINDWINDOW", path);
    *open = 1;
}
QB_EXPORT void ExecOption(char* buffer) QB_ENTRY(EXECOPTION);
void ExecOption(char* buffer)
{
    Trace("EXECOPTION", NULL);
    snprintf(buffer, 256, "--from-plugin %%1");
}
#endif
