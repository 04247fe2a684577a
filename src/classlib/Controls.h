// The window object: one C++ object tied to one HWND, messages dispatched to virtual members.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "classlib/Classes.h"

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TPopupMenu;

// Parameters of a window about to be created; CreateParams fills them in.
struct TCreateParams {
    std::string WinClassName;    // our own class, registered on first use
    std::string SystemClassName; // or a system class ("BUTTON", "EDIT"...), subclassed after creation
    std::string Caption;
    DWORD Style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ExStyle = 0;
    UINT ClassStyle = CS_DBLCLKS;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    HBRUSH Background = nullptr;
    HICON Icon = nullptr;
};

class TWinControl : public TComponent {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The window, created on first use (the parent's first).
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* parent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth();
    int ClientHeight();
    void SetClientSize(int width, int height);

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    std::string Text() const;
    void SetText(const std::string& text);

    TPopupMenu* PopupMenu = nullptr;
    // Tried first for every message of the window (a main menu routes its commands through it);
    // returning true ends the message with the given result.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> MessageHook;

    void Invalidate();
    // Paints at once what is pending.
    void Update();
    void SetFocus();

    // Position among the parent's children: the order of creation, of the z-order and of Tab.
    int TabOrder() const;
    void SetTabOrder(int value);

    int ControlCount() const { return static_cast<int>(FChildren.size()); }
    TWinControl* Controls(int index) const { return FChildren.at(index); }

    // The object of a window of ours, or null.
    static TWinControl* FromHandle(HWND wnd);

    // Lays out the aligned children in the client area.
    void Realign();

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    void DestroyWnd();
    // Called once the window exists (after CreateWindowEx returned).
    virtual void CreateWndDone() {}
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam);
    // Client area left to children with alClient after the other aligned children took theirs.
    virtual RECT AlignRect();
    // A WM_COMMAND or WM_NOTIFY of a child window, reflected to the child's object.
    virtual LRESULT ChildCommand(WORD code) { return 0; }
    virtual LRESULT ChildNotify(NMHDR* header) { return 0; }
    // WM_CTLCOLOR* of this control, reflected from its parent; null keeps the system's colours.
    virtual HBRUSH CtlColor(HDC dc) { return nullptr; }
    HFONT DefaultFont();
    // Controls start visible (their window appears with the parent's); forms start hidden.
    void InitVisible(bool value) { FVisible = value; }

    HWND FHandle = nullptr;

private:
    static LRESULT CALLBACK StaticWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void UpdateBoundsFromWindow();
    // Puts the window right after its previous sibling, so that Tab follows FChildren.
    void PlaceInZOrder();

    TWinControl* FParent = nullptr;
    std::vector<TWinControl*> FChildren;
    WNDPROC FDefWndProc = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = false;
    bool FEnabled = true;
    TAlign FAlign = alNone;
    mutable std::string FText;
    bool FRealigning = false;
};

// Creates a control for its owner and puts it into parent at the given client position.
template <class T>
T* PlaceControl(TWinControl* parent, TComponent* owner, int left, int top, int width, int height)
{
    T* control = MakeOwned<T>(owner);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}
