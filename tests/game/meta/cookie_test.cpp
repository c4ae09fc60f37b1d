// The fortune cookie: the designers' boost file, the draw of one screen, the four boosts acting on
// the following levels while the cookie is switched on, and the cookie scene opened over a won
// level and gone once it closes.
#include <gtest/gtest.h>

#include <set>

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "game/meta/chinese_cookie_manager.h"
#include "game/meta/cookie_screen.h"
#include "game/ui/main_canvas_view.h"
#include "engine/store.h"
#include "game/core/saved_state.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/success_view.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::ChineseCookieManager;
using game::CookieBoost;
using game::CookieScreen;
using game::CookieType;

// A caller picks only the kind and the strength, a percentage such as 20 for a fifth. The name
// follows from the kind, and the title and description template are fixed fillers.
CookieBoost Boost(CookieType type, int strength) { return {std::string(game::CookieTypeName(type)), type, "Fortune", "{0}%", strength}; }

// The game scene with the cookie switched on, shown every second level.
class CookieOn {
public:
    // The member g is built before this body runs, so the two switches are set after the world
    // exists and building it can't overwrite them. A test that needs other cookie settings changes
    // them after this constructor.
    explicit CookieOn(int level = 1, bool interstitials = false) : g(Options(level, interstitials)) {
        game::RemoteConfigLoader::cookieConfig.enabled = true;
        game::RemoteConfigLoader::cookieConfig.showRate = 2;
    }
    ChineseCookieManager* cookies() { return ChineseCookieManager::Instance(); }
    // Searches the scene afresh on each call, so the result is null before the cookie scene opens
    // and again once it has gone. The tests use that null as a signal, which a pointer kept from
    // an earlier call could not give.
    CookieScreen* screen() { return g.world.scene().FindObjectOfType<CookieScreen>(); }
    game::GameManager* gm() { return g.gm(); }
    game::Character* front() { return g.gm()->runnerStack.front(); }
    bool RunUntil(const std::function<bool()>& done, double limit) { return g.RunUntil(done, limit); }

    game_test::GameWorld g;

private:
    // The save callback runs after this function has returned, so it captures the level by value.
    static game_test::GameOptions Options(int level, bool interstitials) {
        game_test::GameOptions o;
        o.save = [level] { engine::SaveStore::Save<int>(game::save_keys::kLevel, level); };
        o.interstitials = interstitials;
        return o;
    }
};

TEST(CookieData, TheShippedBoostsLoadAndABadFileNamesItsField) {
    // This test builds no game world, so it has to point the resource loader at the data directory
    // itself.
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    const game::CookieSettings shipped = game::CookieSettings::FromJson(engine::Resources::Open("settings/cookie"));
    // The set folds repeated kinds together: four kinds must be present, however many boosts the
    // file lists. The description check below also ties the test to the file's order, because it
    // reads the second entry.
    std::set<CookieType> kinds;
    for (const CookieBoost& b : shipped.boosts) kinds.insert(b.cookieType);
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_EQ(shipped.boosts[1].GetDescription(), "Start 20% younger");

    struct Case {
        const char* json;
        const char* message;
    };
    // Each row breaks one rule, and its message names the place: two kinds where three are needed,
    // an unknown kind, a strength of 120 above the limit of 100, and a misspelt key. For the
    // misspelt key only the path of the entry is compared.
    const Case cases[] = {
        {R"({"boosts": [{"CookieType": "Baby"}, {"CookieType": "MaxAge"}]})",
         "settings/cookie.json: boosts: expected boosts of at least three kinds, got 2"},
        {R"({"boosts": [{"CookieType": "Cash"}]})", "settings/cookie.json: boosts[0].CookieType: expected \"Baby\""},
        {R"({"boosts": [{"CookieType": "StartYounger", "Strength": 120}]})",
         "settings/cookie.json: boosts[0].Strength: expected a percentage from 0 to 100"},
        {R"({"boosts": [{"CookieType": "Baby", "Strenght": 5}]})", "settings/cookie.json: boosts[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const nlohmann::json j = nlohmann::json::parse(c.json);
        try {
            game::CookieSettings::FromJson(engine::JsonReader(j, "settings/cookie.json"));
            // Reached only when the loader returns without throwing. ADD_FAILURE records the
            // failure but lets the loop go on to the remaining rows.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Cookie, OneScreenNeverDrawsTwoBoostsOfTheSameKind) {
    CookieOn on;
    ChineseCookieManager* m = on.cookies();
    // A fixed seed makes the forty rounds draw the same boosts on each run, so a failure can be
    // repeated.
    engine::Random::Seed(7);
    for (int screen = 0; screen < 40; ++screen) {
        // The manager carries state between draws, so each round begins with the full pool and
        // nothing activated. Inside a round nothing is reset: the draw of two must avoid the kind
        // already taken by the draw of one, just as the free cookie and the later pair do on a
        // real screen.
        m->m_availableBoosts = m->m_allBoosts;
        m->m_activatedBoosts.clear();
        std::vector<CookieBoost> drawn = m->GetBoosts(1);
        for (const CookieBoost& b : m->GetBoosts(2)) drawn.push_back(b);
        ASSERT_EQ(drawn.size(), 3u);
        std::set<CookieType> kinds;
        for (const CookieBoost& b : drawn) kinds.insert(b.cookieType);
        EXPECT_EQ(kinds.size(), 3u);
        EXPECT_EQ(m->m_activatedBoosts.size(), 3u);
    }
    // Only the pool is refilled; the three boosts of the last round are still activated. Nine are
    // asked for and four come back, one of each kind, so it is the pool and not the activated list
    // that limits a draw.
    m->m_availableBoosts = m->m_allBoosts;
    EXPECT_EQ(m->GetBoosts(9).size(), 4u) << "the draw stops when every kind is taken";
}

TEST(Cookie, TheFourBoostsActOnTheNextLevelsOnlyWhileTheCookieIsOn) {
    CookieOn on(4);
    game::GameManager* gm = on.gm();
    // A run without boosts gives the baseline for the death age and the start age. The start age
    // must be above zero, or 20% off would leave it unchanged and prove nothing.
    gm->StartGame();
    const int baseMaxAge = on.front()->m_maxAge;
    const int baseStartAge = gm->spawnedLevel->startAge;
    ASSERT_GT(baseStartAge, 0);
    gm->ContinueGame();
    on.g.RunUntilMenu();

    // The boosts go in before ContinueGame because the start age is already checked in the menu
    // that follows, before the run starts.
    on.cookies()->m_activatedBoosts = {Boost(CookieType::Baby, 0), Boost(CookieType::StartYounger, 20),
                                       Boost(CookieType::MoneyBoost, 25), Boost(CookieType::MaxAge, 30)};
    gm->ContinueGame();
    on.g.RunUntilMenu();
    // A strength of 20 becomes a factor of 0.8 and the fraction is cut off: a start age of 101
    // would give 80.8 and so 80.
    EXPECT_EQ(on.front()->ageMonths, engine::TruncToInt(float(baseStartAge) * 0.8f)) << "a younger start";
    gm->StartGame();
    ASSERT_EQ(gm->runnerStack.size(), 2u) << "a baby follower";
    EXPECT_EQ(gm->runnerStack[1]->ageMonths, 12);
    EXPECT_EQ(on.front()->m_maxAge, engine::TruncToInt(float(baseMaxAge) * 1.3f)) << "a higher death age";
    gm->currentCoins = 1000;
    gm->OnLevelComplete(1.f);
    on.g.world.Frames(2);
    EXPECT_EQ(gm->currentCoins, 1250) << "coins x (1 + 25 %)";

    // The test leaves the activated list alone and flips only the switch. The modifiers must then
    // turn neutral by themselves: no baby, and factors of 1 that change nothing when multiplied.
    game::RemoteConfigLoader::cookieConfig.enabled = false;
    ChineseCookieManager* m = on.cookies();
    EXPECT_FALSE(m->StartWithBaby());
    EXPECT_EQ(m->StartingAgeModifier(), 1.f);
    EXPECT_EQ(m->BonusCoinModification(), 1.f);
    EXPECT_EQ(m->MaxAgeModifier(), 1.f);
}

TEST(Cookie, AWinOpensTheCookieSceneOverTheGameAndClosingItTakesItsObjects) {
    // Starting at level 1 with a show rate of 2, a single win reaches level 2, the first level on
    // which the cookie is due.
    CookieOn on(1);
    ChineseCookieManager* m = on.cookies();
    m->m_activatedBoosts = {Boost(CookieType::MaxAge, 10)};  // from an earlier screen
    // A run won on the staircase; the first win's bonus is free.
    on.gm()->StartGame();
    on.gm()->currentCoins = 400;
    on.gm()->currentMultiplier = 1.f;
    on.gm()->OnLevelComplete(0.5f);
    game::SuccessView* success = game::SuccessView::Instance();
    ASSERT_TRUE(on.RunUntil([&] { return success->IsInteractive(); }, 3.0));
    success->OnMultiplierButtonClicked();
    ASSERT_TRUE(on.RunUntil([&] { return on.screen() != nullptr; }, 6.0)) << "the win to level 2 opens the cookie";
    EXPECT_TRUE(m->m_activatedBoosts.empty()) << "the last screen's boosts end when a new one opens";
    EXPECT_EQ(game::MainCanvasView::Instance()->m_group->alpha, 0.f);
    // The handle is kept while the scene is open, because it is what later tells that this very
    // scene has been unloaded.
    const engine::Scene::SceneHandle handle = m->sceneHandle();
    EXPECT_TRUE(on.g.world.scene().IsSceneLoaded(handle));

    CookieScreen* screen = on.screen();
    // The button for more cookies stays hidden until the free one has been opened, so the player
    // can't skip that step.
    on.g.world.Frame();
    EXPECT_FALSE(screen->m_getMoreButton->activeSelf());
    ASSERT_TRUE(game::ScreenAutoplay::Tap(screen->m_freeCookieButton));
    ASSERT_TRUE(on.RunUntil([&] { return screen->m_getMoreButton->activeSelf(); }, 3.0));
    EXPECT_EQ(m->m_activatedBoosts.size(), 1u);
    EXPECT_EQ(screen->boostCount, 1);
    ASSERT_TRUE(game::ScreenAutoplay::Tap(screen->m_getMoreButton));
    // No further tap is made: after the pair is drawn the screen closes by itself. The two new
    // boosts join the free one, which makes three.
    ASSERT_TRUE(on.RunUntil([&] { return !on.g.world.scene().IsSceneLoaded(handle); }, 10.0));
    EXPECT_EQ(m->m_activatedBoosts.size(), 3u);
    EXPECT_EQ(on.g.Events("chinese_cookie").size(), 3u);
    on.g.world.Frame();
    EXPECT_EQ(on.screen(), nullptr);
    EXPECT_EQ(on.g.world.scene().Find("CookieCanvas"), nullptr) << "nothing of the cookie scene is left";
    EXPECT_EQ(game::MainCanvasView::Instance()->m_group->alpha, 1.f);
    // Closing must also hand control back, so the state machine has to leave the success phase
    // without more input.
    ASSERT_TRUE(on.RunUntil([&] { return on.g.fsm()->currentPhase != game::GamePhase::SUCCESS; }, 4.0))
        << "the success screen carries on";
}

TEST(Cookie, GetMoreTakesTheAdvertTheRecordAllowsAndARefusedVideoClosesTheScreen) {
    struct Case {
        bool useFs, tryFsFirst, interstitialReady;
        game::AdBehaviour ads;
        bool interstitial;  // what is shown
        size_t boosts;      // what the player leaves with
    };
    // An interstitial is expected only where both flags are set and one is ready. Clearing either
    // flag leads to a rewarded video, though an interstitial is ready. In the last row the player
    // closes the video and keeps just the free boost.
    const Case cases[] = {
        {true, true, true, game::AdBehaviour::Watch, true, 3},
        {true, false, true, game::AdBehaviour::Watch, false, 3},
        {false, true, true, game::AdBehaviour::Watch, false, 3},
        {false, false, false, game::AdBehaviour::Close, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.useFs) + std::to_string(c.tryFsFirst) + std::to_string(int(c.ads)));
        CookieOn on(1, c.interstitialReady);
        game::RemoteConfigLoader::cookieConfig.useFs = c.useFs;
        game::RemoteConfigLoader::cookieConfig.tryFsFirst = c.tryFsFirst;
        game::LocalBrinekit& services = on.g.services();
        services.SetAdBehaviour(c.ads);
        bool closed = false;
        on.cookies()->ShowCookieScreen([&] { closed = true; });
        on.g.world.Frame();
        CookieScreen* screen = on.screen();
        ASSERT_TRUE(screen);
        screen->OpenFreeCookie();
        // Gives the free cookie time to finish opening before the next click.
        on.g.world.Seconds(1.1);
        // Counted after the free cookie, so the difference belongs to the click for more alone. It
        // must be exactly one, even when the video is refused: no second advert is tried.
        const size_t advertsBefore = services.adverts().size();
        screen->OnOpenClick();
        ASSERT_TRUE(on.RunUntil([&] { return closed; }, 12.0));
        ASSERT_EQ(services.adverts().size(), advertsBefore + 1);
        EXPECT_EQ(services.adverts().back().rewarded, !c.interstitial);
        EXPECT_EQ(services.adverts().back().placement, "chinese_cookie");
        EXPECT_EQ(on.cookies()->m_activatedBoosts.size(), c.boosts);
    }
}

}  // namespace
