/*
 * Reads the cohort bundles from JSON through nested field tables, with a built-in set to fall back
 * on. Load opens the resource and hands it to FromJson, which reads it through Fields() and then
 * names the bundles. An exception on that path is logged and leads to Defaults(). The tables are
 * function-local statics, built on first use and shared by later calls.
 */
#include "game/config/game_config.h"

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "game/services/field_table.h"

namespace game {

const std::string* PillsConfig::GetRandomPill() const {
    // Checked before the draw, as an empty list has no valid index. The pointer returned below
    // points into m_pills, so it is good only until that list is changed or destroyed.
    if (m_pills.empty()) return nullptr;
    return &m_pills[size_t(engine::Random::Range(0, int(m_pills.size())))];
}

namespace {

const FieldTable<AdsData>& AdsFields() {
    static const FieldTable<AdsData> fields{
        {"minLevel", &AdsData::minLevel},
        {"timeBeforeFirstAd", &AdsData::timeBeforeFirstAd},
        {"timeBetweenAd", &AdsData::timeBetweenAd},
        {"gamesBetweenAd", &AdsData::gamesBetweenAd},
    };
    return fields;
}

// A flag missing from a bundle is off, as a box a designer left unticked would be.
const FieldTable<GameConfig>& BundleFields() {
    // The section tables come before `fields`, which is built from them, and are static so that
    // they last beyond this call as it does.
    static const FieldTable<game::PillsConfig> pills{
        {"m_Pills", &PillsConfig::m_pills},
        {"m_UseAura", &PillsConfig::m_useAura},
        {"m_UseGlassSound", &PillsConfig::m_useGlassSound},
    };
    static const FieldTable<RvsConfig> rvs{
        {"UseRVWheelOfFortune", &RvsConfig::useRvWheelOfFortune},
        {"UseRVIncrementalUpgrades", &RvsConfig::useRvIncrementalUpgrades},
        {"UseRV_ATM", &RvsConfig::useRvAtm},
        {"UseRVGauge", &RvsConfig::useRvGauge},
    };
    static const FieldTable<game::ObstaclesConfig> obstacles{
        {"UseVertical", &ObstaclesConfig::useVertical},
        {"UseFixedStairs", &ObstaclesConfig::useFixedStairs},
    };
    static const FieldTable<game::ShopConfig> shop{{"UseCharactersShop", &ShopConfig::useCharactersShop}};
    static const FieldTable<game::LevelsConfig> levels{
        {"UseNewLevels", &LevelsConfig::useNewLevels},
        {"UseSideTrackFS", &LevelsConfig::useSideTrackFs},
        {"NoEnvironment", &LevelsConfig::noEnvironment},
    };
    static const FieldTable<game::LabelConfig> label{{"UseYearsLabel", &LabelConfig::useYearsLabel}};
    static const FieldTable<game::EndConfig> end{{"UseGraveEndPlatform", &EndConfig::useGraveEndPlatform}};
    static const FieldTable<GameConfig> fields{
        {"PillsConfig", &GameConfig::pillsConfig, pills},
        {"RvsConfig", &GameConfig::rvsConfig, rvs},
        {"ObstaclesConfig", &GameConfig::obstaclesConfig, obstacles},
        {"ShopConfig", &GameConfig::shopConfig, shop},
        {"LevelsConfig", &GameConfig::levelsConfig, levels},
        {"LabelConfig", &GameConfig::labelConfig, label},
        {"EndConfig", &GameConfig::endConfig, end},
    };
    return fields;
}

}  // namespace

const FieldTable<CohortBundles>& CohortBundles::Fields() {
    // The three bundles share one table and the three advert sets another. These six entries are
    // marked kRequired; the flags inside a bundle are not.
    static const FieldTable<CohortBundles> fields{
        {"m_ControlGameConfig", &CohortBundles::control, BundleFields(), kRequired},
        {"m_NewNoEnvGameConfig", &CohortBundles::newNoEnv, BundleFields(), kRequired},
        {"m_ControlV1_6GameConfig", &CohortBundles::controlV1_6, BundleFields(), kRequired},
        {"m_ControlAdsData", &CohortBundles::controlAds, AdsFields(), kRequired},
        {"m_LowFrequencyABAdsData", &CohortBundles::lowFrequencyAds, AdsFields(), kRequired},
        {"m_OnBoardingABAdsData", &CohortBundles::onBoardingAds, AdsFields(), kRequired},
    };
    return fields;
}

CohortBundles CohortBundles::FromJson(const engine::JsonReader& root) {
    CohortBundles b = Fields().Read(root);
    // The tables have no entry for `name`, so it is filled in after the read. It also counts in
    // GameConfig's operator==, so two bundles with equal flags still compare unequal.
    b.control.name = "m_ControlGameConfig";
    b.newNoEnv.name = "m_NewNoEnvGameConfig";
    b.controlV1_6.name = "m_ControlV1_6GameConfig";
    return b;
}

// What the game plays with when the data file is unusable: every feature of the control bundle.
CohortBundles CohortBundles::Defaults() {
    CohortBundles b;
    // Flags not set here stay off, and m_pills stays empty, so GetRandomPill returns null with
    // these bundles.
    GameConfig c;
    c.pillsConfig.m_useAura = true;
    c.rvsConfig = {true, true, true, true};
    c.shopConfig.useCharactersShop = true;
    c.levelsConfig.useNewLevels = true;
    c.levelsConfig.useSideTrackFs = true;
    c.labelConfig.useYearsLabel = true;
    b.control = c;
    b.control.name = "m_ControlGameConfig";
    b.newNoEnv = c;
    // Set on the copy, not on `c`, so the V1.6 bundle copied from `c` below keeps its environment.
    b.newNoEnv.levelsConfig.noEnvironment = true;
    b.newNoEnv.name = "m_NewNoEnvGameConfig";
    b.controlV1_6 = c;
    b.controlV1_6.name = "m_ControlV1_6GameConfig";
    // The values are minLevel, timeBeforeFirstAd, timeBetweenAd and gamesBetweenAd. With minLevel
    // 2 the first level that can show an interstitial is 3; for the low-frequency set it is 5.
    b.controlAds = {2, 45, 45, 3};
    b.lowFrequencyAds = {4, 90, 90, 5};
    b.onBoardingAds = {1, 30, 30, 2};
    return b;
}

CohortBundles CohortBundles::Load(const std::string& resource) {
    // Opening and reading share one try, so a single bad field replaces the whole set and never
    // mixes file values with built-in ones.
    try {
        return FromJson(engine::Resources::Open(resource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the cohorts use the built-in bundles");
        return Defaults();
    }
}

}  // namespace game
