/*
 * Runs a skull hazard with two endless tweens, one spinning the aura and one sweeping the skull
 * sideways, both set up in Start. The handler registered for the skull's tag calls Pickup, which
 * takes effect once: it stops both tweens, swaps the visuals for the pickup particles and leaves
 * them three seconds before the object is destroyed. The ragdoll helper is separate and switches
 * its animator off after a random delay.
 */
#include "game/runner/death_skull.h"

#include "engine/animator.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/runner/contact_table.h"
#include "game/services/vibration_manager.h"

namespace game {

void DeathSkull::Start() {
    if (auraParticles) {
        engine::Transform* aura = auraParticles->transform();
        // The end angle is the same facing as the start, so the beyond-360 mode is what makes a
        // full turn of it.
        engine::TweenManager::Get()
            .ToEuler([aura] { return aura->localEulerAngles(); }, [aura](glm::vec3 e) { aura->SetLocalEulerAngles(e); },
                     aura->localEulerAngles() + glm::vec3(0.f, 360.f, 0.f), 2.f, engine::RotateMode::FastBeyond360)
            .SetEase(engine::Ease::Linear)
            .SetTarget(aura)
            .SetLink(auraParticles->AliveFlag())
            .SetLoops(-1, engine::LoopType::Restart)
            .SetDecorative(aura);
    }
    if (movingSkull && skull) {
        engine::Transform* t = skull->transform();
        t->SetLocalPositionX(-1.f);
        // The sweep covers two units, from -1 to 1, at constant speed: 2 seconds means 1 unit per
        // second.
        m_sweepSeconds = engine::Random::Range(1.5f, 2.5f);
        engine::DoTo([t] { return t->localPosition().x; }, [t](float x) { t->SetLocalPositionX(x); }, 1.f, m_sweepSeconds)
            .SetEase(engine::Ease::Linear)
            .SetTarget(t)
            .SetLink(skull->AliveFlag())
            .SetLoops(-1, engine::LoopType::Yoyo)
            // Far from the camera a sweep rests; near it the skull is exactly where it would be.
            .SetDecorative(t);
    }
}

void RegisterSkullContacts(ContactTable& table) {
    table.Register(DeathSkull::kTag, {.enter = [](const Contact& c) {
        // Only Pickup guards against repeats; the vibration, sound and death do not depend on a
        // skull being found.
        if (auto* skull = c.InParents<DeathSkull>()) skull->Pickup();
        VibrationManager::Vibrate(HapticTypes::Failure);
        if (c.gm) Contact::Sound(c.gm->soundDeathSkull, 0.5f);
        c.front->Die(false);
    }});
}

void DeathSkull::Pickup() {
    if (pickedUp) return;
    pickedUp = true;
    if (skull)
        if (auto* box = skull->GetComponentInChildren<engine::BoxCollider>(true)) box->SetEnabled(false);
    if (pickupParticles) pickupParticles->transform()->SetParent(transform(), true);
    // Tweens are found by the transform given to SetTarget in Start, so both places must name the
    // same one.
    if (auraParticles) engine::TweenManager::Get().KillByTarget(auraParticles->transform());
    if (skull) engine::TweenManager::Get().KillByTarget(skull->transform());
    if (skull) skull->SetActive(false);
    if (auraParticles) auraParticles->SetActive(false);
    if (pickupParticles) pickupParticles->SetActive(true);
    engine::Destroy(gameObject(), 3.f);
}

void RagDoll::Start() { time = engine::Random::Range(1.f, 4.f); }

void RagDoll::Update() {
    counter += engine::Time::deltaTime();
    if (counter > time)
        if (auto* anim = GetComponent<engine::Animator>(); anim && anim->enabled()) anim->SetEnabled(false);
}

}  // namespace game
