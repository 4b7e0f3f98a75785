// Path texts: separators, extensions, conversion to the native form, the current and the program folders.
// Paths are written with "/" on this system; "\" is accepted as a separator wherever a path is read, and
// there are no drive letters. Extensions compare without regard to case.
#pragma once
#include <string>

// The size of every path buffer, terminating zero included: a path is at most kPathSize - 1 bytes. A
// longer one is refused with a message where it is given, never kept cut short (CopyPath).
constexpr int kPathSize = 256;

// 1 for "/" and "\", else 0.
int IsPathSeparator(int c);
// Index of the last separator in path, or -1 when it holds none.
int FindLastPathSeparator(const char* path);
// 1 when text ends in a separator (a folder written with its closing separator), else 0.
int EndsWithPathSeparator(const char* text);
// folder and name joined by one separator: name alone when folder is empty, no "/" added when folder
// ends in a separator already.
std::string JoinPath(const std::string& folder, const std::string& name);
// The same into out (outSize bytes, out returned): "" when the path does not fit; a null folder or name
// counts as "".
char* JoinPath(const char* folder, const char* name, char* out, int outSize);
// The folder path lies in: the text before its last separator, the separator itself for a name in the
// root ("/c.nc": "/"), "" for a bare name.
std::string GetPathFolder(const std::string& path);
// The folder part of path into out (outSize bytes), with its closing separator when it has one; "" for
// a bare name or a null path. 1, or 0 with out set to "" when the part does not fit (or outSize < 1).
int GetDriveAndDirectory(const char* path, char* out, int outSize);
// The file name of path without its folder; with its extension (from the last ".", dot included) when
// withExtension is not 0. 1, or 0 with out set to "" when it does not fit.
int GetFileNamePart(const char* path, int withExtension, char* out, int outSize);
// Points at the "." that starts the extension of the path's last component, or at the terminating zero when
// that component has no ".".
const char* GetPathExtension(const char* path);
// 1 when the path's extension equals extension (given with its dot, ".DME"), compared without regard to case.
int HasFileExtension(const char* path, const char* extension);
// 1 when the path starts at the root ("/" or "\").
int IsAbsolutePath(const char* path);

// The path with every "\" turned into "/", ready for the operating system.
std::string MakeNativePath(const char* path);
// Turns every "\" of path into "/" in place: a name a user gave (on the command line, in a macro, in the
// settings) is kept, used and named in its records as the program takes it ("a\b.dme" is a/b.dme).
void UseSlashSeparators(char* path);
// The same into a fixed buffer: 1, or 0 with out set to "" when it does not fit (or outSize < 1).
int ConvertToNativePath(const char* path, char* out, int outSize);
// Copies path whole into out (outSize bytes, terminating zero included; out may be path itself): 1, or 0
// with out set to "" when it does not fit (or outSize < 1). A path is never kept cut short: a shorter
// name would be another file.
int CopyPath(const char* path, char* out, int outSize);

// The current folder with a trailing "/": 1, or 0 with out set to "" when unknown or too long.
int GetCurrentFolder(char* out, int outSize);
// path read from the current folder: a relative path ("verify.txt") with the current folder in front
// of it, native form; an absolute path as it is.
std::string MakePathFromCurrentFolder(const char* path);
// 1 when the current folder was changed to path.
int SetCurrentFolder(const char* path);
// The full path of the running program file: 1, or 0 with out set to "".
int GetProgramFilePath(char* out, int outSize);
// The target a symbolic link at path names, as the link holds it (relative or absolute), into out: its
// length, or 0 (out "") when path is no link. A target longer than outSize - 1 bytes is cut there, as
// the system cuts it, and that length is returned.
int ReadLinkTarget(const char* path, char* out, int outSize);
// The same whole, however long: "" when path is no link.
std::string ReadLinkTarget(const char* path);

// Absolute paths as a file dialog holds them: "/" separators, no "/" at the end (the root is "/").
// path (from the root) with its "." and ".." parts resolved and repeated "/" removed; ".." at the root
// stays there.
std::string NormalisePath(const std::string& path);
// The current folder so normalised; "/" when it is unknown.
std::string GetNormalisedCurrentFolder();
// What a user typed as the path it names, read from folder (absolute): the blanks and line ends around
// it dropped, "\" read as "/", a leading "~" the home folder ($HOME), a relative path joined to folder,
// the result normalised. "" when nothing is typed.
std::string ResolveTypedPath(const std::string& folder, const std::string& typed);
