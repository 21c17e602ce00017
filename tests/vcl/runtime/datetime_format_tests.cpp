// FormatDateTime with the patterns the module writes dates in, as a table of pattern, value and
// text; "m" after an hour is the minute, "yyy" is the four-digit year.
#include <gtest/gtest.h>

#include "vcl/sysutils.h"

namespace {

struct DateCase {
    const char* pattern;
    TDateTime value;
    const char* expected;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << '"' << c.pattern << "\" " << c.value.Val(); }

class FormatDateTimeTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(FormatDateTimeTable, WritesTheText)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.expected);
}

const TDateTime kMorning = EncodeDateTime(2024, 3, 5, 7, 8, 9, 0);
const TDateTime kEvening = EncodeDateTime(2024, 11, 28, 23, 45, 59, 999);
const TDateTime kJustBeforeMidnight = EncodeDate(2024, 12, 31).Val() + (MSecsPerDay - 0.2) / MSecsPerDay;

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDateTimeTable,
    ::testing::Values(
        DateCase{"dd-MM-yyy hh:mm:ss", kMorning, "05-03-2024 07:08:09"},
        DateCase{"dd-MM-yyy hh:mm:ss", kEvening, "28-11-2024 23:45:59"},  // milliseconds are cut, not rounded
        DateCase{"dd-MM-yyy hh:mm:ss", EncodeDateTime(999, 1, 2, 3, 4, 5, 0), "02-01-0999 03:04:05"},
        DateCase{"dd-MM-yyy hh:mm:ss", 0.0, "30-12-1899 00:00:00"},
        DateCase{"dd-MM-yyyy hh:nn", kMorning, "05-03-2024 07:08"},
        DateCase{"dd-MM-yyyy hh:nn", kEvening, "28-11-2024 23:45"},
        DateCase{"dd-MM-yyyy hh:nn", kJustBeforeMidnight, "01-01-2025 00:00"},  // 0.2 ms rounds to the next day
        DateCase{"yyyy-mm-dd hh:nn:ss", kMorning, "2024-03-05 07:08:09"},  // "mm" after a year is the month
        DateCase{"yyyy-mm-dd hh:nn:ss", kEvening, "2024-11-28 23:45:59"},
        DateCase{"yyyy-mm-dd hh:nn:ss", EncodeDate(2024, 2, 29), "2024-02-29 00:00:00"},
        DateCase{"yyyy-mm-dd hh:nn:ss", -1.25, "1899-12-29 06:00:00"},  // the fraction counts from its day
        DateCase{"hh:nn", kMorning, "07:08"},
        DateCase{"hh:nn", kEvening, "23:45"},
        DateCase{"hh:nn", 0.5, "12:00"},
        DateCase{"hh:nn", 45000.0, "00:00"},
        DateCase{"dd-MM-yyyy", kMorning, "05-03-2024"},
        DateCase{"dd-MM-yyyy", kEvening, "28-11-2024"},
        DateCase{"dd-MM-yyyy", 0.0, "30-12-1899"},
        DateCase{"dd-MM-yyyy", EncodeDate(9999, 12, 31), "31-12-9999"}));

TEST(FormatDateTime, ReadsTokensAsTheClassLibraryDoes)
{
    const DateCase cases[] = {
        {"hh:mmm", kMorning, "07:08"},           // after an hour every "m" run is the minute
        {"hh m", kMorning, "07 8"},              // blanks and separators are no tokens
        {"hh'x'mm", kMorning, "07x08"},          // nor are quoted texts
        {"hh zzz mm", kMorning, "07 000 03"},    // another letter in between: the month
        {"mM", kMorning, "33"},                  // runs are of one character, case and all
        {"h:nn am/pm", kEvening, "11:45 pm"},
        {"h:nn AM/PM", kMorning, "7:08 AM"},
        {"hh:nn 'am/pm'", kEvening, "23:45 am/pm"},  // a quoted am/pm is text, not the 12-hour clock
        {"hh:nn, hh am/pm", kEvening, "23:45, 11 pm"},  // only an hour followed by am/pm is on it
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.expected) << c.pattern;
}

TEST(FormatDateTime, TheTimeSeparatorAndTheEmptyPatternComeFromTheFormatSettings)
{
    TFormatSettings fs = FormatSettings();
    fs.TimeSeparator = u'.';
    EXPECT_EQ(FormatDateTime("hh:nn", kMorning, fs), "07.08");
    // "dd-MM-yyyy" has literal hyphens, unaffected by the date separator.
    fs.DateSeparator = u'/';
    EXPECT_EQ(FormatDateTime("dd-MM-yyyy", kMorning, fs), "05-03-2024");
    EXPECT_EQ(FormatDateTime("", kMorning), "05.03.2024 07:08:09");
    EXPECT_EQ(FormatDateTime("", EncodeDate(2024, 3, 5)), "05.03.2024");
}

}  // namespace
