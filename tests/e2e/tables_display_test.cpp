// The offset and work coordinate tables in the program itself on a real X display: the program runs
// under xvfb-run on a copy of the demo, and xdotool opens the radius offsets with a click on the status
// panel's D-Code cell and the work coordinates from the Cutting menu, types into their fields and
// presses OK as a user would. Each OK rewrites only the controller file's line of
// the changed memory and keeps the old file as ".bak".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/xvfb_rerun.h"

namespace {

TEST(TablesUnderXvfb, OffsetAndWorkCoordinateEditsRewriteOnlyTheirLines)
{
    const std::string skip = DisplayRunSkipReason(nullptr, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder folder{"qumbra_tables_"};
    const std::string opening =
        DriverOnTheDemo(folder.path, {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}, "-Iqumbra.ini");
    ASSERT_FALSE(opening.empty());
    // The driver: a click on the D-Code cell opens the radius offsets (the panel keeps five axis rows,
    // so the cell lies at client 5..70 x 112..127, below the frame's 26-pixel menu bar), a
    // click into D01's field, Ctrl+A and 5 replace its text, a click on OK stores it; Alt+C W opens the
    // work coordinates, where G54's X becomes 25. Window positions are those of the dialogs' templates.
    // The X server hands the program the clicks and keys in the order they were sent, and a dialog's
    // fields hold their values before it shows: the driver waits only for what the next step needs to
    // see, each wait bounded. A dialog is there once its window shows; the OK has been carried out once
    // the controller file differs from the copy taken before it (the backup is written before the new
    // file takes the name), and the frame takes keys again once the dialog's window has gone; the Cutting
    // menu is open once its windows show.
    const std::string driver =
        opening +
        "find_win() { for x in $(xdotool search --onlyvisible --name . 2>/dev/null); do"
        " n=$(xdotool getwindowname $x 2>/dev/null); case \"$n\" in *\"$1\"*) echo $x; return;; esac; done; }\n"
        "wait_win() { i=0; d=''; while [ -z \"$d\" ] && [ $i -lt 900 ]; do leave_without_window;"
        " d=$(find_win \"$1\"); [ -z \"$d\" ] && sleep 0.2; i=$((i+1)); done; }\n"
        "wait_gone() { i=0; while xwininfo -id \"$1\" 2> /dev/null | grep -q IsViewable && [ $i -lt 900 ]; do"
        " leave_without_window; sleep 0.2; i=$((i+1)); done; }\n"
        "wait_changed() { i=0; while cmp -s \"$1\" \"$2\" && [ $i -lt 900 ]; do leave_without_window; sleep 0.2;"
        " i=$((i+1)); done; }\n"
        "cp fanuc_demo.ctl before_d.ctl\n"
        "wait_win machining; w=$d\n"
        "xdotool windowfocus --sync $w\n"
        "xdotool mousemove --window $w 37 145 click 1\n"
        "wait_win D-CODE\n"
        "xdotool mousemove --window $d 130 77 click 1\n"
        "xdotool key ctrl+a; xdotool type 5\n"
        "xdotool mousemove --window $d 475 341 click 1\n"
        "wait_changed fanuc_demo.ctl before_d.ctl; wait_gone $d\n"
        "cp fanuc_demo.ctl after_d.ctl; cp fanuc_demo.ctl.bak bak_d.ctl\n"
        "xdotool windowfocus --sync $w\n"
        "n=$(count_windows); xdotool key alt+c; wait_new_window $n; xdotool key w\n"
        "wait_win 座標設定\n"
        "xdotool mousemove --window $d 217 93 click 1\n"
        "xdotool key ctrl+a; xdotool type 25\n"
        "xdotool mousemove --window $d 525 401 click 1\n"
        "wait_changed fanuc_demo.ctl after_d.ctl\n";
    std::string output;
    const int status = RunDriverUnderXvfb(folder.path, driver, 300, &output);
    ASSERT_TRUE(WIFEXITED(status)) << output;

    const std::string original = ReadTextFile(std::string(QUMBRA_SOURCE_DIR) + "/examples/fanuc_demo.ctl");
    // D01: the new line is the only difference; the old file is the backup.
    std::vector<std::string> afterD = TextLines(ReadTextFile(folder.File("after_d.ctl")));
    std::vector<std::string> expected = TextLines(original);
    bool found = false;
    for (size_t i = 0; i < afterD.size(); ++i) {
        if (afterD[i].rfind("MEMORY D01= 5", 0) == 0) {
            afterD.erase(afterD.begin() + static_cast<long>(i));
            found = true;
            break;
        }
    }
    EXPECT_TRUE(found) << ReadTextFile(folder.File("after_d.ctl")) << output;
    EXPECT_EQ(afterD, expected);
    EXPECT_EQ(ReadTextFile(folder.File("bak_d.ctl")), original);

    // G54: only its line changed.
    const std::vector<std::string> before = TextLines(ReadTextFile(folder.File("after_d.ctl")));
    const std::vector<std::string> after = TextLines(ReadTextFile(folder.File("fanuc_demo.ctl")));
    ASSERT_EQ(before.size(), after.size()) << output;
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        ++changed;
        EXPECT_EQ(before[i], "MEMORY G54= (20,15,0,0,0)");
        EXPECT_EQ(after[i], "MEMORY G54= (25,15,0,0,0)");
    }
    EXPECT_EQ(changed, 1) << output;
    EXPECT_EQ(ReadTextFile(folder.File("fanuc_demo.ctl.bak")), ReadTextFile(folder.File("after_d.ctl")));
}

}  // namespace
