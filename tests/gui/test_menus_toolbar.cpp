// A real form under Xvfb with a main menu, a cool bar holding a flat tool bar, a status bar and a popup
// menu, all bound to actions.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <vector>

#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "classlib/ImgList.h"
#include "classlib/Menus.h"
#include "classlib/ToolBars.h"
#include "support/DialogAnswer.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"

namespace {
// A strip of coloured 16 x 16 glyphs (a disc, a square or a triangle) on the transparent magenta.
HBITMAP MakeGlyphStrip(int count)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 16 * count, 16);
    // The screen DC only lends its colour format. A bitmap made to match the fresh memory DC would
    // be monochrome, because such a DC starts with a one-pixel monochrome bitmap selected.
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, strip);
    RECT all{0, 0, 16 * count, 16};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    const COLORREF colours[] = {RGB(0, 160, 0), RGB(200, 0, 0), RGB(0, 0, 200), RGB(220, 160, 0), RGB(0, 150, 150)};
    for (int i = 0; i < count; ++i) {
        // Colours repeat after five glyphs and shapes after three, so the first fifteen all
        // differ. Glyph 5 is green like glyph 0, but a triangle (5 % 3 = 2) instead of a disc.
        HBRUSH brush = CreateSolidBrush(colours[i % 5]);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        // Glyph i fills the columns from 16 * i to 16 * i + 15. The shapes stay inside their cell,
        // so magenta is left around each of them to become transparent.
        int x = 16 * i;
        if (i % 3 == 0) {
            Ellipse(dc, x + 2, 2, x + 14, 14);
        } else if (i % 3 == 1) {
            Rectangle(dc, x + 3, 3, x + 13, 13);
        } else {
            POINT t[] = {{x + 8, 2}, {x + 14, 13}, {x + 2, 13}};
            Polygon(dc, t, 3);
        }
        // A brush can't be deleted while it is selected, so the old one goes back first. The pen
        // is a stock object and needs no deleting.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }
    // The strip must leave the DC before another DC can select it. The caller owns the returned
    // bitmap and has to delete it.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return strip;
}

// Pumps messages until the application reports idle. The tests call this after changing
// PauseAllowed, which reaches the menus and buttons only when the action is updated.
void OneIdleTurn()
{
    bool idle = false;
    int id = Application->AddIdleHandler([&] { idle = true; });
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr); // wakes the wait that follows the idle pass
    // The limit ends the loop if no idle pass ever comes; the test then fails on its own checks
    // instead of hanging.
    for (int i = 0; i < 10000 && !idle; ++i)
        Application->HandleMessage();
    // A timer without a window is known only by the id SetTimer returned, so that id is what has
    // to be killed.
    KillTimer(nullptr, timer);
    Application->RemoveIdleHandler(id);
    MSG msg;
    // KillTimer leaves WM_TIMER messages that are already queued, so they are taken out here. The
    // filter names no window, so waiting ticks of this thread's other timers go as well.
    while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
}

// A form laid out like the program's main window, with a few of its commands.
struct TBarsForm : TForm {
    explicit TBarsForm(TComponent* owner) : TForm(owner, "TBarsTestForm")
    {
        SetBounds(20, 20, 760, 292);
        SetCaption("Menus and bars");
        Images = MakeOwned<TImageList>(this);
        // Eight glyphs give the image indexes 0 to 7 used below; -1 means no glyph.
        HBITMAP strip = MakeGlyphStrip(8);
        Images->AddMasked(strip, RGB(255, 0, 255));
        DeleteObject(strip);
        Actions = MakeOwned<TActionList>(this);
        Actions->Images = Images;
        // The hint is the same text as the caption. The log name is a copy of its own, so renaming
        // an action later doesn't change what it logs.
        auto make = [&](const char* caption, TShortCut key, int image) {
            auto* a = new TAction(Actions);
            a->SetCaption(caption);
            a->SetHint(caption);
            a->SetShortCut(key);
            a->SetImageIndex(image);
            std::string name = caption;
            a->OnExecute = [this, name](TObject*) { Log += name + ";"; };
            return a;
        };
        actNew = make("New task: File", ShortCut(VK_INSERT), 3);
        actStart = make("Start", ShortCut('B', ssCtrl), 0);
        actPause = make("Pause", ShortCut('P', ssCtrl), 1);
        actErase = make("Delete", ShortCut(VK_DELETE), 5);
        actOptions = make("Task options...", TShortCut{}, 6);
        actExit = make("Exit", ShortCut('X', ssAlt), -1);
        actShow = make("Show\\hide Shuttex", TShortCut{}, -1);
        // The flag is read only when the action is updated, so setting PauseAllowed alone leaves
        // the menus and buttons as they were.
        actPause->OnUpdate = [this](TObject*) { actPause->SetEnabled(PauseAllowed); };

        // The tests address menus and items by position: Batch 0, Task 1, Tools 2, Help 3.
        // Separators count too, so inserting an item shifts the ones after it.
        Menu = MakeOwned<TMainMenu>(this);
        Menu->SetImages(Images);
        TMenuItem* batch = Menu->Items()->Add("Batch");
        batch->Add(actExit);
        TMenuItem* task = Menu->Items()->Add("Task");
        task->Add(actNew);
        task->Add(actStart);
        task->Add(actPause);
        task->AddLine();
        task->Add(actErase);
        task->Add(actOptions);
        Menu->Items()->Add("Tools");
        TMenuItem* help = Menu->Items()->Add("Help");
        TMenuItem* www = help->Add("Visit homepage");
        www->Name = "WWWShuttex1";
        www->SetImageIndex(4);
        // This item has no action, so it covers the path where a menu item handles its own click.
        www->OnClick = [this](TObject*) { Log += "www;"; };

        CoolBar = MakeOwned<TCoolBar>(this);
        CoolBar->SetParent(this);
        CoolBar->Show();
        ToolBar = MakeOwned<TToolBar>(this);
        ToolBar->SetImages(Images);
        // Button indexes count the separators: New is 0, Start 2, Pause 3, Delete 4 and Task
        // options 6. ClickButton relies on them.
        ToolBar->AddButton(actNew);
        ToolBar->AddSeparator();
        ToolBar->AddButton(actStart);
        ToolBar->AddButton(actPause);
        ToolBar->AddButton(actErase);
        ToolBar->AddSeparator();
        ToolBar->AddButton(actOptions);
        CoolBar->AddBand(ToolBar);
        StatusBar = MakeOwned<TStatusBar>(this);
        StatusBar->SetParent(this);
        StatusBar->Show();

        Popup = MakeOwned<TPopupMenu>(this);
        Popup->SetImages(Images);
        // The caption given here replaces the action's own, which is spelled with a backslash.
        TMenuItem* show = Popup->Items()->Add(actShow, "Show/hide Shuttex");
        show->SetDefault(true);
        Popup->Items()->AddLine();
        Popup->Items()->Add(actNew);
        Popup->Items()->Add(actStart);
        Popup->Items()->Add(actPause);
        Popup->Items()->AddLine();
        Popup->Items()->Add(actExit);
    }

    TImageList* Images;
    TActionList* Actions;
    TAction *actNew, *actStart, *actPause, *actErase, *actOptions, *actExit, *actShow;
    TMainMenu* Menu;
    TCoolBar* CoolBar;
    TToolBar* ToolBar;
    TStatusBar* StatusBar;
    TPopupMenu* Popup;
    bool PauseAllowed = true;
    // Each command run appends its name and a semicolon, so one comparison checks which commands
    // ran, how often and in what order.
    std::string Log;
};

// Every test gets a new form, and one idle turn before it starts so that the action states have
// been applied.
struct MenusToolBar : testing::Test {
    void SetUp() override
    {
        form = std::make_unique<TBarsForm>(nullptr);
        form->Show();
        OneIdleTurn();
    }
    HMENU TaskMenu() { return GetSubMenu(GetMenu(form->Handle()), 1); }
    HWND Bar() { return form->ToolBar->Handle(); }
    // Asks the Windows control and not the action, so it shows whether the state really arrived
    // there. The message takes a command id, not an index, hence the search for the button first.
    bool ButtonEnabled(TAction* a)
    {
        for (int i = 0; i < form->ToolBar->ButtonCount(); ++i)
            if (form->ToolBar->Buttons(i)->Action() == a)
                return SendMessageA(Bar(), TB_ISBUTTONENABLED, form->ToolBar->Buttons(i)->Command(), 0) != 0;
        ADD_FAILURE() << "no button";
        return false;
    }
    // Sends a press and a release to the middle of the button, as a real click would, so a
    // disabled button can refuse it.
    void ClickButton(int index)
    {
        RECT r{};
        SendMessageA(Bar(), TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageA(Bar(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(Bar(), WM_LBUTTONUP, 0, at);
        Application->ProcessMessages();
    }
    std::unique_ptr<TBarsForm> form;
};
} // namespace

TEST_F(MenusToolBar, ItemsInOrderWithCaptionsFromTheirActions)
{
    EXPECT_EQ(MenuTexts(GetMenu(form->Handle())), (std::vector<std::string>{"Batch", "Task", "Tools", "Help"}));
    EXPECT_EQ(MenuTexts(TaskMenu()), (std::vector<std::string>{"New task: File\tIns", "Start\tCtrl+B", "Pause\tCtrl+P",
                                                               "-", "Delete\tDel", "Task options..."}));
    EXPECT_EQ(MenuTexts(GetSubMenu(GetMenu(form->Handle()), 0)), (std::vector<std::string>{"Exit\tAlt+X"}));

    // Buttons in order, separators where they were put, glyphs and tool tips from the actions.
    TToolBar* bar = form->ToolBar;
    // The loop below uses one index for both the control and the wrapper, so a difference in count
    // has to stop the test here.
    ASSERT_EQ(SendMessageA(Bar(), TB_BUTTONCOUNT, 0, 0), bar->ButtonCount());
    HWND tips = reinterpret_cast<HWND>(SendMessageA(Bar(), TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        TBBUTTON b{};
        SendMessageA(Bar(), TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
        TToolButton* button = bar->Buttons(i);
        EXPECT_EQ(b.idCommand, static_cast<int>(button->Command()));
        EXPECT_EQ((b.fsStyle & BTNS_SEP) != 0, button->Style() == tbsSeparator) << i;
        if (button->Style() == tbsSeparator)
            continue;
        EXPECT_EQ(b.iBitmap, button->Action()->ImageIndex());
        char text[128] = {};
        TTTOOLINFOA info{};
        info.cbSize = sizeof info;
        // A tool is looked up by its window and id together; for a tool bar button the id is its
        // command.
        info.hwnd = Bar();
        info.uId = button->Command();
        info.lpszText = text;
        SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
        EXPECT_STREQ(text, button->Action()->Hint().c_str());
    }

    // The bars take their heights, the client area between them is left over.
    RECT client;
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(form->CoolBar->Top(), 0);
    EXPECT_GE(form->CoolBar->Height(), form->ToolBar->ButtonHeight());
    EXPECT_EQ(form->StatusBar->Top() + form->StatusBar->Height(), client.bottom);
}

TEST_F(MenusToolBar, ControlsFollowEnabledAndCaptionOfTheAction)
{
    UINT pause = form->Menu->Items()->Items(1)->Items(2)->Command();
    // GetMenuState returns all bits set for an unknown id, so this also fails if the item is
    // missing.
    EXPECT_FALSE(GetMenuState(TaskMenu(), pause, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(ButtonEnabled(form->actPause));

    form->PauseAllowed = false;
    OneIdleTurn();
    EXPECT_TRUE(GetMenuState(TaskMenu(), pause, MF_BYCOMMAND) & MF_GRAYED);
    // Position 4 in the popup is Pause, after Show, a line, New and Start.
    EXPECT_TRUE(GetMenuState(form->Popup->Handle(), form->Popup->Items()->Items(4)->Command(), MF_BYCOMMAND) &
                MF_GRAYED);
    EXPECT_FALSE(ButtonEnabled(form->actPause));

    form->PauseAllowed = true;
    OneIdleTurn();
    EXPECT_FALSE(GetMenuState(TaskMenu(), pause, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(ButtonEnabled(form->actPause));

    // No idle turn follows: a new caption has to reach the menu at once, with the shortcut text
    // kept.
    form->actStart->SetCaption("Go");
    EXPECT_EQ(MenuText(TaskMenu(), 1), "Go\tCtrl+B");

    // A hidden action leaves the menus and the tool bar; shown again it returns to its place.
    int buttons = static_cast<int>(SendMessageA(Bar(), TB_BUTTONCOUNT, 0, 0));
    form->actErase->SetVisible(false);
    EXPECT_EQ(MenuTexts(TaskMenu()),
              (std::vector<std::string>{"New task: File\tIns", "Go\tCtrl+B", "Pause\tCtrl+P", "-", "Task options..."}));
    EXPECT_EQ(SendMessageA(Bar(), TB_BUTTONCOUNT, 0, 0), buttons - 1);
    form->actErase->SetVisible(true);
    EXPECT_EQ(MenuText(TaskMenu(), 4), "Delete\tDel");
    EXPECT_EQ(SendMessageA(Bar(), TB_BUTTONCOUNT, 0, 0), buttons);
}

TEST_F(MenusToolBar, MenuCommandsAndButtonClicksRunTheActionUnlessDisabled)
{
    TMenuItem* pauseItem = form->Menu->Items()->Items(1)->Items(2);
    SendMessageA(form->Handle(), WM_COMMAND, pauseItem->Command(), 0);
    ClickButton(3); // Pause
    ClickButton(0); // New task: File
    // Help is menu 3 and its first item is the homepage link, which logs "www;".
    SendMessageA(form->Handle(), WM_COMMAND, form->Menu->Items()->Items(3)->Items(0)->Command(), 0);
    EXPECT_EQ(form->Log, "Pause;Pause;New task: File;www;");

    // Disabled since the last idle pass was not: the Update run by Execute stops it.
    form->Log.clear();
    form->PauseAllowed = false;
    SendMessageA(form->Handle(), WM_COMMAND, pauseItem->Command(), 0);
    ClickButton(3);
    EXPECT_EQ(form->Log, "");
    // And once shown disabled, the button takes no click at all.
    OneIdleTurn();
    ClickButton(3);
    EXPECT_EQ(form->Log, "");

    // An id that no item of this menu has is left to the form.
    EXPECT_FALSE(form->Menu->DispatchCommand(form->Popup->Items()->Items(2)->Command()));
}

TEST_F(MenusToolBar, PopupRunsTheChosenItemAndShowsTheDefaultBold)
{
    TMenuItem* show = form->Popup->DefaultItem();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->Caption(), "Show/hide Shuttex");
    HMENU popup = form->Popup->Handle();
    EXPECT_EQ(GetMenuDefaultItem(popup, FALSE, 0), show->Command());
    EXPECT_EQ(MenuTexts(popup), (std::vector<std::string>{"Show/hide Shuttex", "-", "New task: File\tIns",
                                                          "Start\tCtrl+B", "Pause\tCtrl+P", "-", "Exit\tAlt+X"}));

    // The menu loop takes the keys: down to the first item, past the separator to the third, Enter.
    HWND owner = form->Popup->OwnerWindow();
    // Popup doesn't return until the menu closes, so the keys are queued beforehand and wait for
    // its loop to read them.
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN})
        PostMessageA(owner, WM_KEYDOWN, key, 1);
    RECT r;
    GetWindowRect(form->Handle(), &r);
    form->Popup->Popup(r.left + 200, r.top + 80);
    EXPECT_EQ(form->Log, "New task: File;");

    form->Log.clear();
    PostMessageA(owner, WM_KEYDOWN, VK_ESCAPE, 1);
    form->Popup->Popup(r.left + 200, r.top + 80);
    EXPECT_EQ(form->Log, "");
}

namespace {
// What the menu open at the moment shows: the screen around the form, and where two of its items lie.
struct MenuShot {
    RECT Area{};
    HWND Owner = nullptr; // closes the menu by an Escape once the picture is taken
    HMENU Menu = nullptr;
    UINT Enabled = 0;     // positions of an enabled and a disabled item with glyphs
    UINT Disabled = 0;
    std::unique_ptr<TMemoryBitmap> Picture;
    RECT EnabledItem{};
    RECT DisabledItem{};
};
MenuShot Shot;

void CALLBACK TakeShot(HWND, UINT, UINT_PTR id, DWORD)
{
    Guarded("screenshot timer", 0, [&] {
        KillTimer(nullptr, id);
        Shot.Picture = ScreenShot(Shot.Area);
        GetMenuItemRect(nullptr, Shot.Menu, Shot.Enabled, &Shot.EnabledItem);
        GetMenuItemRect(nullptr, Shot.Menu, Shot.Disabled, &Shot.DisabledItem);
        PostMessageA(Shot.Owner, WM_KEYDOWN, VK_ESCAPE, 1);
        return 0;
    });
}

// Counts the pixels of an item (screen coordinates) in the picture that pass a test.
int CountInItem(const RECT& item, const std::function<bool(COLORREF)>& test)
{
    int n = 0;
    for (int y = item.top; y < item.bottom; ++y)
        for (int x = item.left; x < item.right; ++x)
            n += test(Shot.Picture->Pixel(x - Shot.Area.left, y - Shot.Area.top));
    return n;
}

bool Coloured(COLORREF c) { return GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c); }

// The disabled item is drawn grey: its glyph without colour and its text in a grey, not in the
// menu-text colour; the enabled one shows its glyph in colour and its text in the menu-text colour.
void ExpectOneItemGrey(const char* picture)
{
    ASSERT_TRUE(Shot.Picture) << picture;
    EXPECT_TRUE(Shot.Picture->SaveToFile(picture));
    ASSERT_GT(Shot.EnabledItem.bottom, Shot.EnabledItem.top) << picture;
    ASSERT_GT(Shot.DisabledItem.bottom, Shot.DisabledItem.top) << picture;
    const COLORREF text = GetSysColor(COLOR_MENUTEXT), background = GetSysColor(COLOR_MENU);
    auto ink = [&](COLORREF c) { return c == text; };
    auto greyInk = [&](COLORREF c) { return !Coloured(c) && c != text && c != background; };
    EXPECT_GT(CountInItem(Shot.EnabledItem, Coloured), 0) << picture;
    EXPECT_EQ(CountInItem(Shot.DisabledItem, Coloured), 0) << picture;
    // A word's strokes take some 50 to 150 pixels; the grey glyph keeps its dark outline.
    const int enabledInk = CountInItem(Shot.EnabledItem, ink);
    EXPECT_GT(enabledInk, 80) << picture;
    EXPECT_LT(CountInItem(Shot.DisabledItem, ink), enabledInk / 2) << picture;
    EXPECT_GT(CountInItem(Shot.DisabledItem, greyInk), CountInItem(Shot.EnabledItem, greyInk) + 50) << picture;
    Shot.Picture.reset();
}
} // namespace

// Opens each menu over the form, takes the screen while it is open, then closes it; Pause is
// disabled, so its item must show grey beside Start's.
TEST_F(MenusToolBar, ScreenshotShowsTheDisabledItemGrey)
{
    GetWindowRect(form->Handle(), &Shot.Area);
    Shot.Area.right += 60;
    Shot.Area.bottom += 120;
    form->PauseAllowed = false;
    OneIdleTurn();
    RECT r;
    GetWindowRect(form->Handle(), &r);

    Shot.Owner = form->Popup->OwnerWindow();
    Shot.Menu = form->Popup->Handle();
    Shot.Enabled = 3; // Show/hide, -, New task: File, Start, Pause, -, Exit
    Shot.Disabled = 4;
    UINT_PTR timer = SetTimer(nullptr, 0, 400, TakeShot);
    form->Popup->Popup(r.left + 300, r.top + 60);
    KillTimer(nullptr, timer);
    ExpectOneItemGrey("menus_toolbar.bmp");

    // The Task menu as it drops from the bar: its glyphs are drawn by the form.
    Shot.Owner = form->Handle();
    Shot.Menu = TaskMenu();
    Shot.Enabled = 1; // New task: File, Start, Pause, -, Delete, Task options...
    Shot.Disabled = 2;
    timer = SetTimer(nullptr, 0, 400, TakeShot);
    TrackPopupMenu(TaskMenu(), TPM_RETURNCMD, r.left + 40, r.top + 20, 0, form->Handle(), nullptr);
    KillTimer(nullptr, timer);
    ExpectOneItemGrey("menus_toolbar_task.bmp");
}
