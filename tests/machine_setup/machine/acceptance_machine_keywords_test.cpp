// Machine definition keywords one by one: every part-model name and offset keyword lands in its own
// part slot (both spellings of the paired head parts), the per-axis feed and acceleration forms, the
// table type spellings and the vector-given rotary axis 2; every letter, digit and word a keyword does
// not take is named with its line.
#include "machine_setup/machine/machine_definition.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/settings/refused_values.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/ui/message_box.h"
#include "tests/scoped_temp_folder.h"

namespace {

const std::string kFixtures = std::string(QUMBRA_FIXTURE_DIR) + "/machine";

// Writes the lines to a scratch ".MTL" file and reads it with X, Y, Z as machine letters.
void ReadMachineText(const std::string& text)
{
    ASSERT_EQ(chdir(kFixtures.c_str()), 0);
    const ScopedTempFolder scratch;
    const std::string path = scratch.File("machine.mtl");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const ssize_t written = write(fd, text.data(), text.size());
    close(fd);
    ASSERT_EQ(written, static_cast<ssize_t>(text.size()));
    std::snprintf(g_MachineFilePath, sizeof g_MachineFilePath, "%s", path.c_str());
    g_Rotary1Letter = ' ';
    g_Rotary2Letter = ' ';
    g_MachineAxisLetters[0] = 'X';
    g_MachineAxisLetters[1] = 'Y';
    g_MachineAxisLetters[2] = 'Z';
    ReadMachineFile(1);
}

class AcceptanceMachineKeywords : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_DialectHeidenhain = 0;
        g_ToolBasePointFromIni = 0;
        g_ViceModelsFromUser = 0;
        ClearShownMessageBoxes();
    }
};

struct PartKeyword {
    const char* name;  // the keyword before " MODEL"
    int part;
};

const PartKeyword kParts[] = {
    {"TABLE", PART_MODEL_TABLE},      {"TABLE(X)", PART_MODEL_TABLE_X}, {"TABLE(Y)", PART_MODEL_TABLE_Y},
    {"TABLE(Z)", PART_MODEL_TABLE_Z}, {"TABLE1", PART_MODEL_TABLE1},    {"TABLE2", PART_MODEL_TABLE2},
    {"HEAD", PART_MODEL_HEAD},        {"HEAD(XYZ)", PART_MODEL_HEAD},   {"HEAD(X)", PART_MODEL_HEAD_X},
    {"HEAD(Y)", PART_MODEL_HEAD_Y},   {"HEAD(Z)", PART_MODEL_HEAD_Z},   {"HEAD(XY)", PART_MODEL_HEAD_XY},
    {"HEAD(YX)", PART_MODEL_HEAD_XY}, {"HEAD(YZ)", PART_MODEL_HEAD_YZ}, {"HEAD(ZY)", PART_MODEL_HEAD_YZ},
    {"HEAD(ZX)", PART_MODEL_HEAD_ZX}, {"HEAD(XZ)", PART_MODEL_HEAD_ZX}, {"HEAD1", PART_MODEL_HEAD1},
    {"HEAD2", PART_MODEL_HEAD2},
};

TEST_F(AcceptanceMachineKeywords, EveryPartModelKeywordFillsItsOwnSlot)
{
    for (const PartKeyword& k : kParts) {
        SCOPED_TRACE(k.name);
        ReadMachineText(std::string(k.name) + " MODEL part.stl\n" + k.name + " MODEL OFFSET 3, -4.5, 6\n");
        ASSERT_EQ(g_MachineFileStatus, 1);
        for (int part = 0; part < PART_MODEL_COUNT; ++part) {
            if (part == k.part) {
                EXPECT_STREQ(g_PartModelFiles[part], "part.stl");
                EXPECT_EQ(g_PartModelOffsets.part[part][0], 3.0);
                EXPECT_EQ(g_PartModelOffsets.part[part][1], -4.5);
                EXPECT_EQ(g_PartModelOffsets.part[part][2], 6.0);
            } else {
                EXPECT_STREQ(g_PartModelFiles[part], "") << "slot " << part;
                for (int a = 0; a < 3; ++a) EXPECT_EQ(g_PartModelOffsets.part[part][a], 0.0) << "slot " << part;
            }
        }
        // The digit of "TABLE1" / "HEAD2" is never read as a value, and the name keywords leave the BASIC
        // and VICE lists alone.
        EXPECT_EQ(g_BasicModelCount, 0);
        EXPECT_EQ(g_ViceModelCount, 0);
    }
}

TEST_F(AcceptanceMachineKeywords, PerAxisFeedAndAccelerationForms)
{
    ReadMachineText(
        "MAXIMUM FEEDRATE(X) 1100\nMAXIMUM FEEDRATE(Y) 1200\nMAXIMUM FEEDRATE(Z) 1300\n"
        "MAXIMUM ACCELERATION(X) 0.11\nMAXIMUM ACCELERATION(Y) 0.12\nACCELERATION(Z) 0.13\n");
    EXPECT_EQ(g_MaximumFeedRates[0], 1100.0f);
    EXPECT_EQ(g_MaximumFeedRates[1], 1200.0f);
    EXPECT_EQ(g_MaximumFeedRates[2], 1300.0f);
    EXPECT_EQ(g_AxisAccelerations[0], 0.11f);
    EXPECT_EQ(g_AxisAccelerations[1], 0.12f);
    EXPECT_EQ(g_AxisAccelerations[2], 0.13f);
}

TEST_F(AcceptanceMachineKeywords, TableTypeWordsAndBothSpellings)
{
    struct Case {
        const char* line;
        int table;
    };
    const Case cases[] = {
        {"TABLE TYPE PLANE", TABLE_TYPE_PLANE}, {"TABLE TYPE=CIRCLE", TABLE_TYPE_CIRCLE},
        {"TABLE1 TYPE AXIS", TABLE_TYPE_AXIS},  {"TABLE TYPE LATHE", TABLE_TYPE_LATHE},
        {"TABLE TYPE NO", TABLE_TYPE_NO},       {"TABLE1 TYPE SOMETHING", TABLE_TYPE_NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ReadMachineText(std::string(c.line) + "\n");
        EXPECT_EQ(g_TableType, c.table);
        EXPECT_EQ(g_Table2Type, TABLE_TYPE_CIRCLE);  // its reset value, untouched
    }
    ReadMachineText("TABLE2 TYPE PLANE\n");
    EXPECT_EQ(g_TableType, TABLE_TYPE_PLANE);  // reset value
    EXPECT_EQ(g_Table2Type, TABLE_TYPE_PLANE);
}

TEST_F(AcceptanceMachineKeywords, ArborWordsAreAcceptedWithoutEffect)
{
    ReadMachineText(
        "NAME M\nARBOR AND TOOL YES\nARBOR AND HEAD NO\nHEAD AND ARBOR YES\nTOOL AND ARBOR NO\n"
        "RAPID(X) 1234\n");
    EXPECT_EQ(g_MachineFileStatus, 1);
    EXPECT_STREQ(g_MachineName, "M");
    EXPECT_EQ(g_RapidFeedRates[0], 1234.0f);
    EXPECT_EQ(g_HeadType, HEAD_TYPE_PRESENT);
}

TEST_F(AcceptanceMachineKeywords, VectorGivenRotaryAxis2)
{
    // The vector is divided by its squared length: only the direction counts.
    ReadMachineText("ROTARY TYPE HEAD\nROTARY AXIS1 C\nROTARY AXIS2 A\nAXIS2 VECTOR 0, 2, 2\n");
    EXPECT_EQ(g_Rotary2ByVector, 1);
    EXPECT_EQ(g_Rotary1ByVector, 0);
    EXPECT_DOUBLE_EQ(g_Rotary2Vector[0], 0.0);
    EXPECT_DOUBLE_EQ(g_Rotary2Vector[1], 0.25);
    EXPECT_DOUBLE_EQ(g_Rotary2Vector[2], 0.25);
    // A zero vector is ignored.
    ReadMachineText("ROTARY TYPE HEAD\nROTARY AXIS1 C\nROTARY AXIS2 A\nAXIS2 VECTOR 0, 0, 0\n");
    EXPECT_EQ(g_Rotary2ByVector, 0);
}

TEST_F(AcceptanceMachineKeywords, StrokesOfAbsurdMagnitudeAreRefused)
{
    ReadMachineText(
        "ROTARY TYPE HEAD\nROTARY AXIS1 C\nROTARY AXIS2 A\n"
        "STROKE RANGE(X) -100000000000000000000, 100000000000000000000\nSTROKE RANGE(Y) -50, 400\nSTROKE RANGE(C) "
        "-100000000000000000000, -100000000000000000000\n"
        "STROKE RANGE(A) -99999, 99999\nSTROKE RANGE2(Z) -20000000, 5\nSTROKE RANGE2(X) -5, 5\n");
    EXPECT_EQ(g_MachineFileStatus, 1);
    EXPECT_EQ(g_StrokeLimits[0].enabled[AXIS_X], 0);
    EXPECT_EQ(g_StrokeLimits[0].enabled[AXIS_Y], 1);
    EXPECT_EQ(g_StrokeLimits[0].range[2 * AXIS_Y + 1], 400.0);
    EXPECT_EQ(g_StrokeLimits[0].enabled[AXIS_ROTARY1], 0);
    EXPECT_EQ(g_StrokeLimits[0].enabled[AXIS_ROTARY2], 1);
    EXPECT_EQ(g_StrokeLimits[2].enabled[AXIS_Z], 0);
    EXPECT_EQ(g_StrokeLimits[2].enabled[AXIS_X], 1);
}

TEST_F(AcceptanceMachineKeywords, RepeatedAndLongLinesStayWithinTheirTables)
{
    std::string text = "NAME " + std::string(600, 'N') + "\n";
    for (int k = 0; k < 8; ++k) {
        text += "BASIC MODEL part.stl\nVICE MODEL part.stl\n";
        text += "VICE MODEL OFFSET " + std::to_string(k + 1) + ", 0, 0\n";
        text += "STROKE RANGE(" + std::string(1, char('P' + k)) + ") -1, 1\n";
    }
    text += "TABLE MODEL " + std::string(700, 'x') + ".stl\n";
    ReadMachineText(text);
    EXPECT_EQ(g_MachineFileStatus, 1);
    EXPECT_LT(std::string(g_MachineName).size(), size_t(kPathSize));
    EXPECT_EQ(g_BasicModelCount, MAX_BASIC_MODEL_FILES);
    EXPECT_EQ(g_ViceModelCount, MAX_VICE_MODEL_FILES);
    for (int k = 0; k < MAX_VICE_MODEL_FILES; ++k) EXPECT_EQ(g_PartModelOffsets.vice[k][0], k + 1.0) << k;
    EXPECT_EQ(g_ViceOffsetCount, MAX_VICE_MODEL_FILES);
    EXPECT_STREQ(g_PartModelFiles[PART_MODEL_TABLE], "");  // a name that cannot be the file is refused
}

}  // namespace

TEST_F(AcceptanceMachineKeywords, ZeroRapidFeedAndAccelerationAreRefused)
{
    ReadMachineText(
        "RAPID(X) 2000\nRAPID(X) 0\nRAPID(Y) 3000\nRAPID(Y) -5\nRAPID ACCELERATION(Z) 0.2\n"
        "RAPID ACCELERATION(Z) 0\n");
    EXPECT_EQ(g_RapidFeedRates[0], 2000.0f);  // the value before the refused one stays
    EXPECT_EQ(g_RapidFeedRates[1], 3000.0f);
    EXPECT_EQ(g_RapidAccelerations[2], 0.2f);
}

// A value that is no number is never read as 0 or as the next number on the line: the setting keeps its
// value and the value is named by the file, its line and its key.
TEST_F(AcceptanceMachineKeywords, ValuesThatAreNoNumbersAreRefusedByLineAndKey)
{
    ReadMachineText(
        "RAPID(X) 24000\nRAPID(X) 2400O\nTOOL CHANGE POSITION 0, 0, abc, 0, 0\nSTROKE RANGE(Y) -50, 4OO\n"
        "TABLE POSITION 1, 2, 3 mm\nTOOL HOLDER OFFSET 1,5\nMAXIMUM FEEDRATE 10000\nSTROKE RANGE(Z) -300, 400\n");
    EXPECT_EQ(g_MachineFileStatus, 1);
    EXPECT_EQ(g_RapidFeedRates[0], 24000.0f);  // once 2400
    EXPECT_EQ(g_ToolChangePositionGiven, 0);
    EXPECT_EQ(g_StrokeLimits[0].enabled[AXIS_Y], 0);
    EXPECT_EQ(g_TablePosition[2], 0.0);
    EXPECT_EQ(g_ToolHolderOffset, 0.0);  // once 1, the decimal comma's first part
    EXPECT_EQ(g_MaximumFeedRates[0], 10000.0f);
    EXPECT_EQ(g_StrokeLimits[0].enabled[AXIS_Z], 1);
    const std::vector<RefusedValueNote> notes = GetRefusedValues(g_MachineFilePath);
    const struct {
        int line;
        const char* key;
        const char* text;
    } expected[] = {{2, "RAPID(X)", "2400O"},
                    {3, "TOOL CHANGE POSITION", "0, 0, abc, 0, 0"},
                    {4, "STROKE RANGE(Y)", "-50, 4OO"},
                    {5, "TABLE POSITION", "1, 2, 3 mm"},
                    {6, "TOOL HOLDER OFFSET", "1,5"}};
    ASSERT_EQ(notes.size(), sizeof expected / sizeof expected[0]);
    for (size_t k = 0; k < notes.size(); ++k) {
        EXPECT_EQ(notes[k].line, expected[k].line) << k;
        EXPECT_EQ(notes[k].key, expected[k].key) << k;
        EXPECT_EQ(notes[k].text, expected[k].text) << k;
    }
}

// A keyword whose word or letter the reader does not take changes nothing and is named with its line,
// in line order (a rotary stroke line once the rotary letters are known); a split of the T word outside
// 1 to 9 digits is refused by its key, however long its number.
TEST_F(AcceptanceMachineKeywords, WordsAndLettersNotTakenAreNamedWithTheirLines)
{
    const char* const lines[] = {
        "ROTARY TYPE HEAD",
        "ROTARY AXIS1 C",
        "ROTARY AXIS2 A",
        "ATC TYPE DIRECT T4,222222222222222222222222222222222",
        "ATC TYPE DIRECT T4,0",
        "ATC TYPE DIRECT T4,2.5",
        "ATC TYPE DIRECT T4",
        "ATC TYPE SWING",
        "AXIS DIRECTION RIGHT+Z,BACK+Q",
        "ROTARY TYPE TABEL",
        "ROTARY AXIS1 c",
        "ANGLE HEAD(D) 30",
        "TOOL DIRECTION 0, 0, 0",
        "AXIS1 VECTOR 0, 0, 0",
        "STROKE RANGE6(X) -1, 1",
        "STROKE RANGE3(C) -1, 1",
        "STROKE RANGE(Q) -5, 5",
        "STROKE RANGE(C) -360, 360",
        "ATC TYPE DIRECT T4,9",
    };
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    ReadMachineText(text);
    EXPECT_EQ(g_MachineFileStatus, 1);
    EXPECT_EQ(g_MachineKind, MACHINE_HEAD);
    EXPECT_EQ(g_Rotary1Axis, 2);
    EXPECT_EQ(g_Rotary1ByVector, 0);
    EXPECT_EQ(g_ToolDirectionTilted, 0);
    EXPECT_EQ(g_StrokeLimitSetCount, 4);
    EXPECT_EQ(g_StrokeLimits[3].enabled[AXIS_ROTARY1], 0);
    EXPECT_EQ(g_StrokeLimits[0].enabled[AXIS_ROTARY1], 1);
    EXPECT_EQ(g_AtcType, ATC_DIRECT);
    EXPECT_EQ(g_ToolWordSplit, 4);
    EXPECT_EQ(g_ToolWordSplitDigits, 9);

    const std::vector<RefusedValueNote> refused = GetRefusedValues(g_MachineFilePath);
    const char* const refusedValues[] = {"4,222222222222222222222222222222222", "4,0", "4,2.5", "4"};
    ASSERT_EQ(refused.size(), 4u);
    for (size_t k = 0; k < refused.size(); ++k) {
        EXPECT_EQ(refused[k].line, int(k) + 4) << k;
        EXPECT_EQ(refused[k].key, "ATC TYPE DIRECT T") << k;
        EXPECT_EQ(refused[k].text, refusedValues[k]) << k;
    }
    const std::vector<RefusedValueNote> passedOver = GetUnreadDefinitionLines(g_MachineFilePath);
    ASSERT_EQ(passedOver.size(), 10u);
    for (size_t k = 0; k < passedOver.size(); ++k) {
        EXPECT_EQ(passedOver[k].line, int(k) + 8) << k;
        EXPECT_EQ(passedOver[k].text, lines[k + 7]) << k;
    }
}

namespace {

// The line numbers of the machine file's lines that were named: passed over or refused.
std::vector<int> NamedLines()
{
    std::vector<int> lines;
    for (const RefusedValueNote& note : GetUnreadDefinitionLines(g_MachineFilePath)) lines.push_back(note.line);
    for (const RefusedValueNote& note : GetRefusedValues(g_MachineFilePath)) lines.push_back(note.line);
    return lines;
}

bool IsNamed(const std::vector<int>& named, int line)
{
    return std::find(named.begin(), named.end(), line) != named.end();
}

// Index 0 to 2 of an axis letter as the rotary-axis and angle-head keywords read it (upper case only).
int AxisOfLetter(int c)
{
    if (c == 'X' || c == 'A') return 0;
    if (c == 'Y' || c == 'B') return 1;
    if (c == 'Z' || c == 'C') return 2;
    return -1;
}

}  // namespace

// Every byte a line can hold, in every one-character field of the machine file: the rotary axis and
// angle-head letters, the stroke set digit and the stroke letter. Each line either sets its value or is
// named with its line number; none is passed over in silence.
TEST_F(AcceptanceMachineKeywords, EveryByteOfALetterOrDigitFieldIsTakenOrNamed)
{
    for (int c = 1; c < 256; ++c) {
        if (c == '\n' || c == '\r') continue;
        const std::string b(1, static_cast<char>(c));
        ReadMachineText(
            "ROTARY TYPE HEAD\nROTARY AXIS1 C\nROTARY AXIS2 B\n"  // lines 1-3
            "ROTARY AXIS2 " +
            b + "\n" +                            // line 4
            "ANGLE HEAD(" + b + ") 30\n" +        // line 5
            "STROKE RANGE" + b + "(X) -1, 1\n" +  // line 6
            "STROKE RANGE(" + b + ") -2, 2\n");   // line 7
        ASSERT_EQ(g_MachineFileStatus, 1) << c;
        const std::vector<int> named = NamedLines();
        const int axis = AxisOfLetter(c);
        EXPECT_EQ(IsNamed(named, 4), axis < 0) << c;
        EXPECT_EQ(g_Rotary2Axis, axis >= 0 ? axis : 1) << c;
        EXPECT_EQ(IsNamed(named, 5), axis < 0) << c;
        if (axis >= 0) {
            EXPECT_EQ(g_AngleHeadAngles[axis], 30.0) << c;
        }
        const bool set = c >= '1' && c <= '5';
        EXPECT_EQ(IsNamed(named, 6), !set) << c;
        if (set) {
            EXPECT_EQ(g_StrokeLimits[c - '0'].enabled[AXIS_X], 1) << c;
        }
        // Machine X, Y, Z, and the rotary letters C and B, which the read gave the two rotary axes.
        const char* const taken = "XYZCB";
        const bool stroke = std::strchr(taken, c) != nullptr;
        EXPECT_EQ(IsNamed(named, 7), !stroke) << c;
        if (stroke) {
            const int strokeAxis = c == 'C' ? AXIS_ROTARY1 : c == 'B' ? AXIS_ROTARY2 : c - 'X';
            EXPECT_EQ(g_StrokeLimits[0].enabled[strokeAxis], 1) << c;
            EXPECT_EQ(g_StrokeLimits[0].range[2 * strokeAxis + 1], 2.0) << c;
        }
        EXPECT_EQ(named.size(), size_t(axis < 0) * 2 + size_t(!set) + size_t(!stroke)) << c;
    }
}

// The word keywords with every word one byte away from a word they take, in every place of the word and
// with every byte: a line is taken when a word of the keyword starts its value (either case, after
// blanks and "="), and is named otherwise. The T-word split of ATC TYPE DIRECT is taken from 1 to 9
// digits and refused otherwise, as is other text after DIRECT.
TEST_F(AcceptanceMachineKeywords, EveryWordOneByteFromATakenWordIsTakenOrNamed)
{
    struct WordKeyword {
        const char* keyword;
        std::vector<std::string> words;
    };
    std::vector<std::string> directions;
    for (const char* word : {"RIGHT-Y,BACK+X", "RIGHT-X,BACK-Y", "RIGHT+Y,BACK-X", "RIGHT+Z,BACK+Y", "RIGHT+Z,BACK+X",
                             "RIGHT+Z,BACK-Y", "RIGHT+Z,BACK-X", "RIGHT-Z,BACK+Y", "RIGHT-Z,BACK+X", "RIGHT-Z,BACK-Y",
                             "RIGHT-Z,BACK-X", "RIGHT+X,BACK-Z", "RIGHT-Y,BACK-Z", "RIGHT-X,BACK-Z", "RIGHT+Y,BACK-Z",
                             "RIGHT+X,BACK+Z", "RIGHT-Y,BACK+Z", "RIGHT-X,BACK+Z", "RIGHT+Y,BACK+Z"}) {
        directions.push_back(word);
    }
    const WordKeyword keywords[] = {
        {"ATC TYPE", {"DIRECT", "WAIT2", "WAIT"}},
        {"ROTARY TYPE", {"HEAD", "TABLE", "MIX"}},
        {"AXIS DIRECTION", directions},
    };
    for (const WordKeyword& keyword : keywords) {
        std::string text;
        std::vector<bool> taken;
        for (const std::string& word : keyword.words) {
            for (size_t at = 0; at < word.size(); ++at) {
                for (int c = 1; c < 256; ++c) {
                    if (c == '\n' || c == '\r') continue;
                    std::string value = word;
                    value[at] = static_cast<char>(c);
                    text += std::string(keyword.keyword) + " " + value + "\n";
                    const size_t start = value.find_first_not_of(" =");
                    const std::string read = start == std::string::npos ? "" : value.substr(start);
                    bool takes = false;
                    for (const std::string& other : keyword.words) {
                        takes = takes || (read.size() >= other.size() &&
                                          strncasecmp(read.c_str(), other.c_str(), other.size()) == 0);
                    }
                    taken.push_back(takes);
                }
            }
        }
        ReadMachineText(text);
        ASSERT_EQ(g_MachineFileStatus, 1) << keyword.keyword;
        const std::vector<int> named = NamedLines();
        size_t untaken = 0;
        for (size_t k = 0; k < taken.size(); ++k) {
            EXPECT_EQ(IsNamed(named, int(k) + 1), !taken[k]) << keyword.keyword << ", line " << k + 1;
            untaken += !taken[k];
        }
        EXPECT_EQ(named.size(), untaken) << keyword.keyword;
    }

    // What follows DIRECT: nothing, or one character and "T a,b" with b from 1 to 9; other text is refused.
    const struct {
        const char* rest;
        int digits;   // of the split taken; 0 none
        int refused;  // 1 when the line's value is named as refused
    } splits[] = {{" T4,-1", 0, 1},
                  {" T4,0", 0, 1},
                  {" T4,1", 1, 0},
                  {" T4,2", 2, 0},
                  {" T4,5", 5, 0},
                  {" T4,9", 9, 0},
                  {" T4,10", 0, 1},
                  {" T4,11", 0, 1},
                  {" T4,2.5", 0, 1},
                  {" T4,8.999", 0, 1},
                  {" T4,1e40", 0, 1},
                  {" T4", 0, 1},
                  {" T4,", 0, 1},
                  {" T4,x", 0, 1},
                  {" T4,2,3", 0, 1},
                  {" T4,2 mm", 0, 1},
                  {" T4,2222222222222222", 0, 1},
                  {" t4,3", 3, 0},
                  {"=T4,3", 3, 0},
                  {"", 0, 0},
                  {"   \t ", 0, 0},
                  {"  T4,2", 0, 1},
                  {"T4,2", 0, 1},
                  {" X4,2", 0, 1},
                  {" ; the split", 0, 1},
                  {" T", 0, 1}};
    for (const auto& split : splits) {
        ReadMachineText(std::string("ATC TYPE DIRECT") + split.rest + "\n");
        EXPECT_EQ(g_AtcType, ATC_DIRECT) << split.rest;
        EXPECT_EQ(g_ToolWordSplit, split.digits > 0 ? 4 : 0) << split.rest;
        if (split.digits > 0) {
            EXPECT_EQ(g_ToolWordSplitDigits, split.digits) << split.rest;
        }
        EXPECT_EQ(GetRefusedValues(g_MachineFilePath).size(), size_t(split.refused)) << split.rest;
        EXPECT_TRUE(GetUnreadDefinitionLines(g_MachineFilePath).empty()) << split.rest;
    }
}
