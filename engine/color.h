#pragma once
// Colours. The game stores colours as 8-bit RGBA packed into one 32-bit value with red in the
// low byte, and divides each channel by 255 when it uses one. Float colours are 0..1 per channel
// but may exceed 1 in between (HSV arithmetic); conversion to 8 bits clamps, scales by 255 and
// rounds halves to even, so a derived colour is always exactly an 8-bit colour.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    bool operator==(const Color&) const = default;
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }

    static const Color kWhite, kBlack, kClear, kRed, kGreen, kBlue, kYellow, kCyan, kMagenta, kGray, kGrey;
};

inline constexpr Color Color::kWhite{1, 1, 1, 1};
inline constexpr Color Color::kBlack{0, 0, 0, 1};
inline constexpr Color Color::kClear{0, 0, 0, 0};
inline constexpr Color Color::kRed{1, 0, 0, 1};
inline constexpr Color Color::kGreen{0, 1, 0, 1};
inline constexpr Color Color::kBlue{0, 0, 1, 1};
inline constexpr Color Color::kYellow{1, 0.92156863f, 0.015686275f, 1};  // the engine's warm yellow
inline constexpr Color Color::kCyan{0, 1, 1, 1};
inline constexpr Color Color::kMagenta{1, 0, 1, 1};
inline constexpr Color Color::kGray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::kGrey{0.5f, 0.5f, 0.5f, 1};

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};

struct Hsv {
    float h = 0, s = 0, v = 0;
};

// r | g << 8 | b << 16 | a << 24.
uint32_t Pack(Color32 c);
Color32 Unpack(uint32_t packed);

// Each channel clamped to 0..1, × 255, rounded half to even.
Color32 ToColor32(const Color& c);
// Each channel / 255.
Color ToColor(Color32 c);

// Standard RGB → HSV, each component 0..1 (hue 0 for greys). Alpha is ignored.
Hsv RgbToHsv(const Color& c);
// Standard HSV → RGB, alpha 1. Hue wraps; with hdr the channels are left unclamped (saturation
// above 1 gives negative channels, value above 1 channels above 1), otherwise clamped to 0..1.
Color HsvToRgb(float h, float s, float v, bool hdr = true);
// How the game derives level colours: unclamped HSV → RGB, then the 8-bit conversion; alpha 255.
Color32 DeriveColor32(float h, float s, float v);

Color Lerp(const Color& a, const Color& b, float t);  // t clamped to 0..1
Color LerpUnclamped(const Color& a, const Color& b, float t);
Color32 Lerp(Color32 a, Color32 b, float t);          // per channel, rounded half to even

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (hex digits in either case); alpha defaults to FF.
std::optional<Color32> ParseHtmlColor(std::string_view text);
// "#RRGGBBAA", upper case.
std::string ToHtmlColor(Color32 c);

// A colour in data: [r, g, b] or [r, g, b, a] with integers 0..255 (alpha defaults to 255), or
// an html string as above. On failure returns nullopt and says what is wrong in `problem`.
std::optional<Color32> Color32FromJson(const nlohmann::json& value, std::string* problem = nullptr);

}  // namespace engine
