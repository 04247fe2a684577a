// The entry point run inside this test program: main.cpp is compiled in, and its WinMain called
// as the system calls it, so that the forms it creates can be looked at while its loop runs.
#include <gtest/gtest.h>

#include "app/main.cpp"

#include "app/PrefTask.h"
#include "classlib/Timer.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

namespace {
// The forms' own variables, in the order the program creates the forms.
std::vector<std::pair<std::string, TComponent*>> FormVariables()
{
    return {{"ShuttexForm", ShuttexForm}, {"DlgNewTask", DlgNewTask},       {"AboutBox", AboutBox},
            {"DlgShuttexOptions", DlgShuttexOptions}, {"DlgEraseTask", DlgEraseTask},
            {"DlgTaskFolder", DlgTaskFolder}, {"DiskDlg", DiskDlg}};
}
} // namespace

TEST(StartUp, FormsAreCreatedInTheirOrderEachInItsVariableAndFreedAtTheEnd)
{
    std::vector<std::string> owned, expected;
    bool looked = false, mainFormIsTheMainWindow = false, propertiesMade = false;
    TTimer look(nullptr);
    look.SetInterval(100);
    look.SetOnTimer([&](TObject*) {
        // An argument given to this test program by hand arrives as the program's own file.
        if (DlgNewTask && DlgNewTask->HandleAllocated() && IsWindowVisible(DlgNewTask->Handle())) {
            DlgNewTask->SetModalResult(mrCancel);
            return;
        }
        if (!ShuttexForm || !IsWindowVisible(ShuttexForm->Handle()))
            return;
        look.SetEnabled(false);
        looked = true;
        for (const auto& [name, form] : FormVariables())
            expected.push_back(name);
        // The application owns the forms in the order it created them.
        for (int i = 0; i < Application->ComponentCount(); ++i) {
            TComponent* c = Application->Components(i);
            std::string name = "something else";
            for (const auto& [variable, form] : FormVariables())
                if (form == c)
                    name = variable;
            owned.push_back(name);
            if (dynamic_cast<TDlgTaskProperties*>(c))
                propertiesMade = true;
        }
        mainFormIsTheMainWindow = Application->MainForm == ShuttexForm;
        PostMessageA(ShuttexForm->Handle(), WM_CLOSE, 0, 0);
    });
    DialogAnswer nothing;
    nothing.Caption = "no window has this caption";
    DialogAnswerer watchdog(nothing, std::chrono::seconds(60));

    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL), 0);
    ASSERT_TRUE(looked) << "the main window was never shown";
    EXPECT_EQ(owned, expected);
    EXPECT_FALSE(propertiesMade) << "the task properties dialog is made only by Task options";
    EXPECT_TRUE(mainFormIsTheMainWindow);
    EXPECT_EQ(Application->ComponentCount(), 0) << "every form is freed at the end";
}
