// Six decimals as "%f" writes them: the value times 10^6, rounded to the nearest integer (a tie to
// the even one, as printf rounds in the default rounding mode) from the exact product of the value's
// 53-bit significand and 10^6, which 128 bits hold. Values of 2^64 / 10^6 (about 1.8e13) and more,
// and those that are not finite, go to printf itself.
#include "work_model/stl/six_decimals.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// |value| x 10^6 rounded to an integer into *scaled; false where it does not fit 64 bits or the
// value is not finite.
bool ScaleToSixDecimals(double value, uint64_t* scaled)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0x7FF) return false;
    // value = significand x 2^-shift
    const uint64_t significand = biased == 0 ? fraction : fraction | (uint64_t(1) << 52);
    const int shift = biased == 0 ? 1074 : 1075 - biased;
    if (shift <= 0) return false;  // 2^52 and more: far beyond 64 bits once scaled
    const unsigned __int128 product = static_cast<unsigned __int128>(significand) * 1000000u;  // < 2^73
    if (shift >= 128) {
        *scaled = 0;  // the product lies below half of 2^shift
        return true;
    }
    unsigned __int128 quotient = product >> shift;
    const unsigned __int128 remainder = product - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) quotient++;
    if ((quotient >> 64) != 0) return false;
    *scaled = uint64_t(quotient);
    return true;
}

}  // namespace

int FormatSixDecimals(double value, char* out)
{
    uint64_t scaled;
    if (!ScaleToSixDecimals(value, &scaled)) {
        char text[SIX_DECIMALS_TEXT_SIZE];
        const int n = std::snprintf(text, sizeof text, "%f", value);
        const int length = n < 0 ? 0 : n < int(sizeof text) ? n : int(sizeof text) - 1;
        std::memcpy(out, text, size_t(length));
        return length;
    }
    char* p = out;
    if (std::signbit(value)) *p++ = '-';
    uint64_t whole = scaled / 1000000u;
    uint32_t decimals = uint32_t(scaled % 1000000u);
    // The whole part's digits, last first, then turned.
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + whole % 10u);
        whole /= 10u;
    } while (whole != 0);
    while (count > 0) *p++ = digits[--count];
    *p++ = '.';
    for (int k = 5; k >= 0; k--) {
        p[k] = char('0' + decimals % 10u);
        decimals /= 10u;
    }
    return int(p + 6 - out);
}

double ReadSixDecimalsBack(double value)
{
    uint64_t scaled;
    // Below 2^53 the integer is a double exactly, and one division by 10^6 rounds it as strtod
    // rounds the decimal text.
    if (ScaleToSixDecimals(value, &scaled) && scaled < (uint64_t(1) << 53)) {
        const double magnitude = double(scaled) / 1e6;
        return std::signbit(value) ? -magnitude : magnitude;
    }
    char text[SIX_DECIMALS_TEXT_SIZE + 1];
    text[FormatSixDecimals(value, text)] = '\0';
    return std::strtod(text, nullptr);
}
