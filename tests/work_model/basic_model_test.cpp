// The basic model on the work's widened grid and the placement file of twelve numbers.
#include "work_model/basic_model.h"

#include <gtest/gtest.h>

#include "tests/work_model/stl/stl_test_support.h"
#include "tests/work_model/files/work_file_test_support.h"
#include "work_model/work_creation.h"
#include "work_model/stl/stl_files.h"
#include "work_model/stl/stl_text_check.h"
#include "work_model/stl/stl_work.h"
#include "work_model/files/work_files.h"

namespace {

// An import frame with the identity matrix and a zero origin, so a part read through it stays in
// machine coordinates.
ImportFrame MachineFrame()
{
    ImportFrame frame = {0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    return frame;
}

TEST(BasicModel, WidenedGridOfTheWork)
{
    WorkHolder work;
    // The work spans x 0..20, y 0..40 and z -10..0 at pitch 2, which gives 11 nodes along x.
    const double box[6] = {0, 0, -10, 20, 40, 0};
    ASSERT_EQ(CreateBoxWorkIdentity(&work.work, box, 2.0), 1);
    ASSERT_EQ(work.work.nodeCountX, 11);
    WorkModel basic{};
    double lo[3], hi[3];
    int mx = 0, my = 0, mz = 0;
    DeriveMarginGrid(&work.work, &basic, lo, hi, &mx, &my, &mz);
    // The grid gains five margin nodes (10 units) on each side of each axis, hence 5 + 5 + 5. x
    // widens to -10..30 with 21 nodes, y to -10..50 with 31, and z to -20..10 with 16.
    EXPECT_EQ(mx + my + mz, 15);
    EXPECT_EQ(basic.nodeCountX, 21);
    EXPECT_EQ(basic.nodeCountY, 31);
    EXPECT_EQ(basic.nodeCountZ, 16);
    EXPECT_EQ(basic.originX, -10);
    EXPECT_EQ(basic.originY, -10);
    EXPECT_EQ(basic.originZ, -20);
    EXPECT_EQ(hi[0], 30);
    EXPECT_EQ(hi[2], 10);
    EXPECT_EQ(basic.pitch, 2.0);
    EXPECT_EQ(basic.undoLevels, 1);
}

TEST(BasicModel, LoadsOnTheWidenedGridClippedAndPlaced)
{
    TempFolder folder;
    WorkHolder work, basic;
    const double box[6] = {0, 0, 0, 10, 10, 10};
    const double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0};
    // The placement moves the work 100 along x, so machine x 100..110 is work x 0..10. Its widened
    // grid at pitch 1 runs from -5 to 15, with 21 nodes along x and a top of 15 along z.
    ASSERT_EQ(CreateBoxWork(&work.work, box, placement, 1.0), 1);
    // A part in machine coordinates, shifted by the work's placement, reaching past the widened grid
    // along +z.
    std::vector<TestFacet> facets;
    const double lo[3] = {102, 3, 2}, hi[3] = {106, 7, 30};
    AddTestBox(&facets, lo, hi);
    const std::string path = folder.File("part.STL");
    ASSERT_TRUE(WriteTestFile(path, MakeTestStlBinary(facets, false)));
    ImportFrame frame = MachineFrame();
    frame.origin[0] = 50;  // the active work coordinate system, used only in work coordinates
    ASSERT_EQ(LoadBasicModelStl(nullptr, &basic.work, path.c_str(), &work.work, &frame), 1);
    EXPECT_EQ(basic.work.nodeCountX, 21);
    EXPECT_EQ(basic.work.blockCount, 1);
    EXPECT_EQ(basic.work.translation[0], 100);
    // The Z-ray at work point (4, 5): node (9, 10) of the widened grid; clipped at the grid top 15.
    EXPECT_EQ(RayEnds(basic.work.familyZ, 9 + 10 * 21), (std::vector<double>{2, 15}));
    // Ray 0 lies at the grid corner (-5, -5), outside the part, so it holds no ends.
    EXPECT_EQ(RayEnds(basic.work.familyZ, 0), std::vector<double>{});
    // The corners carry the placement back: work x 2 plus the translation 100 gives 102, and along
    // z, with no translation, the clipped top 15 stays.
    EXPECT_EQ(basic.work.minCorner[0], 102);
    EXPECT_EQ(basic.work.maxCorner[2], 15);
    // Read in work coordinates by the one-load override: the part is taken as given in the work
    // coordinate system at x 50, so it lies 50 further along x, beyond the grid: no model to paint
    // against, refused with why.
    g_BasicModelPlacementOverride = 1;
    // Cleared first so that the fault text read below is the one this load leaves.
    ClearStlFault();
    ASSERT_EQ(LoadBasicModelStl(nullptr, &basic.work, path.c_str(), &work.work, &frame), STL_DATA_ERROR);
    // The override lasts one load only: it is set back to -1 afterwards, even when the load fails.
    EXPECT_EQ(g_BasicModelPlacementOverride, -1);
    EXPECT_EQ(GetStlFault(1), "the facets enclose no volume within the grid of pitch 1");
    // A refused load leaves the basic model empty rather than keeping the one loaded before.
    EXPECT_EQ(basic.work.nodeCountX, 0);
}

TEST(BasicModel, FailuresLeaveNoModel)
{
    TempFolder folder;
    WorkHolder work, basic;
    const double box[6] = {0, 0, 0, 4, 4, 4};
    ASSERT_EQ(CreateBoxWorkIdentity(&work.work, box, 1.0), 1);
    const ImportFrame frame = MachineFrame();
    // Valid binary STL content under another extension is refused with -20, just like the
    // unreadable text below.
    const std::string notStl = folder.File("part.dme");
    ASSERT_TRUE(WriteTestFile(notStl, MakeTestStlBinary({}, false)));
    EXPECT_EQ(LoadBasicModelStl(nullptr, &basic.work, notStl.c_str(), &work.work, &frame), -20);
    EXPECT_EQ(basic.work.nodeCountX, 0);
    const std::string garbage = folder.File("garbage.stl");
    ASSERT_TRUE(WriteTestFile(garbage, "no solid here"));
    EXPECT_EQ(LoadBasicModelStl(nullptr, &basic.work, garbage.c_str(), &work.work, &frame), -20);
    EXPECT_EQ(basic.work.nodeCountX, 0);
    g_BasicModelPlacementOverride = 0;
    // A missing file fails the same way, and the override set to 0 is still used up.
    EXPECT_EQ(LoadBasicModelStl(nullptr, &basic.work, folder.File("missing.stl").c_str(), &work.work, &frame), -20);
    EXPECT_EQ(g_BasicModelPlacementOverride, -1);
}

TEST(PlacementFile, TwelveNumbersReplaceThePlacement)
{
    TempFolder folder;
    const std::string path = folder.File("matrix.txt");
    // Padding, an exponent, a plus sign and trailing zeros all read as plain numbers, one per
    // line.
    ASSERT_TRUE(WriteTestFile(path, "1.000000\n0\n0\n0\n  1\n0\n0\n0\n1e0\n10\n+20\n30.5\n"));
    double placement[12] = {0};
    ReadPlacementMatrixFile(placement, path.c_str());
    const double expected[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30.5};
    for (int k = 0; k < 12; k++) EXPECT_EQ(placement[k], expected[k]) << k;
    // Missing lines and text keep their values; an unnamed or missing file changes nothing.
    const std::string shortFile = folder.File("short.txt");
    // The first entry reads 2, the second is text and keeps 9, the third is a hundred sevens, and
    // the rest are missing.
    ASSERT_TRUE(WriteTestFile(shortFile, "2\nabc\n" + std::string(100, '7') + "\n"));
    double kept[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    ReadPlacementMatrixFile(kept, shortFile.c_str());
    EXPECT_EQ(kept[0], 2);
    EXPECT_EQ(kept[1], 9);
    // The hundred-digit entry is taken in full as one large number, not cut to fewer digits.
    EXPECT_EQ(
        kept[2],
        7777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777.0 / 1e37);
    EXPECT_EQ(kept[3], 9);
    // An empty name and a missing file both leave every entry as it was.
    ReadPlacementMatrixFile(kept, "");
    ReadPlacementMatrixFile(kept, folder.File("none.txt").c_str());
    EXPECT_EQ(kept[0], 2);
}

TEST(PlacementFile, PlacesAnStlWork)
{
    TempFolder folder;
    const std::string matrix = folder.File("m.txt");
    ASSERT_TRUE(WriteTestFile(matrix, "1\n0\n0\n0\n1\n0\n0\n0\n1\n10\n20\n30\n"));
    std::vector<TestFacet> facets;
    const double lo[3] = {0, 0, 0}, hi[3] = {2, 2, 2};
    AddTestBox(&facets, lo, hi);
    const std::string path = folder.File("w.stl");
    ASSERT_TRUE(WriteTestFile(path, MakeTestStlText(facets)));
    // The options name the matrix file, whose twelve numbers replace the identity placement passed
    // below, so the work lands at translation 10, 20, 30.
    StlWorkLoadOptions options = {MachineFrame(), 0, matrix.c_str()};
    WorkHolder h;
    double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(LoadStlWorkModel(nullptr, &h.work, path.c_str(), placement, 1.0, 0, &options), 1);
    EXPECT_EQ(h.work.translation[0], 10);
    EXPECT_EQ(h.work.translation[1], 20);
    EXPECT_EQ(h.work.translation[2], 30);
}

}  // namespace
