// The motion record alone is the tool's path: every program of the motion tests run through a reader
// that reads nothing but FetchNcMotion gives the moves the simulation thread makes of it, each with
// its kind and its end, and every sub-step of the simulation lies on the move the record hands out
// (on the segment, or on the arc about the record's centre), in order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/nc_alarm_record.h"
#include "nc/stop_blocks.h"
#include "platform/os/clock.h"
#include "platform/os/thread.h"
#include "platform/ui/shell_services.h"
#include "simulation/simulation_thread.h"
#include "tests/nc/motion_programs.h"

using namespace motion_test;

namespace {

// One sub-step of the simulation: the move's kind, the sub-step within it and the control point.
struct PathStep {
    int kind;
    int subStep;
    int subStepCount;
    double point[3];
};
std::vector<PathStep> g_Path;  // written on the simulation thread, read after it was joined

void RecordPathStep(const RunCutStep* step)
{
    g_Path.push_back({step->motionKind,
                      step->subStep,
                      step->subStepCount,
                      {g_ControlPoint.axis[0], g_ControlPoint.axis[1], g_ControlPoint.axis[2]}});
}

// Runs the program in g_NcFilePath on the simulation thread in real-cutting mode, releasing every
// display wait as the frame's run poll would.
void RunSimulation()
{
    g_Path.clear();
    g_RunCutStepHook = RecordPathStep;
    StoreRunFlag(g_RunMode, 1);
    StoreRunFlag(g_StopMode, 0);
    g_SilentMode = 1;
    ThreadHandle thread = StartSimulationThread();
    ASSERT_NE(thread, nullptr);
    int exitCode = kThreadStillActive;
    while (GetThreadExitCode(thread, &exitCode) && exitCode == kThreadStillActive) {
        if (LoadRunFlag(g_StepDisplayWait)) StoreRunFlag(g_StepDisplayWait, 0);
        if (LoadRunFlag(g_RunWaitingForGo)) StoreRunFlag(g_RunWaitingForGo, 0);
        SleepMs(1);
    }
    JoinThread(thread, &exitCode);
    g_RunCutStepHook = nullptr;
    StoreRunFlag(g_RunMode, 0);
    g_SilentMode = 0;
}

// The plane axes of a plane code.
void PlaneAxes(int plane, int* first, int* second)
{
    const int p = plane < 0 ? -plane : plane;
    *first = p == 18 ? 2 : p == 19 ? 1 : 0;
    *second = p == 18 ? 0 : p == 19 ? 2 : 1;
}

double PlaneDistance(const double* a, const double* b, int first, int second)
{
    return std::hypot(a[first] - b[first], a[second] - b[second]);
}

// Every sub-step of a straight move lies on the record's segment, in order, the last at its end.
void ExpectStepsOnSegment(const NcMotion& m, const PathStep* steps, int n)
{
    double d[3], length2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        d[a] = m.end[a] - m.start[a];
        length2 += d[a] * d[a];
    }
    double last = 0.0;
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("sub-step " + std::to_string(k + 1) + " of " + std::to_string(n));
        const double* p = steps[k].point;
        double s = 0.0;
        for (int a = 0; a < 3; ++a) s += (p[a] - m.start[a]) * d[a];
        s = length2 > 0.0 ? s / length2 : 1.0;
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(m.start[a] + s * d[a], p[a], 1e-9) << "off the segment, axis " << a;
        EXPECT_GE(s, last - 1e-12) << "back along the segment";
        EXPECT_LE(s, 1.0 + 1e-12);
        last = s;
    }
}

// Every sub-step of an arc lies on the record's element: about its centre, from its start to its end
// in its sense, the distance from the centre and the height along the normal going from the start's
// to the end's in proportion to the angle turned (a circle when they are equal). The angle each
// sub-step turns on lies between 0 and a half turn; the whole turn is at most one full turn.
void ExpectStepsOnArc(const NcMotion& m, const PathStep* steps, int n)
{
    int a1 = 0, a2 = 1;
    PlaneAxes(m.plane, &a1, &a2);
    const int an = 3 - a1 - a2;
    const double sense = m.kind == 3 ? 1.0 : -1.0;  // counter-clockwise turns positive
    const double* c = m.centre;
    const double rs = PlaneDistance(m.start, c, a1, a2), re = PlaneDistance(m.end, c, a1, a2);
    ASSERT_GE(n, 4) << "too few sub-steps to follow the arc";
    std::vector<double> turned(size_t(n) + 1, 0.0);
    double previous[2] = {m.start[a1] - c[a1], m.start[a2] - c[a2]};
    for (int k = 0; k < n; ++k) {
        const double* p = steps[k].point;
        const double x = p[a1] - c[a1], y = p[a2] - c[a2];
        const double step = sense * std::atan2(previous[0] * y - previous[1] * x, previous[0] * x + previous[1] * y);
        EXPECT_GT(step, 0.0) << "sub-step " << k + 1 << " does not go on along the arc";
        EXPECT_LT(step, M_PI);
        turned[size_t(k) + 1] = turned[size_t(k)] + step;
        previous[0] = x;
        previous[1] = y;
    }
    const double sweep = turned[size_t(n)];
    EXPECT_LE(sweep, 2.0 * M_PI + 1e-9);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("sub-step " + std::to_string(k + 1) + " of " + std::to_string(n));
        const double f = turned[size_t(k) + 1] / sweep;
        EXPECT_NEAR(rs + f * (re - rs), PlaneDistance(steps[k].point, c, a1, a2), 1e-9) << "off the arc";
        EXPECT_NEAR(m.start[an] + f * (m.end[an] - m.start[an]), steps[k].point[an], 1e-9) << "off the helix";
    }
}

using MotionRecordTest = ProgramTest;

// Every sub-step the simulation thread makes, inside arcs too, lies on the move the record hands out.
TEST_F(MotionRecordTest, TheSimulationFollowsTheRecordedPath)
{
    const double pitch = g_MovePitch;
    for (const MotionProgram& p : MotionPrograms()) {
        SCOPED_TRACE(p.name);
        TempWorkFolder own;  // the files of one program are not there for the next
        KeptMotionSettings kept;
        g_MovePitch = 1.0;  // arcs in many sub-steps (the programs that plan rapids set their own)
        ASSERT_TRUE(StartMotionProgram(own, p));
        const std::vector<NcMotion> record = RecordMotions();
        const int alarm = g_NcAlarmCode;
        CloseAlarmFile();  // a program's list goes with its folder
        CloseProgram();

        ASSERT_TRUE(StartMotionProgram(own, p));
        CloseProgram();
        RunSimulation();
        CloseAlarmFile();
        EXPECT_EQ(alarm, g_NcAlarmCode);

        std::vector<size_t> moveStarts;  // index in g_Path of each move's first sub-step
        for (size_t k = 0; k < g_Path.size(); ++k) {
            if (g_Path[k].subStep == 1) moveStarts.push_back(k);
        }
        ASSERT_EQ(record.size(), moveStarts.size());
        for (size_t i = 0; i < record.size(); ++i) {
            SCOPED_TRACE("move " + std::to_string(i + 1));
            const PathStep& first = g_Path[moveStarts[i]];
            const int n = first.subStepCount;
            ASSERT_LE(moveStarts[i] + size_t(n), g_Path.size());
            const PathStep& last = g_Path[moveStarts[i] + size_t(n) - 1];
            EXPECT_EQ(record[i].kind, first.kind);
            ASSERT_EQ(last.subStep, n);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(record[i].end[a], last.point[a], 1e-9) << a;
            if (record[i].kind == 2 || record[i].kind == 3) {
                ExpectStepsOnArc(record[i], &first, n);
            } else {
                ExpectStepsOnSegment(record[i], &first, n);
            }
        }
    }
    g_MovePitch = pitch;
}

}  // namespace
