// Work and STL files as the real program's batch runs read them, with the English message file: a
// text STL is read whole or refused with its line (cut short, a vertex that is no three numbers, a
// missing line, text after its end), a mesh that encloses no volume is refused, and so is a work file
// whose grid no work can hold; for the work (-D, LOAD_WORK), the basic model (-K), a tool body
// (IMPORT) and a machine part (VICE MODEL) alike. Nothing is cut or saved after such a refusal (exit 2).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/app/batch_run_support.h"
#include "tests/work_model/stl/stl_test_support.h"

namespace {

using namespace batch_run_support;

class BatchModelFiles : public BatchCases {};

// A text box 10 x 10 x 5 (twelve facets, 86 lines: "solid", seven lines a facet, "endsolid").
std::string BoxText()
{
    std::vector<TestFacet> facets;
    const double lo[3] = {0, 0, -5}, hi[3] = {10, 10, 0};
    AddTestBox(&facets, lo, hi);
    return MakeTestStlText(facets);
}

// text with its line (counted from 1) replaced by line; "" removes it.
std::string WithLine(const std::string& text, int number, const std::string& line)
{
    size_t start = 0;
    for (int k = 1; k < number; ++k) start = text.find('\n', start) + 1;
    const size_t end = text.find('\n', start) + 1;
    return text.substr(0, start) + (line.empty() ? "" : line + "\n") + text.substr(end);
}

// Twelve facets whose three vertices are one point, as text or binary.
std::vector<TestFacet> PointFacets()
{
    std::vector<TestFacet> facets;
    const double p[3] = {1, 1, 1};
    for (int k = 0; k < 12; ++k) AddTestTriangle(&facets, p, p, p);
    return facets;
}

std::string BinaryText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(BatchModelFiles, ABrokenTextStlIsRefusedWithItsLine)
{
    const std::string box = BoxText();
    std::vector<TestFacet> flat;
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    AddTestTriangle(&flat, a, b, c);
    const struct {
        const char* name;
        std::string text;
        std::string fault;
    } files[] = {
        {"cut to 60 %", box.substr(0, box.size() * 6 / 10), "line "},
        {"letters for a vertex", WithLine(box, 4, "      vertex a b c"),
         "line 4, vertex a b c: a vertex is three numbers"},
        {"two numbers", WithLine(box, 4, "      vertex 1 2"), "line 4, vertex 1 2: a vertex is three numbers"},
        {"four numbers", WithLine(box, 4, "      vertex 1 2 3 4"), "line 4, vertex 1 2 3 4: a vertex is three numbers"},
        {"nan", WithLine(box, 4, "      vertex nan 0 0"), "line 4, vertex nan 0 0: a vertex is three numbers"},
        {"inf", WithLine(box, 4, "      vertex 0 inf 0"), "line 4, vertex 0 inf 0: a vertex is three numbers"},
        {"a decimal comma", WithLine(box, 4, "      vertex 0,5 0 0"),
         "line 4, vertex 0,5 0 0: a vertex is three numbers"},
        {"no facet line", WithLine(box, 2, ""), "line 2, outer loop: facet normal or endsolid stands here"},
        {"no endloop", WithLine(box, 7, ""), "line 7, endfacet: endloop stands here, after three vertices"},
        {"a fourth vertex", WithLine(box, 7, "      vertex 0 0 0"),
         "line 7, vertex 0 0 0: endloop stands here, after three vertices"},
        {"no endsolid", box.substr(0, box.rfind("endsolid")), "line 86: the file ends before endsolid"},
        {"text after endsolid", box + "solid again\n", "line 87, solid again: text follows endsolid"},
        {"one point", MakeTestStlText(PointFacets()), "the facets enclose no volume within the grid of pitch 0.5"},
        {"one point, binary", BinaryText(MakeTestStlBinary(PointFacets(), false)),
         "the facets enclose no volume within the grid of pitch 0.5"},
        {"one flat facet", MakeTestStlText(flat), "the facets enclose no volume within the grid of pitch 0.5"},
    };
    std::vector<RequestCase> cases;
    for (const auto& f : files) {
        const std::string refused = "：" + folder.File("w.stl") + " - The STL cannot be used: " + f.fault;
        cases.push_back({f.name, {{"w.stl", f.text}}, "-Dw.stl -Oout.dme", 2, {refused}});
        // A macro's LOAD_WORK takes the same reader: two kinds of fault are enough to show it.
        if (std::string(f.name) != "letters for a vertex" && std::string(f.name) != "one point") continue;
        cases.push_back({f.name,
                         {{"w.stl", f.text}, {"job.mac", "LOAD_WORK w.stl\nSAVE_WORK out.dme\n"}},
                         "-X6 job.mac",
                         2,
                         {refused}});
    }
    // The same box whole, in either case and with signs, is a work.
    std::vector<TestFacet> facets;
    const double lo[3] = {0, 0, -5}, hi[3] = {10, 10, 0};
    AddTestBox(&facets, lo, hi);
    cases.push_back({"the box", {{"w.stl", box}}, "-Dw.stl -Oout.dme", 0, {}, 1});
    cases.push_back({"upper case with signs",
                     {{"w.stl", MakeTestStlText(facets, TEXT_UPPER, true)}},
                     "-Dw.stl -Oout.dme",
                     0,
                     {},
                     1});
    RunCases(cases);
}

// The basic model, a tool body and a vice model are read by the same reader: what it refuses names its
// line, and the step that needed the model is not done.
TEST_F(BatchModelFiles, ModelsOfEveryRoleAreRefusedAlike)
{
    const std::string vertex = WithLine(BoxText(), 4, "      vertex 1 2");
    const std::string point = MakeTestStlText(PointFacets());
    // The demo's tools and tool 5 of the body, which the program calls.
    const std::string tools =
        ReadText(folder.File("demo.ttl")) + "MAGAZINE 5 IMPORT \"body.stl\", 0, 0, 0, 6\nLENGTH 60\n";
    const std::string program = "%\nO1\nG90 G54\nT5 M6\nG00 X30. Y25. Z5.\nG01 Z-1. F100.\nG00 Z50.\nM30\n%\n";
    const std::string machine = ReadText(folder.File("vmc3.mtl")) + "VICE MODEL vice.stl\n";
    const std::string box = kBox;
    RunCases({
        {"basic model",
         {{"basic.stl", vertex}},
         box + " -Kbasic.stl -XD+0.1H2 -Oout.dme",
         2,
         {"：" + folder.File("basic.stl") +
          " - The basic model cannot be used: line 4, vertex 1 2: a vertex is three numbers.\n"}},
        // A model without material would paint the whole work as a difference.
        {"basic model of one point",
         {{"basic.stl", point}},
         box + " -Kbasic.stl -XD+0.1H2 -Oout.dme",
         2,
         {"：" + folder.File("basic.stl") +
          " - The basic model cannot be used: the facets enclose no volume within the grid of pitch 0.5.\n"}},
        {"tool body",
         {{"body.stl", vertex}, {"case.ttl", tools}, {"t5.nc", program}},
         "-X6 " + box + " -Tcase.ttl -Oout.dme t5.nc",
         2,
         {"case.ttl - The tool table has entries that cannot be used. (tool 5: STL file body.stl cannot be read (line "
          "4, vertex 1 2: a vertex is three numbers))\n",
          "t5.nc - Tool 5 cannot cut: the tool table refused its entry"}},
        {"tool body of one point",
         {{"body.stl", point}, {"case.ttl", tools}, {"t5.nc", program}},
         "-X6 " + box + " -Tcase.ttl -Oout.dme t5.nc",
         2,
         {"(tool 5: STL file body.stl cannot be read (the facets enclose no volume))\n"}},
        {"vice",
         {{"vice.stl", vertex}, {"case.mtl", machine}},
         "-X6 " + box + " -Mcase.mtl -Oout.dme pocket.nc",
         2,
         {"：vice.stl - The STL cannot be used: line 4, vertex 1 2: a vertex is three numbers.\n"}},
        {"vice of one point",
         {{"vice.stl", point}, {"case.mtl", machine}},
         "-X6 " + box + " -Mcase.mtl -Oout.dme pocket.nc",
         2,
         {"：vice.stl - The STL cannot be used: no facet has an area.\n"}},
    });
}

// A scale option gives its factor whole: "S" alone, a centre alone or a factor with text after it
// would scale by nothing the user wrote.
TEST_F(BatchModelFiles, AScaleOptionGivesItsFactor)
{
    const std::string malformed = " - The argument is malformed.\n";
    std::vector<RequestCase> cases;
    for (const char* option : {"S", "S(0,0,0)", "S1-2", "MX5x"}) {
        const std::string written = std::string("-Dw.stl,") + option;
        cases.push_back(
            {option, {{"w.stl", BoxText()}}, "'" + written + "' -Oout.dme", 2, {"：" + written + malformed}});
    }
    // A comma that ends the line names no option either (the option's letters lie past the line).
    cases.push_back(
        {"comma at the line's end", {{"w.stl", BoxText()}}, "-Oout.dme -Dw.stl,", 2, {"：-Dw.stl," + malformed}});
    for (const char* option : {"S0.5", "S(0,0,0)2", "MX5"})
        cases.push_back({option, {{"w.stl", BoxText()}}, std::string("'-Dw.stl,") + option + "' -Oout.dme", 0, {}, 1});
    RunCases(cases);
}

// A work file whose grid no work holds (a pitch below a nanometre, a node beyond a kilometre) is
// refused instead of loading an empty work or one whose coordinates overflow.
TEST_F(BatchModelFiles, AWorkFileWhoseGridNoWorkHoldsIsRefused)
{
    ASSERT_EQ(Run("\"-D(10,10,0,0,0,-5)\" -Ogood.dme"), 0);
    const std::string good = ReadText(folder.File("good.dme"));
    // The grid numbers after the 12-byte header, the 12 placement numbers and the three node counts:
    // the pitch, then the origin's x, y, z.
    const size_t pitchAt = 12 + 96 + 12;
    auto with = [&](size_t at, double value) {
        std::string bytes = good;
        std::memcpy(&bytes[at], &value, sizeof value);
        return bytes;
    };
    const std::string refused =
        " - The work's grid is outside what a work can hold (a pitch of at least 0.000001 "
        "mm, every node within 1000000 mm of the origin).\n";
    std::vector<RequestCase> cases;
    const struct {
        const char* name;
        size_t at;
        double value;
    } grids[] = {{"pitch 1e308", pitchAt, 1e308},
                 {"pitch 1e-9", pitchAt, 1e-9},
                 {"pitch 5e-324", pitchAt, 5e-324},
                 {"origin 1e308", pitchAt + 8, 1e308},
                 {"last node beyond", pitchAt + 8, 999999.9}};
    for (const auto& g : grids) {
        cases.push_back({g.name,
                         {{"w.dme", with(g.at, g.value)}},
                         "-Dw.dme -Oout.dme",
                         2,
                         {"：" + folder.File("w.dme") + refused}});
    }
    cases.push_back({"pitch 10", {{"w.dme", with(pitchAt, 10.0)}}, "-Dw.dme -Oout.dme", 0, {}, 1});
    RunCases(cases);
}

}  // namespace
