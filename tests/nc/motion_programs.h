// The programs of the motion tests: FANUC programs with the controller lines and settings they run
// under, the sub-program files beside them, and the motions FetchNcMotion must hand out for them (the
// block's line, kind, feed and tool, start, end, and the centre of arcs), the positions worked out by
// hand. The motion delivery test checks every list; the record test of the simulation runs every
// program through a reader that reads nothing but FetchNcMotion and through the simulation thread, and
// compares the two paths.
#pragma once
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/work_settings.h"
#include "motion_test_support.h"
#include "nc/nc_alarms.h"
#include "nc/nc_motion.h"
#include "nc/rapid_planning.h"

namespace motion_test {

// One motion as FetchNcMotion hands it out.
struct GoldenMotion {
    int line;  // the block's line, counted in its level (a sub-program's own lines)
    int kind;
    double feed;  // the modal feed (mm/min) of the record, also on a rapid; an arc under radius
                  // compensation the feed of its tool centre path
    int tool;     // the spindle's tool: the record's reader changes none (a driver's block step does)
    double start[3];
    double end[3];
    double centre[3] = {};  // arcs only
};

// motions hands out golden, motion by motion: line, kind, feed, tool and the positions (within 1e-9
// mm), the centre of arcs.
inline void ExpectMotions(const std::vector<GoldenMotion>& golden, const std::vector<NcMotion>& motions)
{
    ASSERT_EQ(golden.size(), motions.size());
    for (size_t k = 0; k < golden.size(); ++k) {
        SCOPED_TRACE("motion " + std::to_string(k + 1));
        EXPECT_EQ(golden[k].line, motions[k].line);
        EXPECT_EQ(golden[k].kind, motions[k].kind);
        EXPECT_NEAR(golden[k].feed, motions[k].feed, 1e-9);
        EXPECT_EQ(golden[k].tool, motions[k].tool);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(golden[k].start[a], motions[k].start[a], 1e-9) << "start axis " << a;
            EXPECT_NEAR(golden[k].end[a], motions[k].end[a], 1e-9) << "end axis " << a;
            if (golden[k].kind == 2 || golden[k].kind == 3) {
                EXPECT_NEAR(golden[k].centre[a], motions[k].centre[a], 1e-9) << "centre axis " << a;
            }
        }
    }
}

struct MotionProgram {
    const char* name;
    std::vector<const char*> controller;                     // controller lines over the defaults
    void (*setUp)();                                         // further settings (offset memories, rapid modes), or null
    std::vector<std::pair<const char*, const char*>> files;  // sub-program files: name, text
    const char* text;                                        // the main program
    int alarm;                                               // NC alarm that ends it, 0 none
    std::vector<GoldenMotion> motions;                       // empty: the program's own test checks what it hands out
};

// Settings the programs change that no controller reset restores; restored when it goes.
struct KeptMotionSettings {
    double movePitch = g_MovePitch;
    float rapidFeedRates[3] = {g_RapidFeedRates[0], g_RapidFeedRates[1], g_RapidFeedRates[2]};
    int atcType = g_AtcType;
    int toolChangePositionGiven = g_ToolChangePositionGiven;
    AxisPosition toolChangePosition = g_ToolChangePosition;
    int spindleTool = g_SpindleToolNumber;
    ~KeptMotionSettings()
    {
        g_AtcType = atcType;
        g_ToolChangePositionGiven = toolChangePositionGiven;
        g_ToolChangePosition = toolChangePosition;
        g_SpindleToolNumber = spindleTool;
        g_MovePitch = movePitch;
        for (int a = 0; a < 3; ++a) g_RapidFeedRates[a] = rapidFeedRates[a];
        for (float& d : g_ToolOffsetD) d = 0.0f;
        for (float& h : g_ToolOffsetH) h = 0.0f;
    }
};

namespace programs {
inline void D1Is5() { g_ToolOffsetD[1] = 5.0f; }
inline void D2Is3() { g_ToolOffsetD[2] = 3.0f; }
inline void H1Is100() { g_ToolOffsetH[1] = 100.0f; }
inline void EqualSpeedRapids() { g_G00Mode = RAPID_EQUAL_SPEED; }
// Accelerated rapids with X slower than Y: a rapid in X and Y is split at the move pitch.
inline void AcceleratedRapids()
{
    g_G00Mode = RAPID_ACCELERATED;
    g_RapidFeedRates[0] = 6000.0f;
    g_RapidFeedRates[1] = 12000.0f;
    g_MovePitch = 2.0;
}
inline void AcceleratedRapidsWithoutPitch()
{
    AcceleratedRapids();
    g_MovePitch = 0.0;  // no subdivision
}
inline void AcceleratedRapidsOfEqualAxes()
{
    AcceleratedRapids();
    g_RapidFeedRates[0] = g_RapidFeedRates[1];
}
// A tool change position at machine (0, 0, 300) with the default route: Z first, then X and Y.
inline void ToolChangeAt300(int atcType, int spindleTool)
{
    g_AtcType = atcType;
    g_ToolChangePositionGiven = 1;
    g_ToolChangePosition = AxisPosition{{0.0, 0.0, 300.0, 0.0, 0.0}};
    ParseToolChangeRoute("");
    g_SpindleToolNumber = spindleTool;
}
inline void DirectChangeFromTool1() { ToolChangeAt300(ATC_DIRECT, 1); }
inline void DirectChangeFromTool2() { ToolChangeAt300(ATC_DIRECT, 2); }
inline void WaitChangeFromTool3() { ToolChangeAt300(ATC_WAIT, 3); }
inline void DirectChangeWithH1Is100()
{
    DirectChangeFromTool1();
    H1Is100();
}
}  // namespace programs

// G41 along X50, then n blocks that move Z only (Z-1. to Z-n.), then Y-30. around the outer corner at
// X50 Y0: the compensation queues the Z blocks while it looks for the corner.
inline std::string ZOnlyBlocksProgram(int n)
{
    std::string text = "G90 G00 X-10. Y10. Z5.\nG41 D1 G01 X0 Y0 F100.\nX50.\n";
    for (int k = 1; k <= n; ++k) text += "Z-" + std::to_string(k) + ".\n";
    return text + "Y-30.\nX80.\nG40 X90. Y-40.\nM30\n";
}

// Its motions: every Z block a plunge at the compensated end (50, 5), also past the ten blocks the
// look-ahead holds (it ends at the eleventh), then the corner around (55, 5) at the last depth. The Z
// blocks a look-ahead held are handed out under the line it began at: the first ten under line 3 (X50.),
// the ones after them under line 14 (the eleventh Z block's); the corner goes with the Y-30. block.
inline std::vector<GoldenMotion> ZOnlyBlocksMotions(int n)
{
    const double z = -n;
    const int y = 4 + n;  // the line of Y-30.
    std::vector<GoldenMotion> motions = {{1, 0, 0, 0, {0, 0, 0}, {-10, 10, 5}},
                                         {2, 1, 100, 0, {-10, 10, 5}, {0, 5, 5}},
                                         {3, 1, 100, 0, {0, 5, 5}, {50, 5, 5}}};
    for (int k = 1; k <= n; ++k)
        motions.push_back({k <= 10 ? 3 : 14, 1, 100, 0, {50, 5, k == 1 ? 5.0 : 1.0 - k}, {50, 5, -1.0 * k}});
    const std::vector<GoldenMotion> corner = {{y, 1, 100, 0, {50, 5, z}, {55, 5, z}},
                                              {y, 1, 100, 0, {55, 5, z}, {55, 0, z}},
                                              {y, 1, 100, 0, {55, 0, z}, {55, -25, z}},
                                              {y + 1, 1, 100, 0, {55, -25, z}, {80, -25, z}},
                                              {y + 2, 1, 100, 0, {80, -25, z}, {90, -40, z}}};
    motions.insert(motions.end(), corner.begin(), corner.end());
    return motions;
}

// The band of a compensated contour: G41 D1 (5) on a line, a tangent G03 of radius 20 about (60, 50)
// and a line on, written with the plane's first and second axis letters after the lines in `head`.
// The tool centre runs the arc at radius 15.
inline std::string CompensatedBandProgram(const std::string& head, char first, char second)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "%sG00 %c40. %c10.\nG41 D1 G01 %c40. %c30. F100.\n%c60.\nG03 %c80. %c50. R20.\nG01 %c80.\n"
                  "G40 %c100.\nM30\n",
                  head.c_str(), first, second, first, second, first, first, second, second, first);
    return text;
}

// Its motions, worked out in the plane's coordinates (u along the first axis, v along the second)
// and placed into X, Y, Z by place: the entry to the compensated start (40, 35), the line 5 above the
// programmed one, the arc about (60, 50) from (60, 35) to (75, 50), the line 5 inside, the exit; the
// blocks from firstLine on (after the head's lines). The arc's tool centre runs radius 15 of the
// contour's 20: its feed is 100 x 15 / 20.
inline std::vector<GoldenMotion> CompensatedBandMotions(void (*place)(double u, double v, double* xyz), int arcKind,
                                                        int firstLine)
{
    struct Planar {
        int kind;
        double feed;
        double start[2], end[2], centre[2];
    };
    const Planar planar[] = {{0, 0, {0, 0}, {40, 10}, {0, 0}},     {1, 100, {40, 10}, {40, 35}, {0, 0}},
                             {1, 100, {40, 35}, {60, 35}, {0, 0}}, {arcKind, 75, {60, 35}, {75, 50}, {60, 50}},
                             {1, 100, {75, 50}, {75, 80}, {0, 0}}, {1, 100, {75, 80}, {100, 80}, {0, 0}}};
    std::vector<GoldenMotion> motions;
    for (const Planar& m : planar) {
        GoldenMotion g;
        g.line = firstLine + static_cast<int>(motions.size());
        g.kind = m.kind;
        g.feed = m.feed;
        g.tool = 0;
        place(m.start[0], m.start[1], g.start);
        place(m.end[0], m.end[1], g.end);
        if (m.kind >= 2) place(m.centre[0], m.centre[1], g.centre);
        motions.push_back(g);
    }
    for (double& a : motions[0].start) a = 0.0;  // the tool starts at the origin, in no frame
    return motions;
}

namespace places {
inline void Xy(double u, double v, double* p) { p[0] = u, p[1] = v, p[2] = 0.0; }
inline void Zx(double u, double v, double* p) { p[0] = v, p[1] = 0.0, p[2] = u; }
inline void Yz(double u, double v, double* p) { p[0] = 0.0, p[1] = u, p[2] = v; }
inline void TurnedQuarter(double u, double v, double* p) { p[0] = -v, p[1] = u, p[2] = 0.0; }  // G68 R90.
inline void MirroredAboutX50(double u, double v, double* p) { p[0] = 100.0 - u, p[1] = v, p[2] = 0.0; }
}  // namespace places

inline const std::vector<MotionProgram>& MotionPrograms()
{
    using namespace programs;
    const char* const normal = "DECIMAL POINT NORMAL";
    const char* const g54 = "MEMORY G54= (20,15,0,0,0)";
    const char* const tolerance = "R-TOLERANCE= 0.01";  // the default lets any radius pass
    const double t5 = 5.0;  // the envelope points of a quarter turn at radius 5 (tan 45 x 5)
    const double t3 = 3.0;
    static const double h = std::sqrt(200.0);  // an arc of radius 15 meets the line 5 off its centre
    static const std::string zOnly[3] = {ZOnlyBlocksProgram(10), ZOnlyBlocksProgram(11), ZOnlyBlocksProgram(12)};
    static const std::string band[6] = {CompensatedBandProgram("", 'X', 'Y'),
                                        CompensatedBandProgram("G18\n", 'Z', 'X'),
                                        CompensatedBandProgram("G19\n", 'Y', 'Z'),
                                        CompensatedBandProgram("G68 X0 Y0 R90.\n", 'X', 'Y'),
                                        CompensatedBandProgram("G51 X0 Y0 P2.\n", 'X', 'Y'),
                                        CompensatedBandProgram("G51.1 X50.\n", 'X', 'Y')};
    // Offset circles of radius 10 whose centres lie 10 apart meet sqrt 75 off the line through them.
    static const double lens = std::sqrt(75.0);
    static const std::vector<MotionProgram> list = {
        {"record marks start and end the program",
         {normal, "EOR = %"},
         nullptr,
         {},
         "G00 X77.\n%\nG90 G00 X10. Y0 Z5.\nG01 Z-1. F100.\nX20.\n%\nX99.\n",
         0,
         {{3, 0, 0, 0, {0, 0, 0}, {10, 0, 5}},
          {4, 1, 100, 0, {10, 0, 5}, {10, 0, -1}},
          {5, 1, 100, 0, {10, 0, -1}, {20, 0, -1}}}},
        {"left compensation with outer and inner corners",
         {normal},
         D1Is5,
         {},
         "G90 G00 X-10. Y10.\nG41 D1 G01 X0 Y0 F100.\nX50.\nY-30.\nX80.\nG40 X90. Y-40.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {-10, 10, 0}},
          {2, 1, 100, 0, {-10, 10, 0}, {0, 5, 0}},  // entry to the first element's compensated start
          {3, 1, 100, 0, {0, 5, 0}, {50, 5, 0}},
          {4, 1, 100, 0, {50, 5, 0}, {50 + t5, 5, 0}},  // outer corner: tangents meet at (55, 5)
          {4, 1, 100, 0, {50 + t5, 5, 0}, {55, 0, 0}},
          {4, 1, 100, 0, {55, 0, 0}, {55, -25, 0}},  // inner corner: cut at the intersection
          {5, 1, 100, 0, {55, -25, 0}, {80, -25, 0}},
          {6, 1, 100, 0, {80, -25, 0}, {90, -40, 0}}}},  // exit move of G40
        // A block read ahead by the compensation that sets a frame does not take the place of the
        // element handed out before it.
        {"mirror cancel inside a compensated contour",
         {normal},
         D1Is5,
         {},
         "G90 G00 X-10. Y10.\nG41 D1 G01 X0 Y0 F100.\nX50.\nG50.1 X0.\nY-30.\nX80.\nG40 X90. Y-40.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {-10, 10, 0}},
          {2, 1, 100, 0, {-10, 10, 0}, {0, 5, 0}},
          {3, 1, 100, 0, {0, 5, 0}, {50, 5, 0}},
          {5, 1, 100, 0, {50, 5, 0}, {50 + t5, 5, 0}},
          {5, 1, 100, 0, {50 + t5, 5, 0}, {55, 0, 0}},
          {5, 1, 100, 0, {55, 0, 0}, {55, -25, 0}},
          {6, 1, 100, 0, {55, -25, 0}, {80, -25, 0}},
          {7, 1, 100, 0, {80, -25, 0}, {90, -40, 0}}}},
        {"right compensation turns outer on left turns",
         {normal},
         D2Is3,
         {},
         "G00 X0 Y-10.\nG42 D2 G01 X0 Y0 F100.\nX40.\nY20.\nG40 X50. Y30.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {0, -10, 0}},
          {2, 1, 100, 0, {0, -10, 0}, {0, -3, 0}},
          {3, 1, 100, 0, {0, -3, 0}, {40, -3, 0}},
          {4, 1, 100, 0, {40, -3, 0}, {40 + t3, -3, 0}},
          {4, 1, 100, 0, {40 + t3, -3, 0}, {43, 0, 0}},
          {4, 1, 100, 0, {43, 0, 0}, {43, 20, 0}},
          {5, 1, 100, 0, {43, 20, 0}, {50, 30, 0}}}},
        // The clockwise arc of radius 10 about (30, 0) grows to 15 and meets the offset lines y = 5 at
        // x = 30 -+ sqrt(15 * 15 - 5 * 5).
        {"compensated arc cut at both inner corners",
         {normal},
         D1Is5,
         {},
         "G00 X0 Y-10.\nG41 D1 G01 Y0 F100.\nX20.\nG02 X40. I10.\nG01 X60.\nG40 X70.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {0, -10, 0}},
          {2, 1, 100, 0, {0, -10, 0}, {0, 5, 0}},
          {3, 1, 100, 0, {0, 5, 0}, {30 - h, 5, 0}},
          {4, 2, 100, 0, {30 - h, 5, 0}, {30 + h, 5, 0}, {30, 0, 0}},
          {5, 1, 100, 0, {30 + h, 5, 0}, {60, 5, 0}},
          {6, 1, 100, 0, {60, 5, 0}, {70, 0, 0}}}},
        {"10 Z-only blocks under compensation", {normal}, D1Is5, {}, zOnly[0].c_str(), 0, ZOnlyBlocksMotions(10)},
        {"11 Z-only blocks under compensation", {normal}, D1Is5, {}, zOnly[1].c_str(), 0, ZOnlyBlocksMotions(11)},
        {"12 Z-only blocks under compensation", {normal}, D1Is5, {}, zOnly[2].c_str(), 0, ZOnlyBlocksMotions(12)},
        {"gouging inner corner",
         {normal, "CHECK RADIUS OFFSET LIST"},
         D1Is5,
         {},
         "G00 X0 Y-10.\nG41 D1 G01 Y0 F100.\nX50.\nY3.\nG40 X60.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {0, -10, 0}},
          {2, 1, 100, 0, {0, -10, 0}, {0, 5, 0}},
          {3, 1, 100, 0, {0, 5, 0}, {50, 5, 0}},
          {4, 1, 100, 0, {50, 5, 0}, {45, 0, 0}},  // the connecting move over the gouge
          {4, 1, 100, 0, {45, 0, 0}, {45, 3, 0}},
          {5, 1, 100, 0, {45, 3, 0}, {60, 3, 0}}}},
        {"drilling and peck cycles with return levels and repeats",
         {normal},
         nullptr,
         {},
         "G90 G00 X10. Y10. Z50.\nG99 G81 X20. Y10. Z-10. R2. F100.\nX30. K2\nG98 G83 X50. Y10. Z-9. R2. Q4.\n"
         "G80\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 10, 50}},
          // G81 G99: in the plane at the old height, to R, down, back to R
          {2, 0, 100, 0, {10, 10, 50}, {20, 10, 50}},
          {2, 0, 100, 0, {20, 10, 50}, {20, 10, 2}},
          {2, 1, 100, 0, {20, 10, 2}, {20, 10, -10}},
          {2, 0, 100, 0, {20, 10, -10}, {20, 10, 2}},
          // K2: two holes 10 apart, each back to the initial level
          {3, 0, 100, 0, {20, 10, 2}, {30, 10, 2}},
          {3, 1, 100, 0, {30, 10, 2}, {30, 10, -10}},
          {3, 0, 100, 0, {30, 10, -10}, {30, 10, 50}},
          {3, 0, 100, 0, {30, 10, 50}, {40, 10, 50}},
          {3, 0, 100, 0, {40, 10, 50}, {40, 10, 2}},
          {3, 1, 100, 0, {40, 10, 2}, {40, 10, -10}},
          {3, 0, 100, 0, {40, 10, -10}, {40, 10, 50}},
          // G83 G98 Q4: pecks with full retracts to R, the last one clamped to the bottom
          {4, 0, 100, 0, {40, 10, 50}, {50, 10, 50}},
          {4, 0, 100, 0, {50, 10, 50}, {50, 10, 2}},
          {4, 1, 100, 0, {50, 10, 2}, {50, 10, -2}},
          {4, 0, 100, 0, {50, 10, -2}, {50, 10, 2}},
          {4, 0, 100, 0, {50, 10, 2}, {50, 10, -1.9}},
          {4, 1, 100, 0, {50, 10, -1.9}, {50, 10, -6}},
          {4, 0, 100, 0, {50, 10, -6}, {50, 10, 2}},
          {4, 0, 100, 0, {50, 10, 2}, {50, 10, -5.9}},
          {4, 1, 100, 0, {50, 10, -5.9}, {50, 10, -9}},
          {4, 0, 100, 0, {50, 10, -9}, {50, 10, 50}}}},
        // K2 in G91: the holes at X10 and X20; the next cycle block and the next move count from the
        // last hole, not from the first.
        {"incremental moves after repeated holes",
         {normal},
         nullptr,
         {},
         "G90 G00 X0. Y0. Z20.\nG91 G98 G81 X10. Y0. Z-10. R-15. K2 F100.\nY-10. K2\nG80\nG01 X5. F100.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {0, 0, 20}},
          {2, 0, 100, 0, {0, 0, 20}, {10, 0, 20}},
          {2, 0, 100, 0, {10, 0, 20}, {10, 0, 5}},
          {2, 1, 100, 0, {10, 0, 5}, {10, 0, -5}},
          {2, 0, 100, 0, {10, 0, -5}, {10, 0, 20}},
          {2, 0, 100, 0, {10, 0, 20}, {20, 0, 20}},
          {2, 0, 100, 0, {20, 0, 20}, {20, 0, 5}},
          {2, 1, 100, 0, {20, 0, 5}, {20, 0, -5}},
          {2, 0, 100, 0, {20, 0, -5}, {20, 0, 20}},
          {3, 0, 100, 0, {20, 0, 20}, {20, -10, 20}},  // the step of Y-10. K2 is (0, -10)
          {3, 0, 100, 0, {20, -10, 20}, {20, -10, 5}},
          {3, 1, 100, 0, {20, -10, 5}, {20, -10, -5}},
          {3, 0, 100, 0, {20, -10, -5}, {20, -10, 20}},
          {3, 0, 100, 0, {20, -10, 20}, {20, -20, 20}},
          {3, 0, 100, 0, {20, -20, 20}, {20, -20, 5}},
          {3, 1, 100, 0, {20, -20, 5}, {20, -20, -5}},
          {3, 0, 100, 0, {20, -20, -5}, {20, -20, 20}},
          {5, 1, 100, 0, {20, -20, 20}, {25, -20, 20}}}},
        {"holes beyond the look-ahead arrays",
         {normal},
         nullptr,
         {},
         "G90 G00 X0. Y0. Z10.\nG91 G81 X0.005 Z-5. R-8. K20000 F100.\nG90 G00 X50.\nM30\n",
         NC_ALARM_WORD_OUT_OF_RANGE,
         {{1, 0, 0, 0, {0, 0, 0}, {0, 0, 10}}}},
        // The mirror blocks move nothing, in linear and in arc mode: the tool goes on from where it is.
        {"mirror blocks",
         {normal},
         nullptr,
         {},
         "G00 X0. Y0. Z0.\nG51.1 X20.\nG01 X10. F100.\nG50.1 X0.\nG01 X0.\nG02 X10. R5.\nG51.1 X10.\nG50.1 X10.\n"
         "M30\n",
         0,
         {{3, 1, 100, 0, {0, 0, 0}, {30, 0, 0}},
          {5, 1, 100, 0, {30, 0, 0}, {0, 0, 0}},
          {6, 2, 100, 0, {0, 0, 0}, {10, 0, 0}, {5, 0, 0}}}},
        // After an arc, blocks that move nothing are no motion; a full circle is one.
        {"blocks without motion after an arc",
         {normal},
         nullptr,
         {},
         "G90 G00 X10. Y0. Z0.\nG02 X20. Y0. R5. F100.\nG54\nG52 X0.\nG69\nG50\nG02 I5.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 0, 0}},
          {2, 2, 100, 0, {10, 0, 0}, {20, 0, 0}, {15, 0, 0}},
          {7, 2, 100, 0, {20, 0, 0}, {20, 0, 0}, {25, 0, 0}}}},
        // Both legs of G28 and G30: the second ends at the reference point less the work offset.
        {"reference returns",
         {normal, "MEMORY G54= (20,15,0,0,0)", "MEMORY REF-PT= (100,200,300,0,0)",
          "MEMORY REF-PT2= (-100,-50,250,0,0)"},
         nullptr,
         {},
         "G90 G54 G00 X10. Y20. Z30.\nG28 Z50.\nG00 X0. Y0.\nG30 P2 X5. Y5.\nG00 Z100.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 20, 30}},
          {2, 0, 0, 0, {10, 20, 30}, {10, 20, 50}},
          {2, 0, 0, 0, {10, 20, 50}, {10, 20, 300}},
          {3, 0, 0, 0, {10, 20, 300}, {0, 0, 300}},
          {4, 0, 0, 0, {0, 0, 300}, {5, 5, 300}},
          {4, 0, 0, 0, {5, 5, 300}, {-120, -65, 300}},
          {5, 0, 0, 0, {-120, -65, 300}, {-120, -65, 100}}}},
        // G91 G28 Z0. with a length offset of 100: the intermediate point is where the tool is, the
        // reference point is reached, and the next move stays at its height.
        {"reference return with a length offset",
         {normal, "MEMORY REF-PT= (100,200,300,0,0)"},
         H1Is100,
         {},
         "G90 G00 X10. Y20. Z30.\nG43 H1 Z50.\nG91 G28 Z0.\nG90 G00 X0. Y0.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 20, 30}},
          {2, 0, 0, 0, {10, 20, 30}, {10, 20, 150}},
          {3, 0, 0, 0, {10, 20, 150}, {10, 20, 300}},
          {4, 0, 0, 0, {10, 20, 300}, {0, 0, 300}}}},
        // G92 takes its shift from where the tool stands, with a length offset of 100 on: the tool
        // stays at program Z0 plus the offset, and machine X0 Y0 is then program X-10 Y-20.
        {"coordinate setting",
         {normal},
         H1Is100,
         {},
         "G90 G00 X10. Y20. Z30.\nG43 H1 Z50.\nG92 X0. Y0. Z0.\nG01 X5. F100.\nG53 G00 X0. Y0.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 20, 30}},
          {2, 0, 0, 0, {10, 20, 30}, {10, 20, 150}},
          {4, 1, 100, 0, {0, 0, 100}, {5, 0, 100}},
          {5, 0, 100, 0, {5, 0, 100}, {-10, -20, 100}}}},
        // Blocks that move no arc after an arc given with I and J, G02 still modal: the mirror blocks
        // move nothing (the arc after them is mirrored), G92 moves nothing and the modal arc goes on
        // after it, G53 moves as a rapid in machine coordinates (also with only Z given) and the modal
        // arc comes back in the block after it, as G01 does after a G53 in G01.
        {"mirror blocks after an I/J arc",
         {normal, tolerance},
         nullptr,
         {},
         "G90 G00 X10. Y0 Z0\nG02 X20. I5. F100.\nG51.1 X0\nG01 X30.\nG02 X20. I-5.\nG50.1 X0\nG01 X30.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 0, 0}},
          {2, 2, 100, 0, {10, 0, 0}, {20, 0, 0}, {15, 0, 0}},
          {4, 1, 100, 0, {20, 0, 0}, {-30, 0, 0}},
          {5, 3, 100, 0, {-30, 0, 0}, {-20, 0, 0}, {-25, 0, 0}},
          {7, 1, 100, 0, {-20, 0, 0}, {30, 0, 0}}}},
        {"coordinate setting after an I/J arc",
         {normal, tolerance},
         nullptr,
         {},
         "G90 G00 X10. Y0 Z0\nG02 X20. I5. F100.\nG92 X0 Y0\nX10. I5.\nG01 X15.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 0, 0}},
          {2, 2, 100, 0, {10, 0, 0}, {20, 0, 0}, {15, 0, 0}},
          {4, 2, 100, 0, {0, 0, 0}, {10, 0, 0}, {5, 0, 0}},
          {5, 1, 100, 0, {10, 0, 0}, {15, 0, 0}}}},
        {"machine coordinate blocks after an I/J arc",
         {normal, g54, tolerance},
         nullptr,
         {},
         "G90 G54 G00 X10. Y0 Z0\nG02 X20. I5. F100.\nG53 G90 Z50.\nG53 X0\nX-10. I5.\nG01 X0\nG53 Z60.\nX5.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 0, 0}},
          {2, 2, 100, 0, {10, 0, 0}, {20, 0, 0}, {15, 0, 0}},
          {3, 0, 100, 0, {20, 0, 0}, {20, 0, 50}},
          {4, 0, 100, 0, {20, 0, 50}, {-20, 0, 50}},
          {5, 2, 100, 0, {-20, 0, 50}, {-10, 0, 50}, {-15, 0, 50}},
          {6, 1, 100, 0, {-10, 0, 50}, {0, 0, 50}},
          {7, 0, 100, 0, {0, 0, 50}, {0, 0, 60}},
          {8, 1, 100, 0, {0, 0, 60}, {5, 0, 60}}}},
        // A plane code written last in a block with axis words: the block still moves the tool.
        {"plane codes written last",
         {normal},
         nullptr,
         {},
         "G90 G01 G17 X5. F100.\nG18\nG17 Y5.\nM30\n",
         0,
         {{1, 1, 100, 0, {0, 0, 0}, {5, 0, 0}}, {3, 1, 100, 0, {5, 0, 0}, {5, 5, 0}}}},
        {"sub-programs in memory and in files",
         {normal, "RUN TYPE MEMORY"},
         nullptr,
         {{"O0012", "G01 Z5.\nM99\n"}},
         "G90 G00 X0 Y0 Z10.\nM98 P100\nG00 X5.\nM198 P12\nM30\nO100\nG01 X10. F100.\nY10.\nM99\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {0, 0, 10}},
          {7, 1, 100, 0, {0, 0, 10}, {10, 0, 10}},
          {8, 1, 100, 0, {10, 0, 10}, {10, 10, 10}},
          {3, 0, 100, 0, {10, 10, 10}, {5, 10, 10}},
          {1, 1, 100, 0, {5, 10, 10}, {5, 10, 5}}}},
        // The program end written M2 still leaves the sub-programs after it indexed.
        {"program end M2 before the sub-programs",
         {normal, "RUN TYPE MEMORY"},
         nullptr,
         {},
         "G90 G00 X0. Y0. Z10.\nM98 P100\nM2\nO100\nG01 X10. F100.\nM99\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {0, 0, 10}}, {5, 1, 100, 0, {0, 0, 10}, {10, 0, 10}}}},
        {"record mark inside a sub-program",
         {normal, "RUN TYPE MEMORY", "EOR = %"},
         nullptr,
         {},
         "%\nG00 X1.\nM98 P100\nG00 X5.\nM30\nO100\n%\nG01 X3. F100.\nM99\n",
         0,
         {{2, 0, 0, 0, {0, 0, 0}, {1, 0, 0}},
          {8, 1, 100, 0, {1, 0, 0}, {3, 0, 0}},
          {4, 0, 100, 0, {3, 0, 0}, {5, 0, 0}}}},
        {"missing sub-program file",
         {normal},
         nullptr,
         {},
         "G00 X1.\nM198 P12\nG00 X5.\n",
         NC_ALARM_SUBPROGRAM_NOT_FOUND,
         {{1, 0, 0, 0, {0, 0, 0}, {1, 0, 0}}}},
        // M98 P calls a sub-program in the program itself, which only a run from memory has.
        {"sub-program call without the program in memory",
         {normal},
         nullptr,
         {},
         "G00 X1.\nM98 P100\nG00 X5.\nM30\nO100\nG01 X3. F100.\nM99\n",
         NC_ALARM_SUBPROGRAM_NOT_FOUND,
         {{1, 0, 0, 0, {0, 0, 0}, {1, 0, 0}}}},
        // The route goes to the tool change position less the G54 offset, Z first, then X and Y; the
        // next block moves on from there.
        {"tool change route",
         {normal, g54},
         DirectChangeFromTool1,
         {},
         "G90 G54 G00 X50. Y40. Z10.\nT2 M6\nG01 X0. F100.\nM30\n",
         0,
         {{1, 0, 0, 1, {0, 0, 0}, {50, 40, 10}},
          {2, 0, 0, 1, {50, 40, 10}, {50, 40, 300}},
          {2, 0, 0, 1, {50, 40, 300}, {-20, -15, 300}},
          {3, 1, 100, 1, {-20, -15, 300}, {0, -15, 300}}}},
        // Already at the change height: the Z step moves nothing and is no motion.
        {"tool change route from the change height",
         {normal, g54},
         DirectChangeFromTool1,
         {},
         "G90 G54 G00 X50. Y40. Z300.\nT2 M6\nG01 X0. F100.\nM30\n",
         0,
         {{1, 0, 0, 1, {0, 0, 0}, {50, 40, 300}},
          {2, 0, 0, 1, {50, 40, 300}, {-20, -15, 300}},
          {3, 1, 100, 1, {-20, -15, 300}, {0, -15, 300}}}},
        // With a length offset of 100 the route starts where the tool is, and the offset is off after it.
        {"tool change route with a length offset",
         {normal, g54},
         DirectChangeWithH1Is100,
         {},
         "G90 G54 G00 X50. Y40. Z10.\nG43 H1 Z10.\nT2 M6\nG01 X0. F100.\nM30\n",
         0,
         {{1, 0, 0, 1, {0, 0, 0}, {50, 40, 10}},
          {2, 0, 0, 1, {50, 40, 10}, {50, 40, 110}},
          {3, 0, 0, 1, {50, 40, 110}, {50, 40, 300}},
          {3, 0, 0, 1, {50, 40, 300}, {-20, -15, 300}},
          {4, 1, 100, 1, {-20, -15, 300}, {0, -15, 300}}}},
        {"tool change to the tool in the spindle",
         {normal, g54},
         DirectChangeFromTool2,
         {},
         "G90 G54 G00 X50. Y40. Z10.\nT2 M6\nG01 X0. F100.\nM30\n",
         0,
         {{1, 0, 0, 2, {0, 0, 0}, {50, 40, 10}}, {3, 1, 100, 2, {50, 40, 10}, {0, 40, 10}}}},
        // A T word alone only selects the tool; M6 changes it.
        {"tool change route at M6",
         {normal, g54},
         WaitChangeFromTool3,
         {},
         "G90 G54 G00 X50. Y40. Z10.\nT5\nG01 X0. F100.\nT5 M6\nG01 Y0.\nM30\n",
         0,
         {{1, 0, 0, 3, {0, 0, 0}, {50, 40, 10}},
          {3, 1, 100, 3, {50, 40, 10}, {0, 40, 10}},
          {4, 0, 100, 3, {0, 40, 10}, {0, 40, 300}},
          {4, 0, 100, 3, {0, 40, 300}, {-20, -15, 300}},
          {5, 1, 100, 3, {-20, -15, 300}, {-20, 0, 300}}}},
        {"rapids at equal speed",
         {normal},
         EqualSpeedRapids,
         {},
         "G00 X10. Y5. Z2.\nG00 X20. Y15. Z2.\nG01 X30.\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {2, 2, 2}},
          {1, 0, 0, 0, {2, 2, 2}, {5, 5, 2}},
          {1, 0, 0, 0, {5, 5, 2}, {10, 5, 2}},
          {2, 0, 0, 0, {10, 5, 2}, {20, 15, 2}},  // two axes, equal distances: one move
          {3, 1, 0, 0, {20, 15, 2}, {30, 15, 2}}}},
        {"accelerated rapids", {normal}, AcceleratedRapids, {}, "G00 X10. Y5.\n", 0, {}},
        {"accelerated rapids without a move pitch",
         {normal},
         AcceleratedRapidsWithoutPitch,
         {},
         "G00 X10. Y5.\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 5, 0}}}},
        {"accelerated rapids of equal axes",
         {normal},
         AcceleratedRapidsOfEqualAxes,
         {},
         "G00 X10. Y10.\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {10, 10, 0}}}},
        // Compensated arcs: every element handed out on the path of the tool centre.
        {"compensated arc between tangent lines",
         {normal},
         D1Is5,
         {},
         band[0].c_str(),
         0,
         CompensatedBandMotions(places::Xy, 3, 1)},
        {"compensated arc in the ZX plane",
         {normal},
         D1Is5,
         {},
         band[1].c_str(),
         0,
         CompensatedBandMotions(places::Zx, 3, 2)},
        {"compensated arc in the YZ plane",
         {normal},
         D1Is5,
         {},
         band[2].c_str(),
         0,
         CompensatedBandMotions(places::Yz, 3, 2)},
        {"compensated arc under rotation",
         {normal},
         D1Is5,
         {},
         band[3].c_str(),
         0,
         CompensatedBandMotions(places::TurnedQuarter, 3, 2)},
        // Scaled by 2 about the origin: the arc of radius 40 about (120, 100), the tool 5 inside it.
        {"compensated arc under scaling",
         {normal},
         D1Is5,
         {},
         band[4].c_str(),
         0,
         {{2, 0, 0, 0, {0, 0, 0}, {80, 20, 0}},
          {3, 1, 100, 0, {80, 20, 0}, {80, 65, 0}},
          {4, 1, 100, 0, {80, 65, 0}, {120, 65, 0}},
          {5, 3, 87.5, 0, {120, 65, 0}, {155, 100, 0}, {120, 100, 0}},
          {6, 1, 100, 0, {155, 100, 0}, {155, 160, 0}},
          {7, 1, 100, 0, {155, 160, 0}, {200, 160, 0}}}},
        // Mirrored about X50: the same path reflected, its arc clockwise.
        {"compensated arc under mirror",
         {normal},
         D1Is5,
         {},
         band[5].c_str(),
         0,
         CompensatedBandMotions(places::MirroredAboutX50, 2, 2)},
        // The bore: a full circle of radius 20 about (75, 50) with the tool inside at radius 15.
        {"compensated full circle",
         {normal},
         D1Is5,
         {},
         "G00 X75. Y50.\nG41 D1 G01 X75. Y30. F100.\nG03 J20.\nG40 G01 X75. Y50.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {75, 50, 0}},
          {2, 1, 100, 0, {75, 50, 0}, {75, 35, 0}},
          {3, 3, 75, 0, {75, 35, 0}, {75, 35, 0}, {75, 50, 0}},
          {4, 1, 100, 0, {75, 35, 0}, {75, 50, 0}}}},
        // G42 outside a G03 of radius 10 (radius 15) and inside the tangent G02 after it (radius 5).
        {"compensated arcs of both senses on the right",
         {normal},
         D1Is5,
         {},
         "G00 X0 Y-10.\nG42 D1 G01 X0 Y0 F100.\nG03 X20. Y0 R10.\nG02 X40. Y0 R10.\nG40 G01 X50. Y-10.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {0, -10, 0}},
          {2, 1, 100, 0, {0, -10, 0}, {-5, 0, 0}},
          {3, 3, 100, 0, {-5, 0, 0}, {25, 0, 0}, {10, 0, 0}},
          {4, 2, 50, 0, {25, 0, 0}, {35, 0, 0}, {30, 0, 0}},
          {5, 1, 100, 0, {35, 0, 0}, {50, -10, 0}}}},
        // The line turns down into the arc: an outer corner about (20, 0) from (20, 5) to the arc's
        // compensated start (25, 0), the tangents meeting at (25, 5); the arc runs at radius 5.
        {"outer corner before a compensated arc",
         {normal},
         D1Is5,
         {},
         "G00 X-10. Y10.\nG41 D1 G01 X0 Y0 F100.\nX20.\nG03 X40. Y0 R10.\nG40 G01 X50.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {-10, 10, 0}},
          {2, 1, 100, 0, {-10, 10, 0}, {0, 5, 0}},
          {3, 1, 100, 0, {0, 5, 0}, {20, 5, 0}},
          {4, 1, 100, 0, {20, 5, 0}, {25, 5, 0}},
          {4, 1, 100, 0, {25, 5, 0}, {25, 0, 0}},
          {4, 3, 50, 0, {25, 0, 0}, {35, 0, 0}, {30, 0, 0}},
          {5, 1, 100, 0, {35, 0, 0}, {50, 0, 0}}}},
        // Start-up on an arc (from radius 20 at its start to 15 at its end) and cancel on an arc (from
        // 15 to 20): each a spiral between the programmed and the compensated point.
        {"compensation started and cancelled on arcs",
         {normal},
         D1Is5,
         {},
         "G00 X20. Y-20.\nG41 D1 G03 X40. Y0 R20. F100.\nG01 Y20.\nG40 G03 X20. Y40. R20.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {20, -20, 0}},
          {2, 3, 100, 0, {20, -20, 0}, {35, 0, 0}, {20, 0, 0}},
          {3, 1, 100, 0, {35, 0, 0}, {35, 20, 0}},
          {4, 3, 75, 0, {35, 20, 0}, {20, 40, 0}, {20, 20, 0}}}},
        // A lens of two G03 of radius 13 about (25, 30) and (35, 30) with D2 = 3: the offset circles of
        // radius 10 meet at (30, 30 -+ sqrt 75); the corner at (30, 42) takes the upper point.
        {"lens pocket",
         {normal},
         D2Is3,
         {},
         "G00 X30. Y30.\nG41 D2 G01 X30. Y18. F100.\nG03 X30. Y42. I-5. J12.\nG03 X30. Y18. I5. J-12.\n"
         "G40 G01 X30. Y30.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {30, 30, 0}},
          {2, 1, 100, 0, {30, 30, 0}, {30 - 15.0 / 13.0, 18 + 36.0 / 13.0, 0}},
          {3, 3, 1000.0 / 13, 0, {30 - 15.0 / 13.0, 18 + 36.0 / 13.0, 0}, {30, 30 + lens, 0}, {25, 30, 0}},
          {4, 3, 1000.0 / 13, 0, {30, 30 + lens, 0}, {30 + 15.0 / 13.0, 18 + 36.0 / 13.0, 0}, {35, 30, 0}},
          {5, 1, 100, 0, {30 + 15.0 / 13.0, 18 + 36.0 / 13.0, 0}, {30, 30, 0}}}},
        // A D of a line and a semicircle of radius 20 about (30, 10), started in the line's middle: the
        // offset line y = 15 meets the offset circle of radius 15 at x = 30 -+ sqrt 200; the corner at
        // (50, 10) takes the right one, the corner at (10, 10) the left one (the right one lies beyond
        // the line's end).
        {"D-shaped pocket",
         {normal},
         D1Is5,
         {},
         "G00 X30. Y20.\nG41 D1 G01 X30. Y10. F100.\nX50.\nG03 X10. Y10. R20.\nG01 X30.\nG40 G01 X30. Y20.\nM30\n",
         0,
         {{1, 0, 0, 0, {0, 0, 0}, {30, 20, 0}},
          {2, 1, 100, 0, {30, 20, 0}, {30, 15, 0}},
          {3, 1, 100, 0, {30, 15, 0}, {30 + h, 15, 0}},
          {4, 3, 75, 0, {30 + h, 15, 0}, {30 - h, 15, 0}, {30, 10, 0}},
          {5, 1, 100, 0, {30 - h, 15, 0}, {30, 15, 0}},
          {6, 1, 100, 0, {30, 15, 0}, {30, 20, 0}}}},
    };
    return list;
}

inline const MotionProgram& FindMotionProgram(const char* name)
{
    for (const MotionProgram& p : MotionPrograms()) {
        if (std::strcmp(p.name, name) == 0) return p;
    }
    ADD_FAILURE() << "no motion program " << name;
    return MotionPrograms().front();
}

// The controller lines and settings of p, its sub-program files written into folder, and p's text as
// the main program, indexed (from memory), reset and open. 1 when it opened.
inline int StartMotionProgram(const TempWorkFolder& folder, const MotionProgram& p)
{
    ResetWithController(p.controller.data(), static_cast<int>(p.controller.size()));
    if (p.setUp != nullptr) p.setUp();
    for (const auto& file : p.files) WriteText(folder.File(file.first), file.second);
    return StartProgram(folder, "P.NC", p.text);
}

// Every move FetchNcMotion hands out until the run ends (bounded); the last record in *end.
inline std::vector<NcMotion> RecordMotions(NcMotion* end = nullptr)
{
    std::vector<NcMotion> motions;
    NcMotion motion = {};
    for (int k = 0; k < 100000 && !motion.last; ++k) {
        if (FetchNcMotion(&motion)) motions.push_back(motion);
    }
    if (end != nullptr) *end = motion;
    return motions;
}

}  // namespace motion_test
