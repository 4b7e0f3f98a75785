// Path texts: separators ("/" and "\" both split), extensions without regard to case, the native form of a
// path, and the current and program folders.
#include "platform/os/paths.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/text.h"

// Both separators split a path on every system.
int IsPathSeparator(int c) { return c == '/' || c == '\\'; }

int FindLastPathSeparator(const char* path)
{
    // A null path and a path without a separator both give -1, so path + result + 1 is always
    // where the last name starts.
    if (path == nullptr) return -1;
    int last = -1;
    for (int i = 0; path[i] != '\0'; i++) {
        if (IsPathSeparator(static_cast<unsigned char>(path[i]))) last = i;
    }
    return last;
}

int EndsWithPathSeparator(const char* text)
{
    // text must not be null, since strlen reads it.
    const size_t length = std::strlen(text);
    return length > 0 && IsPathSeparator(static_cast<unsigned char>(text[length - 1]));
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // An empty folder gives the bare name, which stays relative.
    if (folder.empty() || EndsWithPathSeparator(folder.c_str())) return folder + name;
    return folder + "/" + name;
}

char* JoinPath(const char* folder, const char* name, char* out, int outSize)
{
    if (out == nullptr || outSize < 1) return out;
    // CopyPath's result is ignored: a join too long for out leaves out empty, and out is returned
    // either way.
    CopyPath(JoinPath(std::string(folder != nullptr ? folder : ""), std::string(name != nullptr ? name : "")).c_str(),
             out, outSize);
    return out;
}

std::string GetPathFolder(const std::string& path)
{
    const int last = FindLastPathSeparator(path.c_str());
    if (last < 0) return "";
    // A separator at index 0 keeps "/", so "/a" gives "/", "a/b" gives "a" and "x" gives "".
    return path.substr(0, last > 0 ? static_cast<size_t>(last) : 1);
}

const char* GetPathExtension(const char* path)
{
    if (path == nullptr) return nullptr;
    const char* name = path + FindLastPathSeparator(path) + 1;
    // Only the last name is searched, so a dot inside a folder name is never an extension: "d.x/f"
    // has none and gets a pointer to the terminator. ".hidden" counts wholly as extension;
    // "a.tar.gz" gives ".gz".
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot : name + std::strlen(name);
}

int HasFileExtension(const char* path, const char* extension)
{
    if (path == nullptr || extension == nullptr) return 0;
    // strcasecmp ignores ASCII case only; extension includes its dot, and "" matches a path
    // without an extension.
    return strcasecmp(GetPathExtension(path), extension) == 0 ? 1 : 0;
}

int IsAbsolutePath(const char* path)
{
    // Only a leading separator counts, so "~/x" is relative here.
    return path != nullptr && IsPathSeparator(static_cast<unsigned char>(path[0])) ? 1 : 0;
}

std::string MakeNativePath(const char* path)
{
    std::string native = path != nullptr ? path : "";
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

void UseSlashSeparators(char* path)
{
    for (char* p = path; p != nullptr && *p != '\0'; ++p) {
        if (*p == '\\') *p = '/';
    }
}

int ConvertToNativePath(const char* path, char* out, int outSize)
{
    if (out == nullptr || outSize < 1) return 0;
    std::string native = MakeNativePath(path);
    // The terminator needs a byte: outSize 5 holds 4 characters.
    if (native.size() >= static_cast<size_t>(outSize)) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, native.c_str(), native.size() + 1);
    return 1;
}

int CopyPath(const char* path, char* out, int outSize)
{
    if (out == nullptr || outSize < 1) return 0;
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length >= static_cast<size_t>(outSize)) {
        out[0] = '\0';
        return 0;
    }
    // memmove allows path and out to overlap.
    if (length > 0) std::memmove(out, path, length);
    out[length] = '\0';
    return 1;
}

namespace {

// Copies length characters of text into out as a terminated string: 1, or 0 with out emptied when it
// does not fit.
int CopyTextPart(const char* text, size_t length, char* out, int outSize)
{
    if (out == nullptr || outSize < 1) return 0;
    if (length >= static_cast<size_t>(outSize)) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
    return 1;
}

// The whole of text into out (CopyTextPart); an empty text is no result: 0, with out emptied.
int CopyOut(const std::string& text, char* out, int outSize)
{
    // An empty text fails even though it fits, so an empty folder is treated like one that could
    // not be taken.
    return CopyTextPart(text.c_str(), text.size(), out, outSize) && !text.empty() ? 1 : 0;
}

}  // namespace

int GetDriveAndDirectory(const char* path, char* out, int outSize)
{
    if (path == nullptr) return CopyTextPart("", 0, out, outSize);
    int last = FindLastPathSeparator(path);
    // The trailing separator is kept: "a/b.txt" gives "a/"; a path without a separator gives ""
    // with result 1.
    return CopyTextPart(path, static_cast<size_t>(last + 1), out, outSize);
}

int GetFileNamePart(const char* path, int withExtension, char* out, int outSize)
{
    if (path == nullptr) return CopyTextPart("", 0, out, outSize);
    const char* name = path + FindLastPathSeparator(path) + 1;
    size_t length = std::strlen(name);
    // The extension is cut off by pointer difference within the name: "a/b.txt" gives "b".
    if (!withExtension) length = static_cast<size_t>(GetPathExtension(name) - name);
    return CopyTextPart(name, length, out, outSize);
}

int GetCurrentFolder(char* out, int outSize)
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return CopyOut("", out, outSize);
    std::string folder = buffer.data();
    // The trailing "/" lets callers append a name directly.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return CopyOut(folder, out, outSize);
}

std::string MakePathFromCurrentFolder(const char* path)
{
    const std::string native = MakeNativePath(path != nullptr ? path : "");
    if (native.empty() || IsAbsolutePath(native.c_str())) return native;
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return native;
    std::string folder = buffer.data();
    if (folder.empty() || folder.back() != '/') folder += '/';
    // Only one leading "./" is dropped; other "." and ".." parts are left as they are.
    return folder + (native.compare(0, 2, "./") == 0 ? native.substr(2) : native);
}

int SetCurrentFolder(const char* path)
{
    if (path == nullptr || path[0] == '\0') return 0;
    return chdir(MakeNativePath(path).c_str()) == 0 ? 1 : 0;
}

int GetProgramFilePath(char* out, int outSize)
{
    std::vector<char> buffer(PATH_MAX + 1);
    // The result is ignored: on failure the buffer is left empty, which CopyOut reports as 0.
    ReadLinkTarget("/proc/self/exe", buffer.data(), int(buffer.size()));
    return CopyOut(buffer.data(), out, outSize);
}

int ReadLinkTarget(const char* path, char* out, int outSize)
{
    // At least 2 bytes are needed: one for the terminator and one for a target, since an empty
    // target is no result.
    if (out == nullptr || outSize < 2) return 0;
    out[0] = '\0';
    if (path == nullptr || path[0] == '\0') return 0;
    // readlink does not terminate its output, hence the size - 1 limit and the terminator written
    // below.
    const ssize_t length = readlink(path, out, static_cast<size_t>(outSize) - 1);
    if (length <= 0) {
        out[0] = '\0';
        return 0;
    }
    out[length] = '\0';
    return static_cast<int>(length);
}

std::string ReadLinkTarget(const char* path)
{
    // A target that fills the buffer may have been cut: read it again into one twice as large. The
    // system keeps a link's target within a page, the limit only ends a loop on a system that does not.
    std::vector<char> buffer(kPathSize);
    for (;;) {
        const int length = ReadLinkTarget(path, buffer.data(), int(buffer.size()));
        // A target that fills size - 1 bytes may have been cut, so the buffer doubles; at 1 MiB
        // the loop ends with whatever was read.
        if (length < int(buffer.size()) - 1 || buffer.size() >= (size_t(1) << 20)) return std::string(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

std::string NormalisePath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= also processes the text after the last "/", even when it is empty.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        // A ".." at the root is dropped: "/../a" gives "/a". The result always starts with "/", so
        // a relative "a/b" gives "/a/b".
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string GetNormalisedCurrentFolder()
{
    char current[PATH_MAX + 2];
    // When the folder cannot be taken, the root stands in.
    if (!GetCurrentFolder(current, sizeof current)) return "/";
    return NormalisePath(current);
}

std::string ResolveTypedPath(const std::string& folder, const std::string& typed)
{
    const std::string trimmed = TrimText(typed, kBlanksAndLineEnds);
    if (trimmed.empty()) return "";
    std::string text = MakeNativePath(trimmed.c_str());
    // Only "~" and "~/..." are expanded; "~name" is left as it is. An unset or empty HOME leaves
    // the "~", which is then joined to folder.
    if (text[0] == '~' && (text.size() == 1 || text[1] == '/')) {
        const char* home = std::getenv("HOME");
        if (home != nullptr && home[0] != '\0') text = std::string(home) + text.substr(1);
    }
    if (text[0] != '/') text = JoinPath(folder, text);
    return NormalisePath(text);
}
