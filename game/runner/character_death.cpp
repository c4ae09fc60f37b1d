// Character: deaths (struck down, falling, the grave), the body after death, the lead passing to
// the next runner, and the small height and fall helpers the deaths and climbs share.
#include <algorithm>

#include "engine/physics.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/level_end/grave_platform.h"
#include "game/runner/character.h"
#include "game/services/ads_wrapper.h"

namespace game {

namespace {

constexpr int kClimbLayer = 11;

void Fail(float delay, int ageAtDeath, std::string cause) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::Ref<GameManager> manager(gm);
    auto fail = [manager, delay, ageAtDeath, cause] {
        if (GameManager* m = manager.Get()) m->LevelFail(delay, ageAtDeath, cause);
    };
    if (AdsWrapper* ads = AdsWrapper::Instance()) ads->OnLevelFailed(fail);
    else fail();
}

void Hide(engine::ParticleEffect* fx) {
    if (fx) fx->gameObject()->SetActive(false);
}

}  // namespace

int Character::DeathStart(bool stopObstacleClock) {
    isDead = true;
    if (engine::BoxCollider* box = boxVolume()) box->SetEnabled(false);
    CancelInvoke();
    if (stepsParticles) stepsParticles->Stop();
    if (stairsParticles) stairsParticles->Stop();
    engine::TweenManager::Get().KillById(kSpeedTweenId);
    engine::TweenManager::Get().KillById(kOutsideSpeedTweenId);
    GameManager* gm = GameManager::Instance();
    const int age = gm && !gm->runnerStack.empty() && gm->runnerStack.front() ? gm->runnerStack.front()->ageMonths : ageMonths;
    if (stopObstacleClock && currentObstacle) currentObstacle->StopClock();
    speedForward = 0;
    locked = true;
    ShowLabel(false);
    return age;
}

// Takes this runner out of the stack. When it led, the next runner takes the lead (gliding into
// its place first after a car); the last runner's death ends the run. A follower that dies (of
// old age, the only way one can) just leaves the line, and the runners behind it close up.
void Character::PassLeadOrFail(float delay, int ageAtDeath, const char* cause, bool glide) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    auto& stack = gm->runnerStack;
    // Runners whose objects are gone leave the line first, so the lead passes to one that lives.
    if (std::erase_if(stack, [](const LiveRef<Character>& r) { return !r; }) > 0)
        for (size_t i = 0; i < stack.size(); ++i) stack[i]->runnerStackIndex = int(i);
    if (stack.size() <= 1) {
        Fail(delay, ageAtDeath, cause);
        return;
    }
    Hide(speedStreaks);
    auto it = std::find(stack.begin(), stack.end(), this);
    const bool led = it == stack.begin() || it == stack.end();
    if (it != stack.end()) {
        if (!led)
            for (auto behind = it + 1; behind != stack.end(); ++behind)
                if (*behind) --(*behind)->runnerStackIndex;
        stack.erase(it);
    } else {
        stack.erase(stack.begin());
    }
    if (!led || stack.empty() || !stack.front()) return;
    Character* next = stack.front();
    if (glide) {
        next->m_glideDistance = distanceTravelled;
        next->MatchFrontRunnerPos(transform()->position(), rotateY ? rotateY->localPosition() : glm::vec3(0.f));
    } else {
        next->BecomeFrontRunner();
    }
}

void Character::Die(bool cardeath) {
    if (isDead) return;
    const int age = DeathStart(true);
    GameManager* gm = GameManager::Instance();
    const size_t runners = gm ? gm->runnerStack.size() : 1;
    auto fallOnEscalator = [&] {
        if (activeAnim) activeAnim->CrossFadeInFixedTime("Die", 0.2f, 0, 2.25f);
        if (!rotateY) return;
        engine::TweenManager::Get().KillByTarget(rotateY);
        engine::Transform* body = rotateY;
        engine::DoTo([body] { return body->position(); }, [body](glm::vec3 p) { body->SetPosition(p); }, escalatorDiePos, 2.f)
            .SetEase(engine::Ease::OutBounce)
            .SetTarget(body)
            .SetLink(AliveFlag());
    };
    if (cardeath) {
        if (activeAnim) activeAnim->SetBool("Die2", true);
        PassLeadOrFail(2.f, age, "car", true);
    } else if (runners > 1) {
        if (moveUpEscalator) fallOnEscalator();
        else if (activeAnim) activeAnim->SetBool(endStairs || goingUp || inEnd ? "Die" : "Die3", true);
        PassLeadOrFail(2.f, age, "killed_by_obstacle", false);
    } else {
        if (moveUpEscalator) {
            if (activeAnim) activeAnim->CrossFadeInFixedTime("Die", 0.2f, 0, 2.25f);
            if (rotateY) engine::TweenManager::Get().KillByTarget(rotateY);
            // The camera goes down with the body.
            if (CameraPort* cam = m_camera.Get(); cam && rotateY) cam->ChangeParent(rotateY);
            fallOnEscalator();
        } else if (activeAnim) {
            activeAnim->SetBool("Die", true);
        }
        PassLeadOrFail(2.f, age, "killed_by_obstacle", false);
    }
    PlayOneShot(deathsound, 0.65f);
    if (rotateY && rotateY->localPosition().y > 0 && !inEnd && !moveUpEscalator && !heightChanged)
        Invoke("ResetY", 1.1f, [this] { ResetY(); });
}

void Character::DieFall(bool jumpfall) {
    if (isDead) return;
    const int age = DeathStart(false);
    if (activeAnim) activeAnim->CrossFadeInFixedTime("Fly", 0.1f);
    PassLeadOrFail(1.25f, age, "fall", false);
    PlayOneShot(fallsound, 0.2f);
    if (activeCharacter) {
        engine::Transform* body = activeCharacter->transform();
        engine::DoTo([body] { return body->localPosition().y; }, [body](float y) { body->SetLocalPositionY(y); }, -30.f,
                     jumpfall ? 6.f : 8.f)
            .SetEase(engine::Ease::OutSine)
            .SetTarget(body)
            .SetLink(activeCharacter->AliveFlag());
    }
}

void Character::StartDieGrave() { StartCoroutine(DieGraveRoutine()); }

engine::Routine Character::DieGraveRoutine() {
    if (isDead) co_return;
    DeathStart(false);
    PlayOneShot(deathsound, 0.65f);
    if (activeAnim) activeAnim->CrossFadeInFixedTime("Die", 0.2f);
    GameManager* gm = GameManager::Instance();
    if (gm && gm->runnerStack.size() >= 2) {
        PassLeadOrFail(0.f, ageMonths, "", false);
        engine::DelayedCall(0.1f, [] { if (auto* cam = FindPort<RunnerCameraPort>()) cam->SwitchToFlyCam(); }, true);
        co_return;
    }
    SetSpeedStreaksROT(5.f);
    // The grave rises one step ahead, on the path, from under the floor.
    engine::Ref<Grave> grave;
    EndPlatformAlt* platform = gm && gm->spawnedLevel && gm->spawnedLevel->endPlatformAlt
                                   ? gm->spawnedLevel->endPlatformAlt->GetComponent<EndPlatformAlt>()
                                   : nullptr;
    if (platform) {
        platform->SwitchOffCash();
        const glm::vec3 p = transform()->position(), ahead = transform()->forward();
        grave = platform->PlaceGrave({p.x + ahead.x, EndPlatformAlt::kGraveHeight, p.z + ahead.z});
        // Only the flying gate writes the years; a runner buried before it still gets both.
        if (yearTo == 0) EndPlatformAlt::WriteTombstoneYears(*this, engine::DeviceClock::CurrentYear(), gm->upgradesDeathAgeLevel);
        if (Grave* g = grave.Get()) g->SetTombstoneYears(yearFrom, yearTo);
    }
    if (auto* cam = FindPort<RunnerCameraPort>()) cam->SwitchToGraveCam();
    co_await engine::WaitForSeconds(0.5);
    engine::DoTo([this] { return xPos; }, [this](float v) { xPos = v; }, 0.f, 0.25f).SetEase(engine::Ease::Linear).SetLink(AliveFlag());
    co_await engine::WaitForSeconds(0.25);
    if (activeAnim) activeAnim->CrossFadeInFixedTime("DieGrave", 0.1f);
    if (Grave* g = grave.Get(); g && g->m_bodyLocation && rotateY) {
        // The body is laid into the coffin and the burial starts once it lies there.
        engine::Transform* body = rotateY;
        body->SetParent(g->m_bodyLocation, true);
        engine::DoLocalMove(body, glm::vec3(0.f), 1.5f).SetEase(engine::Ease::Linear).OnComplete([grave] {
            if (Grave* laid = grave.Get()) laid->GraveSequence();
        });
        engine::DoLocalRotate(body, glm::vec3(0.f), 0.5f).SetEase(engine::Ease::Linear);
    }
    if (gm) gm->OnLevelComplete(7.f);
}

void Character::BecomeRagdoll() {
    if (activeAnim) activeAnim->SetEnabled(false);
    if (!activeCharacter) return;
    for (engine::Rigidbody* body : activeCharacter->GetComponentsInChildren<engine::Rigidbody>(true)) body->isKinematic = false;
}

// ---- the lead ----

void Character::BecomeFrontRunner() {
    m_gliding = false;
    if (engine::BoxCollider* box = boxVolume()) box->SetEnabled(true);
    frontRunner = true;
    GameManager* gm = GameManager::Instance();
    if (gm && !gm->hidePlayerLabel) ShowLabel(true);
    if (gm) {
        for (Character* c : gm->runnerStack)
            if (c) --c->runnerStackIndex;
        gm->character = this;
    }
    if (speedStreaks) speedStreaks->gameObject()->SetActive(true);
    locked = false;
    if (gm) gm->MoveCamToFront();
}

// The glide takes over the dead leader's path distance when it ends, so the new leader runs on
// from the leader's place rather than from where it trailed.
void Character::MatchFrontRunnerPos(glm::vec3 mainPos, glm::vec3 rotateYPos) {
    m_gliding = true;
    engine::Transform* self = transform();
    engine::DoTo([self] { return self->position(); }, [self](glm::vec3 p) { self->SetPosition(p); }, mainPos, 0.25f)
        .SetTarget(self)
        .SetLink(AliveFlag());
    if (!rotateY) {
        distanceTravelled = m_glideDistance;
        BecomeFrontRunner();
        return;
    }
    engine::Transform* body = rotateY;
    engine::DoTo([body] { return body->localPosition(); }, [body](glm::vec3 p) { body->SetLocalPosition(p); }, rotateYPos, 0.25f)
        .SetTarget(body)
        .SetLink(AliveFlag())
        .OnComplete([this] {
            distanceTravelled = m_glideDistance;
            BecomeFrontRunner();
        });
}

// ---- the body after death ----

void Character::DeadBackOff() {
    if (!isDead || !frontRunner || !fixedStairs || !raycastPos) return;
    engine::RaycastHit hit;
    const bool near = engine::Physics::Raycast(raycastPos->position(), transform()->forward(), &hit, 2.f, 1u << kClimbLayer) &&
                      hit.distance < 0.8f;
    speedForward = near ? -4.f : 0.f;
}

// ---- height helpers ----

void Character::ResetY() {
    if (rotateY) {
        engine::Transform* body = rotateY;
        engine::DoTo([body] { return body->localPosition().y; }, [body](float y) { body->SetLocalPositionY(y); }, 0.f, 1.f)
            .SetEase(engine::Ease::OutBounce)
            .SetTarget(body)
            .SetLink(AliveFlag());
    }
    PopSteps();
}

void Character::StopFallingAnim() {
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c) c->SetAnimState(AnimState::Run);
    locked = false;
}

void Character::SetEscalatorDiePos() {
    if (rotateY) escalatorDiePos = rotateY->position();
}

void Character::SetJumpingMode(bool status) {
    jumpingMode = status;
    if (status) jumpingModeCheckGround = true;
}

}  // namespace game
