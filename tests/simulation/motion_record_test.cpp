// The motion record alone is the tool's path: every program of the motion tests run through a reader
// that reads nothing but FetchNcMotion gives the moves the simulation thread makes of it, each with
// its kind, its end and its start (as the simulation's first sub-step of the move shows it).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"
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

// The simulation's first sub-step of a move from the record: a straight move's first step of n, or
// on an arc a point at the first step's radius from the centre.
void ExpectFirstStep(const NcMotion& m, const PathStep& first)
{
    const double n = first.subStepCount;
    const int arc = m.kind == 2 || m.kind == 3;
    if (!arc) {
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(m.start[a] + (m.end[a] - m.start[a]) / n, first.point[a], 1e-9) << a;
        return;
    }
    int a1 = 0, a2 = 1;
    PlaneAxes(m.plane, &a1, &a2);
    const double rs = PlaneDistance(m.start, m.centre, a1, a2), re = PlaneDistance(m.end, m.centre, a1, a2);
    EXPECT_NEAR(rs + (re - rs) / n, PlaneDistance(first.point, m.centre, a1, a2), 1e-9);
}

using MotionRecordTest = ProgramTest;

TEST_F(MotionRecordTest, TheRecordAloneGivesTheSimulationsPath)
{
    const double pitch = g_MovePitch;
    for (const MotionProgram& p : MotionPrograms()) {
        SCOPED_TRACE(p.name);
        TempWorkFolder own;  // the files of one program are not there for the next
        KeptMotionSettings kept;
        g_MovePitch = 50.0;  // a few sub-steps per move (the programs that plan rapids set their own)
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
            const PathStep& last = g_Path[moveStarts[i] + size_t(first.subStepCount) - 1];
            EXPECT_EQ(record[i].kind, first.kind);
            ASSERT_EQ(last.subStep, last.subStepCount);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(record[i].end[a], last.point[a], 1e-9) << a;
            if (first.subStepCount > 1) ExpectFirstStep(record[i], first);
        }
    }
    g_MovePitch = pitch;
}

}  // namespace
