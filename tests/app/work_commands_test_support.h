// The fixture of the work definition and work edit tests: the demo's settings and box work (RunFixture)
// with the frame and its menu on the headless event core, dialogs and message boxes without presets,
// the work items greyed until a test makes a work. Dialogs are opened modeless to be worked control by
// control, or run by their command with a preset answer.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/frame_window.h"
#include "app/message_file.h"
#include "app/work_load.h"
#include "app/work_steps.h"
#include "machine_setup/machine/work_coordinates.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "resources/dialog_templates.h"
#include "resources/menu_resources.h"
#include "tests/app/test_frame.h"
#include "tests/simulation/run_test_support.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

class WorkCommandsFixture : public RunFixture {
protected:
    WindowHandle frame = nullptr;
    WindowHandle dialog = nullptr;

    void SetUp() override
    {
        RunFixture::SetUp();
        ClearMessageBoxPresets();
        ClearShownMessageBoxes();
        ClearDialogPresets();
        StoreRunFlag(g_RunMode, 0);
        g_SilentMode = g_EnglishUi = 0;
        g_CurrentWorkName[0] = g_WorkFilePath[0] = '\0';
        ASSERT_EQ(StartEventCore(nullptr), 1);
        frame = CreateTestFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        if (dialog != nullptr) DestroyUiWindow(dialog);
        DiscardCurrentWork(frame);  // with the work's list-name table, sized for its undo levels
        StopEventCore();
        ResetFrameState();
        ClearDialogPresets();
        ClearMessageBoxPresets();
        g_EnglishUi = 0;
        g_CurrentWorkName[0] = g_WorkFilePath[0] = '\0';
        RunFixture::TearDown();
    }
    WorkModel& Current() { return g_WorkModels[g_CurrentWorkIndex]; }
    // No work: the record emptied and the work items greyed, as at a start without one.
    void RemoveWork()
    {
        DiscardCurrentWork(frame);
        Current() = WorkModel{};
        g_WorkDefined = 0;
        EnableWorkEditMenu(g_MainMenu, MF_GRAYED);
    }
    bool WorkItemsEnabled() { return (GetUiMenuItemState(g_MainMenu, 32788, MF_BYCOMMAND) & MF_GRAYED) == 0; }
    intptr_t Command(int id, intptr_t parameter = 0)
    {
        return SendUiMessage(frame, WM_COMMAND, static_cast<uintptr_t>(id), parameter);
    }
    // The command with its dialog answered by OK (the values come from the settings the test set).
    intptr_t CommandWithOk(int id, int dialogId, intptr_t parameter = 0)
    {
        PresetDialogCommand(dialogId, IDOK);
        return Command(id, parameter);
    }
    WindowHandle Open(int id, WindowProc proc)
    {
        if (dialog != nullptr) DestroyUiWindow(dialog);
        dialog = CreateModelessDialog(GetDialogTemplate(id), frame, proc, 0);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    void Close()
    {
        if (dialog != nullptr) DestroyUiWindow(dialog);
        dialog = nullptr;
    }
    std::string Text(int id)
    {
        char text[128];
        GetDialogItemText(dialog, id, text, sizeof text);
        return text;
    }
    double Number(int id) { return std::atof(Text(id).c_str()); }
    std::string LastBoxText()
    {
        ShownMessageBox box{};
        if (!GetShownMessageBox(CountShownMessageBoxes() - 1, &box)) return "";
        return box.text;
    }
    std::string LastBoxCaption()
    {
        ShownMessageBox box{};
        if (!GetShownMessageBox(CountShownMessageBoxes() - 1, &box)) return "";
        return box.caption;
    }
};
