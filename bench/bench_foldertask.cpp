// New task: Folder over a generated tree of 20,000 files in 500 folders: the time from OK to the
// last task queued against a bare FindFirstFile/FindNextFile walk of the same tree, and the
// longest gap between two ticks of a 1000 ms timer while the command runs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Dlg_opt.h"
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
// Builds the tree, times bare walks over it, then runs the real command through the program's own
// forms. Executing the action blocks in a modal dialog, so a timer callback fills it in and clicks
// OK, and a posted message marks the moment the walk begins to serve messages. The callbacks leave
// their times in ok, walking and ticks, from which the durations and the longest gap are worked
// out once the action returns. The exit code is 0 when one task was queued for each file.
constexpr int Folders = 500;
constexpr int FilesPerFolder = 40;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string TempRoot()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "shuttex-bench-foldertask-" + std::to_string(GetCurrentProcessId());
}

void MakeTree(const std::string& root)
{
    CreateDirectoryA(root.c_str(), nullptr);
    for (int f = 0; f < Folders; ++f) {
        // Counting from 1000 keeps all names the same length, here d1000 to d1499.
        std::string folder = root + "\\d" + std::to_string(1000 + f);
        CreateDirectoryA(folder.c_str(), nullptr);
        for (int i = 0; i < FilesPerFolder; ++i) {
            std::string file = folder + "\\file" + std::to_string(1000 + i) + ".bin";
            HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        }
    }
}

// The reference: the same searches, the names collected, nothing else.
void BareWalk(const std::string& path, std::vector<std::string>& names)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders are listed as well as files, with a closing backslash to tell them apart.
            // The generated tree therefore gives 20,000 + 500 = 20,500 entries; the root itself is
            // not counted.
            names.push_back(path + "\\" + name + "\\");
            BareWalk(path + "\\" + name, names);
        } else {
            names.push_back(path + "\\" + name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

double BareWalkSeconds(const std::string& root, size_t& entries)
{
    std::vector<std::string> names;
    auto start = Clock::now();
    BareWalk(root, names);
    // Taken before the list of names is destroyed, so freeing it is not part of the walk's time.
    double s = Seconds(Clock::now() - start);
    entries = names.size();
    return s;
}
} // namespace

int main()
{
    Application->Initialize();
    std::string root = TempRoot();
    std::string source = root + "\\src";
    std::string destination = root + "\\dst";
    // The root has to exist before MakeTree runs, because CreateDirectoryA makes only the last
    // level of a path.
    CreateDirectoryA(root.c_str(), nullptr);
    MakeTree(source);

    size_t entries = 0;
    BareWalkSeconds(source, entries); // warms the cache
    // The first of three timed walks; the shortest becomes the reference.
    double bare = BareWalkSeconds(source, entries);
    for (int run = 0; run < 2; ++run)
        bare = std::min(bare, BareWalkSeconds(source, entries));

    Application->CreateForm(ShuttexForm);
    Application->CreateForm(DlgNewTask);
    Application->CreateForm(DlgTaskFolder);
    ResetSettingsToDefaults();
    AutoStart = false; // tasks are queued paused: the run measures intake only
    ShuttexForm->Show();
    Application->ProcessMessages();

    std::vector<Clock::time_point> ticks;
    TTimer ticker(nullptr);
    ticker.SetInterval(1000);
    ticker.SetOnTimer([&](TObject*) { ticks.push_back(Clock::now()); });

    // Posted as OK is clicked, served at the walk's first round of messages: the dialog is gone.
    constexpr UINT WalkProbe = WM_APP + 0x2B8;
    // The zero time point stands for "not reached yet", here and in ok below.
    Clock::time_point walking{};
    Application->SetMessageHandler(WalkProbe, [&](WPARAM, LPARAM) -> LRESULT {
        walking = Clock::now();
        // Drops the ticks that came while the dialog was closing, so the gaps are counted from the
        // start of the walk.
        ticks.clear();
        return 0;
    });
    Clock::time_point ok{};
    TTimer answer(nullptr);
    // Looks for the dialog every 20 ms. The delay does not enter the result, because the clock is
    // read just before the click.
    answer.SetInterval(20);
    answer.SetOnTimer([&](TObject*) {
        // Waits until the dialog is modal. Once ok is set, later ticks return here too, so the
        // button is not clicked a second time while the dialog closes.
        if (!DlgTaskFolder->Modal() || ok != Clock::time_point{})
            return;
        DlgTaskFolder->EditSource->SetText(source);
        DlgTaskFolder->EditDestination->SetText(destination);
        DlgTaskFolder->EditRename->SetText("");
        DlgTaskFolder->chkCopyEmptyDir->SetChecked(false);
        ticks.clear();
        ok = Clock::now();
        DlgTaskFolder->OKBtn->Click();
        PostMessageA(Application->Handle(), WalkProbe, 0, 0);
    });
    ShuttexForm->actAddFolder->Execute();
    Clock::time_point done = Clock::now();
    // Both timers stop before their results are used, so no later message can add a tick or answer
    // a dialog.
    answer.SetEnabled(false);
    ticker.SetEnabled(false);
    int queued = ShuttexForm->JobGrid1->Items()->Count();

    // The start and the end of the walk count as marks beside the ticks. With ticks at 1.0 s and
    // 2.1 s and the end at 2.5 s, the gaps are 1.0, 1.1 and 0.4 s, and 1.1 is reported. Without a
    // single tick, the whole walk is the gap.
    std::vector<Clock::time_point> marks = {walking};
    marks.insert(marks.end(), ticks.begin(), ticks.end());
    marks.push_back(done);
    double longestGap = 0;
    for (size_t i = 1; i < marks.size(); ++i)
        longestGap = std::max(longestGap, Seconds(marks[i] - marks[i - 1]));

    double command = Seconds(done - ok);
    double walk = Seconds(done - walking);
    std::printf("tree: %d files in %d folders (%zu entries)\n", Folders * FilesPerFolder, Folders, entries);
    std::printf("bare FindFirstFile/FindNextFile walk: %.3f s\n", bare);
    std::printf("folder task, OK to last task queued: %.3f s (%d tasks), of which the walk and the queueing "
                "%.3f s (the rest is the dialog closing)\n",
                command, queued, walk);
    std::printf("ratio of walk and queueing to the bare walk: %.2f (target at most 3)\n", walk / bare);
    std::printf("timer ticks during the walk: %zu, longest gap: %.3f s (target at most 1.5)\n", ticks.size(),
                longestGap);

    while (Application->ComponentCount() > 0)
        delete Application->Components(Application->ComponentCount() - 1);
    RemoveTree(root);
    return queued == Folders * FilesPerFolder ? 0 : 1;
}
