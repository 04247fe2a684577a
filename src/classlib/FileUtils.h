// Small file-system helpers over the A functions.
#pragma once

#include <windows.h>

#include <string>

// Makes the folder and every missing parent. True when the folder exists afterwards; an empty
// path gives false. A trailing backslash is allowed.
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
