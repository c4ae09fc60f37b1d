// A served remote-records document: every record type read from its entry and from the whole
// document, as the services layer hands them to the game.
#include "game/config/remote_records.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
template <class T>
void Read(const nlohmann::json& doc) {
    for (const nlohmann::json* j : {&doc, doc.is_object() && doc.contains(T::kTypeName) ? &doc[T::kTypeName] : nullptr})
        if (j) fuzz::Try([&] { T::FromJson(*j, "fuzz.json"); });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    nlohmann::json doc;
    if (!fuzz::ParseJson(data, size, doc)) return 0;
    Read<game::RedZoneConfig>(doc);
    Read<game::FSATMConfig>(doc);
    Read<game::ItemDispenserConfig>(doc);
    Read<game::StorePriceConfig>(doc);
    Read<game::GeneralConfig>(doc);
    Read<game::CookieConfig>(doc);
    Read<game::SurveyConfig>(doc);
    Read<game::PitStopConfig>(doc);
    Read<game::QualityTunerConfig>(doc);
    Read<game::FlightModeConfig>(doc);
    Read<game::MRECInactivityAdsConfig>(doc);
    return 0;
}
