// Output files with a missing folder: the folder made and the open tried once more; a folder that cannot
// be made shows "Write protect" when asked to; appending keeps what was there; a rewrite replaces the
// file only when committed.
#include "simulation/reports/output_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/files.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "tests/scoped_temp_folder.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::string text;
    ReadWholeFile(path.c_str(), &text);
    return text;
}

TEST(OutputFiles, MissingFolderIsMadeOnceAndAFailureWarns)
{
    ScopedTempFolder folder{"qumbra_output_"};
    g_EnglishUi = 1;
    ClearShownMessageBoxes();
    const std::string made = folder.File("made");
    FILE* file = OpenOutputFileCreatingFolder(0, (made + "/length.txt").c_str(), made.c_str(), 1);
    ASSERT_NE(file, nullptr);
    std::fputs("one\n", file);
    std::fclose(file);
    file = OpenOutputFileCreatingFolder(1, (made + "/length.txt").c_str(), made.c_str(), 1);
    ASSERT_NE(file, nullptr);
    std::fputs("two\n", file);
    std::fclose(file);
    EXPECT_EQ(ReadText(made + "/length.txt"), "one\ntwo\n");
    EXPECT_EQ(CountShownMessageBoxes(), 0);

    // A folder in the way of a file cannot be made: nothing opens; quietly, then with the warning.
    const std::string blocked = folder.File("blocked");
    FILE* plain = std::fopen(blocked.c_str(), "w");
    ASSERT_NE(plain, nullptr);
    std::fclose(plain);
    EXPECT_EQ(OpenOutputFileCreatingFolder(0, (blocked + "/x.txt").c_str(), blocked.c_str(), 0), nullptr);
    EXPECT_EQ(CountShownMessageBoxes(), 0);
    EXPECT_EQ(OpenOutputFileCreatingFolder(0, (blocked + "/x.txt").c_str(), blocked.c_str(), 1), nullptr);
    ASSERT_EQ(CountShownMessageBoxes(), 1);
    ShownMessageBox box{};
    GetShownMessageBox(0, &box);
    EXPECT_STREQ(box.text, "Write protect");
    EXPECT_EQ(std::string(box.caption), blocked + "/x.txt");

    // Written anew through a temporary name: the old content stays until the commit.
    FileRewrite rewrite;
    file = OpenOutputFileCreatingFolder(0, (made + "/length.txt").c_str(), made.c_str(), 0, &rewrite);
    ASSERT_NE(file, nullptr);
    std::fputs("new\n", file);
    EXPECT_EQ(ReadText(made + "/length.txt"), "one\ntwo\n");
    ASSERT_EQ(CommitFileRewrite(&rewrite), 1);
    EXPECT_EQ(ReadText(made + "/length.txt"), "new\n");
    ClearShownMessageBoxes();
    g_EnglishUi = 0;
}

}  // namespace
