// Opening output files with a missing folder created once.
#include "simulation/reports/output_files.h"

#include "platform/os/files.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"

namespace {

FILE* OpenOnce(int append, const char* path, FileRewrite* rewrite)
{
    if (rewrite != nullptr && !append) return BeginFileRewrite(path, rewrite) ? rewrite->stream : nullptr;
    return std::fopen(path, append ? "a" : "w");
}

}  // namespace

FILE* OpenOutputFileCreatingFolder(int append, const char* path, const char* folder, int warn, FileRewrite* rewrite)
{
    if (path == nullptr || path[0] == '\0') return nullptr;
    FILE* file = OpenOnce(append, path, rewrite);
    // Only a missing folder is worth a second try; a protected or busy file stays as it is.
    if (file == nullptr && folder != nullptr && folder[0] != '\0' && !DoesFolderExist(folder) && CreateFolder(folder)) {
        file = OpenOnce(append, path, rewrite);
    }
    if (file == nullptr && warn) {
        ShowUiMessageBox(g_MainWindow, g_EnglishUi ? "Write protect" : "書き込み保護されています", path,
                         MB_OK | MB_TOPMOST);
    }
    return file;
}
