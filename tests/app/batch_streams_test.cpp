// What a batch run meets around it, end to end through the real program: a standard error nobody reads
// any more, standard streams it was started without, a macro log another program keeps locked, a log
// beyond the file-size limit. None of them ends the run or keeps it from ending: the run goes on, its
// saves are made, and a log that cannot be written is told on standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "tests/app/batch_run_support.h"

namespace {

using namespace batch_run_support;

// How long a wait may last before the test takes the program for hung (a guard, never a measure).
const int kHangGuardMs = 300000;

class BatchStreams : public BatchCases {
protected:
    // Starts the program in the folder with arguments (no shell) and the standard streams given: a
    // descriptor for 0, 1 and 2 each, or -1 to start it with that stream closed; before the start,
    // limitBytes (when not 0) becomes its file-size limit.
    pid_t Start(const std::vector<std::string>& arguments, const int streams[3], rlim_t limitBytes = 0)
    {
        std::vector<std::string> words = {QUMBRA_BINARY, "-Iqumbra.ini"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(folder.path.c_str()) != 0) _exit(120);
            // The streams are placed above 2 first, so that none is lost when another takes its number.
            int moved[3];
            for (int k = 0; k < 3; ++k) moved[k] = streams[k] >= 0 ? fcntl(streams[k], F_DUPFD, 10) : -1;
            for (int k = 0; k < 3; ++k) {
                if (moved[k] >= 0)
                    dup2(moved[k], k);
                else
                    close(k);
            }
            if (limitBytes != 0) {
                const rlimit limit = {limitBytes, limitBytes};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            unsetenv("DISPLAY");
            execv(argv[0], argv.data());
            _exit(122);
        }
        return child;
    }
    // Waits for the program with a guard against a hang: its exit code as a shell sees it (-1 as 255).
    int WaitGuarded(pid_t child)
    {
        for (int waited = 0; waited < kHangGuardMs; waited += 5) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
            }
            SleepMs(5);
        }
        ADD_FAILURE() << "the program did not end";
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1000;
    }
};

// A standard error whose reader is gone: writing to it fails and the run goes on (exit 0, the work
// saved), where SIGPIPE would have ended it (141) before its save.
TEST_F(BatchStreams, AStandardErrorNobodyReadsEndsNothing)
{
    // The log cannot be written, which is told on standard error.
    ASSERT_EQ(symlink("/dev/full", folder.File("qumbra.log").c_str()), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    const int quiet = open("/dev/null", O_RDWR);
    const int streams[3] = {quiet, quiet, pipeEnds[1]};
    const pid_t child = Start({"-X6", "-D(100,80,0,0,0,-25)", "-Oout.dme", "pocket.nc"}, streams);
    close(pipeEnds[1]);
    close(quiet);
    EXPECT_EQ(WaitGuarded(child), 0);
    EXPECT_GT(ReadText(folder.File("out.dme")).size(), 1000u);
}

// Started with its standard streams closed, the program opens them on /dev/null: no file or pipe of its
// own takes their numbers (a wait's wake pipe there would get its messages and spin). A request to
// end still ends a macro's sleep at once.
TEST_F(BatchStreams, ClosedStandardStreamsAreOpenedOnTheNullDevice)
{
    ASSERT_EQ(symlink("/dev/full", folder.File("qumbra.log").c_str()), 0);  // a message for standard error
    WriteText(folder.File("sleep.mac"), "SAVE_WORK started.dme\nSLEEP 600000\nSAVE_WORK late.dme\n");
    const int closed[3] = {-1, -1, -1};
    const pid_t child = Start({"-X6", "-D(100,80,0,0,0,-25)", "sleep.mac"}, closed);
    // The sleep has begun once the save before it is there (renamed into place whole).
    for (int waited = 0; waited < kHangGuardMs && !DoesFileExist(folder.File("started.dme").c_str()); waited += 5) {
        SleepMs(5);
    }
    ASSERT_TRUE(DoesFileExist(folder.File("started.dme").c_str()));
    for (int fd = 0; fd <= 2; ++fd) {
        char target[256] = "";
        const std::string link = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd);
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        EXPECT_EQ(std::string(target, n > 0 ? size_t(n) : 0), "/dev/null") << fd;
    }
    kill(child, SIGTERM);
    EXPECT_EQ(WaitGuarded(child), 255);
    EXPECT_FALSE(DoesFileExist(folder.File("late.dme").c_str()));
}

// A log another program keeps locked: a request to end still ends the run at once (exit -1, the log's
// lock never taken), and a lock never released is given up with a word on standard error while the
// run goes on and saves its work.
TEST_F(BatchStreams, ALockedLogNeverHoldsTheRun)
{
    const int log = open(folder.File("qumbra.log").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(log, 0);
    ASSERT_EQ(flock(log, LOCK_EX), 0);
    const int quiet = open("/dev/null", O_RDWR);
    const int errors = open(folder.File("errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int streams[3] = {quiet, quiet, errors};
    // Asked to end: whether at its first record or before, it ends without the lock.
    pid_t child = Start({"-X6", "-D(100,80,0,0,0,-25)", "-Oout.dme", "pocket.nc"}, streams);
    ASSERT_EQ(WaitUntilProgramCatches(child, SIGTERM), 1);
    kill(child, SIGTERM);
    EXPECT_EQ(WaitGuarded(child), 255);
    // Never released: the run is done and says why its records are missing.
    child = Start({"-X6", "-D(100,80,0,0,0,-25)", "-Oout.dme", "pocket.nc"}, streams);
    EXPECT_EQ(WaitGuarded(child), 0);
    close(quiet);
    close(errors);
    EXPECT_GT(ReadText(folder.File("out.dme")).size(), 1000u);
    EXPECT_NE(ReadText(folder.File("errors.txt")).find("(another program keeps it locked)"), std::string::npos)
        << ReadText(folder.File("errors.txt"));
    EXPECT_EQ(ReadText(folder.File("qumbra.log")), "");
    close(log);
}

// A log already beyond the file-size limit cannot take a record: that is told and the run goes on and
// saves its work (which fits), where the limit's signal would have aborted it (exit -1, no save).
TEST_F(BatchStreams, ALogBeyondTheFileSizeLimitEndsNothing)
{
    const rlim_t limit = 4 << 20;
    const int log = open(folder.File("qumbra.log").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(ftruncate(log, off_t(limit) + 4096), 0);
    close(log);
    const int quiet = open("/dev/null", O_RDWR);
    const int errors = open(folder.File("errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int streams[3] = {quiet, quiet, errors};
    const pid_t child = Start({"-X6", "-D(100,80,0,0,0,-25)", "-Oout.dme", "pocket.nc"}, streams, limit);
    EXPECT_EQ(WaitGuarded(child), 0);
    close(quiet);
    close(errors);
    EXPECT_GT(ReadText(folder.File("out.dme")).size(), 1000u);
    EXPECT_NE(ReadText(folder.File("errors.txt")).find("(the file-size limit, ulimit -f)"), std::string::npos)
        << ReadText(folder.File("errors.txt"));
    struct stat info = {};
    ASSERT_EQ(stat(folder.File("qumbra.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, off_t(limit) + 4096);
}

// With the log unwritable (a folder of its name, a full disk), each step that fails is said on standard
// error after the line about the log, whatever step it is: the user never learns only that the log is
// lost.
TEST_F(BatchStreams, AStepThatFailsIsToldOnStandardErrorWhenTheLogIsLost)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {"a missing program",
         {"-X6", "-D(100,80,0,0,0,-25)", "-Oout.dme", "none.nc"},
         "qumbra: " + folder.File("none.nc") + " - The NC data does not exist.\n"},
        {"a missing work",
         {"-X6", "-Dnone.dme", "-Oout.dme", "pocket.nc"},
         "qumbra: " + folder.File("none.dme") + " - The Work data does not exist.\n"},
        {"a report that cannot be written",
         {"-X6", "-VA", "-D(100,80,0,0,0,-25)", "-Oout.dme", "pocket.nc"},
         "qumbra: verify.txt - A folder has the report's name: the report cannot be written.\n"
         "qumbra: out.dme - The work is not saved: a step before the save was not done.\n"},
        {"a malformed switch", {"-X6", "-P(0.5,)", "pocket.nc"}, "qumbra: -P(0.5,) - The argument is malformed.\n"},
        {"a macro line that is no command",
         {"-X6", "-D(100,80,0,0,0,-25)", "job.mac"},
         "qumbra: job.mac - Line 1 is no macro command: EXITING (EXIT takes nothing after it)\n"},
    };
    WriteText(folder.File("job.mac"), "EXITING\n");
    ASSERT_EQ(mkdir(folder.File("verify.txt").c_str(), 0755), 0);
    for (const char* log : {"folder", "full"}) {
        if (std::string(log) == "folder") {
            ASSERT_EQ(mkdir(folder.File("qumbra.log").c_str(), 0755), 0);
        } else {
            ASSERT_EQ(symlink("/dev/full", folder.File("qumbra.log").c_str()), 0);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(log) + ": " + c.name);
            const int quiet = open("/dev/null", O_RDWR);
            const int errors = open(folder.File("errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int streams[3] = {quiet, quiet, errors};
            EXPECT_EQ(WaitGuarded(Start(c.arguments, streams)), 2);
            close(quiet);
            close(errors);
            const std::string said = ReadText(folder.File("errors.txt"));
            EXPECT_EQ(said.find("qumbra: the macro log "), 0u) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        std::remove(folder.File("qumbra.log").c_str());
    }
    std::remove(folder.File("errors.txt").c_str());
    rmdir(folder.File("verify.txt").c_str());
}

}  // namespace
