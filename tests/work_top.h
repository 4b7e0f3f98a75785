// The top of a saved work's material, as the batch tests probe where a program cut.
#pragma once
#include <cmath>

#include "work_model/dexel/dexel_intervals.h"
#include "work_model/work_model.h"

// Top of the material on the Z-ray through machine (x, y), or NAN when the ray is empty.
inline double TopAt(const WorkModel& work, double x, double y)
{
    const int i = int(std::lround((x - work.originX) / work.pitch));
    const int j = int(std::lround((y - work.originY) / work.pitch));
    if (i < 0 || j < 0 || i >= work.nodeCountX || j >= work.nodeCountY) return NAN;
    const int d = i + j * work.nodeCountX;
    const DexelFamily& f = work.familyZ;
    if (f.counts[d] == 0) return NAN;
    double endPair1[2];
    return GetDexelEndsForReading(d, f.capacity, f.counts, f.ends, endPair1)[f.counts[d] - 1];
}
