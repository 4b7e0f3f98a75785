// The bitmap resources, drawn as 16 x 16 pictures: "X" a dark pixel, "." a transparent one.
#include "resources/bitmap_resources.h"

namespace {

// Every row string must hold at least 16 characters, because MakeBitmaps reads x = 0 to 15 of each
// row without checking its length.
const int kSize = 16;

struct BitmapArt {
    int id;
    const char* english;
    const char* japanese;
    const char* rows[kSize];
};

const BitmapArt kArt[] = {
    {BITMAP_ROTATE,
     "Rotate",
     "回転",
     {"................", ".....XXXXXX.....", "...XX......XX.X.", "..X..........XX.", "..X.........XXX.",
      ".X..............", ".X..............", ".X..............", ".X............X.", ".X............X.",
      "..X..........X..", "..X..........X..", "...XX......XX...", ".....XXXXXX.....", "................",
      "................"}},
    {BITMAP_MEASURE,
     "Measure",
     "計測",
     {"................", "X..............X", "X.X..........X.X", "XXXXXXXXXXXXXXXX", "X.X..........X.X",
      "X..............X", "................", "XXXXXXXXXXXXXXXX", "X.X.X.X.X.X.X.XX", "X.X.X.X.X.X.X.XX",
      "X...X...X...X..X", "X..............X", "XXXXXXXXXXXXXXXX", "................", "................",
      "................"}},
    {BITMAP_NC_JUMP,
     "Jump to NC Block",
     "NCブロックへジャンプ",
     {"....XXXXXXXXXX..", "....X........X..", "....X.XXXXXX.X..", "....X........X..", "..X.X.XXXXX..X..",
      "..XXX........X..", "XXXXX.XXXXXXXX..", "..XXX........X..", "..X.X.XXXXXX.X..", "....X........X..",
      "....X.XXXX...X..", "....X........X..", "....XXXXXXXXXX..", "................", "................",
      "................"}},
};

const int kCount = static_cast<int>(sizeof kArt / sizeof kArt[0]);

// 16 x 16 pixels of 4 bytes each (R, G, B, A), which is 1024 bytes per picture.
unsigned char s_Pixels[kCount][kSize * kSize * 4];
UiBitmapResource s_Resources[kCount];

// The pictures as RGBA, made once before any lookup.
int MakeBitmaps()
{
    for (int k = 0; k < kCount; ++k) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Pixel (x, y) starts at byte (y * 16 + x) * 4; for example, (3, 2) starts at (32
                // + 3) * 4 = 140.
                unsigned char* p = &s_Pixels[k][(y * kSize + x) * 4];
                const int dark = kArt[k].rows[y][x] == 'X';
                // A dark pixel becomes opaque grey 0x20; every other character becomes white with
                // alpha 0, fully transparent.
                p[0] = p[1] = p[2] = dark ? 0x20 : 0xFF;
                p[3] = dark ? 0xFF : 0x00;
            }
        }
        // The resource points into s_Pixels and the art's strings rather than copying them.
        s_Resources[k] = UiBitmapResource{kSize, kSize, s_Pixels[k], kArt[k].english, kArt[k].japanese};
    }
    return 1;
}

}  // namespace

const UiBitmapResource* FindBitmapResource(int id)
{
    // The static's initialiser runs MakeBitmaps once, on the first lookup; C++11 makes that first
    // run thread-safe.
    static const int made = MakeBitmaps();
    (void)made;
    // A linear search in table order; an unknown id gives null.
    for (int k = 0; k < kCount; ++k) {
        if (kArt[k].id == id) return &s_Resources[k];
    }
    return nullptr;
}
