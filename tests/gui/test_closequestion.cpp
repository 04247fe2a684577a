// A close request that comes while the close question of an unnamed batch, or the save dialog
// it leads to, is open: every way one reaches the window (a posted WM_CLOSE, the system Close of
// the task bar, Exit in the tray menu) and the autosave coming due meanwhile must leave that one
// dialog open and in front, and the program ends once, after the answer. Each case runs in a
// process of its own (support/OwnProcess.h), since the end cannot be undone.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/MAin.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Timer.h"
#include "crashreport/CrashReport.h"
#include "support/DialogAnswer.h"
#include "support/OwnProcess.h"
#include "support/RealInput.h"
#include "support/TestSupport.h"
#include "trayicon/CoolTrayIcon.h"

namespace {
constexpr UINT WM_TRAYNOTIFY = WM_APP + 1;
// Posted to the application window behind a request: once it is served, so is the request.
constexpr UINT WM_SERVED = WM_APP + 40;
const char Question[] = "Do you want to save the list of files?";

BOOL CALLBACK CollectDialog(HWND wnd, LPARAM data)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    char cls[16] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    if (pid == GetCurrentProcessId() && IsWindowVisible(wnd) && lstrcmpA(cls, "#32770") == 0)
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(wnd);
    return TRUE;
}

// Message boxes and common dialogs of this process on the screen, topmost first.
std::vector<HWND> VisibleDialogs()
{
    std::vector<HWND> dialogs;
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

HWND WaitForQuestion()
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        for (HWND wnd : VisibleDialogs())
            if (StaticTextsOf(wnd) == Question)
                return wnd;
        Sleep(20);
    }
    return nullptr;
}

// A click of the mouse on the dialog's button; false when it has no such button.
bool ClickButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    if (!button || !IsWindowVisible(button))
        return false;
    RECT r;
    GetClientRect(button, &r);
    ClickAtFromOutside(button, r.right / 2, r.bottom / 2);
    return true;
}

// What the user does after the close question opened, until the dialog in question is open:
// the question itself, or the save dialog after Yes.
HWND OpenSaveDialog(HWND question)
{
    ClickButton(question, IDYES);
    return WaitForWindow("#32770", "Save batch file");
}

struct Handles {
    HWND main, tray, application;
};

struct QuestionCase {
    bool throughSaveDialog; // the request comes while the save dialog after Yes is open
    // The second close request, from outside; returns once the program has served it.
    std::function<void(const Handles&, const std::atomic<bool>& served, const std::atomic<int>& ticks)> request;
};

void AwaitServed(const Handles& h, const std::atomic<bool>& served)
{
    PostMessageA(h.application, WM_SERVED, 0, 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!served && std::chrono::steady_clock::now() < until)
        Sleep(10);
}

void PostAndAwait(const Handles& h, const std::atomic<bool>& served, UINT msg, WPARAM wParam)
{
    PostMessageA(h.main, msg, wParam, 0);
    AwaitServed(h, served);
}

std::map<std::string, QuestionCase> Cases()
{
    return {
        {"posted close",
         {false, [](const Handles& h, auto& served, auto&) { PostAndAwait(h, served, WM_CLOSE, 0); }}},
        {"system close",
         {false, [](const Handles& h, auto& served, auto&) { PostAndAwait(h, served, WM_SYSCOMMAND, SC_CLOSE); }}},
        {"tray menu exit",
         {false,
          [](const Handles& h, auto& served, auto&) {
              // As the shell reports a right click on the icon; Exit is the menu's last item.
              PostMessageA(h.tray, WM_TRAYNOTIFY, 0, WM_RBUTTONUP);
              if (!WaitForWindow("#32768", nullptr))
                  return;
              PressKeyFromOutside(VK_UP);
              PressKeyFromOutside(VK_RETURN);
              AwaitServed(h, served);
          }}},
        {"autosave due",
         {false,
          [](const Handles&, auto&, const std::atomic<int>& ticks) {
              auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              while (ticks < 3 && std::chrono::steady_clock::now() < until)
                  Sleep(10);
          }}},
        {"posted close at the save dialog",
         {true, [](const Handles& h, auto& served, auto&) { PostAndAwait(h, served, WM_CLOSE, 0); }}},
    };
}
} // namespace

// One case inside its own process, as the program runs. Run only by the test below.
TEST(CloseQuestionCase, DISABLED_Run)
{
    const std::string name = OwnProcessCase();
    auto cases = Cases();
    ASSERT_EQ(cases.count(name), 1u) << name;
    const QuestionCase& questionCase = cases[name];

    InstallCrashReport();
    Application->SetTitle("Shuttex");
    Application->CreateForm(ShuttexForm);
    ShuttexForm->actBatchNew->Execute(); // an unnamed batch: the close asks
    const Handles h{ShuttexForm->Handle(), ShuttexForm->CoolTrayIcon1->Handle(), Application->Handle()};

    std::atomic<bool> served{false};
    Application->SetMessageHandler(WM_SERVED, [&](WPARAM, LPARAM) {
        served = true;
        return LRESULT(0);
    });
    std::atomic<int> ticks{0};
    ShuttexForm->Timer1->SetOnTimer([&](TObject* Sender) {
        ++ticks;
        ShuttexForm->actBatchSaveExecute(Sender);
    });
    std::atomic<int> closesBegun{0};
    TCloseEvent formClose = ShuttexForm->OnClose;
    ShuttexForm->OnClose = [&](TObject* Sender, TCloseAction& Action) {
        ++closesBegun;
        if (name == "autosave due") {
            // Due every 200 ms from now on: the ticks come while the question is open.
            ShuttexForm->Timer1->SetInterval(200);
            ShuttexForm->Timer1->SetEnabled(true);
        }
        formClose(Sender, Action);
    };

    bool dialogSeen = false, inFront = false;
    size_t dialogsOpen = 0;
    int closesBeforeAnswer = 0;
    std::thread outside([&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!IsWindowVisible(h.main) && std::chrono::steady_clock::now() < until)
            Sleep(20);
        PostMessageA(h.main, WM_CLOSE, 0, 0);
        HWND dialog = WaitForQuestion();
        if (dialog && questionCase.throughSaveDialog)
            dialog = OpenSaveDialog(dialog);
        dialogSeen = dialog != nullptr;
        if (dialogSeen) {
            questionCase.request(h, served, ticks);
            dialogsOpen = VisibleDialogs().size();
            inFront = GetForegroundWindow() == dialog;
            closesBeforeAnswer = closesBegun;
            ClickButton(dialog, questionCase.throughSaveDialog ? IDCANCEL : IDNO);
        }
        // Whatever else is left open is answered too, so that a failing case still ends.
        while (std::chrono::steady_clock::now() < until + std::chrono::seconds(20)) {
            std::vector<HWND> left = VisibleDialogs();
            if (left.empty() && !IsWindowVisible(h.main))
                break;
            for (HWND wnd : left)
                if (IsWindowEnabled(wnd) && (ClickButton(wnd, IDNO) || ClickButton(wnd, IDCANCEL)))
                    break;
            Sleep(300);
        }
    });
    Application->Run();
    // The window goes with the forms: the helper above waits for that.
    while (Application->ComponentCount() > 0)
        delete Application->Components(Application->ComponentCount() - 1);
    outside.join();

    EXPECT_TRUE(dialogSeen) << "the close question did not open";
    EXPECT_EQ(dialogsOpen, 1u) << "a dialog was stacked on the one open";
    EXPECT_TRUE(inFront) << "the open dialog did not come forward";
    EXPECT_EQ(closesBeforeAnswer, 1) << "a second close began before the answer";
    EXPECT_EQ(closesBegun, 1) << "the program ended more than once";
}

TEST(CloseQuestion, ACloseRequestWhileTheCloseIsDecidedBringsTheOpenDialogForward)
{
    for (const auto& [name, questionCase] : Cases()) {
        SCOPED_TRACE(name);
        TempFolder dir;
        EXPECT_EQ(RunInOwnProcess("CloseQuestionCase.DISABLED_Run", name, dir), 0) << "-1: the process did not end";
        EXPECT_FALSE(FileExists(dir / "bugreport.txt")) << ReadFileBytes(dir / "bugreport.txt");
        EXPECT_FALSE(FileExists(dir / "Batch\\Default.shx")) << "an unnamed batch is saved only under a chosen name";
    }
}
