#pragma once
// The two scenes of the game and the order their objects come to life in:
//   "Startup" — the managers that survive scene loads (cohort, remote records, quality tuner,
//               offline gate), then the StartupScript that loads the game scene;
//   the game scene (its name from data/settings/game.json) — camera and light, the screens and
//               the loading overlay, then the managers in start-up order: the advert wrapper, the
//               game manager with its designer settings, the phase machine (after the screens it
//               takes) and the sound manager. On its first frame the game manager loads the save
//               and builds the level.
#include <functional>
#include <string>

#include "engine/scene.h"
#include "game/core/game_settings.h"

namespace game {

// Parts of the game scene a subsystem can build in place of the defaults: the camera rig (by
// default the main camera with its sun), and the screens with the UI root (whose builder returns
// the loading overlay object).
enum class ScenePart { Camera, Screens };
using ScenePartBuilder = std::function<engine::GameObject*(engine::Scene&)>;

class GameScenes {
public:
    static constexpr const char* kStartup = "Startup";

    // The real screens register here (before the game scene is built); until then the stand-ins
    // are built. Null puts the default back.
    static void ReplacePart(ScenePart part, ScenePartBuilder builder);

    // Registers the starter elements and both scene builders with the engine.
    static void Register(const GameSettings& settings);
    static const GameSettings& Settings();

    static void BuildStartup(engine::Scene& scene);
    static void BuildGame(engine::Scene& scene);
    // Creates the surviving managers if no earlier scene made them (a game scene loaded directly).
    static void EnsurePersistentManagers(engine::Scene& scene);
};

}  // namespace game
