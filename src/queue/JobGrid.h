// The task grid: owner-drawn list of tasks and the one-second scheduler.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "classlib/Grids.h"
#include "classlib/Timer.h"
#include "queue/GridCollection.h"

class TCoolTrayIcon;

// Column titles in column order; column 0 shows the "STATUS" icon instead of its title.
inline constexpr std::array<const char*, 9> ColumnTitles = {
    "Status", "Name", "Size", "Downloaded", "%", "Elapsed", "Remaining", "Speed", "Path"};

class TJobGrid : public TDrawGrid {
public:
    explicit TJobGrid(TComponent* AOwner);
    ~TJobGrid() override;

    // Refuses, silently, a destination file that a listed task has already (the same full path,
    // letter case aside).
    void AddTask(const std::string& Source, const std::string& Destination);
    void AddTask(std::string&& Source, std::string&& Destination);
    // Between these (they nest), AddTask leaves the row count and the repaint to the last
    // EndUpdate, which sets the row count to one per task plus the title row (2 when empty).
    // Use TJobGridUpdate, so that an exception cannot leave the grid updating.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    TGridCollection* Items() const { return FItems.get(); }
    // The scheduler, run by the grid's timer every 1000 ms.
    void TimerTick(TObject* Sender);

    // The main window's tray icon; not owned.
    TCoolTrayIcon* CoolTrayIcon1 = nullptr;

protected:
    void DrawCell(int ACol, int ARow, const RECT& Rect, TGridDrawState State) override;

private:
    void DrawPercentCell(const TGridCollectionItem& item, const RECT& Rect);
    void TaskAdded(TGridCollectionItem* task);

    std::unique_ptr<TGridCollection> FItems;
    TTimer* FTimer = nullptr; // owned as a component
    int FCountError = 0;
    int FCountPaused = 0;
    int FCountWaiting = 0;
    int FCountCompleted = 0;
    int FCountStarted = 0;
    int FUpdateCount = 0;
};

// Holds a grid in BeginUpdate for its lifetime: a batch of AddTask calls repaints once.
class TJobGridUpdate {
public:
    explicit TJobGridUpdate(TJobGrid& grid) : FGrid(grid) { FGrid.BeginUpdate(); }
    ~TJobGridUpdate() { FGrid.EndUpdate(); }
    TJobGridUpdate(const TJobGridUpdate&) = delete;
    TJobGridUpdate& operator=(const TJobGridUpdate&) = delete;

private:
    TJobGrid& FGrid;
};
