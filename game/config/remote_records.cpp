#include "game/config/remote_records.h"

#include <algorithm>

#include "engine/numbers.h"
#include "engine/platform.h"
#include "game/services/field_reader.h"

namespace game {

namespace {
FieldReader Reader(const nlohmann::json& j, const std::string& file, const char* type,
                   std::initializer_list<std::string_view> fields) {
    FieldReader r(j, file, type);
    r.RejectUnknown(fields);
    return r;
}
}  // namespace

RedZoneConfig RedZoneConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName, {"IsEnabled", "UseFS"});
    RedZoneConfig c;
    r.Read("IsEnabled", c.IsEnabled);
    r.Read("UseFS", c.UseFS);
    return c;
}

FSATMConfig FSATMConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName, {"UseFS"});
    FSATMConfig c;
    r.Read("UseFS", c.UseFS);
    return c;
}

ItemDispenserConfig ItemDispenserConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName, {"IsEnabled", "UseFS"});
    ItemDispenserConfig c;
    r.Read("IsEnabled", c.IsEnabled);
    r.Read("UseFS", c.UseFS);
    return c;
}

int StorePriceConfig::GetPrice(int index) const {
    if (Prices.empty()) return 5000;
    return Prices[size_t(std::clamp(index, 0, int(Prices.size()) - 1))];
}

StorePriceConfig StorePriceConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName, {"Prices"});
    StorePriceConfig c;
    r.Read("Prices", c.Prices);
    return c;
}

GeneralConfig GeneralConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName, {"BetterRevive", "BetterReviveYears", "BetterItemVisual", "ReworkedIncremental"});
    GeneralConfig c;
    r.Read("BetterRevive", c.BetterRevive);
    r.Read("BetterReviveYears", c.BetterReviveYears);
    r.Read("BetterItemVisual", c.BetterItemVisual);
    r.Read("ReworkedIncremental", c.ReworkedIncremental);
    return c;
}

CookieConfig CookieConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName, {"Enabled", "UseFS", "TryFSFirst", "ShowRate"});
    CookieConfig c;
    r.Read("Enabled", c.Enabled);
    r.Read("UseFS", c.UseFS);
    r.Read("TryFSFirst", c.TryFSFirst);
    r.Read("ShowRate", c.ShowRate);
    return c;
}

SurveyConfig SurveyConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName, {"Enabled", "GameCount", "TestMode", "Reward"});
    SurveyConfig c;
    r.Read("Enabled", c.Enabled);
    r.Read("GameCount", c.GameCount);
    r.Read("TestMode", c.TestMode);
    r.Read("Reward", c.Reward);
    return c;
}

PitStopConfig PitStopConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName, {"Health", "LoveOfLife", "UseFS", "UseRV"});
    PitStopConfig c;
    r.Read("Health", c.Health);
    r.Read("LoveOfLife", c.LoveOfLife);
    r.Read("UseFS", c.UseFS);
    r.Read("UseRV", c.UseRV);
    return c;
}

QualityTunerConfig QualityTunerConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName,
                    {"enabled", "framerateCheckWindowSeconds", "delayAfterInit", "minDelayBetweenSwitches",
                     "upperFPSThreshold", "lowerFPSThreshold", "maxFrameRatioUnderLowerThreshold",
                     "maxFrameRatioOverUpperThreshold", "maxQualityLevel", "minQualityLevel"});
    QualityTunerConfig c;
    r.Read("enabled", c.enabled);
    r.Read("framerateCheckWindowSeconds", c.framerateCheckWindowSeconds);
    r.Read("delayAfterInit", c.delayAfterInit);
    r.Read("minDelayBetweenSwitches", c.minDelayBetweenSwitches);
    r.Read("upperFPSThreshold", c.upperFPSThreshold);
    r.Read("lowerFPSThreshold", c.lowerFPSThreshold);
    r.Read("maxFrameRatioUnderLowerThreshold", c.maxFrameRatioUnderLowerThreshold);
    r.Read("maxFrameRatioOverUpperThreshold", c.maxFrameRatioOverUpperThreshold);
    r.Read("maxQualityLevel", c.maxQualityLevel);
    r.Read("minQualityLevel", c.minQualityLevel);
    // Out-of-range values would divide by zero, never measure, or step past the renderer's levels.
    const int top = engine::QualitySettings::levelCount() - 1;
    if (!(c.framerateCheckWindowSeconds > 0)) r.Fail("framerateCheckWindowSeconds", "must be above 0");
    for (auto [name, v] : {std::pair{"delayAfterInit", c.delayAfterInit}, {"minDelayBetweenSwitches", c.minDelayBetweenSwitches}})
        if (!(v >= 0)) r.Fail(name, "must not be negative");
    for (auto [name, v] : {std::pair{"upperFPSThreshold", c.upperFPSThreshold}, {"lowerFPSThreshold", c.lowerFPSThreshold}})
        if (!(v > 0)) r.Fail(name, "must be above 0");
    for (auto [name, v] : {std::pair{"maxFrameRatioUnderLowerThreshold", c.maxFrameRatioUnderLowerThreshold},
                           {"maxFrameRatioOverUpperThreshold", c.maxFrameRatioOverUpperThreshold}})
        if (!(v >= 0 && v <= 1)) r.Fail(name, "must be a ratio from 0 to 1");
    for (auto [name, v] : {std::pair{"maxQualityLevel", c.maxQualityLevel}, {"minQualityLevel", c.minQualityLevel}})
        if (v < 0 || v > top) r.Fail(name, "must be a quality level from 0 to " + std::to_string(top));
    if (c.minQualityLevel > c.maxQualityLevel) r.Fail("minQualityLevel", "must not be above maxQualityLevel");
    return c;
}

FlightModeConfig FlightModeConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName,
                    {"FlightModeEnabled", "AllowedGames", "InGamePopupEnabled", "CheckConnectionInterval", "AutoReconnectInterval"});
    FlightModeConfig c;
    r.Read("FlightModeEnabled", c.FlightModeEnabled);
    r.Read("AllowedGames", c.AllowedGames);
    r.Read("InGamePopupEnabled", c.InGamePopupEnabled);
    r.Read("CheckConnectionInterval", c.CheckConnectionInterval);
    r.Read("AutoReconnectInterval", c.AutoReconnectInterval);
    // The watcher waits these between checks; zero or less would check every frame forever.
    for (auto [name, v] : {std::pair{"CheckConnectionInterval", c.CheckConnectionInterval},
                           {"AutoReconnectInterval", c.AutoReconnectInterval}})
        if (!(v > 0)) r.Fail(name, "must be above 0 seconds");
    return c;
}

std::string MRECInactivityAdsConfig::ToString() const {
    return std::string("IsEnabled = ") + (IsEnabled ? "True" : "False") + ", ShowDelay = " +
           engine::FormatGeneral(InactityScreenMrecDuration);
}

MRECInactivityAdsConfig MRECInactivityAdsConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    auto r = Reader(j, file, kTypeName, {"IsEnabled", "InactityScreenMrecDuration"});
    MRECInactivityAdsConfig c;
    r.Read("IsEnabled", c.IsEnabled);
    r.Read("InactityScreenMrecDuration", c.InactityScreenMrecDuration);
    return c;
}

}  // namespace game
