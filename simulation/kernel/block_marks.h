// The display blocks a thread's cuts change, marked in the thread's own marks (merged into the work's
// after the sweep). A thread keeps the boxes of blocks it marked last, so that the spans of the rays
// that follow, which mostly fall in one of them, are passed over without marking anything again.
#pragma once
#include <algorithm>
#include <cstdint>

#include "simulation/kernel/sweep_scratch.h"
#include "work_model/dexel/direction_blocks.h"

// Forgets the boxes a thread marked: its marks were merged, cleared or made anew.
inline void ForgetMarkedBoxes(CutScratch* scratch)
{
    scratch->lastBox.block = nullptr;
    scratch->recentCount = 0;
    scratch->recentNext = 0;
}

// The recent box of block b that holds a span low .. high of a ray whose cross blocks are
// l1 .. u1 and l2 .. u2 (null: none): every block the span's marking would set is set already.
inline const CutScratch::MarkedBox* FindMarkedBox(const CutScratch* scratch, const DexelDirectionBlock* b, int l1,
                                                  int u1, int l2, int u2, double low, double high)
{
    for (int k = 0; k < scratch->recentCount; k++) {
        const CutScratch::MarkedBox& box = scratch->recentBoxes[k];
        if (box.block == b && low >= box.low && high <= box.high && l1 >= box.first1 && u1 <= box.last1 &&
            l2 >= box.first2 && u2 <= box.last2)
            return &box;
    }
    return nullptr;
}

// Marks the display blocks of the pieces of ray (i1, i2) of block b, cut by the thread of scratch,
// in the thread's own marks. A span whose blocks lie in a box this thread marked recently is
// passed over: marks are only set.
void MarkRayBlocksOutsideBox(DexelDirectionBlock* b, CutScratch* scratch, int i1, int i2, const double* pieces,
                             int pieceEnds);

// MarkRayBlocksOutsideBox where the span does not lie in the box this thread marked last.
inline void MarkRayBlocksAt(DexelDirectionBlock* b, CutScratch* scratch, int i1, int i2, const double* pieces,
                            int pieceEnds)
{
    // Most changed rays of a row fall in the box marked last: tested on the span first, then on
    // the ray's cross blocks, before anything else is read.
    if (pieceEnds < 1) return;
    const CutScratch::MarkedBox& box = scratch->lastBox;
    if (box.block == b && pieces[0] >= box.low && pieces[pieceEnds - 1] <= box.high &&
        uint32_t(i1 - box.near1) <= uint32_t(box.span1) && uint32_t(i2 - box.near2) <= uint32_t(box.span2))
        return;
    MarkRayBlocksOutsideBox(b, scratch, i1, i2, pieces, pieceEnds);
}
