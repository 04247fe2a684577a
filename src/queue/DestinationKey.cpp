#include "queue/DestinationKey.h"

#include <windows.h>

#include <array>

namespace {
// Upper case of every byte, for a code page of one byte per character: one table look-up per
// character instead of a system call per path (AddTask runs once per task of a batch file).
struct TUpperTable {
    bool SingleByte = false;
    std::array<char, 256> Upper{};

    TUpperTable()
    {
        CPINFO info{};
        SingleByte = GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
        for (int c = 0; c < 256; ++c)
            Upper[c] = static_cast<char>(c);
        if (SingleByte)
            CharUpperBuffA(Upper.data() + 1, 255);
    }
};

void FoldCase(std::string& text)
{
    static const TUpperTable table;
    if (!table.SingleByte) {
        if (!text.empty())
            CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
        return;
    }
    for (char& c : text)
        c = table.Upper[static_cast<unsigned char>(c)];
}
} // namespace

void DestinationKey(const std::string& path, std::string& key)
{
    // The system would read such a path only up to its zero: keep every byte apart.
    if (path.find('\0') != std::string::npos) {
        key = path;
        FoldCase(key);
        return;
    }
    key.resize(key.capacity() > MAX_PATH ? key.capacity() : MAX_PATH);
    DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(key.size()), key.data(), nullptr);
    if (length >= key.size()) {
        // Too long for the buffer: length is the size needed, its terminating zero included.
        key.resize(length);
        length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(key.size()), key.data(), nullptr);
        if (length >= key.size())
            length = 0;
    }
    if (length == 0)
        key = path;
    else
        key.resize(length);
    FoldCase(key);
}
