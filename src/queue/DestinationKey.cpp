#include "queue/DestinationKey.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>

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

const TUpperTable& Table()
{
    static const TUpperTable table;
    return table;
}

void FoldCase(std::string& text)
{
    const TUpperTable& table = Table();
    if (!table.SingleByte) {
        if (!text.empty())
            CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
        return;
    }
    for (char& c : text)
        c = table.Upper[static_cast<unsigned char>(c)];
}

bool IsDeviceName(std::string_view name)
{
    // The part before the first dot names the device ("nul.txt" is NUL too).
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.size() < 3 || name.size() > 7)
        return false;
    char upper[7];
    for (size_t i = 0; i < name.size(); ++i)
        upper[i] = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    const std::string_view base(upper, name.size());
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
        return true;
    return base.size() == 4 && (base.substr(0, 3) == "COM" || base.substr(0, 3) == "LPT") && base[3] >= '1' &&
           base[3] <= '9';
}

// A path that GetFullPathNameA gives back as it stands: a drive, a backslash, then names that
// are neither empty, "." nor "..", end in no dot or blank and hold no separator, colon or
// wildcard, the last of them no device. Most destinations are such paths, and the test is a
// tenth of the system call's cost. Only for code pages of one byte per character, where no byte
// of a character can look like a backslash.
bool IsPlainFullPath(const std::string& path)
{
    const size_t n = path.size();
    if (!Table().SingleByte || n < 4 || n >= MAX_PATH || path[1] != ':' || path[2] != '\\' ||
        !((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return false;
    size_t start = 3;
    for (size_t i = 3; i <= n; ++i) {
        const char c = i < n ? path[i] : '\\';
        if (c == '\\') {
            if (i == start || path[i - 1] == '.' || path[i - 1] == ' ')
                return false;
            start = i + 1;
        } else if (c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
                   static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return !IsDeviceName(std::string_view(path).substr(path.find_last_of('\\') + 1));
}
} // namespace

void DestinationKey(const std::string& path, std::string& key)
{
    // A plain full path needs no expansion; the system would read a path with a zero only up to
    // it, so such a path keeps every byte apart.
    if (IsPlainFullPath(path) || path.find('\0') != std::string::npos) {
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
