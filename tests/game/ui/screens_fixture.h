#pragma once
// The whole game scene with its real screens, for the success and failure suites: a saved level to
// start from, the offer design and how adverts end, and the screens' state read as a player sees it.
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/saved_state.h"
#include "game/services/local_brinekit.h"
#include "game/ui/failure_view.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/success_view.h"
#include "tests/game/core/game_fixture.h"

namespace screens_test {

struct ScreenOptions {
    int savedLevel = 1;        // the level the player is on when the run ends
    int multiplierLevel = 0;   // the saved MULTIPLIER upgrade level
    bool gauge = false;        // the swinging-gauge offer instead of the fixed one
    game::AdBehaviour ads = game::AdBehaviour::Watch;
    // A single fixed offer, so the screen's draw among several cannot change a test.
    game::RVMultiplierData offer{3, 90.f, {0.2f, 0.8f, 0.3f, 1.f}, 4.f};
};

class Screens {
public:
    explicit Screens(ScreenOptions o = {}) : m_saved(game::ABTestingManager::currentConfig), g(Options(o)) {
        game::ABTestingManager::currentConfig.rvsConfig.useRvGauge = o.gauge;
        g.services().SetAdBehaviour(o.ads);
        success()->m_rvMultiplierData = {o.offer};
    }
    ~Screens() {
        game::ABTestingManager::currentConfig = m_saved;
        game::ScreenAutoplay::SetEnabled(false);
    }

    game::GameManager* gm() { return g.gm(); }
    game::SuccessView* success() { return game::SuccessView::Instance(); }
    game::FailureView* failure() { return game::FailureView::Instance(); }
    testing_world::TestWorld& world() { return g.world; }
    // The rewarded videos asked for so far (interstitials between levels are left out).
    std::vector<game::AdvertRecord> Videos() {
        std::vector<game::AdvertRecord> out;
        for (const auto& a : g.services().adverts())
            if (a.rewarded) out.push_back(a);
        return out;
    }
    int SavedCoins() { return engine::SaveStore::Load<int>(game::save_keys::kCoins, 0); }

    // Ends the run as the staircase does, and waits until the success screen has faded in.
    void Win(int coinsInTenths, float multiplier) {
        gm()->currentCoins = coinsInTenths;
        gm()->currentMultiplier = multiplier;
        gm()->OnLevelComplete(0.5f);
        RunUntil([this] { return success()->IsInteractive(); }, 3.0);
    }

    // Ends the run with a death (after a checkpoint when `checkpoint` is set) and waits for the
    // failure screen.
    void Die(std::optional<float> checkpoint) {
        gm()->StartGame();
        if (checkpoint) gm()->NotifyCheckpoint(*checkpoint, 240, 90);
        gm()->LevelFail(0.5f, 300, "car");
        RunUntil([this] { return failure()->IsInteractive(); }, 3.0);
    }

    bool RunUntil(const std::function<bool()>& done, double limit) {
        if (g.RunUntil(done, limit)) return true;
        ADD_FAILURE() << "not reached within " << limit << " s";
        return false;
    }

    static bool Active(const engine::GameObject* o) { return o && o->activeInHierarchy(); }

private:
    static game_test::GameOptions Options(const ScreenOptions& o) {
        game_test::GameOptions options;
        int level = o.savedLevel, multiplier = o.multiplierLevel;
        options.save = [level, multiplier] {
            engine::SaveStore::Save<int>(game::save_keys::kLevel, level);
            engine::SaveStore::Save<int>(game::save_keys::kUpgradeMultiplierLevel, multiplier);
        };
        return options;
    }

    game::GameConfig m_saved;

public:
    game_test::GameWorld g;
};

}  // namespace screens_test
