#pragma once
// A test world with the runner and track templates registered, the local services layer (adverts
// end at once, nothing written to disk), a sound manager, a game manager whose object stays
// inactive (its fields and operations are used, it never builds a level) and one straight path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/assembly/game_elements.h"
#include "game/config/ab_testing_manager.h"
#include "game/config/remote_config_loader.h"
#include "game/core/game_manager.h"
#include "game/core/level_path.h"
#include "game/core/character.h"
#include "game/runner/character_sensor.h"
#include "game/runner/runner_settings.h"
#include "game/runner/runner_templates.h"
#include "game/services/local_brinekit.h"
#include "game/services/localization.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "game/track/track_settings.h"
#include "game/track/track_templates.h"
#include "tests/support/test_world.h"

namespace runner_test {

class RunnerTest : public ::testing::Test {
public:
    RunnerTest() {
        engine::Storage::Get().OpenInMemory();
        engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
        engine::Screen::ResetForTests();
        engine::Audio::ResetForTests();
        game::VibrationManager::ResetForTests();
        game::Localization::instance().Reset();
        game::Localization::instance().SetLanguage("EN");
        game::ABTestingManager::currentConfig = game::GameConfig{};
        game::RemoteConfigLoader::ResetRecords();
        game::RunnerSettings::Reload();
        game::TrackSettings::Reload();
        engine::Templates::ClearBuilt();
        game::RegisterTrackElements();
        game::RegisterRunnerElements();
        game::RegisterGameBehaviours();
        engine::Random::Seed(7);

        game::LocalBrinekitOptions services;
        services.settings.readyDelay = 0;
        services.settings.interstitialAvailable = false;
        services.settings.rewardedLength = 0.5f;
        services.settings.pacing = {0, 0, 0, -1, -1, -1};
        services.remoteRecords = nlohmann::json::object();
        brinekit = &game::LocalBrinekit::Install(services);

        engine::GameObject* holder = world.Create("GameManager");
        holder->SetActive(false);
        gm = holder->AddComponent<game::GameManager>();
        gm->gameStarted = true;
        gm->runSpeed = 8.f;
        for (auto* clip : {&gm->soundMorphOlder, &gm->soundMorphYounger, &gm->soundPoolSplash, &gm->soundDeathSkull,
                           &gm->soundCashPickup, &gm->soundHealthPickup, &gm->soundConfettiFlag, &gm->soundBabyPickup})
            *clip = engine::AudioClips::Register(ClipName(clip), 0.5f);
        world.Create("Sound")->AddComponent<game::SoundManager>();

        path = world.Create("Path")->AddComponent<game::LevelPath>();
        path->path = engine::Path::FromPolyline({{0.f, 0.f, 0.f}, {0.f, 0.f, 500.f}});
    }
    ~RunnerTest() override { game::Brinekit::Uninstall(); }

    // A runner of the template at `age`; the front runner is the first one spawned. Its start
    // hook (the initial stage) runs on the next frame.
    game::Character* Spawn(int age, bool join = true, const std::string& templateName = "RunnerBoy") {
        // Apart along the track, so their volumes do not touch before the test wants them to.
        const float z = -3.f * float(m_spawned++);
        engine::GameObject* g = world.scene().Instantiate(engine::Templates::Get(templateName), glm::vec3(0.f, 0.f, z),
                                                          glm::quat(1.f, 0.f, 0.f, 0.f));
        auto* c = g->GetComponent<game::Character>();
        c->ageMonths = age;
        c->myPath = path;
        c->speedOg = gm->runSpeed;
        if (join) {
            c->frontRunner = gm->runnerStack.empty();
            c->runnerStackIndex = int(gm->runnerStack.size());
            gm->runnerStack.push_back(c);
            if (c->frontRunner) gm->character = c;
        }
        return c;
    }
    // Spawned, one frame for the start hooks, and running.
    game::Character* Running(int age) {
        game::Character* c = Spawn(age);
        world.Frame();
        c->StartRunning();
        return c;
    }

    // A running front runner of `age` and `followers` running babies behind it, front first.
    std::vector<game::Character*> Line(int age = 200, int followers = 2) {
        std::vector<game::Character*> line = {Running(age)};
        for (int i = 0; i < followers; ++i) line.push_back(Spawn(100));
        world.Frame();
        for (size_t i = 1; i < line.size(); ++i) line[i]->StartRunning();
        return line;
    }

    std::string ClipName(const engine::AudioClipPtr* clip) const {
        if (clip == &gm->soundMorphOlder) return "morph_older";
        if (clip == &gm->soundMorphYounger) return "morph_younger";
        if (clip == &gm->soundPoolSplash) return "pool_splash";
        if (clip == &gm->soundDeathSkull) return "death_skull";
        if (clip == &gm->soundCashPickup) return "cash_pickup";
        if (clip == &gm->soundHealthPickup) return "health_pickup";
        if (clip == &gm->soundConfettiFlag) return "confetti_flag";
        return "baby_pickup";
    }

    testing_world::TestWorld world;
    game::GameManager* gm = nullptr;
    game::LevelPath* path = nullptr;
    game::LocalBrinekit* brinekit = nullptr;

private:
    int m_spawned = 0;
};

}  // namespace runner_test
