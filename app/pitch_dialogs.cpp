// The pitch and optional block skip dialogs.
#include "app/pitch_dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/number_fields.h"
#include "app/settings_dialogs.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/interpreter_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/panel_cells.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/dialog_templates.h"
#include "view/status_panel.h"
#include "work_model/work_creation.h"
#include "work_model/work_values.h"
#include "view/tool_panel.h"
#include "work_model/work_state.h"

namespace {

const char* Choose(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

const char* kProvisional = "(仮)";

// Both texts are always evaluated by the caller; only the one matching g_EnglishUi is returned, so
// a Japanese text can stand beside its English one at every call.
int s_PitchDialogFilling = 0;                         // 1 while WM_INITDIALOG fills the fields
// InitPitchDialog writes several fields in turn. While this is 1, PitchDialogProc ignores
// WM_COMMAND from the work pitch and ratio fields, so the move pitch field is not recomputed from
// half-filled fields and the stored g_MovePitch is shown as it is.
int s_BlockSkipCopy[OPTIONAL_BLOCK_SKIP_COUNT] = {};  // the block skip dialog's copy

void SetCheck(WindowHandle dialog, int id, int on) { CheckDialogButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Field 141 = work pitch x ratio while the move pitch follows the work pitch; while either field does
// not hold a number (being typed), field 141 stays as it is.
void RecomputeMovePitch(WindowHandle dialog)
{
    // Example: work pitch 0.5 and ratio 2 give 1.000 in the move pitch field; "0." or an empty
    // field leaves it untouched.
    double workPitch = 0.0, ratio = 0.0;
    if (PeekNumberField(dialog, IDC_WORK_PITCH, &workPitch) != FIELD_READ ||
        PeekNumberField(dialog, IDC_MOVE_PITCH_RATIO, &ratio) != FIELD_READ)
        return;
    ShowDialogNumber(dialog, IDC_MOVE_PITCH, "%5.3f", workPitch * ratio);
}

void InitPitchDialog(WindowHandle dialog)
{
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Setting of Pitch");
        SetDialogItemText(dialog, IDC_WORK_PITCH_LABEL, "Work Pitch(&D) :");
        SetDialogItemText(dialog, IDC_AUTO_WORK_PITCH, "Auto Setting(&W)");
        SetDialogItemText(dialog, IDC_AUTO_PITCH_CELLS_LABEL, "( Maximum(&N) :");
        SetDialogItemText(dialog, IDC_AUTO_PITCH_UNDER, "Under ,");
        SetDialogItemText(dialog, IDC_MINIMUM_PITCH_LABEL, "Minimum Pitch(&E) :");
        SetDialogItemText(dialog, IDC_MOVE_PITCH_LABEL, "Moving Pitch(&T) :");
        SetDialogItemText(dialog, IDC_AUTO_MOVE_PITCH, "Auto Setting(&M)");
        SetDialogItemText(dialog, IDC_MOVE_PITCH_RATIO_LABEL, "( Rate per Work Pitch(&R) :");
    }
    s_PitchDialogFilling = 1;
    ShowDialogNumber(dialog, IDC_WORK_PITCH, "%5.3f", g_WorkPitchSetting);
    char text[32];
    std::snprintf(text, sizeof text, "%10d", g_AutoPitchCells);
    SetDialogItemText(dialog, IDC_AUTO_PITCH_CELLS, text);
    ShowDialogNumber(dialog, IDC_MINIMUM_PITCH, "%5.3f", g_MinimumWorkPitch);
    ShowDialogNumber(dialog, IDC_MOVE_PITCH_RATIO, "%5.3f", g_AutoMovePitchFactor);
    ShowDialogNumber(dialog, IDC_MOVE_PITCH, "%5.3f", g_MovePitch);
    s_PitchDialogFilling = 0;
    // Only the value 1 counts as automatic; any other stored value shows the box cleared and the
    // fixed field enabled.
    const int autoWork = g_AutoWorkPitch == 1;
    const int autoMove = g_AutoMovePitch == 1;
    SetCheck(dialog, IDC_AUTO_WORK_PITCH, autoWork);
    SetCheck(dialog, IDC_AUTO_MOVE_PITCH, autoMove);
    EnableDialogItem(dialog, IDC_WORK_PITCH, !autoWork);
    EnableDialogItem(dialog, IDC_AUTO_PITCH_CELLS, autoWork);
    EnableDialogItem(dialog, IDC_MINIMUM_PITCH, autoWork);
    EnableDialogItem(dialog, IDC_MOVE_PITCH, !autoMove);
    EnableDialogItem(dialog, IDC_MOVE_PITCH_RATIO, autoMove);
    // The marks say the pitch is provisional: chosen at the next definition.
    const int japanese = !g_EnglishUi;
    SetDialogItemText(dialog, IDC_WORK_PITCH_MARK, autoWork && japanese ? kProvisional : "");
    // The move pitch mark needs both automatic settings, since an automatic move pitch follows the
    // work pitch that is still to be chosen.
    SetDialogItemText(dialog, IDC_MOVE_PITCH_MARK, autoWork && autoMove && japanese ? kProvisional : "");
}

// The check boxes change the settings themselves, so that Cancel keeps what they switched.
void SwitchAutoWorkPitch(WindowHandle dialog)
{
    // A value other than 1 becomes 1, and 1 becomes 0.
    g_AutoWorkPitch = g_AutoWorkPitch == 1 ? 0 : 1;
    const int on = g_AutoWorkPitch == 1;
    SetCheck(dialog, IDC_AUTO_WORK_PITCH, on);
    EnableDialogItem(dialog, IDC_WORK_PITCH, !on);
    EnableDialogItem(dialog, IDC_AUTO_PITCH_CELLS, on);
    EnableDialogItem(dialog, IDC_MINIMUM_PITCH, on);
    const int japanese = !g_EnglishUi;
    SetDialogItemText(dialog, IDC_WORK_PITCH_MARK, on && japanese ? kProvisional : "");
    SetDialogItemText(dialog, IDC_MOVE_PITCH_MARK, on && japanese && g_AutoMovePitch == 1 ? kProvisional : "");
}

void SwitchAutoMovePitch(WindowHandle dialog)
{
    g_AutoMovePitch = g_AutoMovePitch == 1 ? 0 : 1;
    const int on = g_AutoMovePitch == 1;
    SetCheck(dialog, IDC_AUTO_MOVE_PITCH, on);
    // The mark is cleared first and set again below only when the move pitch is automatic, the
    // work pitch is automatic and the text is Japanese.
    SetDialogItemText(dialog, IDC_MOVE_PITCH_MARK, "");
    EnableDialogItem(dialog, IDC_MOVE_PITCH, !on);
    EnableDialogItem(dialog, IDC_MOVE_PITCH_RATIO, on);
    if (on) {
        if (g_AutoWorkPitch == 1 && !g_EnglishUi) SetDialogItemText(dialog, IDC_MOVE_PITCH_MARK, kProvisional);
        // Switching to automatic shows at once the move pitch the ratio gives, so OK stores that
        // value rather than the previous fixed one.
        RecomputeMovePitch(dialog);
    }
}

// OK: the five values are stored only when the pitches make sense; else the dialog stays open.
void StorePitchDialog(WindowHandle dialog)
{
    int cells = 0;
    const int ids[4] = {IDC_WORK_PITCH, IDC_MINIMUM_PITCH, IDC_MOVE_PITCH, IDC_MOVE_PITCH_RATIO};
    double values[4];
    // If any field does not read as a number, nothing is stored and the dialog stays open.
    if (!ReadWholeNumberField(dialog, IDC_AUTO_PITCH_CELLS, &cells) || !ReadNumberFields(dialog, ids, 4, values))
        return;
    const double workPitch = values[0], minimum = values[1], movePitch = values[2], ratio = values[3];
    const char* english = nullptr;
    const char* japanese = nullptr;
    // The ratio is checked even while the move pitch is fixed, because OK stores it in either
    // case.
    if (!IsMovePitchRatioAcceptable(ratio)) {
        ShowPitchRefusal(dialog);
        return;
    }
    if (!CheckPitches(workPitch, movePitch, &english, &japanese)) {
        ShowUiMessageBox(dialog, Choose(english, japanese), Choose("Warning", "警告"), MB_TOPMOST);
        return;
    }
    // The two automatic flags are not stored here, since the check boxes already changed them. All
    // values are written only after every check has passed, so a refusal leaves none of them
    // changed.
    g_AutoPitchCells = cells;
    SetRequestedWorkPitch(workPitch);  // CheckPitches took it
    g_MinimumWorkPitch = minimum;
    g_MovePitch = movePitch;
    g_AutoMovePitchFactor = ratio;
    EndUiDialog(dialog, 1);
}

// A missing template gives IDCANCEL, so callers treat it like a cancelled dialog.
int RunTemplate(int id, WindowHandle owner, WindowProc proc)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(id);
    if (dialogTemplate == nullptr) return IDCANCEL;
    return RunModalDialog(dialogTemplate, owner, proc, 0);
}

}  // namespace

// NaN fails both the comparison and isfinite, and an infinite value fails isfinite.
int IsMovePitchRatioAcceptable(double ratio) { return ratio > 0.0 && std::isfinite(ratio); }

void ShowPitchRefusal(WindowHandle owner)
{
    const char* english = nullptr;
    const char* japanese = nullptr;
    // The zero pitches only select the texts; the result is ignored.
    CheckPitches(0.0, 0.0, &english, &japanese);
    ShowUiMessageBox(owner, Choose(english, japanese), Choose("Warning", "警告"), MB_TOPMOST);
}

int CheckPitches(double workPitch, double movePitch, const char** english, const char** japanese)
{
    // The negated comparison also rejects a NaN move pitch. A negative move pitch gets the same
    // text as a bad work pitch, while a move pitch of exactly 0 passes on to the next check.
    if (!IsWorkPitchAcceptable(workPitch) || !(movePitch >= 0.0)) {
        *english = "The pitch is 0.0 or less.";
        *japanese = "ピッチが0.0以下になっています。";
        return 0;
    }
    if (!IsMovePitchAcceptable(movePitch)) {  // the text names MIN_MOVE_PITCH
        *english = "The move pitch is less than 0.001.";
        *japanese = "移動ピッチが0.001未満になっています。";
        return 0;
    }
    return 1;
}

intptr_t PitchDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        InitPitchDialog(dialog);
        // Returning 1 from WM_INITDIALOG is what the dialog manager expects after setting up the
        // fields.
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    switch (id) {
    case IDC_AUTO_WORK_PITCH: SwitchAutoWorkPitch(dialog); return 0;
    case IDC_AUTO_MOVE_PITCH: SwitchAutoMovePitch(dialog); return 0;
    case IDC_WORK_PITCH:
    case IDC_MOVE_PITCH_RATIO:
        // While the move pitch is automatic, typing in either field updates it live. Commands sent
        // during WM_INITDIALOG's filling are skipped.
        if (g_AutoMovePitch == 1 && !s_PitchDialogFilling) RecomputeMovePitch(dialog);
        return 0;
    // 1 is returned even when StorePitchDialog refused the values and left the dialog open.
    case IDOK: StorePitchDialog(dialog); return 1;
    case IDCANCEL: EndUiDialog(dialog, 0); return 1;
    default: return 0;
    }
}

intptr_t OptionalBlockSkipDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        if (g_EnglishUi) SetUiWindowText(dialog, "Optional Block Skip");
        // All levels are copied, but only /1 to /9 have check boxes; level 0 is copied in and
        // never written back.
        for (int n = 0; n < OPTIONAL_BLOCK_SKIP_COUNT; ++n) s_BlockSkipCopy[n] = g_OptionalBlockSkip[n];
        for (int n = 1; n <= 9 && n < OPTIONAL_BLOCK_SKIP_COUNT; ++n) {
            SetCheck(dialog, IDC_BLOCK_SKIP_BASE + n, s_BlockSkipCopy[n] == 1);
        }
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    const int n = id - IDC_BLOCK_SKIP_BASE;
    if (n >= 1 && n <= 9 && n < OPTIONAL_BLOCK_SKIP_COUNT) {
        // A value other than 1 becomes 1, and 1 becomes 0. The new value is then used as the check
        // state.
        s_BlockSkipCopy[n] = 1 - (s_BlockSkipCopy[n] == 1);
        SetCheck(dialog, id, s_BlockSkipCopy[n]);
        return 0;
    }
    if (id == IDOK) {
        int any = 0;
        for (int k = 1; k < OPTIONAL_BLOCK_SKIP_COUNT; ++k) {
            g_OptionalBlockSkip[k] = s_BlockSkipCopy[k];
            // The summary flag counts only the levels that have boxes, even when
            // OPTIONAL_BLOCK_SKIP_COUNT is larger.
            if (k <= 9 && s_BlockSkipCopy[k] == 1) any = 1;
        }
        g_OptionalBlockSkipAny = any;
        EndUiDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
        return 1;
    }
    return 0;
}

void ApplyPitchSetting(WindowHandle definitionDialog, int pitchDialogResult)
{
    if (pitchDialogResult == 1) {
        // With a work already defined, only the setting changes and g_WorkPitch in effect stays
        // until the next definition.
        if (g_WorkDefined == 0) {
            SetWorkPitch(g_WorkPitchSetting);
            SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);
        }
        ShowDialogNumber(definitionDialog, IDC_WORK_PITCH, "%5.3f", g_WorkPitchSetting);
        EnableDialogItem(definitionDialog, IDC_WORK_PITCH, g_AutoWorkPitch == 0);
    }
    // The panel redraw runs for every result, Cancel included, unless the program runs silently or
    // has no main window.
    if (g_SilentMode || g_MainWindow == nullptr) return;
    char text[64];
    // The cell shows g_WorkPitch, the pitch in effect, which can differ from the setting shown in
    // the dialog field above.
    std::snprintf(text, sizeof text, Choose("\tPitch:%5.3f\t", "\t精度:%5.3f\t"), g_WorkPitch);
    BeginPanelDraw(g_MainWindow);
    DrawPanelStatusText(g_MainWindow, CELL_PITCH, &g_StatusPanelCells[CELL_PITCH], text, SBT_POPOUT, 0x000000,
                        0xF0F0F0);
    EndPanelDraw(g_MainWindow);
}

int RunPitchDialog(WindowHandle owner)
{
    // Any result other than 1 leaves the tool panel as it is.
    const int result = RunTemplate(DIALOG_PITCH, owner, PitchDialogProc);
    // The tool panel's title shows the move pitch: it follows the one just set.
    if (result == 1) RepaintToolPanelWindow();
    return result;
}

int RunOptionalBlockSkipDialog(WindowHandle owner)
{
    return RunTemplate(DIALOG_OPTIONAL_BLOCK_SKIP, owner, OptionalBlockSkipDialogProc);
}
