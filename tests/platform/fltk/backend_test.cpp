// The FLTK backend on a real X display. FltkUnderXvfb.RunsTheBackendTests starts this program again
// under xvfb-run with QUMBRA_FLTK_UNDER_XVFB=1; the FltkBackend tests run only there: a frame with a
// Japanese menu, ten status parts, a progress bar and an OpenGL view read back from a screenshot,
// menu commands, keys and clicks, a dialog from a template, a message box and the choosers.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/status_bar.h"
#include "tests/scoped_temp_folder.h"
#include "tests/xvfb_rerun.h"
#include "tests/test_waits.h"

namespace {

// Name of the environment variable that marks the run under Xvfb: the outer test, every
// FltkBackend SetUp and the global environment's TearDown all check it to decide which side they
// are on.
const char kInnerVariable[] = "QUMBRA_FLTK_UNDER_XVFB";

// --- The outer run: this program under Xvfb -----------------------------------------------------

TEST(FltkUnderXvfb, RunsTheBackendTests)
{
    // In the run under Xvfb this test steps aside, so it can never start yet another run of the
    // program.
    if (IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "this is the run under Xvfb";
    // A machine without xvfb-run skips this test rather than failing it.
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    // The suppressions name the libraries that keep caches for the life of the process; a few of
    // fontconfig's blocks have no usable stack (the library has no frame pointers), so leaks do not end
    // the run by themselves: the report is checked below instead.
    const std::string log = ProgramTempFolder().File("xvfb.log");
    std::string output;
    // The program runs again with only the FltkBackend tests selected; everything it prints lands
    // in output, and the log path is handed to the run.
    const int status = RunSelfUnderXvfb(kInnerVariable, "FltkBackend.*", log, &output);
    // The log file is only needed during the run and is removed at once.
    std::remove(log.c_str());
    std::printf("%s\n", output.c_str());
    // status is a wait status, so the inner run must first have ended through exit and not through
    // a signal before its exit code means anything.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
    // A skipped FltkBackend test in the inner run means SetUp did not see the variable, so the run
    // must show a pass line and no skip line.
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
    // A leak whose stack reaches our own code (this program or its sources) is ours to fix.
    size_t report = output.find("ERROR: LeakSanitizer");
    // The leak report runs from the sanitizer's error line up to its summary. If "SUMMARY:" is
    // missing, find gives npos, the length becomes huge and substr takes everything to the end of
    // the output.
    if (report != std::string::npos) {
        std::string leaks = output.substr(report, output.find("SUMMARY:", report) - report);
        // Only the executable's base name is searched for. With no '/' in the path, rfind gives
        // npos and npos + 1 wraps to 0, so the whole path is kept.
        std::string program = SelfExecutablePath();
        program = program.substr(program.rfind('/') + 1);
        EXPECT_EQ(leaks.find(program), std::string::npos) << leaks;
        // Any stack frame that names a file under the source tree also counts as a leak of this
        // program.
        EXPECT_EQ(leaks.find(QUMBRA_SOURCE_DIR), std::string::npos) << leaks;
    }
}

// --- The frame of the tests -----------------------------------------------------------------------

constexpr int kOpenCommand = 101;
// Menu command ids. WM_COMMAND carries them in the low word of wParam, which is where the tests
// look for them.
constexpr int kExitCommand = 102;
constexpr int kGridCommand = 201;
constexpr int kPerspectiveCommand = 202;
constexpr int kRotateCommand = 203;
// The bitmap resource id that the resource provider in the bitmap test answers with kPicture.
constexpr int kRotateBitmap = 228;
// A private message that only FrameProc understands. It answers with wParam * 6, so a sender can
// check both that it was served and that the answer came back.
constexpr unsigned kAskMessage = WM_USER + 5;

// Everything the window procedures record and the tests read. The procedures are plain function
// pointers with no context, so the record is one global. It is reset in CreateTestFrame and in
// TearDown. enabledDuringAsk stays -1 until kAskMessage is served, and paints counts only paints
// that had a current GL context.
struct FrameRecord {
    WindowHandle frame = nullptr;
    WindowHandle view = nullptr;
    WindowHandle statusBar = nullptr;
    WindowHandle progress = nullptr;
    MenuHandle menu = nullptr;
    std::vector<UiMessage> frameMessages;  // UI thread
    std::vector<UiMessage> viewMessages;   // UI thread
    int viewWidth = 0;
    int viewHeight = 0;
    int paints = 0;
    GLuint listBase = 0;
    int enabledDuringAsk = -1;
};
FrameRecord g_Frame;

// Compiled once into a display list at WM_CREATE and replayed on each paint.
void DrawScene()
{
    // A red cube turned to show three faces, lit from the viewer's side, in front of a larger green
    // square drawn after it: only the depth test keeps the cube in front.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // A w of 0 makes this a directional light. It is set before the rotations, so the light stays
    // fixed relative to the viewer while the cube turns.
    const GLfloat lightDirection[] = {0.2f, 0.6f, 1.0f, 0.0f};
    const GLfloat red[] = {0.9f, 0.05f, 0.05f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, lightDirection);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, red);
    glPushMatrix();
    // The two turns show three faces, each at a different angle to the light. This is the spread
    // of red shades that the screenshot test measures.
    glRotatef(30.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    static const GLfloat kNormals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    static const GLfloat kCorners[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    };
    glBegin(GL_QUADS);
    for (int face = 0; face < 6; ++face) {
        glNormal3fv(kNormals[face]);
        // Each corner is scaled by 0.4, so the cube's half-side is 0.4 units and it covers the
        // centre of the view.
        for (const auto& c : kCorners[face]) glVertex3f(0.4f * c[0], 0.4f * c[1], 0.4f * c[2]);
    }
    glEnd();
    glPopMatrix();
    // With lighting off the square takes the plain colour 0.8 green, about 204 out of 255, which
    // is above IsGreen's threshold of 150.
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 0.8f, 0.0f);
    glBegin(GL_QUADS);
    // The square's corners at ±0.95 leave room for a sample at (0.9, 0.9) outside the cube. Its
    // depth of -3 lies inside the ortho range of -10 to 10.
    glVertex3f(-0.95f, -0.95f, -3.0f);
    glVertex3f(0.95f, -0.95f, -3.0f);
    glVertex3f(0.95f, 0.95f, -3.0f);
    glVertex3f(-0.95f, 0.95f, -3.0f);
    glEnd();
}

void SetProjection()
{
    // Returns early before the first WM_SIZE, when both sizes are still 0 and the aspect ratio
    // would divide by zero.
    if (g_Frame.viewHeight <= 0 || g_Frame.viewWidth <= 0) return;
    glViewport(0, 0, g_Frame.viewWidth, g_Frame.viewHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double aspect = static_cast<double>(g_Frame.viewWidth) / g_Frame.viewHeight;
    // y spans -1 to 1 and x is scaled by the aspect ratio, so one GL unit is half the view height
    // in pixels. For a 500-pixel view that is 250 pixels, the same scale the screenshot test
    // computes as "half".
    glOrtho(-aspect, aspect, -1.0, 1.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Every message is recorded before it is handled, including ones that fall through to
// DefaultWindowProc.
intptr_t ViewProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    g_Frame.viewMessages.push_back(UiMessage{window, message, wParam, lParam});
    switch (message) {
    case WM_CREATE:
        // The view refuses creation with -1 when it cannot get a GL context or make it current.
        // Display lists need that context.
        if (!CreateUiGlContext(window, 1) || !MakeUiGlCurrent(window)) return -1;
        // As the program does: reserve the list names while the view is being created.
        g_Frame.listBase = glGenLists(400034);
        glNewList(g_Frame.listBase, GL_COMPILE);
        DrawScene();
        glEndList();
        return 0;
    case WM_SIZE:
        // WM_SIZE packs the width into the low word of lParam and the height into the high word.
        g_Frame.viewWidth = static_cast<int>(LowWord(static_cast<uintptr_t>(lParam)));
        g_Frame.viewHeight = static_cast<int>(HighWord(static_cast<uintptr_t>(lParam)));
        // The viewport and projection belong to the GL context, so they are set only when the
        // context can be made current.
        if (MakeUiGlCurrent(window)) SetProjection();
        return 0;
    case WM_PAINT:
        // BeginUiPaint and EndUiPaint always come in a pair, even when the context cannot be made
        // current and nothing is drawn.
        BeginUiPaint(window);
        if (MakeUiGlCurrent(window)) {
            glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glCallList(g_Frame.listBase);
            SwapUiGlBuffers(window);
            // glFinish blocks until the drawing has completed. Only after that is the context
            // released and the paint counted, and CreateTestFrame waits on that count.
            glFinish();
            MakeUiGlCurrent(nullptr);
            ++g_Frame.paints;
        }
        EndUiPaint(window);
        return 0;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}

intptr_t FrameProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // Records every message, as ViewProc does, so that tests can look for WM_COMMAND, WM_SIZE,
    // WM_ACTIVATE and WM_PAINT.
    g_Frame.frameMessages.push_back(UiMessage{window, message, wParam, lParam});
    switch (message) {
    case WM_SIZE: {
        int width = static_cast<int>(LowWord(static_cast<uintptr_t>(lParam)));
        int height = static_cast<int>(HighWord(static_cast<uintptr_t>(lParam)));
        // The status bar is handed the frame's WM_SIZE unchanged so it can lay itself out. The
        // view is given the client area less the 24 pixels that CreateStatusBar was given.
        if (g_Frame.statusBar != nullptr) SendUiMessage(g_Frame.statusBar, WM_SIZE, wParam, lParam);
        if (g_Frame.view != nullptr) MoveUiWindow(g_Frame.view, 0, 0, width, height - 24);
        return 0;
    }
    // Notes whether the frame was enabled while the send was served. Sending 3 gives 18 in the
    // popup test; sending 7 gives 42 in the dialog test, where the frame must be disabled.
    case kAskMessage: g_Frame.enabledDuringAsk = IsUiWindowEnabled(window); return static_cast<intptr_t>(wParam) * 6;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}

// Builds a bar with two popups whose UTF-8 captions carry '&' mnemonics. The second popup, at
// index 1, is the one the bitmap test fetches with GetUiSubMenu.
MenuHandle BuildJapaneseMenu()
{
    MenuHandle bar = CreateUiMenu();
    MenuHandle file = CreateUiPopupMenu();
    AppendUiMenuItem(file, MF_STRING, kOpenCommand, "開く(&O)...");
    AppendUiMenuItem(file, MF_SEPARATOR, 0, nullptr);
    AppendUiMenuItem(file, MF_STRING, kExitCommand, "終了(&X)");
    AppendUiSubMenu(bar, file, "ファイル(&F)");
    MenuHandle view = CreateUiPopupMenu();
    AppendUiMenuItem(view, MF_STRING, kGridCommand, "グリッド表示(&G)");
    AppendUiSubMenu(bar, view, "表示(&V) View");
    return bar;
}

// Runs the loop (with timers) until done() or the time limit; returns done().
int RunLoopUntil(const std::function<int()>& done, unsigned limitMs)
{
    // The condition is checked before each pass of the loop. A condition that always gives 0
    // simply pumps events for the whole limit, which is how the tests let pending events settle.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < end) RunUiLoopOnce(20, 1, nullptr);
    // Gives the condition's value at the end, so a time-out still reports success if the last pass
    // satisfied it.
    return done();
}

// Sleeps in 5 ms steps without pumping any events, so it is meant for threads other than the UI
// thread.
void WaitFor(const std::function<int()>& done, unsigned limitMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Ends a stuck modal loop so that a failure does not hang the run.
struct QuitAfter {
    // The destructor sets cancelled, and the watcher thread polls it every 5 ms through WaitFor.
    // If the time runs out first, a quit request with -99 is posted to end whatever modal loop is
    // running.
    std::atomic<int> cancelled{0};
    std::thread thread;
    explicit QuitAfter(unsigned ms)
    {
        thread = std::thread([this, ms] {
            WaitFor([this] { return cancelled.load(); }, ms);
            if (!cancelled) PostQuitUiMessage(-99);
        });
    }
    ~QuitAfter()
    {
        // cancelled must be set before the join; otherwise the join would wait out the whole time
        // limit and then post a stray quit request.
        cancelled = 1;
        thread.join();
    }
};

void CreateTestFrame()
{
    // The record is reset before any window exists, so messages from the creation itself land in a
    // fresh record.
    g_Frame = FrameRecord();
    UiRect rect = {0, 0, 800, 560};
    // A top-level window, with no parent and no style bits, of 800 x 560.
    g_Frame.frame = CreateUiWindow("QumbraFrame", "キュムブラ テスト / Qumbra test", FrameProc, nullptr, 0, &rect, 0);
    ASSERT_NE(g_Frame.frame, nullptr);
    g_Frame.menu = BuildJapaneseMenu();
    SetUiWindowMenu(g_Frame.frame, g_Frame.menu);
    // The view's first rectangle is the frame's height of 560 less the 24-pixel status bar.
    // FrameProc sets the same split on each WM_SIZE.
    UiRect viewRect = {0, 0, 800, 536};
    g_Frame.view = CreateUiWindow("Picture", "", ViewProc, g_Frame.frame, WS_CHILD | WS_VISIBLE, &viewRect, 0);
    ASSERT_NE(g_Frame.view, nullptr);
    g_Frame.statusBar = CreateStatusBar(g_Frame.frame, 24);
    ASSERT_NE(g_Frame.statusBar, nullptr);
    int edges[10];
    // Nine right edges at 110, 180, …, 670, that is 110 + 70 * i up to i = 8. The tenth part is
    // given -1 instead of a coordinate.
    for (int i = 0; i < 9; ++i) edges[i] = 110 + 70 * i;
    edges[9] = -1;
    SetStatusBarParts(g_Frame.statusBar, 10, edges);
    // Parts 7 and 8 carry tab characters inside their texts, and only part 7 is given SBT_POPOUT.
    const char* texts[10] = {"準備完了 Ready", "X 12.500",   "Y -3.000", "Z 40.000",     "工具 T01",
                             "送り F1200",     "主軸 S8000", "\t中央",   "右\t\t右寄せ", "残り 00:42"};
    for (int i = 0; i < 10; ++i) SetStatusBarPartText(g_Frame.statusBar, i, texts[i], i == 7 ? SBT_POPOUT : 0);
    UiRect part;
    // The progress bar is placed inside the last part, 4 pixels in from each side and from y = 3
    // to 21 within the 24-pixel bar.
    ASSERT_EQ(GetStatusBarPartRect(g_Frame.statusBar, 9, &part), 1);
    UiRect progressRect = {part.left + 4, 3, part.right - 4, 21};
    g_Frame.progress = CreateProgressBar(g_Frame.statusBar, &progressRect, "progress");
    ASSERT_NE(g_Frame.progress, nullptr);
    // A range of 0 to 200 with position 120 shows the bar 60% full.
    SetProgressRange(g_Frame.progress, 0, 200);
    SetProgressPosition(g_Frame.progress, 120);
    ShowUiWindow(g_Frame.progress, SW_SHOW);
    ShowUiWindow(g_Frame.frame, SW_SHOW);
    // The focus goes to the view, so keys simulated on the frame arrive as view messages in the
    // input test.
    SetUiFocus(g_Frame.view);
    // Shown, exposed and painted at least once: the loop reads the display before it paints, so the
    // first paint comes through FLTK's drawing of the shown view (the wait ends as soon as it is).
    ASSERT_TRUE(RunLoopUntil([] { return g_Frame.paints >= 1; }, test_waits::kHangGuardMs));
    // An extra 200 ms of pumping after the first paint lets later exposes and resizes arrive
    // before the test begins.
    RunLoopUntil([] { return 0; }, 200);
}

class FltkBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Outside the run under Xvfb every test of this fixture skips here, before any display is
        // opened.
        if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb through FltkUnderXvfb.RunsTheBackendTests";
        ASSERT_EQ(OpenFltkDisplay(), 1);
        // Unattended mode is off and there is no hook, so message boxes are really shown. The
        // message box test checks that its record says unattended == 0.
        g_UiSettings.unattended = 0;
        g_UiSettings.isUnattendedHook = nullptr;
        ASSERT_EQ(StartEventCore(GetFltkBackend()), 1);
        // TearDown stops the event core only when this point was reached, that is, when SetUp
        // neither skipped nor failed earlier.
        started_ = 1;
    }
    void TearDown() override
    {
        if (started_) StopEventCore();
        // The event core is stopped before the menu is destroyed, and the record is then reset for
        // the next test.
        if (g_Frame.menu != nullptr) DestroyUiMenu(g_Frame.menu);
        g_Frame = FrameRecord();
    }
    int started_ = 0;
};

class CloseDisplayAtEnd : public ::testing::Environment {
public:
    // The display is closed once, after every test has run, and only in the run under Xvfb, which
    // is the only run that opens it.
    void TearDown() override
    {
        if (IsUnderXvfb(kInnerVariable)) CloseFltkDisplay();
    }
};
::testing::Environment* const g_CloseDisplay = ::testing::AddGlobalTestEnvironment(new CloseDisplayAtEnd);

// --- Screenshot ------------------------------------------------------------------------------------

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    // Rows are stored top to bottom with 3 bytes per pixel. For a width of 800, pixel (10, 2)
    // starts at byte (2 * 800 + 10) * 3 = 4830. There is no bounds check, so callers keep x and y
    // inside the image.
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

int ReadPpm(const std::string& path, Image* image)
{
    std::string data = ReadTextFile(path);
    std::istringstream in(data);
    std::string magic;
    int maximum = 0;
    in >> magic >> image->width >> image->height >> maximum;
    // The single whitespace byte after the maximum value separates the header from the pixel bytes
    // and must be skipped before tellg is read.
    in.get();
    // Only 8-bit samples are accepted, since the pixel size is taken to be 3 bytes.
    if (magic != "P6" || maximum != 255 || image->width <= 0 || image->height <= 0) return 0;
    size_t size = static_cast<size_t>(image->width) * image->height * 3;
    size_t offset = static_cast<size_t>(in.tellg());
    // A file shorter than the header plus width * height * 3 bytes is rejected rather than read
    // past its end.
    if (data.size() < offset + size) return 0;
    image->rgb.assign(data.begin() + static_cast<long>(offset), data.begin() + static_cast<long>(offset + size));
    return 1;
}

// The red channel must be above 40 and more than twice each other channel, so the darker shaded
// faces still count. For example, (230, 13, 13) passes.
int IsRed(const unsigned char* p) { return p[0] > 40 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }
int IsGreen(const unsigned char* p) { return p[1] > 150 && p[0] < 40 && p[2] < 40; }
int IsBackground(const unsigned char* p)
{
    // The clear colour (0.1, 0.1, 0.3) comes to about (25, 25, 76) in bytes, so each channel may
    // differ from it by less than 8.
    return std::abs(p[0] - 25) < 8 && std::abs(p[1] - 25) < 8 && std::abs(p[2] - 76) < 8;
}

TEST_F(FltkBackend, FrameShowsLitDepthTestedShapeFromDisplayList)
{
    CreateTestFrame();
    ASSERT_NE(g_Frame.listBase, 0u) << "glGenLists gave no names";
    EXPECT_EQ(HasUiGlContext(g_Frame.view), 1);
    // Makes sure the drawing has reached the X server before the root window is captured.
    SyncFltkDisplay();
    std::string png = ProgramTempFolder().File("frame.png");
    std::string ppm = ProgramTempFolder().File("frame.ppm");
    // ImageMagick's import captures the whole root window as PNG, and convert turns it into the
    // binary PPM that ReadPpm parses.
    ASSERT_EQ(std::system(("import -window root '" + png + "'").c_str()), 0);
    ASSERT_EQ(std::system(("convert '" + png + "' '" + ppm + "'").c_str()), 0);
    std::printf("screenshot: %s\n", png.c_str());
    Image shot;
    int read = ReadPpm(ppm, &shot);
    // The PPM is removed before the read result is asserted, so it is gone even when reading
    // failed.
    std::remove(ppm.c_str());
    ASSERT_EQ(read, 1);
    int originX = 0, originY = 0;
    // The view's client origin in root-window coordinates, which is also the screenshot's
    // coordinate system.
    ASSERT_EQ(GetFltkClientOrigin(g_Frame.view, &originX, &originY), 1);
    // Pixels per GL unit, following SetProjection's scale of one unit to half the view height.
    int half = g_Frame.viewHeight / 2;
    int centreX = originX + g_Frame.viewWidth / 2;
    int centreY = originY + half;
    // The view must lie wholly inside the screenshot, or At would read outside rgb.
    ASSERT_LT(originX + g_Frame.viewWidth, shot.width + 1);
    ASSERT_LT(originY + g_Frame.viewHeight, shot.height + 1);
    // Maps GL coordinates to screenshot pixels, with y flipped because image rows grow downward.
    // With half = 250, pixel(0.9, 0.9) is (centreX + 225, centreY - 225).
    auto pixel = [&](double x, double y) {
        return shot.At(centreX + static_cast<int>(x * half), centreY - static_cast<int>(y * half));
    };
    const unsigned char* centre = pixel(0, 0);
    EXPECT_TRUE(IsRed(centre)) << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);
    const unsigned char* square = pixel(0.9, 0.9);
    EXPECT_TRUE(IsGreen(square)) << int(square[0]) << "," << int(square[1]) << "," << int(square[2]);
    // x = 1.2 lies beyond the square's edge at 0.95, so only the clear colour should show there.
    const unsigned char* background = pixel(1.2, 0);
    EXPECT_TRUE(IsBackground(background))
        << int(background[0]) << "," << int(background[1]) << "," << int(background[2]);
    // Lighting: the cube's faces, turned differently to the light, have different shades of red.
    int darkest = 255, brightest = 0;
    // Samples a 25 x 25 grid over the central area in 0.05 steps and keeps only red samples, so
    // green and background pixels do not widen the range.
    for (double y = -0.6; y <= 0.6; y += 0.05) {
        for (double x = -0.6; x <= 0.6; x += 0.05) {
            const unsigned char* p = pixel(x, y);
            if (!IsRed(p)) continue;
            darkest = std::min(darkest, int(p[0]));
            brightest = std::max(brightest, int(p[0]));
        }
    }
    EXPECT_GT(brightest - darkest, 20);
    // On failure the PNG stays on disk at the path printed above.
    if (!HasFailure()) std::remove(png.c_str());  // kept to look at when something failed
}

TEST_F(FltkBackend, MenuCommandsKeysAndClicksBecomeMessages)
{
    CreateTestFrame();
    char label[256];
    unsigned flags = 0;
    // Reads the label back from the FLTK menu. The '&' and the trailing dots come back exactly as
    // they were given.
    ASSERT_EQ(DescribeFltkMenuItem(g_Frame.frame, kOpenCommand, label, sizeof(label), &flags), 1);
    EXPECT_STREQ(label, "開く(&O)...");
    EXPECT_EQ(flags, 0u);
    g_Frame.frameMessages.clear();
    ASSERT_EQ(ChooseFltkMenuItem(g_Frame.frame, kOpenCommand), 1);
    // True when any recorded frame message is a WM_COMMAND whose low word of wParam is the given
    // id.
    auto gotCommand = [](int id) {
        for (const UiMessage& m : g_Frame.frameMessages) {
            if (m.message == WM_COMMAND && static_cast<int>(LowWord(m.wParam)) == id) return 1;
        }
        return 0;
    };
    // The command arrives through the event loop, so the loop is pumped until it shows up.
    EXPECT_TRUE(RunLoopUntil([&] { return gotCommand(kOpenCommand); }, test_waits::kHangGuardMs));

    // Grey, check and caption changes of the model reach the menu bar; a grey item cannot be chosen.
    EnableUiMenuItem(g_Frame.menu, kExitCommand, MF_GRAYED);
    CheckUiMenuItem(g_Frame.menu, kGridCommand, MF_CHECKED);
    SetUiMenuItemCaption(g_Frame.menu, kOpenCommand, MF_BYCOMMAND, "開く(&O)...\tCtrl+O");
    ASSERT_EQ(DescribeFltkMenuItem(g_Frame.frame, kExitCommand, label, sizeof(label), &flags), 1);
    EXPECT_EQ(flags, MF_GRAYED);
    // Choosing a greyed item is refused with 0, and no command is recorded for it.
    EXPECT_EQ(ChooseFltkMenuItem(g_Frame.frame, kExitCommand), 0);
    ASSERT_EQ(DescribeFltkMenuItem(g_Frame.frame, kOpenCommand, label, sizeof(label), &flags), 1);
    EXPECT_STREQ(label, "開く(&O)...\tCtrl+O");
    ASSERT_EQ(ChooseFltkMenuItem(g_Frame.frame, kGridCommand), 1);
    EXPECT_TRUE(RunLoopUntil([&] { return gotCommand(kGridCommand); }, test_waits::kHangGuardMs));
    ASSERT_EQ(DescribeFltkMenuItem(g_Frame.frame, kGridCommand, label, sizeof(label), &flags), 1);
    // After the item is chosen, the model's check state is still MF_CHECKED.
    EXPECT_EQ(flags, MF_CHECKED) << "the model, not FLTK's toggle, decides the check mark";
    EXPECT_FALSE(gotCommand(kExitCommand));

    // A key typed into the frame goes to the focus window with its virtual-key code and character.
    g_Frame.viewMessages.clear();
    // The keys are given to the frame, and they arrive at the view because CreateTestFrame gave
    // the view the focus.
    ASSERT_EQ(SimulateFltkKey(g_Frame.frame, 'A', 0), 1);
    ASSERT_EQ(SimulateFltkKey(g_Frame.frame, VK_F5, 0), 1);
    ASSERT_EQ(SimulateFltkKey(g_Frame.frame, 'Q', 0x20), 1);  // Alt+Q: no menu mnemonic
    ASSERT_EQ(SimulateFltkClick(g_Frame.view, 30, 40), 1);
    // Pumps for 100 ms so that every message the keys and the click produce is delivered.
    RunLoopUntil([] { return 0; }, 100);
    std::vector<UiMessage> input;
    for (const UiMessage& m : g_Frame.viewMessages) {
        // The filter counts on the key messages being numbered in one range from WM_KEYDOWN to
        // WM_SYSCHAR.
        if (m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR) input.push_back(m);
        if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP) input.push_back(m);
    }
    // Ten messages: down, char and up for 'A'; down and up for F5, which has no character;
    // sys-down, sys-char and sys-up for Alt+Q; and button down and up for the click.
    ASSERT_EQ(input.size(), 10u);
    EXPECT_EQ(input[0].message, WM_KEYDOWN);
    // wParam of the key-down holds the virtual key 'A', while the character message holds 'a'
    // because no shift was given.
    EXPECT_EQ(input[0].wParam, static_cast<uintptr_t>('A'));
    EXPECT_EQ(input[1].message, WM_CHAR);
    EXPECT_EQ(input[1].wParam, static_cast<uintptr_t>('a'));
    EXPECT_EQ(input[2].message, WM_KEYUP);
    EXPECT_EQ(input[3].message, WM_KEYDOWN);
    EXPECT_EQ(input[3].wParam, static_cast<uintptr_t>(VK_F5));
    EXPECT_EQ(input[4].message, WM_KEYUP);
    EXPECT_EQ(input[5].message, WM_SYSKEYDOWN);
    EXPECT_EQ(input[5].wParam, static_cast<uintptr_t>('Q'));
    EXPECT_EQ(input[6].message, WM_SYSCHAR);
    EXPECT_EQ(input[6].wParam, static_cast<uintptr_t>('q'));
    EXPECT_EQ(input[7].message, WM_SYSKEYUP);
    EXPECT_EQ(input[8].message, WM_LBUTTONDOWN);
    EXPECT_EQ(input[8].wParam & MK_LBUTTON, static_cast<uintptr_t>(MK_LBUTTON));
    // The click's view coordinates come back in lParam, x = 30 in the low word and y = 40 in the
    // high word.
    EXPECT_EQ(LowWord(static_cast<uintptr_t>(input[8].lParam)), 30u);
    EXPECT_EQ(HighWord(static_cast<uintptr_t>(input[8].lParam)), 40u);
    EXPECT_EQ(input[9].message, WM_LBUTTONUP);

    // Minimise and restore are the model's; WM_SIZE tells the window procedure.
    g_Frame.frameMessages.clear();
    // The minimised state is read back at once, without pumping, right after each ShowUiWindow
    // call.
    ShowUiWindow(g_Frame.frame, SW_MINIMIZE);
    EXPECT_EQ(IsUiWindowMinimised(g_Frame.frame), 1);
    ShowUiWindow(g_Frame.frame, SW_RESTORE);
    EXPECT_EQ(IsUiWindowMinimised(g_Frame.frame), 0);
    RunLoopUntil([] { return 0; }, 100);
    std::vector<unsigned> sizes;
    for (const UiMessage& m : g_Frame.frameMessages) {
        if (m.message == WM_SIZE) sizes.push_back(static_cast<unsigned>(m.wParam));
    }
    // The first WM_SIZE after the clear must be the minimise and the last must be the restore. Any
    // others in between are allowed.
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], SIZE_MINIMIZED);
    EXPECT_EQ(sizes.back(), SIZE_RESTORED);
}

// A top window that X gives the keyboard becomes the foreground window, also when its view already
// holds FLTK's focus: the frame's Ctrl keys act only in the foreground window.
TEST_F(FltkBackend, FrameGivenTheKeyboardBecomesForegroundWhileItsViewHoldsTheFocus)
{
    CreateTestFrame();
    UiRect rect = {40, 40, 240, 160};
    WindowHandle other = CreateUiWindow("QumbraFrame", "other", FrameProc, nullptr, 0, &rect, 0);
    ASSERT_NE(other, nullptr);
    ShowUiWindow(other, SW_SHOW);
    // Giving the keyboard is retried inside the loop until it succeeds, because the new window may
    // not be mapped yet.
    ASSERT_TRUE(RunLoopUntil([&] { return GiveFltkKeyboardFocus(other); }, test_waits::kHangGuardMs));
    ASSERT_TRUE(RunLoopUntil([&] { return GetUiForegroundWindow() == other; }, test_waits::kHangGuardMs));
    // No window has the keyboard, and the program puts the focus on its view before the frame gets it
    // (as at start-up, when the view takes the focus before X gives the frame the keyboard).
    ASSERT_EQ(GiveFltkKeyboardFocus(nullptr), 1);
    // Pumps so that the loss of the keyboard is handled before the focus moves.
    RunLoopUntil([] { return 0; }, 100);
    // The focus goes to the other window and then to the frame's view, so the view already holds
    // the focus when the frame is given the keyboard.
    SetUiFocus(other);
    SetUiFocus(g_Frame.view);
    RunLoopUntil([] { return 0; }, 100);
    ASSERT_EQ(GiveFltkKeyboardFocus(g_Frame.frame), 1);
    EXPECT_TRUE(RunLoopUntil([] { return GetUiForegroundWindow() == g_Frame.frame; }, test_waits::kHangGuardMs));
    // The extra window is destroyed, and TearDown then deals with the frame.
    DestroyUiWindow(other);
}

int CountFrameActivations(uintptr_t state)
{
    int count = 0;
    // Counts WM_ACTIVATE messages whose low word of wParam equals state. The comparison adds 1 for
    // each match.
    for (const UiMessage& m : g_Frame.frameMessages) count += m.message == WM_ACTIVATE && LowWord(m.wParam) == state;
    return count;
}

// The window system's part in the frame's activation and paint: another program taking the keyboard
// deactivates the frame, a press in its view activates it again before the press arrives (without a
// window manager X leaves the keyboard where it is), and a window of another program that covered the
// frame and goes away has the frame painted again.
TEST_F(FltkBackend, KeyboardTakenByAnotherProgramAPressAndAnUncoveringReachTheFrame)
{
    CreateTestFrame();
    // The frame first holds the keyboard and the foreground. The clear below then keeps only the
    // activations that follow.
    ASSERT_TRUE(RunLoopUntil([] { return GiveFltkKeyboardFocus(g_Frame.frame); }, test_waits::kHangGuardMs));
    ASSERT_TRUE(RunLoopUntil([] { return GetUiForegroundWindow() == g_Frame.frame; }, test_waits::kHangGuardMs));
    g_Frame.frameMessages.clear();
    ASSERT_EQ(GiveFltkKeyboardFocus(nullptr), 1);
    EXPECT_TRUE(RunLoopUntil([] { return GetUiForegroundWindow() == nullptr; }, test_waits::kHangGuardMs));
    // Losing the keyboard gives exactly one WA_INACTIVE and no activation.
    EXPECT_EQ(CountFrameActivations(WA_INACTIVE), 1);
    EXPECT_EQ(CountFrameActivations(WA_ACTIVE), 0);
    g_Frame.viewMessages.clear();
    ASSERT_EQ(SimulateFltkClick(g_Frame.view, 100, 100), 1);
    // Checked right after the click, with no pumping, so the activation must happen within the
    // click itself.
    EXPECT_EQ(GetUiForegroundWindow(), g_Frame.frame);
    EXPECT_EQ(CountFrameActivations(WA_ACTIVE), 1);
    EXPECT_TRUE(RunLoopUntil(
        [] {
            for (const UiMessage& m : g_Frame.viewMessages)
                if (m.message == WM_LBUTTONUP) return 1;
            return 0;
        },
        test_waits::kHangGuardMs));
    // A second press in the active frame activates nothing.
    ASSERT_EQ(SimulateFltkClick(g_Frame.view, 100, 100), 1);
    EXPECT_EQ(CountFrameActivations(WA_ACTIVE), 1);

    // Another top window over the frame's status bar (the frame's own area, not its view's), then
    // gone: X exposes the frame.
    UiRect rect = {50, 400, 450, 700};
    WindowHandle cover = CreateUiWindow(
        "Cover", "cover",
        [](WindowHandle w, unsigned m, uintptr_t wp, intptr_t lp) -> intptr_t {
            return DefaultWindowProc(w, m, wp, lp);
        },
        nullptr, 0, &rect, 0);
    ASSERT_NE(cover, nullptr);
    ShowUiWindow(cover, SW_SHOW);
    int x = 0, y = 0;
    // Waits until the cover's client origin can be read, and then gives it 300 ms more to appear
    // on screen.
    ASSERT_TRUE(RunLoopUntil([&] { return GetFltkClientOrigin(cover, &x, &y); }, test_waits::kHangGuardMs));
    RunLoopUntil([] { return 0; }, 300);
    // Cleared just before the cover goes, so any WM_PAINT found afterwards comes from the
    // uncovering.
    g_Frame.frameMessages.clear();
    DestroyUiWindow(cover);
    EXPECT_TRUE(RunLoopUntil(
        [] {
            for (const UiMessage& m : g_Frame.frameMessages)
                if (m.message == WM_PAINT) return 1;
            return 0;
        },
        test_waits::kHangGuardMs));
}

// A 2 x 2 picture for a bitmap item.
const unsigned char kPicturePixels[16] = {0, 0, 0, 255, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255};
// A 2 x 2 picture with 4 bytes per pixel, 16 bytes in all. Its last string, "回転", becomes the menu
// label.
const UiBitmapResource kPicture = {2, 2, kPicturePixels, "Rotate", "回転"};

TEST_F(FltkBackend, BitmapItemsShowTheirPictureAndCaptionsKeepTheirAtSign)
{
    // The provider answers only kRotateBitmap and gives nullptr for any other id. It is set before
    // the frame is built and cleared at the end.
    SetUiBitmapResources([](int id) -> const UiBitmapResource* { return id == kRotateBitmap ? &kPicture : nullptr; });
    CreateTestFrame();
    // Index 1 is the second popup, "表示(&V) View".
    MenuHandle view = GetUiSubMenu(g_Frame.menu, 1);
    ASSERT_NE(view, nullptr);
    AppendUiMenuItem(view, MF_STRING, kPerspectiveCommand, "遠近感(&@)");
    AppendUiBitmapItem(view, kRotateCommand, kRotateBitmap);
    char label[256];
    unsigned flags = 0;
    // "@" would start an FLTK symbol and swallow the rest of the caption: it is drawn as itself.
    ASSERT_EQ(DescribeFltkMenuItem(g_Frame.frame, kPerspectiveCommand, label, sizeof(label), &flags), 1);
    // Each '@' in a caption is doubled in the FLTK label.
    EXPECT_STREQ(label, "遠近感(&@@)");
    ASSERT_EQ(DescribeFltkMenuItem(g_Frame.frame, kRotateCommand, label, sizeof(label), &flags), 1);
    // A bitmap item's label comes from the resource's caption, and its flags report MF_BITMAP.
    EXPECT_STREQ(label, "回転");
    EXPECT_EQ(flags, MF_BITMAP);
    ASSERT_EQ(ChooseFltkMenuItem(g_Frame.frame, kRotateCommand), 1);
    SetUiBitmapResources(nullptr);
}

TEST_F(FltkBackend, PopupMenuServesSendsAndPostsTheChosenCommand)
{
    CreateTestFrame();
    MenuHandle popup = CreateUiPopupMenu();
    // The keys below choose the second item, "拡大 / zoom", whose id 250 is the command expected
    // later.
    AppendUiMenuItem(popup, MF_STRING, 257, "回転 / rotate");
    AppendUiMenuItem(popup, MF_STRING, 250, "拡大 / zoom");
    std::atomic<intptr_t> askResult{0};
    std::thread user([&] {
        // Served inside FLTK's own menu loop.
        askResult = SendUiMessage(g_Frame.frame, kAskMessage, 3, 0);
        for (int key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
            // Each key runs on the UI thread, and the key code travels through the void* context
            // as an integer.
            RunOnUiThread(
                [](void* context) -> intptr_t {
                    return SimulateFltkKey(g_Frame.frame, static_cast<int>(reinterpret_cast<intptr_t>(context)), 0);
                },
                reinterpret_cast<void*>(static_cast<intptr_t>(key)));
        }
    });
    int x = 100, y = 100;
    // The popup opens at view point (100, 100), converted to screen coordinates.
    ClientToScreenPoint(g_Frame.view, &x, &y);
    g_Frame.frameMessages.clear();
    int chosen = 0;
    {
        // If the menu never closes, the guard's quit request ends it within 10 s.
        QuitAfter guard(10000);
        chosen = TrackUiPopupMenu(popup, x, y, g_Frame.frame);
    }
    user.join();
    DestroyUiMenu(popup);
    EXPECT_EQ(askResult.load(), 18);
    EXPECT_EQ(chosen, 1);
    // The chosen command is posted, so the loop is pumped briefly to deliver it. The last
    // WM_COMMAND found wins.
    RunLoopUntil([] { return 0; }, 50);
    int command = 0;
    for (const UiMessage& m : g_Frame.frameMessages) {
        if (m.message == WM_COMMAND) command = static_cast<int>(LowWord(m.wParam));
    }
    EXPECT_EQ(command, 250);

    // The clipboard takes an image while the frame is shown.
    unsigned char pixels[2 * 8] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    EXPECT_EQ(SetClipboardImage(pixels, 2, 2), 1);
}

// --- A dialog from a template ---------------------------------------------------------------------

enum {
    kNameEdit = 1001,
    kDetailCheck = 1002,
    kMillimetreRadio = 1003,
    kInchRadio = 1004,
    kPlaceList = 1005,
    kKindCombo = 1006,
};

// Rectangles are given as left, top, right, bottom in dialog coordinates. The static label and the
// group box use id -1, and the inch radio joins the group that DIALOG_ITEM_GROUP_START opens at
// mm.
const DialogItemTemplate kSettingsItems[] = {
    {-1, DIALOG_ITEM_STATIC, {12, 14, 90, 34}, "名前:", 0},
    {kNameEdit, DIALOG_ITEM_EDIT, {96, 10, 300, 36}, "", 0},
    {kDetailCheck, DIALOG_ITEM_CHECKBOX, {12, 46, 300, 70}, "詳細を表示 / details", 0},
    {-1, DIALOG_ITEM_GROUP_BOX, {10, 76, 300, 134}, "単位", 0},
    {kMillimetreRadio, DIALOG_ITEM_RADIO, {20, 96, 140, 120}, "mm", DIALOG_ITEM_GROUP_START},
    {kInchRadio, DIALOG_ITEM_RADIO, {150, 96, 280, 120}, "inch", 0},
    {kPlaceList, DIALOG_ITEM_LIST_BOX, {12, 144, 200, 230}, "", 0},
    {kKindCombo, DIALOG_ITEM_COMBO_BOX, {212, 144, 380, 170}, "", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {180, 244, 270, 272}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {280, 244, 380, 272}, "キャンセル", 0},
};
// The item count is computed from the array, so items can be added without updating it.
const DialogTemplate kSettingsTemplate = {
    300, "設定 / Settings", 392,
    284, kSettingsItems,    static_cast<int>(sizeof(kSettingsItems) / sizeof(kSettingsItems[0])),
    0};

// dialog is atomic because the user thread polls it while the UI thread sets it in WM_INITDIALOG.
// The final values start at numbers no test expects, so an IDOK that was never handled shows up in
// the checks.
struct DialogRecord {
    std::atomic<WindowHandle> dialog{nullptr};
    std::vector<UiMessage> commands;  // UI thread
    std::vector<int> checkedAtClick;  // check box state at each of its BN_CLICKED
    std::string finalText;
    int finalMillimetre = -1;
    int finalInch = -1;
    int finalSelection = -2;
};
// Points to the test's local record only while the dialog runs, and SettingsProc uses it without a
// null check.
DialogRecord* g_Dialog = nullptr;

intptr_t SettingsProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    (void)lParam;
    // Fills the controls and only then publishes the handle, so the user thread starts clicking on
    // filled controls. The combo's selection 1 is "a/b & c", with its '/' and '&'.
    if (message == WM_INITDIALOG) {
        SetDialogItemText(dialog, kNameEdit, "初期値");
        AddDialogListItem(dialog, kPlaceList, "一番目");
        AddDialogListItem(dialog, kPlaceList, "二番目");
        AddDialogListItem(dialog, kKindCombo, "フライス / mill");
        AddDialogListItem(dialog, kKindCombo, "a/b & c");
        SetDialogListSelection(dialog, kKindCombo, 1);
        CheckDialogButton(dialog, kMillimetreRadio, BST_CHECKED);
        g_Dialog->dialog = dialog;
        return 1;
    }
    // Messages other than WM_COMMAND get 0.
    if (message != WM_COMMAND) return 0;
    int id = static_cast<int>(LowWord(wParam));
    g_Dialog->commands.push_back(UiMessage{dialog, message, wParam, lParam});
    // The check box's state is read at the moment of its click notification, when it has already
    // toggled, so the test expects BST_CHECKED.
    if (id == kDetailCheck) g_Dialog->checkedAtClick.push_back(IsDialogButtonChecked(dialog, kDetailCheck));
    // Every result is read before EndUiDialog, while the controls still exist.
    if (id == IDOK) {
        char text[256];
        GetDialogItemText(dialog, kNameEdit, text, sizeof(text));
        g_Dialog->finalText = text;
        g_Dialog->finalMillimetre = IsDialogButtonChecked(dialog, kMillimetreRadio);
        g_Dialog->finalInch = IsDialogButtonChecked(dialog, kInchRadio);
        g_Dialog->finalSelection = GetDialogListSelection(dialog, kPlaceList);
        EndUiDialog(dialog, IDOK);
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, IDCANCEL);
    }
    return 1;
}

// A click at the centre (or dy below the top) of a control, made on the UI thread from another thread.
void ClickControlFromThread(WindowHandle dialog, int id, int dy)
{
    for (const DialogItemTemplate& item : kSettingsItems) {
        if (item.id != id) continue;
        struct Click {
            WindowHandle dialog;
            int x;
            int y;
        } click = {dialog, (item.rect.left + item.rect.right) / 2,
                   dy > 0 ? item.rect.top + dy : (item.rect.top + item.rect.bottom) / 2};
        RunOnUiThread(
            [](void* context) -> intptr_t {
                Click* c = static_cast<Click*>(context);
                return SimulateFltkClick(c->dialog, c->x, c->y);
            },
            &click);
    }
}

TEST_F(FltkBackend, DialogFromTemplateAnswersClicksTypingAndSends)
{
    CreateTestFrame();
    DialogRecord record;
    g_Dialog = &record;
    std::atomic<intptr_t> askResult{0};
    std::thread user([&] {
        WaitFor([&] { return record.dialog.load() != nullptr; }, test_waits::kHangGuardMs);
        WindowHandle dialog = record.dialog.load();
        // With no dialog, no clicks are made, and the guard's quit request ends the modal loop.
        if (dialog == nullptr) return;
        // A send from another thread is served while the modal dialog runs.
        askResult = SendUiMessage(g_Frame.frame, kAskMessage, 7, 0);
        ClickControlFromThread(dialog, kDetailCheck, 0);
        ClickControlFromThread(dialog, kInchRadio, 0);
        // The edit is clicked so that it takes the focus before the key is sent.
        ClickControlFromThread(dialog, kNameEdit, 0);
        RunOnUiThread(
            [](void* context) -> intptr_t {
                // A shifted 'X' is appended to the initial text, which gives "初期値X".
                return SimulateFltkKey(static_cast<WindowHandle>(context), 'X', MK_SHIFT);
            },
            dialog);
        // A list places its items when it is first drawn; on a loaded display the dialog may not be
        // exposed yet, so the user clicks again until the item is selected (as a person would).
        for (int attempt = 0; attempt < 50; ++attempt) {
            ClickControlFromThread(dialog, kPlaceList, 8);
            intptr_t selected = RunOnUiThread(
                [](void* context) -> intptr_t {
                    return GetDialogListSelection(static_cast<WindowHandle>(context), kPlaceList);
                },
                dialog);
            // Selection 0 is "一番目", the row that the click 8 pixels below the top lands on.
            if (selected == 0) break;
            RunOnUiThread(
                [](void*) -> intptr_t {
                    SyncFltkDisplay();
                    return 0;
                },
                nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ClickControlFromThread(dialog, IDOK, 0);
    });
    int result = 0;
    {
        QuitAfter guard(15000);
        // The dialog result is the value given to EndUiDialog, IDOK here.
        result = RunModalDialog(&kSettingsTemplate, g_Frame.frame, SettingsProc, 0);
    }
    user.join();
    g_Dialog = nullptr;
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(askResult.load(), 42);
    // The frame was disabled while the dialog ran and is enabled again afterwards.
    EXPECT_EQ(g_Frame.enabledDuringAsk, 0) << "the owner is disabled while the dialog runs";
    EXPECT_EQ(IsUiWindowEnabled(g_Frame.frame), 1);
    // Exactly one check box click was recorded.
    ASSERT_EQ(record.checkedAtClick.size(), 1u);
    EXPECT_EQ(record.checkedAtClick[0], BST_CHECKED);
    // Clicking inch cleared mm, because the two radios form one group.
    EXPECT_EQ(record.finalMillimetre, BST_UNCHECKED);
    EXPECT_EQ(record.finalInch, BST_CHECKED);
    EXPECT_EQ(record.finalText, "初期値X");
    EXPECT_EQ(record.finalSelection, 0);
    int sawEdit = 0, sawList = 0, sawRadio = 0;
    for (const UiMessage& m : record.commands) {
        // A WM_COMMAND wParam carries the control id in its low word and the notification code in
        // its high word.
        unsigned id = LowWord(m.wParam), code = HighWord(m.wParam);
        if (id == kNameEdit && code == EN_CHANGE) sawEdit = 1;
        if (id == kPlaceList && code == LBN_SELCHANGE) sawList = 1;
        if (id == kInchRadio && code == BN_CLICKED) sawRadio = 1;
    }
    EXPECT_EQ(sawEdit, 1);
    EXPECT_EQ(sawList, 1);
    EXPECT_EQ(sawRadio, 1);
    // Once RunModalDialog returns, the dialog window no longer exists.
    EXPECT_FALSE(IsUiWindow(record.dialog.load()));
}

// --- Message box and choosers ---------------------------------------------------------------------

WindowHandle FindMessageBox()
{
    // Looks at no more than 64 windows. i < 64 also bounds the loop if the count given back is
    // larger.
    WindowHandle windows[64];
    int count = ListUiWindows(windows, 64);
    for (int i = 0; i < count && i < 64; ++i) {
        // The box is recognised as a window that was built from a template whose id is negative.
        if (GetUiDialogTemplate(windows[i]) != nullptr && GetDialogTemplateId(windows[i]) < 0) return windows[i];
    }
    return nullptr;
}

TEST_F(FltkBackend, MessageBoxOfAnotherThreadIsShownAndAnswered)
{
    CreateTestFrame();
    std::atomic<int> answer{0};
    std::thread asker([&] {
        // The box is shown from a thread other than the UI thread and blocks there. The main
        // thread serves it by pumping the loop below.
        answer =
            ShowUiMessageBox(g_Frame.frame, "変更を保存しますか?\nSave changes?", "確認", MB_YESNO | MB_ICONQUESTION);
    });
    std::thread user([&] {
        WaitFor([] { return FindMessageBox() != nullptr; }, test_waits::kHangGuardMs);
        WindowHandle box = FindMessageBox();
        if (box == nullptr) return;
        // Read the button before the click: the box and its template go when it is answered.
        const DialogTemplate* t = GetUiDialogTemplate(box);
        struct Click {
            WindowHandle box;
            int x;
            int y;
        } click = {box, -1, -1};
        // Finds the centre of the IDNO button in the box's template. Without such a button click.x
        // stays -1 and nothing is clicked.
        for (int i = 0; t != nullptr && i < t->itemCount; ++i) {
            if (t->items[i].id != IDNO) continue;
            click.x = (t->items[i].rect.left + t->items[i].rect.right) / 2;
            click.y = (t->items[i].rect.top + t->items[i].rect.bottom) / 2;
        }
        if (click.x < 0) return;
        RunOnUiThread(
            [](void* context) -> intptr_t {
                Click* c = static_cast<Click*>(context);
                return SimulateFltkClick(c->box, c->x, c->y);
            },
            &click);
    });
    {
        QuitAfter guard(10000);  // a box left open ends with the quit request
        // Pumps until the asker has its answer. A box that is never answered is closed by the
        // guard's quit request.
        RunLoopUntil([&] { return answer.load() != 0; }, test_waits::kHangGuardMs);
    }
    user.join();
    asker.join();
    EXPECT_EQ(answer.load(), IDNO);
    ShownMessageBox shown;
    // The last recorded box is the one shown here. Its unattended flag follows the setting made in
    // SetUp.
    ASSERT_GE(CountShownMessageBoxes(), 1);
    ASSERT_EQ(GetShownMessageBox(CountShownMessageBoxes() - 1, &shown), 1);
    EXPECT_EQ(shown.unattended, 0);
    EXPECT_STREQ(shown.caption, "確認");
}

TEST_F(FltkBackend, ChoosersAnswerAndServeSends)
{
    CreateTestFrame();
    // A real file with a non-ASCII name, which FILE_DIALOG_MUST_EXIST requires to exist.
    std::string path = ProgramTempFolder().File("chooser_目標.nc");
    {
        // The temporary stream writes the line and closes the file at the end of the statement,
        // before the chooser opens.
        std::ofstream(path) << "G0 X0\n";
    }
    // Each answer is a call made on the UI thread from another thread, served by the chooser's loop; the
    // file dialog's name label is noted as it answers.
    std::string nameLabel;
    // Each answer retries up to 200 times with 10 ms sleeps until AnswerFltkChooser gives nonzero,
    // which happens once a chooser is open. chosen is captured by value so that its c_str stays
    // valid, and the label is written on the UI thread and read only after the join.
    auto answerLater = [&nameLabel](int accept, std::string chosen) {
        return std::thread([accept, chosen, &nameLabel] {
            struct Answer {
                int accept;
                const char* path;
                std::string* label;
            } answer = {accept, chosen.c_str(), &nameLabel};
            intptr_t done = 0;
            for (int tries = 0; tries < 200 && !done; ++tries) {
                done = RunOnUiThread(
                    [](void* context) -> intptr_t {
                        Answer* a = static_cast<Answer*>(context);
                        FltkFileDialogState state;
                        if (DescribeFltkFileDialog(&state)) *a->label = state.nameLabel;
                        return AnswerFltkChooser(a->accept, a->path);
                    },
                    &answer);
                if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    };
    char chosen[1024] = "";
    FileDialogRequest request = {};
    request.owner = g_Frame.frame;
    request.title = "NCデータを開く";
    // Pairs of description and pattern, each ending in \0. The list ends with an empty entry,
    // whose last \0 the literal itself supplies.
    request.filter = "NCデータ (*.nc)\0*.nc;*.txt\0すべて\0*.*\0\0";
    request.path = chosen;
    request.pathSize = sizeof(chosen);
    request.flags = FILE_DIALOG_MUST_EXIST;
    request.checkboxCaption = "読み取り専用";
    // The check box starts set, and it must still be set after the dialog is accepted.
    request.checkboxValue = 1;
    std::thread accept = answerLater(1, path);
    int opened = 0;
    {
        QuitAfter guard(10000);
        // Blocks in the chooser's own loop, where the answering thread's calls are served.
        opened = ShowOpenFileDialog(&request);
    }
    accept.join();
    EXPECT_EQ(opened, 1);
    std::string name = chosen;
    std::string file = path.substr(path.rfind('/') + 1);
    // The result must contain the file's base name.
    EXPECT_NE(name.find(file), std::string::npos) << name;
    EXPECT_EQ(request.checkboxValue, 1);

    // The dialog's own words follow the interface's language.
    EXPECT_EQ(nameLabel, "ファイル名:");

    // English buttons are switched on for the cancelled dialog and switched off again before the
    // checks, so the label is expected in English.
    SetFltkEnglishButtons(1);
    std::thread cancel = answerLater(0, "");
    chosen[0] = '\0';
    {
        QuitAfter guard(10000);
        opened = ShowOpenFileDialog(&request);
    }
    cancel.join();
    SetFltkEnglishButtons(0);
    // A cancelled chooser gives 0.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(nameLabel, "File name:");

    // Accepted without any change, the colour dialog reports success and leaves the colour as it
    // was. The 16 custom colours start at zero.
    unsigned colour = 0x000000FFu;
    unsigned custom[16] = {};
    std::thread colourAnswer = answerLater(1, "");
    int picked = 0;
    {
        QuitAfter guard(10000);
        picked = ShowColourDialog(g_Frame.frame, &colour, custom);
    }
    colourAnswer.join();
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(colour, 0x000000FFu);
    // The chooser's file is removed at the end of the test.
    std::remove(path.c_str());
}

}  // namespace
