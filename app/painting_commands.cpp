// The painting commands of the frame and their dialogs 219 and 271.
#include "app/painting_commands.h"

#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/difference_paint_command.h"
#include "app/gdi_resources.h"
#include "app/macro_log.h"
#include "app/number_fields.h"
#include "app/request_outcome.h"
#include "app/sound_effects.h"
#include "app/work_load.h"
#include "app/work_steps.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_work_save_painting.h"
#include "resources/dialog_templates.h"
#include "resources/menu_command_ids.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "view/work_display.h"
#include "work_model/pens_paint.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

// Runs the frame's four painting commands on the current work: paint all, strip all paint, strip
// chosen pen colours, and paint the difference from the basic model. Each command first checks for
// a work that holds arrays, then changes it through the work model and marks its blocks for
// rebuild. Unless the run is silent, each then repaints the frame and the view. The two dialogs
// edit file-local copies of their choices, and only OK moves them to the shared globals, so a
// cancelled dialog changes nothing. RunCommandLinePaint drives the same commands through
// WM_COMMAND messages for command-line requests.
int g_ClearPenFlags[15] = {};
int g_ClearPenSelection = 0;

namespace {

int s_ClearAllFlag = 0;  // dialog 219's "all" box
// These three are dialog 271's working copies. WM_INITDIALOG loads them, the dialog's buttons
// change them, and only StoreDifferenceSettings copies them to the g_Difference globals, so Cancel
// leaves those globals untouched.
int s_AreaCopy = 1;      // dialog 271's copies
int s_UsesPenCopy = 0;
int s_KeepCopy = 1;

const char* Choose(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

// The current work when it holds arrays to paint, else null.
WorkModel* PaintableWork()
{
    // Null when no work is defined, when the work has no nodes along X, or when its Z family holds
    // no counts; every command then returns 0 without touching anything.
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    if (g_WorkDefined <= 0 || work->nodeCountX <= 0 || work->familyZ.counts == nullptr) return nullptr;
    return work;
}

void MarkForRedraw(const WorkModel* work)
{
    // Called after each change to the work's paint and before Repaint, in silent runs too, so the
    // marks are set even when nothing is drawn now.
    MarkWorkBlocksForRebuild();
    SelectPointModeListId(work);
}

void Repaint(WindowHandle frame)
{
    // g_ViewChanged is raised before the windows are touched; a null window is skipped, and each
    // other one is invalidated and then updated.
    g_ViewChanged = 1;
    for (WindowHandle window : {frame, g_ViewWindow}) {
        if (window == nullptr) continue;
        InvalidateUiWindow(window, 1);
        UpdateUiWindow(window);
    }
}

int RunDialog(WindowHandle frame, int id, WindowProc proc)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(id);
    // True only when the template exists and the dialog ended with result 1; a missing template
    // counts as a cancel, so callers just return 0.
    return dialogTemplate != nullptr && RunModalDialog(dialogTemplate, frame, proc, 0) == 1;
}

// --- Dialog 219 ---------------------------------------------------------------------------------------

int PenOfControl(int id)
{
    // Returns the pen (1 to 15) whose check box or colour swatch has this id, so a click on either
    // one flips the same pen; any other control gives 0.
    for (int i = 0; i < 15; ++i) {
        if (kClearPenCheckIds[i] == id || kClearPenSwatchIds[i] == id) return i + 1;
    }
    return 0;
}

int PenOfSwatch(int id)
{
    // Swatches only: used when colouring statics, so the check boxes are left to draw as usual.
    for (int i = 0; i < 15; ++i) {
        if (kClearPenSwatchIds[i] == id) return i + 1;
    }
    return 0;
}

void ShowPenFlags(WindowHandle dialog)
{
    for (int i = 0; i < 15; ++i)
        CheckDialogButton(dialog, kClearPenCheckIds[i], g_ClearPenFlags[i] ? BST_CHECKED : BST_UNCHECKED);
    CheckDialogButton(dialog, IDC_CLEAR_PEN_ALL, s_ClearAllFlag ? BST_CHECKED : BST_UNCHECKED);
}

void SetClearPenTextsInEnglish(WindowHandle dialog)
{
    static const char* const kPenTexts[15] = {"Pen1(&1)",  "Pen2(&2)",  "Pen3(&3)",  "Pen4(&4)",  "Pen5(&5)",
                                              "Pen6(&6)",  "Pen7(&7)",  "Pen8(&8)",  "Pen9(&9)",  "Pen10(&A)",
                                              "Pen11(&B)", "Pen12(&C)", "Pen13(&D)", "Pen14(&E)", "Pen15(&F)"};
    SetUiWindowText(dialog, "Clear Penki");
    for (int i = 0; i < 15; ++i) SetDialogItemText(dialog, kClearPenCheckIds[i], kPenTexts[i]);
    SetDialogItemText(dialog, IDC_CLEAR_PEN_ALL, "Check All(&A)");
}

// --- Dialog 271 ---------------------------------------------------------------------------------------

void ShowDifferenceChoices(WindowHandle dialog)
{
    // The copies drive two radio pairs: area 1 or -1, and colour by paint (0) or by pen (1); the
    // pen number field is enabled only while the pen is chosen.
    CheckDialogButton(dialog, IDC_DIFF_PLUS, s_AreaCopy == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDialogButton(dialog, IDC_DIFF_MINUS, s_AreaCopy == -1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDialogButton(dialog, IDC_DIFF_PAINT_COLOUR, s_UsesPenCopy == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDialogButton(dialog, IDC_DIFF_PEN, s_UsesPenCopy == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDialogButton(dialog, IDC_DIFF_KEEP, s_KeepCopy == 0 ? BST_CHECKED : BST_UNCHECKED);
    EnableDialogItem(dialog, IDC_DIFF_PEN_NUMBER, s_UsesPenCopy == 1);
}

void SetDifferenceTextsInEnglish(WindowHandle dialog)
{
    SetUiWindowText(dialog, "Penki of Difference");
    const struct {
        int id;
        const char* text;
    } texts[] = {{IDC_DIFF_AREA_GROUP, "Area"},
                 {IDC_DIFF_PLUS, "Plus"},
                 {IDC_DIFF_MINUS, "Minus"},
                 {IDC_DIFF_MARGIN_LABEL, "Difference Margin"},
                 {IDC_DIFF_COLOUR_GROUP, "Color"},
                 {IDC_DIFF_PAINT_COLOUR, "Penki"},
                 {IDC_DIFF_PEN, "Pen"},
                 {IDC_DIFF_WIDTH_LABEL, "Width : "},
                 {IDC_DIFF_KEEP, "Keep Original Color"}};
    for (const auto& t : texts) SetDialogItemText(dialog, t.id, t.text);
}

// OK of dialog 271: the margin, the width and (with the pen chosen) the pen are read whole first; a
// refused field keeps the dialog open and stores nothing. Returns 1 when stored.
int StoreDifferenceSettings(WindowHandle dialog)
{
    const int ids[2] = {IDC_DIFF_MARGIN, IDC_DIFF_WIDTH};
    double values[2];
    if (!ReadNumberFields(dialog, ids, 2, values)) return 0;
    int pen = g_DifferencePen;
    if (s_UsesPenCopy == 1) {
        if (!ReadWholeNumberField(dialog, IDC_DIFF_PEN_NUMBER, &pen)) return 0;
        if (pen <= 0 || pen >= 16) {
            ShowUiMessageBox(dialog, "Pen No = 1-15", "Warning", MB_TOPMOST);
            return 0;
        }
    } else {
        // With the paint colour chosen the pen field is not used: a pen it holds whole is kept, the pen
        // stays a valid one otherwise.
        double shown = 0.0;
        // With the paint colour chosen, a field showing 7 makes the pen 7; a field showing 7.5, 0
        // or text that does not read keeps g_DifferencePen.
        if (PeekNumberField(dialog, IDC_DIFF_PEN_NUMBER, &shown) == FIELD_READ && shown >= 1.0 && shown <= 15.0 &&
            shown == static_cast<int>(shown))
            pen = static_cast<int>(shown);
    }
    // All six globals are written together, and only after every check has passed.
    g_DifferencePen = pen;
    g_DifferenceArea = s_AreaCopy;
    g_DifferenceUsesPen = s_UsesPenCopy;
    g_DifferenceKeepSameColour = s_KeepCopy;
    g_DifferenceMargin = values[0];
    g_DifferenceOffset = values[1];
    return 1;
}

}  // namespace

int ListPensToStrip(const int flags[15], int selection, int pens[15])
{
    // A selection from 1 to 16 wins over the flags, so a batch pen ignores whatever dialog 219
    // left ticked. With flags for pens 2 and 5 and selection 0, the result is pens {2, 5} and a
    // count of 2; selection 16 gives {16} and 1. Any other selection falls through to the flags,
    // and with no flags set the count is 0.
    if (selection == 16 || (selection >= 1 && selection <= 15)) {
        pens[0] = selection;
        return 1;
    }
    int count = 0;
    for (int i = 0; i < 15; ++i) {
        if (flags[i]) pens[count++] = i + 1;
    }
    return count;
}

int PaintWholeWorkCommand(WindowHandle frame, int paint)
{
    WorkModel* work = PaintableWork();
    if (work == nullptr) return 0;
    // In silent mode the cursor, the sounds and the repaint are all skipped; the work is still
    // changed and marked, and 1 is returned.
    if (!g_SilentMode) SetCursorTo(g_WaitCursor);
    if (paint)
        PaintAll(work);
    else
        ClearPaint(work);
    MarkForRedraw(work);
    if (g_SilentMode) return 1;
    // Painting queues one effect and stripping queues two, both before the repaint. After it, with
    // sound on, the running effect is stopped and, after a 200 ms pause, a closing effect is
    // played with a second argument of 0.
    if (paint) {
        PlaySoundEffect(SOUND_HAKE, 1);
    } else {
        PlaySoundEffect(SOUND_HERA1, 1);
        PlaySoundEffect(SOUND_HERA2, 1);
    }
    Repaint(frame);
    RestoreInteractionCursor();
    if (g_SoundOn) {
        StopSoundEffect();
        SleepMs(200);
        PlaySoundEffect(paint ? SOUND_KANOKU : SOUND_HERAOKU, 0);
    }
    return 1;
}

int StripPenColoursCommand(WindowHandle frame, intptr_t pen)
{
    // Silent runs take the pen from lParam and skip dialog 219. A refused pen returns -1 after
    // ReportFailedRequest, and RunCommandLinePaint records only 0, so the pen is not recorded
    // twice.
    if (g_SilentMode) {
        // Pens are 1 to 15; 16 asks for all of them.
        if (pen < 1 || pen > 16) {
            char english[64], japanese[64];
            std::snprintf(english, sizeof english, "Pen No = 1-15 (pen %d is refused)", static_cast<int>(pen));
            std::snprintf(japanese, sizeof japanese, "ペン番号は1-15です (ペン%d)", static_cast<int>(pen));
            ReportFailedRequest(frame, g_WorkFilePath, english, japanese);
            return -1;
        }
        g_ClearPenSelection = static_cast<int>(pen);
    } else {
        if (!RunDialog(frame, DIALOG_CLEAR_PEN_COLOURS, ClearPenColourDialogProc)) return 0;
        // The wait cursor is set only after OK, and every later exit restores it, the exit for a
        // missing work included.
        SetCursorTo(g_WaitCursor);
    }
    WorkModel* work = PaintableWork();
    if (work == nullptr) {
        if (!g_SilentMode) RestoreInteractionCursor();
        return 0;
    }
    int pens[15];
    const int count = ListPensToStrip(g_ClearPenFlags, g_ClearPenSelection, pens);
    for (int i = 0; i < count; ++i) {
        // Entry 16 clears every pen's colour in one call, and dialog 219 gives 16 when all 15 pens
        // are ticked. With no pen ticked the count is 0 and nothing is cleared, yet the command
        // still marks, repaints and returns 1.
        if (pens[i] == 16)
            ClearAllPenColours(work);
        else
            ClearPenColour(work, pens[i]);
    }
    MarkForRedraw(work);
    if (g_SilentMode) return 1;
    Repaint(frame);
    RestoreInteractionCursor();
    return 1;
}

int DifferencePaintingCommand(WindowHandle frame)
{
    int painted;
    // This branch stores its result in g_DifferencePaintResult and returns any value but 1
    // unchanged, so the basic-model report below is reached only from the dialog branch.
    if (g_CmdDifference) {
        // Asked for by a macro or the command line: no dialog, and the result goes back to the asker.
        painted = g_DifferencePaintResult = PaintDifferenceForCommand(frame);
        if (painted != 1) return painted;
    } else {
        if (!RunDialog(frame, DIALOG_DIFFERENCE_PAINT, DifferencePaintDialogProc)) return 0;
        // Checked after the dialog, so settings accepted with OK stay stored even when there is no
        // work to paint.
        if (PaintableWork() == nullptr) return 0;
        SetCursorTo(g_WaitCursor);
        painted = PaintDifferenceForCommand(frame);
        RestoreInteractionCursor();
    }
    if (painted != 1) {
        // A model that could not be loaded leaves nothing to paint against: its name goes with it.
        if (g_BasicModel.nodeCountX <= 0 && g_BasicModelPath[0] != '\0') {
            char path[sizeof g_BasicModelPath];
            std::snprintf(path, sizeof path, "%s", g_BasicModelPath);
            DropBasicModel(frame, 0);
            ReportFailedRequest(frame, path, "The basic model cannot be read.", "基準形状を読み込めません");
        }
        return 0;
    }
    if (g_SilentMode) return 1;
    // The status bar shows this text during the rebuild and the repaint, and is set back to Ready
    // after them.
    SetStatusBarText(0, Choose("Generating Facets", "描画データ作成中"));
    SetCursorTo(g_WaitCursor);
    MarkForRedraw(&g_WorkModels[g_CurrentWorkIndex]);
    Repaint(frame);
    RestoreInteractionCursor();
    SetStatusBarText(0, Choose("Ready", "レディ"));
    return 1;
}

intptr_t ClearPenColourDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // Every opening clears the flags, the all box and the selection, so no ticks carry over from
    // an earlier strip.
    if (message == WM_INITDIALOG) {
        if (g_EnglishUi) SetClearPenTextsInEnglish(dialog);
        for (int& flag : g_ClearPenFlags) flag = 0;
        s_ClearAllFlag = 0;
        g_ClearPenSelection = 0;
        ShowPenFlags(dialog);
        return 1;
    }
    if (message == WM_CTLCOLORSTATIC) {
        const int pen = PenOfSwatch(static_cast<int>(lParam));
        // A swatch gets a solid brush of its pen's colour, with g_PenColours indexed from 1 to 15;
        // returning 0 leaves other statics to draw as usual.
        return pen > 0 ? MakeSolidBrushAnswer(g_PenColours[pen]) : 0;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    const int pen = PenOfControl(id);
    if (pen > 0) {
        // XOR flips only this pen; the all box keeps its state.
        g_ClearPenFlags[pen - 1] ^= 1;
        ShowPenFlags(dialog);
    } else if (id == IDC_CLEAR_PEN_ALL) {
        // The all box sets every pen to its new state: from unticked, one click ticks all 15 and
        // the next clears all 15.
        s_ClearAllFlag ^= 1;
        for (int& flag : g_ClearPenFlags) flag = s_ClearAllFlag;
        ShowPenFlags(dialog);
    } else if (id == IDOK) {
        int ticked = 0;
        for (int flag : g_ClearPenFlags) ticked += flag != 0;
        // With fewer than 15 ticks the selection stays 0, so ListPensToStrip lists the ticked pens
        // from the flags.
        if (ticked == 15) g_ClearPenSelection = 16;
        EndUiDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
    }
    return 1;
}

intptr_t DifferencePaintDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        if (g_EnglishUi) SetDifferenceTextsInEnglish(dialog);
        // The area is normalised to 1 or -1 and the pen choice to 0 or 1, so any other stored
        // value shows as Plus or as paint colour.
        s_AreaCopy = g_DifferenceArea == -1 ? -1 : 1;
        s_UsesPenCopy = g_DifferenceUsesPen ? 1 : 0;
        s_KeepCopy = g_DifferenceKeepSameColour;
        char text[64];
        // The margin is shown with four decimals and the width with three; the pen is shown as a
        // whole number.
        std::snprintf(text, sizeof text, "%8.4f", g_DifferenceMargin);
        SetDialogItemText(dialog, IDC_DIFF_MARGIN, text);
        std::snprintf(text, sizeof text, "%d", g_DifferencePen);
        SetDialogItemText(dialog, IDC_DIFF_PEN_NUMBER, text);
        std::snprintf(text, sizeof text, "%8.3f", g_DifferenceOffset);
        SetDialogItemText(dialog, IDC_DIFF_WIDTH, text);
        ShowDifferenceChoices(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    switch (id) {
    // Radio and check clicks change only the copies and fall through to the redisplay; other ids
    // return without redrawing.
    case IDC_DIFF_PLUS: s_AreaCopy = 1; break;
    case IDC_DIFF_MINUS: s_AreaCopy = -1; break;
    case IDC_DIFF_PAINT_COLOUR: s_UsesPenCopy = 0; break;
    case IDC_DIFF_PEN: s_UsesPenCopy = 1; break;
    case IDC_DIFF_KEEP: s_KeepCopy = s_KeepCopy == 0 ? 1 : 0; break;
    case IDOK:
        // The dialog ends only when StoreDifferenceSettings has accepted every field; otherwise it
        // stays open with the user's entries.
        if (StoreDifferenceSettings(dialog)) EndUiDialog(dialog, 1);
        return 1;
    case IDCANCEL: EndUiDialog(dialog, 0); return 1;
    default: return 1;
    }
    ShowDifferenceChoices(dialog);
    return 1;
}

int RunPaintingCommand(WindowHandle frame, int id, intptr_t lParam, intptr_t* result)
{
    switch (id) {
    case IDM_PAINT_ALL: *result = PaintWholeWorkCommand(frame, 1); return 1;
    case IDM_STRIP_PAINT: *result = PaintWholeWorkCommand(frame, 0); return 1;
    case IDM_STRIP_PEN_COLOUR: *result = StripPenColoursCommand(frame, lParam); return 1;
    case IDM_DIFFERENCE_PAINTING: *result = DifferencePaintingCommand(frame); return 1;
    default: return 0;
    }
}

int RunCommandLinePaint()
{
    const intptr_t loaded = SendUiMessage(g_MainWindow, WM_COMMAND, IDM_LOAD_WORK, 0);
    g_CmdWorkGiven = 0;
    const int paint = g_CmdPaint, pen = g_CmdStripPen;
    // The requests are cleared before the load's result is checked, so a failed load does not
    // leave them pending for a later step.
    g_CmdPaint = g_CmdStripPen = 0;
    if (loaded != 1) return 0;  // the load recorded why
    intptr_t done;
    // g_CmdPaint 1 paints all and any other non-zero value strips the paint. With g_CmdPaint 0 the
    // strip pen is sent as lParam, and StripPenColoursCommand refuses it unless it is 1 to 16.
    if (paint)
        done = SendUiMessage(g_MainWindow, WM_COMMAND, paint == 1 ? IDM_PAINT_ALL : IDM_STRIP_PAINT, 0);
    else
        done = SendUiMessage(g_MainWindow, WM_COMMAND, IDM_STRIP_PEN_COLOUR, pen);
    if (done == 1) return 1;
    // A refused pen (-1) was already reported by the command, so only 0 is recorded here.
    if (done == 0) {
        // No work to change (the command records nothing itself).
        NoteRequestOutcome(OUTCOME_FAILED);
        WriteMacroLogRecord(g_WorkFilePath, "failed");
    }
    return 0;
}
