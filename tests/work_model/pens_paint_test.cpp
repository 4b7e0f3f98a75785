// Pen and paint passes, material extents and interval counts over the current undo level.
#include "work_model/pens_paint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "work_model/dexel/dexel_intervals.h"
#include "work_model/work_creation.h"

namespace {

// Each test builds its own model in a WorkHolder, so DestroyWorkModel runs when the test's scope
// ends, even after an expectation fails; undoLevels is set to 1 before any creation call sees the
// model.
struct WorkHolder {
    WorkModel work{};
    WorkHolder() { work.undoLevels = 1; }
    ~WorkHolder() { DestroyWorkModel(&work); }
};

// A 100 x 100 x 30 box from the origin with 5.0 passed as the spacing; a placement, when given,
// goes to CreateBoxWork, otherwise the identity form is used.
void MakeBox(WorkModel* work, const double placement[12] = nullptr)
{
    const double box[6] = {0, 0, 0, 100, 100, 30};
    if (placement)
        ASSERT_EQ(CreateBoxWork(work, box, placement, 5.0), 1);
    else
        ASSERT_EQ(CreateBoxWorkIdentity(work, box, 5.0), 1);
}

// Stores a 12-end ray (separate arrays) with every attribute byte set to byte.
void StoreLongRay(WorkModel* work, uint8_t byte)
{
    // Ends 0 to 11 ascending make six intervals on one ray, stored with a separate attribute array
    // rather than inline.
    double ends[12];
    uint8_t attributes[12];
    for (int e = 0; e < 12; e++) {
        ends[e] = e;
        attributes[e] = byte;
    }
    // Family 1 is familyY here, and ray (2, 3) is the index that LongRayByte rebuilds as 2 + 3 *
    // nodeCountZ.
    ASSERT_EQ(StoreDexelOfFamily(work, 1, 2, 3, ends, attributes, nullptr, 12), 1);
}

// The attribute byte of end e of ray d; the top byte of ray d set (an inline ray stays inline).
uint8_t EndByte(const DexelFamily& f, int d, int e)
{
    // pair is scratch space handed to the reader with the family's arrays; the byte is read before
    // pair goes out of scope.
    uint8_t pair[2];
    return GetDexelAttributesForReading(d, f.capacity, f.counts, f.ends, f.attributes, pair)[e];
}
void SetTopByte(DexelFamily* f, int d, uint8_t byte)
{
    uint8_t pair[2];
    // The edit must be closed by FinishDexelAttributesEdit, which also takes the values array, or
    // the byte written into bytes is not stored back.
    uint8_t* bytes = BeginDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, pair);
    bytes[f->counts[d] - 1] = byte;
    FinishDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, f->values, bytes, pair);
}

uint8_t LongRayByte(const WorkModel& w, int e)
{
    // nodeCountZ is the stride of the ray index, matching the (2, 3) given to StoreLongRay.
    const int d = 2 + 3 * w.nodeCountZ;
    uint8_t attributePair1[2];
    return GetDexelAttributesForReading(d, w.familyY.capacity, w.familyY.counts, w.familyY.ends, w.familyY.attributes,
                                        attributePair1)[e];
}

TEST(PenPaint, PassesRewriteTheRightBits)
{
    // A null pass means ClearPenColour with pen 12. For example, 0xC1 becomes 0x01 while 0xB1 is
    // left alone, ClearAllPenColours turns 0xF1 into 0x01, ClearPaint turns 0xF1 into 0xF0, and
    // PaintAll turns 0x20 into 0x21.
    struct Case {
        void (*pass)(WorkModel*);
        int pen;  // for ClearPenColour, else 0
        uint8_t before, after;
    } cases[] = {
        {nullptr, 12, 0xC1, 0x01},           {nullptr, 12, 0xB1, 0xB1},
        {nullptr, 12, 0xCE, 0x0E},  // bits 1 to 3 kept
        {ClearAllPenColours, 0, 0xF1, 0x01}, {ClearPaint, 0, 0xF1, 0xF0},
        {PaintAll, 0, 0x20, 0x21},
    };
    for (const Case& c : cases) {
        WorkHolder h;
        MakeBox(&h.work);
        // The same byte goes into three storage forms: an inline Z ray through the edit helpers, a
        // direct write into familyX's attribute array, and the long Y ray. Every pass must rewrite
        // all three.
        SetTopByte(&h.work.familyZ, 1, c.before);  // inline ray 1
        h.work.familyX.attributes[h.work.familyX.capacity * 5 + 1] = c.before;
        StoreLongRay(&h.work, c.before);
        if (c.pass)
            c.pass(&h.work);
        else
            ClearPenColour(&h.work, c.pen);
        EXPECT_EQ(EndByte(h.work.familyZ, 1, 1), c.after) << int(c.before);
        EXPECT_EQ(h.work.familyX.attributes[h.work.familyX.capacity * 5 + 1], c.after);
        // End 11 is the last of the long ray's twelve ends.
        EXPECT_EQ(LongRayByte(h.work, 11), c.after);
    }
}

TEST(PenPaint, PaintAllReachesEveryEnd)
{
    WorkHolder h;
    MakeBox(&h.work);
    // A fresh box has no other bits set, so after PaintAll every end byte must be exactly 1.
    PaintAll(&h.work);
    const DexelFamily* families[3] = {&h.work.familyX, &h.work.familyY, &h.work.familyZ};
    for (const DexelFamily* f : families)
        for (int d = 0; d < f->rayCount; d++)
            for (int e = 0; e < f->counts[d]; e++) ASSERT_EQ(EndByte(*f, d, e), 1);
}

TEST(WorkExtents, BoxWithAndWithoutPlacement)
{
    WorkHolder h;
    MakeBox(&h.work);
    double low[3], high[3];
    GetWorkExtents(&h.work, low, high);
    EXPECT_EQ(std::vector<double>(low, low + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(std::vector<double>(high, high + 3), (std::vector<double>{100, 100, 30}));
    // The last three entries are the translation (10, 20, 0); the rotation part is the identity.
    const double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 0};
    WorkHolder moved;
    MakeBox(&moved.work, placement);
    GetWorkExtents(&moved.work, low, high);
    EXPECT_EQ(std::vector<double>(low, low + 3), (std::vector<double>{10, 20, 0}));
    EXPECT_EQ(std::vector<double>(high, high + 3), (std::vector<double>{110, 120, 30}));
}

// An identity conversion, so the point-by-point pass works in the same coordinates as
// GetWorkExtents.
void KeepPoint(const double in[3], double out[3])
{
    for (int k = 0; k < 3; k++) out[k] = in[k];
}

// An unturned work is measured row by row with the translation alone; a conversion into other
// coordinates measures point by point. Both give the same box, also with rays emptied at its borders.
TEST(WorkExtents, UnturnedWorkMeasuresAsThePointByPointPass)
{
    const double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -7.5, 3.25, 12};
    WorkHolder h;
    MakeBox(&h.work, placement);
    DexelFamily* families[3] = {&h.work.familyX, &h.work.familyY, &h.work.familyZ};
    for (DexelFamily* f : families) {
        // The first, last and one middle ray of each family are emptied, so both passes must skip
        // empty rays at the model's borders.
        f->counts[0] = 0;
        f->counts[f->rayCount - 1] = 0;
        f->counts[f->rayCount / 3] = 0;
    }
    double low[3], high[3], pointLow[3], pointHigh[3];
    GetWorkExtents(&h.work, low, high);
    GetWorkExtentsInWorkCoords(&h.work, KeepPoint, pointLow, pointHigh);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(low[k], pointLow[k]) << k;
        EXPECT_EQ(high[k], pointHigh[k]) << k;
    }
    EXPECT_EQ(high[0], 100 - 7.5);
}

TEST(WorkExtents, EmptyWorkKeepsTheStartValues)
{
    WorkHolder h;
    MakeBox(&h.work);
    DexelFamily* families[3] = {&h.work.familyX, &h.work.familyY, &h.work.familyZ};
    for (DexelFamily* f : families)
        for (int d = 0; d < f->rayCount; d++) f->counts[d] = 0;
    double low[3], high[3];
    GetWorkExtents(&h.work, low, high);
    // With no intervals at all, the extents keep their start values of 1e12 and -1e12. The same
    // holds for a model that was never created.
    EXPECT_EQ(low[1], 1e12);
    EXPECT_EQ(high[2], -1e12);
    WorkHolder none;
    GetWorkExtents(&none.work, low, high);
    EXPECT_EQ(low[0], 1e12);
}

TEST(CountModelIntervals, BoxAndALongRay)
{
    WorkHolder h;
    const double box[6] = {0, 0, 0, 10.5, 10, 10};
    ASSERT_EQ(CreateBoxWorkIdentity(&h.work, box, 1.0), 1);
    // Set to -1 so the test can show CountModelIntervals writes each largest count.
    int largest[3] = {-1, -1, -1};
    // 12 x 11 x 11 nodes; the rays at X node 11 (beyond 10.5) are empty.
    const int64_t expected = 11 * 11 + 11 * 11 + 11 * 11;
    EXPECT_EQ(CountModelIntervals(&h.work, &largest[0], &largest[1], &largest[2]), expected);
    EXPECT_EQ(largest[0], 1);
    EXPECT_EQ(largest[1], 1);
    EXPECT_EQ(largest[2], 1);
    StoreLongRay(&h.work, 0);
    // The twelve ends make six intervals in place of the ray's one, so the total rises by 5 and
    // largest[1] becomes 6.
    EXPECT_EQ(CountModelIntervals(&h.work, &largest[0], &largest[1], &largest[2]), expected + 5);
    EXPECT_EQ(largest[1], 6);
    EXPECT_EQ(largest[0], 1);
}

}  // namespace
