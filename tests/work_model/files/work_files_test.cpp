// The ".DME" reader and writer, the ".DMF" reader and the entry points that choose between them.
#include "work_model/files/work_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "machine_setup/settings/work_settings.h"
#include "platform/os/system_memory.h"
#include "platform/ui/message_box.h"
#include "work_model/matrix.h"
#include "work_model/work_creation.h"
#include "tests/work_model/files/work_file_test_support.h"

namespace {

const double kNoOrigin[3] = {0, 0, 0};
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Sums the end counts of every ray in all three families, counting negative counts as 0. The
// file-size checks use this total.
uint64_t CountEnds(const WorkModel& w)
{
    uint64_t ends = 0;
    const DexelFamily* families[3] = {&w.familyX, &w.familyY, &w.familyZ};
    for (const DexelFamily* f : families)
        for (int d = 0; d < f->rayCount; d++) ends += uint64_t(std::max(f->counts[d], 0));
    return ends;
}

// What every refused load must leave behind: no nodes, and null coordinate, level and Z-count
// arrays.
void ExpectEmptyRecord(const WorkModel& w)
{
    EXPECT_EQ(w.nodeCountX, 0);
    EXPECT_EQ(w.coordinatesX, nullptr);
    EXPECT_EQ(w.levelCountsZ, nullptr);
    EXPECT_EQ(w.familyZ.counts, nullptr);
}

// The 12-byte ".DME" header, or the whole file when it is shorter than 12 bytes.
std::string HeaderOf(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.begin() + std::min<size_t>(12, bytes.size()));
}

TEST(DmeFile, BoxRoundTripKeepsEveryRayAndThePlacement)
{
    TempFolder folder;
    WorkHolder saved, loaded;
    const double box[6] = {0, 0, 0, 100, 100, 50};
    // Nine rotation entries, then the shift (5, 6, 7). The corners expected below match x' = -y +
    // 5, y' = x + 6, z' = z + 7.
    const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
    ASSERT_EQ(CreateBoxWork(&saved.work, box, placement, 1.0), 1);
    DecorateWork(&saved.work);
    const std::string path = folder.File("box.DME");
    ASSERT_EQ(SaveWorkModel(&saved.work, path.c_str(), 0, 0, 0, kIdentity, kNoOrigin), 1);
    const uint64_t rays = uint64_t(saved.work.rayCountX) + saved.work.rayCountY + saved.work.rayCountZ;
    // The expected size is 152 header bytes, plus 4 bytes for each ray's count, plus 13 bytes per
    // end (an 8-byte double, a 1-byte attribute and a 4-byte value).
    EXPECT_EQ(uint64_t(GetFileSizeBytes(path.c_str())), 152 + 4 * rays + 13 * CountEnds(saved.work));
    EXPECT_EQ(HeaderOf(path), "V1.0M       ");
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &loaded.work, path.c_str(), 1.0, 0), 1);
    ExpectSameWork(saved.work, loaded.work);
    // Corners: the material box (0..100, 0..100, 0..50) placed by the 90-degree turn and shift.
    EXPECT_EQ(loaded.work.minCorner[0], -95.0);
    EXPECT_EQ(loaded.work.maxCorner[0], 5.0);
    EXPECT_EQ(loaded.work.minCorner[1], 6.0);
    EXPECT_EQ(loaded.work.maxCorner[1], 106.0);
    EXPECT_EQ(loaded.work.maxCorner[2], 57.0);
    EXPECT_EQ(loaded.work.inverseRotation[3], 1.0);
    EXPECT_EQ(loaded.work.inverseTranslation[0], -5.0);
    // The same content read from memory gives the same work.
    WorkHolder fromMemory;
    // Loading the file's bytes from memory must give the same work as loading the file.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(LoadWorkModelFromBuffer(nullptr, &fromMemory.work, bytes.data(), bytes.size(), WORK_CONTENT_DME, nullptr,
                                      nullptr),
              1);
    ExpectSameWork(saved.work, fromMemory.work);
}

TEST(DmeFile, SizesOfEmptyAndOneRayWorks)
{
    TempFolder folder;
    WorkHolder w;
    const double box[6] = {0, 0, 0, 2, 2, 2};
    // The 0..2 box at pitch 1 has 3 nodes per axis, so 9 rays per family and 27 rays in all. With
    // every count zeroed, the file is 152 + 4 * 27 = 260 bytes.
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 1.0), 1);
    DexelFamily* families[3] = {&w.work.familyX, &w.work.familyY, &w.work.familyZ};
    for (DexelFamily* f : families)
        for (int d = 0; d < f->rayCount; d++) f->counts[d] = 0;
    const std::string path = folder.File("empty.dme");
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), 0, 0, 0, kIdentity, kNoOrigin), 1);
    EXPECT_EQ(GetFileSizeBytes(path.c_str()), 260);
    // Only the count is raised, so whatever two ends ray 4 already holds are written: 260 + 2 * 13
    // = 286 bytes.
    w.work.familyZ.counts[4] = 2;
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), 0, 0, 0, kIdentity, kNoOrigin), 1);
    EXPECT_EQ(GetFileSizeBytes(path.c_str()), 286);
}

TEST(DmeFile, HandMadeFilesLoadAsLaidOut)
{
    WorkHolder w;
    // The same holder is reused for three fixtures, so each load must replace the previous work
    // completely.
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &w.work, FixturePath("old_header.dme").c_str(), 1, 0), 1);
    EXPECT_EQ(w.work.nodeCountX, 2);
    EXPECT_EQ(w.work.hasPlacement, 0);
    EXPECT_EQ(RayEnds(w.work.familyY, 3), (std::vector<double>{0, 1}));
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &w.work, FixturePath("lower_case_header.dme").c_str(), 1, 0), 1);
    EXPECT_EQ(w.work.translation[2], 30.0);
    EXPECT_EQ(w.work.maxCorner[1], 21.0);

    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &w.work, FixturePath("small_v10m.dme").c_str(), 1, 0), 1);
    EXPECT_EQ(w.work.pitch, 0.5);
    EXPECT_EQ(w.work.originZ, 3.0);
    EXPECT_EQ(RayEnds(w.work.familyZ, 4), (std::vector<double>{3.25, 3.75}));
    EXPECT_EQ(RayAttributes(w.work.familyZ, 4), (std::vector<int>{0x10, 0x21}));
    EXPECT_EQ(RayValues(w.work.familyZ, 4), (std::vector<int32_t>{7, -8}));
    EXPECT_EQ(RayEnds(w.work.familyZ, 0), (std::vector<double>{3.0, 3.5}));  // raised to the grid
    EXPECT_EQ(RayEnds(w.work.familyZ, 8), (std::vector<double>{3.5, 4.0}));  // lowered to the grid
    // Corners come from the ends before clamping.
    EXPECT_EQ(w.work.minCorner[2], 2.5);
    EXPECT_EQ(w.work.maxCorner[2], 4.5);
    // This ray has 10 ends, and the reading pointer must differ from the ray's own slots at ends +
    // 5 * capacity, so its ends are kept elsewhere.
    ASSERT_EQ(w.work.familyY.counts[5], 10);
    double endPair1[2];
    EXPECT_NE(GetDexelEndsForReading(5, w.work.familyY.capacity, w.work.familyY.counts, w.work.familyY.ends, endPair1),
              w.work.familyY.ends + 5 * w.work.familyY.capacity);
    EXPECT_EQ(RayValues(w.work.familyY, 5)[9], 109);
    EXPECT_EQ(w.work.familyX.counts[3], 0);  // a negative count reads as an empty ray
    // No X-ray material: the start values, boxed by BoundTransformedGrid.
    EXPECT_EQ(w.work.minCorner[0], -99999999999.0);
    EXPECT_EQ(w.work.maxCorner[0], 99999999999.0);
}

// Each fixture breaks a different rule: count, order, NaN, count limit, truncation, node count,
// grid size, or a ".DMF" layout. Every one must give WORK_FILE_DATA_ERROR and an empty record.
TEST(DmeFile, BrokenFilesAreRefusedWithAnEmptyRecord)
{
    const char* names[] = {
        "bad_odd_count.dme", "bad_descending_ends.dme", "bad_nan_end.dme",   "bad_count_above_limit.dme",
        "bad_truncated.dme", "bad_negative_nodes.dme",  "bad_huge_grid.dme", "bad_flat.dmf",
        "bad_short.dmf"};
    for (const char* name : names) {
        WorkHolder w;
        EXPECT_EQ(LoadWorkModelIdentity(nullptr, &w.work, FixturePath(name).c_str(), 1, 0), WORK_FILE_DATA_ERROR)
            << name;
        ExpectEmptyRecord(w.work);
    }
}

// Every length from 0 bytes up to one byte short is refused. Since the holder is reused, each
// failure must also clear whatever the previous attempt left. Only the full length loads.
TEST(DmeFile, EveryShorterPrefixIsRefused)
{
    const std::vector<uint8_t> bytes = ReadBytes(FixturePath("small_v10m.dme"));
    ASSERT_GT(bytes.size(), 152u);
    WorkHolder w;
    for (size_t size = 0; size < bytes.size(); size++) {
        EXPECT_EQ(LoadWorkModelFromBuffer(nullptr, &w.work, bytes.data(), size, WORK_CONTENT_DME, nullptr, nullptr),
                  WORK_FILE_DATA_ERROR)
            << size;
        ExpectEmptyRecord(w.work);
    }
    EXPECT_EQ(LoadWorkModelFromBuffer(nullptr, &w.work, bytes.data(), bytes.size(), WORK_CONTENT_DME, nullptr, nullptr),
              1);
}

TEST(DmeFile, MemoryLimitRefusesLargeGrids)
{
    // A 1000-byte limit is below what even this small grid needs. Passing 0 afterwards drops the
    // test limit; the DMF test below expects the limit then to equal the physical memory.
    SetWorkFileMemoryLimitForTest(1000);
    WorkHolder w;
    EXPECT_EQ(LoadWorkModelIdentity(nullptr, &w.work, FixturePath("small_v10m.dme").c_str(), 1, 0),
              WORK_GRID_OVER_MEMORY);
    SetWorkFileMemoryLimitForTest(0);
    ExpectEmptyRecord(w.work);
}

// The uniform height file with its cell and row counts replaced: a few hundred bytes asking for any grid.
std::vector<uint8_t> UniformDmfWithNodes(int32_t cellsX, int32_t rows)
{
    std::vector<uint8_t> bytes = ReadBytes(FixturePath("uniform.dmf"));
    std::memcpy(&bytes[112], &cellsX, 4);
    std::memcpy(&bytes[116], &rows, 4);
    return bytes;
}

TEST(DmfFile, GridBeyondTheMemoryIsRefusedBeforeAllocating)
{
    ASSERT_GT(GetPhysicalMemoryBytes(), 0u);
    EXPECT_EQ(GetWorkMemoryLimit(), GetPhysicalMemoryBytes());
    // 6000 x 6000 nodes take about 3.9 GB: refused at once on a machine of 1 GB, with a message.
    SetWorkFileMemoryLimitForTest(1u << 30);
    ClearShownMessageBoxes();
    const std::vector<uint8_t> big = UniformDmfWithNodes(6000, 6000);
    WorkHolder w;
    EXPECT_EQ(LoadWorkModelFromBuffer(nullptr, &w.work, big.data(), big.size(), WORK_CONTENT_DMF, nullptr, nullptr),
              WORK_GRID_OVER_MEMORY);
    ExpectEmptyRecord(w.work);
    ShownMessageBox shown;
    // The newest message box must name the grid that was asked for.
    ASSERT_EQ(GetShownMessageBox(CountShownMessageBoxes() - 1, &shown), 1);
    EXPECT_NE(std::strstr(shown.text, "6000 x 6000 x 4"), nullptr) << shown.text;
    // A box work asked for by the settings is refused the same way.
    const double box[6] = {0, 0, 0, 6000, 6000, 3};
    EXPECT_EQ(CreateBoxWorkIdentity(&w.work, box, 1.0), WORK_GRID_OVER_MEMORY);
    ExpectEmptyRecord(w.work);
    SetWorkFileMemoryLimitForTest(0);
    // On the real machine: enough undo levels of a 16000 x 16000 grid pass any physical memory.
    const int32_t nodes[3] = {16000, 16000, 4};
    // The estimate for a single undo level. With floor(memory / perLevel) + 1 levels, the total is
    // always above the physical memory. For example, memory 10 and perLevel 3 give 4 levels,
    // needing 12.
    const uint64_t perLevel = EstimateWorkMemoryBytes(nodes, 1);
    const int32_t most[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
    // With the largest node counts and 1000 levels, the product must stop at UINT64_MAX rather
    // than wrap to a small number that would pass.
    EXPECT_EQ(EstimateWorkMemoryBytes(most, 1000), UINT64_MAX);  // saturates, never wraps
    WorkHolder huge;
    huge.work.undoLevels = int(GetPhysicalMemoryBytes() / perLevel) + 1;
    const std::vector<uint8_t> bigger = UniformDmfWithNodes(16000, 16000);
    EXPECT_EQ(
        LoadWorkModelFromBuffer(nullptr, &huge.work, bigger.data(), bigger.size(), WORK_CONTENT_DMF, nullptr, nullptr),
        WORK_GRID_OVER_MEMORY);
    ExpectEmptyRecord(huge.work);
    // The original file still loads.
    const std::vector<uint8_t> small = UniformDmfWithNodes(4, 3);
    EXPECT_EQ(LoadWorkModelFromBuffer(nullptr, &w.work, small.data(), small.size(), WORK_CONTENT_DMF, nullptr, nullptr),
              1);
}

TEST(WorkFilePaths, UnknownEndingsAndMissingFiles)
{
    TempFolder folder;
    WorkHolder w;
    const std::string text = folder.File("work.txt");
    WriteBytes(text, ReadBytes(FixturePath("small_v10m.dme")));
    // The content is a valid ".DME", but the ".txt" ending is unknown, so the load is refused. A
    // missing file under a known ending gives WORK_FILE_OPEN_FAILED instead.
    EXPECT_EQ(LoadWorkModelIdentity(nullptr, &w.work, text.c_str(), 1, 0), WORK_FILE_DATA_ERROR);
    ExpectEmptyRecord(w.work);
    EXPECT_EQ(LoadWorkModelIdentity(nullptr, &w.work, folder.File("none.DME").c_str(), 1, 0), WORK_FILE_OPEN_FAILED);
    ExpectEmptyRecord(w.work);
    // The ending is compared without regard to case.
    const std::string mixed = folder.File("work.DmE");
    WriteBytes(mixed, ReadBytes(FixturePath("small_v10m.dme")));
    EXPECT_EQ(LoadWorkModelIdentity(nullptr, &w.work, mixed.c_str(), 1, 0), 1);
    // Saving under an unknown ending writes nothing and says so.
    const std::string out = folder.File("out.dmx");
    // The unknown ending is refused before any file is created.
    EXPECT_EQ(SaveWorkModel(&w.work, out.c_str(), 0, 0, 0, kIdentity, kNoOrigin), WORK_FILE_DATA_ERROR);
    EXPECT_EQ(DoesFileExist(out.c_str()), 0);
}

TEST(DmeFile, FailedSaveKeepsTheEarlierFile)
{
    TempFolder folder;
    WorkHolder w, empty;
    const double box[6] = {0, 0, 0, 3, 3, 3};
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 1.0), 1);
    const std::string path = folder.File("keep.dme");
    WriteBytes(path, {1, 2, 3});
    // Nothing to save: refused, the earlier file untouched.
    EXPECT_EQ(SaveWorkModel(&empty.work, path.c_str(), 0, 0, 0, kIdentity, kNoOrigin), WORK_FILE_DATA_ERROR);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    // A folder that cannot exist (its parent is a file): reported, nothing written.
    const std::string impossible = path + "/inner.dme";
    EXPECT_EQ(SaveWorkModel(&w.work, impossible.c_str(), 0, 0, 0, kIdentity, kNoOrigin), WORK_FILE_WRITE_FAILED);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    // A successful save replaces it and leaves no temporary file beside it.
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), 0, 0, 0, kIdentity, kNoOrigin), 1);
    EXPECT_EQ(HeaderOf(path), "V1.0M       ");
    // Only "keep.dme" may remain in the folder, so any temporary file used for the save must be
    // gone.
    EXPECT_EQ(std::system(("test $(ls -A '" + folder.path + "' | wc -l) -eq 1").c_str()), 0);
}

// The ".DME" layout written plainly, ray by ray, to compare the writer's bytes with.
void AppendFamilyPlainly(const DexelFamily& f, std::vector<uint8_t>* out)
{
    auto append = [out](const void* data, size_t n) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + n);
    };
    for (int d = 0; d < f.rayCount; d++) {
        append(&f.counts[d], 4);
        if (f.counts[d] <= 0) continue;
        const std::vector<double> ends = RayEnds(f, d);
        const std::vector<int> attributes = RayAttributes(f, d);
        const std::vector<int32_t> values = RayValues(f, d);
        append(ends.data(), ends.size() * 8);
        for (int a : attributes) out->push_back(uint8_t(a));
        append(values.data(), values.size() * 4);
    }
}

// A work of about 11 MB as ".DME": several of the writer's blocks, with long rays (hundreds of ends,
// kept outside the slots) spread so that some meet the blocks' edges.
void MakeLargeWork(WorkModel* work)
{
    const double box[6] = {0, 0, 0, 500, 500, 100};
    ASSERT_EQ(CreateBoxWorkIdentity(work, box, 1.0), 1);
    DecorateWork(work);
    std::vector<double> ends;
    std::vector<uint8_t> attributes;
    std::vector<int32_t> values;
    // The 40 Z-rays get n = 2 * (50 + 37k) ascending ends, spread over 0..100: 100 ends for k = 0,
    // 2986 for k = 39.
    for (int k = 0; k < 40; k++) {
        const int n = 2 * (50 + 37 * k);
        ends.resize(size_t(n));
        attributes.resize(size_t(n));
        values.resize(size_t(n));
        for (int e = 0; e < n; e++) {
            ends[size_t(e)] = 100.0 * e / n;
            attributes[size_t(e)] = uint8_t(e * 7 + k);
            values[size_t(e)] = e * 1000 + k;
        }
        // The multipliers scatter the rays over the grid; the modulo keeps each index below the
        // node count.
        const int i = (k * 131 + 17) % work->nodeCountX, j = (k * 211 + 5) % work->nodeCountY;
        ASSERT_EQ(StoreDexelOfFamily(work, 2, i, j, ends.data(), attributes.data(), values.data(), n), 1);
    }
}

TEST(DmeFile, LargeSaveWritesTheLayoutAndLoadsBack)
{
    TempFolder folder;
    WorkHolder saved;
    MakeLargeWork(&saved.work);
    const std::string path = folder.File("large.dme");
    ASSERT_EQ(SaveWorkModel(&saved.work, path.c_str(), 0, 0, 0, kIdentity, kNoOrigin), 1);
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_GT(file.size(), size_t(10) << 20);
    // The same bytes as a plain encoding after the 152-byte header, and as the content made in memory.
    std::vector<uint8_t> plain(file.begin(), file.begin() + 152);
    AppendFamilyPlainly(saved.work.familyZ, &plain);
    AppendFamilyPlainly(saved.work.familyY, &plain);
    AppendFamilyPlainly(saved.work.familyX, &plain);
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing two 11 MB vectors.
    EXPECT_TRUE(plain == file);
    std::vector<uint8_t> content;
    ASSERT_EQ(SerializeWorkModelDme(&saved.work, 0, 0, kIdentity, kNoOrigin, &content), 1);
    EXPECT_TRUE(content == file);
    // Read back from the file (in read-ahead blocks) and from memory: the same rays.
    WorkHolder loaded, fromMemory;
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &loaded.work, path.c_str(), 1.0, 0), 1);
    ExpectSameWork(saved.work, loaded.work);
    ASSERT_EQ(LoadWorkModelFromBuffer(nullptr, &fromMemory.work, file.data(), file.size(), WORK_CONTENT_DME, nullptr,
                                      nullptr),
              1);
    ExpectSameWork(saved.work, fromMemory.work);
}

TEST(DmeFile, WriteFailingPartWayKeepsTheEarlierFile)
{
    TempFolder folder;
    WorkHolder w;
    MakeLargeWork(&w.work);
    const std::string path = folder.File("keep.dme");
    WriteBytes(path, {1, 2, 3});
    // Files may grow to 6 MB only: the save's writes fail part way (with an error, not the signal).
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // SIGXFSZ is ignored, so writing past the limit makes the write return an error instead of
    // ending the process. No ASSERT stands between setting and restoring the limit, so both the
    // limit and the handler are always restored.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // 6 MiB is well below the roughly 11 MB the save needs, so the writes fail part way through.
    limited.rlim_cur = rlim_t(6) << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int result = SaveWorkModel(&w.work, path.c_str(), 0, 0, 0, kIdentity, kNoOrigin);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, WORK_FILE_WRITE_FAILED);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    // The failed save must leave neither a partial file nor a temporary one beside "keep.dme".
    EXPECT_EQ(std::system(("test $(ls -A '" + folder.path + "' | wc -l) -eq 1").c_str()), 0);
}

TEST(DmfFile, UniformHeightFillsTheWholeGrid)
{
    WorkHolder w;
    // The fixture has 4 x 3 x 4 nodes from (10, 20, 2). The expected ends 10..13, 20..22 and 2..5
    // correspond to a pitch of 1, with every column full to height 5.
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &w.work, FixturePath("uniform.dmf").c_str(), 1, 0), 1);
    EXPECT_EQ(w.work.nodeCountX, 4);
    EXPECT_EQ(w.work.nodeCountY, 3);
    EXPECT_EQ(w.work.nodeCountZ, 4);
    EXPECT_EQ(w.work.originX, 10.0);
    EXPECT_EQ(w.work.originY, 20.0);
    EXPECT_EQ(w.work.originZ, 2.0);
    // 4 x 3 nodes give 12 Z-rays, and each one must hold the same interval, attributes and values.
    for (int d = 0; d < 12; d++) {
        EXPECT_EQ(RayEnds(w.work.familyZ, d), (std::vector<double>{2, 5}));
        EXPECT_EQ(RayAttributes(w.work.familyZ, d), (std::vector<int>{0, 0x31}));
        EXPECT_EQ(RayValues(w.work.familyZ, d), (std::vector<int32_t>{0, 77}));
    }
    for (int d = 0; d < w.work.rayCountY; d++) EXPECT_EQ(RayEnds(w.work.familyY, d), (std::vector<double>{20, 22}));
    for (int d = 0; d < w.work.rayCountX; d++) EXPECT_EQ(RayEnds(w.work.familyX, d), (std::vector<double>{10, 13}));
    EXPECT_EQ(w.work.minCorner[2], 2.0);
    EXPECT_EQ(w.work.maxCorner[0], 13.0);
    EXPECT_EQ(w.work.maxCorner[2], 5.0);
}

TEST(DmfFile, ColourModesGiveTheSameRaysAndTheirValues)
{
    const char* names[] = {"colour0.dmf", "colour1.dmf", "colour2.dmf"};
    for (int mode = 0; mode < 3; mode++) {
        WorkHolder w;
        ASSERT_EQ(LoadWorkModelIdentity(nullptr, &w.work, FixturePath(names[mode]).c_str(), 1, 0), 1);
        // Matrix not the identity: origin from m3, m7.
        EXPECT_EQ(w.work.originX, -1.0);
        EXPECT_EQ(w.work.originY, -2.0);
        EXPECT_EQ(w.work.nodeCountZ, 4);
        EXPECT_EQ(RayEnds(w.work.familyZ, 2), (std::vector<double>{0, 3}));
        EXPECT_EQ(RayAttributes(w.work.familyZ, 2), (std::vector<int>{0, 0}));
        // Only colour mode 2 carries values into the ends; modes 0 and 1 give 0.
        const int32_t expected = mode == 2 ? 13 : 0;
        EXPECT_EQ(RayValues(w.work.familyZ, 2), (std::vector<int32_t>{0, expected}));
        if (mode == 2) {
            EXPECT_EQ(RayValues(w.work.familyZ, 5)[1], -16);
        }
        // X-rays j + k * 2 (rows 1 2 3 and 3 2 1 over x = -1, 0, 1).
        EXPECT_EQ(RayEnds(w.work.familyX, 0 + 0 * 2), (std::vector<double>{-1, 1}));
        EXPECT_EQ(RayEnds(w.work.familyX, 0 + 2 * 2), (std::vector<double>{0, 1}));
        // At x = 1 the interval has zero length (1, 1) but is still stored as two ends.
        EXPECT_EQ(RayEnds(w.work.familyX, 0 + 3 * 2), (std::vector<double>{1, 1}));
        EXPECT_EQ(RayEnds(w.work.familyX, 1 + 2 * 2), (std::vector<double>{-1, 0}));
        // Y-rays k + i * 4: x0's profile 1, 3 over y = -2, -1 at z = 2.
        EXPECT_EQ(RayEnds(w.work.familyY, 2 + 0 * 4), (std::vector<double>{-1.5, -1}));
        // The second value is read straight from the ray's own slots at ray * capacity + 1.
        EXPECT_EQ(w.work.familyY.values[(2 + 0 * 4) * w.work.familyY.capacity + 1], 0);
    }
}

TEST(DmfFile, ScaledIntegerHeightsUseFloatPrecision)
{
    WorkHolder w;
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &w.work, FixturePath("scaled.dmf").c_str(), 1, 0), 1);
    // Ends are stored at float precision, so 3 * 0.1 rounded through a float differs from the
    // double origin. The node count is ceil(3.7 / 0.5) + 1 = ceil(7.4) + 1 = 9.
    const double baseFloat = double(float(3 * 0.1));
    EXPECT_EQ(w.work.originZ, 3 * 0.1);  // the double product
    EXPECT_EQ(w.work.nodeCountZ, 9);     // ceil((4 - 0.3f) / 0.5) + 1
    EXPECT_EQ(RayEnds(w.work.familyZ, 0), (std::vector<double>{baseFloat, double(float(30 * 0.1))}));
    EXPECT_EQ(RayEnds(w.work.familyZ, 3), (std::vector<double>{baseFloat, 4.0}));
    EXPECT_EQ(w.work.minCorner[2], baseFloat);
    EXPECT_EQ(w.work.maxCorner[2], 4.0);
}

TEST(DmfFile, CellBelowTheBaseLeavesAnEmptyColumn)
{
    WorkHolder w;
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &w.work, FixturePath("below_base.dmf").c_str(), 1, 0), 1);
    // A cell below the base gives an empty Z-ray, with a count of 0.
    EXPECT_EQ(w.work.familyZ.counts[1], 0);
    EXPECT_EQ(RayEnds(w.work.familyZ, 0), (std::vector<double>{2, 4}));
    // X-ray of row y0 at z = 2: the profile 4, 1 falls through the level at x = 2/3.
    const std::vector<double> ends = RayEnds(w.work.familyX, 0 + 0 * 2);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], 0.0);
    // With the profile going from 4 down to 1 across the cell, level 2 is crossed at (4 - 2) / (4
    // - 1) = 2/3. The ratio is not exact in binary, hence EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(ends[1], 2.0 / 3.0);
}

}  // namespace
