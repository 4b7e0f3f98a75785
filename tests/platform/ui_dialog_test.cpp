// Dialogs from templates: init and command messages, the modal loop (serves sends, fires timers,
// ends on quit), presets and unattended answers, the control model and a user's actions, modeless
// dialogs; static colours and clicks, sliders, the edits' focus notifications and the keys a dialog
// answers itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/ui/dialog.h"
#include "tests/platform/ui_test_support.h"
#include "tests/test_waits.h"

namespace {

constexpr int kTemplatePitch = 139;
constexpr int kFieldWork = 140;
constexpr int kCheckAuto = 1171;
constexpr int kRadioA = 301;
constexpr int kRadioB = 302;
constexpr int kRadioC = 303;
constexpr int kList = 400;

// The pitch dialog's items. Radio C carries DIALOG_ITEM_GROUP_START, so A and B form one group and
// C begins another. The label has id -1, which is the id ClickDialogItem is shown to refuse.
const DialogItemTemplate kPitchItems[] = {
    {-1, DIALOG_ITEM_STATIC, {5, 5, 120, 20}, "被切削材の精度", 0},
    {kFieldWork, DIALOG_ITEM_EDIT, {120, 5, 200, 20}, "", 0},
    {kCheckAuto, DIALOG_ITEM_CHECKBOX, {5, 25, 200, 40}, "精度の自動設定(&W)", 0},
    {kRadioA, DIALOG_ITEM_RADIO, {5, 45, 60, 60}, "A", DIALOG_ITEM_GROUP_START},
    {kRadioB, DIALOG_ITEM_RADIO, {65, 45, 120, 60}, "B", 0},
    {kRadioC, DIALOG_ITEM_RADIO, {125, 45, 180, 60}, "C", DIALOG_ITEM_GROUP_START},
    {kList, DIALOG_ITEM_COMBO_BOX, {5, 65, 200, 80}, "", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {5, 90, 60, 110}, "&OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {70, 90, 130, 110}, "&CANCEL", 0},
};
// The item count comes from the array's size, so adding an item keeps it in step. The last field
// is 0 with no WS_VISIBLE, so a modeless pitch dialog starts hidden.
const DialogTemplate kPitchTemplate = {kTemplatePitch,
                                       "ピッチの設定",
                                       220,
                                       120,
                                       kPitchItems,
                                       static_cast<int>(sizeof(kPitchItems) / sizeof(kPitchItems[0])),
                                       0};
// A template with no items but WS_VISIBLE, so the modeless panel is shown as soon as it is
// created.
const DialogTemplate kPanelTemplate = {226, "panel", 100, 100, nullptr, 0, WS_VISIBLE};

// What the dialog procedures saw.
struct DialogLog {
    // Guards only commands, which the procedure appends to while the test thread scans it in
    // SawCommand.
    std::mutex lock;
    std::vector<std::pair<int, unsigned>> commands;  // id, notification
    intptr_t initParam = 0;
    std::string textAtOk;
    int timerTicks = 0;
    // Atomic because worker threads spin on it until WM_INITDIALOG stores the handle. It keeps the
    // value after the dialog is destroyed.
    std::atomic<WindowHandle> dialog{nullptr};
    // When nonzero, PitchDialogProc swallows IDCANCEL without ending the dialog. This shows the
    // unattended path ends it anyway.
    int ignoreCancel = 0;
};
// Dialog procedures have no pointer of their own, so they reach the current fixture's log through
// this global. It is valid only between SetUp and TearDown.
DialogLog* g_Log = nullptr;

// On init it records lParam (the init parameter given to RunModalDialog, e.g. 1234) and the
// handle, then seeds the edit, the check box and two list entries. That SetDialogItemText is what
// produces the EN_CHANGE the preset test looks for.
intptr_t PitchDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    DialogLog& log = *g_Log;
    switch (message) {
    case WM_INITDIALOG:
        log.initParam = lParam;
        log.dialog = dialog;
        SetDialogItemText(dialog, kFieldWork, "  1.000");
        CheckDialogButton(dialog, kCheckAuto, BST_CHECKED);
        AddDialogListItem(dialog, kList, "X");
        AddDialogListItem(dialog, kList, "Y");
        return 1;
    case WM_COMMAND: {
        // The control id is the low word and the notification the high word of wParam, as
        // MakeParam(IDOK, BN_CLICKED) packs them.
        int id = static_cast<int>(LowWord(wParam));
        {
            // The lock is held only for the push; the item calls and EndUiDialog below run without
            // it.
            std::lock_guard<std::mutex> guard(log.lock);
            log.commands.emplace_back(id, HighWord(wParam));
        }
        if (id == IDOK) {
            char text[32];
            GetDialogItemText(dialog, kFieldWork, text, sizeof(text));
            log.textAtOk = text;
            // IDOK ends with 1 and IDCANCEL with 0; these become RunModalDialog's results that the
            // tests compare.
            EndUiDialog(dialog, 1);
        } else if (id == IDCANCEL && !log.ignoreCancel) {
            EndUiDialog(dialog, 0);
        }
        return 1;
    }
    // Returning 0 leaves the message to default handling; for a modeless dialog, an unhandled
    // WM_CLOSE then arrives here as IDCANCEL.
    default: return 0;
    }
}

intptr_t TimerDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    (void)wParam;
    (void)lParam;
    if (message == WM_INITDIALOG) {
        SetUiTimer(dialog, 3, 2);
        return 1;
    }
    // Pre-increment: the first tick makes 1, so the dialog ends with 7 on the third tick.
    if (message == WM_TIMER && ++g_Log->timerTicks == 3) {
        EndUiDialog(dialog, 7);
        return 1;
    }
    return 0;
}

// Answers WM_USER with 5, which the modal-loop test reads back through the disabled frame.
intptr_t PlainProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_USER) return 5;
    return DefaultWindowProc(window, message, wParam, lParam);
}

class DialogTest : public UiCoreTest {
protected:
    DialogLog log;
    WindowHandle frame = nullptr;
    void SetUp() override
    {
        UiCoreTest::SetUp();
        g_Log = &log;
        // A visible owner for the dialogs. Modal tests expect it disabled while the loop runs and
        // enabled again afterwards.
        frame = CreateUiWindow("Frame", "", PlainProc, nullptr, WS_VISIBLE, nullptr, 0);
    }
    void TearDown() override
    {
        // The base TearDown runs first, so the log stays reachable while it runs.
        UiCoreTest::TearDown();
        g_Log = nullptr;
    }
    // A linear scan under the lock for an exact (id, notification) pair; order and repeats are
    // ignored.
    bool SawCommand(int id, unsigned notification)
    {
        std::lock_guard<std::mutex> guard(log.lock);
        for (auto& c : log.commands) {
            if (c.first == id && c.second == notification) return true;
        }
        return false;
    }
};

TEST_F(DialogTest, PresetOkRunsInitAndCommandThroughTheProcedure)
{
    // The preset is keyed on the template id. With no input, the procedure still gets init and
    // then the IDOK command, so the result is 1.
    PresetDialogCommand(kTemplatePitch, IDOK);
    EXPECT_EQ(RunModalDialog(&kPitchTemplate, frame, PitchDialogProc, 1234), 1);
    EXPECT_EQ(log.initParam, 1234);
    EXPECT_EQ(log.textAtOk, "  1.000");
    EXPECT_TRUE(SawCommand(kFieldWork, EN_CHANGE)) << "setting an edit's text notifies EN_CHANGE";
    EXPECT_TRUE(SawCommand(IDOK, BN_CLICKED));
    // log.dialog still holds the handle of the destroyed dialog, which is what IsUiWindow is asked
    // about.
    EXPECT_EQ(IsUiWindow(log.dialog.load()), 0) << "the modal dialog is destroyed when it ends";
    EXPECT_EQ(IsUiWindowEnabled(frame), 1);
}

TEST_F(DialogTest, TheModalLoopServesSendsFromOtherThreads)
{
    Watchdog watchdog(test_waits::kHangGuardMs);
    std::atomic<int> frameAnswer{0}, sentOk{0}, ownerDisabled{0};
    std::thread automation([&] {
        while (log.dialog.load() == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ownerDisabled = !IsUiWindowEnabled(frame);
        intptr_t answer = 0;
        SendUiMessageTimeout(frame, WM_USER, 0, 0, test_waits::kHangGuardMs, &answer);  // the frame still answers
        frameAnswer = static_cast<int>(answer);
        TypeDialogItemText(log.dialog.load(), kFieldWork, "2.5");  // EN_CHANGE is sent through the loop too
        // The OK click arrives as a send from this thread. It returns 1 once the loop serves it,
        // and the procedure ends the dialog with 1.
        sentOk = SendUiMessageTimeout(log.dialog.load(), WM_COMMAND, MakeParam(IDOK, BN_CLICKED), 0,
                                      test_waits::kHangGuardMs, nullptr);
    });
    int result = RunModalDialog(&kPitchTemplate, frame, PitchDialogProc, 0);
    // Joined only after RunModalDialog returns, because this thread's last send is what ends the
    // loop.
    automation.join();
    EXPECT_EQ(watchdog.fired.load(), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(frameAnswer.load(), 5);
    EXPECT_EQ(sentOk.load(), 1);
    EXPECT_EQ(ownerDisabled.load(), 1);
    EXPECT_EQ(log.textAtOk, "2.5");
}

TEST_F(DialogTest, TimersFireInTheModalLoop)
{
    Watchdog watchdog(test_waits::kHangGuardMs);
    // Id 77 has no items and no preset, so only the timer can end this dialog.
    const DialogTemplate timerTemplate = {77, "timer", 50, 50, nullptr, 0, 0};
    EXPECT_EQ(RunModalDialog(&timerTemplate, frame, TimerDialogProc, 0), 7);
    EXPECT_EQ(log.timerTicks, 3);
}

TEST_F(DialogTest, UnattendedDialogsCancelAndNeverHang)
{
    g_UiSettings.unattended = 1;
    // Unattended, the dialog is answered with IDCANCEL: the procedure sees the click and the
    // result is 0.
    EXPECT_EQ(RunModalDialog(&kPitchTemplate, frame, PitchDialogProc, 0), 0);
    EXPECT_TRUE(SawCommand(IDCANCEL, BN_CLICKED));
    log.ignoreCancel = 1;  // a procedure that refuses to close is ended all the same
    EXPECT_EQ(RunModalDialog(&kPitchTemplate, frame, PitchDialogProc, 0), 0);
    // A preset still wins over the unattended default.
    PresetDialogCommand(kTemplatePitch, IDOK);
    EXPECT_EQ(RunModalDialog(&kPitchTemplate, frame, PitchDialogProc, 0), 1);
}

TEST_F(DialogTest, AQuitRequestEndsTheModalLoopAndStaysQueued)
{
    std::thread worker([&] {
        while (log.dialog.load() == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Posted only once the dialog exists, so the quit arrives inside the modal loop.
        PostQuitUiMessage(4);
    });
    EXPECT_EQ(RunModalDialog(&kPitchTemplate, frame, PitchDialogProc, 0), 0);
    worker.join();
    // The quit is left queued for the outer loop, which returns its code, 4.
    EXPECT_EQ(CountQueuedUiMessages(), 1);
    EXPECT_EQ(RunMessageLoop(nullptr), 4);
}

TEST_F(DialogTest, UserActionsChangeTheModelAndNotify)
{
    WindowHandle dialog = CreateModelessDialog(&kPitchTemplate, frame, PitchDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsUiWindowVisible(dialog), 0) << "no WS_VISIBLE in the template";
    EXPECT_EQ(IsDialogButtonChecked(dialog, kCheckAuto), BST_CHECKED);
    // A click toggles the check box that init ticked, returns 1 and notifies BN_CLICKED.
    EXPECT_EQ(ClickDialogItem(dialog, kCheckAuto), 1);
    EXPECT_EQ(IsDialogButtonChecked(dialog, kCheckAuto), BST_UNCHECKED);
    EXPECT_TRUE(SawCommand(kCheckAuto, BN_CLICKED));

    ClickDialogItem(dialog, kRadioA);
    ClickDialogItem(dialog, kRadioC);  // another group: A stays
    ClickDialogItem(dialog, kRadioB);  // same group as A: A is cleared
    EXPECT_EQ(IsDialogButtonChecked(dialog, kRadioA), 0);
    EXPECT_EQ(IsDialogButtonChecked(dialog, kRadioB), 1);
    EXPECT_EQ(IsDialogButtonChecked(dialog, kRadioC), 1);

    EnableDialogItem(dialog, kFieldWork, 0);
    // A disabled edit refuses typed text and returns 0.
    EXPECT_EQ(TypeDialogItemText(dialog, kFieldWork, "9"), 0);
    EXPECT_EQ(ClickDialogItem(dialog, -1), 0);  // a label is not clickable
    // Index 1 is "Y"; selecting it notifies CBN_SELCHANGE.
    EXPECT_EQ(SelectDialogListItem(dialog, kList, 1), 1);
    EXPECT_EQ(GetDialogListSelection(dialog, kList), 1);
    EXPECT_TRUE(SawCommand(kList, CBN_SELCHANGE));
    char text[8];
    EXPECT_EQ(GetDialogListItemText(dialog, kList, 0, text, sizeof(text)), 1);
    EXPECT_STREQ(text, "X");
    EXPECT_EQ(CountDialogListItems(dialog, kList), 2);
    // An unknown id returns 0 and still leaves an empty string in the buffer, which the next line
    // checks.
    EXPECT_EQ(GetDialogItemText(dialog, 9999, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(GetDialogItemKind(dialog, kFieldWork), DIALOG_ITEM_EDIT);
    EXPECT_EQ(GetDialogTemplateId(dialog), kTemplatePitch);
    ShowDialogItem(dialog, kList, 0);
    EXPECT_EQ(IsDialogItemShown(dialog, kList), 0);
    DestroyUiWindow(dialog);
}

TEST_F(DialogTest, ModelessDialogsShowHideAndDieWithTheirOwner)
{
    WindowHandle panel = CreateModelessDialog(&kPanelTemplate, frame, PitchDialogProc, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(IsUiWindowVisible(panel), 1);
    // A send from another thread reaches a modeless dialog through the main loop.
    std::atomic<int> sent{0};
    // The send blocks until the main thread's loop serves it; RunLoopUntil pumps that loop until
    // sent becomes 1.
    std::thread worker([&] { sent = SendUiMessageTimeout(panel, WM_CLOSE, 0, 0, test_waits::kHangGuardMs, nullptr); });
    EXPECT_TRUE(RunLoopUntil([&] { return sent.load() == 1; }, test_waits::kHangGuardMs));
    worker.join();
    EXPECT_TRUE(SawCommand(IDCANCEL, BN_CLICKED)) << "an unhandled WM_CLOSE becomes IDCANCEL";
    EXPECT_EQ(IsUiWindowVisible(panel), 0) << "EndUiDialog hides a modeless dialog";
    // Destroying the owner destroys the owned panel with it.
    DestroyUiWindow(frame);
    EXPECT_EQ(IsUiWindow(panel), 0);
}

// --- Swatches, sliders, focus and keys -------------------------------------------------------------

constexpr int kSwatchRed = 1030;    // notifies clicks, answered with red
constexpr int kSwatchBlack = 1031;  // answered with black
constexpr int kLabelTrue = 1032;    // answered with 1 (handled, but no colour)
constexpr int kPenCheck = 1020;
constexpr int kFieldX = 1290;
constexpr int kFieldY = 1291;
constexpr int kLevelSlider = 1449;
constexpr int kHeightSlider = 1450;
constexpr int kChangeButton = 1017;

// Only the red swatch has DIALOG_ITEM_NOTIFY, so it alone of the statics is clickable. The height
// slider is vertical, so it reports WM_VSCROLL instead of WM_HSCROLL.
const DialogItemTemplate kSwatchItems[] = {
    {kSwatchRed, DIALOG_ITEM_STATIC, {5, 5, 25, 20}, "", DIALOG_ITEM_NOTIFY},
    {kSwatchBlack, DIALOG_ITEM_STATIC, {30, 5, 50, 20}, "", 0},
    {kLabelTrue, DIALOG_ITEM_STATIC, {55, 5, 120, 20}, "Pen", 0},
    {kPenCheck, DIALOG_ITEM_CHECKBOX, {5, 25, 120, 40}, "Pen1(&1)", 0},
    {kFieldX, DIALOG_ITEM_EDIT, {5, 45, 80, 60}, "", 0},
    {kFieldY, DIALOG_ITEM_EDIT, {85, 45, 160, 60}, "", 0},
    {kLevelSlider, DIALOG_ITEM_SLIDER, {5, 65, 160, 85}, nullptr, 0},
    {kHeightSlider, DIALOG_ITEM_SLIDER, {170, 5, 190, 85}, nullptr, DIALOG_ITEM_VERTICAL},
    {IDOK, DIALOG_ITEM_BUTTON, {5, 90, 60, 110}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {70, 90, 130, 110}, "Cancel", 0},
};
const DialogTemplate kSwatchTemplate = {
    219, "swatches", 200, 120, kSwatchItems, static_cast<int>(sizeof(kSwatchItems) / sizeof(kSwatchItems[0])), 0};

// One record per WM_COMMAND or scroll message the procedure saw, in arrival order.
struct ControlMessage {
    unsigned message;
    unsigned code;  // notification, or the slider action
    int id;
    int position;  // sliders: the position sent
};
// Points at the current ControlTest's seen vector between SetUp and TearDown.
std::vector<ControlMessage>* g_Controls = nullptr;

// Answers the swatch colours, ticks the pen when its swatch is clicked, and rewrites a field that
// loses the focus with the sum of its "a+b" text (as the work-coordinate fields do).
intptr_t SwatchDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_INITDIALOG: return 1;
    case WM_CTLCOLORSTATIC:
        // For this message lParam carries the item id. A brush answer gives a colour, black
        // included, while a plain 1 counts as handled with no colour.
        if (lParam == kSwatchRed) return MakeSolidBrushAnswer(0x0000FF);
        if (lParam == kSwatchBlack) return MakeSolidBrushAnswer(0x000000);
        return lParam == kLabelTrue ? 1 : 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        g_Controls->push_back(
            ControlMessage{message, LowWord(wParam), static_cast<int>(lParam), SignedHighWord(wParam)});
        return 1;
    case WM_COMMAND: {
        int id = static_cast<int>(LowWord(wParam));
        unsigned code = HighWord(wParam);
        g_Controls->push_back(ControlMessage{message, code, id, 0});
        // Clicking the red swatch clicks the pen check box in turn, so one click logs STN_CLICKED
        // and then BN_CLICKED.
        if (id == kSwatchRed && code == STN_CLICKED) ClickDialogItem(dialog, kPenCheck);
        if (id == kFieldX && code == EN_KILLFOCUS) {
            char text[64];
            GetDialogItemText(dialog, id, text, sizeof(text));
            char* plus = std::strchr(text, '+');
            // atof stops at the '+', so "100+2.5" gives 100 + 2.5 = 102.5; text with no '+' keeps
            // its own value.
            double value = std::atof(text) + (plus != nullptr ? std::atof(plus + 1) : 0.0);
            // Width 10 pads 102.5 to "   102.500". Setting the text notifies EN_CHANGE right after
            // the EN_KILLFOCUS being handled.
            std::snprintf(text, sizeof(text), "%10.3f", value);
            SetDialogItemText(dialog, id, text);
        }
        if (id == IDOK || id == IDCANCEL) EndUiDialog(dialog, id);
        return 1;
    }
    default: return 0;
    }
}

class ControlTest : public UiCoreTest {
protected:
    std::vector<ControlMessage> seen;
    WindowHandle dialog = nullptr;
    void SetUp() override
    {
        UiCoreTest::SetUp();
        g_Controls = &seen;
        // The dialog has no owner. seen is cleared after creation, so messages sent while it is
        // built never count.
        dialog = CreateModelessDialog(&kSwatchTemplate, nullptr, SwatchDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        seen.clear();
    }
    void TearDown() override
    {
        UiCoreTest::TearDown();
        g_Controls = nullptr;
    }
    // Keeps only WM_COMMAND records as (id, notification) pairs, dropping scroll messages.
    std::vector<std::pair<int, unsigned>> Commands() const
    {
        std::vector<std::pair<int, unsigned>> commands;
        for (const ControlMessage& m : seen) {
            if (m.message == WM_COMMAND) commands.emplace_back(m.id, m.code);
        }
        return commands;
    }
};

TEST_F(ControlTest, StaticsTakeTheProcedureColourAndNotifyClicks)
{
    unsigned colour = 0xABCDEF;
    EXPECT_EQ(GetDialogItemColour(dialog, kSwatchRed, &colour), 1);
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(GetDialogItemColour(dialog, kSwatchBlack, &colour), 1) << "black is a colour, not 'unhandled'";
    EXPECT_EQ(colour, 0u);
    EXPECT_EQ(GetDialogItemColour(dialog, kLabelTrue, &colour), 0) << "a plain 1 is no colour";
    EXPECT_EQ(GetDialogItemColour(dialog, kPenCheck, &colour), 0) << "only statics are asked";
    EXPECT_EQ(GetDialogItemColour(dialog, 9999, &colour), 0);

    EXPECT_EQ(ClickDialogItem(dialog, kSwatchRed), 1);
    EXPECT_EQ(IsDialogButtonChecked(dialog, kPenCheck), BST_CHECKED);
    EXPECT_EQ(ClickDialogItem(dialog, kSwatchBlack), 0) << "a static without DIALOG_ITEM_NOTIFY is not clickable";
    EnableDialogItem(dialog, kSwatchRed, 0);
    // Neither refused click is logged, so exactly two commands remain.
    EXPECT_EQ(ClickDialogItem(dialog, kSwatchRed), 0);
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], std::make_pair(kSwatchRed, STN_CLICKED));
    EXPECT_EQ(commands[1], std::make_pair(kPenCheck, BN_CLICKED));
}

TEST_F(ControlTest, SlidersMoveByLinePageThumbAndEnds)
{
    int minimum = -1, maximum = -1;
    ASSERT_EQ(GetDialogSliderRange(dialog, kLevelSlider, &minimum, &maximum), 1);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 100);
    // With range 0..10 a page is 2. Traces: from 5, TB_PAGEUP gives 3; from 1 it clamps to 0; a
    // thumb of 42 clamps to 10 and -3 to 0; TB_ENDTRACK keeps the start of 4 and ignores its thumb
    // of 9.
    ASSERT_EQ(SetDialogSliderRange(dialog, kLevelSlider, 0, 10), 1);  // a page is 2
    struct Case {
        int start;
        unsigned code;
        int thumb;
        int expected;
    };
    const Case cases[] = {
        {0, TB_LINEUP, 0, 0},         {5, TB_LINEDOWN, 0, 6},  {10, TB_LINEDOWN, 0, 10}, {5, TB_PAGEUP, 0, 3},
        {1, TB_PAGEUP, 0, 0},         {9, TB_PAGEDOWN, 0, 10}, {2, TB_THUMBTRACK, 7, 7}, {2, TB_THUMBPOSITION, 42, 10},
        {2, TB_THUMBPOSITION, -3, 0}, {6, TB_TOP, 0, 0},       {6, TB_BOTTOM, 0, 10},    {4, TB_ENDTRACK, 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.start);
        // Setting the position sends nothing; seen is cleared anyway so each case counts only its
        // own scroll.
        SetDialogSliderPosition(dialog, kLevelSlider, c.start);
        seen.clear();
        ASSERT_EQ(ScrollDialogSlider(dialog, kLevelSlider, c.code, c.thumb), 1);
        EXPECT_EQ(GetDialogSliderPosition(dialog, kLevelSlider), c.expected);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, WM_HSCROLL);
        EXPECT_EQ(seen[0].code, c.code);
        EXPECT_EQ(seen[0].id, kLevelSlider);
        EXPECT_EQ(seen[0].position, c.expected);
    }

    // A vertical slider reports WM_VSCROLL; a small range still pages by 1; negative ranges work.
    SetDialogSliderRange(dialog, kHeightSlider, -3, 0);
    SetDialogSliderPosition(dialog, kHeightSlider, -3);
    seen.clear();
    // The range -3..0 is only 3 wide, yet a page still moves 1: from -3 to -2.
    ScrollDialogSlider(dialog, kHeightSlider, TB_PAGEDOWN, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_VSCROLL);
    EXPECT_EQ(seen[0].position, -2);

    // The setters keep the position inside the range and send nothing.
    seen.clear();
    SetDialogSliderPosition(dialog, kLevelSlider, 10);
    // Shrinking the range pulls the position from 10 to the new maximum, 5.
    SetDialogSliderRange(dialog, kLevelSlider, 0, 5);
    EXPECT_EQ(GetDialogSliderPosition(dialog, kLevelSlider), 5);
    SetDialogSliderRange(dialog, kLevelSlider, 7, 2);
    GetDialogSliderRange(dialog, kLevelSlider, &minimum, &maximum);
    EXPECT_EQ(maximum, 7) << "a reversed range collapses to its minimum";
    EXPECT_EQ(GetDialogSliderPosition(dialog, kLevelSlider), 7);
    EXPECT_TRUE(seen.empty());

    // Refused: a disabled slider, an unknown action, a control that is no slider.
    EnableDialogItem(dialog, kLevelSlider, 0);
    EXPECT_EQ(ScrollDialogSlider(dialog, kLevelSlider, TB_LINEUP, 0), 0);
    EnableDialogItem(dialog, kLevelSlider, 1);
    // One past TB_ENDTRACK is an action the slider does not know, so it is refused.
    EXPECT_EQ(ScrollDialogSlider(dialog, kLevelSlider, TB_ENDTRACK + 1, 0), 0);
    EXPECT_EQ(ScrollDialogSlider(dialog, kFieldX, TB_LINEUP, 0), 0);
    EXPECT_EQ(SetDialogSliderPosition(dialog, kFieldX, 1), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ControlTest, AnEditThatLosesTheFocusSaysSoBeforeTheNextGetsIt)
{
    SetDialogItemText(dialog, kFieldX, "100+2.5");
    seen.clear();
    // The first focus notifies EN_SETFOCUS; the repeat returns 1 but notifies nothing.
    EXPECT_EQ(FocusDialogItem(dialog, kFieldX), 1);
    EXPECT_EQ(FocusDialogItem(dialog, kFieldX), 1);  // already there: nothing
    // X loses the focus first. The procedure rewrites it (EN_CHANGE) before Y's EN_SETFOCUS
    // arrives.
    EXPECT_EQ(FocusDialogItem(dialog, kFieldY), 1);
    EXPECT_EQ(GetDialogItemFocus(dialog), kFieldY);
    char text[32];
    GetDialogItemText(dialog, kFieldX, text, sizeof(text));
    EXPECT_STREQ(text, "   102.500") << "the procedure rewrote the field it was told about";
    // Moving to the check box makes Y send EN_KILLFOCUS; the check box itself notifies nothing.
    EXPECT_EQ(FocusDialogItem(dialog, kPenCheck), 1);
    EXPECT_EQ(FocusDialogItem(dialog, 0), 1);  // leaving a check box tells nothing
    // An unknown id cannot take the focus, so the call returns 0.
    EXPECT_EQ(FocusDialogItem(dialog, 9999), 0);
    const std::vector<std::pair<int, unsigned>> expected = {
        {kFieldX, EN_SETFOCUS}, {kFieldX, EN_KILLFOCUS}, {kFieldX, EN_CHANGE},
        {kFieldY, EN_SETFOCUS}, {kFieldY, EN_KILLFOCUS},
    };
    EXPECT_EQ(Commands(), expected);

    // An ended dialog is going away: its procedure hears nothing more.
    FocusDialogItem(dialog, kFieldY);
    seen.clear();
    // After EndUiDialog a modeless dialog is hidden; later focus changes reach no procedure.
    EndUiDialog(dialog, 0);
    FocusDialogItem(dialog, 0);
    EXPECT_TRUE(seen.empty());
}

const DialogItemTemplate kPanelButtonItems[] = {
    {kFieldX, DIALOG_ITEM_EDIT, {5, 5, 80, 20}, "", 0},
    {kChangeButton, DIALOG_ITEM_DEFAULT_BUTTON, {5, 25, 60, 45}, "Change", 0},
};
// The item count 2 is written out and must match kPanelButtonItems.
const DialogTemplate kPanelButtonTemplate = {214, "panel", 100, 50, kPanelButtonItems, 2, 0};

TEST_F(ControlTest, ReturnClicksTheDefaultButtonOrSendsOk)
{
    // The swatch dialog has no default button, so Return sends IDOK with BN_CLICKED. 'X' is not a
    // key it answers.
    EXPECT_EQ(PressDialogKey(dialog, VK_RETURN), 1);
    EXPECT_EQ(PressDialogKey(dialog, 'X'), 0);
    ASSERT_EQ(Commands(), (std::vector<std::pair<int, unsigned>>{{IDOK, BN_CLICKED}}));

    WindowHandle panel = CreateModelessDialog(&kPanelButtonTemplate, nullptr, SwatchDialogProc, 0);
    seen.clear();
    // This panel has a default button, so Return clicks Change instead of sending IDOK.
    EXPECT_EQ(PressDialogKey(panel, VK_RETURN), 1);
    EnableDialogItem(panel, kChangeButton, 0);
    EXPECT_EQ(PressDialogKey(panel, VK_RETURN), 0) << "a disabled default button takes Return, and does nothing";
    // Escape sends IDCANCEL even though the panel has no Cancel item.
    EXPECT_EQ(PressDialogKey(panel, VK_ESCAPE), 1);
    EXPECT_EQ(Commands(), (std::vector<std::pair<int, unsigned>>{{kChangeButton, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));
    WindowHandle plain = CreateUiWindow("Plain", "", PlainProc, nullptr, 0, nullptr, 0);
    // A plain window is no dialog, so it answers neither key.
    EXPECT_EQ(PressDialogKey(plain, VK_RETURN), 0);
    EXPECT_EQ(PressDialogKey(plain, VK_ESCAPE), 0);
}

}  // namespace
