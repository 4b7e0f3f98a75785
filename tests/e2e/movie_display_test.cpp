// Movies in the program itself on a real X display. The program runs under
// xvfb-run on a copy of the demo whose settings file switches recording on with "TIMING": a macro saves
// the view (for its size) and cuts the demo program in real cutting; ffprobe must read the movie as raw
// video of the view's size, with "TOOL" one frame per tool at 1 frame per second, with "BLOCK" one frame
// per NC line with moves at 5 frames per second. With "UPDATE" a frame is taken at every step the run
// shows: SKIP VIEW counts the steps across moves, so a program of 60 moves of two steps each is shown at
// every SKIP VIEW-th of its 120 steps and at its end, not at every move's end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/png_picture.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/xvfb_rerun.h"

namespace {

void CopyDemo(const ScopedTempFolder& folder, const char* settingsTail)
{
    ASSERT_EQ(CopyDemoFiles(folder.path, {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl", "pocket.nc"}), "");
    FILE* ini = std::fopen(folder.File("qumbra.ini").c_str(), "ab");
    ASSERT_NE(ini, nullptr);
    std::fputs(settingsTail, ini);
    std::fclose(ini);
}

// What ffprobe reads of the movie's video stream ("key=value" lines).
std::string ProbeMovie(const ScopedTempFolder& folder, const std::string& movie)
{
    const std::string out = folder.File("probe.txt");
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames -of default=nw=1 '" +
        folder.File(movie) + "' > '" + out + "' 2>&1";
    if (std::system(command.c_str()) != 0) return "ffprobe failed: " + ReadTextFile(out);
    return ReadTextFile(out);
}

// Cuts the demo in real cutting with the movie settings of settingsTail; the view is saved first.
void CutDemo(const ScopedTempFolder& folder, const char* settingsTail, std::string* output, Picture* view)
{
    CopyDemo(folder, settingsTail);
    WriteText(folder.File("movie.mac"), "SELECT_NCDATA pocket.nc\nSAVE_IMAGE view.png\nCUT(REAL)\nEXIT\n");
    const int status = RunProgramUnderXvfb(folder.path, "-Iqumbra.ini '-D(100,80,0,0,0,-25)' movie.mac", output);
    ASSERT_TRUE(WIFEXITED(status)) << *output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << *output;
    EXPECT_EQ(LeakLinesFromOurSources(*output, QUMBRA_SOURCE_DIR), "") << *output;
    ASSERT_EQ(ReadPng(folder.File("view.png"), view), 1) << *output;
}

std::string ExpectedProbe(const Picture& view, const char* rate, int frames)
{
    return "codec_name=rawvideo\nwidth=" + std::to_string(view.width) + "\nheight=" + std::to_string(view.height) +
           "\npix_fmt=bgr24\nr_frame_rate=" + rate + "\nnb_read_frames=" + std::to_string(frames) + "\n";
}

// The lines of the demo program that move the tool (an X, Y, Z, I or J word outside a comment).
int CountMovingLines()
{
    const std::string program = ReadTextFile(std::string(QUMBRA_SOURCE_DIR) + "/examples/pocket.nc");
    int count = 0;
    size_t start = 0;
    while (start < program.size()) {
        size_t end = program.find('\n', start);
        if (end == std::string::npos) end = program.size();
        const std::string line = program.substr(start, end - start);
        const std::string code = line.substr(0, line.find('('));
        for (size_t i = 0; i + 1 < code.size(); ++i) {
            if (std::strchr("XYZIJ", code[i]) != nullptr && std::strchr("-.0123456789", code[i + 1]) != nullptr) {
                ++count;
                break;
            }
        }
        start = end + 1;
    }
    return count;
}

TEST(MovieUnderXvfb, ToolTimingRecordsOneFramePerToolAtOneFramePerSecond)
{
    const std::string skip = DisplayRunSkipReason(nullptr, {"ffprobe"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder folder{"qumbra_movie_tool_"};
    ASSERT_FALSE(folder.path.empty());
    std::string output;
    Picture view;
    CutDemo(folder, "\n[Video]\nTIMING=TOOL\nNAME MODE=AUTO\n", &output, &view);
    // The demo cuts with tools 1 and 2.
    EXPECT_EQ(ExpectedProbe(view, "1/1", 2), ProbeMovie(folder, "pocket.AVI")) << output;
}

TEST(MovieUnderXvfb, BlockTimingRecordsOneFramePerMovingLineAtFiveFramesPerSecond)
{
    const std::string skip = DisplayRunSkipReason(nullptr, {"ffprobe"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder folder{"qumbra_movie_block_"};
    ASSERT_FALSE(folder.path.empty());
    std::string output;
    Picture view;
    CutDemo(folder, "\n[Video]\nTIMING=BLOCK\n", &output, &view);
    const int lines = CountMovingLines();
    ASSERT_GT(lines, 30);
    EXPECT_EQ(ExpectedProbe(view, "5/1", lines), ProbeMovie(folder, "QUMBRA.AVI")) << output;
}

TEST(MovieUnderXvfb, UpdateTimingRecordsEverySkipViewthStepCountedAcrossMoves)
{
    const std::string skip = DisplayRunSkipReason(nullptr, {"ffprobe"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    // 60 moves of 1 mm from the start point, at a move pitch of 0.5: 120 steps, the last one shown by the
    // end of the run.
    std::string program = "%\nO1\nG90 G17 G21 G40 G49 G80\nG01 X1. F1000.\n";
    for (int x = 2; x <= 60; ++x) program += "X" + std::to_string(x) + ".\n";
    program += "M30\n%\n";
    const struct {
        int skipView;
        int frames;
    } cases[] = {{1, 121}, {7, 18}, {1000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("SKIP VIEW " + std::to_string(c.skipView));
        ScopedTempFolder folder{"qumbra_movie_update_"};
        ASSERT_FALSE(folder.path.empty());
        ASSERT_EQ(CopyDemoFiles(folder.path, {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}), "");
        std::string ini = ReadTextFile(folder.File("qumbra.ini"));
        const size_t undo = ini.find("UNDO=0");
        ASSERT_NE(undo, std::string::npos);
        ini.insert(undo, "SKIP VIEW=" + std::to_string(c.skipView) + "\n");
        WriteText(folder.File("qumbra.ini"), ini + "\n[Video]\nTIMING=UPDATE\n");
        WriteText(folder.File("steps.nc"), program);
        WriteText(folder.File("movie.mac"), "SELECT_NCDATA steps.nc\nSAVE_IMAGE view.png\nCUT(REAL)\nEXIT\n");
        std::string output;
        const int status = RunProgramUnderXvfb(
            folder.path, "-Iqumbra.ini '-D(100,80,0,0,0,-25)' '-S(0,0,10)' '-P(1,0.5)' movie.mac", &output);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        Picture view;
        ASSERT_EQ(ReadPng(folder.File("view.png"), &view), 1) << output;
        EXPECT_EQ(ExpectedProbe(view, "5/1", c.frames), ProbeMovie(folder, "QUMBRA.AVI")) << output;
    }
}

}  // namespace
