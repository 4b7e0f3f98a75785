// The camera of the 3D view: matrices, projection of points, drags, wheel steps, presets, the
// rotation centre and the table-state transform of model points.
#include "view/view_camera.h"
#include "platform/os/angles.h"

#include <cmath>
#include <cstdlib>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/settings/display_settings.h"
#include "platform/os/clock.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "view/picking.h"
#include "view/view_window.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

namespace {
// Half the field of view in radians as degrees / 360 * pi, not DegreesToRadians: the focal length of
// the view and its picking (a measured point) follow the tangent's last bit.
const double kStartTanHalfFov = std::tan(30.0 / 360.0 * kPi);
}  // namespace

double g_ViewZoom = 1.0;
double g_ViewFitZoom = 1.0;
// Kept in scene units: model millimetres are divided by g_SceneScale before they are compared with
// it or stored in it, as SetViewCentreFromTarget and UnprojectViewPoint do.
double g_ViewCentre[3] = {0.0, 0.0, 0.0};
const double g_ViewEyeZ = -4.0;
double g_SceneScale = 500.0;
const double g_FieldOfView = 30.0;
// Set from the start (not only by the perspective projection), so that picking and panning work when
// the program starts with perspective off.
double g_TanHalfFov = kStartTanHalfFov;
unsigned char g_ViewFollowsTableMove = 0;
unsigned char g_ViewFollowsTableRotation = 0;

UiRect g_ViewRect = {0, 0, 0, 0};
int g_ViewportWidth = 0;
int g_ViewportHeight = 0;
double g_ViewHalfWidth = 0.0;
double g_ViewHalfHeight = 0.0;
double g_ViewFocalPixels = 0.0;
double g_ViewPixelsPerUnit = 0.0;
double g_RotaryMarkScales[10] = {};

int g_ViewChanged = 0;
int g_LastCursorPoint[2] = {0, 0};
int g_AutoRotateSteps = 0;
int g_AutoRotateAxis = 1;
uint64_t g_LastDragTime = 0;

// Leaves the view angles and the pixel geometry of SetViewAreaSize as they are; besides the camera
// values it clears the table axis offsets and asks for the indicator to be rebuilt.
void ResetViewCamera()
{
    g_ViewZoom = g_ViewFitZoom = 1.0;
    for (double& c : g_ViewCentre) c = 0.0;
    g_SceneScale = 500.0;
    g_TanHalfFov = kStartTanHalfFov;
    g_ViewFollowsTableMove = g_ViewFollowsTableRotation = 0;
    g_ViewChanged = 0;
    g_LastCursorPoint[0] = g_LastCursorPoint[1] = 0;
    g_AutoRotateSteps = 0;
    g_AutoRotateAxis = 1;
    g_LastDragTime = 0;
    g_RebuildViewIndicator = 1;
    for (double& o : g_TableAxisOffsets) o = 0.0;
}

void SetViewAreaSize(int width, int height)
{
    // Negative sizes count as 0, and w and h then fall back to 1 so that no factor divides by
    // zero; for example, width 0 gives 80 / 1 - 1 = 79 as the first factor.
    g_ViewportWidth = width > 0 ? width : 0;
    g_ViewportHeight = height > 0 ? height : 0;
    const double w = g_ViewportWidth > 0 ? g_ViewportWidth : 1.0;
    const double h = g_ViewportHeight > 0 ? g_ViewportHeight : 1.0;
    const double factors[10] = {80.0 / w - 1.0, 80.0 / h - 1.0, 7.0 / w,  7.0 / h,  8.0 / w,
                                8.0 / h,        10.0 / w,       10.0 / h, 60.0 / w, 60.0 / h};
    for (int i = 0; i < 10; ++i) g_RotaryMarkScales[i] = factors[i];
    g_RebuildViewIndicator = 1;
    g_ViewHalfHeight = g_ViewportHeight / 2.0;
    g_ViewHalfWidth = g_ViewportWidth / 2.0;
    // For a 600-pixel-high area the half height is 300 and tan 15° is about 0.268, so the focal
    // length is about 1120 pixels. That gives about 280 pixels per scene unit at the centre's
    // distance of 4 units.
    g_ViewFocalPixels = g_ViewHalfHeight / g_TanHalfFov;
    g_ViewPixelsPerUnit = g_ViewFocalPixels / std::fabs(g_ViewEyeZ);
}

// --- Matrices ----------------------------------------------------------------------------------------

void SetProjection()
{
    // A nonpositive aspect counts as 1. Both projections clip from 0.01 to 15 units, and the
    // orthographic box spans ±aspect horizontally and ±1 vertically.
    const double aspect = g_ViewAspect > 0.0 ? g_ViewAspect : 1.0;
    if (g_Perspective) {
        GluPerspective(g_FieldOfView, aspect, 0.01, 15.0);
    } else {
        GlOrtho(-aspect, aspect, -1.0, 1.0, 0.01, 15.0);
    }
    g_TanHalfFov = std::tan(g_FieldOfView / 360.0 * kPi);  // as kStartTanHalfFov is made
}

// The tens digit picks a quarter turn about y (1 plus, 2 minus) or x (3 plus, 4 minus), and the
// units digit a turn about z (1: 90°, 2: 180°, 3: -90°); e.g. 31 turns 90° about x, then 90° about
// z. Codes 1 to 3 turn about z only, and codes at or below 0 or from 50 up do nothing.
void RotateSceneForAxisDirection()
{
    const int code = g_AxisDirection;
    if (code <= 0 || code >= 50) return;
    const int group = code / 10;
    const int turn = code % 10;
    if (group == 1) GlRotated(90.0, 0.0, 1.0, 0.0);
    if (group == 2) GlRotated(-90.0, 0.0, 1.0, 0.0);
    if (group == 3) GlRotated(90.0, 1.0, 0.0, 0.0);
    if (group == 4) GlRotated(-90.0, 1.0, 0.0, 0.0);
    if (turn == 1) GlRotated(90.0, 0.0, 0.0, 1.0);
    if (turn == 2) GlRotated(180.0, 0.0, 0.0, 1.0);
    if (turn == 3) GlRotated(-90.0, 0.0, 0.0, 1.0);
}

void ApplyViewTransform()
{
    const double* c = g_ViewCentre;
    const double z = g_ViewZoom;
    // Traced through the calls, a point p ends at zoom × R(p − centre) + (0, 0, g_ViewEyeZ). R is
    // the axis-direction turn, then A about z, then −B about x, so the centre always lies 4 units
    // before the eye, whatever the zoom.
    GlTranslated(-c[0] * z, -c[1] * z, g_ViewEyeZ - c[2] * z);
    GlScaled(z, z, z);
    GlTranslated(c[0], c[1], c[2]);
    GlRotated(-g_ViewAngleB, 1.0, 0.0, 0.0);
    GlRotated(g_ViewAngleA, 0.0, 0.0, 1.0);
    if (g_AxisDirection > 0) RotateSceneForAxisDirection();
    GlTranslated(-c[0], -c[1], -c[2]);
}

// --- Axis-direction mapping --------------------------------------------------------------------------

namespace {

// One row of the mapping: each output coordinate is sign x input coordinate index.
struct AxisMapRow {
    int code;
    int source[3];  // input index of output x, y, z
    int sign[3];
};

// PermuteAxesForView by code (x 0, y 1, z 2).
const AxisMapRow kPermuteRows[] = {
    {1, {1, 0, 2}, {-1, 1, 1}},    {2, {0, 1, 2}, {-1, -1, 1}},   {3, {1, 0, 2}, {1, -1, 1}},
    {10, {2, 1, 0}, {1, 1, -1}},   {11, {2, 0, 1}, {1, 1, 1}},    {12, {2, 1, 0}, {1, -1, 1}},
    {13, {2, 0, 1}, {1, -1, -1}},  {20, {2, 1, 0}, {-1, 1, 1}},   {21, {2, 0, 1}, {-1, 1, -1}},
    {22, {2, 1, 0}, {-1, -1, -1}}, {23, {2, 0, 1}, {-1, -1, 1}},  {30, {0, 2, 1}, {1, -1, 1}},
    {31, {1, 2, 0}, {-1, -1, 1}},  {32, {0, 2, 1}, {-1, -1, -1}}, {33, {1, 2, 0}, {1, -1, -1}},
    {40, {0, 2, 1}, {1, 1, -1}},   {41, {1, 2, 0}, {-1, 1, -1}},  {42, {0, 2, 1}, {-1, 1, 1}},
    {43, {1, 2, 0}, {1, 1, 1}},
};

// A linear search over the 19 rows. A code without a row, such as 0 or 14, gives nullptr, and both
// mappings then leave the point as it is.
const AxisMapRow* FindAxisMapRow(int code)
{
    for (const AxisMapRow& row : kPermuteRows) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace

void PermuteAxesForView(double* x, double* y, double* z)
{
    const AxisMapRow* row = FindAxisMapRow(g_AxisDirection);
    if (row == nullptr) return;
    const double in[3] = {*x, *y, *z};
    double out[3];
    // Example for code 11 (source {2, 0, 1}, signs all +1): (1, 2, 3) becomes (3, 1, 2).
    for (int k = 0; k < 3; ++k) out[k] = row->sign[k] * in[row->source[k]];
    *x = out[0];
    *y = out[1];
    *z = out[2];
}

void MapAxisDirection(double* x, double* y, double* z)
{
    const AxisMapRow* row = FindAxisMapRow(g_AxisDirection);
    if (row == nullptr) return;
    // The inverse of a signed permutation: input index source[k] takes sign[k] x output k.
    const double in[3] = {*x, *y, *z};
    double out[3];
    // Each sign is ±1 and so undoes itself: code 11 takes (3, 1, 2) back to (1, 2, 3).
    for (int k = 0; k < 3; ++k) out[row->source[k]] = row->sign[k] * in[k];
    *x = out[0];
    *y = out[1];
    *z = out[2];
}

// --- Points and pixels -------------------------------------------------------------------------------

void ProjectToScreen(const double* modelPoint, double* depth, double* pixelX, double* pixelY)
{
    const double s = g_SceneScale;
    const double z = g_ViewZoom;
    double q[3];
    // Millimetres become scene units relative to the centre, then zoomed: at scale 500, zoom 2 and
    // centre 0, a point 250 mm along x gives q = (1, 0, 0).
    for (int k = 0; k < 3; ++k) q[k] = (modelPoint[k] / s - g_ViewCentre[k]) * z;
    if (g_AxisDirection > 0) PermuteAxesForView(&q[0], &q[1], &q[2]);
    // Reads the cached cosines and sines, not the angles, so any change of g_ViewAngleA or
    // g_ViewAngleB must be followed by UpdateViewRotationCosSin, as RotateViewBySteps and
    // ApplyViewPreset do.
    const double cosA = g_ViewAngleCosSin[0], sinA = g_ViewAngleCosSin[1];
    const double cosB = g_ViewAngleCosSin[2], sinB = g_ViewAngleCosSin[3];
    const double u = sinA * q[0] + cosA * q[1];
    *depth = cosB * q[2] - sinB * u;
    const double xp = cosA * q[0] - sinA * q[1];
    const double yp = cosB * u + sinB * q[2];
    // Orthographic pixels use g_ViewHalfHeight per unit on both axes, so yp = 1 is the top edge
    // and yp = −1 the bottom.
    if (g_Perspective) {
        // The scale is pixels per unit at the point's distance from the eye. On the centre's plane
        // (depth 0) that distance is 4 and w equals g_ViewPixelsPerUnit, about 280 for a 600-pixel
        // height, so xp 0.5 lands about 140 pixels right of the middle.
        const double w = g_ViewFocalPixels / std::fabs(*depth + g_ViewEyeZ);
        *pixelX = w * xp + g_ViewHalfWidth;
        *pixelY = g_ViewHalfHeight - w * yp;
    } else {
        *pixelX = g_ViewHalfHeight * xp + g_ViewHalfWidth;
        *pixelY = g_ViewHalfHeight * (1.0 - yp);
    }
}

void PanView(double dx, double dy, double* centre)
{
    // Inverts the projection at the centre's plane: one pixel is 1 / (pixels per unit × zoom)
    // scene units. This is exact for depth 0 in perspective and everywhere in the orthographic
    // view.
    const double f = g_Perspective ? g_ViewPixelsPerUnit : g_ViewHalfHeight;
    const double scale = f * g_ViewZoom;
    if (!(scale > 0.0)) return;  // a view of zero size has no pixels to pan by
    const double u = dx / scale;
    const double v = dy / scale;
    const double cosA = g_ViewAngleCosSin[0], sinA = g_ViewAngleCosSin[1];
    const double cosB = g_ViewAngleCosSin[2], sinB = g_ViewAngleCosSin[3];
    // The A/B rotation of ProjectToScreen taken transposed: u runs along the screen's x axis
    // (cosA, −sinA, 0) and v along its upward axis (sinA cosB, cosA cosB, sinB). The
    // axis-direction turn is then undone.
    double d[3] = {cosA * u + sinA * cosB * v, cosA * cosB * v - sinA * u, sinB * v};
    if (g_AxisDirection > 0) MapAxisDirection(&d[0], &d[1], &d[2]);
    // Moving the centre by +d shifts the scene by −d on the screen: a positive dx brings the point
    // dx pixels right of the middle to the middle.
    for (int k = 0; k < 3; ++k) centre[k] += d[k];
}

void ZoomViewBySteps(int steps)
{
    // Only the low 16 bits count, read as a signed value, so 65535 reads as −1. Three steps in
    // multiply the zoom by 1.1³ = 1.331, and zero steps leave it unchanged but still mark the view
    // as changed.
    const int n = static_cast<int16_t>(steps);
    if (n > 0)
        g_ViewZoom *= std::pow(1.1, n);
    else
        g_ViewZoom /= std::pow(1.1, -n);
    g_ViewChanged = 1;
}

double WrapViewAngle(double angle)
{
    // One correction each way: −10 becomes 350 and 370 becomes 10.
    if (angle < 0.0) angle += 360.0;
    if (angle >= 360.0) angle -= 360.0;
    return angle;
}

void RotateViewBySteps(int axis, int steps)
{
    if (axis == 1) {
        const double change = steps * 2.5;
        // With B past 180 the change in A is subtracted instead of added; presets 5 and 6 follow
        // the same rule.
        g_ViewAngleA = WrapViewAngle(g_ViewAngleB > 180.0 ? g_ViewAngleA - change : g_ViewAngleA + change);
    } else {
        g_ViewAngleB = WrapViewAngle(g_ViewAngleB + steps * 2.5);
    }
    UpdateViewRotationCosSin();
    g_RebuildViewIndicator = 1;
}

int HandleViewMouseDrag(WindowHandle view, int x, int y)
{
    (void)view;
    g_LastDragTime = GetTickCountMs();
    const int dx = x - g_LastCursorPoint[0];
    const int dy = y - g_LastCursorPoint[1];
    const int adx = std::abs(dx), ady = std::abs(dy);
    // Moves under 3 pixels (|dx| + |dy|) return before the last point is updated, so slow moves
    // add up until they pass the threshold. The tick count is stored even then.
    if (adx + ady < 3) return 0;
    if (g_ViewMouseMode == VIEW_MOUSE_ROTATE) {
        if (adx > ady) {
            // Half the width is 72 steps, or 180°, rounded half up: with a half width of 400, 10
            // pixels give 1.8 + 0.5, so 2 steps or 5°. A result of 0 also keeps the last point.
            int n = g_ViewHalfWidth > 0.0 ? static_cast<int>(adx * 72 / g_ViewHalfWidth + 0.5) : 0;
            if (n == 0) return 0;
            if (dx < 0) n = -n;
            g_AutoRotateSteps = n;
            RotateViewBySteps(1, n);
            g_AutoRotateAxis = 1;
            g_ViewChanged = 1;
        } else {
            int n = g_ViewHalfHeight > 0.0 ? static_cast<int>(ady * 36 / g_ViewHalfHeight + 0.5) : 0;
            if (n == 0) return 0;
            // Half the height is 36 steps, or 90°; a downward drag (dy above 0) gives negative
            // steps.
            if (dy > 0) n = -n;
            g_AutoRotateSteps = n;
            const double before = g_ViewAngleB;
            RotateViewBySteps(2, n);
            // The axis and the changed flag are recorded only when B actually moved.
            if (g_ViewAngleB != before) {
                g_AutoRotateAxis = 2;
                g_ViewChanged = 1;
            }
        }
    } else if (g_ViewMouseMode == VIEW_MOUSE_ZOOM) {
        if (adx > ady) {
            // Dragging right by half the width multiplies the zoom by 1.1^20 ≈ 6.73, and dragging
            // left divides by it; a vertical drag zooms in when moving downward.
            if (g_ViewHalfWidth > 0.0) g_ViewZoom *= std::pow(1.1, 20.0 * dx / g_ViewHalfWidth);
        } else {
            if (g_ViewHalfHeight > 0.0) g_ViewZoom *= std::pow(1.1, 20.0 * dy / g_ViewHalfHeight);
        }
        g_LastDragTime = 0;
        g_ViewChanged = 1;
    } else {
        // dx is negated and dy is not, because PanView's v counts upward while pixel y grows
        // downward; in both directions the scene follows the cursor.
        PanView(-dx, dy, g_ViewCentre);
        g_LastDragTime = 0;
        g_ViewChanged = 1;
    }
    g_LastCursorPoint[0] = x;
    g_LastCursorPoint[1] = y;
    return 1;
}

int UnprojectViewPoint(int x, int y, int allowPan, double* centre)
{
    // While a run may be cutting, the work and the machine position are the thread's: the centre
    // stays where it is (neither picked nor panned).
    if (!IsRunDataReadable()) return 0;
    double hit[3];
    // A hit is a model point in millimetres. It is turned into the table state the scene shows and
    // divided by the scene scale, then becomes the centre in scene units.
    if (PickNearestWorkPoint(x, y, hit, nullptr)) {
        double shown[3];
        TransformByMachineKinematics(hit, shown);
        for (int k = 0; k < 3; ++k) centre[k] = shown[k] / g_SceneScale;
        return 1;
    }
    // The pixel's offset from the middle, with y flipped to upward, lets PanView bring that pixel
    // to the middle; the result stays 0.
    if (allowPan) PanView(x - g_ViewHalfWidth, g_ViewHalfHeight - y, centre);
    return 0;
}

int PickPointUnderCursor(WindowHandle view, int allowPan, double* centre)
{
    int x = 0, y = 0;
    GetUiCursorPosition(&x, &y);
    ScreenToClientPoint(view, &x, &y);
    // Client coordinates, with the edges counted as inside; outside, the centre is left as it is.
    if (x < 0 || x > g_ViewportWidth || y < 0 || y > g_ViewportHeight) return 0;
    return UnprojectViewPoint(x, y, allowPan, centre);
}

// --- Rotation centre and table state -----------------------------------------------------------------

namespace {

// 1 when the centre is to be put on its target at the next paint that may read the run's data.
int s_CentreFromTargetPending = 0;

}  // namespace

void SetViewCentreFromTarget()
{
    // The work, the work offsets and the machine position are the thread's while a run may be cutting:
    // the centre is put on its target when the run hands its next step over (ApplyPendingViewCentre).
    if (!IsRunDataReadable()) {
        // The flag stays set until a call that can read the run's data recomputes the centre.
        s_CentreFromTargetPending = 1;
        return;
    }
    s_CentreFromTargetPending = 0;
    double target[3] = {0.0, 0.0, 0.0};
    const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    // The first set flag among g_ViewCentreFromCtl, g_ViewCentreFromMtl and g_ViewCentreFromIni
    // picks its fixed point. Otherwise the centre is the middle of the work's bounding box, e.g.
    // corners (0, 0, −50) and (100, 80, 0) give (50, 40, −25). Failing that, it is work offset 0,
    // plus the selected offset when its index is above 0.
    if (g_ViewCentreFromCtl) {
        for (int k = 0; k < 3; ++k) target[k] = g_CtlViewCentre[k];
    } else if (g_ViewCentreFromMtl) {
        for (int k = 0; k < 3; ++k) target[k] = g_ViewCentreFromMtlPoint[k];
    } else if (g_ViewCentreFromIni) {
        for (int k = 0; k < 3; ++k) target[k] = g_IniViewCentre[k];
    } else if (g_WorkDefined && work->minCorner != nullptr && work->maxCorner != nullptr) {
        for (int k = 0; k < 3; ++k) target[k] = (work->minCorner[k] + work->maxCorner[k]) / 2.0;
    } else {
        for (int k = 0; k < 3; ++k) {
            target[k] = g_WorkOffsets[0].axis[k];
            if (g_WorkOffsetIndex > 0) target[k] += g_WorkOffsets[g_WorkOffsetIndex].axis[k];
        }
    }
    // The target goes through the same table transform as picked points, then into scene units:
    // with no rotary turn and zero offsets, (50, 40, −25) at scale 500 becomes (0.1, 0.08, −0.05).
    TransformByMachineKinematics(target, g_ViewCentre);
    for (double& c : g_ViewCentre) c /= g_SceneScale;
}

void ApplyPendingViewCentre()
{
    // Called from the view's paint; it does nothing unless a recompute was deferred and the run's
    // data can now be read.
    if (s_CentreFromTargetPending && IsRunDataReadable()) SetViewCentreFromTarget();
}

namespace {

// Turns p about coordinate axis a (cross axes i, j) by minus the angle of cosine c, sine s.
void TurnBackAboutAxis(double* p, int i, int j, double c, double s)
{
    // Turns by −θ in the (i, j) plane: with θ = 90° (c 0, s 1), p_i 1 and p_j 0 become p_i 0 and
    // p_j −1.
    const double pi = p[i], pj = p[j];
    p[i] = pi * c + pj * s;
    p[j] = pj * c - pi * s;
}

}  // namespace

void TransformByMachineKinematics(const double* point, double* out)
{
    double o[3] = {0.0, 0.0, 0.0};
    // With "[" on, the scene moves with the table and the offsets stay zero.
    if (!g_ViewFollowsTableMove) {
        for (int k = 0; k < 3; ++k) o[k] = g_TableAxisOffsets[k];
    }
    const double* t = g_TablePosition;
    const double angle1 = g_MachinePosition.axis[3];
    const double angle2 = g_MachinePosition.axis[4];
    double p[3] = {point[0], point[1], point[2]};
    // On a table machine with a rotary angle set, rotary 2 is turned back about its cross axes
    // first, and the point is then taken relative to g_TablePosition. Rotary 1 is turned back by
    // whichever of its three axis forms applies, and the table position and offsets are added
    // back.
    if (g_MachineKind == MACHINE_TABLE && (angle1 != 0.0 || angle2 != 0.0) && !g_ViewFollowsTableRotation) {
        TurnBackAboutAxis(p, g_Rotary2CrossAxes[0], g_Rotary2CrossAxes[1], g_RotaryCosSin[2], g_RotaryCosSin[3]);
        for (int k = 0; k < 3; ++k) p[k] -= t[k];
        const double c1 = g_RotaryCosSin[0], s1 = g_RotaryCosSin[1];
        if (g_Rotary1Tilted) {
            RotateAboutTwoAxes(p, p, g_Rotary1TiltCosSin[1], g_Rotary1TiltCosSin[0], -s1, c1, g_Rotary1Axis,
                               g_Rotary1CrossAxes);
        } else if (g_Rotary1ByVector) {
            RotateInclinedPair(p, p, g_Rotary1TiltCosSin[1], g_Rotary1TiltCosSin[0], g_RotaryAxisFrame[1],
                               g_RotaryAxisFrame[0], -s1, c1, g_Rotary1Axis, g_Rotary1CrossAxes);
        } else {
            TurnBackAboutAxis(p, g_Rotary1CrossAxes[0], g_Rotary1CrossAxes[1], c1, s1);
        }
        for (int k = 0; k < 3; ++k) out[k] = p[k] + o[k] + t[k];
        return;
    }
    // On a mixed machine only rotary 2 is turned back, about the table position; rotary 1's angle
    // plays no part here.
    if (g_MachineKind == MACHINE_MIX && angle2 != 0.0 && !g_ViewFollowsTableRotation) {
        for (int k = 0; k < 3; ++k) p[k] -= t[k];
        TurnBackAboutAxis(p, g_Rotary2CrossAxes[0], g_Rotary2CrossAxes[1], g_RotaryCosSin[2], g_RotaryCosSin[3]);
        for (int k = 0; k < 3; ++k) out[k] = p[k] + o[k] + t[k];
        return;
    }
    // For a head machine, zero angles or "]" on, only the linear offsets apply.
    for (int k = 0; k < 3; ++k) out[k] = p[k] + o[k];
}

// --- Presets -----------------------------------------------------------------------------------------

int ApplyViewPreset(int preset, int shift)
{
    // Starts from the current angles, so presets that set only A keep B.
    double a = g_ViewAngleA, b = g_ViewAngleB;
    switch (preset) {
    case VIEW_PRESET_1: a = 225.0; break;
    case VIEW_PRESET_2: a = 135.0; break;
    case VIEW_PRESET_3: a = 45.0; break;
    case VIEW_PRESET_4: a = 315.0; break;
    case VIEW_PRESET_5: a = b > 180.0 ? a + 15.0 : a - 15.0; break;
    case VIEW_PRESET_6: a = b > 180.0 ? a - 15.0 : a + 15.0; break;
    case VIEW_PRESET_7:
        // Turns to the opposite side; with Shift, B flips too, e.g. A 225 and B 30 become 405 and
        // 210, and 405 wraps to 45 below.
        a += 180.0;
        if (shift) b += 180.0;
        break;
    case VIEW_PRESET_8:
        a = 0.0;
        b = 90.0;
        break;
    case VIEW_PRESET_9:
        a = 270.0;
        b = 90.0;
        break;
    case VIEW_PRESET_0:
        a = 0.0;
        b = 0.0;
        break;
    default: return 0;
    }
    // Presets 8, 9 and 0 set both angles outright. Repeating one that is already shown, without
    // Ctrl, returns 0 and changes nothing.
    const int latched = preset == VIEW_PRESET_8 || preset == VIEW_PRESET_9 || preset == VIEW_PRESET_0;
    if (latched && g_ViewAngleA == a && g_ViewAngleB == b && !g_ViewCtrlKeyDown) return 0;
    g_ViewAngleA = WrapViewAngle(a);
    g_ViewAngleB = WrapViewAngle(b);
    UpdateViewRotationCosSin();
    g_RebuildViewIndicator = 1;
    // Ctrl with a preset also returns to the fitted zoom. The flag is cleared here, so the next
    // preset needs Ctrl pressed again.
    if (g_ViewCtrlKeyDown) {
        g_ViewCtrlKeyDown = 0;
        g_ViewZoom = g_ViewFitZoom;
    }
    return 1;
}
