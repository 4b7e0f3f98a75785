// Token readers shared by every text definition file (tool table, arbor file, controller and machine
// definitions, settings and colour values, MEMORY lines, dialect keyword blocks). They pull one number,
// integer, quoted word or ";" value out of a line at a reading position, or match the words of a value;
// the file readers own the lines.
#pragma once

// Reading position: a signed index into a NUL-terminated line, owned by the caller and updated in place.
// A reader that finds its value leaves the position at the value's FIRST character (not behind it), so a
// list is read with the after-comma readers. Nothing found is never an error: the value reads as 0 (or as
// said below) and the position stays where it was. A position below 0 or beyond the line's end finds
// nothing. Numbers start at the first character of "1234567890-.\n" (the line end counts and reads as 0).
// Conversion is the plain decimal form (optional sign, digits, point, exponent); a lone "-" or "." is 0.
// Out-of-range values are clamped: doubles to +-DBL_MAX, floats to +-FLT_MAX, integers to INT_MIN/INT_MAX;
// no reader ever yields an infinity or a NaN.

// Next number from *position: the position moves to its first character and *out is its value;
// none on the line: *out = 0 and the position is unchanged.
void ReadNextNumber(int* position, const char* line, double* out);

// Next "," from *position: the position moves onto it and ReadNextNumber reads from there;
// no comma: *out = 0 and the position is unchanged.
void ReadNumberAfterComma(int* position, const char* line, double* out);

// ReadNextNumber with an integer (base-10 whole-number) conversion; returns *out as well.
int ReadNextInteger(int* position, const char* line, int* out);

// Next ",": the position moves onto it, then to the next number character (none: *out = 0 and the
// position stays on the comma) and *out is its integer conversion; no comma: *out = 0, position unchanged.
void ReadIntegerAfterComma(int* position, const char* line, int* out);

// value rounded to single precision, beyond the float range clamped to +-FLT_MAX.
float ClampToFloat(double value);

// ReadNextNumber / ReadNumberAfterComma rounded to single precision.
void ReadNextFloat(int* position, const char* line, float* out);
void ReadFloatAfterComma(int* position, const char* line, float* out);

// The value written after the next ";" (single precision), or -1 when there is no ";", no number after
// it, or a "," comes before that number (the value then belongs to a later list element). On success
// the position moves to the number's first character.
void ReadNumberAfterSemicolon(int* position, const char* line, float* out);

// A name in double quotes anywhere further on the line. Frees *text first (it must be 0 or a string from
// an earlier call). Found: *text = a new malloc'ed copy of the characters between the quotes, position on
// the closing quote. No closing quote: *text = 0, position at the next blank/tab after the opening quote
// (or the line's NUL). No quote at all: *text = 0, position at the next blank/tab (or the NUL).
// Release the last name with ReleaseQuotedWord (or std::free).
void ReadQuotedOrWord(int* position, const char* line, char** text);
void ReleaseQuotedWord(char** text);

// An angle of magnitude below 1e-5 becomes exactly 0 (computed as float(angle + 360) - 360).
void SnapNearZeroAngle(double* angle);

// 1 when text begins with word, letter case ignored ("Auto..." begins with "AUTO"); a null text begins
// with nothing.
int StartsWithWordNoCase(const char* text, const char* word);

// A word a value may begin with and the number it stands for.
struct WordChoice {
    const char* word;
    int value;
};

// The first listed word that begins the value (StartsWithWordNoCase) sets *target: result 1; none
// leaves *target unchanged: result 0.
int ReadWordChoice(const char* value, const WordChoice* choices, int count, int* target);

// --- Values read whole ------------------------------------------------------------------------------
// A value that must be a number (of a definition file, the settings, a macro line or the command line) is
// read whole by these two readers: its text is one decimal number (an optional sign, digits with an
// optional point, an optional exponent) that ends where the value ends, and its value is finite. Text
// that is no such number ("nan", "inf", "abc", "1O", "0,5" where one value stands, 1e999) is never read
// as 0, as a default or as the next number: the caller refuses it.

// What ReadWholeValue found.
enum WholeValueResult {
    WHOLE_VALUE_MISSING = 0,     // only blanks and tabs before the value's end
    WHOLE_VALUE_READ = 1,        // a number
    WHOLE_VALUE_UNREADABLE = -1  // text that is no number
};
// The value at *position: blanks and tabs are skipped; its text runs to its end, the first ",", ";", ")",
// double quote, blank, tab, line end or NUL. *out gets the number (0 when there is none) and *position
// moves behind the text.
int ReadWholeValue(int* position, const char* line, double* out);

// A list of at most count values at *position: blanks and tabs and one "(" before the first are skipped;
// values are separated by "," (blanks around each allowed) and a ")" ends the list (the position moves
// behind it; otherwise it stays behind the last value). Values not written are 0. Returns the number of
// values written, or -1 when one cannot be read, one is missing before a written one, a number follows
// one without its comma, or more than count are written (a decimal comma); *position is then at the
// value at fault.
int ReadWholeValueList(int* position, const char* line, double* values, int count);

// The numbers of a keyword line's value at position in a definition file (file, at lineNumber): blanks
// and "=" skipped, a list as ReadWholeValueList reads it (count at most KEY_NUMBERS_MOST) with nothing
// but blanks and tabs after it. The count written, those not written 0; -1, with out unchanged and the
// value refused by RefuseKeyValue (refused_values.h), when one is no number, one is missing before one
// that is written, more than count are written, or other text follows them.
constexpr int KEY_NUMBERS_MOST = 12;
int ReadKeyNumbers(const char* file, int lineNumber, const char* line, int position, double* out, int count);

// Low-level helpers used by the readers above and by file readers that scan values inline.
// Index of the first number character at or after position, or -1 (also for an invalid position).
int FindNumberStart(const char* line, int position);
// Decimal conversion of the text (atof/atoi forms: leading white space, sign, ...), clamped as above.
double ConvertNumberText(const char* text);
int ConvertIntegerText(const char* text);
