/*
 * Checks how settings and window placement travel between the global variables and an ini file,
 * using real files in a temporary folder. Tests either write raw text and load it, or save and
 * then examine the bytes and load them again. The settings are globals shared by the tests, so a
 * test sets them through ClearSettings, ResetSettingsToDefaults or LoadSettings before it relies
 * on them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/SettingsFile.h"
#include "settings/defaults.h"
#include "classlib/Forms.h"
#include "classlib/IniFiles.h"
#include "classlib/SysUtils.h"
#include "support/TestSupport.h"

namespace {
// Key names of a file, in the order they stand, each with its section: "Defaults/MaxTask".
std::vector<std::string> KeysInOrder(const std::string& text)
{
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        // The files end lines with CR LF and getline removes just the LF. A leftover CR would stop
        // an empty line from counting as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            section = line.substr(1, line.find(']') - 1);
        else if (auto eq = line.find('='); eq != std::string::npos)
            keys.push_back(section + "/" + line.substr(0, eq));
    }
    return keys;
}

void ClearSettings()
{
    // These values differ from every default, so a setting that LoadSettings fails to assign shows
    // up in the checks after it.
    SupportDagDrop = AutoErase = AutoSave = DirLastUsed = AutoStart = false;
    AutoSaveMin = MaxTask = MaxError = TimeOut = BlockKB = -99;
    DefaultDirs.fill("junk");
}
}

TEST(IniFile, MissingFileGivesEveryDefault)
{
    TempFolder dir;
    TIniFile ini(dir / "none.INI");
    ClearSettings();
    LoadSettings(ini);
    EXPECT_TRUE(SupportDagDrop && AutoErase && AutoSave && DirLastUsed && AutoStart);
    EXPECT_EQ(AutoSaveMin, 1);
    EXPECT_EQ(MaxTask, 3);
    EXPECT_EQ(MaxError, 0);
    EXPECT_EQ(TimeOut, 5);
    EXPECT_EQ(BlockKB, 1);
    // The initializer sets the first slot; the other eight must be empty, with no "junk" left.
    EXPECT_EQ(DefaultDirs, (std::array<std::string, 9>{"C:\\"}));

    // The two numbers are the fallback width and height, returned here because the file has no
    // such keys. Top and Left fall back to 0.
    TWindowBounds b = LoadWindowBounds(ini, 760, 292);
    EXPECT_EQ(b.Top, 0);
    EXPECT_EQ(b.Left, 0);
    EXPECT_EQ(b.Width, 760);
    EXPECT_EQ(b.Height, 292);
    EXPECT_EQ(LoadWindowState(ini), 0);
    // Reading alone must not create the file.
    EXPECT_FALSE(FileExists(ini.FileName()));
}

TEST(IniFile, ValueTextsReadAsTheFormatSays)
{
    TempFolder dir;
    // Text that is no number gives the default: "yes" reads as true or false depending on the
    // default passed, and as 3 for MaxTask. A number counts as true unless it is zero, so "-1" is
    // true.
    struct Case { const char* text; bool boolTrueDefault; bool boolFalseDefault; int integer; };
    // integer default 3 (MaxTask's)
    for (const Case& c : {Case{"1", true, true, 1}, Case{"2", true, true, 2}, Case{"-1", true, true, -1},
                          Case{"0", false, false, 0}, Case{"yes", true, false, 3}, Case{"", true, false, 3},
                          Case{"0x10", true, true, 16}, Case{"0X1f", true, true, 31}, Case{"ten", true, false, 3},
                          Case{"  7  ", true, true, 7}}) {
        WriteFileBytes(dir / "s.INI", std::string("[Defaults]\r\nSupportDagDrop=") + c.text + "\r\nMaxTask=" +
                                          c.text + "\r\n");
        TIniFile ini(dir / "s.INI");
        EXPECT_EQ(ini.ReadBool("Defaults", "SupportDagDrop", true), c.boolTrueDefault) << '"' << c.text << '"';
        EXPECT_EQ(ini.ReadBool("Defaults", "SupportDagDrop", false), c.boolFalseDefault) << '"' << c.text << '"';
        LoadSettings(ini);
        // LoadSettings uses true as the default for SupportDagDrop, hence the column for that
        // default.
        EXPECT_EQ(SupportDagDrop, c.boolTrueDefault) << '"' << c.text << '"';
        EXPECT_EQ(MaxTask, c.integer) << '"' << c.text << '"';
    }
}

TEST(IniFile, PresentEmptyStringIsNotTheDefaultAndLongValuesReadWhole)
{
    TempFolder dir;
    std::string longDir = "C:\\" + std::string(1500, 'x');
    // section and key names match regardless of case
    WriteFileBytes(dir / "s.INI", "[defaults]\r\ndefaultdir1=\r\nDefaultDir2=" + longDir + "\r\n");
    TIniFile ini(dir / "s.INI");
    LoadSettings(ini);
    // The key is there with nothing after the equals sign, so the result is empty and not the
    // default "C:\". A default applies when the key or its section is missing.
    EXPECT_EQ(DefaultDirs[0], "");
    EXPECT_EQ(DefaultDirs[1], longDir);
    EXPECT_EQ(ini.ReadString("Defaults", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nowhere", "DefaultDir1", "dflt"), "dflt");
}

TEST(IniFile, SaveWritesEveryKeyInOrderAndReadsBackTheSameValues)
{
    TempFolder dir;
    {
        // The inner scope ends this object before the file's bytes are read below.
        TIniFile ini(dir / "Shuttex.INI");
        ResetSettingsToDefaults();
        AutoErase = false;
        MaxTask = 16;
        MaxError = -4;
        BlockKB = 1000;
        DefaultDirs[2] = "D:\\\xcf\xe0\xef\xea\xe0"; // "Папка" in code page 1251, as bytes
        DefaultDirs[8] = "E:\\Old";
        SaveSettings(ini);
        SaveWindowPlacement(ini, wsNormal, -20, 30, 800, 600);
    }
    std::vector<std::string> expected = {"Defaults/SupportDagDrop", "Defaults/AutoErase", "Defaults/AutoSave",
                                         "Defaults/DirLastUsed", "Defaults/AutoStart", "Defaults/AutoSaveMin",
                                         "Defaults/MaxTask", "Defaults/MaxError"};
    // Key numbers start at 1 and array indexes at 0, so DefaultDirs[2] is stored as DefaultDir3.
    for (int i = 1; i <= 9; ++i)
        expected.push_back("Defaults/DefaultDir" + IntToStr(i));
    for (const char* k : {"Defaults/BlockKB", "Defaults/TimeOut", "Window Position/Top", "Window Position/Left",
                          "Window Position/Width", "Window Position/Height", "Window State/WindowState"})
        expected.push_back(k);
    std::string text = ReadFileBytes(dir / "Shuttex.INI");
    EXPECT_EQ(KeysInOrder(text), expected) << text;
    EXPECT_NE(text.find("AutoErase=0"), std::string::npos);
    EXPECT_NE(text.find("MaxError=-4"), std::string::npos);

    // Copied first, because ClearSettings overwrites DefaultDirs and the comparison would have
    // nothing left to compare with.
    const auto saved = DefaultDirs;
    ClearSettings();
    TIniFile ini(dir / "Shuttex.INI");
    LoadSettings(ini);
    EXPECT_TRUE(SupportDagDrop && !AutoErase && AutoSave && DirLastUsed && AutoStart);
    EXPECT_EQ(MaxTask, 16);
    EXPECT_EQ(MaxError, -4);
    EXPECT_EQ(BlockKB, 1000);
    EXPECT_EQ(TimeOut, 5);
    EXPECT_EQ(DefaultDirs, saved);
    TWindowBounds b = LoadWindowBounds(ini, 760, 292);
    EXPECT_EQ((std::vector<int>{b.Top, b.Left, b.Width, b.Height}), (std::vector<int>{-20, 30, 800, 600}));
}

TEST(IniFile, MaximisedEndKeepsTheLastNormalPosition)
{
    TempFolder dir;
    WriteFileBytes(dir / "s.INI", "[Window Position]\r\nTop=10\r\nLeft=20\r\nWidth=700\r\nHeight=300\r\n");
    {
        TIniFile ini(dir / "s.INI");
        // Top and Left of a maximised window are not stored, but its size is: -4, -4, 1288, 1000
        // over the old 10, 20, 700, 300 reads back as 10, 20, 1288, 1000.
        SaveWindowPlacement(ini, wsMaximized, -4, -4, 1288, 1000);
    }
    TIniFile ini(dir / "s.INI");
    TWindowBounds b = LoadWindowBounds(ini, 760, 292);
    EXPECT_EQ((std::vector<int>{b.Top, b.Left, b.Width, b.Height}), (std::vector<int>{10, 20, 1288, 1000}));
    EXPECT_EQ(LoadWindowState(ini), wsMaximized);

    // absent before, absent after
    TIniFile fresh(dir / "fresh.INI");
    SaveWindowPlacement(fresh, wsMinimized, 5, 5, 700, 300);
    // The object is still alive when its file is read, so the pending values are written out
    // explicitly.
    fresh.UpdateFile();
    EXPECT_EQ(KeysInOrder(ReadFileBytes(fresh.FileName())),
              (std::vector<std::string>{"Window Position/Width", "Window Position/Height", "Window State/WindowState"}));
}

TEST(IniFile, WindowStateOutsideTheThreeStatesLeavesTheStateAlone)
{
    TempFolder dir;
    // No value means the file holds a number outside 0 to 2. "max" is not a number, so it reads as
    // the default 0 instead.
    struct Case { const char* text; std::optional<int> state; };
    for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"2", 2}, Case{"3", std::nullopt},
                          Case{"-1", std::nullopt}, Case{"max", 0}}) {
        WriteFileBytes(dir / "s.INI", std::string("[Window State]\r\nWindowState=") + c.text + "\r\n");
        TIniFile ini(dir / "s.INI");
        EXPECT_EQ(LoadWindowState(ini), c.state) << c.text;
    }
}

TEST(IniFile, UnwritableFileIsReportedNamingIt)
{
    TempFolder dir;
    // a folder where the file should be: no write can succeed
    std::string path = dir / "Shuttex.INI";
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    TIniFile ini(path);
    ResetSettingsToDefaults();
    try {
        SaveSettings(ini);
        // Without this line a save that raises nothing would pass the test unnoticed.
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message.find(path), std::string::npos) << e.Message;
    }
}

TEST(IniFile, SettingsFileLivesBesideTheProgramNamedLikeIt)
{
    struct Case { const char* program; const char* ini; };
    // Only the last extension is replaced, so "a.b.exe" becomes "a.b.INI". A dot in the folder
    // name is no extension: "P.d\Shuttex" just gains ".INI".
    for (const Case& c : {Case{"C:\\P\\Shuttex.exe", "C:\\P\\Shuttex.INI"}, Case{"C:\\P\\a.b.exe", "C:\\P\\a.b.INI"},
                          Case{"C:\\P.d\\Shuttex", "C:\\P.d\\Shuttex.INI"}}) {
        EXPECT_EQ(SettingsFilePathFor(c.program), c.ini) << c.program;
    }
    std::string expected = ProgramFileName();
    // Cuts four characters, which assumes that the test program's own name ends in an extension
    // like ".exe".
    expected = expected.substr(0, expected.size() - 4) + ".INI";
    EXPECT_EQ(SettingsFilePath(), expected);
}
