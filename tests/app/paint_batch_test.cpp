// Batch conversions of a work through the real program, read back with the work model's readers:
// "-XPP", "-XPC", "-XP<n>C" and "-XPAC" paint and strip the work before it is saved; "-O" writes
// ".DMEZ" ray for ray and the three STL kinds; a missing work or a refused pen (also the difference
// painting's) leaves a record of the macro log and no file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "work_model/files/compressed_work_files.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/stl/stl_files.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

// The folder the test copies its settings, tool table, controller and machine files from.
const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

// Returns the file's text as read by ReadWholeFile. Tests use it for run.txt and qumbra.log.
std::string ReadText(const std::string& path)
{
    std::string text;
    ReadWholeFile(path.c_str(), &text);
    return text;
}

// Calls visit with every end's value and attribute byte of the three families.
void VisitEnds(WorkModel* work, const std::function<void(double, uint8_t*)>& visit)
{
    for (DexelFamily* f : {&work->familyZ, &work->familyY, &work->familyX}) {
        for (int d = 0; d < f->rayCount; ++d) {
            // Rays with no ends are skipped, so visit is never called for an empty ray.
            if (f->counts[d] <= 0) continue;
            double endPair[2];
            uint8_t pair[2];
            // endPair and pair are local to each ray, so the pointers obtained for one ray are
            // used only before the next ray begins.
            const double* ends = GetDexelEndsForReading(d, f->capacity, f->counts, f->ends, endPair);
            uint8_t* bytes = BeginDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, pair);
            for (int k = 0; k < f->counts[d]; ++k) visit(ends[k], &bytes[k]);
            // Every Begin is paired with a Finish, even when visit only reads, so the attribute
            // bytes of each ray are handed back before the next ray.
            FinishDexelAttributesEdit(d, f->capacity, f->counts, f->ends, f->attributes, f->values, bytes, pair);
        }
    }
}

class PaintBatch : public ::testing::Test {
protected:
    // Each run gets its own temporary folder with this prefix. Every file the program reads or
    // writes lands there.
    ScopedTempFolder folder{"qumbra_paint_batch_"};

    void SetUp() override
    {
        // Without the program binary there is nothing to run, so the test is skipped, not failed.
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"})
            ASSERT_TRUE(WriteTestFile(folder.File(name), ReadText(kDemoFolder + name)));
        // The work: the box saved by the program, its ends given pens 1 to 15 in turn.
        ASSERT_EQ(Run("\"-D(20,10,0,0,0,-10)\" -Obox.dme"), 0) << ReadText(folder.File("run.txt"));
        WorkModel work{};
        ASSERT_EQ(LoadWorkModelDme(&work, folder.File("box.dme").c_str(), nullptr), 1);
        int n = 0;
        // The pen number sits in the high four bits, and bit 0 (painted) is left clear. Pens cycle
        // 1 to 15: the first end gets pen 1, the fifteenth pen 15, the sixteenth pen 1 again. Pen
        // 0 never occurs.
        VisitEnds(&work, [&](double, uint8_t* b) { *b = static_cast<uint8_t>(((n++ % 15) + 1) << 4); });
        // An identity rotation and a zero origin save the work as loaded.
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
        ASSERT_EQ(SaveWorkModel(&work, folder.File("w.dme").c_str(), 0, 0, 0, identity, origin), 1);
        DestroyWorkModel(&work);
    }
    int Run(const std::string& arguments)
    {
        // Runs the program from the folder with the copied settings file. All its output goes to
        // run.txt so that failures can show it.
        const std::string command =
            "cd '" + folder.path + "' && " + QUMBRA_BINARY + " -Iqumbra.ini " + arguments + " > run.txt 2>&1";
        const int status = std::system(command.c_str());
        // The exit code on a normal exit, otherwise −1000, a value no exit code takes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
    // Counts of the ends of a saved work: painted, and per pen 0 to 15.
    struct Tally {
        int ends = 0, painted = 0, pens[16] = {};
    };
    // Loading uses EXPECT, not ASSERT, so an unreadable file gives zero counts and the calling
    // test carries on to its own checks.
    Tally Read(const std::string& name)
    {
        Tally tally;
        WorkModel work{};
        EXPECT_EQ(LoadWorkModelDme(&work, folder.File(name).c_str(), nullptr), 1) << name;
        VisitEnds(&work, [&](double, uint8_t* b) {
            ++tally.ends;
            // Bit 0 of an attribute byte marks a painted end. The high four bits give the pen
            // counted in pens.
            tally.painted += *b & 1;
            ++tally.pens[*b >> 4];
        });
        DestroyWorkModel(&work);
        return tally;
    }
};

TEST_F(PaintBatch, PaintAndStripStepsChangeTheSavedWork)
{
    const Tally before = Read("w.dme");
    ASSERT_GT(before.ends, 0);
    // No end starts with pen 0, since SetUp gave every end a pen from 1 to 15.
    EXPECT_EQ(before.pens[0], 0);

    ASSERT_EQ(Run("w.dme -XPP -Opainted.dme"), 0) << ReadText(folder.File("run.txt"));
    const Tally painted = Read("painted.dme");
    EXPECT_EQ(painted.painted, before.ends);
    // Painting sets the painted bit on every end and keeps every pen.
    EXPECT_EQ(painted.pens[3], before.pens[3]);  // the pens stay

    ASSERT_EQ(Run("painted.dme -XPC -Ostripped.dme"), 0) << ReadText(folder.File("run.txt"));
    EXPECT_EQ(Read("stripped.dme").painted, 0);

    ASSERT_EQ(Run("w.dme -XP3C -Open3.dme"), 0) << ReadText(folder.File("run.txt"));
    const Tally pen3 = Read("pen3.dme");
    EXPECT_EQ(pen3.pens[3], 0);
    // -XP3C returns only pen 3's ends to pen 0. The pen 13 count, unchanged, shows that 13 is not
    // treated as 3.
    EXPECT_EQ(pen3.pens[0], before.pens[3]);
    EXPECT_EQ(pen3.pens[13], before.pens[13]);

    ASSERT_EQ(Run("w.dme -XP13C -Open13.dme"), 0) << ReadText(folder.File("run.txt"));
    EXPECT_EQ(Read("pen13.dme").pens[13], 0);
    // -XP13C clears pen 13 only; pen 1 is not taken from its first digit.
    EXPECT_EQ(Read("pen13.dme").pens[1], before.pens[1]);

    // Both the A form and pen 16 clear every pen, so pen 0 ends up with all the ends.
    for (const char* all : {"-XPAC", "-XP16C"}) {
        ASSERT_EQ(Run(std::string("w.dme ") + all + " -Oall.dme"), 0) << all << ReadText(folder.File("run.txt"));
        EXPECT_EQ(Read("all.dme").pens[0], before.ends) << all;
    }
}

TEST_F(PaintBatch, SavesReadBackInTheirFormat)
{
    ASSERT_EQ(Run("w.dme -Oo.dmez"), 0) << ReadText(folder.File("run.txt"));
    EXPECT_EQ(IsCompressedFile(folder.File("o.dmez").c_str()), 1);
    // The compressed save must leave no uncompressed tmp.dme behind in the folder.
    EXPECT_FALSE(DoesFileExist(folder.File("tmp.dme").c_str()));
    WorkModel original{}, back{};
    ASSERT_EQ(LoadWorkModelDme(&original, folder.File("w.dme").c_str(), nullptr), 1);
    ASSERT_EQ(LoadWorkFileForCommand(nullptr, &back, folder.File("o.dmez").c_str(), nullptr, nullptr), 1);
    std::vector<std::pair<double, int>> a, b;
    VisitEnds(&original, [&](double v, uint8_t* x) { a.emplace_back(v, *x); });
    VisitEnds(&back, [&](double v, uint8_t* x) { b.emplace_back(v, *x); });
    // Every end value and attribute byte comes back in the same order, and the Z family has the
    // same ray count.
    EXPECT_EQ(a, b);
    EXPECT_EQ(original.familyZ.rayCount, back.familyZ.rayCount);
    DestroyWorkModel(&original);
    DestroyWorkModel(&back);

    const struct {
        const char* argument;
        const char* file;
        int kind;
    } kinds[] = {
        {"-Oa.stl", "a.stl", STL_ASCII}, {"-Ob.stl,b", "b.stl", STL_BINARY_LE}, {"-Oc.stl,b2", "c.stl", STL_BINARY_BE}};
    for (const auto& k : kinds) {
        ASSERT_EQ(Run(std::string("w.dme ") + k.argument), 0) << k.argument << ReadText(folder.File("run.txt"));
        EXPECT_EQ(DetectStlKind(folder.File(k.file).c_str()), k.kind) << k.argument;
    }
}

TEST_F(PaintBatch, MissingWorkOrRefusedPenIsLoggedAndNothingSaved)
{
    std::vector<TestFacet> facets;
    const double low[3] = {-1, -1, -11}, high[3] = {15, 11, 1};
    AddTestBox(&facets, low, high);
    // A box model in binary STL for the -K difference-painting cases.
    ASSERT_TRUE(WriteTestFile(folder.File("basic.stl"), MakeTestStlBinary(facets, false)));
    const struct {
        const char* arguments;
        const char* record;
    } cases[] = {{"w.dme -XP17C -Oout.dme", "(ペン17)"},
                 {"w.dme -XP19C -Oout.dme", "(ペン19)"},
                 {"none.dme -XPP -Oout.dme", "none.dme - "},
                 {"w.dme -Kbasic.stl -XD+0.1N17 -Oout.dme", "(ペン17)"},
                 // The pen number is read whole: H20 is pen 20 (no pen 2), H99 pen 99 (no pen 9).
                 {"w.dme -Kbasic.stl -XD+0.1H20 -Oout.dme", "(ペン20)"},
                 {"w.dme -Kbasic.stl -XD+0.1H99 -Oout.dme", "(ペン99)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The log is removed before each case, so the record it is searched for comes from this
        // run only.
        std::remove(folder.File("qumbra.log").c_str());
        // Each refused case must exit with 2, leave its record in qumbra.log, and save no out.dme.
        EXPECT_EQ(Run(c.arguments), 2) << ReadText(folder.File("run.txt"));
        const std::string log = ReadText(folder.File("qumbra.log"));
        EXPECT_NE(log.find(c.record), std::string::npos) << log;
        EXPECT_FALSE(DoesFileExist(folder.File("out.dme").c_str()));
    }
}

}  // namespace
