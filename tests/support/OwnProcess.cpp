#include "support/OwnProcess.h"

namespace {
const char CaseVariable[] = "SHUTTEX_OWN_PROCESS_CASE";

std::string ProgramCopyIn(const TempFolder& dir)
{
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, n);
    std::string copy = dir / path.substr(path.find_last_of("\\/") + 1);
    return CopyFileA(self, copy.c_str(), FALSE) ? copy : std::string();
}

struct WindowSearch {
    const char* className;
    const char* caption;
    HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND wnd, LPARAM data)
{
    auto* s = reinterpret_cast<WindowSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    char cls[64] = {}, text[256] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    GetWindowTextA(wnd, text, sizeof text);
    if (pid == GetCurrentProcessId() && IsWindowVisible(wnd) && (!s->className || lstrcmpA(cls, s->className) == 0) &&
        (!s->caption || lstrcmpA(text, s->caption) == 0)) {
        s->found = wnd;
        return FALSE;
    }
    return TRUE;
}
} // namespace

std::string OwnProcessCase()
{
    char value[512];
    DWORD n = GetEnvironmentVariableA(CaseVariable, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

int RunInOwnProcess(const std::string& test, const std::string& name, const TempFolder& dir,
                    std::chrono::milliseconds limit)
{
    std::string program = ProgramCopyIn(dir);
    if (program.empty())
        return -2;
    SetEnvironmentVariableA(CaseVariable, name.c_str());
    std::string line = "\"" + program + "\" --gtest_also_run_disabled_tests --gtest_filter=" + test;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.Path().c_str(), &si, &pi);
    SetEnvironmentVariableA(CaseVariable, nullptr);
    if (!started)
        return -2;
    return ExitCodeOf(pi, WaitForSingleObject(pi.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0);
}

int ExitCodeOf(PROCESS_INFORMATION& process, bool ended)
{
    DWORD code = static_cast<DWORD>(-1);
    if (ended) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended ? static_cast<int>(code) : -1;
}

HWND VisibleWindowOfThisProcess(const char* className, const char* caption)
{
    WindowSearch search{className, caption};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(const char* className, const char* caption)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (HWND wnd = VisibleWindowOfThisProcess(className, caption))
            return wnd;
        Sleep(20);
    }
    return nullptr;
}
