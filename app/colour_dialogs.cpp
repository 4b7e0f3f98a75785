// The colour, display and start-up state dialogs. Each edits working copies: the colour dialog the
// backup colour set (ApplyColourSettings takes the changed entries into use on OK), the display dialog
// the four display modes and transparency sliders, the start-up dialog the eight "Save" flags. Cancel
// leaves every setting as it was. Each dialog comes to the front when it opens.
#include "app/colour_dialogs.h"

#include <cmath>

#include "app/frame_window.h"
#include "app/gdi_resources.h"
#include "app/settings_dialogs.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_templates.h"
#include "view/scene_materials.h"
#include "view/tool_path.h"
#include "view/work_display.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"

// Each row pairs a button id with a swatch id and an English caption. BackupEntry, ColourRow and
// SwatchKeepsDefaultLook all go by a row's index, so moving an entry in this table changes which
// colour every rule reaches.
const ColourDialogRow g_ColourDialogRows[COLOUR_DIALOG_ROW_COUNT] = {
    {1023, 1027, "<- Work(&W)"},     {1020, 1030, "<- Pen1(&1)"},      {1021, 1031, "<- Pen2(&2)"},
    {1022, 1032, "<- Pen3(&3)"},     {1047, 1040, "<- Pen4(&4)"},      {1044, 1041, "<- Pen5(&5)"},
    {1045, 1042, "<- Pen6(&6)"},     {1046, 1043, "<- Pen7(&7)"},      {1068, 1069, "<- Pen8(&8)"},
    {1070, 1071, "<- Pen9(&9)"},     {1072, 1073, "<- Pen10"},         {1074, 1075, "<- Pen11"},
    {1076, 1077, "<- Pen12"},        {1078, 1079, "<- Pen13"},         {1080, 1081, "<- Pen14"},
    {1084, 1085, "<- Pen15"},        {1025, 1029, "<- Penki(&P)"},     {1086, 1087, "<- Base"},
    {1061, 1059, "<- Top Path(&I)"}, {1063, 1062, "<- Top Path2(&J)"}, {1067, 1066, "<- Construction(&C)"},
    {1049, 1048, "<- Tool-Top(&T)"}, {1053, 1052, "<- Tool-Side(&S)"}, {1051, 1050, "<- Arbor(&H)"},
    {1106, 1112, "<- Head(1-Axis)"}, {1109, 1108, "<- Head(2-Axis)"},  {1104, 1105, "<- Head"},
    {1091, 1090, "<- Head1"},        {1093, 1092, "<- Head2"},         {1110, 1111, "<- Table(1-Axis)"},
    {1102, 1103, "<- Table"},        {1095, 1094, "<- Table1"},        {1097, 1096, "<- Table2"},
    {1098, 1100, "<- Vice"},         {1099, 1101, "<- Basic"},         {1026, 1033, "<- Background(&B)"},
};

namespace {

// Rows of g_ColourDialogRows that the dialog's rules name.
enum ColourRow {
    // Rows below PEN_COLOUR_COUNT edit penColours at the same index, so the work row edits
    // penColours[0]. Only the rows named below have a rule of their own.
    ROW_WORK = 0,
    ROW_PAINT = 16,
    ROW_BASE = 17,
    ROW_TOP_PATH = 18,
    ROW_TOP_PATH2 = 19,
    ROW_CONSTRUCTION = 20,
    ROW_TOOL_TOP = 21,
    ROW_TOOL_SIDE = 22,
    ROW_ARBOR = 23,
    ROW_HEAD_ONE_AXIS = 24,
    ROW_HEAD_TWO_AXES = 25,
    ROW_HEAD = 26,
    ROW_HEAD1 = 27,
    ROW_HEAD2 = 28,
    ROW_TABLE_ONE_AXIS = 29,
    ROW_TABLE = 30,
    ROW_TABLE1 = 31,
    ROW_TABLE2 = 32,
    ROW_VICE = 33,
    ROW_BASIC = 34,
    ROW_BACKGROUND = 35,
};

// Check boxes that make the top path and the tool top use the pen colour. A checked box stands for
// mode 0.
const int IDC_TOP_PATH_PEN_COLOUR = 1413;
const int IDC_TOOL_TOP_PEN_COLOUR = 1414;

// The entry of the backup set a row edits.
ColourValue* BackupEntry(int row)
{
    ColourSettings& b = g_ColourSettingsBackup;
    // Pen rows come first, so this test must stay ahead of the switch.
    if (row < PEN_COLOUR_COUNT) return &b.penColours[row];
    switch (row) {
    case ROW_PAINT: return &b.paintColour;
    case ROW_BASE: return &b.baseColour;
    case ROW_TOP_PATH: return &b.topPathColour;
    case ROW_TOP_PATH2: return &b.topPath2Colour;
    case ROW_CONSTRUCTION: return &b.constructionColour;
    case ROW_TOOL_TOP: return &b.toolTopColour;
    case ROW_TOOL_SIDE: return &b.toolSideColour;
    case ROW_ARBOR: return &b.arborColour;
    case ROW_VICE: return &b.viceColour;
    case ROW_BASIC: return &b.basicColour;
    case ROW_BACKGROUND: return &b.backgroundColourSetting;
    default: break;
    }
    // The five head rows, 24 to 28, map in order to headColours[0] to [4]. For example, ROW_HEAD1
    // (27) reaches headColours[3].
    if (row >= ROW_HEAD_ONE_AXIS && row <= ROW_HEAD2) return &b.headColours[row - ROW_HEAD_ONE_AXIS];
    // Every row left over lands here. The table rows 29 to 32 reach tableColours[0] to [3], so
    // ROW_TABLE2 (32) reaches tableColours[3].
    return &b.tableColours[row - ROW_TABLE_ONE_AXIS];
}

// 1 means the part has its own colour, and its row button is enabled. 0 means it follows the pen
// colour and its check box is ticked. The ^= 1 toggles in the dialog procedure rely on these two
// values only.
int s_TopPathMode = 1;  // working copies of g_TopPathColourSpecified and g_ToolTopColourSpecified
int s_ToolTopMode = 1;

// Returns 1 as soon as one of the count model file names from index first is not empty, and 0 when
// all are empty.
int AnyModelGiven(int first, int count)
{
    for (int i = first; i < first + count; ++i) {
        if (g_PartModelFiles[i][0] != '\0') return 1;
    }
    return 0;
}

void RemoveRow(WindowHandle dialog, int row)
{
    // A removed row is both hidden and disabled, so neither control can be clicked or seen.
    for (int id : {g_ColourDialogRows[row].button, g_ColourDialogRows[row].swatch}) {
        ShowDialogItem(dialog, id, 0);
        EnableDialogItem(dialog, id, 0);
    }
}

void DisableRow(WindowHandle dialog, int row)
{
    // A disabled row stays visible, and its swatch still shows its colour.
    EnableDialogItem(dialog, g_ColourDialogRows[row].button, 0);
    EnableDialogItem(dialog, g_ColourDialogRows[row].swatch, 0);
}

// The rows of parts the machine lacks are removed, those of parts without a model disabled.
void RemoveMissingRows(WindowHandle dialog)
{
    // TABLE1 counts as missing only when it has no model file and g_TableType is 0. Only table and
    // mix machines use this test.
    const int table1Missing = g_PartModelFiles[PART_MODEL_TABLE1][0] == '\0' && g_TableType == 0;
    if (g_MachineKind == MACHINE_HEAD) {
        RemoveRow(dialog, ROW_TABLE1);
        RemoveRow(dialog, ROW_TABLE2);
    } else if (g_MachineKind == MACHINE_TABLE) {
        RemoveRow(dialog, ROW_HEAD1);
        RemoveRow(dialog, ROW_HEAD2);
        if (table1Missing) DisableRow(dialog, ROW_TABLE1);
        if (g_Table2Mesh.count == 0 && g_Table2Type == 0) DisableRow(dialog, ROW_TABLE2);
    } else if (g_MachineKind == MACHINE_MIX) {
        RemoveRow(dialog, ROW_TABLE2);
        RemoveRow(dialog, ROW_HEAD2);
        if (table1Missing) DisableRow(dialog, ROW_TABLE1);
        if (g_Head1Mesh.count == 0 && g_Head1Type == 0) DisableRow(dialog, ROW_HEAD1);
    }
    // For example, with n equal to 1, the two-axes head row and the one-axis table row are
    // removed. The one-axis head row is disabled when none of the three head X model files is
    // given. The table row is disabled when g_TableMesh is empty.
    const int n = g_TableMovedAxisCount;
    if (n == 3) RemoveRow(dialog, ROW_HEAD);
    if (n > 1) {
        RemoveRow(dialog, ROW_HEAD_ONE_AXIS);
    } else if (!AnyModelGiven(PART_MODEL_HEAD_X, 3)) {
        DisableRow(dialog, ROW_HEAD_ONE_AXIS);
    }
    if (n > 0) {
        RemoveRow(dialog, ROW_HEAD_TWO_AXES);
    } else if (!AnyModelGiven(PART_MODEL_HEAD_XY, 3)) {
        DisableRow(dialog, ROW_HEAD_TWO_AXES);
    }
    if (n == 0) {
        RemoveRow(dialog, ROW_TABLE);
    } else if (g_TableMesh.count == 0) {
        DisableRow(dialog, ROW_TABLE);
    }
    if (n < 2) {
        RemoveRow(dialog, ROW_TABLE_ONE_AXIS);
    } else if (!AnyModelGiven(PART_MODEL_TABLE_X, 3)) {
        DisableRow(dialog, ROW_TABLE_ONE_AXIS);
    }
    // The vice and basic rows are only disabled, never removed.
    if (g_BasicModelCount == 0) DisableRow(dialog, ROW_BASIC);
    if (g_ViceModelCount == 0) DisableRow(dialog, ROW_VICE);
}

// Swatches of rows the machine lacks keep the dialog's own colour.
int SwatchKeepsDefaultLook(int row)
{
    // Returns 1 for exactly the rows that RemoveMissingRows hides, so a hidden swatch is given no
    // brush. ROW_HEAD2 keeps the default look on both table and mix machines, the two kinds that
    // remove it.
    const int n = g_TableMovedAxisCount;
    switch (row) {
    case ROW_HEAD_ONE_AXIS: return n > 1;
    case ROW_HEAD_TWO_AXES: return n > 0;
    case ROW_HEAD: return n == 3;
    case ROW_TABLE_ONE_AXIS: return n < 2;
    case ROW_TABLE: return n == 0;
    case ROW_HEAD1: return g_MachineKind == MACHINE_TABLE;
    case ROW_HEAD2: return g_MachineKind != MACHINE_HEAD;
    case ROW_TABLE1: return g_MachineKind == MACHINE_HEAD;
    case ROW_TABLE2: return g_MachineKind != MACHINE_TABLE;
    default: return 0;
    }
}

int RowOfControl(int id)
{
    // The button and the swatch of a row map to the same row, so a click on either opens the
    // colour chooser for that entry. Returns -1 when the id belongs to no row.
    for (int row = 0; row < COLOUR_DIALOG_ROW_COUNT; ++row) {
        if (g_ColourDialogRows[row].button == id || g_ColourDialogRows[row].swatch == id) return row;
    }
    return -1;
}

void ShowPenColourModes(WindowHandle dialog)
{
    // The check box shows mode 0. The row button that picks the colour is enabled only in mode 1,
    // as its colour is only used then.
    CheckDialogButton(dialog, IDC_TOP_PATH_PEN_COLOUR, s_TopPathMode == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDialogButton(dialog, IDC_TOOL_TOP_PEN_COLOUR, s_ToolTopMode == 0 ? BST_CHECKED : BST_UNCHECKED);
    EnableDialogItem(dialog, g_ColourDialogRows[ROW_TOP_PATH].button, s_TopPathMode == 1);
    EnableDialogItem(dialog, g_ColourDialogRows[ROW_TOOL_TOP].button, s_ToolTopMode == 1);
}

void InitColourDialog(WindowHandle dialog)
{
    // Brought to the front as soon as it opens.
    SetUiForegroundWindow(dialog);
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Setting of Color");
        for (const ColourDialogRow& row : g_ColourDialogRows) SetDialogItemText(dialog, row.button, row.englishCaption);
        SetDialogItemText(dialog, IDC_TOP_PATH_PEN_COLOUR, "Top Path -> Pen Color");
        SetDialogItemText(dialog, IDC_TOOL_TOP_PEN_COLOUR, "Tool-Top -> Pen Color");
    }
    // SaveColourSettings runs before any swatch is drawn, so the swatches and the chooser read the
    // backup entries it prepares.
    SaveColourSettings();
    s_TopPathMode = g_TopPathColourSpecified;
    s_ToolTopMode = g_ToolTopColourSpecified;
    ShowPenColourModes(dialog);
    // Which rows are removed or disabled is decided once from the machine state when the dialog
    // opens.
    RemoveMissingRows(dialog);
}

void StoreColourDialog()
{
    // Colour changes take effect first. A mode change then flags a rebuild only when the path is
    // shown or the tool is not off.
    ApplyColourSettings();
    if (s_TopPathMode != g_TopPathColourSpecified) {
        g_TopPathColourSpecified = s_TopPathMode;
        if (g_ShowToolPath) g_RebuildToolPathList = 1;
    }
    if (s_ToolTopMode != g_ToolTopColourSpecified) {
        g_ToolTopColourSpecified = s_ToolTopMode;
        if (g_ToolDisplayMode != PART_DISPLAY_OFF) g_RebuildToolList = 1;
    }
}

// --- Display dialog --------------------------------------------------------------------------------

struct DisplayPart {
    // Control ids of one part: the on, off and semitransparent radios, the slider, the caption
    // under the slider and the group box.
    int on, off, semi, slider, caption, group;
    const char* englishGroup;
    int* mode;
    float* alpha;
};
// Each part points at the global mode and alpha it edits. The array order is the PART_* order that
// StoreDisplayDialog switches on.
const DisplayPart kDisplayParts[4] = {
    {1390, 1393, 1394, 1395, 1449, 1389, "Work  (Always A key)", &g_WorkDisplayMode, &g_WorkAlpha},
    {1403, 1404, 1405, 1406, 1450, 1402, "Basic Work  (Always ^ key)", &g_BasicModelDisplayMode, &g_BaseAlpha},
    {1391, 1396, 1398, 1399, 1451, 1388, "Tool  (Always T key)", &g_ToolDisplayMode, &g_ToolAlpha},
    {1392, 1397, 1400, 1401, 1452, 1387, "Machine  (Always Q key)", &g_MachineDisplayMode, &g_MachineAlpha},
};
enum { PART_WORK = 0, PART_BASIC_MODEL = 1, PART_TOOL = 2, PART_MACHINE = 3 };

// Working copies of the four display modes, written back only on OK.
int s_DisplayModes[4];
// Slider positions in tenths of alpha, kept within 0 to 10.
int s_Sliders[4];

void CheckDisplayRadios(WindowHandle dialog)
{
    for (int p = 0; p < 4; ++p) {
        const DisplayPart& part = kDisplayParts[p];
        CheckDialogButton(dialog, part.on, s_DisplayModes[p] == PART_DISPLAY_ON ? BST_CHECKED : BST_UNCHECKED);
        CheckDialogButton(dialog, part.off, s_DisplayModes[p] == PART_DISPLAY_OFF ? BST_CHECKED : BST_UNCHECKED);
        CheckDialogButton(dialog, part.semi,
                          s_DisplayModes[p] == PART_DISPLAY_SEMITRANSPARENT ? BST_CHECKED : BST_UNCHECKED);
    }
}

void InitDisplayDialog(WindowHandle dialog)
{
    SetUiForegroundWindow(dialog);
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Display ON/OFF/Semitransparent");
        for (const DisplayPart& part : kDisplayParts) {
            SetDialogItemText(dialog, part.group, part.englishGroup);
            SetDialogItemText(dialog, part.on, "ON");
            SetDialogItemText(dialog, part.off, "OFF");
            SetDialogItemText(dialog, part.semi, "Transparency");
            SetDialogItemText(dialog, part.caption, "High   Level   Low");
        }
    }
    for (int p = 0; p < 4; ++p) {
        s_DisplayModes[p] = *kDisplayParts[p].mode;
        // The position is alpha times ten, cut down to a whole number. For example, 0.5 gives 5.
        s_Sliders[p] = static_cast<int>(*kDisplayParts[p].alpha * 10.0f);
        SetDialogSliderRange(dialog, kDisplayParts[p].slider, 0, 10);
        SetDialogSliderPosition(dialog, kDisplayParts[p].slider, s_Sliders[p]);
    }
    CheckDisplayRadios(dialog);
}

void MoveDisplaySlider(WindowHandle dialog, int id, unsigned code, int position)
{
    for (int p = 0; p < 4; ++p) {
        if (kDisplayParts[p].slider != id) continue;
        int& value = s_Sliders[p];
        // Line and page steps move the slider by one tenth and stop at 0 and 10: a step down from
        // 10 stays at 10. A thumb release takes the position sent, and any other code only sets
        // the slider to the stored value again.
        if (code == TB_LINEUP || code == TB_PAGEUP) {
            if (value > 0) --value;
        } else if (code == TB_LINEDOWN || code == TB_PAGEDOWN) {
            if (value < 10) ++value;
        } else if (code == TB_THUMBPOSITION) {
            value = position;
        }
        SetDialogSliderPosition(dialog, id, value);
    }
}

// A semitransparent work or basic model that is fully opaque is on, one fully transparent is off.
int StoredWorkMode(int mode, float alpha)
{
    // For example, semitransparent with the slider at 10 stores alpha 1.0, so the part is stored
    // as on. At 0 it is stored as off.
    if (mode == PART_DISPLAY_SEMITRANSPARENT && alpha == 1.0f) return PART_DISPLAY_ON;
    if (mode == PART_DISPLAY_SEMITRANSPARENT && alpha == 0.0f) return PART_DISPLAY_OFF;
    return mode;
}

void StoreDisplayDialog()
{
    for (int p = 0; p < 4; ++p) {
        const DisplayPart& part = kDisplayParts[p];
        // A slider counts as moved when its tenths differ from the stored alpha times ten,
        // rounded. A part whose slider and mode are both unchanged is skipped, so nothing about it
        // is rebuilt.
        const int sliderChanged = s_Sliders[p] != static_cast<int>(std::lround(*part.alpha * 10.0f));
        if (!sliderChanged && s_DisplayModes[p] == *part.mode) continue;
        // For example, a slider at 7 stores alpha 0.7.
        if (sliderChanged) *part.alpha = static_cast<float>(s_Sliders[p]) / 10.0f;
        switch (p) {
        case PART_WORK:
            if (sliderChanged) {
                // The new work alpha needs new path pens and a rebuild of the work step.
                CreatePathPens();
                MarkWorkStepForRebuild();
            }
            *part.mode = StoredWorkMode(s_DisplayModes[p], *part.alpha);
            break;
        case PART_BASIC_MODEL:
            if (sliderChanged) {
                // The list is flagged only when a basic model with nodes is loaded. The material
                // is recomputed from g_BaseAlpha, which this part's alpha pointer has just
                // updated.
                if (g_BasicModel.nodeCountX > 0) g_RebuildBasicModelList = 1;
                ColourToRgbaFloat(g_BaseColour, g_BaseAlpha, &g_BaseModelMaterial);
            }
            *part.mode = StoredWorkMode(s_DisplayModes[p], *part.alpha);
            break;
        case PART_TOOL:
            // Any change to the tool, mode or slider, rebuilds the tool list.
            g_RebuildToolList = 1;
            if (sliderChanged) UpdateToolColours();
            *part.mode = s_DisplayModes[p];
            break;
        default:
            // Any change to the machine part flags every machine display list, whatever the
            // machine has.
            g_RebuildAxisTriad = 1;
            g_RebuildMachineBasicModelsList = 1;
            g_RebuildHeadPartLists = g_RebuildHead1PartList = g_RebuildHead2PartList = 1;
            g_RebuildTablePartLists = g_RebuildTable1PartList = g_RebuildTable2PartList = 1;
            g_RebuildViceModelsList = 1;
            if (sliderChanged) UpdateMachinePartColours();
            *part.mode = s_DisplayModes[p];
            break;
        }
    }
}

// --- Start-up state dialog -------------------------------------------------------------------------

struct StartupBox {
    int id;
    const char* englishCaption;
    int* flag;
};
// Eight check boxes, each tied to one start-up flag that is stored on OK.
const StartupBox kStartupBoxes[8] = {
    {209, "Position and Size", &g_SaveDisplay}, {210, "Command Menu", &g_ShowCommandMenuPanel},
    {213, "Tool Dialog", &g_ShowToolPanel},     {211, "Work Color", &g_SaveWorkColour},
    {214, "Tool Color", &g_SaveToolColour},     {216, "Machine Color", &g_SaveMachineColour},
    {215, "Line Color", &g_SaveLineColour},     {212, "Background", &g_SaveBackground},
};
// Working copies of the eight flags, in kStartupBoxes order.
int s_StartupFlags[8];

}  // namespace

intptr_t ColourSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_INITDIALOG) {
        InitColourDialog(dialog);
        return 1;
    }
    if (message == WM_CTLCOLORSTATIC) {
        const int row = RowOfControl(static_cast<int>(lParam));
        // The code takes lParam as a control id. Controls that are not swatches, and swatches of
        // rows the machine lacks, answer 0 and keep the default look.
        if (row < 0 || g_ColourDialogRows[row].swatch != static_cast<int>(lParam) || SwatchKeepsDefaultLook(row)) {
            return 0;
        }
        // The swatch is painted with a brush in the backup entry's colour, so a colour chosen in
        // this dialog shows before OK.
        return MakeSolidBrushAnswer(*BackupEntry(row));
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDOK) {
        StoreColourDialog();
        EndUiDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
    } else if (id == IDC_TOP_PATH_PEN_COLOUR) {
        // Toggling the working copy also switches which check box is ticked and which row button
        // is enabled.
        s_TopPathMode ^= 1;
        ShowPenColourModes(dialog);
    } else if (id == IDC_TOOL_TOP_PEN_COLOUR) {
        s_ToolTopMode ^= 1;
        ShowPenColourModes(dialog);
    } else {
        const int row = RowOfControl(id);
        if (row < 0) return 1;
        // The chooser starts from the entry's current colour. Only an accepted choice, result 1,
        // writes back and repaints the dialog so the swatches take the new brushes.
        unsigned colour = *BackupEntry(row);
        if (ShowColourDialog(dialog, &colour, g_CustomColours) == 1) {
            *BackupEntry(row) = colour;
            InvalidateUiWindow(dialog, 1);
        }
    }
    return 1;
}

intptr_t DisplayVisibilityDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_INITDIALOG) {
        InitDisplayDialog(dialog);
        return 1;
    }
    if (message == WM_HSCROLL) {
        // The low word is the scroll code and the signed high word the thumb position. lParam is
        // matched against the slider ids.
        MoveDisplaySlider(dialog, static_cast<int>(lParam), LowWord(wParam), SignedHighWord(wParam));
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDOK) {
        StoreDisplayDialog();
        EndUiDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
        return 1;
    }
    // A radio sets only its own part's mode. All radios are then checked again so the earlier
    // choice clears.
    for (int p = 0; p < 4; ++p) {
        if (id == kDisplayParts[p].on) s_DisplayModes[p] = PART_DISPLAY_ON;
        if (id == kDisplayParts[p].off) s_DisplayModes[p] = PART_DISPLAY_OFF;
        if (id == kDisplayParts[p].semi) s_DisplayModes[p] = PART_DISPLAY_SEMITRANSPARENT;
    }
    CheckDisplayRadios(dialog);
    return 1;
}

intptr_t StartupStateDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        SetUiForegroundWindow(dialog);
        if (g_EnglishUi) {
            SetUiWindowText(dialog, "Initial Condition");
            SetDialogItemText(dialog, 1200, "Window");
            SetDialogItemText(dialog, 1201, "Save Color");
            for (const StartupBox& box : kStartupBoxes) SetDialogItemText(dialog, box.id, box.englishCaption);
        }
        for (int i = 0; i < 8; ++i) {
            s_StartupFlags[i] = *kStartupBoxes[i].flag;
            // A box is checked only when its flag is exactly 1.
            CheckDialogButton(dialog, kStartupBoxes[i].id, s_StartupFlags[i] == 1 ? BST_CHECKED : BST_UNCHECKED);
        }
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDOK) {
        for (int i = 0; i < 8; ++i) *kStartupBoxes[i].flag = s_StartupFlags[i];
        EndUiDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
    } else {
        for (int i = 0; i < 8; ++i) {
            // A click on a box toggles its copy: any nonzero value becomes 0, and 0 becomes 1.
            if (kStartupBoxes[i].id == id) s_StartupFlags[i] = s_StartupFlags[i] ? 0 : 1;
        }
    }
    return 1;
}

int RunColourSettingsDialog(WindowHandle owner)
{
    // The result is the value the procedure passes to EndUiDialog: 1 on OK, 0 on Cancel.
    return RunModalDialog(GetDialogTemplate(218), owner, ColourSettingsDialogProc, 0);
}

int RunDisplayVisibilityDialog(WindowHandle owner)
{
    return RunModalDialog(GetDialogTemplate(279), owner, DisplayVisibilityDialogProc, 0);
}

int RunStartupStateDialog(WindowHandle owner)
{
    return RunModalDialog(GetDialogTemplate(207), owner, StartupStateDialogProc, 0);
}
