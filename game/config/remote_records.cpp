/*
 * Maps the JSON keys of remotely delivered tuning records onto struct members, with a rule beside
 * some values that must stay in a range. Each Fields() keeps its table in a function-local static,
 * built on the first call and handed out by reference from then on; it holds member pointers and
 * rules, no record data. RemoteRecordFields<T>::FromJson asks T::Fields() for the table and has it
 * read the record.
 */
#include "game/config/remote_records.h"

#include <algorithm>

#include "engine/numbers.h"
#include "engine/platform.h"

namespace game {

// A new setting takes a member with a default in the header and a row in the table. The string is
// the key the delivered data must use, so the member can be renamed freely but the key cannot.
const FieldTable<RedZoneConfig>& RedZoneConfig::Fields() {
    using R = RedZoneConfig;
    static const FieldTable<R> fields{
        {"IsEnabled", &R::isEnabled},
        {"UseFS", &R::useFs},
    };
    return fields;
}

const FieldTable<FSATMConfig>& FSATMConfig::Fields() {
    using R = FSATMConfig;
    static const FieldTable<R> fields{
        {"UseFS", &R::useFs},
    };
    return fields;
}

const FieldTable<ItemDispenserConfig>& ItemDispenserConfig::Fields() {
    using R = ItemDispenserConfig;
    static const FieldTable<R> fields{
        {"IsEnabled", &R::isEnabled},
        {"UseFS", &R::useFs},
    };
    return fields;
}

// An index past either end gets the nearest price: with three prices, 7 reads entry 2 and -1 reads
// entry 0.
int StorePriceConfig::GetPrice(int index) const {
    // Has to come before the clamp: an empty list would make the upper bound -1, below the lower
    // bound 0, which std::clamp does not allow, and there would be no entry to read.
    if (prices.empty()) return 5000;
    return prices[size_t(std::clamp(index, 0, int(prices.size()) - 1))];
}

const FieldTable<StorePriceConfig>& StorePriceConfig::Fields() {
    using R = StorePriceConfig;
    static const FieldTable<R> fields{
        {"Prices", &R::prices},
    };
    return fields;
}

const FieldTable<GeneralConfig>& GeneralConfig::Fields() {
    using R = GeneralConfig;
    static const FieldTable<R> fields{
        {"BetterRevive", &R::betterRevive},
        {"BetterReviveYears", &R::betterReviveYears, NotNegative()},
        {"BetterItemVisual", &R::betterItemVisual},
        {"ReworkedIncremental", &R::reworkedIncremental},
    };
    return fields;
}

const FieldTable<CookieConfig>& CookieConfig::Fields() {
    using R = CookieConfig;
    static const FieldTable<R> fields{
        {"Enabled", &R::enabled},
        {"UseFS", &R::useFs},
        {"TryFSFirst", &R::tryFsFirst},
        {"ShowRate", &R::showRate},
    };
    return fields;
}

const FieldTable<SurveyConfig>& SurveyConfig::Fields() {
    using R = SurveyConfig;
    static const FieldTable<R> fields{
        {"Enabled", &R::enabled},
        {"GameCount", &R::gameCount},
        {"TestMode", &R::testMode},
        {"Reward", &R::reward},
    };
    return fields;
}

const FieldTable<PitStopConfig>& PitStopConfig::Fields() {
    using R = PitStopConfig;
    static const FieldTable<R> fields{
        {"Health", &R::health},
        {"LoveOfLife", &R::loveOfLife},
        {"UseFS", &R::useFs},
        {"UseRV", &R::useRv},
    };
    return fields;
}

namespace {
// The tuner steps between the renderer's levels; out-of-range values would divide by zero, never
// measure, or step past them.
auto Ratio() { return Rule{[](float v) { return v >= 0 && v <= 1; }, "must be a ratio from 0 to 1"}; }
auto QualityLevel() {
    // The level count is asked for when a value is checked, not when the table is built, so the
    // static table never holds an old count. With three levels, 0 to 2 pass and 3 fails.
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
            {"upperFPSThreshold", &R::upperFpsThreshold, Positive("must be above 0")},
            {"lowerFPSThreshold", &R::lowerFpsThreshold, Positive("must be above 0")},
            {"maxFrameRatioUnderLowerThreshold", &R::maxFrameRatioUnderLowerThreshold, Ratio()},
            {"maxFrameRatioOverUpperThreshold", &R::maxFrameRatioOverUpperThreshold, Ratio()},
            {"maxQualityLevel", &R::maxQualityLevel, QualityLevel()},
            {"minQualityLevel", &R::minQualityLevel, QualityLevel()},
            {"firstWindowSeconds", &R::firstWindowSeconds, Positive("must be above 0")},
            {"stepUpAfterSeconds", &R::stepUpAfterSeconds, NotNegative()},
        },
        [](const FieldReader& r, const R& c) {
            // Compares two fields of the record, so one left out of the delivery takes part with
            // its default: minQualityLevel 3 without a maximum fails against the default of 2.
            // Equal levels pass.
            if (c.minQualityLevel > c.maxQualityLevel) r.Fail("minQualityLevel", "must not be above maxQualityLevel");
        }};
    return fields;
}

const FieldTable<FlightModeConfig>& FlightModeConfig::Fields() {
    using R = FlightModeConfig;
    // The watcher waits these between checks; zero or less would check every frame forever.
    static const FieldTable<R> fields{
        {"FlightModeEnabled", &R::flightModeEnabled},
        {"AllowedGames", &R::allowedGames},
        {"InGamePopupEnabled", &R::inGamePopupEnabled},
        {"CheckConnectionInterval", &R::checkConnectionInterval, Positive("must be above 0 seconds")},
        {"AutoReconnectInterval", &R::autoReconnectInterval, Positive("must be above 0 seconds")},
    };
    return fields;
}

std::string MRECInactivityAdsConfig::ToString() const {
    return std::string("IsEnabled = ") + (isEnabled ? "True" : "False") + ", ShowDelay = " +
           engine::FormatGeneral(inactivityScreenMrecDuration);
}

const FieldTable<MRECInactivityAdsConfig>& MRECInactivityAdsConfig::Fields() {
    using R = MRECInactivityAdsConfig;
    // The duration's key is spelled differently from its member; a delivered record has to carry
    // the key exactly as written here.
    static const FieldTable<R> fields{
        {"IsEnabled", &R::isEnabled},
        {"InactityScreenMrecDuration", &R::inactivityScreenMrecDuration},
    };
    return fields;
}

}  // namespace game
