// Texts of sizes, speeds, durations and fractions as the task list and the task dialog show them.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/SysUtils.h"

// The locale's decimal separator (read once).
char LocaleDecimalSeparator();

// value in fixed notation: rounded half away from zero to at most `precision` significant digits
// and `decimals` decimals, then written with exactly `decimals` decimals; a value with more whole
// digits than `precision` is written in general notation instead ("1.23457E06").
std::string FormatFixed(double value, int precision, int decimals, char separator);

// Bytes in MiB after dropping the remainder below one KiB: 1572864 -> "1.50Mb".
std::string SizeText(int64_t bytes, char separator);
std::string SizeText(int64_t bytes);
// KiB per second: 123.456 -> "123.46kB/s", 1234567 -> "1.23457E06kB/s".
std::string SpeedText(double kibPerSecond, char separator);
std::string SpeedText(double kibPerSecond);
// A time value as the locale's long time of day: rounded to the millisecond, sign dropped,
// whole days dropped.
std::string TimeText(TDateTime value);
// The fraction times 100 as a whole number, rounded half up: 0.125 -> "13%".
std::string PercentText(double fraction);
