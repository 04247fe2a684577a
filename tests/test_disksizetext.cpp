#include <gtest/gtest.h>

#include <string>

#include "diskinfo/DiskSizeText.h"

namespace {
// The unit suffixes in the Windows Cyrillic code page.
const std::string GB = " \xC3\xE1 "; // " Гб "
const std::string MB = " \xCC\xE1 "; // " Мб "
const std::string KB = " \xCA\xE1 "; // " Кб "
const std::string B = " \xE1";       // " б"
} // namespace

TEST(DiskSizeText, SizeInTheLargestUnitWithFourSignificantDigits)
{
    struct Case { int64_t size; std::string text; };
    for (const Case& c : {Case{1, "1.00" + B}, Case{1023, "1023.00" + B}, Case{1024, "1.00" + KB},
                          Case{1536, "1.50" + KB},
                          // 1023.999 KiB and MiB round up to 1024 but keep the smaller unit
                          Case{1048575, "1024.00" + KB}, Case{1073741823, "1024.00" + MB},
                          Case{250049855733, "232.90" + GB},
                          // more than four whole digits: scientific form
                          Case{int64_t(10240) << 30, "1.024E04" + GB}, Case{int64_t(20000) << 30, "2E04" + GB},
                          // nothing to show for an empty, unreadable or negative size
                          Case{0, ""}, Case{-1, ""}, Case{-(int64_t(5) << 30), ""}}) {
        EXPECT_EQ(FormatDiskSize(c.size, '.'), c.text) << c.size;
    }
    EXPECT_EQ(FormatDiskSize(1536, ','), "1,50" + KB);
}

TEST(DiskSizeText, ZeroBelowOneKeepsOneAndAbove)
{
    struct Case { double in, out; };
    for (const Case& c : {Case{0.999, 0}, Case{-3, 0}, Case{0, 0}, Case{1, 1}, Case{2.5, 2.5}}) {
        double v = c.in;
        ZeroBelowOne(v);
        EXPECT_EQ(v, c.out) << c.in;
    }
}

TEST(DiskSizeText, DriveTypeTexts)
{
    struct Case { TDriveType type; const char* text; };
    for (const Case& c : {Case{dtUnknown, "Unknown"}, Case{dtNoDrive, "No drive"}, Case{dtFloppy, "Floppy"},
                          Case{dtFixed, "Fixed"}, Case{dtNetwork, "Network"}, Case{dtCDROM, "CD-ROM"},
                          Case{dtRAM, "RAM"}}) {
        EXPECT_EQ(DriveTypeText(c.type), c.text) << int(c.type);
    }
}

TEST(DiskSizeText, NetworkPathFromTheConnectionResult)
{
    const char remote[] = "\\\\server\\share";
    struct Case { unsigned long code; const char* text; };
    for (const Case& c : {Case{0, remote}, Case{1200, "Bad Device"}, Case{1222, "No network is present"},
                          Case{2250, "Device not Connected"}, Case{234 /* more data */, "Error"},
                          Case{5, "Error"}}) {
        EXPECT_EQ(NetworkPathText(c.code, remote, sizeof remote), c.text) << c.code;
    }
    // A buffer the system filled to the end is read no further than its end.
    std::string full(261, 'x');
    EXPECT_EQ(NetworkPathText(0, full.data(), full.size()), full);
}

TEST(DiskSizeText, UnmappedDriveUnderWineIsNotConnected)
{
    EXPECT_EQ(GetNetworkPath("Z:"), "Device not Connected");
}
