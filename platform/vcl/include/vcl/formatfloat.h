// FormatFloat: numbers formatted by the class library's display formats (",0.00", "#0.00",
// "0.000;-0.000;'zero'", "0.00E+00", ...), as numeric fields' DisplayFormat uses them.
//
// A format has up to three sections separated by ";": positive, negative and zero values. An
// empty negative or zero section falls back to the positive one; with a negative section the
// value is written without its minus sign. "0" is a digit that is always written, "#" a digit
// written only when significant, the first "." places the decimal separator, any "," asks for
// thousands separators, "E+"/"E-" (or lower case) switch to scientific notation with the number
// of "0" that follow as the exponent's minimum digits, and quoted texts and other characters are
// written as they stand. Rounding is half away from zero on the decimal value (15 significant
// digits). An empty format, or an empty section for the value, writes the value as FloatToStr.
#pragma once

#include "vcl/sysutils.h"
#include "vcl/system.h"

// The decimal and thousands separators of the process's format settings.
String FormatFloat(const String& format, double value);
String FormatFloat(const String& format, double value, const TFormatSettings& settings);
