#pragma once
// Curved paths the runner follows by distance travelled.
//
// A path is a chain of cubic Bézier segments, flattened once into a polyline whose vertices lie
// within 1 mm of the curve (subdivided where it bends, so straight pieces stay single edges).
// Every distance below is measured along that polyline, and positions and directions are
// interpolated linearly between its vertices, so a straight piece is exact and the same distance
// always gives the same pose. Where two segments meet at a corner the join vertex is kept twice,
// once with each segment's tangent, so directions do not blur across the corner.
//
// Past the ends (EndOfPath):
//   Loop    — the distance wraps (fmod, negative distances too); on an open path this jumps back
//             to the start;
//   Reverse — the distance ping-pongs between 0 and length; on the way back the direction (and the
//             rotation) faces backward;
//   Stop    — the distance is clamped to [0, length].
//
// Data format (a path object inside a level file):
//   { "points": [[x, y, z], ...], "closed": false, "mode": "smooth" }
//   mode "smooth"   — a curve through every point, control points chosen automatically
//                     (Catmull-Rom with tension 0.5; open ends use a mirrored neighbour);
//        "polyline" — straight pieces between the points;
//        "bezier"   — explicit segments: p0, c0, c1, p1, c0, c1, p1, ... (1 + 3k points).
//   "closed" joins the last point back to the first (a curve for smooth, a straight piece for
//   polyline and bezier when the ends differ). "closed" and "mode" are optional; a repeated
//   final point equal to the first is allowed for closed paths.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

class JsonReader;

struct BezierSegment {
    glm::vec3 p0, c0, c1, p1;
    glm::vec3 Point(float t) const;
    glm::vec3 Derivative(float t) const;
};

enum class EndOfPath { Loop, Reverse, Stop };

struct PathVertex {
    glm::vec3 position;
    glm::vec3 tangent;  // unit direction of travel at this vertex
    double distance;    // along the path from its start
};

class Path {
public:
    Path() = default;
    // Segments are joined in order; a gap between one segment's end and the next one's start is
    // bridged by a straight piece. `closed` adds a straight piece back to the start if needed.
    explicit Path(std::vector<BezierSegment> segments, bool closed = false);

    static Path FromPoints(const std::vector<glm::vec3>& points, bool closed = false);
    static Path FromPolyline(const std::vector<glm::vec3>& points, bool closed = false);
    // p0, c0, c1, p1, c0, c1, p1, ...; a trailing incomplete segment is ignored.
    static Path FromBezierPoints(const std::vector<glm::vec3>& points, bool closed = false);
    // Reads the format above; throws DataError naming the file and field. With rejectUnknown,
    // any other field in the object is an error.
    static Path FromJson(const JsonReader& reader, bool rejectUnknown = true);
    // The same for a value found through `context` (whose file and path name it in messages).
    static Path FromJson(const nlohmann::json& value, const JsonReader& context, bool rejectUnknown = true);

    float length() const { return float(m_length); }
    bool closed() const { return m_closed; }
    bool empty() const { return m_vertices.empty(); }
    const std::vector<BezierSegment>& segments() const { return m_segments; }
    const std::vector<PathVertex>& vertices() const { return m_vertices; }

    glm::vec3 PointAtDistance(float distance, EndOfPath end = EndOfPath::Loop) const;
    // Unit tangent; faces backward on Reverse's way back.
    glm::vec3 DirectionAtDistance(float distance, EndOfPath end = EndOfPath::Loop) const;
    // Rotation whose +z is the direction and whose +y is as close to world up as possible.
    glm::quat RotationAtDistance(float distance, EndOfPath end = EndOfPath::Loop) const;
    glm::quat HeadingAtDistance(float distance, EndOfPath end = EndOfPath::Loop) const {
        return RotationAtDistance(distance, end);
    }

    // Distance along the path of the point of the polyline closest to p; of equally close points
    // the one with the smaller distance. O(log n) typical through a bounding-box tree.
    float ClosestDistance(const glm::vec3& p) const;
    glm::vec3 ClosestPoint(const glm::vec3& p) const;

    // The same path with every control point mapped by m (a level places paths under objects).
    Path Transformed(const glm::mat4& m) const;

    // Rotation looking along forward with up near world +y (straight up/down: up faces -z/+z).
    static glm::quat LookRotation(const glm::vec3& forward);

private:
    struct Location {
        size_t index;  // vertex at the start of the edge
        double t;      // 0..1 along the edge
        bool backward;
    };
    struct Node {
        glm::vec3 lo, hi;
        int left = -1, right = -1;
        uint32_t first = 0, count = 0;
    };
    struct Closest {
        double along;
        glm::dvec3 point;
    };

    void Build();
    void Emit(const glm::dvec3& position, const glm::dvec3& tangent);
    void Flatten(const BezierSegment& s);
    int BuildNode(uint32_t first, uint32_t count);
    Location Locate(float distance, EndOfPath end) const;
    Closest FindClosest(const glm::vec3& p) const;

    std::vector<BezierSegment> m_segments;
    bool m_closed = false;
    std::vector<PathVertex> m_vertices;
    double m_length = 0.0;
    std::vector<Node> m_nodes;
    std::vector<uint32_t> m_edges;  // edge k joins vertex m_edges[k] and the next one
};

}  // namespace engine
