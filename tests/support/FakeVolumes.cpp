#include "support/FakeVolumes.h"

#include <cstring>

namespace {
bool CopyName(const std::string& name, char* buffer, DWORD size)
{
    if (!buffer)
        return true;
    if (name.size() + 1 > size)
        return false;
    memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}
} // namespace

FakeVolumes::FakeVolumes()
{
    SetVolumeQueries(this);
}

FakeVolumes::~FakeVolumes()
{
    SetVolumeQueries(nullptr);
}

int FakeVolumes::VolumeCalls(char letter) const
{
    auto it = FVolumeCalls.find(letter);
    return it == FVolumeCalls.end() ? 0 : it->second;
}

const FakeDrive* FakeVolumes::Find(const char* name) const
{
    if (!name || !name[0])
        return nullptr;
    auto it = FDrives.find(name[0]);
    return it == FDrives.end() ? nullptr : &it->second;
}

DWORD FakeVolumes::LogicalDrives()
{
    DWORD mask = TVolumeQueries::LogicalDrives();
    for (const auto& [letter, drive] : FDrives)
        mask |= 1u << (letter - 'A');
    return mask;
}

UINT FakeVolumes::DriveType(const char* root)
{
    const FakeDrive* drive = Find(root);
    return drive ? drive->type : TVolumeQueries::DriveType(root);
}

BOOL FakeVolumes::VolumeInformation(const char* root, char* volumeName, DWORD volumeNameSize, DWORD* serial,
                                    DWORD* maxComponentLength, DWORD* flags, char* fileSystemName,
                                    DWORD fileSystemNameSize)
{
    const FakeDrive* drive = Find(root);
    if (!drive)
        return TVolumeQueries::VolumeInformation(root, volumeName, volumeNameSize, serial, maxComponentLength,
                                                 flags, fileSystemName, fileSystemNameSize);
    ++FVolumeCalls[root[0]];
    if (!drive->volumeReadable) {
        // As some drivers do: the buffers written, and still a failure.
        if (serial)
            *serial = 0x5A5A5A5A;
        CopyName("stale", volumeName, volumeNameSize);
        CopyName("stale", fileSystemName, fileSystemNameSize);
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    if (serial)
        *serial = drive->serial;
    if (maxComponentLength)
        *maxComponentLength = 255;
    if (flags)
        *flags = 0;
    return CopyName(drive->label, volumeName, volumeNameSize) &&
           CopyName(drive->fileSystem, fileSystemName, fileSystemNameSize);
}

BOOL FakeVolumes::DiskFreeSpace(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                                ULARGE_INTEGER* freeBytes)
{
    const FakeDrive* drive = Find(root);
    if (!drive)
        return TVolumeQueries::DiskFreeSpace(root, availableToCaller, totalBytes, freeBytes);
    if (!drive->spaceReadable) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    if (availableToCaller)
        availableToCaller->QuadPart = drive->availableToCaller;
    if (totalBytes)
        totalBytes->QuadPart = drive->total;
    if (freeBytes)
        freeBytes->QuadPart = drive->availableToCaller;
    return TRUE;
}

DWORD FakeVolumes::NetConnection(const char* localName, char* remoteName, DWORD* length)
{
    const FakeDrive* drive = Find(localName);
    if (!drive)
        return TVolumeQueries::NetConnection(localName, remoteName, length);
    if (drive->netResult != NO_ERROR)
        return drive->netResult;
    if (drive->remoteName.size() + 1 > *length) {
        *length = static_cast<DWORD>(drive->remoteName.size() + 1);
        return ERROR_MORE_DATA;
    }
    memcpy(remoteName, drive->remoteName.c_str(), drive->remoteName.size() + 1);
    return NO_ERROR;
}
