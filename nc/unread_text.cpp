// Text the dialect's reader does not take: the judgement where a letter's reader finds no number and
// where no entry of the word chain takes a character, the FANUC-family text after ";", the records of
// a run and their messages.
#include "nc/unread_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/block_state.h"
#include "nc/interpreter_state.h"
#include "platform/os/text.h"

UnreadTextRecord g_UnreadTexts[UNREAD_TEXT_RECORDS];
int g_UnreadTextCount = 0;
int g_UnreadTextDropped = 0;
int g_RadiusWordColumn = -1;
UndefinedRadiusOffset g_UndefinedRadiusOffsets[UNDEFINED_RADIUS_OFFSET_RECORDS];
int g_UndefinedRadiusOffsetCount = 0;

namespace {

// Character classes of the judgement, one table look-up per character.
enum : unsigned char {
    CHAR_UPPER = 1,
    CHAR_LOWER = 2,
    CHAR_DIGIT = 4,
    CHAR_VARIABLE = 8,  // begins a variable, a named parameter or an expression, which no dialect reads
};

struct CharClasses {
    unsigned char of[256];
    CharClasses() : of()
    {
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = CHAR_UPPER;
        for (int c = 'a'; c <= 'z'; ++c) of[c] = CHAR_LOWER;
        for (int c = '0'; c <= '9'; ++c) of[c] = CHAR_DIGIT;
        for (const char* c = "#[]$<>=&!?{}^\"'|\\`*"; *c != '\0'; ++c) of[(unsigned char)*c] = CHAR_VARIABLE;
    }
};
const CharClasses kClasses;

int Is(char c, int classes) { return kClasses.of[(unsigned char)c] & classes; }
int IsLower(char c) { return Is(c, CHAR_LOWER); }
int IsLetter(char c) { return Is(c, CHAR_UPPER | CHAR_LOWER); }
int IsDigit(char c) { return Is(c, CHAR_DIGIT); }
char Upper(char c) { return IsLower(c) ? (char)(c - 'a' + 'A') : c; }
int BeginsVariable(char c) { return Is(c, CHAR_VARIABLE); }

// Index where the scan of the line ends: the line end, or with SIEMENS and HEIDENHAIN the first ";".
int ScanEnd(const char* line)
{
    const int semicolonEnds = g_DialectSiemens || g_DialectHeidenhain;
    int k = 0;
    while (!IsLineEnd(line[k]) && !(semicolonEnds && line[k] == ';')) ++k;
    return k;
}

// Letters (and "_") from position: the length of the name that begins there.
int LetterRun(const char* line, int position)
{
    int k = position;
    while (IsLetter(line[k]) || line[k] == '_') ++k;
    return k - position;
}

// End of a name: its letters, then letters, digits and "_" ("CYCLE81", "WORKING_STEP").
int NameEnd(const char* line, int position)
{
    int k = position;
    while (IsLetter(line[k]) || IsDigit(line[k]) || line[k] == '_') ++k;
    return k;
}

// End of the number at position (a sign, digits, a point, digits; one digit at least), or -1.
int NumberEnd(const char* line, int position)
{
    int k = position;
    if (line[k] == '+' || line[k] == '-') ++k;
    int digits = 0;
    for (; IsDigit(line[k]); ++k) ++digits;
    if (line[k] == '.') {
        for (++k; IsDigit(line[k]); ++k) ++digits;
    }
    return digits > 0 ? k : -1;
}

// End of an address word: the letter, blanks, and the digits, signs and points after them.
int WordEnd(const char* line, int position)
{
    int k = position + 1;
    while (IsBlank(line[k])) ++k;
    const int number = NumberEnd(line, k);
    return number >= 0 ? number : position + 1;
}

// End of a text up to the next blank, comment, ";" or line end; a "[" reaches to its "]".
int TextEnd(const char* line, int position)
{
    int depth = 0;
    int k = position;
    while (!IsLineEnd(line[k]) && line[k] != '(' && line[k] != ';' && (depth > 0 || !IsBlank(line[k]))) {
        if (line[k] == '[') ++depth;
        if (line[k] == ']' && depth > 0) --depth;
        ++k;
    }
    return k > position ? k : position + 1;
}

// End of the number text of the word whose letter stands at letter: up to the next letter, "(", ";"
// or the line end, blanks at its end left out.
int NumberTextEnd(const char* line, int letter)
{
    int k = letter + 1;
    while (!IsLineEnd(line[k]) && !IsLetter(line[k]) && line[k] != '(' && line[k] != ';') ++k;
    while (k > letter + 1 && IsBlank(line[k - 1])) --k;
    return k;
}

// Index of the first word of a block: behind blanks and the block number (HEIDENHAIN).
int FindBlockStart(const char* line)
{
    int k = 0;
    while (IsBlank(line[k])) ++k;
    while (IsDigit(line[k])) ++k;
    while (IsBlank(line[k])) ++k;
    return k;
}

// Names and steps over text[position, stop): returns UNREAD_TEXT_STEPPED.
int StepOver(int* position, const char* line, int stop, int kind, const char* key)
{
    const int p = *position;
    if (stop <= p) stop = p + 1;
    NoteUnreadText(kind, key, line + p, stop - p);
    *position = stop;
    return UNREAD_TEXT_STEPPED;
}

// The key an unread G code is named by: "G154", with decimal > 0 "G12.2".
void FormatGCodeKey(int written, int decimal, char* key, int size)
{
    if (decimal > 0)
        std::snprintf(key, (size_t)size, "G%d.%d", written, decimal);
    else
        std::snprintf(key, (size_t)size, "G%d", written);
}

// Names the rest of the scan from position: the rest of the block is not read.
int StepOverBlock(int* position, const char* line, int kind, const char* key)
{
    const int p = *position;
    int end = ScanEnd(line);
    while (end > p && IsBlank(line[end - 1])) --end;
    NoteUnreadText(kind, key, line + p, end - p);
    *position = ScanEnd(line);
    return UNREAD_TEXT_BLOCK;
}

// A name (a letter followed at once by a letter, or a name of "_") at position that no reader took.
int StepOverName(int* position, const char* line)
{
    const int p = *position;
    const int letters = LetterRun(line, p);
    int nameEnd = NameEnd(line, p);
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
    const char* kindKey = lower ? nullptr : key;
    if (g_DialectHeidenhain) {
        // A block the dialect cannot take is not read at all: its words would be read as others.
        if (p == FindBlockStart(line)) return StepOverBlock(position, line, kind, kindKey);
        // A Q parameter as a value ("FQ11", "XQ102"); the incremental word of a rotary axis the machine
        // does not have ("IA+90").
        if (letters == 2 && key[1] == 'Q') return StepOver(position, line, TextEnd(line, p), UNREAD_VALUE, nullptr);
        if (letters == 2 && key[0] == 'I' && (key[1] == 'A' || key[1] == 'B' || key[1] == 'C')) {
            return StepOver(position, line, WordEnd(line, p + 1), UNREAD_ADDRESS, key);
        }
    } else if (letters == 2 && !lower && (key[0] == 'G' || key[0] == 'M')) {
        // G or M directly followed by a letter ("MX10."): no code is read, and none of the word.
        return StepOver(position, line, TextEnd(line, p), UNREAD_KEYWORD, key);
    }
    if (line[nameEnd] == ':') return StepOver(position, line, nameEnd + 1, UNREAD_LABEL, nullptr);  // "ST1:"
    if (line[nameEnd] == '=') nameEnd = TextEnd(line, p);  // an assignment ("CR=4.", "FUS=3000")
    return StepOver(position, line, nameEnd, kind, kindKey);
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

// 1 when c may stand right behind a word's number: a blank, a letter, a comment, ";", "," (a corner
// word), "%" or the line end; HEIDENHAIN also ends a block with "*"; followers add the reader's own
// forms.
int EndsNumber(char c, const char* followers)
{
    if (IsBlank(c) || IsLineEnd(c) || IsLetter(c) || c == '(' || c == ';') return 1;
    if ((c == '*' && g_DialectHeidenhain) || c == '%') return 1;  // the block's and the tape's end marks
    return followers[0] != '\0' && std::strchr(followers, c) != nullptr;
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

// 1 when text at position may stand right behind a word's number: EndsNumber, or the "," of a corner
// word that follows (",R2.", ", C 8"); "X10,5" holds a decimal comma.
int EndsNumberAt(const char* line, int position, const char* followers)
{
    if (line[position] != ',') return EndsNumber(line[position], followers);
    int k = position + 1;
    while (IsBlank(line[k])) ++k;
    return line[k] == 'R' || line[k] == 'C';
}

// 1 when the R or C at letter follows a "," (blanks between): a corner rounding or chamfer (",R2.",
// "Y55, R 3"), never an arc radius or an axis word.
int IsCornerWord(const char* line, int letter)
{
    if (line[letter] != 'R' && line[letter] != 'C') return 0;
    int k = letter;
    while (k > 0 && IsBlank(line[k - 1])) --k;
    return k > 0 && line[k - 1] == ',';
}

// Names a corner word whose letter stands at letter, from its ",": returns UNREAD_TEXT_STEPPED.
int StepOverCornerWord(int* position, const char* line, int letter)
{
    int comma = letter;
    while (comma > 0 && line[comma] != ',') --comma;
    NoteUnreadText(UNREAD_CORNER, nullptr, line + comma, WordEnd(line, letter) - comma);
    *position = WordEnd(line, letter);
    return UNREAD_TEXT_STEPPED;
}

// The kind of a word whose value is no number: a SIEMENS R word is an R parameter.
int ValueKind(char letter) { return g_DialectSiemens && letter == 'R' ? UNREAD_R_PARAMETER : UNREAD_VALUE; }

}  // namespace

void ClearUnreadTexts()
{
    g_UnreadTextCount = 0;
    g_UnreadTextDropped = 0;
    g_RadiusWordColumn = -1;
    g_UndefinedRadiusOffsetCount = 0;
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
    static const char* const kinds[UNREAD_KIND_COUNT][2] = {
        {"lower-case word", "小文字の語"},
        {"variable or expression", "変数・式"},
        {"value that is not a number", "数値でない値"},
        {"address", "アドレス"},
        {"keyword", "キーワード"},
        {"corner rounding or chamfer", "コーナーR・面取り"},
        {"jump label", "ジャンプ先ラベル"},
        {"address without a value", "値のないアドレス"},
        {"sequence number followed by text", "シーケンス番号の後の記述"},
        {"macro call", "マクロ呼び出し"},
        {"sub-program call", "サブプログラム呼び出し"},
        {"R parameter", "Rパラメータ"},
        {"program header", "プログラムヘッダ"},
        {"text after a semicolon", "セミコロンの後の記述"},
        {"@ code", "@コード"},
        {"character", "文字"},
        {"G code", "Gコード"},
        {"word no code of its block takes", "ブロックのどのコードも取らない語"},
        {"code without the word it needs", "必要な語のないコード"},
        {"jump", "ジャンプ"}};
    const int kind = record.kind >= 0 && record.kind < UNREAD_KIND_COUNT ? record.kind : UNREAD_KEYWORD;
    const char* name = kinds[kind][english ? 0 : 1];
    const char* space = record.key[0] != '\0' ? " " : "";
    std::snprintf(out, (size_t)size, english ? "Not read (%s%s%s): %s" : "読めない記述 (%s%s%s): %s", name, space,
                  record.key, record.text);
    return out;
}

namespace {

// OSP: a letter followed at once by a letter is one of the dialect's own words ("DA", "HA", "NCYL",
// "RTS", "PAB=") and goes to its reader. A value written with "=" is a variable or an expression
// ("X=VC1", "Z=VC4*2"), which is not evaluated: it is named and the axis does not move, never read as
// 0; so is a value that is no number ("X[VC1]", "X-VC1"). The letter alone before the next word or the
// line end has no value.
int JudgeOspWordValue(int letter, int* position, const char* line)
{
    int k = letter + 1;
    if (IsLetter(line[k])) return UNREAD_TEXT_NONE;
    while (IsBlank(line[k])) ++k;
    if (line[k] == '=') {
        *position = letter;
        return StepOver(position, line, TextEnd(line, letter), UNREAD_VALUE, nullptr);
    }
    if (IsLineEnd(line[k]) || line[k] == '(' || (k > letter + 1 && IsLetter(line[k]))) {
        const char key[2] = {line[letter], '\0'};
        NoteUnreadText(UNREAD_NO_VALUE, key, line + letter, 1);
        *position = letter + 1;
        return UNREAD_TEXT_STEPPED;
    }
    if (NumberEnd(line, k) < 0) {  // "X[VC1]", "X-VC1": no number
        *position = letter;
        return StepOver(position, line, TextEnd(line, letter), UNREAD_VALUE, nullptr);
    }
    return UNREAD_TEXT_NONE;
}

// OSP: a variable at position ("VC1", "V12", "VS3[2]"), with its assignment when "=" follows.
int StepOverOspVariable(int* position, const char* line)
{
    int k = NameEnd(line, *position);
    if (line[k] == '[') {
        while (!IsLineEnd(line[k]) && line[k] != ']') ++k;
        if (line[k] == ']') ++k;
    }
    int value = k;
    while (IsBlank(line[value])) ++value;
    if (line[value] == '=') {
        ++value;
        while (IsBlank(line[value])) ++value;
        k = TextEnd(line, value);
    }
    return StepOver(position, line, k, UNREAD_VARIABLE, nullptr);
}

}  // namespace

int JudgeWordValue(int letter, int* position, const char* line, const char* followers)
{
    if (g_DialectOsp) return JudgeOspWordValue(letter, position, line);
    const char c = line[letter];
    const int start = letter + 1;
    if (IsCornerWord(line, letter)) return StepOverCornerWord(position, line, letter);
    if (IsLetter(line[start]) || line[start] == '_') {
        // A letter at once: a name that no keyword reader took ("SUPA", "CT X+20").
        *position = letter;
        return StepOverName(position, line);
    }
    int k = start;
    while (IsBlank(line[k])) ++k;
    const int value = NumberEnd(line, k);
    if (value < 0) {
        // Nothing before the next word: the address has no value. Anything else is no number.
        if (IsLineEnd(line[k]) || IsLetter(line[k]) || line[k] == '(' || line[k] == ';' || line[k] == ',' ||
            (line[k] == '*' && g_DialectHeidenhain)) {
            const char key[2] = {c, '\0'};
            NoteUnreadText(UNREAD_NO_VALUE, key, line + letter, 1);
            *position = letter + 1;
            return UNREAD_TEXT_STEPPED;
        }
        *position = letter;
        return StepOver(position, line, TextEnd(line, letter), ValueKind(c), nullptr);
    }
    if (!EndsNumberAt(line, value, followers)) {  // "X10#1", "X10,5", "X1.2.3", "R11=384.553"
        *position = letter;
        return StepOver(position, line, TextEnd(line, letter), ValueKind(c), nullptr);
    }
    // Behind the number and its blanks the next word, a comment, a block delete mark or the end must
    // follow ("X10 20" and "N10 #100=60" hold more than one number).
    k = value;
    while (IsBlank(line[k])) ++k;
    if (EndsNumberAt(line, k, followers) || line[k] == '/') return UNREAD_TEXT_NONE;
    *position = letter;
    if (c != 'N') return StepOver(position, line, NumberTextEnd(line, letter), ValueKind(c), nullptr);
    // Behind a sequence number: the text up to the next word, or an "@" code with its arguments.
    if (line[k] == '@') return StepOverBlock(position, line, UNREAD_SEQUENCE_TEXT, nullptr);
    return StepOver(position, line, NumberTextEnd(line, letter), UNREAD_SEQUENCE_TEXT, nullptr);
}

int StepOverUnreadText(int* position, const char* line)
{
    const int p = *position;
    const char c = line[p];
    if (g_DialectOsp) {
        // OSP's keywords are its own; a variable ("VC1=40", "V2=VC1*3") is not evaluated; a letter with a
        // number that no reader takes ("E5", "A90" on a machine without A) is an address it does not read.
        if (c == 'V' && (IsLetter(line[p + 1]) || IsDigit(line[p + 1]))) return StepOverOspVariable(position, line);
        if (!Is(c, CHAR_UPPER) || IsLetter(line[p + 1]) || IsZeroRotaryWord(line, p)) return UNREAD_TEXT_NONE;
        const char key[2] = {c, '\0'};
        return StepOver(position, line, WordEnd(line, p), UNREAD_ADDRESS, key);
    }
    // Blanks, numbers without a letter (a HEIDENHAIN block number, the digits a reader left the
    // position on), "/" of block delete, "%" and ":" of a program number.
    if (IsBlank(c) || IsDigit(c) || IsLineEnd(c) || c == '.' || c == '+' || c == '-' || c == '/' || c == '%' ||
        c == ':') {
        return UNREAD_TEXT_NONE;
    }
    if (c == ',') {
        // A corner rounding or chamfer: ",R2.", ", C 8".
        int k = p + 1;
        while (IsBlank(line[k])) ++k;
        if (line[k] == 'R' || line[k] == 'C') return StepOver(position, line, WordEnd(line, k), UNREAD_CORNER, nullptr);
        return StepOver(position, line, TextEnd(line, p), UNREAD_OTHER, nullptr);
    }
    if (c == '@') return StepOverBlock(position, line, UNREAD_AT_CODE, nullptr);  // "@100 K1350": its arguments too
    if (IsLetter(c) || c == '_') {
        if (LetterRun(line, p) >= 2 || c == '_') return StepOverName(position, line);
        if (IsLower(c)) {
            int wordEnd = WordEnd(line, p);
            if (line[wordEnd] == '=') wordEnd = TextEnd(line, p);  // an assignment ("r10=449.8")
            return StepOver(position, line, wordEnd, UNREAD_LOWER_CASE, nullptr);
        }
        if (IsCornerWord(line, p)) return StepOverCornerWord(position, line, p);
        if (IsZeroRotaryWord(line, p)) return UNREAD_TEXT_NONE;  // A0 on a machine without A moves nothing
        // A letter no reader takes: the letter and its number, or an expression written as its value.
        const char key[2] = {c, '\0'};
        int k = p + 1;
        while (IsBlank(line[k])) ++k;
        const int stop =
            NumberEnd(line, k) >= 0 || IsLineEnd(line[k]) || IsLetter(line[k]) ? WordEnd(line, p) : TextEnd(line, p);
        return StepOver(position, line, stop, UNREAD_ADDRESS, key);
    }
    return StepOver(position, line, TextEnd(line, p), BeginsVariable(c) ? UNREAD_VARIABLE : UNREAD_OTHER, nullptr);
}

int IsProgramTransferHeader(const char* line)
{
    while (IsBlank(*line)) ++line;
    if (*line != '%' && *line != ';') return 0;
    return std::strncmp(line, "%_N_", 4) == 0 || strncasecmp(line, ";$PATH=", 7) == 0;
}

int IsHeaderLine(const char* line)
{
    int k = 0;
    while (IsBlank(line[k])) ++k;
    if (line[k] != '%' && line[k] != ';') return 0;
    if (IsProgramTransferHeader(line)) return 1;
    if (line[k] != '%' || g_DialectOsp) return 0;  // OSP reads its lines as they stand
    int rest = k + 1;
    while (IsBlank(line[rest]) || line[rest] == ';') ++rest;  // "%;": the tape mark with its end of block
    int end = rest;
    while (!IsLineEnd(line[end])) ++end;
    while (end > rest && IsBlank(line[end - 1])) --end;
    // The tape mark "%" alone holds nothing; a name after it is the program's header.
    if (end > rest) NoteUnreadText(UNREAD_HEADER, nullptr, line + k, end - k);
    return 1;
}

namespace {

// 1 when text[start, stop) holds nothing but NC words (an upper-case letter and a number), comments
// in brackets and blanks.
int IsAllNcWords(const char* line, int start, int stop)
{
    int k = start;
    while (k < stop) {
        const char c = line[k];
        if (IsBlank(c) || c == '\r') {
            ++k;
            continue;
        }
        if (c == '(') {
            while (k < stop && line[k] != ')') ++k;
            if (k < stop) ++k;
            continue;
        }
        if (!Is(c, CHAR_UPPER)) return 0;
        int value = k + 1;
        while (value < stop && IsBlank(line[value])) ++value;
        const int number = NumberEnd(line, value);
        if (number < 0 || number > stop) return 0;
        const char after = number < stop ? line[number] : ' ';
        if (!IsBlank(after) && !Is(after, CHAR_UPPER) && after != '(' && after != '\r') return 0;
        k = number;
    }
    return 1;
}

}  // namespace

const char* SeparateSemicolonText(const char* line, char* copy, int copySize)
{
    if (g_DialectCode != DIALECT_DEFAULT || g_DialectSiemens) return line;
    int first = -1;
    int inComment = 0;
    int end = 0;
    for (; !IsLineEnd(line[end]); ++end) {
        if (line[end] == '(') inComment = 1;
        if (line[end] == ')') inComment = 0;
        if (line[end] == ';' && !inComment && first < 0) first = end;
    }
    if (first < 0) return line;
    const int length = (int)std::strlen(line);
    if (length >= copySize) return line;
    std::memcpy(copy, line, (size_t)length + 1);
    // Each ";" ends a segment; a segment runs to the next ";" outside a comment or the line end.
    for (int s = first; s < end;) {
        int stop = s + 1;
        inComment = 0;
        for (; stop < end; ++stop) {
            if (line[stop] == '(') inComment = 1;
            if (line[stop] == ')') inComment = 0;
            if (line[stop] == ';' && !inComment) break;
        }
        copy[s] = ' ';
        if (!IsAllNcWords(line, s + 1, stop)) {
            int textEnd = stop;
            while (textEnd > s + 1 && (IsBlank(line[textEnd - 1]) || line[textEnd - 1] == '\r')) --textEnd;
            if (textEnd > s + 1) NoteUnreadText(UNREAD_SEMICOLON_TEXT, nullptr, line + s, textEnd - s);
            for (int k = s + 1; k < stop; ++k) copy[k] = ' ';
        }
        s = stop;
    }
    return copy;
}

void NoteMacroCall(int code, const char* line, int letter)
{
    char key[8];
    std::snprintf(key, sizeof key, "G%d", code);
    int at = letter;
    StepOverBlock(&at, line, UNREAD_MACRO_CALL, key);
}

void NoteUnreadGCode(int written, int decimal, const char* line, int letter)
{
    char key[16];
    FormatGCodeKey(written, decimal, key, sizeof key);
    int at = letter;
    StepOverBlock(&at, line, UNREAD_G_CODE, key);
}

void NoteSubprogramCall(const char* line, int letter)
{
    int at = letter;
    StepOverBlock(&at, line, UNREAD_SUBPROGRAM_CALL, nullptr);
}

void NoteCornerRounding(const char* line)
{
    const int column = g_RadiusWordColumn;
    g_RadiusWordColumn = -1;
    if (column < 0 || g_DialectHeidenhain || g_DialectOsp) return;
    if (g_MotionKind == MOTION_ARC_CW || g_MotionKind == MOTION_ARC_CCW) return;
    // The R word's value was read as a number (its reader reads no other); a "," before it is gone to
    // the gate as a corner word.
    const int start = column;
    const int kind = g_DialectSiemens ? UNREAD_R_PARAMETER : UNREAD_CORNER;
    NoteUnreadText(kind, nullptr, line + start, WordEnd(line, column) - start);
}

void NoteUndefinedRadiusOffset()
{
    const int n = g_DWordNumber;
    if (n <= 0 || n >= TOOL_OFFSET_COUNT || IsRadiusOffsetDefined(n)) return;
    for (int k = 0; k < g_UndefinedRadiusOffsetCount; ++k) {
        if (g_UndefinedRadiusOffsets[k].number == n) return;
    }
    if (g_UndefinedRadiusOffsetCount >= UNDEFINED_RADIUS_OFFSET_RECORDS) return;
    g_UndefinedRadiusOffsets[g_UndefinedRadiusOffsetCount++] = {n, g_NcLineNumber};
}

const char* FormatUndefinedRadiusOffset(const UndefinedRadiusOffset& record, int english, char* out, int size)
{
    std::snprintf(out, (size_t)size,
                  english ? "D%d is not defined: radius offset 0" : "D%dは定義されていません: 工具径補正量0",
                  record.number);
    return out;
}
