// Templates of the work save, definitions, edits, painting and pitch dialogs.
#include "resources/dialog_ids_work_save_painting.h"
#include "resources/dialog_template_groups.h"

namespace {

const unsigned GROUP = DIALOG_ITEM_GROUP_START;

const DialogItemTemplate kWorkStateItems[] = {
    {IDC_WORK_STATE_DELETE, DIALOG_ITEM_RADIO, {20, 14, 200, 34}, "削除", GROUP},
    {IDC_WORK_STATE_DISABLE, DIALOG_ITEM_RADIO, {20, 40, 200, 60}, "無効化", 0},
    {IDC_WORK_STATE_ENABLE, DIALOG_ITEM_RADIO, {20, 66, 200, 86}, "有効化", 0},
    {IDC_WORK_STATE_NOTE, DIALOG_ITEM_STATIC, {20, 94, 300, 114}, "注意：無効化＝切削しない", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {110, 124, 200, 150}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {210, 124, 300, 150}, "キャンセル", 0},
};

// Pens 1 to 8 in the left column, 9 to 15 in the right; each row a check box and its colour swatch.
#define PEN_ROW(check, swatch, caption, x, row)                                                     \
    {check, DIALOG_ITEM_CHECKBOX, {x, 12 + 28 * (row), (x) + 110, 32 + 28 * (row)}, caption, 0},    \
    {swatch, DIALOG_ITEM_STATIC, {(x) + 116, 12 + 28 * (row), (x) + 166, 32 + 28 * (row)}, "", DIALOG_ITEM_NOTIFY}

const DialogItemTemplate kClearPenItems[] = {
    PEN_ROW(1020, 1030, "ペン1(&1)", 16, 0),
    PEN_ROW(1021, 1031, "ペン2(&2)", 16, 1),
    PEN_ROW(1022, 1032, "ペン3(&3)", 16, 2),
    PEN_ROW(1047, 1040, "ペン4(&4)", 16, 3),
    PEN_ROW(1044, 1041, "ペン5(&5)", 16, 4),
    PEN_ROW(1045, 1042, "ペン6(&6)", 16, 5),
    PEN_ROW(1046, 1043, "ペン7(&7)", 16, 6),
    PEN_ROW(1068, 1069, "ペン8(&8)", 16, 7),
    PEN_ROW(1070, 1071, "ペン9(&9)", 200, 0),
    PEN_ROW(1072, 1073, "ペン10(&A)", 200, 1),
    PEN_ROW(1074, 1075, "ペン11(&B)", 200, 2),
    PEN_ROW(1076, 1077, "ペン12(&C)", 200, 3),
    PEN_ROW(1078, 1079, "ペン13(&D)", 200, 4),
    PEN_ROW(1080, 1081, "ペン14(&E)", 200, 5),
    PEN_ROW(1084, 1085, "ペン15(&F)", 200, 6),
    {IDC_CLEAR_PEN_ALL, DIALOG_ITEM_CHECKBOX, {200, 208, 366, 228}, "全て選択(&A)", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {176, 244, 266, 270}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {276, 244, 366, 270}, "キャンセル", 0},
};

#undef PEN_ROW

const DialogItemTemplate kDifferencePaintItems[] = {
    {IDC_DIFF_AREA_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 8, 370, 58}, "領域", 0},
    {IDC_DIFF_PLUS, DIALOG_ITEM_RADIO, {30, 28, 170, 48}, "プラス", GROUP},
    {IDC_DIFF_MINUS, DIALOG_ITEM_RADIO, {190, 28, 330, 48}, "マイナス", 0},
    {IDC_DIFF_MARGIN_LABEL, DIALOG_ITEM_STATIC, {10, 68, 250, 88}, "差分許容値（これを超える差分を塗る）", 0},
    {IDC_DIFF_MARGIN, DIALOG_ITEM_EDIT, {260, 68, 370, 88}, "", DIALOG_ITEM_NUMBER},
    {IDC_DIFF_COLOUR_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 98, 370, 150}, "色", 0},
    {IDC_DIFF_PAINT_COLOUR, DIALOG_ITEM_RADIO, {30, 120, 150, 140}, "ペンキ", GROUP},
    {IDC_DIFF_PEN, DIALOG_ITEM_RADIO, {170, 120, 250, 140}, "ペン", 0},
    {IDC_DIFF_PEN_NUMBER, DIALOG_ITEM_EDIT, {260, 120, 320, 140}, "", 0},
    {IDC_DIFF_KEEP, DIALOG_ITEM_CHECKBOX, {10, 160, 370, 180}, "既に色のある部分はそのまま", 0},
    {IDC_DIFF_WIDTH_LABEL, DIALOG_ITEM_STATIC, {10, 190, 150, 210}, "強調幅 : ", 0},
    {IDC_DIFF_WIDTH, DIALOG_ITEM_EDIT, {160, 190, 270, 210}, "", DIALOG_ITEM_NUMBER},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {180, 224, 270, 250}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {280, 224, 370, 250}, "キャンセル", 0},
};

const DialogTemplate kTemplates[] = {
    {DIALOG_WORK_STATE, "削除/無効化/有効化", 310, 160, kWorkStateItems, DIALOG_ITEM_COUNT(kWorkStateItems), 0},
    {DIALOG_CLEAR_PEN_COLOURS, "ペンの色をはがす", 380, 280, kClearPenItems, DIALOG_ITEM_COUNT(kClearPenItems), 0},
    {DIALOG_DIFFERENCE_PAINT, "差分塗り", 380, 260, kDifferencePaintItems, DIALOG_ITEM_COUNT(kDifferencePaintItems),
     0},
};

}  // namespace

DialogTemplateGroup WorkCommandDialogTemplates()
{
    return {kTemplates, DIALOG_ITEM_COUNT(kTemplates)};
}
