#pragma once
// The game's one source of randomness. xoshiro128** seeded through splitmix64, and every
// distribution written out here, so a seed gives the same run on every platform and standard
// library (std::uniform_*_distribution differ between implementations).
//
// Ranges follow the game's rules: integers from a half-open range [min, max), floats from a
// closed range [min, max].
#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

struct RngState {
    uint32_t s[4];
    bool operator==(const RngState&) const = default;
};

// A generator for local use (a level's decoration, a test). Copyable; copies continue identically.
class Rng {
public:
    explicit Rng(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);
    RngState State() const { return m_state; }
    void SetState(const RngState& state);

    uint32_t NextUInt();
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [min, max] (either order of the bounds).
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    float Value();
    glm::vec3 InsideUnitSphere();
    glm::vec3 OnUnitSphere();
    glm::vec2 InsideUnitCircle();

private:
    RngState m_state{};
};

// The process-wide generator every game system draws from. The app seeds it once at start
// (--seed); unseeded it behaves as Seed(0).
class Random {
public:
    static Rng& Shared();
    static void Seed(uint64_t seed) { Shared().Seed(seed); }
    static RngState State() { return Shared().State(); }
    static void SetState(const RngState& state) { Shared().SetState(state); }

    static int Range(int minInclusive, int maxExclusive) { return Shared().Range(minInclusive, maxExclusive); }
    static float Range(float min, float max) { return Shared().Range(min, max); }
    static float Value() { return Shared().Value(); }
    static glm::vec3 InsideUnitSphere() { return Shared().InsideUnitSphere(); }
    static glm::vec3 OnUnitSphere() { return Shared().OnUnitSphere(); }
    static glm::vec2 InsideUnitCircle() { return Shared().InsideUnitCircle(); }
};

}  // namespace engine
