// Numbers with six decimals as printf's "%f" writes them (the text STL files hold), found from the
// exact binary value with integer arithmetic: the same characters, many times faster than printf.
#pragma once

// The longest text FormatSixDecimals writes, its terminating zero included ("%f" of -DBL_MAX has
// 316 characters).
constexpr int SIX_DECIMALS_TEXT_SIZE = 320;

// Writes the characters of printf("%f", value) at out (no terminating zero) and returns their
// count: the value rounded to six decimals, a tie to the even last digit; "-" for every value with
// its sign bit set (-0.000000 for -0.0 and for negative values that round to zero); "inf", "nan"
// and their signed forms as printf writes them.
int FormatSixDecimals(double value, char* out);

// The value strtod reads from the text FormatSixDecimals writes for value (the nearest double to
// the rounded decimal number, with value's sign).
double ReadSixDecimalsBack(double value);
