/*
 * Runs particle effects in a small world with a fixed step of 0.05 s and checks how many particles
 * exist, where they are and whether the effect is still playing. Make returns an effect on an
 * inactive object, so a test sets its fields first and then activates the object, which starts
 * play unless playOnAwake is off. Frames then moves time on, so the expected counts follow from
 * rate, lifetime and number of steps.
 */
#include "engine/particles.h"

#include <gtest/gtest.h>

#include "engine/random.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

class ParticlesTest : public ::testing::Test {
protected:
    // The seed and the density scale are static, hence shared by all effects, so each test starts
    // them from known values.
    void SetUp() override {
        ParticleEffect::SeedRandom(1234);
        ParticleEffect::densityScale = 1;
    }
    void TearDown() override { ParticleEffect::densityScale = 1; }
    ParticleEffect* Make(const char* name = "Effect", Transform* parent = nullptr) {
        GameObject* g = world.Create(name, parent);
        g->SetActive(false);  // configure before it plays on activation
        auto* e = g->AddComponent<ParticleEffect>();
        // Ten seconds outlasts the runs that keep this value, so no particle dies there and the
        // count equals the number emitted. At 20 per second, one 0.05 s frame emits one particle.
        e->startLifetime = 10;
        e->emissionRate = 20;
        return e;
    }
    testing_world::TestWorld world{0.05f};
};

TEST_F(ParticlesTest, ContinuousEmissionCountsOverTime) {
    struct Case {
        float rate;
        float density;
        int frames;  // of 0.05 s
        // A rate of 7 makes 0.35 particles per frame, so the fraction must carry over between
        // frames for 20 frames to give 7. A density of 0.5 halves 20 to 10.
        int expected;
    } cases[] = {{20, 1, 20, 20}, {20, 1, 5, 5}, {7, 1, 20, 7}, {20, 0.5f, 20, 10}, {0, 1, 20, 0}};
    for (const Case& c : cases) {
        ParticleEffect* e = Make();
        e->emissionRate = c.rate;
        ParticleEffect::densityScale = c.density;
        e->gameObject()->SetActive(true);
        world.Frames(c.frames);
        EXPECT_EQ(e->particleCount(), c.expected) << "rate " << c.rate << " density " << c.density;
        world.scene().DestroyImmediate(e->gameObject());
    }
}

TEST_F(ParticlesTest, StopEndsEmissionAndParticlesPlayOut) {
    ParticleEffect* e = Make();
    e->startLifetime = 0.5f;
    e->gameObject()->SetActive(true);
    world.Frames(10);
    int alive = e->particleCount();
    EXPECT_GT(alive, 0);
    e->Stop();
    EXPECT_FALSE(e->isEmitting());
    EXPECT_TRUE(e->isPlaying());  // still has particles
    // With emission over, the oldest particles expire and nothing replaces them, so the count must
    // fall.
    world.Frames(2);
    EXPECT_LT(e->particleCount(), alive);
    // Another half second equals the whole lifetime, which outlasts even the youngest particle.
    world.Frames(10);
    EXPECT_EQ(e->particleCount(), 0);
    EXPECT_FALSE(e->isPlaying());

    e->Play();
    world.Frames(4);
    // Passing true also removes the live particles at once, so the effect ends without playing
    // out.
    e->Stop(true);
    EXPECT_EQ(e->particleCount(), 0);
    EXPECT_FALSE(e->isPlaying());
}

TEST_F(ParticlesTest, BurstsFireOncePerCycle) {
    ParticleEffect* e = Make();
    e->emissionRate = 0;
    e->duration = 1;
    // Each entry is a time within the cycle and a count. Eleven frames reach 0.55 s, giving 5 + 3
    // = 8. Twenty-one reach 1.05 s, in the second cycle, giving 8 + 5 = 13.
    e->bursts = {{0.f, 5}, {0.5f, 3}};
    e->gameObject()->SetActive(true);
    world.Frame();
    EXPECT_EQ(e->particleCount(), 5);
    world.Frames(10);
    EXPECT_EQ(e->particleCount(), 8);
    world.Frames(10);  // past 1 s: the loop fires the first burst again
    EXPECT_EQ(e->particleCount(), 13);
}

TEST_F(ParticlesTest, ANonLoopingEffectStopsAfterItsDuration) {
    ParticleEffect* e = Make();
    e->loop = false;
    e->duration = 0.5f;
    e->startLifetime = 0.25f;
    e->gameObject()->SetActive(true);
    world.Frames(10);
    EXPECT_FALSE(e->isEmitting());
    // The clock stops exactly at the duration and does not run on past it.
    EXPECT_EQ(e->time(), 0.5f);
    world.Frames(10);
    EXPECT_EQ(e->particleCount(), 0);
    EXPECT_FALSE(e->isPlaying());
}

TEST_F(ParticlesTest, EmitRespectsTheCapAndWorksWhileStopped) {
    ParticleEffect* e = Make();
    e->maxParticles = 30;
    // The object is still inactive, so Emit adds particles directly without starting play. The 20
    // above the cap of 30 are dropped.
    e->Emit(50);
    EXPECT_EQ(e->particleCount(), 30);
    EXPECT_FALSE(e->isEmitting());
}

TEST_F(ParticlesTest, ChildrenPlayAndStopWithTheirParent) {
    ParticleEffect* root = Make("Root");
    // With playOnAwake off on both, activation starts nothing, so any later change in the child
    // comes from the calls on root.
    root->playOnAwake = false;
    ParticleEffect* child = Make("Child", root->transform());
    child->playOnAwake = false;
    child->gameObject()->SetActive(true);
    root->gameObject()->SetActive(true);
    EXPECT_FALSE(child->isPlaying());
    root->Play();
    EXPECT_TRUE(child->isEmitting());
    root->Stop();
    EXPECT_FALSE(child->isEmitting());
    // Passing false starts the root alone and leaves its children stopped.
    root->Play(false);
    EXPECT_FALSE(child->isEmitting());
}

TEST_F(ParticlesTest, ShapesPlaceAndMoveParticles) {
    ParticleEffect* box = Make("Box");
    // boxSize gives full widths around the centre, so the limits below are half of it: 1, 2 and 3.
    box->boxSize = {2, 4, 6};
    box->startSpeed = 3;
    box->Emit(200);
    for (const Particle& p : box->particles()) {
        EXPECT_LE(std::abs(p.position.x), 1.f);
        EXPECT_LE(std::abs(p.position.y), 2.f);
        EXPECT_LE(std::abs(p.position.z), 3.f);
        EXPECT_EQ(p.velocity, glm::vec3(0, 0, 3));
    }
    ParticleEffect* ball = Make("Ball");
    ball->shape = ParticleShape::Sphere;
    ball->radius = 2;
    ball->Emit(200);
    for (const Particle& p : ball->particles()) {
        EXPECT_LE(glm::length(p.position), 2.f + 1e-4f);
        EXPECT_NEAR(glm::length(p.velocity), ball->startSpeed, 1e-3f);
    }
}

TEST_F(ParticlesTest, WorldSpaceParticlesStayWhereTheyWereBorn) {
    ParticleEffect* local = Make("Local");
    ParticleEffect* world_ = Make("World");
    world_->simulationSpace = ParticleSpace::World;
    for (ParticleEffect* e : {local, world_}) {
        // A point shape with no speed leaves the emitter's position as the sole influence on where
        // the particle is.
        e->shape = ParticleShape::Point;
        e->startSpeed = 0;
        e->gameObject()->transform()->SetPosition({10, 0, 0});
        e->gameObject()->SetActive(true);
        e->Emit(1);
        e->gameObject()->transform()->SetPosition({20, 0, 0});
    }
    // Both were born with the emitter at x = 10, which then moved to 20. The local particle moves
    // along with it, the world one stays at 10.
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), glm::vec3(20, 0, 0));
    EXPECT_EQ(world_->WorldPosition(world_->particles()[0]), glm::vec3(10, 0, 0));
}

TEST_F(ParticlesTest, GravityPullsDownAndTheSeedRepeatsWithoutTouchingTheGameGenerator) {
    // Taken before any effect runs, so the last check can show that particles draw from a
    // generator of their own.
    RngState game = Random::State();
    auto run = [&] {
        ParticleEffect::SeedRandom(99);
        ParticleEffect* e = Make();
        e->gravity = 1;
        // Variation brings random draws into the run; without it, equal results would say little
        // about the seed.
        e->variation = 0.5f;
        e->gameObject()->SetActive(true);
        world.Frames(10);
        std::vector<glm::vec3> out;
        for (const Particle& p : e->particles()) out.push_back(p.position);
        EXPECT_LT(e->particles().front().velocity.y, -1.f);
        world.scene().DestroyImmediate(e->gameObject());
        return out;
    };
    // Each call reseeds with 99 and builds a new effect, so the positions must match exactly.
    EXPECT_EQ(run(), run());
    EXPECT_EQ(Random::State(), game);
}

}  // namespace
