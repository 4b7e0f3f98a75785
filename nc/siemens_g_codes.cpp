// The G codes a SIEMENS control gives a meaning of its own that the code tables cannot say alone:
// machine coordinates with the base frame suppressed (G153) and the settable frames off (G500). The
// pole and spindle speed limits (G110 to G112, G25, G26), whose words are the code's own and move
// nothing, and the feed types (G93 to G95) are read by their rows (nc/word_grammar_tables.cpp); the
// axial offsets and settable frames beyond G57, whose values the simulation does not have, are in no
// row and are named with their blocks.
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/block_interpreter.h"
#include "nc/gm_codes.h"
#include "nc/gm_codes_internal.h"

int ApplySiemensGCode(int code, int decimal)
{
    if (decimal >= 0) return -1;
    switch (code) {
    case GCODE_SIEMENS_MACHINE_COORDINATES: g_MachineCoordinateBlock = 1; break;
    case GCODE_SIEMENS_NO_SETTABLE_FRAME:
        RedrawCoordinatePanels();
        SelectWorkOffsetEntry(0);
        break;
    default: return -1;
    }
    return WORD_SCAN_GOES_ON;
}
