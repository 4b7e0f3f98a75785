// The clipboard picture in the program itself on a real X display: the program runs under xvfb-run on
// a copy of the demo with a box work; Ctrl+C in the view, typed by xdotool, puts the view on the
// clipboard, which xclip, another X client, reads as a bitmap of the view's size and picture (Ctrl+P
// saves the view for comparison). Like the other xdotool test, it runs in the plain and
// AddressSanitizer builds only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/png_picture.h"
#include "tests/scoped_temp_folder.h"
#include "tests/xvfb_rerun.h"

namespace {

// A 24-bit BMP file (what the clipboard's "image/bmp" target holds), as top-down RGB; 0 when it is not one.
int ReadBmp(const std::string& path, Picture* picture)
{
    const std::string bytes = ReadTextFile(path);
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return 0;
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    const uint32_t offset = u32(10);
    const int width = static_cast<int>(u32(18));
    const int rawHeight = static_cast<int>(u32(22));
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (static_cast<unsigned char>(bytes[28]) != 24 || width <= 0 || height <= 0) return 0;
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    if (bytes.size() < offset + rowBytes * static_cast<size_t>(height)) return 0;
    picture->width = width;
    picture->height = height;
    picture->rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    for (int y = 0; y < height; ++y) {
        const int sourceRow = rawHeight > 0 ? height - 1 - y : y;
        const size_t from = offset + static_cast<size_t>(sourceRow) * rowBytes;
        for (int x = 0; x < width; ++x) {
            unsigned char* to =
                &picture->rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            to[0] = static_cast<unsigned char>(bytes[from + static_cast<size_t>(x) * 3 + 2]);
            to[1] = static_cast<unsigned char>(bytes[from + static_cast<size_t>(x) * 3 + 1]);
            to[2] = static_cast<unsigned char>(bytes[from + static_cast<size_t>(x) * 3]);
        }
    }
    return 1;
}

TEST(ClipboardUnderXvfb, CopyKeyPutsTheViewOnTheClipboardForOtherPrograms)
{
    const std::string skip = DisplayRunSkipReason(nullptr, {"xdotool", "xclip"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder folder{"qumbra_clipboard_"};
    // The driver waits until the view shows the work (both keys then take that view).
    const std::string opening = DriverOnTheDemoShowingTheWork(folder.path);
    ASSERT_FALSE(opening.empty());
    // The driver: gives the frame the keyboard and types Ctrl+C,
    // then asks the clipboard (bounded) until xclip reads a picture from it while the program still
    // owns it; the key is typed again while none has come within 20 s (a loaded machine may be slow to
    // give the frame the focus). Then it saves the view with Ctrl+P for comparison.
    const std::string driver =
        opening +
        "n=0; while [ ! -s clip.bmp ] && [ $n -lt 9 ]; do leave_without_window; xdotool windowfocus --sync $w;"
        " xdotool mousemove --window $w 10 10 key ctrl+c;"
        " i=0; while [ $i -lt 100 ]; do xclip -selection clipboard -t image/bmp -o > clip.bmp 2> clip.err;"
        " [ -s clip.bmp ] && break; sleep 0.2; i=$((i+1)); done; n=$((n+1)); done\n"
        "xdotool key ctrl+p; wait_file tmp.png\n";
    std::string output;
    const int status = RunDriverUnderXvfb(folder.path, driver, 300, &output);
    output += ReadTextFile(folder.File("clip.err"));
    ASSERT_TRUE(WIFEXITED(status)) << output;
    Picture clip, view;
    ASSERT_EQ(ReadBmp(folder.File("clip.bmp"), &clip), 1) << output;
    ASSERT_EQ(ReadPng(folder.File("tmp.png"), &view), 1) << output;
    EXPECT_GT(view.width, 100);
    ASSERT_EQ(view.width, clip.width);
    ASSERT_EQ(view.height, clip.height);
    // The same picture: the view did not change between the two keys.
    long different = 0;
    for (size_t i = 0; i + 2 < view.rgb.size(); i += 3) {
        if (view.rgb[i] != clip.rgb[i] || view.rgb[i + 1] != clip.rgb[i + 1] || view.rgb[i + 2] != clip.rgb[i + 2]) {
            ++different;
        }
    }
    EXPECT_LT(different, static_cast<long>(view.width) * view.height / 100);
}

}  // namespace
