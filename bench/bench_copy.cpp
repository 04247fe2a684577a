// Copy throughput of the worker against CopyFileA and a plain ReadFile/WriteFile loop with the
// same block size, all on one 256 MiB file in the page cache, measured in the same run. Then
// what the check before a resume of a 64 MiB prefix costs against the copy of the rest, and,
// while three copies run with 1 KiB blocks, how long key presses wait for their handler and how
// late timer ticks come.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/FileUtils.h"
#include "classlib/Forms.h"
#include "classlib/Timer.h"
#include "queue/GridCollection.h"
#include "queue/ShuttexThread.h"

namespace {

// Creates one source file and copies it in three ways for each of three block sizes, printing the
// best speed of each way. A copy that fails returns false, which Seconds turns into -1, BestOf
// leaves out and MBs shows as 0. The worker is driven through the message loop on the main thread,
// while the other two ways are plain blocking calls.
const int64_t FileBytes = 256ll << 20;
const int Rounds = 5;

// The -1 for a failed run cannot be mistaken for a duration, which is zero or more.
double Seconds(const std::function<bool()>& run)
{
    auto begin = std::chrono::steady_clock::now();
    if (!run())
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

bool MakeSource(const std::string& path)
{
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    // FileBytes is a multiple of this 1 MiB chunk, so 256 full writes give exactly the wanted
    // size.
    std::vector<char> chunk(1 << 20);
    uint32_t x = 12345;
    for (int64_t done = 0; done < FileBytes; done += chunk.size()) {
        for (char& c : chunk) {
            // A linear congruential step; the unsigned product wraps modulo 2^32. The fixed seed
            // gives the same bytes in every run, and the top byte is taken because the low bits of
            // such a generator repeat after short periods.
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        DWORD written = 0;
        if (!WriteFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr))
            return false;
    }
    return true;
}

bool PlainLoop(const std::string& source, const std::string& destination, DWORD block)
{
    TFileHandle in(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    TFileHandle out(CreateFileA(destination.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in || !out)
        return false;
    std::vector<char> buffer(block);
    for (;;) {
        DWORD n = 0, written = 0;
        if (!ReadFile(in.Get(), buffer.data(), block, &n, nullptr))
            return false;
        if (n && !WriteFile(out.Get(), buffer.data(), n, &written, nullptr))
            return false;
        // A short read means the end of the file. With 1000 KiB blocks, 262 full blocks leave
        // 147,456 bytes, which are written before returning. With 64 KiB blocks the file divides
        // evenly, so a last read of 0 bytes ends the loop and the write is skipped.
        if (n < block)
            return true;
    }
}

bool WorkerCopy(const std::string& source, const std::string& destination, int blockKB)
{
    // In KiB, where PlainLoop takes bytes. It is set before the task starts so that the copy runs
    // with this block size.
    BlockKB = blockKB;
    TGridCollection tasks;
    TGridCollectionItem* task = tasks.AddItem(source, destination);
    task->Start();
    // The program's own loop: wait for a message, dispatch it.
    while (task->Status != stCompleted && task->Status != stError)
        Application->HandleMessage();
    // The final status can show before the task has let go of its thread. The loop goes on
    // dispatching until the thread is gone, because returning destroys the collection and the task
    // in it. This wait is part of the measured time.
    while (task->Thread())
        Application->HandleMessage();
    return task->Status == stCompleted;
}

// Best time of each way over several rounds; the ways take turns within a round, so a spell
// of load on the machine hits them alike.
std::vector<double> BestOf(const std::vector<std::function<bool()>>& ways, const std::string& destination)
{
    // A negative entry marks a way that has not succeeded yet, so the first good time replaces it
    // whatever its length.
    std::vector<double> best(ways.size(), -1);
    for (int round = 0; round < Rounds; ++round)
        for (size_t i = 0; i < ways.size(); ++i) {
            // Each copy has to create its destination instead of overwriting the last one. The
            // delete stays outside Seconds and is not timed.
            DeleteFileA(destination.c_str());
            double s = Seconds(ways[i]);
            if (s > 0 && (best[i] < 0 || s < best[i]))
                best[i] = s;
        }
    DeleteFileA(destination.c_str());
    return best;
}

// Decimal megabytes: the file is 268.4 MB, so a copy in 0.5 s gives about 537 MB/s.
double MBs(double seconds) { return seconds > 0 ? FileBytes / 1e6 / seconds : 0; }

// Reads `bytes` bytes of the file from its start, writing them to `destination` unless that is empty.
bool ReadPrefix(const std::string& source, int64_t bytes, const std::string& destination = "")
{
    TFileHandle in(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    TFileHandle out;
    if (!destination.empty())
        out = TFileHandle(CreateFileA(destination.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in || (!destination.empty() && !out))
        return false;
    std::vector<char> buffer(1 << 20);
    for (int64_t done = 0; done < bytes;) {
        DWORD n = 0, written = 0;
        DWORD want = static_cast<DWORD>(std::min<int64_t>(bytes - done, buffer.size()));
        if (!ReadFile(in.Get(), buffer.data(), want, &n, nullptr) || n == 0)
            return false;
        if (out && !WriteFile(out.Get(), buffer.data(), n, &written, nullptr))
            return false;
        done += n;
    }
    return true;
}

// A destination that holds the first 64 MiB of the source, resumed with 1000 KiB blocks (the
// fastest copy, so the check weighs most). The check is a run on a 64 MiB source whose
// destination is complete: it reads what the check reads and copies nothing; a run on a
// complete file of one byte shows what any run costs besides. Both are set against the resume
// run (the check and the copy of the other 192 MiB), and so is what reading the whole prefix of
// both files again would cost.
bool ResumeCost(const std::string& source, const std::string& folder)
{
    const int64_t prefix = 64ll << 20;
    const std::string head = folder + "\\head.bin", headCopy = folder + "\\head-copy.bin",
                      resumed = folder + "\\resumed.bin", byte = folder + "\\byte.bin",
                      byteCopy = folder + "\\byte-copy.bin";
    if (!ReadPrefix(source, prefix, head) || !ReadPrefix(source, prefix, headCopy) || !ReadPrefix(source, 1, byte) ||
        !ReadPrefix(source, 1, byteCopy))
        return false;
    double check = -1, anyRun = -1, resume = -1, wholePrefix = -1;
    auto keepBest = [](double& best, double s) {
        if (s > 0 && (best < 0 || s < best))
            best = s;
    };
    for (int round = 0; round < Rounds; ++round) {
        keepBest(check, Seconds([&] { return WorkerCopy(head, headCopy, 1000); }));
        keepBest(anyRun, Seconds([&] { return WorkerCopy(byte, byteCopy, 1000); }));
        if (!ReadPrefix(source, prefix, resumed))
            return false;
        keepBest(resume, Seconds([&] { return WorkerCopy(source, resumed, 1000); }));
        keepBest(wholePrefix, Seconds([&] { return ReadPrefix(head, prefix) && ReadPrefix(headCopy, prefix); }));
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const bool ok = GetFileAttributesExA(resumed.c_str(), GetFileExInfoStandard, &data) &&
                    (int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow) == FileBytes;
    for (const std::string& name : {head, headCopy, resumed, byte, byteCopy})
        DeleteFileA(name.c_str());
    auto ofRun = [&](double seconds) { return resume > 0 ? seconds / resume : 0; };
    std::printf("resume of a 64 MiB prefix, 1000 KiB blocks: resume run (check, then copy of the other 192 MiB) "
                "%.1f ms; a run that only checks %.2f ms = %.4f of it (any run, a complete 1-byte file: %.2f ms = "
                "%.4f); reading the whole prefix of both files again would be %.1f ms = %.3f\n",
                resume * 1000, check * 1000, ofRun(check), anyRun * 1000, ofRun(anyRun), wholePrefix * 1000,
                ofRun(wholePrefix));
    return ok && check > 0 && resume > 0;
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Three copies with 1 KiB blocks; meanwhile a user presses a key every 100 ms (through the input
// queue) and a timer ticks every 100 ms. Prints the longest wait of a key for its handler and the
// longest lateness of a tick.
bool Responsiveness(const std::string& source, const std::string& folder)
{
    BlockKB = 1;
    TForm form(nullptr, "TBenchResponsiveness");
    form.SetBounds(10, 10, 300, 200);
    form.Show();
    SetForegroundWindow(form.Handle());
    SetFocus(form.Handle());
    std::atomic<int64_t> keySent{0};
    double longestKey = 0, longestTick = 0;
    int keys = 0, ticks = 0;
    int filter = Application->AddMessageFilter([&](MSG& msg) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_F9) {
            longestKey = std::max(longestKey, Milliseconds(Clock::now().time_since_epoch()) -
                                                  keySent.load() / 1000.0);
            ++keys;
        }
        return false;
    });
    TTimer timer(nullptr);
    timer.SetInterval(100);
    Clock::time_point lastTick = Clock::now();
    timer.SetOnTimer([&](TObject*) {
        auto now = Clock::now();
        longestTick = std::max(longestTick, Milliseconds(now - lastTick) - 100);
        lastTick = now;
        ++ticks;
    });
    timer.SetEnabled(true);

    TGridCollection tasks;
    std::vector<TGridCollectionItem*> copies;
    for (int i = 0; i < 3; ++i)
        copies.push_back(tasks.AddItem(source, folder + "\\responsive" + std::to_string(i) + ".bin"));
    for (auto* copy : copies)
        copy->Start();
    auto running = [&] {
        for (auto* copy : copies)
            if (copy->Thread())
                return true;
        return false;
    };
    std::atomic<bool> stop{false};
    std::thread user([&] {
        while (!stop) {
            Sleep(100);
            keySent = static_cast<int64_t>(Milliseconds(Clock::now().time_since_epoch()) * 1000);
            INPUT input[2] = {};
            input[0].type = input[1].type = INPUT_KEYBOARD;
            input[0].ki.wVk = input[1].ki.wVk = VK_F9;
            input[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(2, input, sizeof(INPUT));
        }
    });
    auto begin = Clock::now();
    lastTick = begin;
    while (running())
        Application->HandleMessage();
    double seconds = Milliseconds(Clock::now() - begin) / 1000;
    stop = true;
    user.join();
    timer.SetEnabled(false);
    Application->RemoveMessageFilter(filter);
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        ok = ok && copies[i]->Status == stCompleted;
        DeleteFileA((folder + "\\responsive" + std::to_string(i) + ".bin").c_str());
    }
    std::printf("3 copies with 1 KiB blocks, %.1f s (%.1f MB/s in all): %d key presses, longest wait %.1f ms; "
                "%d ticks of 100 ms, longest lateness %.1f ms\n",
                seconds, 3 * FileBytes / 1e6 / seconds, keys, longestKey, ticks, longestTick);
    form.Hide();
    return ok && keys > 0 && ticks > 0;
}

} // namespace

int main()
{
    Application->Initialize();
    ResetSettingsToDefaults();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "shuttex-bench-" + std::to_string(GetCurrentProcessId());
    ForceDirectories(folder);
    std::string source = folder + "\\source.bin";
    std::string destination = folder + "\\destination.bin";
    if (!MakeSource(source)) {
        std::printf("cannot create %s\n", source.c_str());
        return 1;
    }
    // Warm the page cache and the file system once.
    PlainLoop(source, destination, 1 << 20);
    DeleteFileA(destination.c_str());

    int status = 0;
    for (int kb : {1, 64, 1000}) {
        std::vector<double> best = BestOf(
            {[&] { return CopyFileA(source.c_str(), destination.c_str(), FALSE) != 0; },
             [&] { return PlainLoop(source, destination, kb * 1024); },
             [&] { return WorkerCopy(source, destination, kb); }},
            destination);
        double copyFile = MBs(best[0]), plain = MBs(best[1]), worker = MBs(best[2]);
        std::printf("block %4d KiB: CopyFileA %7.1f MB/s, plain loop %7.1f MB/s, worker %7.1f MB/s, "
                    "worker/plain %.2f, worker/CopyFileA %.2f\n",
                    kb, copyFile, plain, worker, plain > 0 ? worker / plain : 0, copyFile > 0 ? worker / copyFile : 0);
        if (worker <= 0)
            status = 1;
    }
    if (!ResumeCost(source, folder))
        status = 1;
    if (!Responsiveness(source, folder))
        status = 1;
    DeleteFileA(source.c_str());
    RemoveDirectoryA(folder.c_str());
    return status;
}
