// Every settings file and remote record the game reads goes through its field table. Starting from
// the shipped file, each row it reaches is given a value of the wrong type and each object an
// unknown field; the reader must refuse both, naming the file and the field's whole path.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/resources.h"
#include "game/camera/camera_settings.h"
#include "game/config/game_config.h"
#include "game/config/remote_records.h"
#include "game/core/game_settings.h"
#include "game/level_end/level_end_templates.h"
#include "game/runner/autoplay_skill.h"
#include "game/runner/runner_settings.h"
#include "game/services/field_table.h"
#include "game/services/local_brinekit.h"
#include "game/services/recipes.h"
#include "game/track/hazard_settings.h"
#include "game/track/route_settings.h"
#include "game/track/track_settings.h"
#include "game/ui/main_menu.h"
#include "game/ui/ui_manager.h"
#include "game/ui/upgrades.h"

namespace {

using json = nlohmann::json;

struct Record {
    std::string name;
    std::string file;  // named in messages
    std::string path;  // where the record sits in the messages' field paths ("" at the root)
    json doc;          // a document that reads cleanly
    const game::FieldList& rows;
    std::function<void(const json&)> read;
};

template <class T>
Record Settings(const char* resource) {
    const std::string file = std::string(resource) + ".json";
    return {resource, file, "", engine::Resources::LoadJson(resource), T::Fields(),
            [file](const json& j) { T::FromJson(engine::JsonReader(j, file)); }};
}

template <class T>
Record Remote(const json& served) {
    const std::string file = "settings/remote.json";
    return {T::kTypeName, file, T::kTypeName, served.value(T::kTypeName, json::object()), T::Fields(),
            [file](const json& j) { T::FromJson(j, file); }};
}

std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// A value the row cannot take: a number where text is expected, text everywhere else.
json Mistyped(const game::FieldInfo& row) {
    return row.expects == "a string" || row.expects == "a string or null" ? json(5) : json("x");
}

std::string ErrorOf(const Record& r, const json& doc) {
    try {
        r.read(doc);
    } catch (const engine::DataError& e) {
        return e.what();
    }
    return "(accepted)";
}

// Spoils every row of `rows` (the object at `at` in the record's document), then descends into
// the nested objects the document holds.
void SpoilEach(const Record& r, const game::FieldList& rows, const json::json_pointer& at, const std::string& path) {
    const json& here = r.doc.at(at);
    for (const game::FieldInfo& row : rows.Rows()) {
        const std::string name(row.name);
        json doc = r.doc;
        doc.at(at)[name] = Mistyped(row);
        const std::string expected = r.file + ": " + Join(path, name) + ": expected";
        EXPECT_NE(ErrorOf(r, doc).find(expected), std::string::npos) << r.name << " " << name << ": " << ErrorOf(r, doc);
        if (!row.nested || !here.contains(name)) continue;
        const json& value = here.at(name);
        if (value.is_object()) SpoilEach(r, *row.nested, at / name, Join(path, name));
        if (value.is_array() && !value.empty() && value[0].is_object())
            SpoilEach(r, *row.nested, at / name / 0, Join(path, name) + "[0]");
    }
    json doc = r.doc;
    doc.at(at)["noSuchField"] = 1;
    const std::string expected = r.file + ": " + Join(path, "noSuchField") + ": unknown field";
    EXPECT_NE(ErrorOf(r, doc).find(expected), std::string::npos) << r.name << ": " << ErrorOf(r, doc);
}

}  // namespace

TEST(FieldTables, EveryRecordRefusesAMistypedOrUnknownFieldNamingFileAndField) {
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    const json served = engine::Resources::LoadJson("settings/remote");
    const std::vector<Record> records = {
        Settings<game::GameSettings>("settings/game"),
        Settings<game::ServicesSettings>("settings/services"),
        Settings<game::CohortBundles>("settings/cohorts"),
        Settings<game::TrackSettings>("settings/track"),
        Settings<game::HazardSettings>("settings/hazards"),
        Settings<game::RouteSettings>("settings/routes"),
        Settings<game::RunnerSettings>("settings/runner"),
        Settings<game::CameraSettings>("settings/camera"),
        Settings<game::UiSettings>("settings/ui"),
        Settings<game::MenuSettings>("settings/menu"),
        Settings<game::UpgradesSettings>("settings/upgrades"),
        Settings<game::EndPlatformSettings>("settings/end_platform"),
        Settings<game::BalanceSettings>("settings/balance"),
        Settings<game::SoundSettings>("settings/sounds"),
        Settings<game::ParticleRecipes>("settings/particles"),
        Remote<game::RedZoneConfig>(served),
        Remote<game::FSATMConfig>(served),
        Remote<game::ItemDispenserConfig>(served),
        Remote<game::StorePriceConfig>(served),
        Remote<game::GeneralConfig>(served),
        Remote<game::CookieConfig>(served),
        Remote<game::SurveyConfig>(served),
        Remote<game::PitStopConfig>(served),
        Remote<game::QualityTunerConfig>(served),
        Remote<game::FlightModeConfig>(served),
        Remote<game::MRECInactivityAdsConfig>(served),
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ErrorOf(r, r.doc), "(accepted)") << "the shipped data reads cleanly";
        SpoilEach(r, r.rows, json::json_pointer(), r.path);
    }
}
