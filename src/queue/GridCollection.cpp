#include "queue/GridCollection.h"

#include <string_view>
#include <utility>

#include "queue/DestinationKey.h"
#include "settings/defaults.h"

TGridCollectionItem::TGridCollectionItem(TCollection* collection, std::string source, std::string destination)
    : TCollectionItem(collection), Source(std::move(source)), Destination(std::move(destination))
{
    // A null collection or one of another class leaves the task unindexed and unannounced. The
    // hash is taken from the member, because the parameter has been moved from.
    auto* tasks = dynamic_cast<TGridCollection*>(collection);
    Join(tasks, tasks ? TGridCollection::HashOf(Destination) : 0);
}

TGridCollectionItem::TGridCollectionItem(TGridCollection* tasks, std::string source, std::string destination,
                                         size_t destinationHash)
    : TCollectionItem(tasks), Source(std::move(source)), Destination(std::move(destination))
{
    Join(tasks, destinationHash);
}

void TGridCollectionItem::Join(TGridCollection* tasks, size_t destinationHash)
{
    Status = AutoStart ? stWaiting : stPaused;
    if (!tasks)
        return;
    // The base constructor put the task in the list before its fields were set.
    tasks->File(this, destinationHash);
    if (!tasks->OnChange)
        return;
    try {
        // The task is filed by now, so a listener that calls HasDestination finds it.
        tasks->OnChange(this, TCollectionNotification::cnAdded);
    } catch (...) {
        tasks->Unfile(this); // a task whose constructor fails never runs its destructor
        throw;
    }
}

// When Notify has handled the removal, FFiled is already false and the index is not touched twice.
// The cast holds because FFiled is set just by TGridCollection::File.
TGridCollectionItem::~TGridCollectionItem()
{
    DetachWorkers();
    // Deleted without Delete or Clear: the index must not keep a freed task.
    if (FFiled)
        static_cast<TGridCollection*>(Collection())->Unfile(this);
}

std::string TGridCollectionItem::GetDisplayName() const
{
    return Source.empty() ? "TGridCollectionItem" : Source;
}

TDateTime TGridCollectionItem::TimeCur()
{
    if (Status != stStarted)
        return FTimeCur;
    // An FLastTime of 0 means there is no earlier sample: the interval is 0, and this call just
    // sets the starting point for the next.
    TDateTime now = Time();
    // Across midnight the time of day starts again at 0: count the time that really passed.
    TDateTime interval = FLastTime == 0 ? 0 : ElapsedSince(FLastTime, now);
    FTimeCur += interval;
    FLastTime = now;
    int64_t bytes = Loaded - FLastLoaded;
    FLastLoaded = Loaded;
    int64_t seconds = WholeSeconds(interval);
    // Each sample counts for half: 204800 bytes in 2 seconds are 100 KiB/s, which moves a speed of
    // 60 to 80. An interval under one second would divide by zero, so it leaves the speed alone.
    if (seconds > 0)
        FSpeed = (double(bytes) / double(seconds) / 1024 + FSpeed) / 2;
    return FTimeCur;
}

TDateTime TGridCollectionItem::TimeLeft() const
{
    // With 100 of 400 bytes loaded in 30 seconds, (1 - 4) * 30 gives -90 seconds. FTimeCur is as
    // fresh as the last TimeCur call.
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

// Clearing must happen here: in the base destructor this class's Notify and FSlots would already
// be gone.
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
    // Unfile looks the task up by its stored hash, which File overwrites, so it must come first.
    // It also frees a slot, so File never has to grow the table here.
    if (item->Destination != Value->Destination && item->FFiled) {
        Unfile(item);
        item->Destination = Value->Destination;
        File(item, HashOf(item->Destination));
    } else {
        item->Destination = Value->Destination;
    }
    item->Size = Value->Size;
    item->Loaded = Value->Loaded;
    item->StartTime = Value->StartTime;
    item->Status = Value->Status;
    item->CountError = Value->CountError;
    item->CountAllError = Value->CountAllError;
    item->ErrorTime = Value->ErrorTime;
}

TGridCollectionItem* TGridCollection::AddItem(std::string Source, std::string Destination)
{
    // Taken before the string is moved away. No duplicate check is made, so the index may hold one
    // destination several times.
    size_t hash = HashOf(Destination);
    // owned by the collection
    return new TGridCollectionItem(this, std::move(Source), std::move(Destination), hash);
}

template <class String>
TGridCollectionItem* TGridCollection::AddIfNew(String&& source, String&& destination)
{
    size_t hash = HashOf(destination);
    if (Listed(hash))
        return nullptr;
    return new TGridCollectionItem(this, std::forward<String>(source), std::forward<String>(destination), hash);
}

TGridCollectionItem* TGridCollection::AddItemIfNew(const std::string& Source, const std::string& Destination)
{
    return AddIfNew(Source, Destination);
}

TGridCollectionItem* TGridCollection::AddItemIfNew(std::string&& Source, std::string&& Destination)
{
    return AddIfNew(std::move(Source), std::move(Destination));
}

bool TGridCollection::HasDestination(const std::string& Destination) const
{
    return Listed(HashOf(Destination));
}

void TGridCollection::DeleteCompleted()
{
    DeleteIf([](const TCollectionItem* item) {
        return static_cast<const TGridCollectionItem*>(item)->Status == stCompleted;
    });
}

void TGridCollection::Exchange(int Index1, int Index2)
{
    // Both pointers are fetched before anything moves, as the first SetIndex shifts the tasks
    // between. Swapping 1 and 3 in A B C D gives A C D B, then A D C B.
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
    // Workers go first, so none reports to a task that is leaving; the listener still finds it in
    // the index, which is updated last.
    task->DetachWorkers();
    if (OnChange)
        OnChange(task, action);
    if (task->FFiled)
        Unfile(task);
}

namespace {
// The key of the destination last hashed, and of a listed task being compared with it. The
// collections live on the UI thread only, so two buffers serve them all without allocating.
std::string HashedKey;
std::string ListedKey;
} // namespace

size_t TGridCollection::HashOf(const std::string& destination)
{
    DestinationKey(destination, HashedKey);
    return std::hash<std::string_view>{}(HashedKey);
}

// Whether a listed task has the destination whose hash HashOf gave last. Only a task with an
// equal hash has its key made again, which in practice means only a true duplicate.
bool TGridCollection::Listed(size_t hash) const
{
    if (FSlots.empty())
        return false;
    size_t mask = FSlots.size() - 1;
    for (size_t i = hash & mask; FSlots[i].task; i = (i + 1) & mask) {
        if (FSlots[i].hash != hash)
            continue;
        DestinationKey(FSlots[i].task->Destination, ListedKey);
        if (ListedKey == HashedKey)
            return true;
    }
    return false;
}

void TGridCollection::File(TGridCollectionItem* task, size_t hash)
{
    // 64 slots take 32 tasks; the next one makes 66 > 64 and doubles the table. The first task
    // creates it.
    if (size_t(FFiled + 1) * 2 > FSlots.size())
        GrowIndex();
    size_t mask = FSlots.size() - 1;
    size_t i = hash & mask;
    while (FSlots[i].task)
        i = (i + 1) & mask;
    FSlots[i] = {hash, task};
    task->FDestinationHash = hash;
    task->FFiled = true;
    ++FFiled;
}

void TGridCollection::Unfile(TGridCollectionItem* task)
{
    size_t mask = FSlots.size() - 1;
    size_t hole = task->FDestinationHash & mask;
    // The task must be filed: the search has no other end.
    while (FSlots[hole].task != task)
        hole = (hole + 1) & mask;
    // Shift back every later task of the run that may sit in the hole, so probes still find it.
    for (size_t j = (hole + 1) & mask; FSlots[j].task; j = (j + 1) & mask) {
        size_t home = FSlots[j].hash & mask;
        // Both sides are distances to j, wrapped by the mask. With the hole at 5 and j at 7, a
        // task with home 4 moves (3 >= 2), but one with home 6 stays (1 < 2), since a probe from 6
        // would miss it at 5.
        if (((j - home) & mask) >= ((j - hole) & mask)) {
            FSlots[hole] = FSlots[j];
            hole = j;
        }
    }
    FSlots[hole] = {0, nullptr};
    task->FFiled = false;
    --FFiled;
}

void TGridCollection::GrowIndex()
{
    // The new table is allocated before the swap, so a failed allocation leaves the index as it
    // was.
    std::vector<TSlot> old(FSlots.empty() ? 64 : FSlots.size() * 2, TSlot{0, nullptr});
    old.swap(FSlots);
    size_t mask = FSlots.size() - 1;
    for (const TSlot& slot : old) {
        if (!slot.task)
            continue;
        size_t i = slot.hash & mask;
        while (FSlots[i].task)
            i = (i + 1) & mask;
        FSlots[i] = slot;
    }
}
