// Batch runs that end early or share a folder, through the real program: memory that runs out in the
// middle of a cut ("Memory over!", exit 2, the work as it stood saved); a request to end (SIGTERM,
// SIGINT, SIGHUP, SIGUSR1, SIGALRM) in the program's first moments, during a run, a save, an EXEC or a
// SLEEP of a macro, and a file-size limit the save goes over (SIGXFSZ), each an abort: exit -1 at once,
// a whole record that names what was ended, no temporary file left, the -O file as it was; a temporary
// file that SIGKILL left behind (removed by the next save in its folder); eight runs started at once in
// one folder (every record of the shared macro log whole); and a log that ends in the middle of a
// record or fills up during one (every record whole or absent, each on its own line).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "tests/app/batch_run_support.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

const std::string kSource = std::string(QUMBRA_SOURCE_DIR);
const char kRecordMark[] = "\xEF\xBC\x9A";  // between a record's time and its text

// A plate with a grid of 400 holes drilled by a 2 mm drill at a fine pitch: the holes split the X- and
// Y-rays again and again, so the work needs several times the memory it started with.
std::string MakeHolesProgram()
{
    std::string program =
        "%\nO2003\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS3000 M3\nG00 X0. Y0.\nG43 H1 Z20.\n"
        "G81 Z-7. R1. F200.\n";
    char line[64];
    for (int i = 0; i < 20; i++)
        for (int j = 0; j < 20; j++) {
            std::snprintf(line, sizeof line, "X%.2f Y%.2f\n", 2.5 * i, 2.5 * (i % 2 == 0 ? j : 19 - j));
            program += line;
        }
    return program + "G80\nG00 Z50.\nM30\n%\n";
}
const char kPlate[] = "-D(70,70,0,15,10,-5)";
// How long a wait may last before the test takes the program for hung (a guard, never a measure).
const int kHangGuardMs = 300000;
const char kFinePitch[] = "-P(0.05,1)";

// The lines of the file: each must end with its line end.
std::vector<std::string> ReadRecords(const std::string& path)
{
    const std::string text = ReadText(path);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a record without its line end: " << text.substr(start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// "YYYY/MM/DD hh:mm:ss：text" with text starting with the folder's path (the NC program).
void ExpectWholeRecord(const std::string& line, const std::string& folder)
{
    ASSERT_GT(line.size(), 22u) << line;
    EXPECT_TRUE(line[4] == '/' && line[7] == '/' && line[10] == ' ' && line[13] == ':' && line[16] == ':' &&
                line.compare(19, 3, kRecordMark) == 0)
        << line;
    EXPECT_EQ(line.compare(22, folder.size(), folder), 0) << line;
    EXPECT_EQ(line.find(kRecordMark, 22), std::string::npos) << "records glued together: " << line;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> TemporaryFiles(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir))
        if (IsRewriteTemporaryName(entry->d_name, nullptr, nullptr)) names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

// The demo's folder (batch_run_support.h) with the English messages and the plate's tool table,
// settings and program.
class BatchEndings : public batch_run_support::BatchRun {
protected:
    void SetUp() override
    {
        BatchRun::SetUp();
        if (IsSkipped()) return;
        WriteText(folder.File("qumbra5000.mes"), ReadText(kSource + "/resources/qumbra5000.mes"));
        WriteText(folder.File("plate.ttl"), "MAGAZINE 1 DRILL 2, 31, 20 \"D2 drill\"\nLENGTH 40\n");
        std::string settings = ReadText(folder.File("qumbra.ini"));
        settings.replace(settings.find("TOOL_TABLE=demo.ttl"), 19, "TOOL_TABLE=plate.ttl");
        WriteText(folder.File("plate.ini"), settings);
        WriteText(folder.File("holes.nc"), MakeHolesProgram());
    }

    // Starts the program in the folder with arguments (no shell: SIGINT reaches it as from a terminal),
    // without a display and its output discarded; addressLimitKb > 0 limits its address space, on one
    // processor with one malloc arena so that the limit means the same from run to run; fileLimit > 0
    // limits the size in bytes of the files it writes (`ulimit -f`).
    pid_t Start(const std::vector<std::string>& arguments, long addressLimitKb = 0, long fileLimit = 0,
                long cpuLimitSeconds = 0)
    {
        std::vector<std::string> words = {QUMBRA_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; e++)
            if (std::string(*e).compare(0, 8, "DISPLAY=") != 0) environment.push_back(*e);
        if (addressLimitKb > 0) environment.push_back("MALLOC_ARENA_MAX=1");
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // The signals as at a terminal, whatever the test runner ignores (a job in the background).
            for (int request : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM, SIGXFSZ, SIGXCPU}) signal(request, SIG_DFL);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet < 0 || chdir(folder.path.c_str()) != 0) _exit(120);
            dup2(quiet, 1);
            dup2(quiet, 2);
            if (addressLimitKb > 0) {
                const rlimit limit = {rlim_t(addressLimitKb) * 1024, rlim_t(addressLimitKb) * 1024};
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
                if (setrlimit(RLIMIT_AS, &limit) != 0 || sched_setaffinity(0, sizeof one, &one) != 0) _exit(121);
            }
            if (fileLimit > 0) {
                const rlimit limit = {rlim_t(fileLimit), rlim_t(fileLimit)};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
            }
            if (cpuLimitSeconds > 0) {
                // The hard limit far beyond: the first SIGXCPU is the request to end.
                const rlimit limit = {rlim_t(cpuLimitSeconds), rlim_t(cpuLimitSeconds + 600)};
                if (setrlimit(RLIMIT_CPU, &limit) != 0) _exit(124);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(122);
        }
        EXPECT_GT(child, 0);
        return child;
    }

    // Waits for the program: its exit code as a shell sees it (-1 as 255); a crash fails the test.
    static int Wait(pid_t child)
    {
        int status = 0;
        if (waitpid(child, &status, 0) != child) return -1000;
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }

    // Waits for the program with a guard against a hang (a program that does not end is killed and the
    // test fails): its exit code as Wait gives it.
    static int WaitGuarded(pid_t child)
    {
        for (int waited = 0; waited < kHangGuardMs; waited += 5) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
            }
            SleepMs(5);
        }
        ADD_FAILURE() << "the program did not end";
        kill(child, SIGKILL);
        return Wait(child);
    }

    // The processes the program started that still run (its children).
    static std::vector<pid_t> ChildrenOf(pid_t child)
    {
        std::vector<pid_t> children;
        const std::string tasks = "/proc/" + std::to_string(child) + "/task";
        for (const std::string& task : batch_run_support::FilesIn(tasks)) {
            if (task == "." || task == "..") continue;
            const std::string list = ReadText(tasks + "/" + task + "/children");
            for (size_t p = 0; p < list.size();) {
                char* end = nullptr;
                const long pid = std::strtol(list.c_str() + p, &end, 10);
                if (end == list.c_str() + p) break;
                children.push_back(pid_t(pid));
                p = size_t(end - list.c_str());
            }
        }
        return children;
    }

    // Waits until the file exists (at most timeoutMs): 1, or 0 when the program ended first.
    static int WaitForFile(pid_t child, const std::string& folderPath, const std::string& prefix, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited++) {
            for (const std::string& name : TemporaryFiles(folderPath))
                if (name.compare(0, prefix.size(), prefix) == 0) return 1;
            if (waitpid(child, nullptr, WNOHANG) != 0) return 0;
            SleepMs(1);
        }
        return 0;
    }
};

// Too little memory for the cut: the run stops with "Memory over!" as its alarm and exit 2, and the
// work as it stood (every ray whole, the first holes drilled) is saved as -O asked. The address-space
// limit is searched for between one the plate cannot be made in and one the whole job fits in; no
// limit on the way may crash the program or cut a record.
TEST_F(BatchEndings, MemoryThatRunsOutInACutStopsTheRunAndKeepsTheWork)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtimes need far more address space than any limit here";
#endif
    long limitKb = 160000, tooLow = 0, tooHigh = 0;
    int found = 0, line = 0;
    const std::string run = kRecordMark + folder.File("holes.nc") + "(";
    for (int attempt = 0; attempt < 8 && !found; attempt++) {
        SCOPED_TRACE(limitKb);
        DeleteFileAtPath(folder.File("cut.dme").c_str());
        const size_t before = ReadText(folder.File("qumbra.log")).size();
        const int exitCode = Wait(Start({"-Iplate.ini", "-X6", kPlate, kFinePitch, "-Ocut.dme", "holes.nc"}, limitKb));
        const std::vector<std::string> records = ReadRecords(folder.File("qumbra.log"));
        ASSERT_GT(ReadText(folder.File("qumbra.log")).size(), before);
        const std::string last = records.back();
        if (last.find(run) != std::string::npos && EndsWith(last, ") - Memory over!")) {
            ASSERT_EQ(exitCode, 2);
            line = std::atoi(last.c_str() + last.find(run) + run.size());
            found = 1;
        } else if (exitCode == 0) {
            tooHigh = limitKb;  // the whole job fitted
        } else {
            ASSERT_EQ(exitCode, 2) << last;  // the program or the plate could not be made
            tooLow = limitKb;
        }
        limitKb = tooHigh == 0 ? limitKb + 40000 : tooLow == 0 ? limitKb - 40000 : (tooLow + tooHigh) / 2;
    }
    ASSERT_TRUE(found) << "no limit between making the plate and finishing the job";
    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr), 1);
    const DexelFamily* families[3] = {&work.familyX, &work.familyY, &work.familyZ};
    for (const DexelFamily* f : families)
        for (int d = 0; d < f->rayCount; d++) ASSERT_EQ(f->counts[d] % 2, 0);
    // The run stopped after the first hole (program 0,0 is machine 20,15): it goes through the plate.
    const int i = int((20.0 - work.originX) / work.pitch + 0.5), j = int((15.0 - work.originY) / work.pitch + 0.5);
    if (line > 11) {
        EXPECT_EQ(work.familyZ.counts[i + j * work.nodeCountX], 0) << line;
    }
    DestroyWorkModel(&work);
}

// The requests to end a batch run (kill, Ctrl+C, a closed terminal, a scheduler's signals) and their
// names in the record.
const struct {
    int signal;
    const char* name;
} kEndRequests[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGUSR1, "SIGUSR1"}, {SIGALRM, "SIGALRM"}};

// A request to end while the plate is cut ends the run as the abort key: exit -1, the run's record
// finished and saying so, no temporary file, the -O file as it was. The request comes once the run has
// begun: its tool-length list (ARBOR CHECK=OUTPUT) is being written through a temporary name.
TEST_F(BatchEndings, RequestsToEndDuringACutAbortTheRun)
{
    WriteText(folder.File("length.ini"), ReadText(folder.File("plate.ini")) + "\n[Define]\nARBOR CHECK=OUTPUT\n");
    for (const auto& request : kEndRequests) {
        SCOPED_TRACE(request.name);
        WriteText(folder.File("cut.dme"), "the user's old work");
        const pid_t child = Start({"-Ilength.ini", "-X6", kPlate, kFinePitch, "-Ocut.dme", "holes.nc"});
        ASSERT_EQ(WaitForFile(child, folder.path, "length.txt.tmp", kHangGuardMs), 1);
        kill(child, request.signal);
        EXPECT_EQ(WaitGuarded(child), 255);
        const std::vector<std::string> records = ReadRecords(folder.File("qumbra.log"));
        ASSERT_FALSE(records.empty());
        for (const std::string& record : records) ExpectWholeRecord(record, folder.File("holes.nc"));
        EXPECT_TRUE(EndsWith(records.back(), std::string(" - Aborted by ") + request.name + ".")) << records.back();
        EXPECT_EQ(ReadText(folder.File("cut.dme")), "the user's old work");
        EXPECT_TRUE(TemporaryFiles(folder.path).empty());
        EXPECT_FALSE(DoesFileExist(folder.File("length.txt").c_str()));
        DeleteFileAtPath(folder.File("qumbra.log").c_str());
    }
}

// A request to end while a work is read from STL ends the load (it looks at the request while it reads
// and casts the facets): exit -1, the record names the work, nothing saved. 640 copies of one box on
// top of each other: every face met 640 times.
TEST_F(BatchEndings, ARequestToEndDuringAnStlLoadAbortsIt)
{
    std::vector<TestFacet> box, copies;
    const double lo[3] = {0, 0, -20}, hi[3] = {50, 50, 0};
    AddTestBox(&box, lo, hi);
    for (int k = 0; k < 640; k++) copies.insert(copies.end(), box.begin(), box.end());
    ASSERT_TRUE(WriteTestFile(folder.File("copies.stl"), MakeTestStlBinary(copies, false)));
    WriteText(folder.File("cut.dme"), "the user's old work");
    const pid_t child = Start({"-Iqumbra.ini", "-Dcopies.stl", "-Ocut.dme"});
    // The program has the STL open: the load has begun.
    const std::string fds = "/proc/" + std::to_string(child) + "/fd";
    int open = 0;
    while (!open && waitpid(child, nullptr, WNOHANG) == 0) {
        for (const std::string& fd : batch_run_support::FilesIn(fds)) {
            char target[4096] = "";
            const ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, size_t(n)) == folder.File("copies.stl")) open = 1;
        }
    }
    ASSERT_EQ(open, 1) << "the program ended before it read the STL";
    kill(child, SIGTERM);
    EXPECT_EQ(WaitGuarded(child), 255);
    const std::vector<std::string> records = ReadRecords(folder.File("qumbra.log"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(EndsWith(records[0], "copies.stl - Aborted by SIGTERM.")) << records[0];
    EXPECT_EQ(ReadText(folder.File("cut.dme")), "the user's old work");
    EXPECT_TRUE(TemporaryFiles(folder.path).empty());
}

// A request to end in the program's first moments, as soon as it catches the signal (before it has
// read its command line or its settings), is an abort all the same: exit -1 and one whole record naming
// the NC program, nothing saved.
TEST_F(BatchEndings, ARequestToEndInTheFirstMomentsAbortsTheRun)
{
    for (const auto& request : {kEndRequests[0], kEndRequests[2]}) {
        SCOPED_TRACE(request.name);
        WriteText(folder.File("cut.dme"), "the user's old work");
        const pid_t child = Start({"-Iplate.ini", "-X6", kPlate, kFinePitch, "-Ocut.dme", "holes.nc"});
        ASSERT_EQ(batch_run_support::WaitUntilProgramCatches(child, request.signal), 1);
        kill(child, request.signal);
        EXPECT_EQ(WaitGuarded(child), 255);
        const std::vector<std::string> records = ReadRecords(folder.File("qumbra.log"));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].find("holes.nc"), std::string::npos) << records[0];
        EXPECT_TRUE(EndsWith(records[0], std::string(" - Aborted by ") + request.name + ".")) << records[0];
        EXPECT_EQ(ReadText(folder.File("cut.dme")), "the user's old work");
        EXPECT_TRUE(TemporaryFiles(folder.path).empty());
        DeleteFileAtPath(folder.File("qumbra.log").c_str());
    }
}

// A request to end while a macro waits for the program of its EXEC or in its SLEEP is honoured at
// once: the program EXEC started is asked to end too, the lines after are not carried out, and the
// record names the macro's file and line.
TEST_F(BatchEndings, RequestsToEndDuringExecAndSleepAreHonouredAtOnce)
{
    WriteText(folder.File("cut.dme"), "the user's old work");
    WriteText(folder.File("exec.mac"), "EXEC sleep 100000\nSAVE_WORK cut.dme\nEXIT\n");
    const pid_t exec = Start({"-Iplate.ini", "-X6", kPlate, "exec.mac"});
    std::vector<pid_t> started;
    while ((started = ChildrenOf(exec)).empty()) {
        ASSERT_EQ(waitpid(exec, nullptr, WNOHANG), 0) << "the program ended before its EXEC";
        SleepMs(1);
    }
    kill(exec, SIGTERM);
    EXPECT_EQ(WaitGuarded(exec), 255);
    std::vector<std::string> records = ReadRecords(folder.File("qumbra.log"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(EndsWith(records[0], "：exec.mac(1) - Aborted by SIGTERM.")) << records[0];
    // The sleep EXEC started was asked to end: it goes (its new parent reaps it).
    for (int waited = 0; waited < kHangGuardMs && kill(started[0], 0) == 0; waited += 5) SleepMs(5);
    EXPECT_NE(kill(started[0], 0), 0) << "the program EXEC started runs on";
    DeleteFileAtPath(folder.File("qumbra.log").c_str());

    // SLEEP: once the EXEC before it has ended (its file made, no program of the macro left), the
    // request ends the sleep of ten minutes. It names the SLEEP line, or the EXEC line when it came
    // between the two.
    WriteText(folder.File("sleep.mac"), "EXEC touch slept.txt\nSLEEP 600000\nSAVE_WORK cut.dme\nEXIT\n");
    const pid_t sleeper = Start({"-Iplate.ini", "-X6", kPlate, "sleep.mac"});
    while (!DoesFileExist(folder.File("slept.txt").c_str()) || !ChildrenOf(sleeper).empty()) {
        ASSERT_EQ(waitpid(sleeper, nullptr, WNOHANG), 0) << "the program ended before its SLEEP";
        SleepMs(1);
    }
    kill(sleeper, SIGTERM);
    EXPECT_EQ(WaitGuarded(sleeper), 255);
    records = ReadRecords(folder.File("qumbra.log"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(EndsWith(records[0], "sleep.mac(2) - Aborted by SIGTERM.") ||
                EndsWith(records[0], "sleep.mac(1) - Aborted by SIGTERM."))
        << records[0];
    EXPECT_EQ(ReadText(folder.File("cut.dme")), "the user's old work");
    EXPECT_TRUE(TemporaryFiles(folder.path).empty());
}

// A save that goes over the file-size limit (`ulimit -f`, SIGXFSZ) is an abort: exit -1, its record,
// no temporary file, the old file as it was.
TEST_F(BatchEndings, AFileSizeLimitAbortsTheSave)
{
    WriteText(folder.File("cut.dme"), "the user's old work");
    const pid_t child = Start({"-Iqumbra.ini", "-X6", "-D(100,80,0,0,0,-25)", "-Ocut.dme", "pocket.nc"}, 0, 256 * 1024);
    EXPECT_EQ(WaitGuarded(child), 255);
    const std::vector<std::string> records = ReadRecords(folder.File("qumbra.log"));
    ASSERT_FALSE(records.empty());
    for (const std::string& record : records) ExpectWholeRecord(record, folder.File("pocket.nc"));
    EXPECT_TRUE(EndsWith(records.back(), " - Aborted by SIGXFSZ.")) << records.back();
    EXPECT_EQ(ReadText(folder.File("cut.dme")), "the user's old work");
    EXPECT_TRUE(TemporaryFiles(folder.path).empty());
}

// A processor-time limit (`ulimit -t`, SIGXCPU) reached in the middle of a cut is a request to end as
// the others are: exit -1, the run's record saying so, the old file as it was.
TEST_F(BatchEndings, AProcessorTimeLimitAbortsTheRun)
{
    WriteText(folder.File("cut.dme"), "the user's old work");
    const pid_t child = Start({"-Iplate.ini", "-X6", kPlate, kFinePitch, "-Ocut.dme", "holes.nc"}, 0, 0, 1);
    EXPECT_EQ(WaitGuarded(child), 255);
    const std::vector<std::string> records = ReadRecords(folder.File("qumbra.log"));
    ASSERT_FALSE(records.empty());
    // A limit that ends the program while it is still starting (a slow, instrumented build) names the
    // program as the command line gave it; once the run has begun, by its path.
    for (const std::string& record : records) {
        const bool asGiven = record.size() > 22 && record.compare(22, 9, "holes.nc ") == 0;
        ExpectWholeRecord(record, asGiven ? std::string("holes.nc") : folder.File("holes.nc"));
    }
    EXPECT_TRUE(EndsWith(records.back(), " - Aborted by SIGXCPU.")) << records.back();
    EXPECT_EQ(ReadText(folder.File("cut.dme")), "the user's old work");
    EXPECT_TRUE(TemporaryFiles(folder.path).empty());
}

// SIGTERM while the work is being saved: the save is given up (no temporary file, the old file as it
// was) and the program exits -1. SIGKILL there leaves the temporary file, which the next save in the
// folder removes; a temporary file of another machine's process and the user's own files stay.
TEST_F(BatchEndings, ASignalDuringASaveLeavesNoHalfWrittenFile)
{
    WriteText(folder.File("plunge.nc"), "%\nO1\nG90 G54 G00 X10. Y10. Z5.\nT1 M6\nG01 Z-1. F300\nG00 Z5.\nM30\n%\n");
    const std::vector<std::string> job = {"-Iplate.ini", "-X6", kPlate, kFinePitch, "-Ocut.dme", "plunge.nc"};
    // Stopped as soon as the temporary file appears, so that the save is surely under way.
    const char* const names[] = {"SIGTERM", "SIGHUP", "SIGUSR1", "SIGALRM", "SIGKILL"};
    int k = 0;
    for (int signal : {SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGKILL}) {
        const std::string name = names[k++];
        SCOPED_TRACE(name);
        WriteText(folder.File("cut.dme"), "the user's old work");
        const pid_t child = Start(job);
        ASSERT_EQ(WaitForFile(child, folder.path, "cut.dme.tmp", kHangGuardMs), 1);
        kill(child, SIGSTOP);
        kill(child, signal);
        kill(child, SIGCONT);
        if (signal != SIGKILL) {
            EXPECT_EQ(WaitGuarded(child), 255);
            EXPECT_TRUE(TemporaryFiles(folder.path).empty());
            const std::vector<std::string> records = ReadRecords(folder.File("qumbra.log"));
            ASSERT_FALSE(records.empty());
            for (const std::string& record : records) ExpectWholeRecord(record, folder.File("plunge.nc"));
            EXPECT_TRUE(EndsWith(records.back(), " - Aborted by " + name + ".")) << records.back();
            DeleteFileAtPath(folder.File("qumbra.log").c_str());
        } else {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(TemporaryFiles(folder.path).size(), 1u);
        }
        EXPECT_EQ(ReadText(folder.File("cut.dme")), "the user's old work");
    }
    // The STL text export as well: it gives up at its next batch of cells, and the old file stays.
    {
        WriteText(folder.File("cut.stl"), "the user's old mesh");
        const pid_t child = Start({"-Iplate.ini", "-X6", kPlate, kFinePitch, "-Ocut.stl", "plunge.nc"});
        ASSERT_EQ(WaitForFile(child, folder.path, "cut.stl.tmp", kHangGuardMs), 1);
        kill(child, SIGTERM);
        EXPECT_EQ(Wait(child), 255);
        EXPECT_TRUE(TemporaryFiles(folder.path).empty());
        EXPECT_EQ(ReadText(folder.File("cut.stl")), "the user's old mesh");
    }
    char otherMachine[96];
    std::snprintf(otherMachine, sizeof otherMachine, "cut.dme.tmp%ld-1-%08x", long(getpid()) + 1,
                  GetRewriteHostTag() ^ 0x10u);
    WriteText(folder.File(otherMachine), "another machine's save in progress");
    WriteText(folder.File("cut.dme.tmp"), "the user's file");
    EXPECT_EQ(Wait(Start({"-Iqumbra.ini", "-X6", "-D(100,80,0,0,0,-25)", "-Opocket.dme", "pocket.nc"})), 0);
    EXPECT_EQ(TemporaryFiles(folder.path), std::vector<std::string>{otherMachine});
    EXPECT_EQ(ReadText(folder.File("cut.dme.tmp")), "the user's file");
}

// Four runs that raise an alarm and four clean ones started at once in one folder: the shared macro
// log holds eight whole records, each with its own run's alarm or none.
TEST_F(BatchEndings, RunsStartedAtOnceWriteWholeRecordsToOneLog)
{
    WriteText(folder.File("bad.nc"), "%\nO0001\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nG00 X5000. Y10.\nM30\n%\n");
    std::vector<pid_t> runs;
    for (int k = 0; k < 8; k++) {
        const std::string out = "-Oout" + std::to_string(k) + ".dme";
        runs.push_back(Start({"-Iqumbra.ini", "-X6", "-D(100,80,0,0,0,-25)", out, k % 2 ? "pocket.nc" : "bad.nc"}));
    }
    for (int k = 0; k < 8; k++) EXPECT_EQ(Wait(runs[size_t(k)]), k % 2 ? 0 : 1) << k;
    const std::vector<std::string> records = ReadRecords(folder.File("qumbra.log"));
    ASSERT_EQ(records.size(), 8u);
    int clean = 0, alarms = 0;
    for (const std::string& record : records) {
        ExpectWholeRecord(record, folder.path);
        const std::string text = record.substr(22);
        if (text == folder.File("pocket.nc")) {
            clean++;
        } else {
            EXPECT_EQ(text, folder.File("bad.nc") + "(5) - Over Stroke of X-axis!");
            alarms++;
        }
    }
    EXPECT_EQ(clean, 4);
    EXPECT_EQ(alarms, 4);
}

// The log's records are whole or absent, each on its own line: a record another writer left without its
// line end (a program killed in the middle of one) does not swallow the next run's, and a run whose
// record does not fit under the file-size limit leaves the log as it was (standard error says why)
// rather than half a record the next one would be glued to; the run itself goes on to its end.
TEST_F(BatchEndings, RecordsAreWrittenWholeOrNotAtAll)
{
    const std::vector<std::string> job = {"-Iqumbra.ini", "-X6", "-D(100,80,0,0,0,-25)", "pocket.nc"};
    const std::string log = folder.File("qumbra.log");
    const std::string cut = "2026/01/02 03:04:05\xEF\xBC\x9A" + folder.File("other.nc") + "(12) - Ov";
    WriteText(log, cut);
    EXPECT_EQ(WaitGuarded(Start(job)), 0);
    std::string text = ReadText(log);
    ASSERT_EQ(text.compare(0, cut.size() + 1, cut + "\n"), 0) << text;
    const std::vector<std::string> records = ReadRecords(log);
    ASSERT_EQ(records.size(), 2u);
    ExpectWholeRecord(records[1], folder.File("pocket.nc"));

    // Ten bytes of the next record fit under the limit, the rest does not.
    const std::string before = ReadText(log);
    EXPECT_EQ(WaitGuarded(Start(job, 0, long(before.size()) + 10)), 0);
    EXPECT_EQ(ReadText(log), before);
    EXPECT_EQ(WaitGuarded(Start(job)), 0);
    text = ReadText(log);
    ASSERT_EQ(text.compare(0, before.size(), before), 0);
    ExpectWholeRecord(ReadRecords(log).back(), folder.File("pocket.nc"));
    EXPECT_EQ(ReadRecords(log).size(), 3u);
}

}  // namespace
