// The grammar of each dialect: which G codes, M codes and keywords it reads, and for each code the
// address words it takes, what each means to it and by which rule its value is read. The word readers
// ask it what a word of the block means (ClaimWord); a word no code of the block takes is named when
// the block ends (JudgeBlockWords), and a code no table holds is named with its block where it stands.
// The tables are in word_grammar_tables.cpp; the block's record of its codes and words is written by
// the thread that runs the interpreter (one driver at a time, see interpreter_state.h).
#pragma once

#include "machine_setup/controller/controller_definition.h"  // the dialect flags

// The dialects the tables tell apart (MAZAK reads the FANUC family's codes and some of its own).
enum GrammarDialect {
    GRAMMAR_FANUC = 0,
    GRAMMAR_MAZAK = 1,
    GRAMMAR_SIEMENS = 2,
    GRAMMAR_OSP = 3,
    GRAMMAR_HEIDENHAIN = 4,
    GRAMMAR_DIALECT_COUNT = 5
};

// The dialects a table row belongs to, as bits.
enum GrammarDialectBits {
    IN_FANUC = 1,        // the FANUC family (MAZAK included)
    IN_MAZAK = 2,        // MAZAK alone
    IN_SIEMENS = 4,      // SIEMENS
    IN_OSP = 8,          // OSP
    IN_HEIDENHAIN = 16,  // HEIDENHAIN
    IN_DEFAULT = IN_FANUC | IN_SIEMENS,
    IN_ALL = IN_DEFAULT | IN_OSP | IN_HEIDENHAIN
};

// What a word means to the code that takes it. The reader of the word's letter carries the meaning
// out; a few meanings are read with the control's meaning and named, since the simulation does not
// carry them out (see IsNamingMeaning).
enum WordMeaning {
    MEANS_NONE = 0,
    MEANS_ARC_CENTRE,            // I, J, K of an arc (HEIDENHAIN: the pole)
    MEANS_ARC_RADIUS,            // R of an arc, L of an OSP lathe arc
    MEANS_CORNER_ROUNDING,       // R of a straight move: a corner rounding, named (not run)
    MEANS_CYCLE_R_LEVEL,         // R of a drilling cycle
    MEANS_CYCLE_PECK,            // Q of a peck cycle
    MEANS_CYCLE_SHIFT,           // Q of a fine or back boring cycle: the shift off the wall at the bottom
    MEANS_CYCLE_DWELL,           // P of a drilling cycle
    MEANS_REPEAT_COUNT,          // K, L of a cycle; L of a sub-program call; Q of an OSP CALL
    MEANS_PECK_RETURN,           // OSP K of cycles 73 and 83: the return between pecks
    MEANS_OSP_CYCLE_DEPTHS,      // OSP I, J of cycles 76, 83, 87: peck and full-retract depths
    MEANS_DWELL,                 // P, X (OSP F) of G04
    MEANS_ROTATION_ANGLE,        // R of G68 (OSP G69: P about Z, Q about Y, R about X)
    MEANS_ROTATION_AXIS,         // I, J, K of G68: the axis of the rotation
    MEANS_LOCAL_ROTATION_ANGLE,  // P, R of OSP G11
    MEANS_SCALE_FACTOR,          // P, I, J, K of G51
    MEANS_TILTED_PLANE_ANGLE,    // I, J, K of G68.2
    MEANS_TILTED_PLANE_ROW,      // Q of G68.2: the destination row (OSP: the plane order code)
    MEANS_TOOL_AXIS,             // I, J, K of a straight move in the vector mode
    MEANS_PLANE_ROTATION,        // Q in the vector mode
    MEANS_OFFSET_ENTRY,          // P of G10
    MEANS_OFFSET_KIND,           // L of G10
    MEANS_OFFSET_VALUE,          // R of G10
    MEANS_WORK_OFFSET_ENTRY,     // P of G54 and G54.1: the additional work offsets
    MEANS_REFERENCE_POINT,       // P of G30
    MEANS_PROGRAM_NUMBER,        // P of M98 and M198
    MEANS_PROGRAM_AND_COUNT,     // P of M98 and M198 in the FANUC family: of more than four digits, the
                                 // program number in the last four and the repeat count before them
    MEANS_SEQUENCE_NUMBER,       // P of M97: the block N where the local sub-program begins
    MEANS_HEAD_OFFSET_MODE,      // MAZAK P of G43, G44 and of a T word
    MEANS_OSP_PLANE_CODE,        // P of OSP G469
    MEANS_OSP_HEAD_ANGLE,        // PAB=, PAC=, PAT= of OSP G353 and G354
    MEANS_OSP_ROTATION_B,        // B of OSP G127
    MEANS_TABLE_OFFSET_ROW,      // W of G8110
    MEANS_CYCLE_PARAMETER,       // HEIDENHAIN: P01 to P05 of an ISO cycle, a Q parameter line of cycles 200 up
    MEANS_DATUM_NUMBER,          // HEIDENHAIN Q339 of cycle 247: the datum table's row
    MEANS_POLAR_ANGLE,           // HEIDENHAIN PA of LP and CP
    MEANS_POLAR_RADIUS,          // HEIDENHAIN PR of LP and CP
    MEANS_TOOL_DELTA,            // HEIDENHAIN DL, DR of TOOL CALL
    MEANS_SPINDLE_SPEED,         // S of a tool call
    MEANS_LATHE_MODE,            // X of MAZAK G10.9: 1 turning, 0 milling
    MEANS_NURBS_ORDER,           // P of a NURBS block
    MEANS_NURBS_KNOT,            // K (G132: Q) of a NURBS block and its lines
    MEANS_NURBS_WEIGHT,          // R of a NURBS block and its lines
    MEANS_SETTING,  // a mode's own value (G05.1 Q, R; G08 P; stroke limits of G22): taken, changes nothing cut
    MEANS_JUMP,     // P of M99: a jump the reader does not run, named
    MEANS_COUNT
};

// 1 for a meaning that is read and then named: the simulation does not carry it out.
inline int IsNamingMeaning(int meaning) { return meaning == MEANS_CORNER_ROUNDING || meaning == MEANS_JUMP; }

// The rule a word's value is read by (nc/nc_words.h has the readers).
enum WordUnit {
    UNIT_NONE = 0,
    UNIT_LENGTH,       // without a point in least input increments, unless DECIMAL POINT NORMAL
    UNIT_AS_WRITTEN,   // as written in every mode (feeds, degrees of OSP)
    UNIT_WHOLE,        // a whole number (codes, counts, table rows)
    UNIT_DWELL,        // without a point in thousandths of a second, in every mode
    UNIT_ANGLE,        // without a point in "UNIT(DEG)" steps, unless DECIMAL POINT NORMAL
    UNIT_SCALE,        // without a point in "UNIT(SCALE)" steps, unless DECIMAL POINT NORMAL
    UNIT_THOUSANDTHS,  // without a point in thousandths, unless DECIMAL POINT NORMAL
    UNIT_OWN_FORM      // the reader of the meaning reads the word's own form ("Q206=300", "PAB=30")
};

// A word a code takes: its address (a letter, or a keyword's own address such as "DL"), what it means
// to the code and the rule its value is read by. The conditions are those of the machine.
enum CodeWordCondition {
    WHEN_ALWAYS = 0,
    WHEN_LATHE = 1  // only on a lathe machine ("TYPE= LATHE")
};
struct CodeWord {
    const char* address;
    unsigned char meaning;    // WordMeaning
    unsigned char unit;       // WordUnit
    unsigned char condition;  // CodeWordCondition
};

// The kinds of code a row describes.
enum CodeKind {
    CODE_G = 0,
    CODE_M = 1,
    CODE_KEYWORD = 2,  // a dialect keyword (its text in the row)
    CODE_ADDRESS = 3   // a general address that takes words of its own (MAZAK T with P)
};

// What a code does with the rest of its block.
enum CodeRestOfBlock {
    REST_READ = 0,     // the words after it are read as the block's words
    REST_ENDS = 1,     // the scan ends at the code: only its own words may follow, taken and not run
    REST_OWN_TEXT = 2  // the code reads (or names) the rest of its block itself
};

constexpr int CODE_WORDS_MAX = 12;

// One code of a dialect's table: its kind, number as written (with the digit after the point, -1 for
// the plain code) or keyword, the dialects that read it, the words it takes and what becomes of the
// rest of its block.
struct CodeGrammar {
    unsigned char kind;              // CodeKind
    unsigned char rest;              // CodeRestOfBlock
    unsigned char dialects;          // GrammarDialectBits
    signed char decimal;             // -1: the plain code
    int code;                        // G or M number; the letter of an address; 0 for a keyword
    const char* keyword;             // the keyword of a CODE_KEYWORD row, else null
    const char* description;         // what the code is, for the reference and the tests
    CodeWord words[CODE_WORDS_MAX];  // ended by a null address
    unsigned int letterMask;         // bit (letter - 'A') for each one-letter address (filled on first use)
    signed char letterWord[26];      // index in words of each one-letter address, -1 none (filled on first use)
};

// The dialect of the controller settings in use.
inline int GrammarDialectInUse()
{
    if (g_DialectOsp || g_DialectCode == DIALECT_OSP) return GRAMMAR_OSP;
    if (g_DialectHeidenhain || g_DialectCode == DIALECT_HEIDENHAIN) return GRAMMAR_HEIDENHAIN;
    if (g_DialectSiemens) return GRAMMAR_SIEMENS;
    return g_DialectMazak ? GRAMMAR_MAZAK : GRAMMAR_FANUC;
}

// The rows of a dialect's table for a G code written with the digit decimal after a point (-1 or 0:
// the plain code), an M code, a keyword, or a general address's own words; null when the dialect does
// not read it. The dialect is the one in use unless given.
const CodeGrammar* FindGCodeGrammar(int code, int decimal);
const CodeGrammar* FindGCodeGrammarOf(int dialect, int code, int decimal);
const CodeGrammar* FindMCodeGrammar(int code);
const CodeGrammar* FindMCodeGrammarOf(int dialect, int code);
const CodeGrammar* FindKeywordGrammar(const char* keyword);
const CodeGrammar* FindKeywordGrammarOf(int dialect, const char* keyword);
const CodeGrammar* FindAddressGrammarOf(int dialect, char letter);

// Every row of the tables, for the reference and the tests: *count rows.
const CodeGrammar* AllCodeGrammars(int* count);
// The word of row whose address is address (length characters), null none; the condition is not looked at.
const CodeWord* FindCodeWord(const CodeGrammar* row, const char* address, int length);

// The letters every code of a dialect's blocks shares, which no code has to take: the machine's axis,
// rotary, incremental and spindle letters and the dialect's general addresses (F, S, T, D, H, N, O and
// the like). 1 when letter is one of them in the dialect in use.
int IsGeneralLetter(char letter);

// ---------------------------------------------------------------------------------------------------
// The block being read

// The verdict the block gives one of its words.
enum WordVerdict {
    VERDICT_CODE = 1,     // a G or M code, or a keyword, that the dialect reads
    VERDICT_GENERAL = 2,  // a general address of the dialect
    VERDICT_CLAIMED = 3,  // taken by a code of the block (or a modal one) with the meaning it declares
    VERDICT_PENDING = 4,  // no code took it yet: the block's end judges it
    VERDICT_NAMED = 5     // named as not read
};

constexpr int BLOCK_CODES_MAX = 16;
constexpr int BLOCK_WORDS_MAX = 64;

// One word of the block: where its address stands, the address, and what became of it.
struct BlockWord {
    const CodeGrammar* by;  // the code that claimed it, or the code a VERDICT_CODE word reads
    short column;           // index of the address in the line
    char address[4];        // "R", "PA" ...
    unsigned char verdict;  // WordVerdict
    unsigned char meaning;  // WordMeaning of a claimed word
};

// The codes the block has read (the claimants of its words) and its words so far.
struct BlockGrammar {
    const CodeGrammar* codes[BLOCK_CODES_MAX];
    int codeCount;
    unsigned int letterMask;  // the one-letter addresses the block's codes declare (bit letter - 'A')
    int dialect;              // GrammarDialect of the block (the controller's when it began)
    BlockWord words[BLOCK_WORDS_MAX];
    int wordCount;
    int pendingCount;  // words with VERDICT_PENDING
    int scanEnd;       // index where the scan of the block's line ends
    int lastCode;      // index of the block's last G or M letter of a code, -1 none, -2 not yet looked for
};
extern BlockGrammar g_BlockGrammar;

// Starts the record of a new block whose scan ends at scanEnd.
void BeginBlockGrammar(int scanEnd);
// Notes a code the block reads (its words may follow it, or stand before it and be judged at the end).
void NoteBlockCode(const CodeGrammar* row);
// The block keeps the words its end judges (VERDICT_PENDING); with g_KeepEveryBlockWord it keeps every
// word's verdict, which the grammar's tests read (set by them only: a run keeps the pending ones).
extern int g_KeepEveryBlockWord;

// Notes the verdict of the word at column of the block (address: its length characters, at most three
// kept). A block of more words than BLOCK_WORDS_MAX keeps the first ones.
inline void NoteBlockWord(int column, const char* address, int length, int verdict, int meaning, const CodeGrammar* by)
{
    if ((verdict != VERDICT_PENDING && !g_KeepEveryBlockWord) || g_BlockGrammar.wordCount >= BLOCK_WORDS_MAX) return;
    BlockWord& w = g_BlockGrammar.words[g_BlockGrammar.wordCount++];
    w.by = by;
    w.column = (short)column;
    w.address[0] = address[0];
    w.address[1] = length > 1 ? address[1] : '\0';
    w.address[2] = length > 2 ? address[2] : '\0';
    w.address[3] = '\0';
    w.verdict = (unsigned char)verdict;
    w.meaning = (unsigned char)meaning;
}
// The same for a word of one letter read by its letter's own meaning (an axis, F, S, T ...).
inline void NoteGeneralWord(int column, char letter)
{
    if (!g_KeepEveryBlockWord || g_BlockGrammar.wordCount >= BLOCK_WORDS_MAX) return;
    BlockWord& w = g_BlockGrammar.words[g_BlockGrammar.wordCount++];
    w.by = nullptr;
    w.column = (short)column;
    w.address[0] = letter;
    w.address[1] = '\0';
    w.verdict = VERDICT_GENERAL;
    w.meaning = MEANS_NONE;
}
// 1 when a code of the block declares the one-letter address letter (A to Z).
inline int BlockCodesDeclare(char letter)
{
    return letter >= 'A' && letter <= 'Z' && (g_BlockGrammar.letterMask >> (letter - 'A') & 1u);
}

// What the word with this address (length characters at address) means in the block: the last code of
// the block that declares it, then the modal codes that take words in the blocks after them (the
// canned cycle in force, the HEIDENHAIN cycle defined, the motion in force and the vector mode).
// Null when no code takes it. *by (when not null) receives the code.
const CodeWord* ClaimWord(const char* address, int length, const CodeGrammar** by);
// The same for a one-letter address: the block's codes looked at here, the modal ones by ClaimWord.
inline const CodeWord* ClaimLetter(char letter, const CodeGrammar** by)
{
    if (BlockCodesDeclare(letter)) {
        for (int k = g_BlockGrammar.codeCount - 1; k >= 0; --k) {
            const CodeGrammar* row = g_BlockGrammar.codes[k];
            if (!(row->letterMask >> (letter - 'A') & 1u)) continue;
            const CodeWord* word = &row->words[row->letterWord[letter - 'A']];
            if (word->condition != WHEN_ALWAYS) break;  // a condition of the machine: ClaimWord weighs it
            if (by != nullptr) *by = row;
            return word;
        }
    }
    return ClaimWord(&letter, 1, by);
}
// The codes of the block alone (not the modal ones): a general letter that a code of its block gives
// a meaning of its own (X of G04: the dwell). Null when none does (the letter keeps its own meaning).
const CodeWord* ClaimLetterInBlock(char letter, const CodeGrammar** by);

// 1 when the one-letter word at column, which where it stands only a modal code claims (no code of its
// block read so far declares the letter), must wait for the block's end because a G or M code still
// follows in its block: that code may take it ("R2. G81": the R level, not the corner rounding of the
// motion in force). A block's words are judged once all its codes are known.
int WaitsForLaterCode(char letter, int column, const char* line);

// A word that no code of the block takes where it stands: kept for the block's end, where a code read
// after it may take it (JudgeBlockWords), the position moved behind its value. Returns 1 (the scan
// goes on).
int KeepWordForBlockEnd(int* position, const char* line);
// At the end of the block's pass: each word kept for the end that a code of the block takes is read
// with its meaning by read (given its claim and the position on the value); each other one is named as
// a word no code of the block takes, with its block.
void JudgeBlockWords(const char* line,
                     void (*read)(const CodeWord* claim, const CodeGrammar* by, int* position, const char* line));
// A code whose words after it are its own and move nothing (REST_OWN_TEXT with words: G22's limits,
// SIEMENS G25's speed, G111's pole): 1 when the block from position to the scan's end holds only words
// the code declares (an address, "=" allowed after it, and a plain number), each then noted as taken
// and the position moved to the scan's end; 0 when it holds anything else.
int TakeRestAsCodeWords(const CodeGrammar* row, int* position, const char* line);
// The words of the block from position to the scan's end after a code that ends the scan (REST_ENDS):
// those the code declares are taken (and change nothing), every other one is named with its block.
void JudgeRestOfBlock(const CodeGrammar* ender, int position, const char* line);
