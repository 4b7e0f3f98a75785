// The working values of the threads that cut: each thread's scratch (a copy of one ray, the pieces of
// one subtraction, the display blocks it marked, its check results). The scratches are made on the
// calling thread before a sweep and merged after it; during the sweep each thread touches only its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulation/kernel/cut_checks.h"
#include "simulation/kernel/cutting.h"
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/thread_position.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/work_model.h"

constexpr int kScratchEnds = DEXEL_MAX_ENDS + kMaxCandidateEnds + 2;

// The column and shank of a ball along +Z against the Z-rays, parallel to its axis: each meets a
// ray over its whole height or not at all, so their chords are the same for every ray they meet,
// found once on the axis; per ray only the cross distance decides, tested exactly as the solids'
// own intersections test it.
struct AxialUpperParts {
    int columnKind;  // 0: never met, 1: tool cylinder (root test), 2: open like the shank
    double column[2];
    bool shankPossible;
    double shank[2];
    double columnBase[2], shankBase[2];  // cross coordinates of the solids' base points
    double columnRadius, shankRadius;
    // Bounds of the square cross distance within which the root test surely meets the tool
    // cylinder and beyond which it surely misses it (between them the root decides).
    double columnSurelyIn, columnSurelyOut;
};

// A ball's column and shank at one position of a sweep, found by the first Z-row under the ball a
// thread cuts there (sweep_z_row_under_ball.cpp): the sweep (g_SweepSerial) they were found in.
struct PositionUpperParts {
    uint64_t sweep = 0;
    AxialUpperParts parts;
};

// Working values of one thread that cuts (worker 0 is the calling thread): a copy of one ray, the
// pieces of one subtraction, the display blocks it changed and its check results.
// Each thread's on its own cache lines.
struct alignas(64) CutScratch {
    double compactEnds[2];  // the two ends of an inline compact ray the cutting loops read
    double ends[kScratchEnds];
    uint8_t attributes[kScratchEnds];
    int32_t values[kScratchEnds];
    double pieces[kScratchEnds];
    std::vector<uint8_t> marks;  // one byte per display block of the work
    bool marked;                 // some mark is set
    size_t markLow, markHigh;    // the marks set lie in [markLow, markHigh)
    // The box of display blocks this thread marked last (valid while its marks are kept): the
    // cross block ranges of one family and the ray coordinates whose blocks lie in its ray-axis
    // range, so that a span of a neighbouring ray inside it is not marked again.
    struct MarkedBox {
        const DexelDirectionBlock* block;  // null: none
        int first1, last1, first2, last2;
        double low, high;
        int rayFirst, rayLast;  // the ray-axis blocks whose coordinates low, high are
        // The rays whose cross blocks lie in the box: cross 1 indices near1 .. near1 + span1,
        // cross 2 likewise (not found yet: near -1, span 0; found when a ray in it is marked).
        int near1, span1, near2, span2;
    } lastBox;
    // The last few distinct boxes this thread marked while its marks are kept (lastBox among
    // them): rows cross the same block columns and pieces the same block layers, so a piece that
    // misses the box marked last often lies in one marked before it.
    static constexpr int kRecentBoxes = 8;
    MarkedBox recentBoxes[kRecentBoxes];
    int recentCount, recentNext;
    CutCheckResults checks;
    std::vector<PositionUpperParts> upperParts;  // per position of the sweep (its index)
    int unstoredRays;                            // rays this thread could not store (past the most ends a ray holds)
    int unstoredPosition;                        // the first position (index in its sweep) of one of them
    int32_t unstoredTag;                         // and that position's line tag
};

// The scratches of workers 0 .. workers - 1, with marks for the work's display blocks, made on the
// calling thread before a sweep.
void ProvideScratches(int workers, const WorkModel* work);
// The scratch of worker `worker` (below the count last provided).
CutScratch* GetCutScratch(int worker);
// Hands the marks and check results of workers 0 .. workers - 1 to the work and the check records,
// clearing them for the next sweep. Marks are set bits and the checks flags and maxima, so the
// result does not depend on which worker cut which ray.
void MergeScratches(int workers, WorkModel* work);
// Releases every scratch (made again by the next sweep).
void ReleaseScratches();
