#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "diskinfo/DiskInfo.h"

namespace {
struct Snapshot {
    char disk;
    std::string serialText;
    int32_t serial;
    std::string label, fileSystem;
    TDriveType type;
    int64_t size, free;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const TDiskInfo& info)
{
    return {info.Disk(), info.SerialNumberStr(), info.SerialNumber(), info.VolumeLabel(), info.FileSystem(),
            info.DriveType(), info.DiskSize(), info.DiskFree()};
}

void ExpectNoDrive(const TDiskInfo& info, char letter)
{
    EXPECT_EQ(info.Disk(), letter);
    EXPECT_EQ(info.DriveType(), dtNoDrive);
    EXPECT_EQ(info.DiskSize(), -1);
    EXPECT_EQ(info.DiskFree(), -1);
    EXPECT_EQ(info.SerialNumber(), 0);
    EXPECT_EQ(info.SerialNumberStr(), "0000-0000");
    EXPECT_EQ(info.VolumeLabel(), "");
    EXPECT_EQ(info.FileSystem(), "");
}

std::string Env(const char* name)
{
    char buf[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

// The Windows form of a Linux path: Z: and backslashes.
std::string WindowsPath(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    return path;
}

bool PathExists(const std::string& unixPath)
{
    return GetFileAttributesA(WindowsPath(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Starts a Linux program (Wine starts ELF files too) and waits until `done` holds. Wine gives
// no exit code of a Linux process, so the result is looked at instead.
bool RunUnix(const std::string& program, std::string commandLine, const std::function<bool()>& done)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 200 && !done(); ++i)
        Sleep(50);
    return done();
}

// A drive letter of the Wine prefix linked to a Linux folder while it lives, as a symlink in
// $WINEPREFIX/dosdevices.
class LinkedDrive {
public:
    LinkedDrive(char letter, const std::string& unixFolder) : FLink(DeviceLink(letter))
    {
        Linked = RunUnix("Z:\\bin\\ln", "ln -s " + unixFolder + " " + FLink, [this] { return PathExists(FLink); });
    }
    ~LinkedDrive() { Unlink(); }
    LinkedDrive(const LinkedDrive&) = delete;
    LinkedDrive& operator=(const LinkedDrive&) = delete;
    void Unlink()
    {
        if (Linked)
            RunUnix("Z:\\bin\\rm", "rm -f " + FLink, [this] { return !PathExists(FLink); });
        Linked = false;
    }
    static std::string DeviceLink(char letter)
    {
        return Env("WINEPREFIX") + "/dosdevices/" + static_cast<char>(letter - 'A' + 'a') + ":";
    }
    bool Linked = false;

private:
    std::string FLink;
};

// A letter that neither the drive mask nor the prefix's dosdevices folder knows, from the end
// of the alphabet (other tests take letters from its middle).
char UnusedLetter(char last)
{
    DWORD mask = GetLogicalDrives();
    for (char c = last; c > 'D'; --c) {
        if (!(mask & (1u << (c - 'A'))) && !PathExists(LinkedDrive::DeviceLink(c)))
            return c;
    }
    return 0;
}
} // namespace

TEST(DiskInfo, HexTextsAreUpperCaseMostSignificantFirst)
{
    struct Case { uint32_t value; const char* text; };
    for (const Case& c : {Case{0, "00000000"}, Case{0x1A2B3C4D, "1A2B3C4D"}, Case{0xFFFFFFFF, "FFFFFFFF"},
                          Case{0x0000F00D, "0000F00D"}}) {
        EXPECT_EQ(DWordToHex(c.value), c.text);
    }
    EXPECT_EQ(WordToHex(0x0A0B), "0A0B");
    EXPECT_EQ(ByteToHex(0x5E), "5E");
}

TEST(DiskInfo, NewComponentHoldsDriveC)
{
    TComponent owner(nullptr);
    TDiskInfo* info = MakeOwned<TDiskInfo>(&owner);
    EXPECT_EQ(info->Disk(), 'C');
    EXPECT_EQ(info->DriveType(), dtFixed);
    EXPECT_EQ(info->FileSystem(), "NTFS");
    EXPECT_EQ(info->VolumeLabel(), "");
    EXPECT_NE(info->SerialNumber(), 0);
    std::string hex = DWordToHex(static_cast<uint32_t>(info->SerialNumber()));
    EXPECT_EQ(info->SerialNumberStr(), hex.substr(0, 4) + "-" + hex.substr(4));
    EXPECT_GT(info->DiskSize(), 0);
    EXPECT_GE(info->DiskFree(), 0);
    EXPECT_LE(info->DiskFree(), info->DiskSize());
}

TEST(DiskInfo, OnlyLettersChangeTheSnapshot)
{
    TDiskInfo info(nullptr);
    info.SetDisk('z');
    EXPECT_EQ(info.Disk(), 'Z');
    EXPECT_EQ(info.DriveType(), dtFixed);
    EXPECT_EQ(info.FileSystem(), "NTFS");
    const Snapshot z = Take(info);

    // Digits, signs, the zero byte and Cyrillic letters in the Windows Cyrillic code page.
    for (char c : {'1', '-', '\0', '[', '`', '{', '@', '\xC0' /* А */, '\xE0' /* а */, '\xDF' /* Я */})
        info.SetDisk(c);
    EXPECT_EQ(Take(info), z);

    info.SetDisk('c');
    EXPECT_EQ(info.Disk(), 'C');
    EXPECT_EQ(info.DriveType(), dtFixed);
    EXPECT_NE(info.SerialNumber(), z.serial);
}

TEST(DiskInfo, WritingAnyOtherPropertyChangesNothing)
{
    TDiskInfo info(nullptr);
    const Snapshot before = Take(info);
    info.SetSerialNumberStr("1234-5678");
    info.SetSerialNumber(42);
    info.SetVolumeLabel("label");
    info.SetFileSystem("FAT");
    info.SetDriveType(dtCDROM);
    info.SetDiskSize(1);
    info.SetDiskFree(1);
    EXPECT_EQ(Take(info), before);
}

TEST(DiskInfo, LetterWithoutADrive)
{
    char letter = UnusedLetter('Y');
    ASSERT_NE(letter, 0) << "every drive letter is in use";
    TDiskInfo info(nullptr);
    info.SetDisk(letter);
    ExpectNoDrive(info, letter);
}

TEST(DiskInfo, SameLetterAgainReadsTheDriveAgain)
{
    char letter = UnusedLetter('X');
    ASSERT_NE(letter, 0) << "every drive letter is in use";
    TDiskInfo info(nullptr);
    info.SetDisk(letter);
    ExpectNoDrive(info, letter);

    LinkedDrive drive(letter, "/tmp");
    ASSERT_TRUE(drive.Linked) << "cannot link a drive letter in the Wine prefix";
    info.SetDisk(letter);
    EXPECT_EQ(info.DriveType(), dtFixed);
    EXPECT_GT(info.DiskSize(), 0);
    EXPECT_NE(info.SerialNumber(), 0);
    EXPECT_EQ(info.FileSystem(), "NTFS");

    drive.Unlink();
    info.SetDisk(letter);
    ExpectNoDrive(info, letter);
}

TEST(DiskInfo, DriveWithSerialNumberZero)
{
    // Wine gives a folder-backed drive the serial number of its .windows-serial file, and in its
    // place, when that is missing or reads 0, the drive letter in the top byte: never 0.
    GTEST_SKIP() << "Wine cannot present a readable drive whose serial number is 0";
}
