/*
 * Keeps an icon in the notification area through a hidden window of its own. The setters store
 * values and UpdateIcon or Notify passes them to the shell, with FIconShown deciding between
 * adding and changing. Mouse messages come back to the hidden window and go through WindowProc to
 * DoTrayMessage. Minimising is seen by a hook on the owner window, which posts a message here, so
 * the main form is hidden later and not inside the hook.
 */
#include "trayicon/CoolTrayIcon.h"

#include <shellapi.h>

#include <cstring>

#include "classlib/Application.h"
#include "classlib/Controls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/Timer.h"

namespace {
const char* const WindowClass = "TCoolTrayIconWindow";
constexpr UINT WM_TRAYNOTIFY = WM_APP + 1;
// Posted when the owner window was minimised: it is hidden once its minimising has ended.
constexpr UINT WM_TRAYMINIMIZED = WM_APP + 2;
constexpr UINT IconId = 1;
} // namespace

TCoolTrayIcon::TCoolTrayIcon(TComponent* AOwner) : TComponent(AOwner)
{
    // The window class is registered once per process, by the first icon created.
    static bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = StaticProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = WindowClass;
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    // A hidden top-level window rather than a message-only one: only top-level windows hear
    // the shell's "TaskbarCreated" broadcast after the notification area restarts.
    FWindow = CreateWindowExA(WS_EX_TOOLWINDOW, WindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    // Messages sent while the window is being created find no pointer yet and get default handling
    // in StaticProc.
    if (FWindow)
        SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FTaskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    FCycleTimer = MakeOwned<TTimer>(this);
    // Stopped before the interval and handler are set; SetCycleIcons starts it.
    FCycleTimer->SetEnabled(false);
    FCycleTimer->SetInterval(FCycleInterval);
    FCycleTimer->SetOnTimer([this](TObject*) { CycleStep(); });
    HookOwner();
}

// The owner window's minimising is seen through its message hook, ahead of the hooks before.
void TCoolTrayIcon::HookOwner()
{
    // Without a window as owner there is nothing to hook, and MinimizeToTray has no effect.
    auto* owner = dynamic_cast<TWinControl*>(Owner());
    if (!owner)
        return;
    // The hook holds only a weak pointer to this, so once the icon is gone it just passes messages
    // on.
    FAlive = std::make_shared<TCoolTrayIcon*>(this);
    std::weak_ptr<TCoolTrayIcon*> alive = FAlive;
    auto previous = std::move(owner->MessageHook);
    owner->MessageHook = [alive, previous](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (msg == WM_SIZE && wParam == SIZE_MINIMIZED)
            if (auto icon = alive.lock(); icon && (*icon)->MinimizeToTray && (*icon)->FWindow)
                PostMessageA((*icon)->FWindow, WM_TRAYMINIMIZED, 0, 0);
        // The minimise message is watched, not consumed: the earlier hook still decides the
        // result.
        return previous && previous(msg, wParam, lParam, result);
    };
}

void TCoolTrayIcon::MinimizedToTray()
{
    TForm* form = Application->MainForm;
    // Checked again because the message was posted: the form may have been restored or hidden
    // meanwhile.
    if (!form || !form->HandleAllocated() || !IsIconic(form->Handle()) || !IsWindowVisible(form->Handle()))
        return;
    SetIconVisible(true);
    HideMainForm();
}

void TCoolTrayIcon::ShowMainForm()
{
    TForm* form = Application->MainForm;
    if (!form)
        return;
    HWND wnd = form->Handle();
    if (IsIconic(wnd))
        ShowWindow(wnd, SW_RESTORE);
    form->Show();
    SetForegroundWindow(wnd);
}

void TCoolTrayIcon::HideMainForm()
{
    TForm* form = Application->MainForm;
    if (!form)
        return;
    form->Hide();
    ShowWindow(Application->Handle(), SW_HIDE);
}

TCoolTrayIcon::~TCoolTrayIcon()
{
    // The shell knows the icon by window and id, so it is removed while the window still exists.
    if (FIconShown)
        Notify(NIM_DELETE);
    if (FWindow) {
        // Cleared first, so that the messages DestroyWindow sends no longer reach this
        // half-destroyed object.
        SetWindowLongPtrA(FWindow, GWLP_USERDATA, 0);
        DestroyWindow(FWindow);
    }
}

void TCoolTrayIcon::SetIconList(TImageList* list)
{
    // Kept as a bare pointer and read on later updates, so the list must outlive its use here or
    // be replaced.
    FIconList = list;
    UpdateIcon();
}

void TCoolTrayIcon::SetCycleIcons(bool value)
{
    FCycleIcons = value;
    FCycleTimer->SetEnabled(value);
}

void TCoolTrayIcon::SetCycleInterval(unsigned value)
{
    FCycleInterval = value;
    FCycleTimer->SetInterval(value);
}

void TCoolTrayIcon::SetIconIndex(int value)
{
    if (value == FIconIndex)
        return;
    FIconIndex = value;
    UpdateIcon();
}

void TCoolTrayIcon::SetHint(const std::string& value)
{
    if (value == FHint)
        return;
    FHint = value;
    // While no icon is shown the hint is only stored; the next NIM_ADD carries it.
    if (FIconShown)
        Notify(NIM_MODIFY);
}

void TCoolTrayIcon::SetIconVisible(bool value)
{
    FIconVisible = value;
    UpdateIcon();
}

void TCoolTrayIcon::CycleStep()
{
    int count = FIconList ? FIconList->Count() : 0;
    if (count <= 0)
        return;
    // With 3 images, 2 goes to 0. A negative index, or one past the end of a list that has shrunk,
    // also restarts at 0.
    SetIconIndex(FIconIndex + 1 < count && FIconIndex >= 0 ? FIconIndex + 1 : 0);
    if (OnCycle)
        OnCycle(this);
}

void TCoolTrayIcon::UpdateIcon()
{
    if (!FIconVisible) {
        if (FIconShown)
            Notify(NIM_DELETE);
        FIconShown = false;
        return;
    }
    TIconHandle icon = FIconList ? FIconList->GetIcon(FIconIndex) : TIconHandle();
    // When the list yields no image, the former one stays in use.
    if (icon)
        FIcon = std::move(icon);
    if (FIconShown) {
        Notify(NIM_MODIFY);
    } else {
        // A refused add leaves FIconShown false, so the next UpdateIcon tries to add again instead
        // of modifying.
        FIconShown = Notify(NIM_ADD);
    }
}

bool TCoolTrayIcon::Notify(DWORD action)
{
    if (!FWindow)
        return false;
    // Zeroed, so the last byte of szTip, which the copy below does not reach, ends the text.
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof(data);
    data.hWnd = FWindow;
    data.uID = IconId;
    data.uFlags = NIF_MESSAGE | NIF_TIP | (FIcon ? NIF_ICON : 0);
    data.uCallbackMessage = WM_TRAYNOTIFY;
    data.hIcon = FIcon.Handle();
    // The shell holds at most sizeof(szTip) - 1 characters of hint.
    std::strncpy(data.szTip, FHint.c_str(), sizeof(data.szTip) - 1);
    return Shell_NotifyIconA(action, &data) != FALSE;
}

void TCoolTrayIcon::DoTrayMessage(UINT mouseMessage)
{
    if (OnTrayMessage)
        OnTrayMessage(this, mouseMessage);
    // Read after the event, so a menu that the handler sets or clears counts for this very
    // message.
    if (!PopupMenu)
        return;
    if (mouseMessage == WM_RBUTTONUP) {
        ShowPopup();
    } else if (mouseMessage == WM_LBUTTONDBLCLK) {
        if (TMenuItem* item = PopupMenu->DefaultItem())
            item->Click();
    }
}

void TCoolTrayIcon::ShowPopup()
{
    POINT at{};
    GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    HWND owner = TPopupMenu::OwnerWindow();
    SetForegroundWindow(owner);
    PopupMenu->Popup(at.x, at.y);
    // An empty message after the menu closes makes Windows switch to its owner; without it, the
    // next menu could vanish as soon as it opens.
    PostMessageA(owner, WM_NULL, 0, 0);
}

LRESULT TCoolTrayIcon::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TRAYNOTIFY) {
        // lParam carries the mouse message itself, as no newer notification version is requested
        // from the shell.
        DoTrayMessage(static_cast<UINT>(lParam));
        return 0;
    }
    if (msg == WM_TRAYMINIMIZED) {
        MinimizedToTray();
        return 0;
    }
    // A failed registration leaves 0, which is also WM_NULL, hence the first test.
    if (FTaskbarCreated && msg == FTaskbarCreated) {
        // The notification area came (back): it has forgotten our icon.
        FIconShown = false;
        // With FIconShown reset, UpdateIcon adds the icon anew; a modify would name an icon the
        // shell no longer has.
        UpdateIcon();
        return 0;
    }
    return DefWindowProcA(FWindow, msg, wParam, lParam);
}

LRESULT CALLBACK TCoolTrayIcon::StaticProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TCoolTrayIcon*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    // Null before the constructor stores the pointer and after the destructor clears it.
    if (!self)
        return DefWindowProcA(wnd, msg, wParam, lParam);
    return Guarded("tray icon", LRESULT(0), [&] { return self->WindowProc(msg, wParam, lParam); });
}
