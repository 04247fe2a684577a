// The in-place editor of TStringGrid (goEditing): when it opens, what its keys do, when it closes.
#include <windowsx.h>

#include "classlib/Grids.h"

// TInplaceEdit

namespace {
// The cell's text starts at Left + 2, Top + 2, and so does the editor's: its left margin is the
// edit's own, the top one a strip of frame that the editor paints itself.
constexpr int TextMargin = 2;
} // namespace

TInplaceEdit::TInplaceEdit(TComponent* AOwner, TStringGrid* grid) : TWinControl(AOwner), FGrid(grid)
{
    InitVisible(false);
}

void TInplaceEdit::CreateWndDone()
{
    // The frame was measured while the window was made, before our window procedure saw it.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TInplaceEdit::PaintTopMargin()
{
    RECT r;
    GetWindowRect(FHandle, &r);
    RECT strip{0, 0, r.right - r.left, TextMargin};
    TWindowDC dc(FHandle, true);
    // The brush the edit paints its background with, asked for as the edit asks.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(FHandle), WM_CTLCOLOREDIT,
                                                       reinterpret_cast<WPARAM>(dc.Handle()),
                                                       reinterpret_cast<LPARAM>(FHandle)));
    ::FillRect(dc.Handle(), &strip, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
}

void TInplaceEdit::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClassName = "EDIT";
    params.Style |= ES_AUTOHSCROLL;
}

LRESULT TInplaceEdit::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCALCSIZE: {
        LRESULT result = TWinControl::WndProc(msg, wParam, lParam);
        reinterpret_cast<RECT*>(lParam)->top += TextMargin; // rgrc[0] or the one RECT alike
        return result;
    }
    case WM_NCPAINT: {
        LRESULT result = TWinControl::WndProc(msg, wParam, lParam);
        PaintTopMargin();
        return result;
    }
    case WM_GETDLGCODE: {
        // Enter and Esc belong to the editor, not to the dialog's default and cancel buttons.
        LRESULT code = TWinControl::WndProc(msg, wParam, lParam);
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            FGrid->HideEditor(wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == '\r' || wParam == 27)
            return 0; // already handled as a key; the edit would only beep
        break;
    case WM_KILLFOCUS: {
        LRESULT result = TWinControl::WndProc(msg, wParam, lParam);
        // The focus went elsewhere (Tab, a click outside): the text is kept, as with Enter.
        if (FGrid->FEditing && FGrid->FEditor == this)
            FGrid->HideEditor(true);
        return result;
    }
    default:
        break;
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}

// TStringGrid's part

TStringGrid::~TStringGrid()
{
    // The editor's window goes while the grid is whole: its last messages find nothing to write.
    FEditing = false;
    delete FEditor;
}

bool TStringGrid::CanEditCurrentCell() const
{
    return HasOption(goEditing) && Row() >= FixedRows() && Col() >= FixedCols() && Row() < RowCount() &&
           Col() < ColCount();
}

void TStringGrid::ShowEditor()
{
    if (CanEditCurrentCell())
        OpenEditor(Cell(Col(), Row()), true);
}

void TStringGrid::OpenEditor(const std::string& text, bool selectAll)
{
    if (FEditing || !FHandle || !CanEditCurrentCell())
        return;
    RECT r = CellRect(Col(), Row());
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (!FEditor) {
        FEditor = MakeOwned<TInplaceEdit>(this, this);
        FEditor->SetParent(this);
    }
    // The whole cell: no highlight of the current cell shows around the editor.
    FEditor->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    HWND edit = FEditor->Handle();
    // The grid's font as it is now: the editor never keeps one of its own that could go first.
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    SendMessageA(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(TextMargin, TextMargin));
    // Set while the editor is hidden and idle, never from one of its own notifications.
    FEditor->SetText(text);
    FEditCol = Col();
    FEditRow = Row();
    FEditing = true;
    FEditor->Show();
    ::SetFocus(edit);
    if (selectAll)
        SendMessageA(edit, EM_SETSEL, 0, -1);
    else
        SendMessageA(edit, EM_SETSEL, text.size(), text.size());
}

void TStringGrid::HideEditor(bool keep)
{
    if (!FEditing)
        return;
    // First, so that the focus moving away below does not come back here.
    FEditing = false;
    if (keep)
        SetCell(FEditCol, FEditRow, FEditor->Text());
    HWND edit = FEditor->HandleAllocated() ? FEditor->Handle() : nullptr;
    if (edit && GetFocus() == edit && FHandle)
        ::SetFocus(FHandle);
    // The window stays: it is only hidden, so nothing of it goes while it may be in use.
    FEditor->Hide();
}

LRESULT TStringGrid::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN:
        if (wParam == VK_F2 && HasOption(goEditing)) {
            ShowEditor();
            return 0;
        }
        break;
    case WM_CHAR:
        // A typed character opens the editor with that character in place of the text.
        if (HasOption(goEditing) && wParam >= 32 && wParam != 127 && CanEditCurrentCell()) {
            OpenEditor(std::string(1, static_cast<char>(wParam)), false);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        HideEditor(true);
        int col, row;
        MouseToCell(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), col, row);
        bool onCurrent = col == Col() && row == Row();
        LRESULT result = TDrawGrid::WndProc(msg, wParam, lParam);
        // A click on the cell that was current already, or a double click on any cell.
        if (HasOption(goEditing) && col == Col() && row == Row() && (onCurrent || msg == WM_LBUTTONDBLCLK))
            ShowEditor();
        return result;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_SIZE:
        // The cell moves away under the editor: keep what was typed and close it.
        HideEditor(true);
        break;
    default:
        break;
    }
    return TDrawGrid::WndProc(msg, wParam, lParam);
}
