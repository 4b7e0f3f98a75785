// The keys of the 3D view: every WM_KEYDOWN that reaches the view window, typed while it has the
// focus, forwarded by the frame or sent by automation. Camera keys, display-mode cycles, undo levels,
// fragment removal, position exchanges, editors of the setting files, screenshots and posts to the
// frame; the rows that steer a run are the frame's (g_ViewShellHooks.runKey). UI thread. During a run
// the keys do not repaint the view themselves: the simulation thread shows its next step.
#include "view/view_keys.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/rotation.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/arbor_file.h"
#include "nc/interpreter_state.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "simulation/kernel/cutting.h"
#include "simulation/run_state.h"
#include "view/image_capture.h"
#include "view/status_panel.h"
#include "view/view_camera.h"
#include "view/view_shell_hooks.h"
#include "view/view_window.h"
#include "view/work_display.h"
#include "work_model/basic_model.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/edits/fragment_removal.h"
#include "work_model/dexel/undo_levels.h"
#include "work_model/work_model.h"
#include "platform/os/paths.h"
#include "work_model/work_state.h"

ViewShellHooks g_ViewShellHooks = {};
int g_PanelKeySource = 0;

namespace {

const char* Text(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

void SetWaitCursor()
{
    if (g_ViewShellHooks.setWaitCursor != nullptr) g_ViewShellHooks.setWaitCursor();
}

void RestoreInteractionCursorOfShell()
{
    if (g_ViewShellHooks.restoreInteractionCursor != nullptr) g_ViewShellHooks.restoreInteractionCursor();
}

void LaunchEditor(const char* program, const char* file)
{
    if (g_ViewShellHooks.launchEditor != nullptr && file != nullptr && file[0] != '\0') {
        g_ViewShellHooks.launchEditor(program, file);
    }
}

// Hides (0) or shows (1) the floating panels around a read of the view's pixels.
void ShowPanelsAroundCapture(int show) { ShowFloatingPanels(show ? SW_SHOW : SW_HIDE); }

int IsCtrlHeld() { return IsUiKeyDown(VK_CONTROL); }

// The keys that read the screen or the clipboard only act for the user at the frame.
int IsUserAtFrame() { return GetUiForegroundWindow() == g_MainWindow && IsCtrlHeld() && !g_SilentMode; }

void RepaintViewNow(WindowHandle view)
{
    InvalidateUiWindow(view, 0);
    UpdateUiWindow(view);
}

// The point under the cursor becomes the rotation centre; with allowPan the view pans to the cursor
// when nothing lies there. Not for keys the panel or a macro sends (the cursor is elsewhere).
void RecentreAtCursor(WindowHandle view, int allowPan)
{
    const int macro = g_ViewShellHooks.isMacroRunning != nullptr && g_ViewShellHooks.isMacroRunning();
    if (g_PanelKeySource || macro) return;
    PickPointUnderCursor(view, allowPan, g_ViewCentre);
}

// Z: the zoom window waits for its rectangle; the floating panels are hidden meanwhile.
void ArmZoomWindow()
{
    g_ZoomWindowArmed = 1;
    if (g_ShowCommandMenuPanel || g_ShowToolPanel) ShowPanelsAroundCapture(0);
    SetUiCursor(250);
}

// F2: "verify_form.def" of the current folder when it is there, else the program folder's.
void EditReportTemplate()
{
    char path[kPathSize];
    FILE* f = std::fopen("verify_form.def", "rb");
    if (f != nullptr) {
        std::fclose(f);
        GetFullPathOfName("verify_form.def", path, sizeof path);
    } else {
        JoinPath(g_ProgramFolder, "verify_form.def", path, sizeof path);
    }
    LaunchEditor(g_DefEditor, path);
}

// F1 to F4: the help page and the editors of the setting and definition files. Returns 1 when the
// key was one of them.
int HandleFileKey(int key)
{
    const int ctrl = IsCtrlHeld() && !g_SilentMode;
    switch (key) {
    case VK_F1:
        if (!ctrl) {
            if (g_ViewShellHooks.openHelp != nullptr) g_ViewShellHooks.openHelp();
            return 1;
        }
        RestoreCursorAndKillTimer();
        ShowUiMessageBox(g_MainWindow,
                         Text("Please reboot QUMBRA for reflection of setting after edit",
                              "編集後、設定を反映するにはQUMBRAを再起動して下さい。"),
                         Text("Editing INI-FILE", "初期設定ファイルの編集"), MB_OK | MB_TOPMOST);
        LaunchEditor(g_IniEditor, g_IniFilePath);
        return 1;
    case VK_F2:
        RestoreCursorAndKillTimer();
        if (ctrl) {
            EditReportTemplate();
        } else {
            if (g_ArborFileStatus == 1) LaunchEditor(g_TtlEditor, g_ArborFilePath);
            LaunchEditor(g_TtlEditor, g_ToolTableFilePath);
        }
        return 1;
    case VK_F3:
        RestoreCursorAndKillTimer();
        if (ctrl) {
            if (g_ViewShellHooks.editMacroFile != nullptr) g_ViewShellHooks.editMacroFile();
        } else {
            LaunchEditor(g_CtlEditor, g_ControllerFilePath);
        }
        return 1;
    case VK_F4:
        RestoreCursorAndKillTimer();
        LaunchEditor(g_MtlEditor, g_MachineFilePath);
        return 1;
    default: return 0;
    }
}

// The keys that act at once and leave the view as it is. Returns 1 when the key was handled.
int HandleImmediateKey(int key, int c)
{
    if (HandleFileKey(key)) return 1;
    if (g_ViewShellHooks.runKey != nullptr && g_ViewShellHooks.runKey(key, c)) return 1;
    if (c == 'E' || c == 'e') {
        PostUiMessage(g_MainWindow, WM_COMMAND, 32813, 0);
        return 1;
    }
    if (c == 'H' || c == 'h') {
        PostUiMessage(g_MainWindow, WM_COMMAND, 32872, 0);
        return 1;
    }
    if (c == 'X' || c == 'x') {
        if (g_ViewShellHooks.startSecondInstance != nullptr) g_ViewShellHooks.startSecondInstance();
        return 1;
    }
    return 0;
}

WorkModel* CurrentWork() { return &g_WorkModels[g_CurrentWorkIndex]; }

// The lists of the work's new undo level take the names of the level before.
void CopyListNamesOfPushedLevel(WorkModel* work)
{
    CopyPreviousStepListIds(work, g_WorkListIdTables[g_CurrentWorkIndex]);
}

// B: a new undo level holding the work as it is, shown at once.
void PushWorkUndoLevel(WindowHandle view)
{
    RestoreInteractionCursorOfShell();
    SetStatusBarText(0, Text("Backup(C-Key=UNDO)", "バックアップ中(C-Key=UNDO)"));
    PushCurrentWorkUndoLevel();
    RepaintViewNow(view);
    SetStatusBarText(0, "");
}

// C: the work's previous undo level.
void StepWorkBack(WindowHandle view)
{
    WorkModel* work = CurrentWork();
    StepUndoLevelBack(work);
    PublishDexelDirectionBlocks(work);
    g_PickMarkState = 0;
    SelectPointModeListId(work);
    RepaintViewNow(view);
    RedrawWorkExtentsCells();
    // The level brought back may hold material where the tool now stands (the control point dialog or a
    // jog put it there and cut it away): every jog would then cut and stop with an alarm. Told once here.
    if (DoesToolBodyEnterWork(work, g_ToolTipPoint, g_ToolAxisVector)) {
        ShowUiMessageBox(g_MainWindow,
                         Text("The tool stands inside the material brought back: every jog from here cuts.\n"
                              "Move the tool clear with the control point dialog.",
                              "戻した材料の中に工具があります。ここからのジョグはすべて切削になります。\n"
                              "制御点ダイアログで工具を材料の外へ移動してください。"),
                         "QUMBRA5000", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    }
}

void ExchangeAxisPosition(AxisPosition* a, AxisPosition* b)
{
    const AxisPosition kept = *a;
    *a = *b;
    *b = kept;
}

void ExchangeTriple(double* a, double* b)
{
    for (int k = 0; k < 3; ++k) {
        const double kept = a[k];
        a[k] = b[k];
        b[k] = kept;
    }
}

// I and J: the exchange, the axis values drawn again and the view shown at the exchanged position.
void ExchangeAndShow(WindowHandle view, SavedMachineState* state)
{
    ExchangeMachinePositions(state);
    BeginPanelDraw(g_MainWindow);
    DrawAxisValuesPanel(1);
    EndPanelDraw(g_MainWindow);
    RepaintViewNow(view);
    RestoreInteractionCursorOfShell();
}

// ^: the basic model is loaded when named and not loaded yet, then its display steps on. Returns 0
// when its load failed (the key ends without a repaint).
int CycleBasicModelDisplay()
{
    if (g_BasicModel.nodeCountX == 0) {
        if (g_BasicModelPath[0] == '\0') return 1;
        const ImportFrame frame = GetActiveImportFrame(g_ImportInWorkCoordinates);
        if (LoadBasicModelStl(g_MainWindow, &g_BasicModel, g_BasicModelPath, CurrentWork(), &frame) != 1) return 0;
        g_RebuildBasicModelList = 1;
    }
    g_BasicModelDisplayMode = NextPartDisplayMode(g_BasicModelDisplayMode, g_BaseAlpha);
    UpdateMenuChecks();
    return 1;
}

// Ctrl+P: "tmp.png" in the current folder, or the first of "tmp1.png" to "tmp9.png" that can be
// written, opened with the shell; nothing when none can be.
void SaveScreenshot()
{
    SetWaitCursor();
    char written[16] = "";
    ShowPanelsAroundCapture(0);
    const int saved = SaveViewScreenshot(written, sizeof written);
    ShowPanelsAroundCapture(1);
    if (saved && g_ViewShellHooks.openWithShell != nullptr) g_ViewShellHooks.openWithShell(written);
    RestoreInteractionCursorOfShell();
}

// Ctrl+C: the view's picture onto the clipboard, without the floating panels.
void CopyViewToClipboard()
{
    SetWaitCursor();
    ShowPanelsAroundCapture(0);
    CopyViewImageToClipboard();
    ShowPanelsAroundCapture(1);
    RestoreInteractionCursorOfShell();
}

// Toggles one of the view-follows flags of the table and puts the centre where it now belongs.
void ToggleFollowFlag(unsigned char* flag)
{
    *flag = *flag ? 0 : 1;
    SetViewCentreFromTarget();
    UpdateStatusBar();
}

void TurnViewB(double step)
{
    g_ViewAngleB = WrapViewAngle(g_ViewAngleB + step);
    UpdateViewRotationCosSin();
    g_RebuildViewIndicator = 1;
}

int DigitOf(int key, int c)
{
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return key - VK_NUMPAD0;
    if (c >= '0' && c <= '9') return c - '0';
    return -1;
}

enum KeyEnd { KEY_THEN_REFRESH, KEY_ENDED, KEY_UNHANDLED };

// The rows that may change the view, in the order of their first match; a row whose condition fails
// lets the key try the rows after it. Returns how the key ends.
int HandleViewChangingKey(WindowHandle view, int key, int c)
{
    const int workDefined = g_WorkDefined > 0;
    const int idle = LoadRunFlag(g_RunMode) == RUN_IDLE;
    const int upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    // The thread owns the work while it cuts: a level is pushed only while it is idle or held at a stop.
    if (upper == 'B' && g_UndoRingSize > 1 && workDefined && IsRunDataReadable()) {
        PushWorkUndoLevel(view);
        return KEY_ENDED;
    }
    if (upper == 'C' && IsUserAtFrame()) {
        CopyViewToClipboard();
        return KEY_THEN_REFRESH;
    }
    // Without undo levels (settings "UNDO" 0) B has nothing to keep them in and C nothing to go back to:
    // the status bar says why the key does nothing.
    if ((upper == 'B' || upper == 'C') && g_UndoRingSize <= 1) {
        SetStatusBarText(0, Text("Undo is off (UNDO=0)", "アンドゥ無効(UNDO=0)"));
        RestoreInteractionCursorOfShell();
        return KEY_ENDED;
    }
    if (upper == 'C' && workDefined && idle && CurrentWork()->highestLevel > 0) {
        StepWorkBack(view);
        RestoreInteractionCursorOfShell();
        return KEY_ENDED;
    }
    if (upper == 'F') {
        SetViewCentreFromTarget();
        g_ViewZoom = g_ViewFitZoom;
        return KEY_THEN_REFRESH;
    }
    if (upper == 'R') {
        g_ViewAngleA = g_ViewAngleHome[0];
        g_ViewAngleB = g_ViewAngleHome[1];
        UpdateViewRotationCosSin();
        SetViewCentreFromTarget();
        g_RebuildViewIndicator = 1;
        g_ViewZoom = g_ViewFitZoom;
        return KEY_THEN_REFRESH;
    }
    const int digit = DigitOf(key, c);
    if (digit >= 0) {
        RecentreAtCursor(view, 0);
        ApplyViewPreset(digit, IsUiKeyDown(VK_SHIFT));
        return KEY_THEN_REFRESH;
    }
    if (upper == 'D' || upper == 'U') {
        RecentreAtCursor(view, 0);
        TurnViewB(upper == 'D' ? 10.0 : -10.0);
        return KEY_THEN_REFRESH;
    }
    if (upper == 'W' || upper == 'S' || upper == 'M') {
        RecentreAtCursor(view, 1);
        if (upper == 'W')
            g_ViewZoom *= g_ZoomKeyFactor;
        else if (upper == 'S' && g_ZoomKeyFactor != 0.0)
            g_ViewZoom /= g_ZoomKeyFactor;
        return KEY_THEN_REFRESH;
    }
    if (c == '[' && g_TableMovedAxisCount > 0) {
        ToggleFollowFlag(&g_ViewFollowsTableMove);
        return KEY_THEN_REFRESH;
    }
    if (c == ']' && g_MachineKind != MACHINE_HEAD) {
        ToggleFollowFlag(&g_ViewFollowsTableRotation);
        return KEY_THEN_REFRESH;
    }
    if (key == VK_DELETE) {
        if (workDefined && idle) {
            int x = 0, y = 0;
            GetUiCursorPosition(&x, &y);
            ScreenToClientPoint(view, &x, &y);
            double point[3];
            PickHit hit{};
            const int found = PickNearestWorkPoint(x, y, point, &hit);
            RemovePickedFragment(view, IsUiKeyDown(VK_SHIFT), point, found ? &hit : nullptr);
        }
        return KEY_THEN_REFRESH;
    }
    // The positions are the run's while one goes (a stopped run goes on from them): swapped only idle.
    if (upper == 'I' && g_ToolDisplayMode != PART_DISPLAY_OFF && idle) {
        ExchangeAndShow(view, &g_LastRunState);
        return KEY_ENDED;
    }
    if (upper == 'J' && g_ToolDisplayMode != PART_DISPLAY_OFF && g_SavedState.spindleToolNumber >= 0 && idle) {
        ExchangeAndShow(view, &g_SavedState);
        return KEY_ENDED;
    }
    if (upper == 'T') {
        g_ToolDisplayMode = NextPartDisplayMode(g_ToolDisplayMode, g_ToolAlpha);
        if (g_ToolDisplayMode != PART_DISPLAY_OFF) g_RebuildToolList = 1;
        UpdateMenuChecks();
        return KEY_THEN_REFRESH;
    }
    if (upper == 'Q') {
        g_MachineDisplayMode = NextPartDisplayMode(g_MachineDisplayMode, g_MachineAlpha);
        UpdateMenuChecks();
        return KEY_THEN_REFRESH;
    }
    if (upper == 'A') {
        if (workDefined) {
            g_WorkDisplayMode = NextPartDisplayMode(g_WorkDisplayMode, g_WorkAlpha);
            UpdateMenuChecks();
        }
        return KEY_THEN_REFRESH;
    }
    if (c == '^') return CycleBasicModelDisplay() ? KEY_THEN_REFRESH : KEY_ENDED;
    if (c == '@' || key == 64) {
        g_Perspective = g_Perspective ? 0 : 1;
        UpdateStatusBar();
        UpdateMenuChecks();
        ResetViewViewport();
        return KEY_THEN_REFRESH;
    }
    if (upper == 'P' && IsUserAtFrame()) {
        SaveScreenshot();
        return KEY_ENDED;
    }
    if (upper == 'P') {
        SetWaitCursor();
        const int level = CurrentWork()->currentLevel;
        if (g_WorkListRebuild != nullptr && level >= 0 && level < g_UndoRingSize) g_WorkListRebuild[level] = 1;
        return KEY_THEN_REFRESH;
    }
    return KEY_UNHANDLED;
}

// After a key that changed the view: the running simulation shows its next step with it, an idle or
// stopped one is repainted now; the status text is cleared and the interaction cursor comes back.
void FinishViewKey(WindowHandle view)
{
    if (g_ViewChanged) {
        StoreRunFlag(g_StepDisplayRequest, 1);
        if (LoadRunFlag(g_StopBlockPending) || LoadRunFlag(g_RunMode) == RUN_IDLE) {
            InvalidateUiWindow(view, 1);
            UpdateUiWindow(view);
        }
    }
    SetStatusBarText(0, "");
    RestoreInteractionCursorOfShell();
}

}  // namespace

int PushCurrentWorkUndoLevel()
{
    WorkModel* work = CurrentWork();
    const int highest = work->highestLevel;
    const int pushed = PushUndoLevel(work) == 1;
    if (pushed) {
        CopyListNamesOfPushedLevel(work);
    } else {
        // The new level lacks some long rays: the work steps back to the level it had, and the ring
        // forgets the new one so that C never wraps onto it.
        StepUndoLevelBack(work);
        work->highestLevel = highest;
    }
    PublishDexelDirectionBlocks(work);
    SelectPointModeListId(work);
    return pushed;
}

int NextPartDisplayMode(int mode, float alpha)
{
    if (mode == PART_DISPLAY_ON) return PART_DISPLAY_OFF;
    if (mode != PART_DISPLAY_OFF) return PART_DISPLAY_ON;
    return alpha == 0.0f || alpha == 1.0f ? PART_DISPLAY_ON : PART_DISPLAY_SEMITRANSPARENT;
}

void ExchangeMachinePositions(SavedMachineState* state)
{
    ExchangeAxisPosition(&g_ControlPoint, &state->controlPoint);
    ExchangeAxisPosition(&g_MachinePosition, &state->machinePosition);
    ExchangeAxisPosition(&g_ActiveWorkOffset, &state->activeWorkOffset);
    ExchangeTriple(g_ToolTipPoint, state->toolTip);
    ExchangeTriple(g_ToolAxisVector, state->toolAxis);
    ComputeAxisAngleSinCos(g_MachinePosition.axis[AXIS_ROTARY1], g_Rotary1Direction, &g_RotaryCosSin[1],
                           &g_RotaryCosSin[0]);
    ComputeAxisAngleSinCos(g_MachinePosition.axis[AXIS_ROTARY2], g_Rotary2Direction, &g_RotaryCosSin[3],
                           &g_RotaryCosSin[2]);
}

int RemovePickedFragment(WindowHandle view, int keepPicked, const double* point, const PickHit* hit)
{
    // Without a hit there is no piece to start from: nothing changes.
    if (hit == nullptr || point == nullptr) {
        g_PickMarkState = 0;
        return 0;
    }
    WorkModel* work = CurrentWork();
    SetStatusBarText(
        0, keepPicked ? Text("Searching Remain", "残す部分検索中") : Text("Searching Unused", "削除部検索中"));
    // The pick mark shows the point while the piece is searched.
    double previous[3];
    std::memcpy(previous, g_PickedPoint, sizeof previous);
    std::memcpy(g_PickedPoint, point, sizeof previous);
    g_PickMarkState = 2;
    RepaintViewNow(view);
    std::memcpy(g_PickedPoint, previous, sizeof previous);
    const FragmentRecord start = {hit->family, hit->firstIndex, hit->secondIndex, hit->rayIndex, hit->endIndex / 2};
    SetWaitCursor();
    const int level = work->currentLevel;
    const int result = RemoveWorkFragment(g_MainWindow, work, &start, keepPicked ? 0 : 1, g_UndoRingSize > 1);
    if (work->currentLevel != level) CopyListNamesOfPushedLevel(work);
    if (result >= FRAGMENT_MORE_PIECES || work->currentLevel != level) {
        SelectPointModeListId(work);
        MarkWorkStepForRebuild();
        RedrawWorkExtentsCells();
        SetStatusBarText(0, Text("Generating Facets", "描画データ作成中"));
    } else {
        SetStatusBarText(0, "");
    }
    g_PickMarkState = 0;
    return result;
}

void HandleViewKeyDown(WindowHandle view, int key)
{
    if (g_ZoomWindowArmed) return;
    if (key == VK_CONTROL) {
        g_ViewCtrlKeyDown = 1;
        if (g_ViewDragging && g_ViewMouseMode == VIEW_MOUSE_ROTATE) {
            g_ViewMouseMode = VIEW_MOUSE_ZOOM;
            SetUiCursor(243);
        }
        if (LoadRunFlag(g_RunMode) == RUN_IDLE) return;
    }
    if (g_ViewDragging) return;
    SetUiFocus(view);
    const int c = MapVirtualKeyToChar(key);
    if (c == 'Z' || c == 'z') {
        ArmZoomWindow();
        return;
    }
    if (HandleImmediateKey(key, c)) return;
    SetWaitCursor();
    g_ViewChanged = 1;
    const int end = HandleViewChangingKey(view, key, c);
    if (end == KEY_ENDED) return;
    if (end == KEY_UNHANDLED) {
        g_ViewChanged = 0;
        RestoreInteractionCursorOfShell();
    }
    FinishViewKey(view);
}
