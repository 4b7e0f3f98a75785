// Copy of a work into a grid wider by whole cells, and the merge of interval gaps that lie within one
// cell of the ray's axis.
#include "work_model/edits/model_copy.h"

#include <cmath>
#include <vector>

#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/ray_axes.h"

namespace {

// The axes of the three families in pass order (Z-, X-, Y-rays) and their cross axes.
struct FamilyAxes {
    int rayAxis;
    int crossA;
    int crossB;
};
const FamilyAxes kFamilies[3] = {{2, 0, 1}, {0, 1, 2}, {1, 2, 0}};

bool HasArrays(const WorkModel* model)
{
    return model->nodeCountX > 0 && model->familyZ.counts && model->familyX.counts && model->familyY.counts &&
           model->coordinatesX && model->coordinatesY && model->coordinatesZ;
}

bool CanHoldCopy(const WorkModel* source, int margin, const WorkModel* destination)
{
    if (margin < 0 || !HasArrays(source) || !HasArrays(destination)) return false;
    if (destination->pitch != source->pitch) return false;
    for (int axis = 0; axis < 3; axis++) {
        const int64_t needed = int64_t(GetNodeCountAlongAxis(source, axis)) + 2 * int64_t(margin);
        if (GetNodeCountAlongAxis(destination, axis) < needed) return false;
    }
    return true;
}

}  // namespace

int CopyModelWithMargin(const WorkModel* source, int margin, WorkModel* destination)
{
    if (!CanHoldCopy(source, margin, destination)) return 0;
    int result = 1;
    for (const FamilyAxes& axes : kFamilies) {
        const DexelFamily* from = GetFamilyAlongAxis(source, axes.rayAxis);
        DexelFamily* to = GetFamilyAlongAxis(destination, axes.rayAxis);
        const int nodesA = GetNodeCountAlongAxis(source, axes.crossA);
        const int nodesB = GetNodeCountAlongAxis(source, axes.crossB);
        const int targetNodesA = GetNodeCountAlongAxis(destination, axes.crossA);
        const int c = from->capacity;
        for (int b = 0; b < nodesB; b++) {
            for (int a = 0; a < nodesA; a++) {
                const int d = a + b * nodesA;
                const int n = from->counts[d];
                const int target = (a + margin) + (b + margin) * targetNodesA;
                if (n <= 0 && to->counts[target] <= 0) continue;
                // The source's own arrays are the store's input: no copy through a buffer.
                double endPair[2];
                uint8_t attributePair[2];
                int32_t valuePair[2];
                const double* ends = GetDexelEndsForReading(d, c, from->counts, from->ends, endPair);
                const uint8_t* attributes =
                    GetDexelAttributesForReading(d, c, from->counts, from->ends, from->attributes, attributePair);
                const int32_t* values =
                    GetDexelValuesForReading(d, c, from->counts, from->ends, from->values, valuePair);
                if (StoreDexel(target, to->capacity, to->counts, to->ends, to->attributes, to->values, ends, attributes,
                               values, n > 0 ? n : 0) != 1)
                    result = 0;
            }
        }
    }
    return result;
}

void MergeIntervalsInSameCell(const double* ends, int count, double pitch, double origin, double* out, int* outCount)
{
    if (count <= 2) {
        for (int k = 0; k < count; k++) out[k] = ends[k];
        *outCount = count > 0 ? count : 0;
        return;
    }
    int n = 2;
    out[0] = ends[0];
    out[1] = ends[1];
    for (int k = 2; k + 1 < count; k += 2) {
        const double entry = ends[k];
        const double exit = ends[k + 1];
        // The first node at or above the entry against the first node above the previous exit. The
        // floor equals the integer part for every end on the grid and stays right below its first node.
        const double firstAtEntry = std::ceil((entry - origin) / pitch);
        const double firstAboveExit = std::floor((out[n - 1] - origin) / pitch) + 1.0;
        if (firstAtEntry == firstAboveExit) {
            out[n - 1] = exit;
        } else {
            out[n] = entry;
            out[n + 1] = exit;
            n += 2;
        }
    }
    *outCount = n;
}

int MergeModelIntervals(WorkModel* model, const uint8_t* attributes, const int32_t* values)
{
    if (!HasArrays(model)) return 1;
    std::vector<double> ends(DEXEL_MAX_ENDS), merged(DEXEL_MAX_ENDS);
    int result = 1;
    for (const FamilyAxes& axes : kFamilies) {
        DexelFamily* f = GetFamilyAlongAxis(model, axes.rayAxis);
        const double origin = GetNodeCoordinatesAlongAxis(model, axes.rayAxis)[0];
        for (int d = 0; d < f->rayCount; d++) {
            if (f->counts[d] <= 2) continue;  // one interval (or none) never changes
            int n = 0, m = 0;
            ReadDexelEnds(d, f->capacity, f->counts, f->ends, &n, ends.data());
            MergeIntervalsInSameCell(ends.data(), n, model->pitch, origin, merged.data(), &m);
            if (m == n) continue;
            if (StoreDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, merged.data(), attributes,
                           values, m) != 1)
                result = 0;
        }
    }
    return result;
}
