// Work files and extents under the active work coordinate frame: the header letter a save writes, the
// placement a load takes from it, and extents measured in work coordinates.
#include "machine_setup/machine/work_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "machine_setup/settings/work_settings.h"
#include "tests/work_model/files/work_file_test_support.h"
#include "work_model/files/compressed_work_files.h"
#include "work_model/matrix.h"
#include "work_model/pens_paint.h"
#include "work_model/work_creation.h"
#include "work_model/files/work_files.h"

namespace {

// kNoOrigin is the zero origin passed to saves as "not shifted"; kIdentity is the unturned
// rotation.
const double kNoOrigin[3] = {0, 0, 0};
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Takes at most 12 bytes, so a short or empty file gives a short string instead of a read past its
// end.
std::string HeaderOf(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.begin() + std::min<size_t>(12, bytes.size()));
}

// ASSERT_EQ in a void helper returns from the helper only; the calling test goes on.
void MakeDecoratedBox(WorkModel* work)
{
    const double box[6] = {0, 0, 0, 20, 15, 10};
    ASSERT_EQ(CreateBoxWorkIdentity(work, box, 0.5), 1);
    DecorateWork(work);
}

void MakeBox(WorkModel* work)
{
    const double box[6] = {0, 0, 0, 100, 100, 30};
    ASSERT_EQ(CreateBoxWorkIdentity(work, box, 5.0), 1);
}

// The tests write the global active frame (rotation, its inverse, origin, the rotated and shifted
// flags, the import mode). SetUp copies these and TearDown writes them back, so one test's frame
// never reaches the next.
class WorkFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedRotation_, g_ActiveWorkRotation, sizeof savedRotation_);
        std::memcpy(savedInverse_, g_ActiveWorkInverseRotation, sizeof savedInverse_);
        std::memcpy(savedOrigin_, g_ActiveWorkOrigin, sizeof savedOrigin_);
        savedRotated_ = g_WorkCoordRotated;
        savedShifted_ = g_WorkOriginShifted;
        savedImport_ = g_ImportInWorkCoordinates;
    }
    void TearDown() override
    {
        std::memcpy(g_ActiveWorkRotation, savedRotation_, sizeof savedRotation_);
        std::memcpy(g_ActiveWorkInverseRotation, savedInverse_, sizeof savedInverse_);
        std::memcpy(g_ActiveWorkOrigin, savedOrigin_, sizeof savedOrigin_);
        g_WorkCoordRotated = savedRotated_;
        g_WorkOriginShifted = savedShifted_;
        g_ImportInWorkCoordinates = savedImport_;
    }
    // A work frame turned 30 degrees about Z and 10 about X, shifted to (12.5, -3, 40).
    void SetTurnedShiftedFrame()
    {
        const double a = 30.0 * M_PI / 180.0, b = 10.0 * M_PI / 180.0;
        const double turnZ[9] = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1};
        const double turnX[9] = {1, 0, 0, 0, std::cos(b), std::sin(b), 0, -std::sin(b), std::cos(b)};
        MultiplyMatrix3(turnZ, turnX, g_ActiveWorkRotation);
        InvertMatrix3(g_ActiveWorkRotation, g_ActiveWorkInverseRotation);
        const double origin[3] = {12.5, -3, 40};
        std::memcpy(g_ActiveWorkOrigin, origin, sizeof origin);
        g_WorkCoordRotated = 1;
        g_WorkOriginShifted = 1;
    }
    double savedRotation_[9], savedInverse_[9], savedOrigin_[3];
    int savedRotated_, savedShifted_, savedImport_;
};

TEST_F(WorkFrameTest, HeaderLetterFollowsTheSaveSettings)
{
    TempFolder folder;
    WorkHolder w, loaded;
    const double box[6] = {0, 0, 0, 3, 3, 3};
    ASSERT_EQ(CreateBoxWorkIdentity(&w.work, box, 1.0), 1);
    const std::string path = folder.File("frame.DME");
    const double shifted[3] = {1, 2, 3};
    // With the fourth argument 0 the header is "V1.0M" (kind 1) even with a shifted origin. With 1
    // and a zero origin it is "V1.0N" (kind 3), and the load gives no placement. With 1 and a
    // shift it is "V1.0W" (kind 2).
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), 0, 0, 0, kIdentity, shifted), 1);
    EXPECT_EQ(HeaderOf(path), "V1.0M       ");
    EXPECT_EQ(GetWorkFileKind(path.c_str()), 1);
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), 0, 1, 0, kIdentity, kNoOrigin), 1);
    EXPECT_EQ(HeaderOf(path), "V1.0N       ");
    EXPECT_EQ(GetWorkFileKind(path.c_str()), 3);
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &loaded.work, path.c_str(), 1.0, 0), 1);
    EXPECT_EQ(loaded.work.hasPlacement, 0);
    // Shifted only: translation minus the origin, rotation unchanged.
    ASSERT_EQ(SaveWorkModel(&w.work, path.c_str(), 0, 1, 0, kIdentity, shifted), 1);
    EXPECT_EQ(HeaderOf(path), "V1.0W       ");
    EXPECT_EQ(GetWorkFileKind(path.c_str()), 2);
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &loaded.work, path.c_str(), 1.0, 0), 1);
    // Loading without a frame gives translation minus the saved origin: (1, 2, 3) becomes (-1, -2,
    // -3).
    EXPECT_EQ(loaded.work.translation[0], -1.0);
    EXPECT_EQ(loaded.work.translation[2], -3.0);
    std::memcpy(g_ActiveWorkOrigin, shifted, sizeof shifted);
    g_WorkCoordRotated = 0;
    // Under a frame whose origin is the same (1, 2, 3) and unturned, the stored -origin and the
    // origin cancel: the translation comes back as 0 and no placement is set.
    const ImportFrame frame = GetActiveImportFrame(1);
    ASSERT_EQ(LoadWorkModelDme(&loaded.work, path.c_str(), &frame), 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(loaded.work.translation[k], 0.0);
    EXPECT_EQ(loaded.work.hasPlacement, 0);
    // A missing file and an older header both give kind 0.
    EXPECT_EQ(GetWorkFileKind(folder.File("missing.dme").c_str()), 0);
    EXPECT_EQ(GetWorkFileKind(FixturePath("old_header.dme").c_str()), 0);
}

TEST_F(WorkFrameTest, WorkFrameSaveRoundTripsUnderATurnedShiftedFrame)
{
    TempFolder folder;
    SetTurnedShiftedFrame();
    WorkHolder saved, loaded;
    const double c = std::cos(0.35), s = std::sin(0.35);
    const double placement[12] = {1, 0, 0, 0, c, s, 0, -s, c, -7.25, 3.5, 120.125};
    const double box[6] = {-5, -5, 0, 5, 5, 8};
    ASSERT_EQ(CreateBoxWork(&saved.work, box, placement, 0.5), 1);
    DecorateWork(&saved.work);
    const std::string path = folder.File("turned.dme");
    ASSERT_EQ(SaveWorkModel(&saved.work, path.c_str(), 0, 1, g_WorkCoordRotated, g_ActiveWorkInverseRotation,
                            g_ActiveWorkOrigin),
              1);
    EXPECT_EQ(HeaderOf(path), "V1.0W       ");
    const ImportFrame frame = GetActiveImportFrame(1);
    ASSERT_EQ(LoadWorkModelDme(&loaded.work, path.c_str(), &frame), 1);
    ExpectSameWork(saved.work, loaded.work, false);
    for (int k = 0; k < 9; k++) EXPECT_NEAR(loaded.work.rotation[k], placement[k], 1e-12) << k;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(loaded.work.translation[k], placement[9 + k], 1e-12) << k;
    EXPECT_EQ(loaded.work.hasPlacement, 1);
}

TEST_F(WorkFrameTest, HeightFieldInWorkCoordinatesTakesTheWorkFrame)
{
    const double origin[3] = {1, 2, 3};
    std::memcpy(g_ActiveWorkRotation, kIdentity, sizeof kIdentity);
    std::memcpy(g_ActiveWorkOrigin, origin, sizeof origin);
    g_ImportInWorkCoordinates = 1;
    WorkHolder w;
    // With import in work coordinates and an unturned frame at (1, 2, 3), the loaded work gets a
    // placement whose Y translation is the origin's Y, 2.
    const ImportFrame frame = GetActiveImportFrame(g_ImportInWorkCoordinates);
    double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(LoadWorkModel(nullptr, &w.work, FixturePath("uniform.dmf").c_str(), placement, 1, 0, &frame), 1);
    EXPECT_EQ(w.work.translation[1], 2.0);
    EXPECT_EQ(w.work.hasPlacement, 1);
    EXPECT_EQ(w.work.minCorner[0], 11.0);  // corners in the machine frame
    EXPECT_EQ(w.work.maxCorner[2], 8.0);
}

// Counts its calls and checks that it is offered kind 2 (the "V1.0W" kind) with work coordinates
// proposed; returning 0 picks machine coordinates. The count is never reset.
int s_chooserCalls = 0;
int ChooseMachineCoordinates(int kind, int proposed)
{
    s_chooserCalls++;
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(proposed, 1);
    return 0;
}

// Uses no fixture, so it copies and restores the frame globals and g_DmeSelect itself.
TEST(CompressedWorkFiles, CommandLoadUsesThePlacementLetterUnderAShiftedFrame)
{
    TempFolder folder;
    double savedOrigin[3];
    std::memcpy(savedOrigin, g_ActiveWorkOrigin, sizeof savedOrigin);
    const int savedShifted = g_WorkOriginShifted, savedRotated = g_WorkCoordRotated;
    const int savedImport = g_ImportInWorkCoordinates, savedSelect = g_DmeSelect;
    const double origin[3] = {100, 0, -50};
    std::memcpy(g_ActiveWorkOrigin, origin, sizeof origin);
    g_WorkOriginShifted = 1;
    g_WorkCoordRotated = 0;

    WorkHolder saved, loaded;
    MakeDecoratedBox(&saved.work);
    const std::string path = folder.File("frame.dmez");
    ASSERT_EQ(SaveWorkModel(&saved.work, path.c_str(), 0, 1, 0, kIdentity, g_ActiveWorkOrigin), 1);
    g_ImportInWorkCoordinates = 0;
    const ImportFrame frame = GetActiveImportFrame(g_ImportInWorkCoordinates);
    // The frame is built with import off, yet without a chooser the load follows the header letter
    // and switches g_ImportInWorkCoordinates to 1.
    ASSERT_EQ(LoadWorkFileForCommand(nullptr, &loaded.work, path.c_str(), nullptr, &frame), 1);
    EXPECT_EQ(g_ImportInWorkCoordinates, 1);  // "V1.0W" proposes work coordinates
    ExpectSameWork(saved.work, loaded.work);
    // With "DME SELECT" on, the chooser decides: machine coordinates keep the stored placement.
    g_DmeSelect = 1;
    ASSERT_EQ(LoadWorkFileForCommand(nullptr, &loaded.work, path.c_str(), ChooseMachineCoordinates, &frame), 1);
    EXPECT_EQ(s_chooserCalls, 1);
    EXPECT_EQ(g_ImportInWorkCoordinates, 0);
    // Machine coordinates keep the stored placement, minus the origin: 0 - 100 = -100.
    EXPECT_EQ(loaded.work.translation[0], -100.0);

    std::memcpy(g_ActiveWorkOrigin, savedOrigin, sizeof savedOrigin);
    g_WorkOriginShifted = savedShifted;
    g_WorkCoordRotated = savedRotated;
    g_ImportInWorkCoordinates = savedImport;
    g_DmeSelect = savedSelect;
}

TEST(WorkExtents, InTheActiveWorkCoordinateSystem)
{
    double savedOrigin[3];
    std::memcpy(savedOrigin, g_ActiveWorkOrigin, sizeof savedOrigin);
    // The box runs from (0, 0, 0) to (100, 100, 30). Less the origin (50, 50, 10), its extents in
    // work coordinates are (-50, -50, -10) to (50, 50, 20).
    const double origin[3] = {50, 50, 10};
    std::memcpy(g_ActiveWorkOrigin, origin, sizeof origin);
    WorkHolder h;
    MakeBox(&h.work);
    double low[3], high[3];
    GetWorkExtentsInWorkCoords(&h.work, ToWorkCoordinates, low, high);
    EXPECT_EQ(std::vector<double>(low, low + 3), (std::vector<double>{-50, -50, -10}));
    EXPECT_EQ(std::vector<double>(high, high + 3), (std::vector<double>{50, 50, 20}));
    std::memcpy(g_ActiveWorkOrigin, savedOrigin, sizeof savedOrigin);
}

}  // namespace
