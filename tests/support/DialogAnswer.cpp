#include "support/DialogAnswer.h"

#include <vector>

#include "classlib/Graphics.h"
#include "support/Pictures.h"

namespace {
std::string WindowText(HWND wnd)
{
    // InternalGetWindowText sends no message: the answering thread never waits on the tested one.
    wchar_t wide[1024];
    int n = InternalGetWindowText(wnd, wide, 1024);
    if (n <= 0)
        return {};
    // At most 1023 wide characters arrive, so 4096 bytes leave room for four bytes each (4092).
    char text[4096];
    int m = WideCharToMultiByte(CP_ACP, 0, wide, n, text, sizeof(text), nullptr, nullptr);
    return std::string(text, m > 0 ? m : 0);
}

std::string ClassOf(HWND wnd)
{
    char name[256] = {};
    GetClassNameA(wnd, name, sizeof(name));
    return name;
}

// Drops the mark of the access key and turns a doubled ampersand into one: "&Yes" becomes "Yes",
// "A && B" becomes "A & B".
std::string WithoutAmpersands(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&')
            continue;
        if (s[i] == '&')
            ++i;
        r += s[i];
    }
    return r;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM data)
{
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
    return TRUE;
}

// EnumChildWindows also walks the children of children, so controls nested in panels are in the
// list.
std::vector<HWND> Descendants(HWND wnd)
{
    std::vector<HWND> all;
    EnumChildWindows(wnd, CollectChild, reinterpret_cast<LPARAM>(&all));
    return all;
}

struct TopLevel {
    DWORD process;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopLevel(HWND wnd, LPARAM data)
{
    auto* f = reinterpret_cast<TopLevel*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    // A modal dialog disables its owner, so the test for enabled windows leaves out the form
    // behind it.
    if (pid == f->process && IsWindowVisible(wnd) && IsWindowEnabled(wnd))
        f->windows.push_back(wnd);
    return TRUE;
}

std::vector<HWND> ProcessWindows(DWORD process)
{
    TopLevel found{process, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

// GetFocus knows only the focus of the calling thread; GetGUIThreadInfo can ask about the thread
// that owns the window.
HWND FocusOfThread(HWND wnd)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    DWORD thread = GetWindowThreadProcessId(wnd, nullptr);
    if (!GetGUIThreadInfo(thread, &info))
        return nullptr;
    return info.hwndFocus;
}

void Pause(int ms) { Sleep(static_cast<DWORD>(ms)); }
} // namespace

DialogAnswerer::DialogAnswerer(DialogAnswer answer, std::chrono::milliseconds timeout)
    : DialogAnswerer(std::vector<DialogAnswer>{std::move(answer)}, timeout)
{
}

DialogAnswerer::DialogAnswerer(std::vector<DialogAnswer> answers, std::chrono::milliseconds timeout)
    : FAnswers(std::move(answers)), FTimeout(timeout), FProcess(GetCurrentProcessId()),
      FTexts(FAnswers.size()), FCaptions(FAnswers.size())
{
    // Started in the body, when every member has its value, because Run reads them at once.
    FThread = std::thread([this] { Run(); });
}

// FStop ends the polling or the rescue at its next check; the join keeps the members alive until
// the thread has let go of them.
DialogAnswerer::~DialogAnswerer()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

// Empty for a step out of range and for one whose window has not been found yet.
std::string DialogAnswerer::Text(size_t step) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return step < FTexts.size() ? FTexts[step] : std::string();
}

std::string DialogAnswerer::Caption(size_t step) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return step < FCaptions.size() ? FCaptions[step] : std::string();
}

bool DialogAnswerer::WaitAnswered(std::chrono::milliseconds timeout) const
{
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!FAnswered && std::chrono::steady_clock::now() < end)
        Pause(10);
    return FAnswered;
}

HWND DialogAnswerer::FindTarget(const DialogAnswer& answer) const
{
    for (HWND wnd : ProcessWindows(FProcess)) {
        if (!answer.ClassName.empty() && ClassOf(wnd) != answer.ClassName)
            continue;
        if (!answer.Caption.empty() && WindowText(wnd) != answer.Caption)
            continue;
        return wnd;
    }
    return nullptr;
}

void DialogAnswerer::Run()
{
    for (size_t step = 0; step < FAnswers.size(); ++step) {
        auto end = std::chrono::steady_clock::now() + FTimeout;
        bool done = false;
        while (!FStop && !done && std::chrono::steady_clock::now() < end) {
            HWND wnd = FindTarget(FAnswers[step]);
            // Act returns false while the control it needs is not there, so a dialog still being
            // built is simply tried again.
            done = wnd && Act(wnd, step);
            if (!done)
                Pause(20);
        }
        // A step out of time closes the dialogs left over, but one cut short by the destructor
        // does not, as the test is already past its modal call. Either way the later steps are
        // dropped and FAnswered stays false.
        if (!done) {
            if (!FStop)
                Rescue();
            return;
        }
    }
    FAnswered = true;
}

bool DialogAnswerer::Act(HWND wnd, size_t step)
{
    const DialogAnswer& answer = FAnswers[step];
    std::string text = StaticTextsOf(wnd);
    {
        std::lock_guard<std::mutex> lock(FLock);
        FTexts[step] = text;
        FCaptions[step] = WindowText(wnd);
    }
    if (!answer.FileName.empty()) {
        // The file name box of the common dialogs: an edit (edt1) or a combo box (cmb13).
        HWND box = GetDlgItem(wnd, 0x480);
        if (!box)
            box = GetDlgItem(wnd, 0x47C);
        if (!box)
            return false;
        DWORD_PTR ignored;
        if (!SendMessageTimeoutA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answer.FileName.c_str()),
                                 SMTO_ABORTIFHUNG, 2000, &ignored))
            return false;
    }
    if (answer.Key) {
        // The key goes to the focused control. The tests share one display, so another program
        // may hold the focus just now: then the key goes to the window's first control.
        HWND focus = FocusOfThread(wnd);
        if (!focus || (focus != wnd && !IsChild(wnd, focus)))
            focus = GetNextDlgTabItem(wnd, nullptr, FALSE);
        if (!focus)
            focus = wnd;
        PostMessageA(focus, WM_KEYDOWN, answer.Key, 1);
        PostMessageA(focus, WM_KEYUP, answer.Key, 0xC0000001);
        return true;
    }
    if (answer.ButtonId || !answer.ButtonCaption.empty()) {
        for (HWND child : Descendants(wnd)) {
            if (ClassOf(child) != "Button" || !IsWindowVisible(child))
                continue;
            bool match = answer.ButtonId ? GetDlgCtrlID(child) == answer.ButtonId
                                          : WithoutAmpersands(WindowText(child)) == answer.ButtonCaption;
            if (match) {
                PostMessageA(child, BM_CLICK, 0, 0);
                return true;
            }
        }
        return false;
    }
    if (answer.CloseBox) {
        PostMessageA(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    return true;
}

std::string StaticTextsOf(HWND wnd)
{
    std::string text;
    for (HWND child : Descendants(wnd))
        if (ClassOf(child) == "Static" && IsWindowVisible(child))
            if (std::string t = WindowText(child); !t.empty())
                text += (text.empty() ? "" : "\n") + t;
    return text;
}

void DialogAnswerer::Rescue()
{
    // Something else showed, or nothing: end every dialog left, until the test has returned.
    while (!FStop) {
        // Collected anew in each round, because closing one dialog can enable its owner or bring
        // up the next.
        for (HWND wnd : ProcessWindows(FProcess)) {
            for (WPARAM id : {IDCANCEL, IDNO, IDOK})
                PostMessageA(wnd, WM_COMMAND, id, 0);
            PostMessageA(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        Pause(200);
    }
}

bool SaveWindowShot(HWND wnd, const std::string& path)
{
    RECT r;
    return GetWindowRect(wnd, &r) && ScreenShot(r)->SaveToFile(path);
}
