// Copies from a slow share: sixteen workers, then one, with 1 KiB blocks, each against a plain
// copier with as many threads over the same files in the same run. Prints bytes per second and
// process CPU seconds per MB of both, and their ratios; and the same for the plain copier with a
// bare handoff to the main thread after each block, the floor of any synchronous report, and with
// that handoff overlapped with the next read. The share is a folder where every read
// waits (scripts/bench-slowshare mounts one and runs this):
//     bench_copy_slowshare.exe SOURCE_FOLDER SHARE_FOLDER [FILE_MB]
// SOURCE_FOLDER is where the files are made, SHARE_FOLDER the slow view of the same folder.
// The single copy takes a file four times as large: the system counts CPU time in steps of
// 10 ms, and one slow copy of a small file costs only a few of them.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/FileUtils.h"
#include "queue/GridCollection.h"
#include "queue/ShuttexThread.h"

namespace {

const int Block = 1024;
const int Rounds = 3;
const int OneCopyScale = 4;

struct Cost {
    double Seconds = 0;
    double CpuSeconds = 0;
    double UiCpuSeconds = 0; // of the thread that runs the message loop
    bool Ok = false;
};

double Seconds(const FILETIME& kernel, const FILETIME& user)
{
    auto value = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return (value(kernel) + value(user)) / 1e7;
}

double ProcessCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Seconds(kernel, user);
}

double ThreadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return Seconds(kernel, user);
}

template <class Run>
Cost Measure(Run run)
{
    Cost cost;
    double cpu = ProcessCpuSeconds(), uiCpu = ThreadCpuSeconds();
    auto begin = std::chrono::steady_clock::now();
    cost.Ok = run();
    cost.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    cost.CpuSeconds = ProcessCpuSeconds() - cpu;
    cost.UiCpuSeconds = ThreadCpuSeconds() - uiCpu;
    return cost;
}

bool MakeFile(const std::string& path, int64_t bytes, uint32_t seed)
{
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    std::vector<char> chunk(1 << 16);
    for (int64_t done = 0; done < bytes; done += chunk.size()) {
        for (char& c : chunk) {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        DWORD written = 0;
        if (!WriteFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr))
            return false;
    }
    return true;
}

bool SameContent(const std::string& a, const std::string& b)
{
    TFileHandle fa(CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    TFileHandle fb(CreateFileA(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!fa || !fb)
        return false;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    for (;;) {
        DWORD na = 0, nb = 0;
        if (!ReadFile(fa.Get(), ba.data(), 1 << 20, &na, nullptr) || !ReadFile(fb.Get(), bb.data(), 1 << 20, &nb, nullptr))
            return false;
        if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0)
            return false;
        if (na == 0)
            return true;
    }
}

struct PlainJob {
    std::string Source, Destination;
    bool Ok = false;
    // With a handoff: blocks done, and blocks the main thread has taken.
    std::atomic<LONG> Offered{0}, Taken{0};
    std::atomic<bool> Ended{false};
};

// How the copier hands each block to the main thread, if at all.
enum class Handoff { None, Waiting, Overlapped };
Handoff HandoffWay = Handoff::None;
std::atomic<LONG> Offers{0};

// The least a report per block can cost: the thread wakes the main thread and sleeps until it
// has taken the block, with nothing else, as the program's worker does on a slow source.
// Overlapped, it reads the next block before it waits, which the program's worker does not.
LONG Offer(PlainJob& job)
{
    const LONG turn = job.Offered.fetch_add(1) + 1;
    Offers.fetch_add(1);
    WakeByAddressSingle(&Offers);
    return turn;
}

void WaitTaken(PlainJob& job, LONG turn)
{
    for (LONG taken; (taken = job.Taken.load()) != turn;)
        WaitOnAddress(&job.Taken, &taken, sizeof taken, INFINITE);
}

bool CopyBlocks(PlainJob* job)
{
    TFileHandle in(CreateFileA(job->Source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    TFileHandle out(CreateFileA(job->Destination.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in || !out)
        return false;
    std::vector<char> buffer(Block);
    LONG pending = 0; // an overlapped offer not yet waited for
    DWORD n = 0;
    if (!ReadFile(in.Get(), buffer.data(), Block, &n, nullptr))
        return false;
    for (;;) {
        DWORD written = 0;
        if (n && !WriteFile(out.Get(), buffer.data(), n, &written, nullptr))
            return false;
        const bool last = n < static_cast<DWORD>(Block);
        if (HandoffWay == Handoff::Waiting)
            WaitTaken(*job, Offer(*job));
        if (HandoffWay == Handoff::Overlapped) {
            if (pending)
                WaitTaken(*job, pending);
            pending = Offer(*job);
        }
        if (last)
            break;
        if (!ReadFile(in.Get(), buffer.data(), Block, &n, nullptr))
            return false;
    }
    if (pending)
        WaitTaken(*job, pending);
    return true;
}

DWORD WINAPI PlainCopy(void* param)
{
    auto* job = static_cast<PlainJob*>(param);
    job->Ok = CopyBlocks(job);
    job->Ended.store(true);
    Offers.fetch_add(1);
    WakeByAddressSingle(&Offers);
    return 0;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One thread per file, reading and writing the same blocks, reporting nothing (or handing each
// block over).
bool PlainCopier(const Pairs& files)
{
    std::vector<PlainJob> jobs(files.size());
    std::vector<HANDLE> threads;
    for (size_t i = 0; i < files.size(); ++i) {
        jobs[i].Source = files[i].first;
        jobs[i].Destination = files[i].second;
        threads.push_back(CreateThread(nullptr, 0, PlainCopy, &jobs[i], 0, nullptr));
    }
    // With a handoff the main thread takes every offered block until all threads have ended.
    for (bool running = HandoffWay != Handoff::None; running;) {
        LONG seen = Offers.load();
        running = false;
        for (auto& job : jobs) {
            running = running || !job.Ended.load();
            if (job.Taken.load() != job.Offered.load()) {
                job.Taken.store(job.Offered.load());
                WakeByAddressSingle(&job.Taken);
            }
        }
        if (running)
            WaitOnAddress(&Offers, &seen, sizeof seen, 10);
    }
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    bool ok = true;
    for (size_t i = 0; i < files.size(); ++i) {
        CloseHandle(threads[i]);
        ok = ok && jobs[i].Ok;
    }
    return ok;
}

// The program's workers, all started at once (as the scheduler does with MaxTask 16), served by
// the program's own loop.
bool WorkerCopies(const Pairs& files)
{
    TGridCollection tasks;
    std::vector<TGridCollectionItem*> items;
    for (auto& [source, destination] : files)
        items.push_back(tasks.AddItem(source, destination));
    for (auto* item : items)
        item->Start();
    auto running = [&] {
        for (auto* item : items)
            if (item->Thread() || (item->Status != stCompleted && item->Status != stError))
                return true;
        return false;
    };
    while (running())
        Application->HandleMessage();
    for (auto* item : items)
        if (item->Status != stCompleted)
            return false;
    return true;
}

void DeleteDestinations(const Pairs& files)
{
    for (auto& pair : files)
        DeleteFileA(pair.second.c_str());
}

bool AllCopied(const Pairs& files, const std::string& sourceFolder, const std::string& shareFolder)
{
    for (auto& [source, destination] : files)
        if (!SameContent(sourceFolder + source.substr(shareFolder.size()), destination))
            return false;
    return true;
}

void Compare(const char* title, const Pairs& files, const std::string& sourceFolder, const std::string& shareFolder,
             int64_t bytes, int& status)
{
    const int Ways = 4;
    Cost best[Ways];
    const char* names[Ways] = {"plain copier", "workers", "bare handoff", "overlapped"};
    const Handoff handoffs[Ways] = {Handoff::None, Handoff::None, Handoff::Waiting, Handoff::Overlapped};
    for (int round = 0; round < Rounds; ++round)
        for (int way = 0; way < Ways; ++way) {
            DeleteDestinations(files);
            HandoffWay = handoffs[way];
            Cost cost = Measure([&] { return way == 1 ? WorkerCopies(files) : PlainCopier(files); });
            cost.Ok = cost.Ok && AllCopied(files, sourceFolder, shareFolder);
            std::printf("%s, round %d, %-12s: %.2f s, CPU %.2f s, of it UI thread %.2f s\n", title, round + 1, names[way],
                        cost.Seconds, cost.CpuSeconds, cost.UiCpuSeconds);
            if (!cost.Ok) {
                std::printf("%s: %s failed\n", title, names[way]);
                status = 1;
            }
            // The round with the least CPU per byte; its speed goes with it.
            if (cost.Ok && (!best[way].Ok || cost.CpuSeconds < best[way].CpuSeconds))
                best[way] = cost;
        }
    DeleteDestinations(files);
    const double mb = bytes / 1e6;
    double rate[Ways], cpu[Ways];
    for (int way = 0; way < Ways; ++way) {
        rate[way] = best[way].Seconds > 0 ? bytes / best[way].Seconds : 0;
        cpu[way] = best[way].CpuSeconds / mb;
        std::printf("%s, %-12s: %9.0f bytes/s, %.4f CPU s/MB (%.2f s, CPU %.2f s, of it UI thread %.2f s)\n", title,
                    names[way], rate[way], cpu[way], best[way].Seconds, best[way].CpuSeconds, best[way].UiCpuSeconds);
    }
    for (int way = 1; way < Ways; ++way)
        std::printf("%s: %s/plain bytes per second %.2f, CPU per byte %.2f\n", title, names[way],
                    rate[0] > 0 ? rate[way] / rate[0] : 0, cpu[0] > 0 ? cpu[way] / cpu[0] : 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::printf("usage: bench_copy_slowshare SOURCE_FOLDER SHARE_FOLDER [FILE_MB]\n");
        return 2;
    }
    Application->Initialize();
    ResetSettingsToDefaults();
    BlockKB = Block / 1024;
    MaxTask = 16;
    const std::string sourceFolder = argv[1], shareFolder = argv[2];
    const int64_t fileBytes = static_cast<int64_t>((argc > 3 ? std::atof(argv[3]) : 1.0) * (1 << 20));
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "shuttex-bench-slow-" + std::to_string(GetCurrentProcessId());
    ForceDirectories(folder);
    Pairs sixteen;
    for (int i = 0; i < 16; ++i) {
        std::string name = "\\source" + std::to_string(i) + ".bin";
        if (!MakeFile(sourceFolder + name, fileBytes, 777u + i)) {
            std::printf("cannot create %s\n", (sourceFolder + name).c_str());
            return 1;
        }
        sixteen.push_back({shareFolder + name, folder + "\\destination" + std::to_string(i) + ".bin"});
    }
    const std::string single = "\\single.bin";
    if (!MakeFile(sourceFolder + single, OneCopyScale * fileBytes, 4242u)) {
        std::printf("cannot create %s\n", (sourceFolder + single).c_str());
        return 1;
    }
    int status = 0;
    Compare("16 copies", sixteen, sourceFolder, shareFolder, 16 * fileBytes, status);
    Compare(" 1 copy  ", {{shareFolder + single, folder + "\\single.bin"}}, sourceFolder, shareFolder,
            OneCopyScale * fileBytes, status);
    for (int i = 0; i < 16; ++i)
        DeleteFileA((sourceFolder + "\\source" + std::to_string(i) + ".bin").c_str());
    DeleteFileA((sourceFolder + single).c_str());
    RemoveDirectoryA(folder.c_str());
    return status;
}
