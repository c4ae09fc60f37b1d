// The vending machine: its screen, its three offers, and the years they take off.
#include <algorithm>
#include <string>

#include "engine/scene.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/config/remote_config_loader.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/vibration_manager.h"
#include "game/track/roadside_machines.h"
#include "game/track/track_fx.h"
#include "game/ui/screen_autoplay.h"

namespace game {

namespace {

constexpr glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};
constexpr float kAutoplayLook = 0.8f;  // seconds the bot looks at the screen before it taps

int TotalCoins() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->totalCoins : 0;
}

bool AdvertAvailable() {
    return (RemoteConfigLoader::ItemDispenserConfig.UseFS && Brinekit::IsInterstitialAvailable()) ||
           Brinekit::IsRewardedVideoAvailable();
}

}  // namespace

void ItemDispenser::Start() {
    if (!m_ExitParticlesTemplate) m_ExitParticlesTemplate = engine::Templates::Get(kExitBurst);
    roadside::ClearAround(transform()->position(), 1.5f);
    if (GameManager* gm = GameManager::Instance(); gm && gm->CanRevive()) {
        engine::TweenManager::Get().KillById(ATMScript::kIconTweenId);
        engine::Destroy(gameObject());
        return;
    }
    if (m_TotalCoins_Text) m_TotalCoins_Text->text = std::to_string(TotalCoins());
    for (ItemSold* item : {&Item1, &Item2, &Item3}) {
        if (item->Price_Text) item->Price_Text->text = std::string("-").append(std::to_string(item->Price));
        if (item->Effect_Text) item->Effect_Text->text = std::to_string(item->EffectYearGained);
        // An advert offer shows the advert icon where a coin offer shows its price.
        if (item->Price_Text) item->Price_Text->gameObject()->SetActive(!item->IsAd);
        track_fx::Show(item->PriceIcon, !item->IsAd);
        if (item->RVIcon) item->RVIcon->gameObject()->SetActive(item->IsAd);
    }
    if (m_ScreenCamera) m_ScreenCamera->gameObject()->SetActive(false);
}

void ItemDispenser::OnDestroy() { RestoreGameCamera(); }

void ItemDispenser::StartItemDispenser() {
    if (m_IsActive) return;
    m_IsActive = true;
    if (m_TotalCoins_Text) m_TotalCoins_Text->text = std::to_string(TotalCoins());
    if (GameManager* gm = GameManager::Instance()) track_fx::PlaySoundOneShot(gm->sound_atmbeeps, 0.75f);
    StartCoroutine(Opening());
}

engine::Routine ItemDispenser::Opening() {
    co_await engine::WaitForSeconds(1.0);
    m_PreviousGameCamera = engine::Camera::main();
    if (engine::Camera* game = m_PreviousGameCamera.Get(); game && game != m_ScreenCamera.Get()) game->SetEnabled(false);
    if (m_ScreenCamera) m_ScreenCamera->gameObject()->SetActive(true);
    co_await engine::WaitForSeconds(1.0);
    m_ScreenShown = true;
}

void ItemDispenser::RestoreGameCamera() {
    if (m_ScreenCamera) m_ScreenCamera->gameObject()->SetActive(false);
    if (engine::Camera* game = m_PreviousGameCamera.Get()) game->SetEnabled(true);
    m_PreviousGameCamera = engine::Ref<engine::Camera>();
}

bool ItemDispenser::CanBuy(const ItemSold& item) const {
    // A coin offer needs more coins than its price: at exactly the balance it stays red.
    return item.IsAd ? AdvertAvailable() : item.Price < TotalCoins();
}

void ItemDispenser::Refresh(ItemSold& item) {
    const bool can = CanBuy(item) && !m_WaitingForAdvert;
    if (item.BuyButton) item.BuyButton->interactable = can;
    if (item.IsAd) {
        if (item.RVIcon) item.RVIcon->color = can ? kWhite : kRed;
    } else if (item.Price_Text) {
        item.Price_Text->color = can ? kWhite : kRed;
    }
}

void ItemDispenser::Update() {
    if (!m_IsActive || m_IsExiting) return;
    for (ItemSold* item : {&Item1, &Item2, &Item3}) Refresh(*item);
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

void ItemDispenser::ItemBought(ItemSold& item) {
    // One purchase a visit: a tap while an advert plays or after leaving began changes nothing.
    if (m_IsExiting || !m_IsActive || m_WaitingForAdvert) return;
    if (!item.IsAd) {
        if (!CanBuy(item)) return;
        Counted(item);
        return;
    }
    m_WaitingForAdvert = true;
    engine::Ref<ItemDispenser> self(this);
    ItemSold* offer = &item;
    if (RemoteConfigLoader::ItemDispenserConfig.UseFS) {
        Brinekit::ShowInterstitial(
            [self, offer] {
                if (ItemDispenser* d = self.Get()) {
                    d->m_WaitingForAdvert = false;
                    d->Counted(*offer);
                }
            },
            true, std::string("vending_machine"));
    } else {
        Brinekit::ShowRewardedVideo(
            [self, offer](bool earned) {
                if (ItemDispenser* d = self.Get()) {
                    d->m_WaitingForAdvert = false;
                    if (earned) d->Counted(*offer);
                }
            },
            "vending_machine");
    }
}

void ItemDispenser::Counted(ItemSold& item) {
    if (m_IsExiting) return;
    GameManager* gm = GameManager::Instance();
    if (!item.IsAd && gm) {
        // Named, so QA's journal tells a purchase from coins lost.
        engine::SaveBatch purchase("dispenser");
        gm->ChangeCoins(-item.Price);
        if (m_TotalCoins_Text) m_TotalCoins_Text->text = std::to_string(gm->totalCoins);
    }
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    ++item.NumberTimeBought;
    std::variant<int, std::string> price = item.Price;
    if (item.IsAd) price = std::string(RemoteConfigLoader::ItemDispenserConfig.UseFS ? "fs" : "rv");
    AnalyticsWrapper::SendVendingMachine(item.Effect_Text ? item.Effect_Text->text : std::to_string(item.EffectYearGained), price,
                                         TotalCoins());
    Exit();
}

void ItemDispenser::Exit() {
    if (!m_IsActive || m_IsExiting) return;
    m_IsExiting = true;
    for (ItemSold* item : {&Item1, &Item2, &Item3})
        if (item->BuyButton) item->BuyButton->interactable = false;
    if (m_ExitButton) m_ExitButton->interactable = false;
    StartCoroutine(Closing());
}

engine::Routine ItemDispenser::Closing() {
    co_await engine::WaitForSeconds(1.0);
    RestoreGameCamera();
    co_await engine::WaitForSeconds(0.5);
    roadside::Burst(m_ExitParticlesTemplate, transform()->position());
    m_IsActive = false;
    if (m_BC) m_BC->SetEnabled(false);
    GameManager* gm = GameManager::Instance();
    if (gm && !gm->runnerStack.empty() && gm->runnerStack.front()) gm->runnerStack.front()->ExitItemDispenser();
    engine::Destroy(gameObject());
    int years = 0;
    for (const ItemSold* item : {&Item1, &Item2, &Item3}) years += item->EffectYearGained * item->NumberTimeBought;
    // Nobody leaves the machine younger than 150 months, bought or not: a baby who only looked at
    // the screen leaves at the end of babyhood.
    if (gm)
        for (Character* c : gm->runnerStack)
            if (c) c->ageMonths = std::max(kAgeFloor, c->ageMonths - 12 * years);
}

void ItemDispenser::DestroyItemDispenser() {
    if (m_BC) m_BC->SetEnabled(false);
    RestoreGameCamera();
    GameManager* gm = GameManager::Instance();
    if (gm && !gm->runnerStack.empty() && gm->runnerStack.front()) gm->runnerStack.front()->ExitItemDispenser();
    engine::Destroy(gameObject());
}

const ItemSold* ItemDispenser::BestOfferFor(int ageMonths, bool advertsWatched) const {
    const ItemSold* best = nullptr;
    for (const ItemSold* item : {&Item1, &Item2, &Item3}) {
        const bool affordable = item->IsAd ? advertsWatched : CanBuy(*item);
        if (!affordable || item->EffectYearGained <= 0 || ageMonths - 12 * item->EffectYearGained < kAgeFloor) continue;
        if (!best || item->EffectYearGained > best->EffectYearGained ||
            (item->EffectYearGained == best->EffectYearGained && item->Price < best->Price))
            best = item;
    }
    return best;
}

// The bot looks at the screen for a moment, then buys the offer worth most to its runner, or leaves.
void ItemDispenser::AutoplayStep() {
    if (!ScreenReady()) return;
    const float now = engine::Time::unscaledTime();
    if (m_AutoplayAt < 0) m_AutoplayAt = now + kAutoplayLook;
    if (now < m_AutoplayAt) return;
    m_AutoplayAt = now + kAutoplayLook;
    GameManager* gm = GameManager::Instance();
    const int age = gm && !gm->runnerStack.empty() && gm->runnerStack.front() ? gm->runnerStack.front()->ageMonths : 0;
    const ItemSold* best = BestOfferFor(age, ScreenAutoplay::AdvertsEarned());
    if (best && best->BuyButton && ScreenAutoplay::Tap(best->BuyButton->gameObject())) return;
    if (m_ExitButton) ScreenAutoplay::Tap(m_ExitButton->gameObject());
}

}  // namespace game
