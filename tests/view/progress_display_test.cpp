// The progress of an NC input: by the file's size, by the program held in memory, not at all with a
// reader plug-in that cannot count its blocks; the in-memory sub-program's length for the sub-file bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/interpreter_state.h"
#include "platform/ui/progress.h"
#include "nc/subprograms.h"
#include "tests/scoped_temp_folder.h"
#include "view/progress_display.h"
#include "tests/view/view_callbacks.h"

namespace {

TEST(NcProgress, UnitFollowsTheNcInput)
{
    InstallProgressDisplayCallbacks();
    char path[] = "/tmp/qumbra_ncprogress_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "G01 X1.\nG01 X2.\n", 16), 16);
    close(fd);
    g_ActiveReaderPlugin = -1;
    g_RunFromMemory = 0;
    BeginNcProgress(nullptr, path, "切削", "Cut");
    EXPECT_EQ(GetProgressSnapshot().total, 16u);
    AddProgress(16);
    UpdateNcProgress(0);
    EXPECT_EQ(GetProgressSnapshot().perMille, 1000);
    EndNcProgress();
    EXPECT_EQ(GetProgressSnapshot().active, 0);
    // The program held in memory with sub-programs: the main program's bytes as read (the text in
    // memory ends each line with a NUL), whatever its sub-programs add.
    const std::string main = "O1\r\nM98P2\r\nM30\r\n";
    ScopedTempFolder folder("qumbra_ncprogress_");
    ASSERT_FALSE(folder.path.empty());
    const std::string programPath = folder.path + "/MAIN.NC";
    FILE* program = std::fopen(programPath.c_str(), "wb");
    ASSERT_NE(program, nullptr);
    std::fputs((main + "O2\r\nG01 X1.\r\nM99\r\n").c_str(), program);
    std::fclose(program);
    ApplyControllerLine("RUN TYPE MEMORY");
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", programPath.c_str());
    ClearFileTime(&g_NcExtentsFileTime);
    IndexNcFile();
    ASSERT_EQ(g_MemorySubprogramCount, 1);
    BeginNcProgress(nullptr, programPath.c_str(), "切削", "Cut");
    EXPECT_EQ(GetProgressSnapshot().total, main.size());
    EndNcProgress();
    // An in-memory sub-program gives the sub-file channel its length.
    g_SubprogramDepth = 1;
    g_SubprogramInMemory[0] = 1;
    g_SubprogramIndex[0] = 0;
    BeginSubprogramProgress(nullptr, path);
    EXPECT_EQ(g_Progress.subTotal, std::strlen("O2\rG01 X1.\rM99\r"));
    g_SubprogramInMemory[0] = 0;
    BeginSubprogramProgress(nullptr, path);
    EXPECT_EQ(g_Progress.subTotal, 16u);
    g_SubprogramDepth = 0;
    FreeInMemoryProgramBuffers();
    ResetControllerSettings();
    g_NcFilePath[0] = '\0';
    // A reader plug-in without a block total: no main progress at all.
    g_ActiveReaderPlugin = 0;
    BeginNcProgress(nullptr, path, "切削", "Cut");
    EXPECT_EQ(GetProgressSnapshot().active, 0);
    g_ActiveReaderPlugin = -1;
    std::remove(path);
}

}  // namespace
