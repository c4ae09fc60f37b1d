#include "engine/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <vector>

namespace engine {

namespace {

int SaturateToInt(double integral) {
    if (std::isnan(integral)) return 0;
    if (integral >= 2147483647.0) return std::numeric_limits<int>::max();
    if (integral <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(integral);
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

// Adds one unit in the last place to a string of decimal digits with an optional '.',
// e.g. "1.2" → "1.3", "9.9" → "10.0".
void IncrementDecimal(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Digits and decimal exponent of the shortest round-trip text: value = 0.d1d2d3… × 10^scale.
struct ShortestDigits {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; "0" never appears (zero has empty digits)
    int scale = 0;
};

template <class T>
ShortestDigits Shortest(T value) {
    ShortestDigits out;
    out.negative = std::signbit(value);
    if (value == 0) return out;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') out.digits.push_back(c);
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    out.scale = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    return out;
}

// The runtime's general layout of a digit string, with its switch to scientific notation.
std::string General(const ShortestDigits& n, int roundTripDigits) {
    std::string s = n.negative ? "-" : "";
    if (n.digits.empty()) return s + "0";
    const int count = static_cast<int>(n.digits.size());
    const int maxDigits = std::max(count, roundTripDigits);
    if (n.scale > maxDigits || n.scale < -3) {
        s += n.digits[0];
        if (count > 1) s.append(".").append(n.digits, 1);
        int exp = n.scale - 1;
        s += exp < 0 ? "E-" : "E+";
        std::string e = std::to_string(std::abs(exp));
        if (e.size() < 2) e.insert(e.begin(), '0');
        return s + e;
    }
    if (n.scale <= 0) {
        s.append("0.").append(static_cast<size_t>(-n.scale), '0').append(n.digits);
        return s;
    }
    if (n.scale >= count) return s + n.digits + std::string(static_cast<size_t>(n.scale - count), '0');
    return s + n.digits.substr(0, static_cast<size_t>(n.scale)) + "." + n.digits.substr(static_cast<size_t>(n.scale));
}

std::string Printf(const char* format, int decimals, double value) {
    int size = std::snprintf(nullptr, 0, format, decimals, value);
    std::string out(static_cast<size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, format, decimals, value);
    return out;
}

// Accepts a leading '+' that from_chars refuses; rejects empty text and a lone sign.
std::string_view StripPlus(std::string_view text, bool& ok) {
    ok = !text.empty();
    if (ok && text[0] == '+') {
        text.remove_prefix(1);
        ok = !text.empty() && text[0] != '-' && text[0] != '+';
    }
    return text;
}

template <class T>
std::optional<T> ParseReal(std::string_view text) {
    bool ok;
    text = StripPlus(text, ok);
    if (!ok) return std::nullopt;
    // Only plain decimal text: digits, one point, an exponent. This keeps out "inf", "nan", hex.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return std::nullopt;
    T value{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

int TruncToInt(double value) { return SaturateToInt(std::trunc(value)); }

int RoundToInt(double value) { return SaturateToInt(RoundHalfEven(value)); }

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double integral;
    // modf splits exactly, so an exact half is recognised without any rounding error.
    double frac = std::modf(value, &integral);
    if (std::fabs(frac) != 0.5) return std::round(value);
    if (std::fmod(integral, 2.0) == 0.0) return integral == 0.0 ? std::copysign(0.0, value) : integral;
    return integral + std::copysign(1.0, value);
}

std::string FormatF1(double value) { return FormatFixed(value, 1); }

std::string FormatFixed(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 100);
    if (!std::isfinite(value)) return NonFinite(value);
    // An exact tie at d decimals is an odd multiple of 2^-(d+1): scaling by a power of two is exact.
    double scaled = std::ldexp(value, decimals + 1);
    bool tie = std::isfinite(scaled) && std::trunc(scaled) == scaled && std::fmod(std::fabs(scaled), 2.0) == 1.0;
    if (!tie) return Printf("%.*f", decimals, value);  // glibc rounds the exact binary value correctly
    // A tie is exact with one more digit (a final 5); drop it and round the magnitude up.
    std::string s = Printf("%.*f", decimals + 1, std::fabs(value));
    s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    IncrementDecimal(s);
    if (value < 0) s.insert(s.begin(), '-');
    return s;
}

std::string FormatGeneral(float value) {
    if (!std::isfinite(value)) return NonFinite(value);
    return General(Shortest(value), 9);
}

std::string FormatGeneral(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    return General(Shortest(value), 17);
}

std::string FiveDigitLevel(int level) {
    long long v = level;
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 5) digits.insert(digits.begin(), 5 - digits.size(), '0');
    if (v < 0) digits.insert(digits.begin(), '-');
    return digits;
}

std::optional<int> ParseInt(std::string_view text) {
    bool ok;
    text = StripPlus(text, ok);
    if (!ok) return std::nullopt;
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) { return ParseReal<float>(text); }

std::optional<double> ParseDouble(std::string_view text) { return ParseReal<double>(text); }

}  // namespace engine
