/*
 * Carries the runner stack up to an upper track and brings it back down, while a belt of steps
 * circles through eight way points. An escalator's operations expect the order foot, top, end of
 * the upper track; a stack that passes beside it goes through the deactivate pair instead. The
 * ride is remembered in each runner's EscalatorRide, which those operations write and which the
 * registered hooks read for pace, step payments, the fall on death and holding the body. Lane
 * limits are rewritten at each stage and return to the runner's own values at the end.
 */
#include "game/track/escalator.h"

#include <cmath>

#include "engine/random.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/core/game_manager.h"
#include "game/runner/autoplay.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/track/gate_climb.h"
#include "game/track/track_fx.h"

namespace game {

namespace {

// Without a game manager the list is empty, so the loops below simply have nobody to change.
std::vector<Character*> Runners() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->LiveRunners() : std::vector<Character*>{};
}

void SetLimits(Character* c, float lo, float hi) {
    c->edgeValueMin = lo;
    c->edgeValueMax = hi;
}

}  // namespace

// ---- climbing blocks ----

void Steps::Awake() {
    // Each block looks a little different.
    if (mr) {
        glm::vec4 noise;
        for (int i = 0; i < 4; ++i) noise[i] = engine::Random::Range(-2.f, 2.f);  // drawn in a fixed order
        mr->material()->SetVector("_noiseOffset", noise);
    }
    engine::DoScale(transform(), kScale, 0.2f).SetEase(engine::Ease::OutBounce).SetLink(AliveFlag());
}

void Steps::PopStep() {
    // The renderer goes off while the object stays, which leaves the 2 s before Destroy for the
    // particles to play.
    if (mr) mr->SetEnabled(false);
    track_fx::Show(popParticles, true);
    engine::Destroy(gameObject(), 2.f);
}

// ---- the step belt ----

void EscalatorPro::Start() {
    // Rebuilt from the children, so calling Start again does not double the list. Link takes
    // neighbours by position in it.
    allStair.clear();
    for (Stair* s : GetComponentsInChildren<Stair>(true)) allStair.push_back(s);
    Link();
}

// A normal belt links each step to the next one, a reversed belt to the one before.
void EscalatorPro::Link() {
    const size_t n = allStair.size();
    for (size_t i = 0; i < n; ++i) {
        if (!allStair[i]) continue;
        // Adding n before taking 1 keeps the unsigned index from dropping below zero: with 5
        // steps, step 0 of a reversed belt links to (0 + 5 - 1) % 5 = 4.
        allStair[i]->connectedStair = reversed ? allStair[(i + n - 1) % n] : allStair[(i + 1) % n];
    }
}

void EscalatorPro::SetReversed(bool r) {
    reversed = r;
    for (Stair* s : allStair)
        if (s) s->AimAt(Previous(s->nextDestination));
    Link();
}

glm::vec3 EscalatorPro::GetTargetPointFromDestination(int32_t dest) const {
    // Out-of-range numbers are clamped, not wrapped: -1 gives way point 0 and 9 gives way point 7.
    // Wrapping is left to Previous and Next.
    return destPoints[size_t(std::clamp(dest, 0, kDestinations - 1))];
}

void Stair::AimAt(int32_t destination) {
    nextDestination = destination;
    // A step without a belt stores the number but keeps its old target position.
    if (escalator) targetPos = escalator->GetTargetPointFromDestination(nextDestination);
}

void Stair::Start() {
    // The belt is looked for on the direct parent. A step that finds none stays still, because
    // FixedUpdate returns on the null.
    escalator = transform()->parent() ? transform()->parent()->gameObject()->GetComponent<EscalatorPro>() : nullptr;
    if (!escalator) return;
    // The stored destination is meant for a normal belt. A step between points 1 and 2 is aimed at
    // 2, so on a reversed belt it has to head for 1 instead.
    AimAt(escalator->reversed ? EscalatorPro::Previous(nextDestination) : nextDestination);
}

void Stair::FixedUpdate() {
    if (!escalator) return;
    const EscalatorPro& belt = *escalator;
    // The return run under the belt is hidden.
    const int32_t d = nextDestination;
    // With neither flag set the step keeps the look it has. On a normal belt it is hidden when
    // aimed at 4 or 5, shown again at 6 or 7, and stays shown through 0 to 3.
    bool hide = false, show = false;
    if (!belt.reversed) {
        hide = d == EscalatorPro::ToSlopeEndPointReturn || d == EscalatorPro::ToSlopeStartPointReturn;
        show = d == EscalatorPro::ToStartPointDown || d == EscalatorPro::ToSartPoint;
    } else {
        hide = d == EscalatorPro::ToSlopeEndPointReturn;
        show = d == EscalatorPro::ToEndPoint || d == EscalatorPro::ToEndPointDown;
    }
    if (hide || show) {
        // When hiding, show is false, so this one comparison serves both cases and skips a call
        // that would change nothing.
        if (belt.disableMesh && mesh && mesh->enabled() != show) mesh->SetEnabled(show);
        if (belt.disableCollider && col && col->enabled() != show) col->SetEnabled(show);
    }
    engine::Transform* t = transform();
    // The tiny tolerance is enough because the last move of a stretch lands exactly on targetPos.
    // Aiming before moving lets the step set off for the next point in the same tick.
    if (glm::distance(t->localPosition(), targetPos) <= 0.00001f)
        AimAt(belt.reversed ? EscalatorPro::Previous(d) : EscalatorPro::Next(d));
    if (belt.stopped) return;
    const glm::vec3 to = targetPos - t->localPosition();
    const float left = glm::length(to), stepLength = belt.speed * engine::Time::fixedDeltaTime() * 3.f;
    // With speed 0.15 and a tick of 0.02 s, a step covers 0.15 × 0.02 × 3 = 0.009 units. Snapping
    // when that or less is left prevents overshoot, and also avoids dividing by zero when the step
    // is already there.
    t->SetLocalPosition(left <= stepLength ? targetPos : t->localPosition() + to * (stepLength / left));
}

// ---- the escalator ----

void Escalator::Start() {
    // The belt's direction overrides the field, so steps and ride agree. EscalatorDouble draws
    // directions in Awake, which comes before this.
    if (auto* belt = GetComponentInChildren<EscalatorPro>(true)) m_reversed = belt->reversed;
}

void Escalator::UpEscalator() {
    if (m_deactivated) return;
    const std::vector<Character*> stack = Runners();
    // At the gap between two escalators a runner can touch both feet at once: it rides one.
    if (!stack.empty() && stack.front()->State<EscalatorRide>().moveUpEscalator) return;
    track_fx::Show(m_deactivateSensor, false);
    const float speed = RideSpeed();
    for (size_t i = 0; i < stack.size(); ++i) {
        Character* c = stack[i];
        if (m_reversed && i == 0) StartEscalatorRev(*c);
        if (engine::Transform* body = c->rotateY) {
            // The body rises linearly for as long as the slope's run takes at ride speed: 3.9 / 3
            // = 1.3 s, or 3.9 / 1.6 ≈ 2.4 s when reversed. The tween carries the body as its
            // target so that FallOffEscalator can kill it.
            engine::DoTo([body] { return body->localPosition().y; }, [body](float v) { body->SetLocalPositionY(v); }, kRise,
                         kRun / speed)
                .SetEase(engine::Ease::Linear)
                .SetTarget(body)
                .SetLink(c->AliveFlag());
        }
        EscalatorRide& ride = c->State<EscalatorRide>();
        ride.moveUpEscalator = true;
        c->TweenSpeed(speed, 0.25f);
        c->SetAnimState(m_reversed ? AnimState::Climb : AnimState::Wait);
        SetLimits(c, m_edgeMin, m_edgeMax);
        if (c->rotateY) ride.escalatorDiePos = c->rotateY->position();
    }
    track_fx::PlaySoundWithAudioSource(audioSource, soundEscalator, true, 0.5f, 1.f);
}

void Escalator::FinishEscalator() {
    const std::vector<Character*> stack = Runners();
    for (size_t i = 0; i < stack.size(); ++i) {
        Character* c = stack[i];
        if (i == 0) EndEscalatorRev(*c);
        c->TweenSpeed(c->speedOg, 0.25f);
        c->SetAnimState(AnimState::Run);
        EscalatorRide& ride = c->State<EscalatorRide>();
        // The flags change over together, and the body-holding hook accepts either one, so a
        // runner stays held from the slope onto the upper track.
        ride.heightChanged = true;
        ride.moveUpEscalator = false;
        SetLimits(c, m_edgeMinTopTrack, m_edgeMaxTopTrack);
    }
    if (engine::AudioSource* source = audioSource) {
        // The fade ends 2 s later, when the source may already be gone, so the callback goes
        // through a reference it can check.
        engine::Ref<engine::AudioSource> ref(source);
        source->FadeTo(0.f, 2.f, [ref] {
            if (engine::AudioSource* s = ref.Get()) s->Stop();
        });
    }
}

void Escalator::FallToGroundLevel() {
    const std::vector<Character*> stack = Runners();
    // The front runner alone is told to fall; the loop below resets the flag and limits for the
    // whole stack.
    if (!stack.empty()) stack.front()->FallToGround();
    for (Character* c : stack) {
        c->State<EscalatorRide>().heightChanged = false;
        SetLimits(c, c->edgeValueMinOg, c->edgeValueMaxOg);
    }
    SlideAway();
}

void Escalator::DeactivateEscalator() {
    // From here UpEscalator does nothing and the bot gets no offer for this escalator. The pass
    // limits hold until ExitDeactivateEscalator.
    m_deactivated = true;
    for (Character* c : Runners()) SetLimits(c, m_edgeMinPass, m_edgeMaxPass);
}

void Escalator::ExitDeactivateEscalator() {
    for (Character* c : Runners()) SetLimits(c, c->edgeValueMinOg, c->edgeValueMaxOg);
    SlideAway();
}

// The escalator's root moves 5 units back along its own forward and is hidden.
void Escalator::SlideAway() {
    // The parent is moved when there is one, so whatever stands beside the escalator under it
    // leaves too.
    engine::Transform* root = transform()->parent() ? transform()->parent() : transform();
    engine::GameObject* rootObject = root->gameObject();
    engine::DoMove(root, root->position() - root->forward() * 5.f, 0.6f)
        .SetEase(engine::Ease::Linear)
        .SetTarget(root)
        .SetLink(rootObject->AliveFlag())
        .OnComplete([ref = engine::Ref<engine::GameObject>(rootObject)] {
            if (engine::GameObject* g = ref.Get()) g->SetActive(false);
        });
}

void EscalatorDouble::Awake() {
    // The integer range leaves out its upper end, so this draws 0 or 1, and the right belt takes
    // the opposite of the left.
    const bool leftReversed = engine::Random::Range(0, 2) == 0;
    auto belt = [](engine::GameObject* g) { return g ? g->GetComponentInChildren<EscalatorPro>(true) : nullptr; };
    if (EscalatorPro* left = belt(stairsLeft)) left->reversed = leftReversed;
    if (EscalatorPro* right = belt(stairsRight)) right->reversed = !leftReversed;
}

// ---- the ride on the runner, and the bot's view ----

namespace {

// The ride's animation pace comes first of a runner's end-of-frame checks; its months and coins
// come after the stairs' in a physics step.
constexpr int kPaceOrder = 10, kRideStepOrder = 40;
// The bot weighs an escalator after the pickups, routes and babies at the same distance.
constexpr int kOfferPriority = 80;

bool Riding(const Character& c) {
    // A runner that has never ridden may have no ride state, and that counts as not riding.
    const EscalatorRide* ride = c.FindState<EscalatorRide>();
    return ride && ride->moveUpEscalator;
}

// While any runner rides up, the whole stack climbs at the escalator's pace.
void RidePace(Character&) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (Character* c : gm->runnerStack)
        if (c && Riding(*c)) {
            // One rider is enough to set the pace for all, so the search stops at the first.
            StairSpeedAll(1.75f);
            break;
        }
}

void RideStep(Character& runner) {
    if (runner.isDead || !runner.rotateY) return;
    // The front runner pays for the whole stack, so the price of a climb does not grow with the
    // number of followers.
    if (Riding(runner) && runner.frontRunner) PayClimbStep(1);
}

// A runner struck down on the way up falls to where it got on; the last one takes the camera down
// with it.
bool FallOffEscalator(Character& c, bool last) {
    if (!Riding(c)) return false;
    if (last) {
        if (c.activeAnim) c.activeAnim->CrossFadeInFixedTime("Die", 0.2f, 0, 2.25f);
        if (c.rotateY) engine::TweenManager::Get().KillByTarget(c.rotateY);
        // Hung on the falling body, the camera follows it down without a tween of its own.
        if (CameraPort* cam = c.m_camera.Get(); cam && c.rotateY) cam->ChangeParent(c.rotateY);
    }
    if (c.activeAnim) c.activeAnim->CrossFadeInFixedTime("Die", 0.2f, 0, 2.25f);
    if (!c.rotateY) return true;
    // The rise tween would go on writing the body's height and fight the fall, so it has to end
    // before the new tween starts.
    engine::TweenManager::Get().KillByTarget(c.rotateY);
    engine::Transform* body = c.rotateY;
    engine::DoTo([body] { return body->position(); }, [body](glm::vec3 p) { body->SetPosition(p); },
                 c.State<EscalatorRide>().escalatorDiePos, 2.f)
        .SetEase(engine::Ease::OutBounce)
        .SetTarget(body)
        .SetLink(c.AliveFlag());
    return true;
}

}  // namespace

void StartEscalatorRev(Character& runner) {
    ClimbGear& gear = runner.State<ClimbGear>();
    if (gear.stairsParticles) gear.stairsParticles->Play();
    gear.pitchIncrement = 0.4f;
    ClimbGear::StartStepSounds(runner);
}

void EndEscalatorRev(Character& runner) {
    // FindState may return null here, since the end of a ride also comes for runners that never
    // had climbing gear.
    if (ClimbGear* gear = runner.FindState<ClimbGear>(); gear && gear->stairsParticles) gear->stairsParticles->Stop();
    ClimbGear::StopStepSounds(runner);
}

void RegisterEscalatorBehaviours(Behaviours& b) {
    b.runner.Add(RunnerPoint::FrameEnd, kPaceOrder, RidePace);
    b.runner.Add(RunnerPoint::Step, kRideStepOrder, RideStep);
    b.runner.OnStruckDown(FallOffEscalator);
    // Riding up or on the upper track, a dead runner's body stays where it is.
    b.runner.HoldsBody([](const Character& c) {
        const EscalatorRide* ride = c.FindState<EscalatorRide>();
        return ride && (ride->moveUpEscalator || ride->heightChanged);
    });

    TrackSight sight = TrackSight::Of<Escalator>("Escalator");
    sight.priority = kOfferPriority;
    sight.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        const auto& escalator = static_cast<const Escalator&>(c);
        if (escalator.m_deactivated) return;
        // The bot is steered to the middle of the limits: the riding lane of a carrying escalator,
        // or the passing lane of a reversed one. Limits of 0.5 and 2.1 give 1.3.
        const float x = escalator.m_reversed ? (escalator.m_edgeMinPass + escalator.m_edgeMaxPass) * 0.5f
                                             : (escalator.m_edgeMin + escalator.m_edgeMax) * 0.5f;
        consider(v.Relative(escalator.transform()->position()), x);
    };
    b.sights.Register(std::move(sight));
}

}  // namespace game
