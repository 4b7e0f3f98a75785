// Programs cut through the real program's batch run, each a case of a table: the demo set (its tool
// table and its 100 x 80 x 25 box) with the controller and machine definitions a case needs, the run's
// exit code, macro log, "alarm.txt" and console, and the top of the saved work where the program cuts.
#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "simulation/checks/alarms.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/work_top.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace program_cases {

inline const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

// The top of the material expected at machine (x, y).
struct Probe {
    double x, y, top;
};

// A program for the demo set: the controller and machine definitions written in place of the demo's
// (empty keeps the demo's), the program's file name and text, and the probes of the saved work.
struct BatchCase {
    std::string name;
    std::string controller;
    std::string machine;
    std::string file;
    std::string program;
    std::vector<Probe> probes;
};

// What a batch run left: its exit code, the macro log, "alarm.txt" (empty when none) and the console.
struct BatchRun {
    int exitCode = -2;
    std::string log;
    std::string alarms;
    std::string console;
};

// Runs the case in folder with "-X6" on the demo's 100 x 80 x 25 box, saving the work as "cut.dme".
inline BatchRun RunCase(const ScopedTempFolder& folder, const BatchCase& c)
{
    WriteText(folder.File("demo.ttl"), ReadText(kDemoFolder + "demo.ttl"));
    WriteText(folder.File("qumbra.ini"), ReadText(kDemoFolder + "qumbra.ini"));
    WriteText(folder.File("fanuc_demo.ctl"),
              c.controller.empty() ? ReadText(kDemoFolder + "fanuc_demo.ctl") : c.controller);
    WriteText(folder.File("vmc3.mtl"), c.machine.empty() ? ReadText(kDemoFolder + "vmc3.mtl") : c.machine);
    WriteText(folder.File(c.file), c.program);
    const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY +
                                " -Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ocut.dme '" + c.file +
                                "' > console.txt 2>&1";
    BatchRun run;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.log = ReadText(folder.File("qumbra.log"));
    run.console = ReadText(folder.File("console.txt"));
    if (DoesFileExist(folder.File("alarm.txt").c_str())) run.alarms = ReadText(folder.File("alarm.txt"));
    return run;
}

// Runs the case: it exits 0 with no alarm record and its work cut as its probes say. Returns the run.
inline BatchRun ExpectCleanRun(const BatchCase& c)
{
    SCOPED_TRACE(c.name);
    ScopedTempFolder folder{"qumbra_valid_"};
    const BatchRun run = RunCase(folder, c);
    EXPECT_EQ(0, run.exitCode) << run.console << run.log;
    EXPECT_NE(run.log.find(folder.File(c.file)), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(" - "), std::string::npos) << run.log;  // no alarm record
    WorkModel work{};
    if (LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr) != 1) {
        ADD_FAILURE() << "no saved work";
        return run;
    }
    for (const Probe& p : c.probes) EXPECT_NEAR(TopAt(work, p.x, p.y), p.top, 1e-9) << "at " << p.x << ", " << p.y;
    DestroyWorkModel(&work);
    return run;
}

inline void ExpectCleanRuns(const std::vector<BatchCase>& cases)
{
    for (const BatchCase& c : cases) ExpectCleanRun(c);
}

// The text of NC alarm code (1 to 13) in either language, as the macro log records it.
inline int LogHoldsNcAlarm(const std::string& log, int code)
{
    char english[ALARM_TEXT_SIZE], japanese[ALARM_TEXT_SIZE];
    if (!FormatAlarmTexts(100 + code, english, japanese)) return 0;
    return log.find(english) != std::string::npos || log.find(japanese) != std::string::npos;
}

// A HEIDENHAIN control whose datum (the external offset) lies at machine X 50, Y 40 on the top face.
inline const char* const kHeidenhain =
    "NAME(MAX20)= HEIDENHAIN DEMO\nPRODUCT= HEIDENHAIN\nUNIT= 1/1000\nINITIAL PLANE= XY\n"
    "R-TOLERANCE= 0.01\nCHECK F0= YES\nMEMORY EXOFS= (50,40,0,0,0)\n";

inline const char* const kSiemens =
    "NAME(MAX20)= SIEMENS DEMO\nPRODUCT= SIEMENS\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\n"
    "INITIAL PLANE= XY\nMEMORY G54= (20,15,0,0,0)\n";

}  // namespace program_cases
