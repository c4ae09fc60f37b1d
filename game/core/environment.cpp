// The scenery around a level (city, park, canyon): one environment template serves every layout,
// so when a level is built it is fitted to that level's roads. A road that starts far from the
// template's centre, or winds out to the side, still has ground under it and scenery beside it,
// and nothing ever stands on a road.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/maths.h"
#include "engine/scene.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"

namespace game {

namespace {

// Scenery is set down from a run-up before the main road's start to as far past its end, and the
// road itself runs on straight for kRoadRunUp behind the start of every path.
constexpr float kRunUp = 44.f, kRoadRunUp = 40.f;
// The ground reaches this far past the roads on every side: beyond the camera's far plane.
constexpr float kGroundMargin = 450.f, kPlaneSize = 10.f;
// The ground and the water lie this far below the road's surface.
constexpr float kGroundY = -2.f;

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

float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Across the ground to the nearest road's centre line, its run-up behind the start included.
float DistanceToRoads(const std::vector<engine::Ptr<LevelPath>>& roads, glm::vec3 p) {
    float best = std::numeric_limits<float>::infinity();
    for (const LevelPath* r : roads) {
        if (!r) continue;
        best = std::min(best, Flat(r->PointAtDistance(r->ClosestDistance(p)), p));
        const glm::vec3 a = r->PointAtDistance(0.f), back = -r->DirectionAtDistance(0.f);
        const float along = std::clamp(glm::dot(glm::vec2(p.x - a.x, p.z - a.z), glm::vec2(back.x, back.z)), 0.f, kRoadRunUp);
        best = std::min(best, Flat(a + back * along, p));
    }
    return best;
}

// A well-mixed number from a place's index and its row, so looks and gaps do not repeat in step.
uint32_t Mix(uint32_t i, uint32_t row) {
    uint32_t x = i * 0x9E3779B1u ^ (row + 1u) * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

void PlaceRow(const SceneryRow& row, uint32_t rowIndex, const LevelPath& main,
              const std::vector<engine::Ptr<LevelPath>>& roads, engine::Transform* self) {
    if (row.looks.empty() || !row.looks.front() || row.offsets.empty() || row.spacing <= 0.f) return;
    // The template's own copies are used first, each for its look; more are made as needed.
    std::vector<std::vector<engine::GameObject*>> pools(row.looks.size());
    std::vector<size_t> used(row.looks.size(), 0);
    for (size_t v = 0; v < row.looks.size(); ++v)
        if (row.looks[v]) pools[v].push_back(row.looks[v]);
    for (engine::GameObject* s : row.spares)
        if (s) pools[0].push_back(s);
    int k = 0;
    for (float d = row.start - kRunUp; d <= main.length() + kRunUp; d += row.spacing) {
        glm::vec3 right(1.f, 0.f, 0.f);
        const glm::vec3 p = RoadPoint(main, d, &right);
        for (float side : {-1.f, 1.f}) {
            const int i = k++;
            const uint32_t mix = Mix(uint32_t(i), rowIndex);
            if (row.share < 1.f && float(mix >> 8) * (1.f / 16777216.f) >= row.share) continue;
            const glm::vec3 c = p + right * side * row.offsets[size_t(i) % row.offsets.size()];
            if (DistanceToRoads(roads, c) < row.clearance) continue;
            size_t v = row.looks.size() > 1 ? (mix >> 3) % row.looks.size() : 0;
            if (!row.looks[v]) v = 0;
            engine::GameObject* look = row.looks[v];
            engine::GameObject* b = used[v] < pools[v].size()
                                        ? pools[v][used[v]]
                                        : engine::Instantiate(look, look->transform()->parent());
            ++used[v];
            const glm::vec3 scale = row.size + row.grow * float((i * 7) % 5);
            engine::Transform* t = b->transform();
            const glm::vec3 local = t->parent() ? t->parent()->InverseTransformPoint(c) : self->InverseTransformPoint(c);
            t->SetLocalPosition({local.x, scale.y * row.lift + kGroundY, local.z});
            t->SetLocalScale(scale);
            t->SetLocalEulerAngles({0.f, glm::degrees(engine::maths::Atan2(right.x, right.z)) + row.turn * float(i), 0.f});
            b->SetActive(true);
        }
    }
    // The looks themselves stay (their material colours them all), hidden when no place was left.
    for (size_t v = 0; v < pools.size(); ++v)
        for (size_t j = used[v]; j < pools[v].size(); ++j) pools[v][j]->SetActive(false);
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
    for (engine::GameObject* plane : {ground.Get(), waterSurface ? waterSurface.Get() : water.Get()}) {
        if (!plane) continue;
        engine::Transform* t = plane->transform();
        glm::vec3 at = self->InverseTransformPoint({centre.x, 0.f, centre.y});
        t->SetLocalPosition({at.x, t->localPosition().y, at.z});
        t->SetLocalScale({size.x / kPlaneSize, 1.f, size.y / kPlaneSize});
    }

    // The scenery along the main road, row by row.
    for (size_t r = 0; r < rows.size(); ++r) PlaceRow(rows[r], uint32_t(r), *main, roads, self);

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
