#include "crashreport/CrashReport.h"

#include <windows.h>

#include <cstdio>

#include "classlib/Application.h"
#include "classlib/SysUtils.h"

namespace {
// Appends one dated entry; a report that cannot be written must not raise a second error.
void AppendReport(const std::string& message, const std::string& where)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    std::string entry = "date/time: " + std::string(stamp) + "\r\n" + "message  : " + message + "\r\n" +
                        "where    : " + where + "\r\n" + "\r\n";
    HANDLE file = CreateFileA(CrashReportFileName().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
    CloseHandle(file);
}

void Report(const std::string& message, const std::string& where)
{
    AppendReport(message, where);
    // A handler that fails again while the box is open (a timer, say) is written down but not
    // shown a second time: boxes would pile up without end.
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    HWND owner = GetActiveWindow();
    UINT flags = MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL);
    MessageBoxA(owner, CrashReportMessage(message).c_str(), Application->Title().c_str(), flags);
    showing = false;
}
} // namespace

std::string CrashReportFileName() { return ProgramFolder() + "\\bugreport.txt"; }

std::string CrashReportMessage(const std::string& message)
{
    return "An error occurred in the application.\r\n\r\n" + message;
}

void InstallCrashReport() { Application->OnException = Report; }
