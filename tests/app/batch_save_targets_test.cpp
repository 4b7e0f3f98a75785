// Where batch saves go, end to end through the real program: a target that is no regular file (a
// character device, a named pipe, through a link or not) is written into or refused, never replaced by
// a regular file; the -O and SAVE_WORK target stays what the command line or the macro named while a
// program saves its steps under their own names; and a file replaced by the superuser keeps its owner.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/batch_run_support.h"

namespace {

using namespace batch_run_support;

class BatchSaveTargets : public BatchCases {
protected:
    // A character device node of the null device in the folder (the system's own is never touched): 1,
    // or 0 when nodes cannot be made here.
    int MakeNullNode(const std::string& name)
    {
        return mknod(folder.File(name).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    }
    // 1 when path (not followed) is a node of kind (S_IFCHR, S_IFIFO, S_IFLNK, S_IFSOCK).
    int IsNode(const std::string& name, mode_t kind)
    {
        struct stat info = {};
        return lstat(folder.File(name).c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
    }
};

// A character device, also through a link and also as a macro's or an STL save, is written into: the
// run is done (exit 0) and the node and the link stay what they were.
TEST_F(BatchSaveTargets, ADeviceIsWrittenIntoNeverReplaced)
{
    if (!MakeNullNode("mynull") || !MakeNullNode("null.dme")) GTEST_SKIP() << "no device nodes can be made here";
    ASSERT_EQ(symlink(folder.File("mynull").c_str(), folder.File("discard.dme").c_str()), 0);
    ASSERT_EQ(symlink("mynull", folder.File("discard.stl").c_str()), 0);
    const std::string box = kBox;
    const struct {
        const char* name;
        std::string arguments;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"-O through a link", "-X6 " + box + " -Odiscard.dme pocket.nc", {}},
        {"-O on the node", "-X6 " + box + " -Onull.dme pocket.nc", {}},
        {"STL through a link", "-X6 " + box + " -Odiscard.stl,b pocket.nc", {}},
        {"SAVE_WORK through a link",
         box + " job.mac",
         {{"job.mac", "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nSAVE_WORK discard.dme\nEXIT\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& file : c.files) Make(file);
        const size_t before = LogSize();
        EXPECT_EQ(Run(c.arguments), 0) << ReadText(folder.File("run.txt")) << LogSince(before);
        EXPECT_TRUE(IsNode("mynull", S_IFCHR));
        EXPECT_TRUE(IsNode("null.dme", S_IFCHR));
        EXPECT_TRUE(IsNode("discard.dme", S_IFLNK));
        EXPECT_TRUE(IsNode("discard.stl", S_IFLNK));
    }
}

// A named pipe gets the work a regular file would get, whole, when a reader has it open; without a
// reader the save is refused (exit 2) rather than waited for; a socket is refused. None is replaced.
TEST_F(BatchSaveTargets, APipeIsWrittenIntoOrRefused)
{
    const std::string box = kBox;
    ASSERT_EQ(Run("-X6 " + box + " -Oregular.dme pocket.nc"), 0) << ReadText(folder.File("run.txt"));
    const std::string regular = ReadText(folder.File("regular.dme"));
    ASSERT_GT(regular.size(), 1000u);

    ASSERT_EQ(mkfifo(folder.File("pipe.dme").c_str(), 0644), 0);
    ASSERT_EQ(symlink("pipe.dme", folder.File("piped.dme").c_str()), 0);
    for (const char* target : {"pipe.dme", "piped.dme"}) {
        SCOPED_TRACE(target);
        // The reader is there before the program: it reads until the program has ended and closed it.
        const int reader = open(folder.File("pipe.dme").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        std::atomic<int> ended{0};
        std::string received;
        std::thread reading([&] {
            char buffer[65536];
            for (;;) {
                const int over = ended.load();
                const ssize_t n = read(reader, buffer, sizeof buffer);
                if (n > 0) {
                    received.append(buffer, size_t(n));
                    continue;
                }
                if (over && (n == 0 || errno == EAGAIN)) break;
                pollfd ready = {reader, POLLIN, 0};
                poll(&ready, 1, 10);
            }
        });
        const int code = Run("-X6 " + box + " -O" + std::string(target) + " pocket.nc");
        ended = 1;
        reading.join();
        close(reader);
        EXPECT_EQ(code, 0) << ReadText(folder.File("run.txt"));
        EXPECT_EQ(received, regular);
        EXPECT_TRUE(IsNode("pipe.dme", S_IFIFO));
        EXPECT_TRUE(IsNode("piped.dme", S_IFLNK));
    }
    // Nobody reads: refused at once, the pipe stays.
    const size_t before = LogSize();
    EXPECT_EQ(Run("-X6 " + box + " -Opipe.dme pocket.nc"), 2);
    EXPECT_NE(LogSince(before).find("pipe.dme - The Work data cannot be written.\n"), std::string::npos)
        << LogSince(before);
    EXPECT_TRUE(IsNode("pipe.dme", S_IFIFO));
    // A socket is no file to write a work into.
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder.File("socket.dme");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(Run("-X6 " + box + " -Osocket.dme pocket.nc"), 2);
    EXPECT_TRUE(IsNode("socket.dme", S_IFSOCK));
    close(listening);
}

// A save name given without its extension (-Oout) takes the entry that has the name with the extension
// in any case, whatever kind it is: a link to the null device is written into, a pipe nobody reads and a
// folder are refused; none of them gets a regular out.DME beside it.
TEST_F(BatchSaveTargets, ANameWithoutItsExtensionTakesTheEntryOfAnyKind)
{
    const std::string box = kBox;
    const std::string run = "-X6 " + box + " -Oout pocket.nc";
    const auto noDme = [&] { return !IsNode("out.DME", S_IFREG); };
    ASSERT_EQ(symlink("/dev/null", folder.File("out.dme").c_str()), 0);
    EXPECT_EQ(Run(run), 0) << ReadText(folder.File("run.txt"));
    EXPECT_TRUE(IsNode("out.dme", S_IFLNK));
    EXPECT_TRUE(noDme());
    ASSERT_EQ(unlink(folder.File("out.dme").c_str()), 0);

    ASSERT_EQ(mkfifo(folder.File("out.dme").c_str(), 0644), 0);
    size_t before = LogSize();
    EXPECT_EQ(Run(run), 2);
    EXPECT_NE(LogSince(before).find("out.dme - The Work data cannot be written.\n"), std::string::npos)
        << LogSince(before);
    EXPECT_TRUE(IsNode("out.dme", S_IFIFO));
    EXPECT_TRUE(noDme());
    ASSERT_EQ(unlink(folder.File("out.dme").c_str()), 0);

    ASSERT_EQ(mkdir(folder.File("out.dme").c_str(), 0755), 0);
    before = LogSize();
    EXPECT_EQ(Run(run), 2);
    EXPECT_NE(LogSince(before).find("out.dme - The Work data cannot be written.\n"), std::string::npos)
        << LogSince(before);
    EXPECT_TRUE(noDme());
    ASSERT_EQ(rmdir(folder.File("out.dme").c_str()), 0);
}

// A program that saves its steps (the directive of the per-step save) saves each under its own name,
// and the -O or SAVE_WORK target still gets the final work.
TEST_F(BatchSaveTargets, StepSavesKeepTheSaveTarget)
{
    const std::string program =
        "%\n(QUMBRA:SAVE WORK AT EACH PROCESS)\nO1\nG90 G54 S8000 M3\nT1 M6\nG00 X30. Y25. Z2.\nG01 Z-1. F200.\n"
        "G00 Z50.\nT2 M6\nG00 X60. Y40. Z2.\nG01 Z-2. F200.\nG00 Z50.\nM30\n%\n";
    const std::string box = kBox;
    RunCases({
        {"-O",
         {{"steps.nc", program}},
         "-X6 " + box + " -Oout.dme steps.nc",
         0,
         {},
         1,
         "-Iqumbra.ini",
         {" - "},
         {"steps_001_T001.DME", "steps_002_T002.DME"}},
    });
    std::remove(folder.File("steps_001_T001.DME").c_str());
    std::remove(folder.File("steps_002_T002.DME").c_str());
    RunCases({
        {"SAVE_WORK",
         {{"steps.mac", "SELECT_NCDATA steps.nc\nCUT(RESULT) SILENT\nSAVE_WORK out.dme\nEXIT\n"}},
         box + " steps.mac",
         0,
         {},
         1,
         "-Iqumbra.ini",
         {" - "},
         {"steps_001_T001.DME", "steps_002_T002.DME"}},
    });
    // The final work is not the first step's.
    EXPECT_NE(ReadText(folder.File("out.dme")), ReadText(folder.File("steps_001_T001.DME")));
}

// The superuser's batch run replaces a user's file as the user's: its owner, group and mode stay.
TEST_F(BatchSaveTargets, AReplacedFileKeepsItsOwner)
{
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can replace another user's file";
    const std::string out = folder.File("users.dme");
    WriteText(out, "the user's");
    ASSERT_EQ(chown(out.c_str(), 4321, 4322), 0);
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    EXPECT_EQ(Run("-X6 " + std::string(kBox) + " -Ousers.dme pocket.nc"), 0) << ReadText(folder.File("run.txt"));
    struct stat info = {};
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_GT(info.st_size, 1000);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
