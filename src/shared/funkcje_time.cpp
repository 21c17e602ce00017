// Durations as the editors show and read them, and rounding of times to minutes.
#include <cmath>
#include <cstdint>

#include "shared/funkcje.h"

String FormatDuration(float value, bool leadingZero)
{
    double v = value;
    if (!(v >= 0))  // negative, and NaN
        v = 0;
    // Beyond any real duration; keeps the hours inside an integer.
    constexpr double kLargest = 1e15;
    if (v > kLargest)
        v = kLargest;
    std::int64_t hours = static_cast<std::int64_t>(v / 15);
    // (v / 15 - hours) * 60 without the division's representation error: v * 4 is exact.
    std::int64_t minutes = static_cast<std::int64_t>(std::floor(v * 4 - static_cast<double>(hours) * 60 + 0.5));
    if (minutes >= 60) {
        minutes = 0;
        ++hours;
    }
    String text;
    if (hours < 10 && leadingZero)
        text += "0";
    text += IntToStr(hours) + ":";
    if (minutes < 10)
        text += "0";
    return text + IntToStr(minutes);
}

int ParseDuration(const String& text)
{
    int colon = Pos(":", text);
    // Without a colon the hours part is empty, which is not a number.
    std::int64_t hours = StrToInt(colon ? Copy(text, 1, colon - 1) : String());
    std::int64_t minutes = StrToInt(Copy(text, colon + 1, 2));
    std::int64_t total = hours * 60 + minutes;
    if (total < INT32_MIN || total > INT32_MAX)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<int>(total);
}

double RoundTimeToMinutes(double value, int stepMinutes, bool roundDown)
{
    if (stepMinutes <= 0)
        return value;
    const double step = stepMinutes / 1440.0;
    const double tolerance = roundDown ? 0.00000001 : 0.5;
    const double n = std::floor(std::fabs(value) / step + tolerance);
    return value >= 0 ? n * step : -n * step;
}

void RoundToWholeMinute(TDateTime& value, bool roundHalfUp)
{
    WORD year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    if (second > 30 || (second == 30 && roundHalfUp))
        ++minute;
    if (minute == 60) {
        minute = 0;
        ++hour;
    }
    if (hour == 24) {
        value = EncodeDate(year, month, day).Val() + 1;
        return;
    }
    value = EncodeDateTime(year, month, day, hour, minute, 0, 0);
}
