/*
 * Converts colours between float channels, 8-bit channels, a packed integer, HSV, hex strings and
 * JSON values. The functions share no mutable state and can be called in any order. Float colours
 * become bytes through ToByte, while the Color32 blend rounds its own channels the same way. The
 * two readers of outside data give an empty optional for bad input rather than a partial colour,
 * and a JSON string goes through the same parser as plain hex text.
 */
#include "engine/color.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/numbers.h"

namespace engine {

namespace {

uint8_t ToByte(float channel) {
    float c = std::clamp(channel, 0.0f, 1.0f);
    // NaN passes through std::clamp because its comparisons are false, and converting it to
    // uint8_t would be undefined, so it becomes 0 here.
    if (std::isnan(channel)) c = 0.0f;
    return uint8_t(RoundHalfEven(double(c * 255.0f)));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Channels are widened before the shift: a uint8_t promotes to int, where an alpha of 128 or more
// shifted by 24 would reach the sign bit.
uint32_t Pack(Color32 c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24; }

Color32 Unpack(uint32_t p) { return {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)}; }

Color32 ToColor32(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

Hsv RgbToHsv(const Color& c) {
    const float max = std::max({c.r, c.g, c.b});
    const float min = std::min({c.r, c.g, c.b});
    const float delta = max - min;
    Hsv out;
    out.v = max;
    out.s = max > 0.0f ? delta / max : 0.0f;
    if (delta <= 0.0f) return out;
    float h;
    // On a tie the earlier channel wins. Magenta (1, 0, 1) takes the red branch with -1, which
    // becomes -1/6 and then wraps to 5/6.
    if (c.r >= c.g && c.r >= c.b) h = (c.g - c.b) / delta;
    else if (c.g >= c.b) h = 2.0f + (c.b - c.r) / delta;
    else h = 4.0f + (c.r - c.g) / delta;
    h /= 6.0f;
    if (h < 0.0f) h += 1.0f;
    out.h = h;
    return out;
}

Color HsvToRgb(float h, float s, float v, bool hdr) {
    Color out{v, v, v, 1.0f};
    if (s != 0.0f) {
        float hh = h - std::floor(h);  // hue wraps around the colour wheel
        float sector = hh * 6.0f;
        int i = int(std::floor(sector));
        float f = sector - float(i);
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        // A tiny negative h can round hh up to exactly 1, making i 6; the modulo sends that to
        // case 0, the same colour as hue 0. With h = 0.25 and s = v = 1, sector is 1.5 and case 1
        // gives (0.5, 1, 0).
        switch (i % 6) {
            case 0: out = {v, t, p, 1.0f}; break;
            case 1: out = {q, v, p, 1.0f}; break;
            case 2: out = {p, v, t, 1.0f}; break;
            case 3: out = {p, q, v, 1.0f}; break;
            case 4: out = {t, p, v, 1.0f}; break;
            default: out = {v, p, q, 1.0f}; break;
        }
    }
    if (!hdr) {
        out.r = std::clamp(out.r, 0.0f, 1.0f);
        out.g = std::clamp(out.g, 0.0f, 1.0f);
        out.b = std::clamp(out.b, 0.0f, 1.0f);
    }
    return out;
}

Color32 DeriveColor32(float h, float s, float v) {
    // Out-of-range channels are clamped only in ToByte: s = 1.5 with v = 1 makes p -0.5, stored as
    // 0.
    Color32 c = ToColor32(HsvToRgb(h, s, v, true));
    c.a = 255;
    return c;
}

Color LerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f)); }

Color32 Lerp(Color32 a, Color32 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // With t in 0..1 the result stays between x and y, so it fits a byte; 0 to 255 at 0.5 is
    // 127.5, stored as 128.
    auto ch = [t](uint8_t x, uint8_t y) { return uint8_t(RoundHalfEven(double(x + (float(y) - float(x)) * t))); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

std::optional<Color32> ParseHtmlColor(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    text.remove_prefix(1);
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    uint8_t ch[4] = {0, 0, 0, 255};
    const size_t per = (n <= 4) ? 1 : 2;
    for (size_t i = 0; i < n / per; ++i) {
        int hi = HexDigit(text[i * per]);
        int lo = per == 2 ? HexDigit(text[i * per + 1]) : hi;  // "#f80" means "#ff8800"
        if (hi < 0 || lo < 0) return std::nullopt;
        ch[i] = uint8_t(hi * 16 + lo);
    }
    return Color32{ch[0], ch[1], ch[2], ch[3]};
}

std::string ToHtmlColor(Color32 c) {
    static const char* hex = "0123456789ABCDEF";
    std::string s = "#";
    for (uint8_t v : {c.r, c.g, c.b, c.a}) {
        s += hex[v >> 4];
        s += hex[v & 15];
    }
    return s;
}

std::optional<Color32> Color32FromJson(const nlohmann::json& value, std::string* problem) {
    auto fail = [problem](std::string what) -> std::optional<Color32> {
        if (problem) *problem = std::move(what);
        return std::nullopt;
    };
    if (value.is_string()) {
        if (auto c = ParseHtmlColor(value.get_ref<const std::string&>())) return c;
        return fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + value.get<std::string>() + "\"");
    }
    // Null and objects are named separately because "a " before the type name would read wrongly
    // for them.
    if (!value.is_array()) return fail(std::string("expected a colour ([r, g, b, a] 0..255 or \"#RRGGBB\"), got ") +
                                       (value.is_null() ? "null" : value.is_object() ? "an object" : "a " + std::string(value.type_name())));
    if (value.size() != 3 && value.size() != 4)
        return fail("expected a colour of 3 or 4 channels, got " + std::to_string(value.size()));
    uint8_t ch[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < value.size(); ++i) {
        const auto& v = value[i];
        if (!v.is_number()) return fail("expected colour channels 0..255, channel " + std::to_string(i) + " is not a number");
        double d = v.get<double>();
        // Whole numbers written as floats, such as 3.0, pass; 3.5 and NaN fail the floor test. The
        // range must hold before the cast below, which is undefined for values outside a byte.
        if (d != std::floor(d) || d < 0 || d > 255)
            return fail("expected colour channels 0..255, channel " + std::to_string(i) + " is " + v.dump());
        ch[i] = uint8_t(d);
    }
    return Color32{ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace engine
