// The status panel's cells as buttons and the jog of one axis by its "+" and "-" buttons.
#include "app/panel_clicks.h"

#include <cstdio>

#include "app/editor_bridge.h"
#include "app/offset_tables.h"
#include "app/run_control.h"
#include "app/tool_placement.h"
#include "machine_setup/controller/memory_rewrite.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/interpreter_state.h"
#include "platform/os/clock.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/run_flags.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/menu_command_ids.h"
#include "simulation/kernel/cutting.h"
#include "view/status_panel.h"
#include "view/view_window.h"
#include "work_model/work_values.h"

// Turns presses on the status panel's cells into actions. Some cells post a frame command, some
// flip a display choice and redraw their cells, two call the sync plug-in, and the + and - cells
// jog one axis of the control point. HandlePanelButtonDown captures the mouse and dispatches by
// hit tests in a fixed order, where the first hit wins. A jog starts in FirstJogStep, repeats
// through HandleJogRepeatTimer with growing steps, and ends in HandlePanelButtonUp.
// g_JogPressedCell and g_JogTimer carry the jog's state between these three calls.
int g_JogPressedCell = 0;
// g_JogPressedCell holds the held button as FindJogButton numbers it: 2k+1 is minus and 2k+2 is
// plus for axis k. It is 0 before any button is held and -1 once the pointer left a held jog.
// g_JogStep starts at 1 on each press.
double g_JogStep = 1.0;
// Non-zero only while the repeat timer is armed; HandleJogRepeatTimer ignores ticks while it is 0.
int g_JogTimer = 0;
// Holds 200 work offsets of 5 floats for the sync plug-in. Entry i pairs with g_WorkOffsets[i +
// 1], and only the first three axes are copied either way.
float g_SyncWorkOffsetBuffer[200][5];

namespace {

const unsigned kCellFace = 0x00F0F0F0u;
const unsigned kCellText = 0x00000000u;
const int kCmdEditNcFile = IDM_EDIT_NC_IN_EDITOR;
const int kCmdControlPointDialog = 154;
const int kCmdDTable = IDM_RADIUS_OFFSETS;
const int kCmdHTable = IDM_LENGTH_OFFSETS;
const int kCmdWorkCoordinates = IDM_WORK_COORDINATE_SYSTEMS;
const int kCmdStopModeBase = IDM_STOP_NON_STOP;
const int kCmdWorkDefinition = IDM_DEFINE_WORK_BY_TWO_POINTS;
const int kCmdPitchDialog = 138;

const char* Pick(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

int Inside(const UiRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Clamps the axis count to 0..5, the number of jog rows: 7 gives 5 and -1 gives 0.
int JogAxisCount() { return g_AxisCount < 0 ? 0 : g_AxisCount > 5 ? 5 : g_AxisCount; }

// One button cell drawn with a style inside its own drawing bracket.
void DrawButton(WindowHandle frame, int cell, const char* text, int style)
{
    // Style 0 draws the cell pressed and SBT_POPOUT draws it raised; callers draw with 0 on a
    // press and with SBT_POPOUT on the release.
    BeginPanelDraw(frame);
    DrawPanelStatusText(frame, cell, &g_StatusPanelCells[cell], text, style, kCellText, kCellFace);
    EndPanelDraw(frame);
}

void PostCommand(WindowHandle frame, int command) { PostUiMessage(frame, WM_COMMAND, uintptr_t(command), 0); }

void ReleaseJogButtons(WindowHandle frame)
{
    BeginPanelDraw(frame);
    // Every + and - cell is redrawn raised, not only the pressed one, inside one drawing bracket.
    for (int k = 0; k < JogAxisCount(); ++k) {
        DrawPanelStatusText(frame, CELL_AXIS_MINUS + k, &g_StatusPanelCells[CELL_AXIS_MINUS + k], "\t-", SBT_POPOUT,
                            kCellText, kCellFace);
        DrawPanelStatusText(frame, CELL_AXIS_PLUS + k, &g_StatusPanelCells[CELL_AXIS_PLUS + k], "\t+", SBT_POPOUT,
                            kCellText, kCellFace);
    }
    EndPanelDraw(frame);
}

int InJogBand(int x, int y)
{
    // The band spans from the plus column's left edge to the minus column's right edge, and from
    // the first plus row's top to the last minus row's bottom; with no axes, nothing is in it.
    const int axes = JogAxisCount();
    if (axes == 0) return 0;
    const UiRect& plus = g_StatusPanelCells[CELL_AXIS_PLUS];
    const UiRect& minus = g_StatusPanelCells[CELL_AXIS_MINUS + axes - 1];
    return x >= plus.left && x < g_StatusPanelCells[CELL_AXIS_MINUS].right && y >= plus.top && y < minus.bottom;
}

void RepaintView()
{
    InvalidateUiWindow(g_ViewWindow, 0);
    UpdateUiWindow(g_ViewWindow);
}

// The step's colour: a rapid move of the current tool.
void MarkStepAsRapid()
{
    g_MotionKind = 0;
    // Marks the jog move as a rapid: motion kind 0, and both cut colour entries set to the tool's
    // pen attribute with its low bit set.
    g_CutColour[0] = g_CutColour[1] = static_cast<unsigned char>(g_ToolPenAttribute | 1);
}

// Places the tool after a jog step. Returns 1 when the jog must end (a cut or a raised check).
int PlaceJogStep(WindowHandle frame)
{
    // A hit posts a button-up to the frame, so the jog ends as if the mouse were released.
    if (PlaceToolAtControlPoint(frame) == TOOL_PLACEMENT_HIT) {
        PostUiMessage(frame, WM_LBUTTONUP, 0, 0);
        return 1;
    }
    RepaintView();
    return 0;
}

void FirstJogStep(WindowHandle frame, int x, int y)
{
    BeginPanelDraw(frame);
    // Anything left of the plus column's right edge gives +1, else -1; FindJogButton splits the
    // columns at the same edge, so the direction always matches the button.
    const double d = x < g_StatusPanelCells[CELL_AXIS_PLUS].right ? 1.0 : -1.0;
    const int button = FindJogButton(x, y);
    if (button > 0) {
        const int k = (button - 1) / 2;
        // Axes 0 to 2 move by one input increment and the others by one whole unit. With
        // g_InputIncrement 1000, a + on X at 10.0 gives 10.001.
        const double step = k < 3 ? d / g_InputIncrement : d;
        g_ControlPoint.axis[k] = RoundToIncrementGrid(g_ControlPoint.axis[k] + step);
        g_JogPressedCell = button;
        const int cell = d > 0 ? CELL_AXIS_PLUS + k : CELL_AXIS_MINUS + k;
        DrawPanelStatusText(frame, cell, &g_StatusPanelCells[cell], d > 0 ? "\t+" : "\t-", 0, kCellText, kCellFace);
    }
    DrawAxisValuesPanel(1);
    EndPanelDraw(frame);
    MarkStepAsRapid();
    // A hit ends the jog at once. An overstroke returns without arming the timer, so the button
    // does not repeat. Otherwise the first repeat comes after 500 ms.
    const ToolPlacementResult r = PlaceToolAtControlPoint(frame);
    if (r == TOOL_PLACEMENT_HIT) {
        PostUiMessage(frame, WM_LBUTTONUP, 0, 0);
        return;
    }
    if (r == TOOL_PLACEMENT_OVERSTROKE) return;
    RepaintView();
    SetUiTimer(frame, TIMER_JOG_REPEAT, 500);
    g_JogTimer = TIMER_JOG_REPEAT;
}

// The sync plug-in's GET or PUT (g_SyncPlugin): the tool offsets from offset 1, the work offset buffer
// and the change flag.
void CallSyncEntry(void (*entry)(float*, float*, float*, float*, float*, int*), int* changed)
{
    // Each array is passed from index 1, so the plug-in's first entry is offset 1; the work
    // offsets go through the float buffer, not g_WorkOffsets itself.
    entry(&g_ToolOffsetD[1], &g_ToolOffsetD2[1], &g_ToolOffsetH[1], &g_ToolOffsetH2[1], &g_SyncWorkOffsetBuffer[0][0],
          changed);
}

void SyncGet(WindowHandle frame)
{
    // The button is drawn pressed for the call and for a 100 ms pause, then raised again.
    DrawButton(frame, CELL_SYNC_GET, "\tGET", 0);
    int changed = 0;
    CallSyncEntry(g_SyncPlugin.get, &changed);
    for (int i = 0; i < 200; ++i) {
        // All 200 entries are copied into work offsets 1 to 200 (axes 0 to 2), whether or not the
        // plug-in set the change flag.
        for (int a = 0; a < 3; ++a) g_WorkOffsets[i + 1].axis[a] = g_SyncWorkOffsetBuffer[i][a];
    }
    if (changed != 0) {
        // All three rewrites run before their results are combined, so one that fails does not
        // skip the others; a single report covers all three.
        const int d = RewriteCtlToolOffsets(0);
        const int h = RewriteCtlToolOffsets(1);
        const int work = RewriteCtlWorkOffsets();
        ReportOffsetRewrite(frame, d && h && work);
    }
    SleepMs(100);
    DrawButton(frame, CELL_SYNC_GET, "\tGET", SBT_POPOUT);
}

void SyncPut(WindowHandle frame)
{
    DrawButton(frame, CELL_SYNC_PUT, "\tPUT", 0);
    for (int i = 0; i < 200; ++i) {
        // The offsets go out as floats; any change flag the plug-in sets on PUT is not read.
        for (int a = 0; a < 3; ++a) g_SyncWorkOffsetBuffer[i][a] = static_cast<float>(g_WorkOffsets[i + 1].axis[a]);
    }
    int changed = 0;
    CallSyncEntry(g_SyncPlugin.put, &changed);
    SleepMs(100);
    DrawButton(frame, CELL_SYNC_PUT, "\tPUT", SBT_POPOUT);
}

// A stop-mode button: the mode toggles between its own and M00 (1).
void SetStopMode(WindowHandle frame, int own)
{
    // Pressing the active mode returns to 1, and any other press selects own: with own 3, a mode
    // at 3 gives 1 and a mode at 1 or 2 gives 3. The frame command for the new mode is posted, not
    // run here.
    const int mode = LoadRunFlag(g_StopMode) == own ? 1 : own;
    StoreRunFlag(g_StopMode, mode);
    PostCommand(frame, kCmdStopModeBase + mode);
}

int InAnyOf(int first, int count, int x, int y)
{
    for (int i = 0; i < count; ++i) {
        if (Inside(g_StatusPanelCells[first + i], x, y)) return 1;
    }
    return 0;
}

void Redraw(WindowHandle frame, void (*a)(), void (*b)(), void (*c)() = nullptr)
{
    BeginPanelDraw(frame);
    a();
    b();
    if (c != nullptr) c();
    EndPanelDraw(frame);
}

}  // namespace

double RoundToIncrementGrid(double value)
{
    // Rounds half away from zero onto the grid of 1/g_InputIncrement. With 1000, 1.23456 becomes
    // 1234.56 + 0.5, truncated to 1235, which gives 1.235; -1.23456 gives -1235 and so -1.235.
    const double n = value > 0.0 ? double(static_cast<long long>(value * g_InputIncrement + 0.5))
                                 : double(static_cast<long long>(value * g_InputIncrement - 0.5));
    return n / g_InputIncrement;
}

int FindJogButton(int x, int y)
{
    // The row is found from the plus cells with strict bounds, so a pointer on a row's top or
    // bottom edge finds no button (0); axis 1 gives 3 for minus and 4 for plus.
    const int minus = x < g_StatusPanelCells[CELL_AXIS_PLUS].right ? 0 : 1;
    for (int k = 0; k < JogAxisCount(); ++k) {
        const UiRect& r = g_StatusPanelCells[CELL_AXIS_PLUS + k];
        if (y > r.top && y < r.bottom) return minus ? 2 * k + 1 : 2 * k + 2;
    }
    return 0;
}

void HandlePanelButtonDown(WindowHandle frame, int x, int y)
{
    // Every press resets the jog step and captures the mouse, so the button-up still arrives when
    // the mouse is released off the frame; HandlePanelButtonUp releases the capture.
    g_JogStep = 1.0;
    SetUiCapture(frame);
    const UiRect* c = g_StatusPanelCells;
    // running covers run modes from real cutting up. It blocks the position kind cell, the work
    // and pitch cells and the jog, and it is needed for GO and ESC.
    const int running = LoadRunFlag(g_RunMode) >= RUN_REAL_CUTTING;
    // The NC cells are tested before the panel frame check, so the frame does not bound them.
    if (x >= c[CELL_NC_LABEL].left && x < c[CELL_NC_TEXT].right && y >= c[CELL_NC_LABEL].top &&
        y < c[CELL_NC_TEXT].bottom) {
        PostCommand(frame, kCmdEditNcFile);
        return;
    }
    if (!Inside(c[CELL_PANEL_FRAME], x, y)) return;
    if (Inside(c[CELL_CONTROLLER_NAME], x, y)) {
        LaunchEditorQuoted(frame, g_CtlEditor, g_ControllerFilePath);
        return;
    }
    if (Inside(c[CELL_POSITION_KIND], x, y)) {
        if (running) return;
        BeginPanelDraw(frame);
        DrawControlPointKind();
        EndPanelDraw(frame);
        PostCommand(frame, kCmdControlPointDialog);
        return;
    }
    if (Inside(c[CELL_D_CODE], x, y)) {
        DrawButton(frame, CELL_D_CODE, Pick("\tD-Code", "\t径補正値"), 0);
        PostCommand(frame, kCmdDTable);
        return;
    }
    if (Inside(c[CELL_H_CODE], x, y)) {
        DrawButton(frame, CELL_H_CODE, Pick("\tH-Code", "\t長補正値"), 0);
        PostCommand(frame, kCmdHTable);
        return;
    }
    if (Inside(c[CELL_WORK_COORDINATES], x, y)) {
        DrawButton(frame, CELL_WORK_COORDINATES, Pick("\tWorkpiece", "\tﾜｰｸ座標"), 0);
        PostCommand(frame, kCmdWorkCoordinates);
        return;
    }
    if (InAnyOf(CELL_AXIS_LABEL, 3, x, y) || InAnyOf(CELL_AXIS_VALUE, 3, x, y)) {
        // Cycles the position kind 0, 1, 2, 0 and redraws the kind, the labels and the values
        // together.
        g_PositionDisplayKind = (g_PositionDisplayKind + 1) % 3;
        BeginPanelDraw(frame);
        DrawControlPointKind();
        DrawAxisLabelColumnCells();
        DrawAxisValuesPanel(1);
        EndPanelDraw(frame);
        return;
    }
    if (InAnyOf(CELL_MEASURE_AXIS_LABEL, 3, x, y)) {
        g_ShowWorkCoordinates = 1 - g_ShowWorkCoordinates;
        Redraw(frame, DrawMeasureAxisHeaders, DrawMeasurePointCells);
        return;
    }
    for (int a = 0; a < 3; ++a) {
        if (!Inside(c[CELL_MEASURE_POINT + a], x, y)) continue;
        // Locks need at least one measured point. Locking an axis unlocks the other two, so this
        // code leaves at most one axis locked; unlocking just clears that one.
        if (g_MeasurePointCount < 1) return;
        g_MeasureAxisLock[a] = !g_MeasureAxisLock[a];
        if (g_MeasureAxisLock[a]) {
            for (int b = 0; b < 3; ++b) {
                if (b != a) g_MeasureAxisLock[b] = 0;
            }
        }
        Redraw(frame, DrawMeasureAxisHeaders, DrawMeasurePointCells);
        return;
    }
    if (Inside(c[CELL_SYNC_GET], x, y)) {
        // A click does something only when the plug-in entry exists and the machine was accepted.
        if (g_SyncPlugin.get != nullptr && g_SyncMachineAccepted) SyncGet(frame);
        return;
    }
    if (Inside(c[CELL_SYNC_PUT], x, y)) {
        if (g_SyncPlugin.put != nullptr && g_SyncMachineAccepted) SyncPut(frame);
        return;
    }
    if (Inside(c[CELL_STOP_NONE], x, y)) {
        // This cell toggles between modes 0 and 1 directly rather than through SetStopMode.
        const int mode = LoadRunFlag(g_StopMode) == 0 ? 1 : 0;
        StoreRunFlag(g_StopMode, mode);
        PostCommand(frame, kCmdStopModeBase + mode);
        return;
    }
    if (Inside(c[CELL_STOP_M01], x, y)) return SetStopMode(frame, 2);
    if (Inside(c[CELL_STOP_SINGLE], x, y)) return SetStopMode(frame, 3);
    if (Inside(c[CELL_STOP_DEFINE], x, y)) return SetStopMode(frame, 4);
    // GO resumes a run stopped at a block, as the G key does; while the run goes, STOP pauses it.
    if (Inside(c[CELL_STOP_GO], x, y)) {
        if (!running) return;
        if (IsRunStoppedAtBlock())
            StartRunPolling();
        else
            StoreRunFlag(g_PauseRequest, 1);
        return;
    }
    if (Inside(c[CELL_ESC], x, y)) {
        if (running) AbortRun(frame);
        return;
    }
    if (InAnyOf(CELL_MAX_LABEL, 3, x, y) || InAnyOf(CELL_MIN_LABEL, 3, x, y)) {
        g_ShowExtentsInWorkCoordinates = 1 - g_ShowExtentsInWorkCoordinates;
        Redraw(frame, DrawMaxMinRow, DrawWorkExtentsCells);
        return;
    }
    const UiRect& work = c[CELL_WORK_LABEL];
    // One band covers the work label and the pitch cell: left of the label's right edge picks the
    // work definition, the rest picks the pitch dialog, and each is drawn pressed before its
    // command is posted.
    if (y >= work.top && y < work.bottom && x >= work.left && x < c[CELL_PITCH].right) {
        if (running) return;
        if (x < work.right) {
            DrawButton(frame, CELL_WORK_LABEL, Pick("\tWork\t", "\t被切削材\t"), 0);
            PostCommand(frame, kCmdWorkDefinition);
        } else {
            char pitch[64];
            std::snprintf(pitch, sizeof pitch, g_EnglishUi ? "\tPitch:%5.3f\t" : "\t精度:%5.3f\t", g_WorkPitch);
            DrawButton(frame, CELL_PITCH, pitch, 0);
            PostCommand(frame, kCmdPitchDialog);
        }
        return;
    }
    // The jog band is the last test; the jog starts only when no run is going.
    if (InJogBand(x, y) && !running) FirstJogStep(frame, x, y);
}

void HandlePanelButtonUp(WindowHandle frame)
{
    // Only a press that set g_JogPressedCell kills the timer and raises the buttons; the capture
    // is released after every press.
    if (g_JogPressedCell != 0) {
        KillUiTimer(frame, TIMER_JOG_REPEAT);
        g_JogTimer = 0;
        ReleaseJogButtons(frame);
    }
    ReleaseUiCapture();
}

void HandleJogRepeatTimer(WindowHandle frame)
{
    // A tick queued before the timer was killed (release, alarm) does nothing.
    if (g_JogTimer == 0) return;
    int x = 0, y = 0;
    GetUiCursorPosition(&x, &y);
    ScreenToClientPoint(frame, &x, &y);
    // The timer is re-armed at 1 ms before the checks, so ticks follow as fast as they are handled
    // until the button-up kills it.
    SetUiTimer(frame, TIMER_JOG_REPEAT, 1);
    g_JogTimer = TIMER_JOG_REPEAT;
    // Overtravel on any axis, leaving the band or moving onto another button ends the repeat.
    // Since -1 matches no button, each later tick only redraws the buttons raised until the
    // release.
    if (g_OvertravelAxis >= 0 || !InJogBand(x, y) || FindJogButton(x, y) != g_JogPressedCell) {
        g_JogPressedCell = -1;
        ReleaseJogButtons(frame);
        return;
    }
    // The step grows by half each tick until it reaches 1000 and is truncated to whole increments,
    // so ticks move 1, 2, 3, 5, 7, 11 increments and so on.
    if (g_JogStep < 1000.0) g_JogStep *= 1.5;
    const int k = (g_JogPressedCell - 1) / 2;
    // Odd cell numbers are minus buttons; unlike the first step, every axis moves here by the step
    // divided by g_InputIncrement.
    const int minus = (g_JogPressedCell & 1) != 0;
    const long long s = static_cast<long long>(g_JogStep) * (minus ? -1 : 1);
    g_ControlPoint.axis[k] = RoundToIncrementGrid(g_ControlPoint.axis[k] + double(s) / g_InputIncrement);
    BeginPanelDraw(frame);
    DrawAxisValuesPanel(1);
    EndPanelDraw(frame);
    MarkStepAsRapid();
    // The cut line tags are cleared for each repeat step only; FirstJogStep leaves them as they
    // were.
    g_CutLineTag[0] = g_CutLineTag[1] = 0;
    PlaceJogStep(frame);
}
