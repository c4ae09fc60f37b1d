#pragma once
// Exact conversions between binary floating point and decimal text, written out here so that
// every platform prints and reads numbers to the same digit: the desktop's and the browser's C++
// libraries disagree on what they offer (libc++ has no floating-point to_chars/from_chars) and
// may differ in the last digit of what they do offer. Used by engine/numbers.h, which gives the
// game its number formats.
//
// Everything works on the exact decimal value of a binary number (every float and double has
// one, at most a few hundred digits long) with a small big-integer in base 10^9.
#include <optional>
#include <string>
#include <string_view>

namespace engine::decimal {

// A non-negative decimal: digits × 10^exponent. Digits have no leading zeros; empty means zero.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The exact value of a finite float or double's magnitude.
Decimal Exact(double value);
Decimal Exact(float value);

// The shortest digits that read back as the same value, the closest to it when several are as
// short (the last digit even when two are as close). Zero gives empty digits.
Decimal Shortest(double value);
Decimal Shortest(float value);

// |value| rounded to `decimals` digits after the point, exact halves away from zero, as plain
// text without a sign ("12.50", "100", "0.0").
std::string Fixed(double value, int decimals);

// The nearest float or double to a decimal (exact halves to the even neighbour). Text is
// [+|-]digits[.digits][(e|E)[+|-]digits] with at least one mantissa digit and nothing else.
// nullopt for other text and for values out of range: beyond the largest finite value, or so
// small that they would read as zero though not written as zero.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

}  // namespace engine::decimal
