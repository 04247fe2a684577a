// The task properties dialog, created and freed for each use, and the task reference that it
// and the task commands hold a task through.
#pragma once

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Grids.h"
#include "classlib/StdCtrls.h"
#include "classlib/Timer.h"

class TGridCollectionItem;

// A task held across a nested message loop: reads null once the task has left its list (it
// learns that from the list itself), so a new task that takes the freed memory is never
// mistaken for it. UI thread only.
class TTaskRef {
public:
    TTaskRef() = default;
    explicit TTaskRef(TGridCollectionItem* task) { Set(task); }
    ~TTaskRef() { Set(nullptr); }
    TTaskRef(const TTaskRef&) = delete;
    TTaskRef& operator=(const TTaskRef&) = delete;

    TTaskRef& operator=(TGridCollectionItem* task)
    {
        Set(task);
        return *this;
    }
    // The task, or null when none was set or it has left its list.
    TGridCollectionItem* Get() const { return FTask; }
    TGridCollectionItem* operator->() const { return FTask; }
    explicit operator bool() const { return FTask != nullptr; }
    // A task was set and has left its list since.
    bool Left() const { return FLeft; }

private:
    friend struct TTaskLeaveHook;
    void Set(TGridCollectionItem* task);

    TGridCollectionItem* FTask = nullptr;
    bool FLeft = false;
};

class TDlgTaskProperties : public TForm {
public:
    explicit TDlgTaskProperties(TComponent* AOwner);

    TStringGrid* StringGrid1 = nullptr;
    TTimer* Timer1 = nullptr;
    TPanel* Panel1 = nullptr;
    TButton* OKBtn = nullptr;

    // The shown task; not owned. Once it leaves the list the grid keeps its last values.
    TTaskRef Task;

    void Timer1Timer(TObject* Sender);
    void FormActivate(TObject* Sender);

private:
    // Labels in column 0, the task's values in column 1, read in row order.
    void UpdateProperties();
};
