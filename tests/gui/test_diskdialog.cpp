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
#include "support/FakeVolumes.h"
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

std::string FileSystemOf(char letter)
{
    char fileSystem[256] = {};
    GetVolumeInformationA((std::string(1, letter) + ":\\").c_str(), nullptr, 0, nullptr, nullptr, nullptr,
                          fileSystem, sizeof fileSystem);
    return fileSystem;
}

// The free and used space texts of a drive as GetDiskFreeSpaceExA gives them now.
std::vector<std::string> SpaceTexts(char letter)
{
    ULARGE_INTEGER available{}, total{}, free{};
    GetDiskFreeSpaceExA((std::string(1, letter) + ":\\").c_str(), &available, &total, &free);
    return {FormatDiskSize(static_cast<int64_t>(available.QuadPart)),
            FormatDiskSize(static_cast<int64_t>(total.QuadPart - available.QuadPart))};
}

BOOL CALLBACK CollectStaticText(HWND wnd, LPARAM param)
{
    char cls[32] = {}, text[512] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextA(wnd, text, sizeof text) > 0)
        *reinterpret_cast<std::string*>(param) += text;
    return TRUE;
}

// The texts of a message box's static controls (its message; the icon has none).
std::string StaticTexts(HWND box)
{
    std::string text;
    EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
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
        // Other tests write to the same disk meanwhile: the texts match a reading from just
        // before or just after.
        const std::vector<std::string> spaceBefore = SpaceTexts('C');
        d->ListDisk->SetSelected(itemC);
        const std::vector<std::string> spaceAfter = SpaceTexts('C');
        EXPECT_EQ(d->Volume->Caption(), c.VolumeLabel());
        EXPECT_EQ(d->Serial->Caption(), c.SerialNumberStr());
        EXPECT_EQ(d->DriveType->Caption(), "Fixed");
        EXPECT_EQ(d->Path->Caption(), "");
        EXPECT_EQ(d->System->Caption(), FileSystemOf('C'));
        EXPECT_EQ(d->DiskSize->Caption(), FormatDiskSize(c.DiskSize()));
        const std::vector<std::string> space = {d->DiskFree->Caption(), d->DiskOccup->Caption()};
        EXPECT_TRUE(space == spaceBefore || space == spaceAfter)
            << "free " << space[0] << ", used " << space[1] << "; the system says free " << spaceAfter[0]
            << ", used " << spaceAfter[1];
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
        EXPECT_EQ(d->System->Caption(), FileSystemOf('C'));
    });
    EXPECT_FALSE(errorBox.Answered()) << "no message for a drive without capacity";
}

TEST(DiskDialog, EveryDriveKindHasItsImage)
{
    TDiskDlg* d = Dialog();
    FakeVolumes volumes;
    // Letters the machine leaves free; a kind without an image keeps a new item's index 0.
    struct Case { char letter; UINT type; int image; };
    const Case cases[] = {{'M', DRIVE_UNKNOWN, 0}, {'N', DRIVE_NO_ROOT_DIR, 0}, {'O', DRIVE_REMOVABLE, 0},
                          {'P', DRIVE_FIXED, 1}, {'Q', DRIVE_REMOTE, 2}, {'R', DRIVE_CDROM, 3},
                          {'S', DRIVE_RAMDISK, 4}};
    for (const Case& c : cases)
        volumes.Add(c.letter, FakeDrive{.type = c.type});
    ShowAndRun(d, [&] {
        for (const Case& c : cases) {
            TListItem* item = ItemOf(d->ListDisk, std::string(1, c.letter) + ":");
            ASSERT_NE(item, nullptr) << c.letter;
            EXPECT_EQ(item->ImageIndex(), c.image) << c.letter;
        }
    });
}

TEST(DiskDialog, FreeAndUsedSpaceAreNotSwapped)
{
    TDiskDlg* d = Dialog();
    FakeVolumes volumes;
    // 3 GB of 8 GB free: a swap of free and used would show 5 GB free.
    volumes.Add('Q', FakeDrive{.type = DRIVE_FIXED, .serial = 0x12345678, .label = "DATA", .fileSystem = "FAT32",
                               .total = 8ull << 30, .availableToCaller = 3ull << 30});
    ShowAndRun(d, [&] {
        d->ListDisk->SetSelected(ItemOf(d->ListDisk, "Q:"));
        EXPECT_EQ(ValueTexts(d), (std::vector<std::string>{"DATA", "1234-5678", "Fixed", "", "FAT32",
                                                           FormatDiskSize(8ll << 30), FormatDiskSize(5ll << 30),
                                                           FormatDiskSize(3ll << 30)}));
        EXPECT_EQ(d->DiskSize->Caption().substr(0, 4), "8.00");
        EXPECT_EQ(d->DiskFree->Caption().substr(0, 4), "3.00");
        EXPECT_EQ(d->DiskOccup->Caption().substr(0, 4), "5.00");
    });
}

TEST(DiskDialog, VolumeWithSerialNumberZero)
{
    TDiskDlg* d = Dialog();
    FakeVolumes volumes;
    // Read as a volume whose serial number really is 0, and as one whose information fails.
    volumes.Add('Q', FakeDrive{.type = DRIVE_REMOVABLE, .serial = 0, .label = "STICK", .fileSystem = "FAT",
                               .total = 2048, .availableToCaller = 1024});
    volumes.Add('R', FakeDrive{.type = DRIVE_FIXED, .volumeReadable = false, .total = 1 << 20,
                               .availableToCaller = 0});
    struct Case { const char* item; std::vector<std::string> values; };
    const Case cases[] = {
        {"Q:", {"STICK", "0000-0000", "Floppy", "", "FAT", FormatDiskSize(2048), FormatDiskSize(1024),
                FormatDiskSize(1024)}},
        // A full volume: no free-space text, the used space equals the capacity.
        {"R:", {"", "0000-0000", "Fixed", "", "", FormatDiskSize(1 << 20), FormatDiskSize(1 << 20), ""}},
    };
    for (const Case& c : cases) {
        // While the message is open (its loop serves this timer): what the labels show, and the
        // message itself; then the timer answers it.
        std::vector<std::string> duringMessage;
        std::string message;
        TTimer answer(nullptr);
        answer.SetInterval(50);
        answer.SetOnTimer([&](TObject*) {
            HWND box = FindWindowA("#32770", "Error");
            if (!box || !IsWindowVisible(box))
                return;
            answer.SetEnabled(false);
            duringMessage = ValueTexts(d);
            message = StaticTexts(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        ShowAndRun(d, [&] {
            d->ListDisk->SetSelected(ItemOf(d->ListDisk, "C:"));
            std::vector<std::string> before = ValueTexts(d);
            d->ListDisk->SetSelected(ItemOf(d->ListDisk, c.item));
            ASSERT_FALSE(duringMessage.empty()) << c.item << ": no message";
            // Until the message is closed only the capacity shows the new drive.
            before[5] = c.values[5];
            EXPECT_EQ(duringMessage, before) << c.item;
            EXPECT_EQ(ValueTexts(d), c.values) << c.item;
        });
        EXPECT_EQ(message, "Error reading disk parameters.") << c.item;
    }
}

TEST(DiskDialog, NetworkDriveAndCdDriveWithoutDisc)
{
    TDiskDlg* d = Dialog();
    FakeVolumes volumes;
    volumes.Add('N', FakeDrive{.type = DRIVE_REMOTE, .serial = 0x00C0FFEE, .label = "files", .fileSystem = "NTFS",
                               .total = 1 << 30, .availableToCaller = 1 << 29, .netResult = NO_ERROR,
                               .remoteName = "\\\\server\\files"});
    volumes.Add('O', FakeDrive{.type = DRIVE_REMOTE, .serial = 1, .total = 1 << 30, .availableToCaller = 1 << 29,
                               .netResult = ERROR_NOT_CONNECTED});
    volumes.Add('P', FakeDrive{.type = DRIVE_REMOTE, .serial = 1, .total = 1 << 30, .availableToCaller = 1 << 29,
                               .netResult = ERROR_NO_NETWORK});
    volumes.Add('Q', FakeDrive{.type = DRIVE_REMOTE, .serial = 1, .total = 1 << 30, .availableToCaller = 1 << 29,
                               .netResult = NO_ERROR, .remoteName = std::string(300, 'x')});
    volumes.Add('R', FakeDrive{.type = DRIVE_CDROM, .volumeReadable = false, .spaceReadable = false});
    DialogAnswer okOnError;
    okOnError.Caption = "Error";
    okOnError.ButtonId = IDOK;
    DialogAnswerer errorBox(okOnError, std::chrono::seconds(3));
    ShowAndRun(d, [&] {
        struct Case { const char* item; const char* type; const char* path; };
        for (const Case& c : {Case{"N:", "Network", "\\\\server\\files"}, Case{"O:", "Network", "Device not Connected"},
                              Case{"P:", "Network", "No network is present"}, Case{"Q:", "Network", "Error"},
                              Case{"C:", "Fixed", ""}}) {
            d->ListDisk->SetSelected(ItemOf(d->ListDisk, c.item));
            EXPECT_EQ(d->DriveType->Caption(), c.type) << c.item;
            EXPECT_EQ(d->Path->Caption(), c.path) << c.item;
        }
        d->ListDisk->SetSelected(ItemOf(d->ListDisk, "N:"));
        EXPECT_EQ(d->Volume->Caption(), "files");
        EXPECT_EQ(d->Serial->Caption(), "00C0-FFEE");

        d->ListDisk->SetSelected(ItemOf(d->ListDisk, "R:"));
        EXPECT_EQ(ValueTexts(d), std::vector<std::string>(8, "N/A"));
    });
    EXPECT_FALSE(errorBox.Answered()) << "no message for any of these drives";
}
