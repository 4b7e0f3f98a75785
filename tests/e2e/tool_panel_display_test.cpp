// The tool panel and the jog in the program itself on a real X display: the program runs under xvfb-run
// on a copy of the demo with "VIEW_T" set and a box work; a root screenshot shows the panel at the
// frame's lower right with the spindle tool's outline, xwininfo reads its title, xdotool clicks the
// pocket beside pocket 5 and then pocket 5 (the next tool is mounted) and holds Z "-" over the work
// (the jog stops at the first step that touches); a macro saves the work as STL afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/png_picture.h"
#include "tests/scoped_temp_folder.h"
#include "tests/xvfb_rerun.h"

namespace {

// "Absolute upper-left X/Y", "Width", "Height" of an xwininfo report.
int ReadGeometry(const std::string& report, int* x, int* y, int* w, int* h)
{
    int found = 0;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        int v = 0;
        if (std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &v) == 1)
            *x = v, ++found;
        else if (std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &v) == 1)
            *y = v, ++found;
        else if (std::sscanf(line.c_str(), "  Width: %d", &v) == 1)
            *w = v, ++found;
        else if (std::sscanf(line.c_str(), "  Height: %d", &v) == 1)
            *h = v, ++found;
    }
    return found == 4;
}

struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const Picture& p, int x, int y)
{
    const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
    return Rgb{p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}
int CountColour(const Picture& p, int x0, int y0, int x1, int y1, Rgb c)
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb q = PixelAt(p, x, y);
            n += q.r == c.r && q.g == c.g && q.b == c.b;
        }
    }
    return n;
}

// Pixels within 100 of the colour on every channel.
int CountNear(const Picture& p, int x0, int y0, int x1, int y1, Rgb c)
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb q = PixelAt(p, x, y);
            n += std::abs(q.r - c.r) < 100 && std::abs(q.g - c.g) < 100 && std::abs(q.b - c.b) < 100;
        }
    }
    return n;
}

TEST(ToolPanelUnderXvfb, PanelShowsTheSpindleToolPocketClicksMountAndTheJogStopsAtTheWork)
{
    const std::string skip = DisplayRunSkipReason(nullptr, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    ScopedTempFolder folder{"qumbra_tool_panel_"};
    const std::string opening = DriverOnTheDemo(folder.path, {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"},
                                                "-Iqumbra.ini \"-D(100,80,0,0,0,-25)\" save.mac");
    ASSERT_FALSE(opening.empty());
    ASSERT_EQ(std::system(("printf '\\n[Save]\\nVIEW_T=1\\n' >> '" + folder.File("qumbra.ini") + "'").c_str()), 0);
    // The macro saves the work once the jog is over: its EXEC waits for the mark the driver leaves
    // after releasing the jog button (bounded, so a driver that failed cannot hold the program).
    ASSERT_TRUE(WriteExecutable(folder.File("wait_for_jog.sh"),
                                "#!/bin/sh\ni=0; while [ ! -f jogged ] && [ $i -lt 1500 ];"
                                " do sleep 0.2; i=$((i+1)); done\n"));
    ASSERT_TRUE(WriteExecutable(folder.File("save.mac"), "EXEC sh wait_for_jog.sh\nSAVE_WORK \"cut.stl\"\n"));
    // Panel client coordinates of the 543 x 153 panel: pocket 6 (lower row, column 4) and pocket 5; the
    // frame's Z "-" button below its 26-pixel menu bar. Every wait is for what the step shows, bounded:
    // the panel, its drawing, the mounted tool's title, the alarm box of the jog's first touch and the
    // saved work. The panel's window shows each of its drawings whole (drawn off the screen, then
    // copied), and the program takes the two clicks in their order, the second once the magazine's
    // step for the first is over. The jog's timer ends before the alarm box shows, so the button is
    // released then.
    const std::string driver =
        opening +
        "i=0; w=''; t=''\n"
        "while { [ -z \"$w\" ] || [ -z \"$t\" ]; } && [ $i -lt 600 ]; do leave_without_window;"
        " w=$(xdotool search --onlyvisible --name machining | head -1);"
        " t=$(xdotool search --onlyvisible --name 'end mill' | head -1); sleep 0.2; i=$((i+1)); done\n"
        // The panel is drawn as the X server's exposures arrive, later on a slow or loaded
        // machine: its window is taken again until it shows more than a few colours.
        "i=0; while [ $i -lt 900 ]; do leave_without_window; import -window $t panel.png 2> /dev/null;"
        " [ \"$(convert panel.png -format %k info: 2> /dev/null || echo 0)\" -gt 8 ] && break;"
        " sleep 0.2; i=$((i+1)); done\n"
        "import -window root shot.png\n"
        "xwininfo -id $w > frame.txt; xwininfo -id $t > panel.txt\n"
        "xdotool mousemove --window $t 314 118 click 1\n"
        "xdotool mousemove --window $t 264 76 click 1\n"
        "i=0; while ! xwininfo -id $t | grep -q 'R3 ball' && [ $i -lt 900 ]; do leave_without_window; sleep 0.2;"
        " i=$((i+1)); done\n"
        "xwininfo -id $t > mounted.txt\n"
        "n=$(count_windows)\n"
        "xdotool mousemove --window $w 27 100 mousedown 1\n"
        "wait_new_window $n\n"
        "xdotool mouseup 1; touch jogged\n"
        "wait_file cut.stl\n";
    std::string output;
    const int status = RunDriverUnderXvfb(folder.path, driver, 400, &output);
    ASSERT_TRUE(WIFEXITED(status)) << output;

    // The title: the spindle tool's name, its holder note and the table; after the clicks the next tool.
    const std::string panelReport = ReadTextFile(folder.File("panel.txt"));
    EXPECT_NE(panelReport.find("\"D10 flat end mill(保持具定義無し) in "), std::string::npos) << panelReport;
    EXPECT_NE(panelReport.find("demo.ttl 移動ピッチ="), std::string::npos) << panelReport;
    const std::string mounted = ReadTextFile(folder.File("mounted.txt"));
    EXPECT_NE(mounted.find("\"R3 ball end mill("), std::string::npos) << mounted;

    // The panel sits at the frame's lower right.
    int fx = 0, fy = 0, fw = 0, fh = 0, px = 0, py = 0, pw = 0, ph = 0;
    ASSERT_TRUE(ReadGeometry(ReadTextFile(folder.File("frame.txt")), &fx, &fy, &fw, &fh)) << output;
    ASSERT_TRUE(ReadGeometry(panelReport, &px, &py, &pw, &ph)) << output;
    EXPECT_EQ(pw, 543);
    EXPECT_EQ(ph, 153);
    EXPECT_LE(px + pw, fx + fw);
    EXPECT_GE(px + pw, fx + fw - 20);
    EXPECT_LE(py + ph, fy + fh);
    EXPECT_GE(py + ph, fy + fh - 60);  // above the status bar

    Picture shot;
    ASSERT_EQ(ReadPng(folder.File("shot.png"), &shot), 1) << output;
    ASSERT_GE(shot.width, px + pw);
    // The big rectangle (5, 5)-(97, 148): black, with the D10 tool's sides in white at the centre 51
    // plus or minus 5 mm at scale min((143 - 10) / 60, (92 - 10) / 10) (the 60 mm length record).
    EXPECT_EQ(PixelAt(shot, px + 48, py + 100).r, 0);
    EXPECT_EQ(PixelAt(shot, px + 48, py + 100).g, 0);
    const double scale = std::min(133.0 / 60.0, 82.0 / 10.0);
    const int side = int(std::floor(5.0 * scale + 0.5));
    const Rgb white{255, 255, 255};
    for (int s : {-1, 1}) {
        const int x = px + 51 + s * side;
        EXPECT_GT(CountColour(shot, x - 1, py + 30, x + 2, py + 130, white), 90) << "side " << s;
    }
    EXPECT_EQ(CountColour(shot, px + 51 - side + 3, py + 40, px + 51 + side - 2, py + 130, white), 0);
    // Pocket 5 (240, 29)-(288, 123) of the spindle tool: grey with red "Used"; numbers in cyan.
    EXPECT_GT(CountColour(shot, px + 241, py + 30, px + 288, py + 123, Rgb{128, 128, 128}), 1000);
    // Text is smoothed: its pixels are near the colour.
    EXPECT_GT(CountNear(shot, px + 241, py + 30, px + 288, py + 123, Rgb{255, 0, 0}), 10);
    EXPECT_GT(CountNear(shot, px + 290, py + 5, px + 543, py + 148, Rgb{0, 255, 255}), 50);

    // The saved work: below the top only where the tool stood, and no deeper than one move pitch
    // (1 mm) and a grid pitch: the jog stopped at the first sub-step that touched.
    const std::string stl = ReadTextFile(folder.File("cut.stl"));
    ASSERT_FALSE(stl.empty()) << output;
    std::istringstream in(stl);
    std::string word;
    std::vector<double> xs, ys, zs;
    while (in >> word) {
        if (word != "vertex") continue;
        double x = 0, y = 0, z = 0;
        in >> x >> y >> z;
        if (x > 0.01 && x < 99.99 && y > 0.01 && y < 79.99 && z < -0.001 && z > -24.99) {
            xs.push_back(x);
            ys.push_back(y);
            zs.push_back(z);
        }
    }
    ASSERT_FALSE(xs.empty()) << "nothing was cut";
    double cx = 0, cy = 0;
    for (size_t i = 0; i < xs.size(); ++i) cx += xs[i], cy += ys[i];
    cx /= double(xs.size());
    cy /= double(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        EXPECT_LE(std::hypot(xs[i] - cx, ys[i] - cy), 3.0 + 1.0) << xs[i] << " " << ys[i];
        EXPECT_GE(zs[i], -1.5);
    }
}

}  // namespace
