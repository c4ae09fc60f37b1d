#pragma once
// The game as the program builds it, for benchmarks: an in-memory save, the local services layer
// with adverts that end at once, a data folder, the game scene, and the bot playing. Also makes
// data folders whose first level is a shipped layout repeated along the track, so a benchmark can
// ask how the game's cost grows with the length of a level.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/path.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/config/remote_config_loader.h"
#include "game/core/autoplay.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/assembly/game_scene.h"
#include "game/core/level_format.h"
#include "game/services/local_brinekit.h"

namespace bench {

#ifndef AGESPRINT_DATA_DIR
#define AGESPRINT_DATA_DIR "data"
#endif

namespace fs = std::filesystem;

// A copy of the repository's settings and locale with one level, "Level1": `layout` repeated
// `times` times along its main path. The layout must run along +z from its first point, as the
// shipped level 4 does, so each copy starts where the previous one ended.
// `environment`, when given, replaces the layout's environment template.
inline fs::path MakeScaledData(const std::string& layout, int times, const std::string& environment = "") {
    const fs::path src = AGESPRINT_DATA_DIR;
    const fs::path dir = fs::temp_directory_path() / ("agesprint_scaled_" + std::to_string(times) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "levels" / "LevelsRedZone");
    fs::copy(src / "settings", dir / "settings", fs::copy_options::recursive);
    fs::copy(src / "locale", dir / "locale", fs::copy_options::recursive);
    if (fs::exists(src / "fonts")) fs::copy(src / "fonts", dir / "fonts", fs::copy_options::recursive);
    nlohmann::json base = nlohmann::json::parse(std::ifstream(src / "levels" / "LevelsRedZone" / (layout + ".json")));
    nlohmann::json& points = base["paths"][0]["points"];
    const nlohmann::json first = points;
    const glm::vec3 end(first.back()[0], first.back()[1], first.back()[2]);

    // Every copy's element sits where the first copy's one does, moved by whole copies, and
    // measured again along the long path.
    std::vector<glm::vec3> one, all;
    for (const auto& q : first) one.emplace_back(q[0], q[1], q[2]);
    for (int k = 0; k < times; ++k)
        for (size_t i = k > 0 ? 1 : 0; i < one.size(); ++i) all.push_back(one[i] + end * float(k));
    points = nlohmann::json::array();
    for (const glm::vec3& q : all) points.push_back({q.x, q.y, q.z});
    const engine::Path onePath = engine::Path::FromPoints(one), longPath = engine::Path::FromPoints(all);

    nlohmann::json elements = nlohmann::json::array();
    for (int k = 0; k < times; ++k) {
        for (auto e : base["elements"]) {
            const float d = e["distance"];
            if (e["template"] == "TrackPiece") {
                if (k > 0) continue;
                // One road under every copy, up to where the last copy's road ends.
                const float roadEnd = longPath.ClosestDistance(onePath.PointAtDistance(d + float(e["fields"].value("length", 0.f))) + end * float(times - 1));
                e["fields"]["length"] = roadEnd - d;
            } else {
                e["distance"] = longPath.ClosestDistance(onePath.PointAtDistance(d) + end * float(k));
            }
            elements.push_back(e);
        }
    }
    base["elements"] = elements;
    if (!environment.empty()) base["environment"]["template"] = environment;
    if (base["definition"].contains("endPlaformPos")) {
        auto& p = base["definition"]["endPlaformPos"];
        p = {float(p[0]) + end.x * float(times - 1), float(p[1]) + end.y * float(times - 1), float(p[2]) + end.z * float(times - 1)};
    }
    std::ofstream(dir / "levels" / "LevelsRedZone" / "Level1.json") << base.dump(1);
    nlohmann::json game = nlohmann::json::parse(std::ifstream(src / "settings" / "game.json"));
    game["gameManager"]["levelNamesRedZone"] = {"Level1"};
    std::ofstream(dir / "settings" / "game.json") << game.dump(1);
    return dir;
}

// The game scene on a data folder, built and standing in the main menu, with the bot enabled.
class GameWorld {
public:
    explicit GameWorld(const fs::path& data, unsigned seed = 1) {
        engine::Log::SetEcho(false);
        engine::Storage::Get().OpenInMemory();
        engine::Resources::SetDataDir(data);
        game::LevelFormat::ClearCache();
        engine::Templates::ClearBuilt();
        engine::TweenManager::Get().KillAll(false);
        game::RemoteConfigLoader::ResetRecords();
        engine::Random::Seed(seed);
        game::LocalBrinekitOptions services;
        services.settings.readyDelay = 0.f;
        services.settings.interstitialAvailable = false;
        services.settings.rewardedLength = 1.f;
        services.remoteRecords = nlohmann::json::object();
        game::LocalBrinekit::Install(services);
        game::GameScenes::Register(game::GameSettings::Load());
        engine::Scene::SetActive(&m_scene);
        const auto t0 = std::chrono::steady_clock::now();
        game::GameScenes::BuildGame(m_scene);
        game::Autoplay::enabled = true;
        for (int i = 0; i < 600; ++i) {
            Frame();
            game::GameManager* gm = game::GameManager::Instance();
            game::FSMManager* fsm = game::FSMManager::Instance();
            if (gm && !gm->IsBuildingLevel() && fsm && fsm->currentPhase == game::GamePhase::MAIN_MENU) break;
        }
        buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ~GameWorld() {
        game::Autoplay::enabled = false;
        if (engine::Scene::Active() == &m_scene) engine::Scene::SetActive(nullptr);
    }

    void Frame() { m_scene.Tick(1.f / 60.f); }
    engine::Scene& scene() { return m_scene; }
    size_t ObjectCount() const { return m_scene.Objects().size(); }

    double buildSeconds = 0;

private:
    engine::Scene m_scene;
};

}  // namespace bench
