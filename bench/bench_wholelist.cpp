// The commands and steps that walk the whole task list, each timed over 300,000 tasks and over
// 30,000 in the same run of the real main window: a command linear in the list gives a ratio of
// about 10, a quadratic one about 100. No destination file exists, so nothing asks a question.
// The folder task queues a tree of a hundredth of the list's size onto the full list, timed from
// its walk's first round of messages (the dialog closing before it costs seconds under Wine).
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
#include "app/TaskFolder.h"
#include "settings/defaults.h"
#include "classlib/FileUtils.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/StdCtrls.h"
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

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs a command; its time in seconds.
double Timed(const std::function<void()>& command)
{
    auto start = Clock::now();
    command();
    return Seconds(Clock::now() - start);
}

struct Step {
    const char* name;
    std::function<void(int n)> prepare;
    std::function<double()> run;
};

// Pushes the list out of the processor's caches: the 30,000 tasks just prepared would sit in
// them and the 300,000 not, which for a walk of a millisecond weighs more than its length.
void EvictCaches()
{
    static std::vector<char> junk(96 << 20);
    for (size_t i = 0; i < junk.size(); i += 64)
        junk[i] = static_cast<char>(junk[i] + 1);
}

// The best of a few runs, each on a list prepared afresh: a command of a millisecond is at the
// mercy of the machine's other work otherwise.
double TimeOf(const Step& step, int n)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        step.prepare(n);
        EvictCaches();
        best = std::min(best, step.run());
    }
    return best;
}

// A tree of `files` empty files, a hundred to a folder, made once.
std::string Tree(const std::string& root, int files)
{
    std::string tree = root + "\\t" + std::to_string(files);
    if (GetFileAttributesA(tree.c_str()) != INVALID_FILE_ATTRIBUTES)
        return tree;
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(tree.c_str(), nullptr);
    for (int i = 0; i < files; ++i) {
        std::string folder = tree + "\\d" + std::to_string(1000 + i / 100);
        if (i % 100 == 0)
            CreateDirectoryA(folder.c_str(), nullptr);
        std::string file = folder + "\\file" + std::to_string(1000 + i % 100) + ".bin";
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    return tree;
}

// New task: Folder with the dialog answered; the time from the walk's first round of messages
// to the last task queued.
double FolderTask(const std::string& source, const std::string& destination)
{
    constexpr UINT WalkProbe = WM_APP + 0x2B9;
    Clock::time_point walking{};
    Application->SetMessageHandler(WalkProbe, [&](WPARAM, LPARAM) -> LRESULT {
        if (walking == Clock::time_point{})
            walking = Clock::now();
        return 0;
    });
    bool answered = false;
    TTimer answer(nullptr);
    answer.SetInterval(20);
    answer.SetOnTimer([&](TObject*) {
        if (!DlgTaskFolder->Modal() || answered)
            return;
        answered = true;
        DlgTaskFolder->EditSource->SetText(source);
        DlgTaskFolder->EditDestination->SetText(destination);
        DlgTaskFolder->EditRename->SetText("");
        DlgTaskFolder->chkCopyEmptyDir->SetChecked(false);
        DlgTaskFolder->OKBtn->Click();
        PostMessageA(Application->Handle(), WalkProbe, 0, 0);
    });
    ShuttexForm->actAddFolder->Execute();
    Clock::time_point done = Clock::now();
    return walking == Clock::time_point{} ? 0 : Seconds(done - walking);
}
} // namespace

int main()
{
    Application->Initialize();
    Application->CreateForm(ShuttexForm);
    Application->CreateForm(DlgEraseTask);
    Application->CreateForm(DlgTaskFolder);
    ResetSettingsToDefaults();
    AutoStart = false;
    AutoErase = false;
    ShuttexForm->Timer1->SetEnabled(false);
    ShuttexForm->Show();
    Application->ProcessMessages();

    const std::string batch = TempFile(".shx");
    const std::string trees = TempFile("-trees");
    Tree(trees, Small / 100);
    Tree(trees, Large / 100);
    TShuttexForm& form = *ShuttexForm;
    int treeFiles = 0;
    const std::vector<Step> steps = {
        {"Start all", [](int n) { Fill(n, Paused); }, [&] { return Timed([&] { form.actStartAll->Execute(); }); }},
        {"Pause all", [](int n) { Fill(n, [](int) { return stWaiting; }); },
         [&] { return Timed([&] { form.actPauseAll->Execute(); }); }},
        {"Delete all", [](int n) { Fill(n, EveryOtherCompleted); },
         [&] { return Timed([&] { form.actEraseAll->Execute(); }); }},
        {"Delete completed tasks", [](int n) { Fill(n, EveryOtherCompleted); },
         [&] { return Timed([&] { form.actEraseCompleted->Execute(); }); }},
        {"tick with AutoErase", [](int n) { Fill(n, EveryOtherCompleted); },
         [&] {
             AutoErase = true;
             AutoStart = true; // nothing is waiting: the retry and start walks run, nothing starts
             double s = Timed([&] { form.JobGrid1->TimerTick(nullptr); });
             AutoErase = false;
             AutoStart = false;
             return s;
         }},
        {"Update handlers (queue empty)", [](int n) { Fill(n, Paused); },
         [&] { return Timed([&] { form.ActionList1->UpdateActions(); }); }},
        {"New batch", [](int n) { Fill(n, Paused); }, [&] { return Timed([&] { form.actBatchNew->Execute(); }); }},
        {"load over a full list",
         [&](int n) {
             Fill(n, Paused, "saved");
             WriteBatchFile(Items(), batch);
             Fill(n, Paused);
         },
         [&] { return Timed([&] { form.LoadBatch(batch); }); }},
        {"folder task onto a full list",
         [&](int n) {
             Fill(n, Paused);
             treeFiles = n / 100;
         },
         [&] {
             int before = Items().Count();
             double s = FolderTask(Tree(trees, treeFiles), trees + "\\copy");
             if (Items().Count() != before + treeFiles)
                 std::printf("folder task queued %d of %d files\n", Items().Count() - before, treeFiles);
             return s;
         }},
    };

    std::printf("%-32s %10s %10s %7s\n", "command", "30,000", "300,000", "ratio");
    // A walk of a fraction of a millisecond can come out slow once by chance; a command worse
    // than linear is over the target in every round. So each command is judged by its best round.
    std::vector<double> bestRatio(steps.size(), 1e300);
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            double small = TimeOf(step, Small);
            double large = TimeOf(step, Large);
            double ratio = large / std::max(small, 1e-6);
            bestRatio[i] = std::min(bestRatio[i], ratio);
            std::printf("%-32s %8.1f ms %8.1f ms %7.1f\n", step.name, small * 1000, large * 1000, ratio);
        }
        std::printf("(round %d; target: ratio at most %.0f for every command)\n", round + 1, Target);
    }
    bool allWithin = true;
    for (size_t i = 0; i < steps.size(); ++i) {
        allWithin = allWithin && bestRatio[i] <= Target;
        std::printf("%-32s best ratio %5.1f\n", steps[i].name, bestRatio[i]);
    }
    Items().Clear();
    DeleteFileA(batch.c_str());
    RemoveTree(trees);
    while (Application->ComponentCount() > 0)
        delete Application->Components(Application->ComponentCount() - 1);
    return allWithin ? 0 : 1;
}
