// The Z-rows under a ball along +Z, visited through the top summary: most rays are passed over on
// the summary's bound of their top, and most of the rest lose the top of their highest interval,
// which is moved in place with the row's values found once.
#include <algorithm>
#include <cmath>
#include <vector>

#include "simulation/kernel/ball_flat_cuts.h"
#include "simulation/kernel/row_narrowing.h"
#include "simulation/kernel/row_sweeps.h"
#include "simulation/kernel/summary_bit_tests.h"

namespace {

// The values of one row that the cuts of its rays read, found once for the row: none of them
// changes while the row is cut (but the box, read again after every mark), and after a ray's
// attribute bytes are stored the compiler would read every value again from memory.
struct UnderBallRow {
    DexelDirectionBlock* block;
    int i2;
    CutScratch* scratch;
    std::vector<double>* volumeTerms;
    int* endCount;
    size_t rowStart;        // index of the row's ray 0
    float* tops;            // the row's top summary
    const int32_t* counts;  // the row's counts
    int capacity;
    const double* coordinates;  // the rays' cross coordinates along the row
    double tipT;
    const double* C;  // the sphere's centre
    double RR, sphereMargin, e2, c2;
    int cells1;  // the last cell along the row: rays 0 and this weigh half
    double rowArea;
    // The tip plane's value on the ray at c1 is planeFactor1 c1 + planeTerm2 + planeOffset.
    double planeFactor1, planeTerm2, planeOffset, planeFactorRay, bandHeight;
    // The colour of a new end: the cut's, or under a feed move the pen's, with bit 0 above the
    // band unless a cycle's rapid in the hole.
    bool bandTest;
    uint8_t baseColour;
    int32_t tag;
    bool heightCheck, hasShank;
    const int32_t* lower1;
    const int32_t* upper1;
    int32_t lower2, upper2;
    // The box this thread marked last, where it holds this row (read again after every mark).
    bool boxHoldsRow;
    double boxLow, boxHigh;
    int boxFirst1, boxLast1;
};

// The box this thread marked last as the row sees it.
__attribute__((always_inline)) inline void ReadUnderBallBox(UnderBallRow* row)
{
    const CutScratch::MarkedBox& box = row->scratch->lastBox;
    row->boxHoldsRow = box.block == row->block && row->lower2 >= box.first2 && row->upper2 <= box.last2;
    row->boxLow = box.low;
    row->boxHigh = box.high;
    row->boxFirst1 = box.first1;
    row->boxLast1 = box.last1;
}

__attribute__((always_inline)) inline void SetUpUnderBallRow(const ToolShape& tool, DexelDirectionBlock* block, int i2,
                                                             CutScratch* scratch, std::vector<double>* volumeTerms,
                                                             int* endCount, UnderBallRow* row)
{
    const DexelSweepState* st = block->sweep;
    row->block = block;
    row->i2 = i2;
    row->scratch = scratch;
    row->volumeTerms = volumeTerms;
    row->endCount = endCount;
    row->tipT = st->basePoint[2];
    row->coordinates = block->crossCoordinates1;
    row->C = st->cornerCentrePoint;
    const double R = g_CutBoundRadius;
    row->RR = R * R;
    row->sphereMargin = 1e-9 * (1.0 + std::fabs(row->C[2]));
    row->e2 = row->C[1] - block->crossCoordinates2[i2];
    row->rowStart = size_t(i2) * size_t(block->crossNodeCount1);
    row->tops = g_RaySummaries.tops + row->rowStart;
    row->hasShank = tool.g->hasShank;
    row->counts = block->counts + row->rowStart;
    row->capacity = block->capacity;
    row->c2 = block->crossCoordinates2[i2];
    row->cells1 = block->crossCellCount1;
    const double pitch = block->pitch;
    double rowArea = pitch * pitch;
    if (i2 == 0 || i2 == block->crossCellCount2) rowArea *= 0.5;
    row->rowArea = rowArea;
    row->planeFactor1 = t_ToolAxisPlane[block->crossAxis1];
    row->planeTerm2 = t_ToolAxisPlane[block->crossAxis2] * row->c2;
    row->planeOffset = t_ToolAxisPlane[3];
    row->planeFactorRay = t_ToolAxisPlane[block->rayAxis];
    row->bandHeight = t_ToolAxisPlane[5];
    const bool feedColour = g_HeldCutContext.motionKind > MOTION_RAPID;
    row->bandTest = feedColour && !g_HeldCutContext.cycleRapidInHole;
    row->baseColour = feedColour ? g_HeldCutContext.toolPen : t_CutColour[0];
    row->tag = t_CutLineTag[0];
    row->heightCheck = CutLengthCheck() > 0;
    row->lower1 = block->crossLowerBlock1;
    row->upper1 = block->crossUpperBlock1;
    row->lower2 = block->crossLowerBlock2[i2];
    row->upper2 = block->crossUpperBlock2[i2];
    ReadUnderBallBox(row);
}

// The chords of the ball's column and shank at the position this thread cuts. They depend on the
// position only: found by the first row the thread cuts at it, and kept in its scratch for the whole
// sweep (a thread cuts its tasks one after the other, each at every position that reaches it, so it
// comes back to a position once per task).
__attribute__((always_inline)) inline const AxialUpperParts& GetPositionUpperParts(const ToolShape& tool,
                                                                                   DexelDirectionBlock* block,
                                                                                   CutScratch* scratch)
{
    const size_t j = size_t(t_PositionIndex);
    std::vector<PositionUpperParts>& positions = scratch->upperParts;
    if (positions.size() <= j) positions.resize(j + 1);
    PositionUpperParts& kept = positions[j];
    if (kept.sweep != g_SweepSerial) {
        FindAxialUpperParts(tool, block, &kept.parts);
        kept.sweep = g_SweepSerial;
    }
    return kept.parts;
}

// MoveTopUnderBall's store of the new top t0 of a ray in separate arrays (material: its ends).
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void MoveSeparateTop(DexelDirectionBlock* block, int d, int c, double* material, int n, double t0, uint8_t colour,
                     int32_t tag)
{
    uint8_t* attributes = GetDexelAttributesPointer(d, c, block->counts, block->ends, block->attributes);
    int32_t* values = GetDexelValuesPointer(d, c, block->counts, block->ends, block->values);
    material[n - 1] = t0;
    attributes[n - 1] = colour;
    values[n - 1] = tag;
}

// The lean cut of ray i1 (index d, c1 its cross coordinate): its highest interval loses the part
// above t0, up to its exit, the top end moving down to t0; with the end, colour, tag, piece, volume
// term, summary entry, block marks and checks that SubtractBodyIntervals gives it.
__attribute__((always_inline)) inline void MoveTopUnderBall(UnderBallRow* row, int i1, int d, double c1,
                                                            double* material, int n, double t0, double exit)
{
    DexelDirectionBlock* block = row->block;
    const double plane = row->planeFactor1 * c1 + row->planeTerm2 + row->planeOffset;
    uint8_t colour = row->baseColour;
    if (row->bandTest && std::fabs(row->planeFactorRay * t0 + plane) > row->bandHeight) colour |= 1;
    double area = row->rowArea;
    if (i1 == 0 || i1 == row->cells1) area *= 0.5;
    const int c = row->capacity;
    row->tops[i1] = TopBound(t0);
    if (n <= c) {
        const size_t slot = size_t(d) * size_t(c) + size_t(n - 1);
        material[n - 1] = t0;
        block->attributes[slot] = colour;
        block->values[slot] = row->tag;
    } else if (IsDexelCompactCapacity(c) && !DexelSlotHoldsBlock(block->ends + d)) {
        StoreCompactRayTop(block, row->scratch, d, t0, colour, row->tag);  // material is the ray's copy
    } else {
        MoveSeparateTop(block, d, c, material, n, t0, colour, row->tag);
    }
    AddVolumeTerm(row->volumeTerms, 0.0 + (exit - t0) * area);
    *row->endCount += 2;
    // MarkRayBlocks: most pieces lie in the box this thread marked last.
    const bool inBox = row->boxHoldsRow && t0 >= row->boxLow && exit <= row->boxHigh &&
                       row->lower1[i1] >= row->boxFirst1 && row->upper1[i1] <= row->boxLast1;
    if (!inBox || row->heightCheck) {
        CutScratch* scratch = row->scratch;
        double* pieces = scratch->pieces;
        pieces[0] = t0;
        pieces[1] = exit;
        if (!inBox) {
            // Most of the others lie in a box marked a little earlier, which then becomes the
            // one the next rays are tested against first.
            if (const CutScratch::MarkedBox* known = FindMarkedBox(scratch, block, row->lower1[i1], row->upper1[i1],
                                                                   row->lower2, row->upper2, t0, exit)) {
                scratch->lastBox = *known;
            } else {
                MarkRayBlocksOutsideBox(block, scratch, i1, row->i2, pieces, 2);
            }
            ReadUnderBallBox(row);
        }
        if (row->heightCheck) CheckAxialDepth(block->rayAxis, plane, pieces, 2, &scratch->checks);
    }
}

// The cut of ray i1 of the row that the summary tests leave open. A visited ray is passed over when
// the tip or the sphere's lower crossing clears its top; a ray through the sphere whose top interval
// only loses the part above the sphere's lower crossing (the tool moved on by a step: one candidate
// from below that top to above it) is cut by MoveTopUnderBall; every other ray by the general
// routines (CutBallAfterSphere with the column and shank found on the axis).
__attribute__((always_inline)) inline void CutOpenRayUnderBall(const ToolShape& tool, UnderBallRow* row,
                                                               const AxialUpperParts& parts, RowFlags* flags, int i1)
{
    DexelDirectionBlock* block = row->block;
    const double* C = row->C;
    const int n = row->counts[i1];
    if (n == 0) return;
    const int d = int(row->rowStart) + i1;
    double* material = GetRayEndsForCut(block, row->capacity, d, n, row->scratch);
    const double top = material[n - 1];
    if (row->tipT >= top) return;
    // IntersectSphere's arithmetic, with the root only where the squares leave it open.
    const double c1 = row->coordinates[i1];
    const double e1 = C[0] - c1;
    const double q = e1 * e1 + row->e2 * row->e2;
    double sphere[2] = {0.0, 0.0};
    if (!(q < row->RR)) {
        // Beside the sphere: the column and shank may still meet it.
        RayContext ray;
        SetUpRay(&ray, block, i1, row->i2, row->scratch, nullptr, row->volumeTerms, row->endCount);
        CutBallAfterSphere(tool, ray, flags, 0, sphere, false, &parts);
        ReadUnderBallBox(row);
        return;
    }
    const double u = C[2] - top - row->sphereMargin;
    if (u > 0.0 && u * u > row->RR - q) return;
    const double root = std::sqrt(row->RR - q);
    sphere[0] = C[2] - root;
    sphere[1] = C[2] + root;
    if (sphere[0] >= top) return;
    int columnCount, shankCount;
    double column[2] = {0.0, 0.0}, shank[2] = {0.0, 0.0};
    IntersectAxialUpperParts(parts, c1, row->c2, flags, &columnCount, column, &shankCount, shank, row->hasShank);
    // Without the shank, JoinUpperParts gives the hull of the sphere's and the column's chords.
    double t0 = sphere[0], t1 = sphere[1];
    if (columnCount == 2) {
        if (column[0] < t0) t0 = column[0];
        if (column[1] > t1) t1 = column[1];
    }
    // One candidate of at least the least chord; the highest interval is the first whose exit
    // lies above its start, begins below it and ends within it.
    const double exit = top;
    if (!(shankCount != 2 && n >= 2 && n <= DEXEL_MAX_ENDS && t1 - t0 >= kMinChord && t0 < exit &&
          material[n - 2] < t0 && !(t1 < exit) && (n == 2 || material[n - 3] <= t0))) {
        IntervalList list;
        AddInterval(&list, sphere[0], sphere[1]);
        JoinUpperParts(&list, columnCount, column, shankCount, shank);
        RayContext ray;
        SetUpRay(&ray, block, i1, row->i2, row->scratch, nullptr, row->volumeTerms, row->endCount);
        SubtractBodyIntervals(ray, list, BodyCutOptions{false, true});
        ReadUnderBallBox(row);
        return;
    }
    MoveTopUnderBall(row, i1, d, c1, material, n, t0, exit);
}

}  // namespace

void SweepZRowUnderBall(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
                        std::vector<double>* volumeTerms, int* endCount, double outsideReach, double dy)
{
    const DexelSweepState* st = block->sweep;
    int low1 = st->rangeLow1, high1 = st->rangeHigh1;
    if (!NarrowRowToReach(block, outsideReach, dy, &low1, &high1)) return;
    UnderBallRow row;
    SetUpUnderBallRow(tool, block, i2, scratch, volumeTerms, endCount, &row);
    const double* C = row.C;
    const SummaryTest summaryTest{
        row.tops, row.coordinates, row.tipT, st->basePoint[0], dy * dy,         outsideReach, true,
        C[0],     row.e2 * row.e2, C[2],     row.RR,           row.sphereMargin};
    const AxialUpperParts& parts = GetPositionUpperParts(tool, block, scratch);
    RowFlags flags{-1, -1, -1};
    const bool fourLanes = SummaryFourLanes();
    uint64_t open = 0;
    int chunk = low1;  // the first ray of the chunk after the one open describes
    for (;;) {
        while (open == 0 && chunk <= high1) {
#if defined(__x86_64__) && defined(__GNUC__)
            if (fourLanes)
                open = SummaryOpenBitsFour(summaryTest, chunk, std::min(chunk + 63, high1));
            else
#endif
                open = SummaryOpenBits(summaryTest, chunk, std::min(chunk + 63, high1));
            chunk += 64;
        }
        if (open == 0) break;
        const int i1 = chunk - 64 + __builtin_ctzll(open);
        open &= open - 1;
        CutOpenRayUnderBall(tool, &row, parts, &flags, i1);
    }
}

void CutZRayUnderBall(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
                      std::vector<double>* volumeTerms, int* endCount, int i1)
{
    UnderBallRow row;
    SetUpUnderBallRow(tool, block, i2, scratch, volumeTerms, endCount, &row);
    const AxialUpperParts& parts = GetPositionUpperParts(tool, block, scratch);
    // The row flags only pass over rays past a solid's one run of hits: fresh, they test the ray.
    RowFlags flags{-1, -1, -1};
    CutOpenRayUnderBall(tool, &row, parts, &flags, i1);
}
