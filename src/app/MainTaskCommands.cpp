// The main window's commands on tasks: on the current task and on the whole list. A command
// that asks a question holds its task through a TTaskRef: while the question is open the
// scheduler may delete tasks, and the answer must never reach a task that has gone.
#include "app/MAin.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/EraseTask.h"
#include "app/PathTerms.h"
#include "app/PrefTask.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Dialogs.h"
#include "classlib/FileUtils.h"
#include "queue/ShuttexGrid.h"

namespace {
void SetEnabledOf(TObject* Sender, bool value)
{
    if (auto* action = dynamic_cast<TAction*>(Sender))
        action->SetEnabled(value);
}

// Before FormCreate has made the grid, the list counts as empty.
int TaskCount(const TJobGrid* grid) { return grid ? grid->Items()->Count() : 0; }

// A destination that is not a full path names a file relative to the current folder, which is
// not the task's: it is never asked about nor erased.
bool IsDestinationFile(const std::string& path)
{
    if (!IsFullPath(path))
        return false;
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A failure (no such file, file still open by an ending worker) is ignored.
void DeleteDestination(const std::string& path)
{
    if (IsFullPath(path))
        DeleteFileA(path.c_str());
}

// Removes a task that is still in its list.
void DeleteTask(TGridCollection& items, TGridCollectionItem* task) { items.Delete(task->Index()); }

// Asks about one unfinished task in the delete dialog; true for OK.
bool AskErase(const std::string& destination)
{
    DlgEraseTask->LabelFileName->SetText(FileNamePart(destination));
    return DlgEraseTask->ShowModal() == mrOk;
}
} // namespace

void TShuttexForm::actStartUpdate(TObject* Sender)
{
    TGridCollectionItem* task = CurrentTask();
    SetEnabledOf(Sender, task && task->Status != stWaiting && task->Status != stStarted &&
                             task->Status != stCompleted);
}

void TShuttexForm::actStartExecute(TObject* Sender)
{
    if (TGridCollectionItem* task = CurrentTask())
        task->Start();
}

void TShuttexForm::actPauseUpdate(TObject* Sender)
{
    TGridCollectionItem* task = CurrentTask();
    SetEnabledOf(Sender, task && (task->Status == stWaiting || task->Status == stStarted || task->Status == stError));
}

void TShuttexForm::actPauseExecute(TObject* Sender)
{
    if (TGridCollectionItem* task = CurrentTask())
        task->Pause();
}

void TShuttexForm::actReloadUpdate(TObject* Sender)
{
    TGridCollectionItem* task = CurrentTask();
    SetEnabledOf(Sender, task && task->Status != stStarted);
}

void TShuttexForm::actReloadExecute(TObject* Sender)
{
    TTaskRef task(CurrentTask());
    if (!task)
        return;
    if (MessageDlg("Download again?\r\nThe received files will be erased.", mtWarning, {mbOK, mbCancel}, 0) != mrOk)
        return;
    // A task that left the list meanwhile (completed and erased) keeps its file: it cannot be
    // copied again, so erasing would only lose the copy.
    if (!task)
        return;
    DeleteDestination(task->Destination);
    task->Start();
    JobGrid1->Update();
}

void TShuttexForm::actEraseUpdate(TObject* Sender)
{
    TGridCollectionItem* task = CurrentTask();
    SetEnabledOf(Sender, task && task->Status != stStarted);
}

void TShuttexForm::actEraseExecute(TObject* Sender)
{
    TGridCollection& items = *JobGrid1->Items();
    TTaskRef task(CurrentTask());
    if (!task)
        return;
    if (task->Status == stCompleted) {
        task->Pause();
        DeleteTask(items, task.Get());
    } else {
        task->Pause();
        const std::string destination = task->Destination;
        if (!AskErase(destination))
            return;
        if (task)
            task->Pause();
        if (DlgEraseTask->CheckFile->Checked())
            DeleteDestination(destination);
        if (task && DlgEraseTask->CheckTask->Checked())
            DeleteTask(items, task.Get());
    }
    JobGrid1->SetRowCount(std::max(items.Count() + 1, 2));
    JobGrid1->Update();
}

void TShuttexForm::actOptionsUpdate(TObject* Sender)
{
    SetEnabledOf(Sender, JobGrid1 && TaskCount(JobGrid1) > JobGrid1->Row() - 1);
}

void TShuttexForm::actOptionsExecute(TObject* Sender)
{
    TGridCollectionItem* task = CurrentTask();
    if (!task)
        return;
    std::unique_ptr<TDlgTaskProperties> dialog(MakeOwned<TDlgTaskProperties>(this));
    dialog->Task = task;
    dialog->ShowModal();
}

void TShuttexForm::actMoveUpUpdate(TObject* Sender) { SetEnabledOf(Sender, TaskCount(JobGrid1) > 1); }

void TShuttexForm::actMoveUpExecute(TObject* Sender)
{
    if (!CurrentTask())
        return;
    TGridCollection& items = *JobGrid1->Items();
    int i = JobGrid1->Row() - 1;
    int j = i == 0 ? items.Count() - 1 : i - 1;
    items.Exchange(i, j);
    JobGrid1->SetRow(j + 1);
}

void TShuttexForm::actMoveDownExecute(TObject* Sender)
{
    if (!CurrentTask())
        return;
    TGridCollection& items = *JobGrid1->Items();
    int i = JobGrid1->Row() - 1;
    int j = i == items.Count() - 1 ? 0 : i + 1;
    items.Exchange(i, j);
    JobGrid1->SetRow(j + 1);
}

void TShuttexForm::actStartAllUpdate(TObject* Sender) { SetEnabledOf(Sender, TaskCount(JobGrid1) > 0); }

void TShuttexForm::actStartAllExecute(TObject* Sender)
{
    TGridCollection& items = *JobGrid1->Items();
    const int count = items.Count();
    for (int i = 0; i < count; ++i) {
        TGridCollectionItem* task = items[i];
        if (task->Status != stStarted && task->Status != stCompleted)
            task->Status = stWaiting;
    }
}

void TShuttexForm::actPauseAllUpdate(TObject* Sender) { SetEnabledOf(Sender, TaskCount(JobGrid1) > 0); }

void TShuttexForm::actPauseAllExecute(TObject* Sender)
{
    TGridCollection& items = *JobGrid1->Items();
    for (int i = items.Count() - 1; i >= 0; --i)
        items[i]->Pause();
}

void TShuttexForm::actEraseAllUpdate(TObject* Sender) { SetEnabledOf(Sender, TaskCount(JobGrid1) > 0); }

void TShuttexForm::actEraseAllExecute(TObject* Sender)
{
    TGridCollection& items = *JobGrid1->Items();
    // The tasks as they stand now, each walked once from the last: a task deleted while a
    // question is open is skipped, one added meanwhile is not reached.
    std::vector<std::unique_ptr<TTaskRef>> walk;
    walk.reserve(static_cast<size_t>(items.Count()));
    for (int i = 0; i < items.Count(); ++i)
        walk.push_back(std::make_unique<TTaskRef>(items[i]));

    // Tasks deleted without a question leave together, in walk order, before the next question
    // and at the end: one pass over the list for each run of them instead of one per task.
    // Nothing runs between their Pause and their deletion, since no message is served.
    std::vector<TCollectionItem*> unasked;
    auto deleteUnasked = [&] {
        items.DeleteItems(unasked);
        unasked.clear();
    };
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        TTaskRef& task = **it;
        if (!task)
            continue;
        if (task->Status != stCompleted && IsDestinationFile(task->Destination)) {
            deleteUnasked();
            const std::string destination = task->Destination;
            task->Pause();
            if (!AskErase(destination))
                return; // the scheduler's next tick brings the row count in line
            if (DlgEraseTask->CheckFile->Checked())
                DeleteDestination(destination);
            if (task && DlgEraseTask->CheckTask->Checked())
                DeleteTask(items, task.Get());
        } else {
            task->Pause();
            unasked.push_back(task.Get());
        }
    }
    deleteUnasked();
    JobGrid1->SetRowCount(std::max(items.Count() + 1, 2));
    JobGrid1->Update();
}

void TShuttexForm::actEraseCompletedUpdate(TObject* Sender)
{
    if (AutoErase || !JobGrid1) {
        SetEnabledOf(Sender, false);
        return;
    }
    TGridCollection& items = *JobGrid1->Items();
    bool found = false;
    for (int i = items.Count() - 1; i >= 0 && !found; --i)
        found = items[i]->Status == stCompleted;
    SetEnabledOf(Sender, found);
}

void TShuttexForm::actEraseCompletedExecute(TObject* Sender)
{
    TGridCollection& items = *JobGrid1->Items();
    items.DeleteCompleted();
    JobGrid1->SetRowCount(std::max(items.Count() + 1, 2));
    JobGrid1->Update();
}
