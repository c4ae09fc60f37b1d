// A remote-records file: every record type read from its entry and from the whole document, as
// the services layer hands them to the game; a refusal must say where it is.
#include "game/config/remote_records.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
template <class T>
void Read(const engine::JsonReader& doc) {
    fuzz::TryPlaced([&] { T::FromJson(doc); });
    if (doc.Has(T::kTypeName)) fuzz::TryPlaced([&] { T::FromJson(doc.Child(T::kTypeName)); });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::optional<engine::JsonReader> text = fuzz::ReadText(data, size);
    if (!text) return 0;
    const engine::JsonReader& doc = *text;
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
