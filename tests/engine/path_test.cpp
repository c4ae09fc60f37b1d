/*
 * Checks paths made of Bézier segments that are addressed by distance travelled and not by curve
 * parameter. Paths are built from polylines, smoothed points, explicit segments or JSON, then
 * asked for position, direction, rotation and the nearest distance to a point. Where possible the
 * expected values come from geometry worked out by hand. For the nearest distance, BruteClosest
 * recomputes the answer edge by edge, so a change to the search or its tie rule appears as a
 * mismatch.
 */
#include "engine/path.h"

#include <cmath>
#include <functional>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/random.h"
#include "engine/resources.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// A circle of radius r in the ground plane from four quarter arcs: east, north (+z), west, south.
Path Circle(float r) {
    // 0.55228475 is 4/3 * (sqrt(2) - 1), the usual handle length for drawing a quarter circle as
    // one cubic. The curve strays from the true radius by about 0.03 %, which is where the 3e-4
    // tolerances in the circle test come from.
    const float k = 0.55228475f * r;
    const glm::vec3 e(r, 0, 0), n(0, 0, r), w(-r, 0, 0), s(0, 0, -r);
    return Path({{e, e + glm::vec3(0, 0, k), n + glm::vec3(k, 0, 0), n},
                 {n, n - glm::vec3(k, 0, 0), w + glm::vec3(0, 0, k), w},
                 {w, w - glm::vec3(0, 0, k), s - glm::vec3(k, 0, 0), s},
                 {s, s + glm::vec3(k, 0, 0), e - glm::vec3(0, 0, k), e}},
                true);
}

// The exact answer by visiting every edge of the flattened polyline.
float BruteClosest(const Path& path, const glm::vec3& p) {
    const auto& v = path.vertices();
    // The search works in double and narrows to float just once at the end, as the result is
    // compared with ClosestDistance for exact equality.
    double best2 = std::numeric_limits<double>::infinity(), along = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        glm::dvec3 a = v[i].position, ab = glm::dvec3(v[i + 1].position) - a;
        double len2 = glm::dot(ab, ab);
        // A corner is stored once per direction, which leaves an edge of no length between the two
        // copies. Dividing by its squared length would give NaN.
        if (len2 == 0) continue;
        // Clamping keeps the projection on the edge, so a point beyond either end measures to that
        // end.
        double t = std::clamp(glm::dot(glm::dvec3(p) - a, ab) / len2, 0.0, 1.0);
        glm::dvec3 d = glm::dvec3(p) - (a + ab * t);
        double d2 = glm::dot(d, d);
        double at = v[i].distance + (v[i + 1].distance - v[i].distance) * t;
        // On an exact tie the smaller distance along the path wins, the same rule ClosestDistance
        // is held to.
        if (d2 < best2 || (d2 == best2 && at < along)) best2 = d2, along = at;
    }
    return float(along);
}

// Returns the message of the DataError thrown by f, or a fixed text if none came, so a missing
// error fails the comparison with a readable reason. Exceptions of other types pass through.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DataError& e) {
        return e.what();
    }
    return "(no DataError)";
}

}  // namespace

TEST(Path, StraightPiecesAreExact) {
    Path p = Path::FromPolyline({{0, 0, 0}, {3, 4, 0}, {3, 4, 10}});
    // The first piece is a 3-4-5 triangle's long side, 5, and the second is 10.
    EXPECT_EQ(p.length(), 15.0f);
    EXPECT_EQ(p.vertices().size(), 4u);  // the corner is kept once per direction
    // Halfway along the first piece, 2.5 of 5, gives half of (3, 4, 0).
    EXPECT_EQ(p.PointAtDistance(2.5f, EndOfPath::Stop), glm::vec3(1.5f, 2, 0));
    ExpectNear(p.DirectionAtDistance(2.5f, EndOfPath::Stop), {0.6f, 0.8f, 0}, 1e-6f);
    // Exactly at the corner the outgoing piece's direction applies; just before, the incoming one.
    ExpectNear(p.DirectionAtDistance(5.0f, EndOfPath::Stop), {0, 0, 1}, 1e-6f);
    ExpectNear(p.DirectionAtDistance(4.999f, EndOfPath::Stop), {0.6f, 0.8f, 0}, 1e-6f);
    ExpectNear(p.PointAtDistance(15.0f, EndOfPath::Stop), {3, 4, 10}, 1e-6f);

    // A straight Bézier with bunched control points is still measured by distance, not by t.
    Path b({{{0, 0, 0}, {0, 0, 0}, {0, 0, 9}, {0, 0, 10}}});
    EXPECT_EQ(b.length(), 10.0f);
    // Taking a quarter of the curve parameter would give z = 1.42, since the early control points
    // hold the curve back. A quarter of the length must give 2.5.
    ExpectNear(b.PointAtDistance(2.5f), {0, 0, 2.5f}, 1e-6f);
}

TEST(Path, CircleOfBezierArcsHasLengthTwoPiR) {
    for (float r : {0.5f, 5.0f, 200.0f}) {
        Path c = Circle(r);
        EXPECT_TRUE(c.closed());
        EXPECT_NEAR(c.length(), 2 * kPi * r, 2 * kPi * r * 3e-4f) << r;
        for (int i = 0; i < 100; ++i) {
            // The samples stop short of the full length, which is the starting point again on a
            // closed path.
            float d = c.length() * float(i) / 100.0f;
            glm::vec3 p = c.PointAtDistance(d);
            glm::vec3 dir = c.DirectionAtDistance(d);
            EXPECT_NEAR(glm::length(p), r, r * 3e-4f + 1e-3f) << d;
            EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
            EXPECT_NEAR(glm::dot(dir, p / glm::length(p)), 0.0f, 0.05f) << d;  // tangent to the circle
            // At the east point, p is (r, 0, 0) and dir is (0, 0, 1), so the y part of the cross
            // product is -r. Travel the other way round would make it positive.
            EXPECT_LT(glm::cross(p, dir).y, 0.0f) << d;                         // turning from +x toward +z
        }
        // A quarter of the way round is the north point.
        ExpectNear(c.PointAtDistance(c.length() / 4), {0, 0, r}, r * 1e-3f + 1e-3f);
    }
}

TEST(Path, EndBehavioursPastBothEnds) {
    Path p = Path::FromPolyline({{0, 0, 0}, {0, 0, 10}});
    struct Case {
        float d;
        EndOfPath end;
        float z;
        float dirZ;
    };
    // Loop wraps by the length 10, so -3 becomes 7 and exactly 10 becomes 0. Reverse has a period
    // of 20: 12 is 2 back from the far end, at 8 facing backward, and 39 is 1 facing backward. At
    // the turning points 10 and 20 the direction is still reported as forward. Stop clamps to the
    // nearer end and keeps the forward direction.
    for (Case c : {
             Case{12, EndOfPath::Loop, 2, 1},
             {-3, EndOfPath::Loop, 7, 1},
             {10, EndOfPath::Loop, 0, 1},
             {25, EndOfPath::Loop, 5, 1},
             {12, EndOfPath::Reverse, 8, -1},
             {-3, EndOfPath::Reverse, 3, -1},
             {10, EndOfPath::Reverse, 10, 1},
             {20, EndOfPath::Reverse, 0, 1},
             {25, EndOfPath::Reverse, 5, 1},
             {39, EndOfPath::Reverse, 1, -1},
             {12, EndOfPath::Stop, 10, 1},
             {-3, EndOfPath::Stop, 0, 1},
             {4, EndOfPath::Stop, 4, 1},
         }) {
        std::string what = std::to_string(c.d) + " end " + std::to_string(int(c.end));
        ExpectNear(p.PointAtDistance(c.d, c.end), {0, 0, c.z}, 1e-5f, what);
        ExpectNear(p.DirectionAtDistance(c.d, c.end), {0, 0, c.dirZ}, 1e-6f, what);
        // The rotation's local +z must agree with the direction, including on the way back in
        // Reverse.
        ExpectNear(p.RotationAtDistance(c.d, c.end) * glm::vec3(0, 0, 1), {0, 0, c.dirZ}, 1e-6f, what);
    }
}

TEST(Path, RotationFacesAlongThePathWithUpNearWorldUp) {
    struct Case {
        glm::vec3 forward, up;
    };
    const float h = std::sqrt(0.5f);
    // In the last two cases forward is parallel to world up, which leaves the usual sideways axis
    // undefined. The expected up vectors fix the choice made there.
    for (Case c : {Case{{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
                   {{0, h, h}, {0, h, -h}},  // climbing: leans back
                   {{0, 1, 0}, {0, 0, -1}},  // straight up: as if pitched up from facing +z
                   {{0, -1, 0}, {0, 0, 1}}}) {
        glm::quat q = Path::LookRotation(c.forward);
        ExpectNear(q * glm::vec3(0, 0, 1), c.forward, 1e-5f);
        ExpectNear(q * glm::vec3(0, 1, 0), c.up, 1e-5f);
        ExpectNear(q * glm::vec3(1, 0, 0), glm::cross(c.up, c.forward), 1e-5f);  // a proper rotation
    }
    Path ramp = Path::FromPolyline({{0, 0, 0}, {0, 5, 5}});
    // On a climbing path the heading equals the full rotation, so it includes the pitch.
    EXPECT_EQ(ramp.HeadingAtDistance(1), ramp.RotationAtDistance(1));
    ExpectNear(ramp.RotationAtDistance(1) * glm::vec3(0, 1, 0), {0, h, -h}, 1e-5f);
}

TEST(Path, SmoothPathPassesThroughItsPointsWithCatmullRomTangents) {
    std::vector<glm::vec3> pts{{0, 0, 0}, {2, 0, 10}, {-3, 1, 20}, {0, 0, 30}, {5, 0, 38}};
    Path p = Path::FromPoints(pts);
    for (size_t i = 0; i < pts.size(); ++i) {
        // Smoothing changes the lengths between points, so an anchor's distance is not known
        // beforehand and is looked up from its position.
        float d = p.ClosestDistance(pts[i]);
        ExpectNear(p.PointAtDistance(d, EndOfPath::Stop), pts[i], 1e-5f, "anchor " + std::to_string(i));
        // The two ends lack a neighbour on one side, so the tangent rule below does not apply to
        // them.
        if (i == 0 || i + 1 == pts.size()) continue;
        // The tangent at a point runs parallel to the line between its neighbours: at i = 1 that
        // is (-3, 1, 20), from the first point to the third.
        glm::vec3 expected = glm::normalize(pts[i + 1] - pts[i - 1]);
        ExpectNear(p.DirectionAtDistance(d, EndOfPath::Stop), expected, 1e-3f, "tangent " + std::to_string(i));
    }
    // Every flattened vertex lies on the curve and the edges stay within a millimetre of it.
    for (const BezierSegment& s : p.segments()) {
        // Sampling includes both ends of the segment, so the joints between segments are covered
        // as well.
        for (int k = 0; k <= 200; ++k) {
            glm::vec3 q = s.Point(float(k) / 200.0f);
            EXPECT_LT(glm::distance(p.ClosestPoint(q), q), 1.05e-3f);
        }
    }
    // Closed: the last point joins the first smoothly, a repeated first point is ignored.
    Path loop = Path::FromPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}}, true);
    EXPECT_TRUE(loop.closed());
    ExpectNear(loop.PointAtDistance(loop.length()), {0, 0, 0}, 1e-5f);
    // The neighbours of the first point are (10, 0, 0) and (0, 0, 10), whose difference is (10, 0,
    // -10). Had the repeated point been kept, it would have been taken as the neighbour instead.
    ExpectNear(loop.DirectionAtDistance(0), glm::normalize(glm::vec3(10, 0, -10)), 1e-3f);
}

TEST(Path, ClosestDistanceMatchesBruteForce) {
    std::vector<glm::vec3> pts;
    Rng rng(17);
    // Points advance 6 along z and jump up to 20 sideways, giving a long winding path on which
    // several stretches can be almost equally close to a query.
    for (int i = 0; i < 60; ++i) pts.push_back({rng.Range(-20.0f, 20.0f), rng.Range(0.0f, 4.0f), float(i) * 6.0f});
    Path p = Path::FromPoints(pts);
    ASSERT_GT(p.vertices().size(), 500u);
    for (int i = 0; i < 2000; ++i) {
        // The range reaches past the path on all sides, with z from -20 to 380 against 0 to 354,
        // so nearest points at the two ends are covered too.
        glm::vec3 q(rng.Range(-40.0f, 40.0f), rng.Range(-5.0f, 10.0f), rng.Range(-20.0f, 380.0f));
        float d = p.ClosestDistance(q);
        // Exact equality holds ClosestDistance to the same arithmetic and tie rule as the
        // brute-force loop, not just to a similar result.
        ASSERT_EQ(d, BruteClosest(p, q)) << i;
        ASSERT_LE(glm::distance(p.ClosestPoint(q), q), glm::distance(p.PointAtDistance(d, EndOfPath::Stop), q) + 1e-4f);
    }
    // And against plain sampling of the path itself: nothing sampled is closer.
    for (int i = 0; i < 20; ++i) {
        glm::vec3 q(rng.Range(-30.0f, 30.0f), 2.0f, rng.Range(0.0f, 350.0f));
        float found = glm::distance(p.PointAtDistance(p.ClosestDistance(q), EndOfPath::Stop), q);
        float sampled = std::numeric_limits<float>::max();
        // Stepping by 0.01 along the path checks the result without using vertices or edges, so it
        // does not share BruteClosest's assumptions.
        for (float s = 0; s <= p.length(); s += 0.01f) sampled = std::min(sampled, glm::distance(p.PointAtDistance(s, EndOfPath::Stop), q));
        EXPECT_LE(found, sampled + 1e-4f) << i;
    }
}

TEST(Path, ClosestDistanceTiesGoToTheSmallerDistance) {
    Path u = Path::FromPolyline({{0, 0, 0}, {0, 0, 10}, {2, 0, 10}, {2, 0, 0}});  // length 22
    // The first leg passes z = 5 at distance 5 and the third at 10 + 2 + 5 = 17, both one unit
    // away.
    EXPECT_EQ(u.ClosestDistance({1, 0, 5}), 5.0f);   // legs at 5 and 17 are equally close
    EXPECT_EQ(u.ClosestDistance({1, 0, -1}), 0.0f);  // both open ends equally close
    Path square = Path::FromPolyline({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}}, true);
    EXPECT_EQ(square.length(), 16.0f);
    // The start and the end of the loop are the same corner, at distances 0 and 16, and the
    // smaller one is reported.
    EXPECT_EQ(square.ClosestDistance({-1, 0, -1}), 0.0f);  // the start, not the end of the loop
    // The nearest point is halfway down the third side: 4 + 4 + 2 = 10.
    EXPECT_EQ(square.ClosestDistance({5, 0, 2}), 10.0f);
}

TEST(Path, TransformedPlacesThePathUnderAnObject) {
    Path p = Path::FromPoints({{0, 0, 0}, {1, 0, 5}, {0, 0, 10}});
    // Read from right to left: the path is doubled in size, turned a quarter about y, then moved.
    glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(100, 2, -50)) *
                  glm::rotate(glm::mat4(1), kPi / 2, glm::vec3(0, 1, 0)) * glm::scale(glm::mat4(1), glm::vec3(2));
    Path t = p.Transformed(m);
    EXPECT_NEAR(t.length(), 2 * p.length(), 1e-3f);
    // Equal fractions of the two lengths mark the same place, because a uniform scale stretches
    // each part of the path alike. Under an uneven scale this comparison would not hold.
    for (float f : {0.0f, 0.3f, 0.77f, 1.0f}) {
        glm::vec3 expected = glm::vec3(m * glm::vec4(p.PointAtDistance(f * p.length(), EndOfPath::Stop), 1));
        ExpectNear(t.PointAtDistance(f * t.length(), EndOfPath::Stop), expected, 2e-3f);
    }
    ExpectNear(t.PointAtDistance(0), {100, 2, -50}, 1e-5f);
    // The fourth component is 0 for a direction, which leaves the translation out; for the points
    // above it is 1.
    ExpectNear(t.DirectionAtDistance(t.length(), EndOfPath::Stop),
               glm::normalize(glm::vec3(m * glm::vec4(p.DirectionAtDistance(p.length(), EndOfPath::Stop), 0))), 1e-4f);
}

TEST(Path, DegeneratePathsAnswerWithoutFailing) {
    // A path without segments reports length 0 and answers with the origin.
    Path none;
    EXPECT_EQ(none.length(), 0.0f);
    EXPECT_EQ(none.PointAtDistance(3), glm::vec3(0));
    EXPECT_EQ(none.ClosestDistance({1, 2, 3}), 0.0f);
    Path dot = Path::FromPoints({{1, 2, 3}, {1, 2, 3}});
    EXPECT_EQ(dot.length(), 0.0f);
    // Reverse folds the distance by the path's length, which is 0 here, so the single place must
    // be returned without dividing by it.
    EXPECT_EQ(dot.PointAtDistance(5, EndOfPath::Reverse), glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::length(dot.DirectionAtDistance(5)), 1.0f, 1e-6f);
    // A control point on its end point still gives a direction there.
    Path kink({{{0, 0, 0}, {0, 0, 0}, {5, 0, 5}, {5, 0, 5}}});
    // The first control point sits on the start, so the derivative there is zero. The direction
    // has to come from the next distinct control point, (5, 0, 5). The far end mirrors this.
    ExpectNear(kink.DirectionAtDistance(0), glm::normalize(glm::vec3(1, 0, 1)), 1e-5f);
    ExpectNear(kink.DirectionAtDistance(kink.length(), EndOfPath::Stop), glm::normalize(glm::vec3(1, 0, 1)), 1e-5f);
}

TEST(Path, ReadsAllThreeModesFromData) {
    nlohmann::json level = nlohmann::json::parse(R"({"paths": [
        {"points": [[0,0,0],[0,0,10],[5,0,20]]},
        {"points": [[0,0,0],[0,0,10],[5,0,10]], "mode": "polyline", "closed": true},
        {"points": [[0,0,0],[0,0,3],[0,0,7],[0,0,10],[0,0,13],[3,0,15],[5,0,15]], "mode": "bezier"}
    ]})");
    // The second argument names the source and appears at the front of the error messages below.
    JsonReader r(level, "LevelsRedZone/L1.json");
    auto paths = r.Child("paths").Items();
    Path smooth = Path::FromJson(paths[0]);
    EXPECT_FALSE(smooth.closed());
    ExpectNear(smooth.PointAtDistance(smooth.length()), {5, 0, 20}, 1e-5f);
    Path poly = Path::FromJson(paths[1]);
    EXPECT_TRUE(poly.closed());
    // The closing edge from (5, 0, 10) back to the origin adds sqrt(25 + 100).
    EXPECT_NEAR(poly.length(), 10 + 5 + std::sqrt(125.0f), 1e-4f);
    Path bez = Path::FromJson(paths[2].Value(), paths[2]);
    // Seven points fit 1 + 3k with k = 2, and the two segments share the point (0, 0, 10).
    EXPECT_EQ(bez.segments().size(), 2u);
    ExpectNear(bez.PointAtDistance(5), {0, 0, 5}, 1e-5f);

    struct Case {
        const char* json;
        const char* message;
    };
    // Messages are compared in full: source, place within the JSON, what was expected and what was
    // found. Level authors rely on that place to find a mistake, so a change of wording or
    // position must be made here too. The misspelt "close" is rejected, where ignoring it would
    // quietly leave the path open.
    for (Case c : {
             Case{R"({"points": [[0,0,0]]})", "LevelsRedZone/L1.json: paths[0].points: expected at least 2 points, got 1"},
             {R"({"points": [[0,0,0],[1,1,1]], "mode": "spline"})",
              "LevelsRedZone/L1.json: paths[0].mode: expected \"smooth\", \"polyline\" or \"bezier\", got \"spline\""},
             {R"({"points": [[0,0,0],[1,1,1],[2,2,2]], "mode": "bezier"})",
              "LevelsRedZone/L1.json: paths[0].points: expected 1 + 3k points (p0, c0, c1, p1, c0, c1, p1, ...), got 3"},
             {R"({"points": [[0,0,0],[1,1]]})", "LevelsRedZone/L1.json: paths[0].points[1]: expected an array of 3 numbers, got an array of 2"},
             {R"({"points": [[0,0,0],[1,1,1]], "close": true})",
              "LevelsRedZone/L1.json: paths[0].close: unknown field (expected one of: points, closed, mode)"},
             {R"({"points": [[1,1,1],[1,1,1]]})", "LevelsRedZone/L1.json: paths[0].points: the path has no length (all points coincide)"},
             {R"({"closed": true})", "LevelsRedZone/L1.json: paths[0].points: missing field"},
             {R"([1, 2])", "LevelsRedZone/L1.json: paths[0]: expected a path object {\"points\": [...]}, got an array"},
         }) {
        nlohmann::json j = nlohmann::json::parse(c.json);
        // The third argument starts the reader's location at paths[0], so the messages read as if
        // the value sat inside a whole level.
        JsonReader at(j, "LevelsRedZone/L1.json", "paths[0]");
        EXPECT_EQ(ErrorOf([&] { Path::FromJson(at); }), c.message);
    }
}
