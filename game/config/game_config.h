#pragma once
// A cohort's bundle of feature flags and its advert pacing data, set by designers in
// data/settings/cohorts.json. `ABTestingManager::currentConfig` holds the bundle in force.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources.h"

namespace game {

template <class T>
class FieldTable;

// Advert pacing per advert cohort. Only `minLevel` is read: interstitials come only when the
// current level is above it.
struct AdsData {
    int minLevel = 0;
    int timeBeforeFirstAd = 0;
    int timeBetweenAd = 0;
    int gamesBetweenAd = 0;
    bool operator==(const AdsData&) const = default;
};

struct PillsConfig {
    std::vector<std::string> m_pills;  // pill template names, drawn uniformly (GetRandomPill)
    bool m_useAura = false;
    bool m_useGlassSound = false;
    // A pill template name drawn uniformly with the game's generator; null for an empty list.
    const std::string* GetRandomPill() const;
    // The same with the caller's own draw from [0, m_pills.size()); null when out of range.
    const std::string* GetRandomPill(int index) const {
        return index >= 0 && size_t(index) < m_pills.size() ? &m_pills[size_t(index)] : nullptr;
    }
    bool operator==(const PillsConfig&) const = default;
};

struct RvsConfig {
    bool useRvWheelOfFortune = false;
    bool useRvIncrementalUpgrades = false;
    bool useRvAtm = false;
    bool useRvGauge = false;
    bool operator==(const RvsConfig&) const = default;
};

struct ObstaclesConfig {
    bool useVertical = false;     // takes precedence over useFixedStairs
    bool useFixedStairs = false;
    bool operator==(const ObstaclesConfig&) const = default;
};

struct ShopConfig {
    bool useCharactersShop = false;
    bool operator==(const ShopConfig&) const = default;
};

struct LevelsConfig {
    bool useNewLevels = false;
    bool useSideTrackFs = false;
    bool noEnvironment = false;
    bool operator==(const LevelsConfig&) const = default;
};

struct LabelConfig {
    bool useYearsLabel = false;
    bool operator==(const LabelConfig&) const = default;
};

struct EndConfig {
    bool useGraveEndPlatform = false;
    bool operator==(const EndConfig&) const = default;
};

struct GameConfig {
    std::string name;  // the bundle's name in the data file, for logs
    game::PillsConfig pillsConfig;
    game::RvsConfig rvsConfig;
    game::ObstaclesConfig obstaclesConfig;
    game::ShopConfig shopConfig;
    game::LevelsConfig levelsConfig;
    game::LabelConfig labelConfig;
    game::EndConfig endConfig;
    bool operator==(const GameConfig&) const = default;
};

// The three bundles and the three advert data sets of data/settings/cohorts.json.
struct CohortBundles {
    GameConfig control, newNoEnv, controlV1_6;
    AdsData controlAds, lowFrequencyAds, onBoardingAds;

    // Throws SettingsError naming the file and field.
    static CohortBundles FromJson(const engine::JsonReader& root);
    // The data file, or built-in defaults with an error line when it is missing or malformed.
    static CohortBundles Load(const std::string& resource = "settings/cohorts");
    static CohortBundles Defaults();
    static const FieldTable<CohortBundles>& Fields();
};

}  // namespace game
