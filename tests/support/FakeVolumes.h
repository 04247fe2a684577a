// Drives that the machine does not have, put in front of the system's volume queries while an
// object of this class lives; every other letter is answered by the system.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "diskinfo/VolumeQueries.h"

struct FakeDrive {
    UINT type = DRIVE_FIXED;
    // Volume information; false makes GetVolumeInformationA fail.
    bool volumeReadable = true;
    DWORD serial = 0;
    std::string label{}, fileSystem{};
    // Free-space query; false makes it fail (no medium).
    bool spaceReadable = true;
    uint64_t total = 0, availableToCaller = 0;
    // WNetGetConnectionA's answer and, for 0, the remote name.
    DWORD netResult = ERROR_NOT_CONNECTED;
    std::string remoteName{};
};

class FakeVolumes : public TVolumeQueries {
public:
    FakeVolumes();
    ~FakeVolumes() override;
    FakeVolumes(const FakeVolumes&) = delete;
    FakeVolumes& operator=(const FakeVolumes&) = delete;

    void Add(char letter, FakeDrive drive) { FDrives[letter] = std::move(drive); }
    // How often each query was made for a letter, to tell a repeated read from a cached one.
    int VolumeCalls(char letter) const;

    DWORD LogicalDrives() override;
    UINT DriveType(const char* root) override;
    BOOL VolumeInformation(const char* root, char* volumeName, DWORD volumeNameSize, DWORD* serial,
                           DWORD* maxComponentLength, DWORD* flags, char* fileSystemName,
                           DWORD fileSystemNameSize) override;
    BOOL DiskFreeSpace(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                       ULARGE_INTEGER* freeBytes) override;
    DWORD NetConnection(const char* localName, char* remoteName, DWORD* length) override;

private:
    const FakeDrive* Find(const char* name) const;

    std::map<char, FakeDrive> FDrives;
    std::map<char, int> FVolumeCalls;
};
