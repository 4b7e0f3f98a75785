// Writing STL facets: the program-wide writer state of a work saved as STL and the facet writers
// that go between the head and the trail the save writes: of vertices given as doubles, and of
// vertices placed and rounded beforehand (the mesh export's, which compares vertices as written).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// StlOutputFormat: the "format" field of MeshOutputState.
enum StlOutputFormat { STL_OUT_ASCII = 0, STL_OUT_BINARY = 1, STL_OUT_BINARY_SWAPPED = 2 };

// The writer state of one STL save. The save sets the first seven fields, the mesh export the last
// four at every start; the facet writers read them. One save at a time (the thread that saves).
struct MeshOutputState {
    FILE* stream;            // the open output file
    int format;              // StlOutputFormat
    uint16_t attributeWord;  // written after each binary facet (0)
    int toWorkCoordinates;   // 1: the work origin is subtracted from every vertex
    int rotate;              // 1: then vertices and normals are turned by rotation
    double workOrigin[3];
    double rotation[9];           // the inverse rotation of the active work coordinate system
    double outputRotation[9];     // the work's rotation for the mesh export
    double outputTranslation[3];  // the work's translation for the mesh export
    int outputRotate;             // 1 when outputRotation applies
    int outputTranslate;          // 1 when outputTranslation applies
};
extern MeshOutputState g_MeshOutput;

// Appends one facet with the given normal (vertices placed as the state says, rounded to floats).
// Returns 1, or 0 when a write failed.
int WriteStlFacetWithNormal(const double normal[3], const double v0[3], const double v1[3], const double v2[3]);
// Appends one facet with the normal of its placed vertices and adds 1 to *counter; writes nothing
// for two vertices equal as floats or a zero normal. Returns 1 (also when nothing was written), or 0
// when a write failed.
int WriteStlFacet(uint32_t* counter, const double v0[3], const double v1[3], const double v2[3]);
// Places one vertex as the state says (into work coordinates when asked) and rounds it to floats:
// the vertex as WriteStlPlacedFacet takes it.
void PlaceStlVertex(const double v[3], float out[3]);
// Facets of placed vertices as the file holds them (in the state's format), collected in memory
// before they go to the file in one block: the mesh export fills one per piece of its work, on any
// thread (the facet writers only read the state). bytes holds `used` bytes and room after them.
struct StlFacetBuffer {
    std::vector<char> bytes;
    size_t used = 0;
    uint32_t facets = 0;
};
// Appends one facet of placed vertices with the normal of those vertices and counts it. A facet
// with two equal vertices is left out (its two other edges cancel, so a closed mesh stays closed);
// one whose three vertices lie on a line is written with a zero normal, since leaving it out would
// open its edges.
void AppendStlPlacedFacet(StlFacetBuffer* buffer, const float v0[3], const float v1[3], const float v2[3]);
// AppendStlPlacedFacet straight to the state's stream, adding 1 to *counter for a facet written.
// Returns 1 (also when nothing was written), or 0 when a write failed.
int WriteStlPlacedFacet(uint32_t* counter, const float v0[3], const float v1[3], const float v2[3]);
// 1 when the state's placement into work coordinates mirrors (a rotation of determinant below 0).
int DoesStlPlacementMirror();
