/*
 * Bakes glyphs on demand into one square atlas of signed distance fields and lays UTF-8 text out
 * as quads that sample it. LayoutText decodes code points, takes a glyph for each from
 * FontAtlas::Get, breaks lines and emits the quads; Get bakes on first use and Place finds the
 * room. When the atlas is full it is wiped and its generation goes up, after which earlier texture
 * coordinates no longer hold. Load has to succeed first, as Bake gives blank glyphs without a
 * regular face. Metrics are kept in line units, where 1 is ascent minus descent, and are
 * multiplied by the text size at the end.
 */
#include "render/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "engine/log.h"
#include "engine/resources.h"

namespace render {

// stbtt_fontinfo points into the font's bytes instead of copying them, so data must stay unchanged
// and live as long as info.
struct FontAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1;     // font units to bake pixels
    float lineUnits = 1; // font units in one line (ascent - descent)
};

namespace {
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !out.empty();
}

// SDF value at the glyph's edge; distances fall off by kDistScale per texel.
constexpr unsigned char kOnEdge = 128;
// With this slope the value reaches 0 exactly kPadding texels outside the edge: 128 - kPadding *
// (128 / kPadding).
constexpr float kDistScale = 128.f / FontAtlas::kPadding;
}  // namespace

FontAtlas::FontAtlas() : m_pixels(static_cast<size_t>(kSize) * kSize, 0) {}
FontAtlas::~FontAtlas() = default;

// Returns the first match, trying the data folder, then the build's font folder, then the
// system's, or an empty string that LoadFace turns into a null face. The error_code overload makes
// an unreadable path count as absent instead of throwing.
std::string FontAtlas::FindFont(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> places{engine::Resources::DataDir() / "fonts" / file};
#ifdef AGESPRINT_FONT_DIR
    places.push_back(fs::path(AGESPRINT_FONT_DIR) / file);
#endif
    // The system's full Latin faces, as Debian installs them. Its CJK collection has cubic
    // outlines, which distance fields are not made from: that face comes from the build only.
    if (file != kFallbackFile) places.push_back(fs::path("/usr/share/fonts/truetype/dejavu") / file);
    for (const fs::path& p : places)
        if (fs::is_regular_file(p, ec)) return p.string();
    return "";
}

std::unique_ptr<FontAtlas::Face> FontAtlas::LoadFace(const std::string& path) {
    if (path.empty()) return nullptr;
    auto face = std::make_unique<Face>();
    if (!ReadFile(path, face->data)) return nullptr;
    int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) return nullptr;
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info, &asc, &desc, &gap);
    // The floor of 1 keeps later divisions from hitting zero. A face with ascent 1900 and descent
    // -500 has 2400 units to the line, and the scale below maps those same 2400 units to
    // kBakePixels.
    face->lineUnits = static_cast<float>(std::max(1, asc - desc));
    face->scale = stbtt_ScaleForPixelHeight(&face->info, kBakePixels);
    return face;
}

namespace {
// Scripts only the fallback face has: kana, CJK ideographs, Hangul, full-width forms.
bool NeedsFallbackFace(uint32_t cp) { return cp >= 0x2E80 && cp <= 0xFFEF; }
}  // namespace

bool FontAtlas::LoadFallback(const std::string& path) {
    auto face = LoadFace(path);
    if (!face) {
        engine::Log::Warning("Fallback font could not be read: " + path);
        return false;
    }
    m_fallback = std::move(face);
    // Characters looked up before this face arrived are cached as a borrowed '?'. Wiping makes
    // them bake again, now with the fallback available.
    Wipe();
    return true;
}

// Just the regular face is required. A null bold or fallback face is skipped at lookup, and line
// metrics come from the regular face, so mixing faces does not move the baseline.
bool FontAtlas::Load(const std::string& regularPath, const std::string& boldPath, const std::string& fallbackPath) {
    m_regular = LoadFace(regularPath);
    if (!m_regular) {
        engine::Log::Error("Font not found: " + (regularPath.empty() ? std::string(kRegularFile) : regularPath) +
                           " (text will not be drawn)");
        return false;
    }
    m_bold = LoadFace(boldPath);
    m_fallback = LoadFace(fallbackPath);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&m_regular->info, &asc, &desc, &gap);
    m_ascent = static_cast<float>(asc) / m_regular->lineUnits;
    m_lineGap = static_cast<float>(gap) / m_regular->lineUnits;
    return true;
}

bool FontAtlas::Has(uint32_t cp) const {
    for (const Face* f : {m_regular.get(), m_bold.get(), m_fallback.get()})
        if (f && stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp))) return true;
    return false;
}

const Glyph& FontAtlas::Get(uint32_t cp, bool bold) {
    // The low bit holds the weight, so 'A' (65) is key 130 in regular and 131 in bold.
    uint64_t key = (static_cast<uint64_t>(cp) << 1) | (bold ? 1u : 0u);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) return it->second;
    Glyph g = Bake(cp, bold);
    // Inserted after Bake returns, since Bake may wipe the map or add '?' to it. The returned
    // reference lasts until the next Wipe, which is why LayoutText copies each glyph.
    return m_glyphs.emplace(key, g).first->second;
}

Glyph FontAtlas::Bake(uint32_t cp, bool bold) {
    Glyph g;
    if (!m_regular) return g;
    // Bold face first when asked, then regular, then the fallback for scripts DejaVu lacks.
    Face* faces[3] = {bold && m_bold ? m_bold.get() : m_regular.get(), m_regular.get(), m_fallback.get()};
    Face* face = nullptr;
    int index = 0;
    for (Face* f : faces) {
        if (!f) continue;
        index = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp));
        if (index) {
            face = f;
            break;
        }
    }
    if (!face) {
        // Records that a character needed the fallback's scripts but no loaded face had it.
        if (NeedsFallbackFace(cp)) m_wantsFallback = true;
        // Stops the recursion below when '?' itself has no glyph. Control characters also come
        // back blank, without being counted as missing.
        if (cp == '?' || cp < 32) return g;
        Glyph stand = Get('?', bold);
        stand.missing = true;
        return stand;
    }
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->info, index, &adv, &lsb);
    g.advance = static_cast<float>(adv) / face->lineUnits;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&face->info, face->scale, index, kPadding, kOnEdge, kDistScale, &w, &h, &xoff, &yoff);
    if (!sdf) return g;  // blank glyph (space)
    int x = 0, y = 0;
    if (!Place(w, h, &x, &y)) {
        // A full atlas is emptied and the glyph tried once more. A second failure means it is too
        // large even for an empty atlas, so it keeps its advance but gets no image.
        Wipe();
        if (!Place(w, h, &x, &y)) {
            stbtt_FreeSDF(sdf, nullptr);
            return g;
        }
    }
    for (int r = 0; r < h; ++r) std::memcpy(&m_pixels[static_cast<size_t>(y + r) * kSize + x], sdf + r * w, w);
    stbtt_FreeSDF(sdf, nullptr);
    if (m_dirtyY1 <= m_dirtyY0) m_dirtyY0 = y, m_dirtyY1 = y + h;
    else m_dirtyY0 = std::min(m_dirtyY0, y), m_dirtyY1 = std::max(m_dirtyY1, y + h);

    float px = 1.f / kBakePixels;  // bake pixels to line units
    // stb_truetype measures y downwards from the baseline while quads use y upwards, hence the
    // negation. A glyph with yoff -40 and height 50 spans -10 to 40 bake pixels. The v coordinates
    // are swapped to match, with uvMin on the glyph's bottom row.
    g.min = {xoff * px, -(yoff + h) * px};
    g.max = {(xoff + w) * px, -yoff * px};
    g.uvMin = {static_cast<float>(x) / kSize, static_cast<float>(y + h) / kSize};
    g.uvMax = {static_cast<float>(x + w) / kSize, static_cast<float>(y) / kSize};
    g.visible = true;
    return g;
}

// Fills the atlas in rows from left to right, each row as tall as its tallest glyph. The extra
// texel in each direction keeps neighbours from bleeding into one another when sampled with
// filtering.
bool FontAtlas::Place(int w, int h, int* x, int* y) {
    if (w + 1 > kSize || h + 1 > kSize) return false;
    if (m_penX + w + 1 > kSize) {
        m_penX = 0;
        m_penY += m_rowHeight + 1;
        m_rowHeight = 0;
    }
    if (m_penY + h + 1 > kSize) return false;
    *x = m_penX, *y = m_penY;
    m_penX += w + 1;
    m_rowHeight = std::max(m_rowHeight, h);
    return true;
}

void FontAtlas::Wipe() {
    std::fill(m_pixels.begin(), m_pixels.end(), 0);
    m_glyphs.clear();
    m_penX = m_penY = m_rowHeight = 0;
    // The whole atlas is marked as changed, so texels of the old glyphs are replaced in the
    // uploaded copy too.
    m_dirtyY0 = 0, m_dirtyY1 = kSize;
    ++m_generation;
}

// Hands over the changed rows as a half-open range and resets it, so the caller must upload them
// now: the next call will not report them again.
bool FontAtlas::TakeDirtyRows(int* y0, int* y1) {
    if (m_dirtyY1 <= m_dirtyY0) return false;
    *y0 = m_dirtyY0, *y1 = m_dirtyY1;
    m_dirtyY0 = m_dirtyY1 = 0;
    return true;
}

float FontAtlas::Kerning(uint32_t a, uint32_t b, bool bold) const {
    const Face* f = bold && m_bold ? m_bold.get() : m_regular.get();
    if (!f) return 0;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(a), static_cast<int>(b))) / f->lineUnits;
}

engine::TextBlock FontMeasure::Measure(std::string_view utf8, const engine::TextStyle& style) {
    TextLayoutOptions o;
    o.size = style.size;
    o.bold = style.bold;
    o.lineSpacing = style.lineSpacing;
    o.wrapWidth = style.wrapWidth;
    o.hAlign = style.align == engine::TextStyle::Align::Left    ? HAlign::Left
               : style.align == engine::TextStyle::Align::Right ? HAlign::Right
                                                                : HAlign::Center;
    LayoutText(m_font, utf8, o, m_last);
    return {m_last.size, m_last.missingGlyphs};
}

// Needs i < s.size() and moves i forward by at least one byte, so a decoding loop always ends. The
// bytes E2 82 AC give 2, then 0x82, then 0x20AC. Overlong forms are not rejected.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // A stray continuation byte or a sequence cut off by the end of the text uses up just its
    // first byte.
    if (extra < 0 || i + extra > s.size()) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        unsigned char n = byte(i);
        // The offending byte is not consumed, so a normal character after a broken sequence is
        // still decoded by the next call.
        if ((n & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (n & 0x3F);
        ++i;
    }
    return cp;
}

namespace {
bool BreaksAnywhere(uint32_t cp) {
    // CJK text has no spaces; a line may break between any two of its characters.
    return (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF);
}
}  // namespace

void LayoutText(FontAtlas& font, std::string_view text, const TextLayoutOptions& o, TextLayout& out) {
    out.quads.clear();
    out.size = {0, 0};
    out.lines = 0;
    out.missingGlyphs = 0;
    struct Item {
        uint32_t cp;
        float x;
        Glyph g;
    };
    std::vector<std::vector<Item>> lines(1);
    std::vector<float> widths(1, 0.f);
    float pen = 0;
    uint32_t prev = 0;
    size_t lastBreak = 0;  // index in the current line after which it may break
    bool haveBreak = false;
    float wrap = o.wrapWidth > 0 ? o.wrapWidth / o.size : 0;  // in line units

    auto newLine = [&]() {
        lines.emplace_back();
        widths.push_back(0.f);
        pen = 0;
        prev = 0;
        haveBreak = false;
    };
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\r') continue;
        if (cp == '\n') {
            newLine();
            continue;
        }
        Glyph g = font.Get(cp, o.bold);
        if (g.missing) ++out.missingGlyphs;
        if (prev) pen += font.Kerning(prev, cp, o.bold);
        auto& line = lines.back();
        // Spaces may hang over the limit instead of starting a new line. The check for an empty
        // line lets a character wider than the limit stand alone rather than wrap without end.
        if (wrap > 0 && cp != ' ' && pen + g.advance > wrap && !line.empty()) {
            // Move the words after the last break opportunity to a new line.
            // Without a break opportunity the word is split before this character.
            std::vector<Item> carry;
            // In "go now", if 'w' does not fit, lastBreak is 3, so 'n' and 'o' move down and "go "
            // stays. Their x values are then shifted to start at 0.
            if (haveBreak && lastBreak < line.size()) {
                carry.assign(line.begin() + static_cast<long>(lastBreak), line.end());
                line.resize(lastBreak);
            }
            newLine();
            while (!carry.empty() && carry.front().cp == ' ') carry.erase(carry.begin());
            float shift = carry.empty() ? 0 : carry.front().x;
            for (auto& it : carry) {
                it.x -= shift;
                lines.back().push_back(it);
            }
            pen = carry.empty() ? 0 : carry.back().x + carry.back().g.advance;
            prev = carry.empty() ? 0 : carry.back().cp;
            if (prev) pen += font.Kerning(prev, cp, o.bold);
        }
        // Fetched again because newLine may have reallocated the outer vector, leaving the earlier
        // reference to the line dangling.
        auto& cur = lines.back();
        cur.push_back({cp, pen, g});
        pen += g.advance;
        prev = cp;
        if (cp == ' ') {
            lastBreak = cur.size();
            haveBreak = true;
        } else if (BreaksAnywhere(cp)) {
            lastBreak = cur.size();
            haveBreak = true;
        }
        widths.back() = pen;
    }
    for (size_t l = 0; l < lines.size(); ++l) {
        // Trailing spaces take no room when aligning.
        auto& line = lines[l];
        float w = 0;
        for (auto& it : line)
            if (it.cp != ' ') w = it.x + it.g.advance;
        widths[l] = w;
    }
    float blockW = 0;
    for (float w : widths) blockW = std::max(blockW, w);
    // The first line counts as 1 and later lines add a step each: with no line gap, spacing 1.2,
    // three lines and size 10, the height is (1 + 2 * 1.2) * 10 = 34.
    float lineStep = (1.f + font.lineGap()) * o.lineSpacing;
    out.lines = static_cast<int>(lines.size());
    out.size = {blockW * o.size, (1.f + (out.lines - 1) * lineStep) * o.size};
    for (size_t l = 0; l < lines.size(); ++l) {
        float startX = o.hAlign == HAlign::Left ? 0 : o.hAlign == HAlign::Center ? (blockW - widths[l]) * 0.5f : blockW - widths[l];
        // The block's top left corner is the origin and y points up, so baselines are negative.
        // With an ascent of 0.8 and size 10, the first one lies at -8.
        float baseline = -(font.ascent() + l * lineStep);
        for (auto& it : lines[l]) {
            if (!it.g.visible) continue;
            TextQuad q;
            q.min = (glm::vec2(startX + it.x, baseline) + it.g.min) * o.size;
            q.max = (glm::vec2(startX + it.x, baseline) + it.g.max) * o.size;
            q.uvMin = it.g.uvMin;
            q.uvMax = it.g.uvMax;
            out.quads.push_back(q);
        }
    }
}

}  // namespace render
