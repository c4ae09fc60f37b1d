#pragma once
// Two machines by the road that stop a runner who steps up to them and offer a deal. The cash
// machine doubles the coins earned so far in the level for a rewarded video: its bar fills while
// the runner waits, then the video plays. The vending machine switches the view to its own screen
// and sells one of three items, for coins or for an advert, each taking years off every runner.
// Both clear the road around them when they appear, are gone when a level is replayed after a
// revive, and release the runner when they are done. A volume past each removes it once passed.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace game {

class ATMScript : public engine::ComponentT<ATMScript> {
public:
    float m_rvTime = 1.5f;
    engine::Ptr<engine::GameObject> m_progressBar;
    float m_progressbarFilledScale = 1.f;
    engine::Color32 m_bulbColorEnd{255, 90, 40, 255};
    engine::Ptr<engine::GameObject> m_rvIcon;
    engine::Ptr<engine::GameObject> m_outOfOrderIcon;
    engine::Ptr<engine::GameObject> m_lightBulbSign;
    engine::Ptr<engine::GameObject> m_cashParticlesTemplate;  // an effect template (outside the machine)
    bool alreadyStarted = false;
    float m_ogScale = 1.f;
    engine::Ptr<engine::BoxCollider> m_boxCollider;  // the "ATM" volume in front of the machine

    static constexpr const char* kTag = "ATM";
    static constexpr const char* kDestroyTag = "ATMDestroy";
    static constexpr const char* kCashBurst = "ATMCashBurst";  // the money burst's effect template
    // Tween ids: the bar, the sign's blinking, the out-of-order pulse, the advert icon's pulse and
    // the machine's own pulse.
    static constexpr int kBarTweenId = 900, kBlinkTweenId = 901, kOutOfOrderTweenId = 902, kIconTweenId = 903,
                         kPulseTweenId = 904;

    void Start() override;
    void Update() override;

    void StartATM();
    void StopATM();
    void DestroyATM();
    void ShowRV();
    // An advert could be played now: a rewarded video, or an interstitial where the remote
    // record allows one.
    static bool IsAdAvailable();
    // Showing its advert icon (not out of order): a runner stepping up is served.
    bool InOrder() const { return m_rvIcon && m_rvIcon->activeSelf(); }
    // The bar's fill, 0..1.
    float Fill() const;
    // The video's end: pays (when watched) and lets the runner go, once however often it is reported.
    void OnVideoClosed(bool earned);

private:
    void Remove();

    bool m_videoAsked = false;
    bool m_paid = false;
};

// One offer of the vending machine.
struct ItemSold {
    int32_t numberTimeBought = 0;
    bool isAd = false;
    engine::Ptr<engine::GameObject> object;
    int32_t price = 0;
    int32_t effectYearGained = 0;
    engine::Ptr<engine::Button> buyButton;
    engine::Ptr<engine::Text> priceText;
    engine::Ptr<engine::GameObject> priceIcon;
    engine::Ptr<engine::Image> rvIcon;
    engine::Ptr<engine::Text> effectText;
};

class ItemDispenser : public engine::ComponentT<ItemDispenser> {
public:
    engine::Ptr<engine::Camera> m_screenCamera;
    engine::Ptr<engine::Text> m_totalCoinsText;
    engine::Ptr<engine::GameObject> m_exitParticlesTemplate;  // an effect template (outside the machine)
    engine::Ref<engine::Camera> m_previousGameCamera;
    bool m_isActive = false;
    bool m_isExiting = false;
    ItemSold item1, item2, item3;
    engine::Ptr<engine::Button> m_exitButton;
    engine::Ptr<engine::BoxCollider> m_boxCollider;  // the "ItemDispenser" volume in front of the machine

    static constexpr const char* kTag = "ItemDispenser";
    static constexpr const char* kDestroyTag = "ItemDispenserDestroy";
    static constexpr const char* kExitBurst = "DispenserExitBurst";
    static constexpr int kAgeFloor = 150;  // months: every runner leaves at least this old

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void StartItemDispenser();
    void StopItemDispenser() {}
    void DestroyItemDispenser();
    void Item1Bought() { ItemBought(item1); }
    void Item2Bought() { ItemBought(item2); }
    void Item3Bought() { ItemBought(item3); }
    void OnExitButtonClicked() { Exit(); }

    // The screen is up and takes taps (the opening sequence is over, no advert or exit pending).
    bool ScreenReady() const { return m_isActive && m_screenShown && !m_isExiting && !m_waitingForAdvert; }
    // Whether the offer can be had now: more coins than its price, or an advert.
    bool CanBuy(const ItemSold& item) const;
    // The offer a player of this age would take: the most years off among those it can have and
    // would use in full (the years off leave it at 150 months or more), the cheaper on a tie; null
    // when none is worth it.
    // `advertsWatched`: an advert offer counts only when its advert would be watched to the end.
    const ItemSold* BestOfferFor(int ageMonths, bool advertsWatched) const;

private:
    void ItemBought(ItemSold& item);
    void Counted(ItemSold& item);
    void Exit();
    void Refresh(ItemSold& item);
    void RestoreGameCamera();
    void AutoplayStep();
    engine::Routine Opening();
    engine::Routine Closing();

    bool m_screenShown = false;
    bool m_waitingForAdvert = false;
    float m_autoplayAt = -1.f;
};

class Character;
struct Behaviours;
// The runner's "ATM", "ATMDestroy", "ItemDispenser" and "ItemDispenserDestroy" contacts, and what
// the bot sees of the machines: one worth stepping up to (the cash machine in order, the vending
// machine with an offer worth having), and the room every other one takes as it passes by.
void RegisterMachineBehaviours(Behaviours& b);

namespace roadside {
// The runner (the front runner, from its contact) stands at a machine: busy at a station, its label
// hidden, every runner waiting; refused while it serves another station. Leaving shows the label
// (whatever the development switch that hides it says) and runs on.
void EnterMachine(Character& runner);
void ExitMachine(Character& runner);
// What both machines do when they appear: the pickups and gate rows within `radius` go.
void ClearAround(glm::vec3 center, float radius);
// A copy of an effect template at `at`, under the game manager.
void Burst(engine::GameObject* effect, glm::vec3 at);
}  // namespace roadside

}  // namespace game
