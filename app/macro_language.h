// The texts of macro lines: the file argument at a column of a macro line, the path macros $(ncdir) and
// $(workdir), the check letters of SET_INTERFERENCE_CHECK and the key a KEY line presses. Text only:
// any thread.
#pragma once
#include <cstddef>

#include "platform/os/paths.h"  // kPathSize: a file argument, quoted or not (at most 255 characters)

const int MACRO_LINE_SIZE = 512;  // a macro line: at most 511 characters

// The argument that text (the line from the argument's column on) holds: it must start with a blank or
// tab; blanks and tabs are skipped; a double quote starts a quoted argument up to the next double quote,
// otherwise it runs to the line's end. Copied into out (size bytes) with the path macros expanded and
// every "\" read as the separator "/".
// Returns the position after the argument, or null when there is none (no leading blank, an unclosed
// quote, an empty argument) or it does not fit whole (longer than 255 characters as written, or than
// out once expanded: *tooLong, when given, becomes 1); out is then unchanged. A name is never cut.
const char* ParseMacroFileArgument(const char* text, char* out, int size, int* tooLong = nullptr);
// Copies source into out (size bytes, always ended): "$(ncdir)" becomes g_NcFolder and "$(workdir)"
// g_DmeFolder (names compared whole, without regard to case; a "/" joins a folder without its closing
// separator to the name after it), any other name ("$(ncdirs)") becomes nothing;
// a macro without its closing parenthesis ends the text there. Returns 1, or 0 with out "" when the
// text does not fit out whole.
int ExpandPathMacros(const char* source, char* out, int size);
// SET_INTERFERENCE_CHECK: blanks and tabs skipped, then four letters (case-sensitive) set the checks
// in turn: interference N 0, Y 1, S 2; arbor N 0, O 1, C 2, Y 3, S 4; height and chip width N 0, O 1,
// Y 2, S 3; the line's end after the first gives 0 to the rest. Returns 1; 0, every check as it was,
// when no letter stands there, one is outside its table (a lower-case letter, a blank between them) or
// anything follows the fourth ("NNNNN").
int ParseInterferenceCheckLetters(const char* text);
// The key a KEY line presses: "F1" to "F9" (either case) after the blank are the function keys (to the
// view: *toView 1); "M", "Z", "m" and "z" are keys a macro does not press (0: the line is refused); a
// lower-case letter presses its letter's key; any other visible ASCII character presses the key of its
// code (to the frame). -1 for a line that names no such key ("KEY", "KEY F10", "KEY AB", a blank, a
// control character or a byte of a character beyond ASCII).
int MacroKeyCode(const char* line, int* toView);
