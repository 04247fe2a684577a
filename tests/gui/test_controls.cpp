// The standard and common controls in real windows: values in and out, colours, tooltips, pages.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "classlib/Application.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/ImgList.h"
#include "classlib/StdCtrls.h"
#include "classlib/ToolBars.h"
#include "support/DialogAnswer.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"

namespace {
// Builds forms from the class library's controls, shows them, and compares what the control
// objects report with what their native windows answer to raw messages. Add and AddLabel make,
// parent and place a control in one step; ControlsForm uses them for the dialog that the up-down,
// page and screenshot tests share. The combo box and list view tests fill a small form before it
// is shown, so they also check that early items and selections reach the window. The number test
// needs no window at all.
template <class T>
T* Add(TWinControl* parent, int x, int y, int w, int h)
{
    T* control = MakeOwned<T>(parent);
    control->SetParent(parent);
    control->SetBounds(x, y, w, h);
    return control;
}

// The size starts at 0 by 0 because a label takes its size from its caption; the page test relies
// on this when it measures Note.
template <class T>
T* AddLabel(TWinControl* parent, int x, int y, const std::string& caption)
{
    T* label = MakeOwned<T>(parent);
    label->SetParent(parent);
    label->SetBounds(x, y, 0, 0);
    label->SetCaption(caption);
    return label;
}

// A dialog in the style of the program's preferences: panels, a page control with group boxes,
// edits with up-downs, check boxes, labels with a maroon note, and a list view.
struct ControlsForm : TForm {
    ControlsForm() : TForm(nullptr, "TControlsForm")
    {
        SetCaption("Preferences");
        BorderStyle = bsDialog;
        BorderIcons = biSystemMenu;
        Position = poScreenCenter;
        SetClientSize(292, 240);
        // Bottom keeps its height of 34 and Top fills what is left of the 240, so the pages get
        // their room from the button bar's height.
        Bottom = MakeOwned<TPanel>(this);
        Bottom->BevelOuter = bvNone;
        Bottom->SetParent(this);
        Bottom->SetBounds(0, 0, 292, 34);
        Bottom->SetAlign(alBottom);
        Top = MakeOwned<TPanel>(this);
        Top->BevelOuter = bvNone;
        Top->BorderWidth = 5;
        Top->SetParent(this);
        Top->SetAlign(alClient);
        Pages = MakeOwned<TPageControl>(this);
        Pages->SetParent(Top);
        Pages->SetAlign(alClient);
        // The order here fixes the indices the tests use: Sheets[0] is "General" and Sheets[2] is
        // "Download", the same numbers the native tab control reports.
        for (const char* caption : {"General", "Task", "Download"}) {
            auto* sheet = MakeOwned<TTabSheet>(this);
            sheet->SetCaption(caption);
            sheet->SetPageControl(Pages);
            Sheets.push_back(sheet);
        }
        Pages->SetActivePage(Sheets[2]);

        // The bounds can be zero since the alignment sets them; the "Queueing" box below gives
        // only its height, 89, for the same reason.
        auto* general = Add<TGroupBox>(Sheets[0], 0, 0, 0, 0);
        general->SetAlign(alClient);
        general->SetCaption("Program options");
        Drop = Add<TCheckBox>(general, 8, 16, 200, 17);
        Drop->SetCaption("Support Drag&&Drop files");
        Disabled = Add<TCheckBox>(general, 8, 40, 200, 17);
        Disabled->SetCaption("One file - one task");
        Disabled->SetChecked(true);
        Disabled->SetEnabled(false);
        Disabled->SetHint("A tooltip of its own");

        auto* queueing = Add<TGroupBox>(Sheets[2], 0, 0, 0, 89);
        queueing->SetAlign(alTop);
        queueing->SetCaption("Queueing");
        AddLabel<TLabel>(queueing, 8, 20, "Maximum number of active download");
        Count = Add<TEdit>(queueing, 192, 16, 32, 21);
        // The up-down must share the edit's parent, because it places itself inside the rectangle
        // that the edit had there.
        CountUpDown = MakeOwned<TUpDown>(this);
        CountUpDown->SetParent(queueing);
        CountUpDown->SetMin(1);
        CountUpDown->SetMax(16);
        CountUpDown->SetAssociate(Count);
        Note = AddLabel<TLabel>(queueing, 8, 64, "(0 - infinite retries)");
        // Only the colour is named, so the other font fields keep their default values.
        Note->SetFont({.Color = clMaroon});
        auto* parameters = Add<TGroupBox>(Sheets[2], 0, 0, 0, 0);
        parameters->SetAlign(alClient);
        parameters->SetCaption("Parameters");
        AddLabel<TLabel>(parameters, 10, 48, "Copy by blocks of");
        Block = Add<TEdit>(parameters, 192, 44, 33, 21);
        BlockUpDown = MakeOwned<TUpDown>(this);
        BlockUpDown->SetParent(parameters);
        BlockUpDown->SetMin(1);
        // An upper bound of 1000 lets the tests reach a position that is shown with a thousands
        // separator.
        BlockUpDown->SetMax(1000);
        BlockUpDown->SetAssociate(Block);
        AddLabel<TLabel>(parameters, 248, 52, "KB");

        OK = Add<TButton>(Bottom, 132, 2, 75, 25);
        OK->SetCaption("OK");
        OK->SetDefault(true);
        OK->ModalResult = mrOk;
        Cancel = Add<TButton>(Bottom, 212, 2, 75, 25);
        Cancel->SetCaption("Cancel");
        Cancel->Cancel = true;
        Cancel->ModalResult = mrCancel;
    }
    // The constructor sets every pointer below. The controls have the form or their parent as
    // owner, so tests use these pointers without deleting them.
    TPanel* Top;
    TPanel* Bottom;
    TPageControl* Pages;
    std::vector<TTabSheet*> Sheets;
    TCheckBox* Drop;
    TCheckBox* Disabled;
    TEdit* Count;
    TUpDown* CountUpDown;
    TEdit* Block;
    TUpDown* BlockUpDown;
    TLabel* Note;
    TButton* OK;
    TButton* Cancel;
};

// Goes past the TEdit object straight to its window, so a position read afterwards can only be
// right if it is taken from the edit's current text.
void TypeInto(TEdit* edit, const std::string& text)
{
    // As the user types: the edit changes, the up-down hears nothing of it.
    SendMessageA(edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}
} // namespace

TEST(UpDown, SignedSixteenBitPositionsWithinTheRange)
{
    ControlsForm form;
    form.Show();
    TUpDown* block = form.BlockUpDown;
    struct Case {
        int set;
        short position;
        const char* shown;
    };
    // The low and high cases alternate, so a call that did nothing would leave the previous value
    // and fail. For -3 the sign matters: read as unsigned it would be 65533 and end at the upper
    // bound 1000, not at 1.
    const Case cases[] = {
        {65537, 1, "1"},          // only the low 16 bits reach the up-down
        {1000, 1000, "1,000"},    // the locale's thousands separator
        {0, 1, "1"},              // below Min: the nearer bound
        {5000, 1000, "1,000"},    // above Max
        {-3, 1, "1"},             // negative values stay signed
        {65536 + 999, 999, "999"},
    };
    for (const Case& c : cases) {
        // The cast does the 16-bit cut: 65537 is 65536 + 1 and arrives as 1.
        block->SetPosition(static_cast<short>(c.set));
        EXPECT_EQ(block->Position(), c.position) << c.set;
        EXPECT_EQ(form.Block->Text(), c.shown) << c.set;
    }

    // Typed text counts only when it is a whole number within the range.
    block->SetPosition(250);
    // 250 is neither a bound nor the start of a typed text, so clamping 5000 to 1000 or reading
    // "12x" as 12 would show. The last good position has to survive each refusal.
    for (const char* typed : {"5000", "abc", "", "0", "12x"}) {
        TypeInto(form.Block, typed);
        EXPECT_EQ(block->Position(), 250) << typed;
    }
    // The separator is accepted on the way in as well as written on the way out.
    for (auto [typed, expected] : {std::pair{"1,000", 1000}, std::pair{"7", 7}}) {
        TypeInto(form.Block, typed);
        EXPECT_EQ(block->Position(), expected) << typed;
    }

    // The arrows step the position and show it in the edit.
    block->SetPosition(999);
    // One key press steps from 999 to 1000, which is both the upper bound and the first value with
    // a separator.
    SendMessageA(block->Handle(), WM_KEYDOWN, VK_UP, 0);
    SendMessageA(block->Handle(), WM_KEYUP, VK_UP, 0);
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(block->Position(), 1000);
    EXPECT_EQ(form.Block->Text(), "1,000");

    // The up-down takes the right end of the place its edit had (192 + 32 in the group box);
    RECT arrows;
    GetWindowRect(form.CountUpDown->Handle(), &arrows);
    // A RECT is two POINTs in memory, hence the count of 2; the result is in the group box's
    // client coordinates, like the bounds given to the edit.
    MapWindowPoints(HWND_DESKTOP, form.CountUpDown->Parent()->Handle(), reinterpret_cast<POINT*>(&arrows), 2);
    EXPECT_NEAR(arrows.right, 224, 2); // it may overlap the edit's sunken border
    // The edit was made 32 wide and gave up the part the arrows now cover.
    EXPECT_LT(form.Count->Width(), 32);
    form.Hide();
}

TEST(UpDown, NumbersInTheLocalesForm)
{
    for (auto [value, thousands, text] : {std::tuple{1000, true, "1,000"}, std::tuple{-32768, true, "-32,768"},
                                          std::tuple{999, true, "999"}, std::tuple{1000, false, "1000"}}) {
        EXPECT_EQ(FormatInteger(value, thousands), text);
        // No value in the table is 0, so a parser that reports success without storing a result
        // fails the comparison.
        int back = 0;
        EXPECT_TRUE(ParseInteger(text, back));
        EXPECT_EQ(back, value);
    }
    int ignored;
    // "1234567890" would fit a 32-bit int, so its refusal shows a limit tighter than the type's. A
    // sign needs digits after it, and a separator needs digits before it.
    for (const char* bad : {"", "-", "1.5", "x1", ",100", "1234567890"})
        EXPECT_FALSE(ParseInteger(bad, ignored)) << bad;
}

TEST(ComboBox, ItemsIndexAndTypedText)
{
    TForm form(nullptr, "TComboForm");
    form.SetClientSize(300, 100);
    auto* combo = Add<TComboBox>(&form, 8, 8, 241, 21);
    for (const char* dir : {"C:\\", "D:\\Copies", "E:\\"})
        combo->Items.Add(dir);
    combo->SetItemIndex(1); // before the window exists
    form.Show();
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "D:\\Copies");
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCOUNT, 0, 0), 3);

    combo->SetText("Z:\\typed and in no list");
    EXPECT_EQ(combo->Text(), "Z:\\typed and in no list");

    // Clearing the list keeps the text, typed or picked.
    combo->Items.Clear();
    EXPECT_EQ(combo->Text(), "Z:\\typed and in no list");
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->Items.Add("F:\\");
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCOUNT, 0, 0), 1);
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Text(), "F:\\");
    combo->Items.Clear();
    EXPECT_EQ(combo->Text(), "F:\\");
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCOUNT, 0, 0), 0);
    combo->SetItemIndex(5); // out of range: no selection
    EXPECT_EQ(combo->ItemIndex(), -1);
    form.Hide();
}

TEST(ComboBox, TextSetBeforeTheWindowExistsIsShown)
{
    TForm form(nullptr, "TComboForm");
    form.SetClientSize(300, 100);
    auto* combo = Add<TComboBox>(&form, 8, 8, 241, 21);
    combo->Items.Add("C:\\");
    combo->SetText("Z:\\typed");
    combo->Items.Clear();
    form.Show();
    EXPECT_EQ(combo->Text(), "Z:\\typed");
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCOUNT, 0, 0), 0);
    form.Hide();
}

// A label with a font of its own, or an edit with its own colour: while its window goes, what it
// draws with is still there (the parent hears of the going window before it is gone).
TEST(Controls, AControlsWindowGoesBeforeItsFontAndBrush)
{
    TForm form(nullptr, "TFontLifeForm");
    form.SetClientSize(200, 100);
    auto* label = AddLabel<TLabel>(&form, 8, 8, "Own font");
    label->SetFont(TControlFont{"Times New Roman", 20, fsBold});
    auto* edit = Add<TEdit>(&form, 8, 40, 120, 21);
    edit->SetColor(clYellow);
    form.Show();
    HWND labelWnd = label->Handle(), editWnd = edit->Handle();
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(labelWnd, WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    HDC dc = GetDC(editWnd);
    auto brush = reinterpret_cast<HGDIOBJ>(SendMessageA(form.Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(editWnd)));
    ReleaseDC(editWnd, dc);
    ASSERT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));

    DWORD fontWhileGoing = 0, brushWhileGoing = 0;
    form.MessageHook = [&](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (msg == WM_PARENTNOTIFY && LOWORD(wParam) == WM_DESTROY) {
            if (reinterpret_cast<HWND>(lParam) == labelWnd)
                fontWhileGoing = GetObjectType(font);
            if (reinterpret_cast<HWND>(lParam) == editWnd)
                brushWhileGoing = GetObjectType(brush);
        }
        return false;
    };
    delete label;
    delete edit;
    form.MessageHook = nullptr;
    EXPECT_EQ(fontWhileGoing, static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(brushWhileGoing, static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(font), 0u); // and freed once the window is gone
    form.Hide();
}

TEST(Controls, ChecksHintsLabelsAndPages)
{
    ControlsForm form;
    form.Show();
    // The page given at creation shows; the others hide.
    EXPECT_EQ(form.Pages->ActivePage(), form.Sheets[2]);
    EXPECT_EQ(SendMessageA(form.Pages->Handle(), TCM_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(IsWindowVisible(form.Sheets[2]->Handle()));
    EXPECT_FALSE(IsWindowVisible(form.Sheets[0]->Handle()));
    // A click on a tab shows its page.
    SendMessageA(form.Pages->Handle(), TCM_SETCURSEL, 0, 0);
    // TCM_SETCURSEL moves the tab without sending TCN_SELCHANGE, so the test sends that
    // notification itself, to the page control's parent, where Windows would deliver it.
    NMHDR change{form.Pages->Handle(), 0, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(form.Top->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(form.Pages->ActivePage(), form.Sheets[0]);
    EXPECT_TRUE(IsWindowVisible(form.Drop->Handle()));
    // Count sits on the third sheet; IsWindowVisible also looks at the ancestors, so hiding the
    // sheet is enough.
    EXPECT_FALSE(IsWindowVisible(form.Count->Handle()));

    // "&&" shows one ampersand; a click through the group box reaches the check box's object.
    int clicks = 0;
    form.Drop->OnClick = [&](TObject*) { ++clicks; };
    SendMessageA(form.Drop->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(form.Drop->Checked());
    EXPECT_EQ(clicks, 1);

    // The disabled box keeps its state and has its tooltip, also over its place in the parent.
    EXPECT_FALSE(IsWindowEnabled(form.Disabled->Handle()));
    EXPECT_TRUE(form.Disabled->Checked());
    ASSERT_NE(form.Disabled->TooltipHandle(), nullptr);
    // A disabled window gets no mouse input, so one tool for the box alone would never show its
    // tip; the second covers the same place in the parent.
    EXPECT_EQ(SendMessageA(form.Disabled->TooltipHandle(), TTM_GETTOOLCOUNT, 0, 0), 2);
    char text[80] = {};
    TOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    // The window and the id together name a tool; this pair picks the one registered on the
    // parent.
    tool.hwnd = form.Disabled->Parent()->Handle();
    tool.uId = 1;
    tool.lpszText = text;
    SendMessageA(form.Disabled->TooltipHandle(), TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, "A tooltip of its own");

    // The note asks its parent for its colours: maroon text on the sheet's background.
    SendMessageA(form.Top->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    form.Pages->SetActivePage(form.Sheets[2]);
    HDC dc = GetDC(form.Note->Handle());
    // Plays the part of the static control about to paint: the parent sets the text colour in the
    // DC and returns the background brush, so the colour is read from the DC after the call.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(form.Note->Parent()->Handle(), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(form.Note->Handle())));
    EXPECT_EQ(GetTextColor(dc), RGB(128, 0, 0));
    EXPECT_EQ(brush, BackgroundBrushOf(form.Note->Parent()->Handle()));
    ReleaseDC(form.Note->Handle(), dc);
    // Sized to its text, at each change of it.
    int width = form.Note->Width();
    // The label was created with no width, so this can only come from measuring the caption.
    EXPECT_GT(width, 60);
    EXPECT_GT(form.Note->Height(), 8);
    form.Note->SetCaption("(0 - infinite retries) and more");
    EXPECT_GT(form.Note->Width(), width);
    form.Hide();
}

TEST(ListView, IconItemsSelectionAndClear)
{
    TForm form(nullptr, "TListForm");
    form.SetClientSize(200, 200);
    TImageList images(nullptr, 32, 32);
    auto* list = Add<TListView>(&form, 0, 0, 89, 200);
    list->ReadOnly = true;
    list->SetLargeImages(&images);
    for (const char* drive : {"A:", "C:", "Z:"}) {
        TListItem* item = list->Items.Add();
        item->SetCaption(drive);
        item->SetImageIndex(1);
    }
    std::vector<std::pair<std::string, bool>> events;
    // Set before the form is shown, so an event fired during window creation would be recorded too
    // and break the expected list. The caption is stored as a string, independent of the item's
    // lifetime.
    list->OnSelectItem = [&](TObject*, TListItem* item, bool selected) { events.emplace_back(item->Caption(), selected); };
    form.Show();
    EXPECT_EQ(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(list->Selected(), nullptr);

    list->SetSelected(list->Items[1]);
    list->SetSelected(list->Items[2]);
    EXPECT_EQ(list->Selected(), list->Items[2]);
    // Moving the selection reports the old item's loss before the new item's gain.
    std::vector<std::pair<std::string, bool>> expected = {{"C:", true}, {"C:", false}, {"Z:", true}};
    EXPECT_EQ(events, expected);

    // Captions cannot be edited in place.
    EXPECT_EQ(SendMessageA(list->Handle(), LVM_EDITLABELA, 0, 0), 0);

    // "Z:" is still selected here, so this checks that clearing drops the selection without
    // calling the handler for an item that is going away.
    events.clear();
    list->Items.Clear();
    EXPECT_EQ(list->Items.Count(), 0);
    EXPECT_EQ(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(list->Selected(), nullptr);
    EXPECT_TRUE(events.empty());
    form.Hide();
}

// Widened, a status bar repaints whole, as the screen shows it: no second size grip stays behind
// at its old right edge.
TEST(StatusBar, WideningRepaintsTheBarAndItsGripWhole)
{
    TForm form(nullptr, "TStatusBarForm");
    form.SetBounds(20, 20, 300, 150);
    auto* bar = MakeOwned<TStatusBar>(&form);
    bar->SetParent(&form);
    bar->Show();
    form.Show();
    PumpFor(std::chrono::milliseconds(300));
    const int oldWidth = bar->Width();
    // In steps, as a drag of the frame makes them.
    for (int width = 340; width <= 500; width += 40) {
        SetWindowPos(form.Handle(), nullptr, 0, 0, width, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpFor(std::chrono::milliseconds(100));
    }
    PumpFor(std::chrono::milliseconds(200));
    RECT client;
    GetClientRect(bar->Handle(), &client);
    ASSERT_GT(client.right, oldWidth + 100);
    auto shot = ScreenShot(bar->Handle(), client);
    // Left of the grip's room every column is the same as one near the left edge.
    const int reference = 8, gripRoom = 2 * GetSystemMetrics(SM_CXVSCROLL);
    int differing = 0;
    for (int x = reference; x < client.right - gripRoom; ++x)
        for (int y = 0; y < client.bottom; ++y)
            differing += shot->Pixel(x, y) != shot->Pixel(reference, y);
    EXPECT_EQ(differing, 0) << "pixels unlike the plain bar, the old edge at " << oldWidth;
    form.Hide();
}

// Passes when both pictures can be saved; nothing compares their content. The waits let the page
// finish painting, and "Download" comes first because the form opens on it.
TEST(Screenshot, SampleDialog)
{
    ControlsForm form;
    form.Show();
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(SaveWindowShot(form.Handle(), "controls-download.bmp"));
    form.Pages->SetActivePage(form.Sheets[0]);
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(SaveWindowShot(form.Handle(), "controls-general.bmp"));
    form.Hide();
}
