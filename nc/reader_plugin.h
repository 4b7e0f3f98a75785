// Calls of the optional reader plug-in (NC files of its own format, one path record per block) and of
// the NC tool plug-in (tool data from NC comments and from the NC file's name), as the interpreter
// makes them, and the tables of their entry points. The plug-in loader of the application fills the
// tables at start-up; everything here only reads them.
#pragma once
#include <cstdint>

#include "machine_setup/tools/tool_table.h"

// One block delivered by the reader plug-in in place of a text line.
struct ReaderPathRecord {
    int blockNumber;       // NC block number (used as line number when non-zero)
    int kind;              // below 1000 the MotionKind; 1000 and above a tool call of tool kind - 1000
    double firstBlock[6];  // filled by the plug-in, not read
    double point[6];       // target X, Y, Z, tool-axis vector I, J, K
    double centre[6];      // arc centre X, Y, Z
    int plane;             // PlaneCode of an arc
    double feed;
    char text[256];  // filled by the plug-in, not read
    int extra;       // filled by the plug-in, not read
};
extern ReaderPathRecord g_ReaderPath;  // the record of the current block (driver thread)
extern int g_FileToolsFromPlugin;      // 1 after the NC tool plug-in gave the tools of the file

// Entry points as the libraries export them. Every value crosses by address; the library writes its
// answers there. Texts are NUL-terminated; the name buffer of a tool answer holds 256 bytes.
typedef void (*PluginPathEntry)(const char* path);
typedef void (*PluginPlainEntry)();
typedef void (*ReaderTotalBlockEntry)(const char* path, int* total);
typedef void (*ReaderToolEntry)(int* type, float* diameter, float* radius4, float* e, float* f, float* bottomAngle,
                                float* angle2, float* extra2, float* cuttingLength, char* name,
                                float* positioningLength, int* pen);
typedef void (*ReaderToolLengthEntry)(int* kind, float* l1, float* l2, float* l3, float* block3);
typedef void (*ReaderArborEntry)(int* used, int* kind, int* stepCount, float* diameters, float* lengths,
                                 int* sectionCodes);
typedef void (*ReaderStartPointEntry)(double* point5);
typedef void (*ReaderPathWithPlaneEntry)(int* blockNumber, int* kind, double* firstBlock6, double* point6,
                                         double* centre6, int* plane, double* feed, char* text, int* extra,
                                         int* status);
typedef void (*ReaderPathIjkEntry)(int* blockNumber, int* kind, double* point3, double* ijk3, double* feed, char* text,
                                   int* extra, int* status);
typedef void (*NcToolEntry)(const char* text, int* type, float* diameter, float* radius4, float* e, float* f,
                            float* bottomAngle, float* angle2, float* extra2, float* cuttingLength, char* name,
                            float* positioningLength, int* pen, int* state);
typedef void (*NcToolLengthEntry)(const char* text, int* kind, float* l1, float* l2, float* l3, float* block3,
                                  int* state);
typedef void (*NcToolArborEntry)(const char* text, int* used, int* kind, int* stepCount, float* diameters,
                                 float* lengths, int* sectionCodes, int* state);

const int READER_PLUGIN_SLOTS = 3;
const int PLUGIN_TOOL_NAME_SIZE = 256;

// The working entry points of one reader library (null where it lacks one).
struct ReaderPluginEntries {
    PluginPathEntry open;
    ReaderToolEntry tool;
    ReaderToolLengthEntry toolLength;
    ReaderArborEntry arbor;
    ReaderStartPointEntry startPoint;
    ReaderPathWithPlaneEntry path;
    ReaderPathIjkEntry pathIjk;
    ReaderTotalBlockEntry totalBlock;
    PluginPlainEntry close;
};
// The working entry points of the NC tool library "qbnccom" (null where it lacks one).
struct NcToolPluginEntries {
    NcToolEntry tool;
    NcToolEntry toolForFile;
    NcToolLengthEntry toolLength;
    NcToolLengthEntry toolLengthForFile;
    NcToolArborEntry arbor;
    NcToolArborEntry arborForFile;
};
// Written by the plug-in loader on the UI thread before the first run and after the last; read by the
// drivers of the interpreter.
extern ReaderPluginEntries g_ReaderPluginEntries[READER_PLUGIN_SLOTS];
extern NcToolPluginEntries g_NcToolPluginEntries;
extern int g_UseNcComPlugin;  // 1 while the NC tool library's tools are used (menu item 32931 flips it)
// States the NC tool library writes through the last argument of its per-line calls (driver thread):
// above 0 applies the answer, 2 asks not to be called again in this run. 0 at every reset.
extern int g_NcComToolState;
extern int g_NcComToolLenState;
extern int g_NcComArborState;

// Opens the NC file through the active reader plug-in and takes its tool and start point; 1 when it
// can be read, 0 when no reader with an open entry is active.
int StartNcReadPlugin();
// Closes the NC file opened through the reader plug-in ("QBREADCLOSE").
void CloseNcReadPlugin();
// Fills g_ReaderPath with the next block; returns the plug-in's status (0 = end of the input). A
// record with a kind or plane the interpreter cannot take raises alarm 110.
int CallReaderPluginPathNext();
// The next path point for the path display: its block number, motion kind and X, Y, Z. Returns the
// plug-in's status (0 = end of the input, also when no reader is active).
int CallReaderPluginPath(int* blockNumber, int* kind, double point[3]);
// 1 when the active reader plug-in exports "QBREADTOTALBLOCK" (progress by blocks).
int ReaderPluginHasTotalBlock();
// The total block count the active reader plug-in reports for file; 0 when it cannot tell.
int64_t ReaderPluginTotalBlocks(const char* file);
// 1 when the active reader plug-in exports the path entry with a plane ("QBREADPATH"); 0 when it
// exports only "QBREADPATHIJK" (vector mode) or none is active.
int ReaderPluginHasPathWithPlane();
// Shows an NC line holding a comment to the NC tool plug-in; its answers become tool 0 and the
// current tool.
void CallNcToolPlugin(const char* line);
// 1 when the lines read next may still be shown to the NC tool plug-in (CallNcToolPlugin would ask
// it), so that a line may make another tool current as it is read.
int NcToolPluginAnswersLines();
// Shows the NC file's path to the NC tool plug-in (when the file is chosen); a tool it answers stays
// tool 0 for the runs of the file.
void CallNcToolPluginForFile();
// Clears the call memory of the NC tool plug-in (interpreter reset).
void ClearNcToolPluginCallMemory();
// The degrees-to-radians factor a plug-in's taper ball side angle has always been converted with
// (DeriveToolDimensions, machine_setup/tools/tool_table.h). The tool table's, pi / 180, differs from it
// in the last bit, and that can change the derived diameter: ball radius 8, side angle 89.3725128 give
// 0.0876146108 here and 0.0876146182 from the table.
constexpr double PLUGIN_RADIANS_PER_DEGREE = 0.0174532925199433;
