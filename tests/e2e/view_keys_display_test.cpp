// The view's keys in the program itself on a real X display: the program runs under xvfb-run on a copy
// of the demo with a box work, and xdotool types into its frame as a user would. Ctrl+P saves the view
// as tmp.png and opens it with the desktop's opener (a recording stand-in on the PATH); when tmp.png
// cannot be written (a folder of that name is in the way) tmp1.png is written; "8" turns the view to
// look from above, which the next picture shows. C after a run started with undo levels shows the
// work as it was before the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/png_picture.h"
#include "tests/scoped_temp_folder.h"
#include "tests/xvfb_rerun.h"

namespace {

// Counts the pixels that differ between two pictures of one size (all when the sizes differ).
long CountDifferentPixels(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height) return long(a.width) * a.height + 1;
    long count = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++count;
    }
    return count;
}

TEST(ViewKeysUnderXvfb, ScreenshotKeyWritesTmpPngOrTheNextFreeName)
{
    const std::string skip = DisplayRunSkipReason(nullptr, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder folder{"qumbra_view_keys_"};
    const std::string opening = DriverOnTheDemoShowingTheWork(folder.path, folder.File("opened.txt"));
    ASSERT_FALSE(opening.empty());
    // The driver: once the view shows the work, gives the frame the keyboard, and after each key
    // waits (bounded) for the file the key writes. Keys reach the program in the order they were sent,
    // and "8" draws the view again before the program takes the next key, so Ctrl+P follows it at once.
    // The program is ended once the opener has been given the second picture.
    const std::string driver =
        opening +
        "xdotool windowfocus --sync $w\n"
        "xdotool mousemove --window $w 10 10\n"
        // A loaded machine may give the frame the keyboard late: the first key is sent again
        // while no picture has come within 20 s.
        "n=0; while [ ! -f tmp.png ] && [ $n -lt 9 ]; do leave_without_window; xdotool windowfocus --sync $w;"
        " xdotool key ctrl+p; i=0; while [ ! -f tmp.png ] && [ $i -lt 100 ]; do sleep 0.2; i=$((i+1)); done;"
        " n=$((n+1)); done\n"
        "mv tmp.png first.png\n"
        "mkdir tmp.png\n"
        "xdotool key 8 ctrl+p; wait_file tmp1.png\n"
        "i=0; while ! grep -qx tmp1.png opened.txt 2> /dev/null && [ $i -lt 900 ]; do leave_without_window;"
        " sleep 0.2; i=$((i+1)); done\n";
    std::string output;
    const int status = RunDriverUnderXvfb(folder.path, driver, 300, &output);
    ASSERT_TRUE(WIFEXITED(status)) << output;

    Picture first, above;
    ASSERT_EQ(ReadPng(folder.File("first.png"), &first), 1) << output;
    ASSERT_EQ(ReadPng(folder.File("tmp1.png"), &above), 1) << output;
    EXPECT_GT(first.width, 100);
    EXPECT_GT(CountDifferentPixels(first, above), 1000);  // the view from above is another picture
    EXPECT_EQ(ReadTextFile(folder.File("opened.txt")), "tmp.png\ntmp1.png\n");
}

TEST(ViewKeysUnderXvfb, CStepsBackOverARun)
{
    const std::string skip = DisplayRunSkipReason(nullptr, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder folder{"qumbra_view_undo_"};
    const std::string opening =
        DriverOnTheDemo(folder.path, {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl", "pocket.nc"},
                        "-Iqumbra.ini \"-D(100,80,0,0,0,-25)\" shots.mac");
    ASSERT_FALSE(opening.empty());
    // Two undo levels; a macro saves the view before and after cutting the demo program and leaves the
    // program open for the keys.
    ASSERT_EQ(std::system(("sed -i 's/^UNDO=0/UNDO=2/' '" + folder.File("qumbra.ini") + "'").c_str()), 0);
    ASSERT_TRUE(WriteExecutable(folder.File("shots.mac"),
                                "SELECT_NCDATA pocket.nc\nSAVE_IMAGE \"before.png\"\nCUT(RESULT)\n"
                                "SAVE_IMAGE \"cut.png\"\n"));
    // The macro's last picture is taken with the run over and its level kept, so the keys can follow
    // it; C draws the view again before the program takes the next key, so Ctrl+P follows it at once.
    const std::string driver = opening +
                               "wait_file cut.png\n"
                               "wait_window machining\n"
                               "xdotool windowfocus --sync $w\n"
                               "xdotool mousemove --window $w 10 10\n"
                               "xdotool key c ctrl+p\n"
                               "wait_file tmp.png\n";
    std::string output;
    const int status = RunDriverUnderXvfb(folder.path, driver, 400, &output);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    Picture before, cut, undone;
    ASSERT_EQ(ReadPng(folder.File("before.png"), &before), 1) << output;
    ASSERT_EQ(ReadPng(folder.File("cut.png"), &cut), 1) << output;
    ASSERT_EQ(ReadPng(folder.File("tmp.png"), &undone), 1) << output;
    // The run changed the pocket and moved the tool; after C the pocket's pixels are those of before
    // the run again (the tool stays where the run left it).
    ASSERT_EQ(before.rgb.size(), cut.rgb.size());
    ASSERT_EQ(before.rgb.size(), undone.rgb.size());
    long changed = 0, restored = 0;
    for (size_t i = 0; i + 2 < cut.rgb.size(); i += 3) {
        auto same = [i](const Picture& a, const Picture& b) {
            return a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2];
        };
        if (same(before, cut)) continue;
        ++changed;
        if (same(before, undone)) ++restored;
    }
    EXPECT_GT(changed, 2000);
    EXPECT_GT(restored, changed / 4) << changed;
}

}  // namespace
