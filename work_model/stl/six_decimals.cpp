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

// "00" to "99".
const char kTwoDigits[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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
    if (shift < 64) {
        // Values of 2^-11 and more (most): the part below the point fits 64 bits.
        const unsigned __int128 whole = product >> shift;
        if ((whole >> 64) != 0 || uint64_t(whole) == UINT64_MAX) return false;
        const uint64_t below = uint64_t(product) & ((uint64_t(1) << shift) - 1);
        const uint64_t half = uint64_t(1) << (shift - 1);
        const uint64_t quotient = uint64_t(whole);
        // Up past half, and on half to the even integer: without a branch, as the digits are
        // random.
        *scaled = quotient + uint64_t((below > half) | ((below == half) & ((quotient & 1) != 0)));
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
    const uint64_t whole = scaled / 1000000u;
    const uint32_t decimals = uint32_t(scaled - whole * 1000000u);
    if (whole < 100) {
        // Most numbers of a mesh: one or two digits before the point.
        if (whole >= 10) *p++ = kTwoDigits[2 * whole];
        *p++ = kTwoDigits[2 * whole + 1];
    } else {
        // The whole part's digits two at a time, last first, then turned.
        char digits[20];
        int count = 0;
        uint64_t rest = whole;
        while (rest >= 100) {
            const uint32_t pair = uint32_t(rest % 100u);
            rest /= 100u;
            digits[count++] = kTwoDigits[2 * pair + 1];
            digits[count++] = kTwoDigits[2 * pair];
        }
        digits[count++] = kTwoDigits[2 * rest + 1];
        if (rest >= 10) digits[count++] = kTwoDigits[2 * rest];
        while (count > 0) *p++ = digits[--count];
    }
    *p++ = '.';
    const uint32_t high = decimals / 10000u, middle = (decimals / 100u) % 100u, low = decimals % 100u;
    std::memcpy(p, kTwoDigits + 2 * high, 2);
    std::memcpy(p + 2, kTwoDigits + 2 * middle, 2);
    std::memcpy(p + 4, kTwoDigits + 2 * low, 2);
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
