// The help on a real X display. HelpUnderXvfb.F1OpensTheShippedHelp starts the program itself under
// xvfb-run beside its help pages (made with the program) with a recording desktop opener on the PATH:
// F1, typed into the frame by xdotool, opens "HELP/index.htm" beside the program, a page that leads to
// the reference and the read-me. HelpUnderXvfb.WithoutThePageHelpSaysWhereItLooked starts this program
// again under xvfb-run with QUMBRA_HELP_UNDER_XVFB=1, where no help page lies beside it: F1 and
// Help > Help each say so in a message box that names the page's path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "machine_setup/settings/settings_file.h"
#include "platform/ui/message_box.h"
#include "resources/menu_command_ids.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/scoped_temp_folder.h"
#include "tests/xvfb_rerun.h"

namespace {

const char kInnerVariable[] = "QUMBRA_HELP_UNDER_XVFB";

TEST(HelpUnderXvfb, F1OpensTheShippedHelp)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder folder{"qumbra_help_"};
    // An F1 typed while the work is made could go unheard: the driver waits until the view shows the
    // work. F1 is typed again while nothing was opened: a frame may take the keyboard late.
    const std::string opening = DriverOnTheDemoShowingTheWork(folder.path, folder.File("opened.txt"));
    ASSERT_FALSE(opening.empty());
    const std::string driver = opening +
                               "n=0; while [ ! -f opened.txt ] && [ $n -lt 9 ]; do leave_without_window;"
                               " xdotool windowfocus --sync $w; xdotool mousemove --window $w 300 300 key F1;"
                               " i=0; while [ ! -f opened.txt ] && [ $i -lt 100 ]; do sleep 0.2; i=$((i+1)); done;"
                               " n=$((n+1)); done\n";
    std::string output;
    const int status = RunDriverUnderXvfb(folder.path, driver, 300, &output);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    std::string program = QUMBRA_BINARY;
    const std::string page = program.substr(0, program.rfind('/')) + "/HELP/index.htm";
    EXPECT_EQ(ReadTextFile(folder.File("opened.txt")), page + "\n") << output;
    // The start page leads to the reference and the read-me, whose headings carry the anchors the
    // reference's contents link to.
    const std::string index = ReadTextFile(page);
    EXPECT_NE(index.find("href=\"reference.htm\""), std::string::npos) << index;
    EXPECT_NE(index.find("href=\"readme.htm\""), std::string::npos) << index;
    const std::string reference = ReadTextFile(page.substr(0, page.rfind('/')) + "/reference.htm");
    EXPECT_NE(reference.find("href=\"#2-the-command-line\""), std::string::npos);
    EXPECT_NE(reference.find("id=\"2-the-command-line\""), std::string::npos);
}

TEST(HelpUnderXvfb, WithoutThePageHelpSaysWhereItLooked)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "HelpOnDisplay.*", 1);
}

// --- The inner run -----------------------------------------------------------------------------------

int ShownBoxes()
{
    return OnUiInt([] { return CountShownMessageBoxes(); });
}

// Waits until count boxes were shown (at most tries looks 25 ms apart); 1 when they were.
int WaitForBoxes(int count, int tries = kDialogGuard)
{
    for (int i = 0; i < tries; ++i) {
        if (ShownBoxes() >= count) return 1;
        SleepMs(25);
    }
    return 0;
}

TEST(HelpOnDisplay, F1AndTheMenuNameTheMissingPage)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (HelpUnderXvfb starts it)";
    DemoFolder demo(1);
    InFolder inside(demo.folder.path);
    std::string path;
    ShownMessageBox boxes[2] = {};
    int shown[2] = {0, 0};
    const int exitCode = RunProgramWatching([&] {
        OnUiThread([&] {
            path = g_HelpIndexPath;
            ClearShownMessageBoxes();
            PresetMessageBoxAnswer(IDOK);
            PresetMessageBoxAnswer(IDOK);
        });
        // A busy machine may give the frame the keyboard late: F1 goes again while no box came.
        const std::string typeF1 = "xdotool search --onlyvisible --pid " + std::to_string(getpid()) +
                                   " --name Check- windowfocus --sync mousemove --window %1 300 300 key F1"
                                   " > /dev/null 2>&1";
        for (int attempt = 0; attempt < 20 && !shown[0]; ++attempt) {
            if (!OnUiInt([] { return IsUiMenuOrDialogOpen(); })) std::system(typeF1.c_str());
            shown[0] = WaitForBoxes(1, 200);
        }
        PostCommand(IDM_HELP);
        shown[1] = WaitForBoxes(2);
        OnUiThread([&] {
            GetShownMessageBox(0, &boxes[0]);
            GetShownMessageBox(1, &boxes[1]);
            ClearMessageBoxPresets();
        });
    });
    EXPECT_EQ(exitCode, 0);
    // The program looked beside itself (this test program's folder holds no help).
    EXPECT_NE(path.find("/HELP/index.htm"), std::string::npos) << path;
    struct stat info;
    ASSERT_NE(stat(path.c_str(), &info), 0) << path << " exists";
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(shown[i], 1) << i;
        EXPECT_NE(std::string(boxes[i].text).find(path), std::string::npos) << boxes[i].text;
        EXPECT_NE(std::string(boxes[i].text).find("does not exist"), std::string::npos) << boxes[i].text;
    }
}

}  // namespace
