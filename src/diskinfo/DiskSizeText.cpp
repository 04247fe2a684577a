/*
 * Turns the facts of a drive into display text. Sizes are tried against each unit from the largest
 * down, drive kinds and network result codes map to fixed words, and GetNetworkPath runs the query
 * whose result NetworkPathText translates.
 */
#include "diskinfo/DiskSizeText.h"

#include <windows.h>

#include <cstring>

#include "diskinfo/VolumeQueries.h"
#include "queue/TextFormats.h"

namespace {
// Windows Cyrillic code page.
const char SuffixGB[] = " \xC3\xE1 "; // " Гб "
const char SuffixMB[] = " \xCC\xE1 "; // " Мб "
const char SuffixKB[] = " \xCA\xE1 "; // " Кб "
const char SuffixB[] = " \xE1";       // " б"

const int DiskSizePrecision = 4;
const int DiskSizeDecimals = 2;
} // namespace

void ZeroBelowOne(double& Value)
{
    if (Value < 1)
        Value = 0;
}

std::string FormatDiskSize(int64_t Size, char separator)
{
    struct Unit { double divisor; const char* suffix; };
    // Must stay in descending order, since the first unit that leaves at least 1 wins; with bytes
    // first, 1536 would never reach Kb.
    static const Unit units[] = {{1073741824.0, SuffixGB}, {1048576.0, SuffixMB}, {1024.0, SuffixKB}, {1.0, SuffixB}};
    for (const Unit& unit : units) {
        double value = static_cast<double>(Size) / unit.divisor;
        ZeroBelowOne(value);
        // For 1536 the GB and MB quotients are below 1 and become 0, then 1536 / 1024 = 1.5 is
        // formatted. A size of -1 becomes 0 in every unit and falls through to the empty string.
        if (value > 0)
            return FormatFixed(value, DiskSizePrecision, DiskSizeDecimals, separator) + unit.suffix;
    }
    return std::string();
}

std::string FormatDiskSize(int64_t Size) { return FormatDiskSize(Size, LocaleDecimalSeparator()); }

std::string DriveTypeText(TDriveType type)
{
    switch (type) {
    case dtFloppy: return "Floppy";
    case dtFixed: return "Fixed";
    case dtNetwork: return "Network";
    case dtCDROM: return "CD-ROM";
    case dtRAM: return "RAM";
    case dtNoDrive: return "No drive";
    case dtUnknown: break;
    }
    return "Unknown";
}

std::string NetworkPathText(unsigned long resultCode, const char* buffer, size_t bufferSize)
{
    switch (resultCode) {
    // The length is bounded by the buffer, so a name without a terminating zero is not read past
    // its end.
    case NO_ERROR: return std::string(buffer, strnlen(buffer, bufferSize));
    case ERROR_BAD_DEVICE: return "Bad Device";
    case ERROR_NO_NETWORK: return "No network is present";
    case ERROR_NOT_CONNECTED: return "Device not Connected";
    default: return "Error";
    }
}

std::string GetNetworkPath(const char* localName)
{
    char remoteName[261] = {};
    // Goes in as the buffer's capacity in characters, which for this ANSI call equals its size in
    // bytes.
    DWORD length = sizeof remoteName;
    DWORD result = VolumeQueries().NetConnection(localName, remoteName, &length);
    return NetworkPathText(result, remoteName, sizeof remoteName);
}
