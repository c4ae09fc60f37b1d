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
#include "game/services/recipes.h"
#include "game/track/route_settings.h"
#include "game/track/track_settings.h"
#include "game/ui/main_menu.h"
#include "game/ui/ui_manager.h"
#include "game/ui/upgrades.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Each reader must read the document or refuse it at a place in it.
template <class... Settings>
void ReadWithEach(const engine::JsonReader& root) {
    (fuzz::TryPlaced([&] { Settings::FromJson(root); }), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::optional<engine::JsonReader> doc = fuzz::ReadText(data, size);
    if (!doc) return 0;
    ReadWithEach<game::GameSettings, game::UpgradesSettings, game::MenuSettings, game::UiSettings, game::RunnerSettings,
                 game::EndPlatformSettings, game::TrackSettings, game::RouteSettings, game::CameraSettings,
                 game::BalanceSettings, game::ServicesSettings, game::CohortBundles, game::SoundSettings,
                 game::ParticleRecipes>(*doc);
    return 0;
}
