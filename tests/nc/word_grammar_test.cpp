// The grammar of the dialects: every word of every block is read with the meaning a code of its
// dialect's tables declares, or named. A table over every dialect, every G code from G0 to G999 and
// every decimal or larger code the tables hold, every M code from M0 to M199 and those the tables
// hold, and every letter from A to Z; the tables' own rows; and blocks whose words stand before their
// code or belong to no code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "block_test_support.h"
#include "machine_setup/controller/controller_definition.h"
#include "nc/cycle_state.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarms.h"
#include "nc/nc_words.h"
#include "nc/unread_text.h"
#include "nc/word_grammar.h"

namespace {

const char* const kDialectNames[GRAMMAR_DIALECT_COUNT] = {"FANUC", "MAZAK", "SIEMENS", "OSP", "HEIDENHAIN"};

// A fresh interpreter with the controller of the dialect.
void ResetWithDialect(int dialect)
{
    ResetBlockTestState();
    g_DialectMazak = dialect == GRAMMAR_MAZAK;
    g_DialectSiemens = dialect == GRAMMAR_SIEMENS;
    g_DialectOsp = dialect == GRAMMAR_OSP;
    g_DialectHeidenhain = dialect == GRAMMAR_HEIDENHAIN;
    g_DialectCode = dialect == GRAMMAR_OSP          ? DIALECT_OSP
                    : dialect == GRAMMAR_HEIDENHAIN ? DIALECT_HEIDENHAIN
                                                    : DIALECT_DEFAULT;
    // HEIDENHAIN and SIEMENS controls take numbers as written, as the controller's reader makes them.
    if (dialect == GRAMMAR_HEIDENHAIN || dialect == GRAMMAR_SIEMENS) g_DecimalPointMode = DECIMAL_POINT_NORMAL;
}

class WordGrammarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetBlockTestState();
        g_KeepEveryBlockWord = 1;  // the verdict on every word of a block
    }
    void TearDown() override
    {
        g_KeepEveryBlockWord = 0;
        ResetWithDialect(GRAMMAR_FANUC);
    }
};

// The record of the block's word at column, null when the block noted none there.
const BlockWord* WordAt(int column)
{
    for (int k = 0; k < g_BlockGrammar.wordCount; ++k) {
        if (g_BlockGrammar.words[k].column == column) return &g_BlockGrammar.words[k];
    }
    return nullptr;
}

// The block the test runs.
std::string s_Block;

// 1 when a record of the run names text (the word, or the block it stands in), or names the text of
// the block that begins where text begins ("V1" of an OSP variable "V1.").
int IsNamed(const std::string& text)
{
    const size_t column = s_Block.find(text);
    for (int k = 0; k < g_UnreadTextCount; ++k) {
        const char* named = g_UnreadTexts[k].text;
        if (std::strstr(named, text.c_str()) != nullptr) return 1;
        if (column != std::string::npos && named[0] != '\0' &&
            s_Block.compare(column, std::strlen(named), named) == 0) {
            return 1;
        }
    }
    return 0;
}

// The verdict on the word at column (text: the word as written) of the block just run: read with the
// meaning of the code that declares it, read by its letter's own meaning, or named. "" when so, else
// what is wrong.
std::string JudgeWord(int column, const std::string& text, const CodeGrammar* code)
{
    const char letter = text[0];
    const BlockWord* word = WordAt(column);
    if (word == nullptr || word->verdict == VERDICT_NAMED) {
        if (IsNamed(text) || g_NcAlarmCode == NC_ALARM_INCH_INPUT) return "";
        if (code != nullptr && code->rest == REST_OWN_TEXT && FindCodeWord(code, &letter, 1) != nullptr) return "";
        if (code != nullptr && code->rest == REST_OWN_TEXT && IsGeneralLetter(letter)) return "";
        return word == nullptr ? "read in silence" : "marked named, but no record names it";
    }
    switch (word->verdict) {
    case VERDICT_CODE: return "";  // a G or M code, or a keyword of the dialect
    case VERDICT_GENERAL: return IsGeneralLetter(letter) ? "" : "read by a meaning its letter does not have";
    case VERDICT_CLAIMED: {
        const CodeWord* declared =
            word->by != nullptr ? FindCodeWord(word->by, word->address, (int)std::strlen(word->address)) : nullptr;
        if (declared == nullptr) return "claimed by a code that does not declare it";
        if (declared->meaning != word->meaning) return "claimed with another meaning than its code's";
        if (IsNamingMeaning(word->meaning) && !IsNamed(text) && !IsNamed(std::string(1, letter))) {
            return "a meaning that is named, not named";
        }
        return "";
    }
    default: return "left pending";
    }
}

// Runs "<code> <letter>1." in the dialect and judges both words. code (its row, null none) is a G or
// M code as written ("G54.1", "M98").
void ExpectBlockJudged(int dialect, const std::string& codeText, const CodeGrammar* row, char letter)
{
    const std::string text = std::string(1, letter) + "1.";
    const std::string block = codeText + " " + text;
    ResetWithDialect(dialect);
    s_Block = block;
    RunBlock(block);
    const int isG = codeText[0] == 'G';
    if (isG && row == nullptr) {
        // A G code no table holds: named with its block.
        ASSERT_TRUE(IsNamed(block)) << block << " in " << kDialectNames[dialect];
        return;
    }
    const std::string codeVerdict = JudgeWord(0, codeText, row);
    ASSERT_EQ(codeVerdict, "") << codeText << " of " << block << " in " << kDialectNames[dialect];
    const std::string verdict = JudgeWord((int)codeText.size() + 1, text, row);
    ASSERT_EQ(verdict, "") << text << " of " << block << " in " << kDialectNames[dialect];
    // A word its code declares is read with the code's meaning, never named.
    const CodeWord* declared = row != nullptr ? FindCodeWord(row, &letter, 1) : nullptr;
    if (declared != nullptr && declared->condition == WHEN_ALWAYS && row->rest != REST_OWN_TEXT &&
        !IsNamingMeaning(declared->meaning)) {
        const BlockWord* word = WordAt((int)codeText.size() + 1);
        ASSERT_TRUE(word != nullptr && word->verdict == VERDICT_CLAIMED && word->by == row)
            << text << " of " << block << " in " << kDialectNames[dialect];
    }
}

// The G codes of the dialect a table runs over: G0 to G999, and the decimal and larger ones its rows hold.
std::vector<std::pair<std::string, const CodeGrammar*>> GCodesOf(int dialect)
{
    std::vector<std::pair<std::string, const CodeGrammar*>> codes;
    for (int code = 0; code <= 999; ++code) {
        // OSP writes three cycles 200 above their codes: G274, G283 and G284 are read as G74, G83, G84.
        const int read = dialect == GRAMMAR_OSP && (code == 274 || code == 283 || code == 284) ? code - 200 : code;
        codes.push_back({"G" + std::to_string(code), FindGCodeGrammarOf(dialect, read, -1)});
    }
    int count = 0;
    const CodeGrammar* rows = AllCodeGrammars(&count);
    for (int k = 0; k < count; ++k) {
        const CodeGrammar& row = rows[k];
        if (row.kind != CODE_G || (row.decimal < 0 && row.code <= 999)) continue;
        if (FindGCodeGrammarOf(dialect, row.code, row.decimal) != &row) continue;
        std::string text = "G" + std::to_string(row.code);
        if (row.decimal >= 0) text += "." + std::to_string(row.decimal);
        codes.push_back({text, &row});
    }
    return codes;
}

// Every word of every block is read with a declared meaning or named: each dialect, each G code, each
// letter, the code first and the letter's word after it.
TEST_F(WordGrammarTest, EveryGCodesWordIsReadWithADeclaredMeaningOrNamed)
{
    for (int dialect = 0; dialect < GRAMMAR_DIALECT_COUNT; ++dialect) {
        ResetWithDialect(dialect);
        const auto codes = GCodesOf(dialect);
        for (const auto& code : codes) {
            for (char letter = 'A'; letter <= 'Z'; ++letter)
                ExpectBlockJudged(dialect, code.first, code.second, letter);
        }
    }
}

// The same for the M codes: M0 to M199 and those the tables hold above them. An M code no row holds
// is a machine function that takes no words of its own.
TEST_F(WordGrammarTest, EveryMCodesWordIsReadWithADeclaredMeaningOrNamed)
{
    for (int dialect = 0; dialect < GRAMMAR_DIALECT_COUNT; ++dialect) {
        ResetWithDialect(dialect);
        std::vector<int> codes;
        for (int code = 0; code <= 199; ++code) codes.push_back(code);
        for (int code = 200; code <= 999; ++code) {
            if (FindMCodeGrammarOf(dialect, code) != nullptr) codes.push_back(code);
        }
        for (int code : codes) {
            const CodeGrammar* row = FindMCodeGrammarOf(dialect, code);
            for (char letter = 'A'; letter <= 'Z'; ++letter) {
                ExpectBlockJudged(dialect, "M" + std::to_string(code), row, letter);
            }
        }
    }
}

// The tables themselves: every word a row declares has a meaning and a reading rule, a row declares
// an address once, and no dialect has two rows of one code.
TEST_F(WordGrammarTest, EachRowDeclaresItsWordsOnceWithAMeaningAndARule)
{
    int count = 0;
    const CodeGrammar* rows = AllCodeGrammars(&count);
    ASSERT_GT(count, 0);
    for (int k = 0; k < count; ++k) {
        const CodeGrammar& row = rows[k];
        SCOPED_TRACE(std::string(row.description) + " " + std::to_string(row.code));
        EXPECT_NE(row.dialects, 0);
        for (int w = 0; w < CODE_WORDS_MAX && row.words[w].address != nullptr; ++w) {
            const CodeWord& word = row.words[w];
            EXPECT_NE(word.meaning, MEANS_NONE) << word.address;
            EXPECT_NE(word.unit, UNIT_NONE) << word.address;
            EXPECT_EQ(FindCodeWord(&row, word.address, (int)std::strlen(word.address)), &word) << word.address;
        }
        for (int j = 0; j < k; ++j) {
            const CodeGrammar& other = rows[j];
            const int same = other.kind == row.kind && other.code == row.code && other.decimal == row.decimal &&
                             (other.kind != CODE_KEYWORD || std::strcmp(other.keyword, row.keyword) == 0);
            // MAZAK reads the FANUC family's rows: a MAZAK row before a FANUC one of the same code is its own.
            const int mazakFirst = other.dialects == IN_MAZAK && (row.dialects & IN_FANUC);
            EXPECT_FALSE(same && (other.dialects & row.dialects) && !mazakFirst) << other.description;
        }
    }
}

// The reference's table of the drilling cycles' words (section 13) is the FANUC table's: each cycle's
// row lists the letters its row declares besides X, Y, Z and F, no more and no fewer.
TEST_F(WordGrammarTest, TheReferenceListsTheCyclesWords)
{
    std::ifstream file(std::string(QUMBRA_SOURCE_DIR) + "/docs/reference.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string doc = text.str();
    const size_t section = doc.find("## 13 Codes and their words");
    ASSERT_NE(section, std::string::npos);
    const size_t sectionEnd = doc.find("\n## ", section);  // the table of this section only
    int rows = 0;
    for (size_t at = doc.find("\n| `G", section); at < sectionEnd; at = doc.find("\n| `G", at + 1)) {
        const size_t end = doc.find('\n', at + 1);
        const std::string row = doc.substr(at + 1, end - at - 1);
        const int code = std::atoi(row.c_str() + 4);
        const CodeGrammar* grammar = FindGCodeGrammarOf(GRAMMAR_FANUC, code, -1);
        ASSERT_NE(grammar, nullptr) << row;
        std::string listed;
        for (size_t tick = row.find('`', row.find('|', 2)); tick != std::string::npos; tick = row.find('`', tick + 3)) {
            listed += row[tick + 1];
        }
        std::string declared;
        for (int w = 0; w < CODE_WORDS_MAX && grammar->words[w].address != nullptr; ++w)
            declared += grammar->words[w].address;
        std::sort(listed.begin(), listed.end());
        std::sort(declared.begin(), declared.end());
        EXPECT_EQ(listed, declared) << row;
        ++rows;
    }
    EXPECT_EQ(rows, 12);  // G73, G74, G76 and G81 to G89
}

// A word that stands before the code that takes it is read by that code when the block ends (the
// repeat count before G81); a word no code of its block takes is named with its
// block, once per letter and run; the words the codes declare are read and named nowhere.
TEST_F(WordGrammarTest, WordsAreTakenByTheirBlocksCodesOrNamedWithTheBlock)
{
    struct Case {
        int dialect;
        const char* block;
        int kind;  // -1: nothing named
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {GRAMMAR_FANUC, "G81 X10. Y10. Z-5. R2. F100.", -1, "", ""},
        {GRAMMAR_FANUC, "G83 X10. Y10. Z-5. R2. Q1. F100.", -1, "", ""},
        {GRAMMAR_FANUC, "G82 X10. Y10. Z-5. R2. P500 F100.", -1, "", ""},
        {GRAMMAR_FANUC, "G81 X10. Y10. Z-5. R2. Q1. F100.", UNREAD_UNUSED_WORD, "Q",
         "G81 X10. Y10. Z-5. R2. Q1. F100."},
        {GRAMMAR_FANUC, "G81 X10. Y10. Z-5. R2. P500 F100.", UNREAD_UNUSED_WORD, "P",
         "G81 X10. Y10. Z-5. R2. P500 F100."},
        {GRAMMAR_FANUC, "G40 G01 X60. Y10. I0. J1.", UNREAD_UNUSED_WORD, "I", "G40 G01 X60. Y10. I0. J1."},
        {GRAMMAR_FANUC, "M00 P100", UNREAD_UNUSED_WORD, "P", "M00 P100"},
        {GRAMMAR_FANUC, "G01 X10. L2", UNREAD_UNUSED_WORD, "L", "G01 X10. L2"},
        {GRAMMAR_FANUC, "G01 X10. W5.", UNREAD_UNUSED_WORD, "W", "G01 X10. W5."},
        {GRAMMAR_FANUC, "M30 X10.", UNREAD_UNUSED_WORD, "X", "M30 X10."},
        {GRAMMAR_FANUC, "M99 P100", UNREAD_JUMP, "M99", "M99 P100"},
        {GRAMMAR_FANUC, "M98 O2201", UNREAD_CODE_WITHOUT_WORD, "M98", "M98 O2201"},
        {GRAMMAR_FANUC, "G05.1 Q1 R1", -1, "", ""},
        {GRAMMAR_FANUC, "G61.1 R5", -1, "", ""},
        {GRAMMAR_FANUC, "G08 P1", -1, "", ""},
        {GRAMMAR_FANUC, "G04 X1.", -1, "", ""},
        {GRAMMAR_FANUC, "G22 X100. Y100. Z0 I-100. J-100. K-50.", -1, "", ""},
        {GRAMMAR_FANUC, "G22 X100. E5.", UNREAD_G_CODE, "G22", "G22 X100. E5."},
        {GRAMMAR_FANUC, "G95 G01 Z-2. F0.05", -1, "", ""},
        {GRAMMAR_FANUC, "G31 X10. F100.", UNREAD_G_CODE, "G31", "G31 X10. F100."},
        {GRAMMAR_FANUC, "G45 X10. D1", UNREAD_G_CODE, "G45", "G45 X10. D1"},
        {GRAMMAR_SIEMENS, "CYCLE832(0.01,_ORI_ROUGH,1)", -1, "", ""},
        {GRAMMAR_SIEMENS, "G4 F2", -1, "", ""},
        {GRAMMAR_OSP, "G11 X50 Y40 R45", -1, "", ""},
        {GRAMMAR_OSP, "G01 X10 R5", UNREAD_UNUSED_WORD, "R", "G01 X10 R5"},
        {GRAMMAR_HEIDENHAIN, "L X+10 R5 F200", UNREAD_UNUSED_WORD, "R", "L X+10 R5 F200"},
        {GRAMMAR_HEIDENHAIN, "M128 F1000", -1, "", ""},
        {GRAMMAR_HEIDENHAIN, "G83 P01 2 P02 -20 P03 5 P04 500 P05 150", -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        ResetWithDialect(c.dialect);
        RunBlock(c.block);
        if (c.kind < 0) {
            EXPECT_EQ(g_UnreadTextCount, 0) << g_UnreadTexts[0].kind << " " << g_UnreadTexts[0].text;
            continue;
        }
        // Each word no code takes is named (I and J of G40 both), all with the block.
        ASSERT_GE(g_UnreadTextCount, 1);
        EXPECT_EQ(g_UnreadTexts[0].kind, c.kind);
        EXPECT_STREQ(g_UnreadTexts[0].key, c.key);
        for (int k = 0; k < g_UnreadTextCount; ++k) EXPECT_STREQ(g_UnreadTexts[k].text, c.text);
    }

    // A SIEMENS dwell's F is seconds (once the feed 2).
    ResetWithDialect(GRAMMAR_SIEMENS);
    RunBlock("G1 F300");
    RunBlock("G4 F2");
    EXPECT_DOUBLE_EQ(g_CannedCycle.dwell, 2.0);
    EXPECT_DOUBLE_EQ(g_ModalFeed, 300.0);
    ResetWithDialect(GRAMMAR_HEIDENHAIN);
    RunBlock("G83 P01 2 P02 -20 P03 5 P04 500 P05 150");

    // A HEIDENHAIN ISO cycle's parameters in their own form, a blank between the number and its value.
    EXPECT_DOUBLE_EQ(g_HeidenhainCycleParameters.clearance, 2.0);
    EXPECT_DOUBLE_EQ(g_HeidenhainCycleParameters.holeBottom, -20.0);
    EXPECT_DOUBLE_EQ(g_HeidenhainCycleParameters.peckDepth, 5.0);
    EXPECT_DOUBLE_EQ(g_HeidenhainCycleParameters.dwell, 0.5);
    EXPECT_DOUBLE_EQ(g_HeidenhainCycleParameters.plungeFeed, 150.0);

    // Before its code: the repeat count of a cycle, which no code before it takes.
    ResetWithDialect(GRAMMAR_FANUC);
    RunBlock("G00 Z10.");
    RunBlock("K3 G81 X10. Y10. Z-5. R2. F100.");
    EXPECT_DOUBLE_EQ(g_CannedCycle.rPoint, 2.0);
    EXPECT_EQ(g_CannedCycle.repeatCount, 3);
    EXPECT_EQ(g_UnreadTextCount, 0) << g_UnreadTexts[0].text;

    // The message says what was not read.
    char out[160];
    UnreadTextRecord record{};
    record.kind = UNREAD_UNUSED_WORD;
    std::strcpy(record.key, "P");
    std::strcpy(record.text, "M00 P100");
    EXPECT_STREQ(FormatUnreadText(record, 1, out, sizeof out),
                 "Not read (word no code of its block takes P): M00 P100");
}

}  // namespace
