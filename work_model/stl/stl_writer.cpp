// The STL facet writers: vertices placed into work coordinates when asked, rounded to floats and
// written as text lines or as a binary record of either byte order.
#include "work_model/stl/stl_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "work_model/geometry.h"
#include "work_model/stl/six_decimals.h"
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
void PlaceVertices(const double v0[3], const double v1[3], const double v2[3], double placed[9], float rounded[9])
{
    PlacePoint(v0, placed);
    PlacePoint(v1, placed + 3);
    PlacePoint(v2, placed + 6);
    for (int i = 0; i < 9; i++) rounded[i] = float(placed[i]);
}

bool AreEqualFloatPoints(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The most bytes one facet takes: its text with twelve numbers of the longest form "%f" writes.
constexpr size_t kMostFacetBytes = 64 + 12 * SIX_DECIMALS_TEXT_SIZE;

inline char* AppendText(char* out, const char* text, size_t n)
{
    std::memcpy(out, text, n);
    return out + n;
}

// Three numbers separated by blanks, then a line end.
char* AppendThreeNumbers(char* out, double a, double b, double c)
{
    out += FormatSixDecimals(a, out);
    *out++ = ' ';
    out += FormatSixDecimals(b, out);
    *out++ = ' ';
    out += FormatSixDecimals(c, out);
    *out++ = '\n';
    return out;
}

// One facet as the file holds it, at out (at least kMostFacetBytes free): its lines of text, or
// its binary record in the state's byte order. Returns the end of what was written.
char* FormatPlacedFacet(char* out, const double normal[3], const float vertices[9])
{
    if (g_MeshOutput.format == STL_OUT_ASCII) {
        static const char kFacet[] = "  facet normal ";
        static const char kLoop[] = "    outer loop\n";
        static const char kVertex[] = "      vertex ";
        static const char kEnd[] = "    endloop\n  endfacet\n";
        out = AppendText(out, kFacet, sizeof kFacet - 1);
        out = AppendThreeNumbers(out, normal[0], normal[1], normal[2]);
        out = AppendText(out, kLoop, sizeof kLoop - 1);
        for (int v = 0; v < 3; v++) {
            out = AppendText(out, kVertex, sizeof kVertex - 1);
            out = AppendThreeNumbers(out, double(vertices[3 * v]), double(vertices[3 * v + 1]),
                                     double(vertices[3 * v + 2]));
        }
        return AppendText(out, kEnd, sizeof kEnd - 1);
    }
    float values[12];
    for (int k = 0; k < 3; k++) values[k] = float(normal[k]);
    std::memcpy(values + 3, vertices, 9 * sizeof(float));
    if (g_MeshOutput.format == STL_OUT_BINARY_SWAPPED) SwapBytes32Array(values, 12);
    out = AppendText(out, reinterpret_cast<const char*>(values), sizeof values);
    return AppendText(out, reinterpret_cast<const char*>(&g_MeshOutput.attributeWord), 2);
}

int WritePlacedFacet(const double normal[3], const float vertices[9])
{
    FILE* out = g_MeshOutput.stream;
    if (!out) return 0;
    char bytes[kMostFacetBytes];
    const size_t n = size_t(FormatPlacedFacet(bytes, normal, vertices) - bytes);
    return std::fwrite(bytes, 1, n, out) == n;
}

// The normal of placed vertices as written, so that a reader computing it again agrees: zero for
// vertices on a line. False for a facet left out (two vertices equal).
bool FindPlacedFacetNormal(const float v0[3], const float v1[3], const float v2[3], double n[3])
{
    if (AreEqualFloatPoints(v0, v1) || AreEqualFloatPoints(v0, v2) || AreEqualFloatPoints(v1, v2)) return false;
    double a[3], b[3];
    for (int k = 0; k < 3; k++) {
        a[k] = double(v1[k]) - double(v0[k]);
        b[k] = double(v2[k]) - double(v0[k]);
    }
    ComputeCrossProduct(a, b, n);
    const double length = GetVectorLength(n);
    for (int k = 0; k < 3; k++) n[k] = length > 0.0 ? n[k] / length : 0.0;
    return true;
}

inline void CopyVertices(const float v0[3], const float v1[3], const float v2[3], float vertices[9])
{
    std::memcpy(vertices, v0, 3 * sizeof(float));
    std::memcpy(vertices + 3, v1, 3 * sizeof(float));
    std::memcpy(vertices + 6, v2, 3 * sizeof(float));
}

}  // namespace

int WriteStlFacetWithNormal(const double normal[3], const double v0[3], const double v1[3], const double v2[3])
{
    double placed[9];
    float vertices[9];
    PlaceVertices(v0, v1, v2, placed, vertices);
    double n[3] = {normal[0], normal[1], normal[2]};
    if (g_MeshOutput.toWorkCoordinates == 1 && g_MeshOutput.rotate == 1) RotateVector(g_MeshOutput.rotation, n, n);
    return WritePlacedFacet(n, vertices);
}

void PlaceStlVertex(const double v[3], float out[3])
{
    double placed[3];
    PlacePoint(v, placed);
    for (int k = 0; k < 3; k++) {
        out[k] = float(placed[k]);
        // Text keeps six decimals, which below 16 is coarser than a float: take the float that the
        // printed number stands for, so that vertices equal in the file are equal here and the
        // normal is that of the vertices as read back. It prints as the same text again.
        if (g_MeshOutput.format == STL_OUT_ASCII) out[k] = float(ReadSixDecimalsBack(double(out[k])));
    }
}

void AppendStlPlacedFacet(StlFacetBuffer* buffer, const float v0[3], const float v1[3], const float v2[3])
{
    double n[3];
    if (!FindPlacedFacetNormal(v0, v1, v2, n)) return;
    float vertices[9];
    CopyVertices(v0, v1, v2, vertices);
    if (buffer->bytes.size() - buffer->used < kMostFacetBytes)
        buffer->bytes.resize(std::max(2 * buffer->bytes.size(), buffer->used + kMostFacetBytes));
    char* at = buffer->bytes.data() + buffer->used;
    buffer->used += size_t(FormatPlacedFacet(at, n, vertices) - at);
    buffer->facets++;
}

int WriteStlPlacedFacet(uint32_t* counter, const float v0[3], const float v1[3], const float v2[3])
{
    double n[3];
    if (!FindPlacedFacetNormal(v0, v1, v2, n)) return 1;
    float vertices[9];
    CopyVertices(v0, v1, v2, vertices);
    const int ok = WritePlacedFacet(n, vertices);
    if (ok) (*counter)++;
    return ok;
}

int DoesStlPlacementMirror()
{
    if (!g_MeshOutput.toWorkCoordinates || g_MeshOutput.rotate != 1) return 0;
    const double* m = g_MeshOutput.rotation;
    const double det =
        m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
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
