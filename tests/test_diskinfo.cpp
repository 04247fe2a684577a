#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "diskinfo/DiskInfo.h"
#include "support/FakeVolumes.h"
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

// What the system itself says of a volume.
struct SystemVolume {
    bool read = false;
    DWORD serial = 0;
    std::string label, fileSystem;
};

SystemVolume AskSystem(char letter)
{
    char label[256] = {}, fileSystem[256] = {};
    DWORD serial = 0, maxComponent = 0, flags = 0;
    SystemVolume v;
    v.read = GetVolumeInformationA((std::string(1, letter) + ":\\").c_str(), label, sizeof label, &serial,
                                   &maxComponent, &flags, fileSystem, sizeof fileSystem);
    if (v.read) {
        v.serial = serial;
        v.label = label;
        v.fileSystem = fileSystem;
    }
    return v;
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
    EXPECT_EQ(info->DriveType(), GetDriveTypeA("C:\\"));
    const SystemVolume c = AskSystem('C');
    ASSERT_TRUE(c.read);
    EXPECT_EQ(info->FileSystem(), c.fileSystem);
    EXPECT_EQ(info->VolumeLabel(), c.label);
    EXPECT_EQ(static_cast<DWORD>(info->SerialNumber()), c.serial);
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
    EXPECT_EQ(info.DriveType(), GetDriveTypeA("Z:\\"));
    EXPECT_EQ(info.FileSystem(), AskSystem('Z').fileSystem);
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

TEST(DiskInfo, SerialNumberTextAndSign)
{
    FakeVolumes volumes;
    struct Case { DWORD serial; const char* text; int32_t value; };
    for (const Case& c : {Case{0, "0000-0000", 0}, Case{0xFFFFFFFF, "FFFF-FFFF", -1},
                          Case{0x1A2B3C4D, "1A2B-3C4D", 0x1A2B3C4D}, Case{0x8000000F, "8000-000F", INT32_MIN + 15}}) {
        volumes.Add('Q', FakeDrive{.type = DRIVE_FIXED, .serial = c.serial, .label = "DATA", .fileSystem = "FAT32",
                                   .total = 1 << 30, .availableToCaller = 1 << 20});
        TDiskInfo info(nullptr);
        info.SetDisk('q');
        EXPECT_EQ(info.SerialNumberStr(), c.text);
        EXPECT_EQ(info.SerialNumber(), c.value) << c.text;
    }
}

TEST(DiskInfo, DriveWithSerialNumberZero)
{
    // A readable volume whose serial number really is 0: the names and sizes are kept as read.
    FakeVolumes volumes;
    volumes.Add('Q', FakeDrive{.type = DRIVE_REMOVABLE, .serial = 0, .label = "STICK", .fileSystem = "FAT",
                               .total = 8'000'000'000ull, .availableToCaller = 3'000'000'000ull});
    TDiskInfo info(nullptr);
    info.SetDisk('Q');
    EXPECT_EQ(info.SerialNumber(), 0);
    EXPECT_EQ(info.SerialNumberStr(), "0000-0000");
    EXPECT_EQ(info.VolumeLabel(), "STICK");
    EXPECT_EQ(info.FileSystem(), "FAT");
    EXPECT_EQ(info.DriveType(), dtFloppy);
    EXPECT_EQ(info.DiskSize(), 8'000'000'000ll);
    EXPECT_EQ(info.DiskFree(), 3'000'000'000ll);
}

TEST(DiskInfo, DrivesOfEveryKind)
{
    FakeVolumes volumes;
    // A CD drive without a disc: neither the volume nor its space can be read, and the failed
    // volume call leaves what it wrote into its buffers unused.
    volumes.Add('R', FakeDrive{.type = DRIVE_CDROM, .volumeReadable = false, .spaceReadable = false});
    volumes.Add('S', FakeDrive{.type = DRIVE_REMOTE, .serial = 0x0BADF00D, .label = "share",
                               .fileSystem = "NTFS", .total = 5000, .availableToCaller = 1000});
    volumes.Add('T', FakeDrive{.type = DRIVE_RAMDISK, .serial = 7, .fileSystem = "RAMFS", .total = 4096,
                               .availableToCaller = 0});
    volumes.Add('U', FakeDrive{.type = DRIVE_UNKNOWN, .volumeReadable = false, .total = 10,
                               .availableToCaller = 10});
    struct Expected { char letter; TDriveType type; int32_t serial; const char* label; const char* fileSystem;
                      int64_t size, free; };
    for (const Expected& e : {Expected{'R', dtCDROM, 0, "", "", -1, -1},
                              Expected{'S', dtNetwork, 0x0BADF00D, "share", "NTFS", 5000, 1000},
                              Expected{'T', dtRAM, 7, "", "RAMFS", 4096, 0},
                              Expected{'U', dtUnknown, 0, "", "", 10, 10}}) {
        TDiskInfo info(nullptr);
        info.SetDisk(e.letter);
        EXPECT_EQ(Take(info), (Snapshot{e.letter, DWordToHex(static_cast<uint32_t>(e.serial)).insert(4, "-"),
                                        e.serial, e.label, e.fileSystem, e.type, e.size, e.free}))
            << e.letter;
    }
}

TEST(DiskInfo, EveryWriteOfALetterAsksAgain)
{
    FakeVolumes volumes;
    volumes.Add('Q', FakeDrive{.serial = 1, .total = 100, .availableToCaller = 50});
    TDiskInfo info(nullptr);
    info.SetDisk('Q');
    info.SetDisk('q');
    EXPECT_EQ(volumes.VolumeCalls('Q'), 2);
    info.SetDisk('1');
    EXPECT_EQ(volumes.VolumeCalls('Q'), 2) << "a character that is no letter asks nothing";
}
