// The short interval lists a ray's candidates are built in: growing one interval to cover another,
// merging a column's and a shank's intervals, and the row flags that pass over the rays past a
// solid's run of hits.
#pragma once

constexpr int kMaxCandidateEnds = 16;  // candidate intervals of one ray phase

// A short list of intervals (ascending, disjoint or touching) as plain ends.
struct IntervalList {
    double ends[kMaxCandidateEnds];
    int count = 0;
};

inline void AddInterval(IntervalList* list, double a, double b)
{
    if (list->count + 2 > kMaxCandidateEnds) return;
    list->ends[list->count++] = a;
    list->ends[list->count++] = b;
}

// The list becomes one interval, from the smallest of its first end and a to the largest of its last
// end and b.
inline void CoverInterval(IntervalList* list, double a, double b)
{
    if (list->count == 0) {
        AddInterval(list, a, b);
        return;
    }
    double lo = list->ends[0] < a ? list->ends[0] : a;
    double hi = list->ends[list->count - 1] > b ? list->ends[list->count - 1] : b;
    list->count = 2;
    list->ends[0] = lo;
    list->ends[1] = hi;
}

// P and Q into out: one interval when one holds the other or they overlap or lie less than 1e-9 apart
// (no sliver of material is left between two solids that touch), else both, ordered by start.
void MergeIntervalPair(const double P[2], const double Q[2], IntervalList* out);

// Row flags: -1 untested in the row, 0 hit, 1 left after a hit (not tested again in the row).
inline void UpdateRowFlag(int* flag, bool hit)
{
    if (hit)
        *flag = 0;
    else if (*flag == 0)
        *flag = 1;
}

// Row flags of the current row.
struct RowFlags {
    int column, shank, radiusMill;
};

// The candidates of a flat-ended body: its column's and shank's chords, merged by
// MergeIntervalPair where the ray meets both.
inline void JoinColumnAndShank(IntervalList* list, int columnCount, const double column[2], int shankCount,
                               const double shank[2])
{
    if (columnCount == 2 && shankCount == 2)
        MergeIntervalPair(column, shank, list);
    else if (columnCount == 2)
        AddInterval(list, column[0], column[1]);
    else if (shankCount == 2)
        AddInterval(list, shank[0], shank[1]);
}

// UpdateIntervalOverlap on a list in place: the candidates' span widened to cover the column, then
// merged with the shank by MergeIntervalPair.
inline void JoinUpperParts(IntervalList* list, int columnCount, const double column[2], int shankCount,
                           const double shank[2])
{
    double P[2];
    if (list->count >= 2) {
        P[0] = list->ends[0];
        P[1] = list->ends[list->count - 1];
        if (columnCount == 2) {
            if (column[0] < P[0]) P[0] = column[0];
            if (column[1] > P[1]) P[1] = column[1];
        }
    } else if (columnCount == 2) {
        P[0] = column[0];
        P[1] = column[1];
    } else {
        list->count = 0;
        if (shankCount == 2) AddInterval(list, shank[0], shank[1]);
        return;
    }
    if (shankCount == 2) {
        MergeIntervalPair(P, shank, list);
    } else {
        list->count = 0;
        AddInterval(list, P[0], P[1]);
    }
}

// Joins column and shank intervals into the candidate list (count 0 or 2 in, 0, 2 or 4 out).
void UpdateIntervalOverlap(double* candidates, int* candidateCount, int columnCount, const double column[2],
                           int shankCount, const double shank[2]);
