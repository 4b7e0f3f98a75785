// Text the dialect steps over unread: the check the pass makes at each word, the records of a run and
// their messages.
#include "nc/unread_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/interpreter_state.h"

UnreadTextRecord g_UnreadTexts[UNREAD_TEXT_RECORDS];
int g_UnreadTextCount = 0;
int g_UnreadTextDropped = 0;
int g_RadiusWordColumn = -1;

namespace {

// Character classes of the checks, one table look-up per character (the pass meets every word).
enum : unsigned char {
    CHAR_UPPER = 1,
    CHAR_LOWER = 2,
    CHAR_DIGIT = 4,
    CHAR_VARIABLE = 8,  // begins a variable, a named parameter or an expression, which no dialect reads
    CHAR_ADDRESS = 16,  // an address letter every dialect's letter chain reads
};

struct CharClasses {
    unsigned char of[256];
    CharClasses() : of()
    {
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = CHAR_UPPER;
        for (int c = 'a'; c <= 'z'; ++c) of[c] = CHAR_LOWER;
        for (int c = '0'; c <= '9'; ++c) of[c] = CHAR_DIGIT;
        for (const char* c = "#[]$<>=@&!?{}^\"'|\\`"; *c != '\0'; ++c) of[(unsigned char)*c] = CHAR_VARIABLE;
        for (const char* c = "GTMKRPQLDHFOSNW"; *c != '\0'; ++c) of[(unsigned char)*c] |= CHAR_ADDRESS;
    }
};
const CharClasses kClasses;

int Is(char c, int classes) { return kClasses.of[(unsigned char)c] & classes; }
int IsLower(char c) { return Is(c, CHAR_LOWER); }
int IsLetter(char c) { return Is(c, CHAR_UPPER | CHAR_LOWER); }
int IsDigit(char c) { return Is(c, CHAR_DIGIT); }
int IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return IsLower(c) ? (char)(c - 'a' + 'A') : c; }
int BeginsVariable(char c) { return Is(c, CHAR_VARIABLE); }

// Letters (and "_") from position: the length of the name that begins there.
int LetterRun(const char* line, int position, int end)
{
    int k = position;
    while (k < end && (IsLetter(line[k]) || line[k] == '_')) ++k;
    return k - position;
}

// End of a name: its letters, then letters, digits and "_" ("CYCLE81", "WORKING_STEP").
int NameEnd(const char* line, int position, int end)
{
    int k = position;
    while (k < end && (IsLetter(line[k]) || IsDigit(line[k]) || line[k] == '_')) ++k;
    return k;
}

// End of an address word: the letter and the digits, signs and points after it.
int WordEnd(const char* line, int position, int end)
{
    int k = position + 1;
    while (k < end && (IsDigit(line[k]) || line[k] == '.' || line[k] == '+' || line[k] == '-')) ++k;
    return k;
}

// End of a text up to the next blank, comment or line end; a "[" reaches to its "]".
int TextEnd(const char* line, int position, int end)
{
    int depth = 0;
    int k = position;
    while (k < end && line[k] != '\n' && line[k] != '\r' && line[k] != '(' && line[k] != ';' &&
           (depth > 0 || !IsBlank(line[k]))) {
        if (line[k] == '[') ++depth;
        if (line[k] == ']' && depth > 0) --depth;
        ++k;
    }
    return k > position ? k : position + 1;
}

// A keyword the pass reads, with its length and the length of its first word (a name).
struct Keyword {
    const char* text;
    int length;
    int first;
};

constexpr Keyword MakeKeyword(const char* text)
{
    int length = 0, first = -1;
    for (; text[length] != '\0'; ++length) {
        const char c = text[length];
        if (first < 0 && !((c >= 'A' && c <= 'Z') || c == '_')) first = length;
    }
    return {text, length, first < 0 ? length : first};
}

// 1 when one of the keywords stands at position (case ignored) and its first word is the whole name
// there (letters long).
template <int N>
int AnyKeywordIsName(const char* line, int position, int letters, const Keyword (&keywords)[N])
{
    const char first = Upper(line[position]);
    for (const Keyword& k : keywords) {
        if (k.first != letters || k.text[0] != first) continue;
        int same = 1;
        for (int i = 1; i < k.length && same; ++i) same = Upper(line[position + i]) == k.text[i];
        if (same) return 1;
    }
    return 0;
}

// The HEIDENHAIN keywords the pass reads that begin with first (a name of at least two letters there).
int IsHeidenhainName(const char* line, int position, int letters, char first)
{
    switch (first) {
    case 'F': {
        static constexpr Keyword keywords[] = {MakeKeyword("FMAX")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    case 'C': {
        static constexpr Keyword keywords[] = {
            MakeKeyword("CC"),        MakeKeyword("CP"),      MakeKeyword("CX"),       MakeKeyword("CY"),
            MakeKeyword("CZ"),        MakeKeyword("CCX"),     MakeKeyword("CCY"),      MakeKeyword("CCZ"),
            MakeKeyword("CALL PGM"),  MakeKeyword("CALLPGM"), MakeKeyword("CYCL DEF"), MakeKeyword("CYCLDEF"),
            MakeKeyword("CYCL CALL"), MakeKeyword("CYCLCALL")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    case 'D': {
        static constexpr Keyword keywords[] = {MakeKeyword("DR+"), MakeKeyword("DR-")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    case 'L': {
        static constexpr Keyword keywords[] = {MakeKeyword("LP"), MakeKeyword("LX"), MakeKeyword("LY"),
                                               MakeKeyword("LZ")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    case 'R': {
        static constexpr Keyword keywords[] = {MakeKeyword("RL"), MakeKeyword("RR")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    case 'I': {
        static constexpr Keyword keywords[] = {MakeKeyword("IX"), MakeKeyword("IY"), MakeKeyword("IZ"),
                                               MakeKeyword("IPA"), MakeKeyword("IPR")};
        if (AnyKeywordIsName(line, position, letters, keywords)) return 1;
        // IA, IB, IC: incremental words of the machine's rotary axes.
        const char axis = Upper(line[position + 1]);
        return letters == 2 && g_MachineKind != 0 && (axis == g_Rotary1Letter || axis == g_Rotary2Letter);
    }
    case 'P': {
        static constexpr Keyword keywords[] = {MakeKeyword("PA"), MakeKeyword("PR"), MakeKeyword("PLANE ")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    case 'B': {
        static constexpr Keyword keywords[] = {MakeKeyword("BLK"), MakeKeyword("BEGIN PGM"), MakeKeyword("BEGINPGM")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    case 'E': {
        static constexpr Keyword keywords[] = {MakeKeyword("END PGM"), MakeKeyword("ENDPGM")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    case 'T': {
        static constexpr Keyword keywords[] = {MakeKeyword("TOOL"), MakeKeyword("TOOLCALL"), MakeKeyword("TOOLDEF")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    case 'M': {
        static constexpr Keyword keywords[] = {MakeKeyword("MAX")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    default: return 0;
    }
}

// The names the dialect reads at position (a name of at least two letters).
int IsKnownName(const char* line, int position, int letters)
{
    if (g_DialectHeidenhain) return IsHeidenhainName(line, position, letters, Upper(line[position]));
    static constexpr Keyword jump[] = {MakeKeyword("GOTO")};
    if (g_RunFromMemory && AnyKeywordIsName(line, position, letters, jump)) return 1;
    if (g_DialectSiemens) {
        static constexpr Keyword keywords[] = {MakeKeyword("TRAORI"),   MakeKeyword("TRAFOOF"), MakeKeyword("CYCLE800"),
                                               MakeKeyword("ORIEULER"), MakeKeyword("ORIRPY2"), MakeKeyword("ORIRPY"),
                                               MakeKeyword("SUPA")};
        return AnyKeywordIsName(line, position, letters, keywords);
    }
    return 0;
}

int IsConfiguredLetter(const char* chars, int count, char c)
{
    for (int k = 0; k < count; ++k) {
        if (chars[k] == c && c != '\0' && c != ' ') return 1;
    }
    return 0;
}

// 1 when the letter chain of the pass reads the upper-case letter at position as a word of its own.
int IsLetterRead(const char* line, int position)
{
    const char c = line[position];
    const char next = line[position + 1];
    if (Is(c, CHAR_ADDRESS)) return 1;
    const char* axes = g_MachineAxisLetters;  // c is a letter: never the blank or NUL of a letter not given
    const char* centres = g_ArcCentreLetters;
    if (c == axes[0] || c == axes[1] || c == axes[2] || c == centres[0] || c == centres[1] || c == centres[2]) return 1;
    if (g_SpindleControl && c == g_SpindleControlCode) return 1;
    if (IsConfiguredLetter(g_IncrementalAxisChars, 4, c) || IsConfiguredLetter(g_IncrementalOtherChars, 4, c)) return 1;
    if (g_DialectHeidenhain && c == 'C' && (IsBlank(next) || next == 'X' || next == 'Y' || next == 'Z')) return 1;
    if (g_DialectSiemens && (c == 'A' || c == 'B' || c == 'C') && IsDigit(next) && line[position + 2] == '=') return 1;
    if (c == 'A' && g_MachineWire) return 1;
    return g_MachineKind != 0 && c != ' ' && (c == g_Rotary1Letter || c == g_Rotary2Letter);
}

// 1 when the word at position (a rotary letter) turns to 0: a rotary word that moves nothing.
int IsZeroRotaryWord(const char* line, int position)
{
    const char c = line[position];
    if (c != 'A' && c != 'B' && c != 'C') return 0;
    const char* start = line + position + 1;
    char* stop = nullptr;
    const double value = std::strtod(start, &stop);
    return stop != start && value == 0.0;
}

// The value of a word the pass reads: a value that is not a number is recorded, and the pass reads the
// word as before; SIEMENS writes an expression or an extended address with "=" ("X=R20", "R11=10"),
// which is stepped over (UNREAD_TEXT_STEPPED) rather than read as a word of value 0.
int CheckWordValue(int* position, const char* line, int end)
{
    const int p = *position;
    const char letter = line[p];
    const char next = line[p + 1];
    // T= is the dialect's tool word, A2= to C5= its orientation words.
    if (g_DialectSiemens && (letter == 'T' || (letter >= 'A' && letter <= 'C' && IsDigit(next) && line[p + 2] == '=')))
        return UNREAD_TEXT_NONE;
    int k = p + 1;
    if (g_DialectSiemens) {
        while (k < end && k < p + 5 && IsDigit(line[k])) ++k;  // R101=, S1=: a few digits
        while (k < end && IsBlank(line[k])) ++k;
        if (k < end && line[k] == '=') {
            *position = TextEnd(line, k, end);
            NoteUnreadText(UNREAD_VALUE, nullptr, line + p, *position - p);
            return UNREAD_TEXT_STEPPED;
        }
        k = p + 1;
    }
    while (k < end && IsBlank(line[k])) ++k;
    int variable = k < end && BeginsVariable(line[k]);
    if (g_DialectHeidenhain) {
        if (k < end && (line[k] == '+' || line[k] == '-')) ++k;
        variable |= k < end && (line[k] == 'Q' || line[k] == 'q');  // a Q parameter as the value
    }
    if (variable) NoteUnreadText(UNREAD_VALUE, nullptr, line + p, TextEnd(line, p, end) - p);
    return UNREAD_TEXT_NONE;
}

// Index of the first word of a HEIDENHAIN block: behind blanks and the block number.
int FindBlockStart(const char* line, int end)
{
    int k = 0;
    while (k < end && IsBlank(line[k])) ++k;
    while (k < end && IsDigit(line[k])) ++k;
    while (k < end && IsBlank(line[k])) ++k;
    return k;
}

// A name of at least two letters at position.
int StepOverName(int* position, const char* line, int end, int letters)
{
    const int p = *position;
    if (IsKnownName(line, p, letters)) return UNREAD_TEXT_NONE;
    int nameEnd = NameEnd(line, p, end);
    // The kind is the name's letters ("FN" of "FN18", "LBL" of "LBL2").
    char key[UNREAD_TEXT_KEY_SIZE];
    const int length = letters < (int)sizeof key - 1 ? letters : (int)sizeof key - 1;
    int lower = 0;
    for (int k = 0; k < length; ++k) {
        lower |= IsLower(line[p + k]);
        key[k] = Upper(line[p + k]);
    }
    key[length] = '\0';
    const int kind = lower ? UNREAD_LOWER_CASE : UNREAD_KEYWORD;
    if (g_DialectHeidenhain) {
        if (std::strcmp(key, "STOP") == 0) {
            // A programmed stop: nothing of it moves the tool; its letters are no words.
            *position = end;
            return UNREAD_TEXT_BLOCK;
        }
        if (p == FindBlockStart(line, end)) {
            // A block the dialect cannot take is not read at all: its words would be read as others.
            int last = end;
            while (last > p && IsBlank(line[last - 1])) --last;
            NoteUnreadText(kind, lower ? nullptr : key, line + p, last - p);
            *position = end;
            return UNREAD_TEXT_BLOCK;
        }
        // A Q parameter as a value ("FQ11", "XQ102"); the incremental word of a rotary axis the machine
        // does not have ("IA+90").
        if (letters == 2 && key[1] == 'Q') {
            NoteUnreadText(UNREAD_VALUE, nullptr, line + p, TextEnd(line, p, end) - p);
            *position = nameEnd;
            return UNREAD_TEXT_STEPPED;
        }
        if (letters == 2 && key[0] == 'I' && (key[1] == 'A' || key[1] == 'B' || key[1] == 'C')) {
            const int wordEnd = WordEnd(line, p + 1, end);
            NoteUnreadText(UNREAD_ADDRESS, key, line + p, wordEnd - p);
            *position = wordEnd;
            return UNREAD_TEXT_STEPPED;
        }
    } else if (letters == 2 && !lower && (key[0] == 'G' || key[0] == 'M')) {
        // G or M directly followed by a letter: the pass reads the code as 0 and ends the block there.
        NoteUnreadText(UNREAD_KEYWORD, key, line + p, TextEnd(line, p, end) - p);
        return UNREAD_TEXT_NONE;
    }
    if (line[nameEnd] == ':') {  // a jump label ("ST1:", "_ENDE:")
        NoteUnreadText(UNREAD_LABEL, nullptr, line + p, nameEnd + 1 - p);
        *position = nameEnd + 1;
        return UNREAD_TEXT_STEPPED;
    }
    if (line[nameEnd] == '=') nameEnd = TextEnd(line, p, end);  // an assignment ("CR=4.", "FUS=3000")
    NoteUnreadText(kind, lower ? nullptr : key, line + p, nameEnd - p);
    *position = nameEnd;
    return UNREAD_TEXT_STEPPED;
}

// Copies text as printable ASCII (other bytes become "?"), blanks at its ends left out.
void CopyText(char* out, int size, const char* text, int length)
{
    while (length > 0 && (IsBlank(*text) || *text == '\r')) ++text, --length;
    while (length > 0 && (IsBlank(text[length - 1]) || text[length - 1] == '\r')) --length;
    if (length > size - 1) length = size - 1;
    for (int k = 0; k < length; ++k) {
        const unsigned char c = (unsigned char)text[k];
        out[k] = c == '\t' ? ' ' : (c >= 0x20 && c < 0x7F) ? (char)c : '?';
    }
    out[length] = '\0';
}

}  // namespace

void ClearUnreadTexts()
{
    g_UnreadTextCount = 0;
    g_UnreadTextDropped = 0;
    g_RadiusWordColumn = -1;
}

void NoteUnreadText(int kind, const char* key, const char* text, int textLength)
{
    if (kind < 0 || kind >= UNREAD_KIND_COUNT) return;
    char keyText[UNREAD_TEXT_KEY_SIZE] = "";
    if (key != nullptr) CopyText(keyText, sizeof keyText, key, (int)std::strlen(key));
    for (int k = 0; k < g_UnreadTextCount; ++k) {
        if (g_UnreadTexts[k].kind == kind && std::strcmp(g_UnreadTexts[k].key, keyText) == 0) return;
    }
    if (g_UnreadTextCount >= UNREAD_TEXT_RECORDS) {
        ++g_UnreadTextDropped;
        return;
    }
    UnreadTextRecord& record = g_UnreadTexts[g_UnreadTextCount++];
    record.kind = kind;
    std::memcpy(record.key, keyText, sizeof keyText);
    record.line = g_NcLineNumber;
    CopyText(record.text, sizeof record.text, text, textLength > 0 ? textLength : 0);
}

const char* FormatUnreadText(const UnreadTextRecord& record, int english, char* out, int size)
{
    static const char* const kinds[UNREAD_KIND_COUNT][2] = {{"lower-case word", "小文字の語"},
                                                            {"variable or expression", "変数・式"},
                                                            {"value that is not a number", "数値でない値"},
                                                            {"address", "アドレス"},
                                                            {"keyword", "キーワード"},
                                                            {"corner rounding or chamfer", "コーナーR・面取り"},
                                                            {"jump label", "ジャンプ先ラベル"}};
    const int kind = record.kind >= 0 && record.kind < UNREAD_KIND_COUNT ? record.kind : UNREAD_KEYWORD;
    const char* name = kinds[kind][english ? 0 : 1];
    const char* space = record.key[0] != '\0' ? " " : "";
    std::snprintf(out, (size_t)size, english ? "Not read (%s%s%s): %s" : "読めない記述 (%s%s%s): %s", name, space,
                  record.key, record.text);
    return out;
}

int IsProgramTransferHeader(const char* line)
{
    while (IsBlank(*line)) ++line;
    if (*line != '%' && *line != ';') return 0;
    return std::strncmp(line, "%_N_", 4) == 0 || strncasecmp(line, ";$PATH=", 7) == 0;
}

namespace {

// 1 when the upper-case letter c begins a word the pass reads whatever the word after it: the address
// letters, the machine's axis and arc-centre letters.
int IsCommonAddress(char c)
{
    const char* axes = g_MachineAxisLetters;  // c is a letter: never the blank or NUL of a letter not given
    const char* centres = g_ArcCentreLetters;
    return Is(c, CHAR_ADDRESS) || c == axes[0] || c == axes[1] || c == axes[2] || c == centres[0] || c == centres[1] ||
           c == centres[2];
}

// 1 when the text at p is a word the pass reads as it stands: a common address letter with a number
// that only its own digits, point and sign begin (not a HEIDENHAIN Q parameter behind a sign, not a
// SIEMENS extended address "R101=10"). The pass meets such words most; the rest is judged in full.
int IsPlainWord(const char* line, int p)
{
    const char c = line[p];
    const char next = line[p + 1];
    if (g_DialectHeidenhain) {
        if (c == 'C' && IsBlank(next)) return 1;  // an arc block "C X+10 Y+0 DR+"
        // Its keywords ("FMAX", "CC", "DR+") are met in every other block.
        if (IsLetter(next)) return IsHeidenhainName(line, p, LetterRun(line, p, p + UNREAD_TEXT_KEY_SIZE), Upper(c));
    }
    if (!Is(c, CHAR_UPPER) || !IsCommonAddress(c)) return 0;
    if (next == '.') return 1;
    if (IsBlank(next)) {  // "L X+10": the value, if any, follows the blanks
        int k = p + 2;
        while (IsBlank(line[k])) ++k;
        if (BeginsVariable(line[k]) || (g_DialectSiemens && c == 'T')) return 0;
        if (line[k] == '+' || line[k] == '-') ++k;
        return !g_DialectHeidenhain || (line[k] != 'Q' && line[k] != 'q');
    }
    if (next == '+' || next == '-') return !g_DialectHeidenhain || (line[p + 2] != 'Q' && line[p + 2] != 'q');
    if (!IsDigit(next)) return 0;
    if (!g_DialectSiemens) return 1;
    int k = p + 2;
    while (k < p + 5 && IsDigit(line[k])) ++k;  // the digits of an extended address are few
    return line[k] != '=';
}

// 1 when position lies behind a ";" of a FANUC-family line: what such programs write as a comment,
// though the pass reads the words in it.
int IsAfterFanucSemicolon(const char* line, int position)
{
    return g_DialectCode == DIALECT_DEFAULT && !g_DialectSiemens && std::memchr(line, ';', (size_t)position) != nullptr;
}

// The full judgement of StepOverUnreadText.
[[gnu::noinline]] int JudgeText(int* position, const char* line, int end)
{
    const int p = *position;
    if (IsAfterFanucSemicolon(line, p)) return UNREAD_TEXT_NONE;
    const char c = line[p];
    const char next = line[p + 1];
    if (Is(c, CHAR_UPPER) && (IsDigit(next) || next == '.' || next == '-' || next == '+') && IsLetterRead(line, p)) {
        if (g_DialectHeidenhain) {
            if ((next == '+' || next == '-') && (line[p + 2] == 'Q' || line[p + 2] == 'q'))
                NoteUnreadText(UNREAD_VALUE, nullptr, line + p, TextEnd(line, p, end) - p);
            return UNREAD_TEXT_NONE;
        }
        return g_DialectSiemens ? CheckWordValue(position, line, end) : UNREAD_TEXT_NONE;
    }
    if (IsLetter(c) || c == '_') {
        const int letters = LetterRun(line, p, end);
        if (letters >= 2) return StepOverName(position, line, end, letters);
        if (IsLower(c)) {
            // HEIDENHAIN reads its L and C blocks in either case.
            if (g_DialectHeidenhain && (c == 'l' || c == 'c')) return UNREAD_TEXT_NONE;
            int wordEnd = WordEnd(line, p, end);
            if (line[wordEnd] == '=') wordEnd = TextEnd(line, p, end);  // an assignment ("r10=449.8")
            NoteUnreadText(UNREAD_LOWER_CASE, nullptr, line + p, wordEnd - p);
            *position = wordEnd;
            return UNREAD_TEXT_STEPPED;
        }
        if (c == '_') return UNREAD_TEXT_NONE;
        if (IsLetterRead(line, p)) return CheckWordValue(position, line, end);
        if (IsZeroRotaryWord(line, p)) return UNREAD_TEXT_NONE;  // A0 on a machine without A moves nothing
        // The word: the letter and its number, or an expression written as its value.
        const int wordEnd = BeginsVariable(line[p + 1]) ? TextEnd(line, p, end) : WordEnd(line, p, end);
        if (p > 0 && line[p - 1] == ',' && (c == 'R' || c == 'C')) {
            NoteUnreadText(UNREAD_CORNER, nullptr, line + p - 1, wordEnd - p + 1);
        } else {
            const char key[2] = {c, '\0'};
            NoteUnreadText(UNREAD_ADDRESS, key, line + p, wordEnd - p);
        }
        *position = wordEnd;
        return UNREAD_TEXT_STEPPED;
    }
    if (BeginsVariable(c)) {
        const int textEnd = TextEnd(line, p, end);
        NoteUnreadText(UNREAD_VARIABLE, nullptr, line + p, textEnd - p);
        *position = textEnd;
        return UNREAD_TEXT_STEPPED;
    }
    return UNREAD_TEXT_NONE;
}

}  // namespace

int StepOverUnreadText(int* position, const char* line, int end)
{
    if (g_DialectOsp) return UNREAD_TEXT_NONE;  // OSP's variables and keywords are its own
    const char c = line[*position];
    if (!Is(c, CHAR_UPPER | CHAR_LOWER | CHAR_VARIABLE) && c != '_') return UNREAD_TEXT_NONE;
    if (IsPlainWord(line, *position)) return UNREAD_TEXT_NONE;
    return JudgeText(position, line, end);
}

void NoteCornerRounding(const char* line)
{
    const int column = g_RadiusWordColumn;
    g_RadiusWordColumn = -1;
    if (column < 0 || g_DialectHeidenhain || g_DialectOsp || IsAfterFanucSemicolon(line, column)) return;
    if (g_MotionKind == MOTION_ARC_CW || g_MotionKind == MOTION_ARC_CCW) return;
    // An R with a value that is no number was recorded as that.
    int k = column + 1;
    while (IsDigit(line[k])) ++k;
    if (line[k] == '=' || !(IsDigit(line[column + 1]) || std::strchr("+-.", line[column + 1]) != nullptr)) return;
    const int start = column > 0 && line[column - 1] == ',' ? column - 1 : column;
    const int end = (int)std::strlen(line);
    NoteUnreadText(UNREAD_CORNER, nullptr, line + start, WordEnd(line, column, end) - start);
}
