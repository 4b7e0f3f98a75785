// Text of an NC program that the dialect's reader does not take. The block pass offers every word to
// its reader first; what no reader takes is named here, at the two places where the reading falls
// through: a letter whose reader reads a number finds no number after it (the letter alone, a value
// that is no number, a name such as "SUPA" that no keyword reader took), and a character that no entry
// of the word chain takes. Nothing here lists what the readers read: a keyword or letter a reader
// stops taking is named as unread text at once. The pass goes on as before (it never rejects a block);
// each kind is kept once, with the NC line and the text where it first stood, so that a run can say it
// did not read the whole program. Text the dialect drops by design (comments, sequence numbers, block
// delete, blanks, the SIEMENS transfer header) is no such text.
// Written by the thread that runs the interpreter (one driver at a time, see interpreter_state.h); the
// reset of the interpreter clears it, so after a run it holds what that run stepped over.
#pragma once

enum UnreadTextKind {
    UNREAD_LOWER_CASE = 0,          // a word in lower-case letters ("g20", "x1.5", "ybez")
    UNREAD_VARIABLE = 1,            // a variable, named parameter or expression ("#1", "#<depth>", "[#1/2]")
    UNREAD_VALUE = 2,               // a word whose value is not a number ("X[#1/2]", "Z#3", "X10,5", "X=R20")
    UNREAD_ADDRESS = 3,             // a letter no reader of the dialect or the machine takes ("E5", "A90")
    UNREAD_KEYWORD = 4,             // a keyword the dialect does not know ("MCALL", "CT", "LBL", "SUPA")
    UNREAD_CORNER = 5,              // a corner rounding or chamfer ("R10" of a straight block, ",R2.", ", C 8")
    UNREAD_LABEL = 6,               // a jump label ("ST1:", "_ENDE:")
    UNREAD_NO_VALUE = 7,            // an address letter with no value after it ("X" of "X Y5.", "M" of "M X10.")
    UNREAD_SEQUENCE_TEXT = 8,       // text behind a sequence number ("N10 #100=60", "N10 [1]")
    UNREAD_MACRO_CALL = 9,          // a macro call G65 or G66 with its arguments
    UNREAD_SUBPROGRAM_CALL = 10,    // a SIEMENS sub-program call ("L100 P2")
    UNREAD_R_PARAMETER = 11,        // a SIEMENS R parameter ("R11=384.553", "R5")
    UNREAD_HEADER = 12,             // a program header line ("%MPF 90")
    UNREAD_SEMICOLON_TEXT = 13,     // FANUC-family text after ";" that is not all NC words ("; Z now safe")
    UNREAD_AT_CODE = 14,            // a SIEMENS "@" code with its arguments ("@100 K1350")
    UNREAD_OTHER = 15,              // any other character ("," alone, ")", a byte that is no ASCII)
    UNREAD_G_CODE = 16,             // a G code the dialect does not read, with its arguments ("G154 P1")
    UNREAD_UNUSED_WORD = 17,        // a word no code of its block takes, with its block ("M00 P100", "G40 X5. I0. J1.")
    UNREAD_CODE_WITHOUT_WORD = 18,  // a code its block gives not the word it needs ("M98 O2201": no P)
    UNREAD_JUMP = 19,               // a jump the reader does not run ("M99 P100")
    UNREAD_KIND_COUNT = 20
};

constexpr int UNREAD_TEXT_RECORDS = 32;   // kinds kept for one run; further kinds are only counted
constexpr int UNREAD_TEXT_KEY_SIZE = 24;  // the keyword or letter that makes a kind of its own
constexpr int UNREAD_TEXT_SIZE = 64;      // the text kept of an occurrence (printable ASCII)

struct UnreadTextRecord {
    int kind;                        // UnreadTextKind
    char key[UNREAD_TEXT_KEY_SIZE];  // keyword (upper case), letter or code of the kind; "" for the others
    int line;                        // g_NcLineNumber where it first stood
    char text[UNREAD_TEXT_SIZE];     // the text stepped over there
};

extern UnreadTextRecord g_UnreadTexts[UNREAD_TEXT_RECORDS];
extern int g_UnreadTextCount;    // records in g_UnreadTexts
extern int g_UnreadTextDropped;  // kinds met beyond UNREAD_TEXT_RECORDS

// Forgets every record; part of the interpreter reset.
void ClearUnreadTexts();

// Records text[0, textLength) of the current line as unread text of kind (key: the keyword, letter or
// code for the kinds that have one, null otherwise), unless the kind with that key is already recorded.
void NoteUnreadText(int kind, const char* key, const char* text, int textLength);

// The record as one message line without a line end: "Not read (keyword CT): CT X+45 Y+20" in English,
// its Japanese form otherwise. Returns out.
const char* FormatUnreadText(const UnreadTextRecord& record, int english, char* out, int size);

// What the pass does at a position the judgement looked at.
enum UnreadTextStep {
    UNREAD_TEXT_NONE = 0,     // nothing named: the reader reads the word (or the pass steps over the character)
    UNREAD_TEXT_STEPPED = 1,  // unread text was named and stepped over (the position is behind it)
    UNREAD_TEXT_BLOCK = 2     // unread text was named and the rest of the block is not read
};

// The value of the address word whose letter stands at letter, for the reader of that letter: it
// reads a number only where one follows (blanks, a sign, digits with an optional point, ending at a
// blank, a letter, "(", ";", "," or the line end, or at once at one of followers, the reader's own
// forms such as "<" of "M98<NAME>"). Anything else is named and stepped over (*position behind it):
// the letter alone when no value follows ("M X10."), the word when its value is no number ("X#1",
// "X10,5", "X10 20"; behind N the text after the number), a name when a letter follows at once
// ("SUPA", "CT X+20", which in a HEIDENHAIN block's first word takes the whole block). With OSP only a
// value written with "=" ("X=VC1", never evaluated) and the letter alone are named: a letter at once
// is the dialect's own word ("DA", "NCYL"). *position is left as it is when the result is
// UNREAD_TEXT_NONE.
inline int CheckWordValue(int letter, int* position, const char* line, const char* followers);
// The judgement of CheckWordValue for a word that is not plain (IsPlainNumberWord).
int JudgeWordValue(int letter, int* position, const char* line, const char* followers);

// 1 when a plain number follows the letter at letter (a sign, digits with a point) and the next word,
// a comment or the line end follows it: nearly every word of a program, which needs no judgement (an
// R or C after a "," is a corner word and is judged).
inline int IsPlainNumberWord(const char* line, int letter)
{
    const char c = line[letter];
    if (c == 'R' || c == 'C') {
        int back = letter;
        while (back > 0 && (line[back - 1] == ' ' || line[back - 1] == '\t')) --back;
        if (back > 0 && line[back - 1] == ',') return 0;
    }
    int k = letter + 1;
    if (line[k] == '+' || line[k] == '-') ++k;
    int digits = 0;
    for (; line[k] >= '0' && line[k] <= '9'; ++k) ++digits;
    if (line[k] == '.') {
        for (++k; line[k] >= '0' && line[k] <= '9'; ++k) ++digits;
    }
    if (digits == 0) return 0;
    while (line[k] == ' ') ++k;
    const char next = line[k];
    return (next >= 'A' && next <= 'Z') || next == '\n' || next == '\0' || next == '(' || next == ';';
}

inline int CheckWordValue(int letter, int* position, const char* line, const char* followers)
{
    return IsPlainNumberWord(line, letter) ? UNREAD_TEXT_NONE : JudgeWordValue(letter, position, line, followers);
}

// A character that no entry of the word chain took, at *position: blanks, digits, signs, points and
// "/" are stepped over by the pass (UNREAD_TEXT_NONE); any other text is named and stepped over. With
// OSP only a variable is named ("VC1", with its assignment "VC1=40").
int StepOverUnreadText(int* position, const char* line);
// 1 for the characters the pass steps over one at a time without judging them: blanks and the digits,
// signs and points of a number (a HEIDENHAIN block number, the digits a reader left the position on).
inline int IsSteppedOverCharacter(char c)
{
    return c == ' ' || c == '\t' || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

// 1 for a program header line of a program transferred to a SIEMENS control ("%_N_NAME_MPF",
// ";$PATH=/_N_MPF_DIR"): it names the program and holds no word.
int IsProgramTransferHeader(const char* line);
// 1 when line is a header line that holds no word: a transfer header, or a line that begins with "%"
// (any other text on it is named as a program header).
int IsHeaderLine(const char* line);

// A FANUC-family line with a ";": the text after each ";" is read as part of the block when it is all
// NC words (letters with numbers, comments in brackets); otherwise it is named and none of it is read.
// Returns line when it has no ";" outside comments; otherwise copy (NC_LINE_BUFFER_SIZE bytes) holding
// the line with every ";" and the text not read made blanks (the columns stay those of the line).
const char* SeparateSemicolonText(const char* line, char* copy, int copySize);

// A macro call G65 or G66 whose letter stands at letter: named with its arguments (to the end of the
// scan); the reader does not interpret it.
void NoteMacroCall(int code, const char* line, int letter);
// A G code the dialect does not carry out whose G letter stands at letter: named by the code as
// written (written, and with decimal > 0 the digit after the point: "G154", "G12.2") with the rest of
// the block, its arguments, which are not read either.
void NoteUnreadGCode(int written, int decimal, const char* line, int letter);
// A SIEMENS sub-program call whose L stands at letter: named with its arguments.
void NoteSubprogramCall(const char* line, int letter);

// The R word of the current block read as an arc radius (its column, or -1): a straight block with
// one is recorded as a corner rounding (SIEMENS: an R parameter) when the block ends.
extern int g_RadiusWordColumn;
// Called at the end of a block's pass: records the corner rounding of a straight block.
void NoteCornerRounding(const char* line);

// D memories that a radius compensation took its offset from without the controller defining them:
// each D number once per run, with the line where it was first used.
constexpr int UNDEFINED_RADIUS_OFFSET_RECORDS = 8;
struct UndefinedRadiusOffset {
    int number;  // the D number
    int line;    // g_NcLineNumber where it was first used
};
extern UndefinedRadiusOffset g_UndefinedRadiusOffsets[UNDEFINED_RADIUS_OFFSET_RECORDS];
extern int g_UndefinedRadiusOffsetCount;
// Called at the end of a block's pass: a compensation on with a D number the controller does not
// define is recorded (the offset stays 0, as the controller reads it).
void NoteUndefinedRadiusOffset();
// "D21 is not defined: radius offset 0" in English, its Japanese form otherwise. Returns out.
const char* FormatUndefinedRadiusOffset(const UndefinedRadiusOffset& record, int english, char* out, int size);
