// The summary bit tests of up to 64 rays of a row at once: on the Z-rays' top summary under a tool
// along +Z or crossing them obliquely, on the X- and Y-rays' gap summary under a tool crossing them
// obliquely or across their axis. Each gives the bits of the rays it leaves open (bit k for ray
// first + k), with the very arithmetic of the sweep's test of one ray, two rays at a time (SSE2) or
// four (AVX2), so that the bits do not depend on the processor.
#pragma once
#include <cstdint>

// The summary tests of the Z-rays first .. last (at most 64) of a row under a tool along +Z, as
// bits (bit k for ray first + k) of the rays they leave open: a ray whose summary top the tip
// clears, that lies outside the reach, or (sphere set: a ball) whose summary top lies below the
// sphere's lower crossing by the margin, tested on squares, is passed over. Two rays at a time
// where the processor has the paired instructions, with the same operations in the same order as
// for one, so the bits do not depend on it.
struct SummaryTest {
    const float* tops;
    const double* coordinates;  // the row's cross coordinates along its rays' index
    double tipT, baseX, dySquared, outsideReach;
    bool sphere;
    double centreX, e2Squared, centreZ, radiusSquared, margin;
};

uint64_t SummaryOpenBits(const SummaryTest& s, int first, int last);
#if defined(__x86_64__) && defined(__GNUC__)
// SummaryOpenBits four rays at a time (AVX2).
uint64_t SummaryOpenBitsFour(const SummaryTest& s, int first, int last);
#endif

// The summary tests of a row's rays first .. last (at most 64) under a tool (not a ball) crossing
// them obliquely, as bits of the rays they leave open (ObliqueSummaryOpenBits for the Z-rays'
// tops, ObliqueGapOpenBits for the X- and Y-rays' known empty stretches). The arithmetic of
// SweepRow's test of one ray, operation for operation, two rays at a time where the processor has
// the paired instructions.
struct ObliqueRowTest {
    const float* summary;       // the row's tops (one per ray) or stretches (low, high per ray)
    const double* coordinates;  // the row's cross coordinates along its rays' index
    double baseX, n0, n1, n2, b2, rowTerm, reachTerm, planeMargin, inverseRayComponent, inverseA, tipT, margin;
};

// The values of the chords of a chunk's rays (index: the ray's bit) that the summary tests find on
// their way, for SweepRow's test of the rays they leave open: the rays outside the reach hold none.
struct ObliqueChordValues {
    double disc[64], onLimit[64], centre[64], halfSquared[64], split[64];
};

uint64_t ObliqueSummaryOpenBits(const ObliqueRowTest& s, int first, int last, ObliqueChordValues* values);
uint64_t ObliqueGapOpenBits(const ObliqueRowTest& s, int first, int last, ObliqueChordValues* values);

// The gap tests of a row's X- or Y-rays first .. last (at most 64) under a tool (not a ball) whose
// axis lies across them (n[2] = 0), as bits of the rays they leave open: SweepRow's test of one
// ray, operation for operation, two rays at a time where the processor has the paired
// instructions.
struct AcrossRowTest {
    const float* gaps;          // the row's known empty stretches (low, high per ray)
    const double* coordinates;  // the row's cross coordinates along its rays' index
    double baseX, n0, n1, n2, b2, rowC, A, planeMargin, tipT, offset;
};

uint64_t AcrossGapOpenBits(const AcrossRowTest& s, int first, int last);

#if defined(__x86_64__) && defined(__GNUC__)
// ObliqueSummaryOpenBits, ObliqueGapOpenBits and AcrossGapOpenBits four rays at a time (AVX2).
uint64_t ObliqueSummaryOpenBitsFour(const ObliqueRowTest& s, int first, int last, ObliqueChordValues* values);
uint64_t ObliqueGapOpenBitsFour(const ObliqueRowTest& s, int first, int last, ObliqueChordValues* values);
uint64_t AcrossGapOpenBitsFour(const AcrossRowTest& s, int first, int last);
#endif

// Whether the summary tests run four rays at a time (the processor allows it and no test asked for
// the pairs).
bool SummaryFourLanes();
// With pairsOnly the kernel tests the summary two rays at a time even where it could four (whose
// results must be the same). For tests.
void SetCutSummaryPairsOnlyForTest(bool pairsOnly);
