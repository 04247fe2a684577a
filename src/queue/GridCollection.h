// The copy task record and the ordered task collection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/SysUtils.h"

enum tStatus : uint8_t { stWaiting = 0, stStarted = 1, stPaused = 2, stError = 3, stCompleted = 4 };

class TShuttexThread;
class TGridCollection;
class TJobGrid;

// One copy task: one source file to one destination file path. Touched on the UI thread only.
class TGridCollectionItem : public TCollectionItem {
public:
    TGridCollectionItem(TCollection* collection, const std::string& source, const std::string& destination);
    // A task that goes detaches from its workers, so no late report reaches freed memory.
    ~TGridCollectionItem() override;

    std::string GetDisplayName() const override;

    std::string Source;
    std::string Destination;
    // Byte counts are 64-bit: sources of 2 GiB and more copy and resume exactly.
    int64_t Size = 0;
    int64_t Loaded = 0;
    TDateTime StartTime = 0;
    tStatus Status = stWaiting;
    int CountError = 0;
    int CountAllError = 0;
    TDateTime ErrorTime = 0;

    // KiB per second, smoothed.
    double Speed() const { return FSpeed; }
    // KiB per second over the whole running time.
    double SpeedSum() const;
    // Not a plain read: while started it advances the running time and samples the speed.
    TDateTime TimeCur();
    // Minus the estimated remaining time while started and something is loaded, else 0.
    TDateTime TimeLeft() const;

    // Creates a worker unless the task refers to one already.
    void Start();
    // Stops the worker the task refers to (it ends after its current block) and forgets it.
    void Pause();

    // The worker the task refers to while one runs.
    TShuttexThread* Thread() const { return FThread; }
    // Whether any worker still reports here (after Pause the old one may finish its block).
    bool HasWorkers() const { return !FWorkers.empty(); }

private:
    friend class TShuttexThread;
    friend class TGridCollection;
    // Stops every worker that still reports here and takes the task away from them.
    void DetachWorkers();

    TShuttexThread* FThread = nullptr;
    double FSpeed = 0;
    int64_t FLastLoaded = 0;
    TDateTime FLastTime = 0;
    TDateTime FTimeCur = 0;
    // Workers that still report to this task: the one in FThread, and after Pause the old one
    // finishing its last block. Each leaves the list at its end, on the UI thread.
    std::vector<TShuttexThread*> FWorkers;
};

class TGridCollection : public TCollection {
public:
    // Without a grid (tests, lists of their own).
    TGridCollection() = default;
    // The grid that owns the collection; a template so that the grid's type is complete here.
    template <class Grid>
    explicit TGridCollection(Grid* grid) : FGrid(grid), FOwnerObject(grid)
    {
    }
    ~TGridCollection() override;

    TGridCollectionItem* GetItem(int Index) const;
    void SetItem(int Index, TGridCollectionItem* Value);
    TGridCollectionItem* AddItem(const std::string& Source, const std::string& Destination);
    // Swaps two tasks; every other task keeps its place.
    void Exchange(int Index1, int Index2);
    TObject* GetOwner() const override { return FOwnerObject; }
    TJobGrid* Grid() const { return FGrid; }

    TGridCollectionItem* operator[](int Index) const { return GetItem(Index); }

    // Called with every task that joins (once it is whole) or leaves the list (while it is
    // still whole); the grid keeps its index of destinations with it.
    std::function<void(TGridCollectionItem*, TCollectionNotification)> OnChange;

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
    friend class TGridCollectionItem;
    TJobGrid* FGrid = nullptr;
    TObject* FOwnerObject = nullptr;
};
