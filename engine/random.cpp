/*
 * Expands a 64-bit seed into four state words and steps them to produce 32-bit outputs, from which
 * integers, floats and points are derived. Every draw advances the same state, so the number and
 * order of calls decide later results; the sphere and circle loops use a varying number of draws.
 */
#include "engine/random.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Rng::Seed(uint64_t seed) {
    // SplitMix64 advances seed by reference, so the second call yields the next word of the
    // sequence.
    uint64_t a = SplitMix64(seed);
    uint64_t b = SplitMix64(seed);
    m_state = {{uint32_t(a), uint32_t(a >> 32), uint32_t(b), uint32_t(b >> 32)}};
    if ((m_state.s[0] | m_state.s[1] | m_state.s[2] | m_state.s[3]) == 0) m_state.s[0] = 1;
}

void Rng::SetState(const RngState& state) {
    m_state = state;
    // The all-zero state would only ever produce zeros.
    if ((m_state.s[0] | m_state.s[1] | m_state.s[2] | m_state.s[3]) == 0) m_state.s[0] = 1;
}

uint32_t Rng::NextUInt() {
    uint32_t* s = m_state.s;
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Rng::Range(int minInclusive, int maxExclusive) {
    // No draw is made here, so an empty range leaves the state unchanged.
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint32_t span = uint32_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Lemire's multiply-and-reject: unbiased without a division in the common case.
    uint64_t m = uint64_t(NextUInt()) * span;
    uint32_t low = uint32_t(m);
    if (low < span) {
        // This is 2^32 mod span: for span 6 it is 4, so low values 0 to 3 are redrawn and the six
        // results stay equally likely.
        const uint32_t threshold = uint32_t(-span) % span;
        while (low < threshold) {
            m = uint64_t(NextUInt()) * span;
            low = uint32_t(m);
        }
    }
    return int(int64_t(minInclusive) + int64_t(m >> 32));
}

float Rng::Value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return float(NextUInt() >> 8) / 16777215.0f;
}

float Rng::Range(float min, float max) {
    const double t = Value();
    const float r = float(double(min) + (double(max) - double(min)) * t);
    // Rounding to float could step past a bound; std::min and std::max let the bounds come
    // reversed.
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

glm::vec3 Rng::InsideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Rng::OnUnitSphere() {
    for (;;) {
        glm::vec3 p = InsideUnitSphere();
        float len2 = glm::dot(p, p);
        // Rejects points too near the centre, where normalising would divide by almost zero.
        if (len2 > 1e-8f) return p / std::sqrt(len2);
    }
}

glm::vec2 Rng::InsideUnitCircle() {
    for (;;) {
        glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Rng& Random::Shared() {
    static Rng rng(0);
    return rng;
}

}  // namespace engine
