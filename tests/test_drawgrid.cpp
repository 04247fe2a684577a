#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "classlib/Grids.h"
#include "classlib/ImgList.h"
#include "support/TestSupport.h"

namespace {
struct DrawCall {
    int col, row;
    RECT rect;
    TGridDrawState state;
    COLORREF background; // the cell's colour when DrawCell was called
};

// Records every DrawCell call and every context-menu request.
class RecordingGrid : public TDrawGrid {
public:
    using TDrawGrid::TDrawGrid;
    std::vector<DrawCall> calls;
    std::vector<POINT> popups;

protected:
    // Samples the background before handing over to the base class, which may put text on that
    // pixel. The sample lies one pixel inside the cell's top left corner. It works only if the
    // grid has filled the cell before calling DrawCell, which is what the colour checks rely on.
    void DrawCell(int ACol, int ARow, const RECT& Rect, TGridDrawState State) override
    {
        COLORREF bg = GetPixel(Canvas()->Handle(), Rect.left + 1, Rect.top + 1);
        calls.push_back({ACol, ARow, Rect, State, bg});
        TDrawGrid::DrawCell(ACol, ARow, Rect, State);
    }
    // The base class is not called, so no menu opens and the test can't block in one.
    void DoContextPopup(int x, int y) override { popups.push_back({x, y}); }
};

// One visible top-level window for all the grids of this program: hiding a top-level window
// costs Wine two seconds without a window manager.
TForm& SharedForm()
{
    // Built on first use and kept by the static pointer, so later tests get the same visible form.
    static TForm* form = [] {
        auto* f = new TForm(Application, "TGridTestForm"); // the application frees it at exit
        f->SetBounds(10, 10, 100, 100);
        f->Show();
        return f;
    }();
    return *form;
}

// A grid filling the client area of the shared window; the grid's own client area gets the
// given size (the window adds the grid's 2-pixel sunken edge).
template <class Grid>
struct GridWindow {
    // Must stay declared before grid: members are initialised in declaration order, and grid takes
    // its pointer from this one.
    std::unique_ptr<Grid> owned = std::make_unique<Grid>(nullptr);
    Grid* grid = owned.get();
    explicit GridWindow(int clientWidth = 400, int clientHeight = 200)
    {
        // The 2-pixel edge counts on both sides, hence 4: a client width of 400 needs a form
        // client width of 404.
        SharedForm().SetClientSize(clientWidth + 4, clientHeight + 4);
        grid->SetParent(&SharedForm());
        grid->SetAlign(alClient);
        grid->Show();
        // Lets the pending layout and paint messages run, so the test starts from a settled grid.
        Application->ProcessMessages();
    }
    HWND Wnd() { return grid->Handle(); }
    void Key(WPARAM key)
    {
        SendMessageA(Wnd(), WM_KEYDOWN, key, 0);
        Application->ProcessMessages();
    }
    // Coordinates are client pixels of the grid. Moves carry no button flag, so a drag must be
    // recognised from the earlier button press.
    void Mouse(UINT msg, int x, int y) { SendMessageA(Wnd(), msg, msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y)); }
    // Paints the whole client area into a bitmap, the way WM_PRINTCLIENT does.
    std::unique_ptr<TMemoryBitmap> Paint()
    {
        RECT client;
        GetClientRect(Wnd(), &client);
        auto bitmap = std::make_unique<TMemoryBitmap>(client.right, client.bottom);
        // Drops calls recorded by earlier screen painting, leaving just those of this paint. The
        // check is made at compile time because TStringGrid, also used with this template, has no
        // such list.
        if constexpr (requires { grid->calls; })
            grid->calls.clear();
        SendMessageA(Wnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap->DC()), PRF_CLIENT);
        return bitmap;
    }
};

// Gives round numbers for the pixel arithmetic in the tests: without grid lines, column c starts
// at x = 50c, and an unscrolled row r at y = 20r. The fixed row count is left alone, so row 0
// stays the title row.
void Configure(TDrawGrid& grid, int cols, int rows)
{
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.SetFixedCols(0);
    grid.SetGridLineWidth(0);
    grid.SetDefaultColWidth(50);
    grid.SetDefaultRowHeight(20);
    grid.SetOptions(GridOptions({goFixedVertLine, goFixedHorzLine, goColSizing, goRowSelect}));
}
} // namespace

TEST(DrawGrid, OptionBitsFollowTheClassLibraryOrder)
{
    // The four line options fill bits 0 to 3 (0x0F), goColSizing is bit 7 (0x80) and goRowSelect
    // bit 12 (0x1000), which add up to 0x108F.
    EXPECT_EQ(GridOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goRowSelect}),
              0x108Fu);
}

TEST(DrawGrid, PaintsOnlyVisibleCellsRowByRowOnTheirBackgrounds)
{
    GridWindow<RecordingGrid> w(400, 200); // 10 rows of 20 pixels fit
    Configure(*w.grid, 3, 1000);
    w.grid->SetRow(2);
    Application->ProcessMessages();
    auto bitmap = w.Paint();

    ASSERT_FALSE(w.grid->calls.empty());
    const DrawCall* previous = nullptr;
    for (const DrawCall& c : w.grid->calls) {
        if (previous) { // rows top to bottom, left to right within a row
            EXPECT_TRUE(c.row > previous->row || (c.row == previous->row && c.col > previous->col));
        }
        previous = &c;
        EXPECT_EQ(c.rect.left, c.col * 50);
        EXPECT_EQ(c.rect.top, c.row * 20);
        EXPECT_EQ(c.rect.bottom - c.rect.top, 20);
        COLORREF expected = c.row == 0 ? ColorToRGB(clBtnFace)
                            : c.row == 2 ? ColorToRGB(clHighlight)
                                         : ColorToRGB(clWindow);
        EXPECT_EQ(c.background, expected) << c.col << "," << c.row;
        EXPECT_EQ((c.state & gdFixed) != 0, c.row == 0);
        EXPECT_EQ((c.state & gdSelected) != 0, c.row == 2);
    }
    EXPECT_EQ(w.grid->calls.back().row, 9); // never a row below the window
    EXPECT_EQ(w.grid->calls.size(), 30u);
    // Right of the last column: the grid's own colour.
    EXPECT_EQ(bitmap->Pixel(bitmap->Width() - 2, 50), ColorToRGB(clWindow));
}

TEST(DrawGrid, PaintsOnlyWhatIsAskedForAndInsideTheClientArea)
{
    GridWindow<RecordingGrid> w(400, 200); // rows of 20 pixels: 10 reach into the window
    Configure(*w.grid, 3, 1000);
    const RECT client{0, 0, 400, 200};
    const int huge = 1 << 30;
    struct Case {
        const char* what;
        RECT asked;
        RECT painted; // the part of the target that shows the grid; empty for none
    };
    const Case cases[] = {
        {"the whole target, larger than the window", {0, 0, 600, 400}, client},
        {"from far before the origin", {-5000, -5000, 600, 400}, client},
        {"over the window's corner", {100, 150, 600, 400}, {100, 150, 400, 200}},
        {"all outside the window", {450, 250, 600, 400}, {}},
        {"a rectangle no memory would hold", {-huge, -huge, huge, huge}, client},
    };
    const COLORREF untouched = RGB(255, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryBitmap target(600, 400);
        target.Fill(untouched);
        w.grid->calls.clear();
        w.grid->PaintContent(target.DC(), c.asked);

        int wrong = 0;
        POINT first{-1, -1};
        for (int y = 5; y < 400; y += 10)
            for (int x = 5; x < 600; x += 10) {
                POINT p{x, y};
                bool shown = PtInRect(&c.painted, p) != FALSE;
                if ((target.Pixel(x, y) != untouched) != shown && wrong++ == 0)
                    first = p;
            }
        EXPECT_EQ(wrong, 0) << "first at " << first.x << "," << first.y;
        if (IsRectEmpty(&c.painted)) {
            EXPECT_TRUE(w.grid->calls.empty());
            continue;
        }
        ASSERT_FALSE(w.grid->calls.empty());
        EXPECT_EQ(w.grid->calls.front().row, c.painted.top / 20);
        EXPECT_EQ(w.grid->calls.back().row, (c.painted.bottom - 1) / 20) << "a row below the window was drawn";
    }
}

TEST(DrawGrid, NothingIsPaintedOnceTheWindowsDestructionHasBegun)
{
    // Asks for a paint of itself while its window is destroyed with its parent's.
    class LatePaintGrid : public RecordingGrid {
    public:
        using RecordingGrid::RecordingGrid;

    protected:
        LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override
        {
            LRESULT result = RecordingGrid::WndProc(msg, wParam, lParam);
            if (msg == WM_DESTROY) {
                TMemoryBitmap target(100, 100);
                SendMessageA(FHandle, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.DC()), PRF_CLIENT);
                RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            }
            return result;
        }
    };
    LatePaintGrid grid(nullptr);
    {
        TForm parent(nullptr, "TGridParentForm"); // never shown: its end costs nothing
        parent.SetBounds(0, 0, 200, 150);
        grid.SetParent(&parent);
        grid.SetAlign(alClient);
        grid.Handle();
        grid.calls.clear();
    }
    EXPECT_TRUE(grid.calls.empty());
    EXPECT_FALSE(grid.HandleAllocated());
}

TEST(DrawGrid, KeysMoveTheSelectedRowAndScrollItIntoView)
{
    GridWindow<RecordingGrid> w(400, 200); // title row + 9 task rows visible
    Configure(*w.grid, 3, 51);
    ASSERT_EQ(w.grid->VisibleRowCount(), 9);
    struct Step { WPARAM key; int row; int topRow; };
    // Each step starts where the previous one ended. A page is the 9 visible task rows: VK_NEXT
    // goes from row 2 to 11, and the view moves just enough to show 3 to 11. VK_END shows 42 to
    // 50; VK_PRIOR then goes to 50 - 9 = 41, one row above that view, so 41 becomes the top row.
    for (const Step& s : {Step{VK_UP, 1, 1}, Step{VK_DOWN, 2, 1}, Step{VK_NEXT, 11, 3}, Step{VK_END, 50, 42},
                          Step{VK_DOWN, 50, 42}, Step{VK_PRIOR, 41, 41}, Step{VK_HOME, 1, 1}}) {
        w.Key(s.key);
        EXPECT_EQ(w.grid->Row(), s.row) << "key " << s.key;
        EXPECT_EQ(w.grid->TopRow(), s.topRow) << "key " << s.key;
    }
    // The vertical scroll bar follows the view.
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    w.Key(VK_END);
    GetScrollInfo(w.Wnd(), SB_VERT, &si);
    // Scroll positions count from 0 while task rows count from 1, so top row 42 is position 41.
    EXPECT_EQ(si.nPos, 41);
    // The furthest position a scroll bar can reach is nMax - nPage + 1; it must match the last
    // page exactly.
    EXPECT_EQ(si.nMax - static_cast<int>(si.nPage) + 1, 41);
    SendMessageA(w.Wnd(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(w.grid->TopRow(), 1);
    EXPECT_EQ(w.grid->Row(), 50); // scrolling moves the view, not the selection
}

TEST(DrawGrid, ClickSelectsTheWholeRowAndTheTitleRowSizesColumns)
{
    GridWindow<RecordingGrid> w(400, 200);
    Configure(*w.grid, 3, 20);
    w.Mouse(WM_LBUTTONDOWN, 75, 65); // row 3, second column
    w.Mouse(WM_LBUTTONUP, 75, 65);
    EXPECT_EQ(w.grid->Row(), 3);
    w.Paint();
    int selectedCells = 0;
    for (const DrawCall& c : w.grid->calls)
        selectedCells += (c.state & gdSelected) ? 1 : 0;
    // One click marks all 3 cells of the row because goRowSelect is set.
    EXPECT_EQ(selectedCells, 3);

    // Dragging the border between columns 0 and 1 in the title row widens column 0.
    w.Mouse(WM_LBUTTONDOWN, 51, 10);
    w.Mouse(WM_MOUSEMOVE, 81, 10);
    w.Mouse(WM_LBUTTONUP, 81, 10);
    // The border stood at x = 50 and the mouse moved 30 pixels, from 51 to 81, so the width
    // becomes 50 + 30 = 80. The press was one pixel off the border, and that offset must not enter
    // the width.
    EXPECT_EQ(w.grid->ColWidths(0), 80);
    EXPECT_EQ(w.grid->ColWidths(1), 50);
    EXPECT_EQ(w.grid->Row(), 3);
    // The same drag on a task row selects instead of sizing.
    w.Mouse(WM_LBUTTONDOWN, 81, 30);
    w.Mouse(WM_MOUSEMOVE, 120, 30);
    w.Mouse(WM_LBUTTONUP, 120, 30);
    EXPECT_EQ(w.grid->ColWidths(0), 80);
    EXPECT_EQ(w.grid->Row(), 1);
    // Without goColSizing the title row does not size either.
    w.grid->SetOptions(GridOptions({goRowSelect}));
    w.Mouse(WM_LBUTTONDOWN, 81, 10);
    w.Mouse(WM_MOUSEMOVE, 150, 10);
    w.Mouse(WM_LBUTTONUP, 150, 10);
    EXPECT_EQ(w.grid->ColWidths(0), 80);
}

TEST(DrawGrid, SelectedRowStaysValidWhenTheGridShrinks)
{
    GridWindow<RecordingGrid> w;
    Configure(*w.grid, 3, 30);
    w.grid->SetRow(25);
    w.grid->SetRowCount(10);
    // Row 25 no longer exists with 10 rows, so the selection falls back to the last one, 9.
    EXPECT_EQ(w.grid->Row(), 9);
    EXPECT_LE(w.grid->TopRow(), 9);
    w.grid->SetRowCount(2);
    EXPECT_EQ(w.grid->Row(), 1);
    EXPECT_EQ(w.grid->TopRow(), 1);
    // With 2 rows the only valid selection is row 1. A refused SetRow must leave it unchanged, as
    // checked below.
    EXPECT_THROW(w.grid->SetRow(2), EInvalidGridOperation);
    EXPECT_THROW(w.grid->SetRow(0), EInvalidGridOperation); // the title row is not a task row
    EXPECT_EQ(w.grid->Row(), 1);
    w.Paint();
    EXPECT_EQ(w.grid->calls.size(), 6u);
}

TEST(DrawGrid, RightClickAsksForTheContextMenuAtTheMouse)
{
    GridWindow<RecordingGrid> w;
    Configure(*w.grid, 3, 5);
    POINT p{60, 50};
    ClientToScreen(w.Wnd(), &p);
    // WM_CONTEXTMENU carries screen coordinates, hence the conversion above; the grid passes them
    // on without turning them back into client ones.
    SendMessageA(w.Wnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.Wnd()), MAKELPARAM(p.x, p.y));
    ASSERT_EQ(w.grid->popups.size(), 1u);
    EXPECT_EQ(w.grid->popups[0].x, p.x);
    EXPECT_EQ(w.grid->popups[0].y, p.y);
}

// Cells is indexed by column first, then row. Two columns of 90 fit the 200-pixel client width, so
// the cells examined are not cut off at the right.
TEST(StringGrid, CellsHoldTextAndDrawIt)
{
    GridWindow<TStringGrid> w(200, 300);
    TStringGrid& g = *w.grid;
    g.SetColCount(2);
    g.SetRowCount(12);
    g.SetColWidths(0, 90);
    g.SetColWidths(1, 90);
    g.Cells[0][0] = "Key";
    g.Cells[1][11] = "last";
    EXPECT_EQ(std::string(g.Cells[0][0]), "Key");
    EXPECT_TRUE(g.Cells[1][11] == "last");
    EXPECT_EQ(g.Cell(1, 5), "");
    EXPECT_THROW(g.SetCell(-1, 0, "x"), EInvalidGridOperation);

    auto bitmap = w.Paint();
    // Counts pixels that differ from the window colour, so zero means nothing was drawn in the
    // rectangle.
    auto inkIn = [&](const RECT& r) {
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ink += bitmap->Pixel(x, y) != ColorToRGB(clWindow) ? 1 : 0;
        return ink;
    };
    RECT cell = g.CellRect(1, 11);
    // An empty rectangle would mean that the cell is not in view, and the ink counts would say
    // nothing.
    ASSERT_GT(cell.bottom, cell.top);
    EXPECT_GT(inkIn(cell), 0);
    // The empty neighbour above shows that the ink belongs to the text and not to a border or
    // background.
    EXPECT_EQ(inkIn(g.CellRect(1, 10)), 0);
}

TEST(Canvas, TextRectFillsAndClipsToItsRectangle)
{
    TMemoryBitmap bitmap(100, 30);
    bitmap.Fill(RGB(0, 255, 0));
    TCanvas canvas(bitmap.DC());
    canvas.Brush.Color = clNavy;
    canvas.Font.Color = clWhite;
    RECT r{10, 5, 40, 25};
    canvas.TextRect(r, 12, 7, "a text far wider than thirty pixels");
    // Right and bottom of a RECT are exclusive, so (10, 5) and (39, 24) are the opposite corner
    // pixels of the fill, while columns 9 and 40 must stay green.
    EXPECT_EQ(bitmap.Pixel(10, 5), RGB(0, 0, 128));
    EXPECT_EQ(bitmap.Pixel(39, 24), RGB(0, 0, 128));
    for (int y = 0; y < 30; ++y) {
        EXPECT_EQ(bitmap.Pixel(40, y), RGB(0, 255, 0)) << y;
        EXPECT_EQ(bitmap.Pixel(9, y), RGB(0, 255, 0)) << y;
    }
    int white = 0;
    for (int x = 10; x < 40; ++x)
        for (int y = 5; y < 25; ++y)
            white += bitmap.Pixel(x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 0);
    EXPECT_GT(canvas.TextWidth("100%"), canvas.TextWidth("5%"));
}

TEST(ImageList, IconsFromResourcesAndMaskedStrips)
{
    TImageList icons(nullptr, 16, 16);
    for (const char* name : {"WAITING", "STARTED", "NOSUCHICON"})
        icons.AddIconResource(name);
    // The unknown name adds no entry and leaves no gap, so the valid indexes are 0 and 1.
    EXPECT_EQ(icons.Count(), 2);
    EXPECT_TRUE(icons.GetIcon(1));
    EXPECT_FALSE(icons.GetIcon(2));
    EXPECT_FALSE(icons.GetIcon(-1));

    // A strip of two 16x16 images: red with a magenta (transparent) corner, then blue.
    TMemoryBitmap strip(32, 16);
    strip.Fill(RGB(255, 0, 0));
    {
        TGdiObject blue(CreateSolidBrush(RGB(0, 0, 255)));
        TGdiObject magenta(CreateSolidBrush(RGB(255, 0, 255)));
        RECT right{16, 0, 32, 16}, corner{0, 0, 4, 4};
        FillRect(strip.DC(), &right, static_cast<HBRUSH>(blue.Handle()));
        FillRect(strip.DC(), &corner, static_cast<HBRUSH>(magenta.Handle()));
    }
    TImageList glyphs(nullptr, 16, 16);
    // The result is the index of the first image added; the 32-pixel strip is cut into two
    // 16-pixel images.
    EXPECT_EQ(glyphs.AddMasked(strip.Bitmap(), RGB(255, 0, 255)), 0);
    ASSERT_EQ(glyphs.Count(), 2);
    TMemoryBitmap target(40, 20);
    target.Fill(RGB(255, 255, 255));
    glyphs.Draw(target.DC(), 0, 0, 0);
    glyphs.Draw(target.DC(), 20, 0, 1);
    // This point lies in the 4x4 magenta corner, so the white target must show through.
    EXPECT_EQ(target.Pixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(target.Pixel(8, 8), RGB(255, 0, 0));
    // The second image was drawn at x = 20, so this is its pixel (8, 8).
    EXPECT_EQ(target.Pixel(28, 8), RGB(0, 0, 255));
}
