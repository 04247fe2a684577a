#include <gtest/gtest.h>

#include "app/VersionString.h"
#include "settings/defaults.h"
#include "classlib/SysUtils.h"
#include "support/TestSupport.h"

TEST(VersionString, ProgramsOwnResourceGivesNameAndVersion)
{
    // These expectations need the running test program itself to carry a version resource with
    // this name and number.
    EXPECT_EQ(GetVersionString(true), "Shuttex 1.0.0.30");
    EXPECT_EQ(GetVersionString(false), "Shuttex 1.0");
    EXPECT_EQ(GetVersionStringOf(ProgramFileName(), true), "Shuttex 1.0.0.30");
}

TEST(VersionString, FileWithoutVersionInformationGivesEmptyString)
{
    TempFolder dir;
    // The file starts like an executable but holds no resource, so an unreadable resource and a
    // missing file must both end in an empty string.
    WriteFileBytes(dir / "plain.exe", "MZ not really a program");
    for (bool full : {true, false}) {
        EXPECT_EQ(GetVersionStringOf(dir / "plain.exe", full), "");
        EXPECT_EQ(GetVersionStringOf(dir / "missing.exe", full), "");
    }
}

TEST(VersionString, ShortFormDropsOneComponentAndOneMoreIfZero)
{
    struct Case { const char* version; const char* shortVersion; };
    for (const Case& c : {Case{"1.0.0.30", "1.0"}, Case{"1.2.3.4", "1.2.3"}, Case{"1.2.0.7", "1.2"},
                          Case{"2.5.0.0", "2.5"}, Case{"1.0.0.0", "1.0"}, Case{"3.0.1", "3"}, Case{"1.0", "1"},
                          // beyond the table: a component that is not a number stays
                          Case{"1.2.b.4", "1.2.b"}, Case{"7", "7"}, Case{"", ""}}) {
        EXPECT_EQ(ShortVersion(c.version), c.shortVersion) << c.version;
    }
}

TEST(VersionString, TableNameComesFromTheFirstTranslationEntry)
{
    struct Case { std::vector<unsigned char> bytes; const char* name; };
    // An entry is two little-endian 16-bit words printed as four uppercase hex digits each: 19 04
    // E3 04 gives 0419 and 04E3. Later entries are ignored, and fewer than four bytes give an
    // empty name.
    for (const Case& c : {Case{{0x19, 0x04, 0xE3, 0x04}, "041904E3"},
                          Case{{0x00, 0x00, 0x00, 0x00}, "00000000"},
                          Case{{0x09, 0x00, 0xB0, 0x04}, "000904B0"},
                          Case{{0xFF, 0xFF, 0x01, 0x00, 0x09, 0x04, 0xE4, 0x04}, "FFFF0001"},
                          Case{{0x19, 0x04, 0xE3}, ""}}) {
        EXPECT_EQ(TranslationTableName(c.bytes.data(), c.bytes.size()), c.name);
    }
    EXPECT_EQ(TranslationTableName(nullptr, 0), "");
}

TEST(VersionString, ProductNameIsCutToItsFirst255Characters)
{
    std::string name(300, 'N');
    // The limit covers the name alone; the space and version follow in full.
    EXPECT_EQ(ComposeVersionString(name, "1.2.3.4", true), std::string(255, 'N') + " 1.2.3.4");
    EXPECT_EQ(ComposeVersionString("Shuttex", "1.2.3.4", false), "Shuttex 1.2.3");
}
