// The cutting checks and machine structure checks dialogs.
#include "app/check_settings_dialogs.h"

#include "app/settings_dialogs.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/display_settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_templates.h"

namespace {

// --- Cutting checks -----------------------------------------------------------------------------

struct CutCheckButton {
    int id;
    int group;  // 0 rapid cut, 1 holder, 2 height, 3 chip
    int value;
    const char* english;
};

// Sixteen radio buttons in four groups: rapid cut with 3, holder with 5, height with 4 and chip
// with 4. A button's value is the setting its group gets when it is chosen. Values do not follow
// id order: in the holder group, 1342 stores 2 and 1343 stores 1.
const CutCheckButton kCutButtons[] = {
    {1338, 0, 0, "No/Forcible Cut"}, {1339, 0, 1, "Yes/Break"},
    {1346, 0, 2, "Yes/Stop"},        {1341, 1, 0, "No/Ignore"},
    {1342, 1, 2, "No/Forcible Cut"}, {1343, 1, 1, "No/Output necessary length"},
    {1344, 1, 3, "Yes/Break"},       {1354, 1, 4, "Yes/Stop"},
    {1347, 2, 0, "No/Forcible Cut"}, {1348, 2, 1, "No/Output necessary height"},
    {1349, 2, 2, "Yes/Break"},       {1355, 2, 3, "Yes/Stop"},
    {1351, 3, 0, "No/Forcible Cut"}, {1352, 3, 1, "No/Output necessary width or height"},
    {1353, 3, 2, "Yes/Break"},       {1356, 3, 3, "Yes/Stop"},
};

// Pairs a static control's id with the English caption it gets when g_EnglishUi is set.
struct CaptionOfId {
    int id;
    const char* english;
};
const CaptionOfId kCutGroups[] = {{1337, "Check Rapid(G00)-Cut"},
                                  {1340, "Check Arbor/Taper"},
                                  {1345, "Check Available-Height"},
                                  {1350, "Check Chip/VERTICAL or RADIUS Mill"}};

// Working copies of the four cutting check settings, indexed by group. They are loaded on
// WM_INITDIALOG and written back only on OK, so Cancel leaves the globals untouched.
int s_CutCopies[4];

int* CutSetting(int group)
{
    // The order of this array is the group order in CutCheckButton, so group 2 reads and writes
    // g_HeightCheck.
    int* const settings[4] = {&g_InterferenceCheck, &g_ArborCheck, &g_HeightCheck, &g_ChipWidthCheck};
    return settings[group];
}

void CheckCutButtons(WindowHandle dialog)
{
    for (const CutCheckButton& button : kCutButtons) {
        // A button is checked when its value equals its group's copy, so each group shows only the
        // chosen button checked. A copy holding a value that no button of its group has leaves
        // that group with none checked.
        CheckDialogButton(dialog, button.id, s_CutCopies[button.group] == button.value ? BST_CHECKED : BST_UNCHECKED);
    }
}

// --- Machine structure checks -------------------------------------------------------------------

int s_PairCopies[PART_PAIR_CHECK_COUNT];

// Rows a machine of g_MachineKind cannot have: no HEAD2 without rotary heads, no TABLE2 without
// rotary tables, no TABLE1 on a head machine, no HEAD1 on a table machine.
int PairEnabled(const PartPairCheck& pair)
{
    // Any g_MachineKind other than 1 or 2 counts as neither kind. That disables the HEAD2 and
    // TABLE2 rows but keeps the TABLE1 and HEAD1 rows.
    const int head = g_MachineKind == 1, table = g_MachineKind == 2;
    if (!head && pair.part == PAIR_PART_HEAD2) return 0;
    if (!table && pair.target == TARGET_TABLE2) return 0;
    if (head && pair.target == TARGET_TABLE1) return 0;
    if (table && pair.part == PAIR_PART_HEAD1) return 0;
    return 1;
}

void InitMachineChecks(WindowHandle dialog)
{
    if (g_EnglishUi) SetUiWindowText(dialog, "Interference of Machine");
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        const PartPairCheck& pair = kPartPairChecks[i];
        const int ignore = pair.dialogIgnore;
        // Disabled rows are still copied here and written back on OK, so their settings keep their
        // values.
        s_PairCopies[i] = *pair.setting;
        if (g_EnglishUi) {
            SetDialogItemText(dialog, ignore, "No");
            SetDialogItemText(dialog, ignore + 1, "Yes");
            SetDialogItemText(dialog, ignore + 2, "Stop");
        }
        for (int k = 0; k < 3; ++k) {
            // Each row has three consecutive radio ids from dialogIgnore: No stores 0, Yes 1 and
            // Stop 2.
            CheckDialogButton(dialog, ignore + k, s_PairCopies[i] == k ? BST_CHECKED : BST_UNCHECKED);
        }
        const int enabled = PairEnabled(pair);
        EnableDialogItem(dialog, pair.dialogLabel, enabled);
        for (int k = 0; k < 3; ++k) EnableDialogItem(dialog, ignore + k, enabled);
    }
    // Whole part boxes are greyed out as well: HEAD2's on any machine that is not kind 1, HEAD1's
    // on kind 2.
    if (g_MachineKind != 1) EnableDialogItem(dialog, kPairParts[PAIR_PART_HEAD2].dialogBox, 0);
    if (g_MachineKind == 2) EnableDialogItem(dialog, kPairParts[PAIR_PART_HEAD1].dialogBox, 0);
}

int RunTemplate(int id, WindowHandle owner, WindowProc proc)
{
    // With no template for the id, no dialog opens and the result is 0, the same as Cancel.
    // Otherwise the result is the value passed to EndUiDialog: 1 on OK, 0 on Cancel.
    const DialogTemplate* dialogTemplate = GetDialogTemplate(id);
    if (dialogTemplate == nullptr) return 0;
    return RunModalDialog(dialogTemplate, owner, proc, 0);
}

}  // namespace

intptr_t CutCheckSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        if (g_EnglishUi) {
            SetUiWindowText(dialog, "Check Interference");
            for (const CaptionOfId& group : kCutGroups) SetDialogItemText(dialog, group.id, group.english);
            for (const CutCheckButton& button : kCutButtons) SetDialogItemText(dialog, button.id, button.english);
        }
        // The copies are taken after the English captions are set; nothing is stored until OK.
        for (int group = 0; group < 4; ++group) s_CutCopies[group] = *CutSetting(group);
        CheckCutButtons(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDOK) {
        for (int group = 0; group < 4; ++group) *CutSetting(group) = s_CutCopies[group];
        // Called only after every group has been written back, so the stop flag is worked out from
        // the new settings.
        UpdateCheckStopFlag();
        EndUiDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
        return 1;
    }
    // Any other command id picks the button with that id, if there is one, and sets its group's
    // copy. All buttons are then checked again so the earlier choice in that group clears.
    for (const CutCheckButton& button : kCutButtons) {
        if (button.id == id) s_CutCopies[button.group] = button.value;
    }
    CheckCutButtons(dialog);
    return 1;
}

intptr_t MachineCheckSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        InitMachineChecks(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDOK) {
        for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) *kPartPairChecks[i].setting = s_PairCopies[i];
        UpdateCheckStopFlag();
        EndUiDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
        return 1;
    }
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        const int ignore = kPartPairChecks[i].dialogIgnore;
        // A click on id ignore+k stores k. For example, the third button of a row stores 2 (Stop).
        // The radios are not checked again here.
        if (id >= ignore && id < ignore + 3) s_PairCopies[i] = id - ignore;
    }
    return 1;
}

int RunCutCheckSettingsDialog(WindowHandle owner)
{
    return RunTemplate(DIALOG_CUT_CHECK_SETTINGS, owner, CutCheckSettingsDialogProc);
}

int RunMachineCheckSettingsDialog(WindowHandle owner)
{
    return RunTemplate(DIALOG_MACHINE_CHECK_SETTINGS, owner, MachineCheckSettingsDialogProc);
}
