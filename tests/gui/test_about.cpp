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
