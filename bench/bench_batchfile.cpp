// Saves and loads a batch of 100,000 tasks, each beside a plain write and read of the same
// bytes in the same run. Prints the best of several rounds and the ratio to the plain I/O.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/BatchFile.h"
#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/SysUtils.h"
#include "queue/JobGrid.h"

namespace {
// Fills a grid with tasks, saves it once untimed to get the reference bytes, then times save,
// plain write, load and plain read in that order. The order matters: the load reads the batch file
// left by the last save, and the plain read needs the file that the plain write created. The list
// work is timed by itself as well, so that it can be taken off the load time.
constexpr int Tasks = 100000;
constexpr int Rounds = 9;

// Keeps the shortest round, since other work on the machine can only make a round longer. The
// start value of 1e9 seconds gives way to the first real time.
double BestSeconds(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < Rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void PlainWrite(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string PlainRead(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The string gets the full file size up front, so a single ReadFile can fill it.
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    return bytes;
}
}

int main()
{
    Application->Initialize();
    ResetSettingsToDefaults();
    // Set after the reset to defaults, which could otherwise overwrite it.
    AutoErase = false;

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "shuttex_bench_" + IntToStr(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string batch = folder + "\\bench.shx";
    std::string plain = folder + "\\plain.txt";

    std::vector<std::pair<std::string, std::string>> paths;
    for (int i = 0; i < Tasks; ++i) {
        std::string n = IntToStr(i);
        // The task number is in both the folder and the file name, so no two destinations are
        // equal. AddTask can leave a task out, and a repeated path would make the list shorter
        // than Tasks.
        paths.emplace_back("\\\\server\\share\\projects\\2026\\folder" + n + "\\file" + n + ".dat",
                           "C:\\Downloads\\projects\\2026\\folder" + n + "\\file" + n + ".dat");
    }
    TComponent owner(nullptr);
    TJobGrid* grid = MakeOwned<TJobGrid>(&owner);
    // What a load does to the list without any file: pause, clear, add, set the status.
    auto listWork = [&] {
        TGridCollection& items = *grid->Items();
        for (int i = 0; i < items.Count(); ++i)
            items.GetItem(i)->Pause();
        items.Clear();
        for (int i = 0; i < Tasks; ++i) {
            grid->AddTask(paths[i].first, paths[i].second);
            // Cycles through the numbers 0 to 4, so task 7 gets 2. Index i is the task just added,
            // because the list was cleared first and every destination is new.
            items.GetItem(i)->Status = static_cast<tStatus>(i % 5);
        }
    };
    listWork();

    WriteBatchFile(*grid->Items(), batch);
    const std::string bytes = PlainRead(batch);

    double save = BestSeconds([&] { WriteBatchFile(*grid->Items(), batch); });
    double plainWrite = BestSeconds([&] { PlainWrite(plain, bytes); });
    // Each round loads over a full list, so pausing and clearing the old tasks is part of the
    // time.
    double load = BestSeconds([&] { ReadBatchFile(*grid, batch); });
    double plainRead = BestSeconds([&] { PlainRead(plain); });
    double list = BestSeconds(listWork);
    bool same = grid->Items()->Count() == Tasks;

    std::printf("batch of %d tasks, %.1f MB\n", Tasks, bytes.size() / 1e6);
    std::printf("save %.1f ms, plain write %.1f ms: ratio %.2f\n", save * 1e3, plainWrite * 1e3, save / plainWrite);
    std::printf("load %.1f ms, plain read  %.1f ms: ratio %.2f\n", load * 1e3, plainRead * 1e3, load / plainRead);
    std::printf("  of which the list (pause, clear, AddTask, status; no file) %.1f ms\n", list * 1e3);
    // With a load of 50 ms and list work of 40 ms, 10 ms are left for reading and parsing the
    // file.
    std::printf("  the file's part of the load %.1f ms: ratio %.2f\n", (load - list) * 1e3, (load - list) / plainRead);
    std::printf("loaded back %s\n", same ? "all tasks" : "a different count");

    DeleteFileA(batch.c_str());
    DeleteFileA(plain.c_str());
    // Comes after both deletes, because RemoveDirectoryA removes only an empty folder.
    RemoveDirectoryA(folder.c_str());
    return same ? 0 : 1;
}
