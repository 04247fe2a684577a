// The task grid: owner-drawn list of tasks and the one-second scheduler.
#pragma once

#include <string>
#include <unordered_map>

#include "classlib/Grids.h"
#include "classlib/Timer.h"
#include "queue/GridCollection.h"

class TCoolTrayIcon;

class TJobGrid : public TDrawGrid {
public:
    explicit TJobGrid(TComponent* AOwner);
    ~TJobGrid() override;

    // Refuses, silently, a destination that equals an existing task's destination byte for byte.
    void AddTask(const std::string& Source, const std::string& Destination);
    TGridCollection* Items() const { return FItems; }
    void TimerTick(TObject* Sender);

    TCoolTrayIcon* CoolTrayIcon1 = nullptr;

protected:
    void DrawCell(int ACol, int ARow, const RECT& Rect, TGridDrawState State) override;

private:
    TGridCollection* FItems = nullptr;
    TTimer* FTimer = nullptr;
    int FCountError = 0;
    int FCountPaused = 0;
    int FCountWaiting = 0;
    int FCountCompleted = 0;
    int FCountStarted = 0;
    // Destinations of the listed tasks, kept right by every way a task enters or leaves.
    std::unordered_map<std::string, int> FDestinations;
};
