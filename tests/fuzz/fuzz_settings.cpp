// One document through every settings reader of data/settings: each must read it or refuse it
// with an error naming the file, the line and column, and the field.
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

using fuzz::TryPlaced;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::optional<engine::JsonReader> doc = fuzz::ReadText(data, size);
    if (!doc) return 0;
    const engine::JsonReader& root = *doc;
    TryPlaced([&] { game::GameSettings::FromJson(root); });
    TryPlaced([&] { game::UpgradesSettings::FromJson(root); });
    TryPlaced([&] { game::MenuSettings::FromJson(root); });
    TryPlaced([&] { game::UiSettings::FromJson(root); });
    TryPlaced([&] { game::RunnerSettings::FromJson(root); });
    TryPlaced([&] { game::EndPlatformSettings::FromJson(root); });
    TryPlaced([&] { game::TrackSettings::FromJson(root); });
    TryPlaced([&] { game::RouteSettings::FromJson(root); });
    TryPlaced([&] { game::CameraSettings::FromJson(root); });
    TryPlaced([&] { game::BalanceSettings::FromJson(root); });
    TryPlaced([&] { game::ServicesSettings::FromJson(root); });
    TryPlaced([&] { game::CohortBundles::FromJson(root); });
    return 0;
}
