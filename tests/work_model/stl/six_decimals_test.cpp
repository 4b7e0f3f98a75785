// Six decimals as "%f" writes them: the text and the value read back, compared with the C library's
// printf and strtod over a broad table (signs, zeros, ties, rounding edges, every magnitude).
#include "work_model/stl/six_decimals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string PrintfText(double value)
{
    char text[SIX_DECIMALS_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string OurText(double value)
{
    char text[SIX_DECIMALS_TEXT_SIZE];
    return std::string(text, size_t(FormatSixDecimals(value, text)));
}

// The values of the table: the special ones, ties and the doubles next to every rounding edge of
// several scales, floats as the STL writer widens them, and random bit patterns and magnitudes.
std::vector<double> TableOfValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  -0.5,
                                  1e-6,
                                  -1e-6,
                                  5e-7,
                                  -5e-7,
                                  4.9999999e-7,
                                  0.0000005,
                                  0.9999995,
                                  0.99999949999,
                                  9.9999995,
                                  123456.7890125,
                                  DBL_MIN,
                                  -DBL_MIN,
                                  DBL_TRUE_MIN,
                                  -DBL_TRUE_MIN,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  1.8e13,
                                  1.8446744073709e13,
                                  1.8446744073710e13,
                                  2e13,
                                  9.007199254740992e9,
                                  4503599627370496.0,
                                  4503599627370497.0,
                                  1e15,
                                  1e20,
                                  1e300,
                                  -1e300,
                                  inf,
                                  -inf,
                                  std::nan(""),
                                  -std::nan(""),
                                  2.5e-7,
                                  -2.5e-7,
                                  7.5e-7,
                                  1.5e-6,
                                  -2.5e-6,
                                  999999999999999.9,
                                  1e16,
                                  -1e15,
                                  123456789012345.678};
    // The doubles next to 10^15 and to 2^64 / 10^6, where the integer path hands over to printf.
    for (double edge : {1e15, 18446744073709.551615}) {
        double below = edge, above = edge;
        for (int step = 0; step < 4; step++) {
            below = std::nextafter(below, -inf);
            above = std::nextafter(above, inf);
            values.insert(values.end(), {below, above, -below, -above});
        }
    }
    // Exact ties at the seventh decimal: k / 128 for odd k (0.0078125 rounds to ...812, 3/128 to
    // ...438), scaled by powers of two up and down.
    for (int k = 1; k < 4096; k += 2) {
        for (int p = -8; p <= 30; p += 2) {
            const double tie = std::ldexp(double(k) / 128.0, p);
            values.push_back(tie);
            values.push_back(-tie);
        }
    }
    // Next to the halfway points n / 10^6 + 5 / 10^7, at small and large n.
    for (double n : {0.0, 1.0, 7.0, 123.0, 99999.0, 1234567.0, 987654321.0, 8.5e12}) {
        for (double whole : {0.0, 1.0, 12.0, 4096.0, 1e6}) {
            const double edge = (whole * 1e6 + n + 0.5) / 1e6;
            double v = edge;
            for (int step = 0; step < 4; step++) v = std::nextafter(v, -inf);
            for (int step = 0; step < 8; step++) {
                values.push_back(v);
                values.push_back(-v);
                v = std::nextafter(v, inf);
            }
        }
    }
    std::mt19937_64 random(20241214);
    // Random magnitudes from 1e-12 to 1e16 with random significands, and floats of the same.
    std::uniform_real_distribution<double> exponent(-12.0, 16.0), unit(-1.0, 1.0);
    for (int i = 0; i < 60000; i++) {
        const double v = unit(random) * std::pow(10.0, exponent(random));
        values.push_back(v);
        values.push_back(double(float(v)));
    }
    // Random bit patterns (every exponent, subnormals and non-finite ones among them).
    for (int i = 0; i < 60000; i++) {
        const uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    // Grid coordinates and vertices as an export writes them: steps of a pitch, as floats.
    for (int i = -20000; i <= 20000; i++) {
        values.push_back(double(float(i * 0.05)));
        values.push_back(double(float(i * 0.025 - 7.0)));
        values.push_back(i * 0.0125);
    }
    return values;
}

TEST(SixDecimals, WritesTheCharactersOfPrintf)
{
    int checked = 0;
    for (double v : TableOfValues()) {
        const std::string expected = PrintfText(v);
        ASSERT_EQ(OurText(v), expected) << "bits of the value: " << std::hexfloat << v;
        checked++;
    }
    EXPECT_GT(checked, 300000);
    // The ties round to the even last digit, as printf does.
    EXPECT_EQ(OurText(0.0078125), "0.007812");
    EXPECT_EQ(OurText(0.0234375), "0.023438");
    EXPECT_EQ(OurText(-0.0), "-0.000000");
    EXPECT_EQ(OurText(-1e-9), "-0.000000");
}

TEST(SixDecimals, ReadsBackWhatStrtodReadsFromTheText)
{
    for (double v : TableOfValues()) {
        const double expected = std::strtod(PrintfText(v).c_str(), nullptr);
        const double ours = ReadSixDecimalsBack(v);
        if (std::isnan(expected)) {
            ASSERT_TRUE(std::isnan(ours));
            continue;
        }
        uint64_t a, b;
        std::memcpy(&a, &expected, sizeof a);
        std::memcpy(&b, &ours, sizeof b);
        ASSERT_EQ(a, b) << "value " << std::hexfloat << v;
    }
}

}  // namespace
