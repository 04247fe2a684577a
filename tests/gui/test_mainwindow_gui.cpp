// The real main window under Xvfb: its menus, tool bar and tray menu as the user sees them, the
// tray icon's minimising and double click, and a screenshot of its rows (also left for a person to look at).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "app/MAin.h"
#include "app/SettingsFile.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Graphics.h"
#include "classlib/Menus.h"
#include "classlib/ToolBars.h"
#include "queue/ShuttexGrid.h"
#include "support/DialogAnswer.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"
#include "trayicon/CoolTrayIcon.h"

namespace {
using Texts = std::vector<std::string>;

// The tray icon's callback message, as the shell sends it (see CoolTrayIcon.cpp).
constexpr UINT WM_TRAYNOTIFY = WM_APP + 1;

struct MainWindowGui : testing::Test {
    void SetUp() override
    {
        DeleteFileA(SettingsFilePath().c_str());
        Open();
    }
    void TearDown() override
    {
        form.reset();
        Application->MainForm = nullptr;
        DeleteFileA(SettingsFilePath().c_str());
    }
    void Open()
    {
        form = std::make_unique<TShuttexForm>(nullptr);
        Application->MainForm = form.get();
        form->OnCreate(form.get());
        form->Show();
        PumpFor(std::chrono::milliseconds(300));
    }
    HWND Wnd() { return form->Handle(); }
    void TrayMouse(UINT mouseMessage)
    {
        SendMessageA(form->CoolTrayIcon1->Handle(), WM_TRAYNOTIFY, 1, mouseMessage);
        PumpFor(std::chrono::milliseconds(100));
    }
    std::unique_ptr<TShuttexForm> form;
};
} // namespace

TEST_F(MainWindowGui, MenusAndToolBarHoldTheItemsInOrder)
{
    EXPECT_EQ(form->Caption(), "Shuttex 1.0");
    char caption[64] = {};
    GetWindowTextA(Wnd(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Shuttex 1.0");

    HMENU bar = GetMenu(Wnd());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(MenuTexts(bar), (Texts{"Batch", "Task", "Tools", "Help"}));
    EXPECT_EQ(MenuTexts(GetSubMenu(bar, 0)),
              (Texts{"New batch\tCtrl+N", "Load batch\tCtrl+O", "Save batch\tCtrl+S", "Save batch as...\tCtrl+Alt+S",
                     "-", "Preferences...", "-", "Exit\tAlt+X"}));
    EXPECT_EQ(MenuTexts(GetSubMenu(bar, 1)),
              (Texts{"New task: File\tIns", "New task: Folder\tAlt+Ins", "Start\tCtrl+B", "Pause\tCtrl+P",
                     "Delete\tDel", "Restart\tCtrl+R", "-", "Start all\tCtrl+Alt+B", "Pause all\tCtrl+Alt+P",
                     "Delete completed tasks", "Delete all\tCtrl+Del", "-", "Open source file", "Open source folder",
                     "Open destination file", "Open destination folder", "-", "Task options..."}));
    EXPECT_EQ(MenuTexts(GetSubMenu(bar, 2)),
              (Texts{"Map network drive", "Disconnect network drive", "Disk information"}));
    EXPECT_EQ(MenuTexts(GetSubMenu(bar, 3)), (Texts{"Visit homepage", "-", "About..."}));
    EXPECT_EQ(form->WWWShuttex1->Name, "WWWShuttex1");

    HMENU tray = form->PopupMenu1->Handle();
    EXPECT_EQ(MenuTexts(tray),
              (Texts{"Show/hide Shuttex", "-", "New task: File\tIns", "New task: Folder\tAlt+Ins", "-",
                     "Start all\tCtrl+Alt+B", "Pause all\tCtrl+Alt+P", "-", "Map network drive",
                     "Disconnect network drive", "Disk information", "-", "Options...", "About Shuttex", "-",
                     "Exit\tAlt+X"}));
    EXPECT_EQ(GetMenuDefaultItem(tray, TRUE, 0), 0u) << "Show/hide is the default item";
    EXPECT_EQ(MenuTexts(form->PopupMenu2->Handle()),
              (Texts{"New task: File\tIns", "New task: Folder\tAlt+Ins", "Start\tCtrl+B", "Pause\tCtrl+P",
                     "Restart\tCtrl+R", "Delete\tDel", "-", "Start all\tCtrl+Alt+B", "Pause all\tCtrl+Alt+P",
                     "Delete completed", "Delete all\tCtrl+Del", "-", "Open source file", "Open source folder",
                     "Open destination file", "Open destination folder", "-", "Task properties..."}));

    // The tool bar, as the control holds it: separators where the bars stand, each button's glyph
    // and tool tip from its action.
    HWND toolBar = form->ToolBar1->Handle();
    Texts buttons;
    int count = static_cast<int>(SendMessageA(toolBar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        SendMessageA(toolBar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
        if (b.fsStyle & BTNS_SEP) {
            buttons.push_back("|");
            continue;
        }
        TAction* action = form->ToolBar1->Buttons(i)->Action();
        EXPECT_EQ(b.iBitmap, action->ImageIndex()) << action->Caption();
        buttons.push_back(action->Hint());
    }
    EXPECT_EQ(buttons, (Texts{"New task: File", "New task: Folder", "|", "Start", "Pause", "Move up", "Move down",
                              "Task options...", "Restart", "Delete", "|", "Start all", "Pause all",
                              "Delete completed tasks", "Delete all", "|", "Preferences..."}));
    EXPECT_EQ(form->ImageList2->Count(), 25);
    EXPECT_EQ(form->ImageList1->Count(), 8);

    // Cool bar on top, status bar at the bottom, the grid between them.
    RECT client;
    GetClientRect(Wnd(), &client);
    EXPECT_EQ(form->CoolBar1->Top(), 0);
    EXPECT_EQ(form->JobGrid1->Top(), form->CoolBar1->Height());
    EXPECT_EQ(form->JobGrid1->Top() + form->JobGrid1->Height(), form->StatusBar1->Top());
    EXPECT_EQ(form->StatusBar1->Top() + form->StatusBar1->Height(), client.bottom);
}

TEST_F(MainWindowGui, MinimisingHidesIntoTheTrayAndADoubleClickToggles)
{
    EXPECT_FALSE(form->CoolTrayIcon1->IconVisible());
    ShowWindow(Wnd(), SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(Wnd()); }));
    EXPECT_TRUE(form->CoolTrayIcon1->IconVisible());

    TrayMouse(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(Wnd()));
    EXPECT_EQ(form->WindowState(), wsNormal);
    TrayMouse(WM_LBUTTONDBLCLK);
    EXPECT_FALSE(IsWindowVisible(Wnd()));
    EXPECT_TRUE(form->CoolTrayIcon1->IconVisible()) << "the icon stays until the end";

    // A right click opens the tray menu (closed here with Esc).
    bool popped = false;
    form->PopupMenu1->OnPopup = [&](TObject*) {
        popped = true;
        PostMessageA(TPopupMenu::OwnerWindow(), WM_KEYDOWN, VK_ESCAPE, 1);
    };
    TrayMouse(WM_RBUTTONUP);
    EXPECT_TRUE(popped);
}

// A stored minimised state minimises the first showing into the tray; brought back from the tray
// the window stays shown (applied again it would vanish into the tray for good).
TEST_F(MainWindowGui, StoredMinimisedStartComesBackFromTheTray)
{
    form.reset();
    WriteFileBytes(SettingsFilePath(), "[Window State]\r\nWindowState=1\r\n");
    Open();
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(Wnd()); }));
    EXPECT_TRUE(form->CoolTrayIcon1->IconVisible());

    form->actShow->Execute();
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(IsWindowVisible(Wnd()));
    EXPECT_EQ(form->WindowState(), wsNormal);
}

// The program's icon, big and small, is the main window's: in its title bar as the system paints
// it, and in what the task bar and the task switcher ask the window for.
TEST_F(MainWindowGui, ShowsTheProgramsIconBigAndSmall)
{
    const int bigSize = GetSystemMetrics(SM_CXICON), smallSize = GetSystemMetrics(SM_CXSMICON);
    EXPECT_TRUE(ShowsIcon(*CaptionPicture(Wnd()), ProgramIcon(smallSize), smallSize)) << "in the title bar";
    for (auto [which, size] : {std::pair{ICON_BIG, bigSize}, std::pair{ICON_SMALL, smallSize}}) {
        auto icon = reinterpret_cast<HICON>(SendMessageA(Wnd(), WM_GETICON, which, 0));
        EXPECT_TRUE(ShowsIcon(*IconPicture(icon, size), ProgramIcon(size), size)) << "WM_GETICON " << which;
    }
}

TEST_F(MainWindowGui, Screenshot)
{
    TempFolder dir;
    // Paused tasks and a completed one that stays: nothing changes while the picture is taken.
    AutoStart = false;
    AutoErase = false;
    for (const char* name : {"report.pdf", "holiday.avi", "setup.exe"}) {
        WriteFileBytes(dir / name, PatternBytes(3000));
        form->JobGrid1->AddTask(dir / name, dir.Path() + "\\copy\\" + name);
    }
    form->JobGrid1->Items()->GetItem(2)->Status = stCompleted;
    form->JobGrid1->SetRow(2);
    form->JobGrid1->Invalidate();
    PumpFor(std::chrono::milliseconds(1300));
    RECT wr;
    GetWindowRect(Wnd(), &wr);
    auto shot = ScreenShot(wr);
    EXPECT_TRUE(shot->SaveToFile("mainwindow.bmp"));

    // The picture shows the grid's rows: each task's status icon on its row's background, the
    // selected row in the highlight colour, the others in the window colour.
    POINT grid{0, 0};
    ClientToScreen(form->JobGrid1->Handle(), &grid);
    grid.x -= wr.left;
    grid.y -= wr.top;
    struct Row { int row; const char* icon; TColor background; };
    for (const Row& r : {Row{1, "PAUSED", clWindow}, Row{2, "PAUSED", clHighlight}, Row{3, "COMPLETED", clWindow}}) {
        const int top = grid.y + r.row * 19;
        TMemoryBitmap expected(20, 19);
        expected.Fill(ColorToRGB(r.background));
        DrawIconEx(expected.DC(), 2, 1, LoadIconA(GetModuleHandleA(nullptr), r.icon), 16, 16, 0, nullptr, DI_NORMAL);
        int differing = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 20; ++x)
                differing += shot->Pixel(grid.x + x, top + y) != expected.Pixel(x, y);
        EXPECT_EQ(differing, 0) << "status icon of row " << r.row;
        // The name column's right end holds no text.
        EXPECT_EQ(shot->Pixel(grid.x + 20 + 140, top + 9), ColorToRGB(r.background)) << "row " << r.row;
    }
    // Below the last task: the window colour, no icon.
    EXPECT_EQ(shot->Pixel(grid.x + 10, grid.y + 4 * 19 + 9), ColorToRGB(clWindow));
}
