#include "queue/ShuttexThread.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <new>

#include "settings/defaults.h"
#include "classlib/FileUtils.h"
#include "queue/GridCollection.h"

std::function<void(TGridCollectionItem*, const std::string&)> TShuttexThread::OnReport;

namespace {
std::atomic<int> LiveWorkers{0};

// What the check before a resume compares with the source: the destination's first and last
// 64 KiB, and 16 blocks of 4 KiB spread evenly between them (the whole middle when it is no
// larger than those blocks). At most 192 KiB of each file, whatever the length.
constexpr int64_t ResumeCheckEndBytes = 64 * 1024;
constexpr int64_t ResumeCheckBlocks = 16;
constexpr int64_t ResumeCheckBlockBytes = 4 * 1024;

// Reads `count` bytes at `offset`; false when the file cannot give them all.
bool ReadAt(HANDLE file, int64_t offset, char* buffer, DWORD count)
{
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        return false;
    for (DWORD done = 0; done < count;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer + done, count - done, &n, nullptr) || n == 0)
            return false;
        done += n;
    }
    return true;
}

// Compares both files at the same offsets through two buffers of ResumeCheckEndBytes each.
class TSampleComparer {
public:
    TSampleComparer(HANDLE source, HANDLE destination) : FSource(source), FDestination(destination) {}

    bool Allocated()
    {
        try {
            FBytes = std::make_unique_for_overwrite<char[]>(2 * size_t(ResumeCheckEndBytes));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Whether `count` bytes (at most ResumeCheckEndBytes) at `offset` are the same in both files.
    bool Same(int64_t offset, int64_t count) const
    {
        char* ours = FBytes.get();
        char* theirs = ours + ResumeCheckEndBytes;
        const DWORD n = static_cast<DWORD>(count);
        return ReadAt(FDestination, offset, ours, n) && ReadAt(FSource, offset, theirs, n) &&
               std::equal(ours, ours + n, theirs);
    }

private:
    HANDLE FSource;
    HANDLE FDestination;
    std::unique_ptr<char[]> FBytes;
};

// Whether a destination of `length` bytes (0 < length <= the source's size) can be the first
// `length` bytes of the source, judged by samples: its head, its tail and blocks spread between
// them must equal the source's at the same offsets. A difference that falls between the samples
// goes unseen; reading the whole copied part again would double the traffic of every resume
// from a share.
bool LooksLikeSourcePrefix(HANDLE source, HANDLE destination, int64_t length)
{
    TSampleComparer files(source, destination);
    if (!files.Allocated())
        return false;
    const int64_t head = std::min(length, ResumeCheckEndBytes);
    const int64_t tail = std::max(head, length - ResumeCheckEndBytes);
    const int64_t middle = tail - head;
    if (!files.Same(0, head))
        return false;
    if (middle <= ResumeCheckBlocks * ResumeCheckBlockBytes) {
        if (middle > 0 && !files.Same(head, middle))
            return false;
    } else {
        // The first block starts where the head ends, the last one ends where the tail begins.
        for (int64_t i = 0; i < ResumeCheckBlocks; ++i)
            if (!files.Same(head + (middle - ResumeCheckBlockBytes) * i / (ResumeCheckBlocks - 1),
                            ResumeCheckBlockBytes))
                return false;
    }
    return length == tail || files.Same(tail, length - tail);
}
} // namespace

int TShuttexThread::Running() { return LiveWorkers.load(); }

TShuttexThread* TShuttexThread::Create(bool CreateSuspended, const std::string& Source,
                                       const std::string& Destination, int32_t BlockSize,
                                       TGridCollectionItem* Item)
{
    return TThread::New<TShuttexThread>(CreateSuspended, Source, Destination, BlockSize, Item);
}

// The paths are kept as the system reads them, up to a zero byte (a damaged batch file can hold
// one), so that every test and call below sees the same path.
TShuttexThread::TShuttexThread(bool CreateSuspended, const std::string& Source,
                               const std::string& Destination, int32_t BlockSize,
                               TGridCollectionItem* Item)
    : TThread(CreateSuspended), FItem(Item), FSourcePath(Source.c_str()), FDestinationPath(Destination.c_str()),
      FBlockSize(BlockSize > 0 ? BlockSize : 1024)
{
    FreeOnTerminate = true;
    if (FItem)
        FItem->FWorkers.push_back(this);
    ++LiveWorkers;
}

TShuttexThread::~TShuttexThread() { --LiveWorkers; }

void TShuttexThread::Report(void (TShuttexThread::*report)())
{
    // The lambda stays small enough for std::function to keep it without allocating.
    Synchronize([this, &report] {
        // Tested inside the synchronized call, on the thread where the task detaches its workers,
        // so the task cannot go between this test and the report.
        if (FItem)
            (this->*report)();
    });
}

void TShuttexThread::Tell(const char* report, int64_t value, int64_t second) const
{
    if (!OnReport)
        return;
    std::string text = report;
    if (value >= 0) {
        text += '(';
        text += IntToStr(value);
        if (second >= 0) {
            text += ',';
            text += IntToStr(second);
        }
        text += ')';
    }
    OnReport(FItem, text);
}

void TShuttexThread::SyncInit()
{
    FItem->Size = FSourceSize;
    FItem->StartTime = FStartTime;
    FItem->Loaded = FPosition;
    // The first speed sample of a run counts only what this run copies.
    FItem->FLastLoaded = FPosition;
    Tell("Init", FSourceSize, FPosition);
}

void TShuttexThread::SyncProgress()
{
    FItem->Loaded = FPosition;
    Tell("Progress", FPosition);
}

void TShuttexThread::SyncPaused()
{
    FItem->Status = stPaused;
    Tell("Paused");
}

void TShuttexThread::SyncStarted()
{
    FItem->Status = stStarted;
    Tell("Started");
}

void TShuttexThread::SyncError()
{
    FItem->Status = stError;
    FItem->ErrorTime = Time();
    // A worker that Start failed to create does not pass here, so it raises neither count.
    ++FItem->CountAllError;
    if (MaxError > 0)
        ++FItem->CountError;
    Tell("Error");
}

void TShuttexThread::SyncCompleted()
{
    FItem->Status = stCompleted;
    Tell("Completed");
}

void TShuttexThread::SyncDetach()
{
    // After Pause and a new Start, FThread names a newer worker, which the end of the older one
    // must not clear.
    if (FItem->FThread == this)
        FItem->FThread = nullptr;
    auto& workers = FItem->FWorkers;
    workers.erase(std::remove(workers.begin(), workers.end(), this), workers.end());
    FItem = nullptr;
}

void TShuttexThread::DoTerminate()
{
    // Detaches while the worker still exists; from here on Report finds no task and does nothing.
    Report(&TShuttexThread::SyncDetach);
    TThread::DoTerminate();
}

void TShuttexThread::Execute() { Copy(); }

// One run. Locals close in reverse order: the destination, then the source, then the buffer.
void TShuttexThread::Copy()
{
    // A path that is not full would be read or written relative to whatever the current folder
    // is (the file dialogs change it): nothing is opened, made or written for it.
    if (!IsFullPath(FSourcePath) || !IsFullPath(FDestinationPath)) {
        Report(&TShuttexThread::SyncError);
        return;
    }

    std::unique_ptr<char[]> buffer;
    try {
        buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(FBlockSize));
    } catch (const std::bad_alloc&) {
        Report(&TShuttexThread::SyncError);
        return;
    }

    TFileHandle source(CreateFileA(FSourcePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source) {
        Report(&TShuttexThread::SyncError);
        return;
    }

    // A folder that cannot be made shows up below as a destination that cannot be created.
    ForceDirectories(FDestinationPath.substr(0, FDestinationPath.find_last_of('\\')));

    LARGE_INTEGER zero{}, size{};
    if (!SetFilePointerEx(source.Get(), zero, &size, FILE_END) ||
        !SetFilePointerEx(source.Get(), zero, nullptr, FILE_BEGIN)) {
        Report(&TShuttexThread::SyncError);
        return;
    }
    FSourceSize = size.QuadPart;

    TFileHandle destination;
    if (GetFileAttributesA(FDestinationPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // Read access for the check before resuming; others may read it, but nobody may write
        // it between the check and the copy. Nothing is written unless the check holds.
        destination = TFileHandle(CreateFileA(FDestinationPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                              nullptr));
        if (!destination) {
            Report(&TShuttexThread::SyncError);
            return;
        }
        LARGE_INTEGER length{};
        if (!SetFilePointerEx(destination.Get(), zero, &length, FILE_END)) {
            Report(&TShuttexThread::SyncError);
            return;
        }
        // Only a prefix of this source is resumed: a longer file, or one that differs from it at
        // a sample, is another file (another source of the same name, a user's own file, the
        // same file reached by another task under a name the destination index cannot see).
        if (length.QuadPart > FSourceSize ||
            (length.QuadPart > 0 && !LooksLikeSourcePrefix(source.Get(), destination.Get(), length.QuadPart)) ||
            !SetFilePointerEx(source.Get(), length, nullptr, FILE_BEGIN) ||
            !SetFilePointerEx(destination.Get(), zero, nullptr, FILE_END)) {
            Report(&TShuttexThread::SyncError);
            return;
        }
        FResumeSize = length.QuadPart;
        FPosition = FResumeSize;
        if (FPosition == FSourceSize) {
            FStartTime = Time();
            Report(&TShuttexThread::SyncInit);
            Report(&TShuttexThread::SyncCompleted);
            return;
        }
    } else {
        destination = TFileHandle(CreateFileA(FDestinationPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!destination) {
            Report(&TShuttexThread::SyncError);
            return;
        }
    }

    FStartTime = Time();
    Report(&TShuttexThread::SyncInit);
    Report(&TShuttexThread::SyncStarted);
    Report(&TShuttexThread::SyncProgress);

    for (;;) {
        DWORD n = 0;
        if (!ReadFile(source.Get(), buffer.get(), static_cast<DWORD>(FBlockSize), &n, nullptr)) {
            Report(&TShuttexThread::SyncError);
            return;
        }
        // Only bytes that reached the destination count, so it stays an exact prefix of the source.
        for (DWORD done = 0; done < n;) {
            DWORD written = 0;
            if (!WriteFile(destination.Get(), buffer.get() + done, n - done, &written, nullptr) || written == 0) {
                Report(&TShuttexThread::SyncError);
                return;
            }
            done += written;
            FPosition += written;
        }
        Report(&TShuttexThread::SyncProgress);
        if (Terminated()) {
            Report(&TShuttexThread::SyncPaused);
            return;
        }
        if (n < static_cast<DWORD>(FBlockSize))
            break;
    }
    // A source that shrank or grew during the copy: never leave it started.
    if (FPosition == FSourceSize)
        Report(&TShuttexThread::SyncCompleted);
    else
        Report(&TShuttexThread::SyncError);
}

void TGridCollectionItem::Start()
{
    // One current worker per task: a second Start does nothing until Pause or the end of the run
    // clears FThread.
    if (FThread)
        return;
    FLastTime = Time();
    // Multiplied in 64 bits: a BlockKB of 3000000 gives 3072000000, beyond 32 signed bits, and is
    // then capped at INT32_MAX.
    int64_t block = int64_t(BlockKB) * 1024;
    if (block <= 0)
        block = 1024;
    // Too large to allocate: the run ends with an error instead of a wrapped size.
    block = std::min<int64_t>(block, INT32_MAX);
    try {
        // The worker may run before FThread is assigned. With Start on the UI thread its reports
        // wait for that thread, so SyncDetach cannot come ahead of the assignment.
        FThread = TShuttexThread::Create(false, Source, Destination, static_cast<int32_t>(block), this);
    } catch (const std::exception&) {
        FThread = nullptr;
        Status = stError;
    }
}

void TGridCollectionItem::Pause()
{
    // Does not wait: the worker finishes its block and stays in FWorkers until it detaches itself.
    if (FThread) {
        FThread->Terminate();
        FThread = nullptr;
    }
    Status = stPaused;
}

void TGridCollectionItem::DetachWorkers()
{
    // Includes paused workers that are still ending. A report already waiting for the UI thread
    // then finds FItem null, so nothing reaches the task after this returns.
    for (TShuttexThread* worker : FWorkers) {
        worker->Terminate();
        worker->FItem = nullptr;
    }
    FWorkers.clear();
    FThread = nullptr;
}
