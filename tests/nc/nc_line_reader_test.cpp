// The NC line reader: line ends, long lines, replacement rules, block skip, character check, sequence
// search, the end of the input and reading from sub-program levels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "nc/interpreter_state.h"
#include "nc/nc_alarms.h"
#include "nc/nc_line_reader.h"
#include "nc/subprograms.h"
#include "nc_test_support.h"

namespace {

// Every test starts and ends with ResetNcTestState, because the tests below write the reader's
// globals directly (line buffer, skip switches, search number, subprogram levels) and the next
// test must not inherit them.
class NcLineReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetNcTestState(); }
    void TearDown() override { ResetNcTestState(); }
};

// Reads a whole fixture in binary mode so carriage returns and other raw bytes reach the reader as
// stored; if the file cannot be opened the test fails and an empty string comes back.
std::string ReadFixture(const char* name)
{
    std::string path = std::string(QUMBRA_FIXTURE_DIR) + "/nc/" + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    std::string bytes;
    if (file == nullptr) return bytes;
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
    std::fclose(file);
    return bytes;
}

TEST_F(NcLineReaderTest, LfCrLfAndMissingLastLineEndDeliverTheSameLines)
{
    // Each delivered line ends in exactly one line feed, whatever line end the file used.
    const std::vector<std::string> expected = {"G0X1\n", "G1Y2\n", "Z3\n"};
    for (const char* name : {"lines_lf.nc", "lines_crlf.nc"}) {
        ResetNcTestState();
        OpenNcText(ReadFixture(name));
        EXPECT_EQ(expected, ReadAllNcLines()) << name;
        // With no subprogram level, the program line count and the block line count advance
        // together.
        EXPECT_EQ(3, g_NcLineNumber) << name;
        EXPECT_EQ(3, g_BlockLineNumber) << name;
        EXPECT_EQ(NC_RUN_FINISHED, g_NcRunState) << name;
        // Once NC_RUN_FINISHED is reached, further calls keep returning 0 rather than delivering
        // anything again.
        EXPECT_EQ(0, ReadNextNcLine()) << name << ": the input stays ended";
    }
}

TEST_F(NcLineReaderTest, LineLengthIsMeasuredBeforeTheLineEndIsNormalised)
{
    // The length counts the raw bytes: "G0X1\r\n" gives 4 + 2 = 6, while the last line "Z3" gives
    // 2 even though the buffer then holds "Z3\n".
    OpenNcText("G0X1\r\nZ3");
    ASSERT_EQ(1, ReadNextNcLine());
    EXPECT_EQ(6, g_NcLineLength);
    ASSERT_EQ(1, ReadNextNcLine());
    EXPECT_STREQ("Z3\n", g_NcLineBuffer);
    EXPECT_EQ(2, g_NcLineLength);
}

TEST_F(NcLineReaderTest, EndOfInputClearsIncrementalModeAndWaitsForQueuedLookahead)
{
    OpenNcText("G91X1\n");
    ASSERT_EQ(1, ReadNextNcLine());
    g_IncrementalMode = 1;
    g_LookaheadCount = 1;
    // With g_LookaheadCount at 1 the end of input only moves to NC_RUN_INPUT_ENDED and clears
    // g_IncrementalMode; the reader reaches NC_RUN_FINISHED on the next call after the count drops
    // to 0.
    EXPECT_EQ(0, ReadNextNcLine());
    EXPECT_EQ(NC_RUN_INPUT_ENDED, g_NcRunState);
    EXPECT_EQ(0, g_IncrementalMode);
    g_LookaheadCount = 0;
    EXPECT_EQ(0, ReadNextNcLine());
    EXPECT_EQ(NC_RUN_FINISHED, g_NcRunState);
}

// Every kind of line end, and a UTF-8 byte-order mark before the first line, deliver the same lines
// with the same line numbers: a carriage return alone ends a line, and carriage returns before a line
// feed end it once.
TEST_F(NcLineReaderTest, EveryLineEndAndAByteOrderMarkDeliverTheSameLines)
{
    // The empty second line is delivered as a bare "\n" rather than dropped, so every form gives
    // four lines.
    const std::vector<std::string> expected = {"G0X1\n", "\n", "G1Y2\n", "Z3\n"};
    // The fourth text ends each line with "\r\r\n", which must count as a single line end, and the
    // last text starts with the byte-order mark, which must not appear in the first line.
    const char* const texts[] = {
        "G0X1\n\nG1Y2\nZ3",
        "G0X1\r\n\r\nG1Y2\r\nZ3\r\n",
        "G0X1\r\rG1Y2\rZ3\r",
        "G0X1\r\r\n\r\r\nG1Y2\r\r\nZ3",
        "\xEF\xBB\xBFG0X1\n\nG1Y2\nZ3\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        ResetNcTestState();
        OpenNcText(text);
        EXPECT_EQ(expected, ReadAllNcLines());
        EXPECT_EQ(0, g_NcAlarmCode);
        EXPECT_EQ(4, g_NcLineNumber);
        EXPECT_EQ(NC_RUN_FINISHED, g_NcRunState);
    }
}

// Input that cannot be read whole raises an alarm at the line where that shows, and no part of such a
// line is delivered: a line longer than the buffer (1022 characters and the line feed still fit), a
// file in UTF-16 or with a NUL byte, and a main program that holds nothing.
TEST_F(NcLineReaderTest, InputThatCannotBeReadWholeRaisesAnAlarm)
{
    // 1022 characters plus the line feed are the most a line may hold, so the first case, two such
    // lines, gives no alarm.
    const std::string fits(1022, 'X');
    std::string huge;
    // Builds a text of more than 100000 characters of words; placed inside a comment, it still
    // makes the line too long.
    for (int k = 0; huge.size() < 100000; ++k) huge += "X" + std::to_string(k % 997) + ".5";
    const struct {
        std::string text;
        int alarm;
        int line;          // the line the alarm names
        size_t delivered;  // lines delivered before it
    } cases[] = {
        {fits + "\n" + fits, 0, 2, 2},
        {fits + "\n" + std::string(1023, 'Y') + "\nG1X1\n", NC_ALARM_LINE_TOO_LONG, 2, 1},
        {"(" + huge + ")X5000.\nG1X1\n", NC_ALARM_LINE_TOO_LONG, 1, 0},
        {std::string("\xFF\xFEG\0001\0\n\0", 8), NC_ALARM_NOT_TEXT, 1, 0},
        {std::string("\xFE\xFF\0G\0001\0\n", 8), NC_ALARM_NOT_TEXT, 1, 0},
        {std::string("G1X1\nG1\0X2\n", 12), NC_ALARM_NOT_TEXT, 2, 1},
        {"", NC_ALARM_EMPTY_PROGRAM, 0, 0},
        {" \t\r\n\n\r", NC_ALARM_EMPTY_PROGRAM, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        ResetNcTestState();
        OpenNcText(c.text);
        const std::vector<std::string> lines = ReadAllNcLines();
        EXPECT_EQ(c.alarm, g_NcAlarmCode);
        EXPECT_EQ(c.line, g_NcLineNumber);
        EXPECT_EQ(c.delivered, lines.size());
        // The characters Y and ) appear only in refused lines, so finding neither in any delivered
        // line shows no piece of a refused line got through.
        for (const std::string& line : lines) EXPECT_EQ(std::string::npos, line.find_first_of("Y)")) << line;
    }
    // The reader goes on after the refused line: its rest never arrives as a line of its own.
    ResetNcTestState();
    OpenNcText(std::string(3000, 'Y') + "\nG1X1\n");
    // The refused line gives 0 with the alarm set, and none of its 3000 characters are delivered.
    EXPECT_EQ(0, ReadNextNcLine());
    EXPECT_EQ(NC_ALARM_LINE_TOO_LONG, g_NcAlarmCode);
    g_NcAlarmCode = 0;
    ASSERT_EQ(1, ReadNextNcLine());
    EXPECT_STREQ("G1X1\n", g_NcLineBuffer);
    EXPECT_EQ(2, g_NcLineNumber);
}

// A file cut short while it is read ends with an alarm at the line where its end came, not as the
// end of the program.
TEST_F(NcLineReaderTest, AFileShortenedWhileItIsReadRaisesAnAlarm)
{
    std::string text;
    // Lines of 6 to 9 bytes make about 16900 bytes in all, so cutting at 9000 removes the file's
    // second half.
    for (int k = 0; k < 2000; ++k) text += "G1X" + std::to_string(k) + ".\n";
    OpenNcText(text);
    ASSERT_EQ(1, ReadNextNcLine());
    // ftruncate works on the descriptor under g_NcFile, so the stream meets the shorter file only
    // once its buffered bytes are used up.
    ASSERT_EQ(0, ftruncate(fileno(g_NcFile), 9000));  // behind what the stream has buffered
    const std::vector<std::string> lines = ReadAllNcLines();
    EXPECT_EQ(NC_ALARM_FILE_SHORTENED, g_NcAlarmCode);
    // The run still ends as finished, but g_NcAlarmCode tells it apart from a normal end.
    EXPECT_EQ(NC_RUN_FINISHED, g_NcRunState);
    // Fewer than the 1999 remaining lines arrive, since the text after byte 9000 is gone.
    EXPECT_LT(lines.size(), 1999u);
}

// One line handed to a replace function and the text expected afterwards.
struct ReplaceCase {
    const char* line;
    const char* expected;
};

// Rules are tried in the order added at each position and the first match wins; after a
// replacement the scan goes on past the replaced text and one more character. In "G0G0X1" the
// first G0 becomes G00, the next G is passed over, and at "0X1" no rule matches, so the second G0
// stays.
TEST_F(NcLineReaderTest, DefaultReplacementScansOnceAndSkipsTheCharacterAfterAMatch)
{
    ASSERT_TRUE(AddReplaceRule("G0", "G00"));
    ASSERT_TRUE(AddReplaceRule("M6", ""));
    ASSERT_TRUE(AddReplaceRule("G", "GG"));  // tried after G0 at every position
    const ReplaceCase cases[] = {
        {"G0G0X1\n", "G00G0X1\n"},  // the second G0 starts right after a match
        {"g0 g0\n", "G00 G00\n"},   // case-insensitive
        {"T1M6\n", "T1\n"},         // an empty replacement
        {"X1G0", "X1G00"},          // a match at the end of the line
        {"G1X1\n", "GG1X1\n"},     {"X1\n", "X1\n"},
    };
    for (const ReplaceCase& c : cases) {
        char line[NC_LINE_BUFFER_SIZE];
        std::strcpy(line, c.line);
        int length = (int)std::strlen(line);
        // The line is rewritten in place and the length behind the pointer is updated to the new
        // string length.
        ApplyReplaceRules(&length, line);
        EXPECT_STREQ(c.expected, line) << c.line;
        EXPECT_EQ((int)std::strlen(c.expected), length) << c.line;
    }
}

// After 32 replacements the rest of the line is left alone: of 40 "A-" pairs the first 32 become
// "BB-" and the last 8 stay, each '-' being the character passed over after a match.
TEST_F(NcLineReaderTest, DefaultReplacementRecordsAtMost32Matches)
{
    ASSERT_TRUE(AddReplaceRule("A", "BB"));
    char line[NC_LINE_BUFFER_SIZE];
    std::string text;
    for (int k = 0; k < 40; ++k) text += "A-";
    std::strcpy(line, text.c_str());
    int length = (int)text.size();
    ApplyReplaceRules(&length, line);
    std::string expected;
    for (int k = 0; k < 40; ++k) expected += k < 32 ? "BB-" : "A-";
    EXPECT_EQ(expected, std::string(line));
    EXPECT_EQ((int)expected.size(), length);
}

TEST_F(NcLineReaderTest, ReplacementNeverGrowsALineBeyondTheBuffer)
{
    // Each X grows by 199 characters; the 907-character line has three X, which would make 1504
    // characters if all were replaced.
    ASSERT_TRUE(AddReplaceRule("X", std::string(200, 'Z')));
    // Mode 0 is the default scan and mode 1 the second mode; both must keep the line within
    // NC_LINE_BUFFER_SIZE - 1 characters, with a matching length and the line feed still last.
    for (int mode = 0; mode < 2; ++mode) {
        char line[NC_LINE_BUFFER_SIZE];
        std::string text = std::string(900, '1') + "X1X2X3\n";
        std::strcpy(line, text.c_str());
        int length = (int)text.size();
        if (mode == 0)
            ApplyReplaceRules(&length, line);
        else
            ApplyReplaceRulesType2(&length, line);
        EXPECT_LE(std::strlen(line), (size_t)NC_LINE_BUFFER_SIZE - 1);
        EXPECT_EQ((int)std::strlen(line), length);
        EXPECT_EQ('\n', line[std::strlen(line) - 1]);
    }
}

// Each rule in turn replaces only the first occurrence of its text in the whole line, and later
// rules see earlier results: "AA" becomes "BA" and then "CA", and "XB" meets only the second rule,
// matched regardless of case.
TEST_F(NcLineReaderTest, SecondModeAppliesEachRuleToItsFirstOccurrenceInTurn)
{
    ASSERT_TRUE(AddReplaceRule("A", "B"));
    ASSERT_TRUE(AddReplaceRule("b", "C"));
    const ReplaceCase cases[] = {{"A\n", "C\n"}, {"AA\n", "CA\n"}, {"XB\n", "XC\n"}, {"XY\n", "XY\n"}};
    for (const ReplaceCase& c : cases) {
        char line[NC_LINE_BUFFER_SIZE];
        std::strcpy(line, c.line);
        int length = (int)std::strlen(line);
        ApplyReplaceRulesType2(&length, line);
        EXPECT_STREQ(c.expected, line) << c.line;
        EXPECT_EQ((int)std::strlen(c.expected), length);
    }
}

TEST_F(NcLineReaderTest, RulesApplyToEveryLineReadInTheChosenMode)
{
    // With A to B and B to C, the default scan turns A1 into B1 because replaced text is not
    // scanned again, while the second mode chains both rules to C1; the CRLF line gets the same
    // result as the LF line.
    ASSERT_TRUE(AddReplaceRule("A", "B"));
    ASSERT_TRUE(AddReplaceRule("B", "C"));
    OpenNcText("A1\r\nA2\n");
    EXPECT_EQ((std::vector<std::string>{"B1\n", "B2\n"}), ReadAllNcLines());
    g_ReplaceType2 = 1;
    // The rules added above and g_ReplaceType2 are still in effect after ResetInterpreterState,
    // since the second pass applies both.
    ResetInterpreterState();
    OpenNcText("A1\r\nA2\n");
    EXPECT_EQ((std::vector<std::string>{"C1\n", "C2\n"}), ReadAllNcLines());
}

TEST_F(NcLineReaderTest, OptionalBlockSkipBySwitch)
{
    struct Case {
        int switchOn;
        const char* line;
        int skipped;
    };
    // A slash counts only at the start of a line; "/3" and "/9" follow their own switch alone,
    // "/1" follows switch 1, and a bare "/" skips when switch 0 or 1 is on.
    const Case cases[] = {
        {3, "/3X1\n", 1}, {3, "/X1\n", 0}, {3, "/1X1\n", 0}, {1, "/X1\n", 1},  {1, "/1X1\n", 1},
        {1, "/3X1\n", 0}, {0, "/X1\n", 1}, {9, "/9X1\n", 1}, {3, "X1/3\n", 0},
    };
    for (const Case& c : cases) {
        // Clears every switch so only the one named by the case is on.
        for (int& on : g_OptionalBlockSkip) on = 0;
        g_OptionalBlockSkip[c.switchOn] = 1;
        std::strcpy(g_NcLineBuffer, c.line);
        EXPECT_EQ(c.skipped, IsBlockSkipped()) << "switch " << c.switchOn << " " << c.line;
    }
}

TEST_F(NcLineReaderTest, SkippedBlocksAreDroppedButCounted)
{
    g_OptionalBlockSkip[2] = 1;
    OpenNcText(ReadFixture("sequence_and_skip.nc"));
    g_OptionalBlockSkipAny = 0;  // no switch counts while the flag is off
    // All five fixture lines arrive while g_OptionalBlockSkipAny is 0, even though switch 2 is on.
    EXPECT_EQ(5u, ReadAllNcLines().size());
    ResetInterpreterState();
    OpenNcText(ReadFixture("sequence_and_skip.nc"));
    g_OptionalBlockSkipAny = 1;
    const std::vector<std::string> lines = ReadAllNcLines();
    // With the flag set one line is dropped, yet g_NcLineNumber still reaches 5, so skipped lines
    // are counted.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("(NOTE) N20 X1.5\n", lines[2]);
    EXPECT_EQ(5, g_NcLineNumber);
}

// A second decimal point within one word raises NC_ALARM_DOUBLE_POINT, the count restarting at an
// upper-case letter, and with an allowed-character list an unlisted character raises
// NC_ALARM_BAD_CHARACTER while digits pass without being listed. Columns count from 1: in "X1.2.3"
// the second point is the fifth character.
TEST_F(NcLineReaderTest, CharacterCheckRaisesItsAlarmsWithTheColumn)
{
    struct Case {
        const char* allowed;
        const char* line;
        int alarm;
        int column;
        char character;
    };
    const Case cases[] = {
        {"", "X1.2.3\n", NC_ALARM_DOUBLE_POINT, 5, 0},
        {"", "X1.2Y3.4\n", 0, 0, 0},
        {"", "X1.2y3.4\n", NC_ALARM_DOUBLE_POINT, 7, 0},  // a lower-case letter does not reset the count
        {"", "#1=1.5#2=2.5\r\n", 0, 0, 0},
        {"XYZ", "G01\n", NC_ALARM_BAD_CHARACTER, 1, 'G'},
        {"XYZ.", "X1.Y2.Z3\n", 0, 0, 0},
        {"XY().", "X1(G..anything)Y2\n", 0, 0, 0},  // a comment is passed over up to its ")"
        {"XY(", "X1(G)Y2\n", NC_ALARM_BAD_CHARACTER, 5, ')'},
        {"XY", "X1 Y2\n", NC_ALARM_BAD_CHARACTER, 3, ' '},
    };
    for (const Case& c : cases) {
        ResetNcTestState();
        g_CodeCheck = 1;
        // An empty list leaves g_CheckChars null, and those cases raise no bad-character alarm.
        g_CheckCharsLength = (int)std::strlen(c.allowed);
        g_CheckChars = g_CheckCharsLength > 0 ? strdup(c.allowed) : nullptr;
        // A second line is appended so a good first line returns 1 with input still left.
        OpenNcText(std::string(c.line) + "X2\n");
        const int first = ReadNextNcLine();
        EXPECT_EQ(c.alarm == 0 ? 1 : 0, first) << c.line;
        EXPECT_EQ(c.alarm, g_NcAlarmCode) << c.line;
        if (c.alarm != 0) {
            EXPECT_EQ(c.column, g_NcAlarmColumn) << c.line;
            // Even when refused, the line in the buffer has been normalised to end with a line
            // feed.
            EXPECT_EQ('\n', g_NcLineBuffer[std::strlen(g_NcLineBuffer) - 1]) << c.line;
        }
        if (c.alarm == NC_ALARM_BAD_CHARACTER) {
            EXPECT_EQ(c.character, g_NcAlarmChar) << c.line;
        }
        int column = 0;
        g_NcAlarmCode = 0;
        // CheckNcLineSyntax works on the raw text alone, returning 1 for an alarm and writing the
        // column; for a good line the column stays 0.
        EXPECT_EQ(c.alarm != 0 ? 1 : 0, CheckNcLineSyntax(c.line, &column)) << c.line;
        EXPECT_EQ(c.column, column) << c.line;
        // Released with free because strdup allocated it.
        std::free(g_CheckChars);
        g_CheckChars = nullptr;
        g_CheckCharsLength = 0;
    }
}

// SequenceNumberSearch returns 1 for a line it passes over and 0 for the line whose N number
// equals g_SequenceSearchNumber, then sets that number to -1. An N inside a comment does not
// count, leading zeros do not matter (N0100), and N1000 is a different number.
TEST_F(NcLineReaderTest, SequenceSearchPassesOverLinesUntilItsNumber)
{
    const struct {
        const char* line;
        int passed;
    } cases[] = {
        {"(N100)X1\n", 1}, {"(NOTE)N100X1\n", 0}, {"N10X1\n", 1},
        {"X1\n", 1},       {"(N100 X1\n", 1},  // the comment never closes
        {"N100\n", 0},     {"N0100 G1\n", 0},     {"N1000\n", 1},
    };
    for (const auto& c : cases) {
        g_SequenceSearchNumber = 100;
        std::strcpy(g_NcLineBuffer, c.line);
        EXPECT_EQ(c.passed, SequenceNumberSearch()) << c.line;
        EXPECT_EQ(c.passed ? 100 : -1, g_SequenceSearchNumber) << c.line;
    }
}

TEST_F(NcLineReaderTest, SequenceSearchThroughTheReader)
{
    OpenNcText(ReadFixture("sequence_and_skip.nc"));
    g_SequenceSearchNumber = 20;
    // Setting the number before reading makes the reader drop every line before the one with N20,
    // even though that line starts with a comment.
    std::vector<std::string> lines = ReadAllNcLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("(NOTE) N20 X1.5\n", lines[0]);
    EXPECT_EQ("N30 Z-1.\n", lines[1]);
    EXPECT_EQ(-1, g_SequenceSearchNumber);
}

// In the OSP dialect the search compares g_SequenceSearchName with the text after N ignoring case:
// "ab1" finds "NAB12" but not "NAC1". In the Heidenhain dialect the line is passed over even with
// N0 and a search number of 0.
TEST_F(NcLineReaderTest, OspSearchesANameAndHeidenhainNeverMatches)
{
    g_DialectCode = DIALECT_OSP;
    std::strcpy(g_SequenceSearchName, "ab1");
    g_SequenceSearchNumber = 0;
    std::strcpy(g_NcLineBuffer, "NAB12 X1\n");
    EXPECT_EQ(0, SequenceNumberSearch());
    g_SequenceSearchNumber = 0;
    std::strcpy(g_NcLineBuffer, "NAC1 X1\n");
    EXPECT_EQ(1, SequenceNumberSearch());
    g_DialectCode = DIALECT_HEIDENHAIN;
    std::strcpy(g_NcLineBuffer, "N0\n");
    EXPECT_EQ(1, SequenceNumberSearch());
}

// The name ends at the first character that is not a letter or digit within the first limit
// characters; past the limit nothing is checked, so "ABCDE." with limit 5 keeps its point, and an
// empty name stays empty.
TEST_F(NcLineReaderTest, CutAtNonAlphanumeric)
{
    const struct {
        const char* name;
        int limit;
        const char* expected;
    } cases[] = {{"AB1-2", 5, "AB1"}, {"ABCDE.", 5, "ABCDE."}, {"A B", 5, "A"}, {"", 5, ""}, {"O12.NC", 32, "O12"}};
    for (const auto& c : cases) {
        char name[32];
        std::strcpy(name, c.name);
        CutAtNonAlphanumeric(name, c.limit);
        EXPECT_STREQ(c.expected, name) << c.name;
    }
}

TEST_F(NcLineReaderTest, SubprogramFileLevelReturnsToTheCaller)
{
    OpenNcText("G1X1\nG1X3\n");
    ASSERT_EQ(1, ReadNextNcLine());
    FILE* sub = std::tmpfile();
    // Written with CRLF and no final line end, so both normalisations are exercised at a file
    // level too.
    std::fputs("G1X2\r\nM99", sub);
    // After writing, the stream position is at the end, so it is rewound before the reader takes
    // lines from it.
    std::rewind(sub);
    // Depth 1 with a file in g_CallLevels[0] makes the reader take lines from that file instead of
    // the main program.
    g_SubprogramDepth = 1;
    g_SubprogramInMemory[0] = 0;
    g_CallLevels[0].file = sub;
    g_SubprogramLineCount[0] = 0;
    ASSERT_EQ(1, ReadNextNcLine());
    EXPECT_STREQ("G1X2\n", g_NcLineBuffer);
    ASSERT_EQ(1, ReadNextNcLine());
    EXPECT_STREQ("M99\n", g_NcLineBuffer);
    EXPECT_EQ(2, g_SubprogramLineCount[0]);
    EXPECT_EQ(0, ReadNextNcLine());  // the file ended: back to the main program
    EXPECT_EQ(0, g_SubprogramDepth);
    EXPECT_EQ(nullptr, g_CallLevels[0].file);
    // Leaving the level returns 0 but keeps NC_RUN_READING, unlike the end of the main program.
    EXPECT_EQ(NC_RUN_READING, g_NcRunState);
    ASSERT_EQ(1, ReadNextNcLine());
    EXPECT_STREQ("G1X3\n", g_NcLineBuffer);
    // g_NcLineNumber counts main-program lines only (2), while g_BlockLineNumber counts all four
    // lines read at both levels.
    EXPECT_EQ(2, g_NcLineNumber);
    EXPECT_EQ(4, g_BlockLineNumber);
}

TEST_F(NcLineReaderTest, InMemorySubprogramLinesGetALineFeed)
{
    // Lines are separated by NUL bytes; static storage keeps the text in place while g_ProgramText
    // points into it.
    static char text[] = "O100\0G1X2\0M99\0";
    int32_t offsets[MEMORY_SUBPROGRAM_SLOTS] = {};
    int32_t lengths[MEMORY_SUBPROGRAM_SLOTS] = {};
    // sizeof text - 1 is 14: all three lines with their NUL separators, without the literal's
    // closing NUL.
    lengths[0] = (int32_t)sizeof text - 1;
    g_ProgramText = text;
    g_MemorySubprogramOffsets = offsets;
    g_MemorySubprogramLengths = lengths;
    g_SubprogramDepth = 1;
    g_SubprogramInMemory[0] = 1;
    g_SubprogramIndex[0] = 0;
    g_SubprogramOffset[0] = 0;
    g_SubprogramLineCount[0] = 0;
    std::vector<std::string> lines;
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(1, ReadNextNcLine());
        lines.push_back(g_NcLineBuffer);
    }
    EXPECT_EQ((std::vector<std::string>{"O100\n", "G1X2\n", "M99\n"}), lines);
    // g_LevelLineNumber counts the lines read at this level.
    EXPECT_EQ(3, g_LevelLineNumber);
    EXPECT_EQ(0, ReadNextNcLine());  // past its end the level is left
    EXPECT_EQ(0, g_SubprogramDepth);
    // The pointers are cleared because offsets and lengths are local arrays that end with the
    // test.
    g_ProgramText = nullptr;
    g_MemorySubprogramOffsets = nullptr;
    g_MemorySubprogramLengths = nullptr;
}

}  // namespace
