#pragma once
// Tuning records the publisher can change without a new build. Each is plain data whose
// constructed values are its defaults, so the game runs unchanged without any remote data; its
// type name is its identity towards the services layer (Brinekit::GetItemOrDefault<T>()).
// FromJson reads a delivered record: missing fields keep their defaults, unknown fields and wrong
// types throw SettingsError naming the source and the field.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

struct RedZoneConfig {
    static constexpr const char* kTypeName = "RedZoneConfig";
    bool IsEnabled = false;
    bool UseFS = false;
    static RedZoneConfig FromJson(const nlohmann::json& j, const std::string& file);
};

struct FSATMConfig {
    static constexpr const char* kTypeName = "FSATMConfig";
    bool UseFS = false;
    static FSATMConfig FromJson(const nlohmann::json& j, const std::string& file);
};

struct ItemDispenserConfig {
    static constexpr const char* kTypeName = "ItemDispenserConfig";
    bool IsEnabled = false;
    bool UseFS = false;
    static ItemDispenserConfig FromJson(const nlohmann::json& j, const std::string& file);
};

struct StorePriceConfig {
    static constexpr const char* kTypeName = "StorePriceConfig";
    std::vector<int> Prices;
    // The entry at `index` clamped to the list; 5000 for an empty list.
    int GetPrice(int index) const;
    static StorePriceConfig FromJson(const nlohmann::json& j, const std::string& file);
};

struct GeneralConfig {
    static constexpr const char* kTypeName = "GeneralConfig";
    bool BetterRevive = false;
    int BetterReviveYears = 20;  // months handed to GameManager::DecreaseAge
    bool BetterItemVisual = false;
    bool ReworkedIncremental = false;
    static GeneralConfig FromJson(const nlohmann::json& j, const std::string& file);
};

struct CookieConfig {
    static constexpr const char* kTypeName = "CookieConfig";
    bool Enabled = false;
    bool UseFS = true;
    bool TryFSFirst = true;
    int ShowRate = 2;
    static CookieConfig FromJson(const nlohmann::json& j, const std::string& file);
};

struct SurveyConfig {
    static constexpr const char* kTypeName = "SurveyConfig";
    bool Enabled = false;
    int GameCount = 3;
    bool TestMode = false;
    int Reward = 1000;
    static SurveyConfig FromJson(const nlohmann::json& j, const std::string& file);
};

struct PitStopConfig {
    static constexpr const char* kTypeName = "PitStopConfig";
    int Health = 10;
    int LoveOfLife = 0;
    bool UseFS = false;
    bool UseRV = true;
    static PitStopConfig FromJson(const nlohmann::json& j, const std::string& file);
};

// Fetched by the quality tuner itself.
struct QualityTunerConfig {
    static constexpr const char* kTypeName = "QualityTunerConfig";
    bool enabled = false;
    float framerateCheckWindowSeconds = 5;
    float delayAfterInit = 10;
    float minDelayBetweenSwitches = 10;
    float upperFPSThreshold = 55;
    float lowerFPSThreshold = 25;
    float maxFrameRatioUnderLowerThreshold = 0.2f;
    float maxFrameRatioOverUpperThreshold = 0.8f;
    int maxQualityLevel = 2;
    int minQualityLevel = 0;
    static QualityTunerConfig FromJson(const nlohmann::json& j, const std::string& file);
};

// Fetched by the offline-mode prompt itself.
struct FlightModeConfig {
    static constexpr const char* kTypeName = "FlightModeConfig";
    bool FlightModeEnabled = true;
    int AllowedGames = 1;
    bool InGamePopupEnabled = true;
    float CheckConnectionInterval = 3;  // seconds
    float AutoReconnectInterval = 1;    // seconds
    static FlightModeConfig FromJson(const nlohmann::json& j, const std::string& file);
};

// Delivered by the publisher; no game code reads it.
struct MRECInactivityAdsConfig {
    static constexpr const char* kTypeName = "MRECInactivityAdsConfig";
    bool IsEnabled = false;
    float InactityScreenMrecDuration = 12;
    // "IsEnabled = True, ShowDelay = 12"
    std::string ToString() const;
    static MRECInactivityAdsConfig FromJson(const nlohmann::json& j, const std::string& file);
};

}  // namespace game
