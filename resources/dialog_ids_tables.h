// Template and control ids of the offset tables, control point, check settings, version dialog,
// command menu panel and the work origin note.
#pragma once

const int DIALOG_VERSION_INFO = 103;
const int DIALOG_CONTROL_POINT = 155;
const int DIALOG_ORIGIN_NOTE = 225;
const int DIALOG_COMMAND_MENU_PANEL = 226;
const int DIALOG_OFFSET_TABLE = 234;
const int DIALOG_WORK_COORDINATES = 263;
const int DIALOG_CUT_CHECK_SETTINGS = 272;
const int DIALOG_MACHINE_CHECK_SETTINGS = 287;

enum TableDialogControl {
    // Shared by the two tables.
    IDC_TABLE_TABS = 1070,
    IDC_MODIFY_CTL_FILE = 1131,
    // Offset table: rows r = 1 to 20.
    IDC_OFFSET_LABEL_0 = 1070,    // + r
    IDC_OFFSET_VALUE_0 = 1090,    // + r
    IDC_OFFSET_WEAR_0 = 1110,     // + r
    IDC_OFFSET_CAPTION_1 = 1194,  // offset and wear captions of the two columns: 1194 to 1197
    IDC_WEAR_CAPTION_1 = 1195,
    IDC_OFFSET_CAPTION_2 = 1196,
    IDC_WEAR_CAPTION_2 = 1197,
    // Work coordinate table: rows k = 1 to 10.
    IDC_WORK_SELECT_0 = 1522,  // + k: the row's selection box with its label
    IDC_WORK_SET_0 = 1279,     // + k: "Set"
    IDC_WORK_FIELD_1 = 1290,   // + 5 (k - 1) + axis
    IDC_EXTERNAL_X = 1340,     // X, Y, Z, rotary 1: 1340 to 1343; rotary 2: 1345
    IDC_EXTERNAL_R2 = 1345,
    IDC_AXIS_LETTER_X = 1189,  // the five axis letters: 1189 to 1193
    IDC_WORK_CAPTION_SELECTION = 1440,
    IDC_WORK_CAPTION_STYLUS = 1441,
    IDC_WORK_CAPTION_STATE = 1442,
    IDC_WORK_CAPTION_ORIGIN = 1443,
    // Control point dialog.
    IDC_CONTROL_POINT_X = 156,  // X, Y, Z, rotary 1, rotary 2: 156 to 160
    IDC_CONTROL_POINT_WORK = 1399,
    IDC_CONTROL_POINT_MACHINE = 1400,
    // Work origin note.
    IDC_NOTE_WORDING = 1049,
    IDC_NOTE_X = 1050,  // X, Y, Z: 1050 to 1052
    IDC_NOTE_HEAD = 1192,
    IDC_NOTE_TAIL = 1193,
    // Version dialog.
    IDC_VERSION_PRODUCT = 1088,
    IDC_VERSION_TEXT = 1177,
    IDC_VERSION_OS = 1089,
    IDC_VERSION_PHYSICAL_TOTAL = 1274,
    IDC_VERSION_PHYSICAL_FREE = 1275,
    IDC_VERSION_PAGE_TOTAL = 1276,
    IDC_VERSION_PAGE_FREE = 1277,
    IDC_VERSION_WINDOWS = 1278,
    IDC_VERSION_WORK_SIZE = 1279,
};
