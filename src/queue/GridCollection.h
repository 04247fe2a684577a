// The copy task record, the ordered task collection and the copy worker.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/Classes.h"
#include "classlib/SysUtils.h"

enum tStatus : uint8_t { stWaiting = 0, stStarted = 1, stPaused = 2, stError = 3, stCompleted = 4 };

class TShuttexThread;
class TGridCollection;
class TJobGrid;

// One copy task: one source file to one destination file path.
class TGridCollectionItem : public TCollectionItem {
public:
    TGridCollectionItem(TCollection* collection, const std::string& source, const std::string& destination);
    // A task that goes detaches from its worker, so no late report reaches freed memory.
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
    double SpeedSum() const;
    // Not a plain read: while started it advances the running time and samples the speed.
    TDateTime TimeCur();
    TDateTime TimeLeft() const;

    void Start();
    void Pause();

    // The worker the task refers to while one runs (tests look at it).
    TShuttexThread* Thread() const { return FThread; }

private:
    friend class TShuttexThread;
    TShuttexThread* FThread = nullptr;
    double FSpeed = 0;
    int64_t FLastLoaded = 0;
    TDateTime FLastTime = 0;
    TDateTime FTimeCur = 0;
};

class TGridCollection : public TCollection {
public:
    explicit TGridCollection(TJobGrid* grid);
    ~TGridCollection() override;

    TGridCollectionItem* GetItem(int Index) const;
    void SetItem(int Index, TGridCollectionItem* Value);
    TGridCollectionItem* AddItem(const std::string& Source, const std::string& Destination);
    void Exchange(int Index1, int Index2);
    TObject* GetOwner() const override;

    TGridCollectionItem* operator[](int Index) const { return GetItem(Index); }

    // Called with every task that joins or leaves the list (the grid keeps its destination index).
    std::function<void(TGridCollectionItem*, TCollectionNotification)> OnChange;

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
    TJobGrid* FGrid;
};
