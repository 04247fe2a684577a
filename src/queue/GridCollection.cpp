#include "queue/GridCollection.h"

#include "app/defaults.h"

TGridCollectionItem::TGridCollectionItem(TCollection* collection, const std::string& source,
                                         const std::string& destination)
    : TCollectionItem(collection), Source(source), Destination(destination)
{
    Status = AutoStart ? stWaiting : stPaused;
    // The base constructor put the task in the list before its fields were set.
    if (auto* tasks = dynamic_cast<TGridCollection*>(collection); tasks && tasks->OnChange)
        tasks->OnChange(this, TCollectionNotification::cnAdded);
}

TGridCollectionItem::~TGridCollectionItem() { DetachWorkers(); }

std::string TGridCollectionItem::GetDisplayName() const
{
    return Source.empty() ? "TGridCollectionItem" : Source;
}

TDateTime TGridCollectionItem::TimeCur()
{
    if (Status != stStarted)
        return FTimeCur;
    TDateTime now = Time();
    // Across midnight the time of day starts again at 0: count the time that really passed.
    TDateTime interval = FLastTime == 0 ? 0 : ElapsedSince(FLastTime, now);
    FTimeCur += interval;
    FLastTime = now;
    int64_t bytes = Loaded - FLastLoaded;
    FLastLoaded = Loaded;
    int64_t seconds = WholeSeconds(interval);
    if (seconds > 0)
        FSpeed = (double(bytes) / double(seconds) / 1024 + FSpeed) / 2;
    return FTimeCur;
}

TDateTime TGridCollectionItem::TimeLeft() const
{
    if (Loaded > 0 && Status == stStarted)
        return (1 - double(Size) / double(Loaded)) * FTimeCur;
    return 0;
}

double TGridCollectionItem::SpeedSum() const
{
    if (Loaded <= 0)
        return 0;
    int64_t seconds = WholeSeconds(FTimeCur);
    if (seconds == 0)
        return 0;
    return double(Loaded) / double(seconds) / 1024;
}

TGridCollection::~TGridCollection() { Clear(); }

TGridCollectionItem* TGridCollection::GetItem(int Index) const
{
    return static_cast<TGridCollectionItem*>(GetCollectionItem(Index));
}

// Copies the published read-write values of Value into the task at Index.
void TGridCollection::SetItem(int Index, TGridCollectionItem* Value)
{
    TGridCollectionItem* item = GetItem(Index);
    if (!Value || Value == item)
        return;
    item->Source = Value->Source;
    item->Destination = Value->Destination;
    item->Size = Value->Size;
    item->Loaded = Value->Loaded;
    item->StartTime = Value->StartTime;
    item->Status = Value->Status;
    item->CountError = Value->CountError;
    item->CountAllError = Value->CountAllError;
    item->ErrorTime = Value->ErrorTime;
}

TGridCollectionItem* TGridCollection::AddItem(const std::string& Source, const std::string& Destination)
{
    return new TGridCollectionItem(this, Source, Destination); // owned by the collection
}

void TGridCollection::Exchange(int Index1, int Index2)
{
    TGridCollectionItem* first = GetItem(Index1);
    TGridCollectionItem* second = GetItem(Index2);
    first->SetIndex(Index2);
    second->SetIndex(Index1);
}

void TGridCollection::Notify(TCollectionItem* item, TCollectionNotification action)
{
    // Joining is announced by the task's constructor, once the task is whole.
    if (action != TCollectionNotification::cnDeleting)
        return;
    auto* task = static_cast<TGridCollectionItem*>(item);
    task->DetachWorkers();
    if (OnChange)
        OnChange(task, action);
}
