// The main window's own behaviour: what FormCreate sets up, the four open commands' Update rules,
// the close sequence, Show/hide, and an exception escaping a command.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "app/MAin.h"
#include "app/ResStrings.h"
#include "app/SettingsFile.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/SysUtils.h"
#include "classlib/Menus.h"
#include "classlib/Timer.h"
#include "crashreport/CrashReport.h"
#include "queue/ShuttexGrid.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"
#include "trayicon/CoolTrayIcon.h"

struct TShuttexFormTestAccess {
    // Returns a reference, so a test can replace the batch name as well as read it; the
    // unnamed-batch test does so.
    static std::string& BatchFileName(TShuttexForm& form) { return form.FBatchFileName; }
};

namespace {
// Gives each test a freshly built main window with no settings file and no default batch on disk.
// Both files must be gone before OnCreate is called, or a test would begin with the settings or
// tasks of an earlier run.
struct MainWindow : testing::Test {
    void SetUp() override
    {
        DeleteFileA(SettingsFilePath().c_str());
        // The list starts empty whatever another test program left as the default batch.
        DeleteFileA((ProgramFolder() + "\\Batch\\Default.shx").c_str());
        form = std::make_unique<TShuttexForm>(nullptr);
        Application->MainForm = form.get();
        // The tests call the form's event handlers by hand, with the form as sender, here and for
        // OnDestroy.
        form->OnCreate(form.get());
    }
    void TearDown() override
    {
        form.reset();
        Application->MainForm = nullptr;
        // Deleted once more after the form has gone, so that settings written during the test do
        // not reach whatever runs next.
        DeleteFileA(SettingsFilePath().c_str());
    }
    // Runs every action's Update handler, as the idle pass does.
    void UpdateActions()
    {
        // Enabled changes only when Update runs, and no idle pass runs in these tests, so they
        // call this after each change to the list or the current row.
        for (TAction* a : {form->actOpenSource, form->actOpenDirectorySource, form->actOpenFile,
                           form->actOpenDesination})
            a->Update();
    }
    // Held by pointer so that a test can destroy the window and build another one after changing
    // the settings file.
    std::unique_ptr<TShuttexForm> form;
};
} // namespace

TEST_F(MainWindow, FormCreateSetsTitleGridTrayTimerDropsAndTheDefaultBatch)
{
    EXPECT_EQ(form->Caption(), "Shuttex 1.0");
    EXPECT_EQ(Application->Title(), "Shuttex 1.0");
    ASSERT_NE(form->JobGrid1, nullptr);
    EXPECT_EQ(form->JobGrid1->Parent(), form.get());
    EXPECT_EQ(form->JobGrid1->PopupMenu, form->PopupMenu2);
    EXPECT_EQ(form->JobGrid1->CoolTrayIcon1, form->CoolTrayIcon1);
    EXPECT_FALSE(form->CoolTrayIcon1->IconVisible()) << "the tray icon waits for the first minimise";
    EXPECT_TRUE(form->Timer1->Enabled());
    // One minute in milliseconds, the autosave interval when no settings file exists.
    EXPECT_EQ(form->Timer1->Interval(), 60000u);
    // WS_EX_ACCEPTFILES is the style bit that DragAcceptFiles sets and clears, so it shows whether
    // the window takes dropped files.
    EXPECT_TRUE(GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // The default batch gets its name even though SetUp deleted the file.
    EXPECT_EQ(TShuttexFormTestAccess::BatchFileName(*form), ProgramFolder() + "\\Batch\\Default.shx");

    // FormDestroy stops accepting dropped files before anything else goes.
    form->OnDestroy(form.get());
    EXPECT_FALSE(GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(MainWindow, AutosaveTimerFollowsTheSettingsOfTheStart)
{
    struct Case {
        const char* ini;
        bool enabled;
        unsigned interval;
    };
    // The settings are read while a window is being set up, so the fixture's own window goes first
    // and each case builds a new one after writing its file.
    form.reset();
    // AutoSaveMin is in minutes: 5 gives 5 * 60000 = 300000 ms. The interval is set even when
    // autosave is off, and 0 minutes leaves the timer enabled with an interval of 0.
    for (Case c : {Case{"AutoSave=0\r\nAutoSaveMin=5\r\n", false, 300000u},
                   Case{"AutoSave=1\r\nAutoSaveMin=0\r\n", true, 0u}}) {
        SCOPED_TRACE(c.ini);
        WriteFileBytes(SettingsFilePath(), std::string("[Defaults]\r\n") + c.ini);
        form = std::make_unique<TShuttexForm>(nullptr);
        form->OnCreate(form.get());
        EXPECT_EQ(form->Timer1->Enabled(), c.enabled);
        EXPECT_EQ(form->Timer1->Interval(), c.interval);
        form.reset();
    }
    form = std::make_unique<TShuttexForm>(nullptr);
}

TEST_F(MainWindow, OpenCommandsNeedASelectedTaskAndOpenDestinationFileACompletedOne)
{
    UpdateActions();
    for (TAction* a : {form->actOpenSource, form->actOpenDirectorySource, form->actOpenFile, form->actOpenDesination})
        EXPECT_FALSE(a->Enabled()) << a->Caption() << " with an empty list";
    // Run from code while disabled, nothing happens (no shell window, no error).
    EXPECT_FALSE(form->actOpenSource->Execute());

    form->JobGrid1->AddTask("C:\\src\\a.bin", "C:\\dst\\a.bin");
    form->JobGrid1->AddTask("C:\\src\\b.bin", "C:\\dst\\b.bin");
    struct Case {
        int row;
        tStatus status;
        bool openFile;
    };
    // Item index is row - 1, since row 0 holds the titles. The last case returns to row 1 while
    // the task on row 2 is still started, which shows that the rules look at the current row and
    // not at the list as a whole.
    for (Case c : {Case{1, stPaused, false}, Case{2, stError, false}, Case{2, stStarted, false},
                   Case{1, stCompleted, true}}) {
        // Packs both values into one number for the failure message: row 2 with stError, which is
        // 3, shows as 23.
        SCOPED_TRACE(c.row * 10 + c.status);
        form->JobGrid1->SetRow(c.row);
        form->JobGrid1->Items()->GetItem(c.row - 1)->Status = c.status;
        UpdateActions();
        EXPECT_TRUE(form->actOpenSource->Enabled());
        EXPECT_TRUE(form->actOpenDirectorySource->Enabled());
        EXPECT_TRUE(form->actOpenDesination->Enabled());
        EXPECT_EQ(form->actOpenFile->Enabled(), c.openFile);
    }

    // A current row whose task has gone holds none.
    form->JobGrid1->SetRow(2);
    // Row 2 stands for item 1, which no longer exists once only item 0 is left.
    form->JobGrid1->Items()->Delete(1);
    UpdateActions();
    for (TAction* a : {form->actOpenSource, form->actOpenDirectorySource, form->actOpenFile, form->actOpenDesination})
        EXPECT_FALSE(a->Enabled()) << a->Caption() << " on a row without a task";
}

TEST_F(MainWindow, ClosingANamedBatchSavesThenPausesAll)
{
    std::string log;
    // The handlers are replaced by ones that only write to the log, so no batch is saved and no
    // task is paused; the log shows which commands ran and in what order.
    form->actBatchSave->OnExecute = [&](TObject*) { log += "save;"; };
    form->actPauseAll->OnExecute = [&](TObject*) { log += "pause;"; };
    // Pause all runs through its action, so its Update rule applies: nothing to pause, no run.
    TCloseAction action = caHide;
    form->FormClose(form.get(), action);
    EXPECT_EQ(log, "save;");
    // FormClose must leave the action it was given unchanged; a refusal would have turned it into
    // caNone.
    EXPECT_EQ(action, caHide) << "the close is never refused";

    log.clear();
    // With one task in the list the Update rule of Pause all lets it run, and the log then shows
    // it after the save.
    form->JobGrid1->AddTask("C:\\src\\a.bin", "C:\\dst\\a.bin");
    form->FormClose(form.get(), action);
    EXPECT_EQ(log, "save;pause;");
}

TEST_F(MainWindow, ClosingAnUnnamedBatchAsksAndNoSkipsSavingAndPausing)
{
    std::string log;
    form->actBatchSave->OnExecute = [&](TObject*) { log += "save;"; };
    form->actPauseAll->OnExecute = [&](TObject*) { log += "pause;"; };
    form->JobGrid1->AddTask("C:\\src\\a.bin", "C:\\dst\\a.bin");
    // A batch counts as unnamed when its file name is this resource text, so setting it is enough
    // to bring up the question.
    TShuttexFormTestAccess::BatchFileName(*form) = LoadResString(IDS_UNNAMED_BATCH);
    ASSERT_EQ(TShuttexFormTestAccess::BatchFileName(*form), "Unnamed.shx");

    struct Case {
        int button;
        const char* expected;
    };
    // The No case comes first and changes nothing, so the same task is still there to be paused in
    // the Yes case.
    for (Case c : {Case{IDNO, ""}, Case{IDYES, "save;pause;"}}) {
        log.clear();
        // #32770 is the window class of standard dialogs, message boxes included. The answerer has
        // to exist before FormClose is called, because that call does not return until the box is
        // closed.
        DialogAnswerer box(DialogAnswer{.ClassName = "#32770", .ButtonId = c.button});
        TCloseAction action = caHide;
        form->FormClose(form.get(), action);
        EXPECT_TRUE(box.Answered());
        EXPECT_EQ(box.Text(), "Do you want to save the list of files?");
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(MainWindow, ShowHideTogglesTheWindowThroughTheTrayIcon)
{
    form->Show();
    PumpFor(std::chrono::milliseconds(100));
    // The same command works both ways: the first run hides the visible window and the second
    // brings it back, in its normal state and not minimised.
    form->actShow->Execute();
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    form->actShow->Execute();
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(form->WindowState(), wsNormal);
}

TEST_F(MainWindow, AnExceptionInACommandIsReportedAndTheProgramGoesOn)
{
    InstallCrashReport();
    form->Show();
    PumpFor(std::chrono::milliseconds(100));
    form->actAbout->OnExecute = [](TObject*) { throw Exception("about box is broken"); };
    bool homeRan = false;
    form->actOpenHome->OnExecute = [&](TObject*) { homeRan = true; };
    // Help > About..., as the menu sends it.
    TMenuItem* help = form->MainMenu1->Items()->Items(3);
    UINT about = help->Items(2)->Command();
    UINT home = help->Items(0)->Command();

    // Set up before the command is sent: SendMessage runs the handler at once, and a dialog opened
    // from there would wait for an answer.
    DialogAnswerer box(DialogAnswer{.ClassName = "#32770", .ButtonId = IDOK});
    SendMessageA(form->Handle(), WM_COMMAND, about, 0);
    EXPECT_TRUE(box.WaitAnswered());
    EXPECT_NE(box.Text().find("An error occurred in the application."), std::string::npos) << box.Text();
    EXPECT_NE(box.Text().find("about box is broken"), std::string::npos);

    // A second command through the same window shows that messages are still handled after the
    // error.
    SendMessageA(form->Handle(), WM_COMMAND, home, 0);
    EXPECT_TRUE(homeRan);
    // The handler belongs to the application and not to this window, so it is cleared to keep
    // later tests from opening report dialogs.
    Application->OnException = nullptr;
}
