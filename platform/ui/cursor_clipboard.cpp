// Cursors (current, class cursors kept in event_core.cpp, position and clip), the clipboard image
// and the records of dropped files.
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/ui_internal.h"

namespace {

std::atomic<int> s_Cursor{IDC_ARROW};
std::atomic<int> s_CursorX{0};
std::atomic<int> s_CursorY{0};

std::mutex s_ClipLock;  // guards everything below
int s_ClipWidth = 0;
int s_ClipHeight = 0;
std::vector<unsigned char> s_ClipPixels;
std::map<uintptr_t, std::vector<std::string>> s_Drops;
uintptr_t s_NextDrop = 1;

int RowBytesOf(int width) { return (width * 3 + 3) / 4 * 4; }

}  // namespace

void ResetCursorClipboardState()
{
    s_Cursor.store(IDC_ARROW);
    std::lock_guard<std::mutex> guard(s_ClipLock);
    s_ClipWidth = s_ClipHeight = 0;
    s_ClipPixels.clear();
    s_Drops.clear();
}

int SetUiCursor(int cursor)
{
    int previous = s_Cursor.exchange(cursor);
    const UiBackend* backend = GetUiBackend();
    if (previous != cursor && backend->setCursor != nullptr && IsUiThread()) backend->setCursor(cursor);
    return previous;
}

int GetUiCursor() { return s_Cursor.load(); }

void GetUiCursorPosition(int* x, int* y)
{
    if (x != nullptr) *x = s_CursorX.load();
    if (y != nullptr) *y = s_CursorY.load();
}

void SetUiCursorPosition(int x, int y)
{
    s_CursorX.store(x);
    s_CursorY.store(y);
}

void ClipUiCursor(const UiRect* rect)
{
    const UiBackend* backend = GetUiBackend();
    if (backend->clipCursor != nullptr && IsUiThread()) backend->clipCursor(rect);
}

int SetClipboardImage(const unsigned char* pixels, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 65536 || height > 65536) return 0;
    size_t size = static_cast<size_t>(RowBytesOf(width)) * static_cast<size_t>(height);
    {
        std::lock_guard<std::mutex> guard(s_ClipLock);
        s_ClipPixels.assign(pixels, pixels + size);
        s_ClipWidth = width;
        s_ClipHeight = height;
    }
    const UiBackend* backend = GetUiBackend();
    if (backend->setClipboardImage != nullptr && IsUiThread()) backend->setClipboardImage(pixels, width, height);
    return 1;
}

int GetClipboardImageSize(int* width, int* height, int* rowBytes)
{
    std::lock_guard<std::mutex> guard(s_ClipLock);
    if (width != nullptr) *width = s_ClipWidth;
    if (height != nullptr) *height = s_ClipHeight;
    if (rowBytes != nullptr) *rowBytes = s_ClipWidth > 0 ? RowBytesOf(s_ClipWidth) : 0;
    return s_ClipWidth > 0 ? 1 : 0;
}

int ReadClipboardImage(unsigned char* pixels, size_t size)
{
    std::lock_guard<std::mutex> guard(s_ClipLock);
    if (pixels == nullptr || s_ClipPixels.empty() || size < s_ClipPixels.size()) return 0;
    std::memcpy(pixels, s_ClipPixels.data(), s_ClipPixels.size());
    return 1;
}

uintptr_t DropUiFiles(WindowHandle window, const char* const* paths, int count)
{
    if (!IsUiWindow(window) || paths == nullptr || count <= 0) return 0;
    uintptr_t drop = 0;
    {
        std::lock_guard<std::mutex> guard(s_ClipLock);
        drop = s_NextDrop++;
        std::vector<std::string>& names = s_Drops[drop];
        for (int i = 0; i < count; ++i) names.push_back(paths[i] != nullptr ? paths[i] : "");
    }
    if (!PostUiMessage(window, WM_DROPFILES, drop, 0)) {
        FinishDrop(drop);
        return 0;
    }
    return drop;
}

int CountDroppedFiles(uintptr_t drop)
{
    std::lock_guard<std::mutex> guard(s_ClipLock);
    auto found = s_Drops.find(drop);
    return found != s_Drops.end() ? static_cast<int>(found->second.size()) : 0;
}

int GetDroppedFile(uintptr_t drop, int index, char* path, int size)
{
    std::lock_guard<std::mutex> guard(s_ClipLock);
    auto found = s_Drops.find(drop);
    if (found == s_Drops.end() || index < 0 || index >= static_cast<int>(found->second.size())) {
        if (path != nullptr && size > 0) path[0] = '\0';
        return 0;
    }
    return CopyUiText(found->second[static_cast<size_t>(index)], path, size);
}

void FinishDrop(uintptr_t drop)
{
    std::lock_guard<std::mutex> guard(s_ClipLock);
    s_Drops.erase(drop);
}
