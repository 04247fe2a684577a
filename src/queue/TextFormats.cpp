/*
 * Formats numbers for display by working on their decimal digits. FormatFixed splits a value with
 * ToDecimal, rounds it with RoundTo and lays the digits out, or hands over to General when the
 * whole part is too long. The size, speed and percent texts scale their input and add a unit;
 * times go through the Windows locale instead.
 */
#include "queue/TextFormats.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// A non-negative value as decimal digits: value = 0.digits * 10^exponent.
struct Decimal {
    std::string digits;
    // 125 is 0.125 * 10^3, so 3; 0.05 gives -1. Zero has no digits and exponent 0.
    int exponent = 0;
};

// Takes finite values only; FormatFixed answers NaN and infinity before calling.
Decimal ToDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", magnitude);
    // "d.ddddddddddddddddde+XX"
    d.digits.push_back(buf[0]);
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9')
        d.digits.push_back(*p++);
    // p stands on the "e". "1.25e+02" gives 2, plus 1 because the point moves ahead of the first
    // digit.
    d.exponent = std::atoi(p + 1) + 1;
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero; no digits left means zero.
void RoundTo(Decimal& d, int keep)
{
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // The value lies below a tenth of the last place kept: 0.0004 to 2 decimals has exponent -3
    // and keep -1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // All kept digits were nines, or none were kept: 999.996 to 2 decimals becomes "1"
            // with exponent 4, and 0.005 becomes 0.01.
            d.digits.insert(d.digits.begin(), '1');
            d.digits.resize(std::max(keep, 1));
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// Zeros stand in for digits that RoundTo stripped or that lie between the point and the first
// digit.
char DigitAt(const Decimal& d, int i) { return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0'; }

std::string General(Decimal d, int precision, char separator)
{
    RoundTo(d, precision);
    std::string s(1, DigitAt(d, 0));
    if (d.digits.size() > 1) {
        s += separator;
        s += d.digits.substr(1);
    }
    int power = d.exponent - 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%s%02d", power < 0 ? "-" : "", std::abs(power));
    return s + buf;
}
} // namespace

char LocaleDecimalSeparator()
{
    static const char separator = [] {
        char buf[8] = {};
        // The returned length counts the terminating null, so 1 means an empty separator.
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) > 1)
            return buf[0];
        return '.';
    }();
    return separator;
}

std::string FormatFixed(double value, int precision, int decimals, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    Decimal d = ToDecimal(std::fabs(value));
    // General rounds from the unrounded digits, so that no value is rounded twice.
    Decimal whole = d;
    // The tighter limit wins: 123.456 keeps 5 digits and gives 123.46, while 12345.678 keeps 6 and
    // gives 12345.70.
    RoundTo(d, std::min(precision, d.exponent + decimals));
    std::string s;
    // Checked after rounding: 999999.7 at precision 6 has grown to 7 whole digits and becomes
    // "1E06".
    if (d.exponent > precision) {
        s = General(whole, precision, separator);
    } else {
        if (d.exponent <= 0)
            s = "0";
        for (int i = 0; i < d.exponent; ++i)
            s += DigitAt(d, i);
        if (decimals > 0) {
            s += separator;
            for (int i = 0; i < decimals; ++i)
                s += DigitAt(d, d.exponent + i);
        }
    }
    // A negative value that rounded to zero gets no sign.
    if (value < 0 && !d.digits.empty())
        s.insert(s.begin(), '-');
    return s;
}

std::string SizeText(int64_t bytes, char separator)
{
    int64_t kib = bytes / 1024; // truncates toward zero
    return FormatFixed(static_cast<double>(kib) / 1024, 6, 2, separator) + "Mb";
}

std::string SizeText(int64_t bytes) { return SizeText(bytes, LocaleDecimalSeparator()); }

std::string SpeedText(double kibPerSecond, char separator)
{
    return FormatFixed(kibPerSecond, 6, 2, separator) + "kB/s";
}

std::string SpeedText(double kibPerSecond) { return SpeedText(kibPerSecond, LocaleDecimalSeparator()); }

std::string TimeText(TDateTime value)
{
    double ms = std::isfinite(value) ? std::round(std::fabs(value) * MSecsPerDay) : 0;
    // After rounding, so a value just under a day wraps to 0 and the hour stays below 24.
    ms = std::fmod(ms, MSecsPerDay);
    auto total = static_cast<int64_t>(ms);
    SYSTEMTIME st{};
    st.wYear = 2000; // only the time fields are formatted
    st.wMonth = 1;
    st.wDay = 1;
    st.wHour = static_cast<WORD>(total / 3600000);
    st.wMinute = static_cast<WORD>(total / 60000 % 60);
    st.wSecond = static_cast<WORD>(total / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(total % 1000);
    char buf[64] = {};
    if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf) <= 0)
        return std::string();
    return buf;
}

std::string PercentText(double fraction)
{
    // Above 999% the three digits run out: a fraction of 10 gives "1E03%".
    return FormatFixed(fraction * 100, 3, 0, LocaleDecimalSeparator()) + "%";
}
