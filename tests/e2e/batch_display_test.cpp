// Batch runs where a display is reachable, through the real program under xvfb-run: a malformed or
// over-long argument before -X6 does not hide the -X6 (the refusal is a record, a line on standard
// error and exit 2, and no box waits for a person), -X6 with a macro and no NC program runs the macro
// without a window and ends, and a batch run in a window (-X5) writes back only the settings its
// requests changed: none after cutting a box, the work's box after loading a work file, and nothing
// into a settings file its user made read-only (a record and exit 2). Each run has a guard (timeout)
// against a box that would wait for ever: it would end the run with 124.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/xvfb_rerun.h"

namespace {

const std::string kDemo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

// One run: its settings file (copied from the demo's), its arguments as a shell reads them, the exit
// code, a text the macro log must gain, a text standard error must hold, whether out.dme ("kept"
// before) is saved, and the lines of the settings file that may change (their keys).
struct DisplayCase {
    const char* name;
    std::string arguments;
    int exitCode;
    std::string record;
    std::string told;
    int saved;
    std::vector<std::string> changedKeys;
    int readOnlySettings = 0;
};

TEST(BatchUnderXvfb, RunsNeverWaitForAPersonAndWriteOnlyTheSettingsTheyChanged)
{
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    ScopedTempFolder folder{"qumbra_batch_display_"};
    for (const char* name : {"demo.ttl", "fanuc_demo.ctl", "vmc3.mtl", "pocket.nc"}) {
        WriteText(folder.File(name), ReadText(kDemo + name));
    }
    WriteText(folder.File("qumbra5000.mes"), ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
    WriteText(folder.File("job.mac"), "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nSAVE_WORK out.dme\n");
    const std::string box = "'-D(100,80,0,0,0,-25)'";
    const std::string longName(300, 't');
    const std::vector<DisplayCase> cases = {
        {"malformed pitch before -X6",
         "'-P(abc)' -X6 " + box + " -Oout.dme pocket.nc",
         2,
         "：-P(abc) - The argument is malformed.\n",
         "qumbra: -P(abc) - The argument is malformed.\n",
         0,
         {}},
        {"unclosed quote before -X6",
         "'-O\"x.dme' -X6 " + box + " pocket.nc",
         2,
         "：-O\"x.dme - The argument is malformed.\n",
         "The argument is malformed.",
         0,
         {}},
        {"over-long tool table before -X6",
         "-T" + longName + " -X6 " + box + " -Oout.dme pocket.nc",
         2,
         "：" + longName + " - The file name is too long.\n",
         "The file name is too long.",
         0,
         {}},
        {"-X6 with a macro and no NC program", "-X6 " + box + " job.mac", 0, "pocket.nc\n", "", 1, {}},
        {"-X5 cutting a box", "-X5 " + box + " -Oout.dme pocket.nc", 0, "pocket.nc\n", "", 1, {}},
        {"-X5 cutting a loaded work",
         "-X5 -Dstock.dme -Oout.dme pocket.nc",
         0,
         "pocket.nc\n",
         "",
         1,
         {"INITIAL SIZE="}},
        {"-X5 with read-only settings",
         "-X5 -Dstock.dme -Oout.dme pocket.nc",
         2,
         ".ini - Write protect\n",
         "",
         1,
         {},
         1},
    };
    // The work file the last two load: a box other than the settings' own.
    const std::string make = "cd '" + folder.path + "' && env -u DISPLAY '" QUMBRA_BINARY "' -I0.ini " +
                             "'-D(60,50,0,0,0,-20)' -Ostock.dme > make.txt 2>&1";
    WriteText(folder.File("0.ini"), ReadText(kDemo + "qumbra.ini"));
    ASSERT_EQ(std::system(make.c_str()), 0) << ReadText(folder.File("make.txt"));
    std::string script = "cd '" + folder.path + "'\n";
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string n = std::to_string(k + 1);
        WriteText(folder.File(n + ".ini"), ReadText(kDemo + "qumbra.ini"));
        if (cases[k].readOnlySettings) chmod(folder.File(n + ".ini").c_str(), 0444);
        script += "printf kept > out.dme; wc -c < qumbra.log > before" + n + ".txt 2>/dev/null\n";
        script += "timeout 300 '" QUMBRA_BINARY "' -I" + n + ".ini " + cases[k].arguments + " > out" + n +
                  ".txt 2> err" + n + ".txt; echo $? > status" + n + ".txt; cp out.dme out" + n + ".dme\n";
    }
    WriteText(folder.File("cases.sh"), script);
    const std::string log = folder.File("xvfb.log");
    const std::string command =
        "LSAN_OPTIONS='" + ProgramLsanOptions() + "' " + XvfbRunLine(log, "sh '" + folder.File("cases.sh") + "'");
    const int status = RunRetryingXvfbStart(command, log);
    ASSERT_TRUE(WIFEXITED(status)) << ReadText(log);
    const std::string macroLog = ReadText(folder.File("qumbra.log"));
    for (size_t k = 0; k < cases.size(); ++k) {
        const DisplayCase& c = cases[k];
        SCOPED_TRACE(c.name);
        const std::string n = std::to_string(k + 1);
        EXPECT_EQ(std::atoi(ReadText(folder.File("status" + n + ".txt")).c_str()), c.exitCode)
            << ReadText(folder.File("err" + n + ".txt"));
        const std::string part =
            macroLog.substr(size_t(std::atol(ReadText(folder.File("before" + n + ".txt")).c_str())));
        EXPECT_NE(part.find(c.record), std::string::npos) << part;
        EXPECT_NE(ReadText(folder.File("err" + n + ".txt")).find(c.told), std::string::npos)
            << ReadText(folder.File("err" + n + ".txt"));
        EXPECT_EQ(ReadText(folder.File("out" + n + ".dme")) != "kept", c.saved == 1);
        // The settings file: as it was, but for the keys the requests changed.
        const std::vector<std::string> was = TextLines(ReadText(kDemo + "qumbra.ini"));
        const std::vector<std::string> is = TextLines(ReadText(folder.File(n + ".ini")));
        ASSERT_EQ(was.size(), is.size()) << ReadText(folder.File(n + ".ini"));
        size_t changed = 0;
        for (size_t i = 0; i < was.size(); ++i) {
            if (was[i] == is[i]) continue;
            ++changed;
            EXPECT_EQ(c.changedKeys.size(), 1u) << is[i];
            if (!c.changedKeys.empty()) {
                EXPECT_EQ(is[i].compare(0, c.changedKeys[0].size(), c.changedKeys[0]), 0);
            }
        }
        EXPECT_EQ(changed, c.changedKeys.size());
        if (c.readOnlySettings) {
            struct stat info = {};
            EXPECT_EQ(stat(folder.File(n + ".ini").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0444u);
        }
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string errors = ReadText(folder.File("err" + std::to_string(k + 1) + ".txt"));
        EXPECT_EQ(LeakLinesFromOurSources(errors, QUMBRA_SOURCE_DIR), "") << cases[k].name;
    }
}

}  // namespace
