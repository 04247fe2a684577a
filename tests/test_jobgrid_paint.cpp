/*
 * Checks what the job grid paints by reading pixels back. One group of tests calls DrawCell
 * directly through CellPainter, which first gives the grid's canvas a memory bitmap to draw on,
 * and then compares the result with a picture the test drew itself or with pixel positions worked
 * out from the cell rectangle. The other group puts the grid into a real form and looks at its
 * whole client area or its scroll position. Every test starts from the default settings, either
 * directly or through CellPainter's constructor.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "queue/JobGrid.h"
#include "queue/TextFormats.h"

namespace {
// Makes the inherited constructors and DrawCell callable from the tests; it changes no behaviour,
// so what is painted is the grid's own work.
class PaintProbe : public TJobGrid {
public:
    using TJobGrid::TJobGrid;
    using TJobGrid::DrawCell;
};

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Navy = RGB(0, 0, 128);
constexpr COLORREF Black = RGB(0, 0, 0);

// Paints single cells the way the grid does: background filled, canvas font set, then DrawCell.
struct CellPainter {
    PaintProbe grid{nullptr};
    // Large enough for the widest cell used, column 8, which is 300 pixels wide and starts at x =
    // 10.
    TMemoryBitmap bitmap{400, 40};

    CellPainter() { ResetSettingsToDefaults(); }
    // Members are destroyed in reverse order, so the bitmap and its DC go before the grid. Taking
    // the DC off the canvas first keeps the grid from being destroyed while its canvas still
    // refers to a dead DC.
    ~CellPainter() { grid.Canvas()->SetHandle(nullptr); }

    TCanvas& Prepare(const RECT& r)
    {
        // The same bitmap serves every case of a loop, so it is wiped here; otherwise ink from the
        // previous cell would spoil the comparison.
        bitmap.Fill(White);
        TCanvas& c = *grid.Canvas();
        c.SetHandle(bitmap.DC());
        // Brush, pen and font are set anew for each cell, because DrawCell may leave them changed
        // from the cell before.
        c.Brush = TBrush{clWhite, bsSolid};
        c.Pen = TPen{};
        c.Font.Handle = grid.Font();
        c.Font.Color = clBlack;
        return c;
    }
    void Draw(int col, int row, const RECT& r)
    {
        Prepare(r);
        // Row 0 is the title row and is drawn as fixed. The other rows get no state at all, so
        // they are drawn as neither selected nor focused and keep the white background.
        grid.DrawCell(col, row, r, row == 0 ? TGridDrawState(gdFixed) : 0u);
    }
    // The same cell as a plain text at x (left: Left + 2; right: Right - 4 - width), y = Top + 2.
    std::unique_ptr<TMemoryBitmap> Expected(const RECT& r, const std::string& text, bool right)
    {
        auto expected = std::make_unique<TMemoryBitmap>(bitmap.Width(), bitmap.Height());
        expected->Fill(White);
        TCanvas c(expected->DC());
        c.Brush = TBrush{clWhite, bsSolid};
        c.Font.Handle = grid.Font();
        c.Font.Color = clBlack;
        // For a cell from 10 to 80 and a text 40 pixels wide, a right-aligned text starts at 80 -
        // 4 - 40 = 36 and a left-aligned one at 12.
        int x = right ? r.right - 4 - c.TextWidth(text) : r.left + 2;
        c.TextRect(r, x, r.top + 2, text);
        return expected;
    }
    int TextWidth(const std::string& text)
    {
        // Measuring needs a DC with the grid's font but no drawing surface, so one pixel is
        // enough.
        TMemoryBitmap scratch(1, 1);
        TCanvas c(scratch.DC());
        c.Font.Handle = grid.Font();
        return c.TextWidth(text);
    }
    bool SameAs(const TMemoryBitmap& other, const RECT& r)
    {
        // Right and bottom are exclusive, as usual for a RECT, and the rectangle must lie inside
        // both bitmaps.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (bitmap.Pixel(x, y) != other.Pixel(x, y))
                    return false;
        return true;
    }
    int Count(const RECT& r, const std::function<bool(COLORREF)>& test)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += test(bitmap.Pixel(x, y)) ? 1 : 0;
        return n;
    }
};
} // namespace

TEST(JobGridPaint, TaskCellsShowTheirTextsAlignedAsTheColumnsSay)
{
    CellPainter p;
    TGridCollectionItem* task = p.grid.Items()->AddItem("C:\\src\\dir\\file.bin", "C:\\dst\\file.bin");
    // 1572864 is 1.5 * 1048576, hence "1.50Mb". The 6143 loaded bytes are 0.00586 of a megabyte,
    // which would round to 0.01; the expected "0.00Mb" pins down that the value is cut off, not
    // rounded.
    task->Size = 1572864;
    task->Loaded = 6143;
    // A path with a drive but no backslash splits after the colon: "D:" goes to the path column
    // and "raw.dat" to the name column.
    p.grid.Items()->AddItem("D:raw.dat", "C:\\dst\\raw.dat");
    struct Case { int col, row; const char* text; bool right; };
    for (const Case& c : {Case{1, 1, "file.bin", false}, Case{2, 1, "1.50Mb", true}, Case{3, 1, "0.00Mb", true},
                          Case{5, 1, "12:00:00 AM", true}, Case{6, 1, "12:00:00 AM", true},
                          Case{7, 1, "0.00kB/s", true}, Case{8, 1, "C:\\src\\dir\\", false},
                          Case{1, 2, "raw.dat", false}, Case{8, 2, "D:", false},
                          // the title row
                          Case{1, 0, "Name", false}, Case{2, 0, "Size", true}, Case{3, 0, "Downloaded", true},
                          Case{4, 0, "%", true}, Case{7, 0, "Speed", true}, Case{8, 0, "Path", false}}) {
        // The cell starts away from the bitmap's edges, and the comparison below covers the whole
        // bitmap, so painting outside the cell fails the test too.
        RECT r{10, 2, 10 + p.grid.ColWidths(c.col), 21};
        p.Draw(c.col, c.row, r);
        auto expected = p.Expected(r, c.text, c.right);
        EXPECT_TRUE(p.SameAs(*expected, RECT{0, 0, 400, 40})) << "column " << c.col << " row " << c.row;
    }
}

TEST(JobGridPaint, PercentCellFrameAndBar)
{
    CellPainter p;
    TGridCollectionItem* task = p.grid.Items()->AddItem("C:\\a", "C:\\b");
    const RECT cell{100, 0, 150, 19}; // a 50-pixel column
    int w = p.TextWidth("100%");
    SCOPED_TRACE("width of 100%: " + std::to_string(w));
    int frameRight = cell.right - w - 4; // exclusive
    // The room is what remains inside the frame after one outline pixel and one white pixel on
    // either side. With w = 27 the frame ends before 119 and the room is 11, so half a bar is 5.5
    // and becomes 6; with w = 25 the room is 13 and 6.5 also becomes 6.
    int room = cell.right - w - cell.left - 12;
    // Half a bar of an odd room rounds to the even neighbour.
    int half = room / 2 + ((room % 2) && ((room / 2) % 2) ? 1 : 0);
    struct Case { int64_t size, loaded; int bar; };
    // A size of 0 must give an empty bar and not a division by zero.
    for (const Case& c : {Case{1000, 500, half}, Case{0, 0, 0},
                          Case{1000, 0, 0}, Case{1000, 1000, room},
                          // more than the source holds: the bar stops at the frame
                          Case{1000, 1500, room}}) {
        task->Size = c.size;
        task->Loaded = c.loaded;
        p.Draw(4, 1, cell);
        SCOPED_TRACE("loaded " + std::to_string(c.loaded) + " of " + std::to_string(c.size));
        // The frame: black outline, white inside, from Left + 4 to Right - w - 4, Top + 4 to Bottom - 4.
        for (int x = cell.left + 4; x < frameRight; ++x) {
            EXPECT_EQ(p.bitmap.Pixel(x, cell.top + 4), Black) << x;
            EXPECT_EQ(p.bitmap.Pixel(x, cell.bottom - 5), Black) << x;
        }
        for (int y = cell.top + 4; y < cell.bottom - 4; ++y) {
            EXPECT_EQ(p.bitmap.Pixel(cell.left + 4, y), Black) << y;
            EXPECT_EQ(p.bitmap.Pixel(frameRight - 1, y), Black) << y;
        }
        EXPECT_EQ(p.bitmap.Pixel(frameRight, cell.top + 8), White);
        // The bar: navy from Left + 6 over its length, rows Top + 6 to Bottom - 6; white around it.
        int navy = p.Count(cell, [](COLORREF c) { return c == Navy; });
        // The bar is 19 - 6 - 6 = 7 rows high, so a bar of 5 pixels must give exactly 35 navy
        // pixels in the whole cell.
        EXPECT_EQ(navy, c.bar * (cell.bottom - 6 - (cell.top + 6)));
        if (c.bar > 0) {
            EXPECT_EQ(p.bitmap.Pixel(cell.left + 6, cell.top + 6), Navy);
            EXPECT_EQ(p.bitmap.Pixel(cell.left + 6 + c.bar - 1, cell.bottom - 7), Navy);
        }
        EXPECT_EQ(p.bitmap.Pixel(cell.left + 5, cell.top + 6), White);
        // Even a full bar leaves this pixel white: it is the gap between the bar and the right
        // side of the frame.
        EXPECT_EQ(p.bitmap.Pixel(cell.left + 6 + c.bar, cell.top + 8), White);
        EXPECT_EQ(p.bitmap.Pixel(cell.left + 6, cell.top + 5), White);
        // The percentage text lies right of the frame, where "100%" would start.
        int ink = p.Count(RECT{cell.right - w - 2, cell.top, cell.right, cell.bottom},
                          [](COLORREF c) { return c != White; });
        EXPECT_GT(ink, 0);
    }
    // The example of a 28-pixel "100%": frame from 4 to 18 pixels into the cell, half a bar 5 pixels.
    if (w == 28) {
        EXPECT_EQ(frameRight - cell.left, 18);
        EXPECT_EQ(half, 5);
    }
}

TEST(JobGridPaint, StatusIconsAreCentredAndAnUnknownStatusDrawsNone)
{
    CellPainter p;
    TGridCollectionItem* task = p.grid.Items()->AddItem("C:\\a", "C:\\b");
    const RECT cell{30, 2, 50, 21}; // 20 x 19: a 16-pixel icon at (+2, +1), a 12-pixel one at (+4, +3)
    struct Case { int row; int status; const char* icon; int size; };
    for (const Case& c : {Case{1, stWaiting, "WAITING", 16}, Case{1, stStarted, "STARTED", 16},
                          Case{1, stPaused, "PAUSED", 16}, Case{1, stError, "ERROR", 16},
                          Case{1, stCompleted, "COMPLETED", 16}, Case{1, 7, nullptr, 16},
                          Case{0, stWaiting, "STATUS", 12}}) {
        // The cast lets the table carry 7, a value for which no icon is expected.
        task->Status = static_cast<tStatus>(c.status);
        p.Draw(0, c.row, cell);
        TMemoryBitmap expected(p.bitmap.Width(), p.bitmap.Height());
        expected.Fill(White);
        if (c.icon) {
            // The icons are looked up in the running test program, so their resources have to be
            // linked into it.
            HICON icon = LoadIconA(GetModuleHandleA(nullptr), c.icon);
            ASSERT_NE(icon, nullptr) << c.icon;
            // 19 - 16 leaves an odd 3, and the integer division puts the spare pixel below the
            // icon.
            int x = cell.left + (20 - c.size) / 2, y = cell.top + (19 - c.size) / 2;
            DrawIconEx(expected.DC(), x, y, icon, c.size, c.size, 0, nullptr, DI_NORMAL);
        }
        EXPECT_TRUE(p.SameAs(expected, RECT{0, 0, 400, 40})) << "status " << c.status << " row " << c.row;
        if (!c.icon) {
            EXPECT_EQ(p.Count(RECT{0, 0, 400, 40}, [](COLORREF c) { return c != White; }), 0);
        }
    }
}

TEST(JobGridPaint, EmptyListShowsTheTitleRowAndOneBlankRow)
{
    ResetSettingsToDefaults();
    TForm form(nullptr, "TJobGridPaintForm");
    // Wide enough for all nine columns, which together take 880 pixels.
    form.SetBounds(0, 0, 1000, 200);
    PaintProbe* grid = new PaintProbe(&form); // the form frees it
    grid->SetParent(&form);
    grid->Show();
    form.Handle();
    ASSERT_EQ(grid->RowCount(), 2);
    RECT client;
    GetClientRect(grid->Handle(), &client);
    TMemoryBitmap bitmap(client.right, client.bottom);
    // WM_PRINTCLIENT makes the control paint into the given DC, so the result does not depend on
    // what is visible on the screen.
    SendMessageA(grid->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap.DC()), PRF_CLIENT);

    // Row 1 (19 pixels from y = 19) is blank: only the selection colour.
    for (int y = 19; y < 38; ++y)
        for (int x = 0; x < 880 && x < client.right; ++x)
            ASSERT_EQ(bitmap.Pixel(x, y), ColorToRGB(clHighlight)) << x << "," << y;
    // Below it the grid's window colour.
    EXPECT_EQ(bitmap.Pixel(100, 60), ColorToRGB(clWindow));
    // The title cell of column 0 holds the icon inside its 12 x 12 square and no text.
    int iconInk = 0;
    // The outermost ring of the 20 x 19 cell is left out, so an edge line drawn there does not
    // count as ink.
    for (int y = 1; y < 18; ++y)
        for (int x = 1; x < 19; ++x) {
            bool inIcon = x >= 4 && x < 16 && y >= 3 && y < 15;
            bool ink = bitmap.Pixel(x, y) != ColorToRGB(clBtnFace);
            if (inIcon)
                iconInk += ink;
            else
                EXPECT_FALSE(ink) << x << "," << y;
        }
    EXPECT_GT(iconInk, 20);
}

TEST(JobGridPaint, ViewBeginsAtTheStatusColumnInANarrowWindow)
{
    ResetSettingsToDefaults();
    TForm form(nullptr, "TJobGridPaintForm");
    form.SetBounds(0, 0, 300, 200); // the nine columns need 880 pixels
    PaintProbe* grid = new PaintProbe(&form);
    grid->SetParent(&form);
    grid->Show();
    form.Handle();
    EXPECT_EQ(grid->LeftCol(), 0);
    // Row 0 is fixed, so the first row that can scroll is row 1.
    EXPECT_EQ(grid->TopRow(), 1);
}
