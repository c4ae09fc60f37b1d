// One document through every settings reader of data/settings: each must read it or refuse it
// with an error naming the file and field.
#include "engine/resources.h"
#include "game/camera/camera_settings.h"
#include "game/config/game_config.h"
#include "game/core/game_settings.h"
#include "game/level_end/level_end_templates.h"
#include "game/runner/autoplay_skill.h"
#include "game/runner/runner_settings.h"
#include "game/services/local_brinekit.h"
#include "game/track/route_settings.h"
#include "game/track/track_settings.h"
#include "game/ui/main_menu.h"
#include "game/ui/ui_manager.h"
#include "game/ui/upgrades.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz::Try;

// Parses the input once as JSON and offers that same document to one settings reader after
// another. Input that is not JSON ends the run early. Each reader has its own Try, so one that
// refuses the document with a std::exception does not keep the later ones from seeing it; the
// settings read are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    nlohmann::json doc;
    if (!fuzz::ParseJson(data, size, doc)) return 0;
    // Most calls share this root reader; GameSettings, ServicesSettings and CohortBundles take the
    // raw document and the file name instead.
    const engine::JsonReader root(doc, "fuzz.json");
    Try([&] { game::GameSettings::FromJson(doc, "fuzz.json"); });
    Try([&] { game::UpgradesSettings::FromJson(root); });
    Try([&] { game::MenuSettings::FromJson(root); });
    Try([&] { game::UiSettings::FromJson(root); });
    Try([&] { game::RunnerSettings::FromJson(root); });
    Try([&] { game::EndPlatformSettings::FromJson(root); });
    Try([&] { game::TrackSettings::FromJson(root); });
    Try([&] { game::RouteSettings::FromJson(root); });
    Try([&] { game::CameraSettings::FromJson(root); });
    Try([&] { game::BalanceSettings::FromJson(root); });
    Try([&] { game::ServicesSettings::FromJson(doc, "fuzz.json"); });
    Try([&] { game::CohortBundles::FromJson(doc, "fuzz.json"); });
    return 0;
}
