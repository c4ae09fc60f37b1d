// GameManager: score, coins, unlocks, upgrades, age decreases, end platform, wheel of fortune,
// shop and portal pairs.
#include <algorithm>

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/saved_state.h"
#include "game/runner/character.h"
#include "game/services/sound_manager.h"

namespace game {

void GameManager::AddScore(int amount) {
    currentCoins = engine::SaturatingAdd(currentCoins, amount);
    if (HudPort* hud = m_InGameView.Get()) hud->UpdateProgressBarScore(currentCoins / 10);
}

void GameManager::DoubleScore() {
    // Doubling a small score would feel like nothing, so the cash machine pays at least 20 coins.
    currentCoins = std::max(engine::SaturatingAdd(currentCoins, currentCoins), 200);
    if (HudPort* hud = m_InGameView.Get()) hud->UpdateProgressBarScore(currentCoins / 10);
}

void GameManager::ResetFever() {
    feverCount = 0;
    if (UiManagerPort* ui = uiManager.Get()) ui->SetFeverBarFill(0);
}

void GameManager::ChangeCoins(int amount, GamePhase phase) {
    totalCoins = engine::SaturatingAdd(totalCoins, amount);
    engine::SaveStore::Save<int>(SaveKeys::Coins, totalCoins);
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(phase);
    OnCurrencyChange.Invoke();
}

void GameManager::ChangeCoins(int amount) {
    totalCoins = std::max(0, engine::SaturatingAdd(totalCoins, amount));
    engine::SaveStore::Save<int>(SaveKeys::Coins, totalCoins);
    OnCurrencyChange.Invoke();
}

void GameManager::UnlockItem(int itemID) { engine::SaveStore::Save<bool>(SaveKeys::Item(itemID), true); }

bool GameManager::CheckUnlocked(int itemID) const { return engine::SaveStore::Load<bool>(SaveKeys::Item(itemID), false); }

void GameManager::UpgradeIncremental(UpgradeType upgradeType) {
    auto raise = [](int& level, const char* key) {
        level = std::min(engine::SaturatingAdd(level, 1), SaveRanges::MaxUpgradeLevel);
        engine::SaveStore::Save<int>(key, level);
    };
    switch (upgradeType) {
        case UpgradeType::TIME: raise(Upgrades_TimeLevel, SaveKeys::UpgradeTimeLevel); break;
        case UpgradeType::STAIRS: raise(Upgrades_StairsLevel, SaveKeys::UpgradeStairsLevel); break;
        case UpgradeType::DEATHAGE: raise(Upgrades_DeathAgeLevel, SaveKeys::UpgradeDeathAgeLevel); break;
        case UpgradeType::MULTIPLIER:
            raise(Upgrades_MultiplierLevel, SaveKeys::UpgradeMultiplierLevel);
            if (spawnedLevel) {
                if (ABTestingManager::CurrentConfig.EndConfig.UseGraveEndPlatform) {
                    if (GravePlatformPort* grave = spawnedLevel->GravePlatform()) grave->RefreshMultiplierSections();
                } else if (MultiplierPlatformPort* steps = spawnedLevel->MultiplierPlatform()) {
                    steps->RefreshStepsLabels();
                }
            }
            break;
        default:
            break;
    }
}

void GameManager::SpawnParticles(engine::GameObject* effect, float height) {
    if (!effect || !character) return;
    engine::Transform* pivot = character->rotateY ? character->rotateY.Get() : character->transform();
    glm::vec3 p = pivot->position();
    engine::Instantiate(effect, glm::vec3(p.x, height, p.z), effect->transform()->rotation());
}

void GameManager::PlayClip(const engine::AudioClipPtr& clip, float volume, float pitch) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySoundOneShot(clip, false, volume, pitch);
}

void GameManager::DecreaseAge(int months) {
    SpawnParticles(healParticles, 2.f);
    if (!character) return;
    character->ageMonths = std::clamp(character->ageMonths - months, 0, 899);
    modifiedStartAge = character->ageMonths;
}

void GameManager::DecreaseAgeRV() {
    SpawnParticles(healParticles, 2.f);
    if (!character) return;
    int target = std::clamp(character->ageMonths - 400, 0, 899);
    engine::Ref<Character> runner(character);
    engine::DOTo([runner] { return runner ? runner->ageMonths : 0; },
                 [runner](int v) { if (runner) runner->ageMonths = v; }, target, 1.f)
        .SetEase(engine::Ease::Linear)
        .SetLink(character->AliveFlag());
    modifiedStartAge = target;
}

void GameManager::SetEndStepIndex(int stepIndex) {
    if (UiManagerPort* ui = uiManager.Get()) ui->SetFeverBarVisibility(false);
    if (spawnedLevel) spawnedLevel->SetEndPlatformStep(stepIndex);
    PlayClip(sound_confettiflag, 0.25f, 1.f);
}

void GameManager::OpenHeavenGates() {
    PlayClip(sound_heavengate, 0.6f, 1.f);
    if (spawnedLevel) spawnedLevel->OpenHeavenGates();
}

void GameManager::SwitchToSitCam() {
    if (CameraPort* cam = m_MainCamera.Get()) cam->SetModeSit();
}

void GameManager::SetProgressBarVisibilty(bool visible) {
    if (HudPort* hud = m_InGameView.Get()) hud->SetProgressBarVisibilty(visible);
}

void GameManager::MoveToWheelCam() {
    engine::Ref<GameManager> self(this);
    auto arrived = [self] {
        if (GameManager* gm = self.Get()) gm->ActivateTapToSpin();
    };
    if (CameraPort* cam = m_MainCamera.Get()) cam->SetModeWheelOfFortune(arrived);
    else arrived();
}

void GameManager::ActivateTapToSpin() {
    if (HudPort* hud = m_InGameView.Get()) hud->ShowWheelOfFortune(true);
    if (m_WheelSubscription) WheelOfFortuneEvents::OnFinished.RemoveListener(m_WheelSubscription);
    m_WheelSubscription = WheelOfFortuneEvents::OnFinished.AddListener(this, &GameManager::OnWheelOfFortuneFinished);
}

void GameManager::OnWheelOfFortuneFinished(int _Index) { StartCoroutine(WheelRoutine(_Index)); }

std::vector<Character*> GameManager::LiveRunners() const {
    std::vector<Character*> out;
    for (Character* c : runnerStack)
        if (c && c->IsAlive()) out.push_back(c);
    return out;
}

engine::Routine GameManager::WheelRoutine(int index) {
    WheelOfFortuneEvents::OnFinished.RemoveListener(m_WheelSubscription);
    m_WheelSubscription = 0;
    if (CameraPort* cam = m_MainCamera.Get()) cam->OnWheelOfFortune();
    co_await engine::WaitForSeconds(0.5);
    m_WheelPrize = index;
    // Age prizes: months added (negative = younger), the effect and its height.
    auto agePrize = [this](int months, engine::GameObject* effect, float height) {
        SpawnParticles(effect, height);
        for (Character* c : LiveRunners()) c->WOFTweenAge(std::clamp(c->ageMonths + months, 0, c->m_MaxAge - 1), 1.f);
    };
    switch (index) {
        case 0: AddScore(200); break;
        case 1: agePrize(-30, healParticles, 3.f); co_await engine::WaitForSeconds(1.0); break;
        case 2: agePrize(60, ageParticles, 2.5f); co_await engine::WaitForSeconds(1.0); break;
        case 3: agePrize(-150, healParticles, 3.f); co_await engine::WaitForSeconds(1.0); break;
        default: break;
    }
    co_await engine::WaitForSeconds(0.25);
    if (CameraPort* cam = m_MainCamera.Get()) cam->SetModeRun();
    co_await engine::WaitForSeconds(0.1);
    if (spawnedLevel) spawnedLevel->ActivateWheelOfFortune(false);
    for (Character* c : LiveRunners()) {
        c->SetAnimState(AnimState::Run);
        c->locked = false;
        c->speedForward = c->speedOG;
        c->heldAtWheel = false;
    }
    if (HudPort* hud = m_InGameView.Get()) hud->ShowWheelOfFortune(false);
}

void GameManager::SetShopCam(const engine::Color& bgColor) {
    if (CameraPort* cam = m_MainCamera.Get()) {
        cam->SetModeShop();
        cam->ChangeBackgroundColor(bgColor);
    }
}

void GameManager::CloseShop() {
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::MAIN_MENU);
    BuildLevel(currentLevelActual);
}

bool GameManager::CheckPortalPairID(int pairID) {
    if (std::find(m_PortalPairIDs.begin(), m_PortalPairIDs.end(), pairID) != m_PortalPairIDs.end()) return false;
    m_PortalPairIDs.push_back(pairID);
    return true;
}

}  // namespace game
