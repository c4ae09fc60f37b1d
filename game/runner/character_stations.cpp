// Character: the stations along the track — gates the runner waits at (and the fever routine that
// breaks one instead), portals, the roadside machines, pools, and the red-zone lanes.
#include <algorithm>
#include <cstdlib>

#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/maths.h"
#include "game/config/remote_config_loader.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/localization.h"
#include "game/services/vibration_manager.h"
#include "game/track/obstacle_portal.h"

namespace game {

// ---- shared moves ----

void Character::BrakeAtStation() {
    // Clears any recovery still under way, then takes speedForward to 0 in a tenth of a second.
    engine::TweenManager::Get().KillById(kSpeedTweenId);
    engine::DoTo([this] { return speedForward; }, [this](float v) { speedForward = v; }, 0.f, 0.1f)
        .SetId(kBrakeTweenId)
        .SetLink(AliveFlag());
}

void Character::RecoverSpeed(float time) {
    // Climbs from whatever the speed is now, so it suits both a full stop and a slow pool walk.
    engine::DoTo([this] { return speedForward; }, [this](float v) { speedForward = v; }, speedOg, time)
        .SetId(kSpeedTweenId)
        .SetLink(AliveFlag());
}

// This runner and every follower behind it in the stack.
void Character::AnimStateAll(AnimState state) {
    SetAnimState(state);
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c && c != this) c->SetAnimState(state);
}

// ---- gates ----

void Character::EnterObstacle(Obstacle* gate) {
    // timeTicking is shared by gates, portals and machines, so while one of them holds the runner
    // the others are ignored.
    if (timeTicking || isDead || !gate) return;
    timeTicking = true;
    gate->character = this;
    currentObstacle = gate;
    // An ordinary runner starts the gate's clock and waits. A fevered one starts no clock and runs
    // the routine that breaks the gate, and feverOn keeps that routine from starting twice. Both
    // brake.
    if (!isFevered) {
        gate->StartClock();
        AnimStateAll(AnimState::Wait);
    } else if (!feverOn) {
        StartCoroutine(FeverRoutine());
        if (GameManager* gm = GameManager::Instance()) gm->ResetFever();
    }
    BrakeAtStation();
}

void Character::ExitObstacle(Obstacle* gate) {
    // From 0.9 seconds in, the fever routine holds the lock and does this clean-up itself, so
    // leaving the gate must not interfere.
    if (locked) return;
    // The gate being left need not be the current one, so both clocks are stopped.
    if (currentObstacle) currentObstacle->StopClock();
    timeTicking = false;
    if (gate) gate->StopClock();
    currentObstacle = nullptr;
    // While fever is on, the routine restores speed and animation at its end; doing it here would
    // send the runner off too early.
    if (isDead || feverOn) return;
    RecoverSpeed(0.5f);
    AnimStateAll(AnimState::Run);
}

engine::Routine Character::FeverRoutine() {
    // Counting from the start: the hack animation at 0.2 seconds, the lock at 0.9, the gate tips
    // at 1.1, the camera shakes at 1.3, the barrier goes at 1.4 and the runner is released at
    // 1.65.
    feverOn = true;
    if (GameManager* gm = GameManager::Instance())
        if (HudPort* hud = gm->m_inGameView.Get()) hud->ShowMessage(Localization::instance().GetTranslation("Fever.LifeHack"), 2.f, engine::Pack({119, 255, 119, 255}), 45.f);
    co_await engine::WaitForSeconds(0.2);
    if (activeAnim) activeAnim->SetTrigger("Hack1");
    co_await engine::WaitForSeconds(0.7);
    locked = true;
    co_await engine::WaitForSeconds(0.2);
    // The gate can vanish during the waits below, so it is kept as a Ref and looked up again. It
    // stays empty if ExitObstacle cleared currentObstacle before the lock, and then nothing tips,
    // shakes or breaks.
    engine::Ref<Obstacle> tipped;
    if (currentObstacle) {
        tipped = engine::Ref<Obstacle>(currentObstacle);
        engine::Transform* t = currentObstacle->transform();
        // Multiplying on the right turns the gate 90 degrees about its own x axis, whichever way
        // it faces on the track.
        const glm::quat to = t->localRotation() * engine::maths::AngleAxis(glm::radians(90.f), glm::vec3(1.f, 0.f, 0.f));
        engine::DoTo([t] { return t->localRotation(); }, [t](glm::quat q) { t->SetLocalRotation(q); }, to, 0.5f)
            .SetEase(engine::Ease::OutBounce)
            .SetTarget(t)
            .SetLink(currentObstacle->AliveFlag());
        if (engine::GameObject* hit = currentObstacle->hitParticles) {
            // The effect follows the label's height: a labelYPos of 3 gives a local y of 1.
            hit->transform()->SetLocalPosition({0.f, labelYPos * 0.5f - 0.5f, -0.5f});
            hit->SetActive(true);
        }
    }
    co_await engine::WaitForSeconds(0.2);
    if (tipped)
        if (auto* cam = FindPort<RunnerCameraPort>()) cam->Shake(0.4f, 0.2f);
    co_await engine::WaitForSeconds(0.1);
    if (Obstacle* gate = tipped.Get()) gate->DestroyBarrier(true);
    co_await engine::WaitForSeconds(0.25);
    // The flags are cleared even if the runner died meanwhile, but speed and run animation come
    // back only for a living one.
    currentObstacle = nullptr;
    timeTicking = false;
    if (!isDead) {
        RecoverSpeed(0.5f);
        SetAnimState(AnimState::Run);
    }
    locked = false;
    isFevered = false;
    feverOn = false;
}

// ---- portals ----

void Character::EnterPortal(ObstaclePortal* portal) {
    if (timeTicking || !portal) return;
    // Stays set until the routine ends, so the neighbouring portal cannot fire before its row has
    // been switched off.
    timeTicking = true;
    currentObstaclePortal = portal;
    StartCoroutine(PortalRoutine(portal));
}

engine::Routine Character::PortalRoutine(ObstaclePortal* portal) {
    // Held as a Ref because the portal may be gone after DestroyPortal and the wait.
    engine::Ref<ObstaclePortal> ref(portal);
    GameManager* gm = GameManager::Instance();
    if (gm)
        for (Character* c : gm->runnerStack)
            if (c) c->ageMonths = std::max(0, c->ageMonths + portal->m_ageAmount);  // never below 0, as pills and pools
    // The score takes the whole amount even when the age was cut short: a portal of -24 takes a
    // runner of 10 months to 0 but still adds 24.
    if (portal->m_isRight && gm) gm->AddScore(std::abs(portal->m_ageAmount));
    VibrationManager::Vibrate(HapticTypes::HeavyImpact);
    portal->DestroyPortal();
    co_await engine::WaitForSeconds(0.05);
    if (ObstaclePortal* p = ref.Get())
        if (auto* row = p->GetComponentInParent<ObstaclePortalRow>()) row->DeactivateBarriers();
    timeTicking = false;
}

// ---- roadside machines ----

void Character::EnterATM() {
    // Uses the same timeTicking hold as the gates, which also stops the runner from leaning in
    // Steering. There is no clock or current obstacle to keep.
    if (timeTicking || isDead) return;
    timeTicking = true;
    ShowLabel(false);
    AnimStateAll(AnimState::Wait);
    BrakeAtStation();
}

void Character::ExitATM() {
    // Released before the check for death, so a runner that died at the machine does not keep the
    // hold.
    timeTicking = false;
    ShowLabel(true);  // whatever the development switch that hides the label says
    if (isDead) return;
    RecoverSpeed(0.5f);
    AnimStateAll(AnimState::Run);
}

void Character::EnterItemDispenser() { EnterATM(); }
void Character::ExitItemDispenser() { ExitATM(); }

// ---- pools ----

void Character::EnterPool(bool isDeath, bool keepRunning) {
    // One pool at a time: a second volume touched before ExitPool changes nothing.
    if (isDead || inHealPool || inDeathPool) return;
    (isDeath ? inDeathPool : inHealPool) = true;
    // A speed tween still running would overwrite the wading speed set below.
    engine::TweenManager::Get().KillById(kSpeedTweenId);
    if (keepRunning) {
        inRunPool = true;
    } else {
        speedForward = 2.5f;
        SetAnimState(AnimState::Walk);
    }
    GameManager* gm = GameManager::Instance();
    if (gm)
        for (Character* c : gm->runnerStack) {
            if (!c || c == this) continue;
            c->SetAnimState(AnimState::Walk);
            (isDeath ? c->inDeathPool : c->inHealPool) = true;
        }
    if (splashTemplate && rotateY)
        engine::Instantiate(splashTemplate, rotateY->position() + transform()->forward(), splashTemplate->transform()->rotation(),
                            gm ? gm->transform() : nullptr);
    if (gm) PlayOneShot(gm->soundPoolSplash, 0.4f);
    // The entry splash has just played, so the repeats begin after 0.75 seconds and then come
    // every half second until ExitPool cancels them by name.
    InvokeRepeating("Splash", 0.75f, 0.5f, [this] { Splash(); });
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
}

void Character::Splash() {
    GameManager* gm = GameManager::Instance();
    if (rippleTemplate && rotateY)
        engine::Instantiate(rippleTemplate, rotateY->position(), rippleTemplate->transform()->rotation(), gm ? gm->transform() : nullptr);
    if (gm) PlayOneShot(gm->soundPoolSplash, 0.4f);
}

void Character::ExitPool() {
    inHealPool = false;
    inDeathPool = false;
    inRunPool = false;
    // Stops an older ramp before RecoverSpeed starts a new one under the same id.
    engine::TweenManager::Get().KillById(kSpeedTweenId);
    CancelInvoke("Splash");
    if (isDead) return;
    RecoverSpeed(0.6f);
    AnimStateAll(AnimState::Run);
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c && c != this) c->inHealPool = c->inDeathPool = false;
}

void Character::PoolAgeing() {
    if (isDead) return;
    // Each call takes off 3 months, or 5 when running through, and stops at 0: 4 months in a
    // run-through healing pool become 0, not -1. The other pool adds the same amounts with no
    // upper limit here.
    if (inHealPool) ageMonths = std::max(0, ageMonths - (inRunPool ? 5 : 3));
    if (inDeathPool) ageMonths += inRunPool ? 5 : 3;
}

// ---- red zone ----

void Character::RedZoneEnterSlowLane() {
    // Slow lane: a fifth of the speed, with ageing set to 18. It is also where a runner ends up
    // after a rewarded advert that was not earned.
    m_isInRedZone = true;
    m_redZoneSpeedMultiplier = 0.2f;
    m_redZoneAgeingSpeed = 18.f;
    m_redZoneAgeBoost = 0.f;
    AnalyticsWrapper::SendRedZone(false);
}

void Character::RedZoneEnterFastLane() {
    PlayRedZoneAdvert();
    m_isInRedZone = true;
    // Fast lane: double speed and no red-zone ageing.
    m_redZoneSpeedMultiplier = 2.f;
    m_redZoneAgeingSpeed = 0.f;
    m_redZoneAgeBoost = 0.f;
    AnalyticsWrapper::SendRedZone(true);
}

void Character::PlayRedZoneAdvert() {
    // The whole game waits for the advert; its completion puts time back.
    engine::Time::SetTimeScale(0.f);
    // The runner may be gone when the advert ends, so the callback holds a Ref rather than this.
    engine::Ref<Character> self(this);
    if (RemoteConfigLoader::redZoneConfig.useFs) {
        // This kind of advert reports no reward, so its completion only restarts time and the fast
        // lane stands.
        Brinekit::ShowInterstitial([] { engine::Time::SetTimeScale(1.f); }, true, std::string("red_zone"));
    } else {
        Brinekit::ShowRewardedVideo(
            [self](bool earned) {
                // Without the reward the slow lane's values replace the fast ones, before time
                // starts again.
                if (!earned)
                    if (Character* c = self.Get()) c->RedZoneEnterSlowLane();
                engine::Time::SetTimeScale(1.f);
            },
            "red_zone");
    }
}

void Character::RedZoneQuit() {
    // Back to neutral: the multiplier returns to 1 rather than 0, so it has no effect on the speed
    // it scales.
    m_isInRedZone = false;
    m_redZoneSpeedMultiplier = 1.f;
    m_redZoneAgeingSpeed = 0.f;
    m_redZoneAgeBoost = 0.f;
}

}  // namespace game
