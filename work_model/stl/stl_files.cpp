// The detection of an STL file's kind, its facet count and the three readers: facets with their box,
// an imported tool body turned for the angle head, and the box of all vertices for sizing a work.
#include "work_model/stl/stl_files.h"

#include <cstring>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/termination.h"
#include "work_model/geometry.h"
#include "work_model/stl/stl_import_placement.h"
#include "work_model/stl/stl_load_reports.h"
#include "work_model/stl/stl_text_check.h"

namespace {

// DETECT_BYTES is the head read for detection; "facet" is sought at each start below
// FACET_TEXT_POSITIONS where five bytes remain.
enum { DETECT_BYTES = 256, FACET_TEXT_POSITIONS = 250 };

bool HoldsFacetText(const uint8_t* bytes, size_t size)
{
    static const char word[] = "facet";
    for (size_t start = 0; start < FACET_TEXT_POSITIONS && start + 5 <= size; start++) {
        size_t i = 0;
        while (i < 5 && (bytes[start + i] | 0x20) == word[i]) i++;
        if (i == 5) return true;
    }
    return false;
}

bool IsBinaryKind(int kind) { return kind == STL_BINARY_LE || kind == STL_BINARY_BE; }

// A normal with a component of magnitude exactly 1 loses its other components.
void TidyNormal(double n[3])
{
    for (int k = 0; k < 3; k++) {
        // Only an exact ±1 triggers: (0.2, 1, 0.1) becomes (0, 1, 0), while 0.9999 leaves the
        // normal as it is.
        if (n[k] == 1.0 || n[k] == -1.0) {
            n[(k + 1) % 3] = 0.0;
            n[(k + 2) % 3] = 0.0;
        }
    }
}

void StartBox(double minOut[3], double maxOut[3], double start)
{
    for (int k = 0; k < 3; k++) {
        minOut[k] = start;
        // Max starts at -start so the first vertex taken sets both bounds; with no vertex, min
        // stays above max.
        maxOut[k] = -start;
    }
}

void TakeIntoBox(const double* v, double minOut[3], double maxOut[3])
{
    for (int k = 0; k < 3; k++) {
        if (v[k] < minOut[k]) minOut[k] = v[k];
        if (v[k] > maxOut[k]) maxOut[k] = v[k];
    }
}

// Turns a point for the angle head: by A about X, else by B about Y (nothing when both are 0),
// then by C about Z.
void TurnForAngleHead(const double angles[3], double p[3])
{
    // When A and B are both 0, this return also skips the C turn.
    if (angles[0] == 0.0 && angles[1] == 0.0) return;
    if (angles[0] != 0.0)
        RotatePoint2D(angles[0], p[1], p[2], &p[1], &p[2]);
    else
        RotatePoint2D(angles[1], p[2], p[0], &p[2], &p[0]);
    if (angles[2] != 0.0) RotatePoint2D(angles[2], p[0], p[1], &p[0], &p[1]);
}

// A binary facet as ReadStlFacets stores it: vertices moved by offset, a zero normal recomputed
// from the file's vertices, the normal tidied.
void TakeBinaryFacet(const float values[12], const double offset[3], FacetVertices* facet)
{
    // values[0..2] are the stored normal and values[3..11] the vertices; offset[i % 3] adds x, y,
    // z in turn.
    for (int i = 0; i < 9; i++) facet->vertices[i] = double(values[3 + i]) + offset[i % 3];
    if (values[0] == 0.0f && values[1] == 0.0f && values[2] == 0.0f) {
        double a[3], b[3];
        for (int k = 0; k < 3; k++) {
            // Edges come from the unshifted vertices, where the offset would cancel anyway; the
            // subtraction is done in float before widening.
            a[k] = double(values[6 + k] - values[3 + k]);
            b[k] = double(values[9 + k] - values[3 + k]);
        }
        ComputeCrossProduct(a, b, facet->normal);
        const double length = GetVectorLength(facet->normal);
        // A facet without area gives a zero cross product, which is left as (0, 0, 0) instead of
        // being divided by zero.
        if (length > 0.0)
            for (int k = 0; k < 3; k++) facet->normal[k] /= length;
    } else {
        for (int k = 0; k < 3; k++) facet->normal[k] = values[k];
    }
    TidyNormal(facet->normal);
}

int ReadBinaryFacets(int kind, int count, const char* path, const double offset[3], FacetVertices* facets)
{
    uint32_t n;
    FILE* stream = OpenStlBinary(path, kind, &n);
    if (!stream) return STL_DATA_ERROR;
    // The header count must equal the caller's count exactly; on a mismatch the loop reads
    // nothing, but the stream is still closed.
    int result = count >= 0 && n == uint32_t(count) ? 1 : STL_DATA_ERROR;
    float values[12];
    for (uint32_t f = 0; result == 1 && f < n; f++) {
        if (!ReadStlBinaryRecord(stream, kind, values))
            result = STL_DATA_ERROR;
        else
            TakeBinaryFacet(values, offset, &facets[f]);
    }
    std::fclose(stream);
    return result;
}

// Text facets: facet f takes the "facet" normal and up to three vertices; "endfacet" moves on.
int ReadTextFacets(int count, const char* path, const double offset[3], FacetVertices* facets)
{
    FILE* stream = OpenFile(path, "rb");
    if (!stream) return STL_DATA_ERROR;
    char line[STL_LINE_BYTES];
    int f = 0, k = 0, position;
    while (ReadStlLine(stream, line) >= 0) {
        const int keyword = ClassifyStlLine(line, &position);
        // Lines after "endsolid" are never read.
        if (keyword == STL_LINE_ENDSOLID) break;
        // f advances only at "endfacet", and writes are guarded by f < count, so surplus facets
        // are counted but not stored; the final f == count check turns a surplus or shortfall into
        // STL_DATA_ERROR.
        if (keyword == STL_LINE_ENDFACET) {
            f++;
            k = 0;
        } else if (keyword == STL_LINE_OUTER) {
            k = 0;
        } else if (f < count && keyword == STL_LINE_FACET) {
            ScanStlLineNumbers(line, position, facets[f].normal);
            TidyNormal(facets[f].normal);
        } else if (f < count && keyword == STL_LINE_VERTEX && k < 3) {
            double* v = facets[f].vertices + 3 * k++;
            ScanStlLineNumbers(line, position, v);
            for (int a = 0; a < 3; a++) v[a] += offset[a];
        }
    }
    std::fclose(stream);
    return f == count ? 1 : STL_DATA_ERROR;
}

}  // namespace

int DetectStlKind(const char* path)
{
    FILE* stream = OpenFile(path, "rb");
    if (!stream) return STL_NONE;
    uint8_t bytes[DETECT_BYTES];
    const size_t got = std::fread(bytes, 1, sizeof bytes, stream);
    std::fclose(stream);
    const int64_t size = GetFileSizeBytes(MakeNativePath(path).c_str());
    if (size <= 0) return STL_NONE;
    // The record count that fits the size: 584 bytes gives (584 - 84) / 50 = 10, and a partial
    // trailing record is dropped by the integer division.
    const uint32_t expected = size >= STL_HEADER_BYTES ? uint32_t((size - STL_HEADER_BYTES) / STL_RECORD_BYTES) : 0;
    // A file too short to hold the count has none: only the text test applies.
    uint32_t count = 0, reversed = 0;
    const bool hasCount = got >= STL_HEADER_BYTES;
    if (hasCount) {
        // The count is tested as stored and then byte-reversed; whichever equals the size-derived
        // count decides the order, the stored one first.
        std::memcpy(&count, bytes + 80, 4);
        reversed = count;
        SwapBytes32Array(&reversed, 1);
        if (count == expected) return STL_BINARY_LE;
        if (reversed == expected) return STL_BINARY_BE;
    }
    // An exact binary size match wins over the text test.
    if (HoldsFacetText(bytes, got)) return STL_ASCII;
    // As a last resort, a nonzero count not above what the size can hold, such as 10 in a file
    // with room for 12, is taken as little-endian binary.
    if (hasCount && count != 0 && expected != 0 && count <= expected) return STL_BINARY_LE;
    return STL_NONE;
}

int CountStlFacets(int kind, const char* path)
{
    if (IsBinaryKind(kind)) {
        uint32_t n;
        FILE* stream = OpenStlBinary(path, kind, &n);
        if (!stream) return STL_DATA_ERROR;
        std::fclose(stream);
        // The result is an int that also carries negative error codes, so counts above INT32_MAX
        // are refused.
        return n > uint32_t(INT32_MAX) ? STL_DATA_ERROR : int(n);
    }
    if (kind != STL_ASCII) return 0;
    // The text is checked whole here, before any facet of it is read.
    return CheckStlText(path, 0, nullptr, nullptr);
}

int ReadStlFacets(int kind, int count, const char* path, const double offset[3], double minOut[3], double maxOut[3],
                  FacetVertices* facets)
{
    if (kind != STL_ASCII && !IsBinaryKind(kind)) return 1;
    StartBox(minOut, maxOut, 1e11);
    const int result = kind == STL_ASCII ? ReadTextFacets(count, path, offset, facets)
                                         : ReadBinaryFacets(kind, count, path, offset, facets);
    if (result != 1) return result;
    for (int f = 0; f < count; f++)
        for (int v = 0; v < 3; v++) TakeIntoBox(facets[f].vertices + 3 * v, minOut, maxOut);
    return 1;
}

int ReadStlToolShape(int kind, int count, const char* path, const double offset[3], double minOut[3], double maxOut[3],
                     FacetVertices* facets, const double* angleHeadAngles)
{
    const int result = ReadStlFacets(kind, count, path, offset, minOut, maxOut, facets);
    // Returns untouched on failure, without angles, or for a kind ReadStlFacets skipped (it
    // returned 1 there without reading).
    if (result != 1 || !angleHeadAngles || (kind != STL_ASCII && !IsBinaryKind(kind))) return result;
    TurnFacetsForAngleHead(count, facets, angleHeadAngles, minOut, maxOut);
    return 1;
}

void TurnFacetsForAngleHead(int count, FacetVertices* facets, const double angleHeadAngles[3], double minOut[3],
                            double maxOut[3])
{
    // The box is rebuilt because the turned vertices no longer fit the box taken when reading.
    StartBox(minOut, maxOut, 1e11);
    for (int f = 0; f < count; f++) {
        // The normal gets the same turn about the origin, so it stays perpendicular to its turned
        // facet.
        TurnForAngleHead(angleHeadAngles, facets[f].normal);
        for (int v = 0; v < 3; v++) {
            TurnForAngleHead(angleHeadAngles, facets[f].vertices + 3 * v);
            TakeIntoBox(facets[f].vertices + 3 * v, minOut, maxOut);
        }
    }
}

int CheckFacetsEncloseVolume(int count, const FacetVertices* facets, const double boxMin[3], const double boxMax[3],
                             int solid)
{
    bool deep = count > 0;
    // With solid, a box flat along any axis fails before any facet is looked at.
    for (int k = 0; k < 3 && deep && solid; k++) deep = boxMax[k] > boxMin[k];
    for (int f = 0; f < count && deep; f++) {
        const double* v = facets[f].vertices;
        double a[3], b[3], cross[3];
        SubtractVectors(v + 3, v, a);
        SubtractVectors(v + 6, v, b);
        ComputeCrossProduct(a, b, cross);
        // An exact zero test: the first facet whose edges are not parallel ends the check with 1.
        if (cross[0] != 0.0 || cross[1] != 0.0 || cross[2] != 0.0) return 1;
    }
    // With solid, a flat box and facets without area are both reported as enclosing no volume;
    // each reason is given in English and Japanese.
    NoteStlFault(count == 0 ? "the file holds no facet"
                 : solid    ? "the facets enclose no volume"
                            : "no facet has an area",
                 count == 0 ? "面がありません"
                 : solid    ? "面が体積を囲んでいません"
                            : "面積のある面がありません");
    return 0;
}

int ReadStlVertices(int kind, const char* path, double maxOut[3], double minOut[3])
{
    if (kind != STL_ASCII && !IsBinaryKind(kind)) return 1;
    if (kind == STL_ASCII) {
        // The text is checked whole, its box taken on the way.
        const int checked = CheckStlText(path, 1, minOut, maxOut);
        // CheckStlText's facet count (0 or more) becomes 1, and its negative errors pass through.
        return checked >= 0 ? 1 : checked;
    }
    StartBox(minOut, maxOut, 9999999.0);
    StlFacetReader reader;
    if (OpenStlFacetReader(&reader, kind, path) != 1) return STL_DATA_ERROR;
    // The scale and mirror option is read once, before the loop.
    const int scaled = IsImportScaleMirrorOn();
    int result;
    double normal[3], vertices[9];
    while ((result = ReadNextStlFacet(&reader, normal, vertices)) == 1) {
        // Checked before each facet's vertices are taken, so an aborted read leaves a partial box.
        if (GetTerminationSignal() != 0) {
            result = STL_ABORTED;
            break;
        }
        for (int v = 0; v < 3; v++) {
            if (scaled) ApplyImportScaleMirror(vertices + 3 * v);
            TakeIntoBox(vertices + 3 * v, minOut, maxOut);
        }
        if (kind != STL_ASCII) PumpDuringStlWork();
    }
    CloseStlFacetReader(&reader);
    // ReadNextStlFacet's 0 (a normal end) becomes 1; STL_DATA_ERROR and STL_ABORTED pass through.
    return result == 0 ? 1 : result;
}
