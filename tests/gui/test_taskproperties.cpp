// The task properties dialog, opened by the real main window's Task options: its rows for a
// task that never ran, for a running copy, and for a task the scheduler deletes meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/MAin.h"
#include "app/PrefTask.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Timer.h"
#include "queue/ShuttexGrid.h"
#include "queue/TextFormats.h"
#include "support/DialogAnswer.h"
#include "support/RealInput.h"
#include "support/TestSupport.h"

namespace {
const char* const Labels[] = {"Source",     "Destination", "Size",         "Downloaded",     "Remaining",
                              "Speed",      "Start time",  "Elapsed time", "Remaining time", "Errors"};

class TaskProperties : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->OnException = [this](const std::string& message, const std::string&) {
            errors.push_back(message);
        };
        Application->CreateForm(ShuttexForm);
        form = ShuttexForm;
        ResetSettingsToDefaults();
        AutoStart = false;
        AutoErase = false;
        form->Timer1->SetEnabled(false);
        form->JobGrid1->Items()->Clear();
        form->Show();
    }
    void TearDown() override
    {
        for (int i = 0; i < Items().Count(); ++i)
            Items()[i]->Pause();
        EXPECT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
        Application->MainForm = nullptr;
        delete form;
        Application->OnException = nullptr;
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    TGridCollection& Items() { return *form->JobGrid1->Items(); }
    TGridCollectionItem* Add(const std::string& name, size_t size)
    {
        WriteFileBytes(dir / (name + ".src"), PatternBytes(size));
        form->JobGrid1->AddTask(dir / (name + ".src"), dir / (name + ".dst"));
        return Items()[Items().Count() - 1];
    }

    // Runs Task options on the first task; `watch` runs on the user-interface thread every 50 ms
    // with the open dialog until it returns true, and then the dialog's OK button is clicked.
    void ShowOptions(const std::function<bool(TDlgTaskProperties&)>& watch)
    {
        form->JobGrid1->SetRow(1);
        bool done = false;
        TTimer timer(nullptr);
        timer.SetInterval(50);
        timer.SetOnTimer([&](TObject*) {
            auto* dialog = dynamic_cast<TDlgTaskProperties*>(TForm::ActiveForm());
            if (done || !dialog || !dialog->Modal())
                return;
            if (watch(*dialog)) {
                done = true;
                PostMessageA(dialog->OKBtn->Handle(), BM_CLICK, 0, 0);
            }
        });
        DialogAnswerer rescue(DialogAnswer{"no such window"}, std::chrono::seconds(60));
        EXPECT_TRUE(form->actOptions->Execute());
        EXPECT_TRUE(done);
    }

    static std::vector<std::string> Column(TDlgTaskProperties& dialog, int col)
    {
        std::vector<std::string> cells;
        for (int row = 0; row < 12; ++row)
            cells.push_back(dialog.StringGrid1->Cells[col][row]);
        return cells;
    }

    TempFolder dir;
    TShuttexForm* form = nullptr;
    std::vector<std::string> errors;
};
} // namespace

TEST_F(TaskProperties, ATaskThatNeverRanShowsItsPathsAndZeros)
{
    TGridCollectionItem* task = Add("a", 5000);
    ShowOptions([&](TDlgTaskProperties& dialog) {
        EXPECT_EQ(dialog.Caption(), "Task properties");
        std::vector<std::string> labels = {""};
        labels.insert(labels.end(), std::begin(Labels), std::end(Labels));
        labels.push_back("");
        EXPECT_EQ(Column(dialog, 0), labels);
        const std::string zero = TimeText(0);
        const std::vector<std::string> values = {
            "", task->Source, task->Destination, "0.00Mb", "0.00Mb", "0.00Mb", "0.00kB/s", zero, zero, zero, "0", ""};
        EXPECT_EQ(Column(dialog, 1), values);
        return true;
    });
}

TEST_F(TaskProperties, TheRowsOfARunningTaskFollowTheCopy)
{
    // A large source without data (a sparse file), so that the copy runs for seconds.
    const int64_t size = int64_t(1) << 30;
    const std::string source = dir / "big.src";
    {
        HANDLE file = CreateFileA(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = size;
        EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }
    form->JobGrid1->AddTask(source, dir / "big.dst");
    TGridCollectionItem* task = Items()[0];
    task->Start();
    std::set<std::string> downloaded, remaining, elapsed;
    std::vector<std::string> last;
    ShowOptions([&](TDlgTaskProperties& dialog) {
        last = Column(dialog, 1);
        if (task->Status == stStarted && downloaded.size() < 3) {
            downloaded.insert(last[4]);
            remaining.insert(last[5]);
            elapsed.insert(last[8]);
            if (downloaded.size() == 3)
                task->Pause();
            return false;
        }
        // Paused: wait for the refresh after the worker's last report.
        return task->Status == stPaused && TShuttexThread::Running() == 0 && last[4] == SizeText(task->Loaded);
    });
    EXPECT_EQ(downloaded.size(), 3u);
    EXPECT_GE(remaining.size(), 2u);
    EXPECT_GE(elapsed.size(), 2u);
    ASSERT_EQ(last.size(), 12u);
    EXPECT_EQ(last[3], SizeText(size));
    EXPECT_EQ(last[5], SizeText(size - task->Loaded));
    EXPECT_EQ(last[7], TimeText(task->StartTime));
    EXPECT_EQ(last[8], TimeText(task->TimeCur()));
    EXPECT_EQ(last[9], TimeText(0)); // nothing is estimated once the task no longer runs
    EXPECT_EQ(last[10], "0");
}

// With AutoErase on the scheduler deletes the shown task once it completes, and a new task may
// take its memory: the dialog keeps the values of its last refresh and reads neither.
TEST_F(TaskProperties, ATaskDeletedByTheSchedulerIsNoLongerRead)
{
    TGridCollectionItem* task = Add("a", 3000);
    const std::string source = task->Source;
    std::vector<std::string> whenGone;
    TGridCollectionItem* joined = nullptr;
    std::chrono::steady_clock::time_point joinedAt;
    bool started = false;
    ShowOptions([&](TDlgTaskProperties& dialog) {
        if (!started) {
            started = true;
            AutoStart = true;
            AutoErase = true;
            task->Status = stWaiting; // the scheduler starts it at its next tick
            return false;
        }
        if (!joined) {
            if (Items().Count() != 0)
                return false;
            whenGone = Column(dialog, 1);
            AutoStart = false;
            joined = Add("b", 9000);
            joinedAt = std::chrono::steady_clock::now();
            return false;
        }
        // Two refreshes later the dialog still shows what it showed when the task went.
        if (std::chrono::steady_clock::now() - joinedAt < std::chrono::milliseconds(2200))
            return false;
        EXPECT_TRUE(dialog.Task.Left());
        EXPECT_EQ(dialog.Task.Get(), nullptr);
        EXPECT_EQ(Column(dialog, 1), whenGone);
        return true;
    });
    ASSERT_EQ(whenGone.size(), 12u);
    EXPECT_EQ(whenGone[1], source);
    EXPECT_EQ(Items().Count(), 1);
}

// The grid is editable: what the user types stays in its cell until the next refresh writes the
// row again; rows the refresh does not write keep it. Enter and Esc belong to the editor.
TEST_F(TaskProperties, TypedTextStaysOnlyUntilTheNextRefresh)
{
    TGridCollectionItem* task = Add("a", 5000);
    bool busy = false;
    std::string typedInRow1, typedInRow11, afterRefresh1, afterRefresh11;
    bool stayedOpen = false, gridShown = false, editorAfterRefreshes = false;
    std::string textAfterRefreshes;
    ShowOptions([&](TDlgTaskProperties& dialog) {
        if (busy || dialog.StringGrid1->Cells[0][1] != std::string("Source"))
            return false;
        busy = true; // the input below serves messages, this timer's among them
        TStringGrid* grid = dialog.StringGrid1;
        gridShown = IsWindowVisible(grid->Handle()) != FALSE;
        BringToForeground(dialog.Handle());
        dialog.Timer1->SetEnabled(false); // no refresh while the text is typed and looked at
        RECT cell = grid->CellRect(1, 1);
        DoubleClickAt(grid->Handle(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        TypeText("typed");
        PressKey(VK_RETURN);
        typedInRow1 = grid->Cells[1][1];
        grid->SetRow(11);
        PressKey(VK_F2);
        TypeText("below");
        PressKey(VK_ESCAPE); // dropped
        PressKey(VK_F2);
        TypeText("row 11");
        PressKey(VK_RETURN);
        typedInRow11 = grid->Cells[1][11];
        stayedOpen = dialog.Modal() && IsWindowVisible(dialog.Handle());
        dialog.Timer1->SetEnabled(true);
        PumpUntil([&] { return grid->Cells[1][1] == task->Source; }, std::chrono::seconds(3));
        afterRefresh1 = grid->Cells[1][1];
        afterRefresh11 = grid->Cells[1][11];
        // Refreshes while the editor is open write the cells, never the editor, and it stays.
        grid->SetRow(2);
        PressKey(VK_F2);
        TypeText("open");
        HWND editor = grid->InplaceEditor()->Handle();
        PumpFor(std::chrono::milliseconds(2200));
        editorAfterRefreshes = grid->EditorMode() && grid->InplaceEditor()->Handle() == editor &&
                               IsWindowVisible(editor) && GetFocus() == editor;
        textAfterRefreshes = grid->InplaceEditor()->Text();
        PressKey(VK_ESCAPE);
        return true;
    });
    EXPECT_TRUE(gridShown);
    EXPECT_EQ(typedInRow1, "typed");
    EXPECT_EQ(typedInRow11, "row 11");
    EXPECT_TRUE(stayedOpen); // Enter in the editor did not press the default OK button
    EXPECT_EQ(afterRefresh1, task->Source);
    EXPECT_EQ(afterRefresh11, "row 11");
    EXPECT_TRUE(editorAfterRefreshes);
    EXPECT_EQ(textAfterRefreshes, "open");
}

// Closed while the editor is open over a cell and has the focus: the dialog goes with it.
TEST_F(TaskProperties, ClosingWithTheEditorOpenFreesTheDialogCleanly)
{
    Add("a", 5000);
    bool busy = false, opened = false;
    ShowOptions([&](TDlgTaskProperties& dialog) {
        if (busy || dialog.StringGrid1->Cells[0][1] != std::string("Source"))
            return false;
        busy = true;
        BringToForeground(dialog.Handle());
        dialog.StringGrid1->SetFocus();
        dialog.StringGrid1->SetRow(3);
        PressKey(VK_F2);
        TypeText("half typed");
        opened = dialog.StringGrid1->EditorMode() && GetFocus() == dialog.StringGrid1->InplaceEditor()->Handle();
        PostMessageA(dialog.Handle(), WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_TRUE(opened);
}
