// Template and control ids of the work state dialog and the two painting dialogs.
#pragma once

const int DIALOG_WORK_STATE = 281;         // delete, disable or enable the work
const int DIALOG_CLEAR_PEN_COLOURS = 219;  // pens whose colour is stripped
const int DIALOG_DIFFERENCE_PAINT = 271;   // settings of the difference painting

enum WorkStateControl {
    IDC_WORK_STATE_DELETE = 1396,
    IDC_WORK_STATE_DISABLE = 1397,
    IDC_WORK_STATE_ENABLE = 1398,
    IDC_WORK_STATE_NOTE = 1444,
};

// Dialog 219: per pen 1 to 15 a check box and a colour swatch (kPenCheckIds / kPenSwatchIds of the
// painting commands), and the box that ticks them all.
enum ClearPenControl {
    IDC_CLEAR_PEN_ALL = 1024,
};

enum DifferencePaintControl {
    IDC_DIFF_AREA_GROUP = 1327,
    IDC_DIFF_PLUS = 1322,
    IDC_DIFF_MINUS = 1323,
    IDC_DIFF_MARGIN_LABEL = 1328,
    IDC_DIFF_MARGIN = 1324,
    IDC_DIFF_COLOUR_GROUP = 1330,
    IDC_DIFF_PAINT_COLOUR = 1359,
    IDC_DIFF_PEN = 1360,
    IDC_DIFF_PEN_NUMBER = 1361,
    IDC_DIFF_KEEP = 1419,
    IDC_DIFF_WIDTH_LABEL = 1421,
    IDC_DIFF_WIDTH = 1420,
};

// The check box and the swatch of pen 1 to 15 in dialog 219 (index pen - 1).
constexpr int kClearPenCheckIds[15] = {1020, 1021, 1022, 1047, 1044, 1045, 1046, 1068,
                                       1070, 1072, 1074, 1076, 1078, 1080, 1084};
constexpr int kClearPenSwatchIds[15] = {1030, 1031, 1032, 1040, 1041, 1042, 1043, 1069,
                                        1071, 1073, 1075, 1077, 1079, 1081, 1085};
