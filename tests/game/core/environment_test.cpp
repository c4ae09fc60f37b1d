// The scenery around a level, for every environment template a layout may name: fitted to winding
// and doubled-back roads with nothing on them, shown on land or over water as the layout says,
// hidden by the no-environment switches, and coloured by the level's scheme.
#include <limits>

#include "engine/graphics.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/level_path.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game_test::GameWorld;

const char* const kTemplates[] = {"CityEnvironment", "ParkEnvironment", "CanyonEnvironment"};
constexpr float kRoadHalfWidth = 2.5f, kRoadRunUp = 40.f;

// A hairpin and an S-bend whose legs run 30 m apart, with a side road that leaves it on the curve.
nlohmann::json WindingLayout(const std::string& environment, bool useBuilding) {
    return {{"definition",
             {{"startAge", 200},
              {"colorScheme", {{"skyColor", "#FFB07A"}, {"groundColor", "#7A5C6E"}, {"waterColor", "#C0607A"}}},
              {"endPlatformTemplate", "EndPlatform"},
              {"endPlatformAltTemplate", "EndPlatformAlt"},
              {"endPlaformPos", {60, 0, 90}}}},
            {"environment", {{"template", environment}, {"useBuilding", useBuilding}}},
            {"paths",
             {{{"name", "Main"},
               {"points", {{0, 0, 0}, {0, 0, 60}, {15, 0, 85}, {30, 0, 60}, {30, 0, 0}, {45, 0, -25}, {60, 0, 0}, {60, 0, 90}}},
               {"mode", "smooth"}},
              {{"name", "Side"}, {"points", {{0, 0, 30}, {-12, 0, 55}, {-30, 0, 70}}}, {"mode", "polyline"}}}},
            {"elements", nlohmann::json::array({{{"template", "TrackPiece"}, {"distance", 0}, {"fields", {{"length", 400}}}}})}};
}

GameWorld WorldWith(const std::string& environment, bool useBuilding) {
    return GameWorld(game_test::WithLayouts("env_" + environment + (useBuilding ? "_land" : "_sea"),
                                            {{"Winding", WindingLayout(environment, useBuilding)}}));
}

// The centre lines of every road, run-ups behind their starts included, every half metre.
std::vector<glm::vec2> RoadSamples(const game::LevelDefiner& def) {
    std::vector<glm::vec2> out;
    for (const game::LevelPath* road : def.path) {
        const glm::vec3 start = road->PointAtDistance(0.f), back = -road->DirectionAtDistance(0.f);
        for (float d = -kRoadRunUp; d <= road->length(); d += 0.5f) {
            const glm::vec3 p = d < 0 ? start - back * d : road->PointAtDistance(d);
            out.push_back({p.x, p.z});
        }
    }
    return out;
}

float NearestRoad(const std::vector<glm::vec2>& road, glm::vec2 p) {
    float best = std::numeric_limits<float>::infinity();
    for (glm::vec2 q : road) best = std::min(best, glm::length(p - q));
    return best;
}

// The shown props of a group: every drawn renderer but the ground and the water's surface.
std::vector<engine::MeshRenderer*> Props(engine::GameObject* group) {
    std::vector<engine::MeshRenderer*> out;
    for (engine::MeshRenderer* r : group->GetComponentsInChildren<engine::MeshRenderer>())
        if (r->mesh.operator const engine::MeshPtr&() != engine::mesh_builder::UnitPlane()) out.push_back(r);
    return out;
}

// No corner of any prop (trunk, crown or overhang) stands over a road, and the props reach from
// the main road's start to its end.
void ExpectClearOfRoadsAndAllAlong(const game::LevelDefiner& def, engine::GameObject* group, const std::string& what) {
    const std::vector<glm::vec2> road = RoadSamples(def);
    const std::vector<engine::MeshRenderer*> props = Props(group);
    ASSERT_FALSE(props.empty()) << what;
    std::vector<glm::vec2> centres;
    for (engine::MeshRenderer* r : props) {
        const engine::Aabb box = r->worldBounds();
        centres.push_back({box.Center().x, box.Center().z});
        // Only props whose bounds come near a road need their corners looked at.
        const glm::vec2 lo(box.min.x, box.min.z), hi(box.max.x, box.max.z);
        bool near = false;
        for (glm::vec2 q : road) near = near || glm::length(glm::clamp(q, lo, hi) - q) < kRoadHalfWidth;
        if (!near) continue;
        const glm::mat4& m = r->transform()->localToWorldMatrix();
        const engine::MeshPtr& mesh = r->mesh;
        float closest = std::numeric_limits<float>::infinity();
        for (glm::vec3 v : mesh->positions()) {
            const glm::vec4 w = m * glm::vec4(v, 1.f);
            closest = std::min(closest, NearestRoad(road, {w.x, w.z}));
        }
        EXPECT_GT(closest, kRoadHalfWidth) << what << ": " << r->gameObject()->name << " stands on a road";
    }
    const game::LevelPath* main = def.path.front();
    for (float d = 0.f; d <= main->length(); d += 20.f) {
        const glm::vec3 p = main->PointAtDistance(d);
        EXPECT_LT(NearestRoad(centres, {p.x, p.z}), 30.f) << what << ": nothing beside the road at " << d << " m";
    }
}

TEST(Environment, EveryTemplateKeepsOffWindingRoadsAndLinesThemAllAlong) {
    for (const char* name : kTemplates)
        for (bool land : {true, false}) {
            GameWorld g = WorldWith(name, land);
            game::LevelDefiner* def = g.gm()->spawnedLevel;
            ASSERT_TRUE(def && def->environmentObject) << name;
            ASSERT_EQ(def->path.size(), 2u);
            engine::GameObject* shown = land ? def->buildings.Get() : def->water.Get();
            // The city's open water is bare; the others have something in it.
            if (land || std::string(name) != "CityEnvironment")
                ExpectClearOfRoadsAndAllAlong(*def, shown, std::string(name) + (land ? " on land" : " over water"));
            // Ground or water under every road, all the way to the horizon.
            auto* env = def->environmentObject->GetComponent<game::EnvironmentScript>();
            engine::GameObject* plane = land ? env->ground.Get() : (env->waterSurface ? env->waterSurface.Get() : env->water.Get());
            const engine::Aabb under = plane->GetComponent<engine::MeshRenderer>()->worldBounds().Expanded(-300.f);
            for (glm::vec2 q : RoadSamples(*def))
                EXPECT_TRUE(q.x > under.min.x && q.x < under.max.x && q.y > under.min.z && q.y < under.max.z) << name;
        }
}

// Water over open water, scenery on land, neither with the cohort's or the developer's switch (the
// developer's hides the sky too); the scheme tints the grass and the sand but keeps them.
TEST(Environment, EveryTemplateShowsWhatTheLayoutAndTheSwitchesSay) {
    auto to8 = [](glm::vec4 v) { return engine::ToColor32({v.x, v.y, v.z, v.w}); };
    for (const char* name : kTemplates)
        for (bool land : {true, false}) {
            GameWorld g = WorldWith(name, land);
            game::LevelDefiner* def = g.gm()->spawnedLevel;
            engine::GameObject* sky = def->cloud->transform()->parent()->parent()->gameObject();
            EXPECT_EQ(def->water->activeSelf(), !land) << name;
            EXPECT_EQ(def->buildings->activeSelf(), land) << name;
            EXPECT_TRUE(sky->activeInHierarchy()) << name;

            auto* env = def->environmentObject->GetComponent<game::EnvironmentScript>();
            const engine::Color32 ground = to8(env->ground->GetComponent<engine::MeshRenderer>()->sharedMaterial()->color());
            const std::string which = name;
            if (which == "CityEnvironment") {
                EXPECT_EQ(ground, game::DeriveLevelColors(def->colorScheme).ground);
            } else if (which == "ParkEnvironment") {
                EXPECT_TRUE(ground.g > ground.r && ground.g > ground.b) << "green grass";
            } else {
                EXPECT_TRUE(ground.r > ground.g && ground.g > ground.b) << "sand";
            }
            engine::MeshRenderer* surface = def->water->GetComponent<engine::MeshRenderer>();
            if (!surface) surface = env->waterSurface->GetComponent<engine::MeshRenderer>();
            EXPECT_EQ(to8(surface->sharedMaterial()->color()), def->colorScheme.waterColor) << name;

            game::ABTestingManager::currentConfig.levelsConfig.noEnvironment = true;
            g.gm()->ContinueGame();
            g.RunUntilMenu();
            def = g.gm()->spawnedLevel;
            EXPECT_FALSE(def->water->activeSelf() || def->buildings->activeSelf()) << name;
            EXPECT_TRUE(def->cloud->transform()->parent()->parent()->gameObject()->activeSelf()) << name;
            game::ABTestingManager::currentConfig.levelsConfig.noEnvironment = false;

            g.gm()->ToggleNoEnvironment(true);
            g.RunUntilMenu();
            def = g.gm()->spawnedLevel;
            EXPECT_FALSE(def->water->activeSelf() || def->buildings->activeSelf()) << name;
            EXPECT_FALSE(def->cloud->transform()->parent()->parent()->gameObject()->activeSelf()) << name;
        }
}

}  // namespace
