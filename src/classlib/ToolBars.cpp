/*
 * Wraps the common controls' tool bar, rebar and status bar as window controls. A tool bar's
 * button list is the master copy: the window's buttons are rebuilt from it, and smaller changes of
 * an action are patched in by command number. Clicks travel the other way, from the window's
 * parent through the command number to the button and its handler or action. Bands and buttons may
 * be added before a window exists; they are put into it when it is created.
 */
#include "classlib/ToolBars.h"

#include <commctrl.h>

#include <algorithm>

#include "classlib/ImgList.h"

namespace {
void InitBarClasses()
{
    // The static's initialiser runs once, however many bars are created.
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_COOL_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}
} // namespace

// The command number comes from the bar's own counter, so it is unique within that bar only. The
// button joins FButtons before the rebuild, which reads that list.
TToolButton::TToolButton(TToolBar* toolBar, TToolButtonStyle style)
    : TComponent(toolBar), FToolBar(toolBar), FStyle(style), FCommand(toolBar->FNextCommand++),
      FLink([this] { FToolBar->ButtonChanged(this); })
{
    FToolBar->FButtons.push_back(this);
    FToolBar->RebuildButtons();
}

// The button leaves FButtons before the rebuild, which would otherwise still read it. While the
// whole bar is going there is no rebuild.
TToolButton::~TToolButton()
{
    FLink.SetAction(nullptr);
    auto& buttons = FToolBar->FButtons;
    buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
    if (!FToolBar->FDestroying)
        FToolBar->RebuildButtons();
}

// A handler in OnClick takes precedence: the action is then not executed, even when the button is
// disabled and the handler is skipped.
void TToolButton::Click()
{
    if (OnClick) {
        if (Enabled())
            OnClick(this);
    } else if (Action()) {
        Action()->Execute();
    }
}

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 29); }

TToolBar::~TToolBar()
{
    // The buttons reach back into FButtons while they go: free them while it still exists.
    FDestroying = true;
    // Each button's destructor removes it from FButtons, which is what ends this loop.
    while (!FButtons.empty())
        delete FButtons.back();
}

void TToolBar::CreateParams(TCreateParams& params)
{
    InitBarClasses();
    TWinControl::CreateParams(params);
    params.SystemClassName = TOOLBARCLASSNAMEA;
    // Inside a cool bar the band decides the size and place; CCS_NODIVIDER: no edge borders.
    params.Style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | TBSTYLE_TOOLTIPS |
                    CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;
}

void TToolBar::CreateWndDone()
{
    // The control must know the structure size before any button is added, so this precedes the
    // rebuild.
    SendMessageA(FHandle, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(FHandle, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages ? FImages->Handle() : nullptr));
    RebuildButtons();
}

void TToolBar::SetImages(TImageList* images)
{
    FImages = images;
    if (FHandle) {
        SendMessageA(FHandle, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages ? FImages->Handle() : nullptr));
        RebuildButtons();
    }
}

TToolButton* TToolBar::AddButton(TAction* action)
{
    auto* button = new TToolButton(this, tbsButton);
    button->SetAction(action);
    return button;
}

TToolButton* TToolBar::AddSeparator() { return new TToolButton(this, tbsSeparator); }

// Separators use up command numbers too, hence the test of the style. False tells the caller that
// the command is not from a button here.
bool TToolBar::ClickCommand(UINT command)
{
    for (TToolButton* button : FButtons)
        if (button->FCommand == command && button->FStyle == tbsButton) {
            button->Click();
            return true;
        }
    return false;
}

// Puts every visible button into the window again, in order.
void TToolBar::RebuildButtons()
{
    // Without a window the list alone is kept; CreateWndDone calls this again.
    if (!FHandle)
        return;
    while (SendMessageA(FHandle, TB_BUTTONCOUNT, 0, 0) > 0)
        SendMessageA(FHandle, TB_DELETEBUTTON, 0, 0);
    std::vector<TBBUTTON> items;
    for (TToolButton* button : FButtons) {
        // Remembers what the window was given, so that ButtonChanged can tell a change of
        // visibility from other changes.
        button->FShownVisible = button->Visible();
        if (!button->FShownVisible)
            continue;
        TBBUTTON b{};
        b.idCommand = static_cast<int>(button->FCommand);
        if (button->FStyle == tbsSeparator) {
            b.fsStyle = BTNS_SEP;
            b.iBitmap = 6; // width of the gap
        } else {
            b.fsStyle = BTNS_BUTTON;
            b.iBitmap = button->ImageIndex() >= 0 ? button->ImageIndex() : I_IMAGENONE;
            b.fsState = button->Enabled() ? TBSTATE_ENABLED : 0;
        }
        // -1 means no text.
        b.iString = -1;
        items.push_back(b);
    }
    if (!items.empty())
        SendMessageA(FHandle, TB_ADDBUTTONSA, items.size(), reinterpret_cast<LPARAM>(items.data()));
    SendMessageA(FHandle, TB_AUTOSIZE, 0, 0);
    // Tips come last: the update in SetTip applies to tools that the control registered when the
    // buttons were added.
    for (TToolButton* button : FButtons)
        if (button->FShownVisible && button->FStyle == tbsButton)
            SetTip(button);
}

// The tool bar's own tool tip control shows each button's hint as a fixed text.
void TToolBar::SetTip(TToolButton* button)
{
    // The member copy gives the tip structure a writable buffer and lets ButtonChanged notice a
    // new hint.
    button->FShownHint = button->Hint();
    HWND tips = reinterpret_cast<HWND>(SendMessageA(FHandle, TB_GETTOOLTIPS, 0, 0));
    if (!tips)
        return;
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = FHandle;
    info.uId = button->FCommand;
    info.lpszText = button->FShownHint.data();
    SendMessageA(tips, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

// An action of a button changed: its state goes into the window, a change of visibility rebuilds.
void TToolBar::ButtonChanged(TToolButton* button)
{
    if (!FHandle || FDestroying)
        return;
    // A hidden button is absent from the window, so there is nothing to patch: showing it means
    // inserting it at its place.
    if (button->Visible() != button->FShownVisible) {
        RebuildButtons();
        return;
    }
    if (!button->FShownVisible || button->FStyle != tbsButton)
        return;
    SendMessageA(FHandle, TB_ENABLEBUTTON, button->FCommand, MAKELPARAM(button->Enabled() ? TRUE : FALSE, 0));
    int image = button->ImageIndex() >= 0 ? button->ImageIndex() : I_IMAGENONE;
    // Sets the image only when it differs from the one shown.
    if (SendMessageA(FHandle, TB_GETBITMAP, button->FCommand, 0) != image)
        SendMessageA(FHandle, TB_CHANGEBITMAP, button->FCommand, image);
    if (button->Hint() != button->FShownHint)
        SetTip(button);
}

SIZE TToolBar::IdealSize()
{
    SIZE size{};
    SendMessageA(Handle(), TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}

// The result packs the width low and the height high: 0x00160017 is 23 wide and 22 high.
int TToolBar::ButtonHeight() { return HIWORD(SendMessageA(Handle(), TB_GETBUTTONSIZE, 0, 0)); }

TCoolBar::TCoolBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 150, 30);
    SetAlign(alTop);
}

void TCoolBar::CreateParams(TCreateParams& params)
{
    InitBarClasses();
    TWinControl::CreateParams(params);
    params.SystemClassName = REBARCLASSNAMEA;
    // Our own layout places the bar; its height follows the bands (AutoSize).
    params.Style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT | RBS_BANDBORDERS | CCS_NODIVIDER |
                    CCS_NORESIZE | CCS_NOPARENTALIGN;
}

void TCoolBar::CreateWndDone()
{
    // Bands added before the window existed go in now, in the order they were added.
    for (TWinControl* control : FBands)
        InsertBand(control);
    AutoSize();
}

void TCoolBar::AddBand(TWinControl* control)
{
    FBands.push_back(control);
    control->SetParent(this);
    control->SetVisible(true);
    if (FHandle) {
        InsertBand(control);
        AutoSize();
    }
}

// A tool bar is measured by its buttons, since its own bounds need not fit them: with buttons 200
// wide and 22 high in all, the band gets cx and cxIdeal 200 and cyMinChild 22. Other controls keep
// their current size. A minimum width of 0 lets the band shrink.
void TCoolBar::InsertBand(TWinControl* control)
{
    HWND child = control->Handle();
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE | RBBIM_IDEALSIZE;
    band.fStyle = RBBS_CHILDEDGE | RBBS_NOGRIPPER;
    band.hwndChild = child;
    int height = control->Height();
    int width = control->Width();
    if (auto* bar = dynamic_cast<TToolBar*>(control)) {
        SIZE ideal = bar->IdealSize();
        height = bar->ButtonHeight();
        width = ideal.cx;
    }
    band.cxMinChild = 0;
    band.cyMinChild = static_cast<UINT>(height);
    band.cx = static_cast<UINT>(width);
    band.cxIdeal = static_cast<UINT>(width);
    // Index -1 appends the band after the existing ones.
    SendMessageA(FHandle, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
}

void TCoolBar::AutoSize()
{
    if (!FHandle)
        return;
    int height = static_cast<int>(SendMessageA(FHandle, RB_GETBARHEIGHT, 0, 0));
    // Setting bounds only on a real difference keeps a height notification from causing another
    // resize once the heights agree.
    if (height > 0 && height != Height())
        SetBounds(Left(), Top(), Width(), height);
}

LRESULT TCoolBar::ChildNotify(NMHDR* header)
{
    if (header->code == RBN_HEIGHTCHANGE)
        AutoSize();
    return 0;
}

// A nonzero lParam is the window of the control that sent the command; menus and accelerators send
// 0. Commands that no tool bar button claims go on to the base class.
LRESULT TCoolBar::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A tool bar reports its clicks to its parent, the bar: hand them back to it.
    if (msg == WM_COMMAND && lParam)
        if (auto* bar = dynamic_cast<TToolBar*>(FromHandle(reinterpret_cast<HWND>(lParam))))
            if (bar->ClickCommand(LOWORD(wParam)))
                return 0;
    return TWinControl::WndProc(msg, wParam, lParam);
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 150, 19);
    SetAlign(alBottom);
}

void TStatusBar::CreateParams(TCreateParams& params)
{
    InitBarClasses();
    TWinControl::CreateParams(params);
    params.SystemClassName = STATUSCLASSNAMEA;
    // The common control's own sizing and docking are switched off, so the alBottom alignment
    // places the bar.
    params.Style |= WS_CLIPSIBLINGS | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER;
}

LRESULT TStatusBar::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the new size first; the whole bar is then repainted, background
    // included.
    LRESULT result = TWinControl::WndProc(msg, wParam, lParam);
    // Moved to its new size, the bar keeps its old picture and has only the new part painted:
    // the old grip would stay where the edge was.
    if (msg == WM_SIZE)
        InvalidateRect(FHandle, nullptr, TRUE);
    return result;
}
