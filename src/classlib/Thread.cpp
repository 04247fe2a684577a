#include "classlib/Thread.h"

#include <process.h>

#include <algorithm>
#include <cstdint>

#include "classlib/Application.h"

// Synchronize under Wine: a look at the message queue or a kernel event costs 50 us and more, and
// the copy makes one call per block. The UI thread, once its message has brought it into a
// serving slice, stays there for a while and takes the following calls with an address wait,
// which costs next to nothing; it spins for the next call only while calls have been following
// each other within the spin, and a caller spins only while the UI thread is awake in a slice.
// Input, painting and timers come after posted messages in the queue order, so a slice ends as
// soon as any message waits, and no wake-up message is posted again until the callers' timeout.
namespace {

const DWORD TheMainThreadID = GetCurrentThreadId(); // static initialisation runs on the main thread

struct SyncRequest {
    const TThreadMethod* Method = nullptr;
    std::exception_ptr Error;
    // Queued, then the caller sleeps on State, or served.
    enum : LONG { Queued, Sleeping, Done };
    std::atomic<LONG> State{Queued};
    SyncRequest* Next = nullptr;
};

// Where the UI thread is, as the callers see it.
enum class Slice {
    Outside,  // not serving: a posted message has to bring it
    Awake,    // serving, or looking for the next call
    Sleeping, // in a slice, waiting on Arrivals for the next call
    InCall,   // running a call, which may open a nested message loop
};

// Only trivially destructible members: workers may still use it while the process ends.
struct SyncQueue {
    SRWLOCK Lock = SRWLOCK_INIT;
    SyncRequest* Head = nullptr;
    SyncRequest* Tail = nullptr;
    HWND Target = nullptr;
    Slice State = Slice::Outside;
    bool Posted = false;   // a WM_THREAD_SYNCHRONIZE is on its way
    bool Yielding = false; // a slice gave way to other messages: only the callers' timeout posts
    int Depth = 0;         // nested loops may serve inside a call
    std::atomic<LONG> Arrivals{0}; // counts calls; the sleeping UI thread waits on it
    // Measured on the UI thread: how soon a next call came once the queue had run empty. Calls
    // come in bursts (slow callers read at the same pace), so the long gaps set the wait.
    int64_t LongGapUs = 0;
    int ShortGaps = 0;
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

int64_t Frequency()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return frequency;
}

int64_t Ticks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t MicrosecondsToTicks(int64_t us) { return Frequency() * us / 1000000; }
int64_t TicksToMicroseconds(int64_t ticks) { return ticks * 1000000 / Frequency(); }

// A caller spins this long at most, and only while the UI thread is awake in a slice.
const int64_t CallerSpinUs = 200;
// The UI thread spins this long for a next call, only after calls came this close repeatedly.
const int64_t ServeSpinUs = 50;
const int ShortGapsToSpin = 4;
// A slice sleeps for a next call up to twice the recent long gap between calls, within bounds.
const int64_t ServeWaitMinUs = 1000;
const int64_t ServeWaitMaxUs = 15000;
// How long one slice lasts at most inside a loop that waits for its dispatch to return (a modal
// loop, ProcessMessages, WaitFor), how often it asks whether input or other messages wait (each
// look costs 25 us and more), and how long it serves the calls already queued when they waited
// at its start. The outermost loop has no such limit: its slice lasts until a message waits or
// the calls stop, since every new slice costs posted messages and queue looks.
const int64_t SliceBudgetUs = 100000;
const int64_t InputCheckUs = 40000;
const int64_t ShortSliceUs = 1000;
// A sleeping caller looks after its wake-up message this often, and less often while the UI
// thread has one waiting and is busy elsewhere.
const DWORD CallerTimeoutMs = 1;
const DWORD CallerTimeoutMaxMs = 64;

// Input, painting and timers, and also sent and other posted messages.
bool MessagesWaiting() { return HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0; }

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

// Called with Posted set; a message that could not be posted is not on its way, so that a later
// caller's timeout tries again.
void PostWakeUp(HWND target)
{
    if (PostMessageA(target, WM_THREAD_SYNCHRONIZE, 0, 0))
        return;
    QueueLock lock;
    Queue().Posted = false;
}

// Takes the next call; the UI thread is then in that call until it looks for the next one.
SyncRequest* PopRequest()
{
    QueueLock lock;
    SyncQueue& q = Queue();
    SyncRequest* request = q.Head;
    if (request) {
        q.Head = request->Next;
        if (!q.Head)
            q.Tail = nullptr;
        q.State = Slice::InCall;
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
    // Once Done is visible the caller may return and its request vanish; waking an address that
    // nobody waits on any more is harmless.
    if (request->State.exchange(SyncRequest::Done) == SyncRequest::Sleeping)
        WakeByAddressSingle(&request->State);
}

// Queues the call and wakes the UI thread the cheapest way its state allows. Tells whether the
// UI thread is awake in a slice, so that a short spin is likely to see the call served.
bool Enqueue(SyncRequest& request)
{
    SyncQueue& q = Queue();
    bool post = false, wake = false, awake = false;
    HWND target;
    {
        QueueLock lock;
        if (q.Tail)
            q.Tail->Next = &request;
        else
            q.Head = &request;
        q.Tail = &request;
        q.Arrivals.fetch_add(1);
        switch (q.State) {
        case Slice::Outside:
            post = !q.Posted && !q.Yielding;
            if (post)
                q.Posted = true;
            break;
        case Slice::Sleeping:
            q.State = Slice::Awake; // one wake for all the calls that come meanwhile
            wake = true;
            break;
        case Slice::Awake:
        case Slice::InCall:
            awake = true;
            break;
        }
        target = q.Target;
    }
    if (wake)
        WakeByAddressSingle(&q.Arrivals);
    if (post)
        PostWakeUp(target);
    return awake;
}

// A caller that waited a while without being served: if no message is on its way and no slice
// is looking at the queue (the last one gave way, or a call of it runs a nested loop), it posts
// one. Tells whether the UI thread has a message waiting and is busy elsewhere.
bool WakeUpAfterTimeout()
{
    SyncQueue& q = Queue();
    bool post = false, busy = false;
    HWND target;
    {
        QueueLock lock;
        if (q.Posted)
            busy = q.State == Slice::Outside;
        else if (q.Head && (q.State == Slice::Outside || q.State == Slice::InCall))
            post = q.Posted = true;
        target = q.Target;
    }
    if (post)
        PostWakeUp(target);
    return busy;
}

bool SpinUntilDone(SyncRequest& request, int64_t us)
{
    int64_t limit = 0;
    for (unsigned spins = 1;; ++spins) {
        if (request.State.load(std::memory_order_acquire) == SyncRequest::Done)
            return true;
        YieldProcessor();
        // Usually served within microseconds: the clock is read only once the wait grows longer.
        if (spins % 256 == 0) {
            int64_t now = Ticks();
            if (!limit)
                limit = now + MicrosecondsToTicks(us);
            else if (now > limit)
                return false;
        }
    }
}

void SleepUntilDone(SyncRequest& request)
{
    LONG expected = SyncRequest::Queued;
    if (!request.State.compare_exchange_strong(expected, SyncRequest::Sleeping))
        return; // served in the meantime
    DWORD timeout = CallerTimeoutMs;
    for (;;) {
        LONG sleeping = SyncRequest::Sleeping;
        WaitOnAddress(&request.State, &sleeping, sizeof sleeping, timeout);
        if (request.State.load(std::memory_order_acquire) == SyncRequest::Done)
            return;
        timeout = WakeUpAfterTimeout() ? std::min(timeout * 2, CallerTimeoutMaxMs) : CallerTimeoutMs;
    }
}

} // namespace

DWORD MainThreadID() { return TheMainThreadID; }

namespace {

// The next call, once the queue has run empty: a spin while calls have been coming that close,
// else an address wait of a few usual gaps. Nothing when nothing came within that time.
SyncRequest* WaitForNextCall(int64_t sliceEnd)
{
    SyncQueue& q = Queue();
    const int64_t emptySince = Ticks();
    LONG seen = q.Arrivals.load();
    SyncRequest* request = nullptr;
    if (q.ShortGaps >= ShortGapsToSpin) {
        const int64_t limit = emptySince + MicrosecondsToTicks(ServeSpinUs);
        for (unsigned spins = 1; q.Arrivals.load(std::memory_order_acquire) == seen; ++spins) {
            YieldProcessor();
            if (spins % 64 == 0 && Ticks() > limit)
                break;
        }
        request = PopRequest();
    }
    if (!request) {
        int64_t waitUs = std::clamp(2 * q.LongGapUs, ServeWaitMinUs, ServeWaitMaxUs);
        waitUs = TicksToMicroseconds(std::min(MicrosecondsToTicks(waitUs), sliceEnd - Ticks()));
        if (waitUs < 1000)
            return PopRequest();
        bool sleep = false;
        {
            QueueLock lock;
            if (!q.Head) {
                q.State = Slice::Sleeping;
                seen = q.Arrivals.load();
                sleep = true;
            }
        }
        // A call queued after the look above has changed Arrivals: the wait returns at once.
        if (sleep)
            WaitOnAddress(&q.Arrivals, &seen, sizeof seen, static_cast<DWORD>(waitUs / 1000));
        {
            QueueLock lock;
            q.State = Slice::Awake;
        }
        request = PopRequest();
    }
    const int64_t gapUs = TicksToMicroseconds(Ticks() - emptySince);
    if (request) {
        q.LongGapUs = std::max(gapUs, q.LongGapUs - q.LongGapUs / 64);
        q.ShortGaps = gapUs < ServeSpinUs ? std::min(q.ShortGaps + 1, 8) : 0;
    } else {
        // The next call comes later than that: wait longer next time, so that a slow caller's
        // calls share one slice.
        q.LongGapUs = std::min(std::max(2 * q.LongGapUs, gapUs), ServeWaitMaxUs);
        q.ShortGaps = 0;
    }
    return request;
}

} // namespace

void CheckSynchronize()
{
    SyncQueue& q = Queue();
    Slice outer;
    int depth;
    {
        QueueLock lock;
        q.Posted = false;
        q.Yielding = false;
        depth = ++q.Depth;
        outer = q.State;
        q.State = Slice::Awake;
    }
    const bool outermost = depth == 1 && Application->DispatchingOutermost(WM_THREAD_SYNCHRONIZE);
    const int64_t start = Ticks();
    // Messages that wait already get their turn after the calls queued now.
    bool messagesWaiting = MessagesWaiting();
    const int64_t end = messagesWaiting ? start + MicrosecondsToTicks(ShortSliceUs)
                        : outermost     ? INT64_MAX
                                        : start + MicrosecondsToTicks(SliceBudgetUs);
    int64_t nextMessageCheck = start + MicrosecondsToTicks(InputCheckUs);
    bool budgetSpent = false;
    for (unsigned served = 1;; ++served) {
        SyncRequest* request = PopRequest();
        bool waited = false;
        if (!request && !messagesWaiting) {
            {
                QueueLock lock;
                q.State = Slice::Awake;
            }
            request = WaitForNextCall(end);
            waited = true;
        }
        if (!request)
            break;
        Serve(request);
        // Back to back, calls come every few microseconds: the clock is read only now and then.
        if (!waited && served % 16 != 0)
            continue;
        const int64_t now = Ticks();
        if ((budgetSpent = now > end))
            break;
        if (now > nextMessageCheck) {
            if ((messagesWaiting = MessagesWaiting() || (outermost && Application->Terminated())))
                break;
            nextMessageCheck = now + MicrosecondsToTicks(InputCheckUs);
        }
    }
    // A slice that leaves calls behind, or makes way for input, posts nothing: the posted queue
    // runs empty for a moment, so input, painting and timers get their turn and every
    // ProcessMessages loop returns. The callers' timeout brings the next slice.
    bool post;
    HWND target;
    {
        QueueLock lock;
        --q.Depth;
        q.State = outer;
        if (q.Depth == 0 && (messagesWaiting || budgetSpent))
            q.Yielding = true;
        post = q.Head && q.Depth == 0 && !q.Yielding && !q.Posted;
        if (post)
            q.Posted = true;
        target = q.Target;
    }
    if (post)
        PostWakeUp(target);
}

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended)
{
    EnsureSyncHandler();
    unsigned id = 0;
    FHandle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &id));
    if (!FHandle)
        throw Exception("Thread creation error: " + SysErrorMessage(GetLastError()));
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
    const bool awake = Enqueue(request);
    // A spin pays only while the UI thread is awake in a slice and this thread's last call came
    // back within it; otherwise the call waits the UI thread's wake-up, far longer than a spin.
    const int64_t begin = Ticks();
    if (!(awake && FSpinPays && SpinUntilDone(request, CallerSpinUs))) {
        SleepUntilDone(request);
        FSpinPays = Ticks() - begin < MicrosecondsToTicks(CallerSpinUs);
    }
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
