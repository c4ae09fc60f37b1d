/*
 * Carries a runner up a wall or a flight of fixed stairs and brings it back down to the road. Each
 * frame a ray ahead of the front runner tells whether there is something to climb, and goingUp in
 * ClimbGear carries the answer between frames, so the effects that open and close a climb run
 * once. On a wall the frame pass lifts the body itself; on stairs it only sets moveUpStairs or
 * moveDownStairs, and the physics-step pass moves the body by them. Speed and height are changed
 * on the front runner alone, while ageing and animation go to the whole stack.
 */
#include "game/track/gate_climb.h"

#include <algorithm>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/runner/runner_figure.h"
#include "game/runner/runner_settings.h"
#include "game/services/recipes.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "game/track/escalator.h"
#include "game/track/linear_stair.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_row.h"
#include "game/track/track_art.h"

namespace game {

namespace {

// In a runner's frame the wall comes after the gate highlight, the stairs after the wall, the dead
// runner's back-off from the stairs after the end staircase's pace; the stairs' rise is the
// physics-step work after the end staircase's climb.
constexpr int kWallOrder = 20, kStairsOrder = 30, kBackOffOrder = 50, kStairsStepOrder = 30;
// Rays with this mask meet only the climb layer, which the gate's wall and stair objects carry;
// the gate's own trigger volume is on another layer and cannot stop them.
constexpr uint32_t kClimbMask = 1u << Obstacle::kClimbLayer;

// Returns a fresh list of the non-null runners, so a caller's loop is not disturbed if runnerStack
// changes meanwhile. Without a GameManager the list is empty and the callers' loops do nothing.
std::vector<Character*> Stack() {
    std::vector<Character*> out;
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c) out.push_back(c);
    return out;
}

void AnimStateStack(AnimState state) {
    for (Character* c : Stack()) c->SetAnimState(state);
}

// The collider that was hit belongs to a child of the gate (wall or stair), while the Obstacle
// sits on the gate's root, hence the search through the parents. The result can be null.
Obstacle* GateOf(const engine::RaycastHit& hit) {
    return hit.gameObject() ? hit.gameObject()->GetComponentInParent<Obstacle>() : nullptr;
}

// Blocks with a Steps component leave through PopStep, the others are destroyed at once. The list
// is emptied at the end, so a second call, such as a body reset after a finished climb, finds
// nothing to do.
void PopSteps(ClimbGear& gear) {
    for (engine::GameObject* step : gear.stepsList) {
        if (!step) continue;
        if (Steps* block = step->GetComponent<Steps>()) block->PopStep();
        else engine::Destroy(step);
    }
    gear.stepsList.clear();
}

// The shared id lets ClimbStairs kill this tween when a new climb begins, and the link ties it to
// the runner's alive flag, because both lambdas hold a raw pointer to the runner.
void TweenSpeedBack(Character& runner, float time) {
    engine::DoTo([self = &runner] { return self->speedForward; }, [self = &runner](float v) { self->speedForward = v; }, runner.speedOg, time)
        .SetId(Character::kSpeedTweenId)
        .SetLink(runner.AliveFlag());
}

// ---- walls ----

void ClimbWall(Character& runner) {
    ClimbGear* gear = runner.FindState<ClimbGear>();
    if (!gear || !gear->verticalBarriers || runner.isDead || !runner.frontRunner || !runner.rotateY) return;
    GateRunner& at = runner.State<GateRunner>();
    engine::Transform* body = runner.rotateY;
    const glm::vec3 forward = runner.transform()->forward();
    engine::RaycastHit hit;
    // The ray starts 0.25 below the body's position, so it still meets the wall until the body has
    // risen 0.25 above the top edge.
    if (engine::Physics::Raycast(body->position() - glm::vec3(0.f, 0.25f, 0.f), forward, &hit, 2.f, kClimbMask)) {
        if (!gear->goingUp) {
            gear->pitchIncrement = 0.5f;
            gear->goingUp = true;
            gear->clearedWall = false;
            if (gear->stepsParticles) gear->stepsParticles->Play();
            // The first block comes at once, then one every 0.1 s. The timer goes by this name,
            // and the CancelInvoke at the end of the climb must use the same one.
            runner.InvokeRepeating("SpawnStep", 0.f, 0.1f, [self = &runner] { ClimbGear::SpawnStep(*self); });
            AnimStateStack(AnimState::Climb);
        }
        at.currentObstacle = GateOf(hit);
        StairSpeedAll(1.75f);
        body->SetLocalPositionY(body->localPosition().y + 0.067f);
        // The pace shrinks with the gap, so the runner eases up to the wall instead of running
        // into it: at distance 2 it is half of speedOg, at 0.4 a tenth.
        runner.speedForward = hit.distance * 0.25f * runner.speedOg;
        PayClimbStep(2);
        return;
    }
    if (!gear->goingUp) return;
    // The ray is clear but the climb is not over: the runner crosses the top edge at a fixed pace,
    // already in the running animation.
    runner.speedForward = 3.5f;
    if (!gear->clearedWall) {
        gear->clearedWall = true;
        AnimStateStack(AnimState::Run);
    }
    const glm::vec3 raised = body->position() + glm::vec3(0.f, 0.5f, 0.f);
    // A sphere sent forward and down at 45 degrees still finds the top of the wall while the
    // runner is crossing it. As long as it does, the climb stays open and the landing waits for a
    // later frame.
    if (engine::Physics::SphereCast(raised, 0.25f, glm::normalize(forward - glm::vec3(0.f, 1.f, 0.f)), &hit, 2.f, kClimbMask)) return;
    // Past the wall.
    gear->goingUp = false;
    TweenSpeedBack(runner, 0.75f);
    // Read before MoveBodyY starts to bring the body down, since the height reached decides below
    // whether the wall breaks.
    const float height = body->localPosition().y;
    runner.MoveBodyY(0.f, 0.5f, engine::Ease::InSine);
    // The gate straight below replaces the one the forward ray last met; if nothing is below, the
    // earlier one is kept.
    if (engine::Physics::SphereCast(raised, 0.1f, glm::vec3(0.f, -1.f, 0.f), &hit, 2.f, kClimbMask))
        if (Obstacle* gate = GateOf(hit)) at.currentObstacle = gate;
    if (Obstacle* gate = at.currentObstacle) {
        // The wall mesh is 6 units long along local z, so 6 times the z scale is its height: a
        // scale of 0.35 gives 2.1. A body below that leaves the wall standing, but the row's
        // barriers are deactivated either way.
        if (gate->barrier && height >= 6.f * gate->barrier->transform()->localScale().z) gate->DestroyBarrierVertical(false);
        if (auto* row = gate->GetComponentInParent<ObstacleRow>()) row->DeactivateBarriers();
    }
    AnimStateStack(AnimState::Fall);
    runner.Invoke("StopFallingAnim", 0.4f, [self = &runner] { self->StopFallingAnim(); });
    runner.CancelInvoke("SpawnStep");
    PopSteps(*gear);
    if (gear->stepsParticles) gear->stepsParticles->Stop();
}

// ---- fixed stairs ----

void ClimbStairs(Character& runner) {
    ClimbGear* gear = runner.FindState<ClimbGear>();
    if (!gear || !gear->fixedStairs || runner.isDead || !runner.frontRunner || !gear->raycastPos || !runner.rotateY) return;
    GateRunner& at = runner.State<GateRunner>();
    engine::RaycastHit hit;
    // A climb starts within 1.25 but holds on out to 2. A riser at 1.5 therefore keeps a climb
    // going without starting one, and the state does not flicker between steps.
    if (engine::Physics::Raycast(gear->raycastPos->position(), runner.transform()->forward(), &hit, gear->goingUp ? 2.f : 1.25f,
                                 kClimbMask)) {
        if (!gear->goingUp) {
            // A tween left from an earlier landing would keep writing speedForward over the value
            // set below.
            engine::TweenManager::Get().KillById(Character::kSpeedTweenId);
            gear->pitchIncrement = 0.5f;
            gear->goingUp = true;
            if (gear->stairsParticles) gear->stairsParticles->Play();
            ClimbGear::StartStepSounds(runner);
            AnimStateStack(AnimState::Climb);
        }
        at.currentObstacle = GateOf(hit);
        StairSpeedAll(1.75f);
        gear->moveDownStairs = false;
        gear->moveUpStairs = true;
        // Closer than 0.5 the runner backs away. Otherwise the pace grows with the gap and the
        // rise: an offset of 0.06 gives a factor of about 0.333, so at distance 0.6 the pace is
        // 0.2 of speedOg. An offset of 0.02 brings the factor to about zero.
        runner.speedForward =
            hit.distance < 0.5f ? -1.f : runner.speedOg * hit.distance * (gear->stairsYOffset * 8.333333f - 0.1666667f);
        return;
    }
    gear->moveUpStairs = false;
    if (!gear->goingUp) {
        gear->moveDownStairs = false;
        return;
    }
    // Nothing ahead but stairs still below: the runner goes on at its normal pace while StairsStep
    // sinks the body, until a riser is met again or the stairs end.
    if (engine::Physics::Raycast(runner.rotateY->position() + glm::vec3(0.f, 0.5f, 0.f), glm::vec3(0.f, -1.f, 0.f), &hit, 10.f,
                                 kClimbMask)) {
        gear->moveDownStairs = true;
        runner.speedForward = runner.speedOg;
        return;
    }
    gear->goingUp = false;
    gear->moveDownStairs = false;
    // The cap comes first, so that the tween starts from at most 1 and takes a second to climb
    // back to speedOg.
    runner.speedForward = std::min(runner.speedForward, 1.f);
    TweenSpeedBack(runner, 1.f);
    const float height = runner.rotateY->position().y;
    runner.MoveBodyY(0.f, 0.25f, engine::Ease::InSine);
    Obstacle* gate = at.currentObstacle;
    // The full flight is stepHeight times stepCount, for example 10 steps of 0.2 make 2. Only a
    // runner that got that high breaks the stairs.
    if (gate && gate->linearStairScript &&
        height >= gate->linearStairScript->stepHeight * float(gate->linearStairScript->stepCount)) {
        gate->DestroyBarrierStairs(false);
        if (auto* row = gate->GetComponentInParent<ObstacleRow>()) row->DeactivateBarriers();
    }
    AnimStateStack(AnimState::Fall);
    runner.Invoke("StopFallingAnim", 0.25f, [self = &runner] { self->StopFallingAnim(); });
    if (gear->stairsParticles) gear->stairsParticles->Stop();
    ClimbGear::StopStepSounds(runner);
}

void StairsStep(Character& runner) {
    ClimbGear* gear = runner.FindState<ClimbGear>();
    // ClimbStairs returns early for a dead runner and leaves the two move flags as they were, so
    // death has to be tested here too.
    if (runner.isDead || !runner.rotateY || !gear) return;
    if (gear->moveUpStairs) {
        PayClimbStep(2);
        runner.rotateY->SetLocalPositionY(runner.rotateY->localPosition().y + gear->stairsYOffset);
    }
    if (gear->moveDownStairs) runner.rotateY->SetLocalPositionY(runner.rotateY->localPosition().y - 0.02f);
}

// A dead front runner backs off the stairs it was pressed against.
void DeadBackOff(Character& runner) {
    const ClimbGear* gear = runner.FindState<ClimbGear>();
    if (!runner.isDead || !runner.frontRunner || !gear || !gear->fixedStairs || !gear->raycastPos) return;
    engine::RaycastHit hit;
    // Within 0.8 of the stairs the dead runner moves back at 4; once clear it stands still. This
    // is its own ray, because ClimbStairs does nothing for the dead.
    const bool near =
        engine::Physics::Raycast(gear->raycastPos->position(), runner.transform()->forward(), &hit, 2.f, kClimbMask) && hit.distance < 0.8f;
    runner.speedForward = near ? -4.f : 0.f;
}

// The gear every runner template carries.
engine::ParticleEffect* Dust(engine::GameObject& parent, const std::string& name, glm::vec3 pos) {
    engine::GameObject* g = FigureNode(parent, name, pos);
    auto* fx = g->AddComponent<engine::ParticleEffect>();
    fx->SetRecipe(ParticleRecipes::Get().runnerDust);
    return fx;
}

// Without a body transform the gear is still added, but its particles and ray origin stay null;
// that is why the code using them tests each one.
void BuildGear(engine::GameObject& root, Character& runner) {
    auto* gear = root.AddComponent<ClimbGear>();
    if (!runner.rotateY) return;
    engine::GameObject& body = *runner.rotateY->gameObject();
    gear->stepsParticles = Dust(body, "StepsParticles", {0.f, 0.1f, 0.4f});
    gear->stairsParticles = Dust(body, "StairsParticles", {0.f, 0.1f, 0.4f});
    gear->raycastPos = FigureNode(body, "RaycastPos", {0.f, 0.3f, 0.2f})->transform();
}

}  // namespace

// The score is added once per call, whatever the stack's size, while the months go to each runner:
// amount 2 with ageQuicker and three runners gives 2 score and 4 months apiece.
void PayClimbStep(int amount) {
    GameManager* gm = GameManager::Instance();
    if (gm) gm->AddScore(amount);
    const int months = gm && gm->ageQuicker ? amount * 2 : amount;
    for (Character* c : Stack()) c->ageMonths += months;
}

void StairSpeedAll(float speed) {
    for (Character* c : Stack())
        if (c->activeAnim) c->activeAnim->SetFloat("StairSpeed", speed);
}

void ClimbGear::SpawnStep(Character& runner) {
    GameManager* gm = GameManager::Instance();
    ClimbGear& gear = runner.State<ClimbGear>();
    if (gm && gm->stepTemplate && runner.rotateY) {
        // The block is parented to the game manager and not to the runner, so it does not travel
        // on with the climber.
        engine::GameObject* step = engine::Instantiate(gm->stepTemplate, runner.rotateY->position(),
                                                       gm->stepTemplate->transform()->rotation(), gm->transform());
        glm::vec3 e = step->transform()->eulerAngles();
        // Only the runner's heading is added, which keeps the template's own tilt.
        e.y += runner.transform()->eulerAngles().y;
        step->transform()->SetEulerAngles(e);
        gear.stepsList.push_back(step);
    }
    PlayStepSound(runner, 0.015f);
}

// The current pitch is played first and raised afterwards: from 0.5 with a step of 0.015 the
// sounds go 0.5, 0.515, 0.53. The start of a climb sets it back to 0.5.
void ClimbGear::PlayStepSound(Character& runner, float pitchStep) {
    VibrationManager::Vibrate(HapticTypes::LightImpact);
    ClimbGear& gear = runner.State<ClimbGear>();
    GameManager* gm = GameManager::Instance();
    if (SoundManager* sm = SoundManager::Instance(); sm && gm && gm->soundStep)
        sm->PlaySoundWithAudioSource(runner.audioSource, gm->soundStep, false, 0.8f, gear.pitchIncrement);
    gear.pitchIncrement += pitchStep;
}

// Used for stairs; on a wall SpawnStep plays the sound along with each block, so this timer is not
// started there.
void ClimbGear::StartStepSounds(Character& runner) {
    runner.InvokeRepeating("StepSound", 0.f, 0.1f, [self = &runner] { PlayStepSound(*self, 0.01f); });
}

void ClimbGear::StopStepSounds(Character& runner) { runner.CancelInvoke("StepSound"); }

void RegisterGateClimbBehaviours(Behaviours& b) {
    b.parts.Add(BuildGear);
    b.runner.Add(RunnerPoint::Start, 0, [](Character& runner) {
        ClimbGear& gear = runner.State<ClimbGear>();
        gear.stepsList.clear();
        gear.verticalBarriers = ABTestingManager::currentConfig.obstaclesConfig.useVertical;
        gear.fixedStairs = ABTestingManager::currentConfig.obstaclesConfig.useFixedStairs;
    });
    b.runner.Add(RunnerPoint::StartRunning, 0, [](Character& runner) {
        ClimbGear& gear = runner.State<ClimbGear>();
        gear.moveUpStairs = false;
        gear.moveDownStairs = false;
        GameManager* gm = GameManager::Instance();
        const RunnerUpgradesPort* upgrades = FindPort<RunnerUpgradesPort>();
        // The rise is fetched again at each StartRunning, so the current upgrade level counts;
        // without the port or the manager the settings' default serves.
        gear.stairsYOffset = upgrades && gm ? upgrades->StairsYOffset(gm->upgradesStairsLevel) : RunnerSettings::Get().stairsYOffset;
    });
    b.runner.Add(RunnerPoint::Frame, kWallOrder, ClimbWall);
    b.runner.Add(RunnerPoint::Frame, kStairsOrder, ClimbStairs);
    b.runner.Add(RunnerPoint::Frame, kBackOffOrder, DeadBackOff);
    b.runner.Add(RunnerPoint::Step, kStairsStepOrder, StairsStep);
    // Only the dust ends here. The blocks wait for BodyReset, and goingUp stays set so that the
    // Raised test below can still answer for the dead runner.
    b.runner.OnDeath([](Character& runner, DeathKind) {
        if (ClimbGear* gear = runner.FindState<ClimbGear>()) {
            if (gear->stepsParticles) gear->stepsParticles->Stop();
            if (gear->stairsParticles) gear->stairsParticles->Stop();
        }
    });
    b.runner.Add(RunnerPoint::BodyReset, 0, [](Character& runner) {
        if (ClimbGear* gear = runner.FindState<ClimbGear>()) PopSteps(*gear);
    });
    // A climbing runner dies standing.
    b.runner.Raised([](const Character& runner) {
        const ClimbGear* gear = runner.FindState<ClimbGear>();
        return gear && gear->goingUp;
    });
}

}  // namespace game
