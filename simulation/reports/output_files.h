// Output files of runs and reports (tool-length results, verification reports): opened where the
// user's settings name them, creating a missing folder once, and the "Write protect" message when the
// file still cannot be written.
#pragma once
#include <cstdio>

struct FileRewrite;

// Opens path for writing ("w"), or for appending ("a") when append is set. When that fails because the
// folder is missing and folder is not empty, folder is created (with any missing parents) and the
// open is tried once more. When the file still cannot be opened and warn is set, a topmost message
// box owned by the frame shows "Write protect" with the path as its caption. Returns the stream, or null.
// With rewrite given and append 0, the file is written anew through a temporary name beside it: the
// stream returned is rewrite->stream, and the caller commits (or aborts) the rewrite.
FILE* OpenOutputFileCreatingFolder(int append, const char* path, const char* folder, int warn,
                                   FileRewrite* rewrite = nullptr);
