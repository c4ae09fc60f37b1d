#include "engine/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

#include "engine/decimal.h"

namespace engine {

namespace {

// Casting an out-of-range double or NaN to int is undefined, so those cases are settled before the
// cast. Both limits are exact in double.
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

// Digits and decimal exponent of the shortest round-trip text: value = 0.d1d2d3… × 10^scale.
struct ShortestDigits {
    // Held apart from the digits so that negative zero, which has none, still prints as "-0".
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; "0" never appears (zero has empty digits)
    int scale = 0;
};

template <class T>
ShortestDigits Shortest(T value) {
    decimal::Decimal d = decimal::Shortest(value);
    // Adding the digit count moves the point in front of the first digit: 1.25 is 125 with
    // exponent -2, so scale is 3 - 2 = 1.
    return {std::signbit(value), d.digits, static_cast<int>(d.digits.size()) + d.exponent};
}

// The runtime's general layout of a digit string, with its switch to scientific notation.
std::string General(const ShortestDigits& n, int roundTripDigits) {
    std::string s = n.negative ? "-" : "";
    if (n.digits.empty()) return s + "0";
    const int count = static_cast<int>(n.digits.size());
    const int maxDigits = std::max(count, roundTripDigits);
    // For float, 1e8 has scale 9 and stays plain, while 1e9 has scale 10 and becomes "1E+09". At
    // the small end 0.0001 has scale -3 and stays plain.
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
    // 1200 has digits "12" and scale 4, so two zeros are appended.
    if (n.scale >= count) return s + n.digits + std::string(static_cast<size_t>(n.scale - count), '0');
    return s + n.digits.substr(0, static_cast<size_t>(n.scale)) + "." + n.digits.substr(static_cast<size_t>(n.scale));
}

template <class T>
std::optional<T> ParseReal(std::string_view text) {
    // Only plain decimal text: digits, one point, an exponent. This keeps out "inf", "nan", hex.
    if constexpr (std::is_same_v<T, float>) return decimal::ParseFloat(text);
    else return decimal::ParseDouble(text);
}

}  // namespace

int TruncToInt(double value) { return SaturateToInt(std::trunc(value)); }

int RoundToInt(double value) { return SaturateToInt(RoundHalfEven(value)); }

int SaturatingAdd(int a, long long b) {
    constexpr long long kLo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // b is first held within the int range, so the sum of two such values cannot overflow.
    return int(std::clamp(static_cast<long long>(a) + std::clamp(b, 2 * kLo, 2 * hi), kLo, hi));
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double integral;
    // modf splits exactly, so an exact half is recognised without any rounding error.
    double frac = std::modf(value, &integral);
    // std::round sends ties away from zero, so it serves for everything except an exact half.
    if (std::fabs(frac) != 0.5) return std::round(value);
    if (std::fmod(integral, 2.0) == 0.0) return integral == 0.0 ? std::copysign(0.0, value) : integral;
    // The integral part is odd here, so one step away from zero reaches the even neighbour: -1.5
    // splits into -1 and -0.5 and gives -2.
    return integral + std::copysign(1.0, value);
}

std::string FormatF1(double value) { return FormatFixed(value, 1); }

std::string FormatFixed(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 100);
    if (!std::isfinite(value)) return NonFinite(value);
    return (std::signbit(value) ? "-" : "") + decimal::Fixed(value, decimals);
}

std::string FormatGeneral(float value) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Nine significant digits are enough to round-trip any float; a double needs 17.
    return General(Shortest(value), 9);
}

std::string FormatGeneral(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    return General(Shortest(value), 17);
}

std::string FiveDigitLevel(int level) {
    // Widened first because the lowest int has no positive counterpart in int.
    long long v = level;
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 5) digits.insert(digits.begin(), 5 - digits.size(), '0');
    if (v < 0) digits.insert(digits.begin(), '-');
    return digits;
}

std::optional<int> ParseInt(std::string_view text) {
    // Accepts a leading '+' that from_chars refuses; rejects empty text and a lone sign.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // from_chars accepts a minus itself, so without this test "+-5" would parse as -5.
        if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The pointer check rejects trailing text such as "12x"; the error code covers overflow and
    // missing digits.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) { return ParseReal<float>(text); }

std::optional<double> ParseDouble(std::string_view text) { return ParseReal<double>(text); }

// Plain widening would expose the float's binary error, 0.1f becoming 0.10000000149. Going through
// the text "1e-1" gives the double 0.1 instead.
double ShortestDouble(float value) {
    if (!std::isfinite(value)) return value;
    decimal::Decimal d = decimal::Shortest(value);
    // Zero has no digits, so the text built below would have no mantissa.
    if (d.digits.empty()) return std::signbit(value) ? -0.0 : 0.0;
    std::string text = (std::signbit(value) ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
    return decimal::ParseDouble(text).value_or(value);
}

}  // namespace engine
