// Files on disk: existence and size, last-write times in the two-word form the definition-file watch keeps,
// deletion, renaming, folders, whole-file reads and rewrites through a temporary name and a rename.
#include "platform/os/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <thread>
#include <ctime>
#include <new>
#include <vector>

#include "platform/os/paths.h"
#include "platform/os/termination.h"
#include "platform/os/text.h"

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
const int64_t kUnixEpochOffsetSeconds = 11644473600LL;

int StatPath(const char* path, struct stat* info)
{
    if (path == nullptr || path[0] == '\0') return 0;
    return stat(MakeNativePath(path).c_str(), info) == 0 ? 1 : 0;
}

}  // namespace

int GetFileLastWriteTime(const char* path, FileTime* out)
{
    struct stat info;
    if (out == nullptr || !StatPath(path, &info)) return 0;
    int64_t seconds = static_cast<int64_t>(info.st_mtim.tv_sec) + kUnixEpochOffsetSeconds;
    if (seconds < 0) seconds = 0;
    uint64_t ticks = static_cast<uint64_t>(seconds) * 10000000ULL + static_cast<uint64_t>(info.st_mtim.tv_nsec / 100);
    out->lowDateTime = static_cast<uint32_t>(ticks & 0xffffffffULL);
    out->highDateTime = static_cast<uint32_t>(ticks >> 32);
    return 1;
}

int AreFileTimesEqual(const FileTime* a, const FileTime* b)
{
    return a->lowDateTime == b->lowDateTime && a->highDateTime == b->highDateTime ? 1 : 0;
}

void ClearFileTime(FileTime* time)
{
    time->lowDateTime = 0;
    time->highDateTime = 0;
}

int64_t ConvertFileTimeToUnixSeconds(const FileTime* time)
{
    uint64_t ticks = (static_cast<uint64_t>(time->highDateTime) << 32) | time->lowDateTime;
    return static_cast<int64_t>(ticks / 10000000ULL) - kUnixEpochOffsetSeconds;
}

int GetFileTimeLocalYear(const FileTime* time)
{
    time_t seconds = static_cast<time_t>(ConvertFileTimeToUnixSeconds(time));
    struct tm local;
    if (localtime_r(&seconds, &local) == nullptr) return 1970;
    return local.tm_year + 1900;
}

int64_t GetFileSizeBytes(const char* path)
{
    struct stat info;
    if (!StatPath(path, &info) || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

int DoesFileExist(const char* path)
{
    struct stat info;
    return StatPath(path, &info) && S_ISREG(info.st_mode) ? 1 : 0;
}

int DoesFolderExist(const char* path)
{
    struct stat info;
    return StatPath(path, &info) && S_ISDIR(info.st_mode) ? 1 : 0;
}

int CanReadFolder(const char* path)
{
    if (!DoesFolderExist(path)) return 0;
    const std::string native = MakeNativePath(path);
    DIR* directory = opendir(native.c_str());
    if (directory == nullptr) return 0;
    closedir(directory);
    // Looking a name up inside needs the search permission: "." is looked up like any other name.
    struct stat info;
    return stat((native + "/.").c_str(), &info) == 0 ? 1 : 0;
}

int DoesPathExist(const char* path)
{
    struct stat info;
    return StatPath(path, &info);
}

FILE* OpenFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr || path[0] == '\0') return nullptr;
    std::string native = MakeNativePath(path);
    // A folder opens as a stream on this system but cannot be read or written as a file.
    if (DoesFolderExist(native.c_str())) return nullptr;
    // A device or pipe named as an input file would block the reader or never end: only regular files
    // are read.
    if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr && DoesPathExist(native.c_str()) &&
        !DoesFileExist(native.c_str()))
        return nullptr;
    return std::fopen(native.c_str(), mode);
}

std::string ChooseStartFolder(const char* initialFolder, const char* proposedPath)
{
    std::string folder;
    if (initialFolder != nullptr && initialFolder[0] != '\0') {
        folder = MakeNativePath(initialFolder);
    } else if (proposedPath != nullptr) {
        const std::string path = MakeNativePath(proposedPath);
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) folder = path.substr(0, slash + 1);
    }
    const std::string current = GetNormalisedCurrentFolder();
    if (folder.empty()) return current;
    folder = ResolveTypedPath(current, folder);
    while (folder != "/" && !DoesFolderExist(folder.c_str())) folder = NormalisePath(folder + "/..");
    return folder;
}

int CreateFolder(const char* path)
{
    if (path == nullptr || path[0] == '\0') return 0;
    std::string native = MakeNativePath(path);
    // Make each parent in turn; one that already exists is fine.
    for (size_t i = 1; i <= native.size(); i++) {
        if (i < native.size() && native[i] != '/') continue;
        std::string part = native.substr(0, i);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return 0;
    }
    return DoesFolderExist(native.c_str());
}

int GetFileIdentity(const char* path, std::string* out)
{
    out->clear();
    struct stat info;
    if (path == nullptr || stat(MakeNativePath(path).c_str(), &info) != 0) return 0;
    *out = std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(info.st_ino));
    return 1;
}

int DeleteFileAtPath(const char* path)
{
    if (path == nullptr || path[0] == '\0') return 0;
    return unlink(MakeNativePath(path).c_str()) == 0 ? 1 : 0;
}

int RenameFileAtPath(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0') return 0;
    return rename(MakeNativePath(from).c_str(), MakeNativePath(to).c_str()) == 0 ? 1 : 0;
}

int ReadWholeFile(const char* path, std::string* out)
{
    if (out == nullptr) return 0;
    out->clear();
    if (!DoesFileExist(path)) return 0;
    FILE* stream = std::fopen(MakeNativePath(path).c_str(), "rb");
    if (stream == nullptr) return 0;
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) out->append(buffer, count);
    int ok = !std::ferror(stream);
    std::fclose(stream);
    if (!ok) out->clear();
    return ok ? 1 : 0;
}

int ReadWholeTextFile(const char* path, std::string* utf8)
{
    if (utf8 == nullptr) return 0;
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        utf8->clear();
        return 0;
    }
    *utf8 = DecodeTextBytes(bytes);
    return 1;
}

namespace {

// The folder part of a native path ("." for a bare name).
std::string GetFolderOfNativePath(const std::string& native)
{
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// The target of a rewrite: a symbolic link is followed (one that points at a file not yet there too),
// so the link stays and the file it names gets the content. "" for a loop of links.
std::string ResolveRewriteTarget(const std::string& native)
{
    std::string path = native;
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) return std::string();
        target[n] = '\0';
        // A relative target is relative to the link's own folder.
        path = target[0] == '/' ? std::string(target) : GetFolderOfNativePath(path) + "/" + target;
    }
    return std::string();
}

// 1 when the file at native exists and its user made it read-only: it has no write permission for
// this program (the system's superuser, whom the permissions do not stop, goes by the mode's write bits).
int IsNativeFileWriteProtected(const std::string& native)
{
    struct stat info;
    if (stat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return 0;
    if (access(native.c_str(), W_OK) != 0) return errno == EACCES || errno == EROFS || errno == EPERM;
    return geteuid() == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Reads the decimal digits of name[begin, end): 1 with *value, or 0 when there are none or others.
int ReadDigits(const char* name, size_t begin, size_t end, unsigned long long* value)
{
    if (begin >= end || end - begin > 18) return 0;
    unsigned long long v = 0;
    for (size_t k = begin; k < end; k++) {
        if (name[k] < '0' || name[k] > '9') return 0;
        v = v * 10 + unsigned(name[k] - '0');
    }
    *value = v;
    return 1;
}

}  // namespace

std::string MakeTemporaryFile(const char* suffix)
{
    const char* variable = std::getenv("TMPDIR");
    std::string name = std::string(variable != nullptr && variable[0] != '\0' ? variable : "/tmp") + "/qumbraXXXXXX";
    const int suffixLength = suffix != nullptr ? static_cast<int>(std::strlen(suffix)) : 0;
    if (suffix != nullptr) name += suffix;
    const int fd = mkostemps(&name[0], suffixLength, O_CLOEXEC);
    if (fd < 0) return std::string();
    close(fd);
    return name;
}

namespace {

// A file without a name for the content of a rewrite into a pipe or device: in $TMPDIR, else /tmp,
// gone from the disk once closed. Null when none can be made.
FILE* OpenUnnamedTemporary()
{
    const char* variable = std::getenv("TMPDIR");
    const std::string folder = variable != nullptr && variable[0] != '\0' ? variable : "/tmp";
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, removed at once.
        std::string name = folder + "/qumbraXXXXXX";
        fd = mkostemp(&name[0], O_CLOEXEC);
        if (fd >= 0) unlink(name.c_str());
    }
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, "w+b");
    if (stream == nullptr) close(fd);
    return stream;
}

// The start of a rewrite whose target exists and is no regular file (info: the target, links followed):
// a named pipe or a character device is opened for writing without waiting (a pipe nobody reads is
// refused with ENXIO rather than waited for) and the content goes to an unnamed temporary file until
// the commit; anything else is refused. 1, or 0 with errno set.
int BeginDeviceWrite(const std::string& native, const struct stat& info, FileRewrite* rewrite)
{
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return 0;
    }
    if (access(native.c_str(), W_OK) != 0) return 0;
    const int fd = open(native.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    FILE* stream = OpenUnnamedTemporary();
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
        return 0;
    }
    rewrite->stream = stream;
    rewrite->path = native;
    rewrite->deviceFd = fd;
    return 1;
}

// Writes the whole content of stream (from its start) into the pipe or device fd, which was opened
// without waiting: a reader that takes its time is waited for, a request to end the program ends the
// wait (result 0). A reader that went away fails the write (EPIPE) without ending the program: the
// SIGPIPE it raises in this thread is taken back. 1 when everything was written.
int CopyIntoDevice(FILE* stream, int fd)
{
    if (std::fflush(stream) != 0 || fseeko(stream, 0, SEEK_SET) != 0) return 0;
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    int ok = 1;
    char buffer[65536];
    size_t count = 0;
    while (ok && (count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        size_t done = 0;
        while (done < count) {
            if (GetTerminationSignal() != 0) {
                ok = 0;
                break;
            }
            const ssize_t n = write(fd, buffer + done, count - done);
            if (n > 0) {
                done += size_t(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd ready = {fd, POLLOUT, 0};
                poll(&ready, 1, 100);  // the reader's pace; a request to end is looked for between
            } else if (!(n < 0 && errno == EINTR)) {
                ok = 0;
                break;
            }
        }
    }
    if (std::ferror(stream)) ok = 0;
    if (!sigismember(&before, SIGPIPE)) {
        const timespec none = {0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {}
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

// Whether the process pid is gone: the system knows no such process.
int IsProcessGone(long pid)
{
    return pid > 0 && pid <= INT_MAX && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

unsigned GetRewriteHostTag()
{
    static const unsigned s_Tag = [] {
        char host[256] = "";
        if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
        unsigned hash = 2166136261u;  // FNV-1a
        for (const char* p = host; *p != '\0'; p++) hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
        return hash;
    }();
    return s_Tag;
}

int IsRewriteTemporaryName(const char* name, long* pid, unsigned* host)
{
    // "<target>.tmp<pid>-<n>-<8 hex digits>", read from the end.
    const size_t n = name != nullptr ? std::strlen(name) : 0;
    if (n < 16) return 0;
    unsigned tag = 0;
    for (size_t k = n - 8; k < n; k++) {
        const char c = name[k];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return 0;
        tag = tag * 16 + unsigned(digit);
    }
    if (name[n - 9] != '-') return 0;
    size_t countStart = n - 9;
    while (countStart > 0 && name[countStart - 1] != '-') countStart--;
    unsigned long long count = 0, process = 0;
    if (countStart == 0 || !ReadDigits(name, countStart, n - 9, &count)) return 0;
    const size_t pidEnd = countStart - 1;
    size_t pidStart = pidEnd;
    while (pidStart > 0 && name[pidStart - 1] >= '0' && name[pidStart - 1] <= '9') pidStart--;
    if (!ReadDigits(name, pidStart, pidEnd, &process)) return 0;
    // A target name before ".tmp".
    if (pidStart < 5 || std::strncmp(name + pidStart - 4, ".tmp", 4) != 0) return 0;
    if (pid != nullptr) *pid = static_cast<long>(process);
    if (host != nullptr) *host = tag;
    return 1;
}

namespace {

// RemoveStaleRewriteFiles of a folder in native form.
int RemoveStaleRewriteFilesOfNativeFolder(const std::string& native)
{
    DIR* directory = opendir(native.c_str());
    if (directory == nullptr) return 0;
    const unsigned host = GetRewriteHostTag();
    const long self = static_cast<long>(getpid());
    int removed = 0;
    while (const dirent* entry = readdir(directory)) {
        long pid = 0;
        unsigned tag = 0;
        if (!IsRewriteTemporaryName(entry->d_name, &pid, &tag) || tag != host || pid == self || !IsProcessGone(pid)) {
            continue;
        }
        const std::string path = native + "/" + entry->d_name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        if (unlink(path.c_str()) == 0) removed++;
    }
    closedir(directory);
    return removed;
}

}  // namespace

int RemoveStaleRewriteFiles(const char* folder)
{
    return RemoveStaleRewriteFilesOfNativeFolder(folder != nullptr && folder[0] != '\0' ? MakeNativePath(folder)
                                                                                        : std::string("."));
}

int IsDevicePath(const char* path)
{
    if (path == nullptr || path[0] == '\0') return 0;
    if (std::strncmp(path, "/dev/", 5) == 0) return 1;
    struct stat info;
    return stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

int BeginFileRewrite(const char* path, FileRewrite* rewrite)
{
    if (rewrite == nullptr) return 0;
    rewrite->stream = nullptr;
    rewrite->path.clear();
    rewrite->tempPath.clear();
    rewrite->deviceFd = -1;
    if (path == nullptr || path[0] == '\0') return 0;
    const std::string native = MakeNativePath(path);  // the target and its folder are native from here on
    // A target that is no regular file (through any links) is never replaced: written into, or refused.
    struct stat info;
    if (stat(native.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return BeginDeviceWrite(native, info, rewrite);
    std::string target = ResolveRewriteTarget(native);
    if (target.empty() || (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) return 0;
    // A file the user made read-only is never replaced (the rename would not ask for its permission).
    if (IsNativeFileWriteProtected(target)) {
        errno = EACCES;
        return 0;
    }
    RemoveStaleRewriteFilesOfNativeFolder(GetFolderOfNativePath(target));
    static unsigned s_counter = 0;
    char hostTag[16];
    std::snprintf(hostTag, sizeof hostTag, "-%08x", GetRewriteHostTag());
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string temp = target + ".tmp" + std::to_string(static_cast<long>(getpid())) + "-" +
                           std::to_string(__atomic_add_fetch(&s_counter, 1u, __ATOMIC_RELAXED)) + hostTag;
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return 0;
        }
        FILE* stream = fdopen(fd, "wb");
        if (stream == nullptr) {
            close(fd);
            unlink(temp.c_str());
            return 0;
        }
        rewrite->stream = stream;
        rewrite->path = target;
        rewrite->tempPath = temp;
        return 1;
    }
    return 0;
}

int CommitFileRewrite(FileRewrite* rewrite)
{
    if (rewrite == nullptr || rewrite->stream == nullptr) return 0;
    FILE* stream = rewrite->stream;
    rewrite->stream = nullptr;
    if (rewrite->deviceFd >= 0) {
        const int fd = rewrite->deviceFd;
        rewrite->deviceFd = -1;
        int ok = GetTerminationSignal() == 0 && CopyIntoDevice(stream, fd);
        std::fclose(stream);
        if (close(fd) != 0) ok = 0;
        return ok;
    }
    int ok = std::fflush(stream) == 0 && !std::ferror(stream);
    struct stat info, made;
    if (ok && stat(rewrite->path.c_str(), &info) == 0) {
        // Keep the owner and group of the file being replaced (a superuser's save would make it its own;
        // a user who may not give the file away keeps it as any editor would), then its permission bits.
        if (fstat(fileno(stream), &made) == 0 && (made.st_uid != info.st_uid || made.st_gid != info.st_gid)) {
            if (fchown(fileno(stream), info.st_uid, info.st_gid) != 0) {}
        }
        ok = fchmod(fileno(stream), info.st_mode & 07777) == 0;
    }
    if (ok) ok = fsync(fileno(stream)) == 0;
    if (std::fclose(stream) != 0) ok = 0;
    // A program asked to end keeps the target as it was.
    if (GetTerminationSignal() != 0) ok = 0;
    if (ok) ok = rename(rewrite->tempPath.c_str(), rewrite->path.c_str()) == 0;
    if (!ok) unlink(rewrite->tempPath.c_str());
    return ok ? 1 : 0;
}

void AbortFileRewrite(FileRewrite* rewrite)
{
    if (rewrite == nullptr || rewrite->stream == nullptr) return;
    std::fclose(rewrite->stream);
    rewrite->stream = nullptr;
    if (rewrite->deviceFd >= 0) {
        close(rewrite->deviceFd);
        rewrite->deviceFd = -1;
        return;
    }
    unlink(rewrite->tempPath.c_str());
}

int FindFileWithExtensionInAnyCase(const char* path, std::string* found, int anyEntry)
{
    if (path == nullptr || path[0] == '\0' || DoesPathExist(path)) return 0;
    const std::string native = MakeNativePath(path);
    const size_t slash = native.find_last_of('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return 0;
    const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return 0;
    std::string best;
    while (const dirent* entry = readdir(directory)) {
        const std::string candidate = entry->d_name;
        if (candidate.size() != name.size() || candidate.compare(0, dot, name, 0, dot) != 0) continue;
        if (strcasecmp(candidate.c_str() + dot, name.c_str() + dot) != 0) continue;
        // Of several, the same one every time.
        if (best.empty() || candidate < best) best = candidate;
    }
    closedir(directory);
    if (best.empty()) return 0;
    const std::string result = (slash == std::string::npos ? std::string() : folder) + best;
    if (!(anyEntry ? DoesPathExist(result.c_str()) : DoesFileExist(result.c_str()))) return 0;
    if (found != nullptr) *found = result;
    return 1;
}

int FindFileWithAnyOfExtensions(const char* path, const std::vector<std::string>& extensions, std::string* found)
{
    if (path == nullptr || path[0] == '\0') return 0;
    for (const std::string& extension : extensions) {
        const std::string candidate = std::string(path) + extension;
        if (DoesFileExist(candidate.c_str())) {
            if (found != nullptr) *found = MakeNativePath(candidate.c_str());
            return 1;
        }
        if (FindFileWithExtensionInAnyCase(candidate.c_str(), found)) return 1;
    }
    return 0;
}

int IsFileWriteProtected(const char* path)
{
    if (path == nullptr || path[0] == '\0') return 0;
    const std::string target = ResolveRewriteTarget(MakeNativePath(path));
    return !target.empty() && IsNativeFileWriteProtected(target);
}

int StartStreamWriteback(FILE* stream, uint64_t offset, uint64_t bytes)
{
    if (stream == nullptr || std::fflush(stream) != 0) return 0;
#ifdef __linux__
    // Only a hint: where the system refuses, the fsync at the end writes everything.
    sync_file_range(fileno(stream), off64_t(offset), off64_t(bytes), SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)bytes;
#endif
    return 1;
}

int WriteFileThroughTemporary(const char* path, const void* data, size_t size)
{
    FileRewrite rewrite;
    if (!BeginFileRewrite(path, &rewrite)) return 0;
    if (size > 0 && std::fwrite(data, 1, size, rewrite.stream) != size) {
        AbortFileRewrite(&rewrite);
        return 0;
    }
    return CommitFileRewrite(&rewrite);
}

namespace {

// A stream of OpenLineAppendFile: the text written since the last line end waits here.
struct LineAppendFile {
    int fd;
    std::string pending;
};

// Writes size bytes at data with as few writes as the system allows (one, unless it was interrupted or
// the disk is full): 1, or 0 on an error.
int WriteAllBytes(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        data += written;
        size -= size_t(written);
    }
    return 1;
}

// 1 once a wait for a line append file's lock ran out: the next appends try the lock once.
std::atomic<int> s_LockWaitRanOut{0};

// Takes the file's lock for an append: 1 when taken, 0 when the file cannot be locked at all (it is
// appended to all the same), -1 when another holds it and did not release it in kLineAppendLockWaitMs
// (kLineAppendLockWaitAfterEndMs once the program was asked to end; errno EWOULDBLOCK).
int LockForAppend(int fd)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(kLineAppendLockWaitMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return 0;
        if (s_LockWaitRanOut.load()) break;
        const Clock::time_point now = Clock::now();
        // Asked to end, the program still writes its last records (the other writers, often programs
        // ended by the same request, hold the lock for a moment only), but waits no longer than
        // kLineAppendLockWaitAfterEndMs for a lock that is not released.
        const int ending = GetTerminationSignal() != 0;
        if (now >= end || (ending && now >= start + std::chrono::milliseconds(kLineAppendLockWaitAfterEndMs))) {
            s_LockWaitRanOut.store(1);
            break;
        }
        if (ending) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the request wakes waits no more
        } else {
            WaitForTerminationSignal(10);
        }
    }
    errno = EWOULDBLOCK;
    return -1;
}

// 1 when size more bytes from start on stay within the file-size limit of the process (`ulimit -f`).
int FitsFileSizeLimit(off_t start, size_t size)
{
    rlimit limit;
    if (start < 0 || getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1;
    return uint64_t(start) + size <= uint64_t(limit.rlim_cur);
}

// Appends whole lines (size bytes ending with a line end) at the end of the file: all of them or, when
// the disk is full or the file would go over its size limit, none (the part that was written is cut off
// again; a write over the limit never raises the program's request to end, SIGXFSZ). A file whose last
// line was left without its line end (a writer stopped in the middle) gets one first, so that these
// lines start on their own. The appenders of this program take the file's lock meanwhile, so that none
// cuts off or ends another's line (LockForAppend); a file that cannot be locked is appended to all the
// same. 1, or 0 on an error (errno says which).
int AppendWholeLines(int fd, const char* data, size_t size)
{
    const int locked = LockForAppend(fd);
    if (locked < 0) return 0;
    struct stat info;
    const off_t start = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
    std::string lines;
    char last = '\n';
    if (start > 0 && pread(fd, &last, 1, start - 1) == 1 && last != '\n') {
        try {
            lines.reserve(size + 1);
            lines += '\n';
            lines.append(data, size);
        } catch (const std::bad_alloc&) {
            lines.clear();
        }
        if (!lines.empty()) {
            data = lines.data();
            size = lines.size();
        }
    }
    if (!FitsFileSizeLimit(start, size)) {
        if (locked) flock(fd, LOCK_UN);
        errno = EFBIG;
        return 0;
    }
    // A write that still goes over the limit (the file grew meanwhile) fails; the signal it raises in
    // this thread is taken back, so that a log never ends the program as a save over the limit does.
    sigset_t sizeSignal, before;
    sigemptyset(&sizeSignal);
    sigaddset(&sizeSignal, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &sizeSignal, &before);
    const int ok = WriteAllBytes(fd, data, size);
    const int error = errno;
    if (!ok && start >= 0 && fstat(fd, &info) == 0 && info.st_size > start) {
        if (ftruncate(fd, start) != 0) {}  // nothing more can be done: the next line starts on its own
    }
    if (!sigismember(&before, SIGXFSZ)) {
        const timespec none = {0, 0};
        while (sigtimedwait(&sizeSignal, nullptr, &none) > 0) {}
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (locked) flock(fd, LOCK_UN);
    errno = error;
    return ok;
}

ssize_t WriteLineAppendFile(void* cookie, const char* data, size_t size)
{
    LineAppendFile* file = static_cast<LineAppendFile*>(cookie);
    try {
        file->pending.append(data, size);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const size_t end = file->pending.find_last_of('\n');
    if (end == std::string::npos) return ssize_t(size);
    const int ok = AppendWholeLines(file->fd, file->pending.data(), end + 1);
    file->pending.erase(0, end + 1);
    return ok ? ssize_t(size) : -1;
}

int CloseLineAppendFile(void* cookie)
{
    LineAppendFile* file = static_cast<LineAppendFile*>(cookie);
    int ok = 1;
    if (!file->pending.empty()) {
        file->pending += '\n';
        ok = AppendWholeLines(file->fd, file->pending.data(), file->pending.size());
    }
    if (close(file->fd) != 0) ok = 0;
    delete file;
    return ok ? 0 : -1;
}

}  // namespace

FILE* OpenLineAppendFile(const char* path)
{
    if (path == nullptr || path[0] == '\0') return nullptr;
    // Read too, for the last byte before an append (a log the user may not read is only appended to).
    const std::string native = MakeNativePath(path);
    int fd = open(native.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES) fd = open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    LineAppendFile* file = new (std::nothrow) LineAppendFile;
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    file->fd = fd;
    cookie_io_functions_t functions = {};
    functions.write = WriteLineAppendFile;
    functions.close = CloseLineAppendFile;
    FILE* stream = fopencookie(file, "w", functions);
    if (stream == nullptr) {
        close(fd);
        delete file;
    }
    return stream;
}
