// The main window's base form over its real settings file (beside this test program): the
// placement applied at creation and at each showing, and what the end of the program writes.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <memory>
#include <sstream>

#include "app/MAin.h"
#include "app/SettingsFile.h"
#include "app/WindowOnScreen.h"
#include "settings/defaults.h"
#include "classlib/Application.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

namespace {
// "Section/Key=value" lines of a settings file, in the order they stand.
std::vector<std::string> Entries(const std::string& text)
{
    std::vector<std::string> entries;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        // The file is read as raw bytes with CRLF line ends, and getline removes only the LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            section = line.substr(1, line.find(']') - 1);
        else if (!line.empty())
            entries.push_back(section + "/" + line);
    }
    return entries;
}

// Looks up a full "Section/Key" name. The "=" is part of the comparison, so a key that is merely
// the beginning of a longer one does not match. A missing key gives a marker, which differs from a
// key stored with an empty value.
std::string Value(const std::string& text, const std::string& key)
{
    for (const std::string& entry : Entries(text))
        if (entry.rfind(key + "=", 0) == 0)
            return entry.substr(key.size() + 1);
    return "<missing>";
}

// Runs each test against the real settings path, cleared before and after. Destroying the form is
// what writes the settings, so the fixture owns the form and decides when that happens.
struct FormIni : testing::Test {
    std::string path = SettingsFilePath();

    void SetUp() override { Remove(); }
    void TearDown() override
    {
        // The form goes first: its destruction writes the file, which Remove then deletes. The
        // other way round, the file would be left for the next test.
        form.reset();
        Application->MainForm = nullptr;
        Remove();
    }
    void Remove()
    {
        // DeleteFile refuses read-only files, so the attribute is cleared first. Either a file or
        // a folder may stand at this path; the call that doesn't fit simply fails, and its result
        // is ignored.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
        RemoveDirectoryA(path.c_str());
    }
    // As the start-up makes it: constructed, then FormCreate, which makes its window.
    TShuttexForm& Open()
    {
        form = std::make_unique<TShuttexForm>(nullptr);
        // MainForm is set before OnCreate runs, so the creation code already finds it in place.
        Application->MainForm = form.get();
        form->OnCreate(form.get());
        return *form;
    }
    void ShowAndSettle()
    {
        form->Show();
        PumpFor(std::chrono::milliseconds(200));
    }
    // The normal end: the window destroyed, the settings written.
    std::string End()
    {
        // After this, references returned by Open are dangling; read what you need from the form
        // before calling End.
        form.reset();
        Application->MainForm = nullptr;
        return ReadFileBytes(path);
    }
    std::unique_ptr<TShuttexForm> form;
};
} // namespace

TEST_F(FormIni, WithoutAFileDefaultsHoldAndTheEndWritesEveryKeyInOrder)
{
    ResetSettingsToDefaults();
    MaxTask = -7; // loading must replace it
    TShuttexForm& f = Open();
    EXPECT_EQ(MaxTask, 3);
    EXPECT_EQ(DefaultDirs[0], "C:\\");
    EXPECT_EQ(f.Left(), 0);
    EXPECT_EQ(f.Top(), 0);
    EXPECT_EQ(f.Width(), 760);
    EXPECT_EQ(f.Height(), 292);
    EXPECT_FALSE(FileExists(path)) << "nothing is written before the end";

    std::string text = End();
    std::vector<std::string> expected = {
        "Defaults/SupportDagDrop=1", "Defaults/AutoErase=1", "Defaults/AutoSave=1", "Defaults/DirLastUsed=1",
        "Defaults/AutoStart=1", "Defaults/AutoSaveMin=1", "Defaults/MaxTask=3", "Defaults/MaxError=0",
        "Defaults/DefaultDir1=C:\\"};
    // DefaultDir1 is entry 0 of DefaultDirs; the other eight are written too, with empty values.
    for (int n = 2; n <= 9; ++n)
        expected.push_back("Defaults/DefaultDir" + std::to_string(n) + "=");
    for (const char* tail : {"Defaults/BlockKB=1", "Defaults/TimeOut=5", "Window Position/Top=0",
                             "Window Position/Left=0", "Window Position/Width=760", "Window Position/Height=292",
                             "Window State/WindowState=0"})
        expected.push_back(tail);
    // Comparing whole lists checks the order, and also that there are no extra or repeated keys.
    EXPECT_EQ(Entries(text), expected);
}

TEST_F(FormIni, MaximisedEndKeepsTopAndLeftAndTheNextStartMaximisesThere)
{
    WriteFileBytes(path, "[Window Position]\r\nTop=40\r\nLeft=30\r\nWidth=500\r\nHeight=200\r\n");
    TShuttexForm& f = Open();
    EXPECT_EQ(f.Left(), 30);
    EXPECT_EQ(f.Top(), 40);
    EXPECT_EQ(f.Width(), 500);
    EXPECT_EQ(f.Height(), 200);
    ShowAndSettle();
    f.SetWindowState(wsMaximized);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(f.Handle()) != FALSE; }));
    // Taken now because End destroys the form, and the file is expected to hold these maximised
    // sizes.
    int maxWidth = f.Width(), maxHeight = f.Height();
    ASSERT_GT(maxWidth, 500);

    std::string text = End();
    // Top and Left keep the values from before maximising, whereas Width and Height are those of
    // the maximised window.
    EXPECT_EQ(Value(text, "Window Position/Top"), "40");
    EXPECT_EQ(Value(text, "Window Position/Left"), "30");
    EXPECT_EQ(Value(text, "Window Position/Width"), std::to_string(maxWidth));
    EXPECT_EQ(Value(text, "Window Position/Height"), std::to_string(maxHeight));
    EXPECT_EQ(Value(text, "Window State/WindowState"), "2");

    TShuttexForm& again = Open();
    EXPECT_EQ(again.Left(), 30);
    EXPECT_EQ(again.Top(), 40);
    EXPECT_EQ(again.Width(), maxWidth);
    again.Show();
    // Creation applies only the stored position and size; the maximised state arrives with the
    // showing.
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(again.Handle()) != FALSE; }));
}

// The stored state is applied at every showing; a number outside 0..2 changes nothing.
TEST_F(FormIni, StoredStateAppliesAtEveryShowingUnlessItIsNoState)
{
    struct Case {
        const char* stored;
        TWindowState afterSecondShow;
    };
    // "3" and "-1" are no states, so the second showing leaves the window maximised. "0" is
    // wsNormal and is applied again, which undoes the maximising.
    for (Case c : {Case{"3", wsMaximized}, Case{"-1", wsMaximized}, Case{"0", wsNormal}}) {
        SCOPED_TRACE(c.stored);
        WriteFileBytes(path, std::string("[Window State]\r\nWindowState=") + c.stored + "\r\n");
        TShuttexForm& f = Open();
        ShowAndSettle();
        EXPECT_EQ(f.WindowState(), wsNormal);
        f.SetWindowState(wsMaximized);
        ASSERT_TRUE(PumpUntil([&] { return f.WindowState() == wsMaximized; }));
        // Hiding first makes the next Show a real second showing.
        f.Hide();
        ShowAndSettle();
        EXPECT_EQ(f.WindowState(), c.afterSecondShow);
        // Destroyed before Remove, since the destruction writes the file again.
        form.reset();
        Remove();
    }
}

namespace {
// A global, because a hook procedure gets no pointer to the test's own data.
int MessageBoxesMade = 0;

// Counts the message boxes this thread makes.
LRESULT CALLBACK CountBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    // Sent when a window is about to be created, with its handle in wParam. "#32770" is the system
    // class of dialogs, message boxes included.
    if (code == HCBT_CREATEWND) {
        char name[16] = {};
        GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
        if (std::string(name) == "#32770")
            ++MessageBoxesMade;
    }
    // Passing the call on lets the window be created as usual.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

TEST_F(FormIni, ASettingsFileThatCannotBeWrittenIsToldOnceNamingItAndTheEndGoesOn)
{
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)); // a folder where the file should be
    Open();
    // Must be in place before the form is destroyed: the message box is modal, and reset would not
    // return until someone answers it.
    DialogAnswerer box(DialogAnswer{.ClassName = "#32770", .ButtonId = IDOK});
    // Limited to the current thread, on which the form is destroyed and the box appears.
    HHOOK hook = SetWindowsHookExA(WH_CBT, CountBoxes, nullptr, GetCurrentThreadId());
    MessageBoxesMade = 0;
    // Triggers the failing write. That this call returns shows that the end goes on after the
    // message.
    form.reset();
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(box.Answered());
    EXPECT_NE(box.Text().find(path), std::string::npos) << box.Text();
    EXPECT_EQ(MessageBoxesMade, 1);
}

// A stored rectangle mostly on the work area opens as stored; any other opens on the work area
// at its stored size, clamped to it and to the minimum, and is what the end writes back.
TEST_F(FormIni, AStoredRectangleOutOfSightOpensOnTheNearestWorkArea)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT w = monitor.rcWork;
    const int ww = w.right - w.left, wh = w.bottom - w.top;
    ASSERT_GE(ww, 600);
    ASSERT_GE(wh, 400);
    struct Case {
        const char* what;
        TWindowBounds stored; // Top, Left, Width, Height
        TWindowBounds opened;
    };
    const Case cases[] = {
        {"inside", {w.top + 40, w.left + 30, 500, 200}, {w.top + 40, w.left + 30, 500, 200}},
        {"three fifths on the right edge", {w.top + 40, w.right - 300, 500, 200}, {w.top + 40, w.right - 300, 500, 200}},
        {"half above the top edge", {w.top - 100, w.left, 500, 200}, {w.top - 100, w.left, 500, 200}},
        {"two fifths on the right edge", {w.top + 40, w.right - 200, 500, 200}, {w.top + 40, w.right - 500, 500, 200}},
        {"a left of 30,000", {w.top + 40, 30000, 500, 200}, {w.top + 40, w.right - 500, 500, 200}},
        {"far above and left", {-30000, -30000, 500, 200}, {w.top, w.left, 500, 200}},
        {"below the bottom edge", {w.bottom + 10, w.left + 30, 500, 200}, {w.bottom - 200, w.left + 30, 500, 200}},
        {"a width of 0", {w.top + 40, w.left + 30, 0, 200}, {w.top + 40, w.left + 30, MinOnScreenWidth, 200}},
        {"a negative height", {w.top + 40, w.left + 30, 500, -5}, {w.top + 40, w.left + 30, 500, MinOnScreenHeight}},
        {"four times wider, off to the left", {w.top, w.left - 3 * ww, 4 * ww, wh}, {w.top, w.left, ww, wh}},
        {"the largest numbers", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {w.top, w.left, ww, wh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream ini;
        ini << "[Window Position]\r\nTop=" << c.stored.Top << "\r\nLeft=" << c.stored.Left << "\r\nWidth="
            << c.stored.Width << "\r\nHeight=" << c.stored.Height << "\r\n";
        WriteFileBytes(path, ini.str());
        TShuttexForm& f = Open();
        EXPECT_EQ(f.Top(), c.opened.Top);
        EXPECT_EQ(f.Left(), c.opened.Left);
        EXPECT_EQ(f.Width(), c.opened.Width);
        EXPECT_EQ(f.Height(), c.opened.Height);
        std::string text = End();
        EXPECT_EQ(Value(text, "Window Position/Top"), std::to_string(c.opened.Top));
        EXPECT_EQ(Value(text, "Window Position/Left"), std::to_string(c.opened.Left));
        Remove();
    }
}
