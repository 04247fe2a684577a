// Entry point: one instance with a main window. A second start hands the file named on its
// command line to the running instance (WM_COPYDATA) and ends; a first start builds the forms,
// hands its own file to its own main window the same way and runs the message loop.
#include <windows.h>

#include <string>
#include <vector>

#include "app/Dlg_opt.h"
#include "app/EraseTask.h"
#include "app/MAin.h"
#include "app/OPTDLG.h"
#include "app/TaskFolder.h"
#include "app/about.h"
#include "classlib/Application.h"
#include "crashreport/CrashReport.h"
#include "diskinfo/DiskDialog.h"

namespace {
const char MainWindowClass[] = "TShuttexForm";

// Program-wide, so that the record and the path stay valid for as long as a send lasts.
std::string ParamFile;
COPYDATASTRUCT CopyData{};

// The command line's words as the run-time splits them: blanks and control characters
// separate, a pair of double quotes groups text with blanks and is dropped. Word 0 is the
// program's own path.
std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0, n = line.size();
    auto separates = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    for (;;) {
        while (i < n && separates(line[i]))
            ++i;
        if (i >= n)
            break;
        std::string word;
        bool quoted = false;
        for (; i < n && (quoted || !separates(line[i])); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The first argument expanded against the current folder; empty when there is none, and when
// its full path does not fit MAX_PATH (a cut path would name another file).
std::string FirstArgumentFullPath()
{
    std::vector<std::string> words = SplitCommandLine(GetCommandLineA());
    if (words.size() < 2 || words[1].empty())
        return {};
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(words[1].c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return std::string(full, n);
}

// Sends the first argument to the window and waits until its handler has returned.
void HandOver(HWND target)
{
    ParamFile = FirstArgumentFullPath();
    if (ParamFile.empty())
        return;
    CopyData.dwData = 0;
    CopyData.cbData = static_cast<DWORD>(ParamFile.size());
    CopyData.lpData = ParamFile.data();
    SendMessageA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(Application->Handle()),
                 reinterpret_cast<LPARAM>(&CopyData));
}

// A running instance that has begun to end takes no hand-over: it refuses it, or its window goes
// before the handler runs. True when the path reached an instance that goes on.
bool HandOverToRunning(HWND running)
{
    if (HandOversRefused(running))
        return false;
    HandOver(running);
    return ParamFile.empty() || (IsWindow(running) && !HandOversRefused(running));
}

// Waits, for a while, until the program of the window has ended, so that the next lookup does not
// find it again and a new first instance does not start beside its last writes.
void WaitForEnd(DWORD pid)
{
    HANDLE process = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
    if (!process) {
        Sleep(100);
        return;
    }
    WaitForSingleObject(process, 20000);
    CloseHandle(process);
}

// The forms go in the reverse order of their creation, the main window last, while every
// other unit is still whole.
void FreeForms()
{
    while (Application->ComponentCount() > 0)
        delete Application->Components(Application->ComponentCount() - 1);
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    InstallCrashReport();
    // An instance that is ending is waited for; then this start looks again, and with no other
    // instance found becomes the first one and offers its file itself.
    for (int attempt = 0; attempt < 5; ++attempt) {
        HWND running = FindWindowA(MainWindowClass, nullptr);
        if (!running)
            break;
        DWORD pid = 0;
        GetWindowThreadProcessId(running, &pid);
        if (HandOverToRunning(running)) {
            Application->Terminate();
            return 0;
        }
        WaitForEnd(pid);
    }

    Application->Initialize();
    Application->SetTitle("Shuttex");
    try {
        Application->CreateForm(ShuttexForm);
        Application->CreateForm(DlgNewTask);
        Application->CreateForm(AboutBox);
        Application->CreateForm(DlgShuttexOptions);
        Application->CreateForm(DlgEraseTask);
        Application->CreateForm(DlgTaskFolder);
        Application->CreateForm(DiskDlg);
        if (HWND own = FindWindowA(MainWindowClass, nullptr))
            // An instance still ending (one that outlived the wait) takes nothing: this one does.
            HandOver(HandOversRefused(own) ? ShuttexForm->Handle() : own);
        Application->Run();
        // From here on the window may still be found for a while: it takes no more hand-overs.
        ShuttexForm->RefuseHandOvers();
    } catch (const std::exception& e) {
        // Only start-up itself can get here: handlers run guarded.
        Application->HandleException(&e, "start-up");
    }
    FreeForms();
    return 0;
}
