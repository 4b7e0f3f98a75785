// The program's dialog templates as plain tables (like the menu's): each control with its id, kind,
// rectangle and Japanese caption. The English captions are set from code by each dialog's procedure.
#pragma once
#include "platform/ui/dialog.h"

const int DIALOG_STL_READ_SETTINGS = 282;  // how an STL file becomes the work
const int DIALOG_DMF_READ_SETTINGS = 288;  // the coordinates a ".DMF" or ".DME" is read in

// Controls of the read-settings dialogs (282 uses all of them, 288 the coordinate choice).
enum ReadSettingsControl {
    IDC_READ_COORDINATE_GROUP = 1456,
    IDC_READ_MACHINE_COORDINATES = 1423,
    IDC_READ_WORK_COORDINATES = 1424,
    IDC_STL_CHANGE_GROUP = 1457,
    IDC_STL_SCALE_X = 1425,         // check boxes X, Y, Z scale: 1425 to 1427
    IDC_STL_SCALE_FACTOR_X = 1428,  // edits of the factors: 1428 to 1430
    IDC_STL_SCALE_CENTRE_X = 1431,  // edits of the centres: 1431 to 1433
    IDC_STL_MIRROR_X = 1434,        // check boxes X, Y, Z mirror: 1434 to 1436
    IDC_STL_MIRROR_PLANE_X = 1437,  // edits of the planes: 1437 to 1439
    IDC_STL_LOGIC_GROUP = 1458,
    IDC_STL_LOGIC_STANDARD = 1397,
    IDC_STL_LOGIC_PLUS_Z = 1399,  // then -Z 1400, +X 1401, -X 1402, +Y 1403, -Y 1404
    IDC_STL_LOGIC_NOTE = 1443,
    IDC_STL_CENTRE_LABEL_X = 1470,  // the "centre" labels of the three scale rows: 1470 to 1472
};

// Template id, or null for an unknown id.
const DialogTemplate* GetDialogTemplate(int id);
