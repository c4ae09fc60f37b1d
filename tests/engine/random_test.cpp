/*
 * Checks the seeded generator Rng and the shared instance behind the static Random functions. Some
 * tests pin exact output, because a replay needs the same numbers from the same seed; others draw
 * thousands of values and check bounds and spread. The seeds are fixed, so the statistical checks
 * give the same result on each run, and a change in how many draws a function takes can shift
 * them.
 */
#include "engine/random.h"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

using namespace engine;

TEST(Random, SameSeedGivesTheSameSequence) {
    Rng a(1234), b(1234), c(1235);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 100; ++i) {
        sa.push_back(a.NextUInt());
        sb.push_back(b.NextUInt());
        sc.push_back(c.NextUInt());
    }
    EXPECT_EQ(sa, sb);
    // Neighbouring seeds must not give the same sequence.
    EXPECT_NE(sa, sc);

    // Reseeding restarts the sequence, and a saved state resumes it exactly.
    a.Seed(1234);
    EXPECT_EQ(a.NextUInt(), sa[0]);
    // Taken after one draw, so restoring it has to resume at the second number and not at the
    // start.
    RngState saved = a.State();
    uint32_t next = a.NextUInt();
    a.SetState(saved);
    EXPECT_EQ(a.NextUInt(), next);
}

TEST(Random, SequenceIsFixedAcrossPlatforms) {
    // xoshiro128** from splitmix64(0): any change here changes every seeded replay.
    // Values from an independent implementation of both algorithms.
    Rng r(0);
    EXPECT_EQ(r.NextUInt(), 0xdec9045du);
    EXPECT_EQ(r.NextUInt(), 0x9a089d75u);
    EXPECT_EQ(r.NextUInt(), 0xab77d362u);
    Random::Seed(0);
    EXPECT_EQ(Random::Shared().NextUInt(), 0xdec9045du);
    Random::Seed(99);
    Rng local(99);
    // Both generators start from seed 99 and must stay in step: if either Range took a different
    // number of draws, the Value comparison after it would fail.
    EXPECT_EQ(Random::Range(0, 1000), local.Range(0, 1000));
    EXPECT_EQ(Random::Value(), local.Value());
}

TEST(Random, IntegerRangesAreHalfOpen) {
    struct Case {
        int min, max;
    };
    Rng r(7);
    for (Case c : {Case{0, 1}, {0, 2}, {-3, 3}, {5, 5}, {5, 4}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}, {-10, -9}}) {
        bool sawMin = false, sawTop = false;
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.min, c.max);
            // An empty or reversed range returns min, so {5, 5} and {5, 4} both give 5. Leaving
            // here also keeps max - 1 below from overflowing.
            if (c.max <= c.min) {
                ASSERT_EQ(v, c.min);
                continue;
            }
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            sawMin |= v == c.min;
            sawTop |= v == c.max - 1;
        }
        // Only narrow ranges can be expected to show both ends in 2000 draws. The width is taken
        // in 64 bits because INT_MAX - INT_MIN does not fit an int.
        if (c.max > c.min && int64_t(c.max) - c.min <= 6) {
            EXPECT_TRUE(sawMin && sawTop) << c.min << ".." << c.max;
        }
    }
}

TEST(Random, IntegerRangeIsUniform) {
    Rng r(42);
    int counts[6] = {};
    const int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[r.Range(0, 6)];
    // Each bucket expects 10000 with a standard deviation of about 91, so 400 leaves more than
    // four deviations.
    for (int k : counts) EXPECT_NEAR(k, n / 6, 400);
}

TEST(Random, FloatRangesAreClosed) {
    struct Case {
        float min, max;
    };
    Rng r(3);
    for (Case c : {Case{0, 1}, {-1, 1}, {2, 2}, {5, -5}, {0.1f, 0.3f}, {-1e30f, 1e30f}}) {
        // Reversed bounds are allowed for floats: {5, -5} draws from -5 to 5, unlike the integer
        // version, which returns min.
        float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        for (int i = 0; i < 2000; ++i) {
            float v = r.Range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    Rng v(11);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) sum += v.Value();
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

TEST(Random, SpherePointsStayInTheBallAndFillIt) {
    Rng r(5);
    int inner = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        glm::vec3 p = r.InsideUnitSphere();
        ASSERT_LE(glm::dot(p, p), 1.0f);
        inner += glm::length(p) < 0.5f;  // uniform in volume: an eighth lies inside radius 0.5
        glm::vec3 s = r.OnUnitSphere();
        ASSERT_NEAR(glm::length(s), 1.0f, 1e-5f);
        glm::vec2 c = r.InsideUnitCircle();
        ASSERT_LE(glm::dot(c, c), 1.0f);
    }
    // The share inside half the radius is 0.5 cubed, or 0.125. Points crowded towards the centre,
    // as from a uniformly drawn radius, would give about 0.5.
    EXPECT_NEAR(double(inner) / n, 0.125, 0.01);
}
