/*
 * Turns chains of cubic Bézier segments into a polyline measured by distance, then finds the pose
 * at a distance or the point nearest to a position. The factories make segments and pass them to
 * the constructor; Build flattens them through Flatten and Emit into m_vertices and puts a tree of
 * boxes over the edges. Locate maps a distance to an edge and a fraction for the pose queries,
 * while FindClosest walks the tree. Vertices, edges, nodes and length all derive from m_segments,
 * so Build must run after the segments change and before a query.
 */
#include "engine/path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/resources.h"

namespace engine {

namespace {

// Largest distance between the flattened polyline and the curve.
constexpr double kTolerance = 1e-3;
// Bounds the halving in Flatten: one segment yields at most 2^18 = 262144 pieces, and a piece at
// this depth is accepted even if it is not flat.
constexpr int kMaxDepth = 18;
// Lengths up to this count as no length. Floats near 1 are about 1e-7 apart, so for input points
// of ordinary size this means identical coordinates.
constexpr double kSamePoint = 1e-9;
// BuildNode stops dividing once a node holds this many edges or fewer.
constexpr uint32_t kLeafSize = 4;

// Double-precision copy of a segment, so that repeated halving does not pile up float rounding.
struct DSegment {
    glm::dvec3 p0, c0, c1, p1;
};

DSegment ToDouble(const BezierSegment& s) { return {s.p0, s.c0, s.c1, s.p1}; }

// The four weights sum to 1: t = 0 gives p0, t = 1 gives p1, and t = 0.5 weighs the points 1/8,
// 3/8, 3/8, 1/8. t is not clamped, so values outside 0..1 extrapolate.
glm::dvec3 BezierPoint(const DSegment& s, double t) {
    double u = 1.0 - t;
    return u * u * u * s.p0 + 3.0 * u * u * t * s.c0 + 3.0 * u * t * t * s.c1 + t * t * t * s.p1;
}

// Rate of change per unit of t, not per unit of distance. It vanishes at t = 0 when c0 lies on p0
// and at t = 1 when c1 lies on p1, which Tangent has to handle.
glm::dvec3 BezierDerivative(const DSegment& s, double t) {
    double u = 1.0 - t;
    return 3.0 * u * u * (s.c0 - s.p0) + 6.0 * u * t * (s.c1 - s.c0) + 3.0 * t * t * (s.p1 - s.c1);
}

// Projects p onto the line through a and b and clamps to the piece between them. When a and b
// coincide the division is skipped and the result is the distance to a.
double DistanceToSegment(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b) {
    glm::dvec3 ab = b - a;
    double len2 = glm::dot(ab, ab);
    double t = len2 > 0.0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + t * ab));
}

// The curve stays inside its control polygon's hull, so when both control points lie within the
// tolerance of the chord, so does every point of the curve.
bool Flat(const DSegment& s) {
    // The distance is to the chord as a bounded piece, not an endless line, so a control point
    // lying beyond an end also forces a split, even if the curve is straight.
    return DistanceToSegment(s.c0, s.p0, s.p1) <= kTolerance && DistanceToSegment(s.c1, s.p0, s.p1) <= kTolerance;
}

// De Casteljau halving at t = 0.5. Both halves share the very same mid, so they join without a
// gap. In one dimension 0, 0, 1, 1 gives p012 = 0.25, p123 = 0.75 and mid = 0.5.
void Split(const DSegment& s, DSegment& a, DSegment& b) {
    glm::dvec3 p01 = (s.p0 + s.c0) * 0.5, p12 = (s.c0 + s.c1) * 0.5, p23 = (s.c1 + s.p1) * 0.5;
    glm::dvec3 p012 = (p01 + p12) * 0.5, p123 = (p12 + p23) * 0.5;
    glm::dvec3 mid = (p012 + p123) * 0.5;
    a = {s.p0, p01, p012, mid};
    b = {mid, p123, p23, s.p1};
}

// The zero vector stands for "no direction"; Tangent, Emit and Build test for exactly that value.
glm::dvec3 SafeNormalize(const glm::dvec3& v) {
    double len = glm::length(v);
    return len > 1e-12 ? v / len : glm::dvec3(0.0);
}

// Tangent at t; where the derivative vanishes (a control point on its end point) the direction
// toward the next distinct control point is the limit of the tangent.
glm::dvec3 Tangent(const DSegment& s, double t) {
    glm::dvec3 d = SafeNormalize(BezierDerivative(s, t));
    if (d != glm::dvec3(0.0)) return d;
    if (t <= 0.0) {
        // c0 is left out because a vanishing derivative at t = 0 means that it lies on p0. The end
        // at t = 1 mirrors this with c1.
        for (const glm::dvec3& q : {s.c1, s.p1})
            if (glm::length(q - s.p0) > kSamePoint) return SafeNormalize(q - s.p0);
    } else if (t >= 1.0) {
        for (const glm::dvec3& q : {s.c0, s.p0})
            if (glm::length(s.p1 - q) > kSamePoint) return SafeNormalize(s.p1 - q);
    }
    // Reached at a cusp inside the curve, or when no distinct control point was found.
    return glm::dvec3(0.0);  // filled from the neighbouring edges after flattening
}

// All four points must coincide. A segment that merely ends where it starts is a loop with real
// length and is kept.
bool Degenerate(const BezierSegment& s) {
    return glm::length(s.c0 - s.p0) <= kSamePoint && glm::length(s.c1 - s.p0) <= kSamePoint &&
           glm::length(s.p1 - s.p0) <= kSamePoint;
}

// Control points at one and two thirds make the derivative constant, b - a, and let Flat accept
// the piece at once, so it becomes a single edge.
BezierSegment Straight(const glm::vec3& a, const glm::vec3& b) { return {a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f), b}; }

// Compares each point with the last one kept, not with all earlier ones, so a path may still
// return to a place it has visited. Closed input A, B, B, C, A becomes A, B, C; open input keeps
// the final A.
std::vector<glm::vec3> WithoutRepeats(const std::vector<glm::vec3>& points, bool closed) {
    std::vector<glm::vec3> out;
    for (const glm::vec3& p : points)
        if (out.empty() || glm::length(p - out.back()) > kSamePoint) out.push_back(p);
    // FromPoints wraps its indices, so a repeated first point would add a piece without length and
    // disturb the tangents next to it.
    if (closed && out.size() > 1 && glm::length(out.back() - out.front()) <= kSamePoint) out.pop_back();
    return out;
}

// Squared distance from p to the box, 0 inside it. It is a lower bound for whatever the box
// encloses, which is what lets FindClosest prune. For a box from 0 to 2 on each axis and p = (3,
// 1, -1) it gives 1 + 0 + 1 = 2.
double BoxDistance2(const glm::vec3& lo, const glm::vec3& hi, const glm::dvec3& p) {
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        double v = p[k] < lo[k] ? lo[k] - p[k] : (p[k] > hi[k] ? p[k] - hi[k] : 0.0);
        d2 += v * v;
    }
    return d2;
}

}  // namespace

// Evaluates in double and rounds once at the end; t is the curve parameter, not a distance.
glm::vec3 BezierSegment::Point(float t) const { return glm::vec3(BezierPoint(ToDouble(*this), t)); }

glm::vec3 BezierSegment::Derivative(float t) const { return glm::vec3(BezierDerivative(ToDouble(*this), t)); }

// ---- construction ----

Path::Path(std::vector<BezierSegment> segments, bool closed) : m_segments(std::move(segments)), m_closed(closed) {
    // Tests the members because the argument has been moved from. The closing piece becomes an
    // ordinary segment, so segments() includes it. Closed curves from FromPoints already end
    // exactly on their first point and gain nothing here.
    if (m_closed && !m_segments.empty() && glm::length(m_segments.back().p1 - m_segments.front().p0) > kSamePoint)
        m_segments.push_back(Straight(m_segments.back().p1, m_segments.front().p0));
    Build();
}

// Catmull-Rom through the points, turned into Bézier segments. No points give an empty path, one
// point a path of zero length, and two open points a straight piece.
Path Path::FromPoints(const std::vector<glm::vec3>& input, bool closed) {
    std::vector<glm::vec3> p = WithoutRepeats(input, closed);
    const size_t n = p.size();
    if (n == 0) return Path();
    if (n == 1) return Path({BezierSegment{p[0], p[0], p[0], p[0]}});
    if (n == 2 && !closed) return Path({Straight(p[0], p[1])});
    auto at = [&](long i) -> glm::vec3 {
        // The second remainder brings negative indices into range: with n = 3, -1 becomes -1, then
        // 2.
        if (closed) return p[size_t((i % long(n) + long(n)) % long(n))];
        // Open ends: mirror the neighbour through the end point.
        if (i < 0) return 2.0f * p[0] - p[1];
        // The mirrored point makes the end tangent equal the whole chord: for points 0 and 10 the
        // neighbour before the start is -10, and 0.5 * (10 - -10) = 10.
        if (i >= long(n)) return 2.0f * p[n - 1] - p[n - 2];
        return p[size_t(i)];
    };
    constexpr float kTension = 0.5f;
    auto tangent = [&](long i) { return kTension * (at(i + 1) - at(i - 1)); };
    std::vector<BezierSegment> segs;
    // A closed path has one more segment, from the last point back to the first.
    const long count = closed ? long(n) : long(n) - 1;
    for (long i = 0; i < count; ++i) {
        glm::vec3 a = at(i), b = at(i + 1);
        // A cubic's derivative at its start is 3 * (c0 - p0), hence the division by 3. The
        // segments on both sides of a point use the same tangent(i), so the direction carries on
        // through it. Evenly spaced points 0, 10, 20 give control points 3.33 and 6.67 in the
        // first segment.
        segs.push_back({a, a + tangent(i) / 3.0f, b - tangent(i + 1) / 3.0f, b});
    }
    return Path(std::move(segs), closed);
}

// Joins neighbouring points only; the piece that closes the path is left to the constructor.
Path Path::FromPolyline(const std::vector<glm::vec3>& input, bool closed) {
    std::vector<glm::vec3> p = WithoutRepeats(input, closed);
    if (p.empty()) return Path();
    if (p.size() == 1) return Path({BezierSegment{p[0], p[0], p[0], p[0]}});
    std::vector<BezierSegment> segs;
    for (size_t i = 0; i + 1 < p.size(); ++i) segs.push_back(Straight(p[i], p[i + 1]));
    return Path(std::move(segs), closed);
}

Path Path::FromBezierPoints(const std::vector<glm::vec3>& p, bool closed) {
    std::vector<BezierSegment> segs;
    // Steps by 3 because each segment starts on the previous one's p1: 7 points give 2 segments, 5
    // give 1, fewer than 4 give none. Writing i + 3 on the left avoids an unsigned size() - 3
    // wrapping round for short lists.
    for (size_t i = 0; i + 3 < p.size(); i += 3) segs.push_back({p[i], p[i + 1], p[i + 2], p[i + 3]});
    return Path(std::move(segs), closed);
}

Path Path::FromJson(const nlohmann::json& value, const JsonReader& context, bool rejectUnknown) {
    // A new reader over the value takes the context's file and path, so errors still point at the
    // right place in the data.
    return FromJson(JsonReader(value, context.File(), context.Path()), rejectUnknown);
}

Path Path::FromJson(const JsonReader& r, bool rejectUnknown) {
    if (!r.IsObject()) r.Fail("expected a path object {\"points\": [...]}, got " + r.Describe());
    if (rejectUnknown) r.RejectUnknown({"points", "closed", "mode"});
    const std::string mode = r.Get<std::string>("mode", "smooth");
    const bool closed = r.Get<bool>("closed", false);
    const std::vector<glm::vec3> points = r.Get<std::vector<glm::vec3>>("points");
    Path path;
    if (mode == "smooth" || mode == "polyline") {
        if (points.size() < 2) r.Child("points").Fail("expected at least 2 points, got " + std::to_string(points.size()));
        path = mode == "smooth" ? FromPoints(points, closed) : FromPolyline(points, closed);
    } else if (mode == "bezier") {
        // Accepts 4, 7, 10 and so on. The size is tested first because size() - 1 would wrap for
        // an empty list, and a single point would pass the remainder test.
        if (points.size() < 4 || (points.size() - 1) % 3 != 0)
            r.Child("points").Fail("expected 1 + 3k points (p0, c0, c1, p1, c0, c1, p1, ...), got " + std::to_string(points.size()));
        path = FromBezierPoints(points, closed);
    } else {
        r.Child("mode").Fail("expected \"smooth\", \"polyline\" or \"bezier\", got \"" + mode + "\"");
    }
    // Enough points may still coincide, which the counts above cannot tell; only the built path
    // shows it.
    if (path.length() <= 0.0f) r.Child("points").Fail("the path has no length (all points coincide)");
    return path;
}

// Maps the control points and flattens again instead of mapping the vertices, since scaling
// changes both the distances and how finely the curve must be divided.
Path Path::Transformed(const glm::mat4& m) const {
    auto map = [&m](const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); };
    std::vector<BezierSegment> segs;
    segs.reserve(m_segments.size());
    for (const BezierSegment& s : m_segments) segs.push_back({map(s.p0), map(s.c0), map(s.c1), map(s.p1)});
    Path out;
    // Sets the members directly because a closing piece, if there was one, is already among the
    // segments.
    out.m_segments = std::move(segs);
    out.m_closed = m_closed;
    out.Build();
    return out;
}

// Appends a vertex and adds the straight step from the previous one to the running distance.
// Flatten emits each segment's start again after the previous segment's end; where the direction
// carries on, that repeat is dropped here.
void Path::Emit(const glm::dvec3& position, const glm::dvec3& tangent) {
    if (!m_vertices.empty()) {
        const PathVertex& last = m_vertices.back();
        double step = glm::length(position - glm::dvec3(last.position));
        if (step <= kSamePoint) {
            // Same place: keep a second vertex only where the direction changes (a corner).
            if (glm::dot(glm::dvec3(last.tangent), tangent) < 1.0 - 1e-9 && tangent != glm::dvec3(0.0))
                m_vertices.push_back({last.position, glm::vec3(tangent), last.distance});
            // A corner copy has the same distance as its twin. Build makes no edge between the
            // two, and Locate steps over them.
            return;
        }
        m_vertices.push_back({glm::vec3(position), glm::vec3(tangent), last.distance + step});
        return;
    }
    m_vertices.push_back({glm::vec3(position), glm::vec3(tangent), 0.0});
}

// Appends one segment to m_vertices by halving it until each piece is flat. It continues from the
// last vertex, so segments must come in path order.
void Path::Flatten(const BezierSegment& seg) {
    const DSegment whole = ToDouble(seg);
    if (!m_vertices.empty()) {
        glm::dvec3 last = m_vertices.back().position;
        if (glm::length(whole.p0 - last) > kSamePoint) {  // bridge a gap with a straight piece
            // Emitting the old end again with the bridge's direction makes a corner there if the
            // direction turns; the emit of the segment's own tangent after the bridge does the
            // same at its far end.
            glm::dvec3 dir = SafeNormalize(whole.p0 - last);
            Emit(last, dir);
            Emit(whole.p0, dir);
        }
    }
    Emit(whole.p0, Tangent(whole, 0.0));
    // t0 and t1 are the piece's range on the whole segment, so tangents come from the original
    // curve and not from a tiny piece.
    struct Piece {
        DSegment s;
        double t0, t1;
        int depth;
    };
    // Depth-first, left piece first, so vertices come out in order of the curve.
    std::vector<Piece> stack{{whole, 0.0, 1.0, 0}};
    while (!stack.empty()) {
        Piece piece = stack.back();
        stack.pop_back();
        // The first split is forced: a segment whose end points coincide (a loop) looks "flat".
        bool flat = Flat(piece.s) && (piece.depth > 0 || glm::length(piece.s.p1 - piece.s.p0) > kSamePoint);
        if (flat || piece.depth >= kMaxDepth) {
            // Only the end is emitted: the start was the previous piece's end, or the vertex
            // emitted before the loop.
            Emit(piece.s.p1, Tangent(whole, piece.t1));
            continue;
        }
        DSegment a, b;
        Split(piece.s, a, b);
        double mid = (piece.t0 + piece.t1) * 0.5;
        stack.push_back({b, mid, piece.t1, piece.depth + 1});
        stack.push_back({a, piece.t0, mid, piece.depth + 1});
    }
}

// Rebuilds everything derived from m_segments, clearing the old results first so that it can run
// again.
void Path::Build() {
    m_vertices.clear();
    m_nodes.clear();
    m_edges.clear();
    m_length = 0.0;
    for (const BezierSegment& s : m_segments)
        if (!Degenerate(s)) Flatten(s);
    if (m_vertices.empty()) {
        // If nothing has length, one vertex facing +z remains, so a position can still be
        // returned. Length stays 0 and there are no edges or nodes.
        if (!m_segments.empty()) m_vertices.push_back({m_segments.front().p0, glm::vec3(0, 0, 1), 0.0});
        return;
    }
    m_length = m_vertices.back().distance;
    // Tangents the curve could not give (cusps) come from the neighbouring edges.
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        if (m_vertices[i].tangent != glm::vec3(0.0f)) continue;
        // Uses the positions on both sides, or the vertex itself at an end of the path. Only
        // positions are read, so the order of filling does not matter. If both sides coincide, +z
        // is used.
        glm::vec3 prev = m_vertices[i > 0 ? i - 1 : i].position;
        glm::vec3 next = m_vertices[i + 1 < m_vertices.size() ? i + 1 : i].position;
        glm::vec3 d = next - prev;
        m_vertices[i].tangent = glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec3(0, 0, 1);
    }
    // Corner pairs share one distance and are left out, so the tree holds only edges along which
    // the distance grows.
    for (uint32_t i = 0; i + 1 < m_vertices.size(); ++i)
        if (m_vertices[i + 1].distance > m_vertices[i].distance) m_edges.push_back(i);
    if (!m_edges.empty()) BuildNode(0, uint32_t(m_edges.size()));
}

// Builds the subtree for m_edges[first .. first + count), reordering that range, and returns its
// node index.
int Path::BuildNode(uint32_t first, uint32_t count) {
    Node node;
    node.lo = glm::vec3(std::numeric_limits<float>::max());
    node.hi = glm::vec3(-std::numeric_limits<float>::max());
    // Two boxes are gathered: lo and hi enclose the edges for pruning, while clo and chi enclose
    // only their centres, to choose where to divide.
    glm::vec3 clo = node.lo, chi = node.hi;
    for (uint32_t k = first; k < first + count; ++k) {
        const glm::vec3& a = m_vertices[m_edges[k]].position;
        const glm::vec3& b = m_vertices[m_edges[k] + 1].position;
        node.lo = glm::min(node.lo, glm::min(a, b));
        node.hi = glm::max(node.hi, glm::max(a, b));
        glm::vec3 c = (a + b) * 0.5f;
        clo = glm::min(clo, c);
        chi = glm::max(chi, c);
    }
    // The node is stored before its children, so the root is node 0, where FindClosest starts.
    // Later writes go through the index because the recursion can grow m_nodes and move its
    // storage.
    int index = int(m_nodes.size());
    m_nodes.push_back(node);
    if (count <= kLeafSize) {
        // Edges in path order within a leaf, so equally near edges are met the same way everywhere.
        std::sort(m_edges.begin() + first, m_edges.begin() + first + count);
        m_nodes[size_t(index)].first = first;
        m_nodes[size_t(index)].count = count;
        return index;
    }
    glm::vec3 extent = chi - clo;
    int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    uint32_t half = count / 2;
    // The sum of both ends is twice the centre, which sorts the same.
    auto centre = [&](uint32_t e) { return m_vertices[e].position[axis] + m_vertices[e + 1].position[axis]; };
    // Divides at the median by count, so the depth grows with the logarithm of the edge count even
    // when edges cluster: 100 edges go 50, 25, 12 or 13, 6 or 7, then leaves of 3 or 4. Ties are
    // decided by edge number to keep the result repeatable.
    std::nth_element(m_edges.begin() + first, m_edges.begin() + first + half, m_edges.begin() + first + count,
                     [&](uint32_t a, uint32_t b) { return centre(a) < centre(b) || (centre(a) == centre(b) && a < b); });
    int left = BuildNode(first, half);
    int right = BuildNode(first + half, count - half);
    m_nodes[size_t(index)].left = left;
    m_nodes[size_t(index)].right = right;
    return index;
}

// ---- queries ----

Path::Location Path::Locate(float distance, EndOfPath end) const {
    // Index 0 has a following vertex only if there are at least two; callers deal with shorter
    // paths before calling.
    if (m_vertices.size() < 2 || m_length <= 0.0) return {0, 0.0, false};
    const double len = m_length;
    double d = double(distance);
    bool backward = false;
    if (std::isnan(d)) d = 0.0;
    switch (end) {
        case EndOfPath::Loop:
            // fmod keeps the sign, so negative remainders are shifted up. With length 10, 23
            // becomes 3, -3 becomes 7, and exactly 10 becomes 0, the start.
            d = std::fmod(d, len);
            if (d < 0.0) d += len;
            // Adding len to a tiny negative remainder can round to len itself.
            if (d >= len) d = 0.0;
            break;
        case EndOfPath::Reverse:
            // One round trip is twice the length. With length 10, 13 lies at 7 going backward and
            // -3 becomes 17, at 3 going backward; exactly 10 still faces forward.
            d = std::fmod(d, 2.0 * len);
            if (d < 0.0) d += 2.0 * len;
            if (d >= 2.0 * len) d = 0.0;
            if (d > len) {
                d = 2.0 * len - d;
                backward = true;
            }
            break;
        case EndOfPath::Stop: d = std::clamp(d, 0.0, len); break;
    }
    // Finds the first vertex beyond d and steps back one, to the last vertex at or before it. At a
    // corner pair that is the second copy, so the direction is already that of the piece ahead.
    auto it = std::upper_bound(m_vertices.begin(), m_vertices.end(), d,
                               [](double v, const PathVertex& x) { return v < x.distance; });
    size_t i = it == m_vertices.begin() ? 0 : size_t(it - m_vertices.begin()) - 1;
    // Callers read index + 1, so the last vertex itself may not be returned.
    i = std::min(i, m_vertices.size() - 2);
    // At the very end the last edge is used; step back over a zero-length corner pair.
    while (i > 0 && m_vertices[i + 1].distance <= m_vertices[i].distance) --i;
    const double span = m_vertices[i + 1].distance - m_vertices[i].distance;
    double t = span > 0.0 ? std::clamp((d - m_vertices[i].distance) / span, 0.0, 1.0) : 0.0;
    return {i, t, backward};
}

glm::vec3 Path::PointAtDistance(float distance, EndOfPath end) const {
    // An empty path yields the origin, and a single vertex its own position whatever the distance.
    if (m_vertices.empty()) return glm::vec3(0.0f);
    if (m_vertices.size() == 1) return m_vertices[0].position;
    Location at = Locate(distance, end);
    glm::dvec3 a = m_vertices[at.index].position, b = m_vertices[at.index + 1].position;
    return glm::vec3(a + (b - a) * at.t);
}

glm::vec3 Path::DirectionAtDistance(float distance, EndOfPath end) const {
    if (m_vertices.empty()) return glm::vec3(0, 0, 1);
    if (m_vertices.size() == 1) return m_vertices[0].tangent;
    Location at = Locate(distance, end);
    const PathVertex& a = m_vertices[at.index];
    const PathVertex& b = m_vertices[at.index + 1];
    glm::vec3 d = glm::mix(a.tangent, b.tangent, float(at.t));
    float len = glm::length(d);
    // Tangents that nearly cancel leave no usable blend, so the direction of the edge itself is
    // used.
    d = len > 1e-6f ? d / len : glm::normalize(b.position - a.position);
    return at.backward ? -d : d;
}

glm::quat Path::RotationAtDistance(float distance, EndOfPath end) const {
    return LookRotation(DirectionAtDistance(distance, end));
}

glm::quat Path::LookRotation(const glm::vec3& forward) {
    float len = glm::length(forward);
    // Written as a negation so that NaN also ends up with the identity rotation.
    if (!(len > 1e-9f)) return glm::quat(1, 0, 0, 0);
    glm::vec3 z = forward / len;
    // World up crossed with forward gives the right-hand side; for forward +z it is +x, which
    // makes the result the identity.
    glm::vec3 x = glm::cross(glm::vec3(0, 1, 0), z);
    float xl = glm::length(x);
    // Straight up or down: take the limit of pitching a forward-facing pose, right stays +x.
    x = xl > 1e-6f ? x / xl : glm::vec3(1, 0, 0);
    // z and x are perpendicular unit vectors, so y needs no normalizing.
    glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// Depth-first search with pruning: a node is skipped when its box is farther than the best point
// so far. Without edges the answer is distance 0, at the lone vertex or the origin.
Path::Closest Path::FindClosest(const glm::vec3& point) const {
    if (m_vertices.empty()) return {0.0, glm::dvec3(0.0)};
    if (m_edges.empty()) return {0.0, glm::dvec3(m_vertices[0].position)};
    const glm::dvec3 p(point);
    double best2 = std::numeric_limits<double>::infinity();
    Closest best{0.0, glm::dvec3(0.0)};
    // Each level pops one node and pushes two, so the stack holds at most one entry more than the
    // depth. Halving even 2^32 edges down to leaves of 4 takes about 30 levels.
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = m_nodes[size_t(stack[--top])];
        // Equal distances must still be visited: a tie goes to the smaller distance along.
        if (BoxDistance2(node.lo, node.hi, p) > best2) continue;
        if (node.left < 0) {
            for (uint32_t k = node.first; k < node.first + node.count; ++k) {
                const PathVertex& va = m_vertices[m_edges[k]];
                const PathVertex& vb = m_vertices[m_edges[k] + 1];
                glm::dvec3 a = va.position, ab = glm::dvec3(vb.position) - a;
                double t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0, 1.0);
                glm::dvec3 q = a + ab * t;
                glm::dvec3 diff = p - q;
                double d2 = glm::dot(diff, diff);
                double along = va.distance + (vb.distance - va.distance) * t;
                // On a closed path the join can be equally near at distance 0 and at the full
                // length; 0 wins.
                if (d2 < best2 || (d2 == best2 && along < best.along)) {
                    best2 = d2;
                    best = {along, q};
                }
            }
            continue;
        }
        const Node& l = m_nodes[size_t(node.left)];
        const Node& r = m_nodes[size_t(node.right)];
        double dl = BoxDistance2(l.lo, l.hi, p), dr = BoxDistance2(r.lo, r.hi, p);
        // Nearer child on top of the stack, so it is searched first and prunes the other.
        if (dl <= dr) {
            stack[top++] = node.right;
            stack[top++] = node.left;
        } else {
            stack[top++] = node.left;
            stack[top++] = node.right;
        }
    }
    return best;
}

float Path::ClosestDistance(const glm::vec3& p) const { return float(FindClosest(p).along); }

glm::vec3 Path::ClosestPoint(const glm::vec3& p) const { return glm::vec3(FindClosest(p).point); }

}  // namespace engine
