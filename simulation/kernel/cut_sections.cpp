// The neck sections and holder steps: their solids from the tool's length record and holder, the
// stamp of one section over a family's range (a test or a cut), the overhang searches of the OUTPUT
// mode and the cuts with the TAPER and ARBOR flags.
#include "simulation/kernel/cut_sections.h"

#include <algorithm>
#include <cstdint>

#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "nc/stop_blocks.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/contact_depth.h"
#include "simulation/kernel/cut_interval_subtraction.h"
#include "simulation/kernel/cut_sweeps.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

namespace {

const double kSearchLimit = 499.0;  // Lu and Length searches stop here (mm)
const double kTaperLimit = 199.0;   // the Lt search gives up here
const double kSearchStep = 0.1;
const double kTestSectionLength = 500.0;

// The solid of neck section st->sectionIndex.
int IntersectNeckSection(const ToolShape& tool, const RayContext& ray, double t[2])
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double len = t_ToolAxisPlane[8];
    const double base = t_ToolAxisPlane[9];
    const double top = t_ToolAxisPlane[10];
    double s[2];
    if (st->sectionIndex == 0) {
        if (top != base) {
            if (!(len > 0.0)) return 0;
            // The sign of the slope chooses the growing or the shrinking frustum.
            if (top > base)
                return IntersectLineWithToolCone(st->basePoint, st->axisVector, base, (top - base) / len, len, ray.c1,
                                                 ray.c2, t, s);
            return IntersectLineWithNextConeBand(st->basePoint, st->axisVector, base, (top - base) / len, len, ray.c1,
                                                 ray.c2, t, s);
        }
        return IntersectLineWithShank(st->basePoint, st->axisVector, base, ray.c1, ray.c2, t, s);
    }
    if (st->sectionIndex == 1) {
        if (!(len > 0.0)) return 0;
        return IntersectLineWithToolCone(st->basePoint, st->axisVector, base, (top - base) / len, len, ray.c1, ray.c2,
                                         t, s);
    }
    return IntersectLineWithToolCylinder(st->basePoint, st->axisVector, g.neckRadius, len, ray.c1, ray.c2, t, s);
}

// The solid of holder step st->sectionIndex of the current holder.
int IntersectHolderStep(const RayContext& ray, double t[2])
{
    const DexelSweepState* st = ray.state;
    const ArborRecord& a = g_CurrentArbor;
    const int i = st->sectionIndex;
    const double len = a.lengths[i];
    if (!(len > 0.0)) return 0;  // a step of no height holds nothing
    const double* n = st->axisVector;
    double s[2];
    double R0, R1;
    GetHolderStepRadii(i, &R0, &R1);
    if (R0 == R1) return IntersectLineWithToolCylinder(st->basePoint, n, R0, len, ray.c1, ray.c2, t, s);
    // A step narrowing upwards is the shrinking frustum it is.
    if (R1 > R0) return IntersectLineWithToolCone(st->basePoint, n, R0, (R1 - R0) / len, len, ray.c1, ray.c2, t, s);
    return IntersectLineWithNextConeBand(st->basePoint, n, R0, (R1 - R0) / len, len, ray.c1, ray.c2, t, s);
}

// Removes [t0, t1] from a scratch copy of the ray with the given colours; stores it, marks the
// display and runs the LENGTH check.
void StampInterval(const RayContext& ray, double t0, double t1, const uint8_t colour[2], bool lengthCheck)
{
    DexelDirectionBlock* b = ray.block;
    double* pieces = ray.scratch->pieces;
    RayEdit edit;
    BeginRayEdit(ray, 1 << 30, &edit);
    int pieceEnds = 0;
    SubtractCutIntervalFromDexel(edit.ends, edit.attributes, edit.values, &edit.count, b->pitch, b->rayNodeCount,
                                 b->rayCoordinates, ray.area, ray.volume, pieces, &pieceEnds, t0, t1, colour,
                                 t_CutLineTag);
    if (pieceEnds <= 0) return;
    *ray.endCount += pieceEnds;
    edit.changed = true;
    FinishRayEdit(ray, &edit);
    MarkRayBlocks(ray, pieces, pieceEnds);
    if (lengthCheck && CutLengthCheck() > 0)
        CheckAxialDepth(b->rayAxis, ray.plane, pieces, pieceEnds, &ray.scratch->checks);
}

// Whether the section's chord [t0, t1] enters the ray's material: material it reaches only within
// kContactDepth of the section's surface is touched, not entered (contact_depth.h). The
// subtraction counts material ends within 1e-9 of the chord as reached.
bool ChordEntersMaterial(const RayContext& ray, double t0, double t1, double reach)
{
    DexelDirectionBlock* b = ray.block;
    const int n = b->counts[ray.index];
    const double* material = GetRayEndsForCut(b, b->capacity, ray.index, n, ray.scratch);
    const ContactSolid solid{ray.state->basePoint, ray.state->axisVector, 0.0, reach};
    return ClassifyChordContact(solid, ray.c1, ray.c2, t0, t1, material, n, 1e-9) == CONTACT_ENTERS;
}

// A stamp cuts the section's rays, or tests whether the section enters the material of one of them
// (changing nothing): the OUTPUT searches test, and a section is tested before it is cut, since
// one that only touches the material removes nothing.
enum StampMode { STAMP_CUT, STAMP_TEST };

// The prepared section's largest radius (no point of it lies farther from the axis).
double s_SectionReach = 0.0;

// Stamps one section solid (neck section or holder step) over a block's range on the calling
// thread. Returns 1 when a test finds that it enters material.
int StampSectionRays(DexelDirectionBlock* block, const ToolShape* tool, StampMode mode)
{
    DexelSweepState* st = block->sweep;
    ProvideScratches(1, block->work);
    AttachTopSummary(block);
    CutScratch* scratch = GetCutScratch(0);
    int entered = 0;
    for (int i2 = st->rangeLow2; i2 <= st->rangeHigh2 && !entered; i2++) {
        for (int i1 = st->rangeLow1; i1 <= st->rangeHigh1 && !entered; i1++) {
            if (block->counts[i1 + i2 * block->crossNodeCount1] == 0) continue;
            RayContext ray;
            SetUpRay(&ray, block, i1, i2, scratch, &st->removedVolume, nullptr, &st->removedEndCount);
            double t[2];
            if ((tool ? IntersectNeckSection(*tool, ray, t) : IntersectHolderStep(ray, t)) != 2) continue;
            if (mode == STAMP_TEST) {
                entered = ChordEntersMaterial(ray, t[0], t[1], s_SectionReach);
            } else if (tool) {
                uint8_t colour[2] = {g_SectionPaintColour[0], g_SectionPaintColour[1]};
                if (tool->lengthKind > 10) ChooseBodyColour(ray, t[0], t[1], false, colour);
                StampInterval(ray, t[0], t[1], colour, tool->lengthKind > 10);
            } else {
                StampInterval(ray, t[0], t[1], g_SectionPaintColour, false);
            }
        }
    }
    MergeScratches(1, block->work);
    return entered;
}

// One neck section (block->sweep->sectionIndex) over a block's range.
int StampToolSection(DexelDirectionBlock* block, StampMode mode)
{
    if (!block->sweep) return 0;
    const ToolShape tool = ReadToolShape();
    return StampSectionRays(block, &tool, mode);
}

// One holder step over a block's range.
int StampToolSectionFromTable(DexelDirectionBlock* block, StampMode mode)
{
    DexelSweepState* st = block->sweep;
    if (!st || st->sectionIndex < 0 || st->sectionIndex >= ARBOR_MAX_STEPS) return 0;
    return StampSectionRays(block, nullptr, mode);
}

// Adds a section's blend to the sub-step's volume with the cut flag and step mark.
void AddSectionVolume(double blend)
{
    g_MoveRemovedVolume += blend;
    if (g_MoveRemovedVolume > 0.0) {
        g_CutInMove = 1;
        SetStepMark();
    } else if (g_CutInMove == 1) {
        SetStepMark();
    }
}

// One neck section or holder step: its geometry, base and ranges. Returns 0 when it has no length
// or reaches no ray.
struct Section {
    int index;
    double baseHeight, length, baseRadius, topRadius, boundRadius;
};

int PrepareSection(const WorkModel* work, const Section& section, CutFrame* frame)
{
    if (!(section.length > 0.0)) return 0;
    double base[3];
    PointAtHeight(*frame, section.baseHeight, base);
    SetBasePoint(frame, base);
    frame->toolAxisPlane[8] = section.length;
    frame->toolAxisPlane[9] = section.baseRadius;
    frame->toolAxisPlane[10] = section.topRadius;
    if (!ComputeSectionRanges(work, *frame, base, section.boundRadius, section.length)) return 0;
    s_SectionReach = section.boundRadius;
    ClearBlockResults();
    for (DexelDirectionBlock* block : kCutBlocks) block->sweep->sectionIndex = section.index;
    SetCutPositionValues(frame->toolAxisPlane, frame->cutPoints);
    return 1;
}

// A test stamp: Z-, then Y-, then X-rays, stopping at the first the section enters.
int TestStamp(int (*stamp)(DexelDirectionBlock*, StampMode))
{
    return stamp(&g_DexelDirectionZ, STAMP_TEST) || stamp(&g_DexelDirectionY, STAMP_TEST) ||
           stamp(&g_DexelDirectionX, STAMP_TEST);
}

// The neck sections of the current tool with section 0 from height start (L2 normally).
int BuildNeckSections(double start, double length0, double top0, Section sections[3])
{
    const ToolCutGeometry& g = g_ToolCut;
    const int kind = g_CurrentToolLengthRecord.kind;
    const bool three = kind == LENGTH_THREE || kind == LENGTH_THREE_A;
    int count = 0;
    sections[count++] = Section{0, start, length0, g.cuttingTopRadius, top0, std::max(top0, g.cuttingTopRadius)};
    double end = start + std::max(length0, 0.0);
    if (three) {
        const double length1 = (g.neckRadius - top0) * g.neckCotangent2;
        sections[count++] = Section{1, end, length1, top0, g.neckRadius, std::max(top0, g.neckRadius)};
        end += std::max(length1, 0.0);
    }
    const double L1 = g_CurrentToolLengthRecord.lengths[0];
    sections[count++] = Section{2, end, L1 - end, g.neckRadius, g.neckRadius, g.neckRadius};
    return count;
}

// Test of neck sections: 1 when one of them touches material.
int TestNeckSections(const WorkModel* work, Section* sections, int count, CutFrame* frame)
{
    for (int i = 0; i < count; i++)
        if (PrepareSection(work, sections[i], frame) && TestStamp(StampToolSection)) return 1;
    return 0;
}

// The holder step i from base height with its bounding radius (that of its widest end).
Section MakeHolderStep(int i, double baseHeight)
{
    const ArborRecord& a = g_CurrentArbor;
    double width = a.diameters[i];
    if (a.kind == ARBOR_KIND_SECTIONS && a.sectionCodes[i] != 0) width = std::max(width, double(a.diameters[i + 1]));
    if (a.kind == ARBOR_KIND_TAPERS) {
        const double lowerWidth = i == 0 ? 2.0 * g_ToolCut.neckRadius : double(a.diameters[i - 1]);
        width = std::max(width, lowerWidth);
    }
    return Section{i, baseHeight, a.lengths[i], 0.0, 0.0, width / 2.0};
}

int HolderStepCount() { return std::min(std::max(g_CurrentArbor.stepCount, 0), ARBOR_MAX_STEPS); }

}  // namespace

void SearchNeckOverhang(const WorkModel* work, CutFrame* frame)
{
    const ToolCutGeometry& g = g_ToolCut;
    const int kind = g_CurrentToolLengthRecord.kind;
    const double L2 = g_CurrentToolLengthRecord.lengths[1];
    const double L3 = g_CurrentToolLengthRecord.lengths[2];
    const double top0 = kind == LENGTH_TWO ? g.neckRadius : g.neckConeTopRadius;
    Section sections[3];
    for (;;) {
        const int count = BuildNeckSections(g_ToolMeasure.lu, L3, top0, sections);
        sections[count - 1].length = kTestSectionLength;
        if (!TestNeckSections(work, sections, count, frame) || g_ToolMeasure.lu >= kSearchLimit) break;
        g_TaperInterferenceCode = 0;
        g_ToolMeasure.lu += kSearchStep;
    }
    while (g_ToolMeasure.lt >= 0.0) {
        const double lt = g_ToolMeasure.lt;
        const double top = kind == LENGTH_TWO ? g.neckRadius : g.maxCuttingRadius + lt * g.neckCotangent1;
        if (top > g.neckRadius) {
            g_ToolMeasure.lt = -1.0;
            break;
        }
        const int count = BuildNeckSections(L2, lt, top, sections);
        sections[count - 1].length = kTestSectionLength;
        const int touched = TestNeckSections(work, sections, count, frame);
        if (lt >= kTaperLimit) {
            g_ToolMeasure.lt = -1.0;
            break;
        }
        if (!touched) break;
        g_ToolMeasure.lt += kSearchStep;
    }
}

void CutNeckSections(const WorkModel* work, CutFrame* frame)
{
    const int kind = g_CurrentToolLengthRecord.kind;
    const double L2 = g_CurrentToolLengthRecord.lengths[1];
    const double L3 = g_CurrentToolLengthRecord.lengths[2];
    const bool two = kind == LENGTH_TWO || kind == LENGTH_TWO_A;
    const double top0 = two ? g_ToolCut.neckRadius : g_ToolCut.neckConeTopRadius;
    g_SectionPaintColour[0] = g_SectionPaintColour[1] = uint8_t(g_HeldCutContext.toolPen | 1);
    Section sections[3];
    const int count = BuildNeckSections(L2, L3, top0, sections);
    for (int i = 0; i < count; i++) {
        // Blocks keep the results of an earlier stamp: only a stamped section adds a volume. A section
        // that only touches the material is not stamped.
        if (!PrepareSection(work, sections[i], frame) || !TestStamp(StampToolSection)) continue;
        for (DexelDirectionBlock* block : kCutBlocks) StampToolSection(block, STAMP_CUT);
        const double blend = BlendBlocks();
        if (g_HeldCutContext.arborCheck >= 3 && kind < 10 && AnyBlockVolume()) g_CheckFlags.taper = 1;
        AddSectionVolume(blend);
    }
}

void SearchHolderLength(const WorkModel* work, CutFrame* frame)
{
    g_ToolMeasure.length = std::max(g_ToolMeasure.length, g_ToolMeasure.lu);
    for (;;) {
        int touched = 0;
        double offset = g_ToolMeasure.length;
        for (int i = 0; i < HolderStepCount() && !touched; i++) {
            const Section step = MakeHolderStep(i, offset);
            offset += g_CurrentArbor.lengths[i];
            if (PrepareSection(work, step, frame)) touched = TestStamp(StampToolSectionFromTable);
        }
        if (!touched || g_ToolMeasure.length >= kSearchLimit) return;
        g_ReportedInterferenceCode = 0;
        g_ToolMeasure.length += kSearchStep;
        if (g_OutputLengthCheckAll)
            g_ToolMeasure.holderSearchLength =
                std::max(g_ToolMeasure.holderSearchLength, g_HolderHeightAboveTool + g_ToolMeasure.length);
    }
}

void CutHolderSteps(const WorkModel* work, CutFrame* frame)
{
    g_SectionPaintColour[0] = g_SectionPaintColour[1] = uint8_t(g_HeldCutContext.toolPen | 1);
    double offset = g_CurrentToolLengthRecord.lengths[0];
    for (int i = 0; i < HolderStepCount(); i++) {
        const Section step = MakeHolderStep(i, offset);
        offset += g_CurrentArbor.lengths[i];
        if (!PrepareSection(work, step, frame) || !TestStamp(StampToolSectionFromTable)) continue;
        for (DexelDirectionBlock* block : kCutBlocks) StampToolSectionFromTable(block, STAMP_CUT);
        const double blend = BlendBlocks();
        if (g_HeldCutContext.arborCheck >= 3 && AnyBlockVolume()) g_CheckFlags.arbor = 1;
        AddSectionVolume(blend);
    }
}
