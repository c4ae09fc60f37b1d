/*
 * Draws pixel images in code from 2D signed distance functions and tiling value noise, with no
 * image files read. The sprite sheet's constructor walks a table of named draw functions, gives
 * each entry its own square of one shared image, and records the texture coordinates and slice
 * borders for later lookup by name. Shapes are functions that are negative inside and positive
 * outside; a cell turns that distance into edge coverage and blends the colour into the sheet.
 * Surface textures are a separate path: one function computes each texel of a 256 by 256 tile from
 * its name, using hashed noise so that results repeat from run to run.
 */
#include "render/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "engine/log.h"

namespace render {

namespace {
constexpr float kPi = 3.14159265358979323846f;
using glm::vec2;
using glm::vec4;

// ---- 2D signed distances, in cell units where the cell spans -1..1 ----

float Circle(vec2 p, float r) { return glm::length(p) - r; }
// Outside, the distance is the length of the positive part of d; inside, it is the larger (nearest
// to zero) negative component. For p = (0.5, 0) and b = (1, 1), d is (-0.5, -1), so the result is
// -0.5.
float Box(vec2 p, vec2 b) {
    vec2 d = glm::abs(p) - b;
    return glm::length(glm::max(d, vec2(0.f))) + std::min(std::max(d.x, d.y), 0.f);
}
// Shrinks the box by r and then grows it back by r, which rounds the corners without changing the
// outer size. That holds while r is no larger than the smaller half-extent; when they are equal,
// the core collapses to a line and the end becomes a full half circle.
float RoundBox(vec2 p, vec2 b, float r) { return Box(p, b - vec2(r)) - r; }
// Projects p onto the line and clamps to the ends, which gives round caps. The points a and b must
// differ, because the projection divides by their squared distance.
float Segment(vec2 p, vec2 a, vec2 b, float halfWidth) {
    vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - halfWidth;
}
// Any simple polygon (even-odd inside test).
float Polygon(vec2 p, const std::vector<vec2>& v) {
    // Distances stay squared through the loop, so a single square root at the end is enough. The
    // first vertex seeds the minimum, so the list must not be empty.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    // j trails i by one vertex and starts at the last, so the first pass handles the edge that
    // closes the polygon and callers need not repeat the first point.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        vec2 e = v[j] - v[i], w = p - v[i];
        vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        // The sign flips once for each edge that a horizontal ray from p crosses, so an odd count
        // ends up negative, meaning inside. One end of the comparison is inclusive and the other
        // strict, so a vertex level with p isn't counted twice.
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// Returns 2n vertices that alternate between the two radii, starting with an outer one at the top.
// With n = 5 the step is 36 degrees, giving ten points.
std::vector<vec2> StarPoints(int n, float outer, float inner, vec2 c = vec2(0.f)) {
    std::vector<vec2> v;
    for (int i = 0; i < 2 * n; ++i) {
        float a = kPi / 2 + kPi * i / n;
        float r = i % 2 ? inner : outer;
        v.push_back(c + vec2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}
float Heart(vec2 p) {
    // Two circles and a rotated square make the classic heart.
    vec2 q(std::abs(p.x), p.y);
    // Because x was mirrored with abs, this one circle stands for both lobes.
    float lobes = Circle(q - vec2(0.33f, 0.25f), 0.42f);
    vec2 r = glm::mat2(0.7071f, -0.7071f, 0.7071f, 0.7071f) * (p - vec2(0, -0.12f));
    float body = Box(r, vec2(0.52f));
    // The cut at y = 0.35 removes the square's top corner. It would otherwise reach about 0.62 and
    // fill the notch between the lobes, which meet at about 0.51 on the centre line.
    return std::min(lobes, std::max(body, p.y - 0.35f));
}

// A square window into a larger image, addressed by shapes in -1..1 whatever its size in texels.
// It keeps a reference, so the image must outlive it and its pixels must already be allocated; the
// square must lie wholly inside the image, since writes aren't bounds-checked.
struct Cell {
    RgbaImage& img;
    int ox, oy, size;
    float px;  // one texel in cell units
    Cell(RgbaImage& i, int x, int y, int s) : img(i), ox(x), oy(y), size(s), px(2.f / s) {}
    // Composites a shape over what is there ("over" with straight alpha).
    void Fill(const std::function<float(vec2)>& sd, vec4 color) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Samples at the texel's centre. Image rows run the same way as p.y, so the first
                // row is p.y near -1, the bottom of shapes such as the heart or the star.
                vec2 p((x + 0.5f) * px - 1.f, (y + 0.5f) * px - 1.f);
                // Dividing by px converts the distance to texels, giving an edge ramp one texel
                // wide: 0.5 exactly on the outline, 1 from half a texel inside, 0 from half a
                // texel outside. This relies on sd being close to a true distance; a scaled one
                // would blur or sharpen the edge.
                float cov = std::clamp(0.5f - sd(p) / px, 0.f, 1.f) * color.w;
                if (cov <= 0) continue;
                uint8_t* d = &img.pixels[(static_cast<size_t>(oy + y) * img.width + ox + x) * 4];
                vec4 dst(d[0] / 255.f, d[1] / 255.f, d[2] / 255.f, d[3] / 255.f);
                float a = cov + dst.w * (1 - cov);
                vec4 out(0.f);
                // Dividing by the combined alpha keeps the stored colour unmultiplied. Over an
                // empty texel with coverage 0.5 the colour stays at full strength and only alpha
                // becomes 0.5, so edges get no dark fringe.
                if (a > 0) out = vec4((vec4(color.x, color.y, color.z, 0) * cov + dst * dst.w * (1 - cov)) / a);
                out.w = a;
                for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(std::lround(std::clamp(out[k], 0.f, 1.f) * 255));
            }
    }
    // Replaces all four channels, alpha included, instead of blending, so anything drawn in the
    // cell earlier is lost.
    void Paint(const std::function<vec4(vec2)>& fn) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                vec2 p((x + 0.5f) * px - 1.f, (y + 0.5f) * px - 1.f);
                vec4 c = glm::clamp(fn(p), 0.f, 1.f);
                uint8_t* d = &img.pixels[(static_cast<size_t>(oy + y) * img.width + ox + x) * 4];
                for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(std::lround(c[k] * 255));
            }
    }
};

const vec4 kWhite(1.f);
const vec4 kGold(1.f, 0.80f, 0.16f, 1.f);
const vec4 kGoldDark(0.86f, 0.55f, 0.05f, 1.f);
const vec4 kGoldLight(1.f, 0.93f, 0.55f, 1.f);

// One row of the sprite table. The two slice values are copied into the finished sprite; a zero
// sliceTexels marks it as not sliced.
struct SpriteDef {
    const char* name;
    std::function<void(Cell&)> draw;
    float sliceTexels = 0;  // > 0: a sliced sprite with this border
    float sliceUnits = 0;
};

// The order here decides which cell each sprite gets. Within an entry, later fills cover earlier
// ones. Shapes combine by arithmetic on distances: min joins two, max intersects them, max with a
// negated distance cuts one out, and abs(d) - w turns an outline into a band of half-width w. The
// "white" entry must stay, because lookups of unknown names fall back to it.
std::vector<SpriteDef> Definitions() {
    // Captures by value, since the returned function runs after this call's arguments are gone.
    auto shape = [](std::function<float(vec2)> sd, vec4 c = kWhite) { return [=](Cell& k) { k.Fill(sd, c); }; };
    return {
        {"white", [](Cell& k) { k.Paint([](vec2) { return kWhite; }); }},
        // The corner radius is 40 of the cell's 128 texels; sliced at 44 so the arc stays whole.
        {"rounded", shape([](vec2 p) { return RoundBox(p, vec2(1.f), 0.625f); }), 44, 40},
        {"rounded_small", shape([](vec2 p) { return RoundBox(p, vec2(1.f), 0.625f); }), 44, 18},
        {"pill", shape([](vec2 p) { return RoundBox(p, vec2(1.f), 0.98f); }), 63, 90},
        {"circle", shape([](vec2 p) { return Circle(p, 0.98f); })},
        {"ring", shape([](vec2 p) { return std::abs(Circle(p, 0.86f)) - 0.12f; })},
        {"soft", [](Cell& k) { k.Paint([](vec2 p) { float t = std::clamp(1.f - glm::length(p), 0.f, 1.f); return vec4(1, 1, 1, t * t * (3 - 2 * t)); }); }},
        {"gradient", [](Cell& k) { k.Paint([](vec2 p) { return vec4(1, 1, 1, std::clamp(0.5f - p.y * 0.5f, 0.f, 1.f)); }); }},
        {"triangle", shape([](vec2 p) { return Polygon(p, {{-0.9f, -0.8f}, {0.9f, -0.8f}, {0.f, 0.9f}}); })},
        {"diamond", shape([](vec2 p) { return Polygon(p, {{0, -0.95f}, {0.95f, 0}, {0, 0.95f}, {-0.95f, 0}}); })},
        {"arrow", shape([](vec2 p) {
             // The shaft reaches up to y = 0.1, past the head's base at 0.05, so the overlap
             // leaves no seam between them.
             return std::min(Polygon(p, {{-0.8f, 0.05f}, {0.8f, 0.05f}, {0.f, 0.9f}}), Box(p - vec2(0, -0.4f), vec2(0.3f, 0.5f)));
         })},
        {"check", shape([](vec2 p) { return std::min(Segment(p, {-0.65f, 0.05f}, {-0.2f, -0.45f}, 0.16f), Segment(p, {-0.2f, -0.45f}, {0.7f, 0.6f}, 0.16f)); })},
        {"cross", shape([](vec2 p) { return std::min(Segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.16f), Segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.16f)); })},
        {"icon_close", [](Cell& k) {
             k.Fill([](vec2 p) { return Circle(p, 0.95f); }, vec4(0.9f, 0.25f, 0.25f, 1));
             k.Fill([](vec2 p) { return std::min(Segment(p, {-0.4f, -0.4f}, {0.4f, 0.4f}, 0.12f), Segment(p, {-0.4f, 0.4f}, {0.4f, -0.4f}, 0.12f)); }, kWhite);
         }},
        {"icon_coin", [](Cell& k) {
             // The face is smaller and sits 0.05 higher than this disc, so the dark rim shows 0.15
             // thick at the bottom and 0.05 at the top, which reads as a raised edge.
             k.Fill([](vec2 p) { return Circle(p, 0.96f); }, kGoldDark);
             k.Fill([](vec2 p) { return Circle(p - vec2(0, 0.05f), 0.86f); }, kGold);
             k.Fill([](vec2 p) { return std::abs(Circle(p - vec2(0, 0.05f), 0.64f)) - 0.05f; }, kGoldDark);
             k.Fill([](vec2 p) { return Polygon(p - vec2(0, 0.05f), StarPoints(5, 0.42f, 0.18f)); }, kGoldLight);
         }},
        {"icon_star", [](Cell& k) { k.Fill([](vec2 p) { return Polygon(p, StarPoints(5, 0.98f, 0.42f, {0, -0.06f})); }, kWhite); }},
        {"icon_heart", shape(Heart)},
        {"icon_lock", [](Cell& k) {
             k.Fill([](vec2 p) { return std::abs(RoundBox(p - vec2(0, 0.35f), vec2(0.42f, 0.5f), 0.42f)) - 0.1f; }, kWhite);
             k.Fill([](vec2 p) { return std::max(RoundBox(p - vec2(0, -0.35f), vec2(0.75f, 0.55f), 0.12f), -Circle(p - vec2(0, -0.3f), 0.14f)); }, kWhite);
         }},
        {"icon_play", shape([](vec2 p) { return Polygon(p, {{-0.55f, -0.75f}, {0.8f, 0.f}, {-0.55f, 0.75f}}) - 0.05f; })},
        {"icon_video", [](Cell& k) {
             k.Fill([](vec2 p) { return RoundBox(p - vec2(-0.2f, 0), vec2(0.62f, 0.5f), 0.14f); }, kWhite);
             k.Fill([](vec2 p) { return Polygon(p, {{0.35f, 0.f}, {0.95f, -0.45f}, {0.95f, 0.45f}}); }, kWhite);
         }},
        {"icon_gear", shape([](vec2 p) {
             // Eight teeth come from cos(8a). Multiplying by 3 before clamping flattens the peaks
             // and valleys, so the radius sits mostly at 0.88 or 0.60 with short flanks between.
             float a = std::atan2(p.y, p.x);
             float teeth = 0.74f + 0.14f * std::clamp(std::cos(a * 8) * 3.f, -1.f, 1.f);
             return std::max(glm::length(p) - teeth, -Circle(p, 0.3f));
         })},
        {"icon_sound", [](Cell& k) {
             k.Fill([](vec2 p) { return Polygon(p, {{-0.85f, -0.3f}, {-0.45f, -0.3f}, {0.05f, -0.75f}, {0.05f, 0.75f}, {-0.45f, 0.3f}, {-0.85f, 0.3f}}); }, kWhite);
             // The second term is negative only where x is above 0.25, which keeps just the
             // right-hand arc of the ring.
             k.Fill([](vec2 p) { return std::max(std::abs(Circle(p - vec2(-0.1f, 0), 0.5f)) - 0.07f, -(p.x - 0.25f)); }, kWhite);
             k.Fill([](vec2 p) { return std::max(std::abs(Circle(p - vec2(-0.1f, 0), 0.82f)) - 0.07f, -(p.x - 0.3f)); }, kWhite);
         }},
        {"icon_mute", [](Cell& k) {
             k.Fill([](vec2 p) { return Polygon(p, {{-0.85f, -0.3f}, {-0.45f, -0.3f}, {0.05f, -0.75f}, {0.05f, 0.75f}, {-0.45f, 0.3f}, {-0.85f, 0.3f}}); }, kWhite);
             k.Fill([](vec2 p) { return std::min(Segment(p, {0.3f, -0.3f}, {0.85f, 0.3f}, 0.08f), Segment(p, {0.3f, 0.3f}, {0.85f, -0.3f}, 0.08f)); }, kWhite);
         }},
        {"icon_vibrate", [](Cell& k) {
             k.Fill([](vec2 p) { return std::abs(RoundBox(p, vec2(0.38f, 0.72f), 0.12f)) - 0.07f; }, kWhite);
             for (float s : {-1.f, 1.f})
                 k.Fill([s](vec2 p) { return std::min(Segment(p, {s * 0.62f, -0.35f}, {s * 0.62f, 0.35f}, 0.06f), Segment(p, {s * 0.85f, -0.22f}, {s * 0.85f, 0.22f}, 0.06f)); }, kWhite);
         }},
        {"icon_clock", [](Cell& k) {
             k.Fill([](vec2 p) { return std::abs(Circle(p, 0.82f)) - 0.1f; }, kWhite);
             k.Fill([](vec2 p) { return std::min(Segment(p, {0, 0}, {0, 0.55f}, 0.08f), Segment(p, {0, 0}, {0.4f, -0.1f}, 0.08f)); }, kWhite);
         }},
        {"icon_gift", [](Cell& k) {
             k.Fill([](vec2 p) { return Box(p - vec2(0, -0.3f), vec2(0.7f, 0.55f)); }, kWhite);
             k.Fill([](vec2 p) { return Box(p - vec2(0, 0.35f), vec2(0.85f, 0.16f)); }, kWhite);
             k.Fill([](vec2 p) { return Box(p - vec2(0, -0.15f), vec2(0.12f, 0.72f)); }, vec4(0.75f, 0.75f, 0.75f, 1));
             for (float s : {-1.f, 1.f})
                 k.Fill([s](vec2 p) { return std::abs(Circle(p - vec2(s * 0.25f, 0.68f), 0.2f)) - 0.06f; }, kWhite);
         }},
        {"icon_skull", [](Cell& k) {
             k.Fill([](vec2 p) { return std::min(Circle(p - vec2(0, 0.15f), 0.72f), RoundBox(p - vec2(0, -0.55f), vec2(0.42f, 0.3f), 0.1f)); }, kWhite);
             // The eyes are painted in an opaque dark colour, not cut out: a fill can only raise
             // alpha, so a real hole has to be carved within the shape's own distance function.
             for (float s : {-1.f, 1.f})
                 k.Fill([s](vec2 p) { return Circle(p - vec2(s * 0.3f, 0.1f), 0.2f); }, vec4(0.1f, 0.1f, 0.12f, 1));
             k.Fill([](vec2 p) { return Polygon(p, {{0, -0.05f}, {0.1f, -0.25f}, {-0.1f, -0.25f}}); }, vec4(0.1f, 0.1f, 0.12f, 1));
         }},
        {"icon_cookie", [](Cell& k) {
             k.Fill([](vec2 p) { return std::max(Circle(p, 0.85f), -Circle(p - vec2(0.6f, 0.6f), 0.45f)); }, vec4(0.93f, 0.7f, 0.35f, 1));
             k.Fill([](vec2 p) { return Segment(p, {-0.55f, -0.35f}, {0.3f, 0.3f}, 0.05f); }, vec4(0.7f, 0.45f, 0.18f, 1));
         }},
        {"icon_hand", [](Cell& k) {
             k.Fill([](vec2 p) { return std::min(RoundBox(p - vec2(0.05f, -0.35f), vec2(0.45f, 0.45f), 0.25f), Segment(p, {-0.1f, -0.1f}, {-0.1f, 0.75f}, 0.14f)); }, kWhite);
         }},
        {"icon_up", shape([](vec2 p) {
             return std::min(Polygon(p, {{-0.75f, 0.f}, {0.75f, 0.f}, {0.f, 0.85f}}), Box(p - vec2(0, -0.4f), vec2(0.28f, 0.45f)));
         })},
        {"icon_shirt", shape([](vec2 p) {
             return std::max(Polygon(p, {{-0.5f, -0.8f}, {0.5f, -0.8f}, {0.5f, 0.2f}, {0.95f, 0.05f}, {0.7f, 0.65f}, {0.25f, 0.8f},
                                         {-0.25f, 0.8f}, {-0.7f, 0.65f}, {-0.95f, 0.05f}, {-0.5f, 0.2f}}),
                             -Circle(p - vec2(0, 0.85f), 0.25f));
         })},
        {"icon_trophy", [](Cell& k) {
             // A bowl on a stem and a foot, with two handles.
             k.Fill([](vec2 p) { return std::max(Circle(p - vec2(0, 0.72f), 0.62f), p.y - 0.72f); }, kWhite);
             // Multiplying p.x by s mirrors the cut along with the ring, so each handle keeps only
             // its part beyond 0.55 on its own side.
             for (float s : {-1.f, 1.f})
                 k.Fill([s](vec2 p) { return std::max(std::abs(Circle(p - vec2(s * 0.6f, 0.5f), 0.22f)) - 0.06f, -(p.x * s - 0.55f)); }, kWhite);
             k.Fill([](vec2 p) { return Box(p - vec2(0, -0.2f), vec2(0.09f, 0.25f)); }, kWhite);
             k.Fill([](vec2 p) { return RoundBox(p - vec2(0, -0.62f), vec2(0.42f, 0.16f), 0.05f); }, kWhite);
         }},
        {"icon_baby", [](Cell& k) {
             k.Fill([](vec2 p) { return Circle(p, 0.8f); }, kWhite);
             for (float s : {-1.f, 1.f})
                 k.Fill([s](vec2 p) { return Circle(p - vec2(s * 0.3f, 0.12f), 0.1f); }, vec4(0.1f, 0.1f, 0.12f, 1));
             k.Fill([](vec2 p) { return std::max(std::abs(Circle(p - vec2(0, -0.05f), 0.35f)) - 0.05f, p.y + 0.15f); }, vec4(0.1f, 0.1f, 0.12f, 1));
         }},
        {"icon_wheel", [](Cell& k) {
             for (int i = 0; i < 8; ++i) {
                 float a0 = i * kPi / 4, a1 = (i + 1) * kPi / 4;
                 vec4 c = i % 2 ? vec4(1.f) : vec4(0.75f, 0.75f, 0.75f, 1.f);
                 // The extra vertex halfway along the arc keeps the straight edges near the
                 // circle. They dip to about 0.88 at worst, which the rim drawn afterwards hides,
                 // as it covers radii 0.83 to 0.97.
                 k.Fill([=](vec2 p) { return Polygon(p, {{0, 0}, {std::cos(a0) * 0.9f, std::sin(a0) * 0.9f}, {std::cos((a0 + a1) / 2) * 0.9f, std::sin((a0 + a1) / 2) * 0.9f}, {std::cos(a1) * 0.9f, std::sin(a1) * 0.9f}}); }, c);
             }
             k.Fill([](vec2 p) { return std::abs(Circle(p, 0.9f)) - 0.07f; }, kWhite);
         }},
        {"icon_pills", [](Cell& k) {
             k.Fill([](vec2 p) {
                 // Rotates the sample point by 45 degrees so the upright capsule appears leaning
                 // to the upper right. The second fill must use the same matrix, or its half would
                 // not line up.
                 vec2 r = glm::mat2(0.7071f, 0.7071f, -0.7071f, 0.7071f) * p;
                 return RoundBox(r, vec2(0.35f, 0.85f), 0.35f);
             }, kWhite);
             k.Fill([](vec2 p) {
                 vec2 r = glm::mat2(0.7071f, 0.7071f, -0.7071f, 0.7071f) * p;
                 // Intersecting with r.y < 0 recolours just the lower half along the capsule's own
                 // axis.
                 return std::max(RoundBox(r, vec2(0.35f, 0.85f), 0.35f), r.y);
             }, vec4(0.75f, 0.75f, 0.75f, 1));
         }},
    };
}

// ---- surface textures ----

uint32_t Hash(int x, int y) {
    // Unsigned arithmetic makes the overflow wrap in a defined way, so a lattice point has the
    // same value on each run.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Value noise that tiles every `period` lattice cells.
float Noise(float x, float y, int period) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    // The double modulo brings negative indices into range too: with period 4, -1 becomes 3 and 4
    // becomes 0. That wrap is what makes opposite edges match.
    auto v = [&](int a, int b) { return (Hash(((a % period) + period) % period, ((b % period) + period) % period) & 0xFFFF) / 65535.f; };
    // Smoothstep weights have zero slope at lattice lines, which hides the grid that plain linear
    // blending would show.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * sx;
    float bot = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * sx;
    return top + (bot - top) * sy;
}
// Sums four octaves, each with twice the frequency and half the weight of the one before; base 4
// gives periods 4, 8, 16 and 32. Passing each octave's own frequency as its period makes the sum
// tile over 0..1 in u and v, and dividing by the weight total, 0.9375, keeps it in 0..1.
float Fbm(float u, float v, int base) {
    float s = 0, a = 0.5f, norm = 0;
    for (int o = 0; o < 4; ++o) {
        int period = base << o;
        s += a * Noise(u * period, v * period, period);
        norm += a;
        a *= 0.5f;
    }
    return s / norm;
}
}  // namespace

RgbaImage MakeSurfaceTexture(const std::string& name) {
    // Must stay in step with the branches below: a name listed here without a branch comes out
    // plain white, and a branch whose name isn't listed is never reached. An unlisted name returns
    // an image with no pixels filled in.
    static const std::set<std::string> known = {"checker", "stripes", "grid", "noise", "dots", "water", "bricks", "windows", "road", "wood"};
    RgbaImage img;
    if (!known.count(name)) return img;
    const int n = 256;
    img.width = img.height = n;
    img.pixels.resize(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            // Branches set a tint c, a brightness g, or both; they are multiplied together at the
            // end, with alpha left out of the multiplication.
            vec4 c(1.f);
            float g = 1;
            if (name == "checker") g = ((x / 32 + y / 32) % 2) ? 1.f : 0.82f;
            else if (name == "stripes") g = (y / 32) % 2 ? 1.f : 0.78f;
            else if (name == "grid") g = (x % 64 < 3 || y % 64 < 3) ? 0.7f : 1.f;
            else if (name == "noise") g = 0.84f + 0.16f * Fbm(u, v, 4);
            else if (name == "dots") g = glm::length(vec2(std::fmod(u * 8, 1.f), std::fmod(v * 8, 1.f)) - vec2(0.5f)) < 0.22f ? 0.75f : 1.f;
            else if (name == "bricks") {
                int row = y / 32;
                // Odd rows shift by 32 texels, half a 64-texel brick. The tile holds 8 rows and 4
                // bricks per row, so the bond continues across its edges.
                int bx = (x + (row % 2) * 32) % 64;
                bool mortar = y % 32 < 3 || bx < 3;
                g = mortar ? 0.62f : 0.9f + 0.1f * Fbm(u, v, 8);
            } else if (name == "windows") {
                int cx = x % 64, cy = y % 64;
                bool window = cx > 14 && cx < 50 && cy > 12 && cy < 52;
                // Hashing the window's index, not the texel's, gives a whole pane one state;
                // testing two bits lights roughly one in four.
                bool lit = (Hash(x / 64, y / 64) & 3) == 0;
                if (window) c = lit ? vec4(1.f, 0.95f, 0.7f, 1) : vec4(0.55f, 0.62f, 0.72f, 1);
                g = window ? 1.f : 0.9f;
            } else if (name == "road") {
                float n0 = 0.9f + 0.1f * Fbm(u, v, 16);
                // The line runs along v, with four dashes per tile, each followed by a gap of
                // equal length.
                bool dash = std::abs(u - 0.5f) < 0.015f && std::fmod(v * 4, 1.f) < 0.5f;
                bool edge = std::abs(u - 0.04f) < 0.012f || std::abs(u - 0.96f) < 0.012f;
                g = (dash || edge) ? 1.f : 0.55f * n0;
                if (dash || edge) c = vec4(1.f, 1.f, 0.95f, 1);
            } else if (name == "wood") {
                // The stripes make 18 whole cycles across u, so they meet at the tile's edges; the
                // noise bends them and tiles as well.
                float grain = std::sin((u * 6 + 0.6f * Fbm(u, v, 4)) * 2 * kPi * 3);
                g = 0.86f + 0.08f * grain + 0.06f * Fbm(u, v, 8);
            } else if (name == "water") {
                // Caustic-like bright lines over two blues; tiles in both directions.
                float w1 = Fbm(u, v, 4);
                // A different base and offset keep this field from following w1. It still tiles,
                // because the noise wraps its lattice.
                float w2 = Fbm(u + 0.37f, v + 0.11f, 8);
                // Lines appear where the two fields nearly agree and vanish once they differ by
                // 1/9 or more; squaring the value below thins them.
                float line = 1.f - std::min(1.f, std::abs(w1 - w2) * 9.f);
                vec4 deep(0.10f, 0.45f, 0.78f, 1), light(0.30f, 0.72f, 0.95f, 1);
                c = glm::mix(deep, light, w1) + vec4(0.45f, 0.45f, 0.4f, 0) * line * line;
                c.w = 1;
            }
            // The clamp matters for water, where the added highlight can push a channel past 1 and
            // the byte conversion would overflow.
            c = glm::clamp(vec4(glm::vec3(c) * g, c.w), 0.f, 1.f);
            uint8_t* d = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
            for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(std::lround(c[k] * 255));
        }
    return img;
}

// Starts from a fully transparent image, which the blending in the cells depends on, and then
// fills cells left to right, row by row. The table must not hold more entries than the grid has
// cells, since nothing here checks for it.
SpriteSheet::SpriteSheet() {
    m_image.width = m_image.height = kSize;
    m_image.pixels.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    int i = 0;
    for (const SpriteDef& def : Definitions()) {
        int cx = (i % kColumns) * kCell, cy = (i / kColumns) * kCell;
        ++i;
        // Each cell keeps a 2-texel clear margin so neighbours never bleed in when filtered.
        Cell cell(m_image, cx + 2, cy + 2, kCell - 4);
        def.draw(cell);
        Sprite s;
        // The coordinates cover only the drawn area, leaving out the 2-texel margin, so these
        // insets must match the ones given to the cell.
        s.uvMin = {static_cast<float>(cx + 2) / kSize, static_cast<float>(cy + 2) / kSize};
        s.uvMax = {static_cast<float>(cx + kCell - 2) / kSize, static_cast<float>(cy + kCell - 2) / kSize};
        if (std::string(def.name) == "white") {
            // Sample the middle so the edge never shows.
            glm::vec2 mid = (s.uvMin + s.uvMax) * 0.5f;
            s.uvMin = s.uvMax = mid;
        }
        s.sliced = def.sliceTexels > 0;
        s.borderTexels = def.sliceTexels;
        s.borderUnits = def.sliceUnits;
        // Names must be unique: a repeated one would replace the earlier sprite, though both would
        // still take up a cell.
        m_sprites[def.name] = s;
    }
}

// Unknown names don't fail: they yield the white sprite and log one warning per name. The set of
// reported names is static, so it is shared by all sheets and lasts for the whole run.
const Sprite& SpriteSheet::Find(const std::string& name) const {
    auto it = m_sprites.find(name);
    if (it != m_sprites.end()) return it->second;
    static std::set<std::string> reported;
    if (reported.insert(name).second) engine::Log::Warning("Unknown sprite '" + name + "', drawn as white");
    return m_sprites.at("white");
}

// Sorted so that callers get a stable order that doesn't depend on how the container stores its
// keys.
std::vector<std::string> SpriteSheet::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : m_sprites) out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace render
