/*
 * Ties one C++ control object to one window, made lazily on the first call that needs its handle.
 * CreateWnd collects parameters through the virtual CreateParams, creates the parent's window on
 * the way, then the visible children, lays them out and shows the result last. Messages enter
 * StaticWndProc, which finds the object through the window's user data and passes them to the
 * virtual WndProc; command, notify and colour messages from children are handed on to the child's
 * own object. Until a window exists, the fields hold bounds, text and state, and they are also
 * what a destroyed window is made again from. The order of FChildren drives tab order, z-order and
 * layout, so code that changes it has to reposition windows too.
 */
#include "classlib/Controls.h"

#include <algorithm>
#include <set>

#include "classlib/Application.h"

namespace {
// Registration is keyed by name alone: the first caller's style, background and icon hold for
// later windows of that name. Controls that need different ones must use different class names.
void RegisterOnce(const TCreateParams& params, WNDPROC proc)
{
    static std::set<std::string> registered;
    if (registered.count(params.WinClassName))
        return;
    WNDCLASSA wc{};
    wc.style = params.ClassStyle;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = params.Background ? params.Background : GetSysColorBrush(COLOR_BTNFACE);
    wc.hIcon = params.Icon;
    wc.lpszClassName = params.WinClassName.c_str();
    RegisterClassA(&wc);
    registered.insert(params.WinClassName);
}
} // namespace

TWinControl::TWinControl(TComponent* AOwner) : TComponent(AOwner) {}

TWinControl::~TWinControl()
{
    // Children that other owners hold must not point at a parent that is gone.
    for (TWinControl* child : FChildren)
        child->FParent = nullptr;
    FChildren.clear();
    // Leaving the parent's list keeps its later Realign and PlaceInZOrder from reaching a
    // destroyed object.
    if (FParent) {
        auto& siblings = FParent->FChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    DestroyWnd();
}

// Cuts the link between object and window before destroying it. With the user data zeroed, the
// messages sent during DestroyWindow no longer reach WndProc, which matters in the destructor,
// where the derived parts are already gone. A system class gets its own procedure back first so
// that it can release what it holds. Child windows go down with this one, and their objects clear
// their own handles on WM_NCDESTROY.
void TWinControl::DestroyWnd()
{
    if (!FHandle)
        return;
    HWND wnd = FHandle;
    SetWindowLongPtrA(wnd, GWLP_USERDATA, 0);
    if (FDefWndProc)
        SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc));
    FHandle = nullptr;
    DestroyWindow(wnd);
}

// Relies on the pointer that CreateWnd or StaticWndProc stored in the user data; null once
// DestroyWnd has zeroed it.
TWinControl* TWinControl::FromHandle(HWND wnd)
{
    if (!wnd)
        return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
}

HWND TWinControl::Handle()
{
    if (!FHandle)
        CreateWnd();
    return FHandle;
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.WinClassName = "TWinControl";
    params.X = FLeft;
    params.Y = FTop;
    params.Width = FWidth;
    params.Height = FHeight;
    params.Caption = FText;
    if (FParent) {
        // Asking for the parent's handle may create the whole chain of ancestors, and with it this
        // window.
        params.WndParent = FParent->Handle();
        params.Style |= WS_CHILD;
    } else {
        params.Style &= ~WS_CHILD;
    }
    if (!FEnabled)
        params.Style |= WS_DISABLED;
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    // Making the parent's window made ours too (a visible child is created with its parent).
    if (FHandle)
        return;
    // Windows refuses to create a child window without a parent, so the style is dropped even if
    // an override set it.
    if (params.WndParent == nullptr && (params.Style & WS_CHILD))
        params.Style &= ~WS_CHILD;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!params.SystemClassName.empty()) {
        // A system class runs its own procedure during creation, so the handle is taken from the
        // return value and subclassing follows. WS_VISIBLE is held back here and below, so nothing
        // shows before the children are made and laid out.
        FHandle = CreateWindowExA(params.ExStyle, params.SystemClassName.c_str(), params.Caption.c_str(),
                                  params.Style & ~WS_VISIBLE, params.X, params.Y, params.Width,
                                  params.Height, params.WndParent, nullptr, instance, nullptr);
        if (!FHandle)
            throw Exception("Cannot create a window of class " + params.SystemClassName);
        SetWindowLongPtrA(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        FDefWndProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWndProc)));
    } else {
        RegisterOnce(params, StaticWndProc);
        // The return value is not needed: StaticWndProc sets FHandle on WM_NCCREATE, from the
        // object passed as the last argument, so handlers that run during creation can already use
        // it.
        CreateWindowExA(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(),
                        params.Style & ~WS_VISIBLE, params.X, params.Y, params.Width, params.Height,
                        params.WndParent, nullptr, instance, this);
        if (!FHandle)
            throw Exception("Cannot create a window of class " + params.WinClassName);
    }
    SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont()), FALSE);
    PlaceInZOrder();
    // The system may have chosen another position or size than asked for; the fields take over the
    // real ones before CreateWndDone and the layout use them.
    UpdateBoundsFromWindow();
    CreateWndDone();
    for (TWinControl* child : FChildren)
        if (child->FVisible)
            child->Handle();
    Realign();
    if (FVisible)
        ShowWindow(FHandle, FParent ? SW_SHOWNA : SW_SHOW);
}

HFONT TWinControl::DefaultFont()
{
    // "MS Sans Serif" 8 pt is the look the layouts were made for; Wine maps it to its own face.
    static HFONT font = [] {
        HDC dc = GetDC(nullptr);
        // A negative height asks for character height without internal leading. At 96 dpi, 8 pt
        // gives 8 * 96 / 72 = 10.67, rounded by MulDiv to 11, so -11. The font is made once and
        // shared by all controls, so no control may delete it.
        int height = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
        ReleaseDC(nullptr, dc);
        return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    }();
    return font;
}

void TWinControl::UpdateBoundsFromWindow()
{
    if (!FHandle)
        return;
    RECT r;
    GetWindowRect(FHandle, &r);
    // Screen coordinates become relative to the parent's client area: a window at screen (110, 70)
    // in a parent whose client area starts at (100, 50) gets Left 10 and Top 20. Without a parent
    // they stay screen coordinates.
    if (FParent && FParent->FHandle)
        MapWindowPoints(HWND_DESKTOP, FParent->FHandle, reinterpret_cast<POINT*>(&r), 2);
    FLeft = r.left;
    FTop = r.top;
    FWidth = r.right - r.left;
    FHeight = r.bottom - r.top;
}

void TWinControl::SetParent(TWinControl* parent)
{
    if (parent == FParent)
        return;
    if (FParent) {
        auto& siblings = FParent->FChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    FParent = parent;
    if (FParent)
        FParent->FChildren.push_back(this);
    if (FHandle) {
        ::SetParent(FHandle, FParent ? FParent->Handle() : nullptr);
        // A window that changes parent must be put in line with its new siblings, or Tab would not
        // follow FChildren.
        PlaceInZOrder();
    } else if (FParent && FParent->FHandle && FVisible) {
        Handle();
    }
    if (FParent)
        FParent->Realign();
}

int TWinControl::TabOrder() const
{
    if (!FParent)
        return -1;
    auto& siblings = FParent->FChildren;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (!FParent)
        return;
    auto& siblings = FParent->FChildren;
    // Removing first makes the value an index into the list without this control. In A, B, C,
    // moving A to 2 leaves B, C and gives B, C, A; a value of 9 is clamped to 2 with the same
    // result.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    value = std::clamp(value, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + value, this);
    PlaceInZOrder();
}

void TWinControl::PlaceInZOrder()
{
    if (!FHandle || !FParent)
        return;
    HWND after = HWND_TOP;
    // Finds the nearest earlier sibling that has a window; those without one are skipped and take
    // their place when created. If there is none, the window goes to the top.
    for (TWinControl* sibling : FParent->FChildren) {
        if (sibling == this)
            break;
        if (sibling->FHandle)
            after = sibling->FHandle;
    }
    SetWindowPos(FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (FHandle)
        SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // An aligned control keeps only part of the bounds it was given: the layout sets the rest
    // again, for example left, top and width for alTop.
    if (FParent && FAlign != alNone)
        FParent->Realign();
}

int TWinControl::ClientWidth()
{
    RECT r{};
    GetClientRect(Handle(), &r);
    return r.right;
}

int TWinControl::ClientHeight()
{
    RECT r{};
    GetClientRect(Handle(), &r);
    return r.bottom;
}

void TWinControl::SetClientSize(int width, int height)
{
    RECT r{0, 0, width, height};
    TCreateParams params;
    CreateParams(params);
    // Grows the client rectangle by the frame the styles ask for. With 8 pixel borders and a 31
    // pixel top, 300 x 200 becomes (-8, -31, 308, 208), so the window is 316 x 239.
    AdjustWindowRectEx(&r, params.Style, FALSE, params.ExStyle);
    SetBounds(FLeft, FTop, r.right - r.left, r.bottom - r.top);
}

void TWinControl::SetVisible(bool value)
{
    FVisible = value;
    if (value) {
        if (FParent && !FParent->FHandle)
            return; // shown when the parent's window is made
        HWND wnd = Handle();
        ShowWindow(wnd, FParent ? SW_SHOWNA : SW_SHOW);
    } else if (FHandle) {
        ShowWindow(FHandle, SW_HIDE);
    }
    // Hidden children take no part in the layout, so showing or hiding one changes the space of
    // its aligned siblings.
    if (FParent)
        FParent->Realign();
}

void TWinControl::SetEnabled(bool value)
{
    FEnabled = value;
    if (FHandle)
        EnableWindow(FHandle, value);
}

void TWinControl::SetAlign(TAlign value)
{
    FAlign = value;
    if (FParent)
        FParent->Realign();
}

std::string TWinControl::Text() const
{
    if (FHandle) {
        int n = GetWindowTextLengthA(FHandle);
        std::string text(n + 1, '\0');
        n = GetWindowTextA(FHandle, text.data(), n + 1);
        // The reported length can exceed what is copied, so the string is cut to the count
        // returned, which also drops the terminator. FText keeps the copy for when the window is
        // gone.
        text.resize(n);
        FText = text;
    }
    return FText;
}

void TWinControl::SetText(const std::string& text)
{
    FText = text;
    if (FHandle)
        SetWindowTextA(FHandle, text.c_str());
}

void TWinControl::Invalidate()
{
    if (FHandle)
        InvalidateRect(FHandle, nullptr, FALSE);
}

void TWinControl::Update()
{
    if (FHandle)
        UpdateWindow(FHandle);
}

void TWinControl::SetFocus()
{
    ::SetFocus(Handle());
}

RECT TWinControl::AlignRect()
{
    RECT r{};
    if (FHandle)
        GetClientRect(FHandle, &r);
    return r;
}

void TWinControl::Realign()
{
    // The flag stops a second layout from starting inside this one, since moving children sends
    // messages that can lead back here.
    if (!FHandle || FRealigning)
        return;
    FRealigning = true;
    RECT r = AlignRect();
    auto place = [](TWinControl* c, int l, int t, int w, int h) {
        c->FLeft = l;
        c->FTop = t;
        c->FWidth = w;
        c->FHeight = h;
        if (c->FHandle)
            SetWindowPos(c->FHandle, nullptr, l, t, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // The passes fix who gets the corners: top and bottom take the full width, left and right the
    // height between them, alClient the rest. In 200 x 100, a 20 high alTop and a 50 wide alLeft
    // leave (50, 20) with 150 x 80. Within a pass, FChildren order decides who sits nearer the
    // edge.
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TWinControl* c : FChildren) {
            if (c->FAlign != pass || !c->FVisible)
                continue;
            // Children can ask for more than there is: two 20 high bars in a height of 30 leave
            // -10, taken as 0.
            int w = std::max<int>(0, r.right - r.left), h = std::max<int>(0, r.bottom - r.top);
            switch (pass) {
            case alTop:
                place(c, r.left, r.top, w, c->FHeight);
                // Read after placing, because the window may have settled on another height, which
                // its WM_WINDOWPOSCHANGED has by then written back to FHeight.
                r.top += c->FHeight;
                break;
            case alBottom:
                place(c, r.left, r.bottom - c->FHeight, w, c->FHeight);
                r.bottom -= c->FHeight;
                break;
            case alLeft:
                place(c, r.left, r.top, c->FWidth, h);
                r.left += c->FWidth;
                break;
            case alRight:
                place(c, r.right - c->FWidth, r.top, c->FWidth, h);
                r.right -= c->FWidth;
                break;
            default:
                // The rectangle is not reduced here, so several alClient children all get the same
                // area, one over another.
                place(c, r.left, r.top, w, h);
                break;
            }
        }
    }
    FRealigning = false;
}

LRESULT TWinControl::DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (FDefWndProc)
        return CallWindowProcA(FDefWndProc, FHandle, msg, wParam, lParam);
    return DefWindowProcA(FHandle, msg, wParam, lParam);
}

LRESULT TWinControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (MessageHook) {
        LRESULT result = 0;
        if (MessageHook(msg, wParam, lParam, result))
            return result;
    }
    switch (msg) {
    case WM_SIZE:
        // Only windows of our own classes are laid out here; a subclassed system control needs
        // WM_SIZE in its own procedure.
        if (!FDefWndProc) {
            Realign();
            return 0;
        }
        break;
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED:
        if (!FRealigning)
            UpdateBoundsFromWindow();
        // Must go on to the default handler: DefWindowProc turns WM_WINDOWPOSCHANGED into WM_SIZE
        // and WM_MOVE, and without that WM_SIZE no layout would follow a resize.
        break;
    case WM_COMMAND:
        // Zero for commands from menus and accelerators, which go to the default handler;
        // otherwise the handle of the control that sent the command.
        if (lParam) {
            if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && child != this)
                return child->ChildCommand(HIWORD(wParam));
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && child != this)
            if (HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (TWinControl* child = FromHandle(header->hwndFrom); child && child != this)
            return child->ChildNotify(header);
        break;
    }
    default:
        break;
    }
    return DefaultHandler(msg, wParam, lParam);
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* self;
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        self = static_cast<TWinControl*>(cs->lpCreateParams);
        if (self) {
            self->FHandle = wnd;
            SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = FromHandle(wnd);
    }
    // Some messages arrive before WM_NCCREATE has stored the object, and others after DestroyWnd
    // has let go of it; both get the default handling.
    if (!self)
        return DefWindowProcA(wnd, msg, wParam, lParam);
    LRESULT result =
        Guarded("window procedure", LRESULT(0), [&] { return self->WndProc(msg, wParam, lParam); });
    if (msg == WM_NCDESTROY && self->FHandle == wnd)
        self->FHandle = nullptr; // destroyed with its parent: made again on next use
    return result;
}
