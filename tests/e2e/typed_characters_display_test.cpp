// The view's character keys typed on a real X display under two keyboard layouts. TypedCharactersUnderXvfb
// starts this program again under xvfb-run with QUMBRA_TYPED_CHARACTERS_UNDER_XVFB=1; there, for a US
// and a Japanese layout (setxkbmap before each start of the program), xdotool types "^" and "@" into
// the frame: "^" steps the basic model's display and "@" toggles the perspective, whichever keys the
// layout types them with (Shift+6 and Shift+2 on the US layout), and neither turns the view; the digit
// keys still turn it to their presets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/view_settings_services.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/xvfb_rerun.h"

namespace {

const char kInnerVariable[] = "QUMBRA_TYPED_CHARACTERS_UNDER_XVFB";

TEST(TypedCharactersUnderXvfb, CaretAndAtActByTheCharacterOnEveryLayout)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool", "setxkbmap"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "TypedCharactersUsOnDisplay.*", 1);
    CheckTestsUnderXvfb(kInnerVariable, "TypedCharactersJpOnDisplay.*", 1);
}

// --- The inner run -----------------------------------------------------------------------------------

struct ViewState {
    double angleA = 0.0, angleB = 0.0;
    int perspective = 0, basicModelMode = 0;
};

ViewState ReadViewState()
{
    ViewState state;
    OnUiThread([&] {
        state.angleA = g_ViewAngleA;
        state.angleB = g_ViewAngleB;
        state.perspective = g_Perspective;
        state.basicModelMode = g_BasicModelDisplayMode;
    });
    return state;
}

// Types keys (xdotool's key names) into the frame and waits until changed(state) holds; the state then.
template <typename Changed>
ViewState TypeAndWait(const std::string& keys, Changed changed)
{
    Xdotool("key --clearmodifiers " + keys);
    ViewState state = ReadViewState();
    for (int i = 0; i < kDialogGuard && !changed(state); ++i) {
        SleepMs(25);
        state = ReadViewState();
    }
    WaitForPostedMessages();
    return ReadViewState();
}

struct LayoutResult {
    ViewState start, caret, at, six, two;
};

void TypeUnderLayout(const char* layout, LayoutResult* out)
{
    LayoutResult& result = *out;
    EXPECT_EQ(std::system(("setxkbmap " + std::string(layout)).c_str()), 0) << layout;
    DemoFolder demo(1);
    InFolder inside(demo.folder.path);
    WriteCubeStl(demo.folder.File("cube.stl"));
    std::string ini;
    ReadWholeFile("qumbra.ini", &ini);
    const size_t section = ini.find("[DMEdata]\n");
    ASSERT_NE(section, std::string::npos);
    demo.folder.Write("qumbra.ini", ini.insert(section + 10, "BASIC MODEL=cube.stl\n"));
    const int exitCode = RunProgramWatching([&] {
        // The frame takes the keyboard; the pointer rests on the view.
        Xdotool("search --onlyvisible --name machining windowfocus --sync mousemove --window %1 300 300");
        result.start = ReadViewState();
        const ViewState start = result.start;
        result.caret =
            TypeAndWait("asciicircum", [&](const ViewState& s) { return s.basicModelMode != start.basicModelMode; });
        result.at = TypeAndWait("at", [&](const ViewState& s) { return s.perspective != start.perspective; });
        result.six = TypeAndWait("6", [&](const ViewState& s) { return s.angleA != start.angleA; });
        result.two = TypeAndWait("2", [&](const ViewState& s) { return s.angleA == 135.0; });
    });
    EXPECT_EQ(exitCode, 0) << layout;
}

void ExpectCharactersActed(const char* layout)
{
    LayoutResult r;
    TypeUnderLayout(layout, &r);
    // "^": the basic model's display steps on; the view keeps its angles.
    EXPECT_NE(r.caret.basicModelMode, r.start.basicModelMode);
    EXPECT_EQ(r.caret.angleA, r.start.angleA);
    EXPECT_EQ(r.caret.angleB, r.start.angleB);
    // "@": the perspective toggles; the view keeps its angles.
    EXPECT_EQ(r.at.perspective, r.start.perspective ? 0 : 1);
    EXPECT_EQ(r.at.angleA, r.start.angleA);
    EXPECT_EQ(r.at.angleB, r.start.angleB);
    // The digits stay the presets: 6 turns angle A by 15 degrees, 2 turns it to 135.
    EXPECT_NE(r.six.angleA, r.start.angleA);
    EXPECT_EQ(r.two.angleA, 135.0);
}

// One program run per process: each layout has its run under Xvfb of its own.
TEST(TypedCharactersUsOnDisplay, CaretIsShift6AndAtShift2)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (TypedCharactersUnderXvfb starts it)";
    ExpectCharactersActed("us");
}

TEST(TypedCharactersJpOnDisplay, CaretAndAtHaveKeysOfTheirOwn)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (TypedCharactersUnderXvfb starts it)";
    ExpectCharactersActed("jp");
}

}  // namespace
