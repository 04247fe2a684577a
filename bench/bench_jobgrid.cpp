// Task grid at scale: 100,000 tasks added through AddTask against a reference that scans the
// list for duplicates, one scheduler tick over them, and one painted screen.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "queue/ShuttexGrid.h"
#include "trayicon/CoolTrayIcon.h"

namespace {
constexpr int Tasks = 100000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counting from 1000000 keeps the number at seven digits for every task (file1000000 to
// file1099999), so all paths have equal length, and as no destination repeats, no add is turned
// away as a duplicate.
std::string Destination(int i) { return "C:\\bench\\out\\file" + std::to_string(1000000 + i) + ".bin"; }
std::string Source(int i) { return "\\\\server\\share\\in\\file" + std::to_string(1000000 + i) + ".bin"; }

// What AddTask does, with the duplicate test as a walk over the list.
void ScanningAddTask(TJobGrid& grid, const std::string& source, const std::string& destination)
{
    TGridCollection& items = *grid.Items();
    // With no duplicate among the inputs the walk runs to the end each time: with i tasks listed
    // it compares i strings, about 5 billion comparisons over the 100,000 adds.
    for (int i = 0; i < items.Count(); ++i)
        if (items[i]->Destination == destination)
            return;
    items.AddItem(source, destination);
    // The grid has one row more than there are tasks: 3 tasks give 4 rows.
    grid.SetRowCount(items.Count() + 1);
    grid.Invalidate();
}

struct Window {
    TForm form{nullptr, "TBenchJobGrid"};
    TJobGrid* grid = new TJobGrid(&form); // the form frees it
    Window()
    {
        form.SetBounds(0, 0, 1000, 700);
        grid->SetParent(&form);
        grid->Show();
        form.Show();
        // Handles the messages that showing the form has queued, so that they do not fall into a
        // timed stretch.
        Application->ProcessMessages();
    }
};
} // namespace

int main()
{
    Application->Initialize();
    ResetSettingsToDefaults();
    AutoStart = false; // tasks are created paused: the tick walks them all but starts none

    Window fast;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Tasks; ++i)
        fast.grid->AddTask(Source(i), Destination(i));
    double addTime = Seconds(start);
    std::printf("AddTask x %d: %.3f s (%d tasks, %d rows)\n", Tasks, addTime, fast.grid->Items()->Count(),
                fast.grid->RowCount());

    // Declared outside the block so that the time outlives the reference window, which is gone
    // before the tick and the paint are measured.
    double scanTime;
    {
        Window reference;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < Tasks; ++i)
            ScanningAddTask(*reference.grid, Source(i), Destination(i));
        scanTime = Seconds(start);
        reference.form.Hide();
    }
    std::printf("scanning reference x %d: %.3f s\n", Tasks, scanTime);
    std::printf("ratio reference / AddTask: %.1f (target at least 50)\n", scanTime / addTime);

    TImageList icons(nullptr);
    icons.AddIconResource("WAITING");
    icons.AddIconResource("STARTED");
    TCoolTrayIcon tray(nullptr);
    tray.SetIconVisible(false);
    tray.SetIconList(&icons);
    fast.grid->CoolTrayIcon1 = &tray;
    // Turned on only now that the tasks exist as paused: set before the adds, it would change the
    // state they are created in.
    AutoStart = true;
    AutoErase = true;
    const int ticks = 10;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i)
        fast.grid->TimerTick(nullptr);
    double tickTime = Seconds(start) / ticks;
    // With a period of 1 s, the seconds per tick are also the fraction of it: 50 ms prints as
    // 0.0500. The target is printed, not enforced.
    std::printf("tick over %d tasks: %.2f ms = %.4f of its 1 s period (target under 0.1)\n", Tasks,
                tickTime * 1000, tickTime / 1.0);

    RECT client;
    GetClientRect(fast.grid->Handle(), &client);
    TMemoryBitmap screen(client.right, client.bottom);
    const int paints = 20;
    start = std::chrono::steady_clock::now();
    // SendMessageA returns after the grid has handled the message, so each paint falls wholly
    // inside the timed loop.
    for (int i = 0; i < paints; ++i)
        SendMessageA(fast.grid->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(screen.DC()), PRF_CLIENT);
    double paintTime = Seconds(start) / paints;
    std::printf("paint one screen (%ld x %ld, %d rows visible): %.2f ms = %.4f of the 1 s period\n", client.right,
                client.bottom, fast.grid->VisibleRowCount() + 1, paintTime * 1000, paintTime);
    fast.form.Hide();
    return 0;
}
