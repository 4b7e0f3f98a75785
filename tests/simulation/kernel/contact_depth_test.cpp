// The classification of a chord's contact with a ray's material: material that a chord of the tool
// reaches only within kContactDepth of the tool's surface (near a chord end, on the plane the tool stands
// on, on the cylinder it lies in) is touched; 0.001 deeper it is entered.
#include "simulation/kernel/contact_depth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct ChordCase {
    const char* name;
    double axis[3];  // in the family's order: cross 1, cross 2, ray
    double c1, c2;   // the ray's cross coordinates (the solid's base at the origin)
    double t0, t1;   // the chord
    std::vector<double> material;
    double widen;
    int kind;
};

TEST(ChordContact, TouchesWithinTheDepthAndEntersBeyondIt)
{
    // A solid standing on height 0 at the origin, no point farther than 3 from its axis.
    const double justInside = std::nextafter(3.0, 0.0);
    const std::vector<ChordCase> cases = {
        {"no material in the chord", {0, 0, 1}, 0, 0, 0, 10, {20, 30}, 0, CONTACT_NONE},
        {"material ends where the chord starts", {0, 0, 1}, 0, 0, 0, 10, {-10, 0}, 0, CONTACT_NONE},
        {"5e-6 past the chord's start", {0, 0, 1}, 0, 0, 0, 10, {-10, 5e-6}, 0, CONTACT_TOUCHES},
        {"0.001 past the chord's start", {0, 0, 1}, 0, 0, 0, 10, {-10, 0.001}, 0, CONTACT_ENTERS},
        {"5e-6 before the chord's end", {0, 0, 1}, 0, 0, 0, 10, {10 - 5e-6, 20}, 0, CONTACT_TOUCHES},
        {"a ray on the largest cylinder, a rounding inside",
         {0, 0, 1},
         justInside,
         0,
         0,
         10,
         {-10, 20},
         0,
         CONTACT_TOUCHES},
        {"a ray 0.001 inside the largest cylinder", {0, 0, 1}, 2.999, 0, 0, 10, {-10, 20}, 0, CONTACT_ENTERS},
        {"a ray in the plane the solid stands on", {0, 1, 0}, 0, 0, -3, 3, {-50, 50}, 0, CONTACT_TOUCHES},
        {"a ray 5e-6 above that plane", {0, 1, 0}, 0, 5e-6, -3, 3, {-50, 50}, 0, CONTACT_TOUCHES},
        {"a ray 0.001 above that plane", {0, 1, 0}, 0, 0.001, -3, 3, {-50, 50}, 0, CONTACT_ENTERS},
        {"a ray across the axis tangent to the cylinder",
         {0, 1, 0},
         justInside,
         1,
         -1e-7,
         1e-7,
         {-50, 50},
         0,
         CONTACT_TOUCHES},
        {"material only in a second interval", {0, 0, 1}, 0, 0, 0, 10, {-10, -5, 3, 4}, 0, CONTACT_ENTERS},
        {"an end 5e-10 beyond the chord, not widened", {0, 0, 1}, 0, 0, 0, 10, {10 + 5e-10, 20}, 0, CONTACT_NONE},
        {"the same widened by 1e-9", {0, 0, 1}, 0, 0, 0, 10, {10 + 5e-10, 20}, 1e-9, CONTACT_TOUCHES},
    };
    const double base[3] = {0, 0, 0};
    for (const ChordCase& c : cases) {
        const ContactSolid solid{base, c.axis, 0.0, 3.0};
        EXPECT_EQ(
            ClassifyChordContact(solid, c.c1, c.c2, c.t0, c.t1, c.material.data(), int(c.material.size()), c.widen),
            c.kind)
            << c.name;
    }
}

// A tilted axis: the plane the solid stands on crosses the ray, so only the stretch below height
// kContactDepth is a touch.
TEST(ChordContact, ATiltedSolidTouchesOnlyNearItsLowestPlane)
{
    const double base[3] = {0, 0, 0};
    const double s = 0.6, c = 0.8;  // axis (0, s, c): a ray along the third axis at cross (0, 0)
    const double axis[3] = {0, s, c};
    const ContactSolid solid{base, axis, 0.0, 3.0};
    // The ray meets height 0 at t = 0; material up to a height of 4e-6 (t = 5e-6) touches, 8e-4 enters.
    const double touching[2] = {-10, 5e-6};
    EXPECT_EQ(ClassifyChordContact(solid, 0, 0, 0, 3, touching, 2, 0.0), CONTACT_TOUCHES);
    const double entering[2] = {-10, 0.001};
    EXPECT_EQ(ClassifyChordContact(solid, 0, 0, 0, 3, entering, 2, 0.0), CONTACT_ENTERS);
}

}  // namespace
