/*
 * Holds the engine's own maths functions to four standards: within a few units in the last place
 * of the C library, exact at special values, bit-identical to recorded results, and close to glm
 * for quaternions and matrices. Random inputs come from an engine Rng with a fixed seed, so a
 * failure repeats. Ulps turns a difference into a count of floating-point steps, which lets one
 * kind of limit serve results of very different size.
 */
#include "engine/maths.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/random.h"

using namespace engine::maths;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Units in the last place between a result and the C library's (both near-exact).
double Ulps(double got, double want) {
    // Equal infinities have to leave here, since subtracting them below would give NaN. Zeros of
    // opposite sign also count as equal.
    if (got == want) return 0;
    // One step is measured from want upward, so it scales with the result: 2^-52 when want is 1.0,
    // twice that when want is 2.0.
    double ulp = std::fabs(std::nextafter(want, kInf) - want);
    return std::fabs(got - want) / ulp;
}

}  // namespace

TEST(Maths, CloseToTheCLibraryOverTheRangesTheGameUses) {
    engine::Rng rng(5);
    // Pairs a function's allowed error in ulps with the largest error met so far. The assertion
    // comes after the loop, so a failure reports the worst case once instead of thousands of
    // times.
    struct Worst {
        const char* name;
        double limit;
        double seen = 0;
    };
    // The order must match the got and want arrays below, because the three are joined by index
    // alone. A new function needs an entry at the same place in each.
    Worst w[] = {{"Sin", 2}, {"Cos", 2}, {"Tan", 4}, {"Asin", 8}, {"Acos", 8}, {"Atan2", 8},
                 {"Exp", 2}, {"Log", 2}, {"Exp2", 2}, {"Pow", 256}, {"Cbrt", 4}};
    for (int i = 0; i < 20000; ++i) {
        // The small double term gives x digits beyond float precision, so the double versions are
        // tested on more than float-sized inputs.
        double x = rng.Range(-20.f, 20.f) + rng.Value() * 1e-3, y = rng.Range(-20.f, 20.f);
        double u = rng.Range(-1.f, 1.f), p = rng.Range(0.f, 8.f);
        // The factors keep the results finite: x * 30 stays near ±600, below exp's overflow at
        // about 709, and x * 40 near ±800, below exp2's at 1024. Adding 1e-9 keeps the logarithm's
        // argument positive when p is 0, and p is not negative, so Pow has a real result.
        double got[] = {Sin(x), Cos(x), Tan(x), Asin(u), Acos(u), Atan2(y, x), Exp(x * 30), Log(p * 1e3 + 1e-9),
                        Exp2(x * 40), Pow(p, y), Cbrt(x * 1e4)};
        double want[] = {std::sin(x), std::cos(x), std::tan(x), std::asin(u), std::acos(u), std::atan2(y, x), std::exp(x * 30),
                         std::log(p * 1e3 + 1e-9), std::exp2(x * 40), std::pow(p, y), std::cbrt(x * 1e4)};
        for (size_t k = 0; k < std::size(w); ++k) w[k].seen = std::max(w[k].seen, Ulps(got[k], want[k]));
    }
    for (const Worst& e : w) EXPECT_LE(e.seen, e.limit) << e.name;
}

TEST(Maths, ExactCasesAndSpecialValues) {
    EXPECT_EQ(Sin(0.0), 0.0);
    // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign of a zero needs its own check.
    EXPECT_TRUE(std::signbit(Sin(-0.0)));
    EXPECT_EQ(Cos(0.0), 1.0);
    EXPECT_EQ(Pow(2.0, 10.0), 1024.0);
    EXPECT_EQ(Pow(-2.0, 3.0), -8.0);
    EXPECT_EQ(Pow(0.5, -2.0), 4.0);
    EXPECT_EQ(Pow(0.0, 0.0), 1.0);
    EXPECT_EQ(Pow(0.0, -1.0), kInf);
    // A negative base has a real power for a whole exponent, as with -8 above, but not for 0.5.
    EXPECT_TRUE(std::isnan(Pow(-2.0, 0.5)));
    EXPECT_EQ(Exp2(-2.0), 0.25);
    EXPECT_EQ(Log2(8.0), 3.0);
    EXPECT_EQ(Log2(0.125), -3.0);
    EXPECT_EQ(Exp(0.0), 1.0);
    EXPECT_EQ(Log(1.0), 0.0);
    EXPECT_EQ(Log(0.0), -kInf);
    EXPECT_TRUE(std::isnan(Log(-1.0)));
    EXPECT_EQ(Exp(1000.0), kInf);
    EXPECT_EQ(Exp(-1000.0), 0.0);
    EXPECT_EQ(Exp(-740.0), std::exp(-740.0));  // a subnormal result, rounded once
    EXPECT_EQ(Cbrt(-27.0), -3.0);
    EXPECT_TRUE(std::isnan(Asin(1.5)));
    EXPECT_TRUE(std::isnan(Sin(kInf)));
    // atan2's quadrants and signed zeros.
    struct Case {
        double y, x, out;
    };
    // Pi is written as acos(-1). The sign of a zero y picks the side of the cut along negative x:
    // 0.0 gives pi and -0.0 gives -pi.
    for (Case c : {Case{0.0, 1.0, 0.0}, {-0.0, 1.0, -0.0}, {0.0, -1.0, std::acos(-1.0)}, {-0.0, -1.0, -std::acos(-1.0)},
                   {1.0, 0.0, std::acos(-1.0) / 2}, {-1.0, 0.0, -std::acos(-1.0) / 2}, {1.0, -kInf, std::acos(-1.0)},
                   {kInf, kInf, std::acos(-1.0) / 4}}) {
        EXPECT_DOUBLE_EQ(Atan2(c.y, c.x), c.out) << c.y << ", " << c.x;
        // The comparison above cannot tell 0.0 from -0.0, so the sign is compared separately.
        EXPECT_EQ(std::signbit(Atan2(c.y, c.x)), std::signbit(c.out)) << c.y << ", " << c.x;
    }
}

// Bit for bit the same results on every platform: these were produced natively, and the
// WebAssembly build runs this suite in node against the same numbers.
TEST(Maths, SameBitsOnEveryPlatform) {
    struct Row {
        double x, sin, cos, tan, atan, exp, log;
    };
    // Hexadecimal literals state the bits exactly, with no decimal rounding, so EXPECT_EQ accepts
    // no deviation at all. A change to an algorithm that moves even the last bit shows up here.
    const Row rows[] = {
        {0x1p-1, 0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1, 0x1.17b4f5bf3474ap-1, 0x1.dac670561bb4ep-2, 0x1.a61298e1e069cp+0, -0x1.62e42fefa39efp-1},
        {-0x1.4p+0, -0x1.e5e14fe11418cp-1, 0x1.42e3dd88bd952p-2, -0x1.8139943e231a8p+1, -0x1.cac7c57846f9fp-1, 0x1.25618372a584fp-2, 0x1.c8ff7c79a9a21p-3},
        {0x1.8p+1, 0x1.210386db6d55bp-3, -0x1.fae04be85e5d2p-1, -0x1.23ef71254b86fp-3, 0x1.3fc176b7a856p+0, 0x1.415e5bf6fb106p+4, 0x1.193ea7aad030bp+0},
        {0x1.9p+6, -0x1.03425b78c4db8p-1, 0x1.b981dbf665fep-1, -0x1.2ca74d62b5d37p-1, 0x1.8f905eb2def21p+0, 0x1.3494a9b171bf5p+144, 0x1.26bb1bbb55516p+2},
        {0x1.0624dd2f1a9fcp-10, 0x1.0624da5218a62p-10, 0x1.ffffef390876cp-1, 0x1.0624e2e91ebe4p-10, 0x1.0624d77516e15p-10, 0x1.0041919b7ee34p+0, -0x1.ba18a998fffap+2},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Sin(r.x), r.sin) << r.x;
        EXPECT_EQ(Cos(r.x), r.cos) << r.x;
        EXPECT_EQ(Tan(r.x), r.tan) << r.x;
        EXPECT_EQ(Atan(r.x), r.atan) << r.x;
        EXPECT_EQ(Exp(r.x), r.exp) << r.x;
        // One row has a negative x, so the log column was taken from the absolute value.
        EXPECT_EQ(Log(std::fabs(r.x)), r.log) << r.x;
    }
    EXPECT_EQ(Asin(0.3), 0x1.380159e14f6fep-2);
    EXPECT_EQ(Acos(-0.7), 0x1.2c501446cd5f1p+1);
    EXPECT_EQ(Atan2(-2.0, -3.0), -0x1.46dc09ec29432p+1);
    EXPECT_EQ(Pow(1.7, 2.3), 0x1.b1c0c46dcb4ebp+1);
    EXPECT_EQ(Cbrt(-27.5), -0x1.825b1b6bac03bp+1);
    EXPECT_EQ(Exp2(-3.3), 0x1.9fdf8bcce533ep-4);
    EXPECT_EQ(Log2(10.0), 0x1.a934f0979a371p+1);
}

TEST(Maths, QuaternionHelpersMatchGlm) {
    const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));
    const glm::quat a = AngleAxis(0.7f, axis), ga = glm::angleAxis(0.7f, axis);
    const glm::quat b = AngleAxis(-2.1f, glm::vec3(0, 1, 0)), gb = glm::angleAxis(-2.1f, glm::vec3(0, 1, 0));
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(a[k], ga[k], 1e-6f);
        EXPECT_NEAR(b[k], gb[k], 1e-6f);
    }
    for (float t : {0.f, 0.25f, 0.5f, 1.f}) {
        // Each library interpolates the quaternions it built itself, so small differences add up
        // and the tolerance is ten times wider than above.
        glm::quat s = Slerp(a, b, t), gs = glm::slerp(ga, gb, t);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(s[k], gs[k], 1e-5f) << t;
    }
    EXPECT_NEAR(Angle(a), glm::angle(ga), 1e-5f);
    // The axis {1, 2, 3} is not of unit length. glm::rotate normalises it, so Rotate must do so
    // too in order to match.
    const glm::mat4 m = Rotate(glm::mat4(1.f), 1.1f, {1, 2, 3}), gm = glm::rotate(glm::mat4(1.f), 1.1f, glm::vec3(1, 2, 3));
    const glm::mat4 p = Perspective(1.f, 0.5625f, 0.3f, 500.f), gp = glm::perspective(1.f, 0.5625f, 0.3f, 500.f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(m[c][r], gm[c][r], 1e-6f);
            EXPECT_NEAR(p[c][r], gp[c][r], 1e-4f);
        }
}
