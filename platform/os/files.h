// Files on disk: existence, size, last-write times, streams opened on files, deletion, renaming, folders and
// rewrites that go through a temporary name and a rename, so a reader never sees a half-written file. Every path may use "/" or "\".
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A last-write time as two 32-bit words, low then high, counting 100-nanosecond intervals since
// 1601-01-01 UTC. Cleared (both 0) means "no time taken".
struct FileTime {
    uint32_t lowDateTime;
    uint32_t highDateTime;
};

// 1 and *out set when the file's last-write time could be taken; 0 with *out untouched otherwise.
int GetFileLastWriteTime(const char* path, FileTime* out);
// 1 when both words are equal.
int AreFileTimesEqual(const FileTime* a, const FileTime* b);
void ClearFileTime(FileTime* time);
// Seconds since 1970-01-01 UTC (negative before).
int64_t ConvertFileTimeToUnixSeconds(const FileTime* time);
// The calendar year of the time in local time.
int GetFileTimeLocalYear(const FileTime* time);

// The size in bytes of a regular file, or -1 when it does not exist or is no regular file.
int64_t GetFileSizeBytes(const char* path);
// 1 when path names an existing regular file / folder.
int DoesFileExist(const char* path);
int DoesFolderExist(const char* path);
// 1 when path names anything that exists (file, folder, other).
int DoesPathExist(const char* path);
// Opens path (either separator) with a standard stream mode ("rb", "wb+", "r" ...): null when it cannot,
// and for a folder, or, to be read, for a device or pipe (its reader would block or never end).
FILE* OpenFile(const char* path, const char* mode);
// The folder a file dialog starts in: initialFolder when one is given, else the folder of
// proposedPath when it names one, else the current folder; read from the current folder as a typed path
// is (ResolveTypedPath, paths.h). One that is gone gives way to the nearest folder above it that exists.
// Absolute and normalised (NormalisePath).
std::string ChooseStartFolder(const char* initialFolder, const char* proposedPath);
// 1 when path is a folder whose names this program may list and look up (read and search permission);
// 0 for a folder it may not read, and for anything else.
int CanReadFolder(const char* path);
// 1 when the folder exists afterwards; makes missing parent folders as well.
int CreateFolder(const char* path);
// The identity of an existing file, the same under every name it has (links included): "device:inode".
// 1, or 0 with *out emptied when the file cannot be looked at.
int GetFileIdentity(const char* path, std::string* out);
// 1 when the file was deleted; 0 when it was missing or could not be deleted.
int DeleteFileAtPath(const char* path);
// Makes a new empty file of the program's own in the temporary folder ($TMPDIR, else /tmp) whose name
// ends in suffix: its path, or "" when none could be made. The caller removes it (DeleteFileAtPath).
std::string MakeTemporaryFile(const char* suffix);
// 1 when from now carries the name to (an existing file named to is replaced).
int RenameFileAtPath(const char* from, const char* to);

// Reads a whole file into *out: 1, or 0 (out emptied) when it cannot be read.
int ReadWholeFile(const char* path, std::string* out);
// Reads a whole text file into *utf8 as UTF-8 (UTF-8, or UTF-16 after its byte-order mark:
// DecodeTextBytes, text.h): 1, or 0 (utf8 emptied) when it cannot be read.
int ReadWholeTextFile(const char* path, std::string* utf8);

// A rewrite in progress: the new content goes to a temporary file beside the target, which replaces the
// target only when everything was written. The temporary file is named "<target>.tmp<pid>-<n>-<host>"
// (the writing process, a count, eight hex digits for the machine): one that a process killed outright
// left behind is removed by the next rewrite in its folder (see RemoveStaleRewriteFiles). A symbolic
// link is followed to the file it names (made when it is not there yet); a file its user made
// read-only is never replaced (IsFileWriteProtected). A target that is no regular file is never
// replaced either: a named pipe or a character device (also through a link, /dev/null, /dev/stdout)
// is written into, the content going first to an unnamed temporary file and into the target at the
// commit; a pipe nobody reads, a block device, a socket or a folder is refused.
struct FileRewrite {
    FILE* stream;          // open on the temporary file while the rewrite is in progress, else null
    std::string path;      // the target, native form (a symbolic link resolved to its target)
    std::string tempPath;  // the temporary file beside it ("" for a pipe or device)
    int deviceFd = -1;     // a pipe or character device written into at the commit: open on it, else -1
};
// 1 for a path that names a device or a pipe rather than a file of the user's: one under /dev/, or an
// existing entry that is no regular file and no folder (a named pipe). Such a name is taken as given:
// no extension is ever added to it.
int IsDevicePath(const char* path);
// Opens the temporary file for writing ("wb"), after removing the stale temporary files of the
// target's folder: 1, or 0 (nothing changed on disk; errno EACCES for a write-protected target, ENXIO
// for a pipe nobody reads, EINVAL for a target that is no regular file, pipe or character device).
int BeginFileRewrite(const char* path, FileRewrite* rewrite);
// Flushes and closes the temporary file and renames it over the target (keeping the target's permission
// bits, owner and group): 1; on any failure the temporary file is removed, the target is left as it was,
// and the result is 0. A pipe or device gets the content written into it (a slow reader waited for,
// the wait ended by a request to end). Once the program was asked to end (termination.h) nothing is
// committed: the result is 0.
int CommitFileRewrite(FileRewrite* rewrite);
// Closes and removes the temporary file; the target is left as it was.
void AbortFileRewrite(FileRewrite* rewrite);
// The whole rewrite in one call: 1 when the file now holds exactly data, else 0 and the file unchanged.
int WriteFileThroughTemporary(const char* path, const void* data, size_t size);
// Removes from folder (empty: the current folder) the temporary files of rewrites that this machine's
// processes began and never ended: names of the form above whose machine is this one and whose process
// no longer exists, regular files of this user. Never another name, another machine's file or a live
// process's. Returns how many were removed.
int RemoveStaleRewriteFiles(const char* folder);
// Whether name (without folder) is a rewrite's temporary name; *pid and *host (may be null) get its
// process and machine digits.
int IsRewriteTemporaryName(const char* name, long* pid, unsigned* host);
// The machine's eight-hex-digit tag in temporary names (from its host name).
unsigned GetRewriteHostTag();

// Extensions compare without regard to case: when path names nothing, but its folder holds a file whose
// name differs from path's only in the letter case of the extension ("demo.ttl" for "demo.TTL"), 1
// with *found (may be null) set to that file's path (of several, the first in byte order); else 0.
// With anyEntry 1 the entry found may be of any kind (a named pipe, a device or a link to one, a
// folder): a save writes into it, or refuses it, as under the name itself, and makes no second file.
int FindFileWithExtensionInAnyCase(const char* path, std::string* found, int anyEntry = 0);
// The existing file that path, a name given without its extension, stands for: path with the first of
// extensions (each with its dot, ".DME") that names an existing file, whatever the letter case of the
// file's extension ("solo" with ".DME", ".STL" finds "solo.stl"). 1 with *found (may be null) set to
// that file's path, else 0.
int FindFileWithAnyOfExtensions(const char* path, const std::vector<std::string>& extensions, std::string* found);
// 1 when path (a symbolic link followed) names an existing file that its user made read-only: no write
// permission for this program, or, for the superuser, no write bit in its mode. A rewrite refuses it.
int IsFileWriteProtected(const char* path);

// Opens path for appending records (creating it when missing): a stream whose text reaches the file one
// whole line at a time, each line with one write in the system's append mode, so that programs appending
// to the same file at once never mix their lines. A line is written whole or not at all (a full disk or
// the file-size limit leaves no part of it; a line that would go over the limit is not written and
// fails with EFBIG, it never ends the program), and starts on its own line even after a line another
// writer left without its end. A line still open when the stream is closed is ended there. Null when
// the file cannot be opened. The appenders take the file's lock for each append: a lock another program
// holds is waited for until it is released or kLineAppendLockWaitMs passed, kLineAppendLockWaitAfterEndMs
// once the program was asked to end, so that its last records are written all the same (the line then
// fails with EWOULDBLOCK; after such a failure the next appends of the process try the lock once and do
// not wait).
FILE* OpenLineAppendFile(const char* path);
constexpr unsigned kLineAppendLockWaitMs = 10000;
constexpr unsigned kLineAppendLockWaitAfterEndMs = 2000;

// Flushes the stream and asks the system to start writing the file's bytes [offset, offset + bytes)
// to the disk, without waiting: a later fsync (CommitFileRewrite) then waits only for the rest. 1,
// or 0 when the flush failed.
int StartStreamWriteback(FILE* stream, uint64_t offset, uint64_t bytes);
