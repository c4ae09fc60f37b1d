#pragma once
// Text for the scene labels and the UI: a signed-distance-field glyph atlas baked on demand with
// stb_truetype from DejaVu Sans (regular and bold), falling back to Noto Sans CJK (bold) for
// kana, ideographs and Hangul, and a layout that turns UTF-8 into positioned quads. The build cuts
// each font to the characters the game's texts use (tools/fonts/subset_fonts.py). They are read
// from the data folder's fonts/ when they are there (the browser bundle carries the Latin faces
// so), else from the build's fonts/ folder, else (Latin only) from the system's full copies. In the browser
// the CJK face is not in the first download: the atlas notes the first CJK character it cannot
// draw and the renderer fetches the font then.
// Distance fields keep glyphs sharp at any size and give outlines for free. No GL here: the
// renderer uploads the rows marked dirty.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/text_layout.h"

namespace render {

struct Glyph {
    // Quad relative to the pen on the baseline, y up, in units of the line size (1 = one line).
    glm::vec2 min{0.f}, max{0.f};
    glm::vec2 uvMin{0.f}, uvMax{0.f};
    float advance = 0;
    bool visible = false;  // spaces and unknown characters draw nothing
    bool missing = false;  // no face has the character: this is the '?' drawn instead
};

class FontAtlas {
public:
    static constexpr int kSize = 2048;     // atlas width and height in texels (one channel)
    static constexpr float kBakePixels = 48.f;
    static constexpr int kPadding = 6;     // texels of distance field around each glyph

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    static constexpr const char* kRegularFile = "DejaVuSans.ttf";
    static constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
    static constexpr const char* kFallbackFile = "NotoSansCJK-Bold.ttf";
    // <data folder>/fonts/<file>, else the build's cut copy, else the system's full font (Latin
    // faces only); empty when none exists.
    static std::string FindFont(const std::string& file);

    // Reads the fonts; false (and one log line) when the regular face is missing. An empty or
    // missing fallback leaves CJK characters as '?' until LoadFallback.
    bool Load(const std::string& regularPath = FindFont(kRegularFile), const std::string& boldPath = FindFont(kBoldFile),
              const std::string& fallbackPath = FindFont(kFallbackFile));
    bool loaded() const { return m_regular != nullptr; }
    // Adds the fallback face later; the atlas starts over so characters drawn as '?' are redone.
    bool LoadFallback(const std::string& path);
    // A CJK character was asked for and no face has it: the fallback font is wanted.
    bool wantsFallback() const { return m_wantsFallback && !m_fallback; }

    const Glyph& Get(uint32_t codepoint, bool bold);
    // Whether a face that is loaded can draw the character (else it shows as '?').
    bool Has(uint32_t codepoint) const;
    float Kerning(uint32_t left, uint32_t right, bool bold) const;
    float ascent() const { return m_ascent; }    // baseline to top of a line, line units
    float lineGap() const { return m_lineGap; }  // extra space between lines, line units
    // Distance-field spread: one texel of distance in line units at the bake size.
    static float TexelInLineUnits() { return 1.f / kBakePixels; }

    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    // Rows changed since the last call ([y0, y1)); false when nothing changed.
    bool TakeDirtyRows(int* y0, int* y1);
    // Bumped when the atlas was wiped to make room (layouts made before must be rebuilt).
    uint64_t generation() const { return m_generation; }
    size_t glyphCount() const { return m_glyphs.size(); }

private:
    struct Face;
    static std::unique_ptr<Face> LoadFace(const std::string& path);
    Glyph Bake(uint32_t codepoint, bool bold);
    bool Place(int w, int h, int* x, int* y);
    void Wipe();

    std::unique_ptr<Face> m_regular, m_bold, m_fallback;
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    std::vector<uint8_t> m_pixels;
    int m_penX = 0, m_penY = 0, m_rowHeight = 0;
    int m_dirtyY0 = 0, m_dirtyY1 = 0;
    float m_ascent = 0.75f, m_lineGap = 0.f;
    uint64_t m_generation = 1;
    bool m_wantsFallback = false;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextQuad {
    glm::vec2 min, max;      // y up
    glm::vec2 uvMin, uvMax;
};

struct TextLayoutOptions {
    float size = 1;          // line size in output units
    HAlign hAlign = HAlign::Center;
    bool bold = false;
    float lineSpacing = 1;
    float wrapWidth = 0;     // > 0: break lines at spaces to stay within this width
};

struct TextLayout {
    std::vector<TextQuad> quads;
    glm::vec2 size{0.f};     // width of the widest line, height of all lines
    int lines = 0;
    int missingGlyphs = 0;   // characters drawn as '?' for want of a face that has them
};

// Lays out UTF-8 text as a block whose top-left corner is at the origin (lines go down, y up);
// lines are aligned inside the block's width.
void LayoutText(FontAtlas& font, std::string_view utf8, const TextLayoutOptions& options, TextLayout& out);

// The atlas as the engine's text measure, for code that asks where text goes without drawing it.
// It keeps the layout of its last measure, so fitting a text and then drawing it lays it out once.
class FontMeasure : public engine::TextMeasure {
public:
    explicit FontMeasure(FontAtlas& font) : m_font(font) {}
    engine::TextBlock Measure(std::string_view utf8, const engine::TextStyle& style) override;
    const TextLayout& last() const { return m_last; }

private:
    FontAtlas& m_font;
    TextLayout m_last;
};

// Next code point of a UTF-8 string (invalid bytes read as U+FFFD); advances `i`.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace render
