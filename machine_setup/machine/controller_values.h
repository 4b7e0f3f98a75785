// The controller settings that the machine code reads (the kinematics, the rotary route, the machine
// position, the machine definition and the simulation services): declared here, below the
// controller, so that the machine code needs nothing above it. ReadControllerFile resets and fills
// them (UI thread), as it does the rest of the controller definition (controller_definition.h, which
// includes this header).
#pragma once

// Dialect and machine type.
extern int g_DialectSiemens;
extern int g_DialectHeidenhain;
extern int g_TclTableCoordinate;  // (1); "TCL COORDINATE" "TABLE" gives 0
extern int g_AngleDecisionFanuc2;

// Checks.
extern int g_WarningLevel;  // (1)

// Tool offsets.
extern int g_AutomaticToolOffset;

// Axis letters and the planes.
extern char g_AxisLabelCells[5][3];  // status-panel labels: tab, letter, zero
extern int g_RotaryCodeReversed[3];  // "-A", "-B", "-C"
extern int g_PlaneCodes[3];          // declared again in nc/interpreter_state.h

// Rotary axes: 1 when the axis takes the shorter way round.
extern int g_Rotary1Shortest;
extern int g_Rotary2Shortest;
