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
#include "game/core/character.h"
#include "game/services/sound_manager.h"

namespace game {

// Amounts are in tenths of a coin, while the HUD gets whole coins by integer division: 257 shows
// as 25. The addition stops at the integer limit instead of wrapping round.
void GameManager::AddScore(int amount) {
    currentCoins = engine::SaturatingAdd(currentCoins, amount);
    if (HudPort* hud = m_inGameView.Get()) hud->UpdateProgressBarScore(currentCoins / 10);
}

// In tenths: 150 (15 coins) becomes 300, while 70 would become 140 and is lifted to 200.
void GameManager::DoubleScore() {
    // Doubling a small score would feel like nothing, so the cash machine pays at least 20 coins.
    currentCoins = std::max(engine::SaturatingAdd(currentCoins, currentCoins), 200);
    if (HudPort* hud = m_inGameView.Get()) hud->UpdateProgressBarScore(currentCoins / 10);
}

void GameManager::ResetFever() {
    feverCount = 0;
    if (UiManagerPort* ui = uiManager.Get()) ui->SetFeverBarFill(0);
}

// The new balance is in totalCoins and in the save before the phase changes, so whatever reads it
// during the switch sees the new value. Currency listeners are told last.
void GameManager::ChangeCoins(int amount, GamePhase phase) {
    totalCoins = engine::SaturatingAdd(totalCoins, amount);
    engine::SaveStore::Save<int>(save_keys::kCoins, totalCoins);
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(phase);
    onCurrencyChange.Invoke();
}

void GameManager::ChangeCoins(int amount) {
    // The floor is applied before saving, so a charge above the balance is stored as 0: 50 with an
    // amount of -80 gives 0, not -30.
    totalCoins = std::max(0, engine::SaturatingAdd(totalCoins, amount));
    engine::SaveStore::Save<int>(save_keys::kCoins, totalCoins);
    onCurrencyChange.Invoke();
}

void GameManager::UnlockItem(int itemId) { engine::SaveStore::Save<bool>(save_keys::Item(itemId), true); }

// The save store is the only record of an unlock, with one key per item; an item never saved reads
// as locked.
bool GameManager::CheckUnlocked(int itemId) const { return engine::SaveStore::Load<bool>(save_keys::Item(itemId), false); }

void GameManager::UpgradeIncremental(UpgradeType upgradeType) {
    // Takes the level field by reference so that memory and save change together. At
    // kMaxUpgradeLevel the value stays put and is simply saved again.
    auto raise = [](int& level, const char* key) {
        level = std::min(engine::SaturatingAdd(level, 1), save_ranges::kMaxUpgradeLevel);
        engine::SaveStore::Save<int>(key, level);
    };
    switch (upgradeType) {
        case UpgradeType::TIME: raise(upgradesTimeLevel, save_keys::kUpgradeTimeLevel); break;
        case UpgradeType::STAIRS: raise(upgradesStairsLevel, save_keys::kUpgradeStairsLevel); break;
        case UpgradeType::DEATHAGE: raise(upgradesDeathAgeLevel, save_keys::kUpgradeDeathAgeLevel); break;
        case UpgradeType::MULTIPLIER:
            raise(upgradesMultiplierLevel, save_keys::kUpgradeMultiplierLevel);
            // The one upgrade with a follow-up on the level already standing: whichever end
            // platform the configuration uses, grave or steps, refreshes what it shows.
            if (spawnedLevel) {
                if (ABTestingManager::currentConfig.endConfig.useGraveEndPlatform) {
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

// The effect appears at the runner's x and z, but `height` is used as y directly and is not added
// to the runner's own. The rotateY pivot is preferred, with the runner's transform as the
// fallback.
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
    // Ages stay within 0 to 899 months: taking 30 from a runner of 20 months gives 0. The clamped
    // result, not the raw difference, goes into modifiedStartAge.
    character->ageMonths = std::clamp(character->ageMonths - months, 0, 899);
    modifiedStartAge = character->ageMonths;
}

void GameManager::DecreaseAgeRV() {
    SpawnParticles(healParticles, 2.f);
    if (!character) return;
    // The end value is fixed before the tween starts: 650 months goes to 250, and 300 stops at 0.
    int target = std::clamp(character->ageMonths - 400, 0, 899);
    // The tween outlives this call, so its lambdas hold a checked reference. A raw pointer would
    // dangle if the runner were destroyed during that second.
    engine::Ref<Character> runner(character);
    engine::DoTo([runner] { return runner ? runner->ageMonths : 0; },
                 [runner](int v) { if (runner) runner->ageMonths = v; }, target, 1.f)
        .SetEase(engine::Ease::Linear)
        .SetLink(character->AliveFlag());
    // Set to the final age at once, without waiting for the tween to reach it.
    modifiedStartAge = target;
}

void GameManager::SetEndStepIndex(int stepIndex) {
    if (UiManagerPort* ui = uiManager.Get()) ui->SetFeverBarVisibility(false);
    if (spawnedLevel) spawnedLevel->SetEndPlatformStep(stepIndex);
    // Each step of the staircase must carry over the coins the runners pick up on the way.
    PlayClip(soundConfettiFlag, 0.6f, 1.f);
}

void GameManager::OpenHeavenGates() {
    PlayClip(soundHeavenGate, 0.6f, 1.f);
    if (spawnedLevel) spawnedLevel->OpenHeavenGates();
}

void GameManager::SwitchToSitCam() {
    if (CameraPort* cam = m_mainCamera.Get()) cam->SetModeSit();
}

void GameManager::SetProgressBarVisibilty(bool visible) {
    if (HudPort* hud = m_inGameView.Get()) hud->SetProgressBarVisibilty(visible);
}

void GameManager::MoveToWheelCam() {
    // The camera may call back after this manager is gone, so the callback checks the reference
    // before using it.
    engine::Ref<GameManager> self(this);
    auto arrived = [self] {
        if (GameManager* gm = self.Get()) gm->ActivateTapToSpin();
    };
    // With no camera to report an arrival, the callback runs directly; otherwise the wheel would
    // never be offered.
    if (CameraPort* cam = m_mainCamera.Get()) cam->SetModeWheelOfFortune(arrived);
    else arrived();
}

void GameManager::ActivateTapToSpin() {
    if (HudPort* hud = m_inGameView.Get()) hud->ShowWheelOfFortune(true);
    // A second activation must not leave two listeners behind, or one spin would start
    // WheelRoutine twice and grant its prize twice. An id of 0 means not subscribed.
    if (m_wheelSubscription) WheelOfFortuneEvents::onFinished.RemoveListener(m_wheelSubscription);
    m_wheelSubscription = WheelOfFortuneEvents::onFinished.AddListener(this, &GameManager::OnWheelOfFortuneFinished);
}

void GameManager::OnWheelOfFortuneFinished(int index) { StartCoroutine(WheelRoutine(index)); }

// The result is a list of plain pointers for immediate use. Do not keep it across a co_await,
// since a runner may be destroyed meanwhile; WheelRoutine asks again after its waits.
std::vector<Character*> GameManager::LiveRunners() const {
    std::vector<Character*> out;
    for (Character* c : runnerStack)
        if (c && c->IsAlive()) out.push_back(c);
    return out;
}

engine::Routine GameManager::WheelRoutine(int index) {
    // Unsubscribing comes before the first wait, so another finish event during the routine cannot
    // start a second one through this subscription.
    WheelOfFortuneEvents::onFinished.RemoveListener(m_wheelSubscription);
    m_wheelSubscription = 0;
    if (CameraPort* cam = m_mainCamera.Get()) cam->OnWheelOfFortune();
    co_await engine::WaitForSeconds(0.5);
    m_wheelPrize = index;
    // Age prizes: months added (negative = younger), the effect and its height.
    auto agePrize = [this](int months, engine::GameObject* effect, float height) {
        SpawnParticles(effect, height);
        // Each runner is held below its own limit: with an m_maxAge of 900, a runner of 870 months
        // given 60 ends at 899. A prize of -30 at 20 months ends at 0.
        for (Character* c : LiveRunners()) c->WOFTweenAge(std::clamp(c->ageMonths + months, 0, c->m_maxAge - 1), 1.f);
    };
    // The score prize is 200 tenths, or 20 coins, and needs no wait. The age prizes wait one
    // second, the duration passed to WOFTweenAge, before the camera moves back. An index outside 0
    // to 3 grants nothing, yet the steps below still run and release the runners.
    switch (index) {
        case 0: AddScore(200); break;
        case 1: agePrize(-30, healParticles, 3.f); co_await engine::WaitForSeconds(1.0); break;
        case 2: agePrize(60, ageParticles, 2.5f); co_await engine::WaitForSeconds(1.0); break;
        case 3: agePrize(-150, healParticles, 3.f); co_await engine::WaitForSeconds(1.0); break;
        default: break;
    }
    co_await engine::WaitForSeconds(0.25);
    if (CameraPort* cam = m_mainCamera.Get()) cam->SetModeRun();
    co_await engine::WaitForSeconds(0.1);
    if (spawnedLevel) spawnedLevel->ActivateWheelOfFortune(false);
    // Runners are released only after the camera has been set back to run mode and the wheel
    // switched off. speedForward is restored from speedOg, and ageing resumes in the same step.
    for (Character* c : LiveRunners()) {
        c->SetAnimState(AnimState::Run);
        c->locked = false;
        c->speedForward = c->speedOg;
        c->ageingPaused = false;
    }
    if (HudPort* hud = m_inGameView.Get()) hud->ShowWheelOfFortune(false);
}

void GameManager::SetShopCam(const engine::Color& bgColor) {
    if (CameraPort* cam = m_mainCamera.Get()) {
        cam->SetModeShop();
        cam->ChangeBackgroundColor(bgColor);
    }
}

void GameManager::CloseShop() {
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::MAIN_MENU);
    // Builds the same level number again without ApplyLevelChoice; the build brings a fresh level
    // and runner.
    BuildLevel(currentLevelActual);
}

// A check that also records: the first call with an id returns true and stores it, and later calls
// with that id return false while it stays in the list. Call it once per decision, since asking
// twice changes the answer.
bool GameManager::CheckPortalPairID(int pairId) {
    if (std::find(m_portalPairIds.begin(), m_portalPairIds.end(), pairId) != m_portalPairIds.end()) return false;
    m_portalPairIds.push_back(pairId);
    return true;
}

}  // namespace game
