// Fragment removal: the fill over connected intervals and the deletion of one piece or of the others.
#include "work_model/edits/fragment_removal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "tests/work_model/edits/edit_test_support.h"
#include "tests/work_model/work_surface_test_support.h"
#include "work_model/pens_paint.h"

namespace {

// A 10 x 6 x 6 box at pitch 1; with a slot, two blocks X 0 to 4.5 and X 5.5 to 10.
void MakeWork(WorkModel* work, bool split)
{
    const double box[6] = {0, 0, 0, 10, 6, 6};
    ASSERT_TRUE(MakeBoxWork(work, box, 1.0));
    if (!split) return;
    const double low[3] = {4.5, -1, -1}, high[3] = {5.5, 7, 7};
    CutBox(work, low, high, true);
}

// The first interval of the X-ray (Y 3, Z 3): the block at X 0 to 4.5.
FragmentRecord LeftBlock(const WorkModel* work)
{
    return FragmentRecord{FRAGMENT_X_RAYS, 3, 3, RayIndex(work, 0, 3, 3), 0};
}

int Fill(const WorkModel* work, const FragmentRecord& start, FragmentMarks* marks)
{
    int largest[3];
    const int64_t total = CountModelIntervals(work, &largest[0], &largest[1], &largest[2]);
    if (AllocateFragmentMarks(work, largest[0], largest[1], largest[2], total, marks) != 1) return -100;
    marks->stack[0] = start;
    ClearFragmentMarks(work, marks);
    return FloodFillFragment(work, marks);
}

TEST(FragmentRemoval, TwoBlocksOneDeletedOrKeptAlone)
{
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        ScopedWork w;
        MakeWork(&w.work, true);
        FragmentMarks marks;
        ASSERT_EQ(Fill(&w.work, LeftBlock(&w.work), &marks), FRAGMENT_MORE_PIECES);
        std::memset(w.work.changedBlocks, 0, size_t(w.work.blockCount));
        ASSERT_EQ(DeleteMarkedIntervals(&w.work, mode, &marks), 1);
        FreeFragmentMarks(&marks);
        const std::vector<double> left = {0, 4.5}, right = {5.5, 10};
        EXPECT_EQ(RayEnds(&w.work, 0, 3, 3), mode == 1 ? right : left);
        EXPECT_EQ(RayEnds(&w.work, 2, 2, 3).empty(), mode == 1);  // Z-ray at X 2
        EXPECT_EQ(RayEnds(&w.work, 2, 8, 3).empty(), mode == 0);  // Z-ray at X 8
        EXPECT_EQ(RayEnds(&w.work, 1, 3, 4).empty(), mode == 1);  // Y-ray (Z 3, X 4)
        int changed = 0;
        for (int b = 0; b < w.work.blockCount; b++) changed += w.work.changedBlocks[b];
        EXPECT_GT(changed, 0);
    }
}

TEST(FragmentRemoval, OnePieceBadStartsAndAbortDeleteNothing)
{
    ScopedWork w;
    MakeWork(&w.work, false);
    FragmentMarks marks;
    EXPECT_EQ(Fill(&w.work, LeftBlock(&w.work), &marks), FRAGMENT_ONE_PIECE);
    FreeFragmentMarks(&marks);

    ScopedWork split;
    MakeWork(&split.work, true);
    const FragmentRecord good = LeftBlock(&split.work);
    std::vector<FragmentRecord> bad(6, good);
    bad[0].family = 3;
    bad[1].index1 = 7;  // beyond the last Y node
    bad[2].index2 = -1;
    bad[3].interval = 2;  // the ray holds two intervals
    bad[4].interval = -1;
    bad[5].ray = good.ray + 1;  // not the ray of the two indexes
    for (const FragmentRecord& start : bad) {
        EXPECT_EQ(Fill(&split.work, start, &marks), FRAGMENT_BAD_START);
        FreeFragmentMarks(&marks);
    }
    // The abort key held down during the fill.
    g_AbortKeyHook = [] { return 1; };
    EXPECT_EQ(Fill(&split.work, good, &marks), FRAGMENT_ABORTED);
    g_AbortKeyHook = nullptr;
    FreeFragmentMarks(&marks);
    EXPECT_EQ(RayEnds(&split.work, 0, 3, 3), (std::vector<double>{0, 4.5, 5.5, 10}));
}

// The status-bar texts of part 0 as the command writes them.
std::vector<std::string> g_StatusTexts;
void NoteStatusText(int part, const char* text)
{
    if (part == 0) g_StatusTexts.push_back(text);
}

TEST(FragmentRemoval, CommandDeletesOnlyWhenThereIsMoreThanOnePiece)
{
    g_EnglishUi = 1;
    g_StatusTexts.clear();
    g_StatusBarTextHook = NoteStatusText;
    ScopedWork whole, split;
    MakeWork(&whole.work, false);
    MakeWork(&split.work, true);
    ClearShownMessageBoxes();
    const FragmentRecord start = LeftBlock(&whole.work);
    EXPECT_EQ(RemoveWorkFragment(nullptr, &whole.work, &start, 1, 0), FRAGMENT_ONE_PIECE);
    EXPECT_TRUE(g_StatusTexts.empty()) << "nothing to delete, yet: " << g_StatusTexts[0];
    ShownMessageBox box;
    ASSERT_EQ(GetShownMessageBox(0, &box), 1);
    EXPECT_EQ(std::string(box.text), "The Whole is selected for disused part.");
    EXPECT_EQ(std::string(box.caption), "Invalid");
    EXPECT_EQ(RayEnds(&whole.work, 0, 3, 3), (std::vector<double>{0, 10}));
    EXPECT_EQ(RemoveWorkFragment(nullptr, &split.work, &start, 0, 0), FRAGMENT_MORE_PIECES);
    EXPECT_EQ(RayEnds(&split.work, 0, 3, 3), (std::vector<double>{0, 4.5}));
    EXPECT_EQ(CountShownMessageBoxes(), 1);
    EXPECT_EQ(g_StatusTexts, (std::vector<std::string>{"Deleting"}));
    g_StatusBarTextHook = nullptr;
}

}  // namespace
