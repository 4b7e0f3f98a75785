// The classification of a chord's contact with a ray's material: material that a chord of the tool
// reaches only within kContactDepth of the tool's surface (near a chord end, on the plane the tool stands
// on, on the cylinder it lies in) is touched; 0.001 deeper it is entered. Material a cut bounds is
// touched within the depth of the ridges the move pitch leaves.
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

// Material a cut bounds (its ends carry a line tag) may lie up to the cut depth inside the solid and
// only touch it: the ridges a cut leaves between its sub-steps. The work's own material (no tag), an
// interval that spans the core without an end in it, and anything deeper still enter.
TEST(ChordContact, ARidgeOfACutTouchesWithinTheCutDepth)
{
    struct TaggedCase {
        const char* name;
        double c1;
        std::vector<double> material;
        std::vector<int32_t> tags;
        int kind;
    };
    const double depth = CutRidgeDepth(3.0, 0.1);  // 8.4e-4 for a D6 tool at move pitch 0.1
    const std::vector<TaggedCase> cases = {
        {"a cut's end 4e-4 past the chord's start", 0, {-10, 4e-4}, {0, 7}, CONTACT_TOUCHES},
        {"a corner move's end (a negative tag)", 0, {-10, 4e-4}, {0, -7}, CONTACT_TOUCHES},
        {"the work's own end 4e-4 past it", 0, {-10, 4e-4}, {0, 0}, CONTACT_ENTERS},
        {"a cut's end 0.01 past it", 0, {-10, 0.01}, {0, 7}, CONTACT_ENTERS},
        {"a cut's end 4e-4 before the chord's end", 0, {10 - 4e-4, 20}, {7, 0}, CONTACT_TOUCHES},
        {"a sliver between two cuts", 0, {-10, 4e-4, 10 - 4e-4, 20}, {0, 7, 8, 0}, CONTACT_TOUCHES},
        {"a sliver of which one end is the work's", 0, {-10, 4e-4, 10 - 4e-4, 20}, {0, 7, 0, 0}, CONTACT_ENTERS},
        {"a ray 4e-4 inside the largest cylinder, spanning", 3.0 - 4e-4, {-10, 20}, {7, 7}, CONTACT_ENTERS},
    };
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    const ContactSolid solid{base, axis, 0.0, 3.0};
    for (const TaggedCase& c : cases) {
        const CutRidges ridges{nullptr, 0, c.tags.data(), depth, depth};
        EXPECT_EQ(ClassifyChordContact(solid, c.c1, 0, 0, 10, c.material.data(), int(c.material.size()), 0.0, &ridges),
                  c.kind)
            << c.name;
        // Without the tags every one of them enters.
        EXPECT_EQ(ClassifyChordContact(solid, c.c1, 0, 0, 10, c.material.data(), int(c.material.size()), 0.0),
                  CONTACT_ENTERS)
            << c.name;
    }
}

// A ray along the axis 4e-4 inside the solid's side, its material spanning the chord (a column the
// cut of the sub-steps left standing at the wall): a ridge when a ray beside it was opened by a cut
// across the chord; entered beside the work's own material, beside a ray the work's own lower face
// opens, and beside no material at all.
TEST(ChordContact, AColumnBesideTheSideIsARidgeBesideACutOpening)
{
    struct Beside {
        const char* name;
        std::vector<double> ends;  // of the ray beside it (node 3 of the 3 x 3 family)
        std::vector<int32_t> tags;
        int kind;
    };
    const std::vector<Beside> cases = {
        {"beside a ray a cut opened", {-10, -5}, {0, 7}, CONTACT_TOUCHES},
        {"beside the work's own material", {-10, 20}, {0, 0}, CONTACT_ENTERS},
        {"beside the work's own lower face", {-10, -5}, {0, 0}, CONTACT_ENTERS},
        {"beside no material", {}, {}, CONTACT_ENTERS},
        {"beside a ray a cut opened only below the chord", {-10, -5, -2, 20}, {0, 7, 7, 0}, CONTACT_ENTERS},
    };
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    const ContactSolid solid{base, axis, 0.0, 3.0};
    const double column[2] = {-10, 20};
    const int32_t columnTags[2] = {0, 0};
    for (const Beside& c : cases) {
        // A family of 3 x 3 rays of up to four ends, every one the work's own column but ray 3.
        const int capacity = 4;
        std::vector<int32_t> counts(9, 2);
        std::vector<double> ends(9 * capacity, 0.0);
        std::vector<int32_t> values(9 * capacity, 0);
        std::vector<uint8_t> attributes(9 * capacity, 0);
        for (int d = 0; d < 9; ++d) {
            if (d == 3) {
                counts[3] = int32_t(c.ends.size());
                for (size_t k = 0; k < c.ends.size(); ++k) {
                    ends[3 * capacity + k] = c.ends[k];
                    values[3 * capacity + k] = c.tags[k];
                }
            } else {
                ends[size_t(d * capacity)] = column[0];
                ends[size_t(d * capacity + 1)] = column[1];
            }
        }
        DexelDirectionBlock block = {};
        block.crossNodeCount1 = block.crossNodeCount2 = 3;
        block.capacity = capacity;
        block.counts = counts.data();
        block.ends = ends.data();
        block.values = values.data();
        block.attributes = attributes.data();
        // Ray 4 (the middle one) stands 4e-4 inside the side.
        const CutRidges ridges{&block, 4, columnTags, CutRidgeDepth(3.0, 0.1), kContactDepth};
        EXPECT_EQ(ClassifyChordContact(solid, 3.0 - 4e-4, 0, 0, 10, column, 2, 0.0, &ridges), c.kind) << c.name;
    }
}

// A flat bottom cuts a plane and leaves no ridges under it: there material a cut bounds touches only
// within kContactDepth, while the rest of the solid keeps the ridge depth.
TEST(ChordContact, NoRidgesUnderAFlatBottom)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    const ContactSolid solid{base, axis, 0.0, 3.0};
    const int32_t tags[2] = {0, 7};
    const CutRidges ridges{nullptr, 0, tags, CutRidgeDepth(3.0, 0.1), kContactDepth};
    const double floor[2] = {-10, 4e-4};  // 4e-4 above the bottom
    EXPECT_EQ(ClassifyChordContact(solid, 0, 0, 0, 10, floor, 2, 0.0, &ridges), CONTACT_ENTERS);
    const int32_t topTags[2] = {7, 0};
    const CutRidges top{nullptr, 0, topTags, CutRidgeDepth(3.0, 0.1), kContactDepth};
    const double above[2] = {10 - 4e-4, 20};  // 4e-4 below the chord's upper end
    EXPECT_EQ(ClassifyChordContact(solid, 0, 0, 0, 10, above, 2, 0.0, &top), CONTACT_TOUCHES);
}

TEST(ChordContact, TheCutDepthIsTwiceTheChordHeightOfOneSubStep)
{
    EXPECT_NEAR(CutRidgeDepth(3.0, 0.1), kContactDepth + 2.0 * (3.0 - std::sqrt(9.0 - 0.0025)), 1e-15);
    EXPECT_NEAR(CutRidgeDepth(5.0, 1.0), kContactDepth + 2.0 * (5.0 - std::sqrt(24.75)), 1e-15);
    EXPECT_EQ(CutRidgeDepth(3.0, 0.0), kContactDepth);  // moves in one step: no bound
    EXPECT_EQ(CutRidgeDepth(0.0, 0.1), kContactDepth);
    EXPECT_NEAR(CutRidgeDepth(3.0, 10.0), kContactDepth + 6.0, 1e-15);  // a pitch beyond the diameter
}

}  // namespace
