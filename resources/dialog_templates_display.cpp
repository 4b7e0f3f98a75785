// Templates of the colour, display, start-up state and movie dialogs.
#include "resources/dialog_template_groups.h"

#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_movie.h"

namespace {

// Set on the first radio of each set and on no other item. In kDisplayItems each group box holds
// three radios whose ids are not consecutive, such as 1390, 1393 and 1394 for the first box and
// 1391, 1396 and 1398 for the third. Each set is therefore delimited by this flag, at 1390, 1403,
// 1391 and 1392, rather than by id order; a static label and a slider follow each set.
const unsigned GROUP = DIALOG_ITEM_GROUP_START;
// Every swatch in kColourItems is an empty-captioned static with this flag, placed left of the
// button of the same colour entry. Swatch and button ids follow no fixed offset (pen 1: button
// 1020, swatch 1030; pen 4: 1047 and 1040; pen 8: 1068 and 1069), so each pair is written out. For
// pens 1 to 15 the buttons and swatches carry the same ids as kClearPenCheckIds and
// kClearPenSwatchIds of dialog 219, at index pen - 1, so the two dialogs share that numbering.
const unsigned SWATCH = DIALOG_ITEM_NOTIFY;  // a colour swatch reports clicks

// The colour dialog: a swatch and its button for every colour entry, the two pen-colour modes.
const DialogItemTemplate kColourItems[] = {
    {1027, DIALOG_ITEM_STATIC, {10, 10, 50, 34}, "", SWATCH},
    {1023, DIALOG_ITEM_BUTTON, {55, 10, 195, 34}, "<- ワーク(&W)", 0},
    {1030, DIALOG_ITEM_STATIC, {10, 40, 50, 64}, "", SWATCH},
    {1020, DIALOG_ITEM_BUTTON, {55, 40, 195, 64}, "<- ペン1(&1)", 0},
    {1031, DIALOG_ITEM_STATIC, {10, 70, 50, 94}, "", SWATCH},
    {1021, DIALOG_ITEM_BUTTON, {55, 70, 195, 94}, "<- ペン2(&2)", 0},
    {1032, DIALOG_ITEM_STATIC, {10, 100, 50, 124}, "", SWATCH},
    {1022, DIALOG_ITEM_BUTTON, {55, 100, 195, 124}, "<- ペン3(&3)", 0},
    {1040, DIALOG_ITEM_STATIC, {10, 130, 50, 154}, "", SWATCH},
    {1047, DIALOG_ITEM_BUTTON, {55, 130, 195, 154}, "<- ペン4(&4)", 0},
    {1041, DIALOG_ITEM_STATIC, {10, 160, 50, 184}, "", SWATCH},
    {1044, DIALOG_ITEM_BUTTON, {55, 160, 195, 184}, "<- ペン5(&5)", 0},
    {1042, DIALOG_ITEM_STATIC, {10, 190, 50, 214}, "", SWATCH},
    {1045, DIALOG_ITEM_BUTTON, {55, 190, 195, 214}, "<- ペン6(&6)", 0},
    {1043, DIALOG_ITEM_STATIC, {10, 220, 50, 244}, "", SWATCH},
    {1046, DIALOG_ITEM_BUTTON, {55, 220, 195, 244}, "<- ペン7(&7)", 0},
    {1069, DIALOG_ITEM_STATIC, {10, 250, 50, 274}, "", SWATCH},
    {1068, DIALOG_ITEM_BUTTON, {55, 250, 195, 274}, "<- ペン8(&8)", 0},
    {1071, DIALOG_ITEM_STATIC, {205, 10, 245, 34}, "", SWATCH},
    {1070, DIALOG_ITEM_BUTTON, {250, 10, 390, 34}, "<- ペン9(&9)", 0},
    {1073, DIALOG_ITEM_STATIC, {205, 40, 245, 64}, "", SWATCH},
    {1072, DIALOG_ITEM_BUTTON, {250, 40, 390, 64}, "<- ペン10", 0},
    {1075, DIALOG_ITEM_STATIC, {205, 70, 245, 94}, "", SWATCH},
    {1074, DIALOG_ITEM_BUTTON, {250, 70, 390, 94}, "<- ペン11", 0},
    {1077, DIALOG_ITEM_STATIC, {205, 100, 245, 124}, "", SWATCH},
    {1076, DIALOG_ITEM_BUTTON, {250, 100, 390, 124}, "<- ペン12", 0},
    {1079, DIALOG_ITEM_STATIC, {205, 130, 245, 154}, "", SWATCH},
    {1078, DIALOG_ITEM_BUTTON, {250, 130, 390, 154}, "<- ペン13", 0},
    {1081, DIALOG_ITEM_STATIC, {205, 160, 245, 184}, "", SWATCH},
    {1080, DIALOG_ITEM_BUTTON, {250, 160, 390, 184}, "<- ペン14", 0},
    {1085, DIALOG_ITEM_STATIC, {205, 190, 245, 214}, "", SWATCH},
    {1084, DIALOG_ITEM_BUTTON, {250, 190, 390, 214}, "<- ペン15", 0},
    {1029, DIALOG_ITEM_STATIC, {205, 220, 245, 244}, "", SWATCH},
    {1025, DIALOG_ITEM_BUTTON, {250, 220, 390, 244}, "<- ペンキ(&P)", 0},
    {1087, DIALOG_ITEM_STATIC, {205, 250, 245, 274}, "", SWATCH},
    {1086, DIALOG_ITEM_BUTTON, {250, 250, 390, 274}, "<- ベース", 0},
    {1059, DIALOG_ITEM_STATIC, {400, 10, 440, 34}, "", SWATCH},
    {1061, DIALOG_ITEM_BUTTON, {445, 10, 585, 34}, "<- 刃先軌跡(&I)", 0},
    {1062, DIALOG_ITEM_STATIC, {400, 40, 440, 64}, "", SWATCH},
    {1063, DIALOG_ITEM_BUTTON, {445, 40, 585, 64}, "<- 刃先軌跡2(&J)", 0},
    {1066, DIALOG_ITEM_STATIC, {400, 70, 440, 94}, "", SWATCH},
    {1067, DIALOG_ITEM_BUTTON, {445, 70, 585, 94}, "<- 補助線(&C)", 0},
    {1048, DIALOG_ITEM_STATIC, {400, 100, 440, 124}, "", SWATCH},
    {1049, DIALOG_ITEM_BUTTON, {445, 100, 585, 124}, "<- 工具先端(&T)", 0},
    {1052, DIALOG_ITEM_STATIC, {400, 130, 440, 154}, "", SWATCH},
    {1053, DIALOG_ITEM_BUTTON, {445, 130, 585, 154}, "<- 工具側面(&S)", 0},
    {1050, DIALOG_ITEM_STATIC, {400, 160, 440, 184}, "", SWATCH},
    {1051, DIALOG_ITEM_BUTTON, {445, 160, 585, 184}, "<- ホルダ(&H)", 0},
    {1112, DIALOG_ITEM_STATIC, {400, 190, 440, 214}, "", SWATCH},
    {1106, DIALOG_ITEM_BUTTON, {445, 190, 585, 214}, "<- ヘッド(1軸)", 0},
    {1108, DIALOG_ITEM_STATIC, {400, 220, 440, 244}, "", SWATCH},
    {1109, DIALOG_ITEM_BUTTON, {445, 220, 585, 244}, "<- ヘッド(2軸)", 0},
    {1105, DIALOG_ITEM_STATIC, {400, 250, 440, 274}, "", SWATCH},
    {1104, DIALOG_ITEM_BUTTON, {445, 250, 585, 274}, "<- ヘッド", 0},
    {1090, DIALOG_ITEM_STATIC, {595, 10, 635, 34}, "", SWATCH},
    {1091, DIALOG_ITEM_BUTTON, {640, 10, 780, 34}, "<- ヘッド1", 0},
    {1092, DIALOG_ITEM_STATIC, {595, 40, 635, 64}, "", SWATCH},
    {1093, DIALOG_ITEM_BUTTON, {640, 40, 780, 64}, "<- ヘッド2", 0},
    {1111, DIALOG_ITEM_STATIC, {595, 70, 635, 94}, "", SWATCH},
    {1110, DIALOG_ITEM_BUTTON, {640, 70, 780, 94}, "<- テーブル(1軸)", 0},
    {1103, DIALOG_ITEM_STATIC, {595, 100, 635, 124}, "", SWATCH},
    {1102, DIALOG_ITEM_BUTTON, {640, 100, 780, 124}, "<- テーブル", 0},
    {1094, DIALOG_ITEM_STATIC, {595, 130, 635, 154}, "", SWATCH},
    {1095, DIALOG_ITEM_BUTTON, {640, 130, 780, 154}, "<- テーブル1", 0},
    {1096, DIALOG_ITEM_STATIC, {595, 160, 635, 184}, "", SWATCH},
    {1097, DIALOG_ITEM_BUTTON, {640, 160, 780, 184}, "<- テーブル2", 0},
    {1100, DIALOG_ITEM_STATIC, {595, 190, 635, 214}, "", SWATCH},
    {1098, DIALOG_ITEM_BUTTON, {640, 190, 780, 214}, "<- バイス", 0},
    {1101, DIALOG_ITEM_STATIC, {595, 220, 635, 244}, "", SWATCH},
    {1099, DIALOG_ITEM_BUTTON, {640, 220, 780, 244}, "<- ベーシック", 0},
    {1033, DIALOG_ITEM_STATIC, {595, 250, 635, 274}, "", SWATCH},
    {1026, DIALOG_ITEM_BUTTON, {640, 250, 780, 274}, "<- 背景(&B)", 0},
    {1413, DIALOG_ITEM_CHECKBOX, {10, 285, 300, 305}, "刃先軌跡 -> ペン色", 0},
    {1414, DIALOG_ITEM_CHECKBOX, {10, 310, 300, 330}, "工具先端 -> ペン色", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {500, 300, 620, 330}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {640, 300, 770, 330}, "&CANCEL", 0},
};

// On, off or semitransparent for the work, the basic model, the tool and the machine.
const DialogItemTemplate kDisplayItems[] = {
    {1389, DIALOG_ITEM_GROUP_BOX, {10, 8, 470, 88}, "ワーク  (常時 A キー)", 0},
    {1390, DIALOG_ITEM_RADIO, {20, 28, 100, 48}, "表示", GROUP},
    {1393, DIALOG_ITEM_RADIO, {110, 28, 190, 48}, "非表示", 0},
    {1394, DIALOG_ITEM_RADIO, {200, 28, 300, 48}, "半透明", 0},
    {1449, DIALOG_ITEM_STATIC, {310, 28, 460, 48}, "高   透明度   低", 0},
    {1395, DIALOG_ITEM_SLIDER, {310, 52, 460, 80}, "", 0},
    {1402, DIALOG_ITEM_GROUP_BOX, {10, 96, 470, 176}, "ベースワーク  (常時 ^ キー)", 0},
    {1403, DIALOG_ITEM_RADIO, {20, 116, 100, 136}, "表示", GROUP},
    {1404, DIALOG_ITEM_RADIO, {110, 116, 190, 136}, "非表示", 0},
    {1405, DIALOG_ITEM_RADIO, {200, 116, 300, 136}, "半透明", 0},
    {1450, DIALOG_ITEM_STATIC, {310, 116, 460, 136}, "高   透明度   低", 0},
    {1406, DIALOG_ITEM_SLIDER, {310, 140, 460, 168}, "", 0},
    {1388, DIALOG_ITEM_GROUP_BOX, {10, 184, 470, 264}, "工具  (常時 T キー)", 0},
    {1391, DIALOG_ITEM_RADIO, {20, 204, 100, 224}, "表示", GROUP},
    {1396, DIALOG_ITEM_RADIO, {110, 204, 190, 224}, "非表示", 0},
    {1398, DIALOG_ITEM_RADIO, {200, 204, 300, 224}, "半透明", 0},
    {1451, DIALOG_ITEM_STATIC, {310, 204, 460, 224}, "高   透明度   低", 0},
    {1399, DIALOG_ITEM_SLIDER, {310, 228, 460, 256}, "", 0},
    {1387, DIALOG_ITEM_GROUP_BOX, {10, 272, 470, 352}, "機械  (常時 Q キー)", 0},
    {1392, DIALOG_ITEM_RADIO, {20, 292, 100, 312}, "表示", GROUP},
    {1397, DIALOG_ITEM_RADIO, {110, 292, 190, 312}, "非表示", 0},
    {1400, DIALOG_ITEM_RADIO, {200, 292, 300, 312}, "半透明", 0},
    {1452, DIALOG_ITEM_STATIC, {310, 292, 460, 312}, "高   透明度   低", 0},
    {1401, DIALOG_ITEM_SLIDER, {310, 316, 460, 344}, "", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {220, 364, 340, 394}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {350, 364, 470, 394}, "&CANCEL", 0},
};

// What the next start restores and which colour groups are written at exit.
const DialogItemTemplate kStartupStateItems[] = {
    {1200, DIALOG_ITEM_GROUP_BOX, {10, 8, 250, 118}, "ウィンドウ", 0},
    {209, DIALOG_ITEM_CHECKBOX, {20, 28, 240, 48}, "位置とサイズ", 0},
    {210, DIALOG_ITEM_CHECKBOX, {20, 58, 240, 78}, "コマンドメニュー", 0},
    {213, DIALOG_ITEM_CHECKBOX, {20, 88, 240, 108}, "工具ダイアログ", 0},
    {1201, DIALOG_ITEM_GROUP_BOX, {260, 8, 500, 178}, "色の保存", 0},
    {211, DIALOG_ITEM_CHECKBOX, {270, 28, 490, 48}, "ワーク色", 0},
    {214, DIALOG_ITEM_CHECKBOX, {270, 58, 490, 78}, "工具色", 0},
    {216, DIALOG_ITEM_CHECKBOX, {270, 88, 490, 108}, "機械色", 0},
    {215, DIALOG_ITEM_CHECKBOX, {270, 118, 490, 138}, "線の色", 0},
    {212, DIALOG_ITEM_CHECKBOX, {270, 148, 490, 168}, "背景", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {250, 190, 370, 220}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {380, 190, 500, 220}, "&CANCEL", 0},
};

// All ids come from dialog_ids_movie.h. Each group box holds two rows of two check boxes, except
// that the name box puts the file-name static above its row. That static is the only item in this
// file with DIALOG_ITEM_NO_PREFIX, and the template gives it no text.
const DialogItemTemplate kMovieSettingsItems[] = {
    {IDC_MOVIE_TIMING_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 8, 330, 86}, "1コマのタイミング", 0},
    {IDC_MOVIE_TOOL_CHANGE, DIALOG_ITEM_CHECKBOX, {25, 28, 170, 48}, "工具交換", 0},
    {IDC_MOVIE_AXIS_CHANGE, DIALOG_ITEM_CHECKBOX, {175, 28, 320, 48}, "軸方向変化", 0},
    {IDC_MOVIE_EACH_BLOCK, DIALOG_ITEM_CHECKBOX, {25, 56, 170, 76}, "1ブロック", 0},
    {IDC_MOVIE_UPDATE, DIALOG_ITEM_CHECKBOX, {175, 56, 320, 76}, "描画更新", 0},
    {IDC_MOVIE_NAME_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 94, 330, 172}, "ファイル名", 0},
    {IDC_MOVIE_FILE_NAME, DIALOG_ITEM_STATIC, {25, 114, 320, 134}, "", DIALOG_ITEM_NO_PREFIX},
    {IDC_MOVIE_AUTO_NAME, DIALOG_ITEM_CHECKBOX, {25, 142, 170, 162}, "自動命名", 0},
    {IDC_MOVIE_KEEP_PANELS, DIALOG_ITEM_CHECKBOX, {175, 142, 320, 162}, "ダイアログ表示", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {130, 184, 225, 210}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {235, 184, 330, 210}, "&CANCEL", 0},
};

// Each entry gives the template id, its caption, two sizes, the item table with its count and a
// final 0. The sizes sit 10 beyond the items' right and bottom edges: display items reach 470 and
// 394 against 480 and 404, start-up 500 and 220 against 510 and 230, and movie 330 and 210 against
// 340 and 220. The colour template's width, 780, equals the right edge of its fourth column, since
// its four columns of nine swatch and button pairs start at x 10, 205, 400 and 595. Control ids
// repeat across templates, so an item is known only by its template and id together.
const DialogTemplate kDisplayTemplates[] = {
    {218, "色の設定", 780, 340, kColourItems, DIALOG_ITEM_COUNT(kColourItems), 0},
    {279, "表示 ON/OFF/半透明", 480, 404, kDisplayItems, DIALOG_ITEM_COUNT(kDisplayItems), 0},
    {207, "初期状態", 510, 230, kStartupStateItems, DIALOG_ITEM_COUNT(kStartupStateItems), 0},
    {DIALOG_MOVIE_SETTINGS, "動画保存設定(暫定仕様)", 340, 220, kMovieSettingsItems,
     DIALOG_ITEM_COUNT(kMovieSettingsItems), 0},
};

}  // namespace

// Returns the table with its count of 4. GetDialogTemplate searches this group fourth, after
// kTemplates and the work command and tool panel groups, so ids 218, 279, 207 and 284 are found
// here only if no earlier group has them.
DialogTemplateGroup DisplayDialogTemplates() { return {kDisplayTemplates, DIALOG_ITEM_COUNT(kDisplayTemplates)}; }
