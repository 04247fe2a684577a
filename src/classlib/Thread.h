// Worker threads with a stop request, free-on-end and a fast synchronous call into the UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <utility>

#include "classlib/Classes.h"

// Posted to the application's hidden window when Synchronize requests wait to be served.
constexpr UINT WM_THREAD_SYNCHRONIZE = WM_APP + 0x200;

using TThreadMethod = std::function<void()>;

// The constructor never starts the thread: a thread created not suspended begins in
// AfterConstruction, which TThread::New calls once the whole object is built. Create threads
// through New (or call AfterConstruction yourself right after construction) on the UI thread.
class TThread : public TObject {
public:
    explicit TThread(bool CreateSuspended);
    // A thread that is still running gets its stop request and is waited for (serving its
    // Synchronize calls meanwhile); never delete a FreeOnTerminate thread from outside.
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    template <class T, class... Args>
    static T* New(Args&&... args)
    {
        T* thread = new T(std::forward<Args>(args)...);
        thread->AfterConstruction();
        return thread;
    }
    void AfterConstruction();

    // Lets a suspended thread begin; does nothing for one that already began.
    void Start();
    void Resume() { Start(); }

    // The stop request: set once, never cleared, read by the thread between units of work.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }

    HANDLE Handle() const { return FHandle; }
    DWORD ThreadID() const { return FThreadID; }
    bool Finished() const { return FFinished.load(); }
    // Waits for the end while serving Synchronize calls (for tests and owners of the thread).
    void WaitFor();
    // What escaped Execute, if anything.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Set before the thread begins: the object deletes itself after DoTerminate.
    bool FreeOnTerminate = false;
    // Runs on the UI thread when the thread ends (through DoTerminate).
    TNotifyEvent OnTerminate;

    // Runs method on the UI thread while the calling thread waits; an exception it raises is
    // raised again in the calling thread. Called from the UI thread it runs directly; from
    // other threads only by this thread itself (it keeps how its own last call went).
    void Synchronize(const TThreadMethod& method);

protected:
    virtual void Execute() = 0;
    // Runs in the thread after Execute (also when Execute was skipped); calls OnTerminate.
    virtual void DoTerminate();

private:
    static unsigned __stdcall ThreadProc(void* self);

    HANDLE FHandle = nullptr;
    DWORD FThreadID = 0;
    bool FCreateSuspended;
    bool FStarted = false;
    std::atomic<bool> FDestroying{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    bool FSpinPays = true; // touched by the thread itself only, in Synchronize
    std::exception_ptr FFatalException;
};

// Serves the Synchronize calls waiting now (the hidden window's handler does it; WaitFor too).
void CheckSynchronize();
// The thread that runs the message loop and every Synchronize call.
DWORD MainThreadID();
