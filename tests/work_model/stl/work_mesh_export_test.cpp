// The work mesh export and the STL save: uncut boxes, works cut by boxes and balls and arbitrary
// rays (closed meshes, the rays' volume), the cell loops and edge crossings, the boundary
// rectangles, facets without area, re-import, the three output formats, an outside STL tool's view
// of the output, and a failed save keeping the earlier file.
#include "work_model/stl/work_mesh_export.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "platform/os/files.h"
#include "platform/os/thread_pool.h"
#include "work_model/stl/stl_work.h"
#include "work_model/stl/stl_writer.h"
#include "work_model/work_creation.h"
#include "work_model/files/work_files.h"
#include "tests/work_model/files/work_file_test_support.h"
#include "tests/work_model/work_surface_test_support.h"

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kNoOrigin[3] = {0, 0, 0};

struct ExportResult {
    int saved;
    std::vector<MeshTriangle> mesh;
    uint32_t headerCount;
};

ExportResult SaveAndRead(const WorkModel* work, const std::string& path, int format)
{
    ExportResult r;
    r.saved = SaveWorkModel(work, path.c_str(), format, 0, 0, kIdentity, kNoOrigin);
    r.headerCount = uint32_t(CountStlFacets(DetectStlKind(path.c_str()), path.c_str()));
    EXPECT_TRUE(ReadMesh(path, &r.mesh));
    return r;
}

// A box work cut by random boxes (corners on node planes when snap is set) and balls.
void CutRandomly(WorkModel* work, unsigned seed, int boxes, int balls, bool snap)
{
    std::mt19937 random(seed);
    const double size[3] = {work->coordinatesX[work->nodeCountX - 1], work->coordinatesY[work->nodeCountY - 1],
                            work->coordinatesZ[work->nodeCountZ - 1]};
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (int b = 0; b < boxes; b++) {
        double lo[3], hi[3];
        for (int k = 0; k < 3; k++) {
            lo[k] = uniform(0.15 * size[k], 0.7 * size[k]);
            hi[k] = lo[k] + uniform(0.1 * size[k], 0.5 * size[k]);
            if (k == 2) hi[k] = size[k] + 1;  // open to the top
            if (snap) {
                lo[k] = std::floor(lo[k] / work->pitch) * work->pitch;
                hi[k] = std::ceil(hi[k] / work->pitch) * work->pitch;
            }
        }
        CutBox(work, lo, hi);
    }
    for (int b = 0; b < balls; b++) {
        const double centre[3] = {uniform(0.2, 0.8) * size[0], uniform(0.2, 0.8) * size[1],
                                  uniform(0.5, 1.1) * size[2]};
        CutBall(work, centre, uniform(0.1, 0.3) * size[0]);
    }
}

void ExpectNormalsOutward(const std::vector<MeshTriangle>& mesh, const double lo[3], const double hi[3])
{
    for (const MeshTriangle& t : mesh) {
        int axis = 0;
        for (int k = 1; k < 3; k++)
            if (std::fabs(t.normal[k]) > std::fabs(t.normal[axis])) axis = k;
        const double side = t.v[0][axis] == hi[axis] ? 1.0 : t.v[0][axis] == lo[axis] ? -1.0 : 0.0;
        EXPECT_EQ(t.normal[axis], side);
    }
}

TEST(WorkMeshExport, UncutBoxGivesTwelveOutwardFacets)
{
    TempFolder folder;
    WorkHolder w;
    const double box[6] = {0, 0, 0, 10, 8, 5};
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 0.5), 1);
    const ExportResult r = SaveAndRead(&w.work, folder.File("box.stl"), STL_OUT_BINARY);
    ASSERT_EQ(r.saved, 1);
    EXPECT_EQ(r.headerCount, 12u);
    ASSERT_EQ(r.mesh.size(), 12u);
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 8, 5};
    ExpectNormalsOutward(r.mesh, lo, hi);
    EXPECT_DOUBLE_EQ(MeasureSignedVolume(r.mesh), 400.0);
    EXPECT_EQ(CountUnmatchedEdges(r.mesh), 0);
    EXPECT_EQ(g_MeshOutput.outputRotate, 0);
    EXPECT_EQ(g_MeshOutput.outputTranslate, 0);
}

TEST(WorkMeshExport, PlacementMovesAndTurnsEveryPoint)
{
    TempFolder folder;
    WorkHolder shifted, turned;
    const double box[6] = {0, 0, 0, 4, 3, 2};
    const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
    ASSERT_EQ(CreateBoxWork(&shifted.work, box, shift, 1.0), 1);
    ExportResult r = SaveAndRead(&shifted.work, folder.File("shifted.stl"), STL_OUT_ASCII);
    ASSERT_EQ(r.mesh.size(), 12u);
    EXPECT_EQ(g_MeshOutput.outputRotate, 0);
    EXPECT_EQ(g_MeshOutput.outputTranslate, 1);
    const double lo[3] = {10, 20, 30}, hi[3] = {14, 23, 32};
    ExpectNormalsOutward(r.mesh, lo, hi);
    // A quarter turn about Z: machine = work x R + t, so work X runs along machine Y.
    const double turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(CreateBoxWork(&turned.work, box, turn, 1.0), 1);
    const double cut[3] = {2.5, -1, 1.5}, cutHi[3] = {5, 4, 3};
    CutBox(&turned.work, cut, cutHi);  // a step: x > 2.5, z > 1.5 removed
    r = SaveAndRead(&turned.work, folder.File("turned.stl"), STL_OUT_ASCII);
    EXPECT_EQ(g_MeshOutput.outputRotate, 1);
    EXPECT_EQ(CountUnmatchedEdges(r.mesh), 0);
    // The step's inner corner lies inside a cell, which knows only where its edges cross the
    // surface: the corner is cut off by a chamfer of legs 0.5 along the work's 3 mm.
    EXPECT_NEAR(MeasureSignedVolume(r.mesh), 4 * 3 * 2 - 1.5 * 3 * 0.5 + 0.5 * 0.5 / 2 * 3, 1e-4);
    for (const MeshTriangle& t : r.mesh) {
        for (const auto& v : t.v) {
            EXPECT_GE(v[0], -3 - 1e-6);  // machine x = -work y
            EXPECT_LE(v[0], 1e-6);
            EXPECT_GE(v[1], -1e-6);  // machine y = work x
            EXPECT_LE(v[1], 4 + 1e-6);
        }
    }
}

TEST(WorkMeshExport, CutWorksGiveClosedMeshesOfTheRaysVolume)
{
    TempFolder folder;
    struct Case {
        unsigned seed;
        int boxes, balls;
        bool snap;
    };
    const Case cases[] = {{1, 5, 0, false}, {2, 5, 0, true}, {3, 0, 5, false},
                          {4, 3, 3, false}, {5, 4, 4, true}, {6, 6, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        WorkHolder w;
        const double box[6] = {0, 0, 0, 20, 18, 12};
        ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 0.5), 1);
        CutRandomly(&w.work, c.seed, c.boxes, c.balls, c.snap);
        const ExportResult r = SaveAndRead(&w.work, folder.File("cut.stl"), STL_OUT_BINARY);
        ASSERT_EQ(r.saved, 1);
        EXPECT_EQ(r.headerCount, r.mesh.size());
        int overused = 0;
        EXPECT_EQ(CountUnmatchedEdges(r.mesh, &overused), 0);
        EXPECT_EQ(overused, 0);
        // A wall on a node plane leaves the rays on it in material, which the sum counts for half a
        // cell beyond the wall.
        const double rays = MeasureRayVolume(&w.work);
        EXPECT_NEAR(MeasureSignedVolume(r.mesh), rays, (c.snap ? 0.04 : 0.01) * rays);
    }
}

// Rays of every family set apart from the others, ends on quarter cells (so on nodes often), some
// beyond the grid: no work a cut makes, but the mesh must close all the same, in any placement.
TEST(WorkMeshExport, ArbitraryRaysGiveClosedMeshes)
{
    TempFolder folder;
    const double mirror[9] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    const double origin[3] = {1, 2, 3};
    for (unsigned seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        WorkHolder w;
        const double box[6] = {0, 0, 0, double(1 + random() % 4), double(1 + random() % 4), double(1 + random() % 4)};
        if (seed % 4 == 0) {
            const double turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
            ASSERT_EQ(CreateBoxWork(&w.work, box, turn, 1.0), 1);
        } else {
            ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 1.0), 1);
        }
        for (int axis = 0; axis < 3; axis++) {
            DexelFamily* f = axis == 0 ? &w.work.familyX : axis == 1 ? &w.work.familyY : &w.work.familyZ;
            for (int d = 0; d < f->rayCount; d++) {
                std::vector<double> ends;
                double at = -0.5;
                for (int e = int(2 * (random() % 4)); e > 0; e--) ends.push_back(at += 0.25 * (random() % 9));
                if (random() % 3 == 0) ends = {0.0, box[3 + axis]};
                const std::vector<uint8_t> attributes(ends.size(), 0);
                const std::vector<int32_t> values(ends.size(), 0);
                StoreDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, ends.data(), attributes.data(),
                           values.data(), int(ends.size()));
            }
        }
        // Work coordinates through a mirroring frame every third time: the facets turn round too.
        const bool mirrored = seed % 3 == 0;
        const std::string path = folder.File("rays.stl");
        ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), STL_OUT_BINARY, mirrored ? 1 : 0, mirrored ? 1 : 0,
                                mirrored ? mirror : kIdentity, mirrored ? origin : kNoOrigin),
                  1);
        std::vector<MeshTriangle> mesh;
        ASSERT_TRUE(ReadMesh(path, &mesh));
        EXPECT_EQ(CountUnmatchedEdges(mesh), 0);
        EXPECT_GE(MeasureSignedVolume(mesh), 0.0);
    }
}

TEST(WorkMeshExport, EveryCellLoopTakesEachCrossedEdgeOnce)
{
    // Each corner state, with the material on the crossed edges short (alternating faces stay apart)
    // and long (they join).
    for (double share : {0.2, 0.8}) {
        for (unsigned inside = 0; inside < 256; inside++) {
            SCOPED_TRACE(std::to_string(inside) + " share " + std::to_string(share));
            double fraction[CELL_LOOP_EDGES];
            int crossed = 0;
            for (int e = 0; e < CELL_LOOP_EDGES; e++) {
                fraction[e] = share;
                const int axis = e / 4, r = e % 4;
                const int lower = ((r & 1) << ((axis + 1) % 3)) | ((r >> 1) << ((axis + 2) % 3));
                crossed += ((inside >> lower) & 1) != ((inside >> (lower | (1 << axis))) & 1);
            }
            int edges[CELL_LOOP_EDGES], lengths[CELL_LOOP_EDGES];
            const int loops = TraceCellLoops(inside, fraction, edges, lengths);
            int total = 0, seen = 0;
            for (int l = 0; l < loops; l++) {
                EXPECT_GE(lengths[l], 3);
                total += lengths[l];
            }
            ASSERT_EQ(total, crossed);
            for (int i = 0; i < total; i++) seen |= 1 << edges[i];
            EXPECT_EQ(__builtin_popcount(unsigned(seen)), crossed);
        }
    }
    // Two opposite corners of the lower face (z 0) in material: apart they give two triangles, joined
    // one hexagon-like loop through the face.
    double apart[CELL_LOOP_EDGES], joined[CELL_LOOP_EDGES];
    for (int e = 0; e < CELL_LOOP_EDGES; e++) {
        apart[e] = 0.3;
        joined[e] = 0.7;
    }
    int edges[CELL_LOOP_EDGES], lengths[CELL_LOOP_EDGES];
    EXPECT_EQ(TraceCellLoops(0x09, apart, edges, lengths), 2);
    EXPECT_EQ(TraceCellLoops(0x09, joined, edges, lengths), 1);
}

TEST(WorkMeshExport, EdgeCrossingsCloseGapsAndFollowTheStates)
{
    WorkHolder w;
    const double box[6] = {0, 0, 0, 4, 1, 1};
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 1.0), 1);
    DexelFamily* f = &w.work.familyX;
    auto store = [&](std::vector<double> ends) {
        const std::vector<uint8_t> attributes(ends.size(), 0);
        const std::vector<int32_t> values(ends.size(), 0);
        StoreDexel(0, f->capacity, f->counts, f->ends, f->attributes, f->values, ends.data(), attributes.data(),
                   values.data(), int(ends.size()));
    };
    const int node[3] = {1, 0, 0};  // the edge x 1 to 2 of the X-ray at y 0, z 0
    store({0, 1.25, 1.5, 1.75});
    EXPECT_EQ(FindEdgeCrossing(&w.work, 0, node, true), 1.75);  // the last exit: the gap is closed
    store({1.25, 1.5, 1.75, 4});
    EXPECT_EQ(FindEdgeCrossing(&w.work, 0, node, false), 1.25);  // the first entry
    store({0, 4});
    EXPECT_EQ(FindEdgeCrossing(&w.work, 0, node, true), 2.0);  // full: at the node called empty
    store({});
    EXPECT_EQ(FindEdgeCrossing(&w.work, 0, node, true), 1.0);  // empty: at the node called full
    store({0, 1});
    EXPECT_EQ(FindEdgeCrossing(&w.work, 0, node, true), 1.0);  // an exit on the node
    const double ends[4] = {0, 1, 2, 2};
    EXPECT_TRUE(DoesRayHold(ends, 4, 1.0));
    EXPECT_TRUE(DoesRayHold(ends, 4, 2.0));
    EXPECT_FALSE(DoesRayHold(ends, 4, 1.5));
    EXPECT_FALSE(DoesRayHold(ends, 4, -0.5));
}

TEST(WorkMeshExport, PocketOpeningIsFramedByMergedRectangles)
{
    TempFolder folder;
    WorkHolder w;
    const double box[6] = {0, 0, 0, 10, 10, 6};
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 1.0), 1);
    const double lo[3] = {3.5, 3.5, 2.5}, hi[3] = {6.5, 6.5, 7};
    CutBox(&w.work, lo, hi);
    const ExportResult r = SaveAndRead(&w.work, folder.File("pocket.stl"), STL_OUT_ASCII);
    ASSERT_EQ(r.saved, 1);
    EXPECT_EQ(CountUnmatchedEdges(r.mesh), 0);
    // The pocket's edges lie inside cells, which cut them off by chamfers of legs 0.5.
    const double volume = MeasureSignedVolume(r.mesh);
    EXPECT_GT(volume, 600 - 3 * 3 * 3.5);
    EXPECT_LT(volume, 600 - 3 * 3 * 3.5 + (4 * 3 + 4 * 3.5) * 0.125);
    // The top face (z = 6): the squares whose four corners reach it (all but the 4 x 4 squares
    // around the opening) as four merged rectangles (rows 0-2, then left, right and the middle
    // above the opening), each with the nodes along the opening that the squares around it share;
    // those squares close the rest up to the opening's edge.
    int mergedFacets = 0;
    double topArea = 0;
    for (const MeshTriangle& t : r.mesh) {
        if (t.v[0][2] != 6 || t.v[1][2] != 6 || t.v[2][2] != 6) continue;
        const double area = 0.5 * std::fabs((t.v[1][0] - t.v[0][0]) * (t.v[2][1] - t.v[0][1]) -
                                            (t.v[2][0] - t.v[0][0]) * (t.v[1][1] - t.v[0][1]));
        mergedFacets += area > 1;  // a square's facets are at most one square
        topArea += area;
        EXPECT_EQ(t.normal[2], 1.0);
    }
    EXPECT_GE(mergedFacets, 8);
    EXPECT_LE(mergedFacets, 8 + 2 * 16);
    // The opening's corners lie inside cells: each is cut off by a chamfer of legs 0.5.
    EXPECT_NEAR(topArea, 100 - 9 + 4 * 0.125, 1e-9);
}

TEST(WorkMeshExport, FacetsWithoutAreaKeepTheMeshClosed)
{
    std::memset(&g_MeshOutput, 0, sizeof g_MeshOutput);
    FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    g_MeshOutput.stream = sink;
    g_MeshOutput.format = STL_OUT_BINARY;
    uint32_t facets = 0;
    // Two vertices equal as floats: left out and not counted (its other two edges cancel).
    float p[3], q[3], r[3];
    const double a[3] = {1, 0, 0.5}, b[3] = {1 + 1e-12, 0, 0.5}, c[3] = {2, 1, 0.5};
    PlaceStlVertex(a, p);
    PlaceStlVertex(b, q);
    PlaceStlVertex(c, r);
    EXPECT_EQ(WriteStlPlacedFacet(&facets, p, q, r), 1);
    EXPECT_EQ(facets, 0u);
    EXPECT_EQ(std::ftell(sink), 0);
    // Three vertices on a line: written with a zero normal, since its edges are the mesh's.
    const double m[3] = {1.5, 0.5, 0.5};
    PlaceStlVertex(m, q);
    EXPECT_EQ(WriteStlPlacedFacet(&facets, p, q, r), 1);
    EXPECT_EQ(facets, 1u);
    float record[12];
    std::rewind(sink);
    ASSERT_EQ(std::fread(record, sizeof(float), 12, sink), 12u);
    EXPECT_EQ(record[0], 0.0f);
    EXPECT_EQ(record[1], 0.0f);
    EXPECT_EQ(record[2], 0.0f);
    std::fclose(sink);
    g_MeshOutput.stream = nullptr;
    // Text keeps six decimals: vertices that print alike are one vertex.
    g_MeshOutput.format = STL_OUT_ASCII;
    const double near1[3] = {1.0000001, 2, 3}, near2[3] = {1.0000002, 2, 3};
    PlaceStlVertex(near1, p);
    PlaceStlVertex(near2, q);
    EXPECT_EQ(p[0], q[0]);
    EXPECT_EQ(p[0], 1.0f);
}

TEST(StlWorkSave, EveryFormatRoundTripsThroughTheReader)
{
    TempFolder folder;
    WorkHolder w;
    const double box[6] = {0, 0, 0, 12, 10, 8};
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 0.5), 1);
    CutRandomly(&w.work, 11, 2, 2, false);
    struct Format {
        int format, kind;
        const char* name;
    };
    const Format formats[] = {{STL_OUT_ASCII, STL_ASCII, "a.stl"},
                              {STL_OUT_BINARY, STL_BINARY_LE, "b.STL"},
                              {STL_OUT_BINARY_SWAPPED, STL_BINARY_BE, "c.Stl"}};
    std::vector<MeshTriangle> first;
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string path = folder.File(f.name);
        const ExportResult r = SaveAndRead(&w.work, path, f.format);
        ASSERT_EQ(r.saved, 1);
        EXPECT_EQ(DetectStlKind(path.c_str()), f.kind);
        EXPECT_EQ(r.headerCount, r.mesh.size());
        if (f.format != STL_OUT_ASCII) {
            EXPECT_EQ(GetFileSizeBytes(path.c_str()), int64_t(84 + 50 * r.mesh.size()));
        }
        if (first.empty()) {
            first = r.mesh;
            continue;
        }
        // The same vertices in every format (text keeps the float's six decimals).
        ASSERT_EQ(r.mesh.size(), first.size());
        for (size_t t = 0; t < first.size(); t++)
            for (int k = 0; k < 9; k++) ASSERT_NEAR(r.mesh[t].v[k / 3][k % 3], first[t].v[k / 3][k % 3], 1e-5);
    }
}

// A cut work whose surface has cells for several batches of the export's pieces (over 80,000 facets).
void MakeWorkOfManyBatches(WorkHolder* w)
{
    const double box[6] = {0, 0, 0, 40, 36, 10};
    ASSERT_EQ(CreateBoxWorkIdentity(&w->work, box, 0.2), 1);
    CutRandomly(&w->work, 77, 3, 12, false);
}

// The cells are written in pieces on the pool and a batch at a time: a work with cells for several
// batches gives the same bytes in every format on one worker and on many, in a turned placement too.
TEST(StlWorkSave, FilesAreTheSameForAnyNumberOfWorkers)
{
    TempFolder folder;
    WorkHolder w;
    MakeWorkOfManyBatches(&w);
    if (HasFatalFailure()) return;
    const double turn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const double origin[3] = {-3.25, 1.5, -0.125};
    const int setting = GetPoolThreadSetting();
    uint32_t facets = 0;
    for (int format : {STL_OUT_ASCII, STL_OUT_BINARY, STL_OUT_BINARY_SWAPPED}) {
        for (int placed = 0; placed < 2; placed++) {
            SCOPED_TRACE("format " + std::to_string(format) + (placed ? ", placed" : ""));
            std::vector<uint8_t> bytes[2];
            for (int run = 0; run < 2; run++) {
                SetPoolThreadSetting(run == 0 ? 1 : 4);
                const std::string path = folder.File("w" + std::to_string(run) + ".stl");
                ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), format, placed, placed, turn, origin), 1);
                bytes[run] = ReadBytes(path);
            }
            ASSERT_FALSE(bytes[0].empty());
            EXPECT_TRUE(bytes[0] == bytes[1]);
            if (format == STL_OUT_BINARY && !placed) std::memcpy(&facets, bytes[0].data() + 80, 4);
        }
    }
    SetPoolThreadSetting(setting);
    // Enough cells for several batches of pieces.
    EXPECT_GT(facets, 80000u);
}

TEST(StlWorkSave, ReimportGivesTheSameRaysWithinOneCell)
{
    TempFolder folder;
    WorkHolder w;
    const double box[6] = {0, 0, 0, 16, 14, 10};
    const double pitch = 0.5;
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, pitch), 1);
    CutRandomly(&w.work, 21, 3, 3, false);
    const std::string path = folder.File("again.stl");
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), STL_OUT_BINARY, 0, 0, kIdentity, kNoOrigin), 1);
    WorkHolder again;
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &again.work, path.c_str(), pitch, 0), 1);
    ASSERT_EQ(again.work.nodeCountX, w.work.nodeCountX);
    ASSERT_EQ(again.work.nodeCountY, w.work.nodeCountY);
    ASSERT_EQ(again.work.nodeCountZ, w.work.nodeCountZ);
    ASSERT_EQ(again.work.originX, w.work.originX);
    const DexelFamily* families[3][2] = {{&w.work.familyX, &again.work.familyX},
                                         {&w.work.familyY, &again.work.familyY},
                                         {&w.work.familyZ, &again.work.familyZ}};
    int differing = 0, rays = 0;
    for (const auto& pair : families) {
        for (int d = 0; d < pair[0]->rayCount; d++, rays++) {
            const std::vector<double> a = RayEnds(*pair[0], d), b = RayEnds(*pair[1], d);
            bool same = a.size() == b.size();
            for (size_t e = 0; same && e < a.size(); e++) same = std::fabs(a[e] - b[e]) <= pitch;
            if (!same) differing++;
        }
    }
    // Rays that graze the surface exactly may come back split or merged; every other ray matches.
    EXPECT_LE(differing, rays / 200) << differing << " of " << rays;
}

TEST(StlWorkSave, OutsideToolFindsAClosedOrientedMesh)
{
    if (std::system("command -v admesh >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed (scripts/setup.sh installs it)";
    TempFolder folder;
    const double box[6] = {0, 0, 0, 12, 10, 8};
    // A pocket and a ball apart from it; then random boxes and balls, whose material may hang on by
    // necks thinner than a cell, which the nodes cannot see: a piece may come loose there.
    WorkHolder apart, random;
    ASSERT_EQ(CreateBoxWorkIdentity(&apart.work, box, 0.5), 1);
    const double lo[3] = {2.2, 2.3, 4.2}, hi[3] = {5.3, 6.1, 9};
    CutBox(&apart.work, lo, hi);
    const double centre[3] = {8.6, 6.3, 8.1};
    CutBall(&apart.work, centre, 2.3);
    ASSERT_EQ(CreateBoxWorkIdentity(&random.work, box, 0.5), 1);
    CutRandomly(&random.work, 31, 3, 3, false);
    for (const WorkModel* work : {&apart.work, &random.work}) {
        for (int format : {STL_OUT_ASCII, STL_OUT_BINARY}) {
            SCOPED_TRACE(std::to_string(format) + (work == &apart.work ? " apart" : " random"));
            const std::string path = folder.File("cut" + std::to_string(format) + ".stl");
            const ExportResult r = SaveAndRead(work, path, format);
            ASSERT_EQ(r.saved, 1);
            const AdmeshFigures f = CheckWithAdmesh(path);
            EXPECT_EQ(f.facets, double(r.mesh.size()));
            EXPECT_EQ(f.openFacets, 0.0);
            if (work == &apart.work) {
                EXPECT_EQ(f.parts, 1.0);
            }
            EXPECT_EQ(f.degenerate, 0.0);
            EXPECT_EQ(f.reversed, 0.0);
            EXPECT_EQ(f.backwards, 0.0);
            EXPECT_EQ(f.normalsFixed, 0.0);
            EXPECT_NEAR(f.volume, MeasureSignedVolume(r.mesh), 1e-3 * MeasureSignedVolume(r.mesh));
        }
    }
}

// Restores the file size limit and the signal it raises when the test ends.
struct FileSizeLimit {
    rlimit saved;
    void (*savedHandler)(int);
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }
};

TEST(StlWorkSave, FailedSaveKeepsTheEarlierFile)
{
    TempFolder folder;
    WorkHolder w;
    const double box[6] = {0, 0, 0, 12, 10, 8};
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 0.5), 1);
    CutRandomly(&w.work, 41, 2, 2, false);
    const std::string path = folder.File("keep.stl");
    ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), "earlier", 7), 1);
    // A disk that fills up part way: the export fails, the earlier file stays, no scrap is left.
    {
        FileSizeLimit limit(4096);
        EXPECT_EQ(SaveWorkModel(&w.work, path.c_str(), STL_OUT_ASCII, 0, 0, kIdentity, kNoOrigin),
                  WORK_FILE_WRITE_FAILED);
    }
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path.c_str(), &text));
    EXPECT_EQ(text, "earlier");
    EXPECT_EQ(std::system(("test $(ls -A '" + folder.path + "' | wc -l) -eq 1").c_str()), 0);
    // The same where the disk fills up while the walk over the grid still has many batches of cells to
    // hand over: on one worker and with the walk on a thread of its own, the export gives up (and
    // ends) without writing the rest.
    {
        WorkHolder large;
        MakeWorkOfManyBatches(&large);
        if (HasFatalFailure()) return;
        const int setting = GetPoolThreadSetting();
        for (int workers : {1, 4}) {
            SCOPED_TRACE(workers);
            SetPoolThreadSetting(workers);
            FileSizeLimit limit(1 << 20);
            EXPECT_EQ(SaveWorkModel(&large.work, path.c_str(), STL_OUT_ASCII, 0, 0, kIdentity, kNoOrigin),
                      WORK_FILE_WRITE_FAILED);
        }
        SetPoolThreadSetting(setting);
        ASSERT_TRUE(ReadWholeFile(path.c_str(), &text));
        EXPECT_EQ(text, "earlier");
        EXPECT_EQ(std::system(("test $(ls -A '" + folder.path + "' | wc -l) -eq 1").c_str()), 0);
    }
    // An unknown format writes nothing either.
    EXPECT_EQ(SaveWorkModel(&w.work, path.c_str(), 7, 0, 0, kIdentity, kNoOrigin), WORK_FILE_WRITE_FAILED);
    ASSERT_TRUE(ReadWholeFile(path.c_str(), &text));
    EXPECT_EQ(text, "earlier");
    // A good save replaces it.
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), STL_OUT_ASCII, 0, 0, kIdentity, kNoOrigin), 1);
    ASSERT_TRUE(ReadWholeFile(path.c_str(), &text));
    EXPECT_EQ(text.compare(0, 6, "solid\n"), 0);
    EXPECT_EQ(text.substr(text.size() - 9), "endsolid\n");
}

TEST(StlWorkSave, WorkCoordinatesShiftTheWrittenVertices)
{
    TempFolder folder;
    WorkHolder w;
    const double box[6] = {0, 0, 0, 4, 3, 2};
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 1.0), 1);
    const double origin[3] = {1, 2, 3};
    const std::string path = folder.File("work.stl");
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), STL_OUT_BINARY, 1, 0, kIdentity, origin), 1);
    std::vector<MeshTriangle> mesh;
    ASSERT_TRUE(ReadMesh(path, &mesh));
    const double lo[3] = {-1, -2, -3}, hi[3] = {3, 1, -1};
    ExpectNormalsOutward(mesh, lo, hi);
    // Not asked: machine coordinates.
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), STL_OUT_BINARY, 0, 0, kIdentity, origin), 1);
    ASSERT_TRUE(ReadMesh(path, &mesh));
    const double machineLo[3] = {0, 0, 0}, machineHi[3] = {4, 3, 2};
    ExpectNormalsOutward(mesh, machineLo, machineHi);
}

}  // namespace
