// The macro's keys and window commands on a real X display: the program runs under xvfb-run on a copy
// of the demo with a macro that shows the tool path (KEY F6), cuts, undoes the cut (UNDO), presses keys
// that must change nothing it checks (KEY R, KEY 1), cuts while minimised (the alarm goes to the
// macro log, no box waits) and restores and maximises the window, saving the view between the steps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/png_picture.h"
#include "tests/scoped_temp_folder.h"
#include "tests/xvfb_rerun.h"

namespace {

// Pixels of the middle of the fitted view (where the demo's pocket lies on the work's top face) that
// differ between two pictures.
long ChangedInTheMiddle(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height) return -1;
    long changed = 0;
    for (int y = a.height * 38 / 100; y < a.height * 52 / 100; ++y) {
        for (int x = a.width * 41 / 100; x < a.width * 59 / 100; ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++changed;
        }
    }
    return changed;
}

TEST(MacroKeysUnderXvfb, PathUndoKeysAndAMinimisedCut)
{
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    ScopedTempFolder folder{"qumbra_macro_keys_"};
    ASSERT_FALSE(folder.path.empty());
    ASSERT_EQ(CopyDemoFiles(folder.path, {"demo.ttl", "fanuc_demo.ctl", "vmc3.mtl", "pocket.nc"}), "");
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    // Undo levels on, so that UNDO has a level to step back to.
    ASSERT_EQ(
        std::system(("sed 's/^UNDO=0/UNDO=3/' '" + demo + "qumbra.ini' > '" + folder.File("qumbra.ini") + "'").c_str()),
        0);
    FILE* bad = std::fopen(folder.File("bad.nc").c_str(), "wb");
    ASSERT_NE(bad, nullptr);
    std::fputs("%\nO0042\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nS8000 M3\nM98 P100\nM30\n%\n", bad);
    std::fclose(bad);
    FILE* macro = std::fopen(folder.File("keys.mac").c_str(), "wb");
    ASSERT_NE(macro, nullptr);
    std::fputs(
        "SELECT_NCDATA pocket.nc\n"
        "SAVE_IMAGE \"plain.png\"\n"
        "KEY F6\n"
        "SAVE_IMAGE \"path.png\"\n"
        "KEY F6\n"
        "CUT(RESULT)\n"
        "SAVE_IMAGE \"cut.png\"\n"
        "UNDO\n"
        "SAVE_IMAGE \"undone.png\"\n"
        "KEY 1\nKEY R\n"
        "SELECT_NCDATA bad.nc\n"
        "MINIMIZE_WINDOW\n"
        "CUT(REAL)\n"
        "CONTINUE\n"
        "RESTORE_WINDOW\n"
        "MAXIMIZE_WINDOW\n"
        "SAVE_IMAGE \"maximised.png\"\n"
        "EXIT\n",
        macro);
    std::fclose(macro);
    std::string output;
    const int status = RunProgramUnderXvfb(folder.path, "-Iqumbra.ini \"-D(100,80,0,0,0,-25)\" keys.mac", &output);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    // The minimised cut raised its alarm: the run is done with alarms, and nothing waited for a user.
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_EQ(LeakLinesFromOurSources(output, QUMBRA_SOURCE_DIR), "") << output;
    const std::string macroLog = ReadTextFile(folder.File("qumbra.log"));
    EXPECT_NE(macroLog.find(folder.File("bad.nc") + "(6) - "), std::string::npos) << macroLog;

    Picture plain, path, cut, undone, maximised;
    ASSERT_EQ(ReadPng(folder.File("plain.png"), &plain), 1) << output;
    ASSERT_EQ(ReadPng(folder.File("path.png"), &path), 1) << output;
    ASSERT_EQ(ReadPng(folder.File("cut.png"), &cut), 1) << output;
    ASSERT_EQ(ReadPng(folder.File("undone.png"), &undone), 1) << output;
    ASSERT_EQ(ReadPng(folder.File("maximised.png"), &maximised), 1) << output;
    const long middle = static_cast<long>(plain.width * 18 / 100) * (plain.height * 14 / 100);
    // F6 drew the tool path (thin lines) over the work.
    EXPECT_GT(ChangedInTheMiddle(plain, path), middle / 200);
    // The cut changed the work; UNDO brought back the uncut work.
    EXPECT_GT(ChangedInTheMiddle(plain, cut), middle / 10);
    EXPECT_LT(ChangedInTheMiddle(plain, undone), middle / 100);
    // The line after MAXIMIZE_WINDOW saves the maximised view: larger than the first one.
    EXPECT_GT(maximised.width, plain.width);
    EXPECT_GT(maximised.height, plain.height);
}

}  // namespace
