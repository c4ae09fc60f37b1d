// Character: deaths (struck down and falling; others start their own through BeginDeath), the body
// after death, the lead passing to the next runner, and the small moves what the runner meets asks
// of it (braking and running on, the body's height, dropping back to the road).
#include <algorithm>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/runner/runner_hooks.h"
#include "game/core/ads_wrapper.h"
#include "game/services/sound_manager.h"

namespace game {

namespace {

// The failure goes through the ads wrapper when there is one and is otherwise reported at once.
// Since the wrapper may hold the callback for a while, the lambda owns copies of its arguments and
// looks the manager up again through a Ref before using it.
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

// Shared first half of a death. It returns the age to report, read from the front runner before
// PassLeadOrFail changes the line; with no manager, an empty line or an empty front entry it is
// this runner's own age. Callers check isDead first, because nothing here stops a second run.
int Character::BeginDeath(DeathKind kind) {
    isDead = true;
    if (engine::BoxCollider* box = boxVolume()) box->SetEnabled(false);
    // Drops pending timers such as the ageing tick, the pool splash and the end of a fall. It has
    // to come before AfterStruckDown, which schedules a ResetY that must survive.
    CancelInvoke();
    RunnerHooks::Get().Death(*this, kind);
    // Both speed tweens write speedForward, so they are killed before it is zeroed; one left
    // running would set the body moving again.
    engine::TweenManager::Get().KillById(kSpeedTweenId);
    engine::TweenManager::Get().KillById(kOutsideSpeedTweenId);
    GameManager* gm = GameManager::Instance();
    const int age = gm && !gm->runnerStack.empty() && gm->runnerStack.front() ? gm->runnerStack.front()->ageMonths : ageMonths;
    speedForward = 0;
    locked = true;
    ShowLabel(false);
    return age;
}

// A follower that dies (of old age, the only way one can) just leaves the line, and the runners
// behind it close up.
void Character::PassLeadOrFail(float delay, int ageAtDeath, const char* cause, bool glide) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    auto& stack = gm->runnerStack;
    // Runners whose objects are gone leave the line first, so the lead passes to one that lives.
    if (std::erase_if(stack, [](const LiveRef<Character>& r) { return !r; }) > 0)
        for (size_t i = 0; i < stack.size(); ++i) stack[i]->runnerStackIndex = int(i);
    // One runner or none left means nobody can take over, so the level fails. Otherwise the run
    // goes on and neither delay, age nor cause is used.
    if (stack.size() <= 1) {
        Fail(delay, ageAtDeath, cause);
        return;
    }
    Hide(speedStreaks);
    auto it = std::find(stack.begin(), stack.end(), this);
    const bool led = it == stack.begin() || it == stack.end();
    if (it != stack.end()) {
        // Only a follower's death renumbers here. With A, B, C at 0, 1, 2, losing B moves C to 1.
        // When A dies the indices stay at 1 and 2, because BecomeFrontRunner takes one off
        // everybody; doing it here too would count twice.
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
        // The distance is saved now and applied when the glide ends.
        next->m_glideDistance = distanceTravelled;
        next->MatchFrontRunnerPos(transform()->position(), rotateY ? rotateY->localPosition() : glm::vec3(0.f));
    } else {
        next->BecomeFrontRunner();
    }
}

void Character::Die() {
    if (isDead) return;
    const int age = BeginDeath(DeathKind::Struck);
    GameManager* gm = GameManager::Instance();
    // Counted before PassLeadOrFail shrinks the line, so 2 here means one runner is left to carry
    // on.
    const size_t runners = gm ? gm->runnerStack.size() : 1;
    const RunnerHooks& hooks = RunnerHooks::Get();
    if (runners > 1) {
        // A hook that returns true has handled the fall itself, and the stock animation is
        // skipped. The flag passed tells it whether this was the last runner.
        if (!hooks.StruckDown(*this, false) && activeAnim) activeAnim->SetBool(hooks.IsRaised(*this) ? "Die" : "Die3", true);
    } else {
        if (!hooks.StruckDown(*this, true) && activeAnim) activeAnim->SetBool("Die", true);
    }
    PassLeadOrFail(2.f, age, "killed_by_obstacle", false);
    AfterStruckDown();
}

// Same course as Die, but the caller picks the animation and cause, and the next runner glides to
// this one's place instead of taking the lead from where it trails.
void Character::DieGliding(const char* animation, const char* cause) {
    if (isDead) return;
    const int age = BeginDeath(DeathKind::Struck);
    if (activeAnim) activeAnim->SetBool(animation, true);
    PassLeadOrFail(2.f, age, cause, true);
    AfterStruckDown();
}

void Character::AfterStruckDown() {
    PlayOneShot(deathsound, 0.65f);
    // A body struck down above the road drops back after 1.1 seconds, unless a hook is holding it
    // up.
    if (rotateY && rotateY->localPosition().y > 0 && !RunnerHooks::Get().HoldsBodyOf(*this)) Invoke("ResetY", 1.1f, [this] { ResetY(); });
}

// Unlike the struck-down deaths this skips AfterStruckDown: the model is sinking, and a ResetY
// would bounce its parent about meanwhile.
void Character::DieFall(bool fast) {
    if (isDead) return;
    const int age = BeginDeath(DeathKind::Fall);
    if (activeAnim) activeAnim->CrossFadeInFixedTime("Fly", 0.1f);
    PassLeadOrFail(1.25f, age, "fall", false);
    PlayOneShot(fallsound, 0.2f);
    if (activeCharacter) {
        // Moves the model's own local height rather than rotateY, down to -30 over 6 or 8 seconds.
        // The tween is linked to the model's alive flag because the lambdas keep a raw pointer to
        // its transform.
        engine::Transform* body = activeCharacter->transform();
        engine::DoTo([body] { return body->localPosition().y; }, [body](float y) { body->SetLocalPositionY(y); }, -30.f,
                     fast ? 6.f : 8.f)
            .SetEase(engine::Ease::OutSine)
            .SetTarget(body)
            .SetLink(activeCharacter->AliveFlag());
    }
}

void Character::BecomeRagdoll() {
    // The animator goes off first, since it would keep posing the bones that physics is about to
    // move. Bodies on inactive children are released as well.
    if (activeAnim) activeAnim->SetEnabled(false);
    if (!activeCharacter) return;
    for (engine::Rigidbody* body : activeCharacter->GetComponentsInChildren<engine::Rigidbody>(true)) body->isKinematic = false;
}

// ---- the lead ----

void Character::BecomeFrontRunner() {
    m_gliding = false;
    // Follow switches a follower's box off, so a new leader needs it back to touch anything on the
    // track.
    if (engine::BoxCollider* box = boxVolume()) box->SetEnabled(true);
    frontRunner = true;
    GameManager* gm = GameManager::Instance();
    if (gm && !gm->hidePlayerLabel) ShowLabel(true);
    if (gm) {
        // Closes the gap left by the old leader, who must already be out of the stack: indices 1
        // and 2 become 0 and 1. Calling this on a runner that already leads would push its index
        // to -1.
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
    // Keeps Follow from pulling at the runner while the tweens move it; BecomeFrontRunner clears
    // it.
    m_gliding = true;
    engine::Transform* self = transform();
    engine::DoTo([self] { return self->position(); }, [self](glm::vec3 p) { self->SetPosition(p); }, mainPos, 0.25f)
        .SetTarget(self)
        .SetLink(AliveFlag());
    // Without a body there is no second tween to carry the completion, so the lead passes at once.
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

// ---- height helpers ----

void Character::ResetY() {
    // The bounce takes a second, but the BodyReset hook below runs as soon as it starts, and runs
    // even when there is no body to move.
    if (rotateY) {
        engine::Transform* body = rotateY;
        engine::DoTo([body] { return body->localPosition().y; }, [body](float y) { body->SetLocalPositionY(y); }, 0.f, 1.f)
            .SetEase(engine::Ease::OutBounce)
            .SetTarget(body)
            .SetLink(AliveFlag());
    }
    RunnerHooks::Get().Run(RunnerPoint::BodyReset, *this);
}

void Character::StopFallingAnim() {
    // The whole line goes back to running, but only the runner this was called on is unlocked.
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c) c->SetAnimState(AnimState::Run);
    locked = false;
}

void Character::MoveBodyY(float y, float time, engine::Ease ease) {
    if (!rotateY) return;
    engine::Transform* body = rotateY;
    engine::DoTo([body] { return body->localPosition().y; }, [body](float v) { body->SetLocalPositionY(v); }, y, time)
        .SetEase(ease)
        .SetTarget(body)
        .SetLink(AliveFlag());
}

void Character::FallToGround() {
    // Landing costs speed: anything above 1 is cut to 1, a slower runner keeps its pace, and both
    // climb back to speedOg within a second. The shared speed id lets a brake or a death stop that
    // climb.
    speedForward = std::min(speedForward, 1.f);
    engine::DoTo([this] { return speedForward; }, [this](float v) { speedForward = v; }, speedOg, 1.f).SetId(kSpeedTweenId).SetLink(AliveFlag());
    MoveBodyY(0.f, 0.25f, engine::Ease::InSine);
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c) c->SetAnimState(AnimState::Fall);
    // The same 0.25 seconds as the drop above, so the run animation returns as the body reaches
    // the road. Change the two together.
    Invoke("StopFallingAnim", 0.25f, [this] { StopFallingAnim(); });
}

// ---- stops along the track ----

void Character::BrakeAtStation() {
    // An unfinished recovery would fight the brake over speedForward, so it is killed first.
    engine::TweenManager::Get().KillById(kSpeedTweenId);
    engine::DoTo([this] { return speedForward; }, [this](float v) { speedForward = v; }, 0.f, 0.1f)
        .SetId(kBrakeTweenId)
        .SetLink(AliveFlag());
}

void Character::RecoverSpeed(float time) {
    engine::DoTo([this] { return speedForward; }, [this](float v) { speedForward = v; }, speedOg, time)
        .SetId(kSpeedTweenId)
        .SetLink(AliveFlag());
}

void Character::AnimStateAll(AnimState state) {
    SetAnimState(state);
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c && c != this) c->SetAnimState(state);
}

void Character::PlayOneShot(const engine::AudioClipPtr& clip, float volume) {
    if (!clip) return;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySoundOneShot(clip, false, volume, 1.f);
}

}  // namespace game
