// The About box shown modally under Xvfb: the full version, its two links and how it closes.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ResStrings.h"
#include "app/about.h"
#include "classlib/Application.h"
#include "classlib/StdCtrls.h"
#include "classlib/SysUtils.h"
#include "classlib/Timer.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

namespace {
// Created once, as at start-up; the application frees it at the end.
TAboutBox* Box()
{
    static TAboutBox* box = [] {
        TForm* mainForm = Application->MainForm;
        Application->CreateForm(AboutBox);
        Application->MainForm = mainForm;
        return AboutBox;
    }();
    return box;
}

// Runs `during` from inside the modal loop, then ends the showing with mrOk.
TModalResult ShowAndRun(TAboutBox* box, const std::function<void()>& during)
{
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TObject*) {
        timer.SetEnabled(false);
        during();
        box->SetModalResult(mrOk);
    });
    return box->ShowModal();
}

// "<product name> <file version>" as the program file's version resource holds them.
std::string VersionFromTheResource()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    std::vector<char> data(GetFileVersionInfoSizeA(path, &ignored));
    if (data.empty() || !GetFileVersionInfoA(path, 0, static_cast<DWORD>(data.size()), data.data()))
        return "";
    struct Translation { WORD language, codePage; } * translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length))
        return "";
    char prefix[64];
    wsprintfA(prefix, "\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
    auto value = [&](const char* name) {
        char* text = nullptr;
        UINT n = 0;
        if (!VerQueryValueA(data.data(), (std::string(prefix) + name).c_str(), reinterpret_cast<void**>(&text), &n))
            return std::string();
        return std::string(text);
    };
    return value("ProductName") + " " + value("FileVersion");
}

// The machine's handler of a URL scheme, replaced while this lives by one that appends the URL
// it is given to a log file.
class SchemeRecorder {
public:
    SchemeRecorder(const std::string& scheme, const std::string& log)
        : FKey("Software\\Classes\\" + scheme + "\\shell\\open\\command")
    {
        char old[1024] = {};
        DWORD size = sizeof old;
        FHadOld = RegGetValueA(HKEY_LOCAL_MACHINE, FKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, old, &size) ==
                  ERROR_SUCCESS;
        FOld = old;
        Set("cmd.exe /c echo %1>>\"" + log + "\"");
    }
    ~SchemeRecorder()
    {
        if (FHadOld)
            Set(FOld);
        else
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, FKey.c_str());
    }
    SchemeRecorder(const SchemeRecorder&) = delete;
    SchemeRecorder& operator=(const SchemeRecorder&) = delete;

private:
    void Set(const std::string& command)
    {
        HKEY key;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, FKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>(command.size() + 1));
        RegCloseKey(key);
    }
    std::string FKey;
    bool FHadOld = false;
    std::string FOld;
};

// A click as the mouse makes it.
void Click(TLabel* label)
{
    SendMessageA(label->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(label->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// The non-empty lines of a file, without trailing blanks; none while the file does not exist.
std::vector<std::string> Lines(const std::string& file)
{
    const std::string text = FileExists(file) ? ReadFileBytes(file) : "";
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
} // namespace

TEST(AboutBox, ShowsTheFullVersionFromTheResource)
{
    const std::string version = VersionFromTheResource();
    ASSERT_NE(version, "");
    EXPECT_EQ(Box()->Label1->Caption(), version);
    // All four components of the file version, where the main window's title has the short form.
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
}

TEST(AboutBox, LinksShowTheirAddressesAndTheTargetsAreInTheStringTable)
{
    TAboutBox* box = Box();
    EXPECT_EQ(box->lHome->Caption(), "shuttex.example");
    EXPECT_EQ(box->lMail->Caption(), "support@shuttex.example");
    EXPECT_EQ(box->lHome->Cursor, crHandPoint);
    EXPECT_EQ(box->lMail->Cursor, crHandPoint);
    EXPECT_TRUE(box->lHome->OnClick);
    EXPECT_TRUE(box->lMail->OnClick);
    EXPECT_EQ(LoadResString(IDS_HOME_URL), "https://shuttex.example/");
    EXPECT_EQ(LoadResString(IDS_MAIL_URL), "mailto:support@shuttex.example");
}

TEST(AboutBox, EachClickOnALinkMakesItsShellCallAndTheBoxStaysOpen)
{
    TempFolder dir;
    const std::string log = dir / "shell.log";
    SchemeRecorder web("https", log), mail("mailto", log);
    TAboutBox* box = Box();
    auto clickAndWait = [&](TLabel* link, size_t calls) {
        Click(link);
        EXPECT_TRUE(PumpUntil([&] { return Lines(log).size() >= calls; }, std::chrono::seconds(10)));
    };
    EXPECT_EQ(ShowAndRun(box, [&] {
        clickAndWait(box->lHome, 1);
        clickAndWait(box->lMail, 2);
        clickAndWait(box->lHome, 3); // again, after the first call's program has come and gone
        EXPECT_TRUE(IsWindowVisible(box->Handle())) << "the box stays open";
    }), mrOk);
    const std::string home = LoadResString(IDS_HOME_URL), mailTo = LoadResString(IDS_MAIL_URL);
    EXPECT_EQ(Lines(log), (std::vector<std::string>{home, mailTo, home}));
}

TEST(AboutBox, OkAndTheCloseBoxEndTheShowing)
{
    TAboutBox* box = Box();
    {
        DialogAnswerer ok(DialogAnswer{"About...", "", "", 0, 0, "OK"});
        EXPECT_EQ(box->ShowModal(), mrOk);
        EXPECT_TRUE(ok.Answered());
    }
    EXPECT_FALSE(IsWindowVisible(box->Handle()));
    {
        DialogAnswer closeBox;
        closeBox.Caption = "About...";
        closeBox.CloseBox = true;
        DialogAnswerer close(closeBox);
        EXPECT_EQ(box->ShowModal(), mrCancel);
        EXPECT_TRUE(close.Answered());
    }
    EXPECT_FALSE(IsWindowVisible(box->Handle()));
    // Shown again after both ways out.
    EXPECT_EQ(ShowAndRun(box, [] {}), mrOk);
}
