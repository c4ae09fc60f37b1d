// Every cohort of the shipped bundles plays one won level with the bot: the level ends on the end
// platform the cohort's bundle names, the saved coins grow by the run's coins times the multiplier
// the success screen shows (truncated), and one "game_finish" names the level that was played.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "engine/numbers.h"
#include "game/core/autoplay.h"
#include "game/level_end/end_platform.h"
#include "game/ui/success_view.h"
#include "tests/game/core/game_fixture.h"

namespace {

// The cohort name that selects each record of the bundles file ("" is the player without one).
const std::map<std::string, std::string> kCohortOfRecord = {
    {"m_ControlGameConfig", ""},           {"m_NewNoEnvGameConfig", "NewNoEnv"},
    {"m_ControlV1_6GameConfig", "ControlV1.6"}, {"m_ControlAdsData", "HighFrequencyAB"},
    {"m_LowFrequencyABAdsData", "LowFrequencyAB"}, {"m_OnBoardingABAdsData", "OnBoardingAdAB"},
};

std::vector<std::string> ShippedCohorts() {
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    const nlohmann::json bundles = engine::Resources::LoadJson("settings/cohorts");
    std::vector<std::string> names;
    for (auto it = bundles.begin(); it != bundles.end(); ++it) {
        const std::string& record = it.key();
        auto cohort = kCohortOfRecord.find(record);
        EXPECT_NE(cohort, kCohortOfRecord.end()) << "a new record in cohorts.json: " << record << " needs its cohort here";
        if (cohort != kCohortOfRecord.end()) names.push_back(cohort->second);
    }
    return names;
}

class EveryCohort : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryCohort, WinsALevelOnItsPlatformPaidAsShownAndReportedOnce) {
    static constexpr int kLevel = 2, kMultiplierLevel = 3;  // steps at 1.3, 1.4, ...: tenths that floats get wrong
    game_test::GameWorld g({.save = [] {
                                engine::SaveStore::Save<int>("Level", kLevel);
                                engine::SaveStore::Save<int>("UpgradeMultiplierLevel", kMultiplierLevel);
                            },
                            .services = [cohort = GetParam()](game::ServicesSettings& s) { s.cohort = cohort; }});
    const bool grave = game::ABTestingManager::currentConfig.endConfig.useGraveEndPlatform;
    EXPECT_EQ(grave, GetParam() == "ControlV1.6");
    g.services().SetAdBehaviour(game::AdBehaviour::Close);  // the bot declines every offer
    game::Autoplay::enabled = true;
    game::GameManager* gm = g.gm();
    const int before = engine::SaveStore::Load<int>("Coins", 0);
    int runCoins = -1;
    std::string shown;
    bool onItsPlatform = false;
    const double start = g.world.scene().time().time;
    while (g.world.scene().time().time - start < 200.0) {
        g.world.Frame();
        if (runCoins < 0 && g.fsm()->currentPhase == game::GamePhase::SUCCESS && game::SuccessView::Instance()->IsInteractive()) {
            runCoins = gm->currentCoins / 10;
            shown = game::SuccessView::Instance()->m_multiplierLabel->text;
            const game::LevelDefiner* level = gm->spawnedLevel;
            onItsPlatform = grave ? level->endPlatformAlt && !level->endPlatform1 : level->endPlatform1 && !level->endPlatformAlt;
        }
        if (runCoins >= 0 && g.fsm()->currentPhase == game::GamePhase::MAIN_MENU && !gm->IsBuildingLevel()) break;
    }
    game::Autoplay::enabled = false;
    ASSERT_GE(runCoins, 0) << "the level was not won";
    EXPECT_TRUE(onItsPlatform);
    EXPECT_GT(runCoins, 0);

    // The multiplier shown is a tenth over the upgrade's base (a step or a section reached).
    ASSERT_EQ(shown.rfind("x", 0), 0u) << shown;
    const std::optional<float> multiplier = engine::ParseFloat(shown.substr(1));
    ASSERT_TRUE(multiplier) << shown;
    std::set<float> reachable;
    for (int tenths = 0; tenths <= 10; ++tenths) reachable.insert(game::EndMultiplier(1.f + 0.1f * kMultiplierLevel, tenths));
    EXPECT_TRUE(reachable.count(*multiplier)) << shown;
    EXPECT_EQ(engine::SaveStore::Load<int>("Coins", 0) - before, engine::TruncToInt(float(runCoins) * *multiplier));
    std::printf("%s: %d coins at %s paid %d\n", GetParam().c_str(), runCoins, shown.c_str(), engine::SaveStore::Load<int>("Coins", 0) - before);

    auto finishes = g.Events("game_finish");
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(std::get<int>(finishes[0].params.at("level_number")), kLevel + 1) << "the counter as sent, after the win";
    EXPECT_EQ(std::get<std::string>(finishes[0].params.at("death_cause")), "starway_to_heaven");
    EXPECT_EQ(std::get<float>(finishes[0].params.at("multiplier_ingame")), *multiplier);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryCohort, ::testing::ValuesIn(ShippedCohorts()), [](const auto& info) {
    std::string name = info.param.empty() ? "NoCohort" : info.param;
    std::erase(name, '.');
    return name;
});

}  // namespace
