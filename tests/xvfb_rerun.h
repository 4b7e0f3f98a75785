// Runs the test program again on a virtual X display. The outer test starts this same program under
// xvfb-run with an environment variable set to 1 and a gtest filter; the tests that need a display check
// that variable and run only in that inner run. The inner run's output goes to a log file, which the
// outer test reads and checks. The tests that drive the program from a shell script under xvfb-run
// (xdotool typing into its window) share the script's opening, the demo folder it runs on and its run
// here too, as every display test shares the rule of when it cannot run (DisplayRunSkipReason).
#pragma once
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/scoped_temp_folder.h"
#include "tests/test_waits.h"

// Nonzero when innerVariable is "1", that is, inside the run under Xvfb.
inline int IsUnderXvfb(const char* innerVariable)
{
    const char* value = std::getenv(innerVariable);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Nonzero when the command name is on the PATH.
inline int HasCommand(const char* name)
{
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

// Nonzero when the xvfb-run command is on the PATH.
inline int HasXvfbRun() { return HasCommand("xvfb-run"); }

// Why a test that runs on a virtual display cannot run here, for its skip: it is itself the run under
// Xvfb (innerVariable, when given, is "1"), or xvfb-run or one of the commands it drives the display
// with is not on the PATH. Empty when it can run.
inline std::string DisplayRunSkipReason(const char* innerVariable, std::initializer_list<const char*> commands = {})
{
    if (innerVariable != nullptr && IsUnderXvfb(innerVariable)) return "this is the run under Xvfb";
    if (!HasXvfbRun()) return "xvfb-run is not installed";
    for (const char* command : commands) {
        if (!HasCommand(command)) return std::string(command) + " is not installed";
    }
    return std::string();
}

// The whole file as it is; empty when it cannot be read.
inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path of this program; empty when it cannot be read.
inline std::string SelfExecutablePath()
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
}

// LeakSanitizer options for a program run under Xvfb: the toolkit's known leaks suppressed, the
// caller's options kept, and leaks reported without changing the exit status (tests read the report).
inline std::string ProgramLsanOptions()
{
    std::string lsan = std::string("suppressions=") + QUMBRA_SOURCE_DIR + "/tests/platform/fltk/lsan_suppressions.txt";
    const char* previous = std::getenv("LSAN_OPTIONS");
    if (previous != nullptr && previous[0] != '\0') lsan += std::string(":") + previous;
    lsan += ":exitcode=0";
    return lsan;
}

// The shell line that runs `line` under xvfb-run with a screen of `screen` (width x height x depth), its
// authority file beside logPath and all its output in logPath. The server runs with -noreset: by
// default an X server starts afresh each time its last client leaves, and a client that connects in
// that moment is refused (a driver's short probe such as xprop or xdotool, ending just as the window
// manager or the program connected, left them without a display). The server takes a display number of its
// own, from the process number of the shell that runs the line: "xvfb-run -a" takes the lowest number
// that has no lock file, and several of them started at the same moment can take the same one (a server
// then starts there for one of them, and another's program meets it with the wrong authority and runs
// without a display). A number that a running server holds makes xvfb-run say that Xvfb failed to
// start, and RunRetryingXvfbStart runs the line again from a new shell, with a new number.
inline std::string XvfbRunLine(const std::string& logPath, const std::string& line, const char* screen = "1024x768x24")
{
    return "xvfb-run -n $(( $$ % 50000 + 1000 )) -f '" + logPath + ".xauth' -s \"-noreset -screen 0 " + screen + "\" " +
           line + " > '" + logPath + "' 2>&1";
}

// What the program writes on its standard error when it finds no display, in each language.
#define PROGRAM_NO_DISPLAY_JAPANESE "ウィンドウなしで続けます"
#define PROGRAM_NO_DISPLAY_ENGLISH "without a window"

// Runs command, a shell line that holds XvfbRunLine(logPath, ...). Its display number can be taken by a
// server that is still running, so the line is run up to twice more while the log says Xvfb failed to
// start. Returns the status of std::system.
// programLogPath, when given, is where a driver script sends the program's own output: a program that
// could not reach the new server's display says so there and runs without a window, and is tried again
// too.
inline int RunRetryingXvfbStart(const std::string& command, const std::string& logPath,
                                const std::string& programLogPath = std::string())
{
    const auto failedToStart = [&] {
        if (ReadTextFile(logPath).find("Xvfb failed to start") != std::string::npos) return true;
        if (programLogPath.empty()) return false;
        const std::string programLog = ReadTextFile(programLogPath);
        return programLog.find(PROGRAM_NO_DISPLAY_JAPANESE) != std::string::npos ||
               programLog.find(PROGRAM_NO_DISPLAY_ENGLISH) != std::string::npos;
    };
    int status = std::system(command.c_str());
    for (int attempt = 1; attempt < 3 && failedToStart(); ++attempt) status = std::system(command.c_str());
    return status;
}

// The opening of a driver script: it goes to folder and starts the program there in the background as
// $p (with `arguments`, and pathFolder ahead of the PATH when given), its output in program.log, which
// RunRetryingXvfbStart reads. Three shell functions follow. leave_without_window ends the program and the
// driver at once when the program said it found no display or has ended: the caller's retry then
// starts at once, where otherwise every bounded wait of the script would run out first and two
// attempts outlast the test's own limit. wait_window NAME waits, bounded, for a visible window whose
// name holds NAME and sets w; wait_file NAME waits, bounded, for the file NAME to hold something;
// count_windows says how many windows are visible, and wait_new_window N waits, bounded, until more
// than N are (the menu, box or dialog that the action after the count opened).
inline std::string DriverStartingTheProgram(const std::string& folder, const std::string& arguments,
                                            const std::string& pathFolder = std::string())
{
    const std::string path = pathFolder.empty() ? std::string() : "PATH='" + pathFolder + "':$PATH ";
    return "#!/bin/sh\n"
           "cd '" +
           folder + "'\n" + path + "'" QUMBRA_BINARY "' " + arguments +
           " > program.log 2>&1 &\n"
           "p=$!\n"
           "leave_without_window() { if grep -q -e '" PROGRAM_NO_DISPLAY_JAPANESE "' -e '" PROGRAM_NO_DISPLAY_ENGLISH
           "' program.log 2> /dev/null || ! kill -0 $p 2> /dev/null; then kill $p 2> /dev/null; wait $p; exit 0;"
           " fi; }\n"
           "wait_window() { i=0; w=''; while [ -z \"$w\" ] && [ $i -lt 900 ]; do leave_without_window;"
           " w=$(xdotool search --onlyvisible --name \"$1\" 2> /dev/null | head -1);"
           " [ -z \"$w\" ] && sleep 0.2; i=$((i+1)); done; }\n"
           "wait_file() { i=0; while [ ! -s \"$1\" ] && [ $i -lt 900 ]; do leave_without_window; sleep 0.2;"
           " i=$((i+1)); done; }\n"
           "count_windows() { xdotool search --onlyvisible --name '' 2> /dev/null | wc -l; }\n"
           "wait_new_window() { i=0; while [ $(count_windows) -le \"$1\" ] && [ $i -lt 900 ]; do leave_without_window;"
           " sleep 0.2; i=$((i+1)); done; }\n";
}

// Writes text into path as a file anyone may run (a driver script, a stand-in for a desktop program);
// 0 when it cannot be written.
inline int WriteExecutable(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    const int written = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && written && chmod(path.c_str(), 0755) == 0;
}

// Copies the demo's files named (from examples/) into folder: the name of the first that could not be
// copied, empty when all were.
inline std::string CopyDemoFiles(const std::string& folder, std::initializer_list<const char*> names)
{
    if (folder.empty()) return "no folder to copy into";
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : names) {
        if (std::system(("cp '" + demo + name + "' '" + folder + "/'").c_str()) != 0) return name;
    }
    return std::string();
}

// A stand-in for the desktop's opener, "xdg-open" in the folder folder/bin, which DriverStartingTheProgram
// puts ahead of the PATH: it appends each path it is given to the file record, or with record empty
// opens nothing. Returns the folder, or empty when it could not be made.
inline std::string WriteDesktopOpener(const std::string& folder, const std::string& record = std::string())
{
    const std::string bin = folder + "/bin";
    if (mkdir(bin.c_str(), 0755) != 0) return std::string();
    const std::string opener =
        record.empty() ? std::string("#!/bin/sh\nexit 0\n") : "#!/bin/sh\necho \"$1\" >> '" + record + "'\n";
    return WriteExecutable(bin + "/xdg-open", opener) ? bin : std::string();
}

// The opening of a driver script that runs the program on the demo in folder: the demo's files named
// are copied there and the desktop opener is written (WriteDesktopOpener, recording into record when
// given, else opening nothing); then DriverStartingTheProgram(folder, arguments) with the opener ahead
// of the PATH. Empty when a file could not be made.
inline std::string DriverOnTheDemo(const std::string& folder, std::initializer_list<const char*> demoFiles,
                                   const std::string& arguments, const std::string& record = std::string())
{
    if (!CopyDemoFiles(folder, demoFiles).empty()) return std::string();
    const std::string bin = WriteDesktopOpener(folder, record);
    return bin.empty() ? std::string() : DriverStartingTheProgram(folder, arguments, bin);
}

// The opening of a driver script that types into the view of the demo's 100 x 80 x 25 box work: the
// program is started on it (DriverOnTheDemo, record as there) with a start-up macro whose one line
// saves the view as "shown.png". A macro's lines run once the work the command line defines is made,
// and making it draws the view, so the opening waits for the frame (which sets w) and for that file:
// what the driver types next reaches a view that shows the work. Empty when a file could not be made.
inline std::string DriverOnTheDemoShowingTheWork(const std::string& folder, const std::string& record = std::string())
{
    if (!WriteExecutable(folder + "/shown.mac", "SAVE_IMAGE \"shown.png\"\n")) return std::string();
    const std::string opening = DriverOnTheDemo(folder, {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"},
                                                "-Iqumbra.ini \"-D(100,80,0,0,0,-25)\" shown.mac", record);
    return opening.empty() ? opening : opening + "wait_window machining\nwait_file shown.png\n";
}

// Runs a driver script under xvfb-run, ended after seconds at the latest: script (DriverStartingTheProgram
// and what follows it), then the end of the program it started and of the script, written as drive.sh in
// folder. A run whose display could not be reached is tried again (RunRetryingXvfbStart). *output gets
// the run's log followed by the program's. Returns the status of std::system (-1 when the script could
// not be written).
inline int RunDriverUnderXvfb(const std::string& folder, const std::string& script, int seconds, std::string* output)
{
    const std::string drive = folder + "/drive.sh";
    if (!WriteExecutable(drive, script + "kill $p; wait $p\nexit 0\n")) {
        *output = "cannot write " + drive;
        return -1;
    }
    const std::string log = folder + "/run.log";
    const std::string programLog = folder + "/program.log";
    const std::string command = "timeout " + std::to_string(seconds) + " " + XvfbRunLine(log, "'" + drive + "'");
    const int status = RunRetryingXvfbStart(command, log, programLog);
    *output = ReadTextFile(log) + ReadTextFile(programLog);
    return status;
}

// Runs the program in folder under xvfb-run with arguments (a macro that ends it with EXIT), ended after
// five minutes at the latest, with LSAN_OPTIONS for a program on a display (ProgramLsanOptions); a run
// whose Xvfb failed to start is tried again. *output gets the run's log, the program's output with it.
// Returns the status of std::system.
inline int RunProgramUnderXvfb(const std::string& folder, const std::string& arguments, std::string* output)
{
    const std::string log = folder + "/run.log";
    const std::string command = "cd '" + folder + "' && LSAN_OPTIONS='" + ProgramLsanOptions() + "' timeout 300 " +
                                XvfbRunLine(log, "'" QUMBRA_BINARY "' " + arguments);
    const int status = RunRetryingXvfbStart(command, log);
    *output = ReadTextFile(log);
    return status;
}

// Every xvfb-run here is given its authority file beside the log ("-f log.xauth", in the test's own
// folder): without one it makes a temporary folder of its own, and when it cannot remove that folder
// at the end it exits with 5 in place of the program's status.
// Starts this program under xvfb-run (screen 1024x768x24 unless another is given) with innerVariable=1
// and --gtest_filter=gtestFilter, its output going to logPath. FLTK, Xft, fontconfig and Mesa keep
// caches for the life of the process: LSAN_OPTIONS gets the suppressions naming their libraries (ahead
// of any value it had), and leaks do not end the run by themselves (exitcode=0), so the outer test
// checks the report in the output. A run whose Xvfb failed to start is tried again
// (RunRetryingXvfbStart). Returns
// the status of std::system (-1 when the program's path is unknown) and fills *output with the log.
// This program's path for its inner run, with LSAN_OPTIONS set for it; empty (and *output saying so)
// when the path is unknown.
inline std::string PrepareInnerRun(std::string* output)
{
    const std::string self = SelfExecutablePath();
    if (self.empty()) {
        *output = "cannot read /proc/self/exe";
        return self;
    }
    const std::string lsan = ProgramLsanOptions();
    setenv("LSAN_OPTIONS", lsan.c_str(), 1);
    return self;
}

inline int RunSelfUnderXvfb(const char* innerVariable, const char* gtestFilter, const std::string& logPath,
                            std::string* output, const char* screen = "1024x768x24")
{
    const std::string self = PrepareInnerRun(output);
    if (self.empty()) return -1;
    const std::string command = XvfbRunLine(
        logPath, std::string("env ") + innerVariable + "=1 '" + self + "' --gtest_filter='" + gtestFilter + "'",
        screen);
    int status = RunRetryingXvfbStart(command, logPath);
    *output = ReadTextFile(logPath);
    return status;
}

// As RunSelfUnderXvfb, with the openbox window manager running on the display: a driver script in
// scriptFolder starts it, waits until it has taken the screen (it names its check window on the root,
// which xprop reads), runs this program's inner tests and ends the manager. The manager runs with its
// usual settings less the animation of minimising and restoring, whose end nobody reports. A manager
// that ends before it took the screen is started again (three starts in all); one that never takes
// it within the hang guard, or that ended before the tests did, is said in the output with its own
// log, and the script then fails.
inline int RunSelfUnderXvfbWithWindowManager(const char* innerVariable, const char* gtestFilter,
                                             const std::string& scriptFolder, const std::string& logPath,
                                             std::string* output, const char* screen = "1024x768x24")
{
    const std::string self = PrepareInnerRun(output);
    if (self.empty()) return -1;
    const std::string script = scriptFolder + "/with_window_manager.sh";
    FILE* f = std::fopen(script.c_str(), "wb");
    if (f == nullptr) {
        *output = "cannot write " + script;
        return -1;
    }
    std::fprintf(
        f,
        "#!/bin/sh\n"
        "config=''\n"
        "if [ -f /etc/xdg/openbox/rc.xml ]; then\n"
        "  sed 's#<animateIconify>yes</animateIconify>#<animateIconify>no</animateIconify>#'"
        " /etc/xdg/openbox/rc.xml > '%s/rc.xml' && config='--config-file %s/rc.xml'\n"
        "fi\n"
        "log='%s/openbox.log'\n"
        "said() { echo \"$1\"; echo '--- openbox.log ---'; cat \"$log\"; echo '---'; }\n"
        "openbox --sm-disable $config >> \"$log\" 2>&1 &\n"
        "wm=$!\n"
        "starts=1\n"
        "i=0\n"
        "while ! xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; do\n"
        "  if ! kill -0 $wm 2> /dev/null; then\n"
        "    wait $wm\n"
        "    if [ $starts -ge 3 ]; then said \"openbox ended $starts times before it took the screen\"; exit 3; fi\n"
        "    openbox --sm-disable $config >> \"$log\" 2>&1 &\n"
        "    wm=$!\n"
        "    starts=$((starts+1))\n"
        "  fi\n"
        "  i=$((i+1))\n"
        "  if [ $i -ge %u ]; then said 'openbox did not take the screen'; kill $wm; wait $wm; exit 3; fi\n"
        "  sleep 0.1\n"
        "done\n"
        "env %s=1 '%s' --gtest_filter='%s'\n"
        "status=$?\n"
        "if kill $wm 2> /dev/null; then wait $wm; else wait $wm; said \"openbox ended during the tests ($?)\";"
        " status=3; fi\n"
        "exit $status\n",
        scriptFolder.c_str(), scriptFolder.c_str(), scriptFolder.c_str(), test_waits::kHangGuardMs / 100, innerVariable,
        self.c_str(), gtestFilter);
    std::fclose(f);
    const std::string command = XvfbRunLine(logPath, "sh '" + script + "'", screen);
    int status = RunRetryingXvfbStart(command, logPath);
    *output = ReadTextFile(logPath);
    return status;
}

// The lines of the LeakSanitizer reports in output that place a leaked allocation in our own sources
// (a symbolised frame naming a file under sourceDir), joined; empty when there are none. A frame
// given only as a module and an offset ("(module+0x...)") is left out: it comes from code without
// symbols, such as the GL driver's generated code, even when the nearest module is our test program.
inline std::string LeakLinesFromOurSources(const std::string& output, const std::string& sourceDir)
{
    std::string found;
    size_t report = output.find("ERROR: LeakSanitizer");
    while (report != std::string::npos) {
        const size_t end = output.find("SUMMARY:", report);
        size_t line = report;
        while (line < end && line < output.size()) {
            size_t next = output.find('\n', line);
            if (next == std::string::npos || next > end) next = end;
            const std::string text = output.substr(line, next - line);
            if (text.find(sourceDir) != std::string::npos && text.find("+0x") == std::string::npos)
                found += text + "\n";
            line = next + 1;
        }
        report = end == std::string::npos ? end : output.find("ERROR: LeakSanitizer", end);
    }
    return found;
}

// Checks an inner run: it exited with 0, passed its one test and skipped none; with checkLeaks, no leak
// report places an allocation in our sources.
inline void ExpectInnerRunPassed(int status, const std::string& output, int checkLeaks)
{
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
    if (checkLeaks) {
        EXPECT_EQ(LeakLinesFromOurSources(output, QUMBRA_SOURCE_DIR), "") << output;
    }
}

// The outer test's part: runs the tests matching gtestFilter again under Xvfb, prints their log and
// checks the inner run. The outer test itself skips when it is the inner run or xvfb-run is missing.
inline void CheckTestsUnderXvfb(const char* innerVariable, const char* gtestFilter, int checkLeaks)
{
    ScopedTempFolder logs;
    std::string output;
    const int status = RunSelfUnderXvfb(innerVariable, gtestFilter, logs.File("inner.log"), &output);
    std::printf("%s\n", output.c_str());
    ExpectInnerRunPassed(status, output, checkLeaks);
}
