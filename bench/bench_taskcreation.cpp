// The pieces of a batch load of 100,000 tasks, each timed alone (best of several rounds), to
// show where a load spends its time: the heap, the task, the destination index, the grid with
// and without a window.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/BatchFile.h"
#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "queue/JobGrid.h"

namespace {
constexpr int Tasks = 100000;
constexpr int Rounds = 7;

double Now()
{
    // Queried once, on the first call: the counter's frequency does not change while the system
    // runs.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    // Both sides become double before the division, which keeps the fraction: 25,000,000 counts at
    // 10,000,000 a second give 2.5, not 2. The zero point is arbitrary, so only differences
    // between two calls mean anything.
    return double(t.QuadPart) / double(frequency.QuadPart);
}

// Best time of `run` over the rounds; `reset` runs untimed before each round.
double Best(const std::function<void()>& run, const std::function<void()>& reset = [] {})
{
    // Larger than any real round, so the first one replaces it. The minimum is kept because other
    // work on the machine can only add time to a round.
    double best = 1e9;
    for (int i = 0; i < Rounds; ++i) {
        reset();
        double start = Now();
        run();
        best = std::min(best, Now() - start);
    }
    return best;
}

void Print(const char* what, double seconds)
{
    // The last column divides by the number of tasks, not by operations: 0.05 s prints as 50 ms
    // and 500 ns/task, and for the malloc row that covers three blocks.
    std::printf("%-58s %8.2f ms %7.1f ns/task\n", what, seconds * 1e3, seconds * 1e9 / Tasks);
}

void Clear(TJobGrid& grid)
{
    TGridCollection& items = *grid.Items();
    // Each task is paused before the list lets go of it, the same order that ReadBatchFile keeps.
    for (int i = 0; i < items.Count(); ++i)
        items.GetItem(i)->Pause();
    items.Clear();
}

void Fill(TJobGrid& grid, const std::vector<std::pair<std::string, std::string>>& paths)
{
    for (const auto& [source, destination] : paths)
        grid.AddTask(source, destination);
}

void MeasureGrid(const char* title, TJobGrid& grid, const std::vector<std::pair<std::string, std::string>>& paths,
                 const std::string& batch)
{
    std::printf("-- %s\n", title);
    Print("AddTask into an empty list", Best([&] { Fill(grid, paths); }, [&] { Clear(grid); }));
    // The step above leaves the list full, so the first Fill here finds every destination already
    // listed and adds nothing; later rounds refill the list that the run emptied.
    Print("pause and clear a full list", Best([&] { Clear(grid); }, [&] { Fill(grid, paths); }));
    Print("AddTask into an empty list inside BeginUpdate", Best([&] {
              // Destroyed at the end of the lambda, so the work of closing the update is part of
              // the measured time.
              TJobGridUpdate update(grid);
              Fill(grid, paths);
          }, [&] { Clear(grid); }));
    Print("SetRowCount and Invalidate once per task", Best([&] {
              for (int i = 0; i < Tasks; ++i) {
                  // The row count AddTask's list would have after task i: i + 1 tasks and one row
                  // more. The last round ends at 100,001, which fits the full list left by the
                  // step before.
                  grid.SetRowCount(i + 2);
                  grid.Invalidate();
              }
          }));
    // No reset is needed, since each load empties the list and fills it again from the file. The
    // file must exist by now; main writes it before the first call.
    Print("ReadBatchFile over a full list", Best([&] { ReadBatchFile(grid, batch); }));
    Print("WriteBatchFile", Best([&] { WriteBatchFile(*grid.Items(), batch); }));
}
}

int main()
{
    Application->Initialize();
    ResetSettingsToDefaults();
    AutoErase = false;

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // GetTempPathA ends its result with a backslash, so the name is added directly; the process id
    // keeps two runs at once apart.
    std::string folder = std::string(temp) + "shuttex_bench_tc_" + IntToStr(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string batch = folder + "\\bench.shx";

    // Built ahead of all measurements, so that making the path strings is not counted in any of
    // them.
    std::vector<std::pair<std::string, std::string>> paths;
    for (int i = 0; i < Tasks; ++i) {
        std::string n = IntToStr(i);
        paths.emplace_back("\\\\server\\share\\projects\\2026\\folder" + n + "\\file" + n + ".dat",
                           "C:\\Downloads\\projects\\2026\\folder" + n + "\\file" + n + ".dat");
    }

    std::printf("-- the heap and strings\n");
    // The vector starts with null pointers, which free ignores, so the reset before the first
    // round is harmless. The last round's blocks are freed after the measurement.
    std::vector<void*> blocks(3 * Tasks);
    Print("malloc 3 blocks of 60 bytes", Best([&] {
              for (void*& b : blocks)
                  b = std::malloc(60);
          }, [&] {
              for (void* b : blocks)
                  std::free(b);
          }));
    for (void* b : blocks)
        std::free(b);
    std::vector<std::string> copies;
    // Room for all 200,000 strings, and clear keeps the capacity, so no round pays for growing the
    // vector.
    copies.reserve(2 * Tasks);
    Print("copy both paths into new strings", Best([&] {
              for (const auto& [source, destination] : paths) {
                  copies.push_back(source);
                  copies.push_back(destination);
              }
          }, [&] { copies.clear(); }));
    copies.clear();

    std::printf("-- tasks in a collection without a grid\n");
    TGridCollection bare;
    Print("AddItem", Best([&] {
              for (const auto& [source, destination] : paths)
                  bare.AddItem(source, destination);
          }, [&] { bare.Clear(); }));
    Print("Clear", Best([&] { bare.Clear(); }, [&] {
              for (const auto& [source, destination] : paths)
                  bare.AddItem(source, destination);
          }));
    // The last timed Clear left the collection empty; the lookups below need it full.
    for (const auto& [source, destination] : paths)
        bare.AddItem(source, destination);
    int found = 0;
    Print("HasDestination of every listed destination", Best([&] {
              for (const auto& p : paths)
                  found += bare.HasDestination(p.second);
          }));
    Print("HasDestination of as many unlisted ones", Best([&] {
              for (const auto& p : paths)
                  found += bare.HasDestination(p.first);
          }));
    // Each hit adds 1: seven rounds over 100,000 listed destinations give 700,000, and the source
    // paths looked up afterwards match no destination and add 0.
    if (found != Rounds * Tasks)
        std::printf("the index lost a task\n");
    bare.Clear();

    {
        TComponent owner(nullptr);
        TJobGrid* grid = MakeOwned<TJobGrid>(&owner);
        Fill(*grid, paths);
        WriteBatchFile(*grid->Items(), batch);
        MeasureGrid("grid without a window", *grid, paths, batch);
    }
    {
        TForm form(nullptr, "TBenchTaskCreation");
        TJobGrid* grid = new TJobGrid(&form); // the form frees it
        form.SetBounds(0, 0, 1000, 700);
        grid->SetParent(&form);
        grid->Show();
        form.Show();
        Application->ProcessMessages();
        MeasureGrid("grid in a shown window", *grid, paths, batch);
        Clear(*grid);
        form.Hide();
    }

    // The file goes first, because RemoveDirectoryA removes only an empty folder.
    DeleteFileA(batch.c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
