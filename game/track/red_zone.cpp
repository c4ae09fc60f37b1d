#include "game/track/red_zone.h"

#include "game/config/remote_config_loader.h"
#include "game/runner/character.h"
#include "game/services/brinekit.h"
#include "game/track/track_fx.h"

namespace game {

Character* RunnerOfVolume(const engine::Collider* other) {
    if (!other || !other->transform()->parent()) return nullptr;
    Character* runner = other->GetComponentInParent<Character>();
    // A waiting baby standing in the zone is not in a lane until it runs.
    return runner && runner->startedRunning && !runner->isDead ? runner : nullptr;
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

void RedZoneFastPathCollider::OnTriggerEnter(engine::Collider* other) {
    Character* runner = RunnerOfVolume(other);
    if (!runner) return;
    m_pathTaken = true;
    Update();
    runner->RedZoneEnterFastLane();
}

void RedZoneFastPathCollider::OnTriggerExit(engine::Collider* other) {
    if (Character* runner = RunnerOfVolume(other)) runner->RedZoneQuit();
}

void RedZoneSlowPathCollider::OnTriggerEnter(engine::Collider* other) {
    if (Character* runner = RunnerOfVolume(other)) runner->RedZoneEnterSlowLane();
}

void RedZoneSlowPathCollider::OnTriggerExit(engine::Collider* other) {
    if (Character* runner = RunnerOfVolume(other)) runner->RedZoneQuit();
}

}  // namespace game
