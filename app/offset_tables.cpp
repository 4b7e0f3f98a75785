// The tool offset table, the work coordinate table and the control point dialog.
#include "app/offset_tables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/number_fields.h"
#include "app/request_outcome.h"
#include "app/settings_dialogs.h"
#include "app/startup.h"
#include "app/tool_placement.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/memory_rewrite.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/interpreter_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_templates.h"
#include "view/status_panel.h"

// Chooses the table the offset dialog edits: 0 means the D offsets (g_ToolOffsetD with
// g_ToolOffsetD2 as wear), any other value the H offsets.
int g_OffsetTableKind = 0;
// 1 means an OK that changed values also rewrites the controller file. The check box sets it at
// once, so a choice made and then cancelled stays.
int g_ModifyCtlFile = 1;

namespace {

// The tool offset table shows 20 rows on each of 50 tabs, for offsets 1 to 1000. Rows at or past
// TOOL_OFFSET_COUNT are blanked.
const int kOffsetRows = 20;
const int kOffsetPages = 50;
// The work coordinate table shows 10 rows on each of 20 tabs. Entry 0 is not in the grid; it has
// its own row of external fields.
const int kWorkRows = 10;
const int kWorkPages = 20;

const char* Choose(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

// The field's number into *value, read whole (number_fields.h); on a refusal the box is shown and 0.
int ReadField(WindowHandle dialog, int id, double* value) { return ReadNumberField(dialog, id, value); }

// Returns 1 only for BST_CHECKED, so an indeterminate state counts as unchecked.
int ModifyBoxChecked(WindowHandle dialog) { return IsDialogButtonChecked(dialog, IDC_MODIFY_CTL_FILE) == BST_CHECKED; }

int IsRunGoing() { return LoadRunFlag(g_RunMode) != RUN_IDLE; }

// The tool offsets are read by a running interpreter: they change only while no run goes or the run
// waits at a stop (the frame is disabled while the table is open, so nothing resumes it meanwhile).
int MayChangeToolOffsets() { return !IsRunGoing() || g_RunHold == RUN_HOLD_STOP; }

// --- Tool offset table --------------------------------------------------------------------------

struct OffsetTableState {
    std::vector<float> offsets, wear;
    int page = 0;
};
// Reset by RunOffsetTableDialog after each run of the dialog, which also frees the vectors.
OffsetTableState s_Offsets;

float* KindOffsets() { return g_OffsetTableKind == 0 ? g_ToolOffsetD : g_ToolOffsetH; }
float* KindWear() { return g_OffsetTableKind == 0 ? g_ToolOffsetD2 : g_ToolOffsetH2; }
// A wear column is shown and stored only for memory types 2 and 3. For the other types the wear
// copy is carried but never shown or written back.
int HasWearColumn() { return g_ToolOffsetMemoryType == 2 || g_ToolOffsetMemoryType == 3; }

// Row r of page p shows offset n = 20p + r. For example, page 2 row 5 shows n = 45, labelled
// "D45". Offset 0 is never shown, since r starts at 1.
void ShowOffsetPage(WindowHandle dialog)
{
    const int wear = HasWearColumn();
    for (int r = 1; r <= kOffsetRows; ++r) {
        const int n = kOffsetRows * s_Offsets.page + r;
        // Rows past the last offset are emptied and disabled, so no stale text from an earlier
        // page can be typed into.
        if (n >= TOOL_OFFSET_COUNT) {
            SetDialogItemText(dialog, IDC_OFFSET_LABEL_0 + r, "");
            SetDialogItemText(dialog, IDC_OFFSET_VALUE_0 + r, "");
            SetDialogItemText(dialog, IDC_OFFSET_WEAR_0 + r, "");
            EnableDialogItem(dialog, IDC_OFFSET_LABEL_0 + r, 0);
            EnableDialogItem(dialog, IDC_OFFSET_VALUE_0 + r, 0);
            EnableDialogItem(dialog, IDC_OFFSET_WEAR_0 + r, 0);
            continue;
        }
        char label[16];
        // "%02d" pads only below 10: n = 7 gives "D07", n = 123 gives "D123".
        std::snprintf(label, sizeof label, g_OffsetTableKind == 0 ? "D%02d" : "H%02d", n);
        SetDialogItemText(dialog, IDC_OFFSET_LABEL_0 + r, label);
        EnableDialogItem(dialog, IDC_OFFSET_LABEL_0 + r, 1);
        EnableDialogItem(dialog, IDC_OFFSET_VALUE_0 + r, 1);
        ShowDialogNumber(dialog, IDC_OFFSET_VALUE_0 + r, "%9.3f", s_Offsets.offsets[n]);
        EnableDialogItem(dialog, IDC_OFFSET_WEAR_0 + r, wear);
        if (wear)
            ShowDialogNumber(dialog, IDC_OFFSET_WEAR_0 + r, "%9.3f", s_Offsets.wear[n]);
        else
            SetDialogItemText(dialog, IDC_OFFSET_WEAR_0 + r, "");
    }
}

// The shown page's fields into the working copy: 1, or 0 at the first field refused (the fields
// before it are taken; the refused one keeps what was typed).
int ReadOffsetPage(WindowHandle dialog)
{
    const int wear = HasWearColumn();
    for (int r = 1; r <= kOffsetRows; ++r) {
        const int n = kOffsetRows * s_Offsets.page + r;
        if (n >= TOOL_OFFSET_COUNT) continue;
        double offset = 0.0, wearValue = 0.0;
        // The offset is read before its wear. A refusal returns at once, leaving the earlier rows
        // in the working copy and the rest of the page unread.
        if (!ReadField(dialog, IDC_OFFSET_VALUE_0 + r, &offset)) return 0;
        if (wear && !ReadField(dialog, IDC_OFFSET_WEAR_0 + r, &wearValue)) return 0;
        // The copy and the globals hold floats, so a typed double is rounded to float precision
        // here.
        s_Offsets.offsets[n] = static_cast<float>(offset);
        if (wear) s_Offsets.wear[n] = static_cast<float>(wearValue);
    }
    return 1;
}

void InitOffsetTable(WindowHandle dialog)
{
    EnableDialogThemeTexture(dialog);
    if (g_EnglishUi) {
        SetDialogItemText(dialog, IDC_OFFSET_CAPTION_1, "Offset");
        SetDialogItemText(dialog, IDC_OFFSET_CAPTION_2, "Offset");
        SetDialogItemText(dialog, IDC_WEAR_CAPTION_1, "Wear");
        SetDialogItemText(dialog, IDC_WEAR_CAPTION_2, "Wear");
        SetDialogItemText(dialog, IDC_MODIFY_CTL_FILE, "Modify CTL-File");
    }
    SetUiWindowText(dialog, g_OffsetTableKind == 0 ? Choose("Setting of D-CODE", "工具径補正値(D-CODE)設定")
                                                   : Choose("Setting of H-CODE", "工具長補正値(H-CODE)設定"));
    s_Offsets.page = 0;
    // Both columns are copied whole from the chosen kind, so a page change or OK works on a
    // snapshot taken when the dialog opened.
    s_Offsets.offsets.assign(KindOffsets(), KindOffsets() + TOOL_OFFSET_COUNT);
    s_Offsets.wear.assign(KindWear(), KindWear() + TOOL_OFFSET_COUNT);
    ClearDialogList(dialog, IDC_TABLE_TABS);
    for (int p = 0; p < kOffsetPages; ++p) {
        char title[16];
        // Each tab is titled with its first offset. The first five are padded: p = 0 gives "01", p
        // = 4 gives "81", p = 5 gives "101".
        std::snprintf(title, sizeof title, p < 5 ? "%02d" : "%d", kOffsetRows * p + 1);
        AddDialogListItem(dialog, IDC_TABLE_TABS, title);
    }
    SetDialogListSelection(dialog, IDC_TABLE_TABS, 0);
    CheckDialogButton(dialog, IDC_MODIFY_CTL_FILE, g_ModifyCtlFile == 1 ? BST_CHECKED : BST_UNCHECKED);
    ShowOffsetPage(dialog);
}

// OK: 1 when the shown page was read whole and the table stored; 0 keeps the dialog open.
int StoreOffsetTable(WindowHandle dialog)
{
    // The shown page is read first, so its typed values take part in the comparison below. A
    // refused field ends OK here, with nothing stored.
    if (!ReadOffsetPage(dialog)) return 0;
    const int wear = HasWearColumn();
    float* offsets = KindOffsets();
    float* wearValues = KindWear();
    int changed = 0;
    // Differences are looked for only when the controller file is to be rewritten. The loop starts
    // at offset 1 and stops at the first difference.
    if (g_ModifyCtlFile == 1) {
        for (int n = 1; n < TOOL_OFFSET_COUNT && !changed; ++n) {
            if (s_Offsets.offsets[n] != offsets[n] || (wear && s_Offsets.wear[n] != wearValues[n])) changed = 1;
        }
    }
    // The whole copy is written back, even when nothing changed or the file is not to be modified.
    std::memcpy(offsets, s_Offsets.offsets.data(), TOOL_OFFSET_COUNT * sizeof(float));
    if (wear) std::memcpy(wearValues, s_Offsets.wear.data(), TOOL_OFFSET_COUNT * sizeof(float));
    // The file is rewritten only after the globals hold the new values. A failed write is
    // reported, but 1 is still returned, so the dialog closes.
    if (changed) {
        const int kind = g_OffsetTableKind == 0 ? TOOL_OFFSET_KIND_D : TOOL_OFFSET_KIND_H;
        ReportOffsetRewrite(dialog, RewriteCtlToolOffsets(kind));
    }
    return 1;
}

// --- Work coordinate table ----------------------------------------------------------------------

struct WorkTableState {
    // Fields: `entries` is a copy of g_WorkOffsets with entry 0 as the common shift; `selection`
    // is the chosen entry, where 0 means none.
    std::vector<AxisPosition> entries;
    int page = 0;
    int selection = 0;
};
WorkTableState s_Work;

// The first four external fields have consecutive ids; the fifth has its own id.
const int kExternalFields[AXIS_POSITION_COUNT] = {IDC_EXTERNAL_X, IDC_EXTERNAL_X + 1, IDC_EXTERNAL_X + 2,
                                                  IDC_EXTERNAL_X + 3, IDC_EXTERNAL_R2};

// Each row has five consecutive ids, one for each axis. For example, row 2 axis 3 is
// IDC_WORK_FIELD_1 + 8.
int GridField(int row, int axis) { return IDC_WORK_FIELD_1 + 5 * (row - 1) + axis; }

// The entry and axis a field of the table holds; 0 when id is no field.
int FindWorkField(int id, int* entry, int* axis)
{
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        if (id == kExternalFields[a]) {
            *entry = 0;
            *axis = a;
            return 1;
        }
    }
    // A grid id maps to an entry on the shown page. For example, offset 12 from IDC_WORK_FIELD_1
    // on page 1 gives entry 10 + 12/5 + 1 = 13, axis 12 % 5 = 2.
    if (id < IDC_WORK_FIELD_1 || id >= IDC_WORK_FIELD_1 + 5 * kWorkRows) return 0;
    *entry = kWorkRows * s_Work.page + (id - IDC_WORK_FIELD_1) / 5 + 1;
    *axis = (id - IDC_WORK_FIELD_1) % 5;
    return 1;
}

void ShowWorkPage(WindowHandle dialog)
{
    for (int k = 1; k <= kWorkRows; ++k) {
        const int e = kWorkRows * s_Work.page + k;
        char label[16];
        // For dialect 0, entries 1 to 6 are labelled G54 to G59 and the rest P1 onwards (e = 7
        // gives "P1"). Since e <= 6 happens only on page 0, where e equals k, k + 3 gives the last
        // digit.
        if (g_DialectCode == 0) {
            if (e <= 6)
                std::snprintf(label, sizeof label, "G5%d", k + 3);
            else
                std::snprintf(label, sizeof label, "P%d", e - 6);
        } else {
            std::snprintf(label, sizeof label, "%d", e);
        }
        SetDialogItemText(dialog, IDC_WORK_SELECT_0 + k, label);
        for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
            ShowDialogNumber(dialog, GridField(k, a), "%10.3f", s_Work.entries[e].axis[a]);
        }
        EnableDialogItem(dialog, IDC_WORK_SET_0 + k, 1);
    }
    // The external fields show entry 0 whichever page is shown.
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        ShowDialogNumber(dialog, kExternalFields[a], "%10.3f", s_Work.entries[0].axis[a]);
    }
}

// Every field of the shown page into the working copy, with its operation: 1, or 0 at the first field
// refused (the fields before it are taken).
int ReadWorkPage(WindowHandle dialog)
{
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        // Read straight into the working copy. A refused field leaves its value untouched and
        // stops the read, after the external fields and the earlier rows have been taken.
        if (!ReadField(dialog, kExternalFields[a], &s_Work.entries[0].axis[a])) return 0;
    }
    for (int k = 1; k <= kWorkRows; ++k) {
        const int e = kWorkRows * s_Work.page + k;
        for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
            if (!ReadField(dialog, GridField(k, a), &s_Work.entries[e].axis[a])) return 0;
        }
    }
    return 1;
}

void CheckSelectionBoxes(WindowHandle dialog)
{
    for (int k = 1; k <= kWorkRows; ++k) {
        // Only the row holding the selected entry is checked. On other pages, or with selection 0,
        // no box is checked.
        const int on = s_Work.selection == kWorkRows * s_Work.page + k;
        CheckDialogButton(dialog, IDC_WORK_SELECT_0 + k, on ? BST_CHECKED : BST_UNCHECKED);
    }
}

void InitWorkTable(WindowHandle dialog)
{
    EnableDialogThemeTexture(dialog);
    // The letters are the three linear axes, then the two rotary axes, in the order of
    // AxisPosition.
    const char letters[AXIS_POSITION_COUNT] = {g_AxisChars[0], g_AxisChars[1], g_AxisChars[2], g_Rotary1Letter,
                                               g_Rotary2Letter};
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        const char text[3] = {letters[a], ' ', '\0'};
        SetDialogItemText(dialog, IDC_AXIS_LETTER_X + a, text);
    }
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Setting of Workpiece Coordinate");
        SetDialogItemText(dialog, IDC_WORK_CAPTION_STATE, "State");
        SetDialogItemText(dialog, IDC_WORK_CAPTION_SELECTION, "Workpiece Coordinate");
        SetDialogItemText(dialog, IDC_WORK_CAPTION_STYLUS, "Stylus");
        for (int k = 1; k <= kWorkRows; ++k) SetDialogItemText(dialog, IDC_WORK_SET_0 + k, "Set");
        SetDialogItemText(dialog, IDC_MODIFY_CTL_FILE, "Modify CTL-File");
        SetDialogItemText(dialog, IDC_WORK_CAPTION_ORIGIN, "Workpiece Origin:");
    }
    s_Work.page = 0;
    s_Work.selection = g_WorkOffsetIndex;
    // The selection and the entries start from the globals, so a cancel leaves both as they were.
    s_Work.entries.assign(g_WorkOffsets, g_WorkOffsets + WORK_OFFSET_COUNT);
    ClearDialogList(dialog, IDC_TABLE_TABS);
    for (int p = 0; p < kWorkPages; ++p) {
        char title[16];
        std::snprintf(title, sizeof title, "%d", kWorkRows * p + 1);
        AddDialogListItem(dialog, IDC_TABLE_TABS, title);
    }
    SetDialogListSelection(dialog, IDC_TABLE_TABS, 0);
    CheckDialogButton(dialog, IDC_MODIFY_CTL_FILE, g_ModifyCtlFile == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckSelectionBoxes(dialog);
    ShowWorkPage(dialog);
}

void ClickSelectionBox(WindowHandle dialog, int k)
{
    const int entry = kWorkRows * s_Work.page + k;
    // Clicking the selected row clears the selection only for dialects other than 0. For dialect 0
    // the box stays checked.
    if (entry == s_Work.selection) {
        if (g_DialectCode != 0) s_Work.selection = 0;
    } else {
        s_Work.selection = entry;
    }
    CheckSelectionBoxes(dialog);
}

// "Set": the last measured point into the row's X, Y, Z fields, or into the one whose key is held.
void TakeMeasuredPoint(WindowHandle dialog, int k)
{
    // Nothing is done without a measured point. Points are stored as three doubles each, and the
    // last one is taken.
    if (g_MeasurePointCount <= 0 || g_PathPointBuffer == nullptr) return;
    const double* point = g_PathPointBuffer + 3 * (g_MeasurePointCount - 1);
    int only = -1;
    // A held X, Y or Z key limits the take to that axis, checked in that order. The fields only
    // show the point; it reaches the copy when the page is read.
    if (IsUiKeyDown('X'))
        only = 0;
    else if (IsUiKeyDown('Y'))
        only = 1;
    else if (IsUiKeyDown('Z'))
        only = 2;
    for (int a = 0; a < 3; ++a) {
        if (only < 0 || only == a) ShowDialogNumber(dialog, GridField(k, a), "%10.3f", point[a]);
    }
}

// OK: 1 when the shown page was read whole and the table stored; 0 keeps the dialog open.
int StoreWorkTable(WindowHandle dialog, WindowHandle frame)
{
    // A field still being typed in when OK is pressed (Return) is taken as leaving it would take it.
    if (!ReadWorkPage(dialog)) return 0;
    int changed = 0;
    // Every entry, including entry 0, is compared, but only when the controller file is to be
    // modified.
    if (g_ModifyCtlFile == 1) {
        for (int e = 0; e < WORK_OFFSET_COUNT && !changed; ++e) {
            for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
                if (s_Work.entries[e].axis[a] != g_WorkOffsets[e].axis[a]) changed = 1;
            }
        }
    }
    g_RebuildAxisTriad = 1;
    // The whole working copy, and then the selection, replace the globals before the active offset
    // is worked out from them.
    std::memcpy(g_WorkOffsets, s_Work.entries.data(), WORK_OFFSET_COUNT * sizeof(AxisPosition));
    g_WorkOffsetIndex = s_Work.selection;
    UpdateStatusBar();
    // The active offset is entry 0 plus the selected entry. For example, external X 5 with the
    // selected entry's X 100 gives 105; with selection 0, entry 0 alone is used.
    AxisPosition active = g_WorkOffsets[0];
    if (s_Work.selection > 0) {
        for (int a = 0; a < AXIS_POSITION_COUNT; ++a) active.axis[a] += g_WorkOffsets[s_Work.selection].axis[a];
    }
    int differs = 0;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) differs |= active.axis[a] != g_ActiveWorkOffset.axis[a];
    if (differs) {
        // The control point keeps its machine position.
        for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
            // The control point is shifted by the old offset minus the new one. For example, with
            // an old offset of 100, a new one of 105 and X 20, X becomes 15, and 20 + 100 = 15 +
            // 105.
            g_ControlPoint.axis[a] += g_ActiveWorkOffset.axis[a] - active.axis[a];
        }
        g_ActiveWorkOffset = active;
    }
    // The panels are redrawn only when the dialog was opened with a frame.
    if (frame != nullptr) {
        BeginPanelDraw(frame);
        DrawAxisValuesPanel(1);
        if (g_ShowWorkCoordinates) DrawMeasurePointPanel();
        if (g_ShowExtentsInWorkCoordinates) DrawWorkExtentsPanel();
        EndPanelDraw(frame);
    }
    UpdateActiveWorkCoordinate();
    ResetInterpreterState();
    // The rewrite comes last, after the globals and panels are updated. A failure is reported, but
    // 1 is still returned.
    if (changed) ReportOffsetRewrite(dialog, RewriteCtlWorkOffsets());
    return 1;
}

// --- Control point dialog -----------------------------------------------------------------------

struct ControlPointState {
    // Fields: `machineMode` 1 means the fields show machine coordinates; the two open positions
    // are the snapshot a cancel restores; `placedBeyondStroke` marks an OK that ended in an
    // over-stroke.
    int machineMode = 0;
    double values[AXIS_POSITION_COUNT] = {};
    AxisPosition openControlPoint{}, openMachinePosition{};
    int placedBeyondStroke = 0;
    WindowHandle frame = nullptr;
};
// Every field is set again at each dialog start, so it is not reset afterwards.
ControlPointState s_Point;

void ShowControlPointFields(WindowHandle dialog)
{
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        ShowDialogNumber(dialog, IDC_CONTROL_POINT_X + a, "%9.3f", s_Point.values[a]);
    }
}

void InitControlPoint(WindowHandle dialog, WindowHandle frame)
{
    s_Point.frame = frame;
    s_Point.placedBeyondStroke = 0;
    s_Point.openControlPoint = g_ControlPoint;
    s_Point.openMachinePosition = g_MachinePosition;
    // The dialog opens in the coordinate choice that g_PositionDisplayKind selects: machine when
    // it is nonzero.
    s_Point.machineMode = g_PositionDisplayKind != 0;
    const AxisPosition& start = s_Point.machineMode ? g_MachinePosition : g_ControlPoint;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) s_Point.values[a] = start.axis[a];
    EnableDialogThemeTexture(dialog);
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Control Point");
        SetDialogItemText(dialog, IDC_CONTROL_POINT_WORK, "Workpiece Coordinate");
        SetDialogItemText(dialog, IDC_CONTROL_POINT_MACHINE, "Machine Coordinate");
    }
    const char letters[AXIS_POSITION_COUNT] = {g_AxisChars[0], g_AxisChars[1], g_AxisChars[2], g_Rotary1Letter,
                                               g_Rotary2Letter};
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        const char text[4] = {letters[a], ' ', ':', '\0'};
        SetDialogItemText(dialog, IDC_AXIS_LETTER_X + a, text);
    }
    ShowControlPointFields(dialog);
    CheckDialogButton(dialog, IDC_CONTROL_POINT_WORK, s_Point.machineMode ? BST_UNCHECKED : BST_CHECKED);
    CheckDialogButton(dialog, IDC_CONTROL_POINT_MACHINE, s_Point.machineMode ? BST_CHECKED : BST_UNCHECKED);
}

// The five fields read whole into values: 1, or 0 after the refusal of the first that is not.
int ReadControlPointFields(WindowHandle dialog, double values[AXIS_POSITION_COUNT])
{
    const int ids[AXIS_POSITION_COUNT] = {IDC_CONTROL_POINT_X, IDC_CONTROL_POINT_X + 1, IDC_CONTROL_POINT_X + 2,
                                          IDC_CONTROL_POINT_X + 3, IDC_CONTROL_POINT_X + 4};
    return ReadNumberFields(dialog, ids, AXIS_POSITION_COUNT, values);
}

// The typed position converted to the other coordinate choice; a field that is refused keeps the
// choice as it was.
void SwitchControlPointMode(WindowHandle dialog, int machine)
{
    // Clicking the choice already shown changes nothing.
    if (machine == s_Point.machineMode) return;
    double typed[AXIS_POSITION_COUNT];
    // The radio buttons have already moved with the click, so a refusal checks the old choice
    // again.
    if (!ReadControlPointFields(dialog, typed)) {
        CheckDialogButton(dialog, IDC_CONTROL_POINT_WORK, s_Point.machineMode ? BST_UNCHECKED : BST_CHECKED);
        CheckDialogButton(dialog, IDC_CONTROL_POINT_MACHINE, s_Point.machineMode ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    // Machine = work + active offset, and work = machine - offset. For example, work X 20 with
    // offset 100 gives machine 120, and back gives 20. Edits typed before the switch carry over
    // converted.
    const double sign = machine ? 1.0 : -1.0;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) s_Point.values[a] = typed[a] + sign * g_ActiveWorkOffset.axis[a];
    s_Point.machineMode = machine;
    ShowControlPointFields(dialog);
}

// OK: the typed position becomes the control point and the tool is placed there. An over-stroke
// keeps the dialog open (1 is returned only when it may close).
int PlaceAtTypedPosition(WindowHandle dialog)
{
    double typed[AXIS_POSITION_COUNT];
    if (!ReadControlPointFields(dialog, typed)) return 0;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        // The machine position is left to the placement: it moves from where the tool stands now.
        g_ControlPoint.axis[a] = s_Point.machineMode ? typed[a] - g_ActiveWorkOffset.axis[a] : typed[a];
    }
    // New cuts carry the current tool's colour with the paint mark.
    g_CutColour[0] = g_CutColour[1] = static_cast<unsigned char>(g_ToolPenAttribute | 1);
    // The control point has already changed. The flag lets a later cancel restore the position
    // held when the dialog opened.
    if (PlaceToolAtControlPoint(s_Point.frame) == TOOL_PLACEMENT_OVERSTROKE) {
        s_Point.placedBeyondStroke = 1;
        return 0;
    }
    return 1;
}

// Cancel after an over-stroke: the positions as they were when the dialog opened.
void RestoreOpenPosition()
{
    // Only an over-stroked placement changed the positions, so otherwise a cancel leaves them
    // alone.
    if (!s_Point.placedBeyondStroke) return;
    g_ControlPoint = s_Point.openControlPoint;
    UpdateCurrentMachinePosition();
    // The saved machine position is assigned after UpdateCurrentMachinePosition, so it is the
    // value left.
    g_MachinePosition = s_Point.openMachinePosition;
    if (s_Point.frame != nullptr) InvalidateUiWindow(s_Point.frame, 1);
}

// lParam carries the owner handle that the Run functions pass to RunModalDialog.
WindowHandle FrameOf(intptr_t lParam) { return reinterpret_cast<WindowHandle>(lParam); }

}  // namespace

// Returns written unchanged; the box is shown only when it is 0.
int ReportOffsetRewrite(WindowHandle owner, int written)
{
    if (!written) {
        ReportFailedRequest(owner, g_ControllerFilePath, "The offsets could not be saved in the controller file.",
                            "オフセットをコントローラー定義ファイルに保存できませんでした");
    }
    return written;
}

intptr_t OffsetTableDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        InitOffsetTable(dialog);
        return 1;
    }
    // Messages other than creation and commands return 0. Each command returns 1, whatever it did.
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    // The page being left is read before the tab changes. A refusal puts the tab selection back on
    // that page, so the typed text and the box stay together.
    if (id == IDC_TABLE_TABS) {
        if (HighWord(wParam) == LBN_SELCHANGE) {
            // A field of the page left that is refused keeps that page shown.
            if (!ReadOffsetPage(dialog)) {
                SetDialogListSelection(dialog, IDC_TABLE_TABS, s_Offsets.page);
                return 1;
            }
            const int page = GetDialogListSelection(dialog, IDC_TABLE_TABS);
            // An out-of-range selection keeps the current page, which is then shown again.
            if (page >= 0 && page < kOffsetPages) s_Offsets.page = page;
            ShowOffsetPage(dialog);
        }
    } else if (id == IDC_MODIFY_CTL_FILE) {
        g_ModifyCtlFile = ModifyBoxChecked(dialog);
    } else if (id == IDOK) {
        if (StoreOffsetTable(dialog)) EndUiDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
    }
    return 1;
}

intptr_t WorkCoordinateDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // Kept from WM_INITDIALOG, since later messages carry no frame.
    static WindowHandle s_Frame = nullptr;
    if (message == WM_INITDIALOG) {
        s_Frame = FrameOf(lParam);
        InitWorkTable(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    const unsigned code = HighWord(wParam);
    int entry = 0, axis = 0;
    // Leaving a field stores its value and shows it reformatted. For example, "10+2.5" becomes "
    // 12.500".
    if (code == EN_KILLFOCUS && FindWorkField(id, &entry, &axis)) {
        // A field left is shown evaluated; one that does not hold a number keeps what was typed, and
        // the page change or OK refuses it.
        double value = 0.0;
        if (PeekNumberField(dialog, id, &value) == FIELD_READ) {
            s_Work.entries[entry].axis[axis] = value;
            ShowDialogNumber(dialog, id, "%10.3f", value);
        }
    } else if (id == IDC_TABLE_TABS) {
        if (code == LBN_SELCHANGE) {
            if (!ReadWorkPage(dialog)) {
                SetDialogListSelection(dialog, IDC_TABLE_TABS, s_Work.page);
                return 1;
            }
            const int page = GetDialogListSelection(dialog, IDC_TABLE_TABS);
            if (page >= 0 && page < kWorkPages) s_Work.page = page;
            CheckSelectionBoxes(dialog);
            ShowWorkPage(dialog);
        }
    } else if (id > IDC_WORK_SELECT_0 && id <= IDC_WORK_SELECT_0 + kWorkRows) {
        ClickSelectionBox(dialog, id - IDC_WORK_SELECT_0);
    } else if (id > IDC_WORK_SET_0 && id <= IDC_WORK_SET_0 + kWorkRows && code == BN_CLICKED) {
        TakeMeasuredPoint(dialog, id - IDC_WORK_SET_0);
    } else if (id == IDC_MODIFY_CTL_FILE) {
        g_ModifyCtlFile = ModifyBoxChecked(dialog);
    } else if (id == IDOK) {
        if (StoreWorkTable(dialog, s_Frame)) EndUiDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
    }
    return 1;
}

intptr_t ControlPointDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_INITDIALOG) {
        InitControlPoint(dialog, FrameOf(lParam));
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    // Either radio button switches; the argument is 1 only for the machine button.
    if (id == IDC_CONTROL_POINT_WORK || id == IDC_CONTROL_POINT_MACHINE) {
        SwitchControlPointMode(dialog, id == IDC_CONTROL_POINT_MACHINE);
    } else if (id == IDOK) {
        if (PlaceAtTypedPosition(dialog)) EndUiDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        // The positions are restored before the dialog ends, which matters only after an
        // over-stroke.
        RestoreOpenPosition();
        EndUiDialog(dialog, 0);
    }
    return 1;
}

// The tables change what a running interpreter reads: the tool offsets open while no run goes or at a
// stop, the work coordinates and the control point only while no run goes.
int RunOffsetTableDialog(WindowHandle owner)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_OFFSET_TABLE);
    // With a run going and not held at a stop, or with no template, 0 is returned without opening.
    if (!MayChangeToolOffsets() || dialogTemplate == nullptr) return 0;
    const int result = RunModalDialog(dialogTemplate, owner, OffsetTableDialogProc, reinterpret_cast<intptr_t>(owner));
    // The working copy is dropped, so the next opening starts from the globals.
    s_Offsets = OffsetTableState();
    return result;
}

int RunWorkCoordinateDialog(WindowHandle owner)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_WORK_COORDINATES);
    // The work table opens only while no run goes.
    if (IsRunGoing() || dialogTemplate == nullptr) return 0;
    const int result =
        RunModalDialog(dialogTemplate, owner, WorkCoordinateDialogProc, reinterpret_cast<intptr_t>(owner));
    s_Work = WorkTableState();
    return result;
}

int RunControlPointDialog(WindowHandle owner)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_CONTROL_POINT);
    // The control point dialog opens only while no run goes; its state is refreshed at the next
    // start.
    if (IsRunGoing() || dialogTemplate == nullptr) return 0;
    return RunModalDialog(dialogTemplate, owner, ControlPointDialogProc, reinterpret_cast<intptr_t>(owner));
}
