// GameManager: building a level from scratch — clear the old one, load the layout, add the
// environment and the cohort's end platform, colour it, create the front runner, hand it to the
// camera and enter the main menu.
#include <algorithm>

#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_format.h"
#include "game/core/level_path.h"
#include "game/core/saved_state.h"
#include "game/core/character.h"

namespace game {

void GameManager::BuildLevel(int level, std::function<void()> onComplete) {
    // Only the development controls can ask for a build while one runs; the newest request wins,
    // so the level on screen is always the one asked for last.
    if (m_buildRoutine.IsRunning()) StopCoroutine(m_buildRoutine);
    m_buildRoutine = StartCoroutine(CreateLevel(level, std::move(onComplete)));
}

engine::GameObject* GameManager::SpawnLevel(int level) {
    // A refused layout is logged and skipped: the next good one in play order is built instead,
    // and an empty track when none loads, so a bad file never stops the game or touches the save.
    engine::GameObject* tmpl = nullptr;
    int count = int(levelNamesRedZone.size());
    for (int i = 0; i < count && !tmpl; ++i) {
        int index = ((level - 1 + i) % count + count) % count;
        const std::string& name = levelNamesRedZone[size_t(index)];
        std::string error;
        tmpl = LevelFormat::LoadLayout(name, &error);
        if (tmpl) m_builtLevelName = name;
        else engine::Log::Error("Level " + name + " refused: " + error);
    }
    if (!tmpl) {
        tmpl = LevelFormat::EmptyTrack();
        m_builtLevelName = "";
    }
    return engine::Instantiate(tmpl, tmpl->transform()->localPosition(), tmpl->transform()->localRotation(), transform());
}

void GameManager::SpawnEnvironment(LevelDefiner& level) {
    engine::GameObject* tmpl = engine::Templates::Get(level.environmentTemplate);
    if (!tmpl) return;
    engine::GameObject* env = engine::Instantiate(tmpl, tmpl->transform()->localPosition(),
                                                  tmpl->transform()->localRotation(), level.transform());
    if (EnvironmentScript* script = env->GetComponent<EnvironmentScript>()) {
        level.building = script->building;
        level.cloud = script->cloud;
        level.water = script->water;
        level.buildings = script->buildings;
        script->FitTo(level.path);
    }
    level.environmentObject = env;
}

void GameManager::SpawnEndPlatform(LevelDefiner& level, bool grave) {
    engine::GameObject* tmpl = engine::Templates::Get(grave ? level.endPlatformAltTemplate : level.endPlatformTemplate);
    if (!tmpl) return;
    engine::GameObject* platform = engine::Instantiate(tmpl, tmpl->transform()->localPosition(),
                                                       glm::quat(1.f, 0.f, 0.f, 0.f), level.transform());
    platform->transform()->SetLocalPosition(level.endPlaformPos);
    platform->transform()->SetLocalEulerAngles(level.endPlaformRot);
    (grave ? level.endPlatformAlt : level.endPlatform1) = platform;
}

float GameManager::DistanceToFinish(glm::vec3 worldPoint) const {
    if (!spawnedLevel) return 0;
    const glm::vec3 end = spawnedLevel->transform()->TransformPoint(spawnedLevel->endPlaformPos);
    const LevelPath* main = spawnedLevel->path.empty() ? nullptr : spawnedLevel->path.front();
    // A level without a path has nothing to measure along: the straight line across the ground.
    if (!main) return glm::length(glm::vec2(end.x - worldPoint.x, end.z - worldPoint.z));
    return std::max(0.f, m_finishDistance - main->ClosestDistance(worldPoint));
}

engine::Routine GameManager::CreateLevel(int level, std::function<void()> onComplete) {
    // Step 1: clear the previous level and its runners.
    engine::TweenManager::Get().KillAll(false);
    m_portalPairIds.clear();
    CameraPort* cam = m_mainCamera.Get();
    if (cam) cam->ChangeParent(nullptr);
    std::vector<engine::Transform*> children = transform()->children();
    for (engine::Transform* child : children) engine::Destroy(child->gameObject());
    runnerStack.clear();
    character = nullptr;
    spawnedLevel = nullptr;
    // The loading overlay hides every build, from the old level's removal to a second after the
    // new one is ready.
    LoadingCanvasManager* loading = LoadingCanvasManager::Instance();
    if (loading) loading->SetLoadingScreenVisibility(true);
    gameStarted = false;
    m_levelCompleted = false;
    currentCoins = 0;
    m_wheelPrize = -1;
    // The old level is destroyed at the end of this frame; the new one is made after that.
    co_await engine::WaitForSeconds(0.1);

    // Step 2: the new level.
    const GameConfig& config = ABTestingManager::currentConfig;
    const bool grave = config.endConfig.useGraveEndPlatform;
    engine::GameObject* levelObject = SpawnLevel(level);
    LevelDefiner* def = levelObject->GetComponent<LevelDefiner>();
    spawnedLevel = def;
    if (def) {
        SpawnEnvironment(*def);
        SpawnEndPlatform(*def, grave);

        const ColorScheme* scheme = &def->colorScheme;
        if (overrideColors) scheme = &currentColorScheme;
        else if (config.levelsConfig.useNewLevels && def->colorSchemeAlt) scheme = &*def->colorSchemeAlt;
        ColorLevel(*def, *scheme, cam);
        m_builtColorScheme = *scheme;

        def->ActivateWheelOfFortune(currentLevel > 2);
        if (!grave)
            if (MultiplierPlatformPort* steps = def->MultiplierPlatform()) steps->RefreshStepsLabels();

        auto setActive = [](engine::GameObject* g, bool on) { if (g) g->SetActive(on); };
        setActive(def->water, !def->useBuilding);
        setActive(def->buildings, def->useBuilding);
        if (def->sideTrackFs) def->sideTrackFs->SetActive(config.levelsConfig.useSideTrackFs);
        if (config.levelsConfig.noEnvironment) {
            setActive(def->water, false);
            setActive(def->buildings, false);
        }
        if (noEnvironment) {
            setActive(def->water, false);
            setActive(def->buildings, false);
            if (def->cloud && def->cloud->transform()->parent() && def->cloud->transform()->parent()->parent())
                def->cloud->transform()->parent()->parent()->gameObject()->SetActive(false);
        }
    }

    Character* runner = FrontRunnerSetUp(RunnerTemplate());
    if (runner) {
        int age = 0;
        if (overrideStartAge) age = engine::TruncToInt(startAge);
        else if (modifiedStartAge >= 0) age = modifiedStartAge;
        else age = def ? def->startAge : 0;
        float factor = 1.f;
        if (CookiePort* cookie = FindPort<CookiePort>()) factor = cookie->StartingAgeModifier();
        runner->ageMonths = engine::TruncToInt(float(age) * factor);

        m_finishDistance = 0;
        if (def && !def->path.empty() && def->path.front())
            m_finishDistance = def->path.front()->ClosestDistance(def->transform()->TransformPoint(def->endPlaformPos));
        const float d = DistanceToFinish(runner->transform()->position());
        totalDistance = d * d;
        if ((cam = m_mainCamera.Get())) cam->OnLevelCreationFinished(runner->transform());
    }
    if (onComplete) onComplete();
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::MAIN_MENU);
    totalCoins = LoadSavedInt(save_keys::kCoins, save_defaults::kCoins, 0, save_ranges::kMaxCoins);
    ++m_buildCount;
    co_await engine::WaitForSeconds(1.0);

    // Step 3.
    if ((loading = LoadingCanvasManager::Instance())) loading->SetLoadingScreenVisibility(false);
}

}  // namespace game
