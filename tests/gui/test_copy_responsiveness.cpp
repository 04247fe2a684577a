// The window answers its user while copies run at full speed with 1 KiB blocks: key presses and
// clicks that come through the input queue, a repaint and the scheduler's tick are each served
// within a tenth of a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/FileUtils.h"
#include "classlib/Forms.h"
#include "queue/JobGrid.h"
#include "queue/ShuttexThread.h"
#include "support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
const auto Served = std::chrono::milliseconds(100);

// A large source that reads fast: a file of holes.
void MakeSparseSource(const std::string& path, int64_t bytes)
{
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER size;
    size.QuadPart = bytes;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
}

// When each awaited message reached its handler in the message loop.
struct Arrivals {
    std::mutex Lock;
    std::vector<Clock::time_point> Keys, Clicks, Paints, Ticks;
    size_t Count(std::vector<Clock::time_point>& list)
    {
        std::lock_guard<std::mutex> hold(Lock);
        return list.size();
    }
};

bool IsTimerWindow(HWND wnd)
{
    char name[64] = {};
    GetClassNameA(wnd, name, sizeof name);
    return std::string(name) == "TTimerWindow";
}

void SendKey(WORD key)
{
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

void SendClick(POINT at)
{
    INPUT input[3] = {};
    for (INPUT& i : input)
        i.type = INPUT_MOUSE;
    input[0].mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input[0].mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
}

// Longest time from each event (sent at `sent`) to its arrival, the first arrival after it.
std::chrono::milliseconds LongestWait(const std::vector<Clock::time_point>& sent, std::vector<Clock::time_point> arrived)
{
    std::chrono::milliseconds longest{0};
    for (auto s : sent) {
        auto it = std::lower_bound(arrived.begin(), arrived.end(), s);
        auto wait = it == arrived.end() ? std::chrono::milliseconds(100000)
                                        : std::chrono::duration_cast<std::chrono::milliseconds>(*it - s);
        longest = std::max(longest, wait);
    }
    return longest;
}

TEST(CopyResponsiveness, KeysClicksPaintAndTicksAreServedWhileCopiesRunAtFullSpeed)
{
    ResetSettingsToDefaults();
    BlockKB = 1;
    AutoStart = false; // the scheduler ticks, and starts nothing of its own
    TempFolder dir;
    TForm form(nullptr, "TCopyResponsivenessTest");
    form.SetCaption("Shuttex");
    form.SetBounds(40, 40, 700, 240);
    auto* grid = new TJobGrid(&form); // the form frees it
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 680, 200);
    grid->Show();
    for (int i = 0; i < 3; ++i) {
        std::string name = "source" + std::to_string(i) + ".bin";
        MakeSparseSource(dir / name, 1ll << 30);
        grid->AddTask(dir / name, dir / ("copy\\" + name));
    }
    form.Show();
    SetForegroundWindow(form.Handle());
    grid->SetFocus();
    PumpFor(std::chrono::milliseconds(300));

    Arrivals arrivals;
    int filter = Application->AddMessageFilter([&](MSG& msg) {
        std::vector<Clock::time_point>* list = nullptr;
        if (msg.message == WM_KEYDOWN && (msg.wParam == VK_DOWN || msg.wParam == VK_UP))
            list = &arrivals.Keys;
        else if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) && msg.hwnd == grid->Handle())
            list = &arrivals.Clicks;
        else if (msg.message == WM_PAINT && msg.hwnd == grid->Handle())
            list = &arrivals.Paints;
        else if (msg.message == WM_TIMER && IsTimerWindow(msg.hwnd))
            list = &arrivals.Ticks;
        if (list) {
            std::lock_guard<std::mutex> hold(arrivals.Lock);
            list->push_back(Clock::now());
        }
        return false;
    });
    TGridCollection* tasks = grid->Items();
    for (int i = 0; i < tasks->Count(); ++i)
        tasks->GetItem(i)->Start();

    // The user, from a thread of its own; the UI thread runs the program's own loop meanwhile.
    std::vector<Clock::time_point> keys, clicks, paints;
    RECT cell;
    GetWindowRect(grid->Handle(), &cell);
    POINT inGrid{cell.left + 100, cell.top + 30};
    std::atomic<bool> userDone{false};
    std::thread user([&] {
        Sleep(1000); // copies under way
        for (int i = 0; i < 6; ++i) {
            keys.push_back(Clock::now());
            SendKey(i % 2 ? VK_UP : VK_DOWN);
            Sleep(150);
        }
        for (int i = 0; i < 4; ++i) {
            clicks.push_back(Clock::now());
            SendClick(inGrid);
            Sleep(150);
        }
        for (int i = 0; i < 4; ++i) {
            paints.push_back(Clock::now());
            InvalidateRect(grid->Handle(), nullptr, FALSE);
            Sleep(150);
        }
        Sleep(300);
        userDone = true;
        PostMessageA(form.Handle(), WM_NULL, 0, 0); // the loop looks at userDone once more
    });
    while (!userDone)
        Application->HandleMessage();
    user.join();
    Application->RemoveMessageFilter(filter);

    int running = 0;
    for (int i = 0; i < tasks->Count(); ++i)
        running += tasks->GetItem(i)->Status == stStarted && tasks->GetItem(i)->Thread();
    EXPECT_EQ(running, 3) << "the copies ended before the user was done: nothing was measured";
    EXPECT_LE(LongestWait(keys, arrivals.Keys).count(), Served.count());
    EXPECT_LE(LongestWait(clicks, arrivals.Clicks).count(), Served.count());
    EXPECT_LE(LongestWait(paints, arrivals.Paints).count(), Served.count());
    // The scheduler ticks once a second: no tick comes more than the limit late.
    ASSERT_GE(arrivals.Ticks.size(), 2u);
    for (size_t i = 1; i < arrivals.Ticks.size(); ++i)
        EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(arrivals.Ticks[i] - arrivals.Ticks[i - 1]).count(),
                  1000 + Served.count());

    for (int i = 0; i < tasks->Count(); ++i)
        tasks->GetItem(i)->Pause();
    ASSERT_TRUE(PumpUntil([&] { return TShuttexThread::Running() == 0; }, std::chrono::seconds(30)));
    form.Hide();
}

} // namespace
