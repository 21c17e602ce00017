// FormatFloat with the display formats the module uses, as a table; the locale's separators are
// the decimal comma and the no-break space between thousands.
#include <gtest/gtest.h>

#include "vcl/formatfloat.h"

namespace {

struct NumberCase {
    const char* format;
    double value;
    const char* expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.format << "\" " << c.value; }

class FormatFloatTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatFloatTable, WritesTheText)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.format, c.value), c.expected);
}

#define NBSP "\u00A0"

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatFloatTable,
    ::testing::Values(
        NumberCase{",0.00", 1234567.891, "1" NBSP "234" NBSP "567,89"},
        NumberCase{",0.00", 0.0, "0,00"},
        NumberCase{",0.00", -1234.5, "-1" NBSP "234,50"},
        NumberCase{",0.00", 999.995, "1" NBSP "000,00"},  // rounds half away from zero, then groups
        NumberCase{",0.00", 12.345, "12,35"},
        NumberCase{"#0.00", 1234567.891, "1234567,89"},
        NumberCase{"#0.00", 0.5, "0,50"},
        NumberCase{"#0.00", -7.0, "-7,00"},
        NumberCase{",0", 1234567.5, "1" NBSP "234" NBSP "568"},
        NumberCase{",0", 999.0, "999"},
        NumberCase{",0", -2.5, "-3"},
        NumberCase{",0.0000", 1234.56789, "1" NBSP "234,5679"},
        NumberCase{",0.000", 0.0005, "0,001"},
        NumberCase{"0.00", 3.14159, "3,14"},
        NumberCase{"0.000", 2.0, "2,000"},
        NumberCase{"0.0000", 1.23456789, "1,2346"}));

TEST(FormatFloat, TheSeparatorsComeFromTheFormatSettings)
{
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = ",";
    EXPECT_EQ(FormatFloat(",0.00", 1234567.891, fs), "1,234,567.89");
    EXPECT_EQ(FormatFloat("#0.00", 1234.5, fs), "1234.50");
}

}  // namespace
