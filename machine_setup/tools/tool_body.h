// The STL bodies of mesh tools (tool-table keyword IMPORT): each read once by the tool-table read and
// kept with its tool until the next read, the current tool's body (turned for an angle head when the
// spindle is tilted, the turned copy made once and kept too) that the mesh-tool cut and the view use,
// and the call that allocates the cut's lists. Written by the UI thread (tool-table read, tool
// selection) or the simulation thread (a tool change during a run makes a body current, never frees one).
#pragma once
#include "machine_setup/tools/tool_table.h"
#include "work_model/stl/facet_types.h"

// The body of one IMPORT tool, owned by its ToolRecord (body).
struct ToolBody {
    FacetVertices* facets;  // as read, the tool's bodyPlacement added (heap)
    int count;
    double box[2][3];        // minimum and maximum corner
    FacetVertices* turned;   // turned for the angle head (heap; null until needed)
    double turnedAngles[3];  // the angle-head angles it was turned by
    double turnedBox[2][3];
};

// The current tool's body: none (null, 0) unless the current tool is an IMPORT tool with a body.
extern double* g_ToolBodyFacets;     // facets of the current body, 12 doubles each
extern double g_ToolBodyBox[2][3];   // minimum and maximum corner
extern int g_MeshCutListsAllocated;  // 1 while the mesh-cut lists exist

// Allocates the mesh-cut lists for the current work through g_AllocateMeshCutListsHook, which the
// simulation installs at start-up; returns its result, or 0 while no hook is installed.
int AllocateMeshCutLists();
extern int (*g_AllocateMeshCutListsHook)();

// Reads the STL file named by tool->name (as written, or beside the tool table for a relative name that
// cannot be opened) placed by tool->bodyPlacement into tool->body (an earlier body freed). Returns 1,
// or 0 when the file is no STL, cannot be read or holds no facet (tool->body stays null).
int ReadToolBody(ToolRecord* tool);
// Frees tool->body (and its turned copy) and sets it null.
void FreeToolBody(ToolRecord* tool);
// Makes tool's body the current body: with turnForAngleHead 1 and a tilted tool direction, its copy
// turned for the angle head. Sets g_ToolBodyFacets, g_ToolBodyFacetCount and g_ToolBodyBox; a tool
// without a body leaves none. Reads no file. Returns 1 when a body is current.
int UseToolBody(const ToolRecord* tool, int turnForAngleHead);
// No current body.
void ClearCurrentToolBody();
