// The code tables of the dialects: every G code, M code and keyword a dialect reads, with the words
// each takes, what each means to it and the rule its value is read by. A G code no row holds is named
// with its block; an M code no row holds is a machine function that takes no words. A row's X, Y, Z
// and rotary words are the block's axis words (nc/coordinate_words.cpp places them by the code); the
// rows list the other letters.
#include "nc/word_grammar.h"

#include "nc/word_grammar_rows.h"

namespace {

// Shorthands of the rows: a word and its reading rule.
constexpr CodeWord W(const char* address, int meaning, int unit)
{
    // Builds a word that holds on every machine. The meaning and the unit are narrowed to one byte
    // each; every WordMeaning and WordUnit value fits, since both enums end well below 256.
    // ClaimLetter hands back a WHEN_ALWAYS word from the block's own codes at once, with no
    // further test.
    return {address, (unsigned char)meaning, (unsigned char)unit, WHEN_ALWAYS};
}
// The same word, but it holds only on a lathe machine. When ClaimLetter meets a WHEN_LATHE word
// among the block's codes, it stops scanning them and leaves the choice to ClaimWord, which weighs
// the machine's condition. In these tables it is used only for L in OSP_ARC_WORDS.
constexpr CodeWord Lathe(const char* address, int meaning, int unit)
{
    return {address, (unsigned char)meaning, (unsigned char)unit, WHEN_LATHE};
}

// A plain G code (decimal -1) that leaves the rest of its block to be read (REST_READ), with no
// keyword. The braces around __VA_ARGS__ fill words from the front and zero the entries after
// them. Every row here lists fewer than CODE_WORDS_MAX (12) words, so the first zeroed entry is
// the null address that ends the list. letterMask and letterWord start at zero and are left for
// the look-ups to fill.
#define G_ROW(dialects, code, description, ...)                                                            \
    {                                                                                                      \
        CODE_G, REST_READ, (unsigned char)(dialects), -1, code, nullptr, description, {__VA_ARGS__}, 0, {} \
    }
// A G code written with a digit after the point. For example, G_DECIMAL(IN_ALL, 7, 1, ...) is
// G07.1 and G_DECIMAL(IN_DEFAULT, 68, 2, ...) is G68.2. The look-ups take a decimal of -1 or 0 as
// the plain code, so every row built here gives a digit of 1 or more.
#define G_DECIMAL(dialects, code, decimal, description, ...)                                                    \
    {                                                                                                           \
        CODE_G, REST_READ, (unsigned char)(dialects), decimal, code, nullptr, description, {__VA_ARGS__}, 0, {} \
    }
// A G code that also states what becomes of the rest of its block. Most rows pass -1 as decimal.
// G06.2 passes 2 with REST_OWN_TEXT, and G67 passes REST_ENDS, so the words after it are taken and
// not run.
#define G_REST(dialects, code, decimal, rest, description, ...)                                            \
    {                                                                                                      \
        CODE_G, rest, (unsigned char)(dialects), decimal, code, nullptr, description, {__VA_ARGS__}, 0, {} \
    }
// An M code, always plain (decimal -1), whose rest rule is always given. M02 and M30 end the scan
// (REST_ENDS), while spindle, tool and call codes use REST_READ. HEIDENHAIN M128 ends the scan yet
// still declares F, so an F after it is taken and changes nothing.
#define M_ROW(dialects, code, rest, description, ...)                                                 \
    {                                                                                                 \
        CODE_M, rest, (unsigned char)(dialects), -1, code, nullptr, description, {__VA_ARGS__}, 0, {} \
    }
// A dialect keyword. code is 0 and the keyword text identifies the row. Keywords of several words
// such as "TOOL CALL" and "CYCL DEF 247" are spelled out with their spaces, and "CYCL DEF" and
// "CYCL DEF 247" each have a row of their own.
#define KEYWORD(dialects, keyword, rest, description, ...)                                               \
    {                                                                                                    \
        CODE_KEYWORD, rest, (unsigned char)(dialects), -1, 0, keyword, description, {__VA_ARGS__}, 0, {} \
    }

// The words of the drilling cycles of the FANUC family: R level, repeat counts, and per cycle its
// peck (Q), shift (Q) and dwell (P).
#define CYCLE_WORDS                                                                   \
    W("R", MEANS_CYCLE_R_LEVEL, UNIT_LENGTH), W("K", MEANS_REPEAT_COUNT, UNIT_WHOLE), \
        W("L", MEANS_REPEAT_COUNT, UNIT_WHOLE)
// Q as the peck depth of G73 and G83, read as a length. SHIFT below gives the same letter another
// meaning for G76 and G87. No row lists both, so each row declares Q once.
#define PECK W("Q", MEANS_CYCLE_PECK, UNIT_LENGTH)
// Q as the shift off the wall at the bottom of a fine or back boring cycle (G76, G87), also read
// as a length.
#define SHIFT W("Q", MEANS_CYCLE_SHIFT, UNIT_LENGTH)
// P as the dwell at the bottom of a cycle. By the UNIT_DWELL rule, a P without a point counts
// thousandths of a second in every mode, so P500 is half a second.
#define DWELL W("P", MEANS_CYCLE_DWELL, UNIT_DWELL)
// OSP's cycles: R level, dwell, and the peck words of its deep-hole cycles.
#define OSP_CYCLE_WORDS W("R", MEANS_CYCLE_R_LEVEL, UNIT_LENGTH), W("P", MEANS_CYCLE_DWELL, UNIT_DWELL)
#define OSP_PECK PECK, W("K", MEANS_PECK_RETURN, UNIT_LENGTH)
#define OSP_DEPTHS W("I", MEANS_OSP_CYCLE_DEPTHS, UNIT_LENGTH), W("J", MEANS_OSP_CYCLE_DEPTHS, UNIT_LENGTH)
// A HEIDENHAIN ISO cycle: its parameters P01 to P05, and the words it is called with.
// (Its I, J, K are the pole's and L is the straight block, as in every HEIDENHAIN block.)
#define HEIDENHAIN_CYCLE_WORDS                                                           \
    W("P", MEANS_CYCLE_PARAMETER, UNIT_OWN_FORM), W("Q", MEANS_CYCLE_PECK, UNIT_LENGTH), \
        W("R", MEANS_CYCLE_R_LEVEL, UNIT_LENGTH)
// The four arc words of the FANUC family and SIEMENS: I, J and K are the centre, and R is the
// radius. HEIDENHAIN's arc rows declare only R, because there I, J and K are the pole of every
// block.
#define ARC_WORDS                                                                 \
    W("I", MEANS_ARC_CENTRE, UNIT_LENGTH), W("J", MEANS_ARC_CENTRE, UNIT_LENGTH), \
        W("K", MEANS_ARC_CENTRE, UNIT_LENGTH), W("R", MEANS_ARC_RADIUS, UNIT_LENGTH)
// OSP arcs add L as the radius, which holds only on a lathe (WHEN_LATHE). On another machine
// ClaimWord, not this row, decides what an L means.
#define OSP_ARC_WORDS ARC_WORDS, Lathe("L", MEANS_ARC_RADIUS, UNIT_LENGTH)
// R of a straight move (G00 and G01 in IN_DEFAULT). IsNamingMeaning is 1 for this meaning, so the
// word is read and then named, not run. WaitsForLaterCode keeps an R for the block's end when a G
// or M code still follows it. In "R2. G81" that later code, G81, takes the R as its R level.
#define CORNER W("R", MEANS_CORNER_ROUNDING, UNIT_LENGTH)
// A mode's own value, read as written in every mode, that is taken and changes nothing cut. The
// address is a string, so SIEMENS G110 to G112 can declare the two-letter AP and RP as well as
// one-letter words.
#define SETTING(letter) W(letter, MEANS_SETTING, UNIT_AS_WRITTEN)

// FANUC family plus OSP, for G20, G21 and G61. IN_FANUC already covers MAZAK, so no IN_MAZAK bit
// is needed.
constexpr int IN_FANUC_OSP = IN_FANUC | IN_OSP;
// IN_ALL is 1|4|8|16 = 29, without the MAZAK-only bit 2. Removing HEIDENHAIN (16) leaves 13:
// FANUC, SIEMENS and OSP.
constexpr int IN_NOT_HEIDENHAIN = IN_ALL & ~IN_HEIDENHAIN;
// 29 with the OSP bit 8 removed leaves 21: FANUC, SIEMENS and HEIDENHAIN. It is used by the G132
// NURBS row, since OSP reads G132 as an arc in its own earlier row.
constexpr int IN_NOT_OSP = IN_ALL & ~IN_OSP;

// Rows are looked up in this order: a row of a narrower dialect set stands before a wider one of the
// same code.
CodeGrammar s_Rows[] = {
    // --- Motion, dwell, NURBS -------------------------------------------------------------------------
    G_ROW(IN_DEFAULT, 0, "rapid", CORNER),
    G_ROW(IN_OSP | IN_HEIDENHAIN, 0, "rapid"),
    G_ROW(IN_DEFAULT, 1, "linear", CORNER),
    G_ROW(IN_OSP | IN_HEIDENHAIN, 1, "linear"),
    G_ROW(IN_OSP, 2, "arc clockwise", OSP_ARC_WORDS),
    G_ROW(IN_DEFAULT, 2, "arc clockwise", ARC_WORDS),
    G_ROW(IN_HEIDENHAIN, 2, "arc clockwise (I, J, K: the pole)", W("R", MEANS_ARC_RADIUS, UNIT_LENGTH)),
    G_ROW(IN_OSP, 3, "arc counter-clockwise", OSP_ARC_WORDS),
    G_ROW(IN_DEFAULT, 3, "arc counter-clockwise", ARC_WORDS),
    G_ROW(IN_HEIDENHAIN, 3, "arc counter-clockwise (I, J, K: the pole)", W("R", MEANS_ARC_RADIUS, UNIT_LENGTH)),
    G_ROW(IN_OSP, 100, "rapid"),
    G_ROW(IN_OSP, 101, "linear"),
    G_ROW(IN_OSP, 102, "arc clockwise", OSP_ARC_WORDS),
    G_ROW(IN_OSP, 103, "arc counter-clockwise", OSP_ARC_WORDS),
    G_ROW(IN_OSP, 132, "arc clockwise, the plane not reversed", OSP_ARC_WORDS),
    G_ROW(IN_OSP, 133, "arc counter-clockwise, the plane not reversed", OSP_ARC_WORDS),
    G_ROW(IN_FANUC, 4, "dwell", W("P", MEANS_DWELL, UNIT_DWELL), W("X", MEANS_DWELL, UNIT_DWELL)),
    G_ROW(IN_SIEMENS, 4, "dwell (F seconds, S spindle revolutions)", W("P", MEANS_DWELL, UNIT_DWELL),
          W("X", MEANS_DWELL, UNIT_DWELL), W("F", MEANS_DWELL, UNIT_AS_WRITTEN), SETTING("S")),
    G_ROW(IN_OSP, 4, "dwell", W("P", MEANS_DWELL, UNIT_DWELL), W("F", MEANS_DWELL, UNIT_DWELL)),
    G_ROW(IN_HEIDENHAIN, 4, "dwell", W("P", MEANS_DWELL, UNIT_DWELL)),
    G_REST(IN_ALL, 6, 2, REST_OWN_TEXT, "NURBS interpolation (its block and the lines after it)",
           W("P", MEANS_NURBS_ORDER, UNIT_WHOLE), W("K", MEANS_NURBS_KNOT, UNIT_LENGTH),
           W("R", MEANS_NURBS_WEIGHT, UNIT_LENGTH)),
    G_REST(IN_NOT_OSP, 132, -1, REST_OWN_TEXT, "NURBS interpolation, Q the knots",
           W("P", MEANS_NURBS_ORDER, UNIT_WHOLE), W("Q", MEANS_NURBS_KNOT, UNIT_LENGTH),
           W("R", MEANS_NURBS_WEIGHT, UNIT_LENGTH)),
    G_DECIMAL(IN_ALL, 7, 1, "cylindrical interpolation (C the radius)"),
    G_ROW(IN_ALL, 107, "cylindrical interpolation (C the radius)"),
    G_ROW(IN_ALL, 17, "plane XY"),
    G_ROW(IN_ALL, 18, "plane ZX"),
    G_ROW(IN_ALL, 19, "plane YZ"),
    G_ROW(IN_ALL, 90, "absolute"),
    G_ROW(IN_ALL, 91, "incremental"),
    G_DECIMAL(IN_FANUC, 91, 1, "arc centres incremental, as they always are"),
    G_ROW(IN_ALL, 98, "cycle return to the initial level"),
    G_ROW(IN_ALL, 99, "cycle return to the R level"),
    G_REST(IN_ALL, 65, -1, REST_OWN_TEXT, "macro call (named with its arguments)"),
    G_REST(IN_ALL, 66, -1, REST_OWN_TEXT, "modal macro call (named with its arguments)"),
    G_REST(IN_ALL, 67, -1, REST_ENDS, "modal macro call cancel"),
    G_ROW(IN_ALL, 27, "reference point check"),
    G_ROW(IN_ALL, 28, "reference point return"),
    G_ROW(IN_ALL, 29, "return from the reference point"),
    G_ROW(IN_ALL, 30, "second reference point return", W("P", MEANS_REFERENCE_POINT, UNIT_WHOLE)),
    G_ROW(IN_NOT_HEIDENHAIN, 39, "corner arc", W("I", MEANS_ARC_CENTRE, UNIT_LENGTH),
          W("J", MEANS_ARC_CENTRE, UNIT_LENGTH), W("K", MEANS_ARC_CENTRE, UNIT_LENGTH)),
    G_ROW(IN_HEIDENHAIN, 39, "corner arc (I, J, K: the pole)"),

    // --- Units --------------------------------------------------------------------------------------
    G_REST(IN_FANUC_OSP, 20, -1, REST_OWN_TEXT, "inch input (refused with its block)"),
    G_ROW(IN_FANUC_OSP, 21, "metric input"),
    G_REST(IN_DEFAULT | IN_HEIDENHAIN, 70, -1, REST_OWN_TEXT, "inch input (refused with its block)"),
    G_ROW(IN_DEFAULT | IN_HEIDENHAIN, 71, "metric input"),
    G_REST(IN_DEFAULT, 700, -1, REST_OWN_TEXT, "inch input, feeds too (refused with its block)"),
    G_ROW(IN_SIEMENS, 710, "metric input, feeds too"),

    // --- Compensation and length offsets -------------------------------------------------------------
    G_ROW(IN_ALL, 40, "radius compensation off"),
    G_ROW(IN_ALL, 41, "radius compensation left"),
    G_ROW(IN_ALL, 42, "radius compensation right"),
    G_ROW(IN_MAZAK, 43, "length offset +", W("P", MEANS_HEAD_OFFSET_MODE, UNIT_WHOLE)),
    G_ROW(IN_DEFAULT, 43, "length offset +"),
    G_DECIMAL(IN_DEFAULT, 43, 4, "tool centre point"),
    G_DECIMAL(IN_DEFAULT, 43, 5, "tool centre point, the tool axis by I, J, K"),
    G_ROW(IN_MAZAK, 44, "length offset -", W("P", MEANS_HEAD_OFFSET_MODE, UNIT_WHOLE)),
    G_ROW(IN_DEFAULT, 44, "length offset -"),
    G_ROW(IN_DEFAULT, 49, "length offset off"),
    G_ROW(IN_OSP, 53, "length offset off"),
    G_ROW(IN_OSP | IN_HEIDENHAIN, 56, "length offset by H"),
    G_ROW(IN_OSP, 169, "tool centre point"),
    G_ROW(IN_OSP, 170, "tool centre point off"),

    // --- Polar, cylindrical and lathe modes ----------------------------------------------------------
    G_DECIMAL(IN_DEFAULT, 12, 1, "polar interpolation"),
    G_DECIMAL(IN_DEFAULT, 13, 1, "polar interpolation off"),
    G_ROW(IN_OSP, 119, "cylindrical interpolation"),
    G_ROW(IN_OSP, 136, "polar and cylindrical interpolation off"),
    G_ROW(IN_OSP, 137, "polar interpolation"),
    G_ROW(IN_OSP, 138, "Y-axis mode, cylindrical interpolation off"),
    G_DECIMAL(IN_MAZAK, 122, 1, "milling mode"),
    G_DECIMAL(IN_MAZAK, 123, 1, "turning mode"),
    G_DECIMAL(IN_MAZAK, 10, 9, "turning mode by X (1 turning, 0 milling)", W("X", MEANS_LATHE_MODE, UNIT_WHOLE)),

    // --- Coordinate systems ---------------------------------------------------------------------------
    G_ROW(IN_DEFAULT, 10, "offset setting", W("P", MEANS_OFFSET_ENTRY, UNIT_WHOLE),
          W("L", MEANS_OFFSET_KIND, UNIT_WHOLE), W("R", MEANS_OFFSET_VALUE, UNIT_LENGTH)),
    G_ROW(IN_OSP, 10, "local shift and rotation off"),
    G_ROW(IN_OSP, 11, "local shift and rotation", W("P", MEANS_LOCAL_ROTATION_ANGLE, UNIT_AS_WRITTEN),
          W("R", MEANS_LOCAL_ROTATION_ANGLE, UNIT_AS_WRITTEN)),
    G_ROW(IN_OSP, 15, "work offset by H, applied"),
    G_ROW(IN_OSP, 16, "work offset by H"),
    G_ROW(IN_ALL, 50, "scaling off"),
    G_ROW(IN_DEFAULT, 51, "scaling", W("P", MEANS_SCALE_FACTOR, UNIT_SCALE), W("I", MEANS_SCALE_FACTOR, UNIT_SCALE),
          W("J", MEANS_SCALE_FACTOR, UNIT_SCALE), W("K", MEANS_SCALE_FACTOR, UNIT_SCALE)),
    G_ROW(IN_OSP, 51, "scaling", W("P", MEANS_SCALE_FACTOR, UNIT_AS_WRITTEN),
          W("I", MEANS_SCALE_FACTOR, UNIT_AS_WRITTEN), W("J", MEANS_SCALE_FACTOR, UNIT_AS_WRITTEN),
          W("K", MEANS_SCALE_FACTOR, UNIT_AS_WRITTEN)),
    G_ROW(IN_HEIDENHAIN, 51, "scaling by 1"),
    G_DECIMAL(IN_DEFAULT, 50, 1, "mirror image off (by its axis words)"),
    G_DECIMAL(IN_DEFAULT, 51, 1, "mirror image (by its axis words)"),
    G_ROW(IN_DEFAULT, 52, "local coordinates"),
    G_ROW(IN_DEFAULT, 53, "machine coordinates"),
    G_DECIMAL(IN_DEFAULT, 53, 1, "tool axis to the tilted plane"),
    G_DECIMAL(IN_DEFAULT, 53, 6, "tool axis to the tilted plane, tip kept"),
    G_ROW(IN_DEFAULT, 54, "work offset 1 (with P: the additional work offsets)",
          W("P", MEANS_WORK_OFFSET_ENTRY, UNIT_WHOLE)),
    G_DECIMAL(IN_DEFAULT, 54, 1, "additional work offsets", W("P", MEANS_WORK_OFFSET_ENTRY, UNIT_WHOLE)),
    G_ROW(IN_DEFAULT, 55, "work offset 2"),
    G_ROW(IN_DEFAULT, 56, "work offset 3"),
    G_ROW(IN_DEFAULT, 57, "work offset 4"),
    G_ROW(IN_FANUC, 58, "work offset 5"),
    G_ROW(IN_FANUC, 59, "work offset 6"),
    G_ROW(IN_DEFAULT, 68, "coordinate rotation", W("R", MEANS_ROTATION_ANGLE, UNIT_ANGLE),
          W("I", MEANS_ROTATION_AXIS, UNIT_LENGTH), W("J", MEANS_ROTATION_AXIS, UNIT_LENGTH),
          W("K", MEANS_ROTATION_AXIS, UNIT_LENGTH)),
    G_ROW(IN_DEFAULT, 69, "coordinate rotation off"),
    G_ROW(IN_OSP, 68, "the last coordinate rotation off"),
    G_ROW(IN_OSP, 69, "coordinate rotation (P about Z, Q about Y, R about X)", W("P", MEANS_ROTATION_ANGLE, UNIT_ANGLE),
          W("Q", MEANS_ROTATION_ANGLE, UNIT_ANGLE), W("R", MEANS_ROTATION_ANGLE, UNIT_ANGLE)),
    G_ROW(IN_HEIDENHAIN, 68, "no rotation of its own"),
    G_ROW(IN_HEIDENHAIN, 69, "no rotation of its own"),
    G_DECIMAL(IN_DEFAULT, 68, 2, "tilted working plane", W("I", MEANS_TILTED_PLANE_ANGLE, UNIT_LENGTH),
              W("J", MEANS_TILTED_PLANE_ANGLE, UNIT_LENGTH), W("K", MEANS_TILTED_PLANE_ANGLE, UNIT_LENGTH),
              W("Q", MEANS_TILTED_PLANE_ROW, UNIT_WHOLE)),
    // The recorded numbers of the decimal codes, written as such, are read as those codes.
    G_ROW(IN_DEFAULT, 501, "mirror image off, as G50.1"),
    G_ROW(IN_FANUC, 511, "mirror image, as G51.1"),
    G_ROW(IN_FANUC, 531, "tool axis to the tilted plane, as G53.1"),
    G_ROW(IN_FANUC, 536, "tool axis to the tilted plane, tip kept, as G53.6"),
    G_ROW(IN_DEFAULT, 682, "tilted working plane, as G68.2", W("I", MEANS_TILTED_PLANE_ANGLE, UNIT_LENGTH),
          W("J", MEANS_TILTED_PLANE_ANGLE, UNIT_LENGTH), W("K", MEANS_TILTED_PLANE_ANGLE, UNIT_LENGTH),
          W("Q", MEANS_TILTED_PLANE_ROW, UNIT_WHOLE)),
    G_ROW(IN_ALL, 92, "coordinate setting"),
    G_ROW(IN_ALL, 8110, "work offset turned with the table", W("W", MEANS_TABLE_OFFSET_ROW, UNIT_WHOLE)),
    G_ROW(IN_ALL, 254, "rotary following on"),
    G_ROW(IN_ALL, 255, "rotary following off"),
    G_ROW(IN_OSP, 126, "coordinate rotation off"),
    G_ROW(IN_OSP, 127, "rotation about Y by B", W("B", MEANS_OSP_ROTATION_B, UNIT_AS_WRITTEN)),
    G_ROW(IN_OSP, 353, "head mode (H applies it)", W("P", MEANS_OSP_HEAD_ANGLE, UNIT_OWN_FORM)),
    G_ROW(IN_OSP, 354, "head mode off", W("P", MEANS_OSP_HEAD_ANGLE, UNIT_OWN_FORM)),
    G_ROW(IN_OSP, 468, "rotary following off"),
    G_ROW(IN_OSP, 469, "rotary following (P1: tilted plane, Q its order)", W("P", MEANS_OSP_PLANE_CODE, UNIT_WHOLE),
          W("Q", MEANS_TILTED_PLANE_ROW, UNIT_WHOLE)),

    // --- Drilling cycles ------------------------------------------------------------------------------
    G_ROW(IN_DEFAULT, 73, "high-speed peck drilling", CYCLE_WORDS, PECK),
    G_ROW(IN_DEFAULT, 74, "left-hand tapping", CYCLE_WORDS, DWELL),
    G_ROW(IN_DEFAULT, 76, "fine boring", CYCLE_WORDS, SHIFT, DWELL),
    G_ROW(IN_DEFAULT, 80, "cycle cancel"),
    G_ROW(IN_DEFAULT, 81, "drilling", CYCLE_WORDS),
    G_ROW(IN_DEFAULT, 82, "drilling with dwell", CYCLE_WORDS, DWELL),
    G_ROW(IN_DEFAULT, 83, "deep-hole peck drilling", CYCLE_WORDS, PECK),
    G_ROW(IN_DEFAULT, 84, "tapping", CYCLE_WORDS, DWELL),
    G_ROW(IN_DEFAULT, 85, "boring", CYCLE_WORDS),
    G_ROW(IN_DEFAULT, 86, "boring, spindle stop", CYCLE_WORDS),
    G_ROW(IN_DEFAULT, 87, "back boring", CYCLE_WORDS, SHIFT, DWELL),
    G_ROW(IN_DEFAULT, 88, "boring, manual out", CYCLE_WORDS, DWELL),
    G_ROW(IN_DEFAULT, 89, "boring with dwell", CYCLE_WORDS, DWELL),
    G_ROW(IN_OSP, 70, "cycle end"),
    G_ROW(IN_OSP, 71, "the next Z is the cycle return level"),
    G_ROW(IN_OSP, 72, "cycle end"),
    G_ROW(IN_OSP, 73, "high-speed peck drilling", OSP_CYCLE_WORDS, OSP_PECK),
    G_ROW(IN_OSP, 74, "left-hand tapping (also G274)", OSP_CYCLE_WORDS),
    G_ROW(IN_OSP, 75, "cycle end"),
    G_ROW(IN_OSP, 76, "fine boring", OSP_CYCLE_WORDS, OSP_DEPTHS),
    G_ROW(IN_OSP, 77, "cycle end"),
    G_ROW(IN_OSP, 78, "cycle end"),
    G_ROW(IN_OSP, 79, "cycle end"),
    G_ROW(IN_OSP, 80, "cycle cancel"),
    G_ROW(IN_OSP, 81, "drilling", OSP_CYCLE_WORDS),
    G_ROW(IN_OSP, 82, "drilling with dwell", OSP_CYCLE_WORDS),
    G_ROW(IN_OSP, 83, "deep-hole peck drilling (also G283)", OSP_CYCLE_WORDS, OSP_PECK, OSP_DEPTHS),
    G_ROW(IN_OSP, 84, "tapping (also G284)", OSP_CYCLE_WORDS),
    G_ROW(IN_OSP, 85, "boring", OSP_CYCLE_WORDS),
    G_ROW(IN_OSP, 86, "boring, spindle stop", OSP_CYCLE_WORDS),
    G_ROW(IN_OSP, 87, "back boring", OSP_CYCLE_WORDS, OSP_DEPTHS),
    G_ROW(IN_OSP, 88, "boring, manual out", OSP_CYCLE_WORDS),
    G_ROW(IN_OSP, 89, "boring with dwell", OSP_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 72, "cycle definition", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 73, "cycle definition: high-speed peck drilling", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 74, "cycle definition: left-hand tapping", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 75, "cycle definition", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 76, "cycle definition: fine boring", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 77, "cycle definition", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 78, "cycle definition", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 79, "cycle definition", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 80, "cycle definition cancel"),
    G_ROW(IN_HEIDENHAIN, 81, "cycle definition: drilling", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 82, "cycle definition: drilling with dwell", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 83, "cycle definition: deep-hole peck drilling", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 84, "cycle definition: tapping", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 85, "cycle definition: boring", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 86, "cycle definition: boring, spindle stop", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 87, "cycle definition: back boring", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 88, "cycle definition: boring, manual out", HEIDENHAIN_CYCLE_WORDS),
    G_ROW(IN_HEIDENHAIN, 89, "cycle definition: boring with dwell", HEIDENHAIN_CYCLE_WORDS),

    // --- Modes that change nothing cut: feeds, spindle speed, exact stop, contour control -------------
    G_ROW(IN_FANUC, 5, "high-speed contour control", SETTING("P")),
    G_DECIMAL(IN_FANUC, 5, 1, "look-ahead contour control", SETTING("Q"), SETTING("R")),
    G_ROW(IN_FANUC, 8, "look-ahead", SETTING("P")),
    G_ROW(IN_NOT_HEIDENHAIN, 9, "exact stop in this block"),
    G_ROW(IN_FANUC, 11, "data setting off"),
    G_ROW(IN_FANUC, 15, "polar coordinates off"),
    G_REST(IN_FANUC, 22, -1, REST_OWN_TEXT, "stored stroke check on (its words are the limits)", SETTING("X"),
           SETTING("Y"), SETTING("Z"), SETTING("I"), SETTING("J"), SETTING("K")),
    G_ROW(IN_FANUC, 23, "stored stroke check off"),
    G_ROW(IN_FANUC, 25, "spindle speed fluctuation detection off"),
    G_ROW(IN_FANUC, 26, "spindle speed fluctuation detection", SETTING("P"), SETTING("Q"), SETTING("R"), SETTING("I")),
    G_ROW(IN_FANUC | IN_SIEMENS, 60, "single-direction positioning, exact stop"),
    G_ROW(IN_FANUC_OSP, 61, "exact stop mode"),
    G_DECIMAL(IN_FANUC, 61, 1, "contour control", SETTING("R")),
    G_ROW(IN_FANUC, 62, "feed override at inner corners"),
    G_ROW(IN_FANUC, 63, "tapping mode"),
    G_ROW(IN_NOT_HEIDENHAIN, 64, "cutting mode"),
    G_ROW(IN_DEFAULT, 93, "inverse time feed"),
    G_ROW(IN_NOT_HEIDENHAIN, 94, "feed per minute"),
    G_ROW(IN_NOT_HEIDENHAIN, 95, "feed per revolution"),
    G_ROW(IN_NOT_HEIDENHAIN, 96, "constant surface speed"),
    G_ROW(IN_NOT_HEIDENHAIN, 97, "spindle speed in revolutions per minute"),
    G_ROW(IN_SIEMENS, 601, "exact stop window fine"),
    G_ROW(IN_SIEMENS, 602, "exact stop window coarse"),
    G_ROW(IN_SIEMENS, 603, "exact stop at the interpolation end"),
    G_ROW(IN_SIEMENS, 641, "continuous path with smoothing"),
    G_ROW(IN_SIEMENS, 642, "continuous path with smoothing"),
    G_ROW(IN_SIEMENS, 643, "continuous path with smoothing"),
    G_ROW(IN_SIEMENS, 644, "continuous path with smoothing"),
    G_ROW(IN_SIEMENS, 645, "continuous path with smoothing"),

    // --- SIEMENS -------------------------------------------------------------------------------------
    G_REST(IN_SIEMENS, 25, -1, REST_OWN_TEXT, "lowest spindle speed (S alone)", SETTING("S")),
    G_REST(IN_SIEMENS, 26, -1, REST_OWN_TEXT, "highest spindle speed (S alone)", SETTING("S")),
    G_REST(IN_SIEMENS, 110, -1, REST_OWN_TEXT, "pole from the last position", SETTING("X"), SETTING("Y"), SETTING("Z"),
           SETTING("AP"), SETTING("RP")),
    G_REST(IN_SIEMENS, 111, -1, REST_OWN_TEXT, "pole", SETTING("X"), SETTING("Y"), SETTING("Z"), SETTING("AP"),
           SETTING("RP")),
    G_REST(IN_SIEMENS, 112, -1, REST_OWN_TEXT, "pole from the last pole", SETTING("X"), SETTING("Y"), SETTING("Z"),
           SETTING("AP"), SETTING("RP")),
    G_ROW(IN_SIEMENS, 153, "machine coordinates, base frame suppressed"),
    G_ROW(IN_SIEMENS, 500, "settable frames off"),

    // --- M codes -------------------------------------------------------------------------------------
    M_ROW(IN_ALL, 2, REST_ENDS, "program end"),
    M_ROW(IN_ALL, 30, REST_ENDS, "program end"),
    M_ROW(IN_ALL, 3, REST_READ, "spindle clockwise"),
    M_ROW(IN_ALL, 4, REST_READ, "spindle counter-clockwise"),
    M_ROW(IN_ALL, 5, REST_READ, "spindle stop"),
    M_ROW(IN_ALL, 6, REST_READ, "tool change"),
    M_ROW(IN_ALL, 29, REST_READ, "rigid tapping (S the speed)"),
    M_ROW(IN_FANUC, 97, REST_READ, "local sub-program call (P the block N)", W("P", MEANS_SEQUENCE_NUMBER, UNIT_WHOLE),
          W("L", MEANS_REPEAT_COUNT, UNIT_WHOLE)),
    M_ROW(IN_DEFAULT, 98, REST_READ,
          "sub-program call (P the program number, before it the repeat count; L how many times)",
          W("P", MEANS_PROGRAM_AND_COUNT, UNIT_WHOLE), W("L", MEANS_REPEAT_COUNT, UNIT_WHOLE)),
    M_ROW(IN_DEFAULT, 198, REST_READ,
          "sub-program file call (P the program number, before it the repeat count; L how many times)",
          W("P", MEANS_PROGRAM_AND_COUNT, UNIT_WHOLE), W("L", MEANS_REPEAT_COUNT, UNIT_WHOLE)),
    M_ROW(IN_OSP, 98, REST_READ, "sub-program call (P the program number, L how many times)",
          W("P", MEANS_PROGRAM_NUMBER, UNIT_WHOLE), W("L", MEANS_REPEAT_COUNT, UNIT_WHOLE)),
    M_ROW(IN_OSP, 198, REST_READ, "sub-program file call (P the program number, L how many times)",
          W("P", MEANS_PROGRAM_NUMBER, UNIT_WHOLE), W("L", MEANS_REPEAT_COUNT, UNIT_WHOLE)),
    M_ROW(IN_HEIDENHAIN, 98, REST_READ, "sub-program call (P the program number)",
          W("P", MEANS_PROGRAM_NUMBER, UNIT_WHOLE)),
    M_ROW(IN_HEIDENHAIN, 198, REST_READ, "sub-program file call (P the program number)",
          W("P", MEANS_PROGRAM_NUMBER, UNIT_WHOLE)),
    M_ROW(IN_NOT_HEIDENHAIN, 99, REST_READ, "sub-program return (P a jump, not run)", W("P", MEANS_JUMP, UNIT_WHOLE)),
    M_ROW(IN_HEIDENHAIN, 99, REST_READ, "cycle call"),
    M_ROW(IN_OSP, 52, REST_READ, "cycle return to the initial level"),
    M_ROW(IN_OSP, 53, REST_READ, "cycle return to the third level"),
    M_ROW(IN_OSP, 54, REST_READ, "cycle return to the R level"),
    M_ROW(IN_OSP, 109, REST_READ, "cylindrical interpolation off"),
    M_ROW(IN_HEIDENHAIN, 91, REST_READ, "machine coordinates (in an L block)"),
    M_ROW(IN_HEIDENHAIN, 92, REST_READ, "machine coordinates from the reference point (in an L block)"),
    M_ROW(IN_HEIDENHAIN, 126, REST_READ, "rotary axes by the shortest way"),
    M_ROW(IN_HEIDENHAIN, 127, REST_READ, "rotary axes by the shortest way off"),
    M_ROW(IN_HEIDENHAIN, 128, REST_ENDS, "tool centre point (F the feed of its compensating moves)", SETTING("F")),
    M_ROW(IN_HEIDENHAIN, 129, REST_ENDS, "tool centre point off"),

    // --- Keywords ------------------------------------------------------------------------------------
    KEYWORD(IN_HEIDENHAIN, "L", REST_READ, "straight move"),
    KEYWORD(IN_HEIDENHAIN, "LP", REST_READ, "straight move in polar coordinates",
            W("PA", MEANS_POLAR_ANGLE, UNIT_AS_WRITTEN), W("PR", MEANS_POLAR_RADIUS, UNIT_AS_WRITTEN)),
    KEYWORD(IN_HEIDENHAIN, "C", REST_READ, "arc about the circle centre"),
    KEYWORD(IN_HEIDENHAIN, "CC", REST_READ, "circle centre (its two axes give the plane of polar moves)"),
    KEYWORD(IN_HEIDENHAIN, "CP", REST_READ, "arc in polar coordinates", W("PA", MEANS_POLAR_ANGLE, UNIT_AS_WRITTEN),
            W("PR", MEANS_POLAR_RADIUS, UNIT_AS_WRITTEN)),
    KEYWORD(IN_HEIDENHAIN, "TOOL CALL", REST_OWN_TEXT, "tool call", W("DL", MEANS_TOOL_DELTA, UNIT_AS_WRITTEN),
            W("DR", MEANS_TOOL_DELTA, UNIT_AS_WRITTEN), W("S", MEANS_SPINDLE_SPEED, UNIT_WHOLE)),
    KEYWORD(IN_HEIDENHAIN, "TOOL DEF", REST_OWN_TEXT, "tool pre-selection"),
    KEYWORD(IN_HEIDENHAIN, "CALL PGM", REST_OWN_TEXT, "program call"),
    KEYWORD(IN_HEIDENHAIN, "CYCL DEF", REST_OWN_TEXT, "cycle definition (7 datum shift, 247 datum, 200 to 209)"),
    KEYWORD(IN_HEIDENHAIN, "CYCL DEF 247", REST_OWN_TEXT, "datum setting", W("Q339", MEANS_DATUM_NUMBER, UNIT_WHOLE)),
    KEYWORD(IN_HEIDENHAIN, "CYCL CALL", REST_READ, "cycle call"),
    KEYWORD(IN_HEIDENHAIN, "PLANE", REST_OWN_TEXT, "tilted working plane (SPATIAL, RESET)"),
    KEYWORD(IN_HEIDENHAIN, "BLK", REST_OWN_TEXT, "stock form (not the stock)"),
    KEYWORD(IN_HEIDENHAIN, "BEGIN PGM", REST_OWN_TEXT, "program start"),
    KEYWORD(IN_HEIDENHAIN, "END PGM", REST_OWN_TEXT, "program end, sub-program return"),
    KEYWORD(IN_HEIDENHAIN, "STOP", REST_OWN_TEXT, "programmed stop"),
    KEYWORD(IN_SIEMENS, "TRAORI", REST_READ, "tool centre point"),
    KEYWORD(IN_SIEMENS, "TRAFOOF", REST_READ, "tool centre point off"),
    KEYWORD(IN_SIEMENS, "T=", REST_OWN_TEXT, "tool call by name or number"),
    KEYWORD(IN_SIEMENS, "CYCLE800", REST_READ, "tilted working plane"),
    KEYWORD(IN_SIEMENS, "CYCLE832", REST_READ, "smoothing and tolerance setting (changes nothing cut)"),
    KEYWORD(IN_SIEMENS, "ORIEULER", REST_READ, "orientation angles as Euler angles"),
    KEYWORD(IN_SIEMENS, "ORIRPY", REST_READ, "orientation angles as roll, pitch, yaw"),
    KEYWORD(IN_SIEMENS, "SUPA", REST_READ, "machine coordinates"),
    KEYWORD(IN_OSP, "CALL", REST_OWN_TEXT, "sub-program call (Q the repeat count)",
            W("Q", MEANS_REPEAT_COUNT, UNIT_WHOLE)),
    KEYWORD(IN_OSP, "RTS", REST_ENDS, "sub-program return"),

    // --- General addresses with words of their own -----------------------------------------------------
    {CODE_ADDRESS,
     REST_READ,
     IN_MAZAK,
     -1,
     'T',
     nullptr,
     "tool (P1: head offset mode)",
     {W("P", MEANS_HEAD_OFFSET_MODE, UNIT_WHOLE)},
     0,
     {}},
};

// The modal claimants: codes whose words stand in the blocks after them.
CodeGrammar s_VectorModeRow = {CODE_KEYWORD,
                               REST_READ,
                               IN_ALL,
                               -1,
                               0,
                               "vector mode",
                               "tool centre point by vector",
                               {W("Q", MEANS_PLANE_ROTATION, UNIT_OWN_FORM), W("I", MEANS_TOOL_AXIS, UNIT_LENGTH),
                                W("J", MEANS_TOOL_AXIS, UNIT_LENGTH), W("K", MEANS_TOOL_AXIS, UNIT_LENGTH)},
                               0,
                               {}};
// A called HEIDENHAIN cycle. It claims P, Q and R as in HEIDENHAIN_CYCLE_WORDS, plus K as a repeat
// count, in the blocks after the call until a straight or arc block ends it. It is kept out of
// s_Rows and reaches the look-ups only through GetGrammarTables, as heidenhainCycleInForce.
CodeGrammar s_HeidenhainCycleInForce = {CODE_KEYWORD,
                                        REST_READ,
                                        IN_HEIDENHAIN,
                                        -1,
                                        0,
                                        "CYCL CALL",
                                        "cycle called",
                                        {HEIDENHAIN_CYCLE_WORDS, W("K", MEANS_REPEAT_COUNT, UNIT_WHOLE)},
                                        0,
                                        {}};
// A defined HEIDENHAIN ISO cycle (G72 to G89). It claims only P, read in its own form (P01 to P05)
// by the cycle-parameter reader. Its keyword text is "G83" for every one of those cycles.
CodeGrammar s_HeidenhainIsoCycleDefined = {CODE_KEYWORD,
                                           REST_READ,
                                           IN_HEIDENHAIN,
                                           -1,
                                           0,
                                           "G83",
                                           "ISO cycle defined",
                                           {W("P", MEANS_CYCLE_PARAMETER, UNIT_OWN_FORM)},
                                           0,
                                           {}};
// A defined HEIDENHAIN cycle 200 up. It claims Q on the lines after the definition, read in its
// own form such as "Q206=300", so the parameter number and its value come from the one word.
CodeGrammar s_HeidenhainCycleDefined = {CODE_KEYWORD,
                                        REST_READ,
                                        IN_HEIDENHAIN,
                                        -1,
                                        0,
                                        "CYCL DEF",
                                        "cycle defined: its Q parameter lines",
                                        {W("Q", MEANS_CYCLE_PARAMETER, UNIT_OWN_FORM)},
                                        0,
                                        {}};
// Cycle 247 defined. On the lines after it, Q is read in its own form as the datum table's row.
// The "CYCL DEF 247" row in s_Rows declares the whole address "Q339" within its own block.
CodeGrammar s_HeidenhainDatumCycle = {CODE_KEYWORD,
                                      REST_READ,
                                      IN_HEIDENHAIN,
                                      -1,
                                      0,
                                      "CYCL DEF 247",
                                      "datum setting: its Q parameter lines",
                                      {W("Q", MEANS_DATUM_NUMBER, UNIT_OWN_FORM)},
                                      0,
                                      {}};

}  // namespace

// Hands the look-ups the rows and the five modal claimants by pointer, not const, so that they can
// fill each row's letterMask and letterWord on first use. Every call returns the same pointers to
// the same static rows, so what one look-up fills stays filled for all later calls.
GrammarTables GetGrammarTables()
{
    // Every field of t is set below before it is returned.
    GrammarTables t;
    t.rows = s_Rows;
    // The count comes from the array itself, so a row added to s_Rows is counted with no other
    // change.
    t.rowCount = (int)(sizeof s_Rows / sizeof s_Rows[0]);
    // The modal rows stand outside s_Rows. A search of the rows by code or keyword does not meet
    // them; they are reached only through these fields.
    t.vectorMode = &s_VectorModeRow;
    t.heidenhainCycleInForce = &s_HeidenhainCycleInForce;
    t.heidenhainIsoCycleDefined = &s_HeidenhainIsoCycleDefined;
    t.heidenhainCycleDefined = &s_HeidenhainCycleDefined;
    t.heidenhainDatumCycle = &s_HeidenhainDatumCycle;
    // Returned by value: the struct holds only a count and pointers into the static tables.
    return t;
}
