// The Z-rows under a ball along +Z, visited through the top summary: most rays are passed over on
// the summary's bound of their top, and most of the rest lose the top of their highest interval,
// which is moved in place with the row's values found once.
#include <algorithm>
#include <cmath>

#include "simulation/kernel/ball_flat_cuts.h"
#include "simulation/kernel/row_sweeps.h"
#include "simulation/kernel/summary_bit_tests.h"

void SweepZRowUnderBall(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
                        std::vector<double>* volumeTerms, int* endCount, double outsideReach, double dy)
{
    const DexelSweepState* st = block->sweep;
    const double tipT = st->basePoint[2];
    int low1 = st->rangeLow1, high1 = st->rangeHigh1;
    // Only the rays within the reach of the axis, found from the reach circle's chord in this row
    // widened by two nodes (the summary tests stay the exact ones).
    const double rest = outsideReach - dy * dy;
    if (rest < 0.0) return;  // dx^2 + dy^2 >= dy^2 > the reach's square for every ray of the row
    const double half = std::sqrt(rest);
    const double* coordinates = block->crossCoordinates1;
    const double origin = coordinates[0], pitch = block->pitch;
    const double first = std::floor((st->basePoint[0] - half - origin) / pitch) - 2.0;
    const double last = std::ceil((st->basePoint[0] + half - origin) / pitch) + 2.0;
    if (first > double(low1) && first <= double(high1)) low1 = int(first);
    if (last < double(high1) && last >= double(low1)) high1 = int(last);
    const double* C = st->cornerCentrePoint;
    const double R = g_CutBoundRadius;
    const double RR = R * R;
    const double sphereMargin = 1e-9 * (1.0 + std::fabs(C[2]));
    const double e2 = C[1] - block->crossCoordinates2[i2];
    const size_t rowStart = size_t(i2) * size_t(block->crossNodeCount1);
    float* tops = g_RaySummaries.tops + rowStart;
    const SummaryTest summaryTest{tops, coordinates, tipT, st->basePoint[0], dy * dy, outsideReach,
                                  true, C[0], e2 * e2, C[2], RR, sphereMargin};
    // The column's and shank's chords depend on the position only: found by the first row a thread
    // cuts at it.
    static thread_local struct {
        uint64_t sweep = 0;
        int position = -1;
        AxialUpperParts parts;
    } t_Parts;
    if (t_Parts.sweep != g_SweepSerial || t_Parts.position != t_PositionIndex) {
        FindAxialUpperParts(tool, block, &t_Parts.parts);
        t_Parts.sweep = g_SweepSerial;
        t_Parts.position = t_PositionIndex;
    }
    const AxialUpperParts& parts = t_Parts.parts;
    RowFlags flags{-1, -1, -1};
    const bool hasShank = tool.g->hasShank;
    // The row's values of the lean cut: none of them changes while the row is cut.
    const int32_t* counts = block->counts + rowStart;
    const int c = block->capacity;
    const double c2 = block->crossCoordinates2[i2];
    const int cells1 = block->crossCellCount1;
    double rowArea = pitch * pitch;
    if (i2 == 0 || i2 == block->crossCellCount2) rowArea *= 0.5;
    const double planeFactor1 = t_ToolAxisPlane[block->crossAxis1];
    const double planeTerm2 = t_ToolAxisPlane[block->crossAxis2] * c2;
    const double planeOffset = t_ToolAxisPlane[3];
    const double planeFactorRay = t_ToolAxisPlane[block->rayAxis];
    const double bandHeight = t_ToolAxisPlane[5];
    // The colour of a new end: the cut's, or under a feed move the pen's, with bit 0 above the
    // band unless a cycle's rapid in the hole.
    const bool feedColour = g_MotionKind > 0;
    const bool bandTest = feedColour && !g_CycleRapidInHole;
    const uint8_t baseColour = feedColour ? g_ToolPenAttribute : t_CutColour[0];
    const int32_t tag = t_CutLineTag[0];
    const bool heightCheck = g_HeightCheck > 0;
    const int32_t* lower1 = block->crossLowerBlock1;
    const int32_t* upper1 = block->crossUpperBlock1;
    const int32_t lower2 = block->crossLowerBlock2[i2], upper2 = block->crossUpperBlock2[i2];
    // The box this thread marked last, where it holds this row (read again after every mark).
    bool boxHoldsRow = false;
    double boxLow = 0.0, boxHigh = 0.0;
    int boxFirst1 = 0, boxLast1 = -1;
    auto readBox = [&]() {
        const CutScratch::MarkedBox& box = scratch->lastBox;
        boxHoldsRow = box.block == block && lower2 >= box.first2 && upper2 <= box.last2;
        boxLow = box.low;
        boxHigh = box.high;
        boxFirst1 = box.first1;
        boxLast1 = box.last1;
    };
    readBox();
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
        const int n = counts[i1];
        if (n == 0) continue;
        const int d = int(rowStart) + i1;
        double* material = GetDexelEndsPointer(d, c, block->counts, block->ends);
        const double top = material[n - 1];
        if (tipT >= top) continue;
        // IntersectSphere's arithmetic, with the root only where the squares leave it open.
        const double c1 = coordinates[i1];
        const double e1 = C[0] - c1;
        const double q = e1 * e1 + e2 * e2;
        double sphere[2] = {0.0, 0.0};
        if (!(q < RR)) {
            // Beside the sphere: the column and shank may still meet it.
            RayContext ray;
            SetUpRay(&ray, block, i1, i2, scratch, nullptr, volumeTerms, endCount);
            CutBallAfterSphere(tool, ray, &flags, 0, sphere, false, &parts);
            readBox();
            continue;
        }
        const double u = C[2] - top - sphereMargin;
        if (u > 0.0 && u * u > RR - q) continue;
        const double root = std::sqrt(RR - q);
        sphere[0] = C[2] - root;
        sphere[1] = C[2] + root;
        if (sphere[0] >= top) continue;
        int columnCount, shankCount;
        double column[2] = {0.0, 0.0}, shank[2] = {0.0, 0.0};
        IntersectAxialUpperParts(parts, c1, c2, &flags, &columnCount, column, &shankCount, shank, hasShank);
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
            SetUpRay(&ray, block, i1, i2, scratch, nullptr, volumeTerms, endCount);
            SubtractBodyIntervals(ray, list, BodyCutOptions{false, true});
            readBox();
            continue;
        }
        const double plane = planeFactor1 * c1 + planeTerm2 + planeOffset;
        uint8_t colour = baseColour;
        if (bandTest && std::fabs(planeFactorRay * t0 + plane) > bandHeight) colour |= 1;
        double area = rowArea;
        if (i1 == 0 || i1 == cells1) area *= 0.5;
        uint8_t* attributes = GetDexelAttributesPointer(d, c, block->counts, block->ends, block->attributes);
        int32_t* values = GetDexelValuesPointer(d, c, block->counts, block->values);
        material[n - 1] = t0;
        tops[i1] = TopBound(t0);
        attributes[n - 1] = colour;
        values[n - 1] = tag;
        volumeTerms->push_back(0.0 + (exit - t0) * area);
        *endCount += 2;
        // MarkRayBlocks: most pieces lie in the box this thread marked last.
        const bool inBox = boxHoldsRow && t0 >= boxLow && exit <= boxHigh && lower1[i1] >= boxFirst1 &&
                           upper1[i1] <= boxLast1;
        if (!inBox || heightCheck) {
            double* pieces = scratch->pieces;
            pieces[0] = t0;
            pieces[1] = exit;
            if (!inBox) {
                // Most of the others lie in a box marked a little earlier, which then becomes the
                // one the next rays are tested against first.
                if (const CutScratch::MarkedBox* known =
                        FindMarkedBox(scratch, block, lower1[i1], upper1[i1], lower2, upper2, t0, exit)) {
                    scratch->lastBox = *known;
                } else {
                    MarkRayBlocksOutsideBox(block, scratch, i1, i2, pieces, 2);
                }
                readBox();
            }
            if (heightCheck) CheckAxialDepth(block->rayAxis, plane, pieces, 2, &scratch->checks);
        }
    }
}
