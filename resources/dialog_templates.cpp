// The dialog templates with their Japanese captions.
#include "resources/dialog_templates.h"

#include "resources/dialog_template_groups.h"

namespace {

// Marks the first radio of each set. In kStlReadItems the coordinate pair starts at 1423 and the
// logic set at 1397, with 1399 to 1404 following it without the flag.
const unsigned GROUP = DIALOG_ITEM_GROUP_START;

// The ids are written as numbers where the header names a base. Per axis a = 0 (X), 1 (Y) or 2
// (Z): the scale box is 1425 + a, its factor 1428 + a, its centre label 1470 + a and its centre
// 1431 + a. The mirror box is 1434 + a with its plane at 1437 + a, so Y's factor edit is 1429.
const DialogItemTemplate kStlReadItems[] = {
    {IDC_READ_COORDINATE_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 8, 470, 58}, "座標系の選択", 0},
    {IDC_READ_MACHINE_COORDINATES, DIALOG_ITEM_RADIO, {30, 28, 200, 48}, "機械座標", GROUP},
    {IDC_READ_WORK_COORDINATES, DIALOG_ITEM_RADIO, {230, 28, 420, 48}, "ワーク座標", 0},
    {IDC_STL_CHANGE_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 66, 470, 226}, "座標変換", 0},
    {1425, DIALOG_ITEM_CHECKBOX, {20, 86, 170, 106}, "X軸スケール ( 倍率: ", 0},
    {1428, DIALOG_ITEM_EDIT, {170, 86, 250, 106}, "", DIALOG_ITEM_NUMBER},
    {1470, DIALOG_ITEM_STATIC, {260, 86, 320, 106}, "中心:", 0},
    {1431, DIALOG_ITEM_EDIT, {320, 86, 400, 106}, "", DIALOG_ITEM_NUMBER},
    {1426, DIALOG_ITEM_CHECKBOX, {20, 112, 170, 132}, "Y軸スケール ( 倍率: ", 0},
    {1429, DIALOG_ITEM_EDIT, {170, 112, 250, 132}, "", DIALOG_ITEM_NUMBER},
    {1471, DIALOG_ITEM_STATIC, {260, 112, 320, 132}, "中心:", 0},
    {1432, DIALOG_ITEM_EDIT, {320, 112, 400, 132}, "", DIALOG_ITEM_NUMBER},
    {1427, DIALOG_ITEM_CHECKBOX, {20, 138, 170, 158}, "Z軸スケール ( 倍率: ", 0},
    {1430, DIALOG_ITEM_EDIT, {170, 138, 250, 158}, "", DIALOG_ITEM_NUMBER},
    {1472, DIALOG_ITEM_STATIC, {260, 138, 320, 158}, "中心:", 0},
    {1433, DIALOG_ITEM_EDIT, {320, 138, 400, 158}, "", DIALOG_ITEM_NUMBER},
    {1434, DIALOG_ITEM_CHECKBOX, {20, 164, 170, 184}, "X軸ミラー ( 中心: ", 0},
    {1437, DIALOG_ITEM_EDIT, {170, 164, 250, 184}, "", DIALOG_ITEM_NUMBER},
    {1435, DIALOG_ITEM_CHECKBOX, {20, 184, 170, 204}, "Y軸ミラー ( 中心: ", 0},
    {1438, DIALOG_ITEM_EDIT, {170, 184, 250, 204}, "", DIALOG_ITEM_NUMBER},
    {1436, DIALOG_ITEM_CHECKBOX, {20, 204, 170, 224}, "Z軸ミラー ( 中心: ", 0},
    {1439, DIALOG_ITEM_EDIT, {170, 204, 250, 224}, "", DIALOG_ITEM_NUMBER},
    {IDC_STL_LOGIC_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 234, 470, 400}, "格子点計算方法", 0},
    {IDC_STL_LOGIC_STANDARD, DIALOG_ITEM_RADIO, {20, 254, 140, 274}, "標準", GROUP},
    {IDC_STL_LOGIC_NOTE,
     DIALOG_ITEM_STATIC,
     {20, 278, 460, 338},
     "注意：STLがソリッドとして閉じていない時、STLに隙間がある時、STLが正常に取り込めない時は"
     "下から選択して下さい。ただし指定方向から見えない部分は埋まります。",
     DIALOG_ITEM_MULTILINE},
    {1399, DIALOG_ITEM_RADIO, {20, 344, 160, 364}, "+Z方向", 0},
    {1400, DIALOG_ITEM_RADIO, {20, 370, 160, 390}, "-Z方向", 0},
    {1401, DIALOG_ITEM_RADIO, {170, 344, 310, 364}, "+X方向", 0},
    {1402, DIALOG_ITEM_RADIO, {170, 370, 310, 390}, "-X方向", 0},
    {1403, DIALOG_ITEM_RADIO, {320, 344, 460, 364}, "+Y方向", 0},
    {1404, DIALOG_ITEM_RADIO, {320, 370, 460, 390}, "-Y方向", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {270, 410, 360, 436}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {375, 410, 470, 436}, "&CANCEL", 0},
};

// Uses the same coordinate-choice ids as dialog 282, so the same ids read that choice in either
// dialog.
const DialogItemTemplate kDmfReadItems[] = {
    {IDC_READ_COORDINATE_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 8, 360, 58}, "座標系の選択", 0},
    {IDC_READ_MACHINE_COORDINATES, DIALOG_ITEM_RADIO, {25, 28, 180, 48}, "機械座標", GROUP},
    {IDC_READ_WORK_COORDINATES, DIALOG_ITEM_RADIO, {190, 28, 355, 48}, "ワーク座標", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {170, 70, 260, 96}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {270, 70, 360, 96}, "&CANCEL", 0},
};

// The two numbers after the caption exceed the items' rightmost and lowest edges by 10. The items
// of 282 end at 470 and 436 against 480 and 446; those of 288 end at 360 and 96 against 370 and
// 106.
const DialogTemplate kTemplates[] = {
    {DIALOG_STL_READ_SETTINGS, "STL読み込み設定", 480, 446, kStlReadItems, DIALOG_ITEM_COUNT(kStlReadItems), 0},
    {DIALOG_DMF_READ_SETTINGS, "DMF読み込み設定", 370, 106, kDmfReadItems, DIALOG_ITEM_COUNT(kDmfReadItems), 0},
};

}  // namespace

const DialogTemplate* GetDialogTemplate(int id)
{
    // The group functions are called on every lookup; each returns a table pointer and its count.
    const DialogTemplateGroup groups[] = {
        {kTemplates, DIALOG_ITEM_COUNT(kTemplates)},
        WorkCommandDialogTemplates(),
        ToolPanelDialogTemplates(),
        DisplayDialogTemplates(),
        TableDialogTemplates(),
    };
    // Groups are searched in this order and the first matching id wins, so a template id repeated
    // in a later group is never returned.
    for (const DialogTemplateGroup& group : groups) {
        for (int i = 0; i < group.count; ++i) {
            // A pointer into the group's table, not a copy.
            if (group.templates[i].id == id) return &group.templates[i];
        }
    }
    return nullptr;
}
