#pragma once
// Tuning records the publisher can change without a new build. Each is plain data whose
// constructed values are its defaults, so the game runs unchanged without any remote data; its
// type name is its identity towards the services layer (Brinekit::GetItemOrDefault<T>()).
// Each lists its fields once in its table; FromJson reads a delivered record with it: missing
// fields keep their defaults, unknown fields and wrong types throw SettingsError naming the source
// and the field ("served records: GeneralConfig.BetterReviveYears: expected an integer").
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/services/field_table.h"

namespace game {

template <class T>
struct RemoteRecordFields {
    static T FromJson(const nlohmann::json& j, const std::string& file) {
        return T::Fields().Read(engine::JsonReader(j, file, T::kTypeName));
    }
};

struct RedZoneConfig : RemoteRecordFields<RedZoneConfig> {
    static constexpr const char* kTypeName = "RedZoneConfig";
    bool IsEnabled = false;
    bool UseFS = false;
    static const FieldTable<RedZoneConfig>& Fields();
};

struct FSATMConfig : RemoteRecordFields<FSATMConfig> {
    static constexpr const char* kTypeName = "FSATMConfig";
    bool UseFS = false;
    static const FieldTable<FSATMConfig>& Fields();
};

struct ItemDispenserConfig : RemoteRecordFields<ItemDispenserConfig> {
    static constexpr const char* kTypeName = "ItemDispenserConfig";
    bool IsEnabled = false;
    bool UseFS = false;
    static const FieldTable<ItemDispenserConfig>& Fields();
};

struct StorePriceConfig : RemoteRecordFields<StorePriceConfig> {
    static constexpr const char* kTypeName = "StorePriceConfig";
    std::vector<int> Prices;
    // The entry at `index` clamped to the list; 5000 for an empty list.
    int GetPrice(int index) const;
    static const FieldTable<StorePriceConfig>& Fields();
};

struct GeneralConfig : RemoteRecordFields<GeneralConfig> {
    static constexpr const char* kTypeName = "GeneralConfig";
    bool BetterRevive = false;
    int BetterReviveYears = 20;  // months handed to GameManager::DecreaseAge
    bool BetterItemVisual = false;
    bool ReworkedIncremental = false;
    static const FieldTable<GeneralConfig>& Fields();
};

struct CookieConfig : RemoteRecordFields<CookieConfig> {
    static constexpr const char* kTypeName = "CookieConfig";
    bool Enabled = false;
    bool UseFS = true;
    bool TryFSFirst = true;
    int ShowRate = 2;
    static const FieldTable<CookieConfig>& Fields();
};

struct SurveyConfig : RemoteRecordFields<SurveyConfig> {
    static constexpr const char* kTypeName = "SurveyConfig";
    bool Enabled = false;
    int GameCount = 3;
    bool TestMode = false;
    int Reward = 1000;
    static const FieldTable<SurveyConfig>& Fields();
};

struct PitStopConfig : RemoteRecordFields<PitStopConfig> {
    static constexpr const char* kTypeName = "PitStopConfig";
    int Health = 10;
    int LoveOfLife = 0;
    bool UseFS = false;
    bool UseRV = true;
    static const FieldTable<PitStopConfig>& Fields();
};

// Fetched by the quality tuner itself.
struct QualityTunerConfig : RemoteRecordFields<QualityTunerConfig> {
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
    static const FieldTable<QualityTunerConfig>& Fields();
};

// Fetched by the offline-mode prompt itself.
struct FlightModeConfig : RemoteRecordFields<FlightModeConfig> {
    static constexpr const char* kTypeName = "FlightModeConfig";
    bool FlightModeEnabled = true;
    int AllowedGames = 1;
    bool InGamePopupEnabled = true;
    float CheckConnectionInterval = 3;  // seconds
    float AutoReconnectInterval = 1;    // seconds
    static const FieldTable<FlightModeConfig>& Fields();
};

// Delivered by the publisher; no game code reads it.
struct MRECInactivityAdsConfig : RemoteRecordFields<MRECInactivityAdsConfig> {
    static constexpr const char* kTypeName = "MRECInactivityAdsConfig";
    bool IsEnabled = false;
    float InactityScreenMrecDuration = 12;
    // "IsEnabled = True, ShowDelay = 12"
    std::string ToString() const;
    static const FieldTable<MRECInactivityAdsConfig>& Fields();
};

}  // namespace game
