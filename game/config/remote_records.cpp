/*
 * Ties the JSON keys of each served tuning record to its members and states which values are
 * acceptable. A record's FromJson asks its Fields() for the table and reads through it; rules on
 * single fields sit beside their keys, and the quality tuner adds a check across two fields. The
 * price lookup and the advert record's log text are here too.
 */
#include "game/config/remote_records.h"

#include <algorithm>

#include "engine/numbers.h"
#include "engine/platform.h"

namespace game {

// The table is a function-local static: built on the first call, then shared by reference, so
// callers may keep the reference. The other Fields() functions work the same way. The quoted names
// are the JSON keys, so renaming one changes what served data must contain.
const FieldTable<RedZoneConfig>& RedZoneConfig::Fields() {
    using R = RedZoneConfig;
    static const FieldTable<R> fields{
        {"IsEnabled", &R::IsEnabled},
        {"UseFS", &R::UseFS},
    };
    return fields;
}

const FieldTable<FSATMConfig>& FSATMConfig::Fields() {
    using R = FSATMConfig;
    static const FieldTable<R> fields{
        {"UseFS", &R::UseFS},
    };
    return fields;
}

const FieldTable<ItemDispenserConfig>& ItemDispenserConfig::Fields() {
    using R = ItemDispenserConfig;
    static const FieldTable<R> fields{
        {"IsEnabled", &R::IsEnabled},
        {"UseFS", &R::UseFS},
    };
    return fields;
}

int StorePriceConfig::GetPrice(int index) const {
    // This must come before the clamp: with an empty list the upper bound would be -1, below the
    // lower bound 0, which std::clamp does not allow.
    if (Prices.empty()) return 5000;
    // With Prices {100, 200, 300}, index 7 clamps to 2 and gives 300, while index -1 clamps to 0
    // and gives 100.
    return Prices[size_t(std::clamp(index, 0, int(Prices.size()) - 1))];
}

const FieldTable<StorePriceConfig>& StorePriceConfig::Fields() {
    using R = StorePriceConfig;
    static const FieldTable<R> fields{
        {"Prices", &R::Prices},
    };
    return fields;
}

const FieldTable<GeneralConfig>& GeneralConfig::Fields() {
    using R = GeneralConfig;
    static const FieldTable<R> fields{
        {"BetterRevive", &R::BetterRevive},
        {"BetterReviveYears", &R::BetterReviveYears, NotNegative()},
        {"BetterItemVisual", &R::BetterItemVisual},
        {"ReworkedIncremental", &R::ReworkedIncremental},
    };
    return fields;
}

const FieldTable<CookieConfig>& CookieConfig::Fields() {
    using R = CookieConfig;
    static const FieldTable<R> fields{
        {"Enabled", &R::Enabled},
        {"UseFS", &R::UseFS},
        {"TryFSFirst", &R::TryFSFirst},
        {"ShowRate", &R::ShowRate},
    };
    return fields;
}

const FieldTable<SurveyConfig>& SurveyConfig::Fields() {
    using R = SurveyConfig;
    // GameCount and Reward have no range rule here, so zero or a negative integer loads like any
    // other value.
    static const FieldTable<R> fields{
        {"Enabled", &R::Enabled},
        {"GameCount", &R::GameCount},
        {"TestMode", &R::TestMode},
        {"Reward", &R::Reward},
    };
    return fields;
}

const FieldTable<PitStopConfig>& PitStopConfig::Fields() {
    using R = PitStopConfig;
    static const FieldTable<R> fields{
        {"Health", &R::Health},
        {"LoveOfLife", &R::LoveOfLife},
        {"UseFS", &R::UseFS},
        {"UseRV", &R::UseRV},
    };
    return fields;
}

namespace {
// The tuner steps between the renderer's levels; out-of-range values would divide by zero, never
// measure, or step past them.
auto Ratio() { return Rule{[](float v) { return v >= 0 && v <= 1; }, "must be a ratio from 0 to 1"}; }
// The level count is asked for each time a value is checked, not when the table is built. With
// three levels, 0 to 2 pass and 3 is refused.
auto QualityLevel() {
    return Rule{[](int v) { return v >= 0 && v < engine::QualitySettings::levelCount(); },
                "must be one of the renderer's quality levels"};
}
}  // namespace

const FieldTable<QualityTunerConfig>& QualityTunerConfig::Fields() {
    using R = QualityTunerConfig;
    static const FieldTable<R> fields{
        {
            {"enabled", &R::enabled},
            {"framerateCheckWindowSeconds", &R::framerateCheckWindowSeconds, Positive("must be above 0")},
            {"delayAfterInit", &R::delayAfterInit, NotNegative()},
            {"minDelayBetweenSwitches", &R::minDelayBetweenSwitches, NotNegative()},
            {"upperFPSThreshold", &R::upperFPSThreshold, Positive("must be above 0")},
            {"lowerFPSThreshold", &R::lowerFPSThreshold, Positive("must be above 0")},
            {"maxFrameRatioUnderLowerThreshold", &R::maxFrameRatioUnderLowerThreshold, Ratio()},
            {"maxFrameRatioOverUpperThreshold", &R::maxFrameRatioOverUpperThreshold, Ratio()},
            {"maxQualityLevel", &R::maxQualityLevel, QualityLevel()},
            {"minQualityLevel", &R::minQualityLevel, QualityLevel()},
        },
        [](const FieldReader& r, const R& c) {
            // A rule on one field cannot compare two, so this one sees the whole record. Equal
            // levels pass. Defaults take part as well: a record that delivers only minQualityLevel
            // 3 is compared with the default maximum of 2 and refused, even where the renderer has
            // a level 3.
            if (c.minQualityLevel > c.maxQualityLevel) r.Fail("minQualityLevel", "must not be above maxQualityLevel");
        }};
    return fields;
}

const FieldTable<FlightModeConfig>& FlightModeConfig::Fields() {
    using R = FlightModeConfig;
    // The watcher waits these between checks; zero or less would check every frame forever.
    static const FieldTable<R> fields{
        {"FlightModeEnabled", &R::FlightModeEnabled},
        {"AllowedGames", &R::AllowedGames},
        {"InGamePopupEnabled", &R::InGamePopupEnabled},
        {"CheckConnectionInterval", &R::CheckConnectionInterval, Positive("must be above 0 seconds")},
        {"AutoReconnectInterval", &R::AutoReconnectInterval, Positive("must be above 0 seconds")},
    };
    return fields;
}

std::string MRECInactivityAdsConfig::ToString() const {
    // Starting from a std::string makes each + a string concatenation. The duration appears under
    // the label ShowDelay, so a log search for the field's own name will not find it.
    return std::string("IsEnabled = ") + (IsEnabled ? "True" : "False") + ", ShowDelay = " +
           engine::FormatGeneral(InactityScreenMrecDuration);
}

const FieldTable<MRECInactivityAdsConfig>& MRECInactivityAdsConfig::Fields() {
    using R = MRECInactivityAdsConfig;
    static const FieldTable<R> fields{
        {"IsEnabled", &R::IsEnabled},
        {"InactityScreenMrecDuration", &R::InactityScreenMrecDuration},
    };
    return fields;
}

}  // namespace game
