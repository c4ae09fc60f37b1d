/*
 * Simulates particle emitters on the CPU. Playing an effect arms its cycle; a simulation step then
 * ages and moves the living particles, removes the expired ones and adds new ones through a single
 * spawning routine that applies the cap, the shape and the variation. Update runs one step with
 * the frame's time and rests the effect once it neither emits nor holds particles, while playing
 * or emitting wakes it. All emitters draw from one static generator, so the order in which they
 * spawn decides which random values each of them gets.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "engine/scene.h"
#include "engine/maths.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;

// The effects' own stream of the engine generator, apart from the game's shared one.
Rng& ParticleRng() {
    static Rng rng(0x5EED);
    return rng;
}
float Random01() { return ParticleRng().Value(); }
float RandomSigned() { return ParticleRng().Range(-1.f, 1.f); }
glm::vec3 RandomUnit() { return ParticleRng().OnUnitSphere(); }

}  // namespace

void ParticleEffect::SeedRandom(uint32_t seed) { ParticleRng().Seed(seed); }

std::vector<ParticleEffect*> ParticleEffect::Family(bool withChildren) {
    std::vector<ParticleEffect*> out;
    if (withChildren) out = GetComponentsInChildren<ParticleEffect>();
    // The effect itself is added only if the search did not report it; without children it is the
    // sole entry.
    if (std::find(out.begin(), out.end(), this) == out.end()) out.insert(out.begin(), this);
    return out;
}

void ParticleEffect::Play(bool withChildren) {
    for (ParticleEffect* e : Family(withChildren)) {
        // An effect that already emits keeps its clock, burst index and carry, since resetting
        // them would fire early bursts again. The sort is needed because Simulate walks the bursts
        // with an index that only moves forward within a cycle.
        if (!e->m_emitting) {
            e->m_time = 0;
            e->m_nextBurst = 0;
            e->m_emitCarry = 0;
            std::stable_sort(e->bursts.begin(), e->bursts.end(),
                             [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
        }
        e->m_playing = true;
        e->m_emitting = true;
        e->SetResting(false);
    }
}

void ParticleEffect::Stop(bool clear, bool withChildren) {
    for (ParticleEffect* e : Family(withChildren)) {
        e->m_emitting = false;
        if (clear) e->m_particles.clear();
        e->m_playing = !e->m_particles.empty();
    }
}

void ParticleEffect::Clear(bool withChildren) {
    for (ParticleEffect* e : Family(withChildren)) {
        e->m_particles.clear();
        e->m_playing = e->m_emitting;
    }
}

void ParticleEffect::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
    if (!m_particles.empty()) m_playing = true;
    SetResting(false);
}

void ParticleEffect::EmitScaled(float exactCount) {
    // Rounds to the nearest whole count, halves upward: a burst of 5 at density 0.5 gives 2.5 and
    // emits 3.
    int n = static_cast<int>(std::lround(exactCount * densityScale));
    for (int i = 0; i < n; ++i) EmitOne();
}

void ParticleEffect::EmitOne() {
    // At the cap a new particle is dropped, not queued, and uses up no random numbers.
    if (static_cast<int>(m_particles.size()) >= maxParticles) return;
    glm::vec3 pos(0.f), dir(0.f, 0.f, 1.f);
    switch (shape) {
        case ParticleShape::Point: break;
        case ParticleShape::Box:
            pos = glm::vec3(RandomSigned(), RandomSigned(), RandomSigned()) * boxSize * 0.5f;
            break;
        case ParticleShape::Sphere:
            dir = RandomUnit();
            // The cube root spreads particles evenly through the volume: a draw of 0.125 lands at
            // half the radius, and that inner half holds an eighth of the volume. A plain draw
            // would crowd the centre.
            pos = dir * radius * maths::Cbrt(Random01());
            break;
    }
    if (randomDirection > 0) {
        glm::vec3 mixed = glm::mix(dir, RandomUnit(), std::clamp(randomDirection, 0.f, 1.f));
        // Nearly opposite directions can cancel to almost nothing, which cannot be normalised, so
        // a fresh direction is drawn instead.
        dir = glm::length(mixed) > 1e-4f ? glm::normalize(mixed) : RandomUnit();
    }
    float v = std::clamp(variation, 0.f, 1.f);
    Particle p;
    // With variation 1 the factor can reach 0; the floor keeps the division by life in Simulate
    // defined.
    p.life = std::max(1e-3f, startLifetime * (1.f + v * RandomSigned()));
    float speed = startSpeed * (1.f + v * RandomSigned());
    p.startSize = p.size = startSize * (1.f + v * RandomSigned());
    p.startColor = p.color = startColor;
    if (simulationSpace == ParticleSpace::World) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    m_particles.push_back(p);
}

glm::vec3 ParticleEffect::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::World ? p.position : transform()->TransformPoint(p.position);
}

void ParticleEffect::Simulate(float dt) {
    if (dt < 0) dt = 0;
    glm::vec3 down(0.f, -1.f, 0.f);
    // Local particles move in the effect's own axes, so world down is turned into them; otherwise
    // a tilted effect would pull its particles sideways.
    if (simulationSpace == ParticleSpace::Local) down = transform()->InverseTransformDirection(down);
    glm::vec3 pull = down * (gravity * kGravity * dt);
    // This runs before emission, so particles born in this step stay where they spawned until the
    // next one.
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity += pull;
        p.position += p.velocity * dt;
        float t = std::min(1.f, p.age / p.life);
        p.size = p.startSize * (1.f + (endSize - 1.f) * t);
        p.color = p.startColor * glm::mix(glm::vec4(1.f), endColor, t);
    }
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(), [](const Particle& p) { return p.age >= p.life; }),
                      m_particles.end());

    if (m_emitting) {
        float remaining = dt;
        // A pass stops at the cycle's end, so a step that crosses it is split. With duration 5,
        // m_time 4.9 and dt 0.3, a looping effect covers 0.1 s, wraps, then covers 0.2 s; at 10
        // particles per second that emits 1 and then 2.
        while (m_emitting) {
            float cycle = std::max(duration, 1e-3f);
            float step = std::min(remaining, cycle - m_time);
            float end = m_time + step;
            while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time < end + 1e-6f) {
                if (bursts[m_nextBurst].time >= m_time - 1e-6f) EmitScaled(static_cast<float>(bursts[m_nextBurst].count));
                ++m_nextBurst;
            }
            // Fractions carry over to later steps: at 10 per second and steps of 0.04 s the carry
            // runs 0.4, 0.8, 1.2, so the third step emits one and keeps 0.2.
            m_emitCarry += emissionRate * densityScale * step;
            // The small allowance keeps float drift from dropping a particle at whole counts.
            int n = static_cast<int>(m_emitCarry + 1e-4f);
            m_emitCarry -= static_cast<float>(n);
            for (int i = 0; i < n; ++i) EmitOne();
            m_time = end;
            remaining -= step;
            if (m_time + 1e-6f < cycle) break;
            if (!loop) {
                m_emitting = false;
                m_time = cycle;
                break;
            }
            m_time = 0;
            m_nextBurst = 0;
            if (remaining <= 0) break;
        }
    }
    m_playing = m_emitting || !m_particles.empty();
}

void ParticleEffect::Update() {
    Simulate(Time::deltaTime());
    // Nothing emitting and nothing alive: rest until played or emitted again.
    if (!m_emitting && m_particles.empty()) SetResting(true);
}

void ParticleEffect::OnEnable() {
    // Each emitter follows its own flag here, so a child set not to play on its own stays quiet.
    if (playOnAwake) Play(false);
}

void ParticleEffect::OnDisable() { Stop(true, false); }

}  // namespace engine
