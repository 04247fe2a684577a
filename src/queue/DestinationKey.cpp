#include "queue/DestinationKey.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "classlib/FileUtils.h"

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

// A path that GetFullPathNameA gives back as it stands and that holds no short name: a drive, a
// backslash, then names that are neither empty, "." nor "..", end in no dot or blank and hold no
// separator, colon, wildcard or tilde (which may mark a short name), the last of them no device.
// Most destinations are such paths, and the test is a tenth of the system call's cost. Only for
// code pages of one byte per character, where no byte of a character can look like a backslash.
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
                   c == '~' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return !IsDeviceName(std::string_view(path).substr(path.find_last_of('\\') + 1));
}

// Runs a system call that fills `buffer` and returns the length of what it wrote, or, when the
// buffer is too small, the size it needs with its terminating zero; 0 on failure.
template <class Call>
size_t Fill(std::string& buffer, Call call)
{
    DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length >= buffer.size())
            length = 0;
    }
    return length;
}

// Whether a name could be a short (8.3) name that the system made for a longer one: such names
// hold a tilde, at most 8 characters before the dot and at most 3 after it.
bool CouldBeShortName(std::string_view name)
{
    if (name.find('~') == std::string_view::npos)
        return false;
    const size_t dot = name.rfind('.');
    const size_t base = dot == std::string_view::npos ? name.size() : dot;
    return base >= 1 && base <= 8 && (dot == std::string_view::npos || name.size() - dot - 1 <= 3);
}

bool MayHoldShortName(std::string_view path)
{
    if (path.find('~') == std::string_view::npos)
        return false;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (CouldBeShortName(path.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

// Replaces short names by long ones in the longest part of the full path that exists (the
// file itself often does not yet); the rest stays as it stands.
void ResolveShortNames(std::string& path)
{
    std::string resolved(MAX_PATH, '\0');
    for (size_t end = path.size(); MayHoldShortName(std::string_view(path).substr(0, end));) {
        const std::string part = path.substr(0, end);
        const size_t length =
            Fill(resolved, [&](char* buffer, DWORD size) { return GetLongPathNameA(part.c_str(), buffer, size); });
        if (length > 0) {
            path.replace(0, end, resolved.data(), length);
            return;
        }
        const size_t slash = path.rfind('\\', end - 1);
        if (slash == std::string::npos || slash < 3)
            return;
        end = slash;
    }
}

// The full path as the system expands it ("." and "..", doubled separators, trailing dots and
// blanks); a path the system cannot expand stands as it is.
void Expand(const std::string& path, std::string& key)
{
    key.resize(key.capacity() > MAX_PATH ? key.capacity() : MAX_PATH);
    const size_t length =
        Fill(key, [&](char* buffer, DWORD size) { return GetFullPathNameA(path.c_str(), size, buffer, nullptr); });
    if (length == 0)
        key = path;
    else
        key.resize(length);
}
} // namespace

void DestinationKey(const std::string& path, std::string& key)
{
    // Most destinations: nothing to expand, no zero byte, no name that could be a short name.
    if (IsPlainFullPath(path)) {
        key = path;
        FoldCase(key);
        return;
    }
    // The system reads a path only up to a zero byte.
    const size_t zero = path.find('\0');
    if (zero != std::string::npos) {
        DestinationKey(path.substr(0, zero), key);
        return;
    }
    // A path that is not full names another file whenever the current folder changes, and its
    // task fails without touching one: it keeps its own key, apart from every full path.
    if (!IsFullPath(path)) {
        key = path;
        FoldCase(key);
        return;
    }
    Expand(path, key);
    if (MayHoldShortName(key))
        ResolveShortNames(key);
    FoldCase(key);
}
