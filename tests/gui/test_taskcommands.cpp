// The task commands of the real main window under Xvfb: their Update rules, and the flows that
// ask questions, answered by the test itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/EraseTask.h"
#include "app/MAin.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Timer.h"
#include "queue/ShuttexGrid.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

struct TShuttexFormTestAccess {
    static std::string& BatchFileName(TShuttexForm& form) { return form.FBatchFileName; }
};

namespace {
class TaskCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->OnException = [this](const std::string& message, const std::string&) {
            errors.push_back(message);
        };
        Application->CreateForm(ShuttexForm);
        Application->CreateForm(DlgEraseTask);
        form = ShuttexForm;
        ResetSettingsToDefaults();
        AutoStart = false;
        AutoErase = false;
        form->Timer1->SetEnabled(false);
        // Whatever the shared default batch held is not ours.
        Items().Clear();
        TShuttexFormTestAccess::BatchFileName(*form) = dir / "batch.shx";
        form->Show();
    }
    void TearDown() override
    {
        for (int i = 0; i < Items().Count(); ++i)
            Items()[i]->Pause();
        EXPECT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
        delete DlgEraseTask;
        DlgEraseTask = nullptr;
        Application->MainForm = nullptr;
        delete form;
        Application->OnException = nullptr;
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    TGridCollection& Items() { return *form->JobGrid1->Items(); }
    TGridCollectionItem* Task(int i) { return Items()[i]; }
    // A task whose source holds `size` bytes and whose destination holds `present` of them
    // (no file when present is negative).
    TGridCollectionItem* Add(const std::string& name, tStatus status, size_t size = 3000, int present = -1)
    {
        WriteFileBytes(dir / (name + ".src"), PatternBytes(size, static_cast<unsigned>(name[0])));
        if (present >= 0)
            WriteFileBytes(Dest(name), PatternBytes(size, static_cast<unsigned>(name[0])).substr(0, present));
        form->JobGrid1->AddTask(dir / (name + ".src"), Dest(name));
        TGridCollectionItem* task = Task(Items().Count() - 1);
        task->Status = status;
        return task;
    }
    std::string Dest(const std::string& name) { return dir / (name + ".dst"); }
    void Select(int row) { form->JobGrid1->SetRow(row); }
    // The tasks in list order by the first letter of their file names.
    std::string Order()
    {
        std::string s;
        for (int i = 0; i < Items().Count(); ++i)
            s += Task(i)->Destination[Task(i)->Destination.size() - 5];
        return s;
    }
    std::string Statuses()
    {
        std::string s;
        for (int i = 0; i < Items().Count(); ++i)
            s += static_cast<char>('0' + Task(i)->Status);
        return s;
    }

    TempFolder dir;
    TShuttexForm* form = nullptr;
    std::vector<std::string> errors;
};

// Runs `body` on the user-interface thread every 50 ms until it returns true; it runs inside
// whatever modal loop is open then.
class UiWatcher {
public:
    explicit UiWatcher(std::function<bool()> body) : FBody(std::move(body))
    {
        FTimer.SetInterval(50);
        FTimer.SetOnTimer([this](TObject*) {
            if (!FDone && FBody())
                FDone = true;
        });
    }
    bool Done() const { return FDone; }

private:
    std::function<bool()> FBody;
    bool FDone = false;
    TTimer FTimer{nullptr};
};

const DialogAnswer EraseOk{"Delete task", "", "", 0, 0, "OK"};
const DialogAnswer EraseCancel{"Delete task", "", "", 0, 0, "Cancel"};
} // namespace

TEST_F(TaskCommands, UpdateRulesFollowTheCurrentTaskAndTheList)
{
    using Form = TShuttexForm;
    TAction* Form::*const actions[] = {&Form::actStart,    &Form::actPause,     &Form::actReload,
                                       &Form::actErase,    &Form::actOptions,   &Form::actMoveUp,
                                       &Form::actMoveDown, &Form::actStartAll,  &Form::actPauseAll,
                                       &Form::actEraseAll, &Form::actEraseCompleted};
    struct Case {
        const char* name;
        std::vector<int> statuses; // the list; 7 lies outside the five statuses
        int row;
        bool autoErase;
        // Start Pause Restart Delete Options Up Down StartAll PauseAll DeleteAll DeleteCompleted
        const char* enabled;
    };
    const Case cases[] = {
        {"empty list", {}, 1, false, "00000000000"},
        {"one task", {stPaused}, 1, false, "10111001110"},
        {"waiting", {stWaiting, stPaused}, 1, false, "01111111110"},
        {"started", {stStarted, stPaused}, 1, false, "01001111110"},
        {"paused", {stPaused, stPaused}, 1, false, "10111111110"},
        {"error", {stError, stPaused}, 1, false, "11111111110"},
        {"completed", {stCompleted, stPaused}, 1, false, "00111111111"},
        {"completed, AutoErase on", {stCompleted, stPaused}, 1, true, "00111111110"},
        {"status outside 0..4", {7, stPaused}, 1, false, "10111111110"},
        {"second row current", {stCompleted, stStarted}, 2, false, "01001111111"},
        {"row below the tasks", {stPaused, stPaused, -1, -1}, 4, false, "00000111110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items().Clear();
        int n = 0;
        for (int status : c.statuses) {
            if (status < 0)
                continue;
            Add(std::string(1, static_cast<char>('a' + n++)), static_cast<tStatus>(status));
        }
        // Rows beyond the tasks, as a cancelled Delete all can leave them until the next tick.
        form->JobGrid1->SetRowCount(std::max<int>(static_cast<int>(c.statuses.size()) + 1, 2));
        Select(c.row);
        AutoErase = c.autoErase;
        std::string got;
        for (size_t k = 0; k < std::size(actions); ++k) {
            TAction* action = form->*actions[k];
            action->SetEnabled(c.enabled[k] != '1'); // the handler must set it either way
            action->Update();
            got += action->Enabled() ? '1' : '0';
        }
        EXPECT_EQ(got, c.enabled);
    }
    AutoErase = false;
    Items().Clear();
}

TEST_F(TaskCommands, DeleteOfACompletedTaskAsksNothingAndKeepsTheFile)
{
    Add("a", stPaused);
    Add("b", stCompleted, 3000, 3000);
    Select(2);
    DialogAnswerer watch(EraseOk, std::chrono::seconds(3));
    EXPECT_TRUE(form->actErase->Execute());
    EXPECT_FALSE(watch.Answered());
    EXPECT_EQ(Order(), "a");
    EXPECT_TRUE(FileExists(Dest("b")));
    EXPECT_EQ(form->JobGrid1->RowCount(), 2);
}

TEST_F(TaskCommands, DeleteCompletedTasksRemovesOnlyThemAndKeepsTheirFiles)
{
    // Completed tasks first, in the middle and last, among every other status.
    Add("a", stCompleted, 3000, 3000);
    Add("b", stWaiting, 3000, 1000);
    Add("c", stCompleted, 3000, 3000);
    Add("d", stError);
    Add("e", stCompleted, 3000, 3000);
    Add("f", stPaused);
    Add("g", static_cast<tStatus>(7));
    Add("h", stCompleted, 3000, 3000);
    Select(4);
    DialogAnswerer watch(EraseOk, std::chrono::seconds(3));
    EXPECT_TRUE(form->actEraseCompleted->Execute());
    EXPECT_FALSE(watch.Answered()) << "no question";
    EXPECT_EQ(Order(), "bdfg");
    EXPECT_EQ(Statuses(), "0327") << "the others are not paused";
    for (const char* name : {"a", "c", "e", "h"})
        EXPECT_TRUE(FileExists(Dest(name))) << name;
    EXPECT_EQ(form->JobGrid1->RowCount(), 5);
    EXPECT_TRUE(errors.empty());

    // Nothing completed is left, so the command is disabled now.
    EXPECT_FALSE(form->actEraseCompleted->Execute());
    EXPECT_EQ(Order(), "bdfg");

    // A list of completed tasks alone becomes empty, with the grid's one empty row.
    Items().Clear();
    Add("x", stCompleted, 3000, 3000);
    Add("y", stCompleted, 3000, 3000);
    EXPECT_TRUE(form->actEraseCompleted->Execute());
    EXPECT_EQ(Items().Count(), 0);
    EXPECT_EQ(form->JobGrid1->RowCount(), 2);

    // With AutoErase on the command does not run, even with a completed task in the list.
    Add("z", stCompleted, 3000, 3000);
    AutoErase = true;
    EXPECT_FALSE(form->actEraseCompleted->Execute());
    AutoErase = false;
    EXPECT_EQ(Order(), "z");
}

TEST_F(TaskCommands, DeleteOfAnUnfinishedTaskAsksAndDoesWhatTheBoxesSay)
{
    // Cancel: the task stays, paused, with its file.
    Add("a", stWaiting, 3000, 1000);
    Add("b", stError);
    Select(1);
    {
        DialogAnswerer answer(EraseCancel);
        form->actErase->Execute();
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(Order(), "ab");
    EXPECT_EQ(Statuses(), "23");
    EXPECT_TRUE(FileExists(Dest("a")));
    EXPECT_EQ(DlgEraseTask->LabelFileName->Text(), "a.dst");

    // "Task" cleared by a click: the file goes, the task stays paused.
    {
        DialogAnswerer answer({{"Delete task", "", "", 0, 0, "Task"}, EraseOk});
        form->actErase->Execute();
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(Order(), "ab");
    EXPECT_EQ(Statuses(), "23");
    EXPECT_FALSE(FileExists(Dest("a")));

    // The next question opens with "Task" still cleared; a task without a file is asked about.
    Select(2);
    {
        DialogAnswerer answer(EraseOk);
        form->actErase->Execute();
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_FALSE(DlgEraseTask->CheckTask->Checked());
    EXPECT_TRUE(DlgEraseTask->CheckFile->Checked());
    EXPECT_EQ(DlgEraseTask->LabelFileName->Text(), "b.dst");
    EXPECT_EQ(Order(), "ab");
    EXPECT_EQ(Statuses(), "22");
}

TEST_F(TaskCommands, DeleteAllCancelledAtTheThirdQuestion)
{
    Add("a", stError, 3000, 100);      // before the asked one: not even paused
    Add("b", stWaiting, 3000, 100);    // third question: Cancel, stays paused
    Add("c", stPaused);                // no file: deleted without a question
    Add("d", stError, 3000, 100);      // second question: OK
    Add("e", stCompleted, 3000, 3000); // completed: deleted, file kept
    Add("f", stPaused, 3000, 100);     // first question: OK
    {
        DialogAnswerer answer({EraseOk, EraseOk, EraseCancel});
        form->actEraseAll->Execute();
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(Order(), "ab");
    EXPECT_EQ(Statuses(), "32");
    EXPECT_TRUE(FileExists(Dest("a")));
    EXPECT_TRUE(FileExists(Dest("b")));
    EXPECT_FALSE(FileExists(Dest("d")));
    EXPECT_TRUE(FileExists(Dest("e")));
    EXPECT_FALSE(FileExists(Dest("f")));
    EXPECT_EQ(DlgEraseTask->LabelFileName->Text(), "b.dst");
}

TEST_F(TaskCommands, MoveUpAndDownWrapAtTheEndsAndTheSelectionFollows)
{
    struct Case {
        const char* order;
        int row;
        bool up;
        const char* expected;
        int expectedRow;
    };
    const Case cases[] = {
        {"abcd", 4, false, "dbca", 1}, {"abcd", 1, true, "dbca", 4}, {"abcd", 2, true, "bacd", 1},
        {"abcd", 3, false, "abdc", 4}, {"ab", 1, true, "ba", 2},     {"ab", 2, false, "ba", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + (c.up ? " up from " : " down from ") + std::to_string(c.row));
        Items().Clear();
        for (const char* p = c.order; *p; ++p)
            Add(std::string(1, *p), stPaused);
        Select(c.row);
        EXPECT_TRUE((c.up ? form->actMoveUp : form->actMoveDown)->Execute());
        EXPECT_EQ(Order(), c.expected);
        EXPECT_EQ(form->JobGrid1->Row(), c.expectedRow);
    }
    // One task: the rule leaves both disabled.
    Items().Clear();
    Add("a", stPaused);
    EXPECT_FALSE(form->actMoveUp->Execute());
    EXPECT_FALSE(form->actMoveDown->Execute());
}

TEST_F(TaskCommands, StartAllWithAutoStartOffOnlyMarksTasksWaiting)
{
    for (int status : std::initializer_list<int>{stPaused, stError, stCompleted, stWaiting, stStarted, 7})
        Add(std::string(1, static_cast<char>('a' + Items().Count())), static_cast<tStatus>(status));
    Task(1)->CountError = 2;
    EXPECT_TRUE(form->actStartAll->Execute());
    EXPECT_EQ(Statuses(), "004010");
    EXPECT_EQ(Task(1)->CountError, 2);
    // The scheduler's ticks start nothing while AutoStart is off.
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(TShuttexThread::Running(), 0);
    EXPECT_EQ(Statuses(), "004010");
}

TEST_F(TaskCommands, PauseAllPausesCompletedTasksAndStartAllFinishesThemWithoutCopying)
{
    Add("a", stCompleted, 5000, 5000);
    Add("b", stCompleted, 7000, 7000);
    EXPECT_TRUE(form->actPauseAll->Execute());
    EXPECT_EQ(Statuses(), "22");
    AutoStart = true;
    EXPECT_TRUE(form->actStartAll->Execute());
    EXPECT_EQ(Statuses(), "00");
    EXPECT_TRUE(PumpUntil([&] { return Statuses() == "44"; }));
    EXPECT_EQ(ReadFileBytes(Dest("a")), PatternBytes(5000, 'a'));
    EXPECT_EQ(ReadFileBytes(Dest("b")), PatternBytes(7000, 'b'));
}

TEST_F(TaskCommands, RestartAskedCancelChangesNothingAndOkCopiesAfresh)
{
    TGridCollectionItem* task = Add("a", stError, 20000);
    WriteFileBytes(Dest("a"), "not the source");
    Select(1);
    {
        DialogAnswerer answer(DialogAnswer{"", "#32770", "", 0, IDCANCEL});
        form->actReload->Execute();
        ASSERT_TRUE(answer.Answered());
        EXPECT_EQ(answer.Text(), "Download again?\r\nThe received files will be erased.");
    }
    EXPECT_EQ(task->Status, stError);
    EXPECT_EQ(ReadFileBytes(Dest("a")), "not the source");

    {
        DialogAnswerer answer(DialogAnswer{"", "#32770", "", 0, IDOK});
        form->actReload->Execute();
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_TRUE(PumpUntil([&] { return task->Status == stCompleted; }));
    EXPECT_EQ(ReadFileBytes(Dest("a")), PatternBytes(20000, 'a'));
}

// A destination that is not a full path names a file relative to the current folder, which is
// not the task's: Restart and Delete leave it alone.
TEST_F(TaskCommands, RestartAndDeleteEraseNoFileRelativeToTheCurrentFolder)
{
    TCurrentFolderKept keep;
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    WriteFileBytes(dir / "a.src", "source");
    struct Case {
        const char* name;
        TAction* TShuttexForm::*command;
        DialogAnswer answer;
    };
    for (const Case& c : {Case{"Restart", &TShuttexForm::actReload, DialogAnswer{"", "#32770", "", 0, IDOK}},
                          Case{"Delete", &TShuttexForm::actErase, EraseOk}}) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir / "someone's.bin", "not the task's");
        Items().Clear();
        form->JobGrid1->AddTask(dir / "a.src", "someone's.bin");
        Task(0)->Status = stError;
        Select(1);
        {
            DialogAnswerer answer(c.answer);
            (form->*c.command)->Execute();
            EXPECT_TRUE(answer.Answered());
        }
        EXPECT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
        ASSERT_TRUE(FileExists(dir / "someone's.bin"));
        EXPECT_EQ(ReadFileBytes(dir / "someone's.bin"), "not the task's");
    }
}

// While a question is open the scheduler deletes the asked task (it completed, AutoErase is
// on) and a new task joins; only then is the question answered. The answer must reach neither.
TEST_F(TaskCommands, AnswersForATaskThatLeftTheListActOnNothingThatIsGone)
{
    struct Case {
        const char* name;
        TAction* TShuttexForm::*action;
        bool fileDeleted;
    };
    const Case cases[] = {
        {"Delete", &TShuttexForm::actErase, true},
        {"Delete all", &TShuttexForm::actEraseAll, true},
        {"Restart", &TShuttexForm::actReload, false},
    };
    DlgEraseTask->CheckTask->SetChecked(true);
    DlgEraseTask->CheckFile->SetChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items().Clear();
        TGridCollectionItem* asked = Add("a", stError, 3000, 3000);
        Select(1);
        TGridCollectionItem* joined = nullptr;
        bool completed = false;
        UiWatcher scheduler([&] {
            HWND question = DlgEraseTask->Modal() ? DlgEraseTask->Handle() : GetActiveWindow();
            if (!question || question == form->Handle())
                return false;
            if (!completed) {
                asked->Status = stCompleted; // as the worker's last report would set it
                AutoErase = true;
                completed = true;
                return false;
            }
            if (Items().Count() != 0)
                return false; // the scheduler's tick has not come yet
            AutoErase = false;
            joined = Add("n", stError, 3000, 100);
            HWND ok = DlgEraseTask->Modal() ? DlgEraseTask->OKBtn->Handle() : GetDlgItem(question, IDOK);
            PostMessageA(ok, BM_CLICK, 0, 0);
            return true;
        });
        {
            // Only closes what is left open if the watcher fails.
            DialogAnswerer rescue(DialogAnswer{"no such window"}, std::chrono::seconds(15));
            EXPECT_TRUE((form->*c.action)->Execute());
        }
        ASSERT_TRUE(scheduler.Done());
        ASSERT_EQ(Items().Count(), 1);
        EXPECT_EQ(Task(0), joined);
        EXPECT_EQ(joined->Status, stError);
        EXPECT_EQ(FileExists(Dest("a")), !c.fileDeleted);
        EXPECT_TRUE(FileExists(Dest("n")));
        EXPECT_EQ(TShuttexThread::Running(), 0);
    }
}
