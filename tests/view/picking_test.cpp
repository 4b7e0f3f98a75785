// Picking and measuring: circle radii, the pick radius, the search against projecting every ray end,
// the axis lock's fallback, the measure polyline's cells, and the NC-jump click on the cut demo.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "machine_setup/settings/view_settings_services.h"
#include "nc/interpreter_state.h"
#include "simulation/run_state.h"
#include "tests/simulation/run_test_support.h"
#include "view/picking.h"
#include "view/status_panel.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

namespace {

// A view of 800 x 600 pixels looking at the work from angle a, b (degrees), centred on the work.
void AimView(double a, double b, int perspective, double zoom)
{
    SetViewAreaSize(800, 600);
    g_ViewAngleA = a;
    g_ViewAngleB = b;
    UpdateViewRotationCosSin();
    g_Perspective = perspective;
    g_ViewZoom = zoom;
    SetViewCentreFromTarget();
}

// The pixel of a model point as the view shows it.
void PixelOf(const double* p, int* x, int* y)
{
    double shown[3], depth, sx, sy;
    TransformByMachineKinematics(p, shown);
    ProjectToScreen(shown, &depth, &sx, &sy);
    *x = static_cast<int>(std::lround(sx));
    *y = static_cast<int>(std::lround(sy));
}

TEST(MeasureCircleRadius, ThreePointsInSpaceAndOnThePlanes)
{
    const double o[3] = {0, 0, 0}, x10[3] = {10, 0, 0}, xy10[3] = {10, 10, 0}, x5[3] = {5, 0, 0};
    struct Case {
        int plane;
        const double *a, *b, *c;
        double radius;
    } cases[] = {
        {-1, o, x10, xy10, 7.0711},  {2, o, x10, xy10, 7.0711},  {0, o, x10, xy10, 100000.0},
        {1, o, x10, xy10, 100000.0}, {-1, o, x5, x10, 100000.0}, {-1, o, o, x10, 100000.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(MeasureCircleRadius(c.plane, c.a, c.b, c.c), c.radius, 1e-4) << c.plane;
    }
}

class PickingTest : public ::testing::Test {
protected:
    std::vector<double> buffer = std::vector<double>(3 * MEASURE_POINT_LIMIT);
    void SetUp() override
    {
        const double box[6] = {0, 0, 0, 100, 50, 20};
        DestroyWorkModel(&g_WorkModels[0]);
        g_CurrentWorkIndex = 0;
        ASSERT_EQ(CreateBoxWorkIdentity(&g_WorkModels[0], box, 1.0), 1);
        g_WorkDefined = 1;
        g_SceneScale = 200.0;
        g_MachinePosition = AxisPosition{};
        g_PathPointBuffer = buffer.data();
        g_MeasurePointCount = 0;
        for (int& lock : g_MeasureAxisLock) lock = 0;
        g_ViewMouseMode = VIEW_MOUSE_MEASURE;
    }
    void TearDown() override
    {
        DestroyWorkModel(&g_WorkModels[0]);
        g_WorkDefined = 0;
        g_PathPointBuffer = nullptr;
        g_MeasurePointCount = 0;
        for (int& lock : g_MeasureAxisLock) lock = 0;
        g_ViewMouseMode = VIEW_MOUSE_ROTATE;
        g_ViewZoom = 1.0;
        g_Perspective = 0;
        g_RunHold = RUN_HOLD_NONE;
    }
};

TEST_F(PickingTest, PickRadiusFollowsTheRaySpacing)
{
    WorkModel grid{};
    grid.nodeCountX = 100;
    grid.nodeCountY = 50;
    grid.nodeCountZ = 20;
    SetViewAreaSize(1000, 600);
    g_ViewZoom = 1.0;
    EXPECT_DOUBLE_EQ(PickRadiusPixels(&grid), 7.0);
    g_ViewZoom = 0.01;
    EXPECT_DOUBLE_EQ(PickRadiusPixels(&grid), 1.0);
    g_ViewZoom = 1000.0;
    EXPECT_DOUBLE_EQ(PickRadiusPixels(&grid), 600.0);
}

TEST_F(PickingTest, SkippedTilesLeaveTheCandidatesOfEveryEnd)
{
    static PickHit fast[PICK_HIT_LIMIT], every[PICK_HIT_LIMIT];
    struct View {
        double a, b, zoom;
        int perspective;
    } views[] = {{0, 0, 1.0, 0}, {30, 60, 2.5, 0}, {210, 120, 1.0, 1}, {45, 80, 6.0, 1}};
    for (const View& v : views) {
        AimView(v.a, v.b, v.perspective, v.zoom);
        for (int x = 40; x < 800; x += 97) {
            for (int y = 30; y < 600; y += 83) {
                double d1, d2;
                const int n1 = PickModelAlongRay(x, y, fast, &d1);
                const int n2 = PickModelAlongRayEveryEnd(x, y, every, &d2);
                ASSERT_EQ(n1, n2) << v.a << " " << v.b << " at " << x << "," << y;
                EXPECT_EQ(d1, d2);
                for (int n = 0; n < n1; ++n) {
                    ASSERT_EQ(fast[n].rayIndex, every[n].rayIndex);
                    ASSERT_EQ(fast[n].family, every[n].family);
                    ASSERT_EQ(fast[n].endIndex, every[n].endIndex);
                }
            }
        }
    }
}

TEST_F(PickingTest, TopViewPicksTheTopFaceAndTheLockFallsBack)
{
    AimView(0, 0, 0, 1.0);
    const double corner[3] = {30.0, 20.0, 20.0};
    int x, y;
    PixelOf(corner, &x, &y);
    double point[3];
    PickHit hit;
    ASSERT_EQ(PickNearestWorkPoint(x, y, point, &hit), 1);
    EXPECT_DOUBLE_EQ(point[2], 20.0);
    EXPECT_EQ(hit.family, 2);
    EXPECT_EQ(hit.lineTag, 0);
    EXPECT_NEAR(point[0], 30.0, 1.0);

    // With X locked at a neighbouring ray's X the pick falls back to a candidate on that X.
    g_PickedPoint[0] = point[0] + 1.0;
    g_PickedPoint[1] = g_PickedPoint[2] = -1.0;
    g_MeasureAxisLock[0] = 1;
    ASSERT_EQ(PickPathPointAtCursor(x, y, 0), 1);
    EXPECT_DOUBLE_EQ(g_PickedPoint[0], point[0] + 1.0);
    EXPECT_EQ(g_PickMarkState, 2);
    // No candidate on a locked X far away: nothing is picked and the point stays.
    g_PickedPoint[0] = 90.0;
    EXPECT_EQ(PickPathPointAtCursor(x, y, 0), 0);
    EXPECT_DOUBLE_EQ(g_PickedPoint[0], 90.0);
}

// While a run may be cutting, nothing reads the work or the machine position: a pick finds nothing, a
// re-centre leaves the centre (no pan either), and the centre's target waits for a paint in a hand-over.
TEST_F(PickingTest, NothingOfTheRunIsReadWhileItCuts)
{
    AimView(0, 0, 0, 1.0);
    const double fitted[3] = {g_ViewCentre[0], g_ViewCentre[1], g_ViewCentre[2]};
    const double corner[3] = {30.0, 20.0, 20.0};
    int x, y;
    PixelOf(corner, &x, &y);
    double point[3];
    for (int hold : {RUN_HOLD_NONE, RUN_HOLD_STEP, RUN_HOLD_STOP, RUN_HOLD_CUTTING}) {
        g_RunHold = hold;
        EXPECT_EQ(PickNearestWorkPoint(x, y, point), hold == RUN_HOLD_CUTTING ? 0 : 1) << hold;
    }
    double centre[3] = {fitted[0], fitted[1], fitted[2]};
    EXPECT_EQ(UnprojectViewPoint(x, y, 1, centre), 0);
    EXPECT_EQ(PickPathPointAtCursor(x, y, 0), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(centre[k], fitted[k]);
    const double away[3] = {1.0, 2.0, 3.0};
    for (int k = 0; k < 3; ++k) g_ViewCentre[k] = away[k];
    SetViewCentreFromTarget();
    ApplyPendingViewCentre();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g_ViewCentre[k], away[k]);
    g_RunHold = RUN_HOLD_STEP;  // the run hands a step over: the view's paint puts the centre on its target
    ApplyPendingViewCentre();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g_ViewCentre[k], fitted[k]);
    for (int k = 0; k < 3; ++k) g_ViewCentre[k] = away[k];
    ApplyPendingViewCentre();  // done once only
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g_ViewCentre[k], away[k]);
}

TEST_F(PickingTest, MeasureClicksFillTheCells)
{
    const double points[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}};
    const double expected[4][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {10, 0, 0, 10, 0, 0, 0, 0},
        {0, 10, 0, 10, 100000, 100000, 7.0711, 7.0711},
        {0, 0, 0, 0, 100000, 100000, 100000, 100000},
    };
    for (int n = 0; n < 4; ++n) {
        for (int k = 0; k < 3; ++k) g_PickedPoint[k] = points[n][k];
        AddMeasurePoint(nullptr);
        EXPECT_EQ(g_MeasurePointCount, n + 1);
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(g_MeasureResults[k], expected[n][k], 1e-4) << n << " " << k;
    }
    // Outside the measure mode the point lies just past the polyline, which keeps its length.
    g_ViewMouseMode = VIEW_MOUSE_NC_JUMP;
    AddMeasurePoint(nullptr);
    EXPECT_EQ(g_MeasurePointCount, 4);
    EXPECT_EQ(g_MeasureResults[3], 0.0);
}

// The NC-jump click on the demo's work after the demo program cut it.
class NcJumpTest : public RunFixture {};

TEST_F(NcJumpTest, PickOnTheCutDemoShowsTheLineThatCutIt)
{
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", folder.File("pocket.nc").c_str());
    Run();
    StoreRunFlag(g_RunMode, 0);
    g_WorkDefined = 1;
    g_PickLookupEnabled = 1;
    g_SceneScale = 200.0;
    AimView(0, 0, 0, 1.0);
    const WorkModel* w = &g_WorkModels[0];
    // A Z ray whose top end the program cut, and one the program left as it was.
    int cut = -1, uncut = -1;
    for (int r = 0; r < w->familyZ.rayCount && (cut < 0 || uncut < 0); ++r) {
        double ends[DEXEL_MAX_ENDS];
        int32_t values[DEXEL_MAX_ENDS];
        int count = 0;
        ReadDexelEndsValues(r, w->familyZ.capacity, w->familyZ.counts, w->familyZ.ends, w->familyZ.values, &count, ends,
                            values);
        if (count < 2) continue;
        const int i = r % w->nodeCountX, j = r / w->nodeCountX;
        if (i < 5 || j < 5 || i > w->nodeCountX - 6 || j > w->nodeCountY - 6) continue;
        if (values[count - 1] > 0 && cut < 0) cut = r;
        if (values[count - 1] == 0 && uncut < 0) uncut = r;
    }
    ASSERT_GE(cut, 0);
    ASSERT_GE(uncut, 0);
    std::vector<std::string> lines;
    std::ifstream file(g_NcFilePath);
    for (std::string line; std::getline(file, line);) lines.push_back(line);

    g_ViewMouseMode = VIEW_MOUSE_NC_JUMP;
    for (int ray : {cut, uncut}) {
        const int i = ray % w->nodeCountX, j = ray / w->nodeCountX;
        const double top[3] = {w->coordinatesX[i], w->coordinatesY[j], w->maxCorner[2]};
        int x, y;
        PixelOf(top, &x, &y);
        double point[3];
        PickHit hit;
        ASSERT_EQ(PickNearestWorkPoint(x, y, point, &hit), 1);
        g_LastCursorPoint[0] = x;
        g_LastCursorPoint[1] = y;
        g_PickedPoint[0] = -1e9;  // a new point
        g_NcRowState = 0;
        g_CurrentBlockText[0] = '\0';
        JumpToPickedBlock(nullptr, 0);
        EXPECT_EQ(g_PickedBlockNumber, hit.lineTag);
        if (ray == cut) {
            ASSERT_GT(hit.lineTag, 0);
            EXPECT_EQ(g_NcRowState, 6);
            ASSERT_LE(hit.lineTag, static_cast<int>(lines.size()));
            std::string expected = lines[hit.lineTag - 1];
            while (!expected.empty() && expected.back() == '\r') expected.pop_back();
            EXPECT_EQ(std::string(g_CurrentBlockText), expected);
        } else {
            EXPECT_EQ(hit.lineTag, 0);
            EXPECT_EQ(g_NcRowState, 3);  // "Not Cut"
        }
    }
    g_PickLookupEnabled = 0;
    g_ViewMouseMode = VIEW_MOUSE_ROTATE;
}

}  // namespace
