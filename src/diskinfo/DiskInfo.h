// A snapshot of one logical drive: writing a letter to Disk reads all of its facts at once.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/Classes.h"

// Numbered as GetDriveTypeA answers, so its result is stored as it comes.
enum TDriveType : uint8_t {
    dtUnknown = 0,
    dtNoDrive = 1,
    dtFloppy = 2,
    dtFixed = 3,
    dtNetwork = 4,
    dtCDROM = 5,
    dtRAM = 6,
};

class TDiskInfo : public TComponent {
public:
    // Reads drive C before it returns.
    explicit TDiskInfo(TComponent* AOwner);

    char Disk() const { return FDisk; }
    // Upper-cases a to z; any other character than A to Z is ignored and changes nothing.
    // A valid letter repeats every query, even when it equals the current one.
    void SetDisk(char value);

    const std::string& SerialNumberStr() const { return FSerialNumberStr; }
    int32_t SerialNumber() const { return FSerialNumber; }
    const std::string& VolumeLabel() const { return FVolumeLabel; }
    const std::string& FileSystem() const { return FFileSystem; }
    TDriveType DriveType() const { return FDriveType; }
    // Bytes, or -1 when the free-space query fails.
    int64_t DiskSize() const { return FDiskSize; }
    int64_t DiskFree() const { return FDiskFree; }

    // The facts change only through Disk: these writes are accepted and ignored.
    void SetSerialNumberStr(const std::string& value) { IgnoreString(value); }
    void SetVolumeLabel(const std::string& value) { IgnoreString(value); }
    void SetFileSystem(const std::string& value) { IgnoreString(value); }
    void SetSerialNumber(int32_t) {}
    void SetDriveType(TDriveType) {}
    void SetDiskSize(int64_t value) { IgnoreSize(value); }
    void SetDiskFree(int64_t value) { IgnoreSize(value); }

private:
    static void IgnoreString(const std::string&) {}
    static void IgnoreSize(int64_t) {}

    char FDisk = 'C';
    std::string FSerialNumberStr;
    int32_t FSerialNumber = 0;
    std::string FVolumeLabel;
    std::string FFileSystem;
    TDriveType FDriveType = dtUnknown;
    int64_t FDiskSize = -1;
    int64_t FDiskFree = -1;
};

// Upper-case hexadecimal digits, most significant first: 2, 4 and 8 characters.
std::string ByteToHex(uint8_t value);
std::string WordToHex(uint16_t value);
std::string DWordToHex(uint32_t value);
