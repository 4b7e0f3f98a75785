// The batch runs of the real program as a script meets them: the demo definitions copied into a
// scratch folder, the program run there without a display, its exit code and the records its runs
// added to the macro log "qumbra.log".
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"

namespace batch_run_support {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
const char kBox[] = "\"-D(100,80,0,0,0,-25)\"";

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

}  // namespace batch_run_support
