// Inputs a batch run reads whole or refuses, through the real program with the English message file:
// NC programs in every line end, with a byte-order mark, in UTF-16, empty, with a line longer than a
// line may be, nested too deep or cut short while they run; macros in UTF-8 with a mark, in UTF-16,
// with carriage returns alone, indented, misspelt, with random bytes, with a line too long or run by
// themselves through EXEC; and definition values that are no numbers or out of their range. A run
// never reports success for what it did not read, no line's tail ever runs, and the log names the line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/clock.h"
#include "tests/app/batch_run_support.h"

namespace {

using namespace batch_run_support;

const char kPocketRun[] = "-X6 \"-D(100,80,0,0,0,-25)\" -Oout.dme ";

// A file of the case: its name and bytes.
using CaseFile = std::pair<std::string, std::string>;

// text with each "\n" written as end.
std::string WithLineEnds(const std::string& text, const std::string& end)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += end;
        } else {
            out += c;
        }
    }
    return out;
}

// UTF-16 of ASCII text, with its byte-order mark unless told.
std::string Utf16(const std::string& text, int bigEndian, int withMark = 1)
{
    std::string out;
    if (withMark) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return out;
}

// text with the first occurrence of from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The demo's folder with the English messages; each case runs there with its own files and is undone.
class BatchInputs : public BatchRun {
protected:
    void SetUp() override
    {
        BatchRun::SetUp();
        if (IsSkipped()) return;
        WriteText(folder.File("qumbra5000.mes"),
                  ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
        pocket = ReadText(folder.File("pocket.nc"));
        demo = {{"qumbra.ini", ReadText(folder.File("qumbra.ini"))},
                {"demo.ttl", ReadText(folder.File("demo.ttl"))},
                {"fanuc_demo.ctl", ReadText(folder.File("fanuc_demo.ctl"))}};
    }

    // One case: its files written (the demo's own put back afterwards), the program run with
    // arguments; checks the exit code, that the log's new part holds each record, and which of the
    // names exist afterwards (made, removed again; the first one's bytes into *firstMade when given).
    // Returns the log's new part.
    std::string RunCase(const std::string& name, const std::vector<CaseFile>& files, const std::string& arguments,
                        int exitCode, const std::vector<std::string>& records, const std::set<std::string>& made,
                        std::string* firstMade = nullptr)
    {
        SCOPED_TRACE(name);
        for (const CaseFile& file : files) WriteText(folder.File(file.first), file.second);
        const std::set<std::string> before = FilesIn(folder.path);
        const size_t logSize = LogSize();
        EXPECT_EQ(Run(arguments), exitCode) << ReadText(folder.File("run.txt"));
        const std::string part = LogSince(logSize);
        ExpectOneRecordPerLine(part);
        for (const std::string& record : records) EXPECT_NE(part.find(record), std::string::npos) << part;
        std::set<std::string> expected = before;
        expected.insert({"qumbra.log", "run.txt"});
        expected.insert(made.begin(), made.end());
        EXPECT_EQ(FilesIn(folder.path), expected);
        if (firstMade != nullptr && !made.empty()) *firstMade = ReadText(folder.File(*made.begin()));
        for (const std::string& file : made) DeleteFileAtPath(folder.File(file).c_str());
        for (const CaseFile& file : files) DeleteFileAtPath(folder.File(file.first).c_str());
        for (const CaseFile& file : demo) WriteText(folder.File(file.first), file.second);
        return part;
    }

    std::string pocket;
    std::vector<CaseFile> demo;
};

// NC programs read whole: every line end, a UTF-8 byte-order mark before the first line: the pocket cut
// is the same work to the byte as the pocket with line feeds.
TEST_F(BatchInputs, NcProgramsInEveryLineEndCutTheSameWork)
{
    std::string reference;
    RunCase("line feeds", {}, std::string(kPocketRun) + "pocket.nc", 0, {"：" + folder.File("pocket.nc") + "\n"},
            {"out.dme"}, &reference);
    ASSERT_GT(reference.size(), 1000u);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"carriage returns alone", WithLineEnds(pocket, "\r")},
        {"carriage return and line feed", WithLineEnds(pocket, "\r\n")},
        {"two carriage returns and a line feed", WithLineEnds(pocket, "\r\r\n")},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + pocket},
    };
    for (const auto& c : cases) {
        std::string cut;
        RunCase(c.name, {{"prog.nc", c.text}}, std::string(kPocketRun) + "prog.nc", 0,
                {"：" + folder.File("prog.nc") + "\n"}, {"out.dme"}, &cut);
        EXPECT_TRUE(cut == reference) << c.name;
    }
}

// NC programs that cannot be read whole raise an NC alarm at the line where that shows (exit 1): no
// part of a refused line runs, and no sub-program call is passed over.
TEST_F(BatchInputs, NcProgramsThatCannotBeReadWholeRaiseAnAlarm)
{
    const std::string longComment = "(" + std::string(1100, 'A') + ")X5000.\n";  // its tail would over-travel
    std::vector<CaseFile> nested = {{"prog.nc", "%\nO1000\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nM198 P1\nM30\n%\n"}};
    for (int n = 1; n <= 4; ++n) {
        nested.push_back({"O" + std::to_string(n), "O" + std::to_string(n) + "\nG01 Z" + std::to_string(10 - n) +
                                                       ". F500\nM198 P" + std::to_string(n + 1) + "\nM99\n"});
    }
    nested.push_back({"O5", "O5\nG00 X5000.\nM99\n"});
    const std::vector<CaseFile> itself = {{"prog.nc", "%\nO1000\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nM198 P7\nM30\n%\n"},
                                          {"O7", "O7\nG91 G01 Z-0.1 F500\nM198 P7\nM99\n"}};
    std::string hundredDigits = "X" + std::string(100, '1') + ".";
    const struct {
        const char* name;
        std::vector<CaseFile> files;
        std::string record;
        int beforeFirstMove;  // 1: the alarm comes before the first move, so the cut is not saved
    } cases[] = {
        {"UTF-16", {{"prog.nc", Utf16(pocket, 0)}}, "(1) - Not a text file (UTF-16 or binary data)", 1},
        {"UTF-16 without its mark",
         {{"prog.nc", Utf16(pocket, 1, 0)}},
         "(1) - Not a text file (UTF-16 or binary data)",
         1},
        {"empty", {{"prog.nc", ""}}, "(0) - The NC program is empty", 1},
        {"blank lines only", {{"prog.nc", "\n \r\n\t\n"}}, "(3) - The NC program is empty", 1},
        {"comment line over 1023 characters",
         {{"prog.nc", Replaced(pocket, "G54\n", "G54\n" + longComment)}},
         "(5) - Line too long - over 1022 characters",
         1},
        // Named where it stands: the sub-program and its own line that makes the fifth call.
        {"fifth nesting level", nested, "(O4:3) - Subprograms nested deeper than 4 levels", 0},
        {"sub-program calling itself", itself, "(O7:3) - Subprograms nested deeper than 4 levels", 0},
        {"100-digit coordinate",
         {{"prog.nc", Replaced(pocket, "X44.\n", hundredDigits + "\n")}},
         "(13) - Word value out of range",
         0},
    };
    const std::string notSaved =
        "out.dme - The cutting raised an alarm before its first move: the work is not saved.\n";
    for (const auto& c : cases) {
        std::vector<std::string> records = {"：" + folder.File("prog.nc") + c.record + "\n"};
        if (c.beforeFirstMove) records.push_back(notSaved);
        const std::string part =
            RunCase(c.name, c.files, std::string(kPocketRun) + "prog.nc", c.beforeFirstMove ? 2 : 1, records,
                    c.beforeFirstMove ? std::set<std::string>{} : std::set<std::string>{"out.dme"});
        EXPECT_EQ(part.find("Over Stroke"), std::string::npos) << c.name << ": " << part;
    }
}

// An NC program cut short in place while the run reads it: the run ends with an alarm, not as at the
// end of the program. The program is read in blocks, so it is made longer than they are; it is cut
// when the program has read its first bytes (the file's position, which the system reports, moved).
TEST_F(BatchInputs, AnNcProgramCutShortWhileItRunsRaisesAnAlarm)
{
    std::string program = "%\nO2003\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS3000 M3\nG00 X0. Y0.\nG43 H1 Z20.\n";
    for (int k = 0; k < 200; ++k) {
        program += "G01 X" + std::to_string(k % 20 * 2) + ". Y" + std::to_string(k / 20 * 3) + ". Z-1. F500.\n";
    }
    while (program.size() < 400000) program += "(THE REST OF THE PROGRAM, CUT AWAY BEFORE IT IS READ)\n";
    program += "G00 Z50.\nM30\n%\n";
    const std::string path = folder.File("long.nc");
    WriteText(path, program);
    const pid_t child = StartInFolder(
        folder.path, {"-Iqumbra.ini", "-X6", "-D(100,80,0,0,0,-25)", "-P(0.05,0.1)", "-Ocut.dme", "long.nc"});
    ASSERT_GT(child, 0);
    // The file open in the program and read in part: the position of one of its descriptors on it.
    int cut = 0;
    while (!cut && waitpid(child, nullptr, WNOHANG) == 0) {
        const std::string fds = "/proc/" + std::to_string(child) + "/fd";
        for (const std::string& fd : FilesIn(fds)) {
            char target[4096];
            const ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
            if (n <= 0 || std::string(target, static_cast<size_t>(n)) != path) continue;
            const std::string info = ReadText("/proc/" + std::to_string(child) + "/fdinfo/" + fd);
            const long position = std::atol(info.c_str() + info.find("pos:") + 4);
            if (position > 0 && position < static_cast<long>(program.size())) {
                ASSERT_EQ(0, truncate(path.c_str(), 0));
                cut = 1;
            }
        }
        if (!cut) SleepMs(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(cut) << "the program ended before its file was seen read in part";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string log = ReadText(folder.File("qumbra.log"));
    EXPECT_NE(log.find(" - The NC file was shortened while it was read\n"), std::string::npos) << log;
    DeleteFileAtPath(folder.File("cut.dme").c_str());
}

// Macros read whole: with a UTF-8 mark, in UTF-16 of either byte order, with carriage returns alone and
// with its keywords indented, each cuts the pocket and saves it; one that cannot be read whole runs none
// of its lines (exit 2, the lines named); a comment of any length is a comment, and no tail of a line
// runs.
TEST_F(BatchInputs, MacrosAreReadWholeOrRefusedWhole)
{
    const std::string job = "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nSAVE_WORK good.dme\nEXIT\n";
    const std::string cutRecord = "：" + folder.File("pocket.nc") + "\n";
    const struct {
        const char* name;
        std::string macro;
        int exitCode;
        std::vector<std::string> records;
        std::set<std::string> made;
    } cases[] = {
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + job, 0, {cutRecord}, {"good.dme"}},
        {"UTF-16 little-endian", Utf16(WithLineEnds(job, "\r\n"), 0), 0, {cutRecord}, {"good.dme"}},
        {"UTF-16 big-endian", Utf16(job, 1), 0, {cutRecord}, {"good.dme"}},
        {"carriage returns alone", WithLineEnds(job, "\r"), 0, {cutRecord}, {"good.dme"}},
        {"indented keywords",
         "  SELECT_NCDATA pocket.nc\n\tCUT(RESULT) SILENT\n   SAVE_WORK good.dme\nEXIT\n",
         0,
         {cutRecord},
         {"good.dme"}},
        {"comment longer than a line",
         "#" + std::string(510, 'x') + "SAVE_WORK tail.dme\n" + job,
         0,
         {cutRecord},
         {"good.dme"}},
        {"UTF-16 without its mark",
         Utf16(job, 0, 0),
         2,
         {"：job.mac - The macro file is no text (UTF-16 without its byte-order mark, or binary data).\n"},
         {}},
        {"misspelt keyword",
         Replaced(job, "SAVE_WORK", "SAVE_WROK"),
         2,
         {"：job.mac - Line 3 is no macro command: SAVE_WROK good.dme\n"},
         {}},
        {"random bytes",
         "SELECT_NCDATA pocket.nc\n\x01\xFE\xAB\x80zz\n" + job,
         2,
         {"：job.mac - Line 2 is no macro command: ????zz\n"},
         {}},
        {"line longer than 511 characters",
         "SAVE_WORK " + std::string(501, 'x') + "SAVE_WORK tail.dme\n" + job,
         2,
         {"：job.mac - Line 1 is longer than 511 characters.\n"},
         {}},
    };
    for (const auto& c : cases) {
        const std::string part = RunCase(c.name, {{"job.mac", c.macro}}, "-X6 \"-D(100,80,0,0,0,-25)\" job.mac",
                                         c.exitCode, c.records, c.made);
        // A refused macro runs none of its lines: no cut is recorded.
        if (c.exitCode != 0) {
            EXPECT_EQ(part.find(cutRecord), std::string::npos) << c.name;
        }
    }
}

// A macro that runs itself through EXEC: the program it started refuses the macro (it runs already)
// and ends with exit 2, which the macro's EXEC line reports; nothing runs a third time.
TEST_F(BatchInputs, AMacroThatRunsItselfThroughExecIsRefused)
{
    const std::string macro = std::string("EXEC ") + QUMBRA_BINARY + " -Iqumbra.ini -X6 job.mac\nEXIT\n";
    const std::string part =
        RunCase("EXEC of itself", {{"job.mac", macro}}, "-X6 job.mac", 2,
                {"：job.mac - The macro runs itself through EXEC (or nests too deep): it is not run again.\n",
                 std::string("：") + QUMBRA_BINARY + " - The program ended with exit code 2.\n"},
                {});
    EXPECT_EQ(part.find("runs itself"), part.rfind("runs itself")) << part;  // refused once: no third level
}

// Definition values that are no numbers or lie outside their range are refused by file, line and key
// (exit 2, the -O file not written); a tool whose dimensions cannot be used is refused by its line,
// and a run that calls it exits 2; the command line's lists and an NC coordinate are refused too.
TEST_F(BatchInputs, ValuesThatAreNoNumbersAreRefusedByName)
{
    const std::string& ttl = demo[1].second;
    const std::string& ini = demo[0].second;
    const std::string& ctl = demo[2].second;
    const std::string ttlPath = folder.File("demo.ttl"), iniPath = folder.File("qumbra.ini");
    const std::string toolCut =
        "：" + folder.File("pocket.nc") + " - Tool 1 cannot cut: the tool table refused its entry\n";
    struct Case {
        std::string name;
        std::vector<CaseFile> files;
        std::string arguments;
        std::vector<std::string> records;
    };
    std::vector<Case> cases;
    for (const char* diameter : {"", "0", "1O", "nan"}) {
        cases.push_back({std::string("tool diameter ") + diameter,
                         {{"demo.ttl", Replaced(ttl, "FLAT 10, 25", std::string("FLAT ") + diameter + ", 25")}},
                         "pocket.nc",
                         {"：" + ttlPath +
                              " - The tool table has entries that cannot be used. (tool 1 refused: line 3, FLAT: the "
                              "value cannot be used: " +
                              diameter + ", 25)\n",
                          toolCut}});
    }
    for (const char* pitch : {"0,5", "0", "-1", "nan", "inf", "abc"}) {
        cases.push_back({std::string("work pitch ") + pitch,
                         {{"qumbra.ini", Replaced(ini, "PITCH(WORK)=0.5", std::string("PITCH(WORK)=") + pitch)}},
                         "pocket.nc",
                         {"：" + iniPath + " - Line 17, PITCH(WORK): the value cannot be used: " + pitch + "\n"}});
    }
    cases.push_back({"move pitch factor raised to the smallest pitch",
                     {{"qumbra.ini", Replaced(ini, "PITCH(MOVE)=1.0", "PITCH(MOVE)=AUTO1e-300")}},
                     "pocket.nc",
                     {"：" + iniPath + " - Line 18, PITCH(MOVE): the value cannot be used: AUTO1e-300\n"}});
    cases.push_back({"control point",
                     {{"qumbra.ini", Replaced(ini, "CONTROL POINT=(0,0,100,0,0)", "CONTROL POINT=(nan,0,100,0,0)")}},
                     "pocket.nc",
                     {"：" + iniPath + " - Line 15, CONTROL POINT: the value cannot be used: (nan,0,100,0,0)\n"}});
    cases.push_back(
        {"work offset",
         {{"fanuc_demo.ctl", Replaced(ctl, "MEMORY G54= (20,15,0,0,0)", "MEMORY G54= (nan,15,0,0,0)")}},
         "pocket.nc",
         {"：" + folder.File("fanuc_demo.ctl") + " - Line 9, MEMORY G54: the value cannot be used: (nan,15,0,0,0)\n"}});
    cases.push_back(
        {"pitch switch", {}, "\"-P(0.5,nan)\" pocket.nc", {"：-P(0.5,nan) - The argument is malformed.\n"}});
    for (const Case& c : cases) {
        const std::string part = RunCase(c.name, c.files, std::string(kPocketRun) + c.arguments, 2, c.records, {});
        EXPECT_EQ(part.find("Over Stroke"), std::string::npos) << part;
    }
    // A macro that loads the controller file: the cut after it is refused.
    RunCase("work offset loaded by a macro",
            {{"bad.ctl", Replaced(ctl, "MEMORY G54= (20,15,0,0,0)", "MEMORY G54= (20,15,0,0,0,5)")},
             {"job.mac", "LOAD_CTL bad.ctl\nSELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nEXIT\n"}},
            "-X6 \"-D(100,80,0,0,0,-25)\" job.mac", 2,
            {"bad.ctl - Line 9, MEMORY G54: the value cannot be used: (20,15,0,0,0,5)\n",
             " - The definition file was not read: the cutting is not carried out.\n"},
            {});
}

}  // namespace
