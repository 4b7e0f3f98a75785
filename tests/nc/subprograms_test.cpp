// The program index of a program run from memory and the sub-program calls and returns: which
// sub-programs are indexed (the program end read as a number), which lines a call reads, file calls
// with the four-digit fallback, the alarm of a call that cannot be carried out, the line marks a level
// change starts, the nesting limit and the re-index on a changed file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <string>
#include <vector>

#include "motion_test_support.h"
#include "nc/block_interpreter.h"
#include "nc/nc_alarms.h"
#include "nc/subprogram_calls.h"

using namespace motion_test;

namespace {

const char* const kMemoryRun[] = {"RUN TYPE MEMORY"};

using SubprogramsTest = ProgramTest;

// Every line read and interpreted until the input ends or an alarm is raised, without its line feed.
std::vector<std::string> RunAllLines()
{
    std::vector<std::string> lines;
    for (int k = 0; k < 1000 && g_NcRunState < NC_RUN_FINISHED && g_NcAlarmCode == 0; ++k) {
        ClearPerBlockFields();
        if (!ReadNextNcLine()) continue;
        std::string line = g_NcLineBuffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
        InterpretNcBlock(g_NcLineBuffer);
    }
    return lines;
}

TEST_F(SubprogramsTest, IndexHoldsTheSubprogramsAfterTheMainProgram)
{
    ResetWithController(kMemoryRun, 1);
    const std::string text = "O1\nG00 X0\nO50\nM30\nO100\nG01 X1\nN10 M99\nO200\r\nG00 M99\r\nX2\r\nM99\r\n";
    ASSERT_TRUE(StartProgram(folder, "MAIN.NC", text));
    ASSERT_EQ(2, g_MemorySubprogramCount);
    EXPECT_EQ(100, g_MemorySubprogramNumbers[0]);
    EXPECT_EQ(200, g_MemorySubprogramNumbers[1]);
    EXPECT_EQ(4, g_MemorySubprogramLines[0]);  // O100 is line 5
    EXPECT_EQ(7, g_MemorySubprogramLines[1]);
    EXPECT_STREQ("O100", g_ProgramText + g_MemorySubprogramOffsets[0]);
    EXPECT_EQ((int)std::strlen("O100\nG01 X1\nN10 M99\n"), g_MemorySubprogramLengths[0]);
    // CR LF lines keep their carriage return (as a NUL) and lose the line feed.
    EXPECT_EQ((int)std::strlen("O200\rG00 M99\rX2\rM99\r"), g_MemorySubprogramLengths[1]);
    EXPECT_EQ((int)std::strlen("O1\nG00 X0\nO50\nM30\n"), g_MainProgramBytes);
    EXPECT_EQ(-1, FindSubprogramByNumber(50));
    EXPECT_EQ(1, FindSubprogramByNumber(200));
}

TEST_F(SubprogramsTest, MemoryCallReadsTheSubprogramAndReturns)
{
    ResetWithController(kMemoryRun, 1);
    ASSERT_TRUE(StartProgram(folder, "MAIN.NC", "G00 X0\nM98 P100\nX5\nM30\nO100\nG01 X1\nM99\nO200\nX9\nM99\n"));
    const std::vector<std::string> expected = {"G00 X0", "M98 P100", "O100", "G01 X1", "M99", "X5", "M30"};
    EXPECT_EQ(expected, RunAllLines());
    EXPECT_EQ(0, g_NcAlarmCode);
    EXPECT_EQ(0, g_SubprogramDepth);
    EXPECT_STREQ("O0100", g_SubprogramCallNames[0]);
}

TEST_F(SubprogramsTest, SkippedReturnStillEndsTheSubprogramText)
{
    const char* const lines[] = {"RUN TYPE MEMORY"};
    ResetWithController(lines, 1);
    g_OptionalBlockSkip[0] = 1;
    g_OptionalBlockSkipAny = 1;
    ASSERT_TRUE(StartProgram(folder, "MAIN.NC", "M98 P100\nX5\nM30\nO100\nX1\n/M99\nO200\nX9\nM99\n"));
    const std::vector<std::string> expected = {"M98 P100", "O100", "X1", "X5", "M30"};
    EXPECT_EQ(expected, RunAllLines());
}

TEST_F(SubprogramsTest, FileCallTriesTheFourDigitNameNext)
{
    ResetWithController(nullptr, 0);
    WriteText(folder.File("O12"), "G01 X12\nM99\n");
    ASSERT_TRUE(StartProgram(folder, "MAIN.NC", "M198 P12\nX1\n"));
    std::vector<std::string> expected = {"M198 P12", "G01 X12", "M99", "X1"};
    EXPECT_EQ(expected, RunAllLines());
    EXPECT_EQ(folder.File("O12"), std::string(g_LastSubprogramPath));

    CloseProgram();
    std::remove(folder.File("O12").c_str());
    WriteText(folder.File("O0012"), "G01 X34\nM99\n");
    ASSERT_TRUE(StartProgram(folder, "MAIN.NC", "M198 P12\nX1\n"));
    expected = {"M198 P12", "G01 X34", "M99", "X1"};
    EXPECT_EQ(expected, RunAllLines());
    EXPECT_EQ(0, g_NcAlarmCode);
}

// Each call that finds nothing says what it looked for and where, in the words the alarm follows with
// ("@" stands for the program's folder).
TEST_F(SubprogramsTest, CallThatFindsNothingRaisesAlarm11)
{
    struct Case {
        int memory;
        const char* program;
        int alarm;
        const char* lookedFor;
    } cases[] = {
        {0, "M198 P77\nX1\n", NC_ALARM_SUBPROGRAM_NOT_FOUND, "the file @O77 or @O0077"},
        {0, "M98<NOFILE.NC>\nX1\n", NC_ALARM_SUBPROGRAM_NOT_FOUND, "the file @NOFILE.NC"},
        {1, "M98 P999\nM30\nO100\nM99\n", NC_ALARM_SUBPROGRAM_NOT_FOUND,
         "O999 after the end (M30 or M02) of MAIN.NC, from its O999 line to its M99"},
        {0, "M98 P100\nX1\n", NC_ALARM_SUBPROGRAM_NOT_FOUND,
         "O100 in this program, which M98 P runs only with RUN TYPE= MEMORY in the controller (M198 P100 calls the "
         "file O100)"},
        // More than four digits: the repeat count before the last four, the program number.
        {1, "M98 P12345\nM30\nO2345\nM99\n", 0, ""},
        {1, "M98 P12345\nM30\nO12345\nM99\n", NC_ALARM_SUBPROGRAM_NOT_FOUND,
         "O2345 after the end (M30 or M02) of MAIN.NC, from its O2345 line to its M99"},
    };
    const std::string longName = "M98<" + std::string(300, 'A') + ">\nX1\n";         // longer than any path
    const std::string longFolderName = "M198<" + std::string(250, 'B') + ">\nX1\n";  // folder + name too long
    for (const Case& c : cases) {
        ResetWithController(kMemoryRun, c.memory);
        ASSERT_TRUE(StartProgram(folder, "MAIN.NC", c.program));
        RunAllLines();
        EXPECT_EQ(c.alarm, g_NcAlarmCode) << c.program;
        EXPECT_EQ(0, g_SubprogramDepth) << c.program;
        std::string lookedFor = c.lookedFor, english, japanese;
        for (size_t at; (at = lookedFor.find('@')) != std::string::npos;) lookedFor.replace(at, 1, folder.path);
        DescribeSubprogramSearch(&english, &japanese);
        EXPECT_EQ(lookedFor, english) << c.program;
        EXPECT_EQ(english.empty(), japanese.empty()) << c.program;
        CloseProgram();
    }
    const struct {
        const std::string& program;
        std::string lookedFor;
    } longCases[] = {
        {longName, "a file of a name longer than a file name can be"},
        {longFolderName, "the file " + folder.path + std::string(250, 'B')},
    };
    for (const auto& c : longCases) {
        ResetWithController(kMemoryRun, 0);
        ASSERT_TRUE(StartProgram(folder, "MAIN.NC", c.program));
        RunAllLines();
        EXPECT_EQ(NC_ALARM_SUBPROGRAM_NOT_FOUND, g_NcAlarmCode);
        EXPECT_EQ(0, g_SubprogramDepth);
        std::string english, japanese;
        DescribeSubprogramSearch(&english, &japanese);
        EXPECT_EQ(c.lookedFor, english);
        CloseProgram();
    }
    EXPECT_STREQ("Subprogram not found", kSubprogramNotFoundText[1]);
    EXPECT_STREQ("サブプログラムが見つかりません", kSubprogramNotFoundText[0]);
}

// The program end and the sub-program end are M numbers, however many digits they are written with.
TEST_F(SubprogramsTest, ProgramEndIsFoundByItsNumber)
{
    struct Case {
        const char* end;
        int indexed;
    } cases[] = {{"M2", 2}, {"M02", 2}, {"M002", 2}, {"m30", 2}, {"N5 M030", 2}, {"M300", 0}, {"M20", 0}};
    for (const Case& c : cases) {
        ResetWithController(kMemoryRun, 1);
        const std::string text = std::string("G00 X0\n") + c.end + "\nO100\nX1\nM099\nO200\nX2\nM99\n";
        ASSERT_TRUE(StartProgram(folder, "MAIN.NC", text));
        EXPECT_EQ(c.indexed, g_MemorySubprogramCount) << c.end;
        CloseProgram();
    }
}

// A call and a return start the run's line marks at the line the new level counts from, so that
// the first lines of a level are not taken for lines handled before.
TEST_F(SubprogramsTest, LevelChangesStartTheLineMarks)
{
    ResetWithController(kMemoryRun, 1);
    WriteText(folder.File("O7"), "X7\nM99\n");
    ASSERT_TRUE(StartProgram(folder, "MAIN.NC", "X0\nX1\nM98 P100\nM198 P7\nM30\nO100\nX2\nM99\n"));
    struct Mark {
        const char* line;  // after this line was interpreted
        int depth;
        int mark;
    } const expected[] = {{"M98 P100", 1, 5}, {"M99", 0, 3}, {"M198 P7", 1, 0}, {"M99", 0, 4}};
    size_t next = 0;
    for (int k = 0; k < 100 && g_NcRunState < NC_RUN_FINISHED && next < 4; ++k) {
        ClearPerBlockFields();
        g_LastRedrawLine = g_LastInterference2Line = 99;
        if (!ReadNextNcLine()) continue;
        InterpretNcBlock(g_NcLineBuffer);
        const Mark& m = expected[next];
        if (std::string(g_NcLineBuffer).compare(0, std::strlen(m.line), m.line) != 0) continue;
        SCOPED_TRACE(m.line);
        EXPECT_EQ(m.depth, g_SubprogramDepth);
        EXPECT_EQ(m.mark, g_LastRedrawLine);
        EXPECT_EQ(m.mark, g_LastInterference2Line);
        ++next;
    }
    EXPECT_EQ(4u, next);
}

// A fifth nested call cannot be carried out: the run stops there with NC alarm 18 rather than go on
// without the sub-program's moves; a sub-program that calls itself ends the same way.
TEST_F(SubprogramsTest, AFifthNestedCallRaisesTheNestingAlarm)
{
    ResetWithController(nullptr, 0);
    for (int n = 1; n <= 4; ++n) {
        WriteText(folder.File(("O" + std::to_string(n)).c_str()),
                  "M198 P" + std::to_string(n + 1) + "\nX" + std::to_string(n) + "\nM99\n");
    }
    WriteText(folder.File("O5"), "X55\nM99\n");
    ASSERT_TRUE(StartProgram(folder, "MAIN.NC", "M198 P1\nX0\n"));
    const std::vector<std::string> expected = {"M198 P1", "M198 P2", "M198 P3", "M198 P4", "M198 P5"};
    EXPECT_EQ(expected, RunAllLines());
    EXPECT_EQ(NC_ALARM_NESTING_TOO_DEEP, g_NcAlarmCode);
    EXPECT_EQ(4, g_SubprogramDepth);

    WriteText(folder.File("O7"), "G91 X1\nM198 P7\nM99\n");
    ASSERT_TRUE(StartProgram(folder, "SELF.NC", "M198 P7\nX0\n"));
    EXPECT_EQ(9u, RunAllLines().size());  // the call and four levels of two lines
    EXPECT_EQ(NC_ALARM_NESTING_TOO_DEEP, g_NcAlarmCode);
}

TEST_F(SubprogramsTest, UnchangedFileIsNotIndexedAgain)
{
    ResetWithController(kMemoryRun, 1);
    ASSERT_TRUE(StartProgram(folder, "MAIN.NC", "M30\nO100\nM99\n"));
    ASSERT_EQ(1, g_MemorySubprogramCount);
    struct stat before;
    ASSERT_EQ(0, stat(g_NcFilePath, &before));
    WriteText(g_NcFilePath, "M30\nO100\nM99\nO200\nM99\n");
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(0, utimensat(AT_FDCWD, g_NcFilePath, times, 0));
    IndexNcFile();
    EXPECT_EQ(1, g_MemorySubprogramCount);  // same time: the index is current
    times[1].tv_sec += 10;
    ASSERT_EQ(0, utimensat(AT_FDCWD, g_NcFilePath, times, 0));
    IndexNcFile();
    EXPECT_EQ(2, g_MemorySubprogramCount);
}

}  // namespace
