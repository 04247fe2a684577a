#include "classlib/Thread.h"

#include <process.h>

#include <cstdint>

#include "classlib/Application.h"

// Synchronize under Wine: a kernel round trip costs 100 us and more, and the copy makes one call
// per block. So the caller spins on an atomic state before it sleeps, and the UI thread, once
// woken, keeps serving the calls that follow each other closely, within a time budget.
namespace {

const DWORD TheMainThreadID = GetCurrentThreadId(); // static initialisation runs on the main thread

struct SyncRequest {
    const TThreadMethod* Method = nullptr;
    std::exception_ptr Error;
    HANDLE Event = nullptr;
    // Queued, then the caller sleeps on Event, or served.
    enum : int { Queued, Sleeping, Done };
    std::atomic<int> State{Queued};
    SyncRequest* Next = nullptr;
};

// Only trivially destructible members: workers may still use it while the process ends.
struct SyncQueue {
    SRWLOCK Lock = SRWLOCK_INIT;
    SyncRequest* Head = nullptr;
    SyncRequest* Tail = nullptr;
    HWND Target = nullptr;
    bool Posted = false; // a WM_THREAD_SYNCHRONIZE is on its way
    // After a full budget: callers leave the UI thread to its other messages for a moment.
    bool Yielding = false;
    int ServeDepth = 0;  // the UI thread is serving (nested loops may serve inside a call)
};

SyncQueue& Queue()
{
    static SyncQueue queue;
    return queue;
}

class QueueLock {
public:
    QueueLock() { AcquireSRWLockExclusive(&Queue().Lock); }
    ~QueueLock() { ReleaseSRWLockExclusive(&Queue().Lock); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
};

int64_t Ticks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t MicrosecondsToTicks(int64_t us)
{
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return frequency * us / 1000000;
}

// How long the caller spins before it sleeps, how long the UI thread waits for a next call,
// and how long it serves without a break before it goes back to its message loop.
const int64_t CallerSpinUs = 500;
const int64_t ServeIdleUs = 1000;
const int64_t ServeBudgetUs = 15000;

void EnsureSyncHandler()
{
    if (Queue().Target || GetCurrentThreadId() != TheMainThreadID)
        return;
    Application->SetMessageHandler(WM_THREAD_SYNCHRONIZE, [](WPARAM, LPARAM) -> LRESULT {
        CheckSynchronize();
        return 0;
    });
    HWND target = Application->Handle();
    QueueLock lock;
    Queue().Target = target;
}

SyncRequest* PopRequest()
{
    QueueLock lock;
    SyncQueue& q = Queue();
    SyncRequest* request = q.Head;
    if (request) {
        q.Head = request->Next;
        if (!q.Head)
            q.Tail = nullptr;
    }
    return request;
}

void Serve(SyncRequest* request)
{
    try {
        (*request->Method)();
    } catch (...) {
        request->Error = std::current_exception();
    }
    // Once Done is visible the caller may return and its request vanish: read Event first.
    HANDLE event = request->Event;
    if (request->State.exchange(SyncRequest::Done) == SyncRequest::Sleeping)
        SetEvent(event);
}

void Enqueue(SyncRequest& request)
{
    bool post;
    HWND target;
    {
        QueueLock lock;
        SyncQueue& q = Queue();
        if (q.Tail)
            q.Tail->Next = &request;
        else
            q.Head = &request;
        q.Tail = &request;
        post = q.ServeDepth == 0 && !q.Posted && !q.Yielding;
        if (post)
            q.Posted = true;
        target = q.Target;
    }
    if (post)
        PostMessageA(target, WM_THREAD_SYNCHRONIZE, 0, 0);
}

void WaitServed(SyncRequest& request)
{
    // Usually served within microseconds: the clock is read only once the wait grows longer.
    int64_t limit = 0;
    for (unsigned spins = 1;; ++spins) {
        if (request.State.load(std::memory_order_acquire) == SyncRequest::Done)
            return;
        YieldProcessor();
        if (spins % 256 == 0) {
            int64_t now = Ticks();
            if (!limit)
                limit = now + MicrosecondsToTicks(CallerSpinUs);
            else if (now > limit)
                break;
        }
    }
    int expected = SyncRequest::Queued;
    if (!request.State.compare_exchange_strong(expected, SyncRequest::Sleeping))
        return; // served in the meantime
    // The UI thread is busy elsewhere, or left its serving loop with work left over after a
    // full budget: this message brings it back once its other messages are done.
    PostMessageA(Queue().Target, WM_THREAD_SYNCHRONIZE, 0, 0);
    do
        WaitForSingleObject(request.Event, INFINITE);
    while (request.State.load() != SyncRequest::Done);
}

} // namespace

DWORD MainThreadID() { return TheMainThreadID; }

void CheckSynchronize()
{
    SyncQueue& q = Queue();
    {
        QueueLock lock;
        q.Posted = false;
        q.Yielding = false;
        ++q.ServeDepth;
    }
    const int64_t start = Ticks();
    const int64_t budgetEnd = start + MicrosecondsToTicks(ServeBudgetUs);
    const int64_t idle = MicrosecondsToTicks(ServeIdleUs);
    int64_t lastWork = start;
    bool budgetSpent = false;
    bool servedSinceClock = false;
    for (unsigned served = 1;; ++served) {
        if (SyncRequest* request = PopRequest()) {
            Serve(request);
            servedSinceClock = true;
            // Calls come every few microseconds: the clock is read only now and then.
            if (served % 16 != 0)
                continue;
            lastWork = Ticks();
            servedSinceClock = false;
            if ((budgetSpent = lastWork > budgetEnd))
                break;
            continue;
        }
        int64_t now = Ticks();
        if (servedSinceClock) {
            lastWork = now;
            servedSinceClock = false;
        }
        if ((budgetSpent = now > budgetEnd) || now - lastWork > idle)
            break;
        for (int i = 0; i < 32; ++i)
            YieldProcessor();
    }
    // After a full budget nobody posts until the callers' wake-up messages come, so the
    // posted queue runs empty for a moment: input, painting and timers come only after posted
    // messages, and every ProcessMessages loop returns only on an empty queue. After an idle
    // end only a call that came in meanwhile is left: serve it soon.
    bool post;
    HWND target;
    {
        QueueLock lock;
        --q.ServeDepth;
        if (budgetSpent && q.ServeDepth == 0)
            q.Yielding = true;
        post = q.Head && q.ServeDepth == 0 && !q.Posted && !q.Yielding;
        if (post)
            q.Posted = true;
        target = q.Target;
    }
    if (post)
        PostMessageA(target, WM_THREAD_SYNCHRONIZE, 0, 0);
}

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended)
{
    EnsureSyncHandler();
    FSyncEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!FSyncEvent)
        throw Exception("Thread creation error: " + SysErrorMessage(GetLastError()));
    unsigned id = 0;
    FHandle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &id));
    if (!FHandle) {
        DWORD error = GetLastError();
        CloseHandle(FSyncEvent);
        throw Exception("Thread creation error: " + SysErrorMessage(error));
    }
    FThreadID = id;
}

TThread::~TThread()
{
    if (FHandle && !FFinished.load() && GetCurrentThreadId() != FThreadID) {
        FDestroying.store(true);
        Terminate();
        if (!FStarted) {
            FStarted = true;
            ResumeThread(FHandle);
        }
        WaitFor();
    }
    if (FHandle)
        CloseHandle(FHandle);
    if (FSyncEvent)
        CloseHandle(FSyncEvent);
}

void TThread::AfterConstruction()
{
    if (!FCreateSuspended)
        Start();
}

void TThread::Start()
{
    if (FStarted)
        return;
    FStarted = true;
    ResumeThread(FHandle);
}

void TThread::WaitFor()
{
    if (GetCurrentThreadId() != TheMainThreadID) {
        WaitForSingleObject(FHandle, INFINITE);
        return;
    }
    while (WaitForSingleObject(FHandle, 0) != WAIT_OBJECT_0) {
        CheckSynchronize();
        WaitForSingleObject(FHandle, 1);
    }
}

void TThread::Synchronize(const TThreadMethod& method)
{
    if (GetCurrentThreadId() == TheMainThreadID) {
        method();
        return;
    }
    SyncRequest request;
    request.Method = &method;
    request.Event = FSyncEvent;
    Enqueue(request);
    WaitServed(request);
    if (request.Error)
        std::rethrow_exception(request.Error);
}

void TThread::DoTerminate()
{
    if (OnTerminate)
        Synchronize([this] { OnTerminate(this); });
}

unsigned __stdcall TThread::ThreadProc(void* self)
{
    auto* thread = static_cast<TThread*>(self);
    if (!thread->Terminated()) {
        try {
            thread->Execute();
        } catch (...) {
            thread->FFatalException = std::current_exception();
        }
    }
    // An owner deleting the thread waits here: the derived part is gone, so no more calls.
    const bool destroying = thread->FDestroying.load();
    const bool freeIt = thread->FreeOnTerminate && !destroying;
    if (!destroying) {
        try {
            thread->DoTerminate();
        } catch (...) {
            if (!thread->FFatalException)
                thread->FFatalException = std::current_exception();
        }
    }
    thread->FFinished.store(true);
    if (freeIt)
        delete thread;
    return 0;
}
