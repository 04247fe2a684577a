// The in-place editor of a string grid with goEditing, driven by real mouse clicks and key
// presses in a real window: when it opens, what Enter, Esc and a focus change do with the text.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "classlib/Grids.h"
#include "classlib/StdCtrls.h"
#include "support/Pictures.h"
#include "support/RealInput.h"
#include "support/TestSupport.h"

namespace {
// A form with an editable grid above a default button, the way a dialog holds one.
struct GridForm : TForm {
    GridForm() : TForm(nullptr, "TGridEditorForm")
    {
        SetCaption("Grid editor");
        SetBounds(100, 100, 420, 200);
        Grid = MakeOwned<TStringGrid>(this);
        Grid->SetParent(this);
        Grid->SetBounds(0, 0, 330, 160);
        Grid->SetColCount(2);
        Grid->SetRowCount(5);
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(1);
        Grid->SetDefaultRowHeight(18);
        Grid->SetColWidths(0, 120);
        Grid->SetColWidths(1, 180);
        Grid->SetOptions(GridOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                                      goEditing}));
        OK = MakeOwned<TButton>(this);
        OK->SetParent(this);
        OK->SetBounds(335, 8, 75, 25);
        OK->SetCaption("OK");
        OK->SetDefault(true);
        OK->OnClick = [this](TObject*) { ++OkClicks; };
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 2; ++col)
                // gcc 12 sees an overlap in std::string's copy here that cannot happen (a false positive of -Wrestrict).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
                Grid->Cells[col][row] = "c" + std::to_string(col) + "r" + std::to_string(row);
#pragma GCC diagnostic pop
    }
    TStringGrid* Grid;
    TButton* OK;
    int OkClicks = 0;
};

class GridEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.Show();
        BringToForeground(form.Handle());
        form.Grid->SetFocus();
        PumpFor(std::chrono::milliseconds(100));
        ASSERT_EQ(GetFocus(), form.Grid->Handle());
    }
    void TearDown() override { form.Hide(); }

    HWND GridWnd() { return form.Grid->Handle(); }
    HWND EditWnd() { return form.Grid->InplaceEditor() ? form.Grid->InplaceEditor()->Handle() : nullptr; }
    bool EditorShown() { return EditWnd() && IsWindowVisible(EditWnd()); }
    std::string EditText() { return form.Grid->InplaceEditor()->Text(); }
    void ClickCell(int col, int row, bool twice = false)
    {
        RECT r = form.Grid->CellRect(col, row);
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        if (twice)
            DoubleClickAt(GridWnd(), x, y);
        else
            ClickAt(GridWnd(), x, y);
    }

    GridForm form;
};
} // namespace

TEST_F(GridEditor, F2OpensOverTheCurrentCellAndEnterKeepsTheText)
{
    form.Grid->SetRow(2);
    form.Grid->SetCol(1);
    PressKey(VK_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_TRUE(form.Grid->EditorMode());
    EXPECT_EQ(GetFocus(), EditWnd());
    EXPECT_EQ(EditText(), "c1r2");
    // The editor lies over the cell.
    RECT cell = form.Grid->CellRect(1, 2), edit;
    GetWindowRect(EditWnd(), &edit);
    MapWindowPoints(HWND_DESKTOP, GridWnd(), reinterpret_cast<POINT*>(&edit), 2);
    EXPECT_GE(edit.left, cell.left);
    EXPECT_GE(edit.top, cell.top);
    EXPECT_LE(edit.right, cell.right);
    EXPECT_LE(edit.bottom, cell.bottom);

    TypeText("New Text"); // the whole text was selected: typing replaces it
    EXPECT_EQ(EditText(), "New Text");
    EXPECT_EQ(form.Grid->Cells[1][2], std::string("c1r2"));
    PressKey(VK_RETURN);
    EXPECT_FALSE(EditorShown());
    EXPECT_FALSE(form.Grid->EditorMode());
    EXPECT_EQ(form.Grid->Cells[1][2], std::string("New Text"));
    EXPECT_EQ(GetFocus(), GridWnd());
    EXPECT_EQ(form.OkClicks, 0); // Enter belonged to the editor, not to the default button
    // Without the editor Enter is the dialog's again.
    PressKey(VK_RETURN);
    EXPECT_EQ(form.OkClicks, 1);
}

// The open editor covers its cell, as the screen shows it: none of the selection colour is left
// around it, and its text stands where the cell's text stood.
TEST_F(GridEditor, TheEditorCoversItsCellAndKeepsTheTextInPlace)
{
    form.Grid->SetRow(2);
    form.Grid->SetCol(1);
    form.Grid->Update();
    PumpFor(std::chrono::milliseconds(100));
    const RECT cell = form.Grid->CellRect(1, 2);
    auto before = ScreenShot(GridWnd(), cell);

    TypeText("c1r2"); // opens the editor with the first character, the caret at the end
    ASSERT_TRUE(EditorShown());
    HideCaret(EditWnd());
    RedrawWindow(EditWnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    PumpFor(std::chrono::milliseconds(100));
    auto after = ScreenShot(GridWnd(), cell);
    ShowCaret(EditWnd());

    const COLORREF highlight = ColorToRGB(clHighlight), window = ColorToRGB(clWindow);
    int highlighted = 0, movedInk = 0;
    for (int y = 0; y < after->Height(); ++y)
        for (int x = 0; x < after->Width(); ++x) {
            highlighted += after->Pixel(x, y) == highlight;
            movedInk += (before->Pixel(x, y) != highlight) != (after->Pixel(x, y) != window);
        }
    EXPECT_EQ(highlighted, 0) << "pixels of the selection colour in the cell";
    EXPECT_EQ(movedInk, 0) << "pixels of text in one picture and not in the other";
    PressKey(VK_ESCAPE);
}

TEST_F(GridEditor, EscDropsWhatWasTyped)
{
    form.Grid->SetRow(3);
    form.Grid->SetCol(0);
    PressKey(VK_F2);
    ASSERT_TRUE(EditorShown());
    TypeText("dropped");
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(form.Grid->Cells[0][3], std::string("c0r3"));
    EXPECT_EQ(GetFocus(), GridWnd());
    // The next opening starts from the cell again, not from what was dropped.
    PressKey(VK_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(EditText(), "c0r3");
    PressKey(VK_ESCAPE);
}

TEST_F(GridEditor, TypingOpensTheEditorWithTheTypedCharacters)
{
    form.Grid->SetRow(1);
    form.Grid->SetCol(1);
    TypeText("Ab1");
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(EditText(), "Ab1");
    PressKey(VK_RETURN);
    EXPECT_EQ(form.Grid->Cells[1][1], std::string("Ab1"));
}

TEST_F(GridEditor, AClickOnTheCurrentCellOpensItAClickElsewhereOnlyMoves)
{
    form.Grid->SetRow(1);
    form.Grid->SetCol(0);
    ClickCell(1, 3); // another cell: it becomes current, no editor
    EXPECT_EQ(form.Grid->Row(), 3);
    EXPECT_EQ(form.Grid->Col(), 1);
    EXPECT_FALSE(EditorShown());
    PumpFor(std::chrono::milliseconds(600)); // no double click of the two
    ClickCell(1, 3); // the current cell
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(form.Grid->EditCol(), 1);
    EXPECT_EQ(form.Grid->EditRow(), 3);
    TypeText("clicked");
    // A click on another cell keeps the text and moves on.
    PumpFor(std::chrono::milliseconds(600));
    ClickCell(0, 4);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(form.Grid->Cells[1][3], std::string("clicked"));
    EXPECT_EQ(form.Grid->Row(), 4);
    PumpFor(std::chrono::milliseconds(600));
    // A double click opens any cell at once.
    ClickCell(1, 2, true);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(form.Grid->EditRow(), 2);
    EXPECT_EQ(EditText(), "c1r2");
    PressKey(VK_ESCAPE);
}

TEST_F(GridEditor, FocusLeavingKeepsTheText)
{
    form.Grid->SetRow(4);
    form.Grid->SetCol(1);
    PressKey(VK_F2);
    ASSERT_TRUE(EditorShown());
    TypeText("kept");
    PressKey(VK_TAB);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(GetFocus(), form.OK->Handle());
    EXPECT_EQ(form.Grid->Cells[1][4], std::string("kept"));
    EXPECT_EQ(form.OkClicks, 0);
}

TEST_F(GridEditor, FixedCellsAndGridsWithoutEditingOpenNothing)
{
    ClickCell(1, 0); // the fixed title row
    ClickCell(1, 0);
    EXPECT_FALSE(EditorShown());

    form.Grid->SetOptions(GridOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine}));
    form.Grid->SetRow(2);
    form.Grid->SetCol(1);
    PressKey(VK_F2);
    TypeText("x");
    ClickCell(1, 2);
    PumpFor(std::chrono::milliseconds(600));
    ClickCell(1, 2, true);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(form.Grid->Cells[1][2], std::string("c1r2"));
}

// The grid going while its editor is open and focused: the editor's window goes first, and its
// last messages write nowhere.
TEST_F(GridEditor, AGridFreedWhileEditingLeavesNothingBehind)
{
    auto* grid = MakeOwned<TStringGrid>(nullptr);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 200, 100);
    grid->SetOptions(GridOptions({goEditing}));
    grid->Cells[1][1] = "text";
    grid->Show();
    grid->SetFocus();
    PressKey(VK_F2);
    ASSERT_TRUE(grid->EditorMode());
    HWND edit = grid->InplaceEditor()->Handle();
    TypeText("typed");
    delete grid;
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(IsWindow(edit));
}
