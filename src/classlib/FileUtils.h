// Small file-system helpers over the A functions.
#pragma once

#include <windows.h>

#include <string>

// Whether the path names its root: a drive letter with its colon and backslash ("C:\..."), or a
// server and a share ("\\server\share\..."). The other forms ("sub\x", "..\x", "C:x", "\x")
// depend on the current folder, which the file dialogs change. Read as the system reads it,
// up to a zero byte.
bool IsFullPath(const std::string& path);

// Makes the folder and every missing parent. True when the folder exists afterwards; an empty
// path gives false, and so does a folder that is not a full path once a backslash is added
// (nothing is made relative to the current folder; "C:" stands for the root of C). A trailing
// backslash is allowed.
bool ForceDirectories(const std::string& path);

// Deletes the folder with everything below it, read-only files included; what cannot be
// deleted stays.
void RemoveTree(const std::string& path);

// Owns one file handle (INVALID_HANDLE_VALUE when none); move-only.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(HANDLE handle) : FHandle(handle) {}
    ~TFileHandle() { Close(); }
    TFileHandle(TFileHandle&& other) noexcept : FHandle(other.FHandle) { other.FHandle = INVALID_HANDLE_VALUE; }
    TFileHandle& operator=(TFileHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            FHandle = other.FHandle;
            other.FHandle = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    HANDLE Get() const { return FHandle; }
    explicit operator bool() const { return FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr; }
    void Close()
    {
        if (*this)
            CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE FHandle = INVALID_HANDLE_VALUE;
};
