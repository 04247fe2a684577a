// The commands and steps that walk the whole task list, each timed over 300,000 tasks and over
// 30,000 in the same run of the real main window: a command linear in the list gives a ratio of
// about 10, a quadratic one about 100. No destination file exists, so nothing asks a question.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/BatchFile.h"
#include "app/EraseTask.h"
#include "app/MAin.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Timer.h"
#include "queue/ShuttexGrid.h"

namespace {
constexpr int Small = 30000;
constexpr int Large = 300000;
constexpr double Target = 15;
using Clock = std::chrono::steady_clock;

std::string TempFile(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "shuttex-bench-wholelist-" + std::to_string(GetCurrentProcessId()) + name;
}

TGridCollection& Items() { return *ShuttexForm->JobGrid1->Items(); }

// n tasks, none of whose destinations exists; status(i) gives each its status.
void Fill(int n, const std::function<tStatus(int)>& status, const char* tag = "out")
{
    Items().Clear();
    TJobGridUpdate update(*ShuttexForm->JobGrid1);
    for (int i = 0; i < n; ++i) {
        std::string number = std::to_string(1000000 + i);
        ShuttexForm->JobGrid1->AddTask("\\\\server\\share\\in\\file" + number + ".bin",
                                       "C:\\shuttex-bench-missing\\" + std::string(tag) + "\\file" + number + ".bin");
        Items()[i]->Status = status(i);
    }
}

tStatus Paused(int) { return stPaused; }
tStatus EveryOtherCompleted(int i) { return i % 2 ? stCompleted : stPaused; }

struct Step {
    const char* name;
    std::function<void(int n)> prepare;
    std::function<void()> run;
};

double TimeOf(const Step& step, int n)
{
    step.prepare(n);
    auto start = Clock::now();
    step.run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

int main()
{
    Application->Initialize();
    Application->CreateForm(ShuttexForm);
    Application->CreateForm(DlgEraseTask);
    ResetSettingsToDefaults();
    AutoStart = false;
    AutoErase = false;
    ShuttexForm->Timer1->SetEnabled(false);
    ShuttexForm->Show();
    Application->ProcessMessages();

    const std::string batch = TempFile(".shx");
    TShuttexForm& form = *ShuttexForm;
    const std::vector<Step> steps = {
        {"Start all", [](int n) { Fill(n, Paused); }, [&] { form.actStartAll->Execute(); }},
        {"Pause all", [](int n) { Fill(n, [](int) { return stWaiting; }); }, [&] { form.actPauseAll->Execute(); }},
        {"Delete all", [](int n) { Fill(n, EveryOtherCompleted); }, [&] { form.actEraseAll->Execute(); }},
        {"Delete completed tasks", [](int n) { Fill(n, EveryOtherCompleted); },
         [&] { form.actEraseCompleted->Execute(); }},
        {"tick with AutoErase", [](int n) { Fill(n, EveryOtherCompleted); },
         [&] {
             AutoErase = true;
             AutoStart = true; // nothing is waiting: the retry and start walks run, nothing starts
             form.JobGrid1->TimerTick(nullptr);
             AutoErase = false;
             AutoStart = false;
         }},
        {"Update handlers (queue empty)", [](int n) { Fill(n, Paused); }, [&] { form.ActionList1->UpdateActions(); }},
        {"New batch", [](int n) { Fill(n, Paused); }, [&] { form.actBatchNew->Execute(); }},
        {"load over a full list",
         [&](int n) {
             Fill(n, Paused, "saved");
             WriteBatchFile(Items(), batch);
             Fill(n, Paused);
         },
         [&] { form.LoadBatch(batch); }},
    };

    std::printf("%-32s %10s %10s %7s\n", "command", "30,000", "300,000", "ratio");
    bool allWithin = true;
    for (int round = 0; round < 2; ++round) {
        for (const Step& step : steps) {
            double small = TimeOf(step, Small);
            double large = TimeOf(step, Large);
            double ratio = large / std::max(small, 1e-6);
            allWithin = allWithin && ratio <= Target;
            std::printf("%-32s %8.1f ms %8.1f ms %7.1f\n", step.name, small * 1000, large * 1000, ratio);
        }
        std::printf("(round %d; target: ratio at most %.0f for every command)\n", round + 1, Target);
    }
    Items().Clear();
    DeleteFileA(batch.c_str());
    while (Application->ComponentCount() > 0)
        delete Application->Components(Application->ComponentCount() - 1);
    return allWithin ? 0 : 1;
}
