/*
 * Gives tests disposable folders, byte-exact file access, repeatable data, menu texts, and waits
 * that keep the message queue served. The two classes tie cleanup to scope: one removes its
 * folder, the other restores the process-wide current folder, so locals that depend on them should
 * be declared after them. PumpFor is built on PumpUntil, which runs its condition and the queued
 * handlers on the calling thread.
 */
#include "support/TestSupport.h"

#include <shellapi.h>

#include <atomic>
#include <stdexcept>

#include "classlib/Application.h"
#include "classlib/FileUtils.h"

TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    std::string root = base;
    if (!root.empty() && root.back() == '\\')
        root.pop_back();
    // The process id separates programs running at once, the counter separates folders made within
    // one process, and the tick count helps against a leftover folder whose process id has come
    // round again.
    FPath = root + "\\shuttex-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter++) + "-" + std::to_string(GetTickCount());
    if (!CreateDirectoryA(FPath.c_str(), nullptr))
        throw std::runtime_error("cannot create " + FPath);
}

TempFolder::~TempFolder() { RemoveTree(FPath); }

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write " + path);
    DWORD written = 0;
    if (!bytes.empty())
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

std::string ReadFileBytes(const std::string& path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot read " + path);
    LARGE_INTEGER size;
    GetFileSizeEx(f, &size);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty())
        ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(f);
    // An empty file skips ReadFile, so read stays 0 and the result is an empty string.
    bytes.resize(read);
    return bytes;
}

bool FileExists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // A missing path yields INVALID_FILE_ATTRIBUTES, which has every bit set, so the directory bit
    // means something only after that comparison.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FullPathOf(const std::string& path)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // When the buffer is too small the call returns the size it needs, not a length, and the path
    // is given back unchanged.
    return length < MAX_PATH ? std::string(full, length) : path;
}

TCurrentFolderKept::TCurrentFolderKept()
{
    char before[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, before);
    FBefore = before;
}

TCurrentFolderKept::~TCurrentFolderKept() { SetCurrentDirectoryA(FBefore.c_str()); }

std::string PatternBytes(size_t length, unsigned seed)
{
    std::string bytes(length, '\0');
    uint32_t x = seed * 2654435761u + 12345;
    for (size_t i = 0; i < length; ++i) {
        // Unsigned overflow wraps, so a seed gives the same bytes on each run; the top byte is
        // taken because the low bits of such a generator repeat quickly.
        x = x * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Application->ProcessMessages();
        if (done())
            return true;
        // Messages end the wait early; the 5 ms limit lets done() notice changes made by other
        // threads that post nothing.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds duration)
{
    auto end = std::chrono::steady_clock::now() + duration;
    // The extra second lets the condition end the wait before the timeout does.
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, duration + std::chrono::seconds(1));
}

std::string MenuText(HMENU menu, int pos)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, pos, TRUE, &info);
    if (info.fType & MFT_SEPARATOR)
        return "-";
    char text[128] = {};
    GetMenuStringA(menu, pos, text, sizeof text, MF_BYPOSITION);
    return text;
}

std::vector<std::string> MenuTexts(HMENU menu)
{
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        texts.push_back(MenuText(menu, i));
    return texts;
}
