#include "queue/JobGrid.h"

#include <utility>

#include "settings/defaults.h"
#include "trayicon/CoolTrayIcon.h"

TJobGrid::TJobGrid(TComponent* AOwner) : TDrawGrid(AOwner)
{
    SetFixedCols(0);
    SetFixedRows(1);
    SetAlign(alClient);
    SetGridLineWidth(0);
    SetColCount(9);
    // One row more than the fixed one, even with no tasks, as a grid needs a row that is not
    // fixed.
    SetRowCount(2);
    static constexpr int Widths[9] = {20, 150, 70, 70, 50, 70, 70, 80, 300};
    for (int c = 0; c < 9; ++c)
        SetColWidths(c, Widths[c]);
    SetOptions(GridOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goRowSelect}));
    SetDefaultRowHeight(19);

    // Made before the timer is enabled, because TimerTick dereferences it without a check.
    FItems = std::make_unique<TGridCollection>(this);

    FTimer = MakeOwned<TTimer>(this);
    FTimer->SetEnabled(true);
    FTimer->SetInterval(1000);
    FTimer->SetOnTimer([this](TObject* Sender) { TimerTick(Sender); });
}

TJobGrid::~TJobGrid()
{
    // No tick may see a list that is going.
    FTimer->SetEnabled(false);
    // Otherwise destroying the list would call the listener for each task while the grid is being
    // torn down.
    FItems->OnChange = nullptr;
    FItems.reset(); // the collection detaches every task from its worker
    delete FTimer;
}

// The collection keeps the index of destinations, so every way a task enters or leaves (AddTask,
// delete, clear, automatic erase) keeps the duplicate rule right.
void TJobGrid::AddTask(const std::string& Source, const std::string& Destination)
{
    TaskAdded(FItems->AddItemIfNew(Source, Destination));
}

void TJobGrid::AddTask(std::string&& Source, std::string&& Destination)
{
    TaskAdded(FItems->AddItemIfNew(std::move(Source), std::move(Destination)));
}

void TJobGrid::TaskAdded(TGridCollectionItem* task)
{
    // A null task is a rejected duplicate. During an update the row count waits for EndUpdate, so
    // a large batch resizes the grid once.
    if (!task || FUpdateCount > 0)
        return;
    SetRowCount(FItems->Count() + 1);
    Invalidate();
}

void TJobGrid::EndUpdate()
{
    // Nested updates refresh at the outermost end: a count of 2 drops to 1 and returns. An
    // unmatched call leaves the count at 0.
    if (FUpdateCount <= 0 || --FUpdateCount > 0)
        return;
    SetRowCount(FItems->Count() > 0 ? FItems->Count() + 1 : 2);
    Invalidate();
}

void TJobGrid::TimerTick(TObject* Sender)
{
    TGridCollection& items = *FItems;
    auto restoreRowCount = [&] { SetRowCount(items.Count() > 0 ? items.Count() + 1 : 2); };

    if (AutoErase) {
        items.DeleteCompleted();
        restoreRowCount();
    }

    if (AutoStart) {
        TDateTime now = Time();
        for (int i = 0; i < items.Count(); ++i) {
            TGridCollectionItem* task = items[i];
            if (task->Status != stError)
                continue;
            // The time that really passed, also when midnight lies between.
            if (WholeSeconds(ElapsedSince(task->ErrorTime, now)) <= TimeOut)
                continue;
            if (task->CountError > MaxError) {
                task->Status = stPaused;
                task->CountError = 0;
            } else {
                task->Status = stWaiting;
            }
        }
        int running = 0;
        for (int i = 0; i < items.Count(); ++i)
            if (items[i]->Status == stStarted)
                ++running;
        for (int i = 0; i < items.Count(); ++i) {
            if (running < MaxTask && items[i]->Status == stWaiting) {
                // A task still opening its files stays waiting and takes its slot all the same.
                items[i]->Start();
                ++running;
            }
        }
    }

    FCountError = FCountPaused = FCountWaiting = FCountCompleted = FCountStarted = 0;
    for (int i = 0; i < items.Count(); ++i) {
        switch (items[i]->Status) {
        case stWaiting: ++FCountWaiting; break;
        case stStarted: ++FCountStarted; break;
        case stPaused: ++FCountPaused; break;
        case stError: ++FCountError; break;
        case stCompleted: ++FCountCompleted; break;
        default: break;
        }
    }

    if (!CoolTrayIcon1)
        return;

    if (FCountStarted > 0) {
        if (!CoolTrayIcon1->CycleIcons())
            CoolTrayIcon1->SetCycleIcons(true);
    } else if (CoolTrayIcon1->CycleIcons()) {
        CoolTrayIcon1->SetCycleIcons(false);
        CoolTrayIcon1->SetIconIndex(1);
    }

    CoolTrayIcon1->SetHint("Shuttex \r\nRuning: " + IntToStr(FCountStarted) + " \r\n" +
                           "Completed: " + IntToStr(FCountCompleted) + " \r\n" +
                           "Paused: " + IntToStr(FCountPaused) + " \r\n" +
                           "Waiting: " + IntToStr(FCountWaiting) + " \r\n" +
                           "Errors: " + IntToStr(FCountError));

    restoreRowCount();
    Invalidate();
}
