// Degrees and radians: the conversions give, to the last bit, what "degrees * pi / 180" and
// "radians * 180 / pi" give written out, and the circle's constant is the library's.
#include "platform/os/angles.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Angles, ConversionsKeepTheOrderOfTheirArithmetic)
{
    struct Case {
        double degrees;
        double radians;
    };
    const Case cases[] = {
        {0.0, 0.0},          {90.0, kPi / 2.0},  {180.0, kPi},
        {-45.0, -kPi / 4.0}, {360.0, 2.0 * kPi}, {0.1, 0.0017453292519943296},
    };
    EXPECT_EQ(kPi, M_PI);
    for (const Case& c : cases) {
        EXPECT_EQ(DegreesToRadians(c.degrees), c.degrees * M_PI / 180.0) << c.degrees;
        EXPECT_DOUBLE_EQ(DegreesToRadians(c.degrees), c.radians) << c.degrees;
        EXPECT_EQ(RadiansToDegrees(c.radians), c.radians * 180.0 / M_PI) << c.degrees;
        EXPECT_DOUBLE_EQ(RadiansToDegrees(c.radians), c.degrees) << c.degrees;
    }
}

// The factors are pi / 180 and 180 / pi rounded once, and for some angles they give another last bit
// than the two-step conversions: the code that keeps a factor keeps the results it made.
TEST(Angles, FactorsRoundOnceAndDifferFromTheTwoStepForms)
{
    EXPECT_EQ(kRadiansPerDegree, M_PI / 180.0);
    EXPECT_EQ(kDegreesPerRadian, 180.0 / M_PI);
    EXPECT_NE(250.0 * kRadiansPerDegree, DegreesToRadians(250.0));
    EXPECT_NE(2.75 * kDegreesPerRadian, RadiansToDegrees(2.75));
    EXPECT_EQ(TanDegrees(45.0), 1.0);
    for (const double degrees : {0.0, 10.0, 30.0, 44.9, 60.0, 250.0}) {
        EXPECT_EQ(TanDegrees(degrees), std::tan(degrees * (M_PI / 180.0))) << degrees;
    }
}
