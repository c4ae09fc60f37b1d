// Physics query cost against track-sized worlds of static boxes and spheres: ray casts, sphere
// casts, and one moving body's trigger update (move + overlap query), at 1k, 10k and 100k colliders.
// The track grows in length with the collider count at a fixed density, so a query meets about
// the same number of colliders at every size and only the broad phase's depth changes.
// BM_GameRaycast asks the same rays the way the game does: through Physics::Raycast on a live
// scene of objects with collider components, while a few objects near the ray move between
// queries (as spinning pickups do), so the scene's sync before a query is part of the price.
// Last lines: world_raycast_growth_100k_over_1k (the collision world alone) and
// raycast_growth_100k_over_1k (the game's path) = ns per ray at 100k / ns per ray at 1k.
#include <algorithm>
#include <benchmark/benchmark.h>

#include "bench/bench_times.h"

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/collision.h"
#include "engine/physics.h"
#include "engine/scene.h"

namespace {

using engine::CollisionWorld;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr int kQueries = 4096;
// Colliders per metre of track: 20 m wide, 4 m high, about one collider per 8 cubic metres.
constexpr float kPerMetre = 10.f;

struct Track {
    CollisionWorld world;
    float length = 0;
    std::vector<glm::vec3> origins, dirs;
    std::vector<size_t> alongTrack;  // query indices ordered by distance along the track
};

Track& TrackOf(int n) {
    static std::map<int, std::unique_ptr<Track>> tracks;
    auto& slot = tracks[n];
    if (slot) return *slot;
    slot = std::make_unique<Track>();
    Track& t = *slot;
    t.length = n / kPerMetre;
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    auto spot = [&] { return glm::vec3(-10 + 20 * u(rng), 4 * u(rng), t.length * u(rng)); };
    for (int i = 0; i < n; ++i) {
        const float size = 0.2f + 0.4f * u(rng);
        const uint32_t layer = i % 4 == 0 ? 8u : 0u;
        const bool trigger = i % 4 == 0;
        if (i % 2 == 0) {
            t.world.Add(engine::ShapeSphere{spot(), size}, layer, trigger, nullptr);
        } else {
            glm::quat q = glm::angleAxis(6.2832f * u(rng), glm::vec3(0, 1, 0));
            t.world.Add(engine::ShapeBox{spot(), glm::vec3(size, 0.5f * size, size), q}, layer, trigger, nullptr);
        }
    }
    t.world.Flush();
    for (int i = 0; i < kQueries; ++i) {
        t.origins.push_back(spot());
        // Mostly along the track, as the runner's probes are.
        t.dirs.push_back(glm::normalize(glm::vec3(u(rng) - 0.5f, u(rng) - 0.5f, 1.f)));
    }
    t.alongTrack.resize(kQueries);
    for (size_t i = 0; i < t.alongTrack.size(); ++i) t.alongTrack[i] = i;
    std::sort(t.alongTrack.begin(), t.alongTrack.end(), [&](size_t a, size_t b) { return t.origins[a].z < t.origins[b].z; });
    return t;
}

// The game's rays come from the runners, which sweep the track front to back, so consecutive
// queries ask about neighbouring places; BM_Raycast asks in that order. BM_RaycastScattered asks
// the same rays in random order, the worst case for the caches, and is printed for comparison.
template <bool kAlongTrack>
void RaycastQueries(benchmark::State& state) {
    Track& t = TrackOf(static_cast<int>(state.range(0)));
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const size_t q = kAlongTrack ? t.alongTrack[i] : i;
        auto hit = t.world.Raycast(t.origins[q], t.dirs[q], 30.f, kAllLayers, true);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % kQueries;
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
void BM_Raycast(benchmark::State& state) { RaycastQueries<true>(state); }
void BM_RaycastScattered(benchmark::State& state) { RaycastQueries<false>(state); }

void BM_SphereCast(benchmark::State& state) {
    Track& t = TrackOf(static_cast<int>(state.range(0)));
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        auto hit = t.world.SphereCast(t.origins[i], 0.3f, t.dirs[i], 30.f, ~(1u << 8), false);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % kQueries;
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}

// The same track as objects of a live scene.
struct GameTrack {
    engine::Scene scene{true};
    std::vector<engine::Transform*> movers;  // objects near the rays that move between queries
};

GameTrack& GameTrackOf(int n) {
    static std::map<int, std::unique_ptr<GameTrack>> tracks;
    auto& slot = tracks[n];
    if (slot) return *slot;
    slot = std::make_unique<GameTrack>();
    GameTrack& g = *slot;
    engine::Scene::SetActive(&g.scene);
    const Track& t = TrackOf(n);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    auto spot = [&] { return glm::vec3(-10 + 20 * u(rng), 4 * u(rng), t.length * u(rng)); };
    for (int i = 0; i < n; ++i) {
        const float size = 0.2f + 0.4f * u(rng);
        engine::GameObject* o = g.scene.CreateObject("Collider");
        o->layer = i % 4 == 0 ? 8 : 0;
        o->transform()->SetPosition(spot());
        if (i % 2 == 0) {
            auto* c = o->AddComponent<engine::SphereCollider>();
            c->radius = size;
            c->isTrigger = i % 4 == 0;
        } else {
            o->transform()->SetRotation(glm::angleAxis(6.2832f * u(rng), glm::vec3(0, 1, 0)));
            auto* c = o->AddComponent<engine::BoxCollider>();
            c->size = glm::vec3(2 * size, size, 2 * size);
            c->isTrigger = i % 4 == 0;
        }
        if (i < 16) g.movers.push_back(o->transform());
    }
    g.scene.Tick(0.02f);  // start hooks, first sync
    return g;
}

void BM_GameRaycast(benchmark::State& state) {
    GameTrack& g = GameTrackOf(static_cast<int>(state.range(0)));
    Track& t = TrackOf(static_cast<int>(state.range(0)));
    engine::Scene::SetActive(&g.scene);
    size_t i = 0, hits = 0;
    float spin = 0;
    for (auto _ : state) {
        const size_t q = t.alongTrack[i];
        g.movers[i % g.movers.size()]->SetLocalEulerAngles({0.f, spin += 3.f, 0.f});
        engine::RaycastHit hit;
        hits += engine::Physics::Raycast(t.origins[q], t.dirs[q], &hit, 30.f);
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % kQueries;
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}

// One body (a sphere and a box, as a runner carries) moving 0.2 m per physics step along the
// track, updated and asked for its contacts each step.
void BM_TriggerUpdate(benchmark::State& state) {
    Track& t = TrackOf(static_cast<int>(state.range(0)));
    glm::vec3 at(0, 1, 0);
    const engine::ColliderId sphere = t.world.Add(engine::ShapeSphere{at, 0.5f}, 0, false, nullptr);
    const engine::ColliderId box = t.world.Add(engine::ShapeBox{at, glm::vec3(0.4f, 1, 0.4f)}, 0, true, nullptr);
    std::vector<engine::ColliderId> contacts;
    size_t touched = 0;
    for (auto _ : state) {
        at.z += 0.2f;
        if (at.z > t.length) at.z = 0;
        t.world.Update(sphere, engine::ShapeSphere{at, 0.5f});
        t.world.Update(box, engine::ShapeBox{at, glm::vec3(0.4f, 1, 0.4f)});
        t.world.QueryOverlaps(sphere, contacts);
        touched += contacts.size();
        t.world.QueryOverlaps(box, contacts);
        touched += contacts.size();
    }
    t.world.Remove(sphere);
    t.world.Remove(box);
    state.counters["contacts"] = double(touched) / double(state.iterations());
}

// Loading a level: adding every static collider, then the first query builds the tree.
void BM_BulkLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    for (auto _ : state) {
        CollisionWorld world;
        for (int i = 0; i < n; ++i)
            world.Add(engine::ShapeBox{glm::vec3(-10 + 20 * u(rng), 4 * u(rng), n / kPerMetre * u(rng)), glm::vec3(0.4f)},
                      0, false, nullptr);
        world.Flush();
        benchmark::DoNotOptimize(world.tree().Height());
    }
}

BENCHMARK(BM_Raycast)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_GameRaycast)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_RaycastScattered)->Arg(1000)->Arg(100000);
BENCHMARK(BM_SphereCast)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_TriggerUpdate)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BulkLoad)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, double> times = bench::RunAndTime(argc, argv);
    auto small = times.find("BM_Raycast/1000");
    auto large = times.find("BM_Raycast/100000");
    if (small == times.end() || large == times.end() || small->second <= 0) {
        std::printf("raycast_growth_100k_over_1k: n/a\n");
        return 1;
    }
    auto scatteredSmall = times.find("BM_RaycastScattered/1000");
    auto scatteredLarge = times.find("BM_RaycastScattered/100000");
    if (scatteredSmall != times.end() && scatteredLarge != times.end() && scatteredSmall->second > 0)
        std::printf("raycast_growth_scattered_100k_over_1k: %.2f\n", scatteredLarge->second / scatteredSmall->second);
    std::printf("world_raycast_growth_100k_over_1k: %.2f\n", large->second / small->second);
    auto gameSmall = times.find("BM_GameRaycast/1000");
    auto gameLarge = times.find("BM_GameRaycast/100000");
    if (gameSmall == times.end() || gameLarge == times.end() || gameSmall->second <= 0) {
        std::printf("raycast_growth_100k_over_1k: n/a\n");
        return 1;
    }
    std::printf("raycast_growth_100k_over_1k: %.2f\n", gameLarge->second / gameSmall->second);
    return 0;
}
