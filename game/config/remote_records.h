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
    // The record at `r` (its type's entry of the records).
    static T FromJson(const engine::JsonReader& r) { return T::Fields().Read(r); }
    // A record held apart from its source, named in messages as the entry `kTypeName` of `file`.
    static T FromJson(const nlohmann::json& j, const std::string& file) { return FromJson(engine::JsonReader(j, file, T::kTypeName)); }
};

struct RedZoneConfig : RemoteRecordFields<RedZoneConfig> {
    static constexpr const char* kTypeName = "RedZoneConfig";
    bool isEnabled = false;
    bool useFs = false;
    static const FieldTable<RedZoneConfig>& Fields();
};

struct FSATMConfig : RemoteRecordFields<FSATMConfig> {
    static constexpr const char* kTypeName = "FSATMConfig";
    bool useFs = false;
    static const FieldTable<FSATMConfig>& Fields();
};

struct ItemDispenserConfig : RemoteRecordFields<ItemDispenserConfig> {
    static constexpr const char* kTypeName = "ItemDispenserConfig";
    bool isEnabled = false;
    bool useFs = false;
    static const FieldTable<ItemDispenserConfig>& Fields();
};

struct StorePriceConfig : RemoteRecordFields<StorePriceConfig> {
    static constexpr const char* kTypeName = "StorePriceConfig";
    std::vector<int> prices;
    // The entry at `index` clamped to the list; 5000 for an empty list.
    int GetPrice(int index) const;
    static const FieldTable<StorePriceConfig>& Fields();
};

struct GeneralConfig : RemoteRecordFields<GeneralConfig> {
    static constexpr const char* kTypeName = "GeneralConfig";
    bool betterRevive = false;
    int betterReviveYears = 20;  // months handed to GameManager::DecreaseAge
    bool betterItemVisual = false;
    bool reworkedIncremental = false;
    static const FieldTable<GeneralConfig>& Fields();
};

struct CookieConfig : RemoteRecordFields<CookieConfig> {
    static constexpr const char* kTypeName = "CookieConfig";
    bool enabled = false;
    bool useFs = true;
    bool tryFsFirst = true;
    int showRate = 2;
    static const FieldTable<CookieConfig>& Fields();
};

struct SurveyConfig : RemoteRecordFields<SurveyConfig> {
    static constexpr const char* kTypeName = "SurveyConfig";
    bool enabled = false;
    int gameCount = 3;
    bool testMode = false;
    int reward = 1000;
    static const FieldTable<SurveyConfig>& Fields();
};

struct PitStopConfig : RemoteRecordFields<PitStopConfig> {
    static constexpr const char* kTypeName = "PitStopConfig";
    int health = 10;
    int loveOfLife = 0;
    bool useFs = false;
    bool useRv = true;
    static const FieldTable<PitStopConfig>& Fields();
};

// Fetched by the quality tuner itself. It aims at the display's 60 frames a second: a frame that
// took longer than 1 / lowerFpsThreshold counts as slow, one that kept the machine busy for less
// than 1 / upperFpsThreshold as fast (well inside the budget); windows and stretches are seconds
// of play.
struct QualityTunerConfig : RemoteRecordFields<QualityTunerConfig> {
    static constexpr const char* kTypeName = "QualityTunerConfig";
    bool enabled = false;
    float framerateCheckWindowSeconds = 2;
    float delayAfterInit = 0;
    float minDelayBetweenSwitches = 1;
    float upperFpsThreshold = 100;
    float lowerFpsThreshold = 58;
    float maxFrameRatioUnderLowerThreshold = 0.1f;
    float maxFrameRatioOverUpperThreshold = 0.95f;
    int maxQualityLevel = 2;
    int minQualityLevel = 0;
    float firstWindowSeconds = 1;    // a new install's first measurements, each this long
    float stepUpAfterSeconds = 30;   // of fast windows in a row before the level goes up
    static const FieldTable<QualityTunerConfig>& Fields();
};

// Fetched by the offline-mode prompt itself.
struct FlightModeConfig : RemoteRecordFields<FlightModeConfig> {
    static constexpr const char* kTypeName = "FlightModeConfig";
    bool flightModeEnabled = true;
    int allowedGames = 1;
    bool inGamePopupEnabled = true;
    float checkConnectionInterval = 3;  // seconds
    float autoReconnectInterval = 1;    // seconds
    static const FieldTable<FlightModeConfig>& Fields();
};

// Delivered by the publisher; no game code reads it.
struct MRECInactivityAdsConfig : RemoteRecordFields<MRECInactivityAdsConfig> {
    static constexpr const char* kTypeName = "MRECInactivityAdsConfig";
    bool isEnabled = false;
    float inactivityScreenMrecDuration = 12;
    // "IsEnabled = True, ShowDelay = 12"
    std::string ToString() const;
    static const FieldTable<MRECInactivityAdsConfig>& Fields();
};

}  // namespace game
