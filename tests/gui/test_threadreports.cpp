// Synchronize under load (it shows a message box and a modal form, hence among the window tests):
// many workers at mixed speeds, calls while the UI thread is in a nested loop, and the program's end.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "classlib/Thread.h"
#include "queue/GridCollection.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

namespace {

enum class Pace { Fast, Slow, Pausing };

// Hands its bytes to the UI thread one block per call, as the copy worker does; the UI side
// appends each block and checks that the blocks come once each and in their order.
class TBlockThread : public TThread {
public:
    TBlockThread(std::string bytes, Pace pace) : TThread(true), Source(std::move(bytes)), FPace(pace) {}

    const std::string Source;
    std::string Copy;           // written on the UI thread only
    int Delivered = 0;          // written on the UI thread only
    std::atomic<int> Faults{0}; // a call seen twice, out of order, or off the UI thread

protected:
    void Execute() override
    {
        const size_t block = 1024;
        int sent = 0;
        for (size_t at = 0; at < Source.size(); at += block, ++sent) {
            if (FPace == Pace::Slow)
                Sleep(2);
            else if (FPace == Pace::Pausing && sent % 64 == 63)
                Sleep(150);
            Synchronize([&] {
                if (GetCurrentThreadId() != MainThreadID() || Delivered != sent)
                    ++Faults;
                Copy.append(Source, at, block);
                ++Delivered;
            });
        }
    }

private:
    Pace FPace;
};

bool AllFinished(const std::vector<std::unique_ptr<TBlockThread>>& threads)
{
    for (auto& t : threads)
        if (!t->Finished())
            return false;
    return true;
}

TEST(ThreadReports, ManyWorkersAtMixedSpeedsEachBlockDeliveredOnceInOrder)
{
    ResetSettingsToDefaults();
    BlockKB = 1;
    TempFolder dir;
    // Real copy workers at full speed beside the others.
    TGridCollection tasks;
    std::vector<TGridCollectionItem*> copies;
    for (int i = 0; i < 4; ++i) {
        std::string name = "source" + std::to_string(i) + ".bin";
        WriteFileBytes(dir / name, PatternBytes(3 << 20, 40 + i));
        copies.push_back(tasks.AddItem(dir / name, dir / ("copy\\" + name)));
    }
    std::vector<std::unique_ptr<TBlockThread>> threads;
    const Pace paces[] = {Pace::Fast, Pace::Slow, Pace::Pausing};
    for (int i = 0; i < 12; ++i) {
        Pace pace = paces[i % 3];
        size_t size = pace == Pace::Fast ? 2000 * 1024 + 300 : 300 * 1024 + 7;
        threads.push_back(std::make_unique<TBlockThread>(PatternBytes(size, 100 + i), pace));
    }
    for (auto* copy : copies)
        copy->Start();
    for (auto& t : threads)
        t->Start();

    ASSERT_TRUE(PumpUntil(
        [&] {
            for (auto* copy : copies)
                if (copy->Thread())
                    return false;
            return AllFinished(threads);
        },
        std::chrono::seconds(120)));
    for (size_t i = 0; i < threads.size(); ++i) {
        SCOPED_TRACE(i);
        const TBlockThread& t = *threads[i];
        EXPECT_EQ(t.Faults.load(), 0);
        EXPECT_EQ(t.Delivered, static_cast<int>((t.Source.size() + 1023) / 1024));
        EXPECT_TRUE(t.Copy == t.Source);
        EXPECT_FALSE(t.FatalException());
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copies[i]->Status, stCompleted);
        EXPECT_TRUE(ReadFileBytes(copies[i]->Destination) == ReadFileBytes(copies[i]->Source));
    }
}

// Counts on the UI thread; an optional call comes before the counted ones and one after them.
class TCallingThread : public TThread {
public:
    TCallingThread(int calls, TThreadMethod first = nullptr, TThreadMethod last = nullptr)
        : TThread(true), FCalls(calls), FFirst(std::move(first)), FLast(std::move(last)) {}
    int Served = 0;    // written on the UI thread only
    DWORD PauseMs = 0; // before each counted call, as a copy from a slow share waits for its reads

protected:
    void Execute() override
    {
        if (FFirst)
            Synchronize(FFirst);
        for (int i = 0; i < FCalls; ++i) {
            if (PauseMs)
                Sleep(PauseMs);
            Synchronize([this] { ++Served; });
        }
        if (FLast)
            Synchronize(FLast);
    }

private:
    int FCalls;
    TThreadMethod FFirst, FLast;
};

// Nobody waits for a dispatch of the outermost loop to return, so its slice runs as long as the
// calls come and nothing else waits: a new slice every 100 ms would cost a posted message and a
// look at the queue each time, which is most of what a slow copy costs the UI thread.
TEST(ThreadReports, TheOutermostLoopServesAStreamOfSlowCallsInFewDispatches)
{
    TCallingThread caller(1000);
    caller.PauseMs = 2; // two seconds and more
    caller.Start();
    int dispatches = 0;
    while (!caller.Finished()) {
        Application->HandleMessage();
        ++dispatches;
    }
    EXPECT_EQ(caller.Served, 1000);
    // A slice per 100 ms would be more than 20; a gap longer than the slice's wait (a loaded
    // machine) may end one now and then.
    EXPECT_LT(dispatches, 15);
}

const char* const LoopCaption = "Calls in a nested loop";

DialogAnswer PressOk()
{
    DialogAnswer answer;
    answer.Caption = LoopCaption;
    answer.ButtonId = IDOK;
    return answer;
}

// Opens a message box or a modal form while `others` make their calls; the loop closes once
// they are done (or after a time limit, should their calls not be served in it). Gives how
// many of their calls were served when it closed.
int OpenLoopWhileOthersCall(bool modalForm, int calls)
{
    TForm form(nullptr, "TNestedLoopTest");
    form.SetCaption(LoopCaption);
    form.SetBounds(50, 50, 300, 120);
    std::unique_ptr<TCallingThread> others;
    if (modalForm) {
        // Their last call ends the modal loop.
        others = std::make_unique<TCallingThread>(calls, nullptr, [&] { form.SetModalResult(mrOk); });
        others->Start();
        DialogAnswer never;
        never.Caption = "never shown";
        DialogAnswerer rescue(never, std::chrono::seconds(60));
        form.ShowModal();
    } else {
        others = std::make_unique<TCallingThread>(calls);
        others->Start();
        std::thread closer([&] {
            for (int waited = 0; !others->Finished() && waited < 60000; waited += 5)
                Sleep(5);
            DialogAnswerer answer(PressOk());
            answer.WaitAnswered();
        });
        MessageBoxA(nullptr, "waiting", LoopCaption, MB_OK);
        closer.join();
    }
    int served = others->Served;
    others->WaitFor();
    return served;
}

TEST(ThreadReports, CallsArriveWhileTheUIThreadIsInANestedLoop)
{
    const int calls = 3000;
    struct Case {
        const char* name;
        bool modalForm;
        bool insideACall; // the loop is opened by a served call of another worker
    };
    for (const Case& c : {Case{"message box", false, false}, Case{"message box in a call", false, true},
                          Case{"modal form in a call", true, true}}) {
        SCOPED_TRACE(c.name);
        int served = -1;
        if (!c.insideACall) {
            served = OpenLoopWhileOthersCall(c.modalForm, calls);
        } else {
            TCallingThread opener(10, [&] { served = OpenLoopWhileOthersCall(c.modalForm, calls); });
            opener.Start();
            ASSERT_TRUE(PumpUntil([&] { return opener.Finished(); }, std::chrono::seconds(90)));
            EXPECT_EQ(opener.Served, 10);
        }
        EXPECT_EQ(served, calls);
    }
}

// Calls until stopped, which nobody does here: at the end of the program it is waiting.
class TEndlessThread : public TThread {
public:
    TEndlessThread() : TThread(true) { FreeOnTerminate = true; }
    std::atomic<int> Calls{0};

protected:
    void Execute() override
    {
        while (!Terminated())
            Synchronize([this] { ++Calls; });
    }
};

// Run in a process of its own by the test below: leaves with workers waiting for their calls,
// copy workers among them, and the task list freed under them, as the program's end does.
TEST(ThreadReportsChild, DISABLED_EndsWhileWorkersWait)
{
    ResetSettingsToDefaults();
    BlockKB = 1;
    TempFolder dir;
    auto* tasks = new TGridCollection;
    for (int i = 0; i < 3; ++i) {
        std::string name = "source" + std::to_string(i) + ".bin";
        WriteFileBytes(dir / name, PatternBytes(8 << 20, i));
        tasks->AddItem(dir / name, dir / ("copy\\" + name))->Start();
    }
    std::vector<TEndlessThread*> threads;
    for (int i = 0; i < 8; ++i) {
        threads.push_back(TThread::New<TEndlessThread>());
        threads.back()->Start();
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (auto* t : threads)
            if (t->Calls.load() < 100)
                return false;
        return true;
    }));
    delete tasks;
    PumpFor(std::chrono::milliseconds(50));
}

TEST(ThreadReports, TheProgramEndsWhileWorkersWait)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self +
                       "\" --gtest_filter=ThreadReportsChild.DISABLED_EndsWhileWorkersWait --gtest_also_run_disabled_tests";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    bool ended = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
    DWORD code = 1;
    if (ended)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 0u);
}

} // namespace
