// Other programs on posix_spawn: the desktop's default application through xdg-open, detached starts
// through a short-lived shell that backgrounds the program, and runs that wait for the program's end.
#include "platform/os/process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/termination.h"

extern char** environ;

namespace {

// How often a run that waits for a program looks whether it ended (a request to end wakes it at once).
const unsigned kChildPollMs = 20;

// 1 when PrepareProcessStart ignored SIGPIPE: the programs started get its default action back.
int s_PipeSignalIgnoredHere = 0;

std::string ToSlashes(const char* path)
{
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

int IsExecutableFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Waits for a child we started; returns its wait status, or -1.
int WaitForChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// Spawns argv[0] (a path) with the given arguments; the standard streams of the child go to /dev/null
// when quiet. Returns the child's id, or -1.
pid_t SpawnProgram(const std::vector<std::string>& arguments, int quiet)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The child starts with no signal blocked and SIGPIPE as this program was started with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipeSignal;
    sigemptyset(&none);
    sigemptyset(&pipeSignal);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (s_PipeSignalIgnoredHere) {
        sigaddset(&pipeSignal, SIGPIPE);
        flags |= POSIX_SPAWN_SETSIGDEF;
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Starts the program detached: a shell puts it in the background and ends at once, so the program is
// no child of ours and leaves no zombie. Returns 1 when the shell ran, else 0.
int StartDetached(const std::string& program, const std::vector<std::string>& parameters)
{
    std::vector<std::string> arguments = {"/bin/sh", "-c", "\"$0\" \"$@\" </dev/null >/dev/null 2>&1 &", program};
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    pid_t pid = SpawnProgram(arguments, 1);
    if (pid < 0) return 0;
    int status = WaitForChild(pid);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

// Splits a command-line text into words at blanks and tabs; double quotes group words and are removed.
std::vector<std::string> SplitParameters(const char* text)
{
    std::vector<std::string> words;
    if (text == nullptr) return words;
    std::string word;
    int inQuotes = 0, inWord = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '"') {
            inQuotes = !inQuotes;
            inWord = 1;
        } else if ((*p == ' ' || *p == '\t') && !inQuotes) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = 0;
        } else {
            word += *p;
            inWord = 1;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace

void PrepareProcessStart()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    struct sigaction old = {};
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL && !(old.sa_flags & SA_SIGINFO)) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        if (sigaction(SIGPIPE, &ignore, nullptr) == 0) s_PipeSignalIgnoredHere = 1;
    }
}

int FindProgramOnPath(const char* name, std::string* path)
{
    if (name == nullptr || name[0] == '\0') return 0;
    std::string program = ToSlashes(name);
    if (program.find('/') != std::string::npos) {
        if (!IsExecutableFile(program)) return 0;
        if (path != nullptr) *path = program;
        return 1;
    }
    const char* searchPath = std::getenv("PATH");
    std::string folders = searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (IsExecutableFile(candidate)) {
            if (path != nullptr) *path = candidate;
            return 1;
        }
        start = end + 1;
    }
    return 0;
}

int OpenWithDefaultApplication(const char* path)
{
    if (path == nullptr || path[0] == '\0') return -1;
    std::string opener;
    if (!FindProgramOnPath("xdg-open", &opener)) return 0;
    return StartDetached(opener, {ToSlashes(path)});
}

int StartProgram(const char* program, const char* parameters)
{
    if (program == nullptr || program[0] == '\0') return -1;
    std::string found;
    if (!FindProgramOnPath(program, &found)) return 0;
    return StartDetached(found, SplitParameters(parameters));
}

int RunCommandLineAndWait(const char* commandLine, std::string* program, int* exitCode)
{
    std::vector<std::string> arguments = SplitParameters(commandLine);
    if (program != nullptr) *program = arguments.empty() ? std::string() : arguments[0];
    if (arguments.empty() || arguments[0].empty()) return -1;
    std::string found;
    if (!FindProgramOnPath(arguments[0].c_str(), &found)) return 0;
    arguments[0] = found;
    pid_t pid = SpawnProgram(arguments, 0);
    if (pid < 0) return 0;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) return 0;
        // Asked to end: the program is asked to end as well, and not waited for.
        if (WaitForTerminationSignal(kChildPollMs)) {
            kill(pid, SIGTERM);
            return -2;
        }
    }
    if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return 1;
}

int ReadEnvironmentVariable(const char* name, std::string* value)
{
    const char* text = name != nullptr ? std::getenv(name) : nullptr;
    *value = text != nullptr ? text : "";
    return text != nullptr;
}

void SetEnvironmentVariable(const char* name, const char* value)
{
    if (name != nullptr && value != nullptr) setenv(name, value, 1);
}
