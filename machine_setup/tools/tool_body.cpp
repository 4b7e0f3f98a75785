// The mesh tools' bodies: read from their STL files by the tool-table read, the current one chosen by
// the tool selection without reading again; and the call that allocates the mesh-cut lists.
#include "machine_setup/tools/tool_body.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/settings_file.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "work_model/stl/stl_files.h"
#include "work_model/stl/stl_text_check.h"

// Points into the current tool's ToolBody, at its facets or its turned copy; the memory is owned
// by that ToolBody.
double* g_ToolBodyFacets = nullptr;
double g_ToolBodyBox[2][3];
int g_MeshCutListsAllocated = 0;
int (*g_AllocateMeshCutListsHook)() = nullptr;

// The reinterpret_cast in SetCurrentBody and the reading of g_ToolBodyFacets as 12 doubles per
// facet both depend on this layout.
static_assert(sizeof(FacetVertices) == 12 * sizeof(double), "a facet is 12 doubles");

int AllocateMeshCutLists() { return g_AllocateMeshCutListsHook != nullptr ? g_AllocateMeshCutListsHook() : 0; }

namespace {

// The path to read: as written, or beside the tool table for a relative name that is not found.
int LocateToolBodyFile(const char* name, char* out, int outSize)
{
    // A name too long for out fails the lookup; a name that exists as written, or an absolute one,
    // is used unchanged.
    if (std::snprintf(out, size_t(outSize), "%s", name) >= outSize) return 0;
    if (DoesFileExist(MakeNativePath(name).c_str()) || IsAbsolutePath(name)) return 1;
    char folder[kPathSize];
    // When the tool table's folder cannot be taken, the name is kept as written.
    if (!GetDriveAndDirectory(g_ToolTableFilePath, folder, sizeof folder) || folder[0] == 0) return 1;
    // The relative name not found as written is taken inside the tool table's folder instead.
    std::snprintf(out, size_t(outSize), "%s%s", folder, name);
    return 1;
}

void SetCurrentBody(FacetVertices* facets, int count, const double box[2][3])
{
    g_ToolBodyFacets = reinterpret_cast<double*>(facets);
    g_ToolBodyFacetCount = count;
    std::memcpy(g_ToolBodyBox, box, sizeof g_ToolBodyBox);
}

// The body turned by angles, made (again) unless the copy already holds that turn. 0 without memory.
int MakeTurnedBody(ToolBody* body, const double angles[3])
{
    // The turned copy is reused only when the angles are bitwise equal; any change, even 0.0
    // against -0.0, makes it again.
    if (body->turned != nullptr && std::memcmp(body->turnedAngles, angles, sizeof body->turnedAngles) == 0) return 1;
    // The old copy is freed first; when the allocation fails, turned stays null, so the next call
    // tries again.
    std::free(body->turned);
    body->turned = static_cast<FacetVertices*>(std::malloc(size_t(body->count) * sizeof(FacetVertices)));
    if (body->turned == nullptr) return 0;
    std::memcpy(body->turned, body->facets, size_t(body->count) * sizeof(FacetVertices));
    TurnFacetsForAngleHead(body->count, body->turned, angles, body->turnedBox[0], body->turnedBox[1]);
    std::memcpy(body->turnedAngles, angles, sizeof body->turnedAngles);
    return 1;
}

}  // namespace

int ReadToolBody(ToolRecord* tool)
{
    // The old body is freed first, so a failed read leaves the tool with no body.
    FreeToolBody(tool);
    char path[512];
    ClearStlFault();
    if (!tool->name || !LocateToolBodyFile(tool->name, path, sizeof path)) return 0;
    const int kind = DetectStlKind(path);
    const int count = CountStlFacets(kind, path);
    if (kind == STL_NONE || count < 0) return 0;
    ToolBody* body = static_cast<ToolBody*>(std::calloc(1, sizeof(ToolBody)));
    // A count of zero still allocates one facet, so malloc is never asked for zero bytes.
    FacetVertices* facets =
        static_cast<FacetVertices*>(std::malloc(size_t(count > 0 ? count : 1) * sizeof(FacetVertices)));
    // Any failed step frees both blocks; tool->body is set only after the facets have been read
    // and have passed the volume check.
    if (body == nullptr || facets == nullptr ||
        ReadStlToolShape(kind, count, path, tool->bodyPlacement, body->box[0], body->box[1], facets, nullptr) != 1 ||
        !CheckFacetsEncloseVolume(count, facets, body->box[0], body->box[1], 1)) {
        std::free(facets);
        std::free(body);
        return 0;
    }
    body->facets = facets;
    body->count = count;
    tool->body = body;
    return 1;
}

void FreeToolBody(ToolRecord* tool)
{
    if (tool->body == nullptr) return;
    std::free(tool->body->facets);
    std::free(tool->body->turned);
    std::free(tool->body);
    tool->body = nullptr;
}

int UseToolBody(const ToolRecord* tool, int turnForAngleHead)
{
    ToolBody* body = tool->body;
    // A body without facets counts as none and also clears the current body.
    if (body == nullptr || body->count <= 0) {
        ClearCurrentToolBody();
        return 0;
    }
    // The turned copy is used only when it is asked for and the tool direction is tilted;
    // otherwise the facets as read are used, even when the spindle is tilted.
    if (turnForAngleHead && g_ToolDirectionTilted == 1) {
        if (!MakeTurnedBody(body, g_AngleHeadAngles)) {
            ClearCurrentToolBody();
            return 0;
        }
        SetCurrentBody(body->turned, body->count, body->turnedBox);
        return 1;
    }
    SetCurrentBody(body->facets, body->count, body->box);
    return 1;
}

void ClearCurrentToolBody()
{
    // g_ToolBodyBox keeps its last value; only the null pointer and the zero count show that no
    // body is current.
    g_ToolBodyFacets = nullptr;
    g_ToolBodyFacetCount = 0;
}
