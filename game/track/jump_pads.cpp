#include "game/track/jump_pads.h"

#include "engine/random.h"
#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/runner/contact_table.h"
#include "game/services/vibration_manager.h"
#include "game/track/track_fx.h"

namespace game {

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
    if (!m_jumpObstacle) m_jumpObstacle = GetComponentInParent<JumpObstacle>();
    if (!m_boxCollider) m_boxCollider = GetComponent<engine::BoxCollider>();
}

void JumpPad::Activate() {
    engine::Transform* t = transform();
    track_fx::KillTweens(t);
    if (m_boxCollider) m_boxCollider->SetEnabled(false);
    track_fx::Show(m_splashParticles, true);
    auto height = [t] { return t->localPosition().y; };
    auto setHeight = [t](float y) { t->SetLocalPositionY(y); };
    engine::NewSequence()
        .Append(engine::DoTo(height, setHeight, -0.125f, 0.1f).SetEase(engine::Ease::OutExpo))
        .Append(engine::DoTo(height, setHeight, 0.75f, 0.5f).SetEase(engine::Ease::OutBounce))
        .SetTarget(t)
        .SetLink(AliveFlag());
    VibrationManager::Vibrate(HapticTypes::LightImpact);
    GameManager* gm = GameManager::Instance();
    const float pitch = m_jumpObstacle ? m_jumpObstacle->m_pitch : 1.f;
    if (gm && gm->soundJumpPad) track_fx::PlaySoundOneShot(gm->soundJumpPad, 0.5f, pitch);
    if (m_jumpObstacle) m_jumpObstacle->m_pitch += 0.1f;
}

// ---- the runner's contacts ----

void RegisterJumpContacts(ContactTable& table) {
    table.Register(JumpObstacle::kEnterTag, {.enter = [](const Contact& c) {
        for (Character* r : c.EveryRunner()) r->SetJumpingMode(true);
    }});
    table.Register(JumpObstacle::kExitTag, {.enter = [](const Contact& c) {
        for (Character* r : c.EveryRunner()) {
            r->SetJumpingMode(false);
            r->SetAnimStateRun();
        }
    }});
}

}  // namespace game
