// The G codes a SIEMENS control gives a meaning of its own, where the number means something else in
// the FANUC family or nothing: the pole of polar moves (G110 to G112), the working area and spindle
// speed limits (G25, G26), the programmable axial offsets (G58, G59), machine coordinates with the
// base frame suppressed (G153), the settable frames (G500, G505 to G599) and the feed types (G93 to
// G95). A code is carried out where the simulation has what it needs (the pole, a spindle speed
// limit, G153, G500, G94) and named as not read otherwise. The address words of the pole, limit,
// axial offset and settable frame codes are never a target: their blocks move nothing.
#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/block_interpreter.h"
#include "nc/gm_codes.h"
#include "nc/gm_codes_internal.h"
#include "nc/unread_text.h"
#include "platform/os/text.h"

namespace {

int IsScanEnd(char c) { return c == '\0' || c == '\n' || c == '\r' || c == ';'; }

// 1 when the words from position to the scan's end are all letters of letters (each with a plain
// number) or polar words "AP=" and "RP=" with a number (when polar is set).
int HoldsOnlyWords(const char* line, int position, const char* letters, int polar)
{
    int k = position;
    while (1) {
        while (IsBlank(line[k])) ++k;
        if (IsScanEnd(line[k])) return 1;
        int letter = k;
        if (polar && (line[k] == 'A' || line[k] == 'R') && line[k + 1] == 'P' && line[k + 2] == '=') {
            letter = k + 2;  // the number after "=" is read as a word's
        } else if (line[k] == '\0' || std::strchr(letters, line[k]) == nullptr) {
            return 0;
        }
        if (!IsPlainNumberWord(line, letter)) return 0;
        k = letter + 1;
        if (line[k] == '+' || line[k] == '-') ++k;
        while ((line[k] >= '0' && line[k] <= '9') || line[k] == '.') ++k;
    }
}

// Ends the block's scan at code: when named, the code and the rest of the block are named as not read
// (once per code). The block's words are none of its target.
int EndBlockAtCode(int code, int* position, const char* line, int named)
{
    if (named) NoteUnreadGCode(code, -1, line, FindGCodeLetter(line, *position));
    while (!IsScanEnd(line[*position])) ++*position;
    return WORD_SCAN_ENDS;
}

// The machine's axis letters as a string.
void AxisLetters(char* out)
{
    int n = 0;
    for (int a = 0; a < 3; ++a) {
        if (g_MachineAxisLetters[a] != ' ' && g_MachineAxisLetters[a] != '\0') out[n++] = g_MachineAxisLetters[a];
    }
    out[n] = '\0';
}

}  // namespace

int ApplySiemensGCode(int code, int decimal, int* position, const char* line)
{
    if (decimal >= 0) return -1;
    char axes[4];
    AxisLetters(axes);
    switch (code) {
    case GCODE_SIEMENS_POLE_FROM_LAST_POSITION:
    case GCODE_SIEMENS_POLE:
    case GCODE_SIEMENS_POLE_FROM_LAST_POLE:
        // The pole only serves polar moves (AP=, RP=), which are named where they stand: its block
        // sets it and moves nothing.
        return EndBlockAtCode(code, position, line, !HoldsOnlyWords(line, *position, axes, 1));
    case GCODE_SIEMENS_WORKING_AREA_LOWER:
    case GCODE_SIEMENS_WORKING_AREA_UPPER:
        // A spindle speed limit changes nothing that is cut; a working area limit is not checked.
        return EndBlockAtCode(code, position, line, !HoldsOnlyWords(line, *position, "S", 0));
    case GCODE_SIEMENS_AXIAL_OFFSET:
    case GCODE_SIEMENS_AXIAL_OFFSET_ADDED: return EndBlockAtCode(code, position, line, 1);
    case GCODE_SIEMENS_MACHINE_COORDINATES: g_MachineCoordinateBlock = 1; break;
    case GCODE_SIEMENS_NO_SETTABLE_FRAME:
        RedrawCoordinatePanels();
        SelectWorkOffsetEntry(0);
        break;
    case GCODE_SIEMENS_FEED_PER_MINUTE: break;
    case GCODE_SIEMENS_INVERSE_TIME_FEED:
    case GCODE_SIEMENS_FEED_PER_REVOLUTION: NoteUnreadGCodeWord(code, line, *position); break;
    default:
        if (code < GCODE_SIEMENS_SETTABLE_FRAME_FIRST || code > GCODE_SIEMENS_SETTABLE_FRAME_LAST) return -1;
        return EndBlockAtCode(code, position, line, 1);  // the frame's values are not known here
    }
    return WORD_SCAN_GOES_ON;
}
