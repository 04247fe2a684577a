/*
 * Passes each volume query to the matching Windows call through virtual methods, so that a derived
 * object can answer instead. Callers reach the current object through VolumeQueries(), and
 * SetVolumeQueries switches it.
 */
#include "diskinfo/VolumeQueries.h"

#include <winnetwk.h>

namespace {
TVolumeQueries SystemQueries;
// Starts at the system object, so VolumeQueries() has something to return before any replacement
// is set.
TVolumeQueries* Current = &SystemQueries;
} // namespace

DWORD TVolumeQueries::LogicalDrives()
{
    return GetLogicalDrives();
}

UINT TVolumeQueries::DriveType(const char* root)
{
    return GetDriveTypeA(root);
}

BOOL TVolumeQueries::VolumeInformation(const char* root, char* volumeName, DWORD volumeNameSize, DWORD* serial,
                                       DWORD* maxComponentLength, DWORD* flags, char* fileSystemName,
                                       DWORD fileSystemNameSize)
{
    return GetVolumeInformationA(root, volumeName, volumeNameSize, serial, maxComponentLength, flags,
                                 fileSystemName, fileSystemNameSize);
}

BOOL TVolumeQueries::DiskFreeSpace(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                                   ULARGE_INTEGER* freeBytes)
{
    return GetDiskFreeSpaceExA(root, availableToCaller, totalBytes, freeBytes);
}

DWORD TVolumeQueries::NetConnection(const char* localName, char* remoteName, DWORD* length)
{
    return WNetGetConnectionA(localName, remoteName, length);
}

TVolumeQueries& VolumeQueries()
{
    return *Current;
}

void SetVolumeQueries(TVolumeQueries* queries)
{
    // Only the pointer is kept, so a replacement must live until another call here takes its
    // place; Current itself never becomes null.
    Current = queries ? queries : &SystemQueries;
}
