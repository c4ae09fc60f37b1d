#pragma once
// The whole game scene waiting on its main menu, for the menu and upgrade suites: the saved level
// and coins to start from, the cohort's flags in force, and the menu re-entered as the phase
// machine does it.
#include <functional>

#include <gtest/gtest.h>

#include "engine/store.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/saved_state.h"
#include "game/services/local_brinekit.h"
#include "game/ui/main_menu.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/upgrades.h"
#include "game/ui/upgrades_button.h"
#include "tests/game/core/game_fixture.h"

namespace menu_test {

struct MenuOptions {
    int savedLevel = 3;
    int coins = 0;
    // Applied to the cohort's flags once the game has read its cohort.
    std::function<void(game::GameConfig&)> flags;
    // More saved keys, written with the level and coins before the game starts.
    std::function<void()> save;
};

// A player whose last game was closed on the success screens of `level`, owing `reward` coins.
inline MenuOptions RewardOwed(int coins, int reward, int level) {
    MenuOptions o;
    o.coins = coins;
    o.save = [reward, level] {
        engine::SaveStore::Save<int>(game::save_keys::kPendingReward, reward);
        engine::SaveStore::Save<int>(game::save_keys::kPendingRewardLevel, level);
    };
    return o;
}

class Menu {
public:
    explicit Menu(MenuOptions o = {}) : m_saved(game::ABTestingManager::currentConfig), g(Options(o)) {
        game::GameConfig& c = game::ABTestingManager::currentConfig;
        c.rvsConfig.useRvIncrementalUpgrades = true;
        c.obstaclesConfig.useFixedStairs = false;
        c.labelConfig.useYearsLabel = true;
        c.shopConfig.useCharactersShop = true;
        if (o.flags) o.flags(c);
        Enter();
    }
    ~Menu() {
        game::ABTestingManager::currentConfig = m_saved;
        game::ScreenAutoplay::SetEnabled(false);
    }

    game::GameManager* gm() { return g.gm(); }
    game::MainMenuView* view() { return game::MainMenuView::Instance(); }
    game::UpgradesManager* upgrades() { return game::UpgradesManager::Instance(); }
    game::LocalBrinekit& services() { return g.services(); }
    testing_world::TestWorld& world() { return g.world; }

    // The phase machine shows the menu again (as a purchase or a rebuild does) and it fades in.
    void Enter() {
        g.fsm()->ChangePhase(game::GamePhase::MAIN_MENU);
        g.world.Seconds(0.5);
    }
    int SavedInt(const char* key, int def = 0) { return engine::SaveStore::Load<int>(key, def); }
    static bool Active(const engine::GameObject* o) { return o && o->activeInHierarchy(); }
    static bool Active(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

private:
    static game_test::GameOptions Options(const MenuOptions& o) {
        game_test::GameOptions options;
        options.save = [o] {
            engine::SaveStore::Save<int>(game::save_keys::kLevel, o.savedLevel);
            engine::SaveStore::Save<int>(game::save_keys::kCoins, o.coins);
            if (o.save) o.save();
        };
        return options;
    }

    game::GameConfig m_saved;

public:
    game_test::GameWorld g;
};

}  // namespace menu_test
