#include "game/runner/autoplay_hazards.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/config/remote_config_loader.h"
#include "game/runner/character.h"
#include "game/runner/death_skull.h"
#include "game/track/bridge.h"
#include "game/track/cars_obstacle.h"
#include "game/track/jump_pads.h"
#include "game/track/red_zone.h"
#include "game/track/roadside_machines.h"
#include "game/ui/screen_autoplay.h"

namespace game::autoplay_hazards {

namespace {

constexpr float kRunnerHalf = 0.4f;     // the runner's volume, half its width and depth
constexpr float kClearance = 0.06f;     // what the bot keeps from a car or a machine, on top
constexpr float kTimePad = 0.02f;       // seconds of slack either side of a car's crossing
constexpr float kMachineHalf = 0.75f;   // half a machine's width
constexpr float kPlankLead = 0.7f;      // how far ahead on a bridge the bot looks for its plank
constexpr float kMachineNotice = 8.f;   // how far ahead a machine passed by starts to count
constexpr float kXStep = 0.05f;         // the places across the road the bot weighs
constexpr int kCarSamples = 8;          // moments of a car's crossing weighed
// Cars the runner meets later than this are left for later: there is time to move then, and
// weighing them now with the next ones could leave no place free at all.
constexpr float kReactTime = 0.6f;
constexpr float kWallTime = 0.05f;

struct Span {
    float lo, hi;
    bool wall = false;  // a car the runner is already crossing the lane of: no way through it now
    bool soft = false;  // a machine or a skull: kept from unless a car leaves no other place
    bool Holds(float x) const { return x > lo && x < hi; }
};

glm::vec3 VolumeCentre(const engine::BoxCollider* box) { return box->transform()->TransformPoint(box->center.Get()); }

bool WorthVisiting(const ItemDispenser& d, const Character& r) {
    return d.BestOfferFor(r.ageMonths, ScreenAutoplay::AdvertsEarned()) != nullptr;
}

float PathSpeed(const Character& r) {
    float speed = r.speedForward;
    if (RemoteConfigLoader::redZoneConfig.isEnabled && r.m_isInRedZone) speed *= r.m_redZoneSpeedMultiplier;
    return speed;
}

// Where each car of a crossing will be while the runner crosses that car's lane.
void CarSpans(const View& v, const CarsObstacle& cars, std::vector<Span>* out) {
    const float speed = PathSpeed(v.runner);
    if (cars.stopEverything || speed < 0.5f) return;
    const glm::vec3 along = glm::vec3(v.toRunner * glm::vec4(cars.DriveDirection(), 0.f));
    const glm::vec3 size = cars.CarSize();
    const float hx = std::fabs(along.x) * size.z * 0.5f + std::fabs(along.z) * size.x * 0.5f;
    const float hz = std::fabs(along.z) * size.z * 0.5f + std::fabs(along.x) * size.x * 0.5f;
    for (int car = 0; car < 2; ++car) {
        // The cars seen now moved last frame; the runner has moved this frame already.
        const float lag = engine::Time::deltaTime();
        glm::vec3 now;
        cars.Forecast(car, lag, &now);
        const float z = v.Relative(now).z;
        const float from = std::max(0.f, (z - hz - kRunnerHalf) / speed - kTimePad);
        const float to = (z + hz + kRunnerHalf) / speed + kTimePad;
        if (to < 0.f || from > kReactTime) continue;
        for (int k = 0; k <= kCarSamples; ++k) {
            glm::vec3 at;
            if (!cars.Forecast(car, lag + from + (to - from) * float(k) / float(kCarSamples), &at)) continue;
            const float x = v.Relative(at).x;
            out->push_back({x - hx - kRunnerHalf - kClearance, x + hx + kRunnerHalf + kClearance, from <= kWallTime});
        }
    }
}

// A machine passed by, once it is near enough that the runner should be steering round it.
void MachineSpan(const View& v, const engine::Component& machine, std::vector<Span>* out) {
    const glm::vec3 rel = v.Relative(machine.transform()->position());
    if (rel.z < -kMachineHalf || rel.z > kMachineNotice) return;
    out->push_back({rel.x - kMachineHalf - kRunnerHalf - kClearance, rel.x + kMachineHalf + kRunnerHalf + kClearance, false, true});
}

bool Blocked(const std::vector<Span>& spans, float x, bool hardOnly = false) {
    return std::any_of(spans.begin(), spans.end(), [x, hardOnly](const Span& s) { return (!hardOnly || !s.soft) && s.Holds(x); });
}

}  // namespace

void Aims(const View& v, const std::function<void(glm::vec3 rel, float x)>& consider) {
    for (const ATMScript* atm : v.sight.atms)
        if (atm->InOrder() && atm->m_boxCollider && atm->m_boxCollider->enabled()) {
            const glm::vec3 rel = v.Relative(VolumeCentre(atm->m_boxCollider));
            consider(rel, rel.x);
        }
    for (const ItemDispenser* d : v.sight.dispensers)
        if (d->m_boxCollider && d->m_boxCollider->enabled() && WorthVisiting(*d, v.runner)) {
            const glm::vec3 rel = v.Relative(VolumeCentre(d->m_boxCollider));
            consider(rel, rel.x);
        }
    for (const Bridge* bridge : v.sight.bridges)
        if (!bridge->activated() && bridge->m_button) {
            const glm::vec3 rel = v.Relative(bridge->m_button->transform()->position());
            consider(rel, rel.x);
        }
    // The fast lane while its advert board shows; the slow lane mirrors it across the divider.
    for (const RedZoneFastPathCollider* lane : v.sight.redZones) {
        const auto* box = lane->GetComponent<engine::BoxCollider>();
        const engine::Transform* zone = lane->transform()->parent();
        if (!box || !zone) continue;
        glm::vec3 target = VolumeCentre(box);
        if (!(lane->adIcon && lane->adIcon->activeSelf())) {
            const glm::vec3 local = zone->InverseTransformPoint(target);
            target = zone->TransformPoint({-local.x, local.y, local.z});
        }
        consider(v.Relative(zone->position()), v.Relative(target).x);
    }
}

bool Forced(const View& v, AutoplayAim* aim) {
    const Character& r = v.runner;
    for (const JumpObstacle* jump : v.sight.jumps)
        for (engine::GameObject* pad : jump->m_jumpPads) {
            const JumpPad* p = pad ? pad->GetComponent<JumpPad>() : nullptr;
            if (!p || !p->live()) continue;
            const glm::vec3 rel = v.Relative(pad->transform()->position());
            if (rel.z > v.settings.lookAhead || (!r.jumpingMode && rel.z >= aim->ahead)) break;
            aim->x = rel.x;
            aim->ahead = rel.z;
            return true;
        }
    if (!r.rotateY) return false;
    for (const Bridge* bridge : v.sight.bridges) {
        if (!bridge->activated()) continue;
        const float start = v.Relative(bridge->transform()->position()).z;
        const float end = v.Relative(bridge->transform()->TransformPoint({0.f, 0.f, bridge->m_length})).z;
        if (!r.isOnBridge && (start > 2.5f || end < 0.f)) continue;
        glm::vec3 plank;
        const glm::vec3 lead = r.rotateY->position() + r.transform()->forward() * std::max(kPlankLead, start + 0.4f);
        if (!bridge->PlankUnder(lead, &plank)) continue;
        aim->x = v.Relative(plank).x;
        aim->ahead = std::max(0.f, start);
        return true;
    }
    return false;
}

float Dodge(const View& v, float x, float lo, float hi) {
    std::vector<Span> spans;
    for (const CarsObstacle* cars : v.sight.cars) CarSpans(v, *cars, &spans);
    for (const ATMScript* atm : v.sight.atms)
        if (!atm->InOrder()) MachineSpan(v, *atm, &spans);
    for (const ItemDispenser* d : v.sight.dispensers)
        if (!WorthVisiting(*d, v.runner)) MachineSpan(v, *d, &spans);
    const float here = v.runner.rotateY ? v.runner.rotateY->localPosition().x : x;
    // How far the runner can slide either way before a car it is crossing beside stands in the way.
    float reachLo = lo, reachHi = hi;
    bool trapped = false;
    for (const Span& s : spans) {
        if (!s.wall) continue;
        if (s.Holds(here)) trapped = true;
        else if (s.hi <= here) reachLo = std::max(reachLo, s.hi);
        else reachHi = std::min(reachHi, s.lo);
    }
    auto reachable = [&](float c) { return trapped || (c >= reachLo && c <= reachHi); };
    if (!Blocked(spans, x) && reachable(x)) return x;
    // Skulls count too once the bot has to move.
    for (const DeathSkull* skull : v.sight.skulls) {
        if (skull->pickedUp || !skull->skull) continue;
        const glm::vec3 rel = v.Relative(skull->skull->transform()->position());
        if (rel.z > -0.2f && rel.z <= v.settings.lookAhead)
            spans.push_back({rel.x - v.settings.hazardMargin, rel.x + v.settings.hazardMargin, false, true});
    }
    // The free place nearest the aim; out of a car's way by the shortest slide when already in it.
    // The finger stops within its dead zone of the aim, so a place that leaves that much to spare
    // comes first.
    const float from = trapped ? here : x;
    for (bool hardOnly : {false, true})
        for (float spare : {v.settings.deadZone + 0.02f, 0.f}) {
            float best = here, bestOff = 1e30f;
            for (float c = lo; c <= hi + 1e-4f; c += kXStep)
                if (reachable(c) && !Blocked(spans, c - spare, hardOnly) && !Blocked(spans, c, hardOnly) &&
                    !Blocked(spans, c + spare, hardOnly) && std::fabs(c - from) < bestOff) {
                    best = c;
                    bestOff = std::fabs(c - from);
                }
            if (bestOff < 1e30f) return best;
        }
    return here;
}

}  // namespace game::autoplay_hazards
