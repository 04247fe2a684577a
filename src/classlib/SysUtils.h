// Exceptions, date-time values and small conversions that the whole program shares.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// The base of every exception the program raises on purpose.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

// File errors of batch files and the like; ErrorCode is the system's error number when known.
class EInOutError : public Exception {
public:
    EInOutError(std::string message, unsigned long errorCode = 0)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    unsigned long ErrorCode;
};

// An index outside a list's range.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Points in time (the time of day) and durations, both as fractions of a day.
using TDateTime = double;

constexpr double HoursPerDay = 24;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = SecsPerDay * 1000;

// The current local time of day. Tests replace the clock with SetClock; an empty function restores it.
TDateTime Time();
void SetClock(std::function<TDateTime()> clock);

TDateTime EncodeTime(unsigned hour, unsigned min, unsigned sec, unsigned msec);
// Rounds to the millisecond, then splits; the sign is dropped and whole days are kept in hour.
void DecodeTime(TDateTime value, unsigned& hour, unsigned& min, unsigned& sec, unsigned& msec);
// Whole seconds of a duration after rounding to the millisecond (hours * 3600 + minutes * 60 + seconds).
int64_t WholeSeconds(TDateTime duration);

// The time that passed from an earlier time of day to a later one; across midnight a day is added.
TDateTime ElapsedSince(TDateTime earlier, TDateTime now);

std::string IntToStr(int64_t value);
// Decimal, or hexadecimal after "0x"/"0X"; false when the text is not a whole number.
bool TryStrToInt(const std::string& text, int& value);

// The system's message text for an error code.
std::string SysErrorMessage(unsigned long errorCode);

// The folder of the running program, without a trailing backslash.
std::string ProgramFolder();
std::string ProgramFileName();
