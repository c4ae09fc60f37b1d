// The city around a level: one environment template serves every layout, so when a level is
// built it is fitted to that level's roads. A road that starts far from the template's centre, or
// winds out to the side, still has ground under it and buildings beside it, and no building ever
// stands on a road.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/maths.h"
#include "engine/scene.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"

namespace game {

namespace {

// Buildings stand this far from the main road's centre line (a row of three depths), one every
// kSpacing metres along it, and nowhere nearer than kClearance to any road.
constexpr float kSpacing = 22.f, kClearance = 13.f, kRunUp = 44.f;
constexpr float kSideOffsets[3] = {16.f, 19.f, 22.f};
// The ground reaches this far past the roads on every side: beyond the camera's far plane.
constexpr float kGroundMargin = 450.f, kPlaneSize = 10.f;

// A point of a road, continued straight on before its start and past its end.
glm::vec3 RoadPoint(const LevelPath& road, float d, glm::vec3* right) {
    const float len = road.length();
    const float at = std::clamp(d, 0.f, len);
    glm::vec3 p = road.PointAtDistance(at);
    const glm::vec3 dir = road.DirectionAtDistance(at);
    if (d != at) p += dir * (d - at);
    if (right) *right = glm::normalize(glm::vec3(dir.z, 0.f, -dir.x));
    return p;
}

float DistanceToRoads(const std::vector<engine::Ptr<LevelPath>>& roads, glm::vec3 p) {
    float best = std::numeric_limits<float>::infinity();
    for (const LevelPath* r : roads) {
        if (!r) continue;
        glm::vec3 q = r->PointAtDistance(r->ClosestDistance(p));
        best = std::min(best, glm::length(glm::vec2(q.x - p.x, q.z - p.z)));
    }
    return best;
}

}  // namespace

void EnvironmentScript::FitTo(const std::vector<engine::Ptr<LevelPath>>& roads) {
    const LevelPath* main = roads.empty() ? nullptr : roads.front();
    if (!main) return;
    engine::Transform* self = transform();

    // The planes under everything: centred on the roads' extent, reaching well past it.
    glm::vec2 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    for (const LevelPath* r : roads)
        for (float d = 0; r && d <= r->length() + 2.5f; d += 5.f) {
            glm::vec3 p = r->PointAtDistance(std::min(d, r->length()));
            lo = glm::min(lo, glm::vec2(p.x, p.z));
            hi = glm::max(hi, glm::vec2(p.x, p.z));
        }
    const glm::vec2 centre = (lo + hi) * 0.5f, size = hi - lo + glm::vec2(2.f * kGroundMargin);
    for (engine::GameObject* plane : {ground.Get(), water.Get()}) {
        if (!plane) continue;
        engine::Transform* t = plane->transform();
        glm::vec3 at = self->InverseTransformPoint({centre.x, 0.f, centre.y});
        t->SetLocalPosition({at.x, t->localPosition().y, at.z});
        t->SetLocalScale({size.x / kPlaneSize, 1.f, size.y / kPlaneSize});
    }

    // Buildings along the main road, from a run-up before its start to past its end.
    if (building && buildings) {
        std::vector<engine::GameObject*> pool;
        for (engine::Transform* c : buildings->transform()->children())
            if (c->gameObject() != ground.Get()) pool.push_back(c->gameObject());
        size_t used = 0;
        int k = 0;
        for (float d = -kRunUp; d <= main->length() + kRunUp; d += kSpacing) {
            glm::vec3 right(1.f, 0.f, 0.f);
            const glm::vec3 p = RoadPoint(*main, d, &right);
            for (float side : {-1.f, 1.f}) {
                const int i = k++;
                const glm::vec3 c = p + right * side * kSideOffsets[i % 3];
                if (DistanceToRoads(roads, c) < kClearance) continue;
                engine::GameObject* b = used < pool.size() ? pool[used] : engine::Instantiate(building, buildings->transform());
                ++used;
                const float h = 8.f + float((i * 7) % 5) * 4.f;
                engine::Transform* t = b->transform();
                glm::vec3 local = self->InverseTransformPoint(c);
                t->SetLocalPosition({local.x, h * 0.5f - 2.f, local.z});
                t->SetLocalScale({8.f, h, 8.f});
                t->SetLocalEulerAngles({0.f, glm::degrees(engine::maths::Atan2(right.x, right.z)), 0.f});
                b->SetActive(true);
            }
        }
        // `building` itself stays (its material colours them all), hidden when no place was left.
        for (size_t j = used; j < pool.size(); ++j) pool[j]->SetActive(false);
    }

    // Clouds spread over the whole way, alternating sides.
    if (cloud && cloud->transform()->parent()) {
        std::vector<engine::Transform*> clouds = cloud->transform()->parent()->children();
        for (size_t i = 0; i < clouds.size(); ++i) {
            glm::vec3 right(1.f, 0.f, 0.f);
            const float d = main->length() * (float(i) + 0.5f) / float(clouds.size());
            const glm::vec3 c = RoadPoint(*main, d, &right) + right * ((i % 2 ? 1.f : -1.f) * (18.f + 4.f * float(i)));
            engine::Transform* t = clouds[i];
            glm::vec3 local = t->parent()->InverseTransformPoint(c);
            t->SetLocalPosition({local.x, t->localPosition().y, local.z});
        }
    }
}

}  // namespace game
