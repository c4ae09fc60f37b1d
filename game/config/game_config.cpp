/*
 * Reads the cohort bundles from JSON through nested field tables and supplies built-in ones when
 * that fails. Load is the entry that does not pass on a reading error: it hands the parsed file to
 * FromJson, which applies the tables and then names the bundles, and any standard exception on the
 * way leads to Defaults. The tables are function-local statics, built on first use and shared by
 * later reads.
 */
#include "game/config/game_config.h"

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "game/services/field_table.h"

namespace game {

// Returns null when there are no pills, so callers must check. The pointer refers into m_Pills and
// goes stale if that vector is changed or its config is destroyed.
const std::string* PillsConfig::GetRandomPill() const {
    if (m_Pills.empty()) return nullptr;
    // The index relies on Range leaving out its upper bound: with three pills, Range(0, 3) must
    // yield 0, 1 or 2.
    return &m_Pills[size_t(engine::Random::Range(0, int(m_Pills.size())))];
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

// A flag missing from a bundle is off, as an unticked box in the editor would be.
const FieldTable<GameConfig>& BundleFields() {
    static const FieldTable<game::PillsConfig> pills{
        {"m_Pills", &PillsConfig::m_Pills},
        {"m_UseAura", &PillsConfig::m_UseAura},
        {"m_UseGlassSound", &PillsConfig::m_UseGlassSound},
    };
    static const FieldTable<RVsConfig> rvs{
        {"UseRVWheelOfFortune", &RVsConfig::UseRVWheelOfFortune},
        {"UseRVIncrementalUpgrades", &RVsConfig::UseRVIncrementalUpgrades},
        {"UseRV_ATM", &RVsConfig::UseRV_ATM},
        {"UseRVGauge", &RVsConfig::UseRVGauge},
    };
    static const FieldTable<game::ObstaclesConfig> obstacles{
        {"UseVertical", &ObstaclesConfig::UseVertical},
        {"UseFixedStairs", &ObstaclesConfig::UseFixedStairs},
    };
    static const FieldTable<game::ShopConfig> shop{{"UseCharactersShop", &ShopConfig::UseCharactersShop}};
    static const FieldTable<game::LevelsConfig> levels{
        {"UseNewLevels", &LevelsConfig::UseNewLevels},
        {"UseSideTrackFS", &LevelsConfig::UseSideTrackFS},
        {"NoEnvironment", &LevelsConfig::NoEnvironment},
    };
    static const FieldTable<game::LabelConfig> label{{"UseYearsLabel", &LabelConfig::UseYearsLabel}};
    static const FieldTable<game::EndConfig> end{{"UseGraveEndPlatform", &EndConfig::UseGraveEndPlatform}};
    // Sections carry no Required mark here, unlike the bundles in CohortBundles::Fields. A new
    // flag needs a row in its section's table above, or the file cannot set it.
    static const FieldTable<GameConfig> fields{
        {"PillsConfig", &GameConfig::PillsConfig, pills},
        {"RvsConfig", &GameConfig::RvsConfig, rvs},
        {"ObstaclesConfig", &GameConfig::ObstaclesConfig, obstacles},
        {"ShopConfig", &GameConfig::ShopConfig, shop},
        {"LevelsConfig", &GameConfig::LevelsConfig, levels},
        {"LabelConfig", &GameConfig::LabelConfig, label},
        {"EndConfig", &GameConfig::EndConfig, end},
    };
    return fields;
}

}  // namespace

// The three game bundles share one table and the three advert sets another, so a field added to
// either is readable in all three. Required makes an absent entry an error instead of a bundle
// with its flags quietly off.
const FieldTable<CohortBundles>& CohortBundles::Fields() {
    static const FieldTable<CohortBundles> fields{
        {"m_ControlGameConfig", &CohortBundles::control, BundleFields(), Required},
        {"m_NewNoEnvGameConfig", &CohortBundles::newNoEnv, BundleFields(), Required},
        {"m_ControlV1_6GameConfig", &CohortBundles::controlV1_6, BundleFields(), Required},
        {"m_ControlAdsData", &CohortBundles::controlAds, AdsFields(), Required},
        {"m_LowFrequencyABAdsData", &CohortBundles::lowFrequencyAds, AdsFields(), Required},
        {"m_OnBoardingABAdsData", &CohortBundles::onBoardingAds, AdsFields(), Required},
    };
    return fields;
}

CohortBundles CohortBundles::FromJson(const nlohmann::json& j, const std::string& file) {
    CohortBundles b = Fields().Read(engine::JsonReader(j, file));
    // The names are not in the tables, so they are set after the read. They match the JSON keys,
    // and ApplyCohort logs the chosen one.
    b.control.name = "m_ControlGameConfig";
    b.newNoEnv.name = "m_NewNoEnvGameConfig";
    b.controlV1_6.name = "m_ControlV1_6GameConfig";
    return b;
}

// What the game plays with when the data file is unusable: every feature of the control bundle.
CohortBundles CohortBundles::Defaults() {
    CohortBundles b;
    // The shared base for all three bundles. Flags not set here, such as UseVertical and
    // UseGraveEndPlatform, stay off.
    GameConfig c;
    c.PillsConfig.m_UseAura = true;
    c.RvsConfig = {true, true, true, true};
    c.ShopConfig.UseCharactersShop = true;
    c.LevelsConfig.UseNewLevels = true;
    c.LevelsConfig.UseSideTrackFS = true;
    c.LabelConfig.UseYearsLabel = true;
    b.control = c;
    b.control.name = "m_ControlGameConfig";
    b.newNoEnv = c;
    // The one flag that sets this bundle apart from control; controlV1_6 below differs from
    // control in name alone.
    b.newNoEnv.LevelsConfig.NoEnvironment = true;
    b.newNoEnv.name = "m_NewNoEnvGameConfig";
    b.controlV1_6 = c;
    b.controlV1_6.name = "m_ControlV1_6GameConfig";
    // Filled by position, so these lists must follow the member order of AdsData. Each
    // low-frequency value is above its control counterpart and each on-boarding value below it.
    b.controlAds = {2, 45, 45, 3};
    b.lowFrequencyAds = {4, 90, 90, 5};
    b.onBoardingAds = {1, 30, 30, 2};
    return b;
}

CohortBundles CohortBundles::Load(const std::string& resource) {
    try {
        // The suffix is added just to the name given to the reader; LoadJson takes the resource
        // without it.
        return FromJson(engine::Resources::LoadJson(resource), resource + ".json");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the cohorts use the built-in bundles");
        // The fallback is all or nothing: one bad advert set replaces the game bundles too, even
        // if they were read correctly.
        return Defaults();
    }
}

}  // namespace game
