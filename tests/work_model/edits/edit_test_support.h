// Helpers of the model edit tests: small works built ray by ray, rays read back, whole works compared
// ray for ray, and the material's extents measured from the rays.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/ray_axes.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"

// A work of one undo level with empty rays: nodes per axis, pitch, node (0, 0, 0) at origin, identity
// placement.
inline bool MakeEmptyWork(WorkModel* work, const int nodes[3], double pitch, const double origin[3])
{
    *work = WorkModel{};
    work->nodeCountX = nodes[0];
    work->nodeCountY = nodes[1];
    work->nodeCountZ = nodes[2];
    work->pitch = pitch;
    work->undoLevels = 1;
    for (int k : {0, 4, 8}) work->rotation[k] = work->inverseRotation[k] = 1.0;
    work->originX = origin[0];
    work->originY = origin[1];
    work->originZ = origin[2];
    return SetUpWorkGrid(work) == 1 && AllocateWorkModelArrays(work) == 1;
}

// A box work min..max (box[0..2] min, box[3..5] max) at pitch, node 0 on the minimum corner.
inline bool MakeBoxWork(WorkModel* work, const double box[6], double pitch)
{
    *work = WorkModel{};
    work->undoLevels = 1;
    return CreateBoxWorkIdentity(work, box, pitch) == 1;
}

// The ray of the family along axis through cross nodes (i1, i2), in the family's cross order (Z-rays
// X, Y; X-rays Y, Z; Y-rays Z, X).
inline int RayIndex(const WorkModel* work, int axis, int i1, int i2)
{
    const int first = axis == 2 ? 0 : axis == 0 ? 1 : 2;
    return i1 + i2 * GetNodeCountAlongAxis(work, first);
}

inline void SetRay(WorkModel* work, int axis, int i1, int i2, const std::vector<double>& ends, uint8_t attribute = 0,
                   int32_t value = 0)
{
    DexelFamily* f = GetFamilyAlongAxis(work, axis);
    const std::vector<uint8_t> attributes(ends.size(), attribute);
    const std::vector<int32_t> values(ends.size(), value);
    StoreDexel(RayIndex(work, axis, i1, i2), f->capacity, f->counts, f->ends, f->attributes, f->values, ends.data(),
               attributes.data(), values.data(), int(ends.size()));
}

inline std::vector<double> RayEnds(const WorkModel* work, int axis, int i1, int i2)
{
    const DexelFamily* f = GetFamilyAlongAxis(work, axis);
    const int d = RayIndex(work, axis, i1, i2);
    double endPair5[2];
    const double* ends = GetDexelEndsForReading(d, f->capacity, f->counts, f->ends, endPair5);
    return std::vector<double>(ends, ends + std::max(f->counts[d], 0));
}

inline std::vector<uint8_t> RayAttributes(const WorkModel* work, int axis, int i1, int i2)
{
    const DexelFamily* f = GetFamilyAlongAxis(work, axis);
    const int d = RayIndex(work, axis, i1, i2);
    uint8_t attributePair4[2];
    const uint8_t* bytes =
        GetDexelAttributesForReading(d, f->capacity, f->counts, f->ends, f->attributes, attributePair4);
    return std::vector<uint8_t>(bytes, bytes + std::max(f->counts[d], 0));
}

// Gives every ray whose cross node coordinates lie within [low, high] (ends included) the interval
// [low, high] of its own axis: a box on the model's grid.
inline void FillBox(WorkModel* model, const double low[3], const double high[3])
{
    for (int axis = 0; axis < 3; axis++) {
        const int first = axis == 2 ? 0 : axis == 0 ? 1 : 2, second = axis == 2 ? 1 : axis == 0 ? 2 : 0;
        const double* c1 = GetNodeCoordinatesAlongAxis(model, first);
        const double* c2 = GetNodeCoordinatesAlongAxis(model, second);
        for (int j = 0; j < GetNodeCountAlongAxis(model, second); j++)
            for (int i = 0; i < GetNodeCountAlongAxis(model, first); i++)
                if (c1[i] >= low[first] && c1[i] <= high[first] && c2[j] >= low[second] && c2[j] <= high[second])
                    SetRay(model, axis, i, j, {low[axis], high[axis]});
    }
}

// Sets every attribute byte of the work to byte.
inline void SetAllAttributes(WorkModel* work, uint8_t byte)
{
    for (int axis = 0; axis < 3; axis++) {
        DexelFamily* f = GetFamilyAlongAxis(work, axis);
        for (int d = 0; d < f->rayCount; d++) {
            if (f->counts[d] <= 0) continue;
            uint8_t pair[2];
            uint8_t* bytes = BeginDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, pair);
            std::fill(bytes, bytes + f->counts[d], byte);
            FinishDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, f->values, bytes, pair);
        }
    }
}

// Expects two works on the same grid to hold the same ends on every ray; reports the first few rays that
// differ. Returns the number of differing rays.
inline int CountDifferentRays(const WorkModel* a, const WorkModel* b, int report = 3)
{
    int different = 0;
    for (int axis = 0; axis < 3; axis++) {
        const DexelFamily* fa = GetFamilyAlongAxis(a, axis);
        const DexelFamily* fb = GetFamilyAlongAxis(b, axis);
        for (int d = 0; d < fa->rayCount; d++) {
            const int n = fa->counts[d];
            double endPair3[2];
            const double* ea = GetDexelEndsForReading(d, fa->capacity, fa->counts, fa->ends, endPair3);
            double endPair2[2];
            const double* eb = GetDexelEndsForReading(d, fb->capacity, fb->counts, fb->ends, endPair2);
            if (n == fb->counts[d] && std::equal(ea, ea + std::max(n, 0), eb)) continue;
            if (different++ < report)
                ADD_FAILURE() << "axis " << axis << " ray " << d << ": " << n << " ends against " << fb->counts[d];
        }
    }
    return different;
}

// Smallest and largest coordinate of the material along each axis, from every family's ends and the
// node coordinates of the rays that hold them.
inline void MaterialExtents(const WorkModel* work, double low[3], double high[3])
{
    for (int k = 0; k < 3; k++) {
        low[k] = 1e30;
        high[k] = -1e30;
    }
    for (int axis = 0; axis < 3; axis++) {
        const DexelFamily* f = GetFamilyAlongAxis(work, axis);
        const int first = axis == 2 ? 0 : axis == 0 ? 1 : 2, second = axis == 2 ? 1 : axis == 0 ? 2 : 0;
        const int nodesFirst = GetNodeCountAlongAxis(work, first);
        for (int d = 0; d < f->rayCount; d++) {
            const int n = f->counts[d];
            if (n <= 0) continue;
            double endPair1[2];
            const double* ends = GetDexelEndsForReading(d, f->capacity, f->counts, f->ends, endPair1);
            const double cross[2] = {GetNodeCoordinatesAlongAxis(work, first)[d % nodesFirst],
                                     GetNodeCoordinatesAlongAxis(work, second)[d / nodesFirst]};
            low[axis] = std::min(low[axis], ends[0]);
            high[axis] = std::max(high[axis], ends[n - 1]);
            low[first] = std::min(low[first], cross[0]);
            high[first] = std::max(high[first], cross[0]);
            low[second] = std::min(low[second], cross[1]);
            high[second] = std::max(high[second], cross[1]);
        }
    }
}

// Destroys a work at the end of a scope.
struct ScopedWork {
    WorkModel work{};
    ~ScopedWork() { DestroyWorkModel(&work); }
};
