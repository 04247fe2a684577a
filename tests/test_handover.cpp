// The single-instance hand-over between two real processes: this test plays the running
// instance with a window of class "TShuttexForm" of its own that records what arrives, and
// starts the real Shuttex.exe as a second start.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "classlib/SysUtils.h"
#include "support/OwnProcess.h"
#include "support/TestSupport.h"

namespace {
struct Received {
    int count = 0;
    std::string path;
    DWORD cbData = 0;
    ULONG_PTR dwData = 99;
    DWORD senderProcess = 0;
    bool senderAliveInHandler = false;
};

Received Got;
HANDLE Child = nullptr;

LRESULT CALLBACK RecorderProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_COPYDATA)
        return DefWindowProcA(wnd, msg, wParam, lParam);
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    ++Got.count;
    Got.cbData = data->cbData;
    Got.dwData = data->dwData;
    Got.path.assign(static_cast<const char*>(data->lpData), data->cbData);
    GetWindowThreadProcessId(reinterpret_cast<HWND>(wParam), &Got.senderProcess);
    // The handler takes its time, as a dialog would: the sender must wait for it.
    Sleep(1500);
    Got.senderAliveInHandler = Child && WaitForSingleObject(Child, 0) == WAIT_TIMEOUT;
    return 0;
}

// A window of the class a second start looks for.
struct RunningInstance {
    RunningInstance()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecorderProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TShuttexForm";
        RegisterClassA(&wc);
        Wnd = CreateWindowExA(0, "TShuttexForm", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    }
    ~RunningInstance()
    {
        DestroyWindow(Wnd);
        UnregisterClassA("TShuttexForm", GetModuleHandleA(nullptr));
    }
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;
    HWND Wnd;
};

std::string ProgramPath() { return ProgramFolder() + "\\..\\bin\\Shuttex.exe"; }

// Starts Shuttex.exe with the argument text in the folder, serves this thread's messages until it
// ends, and gives its exit code (-1 when it did not end in time: it is then ended here).
int RunSecondStart(const std::string& arguments, const std::string& folder, DWORD* pid = nullptr)
{
    Got = Received{};
    // gcc 12 sees an overlap in std::string's copy here that cannot happen (a false positive of -Wrestrict).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    std::string line = "\"" + ProgramPath() + "\"" + (arguments.empty() ? "" : " " + arguments);
#pragma GCC diagnostic pop
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
        ADD_FAILURE() << "cannot start " << line;
        return -1;
    }
    Child = pi.hProcess;
    if (pid)
        *pid = pi.dwProcessId;
    bool ended = PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; },
                           std::chrono::seconds(30));
    Child = nullptr;
    return ExitCodeOf(pi, ended);
}

struct HandOver : testing::Test {
    void SetUp() override
    {
        ASSERT_NE(instance.Wnd, nullptr);
        ASSERT_TRUE(FileExists(ProgramPath())) << ProgramPath();
    }
    RunningInstance instance;
    TempFolder dir;
};
} // namespace

TEST_F(HandOver, TheFirstArgumentArrivesAsAFullPathSplitLikeTheRunTime)
{
    struct Case {
        std::string arguments;
        std::string expected;
    };
    const std::string& d = dir.Path();
    const Case cases[] = {
        {"sub\\missing.txt", d + "\\sub\\missing.txt"},   // relative: against the start's folder
        {"\"" + d + "\\a b.txt\"", d + "\\a b.txt"},       // quoted: whole, without the quotes
        {d + "\\a b.txt", d + "\\a"},                      // unquoted: up to the first blank
        {"first\"quoted part\"x second", d + "\\firstquoted partx"},
        {"\t one.txt two.txt", d + "\\one.txt"},           // control characters separate too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        DWORD pid = 0;
        EXPECT_EQ(RunSecondStart(c.arguments, d, &pid), 0);
        EXPECT_EQ(Got.count, 1);
        EXPECT_EQ(Got.path, c.expected);
        EXPECT_EQ(Got.cbData, c.expected.size()) << "no terminating zero";
        EXPECT_EQ(Got.dwData, 0u);
        EXPECT_EQ(Got.senderProcess, pid) << "wParam is a window of the sender";
    }
}

TEST_F(HandOver, TheSecondStartWaitsUntilTheRunningInstanceHandledThePath)
{
    EXPECT_EQ(RunSecondStart("x.txt", dir.Path()), 0);
    EXPECT_EQ(Got.count, 1);
    EXPECT_TRUE(Got.senderAliveInHandler);
}

// Nothing is sent without a path, and never a cut one.
TEST_F(HandOver, NoArgumentAnEmptyOneOrOneTooLongSendsNothing)
{
    for (std::string arguments : {std::string(), std::string("\"\""), std::string(300, 'n')}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunSecondStart(arguments, dir.Path()), 0);
        EXPECT_EQ(Got.count, 0);
    }
}

namespace {
// A real instance of the program, ended here if it is still running at the end of the test.
struct Instance {
    PROCESS_INFORMATION pi{};
    bool Start(const std::string& program, const std::string& arguments, const std::string& folder)
    {
        std::string line = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi);
    }
    bool Ended(DWORD ms) const { return pi.hProcess && WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0; }
    ~Instance()
    {
        if (!pi.hProcess)
            return;
        if (!Ended(0)) {
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
};

struct WindowQuery {
    DWORD pid;
    std::string caption;
    HWND found = nullptr;
};

BOOL CALLBACK MatchWindowOf(HWND wnd, LPARAM data)
{
    auto* q = reinterpret_cast<WindowQuery*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    char text[256] = {};
    GetWindowTextA(wnd, text, sizeof text);
    if (pid == q->pid && IsWindowVisible(wnd) && q->caption == text) {
        q->found = wnd;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the process with the caption, waited for.
HWND WaitForWindowOf(const Instance& instance, const std::string& caption, DWORD ms = 30000)
{
    for (DWORD waited = 0; waited < ms; waited += 50) {
        WindowQuery q{instance.pi.dwProcessId, caption};
        EnumWindows(MatchWindowOf, reinterpret_cast<LPARAM>(&q));
        if (q.found)
            return q.found;
        Sleep(50);
    }
    return nullptr;
}

BOOL CALLBACK CollectEditText(HWND wnd, LPARAM data)
{
    char cls[32] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") == 0) {
        char text[MAX_PATH] = {};
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(wnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
        *reinterpret_cast<std::string*>(data) += std::string(text) + "\n";
    }
    return TRUE;
}

// The texts of the window's edit fields, one per line.
std::string EditTexts(HWND wnd)
{
    std::string texts;
    EnumChildWindows(wnd, CollectEditText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The instance's main window once it shows, waited for.
HWND MainWindowOf(const Instance& instance, DWORD ms = 30000)
{
    for (DWORD waited = 0; waited < ms; waited += 50) {
        HWND wnd = nullptr;
        while ((wnd = FindWindowExA(nullptr, wnd, "TShuttexForm", nullptr))) {
            DWORD pid = 0;
            GetWindowThreadProcessId(wnd, &pid);
            if (pid == instance.pi.dwProcessId && IsWindowVisible(wnd))
                return wnd;
        }
        Sleep(50);
    }
    return nullptr;
}
} // namespace

// A start whose file arrives while the running instance is ending: that instance takes it no more,
// so the start waits for it to end, becomes the next first instance and offers the file itself.
// Each instance runs from a copy of the program in a folder of the test, which holds its settings.
TEST(HandOverDuringTheEnd, TheFileIsOfferedByTheNextInstance)
{
    TempFolder dir;
    const std::string program = dir / "Shuttex.exe";
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), program.c_str(), FALSE));
    Instance first, second, third;
    ASSERT_TRUE(first.Start(program, "", dir.Path()));
    HWND firstMain = MainWindowOf(first);
    ASSERT_NE(firstMain, nullptr);

    // The hand-over's dialog is open when the close comes: the dialog ends, nothing was taken.
    ASSERT_TRUE(second.Start(program, "a.txt", dir.Path()));
    ASSERT_TRUE(WaitForWindowOf(first, "New task: File"));
    PostMessageA(firstMain, WM_CLOSE, 0, 0);
    EXPECT_TRUE(first.Ended(30000));
    HWND offered = WaitForWindowOf(second, "New task: File");
    ASSERT_NE(offered, nullptr) << "the file was lost";
    EXPECT_NE(EditTexts(offered).find(dir / "a.txt"), std::string::npos) << EditTexts(offered);

    // A start right behind the close: found ending, or not found at all, its file is offered.
    PostMessageA(offered, WM_CLOSE, 0, 0);
    HWND secondMain = MainWindowOf(second);
    ASSERT_NE(secondMain, nullptr);
    PostMessageA(secondMain, WM_CLOSE, 0, 0);
    ASSERT_TRUE(third.Start(program, "b.txt", dir.Path()));
    EXPECT_TRUE(second.Ended(30000));
    offered = WaitForWindowOf(third, "New task: File");
    ASSERT_NE(offered, nullptr) << "the file was lost";
    EXPECT_NE(EditTexts(offered).find(dir / "b.txt"), std::string::npos) << EditTexts(offered);
    PostMessageA(offered, WM_CLOSE, 0, 0);
    if (HWND thirdMain = MainWindowOf(third))
        PostMessageA(thirdMain, WM_CLOSE, 0, 0);
    EXPECT_TRUE(third.Ended(30000));
    EXPECT_FALSE(FileExists(dir / "bugreport.txt")) << ReadFileBytes(dir / "bugreport.txt");
}
