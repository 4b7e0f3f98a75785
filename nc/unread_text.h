// Text of an NC program that the dialect steps over without reading it: words in lower case, variables
// and expressions, values that are not numbers, letters neither the dialect nor the machine reads,
// keywords the dialect does not know, jump labels and corner roundings of straight blocks. The pass goes on as
// before (it never rejects a block); each kind is kept once, with the NC line and the text where it
// first stood, so that a run can say it did not read the whole program. Text the dialect drops by
// design (comments, sequence numbers, block delete, the words its Parts ignore) is no such text.
// Written by the thread that runs the interpreter (one driver at a time, see interpreter_state.h); the
// reset of the interpreter clears it, so after a run it holds what that run stepped over.
#pragma once

enum UnreadTextKind {
    UNREAD_LOWER_CASE = 0,  // a word in lower-case letters ("g20", "x1.5", "ybez")
    UNREAD_VARIABLE = 1,    // a variable, named parameter or expression ("#1", "#<depth>", "[#1/2]", "$P_UIFR")
    UNREAD_VALUE = 2,       // a word whose value is not a number ("X[#1/2]", "Z#3", "FQ11", "X=R20", "R11=10")
    UNREAD_ADDRESS = 3,     // a letter the dialect or the machine does not read ("E5", "A90" without rotary axes)
    UNREAD_KEYWORD = 4,     // a keyword the dialect does not know ("MCALL", "CT", "LBL", "CYCL DEF 251")
    UNREAD_CORNER = 5,      // a corner rounding or chamfer of a straight block ("R10", ",R2.")
    UNREAD_LABEL = 6,       // a jump label ("ST1:", "_ENDE:")
    UNREAD_KIND_COUNT = 7
};

constexpr int UNREAD_TEXT_RECORDS = 32;   // kinds kept for one run; further kinds are only counted
constexpr int UNREAD_TEXT_KEY_SIZE = 24;  // the keyword or letter that makes a kind of its own
constexpr int UNREAD_TEXT_SIZE = 64;      // the text kept of an occurrence (printable ASCII)

struct UnreadTextRecord {
    int kind;                        // UnreadTextKind
    char key[UNREAD_TEXT_KEY_SIZE];  // keyword (upper case) or letter of the kind; "" for the other kinds
    int line;                        // g_NcLineNumber where it first stood
    char text[UNREAD_TEXT_SIZE];     // the text stepped over there
};

extern UnreadTextRecord g_UnreadTexts[UNREAD_TEXT_RECORDS];
extern int g_UnreadTextCount;    // records in g_UnreadTexts
extern int g_UnreadTextDropped;  // kinds met beyond UNREAD_TEXT_RECORDS

// Forgets every record; part of the interpreter reset.
void ClearUnreadTexts();

// Records text[0, textLength) of the current line as unread text of kind (key: the keyword or letter
// for the keyword and address kinds, null otherwise), unless its kind is already recorded.
void NoteUnreadText(int kind, const char* key, const char* text, int textLength);

// The record as one message line without a line end: "Not read (keyword CT): CT X+45 Y+20" in English,
// its Japanese form otherwise. Returns out.
const char* FormatUnreadText(const UnreadTextRecord& record, int english, char* out, int size);

// What the pass finds at position of line (the scan ends at end): UNREAD_TEXT_NONE when the pass reads
// the word there as before; UNREAD_TEXT_STEPPED when it is unread text, recorded and stepped over
// (position behind it); UNREAD_TEXT_BLOCK when a HEIDENHAIN block begins with a keyword the dialect does
// not know (recorded) or is a STOP: the rest of the block is not read. The pass judges no text after a
// ";": SIEMENS and HEIDENHAIN end the block there, and in the FANUC family it is what such programs
// write as a comment, though the pass reads the words in it.
enum UnreadTextStep { UNREAD_TEXT_NONE = 0, UNREAD_TEXT_STEPPED = 1, UNREAD_TEXT_BLOCK = 2 };
int StepOverUnreadText(int* position, const char* line, int end);

// 1 for a character that can begin text StepOverUnreadText judges: a letter, "_" or a character of a
// variable or an expression; not the blanks, digits, signs, points and brackets the pass steps over.
inline int MayBeginUnreadText(char c)
{
    return (c >= 'A' && c <= 'z') || (c >= '<' && c <= '@') || (c >= '!' && c <= '\'' && c != '%') ||
           (c >= '{' && c <= '}');
}

// 1 for a program header line of a program transferred to a SIEMENS control ("%_N_NAME_MPF",
// ";$PATH=/_N_MPF_DIR"): it names the program and holds no word.
int IsProgramTransferHeader(const char* line);

// The R word of the current block read as an arc radius (its column, or -1): a straight block with
// one is recorded as a corner rounding when the block ends.
extern int g_RadiusWordColumn;
// Called at the end of a block's pass: records the corner rounding of a straight block.
void NoteCornerRounding(const char* line);
