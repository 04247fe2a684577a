#include "classlib/Forms.h"

#include <algorithm>
#include <vector>

#include "classlib/Application.h"
#include "classlib/TabOrder.h"

TForm* TForm::FActiveForm = nullptr;

namespace {
std::vector<TForm*>& AllForms()
{
    // Made at the first call, so the list is ready even for a form built during static
    // initialization.
    static std::vector<TForm*> forms;
    return forms;
}

// A window of ours that can take the focus: the nearest ancestor of wnd with an object.
HWND ControlOf(HWND form, HWND wnd)
{
    // Part of a composite control, such as the edit inside a system combo box, may have no object;
    // the walk then ends at the control around it.
    while (wnd && wnd != form && !TWinControl::FromHandle(wnd))
        wnd = GetParent(wnd);
    return wnd == form ? nullptr : wnd;
}

bool Usable(TWinControl* control)
{
    return control->HandleAllocated() && IsWindowVisible(control->Handle()) && IsWindowEnabled(control->Handle());
}

// The first usable control of kind T below `control`, in tab order, that `match` accepts.
template <class T, class Match>
T* FindUsable(TWinControl* control, Match match)
{
    for (int i = 0; i < control->ControlCount(); ++i) {
        TWinControl* child = control->Controls(i);
        if (!Usable(child))
            continue;
        if (auto* found = dynamic_cast<T*>(child); found && match(*found))
            return found;
        if (T* inner = FindUsable<T>(child, match))
            return inner;
    }
    return nullptr;
}

TDialogButton* FindDialogButton(TWinControl* control, bool cancel)
{
    return FindUsable<TDialogButton>(control, [cancel](TDialogButton& b) { return cancel ? b.IsCancel() : b.IsDefault(); });
}

bool IsPageKey(WPARAM key) { return key == VK_TAB || key == VK_NEXT || key == VK_PRIOR; }

// Windows of this thread that a modal showing disables, and gives back at its end.
class TDisabledWindows {
public:
    explicit TDisabledWindows(HWND except) : FExcept(except)
    {
        EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(this));
        // Disabling starts only when the list is complete. Windows that were already disabled are
        // not in it, so a nested modal showing does not enable at its end what the outer one still
        // keeps disabled.
        for (HWND wnd : FWindows)
            EnableWindow(wnd, FALSE);
    }
    ~TDisabledWindows()
    {
        // A listed window may have been destroyed while the modal form was up.
        for (HWND wnd : FWindows)
            if (IsWindow(wnd))
                EnableWindow(wnd, TRUE);
    }
    TDisabledWindows(const TDisabledWindows&) = delete;
    TDisabledWindows& operator=(const TDisabledWindows&) = delete;

private:
    static BOOL CALLBACK Collect(HWND wnd, LPARAM data)
    {
        auto* self = reinterpret_cast<TDisabledWindows*>(data);
        if (wnd != self->FExcept && IsWindowVisible(wnd) && IsWindowEnabled(wnd))
            self->FWindows.push_back(wnd);
        return TRUE;
    }
    HWND FExcept;
    std::vector<HWND> FWindows;
};

BOOL CALLBACK FindModalWindow(HWND wnd, LPARAM data)
{
    if (GetWindowThreadProcessId(wnd, nullptr) != GetCurrentThreadId() || !IsWindowVisible(wnd) || !IsWindowEnabled(wnd))
        return TRUE;
    *reinterpret_cast<HWND*>(data) = wnd;
    return FALSE;
}
} // namespace

void BringForward(HWND wnd)
{
    SetForegroundWindow(wnd);
    SetActiveWindow(wnd);
}

void BringModalWindowForward()
{
    // EnumWindows goes from the top of the window order down.
    HWND modal = nullptr;
    EnumWindows(FindModalWindow, reinterpret_cast<LPARAM>(&modal));
    if (modal)
        BringForward(modal);
}

TForm::TForm(TComponent* AOwner, const std::string& className) : TWinControl(AOwner), FClassName(className)
{
    InstallKeyFilter();
    AllForms().push_back(this);
}

TForm::~TForm()
{
    // The handler runs while the form is still in the list, so FormOf can still find it.
    if (OnDestroy)
        OnDestroy(this);
    if (FActiveForm == this)
        FActiveForm = nullptr;
    auto& forms = AllForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

TForm* TForm::FormOf(HWND wnd)
{
    if (!wnd)
        return nullptr;
    // GA_ROOT follows parents but not owners: a separate popup window owned by a form does not
    // count as part of that form.
    HWND root = GetAncestor(wnd, GA_ROOT);
    for (TForm* form : AllForms())
        if (form->FHandle && form->FHandle == root)
            return form;
    return nullptr;
}

void TForm::InstallKeyFilter()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Application->AddMessageFilter([](MSG& msg) {
        if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE && !IsPageKey(msg.wParam)))
            return false;
        TForm* form = FormOf(msg.hwnd);
        return form && IsWindowEnabled(form->FHandle) && form->DialogKey(msg);
    });
}

bool TForm::DialogKey(MSG& msg)
{
    const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const bool pageKey = IsPageKey(msg.wParam);
    // Ctrl counts only with the page keys, and PageDown and PageUp only with Ctrl.
    if (GetKeyState(VK_MENU) < 0 || (control && !pageKey) || (!control && pageKey && msg.wParam != VK_TAB))
        return false;
    // A control that wants the key (an open drop-down list, a multi-line edit) keeps it.
    auto code = static_cast<UINT>(SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return false;
    if (control)
        return TurnPage(msg.hwnd, msg.wParam == VK_NEXT || (msg.wParam == VK_TAB && !shift));
    HWND current = ControlOf(FHandle, msg.hwnd);
    switch (msg.wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return false;
        HWND next = NextTabStop(FHandle, current, shift);
        if (next) {
            ::SetFocus(next);
            if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessageA(next, EM_SETSEL, 0, -1);
        }
        return true;
    }
    case VK_RETURN: {
        // A focused button answers Enter itself, as if it were the default one.
        auto* focused = dynamic_cast<TDialogButton*>(TWinControl::FromHandle(current));
        TDialogButton* button = focused ? focused : FindDialogButton(this, false);
        if (!button)
            return false;
        button->Click();
        return true;
    }
    default: {
        TDialogButton* button = FindDialogButton(this, true);
        if (!button)
            return false;
        button->Click();
        return true;
    }
    }
}

bool TForm::TurnPage(HWND focus, bool goForward)
{
    TDialogPages* pages = nullptr;
    for (HWND wnd = focus; wnd && wnd != FHandle && !pages; wnd = GetParent(wnd))
        pages = dynamic_cast<TDialogPages*>(TWinControl::FromHandle(wnd));
    if (!pages)
        pages = FindUsable<TDialogPages>(this, [](TDialogPages&) { return true; });
    if (!pages)
        return false;
    pages->SelectNextPage(goForward);
    return true;
}

void TForm::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = FClassName;
    // Assigned and not added: a form is a top-level window, so the style bits set by the base
    // class are replaced.
    params.Style = WS_CLIPCHILDREN | WS_CAPTION;
    if (BorderIcons & biSystemMenu)
        params.Style |= WS_SYSMENU;
    if (BorderStyle == bsSizeable) {
        params.Style |= WS_THICKFRAME;
    } else if (BorderStyle == bsDialog) {
        params.ExStyle |= WS_EX_DLGMODALFRAME;
    }
    // A dialog gets no minimize or maximize box, whatever BorderIcons says.
    if (BorderStyle != bsDialog) {
        if (BorderIcons & biMinimize)
            params.Style |= WS_MINIMIZEBOX;
        if (BorderIcons & biMaximize)
            params.Style |= WS_MAXIMIZEBOX;
    }
    if (FormStyle == fsStayOnTop)
        params.ExStyle |= WS_EX_TOPMOST;
    params.ExStyle |= WS_EX_CONTROLPARENT;
    if (ColorIndex >= 0)
        params.Background = GetSysColorBrush(ColorIndex);
    params.WndParent = nullptr;
}

void TForm::CreateWndDone()
{
    // The program's icon, in the title bar too. A dialog frame shows none there, as the system's
    // dialogs do: it only answers WM_GETICON with it.
    if (BorderStyle != bsDialog)
        for (WPARAM which : {ICON_BIG, ICON_SMALL})
            SendMessageA(FHandle, WM_SETICON, which, reinterpret_cast<LPARAM>(Application->Icon(which)));
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TForm::Close()
{
    if (FModal) {
        SetModalResult(mrCancel);
        return;
    }
    if (FClosing || (Application->MainForm == this && Application->Terminated())) {
        BringModalWindowForward();
        return;
    }
    TCloseAction action = caHide;
    if (OnClose) {
        // Reset however OnClose ends: a failed save lets a later close ask again.
        struct TDeciding {
            bool& flag;
            explicit TDeciding(bool& f) : flag(f) { flag = true; }
            ~TDeciding() { flag = false; }
        } deciding(FClosing);
        OnClose(this, action);
    }
    if (action == caNone)
        return;
    if (Application->MainForm == this) {
        Application->Terminate();
        return;
    }
    if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Hide();
}

void TForm::SetModalResult(TModalResult value)
{
    FModalResult = value;
    // Wakes the modal loop when the value was set outside a message of its own.
    if (FModal && FHandle)
        PostMessageA(FHandle, WM_NULL, 0, 0);
}

TModalResult TForm::ShowModal()
{
    if (FModal || (FHandle && IsWindowVisible(FHandle)))
        throw Exception("Cannot make a visible window modal");
    HWND self = Handle();
    HWND previous = GetActiveWindow();
    if (previous && !IsWindowVisible(previous))
        previous = nullptr;
    // An owned window stays above its owner. The visible main form stands in when this thread has
    // no visible active window.
    HWND owner = previous;
    if (!owner && Application->MainForm && Application->MainForm != this && Application->MainForm->HandleAllocated() &&
        IsWindowVisible(Application->MainForm->Handle()))
        owner = Application->MainForm->Handle();
    // For a top-level window this index sets the owner, not the parent.
    SetWindowLongPtrA(self, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    // A drag or menu tracking in progress would go on holding the mouse; WM_CANCELMODE lets the
    // holder end it properly first.
    if (HWND capture = GetCapture())
        SendMessageA(capture, WM_CANCELMODE, 0, 0);
    ReleaseCapture();

    // The old result is cleared before the loop starts, or a second showing would end at once with
    // the answer of the first.
    FModalResult = mrNone;
    FModal = true;
    {
        // At the end of this block, also when an exception leaves it, FModal is cleared first and
        // then the other windows are enabled.
        TDisabledWindows disabled(self);
        struct TModalEnd {
            TForm* form;
            ~TModalEnd() { form->FModal = false; }
        } modalEnd{this};
        Show();
        SetActiveWindow(self);
        // A window that was still the active one when it hid gets no new WM_ACTIVATE.
        if (GetActiveWindow() == self && FActiveForm != this)
            Activated(true);
        while (true) {
            Application->HandleMessage();
            if (Application->Terminated()) {
                if (FModalResult == mrNone)
                    FModalResult = mrCancel;
                break;
            }
            // A form that was hidden or lost its window during a message ends the showing without
            // OnClose, as cancelled unless a result was already set.
            if (!FHandle || !IsWindowVisible(FHandle)) {
                if (FModalResult == mrNone)
                    FModalResult = mrCancel;
                break;
            }
            if (FModalResult != mrNone) {
                // The handler can still refuse: caNone resets the result to mrNone and the loop
                // goes on serving messages.
                TCloseAction action = caHide;
                if (OnClose)
                    OnClose(this, action);
                if (action != caNone)
                    break;
                FModalResult = mrNone;
            }
        }
    }
    // The others are enabled again before the form hides, so that activation returns to them.
    if (FHandle) {
        ShowWindow(FHandle, SW_HIDE);
        // Owned windows are destroyed together with their owner, so the tie is cut once the form
        // is hidden.
        SetWindowLongPtrA(FHandle, GWLP_HWNDPARENT, 0);
    }
    Hide();
    // A handler may have destroyed or hidden the earlier window in the meantime.
    if (previous && IsWindow(previous) && IsWindowVisible(previous))
        SetActiveWindow(previous);
    return FModalResult;
}

TWindowState TForm::WindowState() const
{
    // The live window is asked, since the user can minimize or maximize it without SetWindowState;
    // the field answers only while there is no window.
    if (FHandle) {
        if (IsIconic(FHandle))
            return wsMinimized;
        if (IsZoomed(FHandle))
            return wsMaximized;
        return wsNormal;
    }
    return FWindowState;
}

void TForm::SetWindowState(TWindowState state)
{
    FWindowState = state;
    // ShowWindow would make a hidden form appear, so for one of those only the field changes.
    if (FHandle && IsWindowVisible(FHandle))
        ShowWindow(FHandle, state == wsMinimized ? SW_MINIMIZE : state == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

void TForm::ApplyPosition()
{
    if (Position == poDesigned)
        return;
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // A minimized main form has no useful rectangle to centre on, so the work area is kept.
    if (Position == poMainFormCenter && Application->MainForm && Application->MainForm != this &&
        Application->MainForm->HandleAllocated() && IsWindowVisible(Application->MainForm->Handle()) &&
        !IsIconic(Application->MainForm->Handle()))
        GetWindowRect(Application->MainForm->Handle(), &area);
    RECT r;
    GetWindowRect(FHandle, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    // In an area from 0 to 1920 a form 400 wide goes to x = 760. A form 1000 high in an area 900
    // high would get y = -50; the limit of 0 below keeps its title bar on the screen.
    int x = area.left + (area.right - area.left - w) / 2;
    int y = area.top + (area.bottom - area.top - h) / 2;
    SetWindowPos(FHandle, nullptr, std::max(0, x), std::max(0, y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Activated(bool focus)
{
    if (focus) {
        // The remembered control may since have been destroyed, moved to another parent, hidden or
        // disabled; the first Tab stop then takes over.
        if (FLastFocus && IsWindow(FLastFocus) && IsChild(FHandle, FLastFocus) && IsWindowVisible(FLastFocus) &&
            IsWindowEnabled(FLastFocus))
            ::SetFocus(FLastFocus);
        else
            FocusFirstControl();
    }
    // Activation that comes back from a message box or another program is no new activation.
    if (FActiveForm != this) {
        FActiveForm = this;
        if (OnActivate)
            OnActivate(this);
    }
}

void TForm::FocusFirstControl()
{
    HWND first = NextTabStop(FHandle, nullptr, false);
    ::SetFocus(first ? first : FHandle);
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            if (lParam == 0) {
                ApplyPosition();
                if (FormStyle == fsStayOnTop)
                    SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
            DoShow();
        } else if (lParam == 0 && FActiveForm == this) {
            FActiveForm = nullptr;
        }
        break;
    case WM_GETICON:
        // The task bar and the task switcher ask for it.
        if (LRESULT icon = TWinControl::WndProc(msg, wParam, lParam))
            return icon;
        return reinterpret_cast<LRESULT>(Application->Icon(wParam));
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(FHandle, focus))
                FLastFocus = focus;
            break;
        }
        Activated(HIWORD(wParam) == 0);
        return 0;
    default:
        break;
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}
