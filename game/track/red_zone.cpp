/*
 * Applies a lane's speed and ageing to runners inside a red zone, and keeps them on their side of
 * its divider. Contact rows turn a runner entering or leaving a lane volume into values on its
 * RedZoneLane, which a frame hook and a speed hook then read while the remote switch is on. The
 * divider works apart from that state, by narrowing the front runner's steering limits. None of it
 * acts until RegisterRedZoneBehaviours has added the rows, the hooks and the bot's view of the
 * zone.
 */
#include "game/track/red_zone.h"

#include <string>

#include "engine/numbers.h"
#include "engine/platform.h"
#include "game/config/remote_config_loader.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"

namespace game {

namespace {

// The lane's ageing comes first of a runner's frame, before its stage is read from its age.
constexpr int kAgeingOrder = 10;
// The bot weighs a red zone's lane after every other offer at the same distance.
constexpr int kOfferPriority = 120;

// Read afresh on each call, so switching it off stops the ageing and the speed change even for a
// runner already marked as in a lane.
bool SwitchedOn() { return RemoteConfigLoader::redZoneConfig.isEnabled; }

// Each change of lane also clears the carried fraction of a month, so nothing left over from one
// lane is added in the next.
void SetLane(Character& runner, bool in, float speedMultiplier, float ageingSpeed) {
    RedZoneLane& lane = runner.State<RedZoneLane>();
    lane.m_isInRedZone = in;
    lane.m_redZoneSpeedMultiplier = speedMultiplier;
    lane.m_redZoneAgeingSpeed = ageingSpeed;
    lane.m_redZoneAgeBoost = 0.f;
}

// Time is stopped before the advert is asked for, so a completion that runs at once still has the
// last word and the game does not stay frozen.
void PlayRedZoneAdvert(Character& runner) {
    // The whole game waits for the advert; its completion puts time back.
    engine::Time::SetTimeScale(0.f);
    // The completion may run after the runner is gone, so it holds a Ref and checks what Get()
    // returns instead of keeping the reference.
    engine::Ref<Character> self(&runner);
    if (RemoteConfigLoader::redZoneConfig.useFs) {
        Brinekit::ShowInterstitial([] { engine::Time::SetTimeScale(1.f); }, true, std::string("red_zone"));
    } else {
        Brinekit::ShowRewardedVideo(
            [self](bool earned) {
                // An unearned video overwrites the fast lane's values with the slow lane's before
                // time restarts, so no running frame comes between the two. The interstitial
                // branch has no such fallback: its completion just restarts time.
                if (!earned)
                    if (Character* c = self.Get()) RedZoneLane::EnterSlowLane(*c);
                engine::Time::SetTimeScale(1.f);
            },
            "red_zone");
    }
}

// Age is kept in whole months, so fractions build up in m_redZoneAgeBoost until they make one. At
// 18 months a second and 60 frames a second each frame adds 0.3; the fourth reaches 1.2, which
// ages the runner one month and carries 0.2. Without the carry each 0.3 would be cut to zero and
// the runner would not age.
void Ageing(Character& runner) {
    RedZoneLane* lane = runner.FindState<RedZoneLane>();
    if (!SwitchedOn() || !lane || !lane->m_isInRedZone) return;
    lane->m_redZoneAgeBoost += lane->m_redZoneAgeingSpeed * engine::Time::deltaTime();
    const int whole = engine::TruncToInt(lane->m_redZoneAgeBoost);
    runner.ageMonths += whole;
    lane->m_redZoneAgeBoost -= float(whole);
}

float SpeedFactor(const Character& runner) {
    const RedZoneLane* lane = runner.FindState<RedZoneLane>();
    return SwitchedOn() && lane && lane->m_isInRedZone ? lane->m_redZoneSpeedMultiplier : 1.f;
}

// The lanes react to the runner whose volume touched them; a dead runner's volume leaving counts
// for nothing.
Character* LaneRunner(const Contact& c) { return c.runner && !c.runner->isDead ? c.runner : nullptr; }

// The barrier's and the body's local x are compared directly, so both parents must share the same
// sideways origin. With `restoreOther` the limit on the far side goes back to its original value,
// which undoes a narrowing left from when the runner was on the other side of the barrier.
void LaneBarrier(const Contact& c, bool restoreOther) {
    Character* front = c.front;
    if (front->locked || !front->rotateY) return;
    const engine::Transform* barrier = c.other->transform();
    const float r = front->rotateY->localPosition().x, b = barrier->localPosition().x, w = barrier->localScale().x;
    LaneLimits limits = NarrowForLaneBarrier({front->edgeValueMin, front->edgeValueMax}, r, b, w);
    if (restoreOther) {
        if (r >= b) limits.max = front->edgeValueMaxOg;
        else limits.min = front->edgeValueMinOg;
    }
    front->edgeValueMin = limits.min;
    front->edgeValueMax = limits.max;
}

glm::vec3 VolumeCentre(const engine::BoxCollider& box) { return box.transform()->TransformPoint(box.center.Get()); }

}  // namespace

// The limit is replaced, whatever `current` held. The gap is 2.5 widths on the barrier's outer
// side and 1.5 on the side facing the road's centre: with b = 1 and w = 0.2, a runner on the right
// gets min 1.5 and one on the left max 0.7. A runner exactly at b counts as right, and a barrier
// at 0 uses 2.5 on the right and 1.5 on the left.
LaneLimits NarrowForLaneBarrier(LaneLimits current, float r, float b, float w) {
    if (r >= b) current.min = b >= 0 ? b + w * 2.5f : b + w * 1.5f;
    else current.max = b < 0 ? b - w * 2.5f : b - w * 1.5f;
    return current;
}

bool RedZoneFastPathCollider::AdvertAvailable() {
    return (RemoteConfigLoader::redZoneConfig.useFs && Brinekit::IsInterstitialAvailable()) ||
           Brinekit::IsRewardedVideoAvailable();
}

void RedZoneFastPathCollider::Update() {
    if (!adIcon) return;
    const bool show = !m_pathTaken && AdvertAvailable();
    if (adIcon->activeSelf() != show) adIcon->SetActive(show);
}

// The flag must be set before Update, which then hides the icon at once instead of a frame later.
// The bot's offer reads that icon, so it turns to the slow lane from here on.
void RedZoneFastPathCollider::TakeLane() {
    m_pathTaken = true;
    Update();
}

// A fifth of the speed and 18 months a second: two seconds in the lane cost three years.
void RedZoneLane::EnterSlowLane(Character& runner) {
    SetLane(runner, true, 0.2f, 18.f);
    AnalyticsWrapper::SendRedZone(false);
}

void RedZoneLane::EnterFastLane(Character& runner) {
    PlayRedZoneAdvert(runner);
    SetLane(runner, true, 2.f, 0.f);
    AnalyticsWrapper::SendRedZone(true);
}

void RedZoneLane::Quit(Character& runner) { SetLane(runner, false, 1.f, 0.f); }

void RegisterRedZoneBehaviours(Behaviours& b) {
    b.contacts.Register(RedZoneFastPathCollider::kTag,
                        {.enter =
                             [](const Contact& c) {
                                 Character* runner = LaneRunner(c);
                                 if (!runner) return;
                                 if (auto* lane = c.InParents<RedZoneFastPathCollider>()) lane->TakeLane();
                                 RedZoneLane::EnterFastLane(*runner);
                             },
                         .exit = [](const Contact& c) {
                             if (Character* runner = LaneRunner(c)) RedZoneLane::Quit(*runner);
                         }});
    b.contacts.Register(RedZoneSlowPathCollider::kTag, {.enter =
                                                            [](const Contact& c) {
                                                                if (Character* runner = LaneRunner(c)) RedZoneLane::EnterSlowLane(*runner);
                                                            },
                                                        .exit = [](const Contact& c) {
                                                            if (Character* runner = LaneRunner(c)) RedZoneLane::Quit(*runner);
                                                        }});
    b.contacts.Register("LaneBarrier", {.enter = [](const Contact& c) { LaneBarrier(c, false); },
                                        .stay = [](const Contact& c) { LaneBarrier(c, true); },
                                        .exit = [](const Contact& c) {
                                            // Enter and stay narrow just the front runner, but a
                                            // different runner may be in front by now, so every
                                            // runner gets its original limits back.
                                            for (Character* r : c.EveryRunner()) {
                                                r->edgeValueMin = r->edgeValueMinOg;
                                                r->edgeValueMax = r->edgeValueMaxOg;
                                            }
                                        }});
    b.runner.Add(RunnerPoint::FrameStart, kAgeingOrder, Ageing);
    b.runner.SpeedFactor(SpeedFactor);

    // The bot sees the zone along its whole length, by its fast lane.
    TrackSight sight = TrackSight::Of<RedZoneFastPathCollider>("RedZone");
    sight.bin = [](engine::Scene& scene, TrackBins& bins) {
        for (RedZoneFastPathCollider* lane : scene.FindObjectsOfType<RedZoneFastPathCollider>(true)) {
            const engine::Transform* zone = lane->transform()->parent() ? lane->transform()->parent() : lane->transform();
            const auto* box = lane->GetComponent<engine::BoxCollider>();
            // The stretch runs from the zone's origin to the far end of the lane's box: a centre
            // at z 10 with a length of 20 gives 20. Without a box it has no length.
            bins.Stretch(*lane, *zone, 0.f, box ? box->center.Get().z + box->size.Get().z * 0.5f : 0.f);
        }
    };
    // The fast lane while its advert board shows; the slow lane mirrors it across the divider.
    sight.priority = kOfferPriority;
    sight.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        auto& lane = static_cast<RedZoneFastPathCollider&>(c);
        const auto* box = lane.GetComponent<engine::BoxCollider>();
        const engine::Transform* zone = lane.transform()->parent();
        if (!box || !zone) return;
        glm::vec3 target = VolumeCentre(*box);
        if (!(lane.adIcon && lane.adIcon->activeSelf())) {
            // The mirroring is done in the zone's own space, so it holds for a turned road, but
            // the zone's origin must lie on the divider: a fast lane at local x 1.5 puts the slow
            // one at -1.5.
            const glm::vec3 local = zone->InverseTransformPoint(target);
            target = zone->TransformPoint({-local.x, local.y, local.z});
        }
        consider(v.Relative(zone->position()), v.Relative(target).x);
    };
    b.sights.Register(std::move(sight));
}

}  // namespace game
