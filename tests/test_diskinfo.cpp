#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "diskinfo/DiskInfo.h"
#include "support/TestSupport.h"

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

// A letter that the drive mask does not know, from the end of the alphabet.
char UnusedLetter(char last)
{
    DWORD mask = GetLogicalDrives();
    for (char c = last; c > 'D'; --c) {
        if (!(mask & (1u << (c - 'A'))))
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
    TempFolder folder;
    TDiskInfo info(nullptr);
    info.SetDisk(folder.Path()[0]);
    const int64_t freeBefore = info.DiskFree();

    // Real bytes (not a sparse length), so the drive's free space shrinks by about that much.
    const size_t size = 64 << 20;
    WriteFileBytes(folder / "filler.bin", std::string(size, 'x'));
    info.SetDisk(folder.Path()[0]);
    EXPECT_LT(info.DiskFree(), freeBefore - int64_t(size) / 2);
}

TEST(DiskInfo, DriveWithSerialNumberZero)
{
    // Wine gives a folder-backed drive the serial number of its .windows-serial file, and in its
    // place, when that is missing or reads 0, the drive letter in the top byte: never 0.
    GTEST_SKIP() << "Wine cannot present a readable drive whose serial number is 0";
}
