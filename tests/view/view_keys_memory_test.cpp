// An undo level that cannot be made whole (the arrays of a long ray cannot be allocated) leaves the
// work as it was: for the B key's push and for fragment removal. This program replaces malloc to
// refuse one size of block on request, so it is built without the sanitizers (which own malloc).
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "machine_setup/settings/work_settings.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"
#include "tests/work_model/edits/edit_test_support.h"
#include "tests/work_model/work_surface_test_support.h"
#include "view/view_keys.h"
#include "work_model/edits/fragment_removal.h"
#include "work_model/work_creation.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QUMBRA_TEST_REPLACES_MALLOC 1
namespace {
std::atomic<size_t> s_RefusedSize{0};
}
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size)
{
    if (size != 0 && size == s_RefusedSize.load(std::memory_order_relaxed)) return nullptr;
    return __libc_malloc(size);
}
#endif

namespace {

#ifdef QUMBRA_TEST_REPLACES_MALLOC

// The work's content as its file would hold it.
std::vector<uint8_t> WorkBytes(const WorkModel* work)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
    std::vector<uint8_t> bytes;
    EXPECT_EQ(SerializeWorkModelDme(work, 0, 0, identity, origin, &bytes), 1);
    return bytes;
}

TEST(ViewKeysMemory, AFailedUndoPushLeavesTheWorkAsItWas)
{
    // Two blocks of a 10 x 6 x 6 box with three undo levels; the X-ray at (Y 0, Z 0) holds 100 ends
    // (a block of 120 entries of its own: 120 ends, values and attribute bytes, 1560 bytes).
    WorkModel* work = &g_WorkModels[0];
    *work = WorkModel{};
    work->undoLevels = 3;
    const double box[6] = {0, 0, 0, 10, 6, 6};
    ASSERT_EQ(CreateBoxWorkIdentity(work, box, 1.0), 1);
    const double low[3] = {4.5, -1, -1}, high[3] = {5.5, 7, 7};
    CutBox(work, low, high, true);
    std::vector<double> comb;
    for (int k = 0; k < 100; ++k) comb.push_back(k * 0.04);
    SetRay(work, 0, 0, 0, comb);
    g_WorkDefined = 1;
    unsigned char rebuild[3] = {0, 0, 0};
    unsigned char* keptRebuild = g_WorkListRebuild;
    const int keptRing = g_UndoRingSize;
    g_WorkListRebuild = rebuild;
    g_UndoRingSize = 3;
    const std::vector<uint8_t> before = WorkBytes(work);

    s_RefusedSize = 120 * (sizeof(double) + sizeof(int32_t) + 1);
    EXPECT_EQ(PushCurrentWorkUndoLevel(), 0);
    s_RefusedSize = 0;
    EXPECT_EQ(work->currentLevel, 0);
    EXPECT_EQ(work->highestLevel, 0);  // C has no level to step back to
    EXPECT_EQ(WorkBytes(work), before);

    PickHit hit{};
    hit.family = FRAGMENT_X_RAYS;
    hit.firstIndex = 3;
    hit.secondIndex = 3;
    hit.rayIndex = RayIndex(work, 0, 3, 3);
    const double point[3] = {0, 3, 3};
    g_UiSettings.unattended = 1;
    s_RefusedSize = 120 * (sizeof(double) + sizeof(int32_t) + 1);
    EXPECT_EQ(RemovePickedFragment(nullptr, 0, point, &hit), FRAGMENT_NO_MEMORY);
    s_RefusedSize = 0;
    g_UiSettings.unattended = 0;
    EXPECT_EQ(work->currentLevel, 0);
    EXPECT_EQ(work->highestLevel, 0);
    EXPECT_EQ(WorkBytes(work), before);

    // With memory the same push succeeds.
    EXPECT_EQ(PushCurrentWorkUndoLevel(), 1);
    EXPECT_EQ(work->currentLevel, 1);
    DestroyWorkModel(work);
    *work = WorkModel{};
    g_WorkDefined = 0;
    g_WorkListRebuild = keptRebuild;
    g_UndoRingSize = keptRing;
}

#endif

}  // namespace
