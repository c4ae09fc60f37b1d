#pragma once
// Particle effects simulated on the CPU; the renderer draws `particles()` as billboards.
// Play and Stop act on the effect and every particle effect below it (the engine the game was
// written against does the same by default), so an effect made of several emitters is driven
// through its root. Particles draw from their own seeded stream of the engine's generator, never
// the game's shared one: the quality level changes how many particles there are, and must not
// change the game's random sequence.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/draw_list.h"
#include "engine/object.h"

namespace engine {

struct Particle {
    glm::vec3 position{0.f};  // world or effect-local, as the effect's simulation space says
    glm::vec3 velocity{0.f};
    float size = 1;
    glm::vec4 color{1.f};
    float age = 0;
    float life = 1;
    float startSize = 1;  // size and colour at birth; the over-life scaling starts from them
    glm::vec4 startColor{1.f};
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 0;
};

enum class ParticleShape { Point, Box, Sphere };
enum class ParticleSpace { Local, World };

// What an effect emits and how, as a designer sets it; the game keeps its effects' recipes in
// data/settings/particles.json.
struct ParticleRecipe {
    float duration = 5;  // one cycle; a looping effect repeats it, bursts included
    bool loop = true;
    bool playOnAwake = true;  // plays whenever the object becomes active
    float emissionRate = 10;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;

    // Box: emitted inside a box of this size, moving along the effect's +z. Sphere: inside the
    // radius, moving outward. Point: from the origin along +z.
    ParticleShape shape = ParticleShape::Box;
    glm::vec3 boxSize{1.f};
    float radius = 1;
    float randomDirection = 0;  // 0 = along the shape's direction, 1 = any direction

    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    glm::vec4 startColor{1.f};
    float variation = 0;  // 0..1: lifetime, speed and size each vary by up to ± this fraction
    glm::vec4 endColor{1.f};  // multiplies the colour at the end of life, faded in linearly
    float endSize = 1;        // multiplies the size at the end of life
    float gravity = 0;        // multiples of 9.81 m/s² downwards
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 1000;
};

class ParticleEffect : public ComponentT<ParticleEffect>, public DrawList<ParticleEffect>, public ParticleRecipe {
public:
    // Takes every setting of the recipe (what it leaves out is the engine's default).
    void SetRecipe(const ParticleRecipe& recipe) { static_cast<ParticleRecipe&>(*this) = recipe; }

    // Quality scaling of continuous emission and bursts (1 = as authored).
    static inline float densityScale = 1.f;
    static void SeedRandom(uint32_t seed);

    void Play(bool withChildren = true);
    // Stops emitting; live particles play out unless `clear`.
    void Stop(bool clear = false, bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);  // at once, playing or not, not scaled by quality

    // Playing lasts while it emits or particles remain (after Stop too, until the last one dies).
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_emitting; }
    float time() const { return m_time; }  // seconds into the current cycle
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }
    glm::vec3 WorldPosition(const Particle& p) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // One simulation step (what Update does with the frame's scaled time).
    void Simulate(float seconds);

private:
    std::vector<ParticleEffect*> Family(bool withChildren);
    void EmitOne();
    void EmitScaled(float exactCount);

    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_emitting = false;
    float m_time = 0;
    float m_emitCarry = 0;
    size_t m_nextBurst = 0;
};

}  // namespace engine
