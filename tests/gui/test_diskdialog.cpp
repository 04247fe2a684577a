// The disk information dialog shown modally under Xvfb; each check runs inside the modal loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/Application.h"
#include "classlib/Timer.h"
#include "diskinfo/DiskDialog.h"
#include "diskinfo/DiskSizeText.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

namespace {
// Created once, as the program does at start-up; the application frees it at the end.
TDiskDlg* Dialog()
{
    static TDiskDlg* dialog = [] {
        TForm* mainForm = Application->MainForm;
        Application->CreateForm(DiskDlg);
        Application->MainForm = mainForm; // a dialog, not the program's main window
        return DiskDlg;
    }();
    return dialog;
}

// Shows the dialog modally, runs `during` once from inside its modal loop, then closes it with OK.
void ShowAndRun(TDiskDlg* dialog, const std::function<void()>& during)
{
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TObject*) {
        timer.SetEnabled(false);
        during();
        dialog->SetModalResult(mrOk);
    });
    DialogAnswer nothing;
    nothing.Caption = "no window has this caption";
    DialogAnswerer watchdog(nothing);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
}

std::vector<std::string> Captions(TListView* list)
{
    std::vector<std::string> captions;
    for (int i = 0; i < list->Items.Count(); ++i)
        captions.push_back(list->Items[i]->Caption());
    return captions;
}

TListItem* ItemOf(TListView* list, const std::string& caption)
{
    for (int i = 0; i < list->Items.Count(); ++i)
        if (list->Items[i]->Caption() == caption)
            return list->Items[i];
    return nullptr;
}

std::vector<std::string> ValueTexts(TDiskDlg* d)
{
    return {d->Volume->Caption(), d->Serial->Caption(), d->DriveType->Caption(), d->Path->Caption(),
            d->System->Caption(), d->DiskSize->Caption(), d->DiskOccup->Caption(), d->DiskFree->Caption()};
}

// A letter whose capacity cannot be read: no drive behind it.
char LetterWithoutDrive()
{
    ULARGE_INTEGER a, t, f;
    for (char c = 'Y'; c > 'D'; --c)
        if (!GetDiskFreeSpaceExA((std::string(1, c) + ":\\").c_str(), &a, &t, &f))
            return c;
    return 0;
}
} // namespace

TEST(DiskDialog, ListsTheDrivesAndShowsTheSelectedOne)
{
    TDiskDlg* d = Dialog();
    EXPECT_EQ(d->ImageList1->Count(), 5);

    std::vector<std::string> expected;
    std::vector<int> images;
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (mask & (1u << i)) {
            std::string letter(1, static_cast<char>('A' + i));
            expected.push_back(letter + ":");
            images.push_back(GetDriveTypeA((letter + ":\\").c_str()) == DRIVE_FIXED ? 1 : -1);
        }
    }
    TDiskInfo c(nullptr);
    ShowAndRun(d, [&] {
        EXPECT_EQ(Captions(d->ListDisk), expected);
        for (size_t i = 0; i < images.size(); ++i) {
            if (images[i] >= 0) {
                EXPECT_EQ(d->ListDisk->Items[static_cast<int>(i)]->ImageIndex(), images[i]) << expected[i];
            }
        }
        EXPECT_EQ(d->ListDisk->Selected(), nullptr);
        EXPECT_EQ(ValueTexts(d), std::vector<std::string>(8)) << "empty at the first showing";

        TListItem* itemC = ItemOf(d->ListDisk, "C:");
        ASSERT_NE(itemC, nullptr);
        d->ListDisk->SetSelected(itemC);
        EXPECT_EQ(d->Volume->Caption(), "");
        EXPECT_EQ(d->Serial->Caption(), c.SerialNumberStr());
        EXPECT_EQ(d->DriveType->Caption(), "Fixed");
        EXPECT_EQ(d->Path->Caption(), "");
        EXPECT_EQ(d->System->Caption(), "NTFS");
        EXPECT_EQ(d->DiskSize->Caption(), FormatDiskSize(c.DiskSize()));
        EXPECT_NE(d->DiskFree->Caption(), "");
        EXPECT_NE(d->DiskOccup->Caption(), "");
        d->Update();
        SaveWindowShot(d->Handle(), "diskdialog.bmp");

        // The item losing its selection changes nothing.
        const std::vector<std::string> shown = ValueTexts(d);
        d->ListDisk->SetSelected(nullptr);
        EXPECT_EQ(ValueTexts(d), shown);
    });
    const std::vector<std::string> shown = ValueTexts(d);

    // Reopened: a fresh list with nothing selected, the labels still showing drive C.
    ShowAndRun(d, [&] {
        EXPECT_EQ(Captions(d->ListDisk), expected);
        EXPECT_EQ(d->ListDisk->Selected(), nullptr);
        EXPECT_EQ(ValueTexts(d), shown);
    });
}

TEST(DiskDialog, DriveWithoutCapacityShowsNotAvailableWithoutAMessage)
{
    TDiskDlg* d = Dialog();
    const char letter = LetterWithoutDrive();
    ASSERT_NE(letter, 0);
    DialogAnswer okOnError;
    okOnError.Caption = "Error";
    okOnError.ButtonId = IDOK;
    DialogAnswerer errorBox(okOnError);
    ShowAndRun(d, [&] {
        // As when a drive goes away after the list was built.
        TListItem* gone = d->ListDisk->Items.Add();
        gone->SetCaption(std::string(1, letter) + ":");
        d->ListDisk->SetSelected(gone);
        EXPECT_EQ(ValueTexts(d), std::vector<std::string>(8, "N/A"));

        // A drive that reads fills every label again.
        d->ListDisk->SetSelected(ItemOf(d->ListDisk, "C:"));
        EXPECT_EQ(d->DriveType->Caption(), "Fixed");
        EXPECT_EQ(d->Path->Caption(), "");
        EXPECT_EQ(d->System->Caption(), "NTFS");
    });
    EXPECT_FALSE(errorBox.Answered()) << "no message for a drive without capacity";
}

TEST(DiskDialog, VolumeWithSerialNumberZero)
{
    // The message "Error reading disk parameters." needs a drive whose capacity reads while its
    // serial number is 0; Wine gives every readable drive a serial number other than 0.
    GTEST_SKIP() << "Wine cannot present a readable drive whose serial number is 0";
}
