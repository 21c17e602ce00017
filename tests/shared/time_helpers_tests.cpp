// Durations as the editors show and read them, and rounding of times.
#include <gtest/gtest.h>

#include "shared/funkcje.h"

namespace {

TEST(DurationTest, FormatDurationShowsHoursAndRoundedMinutes)
{
    struct Case {
        float value;  // fifteenths of an hour
        bool leadingZero;
        const char* expected;
    };
    const Case cases[] = {
        {22.5f, false, "1:30"},
        {22.5f, true, "01:30"},
        {360.0f, false, "24:00"},
        {360.0f, true, "24:00"},
        {14.9999f, false, "1:00"},  // 59.996 minutes round to 60 and carry
        {14.875f, false, "1:00"},   // 59.5 rounds half up
        {14.87f, false, "0:59"},
        {-5.0f, false, "0:00"},
        {-5.0f, true, "00:00"},
        {0.0f, false, "0:00"},
        {0.25f, true, "00:01"},
        {0.125f, false, "0:01"},    // half a minute rounds up
        {150.0f, true, "10:00"},
        {150.5f, false, "10:02"},
        {149.99f, true, "10:00"},
        {3750.0f, false, "250:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDuration(c.value, c.leadingZero), c.expected) << c.value << (c.leadingZero ? " with zero" : "");
}

TEST(DurationTest, ParseDurationReadsHoursAndTwoMinuteCharacters)
{
    EXPECT_EQ(ParseDuration("10:30"), 630);
    EXPECT_EQ(ParseDuration("0:05"), 5);
    EXPECT_EQ(ParseDuration("1:5"), 65);
    EXPECT_EQ(ParseDuration("24:00"), 1440);
    EXPECT_EQ(ParseDuration("1:305"), 90);  // only two characters after the colon
}

TEST(DurationTest, ParseDurationRaisesAConversionErrorForMalformedTexts)
{
    for (const char* text : {"2:5x", "230", ":30", "1:", "abc:10", "", "99999999:00"})
        EXPECT_THROW(ParseDuration(text), EConvertError) << text;
}

TEST(DurationTest, FormattedDurationsReadBack)
{
    for (float v : {0.0f, 22.5f, 150.0f, 359.75f})
        EXPECT_EQ(ParseDuration(FormatDuration(v, true)), static_cast<int>(v * 4 + 0.5f)) << v;
}

double Minutes(int m) { return m / 1440.0; }

TEST(RoundTimeTest, RoundTimeToMinutesRoundsDownOrHalfUpSymmetrically)
{
    struct Case {
        double value;
        int step;
        bool down;
        double expected;
    };
    const Case cases[] = {
        {EncodeTime(0, 8, 0, 0), 15, true, 0},
        {EncodeTime(0, 8, 0, 0), 15, false, Minutes(15)},
        {EncodeTime(0, 7, 0, 0), 15, true, 0},
        {EncodeTime(0, 7, 0, 0), 15, false, 0},
        {-EncodeTime(0, 8, 0, 0), 15, false, -Minutes(15)},
        {-EncodeTime(0, 8, 0, 0), 15, true, 0},
        {EncodeTime(0, 15, 0, 0), 15, true, Minutes(15)},  // an exact step survives rounding down
        {EncodeTime(0, 45, 0, 0), 15, true, Minutes(45)},
        {EncodeTime(0, 7, 30, 0), 15, false, Minutes(15)},  // half a step rounds up
        {EncodeTime(0, 14, 59, 0), 15, true, 0},
        {45000 + EncodeTime(12, 20, 0, 0).Val(), 30, false, 45000 + Minutes(12 * 60 + 30)},
        {45000 + EncodeTime(23, 50, 0, 0).Val(), 60, false, 45001},
        {EncodeTime(0, 8, 0, 0), 1, true, Minutes(8)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RoundTimeToMinutes(c.value, c.step, c.down), c.expected, 1e-9)
            << c.value << " step " << c.step << (c.down ? " down" : " half up");
}

TEST(RoundTimeTest, AStepOfNoMinutesLeavesTheValue)
{
    const double value = 45000 + EncodeTime(12, 20, 31, 0).Val();
    EXPECT_EQ(RoundTimeToMinutes(value, 0, true), value);
    EXPECT_EQ(RoundTimeToMinutes(value, -5, false), value);
}

TEST(RoundTimeTest, RoundToWholeMinuteDropsSecondsWithItsHalfRule)
{
    struct Case {
        TDateTime value;
        bool halfUp;
        const char* expected;
    };
    const TDateTime day = EncodeDate(2024, 2, 28);
    auto at = [&](int h, int m, int s, int ms = 0) { return TDateTime(day.Val() + EncodeTime(h, m, s, ms).Val()); };
    const Case cases[] = {
        {at(23, 59, 45), true, "2024-02-29 00:00:00.000"},
        {at(23, 59, 45), false, "2024-02-29 00:00:00.000"},
        {at(10, 15, 30), true, "2024-02-28 10:16:00.000"},
        {at(10, 15, 30), false, "2024-02-28 10:15:00.000"},
        {at(10, 15, 31), false, "2024-02-28 10:16:00.000"},
        {at(10, 15, 29, 999), true, "2024-02-28 10:15:00.000"},  // milliseconds are dropped first
        {at(10, 59, 30), true, "2024-02-28 11:00:00.000"},
        {at(10, 20, 0, 400), true, "2024-02-28 10:20:00.000"},
        {TDateTime(EncodeDate(2023, 12, 31).Val() + EncodeTime(23, 59, 50, 0).Val()), true, "2024-01-01 00:00:00.000"},
    };
    for (const Case& c : cases) {
        TDateTime v = c.value;
        RoundToWholeMinute(v, c.halfUp);
        EXPECT_EQ(FormatDateTime("yyyy-MM-dd hh:nn:ss.zzz", v), c.expected)
            << FormatDateTime("yyyy-MM-dd hh:nn:ss.zzz", c.value) << (c.halfUp ? " half up" : "");
    }
}

}  // namespace
