/*
 * Draws by working out, for each pixel near a shape, how much of it the shape covers, and mixing
 * the colour in by that share. The drawing calls here share one path: a bounding box goes to Span,
 * which cuts it to the clip rectangle and rounds it to whole pixels, and Blend then writes each
 * pixel into m_pixels. Text takes its coverage from glyph bitmaps, rasterised on first use and
 * kept in a cache that all canvases share. Without a loadable font, text draws nothing and
 * measures zero, while shapes still work.
 */
#include "tools/levelmap/canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

// The map's own copy of stb, private to this file: the test program links the renderer's too.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace levelmap {

namespace {

// The game's cut faces when the build made them (Latin, digits and punctuation are always kept),
// else Debian's full DejaVu.
std::vector<std::filesystem::path> FontCandidates(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::vector<std::filesystem::path> out;
#ifdef AGESPRINT_FONT_DIR
    out.push_back(std::filesystem::path(AGESPRINT_FONT_DIR) / file);
#endif
    out.push_back(std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file);
    return out;
}

// A rasterised character: alpha holds w * h coverage bytes row by row, and xoff and yoff lead from
// the pen on the baseline to the bitmap's top left corner.
struct Glyph {
    std::vector<uint8_t> alpha;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    float advance = 0;
};

// info keeps pointing into bytes after stbtt_InitFont, so bytes must stay untouched for as long as
// the face is used.
struct Face {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    float ascent = 0, lineUnits = 1;                   // ascent and ascent - descent in font units
    std::map<std::pair<int, uint32_t>, Glyph> glyphs;  // (size in half pixels, code point)

    bool Load(bool bold) {
        for (const auto& path : FontCandidates(bold)) {
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            // A file that opens but does not parse as a font is passed over, and the next
            // candidate is tried.
            if (stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
                int asc = 0, desc = 0, gap = 0;
                stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
                ascent = float(asc);
                // The descent is negative below the baseline, so subtracting it gives the full
                // line height. With ascent 1900 and descent -500 a line is 2400 units, and
                // Scale(24) is 0.01.
                lineUnits = float(asc - desc);
                return true;
            }
        }
        bytes.clear();
        return false;
    }
    float Scale(float px) const { return px / lineUnits; }
    const Glyph& Get(uint32_t cp, float px) {
        // Sizes are rounded to half pixels so that nearly equal ones share a bitmap: 12.3 gives
        // key 25, drawn at 12.5. The bitmap and the advance both use the rounded size.
        const int key = int(std::lround(px * 2.f));
        auto it = glyphs.find({key, cp});
        if (it != glyphs.end()) return it->second;
        Glyph g;
        const float scale = Scale(float(key) / 2.f);
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, int(cp), &adv, &lsb);
        g.advance = float(adv) * scale;
        // A character with no outline, such as a space, yields no bitmap; its alpha stays empty
        // but its advance still moves the pen.
        if (unsigned char* bmp = stbtt_GetCodepointBitmap(&info, scale, scale, int(cp), &g.w, &g.h, &g.xoff, &g.yoff)) {
            g.alpha.assign(bmp, bmp + size_t(g.w) * size_t(g.h));
            stbtt_FreeBitmap(bmp, nullptr);
        }
        // A std::map does not move its entries, so a returned reference stays valid when later
        // glyphs are added.
        return glyphs.emplace(std::make_pair(key, cp), std::move(g)).first->second;
    }
};

// Each weight is loaded at most once, and a failure is remembered so the disk is not searched
// again for every text. Bold falls back to the regular face; null comes back only when that is
// missing too.
Face* FaceFor(bool bold) {
    static std::unique_ptr<Face> faces[2];
    static bool tried[2] = {false, false};
    const int i = bold ? 1 : 0;
    if (!tried[i]) {
        tried[i] = true;
        auto f = std::make_unique<Face>();
        if (f->Load(bold)) faces[i] = std::move(f);
    }
    if (faces[i]) return faces[i].get();
    return bold ? FaceFor(false) : nullptr;
}

// Code points of UTF-8 text; a broken byte reads as '?'.
std::vector<uint32_t> CodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        // The lead byte's top bits give the length: 110 is two bytes, 1110 three, 11110 four. A
        // stray continuation byte gets 0 and, like a sequence cut off by the end of the string,
        // becomes one '?' and a step of one byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte. For C3 A9, C3 & 1F is 3, and
        // shifting in the low six bits of A9 (29) gives E9.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// Distance from p to the segment ab.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Clamping the projection to the segment measures points beyond an end from that end, which is
    // what rounds line ends. A zero-length segment acts as the point a.
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

}  // namespace

Rgba Hex(uint32_t rgb, uint8_t a) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), a}; }
Rgba WithAlpha(Rgba c, uint8_t a) {
    c.a = a;
    return c;
}

bool FontAvailable() { return FaceFor(false) != nullptr; }

// A size below 1 is raised to 1, so there is always a pixel. m_pixels is sized from the raised
// members, which works because they are declared before it. m_clip has no initial value, hence the
// ClearClip.
Canvas::Canvas(int width, int height, Rgba background)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_pixels(size_t(m_width) * size_t(m_height) * 4) {
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = background.r;
        m_pixels[i + 1] = background.g;
        m_pixels[i + 2] = background.b;
        m_pixels[i + 3] = background.a;
    }
    ClearClip();
}

Rgba Canvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    const uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Replaces the previous clip rather than narrowing it. Cutting it to the picture matters for
// memory as well: Blend does not check its coordinates and relies on Span never leaving this
// rectangle. A rectangle wholly outside ends up inverted, and Span then reports nothing to draw.
void Canvas::SetClip(float x0, float y0, float x1, float y1) {
    m_clip[0] = std::max(0.f, x0);
    m_clip[1] = std::max(0.f, y0);
    m_clip[2] = std::min(float(m_width), x1);
    m_clip[3] = std::min(float(m_height), y1);
}

void Canvas::ClearClip() { SetClip(0, 0, float(m_width), float(m_height)); }

// x and y must lie inside the picture. Coverage may be any number, since it is clamped here; the
// shapes pass raw distances and count on that. Example: an opaque 200 at coverage 0.25 over 100
// gives 50 + 75 = 125.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
    const float a = float(c.a) / 255.f * Clamp01(coverage);
    if (a <= 0) return;
    uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    const float keep = 1.f - a;
    p[0] = uint8_t(std::lround(float(c.r) * a + float(p[0]) * keep));
    p[1] = uint8_t(std::lround(float(c.g) * a + float(p[1]) * keep));
    p[2] = uint8_t(std::lround(float(c.b) * a + float(p[2]) * keep));
    p[3] = uint8_t(std::lround(255.f * a + float(p[3]) * keep));
}

bool Canvas::Span(float x0, float y0, float x1, float y1, int& ix0, int& iy0, int& ix1, int& iy1) const {
    // Rounds outward to a half-open range so partly covered pixels are included: 2.3 to 5.1
    // becomes 2 to 6, which is pixels 2, 3, 4 and 5.
    ix0 = int(std::floor(std::max(x0, m_clip[0])));
    iy0 = int(std::floor(std::max(y0, m_clip[1])));
    ix1 = int(std::ceil(std::min(x1, m_clip[2])));
    iy1 = int(std::ceil(std::min(y1, m_clip[3])));
    return ix0 < ix1 && iy0 < iy1;
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba c) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // The clipped edges are kept as fractions because the coverage below is measured from them, so
    // a clip edge inside a pixel is shaded in proportion.
    const float cx0 = std::max(x0, m_clip[0]), cy0 = std::max(y0, m_clip[1]);
    const float cx1 = std::min(x1, m_clip[2]), cy1 = std::min(y1, m_clip[3]);
    int ix0, iy0, ix1, iy1;
    if (!Span(cx0, cy0, cx1, cy1, ix0, iy0, ix1, iy1)) return;
    for (int y = iy0; y < iy1; ++y) {
        // Coverage is the exact overlap, height times width. A rectangle from x 2.25 to 4.5 covers
        // 0.75 of column 2, all of column 3 and half of column 4.
        const float cy = std::min(cy1, float(y + 1)) - std::max(cy0, float(y));
        for (int x = ix0; x < ix1; ++x) {
            const float cx = std::min(cx1, float(x + 1)) - std::max(cx0, float(x));
            Blend(x, y, c, cx * cy);
        }
    }
}

void Canvas::StrokeRect(float x0, float y0, float x1, float y1, float width, Rgba c) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const float h = width / 2.f;
    FillRect(x0 - h, y0 - h, x1 + h, y0 + h, c);
    FillRect(x0 - h, y1 - h, x1 + h, y1 + h, c);
    // The side bars run only between the top and bottom bars, so a see-through colour is not
    // blended twice in the corners.
    FillRect(x0 - h, y0 + h, x0 + h, y1 - h, c);
    FillRect(x1 - h, y0 + h, x1 + h, y1 - h, c);
}

void Canvas::FillCircle(float cx, float cy, float r, Rgba c) {
    int ix0, iy0, ix1, iy1;
    // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel past
    // the radius.
    if (!Span(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, ix0, iy0, ix1, iy1)) return;
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // Coverage falls from 1 to 0 across one pixel centred on the edge: for r = 5, a pixel
            // centre at distance 4.5 gets 1, at 5 gets 0.5 and at 5.5 gets 0.
            Blend(x, y, c, r + 0.5f - d);
        }
}

void Canvas::StrokeCircle(float cx, float cy, float r, float width, Rgba c) {
    const float outer = r + width / 2.f, inner = r - width / 2.f;
    int ix0, iy0, ix1, iy1;
    if (!Span(cx - outer - 1, cy - outer - 1, cx + outer + 1, cy + outer + 1, ix0, iy0, ix1, iy1)) return;
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // The smaller of the outer and inner ramps wins. With r = 10 and width 4 the ring
            // spans 8 to 12: distance 10 is fully covered, 8 and 12 are half covered.
            Blend(x, y, c, std::min(outer + 0.5f - d, d - inner + 0.5f));
        }
}

void Canvas::Line(glm::vec2 a, glm::vec2 b, float width, Rgba c) {
    const float h = width / 2.f;
    int ix0, iy0, ix1, iy1;
    if (!Span(std::min(a.x, b.x) - h - 1, std::min(a.y, b.y) - h - 1, std::max(a.x, b.x) + h + 1, std::max(a.y, b.y) + h + 1, ix0,
              iy0, ix1, iy1))
        return;
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) Blend(x, y, c, h + 0.5f - SegmentDistance({float(x) + 0.5f, float(y) + 0.5f}, a, b));
}

void Canvas::Polyline(const std::vector<glm::vec2>& points, float width, Rgba c) {
    // A single point becomes a dot as wide as the line; an empty list draws nothing.
    if (points.size() == 1) FillCircle(points[0].x, points[0].y, width / 2.f, c);
    if (points.size() < 2) return;
    glm::vec2 lo = points[0], hi = points[0];
    for (const glm::vec2& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float h = width / 2.f;
    int ix0, iy0, ix1, iy1;
    if (!Span(lo.x - h - 1, lo.y - h - 1, hi.x + h + 1, hi.y + h + 1, ix0, iy0, ix1, iy1)) return;
    // The whole line's coverage first, so a see-through line is not blended twice at its joins.
    const int w = ix1 - ix0;
    std::vector<float> coverage(size_t(w) * size_t(iy1 - iy0), 0.f);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec2 a = points[i], b = points[i + 1];
        int sx0, sy0, sx1, sy1;
        if (!Span(std::min(a.x, b.x) - h - 1, std::min(a.y, b.y) - h - 1, std::max(a.x, b.x) + h + 1, std::max(a.y, b.y) + h + 1,
                  sx0, sy0, sx1, sy1))
            continue;
        for (int y = sy0; y < sy1; ++y)
            for (int x = sx0; x < sx1; ++x) {
                // The buffer starts at (ix0, iy0). A segment's box lies within the whole line's
                // box and meets the same clip, so this index stays in range.
                float& cov = coverage[size_t(y - iy0) * size_t(w) + size_t(x - ix0)];
                cov = std::max(cov, h + 0.5f - SegmentDistance({float(x) + 0.5f, float(y) + 0.5f}, a, b));
            }
    }
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) Blend(x, y, c, coverage[size_t(y - iy0) * size_t(w) + size_t(x - ix0)]);
}

void Canvas::FillPolygon(const std::vector<glm::vec2>& points, Rgba c) {
    if (points.size() < 3) return;
    glm::vec2 lo = points[0], hi = points[0];
    for (const glm::vec2& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    int ix0, iy0, ix1, iy1;
    if (!Span(lo.x, lo.y, hi.x, hi.y, ix0, iy0, ix1, iy1)) return;
    auto inside = [&](glm::vec2 p) {
        bool in = false;
        // j trails i by one and starts at the last point, so the outline closes itself and the
        // first point need not be repeated.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const glm::vec2 a = points[i], b = points[j];
            // Counts the edges crossed by a ray going right from p; an odd count means inside. The
            // first test skips horizontal edges, so the division never has a zero divisor, and it
            // counts a vertex shared by two edges consistently.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    };
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside({float(x) + (float(sx) + 0.5f) / 4.f, float(y) + (float(sy) + 0.5f) / 4.f}) ? 1 : 0;
            // Samples sit at 0.125, 0.375, 0.625 and 0.875 in both directions; 8 hits of 16 give
            // half coverage.
            Blend(x, y, c, float(hits) / 16.f);
        }
}

float Canvas::TextWidth(const std::string& text, float px, bool bold) {
    Face* face = FaceFor(bold);
    if (!face) return 0;
    float w = 0;
    const std::vector<uint32_t> cps = CodePoints(text);
    for (size_t i = 0; i < cps.size(); ++i) {
        w += face->Get(cps[i], px).advance;
        // Kerning applies between neighbours only, so none follows the last character. Text
        // advances its pen by the same sums, and the two must stay in step for centred and
        // right-aligned text to land correctly.
        if (i + 1 < cps.size())
            w += float(stbtt_GetCodepointKernAdvance(&face->info, int(cps[i]), int(cps[i + 1]))) * face->Scale(px);
    }
    return w;
}

float Canvas::Text(float x, float top, const std::string& text, float px, Rgba c, Align align, bool bold) {
    Face* face = FaceFor(bold);
    if (!face) return 0;
    const float width = TextWidth(text, px, bold);
    float pen = align == Align::Left ? x : align == Align::Center ? x - width / 2.f : x - width;
    const int baseline = int(std::lround(top + face->ascent * face->Scale(px)));
    const std::vector<uint32_t> cps = CodePoints(text);
    for (size_t i = 0; i < cps.size(); ++i) {
        const Glyph& g = face->Get(cps[i], px);
        // The pen keeps its fraction and is rounded only to place a glyph, so rounding errors do
        // not add up along the line.
        const int gx = int(std::lround(pen)) + g.xoff, gy = baseline + g.yoff;
        int ix0, iy0, ix1, iy1;
        if (!g.alpha.empty() && Span(float(gx), float(gy), float(gx + g.w), float(gy + g.h), ix0, iy0, ix1, iy1))
            for (int y = iy0; y < iy1; ++y)
                for (int xx = ix0; xx < ix1; ++xx)
                    Blend(xx, y, c, float(g.alpha[size_t(y - gy) * size_t(g.w) + size_t(xx - gx)]) / 255.f);
        pen += g.advance;
        if (i + 1 < cps.size())
            pen += float(stbtt_GetCodepointKernAdvance(&face->info, int(cps[i]), int(cps[i + 1]))) * face->Scale(px);
    }
    return width;
}

void Canvas::Draw(const Canvas& other, int x, int y) {
    int ix0, iy0, ix1, iy1;
    // This canvas's clip applies, not the clip of `other`. Source pixels are blended by their own
    // alpha, so transparent ones leave the picture as it was.
    if (!Span(float(x), float(y), float(x + other.m_width), float(y + other.m_height), ix0, iy0, ix1, iy1)) return;
    for (int yy = iy0; yy < iy1; ++yy)
        for (int xx = ix0; xx < ix1; ++xx) {
            const Rgba c = other.At(xx - x, yy - y);
            Blend(xx, yy, c, 1.f);
        }
}

void Canvas::WritePng(const std::filesystem::path& file) const {
    // The last argument is the bytes per row; rows are stored without padding.
    if (!stbi_write_png(file.string().c_str(), m_width, m_height, 4, m_pixels.data(), m_width * 4))
        throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace levelmap
