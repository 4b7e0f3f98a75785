// Feeds arbitrary rays to the work surface: a small grid whose rays take sorted ends from the input
// (on quarter cells, so that ends fall on nodes often), then the mesh export and the cell walk of the
// view. The exported mesh, read back, must be closed and consistently oriented (every edge used as
// often in one direction as in the other), in any placement and either file kind; every cell of the
// view's walk must stay within its segment limits and every loop must close or be given up, and the
// walk over the cells ray ends touch must give exactly what the walk over every cell gives.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "fuzz/fuzz_input_file.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/stl/stl_files.h"
#include "work_model/stl/stl_writer.h"
#include "work_model/work_creation.h"
#include "work_model/files/work_files.h"
#include "work_model/stl/work_mesh_export.h"
#include "work_model/work_surface.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at;
    int Next() { return at < size ? data[at++] : 0; }
};

void FillFamily(WorkModel* work, int axis, Input* in)
{
    DexelFamily* f = axis == 0 ? &work->familyX : axis == 1 ? &work->familyY : &work->familyZ;
    const int nodes[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    const double length = work->pitch * (nodes[axis] - 1);
    std::vector<double> ends;
    for (int d = 0; d < f->rayCount; d++) {
        const int byte = in->Next();
        const int count = 2 * (byte % 4);
        ends.clear();
        double at = -work->pitch * 0.5;
        for (int e = 0; e < count; e++) {
            at += 0.25 * work->pitch * (in->Next() % 9);
            ends.push_back(at);
        }
        if (byte & 0x80) ends = {0.0, length};  // much of the grid stays full
        std::vector<uint8_t> attributes(ends.size(), 0);
        std::vector<int32_t> values(ends.size(), 0);
        StoreDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, ends.data(), attributes.data(),
                   values.data(), int(ends.size()));
    }
}

void CheckCell(void*, const int faceFlags[CELL_FACE_COUNT], const FaceSegment* segments, int count)
{
    if (count < 0 || count > CELL_MAX_SEGMENTS) std::abort();
    ChainCellSegments(
        faceFlags, segments, count,
        [](void*, const double(*)[3], const uint8_t*, int points) {
            if (points < 3 || points > CELL_MAX_SEGMENTS + 1) std::abort();
        },
        nullptr);
}

// Every sink call of a walk, flattened (flags, count, segment points, attributes and labels).
void RecordCell(void* context, const int faceFlags[CELL_FACE_COUNT], const FaceSegment* segments, int count)
{
    std::vector<double>* stream = static_cast<std::vector<double>*>(context);
    stream->insert(stream->end(), faceFlags, faceFlags + CELL_FACE_COUNT);
    stream->push_back(count);
    for (int s = 0; s < count; s++) {
        for (int p = 0; p < 2; p++) {
            stream->insert(stream->end(), segments[s].points[p], segments[s].points[p] + 3);
            stream->push_back(segments[s].attributes[p]);
        }
        stream->push_back(segments[s].label);
    }
}

// Reads the saved mesh back and stops unless each edge is used as often in one direction as in the
// other.
void CheckClosedMesh(const char* path)
{
    const int kind = DetectStlKind(path);
    if (kind == STL_NONE) {
        // A work without material: a head and a trail without facets (84 bytes at most).
        FILE* f = std::fopen(path, "rb");
        if (!f || std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) > 84) std::abort();
        std::fclose(f);
        return;
    }
    StlFacetReader reader;
    if (OpenStlFacetReader(&reader, kind, path) != 1) std::abort();
    std::map<std::array<double, 6>, int> balance;
    double normal[3], v[9];
    int read;
    while ((read = ReadNextStlFacet(&reader, normal, v)) == 1) {
        for (int k = 0; k < 3; k++) {
            const double* a = v + 3 * k;
            const double* b = v + 3 * ((k + 1) % 3);
            const std::array<double, 3> pa = {a[0], a[1], a[2]}, pb = {b[0], b[1], b[2]};
            if (pa < pb)
                balance[{pa[0], pa[1], pa[2], pb[0], pb[1], pb[2]}]++;
            else
                balance[{pb[0], pb[1], pb[2], pa[0], pa[1], pa[2]}]--;
        }
    }
    CloseStlFacetReader(&reader);
    if (read != 0) std::abort();
    for (const auto& edge : balance)
        if (edge.second != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareFuzzScratch(".stl");
    Input in = {data, size, 0};
    WorkModel work{};
    work.undoLevels = 1;
    const double box[6] = {0, 0, 0, double(1 + in.Next() % 5), double(1 + in.Next() % 5), double(1 + in.Next() % 5)};
    // Placed as it is, turned a quarter about Z and shifted, or mirrored (a turn of determinant -1).
    const int placement = in.Next() % 3;
    const double turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
    const double mirror[12] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0};
    const int created = placement == 0 ? CreateBoxWorkIdentity(&work, box, 1.0)
                                       : CreateBoxWork(&work, box, placement == 1 ? turn : mirror, 1.0);
    if (created != 1) return 0;
    for (int axis = 0; axis < 3; axis++) FillFamily(&work, axis, &in);
    // Saved in work coordinates through a mirroring frame now and then.
    const int format = in.Next() % 3;
    const bool workFrame = (in.Next() & 1) != 0;
    const double frame[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double origin[3] = {0.5, 1, 2};
    if (SaveWorkModel(&work, g_FuzzScratch.inputPath, format, workFrame ? 1 : 0, workFrame ? 1 : 0,
                      workFrame ? frame : identity, origin) == 1)
        CheckClosedMesh(g_FuzzScratch.inputPath);
    const int lo[3] = {0, 0, 0}, hi[3] = {work.cellCountX, work.cellCountY, work.cellCountZ};
    WalkWorkCells(&work, lo, hi, nullptr, CheckCell, nullptr);
    // The walk over the cells ray ends touch gives what the walk over every cell gives, on a sub-box.
    const int cells[3] = {work.cellCountX, work.cellCountY, work.cellCountZ};
    int subLo[3], subHi[3];
    for (int a = 0; a < 3; a++) {
        subLo[a] = in.Next() % (cells[a] + 1);
        subHi[a] = subLo[a] + 1 + in.Next() % cells[a];
    }
    std::vector<double> dense, sparse;
    WalkWorkCells(&work, subLo, subHi, nullptr, RecordCell, &dense);
    if (WalkWorkCellsSparse(&work, subLo, subHi, nullptr, RecordCell, &sparse) == 1 && dense != sparse) std::abort();
    DestroyWorkModel(&work);
    return 0;
}
