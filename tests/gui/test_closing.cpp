// The end of the program from inside each kind of nested loop: a close that comes from outside
// (as the system or another program sends it) while a menu, a modal form, a message box, a file
// dialog or the folder walk is running must end every loop, end the process and report nothing.
// The end cannot be undone, so each case runs in a process of its own (support/OwnProcess.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "app/Dlg_opt.h"
#include "app/FolderPicker.h"
#include "app/MAin.h"
#include "app/TaskFolder.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/StdCtrls.h"
#include "classlib/Timer.h"
#include "crashreport/CrashReport.h"
#include "queue/ShuttexGrid.h"
#include "support/OwnProcess.h"
#include "support/TestSupport.h"
#include "trayicon/CoolTrayIcon.h"

namespace {
constexpr UINT WM_TRAYNOTIFY = WM_APP + 1;

// As a click on the button does, without the mouse.
void PostClick(HWND dialog, HWND button)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// What a case does on the user-interface thread (it opens the nested loop and returns when that
// loop has ended) and, from a thread of its own, what the outside world does until the loop is
// open (true when it was seen open). Then the close comes.
struct CloseCase {
    std::function<void()> open;
    std::function<bool()> untilOpen;
};

struct Handles {
    HWND main, grid, tray, newTask, newTaskOk, folderTask, folderSource, folderDestination, folderOk;
};

bool InMenuMode(HWND wnd)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(wnd, nullptr);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE))
            return true;
        Sleep(20);
    }
    return false;
}

bool Shown(const char* className, const char* caption) { return WaitForWindow(className, caption) != nullptr; }

bool MenuShown() { return Shown("#32768", nullptr); }

std::map<std::string, CloseCase> Cases(const Handles& h, const std::string& tree)
{
    return {
        {"menu bar",
         {[h] { SendMessageA(h.main, WM_SYSCOMMAND, SC_KEYMENU, 0); },
          [h] {
              // The menu bar's loop, then its first menu dropped down by the arrow key.
              if (!InMenuMode(h.main))
                  return false;
              PostMessageA(h.main, WM_KEYDOWN, VK_DOWN, 0);
              return MenuShown();
          }}},
        // The menu bar's loop with its first title selected, no menu dropped down.
        {"menu bar selected", {[h] { SendMessageA(h.main, WM_SYSCOMMAND, SC_KEYMENU, 0); }, [h] { return InMenuMode(h.main); }}},
        {"grid popup",
         {[h] {
              POINT inGrid{40, 40};
              ClientToScreen(h.grid, &inGrid);
              SendMessageA(h.grid, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h.grid), MAKELPARAM(inGrid.x, inGrid.y));
          },
          MenuShown}},
        {"tray popup", {[h] { SendMessageA(h.tray, WM_TRAYNOTIFY, 0, WM_RBUTTONUP); }, MenuShown}},
        {"modal form", {[] { ShuttexForm->actNew->Execute(); }, [] { return Shown(nullptr, "New task: File"); }}},
        {"message box",
         {[] { ShuttexForm->actNew->Execute(); },
          [h] {
              // OK with empty fields: the dialog refuses them in a message box of its own.
              if (!Shown(nullptr, "New task: File"))
                  return false;
              PostClick(h.newTask, h.newTaskOk);
              return Shown("#32770", nullptr);
          }}},
        {"modal form, a file waiting",
         {[] { ShuttexForm->actNew->Execute(); },
          [h] {
              // A second start's file waits for the open dialog; the end offers it no more.
              if (!Shown(nullptr, "New task: File"))
                  return false;
              std::string path = "C:\\waiting.txt";
              COPYDATASTRUCT record{0, static_cast<DWORD>(path.size()), path.data()};
              SendMessageA(h.main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
              return true;
          }}},
        {"load dialog", {[] { ShuttexForm->actBatchLoad->Execute(); }, [] { return Shown("#32770", "Load batch file"); }}},
        {"save dialog",
         {[] { ShuttexForm->actBatchSaveAs->Execute(); }, [] { return Shown("#32770", "Save batch file"); }}},
        {"folder picker",
         {[] { EXPECT_EQ(PickFolder(ShuttexForm->Handle()), "") << "a picker ended by the end chose nothing"; },
          [] { return Shown("#32770", nullptr); }}},
        {"folder walk",
         {[] { ShuttexForm->actAddFolder->Execute(); },
          [h, tree] {
              if (!Shown(nullptr, "New task: folder"))
                  return false;
              SendMessageA(h.folderSource, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((tree + "\\src").c_str()));
              SendMessageA(h.folderDestination, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((tree + "\\dst").c_str()));
              // The close comes right behind the OK: the walk's first message round serves it.
              PostClick(h.folderTask, h.folderOk);
              return true;
          }}},
    };
}

} // namespace

// One case inside its own process, as the program runs: forms, the message loop, the forms freed.
// Run only by the test below.
TEST(ClosingCase, DISABLED_Run)
{
    const std::string name = OwnProcessCase();
    ASSERT_FALSE(name.empty());
    TempFolder tree;
    ASSERT_TRUE(CreateDirectoryA((tree / "src").c_str(), nullptr));
    for (int i = 0; i < 200; ++i)
        WriteFileBytes(tree / ("src\\f" + std::to_string(i) + ".bin"), "x");

    InstallCrashReport();
    Application->SetTitle("Shuttex");
    Application->CreateForm(ShuttexForm);
    Application->CreateForm(DlgNewTask);
    Application->CreateForm(DlgTaskFolder);
    const Handles h{ShuttexForm->Handle(),
                    ShuttexForm->JobGrid1->Handle(),
                    ShuttexForm->CoolTrayIcon1->Handle(),
                    DlgNewTask->Handle(),
                    DlgNewTask->OKBtn->Handle(),
                    DlgTaskFolder->Handle(),
                    DlgTaskFolder->EditSource->Handle(),
                    DlgTaskFolder->EditDestination->Handle(),
                    DlgTaskFolder->OKBtn->Handle()};
    auto cases = Cases(h, tree.Path());
    ASSERT_EQ(cases.count(name), 1u) << name;
    const CloseCase& closeCase = cases[name];

    int dialogsShownAfterTheEnd = 0;
    DlgNewTask->OnShow = [&](TObject*) { dialogsShownAfterTheEnd += Application->Terminated(); };
    bool openReturned = false;
    TTimer opener(nullptr);
    opener.SetInterval(300);
    opener.SetOnTimer([&](TObject*) {
        opener.SetEnabled(false);
        closeCase.open();
        openReturned = true;
    });
    std::atomic<bool> seenOpen{false};
    std::thread outside([&] {
        seenOpen = closeCase.untilOpen();
        PostMessageA(h.main, WM_CLOSE, 0, 0);
    });
    Application->Run();
    outside.join();

    EXPECT_TRUE(seenOpen) << "the nested loop did not open";
    EXPECT_TRUE(openReturned) << "the nested loop goes on after the end";
    EXPECT_EQ(ShuttexForm->JobGrid1->Items()->Count(), 0) << "nothing is queued after the end began";
    EXPECT_EQ(dialogsShownAfterTheEnd, 0) << "nothing is offered after the end began";
    while (Application->ComponentCount() > 0)
        delete Application->Components(Application->ComponentCount() - 1);
}

TEST(Closing, ACloseFromInsideEveryNestedLoopEndsTheProgramWithoutAReport)
{
    for (const char* name : {"menu bar", "menu bar selected", "grid popup", "tray popup", "modal form",
                             "modal form, a file waiting", "message box", "load dialog", "save dialog", "folder picker",
                             "folder walk"}) {
        SCOPED_TRACE(name);
        TempFolder dir;
        EXPECT_EQ(RunInOwnProcess("ClosingCase.DISABLED_Run", name, dir), 0) << "-1: the process did not end";
        EXPECT_FALSE(FileExists(dir / "bugreport.txt")) << ReadFileBytes(dir / "bugreport.txt");
        EXPECT_TRUE(FileExists(dir / "Batch\\Default.shx")) << "the close saved the batch";
    }
}
