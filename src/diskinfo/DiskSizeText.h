// Texts of the disk information dialog: sizes in their largest unit, drive kinds, network paths.
#pragma once

#include <cstdint>
#include <string>

#include "diskinfo/DiskInfo.h"

// Sets a value below 1 to 0 and leaves any other value as it is.
void ZeroBelowOne(double& Value);

// Bytes in the largest unit that holds at least one, four significant digits and two decimals,
// with a Cyrillic unit suffix: 1536 -> "1.50 Kb " (in Cyrillic). Empty for 0 and below.
std::string FormatDiskSize(int64_t Size, char separator);
std::string FormatDiskSize(int64_t Size);

// "Floppy", "Fixed", "Network", "CD-ROM", "RAM"; "Unknown" and "No drive" for the other two.
std::string DriveTypeText(TDriveType type);

// The text for a WNetGetConnectionA result: the remote name in buffer (of bufferSize bytes)
// on success, a fixed error text otherwise.
std::string NetworkPathText(unsigned long resultCode, const char* buffer, size_t bufferSize);
// The remote name of a mapped drive ("Z:"), or an error text.
std::string GetNetworkPath(const char* localName);
