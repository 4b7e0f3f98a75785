// The macro thread (RunMacroFile) and the macro language: the lines it carries out, the file argument
// at a column of a macro line and the path macros $(ncdir) and $(workdir). The state of the macro that
// runs is kept with the automation thread (automation.h).
#pragma once

const int MACRO_LINE_SIZE = 512;      // a macro line: at most 511 characters
const int MACRO_ARGUMENT_SIZE = 256;  // a file argument, quoted or not (at most 255 characters)

// The argument that text (the line from the argument's column on) holds: it must start with a blank or
// tab; blanks and tabs are skipped; a double quote starts a quoted argument up to the next double quote,
// otherwise it runs to the line's end. Copied into out (size bytes) with the path macros expanded.
// Returns the position after the argument, or null when there is none (no leading blank, an unclosed
// quote, an empty argument) or it does not fit whole (longer than 255 characters as written, or than
// out once expanded: *tooLong, when given, becomes 1); out is then unchanged. A name is never cut.
const char* ParseMacroFileArgument(const char* text, char* out, int size, int* tooLong = nullptr);
// Copies source into out (size bytes, always ended): "$(ncdir)" becomes g_NcFolder and "$(workdir)"
// g_DmeFolder (names compared without regard to case; a "/" joins a folder without its closing
// separator to the name after it), any other name, and one longer than 15 characters, becomes nothing;
// a macro without its closing parenthesis ends the text there. Returns 1, or 0 with out "" when the
// text does not fit out whole.
int ExpandPathMacros(const char* source, char* out, int size);
// SET_INTERFERENCE_CHECK: blanks and tabs skipped, then four letters (case-sensitive) set the checks
// in turn: interference N 0, Y 1, S 2; arbor N 0, O 1, C 2, Y 3, S 4; height and chip width N 0, O 1,
// Y 2, S 3; the line's end after the first gives 0 to the rest. Returns 1; 0, every check as it was,
// when no letter stands there or one is outside its table (a lower-case letter, a blank between them).
int ParseInterferenceCheckLetters(const char* text);
// The text of the index-th macro keyword, in the order they are tried ("#" first); null past the last.
const char* GetMacroKeyword(int index);
// The key a KEY line presses: "F1" to "F9" at column 4 are the function keys (to the view: *toView 1);
// "M", "Z", "m" and "z" press nothing (0); a lower-case letter presses its letter's key; any other
// character presses the key of its code (to the frame).
int MacroKeyCode(const char* line, int* toView);
// The macro thread: runs the macro file of the command line or of a drop, line by line (argument
// unused; result 0). A dropped macro runs on a thread of its own (frame_drop.cpp); the command line's
// runs on the automation thread.
int RunMacroFile(void* argument);
// Carries out one trimmed macro line as the macro thread does; 0 when the macro is to stop (EXIT). A
// line refused for its argument or value is a step not done (macro_arguments.h), after which the macro
// thread carries out no further line.
int CarryOutMacroLine(const char* line);
// The macro file at path is the one about to run (before its thread starts, while no other thread of
// the process runs): the programs it starts through EXEC learn that it runs, through the environment.
// A macro that a program started through EXEC by this macro, or by a macro that started this one,
// runs again (a macro that runs itself), or that nests too deep, is refused when it runs.
void EnterMacroChain(const char* path);
// "file(line)" of the macro line being carried out, or the last one when the macro ended (out: size
// bytes, cut to fit): 1, or 0 when no macro line was read. Any thread.
constexpr int MACRO_POSITION_SIZE = 300;
int FormatMacroPosition(char* out, int size);
