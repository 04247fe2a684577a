#include "classlib/StdCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "classlib/Application.h"

void InitCommonControlsOnce()
{
    // The initialiser of a local static runs on the first call only, so callers may call this
    // freely before they create a control.
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                  ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

// The result belongs to the system or to the window class, so callers must not delete it. A class
// brush of COLOR_BTNFACE + 1, which is 16, becomes system colour 15; a null window gives the
// button face.
HBRUSH BackgroundBrushOf(HWND wnd)
{
    auto brush = wnd ? GetClassLongPtrA(wnd, GCLP_HBRBACKGROUND) : 0;
    // A class may name a system colour (COLOR_xxx + 1) instead of a brush.
    if (brush > 0 && brush <= COLOR_MENUBAR + 1)
        return GetSysColorBrush(static_cast<int>(brush - 1));
    return brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_BTNFACE);
}

bool PaintMessage(HWND wnd, UINT msg, WPARAM wParam, const std::function<void(HDC, const RECT&)>& paint)
{
    if (msg == WM_PAINT) {
        TPaintDC dc(wnd);
        if (dc.DC())
            paint(dc.DC(), dc.Area());
        return true;
    }
    if (msg == WM_PRINTCLIENT) {
        RECT r;
        GetClientRect(wnd, &r);
        auto dc = reinterpret_cast<HDC>(wParam);
        FillRect(dc, &r, BackgroundBrushOf(wnd));
        paint(dc, r);
        return true;
    }
    return false;
}

// The search starts at the control itself, so a form passed in is its own result.
TForm* GetParentForm(TWinControl* control)
{
    for (TWinControl* c = control; c; c = c->Parent())
        if (auto* form = dynamic_cast<TForm*>(c))
            return form;
    return nullptr;
}

// TLabel

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner) { InitVisible(true); }

// The window goes first: its font is a member and would otherwise be freed while still selected.
TLabel::~TLabel() { DestroyWnd(); }

void TLabel::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClassName = "STATIC";
    // SS_NOTIFY makes the static control report clicks; without it ChildCommand would get no
    // STN_CLICKED. WordWrap is read here for the style, so the style follows its value at window
    // creation.
    params.Style |= SS_NOTIFY | (WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
}

void TLabel::CreateWndDone()
{
    // The font goes first because AdjustSize measures with the font the window reports.
    ApplyFont();
    AdjustSize();
}

void TLabel::SetCaption(const std::string& caption)
{
    SetText(caption);
    AdjustSize();
    // A transparent label shows its parent through: the old text must go with it.
    if (Transparent && HandleAllocated() && Parent() && Parent()->HandleAllocated()) {
        RECT r{Left(), Top(), Left() + Width(), Top() + Height()};
        InvalidateRect(Parent()->Handle(), &r, TRUE);
    }
}

void TLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
    AdjustSize();
}

void TLabel::SetFont(const TControlFont& font)
{
    FFont = font;
    if (HandleAllocated()) {
        ApplyFont();
        AdjustSize();
        // Repaints even if the size stays the same, since a change of colour alone shows only when
        // CtlColor is asked again.
        Invalidate();
    }
}

void TLabel::ApplyFont()
{
    // Color is not tested because it is no part of a font object: a label that differs only in
    // colour still uses the default font.
    if (FFont.Name.empty() && FFont.Height == 0 && FFont.Style == 0) {
        FFontObject.Reset();
        SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont()), TRUE);
        return;
    }
    LOGFONTA lf{};
    // Starts from the default font, so an empty name or a height of 0 leaves that part as it is.
    // Weight, italic, underline and strikeout are always overwritten from Style.
    GetObjectA(DefaultFont(), sizeof(lf), &lf);
    if (FFont.Height)
        lf.lfHeight = -std::abs(FFont.Height);
    if (!FFont.Name.empty())
        lstrcpynA(lf.lfFaceName, FFont.Name.c_str(), LF_FACESIZE);
    lf.lfWeight = (FFont.Style & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (FFont.Style & fsItalic) != 0;
    lf.lfUnderline = (FFont.Style & fsUnderline) != 0;
    lf.lfStrikeOut = (FFont.Style & fsStrikeOut) != 0;
    TGdiObject font(CreateFontIndirectA(&lf));
    SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), TRUE);
    // WM_SETFONT does not hand over ownership, so the label has to keep the font alive while the
    // window draws with it.
    FFontObject = std::move(font);
}

void TLabel::AdjustSize()
{
    if (!FAutoSize || !HandleAllocated())
        return;
    HDC dc = GetDC(FHandle);
    auto font = reinterpret_cast<HFONT>(SendMessageA(FHandle, WM_GETFONT, 0, 0));
    // A DC from GetDC starts with the system font; measuring without this selection would give the
    // wrong size.
    HGDIOBJ old = SelectObject(dc, font ? font : DefaultFont());
    std::string text = Text();
    RECT r{0, 0, WordWrap ? Width() : 0, 0};
    // DT_CALCRECT only measures. With word wrap the current width is the limit and the height
    // grows; otherwise the width follows the text. Empty text is measured as a space, which keeps
    // the height of one line while the width becomes 0.
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &r, DT_CALCRECT | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(FHandle, dc);
    SetBounds(Left(), Top(), text.empty() ? 0 : r.right - r.left, r.bottom - r.top);
}

HBRUSH TLabel::CtlColor(HDC dc)
{
    SetTextColor(dc, ColorToRGB(FFont.Color));
    SetBkMode(dc, TRANSPARENT);
    // Painting the label with the parent's background brush, and the text without a background of
    // its own, makes it blend into the parent.
    return BackgroundBrushOf(Parent() ? Parent()->Handle() : nullptr);
}

LRESULT TLabel::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETCURSOR && Cursor == crHandPoint) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        // Returning here keeps the default handling from setting the arrow again.
        return TRUE;
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}

LRESULT TLabel::ChildCommand(WORD code)
{
    if (code == STN_CLICKED && OnClick)
        OnClick(this);
    return 0;
}

// TEdit

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 121, 21);
    InitVisible(true);
}

// The window goes first: it may still ask for its colour brush (a member) while it goes.
TEdit::~TEdit() { DestroyWnd(); }

void TEdit::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClassName = "EDIT";
    params.Style |= WS_TABSTOP | ES_AUTOHSCROLL;
    if (FReadOnly)
        params.Style |= ES_READONLY;
    if (OEMConvert)
        params.Style |= ES_OEMCONVERT;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    if (HandleAllocated())
        SendMessageA(FHandle, EM_SETREADONLY, value, 0);
}

void TEdit::SetColor(TColor value)
{
    FColor = value;
    // Drops the cached brush so that the next CtlColor makes one in the new colour.
    FBrush.Reset();
    Invalidate();
}

HBRUSH TEdit::CtlColor(HDC dc)
{
    // A read-only edit asks like a static control: give it the window colour unless told otherwise.
    if (!FBrush.Handle())
        FBrush.Reset(CreateSolidBrush(ColorToRGB(FColor)));
    // The background colour fills behind the characters and the brush fills the rest, so both must
    // come from FColor. The brush stays owned by the edit and is reused at each call.
    SetBkColor(dc, ColorToRGB(FColor));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return static_cast<HBRUSH>(FBrush.Handle());
}

LRESULT TEdit::ChildCommand(WORD code)
{
    if (code == EN_CHANGE && OnChange)
        OnChange(this);
    return 0;
}

// TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 145, 21);
    InitVisible(true);
}

void TComboItems::Clear()
{
    FStrings.clear();
    FCombo->FItemIndex = -1;
    if (!FCombo->HandleAllocated())
        return;
    // CB_RESETCONTENT empties the edit part as well; the list goes, the text stays.
    std::string text = FCombo->Text();
    SendMessageA(FCombo->Handle(), CB_RESETCONTENT, 0, 0);
    SetWindowTextA(FCombo->Handle(), text.c_str());
}

int TComboItems::Add(const std::string& text)
{
    FStrings.push_back(text);
    if (FCombo->HandleAllocated())
        SendMessageA(FCombo->Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return Count() - 1;
}

void TComboBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClassName = "COMBOBOX";
    params.Style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
    // The height of a combo box's window includes its list.
    params.Height = Height() + DropDownCount * 16 + 2;
    // The window name does not reach the edit part: it is set once the window exists.
    FTextAtCreation = params.Caption;
}

void TComboBox::CreateWndDone()
{
    std::string text = std::move(FTextAtCreation);
    FTextAtCreation.clear();
    for (const std::string& s : Items.FStrings)
        SendMessageA(FHandle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (FItemIndex >= 0)
        SendMessageA(FHandle, CB_SETCURSEL, FItemIndex, 0);
    else
        SetWindowTextA(FHandle, text.c_str());
}

int TComboBox::ItemIndex() const
{
    // The user's picks are not copied into FItemIndex, so a living control is asked. Its answer
    // for no selection, CB_ERR, is -1 as well.
    if (FHandle)
        return static_cast<int>(SendMessageA(FHandle, CB_GETCURSEL, 0, 0));
    return FItemIndex;
}

// An index out of range counts as -1, no selection. CB_SETCURSEL sends no CBN_SELCHANGE, so
// setting the index in code does not run OnChange. Before the window exists the item's string is
// stored as the text instead.
void TComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= Items.Count())
        index = -1;
    FItemIndex = index;
    if (HandleAllocated()) {
        SendMessageA(FHandle, CB_SETCURSEL, index, 0);
    } else if (index >= 0) {
        SetText(Items[index]);
    }
}

LRESULT TComboBox::ChildCommand(WORD code)
{
    if ((code == CBN_EDITCHANGE || code == CBN_SELCHANGE) && OnChange)
        OnChange(this);
    return 0;
}

// TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 97, 17);
    InitVisible(true);
}

TCheckBox::~TCheckBox()
{
    // The tooltip is owned by a window of the parent's and may already have been destroyed along
    // with it, hence the IsWindow test.
    if (FTooltip && IsWindow(FTooltip))
        DestroyWindow(FTooltip);
}

void TCheckBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClassName = "BUTTON";
    params.Style |= WS_TABSTOP | BS_AUTOCHECKBOX;
}

void TCheckBox::CreateWndDone()
{
    SendMessageA(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    UpdateTooltip();
}

bool TCheckBox::Checked() const
{
    if (FHandle)
        return SendMessageA(FHandle, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return FChecked;
}

void TCheckBox::SetChecked(bool value)
{
    FChecked = value;
    // BM_SETCHECK sends no BN_CLICKED, so OnClick runs for the user's clicks and not for this
    // call.
    if (HandleAllocated())
        SendMessageA(FHandle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::SetHint(const std::string& hint)
{
    FHint = hint;
    if (HandleAllocated())
        UpdateTooltip();
}

void TCheckBox::UpdateTooltip()
{
    if (FHint.empty() || !Parent())
        return;
    InitCommonControlsOnce();
    HWND parent = Parent()->Handle();
    if (!FTooltip || !IsWindow(FTooltip)) {
        FTooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        if (!FTooltip)
            return;
    }
    // Two tools: the box itself while enabled, and its place in the parent, which gets the mouse
    // messages while the box is disabled.
    TOOLINFOA self{};
    self.cbSize = sizeof(self);
    // The tool is identified by the box's window handle, and TTF_SUBCLASS lets the tooltip watch
    // the mouse messages by itself.
    self.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    self.hwnd = parent;
    self.uId = reinterpret_cast<UINT_PTR>(FHandle);
    self.lpszText = const_cast<char*>(FHint.c_str());
    // Deleting first lets this method run again with a new hint without adding the tool twice;
    // deleting an unknown tool does nothing.
    SendMessageA(FTooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&self));
    SendMessageA(FTooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&self));
    TOOLINFOA place{};
    place.cbSize = sizeof(place);
    place.uFlags = TTF_SUBCLASS;
    place.hwnd = parent;
    // WndProc finds this tool again by the same parent window and id, so the two places must
    // agree.
    place.uId = 1;
    place.rect = RECT{Left(), Top(), Left() + Width(), Top() + Height()};
    place.lpszText = const_cast<char*>(FHint.c_str());
    SendMessageA(FTooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&place));
    SendMessageA(FTooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&place));
}

LRESULT TCheckBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the move first; then the tool's area in the parent follows. A box at
    // 10, 20 of size 97 by 17 gives the rectangle 10, 20, 107, 37.
    LRESULT result = TWinControl::WndProc(msg, wParam, lParam);
    if (msg == WM_WINDOWPOSCHANGED && FTooltip && IsWindow(FTooltip) && Parent()) {
        TOOLINFOA place{};
        place.cbSize = sizeof(place);
        place.hwnd = Parent()->Handle();
        place.uId = 1;
        place.rect = RECT{Left(), Top(), Left() + Width(), Top() + Height()};
        SendMessageA(FTooltip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&place));
    }
    return result;
}

LRESULT TCheckBox::ChildCommand(WORD code)
{
    if (code == BN_CLICKED) {
        // BS_AUTOCHECKBOX has already toggled the box when BN_CLICKED arrives, so this stores the
        // new state before the handler runs.
        FChecked = Checked();
        if (OnClick)
            OnClick(this);
    }
    return 0;
}

// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 75, 25);
    InitVisible(true);
}

void TButton::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClassName = "BUTTON";
    params.Style |= WS_TABSTOP | (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::SetDefault(bool value)
{
    FDefault = value;
    if (HandleAllocated())
        SendMessageA(FHandle, BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click()
{
    // The result is set before OnClick runs, so a handler can still replace it. A button without a
    // form above it just runs the handler.
    if (TForm* form = GetParentForm(this))
        form->SetModalResult(ModalResult);
    if (OnClick)
        OnClick(this);
}

LRESULT TButton::ChildCommand(WORD code)
{
    if (code == BN_CLICKED)
        Click();
    return 0;
}

// TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 185, 105);
    InitVisible(true);
}

void TGroupBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = "TGroupBox";
    // Clipping keeps the frame from painting over the children, WS_EX_CONTROLPARENT lets Tab reach
    // them, and the redraw styles repaint everything on a resize because the frame depends on the
    // size.
    params.Style |= WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CONTROLPARENT;
    params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
}

void TGroupBox::SetCaption(const std::string& caption)
{
    SetText(caption);
    // The caption is drawn by PaintContent, so a new text needs a repaint, with erasing to remove
    // the old one.
    if (HandleAllocated())
        InvalidateRect(FHandle, nullptr, TRUE);
}

// Keeps aligned children off the etched frame and below the caption: 0, 0, 185, 105 from the base
// becomes 2, 15, 183, 103.
RECT TGroupBox::AlignRect()
{
    RECT r = TWinControl::AlignRect();
    r.left += 2;
    r.right -= 2;
    r.top += 15;
    r.bottom -= 2;
    return r;
}

void TGroupBox::PaintContent(HDC dc, const RECT& rect)
{
    HGDIOBJ old = SelectObject(dc, DefaultFont());
    std::string caption = Text();
    SIZE extent{0, 13};
    GetTextExtentPoint32A(dc, caption.empty() ? " " : caption.c_str(), caption.empty() ? 1 : static_cast<int>(caption.size()), &extent);
    RECT client;
    GetClientRect(FHandle, &client);
    // The top edge runs through the middle of the caption: a text height of 13 puts it at 6.
    RECT frame{client.left, client.top + extent.cy / 2, client.right, client.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!caption.empty()) {
        // Drawn after the edge, to cut a gap into it. A caption 40 pixels wide clears 8 to 52 and
        // is written from 10 to 50, leaving 2 pixels on both sides.
        RECT text{8, 0, 8 + extent.cx + 4, extent.cy};
        FillRect(dc, &text, BackgroundBrushOf(FHandle));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        TextOutA(dc, 10, 0, caption.c_str(), static_cast<int>(caption.size()));
    }
    SelectObject(dc, old);
}

LRESULT TGroupBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (PaintMessage(FHandle, msg, wParam, [this](HDC dc, const RECT& r) { PaintContent(dc, r); }))
        return 0;
    return TWinControl::WndProc(msg, wParam, lParam);
}
