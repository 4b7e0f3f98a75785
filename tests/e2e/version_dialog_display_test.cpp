// The version dialog on a real X display: VersionDialogUnderXvfb starts this program again under
// xvfb-run with QUMBRA_VERSION_DIALOG_UNDER_XVFB=1, where the dialog's window count follows another X
// client's window within its one-second refresh, and its memory figures are those a user can use.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/version_dialog.h"
#include "platform/os/system_memory.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_templates.h"
#include "tests/xvfb_rerun.h"
#include "tests/test_waits.h"

namespace {

const char kInnerVariable[] = "QUMBRA_VERSION_DIALOG_UNDER_XVFB";

TEST(VersionDialogUnderXvfb, RunsTheDisplayTests)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xmessage"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "VersionDialogOnDisplay.*", 1);
}

int RunLoopUntil(const std::function<int()>& done, unsigned limitMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < end) RunUiLoopOnce(20, 1, nullptr);
    return done();
}

// A figure of the dialog without its thousands separators.
double Figure(WindowHandle dialog, int id)
{
    char text[40];
    GetDialogItemText(dialog, id, text, sizeof text);
    std::string digits;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != ',') digits += *p;
    }
    return std::atof(digits.c_str());
}

int WindowCount(WindowHandle dialog)
{
    char text[32];
    GetDialogItemText(dialog, IDC_VERSION_WINDOWS, text, sizeof text);
    return std::atoi(text);
}

TEST(VersionDialogOnDisplay, WindowCountFollowsAnotherClientsWindow)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb through VersionDialogUnderXvfb";
    ASSERT_EQ(OpenFltkDisplay(), 1);
    ASSERT_EQ(StartEventCore(GetFltkBackend()), 1);
    WindowHandle dialog =
        CreateModelessDialog(GetDialogTemplate(DIALOG_VERSION_INFO), nullptr, VersionInfoDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowUiWindow(dialog, SW_SHOW);
    RunLoopUntil([] { return 0; }, 1500);
    const int before = WindowCount(dialog);
    // Another client's window stays until the dialog counted it, then goes.
    FILE* started = popen("xmessage 'another client' > /dev/null 2>&1 & echo $!", "r");
    ASSERT_NE(started, nullptr);
    int client = 0;
    if (std::fscanf(started, "%d", &client) != 1) client = 0;
    pclose(started);
    ASSERT_GT(client, 0);
    EXPECT_TRUE(RunLoopUntil([&] { return WindowCount(dialog) > before; }, test_waits::kHangGuardMs)) << before;
    kill(client, SIGTERM);
    EXPECT_TRUE(RunLoopUntil([&] { return WindowCount(dialog) == before; }, test_waits::kHangGuardMs))
        << "it went again";
    // Free memory is what programs can still have (MemAvailable, read here right after the dialog's
    // figure), and the "Virtual" row counts physical memory and swap: never "0".
    SystemMemoryKb memory{};
    ASSERT_EQ(GetSystemMemoryKb(&memory), 1);
    const double shownFree = Figure(dialog, IDC_VERSION_PHYSICAL_FREE);
    EXPECT_NEAR(shownFree, static_cast<double>(memory.available), 0.1 * static_cast<double>(memory.total));
    EXPECT_GE(Figure(dialog, IDC_VERSION_PAGE_TOTAL), Figure(dialog, IDC_VERSION_PHYSICAL_TOTAL));
    EXPECT_GT(Figure(dialog, IDC_VERSION_PAGE_FREE), 0.0);
    DestroyUiWindow(dialog);
    StopEventCore();
    CloseFltkDisplay();
}

}  // namespace
