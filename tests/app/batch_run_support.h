// The batch runs of the real program as a script meets them: the demo definitions copied into a
// scratch folder, the program run there without a display, its exit code and the records its runs
// added to the macro log "qumbra.log".
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"

namespace batch_run_support {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
const char kBox[] = "\"-D(100,80,0,0,0,-25)\"";

// Waits until the program started as child catches signal (its handler shows in /proc): 1, or 0 when
// it ended first.
inline int WaitUntilProgramCatches(pid_t child, int signal)
{
    const std::string status = "/proc/" + std::to_string(child) + "/status";
    const std::string exe = "/proc/" + std::to_string(child) + "/exe";
    for (;;) {
        if (waitpid(child, nullptr, WNOHANG) != 0) return 0;
        char target[4096] = "";
        const ssize_t n = readlink(exe.c_str(), target, sizeof target - 1);
        const std::string text = ReadText(status);
        const size_t at = text.find("SigCgt:");
        if (n > 0 && std::string(target, size_t(n)) == QUMBRA_BINARY && at != std::string::npos &&
            (std::strtoull(text.c_str() + at + 7, nullptr, 16) >> (signal - 1) & 1) != 0) {
            return 1;
        }
        SleepMs(1);
    }
}

// Starts the program in folder with arguments (no shell), without a display and its output discarded;
// returns its process id for waitpid.
inline pid_t StartInFolder(const std::string& folder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {QUMBRA_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || chdir(folder.c_str()) != 0) _exit(120);
        dup2(quiet, 1);
        dup2(quiet, 2);
        unsetenv("DISPLAY");
        execv(argv[0], argv.data());
        _exit(122);
    }
    return child;
}

// Every line of a log part is one record: "YYYY/MM/DD hh:mm:ss：text", none empty.
inline void ExpectOneRecordPerLine(const std::string& part)
{
    size_t start = 0;
    while (start < part.size()) {
        size_t end = part.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "a record without its line end: " << part.substr(start);
        const std::string line = part.substr(start, end - start);
        ASSERT_GT(line.size(), 22u) << "[" << line << "]";
        EXPECT_TRUE(line[4] == '/' && line[7] == '/' && line[13] == ':' && line.compare(19, 3, "\xEF\xBC\x9A") == 0)
            << "[" << line << "]";
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;
        start = end + 1;
    }
}

// The names in a folder ("." and ".." too).
inline std::set<std::string> FilesIn(const std::string& path)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

class BatchRun : public ::testing::Test {
public:
    ScopedTempFolder folder{"qumbra_batch_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl", "pocket.nc"}) {
            WriteText(folder.File(name), ReadText(kDemoFolder + name));
        }
    }
    // Runs the program in the folder with arguments (as a shell reads them) without a display; returns
    // its exit code (-1 as 255).
    int Run(const std::string& arguments, const std::string& settings = "-Iqumbra.ini")
    {
        const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY + " " + settings +
                                    " " + arguments + " > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
    // What the runs since the log had size `before` added to it.
    std::string LogSince(size_t before) { return ReadText(folder.File("qumbra.log")).substr(before); }
    size_t LogSize() { return ReadText(folder.File("qumbra.log")).size(); }
};

// The records and files of one run: its files (a name ending in "/" is a folder), its arguments, the
// exit code, texts the log must hold, whether the work named by -O (out.dme, "kept" before the run) is
// saved, the settings file, texts the log must not hold, the files the run makes, and whether out.dme
// is read-only (its user protected it) while the run goes.
struct RequestCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string arguments;
    int exitCode;
    std::vector<std::string> records;
    int saved = 0;
    std::string settings = "-Iqumbra.ini";
    std::vector<std::string> absent = {};
    std::vector<std::string> made = {};
    int outReadOnly = 0;
};

// The demo's settings with key (of the section the demo writes it in, or a section of its own) set to value.
inline std::string DemoSettingsWith(const std::string& section, const std::string& key, const std::string& value)
{
    std::string ini = ReadText(kDemoFolder + "qumbra.ini");
    const size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) return ini + "\n[" + section + "]\n" + key + "=" + value + "\n";
    const size_t end = ini.find('\n', at + 1);
    return ini.replace(at + 1, end - at - 1, key + "=" + value);
}

// Batch runs as rows of a table, with the English message file.
class BatchCases : public BatchRun {
protected:
    void SetUp() override
    {
        BatchRun::SetUp();
        WriteText(folder.File("qumbra5000.mes"),
                  ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
    }
    void Make(const std::pair<std::string, std::string>& file)
    {
        const std::string path = folder.File(file.first);
        std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
        if (file.first.back() == '/') return;
        WriteText(path, file.second);
    }
    // Runs the cases in turn; only out.dme (and the log) may change in the folder beside their own files,
    // and a batch run changes no setting: the settings file stays as it was.
    void RunCases(const std::vector<RequestCase>& cases)
    {
        for (const RequestCase& c : cases) {
            SCOPED_TRACE(c.name);
            for (const auto& file : c.files) Make(file);
            const std::string out = folder.File("out.dme");
            WriteText(out, "kept");
            if (c.outReadOnly) chmod(out.c_str(), 0444);
            struct stat info = {};
            stat(out.c_str(), &info);
            const mode_t outMode = info.st_mode;
            const std::string settings = folder.File(c.settings.substr(2));
            const std::string settingsBefore = ReadText(settings);
            std::set<std::string> before = FilesIn(folder.path);
            const size_t logSize = LogSize();
            EXPECT_EQ(Run(c.arguments, c.settings), c.exitCode) << ReadText(folder.File("run.txt"));
            const std::string part = LogSince(logSize);
            ExpectOneRecordPerLine(part);
            for (const std::string& record : c.records) EXPECT_NE(part.find(record), std::string::npos) << part;
            for (const std::string& text : c.absent) EXPECT_EQ(part.find(text), std::string::npos) << part;
            EXPECT_EQ(ReadText(out) != "kept", c.saved == 1);
            EXPECT_EQ(stat(out.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode, outMode);
            chmod(out.c_str(), 0644);
            EXPECT_EQ(ReadText(settings), settingsBefore);
            before.insert({"qumbra.log", "run.txt"});
            before.insert(c.made.begin(), c.made.end());
            EXPECT_EQ(FilesIn(folder.path), before);
        }
    }
};

}  // namespace batch_run_support
