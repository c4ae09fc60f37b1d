/*
 * Checks conversion between binary floating point and decimal text in both directions: shortest
 * digits, correctly rounded parsing and fixed-point output. Random bit patterns go through
 * Shortest, Text and Parse and must return to the same value; with libstdc++ the digits and the
 * parsed value are also compared with the standard library's. Hand-picked tables then cover what
 * random values rarely hit: exact ties, the ends of the range and malformed text.
 */
#include "engine/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/random.h"

#if defined(__GLIBCXX__)
#include <charconv>
// __GLIBCXX__ is defined by libstdc++'s own headers, so this test has to stay below a standard
// include.
#define AGESPRINT_HAVE_FLOAT_CHARCONV 1  // the native C++ library's conversions, to check against
#endif

using namespace engine;

namespace {

// The exponent counts from the last digit, not from a decimal point: 1.4 is digits "14" with
// exponent -1, giving "14e-1". Zero has no digits and gives "e0".
std::string Text(const decimal::Decimal& d) { return d.digits + "e" + std::to_string(d.exponent); }

// Reinterprets raw bits through memcpy, which is defined behaviour where a pointer cast would not
// be. A float takes just the low 32 bits.
template <class T>
T FromBits(uint64_t bits) {
    T v;
    if constexpr (sizeof(T) == 4) {
        uint32_t b = static_cast<uint32_t>(bits);
        std::memcpy(&v, &b, sizeof v);
    } else {
        std::memcpy(&v, &bits, sizeof v);
    }
    return v;
}

template <class T>
std::optional<T> Parse(const std::string& s) {
    if constexpr (sizeof(T) == 4) return decimal::ParseFloat(s);
    else return decimal::ParseDouble(s);
}

// Random finite values over the whole range (every exponent, subnormals, both signs).
template <class T>
void CheckRoundTrips(uint64_t seed) {
    // A fixed seed makes a failure repeatable with the same values.
    Rng rng(seed);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = (uint64_t(rng.NextUInt()) << 32) | rng.NextUInt();
        T v = FromBits<T>(bits);
        // Patterns with the exponent bits all set are infinities or NaN, which have no decimal
        // digits.
        if (!std::isfinite(v)) continue;
        decimal::Decimal d = decimal::Shortest(v);
        // Decimal carries no sign, so it is put back from the sign bit before parsing.
        std::string text = (std::signbit(v) ? "-" : "") + Text(d);
        auto back = Parse<T>(text);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_EQ(*back, v) << text;
#ifdef AGESPRINT_HAVE_FLOAT_CHARCONV
        // The same digits as the C++ library's shortest form, and the same value read back.
        char buf[64];
        // Without a precision argument to_chars writes the shortest text that reads back exactly.
        // Scientific form puts the digits before the 'e', so 1.5e+10 reduces to "15" once the dot
        // is removed.
        auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
        std::string lib(buf, r.ptr);
        std::string digits = lib.substr(0, lib.find('e'));
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        if (v == 0) digits.clear();
        ASSERT_EQ(d.digits, digits) << lib;
        T parsed{};
        std::from_chars(buf, r.ptr, parsed);
        ASSERT_EQ(*Parse<T>(lib), parsed) << lib;
#endif
    }
}

}  // namespace

TEST(Decimal, ShortestDigitsReadBackAsTheSameValueAcrossTheWholeRange) {
    CheckRoundTrips<float>(1);
    CheckRoundTrips<double>(2);
}

TEST(Decimal, ShortestAtTheEdgesOfTheRange) {
    struct Case {
        float in;
        const char* out;
    };
    for (Case c : {Case{1.4f, "14e-1"}, {0.1f, "1e-1"}, {16777216.f, "16777216e0"}, {1e10f, "1e10"},
                   {std::numeric_limits<float>::max(), "34028235e31"}, {std::numeric_limits<float>::min(), "11754944e-45"},
                   {std::numeric_limits<float>::denorm_min(), "1e-45"}, {0.f, "e0"}})
        EXPECT_EQ(Text(decimal::Shortest(c.in)), c.out) << c.in;
    // The value is about 4.94e-324, but one digit is enough to single it out, so the shortest form
    // is 5 and not 4.94.
    EXPECT_EQ(Text(decimal::Shortest(std::numeric_limits<double>::denorm_min())), "5e-324");
    EXPECT_EQ(Text(decimal::Shortest(std::numeric_limits<double>::max())), "17976931348623157e292");
    EXPECT_EQ(Text(decimal::Shortest(0.3)), "3e-1");
    // 2^-44: the gap below a power of two is half the gap above, and the shortest text must fit it.
    EXPECT_EQ(Text(decimal::Shortest(std::ldexp(1.0, -44))), "5684341886080802e-29");
}

TEST(Decimal, ParsingRoundsToNearestWithHalvesToEven) {
    struct Case {
        const char* text;
        double out;
    };
    // Doubles above 2^53 are 2 apart, so the second row is a tie as well, between ...994 and
    // ...996. It goes up where the first goes down, which rules out simple truncation of ties.
    for (Case c : {
             Case{"9007199254740993", 9007199254740992.0},  // exact half between 2^53 and 2^53 + 2: to even
             {"9007199254740995", 9007199254740996.0},
             {"9007199254740993.0000000000000000000001", 9007199254740994.0},  // just above the half
             {"2.2250738585072011e-308", 2.225073858507201e-308},
             {"4.9406564584124654e-324", 4.9406564584124654e-324},
             {"2.4703282292062328e-324", 4.9406564584124654e-324},  // just above half the smallest subnormal
             {"1.7976931348623157e308", std::numeric_limits<double>::max()},
             {"0.000000000000000000000000000000000000000000000000001e51", 1.0},
             {"-0", -0.0},
             {"+.5", 0.5},
             {"5.", 5.0},
         }) {
        auto v = decimal::ParseDouble(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.out) << c.text;
        // -0.0 == 0.0 holds, so the value check alone would miss a lost minus sign.
        EXPECT_EQ(std::signbit(*v), std::signbit(c.out)) << c.text;
    }
    // 2^24 + 1 lies halfway between 16777216 and 16777218 and goes to the even one.
    EXPECT_EQ(decimal::ParseFloat("16777217"), 16777216.f);
    EXPECT_EQ(decimal::ParseFloat("3.4028235e38"), std::numeric_limits<float>::max());
    // The smallest float is about 1.4e-45; 1e-45 is more than half of it and rounds up to it.
    EXPECT_EQ(decimal::ParseFloat("1e-45"), std::numeric_limits<float>::denorm_min());
    // A long mantissa: 800 digits of 1/3 still give the float nearest a third.
    EXPECT_EQ(decimal::ParseFloat("0." + std::string(800, '3')), 1.f / 3.f);
}

TEST(Decimal, ParsingRefusesMalformedAndOutOfRangeText) {
    // The last four are well formed but do not fit: 3.4028236e38 lies beyond the point that still
    // rounds down to the largest float, and 7e-46 is just under half the smallest subnormal.
    // Underflow is refused, not returned as zero.
    for (const char* bad : {"", ".", "e5", "1e", "1e+", "--1", "+-1", "1.5f", "0x10", "inf", "nan", " 1", "1 ", "1,5",
                            "1e39", "3.4028236e38", "7e-46", "1e-50"})
        EXPECT_FALSE(decimal::ParseFloat(bad).has_value()) << bad;
    for (const char* bad : {"1.7976931348623159e308", "2e-324", "1e99999999999"})
        EXPECT_FALSE(decimal::ParseDouble(bad).has_value()) << bad;
    EXPECT_EQ(decimal::ParseDouble("0e99999999999"), 0.0);  // zero is zero at any exponent
}

TEST(Decimal, FixedRoundsTheExactValueWithHalvesAwayFromZero) {
    struct Case {
        double in;
        int decimals;
        const char* out;
    };
    // Rounding looks at the stored binary value. 0.125 is exact, so it is a true half and goes up
    // to 0.13; 1.005 is stored slightly below its text, so it gives 1.00. 9.96 shows a carry that
    // adds a digit in front.
    for (Case c : {Case{2.5, 0, "3"}, {0.125, 2, "0.13"}, {1.005, 2, "1.00"}, {9.96, 1, "10.0"}, {0.0, 3, "0.000"},
                   {1e-30, 2, "0.00"}, {123.456, 0, "123"}, {0.5, 0, "1"}, {1e21, 1, "1000000000000000000000.0"},
                   {std::ldexp(1.0, -20), 25, "0.0000009536743164062500000"}})
        EXPECT_EQ(decimal::Fixed(c.in, c.decimals), c.out) << c.in;
}
