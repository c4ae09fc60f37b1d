// The vending machine: its screen, its three offers, and the years they take off.
#include <algorithm>
#include <string>

#include "engine/scene.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/config/remote_config_loader.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/vibration_manager.h"
#include "game/track/roadside_machines.h"
#include "game/track/track_fx.h"
#include "game/core/screen_autoplay.h"

namespace game {

namespace {

constexpr glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};
constexpr float kAutoplayLook = 0.8f;  // seconds the bot looks at the screen before it taps

// Counts as no coins without a game manager, so CanBuy then refuses any coin offer priced at zero
// or more.
int TotalCoins() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->totalCoins : 0;
}

bool AdvertAvailable() {
    return (RemoteConfigLoader::itemDispenserConfig.useFs && Brinekit::IsInterstitialAvailable()) ||
           Brinekit::IsRewardedVideoAvailable();
}

}  // namespace

void ItemDispenser::Start() {
    if (!m_exitParticlesTemplate) m_exitParticlesTemplate = engine::Templates::Get(kExitBurst);
    // This comes before the revive check, so the roadside is cleared even when the machine then
    // removes itself.
    roadside::ClearAround(transform()->position(), 1.5f);
    if (GameManager* gm = GameManager::Instance(); gm && gm->CanRevive()) {
        // The tween is found by a shared id, not through this object, so it is stopped explicitly
        // before the machine goes.
        engine::TweenManager::Get().KillById(ATMScript::kIconTweenId);
        engine::Destroy(gameObject());
        return;
    }
    if (m_totalCoinsText) m_totalCoinsText->text = std::to_string(TotalCoins());
    for (ItemSold* item : {&item1, &item2, &item3}) {
        if (item->priceText) item->priceText->text = std::string("-").append(std::to_string(item->price));
        if (item->effectText) item->effectText->text = std::to_string(item->effectYearGained);
        // An advert offer shows the advert icon where a coin offer shows its price.
        if (item->priceText) item->priceText->gameObject()->SetActive(!item->isAd);
        track_fx::Show(item->priceIcon, !item->isAd);
        if (item->rvIcon) item->rvIcon->gameObject()->SetActive(item->isAd);
    }
    // The screen's camera stays off until Opening switches to it.
    if (m_screenCamera) m_screenCamera->gameObject()->SetActive(false);
}

// Whichever way the machine is removed, the game's camera is handed back.
void ItemDispenser::OnDestroy() { RestoreGameCamera(); }

void ItemDispenser::StartItemDispenser() {
    // A second call during the same visit would start another Opening, so it is ignored.
    if (m_isActive) return;
    m_isActive = true;
    if (m_totalCoinsText) m_totalCoinsText->text = std::to_string(TotalCoins());
    if (GameManager* gm = GameManager::Instance()) track_fx::PlaySoundOneShot(gm->soundAtmBeeps, 0.75f);
    StartCoroutine(Opening());
}

// The cameras change one second after the visit starts, and the screen counts as shown one second
// after that.
engine::Routine ItemDispenser::Opening() {
    co_await engine::WaitForSeconds(1.0);
    // Remembered at the moment of the switch, so RestoreGameCamera turns on the camera that was
    // really in use.
    m_previousGameCamera = engine::Camera::main();
    if (engine::Camera* game = m_previousGameCamera.Get(); game && game != m_screenCamera.Get()) game->SetEnabled(false);
    if (m_screenCamera) m_screenCamera->gameObject()->SetActive(true);
    co_await engine::WaitForSeconds(1.0);
    m_screenShown = true;
}

// May be called repeatedly: the first call empties the reference, so a later one, such as
// OnDestroy after Closing, merely switches the screen's camera off again.
void ItemDispenser::RestoreGameCamera() {
    if (m_screenCamera) m_screenCamera->gameObject()->SetActive(false);
    if (engine::Camera* game = m_previousGameCamera.Get()) game->SetEnabled(true);
    m_previousGameCamera = engine::Ref<engine::Camera>();
}

bool ItemDispenser::CanBuy(const ItemSold& item) const {
    // A coin offer needs more coins than its price: at exactly the balance it stays red.
    return item.isAd ? AdvertAvailable() : item.price < TotalCoins();
}

// Runs for each offer on every active frame, so buttons follow the balance and the adverts'
// availability. While an advert is awaited all offers are red and cannot be tapped.
void ItemDispenser::Refresh(ItemSold& item) {
    const bool can = CanBuy(item) && !m_waitingForAdvert;
    if (item.buyButton) item.buyButton->interactable = can;
    if (item.isAd) {
        if (item.rvIcon) item.rvIcon->color = can ? kWhite : kRed;
    } else if (item.priceText) {
        item.priceText->color = can ? kWhite : kRed;
    }
}

void ItemDispenser::Update() {
    // Stopping once the exit begins matters: Refresh would otherwise turn the buttons that Exit
    // disabled back on.
    if (!m_isActive || m_isExiting) return;
    for (ItemSold* item : {&item1, &item2, &item3}) Refresh(*item);
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

void ItemDispenser::ItemBought(ItemSold& item) {
    // One purchase a visit: a tap while an advert plays or after leaving began changes nothing.
    if (m_isExiting || !m_isActive || m_waitingForAdvert) return;
    if (!item.isAd) {
        // Checked again at the tap, because the button shows the state of the last Update.
        if (!CanBuy(item)) return;
        Counted(item);
        return;
    }
    m_waitingForAdvert = true;
    // The advert may outlast the machine. The offer is a member of this dispenser, so the
    // callbacks may touch its pointer only after self.Get() has returned the dispenser.
    engine::Ref<ItemDispenser> self(this);
    ItemSold* offer = &item;
    // An interstitial counts as paid when its callback comes. A rewarded video counts only if
    // earned; if not, just the waiting flag is cleared and the player may choose again.
    if (RemoteConfigLoader::itemDispenserConfig.useFs) {
        Brinekit::ShowInterstitial(
            [self, offer] {
                if (ItemDispenser* d = self.Get()) {
                    d->m_waitingForAdvert = false;
                    d->Counted(*offer);
                }
            },
            true, std::string("vending_machine"));
    } else {
        Brinekit::ShowRewardedVideo(
            [self, offer](bool earned) {
                if (ItemDispenser* d = self.Get()) {
                    d->m_waitingForAdvert = false;
                    if (earned) d->Counted(*offer);
                }
            },
            "vending_machine");
    }
}

void ItemDispenser::Counted(ItemSold& item) {
    // Leaving may have begun before an advert's callback arrives; the purchase then no longer
    // counts.
    if (m_isExiting) return;
    GameManager* gm = GameManager::Instance();
    if (!item.isAd && gm) {
        // Named, so QA's journal tells a purchase from coins lost.
        engine::SaveBatch purchase("dispenser");
        gm->ChangeCoins(-item.price);
        if (m_totalCoinsText) m_totalCoinsText->text = std::to_string(gm->totalCoins);
    }
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    // The years are not taken off here. Closing multiplies this count by the offer's years.
    ++item.numberTimeBought;
    // Analytics gets a number for a coin price and a short text naming the advert kind for an
    // advert offer.
    std::variant<int, std::string> price = item.price;
    if (item.isAd) price = std::string(RemoteConfigLoader::itemDispenserConfig.useFs ? "fs" : "rv");
    AnalyticsWrapper::SendVendingMachine(item.effectText ? item.effectText->text : std::to_string(item.effectYearGained), price,
                                         TotalCoins());
    Exit();
}

// Serves both a purchase and leaving without one. The flag is set before Closing starts, so
// Closing runs once a visit.
void ItemDispenser::Exit() {
    if (!m_isActive || m_isExiting) return;
    m_isExiting = true;
    for (ItemSold* item : {&item1, &item2, &item3})
        if (item->buyButton) item->buyButton->interactable = false;
    if (m_exitButton) m_exitButton->interactable = false;
    StartCoroutine(Closing());
}

engine::Routine ItemDispenser::Closing() {
    // The screen stays up for a second after the choice, and the machine disappears half a second
    // after the game's camera returns.
    co_await engine::WaitForSeconds(1.0);
    RestoreGameCamera();
    co_await engine::WaitForSeconds(0.5);
    roadside::Burst(m_exitParticlesTemplate, transform()->position());
    m_isActive = false;
    if (m_boxCollider) m_boxCollider->SetEnabled(false);
    GameManager* gm = GameManager::Instance();
    // Only the front runner is released from the machine, while the ages below change for the
    // whole stack.
    if (gm && !gm->runnerStack.empty() && gm->runnerStack.front()) roadside::ExitMachine(*gm->runnerStack.front());
    engine::Destroy(gameObject());
    int years = 0;
    // One purchase of 10 years takes off 120 months: a runner of 300 months leaves at 180, and one
    // of 200 is held at the floor of 150.
    for (const ItemSold* item : {&item1, &item2, &item3}) years += item->effectYearGained * item->numberTimeBought;
    // Nobody leaves the machine younger than 150 months, bought or not: a baby who only looked at
    // the screen leaves at the end of babyhood.
    if (gm)
        for (Character* c : gm->runnerStack)
            if (c) c->ageMonths = std::max(kAgeFloor, c->ageMonths - 12 * years);
}

// Removes the machine at once: no wait, no burst and no change of age.
void ItemDispenser::DestroyItemDispenser() {
    if (m_boxCollider) m_boxCollider->SetEnabled(false);
    RestoreGameCamera();
    GameManager* gm = GameManager::Instance();
    if (gm && !gm->runnerStack.empty() && gm->runnerStack.front()) roadside::ExitMachine(*gm->runnerStack.front());
    engine::Destroy(gameObject());
}

// Returns the affordable offer that takes off the most years, the cheaper one on a tie, or null.
// Offers that would pass the age floor are skipped: at 300 months 12 years leave 156 and qualify,
// 13 leave 144 and do not.
const ItemSold* ItemDispenser::BestOfferFor(int ageMonths, bool advertsWatched) const {
    const ItemSold* best = nullptr;
    for (const ItemSold* item : {&item1, &item2, &item3}) {
        const bool affordable = item->isAd ? advertsWatched : CanBuy(*item);
        if (!affordable || item->effectYearGained <= 0 || ageMonths - 12 * item->effectYearGained < kAgeFloor) continue;
        if (!best || item->effectYearGained > best->effectYearGained ||
            (item->effectYearGained == best->effectYearGained && item->price < best->price))
            best = item;
    }
    return best;
}

// The bot looks at the screen for a moment, then buys the offer worth most to its runner, or leaves.
void ItemDispenser::AutoplayStep() {
    if (!ScreenReady()) return;
    const float now = engine::Time::unscaledTime();
    // A negative time means the wait has not begun, so the first call with a ready screen starts
    // it.
    if (m_autoplayAt < 0) m_autoplayAt = now + kAutoplayLook;
    if (now < m_autoplayAt) return;
    // Set again before tapping, so if the screen stays open the bot retries after another look,
    // not on each frame.
    m_autoplayAt = now + kAutoplayLook;
    GameManager* gm = GameManager::Instance();
    // With no runner the age is 0, which puts every offer below the floor, so the bot heads for
    // the exit.
    const int age = gm && !gm->runnerStack.empty() && gm->runnerStack.front() ? gm->runnerStack.front()->ageMonths : 0;
    const ItemSold* best = BestOfferFor(age, ScreenAutoplay::AdvertsEarned());
    // If there is no offer, no button or the tap does not succeed, the exit is tapped instead.
    if (best && best->buyButton && ScreenAutoplay::Tap(best->buyButton->gameObject())) return;
    if (m_exitButton) ScreenAutoplay::Tap(m_exitButton->gameObject());
}

}  // namespace game
