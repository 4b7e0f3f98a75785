// The program's batch runs end to end, as a script meets them: "qumbra -X6" with the demo definitions
// cuts without a window, records the run in the macro log "qumbra.log" (one record per line, its
// alarms as "(NC line) - text") and saves the cut work (-O). The exit code tells a clean run (0) from
// one with alarms (1) and one whose step could not be done (2); every failure is a record naming its
// file, and nothing is saved over an existing file then.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/app/batch_run_support.h"
#include "tests/scoped_temp_folder.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "tests/work_model/files/work_file_test_support.h"
#include "tests/test_files.h"
#include "tests/work_top.h"
#include "work_model/work_creation.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

using namespace batch_run_support;

TEST_F(BatchRun, CutsTheDemoPocketLogsTheRunAndSavesTheWork)
{
    ASSERT_EQ(Run("-X6 " + std::string(kBox) + " -Ocut.dme pocket.nc"), 0) << ReadText(folder.File("run.txt"));
    const std::string log = ReadText(folder.File("qumbra.log"));
    ExpectOneRecordPerLine(log);
    EXPECT_NE(log.find("\xEF\xBC\x9A" + folder.File("pocket.nc") + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(" - "), std::string::npos) << log;

    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr), 1);
    EXPECT_EQ(work.nodeCountX, 201);
    EXPECT_EQ(work.nodeCountY, 161);
    // Program point (x, y) lies at machine (x + 20, y + 15) (G54).
    struct Probe {
        double x, y, top;
    } probes[] = {
        {30, 25, -6.0},    // pocket centre: floor
        {10.5, 25, -6.0},  // just inside the left wall: cut by the finishing pass only
        {8, 25, 0.0},      // beyond the wall
        {11, 11, 0.0},     // in the corner left by the R8 corner
        {38, 25, -7.5},    // groove bottom under the ball tip
        {-15, 60, 0.0},    // far corner of the work
    };
    for (const Probe& p : probes) {
        EXPECT_NEAR(TopAt(work, p.x + 20.0, p.y + 15.0), p.top, 1e-9) << p.x << ", " << p.y;
    }
    DestroyWorkModel(&work);
}

// Holes repeated with K in G91 and the incremental move after them, cut by the real program: the move
// counts from the last hole. The sub-program call after it cannot be carried out (the program does
// not run from memory): the run stops there with alarm 111 in the log.
TEST_F(BatchRun, RepeatedHolesAndARefusedSubprogramCall)
{
    WriteText(folder.File("holes.nc"),
              "%\nO0042\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nS8000 M3\nG00 Z2.\n"
              "G91 G98 G81 X10. Y0. Z-5. R-1. K2 F200.\nG80\nG01 X5. Z-3.\n"
              "G90 G00 Z50.\nM98 P100\nG00 Z-20.\nM30\n%\n");
    Run("-X6 \"-D(100,80,0,0,0,-25)\" -Oholes.dme holes.nc");
    const std::string log = ReadText(folder.File("qumbra.log"));
    EXPECT_NE(log.find(folder.File("holes.nc") + "(11) - "), std::string::npos) << log;
    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, folder.File("holes.dme").c_str(), nullptr), 1);
    struct Probe {
        double x, y, top;
    } probes[] = {
        {20, 10, -4.0},                  // the holes: R at 2 - 1, bottom 5 below it
        {30, 10, -4.0}, {39, 10, -1.0},  // the D10 mill's end at X35 Z-1 after the last hole
        {10, 10, 0.0},                   // where the moves start, above the work
        {35, 10, -1.0},                  // the plunge to Z-20 after the refused call never comes
    };
    for (const Probe& p : probes) {
        EXPECT_NEAR(TopAt(work, p.x + 20.0, p.y + 15.0), p.top, 1e-9) << p.x << ", " << p.y;
    }
    DestroyWorkModel(&work);
}

// Without -D the stock is sized from where the program cuts on the machine (its G54 shifts it), so the
// pocket lands inside it.
TEST_F(BatchRun, TheAutomaticStockLiesWhereTheProgramCuts)
{
    ASSERT_EQ(Run("-X6 -Oauto.dme pocket.nc"), 0) << ReadText(folder.File("run.txt"));
    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, folder.File("auto.dme").c_str(), nullptr), 1);
    // The tool tip cuts from X 36 to 64, Y 31 to 49 on the machine (program X 16 to 44, Y 16 to 34).
    EXPECT_GT(work.originX, 30.0);
    EXPECT_LE(work.originX, 36.0);
    EXPECT_GE(work.originX + (work.nodeCountX - 1) * work.pitch, 64.0);
    EXPECT_GT(work.originY, 25.0);
    EXPECT_LE(work.originY, 31.0);
    EXPECT_NEAR(TopAt(work, 50.0, 40.0), -6.0, 1e-9);  // the pocket's floor at program (30, 25)
    EXPECT_NEAR(TopAt(work, 58.0, 40.0), -7.5, 1e-9);  // the groove
    DestroyWorkModel(&work);
}

// One case: the files it needs, its arguments, the exit code and the records it must leave; the work it
// names with -O (or a macro's SAVE_WORK out.dme) must (saved 1) or must not (0) be written.
struct ExitCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string arguments;
    int exitCode;
    std::vector<std::string> records;
    int saved;
    const char* settings = "-Iqumbra.ini";
};

// Runs each case in the folder: its files written, "out.dme" holding "kept" before the run.
void RunExitCases(BatchRun* test, const std::vector<ExitCase>& cases)
{
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& file : c.files) {
            const std::string path = test->folder.File(file.first.c_str());
            std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
            WriteText(path, file.second);
        }
        // A work saved before stays as it is when the run does not save.
        WriteText(test->folder.File("out.dme"), "kept");
        const size_t before = test->LogSize();
        EXPECT_EQ(test->Run(c.arguments, c.settings), c.exitCode) << ReadText(test->folder.File("run.txt"));
        const std::string part = test->LogSince(before);
        ExpectOneRecordPerLine(part);
        for (const std::string& record : c.records) EXPECT_NE(part.find(record), std::string::npos) << part;
        if (c.exitCode == 0) {
            EXPECT_EQ(part.find(" - "), std::string::npos) << part;
        }
        EXPECT_EQ(ReadText(test->folder.File("out.dme")) != "kept", c.saved == 1);
    }
}

TEST_F(BatchRun, ExitCodesAndRecordsOfWhatCouldNotBeDone)
{
    const std::string box = kBox;
    const std::string garbage("\x01\xfe\x7f garbage\n\x00\x10", 14);
    // A rapid move down into the uncut stock at machine (10, 10), line 9.
    const std::string rapid =
        "%\nO1\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X-10. Y-5.\nG43 H1 Z50.\n"
        "G00 Z-5.\nG01 X-5. F500.\nG00 Z50.\nM30\n%\n";
    // The demo's controller without its gouge check (which lists the gouges), for the stop setting alone.
    std::string unchecked = ReadText(kDemoFolder + "fanuc_demo.ctl");
    const size_t check = unchecked.find("\nCHECK RADIUS OFFSET=");
    ASSERT_NE(check, std::string::npos);
    unchecked.erase(check + 1, unchecked.find('\n', check + 1) - check);
    const std::vector<ExitCase> cases = {
        {"clean", {}, "-X6 " + box + " -Oout.dme pocket.nc", 0, {}, 1},
        {"NC alarm",
         {{"bad.nc", "%\nO0001\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nG00 X5000. Y10.\nM30\n%\n"}},
         "-X6 " + box + " -Oout.dme bad.nc",
         1,
         {"bad.nc(5) - "},
         1},
        {"tool the table does not have",
         {{"t7.nc", "%\nO1\nG90 G54 G00 X10. Y10. Z5.\nT7 M6\nG01 Z-3. F100\nX30.\nM30\n%\n"}},
         "-X6 " + box + " -Oout.dme t7.nc",
         1,
         {"t7.nc - 工具7は工具テーブルに定義されていません"},
         1},
        {"NC data alarm before the cut",
         {{"zero.nc", "%\nO1\nG90 G54 G00 X10. Y10. Z5.\nT1 M6\nG01 Z-1. F0\nM30\n%\n"}},
         "-X6 zero.nc",
         1,
         {"zero.nc(", ") - 送り速度が0です!"},
         0},
        {"NC data alarm before the cut and a save",
         {},
         "-X6 -Oout.dme zero.nc",
         2,
         {") - 送り速度が0です!", "out.dme - NCデータのアラームのため被切削材を保存しません"},
         0},
        {"radius-offset gouges",
         {{"gouge.ctl", ReadText(kDemoFolder + "fanuc_demo.ctl") + "CHECK RADIUS OFFSET= LIST\nD-CODE VALUE= AUTO\n"},
          {"gouge.nc",
           "%\nO1\nG90 G54 G00 X30. Y25. Z5.\nT1 M6\nG01 Z-2. F300\nG41 D1 X20. Y20.\nX40.\nY22.\n"
           "X20.\nY40.\nG40 X30. Y25.\nM30\n%\n"}},
         "-X6 " + box + " -Cgouge.ctl -Oout.dme gouge.nc",
         1,
         {"gouge.nc - 工具径補正の食い込みをalarm.txtに記録しました"},
         1},
        // The demo's controller lists the gouges itself.
        {"radius-offset gouges with the demo's controller",
         {{"auto.ctl", ReadText(kDemoFolder + "fanuc_demo.ctl") + "D-CODE VALUE= AUTO\n"}},
         "-X6 " + box + " -Cauto.ctl -Oout.dme gouge.nc",
         1,
         {"gouge.nc - 工具径補正の食い込みをalarm.txtに記録しました"},
         1},
        {"radius-offset gouges found by the check in its stop setting alone",
         {{"stop.ctl", unchecked + "CHECK RADIUS OFFSET= STOP\nD-CODE VALUE= AUTO\n"}},
         "-X6 " + box + " -Cstop.ctl -Oout.dme gouge.nc",
         1,
         {"gouge.nc - 工具径補正の食い込みがありました"},
         1},
        {"rapid into the work", {{"rapid.nc", rapid}}, "-X6 " + box + " -Oout.dme rapid.nc", 1, {"rapid.nc(9) - "}, 1},
        {"rapid into the work with the check in its pause setting",
         {{"pause.ini", ReadText(kDemoFolder + "qumbra.ini") + "INTERFERENCE=STOP\n"}},
         "-X6 " + box + " -Oout.dme rapid.nc",
         1,
         {"rapid.nc - 干渉をinterference.txtに記録しました"},
         1,
         "-Ipause.ini"},
        {"missing NC program",
         {},
         "-X6 " + box + " -Oout.dme missing.nc",
         2,
         {"missing.nc - NCデータが存在しません"},
         0},
        {"NC program that is a folder",
         {{"folder.nc/x", ""}},
         "-X6 " + box + " -Oout.dme folder.nc",
         2,
         {"folder.nc - NCデータが存在しません"},
         0},
        {"broken work file",
         {{"broken.dme", garbage}},
         "-X6 -Dbroken.dme -Oout.dme pocket.nc",
         2,
         {"broken.dme - 被切削材データが読めません"},
         0},
        {"missing work file",
         {},
         "-X6 -Dnone.dme -Oout.dme pocket.nc",
         2,
         {"none.dme - 被切削材データが存在しません"},
         0},
        {"plain work under a compressed name",
         {{"plain.dmez", garbage}},
         "-X6 -Dplain.dmez -Oout.dme pocket.nc",
         2,
         {"plain.dmez - Broken Data?"},
         0},
        {"box no grid holds", {}, "-X6 \"-D(1e9,1e9,1e9,0,0,0)\" -Oout.dme pocket.nc", 2, {" - データサイズエラー"}, 0},
        {"box given minimum first",
         {},
         "-X6 \"-D(0,0,-25,100,80,0)\" -Oout.dme pocket.nc",
         2,
         {"(0,0,-25,100,80,0) - X値の最大最小が逆転しています"},
         0},
        {"cylinder whose bore is wider than it",
         {},
         "-X6 \"-DZ(0,0,-25,25,40,50)\" -Oout.dme pocket.nc",
         2,
         {"Z(0,0,-25,25,40,50) - 内径が外径以上です"},
         0},
        {"box without numbers", {}, "-X6 \"-D(abc)\" -Oout.dme pocket.nc", 2, {"-D(abc) - 引数が不正です"}, 0},
        {"box without its bracket", {}, "-X6 -Oout.dme \"-D(100,80\" pocket.nc", 2, {"-D(100,80 - 引数が不正です"}, 0},
        {"save into a missing folder",
         {},
         "-X6 " + box + " -Ono/such/out.dme pocket.nc",
         2,
         {"out.dme - 被切削材データを書き込めません"},
         0},
        {"missing tool table",
         {},
         "-X6 " + box + " -Tmissing.ttl -Oout.dme pocket.nc",
         2,
         {"missing.ttl - 工具設定ファイルが読めません"},
         0},
        {"garbage tool table",
         {{"garbage.ttl", garbage}},
         "-X6 " + box + " -Tgarbage.ttl -Oout.dme pocket.nc",
         2,
         {"garbage.ttl - 工具設定ファイルに使える工具がありません"},
         0},
        {"empty tool table",
         {{"empty.ttl", ""}},
         "-X6 " + box + " -Tempty.ttl -Oout.dme pocket.nc",
         2,
         {"empty.ttl - 工具設定ファイルに使える工具がありません"},
         0},
        {"negative radius",
         {{"negative.ttl", "MAGAZINE 1 FLAT -10, 25\nMAGAZINE 2 BALL -6, 18\n"}},
         "-X6 " + box + " -Tnegative.ttl -Oout.dme pocket.nc",
         2,
         {"negative.ttl - 工具設定ファイルに使える工具がありません (tool 1 refused"},
         0},
        {"missing controller",
         {},
         "-X6 " + box + " -Cmissing.ctl -Oout.dme pocket.nc",
         2,
         {"missing.ctl - コントローラー定義ファイルが読めません"},
         0},
        {"garbage controller",
         {{"garbage.ctl", garbage + "\nxyz 1\n"}},
         "-X6 " + box + " -Cgarbage.ctl -Oout.dme pocket.nc",
         2,
         {"garbage.ctl - コントローラー定義ファイルに有効な定義がありません"},
         0},
        {"missing machine",
         {},
         "-X6 " + box + " -Mmissing.mtl -Oout.dme pocket.nc",
         2,
         {"missing.mtl - 機械定義ファイルが読めません"},
         0},
        {"missing settings",
         {},
         "-X6 " + box + " -Oout.dme pocket.nc",
         2,
         {"missing.ini - 設定ファイルが読めません"},
         0,
         "-Imissing.ini"},
        {"settings naming a missing tool table",
         {{"other.ini", "[Table]\nTOOL_TABLE=gone.ttl\nCONTROLLER_TABLE=fanuc_demo.ctl\n"}},
         "-X6 " + box + " -Oout.dme pocket.nc",
         2,
         {"gone.ttl - 工具設定ファイルが読めません"},
         0,
         "-Iother.ini"},
        {"missing macro", {}, "missing.mac", 2, {"missing.mac - マクロファイルが読めません"}, 0},
    };
    RunExitCases(this, cases);
    // The gouges went to "alarm.txt", the paused rapid move to "interference.txt" (the macro log holds the
    // alarms of the runs and names those lists).
    EXPECT_NE(ReadText(folder.File("alarm.txt")).find("INTERFERENCE IN RADIUS"), std::string::npos);
    EXPECT_NE(ReadText(folder.File("interference.txt")).find("RAPID(G00)\n9:G00 Z-5."), std::string::npos);
}

// With the message file the records are English, with the path they are about.
TEST_F(BatchRun, RecordsFollowTheInterfaceLanguage)
{
    WriteText(folder.File("qumbra5000.mes"), ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
    EXPECT_EQ(Run("-X6 " + std::string(kBox) + " -Oout.dme missing.nc"), 2);
    EXPECT_EQ(Run("-X6 -Dnone.dme -Oout.dme pocket.nc"), 2);
    EXPECT_EQ(Run("-X6 \"-DZ(0,0,-25,25,40,-1)\" -Oout.dme pocket.nc"), 2);
    const std::string log = ReadText(folder.File("qumbra.log"));
    ExpectOneRecordPerLine(log);
    EXPECT_NE(log.find("missing.nc - The NC data does not exist.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("none.dme - The Work data does not exist.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Z(0,0,-25,25,40,-1) - The inner diameter is below 0.\n"), std::string::npos) << log;
}

// -V6 writes the report without a run and ends; -VA with a batch run writes it after the cut; a report
// that cannot be written is a record and exit 2.
TEST_F(BatchRun, ReportsAreWrittenBeforeOrAfterTheCut)
{
    const std::string report = folder.File("verify.txt");
    ASSERT_EQ(Run("-V6 pocket.nc"), 0) << ReadText(folder.File("run.txt"));
    EXPECT_NE(ReadText(report).find("pocket.nc"), std::string::npos);
    std::remove(report.c_str());

    ASSERT_EQ(Run("-X6 -VA " + std::string(kBox) + " -Oout.dme pocket.nc"), 0) << ReadText(folder.File("run.txt"));
    EXPECT_TRUE(DoesFileExist(report.c_str()));
    EXPECT_TRUE(DoesFileExist(folder.File("out.dme").c_str()));

    WriteText(folder.File("report.ini"),
              ReadText(folder.File("qumbra.ini")) + "\n[OUTPUTdata]\nTarget_VERIFYdir=qumbra.ini/sub\n");
    const size_t before = LogSize();
    EXPECT_EQ(Run("-V6 pocket.nc", "-Ireport.ini"), 2) << ReadText(folder.File("run.txt"));
    const std::string part = LogSince(before);
    ExpectOneRecordPerLine(part);
    // Its folder cannot be made (a file has the name): no file is write-protected, the report is not written.
    EXPECT_NE(part.find("verify.txt - レポートを書き込めません"), std::string::npos) << part;
}

// Names with blanks and Japanese characters, absolute and relative, for the NC program, -D, -I, -T and
// -O, reach the program as the files they name.
TEST_F(BatchRun, PathsWithBlanksAndJapaneseNames)
{
    mkdir(folder.File("日本 語").c_str(), 0700);
    mkdir(folder.File("with space").c_str(), 0700);
    WriteText(folder.File("日本 語/設定 1.ini"), ReadText(folder.File("qumbra.ini")));
    WriteText(folder.File("with space/工具 表.ttl"), ReadText(folder.File("demo.ttl")));
    WriteText(folder.File("with space/my prog.nc"), ReadText(folder.File("pocket.nc")));
    WriteText(folder.File("日本 語/ポケット 1.nc"), ReadText(folder.File("pocket.nc")));
    const std::string absolute = folder.path + "/";
    ASSERT_EQ(Run("-X6 '-T" + absolute + "with space/工具 表.ttl' " + kBox + " '-O日本 語/切削 1.dme' '" + absolute +
                      "with space/my prog.nc'",
                  "'-I日本 語/設定 1.ini'"),
              0)
        << ReadText(folder.File("run.txt"));
    EXPECT_NE(ReadText(folder.File("qumbra.log")).find(absolute + "with space/my prog.nc\n"), std::string::npos);
    ASSERT_TRUE(DoesFileExist(folder.File("日本 語/切削 1.dme").c_str()));

    ASSERT_EQ(Run("-X6 '-D" + absolute + "日本 語/切削 1.dme' '-Owith space/再 切削.dme' '日本 語/ポケット 1.nc'",
                  "'-I" + absolute + "日本 語/設定 1.ini'"),
              0)
        << ReadText(folder.File("run.txt"));
    EXPECT_TRUE(DoesFileExist(folder.File("with space/再 切削.dme").c_str()));
}

// The work named by -D in its other forms, cut and saved: a compressed ".DMEZ" gives the very file its
// plain ".DME" gives; an STL work and a cylinder (-DZ) cut to the works of the same inputs read or made
// by the libraries; nothing but the saved work appears.
TEST_F(BatchRun, CompressedStlAndCylinderWorksCutLikeTheLibrariesWorks)
{
    // A defined work keeps the settings' start point, as a file's work does, so the runs start alike.
    std::string ini = ReadText(folder.File("qumbra.ini"));
    ini.replace(ini.find("[Define]\n"), 9, "[Define]\nNEW CONTROL POINT=CURRENT\n");
    WriteText(folder.File("qumbra.ini"), ini);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
    {
        WorkHolder box;
        const double corners[6] = {0, 0, -25, 100, 80, 0};
        ASSERT_EQ(CreateBoxWorkIdentity(&box.work, corners, 0.5), 1);
        for (const char* name : {"part.dme", "part.dmez"})
            ASSERT_EQ(SaveWorkModel(&box.work, folder.File(name).c_str(), 0, 0, 0, identity, origin), 1);
        std::vector<TestFacet> facets;
        const double low[3] = {10, 5, -25}, high[3] = {90, 75, 0};
        AddTestBox(&facets, low, high);
        ASSERT_TRUE(WriteTestFile(folder.File("part.stl"), MakeTestStlBinary(facets, false)));
        WorkHolder stl;
        ASSERT_EQ(LoadWorkModelIdentity(nullptr, &stl.work, folder.File("part.stl").c_str(), 0.5, 0), 1);
        ASSERT_EQ(SaveWorkModel(&stl.work, folder.File("stl_ref.dme").c_str(), 0, 0, 0, identity, origin), 1);
        WorkHolder cylinder;
        const double base[3] = {50, 40, -25};
        ASSERT_EQ(CreateCylinderWork(&cylinder.work, base, 2, 25, 30, 0, 0.5), 0);
        ASSERT_EQ(SaveWorkModel(&cylinder.work, folder.File("cyl_ref.dme").c_str(), 0, 0, 0, identity, origin), 1);
    }
    ASSERT_EQ(Run("-X6 -Dpart.dme -Ofirst.dme pocket.nc"), 0) << ReadText(folder.File("run.txt"));
    const struct {
        std::string work;
        const char* out;
    } runs[] = {{"-Dpart.dme", "cut_dme.dme"},
                {"-Dpart.dmez", "cut_dmez.dme"},
                {"-Dpart.stl", "cut_stl.dme"},
                {"-Dstl_ref.dme", "cut_stl_ref.dme"},
                {"\"-DZ(50,40,-25,25,60,0)\"", "cut_cyl.dme"},
                {"-Dcyl_ref.dme", "cut_cyl_ref.dme"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.work);
        std::set<std::string> expected = FilesIn(folder.path);
        expected.insert(run.out);
        EXPECT_EQ(Run("-X6 " + run.work + " -O" + run.out + " pocket.nc"), 0) << ReadText(folder.File("run.txt"));
        EXPECT_EQ(FilesIn(folder.path), expected);
    }
    const std::string plain = ReadText(folder.File("cut_dme.dme"));
    EXPECT_FALSE(plain.empty());
    EXPECT_TRUE(plain == ReadText(folder.File("cut_dmez.dme")));
    for (const auto& pair :
         {std::make_pair("cut_stl.dme", "cut_stl_ref.dme"), std::make_pair("cut_cyl.dme", "cut_cyl_ref.dme")}) {
        SCOPED_TRACE(pair.first);
        WorkHolder cut, reference;
        ASSERT_EQ(LoadWorkModelDme(&cut.work, folder.File(pair.first).c_str(), nullptr), 1);
        ASSERT_EQ(LoadWorkModelDme(&reference.work, folder.File(pair.second).c_str(), nullptr), 1);
        ExpectSameWork(cut.work, reference.work);
        EXPECT_NEAR(TopAt(cut.work, 50.0, 40.0), -6.0, 1e-9);  // the pocket's floor
    }
}

// A macro's LOAD_WORK of a truncated ".DME" or of a plain file under a compressed name reports it and
// keeps the work loaded before (as at the keyboard); the saves, cuts and difference paintings meant for
// the new work are refused with a record rather than acting on the old one under the new name, until a
// LOAD_WORK loads again. The macro ends with exit 2.
TEST_F(BatchRun, StepsAfterAFailedMacroLoadAreRefused)
{
    WriteText(folder.File("qumbra5000.mes"), ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
    ASSERT_EQ(Run("-X6 " + std::string(kBox) + " -Ogood.dme pocket.nc"), 0);
    const std::string good = ReadText(folder.File("good.dme"));
    WriteText(folder.File("truncated.dme"), good.substr(0, 300));
    WriteText(folder.File("plain.dmez"), good);
    WriteText(folder.File("basic.stl"), "solid b\nendsolid b\n");
    WriteText(folder.File("job.mac"),
              "LOAD_WORK good.dme\nLOAD_WORK truncated.dme\nSAVE_WORK kept.dme\n"
              "SELECT_NCDATA pocket.nc\nCUT(RESULT)\nSELECT_BASIC_MODEL basic.stl\nDIFF +0.1HP\n"
              "LOAD_WORK plain.dmez\nSAVE_WORK kept.dme\nLOAD_WORK good.dme\nSAVE_WORK again.dme\nEXIT\n");
    const size_t before = LogSize();
    EXPECT_EQ(Run("job.mac"), 2) << ReadText(folder.File("run.txt"));
    const std::string part = LogSince(before);
    ExpectOneRecordPerLine(part);
    for (const char* record :
         {"truncated.dme - The Work data cannot be read.\n",
          "truncated.dme - The work was not loaded: it is not saved.\n",
          "truncated.dme - The work was not loaded: the cutting is not carried out.\n",
          "truncated.dme - The work was not loaded: the difference is not painted.\n", "plain.dmez - Broken Data?\n",
          "plain.dmez - The work was not loaded: it is not saved.\n"}) {
        EXPECT_NE(part.find(record), std::string::npos) << record << part;
    }
    EXPECT_EQ(part.find("pocket.nc\n"), std::string::npos) << part;  // no run record: nothing was cut
    EXPECT_FALSE(DoesFileExist(folder.File("kept.dme").c_str()));
    EXPECT_EQ(ReadText(folder.File("again.dme")), good);
    // Without a display the run goes on without a window and says so.
    EXPECT_NE(ReadText(folder.File("run.txt")).find("qumbra: "), std::string::npos);
}

// A binary STL box from low to high.
std::string StlBox(const double low[3], const double high[3])
{
    std::vector<TestFacet> facets;
    AddTestBox(&facets, low, high);
    const std::vector<uint8_t> bytes = MakeTestStlBinary(facets, false);
    return std::string(bytes.begin(), bytes.end());
}

// Definition files that a macro or the command line names, part models and basic models that the machine
// file, the settings or -K ask for, and tool bodies and outlines: each that cannot be used is a record
// naming it and exit 2, and nothing is cut or saved in its place (English messages).
TEST_F(BatchRun, InputsThatCannotBeUsedAreRecordedAndNothingIsDoneInTheirPlace)
{
    WriteText(folder.File("qumbra5000.mes"), ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
    const std::string box = kBox;
    const std::string garbage("\x01\xfe\x7f garbage\n\x00\x10", 14);
    const std::string mtl = ReadText(folder.File("vmc3.mtl"));
    std::string viceIni = ReadText(folder.File("qumbra.ini"));
    viceIni.replace(viceIni.find("[Define]\n"), 9, "[Define]\nTOOL-VICE CHECK=YES\n");
    std::string basicIni = ReadText(folder.File("qumbra.ini"));
    basicIni.replace(basicIni.find("[DMEdata]\n"), 10, "[DMEdata]\nBASIC MODEL=nowhere.stl\n");
    const double low[3] = {45, 35, -10}, high[3] = {55, 45, 20};  // in the way of the pocket's tool
    const std::string vice = StlBox(low, high);
    const std::string cut = "SELECT_NCDATA pocket.nc\nCUT(RESULT)\nSAVE_WORK out.dme\nEXIT\n";
    const std::string tools = "MAGAZINE 2 BALL 6, 18\nLENGTH 50\nMAGAZINE 1 X ";
    const std::string zeroArc =
        "0\nLINE\n10\n0\n20\n0\n11\n4\n21\n0\n0\nARC\n10\n4\n20\n1\n40\n0\n50\n270\n51\n0\n"
        "0\nLINE\n10\n5\n20\n1\n11\n5\n21\n20\n";
    const std::string refused = "pocket.nc - Tool 1 cannot cut: the tool table refused its entry\n";
    const std::vector<ExitCase> cases = {
        {"macro: a missing tool table before a cut",
         {{"m1.mac", "LOAD_TTL missing.ttl\n" + cut}},
         "-X6 " + box + " m1.mac",
         2,
         {"missing.ttl - The tool table cannot be read.\n",
          "missing.ttl - The definition file was not read: the cutting is not carried out.\n",
          "out.dme - The cutting was not carried out: the work is not saved.\n"},
         0},
        {"macro: the three kinds of definition file alike",
         {{"empty.ttl", ""},
          {"empty.mtl", ""},
          {"garbage.mtl", garbage},
          {"m2.mac", "LOAD_TTL empty.ttl\nLOAD_CTL missing.ctl\nLOAD_MTL empty.mtl\nLOAD_MTL garbage.mtl\nEXIT\n"}},
         "-X6 m2.mac",
         2,
         {"empty.ttl - The tool table defines no usable tool.\n", "missing.ctl - The controller file cannot be read.\n",
          "empty.mtl - The machine file holds no known setting.\n",
          "garbage.mtl - The machine file holds no known setting.\n"},
         0},
        {"macro: a failed load, then the file loads and cuts",
         {{"m3.mac", "LOAD_MTL missing.mtl\nLOAD_MTL vmc3.mtl\n" + cut}},
         "-X6 " + box + " m3.mac",
         2,
         {"missing.mtl - The machine file cannot be read.\n"},
         1},
        {"an empty machine file",
         {{"empty.mtl", ""}},
         "-X6 " + box + " -Mempty.mtl -Oout.dme pocket.nc",
         2,
         {"empty.mtl - The machine file holds no known setting.\n"},
         0},
        {"a readable vice in the way",
         {{"vice.stl", vice}, {"vice.mtl", mtl + "VICE MODEL vice.stl\n"}, {"vice.ini", viceIni}},
         "-X6 " + box + " -Mvice.mtl -Oout.dme pocket.nc",
         1,
         {"pocket.nc(10) - TOOLvsVICE interfered.\n"},
         1,
         "-Ivice.ini"},
        {"a missing vice",
         {{"gone.mtl", mtl + "VICE MODEL gone.stl\n"}},
         "-X6 " + box + " -Mgone.mtl -Oout.dme pocket.nc",
         2,
         {"gone.stl - The file does not exist or cannot be read!\n"},
         0,
         "-Ivice.ini"},
        {"a truncated vice",
         {{"cut short.stl", vice.substr(0, 300)}, {"short.mtl", mtl + "VICE MODEL cut short.stl\n"}},
         "-X6 " + box + " -Mshort.mtl -Oout.dme pocket.nc",
         2,
         {"cut short.stl - The file does not exist or cannot be read!\n"},
         0,
         "-Ivice.ini"},
        {"a missing table model",
         {{"table.mtl", mtl + "TABLE MODEL no_table.stl\n"}},
         "-X6 " + box + " -Mtable.mtl -Oout.dme pocket.nc",
         2,
         {"no_table.stl - The file does not exist or cannot be read!\n"},
         0},
        {"a missing basic model on the command line",
         {},
         "-X6 " + box + " -Kmissing.stl -Oout.dme pocket.nc",
         2,
         {"\xEF\xBC\x9A" + folder.File("missing.stl") + " - The basic model cannot be read.\n"},
         0},
        {"a missing basic model in the settings",
         {{"basic.ini", basicIni}},
         "-X6 " + box + " -Oout.dme pocket.nc",
         2,
         {"nowhere.stl - The basic model cannot be read.\n"},
         0,
         "-Ibasic.ini"},
        {"an STL body that cannot be read",
         {{"t1.ttl", tools + "IMPORT \"missing.stl\", 0, 0, 0, 10\nLENGTH 60\n"}},
         "-X6 " + box + " -Tt1.ttl -Oout.dme pocket.nc",
         2,
         {"t1.ttl - The tool table has entries that cannot be used. (tool 1: STL file missing.stl cannot be read)\n",
          refused},
         0},
        {"an STL body without facets",
         {{"empty.stl", "solid e\nendsolid e\n"}, {"t2.ttl", tools + "IMPORT \"empty.stl\", 0, 0, 0, 10\nLENGTH 60\n"}},
         "-X6 " + box + " -Tt2.ttl -Oout.dme pocket.nc",
         2,
         {"(tool 1: STL file empty.stl cannot be read)\n", refused},
         0},
        {"a DXF outline with an arc of radius 0",
         {{"zero.dxf", zeroArc}, {"t3.ttl", tools + "IMPORT-TOOL \"zero.dxf\"\nLENGTH 60\n"}},
         "-X6 " + box + " -Tt3.ttl -Oout.dme pocket.nc",
         2,
         {"(tool 1: DXF file zero.dxf: the outline from the tip has no width or height)\n", refused},
         0},
        {"macro: a cut with a refused tool ends the macro",
         {{"m4.mac", "LOAD_TTL t1.ttl\n" + cut}},
         "-X6 " + box + " m4.mac",
         2,
         {refused},
         0},
    };
    RunExitCases(this, cases);
}

}  // namespace
