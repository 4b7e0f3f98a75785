// Templates of the tool panel's dialogs.
#include "resources/dialog_template_groups.h"

namespace {

// The tool panel (362 x 94 dialog units): the buttons sit between the pocket rows, right of the arrows.
const DialogItemTemplate kToolPanelItems[] = {
    {1016, DIALOG_ITEM_BUTTON, {393, 66, 439, 87}, "先頭", 0},
    {1015, DIALOG_ITEM_BUTTON, {443, 66, 489, 87}, "編集", 0},
    {1017, DIALOG_ITEM_BUTTON, {493, 66, 539, 87}, "変更", 0},
};

const DialogTemplate kToolPanelTemplates[] = {
    {214, "工具表示", 543, 153, kToolPanelItems, DIALOG_ITEM_COUNT(kToolPanelItems), 0},
};

}  // namespace

DialogTemplateGroup ToolPanelDialogTemplates() { return {kToolPanelTemplates, DIALOG_ITEM_COUNT(kToolPanelTemplates)}; }
