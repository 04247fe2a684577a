/*
 * Reads the facts of one drive into a snapshot and turns its serial number into hexadecimal text.
 * SetDisk does all the querying, through VolumeQueries(), and the constructor calls it for drive
 * C. The getters return stored values, so they show later changes to the drive only after another
 * SetDisk.
 */
#include "diskinfo/DiskInfo.h"

#include <windows.h>

#include <cstring>

#include "diskinfo/VolumeQueries.h"

namespace {
const char HexDigits[] = "0123456789ABCDEF";

// Total bytes (total == true) or the bytes free to the caller; -1 when the query fails.
int64_t FreeSpaceQuery(const std::string& root, bool total)
{
    ULARGE_INTEGER available{}, totalBytes{}, free{};
    if (!VolumeQueries().DiskFreeSpace(root.c_str(), &available, &totalBytes, &free))
        return -1;
    // The bytes available to the caller can be fewer than all free bytes when quotas apply, so
    // `free` is fetched but not used.
    return static_cast<int64_t>(total ? totalBytes.QuadPart : available.QuadPart);
}
} // namespace

std::string ByteToHex(uint8_t value)
{
    // The high four bits come first: 0xAF gives index 10, 'A', then index 15, 'F'.
    return {HexDigits[value >> 4], HexDigits[value & 0xF]};
}

std::string WordToHex(uint16_t value)
{
    return ByteToHex(static_cast<uint8_t>(value >> 8)) + ByteToHex(static_cast<uint8_t>(value));
}

std::string DWordToHex(uint32_t value)
{
    return WordToHex(static_cast<uint16_t>(value >> 16)) + WordToHex(static_cast<uint16_t>(value));
}

TDiskInfo::TDiskInfo(TComponent* AOwner) : TComponent(AOwner)
{
    SetDisk('C');
}

void TDiskInfo::SetDisk(char value)
{
    if (value >= 'a' && value <= 'z')
        value = static_cast<char>(value - 'a' + 'A');
    if (value < 'A' || value > 'Z')
        return;
    FDisk = value;
    const std::string root = std::string(1, value) + ":\\";

    // Zeroed first: a failed call leaves serial 0 and empty names, whatever it wrote.
    char volumeName[256] = {};
    char fileSystemName[256] = {};
    DWORD serial = 0, maxComponent = 0, flags = 0;
    if (!VolumeQueries().VolumeInformation(root.c_str(), volumeName, sizeof volumeName, &serial, &maxComponent, &flags,
                               fileSystemName, sizeof fileSystemName)) {
        serial = 0;
        volumeName[0] = 0;
        fileSystemName[0] = 0;
    }
    // The stored number is signed, so a serial from 0x80000000 up turns negative; the text is made
    // from the unsigned value.
    FSerialNumber = static_cast<int32_t>(serial);
    FSerialNumberStr = DWordToHex(serial);
    // Eight digits are always present, so position 4 is the middle: 0x1A2B3C4D becomes
    // "1A2B-3C4D", and a failed query "0000-0000".
    FSerialNumberStr.insert(4, 1, '-');
    // Up to the first zero byte, never past the buffer's end.
    FVolumeLabel.assign(volumeName, strnlen(volumeName, sizeof volumeName));
    FFileSystem.assign(fileSystemName, strnlen(fileSystemName, sizeof fileSystemName));
    FDriveType = static_cast<TDriveType>(VolumeQueries().DriveType(root.c_str()));
    FDiskSize = FreeSpaceQuery(root, true);
    FDiskFree = FreeSpaceQuery(root, false);
}
