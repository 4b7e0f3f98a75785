// Template and control ids of the pitch and optional block skip dialogs, the work definition dialogs
// (two points, origin box, cylinder) and the work edit dialogs (offset, rotation, shift, XYZ cut).
#pragma once

enum WorkEditDialogTemplate {
    DIALOG_PITCH = 139,
    DIALOG_OPTIONAL_BLOCK_SKIP = 236,
    DIALOG_TWO_POINT_WORK = 148,
    DIALOG_ORIGIN_WORK = 286,
    DIALOG_CYLINDER_WORK = 278,
    DIALOG_OFFSET_WORK = 201,
    DIALOG_ROTATE_WORK = 280,
    DIALOG_MOVE_WORK = 224,
    DIALOG_XYZ_CUT = 216,
};

// The pitch dialog (139); field 140 and label 1236 are shared with the definition dialogs.
enum PitchDialogControl {
    IDC_WORK_PITCH_LABEL = 1236,
    IDC_WORK_PITCH = 140,
    IDC_AUTO_WORK_PITCH = 1171,
    IDC_AUTO_PITCH_CELLS_LABEL = 1238,
    IDC_AUTO_PITCH_CELLS = 1172,
    IDC_AUTO_PITCH_UNDER = 1240,
    IDC_MINIMUM_PITCH_LABEL = 1241,
    IDC_MINIMUM_PITCH = 142,
    IDC_MOVE_PITCH_LABEL = 1237,
    IDC_MOVE_PITCH = 141,
    IDC_AUTO_MOVE_PITCH = 1173,
    IDC_MOVE_PITCH_RATIO_LABEL = 1239,
    IDC_MOVE_PITCH_RATIO = 1174,
    IDC_WORK_PITCH_MARK = 1175,
    IDC_MOVE_PITCH_MARK = 1176,
};

// The optional block skip dialog (236): check box 1168 + n switches level n (1 to 9).
enum { IDC_BLOCK_SKIP_BASE = 1168 };

// Controls the three definition dialogs share.
enum WorkDefinitionControl {
    IDC_MACHINE_COORDINATES = 1423,
    IDC_WORK_COORDINATES = 1424,
    IDC_PITCH_DETAIL = 1358,
    IDC_CONTROL_POINT_GROUP = 1241,
    IDC_NEW_POINT_BOX_TOP = 1242,
    IDC_NEW_POINT_CURRENT = 1243,
    IDC_NEW_POINT_SPECIFY = 1244,
    IDC_CONTROL_POINT_BUTTON = 1245,
    IDC_SPECIFIED_POINT_TEXT = 1246,
};

// Dialog 148: the corner fields X, Y, Z minimum (142 to 144) and maximum (145 to 147).
enum TwoPointWorkControl {
    IDC_TWO_POINT_GROUP = 1431,
    IDC_MIN_CORNER_X = 142,
    IDC_MAX_CORNER_X = 145,
    IDC_MIN_LABEL_X = 1186,
    IDC_MAX_LABEL_X = 1183,
};

// Dialog 278.
enum CylinderWorkControl {
    IDC_CYLINDER_BASE_GROUP = 1367,
    IDC_CYLINDER_BASE_X = 1370,  // Y 1371, Z 1372
    IDC_CYLINDER_DIRECTION_GROUP = 1373,
    IDC_CYLINDER_AXIS_X = 1374,
    IDC_CYLINDER_AXIS_Y = 1376,
    IDC_CYLINDER_AXIS_Z = 1378,
    IDC_CYLINDER_LENGTH_LABEL = 1366,
    IDC_CYLINDER_LENGTH = 1381,
    IDC_CYLINDER_OUTER_LABEL = 1365,
    IDC_CYLINDER_OUTER = 1382,
    IDC_CYLINDER_INNER_LABEL = 1375,
    IDC_CYLINDER_INNER = 1384,
};

// Dialog 286: per axis a group box, three reference buttons, then label and field of the size, the low
// margin and the high margin; X starts at 1459, Y at 1469, Z at 1479.
enum { IDC_ORIGIN_AXIS_X = 1459, IDC_ORIGIN_AXIS_Y = 1469, IDC_ORIGIN_AXIS_Z = 1479 };
// Offsets from an axis's first id.
enum OriginWorkAxisControl {
    ORIGIN_GROUP = 0,
    ORIGIN_REFERENCE_LOW = 1,
    ORIGIN_REFERENCE_CENTRE = 2,
    ORIGIN_REFERENCE_HIGH = 3,
    ORIGIN_SIZE_LABEL = 4,
    ORIGIN_SIZE = 5,
    ORIGIN_LOW_MARGIN_LABEL = 6,
    ORIGIN_LOW_MARGIN = 7,
    ORIGIN_HIGH_MARGIN_LABEL = 8,
    ORIGIN_HIGH_MARGIN = 9,
};

// Dialog 201.
enum OffsetWorkControl {
    IDC_OFFSET_DIRECTION_GROUP = 203,
    IDC_OFFSET_NORMAL = 204,
    IDC_OFFSET_Z = 205,
    IDC_OFFSET_HORIZON = 207,
    IDC_OFFSET_VALUE_LABEL = 1230,
    IDC_OFFSET_VALUE = 206,
    IDC_OFFSET_NOTE = 1443,
};

// Dialog 280.
enum RotateWorkControl {
    IDC_ROTATE_MACHINE = 1400,
    IDC_ROTATE_WORK = 1399,
    IDC_ROTATE_AXIS_GROUP = 1209,
    IDC_ROTATE_AXIS_X = 1141,  // Y 1142, Z 1143
    IDC_ROTATE_ANGLE_LABEL = 1211,
    IDC_ROTATE_ANGLE = 1148,
    IDC_ROTATE_UNIT = 1212,
};

// Dialog 224.
enum MoveWorkControl {
    IDC_MOVE_LABEL_X = 1224,  // Y 1225, Z 1226
    IDC_MOVE_X = 1045,        // Y 1046, Z 1047
};

// Dialog 216.
enum XyzCutControl {
    IDC_XYZ_CUT_NOTE = 1444,
    IDC_XYZ_MAX_X = 1016,
    IDC_XYZ_MAX_Y = 1018,
    IDC_XYZ_MAX_Z = 1019,
    IDC_XYZ_MIN_X = 1015,
    IDC_XYZ_MIN_Y = 1017,
    IDC_XYZ_MIN_Z = 1020,
    IDC_XYZ_REMOVE_INSIDE = 1524,
};
