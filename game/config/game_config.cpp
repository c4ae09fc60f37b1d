#include "game/config/game_config.h"

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "game/services/field_reader.h"

namespace game {

const std::string* PillsConfig::GetRandomPill() const {
    if (m_Pills.empty()) return nullptr;
    return &m_Pills[size_t(engine::Random::Range(0, int(m_Pills.size())))];
}

AdsData AdsDataFromJson(const nlohmann::json& j, const std::string& file, const std::string& path) {
    FieldReader r(j, file, path);
    r.RejectUnknown({"minLevel", "timeBeforeFirstAd", "timeBetweenAd", "gamesBetweenAd"});
    AdsData d;
    r.Read("minLevel", d.minLevel);
    r.Read("timeBeforeFirstAd", d.timeBeforeFirstAd);
    r.Read("timeBetweenAd", d.timeBetweenAd);
    r.Read("gamesBetweenAd", d.gamesBetweenAd);
    return d;
}

// A flag missing from a bundle is off, as an unticked box in the editor would be.
GameConfig GameConfigFromJson(const nlohmann::json& j, const std::string& file, const std::string& path) {
    FieldReader r(j, file, path);
    r.RejectUnknown({"PillsConfig", "RvsConfig", "ObstaclesConfig", "ShopConfig", "LevelsConfig", "LabelConfig", "EndConfig"});
    GameConfig c;
    if (r.Has("PillsConfig")) {
        FieldReader s = r.Child("PillsConfig");
        s.RejectUnknown({"m_Pills", "m_UseAura", "m_UseGlassSound"});
        s.Read("m_Pills", c.PillsConfig.m_Pills);
        s.Read("m_UseAura", c.PillsConfig.m_UseAura);
        s.Read("m_UseGlassSound", c.PillsConfig.m_UseGlassSound);
    }
    if (r.Has("RvsConfig")) {
        FieldReader s = r.Child("RvsConfig");
        s.RejectUnknown({"UseRVWheelOfFortune", "UseRVIncrementalUpgrades", "UseRV_ATM", "UseRVGauge"});
        s.Read("UseRVWheelOfFortune", c.RvsConfig.UseRVWheelOfFortune);
        s.Read("UseRVIncrementalUpgrades", c.RvsConfig.UseRVIncrementalUpgrades);
        s.Read("UseRV_ATM", c.RvsConfig.UseRV_ATM);
        s.Read("UseRVGauge", c.RvsConfig.UseRVGauge);
    }
    if (r.Has("ObstaclesConfig")) {
        FieldReader s = r.Child("ObstaclesConfig");
        s.RejectUnknown({"UseVertical", "UseFixedStairs"});
        s.Read("UseVertical", c.ObstaclesConfig.UseVertical);
        s.Read("UseFixedStairs", c.ObstaclesConfig.UseFixedStairs);
    }
    if (r.Has("ShopConfig")) {
        FieldReader s = r.Child("ShopConfig");
        s.RejectUnknown({"UseCharactersShop"});
        s.Read("UseCharactersShop", c.ShopConfig.UseCharactersShop);
    }
    if (r.Has("LevelsConfig")) {
        FieldReader s = r.Child("LevelsConfig");
        s.RejectUnknown({"UseNewLevels", "UseSideTrackFS", "NoEnvironment"});
        s.Read("UseNewLevels", c.LevelsConfig.UseNewLevels);
        s.Read("UseSideTrackFS", c.LevelsConfig.UseSideTrackFS);
        s.Read("NoEnvironment", c.LevelsConfig.NoEnvironment);
    }
    if (r.Has("LabelConfig")) {
        FieldReader s = r.Child("LabelConfig");
        s.RejectUnknown({"UseYearsLabel"});
        s.Read("UseYearsLabel", c.LabelConfig.UseYearsLabel);
    }
    if (r.Has("EndConfig")) {
        FieldReader s = r.Child("EndConfig");
        s.RejectUnknown({"UseGraveEndPlatform"});
        s.Read("UseGraveEndPlatform", c.EndConfig.UseGraveEndPlatform);
    }
    return c;
}

CohortBundles CohortBundles::FromJson(const nlohmann::json& j, const std::string& file) {
    FieldReader r(j, file);
    r.RejectUnknown({"m_ControlGameConfig", "m_NewNoEnvGameConfig", "m_ControlV1_6GameConfig", "m_ControlAdsData",
                     "m_LowFrequencyABAdsData", "m_OnBoardingABAdsData"});
    CohortBundles b;
    auto bundle = [&](const char* key, GameConfig& out) {
        if (!r.Has(key)) r.Fail(key, "missing");
        out = GameConfigFromJson(j.at(key), file, key);
        out.name = key;
    };
    auto ads = [&](const char* key, AdsData& out) {
        if (!r.Has(key)) r.Fail(key, "missing");
        out = AdsDataFromJson(j.at(key), file, key);
    };
    bundle("m_ControlGameConfig", b.control);
    bundle("m_NewNoEnvGameConfig", b.newNoEnv);
    bundle("m_ControlV1_6GameConfig", b.controlV1_6);
    ads("m_ControlAdsData", b.controlAds);
    ads("m_LowFrequencyABAdsData", b.lowFrequencyAds);
    ads("m_OnBoardingABAdsData", b.onBoardingAds);
    return b;
}

// What the game plays with when the data file is unusable: every feature of the control bundle.
CohortBundles CohortBundles::Defaults() {
    CohortBundles b;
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
    b.newNoEnv.LevelsConfig.NoEnvironment = true;
    b.newNoEnv.name = "m_NewNoEnvGameConfig";
    b.controlV1_6 = c;
    b.controlV1_6.name = "m_ControlV1_6GameConfig";
    b.controlAds = {2, 45, 45, 3};
    b.lowFrequencyAds = {4, 90, 90, 5};
    b.onBoardingAds = {1, 30, 30, 2};
    return b;
}

CohortBundles CohortBundles::Load(const std::string& resource) {
    try {
        return FromJson(engine::Resources::LoadJson(resource), resource + ".json");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the cohorts use the built-in bundles");
        return Defaults();
    }
}

}  // namespace game
