#include "classlib/Grids.h"

#include <algorithm>

#include "classlib/Application.h"

namespace {
void ThrowIndex() { throw EInvalidGridOperation("Grid index out of range"); }
} // namespace

TDrawGrid::TDrawGrid(TComponent* AOwner) : TWinControl(AOwner), FColWidths(5, 64)
{
    SetBounds(0, 0, 320, 120);
    InitVisible(true); // as every other control: shown, and placed by its alignment
}

TDrawGrid::~TDrawGrid()
{
    FCanvas.SetHandle(nullptr);
}

void TDrawGrid::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = "TDrawGrid";
    params.Style |= WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Background = GetSysColorBrush(COLOR_WINDOW);
}

void TDrawGrid::CreateWndDone()
{
    FDestroying = false;
    FScrollBarsPending = false;
    UpdateScrollBars();
}

void TDrawGrid::SetFont(HFONT font)
{
    FFont = font;
    Changed();
}

// ---- dimensions -------------------------------------------------------------------------------

void TDrawGrid::SetColCount(int value)
{
    value = std::max(1, value);
    FColWidths.resize(value, FDefaultColWidth);
    // At least one scrolling column must remain, or the clamps below would have a lower bound
    // above the upper one. Going from 5 columns with 2 fixed to 2 columns leaves 1 fixed and puts
    // FCol on 1.
    if (FFixedCols >= value)
        FFixedCols = value - 1;
    FCol = std::clamp(FCol, FFixedCols, value - 1);
    FLeftCol = std::clamp(FLeftCol, FFixedCols, value - 1);
    ClampView();
    Changed();
}

void TDrawGrid::SetRowCount(int value)
{
    value = std::max(1, value);
    if (value == FRowCount)
        return;
    FRowCount = value;
    if (!FRowHeights.empty())
        FRowHeights.resize(value, FDefaultRowHeight);
    if (FFixedRows >= value)
        FFixedRows = value - 1;
    // With FRow at 8, shrinking to 5 rows moves it to 4. FRow is assigned directly, so
    // OnSelectCell does not fire for this move.
    FRow = std::max(FFixedRows, std::min(FRow, value - 1));
    FTopRow = std::max(FFixedRows, std::min(FTopRow, value - 1));
    ClampView();
    Changed();
}

void TDrawGrid::SetFixedCols(int value)
{
    if (value < 0 || value >= ColCount())
        ThrowIndex();
    // A view that began at the old first scrolling column begins at the new one.
    int old = FFixedCols;
    FFixedCols = value;
    // Going from 1 fixed column to 2 moves a current column of 1 to 2 and leaves 4 alone; going
    // back from 2 to 1 moves 2 to 1.
    FCol = FCol == old ? value : std::max(FCol, value);
    FLeftCol = FLeftCol == old ? value : std::max(FLeftCol, value);
    ClampView();
    Changed();
}

void TDrawGrid::SetFixedRows(int value)
{
    if (value < 0 || value >= FRowCount)
        ThrowIndex();
    int old = FFixedRows;
    FFixedRows = value;
    FRow = FRow == old ? value : std::max(FRow, value);
    FTopRow = FTopRow == old ? value : std::max(FTopRow, value);
    ClampView();
    Changed();
}

int TDrawGrid::ColWidths(int col) const
{
    if (col < 0 || col >= ColCount())
        ThrowIndex();
    return FColWidths[col];
}

void TDrawGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount())
        ThrowIndex();
    // A column of width 0 still takes up its grid line in the layout.
    FColWidths[col] = std::max(0, width);
    ClampView();
    Changed();
}

void TDrawGrid::SetDefaultColWidth(int value)
{
    FDefaultColWidth = std::max(0, value);
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    ClampView();
    Changed();
}

int TDrawGrid::RowHeights(int row) const
{
    if (row < 0 || row >= FRowCount)
        ThrowIndex();
    return FRowHeights.empty() ? FDefaultRowHeight : FRowHeights[row];
}

void TDrawGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= FRowCount)
        ThrowIndex();
    // The first height set for a single row fills in the whole vector. From then on its size must
    // equal FRowCount, which SetRowCount maintains.
    if (FRowHeights.empty())
        FRowHeights.assign(FRowCount, FDefaultRowHeight);
    FRowHeights[row] = std::max(0, height);
    ClampView();
    Changed();
}

void TDrawGrid::SetDefaultRowHeight(int value)
{
    FDefaultRowHeight = std::max(0, value);
    // Drops heights set for single rows; an empty vector makes RowHeights answer with the default.
    FRowHeights.clear();
    ClampView();
    Changed();
}

void TDrawGrid::SetGridLineWidth(int value)
{
    FGridLineWidth = std::max(0, value);
    ClampView();
    Changed();
}

void TDrawGrid::SetOptions(TGridOptions value)
{
    FOptions = value;
    Changed();
}

// ---- current cell and view --------------------------------------------------------------------

void TDrawGrid::SetRow(int value)
{
    if (value < FFixedRows || value >= FRowCount)
        ThrowIndex();
    // OnSelectCell fires inside MoveRow, before the view scrolls. Setting the row that is already
    // current fires nothing but still scrolls it into view.
    MoveRow(value);
    ScrollRowIntoView(value);
}

void TDrawGrid::SetCol(int value)
{
    if (value < FFixedCols || value >= ColCount())
        ThrowIndex();
    if (value == FCol)
        return;
    FCol = value;
    if (FCol < FLeftCol)
        SetLeftCol(FCol);
    // The old and new cells share this row, so one strip covers both. If SetLeftCol has just
    // invalidated the whole grid, this call does nothing.
    InvalidateRow(FRow);
}

void TDrawGrid::SetTopRow(int value)
{
    int old = FTopRow;
    FTopRow = std::max(FFixedRows, std::min(value, FRowCount - 1));
    ClampView();
    // Compared after clamping, so a request beyond the end that leaves the view where it was costs
    // no repaint.
    if (FTopRow != old) {
        UpdateScrollBars();
        Invalidate();
    }
}

void TDrawGrid::SetLeftCol(int value)
{
    int old = FLeftCol;
    FLeftCol = std::max(FFixedCols, std::min(value, ColCount() - 1));
    ClampView();
    if (FLeftCol != old) {
        UpdateScrollBars();
        Invalidate();
    }
}

int TDrawGrid::VisibleRowCount()
{
    RECT client = ClientArea();
    // With a client height of 100 and one fixed row of 24 plus a line of 1, 75 is left, enough for
    // three such rows.
    int avail = client.bottom - FixedHeight();
    int n = 0;
    for (int r = FTopRow, used = 0; r < FRowCount; ++r) {
        used += RowHeights(r) + FGridLineWidth;
        if (used > avail)
            break;
        ++n;
    }
    return std::max(1, n);
}

RECT TDrawGrid::ClientArea() const
{
    // Before a window exists the control's own size stands in; afterwards the client size leaves
    // out the border and scroll bars.
    RECT r{0, 0, Width(), Height()};
    if (FHandle)
        GetClientRect(FHandle, &r);
    return r;
}

int TDrawGrid::FixedHeight() const
{
    int h = 0;
    for (int r = 0; r < FFixedRows; ++r)
        h += RowHeights(r) + FGridLineWidth;
    return h;
}

int TDrawGrid::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < FFixedCols; ++c)
        w += FColWidths[c] + FGridLineWidth;
    return w;
}

// The first scrollable row such that it and every row after it fit below the fixed rows.
int TDrawGrid::MaxTopRow(int clientHeight) const
{
    int avail = clientHeight - FixedHeight();
    int r = FRowCount - 1;
    for (int used = 0; r >= FFixedRows; --r) {
        used += RowHeights(r) + FGridLineWidth;
        if (used > avail)
            break;
    }
    // With 10 rows of 24 plus 1, one of them fixed, and a height of 120, 95 is available: rows 9,
    // 8 and 7 use 75, row 6 does not fit, and the result is 7. If everything fits, r ends just
    // above the scrolling rows and the result is FFixedRows. If even the last row is too tall, the
    // result is that row.
    return std::max(FFixedRows, std::min(r + 1, FRowCount - 1));
}

// The same backward walk as MaxTopRow, over column widths.
int TDrawGrid::MaxLeftCol(int clientWidth) const
{
    int avail = clientWidth - FixedWidth();
    int c = ColCount() - 1;
    for (int used = 0; c >= FFixedCols; --c) {
        used += FColWidths[c] + FGridLineWidth;
        if (used > avail)
            break;
    }
    return std::max(FFixedCols, std::min(c + 1, ColCount() - 1));
}

void TDrawGrid::ClampView()
{
    if (!FHandle)
        return; // without a window there is no view to fit yet
    RECT client = ClientArea();
    // The upper limit keeps the view from scrolling on into empty space when a full page of rows
    // exists.
    FTopRow = std::max(FFixedRows, std::min(FTopRow, MaxTopRow(client.bottom)));
    FLeftCol = std::max(FFixedCols, std::min(FLeftCol, MaxLeftCol(client.right)));
}

void TDrawGrid::ScrollRowIntoView(int row)
{
    // SetRow runs the OnSelectCell handler first, and that may change the counts, so the row is
    // tested again here without throwing.
    if (row < FFixedRows || row >= FRowCount)
        return;
    int top = FTopRow;
    if (row < top) {
        top = row;
    } else if (FHandle) {
        int avail = ClientArea().bottom - FixedHeight();
        // With 75 available, rows of 25, top 1 and row 5, used starts at 125; dropping rows 1 and
        // 2 brings it to 75 and top to 3. The test top < row stops at a row taller than the room,
        // which then becomes the top row.
        int used = 0;
        for (int r = top; r <= row; ++r)
            used += RowHeights(r) + FGridLineWidth;
        // Drop rows from the top until the row's bottom is inside.
        while (used > avail && top < row) {
            used -= RowHeights(top) + FGridLineWidth;
            ++top;
        }
    }
    SetTopRow(top);
}

void TDrawGrid::MoveRow(int row)
{
    if (row == FRow)
        return;
    int old = FRow;
    FRow = row;
    // Both rows need repainting, as the highlight leaves one and enters the other. The handler
    // runs last and already reads the new row.
    InvalidateRow(old);
    InvalidateRow(row);
    if (OnSelectCell)
        OnSelectCell(this);
}

void TDrawGrid::Changed()
{
    // Many changes come in a burst (a task list of thousands): the scroll bars follow once.
    if (FHandle && !FScrollBarsPending) {
        FScrollBarsPending = true;
        PostMessageA(FHandle, WM_GRID_SCROLLBARS, 0, 0);
    }
    Invalidate();
}

void TDrawGrid::Invalidate()
{
    // Until the next paint the whole client area is invalid already.
    if (FHandle && !FInvalidPending) {
        FInvalidPending = true;
        // FALSE skips erasing the background: PaintContent fills the whole area itself, and
        // erasing first would flicker.
        InvalidateRect(FHandle, nullptr, FALSE);
    }
}

void TDrawGrid::UpdateScrollBars()
{
    if (!FHandle || FUpdatingScrollBars)
        return;
    // SetScrollInfo can show or hide a bar and so resize the client area; the flag stops a nested
    // call from starting the rounds again.
    FUpdatingScrollBars = true;
    // Showing or hiding one bar changes the room for the other: settle in a few rounds.
    for (int round = 0; round < 3; ++round) {
        RECT before = ClientArea();
        ClampView();
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = std::max(0, FRowCount - FFixedRows - 1);
        // The last position a scroll bar reaches is nMax - nPage + 1. With 10 rows, 1 fixed and
        // MaxTopRow 7, nMax is 8 and nPage 3, giving 6, which is row 7 counted from the first
        // scrolling row.
        si.nPage = FRowCount - MaxTopRow(before.bottom);
        si.nPos = FTopRow - FFixedRows;
        // A page as long as the range makes Windows hide the bar.
        if (FRowCount - FFixedRows <= 1 || MaxTopRow(before.bottom) == FFixedRows)
            si.nPage = si.nMax + 1;
        SetScrollInfo(FHandle, SB_VERT, &si, TRUE);
        si.nMax = std::max(0, ColCount() - FFixedCols - 1);
        // The width was measured before the vertical bar was set, so a change that bar causes is
        // picked up in the next round.
        si.nPage = ColCount() - MaxLeftCol(before.right);
        si.nPos = FLeftCol - FFixedCols;
        if (MaxLeftCol(before.right) == FFixedCols)
            si.nPage = si.nMax + 1;
        SetScrollInfo(FHandle, SB_HORZ, &si, TRUE);
        RECT after = ClientArea();
        if (after.right == before.right && after.bottom == before.bottom)
            break;
    }
    FUpdatingScrollBars = false;
}

// ---- geometry ---------------------------------------------------------------------------------

std::vector<TDrawGrid::Span> TDrawGrid::VisibleCols(int limit) const
{
    std::vector<Span> spans;
    int x = 0;
    for (int c = 0; c < FFixedCols && x < limit; ++c) {
        spans.push_back({c, x, FColWidths[c]});
        x += FColWidths[c] + FGridLineWidth;
    }
    // Scrolled-out columns are skipped while x runs on from the fixed ones. With one fixed column,
    // widths of 64, a line of 1 and FLeftCol 4, column 0 starts at 0, column 4 at 65 and column 5
    // at 130.
    for (int c = FLeftCol; c < ColCount() && x < limit; ++c) {
        spans.push_back({c, x, FColWidths[c]});
        x += FColWidths[c] + FGridLineWidth;
    }
    return spans;
}

std::vector<TDrawGrid::Span> TDrawGrid::VisibleRows(int limit) const
{
    std::vector<Span> spans;
    int y = 0;
    for (int r = 0; r < FFixedRows && y < limit; ++r) {
        spans.push_back({r, y, RowHeights(r)});
        y += RowHeights(r) + FGridLineWidth;
    }
    for (int r = FTopRow; r < FRowCount && y < limit; ++r) {
        spans.push_back({r, y, RowHeights(r)});
        y += RowHeights(r) + FGridLineWidth;
    }
    return spans;
}

RECT TDrawGrid::CellRect(int col, int row)
{
    RECT client = ClientArea();
    // Stays empty if the cell is scrolled out. A cell that is partly shown gets its full size,
    // which may reach past the client edge; the grid line is not included.
    RECT r{};
    for (const Span& c : VisibleCols(client.right)) {
        if (c.index != col)
            continue;
        for (const Span& s : VisibleRows(client.bottom))
            if (s.index == row)
                r = RECT{c.start, s.start, c.start + c.size, s.start + s.size};
    }
    return r;
}

void TDrawGrid::MouseToCell(int x, int y, int& col, int& row)
{
    col = row = -1;
    RECT client = ClientArea();
    // The grid line after a cell counts as part of it, so there are no gaps: with a width of 64, x
    // = 64 still hits column 0. Column and row are found separately, so one can be -1 while the
    // other is not.
    for (const Span& c : VisibleCols(client.right))
        if (x >= c.start && x < c.start + c.size + FGridLineWidth)
            col = c.index;
    for (const Span& s : VisibleRows(client.bottom))
        if (y >= s.start && y < s.start + s.size + FGridLineWidth)
            row = s.index;
}

void TDrawGrid::InvalidateRow(int row)
{
    if (!FHandle || FInvalidPending)
        return;
    RECT client = ClientArea();
    for (const Span& s : VisibleRows(client.bottom)) {
        if (s.index == row) {
            // Includes the line below the row, which PaintCell draws together with the cells.
            RECT r{0, s.start, client.right, s.start + s.size + FGridLineWidth};
            InvalidateRect(FHandle, &r, FALSE);
        }
    }
}

// ---- painting ---------------------------------------------------------------------------------

void TDrawGrid::PaintContent(HDC dc, const RECT& asked)
{
    if (!dc || FDestroying)
        return;
    // Whatever rectangle comes, the memory bitmap is never larger than the window and what dc
    // shows of it.
    RECT client = ClientArea(), area;
    if (!IntersectRect(&area, &asked, &client))
        return;
    RECT shown;
    int clip = GetClipBox(dc, &shown);
    if (clip == NULLREGION || (clip != ERROR && !IntersectRect(&area, &area, &shown)))
        return;
    int w = area.right - area.left, h = area.bottom - area.top;
    TMemoryBitmap buffer(w, h);
    HDC mem = buffer.DC();
    SetViewportOrgEx(mem, -area.left, -area.top, nullptr);
    {
        TGdiObject background(CreateSolidBrush(ColorToRGB(Color)));
        ::FillRect(mem, &area, static_cast<HBRUSH>(background.Handle()));
    }
    // The canvas lets go of the memory DC however the painting ends.
    struct CanvasOn {
        CanvasOn(TCanvas& c, HDC dc) : canvas(c) { canvas.SetHandle(dc); }
        ~CanvasOn() { canvas.SetHandle(nullptr); }
        TCanvas& canvas;
    } canvasOn(FCanvas, mem);
    std::vector<Span> cols = VisibleCols(area.right);
    for (const Span& row : VisibleRows(area.bottom)) {
        if (row.start + row.size + FGridLineWidth <= area.top)
            continue;
        for (const Span& col : cols) {
            if (col.start + col.size + FGridLineWidth <= area.left)
                continue;
            PaintCell(col.index, row.index, RECT{col.start, row.start, col.start + col.size, row.start + row.size});
        }
    }
    SetViewportOrgEx(mem, 0, 0, nullptr);
    BitBlt(dc, area.left, area.top, w, h, mem, 0, 0, SRCCOPY);
}

void TDrawGrid::PaintCell(int col, int row, const RECT& r)
{
    bool fixed = col < FFixedCols || row < FFixedRows;
    // With goRowSelect the whole row is highlighted, but gdFocused below still goes only to the
    // cell in FCol.
    bool selected = !fixed && row == FRow && (HasOption(goRowSelect) || col == FCol);
    TGridDrawState state = fixed ? TGridDrawState(gdFixed) : 0;
    if (selected) {
        state |= gdSelected;
        if (FHandle && GetFocus() == FHandle && col == FCol)
            state |= gdFocused;
    }
    // Set anew for each cell, because DrawCell and its handlers can change the shared canvas.
    FCanvas.Brush = TBrush{fixed ? FixedColor : selected ? TColor(clHighlight) : Color, bsSolid};
    FCanvas.Pen = TPen{};
    FCanvas.Font.Handle = Font();
    FCanvas.Font.Color = fixed ? clBtnText : selected ? clHighlightText : TColor(clWindowText);
    FCanvas.FillRect(r);
    DrawCell(col, row, r, state);

    HDC dc = FCanvas.Handle();
    if (fixed && (HasOption(goFixedVertLine) || HasOption(goFixedHorzLine))) {
        RECT edge = r;
        UINT flags = (HasOption(goFixedVertLine) ? BF_LEFT | BF_RIGHT : 0) |
                     (HasOption(goFixedHorzLine) ? BF_TOP | BF_BOTTOM : 0);
        DrawEdge(dc, &edge, BDR_RAISEDINNER, flags);
    }
    // Edges and lines come after DrawCell, so they lie on top of its output. With a line option
    // off, the gap stays in the layout and shows the grid's background.
    if (FGridLineWidth > 0) {
        bool vert = HasOption(fixed ? goFixedVertLine : goVertLine);
        bool horz = HasOption(fixed ? goFixedHorzLine : goHorzLine);
        TGdiObject line(CreateSolidBrush(ColorToRGB(fixed ? clBtnShadow : clSilver)));
        auto brush = static_cast<HBRUSH>(line.Handle());
        if (vert) {
            // A cell spanning 0 to 64 with a line of 1 gets its strip at 64 to 65. Both strips
            // include the corner, so it is filled even when only one of them is drawn.
            RECT v{r.right, r.top, r.right + FGridLineWidth, r.bottom + FGridLineWidth};
            ::FillRect(dc, &v, brush);
        }
        if (horz) {
            RECT hl{r.left, r.bottom, r.right + FGridLineWidth, r.bottom + FGridLineWidth};
            ::FillRect(dc, &hl, brush);
        }
    }
}

void TDrawGrid::DrawCell(int ACol, int ARow, const RECT& Rect, TGridDrawState State)
{
    // Calling an empty std::function would throw.
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, Rect, State);
}

// ---- TStringGrid ------------------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}

// Only negative indexes are refused. Cells beyond the grid's current counts can be read and
// written, as the text store is separate from them.
void TStringGrid::CheckCell(int col, int row) const
{
    if (col < 0 || row < 0)
        throw EInvalidGridOperation("Grid index out of range");
}

std::string TStringGrid::Cell(int col, int row) const
{
    CheckCell(col, row);
    // Cells never written read as empty text. The column test comes first because the row test
    // indexes FCells[col].
    if (col >= static_cast<int>(FCells.size()) || row >= static_cast<int>(FCells[col].size()))
        return std::string();
    return FCells[col][row];
}

void TStringGrid::SetCell(int col, int row, const std::string& text)
{
    CheckCell(col, row);
    // Columns grow separately: writing (3, 10) to an empty store makes four columns, but only
    // column 3 gets rows, eleven of them.
    if (col >= static_cast<int>(FCells.size()))
        FCells.resize(col + 1);
    if (row >= static_cast<int>(FCells[col].size()))
        FCells[col].resize(row + 1);
    FCells[col][row] = text;
    Invalidate();
}

void TStringGrid::DrawCell(int ACol, int ARow, const RECT& Rect, TGridDrawState State)
{
    // TextRect fills the cell with the brush PaintCell chose, so the base call, which fires
    // OnDrawCell, has to come after it for a handler to draw over the text.
    Canvas()->TextRect(Rect, Rect.left + 2, Rect.top + 2, Cell(ACol, ARow));
    TDrawGrid::DrawCell(ACol, ARow, Rect, State);
}
