// Text as the program reads it: the trims, and the bytes of a text file as UTF-8 whatever the file's
// encoding (UTF-8 with or without its byte-order mark, UTF-16 of either byte order after its mark), read
// whole from a file as well; the keyword/value separator of definition lines and one number formatted into
// a fixed buffer.
#include "platform/os/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"

TEST(Text, TrimsTakeOffOnlyTheCharactersTheyAreGiven)
{
    struct Case {
        const char* text;
        const char* around;
        const char* trimmed;
    };
    const Case cases[] = {
        {"  LOAD_WORK a.dme \t", kBlanksAndTabs, "LOAD_WORK a.dme"},
        {"\t \t", kBlanksAndTabs, ""},
        {"", kBlanksAndTabs, ""},
        {"a b", kBlanksAndTabs, "a b"},                                              // blanks inside stay
        {" name\r\n", kBlanksAndTabs, "name\r\n"},                                   // a line end is no blank
        {" name\r\n", kBlanksAndLineEnds, "name"},                                   // unless told
        {"\r\n ~/x.dme \n", kBlanksAndLineEnds, "~/x.dme"},                          // what a user typed
        {"\xE3\x80\x80x\xE3\x80\x80", kBlanksAndTabs, "\xE3\x80\x80x\xE3\x80\x80"},  // a wide blank is text
    };
    for (const Case& c : cases) EXPECT_EQ(TrimText(c.text, c.around), c.trimmed) << "[" << c.text << "]";
    EXPECT_EQ(TrimText(" both "), "both");

    const Case ends[] = {
        {"DIA=10\r\n", "\r\n", "DIA=10"},
        {"DIA=10 \t\r\n", "\r\n", "DIA=10 \t"},  // the blanks before a line end stay unless told
        {"DIA=10 \t\r\n", " \t\r\n", "DIA=10"},
        {" lead\n", " \t\r\n", " lead"},  // the start is kept
        {"\r\n", "\r\n", ""},
    };
    for (const Case& c : ends) {
        char line[64];
        std::snprintf(line, sizeof line, "%s", c.text);
        TrimTextEnd(line, c.around);
        EXPECT_STREQ(line, c.trimmed) << "[" << c.text << "]";
    }
}

TEST(Text, BlanksAndLineEndsAreTheCharactersEveryLineReaderTakesForThem)
{
    struct Case {
        char c;
        bool blank;
        bool lineEnd;
    };
    const Case cases[] = {
        {' ', true, false},  {'\t', true, false},  {'\0', false, true}, {'\n', false, true},
        {'\r', false, true}, {'\v', false, false}, {'a', false, false}, {'\xA0', false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.blank, IsBlank(c.c)) << (int)(unsigned char)c.c;
        EXPECT_EQ(c.lineEnd, IsLineEnd(c.c)) << (int)(unsigned char)c.c;
    }
}

TEST(Text, SkipBlanksStopsAtTheFirstCharacterThatIsNoBlank)
{
    struct Case {
        const char* text;
        int from;
        int to;
    };
    const Case cases[] = {
        {"G1 X1", 0, 0},     // nothing to skip
        {"G1 \t X1", 2, 5},  // blanks and tabs alike
        {"   ", 0, 3},       // up to the NUL, never past it
        {"A \r\n", 1, 2},    // a line end is no blank
        {"", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.to, SkipBlanks(c.text, c.from)) << c.text;
}

TEST(Text, FileBytesBecomeUtf8InEveryEncodingAFileMayCome)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
    };
    const std::string text = "A\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80";  // A, e acute, a kanji, an emoji
    const Case cases[] = {
        {"UTF-8", text, text},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text, text},
        {"UTF-16 little-endian",
         std::string("\xFF\xFE"
                     "A\0\xE9\0\x22\x6F\x3D\xD8\x00\xDE",
                     12),
         text},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0A\0\xE9\x6F\x22\xD8\x3D\xDE\x00", 12), text},
        {"a lone surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "B\0",
                     6),
         "\xEF\xBF\xBD"
         "B"},
        {"an odd last byte",
         std::string("\xFF\xFE"
                     "B\0C",
                     5),
         "B"},
        {"UTF-16 without its mark stays as it is", std::string("B\0", 2), std::string("B\0", 2)},
        {"nothing", "", ""},
    };
    ScopedTempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.path + "/job.mac";
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeTextBytes(c.bytes), c.utf8) << c.name;
        ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), c.bytes.data(), c.bytes.size()), 1);
        std::string read = "old";
        EXPECT_EQ(ReadWholeTextFile(path.c_str(), &read), 1) << c.name;
        EXPECT_EQ(read, c.utf8) << c.name;
    }
    std::string read = "old";
    EXPECT_EQ(ReadWholeTextFile(folder.path.c_str(), &read), 0);  // a folder is no text file
    EXPECT_EQ(read, "");
    EXPECT_EQ(ReadWholeTextFile((folder.path + "/none.mac").c_str(), &read), 0);
}

// The separator between a keyword and its value: blanks and "=" in any number, never a tab, never past
// the end of the line. Each line is given with the position after its keyword and where the value starts.
TEST(Text, SkipBlanksAndEquals)
{
    const std::pair<const char*, std::pair<int, int>> cases[] = {
        {"PITCH = 0.5", {5, 8}},   {"PITCH=0.5", {5, 6}},   {"PITCH 0.5", {5, 6}},
        {"PITCH \t= 0.5", {5, 6}}, {"PITCH == =", {5, 10}}, {"KEY", {3, 3}},
    };
    for (const auto& c : cases) {
        int position = c.second.first;
        SkipBlanksAndEquals(&position, c.first);
        EXPECT_EQ(position, c.second.second) << c.first;
    }
}
