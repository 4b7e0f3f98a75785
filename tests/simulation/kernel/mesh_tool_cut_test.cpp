// The mesh-tool cut: the point classification, the crossing lists (growth past the slots, the
// cleaning rules), the rasterisation of one triangle, the subtraction of the lists inside the move's
// ranges, and whole cuts of a convex body checked point by point against the box minus the body.
#include "simulation/kernel/mesh_tool_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/tools/tool_body.h"
#include "machine_setup/tools/tool_profile.h"
#include "platform/ui/shell_services.h"
#include "tests/simulation/cut_test_support.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/work_state.h"

namespace {

// The values of a list (heap or slots), and its release.
std::vector<double> ListOf(int capacity, int32_t count, const double* slots)
{
    const double* values = slots;
    if (count > capacity) std::memcpy(&values, slots, sizeof values);
    return std::vector<double>(values, values + count);
}

void ReleaseList(int capacity, int32_t* count, double* slots)
{
    const int32_t empty = 0;
    ClipBoundaryLists(1, capacity, &empty, nullptr, count, slots);
    if (*count == 1) *count = 0;
}

TEST(MeshToolCut, PointsAreClassifiedAgainstTheTriangleInTheCrossPlane)
{
    // Triangle in the XY plane; the ray axis Z takes no part. Its edges 0-1 and 1-2 lie along the
    // axes, where the unit vectors to a point on them are exact.
    const double t[9] = {0, 4, 5, 0, 0, 7, 4, 0, 9};
    struct Case {
        double x, y;
        int expected;
    } cases[] = {
        {0, 4, 1}, {0, 0, 2},  {4, 0, 3},  // the vertices
        {0, 2, 4},                         // edge 0-1
        {2, 0, 5},                         // edge 1-2
        {1, 1, 7},                         // inside
        {3, 3, 0}, {-1, 1, 0}, {6, 0, 0},  // outside, also on an edge's line beyond the triangle
    };
    for (const Case& c : cases) {
        const double p[3] = {c.x, c.y, 123.0};
        EXPECT_EQ(ClassifyPointAgainstTriangle(t, p, 2, 0, 1), c.expected) << c.x << ", " << c.y;
    }
}

// The classification with every angle of the sum taken by acos; *summed tells whether the sum was
// needed (a point on or near an edge's line).
int ClassifyByAngleSum(const double triangle[9], const double point[3], int a1, int a2, bool* summed)
{
    *summed = false;
    const double p1 = point[a1], p2 = point[a2];
    for (int k = 0; k < 3; k++)
        if (triangle[3 * k + a1] == p1 && triangle[3 * k + a2] == p2) return k + 1;
    double d[3][2], squared[3];
    for (int k = 0; k < 3; k++) {
        d[k][0] = triangle[3 * k + a1] - p1;
        d[k][1] = triangle[3 * k + a2] - p2;
        squared[k] = d[k][0] * d[k][0] + d[k][1] * d[k][1];
    }
    const double s01 = d[0][0] * d[1][1] - d[0][1] * d[1][0];
    const double s12 = d[1][0] * d[2][1] - d[1][1] * d[2][0];
    const double s20 = d[2][0] * d[0][1] - d[2][1] * d[0][0];
    const double e = 1e-12;
    if (s01 * s01 > e * squared[0] * squared[1] && s12 * s12 > e * squared[1] * squared[2] &&
        s20 * s20 > e * squared[2] * squared[0])
        return (s01 > 0.0) == (s12 > 0.0) && (s12 > 0.0) == (s20 > 0.0) ? 7 : 0;
    *summed = true;
    double w[3][2];
    for (int k = 0; k < 3; k++) {
        const double length = std::sqrt(squared[k]);
        w[k][0] = d[k][0] / length;
        w[k][1] = d[k][1] / length;
    }
    const auto dot = [&w](int a, int b) { return std::clamp(w[a][0] * w[b][0] + w[a][1] * w[b][1], -1.0, 1.0); };
    const auto cross = [&w](int a, int b) { return w[a][0] * w[b][1] - w[a][1] * w[b][0]; };
    const double c01 = dot(0, 1), c12 = dot(1, 2), c20 = dot(2, 0);
    if (c01 == -1.0) return 4;
    if (c12 == -1.0) return 5;
    const double L = cross(0, 1);
    if (L == 0.0) return 0;
    double sum = std::acos(c01);
    sum += cross(1, 2) * L < 0.0 ? -std::acos(c12) : std::acos(c12);
    sum += cross(2, 0) * L < 0.0 ? -std::acos(c20) : std::acos(c20);
    return std::fabs(sum) > 6.0 ? 7 : 0;
}

TEST(MeshToolCut, TheClassificationAgreesWithTheAngleSumOnAndNearEdges)
{
    // The rough arc cosine keeps its bound over [-1, 1], ends included.
    double worst = 0.0;
    for (int k = 0; k <= 200000; k++) {
        const double c = -1.0 + k * 1e-5;
        worst = std::max(worst, std::fabs(RoughArcCosine(c) - std::acos(std::min(c, 1.0))));
    }
    EXPECT_LT(worst, 7e-5);
    EXPECT_TRUE(std::isnan(RoughArcCosine(std::nan(""))));
    // Triangles of a fan (spokes from a centre, rim edges), arbitrary ones, needles and specks;
    // points exactly on their edges' lines (inside the edge, beyond its ends), a hair off them, near
    // the vertices and on grid nodes at pitch 0.1, in every pair of cross axes.
    std::mt19937 random(4545);
    std::uniform_real_distribution<double> unit(0.0, 1.0), anywhere(-20.0, 20.0);
    std::uniform_int_distribution<int> kindOf(0, 5), pointKindOf(0, 5), spokes(0, 63), nodeOf(-60, 60);
    const double hair[] = {0.0, 1e-300, 1e-17, 1e-15, 1e-13, 1e-10, 1e-7, 1e-4};
    int summed = 0, disagreements = 0;
    for (int t = 0; t < 400000; t++) {
        const int r = t % 3, u = (r + 1) % 3, v = (r + 2) % 3;
        double tri[9];
        const int kind = kindOf(random);
        const double cu = 0.1 * nodeOf(random), cv = 0.1 * nodeOf(random);
        for (int k = 0; k < 3; k++) {
            double pu, pv;
            if (kind <= 1) {
                // A fan's facet: the centre and two rim points of 64 segments of radius 5.
                const int s = spokes(random) + (kind == 1 ? 32 : 0);
                const double a0 = 2.0 * M_PI * s / 64, a1 = 2.0 * M_PI * (s + 1) / 64;
                pu = cu + (k == 0 ? 0.0 : 5.0 * std::cos(k == 1 ? a1 : a0));
                pv = cv + (k == 0 ? 0.0 : 5.0 * std::sin(k == 1 ? a1 : a0));
            } else if (kind == 2) {
                pu = anywhere(random);
                pv = anywhere(random);
            } else if (kind == 3) {
                pu = cu + (k == 2 ? 1e-9 : 3.0 * k);
                pv = cv + (k == 2 ? 2.0 : 1e-12 * k);
            } else if (kind == 4) {
                pu = cu + 1e-7 * unit(random);
                pv = cv + 1e-7 * unit(random);
            } else {
                pu = 0.1 * nodeOf(random);
                pv = 0.1 * nodeOf(random);
            }
            tri[3 * k + u] = pu;
            tri[3 * k + v] = pv;
            tri[3 * k + r] = anywhere(random);
        }
        const int edge = t % 3, next = (edge + 1) % 3;
        double point[3] = {0.0, 0.0, 0.0};
        const int pointKind = pointKindOf(random);
        double f = unit(random);
        if (pointKind == 1) f = -f;
        if (pointKind == 2) f = 1.0 + f;
        if (pointKind == 3) f = std::ldexp(f, -40);
        for (const int a : {u, v}) point[a] = tri[3 * edge + a] + f * (tri[3 * next + a] - tri[3 * edge + a]);
        if (pointKind == 4) {
            point[u] = cu + 0.1 * nodeOf(random) / 12;
            point[v] = cv + 0.1 * nodeOf(random) / 12;
        }
        if (pointKind == 5) {
            point[u] = 0.1 * nodeOf(random);
            point[v] = 0.1 * nodeOf(random);
        }
        point[u] += hair[t % 8] * (unit(random) - 0.5);
        bool sum = false;
        const int expected = ClassifyByAngleSum(tri, point, u, v, &sum);
        summed += sum;
        const int got = ClassifyPointAgainstTriangle(tri, point, r, u, v);
        disagreements += got != expected;
        if (got != expected && disagreements < 10)
            ADD_FAILURE() << "triangle " << t << " kind " << kind << " point kind " << pointKind << ": " << got
                          << " for " << expected;
    }
    EXPECT_EQ(disagreements, 0);
    // Half the points went to the angle sum.
    EXPECT_GT(summed, 150000);
}

TEST(MeshToolCut, PointsOnAnAxisAlignedFirstEdgeAgreeWithTheAngleSum)
{
    // Edge 0-1 along either cross axis, at ordinary and extreme scales: points inside it (on it, 4),
    // beyond its ends, on its vertices and a hair off its line, each as the angle sum answers.
    for (const double scale : {1.0, 1e-150, 1e150, 37.3})
        for (int along = 0; along < 2; along++) {
            double tri[9] = {0.0};
            const double corners[3][2] = {{0.1, 0.2}, {4.3, 0.2}, {1.1, 3.0}};
            for (int k = 0; k < 3; k++) {
                tri[3 * k + (along == 0 ? 0 : 1)] = scale * corners[k][0];
                tri[3 * k + (along == 0 ? 1 : 0)] = scale * corners[k][1];
                tri[3 * k + 2] = 5.0 * k;
            }
            for (const double x : {-0.5, 0.1, 0.3, 2.2, 4.3, 4.4, 9.0})
                for (const double off : {0.0, 1e-16, -1e-9}) {
                    double point[3] = {0.0, 0.0, 7.0};
                    point[along == 0 ? 0 : 1] = scale * x;
                    point[along == 0 ? 1 : 0] = scale * (0.2 + off);
                    bool summed = false;
                    EXPECT_EQ(ClassifyPointAgainstTriangle(tri, point, 2, 0, 1),
                              ClassifyByAngleSum(tri, point, 0, 1, &summed))
                        << scale << " " << along << " " << x << " " << off;
                }
        }
}

TEST(MeshToolCut, ListsGrowPastTheirSlotsAndReturnWhenCleanedShort)
{
    double slots[8];
    int32_t count = 0;
    for (int k = 0; k < 8; k++) AppendCellCrossing(8, &count, slots, 10.0 - k);
    EXPECT_EQ(ListOf(8, count, slots), (std::vector<double>{10, 9, 8, 7, 6, 5, 4, 3}));
    AppendCellCrossing(8, &count, slots, 2.0);  // the ninth moves the list into a heap array
    EXPECT_EQ(ListOf(8, count, slots), (std::vector<double>{10, 9, 8, 7, 6, 5, 4, 3, 2}));
    ReleaseList(8, &count, slots);
    EXPECT_EQ(count, 0);

    // Seven values in a list of capacity 4: cleaned to three, they return to the slots.
    double small[4];
    count = 0;
    for (double v : {3.0, 1.0, 2.0, 2.0, 1.0, 3.0, 2.0}) AppendCellCrossing(4, &count, small, v);
    const int32_t workCount = 2;
    const double workEnds[4] = {0, 10, 0, 0};
    ClipBoundaryLists(1, 4, &workCount, workEnds, &count, small);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ListOf(4, count, small), (std::vector<double>{1, 2, 3}));
}

TEST(MeshToolCut, ListsAreSortedAndCleanedAgainstTheRay)
{
    // The work ray holds [0, 10].
    struct Case {
        std::vector<double> in, out;
    } cases[] = {
        {{5, 2}, {2, 5}},
        {{3, 3}, {}},                          // two equal values
        {{12, 15}, {}},                        // beyond the ray's last end
        {{-5, -2}, {}},                        // before its first end
        {{-5, -2, 11, 12}, {-5, -2, 11, 12}},  // reaches over the ray: kept
        {{6, 1, 1, 4}, {1, 4, 6}},             // an equal first pair loses one value
        {{1, 4, 6, 6}, {1, 4, 6}},             // an equal last pair too
        {{5, 2, 2, 2, 1}, {1, 2, 5}},          // an odd list has its repeats collapsed
        {{7}, {7}},                            // one value stays (and is never applied)
    };
    for (const Case& c : cases) {
        double slots[8];
        int32_t count = 0;
        for (double v : c.in) AppendCellCrossing(8, &count, slots, v);
        const int32_t workCount = 2;
        const double workEnds[8] = {0, 10};
        ClipBoundaryLists(1, 8, &workCount, workEnds, &count, slots);
        EXPECT_EQ(ListOf(8, count, slots), c.out) << c.in.size() << " values from " << c.in[0];
    }
    struct Repeat {
        std::vector<double> in, out;
    } repeats[] = {{{}, {}}, {{4}, {}}, {{1, 1, 1}, {}}, {{1, 1, 2, 3, 3}, {1, 2, 3}}};
    for (Repeat r : repeats) {
        int32_t count = int32_t(r.in.size());
        RemoveRepeatedCrossings(&count, r.in.data());
        EXPECT_EQ(std::vector<double>(r.in.begin(), r.in.begin() + count), r.out);
    }
}

TEST(MeshToolCut, ATriangleAddsItsCrossingsToTheRaysItCovers)
{
    // Z-rays on a 3 x 3 grid at 0, 1, 2; the triangle rises along X.
    const double coordinates[3] = {0, 1, 2};
    const double triangle[9] = {0, 0, 1, 2, 0, 3, 0, 2, 1};
    int32_t workCounts[9] = {2, 2, 2, 2, 2, 2, 0, 2, 2};  // ray (0, 2) holds no material
    int32_t listCounts[9] = {};
    double slots[9 * 4];
    double plane[4] = {0, 0, 0, 0};
    RasteriseTriangleIntoDexels(triangle, plane, 2, 0, 1, 0, 2, 0, 2, 3, coordinates, coordinates, 4, workCounts,
                                listCounts, slots);
    // Vertices (0, 0), (2, 0) take their own z; (1, 1) lies on edge 1-2, (0, 1) on edge 2-0.
    EXPECT_EQ(ListOf(4, listCounts[0], slots + 0), (std::vector<double>{1}));
    EXPECT_EQ(ListOf(4, listCounts[2], slots + 8), (std::vector<double>{3}));
    EXPECT_EQ(ListOf(4, listCounts[4], slots + 16), (std::vector<double>{2}));
    EXPECT_EQ(ListOf(4, listCounts[3], slots + 12), (std::vector<double>{1}));
    EXPECT_EQ(listCounts[6], 0);  // no material: no crossing, though the vertex lies there
    EXPECT_EQ(listCounts[8], 0);  // outside
    EXPECT_NE(plane[2], 0.0);     // the plane was computed for the next family

    // The same triangle holds the X direction: X-rays (columns Y, rows Z) pass along it.
    int32_t xCounts[9] = {};
    int32_t xWork[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2};
    double flat[9] = {0, 0, 1, 2, 0, 1, 0, 2, 1};
    double flatPlane[4] = {0, 0, 0, 0};
    RasteriseTriangleIntoDexels(flat, flatPlane, 0, 1, 2, 0, 2, 0, 2, 3, coordinates, coordinates, 4, xWork, xCounts,
                                slots);
    for (int32_t n : xCounts) EXPECT_EQ(n, 0);
}

// The rows' spans must give every ray exactly what classifying it on its own gives: the same rays,
// the same crossings, whether the triangle's edges and vertices fall between the rays or on them.
TEST(MeshToolCut, RowSpansCoverTheRaysThePointClassificationFinds)
{
    // A 41 x 41 grid at pitch 0.1 from 2.5 (coordinates not exact in binary), every family's axis order.
    const int n = 41;
    std::vector<double> coordinates(n);
    for (int i = 0; i < n; i++) coordinates[i] = 2.5 + 0.1 * i;
    std::vector<int32_t> workCounts(size_t(n) * n, 2);
    for (size_t g = 0; g < workCounts.size(); g += 7) workCounts[g] = 0;
    std::vector<int32_t> counts(size_t(n) * n, 0);
    std::vector<double> slots(size_t(n) * n * 8);
    std::mt19937 random(45);
    std::uniform_real_distribution<double> anywhere(2.3, 6.7), depth(-3.0, 3.0);
    std::uniform_int_distribution<int> node(0, n - 1), smallStep(-3, 3), triangleKind(0, 6);
    int onBoundary = 0, inside = 0;
    for (int t = 0; t < 6000; t++) {
        const int r = t % 3, u = (r + 1) % 3, v = (r + 2) % 3;
        // Vertices: anywhere; on rays; on rays a few nodes apart (edges along rows, columns and
        // diagonals through rays); halfway between rays; edges a hair off a row and a column; a speck
        // inside one cell; a sliver.
        double tri[9];
        const int kind = triangleKind(random);
        const int i0 = node(random), j0 = node(random);
        for (int k = 0; k < 3; k++) {
            double cu, cv;
            if (kind == 0) {
                cu = anywhere(random);
                cv = anywhere(random);
            } else if (kind == 1) {
                cu = coordinates[size_t(node(random))];
                cv = coordinates[size_t(node(random))];
            } else if (kind == 2) {
                cu = coordinates[size_t(std::clamp(i0 + smallStep(random), 0, n - 1))];
                cv = coordinates[size_t(std::clamp(j0 + smallStep(random), 0, n - 1))];
            } else if (kind == 3) {
                cu = coordinates[size_t(node(random))] + 0.05;
                cv = coordinates[size_t(node(random))] - 0.05;
            } else if (kind == 4) {
                cu = coordinates[size_t(i0)] + (k == 2 ? 1e-9 : 2.0 * k);
                cv = coordinates[size_t(j0)] + (k == 2 ? 1.0 : -1e-9 * k);
            } else if (kind == 5) {
                cu = coordinates[size_t(i0)] + 1e-7 * k;
                cv = coordinates[size_t(j0)] + 1e-7 * (k == 1);
            } else {
                cu = coordinates[size_t(i0)] + 0.5 * k + (k == 1 ? 1e-9 : 0.0);
                cv = coordinates[size_t(j0)] + 0.3 * k;
            }
            tri[3 * k + u] = cu;
            tri[3 * k + v] = cv;
            tri[3 * k + r] = depth(random);
        }
        double low[3], high[3];
        for (int a = 0; a < 3; a++) {
            low[a] = std::min({tri[a], tri[3 + a], tri[6 + a]});
            high[a] = std::max({tri[a], tri[3 + a], tri[6 + a]});
        }
        const auto nodeRange = [&coordinates, n](double lo, double hi, int range[2]) {
            range[0] = int(std::max(0.0, std::ceil((lo - 2.5) / 0.1)));
            range[1] = int(std::min(double(n - 1), std::trunc((hi - 2.5) / 0.1)));
            return range[0] <= range[1];
        };
        int columns[2], rows[2];
        if (!nodeRange(low[u], high[u], columns) || !nodeRange(low[v], high[v], rows)) continue;
        double plane[4] = {0, 0, 0, 0};
        RasteriseTriangleIntoDexels(tri, plane, r, u, v, columns[0], columns[1], rows[0], rows[1], n,
                                    coordinates.data(), coordinates.data(), 8, workCounts.data(), counts.data(),
                                    slots.data());
        for (int j = rows[0]; j <= rows[1]; j++)
            for (int i = columns[0]; i <= columns[1]; i++) {
                const size_t g = size_t(i) + size_t(j) * n;
                double point[3];
                point[u] = coordinates[size_t(i)];
                point[v] = coordinates[size_t(j)];
                point[r] = 0.0;
                const bool crossed = workCounts[g] >= 2 && plane[r] != 0.0;
                const int where = crossed ? ClassifyPointAgainstTriangle(tri, point, r, u, v) : 0;
                std::vector<double> expected;
                if (where >= 1 && where <= 3) expected.push_back(tri[3 * (where - 1) + r]);
                if (where > 3) expected.push_back(-(plane[u] * point[u] + plane[v] * point[v] + plane[3]) / plane[r]);
                onBoundary += where >= 1 && where <= 5;
                inside += where == 7;
                ASSERT_EQ(ListOf(8, counts[g], &slots[g * 8]), expected)
                    << "triangle " << t << " kind " << kind << " ray " << i << ", " << j;
                counts[g] = 0;
            }
        for (int32_t c : counts) ASSERT_EQ(c, 0) << "triangle " << t << " reached a ray outside its box";
    }
    // The set reached the rays on edges and vertices as well as plain insides.
    EXPECT_GT(onBoundary, 1000);
    EXPECT_GT(inside, 100000);
}

// A box work [0, 40] x [0, 40] x [0, 20] at pitch 0.5 and an octahedron tool body.
class MeshCutOnWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        const double lo[3] = {0, 0, 0}, hi[3] = {40, 40, 20};
        ASSERT_EQ(BuildBoxWork(&work, lo, hi, 0.5), 1);
        PrepareWorkForCutting(&work);
        g_WorkDestroyHook = ReleaseCuttingDataOfWork;  // as the program installs it at start-up
        ResetCutSettings();
        ToolRecord tool = MakeToolRecord(TOOL_STL, 12, 0, 30);
        ASSERT_EQ(MakeCuttingToolCurrent(1, &tool, nullptr, nullptr, 3), 1);
        MakeOctahedron(6.0);
        g_ToolBodyFacets = facets.data();
        g_ToolBodyFacetCount = int(facets.size() / 12);
        g_ToolBodyBox[0][0] = g_ToolBodyBox[0][1] = -6.0;
        g_ToolBodyBox[1][0] = g_ToolBodyBox[1][1] = 6.0;
        g_ToolLength = 0.0;
        g_ZTurnAngle = 0.0;
        g_MachineKind = MACHINE_NONE;
        g_RotaryCosSin[0] = g_RotaryCosSin[2] = 1.0;
        g_RotaryCosSin[1] = g_RotaryCosSin[3] = 0.0;
        g_WorkDefined = 1;
        g_WorkState = 0;
        g_CutCodeState = 1;
    }
    void TearDown() override
    {
        FreeMeshCutListArrays(&work);
        g_ToolBodyFacets = nullptr;
        g_ToolBodyFacetCount = 0;
        DestroyWorkModel(&work);
        g_WorkDestroyHook = nullptr;
    }

    // An octahedron |x| + |y| + |z - R| <= R: its lowest vertex is the tip.
    void MakeOctahedron(double R)
    {
        facets.clear();
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                for (int sz : {-1, 1}) {
                    const double a[3] = {sx * R, 0, R}, b[3] = {0, sy * R, R}, c[3] = {0, 0, R + sz * R};
                    facets.insert(facets.end(), {0, 0, 0});
                    for (const double* v : {a, b, c}) facets.insert(facets.end(), v, v + 3);
                }
        radius = R;
    }

    double Cut(const double tip[3])
    {
        for (int k = 0; k < 3; k++) g_MachinePosition.axis[k] = tip[k];
        const double up[3] = {0, 0, 1};
        return CutOnce(&work, tip, up);
    }

    // Samples every ray of the three families and counts where the ray's material disagrees with
    // the box minus the octahedrons at the given tips. Rays whose chord through a body is shorter
    // than the pitch are left out: the interval subtraction trims such slivers to a cell's end.
    int CountMismatches(const std::vector<std::array<double, 3>>& tips, long* samples)
    {
        const DexelFamily* families[3] = {&work.familyX, &work.familyY, &work.familyZ};
        const double* coordinates[3] = {work.coordinatesX, work.coordinatesY, work.coordinatesZ};
        const int nodes[3] = {work.nodeCountX, work.nodeCountY, work.nodeCountZ};
        const double top[3] = {40, 40, 20};
        int mismatches = 0;
        for (int r = 0; r < 3; r++) {
            const int u = (r + 1) % 3, v = (r + 2) % 3;
            for (int j = 0; j < nodes[v]; j++)
                for (int i = 0; i < nodes[u]; i++) {
                    double p[3];
                    p[u] = coordinates[u][i];
                    p[v] = coordinates[v][j];
                    bool sliver = false;
                    for (const auto& tip : tips) {
                        const double chord = 2 * (radius - std::fabs(p[u] - tip[u] - (u == 2 ? radius : 0)) -
                                                  std::fabs(p[v] - tip[v] - (v == 2 ? radius : 0)));
                        if (chord > 0 && chord < work.pitch) sliver = true;
                    }
                    if (sliver) continue;
                    const std::vector<double> ends = RayEnds(*families[r], i + j * nodes[u]);
                    for (double t = 0.013; t < top[r]; t += 0.097) {
                        p[r] = t;
                        bool inBody = false, nearSurface = false;
                        for (const auto& tip : tips) {
                            const double l1 =
                                std::fabs(p[0] - tip[0]) + std::fabs(p[1] - tip[1]) + std::fabs(p[2] - tip[2] - radius);
                            if (std::fabs(l1 - radius) < 1e-6) nearSurface = true;
                            if (l1 < radius) inBody = true;
                        }
                        if (nearSurface) continue;
                        bool material = false;
                        for (size_t k = 0; k + 1 < ends.size(); k += 2)
                            if (ends[k] <= t && t <= ends[k + 1]) material = true;
                        ++*samples;
                        if (material == inBody) mismatches++;
                    }
                }
        }
        return mismatches;
    }

    WorkModel work{};
    std::vector<double> facets;
    double radius = 0;
};

TEST_F(MeshCutOnWork, TheBodyIsRemovedFromEveryFamilyAndOnlyOnce)
{
    const double tip[3] = {20.13, 19.87, 16.21};
    const double removed = Cut(tip);
    EXPECT_EQ(g_CutInMove, 1);
    // The part of the octahedron below the work's top (z 20): its lower pyramid up to 3.79 above
    // the tip, whose section at height s is a square of area 2 s^2.
    const double h = 20 - tip[2], expected = 2 * h * h * h / 3;
    EXPECT_NEAR(g_SweepStateZ.removedVolume, expected, 0.03 * expected);
    (void)removed;
    long samples = 0;
    EXPECT_EQ(CountMismatches({{tip[0], tip[1], tip[2]}}, &samples), 0);
    EXPECT_GT(samples, 100000);
    for (int f = 0; f < 3; f++)
        for (int d = 0; d < (f == 2   ? work.familyZ.rayCount
                             : f == 0 ? work.familyX.rayCount
                                      : work.familyY.rayCount);
             d++)
            ASSERT_EQ(g_MeshCutCounts[f][d], 0) << "a crossing survived the cut";
    // The same position again: nothing left to remove.
    g_CutInMove = 0;
    Cut(tip);
    EXPECT_EQ(g_SweepStateX.removedVolume + g_SweepStateY.removedVolume + g_SweepStateZ.removedVolume, 0.0);
    EXPECT_EQ(g_CutInMove, 0);
}

TEST_F(MeshCutOnWork, SeveralBodiesLeaveRaysWithManyEnds)
{
    // Overlapping and separate positions: X-rays through all of them hold several gaps.
    std::vector<std::array<double, 3>> tips;
    for (int k = 0; k < 5; k++) tips.push_back({5.13 + 7.1 * k, 20.37, 10.29 + 0.4 * k});
    for (const auto& tip : tips) Cut(tip.data());
    long samples = 0;
    EXPECT_EQ(CountMismatches(tips, &samples), 0);
    EXPECT_GT(samples, 100000);
}

TEST_F(MeshCutOnWork, ListsAreAppliedOnlyInsideTheMoveRangesAndThreeValuesAreOneStretch)
{
    ASSERT_EQ(AllocateMeshCutLists(&work), 1);
    DexelSweepState& z = g_SweepStateZ;
    g_DexelDirectionZ.sweep = &z;
    z.rangeLow1 = 10;  // the Z-rays at nodes (10..12, 10)
    z.rangeHigh1 = 12;
    z.rangeLow2 = z.rangeHigh2 = 10;
    z.removedVolume = 0;
    z.removedEndCount = 0;
    const int nx = work.nodeCountX;
    const int inside = 10 + 10 * nx, outside = 11 + 11 * nx, threePairs = 12 + 10 * nx;
    auto fill = [&](int ray, std::initializer_list<double> values) {
        const int c = work.familyZ.capacity;
        for (double v : values) AppendCellCrossing(c, &g_MeshCutCounts[2][ray], g_MeshCutSlots[2] + ray * c, v);
    };
    fill(inside, {5, 8, 12});
    fill(outside, {5, 8});
    // Three stretches: the ray outgrows its slots on the way.
    fill(threePairs, {2, 3, 5, 6, 8, 9});
    ApplyMeshCutLists(&g_DexelDirectionZ, g_MeshCutCounts[2], g_MeshCutSlots[2]);
    EXPECT_EQ(RayEnds(work.familyZ, inside), (std::vector<double>{0, 5, 12, 20}));
    EXPECT_EQ(RayEnds(work.familyZ, outside), (std::vector<double>{0, 20}));
    EXPECT_EQ(RayEnds(work.familyZ, threePairs), (std::vector<double>{0, 2, 3, 5, 6, 8, 9, 20}));
    EXPECT_DOUBLE_EQ(z.removedVolume, 10 * 0.25);
    EXPECT_EQ(z.removedEndCount, 8);
    FreeMeshCutLists(&work);
    EXPECT_EQ(g_MeshCutCounts[2][inside], 0);
}

TEST_F(MeshCutOnWork, ListsFollowTheWorkTheyCut)
{
    // Lists made for another grid are made anew before the cut; without a body, a work or with the
    // work disabled nothing is cut.
    WorkModel other{};
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
    ASSERT_EQ(BuildBoxWork(&other, lo, hi, 1.0), 1);
    ASSERT_EQ(AllocateMeshCutLists(&other), 1);
    DestroyWorkModel(&other);
    const double tip[3] = {20.13, 19.87, 16.21};
    g_WorkState = 1;
    Cut(tip);
    g_WorkState = 0;
    g_ToolBodyFacetCount = 0;
    Cut(tip);
    EXPECT_EQ(RayEnds(work.familyZ, 40 + 40 * work.nodeCountX), (std::vector<double>{0, 20}));
    g_ToolBodyFacetCount = int(facets.size() / 12);
    Cut(tip);
    EXPECT_EQ(g_MeshCutListsAllocated, 1);
    const std::vector<double> ends = RayEnds(work.familyZ, 40 + 40 * work.nodeCountX);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[1], tip[2] + 0.13 + 0.13, 1e-9);  // under the body's slope at (20, 20)
    // The lists go with the work they were made for.
    DestroyWorkModel(&work);
    EXPECT_EQ(g_MeshCutListsAllocated, 0);
    const double lo2[3] = {0, 0, 0}, hi2[3] = {40, 40, 20};
    ASSERT_EQ(BuildBoxWork(&work, lo2, hi2, 0.5), 1);
}

TEST_F(MeshCutOnWork, ABoxBodyPlungedAlongZRemovesExactlyItsFootprintsChords)
{
    // A box 4.5 x 4.5 x 10 with its lower face at the tip, lowered in three steps.
    facets.clear();
    const double x[2] = {-2.25, 2.25}, y[2] = {-2.25, 2.25}, z[2] = {0, 10};
    auto P = [&](int i, int j, int k) { return std::array<double, 3>{x[i], y[j], z[k]}; };
    auto quad = [&](std::array<double, 3> a, std::array<double, 3> b, std::array<double, 3> c,
                    std::array<double, 3> d) {
        for (const auto& t :
             {std::array<std::array<double, 3>, 3>{a, b, c}, std::array<std::array<double, 3>, 3>{a, c, d}}) {
            facets.insert(facets.end(), {0, 0, 0});
            for (const auto& v : t) facets.insert(facets.end(), v.begin(), v.end());
        }
    };
    quad(P(0, 0, 0), P(0, 1, 0), P(1, 1, 0), P(1, 0, 0));
    quad(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1));
    quad(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1));
    quad(P(0, 1, 0), P(0, 1, 1), P(1, 1, 1), P(1, 1, 0));
    quad(P(0, 0, 0), P(0, 0, 1), P(0, 1, 1), P(0, 1, 0));
    quad(P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1));
    g_ToolBodyFacets = facets.data();
    g_ToolBodyFacetCount = int(facets.size() / 12);
    g_ToolBodyBox[0][0] = g_ToolBodyBox[0][1] = -2.25;
    g_ToolBodyBox[1][0] = g_ToolBodyBox[1][1] = 2.25;
    for (double depth : {18.3, 16.1, 14.6}) {
        const double tip[3] = {20.1, 19.9, depth};
        Cut(tip);
    }
    // Z-rays: those whose node lies inside the footprint [17.85, 22.35] x [17.65, 22.15] end at 14.6.
    for (int j = 0; j < work.nodeCountY; j++)
        for (int i = 0; i < work.nodeCountX; i++) {
            const double cx = work.coordinatesX[i], cy = work.coordinatesY[j];
            const bool inside = cx > 17.85 && cx < 22.35 && cy > 17.65 && cy < 22.15;
            const std::vector<double> expected = inside ? std::vector<double>{0, 14.6} : std::vector<double>{0, 20};
            ASSERT_EQ(RayEnds(work.familyZ, i + j * work.nodeCountX), expected) << cx << ", " << cy;
        }
    // X-rays through the footprint above the lowest face lose exactly the box's chord.
    for (int k = 0; k < work.nodeCountZ; k++)
        for (int j = 0; j < work.nodeCountY; j++) {
            const double cy = work.coordinatesY[j], cz = work.coordinatesZ[k];
            const bool inside = cy > 17.65 && cy < 22.15 && cz > 14.6;
            const std::vector<double> expected =
                inside ? std::vector<double>{0, 17.85, 22.35, 40} : std::vector<double>{0, 40};
            ASSERT_EQ(RayEnds(work.familyX, j + k * work.nodeCountY), expected) << cy << ", " << cz;
        }
}

TEST_F(MeshCutOnWork, AFacetedCylinderRemovesNoMoreThanTheFlatToolItStandsFor)
{
    // Flat D10 and the 64-segment cylinder inscribed in it, along the same row of positions.
    std::vector<std::array<double, 3>> tips;
    for (double x = 12.3; x < 27.8; x += 0.5) tips.push_back({x, 20.13, 16.21});
    WorkModel flat{};
    const double lo[3] = {0, 0, 0}, hi[3] = {40, 40, 20};
    ASSERT_EQ(BuildBoxWork(&flat, lo, hi, 0.5), 1);
    PrepareWorkForCutting(&flat);
    ToolRecord tool = MakeToolRecord(TOOL_FLAT, 10, 0, 30);
    ASSERT_EQ(MakeCuttingToolCurrent(1, &tool, nullptr, nullptr, 3), 1);
    const double up[3] = {0, 0, 1};
    for (const auto& tip : tips) CutOnce(&flat, tip.data(), up);

    PrepareWorkForCutting(&work);
    ToolRecord mesh = MakeToolRecord(TOOL_STL, 10, 0, 30);
    ASSERT_EQ(MakeCuttingToolCurrent(1, &mesh, nullptr, nullptr, 3), 1);
    const int segments = 64;
    const double r = 5.0, pi = 3.14159265358979323846;
    facets.clear();
    for (int k = 0; k < segments; k++) {
        const double a0 = 2 * pi * k / segments, a1 = 2 * pi * (k + 1) / segments;
        const double p[4][3] = {{r * std::cos(a0), r * std::sin(a0), 0},
                                {r * std::cos(a1), r * std::sin(a1), 0},
                                {r * std::cos(a1), r * std::sin(a1), 30},
                                {r * std::cos(a0), r * std::sin(a0), 30}};
        const double bottom[3] = {0, 0, 0}, top[3] = {0, 0, 30};
        const double* tris[4][3] = {{p[0], p[1], p[2]}, {p[0], p[2], p[3]}, {bottom, p[1], p[0]}, {top, p[3], p[2]}};
        for (auto& t : tris) {
            facets.insert(facets.end(), {0, 0, 0});
            for (const double* v : t) facets.insert(facets.end(), v, v + 3);
        }
    }
    g_ToolBodyFacets = facets.data();
    g_ToolBodyFacetCount = int(facets.size() / 12);
    g_ToolBodyBox[0][0] = g_ToolBodyBox[0][1] = -5.0;
    g_ToolBodyBox[1][0] = g_ToolBodyBox[1][1] = 5.0;
    for (const auto& tip : tips) Cut(tip.data());

    // Every end the flat tool left bounds material the mesh left too.
    const DexelFamily* meshFamilies[3] = {&work.familyX, &work.familyY, &work.familyZ};
    const DexelFamily* flatFamilies[3] = {&flat.familyX, &flat.familyY, &flat.familyZ};
    int flatOnly = 0;
    for (int f = 0; f < 3; f++)
        for (int d = 0; d < meshFamilies[f]->rayCount; d++) {
            const std::vector<double> a = RayEnds(*flatFamilies[f], d), b = RayEnds(*meshFamilies[f], d);
            for (size_t k = 0; k + 1 < a.size(); k += 2)
                for (double t = a[k] + 1e-6; t < a[k + 1]; t += 0.05) {
                    bool kept = false;
                    for (size_t q = 0; q + 1 < b.size(); q += 2)
                        if (b[q] <= t && t <= b[q + 1]) kept = true;
                    if (!kept) flatOnly++;
                }
        }
    EXPECT_EQ(flatOnly, 0);
    const double flatVolume = FamilyVolume(flat, flat.familyZ, flat.nodeCountX, flat.nodeCountY);
    const double meshVolume = FamilyVolume(work, work.familyZ, work.nodeCountX, work.nodeCountY);
    // The polygon's area falls short of the disc's by the segments' deficit, over the cut's depth.
    const double deficit = pi * r * r - 0.5 * segments * r * r * std::sin(2 * pi / segments);
    EXPECT_GE(meshVolume, flatVolume);
    EXPECT_LE(meshVolume - flatVolume, deficit * (20 - 16.21) + 1e-9) << flatVolume << " " << meshVolume;
    DestroyWorkModel(&flat);
}

}  // namespace
