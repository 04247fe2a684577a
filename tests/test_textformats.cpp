/*
 * Pins the exact text that the size, speed, time and percent formatters give for boundary inputs.
 * Each test walks a table of input and expected text, and prints the input on a mismatch.
 * EXPECT_EQ lets the loop go on, so one run reports every failing row.
 */
#include <gtest/gtest.h>

#include "queue/TextFormats.h"

TEST(TextFormats, SizeDropsTheBytesBelowOneKibThenShowsMib)
{
    struct Case { int64_t bytes; const char* text; };
    // 6143 bytes count as 5 whole KiB, 5/1024 = 0.0049, so 0.00; 6144 bytes are 6 KiB, 0.0059, so
    // 0.01. Dividing the bytes directly would give 0.01 for both. The cut goes toward zero, so
    // -6143 also becomes 5 KiB in magnitude.
    for (const Case& c : {Case{0, "0.00Mb"}, Case{1023, "0.00Mb"}, Case{6143, "0.00Mb"}, Case{6144, "0.01Mb"},
                          Case{1572864, "1.50Mb"},
                          // a tie at the second decimal (128 KiB = 0.125 MiB) rounds up
                          Case{131072, "0.13Mb"}, Case{-131072, "-0.13Mb"},
                          // negative: no sign when it shows as zero
                          Case{-6143, "0.00Mb"}, Case{-1572864, "-1.50Mb"},
                          Case{2147483647, "2048.00Mb"},
                          // more than six whole digits of MiB: general notation
                          Case{int64_t(5) << 40, "5.24288E06Mb"}}) {
        EXPECT_EQ(SizeText(c.bytes, '.'), c.text) << c.bytes;
    }
    EXPECT_EQ(SizeText(1572864, ','), "1,50Mb");
}

TEST(TextFormats, SpeedHasTwoDecimalsAndSixSignificantDigits)
{
    struct Case { double speed; const char* text; };
    // Six significant digits are kept before the two decimals are filled in: 12345.678 becomes
    // 12345.7, shown as 12345.70. The exponent form is chosen after that rounding, so 999999.6
    // already becomes 1E06 while 999999.4 stays plain.
    for (const Case& c : {Case{0, "0.00kB/s"}, Case{123.456, "123.46kB/s"}, Case{12345.678, "12345.70kB/s"},
                          Case{123456.789, "123457.00kB/s"}, Case{999999.4, "999999.00kB/s"},
                          Case{999999.6, "1E06kB/s"}, Case{1000000, "1E06kB/s"},
                          Case{1234567.8, "1.23457E06kB/s"}, Case{1.5e7, "1.5E07kB/s"},
                          Case{0.004, "0.00kB/s"}, Case{0.005, "0.01kB/s"}, Case{-2.5, "-2.50kB/s"},
                          Case{99.995, "100.00kB/s"}}) {
        EXPECT_EQ(SpeedText(c.speed, '.'), c.text) << c.speed;
    }
}

TEST(TextFormats, TimeShowsTheMagnitudeBelowOneDayAsATimeOfDay)
{
    // Wine's locale here uses the long time format "h:mm:ss tt".
    struct Case { TDateTime value; const char* text; };
    // Sign and whole days are dropped: 25 hours shows as 1 AM. Past the millisecond rounding,
    // seconds are cut: 1.9994 s becomes 1.999 and shows 1. The last row rounds up to a full day
    // and wraps to midnight.
    for (const Case& c : {Case{5 / SecsPerDay, "12:00:05 AM"}, Case{-30 / SecsPerDay, "12:00:30 AM"},
                          Case{25.0 / 24, "1:00:00 AM"}, Case{0, "12:00:00 AM"},
                          Case{EncodeTime(13, 4, 5, 0), "1:04:05 PM"},
                          // rounded to the millisecond first, so this is a whole second
                          Case{(2 - 0.0004) / SecsPerDay, "12:00:02 AM"},
                          Case{(2 - 0.0006) / SecsPerDay, "12:00:01 AM"},
                          Case{1.0 - 0.0001 / SecsPerDay, "12:00:00 AM"}}) {
        EXPECT_EQ(TimeText(c.value), c.text) << c.value * SecsPerDay;
    }
}

TEST(TextFormats, PercentRoundsHalfUpToAWholeNumber)
{
    struct Case { double fraction; const char* text; };
    // 1/8 is exactly 12.5 percent, so 13 rules out rounding half to even. Three significant digits
    // are kept, so 1234.5 percent turns into 1.23E03.
    for (const Case& c : {Case{0, "0%"}, Case{1.0 / 8, "13%"}, Case{7.0 / 8, "88%"}, Case{0.42, "42%"},
                          Case{0.004, "0%"}, Case{1, "100%"}, Case{1.5, "150%"}, Case{9.994, "999%"},
                          Case{12.345, "1.23E03%"}}) {
        EXPECT_EQ(PercentText(c.fraction), c.text) << c.fraction;
    }
}
