// TThread: Synchronize from real worker threads, stop requests, free on end, modal loops.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "classlib/Application.h"
#include "classlib/Thread.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

namespace {

DialogAnswer Answer(const std::string& caption, int button)
{
    DialogAnswer answer;
    answer.Caption = caption;
    answer.ButtonId = button;
    return answer;
}

// Counts on the UI thread through Synchronize and checks after each call that it ran there
// and that the call had finished before Synchronize returned.
class TCountingThread : public TThread {
public:
    TCountingThread(int calls, int& counter, std::atomic<bool>* freed = nullptr)
        : TThread(true), FCalls(calls), FCounter(counter), FFreed(freed) {}
    ~TCountingThread() override
    {
        if (FFreed)
            FFreed->store(true);
    }
    std::atomic<int> Mismatches{0};
    std::atomic<int> Done{0};

protected:
    void Execute() override
    {
        for (int i = 0; i < FCalls; ++i) {
            int seen = -1;
            Synchronize([&] {
                if (GetCurrentThreadId() == MainThreadID())
                    seen = ++FCounter;
            });
            if (seen <= 0)
                ++Mismatches;
            ++Done;
        }
    }

private:
    int FCalls;
    int& FCounter;
    std::atomic<bool>* FFreed;
};

TEST(Thread, SynchronizeRunsOnTheUIThreadWhileTheCallerWaits)
{
    // One caller, and several at once that share the queue.
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        const int calls = 5000;
        int counter = 0;
        std::vector<std::unique_ptr<TCountingThread>> workers;
        for (int i = 0; i < threads; ++i) {
            workers.push_back(std::make_unique<TCountingThread>(calls, counter));
            workers.back()->Start();
        }
        ASSERT_TRUE(PumpUntil([&] {
            for (auto& w : workers)
                if (!w->Finished())
                    return false;
            return true;
        }));
        EXPECT_EQ(counter, threads * calls);
        for (auto& w : workers) {
            EXPECT_EQ(w->Mismatches.load(), 0);
            EXPECT_FALSE(w->FatalException());
        }
    }
}

TEST(Thread, FreeOnTerminateDeletesTheObjectAfterOnTerminate)
{
    int counter = 0;
    std::atomic<bool> freed{false};
    bool terminatedOnUIThread = false;
    auto* thread = TThread::New<TCountingThread>(10, counter, &freed);
    thread->FreeOnTerminate = true;
    thread->OnTerminate = [&](TObject*) { terminatedOnUIThread = GetCurrentThreadId() == MainThreadID(); };
    thread->Start();
    ASSERT_TRUE(PumpUntil([&] { return freed.load(); }));
    EXPECT_EQ(counter, 10);
    EXPECT_TRUE(terminatedOnUIThread);
}

TEST(Thread, StopRequestBeforeTheThreadBeginsSkipsExecute)
{
    int counter = 0;
    bool terminated = false;
    TCountingThread thread(10, counter);
    thread.OnTerminate = [&](TObject*) { terminated = true; };
    thread.Terminate();
    thread.Start();
    thread.Start(); // a second Start of a begun thread does nothing
    thread.WaitFor();
    EXPECT_EQ(thread.Done.load(), 0);
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(terminated);
}

class TThrowingThread : public TThread {
public:
    TThrowingThread() : TThread(false) {}
    std::atomic<bool> Caught{false};

protected:
    void Execute() override
    {
        try {
            Synchronize([] { throw std::runtime_error("from the UI thread"); });
        } catch (const std::runtime_error& e) {
            Caught = std::string(e.what()) == "from the UI thread";
        }
        Synchronize([] { throw std::logic_error("escapes"); });
    }
};

TEST(Thread, ExceptionsOfSynchronizedCallsReachTheCaller)
{
    std::unique_ptr<TThrowingThread> thread(TThread::New<TThrowingThread>());
    thread->WaitFor();
    EXPECT_TRUE(thread->Caught.load());
    ASSERT_TRUE(thread->FatalException());
    EXPECT_THROW(std::rethrow_exception(thread->FatalException()), std::logic_error);
}

// Loops on synchronized calls until stopped: WaitFor has to serve them, or it never returns.
class TLoopingThread : public TThread {
public:
    TLoopingThread() : TThread(false) {}
    std::atomic<int> Calls{0};

protected:
    void Execute() override
    {
        while (!Terminated())
            Synchronize([this] { ++Calls; });
    }
};

TEST(Thread, WaitForServesTheCallsOfTheThreadItWaitsFor)
{
    std::unique_ptr<TLoopingThread> thread(TThread::New<TLoopingThread>());
    ASSERT_TRUE(PumpUntil([&] { return thread->Calls.load() > 100; }));
    thread->Terminate();
    thread->WaitFor();
    EXPECT_TRUE(thread->Finished());
}

// A worker makes its calls while the UI thread sits in a message box, then answers the box.
class TBoxThread : public TThread {
public:
    TBoxThread(int& counter) : TThread(false), FCounter(counter) {}

protected:
    void Execute() override
    {
        for (int i = 0; i < 2000; ++i)
            Synchronize([this] { ++FCounter; });
        DialogAnswerer answer(Answer("Synchronize in a modal loop", IDOK));
        answer.WaitAnswered();
    }

private:
    int& FCounter;
};

TEST(Thread, CallsAreServedInsideModalLoops)
{
    int counter = 0;
    std::unique_ptr<TBoxThread> thread(TThread::New<TBoxThread>(counter));
    // Should the calls not be served, this closes the box after its time limit.
    DialogAnswerer rescue(Answer("never shown", IDOK), std::chrono::seconds(30));
    MessageBoxA(nullptr, "waiting", "Synchronize in a modal loop", MB_OK);
    EXPECT_EQ(counter, 2000);
    thread->WaitFor();
}

} // namespace
