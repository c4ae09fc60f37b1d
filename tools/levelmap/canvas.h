#pragma once
// A small RGBA picture for the level map: filled and stroked shapes with smoothed edges, text in
// the game's own font (DejaVu Sans through stb_truetype) and a PNG writer (stb_image_write, as the
// renderer's screenshots use). Coordinates are pixels from the top left; everything is clipped to
// the picture and to the clip rectangle, so a shape may reach outside either.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace levelmap {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};
// 0xRRGGBB with an alpha.
Rgba Hex(uint32_t rgb, uint8_t a = 255);
Rgba WithAlpha(Rgba c, uint8_t a);

enum class Align { Left, Center, Right };

class Canvas {
public:
    Canvas(int width, int height, Rgba background);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgba At(int x, int y) const;

    // Later drawing stays inside this rectangle (and the picture); ClearClip lifts it.
    void SetClip(float x0, float y0, float x1, float y1);
    void ClearClip();

    void FillRect(float x0, float y0, float x1, float y1, Rgba c);
    void StrokeRect(float x0, float y0, float x1, float y1, float width, Rgba c);
    void FillCircle(float cx, float cy, float r, Rgba c);
    void StrokeCircle(float cx, float cy, float r, float width, Rgba c);
    // A line with round ends.
    void Line(glm::vec2 a, glm::vec2 b, float width, Rgba c);
    void Polyline(const std::vector<glm::vec2>& points, float width, Rgba c);
    // Any simple polygon (even-odd), edges smoothed by 4×4 samples a pixel.
    void FillPolygon(const std::vector<glm::vec2>& points, Rgba c);

    // Text on one line, `top` the top of its line; returns its width. `px` is the line height.
    float Text(float x, float top, const std::string& text, float px, Rgba c, Align align = Align::Left, bool bold = false);
    static float TextWidth(const std::string& text, float px, bool bold = false);

    // Copies `other` with its top left at (x, y), over what is there.
    void Draw(const Canvas& other, int x, int y);

    // Throws std::runtime_error naming the file when it cannot be written.
    void WritePng(const std::filesystem::path& file) const;

private:
    // Blends `c` into a pixel with `coverage` (0..1) of its alpha.
    void Blend(int x, int y, Rgba c, float coverage);
    // The pixel range a shape's bounding box covers after clipping; false when none.
    bool Span(float x0, float y0, float x1, float y1, int& ix0, int& iy0, int& ix1, int& iy1) const;

    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
    float m_clip[4];
};

// Whether the font could be loaded; the picture's text is missing without it (say so once).
bool FontAvailable();

}  // namespace levelmap
