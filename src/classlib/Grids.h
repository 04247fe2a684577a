// Owner-drawn grids: TDrawGrid paints cell by cell through a virtual DrawCell; TStringGrid holds text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Graphics.h"

// Grid options in the class library's order; a set of them is a bit set (bit n = option n).
enum TGridOption {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
    goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
    goAlwaysShowEditor, goThumbTracking
};
using TGridOptions = uint32_t;
constexpr TGridOptions GridOptions(std::initializer_list<TGridOption> options)
{
    TGridOptions bits = 0;
    for (TGridOption o : options)
        bits |= 1u << o;
    return bits;
}

// The state a cell is drawn in, as a bit set.
enum : uint32_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = uint32_t;

// A row, column or count outside what the grid holds.
class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, const RECT& Rect, TGridDrawState State)>;

class TDrawGrid : public TWinControl {
public:
    explicit TDrawGrid(TComponent* AOwner);
    ~TDrawGrid() override;

    int ColCount() const { return static_cast<int>(FColWidths.size()); }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    // The selected row stays valid: it moves up to the last row when the grid shrinks below it.
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int DefaultColWidth() const { return FDefaultColWidth; }
    // Sets every column to this width.
    void SetDefaultColWidth(int value);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    // Sets every row to this height.
    void SetDefaultRowHeight(int value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    bool HasOption(TGridOption option) const { return (FOptions >> option) & 1; }

    // The current cell; setting it scrolls it into view.
    int Row() const { return FRow; }
    void SetRow(int value);
    int Col() const { return FCol; }
    void SetCol(int value);
    // The first scrollable row and column shown.
    int TopRow() const { return FTopRow; }
    void SetTopRow(int value);
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int value);
    // Scrollable rows that fit completely below the fixed ones (at least 1).
    int VisibleRowCount();

    TColor Color = clWindow;
    TColor FixedColor = clBtnFace;
    HFONT Font() { return FFont ? FFont : DefaultFont(); }
    void SetFont(HFONT font); // not owned
    // Both cheap to call often: the grid asks the system only once until it has painted.
    void Invalidate();
    void InvalidateRow(int row);
    // Valid while the grid paints (inside DrawCell).
    TCanvas* Canvas() { return &FCanvas; }
    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnSelectCell;

    // The cell's rectangle in client coordinates, or an empty one when the cell is not shown.
    RECT CellRect(int col, int row);
    // The cell under a client point; -1 where there is none.
    void MouseToCell(int x, int y, int& col, int& row);

    // Paints the part `area` (client coordinates) of the grid onto dc, through a memory bitmap:
    // only what is also inside the client area and what dc can show, so the bitmap is never
    // larger than the window, whatever rectangle comes; nothing once the window's destruction has
    // begun. WM_PAINT and WM_PRINTCLIENT both come here.
    void PaintContent(HDC dc, const RECT& area);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Draws one cell; called row by row, left to right, after the background is filled and the
    // canvas font set. The base fires OnDrawCell.
    virtual void DrawCell(int ACol, int ARow, const RECT& Rect, TGridDrawState State);
    // A right click or the menu key; x, y in screen coordinates. A popup menu hooks in here.
    // Shows PopupMenu at the screen point, if the grid has one.
    virtual void DoContextPopup(int x, int y);

private:
    // Posted to the grid itself: bring the scroll bars up to date once a batch of changes is done.
    static constexpr UINT WM_GRID_SCROLLBARS = WM_APP + 1;
    struct Span {
        int index;
        int start;
        int size;
    };
    // Columns (or rows) shown from left to right (top to bottom), fixed ones first, with their
    // offsets; ends with the first one that reaches past `limit`.
    std::vector<Span> VisibleCols(int limit) const;
    std::vector<Span> VisibleRows(int limit) const;
    int MaxTopRow(int clientHeight) const;
    int MaxLeftCol(int clientWidth) const;
    int FixedHeight() const;
    int FixedWidth() const;
    RECT ClientArea() const;
    void Changed();
    void UpdateScrollBars();
    void ClampView();
    void ScrollRowIntoView(int row);
    void MoveRow(int row);
    int SizingColAt(int x, int y) const;
    void PaintCell(int col, int row, const RECT& r);
    void OnKeyDown(WPARAM key);
    void OnScroll(int bar, WORD code);
    void OnMouseDown(int x, int y);
    void OnMouseMove(int x, int y);

    std::vector<int> FColWidths;
    std::vector<int> FRowHeights; // empty while every row has the default height
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    TGridOptions FOptions =
        GridOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
    int FRow = 1;
    int FCol = 1;
    int FTopRow = 1;
    int FLeftCol = 1;
    HFONT FFont = nullptr;
    TCanvas FCanvas;
    bool FUpdatingScrollBars = false;
    bool FScrollBarsPending = false;
    bool FInvalidPending = false;
    bool FDestroying = false; // from WM_DESTROY until the window is made again
    int FSizingCol = -1; // the column whose width the mouse drags
    int FSizingOrigin = 0;
};

class TStringGrid;

// The edit that goEditing opens over a cell of a string grid. Enter keeps its text, Esc drops it,
// and the focus leaving it keeps the text as well; the grid decides when it shows and hides.
class TInplaceEdit : public TWinControl {
public:
    TInplaceEdit(TComponent* AOwner, TStringGrid* grid);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // The strip above the text, in the edit's own background.
    void PaintTopMargin();
    TStringGrid* FGrid;
};

// A grid of texts: Cells[col][row] reads and writes a cell; each cell is drawn at Left + 2, Top + 2.
// With goEditing a click on the current cell, a double click, F2 or a typed character opens an
// edit over a cell that is not fixed; what is kept goes into the cell and nowhere else.
class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;

    // The editor is open over the cell EditCol, EditRow.
    bool EditorMode() const { return FEditing; }
    int EditCol() const { return FEditCol; }
    int EditRow() const { return FEditRow; }
    // Null until the editor was first opened.
    TInplaceEdit* InplaceEditor() const { return FEditor; }
    // Opens the editor over the current cell with its text, all of it selected.
    void ShowEditor();
    // Closes the editor; `keep` writes its text into the cell it was opened on.
    void HideEditor(bool keep);

    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);

    class CellRef {
    public:
        CellRef(TStringGrid* grid, int col, int row) : FGrid(grid), FCol(col), FRow(row) {}
        operator std::string() const { return FGrid->Cell(FCol, FRow); }
        CellRef& operator=(const std::string& text)
        {
            FGrid->SetCell(FCol, FRow, text);
            return *this;
        }
        bool operator==(const std::string& text) const { return FGrid->Cell(FCol, FRow) == text; }

    private:
        TStringGrid* FGrid;
        int FCol, FRow;
    };
    class ColumnRef {
    public:
        ColumnRef(TStringGrid* grid, int col) : FGrid(grid), FCol(col) {}
        CellRef operator[](int row) const { return CellRef(FGrid, FCol, row); }

    private:
        TStringGrid* FGrid;
        int FCol;
    };
    class CellsRef {
    public:
        explicit CellsRef(TStringGrid* grid) : FGrid(grid) {}
        ColumnRef operator[](int col) const { return ColumnRef(FGrid, col); }

    private:
        TStringGrid* FGrid;
    };
    CellsRef Cells{this};

protected:
    void DrawCell(int ACol, int ARow, const RECT& Rect, TGridDrawState State) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    friend class TInplaceEdit;
    bool CanEditCurrentCell() const;
    // Opens the editor over the current cell with `text`; the caret at its end unless all of
    // it is selected.
    void OpenEditor(const std::string& text, bool selectAll);
    void CheckCell(int col, int row) const;
    TInplaceEdit* FEditor = nullptr; // owned by the grid, a child of its window
    bool FEditing = false;
    int FEditCol = 0;
    int FEditRow = 0;
    // Column-major; grown on demand, so a resize never loses text inside the new bounds.
    std::vector<std::vector<std::string>> FCells;
};
