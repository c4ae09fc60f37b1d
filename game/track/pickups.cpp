/*
 * Runs the pickups, checkpoint flags and small decorations, and applies what the runners gain by
 * touching them. Start gives each object its look, and the contact handlers at the end find the
 * component above the touched volume, set off its effect and change age, score, fever or the
 * revive point. A picked-up object is only marked and hidden at first and destroyed 3 seconds
 * later, so its particles can play and the handler can still read it. The same pickedUp flag takes
 * it off the bot's list.
 */
#include "game/track/pickups.h"

#include <algorithm>

#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_definer.h"
#include "game/core/character.h"
#include "game/runner/behaviours.h"
#include "game/services/vibration_manager.h"
#include "game/track/track_fx.h"
#include "game/track/track_templates.h"

namespace game {

void Cash::Start() {
    // The random period keeps neighbouring notes from turning in step.
    if (cash) track_fx::SpinForever(cash->transform(), engine::Random::Range(1.5f, 2.5f));
}

void Cash::Pickup() {
    if (pickedUp) return;
    pickedUp = true;
    if (cash) {
        // The spin has no end of its own, so it is stopped before the model is hidden.
        track_fx::KillTweens(cash->transform());
        cash->SetActive(false);
    }
    track_fx::Show(pickupParticles, true);
    engine::Destroy(gameObject(), 3.f);
}

// Picks the model first, because the spin and the bob act on whatever m_currentPill then holds.
// The constant ageing amount is applied after the heart's, so on such a level it wins.
void HealthPickup::Start() {
    const PillsConfig& pills = ABTestingManager::currentConfig.pillsConfig;
    float spinPeriod = 2.f;
    if (fullHealth) {
        amount = kFullHealthAmount;
        track_fx::Show(aura, true);
        m_currentPill = heart;
        if (heart) track_fx::BobForever(heart->transform(), 0.375f, 1.f);
        spinPeriod = 3.f;
    } else {
        const std::string* name = pills.GetRandomPill();
        const engine::GameObject* pillTemplate = name ? engine::Templates::Get(*name) : nullptr;
        // The model becomes a child of the pickup. With no name drawn or no such template it stays
        // null, and the pickup still works, unseen.
        m_currentPill = pillTemplate ? engine::Instantiate(pillTemplate, transform()) : nullptr;
    }
    if (m_currentPill) track_fx::SpinForever(m_currentPill->transform(), spinPeriod);

    const LevelDefiner* level = GetComponentInParent<LevelDefiner>();
    if (!level)
        if (auto* gm = GameManager::Instance()) level = gm->spawnedLevel;
    // Replaces whatever amount was set so far, the heart's 2000 included.
    if (level && level->constantAgeing) amount = amountConstantAgeing;

    if (pills.m_useAura) {
        track_fx::Show(aura, true);
        if (m_currentPill) track_fx::BobForever(m_currentPill->transform(), 0.4f, 0.5f);
    }
}

void HealthPickup::Pickup() {
    if (pickedUp) return;
    pickedUp = true;
    if (m_currentPill) {
        track_fx::KillTweens(m_currentPill->transform());
        engine::Destroy(m_currentPill);
        // For a heart this was the heart model itself, since Start made the two the same object.
        m_currentPill = nullptr;
    }
    track_fx::Show(aura, false);
    track_fx::Show(pickupParticles, true);
    engine::Destroy(gameObject(), 3.f);
}

void FlagCheckpoint::Start() {
    auto* gm = GameManager::Instance();
    if (loveOfLife) {
        loveOfLife->SetActive(true);
    } else if (atm) {
        const int level = gm ? gm->currentLevel : 0;
        // Without a game manager the level counts as 0, which keeps the machine hidden. When
        // loveOfLife is set this branch is skipped and atm stays as it was.
        atm->SetActive(ABTestingManager::currentConfig.rvsConfig.useRvAtm && level >= 4);
    }
    // A level rebuilt for a revive starts from one of its flags: none of them registers again, so
    // a later death revives at that same flag.
    if (gm && gm->m_reviveDistance > 0) activated = true;
}

void FlagCheckpoint::ActivateCheckpoint() {
    if (activated) return;
    activated = true;
    if (flag) track_fx::TurnOnce(flag->transform(), -90.f, 0.5f);
    track_fx::Show(confetti, true);
    // With the volume off, the flag gives no further contacts to the runners behind.
    if (auto* volume = GetComponent<engine::BoxCollider>()) volume->SetEnabled(false);
}

void CollectableIcon::Awake() { engine::Destroy(gameObject(), kLifetime); }

void ScrollTexture::Start() {
    if (!rend) rend = GetComponent<engine::MeshRenderer>();
}

void ScrollTexture::Update() {
    // Worked out from the total time rather than added up per frame, so the frame rate has no
    // effect: at speed 0.5 the offset after 3 seconds is 1.5.
    if (rend) rend->material()->SetTextureOffset("_MainTex", {engine::Time::time() * scrollSpeed, 0.f});
}

// ---- the runner's contact ----

namespace {

void TouchPill(const Contact& c) {
    GameManager* gm = c.gm;
    auto* pill = c.InParents<HealthPickup>();
    // Comes before the pill's values are read below, which works because Pickup destroys the
    // object only after its delay.
    if (pill) pill->Pickup();
    if (gm) Contact::Sound(ABTestingManager::currentConfig.pillsConfig.m_useAura ? gm->soundHealthPickupGlass : gm->soundHealthPickup, 1.f);
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    if (pill)
        for (Character* r : c.EveryRunner()) {
            // A heart brings the age down to 0 over 1.25 seconds. A pill acts at once and stops at
            // 0: with an amount of 60, an age of 100 becomes 40 and an age of 45 becomes 0.
            if (pill->fullHealth) r->WOFTweenAge(0, 1.25f);
            else r->ageMonths = std::max(0, r->ageMonths - pill->amount);
        }
    if (gm) gm->AddFever(5);
}

void TouchCash(const Contact& c) {
    GameManager* gm = c.gm;
    if (auto* cash = c.InParents<Cash>()) cash->Pickup();
    // The most frequent sound of a run, so it must carry over the music and the footsteps.
    if (gm) Contact::Sound(gm->soundCashPickup, 0.4f);
    VibrationManager::Vibrate(HapticTypes::LightImpact);
    if (gm) {
        gm->AddScore(10);
        gm->AddFever(4);
    }
}

// The revive point is the distance of the runner that reached the flag.
void TouchCheckpoint(const Contact& c) {
    GameManager* gm = c.gm;
    auto* flag = c.InParents<FlagCheckpoint>();
    // The handler also runs while a runner stays in the volume; the activated flag lets only the
    // first call through.
    if (!flag || flag->activated || !gm) return;
    gm->NotifyCheckpoint(c.runner->distanceTravelled, c.runner->ageMonths, gm->currentCoins);
    flag->ActivateCheckpoint();
    Contact::Sound(gm->soundConfettiFlag, 0.25f);
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
}

// The bot heads for a pill or cash it has not picked up; the pills after a gate or portal row at
// the same distance, the cash after them.
constexpr int kPillPriority = 30, kCashPriority = 40;

template <class T>
void OfferUntaken(TrackSight& sight) {
    sight.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        // The cast is unchecked, so T must be the type the sight was made with in TrackSight::Of.
        const auto& pickup = static_cast<const T&>(c);
        if (!pickup.pickedUp) consider(v.Relative(pickup.transform()->position()), v.Relative(pickup.transform()->position()).x);
    };
}

}  // namespace

void RegisterPickupBehaviours(Behaviours& b) {
    b.contacts.Register(HealthPickup::kTag, {.enter = TouchPill});
    b.contacts.Register(Cash::kTag, {.enter = TouchCash});
    b.contacts.Register(FlagCheckpoint::kTag, {.enter = TouchCheckpoint, .stay = TouchCheckpoint});

    TrackSight pills = TrackSight::Of<HealthPickup>("Pill");
    pills.priority = kPillPriority;
    OfferUntaken<HealthPickup>(pills);
    // Against the 0.5 of cash, a pill is worth eight notes to the bot and a heart twelve.
    pills.worth = [](engine::Component& c) { return static_cast<const HealthPickup&>(c).fullHealth ? 6.f : 4.f; };
    b.sights.Register(std::move(pills));
    TrackSight cash = TrackSight::Of<Cash>("Cash");
    cash.priority = kCashPriority;
    OfferUntaken<Cash>(cash);
    cash.worth = [](engine::Component&) { return 0.5f; };
    b.sights.Register(std::move(cash));
}

}  // namespace game
