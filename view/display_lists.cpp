// The display-list numbering, the rebuild of every part list, and the lists that are not machine parts
// or the tool: the axis indicator, the axis triad, the pick and centre marks, the paths and the basic
// model. Machine parts: part_lists.cpp; the tool: tool_lists.cpp.
#include "view/display_lists.h"

#include <cmath>

#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/repaint_requests.h"
#include "view/picking.h"
#include "view/scene_materials.h"
#include "view/tool_path.h"
#include "view/view_camera.h"
#include "view/work_display.h"
#include "work_model/polygon_sink.h"
#include "work_model/stl/stl_drawing.h"
#include "work_model/stl/stl_files.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"

int g_ToolListCutState = 0;

// Adds the slot, row and block offsets to base. For example, slot 2, row 3, block 5 gives base + 2
// x 20000 + 34 + 5 + 3 x 1000 = base + 43039. Slot 0, row 0, block 0 is base + 34, the first name
// after LIST_BASIC_MODEL.
unsigned WorkBlockListName(unsigned base, int slot, int row, int block)
{
    return base +
           static_cast<unsigned>(slot * WORK_LIST_SLOT_SIZE + WORK_LIST_FIRST + block + row * WORK_LIST_ROW_SIZE);
}

// The pick mark and the view-centre mark have no flag and are not touched here. Their builders are
// called directly.
void MarkAllSceneListsForRebuild()
{
    g_RebuildViewIndicator = g_RebuildAxisTriad = g_RebuildMachineBasicModelsList = 1;
    g_RebuildToolList = 1;
    g_RebuildHeadPartLists = g_RebuildHead1PartList = g_RebuildHead2PartList = 1;
    g_RebuildTablePartLists = g_RebuildTable1PartList = g_RebuildTable2PartList = 1;
    g_RebuildViceModelsList = 1;
    g_RebuildToolPathList = g_RebuildLinearToolPathList = 1;
    g_RebuildBasicModelList = 1;
}

namespace {

// Issues one STL facet as a polygon of the open list.
void DrawSinkTriangle(void*, const double normal[3], const double vertices[9])
{
    // vertices holds the three corners packed as x, y, z triples, and the context pointer is not
    // used. Each facet becomes its own polygon inside whatever list is open.
    GlBegin(UI_GL_POLYGON);
    GlNormal3dv(normal);
    GlVertex3dv(vertices);
    GlVertex3dv(vertices + 3);
    GlVertex3dv(vertices + 6);
    GlEnd();
}

// Deletes list `name` when it exists and opens it again for compiling.
void OpenList(unsigned name)
{
    if (GlIsList(name)) GlDeleteLists(name, 1);
    GlNewList(name, UI_GL_COMPILE);
}

// Draws a line from `from` to from + direction x length, so a direction that is not a unit vector
// scales the line. The colour is set before GlBegin.
void Line(const double* from, const double* direction, double length, const float* colour)
{
    GlColor3fv(colour);
    GlBegin(UI_GL_LINES);
    GlVertex3dv(from);
    GlVertex3d(from[0] + direction[0] * length, from[1] + direction[1] * length, from[2] + direction[2] * length);
    GlEnd();
}

// Three lines from origin along the rows of axes (row by row), in the colours first, first + 2, first + 4.
void Triad(const double* origin, const double* axes, double length, int firstColour)
{
    // With firstColour 0 the lines take colours 0, 2 and 4, the same ones the view indicator gives
    // axes X, Y and Z. With firstColour 1 they take the odd colours 1, 3 and 5.
    for (int k = 0; k < 3; ++k) Line(origin, axes + 3 * k, length, g_AxisColours[firstColour + 2 * k]);
}

const double kUnitAxes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Exact cosine and sine of an indicator angle near a quarter turn, else the cached ones.
void IndicatorCosSin(double angle, double cachedCos, double cachedSin, double* c, double* s)
{
    // An angle within 0.1 of 0, 90, 180, 270 or 360 gets exact cosine and sine values. The exact
    // zeros let the indicator find an axis seen end-on (dx and dy both 0) or a vertical axis (dx
    // 0). For example, 90.05 gives c = 0 and s = 1, while 45 and -90 take the cached pair.
    const double quarters[5][3] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {360, 1, 0}};
    for (const auto& q : quarters) {
        if (std::fabs(angle - q[0]) < 0.1) {
            *c = q[1];
            *s = q[2];
            return;
        }
    }
    *c = cachedCos;
    *s = cachedSin;
}

// Draws the axis letter at (x, y) on the z = -1 plane, sized by g_RotaryMarkScales[2..5]. Axis 0
// is two crossing lines, axis 1 is a stem under a two-line fork, and any other axis is a
// three-segment strip.
void DrawIndicatorLetter(int axis, double x, double y)
{
    const double* m = g_RotaryMarkScales;
    if (axis == 0) {
        GlBegin(UI_GL_LINES);
        GlVertex3d(x - m[2], y + m[3], -1.0);
        GlVertex3d(x + m[4], y - m[5], -1.0);
        GlVertex3d(x + m[2], y + m[3], -1.0);
        GlVertex3d(x - m[4], y - m[5], -1.0);
        GlEnd();
    } else if (axis == 1) {
        GlBegin(UI_GL_LINES);
        GlVertex3d(x, y, -1.0);
        GlVertex3d(x + m[4], y + m[5], -1.0);
        GlEnd();
        GlBegin(UI_GL_LINE_STRIP);
        GlVertex3d(x - m[2], y + m[3], -1.0);
        GlVertex3d(x, y, -1.0);
        GlVertex3d(x, y - m[5], -1.0);
        GlEnd();
    } else {
        GlBegin(UI_GL_LINE_STRIP);
        GlVertex3d(x - m[2], y + m[3], -1.0);
        GlVertex3d(x + m[2], y + m[3], -1.0);
        GlVertex3d(x - m[2], y - m[3], -1.0);
        GlVertex3d(x + m[4], y - m[3], -1.0);
        GlEnd();
    }
}

int CodeIn(int code, std::initializer_list<int> codes)
{
    for (int c : codes) {
        if (c == code) return 1;
    }
    return 0;
}

}  // namespace

// Axes 0 and 1 choose a form from explicit code lists. Any other axis value is treated as axis 2,
// which chooses by code ranges; those ranges depend on the order of the direction codes, so
// reordering them changes the picture. For example, axis 0 with code NONE and c = 1, s = 0 gives
// (1, 0).
void GetIndicatorAxisDirection(int axis, int code, double c, double s, double bigC, double bigN, double* dx, double* dy)
{
    // The six screen directions the table chooses from.
    const double forms[6][2] = {{c, bigC * s},  {-s, bigC * c}, {-c, -bigC * s},
                                {s, -bigC * c}, {0.0, bigN},    {0.0, -bigN}};
    int form = -1;
    if (axis == 0) {
        if (CodeIn(code, {AXIS_DIRECTION_NONE, AXIS_DIRECTION_RIGHT_PX_BACK_MZ, AXIS_DIRECTION_RIGHT_PX_BACK_PZ}))
            form = 0;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_MY_BACK_PX, AXIS_DIRECTION_RIGHT_PZ_BACK_PX,
                               AXIS_DIRECTION_RIGHT_MZ_BACK_PX}))
            form = 1;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_MX_BACK_MY, AXIS_DIRECTION_RIGHT_MX_BACK_MZ,
                               AXIS_DIRECTION_RIGHT_MX_BACK_PZ}))
            form = 2;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_PY_BACK_MX, AXIS_DIRECTION_RIGHT_PZ_BACK_MX,
                               AXIS_DIRECTION_RIGHT_MZ_BACK_MX}))
            form = 3;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_PZ_BACK_PY, AXIS_DIRECTION_RIGHT_MZ_BACK_MY,
                               AXIS_DIRECTION_RIGHT_PY_BACK_MZ, AXIS_DIRECTION_RIGHT_MY_BACK_PZ}))
            form = 4;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_PZ_BACK_MY, AXIS_DIRECTION_RIGHT_MZ_BACK_PY,
                               AXIS_DIRECTION_RIGHT_MY_BACK_MZ, AXIS_DIRECTION_RIGHT_PY_BACK_PZ}))
            form = 5;
    } else if (axis == 1) {
        if (CodeIn(code, {AXIS_DIRECTION_NONE, AXIS_DIRECTION_RIGHT_PZ_BACK_PY, AXIS_DIRECTION_RIGHT_MZ_BACK_PY}))
            form = 1;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_MY_BACK_PX, AXIS_DIRECTION_RIGHT_MY_BACK_MZ,
                               AXIS_DIRECTION_RIGHT_MY_BACK_PZ}))
            form = 2;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_MX_BACK_MY, AXIS_DIRECTION_RIGHT_PZ_BACK_MY,
                               AXIS_DIRECTION_RIGHT_MZ_BACK_MY}))
            form = 3;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_PY_BACK_MX, AXIS_DIRECTION_RIGHT_PY_BACK_MZ,
                               AXIS_DIRECTION_RIGHT_PY_BACK_PZ}))
            form = 0;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_PZ_BACK_MX, AXIS_DIRECTION_RIGHT_MZ_BACK_PX,
                               AXIS_DIRECTION_RIGHT_MX_BACK_MZ, AXIS_DIRECTION_RIGHT_PX_BACK_PZ}))
            form = 4;
        else if (CodeIn(code, {AXIS_DIRECTION_RIGHT_PZ_BACK_PX, AXIS_DIRECTION_RIGHT_MZ_BACK_MX,
                               AXIS_DIRECTION_RIGHT_PX_BACK_MZ, AXIS_DIRECTION_RIGHT_MX_BACK_PZ}))
            form = 5;
    } else {
        if (code >= AXIS_DIRECTION_NONE && code <= AXIS_DIRECTION_RIGHT_PY_BACK_MX)
            form = 5;
        else if (code >= AXIS_DIRECTION_RIGHT_PZ_BACK_PY && code <= AXIS_DIRECTION_RIGHT_PZ_BACK_MX)
            form = 0;
        else if (code >= AXIS_DIRECTION_RIGHT_MZ_BACK_PY && code <= AXIS_DIRECTION_RIGHT_MZ_BACK_MX)
            form = 2;
        else if (code >= AXIS_DIRECTION_RIGHT_PX_BACK_MZ && code <= AXIS_DIRECTION_RIGHT_PY_BACK_MZ)
            form = 3;
        else if (code >= AXIS_DIRECTION_RIGHT_PX_BACK_PZ && code <= AXIS_DIRECTION_RIGHT_PY_BACK_PZ)
            form = 1;
    }
    // A code outside the table shows the axes as none given does.
    if (form < 0) {
        // This recursion always ends after one step, because NONE yields form 0 for axis 0, form 1
        // for axis 1 and form 5 for any other axis.
        GetIndicatorAxisDirection(axis, AXIS_DIRECTION_NONE, c, s, bigC, bigN, dx, dy);
        return;
    }
    *dx = forms[form][0];
    *dy = forms[form][1];
}

void BuildViewAxisIndicatorList()
{
    // The flag is cleared before the list is compiled, so a rebuild requested while compiling is
    // not lost.
    g_RebuildViewIndicator = 0;
    OpenList(LIST_VIEW_INDICATOR);
    double c = 1.0, s = 0.0, bigC = 1.0, sinB = 0.0;
    IndicatorCosSin(g_ViewAngleA, g_ViewAngleCosSin[0], g_ViewAngleCosSin[1], &c, &s);
    IndicatorCosSin(g_ViewAngleB, g_ViewAngleCosSin[2], g_ViewAngleCosSin[3], &bigC, &sinB);
    // Keeps N a positive zero when sin B is exactly zero.
    const double bigN = sinB == 0.0 ? 0.0 : -sinB;
    const double* m = g_RotaryMarkScales;
    // (m[0], m[1]) is the indicator's origin. m[8] and m[9] scale an axis line in x and y, and
    // m[6] and m[7] set the letter's distance beyond the tip.
    const double ox = m[0], oy = m[1];
    for (int axis = 0; axis < 3; ++axis) {
        double dx = 0.0, dy = 0.0;
        GetIndicatorAxisDirection(axis, g_AxisDirection, c, s, bigC, bigN, &dx, &dy);
        // Forms 4 and 5 give (0, 0) when N is 0, for example when B snaps to 0 or 180.
        if (dx == 0.0 && dy == 0.0) continue;  // seen end-on
        const double ex = dx * m[8], ey = dy * m[9];
        const double tx = ox + ex, ty = oy + ey;
        GlColor3fv(g_AxisColours[2 * axis]);
        GlBegin(UI_GL_LINES);
        GlVertex3d(ox, oy, -1.0);
        GlVertex3d(tx, ty, -1.0);
        GlEnd();
        double lx = tx, ly = ty;
        // A vertical axis puts its letter m[7] above or below the tip, above when the line points
        // up. Axis 2 with a code from NONE to RIGHT_PY_BACK_MX always puts it above.
        if (dx == 0.0) {
            const int zUp = axis == 2 && g_AxisDirection >= AXIS_DIRECTION_NONE &&
                            g_AxisDirection <= AXIS_DIRECTION_RIGHT_PY_BACK_MX;
            ly = (zUp || ey > 0.0) ? ty + m[7] : ty - m[7];
        } else {
            // Otherwise the letter moves past the tip along the line's unit direction, by m[6] in
            // x and m[7] in y. For example, dx = 1, dy = 0 puts it at (tx + m[6], ty).
            const double e = std::sqrt(ex * ex + ey * ey);
            lx = tx + ex / e * m[6];
            ly = ty + ey / e * m[7];
        }
        DrawIndicatorLetter(axis, lx, ly);
    }
    GlEndList();
}

void BuildAxisTriadList()
{
    g_RebuildAxisTriad = 0;
    OpenList(LIST_AXIS_TRIAD);
    // Positions are divided by g_SceneScale to give scene units, while the triad lengths below are
    // already in scene units.
    const double s = g_SceneScale;
    const double origin[3] = {0.0, 0.0, 0.0};
    Triad(origin, kUnitAxes, 1.5, 0);
    const AxisPosition& external = g_WorkOffsets[0];
    int externalGiven = 0;
    for (double v : external.axis) externalGiven |= v != 0.0;
    // The external offset triad is drawn only when at least one of its components is non-zero.
    if (externalGiven) {
        const double p[3] = {external.axis[0] / s, external.axis[1] / s, external.axis[2] / s};
        Triad(p, kUnitAxes, 0.05, 1);
    }
    // In rotary follow mode a triad shows the tilted plane.
    if (g_RotaryFollowMode != 0) {
        double q[3];
        double axes[9];
        for (int k = 0; k < 9; ++k) axes[k] = g_TiltedPlaneMatrix[k];
        // Under a rotated work coordinate system, the plane origin is the active origin plus the
        // tilted origin taken as a row vector times the active rotation. The plane's axes are the
        // tilted matrix times that rotation, row by row.
        if (g_WorkCoordRotated) {
            for (int k = 0; k < 3; ++k) {
                double turned = 0.0;
                for (int i = 0; i < 3; ++i) turned += g_TiltedPlaneOrigin[i] * g_ActiveWorkRotation[3 * i + k];
                q[k] = (g_ActiveWorkOrigin[k] + turned) / s;
            }
            for (int row = 0; row < 3; ++row) {
                for (int k = 0; k < 3; ++k) {
                    double turned = 0.0;
                    for (int i = 0; i < 3; ++i)
                        turned += g_TiltedPlaneMatrix[3 * row + i] * g_ActiveWorkRotation[3 * i + k];
                    axes[3 * row + k] = turned;
                }
            }
        } else {
            // Without rotation, the origin is the active offset plus the tilted origin, and the
            // axes are the tilted matrix as it stands.
            for (int k = 0; k < 3; ++k) q[k] = (g_ActiveWorkOffset.axis[k] + g_TiltedPlaneOrigin[k]) / s;
        }
        Triad(q, axes, 0.1, 1);
    }
    int entryGiven = 0;
    for (double v : g_ActiveWorkCoordEntry.axis) entryGiven |= v != 0.0;
    // The active work coordinate triad needs a work offset index above 0 and a non-zero entry. Its
    // axes are the rows of the active rotation.
    if (g_WorkOffsetIndex > 0 && entryGiven) {
        const double p[3] = {g_ActiveWorkOrigin[0] / s, g_ActiveWorkOrigin[1] / s, g_ActiveWorkOrigin[2] / s};
        Triad(p, g_ActiveWorkRotation, 0.2, 0);
    }
    GlEndList();
}

void DrawPartModelFile(const char* path, const double* offset)
{
    // A null or empty path draws nothing.
    if (path == nullptr || path[0] == '\0') return;
    // The sink is set just before drawing, so each facet the STL reader delivers goes to
    // DrawSinkTriangle and into the list that is open at the time.
    g_PolygonSink = {DrawSinkTriangle, nullptr};
    DrawStlFile(DetectStlKind(path), path, offset, nullptr, g_SceneScale);
}

void BuildMachineBasicModelsList()
{
    g_RebuildMachineBasicModelsList = 0;
    // With no models the old list is deleted and no new one is compiled, so
    // LIST_MACHINE_BASIC_MODELS is then not a list. The flag is already cleared.
    if (GlIsList(LIST_MACHINE_BASIC_MODELS)) GlDeleteLists(LIST_MACHINE_BASIC_MODELS, 1);
    if (g_BasicModelCount == 0) return;
    GlNewList(LIST_MACHINE_BASIC_MODELS, UI_GL_COMPILE);
    SetSceneMaterial(&g_BasicModelsMaterial);
    // The loop stops at MAX_BASIC_MODEL_FILES even when the count is larger, and every file shares
    // one offset.
    for (int i = 0; i < g_BasicModelCount && i < MAX_BASIC_MODEL_FILES; ++i) {
        DrawPartModelFile(g_BasicModelFiles[i], g_PartModelOffsets.basic);
    }
    GlEndList();
}

void BuildViceModelsList()
{
    g_RebuildViceModelsList = 0;
    if (GlIsList(LIST_VICE_MODELS)) GlDeleteLists(LIST_VICE_MODELS, 1);
    if (g_ViceModelCount == 0) return;
    GlNewList(LIST_VICE_MODELS, UI_GL_COMPILE);
    SetSceneMaterial(&g_ViceMaterial);
    for (int i = 0; i < g_ViceModelCount && i < MAX_VICE_MODEL_FILES; ++i) {
        // Each vice file has its own offset, unlike the basic models.
        DrawPartModelFile(g_ViceModelFiles[i], g_PartModelOffsets.vice[i]);
    }
    GlEndList();
}

void BuildPickMarkList()
{
    // This builder clears no rebuild flag; it marks the pick mark as built afterwards through
    // g_PickMarkState.
    OpenList(LIST_PICK_MARK);
    GlPointSize(5.0f);
    GlColor3fv(g_AxisColours[0]);
    GlBegin(UI_GL_POINTS);
    GlVertex3d(g_PickedPoint[0] / g_SceneScale, g_PickedPoint[1] / g_SceneScale, g_PickedPoint[2] / g_SceneScale);
    GlEnd();
    GlEndList();
    g_PickMarkState = 1;
}

void BuildViewCentreMarkList()
{
    OpenList(LIST_VIEW_CENTRE_MARK);
    GlPointSize(5.0f);
    GlColor3fv(g_AxisColours[0]);
    GlBegin(UI_GL_POINTS);
    // g_ViewCentre is used as given, without the division by g_SceneScale that the picked point
    // gets.
    GlVertex3dv(g_ViewCentre);
    GlEnd();
    GlEndList();
}

void BuildToolPathList()
{
    // The linear builder below returns early in the same way, so its flag also stays set and a
    // later call tries again.
    if (!CanCompileToolPath()) return;  // stays flagged until the run ends
    g_RebuildToolPathList = 0;
    OpenList(LIST_TOOL_PATH);
    DrawToolPath(1);
    GlEndList();
}

void BuildLinearToolPathList()
{
    if (!CanCompileToolPath()) return;
    g_RebuildLinearToolPathList = 0;
    OpenList(LIST_LINEAR_TOOL_PATH);
    DrawToolPath(0);
    GlEndList();
}

void BuildBasicModelList()
{
    // If the face buffers cannot be prepared, the old list is deleted and no new one is made. The
    // flag is cleared in either case.
    if (GlIsList(LIST_BASIC_MODEL)) GlDeleteLists(LIST_BASIC_MODEL, 1);
    if (PrepareWorkFaceBuffers(&g_BasicModel)) {
        // Pen material 0 takes the base model material only while tessellating. Afterwards it is
        // rebuilt from pen colour 0 and g_WorkAlpha.
        g_PenMaterials[0] = g_BaseModelMaterial;
        // The list is opened with the first triangle: an empty model leaves none.
        TessellateWorkBlock(&g_BasicModel, 0, 0, g_BasicModel.cellCountX, 0, g_BasicModel.cellCountY, 0,
                            g_BasicModel.cellCountZ, LIST_BASIC_MODEL);
        ColourToRgbaFloat(g_PenColours[0], g_WorkAlpha, &g_PenMaterials[0]);
        FreeWorkFaceBuffers();
    }
    g_RebuildBasicModelList = 0;
}
