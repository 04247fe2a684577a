// The copy task record and the ordered task collection.
#pragma once

#include <cstddef>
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
    TGridCollectionItem(TCollection* collection, std::string source, std::string destination);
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
    TGridCollectionItem(TGridCollection* tasks, std::string source, std::string destination,
                        size_t destinationHash);
    // The rest of construction, once the task is in its list: status, index, announcement.
    void Join(TGridCollection* tasks, size_t destinationHash);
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
    // Where the task is filed in its list's index of destinations.
    size_t FDestinationHash = 0;
    bool FFiled = false;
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
    TGridCollectionItem* AddItem(std::string Source, std::string Destination);
    // Adds the task unless a listed task has this destination file (nullptr then): paths are
    // compared as the file system does, by full path and without regard to letter case.
    TGridCollectionItem* AddItemIfNew(const std::string& Source, const std::string& Destination);
    TGridCollectionItem* AddItemIfNew(std::string&& Source, std::string&& Destination);
    // Whether a listed task has this destination file, compared as AddItemIfNew does.
    bool HasDestination(const std::string& Destination) const;
    // Deletes every completed task, from the last to the first, in one pass over the list.
    void DeleteCompleted();
    // Swaps two tasks; every other task keeps its place.
    void Exchange(int Index1, int Index2);
    TObject* GetOwner() const override { return FOwnerObject; }
    TJobGrid* Grid() const { return FGrid; }

    TGridCollectionItem* operator[](int Index) const { return GetItem(Index); }

    // Called with every task that joins (once it is whole) or leaves the list (while it is
    // still whole).
    std::function<void(TGridCollectionItem*, TCollectionNotification)> OnChange;

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
    friend class TGridCollectionItem;
    // The index of destinations: open addressing with linear probing, at most half full. A
    // slot keeps its task's hash, so growing and probing past other tasks reads no task.
    struct TSlot {
        size_t hash;
        TGridCollectionItem* task;
    };
    // The hash of the destination's key (see DestinationKey), which it keeps for Listed.
    static size_t HashOf(const std::string& destination);
    bool Listed(size_t hash) const;
    template <class String>
    TGridCollectionItem* AddIfNew(String&& source, String&& destination);
    void File(TGridCollectionItem* task, size_t hash);
    void Unfile(TGridCollectionItem* task);
    void GrowIndex();

    TJobGrid* FGrid = nullptr;
    TObject* FOwnerObject = nullptr;
    std::vector<TSlot> FSlots;
    int FFiled = 0;
};
