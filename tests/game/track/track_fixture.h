#pragma once
// A test world with the track templates registered, a game manager that never starts a level
// build (its object stays inactive, so only its fields and operations are used), runners that
// only carry an age, and a HUD that records the messages it is asked to show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/assembly/game_elements.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/services/localization.h"
#include "game/track/obstacle.h"
#include "game/track/track_settings.h"
#include "game/track/track_templates.h"
#include "tests/support/test_world.h"

namespace track_test {

struct ShownMessage {
    std::string text;
    float time;
    uint32_t color;
    float fontSize;
};

class RecordingHud : public engine::ComponentT<RecordingHud>, public game::HudPort {
public:
    std::vector<ShownMessage> messages;
    void UpdateProgressBarFill(float) override {}
    void UpdateProgressBarScore(int) override {}
    void UpdateProgressBarLevel(int) override {}
    void ShowMessage(const std::string& text, float time, uint32_t color, float fontSize) override {
        messages.push_back({text, time, color, fontSize});
    }
    void SetProgressBarActiveState(bool) override {}
    void SetProgressBarVisibilty(bool) override {}
    void ShowWheelOfFortune(bool) override {}
};

class TrackTest : public ::testing::Test {
protected:
    TrackTest() {
        // The renderers' process-wide lists must outlive the template scene, which is torn down at
        // exit with the templates' renderers in it: make the lists first.
        engine::MeshRenderer::All();
        engine::TextLabel::All();
        engine::Storage::Get().OpenInMemory();
        engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
        game::Localization::instance().Reset();
        game::Localization::instance().SetLanguage("EN");
        game::TrackSettings::Reload();
        game::RegisterTrackElements();
        game::RegisterGameBehaviours();
        game::ABTestingManager::currentConfig = game::GameConfig{};
        engine::Random::Seed(7);
        engine::GameObject* holder = world.Create("GameManager");
        holder->SetActive(false);
        gm = holder->AddComponent<game::GameManager>();
        gm->currentLevel = 5;
        gm->messages = {"Compliment.Great"};
        hud = world.Create("Hud")->AddComponent<RecordingHud>();
    }

    void UseVariant(game::GateVariant v) {
        auto& cfg = game::ABTestingManager::currentConfig.obstaclesConfig;
        cfg.useVertical = v == game::GateVariant::VerticalWall;
        cfg.useFixedStairs = v == game::GateVariant::FixedStairs;
    }

    // A runner waiting at `gate`'s clock: busy at the gate until the gate lets it go.
    game::Character* WaitingRunner(game::Obstacle* gate) {
        game::Character* runner = AddRunner(100);
        runner->locked = false;
        runner->timeTicking = true;
        runner->State<game::GateRunner>().currentObstacle = gate;
        gate->character = runner;
        return runner;
    }
    static bool Released(const game::Character* runner) {
        return !runner->timeTicking && !runner->FindState<game::GateRunner>()->currentObstacle;
    }

    template <class T = game::Character>
    T* AddRunner(int ageMonths) {
        engine::GameObject* g = world.Create("Runner");
        g->SetActive(false);  // no runner behaviour of its own: only its age is used
        T* runner = g->AddComponent<T>();
        runner->ageMonths = ageMonths;
        gm->runnerStack.push_back(runner);
        return runner;
    }

    // A copy of a registered element in the test scene; its start hooks run on the next frame.
    engine::GameObject* Place(const std::string& templateName) {
        const engine::GameObject* t = engine::Templates::Get(templateName);
        EXPECT_NE(t, nullptr) << templateName;
        return t ? world.scene().Instantiate(t) : nullptr;
    }

    testing_world::TestWorld world;
    game::GameManager* gm = nullptr;
    RecordingHud* hud = nullptr;
};

}  // namespace track_test
