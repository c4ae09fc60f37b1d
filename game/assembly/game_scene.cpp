#include "game/assembly/game_scene.h"

#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/ui.h"
#include "game/camera/camera_settings.h"
#include "game/assembly/game_elements.h"
#include "game/config/ab_testing_manager.h"
#include "game/config/remote_config_loader.h"
#include "game/core/element_registry.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/startup_script.h"
#include "game/meta/survey_manager.h"
#include "game/meta/chinese_cookie_manager.h"
#include "game/core/ads_wrapper.h"
#include "game/core/flight_mode_controller.h"
#include "game/core/quality_tuner.h"
#include "game/core/music_player.h"
#include "game/services/sound_manager.h"
#include "game/runner/footsteps.h"
#include "game/services/recipes.h"
#include "game/ui/gradual_unlock_view.h"
#include "game/ui/main_canvas_view.h"
#include "game/ui/main_menu.h"
#include "game/ui/shop_view.h"
#include "game/ui/tap_sounds.h"
#include "game/ui/ui_manager.h"
#include "game/ui/upgrades.h"

namespace game {

namespace {
// The screens on the main canvas with the main menu, the shop and the gradual unlock, the fortune
// cookie's manager, and the upgrade tables the menu sells (none without a readable upgrades file).
// Returns the loading overlay.
engine::GameObject* BuildScreens(engine::Scene& scene) {
    const UiSettings ui = UiSettings::Load();
    MainCanvas canvas = BuildMainCanvas(scene, ui);
    MainMenuView::Build(canvas.root, ui, MenuSettings::Load());
    ShopView::Build(canvas.root, ShopSettings::Load());
    GradualUnlockView::Build(canvas.root, ui);
    ChineseCookieManager::Build(scene, CookieSettings::Load());
    if (std::optional<UpgradesSettings> upgrades = UpgradesSettings::Load()) UpgradesManager::Build(scene, *upgrades);
    return canvas.loadingScreen;
}
ScenePartBuilder& PartBuilder(ScenePart part) {
    static ScenePartBuilder builders[2];
    return builders[static_cast<int>(part)];
}
}  // namespace

void GameScenes::ReplacePart(ScenePart part, ScenePartBuilder builder) { PartBuilder(part) = std::move(builder); }

const GameSettings& GameScenes::Settings() { return GameSettings::Registered(); }

void GameScenes::Register(const GameSettings& settings) {
    GameSettings::SetRegistered(settings);
    SoundSettings::Install();
    RegisterGameElements();
    engine::Scene::RegisterScene(kStartup, BuildStartup);
    engine::Scene::RegisterScene(settings.gameScene, BuildGame);
}

void GameScenes::EnsurePersistentManagers(engine::Scene& scene) {
    if (!ABTestingManager::Instance()) scene.CreateObject("ABTestingManager")->AddComponent<ABTestingManager>();
    if (!RemoteConfigLoader::Instance()) scene.CreateObject("RemoteConfigLoader")->AddComponent<RemoteConfigLoader>();
    if (!QualityTuner::Instance()) scene.CreateObject("QualityTuner")->AddComponent<QualityTuner>();
    if (!FlightModeController::Instance()) FlightModeController::Build(scene);
}

void GameScenes::BuildStartup(engine::Scene& scene) {
    EnsurePersistentManagers(scene);
    const GameSettings& s = Settings();

    engine::GameObject* camera = scene.CreateObject("Startup Camera");
    camera->AddComponent<engine::Camera>()->backgroundColor = {0.1f, 0.12f, 0.2f, 1.f};

    engine::Canvas* canvas = engine::Ui::MakeCanvas("StartupCanvas", 0);
    canvas->scaler.screenMatch = engine::CanvasScaler::ScreenMatch::Expand;
    engine::RectTransform* bar =
        engine::Ui::MakeRect(canvas->transform(), "ProgressBar", engine::Anchors::Center(), {0, -200}, {700, 40});
    engine::Ui::MakeImage(bar->transform(), "Back", engine::Anchors::Stretch(), {0, 0}, {0, 0}, {0.2f, 0.22f, 0.3f, 1.f}, "rounded");
    engine::Image* fill = engine::Ui::MakeImage(bar->transform(), "Fill", engine::Anchors::Stretch(), {0, 0}, {-8, -8},
                                                {0.2f, 0.75f, 0.35f, 1.f}, "rounded");
    fill->type = engine::ImageType::Filled;
    fill->fillAmount = 0;
    bar->gameObject()->SetActive(false);

    engine::GameObject* startup = scene.CreateObject("StartupScript");
    startup->SetActive(false);
    auto* script = startup->AddComponent<StartupScript>();
    script->levelName = s.startupLevelName;
    script->loadAsync = s.startupLoadAsync;
    script->progressBar = bar->gameObject();
    script->progressFill = fill;
    startup->SetActive(true);
}

void GameScenes::BuildGame(engine::Scene& scene) {
    EnsurePersistentManagers(scene);
    const GameSettings& s = Settings();

    // The main camera carries the sun (data/settings/camera.json).
    if (const ScenePartBuilder& build = PartBuilder(ScenePart::Camera)) build(scene);
    else BuildMainCamera(scene, CameraSettings::Load());

    const ScenePartBuilder& screens = PartBuilder(ScenePart::Screens);
    engine::GameObject* overlay = screens ? screens(scene) : BuildScreens(scene);
    engine::GameObject* loading = scene.CreateObject("LoadingCanvasManager");
    loading->AddComponent<LoadingCanvasManager>()->m_loadingScreen = overlay;

    // The start-up order of the game scene's managers: advert pacing, the game manager (its designer
    // settings in place before it wakes, as a designed scene would have them), the phase machine
    // taking its screens, the sound switch. The level is built from the game manager's first frame.
    scene.CreateObject("AdsWrapper")->AddComponent<AdsWrapper>();
    engine::GameObject* gmObject = scene.CreateObject("GameManager");
    gmObject->SetActive(false);
    auto* gm = gmObject->AddComponent<GameManager>();
    s.ApplyTo(*gm);
    gmObject->SetActive(true);
    scene.CreateObject("FSMManager")->AddComponent<FSMManager>();
    engine::GameObject* sound = scene.CreateObject("SoundManager");
    sound->AddComponent<engine::AudioSource>()->playOnAwake = false;
    sound->AddComponent<SoundManager>();
    scene.CreateObject("Music")->AddComponent<MusicPlayer>();
    scene.CreateObject("Footsteps")->AddComponent<Footsteps>();
    sound->AddComponent<TapSounds>();
    // The survey comes last: a link that launched the app finds the game's managers in place.
    SurveyManager::Build(scene, SurveySettings::Load());
}

}  // namespace game
