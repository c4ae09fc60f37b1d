/*
 * Runs the numbered gates across the road, which the current config makes clock walls, walls to
 * climb or stairs. Setup fixes the number and the form, and Update redraws a gate whose number is
 * running down or moving. At a clock wall GateContact calls EnterObstacle, which brakes the runner
 * and starts the clock; TickTime lowers the number to zero, DestroyBarrier takes the wall away and
 * ExitObstacle sets the runner going. A fevered runner knocks the gate over in FeverRoutine
 * instead. Gate, GateRunner and Character each hold part of the waiting state, so every way out
 * has to clear all three.
 */
#include "game/track/obstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/numbers.h"
#include "engine/random.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "engine/maths.h"
#include "engine/tween.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/runner/runner_settings.h"
#include "game/services/localization.h"
#include "game/services/vibration_manager.h"
#include "game/track/gate_climb.h"
#include "game/track/linear_stair.h"
#include "game/track/obstacle_row.h"
#include "game/track/track_fx.h"
#include "game/track/track_settings.h"
#include "game/track/track_templates.h"

namespace game {

glm::vec4 ToVec4(engine::Color32 c) { return glm::vec4(c.r, c.g, c.b, c.a) / 255.f; }

namespace {

void SetMaterialColor(engine::GameObject* g, engine::Color32 c) {
    if (!g) return;
    if (auto* r = g->GetComponent<engine::MeshRenderer>()) r->material()->SetColor(ToVec4(c));
}

// Burst and dust effects take the band colour on every emitter they are made of.
void SetEffectColor(engine::GameObject* g, engine::Color32 c) {
    if (!g) return;
    for (auto* fx : g->GetComponentsInChildren<engine::ParticleEffect>(true)) fx->startColor = ToVec4(c);
}

}  // namespace

// The vertical wall wins when both flags are set. GateContact tests the flags in the same order,
// and the two must agree or a gate would be handled as a form it does not have.
GateVariant Obstacle::CurrentVariant() {
    const auto& cfg = ABTestingManager::currentConfig.obstaclesConfig;
    if (cfg.useVertical) return GateVariant::VerticalWall;
    if (cfg.useFixedStairs) return GateVariant::FixedStairs;
    return GateVariant::ClockWall;
}

// Bands are 50 wide and include their upper end: 50 gives 1, 51 and 100 give 2, 300 gives 6 and
// 301 gives 7. Zero and negative numbers fall in band 1, so BandColor's index stays within its
// seven colours.
int Obstacle::ColorBand(int amount) {
    if (amount <= 50) return 1;
    if (amount > 300) return 7;
    return (amount - 1) / 50 + 1;
}

engine::Color32 Obstacle::BandColor(int amount) const {
    const engine::Color32 bands[7] = {level1Color, level2Color, level3Color, level4Color,
                                      level5Color, level6Color, level7Color};
    return bands[ColorBand(amount) - 1];
}

// The inverse of StepCountFor: the gate number at which the step limit is reached. With a
// multiplier of 0.5 and at least 10 steps, the lowest number is 20.
int Obstacle::LowestStairsNumber() const { return engine::RoundToInt(float(minStepCount) / stepsConvertMultiplier); }
int Obstacle::HighestStairsNumber() const { return engine::RoundToInt(float(maxStepCount) / stepsConvertMultiplier); }

// Clamped after rounding, so the limits hold for any number, negative ones too. ApplyStairsSteps
// divides by the result, so minStepCount has to be at least 1.
int Obstacle::StepCountFor(int amount) const {
    return std::clamp(engine::RoundToInt(stepsConvertMultiplier * float(amount)), minStepCount, maxStepCount);
}

// Each unit adds 0.004, so 100 gives 0.4; the cap of 1.25 is reached at 312.5, and from 313 up all
// walls are equally high.
float Obstacle::VerticalScaleFor(int amount) { return std::clamp(float(amount) * 0.004f, 0.f, 1.25f); }

float Obstacle::ClockTickTime() const {
    auto* gm = GameManager::Instance();
    if (auto* port = FindPort<ClockSpeedPort>(); port && gm) return port->TimeLevelTickTime(gm->upgradesTimeLevel);
    return TrackSettings::Get().gate.defaultClockTickTime;
}

engine::BoxCollider* Obstacle::trigger() const { return GetComponent<engine::BoxCollider>(); }

// Codes are compared exactly, in upper case; an unlisted code, or an empty one, gets white.
engine::Color32 Obstacle::MessageColor(const std::string& code) {
    if (code == "ZH-CN" || code == "ZH-TW" || code == "JA" || code == "KO") return {0, 255, 0, 255};
    return {255, 255, 255, 255};
}

// The barrier's local z is its height, since Setup stands the climbing wall up by turning it about
// x. Changing the scale also stretches the solid box, so the climbing wall has its footing fitted
// again each time.
void Obstacle::SetBarrierScaleZ(float z) {
    if (!barrier) return;
    auto s = barrier->transform()->localScale();
    s.z = z;
    barrier->transform()->SetLocalScale(s);
    if (m_variant == GateVariant::VerticalWall) FitClimbFooting(z);
}

// The runner looks for a wall to climb from a little below its feet on the road, so the climbing
// wall's solid box runs from its top edge down to a fixed depth under the road whatever its height.
// The box lives in the wall's scaled frame: its lower end is set in that frame, the top stays at 6.
void Obstacle::FitClimbFooting(float scaleZ) {
    auto* box = barrier->GetComponent<engine::BoxCollider>();
    // At zero height the division below has no answer, so the box keeps its last shape.
    if (!box || scaleZ <= 0.f) return;
    // Dividing by the scale cancels it in the world. For a depth of 1 and a scale of 0.4 the
    // bottom is -2.5, which scales back to -1; the box is then 8.5 long with its centre at 1.75.
    const float bottom = -kClimbFootingDepth / scaleZ, top = 6.f;
    glm::vec3 size = box->size, center = box->center;
    size.z = top - bottom;
    center.z = (top + bottom) * 0.5f;
    box->size = size;
    box->center = center;
}

void Obstacle::ApplyStairsSteps() {
    if (!linearStairScript) return;
    linearStairScript->stepCount = StepCountFor(timeAmount);
    // The flight keeps its total depth, so more steps means shorter ones: a depth of 10 gives 20
    // steps of 0.5 each.
    linearStairScript->stepLength = stairsDepth / float(linearStairScript->stepCount);
    linearStairScript->RebuildMesh();
}

// Prepares a gate once its number has been given. Without fixedHeight the number is shifted at
// random, and a second call would shift it again.
void Obstacle::Setup(bool fixedHeight) {
    // The upper end of the integer range is left out, so the + 1 makes a shift of kTimeJitter as
    // possible as one of -kTimeJitter.
    if (!fixedHeight) timeAmount += engine::Random::Range(-kTimeJitter, kTimeJitter + 1);
    if (textLabel) textLabel->text = std::to_string(timeAmount);
    // Taken after the shift, because Update measures the remaining height against it and a fever
    // scores it.
    startTime = timeAmount;
    UnHighlightClock();

    // Set before any scaling: SetBarrierScaleZ reads it to decide whether the climbing box needs
    // fitting.
    m_variant = CurrentVariant();
    if (m_variant == GateVariant::VerticalWall) {
        if (barrier) {
            barrier->transform()->SetLocalEulerAngles({-90.f, 0.f, 0.f});
            barrier->transform()->SetLocalPosition(glm::vec3(0.f));
        }
        SetBarrierScaleZ(VerticalScaleFor(timeAmount));
        track_fx::Show(clockObject, false);
        if (crumbleParticles) crumbleParticles->gameObject()->SetActive(false);
    } else if (m_variant == GateVariant::FixedStairs) {
        linearStairScript = GetComponentInChildren<LinearStair>(true);
        track_fx::Show(barrier, false);
        track_fx::Show(clockObject, false);
        if (crumbleParticles) crumbleParticles->gameObject()->SetActive(false);
        track_fx::Show(stairs, true);
        ApplyStairsSteps();
        if (linearStairScript && linearStairScript->mf) linearStairScript->mf->material()->SetFloat("_RampSmooth", 0.5f);
        // The label and startTime keep the number as drawn; the stair's own number is bounded.
        timeAmount = std::clamp(timeAmount, LowestStairsNumber(), HighestStairsNumber());
    }
    // Comes last because the stairs branch has just found its script and bounded the number, and
    // the colour depends on both.
    ApplyColorBand();
}

void Obstacle::ApplyColorBand() {
    const engine::Color32 c = BandColor(timeAmount);
    SetMaterialColor(barrier, c);
    SetEffectColor(explodeParticles, c);
    SetEffectColor(explodeVerticalParticles, c);
    if (crumbleParticles) SetEffectColor(crumbleParticles->gameObject(), c);
    if (linearStairScript && linearStairScript->mf) linearStairScript->mf->material()->SetColor(ToVec4(c));
}

void Obstacle::SetClockColors(engine::Color32 body, engine::Color32 face, engine::Color32 hands) {
    if (clockBody) {
        if (auto* r = clockBody->GetComponent<engine::MeshRenderer>()) {
            // The body mesh has three material slots: body, face and hands. The two moving hands
            // are separate objects and are coloured below.
            r->material(0)->SetColor(ToVec4(body));
            r->material(1)->SetColor(ToVec4(face));
            r->material(2)->SetColor(ToVec4(hands));
        }
    }
    for (engine::GameObject* hand : {clockHandBig.Get(), clockHandSmall.Get()})
        if (hand)
            if (auto* r = hand->GetComponentInChildren<engine::MeshRenderer>(true)) r->material()->SetColor(ToVec4(hands));
}

void Obstacle::HighlightClock() { SetClockColors(clockBodyHighlight, clockFaceHighlight, clockHandsHighlight); }
void Obstacle::UnHighlightClock() { SetClockColors(clockBodyNormal, clockFaceNormal, clockHandsNormal); }

// Does nothing while the clock runs or after the gate is gone, so repeated calls cannot stack a
// second pair of timers.
void Obstacle::StartClock() {
    if (isActive || isDestroyed) return;
    isActive = true;
    // Only the collider goes; the barrier stays active, and GateContact goes by that to see that
    // the gate still stands.
    if (barrier)
        if (auto* box = barrier->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    if (crumbleParticles) crumbleParticles->Play();
    if (clockHandSmall) track_fx::SpinForever(clockHandSmall->transform(), 1.2f);
    if (clockHandBig) track_fx::SpinForever(clockHandBig->transform(), 0.1f);
    // Read once per start, so a change of the time level during the wait has no effect on this
    // run. The first tick comes after a full interval.
    const float countEvery = ClockTickTime();
    InvokeRepeating("TickTime", countEvery, countEvery, [this] { TickTime(); });
    InvokeRepeating("TickAge", tickTime, tickTime, [this] { TickAge(); });
    track_fx::PlaySoundWithAudioSource(audioSource, soundTicking, true, 0.4f, 1.f);
}

// Every tick takes one off the number and adds one point.
void Obstacle::TickTime() {
    --timeAmount;
    if (auto* gm = GameManager::Instance()) gm->AddScore(1);
    if (textLabel) textLabel->text = std::to_string(timeAmount);
    if (timeAmount <= 0) {
        // The clock stops first: that ends both timers and the ticking sound, leaving the audio
        // source free for the sound DestroyBarrier plays on it.
        StopClock();
        DestroyBarrier(false);
    }
}

void Obstacle::TickAge() {
    auto* gm = GameManager::Instance();
    if (!gm) return;
    // Everyone in the runner stack ages, not only the one waiting in front: one month a tick, or
    // two with ageQuicker.
    const int months = gm->ageQuicker ? 2 : 1;
    for (Character* runner : gm->runnerStack)
        if (runner) runner->ageMonths += months;
}

void Obstacle::StopClock() {
    // Reached from the last tick and again through ExitObstacle; the second call stops here.
    if (!isActive) return;
    if (audioSource) audioSource->Stop();
    isActive = false;
    UnHighlightClock();
    if (clockHandSmall) track_fx::KillTweens(clockHandSmall->transform());
    if (clockHandBig) track_fx::KillTweens(clockHandBig->transform());
    CancelInvoke();
}

void Obstacle::Update() {
    if (isActive) {
        HighlightClock();
        // The clock wall shrinks in proportion to the time left, from a scale of 0.35. With 10
        // left of 40 it is 0.0875, and the crumbling effect moves to y 1.465.
        float s = float(timeAmount) / float(startTime) * 0.35f;
        // The test comes before the clamp because std::clamp would let a NaN through into the
        // scale.
        s = std::isnan(s) ? 0.f : std::clamp(s, 0.f, 0.35f);  // 0/0 when the gate started at zero
        SetBarrierScaleZ(s);
        if (crumbleParticles) crumbleParticles->transform()->SetLocalPosition({0.f, 1.92f - 5.2f * s, 0.f});
    }
    // A number moved by TweenTimeAmount changes between frames, so colour and shape are worked out
    // afresh here. Stairs rebuild their whole mesh each time.
    if (isDynamic && !isDestroyed) {
        if (m_variant == GateVariant::VerticalWall) {
            ApplyColorBand();
            SetBarrierScaleZ(VerticalScaleFor(timeAmount));
        } else if (m_variant == GateVariant::FixedStairs) {
            ApplyColorBand();
            ApplyStairsSteps();
        }
    }
}

void Obstacle::HideArrow() {
    if (!arrow) return;
    track_fx::KillTweens(arrow->transform());
    arrow->SetActive(false);
}

void Obstacle::ShowMessage() {
    auto* gm = GameManager::Instance();
    if (!gm || gm->messages.empty()) return;
    // The range leaves out its upper end, so the list's size is a valid bound; the empty list was
    // turned away above.
    const std::string& key = gm->messages[size_t(engine::Random::Range(0, int(gm->messages.size())))];
    auto& loc = Localization::instance();
    const std::string text = loc.GetTranslation(key);
    if (HudPort* hud = gm->m_inGameView.Get()) hud->ShowMessage(text, 1.f, engine::Pack(MessageColor(loc.language())), 40.f);
}

// The end of a clock gate, by countdown or by fever. Marking it destroyed first keeps StartClock
// from starting it again.
void Obstacle::DestroyBarrier(bool isFever) {
    isDestroyed = true;
    if (textLabel) textLabel->SetEnabled(false);
    if (auto* t = trigger()) t->SetEnabled(false);
    track_fx::Show(clockBody, false);
    track_fx::Show(clockHandBig, false);
    track_fx::Show(clockHandSmall, false);
    if (clockFace) clockFace->SetEnabled(false);
    track_fx::Show(barrier, false);
    if (auto* row = GetComponentInParent<ObstacleRow>()) row->DeactivateBarriers();
    VibrationManager::Vibrate(HapticTypes::LightImpact);
    // In a fever the runner is released by FeverRoutine at the end of its own timing, so the usual
    // exit is left out.
    if (!isFever && character) GateRunner::ExitObstacle(*character, this);
    HideArrow();
    if (isFever) {
        track_fx::Show(explodeParticles, true);
        // A fever skips the countdown, so its points are paid at once: a gate of 40 gives 40
        // either way.
        if (auto* gm = GameManager::Instance()) gm->AddScore(startTime);
    } else {
        track_fx::Show(clockExplodeParticles, true);
        if (!dontShowMessage && isLowest) ShowMessage();
    }
    track_fx::PlaySoundWithAudioSource(audioSource, soundDestroy, false, 0.5f, 1.f);
}

void Obstacle::DestroyBarrierVertical(bool) {
    isDestroyed = true;
    if (auto* t = trigger()) t->SetEnabled(false);
    // The wall is 6 high at scale 1, so a scale of 0.4 gives 2.4. The burst is then a box of that
    // height placed at y 0.2; without a barrier the height is 0.
    const float wallHeight = barrier ? barrier->transform()->localScale().z * 6.f : 0.f;
    track_fx::Show(barrier, false);
    HideArrow();
    if (explodeVerticalParticles) {
        if (auto* fx = explodeVerticalParticles->GetComponent<engine::ParticleEffect>()) {
            fx->shape = engine::ParticleShape::Box;
            fx->boxSize = {0.8f, wallHeight, 0.8f};
            fx->transform()->SetLocalPositionY(wallHeight * 0.5f - 1.f);
        }
        explodeVerticalParticles->SetActive(true);
    }
    VibrationManager::Vibrate(HapticTypes::LightImpact);
    if (!dontShowMessage && isLowest) ShowMessage();
    track_fx::PlaySound(soundVerticalDestroy, false, 1.f, 1.f);
}

void Obstacle::DestroyBarrierStairs(bool) {
    isDestroyed = true;
    if (auto* t = trigger()) t->SetEnabled(false);
    track_fx::Show(stairs, false);
    HideArrow();
    track_fx::Show(explodeVerticalParticles, true);
    VibrationManager::Vibrate(HapticTypes::LightImpact);
    if (!dontShowMessage && isLowest) ShowMessage();
    track_fx::Show(clockExplodeParticles, true);
    track_fx::PlaySound(soundVerticalDestroy, false, 1.f, 1.f);
}

// Turns the gate off but leaves it in sight, fading. Its objects stay active, so the colliders
// have to be disabled one by one, and isDestroyed stops Update from reshaping a moving gate.
void Obstacle::BecomeInactive() {
    isDestroyed = true;
    if (auto* t = trigger()) t->SetEnabled(false);
    if (barrier)
        if (auto* box = barrier->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    if (linearStairScript && linearStairScript->mc) linearStairScript->mc->SetEnabled(false);
    if (textLabel) textLabel->SetEnabled(false);

    auto fade = [this](engine::MeshRenderer* r, size_t slot) {
        if (r) track_fx::FadeAlpha(r->material(slot), 0.1f, 0.5f, this);
    };
    if (barrier) fade(barrier->GetComponent<engine::MeshRenderer>(), 0);
    if (clockBody)
        for (size_t slot = 0; slot < 3; ++slot) fade(clockBody->GetComponent<engine::MeshRenderer>(), slot);
    for (engine::GameObject* hand : {clockHandBig.Get(), clockHandSmall.Get()})
        if (hand) fade(hand->GetComponentInChildren<engine::MeshRenderer>(true), 0);
    fade(clockFace, 0);
    if (linearStairScript) fade(linearStairScript->mf, 0);
    HideArrow();
}

// Lets the number swing between its present value and timeTo. For stairs both ends are bounded
// first, or the number would go on moving while the step count stood at its limit.
void Obstacle::TweenTimeAmount(int timeTo, float duration) {
    if (m_variant == GateVariant::FixedStairs) {
        const int lo = LowestStairsNumber(), hi = HighestStairsNumber();
        timeTo = std::clamp(timeTo, lo, hi);
        timeAmount = std::clamp(timeAmount, lo, hi);
    }
    track_fx::YoyoInt(&timeAmount, timeTo, duration, kMovingNumberTweenId, this);
    // The tween writes straight into timeAmount; this flag is what makes Update carry the new
    // value over to the gate's look.
    isDynamic = true;
}

// ---- the runner at the gates ----

namespace {

// The highlight comes first of the runner's frame work after steering.
constexpr int kHighlightOrder = 10;

engine::Routine FeverRoutine(Character& runner);

void StartFever(Character& runner) {
    runner.StartCoroutine(FeverRoutine(runner));
    if (GameManager* gm = GameManager::Instance()) gm->ResetFever();
}

// Timed from the start: the animation at 0.2 seconds, the lock at 0.9, the gate tipping at 1.1,
// the shake at 1.3, the gate destroyed at 1.4 and the runner free at 1.65.
engine::Routine FeverRoutine(Character& runner) {
    GateRunner& at = runner.State<GateRunner>();
    at.feverOn = true;
    if (GameManager* gm = GameManager::Instance())
        if (HudPort* hud = gm->m_inGameView.Get()) hud->ShowMessage(Localization::instance().GetTranslation("Fever.LifeHack"), 2.f, engine::Pack({119, 255, 119, 255}), 45.f);
    co_await engine::WaitForSeconds(0.2);
    if (runner.activeAnim) runner.activeAnim->SetTrigger("Hack1");
    co_await engine::WaitForSeconds(0.7);
    // While locked, ExitObstacle returns at once, so a contact seen during the knock cannot
    // release the runner early.
    runner.locked = true;
    co_await engine::WaitForSeconds(0.2);
    // The gate may disappear during the waits, so it is held by a weak reference and checked again
    // after each one. The tween is tied to the gate's life for the same reason.
    engine::Ref<Obstacle> tipped;
    if (Obstacle* gate = at.currentObstacle) {
        tipped = engine::Ref<Obstacle>(gate);
        engine::Transform* t = gate->transform();
        // Turned about the gate's own x axis from where it stands, so it tips the same way
        // relative to itself on any stretch of road.
        const glm::quat to = t->localRotation() * engine::maths::AngleAxis(glm::radians(90.f), glm::vec3(1.f, 0.f, 0.f));
        engine::DoTo([t] { return t->localRotation(); }, [t](glm::quat q) { t->SetLocalRotation(q); }, to, 0.5f)
            .SetEase(engine::Ease::OutBounce)
            .SetTarget(t)
            .SetLink(gate->AliveFlag());
        if (engine::GameObject* hit = gate->hitParticles) {
            hit->transform()->SetLocalPosition({0.f, runner.labelYPos * 0.5f - 0.5f, -0.5f});
            hit->SetActive(true);
        }
    }
    co_await engine::WaitForSeconds(0.2);
    if (tipped)
        if (auto* cam = FindPort<RunnerCameraPort>()) cam->Shake(0.4f, 0.2f);
    co_await engine::WaitForSeconds(0.1);
    if (Obstacle* gate = tipped.Get()) gate->DestroyBarrier(true);
    co_await engine::WaitForSeconds(0.25);
    // Undoes by hand what EnterObstacle set. Clearing isFevered spends the fever, so the next gate
    // starts its clock as usual; a dead runner is unlocked but not sent running.
    at.currentObstacle = nullptr;
    runner.timeTicking = false;
    if (!runner.isDead) {
        runner.RecoverSpeed(0.5f);
        runner.SetAnimState(AnimState::Run);
    }
    runner.locked = false;
    at.isFevered = false;
    at.feverOn = false;
}

// A clock gate waits the runner while its barrier stands and lowers the row once it is gone
// (not during fever); wall and stairs gates are left to climbing.
void GateContact(const Contact& c) {
    // Called on entering and again while the contact lasts, so a barrier that falls during the
    // wait is noticed without a new contact.
    auto* gate = c.InParents<Obstacle>();
    auto* row = c.InParents<ObstacleRow>();
    if (!gate) return;
    const auto& cfg = ABTestingManager::currentConfig.obstaclesConfig;
    if (cfg.useVertical) {
        if (!(gate->barrier && gate->barrier->activeSelf()) && row) row->DeactivateBarriers();
    } else if (cfg.useFixedStairs) {
        if (!(gate->stairs && gate->stairs->activeSelf()) && row) row->DeactivateBarriers();
    } else if (gate->barrier && gate->barrier->activeSelf()) {
        GateRunner::EnterObstacle(*c.front, gate);
    } else {
        GateRunner::ExitObstacle(*c.front, gate);
        if (!c.front->State<GateRunner>().feverOn && row) row->DeactivateBarriers();
    }
}

}  // namespace

// timeTicking makes repeated contacts harmless: only the first one starts a clock or a fever, and
// ExitObstacle has to clear it before the next gate can.
void GateRunner::EnterObstacle(Character& runner, Obstacle* gate) {
    if (runner.timeTicking || runner.isDead || !gate) return;
    GateRunner& at = runner.State<GateRunner>();
    runner.timeTicking = true;
    // DestroyBarrier uses this to find whom to release, so it is set before the clock starts.
    gate->character = &runner;
    at.currentObstacle = gate;
    if (!at.isFevered) {
        gate->StartClock();
        runner.AnimStateAll(AnimState::Wait);
    } else if (!at.feverOn) {
        StartFever(runner);
    }
    runner.BrakeAtStation();
}

void GateRunner::ExitObstacle(Character& runner, Obstacle* gate) {
    if (runner.locked) return;
    GateRunner& at = runner.State<GateRunner>();
    // The remembered gate and the one passed in may differ, or either may be null, so each is
    // stopped by itself; stopping a clock twice does nothing.
    if (at.currentObstacle) at.currentObstacle->StopClock();
    runner.timeTicking = false;
    if (gate) gate->StopClock();
    at.currentObstacle = nullptr;
    // The clock is stopped for everyone, but a dead runner must not start running, and a fever
    // brings the speed back itself.
    if (runner.isDead || at.feverOn) return;
    runner.RecoverSpeed(0.5f);
    runner.AnimStateAll(AnimState::Run);
}

// Lights the clock of the nearest gate within 30 units ahead of the front runner and puts out the
// one lit before. The weak reference is looked at first, since the plain pointer would still point
// at a gate that has been removed.
void HighlightGateAhead(Character& runner) {
    if (!runner.frontRunner || !runner.rotateY) return;
    GateRunner& at = runner.State<GateRunner>();
    Obstacle* remembered = at.m_barrierColliderRef.Get();
    if (!remembered) at.barrierCollider = nullptr;
    engine::RaycastHit hit;
    const glm::vec3 origin = runner.rotateY->position() + glm::vec3(0.f, 0.5f, 0.f);
    // Triggers have to be asked for, because a gate is found by its own trigger volume.
    if (engine::Physics::SphereCast(origin, 0.05f, runner.transform()->forward(), &hit, 30.f, 1u << Obstacle::kGateLayer,
                                    engine::QueryTriggers::Collide)) {
        Obstacle* gate = hit.gameObject() ? hit.gameObject()->GetComponent<Obstacle>() : nullptr;
        if (!gate) return;
        if (at.barrierCollider) {
            at.barrierCollider->UnHighlightClock();
            at.barrierCollider = nullptr;
        }
        // At distance zero the runner is already touching the volume and the gate is not lit from
        // here; a running clock is lit by Update.
        if (hit.distance > 0) {
            gate->HighlightClock();
            at.barrierCollider = gate;
        }
    } else if (at.barrierCollider) {
        at.barrierCollider->UnHighlightClock();
        at.barrierCollider = nullptr;
    }
    at.m_barrierColliderRef = engine::Ref<Obstacle>(at.barrierCollider);
}

void RegisterGateBehaviours(Behaviours& b) {
    b.contacts.Register(Obstacle::kTag, {.enter = GateContact, .stay = GateContact, .exit = [](const Contact& c) {
        const auto& cfg = ABTestingManager::currentConfig.obstaclesConfig;
        // Leaving matters only for clock walls; the other two forms never made the runner wait
        // here.
        if (!cfg.useVertical && !cfg.useFixedStairs) GateRunner::ExitObstacle(*c.front, c.InParents<Obstacle>());
    }});
    // Whether a runner is fevered is its template's.
    b.parts.Add([](engine::GameObject& root, Character&) { root.AddComponent<GateRunner>()->isFevered = RunnerSettings::Get().isFevered; });
    b.runner.Add(RunnerPoint::Frame, kHighlightOrder, HighlightGateAhead);
    // A struck-down runner stops the clock it waited at.
    b.runner.OnDeath([](Character& runner, DeathKind kind) {
        // Other kinds of death leave the clock alone. The state is looked up without creating it,
        // as a runner may have none.
        if (kind != DeathKind::Struck) return;
        if (GateRunner* at = runner.FindState<GateRunner>(); at && at->currentObstacle) at->currentObstacle->StopClock();
    });
    RegisterGateClimbBehaviours(b);
}

}  // namespace game
