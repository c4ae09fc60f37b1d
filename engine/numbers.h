#pragma once
// Number conversions and number text, identical on every platform and in every locale.
//
// Labels and analytics must read exactly as the game has always shown them (a C#-style runtime's
// conversions and formats), not as printf or iostreams would give them:
//   - float → int truncates toward zero; "rounding" means nearest with exact halves to even;
//   - FormatF1 / FormatFixed round the exact binary value, exact ties away from zero
//     (1.25 → "1.3", 0.15 → "0.1" because the double 0.15 is 0.1499999…; the float 0.15f is
//     0.1500000059… and so gives "0.2"), and keep the sign of values that round to zero
//     (-0.04 → "-0.0"), as the runtime's fixed-point format does;
//   - FormatGeneral is the runtime's general format: the shortest text that reads back as the
//     same value, switching to "1E+09" style when the decimal exponent passes max(digits, 9)
//     for float (17 for double) or the value is below 1e-4 ("1E-05").
// All text is invariant: '.' as decimal point, no digit grouping, "NaN", "Infinity", "-Infinity".
// The digits come from engine/decimal.h, never from the C or C++ library, so every platform
// writes and reads exactly the same text.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Toward zero; saturates at the int limits; NaN gives 0.
int TruncToInt(double value);
// Nearest integer, exact halves to the even neighbour; saturates; NaN gives 0.
int RoundToInt(double value);
// a + b, held at the int limits instead of wrapping: coin balances and counters a hand-edited
// save can bring to the edge.
int SaturatingAdd(int a, long long b);

// Nearest integral value, exact halves to even (2.5 → 2, 3.5 → 4, -0.5 → -0).
double RoundHalfEven(double value);

// One decimal ("F1"): FormatFixed(value, 1).
std::string FormatF1(double value);
// Fixed-point with `decimals` digits after the point (0..100; clamped).
std::string FormatFixed(double value, int decimals);

// Shortest text that reads back as the same value ("1.4", "1", "0.1", "1E+09", "1E-05", "-0").
std::string FormatGeneral(float value);
std::string FormatGeneral(double value);

// Level numbers with leading zeros to five digits: 7 → "00007", 123456 → "123456".
// Negative numbers keep five digits after the sign: -7 → "-00007".
std::string FiveDigitLevel(int level);

// Strict invariant parsing: the whole text must be the number. An optional leading '+' or '-',
// digits, and for floats an optional fraction and exponent; no spaces, no hex, no "inf"/"nan".
// Values out of the type's range give nullopt.
std::optional<int> ParseInt(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// The double nearest a float's shortest text (1.2f → 1.2), for writing a float as JSON.
double ShortestDouble(float value);

}  // namespace engine
