// The Preferences command of the main window with the real dialog, shown modally under Xvfb:
// the settings go in, the test works the controls from inside the modal loop and closes the
// dialog the way a user would, and the settings are compared afterwards.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/MAin.h"
#include "app/OPTDLG.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Timer.h"
#include "support/DialogAnswer.h"
#include "support/RealInput.h"
#include "support/TestSupport.h"

namespace {
struct Settings {
    bool SupportDagDrop, AutoSave, DirLastUsed, AutoStart, AutoErase;
    int AutoSaveMin, MaxTask, MaxError, TimeOut, BlockKB;

    bool operator==(const Settings&) const = default;

    static Settings Current()
    {
        return {::SupportDagDrop, ::AutoSave, ::DirLastUsed, ::AutoStart, ::AutoErase,
                ::AutoSaveMin, ::MaxTask, ::MaxError, ::TimeOut, ::BlockKB};
    }
    void Apply() const
    {
        ::SupportDagDrop = SupportDagDrop;
        ::AutoSave = AutoSave;
        ::DirLastUsed = DirLastUsed;
        ::AutoStart = AutoStart;
        ::AutoErase = AutoErase;
        ::AutoSaveMin = AutoSaveMin;
        ::MaxTask = MaxTask;
        ::MaxError = MaxError;
        ::TimeOut = TimeOut;
        ::BlockKB = BlockKB;
    }
};

std::ostream& operator<<(std::ostream& out, const Settings& s)
{
    return out << "{" << s.SupportDagDrop << s.AutoSave << s.DirLastUsed << s.AutoStart << s.AutoErase << " "
               << s.AutoSaveMin << " " << s.MaxTask << " " << s.MaxError << " " << s.TimeOut << " " << s.BlockKB
               << "}";
}

enum class CloseBy { OkButton, EnterKey, CancelButton, EscKey, CloseBox };

// The main window (its settings file lies beside this test program) and the dialog, made once
// as the program makes them at start-up.
struct World {
    std::unique_ptr<TShuttexForm> form;
    World()
    {
        form = std::make_unique<TShuttexForm>(nullptr);
        TForm* mainForm = Application->MainForm;
        Application->CreateForm(DlgShuttexOptions);
        Application->MainForm = mainForm; // a dialog, not the program's main window
    }
};
World& TheWorld()
{
    static World world;
    return world;
}

void Click(TWinControl* button) { SendMessageA(button->Handle(), BM_CLICK, 0, 0); }

// A key as the user presses it in the focused control; the modal loop sees it.
void PostKey(UINT key)
{
    HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, key, 0);
    PostMessageA(focus, WM_KEYUP, key, 0xC0000000);
}

// As the user does before working a control: the page that holds it is shown.
void OnPage(TDlgShuttexOptions* d, TTabSheet* page) { d->PageControl1->SetActivePage(page); }

void TypeInto(TEdit* edit, const std::string& text)
{
    SendMessageA(edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// One step of an up-down's arrows, through the arrow keys of its edit.
void Step(TEdit* edit, UINT key)
{
    SendMessageA(edit->Handle(), WM_KEYDOWN, key, 0);
    SendMessageA(edit->Handle(), WM_KEYUP, key, 0xC0000000);
}

void Close(TDlgShuttexOptions* d, CloseBy how)
{
    switch (how) {
    case CloseBy::OkButton: Click(d->OKBtn); break;
    case CloseBy::CancelButton: Click(d->CancelBtn); break;
    case CloseBy::EnterKey: PostKey(VK_RETURN); break;
    case CloseBy::EscKey: PostKey(VK_ESCAPE); break;
    case CloseBy::CloseBox: PostMessageA(d->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
}

// Runs the Preferences action; `during` runs once inside the modal loop, then the dialog is
// closed as `how` says.
void RunPreferences(const std::function<void(TDlgShuttexOptions*)>& during, CloseBy how)
{
    World& world = TheWorld();
    TDlgShuttexOptions* d = DlgShuttexOptions;
    bool ran = false;
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TObject*) {
        timer.SetEnabled(false);
        ran = true;
        if (during)
            during(d);
        Close(d, how);
    });
    // Should the dialog stay open, the answerer closes it after its time limit.
    DialogAnswer nothing;
    nothing.Caption = "no window has this caption";
    DialogAnswerer watchdog(nothing);
    ASSERT_TRUE(world.form->actPreferences->Execute());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(IsWindowVisible(d->Handle()));
}

const Settings Mixed{true, false, true, false, true, 17, 5, 3, 25, 64};

// The user's work in the dialog: every switch flipped and every number changed, by typing, by
// the arrows, or both.
void EditEverything(TDlgShuttexOptions* d)
{
    OnPage(d, d->TabSheet1);
    Click(d->chkDrop);
    OnPage(d, d->TabSheet2);
    for (TCheckBox* box : {d->chkAutosave, d->chkLastUsed, d->chkAutoStart, d->CheckAutoErase})
        Click(box);
    TypeInto(d->edAutoSave, "30");
    OnPage(d, d->TabSheet3);
    Step(d->edCountTask, VK_UP);
    TypeInto(d->edCountRepeat, "0");
    TypeInto(d->edTimeOut, "1,000");
    TypeInto(d->Edit1, "8");
    Step(d->Edit1, VK_DOWN);
}
const Settings Edited{false, true, false, true, false, 30, 6, 0, 1000, 7};
} // namespace

TEST(Preferences, PagesDownloadFirstThenTheOneShownLast)
{
    TDlgShuttexOptions fresh(nullptr);
    EXPECT_EQ(fresh.PageControl1->ActivePage(), fresh.TabSheet3);

    TheWorld();
    const Settings before = Settings::Current();
    RunPreferences([](TDlgShuttexOptions* d) { OnPage(d, d->TabSheet2); }, CloseBy::CancelButton);
    RunPreferences([](TDlgShuttexOptions* d) { EXPECT_EQ(d->PageControl1->ActivePage(), d->TabSheet2); },
                   CloseBy::CancelButton);
    EXPECT_EQ(Settings::Current(), before);
}

TEST(Preferences, RoundTrip)
{
    struct Case {
        const char* what;
        Settings before;
        std::function<void(TDlgShuttexOptions*)> during;
        CloseBy how;
        Settings after;
    };
    const Settings low{false, false, false, false, false, 1, 1, 0, 1, 1};
    const Settings high{true, true, true, true, true, 60, 16, 999, 1000, 1000};
    const Case cases[] = {
        {"OK without change", Mixed, nullptr, CloseBy::OkButton, Mixed},
        {"lower bounds, MaxError 0", low, nullptr, CloseBy::OkButton, low},
        {"upper bounds, 1000 with a separator", high,
         [](TDlgShuttexOptions* d) {
             OnPage(d, d->TabSheet3);
             EXPECT_EQ(d->edTimeOut->Text(), "1,000");
             EXPECT_EQ(d->Edit1->Text(), "1,000");
         },
         CloseBy::OkButton, high},
        {"below every range", {true, true, true, true, true, -5, 0, -1, 0, -32768}, nullptr, CloseBy::OkButton,
         {true, true, true, true, true, 1, 1, 0, 1, 1}},
        {"above every range", {true, true, true, true, true, 61, 17, 1000, 1001, 32767}, nullptr, CloseBy::OkButton,
         high},
        {"MaxTask 0 is shown as 1 and stored as 1", {true, true, true, true, true, 1, 0, 0, 5, 1},
         [](TDlgShuttexOptions* d) {
             OnPage(d, d->TabSheet3);
             EXPECT_EQ(d->edCountTask->Text(), "1");
         }, CloseBy::OkButton,
         {true, true, true, true, true, 1, 1, 0, 5, 1}},
        {"MaxTask 0 stays 0 on Cancel", {true, true, true, true, true, 1, 0, 0, 5, 1}, nullptr,
         CloseBy::CancelButton, {true, true, true, true, true, 1, 0, 0, 5, 1}},
        // Only the low 16 bits reach an up-down, read as a signed number: 32773 is -32763.
        {"low 16 bits, signed", {true, true, true, true, true, 65536 + 10, 65537, -65536 + 7, 65537, 32773},
         [](TDlgShuttexOptions* d) {
             OnPage(d, d->TabSheet3);
             EXPECT_EQ(d->edCountTask->Text(), "1");
         }, CloseBy::OkButton,
         {true, true, true, true, true, 10, 1, 7, 1, 1}},
        {"5000 typed keeps the position shown", Mixed,
         [](TDlgShuttexOptions* d) {
             OnPage(d, d->TabSheet3);
             TypeInto(d->Edit1, "5000");
         }, CloseBy::OkButton, Mixed},
        {"5000 typed keeps the position reached with the arrows", Mixed,
         [](TDlgShuttexOptions* d) {
             OnPage(d, d->TabSheet3);
             Step(d->Edit1, VK_UP);
             Step(d->Edit1, VK_UP);
             TypeInto(d->Edit1, "5000");
         },
         CloseBy::OkButton, [] { Settings s = Mixed; s.BlockKB = 66; return s; }()},
        {"text that is no number is not taken", Mixed,
         [](TDlgShuttexOptions* d) {
             OnPage(d, d->TabSheet2);
             TypeInto(d->edAutoSave, "");
             OnPage(d, d->TabSheet3);
             TypeInto(d->edCountTask, "0");
             TypeInto(d->edCountRepeat, "-1");
             TypeInto(d->edTimeOut, "2.5");
             TypeInto(d->Edit1, "abc");
         },
         CloseBy::OkButton, Mixed},
        {"edits taken on OK", Mixed, EditEverything, CloseBy::OkButton, Edited},
        {"edits taken on Enter", Mixed, EditEverything, CloseBy::EnterKey, Edited},
        {"edits dropped on Cancel", Mixed, EditEverything, CloseBy::CancelButton, Mixed},
        {"edits dropped on Esc", Mixed, EditEverything, CloseBy::EscKey, Mixed},
        {"edits dropped on the close box", Mixed, EditEverything, CloseBy::CloseBox, Mixed},
    };
    TheWorld(); // loads the settings file: before the cases set the settings
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before.Apply();
        RunPreferences(c.during, c.how);
        EXPECT_EQ(Settings::Current(), c.after);
    }
}

// Each page, once chosen, shows its own controls and none of the other pages'; a picture of each
// goes into the test folder for a person to look at.
TEST(Preferences, EachPageShowsOnlyItsOwnControlsAndIsPictured)
{
    TheWorld();
    Mixed.Apply();
    RunPreferences(
        [](TDlgShuttexOptions* d) {
            struct Page { TTabSheet* sheet; const char* file; std::vector<TWinControl*> controls; };
            const Page pages[] = {
                {d->TabSheet1, "preferences-general.bmp", {d->chkDrop}},
                {d->TabSheet2, "preferences-task.bmp", {d->chkAutoStart, d->CheckAutoErase, d->chkAutosave,
                                                         d->edAutoSave, d->chkLastUsed}},
                {d->TabSheet3, "preferences-download.bmp", {d->edCountTask, d->edCountRepeat, d->edTimeOut,
                                                             d->Edit1}}};
            for (const Page& shown : pages) {
                SCOPED_TRACE(shown.file);
                d->PageControl1->SetActivePage(shown.sheet);
                RedrawWindow(d->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                for (const Page& page : pages) {
                    for (TWinControl* control : page.controls)
                        EXPECT_EQ(IsWindowVisible(control->Handle()) != FALSE, page.sheet == shown.sheet)
                            << "a control of " << page.file;
                }
                EXPECT_TRUE(SaveWindowShot(d->Handle(), shown.file));
            }
        },
        CloseBy::CancelButton);
}

TEST(Preferences, EditsKeepTheirWidthWithTheArrowsBeside)
{
    TheWorld();
    RunPreferences(
        [](TDlgShuttexOptions* d) {
            const std::pair<TUpDown*, int> designed[] = {
                {d->UpDown1, 25}, {d->UpDown2, 32}, {d->UpDown3, 33}, {d->UpDown4, 33}, {d->UpDown5, 33}};
            for (auto [upDown, width] : designed) {
                RECT edit, arrows;
                GetWindowRect(upDown->Associate()->Handle(), &edit);
                GetWindowRect(upDown->Handle(), &arrows);
                EXPECT_EQ(edit.right - edit.left, width);
                EXPECT_EQ(arrows.left, edit.right);
                EXPECT_EQ(arrows.top, edit.top);
            }
        },
        CloseBy::CancelButton);
}

// The keys of a page control in a dialog, pressed as the user presses them: they turn the pages
// from wherever the focus is in the dialog. A control outside the pages keeps the focus; from a
// control of the page that hides, it goes to the tab strip.
TEST(Preferences, CtrlTabAndCtrlPageKeysTurnThePages)
{
    TheWorld();
    RunPreferences(
        [](TDlgShuttexOptions* d) {
            BringToForeground(d->Handle());
            TWinControl* strip = d->PageControl1;
            struct Case {
                const char* what;
                std::initializer_list<WORD> chord;
                TTabSheet* from;
                TWinControl* focus;
                TTabSheet* to;
                TWinControl* focusAfter;
            };
            const Case cases[] = {
                {"Ctrl+Tab in an edit of the last page", {VK_CONTROL, VK_TAB}, d->TabSheet3, d->Edit1, d->TabSheet1,
                 strip},
                {"Ctrl+Shift+Tab on the first page", {VK_CONTROL, VK_SHIFT, VK_TAB}, d->TabSheet1, d->chkDrop,
                 d->TabSheet3, strip},
                {"Ctrl+PageDown on OK", {VK_CONTROL, VK_NEXT}, d->TabSheet1, d->OKBtn, d->TabSheet2, d->OKBtn},
                {"Ctrl+PageUp on Cancel", {VK_CONTROL, VK_PRIOR}, d->TabSheet2, d->CancelBtn, d->TabSheet1,
                 d->CancelBtn},
                {"Ctrl+Tab on the tab strip", {VK_CONTROL, VK_TAB}, d->TabSheet2, strip, d->TabSheet3, strip},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                OnPage(d, c.from);
                c.focus->SetFocus();
                PressKeys(c.chord);
                EXPECT_EQ(d->PageControl1->ActivePage(), c.to);
                EXPECT_EQ(SendMessageA(strip->Handle(), TCM_GETCURSEL, 0, 0), d->PageControl1->ActivePageIndex())
                    << "the tab strip shows the page";
                EXPECT_TRUE(IsWindowVisible(c.to->Handle()));
                EXPECT_FALSE(IsWindowVisible(c.from->Handle()));
                EXPECT_EQ(GetFocus(), c.focusAfter->Handle());
            }
        },
        CloseBy::CancelButton);
}

// Tab reaches the tab strip between the buttons and the page's first control, and there the
// arrow keys turn the pages.
TEST(Preferences, TabReachesTheTabStripWhereTheArrowKeysTurnThePages)
{
    TheWorld();
    RunPreferences(
        [](TDlgShuttexOptions* d) {
            BringToForeground(d->Handle());
            HWND strip = d->PageControl1->Handle();
            OnPage(d, d->TabSheet3);
            d->CancelBtn->SetFocus();
            PressKey(VK_TAB);
            EXPECT_EQ(GetFocus(), strip) << "Tab after Cancel";
            PressKey(VK_TAB);
            EXPECT_EQ(GetFocus(), d->edCountTask->Handle()) << "Tab after the tab strip";
            PressKeys({VK_SHIFT, VK_TAB});
            EXPECT_EQ(GetFocus(), strip) << "Shift+Tab before the page's first control";
            PressKeys({VK_SHIFT, VK_TAB});
            EXPECT_EQ(GetFocus(), d->CancelBtn->Handle()) << "Shift+Tab before the tab strip";

            PressKey(VK_TAB);
            ASSERT_EQ(GetFocus(), strip);
            PressKey(VK_LEFT);
            EXPECT_EQ(d->PageControl1->ActivePage(), d->TabSheet2) << "Left on the tab strip";
            EXPECT_TRUE(IsWindowVisible(d->chkAutoStart->Handle()));
            EXPECT_EQ(GetFocus(), strip);
            PressKey(VK_RIGHT);
            EXPECT_EQ(d->PageControl1->ActivePage(), d->TabSheet3) << "Right on the tab strip";
            PressKey(VK_LEFT);
            PressKey(VK_TAB);
            EXPECT_EQ(GetFocus(), d->chkAutoStart->Handle()) << "Tab into the page now shown";
        },
        CloseBy::CancelButton);
}
