#pragma once
// A live game scene for the game-flow suites: an in-memory save, the local services layer with
// adverts that end at once, the repository's data (or a folder given), and the game scene built
// as the program builds it. Runs until the first level is ready.
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/resources.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/config/ab_testing_manager.h"
#include "game/config/remote_config_loader.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/assembly/game_scene.h"
#include "game/core/level_format.h"
#include "game/core/character.h"
#include "game/services/local_brinekit.h"
#include "tests/support/test_world.h"

namespace game_test {

struct GameOptions {
    std::filesystem::path dataDir = AGESPRINT_DATA_DIR;
    // Changes to the settings before the scene is built (level list, speeds, ...).
    std::function<void(game::GameSettings&)> settings;
    // Saved keys written before the game starts (a returning player).
    std::function<void()> save;
    // False: start on the save store as an earlier world left it (the next session of a player).
    bool freshSave = true;
    bool interstitials = false;
    // Runs once the services layer is in, before the game scene is built (a launch link, ...).
    std::function<void()> beforeBuild;
    // Changes to the services layer's settings (consent rules, ...).
    std::function<void(game::ServicesSettings&)> services;
    // The player's cohort, as the services layer reports it.
    std::optional<std::string> cohort;
    // The remote records the services layer serves (none: every record at its defaults).
    nlohmann::json remoteRecords = nlohmann::json::object();
    // Start as the program does, from the startup scene, and leave every frame to the test.
    bool fromStartup = false;
};

class GameWorld {
public:
    explicit GameWorld(GameOptions options = {}) {
        if (options.freshSave || !engine::Storage::Get().IsOpen()) engine::Storage::Get().OpenInMemory();
        engine::Resources::SetDataDir(options.dataDir);
        game::LevelFormat::ClearCache();
        engine::TweenManager::Get().KillAll(false);
        game::RemoteConfigLoader::ResetRecords();
        if (options.save) options.save();

        game::LocalBrinekitOptions services;
        services.settings.readyDelay = 0.f;
        services.settings.interstitialAvailable = options.interstitials;
        services.settings.rewardedLength = 1.f;
        services.remoteRecords = options.remoteRecords;
        if (options.services) options.services(services.settings);
        m_services = &game::LocalBrinekit::Install(services);
        if (options.cohort) m_services->SetCohortOverride(*options.cohort);
        if (options.beforeBuild) options.beforeBuild();

        game::GameSettings s = game::GameSettings::Load();
        if (options.settings) options.settings(s);
        game::GameScenes::Register(s);
        if (options.fromStartup) {
            world.scene().LoadSceneNow(game::GameScenes::kStartup);
            return;
        }
        game::GameScenes::BuildGame(world.scene());
        RunUntilMenu();
    }

    // Frames until the level build has finished and the main menu is up.
    void RunUntilMenu(double limit = 5.0) {
        double start = world.scene().time().unscaledTime;
        while (world.scene().time().unscaledTime - start < limit) {
            world.Frame();
            if (gm() && !gm()->IsBuildingLevel() && fsm() && fsm()->currentPhase == game::GamePhase::MAIN_MENU) return;
        }
        ADD_FAILURE() << "the level was not ready within " << limit << " s (phase "
                      << (fsm() ? game::GamePhaseName(fsm()->currentPhase) : "none") << ")";
    }

    // Frames until `done` holds; false when `limit` seconds of simulated time passed first.
    bool RunUntil(const std::function<bool()>& done, double limit) { return world.RunUntil(done, limit); }

    game::GameManager* gm() { return game::GameManager::Instance(); }
    game::FSMManager* fsm() { return game::FSMManager::Instance(); }
    game::LocalBrinekit& services() { return *m_services; }

    // The recorded analytics events of a name, oldest first.
    std::vector<game::AnalyticsEvent> Events(const std::string& name) const {
        std::vector<game::AnalyticsEvent> out;
        for (const auto& e : m_services->events())
            if (e.name == name) out.push_back(e);
        return out;
    }

    testing_world::TestWorld world;

private:
    game::LocalBrinekit* m_services = nullptr;
};

// Loads one shipped layout by name through the game's own loader and places a copy in the active
// scene; a layout that does not load fails the calling test with the loader's message.
inline engine::GameObject* InstantiateLayout(const std::string& name) {
    std::string error;
    engine::GameObject* tmpl = game::LevelFormat::LoadLayout(name, &error);
    if (!tmpl) {
        ADD_FAILURE() << name << ": " << error;
        return nullptr;
    }
    return engine::Instantiate(tmpl);
}

// A copy of the repository's settings and locale with the given layouts (name, document) as the
// whole play list, in a folder of its own per `tag` and process.
inline GameOptions WithLayouts(const std::string& tag, const std::vector<std::pair<std::string, nlohmann::json>>& layouts) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("agesprint_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "levels" / "LevelsRedZone");
    fs::copy(fs::path(AGESPRINT_DATA_DIR) / "settings", dir / "settings", fs::copy_options::recursive);
    fs::copy(fs::path(AGESPRINT_DATA_DIR) / "locale", dir / "locale", fs::copy_options::recursive);
    std::vector<std::string> names;
    for (const auto& [name, doc] : layouts) {
        std::ofstream(dir / "levels" / "LevelsRedZone" / (name + ".json")) << doc.dump(1);
        names.push_back(name);
    }
    GameOptions o;
    o.dataDir = dir;
    o.settings = [names](game::GameSettings& s) { s.levelNamesRedZone = names; };
    return o;
}

// A straight level of `length` metres along +z with the end platforms `end` metres in, its road,
// and the given elements on it.
inline nlohmann::json StraightLayout(float length, float end, nlohmann::json elements, int startAge = 200) {
    nlohmann::json all = nlohmann::json::array({{{"template", "TrackPiece"}, {"distance", 0}, {"fields", {{"length", length}}}}});
    for (auto& e : elements) all.push_back(e);
    return {{"definition",
             {{"startAge", startAge},
              {"colorScheme", {{"skyColor", "#8ED6FF"}, {"groundColor", "#6E7482"}, {"waterColor", "#2F8FD8"}}},
              {"endPlatformTemplate", "EndPlatform"},
              {"endPlatformAltTemplate", "EndPlatformAlt"},
              {"endPlaformPos", {0, 0, end}}}},
            {"environment", {{"template", "CityEnvironment"}}},
            {"paths", {{{"name", "Main"}, {"points", {{0, 0, 0}, {0, 0, length}}}, {"mode", "polyline"}}}},
            {"elements", all}};
}

// A copy of the repository's data folder with `count` layouts named Level1..LevelN, layout k
// starting at age 10·k so a test can tell which one was built.
inline std::filesystem::path MakeNumberedLayouts(int count) {
    namespace fs = std::filesystem;
    // One folder per process and size: CTest runs the cases of a suite as parallel processes.
    fs::path dir = fs::temp_directory_path() / ("agesprint_layouts_" + std::to_string(count) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "levels" / "LevelsRedZone");
    fs::copy(fs::path(AGESPRINT_DATA_DIR) / "settings", dir / "settings", fs::copy_options::recursive);
    fs::copy(fs::path(AGESPRINT_DATA_DIR) / "locale", dir / "locale", fs::copy_options::recursive);
    nlohmann::json base = nlohmann::json::parse(std::ifstream(fs::path(AGESPRINT_DATA_DIR) / "levels/LevelsRedZone/Level1.json"));
    for (int k = 1; k <= count; ++k) {
        nlohmann::json layout = base;
        layout["definition"]["startAge"] = 10 * k;
        std::ofstream(dir / "levels" / "LevelsRedZone" / ("Level" + std::to_string(k) + ".json")) << layout.dump(2);
    }
    // The play list is exactly these layouts, whatever the shipped list holds.
    nlohmann::json game = nlohmann::json::parse(std::ifstream(dir / "settings" / "game.json"));
    game["gameManager"]["levelNamesRedZone"] = nlohmann::json::array();
    for (int k = 1; k <= count; ++k) game["gameManager"]["levelNamesRedZone"].push_back("Level" + std::to_string(k));
    std::ofstream(dir / "settings" / "game.json") << game.dump(2);
    return dir;
}

}  // namespace game_test
