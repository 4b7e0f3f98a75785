// The tool in use: SelectCurrentTool copies a tool's records into the current-tool globals and derives
// its cutting geometry (ToolCutGeometry), length sections and holder steps; the tool profile, the
// cutting kernel, the checks and the display read the results.
#include "machine_setup/tools/current_tool.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/os/angles.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/tools/tool_profile.h"
#include "platform/ui/repaint_requests.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/tools/tool_length_reference.h"
#include "machine_setup/tools/tool_body.h"
#include "work_model/geometry.h"

// Filled in by DeriveCuttingShape and DeriveLengthSections during SelectCurrentTool;
// ComputeTaperGeometry can overwrite its slot group, bottomEdgeRadius and cornerCentreHeight on
// its own.
ToolCutGeometry g_ToolCut;
double g_ToolTaperLength = 0;
// DeriveHolderSteps fills entry i+1 as entry i plus the length of step i, so the entries are
// running heights. For example, a base of 40 with step lengths 10 and 20 gives 40, 50 and 70.
double g_HolderStepHeights[HOLDER_STEP_ENTRIES];
double g_HolderStepRadii[HOLDER_STEP_ENTRIES];
double g_HolderStepRadiiSquared[HOLDER_STEP_ENTRIES];
double g_ToolReachClearance = 0;

ToolRecord g_CurrentTool;
ToolLengthRecord g_CurrentToolLengthRecord;
ArborRecord g_CurrentArbor;
ToolOptFeedRecord g_CurrentToolOptFeed;
float g_CurrentToolLength = 0;
// Set first thing in SelectCurrentTool, so it holds n even when n is out of range or undefined.
int g_CurrentToolNumber = -1;
int g_CurrentToolPenIndex = 0;
unsigned char g_ToolPenAttribute = 0;
unsigned char g_CutColour[2] = {0, 0};
namespace {

int s_ToolProfileStatus = 0;  // result of the last BuildToolProfile (1 ok, -1 refused)

// Angles become radians here by kRadiansPerDegree and TanDegrees (platform/os/angles.h), not
// DegreesToRadians: the cutting geometry was derived with the factor, and the rays the tool cuts follow
// its last bit.

double Square(double v) { return v * v; }
// Returns 0 for zero or negative input, so rounding that leaves r² − x² slightly below zero gives
// 0 instead of NaN.
double SafeSqrt(double v) { return v > 0 ? std::sqrt(v) : 0.0; }

// Bottom, corner and side of every shape but the oval tool: the first part of the shape derivation.
void DeriveCornerAndSide(const ToolRecord& t, double D, double R, double tipRadius, ToolCutGeometry* g)
{
    const double alpha = t.bottomAngle, beta = t.sideAngle;
    // Half the corner between the bottom line (alpha) and the side line (beta) plus 45 degrees;
    // with both angles 0 it is 45, whose tangent is 1.
    const double halfAngle = (alpha + beta) / 2.0 + 45.0;
    // Both angles 0 and a corner radius equal to half the diameter within 0.001 makes a ball end:
    // the corner centre then lies on the axis.
    const int ballLike = alpha == 0 && beta == 0 && std::fabs(D - R) < 0.001;
    if (GetToolTypeTraits(t.type).ballCentre)
        g->cornerCentreOffset = 0;
    else if (alpha == 0 && beta == 0)
        g->cornerCentreOffset = D - R;
    else
        g->cornerCentreOffset = D - std::cos(alpha * kRadiansPerDegree) * R / TanDegrees(halfAngle);
    // The corner arc meets the bottom line sin(alpha)·R inside the centre's radius; with a flat
    // bottom the two radii are equal.
    g->bottomEdgeRadius = g->cornerCentreOffset - std::sin(alpha * kRadiansPerDegree) * R;
    if (ballLike) g->bottomEdgeRadius = g->cornerCentreOffset = 0;
    // The centre sits cos(alpha)·R above the bottom line, which has risen by (offset − tip flat
    // radius)·tan(alpha) at the centre's radius. With alpha 0 the height is just R.
    g->cornerCentreHeight =
        std::cos(alpha * kRadiansPerDegree) * R + (g->cornerCentreOffset - tipRadius) * g->bottomConeTangent;
    // A negative corner radius means the record's own centre height is used; R itself was taken as
    // |r|.
    if (t.cornerRadius < 0) g->cornerCentreHeight = t.cornerCentreHeight;
    // A vertical side: sideCotangent 0 makes every side height equal sideLineOffset, the corner
    // centre's height. The early return keeps maxCuttingRadius at D.
    if (beta == 0) {
        g->sideCotangent = 0;
        g->sideStartRadius = D;
        g->sideLineOffset = g->cornerCentreHeight;
        g->maxCuttingRadius = D;
        return;
    }
    g->sideStartRadius = std::sin(beta * kRadiansPerDegree) * R / TanDegrees(halfAngle) + D;
    if (t.topDiameter > 0) {
        g->maxCuttingRadius = t.topDiameter / 2.0;
    } else {
        const double top =
            (t.type == TOOL_GENERAL || t.type == TOOL_TAPER_BALL) ? t.readCuttingLength : t.cuttingLength;
        // The side cone widens by tan(beta) per unit of length above the bottom line's height at
        // D. For example, alpha 0, tan(beta) 0.1, D 5 and length 20 give 5 + 2 = 7.
        g->maxCuttingRadius = D + TanDegrees(beta) * (top - TanDegrees(alpha) * D);
    }
}

void DeriveOval(const ToolRecord& t, double D, ToolCutGeometry* g)
{
    const double e = t.cornerCentreRadius, f = t.cornerCentreHeight, R = g->cornerRadius;
    // Without a corner arc the contact radius is the tool radius itself; otherwise it is the root
    // of the ellipse and arc meeting.
    g->cornerCentreOffset = R == 0 ? D : SolveProfileIntersection(e, f, R, t.diameter);
    // Only an ellipse wider than the tool radius is cut off by the corner arc. s is √(1 − x²/e²)
    // at the contact radius x, so f − s·f is the ellipse's height there.
    if (e > D) {
        g->bottomEdgeRadius = D - R;
        const double s = e != 0 ? SafeSqrt(1.0 - Square(g->cornerCentreOffset) / Square(e)) : 0.0;
        // The corner centre lies above the cap height by the vertical leg √(R² − (x − (D − R))²).
        // The arc's centre is taken at radius D − R.
        g->cornerCentreHeight = f - (s * f - SafeSqrt(Square(R) - Square(g->cornerCentreOffset - (D - R))));
        g->ovalCapHeight = f - s * f;
    } else {
        g->bottomEdgeRadius = D;
        g->cornerCentreHeight = f;
        g->ovalCapHeight = f;
    }
    // An oval tool's side is the cylinder at D, so the side heights computed later all equal the
    // corner centre height.
    g->sideStartRadius = g->maxCuttingRadius = D;
    g->sideCotangent = 0;
    g->sideLineOffset = g->cornerCentreHeight;
}

// The body above the cutting shape: the radii of the cutting top, the neck and the shank.
void DeriveBody(const ToolRecord& t, const ToolLengthRecord& l, double D, ToolCutGeometry* g)
{
    if (t.type == TOOL_T_SLOT) {
        g->cuttingTopRadius = g->neckRadius = g->shankRadius = t.neckDiameter / 2.0;
        g->hasShank = 0;
    } else if (t.type == TOOL_STL) {
        const double rb = t.neckDiameter > 0 ? t.neckDiameter / 2.0 : t.diameter / 2.0;
        g->maxCuttingRadius = g->sideStartRadius = g->cornerCentreOffset = rb;
        g->cuttingTopRadius = g->neckRadius = g->shankRadius = rb;
        g->hasShank = 0;
    } else {
        g->cuttingTopRadius = g->neckRadius = g->maxCuttingRadius;
        // The shank rule is chosen in this order. A cutting radius beyond half L6 wins. Then the
        // semicolon value (if ≥ 0), then the ...A kinds, then height check type 1 (adds the check
        // value) or type 2 (no shank). Anything else uses the cutting radius.
        if (g->maxCuttingRadius > l.lengths[5] / 2.0)
            g->shankRadius = g->maxCuttingRadius;
        else if (l.semicolonValue >= 0)
            g->shankRadius = l.semicolonValue / 2.0;
        else if (l.kind == LENGTH_TWO_A || l.kind == LENGTH_THREE_A)
            g->shankRadius = g->maxCuttingRadius;
        else if (g_HeightCheckType == 1)
            g->shankRadius = g->maxCuttingRadius + g_HeightCheckValue;
        else if (g_HeightCheckType == 2)
            g->shankRadius = 0;
        else
            g->shankRadius = g->maxCuttingRadius;
        // For example, height check type 2 gives shankRadius 0, so hasShank is 0.
        g->hasShank = g->shankRadius != g->maxCuttingRadius && g->shankRadius > 0;
    }
    g->innerRadiusSquared = t.type == TOOL_VERTICAL ? Square(D - t.verticalInset) : 0.0;
}

// Order matters here. The line parameters come first, because DeriveCornerAndSide reads
// bottomConeTangent. Heights are computed after the corner/side and T-slot steps, and the body
// comes last, since it reads maxCuttingRadius.
void DeriveCuttingShape(const ToolRecord& t, const ToolLengthRecord& l, ToolCutGeometry* g)
{
    const double D = t.diameter / 2.0;
    const double R = std::fabs((double)t.cornerRadius);
    // Only a general tool with an inclined bottom and a tip flat diameter gets a flat tip radius.
    const double tipRadius =
        (t.type == TOOL_GENERAL && t.bottomAngle > 0 && t.tipFlatDiameter > 0) ? t.tipFlatDiameter / 2.0 : 0.0;
    const int oval = t.type == TOOL_OVAL;
    // A local copy whose angles are zeroed for oval tools, so the caller's record keeps its
    // values.
    ToolRecord shape = t;
    if (oval) {
        g->ovalRadialSemiAxis = t.cornerCentreRadius;
        g->ovalAxialSemiAxis = t.cornerCentreHeight;
        g->ovalRadialSemiAxisSquared = Square(t.cornerCentreRadius);
        shape.bottomAngle = shape.sideAngle = 0;
    }
    g->cornerRadius = (oval && t.cornerCentreRadius == D) ? 0.0 : R;
    g->tipFlatRadius = tipRadius;
    const double tanAlpha = TanDegrees(shape.bottomAngle);
    g->bottomConeTangent = oval ? -1.0 : tanAlpha;
    // The bottom line passes height 0 at the tip flat's edge. For example, tipRadius 1 and tan 0.5
    // give offset −0.5, and height 0 at radius 1.
    g->bottomLineOffset = t.tipFlatDiameter > 0 ? -tipRadius * tanAlpha : 0.0;
    g->cornerRadiusSquared = Square(g->cornerRadius);
    if (shape.sideAngle > 0) {
        g->sideCotangent = 1.0 / TanDegrees(shape.sideAngle);
        // The offset makes the side line and the bottom line cross at radius D. Both give
        // D·tan(alpha) − tipRadius·tan(alpha) there.
        g->sideLineOffset = (tanAlpha - g->sideCotangent) * D - g->bottomConeTangent * tipRadius;
    }
    if (oval)
        DeriveOval(t, D, g);
    else
        DeriveCornerAndSide(shape, D, R, tipRadius, g);
    // The T-slot head geometry overwrites bottomEdgeRadius and cornerCentreHeight from the shape
    // derivation.
    if (t.type == TOOL_T_SLOT) ComputeTaperGeometryInto(&t, g);
    g->bottomConeHeight = g->cornerCentreOffset * g->bottomConeTangent + g->bottomLineOffset;
    g->sideStartHeight = g->sideStartRadius * g->sideCotangent + g->sideLineOffset;
    g->sideEndHeight = g->maxCuttingRadius * g->sideCotangent + g->sideLineOffset;
    // Reads g_ToolCut.maxCuttingRadius, not g, so it gives the new tool's value because
    // SelectCurrentTool passes &g_ToolCut.
    UpdateToolReachOffset();
    DeriveBody(t, l, D, g);
}

// Length sections: flute length, neck radius and slopes, taper length; raises the cutting length of
// the ...A kinds. Returns the cutting length before those raises.
double DeriveLengthSections(int n, ToolRecord* t, ToolLengthRecord* l, ToolCutGeometry* g)
{
    const double cutBefore = t->cuttingLength;
    const double L2 = l->lengths[1], L3 = l->lengths[2], L4 = l->lengths[3], L5 = l->lengths[4];
    const double halfL6 = l->lengths[5] / 2.0;
    switch (l->kind) {
    case LENGTH_NONE:
        // With no lengths given, the flute is six neck radii (radius 5 gives 30), written back as
        // L1.
        g->fluteLength = 6.0 * g->neckRadius;
        l->lengths[0] = (float)g->fluteLength;
        break;
    case LENGTH_ONE:
        g->fluteLength = l->lengths[0];
        g_ToolTaperLength = 0;
        break;
    case LENGTH_TWO:
    case LENGTH_TWO_A:
        g->fluteLength = L2;
        g_ToolTaperLength = L3;
        g->neckRadius = halfL6;
        // Height per unit radius of the taper from the cutting radius out to half L6 over L3. For
        // example, 10 / (6 − 4) = 5.
        g->neckCotangent2 = halfL6 > g->maxCuttingRadius ? L3 / (halfL6 - g->maxCuttingRadius) : 0.0;
        break;
    case LENGTH_THREE:
    case LENGTH_THREE_A:
        g->fluteLength = L2;
        if (halfL6 > g->maxCuttingRadius) {
            g->neckRadius = halfL6;
            // L4 and L5 are angles in degrees; their cotangents give each neck section's slope.
            g->neckCotangent2 = L5 != 0 ? 1.0 / TanDegrees(L5) : 0.0;
            if (L4 != 0) {
                g->neckCotangent1 = 1.0 / TanDegrees(L4);
                g->neckConeTopRadius = g->maxCuttingRadius + L3 * TanDegrees(L4);
            } else {
                // L4 of 0 makes the first section vertical: an infinite slope and no widening over
                // L3.
                g->neckCotangent1 = DBL_MAX;
                g->neckConeTopRadius = g->maxCuttingRadius;
            }
        } else {
            g->neckRadius = g->neckConeTopRadius = g->maxCuttingRadius;
            g->neckCotangent1 = g->neckCotangent2 = 0;
        }
        // L3 plus the height the second section needs to reach neckRadius. For example, (6 − 5)·2
        // + 10 = 12.
        g_ToolTaperLength = (g->neckRadius - g->neckConeTopRadius) * g->neckCotangent2 + L3;
        break;
    default: break;
    }
    double raised = t->cuttingLength;
    // The ...A kinds raise the cutting length to cover the flute plus the taper. The tool table
    // entry is raised too, so later selections see it.
    if (l->kind == LENGTH_TWO_A && L2 + L3 > raised) raised = L2 + L3;
    if (l->kind == LENGTH_THREE_A && L2 + g_ToolTaperLength > raised) raised = L2 + g_ToolTaperLength;
    if (raised != t->cuttingLength) {
        t->cuttingLength = (float)raised;
        if (IsToolNumberInTable(n)) g_ToolTable[n].cuttingLength = (float)raised;
    }
    // The value before any raise; SelectCurrentTool uses it as the holder base when L1 is 0.
    return cutBefore;
}

void DeriveHolderSteps(const ArborRecord& a, double baseHeight, double neckRadius)
{
    // The base height is set even without a holder.
    g_HolderStepHeights[0] = baseHeight;
    if (!a.used) return;
    g_HolderStepRadii[0] = neckRadius;
    // The step count is clamped to 0..ARBOR_MAX_STEPS.
    const int steps = a.stepCount < ARBOR_MAX_STEPS ? (a.stepCount > 0 ? a.stepCount : 0) : ARBOR_MAX_STEPS;
    for (int i = 0; i < steps; i++) {
        g_HolderStepHeights[i + 1] = g_HolderStepHeights[i] + a.lengths[i];
        const double r = a.diameters[i] / 2.0;
        // Radii never shrink going up. For example, a neck radius of 3 and diameters 10 then 8
        // give radii 3, 5 and 5.
        g_HolderStepRadii[i + 1] = r > g_HolderStepRadii[i] ? r : g_HolderStepRadii[i];
    }
    int radii = steps + 1;
    // A section holder has one more radius, from diameters[steps], above its last step.
    if (a.kind == ARBOR_KIND_SECTIONS) {
        const double r = a.diameters[steps] / 2.0;
        g_HolderStepRadii[steps + 1] = r > g_HolderStepRadii[steps] ? r : g_HolderStepRadii[steps];
        radii++;
    }
    for (int i = 0; i < radii; i++) g_HolderStepRadiiSquared[i] = Square(g_HolderStepRadii[i]);
}

void ApplyHolderClearance(double pitch)
{
    ToolLengthRecord& l = g_CurrentToolLengthRecord;
    // Only the plain two- and three-section kinds have their L6 neck diameter enlarged.
    if (l.kind == LENGTH_TWO || l.kind == LENGTH_THREE) l.lengths[5] = ComputeEffectiveDiameter(l.lengths[5], pitch);
    ArborRecord& a = g_CurrentArbor;
    if (!a.used) return;
    // A section holder also enlarges its extra diameter at index stepCount.
    int last = a.kind == ARBOR_KIND_SECTIONS ? a.stepCount : a.stepCount - 1;
    if (last > ARBOR_MAX_STEPS) last = ARBOR_MAX_STEPS;
    for (int i = 0; i <= last; i++) a.diameters[i] = ComputeEffectiveDiameter(a.diameters[i], pitch);
}

int IsAutomaticLengthOn() { return g_AutoLengthOffset || g_AutomaticToolOffset; }

void SelectUndefinedTool(int n)
{
    // Tool numbers above 0 end the plugin tool.
    if (n > 0) g_PluginToolActive = 0;
    // No tool in the spindle (tool 0 empties it): no profile of an earlier tool is left for the holder
    // checks and the view to find.
    EmptyToolProfile();
    // With automatic length, no tool means no length offset.
    if (IsAutomaticLengthOn()) g_ToolLengthOffset = 0;
    g_RebuildToolList = 1;
}

void CopyToolRecords(int n)
{
    g_CurrentTool = g_ToolTable[n];
    g_CurrentToolLengthRecord = g_ToolLengthTable[n];
    g_CurrentArbor = g_ArborTable[n];
    g_CurrentToolOptFeed = g_ToolOptFeedTable[n];
    // Tool 0 carrying the plugin marker has length 0.
    if (n == 0 && g_ToolLengths[0] == TOOL_PLUGIN_LENGTH_MARKER)
        g_CurrentToolLength = 0;
    else
        g_CurrentToolLength = g_ToolLengths[n];
    // Tool 0 changes the pen only when its pen entry is not negative. The pen is clamped to 0..15
    // and times 16 is the attribute: pen 3 gives 48, and pen 20 gives 15, so 240.
    if (n > 0 || g_ToolPenTable[0] >= 0) {
        int pen = g_ToolPenTable[n];
        if (pen < 0) pen = 0;
        if (pen > 15) pen = 15;
        g_CurrentToolPenIndex = pen;
        g_ToolPenAttribute = (unsigned char)(pen * 16);
        g_CutColour[0] = g_CutColour[1] = (unsigned char)(pen * 16);
    }
}

}  // namespace

int SelectCurrentTool(int n, double pitch)
{
    g_CurrentToolNumber = n;
    ClearCurrentToolBody();  // an IMPORT tool makes its own body current below
    // Out-of-range n: the current copies are zeroed so no earlier tool's data remains.
    if (!IsToolNumberInTable(n)) {
        std::memset(&g_CurrentTool, 0, sizeof(g_CurrentTool));
        std::memset(&g_CurrentToolLengthRecord, 0, sizeof(g_CurrentToolLengthRecord));
        ClearArborRecord(&g_CurrentArbor);
        g_CurrentToolLength = 0;
        SelectUndefinedTool(n);
        return -1;
    }
    CopyToolRecords(n);
    // An undefined tool keeps its copied records but gets no geometry or profile.
    if (!g_CurrentTool.defined) {
        SelectUndefinedTool(n);
        return 0;
    }
    // The clearance comes before the derivation so that the shank test, the neck radius (L6) and
    // the holder radii all use the enlarged diameters.
    if (pitch > 0 && g_ArborClearanceMode != 0) ApplyHolderClearance(pitch);
    // The shape comes first: the length sections read maxCuttingRadius and neckRadius, and the
    // holder steps read the neck radius and the unraised cutting length.
    DeriveCuttingShape(g_CurrentTool, g_CurrentToolLengthRecord, &g_ToolCut);
    const double cutBefore = DeriveLengthSections(n, &g_CurrentTool, &g_CurrentToolLengthRecord, &g_ToolCut);
    const double L1 = g_CurrentToolLengthRecord.lengths[0];
    DeriveHolderSteps(g_CurrentArbor, L1 != 0 ? L1 : cutBefore, g_ToolCut.neckRadius);
    s_ToolProfileStatus = BuildToolProfile();
    if (n > 0) g_PluginToolActive = 0;
    if (IsAutomaticLengthOn()) ComputeToolLengthReference();
    // On a lathe with automatic offset and a B first rotary axis, the head tip offset uses the
    // target plus work offset angle.
    if (g_MachineLathe && g_AutomaticToolOffset && g_Rotary1Letter == 'B')
        ComputeHeadTipOffset(g_NcTargetPosition.axis[AXIS_ROTARY1] + g_ActiveWorkOffset.axis[AXIS_ROTARY1]);
    if (g_CurrentTool.type == TOOL_STL) UseToolBody(&g_CurrentTool, 1);
    g_RebuildToolList = 1;
    return s_ToolProfileStatus == -2 ? -2 : 1;
}

void ComputeTaperGeometry(const ToolRecord* tool) { ComputeTaperGeometryInto(tool, &g_ToolCut); }

void ComputeTaperGeometryInto(const ToolRecord* tool, ToolCutGeometry* g)
{
    const double d = tool->diameter, d2 = tool->topDiameter, L = tool->headLength;
    const double r = tool->cornerRadius, r2 = tool->secondRadius;
    // 0 for a cylinder (no top diameter, or one equal to d), 1 when the head widens upward, −1
    // when it narrows.
    const int direction = (d2 == 0 || d2 == d) ? 0 : (d2 > d ? 1 : -1);
    g->bottomEdgeRadius = d / 2.0;
    g->slotTopCornerRadius = d2 > 0 ? d2 / 2.0 : d / 2.0;
    // Cylinder defaults: a 90-degree side, each corner bisected at 45 degrees.
    double theta = M_PI / 2, lowerHalf = M_PI / 4, upperHalf = M_PI / 4;
    if (direction != 0) {
        // The side's angle to the bottom. For example, L 2 over a radial change of 2 gives 45
        // degrees, lowerHalf 67.5 and upperHalf 22.5.
        theta = std::atan(L / (std::fabs(d - d2) / 2.0));
        lowerHalf = (M_PI - theta) / 2.0;
        upperHalf = theta / 2.0;
        // A narrowing head has the obtuse corner at the top, so the halves swap.
        if (direction < 0) {
            const double swap = lowerHalf;
            lowerHalf = upperHalf;
            upperHalf = swap;
        }
    }
    const double tanLower = direction == 0 ? 1.0 : std::tan(lowerHalf);
    const double tanUpper = direction == 0 ? 1.0 : std::tan(upperHalf);
    const double sinTheta = direction == 0 ? 1.0 : std::sin(theta);
    // The bottom corner arc is tangent to the bottom and the side. For a cylinder the side starts
    // at height r and the bottom edge is at d/2 − r.
    if (r > 0) {
        g->cornerCentreHeight = r;
        g->slotSideStartHeight = sinTheta * r / tanLower;
        g->bottomEdgeRadius -= r / tanLower;
    } else {
        g->slotSideStartHeight = g->cornerCentreHeight = 0;
    }
    if (r2 > 0) {
        g->slotTopCornerHeight = L - r2;
        g->slotSideEndHeight = L - sinTheta * r2 / tanUpper;
        g->slotTopCornerRadius -= r2 / tanUpper;
    } else {
        g->slotSideEndHeight = g->slotTopCornerHeight = L;
    }
    const double widest = d > d2 ? d : d2;
    if (direction == 0) {
        g->slotSideStartRadius = g->slotSideEndRadius = d / 2.0;
        g->slotBoundingDiameter = widest;
    } else {
        // Side radii are interpolated on the line from d/2 at height 0 to d2/2 at height L.
        g->slotSideStartRadius = ((d2 - d) * g->slotSideStartHeight / L + d) / 2.0;
        g->slotSideEndRadius = ((d2 - d) * g->slotSideEndHeight / L + d) / 2.0;
        // The corner arc at the wider end gives the outermost point; without one, the wider
        // diameter is used.
        if (direction == 1 && r2 > 0)
            g->slotBoundingDiameter = 2.0 * (g->slotTopCornerRadius + r2);
        else if (direction == -1 && r > 0)
            g->slotBoundingDiameter = 2.0 * (g->bottomEdgeRadius + r);
        else
            g->slotBoundingDiameter = widest;
    }
    g->slotSideLength = g->slotSideEndHeight - g->slotSideStartHeight;
    // Each corner arc sweeps π minus twice its half angle, which is π/2 for a cylinder.
    g->slotBottomCornerSweep = M_PI - 2.0 * lowerHalf;
    g->slotTopCornerSweep = M_PI - 2.0 * upperHalf;
}

double SolveProfileIntersection(double e, double f, double r, double d)
{
    const double D = d / 2.0, c = D - r;
    // An ellipse with no radial semi-axis has no contact point; 0 is returned.
    if (e == 0) return 0;
    double roots[8];
    int rootCount = 0;
    for (double& v : roots) v = 0;
    // When e equals f, K would be 0, so the circle case uses the quadratic instead. Only even root
    // entries are read as candidates.
    if (e == f) {
        SolveQuadratic(Square(f / e) * Square(r / e) - 1.0, 2.0 * c, -c * c, roots);
        rootCount = 2;
    } else {
        const double K = e * e - f * f;
        const double e4 = Square(e * e);
        const double k2 = c * c - e4 / K + f * f * r * r / K, k1 = 2.0 * e4 * c / K, k0 = -e4 * c * c / K;
        SolveQuartic(1.0, -2.0 * c, k2, k1, k0, roots);
        // The complex solver's roots carry rounding noise in their imaginary parts, so the real part
        // of the first of them inside (c, D) is taken. But the real part of a complex pair is no
        // contact point (the quartic is far from 0 there, against the size of its terms): where the
        // real factorisation finds a real root inside (c, D), that root is taken instead.
        for (int i = 0; i < 4; i++) {
            const double x = roots[2 * i];
            if (!(x > c && x < D)) continue;
            const double b3 = -2.0 * c;
            const double value = (((x + b3) * x + k2) * x + k1) * x + k0;
            const double ax = std::fabs(x);
            const double size = (((ax + std::fabs(b3)) * ax + std::fabs(k2)) * ax + std::fabs(k1)) * ax + std::fabs(k0);
            // A root is accepted when the residual is at most 1e−6 of the summed term sizes at x.
            if (std::fabs(value) <= 1e-6 * size) return x;
            double real[4];
            const int realCount = SolveRealQuartic(1.0, b3, k2, k1, k0, real);
            for (int k = 0; k < realCount; k++)
                if (real[k] > c && real[k] < D) return real[k];
            // With no real root inside (c, D), the complex solver's real part is kept.
            return x;
        }
        return 0;
    }
    for (int i = 0; i < rootCount; i++) {
        const double x = roots[2 * i];
        if (x > c && x < D) return x;
    }
    return 0;
}

float ComputeEffectiveDiameter(float diameter, double pitch)
{
    // Mode 2 adds the fixed clearance on each side. For example, diameter 20 with clearance 1
    // gives 22.
    if (g_ArborClearanceMode == 2) return (float)(diameter + 2.0 * g_ArborClearance);
    if (g_ArborClearanceMode == 1) {
        const double p = pitch;
        // For example, diameter 20 and pitch 2 give 2·√(1 + 144) ≈ 24.08.
        return (float)(2.0 * std::sqrt(Square(p / 2.0) + Square(diameter / 2.0 + p)));
    }
    return diameter;
}

void UpdateToolReachOffset()
{
    const double p = g_WorkPitch, radius = g_ToolCut.maxCuttingRadius;
    // For example, pitch 2 and radius 5 give √(1 + 49) − 5 ≈ 2.07.
    if (g_ToolClearanceMode == 1)
        g_ToolReachClearance = std::sqrt(p * p / 4.0 + Square(p + radius)) - radius;
    else if (g_ToolClearanceMode == 2)
        g_ToolReachClearance = g_ToolClearance;
    else
        g_ToolReachClearance = 0;
}

double ComputeBullNoseOffset(double d, double r, double f)
{
    // For example, d 10, r 2, f 1: s = √3 ≈ 1.73, giving ≈ 1.27. With f ≥ r the result is 10/2 − 2
    // − 2 = 1.
    const double s = f >= r ? r : SafeSqrt(r * r - Square(r - f));
    return d / 2.0 - r - s;
}
