// Other programs: running a program with one argument and waiting for its exit code, starting one
// detached with quoted parameters, and opening a file through a stand-in xdg-open.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/process.h"
#include "platform/os/termination.h"
#include "tests/test_waits.h"
#include "tests/scoped_temp_folder.h"

namespace {

std::string TempPath(const char* name) { return ProgramTempFolder().File(name); }

std::string WriteScript(const std::string& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
}

// Shell text that writes what command prints to path whole: under a temporary name first, so that
// the file never shows up half written.
std::string WriteWhole(const std::string& command, const std::string& path)
{
    return command + " > '" + path + ".part' && mv '" + path + ".part' '" + path + "'\n";
}

// Waits for a file a started script writes whole (renamed into place) and returns its content.
std::string WaitAndRead(const std::string& path)
{
    test_waits::WaitUntil([&] { return access(path.c_str(), F_OK) == 0; });
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// A command line is split into words as a command line is: the program (quoted when its name holds a
// blank) and its arguments, quotes grouping words.
TEST(Process, RunsACommandLineAndWaits)
{
    std::string out = TempPath("run.txt");
    std::string script = WriteScript(TempPath("run me.sh"), "sleep 0.2; echo \"$#:$1:$2\" > '" + out + "'; exit 7\n");
    int code = -1;
    std::string program;
    ASSERT_EQ(RunCommandLineAndWait(("\"" + script + "\" \"two words\" x").c_str(), &program, &code), 1);
    EXPECT_EQ(program, script);
    EXPECT_EQ(code, 7);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "2:two words:x");  // finished when the call returned

    ASSERT_EQ(RunCommandLineAndWait("true x", nullptr, &code), 1);  // found on the PATH
    EXPECT_EQ(code, 0);
    EXPECT_EQ(RunCommandLineAndWait("/nonexistent/program x", &program, &code), 0);
    EXPECT_EQ(program, "/nonexistent/program");
    EXPECT_EQ(RunCommandLineAndWait(" \t", &program, &code), -1);
    EXPECT_EQ(RunCommandLineAndWait(nullptr, nullptr, &code), -1);
    std::remove(out.c_str());
    std::remove(script.c_str());
}

// A request to end the program ends the wait for a program at once: the program is asked to end too.
// (In a child, which catches the request: the test's own process keeps its signals.)
TEST(Process, ARequestToEndStopsTheWaitAtOnce)
{
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGTERM, SIG_DFL);
        CatchTerminationSignals();
        pid_t started = 0;
        std::thread requester([&started] {
            // Once the program runs (a child of this process), the request comes.
            const std::string children = "/proc/self/task/" + std::to_string(getpid()) + "/children";
            while (started <= 0) {
                std::ifstream in(children);
                in >> started;
                if (started <= 0) SleepMs(1);
            }
            kill(getpid(), SIGTERM);
        });
        std::string program;
        const int result = RunCommandLineAndWait("sleep 100000", &program, nullptr);
        requester.join();
        int status = 0;
        const int asked = waitpid(started, &status, 0) == started && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
        _exit(result == -2 && program == "sleep" && asked ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(Process, StartsAProgramDetachedWithQuotedParameters)
{
    std::string out = TempPath("start.txt");
    const std::string go = TempPath("start.go");
    // The program waits for the test before it writes: the start returns while it still runs.
    std::string script =
        WriteScript(TempPath("start.sh"), "while [ ! -e '" + go + "' ]; do sleep 0.01; done\n" +
                                              WriteWhole("for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done", out));
    ASSERT_EQ(StartProgram(script.c_str(), "-n \"C:\\My Files\\a.nc\" 12"), 1);
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    std::ofstream(go).put('\n');
    EXPECT_EQ(WaitAndRead(out), "[-n]\n[C:\\My Files\\a.nc]\n[12]\n");
    std::remove(go.c_str());
    EXPECT_EQ(StartProgram("/nonexistent/editor", "x"), 0);
    EXPECT_EQ(StartProgram(nullptr, "x"), -1);
    std::remove(out.c_str());
    std::remove(script.c_str());
}

TEST(Process, OpensAFileWithTheDefaultApplication)
{
    std::string folder = TempPath("bin");
    mkdir(folder.c_str(), 0755);
    std::string out = TempPath("opened.txt");
    WriteScript(folder + "/xdg-open", WriteWhole("echo \"$1\"", out));
    const char* oldPath = std::getenv("PATH");
    std::string savedPath = oldPath != nullptr ? oldPath : "";
    setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
    EXPECT_EQ(OpenWithDefaultApplication("result\\alarm.txt"), 1);
    EXPECT_EQ(WaitAndRead(out), "result/alarm.txt\n");
    EXPECT_EQ(OpenWithDefaultApplication(""), -1);
    setenv("PATH", folder.c_str(), 1);  // now without sh's usual folders too: the opener is ours alone
    std::remove((folder + "/xdg-open").c_str());
    EXPECT_EQ(OpenWithDefaultApplication("alarm.txt"), 0);  // no opener: reported, not fatal
    setenv("PATH", savedPath.c_str(), 1);
    std::remove(out.c_str());
    rmdir(folder.c_str());
}
