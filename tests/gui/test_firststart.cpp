// The first start of the real program, a copy of Shuttex.exe in a folder of its own (its settings
// file and "Batch" folder go there): the forms it creates, its own command-line file, the load of
// the default batch file, and its end, also while it is minimised into the tray.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlib/SysUtils.h"
#include "support/TestSupport.h"

namespace {
struct TopWindow {
    HWND wnd;
    std::string className, caption;
    bool visible;
};

std::string TextOf(HWND wnd)
{
    char text[1024] = {};
    SendMessageTimeoutA(wnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        nullptr);
    return text;
}

struct WindowSearch {
    DWORD pid;
    std::vector<TopWindow> found;
};

BOOL CALLBACK CollectWindowOf(HWND wnd, LPARAM param)
{
    auto* s = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(wnd, &owner);
    if (owner == s->pid) {
        char cls[256] = {};
        GetClassNameA(wnd, cls, sizeof cls);
        s->found.push_back({wnd, cls, TextOf(wnd), IsWindowVisible(wnd) != FALSE});
    }
    return TRUE;
}

// The top-level windows of a process, in z-order from the top.
std::vector<TopWindow> WindowsOf(DWORD pid)
{
    WindowSearch search{pid, {}};
    EnumWindows(CollectWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

const TopWindow* Find(const std::vector<TopWindow>& windows, const std::string& className)
{
    for (const TopWindow& w : windows)
        if (w.className == className)
            return &w;
    return nullptr;
}

struct TextSearch {
    std::string text;
    bool found;
};

BOOL CALLBACK LookForText(HWND wnd, LPARAM param)
{
    auto* s = reinterpret_cast<TextSearch*>(param);
    if (TextOf(wnd) == s->text)
        s->found = true;
    return !s->found;
}

bool HasChildWithText(HWND parent, const std::string& text)
{
    TextSearch search{text, false};
    EnumChildWindows(parent, LookForText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A copy of the program in a folder of its own, started there.
class Program {
public:
    explicit Program(const TempFolder& dir) : FDir(dir.Path())
    {
        CopyFileA((ProgramFolder() + "\\..\\bin\\Shuttex.exe").c_str(), Exe().c_str(), FALSE);
    }
    ~Program()
    {
        if (FProcess.hProcess) {
            if (WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(FProcess.hProcess, 1);
                WaitForSingleObject(FProcess.hProcess, 5000);
            }
            CloseHandle(FProcess.hThread);
            CloseHandle(FProcess.hProcess);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::string Exe() const { return FDir + "\\Shuttex.exe"; }
    std::string DefaultBatch() const { return FDir + "\\Batch\\Default.shx"; }
    std::string SettingsFile() const { return FDir + "\\Shuttex.INI"; }

    bool Start(const std::string& arguments = "")
    {
        std::string line = "\"";
        line += Exe();
        line += "\" ";
        line += arguments;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, FDir.c_str(), &si,
                              &FProcess);
    }
    DWORD Pid() const { return FProcess.dwProcessId; }
    std::vector<TopWindow> Windows() const { return WindowsOf(Pid()); }
    // Waits for a visible window of the class, or with the caption when a caption is given.
    HWND WaitVisible(const std::string& className, const std::string& caption = "",
                     std::chrono::seconds timeout = std::chrono::seconds(30)) const
    {
        HWND found = nullptr;
        PumpUntil(
            [&] {
                for (const TopWindow& w : Windows())
                    if (w.visible && w.className == className && (caption.empty() || w.caption == caption))
                        found = w.wnd;
                return found != nullptr;
            },
            timeout);
        return found;
    }
    // Waits for the end; its exit code, or -1 when it did not end in time.
    int WaitEnd(std::chrono::seconds timeout = std::chrono::seconds(30)) const
    {
        if (!PumpUntil([&] { return WaitForSingleObject(FProcess.hProcess, 0) == WAIT_OBJECT_0; }, timeout))
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(FProcess.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    std::string FDir;
    PROCESS_INFORMATION FProcess{};
};

// Three lines per task, CR LF each: source, destination, status.
std::string BatchOf(const std::vector<std::pair<std::string, std::string>>& tasks, const std::string& status)
{
    std::string text;
    for (const auto& [source, destination] : tasks)
        text += source + "\r\n" + destination + "\r\n" + status + "\r\n";
    return text;
}

} // namespace

TEST(FirstStart, OwnArgumentReachesTheNewTaskDialogBeforeTheWindowIsFirstShown)
{
    TempFolder dir;
    Program program(dir);
    WriteFileBytes(dir / "file to copy.txt", "some bytes");
    ASSERT_TRUE(program.Start("\"file to copy.txt\""));

    HWND dialog = program.WaitVisible("TDlgNewTask", "New task: File");
    ASSERT_NE(dialog, nullptr) << "the new-task dialog did not show";
    const std::vector<TopWindow> windows = program.Windows();
    std::string all;
    for (const TopWindow& w : windows)
        all += w.className + (w.visible ? "(shown) " : " ");
    SCOPED_TRACE("the program's windows from the top: " + all);
    // The main window exists by now, hidden, and only the dialog is shown. (The dialogs make
    // their windows when first shown, so their order of creation cannot be seen from here.)
    const TopWindow* mainWindow = Find(windows, "TShuttexForm");
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_FALSE(mainWindow->visible);
    for (const TopWindow& w : windows)
        EXPECT_TRUE(!w.visible || w.className == "TDlgNewTask") << w.className << " is shown";
    EXPECT_EQ(Find(windows, "TDlgTaskProperties"), nullptr) << "made only by Task options";
    EXPECT_TRUE(HasChildWithText(dialog, dir / "file to copy.txt")) << "the full path in the source field";

    // Once the dialog is answered the main window shows.
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    HWND main = program.WaitVisible("TShuttexForm");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(TextOf(main), "Shuttex 1.0");

    // No default batch at start: the list stays empty and closing saves it there, making the folder.
    EXPECT_FALSE(FolderExists(dir / "Batch"));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitEnd(), 0);
    EXPECT_TRUE(FileExists(program.DefaultBatch()));
    EXPECT_EQ(ReadFileBytes(program.DefaultBatch()), "");
    EXPECT_TRUE(FileExists(program.SettingsFile()));
}

TEST(FirstStart, DefaultBatchIsLoadedAndSavedBackAtTheEnd)
{
    TempFolder dir;
    Program program(dir);
    WriteFileBytes(dir / "a.src", "aaa");
    WriteFileBytes(dir / "b.src", "bbb");
    CreateDirectoryA((dir / "Batch").c_str(), nullptr);
    // Paused tasks: the scheduler leaves them alone, so the save writes them back as they were.
    const std::string batch = BatchOf({{dir / "a.src", dir / "out\\a.src"}, {dir / "b.src", dir / "out\\b.src"}}, "2");
    WriteFileBytes(program.DefaultBatch(), batch);
    ASSERT_TRUE(program.Start());
    HWND main = program.WaitVisible("TShuttexForm");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitEnd(), 0);
    EXPECT_EQ(ReadFileBytes(program.DefaultBatch()), batch);
}

TEST(FirstStart, FailingDefaultBatchIsReportedAndTheWindowComesAllTheSame)
{
    TempFolder dir;
    Program program(dir);
    WriteFileBytes(dir / "a.src", "aaa");
    CreateDirectoryA((dir / "Batch").c_str(), nullptr);
    // One waiting task, then one whose status is no number.
    const std::string batch = BatchOf({{dir / "a.src", dir / "a.dst"}}, "0") + "Z:\\x\r\nZ:\\y\r\nnot a number\r\n";
    WriteFileBytes(program.DefaultBatch(), batch);
    ASSERT_TRUE(program.Start());

    HWND report = program.WaitVisible("#32770");
    ASSERT_NE(report, nullptr) << "no report of the failed load";
    EXPECT_EQ(TextOf(report), "Shuttex 1.0");
    EXPECT_EQ(program.WaitVisible("TShuttexForm", "", std::chrono::seconds(1)), nullptr)
        << "the report comes before the window is shown";
    PostMessageA(report, WM_COMMAND, IDOK, 0);
    HWND main = program.WaitVisible("TShuttexForm");
    ASSERT_NE(main, nullptr) << "start-up goes on after the report";
    // The task read before the error is in the list: the scheduler copies it.
    EXPECT_TRUE(PumpUntil([&] { return FileExists(dir / "a.dst") && ReadFileBytes(dir / "a.dst") == "aaa"; }))
        << "the task read before the error did not run";

    // The batch is unnamed after the failed load: closing asks, and No writes nothing.
    PostMessageA(main, WM_CLOSE, 0, 0);
    HWND question = program.WaitVisible("#32770");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(HasChildWithText(question, "Do you want to save the list of files?"));
    PostMessageA(question, WM_COMMAND, IDNO, 0);
    EXPECT_EQ(program.WaitEnd(), 0);
    EXPECT_EQ(ReadFileBytes(program.DefaultBatch()), batch) << "the file that failed is left as it was";
}

TEST(FirstStart, EndsWhileMinimisedIntoTheTray)
{
    TempFolder dir;
    Program program(dir);
    ASSERT_TRUE(program.Start());
    HWND main = program.WaitVisible("TShuttexForm");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(main); })) << "hidden into the tray";

    // The system's end of session, or another program, closes the hidden window.
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitEnd(), 0);
    EXPECT_TRUE(FileExists(program.DefaultBatch()));
    EXPECT_TRUE(FileExists(program.SettingsFile()));
}
