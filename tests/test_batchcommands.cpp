// The batch commands of the real main window: closing with an unnamed batch, Save as and the
// autosave, a failed load that must not let a save cut the file. Dialogs are answered here.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/MAin.h"
#include "app/ResStrings.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Dialogs.h"
#include "classlib/Timer.h"
#include "queue/ShuttexGrid.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

// Returns a reference to the form's own field, so the fixture's Name() can both read the batch
// name and put another in its place.
struct TShuttexFormTestAccess {
    static std::string& BatchFileName(TShuttexForm& form) { return form.FBatchFileName; }
};

namespace {
// A save dialog that counts how often it was opened.
class CountingSaveDialog : public TSaveDialog {
public:
    using TSaveDialog::TSaveDialog;
    bool Execute() override
    {
        // Counted before the base call, which does not return while the dialog is open, so a
        // second dialog opened from inside the first would be counted too.
        ++Opened;
        return TSaveDialog::Execute();
    }
    int Opened = 0;
};

// Each test gets its own main form, an empty job list and its own temporary folder. The autosave
// timer is off until a test switches it on, so no tick can save or ask for a name in between.
class BatchCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Errors that reach the application are collected instead of shown. TearDown fails on a
        // leftover one, so a test that expects an error has to check it and clear the list.
        Application->OnException = [this](const std::string& message, const std::string&) {
            errors.push_back(message);
        };
        Application->CreateForm(ShuttexForm);
        form = ShuttexForm;
        ResetSettingsToDefaults();
        AutoStart = false;
        form->Timer1->SetEnabled(false);
        form->JobGrid1->Items()->Clear();
        Name() = dir / "start.shx";
        form->Show();
    }
    void TearDown() override
    {
        // The order matters: the timer stops first, then the tasks are paused, and the queue is
        // served until no transfer thread runs. Only then is the form deleted, with MainForm
        // cleared beforehand so that the application keeps no pointer to it.
        form->Timer1->SetEnabled(false);
        for (int i = 0; i < Items().Count(); ++i)
            Items()[i]->Pause();
        EXPECT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
        Application->MainForm = nullptr;
        delete form;
        Application->OnException = nullptr;
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    TGridCollection& Items() { return *form->JobGrid1->Items(); }
    std::string& Name() { return TShuttexFormTestAccess::BatchFileName(*form); }
    void Add(const std::string& name, tStatus status)
    {
        form->JobGrid1->AddTask(dir / (name + ".src"), dir / (name + ".dst"));
        // The new task is the last item; its status is set directly, replacing the one AddTask
        // chose.
        Items()[Items().Count() - 1]->Status = status;
    }
    std::string Statuses()
    {
        std::string s;
        // One digit per task in list order: a waiting task (0) followed by a failed one (3) gives
        // "03".
        for (int i = 0; i < Items().Count(); ++i)
            s += static_cast<char>('0' + Items()[i]->Status);
        return s;
    }
    // The files of the temporary folder.
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((dir / "*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(data.cFileName);
        } while (FindNextFileA(find, &data));
        FindClose(find);
        return names;
    }

    TempFolder dir;
    TShuttexForm* form = nullptr;
    std::vector<std::string> errors;
};

struct WindowSearch {
    const char* caption;
    HWND found;
};

BOOL CALLBACK MatchCaption(HWND wnd, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    char text[64] = {};
    GetWindowTextA(wnd, text, sizeof text);
    // The visibility check passes over hidden windows with the same caption. FALSE ends the
    // enumeration at the first match; without a match found stays null.
    if (IsWindowVisible(wnd) && std::string(text) == search->caption) {
        search->found = wnd;
        return FALSE;
    }
    return TRUE;
}

// A top-level window of this thread by its caption (other test programs share the display).
HWND ThreadWindow(const char* caption)
{
    WindowSearch search{caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

const DialogAnswer SaveCancel{"Save batch file", "", "", 0, IDCANCEL};
} // namespace

TEST_F(BatchCommands, ClosingAnUnnamedBatchAsksFirst)
{
    struct Case {
        const char* name;
        std::vector<DialogAnswer> answers;
        const char* statusesAfter;
    };
    // "03" means both tasks kept their status; "22" means both were paused. The second case shows
    // that the pausing is not undone when the save dialog is cancelled after Yes.
    const Case cases[] = {
        {"No: nothing saved, nothing paused", {{"", "#32770", "", 0, IDNO}}, "03"},
        {"Yes, then Cancel: nothing saved, all paused", {{"", "#32770", "", 0, IDYES}, SaveCancel}, "22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add("a", stWaiting);
        Add("b", stError);
        // The tasks added just before make the count of 0 meaningful: New has to empty the list
        // and drop the name. It also clears what the previous case left behind.
        EXPECT_TRUE(form->actBatchNew->Execute());
        EXPECT_EQ(Items().Count(), 0);
        EXPECT_EQ(Name(), LoadResString(IDS_UNNAMED_BATCH));
        Add("a", stWaiting);
        Add("b", stError);
        {
            // The answerer has to exist before FormClose, which does not return until its dialogs
            // have been answered.
            DialogAnswerer answer(c.answers);
            TCloseAction action = caHide;
            form->FormClose(form, action);
            EXPECT_TRUE(answer.Answered());
            EXPECT_EQ(answer.Text(), "Do you want to save the list of files?");
        }
        EXPECT_EQ(Statuses(), c.statusesAfter);
        EXPECT_TRUE(Files().empty());
        EXPECT_EQ(Name(), LoadResString(IDS_UNNAMED_BATCH));
    }
}

TEST_F(BatchCommands, ASaveThatFailsAtClosingKeepsTheWindowOpenAndNothingPaused)
{
    const std::string taken = dir / "taken.shx";
    ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr)); // a folder where the file should be
    Name() = taken;
    Add("a", stWaiting);
    Add("b", stError);
    // SendMessage returns after the close has been handled, so the failed save is already in
    // errors on the next line.
    SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(taken), std::string::npos) << errors[0];
    // The expected error is removed here, or TearDown would report it.
    errors.clear();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(Statuses(), "03");
    EXPECT_EQ(Name(), taken);
    EXPECT_EQ(Files(), std::vector<std::string>{}); // no temporary file left beside it
}

TEST_F(BatchCommands, SaveAsNamesTheBatchAndTheAutosaveRewritesIt)
{
    const std::string file = dir / "auto.shx";
    // The earlier text lets the comparison below show that the save replaces the contents instead
    // of adding to them.
    WriteFileBytes(file, "older contents\r\n");
    Add("a", stWaiting);
    {
        DialogAnswerer answer(DialogAnswer{"Save batch file", "", file, 0, IDOK});
        EXPECT_TRUE(form->actBatchSaveAs->Execute());
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(Name(), file);
    // A task is stored as three lines: source, destination and status number, here 0 for waiting.
    const std::string a = dir / "a.src" + "\r\n" + dir / "a.dst" + "\r\n0\r\n";
    EXPECT_EQ(ReadFileBytes(file), a);

    // Started tasks are stored as started; the tick asks nothing for a named batch.
    Add("b", stStarted);
    const std::string ab = a + dir / "b.src" + "\r\n" + dir / "b.dst" + "\r\n1\r\n";
    form->Timer1->SetInterval(100);
    form->Timer1->SetEnabled(true);
    // The file is compared again and again while messages are served, because the save happens
    // only when a timer message is dispatched. The first tick is due after about 100 ms; the wait
    // gives up after 20 seconds.
    EXPECT_TRUE(PumpUntil([&] { return ReadFileBytes(file) == ab; }));
    form->Timer1->SetEnabled(false);
    EXPECT_EQ(Files().size(), 1u); // no temporary file left beside it
}

TEST_F(BatchCommands, AFailedLoadDoesNotLetTheNextSaveCutTheFile)
{
    const std::string file = dir / "broken.shx";
    const std::string text = "C:\\a\r\nC:\\out\\a\r\n2\r\n"
                             "C:\\b\r\nC:\\out\\b\r\n3\r\n"
                             "C:\\c\r\nC:\\out\\c\r\nthree\r\n"
                             "C:\\d\r\nC:\\out\\d\r\n4\r\n";
    // The third group has a word where its number belongs. The two groups before it are loaded,
    // giving "23", and the fourth is never reached. Saving that shortened list under the same name
    // would lose half of the file.
    WriteFileBytes(file, text);
    {
        DialogAnswerer answer(DialogAnswer{"Load batch file", "", file, 0, IDOK});
        EXPECT_THROW(form->actBatchLoad->Execute(), EInOutError);
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(Statuses(), "23");
    // Falling back to the unnamed state is what protects the file, since the next save has to ask
    // for a name.
    EXPECT_EQ(Name(), LoadResString(IDS_UNNAMED_BATCH));

    // Saving, by command or by the autosave, asks for a name; Cancel leaves the file whole.
    {
        DialogAnswerer answer(SaveCancel);
        EXPECT_TRUE(form->actBatchSave->Execute());
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(ReadFileBytes(file), text);

    // A file that is not there keeps its name: the next save creates it.
    Add("e", stPaused);
    const std::string missing = dir / "missing.shx";
    {
        DialogAnswerer answer(DialogAnswer{"Load batch file", "", missing, 0, IDOK});
        EXPECT_THROW(form->actBatchLoad->Execute(), EInOutError);
        EXPECT_TRUE(answer.Answered());
    }
    // The failed load left the two earlier tasks and the paused one in place: "23" plus "2".
    EXPECT_EQ(Statuses(), "232");
    EXPECT_EQ(Name(), missing);
    EXPECT_TRUE(form->actBatchSave->Execute());
    EXPECT_TRUE(FileExists(missing));
}

TEST_F(BatchCommands, AnAutosaveTickWhileASaveDialogIsOpenDoesNothing)
{
    // The counting dialog takes the place of the form's own and is owned by the form. The title
    // must be copied too, because the canceller below finds the window by that caption.
    auto* dialog = MakeOwned<CountingSaveDialog>(form);
    dialog->Title = form->SaveDialog1->Title;
    dialog->Filter = form->SaveDialog1->Filter;
    dialog->DefaultExt = form->SaveDialog1->DefaultExt;
    form->SaveDialog1 = dialog;
    // Only an unnamed batch makes a tick ask for a name, so New is run first.
    EXPECT_TRUE(form->actBatchNew->Execute());
    Add("a", stPaused);

    form->Timer1->SetInterval(100);
    form->Timer1->SetEnabled(true);
    // Cancel comes from the user-interface thread once a dozen ticks have had their chance.
    const auto cancelAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    // This timer belongs to the same thread as the dialog, whose modal loop dispatches its
    // messages, so it still fires while Execute below has not returned.
    TTimer canceller(nullptr);
    canceller.SetInterval(50);
    canceller.SetOnTimer([&](TObject*) {
        if (std::chrono::steady_clock::now() < cancelAt)
            return;
        // The dialog may not be up yet or may already be closed; then nothing is found and nothing
        // is posted.
        if (HWND open = ThreadWindow("Save batch file"))
            PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
    });
    {
        DialogAnswerer rescue(DialogAnswer{"no such window"}, std::chrono::seconds(10));
        EXPECT_TRUE(form->actBatchSaveAs->Execute());
    }
    form->Timer1->SetEnabled(false);
    canceller.SetEnabled(false);
    // One opening is the Save as command itself; a tick that asked for a name as well would have
    // made it 2.
    EXPECT_EQ(dialog->Opened, 1);
    EXPECT_EQ(Name(), LoadResString(IDS_UNNAMED_BATCH));
    EXPECT_TRUE(Files().empty());
}
