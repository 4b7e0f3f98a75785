// Every M code the system tells apart, by name: the values g_LastMCode (nc/interpreter_state.h) holds
// and the M word reader (ReadMWord, nc/m_codes.cpp), the sub-program index and the block words compare.
// As for the G codes (gcode_names.h), a name with a dialect in it is that dialect's meaning of the
// number, and the code that compares it says which dialect it applies in.
#pragma once

enum MCode {
    MCODE_PROGRAM_END = 2,                      // M02
    MCODE_SPINDLE_CW = 3,                       // M03
    MCODE_SPINDLE_CCW = 4,                      // M04
    MCODE_SPINDLE_STOP = 5,                     // M05: M03 to M05 set the spindle state
    MCODE_TOOL_CHANGE = 6,                      // M06
    MCODE_RIGID_TAPPING = 29,                   // M29: its block's S word is the tapping speed
    MCODE_PROGRAM_END_REWIND = 30,              // M30
    MCODE_OSP_CYCLE_RETURN_FIRST = 52,          // OSP M52 to M54: the return level of the canned cycles
    MCODE_OSP_CYCLE_RETURN_LAST = 54,           // (g_CycleReturnToInitial 1, 2, 0)
    MCODE_HEIDENHAIN_MACHINE_DATUM = 91,        // HEIDENHAIN M91: the block's words are machine coordinates
    MCODE_HEIDENHAIN_MACHINE_REFERENCE = 92,    // HEIDENHAIN M92: the same from the reference point
    MCODE_LOCAL_SUBPROGRAM_CALL = 97,           // M97 (FANUC family): the sub-program from block N of the program
    MCODE_SUBPROGRAM_CALL = 98,                 // M98
    MCODE_SUBPROGRAM_RETURN = 99,               // M99 (HEIDENHAIN: calls the defined cycle)
    MCODE_OSP_CYLINDRICAL_END = 109,            // OSP M109: ends the cylindrical interpolation
    MCODE_HEIDENHAIN_SHORTEST_ROUTE = 126,      // HEIDENHAIN M126: rotary axes by the shortest way
    MCODE_HEIDENHAIN_SHORTEST_ROUTE_OFF = 127,  // HEIDENHAIN M127
    MCODE_HEIDENHAIN_TCPM = 128,                // HEIDENHAIN M128: tool centre control (acts as G43)
    MCODE_HEIDENHAIN_TCPM_OFF = 129,            // HEIDENHAIN M129 (acts as G49)
    MCODE_SUBPROGRAM_FILE_CALL = 198            // M198: calls a sub-program file
};
