// Templates of the work save, definitions, edits, painting and pitch dialogs.
#include "resources/dialog_ids_work_save_painting.h"
#include "resources/dialog_template_groups.h"

#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_work_edits.h"

namespace {

// Set on the first radio of each set in this file, including the sets the two macros expand.
// Radios after it with 0 join that set until the next item carrying it.
const unsigned GROUP = DIALOG_ITEM_GROUP_START;
// Marks edits that hold numbers. kDifferencePaintItems writes DIALOG_ITEM_NUMBER out in full,
// which is the same value.
const unsigned NUMBER = DIALOG_ITEM_NUMBER;

// Three radios forming one set, a note, and OK and Cancel. The buttons end at 300, 150, inside the
// 310 × 160 size given in kTemplates.
const DialogItemTemplate kWorkStateItems[] = {
    {IDC_WORK_STATE_DELETE, DIALOG_ITEM_RADIO, {20, 14, 200, 34}, "削除", GROUP},
    {IDC_WORK_STATE_DISABLE, DIALOG_ITEM_RADIO, {20, 40, 200, 60}, "無効化", 0},
    {IDC_WORK_STATE_ENABLE, DIALOG_ITEM_RADIO, {20, 66, 200, 86}, "有効化", 0},
    {IDC_WORK_STATE_NOTE, DIALOG_ITEM_STATIC, {20, 94, 300, 114}, "注意：無効化＝切削しない", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {110, 124, 200, 150}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {210, 124, 300, 150}, "&CANCEL", 0},
};

// Pens 1 to 8 in the left column, 9 to 15 in the right; each row a check box and its colour swatch.
#define PEN_ROW(check, swatch, caption, x, row)                                                                      \
    {check, DIALOG_ITEM_CHECKBOX, {x, 12 + 28 * (row), (x) + 110, 32 + 28 * (row)}, caption, 0},                     \
    {                                                                                                                \
        swatch, DIALOG_ITEM_STATIC, {(x) + 116, 12 + 28 * (row), (x) + 166, 32 + 28 * (row)}, "", DIALOG_ITEM_NOTIFY \
    }

// Each PEN_ROW call adds two items, a check box and a swatch. Row r spans y 12 + 28r to 32 + 28r;
// the box spans x to x + 110 and the swatch x + 116 to x + 166. The right column stops at row 6,
// so its row 7 slot at 208 to 228 holds the select-all check box. The total is 15 × 2 + 3 = 33
// items. Pen ids are not consecutive, so each new row needs its own pair written out.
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
    {IDCANCEL, DIALOG_ITEM_BUTTON, {276, 244, 366, 270}, "&CANCEL", 0},
};

#undef PEN_ROW

// Two radio sets, each opened by GROUP: plus or minus area, then paint colour or pen. The pen
// number edit sits on the same line as the pen radio. The buttons end at 370, 250, within the 380
// × 260 size.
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
    {IDCANCEL, DIALOG_ITEM_BUTTON, {280, 224, 370, 250}, "&CANCEL", 0},
};

// --- Pitch and optional block skip ---------------------------------------------------------------

const DialogItemTemplate kPitchItems[] = {
    {IDC_WORK_PITCH_LABEL, DIALOG_ITEM_STATIC, {10, 12, 250, 32}, "被切削材の精度   [PITCH(WORK)] (&D)：", 0},
    {IDC_WORK_PITCH, DIALOG_ITEM_EDIT, {250, 10, 330, 32}, "", NUMBER},
    {IDC_WORK_PITCH_MARK, DIALOG_ITEM_STATIC, {335, 12, 380, 32}, "", 0},
    {IDC_AUTO_WORK_PITCH, DIALOG_ITEM_CHECKBOX, {30, 40, 200, 60}, "精度の自動設定(&W)", 0},
    {IDC_AUTO_PITCH_CELLS_LABEL, DIALOG_ITEM_STATIC, {200, 42, 330, 60}, "( 最大格子点数(&N) :", 0},
    {IDC_AUTO_PITCH_CELLS, DIALOG_ITEM_EDIT, {330, 40, 420, 62}, "", NUMBER},
    {IDC_AUTO_PITCH_UNDER, DIALOG_ITEM_STATIC, {425, 42, 480, 60}, "以下 ,", 0},
    {IDC_MINIMUM_PITCH_LABEL, DIALOG_ITEM_STATIC, {50, 70, 330, 90}, "最小精度[MINIMUM PITCH(WORK)] (&E)：", 0},
    {IDC_MINIMUM_PITCH, DIALOG_ITEM_EDIT, {330, 68, 410, 90}, "", NUMBER},
    {IDC_MOVE_PITCH_LABEL, DIALOG_ITEM_STATIC, {10, 104, 250, 124}, "工具の移動ピッチ[PITCH(MOVE)] (&T)：", 0},
    {IDC_MOVE_PITCH, DIALOG_ITEM_EDIT, {250, 102, 330, 124}, "", NUMBER},
    {IDC_MOVE_PITCH_MARK, DIALOG_ITEM_STATIC, {335, 104, 380, 124}, "", 0},
    {IDC_AUTO_MOVE_PITCH, DIALOG_ITEM_CHECKBOX, {30, 132, 220, 152}, "移動ピッチの自動設定(&M)", 0},
    {IDC_MOVE_PITCH_RATIO_LABEL, DIALOG_ITEM_STATIC, {220, 134, 435, 152}, "( 被切削材の精度に対する比率(&R) :", 0},
    {IDC_MOVE_PITCH_RATIO, DIALOG_ITEM_EDIT, {435, 132, 515, 154}, "", NUMBER},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {330, 170, 420, 196}, "&OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {430, 170, 520, 196}, "&CANCEL", 0},
};

// Nine check boxes with ids IDC_BLOCK_SKIP_BASE + 1 to + 9, so the base id itself is unused and +
// n matches the caption /n. The left column at x 20 holds /1 to /5 and the right column at x 140
// holds /6 to /9, both stepping down by 24. The buttons end at 250, 166, inside 270 × 176.
const DialogItemTemplate kBlockSkipItems[] = {
    {IDC_BLOCK_SKIP_BASE + 1, DIALOG_ITEM_CHECKBOX, {20, 12, 130, 32}, "/ or /1", 0},
    {IDC_BLOCK_SKIP_BASE + 2, DIALOG_ITEM_CHECKBOX, {20, 36, 130, 56}, "/2", 0},
    {IDC_BLOCK_SKIP_BASE + 3, DIALOG_ITEM_CHECKBOX, {20, 60, 130, 80}, "/3", 0},
    {IDC_BLOCK_SKIP_BASE + 4, DIALOG_ITEM_CHECKBOX, {20, 84, 130, 104}, "/4", 0},
    {IDC_BLOCK_SKIP_BASE + 5, DIALOG_ITEM_CHECKBOX, {20, 108, 130, 128}, "/5", 0},
    {IDC_BLOCK_SKIP_BASE + 6, DIALOG_ITEM_CHECKBOX, {140, 12, 250, 32}, "/6", 0},
    {IDC_BLOCK_SKIP_BASE + 7, DIALOG_ITEM_CHECKBOX, {140, 36, 250, 56}, "/7", 0},
    {IDC_BLOCK_SKIP_BASE + 8, DIALOG_ITEM_CHECKBOX, {140, 60, 250, 80}, "/8", 0},
    {IDC_BLOCK_SKIP_BASE + 9, DIALOG_ITEM_CHECKBOX, {140, 84, 250, 104}, "/9", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {60, 140, 150, 166}, "&OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {160, 140, 250, 166}, "&CANCEL", 0},
};

// --- Work definitions ----------------------------------------------------------------------------

// The pitch row and the control point group every definition dialog ends with, placed from top y, with
// right edge r.
#define WORK_DEFINITION_TAIL(y, r, boxTopCaption)                                                                \
    {IDC_WORK_PITCH_LABEL, DIALOG_ITEM_STATIC, {20, (y) + 2, 120, (y) + 22}, "精度 :", 0},                       \
        {IDC_WORK_PITCH, DIALOG_ITEM_EDIT, {120, (y), 200, (y) + 22}, "", NUMBER},                               \
        {IDC_PITCH_DETAIL, DIALOG_ITEM_BUTTON, {210, (y), 290, (y) + 24}, "詳細", 0},                            \
        {IDC_CONTROL_POINT_GROUP, DIALOG_ITEM_GROUP_BOX, {10, (y) + 34, (r), (y) + 124}, "初期制御点(保存)", 0}, \
        {IDC_NEW_POINT_BOX_TOP, DIALOG_ITEM_RADIO, {20, (y) + 54, 220, (y) + 74}, boxTopCaption, GROUP},         \
        {IDC_NEW_POINT_CURRENT, DIALOG_ITEM_RADIO, {230, (y) + 54, 360, (y) + 74}, "現在位置", 0},               \
        {IDC_NEW_POINT_SPECIFY, DIALOG_ITEM_RADIO, {20, (y) + 82, 100, (y) + 102}, "指定", 0},                   \
        {IDC_CONTROL_POINT_BUTTON, DIALOG_ITEM_BUTTON, {100, (y) + 80, 200, (y) + 104}, "制御点", 0},            \
        {IDC_SPECIFIED_POINT_TEXT, DIALOG_ITEM_STATIC, {210, (y) + 82, (r)-10, (y) + 102}, "", 0},               \
        {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {(r)-190, (y) + 134, (r)-100, (y) + 160}, "&OK", 0},                  \
    {                                                                                                            \
        IDCANCEL, DIALOG_ITEM_BUTTON, {(r)-90, (y) + 134, (r), (y) + 160}, "&CANCEL", 0                          \
    }

// A coordinate radio set, then min and max rows: labels 1186 to 1188 and 1183 to 1185, with edits
// 142 to 144 and 145 to 147. The shared tail follows. With y 140 and r 470, the tail's group box
// spans 174 to 264, and OK (280 to 370) and Cancel (380 to 470) both sit at 274 to 300. That fits
// the dialog height of 310, for 15 + 11 = 26 items.
const DialogItemTemplate kTwoPointItems[] = {
    {IDC_MACHINE_COORDINATES, DIALOG_ITEM_RADIO, {20, 10, 200, 30}, "機械座標系", GROUP},
    {IDC_WORK_COORDINATES, DIALOG_ITEM_RADIO, {210, 10, 400, 30}, "ワーク座標系", 0},
    {IDC_TWO_POINT_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 36, 470, 130}, "最小-最大点", 0},
    {1186, DIALOG_ITEM_STATIC, {20, 58, 80, 78}, "XMIN :", 0},
    {142, DIALOG_ITEM_EDIT, {80, 56, 170, 78}, "", NUMBER},
    {1187, DIALOG_ITEM_STATIC, {175, 58, 235, 78}, "YMIN :", 0},
    {143, DIALOG_ITEM_EDIT, {235, 56, 325, 78}, "", NUMBER},
    {1188, DIALOG_ITEM_STATIC, {330, 58, 380, 78}, "ZMIN :", 0},
    {144, DIALOG_ITEM_EDIT, {380, 56, 465, 78}, "", NUMBER},
    {1183, DIALOG_ITEM_STATIC, {20, 94, 80, 114}, "XMAX :", 0},
    {145, DIALOG_ITEM_EDIT, {80, 92, 170, 114}, "", NUMBER},
    {1184, DIALOG_ITEM_STATIC, {175, 94, 235, 114}, "YMAX :", 0},
    {146, DIALOG_ITEM_EDIT, {235, 92, 325, 114}, "", NUMBER},
    {1185, DIALOG_ITEM_STATIC, {330, 94, 380, 114}, "ZMAX :", 0},
    {147, DIALOG_ITEM_EDIT, {380, 92, 465, 114}, "", NUMBER},
    WORK_DEFINITION_TAIL(140, 470, "XY最小,Z最大(旧仕様)"),
};

// One axis of dialog 286 from top y: first id a, the three reference captions and the three field labels.
#define ORIGIN_AXIS(a, y, title, low, centre, high, size, lowMargin, highMargin)      \
    {(a), DIALOG_ITEM_GROUP_BOX, {10, (y), 540, (y) + 80}, title, 0},                 \
        {(a) + 1, DIALOG_ITEM_RADIO, {20, (y) + 20, 100, (y) + 40}, low, GROUP},      \
        {(a) + 2, DIALOG_ITEM_RADIO, {110, (y) + 20, 190, (y) + 40}, centre, 0},      \
        {(a) + 3, DIALOG_ITEM_RADIO, {200, (y) + 20, 280, (y) + 40}, high, 0},        \
        {(a) + 4, DIALOG_ITEM_STATIC, {20, (y) + 50, 75, (y) + 70}, size, 0},         \
        {(a) + 5, DIALOG_ITEM_EDIT, {75, (y) + 48, 155, (y) + 70}, "", NUMBER},       \
        {(a) + 6, DIALOG_ITEM_STATIC, {165, (y) + 50, 270, (y) + 70}, lowMargin, 0},  \
        {(a) + 7, DIALOG_ITEM_EDIT, {270, (y) + 48, 345, (y) + 70}, "", NUMBER},      \
        {(a) + 8, DIALOG_ITEM_STATIC, {355, (y) + 50, 455, (y) + 70}, highMargin, 0}, \
    {                                                                                 \
        (a) + 9, DIALOG_ITEM_EDIT, {455, (y) + 48, 530, (y) + 70}, "", NUMBER         \
    }

// ORIGIN_AXIS takes ten consecutive ids from its first argument. IDC_ORIGIN_AXIS_X, _Y and _Z must
// therefore be at least ten apart, or ids would repeat within this dialog. Axes start at y 8, 96
// and 184, which gives 80-unit boxes with 8 units between. The tail at 276 with r 540 puts the
// buttons at 410 to 436, under the 550 × 446 size, for 3 × 10 + 11 = 41 items.
const DialogItemTemplate kOriginItems[] = {
    ORIGIN_AXIS(IDC_ORIGIN_AXIS_X, 8, "X位置と幅", "左", "中心", "右", "幅:", "左余白:", "右余白:"),
    ORIGIN_AXIS(IDC_ORIGIN_AXIS_Y, 96, "Y位置と幅", "手前", "中心", "奥", "幅:", "手前余白:", "奥余白:"),
    ORIGIN_AXIS(IDC_ORIGIN_AXIS_Z, 184, "Z位置と高さ", "下", "中心", "上", "高さ:", "下余白:", "上余白:"),
    WORK_DEFINITION_TAIL(276, 540, "XY最小,Z最大"),
};

// A coordinate radio set and base point edits IDC_CYLINDER_BASE_X to + 2, then an axis radio set,
// then the length and two diameters. The tail starts at 178, below the length row that ends at
// 166. The buttons therefore sit at 312 to 338, within the height of 348, for 19 + 11 = 30 items.
const DialogItemTemplate kCylinderItems[] = {
    {IDC_MACHINE_COORDINATES, DIALOG_ITEM_RADIO, {20, 10, 200, 30}, "機械座標系", GROUP},
    {IDC_WORK_COORDINATES, DIALOG_ITEM_RADIO, {210, 10, 400, 30}, "ワーク座標系", 0},
    {IDC_CYLINDER_BASE_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 36, 470, 86}, "基準点", 0},
    {1362, DIALOG_ITEM_STATIC, {20, 58, 45, 78}, "X :", 0},
    {IDC_CYLINDER_BASE_X, DIALOG_ITEM_EDIT, {45, 56, 145, 78}, "", NUMBER},
    {1368, DIALOG_ITEM_STATIC, {160, 58, 185, 78}, "Y :", 0},
    {IDC_CYLINDER_BASE_X + 1, DIALOG_ITEM_EDIT, {185, 56, 285, 78}, "", NUMBER},
    {1369, DIALOG_ITEM_STATIC, {300, 58, 325, 78}, "Z :", 0},
    {IDC_CYLINDER_BASE_X + 2, DIALOG_ITEM_EDIT, {325, 56, 425, 78}, "", NUMBER},
    {IDC_CYLINDER_DIRECTION_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 90, 470, 138}, "方向", 0},
    {IDC_CYLINDER_AXIS_X, DIALOG_ITEM_RADIO, {20, 112, 80, 132}, "X", GROUP},
    {IDC_CYLINDER_AXIS_Y, DIALOG_ITEM_RADIO, {90, 112, 150, 132}, "Y", 0},
    {IDC_CYLINDER_AXIS_Z, DIALOG_ITEM_RADIO, {160, 112, 220, 132}, "Z", 0},
    {IDC_CYLINDER_LENGTH_LABEL, DIALOG_ITEM_STATIC, {20, 146, 80, 166}, "長さ :", 0},
    {IDC_CYLINDER_LENGTH, DIALOG_ITEM_EDIT, {80, 144, 160, 166}, "", NUMBER},
    {IDC_CYLINDER_OUTER_LABEL, DIALOG_ITEM_STATIC, {170, 146, 228, 166}, "外径 :", 0},
    {IDC_CYLINDER_OUTER, DIALOG_ITEM_EDIT, {228, 144, 308, 166}, "", NUMBER},
    {IDC_CYLINDER_INNER_LABEL, DIALOG_ITEM_STATIC, {318, 146, 376, 166}, "内径 :", 0},
    {IDC_CYLINDER_INNER, DIALOG_ITEM_EDIT, {376, 144, 456, 166}, "", NUMBER},
    WORK_DEFINITION_TAIL(178, 470, "XY最小,Z最大(旧仕様)"),
};

// --- Work edits ----------------------------------------------------------------------------------

const DialogItemTemplate kOffsetItems[] = {
    {IDC_OFFSET_DIRECTION_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 8, 330, 58}, "オフセット方向", 0},
    {IDC_OFFSET_NORMAL, DIALOG_ITEM_RADIO, {20, 28, 120, 48}, "法線方向(&N)", GROUP},
    {IDC_OFFSET_Z, DIALOG_ITEM_RADIO, {125, 28, 220, 48}, "Z軸方向(&Z)", 0},
    {IDC_OFFSET_HORIZON, DIALOG_ITEM_RADIO, {225, 28, 325, 48}, "水平方向(&H)", 0},
    {IDC_OFFSET_VALUE_LABEL, DIALOG_ITEM_STATIC, {20, 70, 120, 90}, "オフセット量:", 0},
    {IDC_OFFSET_VALUE, DIALOG_ITEM_EDIT, {120, 68, 210, 90}, "", NUMBER},
    {IDC_OFFSET_NOTE, DIALOG_ITEM_STATIC, {20, 98, 330, 118}, "（※ロジック調整中）", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {140, 126, 230, 152}, "実行(&G)", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {240, 126, 330, 152}, "&CANCEL", 0},
};

// Two radio sets: the coordinate system, then the axis with ids IDC_ROTATE_AXIS_X to + 2. The
// coordinate radios here use IDC_ROTATE_MACHINE and IDC_ROTATE_WORK, not the
// IDC_MACHINE_COORDINATES pair that the move and cut dialogs share.
const DialogItemTemplate kRotateItems[] = {
    {IDC_ROTATE_MACHINE, DIALOG_ITEM_RADIO, {20, 10, 170, 30}, "機械座標系", GROUP},
    {IDC_ROTATE_WORK, DIALOG_ITEM_RADIO, {180, 10, 350, 30}, "ワーク座標系", 0},
    {IDC_ROTATE_AXIS_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 36, 350, 84}, "軸指定(&A)", 0},
    {IDC_ROTATE_AXIS_X, DIALOG_ITEM_RADIO, {20, 56, 100, 76}, "X軸", GROUP},
    {IDC_ROTATE_AXIS_X + 1, DIALOG_ITEM_RADIO, {110, 56, 190, 76}, "Y軸", 0},
    {IDC_ROTATE_AXIS_X + 2, DIALOG_ITEM_RADIO, {200, 56, 280, 76}, "Z軸", 0},
    {IDC_ROTATE_ANGLE_LABEL, DIALOG_ITEM_STATIC, {20, 96, 110, 116}, "振り角(&D)：", 0},
    {IDC_ROTATE_ANGLE, DIALOG_ITEM_EDIT, {110, 94, 200, 116}, "", NUMBER},
    {IDC_ROTATE_UNIT, DIALOG_ITEM_STATIC, {205, 96, 250, 116}, "度", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {160, 126, 250, 152}, "&OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {260, 126, 350, 152}, "&CANCEL", 0},
};

// A coordinate radio set, then three label and edit pairs for X, Y and Z. Their ids run
// IDC_MOVE_LABEL_X to + 2 and IDC_MOVE_X to + 2. The buttons end at 350, 156, inside 360 × 166.
const DialogItemTemplate kMoveItems[] = {
    {IDC_MACHINE_COORDINATES, DIALOG_ITEM_RADIO, {20, 10, 170, 30}, "機械座標系", GROUP},
    {IDC_WORK_COORDINATES, DIALOG_ITEM_RADIO, {180, 10, 350, 30}, "ワーク座標系", 0},
    {IDC_MOVE_LABEL_X, DIALOG_ITEM_STATIC, {20, 42, 120, 62}, "Ｘ軸移動量", 0},
    {IDC_MOVE_X, DIALOG_ITEM_EDIT, {120, 40, 210, 62}, "", NUMBER},
    {IDC_MOVE_LABEL_X + 1, DIALOG_ITEM_STATIC, {20, 70, 120, 90}, "Ｙ軸移動量", 0},
    {IDC_MOVE_X + 1, DIALOG_ITEM_EDIT, {120, 68, 210, 90}, "", NUMBER},
    {IDC_MOVE_LABEL_X + 2, DIALOG_ITEM_STATIC, {20, 98, 120, 118}, "Ｚ軸移動量", 0},
    {IDC_MOVE_X + 2, DIALOG_ITEM_EDIT, {120, 96, 210, 118}, "", NUMBER},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {160, 130, 250, 156}, "&OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {260, 130, 350, 156}, "&CANCEL", 0},
};

// The max row is listed before the min row, with -1 labels and one named edit per axis and bound.
// The check box and the buttons follow, ending at 460, 182 within 480 × 192.
const DialogItemTemplate kXyzCutItems[] = {
    {IDC_MACHINE_COORDINATES, DIALOG_ITEM_RADIO, {20, 10, 170, 30}, "機械座標系", GROUP},
    {IDC_WORK_COORDINATES, DIALOG_ITEM_RADIO, {180, 10, 350, 30}, "ワーク座標系", 0},
    {IDC_XYZ_CUT_NOTE,
     DIALOG_ITEM_STATIC,
     {20, 36, 470, 56},
     "本ダイアログ表示直後は、処理前の最大最小値が設定されています。",
     0},
    {-1, DIALOG_ITEM_STATIC, {20, 66, 70, 86}, "XMAX", 0},
    {IDC_XYZ_MAX_X, DIALOG_ITEM_EDIT, {70, 64, 160, 86}, "", NUMBER},
    {-1, DIALOG_ITEM_STATIC, {170, 66, 220, 86}, "YMAX", 0},
    {IDC_XYZ_MAX_Y, DIALOG_ITEM_EDIT, {220, 64, 310, 86}, "", NUMBER},
    {-1, DIALOG_ITEM_STATIC, {320, 66, 370, 86}, "ZMAX", 0},
    {IDC_XYZ_MAX_Z, DIALOG_ITEM_EDIT, {370, 64, 460, 86}, "", NUMBER},
    {-1, DIALOG_ITEM_STATIC, {20, 96, 70, 116}, "XMIN", 0},
    {IDC_XYZ_MIN_X, DIALOG_ITEM_EDIT, {70, 94, 160, 116}, "", NUMBER},
    {-1, DIALOG_ITEM_STATIC, {170, 96, 220, 116}, "YMIN", 0},
    {IDC_XYZ_MIN_Y, DIALOG_ITEM_EDIT, {220, 94, 310, 116}, "", NUMBER},
    {-1, DIALOG_ITEM_STATIC, {320, 96, 370, 116}, "ZMIN", 0},
    {IDC_XYZ_MIN_Z, DIALOG_ITEM_EDIT, {370, 94, 460, 116}, "", NUMBER},
    {IDC_XYZ_REMOVE_INSIDE, DIALOG_ITEM_CHECKBOX, {20, 126, 250, 146}, "指定範囲外を残す", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {270, 156, 360, 182}, "&OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {370, 156, 460, 182}, "&CANCEL", 0},
};

// Twelve templates, each given as id, caption, width, height, items, count and 0.
// DIALOG_ITEM_COUNT takes each array's element count, so counts follow when items change. The
// sizes do not follow automatically: the origin dialog's height of 446 covers buttons ending at
// 436, and it must grow if rows are added.
const DialogTemplate kTemplates[] = {
    // Work save, state and painting.
    {DIALOG_WORK_STATE, "削除/無効化/有効化", 310, 160, kWorkStateItems, DIALOG_ITEM_COUNT(kWorkStateItems), 0},
    {DIALOG_CLEAR_PEN_COLOURS, "ペンの色をはがす", 380, 280, kClearPenItems, DIALOG_ITEM_COUNT(kClearPenItems), 0},
    {DIALOG_DIFFERENCE_PAINT, "差分塗り", 380, 260, kDifferencePaintItems, DIALOG_ITEM_COUNT(kDifferencePaintItems), 0},
    // Pitch, definitions and edits.
    {DIALOG_PITCH, "ピッチの設定", 530, 206, kPitchItems, DIALOG_ITEM_COUNT(kPitchItems), 0},
    {DIALOG_OPTIONAL_BLOCK_SKIP, "オプショナルブロックスキップ", 270, 176, kBlockSkipItems,
     DIALOG_ITEM_COUNT(kBlockSkipItems), 0},
    {DIALOG_TWO_POINT_WORK, "2点指示による被切削材の定義", 480, 310, kTwoPointItems, DIALOG_ITEM_COUNT(kTwoPointItems),
     0},
    {DIALOG_ORIGIN_WORK, "ワーク座標原点基準による被切削材定義", 550, 446, kOriginItems,
     DIALOG_ITEM_COUNT(kOriginItems), 0},
    {DIALOG_CYLINDER_WORK, "円柱形状をした被切削材の定義", 480, 348, kCylinderItems, DIALOG_ITEM_COUNT(kCylinderItems),
     0},
    {DIALOG_OFFSET_WORK, "ワークのオフセット", 340, 162, kOffsetItems, DIALOG_ITEM_COUNT(kOffsetItems), 0},
    {DIALOG_ROTATE_WORK, "回転", 360, 162, kRotateItems, DIALOG_ITEM_COUNT(kRotateItems), 0},
    {DIALOG_MOVE_WORK, "移動", 360, 166, kMoveItems, DIALOG_ITEM_COUNT(kMoveItems), 0},
    {DIALOG_XYZ_CUT, "XYZ値カット", 480, 192, kXyzCutItems, DIALOG_ITEM_COUNT(kXyzCutItems), 0},
};

}  // namespace

// Returns the static array and its count, 12. Nothing here is built at run time, so the pointer is
// valid before any call.
DialogTemplateGroup WorkCommandDialogTemplates() { return {kTemplates, DIALOG_ITEM_COUNT(kTemplates)}; }
