// The version dialog's figures and the thousands separators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/settings_dialogs.h"
#include "app/version_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_templates.h"

namespace {

// Each input is copied into a 40-byte buffer and grouped from the right end, so "1234567" becomes
// "1,234,567", while three digits or fewer, "0" and the empty string come back unchanged.
TEST(ThousandsSeparators, GroupsOfThreeFromTheRight)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"123456", "123,456"},
        {"999", "999"},
        {"1234567", "1,234,567"},
        {"1000", "1,000"},
        {"0", "0"},
        {"", ""},
        {"16777216", "16,777,216"},
        {"9223372036854775807", "9,223,372,036,854,775,807"},
    };
    for (const auto& c : cases) {
        // The longest case needs 26 bytes: 19 digits, 6 commas and the terminator.
        char text[40];
        std::strcpy(text, c.in);
        InsertThousandsSeparators(text, sizeof text);
        EXPECT_STREQ(text, c.out);
    }
    // Without room for the separators the text stays as it was.
    char small[8] = "1234567";
    // Seven digits need two commas, 10 bytes with the terminator, but the buffer holds 8, so the
    // expected text is the input untouched rather than a cut-off grouping.
    InsertThousandsSeparators(small, sizeof small);
    EXPECT_STREQ(small, "1234567");
}

// The byte count is shown in whole kilobytes with separators: 1048576 / 1024 gives "1,024", 1023
// truncates to "0", and zero bytes gives the text "undefined " with its trailing blank.
TEST(ThousandsSeparators, WorkSizeInKb)
{
    char text[40];
    FormatWorkSize(0, text, sizeof text);
    EXPECT_STREQ(text, "undefined ");
    FormatWorkSize(1048576, text, sizeof text);
    EXPECT_STREQ(text, "1,024");
    FormatWorkSize(1023, text, sizeof text);
    EXPECT_STREQ(text, "0");
    // 5 × 2^40 bytes / 1024 is 5 × 2^30 = 5,368,709,120 KB, above 4,294,967,295.
    FormatWorkSize(5ull << 40, text, sizeof text);  // 5 TB: beyond 32 bits of KB
    EXPECT_STREQ(text, "5,368,709,120");
}

class VersionDialog : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so no dialog is made without a running event core.
    void SetUp() override { ASSERT_EQ(StartEventCore(nullptr), 1); }
    void TearDown() override { StopEventCore(); }
};

std::string Text(WindowHandle dialog, int id)
{
    char text[128];
    GetDialogItemText(dialog, id, text, sizeof text);
    return text;
}

// A count written with a comma every three digits: "7", "16,384", "1,048,576" (no leading zero).
bool IsGroupedFigure(const std::string& text)
{
    // first is the index of the first comma, or the length when there is none; "16,384" gives 2,
    // "7" gives 1.
    const size_t first = text.find(',') == std::string::npos ? text.size() : text.find(',');
    // A lead group of no digits or more than three, or a leading zero, fails; this also rejects
    // "0" itself.
    if (first < 1 || first > 3 || text[0] == '0') return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Commas must fall at first, first + 4, first + 8 and so on, with digits everywhere else.
        const bool comma = i >= first && (i - first) % 4 == 0;
        if (comma ? text[i] != ',' : (text[i] < '0' || text[i] > '9')) return false;
    }
    // Rejects a short last group: "1,23" has first 1 and length 4, and 3 % 4 is not 0.
    return (text.size() - first) % 4 == 0;
}

TEST_F(VersionDialog, ShowsTheSystemMemoryWindowsAndNoWork)
{
    WindowHandle dialog =
        CreateModelessDialog(GetDialogTemplate(DIALOG_VERSION_INFO), nullptr, VersionInfoDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // rfind with position 0 tests only for the prefix; the streamed text shows the actual field on
    // failure.
    EXPECT_EQ(Text(dialog, IDC_VERSION_OS).rfind("OS: Linux ", 0), 0u) << Text(dialog, IDC_VERSION_OS);
    // No work has been defined in this test, so the work size field holds the zero-size text.
    EXPECT_EQ(Text(dialog, IDC_VERSION_WORK_SIZE), "undefined ");
    EXPECT_TRUE(IsGroupedFigure(Text(dialog, IDC_VERSION_PHYSICAL_TOTAL))) << Text(dialog, IDC_VERSION_PHYSICAL_TOTAL);
    EXPECT_TRUE(IsGroupedFigure(Text(dialog, IDC_VERSION_PHYSICAL_FREE))) << Text(dialog, IDC_VERSION_PHYSICAL_FREE);
    const int windows = std::stoi(Text(dialog, IDC_VERSION_WINDOWS));

    // The next tick counts a new top-level window.
    WindowHandle other = CreateUiWindow("Other", "", DefaultWindowProc, nullptr, 0, nullptr, 0);
    // The tick is sent by hand with id 1 instead of waiting for a timer, so the recount happens at
    // once.
    SendUiMessage(dialog, WM_TIMER, 1, 0);
    EXPECT_EQ(std::stoi(Text(dialog, IDC_VERSION_WINDOWS)), windows + 1);
    DestroyUiWindow(other);

    ClickDialogItem(dialog, IDOK);
    // OK only hides the modeless dialog, so the test still destroys it.
    EXPECT_EQ(IsUiWindowVisible(dialog), 0);
    DestroyUiWindow(dialog);
}

TEST_F(VersionDialog, ModalRunEndsWithTheButtonId)
{
    // The preset answers the modal dialog, so the run returns IDOK without input.
    PresetDialogCommand(DIALOG_VERSION_INFO, IDOK);
    EXPECT_EQ(RunVersionInfoDialog(nullptr), IDOK);
}

}  // namespace
