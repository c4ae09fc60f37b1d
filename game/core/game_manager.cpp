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
#include "game/core/character.h"
#include "game/core/ads_wrapper.h"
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
    // Reached only by a value cast from outside the enumeration.
    return "";
}

// Levels up to the count map to themselves, and higher ones repeat from 1. A multiple of the count
// must give the count, since layouts are numbered from 1: with 10 layouts, 11 gives 1 and 20 gives
// 10, not 0. With no layouts the number passes through unchanged.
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
    // Worked through: 1.6f becomes about 16.0000002, rounds to 16 and is well within 0.001 of it,
    // so it scores 4. 1.65 becomes about 16.5, half a step from the nearest whole number, and
    // scores 0.
    const int t = engine::RoundToInt(tenths);
    if (std::abs(tenths - double(t)) > 1e-3) return 0;
    // A clean tenth without an entry also scores nothing, such as 1.9, which arrives here as 19.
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
    m_genderSubscription = GenderButtonEvents::onGenderChanged.AddListener(this, &GameManager::SwitchGender);
    // The services wrappers report the level the player sees.
    CurrentLevel::SetSource([] {
        GameManager* gm = GameManager::Instance();
        return gm ? gm->currentLevel : 1;
    });
}

void GameManager::Start() {
    LoadProgress();
    engine::TweenManager::Get().SetCapacity(500, 50);
    runnerStack.clear();
    if (CameraPort* cam = m_mainCamera.Get()) cam->OnLevelCreation();
    m_portalPairIds.clear();
    modifiedStartAge = -1;
    BuildLevel(currentLevelActual);
}

// The saved progress, each number read through its range.
void GameManager::LoadProgress() {
    engine::SaveStore::DeleteKey(save_keys::kGender);
    currentLevel = LoadSavedInt(save_keys::kLevel, save_defaults::kLevel, 1, save_ranges::kMaxLevel);
    UnlockItem(0);
    namespace R = save_ranges;
    upgradesTimeLevel = LoadSavedInt(save_keys::kUpgradeTimeLevel, save_defaults::kUpgradeLevel, 0, R::kMaxUpgradeLevel);
    upgradesMultiplierLevel = LoadSavedInt(save_keys::kUpgradeMultiplierLevel, save_defaults::kUpgradeLevel, 0, R::kMaxUpgradeLevel);
    upgradesStairsLevel = LoadSavedInt(save_keys::kUpgradeStairsLevel, save_defaults::kUpgradeLevel, 0, R::kMaxUpgradeLevel);
    upgradesDeathAgeLevel = LoadSavedInt(save_keys::kUpgradeDeathAgeLevel, save_defaults::kUpgradeLevel, 0, R::kMaxUpgradeLevel);
    m_selectedCharacterId = engine::SaveStore::Load<int>(save_keys::kSelectedCharacterId, save_defaults::kSelectedCharacterId);
    if (m_selectedCharacterId < 0 || size_t(m_selectedCharacterId) >= characterTemplates.size()) {
        // A newer version's character, or a hand-edited id: the run needs a runner. The saved id
        // stays, for the version that knows it.
        engine::Log::Warning("Save key \"SelectedCharacterID\" names character " + std::to_string(m_selectedCharacterId) +
                             ", which this game does not have; playing character " +
                             std::to_string(save_defaults::kSelectedCharacterId));
        m_selectedCharacterId = save_defaults::kSelectedCharacterId;
    }
    levelCount = int(levelNamesRedZone.size());
    ApplyLevelChoice();
    totalCoins = LoadSavedInt(save_keys::kCoins, save_defaults::kCoins, 0, R::kMaxCoins);
    if (debugMode) {
        totalCoins = 10000;
        engine::SaveStore::Save<int>(save_keys::kCoins, 10000);
    }
    PayRewardLeftPending();
    m_progressLoaded = true;
}

void GameManager::PayRewardLeftPending() {
    const int pending = LoadSavedInt(save_keys::kPendingReward, 0, 0, save_ranges::kMaxCoins);
    if (pending <= 0) return;
    const int level = LoadSavedInt(save_keys::kPendingRewardLevel, 0, 0, save_ranges::kMaxLevel);
    {
        engine::SaveBatch paid("restart reward");
        totalCoins = engine::SaturatingAdd(totalCoins, pending);
        engine::SaveStore::Save<int>(save_keys::kCoins, totalCoins);
        engine::SaveStore::DeleteKey(save_keys::kPendingReward);
        engine::SaveStore::DeleteKey(save_keys::kPendingRewardLevel);
    }
    m_rewardPaidAtStart = {pending, level};
    engine::Log::Info("Paid the " + std::to_string(pending) + " coins of level " + std::to_string(level) +
                      " that the last session won and did not pay out");
}

void GameManager::Update() {
    if (!gameStarted || !character || !spawnedLevel) return;
    // Squared distances on both sides: the bar is deliberately not linear in distance.
    const float d = DistanceToFinish(character->transform()->position());
    float fill = 1.f - d * d / totalDistance;
    if (HudPort* hud = m_inGameView.Get()) hud->UpdateProgressBarFill(fill);
}

void GameManager::OnDestroy() {
    SingletonMB::OnDestroy();
    GenderButtonEvents::onGenderChanged.RemoveListener(m_genderSubscription);
    if (m_wheelSubscription) WheelOfFortuneEvents::onFinished.RemoveListener(m_wheelSubscription);
    CurrentLevel::SetSource(nullptr);
}

void GameManager::StartGame() {
    m_levelCompleted = false;
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::GAME);
    gameStarted = true;
    if (CameraPort* cam = m_mainCamera.Get()) cam->SetModeRun();
    currentMultiplier = 0;
    feverCount = 0;
    modifiedStartAge = -1;
    HudPort* hud = m_inGameView.Get();
    if (hud) {
        hud->UpdateProgressBarScore(currentCoins / 10);
        hud->UpdateProgressBarLevel(currentLevel);
        if (hideUi) {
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
    gameFinishEventWon = false;
    gameFinishEventMultiplierRv = 0;
    AnalyticsWrapper::SendGameStart(m_selectedCharacterId, totalCoins, upgradesTimeLevel, upgradesMultiplierLevel,
                                    upgradesStairsLevel, upgradesDeathAgeLevel);
}

void GameManager::ClearReviveData() {
    m_reviveDistance = 0;
    m_reviveAge = 0;
    m_revivePath = 0;
    m_reviveCoins = 0;
}

void GameManager::OnLevelComplete(float delay) {
    // One success per run: a lone runner that dies of age on the staircase and then reaches the
    // finish would otherwise win the level twice (a level skipped, its coins counted twice).
    if (m_levelCompleted) return;
    m_levelCompleted = true;
    gameStarted = false;
    ClearReviveData();
    engine::Ref<GameManager> self(this);
    auto then = [self, delay] {
        if (GameManager* gm = self.Get()) gm->LevelComplete(delay);
    };
    if (AdsWrapper* ads = AdsWrapper::Instance()) ads->OnLevelComplete(then);
    else then();
}

void GameManager::LevelComplete(float delay) {
    ResetFever();
    Brinekit::OnGameFinished(true, float(PublisherScore(currentMultiplier)), FiveDigitLevel(currentLevel));
    m_wonLevel = currentLevel;
    // A hand-edited save can hold the largest level; the counter stops there rather than wrap.
    currentLevel = std::min(engine::SaturatingAdd(currentLevel, 1), save_ranges::kMaxLevel);
    ApplyLevelChoice();
    float factor = 1.f;
    if (CookiePort* cookie = FindPort<CookiePort>()) factor = cookie->BonusCoinModification();
    // Float arithmetic on purpose: the factor is a float and the product is truncated as a float.
    currentCoins = engine::TruncToInt(float(currentCoins) * factor);
    {
        // The new level and the coins it pays whatever the screens offer land together, so a
        // game closed on the success screens keeps both (the next start pays them).
        engine::SaveBatch win("win " + std::to_string(m_wonLevel));
        engine::SaveStore::Save<int>(save_keys::kLevel, currentLevel);
        totalCoins = LoadSavedInt(save_keys::kCoins, save_defaults::kCoins, 0, save_ranges::kMaxCoins);
        // A reward still owed (its screens were left some other way) is paid now, not replaced.
        if (const int owed = LoadSavedInt(save_keys::kPendingReward, 0, 0, save_ranges::kMaxCoins); owed > 0) {
            totalCoins = engine::SaturatingAdd(totalCoins, owed);
            engine::SaveStore::Save<int>(save_keys::kCoins, totalCoins);
        }
        m_pendingReward = std::max(0, engine::TruncToInt(float(currentCoins / 10) * currentMultiplier));
        if (m_pendingReward > 0) {
            engine::SaveStore::Save<int>(save_keys::kPendingReward, m_pendingReward);
            engine::SaveStore::Save<int>(save_keys::kPendingRewardLevel, m_wonLevel);
        } else {
            engine::SaveStore::DeleteKey(save_keys::kPendingReward);
            engine::SaveStore::DeleteKey(save_keys::kPendingRewardLevel);
        }
    }
    if (UiManagerPort* ui = uiManager.Get()) ui->ShowLevelComplete(delay, currentMultiplier, totalCoins, currentCoins / 10);
    gameFinishEventWon = true;
}

int GameManager::SettleReward(int coins) {
    engine::SaveBatch reward("reward " + std::to_string(m_wonLevel));
    // Onto the saved balance as it is now: coins paid meanwhile (a survey link) stay paid.
    totalCoins = engine::SaturatingAdd(LoadSavedInt(save_keys::kCoins, save_defaults::kCoins, 0, save_ranges::kMaxCoins),
                                       std::max(0, coins));
    engine::SaveStore::Save<int>(save_keys::kCoins, totalCoins);
    engine::SaveStore::DeleteKey(save_keys::kPendingReward);
    engine::SaveStore::DeleteKey(save_keys::kPendingRewardLevel);
    m_pendingReward = 0;
    return totalCoins;
}

void GameManager::LevelFail(float delay, int ageAtDeath, const std::string& deathReason) {
    Brinekit::OnGameFinished(false, 0.f, FiveDigitLevel(currentLevel));
    gameStarted = false;
    ResetFever();
    if (UiManagerPort* ui = uiManager.Get()) ui->ShowLevelFail(delay);
    DeathCause cause = deathReason == "car"    ? DeathCause::Car
                       : deathReason == "fall" ? DeathCause::Fall
                                               : DeathCause::KilledByObstacle;
    AnalyticsWrapper::SendGameFinish(m_selectedCharacterId, totalCoins, currentMultiplier, gameFinishEventMultiplierRv,
                                     ageAtDeath, cause);
}

// Shared first step of ContinueGame and OnRevive before they rebuild. The level is worked out
// again here, so an override switched on since the last build takes effect.
void GameManager::Reset() {
    engine::TweenManager::Get().KillAll(false);
    if (UiManagerPort* ui = uiManager.Get()) {
        ui->AbortCount();
        ui->DeactivatePanel();
    }
    ApplyLevelChoice();
}

void GameManager::ContinueGame() {
    // Screens left before they paid (a rebuild from the development panel) still pay the base.
    if (m_pendingReward > 0) SettleReward(m_pendingReward);
    ClearReviveData();
    Reset();
    BuildLevel(currentLevelActual);
    if (gameFinishEventWon)
        AnalyticsWrapper::SendGameFinish(m_selectedCharacterId, totalCoins, currentMultiplier, gameFinishEventMultiplierRv,
                                         999, DeathCause::Success);
}

void GameManager::NotifyCheckpoint(float distance, int age, int coins) {
    m_reviveDistance = distance;
    m_reviveAge = std::clamp(age, 0, 750);
    m_reviveCoins = coins;
    m_revivePathCheckpoint = m_revivePath;
}

void GameManager::OnRevive() {
    float distance = m_reviveDistance;
    int age = m_reviveAge;
    int coins = m_reviveCoins;
    Reset();
    engine::Ref<GameManager> self(this);
    BuildLevel(currentLevelActual, [self, distance, age, coins] {
        GameManager* gm = self.Get();
        if (!gm || !gm->character) return;
        LevelPath* path = nullptr;
        if (gm->spawnedLevel && gm->m_revivePathCheckpoint >= 0 &&
            size_t(gm->m_revivePathCheckpoint) < gm->spawnedLevel->path.size())
            path = gm->spawnedLevel->path[size_t(gm->m_revivePathCheckpoint)];
        gm->character->SetPathPosition(distance, path);
        gm->character->ageMonths = age;
        gm->currentCoins = coins;
        engine::DelayedCall(0.2f, [] {
            if (MainMenuPort* menu = FindPort<MainMenuPort>()) menu->HideButtonsOnRevive();
        });
    });
}

void GameManager::RebuildAfterEdit() {
    if (gameStarted && CanRevive()) {
        OnRevive();
        return;
    }
    // Success screens left before they paid still pay the base, as when the player goes on.
    if (m_pendingReward > 0) SettleReward(m_pendingReward);
    ClearReviveData();
    Reset();
    BuildLevel(currentLevelActual);
}

// A number outside 1 to 4 is not skipped: the cohort is then set to an empty name.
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
