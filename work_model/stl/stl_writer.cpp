// The STL facet writers: vertices placed into work coordinates when asked, rounded to floats and
// written as text lines or as a binary record of either byte order.
#include "work_model/stl/stl_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "work_model/geometry.h"
#include "work_model/stl/stl_files.h"

MeshOutputState g_MeshOutput;

namespace {

// Places v as the writer state says: minus the work origin, then turned, when asked.
void PlacePoint(const double v[3], double out[3])
{
    for (int k = 0; k < 3; k++) out[k] = v[k];
    if (g_MeshOutput.toWorkCoordinates) {
        SubtractVectors(out, g_MeshOutput.workOrigin, out);
        if (g_MeshOutput.rotate == 1) RotateVector(g_MeshOutput.rotation, out, out);
    }
}

// Places the three vertices and rounds them to floats.
void PlaceVertices(const double v0[3], const double v1[3], const double v2[3], double placed[9],
                   float rounded[9])
{
    PlacePoint(v0, placed);
    PlacePoint(v1, placed + 3);
    PlacePoint(v2, placed + 6);
    for (int i = 0; i < 9; i++) rounded[i] = float(placed[i]);
}

bool AreEqualFloatPoints(const float* a, const float* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

int WritePlacedFacet(const double normal[3], const float vertices[9])
{
    FILE* out = g_MeshOutput.stream;
    if (!out) return 0;
    if (g_MeshOutput.format == STL_OUT_ASCII) {
        int ok = std::fprintf(out, "  facet normal %f %f %f\n    outer loop\n", normal[0], normal[1],
                              normal[2]) > 0;
        for (int v = 0; v < 3; v++)
            ok &= std::fprintf(out, "      vertex %f %f %f\n", double(vertices[3 * v]),
                               double(vertices[3 * v + 1]), double(vertices[3 * v + 2])) > 0;
        ok &= std::fputs("    endloop\n  endfacet\n", out) >= 0;
        return ok;
    }
    float values[12];
    for (int k = 0; k < 3; k++) values[k] = float(normal[k]);
    std::memcpy(values + 3, vertices, 9 * sizeof(float));
    if (g_MeshOutput.format == STL_OUT_BINARY_SWAPPED) SwapBytes32Array(values, 12);
    return std::fwrite(values, sizeof(float), 12, out) == 12 &&
           std::fwrite(&g_MeshOutput.attributeWord, 2, 1, out) == 1;
}

}  // namespace

int WriteStlFacetWithNormal(const double normal[3], const double v0[3], const double v1[3],
                            const double v2[3])
{
    double placed[9];
    float vertices[9];
    PlaceVertices(v0, v1, v2, placed, vertices);
    double n[3] = {normal[0], normal[1], normal[2]};
    if (g_MeshOutput.toWorkCoordinates == 1 && g_MeshOutput.rotate == 1)
        RotateVector(g_MeshOutput.rotation, n, n);
    return WritePlacedFacet(n, vertices);
}

void PlaceStlVertex(const double v[3], float out[3])
{
    double placed[3];
    PlacePoint(v, placed);
    for (int k = 0; k < 3; k++) {
        out[k] = float(placed[k]);
        if (g_MeshOutput.format != STL_OUT_ASCII) continue;
        // Text keeps six decimals, which below 16 is coarser than a float: take the float that the
        // printed number stands for, so that vertices equal in the file are equal here and the
        // normal is that of the vertices as read back. It prints as the same text again.
        char text[64];
        std::snprintf(text, sizeof text, "%f", double(out[k]));
        out[k] = float(std::strtod(text, nullptr));
    }
}

int WriteStlPlacedFacet(uint32_t* counter, const float v0[3], const float v1[3], const float v2[3])
{
    if (AreEqualFloatPoints(v0, v1) || AreEqualFloatPoints(v0, v2) || AreEqualFloatPoints(v1, v2))
        return 1;
    float vertices[9];
    std::memcpy(vertices, v0, 3 * sizeof(float));
    std::memcpy(vertices + 3, v1, 3 * sizeof(float));
    std::memcpy(vertices + 6, v2, 3 * sizeof(float));
    // The normal of the vertices as written, so that a reader computing it again agrees.
    double a[3], b[3], n[3];
    for (int k = 0; k < 3; k++) {
        a[k] = double(v1[k]) - double(v0[k]);
        b[k] = double(v2[k]) - double(v0[k]);
    }
    ComputeCrossProduct(a, b, n);
    const double length = GetVectorLength(n);
    for (int k = 0; k < 3; k++) n[k] = length > 0.0 ? n[k] / length : 0.0;
    const int ok = WritePlacedFacet(n, vertices);
    if (ok) (*counter)++;
    return ok;
}

int DoesStlPlacementMirror()
{
    if (!g_MeshOutput.toWorkCoordinates || g_MeshOutput.rotate != 1) return 0;
    const double* m = g_MeshOutput.rotation;
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    return det < 0.0 ? 1 : 0;
}

int WriteStlFacet(uint32_t* counter, const double v0[3], const double v1[3], const double v2[3])
{
    double p[9];
    float vertices[9];
    PlaceVertices(v0, v1, v2, p, vertices);
    if (AreEqualFloatPoints(vertices, vertices + 3) || AreEqualFloatPoints(vertices, vertices + 6) ||
        AreEqualFloatPoints(vertices + 3, vertices + 6))
        return 1;
    // The normal from the placed vertices before their rounding.
    double a[3], b[3], n[3];
    SubtractVectors(p + 3, p, a);
    SubtractVectors(p + 6, p, b);
    ComputeCrossProduct(a, b, n);
    const double length = GetVectorLength(n);
    if (!(length > 0.0)) return 1;
    for (int k = 0; k < 3; k++) n[k] /= length;
    const int ok = WritePlacedFacet(n, vertices);
    if (ok) (*counter)++;
    return ok;
}
