// The difference painting: which ends are marked, the colours they get, the offset model it compares
// with (built, kept and built again), and the paintings it refuses.
#include "work_model/edits/difference_painting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/progress.h"
#include "platform/ui/shell_services.h"
#include "tests/scoped_temp_folder.h"
#include "tests/work_model/edits/edit_test_support.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "work_model/basic_model.h"
#include "work_model/edits/difference_offset_model.h"
#include "work_model/edits/work_offset.h"
#include "work_model/work_values.h"

namespace {

std::vector<std::pair<std::string, uint64_t>> s_Progress;  // captions and totals of the progress shown

void RecordProgress() { s_Progress.emplace_back(g_ProgressTitleText, GetProgressSnapshot().total); }

int CountProgress(const char* caption)
{
    int n = 0;
    for (const auto& shown : s_Progress) n += shown.first == caption;
    return n;
}

void SetEndAttribute(WorkModel* work, int axis, int i1, int i2, int end, uint8_t byte)
{
    DexelFamily* f = GetFamilyAlongAxis(work, axis);
    const int d = RayIndex(work, axis, i1, i2);
    uint8_t pair[2];
    uint8_t* bytes = BeginDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, pair);
    bytes[end] = byte;
    FinishDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, f->values, bytes, pair);
}

uint8_t EndAttribute(const WorkModel* work, int axis, int i1, int i2, int end)
{
    return RayAttributes(work, axis, i1, i2)[size_t(end)];
}

// The work: a box [0, 4] at pitch 0.5 (nodes 0 to 8; node 4 is 2.0). The basic model: a box on the
// work's grid widened by five cells.
class DifferencePainting : public ::testing::Test {
protected:
    ScopedWork work, basic;

    void SetUp() override
    {
        g_EnglishUi = 1;
        g_SilentMode = 0;
        g_DifferenceArea = 1;
        g_DifferenceMargin = 0.1;
        g_DifferenceUsesPen = 0;
        g_DifferencePen = 1;
        g_DifferenceKeepSameColour = 1;
        g_DifferenceOffset = 0.0;
        g_DifferenceTargetGiven = 0;
        g_DifferenceTargetPen = 1;
        DropDifferenceOffsetModel();
        g_ProgressHooks.updateMainTitle = RecordProgress;
        s_Progress.clear();
        ClearShownMessageBoxes();
        const double box[6] = {0, 0, 0, 4, 4, 4};
        ASSERT_TRUE(MakeBoxWork(&work.work, box, 0.5));
    }
    void TearDown() override
    {
        g_ProgressHooks.updateMainTitle = nullptr;
        DropDifferenceOffsetModel();
    }
    // A basic model box low..high on the work's widened grid, as a new load.
    void MakeBasicBox(const double low[3], const double high[3])
    {
        DestroyWorkModel(&basic.work);
        basic.work = WorkModel{};
        double gridMin[3], gridMax[3];
        DeriveMarginGrid(&work.work, &basic.work, gridMin, gridMax, &g_BasicModelMarginX, &g_BasicModelMarginY,
                         &g_BasicModelMarginZ);
        for (int k : {0, 4, 8}) basic.work.rotation[k] = basic.work.inverseRotation[k] = 1.0;
        ASSERT_EQ(SetUpWorkGridSingleBlock(&basic.work), 1);
        ASSERT_EQ(AllocateWorkModelArrays(&basic.work), 1);
        FillBox(&basic.work, low, high);
        g_BasicModelLoadCount++;
    }
};

TEST_F(DifferencePainting, MarkedEndsGetTheColourTheSettingsAsk)
{
    // The basic model ends at X 3: the work's X = 4 ends lie outside it grown by 0.1, the X = 0 ends do
    // not. X-ray (Y 2, Z 2) holds a marked end (X 4, end 1) and an unmarked one (X 0, end 0); the top of
    // the Z-ray at (2, 2) lies 1.5 from the marked top of the Z-ray at (3.5, 2).
    const double low[3] = {0, 0, 0}, high[3] = {3, 4, 4};
    MakeBasicBox(low, high);
    struct Case {
        const char* what;
        int usesPen, pen, targetGiven, targetPen, keepSame;
        double emphasis;
        uint8_t marked, unmarked, near;                 // before
        uint8_t markedAfter, unmarkedAfter, nearAfter;  // after
    };
    const Case cases[] = {
        {"PEN3", 1, 3, 0, 1, 1, 0.0, 0x20, 0x20, 0x20, 0x30, 0x20, 0x20},
        {"PEN3 keeps the paint mark", 1, 3, 0, 1, 1, 0.0, 0x21, 0x21, 0x21, 0x31, 0x21, 0x21},
        {"PEN3 clears the earlier pen 3", 1, 3, 0, 1, 1, 0.0, 0x20, 0x30, 0x30, 0x30, 0x00, 0x00},
        {"PENKI clears earlier paint", 0, 1, 0, 1, 1, 0.0, 0x20, 0x21, 0x21, 0x21, 0x20, 0x20},
        {"PENKI, keep same colour", 0, 1, 0, 1, 0, 0.0, 0x20, 0x21, 0x21, 0x21, 0x21, 0x21},
        {"target PEN2, pen 2 marked", 0, 1, 1, 2, 1, 0.0, 0x20, 0x21, 0x40, 0x21, 0x20, 0x40},
        {"target PEN2, pen 4 marked", 0, 1, 1, 2, 1, 0.0, 0x40, 0x41, 0x41, 0x40, 0x41, 0x41},
        {"target PEN2 with a pen", 1, 5, 1, 2, 1, 0.0, 0x20, 0x20, 0x40, 0x50, 0x20, 0x40},
        {"emphasis 2.0", 0, 1, 0, 1, 1, 2.0, 0x50, 0x50, 0x50, 0x51, 0x50, 0x51},
        {"emphasis 2.0 with a pen", 1, 7, 0, 1, 1, 2.0, 0x30, 0x30, 0x10, 0x70, 0x30, 0x70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_DifferenceUsesPen = c.usesPen;
        g_DifferencePen = c.pen;
        g_DifferenceTargetGiven = c.targetGiven;
        g_DifferenceTargetPen = c.targetPen;
        g_DifferenceKeepSameColour = c.keepSame;
        g_DifferenceOffset = c.emphasis;
        SetAllAttributes(&work.work, 0);
        SetEndAttribute(&work.work, 0, 4, 4, 1, c.marked);
        SetEndAttribute(&work.work, 0, 4, 4, 0, c.unmarked);
        SetEndAttribute(&work.work, 2, 4, 4, 1, c.near);
        ASSERT_EQ(PaintDifference(&work.work, &basic.work), 1);
        EXPECT_EQ(EndAttribute(&work.work, 0, 4, 4, 1), c.markedAfter);
        EXPECT_EQ(EndAttribute(&work.work, 0, 4, 4, 0), c.unmarkedAfter);
        EXPECT_EQ(EndAttribute(&work.work, 2, 4, 4, 1), c.nearAfter);
    }
    // Emphasis: only within the radius. The top of the Z-ray at X 1 lies 2.5 from the nearest mark.
    EXPECT_EQ(EndAttribute(&work.work, 2, 2, 4, 1), 0x00);
    EXPECT_EQ(EndAttribute(&work.work, 2, 7, 4, 1), 0x70);  // the marked end itself
}

TEST_F(DifferencePainting, PlusTestsClosedAndMinusStrict)
{
    struct Case {
        const char* what;
        double low[3], high[3];
        int area;
        bool middle[2], edge[2];  // marks of X-ray (Y 2, Z 2) and of X-ray (Y 4, Z 2), ends 0 and 1
    };
    const Case cases[] = {
        {"PLUS, ends on the model's surface", {0, 0, 0}, {4, 3, 4}, 1, {false, false}, {true, true}},
        {"MINUS, ends on the model's surface", {0, 0, 0}, {4, 3, 4}, -1, {false, false}, {false, false}},
        {"MINUS, ends inside the model", {-1, -1, -1}, {5, 5, 5}, -1, {true, true}, {true, true}},
        {"PLUS, ends inside the model", {-1, -1, -1}, {5, 5, 5}, 1, {false, false}, {false, false}},
    };
    g_DifferenceMargin = 0.0;  // the offset model is the basic model
    g_DifferenceUsesPen = 1;
    g_DifferencePen = 5;
    g_DifferenceKeepSameColour = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeBasicBox(c.low, c.high);
        g_DifferenceArea = c.area;
        SetAllAttributes(&work.work, 0);
        ASSERT_EQ(PaintDifference(&work.work, &basic.work), 1);
        for (int end = 0; end < 2; end++) {
            EXPECT_EQ(EndAttribute(&work.work, 0, 4, 4, end), c.middle[end] ? 0x50 : 0x00) << end;
            EXPECT_EQ(EndAttribute(&work.work, 0, 8, 4, end), c.edge[end] ? 0x50 : 0x00) << end;
        }
    }
}

TEST_F(DifferencePainting, OffsetModelGrowsShrinksAndStaysWithinItsGrid)
{
    // The basic model's grid runs from -2.5 to 6.5 (nodes 0 to 18); node 9 is 2.0.
    const double low[3] = {0, 0, 0}, high[3] = {4, 4, 6.5};
    MakeBasicBox(low, high);
    SetAllAttributes(&basic.work, 0x33);
    struct Case {
        int area;
        double margin;
        std::vector<double> xRay, zRay, besideXRay;
    };
    const Case cases[] = {
        {1, 0.1, {-0.1, 4.1}, {-0.1, 6.6}, {}},  // e = 1: the neighbours 0.5 away get nothing
        {-1, 0.1, {0.1, 3.9}, {0.1, 6.4}, {}},
        {1, 0.3, {-0.3, 4.3}, {-0.3, 6.6}, {}},  // the top stays within 6.5 + 0.1
        {1, 0.0, {0, 4}, {0, 6.5}, {}},          // a copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin * c.area);
        g_DifferenceArea = c.area;
        g_DifferenceMargin = c.margin;
        s_Progress.clear();
        ASSERT_EQ(BuildDifferenceOffsetModel(&work.work, &basic.work), 1);
        const WorkModel* model = &g_DifferenceOffsetModel;
        EXPECT_EQ(RayEnds(model, 0, 9, 9), c.xRay);
        EXPECT_EQ(RayEnds(model, 2, 9, 9), c.zRay);
        EXPECT_EQ(RayEnds(model, 0, 14, 9), c.besideXRay);  // Y = 4.5
        EXPECT_EQ(RayAttributes(model, 2, 9, 9), std::vector<uint8_t>(2, 0));
        const uint64_t rays = uint64_t(basic.work.rayCountX) + basic.work.rayCountY + basic.work.rayCountZ;
        if (c.margin != 0.0) {
            ASSERT_EQ(CountProgress("Creating Difference"), 1);
            EXPECT_EQ(s_Progress[0].second, 3 * rays);
        } else {
            EXPECT_TRUE(s_Progress.empty());
        }
    }
}

TEST_F(DifferencePainting, SecondPaintingReusesTheOffsetModelUntilSomethingChanged)
{
    const double low[3] = {0, 0, 0}, high[3] = {3, 4, 4};
    MakeBasicBox(low, high);
    ASSERT_EQ(PaintDifference(&work.work, &basic.work), 1);
    EXPECT_EQ(CountProgress("Creating Difference"), 1);
    EXPECT_EQ(CountProgress("Painting Difference"), 1);
    ASSERT_EQ(PaintDifference(&work.work, &basic.work), 1);
    EXPECT_EQ(CountProgress("Creating Difference"), 1);  // reused
    EXPECT_EQ(CountProgress("Painting Difference"), 2);
    g_DifferenceArea = -1;
    ASSERT_EQ(PaintDifference(&work.work, &basic.work), 1);
    EXPECT_EQ(CountProgress("Creating Difference"), 2);
    g_DifferenceMargin = 0.2;
    ASSERT_EQ(PaintDifference(&work.work, &basic.work), 1);
    EXPECT_EQ(CountProgress("Creating Difference"), 3);
    EXPECT_EQ(g_DifferenceMarginBuilt, 0.2);
    EXPECT_EQ(g_DifferenceAreaBuilt, -1);
    MakeBasicBox(low, high);  // loaded again
    ASSERT_EQ(PaintDifference(&work.work, &basic.work), 1);
    EXPECT_EQ(CountProgress("Creating Difference"), 4);
    EXPECT_EQ(CountShownMessageBoxes(), 0);
}

TEST_F(DifferencePainting, RefusedPaintingsLeaveTheWorkWithAMessage)
{
    const double low[3] = {0, 0, 0}, high[3] = {3, 4, 4};
    MakeBasicBox(low, high);
    SetAllAttributes(&work.work, 0x20);
    // The offset model cannot be allocated: it stays empty.
    SetWorkAllocationFailureForTest(-1, 0);
    EXPECT_EQ(PaintDifference(&work.work, &basic.work), 0);
    SetWorkAllocationFailureForTest(0, 0);
    EXPECT_EQ(g_DifferenceOffsetModel.nodeCountX, 0);
    EXPECT_EQ(CountShownMessageBoxes(), 1);
    // The work was offset since the basic model was loaded: its grid no longer fits.
    ASSERT_EQ(ApplyWorkOffset(nullptr, &work.work, 0.5, OFFSET_NORMAL), 1);
    SetAllAttributes(&work.work, 0x20);
    EXPECT_EQ(DoesModelFitWorkGrid(&work.work, &basic.work), 0);
    EXPECT_EQ(PaintDifference(&work.work, &basic.work), 0);
    EXPECT_EQ(CountShownMessageBoxes(), 2);
    EXPECT_EQ(EndAttribute(&work.work, 0, 5, 5, 1), 0x20);
    EXPECT_EQ(CountProgress("Painting Difference"), 0);
    // No path to load it from again.
    EXPECT_EQ(PrepareBasicModelForWork(nullptr, &basic.work, "", &work.work, nullptr), 0);
}

TEST_F(DifferencePainting, BasicModelIsLoadedAgainOntoAnOffsetWork)
{
    ScopedTempFolder folder;
    std::vector<TestFacet> facets;
    const double low[3] = {-1.25, -1.25, -1.25}, high[3] = {3.25, 4.25, 4.25};
    AddTestBox(&facets, low, high);
    const std::string path = folder.path + "/basic.stl";
    ASSERT_TRUE(WriteTestFile(path, MakeTestStlText(facets)));
    ImportFrame frame{};
    for (int k : {0, 4, 8}) frame.rotation[k] = 1.0;
    ASSERT_EQ(PrepareBasicModelForWork(nullptr, &basic.work, path.c_str(), &work.work, &frame), 1);
    ASSERT_EQ(PaintDifference(&work.work, &basic.work), 1);
    ASSERT_EQ(ApplyWorkOffset(nullptr, &work.work, 1.0, OFFSET_NORMAL), 1);  // X 4 becomes X 5
    SetAllAttributes(&work.work, 0);
    ASSERT_EQ(PrepareBasicModelForWork(nullptr, &basic.work, path.c_str(), &work.work, &frame), 1);
    EXPECT_EQ(DoesModelFitWorkGrid(&work.work, &basic.work), 1);
    ASSERT_EQ(PaintDifference(&work.work, &basic.work), 1);
    EXPECT_EQ(CountProgress("Creating Difference"), 2);
    // X-ray (Y 2, Z 2) of the grown work: [-1, 5]; the basic model runs from -1.25 to 3.25.
    ASSERT_EQ(RayEnds(&work.work, 0, 6, 6), (std::vector<double>{-1, 5}));
    EXPECT_EQ(EndAttribute(&work.work, 0, 6, 6, 0), 0x00);
    EXPECT_EQ(EndAttribute(&work.work, 0, 6, 6, 1), 0x01);
}

}  // namespace
