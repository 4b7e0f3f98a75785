// The tool panel: layout, painting of the outline and the pockets, turning the magazine, mounting a
// tool by hand and the enlargement to the monitor's width.
#include "view/tool_panel.h"

#include <cmath>
#include <cstdio>

#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/arbor_file.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/run_flags.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/window_drawing.h"
#include "resources/dialog_templates.h"
#include "view/tool_profile_drawing.h"
#include "view/view_shell_hooks.h"
#include "view/view_window.h"
#include "work_model/work_values.h"

// Whole-panel rectangles computed by LayOutToolPanel. Pockets 0 to 4 form the top row and 6 to 10
// the bottom row, with pocket 10 - k under pocket k. Pocket 5 is the mounting pocket, one column
// left of column 4.
UiRect g_ToolPanelBigRect = {0, 0, 0, 0};
UiRect g_ToolPanelRects[TOOL_PANEL_POCKETS];
UiRect g_ToolNextButtonRect = {0, 0, 0, 0};
UiRect g_ToolPrevButtonRect = {0, 0, 0, 0};
int g_ToolColumnWidth = 0;
// Set only when LayOutToolPanel runs with creation set, so later layouts, enlargement included,
// keep the first gap.
int g_ToolRowGap = 0;
// +1 or -1 while an arrow button is held, 0 otherwise. While it is non-zero, OnPaint draws
// nothing.
int g_ToolScrollDirection = 0;
int g_ToolScrollTicks = 0;
// 0 means the screen-width setting is used, or kDefaultMonitorWidth when that is 0 as well.
int g_MonitorWidthForPanel = 0;
ToolPanelFrameMetrics g_ToolPanelFrameMetrics = {0, 0, 0, 0};

namespace {

const unsigned kButtonFace = 0x00F0F0F0u;
const int kDefaultMonitorWidth = 1920;
// Saved when the panel is enlarged and restored when it shrinks back.
UiRect s_NormalWindow = {0, 0, 0, 0};

// Rounds halves upwards: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }
const char* Pick(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

// Borders do not count. Clicks on a rectangle's edge hit nothing.
int StrictlyInside(const UiRect& r, int x, int y) { return x > r.left && x < r.right && y > r.top && y < r.bottom; }
int InsideInclusive(const UiRect& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

int Running() { return LoadRunFlag(g_RunMode) > RUN_IDLE; }
int Idle() { return LoadRunFlag(g_RunMode) == RUN_IDLE; }

// Guards every g_ToolTable index against a missing table and against capacity.
int ToolDefined(int n) { return g_ToolTable != nullptr && n >= 0 && n < g_ToolArrayCapacity && g_ToolTable[n].defined; }

unsigned ColourOf(unsigned c) { return c & 0x00FFFFFFu; }

int ColumnLeft(int k) { return g_ToolPanelRects[k].left; }

void DrawArrowButtons(int sunkenNext, int sunkenPrev)
{
    if (g_ToolPanelWindow == nullptr) return;
    BeginPanelUpdate(g_ToolPanelWindow);
    // The sunken button is drawn without SBT_POPOUT.
    DrawPanelStatusText(g_ToolPanelWindow, TOOL_PANEL_NEXT_CELL, &g_ToolNextButtonRect, "\t>>",
                        sunkenNext ? 0 : SBT_POPOUT, 0, kButtonFace);
    DrawPanelStatusText(g_ToolPanelWindow, TOOL_PANEL_PREV_CELL, &g_ToolPrevButtonRect, "\t<<",
                        sunkenPrev ? 0 : SBT_POPOUT, 0, kButtonFace);
    EndPanelUpdate(g_ToolPanelWindow);
}

void WaitServing(unsigned ms) { SleepServingSends(ms); }

// One step of the magazine in direction (+1 forwards, -1 backwards), drawn.
void StepMagazine(int direction)
{
    // WrapToolNumber keeps the number in 1..g_HighestToolNumber. Paint mode 2 redraws the pockets
    // and the track but not the outline.
    if (g_HighestToolNumber <= 0) return;
    g_SelectedToolNumber = WrapToolNumber(g_SelectedToolNumber + direction);
    g_CommandedToolNumber = g_SelectedToolNumber;
    PaintToolPanel(2);
}

// Not enlarged gives 0. For zoom 1.5, the height is RoundHalfUp(default * 1.5) - 1.
int FontHeight() { return g_ToolPanelEnlarged ? RoundHalfUp(kDrawingDefaultFontHeight * g_ToolPanelZoom) - 1 : 0; }

void DrawTrack(DrawingHandle d)
{
    const UiRect& p5 = g_ToolPanelRects[5];
    const int x = ColumnLeft(4);
    // The radius runs from the left edge of column 4 to the centre of pocket 5, plus 4. A second
    // arc is drawn 8 smaller, and a radius that is not positive is skipped.
    const int c = x - (p5.left + p5.right) / 2 + 4;
    SelectUiPen(d, PS_SOLID, TOOL_PANEL_BLACK);
    for (int radius : {c, c - 8}) {
        if (radius <= 0) continue;
        DrawUiArc(d, x, p5.top, radius, 90.0, 90.0);
        DrawUiArc(d, x, p5.bottom, radius, 180.0, 90.0);
    }
}

void MountSelectedTool()
{
    const int n = g_SelectedToolNumber;
    // Nothing happens while waiting for go, when the tool is already mounted, or when the tool is
    // undefined.
    if (LoadRunFlag(g_RunWaitingForGo) || n == g_SpindleToolNumber || !ToolDefined(n)) return;
    g_SpindleToolNumber = n;
    SelectCurrentTool(n, g_WorkPitch);
    if (g_SoundOn && g_ViewShellHooks.playToolChangeSound != nullptr) g_ViewShellHooks.playToolChangeSound(1);
    PaintToolPanel(1);
    // Marks the tool list and the head part lists for rebuilding, then updates the position and
    // repaints the view at once.
    g_RebuildToolList = 1;
    g_RebuildHeadPartLists = g_RebuildHead1PartList = g_RebuildHead2PartList = 1;
    UpdateCurrentMachinePosition();
    InvalidateUiWindow(g_ViewWindow, 0);
    UpdateUiWindow(g_ViewWindow);
}

// The column of the pockets under x: 4 gives 1 ... 0 gives 5; 0 outside every column.
int ColumnSteps(int x)
{
    // Columns run from the right: k = 0 is rightmost. Top pocket k holds tool selected + k - 5, so
    // 5 - k backward steps bring it to pocket 5. For example, clicking pocket 2 takes 3 steps.
    // Bottom pocket 10 - k needs 5 - k forward steps.
    for (int k = 0; k < 5; ++k) {
        if (x > g_ToolPanelRects[k].left && x < g_ToolPanelRects[k].right) return 5 - k;
    }
    return 0;
}

void OnLeftButtonDown(WindowHandle window, int x, int y)
{
    // While a plug-in tool is active or a run is in progress, clicks do nothing.
    if (g_PluginToolActive || Running()) return;
    if (StrictlyInside(g_ToolPanelBigRect, x, y)) {
        // Cycles the view mode through 0, 1 and 2.
        g_ToolViewMode = (g_ToolViewMode + 1) % 3;
        PaintToolPanel(1);
        return;
    }
    if (StrictlyInside(g_ToolPanelRects[5], x, y)) {
        MountSelectedTool();
        return;
    }
    // Above the top row's bottom edge is the top row, and below the bottom row's top edge is the
    // bottom row. The middle band holds the arrows.
    if (y < g_ToolPanelRects[0].bottom) {
        const int k = ColumnSteps(x);
        for (int i = 0; i < k; ++i) {
            StepMagazine(-1);
            // Pauses 100 ms between steps so that each redrawn step can be seen.
            WaitServing(100);
        }
        return;
    }
    if (y > g_ToolPanelRects[10].top) {
        const int k = ColumnSteps(x);
        for (int i = 0; i < k; ++i) {
            StepMagazine(+1);
            WaitServing(100);
        }
        return;
    }
    int direction = 0;
    if (StrictlyInside(g_ToolNextButtonRect, x, y))
        direction = +1;
    else if (StrictlyInside(g_ToolPrevButtonRect, x, y))
        direction = -1;
    if (direction == 0 || g_HighestToolNumber <= 0) return;
    g_ToolScrollDirection = direction;
    DrawArrowButtons(direction > 0, direction < 0);
    StepMagazine(direction);
    // The first step happens on the press. The 10 ms timer then starts the auto-repeat in OnTimer.
    SetUiTimer(window, TIMER_TOOL_PANEL, 10);
}

void ReleaseArrows(WindowHandle window)
{
    KillUiTimer(window, TIMER_TOOL_PANEL);
    g_ToolScrollTicks = 0;
    g_ToolScrollDirection = 0;
    DrawArrowButtons(0, 0);
}

void OnTimer(WindowHandle window)
{
    ++g_ToolScrollTicks;
    // Ticks 1 to 4 only wait. Tick 5 slows the timer to 50 ms, and from tick 6 every tick steps.
    if (g_ToolScrollTicks == 5) SetUiTimer(window, TIMER_TOOL_PANEL, 50);
    if (g_ToolScrollTicks >= 6 && g_ToolScrollDirection != 0) StepMagazine(g_ToolScrollDirection);
    // Resetting to 200 keeps the count above 6, so repeating goes on and the timer is never reset
    // to 50 ms again.
    if (g_ToolScrollTicks > 1000) g_ToolScrollTicks = 200;
}

void OnWheel(int delta)
{
    if (g_PluginToolActive || g_ViewDragging || g_WheelZooming || !Idle() || g_HighestToolNumber <= 0) return;
    // Beyond one notch, delta / 120 is truncated: 360 gives 3 and 250 gives 2. A smaller delta
    // steps by one in the direction of its sign.
    const int steps = delta > 120 || delta < -120 ? delta / 120 : delta > 0 ? 1 : -1;
    int n = g_SelectedToolNumber + steps;
    // Wraps only once, not modulo. With highest 10, selected 9 and 3 steps, 12 becomes 1.
    if (n > g_HighestToolNumber) n = 1;
    if (n < 1) n = g_HighestToolNumber;
    g_SelectedToolNumber = g_CommandedToolNumber = n;
    PaintToolPanel(2);
}

void FirstTool()
{
    if (!Idle() || g_HighestToolNumber <= 0) return;
    // Walks the shorter way to tool 1. With highest 20 at tool 15, 5 < 15, so it steps forward
    // past 20 to 1. The loop ends at 1 or when the number is out of range.
    while (g_SelectedToolNumber > 1 && g_SelectedToolNumber <= g_HighestToolNumber) {
        const int n = g_SelectedToolNumber;
        StepMagazine(g_HighestToolNumber - n < n ? +1 : -1);
        WaitServing(50);
    }
    // Set even when the loop never ran.
    g_CommandedToolNumber = 1;
}

void OpenToolFilesInEditor(WindowHandle)
{
    if (g_ViewShellHooks.launchEditor == nullptr) return;
    // The arbor file opens only when its status is 1. The tool table always opens.
    if (g_ArborFileStatus == 1) g_ViewShellHooks.launchEditor(g_TtlEditor, g_ArborFilePath);
    g_ViewShellHooks.launchEditor(g_TtlEditor, g_ToolTableFilePath);
}

void ChangeToolTable(WindowHandle window)
{
    if (!Idle() || g_ViewShellHooks.chooseToolTable == nullptr) return;
    // If the chooser returns false, the state stays as it was.
    if (!g_ViewShellHooks.chooseToolTable(window)) return;
    g_ToolViewMode = 0;
    if (g_SoundOn && g_ViewShellHooks.playToolChangeSound != nullptr) g_ViewShellHooks.playToolChangeSound(0);
    SendUiMessage(window, WM_PAINT, 0, 0);
}

void ToggleEnlargement(WindowHandle window)
{
    if (!Idle()) return;
    UiRect frame{0, 0, 0, 0}, win{0, 0, 0, 0}, client{0, 0, 0, 0};
    GetUiWindowRect(window, &win);
    GetUiClientRect(window, &client);
    const int width = win.right - win.left, height = win.bottom - win.top;
    const int clientHeight = client.bottom - client.top;
    if (!g_ToolPanelEnlarged) {
        s_NormalWindow = win;
        const int screen = g_UiSettings.screenWidth > 0 ? g_UiSettings.screenWidth : kDefaultMonitorWidth;
        const int monitor = g_MonitorWidthForPanel > 0 ? g_MonitorWidthForPanel : screen;
        // The ratio is capped by g_ToolDialogZoomRate. For example, width 400 and monitor 1920
        // give 4.8. A rate of 3 cuts this to 3 and the width to 1200.
        double ratio = width > 0 ? double(monitor) / width : 1.0;
        int newWidth = monitor;
        if (g_ToolDialogZoomRate > 0.0 && ratio > g_ToolDialogZoomRate) {
            ratio = g_ToolDialogZoomRate;
            newWidth = RoundHalfUp(width * ratio);
        }
        int x = 0;
        // Keeps the current right edge, but never moves left of x = 0.
        if (win.right - newWidth > x) x = win.right - newWidth;
        // Only the client height scales. The non-client part keeps its height.
        const int newHeight = RoundHalfUp(clientHeight * ratio) + (height - clientHeight);
        if (g_MainWindow != nullptr) GetUiWindowRect(g_MainWindow, &frame);
        // Sits the bottom edge on the main frame's bottom, above its status bar and border.
        const int y = frame.bottom - newHeight - g_ToolPanelFrameMetrics.statusBarHeight -
                      g_ToolPanelFrameMetrics.frameBorderWidth + g_ToolPanelFrameMetrics.panelInset;
        g_ToolPanelZoom = ratio;
        g_ToolPanelEnlarged = 1;
        g_ToolFieldWidth = RoundHalfUp(g_ToolFieldBaseWidth * ratio);
        g_ToolFieldHeight = RoundHalfUp(g_ToolFieldBaseHeight * ratio);
        g_ToolLabelWidth = RoundHalfUp(g_ToolLabelBaseWidth * ratio);
        g_ToolLabelHeight = RoundHalfUp(g_ToolLabelBaseHeight * ratio);
        MoveUiWindow(window, x, y, newWidth, newHeight);
    } else {
        g_ToolPanelZoom = 1.0;
        g_ToolPanelEnlarged = 0;
        g_ToolFieldWidth = g_ToolFieldBaseWidth;
        g_ToolFieldHeight = g_ToolFieldBaseHeight;
        g_ToolLabelWidth = g_ToolLabelBaseWidth;
        g_ToolLabelHeight = g_ToolLabelBaseHeight;
        MoveUiWindow(window, s_NormalWindow.left, s_NormalWindow.top, s_NormalWindow.right - s_NormalWindow.left,
                     s_NormalWindow.bottom - s_NormalWindow.top);
        // Must come after the flag is cleared, because PlaceToolPanel returns early while the
        // panel is enlarged.
        PlaceToolPanel(g_MainWindow);
    }
    GetUiClientRect(window, &client);
    // Creation 0 keeps the row gap from panel creation.
    LayOutToolPanel(client.left, client.top, client.right, client.bottom, 0);
    if (g_ToolPanelEnlarged) {
        // Moves the cursor to the enlarged panel's top centre, 10 px down.
        int sx = (client.right - client.left) / 2, sy = 10;
        ClientToScreenPoint(window, &sx, &sy);
        SetUiCursorPosition(sx, sy);
    }
    // Refresh 0 makes the next paint a full mode 3 redraw with the arrows.
    StoreRunFlag(g_ToolDialogRefresh, 0);
    InvalidateUiWindow(window, 1);
    UpdateUiWindow(window);
}

void OnPaint(WindowHandle window)
{
    DefaultWindowProc(window, WM_PAINT, 0, 0);
    // The first paint during a run only records state 2. After that, a running paint proceeds only
    // when the state is 1.
    if (Running() && LoadRunFlag(g_RepaintState) == 0) {
        StoreRunFlag(g_RepaintState, 2);
        return;
    }
    if (g_ToolScrollDirection != 0 || (Running() && LoadRunFlag(g_RepaintState) != 1)) return;
    // Refresh 0 gives the full redraw, 1 gives outline and pockets, and any other value gives
    // pockets only. Both flags are reset afterwards.
    switch (LoadRunFlag(g_ToolDialogRefresh)) {
    case 0:
        PaintToolPanel(3);
        DrawArrowButtons(0, 0);
        break;
    case 1: PaintToolPanel(1); break;
    default: PaintToolPanel(2); break;
    }
    StoreRunFlag(g_ToolDialogRefresh, 0);
    StoreRunFlag(g_RepaintState, 0);
}

}  // namespace

int WrapToolNumber(int n)
{
    const int h = g_HighestToolNumber;
    if (h <= 0) return 0;
    // C++ % keeps the sign of n - 1, hence the adjustment. With 12 tools, 13 gives 1, 0 gives 12
    // and -1 gives 11. Without tools the result is 0.
    n = (n - 1) % h;
    if (n < 0) n += h;
    return n + 1;
}

// Pocket 5 shows the selected tool. With 12 tools and tool 1 selected, pocket 0 shows -4, which
// wraps to 8.
int GetPocketToolNumber(int pocket) { return WrapToolNumber(g_SelectedToolNumber + pocket - 5); }

void LayOutToolPanel(int l, int t, int r, int b, int creation)
{
    // The outline box is two thirds of the client height wide, inset by 5.
    g_ToolPanelBigRect = UiRect{l + 5, t + 5, l + 2 * (b - t) / 3 - 5, b - 5};
    // Eleven narrow columns are laid out from the right edge. With r = 440, w = 41 and column 0
    // starts at 396.
    const int w = r / 11 + 1;
    g_ToolColumnWidth = w;
    if (creation) g_ToolRowGap = b / 12;
    const int g = g_ToolRowGap, mid = b / 2;
    for (int k = 0; k < 5; ++k) {
        const int left = r - 3 - w - k * w;
        g_ToolPanelRects[k] = UiRect{left, 5, left + w - 2, mid - g};
        g_ToolPanelRects[10 - k] = UiRect{left, mid + g, left + w - 2, b - 5};
    }
    const int c4 = g_ToolPanelRects[4].left;
    const int half = (mid - g - 5) / 2;
    // Pocket 5 has the height of one row, centred on mid, in the column left of column 4.
    g_ToolPanelRects[5] = UiRect{c4 - w, mid - half, c4 - 2, mid - half + (mid - g - 5)};
    const UiRect& c3 = g_ToolPanelRects[3];
    // Next sits under column 3 and Prev under column 4, in the gap between the rows.
    g_ToolNextButtonRect =
        UiRect{c3.left + 4, g_ToolPanelRects[4].bottom + 3, c3.right - 4, g_ToolPanelRects[6].top - 2};
    g_ToolPrevButtonRect = UiRect{g_ToolPanelRects[4].left + 4, g_ToolPanelRects[4].bottom + 3,
                                  g_ToolPanelRects[4].right - 4, g_ToolPanelRects[6].top - 2};
}

void PaintToolPanel(int mode)
{
    if (g_SilentMode || g_ToolPanelWindow == nullptr) return;
    const int spindle = g_SpindleToolNumber;
    // Modes 1 and 3 also redraw the outline and description of the spindle tool. Every mode
    // redraws the pockets and the track.
    if (mode == 1 || mode == 3) {
        DrawingHandle d = BeginUiDrawing(g_ToolPanelWindow, TOOL_PANEL_LAYER_OUTLINE);
        SetUiFontHeight(d, FontHeight());
        FillUiRect(d, &g_ToolPanelBigRect, TOOL_PANEL_BLACK);
        // Profiles are selected with pitch 0 for drawing. The spindle tool is restored with
        // g_WorkPitch afterwards.
        SelectCurrentTool(spindle, 0.0);
        if (ToolDefined(spindle)) {
            DrawToolProfile(d, g_ToolPanelBigRect, spindle, g_ToolTable[spindle], &g_ToolLengthTable[spindle],
                            &g_ArborTable[spindle], g_ToolLengths[spindle], g_ToolPenTable[spindle]);
        }
        EndUiDrawing(d);
        // An empty record for the description when the spindle tool is undefined.
        static const ToolRecord kNoTool{};
        const int defined = ToolDefined(spindle);
        FormatToolDescription(g_ToolPanelWindow, g_ToolPanelBigRect, defined ? g_ToolTable[spindle] : kNoTool,
                              defined ? &g_ToolLengthTable[spindle] : nullptr,
                              defined ? &g_ArborTable[spindle] : nullptr);
    }
    DrawingHandle d = BeginUiDrawing(g_ToolPanelWindow, TOOL_PANEL_LAYER_POCKETS);
    SetUiFontHeight(d, FontHeight());
    // Recomputed from the base sizes and zoom, not taken from g_ToolLabelWidth.
    const int lw = g_ToolPanelEnlarged ? RoundHalfUp(g_ToolLabelBaseWidth * g_ToolPanelZoom) : g_ToolLabelBaseWidth;
    const int lh = g_ToolPanelEnlarged ? RoundHalfUp(g_ToolLabelBaseHeight * g_ToolPanelZoom) : g_ToolLabelBaseHeight;
    char text[32];
    for (int j = 0; j < TOOL_PANEL_POCKETS; ++j) {
        const UiRect& p = g_ToolPanelRects[j];
        // The pocket minus the field height at top and bottom, used for centred labels.
        const UiRect inset{p.left, p.top + g_ToolFieldHeight, p.right, p.bottom - g_ToolFieldHeight};
        // While a plug-in tool is active, every pocket is grey and pocket 5 reads TMP.
        if (g_PluginToolActive) {
            FillUiRect(d, &p, TOOL_PANEL_GREY);
            if (j == 5) {
                SetUiTextColour(d, TOOL_PANEL_RED);
                DrawUiText(d, &inset, "TMP", DT_CENTER | DT_VCENTER);
            }
            continue;
        }
        FillUiRect(d, &p, TOOL_PANEL_BLACK);
        const int e = GetPocketToolNumber(j);
        // Only happens when there are no tools.
        if (e <= 0) continue;
        const UiRect box{p.right - lw, p.bottom - lh, p.right, p.bottom};
        std::snprintf(text, sizeof text, "%02d", e);
        if (!ToolDefined(e)) {
            SetUiTextColour(d, ColourOf(g_MagazineNumberColour));
            DrawUiText(d, &box, text, DT_RIGHT | DT_BOTTOM);
        } else if (e == spindle) {
            FillUiRect(d, &p, TOOL_PANEL_GREY);
            SetUiTextColour(d, ColourOf(g_MagazineNumberColour));
            DrawUiText(d, &box, text, DT_RIGHT | DT_BOTTOM);
            SetUiTextColour(d, TOOL_PANEL_RED);
            DrawUiText(d, &inset, Pick("Used", "使用中"), DT_CENTER | DT_VCENTER);
        } else {
            SelectCurrentTool(e, 0.0);
            DrawToolProfile(d, p, e, g_ToolTable[e], &g_ToolLengthTable[e], &g_ArborTable[e], g_ToolLengths[e],
                            g_ToolPenTable[e]);
            if (j == 5) {
                // Shifted 10 px down within the mounting pocket.
                const UiRect lower{inset.left, inset.top + 10, inset.right, inset.bottom + 10};
                SetUiTextColour(d, TOOL_PANEL_RED);
                DrawUiText(d, &lower, Pick("Ready", "待機中"), DT_CENTER | DT_VCENTER);
            }
        }
    }
    EndUiDrawing(d);
    SelectCurrentTool(spindle, g_WorkPitch);
    d = BeginUiDrawing(g_ToolPanelWindow, TOOL_PANEL_LAYER_TRACK);
    DrawTrack(d);
    EndUiDrawing(d);
}

intptr_t ToolPanelDialogProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // Pointer coordinates from lParam. They matter only for the mouse messages.
    const int x = SignedLowWord(static_cast<uintptr_t>(lParam)), y = SignedHighWord(static_cast<uintptr_t>(lParam));
    switch (message) {
    case WM_INITDIALOG: {
        g_ToolPanelWindow = window;
        g_ToolFieldWidth = g_ToolFieldBaseWidth;
        g_ToolFieldHeight = g_ToolFieldBaseHeight;
        g_ToolLabelWidth = g_ToolLabelBaseWidth;
        g_ToolLabelHeight = g_ToolLabelBaseHeight;
        g_ToolViewMode = g_ToolScrollTicks = g_ToolScrollDirection = 0;
        g_ToolPanelEnlarged = 0;
        g_ToolPanelZoom = 1.0;
        UiRect client;
        GetUiClientRect(window, &client);
        // Creation 1 fixes the row gap for the panel's lifetime.
        LayOutToolPanel(client.left, client.top, client.right, client.bottom, 1);
        if (g_EnglishUi) {
            SetDialogItemText(window, TOOL_PANEL_FIRST_BUTTON, "1-st");
            SetDialogItemText(window, TOOL_PANEL_EDITOR_BUTTON, "Editor");
            SetDialogItemText(window, TOOL_PANEL_CHANGE_BUTTON, "Change");
        }
        return 1;
    }
    case WM_PAINT: OnPaint(window); return 1;
    case WM_ACTIVATE:
        // Notifies the hook only when the panel becomes active.
        if (LowWord(wParam) != WA_INACTIVE && g_ViewShellHooks.toolPanelActivated != nullptr)
            g_ViewShellHooks.toolPanelActivated();
        return 0;
    case WM_NCLBUTTONDBLCLK: ToggleEnlargement(window); return 1;
    case WM_LBUTTONDBLCLK:
        // X11 leaves the title bar to the window manager: a double click on the description column
        // (where no click acts) stands for the title-bar double click.
        if (x > g_ToolPanelBigRect.right && x < g_ToolPanelRects[4].left - g_ToolColumnWidth)
            ToggleEnlargement(window);
        else
            OnLeftButtonDown(window, x, y);
        return 1;
    case WM_COMMAND:
        // Buttons do nothing while a plug-in tool is active. Cancel closes the panel.
        if (g_PluginToolActive) return 1;
        switch (LowWord(wParam)) {
        case TOOL_PANEL_EDITOR_BUTTON: OpenToolFilesInEditor(window); break;
        case TOOL_PANEL_FIRST_BUTTON: FirstTool(); break;
        case TOOL_PANEL_CHANGE_BUTTON: ChangeToolTable(window); break;
        case IDCANCEL: SendUiMessage(window, WM_CLOSE, 0, 0); break;
        default: break;
        }
        return 1;
    case WM_CLOSE:
        // Clears the show flag and the menu check, and stops any auto-repeat before destroying the
        // window.
        g_ShowToolPanel = 0;
        if (g_ViewShellHooks.updateMenuChecks != nullptr) g_ViewShellHooks.updateMenuChecks();
        KillUiTimer(window, TIMER_TOOL_PANEL);
        DestroyUiWindow(window);
        return 1;
    case WM_DESTROY:
        // Clears the global only when it still refers to this window.
        if (g_ToolPanelWindow == window) g_ToolPanelWindow = nullptr;
        return 1;
    case WM_LBUTTONDOWN: OnLeftButtonDown(window, x, y); return 1;
    case WM_TIMER:
        if (wParam == static_cast<uintptr_t>(TIMER_TOOL_PANEL)) OnTimer(window);
        return 1;
    case WM_LBUTTONUP:
        // Releasing the button ends the auto-repeat.
        if (g_ToolScrollDirection != 0) ReleaseArrows(window);
        return 1;
    case WM_MOUSEMOVE:
        if (g_ToolScrollDirection != 0) {
            const UiRect& held = g_ToolScrollDirection > 0 ? g_ToolNextButtonRect : g_ToolPrevButtonRect;
            // Dragging off the held arrow, edges included, releases it.
            if (!InsideInclusive(held, x, y)) ReleaseArrows(window);
        } else if (!(wParam & MK_LBUTTON) && Idle() && !g_ViewDragging && !g_WheelZooming &&
                   GetUiForegroundWindow() != window && GetUiFocus() != window) {
            SetUiFocus(window);
        }
        return 1;
    case WM_MOUSEWHEEL: OnWheel(SignedHighWord(wParam)); return 1;
    default: return 0;
    }
}

WindowHandle CreateToolPanel(WindowHandle owner)
{
    const DialogTemplate* t = GetDialogTemplate(TOOL_PANEL_TEMPLATE);
    // Any failure returns null and leaves g_ToolPanelWindow unchanged.
    if (t == nullptr) return nullptr;
    WindowHandle panel = CreateModelessDialog(t, owner, ToolPanelDialogProc, 0);
    if (panel == nullptr) return nullptr;
    // The frame keeps the keyboard (the abort key) whenever the panel is shown again.
    SetUiWindowExStyle(panel, WS_EX_NOACTIVATE);
    g_ToolPanelWindow = panel;
    PlaceToolPanel(owner);
    ShowUiWindow(panel, SW_SHOW);
    // Refresh 0 makes the first paint a full redraw.
    StoreRunFlag(g_ToolDialogRefresh, 0);
    InvalidateUiWindow(panel, 1);
    return panel;
}

void PlaceToolPanel(WindowHandle frame)
{
    // An enlarged panel keeps its own position.
    if (g_ToolPanelWindow == nullptr || frame == nullptr || g_ToolPanelEnlarged) return;
    UiRect f{0, 0, 0, 0}, p{0, 0, 0, 0}, c{0, 0, 0, 0};
    GetUiWindowRect(frame, &f);
    GetUiWindowRect(g_ToolPanelWindow, &p);
    int commandWidth = 0;
    if (g_CommandMenuPanel != nullptr && IsUiWindowVisible(g_CommandMenuPanel) &&
        GetUiWindowRect(g_CommandMenuPanel, &c)) {
        commandWidth = c.right - c.left;
    }
    const int width = p.right - p.left, height = p.bottom - p.top;
    // Docks the panel at the frame's bottom right, left of the command menu panel when it is
    // visible, allowing for the insets, border and status bar.
    const int x = f.right + g_ToolPanelFrameMetrics.toolPanelInset - width - commandWidth -
                  g_ToolPanelFrameMetrics.frameBorderWidth;
    const int y = f.bottom + g_ToolPanelFrameMetrics.panelInset - height - g_ToolPanelFrameMetrics.frameBorderWidth -
                  g_ToolPanelFrameMetrics.statusBarHeight;
    MoveUiWindow(g_ToolPanelWindow, x, y, width, height);
}

void RepaintToolPanelWindow()
{
    // OnPaint then decides from the refresh flag what to redraw.
    if (g_ShowToolPanel && g_ToolPanelWindow != nullptr) SendUiMessage(g_ToolPanelWindow, WM_PAINT, 0, 0);
}
