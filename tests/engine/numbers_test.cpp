/*
 * Pins rounding, formatting and parsing of numbers to exact results, mostly with tables of inputs.
 * Many inputs sit where a result changes: exact ties, the doubles next to them, and the ends of
 * the int and float ranges. Two tie rules live side by side: -2.5 becomes -2 when rounded to a
 * whole number, but "-3" when formatted with no decimals. The float helpers come last, tried with
 * clamped, wrapped and degenerate arguments.
 */
#include "engine/numbers.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/mathf.h"

using namespace engine;

TEST(Numbers, TruncationGoesTowardZeroAndSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        int out;
    };
    // Casting NaN or an out-of-range double to int is undefined in C++, so these rows need a
    // chosen answer: the nearest limit, or 0 for NaN. 2147483647.9 lies above the largest int, yet
    // truncates to it.
    for (Case c : {Case{2.99, 2}, {-2.99, -2}, {0.5, 0}, {-0.5, 0}, {1e12, std::numeric_limits<int>::max()},
                   {-1e12, std::numeric_limits<int>::min()}, {nan, 0}, {2147483647.9, 2147483647}})
        EXPECT_EQ(TruncToInt(c.in), c.out) << c.in;
}

TEST(Numbers, RoundingSendsExactHalvesToEven) {
    struct Case {
        double in;
        double out;
    };
    // 0.49999999999999994 catches rounding done as floor(x + 0.5): that sum itself rounds up to
    // 1.0 and would give 1. The long values around 2.5 are its neighbouring doubles, so they are
    // not ties.
    for (Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, -0.0}, {-1.5, -2}, {-2.5, -2}, {2.4999999999999996, 2},
                   {2.5000000000000004, 3}, {-3.5, -4}, {0.49999999999999994, 0}}) {
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
        EXPECT_EQ(RoundToInt(c.in), int(c.out)) << c.in;
    }
    // This is 2^52 - 0.5, halfway between an odd and an even whole number; from 2^52 on, a double
    // has no fraction left to round.
    EXPECT_EQ(RoundHalfEven(4503599627370495.5), 4503599627370496.0);  // the last representable half
    // -0.0 and 0.0 compare equal, so the table above can't see a lost sign.
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.5)));
    EXPECT_EQ(RoundToInt(3e9), std::numeric_limits<int>::max());
}

TEST(Numbers, F1RoundsTheExactBinaryValueWithTiesAwayFromZero) {
    struct Case {
        double in;
        const char* out;
    };
    for (Case c : {
             Case{1.25, "1.3"},        // exact tie: away from zero
             {-1.25, "-1.3"},
             {0.25, "0.3"},
             {0.75, "0.8"},
             {0.15, "0.1"},            // the double 0.15 is just below the tie
             {double(0.15f), "0.2"},   // the float 0.15f is just above it
             {1.35, "1.4"},
             {double(1.2f), "1.2"},
             {-0.04, "-0.0"},          // keeps the sign of a negative value rounding to zero
             {-0.0, "-0.0"},
             {0.0, "0.0"},
             {9.95, "9.9"},            // 9.95 is 9.9499999... in binary
             {9.96, "10.0"},
             {99.75, "99.8"},
             {999999.95, "999999.9"},
             {2.0, "2.0"},
             {1e20, "100000000000000000000.0"},
             {std::numeric_limits<double>::infinity(), "Infinity"},
             {-std::numeric_limits<double>::infinity(), "-Infinity"},
             {std::numeric_limits<double>::quiet_NaN(), "NaN"},
         })
        EXPECT_EQ(FormatF1(c.in), c.out) << c.in;
}

TEST(Numbers, FixedTiesCarryThroughNines) {
    // 9.875, 99.5 and 0.125 are exact in binary and therefore true ties. 99.5 carries through both
    // nines and gains a digit.
    EXPECT_EQ(FormatFixed(9.875, 2), "9.88");
    EXPECT_EQ(FormatFixed(99.5, 0), "100");
    EXPECT_EQ(FormatFixed(0.5, 0), "1");
    EXPECT_EQ(FormatFixed(-2.5, 0), "-3");
    EXPECT_EQ(FormatFixed(0.125, 2), "0.13");
    EXPECT_EQ(FormatFixed(1.005, 2), "1.00");  // 1.00499999... in binary
    EXPECT_EQ(FormatFixed(3.14159, 3), "3.142");
}

TEST(Numbers, GeneralFormatIsTheShortestRoundTrip) {
    struct Case {
        float in;
        const char* out;
    };
    // The layout depends on size: 0.0001 and 100000000 are written out, while 0.00001 and 1e9
    // switch to an exponent with a sign and at least two digits.
    for (Case c : {
             Case{1.4f, "1.4"},
             {1.0f, "1"},
             {0.1f, "0.1"},
             {-60.0f, "-60"},
             {1.5f, "1.5"},
             {123456.7f, "123456.7"},
             {0.0001f, "0.0001"},
             {0.00001f, "1E-05"},
             {0.000015f, "1.5E-05"},
             {100000000.0f, "100000000"},
             {1e9f, "1E+09"},
             {1.5e10f, "1.5E+10"},
             {123456789.0f, "123456790"},  // float keeps 8 digits; the rest are zeros, not exponent
             {3.4028235e38f, "3.4028235E+38"},
             {-0.0f, "-0"},
             {0.0f, "0"},
             {0.3f, "0.3"},
             {std::numeric_limits<float>::infinity(), "Infinity"},
             {std::numeric_limits<float>::quiet_NaN(), "NaN"},
         })
        EXPECT_EQ(FormatGeneral(c.in), c.out) << c.in;
    EXPECT_EQ(FormatGeneral(0.1), "0.1");
    // A double stays written out for longer than a float does, which had already switched at 1e9.
    EXPECT_EQ(FormatGeneral(1e15), "1000000000000000");
    EXPECT_EQ(FormatGeneral(1e17), "1E+17");
    EXPECT_EQ(FormatGeneral(0.1 + 0.2), "0.30000000000000004");
    // Widening the float first selects the double form, which needs many more digits to tell this
    // value from its neighbours than the "0.3" of the float form.
    EXPECT_EQ(FormatGeneral(double(0.3f)), "0.30000001192092896");
}

TEST(Numbers, GeneralFormatReadsBackAsTheSameFloat) {
    // 16777217 is 2^24 + 1, which a float can't hold, so the value tested is already 16777216.
    for (float f : {1.4f, 0.1f, 3.14159265f, 1e-7f, 7.0e22f, 16777217.0f, 0.2f + 0.1f, 1.0f / 3.0f, 2.5e-38f}) {
        std::string s = FormatGeneral(f);
        auto back = ParseFloat(s);
        // Stops here on a failed parse, since the next line dereferences the result.
        ASSERT_TRUE(back.has_value()) << s;
        EXPECT_EQ(*back, f) << s;
    }
}

TEST(Numbers, FiveDigitLevel) {
    EXPECT_EQ(FiveDigitLevel(7), "00007");
    EXPECT_EQ(FiveDigitLevel(0), "00000");
    EXPECT_EQ(FiveDigitLevel(12345), "12345");
    EXPECT_EQ(FiveDigitLevel(123456), "123456");
    EXPECT_EQ(FiveDigitLevel(-7), "-00007");
    // The smallest int has no positive counterpart, so taking its absolute value as an int would
    // overflow.
    EXPECT_EQ(FiveDigitLevel(std::numeric_limits<int>::min()), "-2147483648");
}

TEST(Numbers, ParsingIsStrictAndInvariant) {
    EXPECT_EQ(ParseInt("42"), 42);
    EXPECT_EQ(ParseInt("-7"), -7);
    EXPECT_EQ(ParseInt("+7"), 7);
    EXPECT_EQ(ParseInt("2147483647"), 2147483647);
    // No text is skipped or left over: spaces, a fraction, a second sign and digits outside ASCII
    // each give no value. 2147483648 is one past the largest int and is refused, not clamped.
    for (const char* bad : {"", " 1", "1 ", "1.0", "2147483648", "+-1", "+", "0x10", "1e3", "١"})
        EXPECT_FALSE(ParseInt(bad).has_value()) << bad;

    EXPECT_EQ(ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(ParseFloat("-2.5e3"), -2500.0f);
    EXPECT_EQ(ParseFloat("+.5"), 0.5f);
    EXPECT_EQ(ParseDouble("0.1"), 0.1);
    // 1e39 is a well-formed number but above the largest float, about 3.4e38, so it gives no value
    // instead of infinity.
    for (const char* bad : {"", "1,5", " 1.5", "1.5 ", "inf", "nan", "1e39", "0x1p3", "1.5f", "--1", "+"})
        EXPECT_FALSE(ParseFloat(bad).has_value()) << bad;
}

TEST(mathf, HelpersFollowTheGameEngineRules) {
    using namespace engine::mathf;
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(-0.1f), -1.0f);
    EXPECT_EQ(Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(LerpUnclamped(0, 10, 1.5f), 15.0f);
    // Equal ends would divide by zero; the answer is 0 wherever the value lies.
    EXPECT_EQ(InverseLerp(2, 2, 5), 0.0f);
    EXPECT_FLOAT_EQ(InverseLerp(10, 20, 12.5f), 0.25f);
    EXPECT_EQ(MoveTowards(0, 1, 0.3f), 0.3f);
    EXPECT_EQ(MoveTowards(0, 1, 5.0f), 1.0f);
    // Wraps into the range from 0 up to the length, so -1 becomes -1 + 3 = 2, where fmod would
    // keep the minus sign.
    EXPECT_FLOAT_EQ(Repeat(-1.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(Repeat(7.0f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(PingPong(3.5f, 2.0f), 0.5f);
    // The short way round across 360: 10 - 350 is -340, which is the same turn as +20.
    EXPECT_FLOAT_EQ(DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
    // Half of that 20 degree turn is added to 350, and the sum is not wrapped back to 0.
    EXPECT_FLOAT_EQ(LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(SmoothStep(0, 1, 0.5f), 0.5f);
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.0001f));
    glm::vec3 m = Vec3MoveTowards(glm::vec3(0), glm::vec3(10, 0, 0), 4.0f);
    EXPECT_FLOAT_EQ(m.x, 4.0f);
    EXPECT_EQ(Vec3MoveTowards(glm::vec3(0), glm::vec3(1, 0, 0), 4.0f), glm::vec3(1, 0, 0));
}
