// Collision geometry and the broad phase: exact pair tests at the touching boundary, casts against
// analytic answers, the query filters, and the tree checked against brute force.
#include "engine/collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace engine {
namespace {

// Reach of a box with half extents of 1 once it is turned 45°: its edge then points along the
// axis, at sqrt(1 + 1) from the centre.
constexpr float kSqrt2 = 1.41421356f;
constexpr float kGap = 2e-3f;  // "just apart": far above the touching tolerance
// Layer mask with all 32 bits set, so no layer is filtered out.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Normalises the axis, so callers may pass one of any length, such as {1, 0, 0.3}, but not zero.
glm::quat Rot(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

// A square of two triangles in the xz plane, y = 0, spanning [-half, half].
std::shared_ptr<const TriangleMesh> Quad(float half) {
    // The triangles share the diagonal from corner 0 to corner 2, where x equals z. Their winding
    // gives a geometric normal of -y, so a test that expects +y from a hit above relies on the
    // normal being turned towards the caster.
    return std::make_shared<TriangleMesh>(
        std::vector<glm::vec3>{{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}},
        std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
}

ShapeMesh QuadAt(glm::mat4 toWorld, float half = 1.f) { return ShapeMesh{Quad(half), toWorld}; }

glm::mat4 Translate(glm::vec3 t) {
    glm::mat4 m(1.f);
    // glm matrices are column-major, so the fourth column holds the translation.
    m[3] = glm::vec4(t, 1.f);
    return m;
}

struct PairCase {
    std::string name;
    Shape a, b;
    bool overlap;
};

TEST(CollisionShapes, PairsMeetWhenTouchingAndNotWhenJustApart) {
    // A sphere centred at corner + diag * 0.5 with radius 0.5 touches the box at that corner
    // alone.
    const glm::vec3 diag = glm::normalize(glm::vec3(1.f));
    // Box A turned 45° about z shows a top edge along z; box B turned 45° about x shows a bottom
    // edge along x. Only the edge-cross-edge axis (y) separates them.
    const ShapeBox edgeA{{0, 0, 0}, {1, 1, 1}, Rot(45, {0, 0, 1})};
    // A's top edge lies at y = sqrt(2) and B's bottom edge at y - sqrt(2), so they meet when y is
    // 2 * sqrt(2), about 2.83.
    auto edgeB = [](float y) { return ShapeBox{{0, y, 0}, {1, 1, 1}, Rot(45, {1, 0, 0})}; };
    // A slanted triangle whose first edge runs in the plane x + y = level.
    auto slanted = [](float level) {
        // Unshifted, the first edge's ends satisfy x + y = 2.1. Taking 1.05 off both coordinates
        // and adding half the level to each gives x + y = level. The unit box's edge at (1, 1) has
        // x + y = 2, so level 2.0 touches it, with the middle of the triangle's edge at (1, 1, 0),
        // while 2.1 clears it by 0.1 / sqrt(2), about 0.07.
        const glm::vec3 shift(level / 2 - 1.05f, level / 2 - 1.05f, 0);
        return ShapeMesh{std::make_shared<TriangleMesh>(
                             std::vector<glm::vec3>{glm::vec3(3, -0.9f, -1) + shift, glm::vec3(-0.9f, 3, 1) + shift, glm::vec3(5, 5, 0) + shift},
                             std::vector<uint32_t>{0, 1, 2}),
                         glm::mat4(1.f)};
    };
    // A tilted box hanging a corner over the middle of a wide quad: only the quad's normal
    // separates. The whole scene is turned so the quad's bounds are not flat.
    const glm::quat scene = Rot(25, {1, 0, 0.3f});
    auto tilted = [&](float gap) {
        // Built at the origin first, because the next step reads the lowest point of its bounds
        // relative to the centre.
        ShapeBox b{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, Rot(40, {0, 0, 1}) * Rot(30, {1, 0, 0})};
        // Lifting the centre by -min.y puts the lowest corner at y = 0, and the gap is added to
        // that.
        b.center = {2, -ShapeBounds(b).min.y + gap, -2};  // over one triangle, clear of the diagonal
        // Turns position and orientation by the same rotation that the table gives the quad, so
        // the gap between them is unchanged.
        return ShapeBox{scene * b.center, b.halfExtents, scene * b.rotation};
    };
    // Scaling one axis only means a sphere would become an ellipsoid in the mesh's own space, so a
    // test that ignores the scale gets the rim at x = 3 wrong. The translation sits in another
    // column and is not scaled.
    glm::mat4 stretched = Translate({0, 1, 0});
    stretched[0] *= 3.f;  // the quad spans x in [-3, 3]
    // Most pairs come as a touching case and the same layout moved slightly apart. In the
    // sphere-box corner apart case, the centre is 0.4 past the corner on each axis, so 0.69 away,
    // beyond the radius of 0.5, although the sphere's bounds start at 0.9 and overlap the box's.
    // The two quads of the last case do cross along the x axis; false is expected because a mesh
    // pair is never reported as an overlap.
    const std::vector<PairCase> cases = {
        {"sphere-sphere touching", ShapeSphere{{0, 0, 0}, 1}, ShapeSphere{{2, 0, 0}, 1}, true},
        {"sphere-sphere apart", ShapeSphere{{0, 0, 0}, 1}, ShapeSphere{{2 + kGap, 0, 0}, 1}, false},
        {"sphere-box face touching", ShapeSphere{{1.0f, 0, 0}, 0.5f}, ShapeBox{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, true},
        {"sphere-box face apart", ShapeSphere{{1.0f + kGap, 0, 0}, 0.5f}, ShapeBox{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, false},
        {"sphere-box corner touching", ShapeSphere{glm::vec3(1) + diag * 0.5f, 0.5f}, ShapeBox{{0, 0, 0}, {1, 1, 1}}, true},
        // Inside the box's bounds diagonally but clear of the corner.
        {"sphere-box corner apart", ShapeSphere{glm::vec3(1.4f), 0.5f}, ShapeBox{{0, 0, 0}, {1, 1, 1}}, false},
        {"sphere-rotated box touching", ShapeSphere{{kSqrt2 + 0.5f, 0, 0}, 0.5f}, ShapeBox{{0, 0, 0}, {1, 1, 1}, Rot(45, {0, 1, 0})}, true},
        {"sphere-rotated box apart", ShapeSphere{{kSqrt2 + 0.5f + kGap, 0, 0}, 0.5f}, ShapeBox{{0, 0, 0}, {1, 1, 1}, Rot(45, {0, 1, 0})}, false},
        {"box-box face touching", ShapeBox{{0, 0, 0}, {1, 1, 1}}, ShapeBox{{2, 0.5f, 0}, {1, 1, 1}}, true},
        {"box-box face apart", ShapeBox{{0, 0, 0}, {1, 1, 1}}, ShapeBox{{2 + kGap, 0.5f, 0}, {1, 1, 1}}, false},
        {"box-rotated box corner touching", ShapeBox{{0, 0, 0}, {1, 1, 1}}, ShapeBox{{1 + kSqrt2, 0, 0}, {1, 1, 1}, Rot(45, {0, 1, 0})}, true},
        {"box-rotated box corner apart", ShapeBox{{0, 0, 0}, {1, 1, 1}}, ShapeBox{{1 + kSqrt2 + kGap, 0, 0}, {1, 1, 1}, Rot(45, {0, 1, 0})}, false},
        {"box-box edge on edge touching", edgeA, edgeB(2 * kSqrt2), true},
        {"box-box edge on edge apart", edgeA, edgeB(2 * kSqrt2 + 0.01f), false},
        {"sphere-mesh face touching", ShapeSphere{{0.2f, 0.5f, 0.3f}, 0.5f}, QuadAt(glm::mat4(1.f)), true},
        {"sphere-mesh face apart", ShapeSphere{{0.2f, 0.5f + kGap, 0.3f}, 0.5f}, QuadAt(glm::mat4(1.f)), false},
        {"sphere-mesh scaled edge touching", ShapeSphere{{3.5f, 1, 0}, 0.5f}, QuadAt(stretched), true},
        {"sphere-mesh scaled edge apart", ShapeSphere{{3.5f + kGap, 1, 0}, 0.5f}, QuadAt(stretched), false},
        {"box-mesh face touching", ShapeBox{{0.3f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}, QuadAt(glm::mat4(1.f)), true},
        {"box-mesh face apart", ShapeBox{{0.3f, 0.5f + kGap, 0}, {0.5f, 0.5f, 0.5f}}, QuadAt(glm::mat4(1.f)), false},
        {"rotated box-mesh edge touching", ShapeBox{{0, 0.5f * kSqrt2, 0}, {0.5f, 0.5f, 0.5f}, Rot(45, {0, 0, 1})}, QuadAt(glm::mat4(1.f)), true},
        {"rotated box-mesh edge apart", ShapeBox{{0, 0.5f * kSqrt2 + kGap, 0}, {0.5f, 0.5f, 0.5f}, Rot(45, {0, 0, 1})}, QuadAt(glm::mat4(1.f)), false},
        // A box standing through the quad's edge with no vertex inside the other.
        {"box-mesh crossing the rim", ShapeBox{{1.2f, 0, 0}, {0.3f, 2, 0.3f}}, QuadAt(glm::mat4(1.f)), true},
        {"box beside the mesh rim", ShapeBox{{1.3f + kGap, 0, 0}, {0.3f, 2, 0.3f}}, QuadAt(glm::mat4(1.f)), false},
        {"tilted box-mesh corner touching", tilted(0), QuadAt(glm::mat4_cast(scene), 5), true},
        {"tilted box-mesh corner apart", tilted(kGap), QuadAt(glm::mat4_cast(scene), 5), false},
        // Only the cross axis of the box's z edge and the triangle's first edge separates these.
        {"box-mesh edge on edge touching", ShapeBox{{0, 0, 0}, {1, 1, 1}}, slanted(2.0f), true},
        {"box-mesh edge on edge apart", ShapeBox{{0, 0, 0}, {1, 1, 1}}, slanted(2.1f), false},
        {"mesh-mesh never meets", QuadAt(glm::mat4(1.f)), QuadAt(glm::mat4_cast(Rot(90, {1, 0, 0}))), false},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on which shape comes first, so each pair also runs through
        // the swapped combination of types.
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.name << " (reversed)";
    }
}

// One cast and its analytic answer. Only the z component of the normal is listed; the loop checks
// separately that the normal has unit length.
struct CastCase {
    std::string name;
    Shape target;
    glm::vec3 origin, dir;
    float radius;  // 0: ray cast
    float distance, normalZ;  // expected; distance < 0 means a miss
};

TEST(CollisionShapes, CastsMatchAnalyticDistancesAndNormals) {
    const ShapeBox unitBox{{0, 0, 0}, {1, 1, 1}};
    // Its edge faces the ray at z = -sqrt(2). The ray may report either adjoining face, but both
    // normals have z = -sqrt(2) / 2, so the expected value holds for both.
    const ShapeBox turned{{0, 0, 0}, {1, 1, 1}, Rot(45, {0, 1, 0})};
    // The rotation applies first and stands the quad upright, then the translation moves it to z =
    // 2. In the other order the offset would be rotated too.
    const ShapeMesh wall = QuadAt(Translate({0, 0, 2}) * glm::mat4_cast(Rot(90, {1, 0, 0})));  // plane z = 2
    // Worked example, sweep box edge: the path runs 0.3 beside the box, so a sphere of radius 0.5
    // touches the edge when its centre is sqrt(0.25 - 0.09) = 0.4 in front of z = -1. From z = -5
    // that is 3.6 of travel, and the normal's z is -0.4 / 0.5 = -0.8. In the corner case both x
    // and y are 0.3 off, which leaves sqrt(0.25 - 0.18). In the corner approach case, the centre
    // arrives at (1.3, 1.4, 0.5), which is 0.3 and 0.4 from the edge. Rays that start inside a
    // solid expect a miss.
    const std::vector<CastCase> cases = {
        {"ray box face", unitBox, {0.3f, 0.2f, -5}, {0, 0, 1}, 0, 4, -1},
        {"ray box from behind", unitBox, {0, 0, 5}, {0, 0, -1}, 0, 4, 1},
        {"ray misses box", unitBox, {1 + kGap, 0, -5}, {0, 0, 1}, 0, -1, 0},
        {"ray starting inside box", unitBox, {0, 0, 0}, {0, 0, 1}, 0, -1, 0},
        {"ray turned box corner", turned, {0, 0, -5}, {0, 0, 1}, 0, 5 - kSqrt2, -kSqrt2 / 2},
        {"ray sphere", ShapeSphere{{0, 0, 3}, 1}, {0, 0, -2}, {0, 0, 1}, 0, 4, -1},
        {"ray starting inside sphere", ShapeSphere{{0, 0, 0}, 1}, {0, 0, 0}, {0, 0, 1}, 0, -1, 0},
        {"ray mesh front face", wall, {0.5f, 0.5f, -3}, {0, 0, 1}, 0, 5, -1},
        {"ray mesh back face", wall, {0.5f, 0.5f, 6}, {0, 0, -1}, 0, 4, 1},
        {"ray past mesh rim", wall, {1 + kGap, 0, -3}, {0, 0, 1}, 0, -1, 0},
        {"sweep box face", unitBox, {0, 0, -5}, {0, 0, 1}, 0.5f, 3.5f, -1},
        {"sweep box edge", unitBox, {1.3f, 0, -5}, {0, 0, 1}, 0.5f, 3.6f, -0.8f},
        {"sweep box corner", unitBox, {1.3f, 1.3f, -5}, {0, 0, 1}, 0.5f, 5 - 1 - std::sqrt(0.07f), -std::sqrt(0.07f) / 0.5f},
        // Enters the grown box beside a corner but first meets the middle of the edge along z.
        {"sweep box edge from a corner approach", unitBox, {1.8f, 1.4f, 5.5f}, glm::normalize(glm::vec3(-0.1f, 0, -1)), 0.5f,
         5 * std::sqrt(1.01f), 0},
        {"sweep past box edge", unitBox, {1.5f + kGap, 0, -5}, {0, 0, 1}, 0.5f, -1, 0},
        {"sweep sphere", ShapeSphere{{0, 0, 3}, 1}, {0, 0, -2}, {0, 0, 1}, 0.5f, 3.5f, -1},
        {"sweep mesh face", wall, {0.2f, 0.2f, -3}, {0, 0, 1}, 0.5f, 4.5f, -1},
        {"sweep mesh rim", wall, {1.3f, 0, -3}, {0, 0, 1}, 0.5f, 5 - 0.4f, -0.8f},
    };
    for (const CastCase& c : cases) {
        // A radius of 0 selects the ray functions, so one table serves both kinds of cast.
        auto hit = c.radius > 0 ? SphereCastShape(c.target, c.origin, c.radius, c.dir, 100)
                                : RaycastShape(c.target, c.origin, c.dir, 100);
        if (c.distance < 0) {
            EXPECT_FALSE(hit) << c.name;
            continue;
        }
        // The assert ends the test on a miss, since the lines below dereference the hit.
        ASSERT_TRUE(hit) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(hit->normal.z, c.normalZ, 1e-3f) << c.name;
        EXPECT_NEAR(glm::length(hit->normal), 1.f, 1e-4f) << c.name;
        // The hit point lies on the target's surface.
        EXPECT_NEAR(glm::distance(ShapeClosestPoint(c.target, hit->point), hit->point), 0.f, 1e-3f) << c.name;
        // Repeats the cast with its range cut 0.001 short of the expected distance, which must
        // then find nothing: the maximum distance is a real limit.
        EXPECT_FALSE(c.radius > 0 ? SphereCastShape(c.target, c.origin, c.radius, c.dir, c.distance - 1e-3f)
                                  : RaycastShape(c.target, c.origin, c.dir, c.distance - 1e-3f))
            << c.name << " found before the hit";
    }
}

// The sweep of a 45°-turned box along its face normal: distance to the face minus the radius.
TEST(CollisionShapes, SweepAlongTurnedBoxNormalMatchesFaceDistance) {
    const ShapeBox turned{{0, 0, 0}, {1, 2, 1}, Rot(45, {0, 1, 0})};
    // World direction of the box's local -z face normal. The half extent along z is 1, so the face
    // lies 1 from the centre.
    const glm::vec3 n = turned.rotation * glm::vec3(0, 0, -1);
    // Starts 6 out along the normal and 0.5 up. The box reaches 2 along y, so contact stays inside
    // the face and away from its edges.
    auto hit = SphereCastShape(turned, n * 6.f + glm::vec3(0, 0.5f, 0), 0.5f, -n, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 6 - 1 - 0.5f, 1e-4f);
    EXPECT_NEAR(glm::dot(hit->normal, n), 1.f, 1e-4f);
}

// Sphere casts against random boxes and triangles, checked by sliding the sphere along the path
// and asking the overlap test: no overlap before the reported distance, contact at it, and none
// on the whole path when the cast misses.
TEST(CollisionShapes, SphereCastAgreesWithSweptOverlap) {
    // A fixed seed, so a failing case number can be run again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    auto randomUnit = [&] {
        glm::vec3 v;
        // Draws from a cube and keeps only points within the unit ball, which spreads directions
        // evenly instead of favouring the cube's corners. Very short vectors are rejected too, as
        // normalising them would magnify rounding error.
        do v = {u(rng), u(rng), u(rng)};
        while (glm::dot(v, v) < 0.01f || glm::dot(v, v) > 1.f);
        return glm::normalize(v);
    };
    // A miss is checked at about 2000 positions along the 8 units of path. An overlap shorter than
    // one 0.004 step can fall between two samples.
    constexpr float kMax = 8.f, kStep = 0.004f;
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        Shape target;
        if (i % 2 == 0) {
            target = ShapeBox{{u(rng), u(rng), u(rng)}, {0.2f + std::abs(u(rng)), 0.2f + std::abs(u(rng)), 0.2f + std::abs(u(rng))},
                              glm::angleAxis(u(rng) * 3.14159f, randomUnit())};
        } else {
            glm::vec3 a = glm::vec3(u(rng), u(rng), u(rng)) * 1.5f, b = glm::vec3(u(rng), u(rng), u(rng)) * 1.5f,
                      c = glm::vec3(u(rng), u(rng), u(rng)) * 1.5f;
            target = ShapeMesh{std::make_shared<TriangleMesh>(std::vector<glm::vec3>{a, b, c}, std::vector<uint32_t>{0, 1, 2}),
                               glm::mat4(1.f)};
        }
        const float radius = 0.1f + 0.5f * std::abs(u(rng));
        const glm::vec3 origin = randomUnit() * 5.f;
        // Aim near the target so about half the casts hit.
        const glm::vec3 dir = glm::normalize(glm::vec3(u(rng), u(rng), u(rng)) * 1.5f - origin);
        auto overlapsAt = [&](float t) { return ShapesOverlap(ShapeSphere{origin + t * dir, radius}, target); };
        // A sphere that already overlaps at the start has no first contact along the path to
        // compare.
        if (overlapsAt(0)) continue;
        auto hit = SphereCastShape(target, origin, radius, dir, kMax);
        // Stops slightly before the reported hit, since the overlap test counts touching as
        // overlap and could answer true there through rounding. After a miss the whole range is
        // scanned.
        const float limit = hit ? hit->distance - 2e-3f : kMax;
        // Stays negative unless the scan finds an overlap, so the check below fails on a contact
        // that the cast reported late or not at all.
        float firstOverlap = -1;
        for (float t = 0; t <= limit; t += kStep)
            if (overlapsAt(t)) {
                firstOverlap = t;
                break;
            }
        EXPECT_LT(firstOverlap, 0.f) << "case " << i << ": overlap at " << firstOverlap << " before the cast's "
                                     << (hit ? hit->distance : -1.f);
        if (hit) {
            ++hits;
            // Moves the sphere a hair past the reported distance, so rounding cannot leave it just
            // short of contact.
            EXPECT_TRUE(overlapsAt(hit->distance + 1e-4f)) << "case " << i;
            // At first contact the hit point lies on the sphere's surface, one radius from the
            // centre.
            EXPECT_NEAR(glm::distance(hit->point, origin + hit->distance * dir), radius, 1e-3f) << "case " << i;
        }
    }
    EXPECT_GT(hits, 50);  // the layout must exercise hits as well as misses
}

TEST(CollisionShapes, MeshDropsBrokenTrianglesAndKeepsItsHierarchyTight) {
    std::vector<glm::vec3> verts;
    std::vector<uint32_t> idx;
    // A 20 x 20 grid of quads, one broken index and a trailing partial triangle.
    for (int z = 0; z <= 20; ++z)
        for (int x = 0; x <= 20; ++x) verts.push_back({float(x), 0.f, float(z)});
    for (uint32_t z = 0; z < 20; ++z)
        for (uint32_t x = 0; x < 20; ++x) {
            // Each row has 21 vertices for 20 quads, so i + 1 is the next vertex in x, i + 21 the
            // one in the next row, and i + 22 the diagonal one. The two triangles per quad give 20
            // * 20 * 2 = 800.
            uint32_t i = z * 21 + x;
            idx.insert(idx.end(), {i, i + 1, i + 22, i, i + 22, i + 21});
        }
    // 9999 lies beyond the 441 vertices, and the last two indices do not make a triangle. Both
    // must be dropped without disturbing the 800 valid ones.
    idx.insert(idx.end(), {0, 1, 9999, 0, 1});
    TriangleMesh mesh(verts, idx);
    EXPECT_EQ(mesh.TriangleCount(), 800u);
    // Moves the mesh into shared ownership; the local one must not be used after this.
    const ShapeMesh shape{std::make_shared<TriangleMesh>(std::move(mesh)), glm::mat4(1.f)};
    auto hit = RaycastShape(shape, {12.3f, 5, 7.6f}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 5, 1e-5f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-5f);
    // Touches the surface near the far corner of the grid. The next check has its sphere hovering
    // 0.01 above the surface, so it must not count as touching.
    EXPECT_TRUE(ShapesOverlap(ShapeSphere{{19.9f, 0.3f, 19.9f}, 0.3f}, shape));
    EXPECT_FALSE(ShapesOverlap(ShapeSphere{{10.5f, 0.31f, 10.5f}, 0.3f}, shape));
}

// ---- the world ----

class CollisionWorldTest : public ::testing::Test {
protected:
    CollisionWorld world;
    // Shared result buffer. Each query replaces its contents, which lets one test reuse it without
    // clearing.
    std::vector<ColliderId> out;
    // Adds an unrotated box, by default a unit cube, so its near face is 0.5 in front of the
    // centre given. The layer is a bit index from 0 to 31, not a mask.
    ColliderId Box(glm::vec3 c, uint32_t layer = 0, bool trigger = false, glm::vec3 half = glm::vec3(0.5f)) {
        return world.Add(ShapeBox{c, half}, layer, trigger, nullptr);
    }
};

TEST_F(CollisionWorldTest, RayFindsNearestThroughMaskAndTriggerFilters) {
    const ColliderId trigger = Box({0, 0, 3}, 0, true);
    const ColliderId masked = Box({0, 0, 5}, 4);
    const ColliderId solid = Box({0, 0, 8}, 2);
    const ColliderId sphere = world.Add(ShapeSphere{{0, 0, 11}, 1}, 2, false, nullptr);
    // Each row removes nearer colliders by mask or by trigger flag, and the next one along z must
    // be returned. Excluding layer 4 and triggers, for example, leaves the box at z = 8, whose
    // near face is at 7.5.
    struct Case {
        uint32_t mask;
        bool triggers;
        ColliderId expected;
        float distance;
    } cases[] = {
        {kAll, true, trigger, 2.5f},
        {kAll, false, masked, 4.5f},
        {~(1u << 4), false, solid, 7.5f},
        {1u << 2, true, solid, 7.5f},
        {1u << 7, true, kNoCollider, 0},
    };
    for (const Case& c : cases) {
        // The direction has length 2, yet distances are expected in world units, so the world must
        // normalise it.
        auto hit = world.Raycast({0, 0, 0}, {0, 0, 2}, 100, c.mask, c.triggers);
        if (c.expected == kNoCollider) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->id, c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
        EXPECT_NEAR(hit->normal.z, -1, 1e-5f);
    }
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 2.4f, kAll, true)) << "beyond maxDistance";
    // Results come back nearest first: faces at 2.5, 4.5 and 7.5, then the sphere's surface at 10.
    auto all = world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kAll, true);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ((std::vector<ColliderId>{all[0].id, all[1].id, all[2].id, all[3].id}),
              (std::vector<ColliderId>{trigger, masked, solid, sphere}));
}

TEST_F(CollisionWorldTest, SphereCastStartingInsideReportsZeroAtOrigin) {
    const ColliderId box = Box({0, 0, 0}, 0, false, glm::vec3(1));
    Box({0, 0, 10});
    // The sphere's centre begins inside the box. The result is distance 0 with the start position
    // as the hit point, since there is no surface contact to report.
    auto hit = world.SphereCast({0.5f, 0.2f, 0}, 0.3f, {0, 0, 1}, 50, kAll, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, box);
    EXPECT_EQ(hit->distance, 0.f);
    EXPECT_EQ(hit->point, glm::vec3(0.5f, 0.2f, 0));
    // Touching at the start counts as overlapping too.
    hit = world.SphereCast({1.3f, 0, 0}, 0.3f, {0, 0, 1}, 50, kAll, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->distance, 0.f);
    // The collider overlapped at the start is listed first with distance 0, and the sweep still
    // goes on to the second box, whose near face is at z = 9.5.
    auto all = world.SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, 50, kAll, false);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].distance, 0.f);
    EXPECT_NEAR(all[1].distance, 9.5f - 0.3f, 1e-4f);
}

TEST_F(CollisionWorldTest, DisabledCollidersTakePartInNothing) {
    const ColliderId body = world.Add(ShapeSphere{{0, 0, 0}, 1}, 0, false, nullptr);
    const ColliderId gate = Box({0, 0, 1}, 8, true);
    // Tries six ways to find the gate and names those that succeed. The downward ray and sweep
    // report only the first hit, so the gate must come before the body: the sweep's centre meets
    // the gate at y = 0.7 and would meet the body only at about 0.66.
    auto seen = [&] {
        std::vector<std::string> s;
        if (auto h = world.Raycast({0, 5, 1}, {0, -1, 0}, 10, kAll, true); h && h->id == gate) s.push_back("ray");
        if (auto h = world.SphereCast({0, 5, 1}, 0.2f, {0, -1, 0}, 10, kAll, true); h && h->id == gate) s.push_back("sweep");
        world.OverlapSphere({0, 0, 1}, 0.1f, kAll, true, out);
        if (std::count(out.begin(), out.end(), gate)) s.push_back("overlap");
        world.QueryOverlaps(body, out);
        if (std::count(out.begin(), out.end(), gate)) s.push_back("body sees gate");
        world.QueryOverlaps(gate, out);
        if (std::count(out.begin(), out.end(), body)) s.push_back("gate sees body");
        if (world.Overlaps(body, gate)) s.push_back("pair");
        return s;
    };
    const std::vector<std::string> everything = {"ray", "sweep", "overlap", "body sees gate", "gate sees body", "pair"};
    EXPECT_EQ(seen(), everything);
    world.SetEnabled(gate, false);
    // The moved gate begins at z = 0.6 and still overlaps the body, which reaches z = 1, so
    // enabling it again must bring back all six answers.
    world.Update(gate, ShapeBox{{0, 0, 1.1f}, glm::vec3(0.5f)});  // moved while disabled
    EXPECT_TRUE(seen().empty());
    world.SetEnabled(gate, true);
    EXPECT_EQ(seen(), everything);
    // With the body disabled, direct queries still find the gate, but the pair must vanish from
    // both sides, including when the gate is the one asking.
    world.SetEnabled(body, false);
    EXPECT_EQ(seen(), (std::vector<std::string>{"ray", "sweep", "overlap"}));
    // After removal the id is no longer valid, and the body, enabled again, must find no contact
    // left behind.
    world.Remove(gate);
    world.SetEnabled(body, true);
    world.QueryOverlaps(body, out);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(world.IsValid(gate));
}

TEST_F(CollisionWorldTest, TriggerContactsIgnoreLayersAndFollowMoves) {
    // Body and triggers are on layers 0, 31 and 8. QueryOverlaps takes no mask, so layers play no
    // part in contacts. The near trigger starts at z = 0.5, exactly where the body ends, and
    // touching counts.
    const ColliderId body = world.Add(ShapeSphere{{0, 0, 0}, 0.5f}, 0, false, nullptr);
    const ColliderId near = Box({0, 0, 1}, 31, true);
    const ColliderId far = Box({0, 0, 30}, 8, true);
    world.QueryOverlaps(body, out);
    EXPECT_EQ(out, std::vector<ColliderId>{near});
    // Many small steps (inside the fattened box) and one long jump.
    for (int i = 1; i <= 100; ++i) world.Update(body, ShapeSphere{{0, 0, 0.01f * i}, 0.5f});
    world.QueryOverlaps(body, out);
    EXPECT_EQ(out, std::vector<ColliderId>{near});
    // Now reaches z = 29.7, past the far trigger's face at 29.5, and the near trigger must be gone
    // from the result.
    world.Update(body, ShapeSphere{{0, 0, 29.2f}, 0.5f});
    world.QueryOverlaps(body, out);
    EXPECT_EQ(out, std::vector<ColliderId>{far});
    // Reaches only z = 29.4, 0.1 short. A fattened tree box may still overlap here, so the exact
    // shape test has to reject the pair.
    world.Update(body, ShapeSphere{{0, 0, 28.9f}, 0.5f});
    world.QueryOverlaps(body, out);
    EXPECT_TRUE(out.empty());
}

// ---- tree against brute force ----

class BruteForceCheck : public CollisionWorldTest {
protected:
    // Single source of randomness for the fixture, so adding or reordering a draw changes the
    // whole scenario that follows.
    std::mt19937 rng{20240611};
    // Ids added and not yet removed, disabled ones included. It must match the world, because the
    // brute force pass asks the world about every id here.
    std::vector<ColliderId> live;

    float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // Spreads colliders over a space 20 wide, 4 high and 200 long, so most queries come near only
    // a small share of them.
    glm::vec3 Spot() { return {U(-10, 10), U(0, 4), U(0, 200)}; }

    Shape RandomShape(glm::vec3 at) {
        switch (rng() % 3) {
            case 0: return ShapeSphere{at, U(0.1f, 1.5f)};
            // The axis has a fixed y of 1, so it can never be zero when Rot normalises it.
            case 1: return ShapeBox{at, {U(0.1f, 2), U(0.1f, 1), U(0.1f, 2)}, Rot(U(0, 180), {U(-1, 1), 1, U(-1, 1)})};
            default: {
                glm::mat4 m = Translate(at) * glm::mat4_cast(Rot(U(0, 180), {0, 1, 0}));
                // Stretches the quad along its own x axis, so the queries also meet meshes with
                // uneven scale.
                m[0] *= U(0.5f, 2);
                return ShapeMesh{Quad(1), m};
            }
        }
    }
    // Any of the 32 layers is possible, and about one collider in four is a trigger.
    ColliderId AddRandom() {
        ColliderId id = world.Add(RandomShape(Spot()), rng() % 32, rng() % 4 == 0, nullptr);
        live.push_back(id);
        return id;
    }
    std::vector<ColliderId> Enabled() const {
        std::vector<ColliderId> ids;
        for (ColliderId id : live)
            if (world.isEnabled(id)) ids.push_back(id);
        // Sorted by id because overlap results are compared element by element, and the world
        // lists them in ascending id order.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The reference filter: triggers count only when asked for, and the bit of the collider's
    // layer must be set in the mask.
    static bool Passes(const CollisionWorld& w, ColliderId id, uint32_t mask, bool triggers) {
        return (triggers || !w.isTrigger(id)) && (mask & (1u << w.layer(id)));
    }

    // Works out each answer by testing every enabled collider, then compares the world's results.
    // Both sides answer for the same shapes, so a difference points at the search or the
    // filtering. A failed assert leaves only this function; the calling test carries on.
    void CheckQueries(int rounds) {
        for (int q = 0; q < rounds; ++q) {
            const glm::vec3 o = Spot();
            const glm::vec3 d = glm::normalize(glm::vec3(U(-1, 1), U(-1, 1), U(-1, 1)));
            const float maxD = U(1, 60), radius = U(0.05f, 1.f);
            // One query in three sees all layers. The others take 32 random bits, which let
            // through about half the layers.
            const uint32_t mask = q % 3 == 0 ? kAll : static_cast<uint32_t>(rng());
            const bool triggers = q % 2 == 0;
            std::vector<RayHit> rays, sweeps;
            std::vector<ColliderId> overlap;
            for (ColliderId id : Enabled()) {
                if (!Passes(world, id, mask, triggers)) continue;
                // Runs the single-shape functions directly with no tree involved, so nothing can
                // be skipped by a wrong bounding box.
                if (auto h = RaycastShape(world.shape(id), o, d, maxD)) rays.push_back({id, h->distance, h->point, h->normal});
                if (auto h = SphereCastShape(world.shape(id), o, radius, d, maxD)) sweeps.push_back({id, h->distance, h->point, h->normal});
                if (ShapesOverlap(ShapeSphere{o, radius * 3}, world.shape(id))) overlap.push_back(id);
            }
            // Ties are broken by id. They do occur: every collider that the sphere overlaps at its
            // start has distance 0, and without the second key their order would be arbitrary.
            auto order = [](const RayHit& a, const RayHit& b) { return a.distance < b.distance || (a.distance == b.distance && a.id < b.id); };
            std::sort(rays.begin(), rays.end(), order);
            std::sort(sweeps.begin(), sweeps.end(), order);
            auto ids = [](const std::vector<RayHit>& hits) {
                std::vector<ColliderId> v;
                for (const RayHit& h : hits) v.push_back(h.id);
                return v;
            };

            auto ray = world.Raycast(o, d, maxD, mask, triggers);
            // Must be an assert, because reading rays[0] below would be out of bounds if the world
            // found a hit that brute force did not.
            ASSERT_EQ(ray.has_value(), !rays.empty()) << "query " << q;
            if (ray) {
                EXPECT_EQ(ray->id, rays[0].id) << "query " << q;
            }
            EXPECT_EQ(ids(world.RaycastAll(o, d, maxD, mask, triggers)), ids(rays)) << "query " << q;
            auto sweep = world.SphereCast(o, radius, d, maxD, mask, triggers);
            ASSERT_EQ(sweep.has_value(), !sweeps.empty()) << "query " << q;
            if (sweep) {
                EXPECT_EQ(sweep->id, sweeps[0].id) << "query " << q;
            }
            EXPECT_EQ(ids(world.SphereCastAll(o, radius, d, maxD, mask, triggers)), ids(sweeps)) << "query " << q;
            world.OverlapSphere(o, radius * 3, mask, triggers, out);
            EXPECT_EQ(out, overlap) << "query " << q;
        }
        // Every enabled collider's contacts, against all pairs.
        const std::vector<ColliderId> enabled = Enabled();
        // Takes every seventh collider to limit the cost. In the first call, with 2950 colliders
        // enabled, that is 422 against 2950, about 1.2 million pairs. No mask or trigger filter
        // applies here, as contacts ignore both.
        for (size_t k = 0; k < enabled.size(); k += 7) {
            const ColliderId a = enabled[k];
            std::vector<ColliderId> expected;
            for (ColliderId b : enabled)
                if (b != a && ShapesOverlap(world.shape(a), world.shape(b))) expected.push_back(b);
            world.QueryOverlaps(a, out);
            EXPECT_EQ(out, expected) << "collider " << a;
        }
    }
};

TEST_F(BruteForceCheck, TreeQueriesMatchBruteForceThroughMovesAndRemovals) {
    // Added in one go with no query between, so the tree is first needed only after the edits
    // below.
    for (int i = 0; i < 3000; ++i) AddRandom();
    // Edits that land before the first query, while the bulk load still waits for its build.
    for (int i = 0; i < 100; ++i) world.Update(live[rng() % live.size()], RandomShape(Spot()));
    for (int i = 0; i < 50; ++i) {
        size_t k = rng() % live.size();
        world.Remove(live[k]);
        // Removed from the list together with the world, so no later step picks a dead id.
        live.erase(live.begin() + k);
    }
    CheckQueries(150);
    // A balanced binary tree over 2950 leaves needs about 12 levels. The limit leaves generous
    // slack but fails a tree that has grown into a chain.
    EXPECT_LE(world.tree().Height(), 30);

    // Each round moves, removes, toggles and adds colliders, then checks every query again, so
    // errors that build up in an edited tree can show. It removes 100 and adds 40, ending after
    // four rounds at 2710.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 600; ++i) {
            ColliderId id = live[rng() % live.size()];
            // Mostly small steps like a running body, sometimes a jump across the track.
            glm::vec3 at = rng() % 5 ? ShapeBounds(world.shape(id)).Center() + glm::vec3(U(-0.3f, 0.3f), 0, U(0, 0.5f)) : Spot();
            // The new shape may be of another kind, so an id can turn from a sphere into a box or
            // mesh while keeping its layer and trigger flag.
            world.Update(id, RandomShape(at));
        }
        for (int i = 0; i < 100; ++i) {
            size_t k = rng() % live.size();
            world.Remove(live[k]);
            live.erase(live.begin() + k);
        }
        // Enables about two times in three, often on a collider already in that state, so a
        // repeated call must change nothing.
        for (int i = 0; i < 100; ++i) world.SetEnabled(live[rng() % live.size()], rng() % 3 != 0);
        for (int i = 0; i < 40; ++i) AddRandom();
        CheckQueries(60);
    }
    // Checked again after all the edits, since a tree that starts out balanced can still degrade
    // through moves and removals.
    EXPECT_LE(world.tree().Height(), 30);
}

}  // namespace
}  // namespace engine
