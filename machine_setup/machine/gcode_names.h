// Every G code the system tells apart, by name: the values g_LastGCode (modal_values.h),
// g_CannedCycleCode and g_DefinedCycleCode (nc/interpreter_state.h) hold and every comparison of them
// uses. The G word reader (ReadGWord, nc/gm_codes.cpp) records a code as follows:
// - a code with a decimal is folded into one number: G7.1 -> 107, G53.1 -> 531, G53.6 -> 536,
//   G68.2 -> 682, and in the default dialect G50.1 -> 501, G51.1 -> 511; G6.2, G10.9, G12.1, G13.1,
//   G43.4, G43.5, G54.1, G122.1 and G123.1 keep their whole part and the digit is tested apart;
// - OSP reads G274, G283 and G284 as G74, G83 and G84, and swaps G68 and G69 (OSP G68 drops a
//   rotation and is recorded as 69, OSP G69 sets one and is recorded as 68);
// - some blocks record the code they act as: a HEIDENHAIN L block G01, M91 / M92 G53, M128 G43,
//   M129 and TRAFOOF G49, PLANE SPATIAL, CYCLE800 and OSP G469 P1 G68.2, PLANE RESET, a CYCLE800
//   without a plane and OSP G468 G69.
// Dialects give some numbers their own meaning: a name with a dialect in it is that dialect's meaning
// of the number (OSP G53 ends the length offset where the default dialect's G53 takes machine
// coordinates), and the code that compares it says which dialect it applies in.
#pragma once

enum GCode {
    // Motion, plane and modes
    GCODE_RAPID = 0,                              // G00
    GCODE_LINEAR = 1,                             // G01
    GCODE_ARC_CW = 2,                             // G02
    GCODE_ARC_CCW = 3,                            // G03
    GCODE_DWELL = 4,                              // G04
    GCODE_NURBS = 6,                              // G06.2 (the digit is tested apart)
    GCODE_OFFSET_SETTING = 10,                    // G10 (MAZAK G10.9: turning mode by the X word)
    GCODE_POLAR_INTERPOLATION = 12,               // G12.1 (the digit is tested apart)
    GCODE_POLAR_INTERPOLATION_CANCEL = 13,        // G13.1 (the digit is tested apart)
    GCODE_PLANE_XY = 17,                          // G17
    GCODE_PLANE_ZX = 18,                          // G18
    GCODE_PLANE_YZ = 19,                          // G19
    GCODE_INCH_INPUT = 20,                        // G20
    GCODE_SIEMENS_INCH_INPUT = 70,                // SIEMENS G70 (elsewhere the first cycle code)
    GCODE_SIEMENS_INCH_INPUT_ALL = 700,           // SIEMENS G700: inch, feeds too
    GCODE_REFERENCE_CHECK = 27,                   // G27
    GCODE_REFERENCE_RETURN = 28,                  // G28
    GCODE_RETURN_FROM_REFERENCE = 29,             // G29
    GCODE_SECOND_REFERENCE_RETURN = 30,           // G30
    GCODE_CORNER_ARC = 39,                        // G39
    GCODE_COMPENSATION_CANCEL = 40,               // G40
    GCODE_COMPENSATION_LEFT = 41,                 // G41
    GCODE_COMPENSATION_RIGHT = 42,                // G42
    GCODE_LENGTH_OFFSET_PLUS = 43,                // G43 (and G43.4, G43.5: the digit is tested apart)
    GCODE_LENGTH_OFFSET_MINUS = 44,               // G44
    GCODE_LENGTH_OFFSET_CANCEL = 49,              // G49
    GCODE_SCALING_CANCEL = 50,                    // G50
    GCODE_SCALING = 51,                           // G51
    GCODE_LOCAL_COORDINATES = 52,                 // G52
    GCODE_MACHINE_COORDINATES = 53,               // G53
    GCODE_WORK_OFFSET_1 = 54,                     // G54 (and G54.1: the extended entries)
    GCODE_LENGTH_OFFSET_ON = 56,                  // G56 of OSP and HEIDENHAIN (elsewhere work offset 3)
    GCODE_WORK_OFFSET_6 = 59,                     // G59: G54 to G59 select entries 1 to 6
    GCODE_MACRO_CALL = 65,                        // G65
    GCODE_MACRO_MODAL_CALL = 66,                  // G66
    GCODE_MACRO_MODAL_CANCEL = 67,                // G67: G65 to G67 end the scan of the block
    GCODE_ROTATION = 68,                          // G68 (OSP G69)
    GCODE_ROTATION_CANCEL = 69,                   // G69 (OSP G68: the last rotation dropped)
    GCODE_ABSOLUTE = 90,                          // G90
    GCODE_INCREMENTAL = 91,                       // G91
    GCODE_COORDINATE_SETTING = 92,                // G92
    GCODE_INVERSE_TIME_FEED = 93,                 // G93: F is the inverse of the block's time (1/min)
    GCODE_FEED_PER_MINUTE = 94,                   // G94: F in mm/min
    GCODE_FEED_PER_REVOLUTION = 95,               // G95: F in mm per spindle revolution
    GCODE_RETURN_TO_INITIAL_LEVEL = 98,           // G98
    GCODE_RETURN_TO_R_LEVEL = 99,                 // G99
    GCODE_CYLINDRICAL_INTERPOLATION = 107,        // G107, and G7.1 folded
    GCODE_NURBS_Q = 132,                          // G132 outside OSP: NURBS with Q as the knot letter
    GCODE_ROTARY_FOLLOW = 254,                    // G254: rotary-following coordinates at the rotary angles
    GCODE_ROTARY_FOLLOW_CANCEL = 255,             // G255
    GCODE_MIRROR_CANCEL = 501,                    // G50.1 folded (default dialect)
    GCODE_MIRROR = 511,                           // G51.1 folded (default dialect)
    GCODE_TOOL_AXIS_CONTROL = 531,                // G53.1 folded: the tool turns to the tilted plane's axis
    GCODE_TOOL_AXIS_CONTROL_TIP_KEPT = 536,       // G53.6 folded: the same with the tool tip kept
    GCODE_TILTED_PLANE = 682,                     // G68.2 folded: the tilted working plane
    GCODE_ROTATE_WORK_OFFSETS_WITH_TABLE = 8110,  // G8110: its block moves nothing
    // The codes above 500 whose block reads the axis words as the code's own values (G50.1 to G99.9
    // folded, and for X and Y also the four-digit codes)
    GCODE_FOLDED_HIGH_FIRST = 501,  // G50.1
    GCODE_FOLDED_HIGH_LAST = 999,   // G99.9

    // Canned cycles, G70 to G89 (g_CannedCycleCode; GCODE_CYCLE_CANCEL there: no cycle active)
    GCODE_CYCLE_FIRST = 70,              // G70
    GCODE_HIGH_SPEED_PECK = 73,          // G73
    GCODE_LEFT_TAPPING = 74,             // G74
    GCODE_FINE_BORING = 76,              // G76
    GCODE_CYCLE_CANCEL = 80,             // G80
    GCODE_DRILLING = 81,                 // G81
    GCODE_DRILLING_DWELL = 82,           // G82
    GCODE_DEEP_HOLE_PECK = 83,           // G83
    GCODE_TAPPING = 84,                  // G84
    GCODE_BORING_SPINDLE_STOP = 86,      // G86
    GCODE_BACK_BORING = 87,              // G87
    GCODE_BORING_DWELL_MANUAL_OUT = 88,  // G88
    GCODE_BORING_DWELL = 89,             // G89
    GCODE_CYCLE_LAST = 89,               // G89

    // OSP
    GCODE_OSP_LOCAL_ROTATION_CANCEL = 10,       // OSP G10
    GCODE_OSP_LOCAL_ROTATION = 11,              // OSP G11: local shift and rotation in the plane
    GCODE_OSP_WORK_OFFSET_APPLY = 15,           // OSP G15: H selects the work offset and applies it
    GCODE_OSP_WORK_OFFSET_SELECT = 16,          // OSP G16: H selects the work offset
    GCODE_OSP_LENGTH_OFFSET_CANCEL = 53,        // OSP G53
    GCODE_OSP_RETURN_LEVEL = 71,                // OSP G71: the next Z is the cycle return level
    GCODE_OSP_RAPID = 100,                      // OSP G100
    GCODE_OSP_LINEAR = 101,                     // OSP G101
    GCODE_OSP_ARC_CW = 102,                     // OSP G102
    GCODE_OSP_ARC_CCW = 103,                    // OSP G103
    GCODE_OSP_CYLINDRICAL_INTERPOLATION = 119,  // OSP G119
    GCODE_OSP_ROTATION_CANCEL = 126,            // OSP G126
    GCODE_OSP_ROTATION_ABOUT_Y = 127,           // OSP G127: rotation about Y by the B word
    GCODE_OSP_FIXED_ARC_CW = 132,               // OSP G132: G02 without the reversed-plane swap
    GCODE_OSP_FIXED_ARC_CCW = 133,              // OSP G133: G03 without the reversed-plane swap
    GCODE_OSP_INTERPOLATION_CANCEL = 136,       // OSP G136: the G138 mode, polar and cylindrical off
    GCODE_OSP_POLAR_INTERPOLATION = 137,        // OSP G137
    GCODE_OSP_Y_AXIS_MODE = 138,                // OSP G138 (g_OspG138Active); cylindrical off
    GCODE_OSP_TOOL_CENTRE_POINT = 169,          // OSP G169
    GCODE_OSP_TOOL_CENTRE_POINT_CANCEL = 170,   // OSP G170
    GCODE_OSP_LEFT_TAPPING = 274,               // OSP G274, read as G74
    GCODE_OSP_DEEP_HOLE_PECK = 283,             // OSP G283, read as G83
    GCODE_OSP_TAPPING = 284,                    // OSP G284, read as G84
    GCODE_OSP_HEAD_MODE = 353,                  // OSP G353: head mode (its H word applies it)
    GCODE_OSP_HEAD_MODE_CANCEL = 354,           // OSP G354
    GCODE_OSP_ROTARY_FOLLOW_CANCEL = 468,       // OSP G468, recorded as 69
    GCODE_OSP_ROTARY_FOLLOW = 469,              // OSP G469 (with P1 recorded as 682)

    // SIEMENS
    GCODE_SIEMENS_WORKING_AREA_LOWER = 25,        // G25: lower working area limit, or the lowest spindle speed
    GCODE_SIEMENS_WORKING_AREA_UPPER = 26,        // G26: upper working area limit, or the highest spindle speed
    GCODE_SIEMENS_AXIAL_OFFSET = 58,              // G58: programmable offset, absolute per axis
    GCODE_SIEMENS_AXIAL_OFFSET_ADDED = 59,        // G59: programmable offset, added per axis
    GCODE_SIEMENS_POLE_FROM_LAST_POSITION = 110,  // G110
    GCODE_SIEMENS_POLE = 111,                     // G111: the pole in the work coordinates
    GCODE_SIEMENS_POLE_FROM_LAST_POLE = 112,      // G112
    GCODE_SIEMENS_MACHINE_COORDINATES = 153,      // G153: G53 with the base frame suppressed as well
    GCODE_SIEMENS_NO_SETTABLE_FRAME = 500,        // G500
    GCODE_SIEMENS_SETTABLE_FRAME_FIRST = 505,     // G505 to G599: settable frames 5 to 99
    GCODE_SIEMENS_SETTABLE_FRAME_LAST = 599,

    // MAZAK
    GCODE_MAZAK_MILLING_MODE = 122,  // MAZAK G122.1 (the digit is tested apart)
    GCODE_MAZAK_TURNING_MODE = 123,  // MAZAK G123.1 (the digit is tested apart)
};

// HEIDENHAIN "CYCL DEF" cycles 200 to 209 (204 back boring is not read): g_DefinedCycleCode, and
// g_CannedCycleCode once called. HEIDENHAIN_CYCLE_NOT_READ is the definition of a machining cycle the
// reader does not take: its parameter lines are read as such, and a call runs nothing.
enum HeidenhainCycle {
    HEIDENHAIN_CYCLE_FIRST = 200,
    HEIDENHAIN_CYCLE_DRILLING = 200,
    HEIDENHAIN_CYCLE_REAMING = 201,
    HEIDENHAIN_CYCLE_BORING = 202,
    HEIDENHAIN_CYCLE_UNIVERSAL_DRILLING = 203,
    HEIDENHAIN_CYCLE_UNIVERSAL_PECKING = 205,
    HEIDENHAIN_CYCLE_TAPPING = 206,
    HEIDENHAIN_CYCLE_RIGID_TAPPING = 207,
    HEIDENHAIN_CYCLE_BORE_MILLING = 208,
    HEIDENHAIN_CYCLE_CHIP_BREAKING_TAPPING = 209,
    HEIDENHAIN_CYCLE_NOT_READ = 299,
};
