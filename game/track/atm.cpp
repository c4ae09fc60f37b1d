// The cash machine, the clearing of the road both machines do, and the machines' runner contacts.
#include <functional>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/config/remote_config_loader.h"
#include "game/core/game_manager.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/runner/runner_settings.h"
#include "game/services/brinekit.h"
#include "game/track/obstacle_row.h"
#include "game/track/roadside_machines.h"
#include "game/track/track_fx.h"
#include "game/core/screen_autoplay.h"

namespace game {

namespace {

engine::TweenManager& Tweens() { return engine::TweenManager::Get(); }

// Both ends are included, so the tween id constants must stay in sequence for a range to cover
// what its callers mean.
void KillIds(int from, int to) {
    for (int id = from; id <= to; ++id) Tweens().KillById(id);
}

// Null without a game manager or with an empty stack, so callers have to test the result.
Character* Leader() {
    GameManager* gm = GameManager::Instance();
    return gm && !gm->runnerStack.empty() ? gm->runnerStack.front().Get() : nullptr;
}

// Goes down the whole tree, since a tween may run on a child and would outlive an object whose
// root alone was cleared.
void KillTweensBelow(engine::Transform* t) {
    track_fx::KillTweens(t);
    for (engine::Transform* child : t->children()) KillTweensBelow(child);
}

}  // namespace

namespace roadside {

// Runs on enter and again on each stay contact. timeTicking makes the repeats do nothing until
// ExitMachine clears it, so the runner brakes once per visit.
void EnterMachine(Character& runner) {
    if (runner.timeTicking || runner.isDead) return;
    runner.timeTicking = true;
    runner.ShowLabel(false);
    runner.AnimStateAll(AnimState::Wait);
    runner.BrakeAtStation();
}

void ExitMachine(Character& runner) {
    runner.timeTicking = false;
    runner.ShowLabel(true);
    // A dead runner gets its flag and label back, but is neither sped up nor put into the run
    // animation.
    if (runner.isDead) return;
    runner.RecoverSpeed(0.5f);
    runner.AnimStateAll(AnimState::Run);
}

void ClearAround(glm::vec3 center, float radius) {
    // Pickups lie on the default layer and gate volumes on the gates' layer; safe ground is swept
    // too, as for any roadside prop.
    constexpr uint32_t kMask = 1u << 0 | 1u << 8 | 1u << 10;
    for (engine::Collider* c : engine::Physics::OverlapSphere(center, radius, kMask, engine::QueryTriggers::Collide)) {
        engine::GameObject* g = c->gameObject();
        if (g->CompareTag("Pill") || g->CompareTag("Cash")) {
            KillTweensBelow(g->transform());
            engine::Destroy(g);
        } else if (g->CompareTag("Obstacle")) {
            auto* row = g->GetComponentInParent<ObstacleRow>();
            // An obstacle goes as a whole: its row if it belongs to one, else its parent object,
            // else itself. Destroying just the object that was hit would leave the rest of it on
            // the road.
            engine::GameObject* whole = row ? row->gameObject() : (g->transform()->parent() ? g->transform()->parent()->gameObject() : g);
            KillTweensBelow(whole->transform());
            engine::Destroy(whole);
        }
    }
}

void Burst(engine::GameObject* effect, glm::vec3 at) {
    if (!effect) return;
    GameManager* gm = GameManager::Instance();
    // The copy appears one unit above `at`, moved by a random offset of up to one unit so that
    // repeated bursts do not coincide. Its parent is the game manager rather than the machine,
    // which may be destroyed straight afterwards.
    engine::Instantiate(effect, at + glm::vec3(0.f, 1.f, 0.f) + engine::Random::InsideUnitSphere(), effect->transform()->rotation(),
                        gm ? gm->transform() : nullptr);
}

}  // namespace roadside

// ---- the cash machine ----

void ATMScript::Start() {
    if (!m_cashParticlesTemplate) m_cashParticlesTemplate = engine::Templates::Get(kCashBurst);
    // The rest scale, which StartATM pulses up from and StopATM returns to. Only x is read, so the
    // machine is expected to be scaled evenly.
    m_ogScale = transform()->localScale().x;
    if (m_progressBar) {
        engine::Transform* bar = m_progressBar->transform();
        glm::vec3 s = bar->localScale();
        // The bar fills along x alone, so emptying it keeps its height and depth.
        bar->SetLocalScale({0.f, s.y, s.z});
    }
    if (m_lightBulbSign)
        if (auto* sign = m_lightBulbSign->GetComponent<engine::MeshRenderer>()) {
            engine::MaterialPtr bulbs = sign->material(2);
            const engine::Color c = engine::ToColor(m_bulbColorEnd);
            Tweens()
                .ToVec4([bulbs] { return bulbs->color(); }, [bulbs](glm::vec4 v) { bulbs->SetColor(v); }, {c.r, c.g, c.b, c.a}, 0.25f)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetId(kBlinkTweenId)
                .SetTarget(bulbs.get())
                .SetLink(AliveFlag());
        }
    // Swings the icon without end between its full size and 85% of it, so a scale of 1 goes to
    // 0.85 and back.
    if (m_outOfOrderIcon)
        engine::DoScale(m_outOfOrderIcon->transform(), m_outOfOrderIcon->transform()->localScale().x * 0.85f, 0.4f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetId(kOutOfOrderTweenId);
    // Comes before the revive test, so the road around the machine is cleared even when the
    // machine then removes itself.
    roadside::ClearAround(transform()->position(), 1.5f);
    if (GameManager* gm = GameManager::Instance(); gm && gm->CanRevive()) {
        KillIds(kBlinkTweenId, kIconTweenId);
        engine::Destroy(gameObject());
        // Leaves before Update, which would otherwise switch the icons of a machine already given
        // up.
        return;
    }
    // Sets the icons now, so that the machine does not wait for its first frame to show the right
    // state.
    Update();
}

// A rewarded video is enough by itself; an interstitial counts only where the remote record allows
// it. ShowRV chooses between the same two, so a change to one belongs in the other.
bool ATMScript::IsAdAvailable() {
    return (RemoteConfigLoader::FSATMConfig.useFs && Brinekit::IsInterstitialAvailable()) || Brinekit::IsRewardedVideoAvailable();
}

void ATMScript::Update() {
    if (!m_rvIcon || !m_outOfOrderIcon) return;
    const bool available = IsAdAvailable();
    // Each branch tests the icon it is about to show, so objects are switched on a change and not
    // every frame. With both icons hidden at the start, the first call shows the one that applies.
    if (!m_rvIcon->activeSelf() && available) {
        m_rvIcon->SetActive(true);
        track_fx::Show(m_lightBulbSign, true);
        m_outOfOrderIcon->SetActive(false);
    } else if (!m_outOfOrderIcon->activeSelf() && !available) {
        m_rvIcon->SetActive(false);
        track_fx::Show(m_lightBulbSign, false);
        m_outOfOrderIcon->SetActive(true);
    }
}

float ATMScript::Fill() const {
    // A filled scale of zero would divide by zero. Otherwise the share is plain: a bar at 0.5 with
    // a filled scale of 2 gives 0.25.
    if (!m_progressBar || m_progressbarFilledScale <= 0.f) return 0.f;
    return m_progressBar->transform()->localScale().x / m_progressbarFilledScale;
}

void ATMScript::StartATM() {
    // Stay contacts call this repeatedly, and alreadyStarted keeps them from stacking tweens.
    // StopATM clears that flag but not m_videoAsked, so a runner may leave and come back until the
    // video has been asked for, and not after.
    if ((m_outOfOrderIcon && m_outOfOrderIcon->activeSelf()) || alreadyStarted || m_videoAsked) return;
    alreadyStarted = true;
    if (m_rvIcon)
        engine::DoScale(m_rvIcon->transform(), m_rvIcon->transform()->localScale().x * 0.8f, 0.2f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetId(kIconTweenId);
    if (m_progressBar) {
        // The machine may be destroyed while its bar fills, so the callback goes through a Ref and
        // does nothing when the machine is gone.
        engine::Ref<ATMScript> ref(this);
        engine::DoScaleX(m_progressBar->transform(), m_progressbarFilledScale, m_rvTime)
            .SetEase(engine::Ease::Linear)
            .SetId(kBarTweenId)
            .OnComplete([ref] {
                if (ATMScript* atm = ref.Get()) atm->ShowRV();
            });
    } else {
        // With no bar to wait for, the video is asked for at once.
        ShowRV();
    }
    if (GameManager* gm = GameManager::Instance()) track_fx::PlaySoundOneShot(gm->soundAtmBeeps, 0.75f);
    engine::DoScale(transform(), m_ogScale * 1.05f, 0.2f).SetLoops(-1, engine::LoopType::Yoyo).SetId(kPulseTweenId);
}

void ATMScript::StopATM() {
    // Stops the bar where it stands without emptying it. A later start goes on from there, again
    // over the full m_rvTime.
    KillIds(kBarTweenId, kPulseTweenId);
    // The pulse may be killed halfway through a swing, so the rest scale is put back by hand.
    transform()->SetLocalScale(glm::vec3(m_ogScale));
    alreadyStarted = false;
}

void ATMScript::ShowRV() {
    if (m_videoAsked) return;
    // Set before the advert opens, so a second call cannot ask for another.
    m_videoAsked = true;
    // The game stands still during the advert, so whichever way `closed` goes, the time scale has
    // to return to 1.
    engine::Time::SetTimeScale(0.f);
    engine::Ref<ATMScript> self(this);
    auto closed = [self](bool earned) {
        if (ATMScript* atm = self.Get()) atm->OnVideoClosed(earned);
        else engine::Time::SetTimeScale(1.f);  // the machine went with its level: the game still resumes
    };
    // Where only an interstitial can be had (the remote record allows it), it pays as a video would.
    if (!Brinekit::IsRewardedVideoAvailable() && RemoteConfigLoader::FSATMConfig.useFs && Brinekit::IsInterstitialAvailable())
        Brinekit::ShowInterstitial([closed] { closed(true); }, true, std::string("atm"));
    else
        Brinekit::ShowRewardedVideo(closed, "atm");
}

void ATMScript::OnVideoClosed(bool earned) {
    // The first closing settles the machine, whether earned or not; a second report changes
    // nothing, so the score cannot double twice.
    if (m_paid) return;
    m_paid = true;
    GameManager* gm = GameManager::Instance();
    // Doubling needs an earned video, while the bursts, sounds and removal below follow in either
    // case.
    if (earned && gm) gm->DoubleScore();
    engine::Time::SetTimeScale(1.f);
    KillIds(kBlinkTweenId, kPulseTweenId);
    for (int i = 0; i < 4; ++i) {
        roadside::Burst(m_cashParticlesTemplate, transform()->position());
        // A quick cascade of coins: four copies at the same instant would add up past full scale.
        if (!gm) continue;
        engine::AudioClipPtr clip = gm->soundCashPickup;
        // The first coin sounds now and the others 0.07, 0.14 and 0.21 seconds later. The delayed
        // calls hold the clip itself, because the machine is already removed by then.
        if (i == 0) track_fx::PlaySoundOneShot(clip, 0.5f);
        else engine::DelayedCall(0.07f * float(i), [clip] { track_fx::PlaySoundOneShot(clip, 0.5f); }, true);
    }
    Remove();
}

// Takes the machine away with no payout, unlike OnVideoClosed.
void ATMScript::DestroyATM() {
    KillIds(kBarTweenId, kPulseTweenId);
    Remove();
}

void ATMScript::Remove() {
    if (m_boxCollider) m_boxCollider->SetEnabled(false);
    // The runner may still be standing at the machine, so the leader is released here instead of
    // relying on an exit contact from an object that is going away.
    if (Character* leader = Leader()) roadside::ExitMachine(*leader);
    engine::Destroy(gameObject());
}

// ---- the runner's contacts, and the bot's view ----

namespace {

// The bot weighs the machines after the pickups, routes, babies and escalators at the same distance.
constexpr int kAtmPriority = 90, kDispenserPriority = 100;
constexpr float kRunnerHalf = 0.4f;    // the runner's volume, half its width and depth
constexpr float kClearance = 0.06f;    // what the bot keeps from a machine, on top
constexpr float kMachineHalf = 0.75f;  // half a machine's width
constexpr float kMachineNotice = 8.f;  // how far ahead a machine passed by starts to count

// An out-of-order machine ignores the runner: stopping it there would hold it with nothing to wait for.
void StepUpToAtm(const Contact& c) {
    auto* atm = c.InParents<ATMScript>();
    // Tried first and harmless when repeated: StartATM itself turns away a machine that is out of
    // order, already started or already used.
    if (atm) atm->StartATM();
    if (!atm || atm->InOrder()) roadside::EnterMachine(*c.front);
}

void StepUpToDispenser(const Contact& c) {
    if (auto* machine = c.InParents<ItemDispenser>()) machine->StartItemDispenser();
    roadside::EnterMachine(*c.front);
}

// The box's centre is in its own local space, so the transform is needed to allow for the
// machine's position, turn and scale.
glm::vec3 VolumeCentre(const engine::BoxCollider& box) { return box.transform()->TransformPoint(box.center.Get()); }

// The dispenser's offer and block below both rest on this one test, so the bot never heads for a
// machine and steers round it at once.
bool WorthVisiting(const ItemDispenser& d, const Character& r) {
    return d.BestOfferFor(r.ageMonths, ScreenAutoplay::AdvertsEarned()) != nullptr;
}

void OfferVolume(const BotView& v, const engine::BoxCollider& box, const std::function<void(glm::vec3, float)>& consider) {
    const glm::vec3 rel = v.Relative(VolumeCentre(box));
    consider(rel, rel.x);
}

// A machine passed by, once it is near enough that the runner should be steering round it.
void MachineSpan(const BotView& v, const engine::Component& machine, std::vector<BotSpan>* out) {
    const glm::vec3 rel = v.Relative(machine.transform()->position());
    // Counts from 8 units ahead until the machine's middle is 0.75 behind, when the runner has
    // passed its far edge.
    if (rel.z < -kMachineHalf || rel.z > kMachineNotice) return;
    // Each side is widened by 0.75 + 0.4 + 0.06 = 1.21, so the span holds for the runner's middle.
    // A machine at x = 1 blocks from -0.21 to 2.21.
    out->push_back({rel.x - kMachineHalf - kRunnerHalf - kClearance, rel.x + kMachineHalf + kRunnerHalf + kClearance, false, true});
}

}  // namespace

void RegisterMachineBehaviours(Behaviours& b) {
    // Stay repeats the enter step, so a cash machine that comes into order while the runner is in
    // its volume still starts and stops the runner.
    b.contacts.Register(ATMScript::kTag, {.enter = StepUpToAtm, .stay = StepUpToAtm, .exit = [](const Contact& c) {
        if (auto* atm = c.InParents<ATMScript>()) atm->StopATM();
        roadside::ExitMachine(*c.front);
    }});
    b.contacts.Register(ItemDispenser::kTag, {.enter = StepUpToDispenser, .stay = StepUpToDispenser, .exit = [](const Contact& c) {
        if (auto* machine = c.InParents<ItemDispenser>()) machine->StopItemDispenser();
        roadside::ExitMachine(*c.front);
    }});
    // Reaching this volume removes the machine on enter alone; Remove also lets the leader go.
    b.contacts.Register(ATMScript::kDestroyTag, {.enter = [](const Contact& c) {
        if (auto* atm = c.InParents<ATMScript>()) atm->DestroyATM();
    }});
    b.contacts.Register(ItemDispenser::kDestroyTag, {.enter = [](const Contact& c) {
        if (auto* machine = c.InParents<ItemDispenser>()) machine->DestroyItemDispenser();
    }});

    // The cash machine in order is stepped up to, in order of the machines ahead; one out of
    // order is steered round.
    TrackSight atm = TrackSight::Of<ATMScript>("Atm");
    atm.priority = kAtmPriority;
    atm.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        const auto& machine = static_cast<const ATMScript&>(c);
        // Remove turns the collider off, so a machine on its way out is no longer offered.
        if (machine.InOrder() && machine.m_boxCollider && machine.m_boxCollider->enabled()) OfferVolume(v, *machine.m_boxCollider, consider);
    };
    atm.block = [](const BotView& v, engine::Component& c, std::vector<BotSpan>* spans) {
        if (!static_cast<const ATMScript&>(c).InOrder()) MachineSpan(v, c, spans);
    };
    b.sights.Register(std::move(atm));

    // The vending machine when it has an offer worth having, else steered round.
    TrackSight dispenser = TrackSight::Of<ItemDispenser>("Dispenser");
    dispenser.priority = kDispenserPriority;
    dispenser.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        const auto& machine = static_cast<const ItemDispenser&>(c);
        if (machine.m_boxCollider && machine.m_boxCollider->enabled() && WorthVisiting(machine, v.runner))
            OfferVolume(v, *machine.m_boxCollider, consider);
    };
    dispenser.block = [](const BotView& v, engine::Component& c, std::vector<BotSpan>* spans) {
        // Needs no collider test, unlike the offer: a machine with nothing to sell is still
        // steered round.
        if (!WorthVisiting(static_cast<const ItemDispenser&>(c), v.runner)) MachineSpan(v, c, spans);
    };
    b.sights.Register(std::move(dispenser));
}

}  // namespace game
