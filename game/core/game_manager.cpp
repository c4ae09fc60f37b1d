// GameManager: creation, start, the run from play to success or failure, and revive.
#include "game/core/game_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/fsm_manager.h"
#include "game/core/level_path.h"
#include "game/core/saved_state.h"
#include "game/runner/character.h"
#include "game/services/ads_wrapper.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/level_source.h"
#include "game/services/localization.h"
#include "game/services/vibration_manager.h"

namespace game {

const char* UpgradeTypeName(UpgradeType t) {
    switch (t) {
        case UpgradeType::TIME: return "TIME";
        case UpgradeType::MULTIPLIER: return "MULTIPLIER";
        case UpgradeType::STAIRS: return "STAIRS";
        case UpgradeType::DEATHAGE: return "DEATHAGE";
    }
    return "";
}

int GameManager::WrapLevel(int level, int levelCount) {
    if (levelCount <= 0 || level <= levelCount) return level;
    int wrapped = level % levelCount;
    return wrapped == 0 ? levelCount : wrapped;
}

void GameManager::ApplyLevelChoice() {
    if (overrideLevel) currentLevel = gameLevel;
    currentLevelActual = WrapLevel(currentLevel, levelCount);
}

int GameManager::PublisherScore(float multiplier) {
    // The table is in tenths, as the end steps are: a float a hair off its tenth (1.5999999 for
    // 1.6) is that tenth, anything between tenths scores nothing.
    const double tenths = double(multiplier) * 10.0;
    const int t = engine::RoundToInt(tenths);
    if (std::abs(tenths - double(t)) > 1e-3) return 0;
    switch (t) {
        case 10: return 1;
        case 12: return 2;
        case 14: return 3;
        case 16: return 4;
        case 18: return 5;
        case 20: return 6;
        case 30: return 7;
        default: return 0;
    }
}

void GameManager::Awake() {
    SingletonMB::Awake();
    engine::QualitySettings::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(60);
    VibrationManager::Initialize();
    Brinekit::ShowGDPRBanner();
    if (!debugMode) Brinekit::ShowBanner();
    // Bound to the manager: one torn down without its destroy hook (a scene dropped whole) leaves
    // no dangling listener on the static event.
    m_GenderSubscription = GenderButtonEvents::OnGenderChanged.AddListener(this, &GameManager::SwitchGender);
    // The services wrappers report the level the player sees.
    CurrentLevel::SetSource([] {
        GameManager* gm = GameManager::Instance();
        return gm ? gm->currentLevel : 1;
    });
}

void GameManager::Start() {
    engine::SaveStore::DeleteKey(SaveKeys::Gender);
    currentLevel = engine::SaveStore::Load<int>(SaveKeys::Level, SaveDefaults::Level);
    UnlockItem(0);
    Upgrades_TimeLevel = engine::SaveStore::Load<int>(SaveKeys::UpgradeTimeLevel, SaveDefaults::UpgradeLevel);
    Upgrades_MultiplierLevel = engine::SaveStore::Load<int>(SaveKeys::UpgradeMultiplierLevel, SaveDefaults::UpgradeLevel);
    Upgrades_StairsLevel = engine::SaveStore::Load<int>(SaveKeys::UpgradeStairsLevel, SaveDefaults::UpgradeLevel);
    Upgrades_DeathAgeLevel = engine::SaveStore::Load<int>(SaveKeys::UpgradeDeathAgeLevel, SaveDefaults::UpgradeLevel);
    m_SelectedCharacterID = engine::SaveStore::Load<int>(SaveKeys::SelectedCharacterID, SaveDefaults::SelectedCharacterID);
    levelCount = int(levelNamesRedZone.size());
    ApplyLevelChoice();
    totalCoins = engine::SaveStore::Load<int>(SaveKeys::Coins, SaveDefaults::Coins);
    if (debugMode) {
        totalCoins = 10000;
        engine::SaveStore::Save<int>(SaveKeys::Coins, 10000);
    }
    m_ProgressLoaded = true;
    engine::TweenManager::Get().SetCapacity(500, 50);
    runnerStack.clear();
    if (CameraPort* cam = m_MainCamera.Get()) cam->OnLevelCreation();
    m_PortalPairIDs.clear();
    modifiedStartAge = -1;
    BuildLevel(currentLevelActual);
}

void GameManager::Update() {
    if (!gameStarted || !character || !spawnedLevel) return;
    // Squared distances on both sides: the bar is deliberately not linear in distance.
    const float d = DistanceToFinish(character->transform()->position());
    float fill = 1.f - d * d / totalDistance;
    if (HudPort* hud = m_InGameView.Get()) hud->UpdateProgressBarFill(fill);
}

void GameManager::OnDestroy() {
    SingletonMB::OnDestroy();
    GenderButtonEvents::OnGenderChanged.RemoveListener(m_GenderSubscription);
    if (m_WheelSubscription) WheelOfFortuneEvents::OnFinished.RemoveListener(m_WheelSubscription);
    CurrentLevel::SetSource(nullptr);
}

void GameManager::StartGame() {
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::GAME);
    gameStarted = true;
    if (CameraPort* cam = m_MainCamera.Get()) cam->SetModeRun();
    currentMultiplier = 0;
    feverCount = 0;
    modifiedStartAge = -1;
    HudPort* hud = m_InGameView.Get();
    if (hud) {
        hud->UpdateProgressBarScore(currentCoins / 10);
        hud->UpdateProgressBarLevel(currentLevel);
        if (hideUI) {
            hud->SetProgressBarVisibilty(false);
        } else {
            hud->SetProgressBarVisibilty(true);
            hud->SetProgressBarActiveState(true);
        }
    }
    if (character) character->StartRunning();
    if (UiManagerPort* ui = uiManager.Get()) ui->SetCollectableText(std::to_string(totalCoins));
    Brinekit::OnGameStarted(FiveDigitLevel(currentLevel));
    if (debugMode)
        if (UiManagerPort* ui = uiManager.Get()) ui->SetDebugMenuVisibilty(false);
    if (currentLevel == 1 && hud) {
        const engine::Color32 yellow{255, 235, 4, 255};
        hud->ShowMessage(Localization::instance().GetTranslation("Generic.GoalStayYoung"), 2.5f, engine::Pack(yellow), 40.f);
    }
    if (CookiePort* cookie = FindPort<CookiePort>(); cookie && cookie->StartWithBaby()) AddBaby(12);
    GameFinishEventWon = false;
    GameFinishEventMultiplierRV = 0;
    AnalyticsWrapper::SendGameStart(m_SelectedCharacterID, totalCoins, Upgrades_TimeLevel, Upgrades_MultiplierLevel,
                                    Upgrades_StairsLevel, Upgrades_DeathAgeLevel);
}

void GameManager::ClearReviveData() {
    m_ReviveDistance = 0;
    m_ReviveAge = 0;
    m_RevivePath = 0;
    m_ReviveCoins = 0;
}

void GameManager::OnLevelComplete(float _Delay) {
    gameStarted = false;
    ClearReviveData();
    engine::Ref<GameManager> self(this);
    auto then = [self, _Delay] {
        if (GameManager* gm = self.Get()) gm->LevelComplete(_Delay);
    };
    if (AdsWrapper* ads = AdsWrapper::Instance()) ads->OnLevelComplete(then);
    else then();
}

void GameManager::LevelComplete(float delay) {
    ResetFever();
    Brinekit::OnGameFinished(true, float(PublisherScore(currentMultiplier)), FiveDigitLevel(currentLevel));
    // A hand-edited save can hold the largest int; the counter stops there rather than wrap.
    if (currentLevel < std::numeric_limits<int>::max()) currentLevel += 1;
    ApplyLevelChoice();
    engine::SaveStore::Save<int>(SaveKeys::Level, currentLevel);
    totalCoins = engine::SaveStore::Load<int>(SaveKeys::Coins, SaveDefaults::Coins);
    float factor = 1.f;
    if (CookiePort* cookie = FindPort<CookiePort>()) factor = cookie->BonusCoinModification();
    // Float arithmetic on purpose: the factor is a float and the product is truncated as a float.
    currentCoins = engine::TruncToInt(float(currentCoins) * factor);
    if (UiManagerPort* ui = uiManager.Get()) ui->ShowLevelComplete(delay, currentMultiplier, totalCoins, currentCoins / 10);
    GameFinishEventWon = true;
}

void GameManager::LevelFail(float delay, int ageAtDeath, const std::string& deathReason) {
    Brinekit::OnGameFinished(false, 0.f, FiveDigitLevel(currentLevel));
    gameStarted = false;
    ResetFever();
    if (UiManagerPort* ui = uiManager.Get()) ui->ShowLevelFail(delay);
    DeathCause cause = deathReason == "car"    ? DeathCause::Car
                       : deathReason == "fall" ? DeathCause::Fall
                                               : DeathCause::KilledByObstacle;
    AnalyticsWrapper::SendGameFinish(m_SelectedCharacterID, totalCoins, currentMultiplier, GameFinishEventMultiplierRV,
                                     ageAtDeath, cause);
}

void GameManager::Reset() {
    engine::TweenManager::Get().KillAll(false);
    if (UiManagerPort* ui = uiManager.Get()) {
        ui->AbortCount();
        ui->DeactivatePanel();
    }
    ApplyLevelChoice();
}

void GameManager::ContinueGame() {
    ClearReviveData();
    Reset();
    BuildLevel(currentLevelActual);
    if (GameFinishEventWon)
        AnalyticsWrapper::SendGameFinish(m_SelectedCharacterID, totalCoins, currentMultiplier, GameFinishEventMultiplierRV,
                                         999, DeathCause::Success);
}

void GameManager::NotifyCheckpoint(float _Distance, int _Age, int _Coins) {
    m_ReviveDistance = _Distance;
    m_ReviveAge = std::clamp(_Age, 0, 750);
    m_ReviveCoins = _Coins;
    m_RevivePathCheckpoint = m_RevivePath;
}

void GameManager::OnRevive() {
    float distance = m_ReviveDistance;
    int age = m_ReviveAge;
    int coins = m_ReviveCoins;
    Reset();
    engine::Ref<GameManager> self(this);
    BuildLevel(currentLevelActual, [self, distance, age, coins] {
        GameManager* gm = self.Get();
        if (!gm || !gm->character) return;
        LevelPath* path = nullptr;
        if (gm->spawnedLevel && gm->m_RevivePathCheckpoint >= 0 &&
            size_t(gm->m_RevivePathCheckpoint) < gm->spawnedLevel->path.size())
            path = gm->spawnedLevel->path[size_t(gm->m_RevivePathCheckpoint)];
        gm->character->SetPathPosition(distance, path);
        gm->character->ageMonths = age;
        gm->currentCoins = coins;
        engine::DelayedCall(0.2f, [] {
            if (MainMenuPort* menu = FindPort<MainMenuPort>()) menu->HideButtonsOnRevive();
        });
    });
}

void GameManager::SetCohort(int cohort) {
    const char* name = cohort == 1   ? "RVIncremental"
                       : cohort == 2 ? "LifeChoices"
                       : cohort == 3 ? "CharacterShop"
                       : cohort == 4 ? "ControlV1.1"
                                     : "";
    Brinekit::SetPlayerCohort(name);
}

void GameManager::VibrateMainfest() { engine::Handheld::Vibrate(); }

}  // namespace game
