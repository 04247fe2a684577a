// The layouts of the new-task, folder-task, delete-task, task properties and About dialogs: one
// table per dialog of control, place, size, text and tab order, checked against the real windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/Dlg_opt.h"
#include "app/EraseTask.h"
#include "app/PrefTask.h"
#include "app/ResStrings.h"
#include "app/TaskFolder.h"
#include "app/about.h"
#include "classlib/Application.h"
#include "classlib/Grids.h"
#include "classlib/SysUtils.h"
#include "settings/defaults.h"
#include "support/TestSupport.h"

namespace {
// Checks dialogs against tables of expected controls by asking Windows about the real windows
// instead of trusting the form objects. Each test constructs one dialog, checks its caption, size
// and style bits, then hands its rows to CheckLayout. There each row becomes two strings, one from
// the table and one from the window, and the two lists are compared whole, so a failure prints
// names and numbers side by side. Tab order is checked separately, by walking the window tree and
// translating the handles found back into row names.
struct Row {
    const char* name;
    TWinControl* control;
    int left, top;
    // 0 for a control sized to its text: then the size is not checked.
    int width = 0, height = 0;
    // nullptr when the text is not part of the layout.
    const char* text = nullptr;
    // Place in the dialog's tab order, -1 for a control that Tab does not reach.
    int tab = -1;
};

// Used as a width. A zero width drops the whole size from both strings, so the height written
// beside it is ignored too.
constexpr int AutoSized = 0;
// A drop-down combo box is as high as the system makes it for its font (20 under Wine, 21 in
// the designed layout): only its width is checked.
constexpr int SystemHeight = -1;
// Not the same as "": an empty string is compared and demands that the window has no text.
const char* const AnyText = nullptr;
constexpr int NoTab = -1;

// The place relative to the parent's client area, and the size, as the window has them.
std::string Describe(const Row& row, bool sizeMatters, bool textMatters)
{
    HWND wnd = row.control->Handle();
    RECT r;
    GetWindowRect(wnd, &r);
    // The rectangle is passed as two points, so both corners go from screen to parent coordinates.
    // The parent is the direct one: the OK button at 12,12 in the task properties table is
    // measured from its panel, not from the form.
    MapWindowPoints(HWND_DESKTOP, GetParent(wnd), reinterpret_cast<POINT*>(&r), 2);
    std::string s = std::string(row.name) + " at " + std::to_string(r.left) + "," + std::to_string(r.top);
    // With SystemHeight both strings get the same "(system)", so the width is still compared but
    // the height cannot differ.
    if (sizeMatters)
        s += " size " + std::to_string(r.right - r.left) + "x" +
             (row.height == SystemHeight ? "(system)" : std::to_string(r.bottom - r.top));
    if (textMatters) {
        char text[512] = {};
        GetWindowTextA(wnd, text, sizeof text);
        s += " text \"" + std::string(text) + "\"";
    }
    return s;
}

// Must build its string exactly as Describe does, since the two are compared as text. What is left
// out here (zero width, null text) has to match the flags that CheckLayout passes to Describe.
std::string Expected(const Row& row)
{
    std::string s = std::string(row.name) + " at " + std::to_string(row.left) + "," + std::to_string(row.top);
    if (row.width)
        s += " size " + std::to_string(row.width) + "x" +
             (row.height == SystemHeight ? "(system)" : std::to_string(row.height));
    if (row.text)
        s += " text \"" + std::string(row.text) + "\"";
    return s;
}

// The controls that Tab visits, in the order it visits them: the children in z-order, and the
// children of a container that is no tab stop itself (a group box, a panel) in its place.
void CollectTabStops(HWND parent, std::vector<HWND>& stops)
{
    // Only the style bit counts, not whether the window is enabled or visible. That is why the
    // disabled chkOne2One still has place 7 in the folder dialog. The children of a tab stop are
    // not searched.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP)
            stops.push_back(child);
        else
            CollectTabStops(child, stops);
    }
}

// A tab stop missing from the table yields the placeholder name, so it appears as a mismatch in
// the tab order instead of being skipped.
std::string NameOf(const std::vector<Row>& rows, HWND wnd)
{
    for (const Row& row : rows)
        if (row.control->Handle() == wnd)
            return row.name;
    return "an unlisted window";
}

void CheckLayout(TForm* form, const std::vector<Row>& rows)
{
    std::vector<std::string> expected, actual;
    std::vector<std::string> tabExpected;
    for (const Row& row : rows) {
        expected.push_back(Expected(row));
        actual.push_back(Describe(row, row.width != 0, row.text != nullptr));
    }
    EXPECT_EQ(actual, expected);

    // Collects names for 0, 1, 2 and so on, and stops at the first number no row has. The numbers
    // must therefore run without a gap: with 0, 1 and 3 the row numbered 3 would be left out. If
    // two rows share a number, the later one wins.
    for (int tab = 0;; ++tab) {
        const Row* found = nullptr;
        for (const Row& row : rows)
            if (row.tab == tab)
                found = &row;
        if (!found)
            break;
        tabExpected.push_back(found->name);
    }
    std::vector<HWND> stops;
    CollectTabStops(form->Handle(), stops);
    std::vector<std::string> tabActual;
    for (HWND stop : stops)
        tabActual.push_back(NameOf(rows, stop));
    EXPECT_EQ(tabActual, tabExpected) << "tab order";
}

struct FormFacts {
    std::string caption;
    int clientWidth, clientHeight;
    bool resizable;
    bool topmost;
};

FormFacts Facts(TForm* form)
{
    char caption[256] = {};
    GetWindowTextA(form->Handle(), caption, sizeof caption);
    RECT client;
    GetClientRect(form->Handle(), &client);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    return {caption, client.right, client.bottom, (GetWindowLongA(form->Handle(), GWL_STYLE) & WS_THICKFRAME) != 0,
            (GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0};
}

// The wanted caption is added to the later messages to tell which dialog a bare number belongs to.
void ExpectFacts(TForm* form, const FormFacts& want)
{
    const FormFacts got = Facts(form);
    EXPECT_EQ(got.caption, want.caption);
    EXPECT_EQ(got.clientWidth, want.clientWidth) << want.caption;
    EXPECT_EQ(got.clientHeight, want.clientHeight) << want.caption;
    EXPECT_EQ(got.resizable, want.resizable) << want.caption;
    EXPECT_EQ(got.topmost, want.topmost) << want.caption;
}
} // namespace

TEST(DialogLayouts, NewTask)
{
    TDlgNewTask d(nullptr);
    ExpectFacts(&d, {"New task: File", 353, 121, false, true});
    CheckLayout(&d, {
        {"OKBtn", d.OKBtn, 104, 88, 75, 25, "OK", 0},
        {"CancelBtn", d.CancelBtn, 184, 88, 75, 25, "Cancel", 1},
        {"EditRename", d.EditRename, 72, 60, 273, 21, "", 2},
        {"EditSource", d.EditSource, 72, 4, 241, 21, "", 3},
        {"EditDestination", d.EditDestination, 72, 32, 241, SystemHeight, "", 4},
        {"Button1", d.Button1, 322, 32, 20, 20, "...", 5},
        {"Button2", d.Button2, 322, 4, 20, 21, "...", 6},
        {"Label1", d.Label1, 8, 8, AutoSized, 0, "Copy File", NoTab},
        {"Label2", d.Label2, 8, 36, AutoSized, 0, "To Folder", NoTab},
        {"Label3", d.Label3, 8, 64, AutoSized, 0, "Rename to", NoTab},
    });
    // A style bit that shows in neither position, size nor text, so the table cannot cover it.
    EXPECT_TRUE(GetWindowLongA(d.EditSource->Handle(), GWL_STYLE) & ES_OEMCONVERT);
}

TEST(DialogLayouts, FolderTask)
{
    TDlgTaskFolder d(nullptr);
    ExpectFacts(&d, {"New task: folder", 355, 155, false, false});
    CheckLayout(&d, {
        {"EditSource", d.EditSource, 72, 4, 241, 21, "", 0},
        {"Button2", d.Button2, 322, 4, 20, 20, "...", 1},
        {"Button1", d.Button1, 322, 32, 20, 20, "...", 2},
        {"EditRename", d.EditRename, 8, 84, 153, 21, "", 3},
        {"OKBtn", d.OKBtn, 104, 120, 75, 25, "OK", 4},
        {"CancelBtn", d.CancelBtn, 184, 120, 75, 25, "Cancel", 5},
        {"EditDestination", d.EditDestination, 72, 32, 241, SystemHeight, "", 6},
        {"chkOne2One", d.chkOne2One, 176, 88, 169, 17, "One file - one task", 7},
        {"chkCopyEmptyDir", d.chkCopyEmptyDir, 176, 64, 169, 17, "Copy empty folders", 8},
        {"Label1", d.Label1, 8, 8, AutoSized, 0, "Copy folder", NoTab},
        {"Label2", d.Label2, 8, 36, AutoSized, 0, "To folder", NoTab},
        {"Label3", d.Label3, 8, 64, AutoSized, 0, "Rename", NoTab},
    });
    EXPECT_TRUE(d.chkOne2One->Checked());
    // Checked and disabled together: the option is on, and the user cannot change it in this
    // state.
    EXPECT_FALSE(IsWindowEnabled(d.chkOne2One->Handle()));
    EXPECT_TRUE(d.chkCopyEmptyDir->Checked());
}

TEST(DialogLayouts, DeleteTask)
{
    TDlgEraseTask d(nullptr);
    ExpectFacts(&d, {"Delete task", 221, 150, false, false});
    CheckLayout(&d, {
        {"OKBtn", d.OKBtn, 31, 115, 75, 25, "OK", 0},
        {"CancelBtn", d.CancelBtn, 111, 115, 75, 25, "Cancel", 1},
        {"GroupBox1", d.GroupBox1, 8, 8, 201, 97, "This task is not completed!", NoTab},
        {"LabelFileName", d.LabelFileName, 8, 16, 177, 21, "", 2},
        {"Label2", d.Label2, 8, 40, AutoSized, 0, "Delete:", NoTab},
        {"CheckTask", d.CheckTask, 24, 54, 153, 17, "Task", 3},
        {"CheckFile", d.CheckFile, 24, 70, 153, 17, "Destination file", 4},
    });
    // Confirms that the 8,16 in the table is measured inside the group box. The box is no tab stop
    // itself, so its children take their tab places where it stands in z-order.
    EXPECT_EQ(GetParent(d.LabelFileName->Handle()), d.GroupBox1->Handle());
    EXPECT_TRUE(GetWindowLongA(d.LabelFileName->Handle(), GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(d.CheckTask->Checked());
    EXPECT_TRUE(d.CheckFile->Checked());
}

TEST(DialogLayouts, TaskProperties)
{
    TDlgTaskProperties d(nullptr);
    // The outer size is fixed here, while the client size depends on how thick the system draws
    // the frame. The rows below are therefore computed from the measured client area, with 95 kept
    // for the panel and the rest for the grid.
    RECT outer;
    GetWindowRect(d.Handle(), &outer);
    EXPECT_EQ(outer.right - outer.left, 512);
    EXPECT_EQ(outer.bottom - outer.top, 261);
    const FormFacts facts = Facts(&d);
    EXPECT_EQ(facts.caption, "Task properties");
    EXPECT_TRUE(facts.resizable);
    CheckLayout(&d, {
        {"StringGrid1", d.StringGrid1, 0, 0, facts.clientWidth - 95, facts.clientHeight, AnyText, 0},
        {"Panel1", d.Panel1, facts.clientWidth - 95, 0, 95, facts.clientHeight, AnyText, NoTab},
        {"OKBtn", d.OKBtn, 12, 12, 75, 25, "OK", 1},
    });
    EXPECT_TRUE(GetWindowLongA(d.StringGrid1->Handle(), GWL_STYLE) & WS_VISIBLE) << "the grid is shown";
    EXPECT_EQ(d.StringGrid1->ColCount(), 2);
    EXPECT_EQ(d.StringGrid1->ColWidths(0), 120);
    EXPECT_EQ(d.StringGrid1->ColWidths(1), 284);
    EXPECT_EQ(d.StringGrid1->RowCount(), 12);
    EXPECT_EQ(d.StringGrid1->DefaultRowHeight(), 18);
    EXPECT_EQ(d.StringGrid1->FixedRows(), 1);
    EXPECT_EQ(d.StringGrid1->FixedCols(), 0);

    // Resized, the grid follows and the button stays at the right edge.
    SetWindowPos(d.Handle(), nullptr, 0, 0, 700, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Measured again because the expected rows depend on the new client area. The window grows
    // from 512 to 700 wide, so with an unchanged frame the grid's width and the panel's left both
    // grow by 188. The button's row stays the same, being relative to the panel.
    const FormFacts larger = Facts(&d);
    CheckLayout(&d, {
        {"StringGrid1", d.StringGrid1, 0, 0, larger.clientWidth - 95, larger.clientHeight, AnyText, 0},
        {"Panel1", d.Panel1, larger.clientWidth - 95, 0, 95, larger.clientHeight, AnyText, NoTab},
        {"OKBtn", d.OKBtn, 12, 12, 75, 25, "OK", 1},
    });
}

TEST(DialogLayouts, About)
{
    TAboutBox* d = nullptr;
    // Kept and put back after CreateForm, so that the About box, deleted at the end of this test,
    // is not left as the application's main form.
    TForm* mainForm = Application->MainForm;
    Application->CreateForm(d); // as at start-up: its creation handler sets the version
    Application->MainForm = mainForm;
    ExpectFacts(d, {"About...", 371, 209, false, false});
    // Row stores only the pointer, so these strings must outlive the CheckLayout call. Reading the
    // texts from the program keeps the table valid when the version or the resources change.
    const std::string version = GetVersionString(true);
    const std::string home = LoadResString(IDS_HOME_TEXT), mail = LoadResString(IDS_MAIL_TEXT);
    CheckLayout(d, {
        {"Label1", d->Label1, 34, 22, AutoSized, 0, version.c_str(), NoTab},
        {"Label4", d->Label4, 35, 68, AutoSized, 0, "Official site of the program", NoTab},
        {"lHome", d->lHome, 245, 68, AutoSized, 0, home.c_str(), NoTab},
        {"Label5", d->Label5, 32, 103, 153, 41, "Letters with wishes and error messages send to the address", NoTab},
        {"lMail", d->lMail, 202, 113, AutoSized, 0, mail.c_str(), NoTab},
        {"Button1", d->Button1, 148, 160, 75, 25, "OK", 0},
    });
    delete d;
}
