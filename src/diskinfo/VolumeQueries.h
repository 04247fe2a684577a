// The system calls that the drive information and the disk dialog ask about volumes. Tests put
// in drives that the machine does not have (a network drive, a CD drive without a disc, a volume
// whose serial number is 0); the program always uses the system's own calls.
#pragma once

#include <windows.h>

class TVolumeQueries {
public:
    virtual ~TVolumeQueries() = default;
    virtual DWORD LogicalDrives();
    virtual UINT DriveType(const char* root);
    virtual BOOL VolumeInformation(const char* root, char* volumeName, DWORD volumeNameSize, DWORD* serial,
                                   DWORD* maxComponentLength, DWORD* flags, char* fileSystemName,
                                   DWORD fileSystemNameSize);
    virtual BOOL DiskFreeSpace(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                               ULARGE_INTEGER* freeBytes);
    virtual DWORD NetConnection(const char* localName, char* remoteName, DWORD* length);
};

// The queries in use: the system's unless a replacement is set.
TVolumeQueries& VolumeQueries();
// Not owned; nullptr puts the system's queries back.
void SetVolumeQueries(TVolumeQueries* queries);
