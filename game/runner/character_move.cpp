// Character: running along the path, finger steering, the phone prop, the animation states, and
// how a follower keeps to the runner ahead of it.
#include <algorithm>

#include "engine/input.h"
#include "engine/mathf.h"
#include "engine/numbers.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/maths.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_path.h"
#include "game/core/character.h"
#include "game/runner/runner_hooks.h"

namespace game {

namespace {

glm::quat Yaw(float degrees) { return engine::maths::AngleAxis(glm::radians(degrees), glm::vec3(0.f, 1.f, 0.f)); }

engine::Animator* ModelAnimator(engine::GameObject* model) {
    return model ? model->GetComponentInChildren<engine::Animator>(true) : nullptr;
}

}  // namespace

// ---- running ----

void Character::StartRunning() {
    // Puts the runner in motion and settles its maximum age. Setting startedRunning also opens the
    // gates in Follow and in the contact sensor, which ignore a runner until then.
    SetAnimState(AnimState::Run);
    locked = false;
    speedForward = speedOg;
    GameManager* gm = GameManager::Instance();
    if (frontRunner && gm && !gm->hidePlayerLabel) ShowLabel(true);
    startedRunning = true;
    if (constantAgeing) InvokeRepeating("AgeingTick", kConstantAgeingTick, kConstantAgeingTick, [this] { AgeingTick(); });
    const RunnerUpgradesPort* upgrades = FindPort<RunnerUpgradesPort>();
    if (m_auraParticles) {
        engine::Destroy(m_auraParticles);
        m_auraParticles = nullptr;
    }
    // The upgrade's value replaces m_maxAge before the cookie modifier scales it, so the order
    // matters. The product is cut to a whole number: 901 times 1.5 is 1351.5 and becomes 1351.
    if (ABTestingManager::currentConfig.labelConfig.useYearsLabel && upgrades && gm)
        m_maxAge = upgrades->DeathAgeMaxAge(gm->upgradesDeathAgeLevel);
    const CookiePort* cookie = FindPort<CookiePort>();
    m_maxAge = engine::TruncToInt(double(float(m_maxAge) * (cookie ? cookie->MaxAgeModifier() : 1.f)));
    RunnerHooks::Get().Run(RunnerPoint::StartRunning, *this);
}

void Character::StopRunning(bool sit) {
    // Set first so that Follow no longer drags a follower behind its leader while the closing
    // tweens place it.
    m_stopFollowing = true;
    locked = true;
    RunnerHooks::Get().Run(RunnerPoint::Stop, *this);
    speedForward = 0;
    ShowLabel(false);
    if (!sit) {
        SetAnimState(AnimState::Idle);
        return;
    }
    if (activeCharacter) {
        engine::Transform* body = activeCharacter->transform();
        engine::TweenManager::Get()
            .ToEuler([body] { return body->localEulerAngles(); }, [body](glm::vec3 e) { body->SetLocalEulerAngles(e); },
                     body->localEulerAngles() + glm::vec3(0.f, 180.f, 0.f), 1.f, engine::RotateMode::FastBeyond360)
            .SetEase(engine::Ease::Linear)
            .SetTarget(body)
            .SetLink(activeCharacter->AliveFlag());
    }
    if (activeAnim) {
        activeAnim->SetTrigger("Sit");
        activeAnim->SetInteger("End", engine::Random::Range(0, 4));
    }
    GameManager* gm = GameManager::Instance();
    // Brings a follower level with the front runner: its root moves to the front runner's position
    // while its body shifts sideways by x. The tweens capture copied pointers, since they outlive
    // this call.
    auto sideBySide = [&](float x) {
        if (rotateY) {
            engine::Transform* body = rotateY;
            engine::DoTo([body] { return body->localPosition().x; }, [body](float v) { body->SetLocalPositionX(v); }, x, 1.f)
                .SetTarget(body)
                .SetLink(AliveFlag());
        }
        if (gm && !gm->runnerStack.empty() && gm->runnerStack.front()) {
            engine::Transform* self = transform();
            engine::DoTo([self] { return self->position(); }, [self](glm::vec3 p) { self->SetPosition(p); },
                         gm->runnerStack.front()->transform()->position(), 1.f)
                .SetTarget(self)
                .SetLink(AliveFlag());
        }
    };
    // The leader goes to the middle, the second runner to 1 and the third to -1. Runners further
    // back stay where they are.
    if (runnerStackIndex == 0) {
        engine::DoTo([this] { return xPos; }, [this](float v) { xPos = v; }, 0.f, 1.f).SetTarget(this).SetLink(AliveFlag());
    } else if (runnerStackIndex == 1) {
        sideBySide(1.f);
    } else if (runnerStackIndex == 2) {
        sideBySide(-1.f);
    }
}

void Character::LockAndCenter() {
    // The lock is what makes the tween work: while unlocked, Steering rereads xPos from the body
    // every time and would undo it. Locked, Steering copies the tweened xPos onto the body.
    locked = true;
    engine::DoTo([this] { return xPos; }, [this](float v) { xPos = v; }, 0.f, 0.5f).SetTarget(this).SetLink(AliveFlag());
}

void Character::SetPathPosition(float distance, LevelPath* path) {
    // Snaps to the spot with no easing. Path and distance are stored even when the path is null,
    // in which case the transform is left alone.
    myPath = path;
    distanceTravelled = distance;
    if (!myPath) return;
    transform()->SetPositionAndRotation(myPath->PointAtDistance(distanceTravelled, end),
                                        myPath->RotationAtDistance(distanceTravelled, end));
}

void Character::TweenSpeed(float newSpeed, float time) {
    // Has an id of its own, so braking, which kills kSpeedTweenId, leaves this tween running;
    // BeginDeath kills both.
    engine::DoTo([this] { return speedForward; }, [this](float v) { speedForward = v; }, newSpeed, time)
        .SetId(kOutsideSpeedTweenId)
        .SetLink(AliveFlag());
}

// The same product MoveAlongPath uses for its advance, before the time step is applied.
float Character::PathSpeed() const { return speedForward * RunnerHooks::Get().SpeedFactorFor(*this); }

void Character::SetSpeedStreaksROT(float rate) {
    if (speedStreaks) speedStreaks->emissionRate = rate;
}

void Character::MoveAlongPath() {
    if (!myPath) return;
    const float step = engine::Time::fixedDeltaTime();
    // Distance grows by speed, step and hook factor: 5 units a second with a 0.02 step and a
    // factor of 1 adds 0.1. The position is then set exactly on the path, while the rotation
    // closes only a tenth of the remaining turn at that step.
    float advance = speedForward * step;
    advance *= RunnerHooks::Get().SpeedFactorFor(*this);
    distanceTravelled += advance;
    transform()->SetPosition(myPath->PointAtDistance(distanceTravelled, end));
    transform()->SetRotation(
        engine::mathf::QuatSlerp(transform()->rotation(), myPath->RotationAtDistance(distanceTravelled, end), 5.f * step));
}

// ---- steering ----

void Character::Steering() {
    if (!rotateY) return;
    // Picks up sideways moves made by others. When locked, xPos is the master instead and may be
    // driven by a tween.
    if (!locked) xPos = rotateY->localPosition().x;
    if (engine::Input::touchCount() > 0) {
        const engine::Touch& touch = engine::Input::GetTouch(0);
        switch (touch.phase) {
            case engine::TouchPhase::Began: startTouchX = touch.position.x; break;
            case engine::TouchPhase::Moved: {
                // Movement since the last event, not since the touch began, because startTouchX
                // moves along with the finger. With a slideFactor of 0.01, 30 pixels give 0.3
                // sideways and a yaw of 120, which is limited to 60 below.
                const float delta = (touch.position.x - startTouchX) * slideFactor;
                // Updated even while locked; otherwise the first move after unlocking would count
                // all the travel made meanwhile and make the runner jump.
                startTouchX = touch.position.x;
                if (!locked) {
                    yRot = delta * 400.f;
                    xPos = engine::mathf::Clamp(rotateY->localPosition().x + delta, edgeValueMin, edgeValueMax);
                }
                break;
            }
            case engine::TouchPhase::Ended:
                startTouchX = 0;
                yRot = 0;
                break;
            case engine::TouchPhase::Stationary:
            case engine::TouchPhase::Canceled: break;
        }
    }
    xPos = engine::mathf::Clamp(xPos, edgeValueMin, edgeValueMax);
    // No leaning when the runner cannot move sideways. The exact comparisons hold because the
    // clamp above returns the bound itself.
    if (locked || xPos == edgeValueMin || xPos == edgeValueMax || timeTicking) yRot = 0;
    yRot = engine::mathf::Clamp(yRot, -60.f, 60.f);
    glm::vec3 p = rotateY->localPosition();
    // Only x is replaced, so tweens of the body's height carry on undisturbed.
    rotateY->SetLocalPosition({xPos, p.y, p.z});
    rotateY->SetLocalRotation(engine::mathf::QuatSlerp(rotateY->localRotation(), Yaw(yRot), 5.f * engine::Time::deltaTime()));
}

void Character::PhoneProp() {
    // Stages without a phone entry, or with an empty one, are skipped. The phone shows while
    // waiting, and is toggled only when its state differs.
    if (characterStackIndex < 0 || size_t(characterStackIndex) >= phones.size()) return;
    engine::GameObject* phone = phones[size_t(characterStackIndex)];
    if (!phone) return;
    if (isDead) {
        if (phone->activeSelf()) phone->SetActive(false);
        return;
    }
    const bool show = currentAnimation == AnimState::Wait && characterStackIndex != kStageSperm;
    if (phone->activeSelf() != show) phone->SetActive(show);
}

// ---- animation states ----

void Character::StopAllAnimations(engine::Animator* controller) {
    if (!controller) return;
    for (const char* b : {"Run", "Wait", "Crawl", "Walk", "Fall"}) controller->SetBool(b, false);
}

void Character::SetAnimState(AnimState state) {
    // Finds the animator on first need. The stage index is not checked here, so it must be valid
    // whenever activeAnim is unset.
    if (!activeAnim) activeAnim = ModelAnimator(characterStack[size_t(characterStackIndex)]);
    engine::Animator* a = activeAnim;
    // Read before the flags are cleared, because RunJump sets Run to the opposite of what it was.
    const bool wasRunning = a && a->GetBool("Run");
    StopAllAnimations(a);
    if (a) {
        switch (state) {
            case AnimState::Idle:
            case AnimState::Jump: break;
            case AnimState::Run: a->SetBool("Run", true); break;
            // Waiting, climbing, walking and falling are set on top of Run, so both flags go up.
            case AnimState::Wait: a->SetBool("Run", true); a->SetBool("Wait", true); break;
            case AnimState::Climb: a->SetBool("Run", true); a->SetBool("Crawl", true); break;
            case AnimState::Walk: a->SetBool("Run", true); a->SetBool("Walk", true); break;
            case AnimState::Fall: a->SetBool("Fall", true); a->SetBool("Run", true); break;
            // currentAnimation still holds the previous state here, which makes the blend shorter
            // when coming out of a RunJump. That is why it is assigned last.
            case AnimState::Fly: a->CrossFadeInFixedTime("Fly", currentAnimation == AnimState::RunJump ? 0.1f : 0.25f); break;
            case AnimState::RunJump:
                a->SetBool("Run", !wasRunning);
                a->CrossFadeInFixedTime("RunJump", 0.15f);
                break;
        }
    }
    currentAnimation = state;
}

void Character::SetAnimStateRun() {
    if (!activeAnim) activeAnim = ModelAnimator(characterStack[size_t(characterStackIndex)]);
    if (activeAnim) {
        StopAllAnimations(activeAnim);
        activeAnim->SetBool("Run", true);
        // Besides setting the flag this fades into the clip directly, which SetAnimState does not
        // do for Run.
        activeAnim->CrossFadeInFixedTime("Run", 0.25f);
    }
    currentAnimation = AnimState::Run;
}

// ---- following ----

void Character::Follow() {
    if (!startedRunning || m_stopFollowing || m_gliding) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    int ahead = runnerStackIndex - 1;
    if (ahead < 0 || size_t(ahead) >= gm->runnerStack.size()) return;
    // The runner ahead in the line; past a runner whose object is gone, the one ahead of it.
    Character* leader = nullptr;
    // Stops at the nearest living runner; an entry whose object is gone converts to null and is
    // passed over.
    for (; ahead >= 0 && !leader; --ahead) leader = gm->runnerStack[size_t(ahead)];
    // During a glide the dead leader is out of the stack but the indices have not moved yet. A
    // runner with index 2 then looks at slot 1 and finds itself, so it waits until the lead has
    // passed.
    if (!leader || leader == this) return;
    // Followers touch nothing with this box; BecomeFrontRunner turns it on again.
    if (engine::BoxCollider* box = boxVolume(); box && box->enabled()) box->SetEnabled(false);
    const float step = engine::Time::fixedDeltaTime();
    // The gap is fixed at 0.8 along the path: behind a leader at 40 this runner aims for 39.2. The
    // position eases towards that point, covering a fifth of the way at a 0.02 step.
    distanceTravelled = leader->distanceTravelled - 0.8f;
    if (myPath) {
        const glm::vec3 target = myPath->PointAtDistance(distanceTravelled, end);
        transform()->SetPosition(engine::mathf::Vec3Lerp(transform()->position(), target, 10.f * step));
        transform()->SetRotation(
            engine::mathf::QuatSlerp(transform()->rotation(), myPath->RotationAtDistance(distanceTravelled, end), 5.f * step));
    }
    // Steering state is copied too, so a follower that takes the lead carries on from the same
    // finger position and lane.
    startTouchX = leader->startTouchX;
    xPos = leader->xPos;
    if (rotateY && leader->rotateY) {
        rotateY->SetLocalPosition(engine::mathf::Vec3Lerp(rotateY->localPosition(), leader->rotateY->localPosition(), 10.f * step));
        yRot = leader->yRot;
        rotateY->SetLocalRotation(engine::mathf::QuatSlerp(rotateY->localRotation(), Yaw(yRot), 4.f * step));
    }
}

}  // namespace game
