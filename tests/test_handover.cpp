// The single-instance hand-over between two real processes: this test plays the running
// instance with a window of class "TShuttexForm" of its own that records what arrives, and
// starts the real Shuttex.exe as a second start.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "classlib/SysUtils.h"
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
    std::string line = "\"" + ProgramPath() + "\"" + (arguments.empty() ? "" : " " + arguments);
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
    DWORD code = static_cast<DWORD>(-1);
    if (ended) {
        GetExitCodeProcess(pi.hProcess, &code);
    } else {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    Child = nullptr;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ended ? static_cast<int>(code) : -1;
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
