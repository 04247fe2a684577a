/*
 * Supplies the time of day, conversions between times, numbers and text, and the program's path.
 * Times are fractions of a day, split by way of whole milliseconds. The only shared state is the
 * replaceable clock, which Time looks up at each call.
 */
#include "classlib/SysUtils.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {
std::function<TDateTime()>& ClockSlot()
{
    // Constructed on first use, so it is ready even for code that runs during static
    // initialisation.
    static std::function<TDateTime()> clock;
    return clock;
}

TDateTime SystemTimeOfDay()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}
} // namespace

TDateTime Time()
{
    auto& clock = ClockSlot();
    return clock ? clock() : SystemTimeOfDay();
}

void SetClock(std::function<TDateTime()> clock) { ClockSlot() = std::move(clock); }

TDateTime EncodeTime(unsigned hour, unsigned min, unsigned sec, unsigned msec)
{
    // The 60.0 makes the sum floating point, so large values do not wrap as unsigned. 6:00 gives
    // 21600000 / 86400000 = 0.25.
    return (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / MSecsPerDay;
}

void DecodeTime(TDateTime value, unsigned& hour, unsigned& min, unsigned& sec, unsigned& msec)
{
    // Rounding before the split carries into the higher fields: 59.9996 seconds become 1 minute 0
    // seconds, never 60 seconds. A value of 1.5 gives hour 36.
    auto ms = static_cast<int64_t>(std::llround(std::fabs(value) * MSecsPerDay));
    msec = static_cast<unsigned>(ms % 1000);
    ms /= 1000;
    sec = static_cast<unsigned>(ms % 60);
    ms /= 60;
    min = static_cast<unsigned>(ms % 60);
    hour = static_cast<unsigned>(ms / 60);
}

int64_t WholeSeconds(TDateTime duration)
{
    unsigned h, m, s, ms;
    DecodeTime(duration, h, m, s, ms);
    return int64_t(h) * 3600 + m * 60 + s;
}

TDateTime ElapsedSince(TDateTime earlier, TDateTime now)
{
    // From 23:59 to 0:01 the difference is negative, and adding a day gives 2 minutes. Gaps of a
    // day or more cannot be told apart.
    TDateTime d = now - earlier;
    if (d < 0)
        d += 1.0;
    return d;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

bool TryStrToInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    const char* p = text.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (*p == '\0')
        return false;
    int64_t result = 0;
    for (; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            return false;
        result = result * base + digit;
        // Checked at each digit so that a long text cannot overflow the 64-bit sum.
        if (result > 0xFFFFFFFFLL)
            return false;
    }
    // Hexadecimal may use all 32 bits, so 0xFFFFFFFF gives -1, while decimals must fit an int. On
    // failure value stays untouched.
    if (base == 10 && result > (negative ? 2147483648LL : 2147483647LL))
        return false;
    value = static_cast<int>(static_cast<uint32_t>(negative ? -result : result));
    return true;
}

std::string SysErrorMessage(unsigned long errorCode)
{
    char* buffer = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, errorCode, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = n && buffer ? std::string(buffer, n) : "System error " + IntToStr(errorCode);
    // The system allocated this buffer, so it must be freed with LocalFree, after the text was
    // copied.
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string ProgramFileName()
{
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n);
}

std::string ProgramFolder()
{
    std::string path = ProgramFileName();
    auto slash = path.find_last_of("\\/");
    // A path without any separator gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
