// Merging two intervals, and merging a column's and a shank's intervals into a ray's candidates.
#include "simulation/kernel/interval_lists.h"

namespace {

const double kJoinGap = 1e-9;  // intervals this close become one

}  // namespace

void MergeIntervalPair(const double P[2], const double Q[2], IntervalList* out)
{
    out->count = 0;
    if (Q[0] >= P[0] && Q[1] <= P[1]) {  // Q inside P
        AddInterval(out, P[0], P[1]);
    } else if (P[0] >= Q[0] && P[1] <= Q[1]) {  // P inside Q
        AddInterval(out, Q[0], Q[1]);
    } else if (P[0] <= Q[0] && P[0] < Q[1] && Q[0] - P[1] < kJoinGap) {
        AddInterval(out, P[0], Q[1]);
    } else if (Q[0] <= P[0] && Q[0] < P[1] && P[0] - Q[1] < kJoinGap) {
        AddInterval(out, Q[0], P[1]);
    } else if (P[0] <= Q[0]) {
        AddInterval(out, P[0], P[1]);
        AddInterval(out, Q[0], Q[1]);
    } else {
        AddInterval(out, Q[0], Q[1]);
        AddInterval(out, P[0], P[1]);
    }
}

void UpdateIntervalOverlap(double* candidates, int* candidateCount, int columnCount, const double column[2],
                           int shankCount, const double shank[2])
{
    IntervalList list;
    const bool haveColumn = columnCount == 2;
    const bool haveShank = shankCount == 2;
    double P[2];
    bool haveP = false;
    if (*candidateCount >= 2) {
        P[0] = candidates[0];
        P[1] = candidates[*candidateCount - 1];
        haveP = true;
        if (haveColumn) {
            if (column[0] < P[0]) P[0] = column[0];
            if (column[1] > P[1]) P[1] = column[1];
        }
    } else if (haveColumn) {
        P[0] = column[0];
        P[1] = column[1];
        haveP = true;
    } else if (haveShank) {
        P[0] = shank[0];
        P[1] = shank[1];
        haveP = true;
        *candidateCount = 2;
        candidates[0] = P[0];
        candidates[1] = P[1];
        return;
    }
    if (!haveP) {
        *candidateCount = 0;
        return;
    }
    if (haveShank)
        MergeIntervalPair(P, shank, &list);
    else
        AddInterval(&list, P[0], P[1]);
    // One or two intervals: copied end by end within that bound (a copy of open length would be a
    // library call on every ray).
    for (int k = 0; k < list.count && k < 4; k++) candidates[k] = list.ends[k];
    *candidateCount = list.count;
}
