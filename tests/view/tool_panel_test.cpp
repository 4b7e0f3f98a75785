// The tool panel through the event core: the pockets around the selected tool, turning the magazine by
// wheel, "1-st" and pocket clicks, mounting a tool, the plug-in tool, the enlargement; and the outline's
// arc point lists, the description fields per tool type and the title. Read back from the panel
// window's recorded drawing and cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/arbor_file.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "machine_setup/tools/tool_type_name.h"
#include "nc/interpreter_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/run_flags.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/window_drawing.h"
#include "simulation/kernel/cutting.h"
#include "view/tool_panel.h"
#include "view/tool_profile_drawing.h"
#include "view/view_shell_hooks.h"
#include "work_model/work_values.h"

namespace {

const double kPi = 3.14159265358979323846;

intptr_t PlainProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return DefaultWindowProc(window, message, wParam, lParam);
}

// Packs x into the low 16 bits and y into the high 16 bits, as mouse messages carry a position. x
// is masked so a negative x cannot spill into y. For example, Point(10, 20) gives (20 << 16) | 10
// = 1310730.
intptr_t Point(int x, int y) { return static_cast<intptr_t>((static_cast<unsigned>(y) << 16) | (x & 0xFFFF)); }

// Builds a defined flat tool of the given diameter, with both the set and the read cutting length
// at 20 and every other field zero. The fixture makes tools 1 to 30 with diameters equal to their
// numbers, so tool 3 is 3.00 across.
ToolRecord FlatTool(float d)
{
    ToolRecord t{};
    t.defined = 1;
    t.type = TOOL_FLAT;
    t.diameter = d;
    t.cuttingLength = 20.0f;
    t.readCuttingLength = 20.0f;
    return t;
}

// Each test starts the event core and opens a 1200 x 800 frame as the main window. It loads 30
// flat tools, selects tool 2 with tool 1 in the spindle, and opens the panel last. TearDown undoes
// these steps in reverse order.
class ToolPanelTest : public ::testing::Test {
protected:
    WindowHandle frame = nullptr;
    WindowHandle panel = nullptr;

    void SetUp() override
    {
        // The event core must be running before any window is created, and StartEventCore reports
        // success with 1.
        ASSERT_EQ(StartEventCore(nullptr), 1);
        const UiRect rect = {0, 0, 1200, 800};
        frame = CreateUiWindow("PanelFrame", "", PlainProc, nullptr, 0, &rect, 0);
        ASSERT_NE(frame, nullptr);
        g_MainWindow = frame;
        g_SilentMode = 0;
        g_EnglishUi = 1;
        g_PluginToolActive = 0;
        g_SoundOn = 0;
        StoreRunFlag(g_RunMode, 0);
        StoreRunFlag(g_RepaintState, 0);
        StoreRunFlag(g_ToolDialogRefresh, 0);
        // With a zoom rate of 2, the enlargement test expects the panel to double in width.
        g_ToolDialogZoomRate = 2.0;
        // The profile buffers exist before any tool is made current, and TearDown frees them
        // again.
        ASSERT_EQ(AllocToolProfileBuffers(), 1);
        // Each of tools 1 to 30 is made current in turn, and each call must return 1.
        for (int n = 1; n <= 30; ++n) {
            const ToolRecord t = FlatTool(float(n));
            ASSERT_EQ(1, MakeCuttingToolCurrent(n, &t, nullptr, nullptr, 1));
        }
        // With 30 as the highest number, pocket numbers wrap within 1 to 30.
        g_HighestToolNumber = 30;
        g_SelectedToolNumber = 2;
        g_SpindleToolNumber = 1;
        // Clears every hook, so no editor or plug-in callback leaks in from an earlier test.
        g_ViewShellHooks = ViewShellHooks{};
        // The panel is created once the tools and numbers it shows are in place.
        panel = CreateToolPanel(frame);
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // WM_CLOSE may already have destroyed the panel and nulled g_ToolPanelWindow, so the
        // global is checked rather than the fixture's handle.
        if (g_ToolPanelWindow != nullptr) DestroyUiWindow(g_ToolPanelWindow);
        g_ToolPanelWindow = nullptr;
        g_MainWindow = nullptr;
        g_PluginToolActive = 0;
        // Only the enlargement test sets a monitor width, so it is reset here for the next test.
        g_MonitorWidthForPanel = 0;
        FreeToolArrays();
        FreeToolProfileBuffers();
        StopEventCore();
    }

    // Returns the recorded drawing operations of one layer of the panel window, in the order they
    // were drawn.
    std::vector<DrawingOp> Layer(int layer)
    {
        std::vector<DrawingOp> ops;
        CopyUiDrawing(panel, layer, &ops);
        return ops;
    }
    // Keeps only the text operations, preserving their order.
    static std::vector<std::string> Texts(const std::vector<DrawingOp>& ops)
    {
        std::vector<std::string> texts;
        for (const DrawingOp& op : ops) {
            if (op.kind == DRAWING_TEXT) texts.push_back(op.text);
        }
        return texts;
    }
    // Sends a left-button press at panel client coordinates, packed as Point does.
    void Click(int x, int y) { SendUiMessage(panel, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y)); }
    // The centre of a rectangle, so a click lands inside a pocket whatever its size.
    static int MidX(const UiRect& r) { return (r.left + r.right) / 2; }
    static int MidY(const UiRect& r) { return (r.top + r.bottom) / 2; }
};

TEST_F(ToolPanelTest, PocketsShowTheToolsAroundTheSelectedOneAndWrap)
{
    // Upper row right to left 27, 28, 29, 30, 1; lower row left to right 3 to 7.
    const int expected[11] = {27, 28, 29, 30, 1, 2, 3, 4, 5, 6, 7};
    // Pocket 5 holds the selected tool, and pocket j holds the tool j - 5 steps away, wrapped into
    // 1 to 30. Pocket 0 is 2 - 5 = -3, which wraps to 27.
    for (int j = 0; j < 11; ++j) EXPECT_EQ(GetPocketToolNumber(j), expected[j]) << j;
    EXPECT_GT(g_ToolPanelRects[0].left, g_ToolPanelRects[4].left);   // pocket 0 is the rightmost
    EXPECT_LT(g_ToolPanelRects[6].left, g_ToolPanelRects[10].left);  // pocket 6 the leftmost below
    // Fewer than five tools: the numbers wrap as often as needed; no tools: empty pockets.
    g_HighestToolNumber = 3;
    // With three tools and tool 1 selected, pocket 0 is 1 - 5 = -4. Adding 3 twice brings it to 2,
    // and the numbers then repeat 3, 1, 2.
    g_SelectedToolNumber = 1;
    const int wrapped[11] = {2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    for (int j = 0; j < 11; ++j) EXPECT_EQ(GetPocketToolNumber(j), wrapped[j]) << j;
    g_HighestToolNumber = 0;
    // With no tools, every pocket reads 0.
    for (int j = 0; j < 11; ++j) EXPECT_EQ(GetPocketToolNumber(j), 0);
    // The wheel delta travels in the high word of wParam. With no tools, a turn leaves the
    // selection where it was.
    SendUiMessage(panel, WM_MOUSEWHEEL, static_cast<uintptr_t>(120u << 16), 0);
    EXPECT_EQ(g_SelectedToolNumber, 1);
}

TEST_F(ToolPanelTest, PaintDrawsTheSpindleToolGreyAndTheOthersAsOutlines)
{
    // Tool 1 is both the selected and the spindle tool, so the single grey fill must sit at pocket
    // 5's rectangle.
    g_SelectedToolNumber = 1;  // the spindle tool sits in pocket 5
    PaintToolPanel(3);
    const std::vector<DrawingOp> pockets = Layer(TOOL_PANEL_LAYER_POCKETS);
    const std::vector<std::string> texts = Texts(pockets);
    // The text "Used" marks the spindle tool's pocket.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Used"), texts.end());
    int greyFills = 0;
    for (const DrawingOp& op : pockets) {
        if (op.kind == DRAWING_FILL_RECT && op.fillColour == TOOL_PANEL_GREY) {
            ++greyFills;
            EXPECT_EQ(op.rect.left, g_ToolPanelRects[5].left);
        }
    }
    EXPECT_EQ(greyFills, 1);
    // The big rectangle: black, with the spindle tool's outline in white.
    const std::vector<DrawingOp> outline = Layer(TOOL_PANEL_LAYER_OUTLINE);
    // The outline layer begins with the fill of the big rectangle, before any lines are drawn.
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(outline[0].kind, DRAWING_FILL_RECT);
    EXPECT_EQ(outline[0].fillColour, TOOL_PANEL_BLACK);
    int whiteLines = 0;
    for (const DrawingOp& op : outline) {
        if (op.kind == DRAWING_LINES && op.penColour == TOOL_PANEL_WHITE) ++whiteLines;
    }
    EXPECT_EQ(whiteLines, 2);  // the right half and its mirror
    // The title describes the spindle tool.
    char title[512];
    // The title is read back from the window text. rfind with position 0 checks only the prefix,
    // because the tool table path follows "in ".
    GetUiWindowText(panel, title, sizeof title);
    EXPECT_EQ(std::string(title).rfind("Flat End mill(None Arbor) in ", 0), 0u) << title;
}

TEST_F(ToolPanelTest, WheelTurnsByDeltaAndWraps)
{
    // Each case gives a start tool, a wheel delta and the selection expected afterwards.
    struct Case {
        int from;
        int delta;
        int expected;
    } cases[] = {{5, 240, 7}, {30, 240, 1}, {5, 60, 6}, {5, 0, 4}, {1, -120, 30}, {5, -360, 2}};
    for (const Case& c : cases) {
        g_SelectedToolNumber = c.from;
        // The delta is masked to 16 bits before shifting, so a negative delta arrives as its two's
        // complement. For example, -120 becomes 0xFF88 in the high word.
        SendUiMessage(panel, WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<unsigned>(c.delta & 0xFFFF) << 16), 0);
        EXPECT_EQ(g_SelectedToolNumber, c.expected) << c.from << " " << c.delta;
        // The commanded tool number follows the selection after each turn.
        EXPECT_EQ(g_CommandedToolNumber, c.expected);
    }
    // Not during a run.
    StoreRunFlag(g_RunMode, 1);
    // Run mode 1 blocks the wheel, and the mode is cleared afterwards so later checks see an idle
    // machine.
    g_SelectedToolNumber = 5;
    SendUiMessage(panel, WM_MOUSEWHEEL, static_cast<uintptr_t>(120u << 16), 0);
    EXPECT_EQ(g_SelectedToolNumber, 5);
    StoreRunFlag(g_RunMode, 0);
}

TEST_F(ToolPanelTest, FirstStepsTheShorterWayAndOnlyWhileIdle)
{
    g_SelectedToolNumber = 28;
    SendUiMessage(panel, WM_COMMAND, TOOL_PANEL_FIRST_BUTTON, 0);
    EXPECT_EQ(g_SelectedToolNumber, 1);
    EXPECT_EQ(g_CommandedToolNumber, 1);
    g_SelectedToolNumber = 4;
    SendUiMessage(panel, WM_COMMAND, TOOL_PANEL_FIRST_BUTTON, 0);
    EXPECT_EQ(g_SelectedToolNumber, 1);
    // The same "1-st" command is ignored while a run is in progress.
    StoreRunFlag(g_RunMode, 1);
    g_SelectedToolNumber = 4;
    SendUiMessage(panel, WM_COMMAND, TOOL_PANEL_FIRST_BUTTON, 0);
    EXPECT_EQ(g_SelectedToolNumber, 4);
    StoreRunFlag(g_RunMode, 0);
}

TEST_F(ToolPanelTest, PocketClicksTurnTheClickedToolIntoPocketFiveAndMountIt)
{
    g_SelectedToolNumber = 10;
    // Upper row, column 2: three steps back.
    Click(MidX(g_ToolPanelRects[2]), MidY(g_ToolPanelRects[2]));
    // With tool 10 in pocket 5, pocket 2 holds 10 - 3 = 7, so the click turns the magazine until 7
    // is in pocket 5.
    EXPECT_EQ(g_SelectedToolNumber, 7);
    // Lower row beside pocket 5 (pocket 6): one step forwards; then pocket 5 mounts it.
    Click(MidX(g_ToolPanelRects[6]), MidY(g_ToolPanelRects[6]));
    // Now tool 7 is in pocket 5, so pocket 6 holds 8, and clicking it selects 8.
    EXPECT_EQ(g_SelectedToolNumber, 8);
    Click(MidX(g_ToolPanelRects[5]), MidY(g_ToolPanelRects[5]));
    // Clicking pocket 5 mounts the selected tool, which sets both the spindle and the current tool
    // numbers to 8.
    EXPECT_EQ(g_SpindleToolNumber, 8);
    EXPECT_EQ(g_CurrentToolNumber, 8);
    // The big rectangle cycles the view mode.
    Click(MidX(g_ToolPanelBigRect), MidY(g_ToolPanelBigRect));
    // The view mode starts at 0 here, so one click makes it 1.
    EXPECT_EQ(g_ToolViewMode, 1);
    // A plug-in tool refuses every click.
    g_PluginToolActive = 1;
    // With a plug-in tool active, a click on pocket 2 that would otherwise change the selection
    // leaves it at 8.
    Click(MidX(g_ToolPanelRects[2]), MidY(g_ToolPanelRects[2]));
    EXPECT_EQ(g_SelectedToolNumber, 8);
}

TEST_F(ToolPanelTest, OutlineWithoutExtentDrawsOnlyItsLabels)
{
    SelectCurrentTool(3, 0.0);
    // The margins take up more than 8 pixels, so nothing remains to draw the outline in.
    const UiRect tiny{0, 0, 8, 8};  // smaller than its margins
    // Drawing into layer 5 keeps these operations apart from the panel's own layers, so Layer(5)
    // reads back only them.
    DrawingHandle d = BeginUiDrawing(panel, 5);
    DrawToolProfile(d, tiny, 3, g_ToolTable[3], &g_ToolLengthTable[3], &g_ArborTable[3], 10.0, 1);
    EndUiDrawing(d);
    std::vector<DrawingOp> ops = Layer(5);
    ASSERT_EQ(ops.size(), 3u);  // diameter, height and number
    for (const DrawingOp& op : ops) EXPECT_EQ(op.kind, DRAWING_TEXT);
    // Tool 3's diameter is printed as " 3.00", and its number with two digits, zero padded.
    EXPECT_EQ(ops[0].text, " 3.00");
    EXPECT_EQ(ops[2].text, "03");
    // A tool of no diameter has no extent either.
    const ToolRecord flat = FlatTool(0.0f);
    // A zero diameter leaves no width to scale, even inside the full big rectangle.
    ASSERT_GE(MakeCuttingToolCurrent(4, &flat, nullptr, nullptr, 1), 0);
    d = BeginUiDrawing(panel, 5);
    DrawToolProfile(d, g_ToolPanelBigRect, 4, g_ToolTable[4], nullptr, nullptr, 0.0, 1);
    EndUiDrawing(d);
    ops = Layer(5);
    for (const DrawingOp& op : ops) EXPECT_EQ(op.kind, DRAWING_TEXT);
}

TEST_F(ToolPanelTest, EditorOpensTheHolderAndTheToolTableAndCloseClearsTheSetting)
{
    // A captureless lambda can reach only a static, so the opened paths are gathered in one.
    static std::vector<std::string> opened;
    opened.clear();
    g_ViewShellHooks.launchEditor = [](const char*, const char* file) { opened.push_back(file); };
    std::snprintf(g_ToolTableFilePath, sizeof g_ToolTableFilePath, "%s", "/tmp/t.ttl");
    std::snprintf(g_ArborFilePath, sizeof g_ArborFilePath, "%s", "/tmp/a.atl");
    // Arbor file status 1 makes the editor button open the arbor file as well, and it opens that
    // file before the tool table.
    g_ArborFileStatus = 1;
    SendUiMessage(panel, WM_COMMAND, TOOL_PANEL_EDITOR_BUTTON, 0);
    EXPECT_EQ(opened, (std::vector<std::string>{"/tmp/a.atl", "/tmp/t.ttl"}));
    g_ArborFileStatus = 0;
    // The paths are cleared so that neither file name carries into later tests.
    g_ArborFilePath[0] = g_ToolTableFilePath[0] = '\0';
    g_ShowToolPanel = 1;
    // Closing clears the show flag, nulls the panel global and destroys the window, which is why
    // TearDown checks the global.
    SendUiMessage(panel, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_ShowToolPanel, 0);
    EXPECT_EQ(g_ToolPanelWindow, nullptr);
    EXPECT_EQ(IsUiWindow(panel), 0);
}

TEST_F(ToolPanelTest, PluginToolGreysEveryPocketAndWritesTmp)
{
    g_PluginToolActive = 1;
    PaintToolPanel(2);
    const std::vector<DrawingOp> ops = Layer(TOOL_PANEL_LAYER_POCKETS);
    int grey = 0;
    for (const DrawingOp& op : ops) grey += op.kind == DRAWING_FILL_RECT && op.fillColour == TOOL_PANEL_GREY;
    // Every one of the 11 pockets is filled grey.
    EXPECT_EQ(grey, 11);
    const std::vector<std::string> texts = Texts(ops);
    // "TMP" is the only text drawn; no tool numbers are written.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "TMP");
}

TEST_F(ToolPanelTest, EnlargementIsBoundedByTheZoomRate)
{
    // The monitor width is the upper bound for the enlarged panel width.
    g_MonitorWidthForPanel = 1920;
    UiRect r;
    GetUiWindowRect(panel, &r);
    MoveUiWindow(panel, r.left, r.top, 600, r.bottom - r.top);
    // A non-client double-click enlarges the panel by the zoom rate: 600 x 2 = 1200.
    SendUiMessage(panel, WM_NCLBUTTONDBLCLK, 0, 0);
    GetUiWindowRect(panel, &r);
    EXPECT_EQ(r.right - r.left, 1200);
    EXPECT_DOUBLE_EQ(g_ToolPanelZoom, 2.0);
    EXPECT_EQ(g_ToolFieldWidth, 160);
    // A second double-click restores the width from before enlargement and clears the enlarged
    // flag.
    SendUiMessage(panel, WM_NCLBUTTONDBLCLK, 0, 0);
    GetUiWindowRect(panel, &r);
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(g_ToolPanelEnlarged, 0);
    // A rate of 9999 would give 600 x 9999, so the width is held to the monitor's 1920 instead.
    g_ToolDialogZoomRate = 9999.0;  // "MAX"
    SendUiMessage(panel, WM_NCLBUTTONDBLCLK, 0, 0);
    GetUiWindowRect(panel, &r);
    EXPECT_EQ(r.right - r.left, 1920);
    // Shrinks the panel back, so the test ends with the panel not enlarged.
    SendUiMessage(panel, WM_NCLBUTTONDBLCLK, 0, 0);
}

TEST(ToolArcPoints, BuildersRoundHalfUpDropRepeatsAndRefuseEmptySweeps)
{
    std::vector<UiPoint> p;
    ToolArcShape s{};
    // A bull-nose arc of radius 2 centred at (1, 2) runs from (1, 0), straight below the centre,
    // to (3, 2), level with it at the side.
    s.type = TOOL_BULL;
    s.radius = 2.0;
    s.centreX = 1.0;
    s.centreY = 2.0;
    BuildToolArcPoints(s, 1.0, &p);
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.front().x, 1);
    EXPECT_EQ(p.front().y, 0);
    EXPECT_EQ(p.back().x, 3);
    EXPECT_EQ(p.back().y, 2);
    // Rounding may map neighbouring angles to one pixel, but no two consecutive points may be
    // equal.
    for (size_t i = 1; i < p.size(); ++i) EXPECT_FALSE(p[i].x == p[i - 1].x && p[i].y == p[i - 1].y);
    // Half up: 0.5 -> 1, -0.5 -> 0 (the point at a = 90 degrees of a radius-0.5 arc).
    s.radius = 0.5;
    // With radius 0.5 at the origin, the last x of 0.5 rounds up to 1, and the first y of -0.5
    // rounds up to 0.
    s.centreX = 0.0;
    s.centreY = 0.0;
    BuildToolArcPoints(s, 1.0, &p);
    EXPECT_EQ(p.back().x, 1);
    EXPECT_EQ(p.front().y, 0);
    // Start not below the end: none.
    s.bottomAngle = 1.0;
    // Sets a start angle not below the end angle, so the sweep is empty.
    s.sideAngle = kPi / 2 - 0.5;
    BuildToolArcPoints(s, 1.0, &p);
    EXPECT_TRUE(p.empty());
    s.type = TOOL_OVAL;
    s.radius = 0.0;
    BuildToolArcPoints(s, 1.0, &p);
    EXPECT_TRUE(p.empty());
    // A full circle of the radius mill: 40 steps, back to its start.
    s = ToolArcShape{};
    // The full circle of radius 10 gives 40 steps plus the returning point, 41 points in all.
    s.type = TOOL_RADIUS;
    s.radius = 10.0;
    s.centreY = 10.0;
    BuildToolArcPoints(s, 1.0, &p);
    EXPECT_EQ(p.size(), 41u);
    EXPECT_EQ(p.front().x, p.back().x);
    EXPECT_EQ(p.front().y, p.back().y);
    BuildTipArcPoints(5.0, 4.0, 5.0, 10.0, &p);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front().x, 0);
    EXPECT_EQ(p.back().x, 20);  // sin(asin(0.4)) x 5 x 10
    // The concave corner runs from (3, 1) to (4, 2).
    BuildConcaveCornerPoints(3.0, 2.0, 1.0, 1.0, &p);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front().x, 3);
    EXPECT_EQ(p.front().y, 1);
    EXPECT_EQ(p.back().x, 4);
    EXPECT_EQ(p.back().y, 2);
    // These two taper corners sweep nothing, and each yields an empty list.
    BuildTaperCornerPoints(1.0, 0.0, 0.0, 0.0, 1.0, &p);
    EXPECT_TRUE(p.empty());
    BuildTaperCornerPoints(-1.0, 0.0, 0.0, 0.5, 1.0, &p);
    EXPECT_TRUE(p.empty());
}

TEST(ToolDescription, FieldsByTypeInOrder)
{
    struct Case {
        int type;
        float r, option1, secondRadius;
        std::vector<int> labels;
    } cases[] = {
        {TOOL_BALL, 5, 0, 0, {0, 6}},
        {TOOL_BULL, 1, 0, 0, {0, 1, 6}},
        {TOOL_TAPER_BALL, 2, 8, 0, {8, 5, 18, 6}},
        {TOOL_VERTICAL, 0, 0, 0, {0, 9, 6}},
        {TOOL_RADIUS, 3, 0, 0, {0, 1, 17}},
        {TOOL_T_SLOT, 1, 0, 0, {0, 24, 20, 21, 22, 23}},
        {TOOL_T_SLOT, 1, 12, 0, {18, 19, 20, 21, 22, 23}},
        {TOOL_T_SLOT, 1, 8, 0, {18, 19, 24, 20, 21, 22, 23}},
        {TOOL_GENERAL, -1, 0, 0, {0, 1, 3, 6}},
    };
    // Each case fills the corner radius, top diameter and second radius. The corner centre height
    // is always 2, and only the taper ball gets a side angle of 3. The collected labels must match
    // the case in order.
    for (const Case& c : cases) {
        ToolRecord t = FlatTool(10.0f);
        t.type = c.type;
        t.cornerRadius = c.r;
        t.topDiameter = c.option1;
        t.secondRadius = c.secondRadius;
        t.cornerCentreHeight = 2.0f;
        t.sideAngle = c.type == TOOL_TAPER_BALL ? 3.0f : 0.0f;
        std::vector<ToolDescriptionField> fields, arbor;
        // With no length or arbor record, the arbor column stays empty.
        CollectToolDescriptionFields(t, nullptr, nullptr, &fields, &arbor);
        std::vector<int> labels;
        for (const ToolDescriptionField& f : fields) labels.push_back(f.label);
        EXPECT_EQ(labels, c.labels) << "type " << c.type << " option " << c.option1;
        EXPECT_TRUE(arbor.empty());
    }
    // A two-section length record adds neck, taper, shank diameter and overhang; an arbor its column.
    ToolRecord t = FlatTool(10.0f);
    // A two-section length record adds four labels in the middle of the list.
    ToolLengthRecord length{};
    length.kind = LENGTH_TWO;
    ArborRecord holder{};
    holder.used = 1;
    holder.stepCount = 2;
    holder.diameters[0] = 30.0f;
    holder.diameters[1] = 40.0f;
    holder.lengths[0] = 10.0f;
    holder.lengths[1] = 20.0f;
    std::vector<ToolDescriptionField> fields, arbor;
    CollectToolDescriptionFields(t, &length, &holder, &fields, &arbor);
    std::vector<int> labels;
    for (const ToolDescriptionField& f : fields) labels.push_back(f.label);
    EXPECT_EQ(labels, (std::vector<int>{0, 6, 10, 11, 12, 7}));
    // The two holder steps give four fields, each a diameter and a height per step, still as
    // unfilled format strings.
    ASSERT_EQ(arbor.size(), 4u);
    EXPECT_STREQ(arbor[0].text, "D1=%6.2f");
    EXPECT_STREQ(arbor[3].text, "H2=%6.2f");
    // DXF: the first field reads "Import Dxf".
    t.type = TOOL_DXF;
    // A DXF tool's first field reads "Import Dxf" in place of the usual first field.
    CollectToolDescriptionFields(t, nullptr, nullptr, &fields, &arbor);
    ASSERT_FALSE(fields.empty());
    EXPECT_STREQ(fields[0].text, "Import Dxf");
}

TEST(ToolDescription, TypeNamesAndTitle)
{
    g_EnglishUi = 1;
    ToolRecord t = FlatTool(10.0f);
    char text[256];
    t.type = TOOL_OVAL;
    // The Oval type is named "Oval-R Mill" when cornerCentreRadius is 6 and "Oval Mill" when it is
    // 4, on this 10.0-diameter tool.
    t.cornerCentreRadius = 6.0f;
    GetToolTypeName(&t, text, sizeof text);
    EXPECT_STREQ(text, "Oval-R Mill");
    t.cornerCentreRadius = 4.0f;
    GetToolTypeName(&t, text, sizeof text);
    EXPECT_STREQ(text, "Oval Mill");
    // Type 55 matches no named type and reads "Other Tool".
    t.type = 55;
    GetToolTypeName(&t, text, sizeof text);
    EXPECT_STREQ(text, "Other Tool");
    // An undefined record reads "No Tool" whatever its type, and the name is given in Japanese
    // when English is off.
    t.defined = 0;
    GetToolTypeName(&t, text, sizeof text);
    EXPECT_STREQ(text, "No Tool");
    g_EnglishUi = 0;
    GetToolTypeName(&t, text, sizeof text);
    EXPECT_STREQ(text, "工具無し");
    g_EnglishUi = 1;

    t = FlatTool(10.0f);
    char name[] = "My Cutter";
    t.name = name;
    std::snprintf(g_ToolTableFilePath, sizeof g_ToolTableFilePath, "%s", "/tmp/t.ttl");
    g_MovePitch = 0.5;
    g_PluginToolActive = 0;
    g_ViewShellHooks = ViewShellHooks{};
    // The second argument 1 gives "(Arbor Exists)". The tool table path follows "in ", and the
    // move pitch is printed to two decimals.
    ComposeToolPanelTitle(t, 1, text, sizeof text);
    EXPECT_STREQ(text, "My Cutter(Arbor Exists) in /tmp/t.ttl Move Pitch=0.50");
    // With a plug-in loaded and active, "(None Arbor)" shows for an argument of 0. The path is
    // left out and " *" is appended.
    g_ViewShellHooks.ncToolPluginLoaded = [] { return 1; };
    g_PluginToolActive = 1;
    ComposeToolPanelTitle(t, 0, text, sizeof text);
    EXPECT_STREQ(text, "My Cutter(None Arbor) Move Pitch=0.50 *");
    // Restores the shared globals, because the panel tests read the same hooks, flag and path.
    g_ViewShellHooks = ViewShellHooks{};
    g_PluginToolActive = 0;
    g_ToolTableFilePath[0] = '\0';
}

}  // namespace
