// The look-ups of the dialects' code tables (indexed on first use), the block's record of its codes
// and words, the claim of a word by the codes of its block and the modal codes, and the judge that
// names at the block's end the words no code took.
#include "nc/word_grammar.h"

#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/interpreter_state.h"
#include "nc/nc_words.h"
#include "nc/unread_text.h"
#include "nc/word_grammar_rows.h"
#include "platform/os/text.h"

BlockGrammar g_BlockGrammar = {};
int g_KeepEveryBlockWord = 0;

namespace {

constexpr int INDEXED_CODES = 1000;  // G and M codes 0 to 999 are indexed; larger ones are searched

// The codes of one dialect: plain G codes and M codes by number, the rest in lists.
struct DialectIndex {
    const CodeGrammar* gCodes[INDEXED_CODES];
    const CodeGrammar* mCodes[INDEXED_CODES];
    const CodeGrammar* others[64];  // decimal and large G codes, keywords, addresses
    int otherCount;
};

struct GrammarIndex {
    GrammarTables tables;
    DialectIndex dialects[GRAMMAR_DIALECT_COUNT];
};

int DialectBits(int dialect)
{
    static const int bits[GRAMMAR_DIALECT_COUNT] = {IN_FANUC, IN_FANUC | IN_MAZAK, IN_SIEMENS, IN_OSP, IN_HEIDENHAIN};
    return dialect >= 0 && dialect < GRAMMAR_DIALECT_COUNT ? bits[dialect] : 0;
}

void FillLetterMask(CodeGrammar* row)
{
    row->letterMask = 0;
    for (signed char& index : row->letterWord) index = -1;
    for (int k = 0; k < CODE_WORDS_MAX && row->words[k].address != nullptr; ++k) {
        const char* address = row->words[k].address;
        if (address[0] < 'A' || address[0] > 'Z' || address[1] != '\0') continue;
        row->letterMask |= 1u << (address[0] - 'A');
        row->letterWord[address[0] - 'A'] = (signed char)k;
    }
}

// The first row of each code wins: the tables put a narrower dialect set before a wider one.
void IndexRow(DialectIndex* index, const CodeGrammar* row)
{
    if (row->kind == CODE_G && row->decimal < 0 && row->code >= 0 && row->code < INDEXED_CODES) {
        if (index->gCodes[row->code] == nullptr) index->gCodes[row->code] = row;
        return;
    }
    if (row->kind == CODE_M && row->code >= 0 && row->code < INDEXED_CODES) {
        if (index->mCodes[row->code] == nullptr) index->mCodes[row->code] = row;
        return;
    }
    if (index->otherCount < (int)(sizeof index->others / sizeof index->others[0]))
        index->others[index->otherCount++] = row;
}

GrammarIndex* BuildIndex()
{
    static GrammarIndex index = {};
    index.tables = GetGrammarTables();
    for (int k = 0; k < index.tables.rowCount; ++k) FillLetterMask(&index.tables.rows[k]);
    for (CodeGrammar* row :
         {index.tables.vectorMode, index.tables.heidenhainCycleInForce, index.tables.heidenhainIsoCycleDefined,
          index.tables.heidenhainCycleDefined, index.tables.heidenhainDatumCycle}) {
        FillLetterMask(row);
    }
    for (int d = 0; d < GRAMMAR_DIALECT_COUNT; ++d) {
        const int bits = DialectBits(d);
        for (int k = 0; k < index.tables.rowCount; ++k) {
            if (index.tables.rows[k].dialects & bits) IndexRow(&index.dialects[d], &index.tables.rows[k]);
        }
    }
    return &index;
}

// The index, built once (the first caller builds it; a function-local static is built by one thread).
const GrammarIndex& Index()
{
    static const GrammarIndex* index = BuildIndex();
    return *index;
}

const DialectIndex& DialectIndexOf(int dialect)
{
    const int d = dialect >= 0 && dialect < GRAMMAR_DIALECT_COUNT ? dialect : GRAMMAR_FANUC;
    return Index().dialects[d];
}

int ConditionHolds(int condition) { return condition != WHEN_LATHE || g_MachineLathe; }

// The word of row that address names and whose condition holds, null none.
const CodeWord* DeclaredWord(const CodeGrammar* row, const char* address, int length)
{
    if (row == nullptr) return nullptr;
    const CodeWord* word = nullptr;
    if (length == 1) {
        const char c = address[0];
        if (c < 'A' || c > 'Z' || !(row->letterMask & (1u << (c - 'A')))) return nullptr;
        word = &row->words[row->letterWord[c - 'A']];
    } else {
        word = FindCodeWord(row, address, length);
    }
    return word != nullptr && ConditionHolds(word->condition) ? word : nullptr;
}

// The modal claimants of a word, in the order they are asked: the vector mode (I, J, K only on a
// straight move), the canned cycle in force, the HEIDENHAIN cycle defined, the motion in force.
const CodeWord* ClaimModal(const char* address, int length, const CodeGrammar** by)
{
    const GrammarIndex& index = Index();
    const int dialect = g_BlockGrammar.dialect;
    const CodeGrammar* candidates[4] = {nullptr, nullptr, nullptr, nullptr};
    int n = 0;
    if (g_ToolCentreMode == 2 && (address[0] == 'Q' || g_MotionKind < MOTION_ARC_CW)) {
        candidates[n++] = index.tables.vectorMode;
    }
    if (g_CannedCycleCode != GCODE_CYCLE_CANCEL) {
        candidates[n++] = dialect == GRAMMAR_HEIDENHAIN ? index.tables.heidenhainCycleInForce
                                                        : FindGCodeGrammarOf(dialect, g_CannedCycleCode, -1);
    }
    if (dialect == GRAMMAR_HEIDENHAIN) {
        if (g_DatumCycleLines) {
            candidates[n++] = index.tables.heidenhainDatumCycle;
        } else if (g_DefinedCycleCode >= HEIDENHAIN_CYCLE_FIRST) {
            candidates[n++] = index.tables.heidenhainCycleDefined;
        } else if (g_DefinedCycleCode != GCODE_CYCLE_CANCEL) {
            candidates[n++] = index.tables.heidenhainIsoCycleDefined;
        }
    }
    if (g_MotionKind >= MOTION_RAPID && g_MotionKind <= MOTION_ARC_CCW) {
        candidates[n++] = FindGCodeGrammarOf(dialect, g_MotionKind, -1);
    }
    for (int k = 0; k < n; ++k) {
        const CodeWord* word = DeclaredWord(candidates[k], address, length);
        if (word == nullptr) continue;
        if (by != nullptr) *by = candidates[k];
        return word;
    }
    return nullptr;
}

// The block's text from its first character to the scan's end, blanks at both ends left out.
void BlockText(const char* line, int scanEnd, int* start, int* length)
{
    int s = 0;
    while (s < scanEnd && IsBlank(line[s])) ++s;
    int e = scanEnd;
    while (e > s && (IsBlank(line[e - 1]) || line[e - 1] == '\r')) --e;
    *start = s;
    *length = e - s;
}

// Names the word at word (a record of the block) as one no code of its block takes, with its block.
void NameUnusedWord(BlockWord* word, const char* line, int scanEnd)
{
    int start = 0, length = 0;
    BlockText(line, scanEnd, &start, &length);
    NoteUnreadText(UNREAD_UNUSED_WORD, word->address, line + start, length);
    word->verdict = VERDICT_NAMED;
}

// The end of the value text of the word whose address ends at position: up to the next letter, "(",
// or the line end (or the scan's end).
int ValueTextEnd(const char* line, int position, int scanEnd)
{
    int k = position;
    while (k < scanEnd && !IsValueTextEnd(line[k])) ++k;
    return k;
}

}  // namespace

const CodeGrammar* FindGCodeGrammarOf(int dialect, int code, int decimal)
{
    const DialectIndex& index = DialectIndexOf(dialect);
    if (decimal <= 0 && code >= 0 && code < INDEXED_CODES) return index.gCodes[code];
    const int wanted = decimal <= 0 ? -1 : decimal;
    for (int k = 0; k < index.otherCount; ++k) {
        const CodeGrammar* row = index.others[k];
        if (row->kind == CODE_G && row->code == code && row->decimal == wanted) return row;
    }
    return nullptr;
}

const CodeGrammar* FindGCodeGrammar(int code, int decimal)
{
    return FindGCodeGrammarOf(GrammarDialectInUse(), code, decimal);
}

const CodeGrammar* FindMCodeGrammarOf(int dialect, int code)
{
    if (code < 0 || code >= INDEXED_CODES) return nullptr;
    return DialectIndexOf(dialect).mCodes[code];
}

const CodeGrammar* FindMCodeGrammar(int code) { return FindMCodeGrammarOf(GrammarDialectInUse(), code); }

const CodeGrammar* FindKeywordGrammar(const char* keyword)
{
    return FindKeywordGrammarOf(GrammarDialectInUse(), keyword);
}

const CodeGrammar* FindKeywordGrammarOf(int dialect, const char* keyword)
{
    const DialectIndex& index = DialectIndexOf(dialect);
    for (int k = 0; k < index.otherCount; ++k) {
        const CodeGrammar* row = index.others[k];
        if (row->kind == CODE_KEYWORD && std::strcmp(row->keyword, keyword) == 0) return row;
    }
    return nullptr;
}

const CodeGrammar* FindAddressGrammarOf(int dialect, char letter)
{
    const DialectIndex& index = DialectIndexOf(dialect);
    for (int k = 0; k < index.otherCount; ++k) {
        const CodeGrammar* row = index.others[k];
        if (row->kind == CODE_ADDRESS && row->code == letter) return row;
    }
    return nullptr;
}

const CodeGrammar* AllCodeGrammars(int* count)
{
    const GrammarIndex& index = Index();
    *count = index.tables.rowCount;
    return index.tables.rows;
}

const CodeWord* FindCodeWord(const CodeGrammar* row, const char* address, int length)
{
    for (const CodeWord& w : row->words) {
        if (w.address == nullptr) break;
        if ((int)std::strlen(w.address) == length && std::strncmp(w.address, address, (size_t)length) == 0) return &w;
    }
    return nullptr;
}

int IsGeneralLetter(char letter)
{
    if (letter < 'A' || letter > 'Z') return 0;
    if (std::strchr("GMFSTDHNO", letter) != nullptr) return 1;
    for (int a = 0; a < 3; ++a) {
        if (g_MachineAxisLetters[a] == letter) return 1;
    }
    if (g_MachineKind != MACHINE_NONE && (g_Rotary1Letter == letter || g_Rotary2Letter == letter)) return 1;
    for (int k = 0; k < 4; ++k) {
        if (g_IncrementalAxisChars[k] == letter || g_IncrementalOtherChars[k] == letter) return 1;
    }
    if (g_SpindleControl && g_SpindleControlCode == letter) return 1;
    if (g_MachineWire && letter == 'A') return 1;
    // HEIDENHAIN: I, J, K give the pole of polar moves and arcs.
    if (GrammarDialectInUse() == GRAMMAR_HEIDENHAIN) {
        for (int a = 0; a < 3; ++a) {
            if (g_ArcCentreLetters[a] == letter) return 1;
        }
    }
    return 0;
}

void BeginBlockGrammar(int scanEnd)
{
    g_BlockGrammar.scanEnd = scanEnd;
    g_BlockGrammar.dialect = GrammarDialectInUse();
    g_BlockGrammar.letterMask = 0;
    g_BlockGrammar.codeCount = 0;
    g_BlockGrammar.wordCount = 0;
    g_BlockGrammar.pendingCount = 0;
    g_BlockGrammar.lastCode = -2;
}

void NoteBlockCode(const CodeGrammar* row)
{
    if (row == nullptr || g_BlockGrammar.codeCount >= BLOCK_CODES_MAX) return;
    g_BlockGrammar.codes[g_BlockGrammar.codeCount++] = row;
    g_BlockGrammar.letterMask |= row->letterMask;
}

const CodeWord* ClaimLetterInBlock(char letter, const CodeGrammar** by)
{
    if (!BlockCodesDeclare(letter)) return nullptr;
    for (int k = g_BlockGrammar.codeCount - 1; k >= 0; --k) {
        const CodeWord* word = DeclaredWord(g_BlockGrammar.codes[k], &letter, 1);
        if (word == nullptr) continue;
        if (by != nullptr) *by = g_BlockGrammar.codes[k];
        return word;
    }
    return nullptr;
}

const CodeWord* ClaimWord(const char* address, int length, const CodeGrammar** by)
{
    const int inBlock = length != 1 || BlockCodesDeclare(address[0]);
    for (int k = inBlock ? g_BlockGrammar.codeCount - 1 : -1; k >= 0; --k) {
        const CodeWord* word = DeclaredWord(g_BlockGrammar.codes[k], address, length);
        if (word == nullptr) continue;
        if (by != nullptr) *by = g_BlockGrammar.codes[k];
        return word;
    }
    return ClaimModal(address, length, by);
}

int WaitsForLaterCode(char letter, int column, const char* line)
{
    if (BlockCodesDeclare(letter)) return 0;
    if (g_BlockGrammar.lastCode == -2) {
        // Looked for once per block, from its end: a G or M letter with the number of a code after it,
        // outside comments.
        int last = -1, depth = 0;
        for (int k = 0; k < g_BlockGrammar.scanEnd; ++k) {
            const char c = line[k];
            if (c == '(') ++depth;
            if (c == ')' && depth > 0) --depth;
            if (depth == 0 && (c == 'G' || c == 'M') && line[k + 1] >= '0' && line[k + 1] <= '9') last = k;
        }
        g_BlockGrammar.lastCode = last;
    }
    return g_BlockGrammar.lastCode > column;
}

int KeepWordForBlockEnd(int* position, const char* line)
{
    const int column = *position;
    const int end = ValueTextEnd(line, column + 1, g_BlockGrammar.scanEnd);
    if (g_BlockGrammar.wordCount >= BLOCK_WORDS_MAX) {
        // No room to keep it: it is named where it stands.
        const char key[2] = {line[column], '\0'};
        NoteUnreadText(UNREAD_UNUSED_WORD, key, line + column, end - column);
    } else {
        NoteBlockWord(column, line + column, 1, VERDICT_PENDING, MEANS_NONE, nullptr);
        ++g_BlockGrammar.pendingCount;
    }
    *position = end;
    return 1;
}

void JudgeBlockWords(const char* line,
                     void (*read)(const CodeWord* claim, const CodeGrammar* by, int* position, const char* line))
{
    if (g_BlockGrammar.pendingCount == 0) return;
    g_BlockGrammar.pendingCount = 0;
    const int scanEnd = g_BlockGrammar.scanEnd;
    for (int k = 0; k < g_BlockGrammar.wordCount; ++k) {
        BlockWord& word = g_BlockGrammar.words[k];
        if (word.verdict != VERDICT_PENDING) continue;
        const int length = (int)std::strlen(word.address);
        const CodeGrammar* by = nullptr;
        const CodeWord* claim = ClaimWord(word.address, length, &by);
        if (claim == nullptr) {
            NameUnusedWord(&word, line, scanEnd);
            continue;
        }
        word.verdict = VERDICT_CLAIMED;
        word.meaning = claim->meaning;
        word.by = by;
        int position = word.column + length;
        read(claim, by, &position, line);
    }
}

void JudgeRestOfBlock(const CodeGrammar* ender, int position, const char* line)
{
    const int scanEnd = g_BlockGrammar.scanEnd;
    int k = position;
    while (k < scanEnd) {
        const char c = line[k];
        if (c == '(') {
            while (k < scanEnd && line[k] != ')') ++k;
            ++k;
            continue;
        }
        if (!(c >= 'A' && c <= 'Z')) {
            ++k;
            continue;
        }
        // The address: the letters that stand together ("X", "VC" of an OSP variable).
        int length = 1;
        while (k + length < scanEnd && line[k + length] >= 'A' && line[k + length] <= 'Z' && length < 3) ++length;
        const int end = ValueTextEnd(line, k + length, scanEnd);
        const CodeWord* word = DeclaredWord(ender, line + k, length);
        if (word != nullptr) {
            NoteBlockWord(k, line + k, length, VERDICT_CLAIMED, word->meaning, ender);
        } else {
            BlockWord named = {};
            std::memcpy(named.address, line + k, (size_t)length);
            NameUnusedWord(&named, line, scanEnd);
            NoteBlockWord(k, line + k, length, VERDICT_NAMED, MEANS_NONE, nullptr);
        }
        k = end > k ? end : k + 1;
    }
}

int TakeRestAsCodeWords(const CodeGrammar* row, int* position, const char* line)
{
    const int scanEnd = g_BlockGrammar.scanEnd;
    int starts[BLOCK_WORDS_MAX], lengths[BLOCK_WORDS_MAX];
    int count = 0;
    int k = *position;
    for (;;) {
        while (k < scanEnd && IsBlank(line[k])) ++k;
        if (k >= scanEnd) break;
        const int start = k;
        while (k < scanEnd && line[k] >= 'A' && line[k] <= 'Z' && k - start < 4) ++k;
        const int length = k - start;
        if (length == 0 || FindCodeWord(row, line + start, length) == nullptr || count >= BLOCK_WORDS_MAX) return 0;
        if (line[k] == '=') ++k;
        if (line[k] == '+' || line[k] == '-') ++k;
        int digits = 0;
        for (; k < scanEnd && line[k] >= '0' && line[k] <= '9'; ++k) ++digits;
        if (k < scanEnd && line[k] == '.') {
            for (++k; k < scanEnd && line[k] >= '0' && line[k] <= '9'; ++k) ++digits;
        }
        if (digits == 0) return 0;
        starts[count] = start;
        lengths[count++] = length;
    }
    for (int w = 0; w < count; ++w) {
        const CodeWord* word = FindCodeWord(row, line + starts[w], lengths[w]);
        NoteBlockWord(starts[w], line + starts[w], lengths[w], VERDICT_CLAIMED, word->meaning, row);
    }
    *position = scanEnd;
    return 1;
}
