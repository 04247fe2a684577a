// The grid's messages: painting, keyboard, mouse (row selection, column sizing) and scroll bars.
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "classlib/Grids.h"
#include "classlib/Menus.h"

namespace {
// A column border can be grabbed this many pixels to either side.
constexpr int SizingSlack = 3;
// Lower limit while a border is dragged: however far left the pointer goes, the width stays
// positive.
constexpr int MinColWidth = 1;
} // namespace

// The column whose right border lies under x in a fixed row, or -1.
int TDrawGrid::SizingColAt(int x, int y) const
{
    // Sizing works from the fixed rows alone; a press further down is left to cell selection.
    if (!HasOption(goColSizing) || y < 0 || y >= FixedHeight())
        return -1;
    int best = -1;
    // One more than the slack, so that a distance of exactly 3 passes the strict comparison below
    // and 4 does not. With borders at 50 and 54, x = 53 gives distances 3 and 1 and the second
    // column wins; on a tie the column met first stays.
    int bestDistance = SizingSlack + 1;
    for (const Span& c : VisibleCols(ClientArea().right)) {
        int border = c.start + c.size;
        int distance = std::abs(x - border);
        if (distance < bestDistance) {
            best = c.index;
            bestDistance = distance;
        }
    }
    return best;
}

// Keys that change the row adjust a local copy and share the clamping and scrolling at the end.
// Left, right and unhandled keys return before that.
void TDrawGrid::OnKeyDown(WPARAM key)
{
    bool rowSelect = HasOption(goRowSelect);
    int row = FRow;
    switch (key) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_PRIOR: row -= VisibleRowCount(); break;
    case VK_NEXT: row += VisibleRowCount(); break;
    // With row selection Home and End go to the first and last row; otherwise they move the column
    // and the row passes through unchanged.
    case VK_HOME:
        if (rowSelect)
            row = FFixedRows;
        else
            SetCol(FFixedCols);
        break;
    case VK_END:
        if (rowSelect)
            row = FRowCount - 1;
        else
            SetCol(ColCount() - 1);
        break;
    case VK_LEFT:
        // A whole-row selection has no column to step through, so the arrows scroll sideways
        // instead.
        if (rowSelect)
            SetLeftCol(FLeftCol - 1);
        else if (FCol > FFixedCols)
            SetCol(FCol - 1);
        return;
    case VK_RIGHT:
        if (rowSelect)
            SetLeftCol(FLeftCol + 1);
        else if (FCol < ColCount() - 1)
            SetCol(FCol + 1);
        return;
    default:
        return;
    }
    // std::clamp needs its lower bound not to exceed the upper one, which fails when there are no
    // rows below the fixed ones.
    if (FRowCount <= FFixedRows)
        return;
    // With one fixed row and 10 rows, paging down 5 from row 8 gives 13, which becomes 9; paging
    // up from row 3 gives -2, which becomes 1.
    row = std::clamp(row, FFixedRows, FRowCount - 1);
    MoveRow(row);
    ScrollRowIntoView(row);
}

void TDrawGrid::OnScroll(int bar, WORD code)
{
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    // SIF_ALL includes nTrackPos, the full 32-bit thumb position; the scroll message itself
    // carries just 16 bits of it.
    si.fMask = SIF_ALL;
    GetScrollInfo(FHandle, bar, &si);
    bool vertical = bar == SB_VERT;
    int first = vertical ? FTopRow : FLeftCol;
    int fixed = vertical ? FFixedRows : FFixedCols;
    // At least 1, so that a page click still moves when the bar reports no page size.
    int page = std::max(1, static_cast<int>(si.nPage));
    switch (code) {
    case SB_LINEUP: --first; break;
    case SB_LINEDOWN: ++first; break;
    case SB_PAGEUP: first -= page; break;
    case SB_PAGEDOWN: first += page; break;
    case SB_TOP: first = fixed; break;
    case SB_BOTTOM: first = vertical ? FRowCount - 1 : ColCount() - 1; break;
    case SB_THUMBTRACK:
        // Without live tracking the grid stays put until SB_THUMBPOSITION arrives as the thumb is
        // let go.
        if (!HasOption(goThumbTracking))
            return;
        // Bar positions count from the first scrollable row or column: position 20 with one fixed
        // row means row 21.
        first = fixed + si.nTrackPos;
        break;
    case SB_THUMBPOSITION: first = fixed + si.nTrackPos; break;
    default: return;
    }
    if (vertical)
        SetTopRow(first);
    else
        SetLeftCol(first);
}

void TDrawGrid::OnMouseDown(int x, int y)
{
    if (FHandle && GetFocus() != FHandle)
        ::SetFocus(FHandle);
    int sizing = SizingColAt(x, y);
    if (sizing >= 0) {
        FSizingCol = sizing;
        // The x at which the width would be zero. Pressing at 103 on a column 50 wide stores 53,
        // and moving to 120 then gives 67; a press slightly off the border therefore causes no
        // jump.
        FSizingOrigin = x - FColWidths[sizing];
        // Capture keeps the mouse moves coming when the pointer leaves the window during the drag.
        SetCapture(FHandle);
        return;
    }
    int col, row;
    MouseToCell(x, y, col, row);
    if (row < FFixedRows || col < 0)
        return;
    // A click in a fixed column selects the row but leaves the current column alone.
    if (!HasOption(goRowSelect) && col >= FFixedCols)
        SetCol(col);
    MoveRow(row);
    ScrollRowIntoView(row);
}

void TDrawGrid::OnMouseMove(int x, int y)
{
    if (FSizingCol < 0)
        return;
    int width = std::max(MinColWidth, x - FSizingOrigin);
    if (width != FColWidths[FSizingCol])
        SetColWidths(FSizingCol, width);
}

LRESULT TDrawGrid::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        FInvalidPending = false;
        TPaintDC dc(FHandle);
        PaintContent(dc.DC(), dc.Area());
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client = ClientArea();
        PaintContent(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY:
        FDestroying = true;
        break;
    case WM_GRID_SCROLLBARS:
        FScrollBarsPending = false;
        UpdateScrollBars();
        return 0;
    case WM_SIZE:
        UpdateScrollBars();
        Invalidate();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRow(FRow);
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        OnScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        SetTopRow(FTopRow - notches * 3);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (FSizingCol >= 0)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        FSizingCol = -1;
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(FHandle, &p);
            if (FSizingCol >= 0 || SizingColAt(p.x, p.y) >= 0) {
                SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    case WM_CONTEXTMENU: {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x == -1 && y == -1) {
            // From the keyboard: below the selected row's first cell.
            RECT r = CellRect(FLeftCol, FRow);
            POINT p{r.left + 4, r.bottom};
            ClientToScreen(FHandle, &p);
            x = p.x;
            y = p.y;
        }
        DoContextPopup(x, y);
        return 0;
    }
    default:
        break;
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}

void TDrawGrid::DoContextPopup(int x, int y)
{
    if (PopupMenu)
        PopupMenu->Popup(x, y);
}
