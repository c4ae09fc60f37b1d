/*
 * Checks how a player's cohort name decides the config bundle, the advert data and the advert
 * switches, and how the bundles are read from the cohorts file. A test installs local services
 * with a cohort and then creates the manager, which reads the cohort as it starts and leaves the
 * chosen bundle in the static currentConfig. That config and the finished event belong to no
 * single manager, so a second start is played in a fresh world. Spoilt copies of the file are then
 * fed to the reader itself.
 */
#include <string>
#include <vector>

#include "game/config/ab_testing_manager.h"
#include "tests/game/services/services_fixture.h"

using namespace game;
using services_test::ServicesTest;

namespace {

class ABTestingTest : public ServicesTest {
protected:
    ABTestingManager* MakeManager(std::optional<std::string> cohort) {
        ServicesSettings s = Quick();
        s.cohort = std::move(cohort);
        // The services must be in place before the manager is created, because it reads the cohort
        // only then. No value means no cohort was assigned, which the cases below keep apart from
        // an empty name.
        Install(s);
        return engine::CreateObject("ABTestingManager")->AddComponent<ABTestingManager>();
    }
};

// The bundle and ads fields are pointers to members: they name the manager's field to expect and
// are resolved on the manager made for each case.
struct CohortCase {
    std::optional<std::string> cohort;
    GameConfig ABTestingManager::*bundle;
    bool high, low, onboarding;
    AdsData ABTestingManager::*ads;
};

TEST_F(ABTestingTest, CohortNameSelectsTheBundleAndAtMostOneAdvertSwitch) {
    using M = ABTestingManager;
    // LowFrequencyAB and OnBoardingAdAB raise a switch and change the advert data, while
    // HighFrequencyAB raises its switch and keeps the control data. Names match by exact case, so
    // newnoenv gets the control bundle.
    const std::vector<CohortCase> cases = {
        {std::nullopt, &M::m_controlGameConfig, false, false, false, &M::m_controlAdsData},
        {"", &M::m_controlGameConfig, false, false, false, &M::m_controlAdsData},
        {"NewNoEnv", &M::m_newNoEnvGameConfig, false, false, false, &M::m_controlAdsData},
        {"ControlV1.6", &M::m_controlV1_6GameConfig, false, false, false, &M::m_controlAdsData},
        {"HighFrequencyAB", &M::m_controlGameConfig, true, false, false, &M::m_controlAdsData},
        {"LowFrequencyAB", &M::m_controlGameConfig, false, true, false, &M::m_lowFrequencyAbAdsData},
        {"OnBoardingAdAB", &M::m_controlGameConfig, false, false, true, &M::m_onBoardingAbAdsData},
        // The debug menu's names select no bundle of their own.
        {"RVIncremental", &M::m_controlGameConfig, false, false, false, &M::m_controlAdsData},
        {"LifeChoices", &M::m_controlGameConfig, false, false, false, &M::m_controlAdsData},
        {"CharacterShop", &M::m_controlGameConfig, false, false, false, &M::m_controlAdsData},
        {"ControlV1.1", &M::m_controlGameConfig, false, false, false, &M::m_controlAdsData},
        {"newnoenv", &M::m_controlGameConfig, false, false, false, &M::m_controlAdsData},
    };
    for (const CohortCase& c : cases) {
        SCOPED_TRACE(c.cohort.value_or("(none)"));
        testing_world::TestWorld world;
        ABTestingManager* m = MakeManager(c.cohort);
        EXPECT_EQ(ABTestingManager::currentConfig, m->*c.bundle);
        EXPECT_EQ(m->highFrequencyAb, c.high);
        EXPECT_EQ(m->lowFrequencyAb, c.low);
        EXPECT_EQ(m->onBoardingAdAb, c.onboarding);
        EXPECT_EQ(m->GetCurrentAdData(), m->*c.ads);
    }
}

TEST_F(ABTestingTest, ShippedBundlesDifferWhereTheirNamesSay) {
    ABTestingManager* m = MakeManager(std::nullopt);
    // Falling back to the defaults logs this text, so its absence means the checks below are of
    // the shipped file. They matter to the cohort test too: two equal bundles would hide a wrong
    // choice.
    EXPECT_FALSE(w.LogContains("built-in bundles")) << "the shipped cohorts file reads cleanly";
    EXPECT_FALSE(m->m_controlGameConfig.levelsConfig.noEnvironment);
    EXPECT_TRUE(m->m_newNoEnvGameConfig.levelsConfig.noEnvironment);
    EXPECT_NE(m->m_controlV1_6GameConfig, m->m_controlGameConfig);
    EXPECT_NE(m->m_controlAdsData, m->m_lowFrequencyAbAdsData);
    EXPECT_NE(m->m_controlAdsData, m->m_onBoardingAbAdsData);
    EXPECT_FALSE(m->m_controlGameConfig.pillsConfig.m_pills.empty());
    EXPECT_TRUE(m->gameObject()->dontDestroyOnLoad);
}

TEST_F(ABTestingTest, CohortIsReadOnceALaterOneWaitsForTheNextStart) {
    MakeManager(std::nullopt);
    int raised = 0;
    Brinekit::SetPlayerCohort("NewNoEnv");
    w.Seconds(1);
    EXPECT_FALSE(ABTestingManager::currentConfig.levelsConfig.noEnvironment);

    testing_world::TestWorld nextStart;
    // Added before the manager exists, because the event is raised while the component is being
    // added, with no frame run.
    ABTestingManager::eventOnInitializationFinished.AddListener([&] { ++raised; });
    auto* m = engine::CreateObject("ABTestingManager")->AddComponent<ABTestingManager>();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(m->cohortName(), "NewNoEnv");
    EXPECT_TRUE(ABTestingManager::currentConfig.levelsConfig.noEnvironment);
    // The listener must go with the manager, since the event is static and the lambda refers to a
    // local of this test. The check comes after a frame, which lets the destruction take effect.
    engine::Destroy(m->gameObject());
    nextStart.Frame();
    EXPECT_FALSE(ABTestingManager::eventOnInitializationFinished.HasListeners()) << "cleared with the manager";
}

TEST_F(ABTestingTest, MalformedBundlesNameTheFieldAndTheGameKeepsItsDefaults) {
    nlohmann::json good = engine::Resources::LoadJson("settings/cohorts");
    struct Case {
        const char* message;
        std::function<void(nlohmann::json&)> spoil;
    };
    const std::vector<Case> cases = {
        {"cohorts.json: m_ControlGameConfig.RvsConfig.UseRVGauge: expected a boolean, got a number",
         [](nlohmann::json& j) { j["m_ControlGameConfig"]["RvsConfig"]["UseRVGauge"] = 1; }},
        {"cohorts.json: m_NewNoEnvGameConfig: missing", [](nlohmann::json& j) { j.erase("m_NewNoEnvGameConfig"); }},
        {"cohorts.json: m_ControlGameConfig.LevelsConfig.NoEnv: unknown field",
         [](nlohmann::json& j) { j["m_ControlGameConfig"]["LevelsConfig"]["NoEnv"] = true; }},
        {"cohorts.json: m_LowFrequencyABAdsData.minLevel: expected an integer, got a string",
         [](nlohmann::json& j) { j["m_LowFrequencyABAdsData"]["minLevel"] = "4"; }},
        {"cohorts.json: m_ControlV1_6GameConfig.PillsConfig.m_Pills[1]: expected a string",
         [](nlohmann::json& j) { j["m_ControlV1_6GameConfig"]["PillsConfig"]["m_Pills"] = {"PillYounger", 3}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh copy for each case, so only one field is wrong at a time.
        nlohmann::json j = good;
        c.spoil(j);
        try {
            CohortBundles::FromJson(engine::JsonReader(j, "cohorts.json"));
            ADD_FAILURE() << "accepted";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Load takes a missing file without throwing, where FromJson throws on a bad document: it logs
    // and returns the defaults.
    CohortBundles fallback = CohortBundles::Load("settings/no_such_cohorts");
    EXPECT_EQ(fallback.control, CohortBundles::Defaults().control);
    EXPECT_TRUE(w.LogContains("built-in bundles"));
}

}  // namespace
