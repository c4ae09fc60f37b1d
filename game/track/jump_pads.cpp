/*
 * Runs a crossing on springy pads, from the pads' sweep to the runner's jumps and falls. Enter and
 * exit contacts switch jumping mode on every runner's JumpRun state, and while it is on LookDown
 * casts below the front runner at the end of its frame. A pad below starts DoJump, which stops the
 * casts until landing and activates the pad; nothing below means a fall. An autoplay sight steers
 * the bot to the next live pad.
 */
#include "game/track/jump_pads.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/random.h"
#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "game/runner/autoplay.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/runner/runner_settings.h"
#include "game/services/vibration_manager.h"
#include "game/track/track_fx.h"

namespace game {

// With still pads each gets a random x between the limits. Moving pads sweep between m_maxX and
// -m_maxX instead, so there m_minX matters only to the first pad.
void JumpObstacle::Start() {
    std::vector<engine::Transform*> pads;
    for (engine::GameObject* pad : m_jumpPads)
        if (pad) pads.push_back(pad->transform());
    if (pads.empty()) return;
    if (!m_movingPads) {
        for (engine::Transform* pad : pads) pad->SetLocalPositionX(engine::Random::Range(m_minX, m_maxX));
        return;
    }
    // The first pad waits where the runner can reach it from the safe ground; the rest sweep,
    // neighbours in opposite directions.
    pads.front()->SetLocalPositionX(engine::Random::Range(m_minX, m_maxX));
    float side = engine::Random::Range(0, 2) == 0 ? 1.f : -1.f;
    for (size_t i = 1; i < pads.size(); ++i) {
        engine::Transform* pad = pads[i];
        pad->SetLocalPositionX(m_maxX * side);
        // With m_maxX 2 and side 1, the second pad goes from 2 to -2 and the third from -2 to 2.
        // Each draws its own duration, so they do not stay in step.
        engine::DoTo([pad] { return pad->localPosition().x; }, [pad](float x) { pad->SetLocalPositionX(x); }, m_maxX * -side,
                     engine::Random::Range(m_moveTimeMin, m_moveTimeMax))
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetTarget(pad)
            .SetLink(pad->gameObject()->AliveFlag())
            .SetDecorative(transform());  // sweeps far from the camera cost nothing
        side = -side;
    }
}

void JumpPad::Start() {
    // Looked up only where not already set; BuildPad fills in the collider but not the obstacle.
    if (!m_jumpObstacle) m_jumpObstacle = GetComponentInParent<JumpObstacle>();
    if (!m_boxCollider) m_boxCollider = GetComponent<engine::BoxCollider>();
}

void JumpPad::Activate() {
    engine::Transform* t = transform();
    // Ends the sweep, which has this transform as its target, so the pad stays where it was hit.
    track_fx::KillTweens(t);
    // With its collider off the pad cannot be hit by a later cast.
    if (m_boxCollider) m_boxCollider->SetEnabled(false);
    track_fx::Show(m_splashParticles, true);
    auto height = [t] { return t->localPosition().y; };
    auto setHeight = [t](float y) { t->SetLocalPositionY(y); };
    // The pad dips to -0.125 in 0.1 seconds, then bounces up to 0.75 in another 0.5.
    engine::NewSequence()
        .Append(engine::DoTo(height, setHeight, -0.125f, 0.1f).SetEase(engine::Ease::OutExpo))
        .Append(engine::DoTo(height, setHeight, 0.75f, 0.5f).SetEase(engine::Ease::OutBounce))
        .SetTarget(t)
        .SetLink(AliveFlag());
    VibrationManager::Vibrate(HapticTypes::LightImpact);
    GameManager* gm = GameManager::Instance();
    // Read before it is raised below, so from a starting pitch of 1 the pads sound at 1, 1.1, 1.2
    // and so on along the section.
    const float pitch = m_jumpObstacle ? m_jumpObstacle->m_pitch : 1.f;
    if (gm && gm->soundJumpPad) track_fx::PlaySoundOneShot(gm->soundJumpPad, 0.5f, pitch);
    if (m_jumpObstacle) m_jumpObstacle->m_pitch += 0.1f;
}

// ---- the runner in a section ----

namespace {

// The look down comes after the bridge's (both may end the run) in a runner's frame.
constexpr int kGroundCheckOrder = 30;
constexpr uint32_t kSafeGroundMask = 1u << JumpObstacle::kSafeGroundLayer;
constexpr uint32_t kPadMask = 1u << JumpObstacle::kPadLayer;

// Over a pad the front runner jumps, over safe ground it runs on, over the gap it falls.
void LookDown(Character& runner) {
    // FindState may give null for a runner without this state, and such a runner is left alone.
    JumpRun* run = runner.FindState<JumpRun>();
    if (runner.isDead || !runner.frontRunner || !runner.rotateY || !run) return;
    // The second flag is off during a jump; without it a runner in mid-air over the gap would
    // fall.
    if (!run->jumpingMode || !run->jumpingModeCheckGround) return;
    const glm::vec3 raised = runner.rotateY->position() + glm::vec3(0.f, 0.5f, 0.f), down(0.f, -1.f, 0.f);
    engine::RaycastHit hit;
    // The first cast takes ground or pad, and the second asks for pads alone, so a pad wins where
    // both lie below. Both boxes are triggers, hence the Collide option.
    if (!engine::Physics::SphereCast(raised, 0.25f, down, &hit, 10.f, kSafeGroundMask | kPadMask, engine::QueryTriggers::Collide)) {
        runner.DieFall(true);
        return;
    }
    if (engine::Physics::SphereCast(raised, 0.25f, down, &hit, 10.f, kPadMask, engine::QueryTriggers::Collide))
        JumpRun::DoJump(runner, hit.gameObject());
}

}  // namespace

void JumpRun::SetJumpingMode(Character& runner, bool status) {
    JumpRun& run = runner.State<JumpRun>();
    run.jumpingMode = status;
    // Entering always turns the ground check on, even if an earlier jump left it off.
    if (status) run.jumpingModeCheckGround = true;
}

void JumpRun::DoJump(Character& runner, engine::GameObject* jumpPad) {
    // Off until the sequence completes after 0.49 + 0.49 = 0.98 seconds; the next cast then finds
    // the next pad, safe ground or the gap.
    runner.State<JumpRun>().jumpingModeCheckGround = false;
    runner.SetAnimState(AnimState::RunJump);
    if (runner.rotateY) {
        engine::Transform* body = runner.rotateY;
        auto height = [body] { return body->localPosition().y; };
        auto setHeight = [body](float v) { body->SetLocalPositionY(v); };
        Character* self = &runner;
        engine::NewSequence()
            .Append(engine::DoTo(height, setHeight, 1.5f, 0.49f).SetEase(engine::Ease::OutQuad))
            .Append(engine::DoTo(height, setHeight, 0.f, 0.49f).SetEase(engine::Ease::InQuad))
            .SetUpdate(engine::UpdateType::Fixed)
            .SetTarget(body)
            .SetLink(runner.AliveFlag())
            .OnComplete([self] { self->State<JumpRun>().jumpingModeCheckGround = true; });
    }
    // The hit object may lie below the pad's root, so the pad is searched for upwards.
    if (auto* pad = jumpPad ? jumpPad->GetComponentInParent<JumpPad>() : nullptr) pad->Activate();
    std::vector<Character*> stack;
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c) stack.push_back(c);
    // The others in the stack only take the jump's animation; the height tween above moves the
    // front runner's body alone.
    if (stack.size() >= 2)
        for (Character* c : stack)
            if (c != &runner) c->SetAnimState(AnimState::RunJump);
}

void RegisterJumpBehaviours(Behaviours& b) {
    b.contacts.Register(JumpObstacle::kEnterTag, {.enter = [](const Contact& c) {
        // Every runner gets the mode although LookDown acts on the front one, so a runner that
        // comes to the front inside the section is checked too.
        for (Character* r : c.EveryRunner()) JumpRun::SetJumpingMode(*r, true);
    }});
    b.contacts.Register(JumpObstacle::kExitTag, {.enter = [](const Contact& c) {
        for (Character* r : c.EveryRunner()) {
            JumpRun::SetJumpingMode(*r, false);
            r->SetAnimStateRun();
        }
    }});
    b.runner.Add(RunnerPoint::FrameEnd, kGroundCheckOrder, LookDown);

    TrackSight sight = TrackSight::Of<JumpObstacle>("Jump");
    sight.bin = [](engine::Scene& scene, TrackBins& bins) {
        for (JumpObstacle* jump : scene.FindObjectsOfType<JumpObstacle>(true)) {
            bins.Add(*jump, jump->transform()->position());
            // The section is filed under each pad as well as its own position, so it is found near
            // its far end too.
            for (engine::GameObject* pad : jump->m_jumpPads)
                if (pad) bins.Add(*jump, pad->transform()->position());
            // Pads sweep across the road.
            const glm::vec3 s = jump->transform()->lossyScale();
            // The margin is the larger limit times the largest scale: limits of -2 and 3 at scale
            // 1 give 3.
            bins.Margin(std::max(std::fabs(jump->m_minX), std::fabs(jump->m_maxX)) *
                        std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}));
        }
    };
    // The next live pad, once the runner is in the section or the pad is the nearest thing ahead.
    sight.force = [](const BotView& v, engine::Component& c, AutoplayAim* aim) {
        const JumpRun* run = v.runner.FindState<JumpRun>();
        const bool jumping = run && run->jumpingMode;
        for (engine::GameObject* pad : static_cast<JumpObstacle&>(c).m_jumpPads) {
            const JumpPad* p = pad ? pad->GetComponent<JumpPad>() : nullptr;
            // Pads already used are passed over, which makes the next one the target.
            if (!p || !p->live()) continue;
            const glm::vec3 rel = v.Relative(pad->transform()->position());
            // The list runs from near to far, so if the first live pad is too far, or something
            // else is nearer outside the section, the later pads need no look.
            if (rel.z > v.settings.lookAhead || (!jumping && rel.z >= aim->ahead)) return false;
            aim->x = rel.x;
            aim->ahead = rel.z;
            return true;
        }
        return false;
    };
    b.sights.Register(std::move(sight));
}

}  // namespace game
