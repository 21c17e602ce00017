#include <gtest/gtest.h>

#include "db_test_support.h"
#include "vcl/formatfloat.h"

namespace {

const String nb = "\u00A0";  // the Polish thousands separator

struct FloatCase {
    const char* format;
    double value;
    String expected;
};

class FormatFloatTest : public PolishFormatSettings, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FormatFloatTest, FormatsAsTheClassLibrary)
{
    const FloatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << "format \"" << c.format << "\" value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    DisplayFormats, FormatFloatTest,
    ::testing::Values(
        // The formats the list frame and the editors use.
        FloatCase{",0.00", 1234567.891, "1" + nb + "234" + nb + "567,89"}, FloatCase{",0.00", 0, "0,00"},
        FloatCase{",0.00", -1234.5, "-1" + nb + "234,50"}, FloatCase{",0.00", 999.995, "1" + nb + "000,00"},
        FloatCase{",0.00", 0.125, "0,13"}, FloatCase{",0.00", -0.125, "-0,13"},
        // A negative value that rounds to zero loses its sign.
        FloatCase{",0.00", -0.004, "0,00"}, FloatCase{"#0.00", 5, "5,00"}, FloatCase{"#0.00", 0.5, "0,50"},
        FloatCase{"#0.00", 12345.678, "12345,68"}, FloatCase{"#0.00", -7.1, "-7,10"},
        FloatCase{",0", 1234567.5, "1" + nb + "234" + nb + "568"}, FloatCase{",0", 999.5, "1" + nb + "000"},
        FloatCase{",0", 12, "12"}, FloatCase{",0", -0.4, "0"}, FloatCase{"0.000", 3.14159, "3,142"},
        FloatCase{"0.000", 2.0005, "2,001"}, FloatCase{"0.000", 1e-4, "0,000"},
        FloatCase{",0.0000", 1234.56789, "1" + nb + "234,5679"}, FloatCase{",0.0000", 0.00001, "0,0000"},
        FloatCase{",0.0000", 1234567890.12345, "1" + nb + "234" + nb + "567" + nb + "890,1235"},
        FloatCase{"0.00", 1.005, "1,01"}, FloatCase{"0.0000", 2.5, "2,5000"},
        // Placeholders and literals.
        FloatCase{"0.##", 5, "5"}, FloatCase{"0.##", 5.1, "5,1"}, FloatCase{"0.##", 5.125, "5,13"},
        FloatCase{"000", 7, "007"}, FloatCase{"#", 0, ""}, FloatCase{"#.##", 0.5, ",5"},
        FloatCase{"00-00", 1234, "12-34"}, FloatCase{"#,##0.00' zł'", 1234.5, "1" + nb + "234,50 zł"},
        FloatCase{"\"Suma: \"0", 42, "Suma: 42"}, FloatCase{"0 'kg'", 3, "3 kg"},
        FloatCase{"0", 123456789012345678.0, "123456789012345680"},
        // Sections: positive; negative; zero.
        FloatCase{"0.00;(0.00)", -5, "(5,00)"}, FloatCase{"0.00;(0.00)", 5, "5,00"},
        FloatCase{"0.00;(0.00);'zero'", 0, "zero"}, FloatCase{"0.00;(0.00);'zero'", -0.001, "zero"},
        FloatCase{"0.00;;'zero'", -3, "-3,00"}, FloatCase{"0.00;(0.00)", -0.001, "0,00"},
        FloatCase{"0;'a;b'", -1, "a;b"},
        // Scientific notation.
        FloatCase{"0.00E+00", 12345, "1,23E+04"}, FloatCase{"0.00E+00", 0.00012345, "1,23E-04"},
        FloatCase{"0.00E-00", 12345, "1,23E04"}, FloatCase{"0.0E+0", 1, "1,0E+0"},
        FloatCase{"0.00e+000", 9.999e10, "1,00e+011"}, FloatCase{"0.00E+00", 0, "0,00E+00"},
        // An empty format writes the value as FloatToStr does.
        FloatCase{"", 1.5, "1,5"}, FloatCase{"", -1234.25, "-1234,25"}, FloatCase{";0", 2.5, "2,5"}));

TEST_F(PolishFormatSettings, SeparatorsComeFromTheFormatSettings)
{
    TFormatSettings english = FormatSettings();
    english.DecimalSeparator = u'.';
    english.ThousandSeparator = ",";
    EXPECT_EQ(FormatFloat(",0.00", 1234.5, english), "1,234.50");
    EXPECT_EQ(FormatFloat("0.000", 0.5, english), "0.500");
    // The process's settings are the default.
    FormatSettings().ThousandSeparator = " ";
    EXPECT_EQ(FormatFloat(",0", 1234567), "1 234 567");
}

}  // namespace
