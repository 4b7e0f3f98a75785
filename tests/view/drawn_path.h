// The tool path as drawn against the positions a run cut: the line strips of a path list (vertices in
// scene units) and the comparison of the two paths, for the tests that draw a program's path and run it.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/simulation_thread.h"
#include "tests/view/gl_recorder.h"

// One line strip of a path list: its vertices (scene units) and whether the stipple was on.
struct Strip {
    std::vector<std::vector<double>> vertices;
    int stippled = 0;
    std::vector<double> colour;
};

// The strips of a path list from its GL calls in their order (begin, end, vertex, color and the line
// stipple switched on and off, as the recorder of tests/view/gl_recorder.h names them).
inline std::vector<Strip> StripsOfCalls(const std::vector<GlCall>& calls)
{
    std::vector<Strip> strips;
    int stipple = 0, inStrip = 0;
    for (const GlCall& call : calls) {
        if (call.name == "enable" && call.values[0] == UI_GL_LINE_STIPPLE) stipple = 1;
        if (call.name == "disable" && call.values[0] == UI_GL_LINE_STIPPLE) stipple = 0;
        if (call.name == "begin") {
            inStrip = call.values[0] == UI_GL_LINE_STRIP;
            if (inStrip) {
                strips.push_back(Strip{});
                strips.back().stippled = stipple;
            }
        }
        if (call.name == "end") inStrip = 0;
        if (inStrip && call.name == "vertex") strips.back().vertices.push_back(call.values);
        if (inStrip && call.name == "color") strips.back().colour = call.values;
    }
    return strips;
}

// The distance of p from the segment a-b (mm).
inline double DistanceFromSegment(const double* p, const double* a, const double* b)
{
    double ab[3], ap[3], length2 = 0.0, t = 0.0;
    for (int k = 0; k < 3; ++k) {
        ab[k] = b[k] - a[k];
        ap[k] = p[k] - a[k];
        length2 += ab[k] * ab[k];
        t += ab[k] * ap[k];
    }
    t = length2 > 0.0 ? std::fmax(0.0, std::fmin(1.0, t / length2)) : 0.0;
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += (ap[k] - t * ab[k]) * (ap[k] - t * ab[k]);
    return std::sqrt(d2);
}

// The drawn path (vertices in scene units of sceneScale) against the run's positions: every vertex after
// a strip's first is a position the run cut, in the run's order; no move's last position is left out,
// and every position left out lies on the segment drawn across it.
inline void ExpectDrawnPathIsCutPath(const std::vector<Strip>& strips, const std::vector<RunCutStep>& steps,
                                     double sceneScale)
{
    ASSERT_FALSE(strips.empty());
    ASSERT_FALSE(steps.empty());
    const double tolerance = 1e-9;
    size_t next = 0, drawn = 0;
    for (size_t i = 0; i < strips.size(); ++i) {
        const Strip& strip = strips[i];
        double from[3];
        for (int k = 0; k < 3; ++k) from[k] = strip.vertices[0][size_t(k)] * sceneScale;
        for (size_t v = 1; v < strip.vertices.size(); ++v) {
            double to[3];
            for (int k = 0; k < 3; ++k) to[k] = strip.vertices[v][size_t(k)] * sceneScale;
            const size_t first = next;
            while (next < steps.size()) {
                const double* tip = steps[next].tip;
                if (std::fabs(tip[0] - to[0]) <= tolerance && std::fabs(tip[1] - to[1]) <= tolerance &&
                    std::fabs(tip[2] - to[2]) <= tolerance) {
                    break;
                }
                ++next;
            }
            ASSERT_LT(next, steps.size()) << "strip " << i << " vertex " << v << " at " << to[0] << ", " << to[1]
                                          << ", " << to[2] << " is no position the run cut after position " << first;
            for (size_t s = first; s < next; ++s) {
                ASSERT_LT(steps[s].subStep, steps[s].subStepCount) << "the end of a move is not drawn: position " << s;
                ASSERT_LE(DistanceFromSegment(steps[s].tip, from, to), 1e-9) << "position " << s << " is off the path";
            }
            for (int k = 0; k < 3; ++k) from[k] = to[k];
            ++next;
            ++drawn;
        }
    }
    for (size_t s = next; s < steps.size(); ++s) {
        ASSERT_LT(steps[s].subStep, steps[s].subStepCount) << "the end of a move is not drawn: position " << s;
    }
    EXPECT_GT(drawn, 0u);
}
