// The difference painting: marks from the comparison with the offset model, then the colour.
#include "work_model/edits/difference_painting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/progress.h"
#include "platform/ui/shell_services.h"
#include "work_model/basic_model.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/edits/difference_offset_model.h"
#include "work_model/pens_paint.h"
#include "work_model/dexel/ray_axes.h"
#include "work_model/work_values.h"

namespace {

// A family in the painting's order (Z-, X-, Y-rays): its own axis and its two cross axes.
struct PaintFamily {
    // Axes are numbered 0 = X, 1 = Y, 2 = Z, as MarginAlongAxis and OriginAlongAxis read them. A
    // ray of the family is indexed a + b * nodesA, where a counts nodes along axisA and b counts
    // nodes along axisB.
    int rayAxis, axisA, axisB;
};
// Z-rays, X-rays, Y-rays: this is the same order as the snapshot arrays {attributesZ, attributesX,
// attributesY} that the loops below pick by fi, so the two orders must change together.
const PaintFamily kFamilies[3] = {{2, 0, 1}, {0, 1, 2}, {1, 2, 0}};

// A work counts as built only when it has nodes, the counts of all three families and all three
// coordinate tables. Each public function here returns early when this is false.
bool HasArrays(const WorkModel* model)
{
    return model->nodeCountX > 0 && model->familyZ.counts && model->familyX.counts && model->familyY.counts &&
           model->coordinatesX && model->coordinatesY && model->coordinatesZ;
}

// The number of extra nodes the basic model has on each side along an axis. The offset model is
// read with the same margins because it is built on the basic model's grid.
int MarginAlongAxis(int axis)
{
    return axis == 0 ? g_BasicModelMarginX : axis == 1 ? g_BasicModelMarginY : g_BasicModelMarginZ;
}

double OriginAlongAxis(const WorkModel* model, int axis)
{
    return axis == 0 ? model->originX : axis == 1 ? model->originY : model->originZ;
}

// The difference colour on one attribute byte; with checkTarget only a byte of the target pen.
inline uint8_t PaintedByte(uint8_t byte, bool checkTarget)
{
    // The high nibble is the end's pen. With checkTarget and a target pen given, a byte of any
    // other pen is returned unchanged.
    if (checkTarget && g_DifferenceTargetGiven && (byte >> 4) != g_DifferenceTargetPen) return byte;
    // In pen mode the low nibble is kept and the high nibble becomes the difference pen. For
    // example, byte 0x31 with pen 5 gives 0x51.
    if (g_DifferenceUsesPen) return uint8_t((byte & 0x0F) | ((g_DifferencePen & 0x0F) << 4));
    // Otherwise only bit 0, the paint mark, is set, and the pen is kept.
    return uint8_t(byte | 0x01);
}

void ShowSkippedMessage(const char* english, const char* japanese)
{
    ShowUiMessageBox(g_MainWindow, g_EnglishUi ? english : japanese, g_ProgramCaption, MB_OK | MB_ICONERROR);
}

void AdvanceRow(int rays)
{
    AddProgress(rays);
    UpdateProgress(0);
    // Messages are pumped only when g_PumpMessagesInLoops is set, so the UI otherwise stays frozen
    // until the loop ends.
    if (g_PumpMessagesInLoops) PumpMessagesDuringWork();
}

// Marks of one work ray against its model ray (both ascending). Returns 1 when any end is marked.
int MarkRayEnds(const double* ends, int n, const double* model, int m, int area, uint8_t* marks)
{
    // j steps through the model's intervals [model[j], model[j+1]] two ends at a time and only
    // forward, which relies on both lists ascending. any is the OR of all marks.
    int any = 0, j = 0;
    for (int k = 0; k < n; k++) {
        const double v = ends[k];
        int inside;
        if (area == 1) {  // closed: an end on the model's surface is not marked
            while (j + 1 < m && model[j + 1] < v) j += 2;
            inside = j + 1 < m && model[j] <= v;
            marks[k] = uint8_t(!inside);
        } else {  // strict
            while (j + 1 < m && model[j + 1] <= v) j += 2;
            inside = j + 1 < m && model[j] < v && v < model[j + 1];
            marks[k] = uint8_t(inside);
        }
        any |= marks[k];
    }
    return any;
}

// The comparison: marks written into the snapshot for the rays that have a marked end.
void CompareWithOffsetModel(const WorkModel* work, const WorkModel* model, AttributeSnapshot* snapshot)
{
    // Scratch buffers sized for the longest possible ray, reused for every ray.
    std::vector<double> ends(DEXEL_MAX_ENDS), modelEnds(DEXEL_MAX_ENDS);
    std::vector<uint8_t> marks(DEXEL_MAX_ENDS);
    uint8_t* snapshotArrays[3] = {snapshot->attributesZ, snapshot->attributesX, snapshot->attributesY};
    for (int fi = 0; fi < 3; fi++) {
        const PaintFamily& pf = kFamilies[fi];
        const DexelFamily* f = GetFamilyAlongAxis(work, pf.rayAxis);
        const DexelFamily* mf = GetFamilyAlongAxis(model, pf.rayAxis);
        // Loop bounds are taken from the work's grid. The model's own node count along axisA is
        // needed only to index its wider rows.
        const int nodesA = GetNodeCountAlongAxis(work, pf.axisA), nodesB = GetNodeCountAlongAxis(work, pf.axisB);
        const int modelNodesA = GetNodeCountAlongAxis(model, pf.axisA);
        const int marginA = MarginAlongAxis(pf.axisA), marginB = MarginAlongAxis(pf.axisB);
        const int snapshotCapacity = GetAttributeSnapshotCapacity(f->capacity);
        for (int b = 0; b < nodesB; b++) {
            for (int a = 0; a < nodesA; a++) {
                const int d = a + b * nodesA;
                // Empty work rays have no ends to mark, so their snapshot bytes keep the zeros
                // written by ClearAttributeSnapshot.
                if (f->counts[d] <= 0) continue;
                int n = 0, m = 0;
                ReadDexelEnds(d, f->capacity, f->counts, f->ends, &n, ends.data());
                // The model grid is margin nodes wider on each side, so work node (a, b) is model
                // node (a + marginA, b + marginB). For example, with both margins 5 and
                // modelNodesA 30, work ray (0, 0) is model ray 5 + 5 * 30 = 155.
                const int md = (a + marginA) + (b + marginB) * modelNodesA;
                ReadDexelEnds(md, mf->capacity, mf->counts, mf->ends, &m, modelEnds.data());
                // Only rays with at least one marked end are written into the snapshot.
                if (MarkRayEnds(ends.data(), n, modelEnds.data(), m, g_DifferenceArea, marks.data()))
                    RestoreDexelAttributes(d, snapshotCapacity, f->counts, snapshotArrays[fi], marks.data());
            }
            // Progress advances by one per row. Summed over the families, the rows are nodeCountY
            // + nodeCountZ + nodeCountX, which is the total that PaintDifference passes to
            // BeginProgress.
            AdvanceRow(1);
        }
    }
}

// Paints the ends of ray d of a family within radius of point; the ray's cross coordinates are given.
void PaintRayEndsNear(DexelFamily* f, int d, int rayAxis, double crossA, double crossB, int axisA, int axisB,
                      const double point[3], double radius)
{
    const int n = f->counts[d];
    if (n <= 0) return;
    double endPair[2];
    uint8_t pair[2];
    // The read and the edit each get their own scratch pair. Begin and FinishDexelAttributesEdit
    // bracket the byte changes, as in every edit in this file.
    const double* ends = GetDexelEndsForReading(d, f->capacity, f->counts, f->ends, endPair);
    uint8_t* bytes = BeginDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, pair);
    // Squared distances are compared, so no square root is taken. The test rr >= ... also paints
    // an end lying exactly at the radius.
    const double rr = radius * radius;
    double q[3];
    // The two cross components are fixed for the whole ray; only the ray-axis component changes
    // from end to end.
    q[axisA] = crossA - point[axisA];
    q[axisB] = crossB - point[axisB];
    for (int k = 0; k < n; k++) {
        q[rayAxis] = ends[k] - point[rayAxis];
        // checkTarget is false: every end inside the sphere is painted, whatever its pen.
        if (rr >= q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) bytes[k] = PaintedByte(bytes[k], false);
    }
    FinishDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, f->values, bytes, pair);
}

// Node range of an axis within [centre - radius, centre + radius], clamped to the grid.
void NodeRangeNear(const WorkModel* work, int axis, double centre, double radius, int* first, int* last)
{
    const double o = OriginAlongAxis(work, axis), p = work->pitch;
    const double lastNode = GetNodeCountAlongAxis(work, axis) - 1;
    // trunc floors the low index for values that are not negative, and max clamps any negative
    // value to node 0. For example, with origin 0, pitch 1, centre 3.5 and radius 1: low =
    // trunc(2.5) = 2 and high = ceil(4.5) = 5. The box is a superset of the sphere, and the
    // distance test filters the ends.
    const double low = std::max(0.0, std::trunc((centre - radius - o) / p));
    const double high = std::min(lastNode, std::ceil((centre + radius - o) / p));
    // A sphere lying wholly outside the grid gives low > high. The range first = 1, last = 0 then
    // makes the callers' loops empty.
    if (!(low <= high)) {
        *first = 1;
        *last = 0;
        return;
    }
    *first = int(low);
    *last = int(high);
}

}  // namespace

int DoesModelFitWorkGrid(const WorkModel* work, const WorkModel* model)
{
    // Pitch and origins are compared exactly, so only a model built on this very grid passes.
    if (!HasArrays(work) || !HasArrays(model) || model->pitch != work->pitch) return 0;
    for (int axis = 0; axis < 3; axis++) {
        const int margin = MarginAlongAxis(axis);
        // The sum is taken in 64 bits so that count + 2 * margin cannot overflow int.
        if (GetNodeCountAlongAxis(model, axis) != int64_t(GetNodeCountAlongAxis(work, axis)) + 2 * int64_t(margin))
            return 0;
        if (OriginAlongAxis(model, axis) != OriginAlongAxis(work, axis) - margin * work->pitch) return 0;
    }
    return 1;
}

int PrepareBasicModelForWork(WindowHandle owner, WorkModel* basicModel, const char* path, const WorkModel* work,
                             const ImportFrame* frame)
{
    // A basic model that already fits is not loaded again.
    if (DoesModelFitWorkGrid(work, basicModel)) return 1;
    // With no path there is nothing to load from, so the result is 0 and the model is left as it
    // is.
    if (!path || path[0] == '\0') return 0;
    return LoadBasicModelStl(owner, basicModel, path, work, frame);
}

void ClearTargetPenPaint(WorkModel* work)
{
    if (!HasArrays(work)) return;
    for (const PaintFamily& pf : kFamilies) {
        DexelFamily* f = GetFamilyAlongAxis(work, pf.rayAxis);
        // Rays are walked by index over the whole family; no node coordinates are needed here.
        for (int d = 0; d < f->rayCount; d++) {
            const int n = f->counts[d];
            if (n <= 0) continue;
            uint8_t pair[2];
            uint8_t* bytes = BeginDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, pair);
            for (int k = 0; k < n; k++)
                if ((bytes[k] >> 4) == g_DifferenceTargetPen) bytes[k] = uint8_t(bytes[k] & ~0x01);
            FinishDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, f->values, bytes, pair);
        }
    }
}

void ApplyDifferenceMarks(WorkModel* work, const AttributeSnapshot* marks)
{
    if (!HasArrays(work)) return;
    std::vector<uint8_t> rayMarks(DEXEL_MAX_ENDS);
    const uint8_t* snapshotArrays[3] = {marks->attributesZ, marks->attributesX, marks->attributesY};
    for (int fi = 0; fi < 3; fi++) {
        DexelFamily* f = GetFamilyAlongAxis(work, kFamilies[fi].rayAxis);
        const int snapshotCapacity = GetAttributeSnapshotCapacity(f->capacity);
        for (int d = 0; d < f->rayCount; d++) {
            const int n = f->counts[d];
            if (n <= 0) continue;
            // Marks are read from the snapshot, one byte per end, into rayMarks.
            ReadDexelAttributes(d, snapshotCapacity, f->counts, snapshotArrays[fi], rayMarks.data());
            // The work's bytes are changed where they lie (a long Z-ray keeps their address in an end slot).
            uint8_t pair[2];
            uint8_t* bytes = BeginDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, pair);
            for (int k = 0; k < n; k++)
                if (rayMarks[size_t(k)]) bytes[k] = PaintedByte(bytes[k], true);
            FinishDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, f->values, bytes, pair);
        }
    }
}

void PaintEndsNearPoint(WorkModel* work, const double point[3], double radius)
{
    if (!HasArrays(work)) return;
    int first[3], last[3];
    // Each axis's node range is computed once and shared by all three families.
    for (int axis = 0; axis < 3; axis++) NodeRangeNear(work, axis, point[axis], radius, &first[axis], &last[axis]);
    for (const PaintFamily& pf : kFamilies) {
        DexelFamily* f = GetFamilyAlongAxis(work, pf.rayAxis);
        const int nodesA = GetNodeCountAlongAxis(work, pf.axisA);
        const double* coordinatesA = GetNodeCoordinatesAlongAxis(work, pf.axisA);
        const double* coordinatesB = GetNodeCoordinatesAlongAxis(work, pf.axisB);
        // Each family visits only its rays whose two cross nodes lie inside the box.
        // PaintRayEndsNear then applies the exact distance test.
        for (int b = first[pf.axisB]; b <= last[pf.axisB]; b++)
            for (int a = first[pf.axisA]; a <= last[pf.axisA]; a++)
                PaintRayEndsNear(f, a + b * nodesA, pf.rayAxis, coordinatesA[a], coordinatesB[b], pf.axisA, pf.axisB,
                                 point, radius);
    }
}

void PaintDifferenceEmphasis(WorkModel* work, double radius, const AttributeSnapshot* marks)
{
    if (!HasArrays(work)) return;
    // The total is the ray count. Each row below adds nodesA, one for each ray visited.
    BeginProgress(g_MainWindow, 1, uint64_t(work->rayCountZ) + work->rayCountX + work->rayCountY, nullptr, 1,
                  "強調範囲反映中", "Painting emphasis");
    std::vector<double> ends(DEXEL_MAX_ENDS);
    std::vector<uint8_t> rayMarks(DEXEL_MAX_ENDS);
    const uint8_t* snapshotArrays[3] = {marks->attributesZ, marks->attributesX, marks->attributesY};
    // Marks come from the snapshot, not from the work's bytes, so ends painted by one sphere never
    // start spheres of their own. The cost grows with the number of marked ends times the size of
    // each sphere.
    for (int fi = 0; fi < 3; fi++) {
        const PaintFamily& pf = kFamilies[fi];
        const DexelFamily* f = GetFamilyAlongAxis(work, pf.rayAxis);
        const int nodesA = GetNodeCountAlongAxis(work, pf.axisA), nodesB = GetNodeCountAlongAxis(work, pf.axisB);
        const double* coordinatesA = GetNodeCoordinatesAlongAxis(work, pf.axisA);
        const double* coordinatesB = GetNodeCoordinatesAlongAxis(work, pf.axisB);
        const int snapshotCapacity = GetAttributeSnapshotCapacity(f->capacity);
        for (int b = 0; b < nodesB; b++) {
            for (int a = 0; a < nodesA; a++) {
                const int d = a + b * nodesA;
                if (f->counts[d] <= 0) continue;
                int n = 0;
                ReadDexelEnds(d, f->capacity, f->counts, f->ends, &n, ends.data());
                ReadDexelAttributes(d, snapshotCapacity, f->counts, snapshotArrays[fi], rayMarks.data());
                for (int k = 0; k < n; k++) {
                    if (!rayMarks[size_t(k)]) continue;
                    double point[3];
                    point[pf.axisA] = coordinatesA[a];
                    point[pf.axisB] = coordinatesB[b];
                    // The point is the marked end's position in the work's frame: node coordinates
                    // across the ray and the end value along it.
                    point[pf.rayAxis] = ends[size_t(k)];
                    PaintEndsNearPoint(work, point, radius);
                }
            }
            AdvanceRow(nodesA);
        }
    }
    EndProgress();
}

int PaintDifference(WorkModel* work, const WorkModel* basicModel)
{
    // A work without arrays returns 0 with no message.
    if (!HasArrays(work)) return 0;
    if (!DoesModelFitWorkGrid(work, basicModel)) {
        ShowSkippedMessage(
            "The basic model does not lie on the grid of the current work. "
            "The difference is not painted.",
            "基本モデルが現在のワークのグリッドと合いません。差分塗りを行いません。");
        return 0;
    }
    // The build may keep the offset model from an earlier call when the area, the margin and the
    // basic model are unchanged.
    const int built = BuildDifferenceOffsetModel(work, basicModel);
    if (built == DIFFERENCE_MODEL_RAY_TOO_LONG) {
        ShowSkippedMessage(
            "The difference model would give one ray more than 10000 ends. "
            "The difference is not painted.",
            "差分モデルで1本のレイの端点が10000を超えます。差分塗りを行いません。");
        return 0;
    }
    // Any other failure code, and an offset model that does not lie on the work's grid, is
    // reported as lack of memory.
    if (built != 1 || !DoesModelFitWorkGrid(work, &g_DifferenceOffsetModel)) {
        ShowSkippedMessage("There is not enough memory for the difference model. The difference is not painted.",
                           "差分モデルに必要なメモリが足りません。差分塗りを行いません。");
        return 0;
    }
    AttributeSnapshot marks;
    // The snapshot is allocated and then zeroed; if zeroing fails, it is freed before the message.
    int ready = AllocateAttributeSnapshot(&marks, work) == 1;
    if (ready && ClearAttributeSnapshot(work, &marks) != 1) {
        FreeAttributeSnapshot(&marks, work);
        ready = 0;
    }
    if (!ready) {
        ShowSkippedMessage("There is not enough memory for the difference marks. The difference is not painted.",
                           "差分の印に必要なメモリが足りません。差分塗りを行いません。");
        return 0;
    }
    BeginProgress(g_MainWindow, 1, uint64_t(work->nodeCountZ) + work->nodeCountY + work->nodeCountX, nullptr, 1,
                  "差分反映中", "Painting Difference");
    // The comparison runs before any clearing, so the marks depend only on the geometry and never
    // on colours.
    CompareWithOffsetModel(work, &g_DifferenceOffsetModel, &marks);
    EndProgress();
    // The colour of an earlier painting goes first; the marks, not the colours, decide what is painted.
    if (g_DifferenceKeepSameColour != 0) {
        // Paint-mark mode clears the paint of the target pen's ends, or all paint when no target
        // is given. Pen mode without a target clears the difference pen's colour. Pen mode with a
        // target clears nothing.
        if (!g_DifferenceUsesPen) {
            if (g_DifferenceTargetGiven)
                ClearTargetPenPaint(work);
            else
                ClearPaint(work);
        } else if (!g_DifferenceTargetGiven) {
            ClearPenColour(work, g_DifferencePen);
        }
    }
    // A positive offset paints spheres around the marked ends; zero or a negative offset paints
    // only the marked ends themselves.
    if (g_DifferenceOffset > 0.0)
        PaintDifferenceEmphasis(work, g_DifferenceOffset, &marks);
    else
        ApplyDifferenceMarks(work, &marks);
    // The snapshot is freed on the success path too; every earlier return happens before it is
    // allocated or after it is freed.
    FreeAttributeSnapshot(&marks, work);
    return 1;
}
