// Paths (either separator, extensions without regard to case, a typed path read from a folder, the
// folder a file dialog starts in, the folder and name parts, a link's target), streams opened on files
// only, file times, existence and size, folders, renames and rewrites through a temporary name (the
// temporaries of processes that are gone removed, none committed once the program was asked to end), and
// files that many processes append whole lines to.
#include "platform/os/files.h"
#include "platform/os/paths.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/termination.h"
#include "tests/scoped_temp_folder.h"
#include "tests/without_file_access_override.h"

namespace {

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

}  // namespace

TEST(Paths, SeparatorsAndExtensions)
{
    EXPECT_EQ(FindLastPathSeparator("a/b\\c"), 3);
    EXPECT_EQ(FindLastPathSeparator("abc"), -1);
    EXPECT_STREQ(GetPathExtension("dir.x/NAME.Dme"), ".Dme");
    EXPECT_STREQ(GetPathExtension("dir.x\\NAME"), "");
    EXPECT_EQ(HasFileExtension("work\\PART.dme", ".DME"), 1);
    EXPECT_EQ(HasFileExtension("work/PART.DMEZ", ".DME"), 0);
    EXPECT_EQ(HasFileExtension("work.DME/PART", ".DME"), 0);
    EXPECT_EQ(HasFileExtension("PART", ""), 1);
    EXPECT_EQ(IsAbsolutePath("\\data\\x"), 1);
    EXPECT_EQ(IsAbsolutePath("data/x"), 0);
    EXPECT_EQ(MakeNativePath("a\\b/c\\"), "a/b/c/");
    char out[6];
    EXPECT_EQ(ConvertToNativePath("a\\bcd", out, sizeof out), 1);
    EXPECT_STREQ(out, "a/bcd");
    EXPECT_EQ(ConvertToNativePath("a\\bcde", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
}

TEST(Paths, CurrentAndProgramFolders)
{
    char folder[4096];
    ASSERT_EQ(GetCurrentFolder(folder, sizeof folder), 1);
    EXPECT_EQ(folder[0], '/');
    EXPECT_EQ(folder[strlen(folder) - 1], '/');
    char tiny[2];
    EXPECT_EQ(GetCurrentFolder(tiny, sizeof tiny), 0);
    char program[4096];
    ASSERT_EQ(GetProgramFilePath(program, sizeof program), 1);
    EXPECT_EQ(DoesFileExist(program), 1);

    const ScopedTempFolder scratch;
    std::string temp = scratch.path;
    ASSERT_EQ(SetCurrentFolder(temp.c_str()), 1);
    char now[4096];
    ASSERT_EQ(GetCurrentFolder(now, sizeof now), 1);
    EXPECT_EQ(std::string(now), temp + "/");
    ASSERT_EQ(SetCurrentFolder(folder), 1);
}

TEST(Files, ExistenceSizeAndTimes)
{
    const ScopedTempFolder scratch;
    std::string folder = scratch.path;
    ASSERT_FALSE(folder.empty());
    std::string path = folder + "/a.txt";
    FileTime time = {7, 9};
    EXPECT_EQ(GetFileLastWriteTime(path.c_str(), &time), 0);
    EXPECT_EQ(time.lowDateTime, 7u);  // untouched when missing
    EXPECT_EQ(GetFileSizeBytes(path.c_str()), -1);
    ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), "hello", 5), 1);
    EXPECT_EQ(GetFileSizeBytes((folder + "\\a.txt").c_str()), 5);
    EXPECT_EQ(DoesFileExist(path.c_str()), 1);
    EXPECT_EQ(DoesFolderExist(path.c_str()), 0);
    EXPECT_EQ(DoesFolderExist(folder.c_str()), 1);
    EXPECT_EQ(GetFileSizeBytes(folder.c_str()), -1);

    // A known modification time: 2024-01-02 03:04:05.5 UTC.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = 1704164645;
    times[0].tv_nsec = times[1].tv_nsec = 500000000;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    ASSERT_EQ(GetFileLastWriteTime(path.c_str(), &time), 1);
    uint64_t ticks = (static_cast<uint64_t>(time.highDateTime) << 32) | time.lowDateTime;
    EXPECT_EQ(ticks, (1704164645ULL + 11644473600ULL) * 10000000ULL + 5000000ULL);
    EXPECT_EQ(ConvertFileTimeToUnixSeconds(&time), 1704164645);
    int year = GetFileTimeLocalYear(&time);
    EXPECT_TRUE(year == 2024 || year == 2023) << year;  // by time zone

    FileTime again;
    ASSERT_EQ(GetFileLastWriteTime(path.c_str(), &again), 1);
    EXPECT_EQ(AreFileTimesEqual(&time, &again), 1);
    times[1].tv_nsec = 500000100;  // 100 ns later is a different time
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    ASSERT_EQ(GetFileLastWriteTime(path.c_str(), &again), 1);
    EXPECT_EQ(AreFileTimesEqual(&time, &again), 0);
    ClearFileTime(&again);
    EXPECT_EQ(again.lowDateTime | again.highDateTime, 0u);
}

TEST(Files, FoldersRenameDelete)
{
    const ScopedTempFolder scratch;
    std::string folder = scratch.path;
    std::string deep = folder + "\\x\\y/z";
    EXPECT_EQ(CreateFolder(deep.c_str()), 1);
    EXPECT_EQ(DoesFolderExist((folder + "/x/y/z").c_str()), 1);
    EXPECT_EQ(CreateFolder(deep.c_str()), 1);  // existing is fine

    std::string a = folder + "/a", b = folder + "/b";
    ASSERT_EQ(WriteFileThroughTemporary(a.c_str(), "A", 1), 1);
    ASSERT_EQ(WriteFileThroughTemporary(b.c_str(), "BB", 2), 1);
    EXPECT_EQ(RenameFileAtPath(a.c_str(), b.c_str()), 1);  // replaces b
    EXPECT_EQ(GetFileSizeBytes(b.c_str()), 1);
    EXPECT_EQ(DoesFileExist(a.c_str()), 0);
    EXPECT_EQ(RenameFileAtPath(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(DeleteFileAtPath(b.c_str()), 1);
    EXPECT_EQ(DeleteFileAtPath(b.c_str()), 0);
}

TEST(Files, RewriteThroughTemporary)
{
    const ScopedTempFolder scratch;
    std::string folder = scratch.path;
    std::string path = folder + "/settings.ini";
    ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), "old\n", 4), 1);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    // While a rewrite is in progress the target still holds the old content.
    FileRewrite rewrite;
    ASSERT_EQ(BeginFileRewrite(path.c_str(), &rewrite), 1);
    std::fputs("new content\n", rewrite.stream);
    std::string text;
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    EXPECT_EQ(text, "old\n");
    ASSERT_EQ(CommitFileRewrite(&rewrite), 1);
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    EXPECT_EQ(text, "new content\n");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // permission bits kept

    // An aborted rewrite changes nothing and leaves no temporary file.
    ASSERT_EQ(BeginFileRewrite(path.c_str(), &rewrite), 1);
    std::fputs("half", rewrite.stream);
    AbortFileRewrite(&rewrite);
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    EXPECT_EQ(text, "new content\n");
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"settings.ini"});

    // A symbolic link keeps pointing at its target, which gets the new content.
    std::string link = folder + "/link.ini";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    ASSERT_EQ(WriteFileThroughTemporary(link.c_str(), "via link", 8), 1);
    struct stat linkInfo;
    ASSERT_EQ(lstat(link.c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    EXPECT_EQ(text, "via link");

    // No rewrite into a missing folder or over a folder.
    EXPECT_EQ(WriteFileThroughTemporary((folder + "/none/x.ini").c_str(), "x", 1), 0);
    EXPECT_EQ(WriteFileThroughTemporary(folder.c_str(), "x", 1), 0);
    EXPECT_EQ(ReadWholeFile(folder.c_str(), &text), 0);
    EXPECT_EQ(text, "");
}

// Temporary files of rewrites whose process is gone (killed outright) are removed by the next rewrite
// in their folder; a live process's, another machine's, anything not named as a temporary file and
// anything not a regular file stay. The program's own temporary names are of that form.
TEST(Files, TheNextRewriteRemovesTemporariesOfGoneProcesses)
{
    const ScopedTempFolder scratch;
    const std::string folder = scratch.path;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child), self = std::to_string(getpid());
    char tag[16], otherTag[16];
    std::snprintf(tag, sizeof tag, "%08x", GetRewriteHostTag());
    std::snprintf(otherTag, sizeof otherTag, "%08x", GetRewriteHostTag() ^ 1u);
    const std::string stale = "cut.dme.tmp" + gone + "-1-" + tag;
    const std::vector<std::string> kept = {
        "cut.dme.tmp" + gone + "-2-" + otherTag,  // another machine's
        "cut.dme.tmp" + self + "-3-" + tag,       // a live process's
        "cut.dme.tmp1-4-" + std::string(tag),     // process 1 lives
        "notes.tmp",
        "cut.dme.tmp" + gone + "-5",  // a user's names, the older form
        "cut.dme.tmp" + gone + "-x-" + tag,
        ".tmp" + gone + "-6-" + tag,
        "cut.dme.tmp" + gone + "-7-" + tag + "0",
    };
    for (const std::string& name : kept) ASSERT_EQ(WriteFileThroughTemporary((folder + "/" + name).c_str(), "x", 1), 1);
    ASSERT_EQ(mkdir((folder + "/d.tmp" + gone + "-8-" + tag).c_str(), 0700), 0);
    ASSERT_EQ(symlink("cut.dme", (folder + "/l.tmp" + gone + "-9-" + tag).c_str()), 0);
    const int fd = open((folder + "/" + stale).c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    close(fd);

    FileRewrite rewrite;
    ASSERT_EQ(BeginFileRewrite((folder + "/cut.dme").c_str(), &rewrite), 1);
    long pid = 0;
    unsigned host = 0;
    const std::string ownTemp = rewrite.tempPath.substr(rewrite.tempPath.rfind('/') + 1);
    EXPECT_EQ(IsRewriteTemporaryName(ownTemp.c_str(), &pid, &host), 1) << ownTemp;
    EXPECT_EQ(pid, long(getpid()));
    EXPECT_EQ(host, GetRewriteHostTag());
    ASSERT_EQ(CommitFileRewrite(&rewrite), 1);

    std::vector<std::string> names = ListFolder(folder);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    expected.push_back("cut.dme");
    expected.push_back("d.tmp" + gone + "-8-" + tag);
    expected.push_back("l.tmp" + gone + "-9-" + tag);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// Once SIGTERM or SIGINT was caught no rewrite is committed: the target keeps its content and no
// temporary file stays. A signal the program was started with ignored stays ignored.
TEST(Files, NoRewriteIsCommittedOnceTheProgramWasAskedToEnd)
{
    const ScopedTempFolder scratch;
    const std::string path = scratch.path + "/cut.dme";
    ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), "old", 3), 1);
    signal(SIGINT, SIG_IGN);
    ASSERT_EQ(CatchTerminationSignals(), 1);
    raise(SIGINT);
    EXPECT_EQ(GetTerminationSignal(), 0);
    ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), "new", 3), 1);
    raise(SIGTERM);
    EXPECT_EQ(GetTerminationSignal(), SIGTERM);
    EXPECT_STREQ(GetTerminationSignalName(), "SIGTERM");
    FileRewrite rewrite;
    ASSERT_EQ(BeginFileRewrite(path.c_str(), &rewrite), 1);
    std::fputs("newer", rewrite.stream);
    EXPECT_EQ(CommitFileRewrite(&rewrite), 0);
    EXPECT_EQ(WriteFileThroughTemporary(path.c_str(), "newest", 6), 0);
    ResetTerminationSignals();
    std::string text;
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    EXPECT_EQ(text, "new");
    EXPECT_EQ(ListFolder(scratch.path), std::vector<std::string>{"cut.dme"});
    ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), "again", 5), 1);
}

// Every request to end is caught, named and wakes a wait at once; a write over the file-size limit
// fails instead of ending the program; a session with a user gives the requests back their default
// action, and one that came before ends the program then. Each case runs in a child of its own.
TEST(Files, RequestsToEndAreCaughtNamedAndWakeTheWaits)
{
    const struct {
        int signal;
        const char* name;
    } requests[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},   {SIGHUP, "SIGHUP"},   {SIGUSR1, "SIGUSR1"},
                    {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGXFSZ, "SIGXFSZ"}, {SIGXCPU, "SIGXCPU"}};
    for (const auto& request : requests) {
        SCOPED_TRACE(request.name);
        const pid_t child = fork();
        if (child == 0) {
            signal(request.signal, SIG_DFL);  // as at a terminal, whatever the test runner ignores
            if (CatchTerminationSignals() != 1 || WaitForTerminationSignal(1) != 0) _exit(10);
            raise(request.signal);
            if (GetTerminationSignal() != request.signal) _exit(11);
            if (std::strcmp(GetTerminationSignalName(), request.name) != 0) _exit(12);
            if (WaitForTerminationSignal(3600 * 1000) != 1) _exit(13);  // wakes at once, not in an hour
            // A second request from outside ends the program; a second write over the limit does not.
            if (request.signal == SIGXFSZ) raise(SIGXFSZ);
            if (request.signal != SIGXFSZ) raise(SIGTERM);
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (request.signal == SIGXFSZ) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        }
    }
    // A session with a user: a request that came while it started ends it by that signal; one that
    // comes later takes the default action; a write over the size limit fails with EFBIG.
    for (int early : {0, SIGHUP}) {
        SCOPED_TRACE(early);
        const ScopedTempFolder scratch;
        const std::string path = scratch.path + "/big.bin";
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGHUP, SIG_DFL);
            CatchTerminationSignals();
            if (early != 0) raise(early);
            ReleaseTerminationSignals();
            const rlimit limit = {4, 4};
            setrlimit(RLIMIT_FSIZE, &limit);
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
            const ssize_t written = write(fd, "0123456789", 10) + write(fd, "x", 1);
            if (written != 3 || errno != EFBIG || GetTerminationSignal() != 0) _exit(20);
            raise(SIGUSR1);
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == (early != 0 ? early : SIGUSR1)) << status;
    }
}

// A file its user made read-only is never replaced through a temporary name (nor by the superuser,
// whom the permissions do not stop); a symbolic link that points at a file not yet there makes that
// file and stays a link; a loop of links is refused.
TEST(Files, RewritesLeaveReadOnlyFilesAndFollowDanglingLinks)
{
    const ScopedTempFolder scratch;
    const std::string path = scratch.path + "/kept.dme";
    ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), "old", 3), 1);
    EXPECT_EQ(IsFileWriteProtected(path.c_str()), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(IsFileWriteProtected(path.c_str()), 1);
    FileRewrite rewrite;
    EXPECT_EQ(BeginFileRewrite(path.c_str(), &rewrite), 0);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(WriteFileThroughTemporary(path.c_str(), "new", 3), 0);
    std::string text;
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    EXPECT_EQ(text, "old");
    const std::string viaLink = scratch.path + "/to_kept.dme";
    ASSERT_EQ(symlink("kept.dme", viaLink.c_str()), 0);
    EXPECT_EQ(IsFileWriteProtected(viaLink.c_str()), 1);
    EXPECT_EQ(WriteFileThroughTemporary(viaLink.c_str(), "new", 3), 0);
    EXPECT_EQ(IsFileWriteProtected((scratch.path + "/none.dme").c_str()), 0);

    const std::string dangling = scratch.path + "/dangling.dme";
    ASSERT_EQ(symlink("made/later.dme", dangling.c_str()), 0);
    EXPECT_EQ(WriteFileThroughTemporary(dangling.c_str(), "x", 1), 0);  // its folder is not there
    ASSERT_EQ(mkdir((scratch.path + "/made").c_str(), 0700), 0);
    ASSERT_EQ(WriteFileThroughTemporary(dangling.c_str(), "new", 3), 1);
    struct stat info;
    ASSERT_EQ(lstat(dangling.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(ReadWholeFile((scratch.path + "/made/later.dme").c_str(), &text), 1);
    EXPECT_EQ(text, "new");
    const std::string loop = scratch.path + "/loop.dme";
    ASSERT_EQ(symlink("loop.dme", loop.c_str()), 0);
    EXPECT_EQ(WriteFileThroughTemporary(loop.c_str(), "x", 1), 0);
    ASSERT_EQ(lstat(loop.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    std::vector<std::string> names = ListFolder(scratch.path);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dangling.dme", "kept.dme", "loop.dme", "made", "to_kept.dme"}));
    chmod(path.c_str(), 0644);
}

// A name whose extension is written in another letter case finds the file; one that differs before
// the extension, or a name that exists as written, does not look further.
TEST(Files, ExtensionsAreFoundWhateverTheirCase)
{
    const ScopedTempFolder scratch;
    for (const char* name : {"demo.ttl", "Demo.TTL", "part.Dme"}) {
        ASSERT_EQ(WriteFileThroughTemporary((scratch.path + "/" + name).c_str(), "x", 1), 1);
    }
    std::string found;
    ASSERT_EQ(FindFileWithExtensionInAnyCase((scratch.path + "/demo.TTL").c_str(), &found), 1);
    EXPECT_EQ(found, scratch.path + "/demo.ttl");
    ASSERT_EQ(FindFileWithExtensionInAnyCase((scratch.path + "/part.DME").c_str(), &found), 1);
    EXPECT_EQ(found, scratch.path + "/part.Dme");
    EXPECT_EQ(FindFileWithExtensionInAnyCase((scratch.path + "/DEMO.ttl").c_str(), &found), 0);
    EXPECT_EQ(FindFileWithExtensionInAnyCase((scratch.path + "/demo.ttl").c_str(), &found), 0);
    EXPECT_EQ(FindFileWithExtensionInAnyCase((scratch.path + "/demo").c_str(), &found), 0);
    EXPECT_EQ(FindFileWithExtensionInAnyCase((scratch.path + "/none/demo.TTL").c_str(), &found), 0);
}

// A name given without its extension finds the file with the first of the extensions given that
// exists, whatever the case of the file's extension; a name that exists as written is not taken. Of
// two files whose extensions differ only in case, the first in byte order is found, every time.
TEST(Files, ANameWithoutItsExtensionFindsTheFirstOfAGroup)
{
    const ScopedTempFolder scratch;
    for (const char* name : {"solo.stl", "both.DMF", "both.dme", "plain", "pair.dme", "pair.Dmf", "pair.DMF"}) {
        ASSERT_EQ(WriteFileThroughTemporary((scratch.path + "/" + name).c_str(), "x", 1), 1);
    }
    const std::vector<std::string> work = {".DME", ".DMF", ".STL"};
    struct Case {
        const char* name;
        const char* found;  // "" none
    } cases[] = {{"solo", "solo.stl"}, {"both", "both.dme"}, {"plain", ""}, {"none", ""}, {"pair", "pair.dme"}};
    for (const Case& c : cases) {
        std::string found;
        const int result = FindFileWithAnyOfExtensions((scratch.path + "/" + c.name).c_str(), work, &found);
        EXPECT_EQ(result, c.found[0] != '\0') << c.name;
        if (result) {
            EXPECT_EQ(found, scratch.path + "/" + c.found) << c.name;
        }
    }
    EXPECT_EQ(FindFileWithAnyOfExtensions((scratch.path + "/solo").c_str(), {".DME"}, nullptr), 0);
    std::string found;
    ASSERT_EQ(FindFileWithAnyOfExtensions((scratch.path + "/pair").c_str(), {".dmf"}, &found), 1);
    EXPECT_EQ(found, scratch.path + "/pair.DMF");
}

// A relative path is read from the current folder, an absolute one stands.
TEST(Files, APathIsReadFromTheCurrentFolder)
{
    const ScopedTempFolder scratch;
    char previous[4096] = "";
    ASSERT_EQ(GetCurrentFolder(previous, sizeof previous), 1);
    ASSERT_EQ(SetCurrentFolder(scratch.path.c_str()), 1);
    char current[4096] = "";
    ASSERT_EQ(GetCurrentFolder(current, sizeof current), 1);
    EXPECT_EQ(MakePathFromCurrentFolder("verify.txt"), std::string(current) + "verify.txt");
    EXPECT_EQ(MakePathFromCurrentFolder("./out\\verify.txt"), std::string(current) + "out/verify.txt");
    EXPECT_EQ(MakePathFromCurrentFolder("/data/verify.txt"), "/data/verify.txt");
    EXPECT_EQ(SetCurrentFolder(previous), 1);
}

// What a user types into a file dialog, read from the folder it shows: a bare name or a relative path
// lands there, an absolute one stands, "~" is the home folder, "\\" a separator, "." and ".." resolved.
TEST(Paths, ATypedPathIsReadFromTheFolderShown)
{
    struct Case {
        const char* folder;
        const char* typed;
        const char* path;
    };
    const Case cases[] = {
        {"/data/nc", "part.nc", "/data/nc/part.nc"},
        {"/data/nc", "  part.nc \t\n", "/data/nc/part.nc"},
        {"/data/nc", "../dme/x.dme", "/data/dme/x.dme"},
        {"/data/nc", "sub\\x.nc", "/data/nc/sub/x.nc"},
        {"/data/nc", "/tmp//a/./b/", "/tmp/a/b"},
        {"/data/nc", "~/jobs/a.mac", "/home/user/jobs/a.mac"},
        {"/data/nc", "~", "/home/user"},
        {"/data/nc", "~x/a", "/data/nc/~x/a"},  // only "~" alone or before "/" is the home folder
        {"/", "../../etc", "/etc"},             // ".." at the root stays there
        {"/", "a", "/a"},
        {"/data/nc", " \t", ""},
        {"/data/nc", ".", "/data/nc"},
    };
    const char* home = std::getenv("HOME");
    const std::string kept = home != nullptr ? home : "";
    setenv("HOME", "/home/user", 1);
    for (const Case& c : cases) EXPECT_EQ(ResolveTypedPath(c.folder, c.typed), c.path) << c.typed;
    if (home != nullptr) setenv("HOME", kept.c_str(), 1);
    EXPECT_EQ(NormalisePath("/a/../../b//c/."), "/b/c");
    EXPECT_EQ(NormalisePath(""), "/");
    EXPECT_EQ(JoinPath("/", "x"), "/x");
    EXPECT_EQ(JoinPath("/a", "x"), "/a/x");
}

// A folder and a name make one path with one separator between them; the folder of a path is what
// stands before its last separator. "\\" counts as a separator in both.
TEST(Paths, JoiningAndSplittingKeepOneSeparatorBetweenFolderAndName)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    };
    const Case joins[] = {
        {"/a", "x.dme", "/a/x.dme"},
        {"/a/", "x.dme", "/a/x.dme"},
        {"a\\", "x", "a\\x"},
        {"", "x.dme", "x.dme"},
        {"/", "x", "/x"},
        {"/a", "", "/a/"},
        {"/a", "sub/x", "/a/sub/x"},
    };
    for (const Case& c : joins) EXPECT_EQ(JoinPath(c.folder, c.name), c.path) << c.folder << " " << c.name;
    const Case folders[] = {
        {"/a/b", "", "/a/b/c.nc"}, {"\\a\\b", "", "\\a\\b\\c.nc"},
        {"/a\\b", "", "/a\\b/c"},  {"/", "", "/c.nc"},
        {"", "", "c.nc"},          {"/a", "", "/a/"},
    };
    for (const Case& c : folders) EXPECT_EQ(GetPathFolder(c.path), c.folder) << c.path;
    struct Ending {
        const char* text;
        int ends;
    };
    const Ending endings[] = {{"/a/", 1}, {"a\\", 1}, {"/a", 0}, {"", 0}, {"/", 1}};
    for (const Ending& e : endings) EXPECT_EQ(EndsWithPathSeparator(e.text), e.ends) << e.text;
}

// A link's target is read whole whatever its length (the buffer form cuts it at its size); a path that
// is no link has none.
TEST(Paths, ALinkTargetIsReadWhole)
{
    const ScopedTempFolder scratch;
    const std::string link = scratch.File("l");
    const size_t lengths[] = {1, kPathSize - 2, kPathSize - 1, kPathSize, kPathSize + 1, 2 * kPathSize, 4000};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        const std::string target(length, 'x');
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        EXPECT_EQ(ReadLinkTarget(link.c_str()), target);
        char cut[kPathSize];
        EXPECT_EQ(ReadLinkTarget(link.c_str(), cut, kPathSize), int(std::min<size_t>(length, kPathSize - 1)));
        ASSERT_EQ(unlink(link.c_str()), 0);
    }
    EXPECT_EQ(ReadLinkTarget(scratch.path.c_str()), "");
    EXPECT_EQ(ReadLinkTarget(scratch.File("none").c_str()), "");
}

// A file dialog starts in the folder it was given, else in the proposed file's, else in the current
// folder; a folder that is gone gives way to the nearest one above it that exists.
TEST(Files, AFileDialogStartsInTheNearestFolderThatExists)
{
    const ScopedTempFolder scratch;
    const std::string root = NormalisePath(scratch.path);
    ASSERT_EQ(CreateFolder((scratch.path + "/nc/sub").c_str()), 1);
    char previous[4096] = "";
    ASSERT_EQ(GetCurrentFolder(previous, sizeof previous), 1);
    ASSERT_EQ(SetCurrentFolder((scratch.path + "/nc").c_str()), 1);
    const std::string gone = scratch.path + "/nc/sub/gone";
    struct Case {
        const char* initialFolder;
        const char* proposedPath;
        std::string folder;
    };
    const Case cases[] = {
        {nullptr, "", root + "/nc"},                      // the current folder
        {"", "out.dme", root + "/nc"},                    // a bare name has no folder
        {"sub", "/elsewhere/out.dme", root + "/nc/sub"},  // the given folder comes first
        {nullptr, "sub\\out.dme", root + "/nc/sub"},      // the proposed file's folder
        {"gone/deeper", nullptr, root + "/nc"},           // gone: the nearest above
        {gone.c_str(), nullptr, root + "/nc/sub"},
        {"/no/such/folder/at/all", nullptr, "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseStartFolder(c.initialFolder, c.proposedPath), c.folder)
            << (c.initialFolder != nullptr ? c.initialFolder : "(none)") << " "
            << (c.proposedPath ? c.proposedPath : "");
    }
    EXPECT_EQ(GetNormalisedCurrentFolder(), root + "/nc");
    EXPECT_EQ(SetCurrentFolder(previous), 1);
}

// A folder without the read or the search permission cannot be read (as any user meets it: the
// superuser's overrides are set aside meanwhile).
TEST(Files, FoldersWithoutPermissionCannotBeRead)
{
    const ScopedTempFolder scratch;
    const std::string open = scratch.path + "/open", shut = scratch.path + "/shut", blind = scratch.path + "/blind";
    for (const std::string& folder : {open, shut, blind}) ASSERT_EQ(CreateFolder(folder.c_str()), 1);
    ASSERT_EQ(chmod(shut.c_str(), 0), 0);
    ASSERT_EQ(chmod(blind.c_str(), 0400), 0);
    EXPECT_EQ(CanReadFolder(open.c_str()), 1);
    EXPECT_EQ(CanReadFolder((scratch.path + "/missing").c_str()), 0);
    EXPECT_EQ(CanReadFolder((scratch.path).c_str()), 1);
    {
        WithoutFileAccessOverride asAUser;
        EXPECT_EQ(CanReadFolder(open.c_str()), 1);
        EXPECT_EQ(CanReadFolder(shut.c_str()), 0);
        EXPECT_EQ(CanReadFolder(blind.c_str()), 0);
    }
    chmod(shut.c_str(), 0755);
    chmod(blind.c_str(), 0755);
}

// A line is appended whole or not at all: one that goes over the file-size limit (as on a full disk)
// leaves the file as it was, and a line another writer left without its end is ended before the next.
TEST(Files, AppendedLinesAreWholeOrAbsentAndStartOnTheirOwnLine)
{
    const ScopedTempFolder scratch;
    const std::string path = scratch.path + "/qumbra.log";
    ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), "first record\nhalf a rec", 23), 1);
    FILE* stream = OpenLineAppendFile(path.c_str());
    ASSERT_NE(stream, nullptr);
    std::fputs("second record\n", stream);
    ASSERT_EQ(std::fclose(stream), 0);
    std::string text;
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    EXPECT_EQ(text, "first record\nhalf a rec\nsecond record\n");
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {rlim_t(text.size() + 5), rlim_t(text.size() + 5)};
        setrlimit(RLIMIT_FSIZE, &limit);
        FILE* full = OpenLineAppendFile(path.c_str());
        if (full == nullptr) _exit(1);
        std::fputs("a record too long for the room left\n", full);
        const int failed = std::fflush(full) != 0;
        std::fputs("tiny\n", full);  // fits
        _exit(failed && std::fclose(full) == 0 ? 0 : 2);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    EXPECT_EQ(text, "first record\nhalf a rec\nsecond record\ntiny\n");
}

// A program asked to end still writes its last line when another writer holds the file's lock for a
// moment: it waits for the lock (for a while) instead of giving the line up.
TEST(Files, ALineAfterARequestToEndWaitsForTheLock)
{
    const ScopedTempFolder scratch;
    const std::string path = scratch.path + "/shared.log";
    const int holder = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(holder);  // the lock stays with the parent's open file
        signal(SIGTERM, SIG_DFL);
        if (CatchTerminationSignals() != 1) _exit(10);
        raise(SIGTERM);
        FILE* stream = OpenLineAppendFile(path.c_str());
        if (stream == nullptr || write(ready[1], "r", 1) != 1) _exit(11);
        std::fputs("the last record\n", stream);
        _exit(std::fclose(stream) == 0 ? 0 : 12);
    }
    ASSERT_GT(child, 0);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(flock(holder, LOCK_UN), 0);
    close(holder);
    close(ready[0]);
    close(ready[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string text;
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    EXPECT_EQ(text, "the last record\n");
}

// Processes appending to one file through OpenLineAppendFile, each writing its lines in pieces with a
// flush between them, leave every line whole; a line left open is ended when the stream closes.
TEST(Files, LinesAppendedByManyProcessesStayWhole)
{
    const ScopedTempFolder scratch;
    const std::string path = scratch.path + "/shared.log";
    const int writers = 8, lines = 200;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; w++) {
        const pid_t child = fork();
        if (child == 0) {
            FILE* stream = OpenLineAppendFile(path.c_str());
            if (stream == nullptr) _exit(1);
            for (int k = 0; k < lines; k++) {
                std::fprintf(stream, "writer %d line %d", w, k);
                std::fflush(stream);
                sched_yield();
                std::fprintf(stream, " - an alarm - another");
                std::fflush(stream);
                std::fputs(" - end\n", stream);
                std::fflush(stream);
            }
            std::fprintf(stream, "writer %d left open", w);
            _exit(std::fclose(stream) == 0 ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string text;
    ASSERT_EQ(ReadWholeFile(path.c_str(), &text), 1);
    std::vector<int> seen(writers, 0), open(writers, 0);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        int w = -1, k = -1, n = 0;
        if (std::sscanf(line.c_str(), "writer %d line %d - an alarm - another - end%n", &w, &k, &n) == 2 &&
            n == int(line.size())) {
            ASSERT_TRUE(w >= 0 && w < writers) << line;
            EXPECT_EQ(k, seen[size_t(w)]++) << line;
        } else {
            ASSERT_EQ(std::sscanf(line.c_str(), "writer %d left open%n", &w, &n), 1) << line;
            ASSERT_TRUE(w >= 0 && w < writers && n == int(line.size())) << line;
            open[size_t(w)]++;
        }
        start = end + 1;
    }
    for (int w = 0; w < writers; w++) {
        EXPECT_EQ(seen[size_t(w)], lines);
        EXPECT_EQ(open[size_t(w)], 1);
    }
}

namespace {

// A path and its folder and name parts.
struct PathCase {
    const char* path;
    const char* directory;
    const char* name;
    const char* nameWithExtension;
};

}  // namespace

TEST(Paths, FolderAndNameParts)
{
    const PathCase cases[] = {
        {"D:\\NC\\PART1.NC", "D:\\NC\\", "PART1", "PART1.NC"},
        {"PART1.NC", "", "PART1", "PART1.NC"},
        {"/home/user/nc/part1.nc", "/home/user/nc/", "part1", "part1.nc"},
        {"data\\sub/mixed.Dme", "data\\sub/", "mixed", "mixed.Dme"},
        {"folder/", "folder/", "", ""},
        {"archive.tar.gz", "", "archive.tar", "archive.tar.gz"},
        {"dir.v2/noext", "dir.v2/", "noext", "noext"},  // a dot in the folder is no extension
        {"", "", "", ""},
    };
    for (const PathCase& c : cases) {
        char out[256];
        EXPECT_EQ(GetDriveAndDirectory(c.path, out, sizeof out), 1);
        EXPECT_STREQ(out, c.directory) << c.path;
        EXPECT_EQ(GetFileNamePart(c.path, 0, out, sizeof out), 1);
        EXPECT_STREQ(out, c.name) << c.path;
        EXPECT_EQ(GetFileNamePart(c.path, 1, out, sizeof out), 1);
        EXPECT_STREQ(out, c.nameWithExtension) << c.path;
    }
}

TEST(Paths, FolderAndNamePartsThatDoNotFitAreRefused)
{
    char small[6];
    EXPECT_EQ(GetDriveAndDirectory("abcdef/x", small, sizeof small), 0);  // "abcdef/" needs 8 bytes
    EXPECT_STREQ(small, "");
    EXPECT_EQ(GetDriveAndDirectory("abcd/x", small, sizeof small), 1);
    EXPECT_STREQ(small, "abcd/");
    EXPECT_EQ(GetFileNamePart("x/abcdef.txt", 0, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(GetFileNamePart("x/abcde.txt", 0, small, sizeof small), 1);
    EXPECT_STREQ(small, "abcde");
    std::string longPath(1000, 'a');
    char out[256];
    EXPECT_EQ(GetFileNamePart(longPath.c_str(), 1, out, sizeof out), 0);
}

TEST(Files, OpenFileAcceptsEitherSeparatorAndOnlyFilesToRead)
{
    const ScopedTempFolder scratch;
    std::string folder = scratch.path;
    ASSERT_FALSE(folder.empty());
    std::string path = folder + "/part.nc";
    FILE* stream = OpenFile(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    std::fputs("G00 X0\n", stream);
    std::fclose(stream);

    std::string backslashed = folder + "\\part.nc";
    stream = OpenFile(backslashed.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    char line[32] = {};
    EXPECT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "G00 X0\n");
    std::fclose(stream);

    EXPECT_EQ(OpenFile((folder + "/missing.nc").c_str(), "rb"), nullptr);
    EXPECT_EQ(OpenFile(folder.c_str(), "rb"), nullptr);  // a folder is no file
    EXPECT_EQ(OpenFile("/dev/zero", "rb"), nullptr);     // nor is a device: reading it never ends
    const std::string pipe = folder + "/pipe.nc";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(OpenFile(pipe.c_str(), "r"), nullptr);  // opening a pipe would block
    unlink(pipe.c_str());
    EXPECT_EQ(OpenFile("", "rb"), nullptr);
    unlink(path.c_str());
    rmdir(folder.c_str());
}
