// Character: climbing the walls and stairs that some cohorts use for gates, the step sounds, the
// climbs of the end staircase and escalators, and the ground checks on bridges and in jump sections.
#include <algorithm>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "game/track/escalator.h"
#include "game/track/jump_pads.h"
#include "game/track/linear_stair.h"
#include "game/track/obstacle_row.h"

namespace game {

namespace {

// Each mask selects a single physics layer, so a query with one of them ignores everything else.
// Climbable surfaces are on layer 11, safe ground on 10, bridges on 15 and jump pads on 16.
constexpr uint32_t kClimbMask = 1u << 11;
constexpr uint32_t kSafeGroundMask = 1u << 10;
constexpr uint32_t kBridgeMask = 1u << 15;
constexpr uint32_t kJumpPadMask = 1u << 16;

// Copies the runner stack without its null entries and returns an empty list when there is no
// GameManager, so callers can loop without checks. Being a copy, it stays valid if a call made
// inside the loop changes the stack.
std::vector<Character*> Stack() {
    std::vector<Character*> out;
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c) out.push_back(c);
    return out;
}

void StairSpeedAll(float speed) {
    for (Character* c : Stack())
        if (c->activeAnim) c->activeAnim->SetFloat("StairSpeed", speed);
}

// Writes straight to each runner's age with no upper limit here. With ageQuicker set the amount
// doubles, so a climb worth 2 months adds 4 to every runner in the stack.
void AgeAll(int months) {
    GameManager* gm = GameManager::Instance();
    const int amount = gm && gm->ageQuicker ? months * 2 : months;
    for (Character* c : Stack()) c->ageMonths += amount;
}

void Score(int amount) {
    if (GameManager* gm = GameManager::Instance()) gm->AddScore(amount);
}

// The collider that was hit may sit on a child object, so the gate is looked up through its
// parents. The result is null when no Obstacle is found.
Obstacle* GateOf(const engine::RaycastHit& hit) {
    return hit.gameObject() ? hit.gameObject()->GetComponentInParent<Obstacle>() : nullptr;
}

}  // namespace

void Character::AnimStateStack(AnimState state) {
    for (Character* c : Stack()) c->SetAnimState(state);
}

// The tween works on the body's local height and is linked to the runner's alive flag, because its
// callbacks hold a raw pointer to the body.
void Character::MoveBodyY(float y, float time, engine::Ease ease) {
    if (!rotateY) return;
    engine::Transform* body = rotateY;
    engine::DoTo([body] { return body->localPosition().y; }, [body](float v) { body->SetLocalPositionY(v); }, y, time)
        .SetEase(ease)
        .SetTarget(body)
        .SetLink(AliveFlag());
}

// Blocks with a Steps component remove themselves through PopStep and the rest are destroyed here.
// Clearing the list keeps the next climb from popping these entries again.
void Character::PopSteps() {
    for (engine::GameObject* step : stepsList) {
        if (!step) continue;
        if (Steps* block = step->GetComponent<Steps>()) block->PopStep();
        else engine::Destroy(step);
    }
    stepsList.clear();
}

// ---- walls ----

void Character::ClimbWall() {
    // Only the front runner climbs. The call moves through three phases: the forward ray hits the
    // wall (climbing), it misses but wall remains ahead and below (crossing the top), then neither
    // probe hits (landing).
    if (!verticalBarriers || isDead || !frontRunner || !rotateY) return;
    const glm::vec3 forward = transform()->forward();
    engine::RaycastHit hit;
    // The ray starts 0.25 below the body's origin, so climbing goes on until the body is that far
    // above the top edge.
    if (engine::Physics::Raycast(rotateY->position() - glm::vec3(0.f, 0.25f, 0.f), forward, &hit, 2.f, kClimbMask)) {
        // Entry work must run once per climb. Without the goingUp guard, every call would ask for
        // the SpawnStep repeat again and reset the pitch.
        if (!goingUp) {
            pitchIncrement = 0.5f;
            goingUp = true;
            clearedWall = false;
            if (stepsParticles) stepsParticles->Play();
            InvokeRepeating("SpawnStep", 0.f, 0.1f, [this] { SpawnStep(); });
            AnimStateStack(AnimState::Stairs);
        }
        currentObstacle = GateOf(hit);
        StairSpeedAll(1.75f);
        rotateY->SetLocalPositionY(rotateY->localPosition().y + 0.067f);
        // Forward speed shrinks with the gap to the wall, so the runner rises without running into
        // it: at distance 2 it is half of speedOg, at 0.4 a tenth.
        speedForward = hit.distance * 0.25f * speedOg;
        Score(2);
        AgeAll(2);
        return;
    }
    if (!goingUp) return;
    speedForward = 3.5f;
    if (!clearedWall) {
        clearedWall = true;
        AnimStateStack(AnimState::Run);
    }
    const glm::vec3 raised = rotateY->position() + glm::vec3(0.f, 0.5f, 0.f);
    // This probe points 45 degrees forward and down. While it still finds the wall, the runner is
    // crossing the top and must not drop yet.
    if (engine::Physics::SphereCast(raised, 0.25f, glm::normalize(forward - glm::vec3(0.f, 1.f, 0.f)), &hit, 2.f, kClimbMask)) return;
    // Past the wall.
    goingUp = false;
    engine::DoTo([this] { return speedForward; }, [this](float v) { speedForward = v; }, speedOg, 0.75f)
        .SetId(kSpeedTweenId)
        .SetLink(AliveFlag());
    // Read before the drop starts, because the barrier test below needs the height the climb
    // reached.
    const float height = rotateY->localPosition().y;
    MoveBodyY(0.f, 0.5f, engine::Ease::InSine);
    // A gate directly underneath replaces the one last seen by the forward ray; with no hit, the
    // earlier one stays.
    if (engine::Physics::SphereCast(raised, 0.1f, glm::vec3(0.f, -1.f, 0.f), &hit, 2.f, kClimbMask))
        if (Obstacle* gate = GateOf(hit)) currentObstacle = gate;
    if (currentObstacle) {
        // The barrier breaks only if the climb got high enough: with a z scale of 0.5, at a local
        // height of 3 or more. The row's barriers are deactivated either way.
        if (currentObstacle->barrier && height >= 6.f * currentObstacle->barrier->transform()->localScale().z)
            currentObstacle->DestroyBarrierVertical(false);
        if (auto* row = currentObstacle->GetComponentInParent<ObstacleRow>()) row->DeactivateBarriers();
    }
    AnimStateStack(AnimState::Fall);
    Invoke("StopFallingAnim", 0.4f, [this] { StopFallingAnim(); });
    CancelInvoke("SpawnStep");
    PopSteps();
    if (stepsParticles) stepsParticles->Stop();
}

void Character::SpawnStep() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->stepTemplate && rotateY) {
        engine::GameObject* step = engine::Instantiate(gm->stepTemplate, rotateY->position(), gm->stepTemplate->transform()->rotation(),
                                                       gm->transform());
        // The template's own rotation is kept and the runner's heading is added to its yaw, so
        // blocks follow bends in the path.
        glm::vec3 e = step->transform()->eulerAngles();
        e.y += transform()->eulerAngles().y;
        step->transform()->SetEulerAngles(e);
        stepsList.push_back(step);
    }
    PlayStepSound(0.015f);
}

void Character::StepSound() { PlayStepSound(0.01f); }

void Character::PlayStepSound(float pitchStep) {
    VibrationManager::Vibrate(HapticTypes::LightImpact);
    GameManager* gm = GameManager::Instance();
    if (SoundManager* sm = SoundManager::Instance(); sm && gm && gm->soundStep)
        sm->PlaySoundWithAudioSource(audioSource, gm->soundStep, false, 0.8f, pitchIncrement);
    // The pitch rises after each sound, so a wall climb plays its first step at 0.5 and its
    // eleventh at 0.65. Each climb resets it.
    pitchIncrement += pitchStep;
}

// ---- fixed stairs ----

void Character::ClimbStairs() {
    // Sets speed and the moveUpStairs and moveDownStairs flags only; ClimbStep turns those flags
    // into height, score and age.
    if (!fixedStairs || isDead || !frontRunner || !raycastPos || !rotateY) return;
    engine::RaycastHit hit;
    // The ray reaches 1.25 to start a climb but 2 to continue one, so a slightly larger gap does
    // not end it.
    if (engine::Physics::Raycast(raycastPos->position(), transform()->forward(), &hit, goingUp ? 2.f : 1.25f, kClimbMask)) {
        if (!goingUp) {
            // A speed recovery still running would overwrite the climbing speed set below.
            engine::TweenManager::Get().KillById(kSpeedTweenId);
            pitchIncrement = 0.5f;
            goingUp = true;
            if (stairsParticles) stairsParticles->Play();
            InvokeRepeating("StepSound", 0.f, 0.1f, [this] { StepSound(); });
            AnimStateStack(AnimState::Stairs);
        }
        currentObstacle = GateOf(hit);
        StairSpeedAll(1.75f);
        moveDownStairs = false;
        moveUpStairs = true;
        // Closer than 0.5 the runner backs off. Otherwise the speed follows distance and step
        // rise: with stairsYOffset 0.05 the bracket is 0.25, so at distance 1 it moves at a
        // quarter of speedOg. At 0.02 the bracket is about zero.
        speedForward = hit.distance < 0.5f ? -1.f : speedOg * hit.distance * (stairsYOffset * 8.333333f - 0.1666667f);
        return;
    }
    moveUpStairs = false;
    if (!goingUp) {
        moveDownStairs = false;
        return;
    }
    // Nothing ahead but stairs still below means the runner is past the climb, so it moves at full
    // speed while ClimbStep lowers it.
    if (engine::Physics::Raycast(rotateY->position() + glm::vec3(0.f, 0.5f, 0.f), glm::vec3(0.f, -1.f, 0.f), &hit, 10.f, kClimbMask)) {
        moveDownStairs = true;
        speedForward = speedOg;
        return;
    }
    goingUp = false;
    moveDownStairs = false;
    speedForward = std::min(speedForward, 1.f);
    engine::DoTo([this] { return speedForward; }, [this](float v) { speedForward = v; }, speedOg, 1.f).SetId(kSpeedTweenId).SetLink(AliveFlag());
    const float height = rotateY->position().y;
    MoveBodyY(0.f, 0.25f, engine::Ease::InSine);
    // The gate is cleared only from the full height of the staircase: 8 steps of 0.25 need a
    // height of 2.
    if (currentObstacle && currentObstacle->linearStairScript &&
        height >= currentObstacle->linearStairScript->stepHeight * float(currentObstacle->linearStairScript->stepCount)) {
        currentObstacle->DestroyBarrierStairs(false);
        if (auto* row = currentObstacle->GetComponentInParent<ObstacleRow>()) row->DeactivateBarriers();
    }
    AnimStateStack(AnimState::Fall);
    Invoke("StopFallingAnim", 0.25f, [this] { StopFallingAnim(); });
    if (stairsParticles) stairsParticles->Stop();
    CancelInvoke("StepSound");
}

void Character::ClimbStep() {
    if (isDead || !rotateY) return;
    if (moveUpStairs) {
        Score(2);
        AgeAll(2);
        rotateY->SetLocalPositionY(rotateY->localPosition().y + stairsYOffset);
    }
    if (moveDownStairs) rotateY->SetLocalPositionY(rotateY->localPosition().y - 0.02f);
    // AgeAll already covers the whole stack, so the front runner check keeps several runners on an
    // escalator from each ageing everyone.
    if (moveUpEscalator && frontRunner) {
        Score(1);
        AgeAll(1);
    }
}

void Character::FallToGround() {
    speedForward = std::min(speedForward, 1.f);
    engine::DoTo([this] { return speedForward; }, [this](float v) { speedForward = v; }, speedOg, 1.f).SetId(kSpeedTweenId).SetLink(AliveFlag());
    MoveBodyY(0.f, 0.25f, engine::Ease::InSine);
    AnimStateStack(AnimState::Fall);
    Invoke("StopFallingAnim", 0.25f, [this] { StopFallingAnim(); });
}

// Needs a matching EndEscalatorRev, which cancels the repeating step sound and stops the
// particles.
void Character::StartEscalatorRev() {
    if (stairsParticles) stairsParticles->Play();
    pitchIncrement = 0.4f;
    InvokeRepeating("StepSound", 0.f, 0.1f, [this] { StepSound(); });
}

void Character::EndEscalatorRev() {
    if (stairsParticles) stairsParticles->Stop();
    CancelInvoke("StepSound");
}

// ---- ground checks ----

void Character::GroundChecks() {
    // Runs before the front runner check, so a follower on an escalator also counts. One match is
    // enough, since StairSpeedAll reaches every runner.
    for (Character* c : Stack())
        if (c->moveUpEscalator) {
            StairSpeedAll(1.75f);
            break;
        }
    if (isDead || !frontRunner || !rotateY) return;
    const glm::vec3 raised = rotateY->position() + glm::vec3(0.f, 0.5f, 0.f), down(0.f, -1.f, 0.f);
    engine::RaycastHit hit;
    if (isOnBridge && !engine::Physics::SphereCast(raised, 0.25f, down, &hit, 10.f, kBridgeMask)) {
        DieFall(false);
        return;
    }
    if (!jumpingMode || !jumpingModeCheckGround) return;
    // Jump pads count as ground here, otherwise standing on one with no safe ground below would be
    // a fall.
    if (!engine::Physics::SphereCast(raised, 0.25f, down, &hit, 10.f, kSafeGroundMask | kJumpPadMask, engine::QueryTriggers::Collide)) {
        DieFall(true);
        return;
    }
    if (engine::Physics::SphereCast(raised, 0.25f, down, &hit, 10.f, kJumpPadMask, engine::QueryTriggers::Collide))
        DoJump(hit.gameObject());
}

void Character::DoJump(engine::GameObject* jumpPad) {
    // The ground check stays off during the jump so that crossing a gap is not taken for a fall.
    // The sequence turns it back on at landing, after 0.49 seconds up to 1.5 and 0.49 down.
    jumpingModeCheckGround = false;
    SetAnimState(AnimState::RunJump);
    if (rotateY) {
        engine::Transform* body = rotateY;
        auto height = [body] { return body->localPosition().y; };
        auto setHeight = [body](float v) { body->SetLocalPositionY(v); };
        engine::NewSequence()
            .Append(engine::DoTo(height, setHeight, 1.5f, 0.49f).SetEase(engine::Ease::OutQuad))
            .Append(engine::DoTo(height, setHeight, 0.f, 0.49f).SetEase(engine::Ease::InQuad))
            .SetUpdate(engine::UpdateType::Fixed)
            .SetTarget(body)
            .SetLink(AliveFlag())
            .OnComplete([this] { jumpingModeCheckGround = true; });
    }
    if (auto* pad = jumpPad ? jumpPad->GetComponentInParent<JumpPad>() : nullptr) pad->Activate();
    const std::vector<Character*> stack = Stack();
    if (stack.size() >= 2)
        for (Character* c : stack)
            if (c != this) c->SetAnimState(AnimState::RunJump);
}

}  // namespace game
