// The recorded 2D drawing of a window: operations keep the state they were made in, a recording
// replaces its layer, layers read back in order, and a recording made on another thread is drawn by
// the UI thread.
#include <string>
#include <vector>
#include "platform/ui/ui_backend.h"
#include "platform/ui/window_drawing.h"
#include "tests/platform/ui_test_support.h"
#include "tests/test_waits.h"

namespace {

constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kGrey = 0x808080;
constexpr unsigned kCyan = 0xFFFF00;

// Points at the fixture's vector while a test runs, so the free callback NotePanelChange can
// record into it; it is null outside a test, and NotePanelChange dereferences it without checking.
std::vector<std::thread::id>* g_PanelChangeThreads = nullptr;

// Used as the backend's windowChanged hook: it records the calling thread only when the change
// flags include UI_CHANGE_PANEL, and ignores the window and the last argument.
void NotePanelChange(WindowHandle, unsigned what, int)
{
    if ((what & UI_CHANGE_PANEL) != 0) g_PanelChangeThreads->push_back(std::this_thread::get_id());
}

// Each test gets a running event core with a backend named "recording" and a visible 362 by 94
// panel at the origin, on which the tests record and read back drawings.
class DrawingTest : public ::testing::Test {
protected:
    std::vector<std::thread::id> panelChanges;
    UiBackend backend = {};
    WindowHandle panel = nullptr;
    void SetUp() override
    {
        // Set before the core starts, because from then on the backend may call NotePanelChange,
        // which needs a target.
        g_PanelChangeThreads = &panelChanges;
        backend.name = "recording";
        backend.windowChanged = NotePanelChange;
        ASSERT_EQ(StartEventCore(&backend), 1);
        UiRect rect = {0, 0, 362, 94};
        panel = CreateUiWindow("Panel", "", DefaultWindowProc, nullptr, WS_VISIBLE, &rect, 0);
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // The core is stopped before the pointer is cleared, so no late callback finds it null.
        StopEventCore();
        g_PanelChangeThreads = nullptr;
    }
};

TEST_F(DrawingTest, OperationsKeepTheStateTheyWereMadeIn)
{
    DrawingHandle d = BeginUiDrawing(panel, 3);
    ASSERT_NE(d, nullptr);
    const UiPoint outline[3] = {{10, 80}, {10, 20}, {14, 16}};
    const UiRect big = {5, 5, 58, 89};
    // Made before any clip is set, so ops[0] is unclipped.
    FillUiRect(d, &big, 0x000000);
    SelectUiPen(d, PS_DOT, kGrey);
    // The clip set here applies from the polyline onwards: ops[1] has clipped 1 and clip.bottom
    // 89.
    SetUiClipRect(d, &big);
    DrawUiPolyline(d, outline, 3);
    SelectUiPen(d, PS_SOLID, kWhite);  // changes what follows, not the polyline before
    DrawUiArc(d, 300, 47, 20, 90.0, 90.0);
    // A null rectangle removes the clip, so the polygon that follows is recorded with clipped 0.
    SetUiClipRect(d, nullptr);
    FillUiPolygon(d, outline, 3, kGrey);
    SetUiTextColour(d, kCyan);
    SetUiFontHeight(d, 26);
    const UiRect label = {280, 60, 301, 71};
    DrawUiText(d, &label, "05", DT_RIGHT | DT_BOTTOM);
    // A height of 0 restores the default, which ops[5] shows as kDrawingDefaultFontHeight.
    SetUiFontHeight(d, 0);
    // A single line is recorded as DRAWING_LINES with two points.
    DrawUiLine(d, 1, 2, 3, 4);
    // Nothing to draw: recorded as nothing.
    DrawUiPolyline(d, outline, 1);
    // A polygon with fewer than three points is dropped, just as the one-point polyline above is.
    FillUiPolygon(d, outline, 2, kGrey);
    DrawUiText(d, &label, "", DT_LEFT);
    DrawUiArc(d, 0, 0, 0, 0.0, 90.0);
    FillUiRect(d, nullptr, 0);
    ASSERT_EQ(EndUiDrawing(d), 1);

    std::vector<DrawingOp> ops;
    // Six operations: fill, polyline, arc, polygon, text and line; the state setters and the five
    // empty calls add none.
    ASSERT_EQ(CopyUiDrawing(panel, 3, &ops), 6);
    EXPECT_EQ(ops[0].kind, DRAWING_FILL_RECT);
    EXPECT_EQ(ops[0].rect.right, 58);
    EXPECT_EQ(ops[0].clipped, 0);
    EXPECT_EQ(ops[1].kind, DRAWING_LINES);
    EXPECT_EQ(ops[1].penStyle, PS_DOT);
    EXPECT_EQ(ops[1].penColour, kGrey);
    ASSERT_EQ(ops[1].points.size(), 3u);
    EXPECT_EQ(ops[1].points[2].x, 14);
    EXPECT_EQ(ops[1].clipped, 1);
    EXPECT_EQ(ops[1].clip.bottom, 89);
    EXPECT_EQ(ops[2].kind, DRAWING_ARC);
    EXPECT_EQ(ops[2].penStyle, PS_SOLID);
    EXPECT_EQ(ops[2].penColour, kWhite);
    EXPECT_EQ(ops[2].points[0].x, 300);
    EXPECT_EQ(ops[2].radius, 20);
    EXPECT_EQ(ops[2].sweepDegrees, 90.0);
    EXPECT_EQ(ops[3].kind, DRAWING_POLYGON);
    EXPECT_EQ(ops[3].fillColour, kGrey);
    EXPECT_EQ(ops[3].clipped, 0);
    EXPECT_EQ(ops[4].kind, DRAWING_TEXT);
    EXPECT_EQ(ops[4].text, "05");
    EXPECT_EQ(ops[4].textColour, kCyan);
    EXPECT_EQ(ops[4].fontHeight, 26);
    EXPECT_EQ(ops[4].align, DT_RIGHT | DT_BOTTOM);
    EXPECT_EQ(ops[5].kind, DRAWING_LINES);
    EXPECT_EQ(ops[5].points.size(), 2u);
    EXPECT_EQ(ops[5].fontHeight, kDrawingDefaultFontHeight);
}

TEST_F(DrawingTest, ARecordingReplacesItsLayerAndLayersReadInOrder)
{
    const UiRect pocket = {200, 5, 230, 40};
    // Layer 7 is recorded before layer 1, each with two fills whose colour is its layer number.
    for (int layer : {7, 1}) {
        DrawingHandle d = BeginUiDrawing(panel, layer);
        FillUiRect(d, &pocket, static_cast<unsigned>(layer));
        FillUiRect(d, &pocket, static_cast<unsigned>(layer));
        EndUiDrawing(d);
    }
    DrawingHandle d = BeginUiDrawing(panel, 7);  // a second recording of layer 7: one operation
    FillUiRect(d, &pocket, 70);
    EndUiDrawing(d);
    std::vector<DrawingOp> ops;
    // Layer -1 reads every layer: layer 1's two fills, then layer 7's single fill, so 3
    // operations; ops[0] has colour 1 because the lower layer comes first although it was recorded
    // later.
    ASSERT_EQ(CopyUiDrawing(panel, -1, &ops), 3);
    EXPECT_EQ(ops[0].fillColour, 1u);
    EXPECT_EQ(ops[2].fillColour, 70u);
    EndUiDrawing(BeginUiDrawing(panel, 1));  // an empty recording clears the layer
    EXPECT_EQ(CopyUiDrawing(panel, 1, &ops), 0);
    // Only layer 7's single fill remains.
    EXPECT_EQ(CopyUiDrawing(panel, -1, &ops), 1);

    // Valid layers run from 0 to kDrawingMaxLayers - 1; beginning outside that range gives no
    // handle.
    EXPECT_EQ(BeginUiDrawing(panel, kDrawingMaxLayers), nullptr);
    EXPECT_EQ(BeginUiDrawing(panel, -1), nullptr);
    EXPECT_EQ(CopyUiDrawing(panel, kDrawingMaxLayers, &ops), 0);
    EXPECT_EQ(EndUiDrawing(nullptr), 0);
    SelectUiPen(nullptr, PS_SOLID, 0);  // a null handle is ignored
    // A recording whose window dies meanwhile is dropped.
    d = BeginUiDrawing(panel, 2);
    FillUiRect(d, &pocket, 2);
    DestroyUiWindow(panel);
    // The window died before the end, so the recording is not stored and the end reports 0.
    EXPECT_EQ(EndUiDrawing(d), 0);
    EXPECT_EQ(BeginUiDrawing(panel, 2), nullptr);
    EXPECT_EQ(CopyUiDrawing(panel, -1, &ops), 0);
}

TEST_F(DrawingTest, ADrawingMadeOnAnotherThreadIsDrawnByTheUiThread)
{
    // The recording is made and ended on a second thread; the test then checks that the resulting
    // panel change is reported on this thread.
    std::thread simulation([&] {
        DrawingHandle d = BeginUiDrawing(panel, 0);
        const UiRect pocket = {200, 5, 230, 40};
        SetUiTextColour(d, 0x0000FF);
        DrawUiText(d, &pocket, "使用中", DT_CENTER | DT_VCENTER);
        EndUiDrawing(d);
    });
    simulation.join();
    // The loop runs on this thread until the backend has reported at least one panel change, or
    // until the hang guard runs out.
    EXPECT_TRUE(RunLoopUntil([&] { return !panelChanges.empty(); }, test_waits::kHangGuardMs));
    for (const std::thread::id& id : panelChanges) EXPECT_EQ(id, std::this_thread::get_id());
    std::vector<DrawingOp> ops;
    ASSERT_EQ(CopyUiDrawing(panel, 0, &ops), 1);
    // The multibyte text comes back unchanged.
    EXPECT_EQ(ops[0].text, "使用中");
}

}  // namespace
