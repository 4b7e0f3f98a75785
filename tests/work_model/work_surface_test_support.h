// Helpers of the surface tests: works cut by boxes and balls ray by ray, STL meshes read back as
// triangles, and the measures of a mesh: signed volume, its edges matched exactly, and what an
// outside STL tool finds in the file.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "work_model/dexel/dexel_intervals.h"
#include "work_model/stl/stl_files.h"
#include "work_model/work_model.h"

// Subtracts [a, b] (along the ray) from every ray of the family for which inside(u, v) gives the
// range, where u, v are the ray's two node coordinates in the family's (axis + 1, axis + 2) order.
template <typename RangeOf>
void CutFamily(WorkModel* work, int axis, RangeOf rangeOf)
{
    DexelFamily* f = axis == 0 ? &work->familyX : axis == 1 ? &work->familyY : &work->familyZ;
    const int nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    const double* coordinates[3] = {work->coordinatesX, work->coordinatesY, work->coordinatesZ};
    const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
    std::vector<double> ends(DEXEL_MAX_ENDS + 2);
    std::vector<uint8_t> attributes(DEXEL_MAX_ENDS + 2);
    std::vector<int32_t> values(DEXEL_MAX_ENDS + 2);
    for (int b = 0; b < nodes[va]; b++) {
        for (int a = 0; a < nodes[ua]; a++) {
            double lo, hi;
            if (!rangeOf(coordinates[ua][a], coordinates[va][b], &lo, &hi)) continue;
            const int d = a + b * nodes[ua];
            int count = 0;
            ReadDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, &count, ends.data(),
                      attributes.data(), values.data());
            SubtractDexelIntervalClearMarks(ends.data(), attributes.data(), values.data(), &count, lo, hi);
            StoreDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, ends.data(), attributes.data(),
                       values.data(), count);
        }
    }
}

// Removes the box lo..hi from all three families. A ray on a side of the box keeps its material
// unless closed is set (then the box's sides are cut too).
inline void CutBox(WorkModel* work, const double lo[3], const double hi[3], bool closed = false)
{
    for (int axis = 0; axis < 3; axis++) {
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        CutFamily(work, axis, [&](double u, double v, double* a, double* b) {
            if (closed ? (u < lo[ua] || u > hi[ua] || v < lo[va] || v > hi[va])
                       : (u <= lo[ua] || u >= hi[ua] || v <= lo[va] || v >= hi[va]))
                return false;
            *a = lo[axis];
            *b = hi[axis];
            return true;
        });
    }
}

// Removes the ball from all three families.
inline void CutBall(WorkModel* work, const double centre[3], double radius)
{
    for (int axis = 0; axis < 3; axis++) {
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        CutFamily(work, axis, [&](double u, double v, double* a, double* b) {
            const double du = u - centre[ua], dv = v - centre[va];
            const double h2 = radius * radius - du * du - dv * dv;
            if (!(h2 > 0)) return false;
            const double h = std::sqrt(h2);
            *a = centre[axis] - h;
            *b = centre[axis] + h;
            return true;
        });
    }
}

// The benchmarks' cut work, on a box X 0 to 100, Y 0 to 100, Z 0 to 30: a stepped pocket and a ring
// of ball dimples around it.
inline void CutSteppedPocketAndDimples(WorkModel* work)
{
    const double pocketLo[3] = {20.05, 20.05, 15.03}, pocketHi[3] = {79.95, 79.95, 31};
    CutBox(work, pocketLo, pocketHi);
    const double stepLo[3] = {35.02, 35.02, 8.04}, stepHi[3] = {64.98, 64.98, 31};
    CutBox(work, stepLo, stepHi);
    for (int i = 0; i < 5; i++) {
        for (int j = 0; j < 5; j++) {
            if (i >= 1 && i <= 3 && j >= 1 && j <= 3) continue;
            const double centre[3] = {6.0 + 22 * i, 6.0 + 22 * j, 32};
            CutBall(work, centre, 4.5);
        }
    }
}

// Material volume from the Z-rays, each ray weighted by the part of its cell-sized column that lies
// inside the grid (half on a side of the grid box, a quarter at its edges).
inline double MeasureRayVolume(const WorkModel* work)
{
    double volume = 0;
    const DexelFamily& f = work->familyZ;
    for (int j = 0; j < work->nodeCountY; j++) {
        for (int i = 0; i < work->nodeCountX; i++) {
            const int d = i + j * work->nodeCountX;
            double endPair1[2];
            const double* e = GetDexelEndsForReading(d, f.capacity, f.counts, f.ends, endPair1);
            double length = 0;
            for (int n = 0; n + 1 < f.counts[d]; n += 2) length += e[n + 1] - e[n];
            const double wi = (i == 0 || i == work->nodeCountX - 1) ? 0.5 : 1.0;
            const double wj = (j == 0 || j == work->nodeCountY - 1) ? 0.5 : 1.0;
            volume += length * wi * wj;
        }
    }
    return volume * work->cellArea;
}

struct MeshTriangle {
    double normal[3];
    double v[3][3];
};

// Reads every facet of an STL file (any kind); false when it cannot be read.
inline bool ReadMesh(const std::string& path, std::vector<MeshTriangle>* out)
{
    out->clear();
    const int kind = DetectStlKind(path.c_str());
    if (kind == STL_NONE) return false;
    StlFacetReader reader;
    if (OpenStlFacetReader(&reader, kind, path.c_str()) != 1) return false;
    MeshTriangle t;
    double vertices[9];
    int r;
    while ((r = ReadNextStlFacet(&reader, t.normal, vertices)) == 1) {
        for (int k = 0; k < 9; k++) t.v[k / 3][k % 3] = vertices[k];
        out->push_back(t);
    }
    CloseStlFacetReader(&reader);
    return r == 0;
}

inline double MeasureSignedVolume(const std::vector<MeshTriangle>& mesh)
{
    double volume = 0;
    for (const MeshTriangle& t : mesh) {
        const double* a = t.v[0];
        const double* b = t.v[1];
        const double* c = t.v[2];
        volume += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                  a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return volume / 6.0;
}

// Edges of a closed, consistently oriented mesh, matched exactly (vertices as written, no edge split
// at a vertex lying on it): the directed edges whose reverse is used a different number of times
// (an open or backwards edge); *overused gets the number of directed edges used more than once.
inline int CountUnmatchedEdges(const std::vector<MeshTriangle>& mesh, int* overused = nullptr)
{
    typedef std::array<double, 6> Edge;
    std::map<Edge, int> uses;
    for (const MeshTriangle& t : mesh) {
        for (int k = 0; k < 3; k++) {
            const double* a = t.v[k];
            const double* b = t.v[(k + 1) % 3];
            uses[Edge{a[0], a[1], a[2], b[0], b[1], b[2]}]++;
        }
    }
    int unmatched = 0, over = 0;
    for (const auto& use : uses) {
        const Edge& e = use.first;
        auto reverse = uses.find(Edge{e[3], e[4], e[5], e[0], e[1], e[2]});
        if (reverse == uses.end() || reverse->second != use.second) unmatched++;
        if (use.second > 1) over++;
    }
    if (overused) *overused = over;
    return unmatched;
}

// What an outside STL tool finds in a file with its exact edge check, its check of the facets'
// orientation and of their normals ("admesh -e -d -v"); every figure -1 when the tool could not run.
struct AdmeshFigures {
    double facets = -1, openFacets = -1, parts = -1, volume = -1, degenerate = -1, reversed = -1, backwards = -1,
           normalsFixed = -1;
};

inline AdmeshFigures CheckWithAdmesh(const std::string& path)
{
    AdmeshFigures f;
    const std::string command = "admesh -e -d -v '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return f;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    if (pclose(pipe) != 0) return f;
    // The figure after the label's colon (the first column: as read, before any repair).
    auto number = [&](const char* label) {
        const size_t at = text.find(label);
        if (at == std::string::npos) return -1.0;
        return std::atof(text.c_str() + text.find(':', at) + 1);
    };
    f.facets = number("Number of facets");
    f.openFacets = number("Total disconnected facets");
    f.parts = number("Number of parts");
    f.volume = number("Volume");
    f.degenerate = number("Degenerate facets");
    f.reversed = number("Facets reversed");
    f.backwards = number("Backwards edges");
    f.normalsFixed = number("Normals fixed");
    return f;
}
